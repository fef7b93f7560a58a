// MDI forms: an MDI parent form holds a client window ("MDIClient") that fills what its
// aligned controls leave; its MDI child forms are child windows of that client.
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

HWND TCustomForm::ClientHandle() const { return clientHandle_ && IsWindow(clientHandle_) ? clientHandle_ : nullptr; }

void TCustomForm::CreateMDIClient() {
  const TRect r = ClientRect();
  clientHandle_ =
      CreateWindowExA(WS_EX_CLIENTEDGE, "MDIClient", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                      r.Left, r.Top, r.Width(), r.Height(), handle_, nullptr, nullptr, nullptr);
  Realign();
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
  TWinControl::AlignControls(AControl, Rect);
  if (HWND client = ClientHandle())
    SetWindowPos(client, HWND_BOTTOM, Rect.Left, Rect.Top, std::max(0, Rect.Width()), std::max(0, Rect.Height()),
                 SWP_NOACTIVATE);
}

void TCustomForm::MDIChildParams(TCreateParams& Params) {
  // A child window of the main form's client, with the frame of an ordinary form.
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  HWND client = main && main != this && main->HandleAllocated() ? main->ClientHandle() : nullptr;
  if (!client) throw EInvalidOperation("An MDI child form needs a main form that is an MDI parent");
  Params.WndParent = client;
  Params.Style = (Params.Style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS;
  Params.ExStyle |= WS_EX_MDICHILD;
}

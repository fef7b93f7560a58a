// What the dialog units share: the message icons and the building of message boxes.
#pragma once

#include "platform/vcl/dialogs.h"
#include "platform/vcl/stdctrls.h"

#include <vector>

namespace dialogs_detail {

enum TMessageIconKind { mikNone, mikStop, mikQuestion, mikWarning, mikInformation };

void DrawMessageIcon(TCanvas* c, int x, int y, TMessageIconKind kind);

class TMessageIcon : public TGraphicControl {
  BRI_CLASS(TMessageIcon, TGraphicControl)
 public:
  explicit TMessageIcon(TComponent* AOwner);
  TMessageIconKind Kind() const { return kind_; }
  void SetKind(TMessageIconKind k) {
    kind_ = k;
    Invalidate();
  }

 protected:
  void Paint() override;

 private:
  TMessageIconKind kind_ = mikNone;
};

// A button of a message box: its name, its caption and the modal result it closes the box with.
struct TMessageBoxButton {
  AnsiString name;
  AnsiString caption;
  TModalResult result;
};

// The font of message boxes (the system's message font).
void SetMessageFont(TFont* Font);
// The size DrawText gives Text in Font (MaxWidth 0: no limit).
TSize MeasureText(TFont* Font, const AnsiString& Text, int MaxWidth, UINT Flags);
AnsiString StripAccel(const AnsiString& s);
TButton* AddButton(TForm* Form, const AnsiString& Name, const AnsiString& Caption, TModalResult Result);
// Moves the form to (X, Y), or over the active form (the screen) for (-1, -1), inside the
// work area.
void PlaceForm(TForm* Form, int X, int Y);
// A message box form: icon, wrapped text and a centred row of buttons.
TForm* BuildBox(const AnsiString& Text, const AnsiString& Caption, TMessageIconKind Icon,
                const std::vector<TMessageBoxButton>& Buttons, int DefaultIndex, int CancelIndex);

}  // namespace dialogs_detail

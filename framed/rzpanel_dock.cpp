// The framed panel as a dock site: its dock manager with captioned grabbers.
#include "framed/rzcommon.h"
#include "framed/rzpanel.h"

#include "platform/gdi/gdi.h"

// Gives a panel used as a dock site its dock manager and paints the grabber of each docked client.
// The panel creates the manager on demand; outside design time the manager then routes the panel's
// window procedure through itself and puts it back on destruction. AdjustDockRect reserves the
// strip that PaintDockFrame later fills, so both depend on the same grabberWidth_.
IDockManager* TRzCustomPanel::CreateDockManager() {
  if (DockManager() || !DockSite() || !UseDockManager()) return DockManager();
  SetDoubleBuffered(true);
  return new TRzPanelDockManager(this);
}

TRzPanelDockManager::TRzPanelDockManager(TWinControl* DockSite)
    : TDockTree(DockSite),
      ownerPanel_(As<TRzCustomPanel>(DockSite)),
      grabberFont_(MakeOwned<TFont>()),
      closeButtonFont_(MakeOwned<TFont>()) {
  grabberFont_->SetName("Verdana");
  grabberFont_->SetSize(8);
  closeButtonFont_->SetName("Marlett");
  closeButtonFont_->SetSize(8);
  // At design time savedWindowProc_ stays empty, which is what the destructor tests before
  // restoring.
  if (!ownerPanel_->ComponentState().Contains(csDesigning)) {
    savedWindowProc_ = ownerPanel_->WindowProc;
    ownerPanel_->WindowProc = TWndMethod(this, &TRzPanelDockManager::WindowProcedure);
  }
}

TRzPanelDockManager::~TRzPanelDockManager() {
  if (savedWindowProc_) ownerPanel_->WindowProc = savedWindowProc_;
}

void TRzPanelDockManager::WindowProcedure(TMessage& Message) {
  // Invalidate merely marks the panel, so the grabbers are painted after the message below has
  // moved the focus.
  if (Message.Msg == WM_COMMAND || Message.Msg == WM_MOUSEACTIVATE) ownerPanel_->Invalidate();
  savedWindowProc_(Message);
}

void TRzPanelDockManager::AdjustDockRect(TControl*, TRect& ARect) {
  // With the width of 14, a client in a top-aligned panel starts 14 pixels further right;
  // elsewhere it starts 14 lower.
  if (ownerPanel_->Align() == alTop || ownerPanel_->Align() == alBottom) ARect.Left += grabberWidth_;
  else ARect.Top += grabberWidth_;
}

TRect TRzPanelDockManager::CloseButtonRect(const TRect& R) {
  if (GrabbersAtLeft()) return TRect(R.Left + 1, R.Top + 1, R.Left + 12, R.Top + 12);
  // For a zone from 0 to 200 the box runs from 185 to 198.
  return TRect(R.Right - 15, R.Top + 1, R.Right - 2, R.Top + 12);
}

void TRzPanelDockManager::PaintDockFrame(TCanvas* Canvas, TControl* Control, const TRect& ARect) {
  if (!ownerPanel_->DockCaptionsShown()) {
    TDockTree::PaintDockFrame(Canvas, Control, ARect);
    return;
  }
  auto* windowed = dynamic_cast<TWinControl*>(Control);
  // A control without a window cannot take the focus, so it counts as active.
  const bool active = !windowed || windowed->Focused();
  const TColor text = active ? clCaptionText : clInactiveCaptionText;
  const AnsiString caption = Control->GetText();
  Canvas->Font()->Assign(grabberFont_.get());
  Canvas->Font()->SetColor(text);
  Canvas->Brush()->SetColor(active ? clActiveCaption : clInactiveCaption);
  Canvas->Brush()->SetStyle(bsSolid);
  if (!GrabbersAtLeft()) {
    const TRect g(ARect.Left, ARect.Top, ARect.Right, ARect.Top + grabberWidth_);
    Canvas->FillRect(g);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->TextRect(g, ARect.Left + 2, ARect.Top, caption);
  } else {
    const TRect g(ARect.Left, ARect.Top, ARect.Left + grabberWidth_, ARect.Bottom);
    Canvas->FillRect(g);
    Canvas->Brush()->SetStyle(bsClear);
    // The caption written upwards, from the grabber's bottom.
    HDC dc = Canvas->Handle();
    HFONT angled = CreateAngledFont(grabberFont_.get(), 90);
    HGDIOBJ old = SelectObject(dc, angled);
    const UINT align = SetTextAlign(dc, TA_BASELINE);
    SetBkMode(dc, TRANSPARENT);
    // The column writes in the active caption's text colour whatever the focus, as the
    // grabber's design has it.
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(clCaptionText)));
    TextOutA(dc, g.Right - 2, ARect.Bottom - 3, caption.c_str(), static_cast<int>(caption.size()));
    SetTextAlign(dc, align);
    // GDI does not delete a font that is still selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(angled);
  }
  // The close box: the Marlett close cross at its top-left corner.
  const TRect close = CloseButtonRect(ARect);
  // Assign replaces the colour too, hence the second SetColor.
  Canvas->Font()->Assign(closeButtonFont_.get());
  Canvas->Font()->SetColor(text);
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->TextOut(close.Left, close.Top, "r");
  Canvas->Brush()->SetStyle(bsSolid);
}

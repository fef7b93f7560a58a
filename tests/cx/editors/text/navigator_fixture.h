// A control that embeds the navigator buttons over its client area, and the data behind
// them.
#pragma once

#include "cx/editors/text/cxNavigator.h"

#include <vector>

namespace navtest {

// The data behind the buttons, with the actions it was asked for.
class TNavigatorData : public IcxNavigatorDataLink {
 public:
  // Tests set these directly. The defaults describe an active data set standing between its first
  // and last record, with inserting, deleting and editing allowed and no edit under way.
  bool Active = true, Bof = false, Eof = false, Insertable = true, Deletable = true, Editable = true, Editing = false,
       Bookmark = false;
  // The button indexes in the order they were asked for. DoAction changes none of the flags, so a
  // test that needs the data to move on sets them itself.
  std::vector<int> Actions;
  bool CanDelete() override { return Deletable; }
  bool CanEdit() override { return Editable; }
  bool CanInsert() override { return Insertable; }
  bool IsActive() override { return Active; }
  bool IsBof() override { return Bof; }
  bool IsBookmarkAvailable() override { return Bookmark; }
  bool IsEditing() override { return Editing; }
  bool IsEof() override { return Eof; }
  void ClearBookmark() override { Bookmark = false; }
  void DoAction(int AButtonIndex) override { Actions.push_back(AButtonIndex); }
  TcxNavigatorControlNotifier* GetNotifier() override { return nullptr; }
  bool IsActionSupported(int) override { return true; }
};

// A control that embeds a navigator over its whole client area.
class TNavigatorHost : public TCustomControl, public IcxNavigatorOwner {
  BRI_CLASS(TNavigatorHost, TCustomControl)
 public:
  explicit TNavigatorHost(TComponent* AOwner) : TCustomControl(AOwner) {
    lookAndFeel_ = new TcxLookAndFeel(this);
    buttons_ = new TcxNavigatorControlButtons(this);
    // The handler reads Data at each call, so a test can set or exchange it after the host is
    // built.
    buttons_->OnGetDataLink = TcxNavigatorGetDataLinkEvent(this, &TNavigatorHost::DataFor);
    viewInfo_ = new TcxNavigatorViewInfo(this, false);
    SetTabStop(true);
  }
  ~TNavigatorHost() override {
    // The view info goes first and its pointer is cleared, so a refresh that arrives while the
    // buttons are being freed finds null and does nothing with it.
    FreeAndNil(viewInfo_);
    FreeAndNil(buttons_);
    FreeAndNil(lookAndFeel_);
  }

  // Not owned by the host; the test that sets it keeps it alive and frees it. Until then the
  // buttons have no data link.
  TNavigatorData* Data = nullptr;
  bool Hints = true;
  std::vector<int> Changes;
  // Counted even when there is no view info to refresh.
  int Refreshes = 0;

  TcxNavigatorControlButtons* Buttons() const { return buttons_; }
  TcxNavigatorViewInfo* ViewInfo() const { return viewInfo_; }
  TcxLookAndFeel* LookAndFeel() const { return lookAndFeel_; }
  // The screen rectangle of a button as laid out.
  TRect ScreenRectOf(int AIndex) {
    // The layout is brought up to date first, since Bounds may be stale after a change. A button
    // that is not laid out gives an empty rectangle. Otherwise the client origin is added: bounds
    // starting at 10, 0 with the origin at 100, 100 start at 110, 100.
    viewInfo_->Calculate();
    const TcxNavigatorButtonViewInfo* b = viewInfo_->FindButton(buttons_->Buttons(AIndex));
    if (!b) return TRect();
    TRect r = b->Bounds;
    const TPoint o = ClientToScreen(TPoint(0, 0));
    OffsetRect(r, o.X, o.Y);
    return r;
  }

  void NavigatorChanged(int AChangeType) override { Changes.push_back(AChangeType); }
  TRect GetNavigatorBounds() override { return ClientRect(); }
  TcxCustomNavigatorButtons* GetNavigatorButtons() override { return buttons_; }
  TCanvas* GetNavigatorCanvas() override { return Canvas(); }
  TWinControl* GetNavigatorControl() override { return this; }
  bool GetNavigatorFocused() override { return Focused(); }
  TcxLookAndFeel* GetNavigatorLookAndFeel() override { return lookAndFeel_; }
  TComponent* GetNavigatorOwner() override { return this; }
  bool GetNavigatorShowHint() override { return Hints; }
  bool GetNavigatorTabStop() override { return TabStop(); }
  // The lighter of the two refreshes: it checks again which buttons are enabled and keeps the
  // layout, while RefreshNavigator marks the layout dirty and repaints.
  void RefreshNavigatorButtons() override {
    if (viewInfo_) viewInfo_->CheckButtonsEnabled();
  }
  void RefreshNavigator() override {
    ++Refreshes;
    if (!viewInfo_) return;
    viewInfo_->MakeDirty();
    Invalidate();
  }

 protected:
  void Paint() override { viewInfo_->Paint(); }
  void Dispatch(TMessage& Message) override {
    TCustomControl::Dispatch(Message);
    // A move to a point outside the client area tells the view info that the mouse is over no
    // button. Without it the last button would not learn that the mouse has gone.
    if (Message.Msg == CM_MOUSELEAVE) viewInfo_->MouseMove(-1, -1);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // The base class sees each press first; the buttons react to the left one alone, and MouseUp
    // keeps to the same rule.
    if (Button == mbLeft) viewInfo_->MouseDown(X, Y);
  }
  void MouseMove(TShiftState Shift, int X, int Y) override {
    TCustomControl::MouseMove(Shift, X, Y);
    viewInfo_->MouseMove(X, Y);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft) viewInfo_->MouseUp();
  }

 private:
  IcxNavigatorDataLink* DataFor(int) { return Data; }

  TcxLookAndFeel* lookAndFeel_;
  TcxNavigatorControlButtons* buttons_;
  TcxNavigatorViewInfo* viewInfo_;
};

}  // namespace navtest

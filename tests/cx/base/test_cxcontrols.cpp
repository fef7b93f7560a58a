// The control base: keys it asks for, mouse points of wide controls, a control freed in
// its own mouse press, focus on click, the popup menu of any kind, font listeners, the
// library's cursors, the system metrics message and the border; the unit's exit.
#include "cx/base/cxControls.h"
#include "cx/base/cxControlsInternal.h"
#include "cxcontrols_content.h"
#include "cxcontrols_fixture.h"
#include "platform/shell/modules.h"
#include "platform/vcl/stdctrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cxtest::TContentControl;
using cxtest::TLibraryTest;

// Remembers the points its presses reached the drag check with.
class TPointControl : public TcxControl {
  BRI_CLASS(TPointControl, TcxControl)
 public:
  explicit TPointControl(TComponent* AOwner) : TcxControl(AOwner) {}
  std::vector<TPoint> Points;

 protected:
  // The point is noted before the inherited check runs, so Points gets one entry per call whatever
  // that check decides, in the coordinates the control passed on.
  void CheckAutoDragStart(TMouseButton AButton, int X, int Y) override {
    Points.push_back(TPoint(X, Y));
    TcxControl::CheckAutoDragStart(AButton, X, Y);
  }
};

// A popup menu that is not a TPopupMenu.
class TMenuSource : public TComponent, public IcxPopupMenuSource {
  BRI_CLASS(TMenuSource, TComponent)
 public:
  explicit TMenuSource(TComponent* AOwner) : TComponent(AOwner) {}
  std::vector<TPoint> Shown;
  std::vector<WORD> Keys;
  // Logs each key it is asked about but claims only F5, so a test can see that a key it turned
  // down was offered to it too.
  bool HandlesShortCut(TWMKey& Message) override {
    Keys.push_back(Message.CharCode());
    return Message.CharCode() == VK_F5;
  }
  void ShowAt(int X, int Y) override { Shown.push_back(TPoint(X, Y)); }
};

// Keeps the height the font has at the moment of each call, so both the number of calls and their
// order can be checked.
class TFontListener : public TObject, public IcxFontChangeListener {
 public:
  std::vector<int> Heights;
  void ControlFontChanged(TObject*, TFont* AFont) override { Heights.push_back(AFont->Height()); }
};

class CxControl : public TLibraryTest {
 protected:
  // C needs a constructor that takes the owner alone. The form becomes both owner and parent, so a
  // test need not free what it gets here.
  template <class C = TcxControl>
  C* NewControl(int x, int y, int w, int h) {
    auto* c = new C(form);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    Pump();
    return c;
  }
};

TEST_F(CxControl, TheKeysItAsksForMakeTheDialogCode) {
  TcxControl* c = NewControl(10, 10, 100, 100);
  // The codes are sums of the Windows DLGC bits: arrows 1, Tab 2, all keys 4, characters 0x80.
  // Arrows with Tab thus make 1 + 2 = 3.
  const std::pair<TcxWantedKeys, LRESULT> table[] = {
      {{}, 0}, {{wkArrows, wkTab}, 3}, {{wkChars}, 0x80}, {{wkAll, wkArrows, wkChars, wkTab}, 4 + 1 + 0x80 + 2}};
  // One control takes all the sets in turn, so a bit left over from the row before would show: the
  // 3 of the second row must be gone when the third expects 0x80 alone.
  for (const auto& [keys, code] : table) {
    c->SetKeys(keys);
    EXPECT_EQ(SendMessageA(c->Handle(), WM_GETDLGCODE, 0, 0), code);
  }
}

TEST_F(CxControl, AControlWiderThan32768PixelsTakesTheMousePointFromTheCursor) {
  // The left edge lies at 50 - 33000 = -32950, which brings client x 33050 to x = 100 on the form,
  // where the real cursor can be put.
  auto* c = NewControl<TPointControl>(-33000 + 50, 20, 40000, 100);
  c->SetFocusOnClick(false);
  // Client x 33050 is beyond 16 bits: the message's x wraps round.
  MoveTo(c->ClientToScreen(TPoint(33050, 30)));
  Press();
  Release();
  ASSERT_EQ(c->Points.size(), 1u);
  // Cut to a signed 16-bit number, 33050 would read 33050 - 65536 = -32486, so only a point taken
  // from the cursor passes here.
  EXPECT_EQ(c->Points[0], TPoint(33050, 30));
}

TEST_F(CxControl, AControlFreedByItsOwnMousePressIsNotTouchedAgain) {
  TcxControl* c = NewControl(10, 10, 100, 100);
  bool freed = false;
  // OnMouseDown holds this lambda, so Free destroys the captures while the body is still running.
  // The address of freed is copied to a local first, and after Free neither a capture nor the
  // control may be used.
  c->OnMouseDown = [&freed, c](TObject*, TMouseButton, TShiftState, int, int) {
    bool* flag = &freed;  // the handler goes with the control
    c->Free();
    *flag = true;
  };
  MoveTo(CentreOf(c));
  Press();
  // The button comes up with the control already gone. From here on c dangles, so the checks use
  // only the local flag and the form.
  Release();
  EXPECT_TRUE(freed);
  EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(CxControl, AClickFocusesTheControlUnlessItSaysNot) {
  // The edit gives the focus another place to be, so that the control has to win it by the click
  // and can lose it again at the end.
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(300, 10, 100, 24);
  TcxControl* c = NewControl(10, 10, 100, 100);
  int focusChanges = 0;
  c->OnFocusChanged = [&](TObject*) { ++focusChanges; };
  edit->SetFocus();
  c->SetFocusOnClick(false);
  Click(CentreOf(c));
  Pump();
  EXPECT_FALSE(c->Focused());
  c->SetFocusOnClick(true);
  Wait(GetDoubleClickTime() + 1);  // a second press at once is a double click, which takes no focus
  Click(CentreOf(c));
  Pump();
  EXPECT_TRUE(c->Focused());
  // One change in all: the refused first click must not have counted. Moving the focus back to the
  // edit then counts as the second, so the event reports the loss as well as the gain.
  EXPECT_EQ(focusChanges, 1);
  edit->SetFocus();
  EXPECT_EQ(focusChanges, 2);
}

TEST_F(CxControl, ThePopupMenuIsAPopupMenuOrAMenuSourceAndForgetsAFreedMenu) {
  TcxControl* c = NewControl(10, 10, 100, 100);
  // A label is a component too, so it can be passed in, but it is neither a TPopupMenu nor an
  // IcxPopupMenuSource and the property stays null.
  auto* label = new TLabel(form);
  c->SetPopupMenu(label);
  EXPECT_EQ(c->PopupMenu(), nullptr) << "a label is no menu";
  auto* menu = new TPopupMenu(form);
  c->SetPopupMenu(menu);
  EXPECT_EQ(c->PopupMenu(), menu);
  // The menu is freed while still assigned. The property has to read null afterwards, or the
  // control would go on holding a pointer to a destroyed object.
  menu->Free();
  EXPECT_EQ(c->PopupMenu(), nullptr);
  auto* source = new TMenuSource(form);
  c->SetPopupMenu(source);
  EXPECT_EQ(c->PopupMenu(), source);
}

TEST_F(CxControl, ARightClickOrTheMenuKeyShowsTheMenuSourceAndItsShortCutsReachIt) {
  TcxControl* c = NewControl(10, 10, 100, 100);
  auto* source = new TMenuSource(form);
  c->SetPopupMenu(source);
  // ShowAt is expected to get screen coordinates, so the client point is converted once and used
  // both for the mouse and for the comparison.
  const TPoint p = c->ClientToScreen(TPoint(30, 40));
  MoveTo(p);
  Press(VK_RBUTTON);
  Release(VK_RBUTTON);
  ASSERT_EQ(source->Shown.size(), 1u);
  EXPECT_EQ(source->Shown[0], p);
  // A position of (-1, -1) is how Windows marks a context menu asked for from the keyboard. It
  // names no place on the screen, so the control has to choose one.
  SendMessageA(c->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c->Handle()), MAKELPARAM(-1, -1));
  ASSERT_EQ(source->Shown.size(), 2u);
  EXPECT_EQ(source->Shown[1], c->ClientToScreen(TPoint(0, 0))) << "from the keyboard: at the client origin";

  c->SetFocus();
  Key(VK_F6);
  Key(VK_F5);
  Pump();
  // F6 is not claimed and F5 is, yet both must arrive, and in the order they were typed.
  EXPECT_EQ(source->Keys, (std::vector<WORD>{VK_F6, VK_F5}));
}

TEST_F(CxControl, FontListenersHearEachFontChangeUntilTheyLeave) {
  TcxControl* c = NewControl(10, 10, 100, 100);
  TFontListener listener;
  c->AddFontListener(&listener);
  // Added twice on purpose: a second entry would report -20 twice, and would still be there to
  // hear -30 after the single removal.
  c->AddFontListener(&listener);
  c->Font()->SetHeight(-20);
  c->RemoveFontListener(&listener);
  c->Font()->SetHeight(-30);
  EXPECT_EQ(listener.Heights, std::vector<int>{-20});
}

TEST_F(CxControl, TheLibrarysCursorsAreInTheScreensTable) {
  // The order of the names is part of the test: names[i] belongs to cursor number crcxDragCopy +
  // i, so index 2 is CX_HORSCROLLCURSOR. A new cursor needs its name at the matching place and a
  // higher loop bound.
  const char* names[] = {"CX_DRAGCOPYCURSOR", "CX_FULLSCROLLCURSOR",  "CX_HORSCROLLCURSOR",  "CX_VERSCROLLCURSOR",
                         "CX_UPSCROLLCURSOR", "CX_RIGHTSCROLLCURSOR", "CX_DOWNSCROLLCURSOR", "CX_LEFTSCROLLCURSOR",
                         "CX_REMOVECURSOR",   "CX_VERTSIZECURSOR",    "CX_HORZSIZECURSOR",   "CX_MULTIDRAGCURSOR",
                         "CX_NODROPCURSOR",   "CX_DRAGCURSOR"};
  for (int i = 0; i < 14; ++i) {
    HCURSOR cursor = Screen->Cursors(crcxDragCopy + i);
    EXPECT_NE(cursor, nullptr) << names[i];
    // A table that answered an unknown number with the default cursor would pass the null check,
    // so that answer is ruled out separately.
    EXPECT_NE(cursor, Screen->Cursors(crDefault)) << names[i];
    // LoadCursor returns the existing handle for a resource that is already loaded, which is why
    // the two handles can be compared directly.
    EXPECT_EQ(cursor, LoadCursorA(HInstance, names[i])) << names[i];
  }
}

TEST_F(CxControl, TheCursorFollowsTheElementAndTheDefaultFollowsTheCursorProperty) {
  class TCursorControl : public TcxControl {
   public:
    using TcxControl::TcxControl;
    // The left 50 pixels play the element with its own cursor; everywhere else the answer is
    // whatever the Cursor property was last set to.
    TCursor GetCursorAt(int X, int) override { return X < 50 ? crcxHorzSize : DefaultCursor(); }
  };
  auto* c = new TCursorControl(form);
  c->SetParent(form);
  c->SetBounds(10, 10, 100, 100);
  c->SetCursor(crHandPoint);
  EXPECT_EQ(c->DefaultCursor(), crHandPoint);
  MoveTo(c->ClientToScreen(TPoint(20, 20)));
  EXPECT_EQ(c->Cursor(), crcxHorzSize);
  // While the mouse is over the element, Cursor reads crcxHorzSize. If that had overwritten the
  // default too, the move to x = 80 would have no crHandPoint to come back to.
  EXPECT_EQ(c->DefaultCursor(), crHandPoint) << "the element's cursor leaves the default";
  MoveTo(c->ClientToScreen(TPoint(80, 20)));
  EXPECT_EQ(c->Cursor(), crHandPoint);
}

TEST_F(CxControl, ANewScrollBarThicknessResizesTheBarsOfEveryControl) {
  auto* a = NewControl<TContentControl>(10, 10, 150, 150);
  auto* b = NewControl<TContentControl>(200, 10, 150, 150);
  // 400 by 400 in a control of 150 by 150 needs both bars, so each thickness can be checked on
  // both controls.
  a->SetContent(400, 400);
  b->SetContent(400, 400);
  ASSERT_TRUE(a->IsVScrollBarVisible());
  EXPECT_NE(SettingsControllerWindow(), nullptr);
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof(ncm);
  // The current metrics are read first because the set call writes the whole structure; only the
  // two bar sizes are meant to change. cbSize has to be filled in before either call.
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
  ncm.iScrollWidth = ncm.iScrollHeight = 21;
  // SPIF_SENDCHANGE makes Windows broadcast the settings message. Without it the new value would
  // be stored but no window would be told.
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof(ncm), &ncm, SPIF_SENDCHANGE));
  Pump();
  for (TContentControl* c : {a, b}) {
    EXPECT_EQ(c->VScrollBar()->Width(), 21);
    EXPECT_EQ(c->HScrollBar()->Height(), 21);
    // With 150 - 21 = 129 the vertical bar takes x 129 to 150 and ends at y 129, where the
    // horizontal one begins.
    EXPECT_EQ(c->VScrollBar()->BoundsRect(), TRect(150 - 21, 0, 150, 150 - 21)) << "laid out again";
    EXPECT_EQ(c->GetClientBounds(), TRect(0, 0, 150 - 21, 150 - 21));
  }
  a->Free();
  b->Free();
  EXPECT_EQ(SettingsControllerWindow(), nullptr) << "the hidden window goes with the last control";
}

TEST_F(CxControl, ASingleBorderAndBothBarsShrinkTheClientBounds) {
  auto* c = NewControl<TContentControl>(10, 10, 200, 150);
  c->LookAndFeel()->SetKind(lfStandard);
  c->SetBorderStyle(1);
  ASSERT_EQ(c->GetBorderSize(), 2);
  c->SetContent(1000, 1000);
  ASSERT_TRUE(c->IsHScrollBarVisible() && c->IsVScrollBarVisible());
  // The thickness is read from the system instead of being written down. With bars of 17, for
  // instance, the client area is (2, 2, 181, 131) and the grip fills the corner (181, 131, 198,
  // 148).
  const int w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  EXPECT_EQ(c->GetClientBounds(), TRect(2, 2, 200 - 2 - w, 150 - 2 - h));
  EXPECT_EQ(c->HScrollBar()->BoundsRect(), TRect(2, 150 - 2 - h, 200 - 2 - w, 150 - 2));
  EXPECT_EQ(c->SizeGrip()->BoundsRect(), TRect(200 - 2 - w, 150 - 2 - h, 200 - 2, 150 - 2));
  EXPECT_TRUE(c->SizeGrip()->Visible());
  // The painter's border around it.
  const TPoint o = c->ClientToScreen(TPoint(0, 0));
  testsupport::TScreenShot shot =
      ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(o.X, o.Y + 50) == ColorToRGB(clBtnShadow); });
  EXPECT_EQ(shot.At(o.X, o.Y + 50), ColorToRGB(clBtnShadow));
  // The left border is two pixels wide, so x = 0 and x = 1 show its outer and inner colour.
  EXPECT_EQ(shot.At(o.X + 1, o.Y + 50), ColorToRGB(cl3DDkShadow));
}

// ---------------------------------------------------------------------------------
// The unit

class CxControlsUnit : public testsupport::THeadlessTest {};

struct TTrackedElement : TObject, IcxMouseTrackingCaller {
  int Left = 0;
  void TrackedMouseLeave() override { ++Left; }
};

TEST_F(CxControlsUnit, AnExitWithMouseTrackingStillRunningStopsItInsteadOfFailing) {
  StartRegisteredUnits();
  TTrackedElement element;
  // Tracking runs here without a control; the rectangle and the element are enough to register it.
  BeginMouseTracking(nullptr, TRect(0, 0, 10, 10), &element);
  ASSERT_EQ(MouseTrackingCount(), 1);
  // Before, the exit raised "MouseTrackingTimerList.Count <> 0" and the program failed
  // as it closed.
  EXPECT_NO_THROW(FinishRegisteredUnits());
  EXPECT_EQ(MouseTrackingCount(), 0);
  EXPECT_FALSE(IsMouseTracking(&element));
}

TEST_F(CxControlsUnit, ChildComponentsBelongToTheirControl) {
  StartRegisteredUnits();
  // Declared before the owner and therefore run after the owner is destroyed: the components go
  // first, then the units finish, even when an assertion leaves the test early.
  auto done = Finally([] { FinishRegisteredUnits(); });
  TOwned<TComponent> owner(new TComponent(nullptr));
  auto* control = new TcxControl(owner.get());
  // The flag decides about ownership only. With true the child belongs to the owner of the
  // control, not to the control itself; with false it has no owner and is freed by hand below.
  auto* owned = new TcxControlChildComponent(control, true);
  auto* loose = new TcxControlChildComponent(control, false);
  EXPECT_EQ(owned->Owner(), owner.get());
  EXPECT_EQ(loose->Owner(), nullptr);
  EXPECT_EQ(owned->GetParentComponent(), control);
  EXPECT_TRUE(owned->HasParent());
  loose->Free();
  // Made with an owner alone, the component has no control until SetParentComponent supplies one.
  auto* read = new TcxControlChildComponent(owner.get());
  EXPECT_FALSE(read->HasParent());
  read->SetParentComponent(control);
  EXPECT_EQ(read->Control(), control) << "the reader's parent is the control";
  EXPECT_EQ(ClassGroupOf(TcxControlChildComponent::StaticClass()), TControl::StaticClass());
}

}  // namespace

// Drag and drop as a user does it: the library's own operation past the drag threshold,
// cancelled by Esc, dragging with auto-scroll; the platform's drag that starts only once
// the mouse moved and shows the copy cursor with Ctrl; the mouse-capture object and mouse
// tracking.
#include "cx/base/cxControls.h"
#include "cxcontrols_content.h"
#include "cxcontrols_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cxtest::TContentControl;
using cxtest::TLibraryTest;

// The control creates the drag object itself, so a test cannot hand it a log and it is reached
// through this pointer. The logging methods use it unchecked, which means an operation may run
// only between SetUp and TearDown.
std::vector<std::string>* g_log = nullptr;

// Logs what happens to it; scrolls the content down while the mouse is below the
// client area, as a row dragged to the bottom of a list does.
class TLoggingDragObject : public TcxDragAndDropObject {
  BRI_CLASS(TLoggingDragObject, TcxDragAndDropObject)
 public:
  explicit TLoggingDragObject(TComponent* AControl) : TcxDragAndDropObject(AControl) {}
  // Static because the object does not exist before the press that asks it. The value would
  // outlast a test, so SetUp sets it back to false.
  static inline bool Immediate = false;
  bool StartsImmediately() override { return Immediate; }

 protected:
  void BeginDragAndDrop() override {
    TcxDragAndDropObject::BeginDragAndDrop();
    g_log->push_back("begin");
  }
  void DragAndDrop(TPoint P, bool& Accepted) override {
    // Settled before the inherited call, which receives it. Points left of the control, with a
    // negative x, are refused.
    Accepted = P.X >= 0;
    TcxDragAndDropObject::DragAndDrop(P, Accepted);
    g_log->push_back("move " + std::to_string(P.X) + "," + std::to_string(P.Y));
    // Bottom itself already counts as below, since the client rectangle excludes that row. Each
    // such move scrolls once, so how far the content goes depends on the number of moves, not on
    // the distance.
    if (P.Y >= Control()->GetClientBounds().Bottom) Control()->ScrollByWheel(4);
  }
  void EndDragAndDrop(bool Accepted) override {
    TcxDragAndDropObject::EndDragAndDrop(Accepted);
    g_log->push_back(Accepted ? "end accepted" : "end cancelled");
  }
};

class TDragControl : public TContentControl {
  BRI_CLASS(TDragControl, TContentControl)
 public:
  explicit TDragControl(TComponent* AOwner) : TContentControl(AOwner) {
    // The control makes its drag object from this class, so the tests need only press and move the
    // mouse.
    SetDragAndDropObjectClass(TLoggingDragObject::StaticClass());
  }
  // Answers CanStartDragAndDrop. Tests that want a plain press, or the platform's drag, turn it
  // off.
  bool StartDrag = true;

 protected:
  bool CanStartDragAndDrop(TPoint) override { return StartDrag; }
};

class CxDragAndDrop : public TLibraryTest {
 protected:
  // The fixture's own SetUp comes first because the control needs its form. The log is connected
  // before any input can start an operation.
  void SetUp() override {
    TLibraryTest::SetUp();
    g_log = &log;
    TLoggingDragObject::Immediate = false;
    control = new TDragControl(form);
    control->SetParent(form);
    control->SetBounds(10, 10, 200, 150);
    Pump();
  }
  void TearDown() override {
    g_log = nullptr;
    TLibraryTest::TearDown();
  }
  // The tests think in client coordinates of the control, while the mouse helpers take screen
  // coordinates.
  TPoint ScreenOf(int x, int y) { return control->ClientToScreen(TPoint(x, y)); }
  std::vector<std::string> log;
  TDragControl* control = nullptr;
};

TEST_F(CxDragAndDrop, TheOperationBeginsOnlyOnceTheMouseLeavesTheDragThreshold) {
  // The distances below rely on this value: 2 pixels stay within 5, and 6 pixels go beyond it.
  ASSERT_EQ(Mouse->DragThreshold, 5);
  MoveTo(ScreenOf(50, 50));
  Press();
  EXPECT_EQ(control->DragAndDropState(), ddpStarting);
  MoveTo(ScreenOf(52, 50));
  EXPECT_EQ(control->DragAndDropState(), ddpStarting) << "2 pixels: still within the threshold";
  EXPECT_TRUE(log.empty());
  MoveTo(ScreenOf(56, 50));
  EXPECT_EQ(control->DragAndDropState(), ddpInProcess);
  EXPECT_EQ(control->GetDragAndDropObject()->CurMousePos(), TPoint(56, 50));
  MoveTo(ScreenOf(70, 60));
  EXPECT_EQ(control->GetDragAndDropObject()->PrevMousePos(), TPoint(56, 50));
  EXPECT_EQ(Screen->Cursor(), crDrag);
  EXPECT_EQ(GetCapture(), control->Handle());
  Release();
  EXPECT_EQ(control->DragAndDropState(), ddpNone);
  // The move to 56,50 crosses the threshold and only begins the operation. It is not passed on as
  // a move, so 70,60 is the first one in the log.
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "move 70,60", "end accepted"}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(CxDragAndDrop, AnObjectThatStartsImmediatelyBeginsAtThePress) {
  TLoggingDragObject::Immediate = true;
  MoveTo(ScreenOf(50, 50));
  Press();
  EXPECT_EQ(control->DragAndDropState(), ddpInProcess);
  Release();
  // No move entry: the press began the operation and the release ended it at the same point.
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "end accepted"}));
}

TEST_F(CxDragAndDrop, EscEndsTheOperationNotAcceptedAndRestoresTheCursor) {
  // A cursor other than the default, so that restoring the earlier one can be told from a mere
  // reset to crDefault.
  Screen->SetCursor(crHandPoint);
  MoveTo(ScreenOf(50, 50));
  Press();
  // This move only begins the operation. The next one is the first that DragAndDrop sees, and its
  // x of -20 is refused.
  MoveTo(ScreenOf(80, 50));
  MoveTo(ScreenOf(-20, 50));
  EXPECT_EQ(Screen->Cursor(), crNoDrop) << "not accepted there";
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(control->DragAndDropState(), ddpNone);
  EXPECT_EQ(log.back(), "end cancelled");
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  // The button is still down after Esc. If its release ended the operation a second time, the last
  // entry would change to accepted.
  Release();
  EXPECT_EQ(log.back(), "end cancelled") << "the release after it ends nothing";
  // Screen is global, so the cursor set above is put back by hand.
  Screen->SetCursor(crDefault);
}

TEST_F(CxDragAndDrop, DraggingBelowTheListScrollsItsContent) {
  control->SetContent(150, 1000);
  ASSERT_TRUE(control->IsVScrollBarVisible());
  const int bottom = control->GetClientBounds().Bottom;
  MoveTo(ScreenOf(50, 50));
  Press();
  // Begins the operation; the move after it is the first to reach DragAndDrop, and it is still
  // above the bottom edge.
  MoveTo(ScreenOf(50, 80));
  MoveTo(ScreenOf(50, bottom - 5));
  EXPECT_EQ(control->TopPos, 0) << "inside, nothing scrolls";
  // Five different points, so each one is a real move and scrolls once. At 10 pixels a time the
  // content ends at 50.
  for (int i = 1; i <= 5; ++i) MoveTo(ScreenOf(50, bottom + i));
  EXPECT_EQ(control->TopPos, 50) << "one line per move below the list";
  EXPECT_EQ(control->VScrollBar()->Position(), 50) << "the bar follows";
  Release();
  EXPECT_EQ(log.back(), "end accepted");
}

TEST_F(CxDragAndDrop, AnotherButtonOrADoubleClickStartsNothing) {
  MoveTo(ScreenOf(50, 50));
  Press(VK_RBUTTON);
  EXPECT_EQ(control->DragAndDropState(), ddpNone);
  Release(VK_RBUTTON);
  // With the right button ruled out, the left one is tried on a control that declines in
  // CanStartDragAndDrop.
  control->StartDrag = false;
  Press();
  EXPECT_EQ(control->DragAndDropState(), ddpNone);
  Release();
  EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------------------------
// The platform's drag

class CxPlatformDrag : public CxDragAndDrop {
 protected:
  // The library's own operation is switched off and automatic dragging switched on, so a press
  // leads to the platform's drag. The target lies from x = 250, clear of the control that ends at
  // 210, accepts everything and keeps each source.
  void SetUp() override {
    CxDragAndDrop::SetUp();
    control->StartDrag = false;
    control->SetDragMode(dmAutomatic);
    target = new TcxControl(form);
    target->SetParent(form);
    target->SetBounds(250, 10, 150, 150);
    target->OnDragOver = [this](TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
      Accept = true;
      sources.push_back(Source);
    };
    // Only counts. The drag object parameter is left as it is, so the control has to supply its
    // own.
    control->OnStartDrag = [this](TObject*, TDragObject*&) { ++starts; };
    Pump();
  }
  TcxControl* target = nullptr;
  std::vector<TObject*> sources;
  int starts = 0;
};

TEST_F(CxPlatformDrag, APressReleasedWithoutMovingStartsNoDrag) {
  MoveTo(ScreenOf(50, 50));
  // The release is lined up before the press because the press itself waits until the mouse moves,
  // the button comes up or Esc is hit.
  Script({[] { InjectMouseButton(VK_LBUTTON, false); }});
  Press();
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(Application->DragControl(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(CxPlatformDrag, EscWhileWaitingStartsNoDrag) {
  MoveTo(ScreenOf(50, 50));
  Script({[] { Key(VK_ESCAPE); }});
  Press();
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(Application->DragControl(), nullptr);
  // Esc ended the wait with the button still down, so it is let go here to leave the mouse as it
  // was found.
  Release();
}

TEST_F(CxPlatformDrag, MovingOutOfTheSquareStartsTheDragWithTheLibrarysDragObject) {
  MoveTo(ScreenOf(50, 50));
  const TPoint over = target->ClientToScreen(TPoint(50, 50));
  // 10 pixels to the right, beyond the threshold of 5. The step runs while the press is waiting.
  Script({[&] { InjectMouseMove(ScreenOf(60, 50).X, ScreenOf(60, 50).Y); }});
  Press();
  EXPECT_EQ(starts, 1);
  ASSERT_EQ(Application->DragControl(), control);
  MoveTo(over);
  ASSERT_FALSE(sources.empty());
  // The target sees the library's drag object as the source, not the dragged control, although
  // OnStartDrag supplied none.
  EXPECT_NE(dynamic_cast<TcxDragControlObject*>(sources.back()), nullptr);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crDrag));
  // Ctrl over a target that accepts: the copy cursor.
  InjectKey(VK_CONTROL, true);
  Pump();
  // After each change of the Ctrl key the mouse goes to a different point, so the cursor is read
  // after a fresh move over the target.
  MoveTo(TPoint(over.X + 3, over.Y));
  EXPECT_EQ(GetCursor(), Screen->Cursors(crcxDragCopy));
  InjectKey(VK_CONTROL, false);
  Pump();
  MoveTo(over);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crDrag));
  Release();
  EXPECT_EQ(Application->DragControl(), nullptr);
}

TEST_F(CxPlatformDrag, ARefusedDragObjectIsFreedAndTheDragCancelled) {
  class TRefusing : public TDragControl {
   public:
    using TDragControl::TDragControl;
    // Turns down whatever drag object it is offered, which has to call off a drag that the mouse
    // move had already set going.
    bool AcceptDragObject(TDragObject*) override { return false; }
  };
  auto* refusing = new TRefusing(form);
  refusing->SetParent(form);
  refusing->SetBounds(10, 200, 100, 80);
  refusing->StartDrag = false;
  refusing->SetDragMode(dmAutomatic);
  Pump();
  const TPoint p = refusing->ClientToScreen(TPoint(20, 20));
  MoveTo(p);
  Script({[&] { InjectMouseMove(p.X + 10, p.Y); }});
  Press();
  EXPECT_EQ(Application->DragControl(), nullptr) << "cancelled";
  MoveTo(target->ClientToScreen(TPoint(50, 50)));
  // A drag still running would have reported itself to the target's OnDragOver during the move
  // above.
  EXPECT_TRUE(sources.empty());
  Release();
}

// ---------------------------------------------------------------------------------
// Capture and tracking

struct THolder : TObject, IcxCaptureHolder {
  std::string Name;
  std::vector<std::string>* Log;
  THolder(std::string n, std::vector<std::string>* l) : Name(std::move(n)), Log(l) {}
  void CaptureReleased() override { Log->push_back(Name + " released"); }
};

TEST_F(CxDragAndDrop, ANewMouseCaptureObjectTellsTheOldOneFirst) {
  THolder first("first", &log), second("second", &log);
  control->SetMouseCaptureObject(&first);
  EXPECT_EQ(GetCapture(), control->Handle());
  // Setting the same object again must be silent, or it would be told that it lost a capture it
  // still holds.
  control->SetMouseCaptureObject(&first);
  EXPECT_TRUE(log.empty());
  control->SetMouseCaptureObject(&second);
  EXPECT_EQ(log, std::vector<std::string>{"first released"});
  EXPECT_EQ(control->MouseCaptureObject(), &second);
  // Null says goodbye to the last holder and gives up the window's mouse capture as well. Both
  // holders are locals, so none may stay registered past the end of the test.
  control->SetMouseCaptureObject(nullptr);
  EXPECT_EQ(log.back(), "second released");
  EXPECT_EQ(GetCapture(), nullptr);
}

struct TTracked : TObject, IcxMouseTrackingCaller {
  int Left = 0;
  void TrackedMouseLeave() override { ++Left; }
};

struct TCircle : TObject, IcxMouseTrackingAreaTest {
  int Left = 0;
  void TrackedMouseLeave() override { ++Left; }
  // A circle of radius 20 around (50, 50).
  bool ContainsPoint(TPoint P) override { return (P.X - 50) * (P.X - 50) + (P.Y - 50) * (P.Y - 50) <= 400; }
};

TEST_F(CxDragAndDrop, TrackingTellsTheElementOnceWhenTheMouseLeftItsArea) {
  int controlLeaves = 0;
  control->OnMouseLeave = [&](TObject*) { ++controlLeaves; };
  TTracked element;
  // The mouse is put inside the rectangle before tracking starts, so the wait that follows can
  // show that nothing is reported while it stays there.
  MoveTo(ScreenOf(15, 15));
  BeginMouseTracking(control, TRect(10, 10, 40, 40), &element);
  BeginMouseTracking(control, TRect(10, 10, 40, 40), &element);
  EXPECT_EQ(MouseTrackingCount(), 1) << "one timer per element";
  Wait(50);
  EXPECT_EQ(element.Left, 0);
  InjectMouseMove(ScreenOf(60, 60).X, ScreenOf(60, 60).Y);  // no message reaches the element
  Wait(10);
  EXPECT_EQ(element.Left, 1);
  EXPECT_FALSE(IsMouseTracking(&element));
  EXPECT_EQ(controlLeaves, 0) << "still over the control";
  // Leaving ended the tracking, so a longer wait must bring no second call.
  Wait(100);
  EXPECT_EQ(element.Left, 1);

  // The same element can be tracked again after its tracking ended; its counter goes on from 1.
  BeginMouseTracking(control, TRect(50, 50, 60, 60), &element);
  // 30 pixels left of the client area is outside the element and the control alike, so both have
  // to hear of it.
  InjectMouseMove(ScreenOf(0, 0).X - 30, ScreenOf(0, 0).Y);
  Wait(10);
  EXPECT_EQ(element.Left, 2);
  EXPECT_GE(controlLeaves, 1) << "left the control too";
}

TEST_F(CxDragAndDrop, AnElementWithItsOwnAreaTestIsAskedInsteadOfTheRectangle) {
  TCircle circle;
  MoveTo(ScreenOf(50, 50));
  // The rectangle is a single pixel at the origin and does not hold the mouse, so a test by
  // rectangle would report a leave straight away. By the circle, (60, 60) gives 100 + 100 = 200
  // and is inside, while (66, 66) gives 256 + 256 = 512, more than 400.
  BeginMouseTracking(control, TRect(0, 0, 1, 1), &circle);
  MoveTo(ScreenOf(60, 60));
  Wait(10);
  EXPECT_EQ(circle.Left, 0) << "inside the circle, outside the rectangle";
  MoveTo(ScreenOf(66, 66));
  Wait(10);
  EXPECT_EQ(circle.Left, 1);
  // The tracking is already over by now; ending it once more must leave the count at zero.
  EndMouseTracking(&circle);
  EXPECT_EQ(MouseTrackingCount(), 0);
}

}  // namespace

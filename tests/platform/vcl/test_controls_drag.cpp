// Drag and drop between controls: the threshold, the target's answers, the drop and the end
// of the drag, and a cancel.
#include "stdctrls_fixture.h"

#include "platform/core/owned.h"
#include "platform/vcl/imglist.h"
#include "tests/support/binary_dir.h"

namespace stdtest {
namespace {

// Writes each drag event down as a line of text, so a test can compare a whole drag, order
// included, with a list of strings. Accept is the answer Over gives each time it is asked.
struct TDragLog : TObject {
  std::vector<std::string> Log;
  bool Accept = true;
  // The state goes into the log as its number; in the tests below 0 is entering, 2 moving over and
  // 1 leaving. Both casts assume that sender and source are controls.
  void Over(TObject* Sender, TObject* Source, int, int, TDragState State, bool& accept) {
    Log.push_back(static_cast<TControl*>(Sender)->Name() + " over " + std::to_string(State) + " from " +
                  static_cast<TControl*>(Source)->Name());
    accept = Accept;
  }
  void Drop(TObject* Sender, TObject*, int X, int Y) {
    Log.push_back(static_cast<TControl*>(Sender)->Name() + " drop " + std::to_string(X) + "," + std::to_string(Y));
  }
  void End(TObject*, TObject* Target, int, int) {
    // Target is null when the drag ended without a drop, which is logged as "end none".
    Log.push_back(std::string("end ") + (Target ? static_cast<TControl*>(Target)->Name().c_str() : "none"));
  }
};

class DragTest : public StdTest {
 protected:
  void SetUp() override {
    StdTest::SetUp();
    form = NewForm(100, 100, 400, 300);
    source = Add<TListBox>(form, 10, 10, 100, 100, "source");
    target = Add<TListBox>(form, 200, 10, 100, 100, "target");
    // The drag is begun by hand from the press. Both lists write to the one log, so the source's
    // and the target's events appear in the order they came.
    source->OnMouseDown = TMouseEvent(this, &DragTest::SourceDown);
    source->OnEndDrag = TEndDragEvent(&log, &TDragLog::End);
    target->OnDragOver = TDragOverEvent(&log, &TDragLog::Over);
    target->OnDragDrop = TDragDropEvent(&log, &TDragLog::Drop);
    ShowActive(form);
  }
  // False means not at once: the drag is pending until the mouse has moved past the threshold.
  void SourceDown(TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false); }
  TForm* form = nullptr;
  TListBox* source = nullptr;
  TListBox* target = nullptr;
  TDragLog log;
};

TEST_F(DragTest, DropOnATargetThatAccepts) {
  TPoint s = CentreOf(source), t = CentreOf(target);
  InjectMouseMove(s.X, s.Y);
  InjectMouseButton(VK_LBUTTON, true);
  // Three pixels are too few to start. The source already counts as dragging, but the application
  // does not yet call the drag started.
  InjectMouseMove(s.X + 3, s.Y);
  Pump();
  EXPECT_TRUE(source->Dragging());
  EXPECT_FALSE(Application->DragStarted()) << "within the threshold";
  // The first move brings the mouse into the target, the second moves it within. The target is 100
  // by 100, so its centre is (50, 50) and the release one pixel further gives the "drop 51,50"
  // below.
  InjectMouseMove(t.X, t.Y);
  InjectMouseMove(t.X + 1, t.Y);
  Pump();
  EXPECT_TRUE(Application->DragStarted());
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_FALSE(source->Dragging());
  // Entered, moved over, left, dropped on at the release point, and the source told.
  ASSERT_GE(log.Log.size(), 5u);
  EXPECT_EQ(log.Log.front(), "target over 0 from source");
  // The number of moves reported is left open, so everything between the first entry and the last
  // three must be a move. With five entries that is entry 1 alone.
  for (size_t i = 1; i + 3 < log.Log.size(); ++i) EXPECT_EQ(log.Log[i], "target over 2 from source");
  EXPECT_EQ(std::vector<std::string>(log.Log.end() - 3, log.Log.end()),
            (std::vector<std::string>{"target over 1 from source", "target drop 51,50", "end target"}));
  // The drag must not keep the mouse captured once it is over.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragTest, RefusedOrCancelledDragsDropNothing) {
  TPoint s = CentreOf(source), t = CentreOf(target);
  // The target is entered but refuses, so releasing over it ends the drag with no target.
  log.Accept = false;
  InjectMouseMove(s.X, s.Y);
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseMove(t.X, t.Y);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  ASSERT_FALSE(log.Log.empty());
  EXPECT_EQ(log.Log.back(), "end none");
  // Emptied so that the last entry checked below comes from the second drag.
  log.Log.clear();
  log.Accept = true;
  InjectMouseMove(s.X, s.Y);
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseMove(t.X, t.Y);
  Pump();
  // Escape comes while the button is still down. The release further on then belongs to no drag,
  // and a drop would show as a new last entry.
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(log.Log.back(), "end none");
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(log.Log.back(), "end none") << "the release after a cancel drops nothing";
}

TEST_F(DragTest, AStartHandlerThatFailsLeavesNoDragBehind) {
  // The drag stayed set: every later press and move of the mouse went to it.
  source->OnStartDrag = [](TObject*, TDragObject*&) { throw Exception("no drag today"); };
  // The exception leaves BeginDrag inside the mouse-down handler and arrives at the application's
  // handler, which keeps its message.
  std::vector<AnsiString> errors;
  Application->OnException = [&](TObject*, Exception* e) { errors.push_back(e->Message()); };
  int pressed = 0;
  target->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++pressed; };
  Click(CentreOf(source));
  Pump();
  // The handler refers to a local vector, and Application lives longer than this test.
  Application->OnException = nullptr;
  EXPECT_EQ(errors, std::vector<AnsiString>{"no drag today"});
  EXPECT_EQ(Application->DragControl(), nullptr);
  // The drag would take this press if it were still set, and the target's counter would stay at 0.
  Click(CentreOf(target));
  Pump();
  EXPECT_EQ(pressed, 1) << "the next press reaches its control";
}

// A list box that drags a red square with a see-through corner, its hot spot at (4, 4).
class TImageListBox : public TListBox {
  BRI_CLASS(TImageListBox, TListBox)
 public:
  explicit TImageListBox(TComponent* AOwner) : TListBox(AOwner), images_(MakeOwned<TDragImageList>(nullptr)) {
    images_->SetSize(16, 16);
    auto bmp = MakeOwned<TBitmap>();
    bmp->SetWidth(16);
    bmp->SetHeight(16);
    bmp->Canvas()->Brush()->SetColor(clRed);
    // Red over the whole square, then white over the last 4 by 4 pixels. White is the mask colour
    // given to AddMasked, so that corner, 12 to 15 each way, becomes see-through.
    bmp->Canvas()->FillRect(TRect(0, 0, 16, 16));
    bmp->Canvas()->Brush()->SetColor(clWhite);
    bmp->Canvas()->FillRect(TRect(12, 12, 16, 16));
    images_->AddMasked(bmp.get(), clWhite);
    images_->SetDragImage(0, 4, 4);
  }
  // The list box keeps ownership; the caller only borrows the pointer.
  TDragImageList* GetDragImages() override { return images_.get(); }

 private:
  TOwned<TDragImageList> images_;
};

TEST_F(DragTest, TheDragImageFollowsTheMouseOverControlsThatShowIt) {
  auto* from = Add<TImageListBox>(form, 10, 120, 100, 100, "from");
  from->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { from->BeginDrag(false); };
  // Only the target gets this style. The source goes without it, which is why the image is
  // expected to vanish over the source further down.
  target->SetControlStyle(target->ControlStyle() + csDisplayDragImage);
  // Taken before the drag, at a point the image will cover when the mouse is at 20, 20 past the
  // centre. The last line compares it again, to show that the screen is restored.
  const TColor under = TShot().At(CentreOf(target).X + 20, CentreOf(target).Y + 20);
  // The square's top-left is the mouse less the hot spot; its corner is see-through.
  auto squareAt = [&](TPoint mouse) {
    TShot shot;
    const TPoint tl(mouse.X - 4, mouse.Y - 4);
    // With the top-left corner as (0, 0): that pixel and (11, 11) are red, (15, 15) lies in the
    // see-through corner, and (16, 8) is the first column past the square.
    return shot.At(tl.X, tl.Y) == clRed && shot.At(tl.X + 11, tl.Y + 11) == clRed &&
           shot.At(tl.X + 15, tl.Y + 15) != clRed && shot.At(tl.X + 16, tl.Y + 8) != clRed;
  };
  const TPoint s = CentreOf(from), t = CentreOf(target);
  InjectMouseMove(s.X, s.Y);
  InjectMouseButton(VK_LBUTTON, true);
  // The press is handled before the mouse moves, so the drag begins at the point of the press.
  Pump();
  InjectMouseMove(t.X, t.Y);
  Pump();
  ASSERT_TRUE(Application->DragStarted());
  EXPECT_TRUE(squareAt(t));
  ASSERT_TRUE(HeadlessBackend().SaveScreenPng(TestArtifactPath("tests/platform/vcl", "drag_image.png")));
  InjectMouseMove(t.X + 20, t.Y + 20);
  Pump();
  EXPECT_TRUE(squareAt(TPoint(t.X + 20, t.Y + 20))) << "the image moved with the mouse";
  // The image now begins 16 pixels right of and below the old centre, so the old place must no
  // longer show the square.
  EXPECT_FALSE(squareAt(t));
  // Both points lie in the empty part of the list, one where the image was and one it never
  // reached, so equal colours mean a full repaint.
  EXPECT_EQ(TShot().At(t.X - 4, t.Y - 4), TShot().At(t.X - 30, t.Y - 30)) << "nothing left behind";
  // The mouse passes through the image: the control under it is the target.
  EXPECT_EQ(FindDragTarget(TPoint(t.X + 20, t.Y + 20), false), target);
  // Over a control that does not show drag images, and back.
  InjectMouseMove(s.X, s.Y);
  // The drag goes on over the source; only the image is hidden. It comes back when the mouse
  // returns to the target.
  Pump();
  EXPECT_FALSE(squareAt(s));
  InjectMouseMove(t.X, t.Y);
  Pump();
  EXPECT_TRUE(squareAt(t));
  // The drop ends it: the window is gone.
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_FALSE(from->Dragging());
  // The image list outlives the drag, but it must have let go of the window it showed.
  EXPECT_EQ(from->GetDragImages()->ImageWindow(), nullptr);
  EXPECT_FALSE(squareAt(t));
  EXPECT_EQ(TShot().At(t.X + 20, t.Y + 20), under);
}

// A drag object the source control makes itself, which frees itself when told the drag is
// over.
struct TOwnDragObject : TDragControlObject {
  explicit TOwnDragObject(TControl* c, std::vector<std::string>& log) : TDragControlObject(c), Log(log) {}
  // A reference to the test's log, which has to live until the drag is over.
  std::vector<std::string>& Log;
  void Finished(TObject* Target, int, int, bool Accepted) override {
    Log.push_back(std::string("finished ") + (Target ? "on target" : "nowhere") + (Accepted ? " accepted" : ""));
    // Must stay the last statement: the object is gone after it, and Log with it.
    Free();
  }
};

class TOwnObjectListBox : public TListBox {
 public:
  using TListBox::TListBox;
  // Has to be set before a drag begins, as DoStartDrag dereferences it.
  std::vector<std::string>* Log = nullptr;

 protected:
  void DoStartDrag(TDragObject*& DragObject) override {
    // The inherited step runs first, and whatever object it put there is then replaced. The new
    // object frees itself in Finished.
    TListBox::DoStartDrag(DragObject);
    DragObject = new TOwnDragObject(this, *Log);
  }
};

TEST_F(DragTest, AControlMayGiveItsOwnDragObjectWhichHearsTheEnd) {
  auto* own = Add<TOwnObjectListBox>(form, 10, 150, 100, 100, "own");
  own->Log = &log.Log;
  own->OnMouseDown = [own](TObject*, TMouseButton, TShiftState, int, int) { own->BeginDrag(false); };
  own->OnEndDrag = TEndDragEvent(&log, &TDragLog::End);
  // The target sees the object as the drag's source.
  target->OnDragOver = [&](TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
    Accept = dynamic_cast<TOwnDragObject*>(Source) != nullptr;
  };
  TPoint s = CentreOf(own), t = CentreOf(target);
  InjectMouseMove(s.X, s.Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();  // the drag starts where the button went down
  InjectMouseMove(t.X, t.Y);
  InjectMouseMove(t.X + 1, t.Y);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  // Finished sees both a target and an accepted drop. The other two lines come from the logging
  // handlers that are still attached.
  EXPECT_EQ(log.Log, (std::vector<std::string>{"target drop 51,50", "end target", "finished on target accepted"}))
      << "the source's end, then the object's";
}

}  // namespace
}  // namespace stdtest

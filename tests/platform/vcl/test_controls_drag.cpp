// Drag and drop between controls: the threshold, the target's answers, the drop and the end
// of the drag, and a cancel.
#include "stdctrls_fixture.h"

namespace stdtest {
namespace {

struct TDragLog : TObject {
  std::vector<std::string> Log;
  bool Accept = true;
  void Over(TObject* Sender, TObject* Source, int, int, TDragState State, bool& accept) {
    Log.push_back(static_cast<TControl*>(Sender)->Name() + " over " + std::to_string(State) + " from " +
                  static_cast<TControl*>(Source)->Name());
    accept = Accept;
  }
  void Drop(TObject* Sender, TObject*, int X, int Y) {
    Log.push_back(static_cast<TControl*>(Sender)->Name() + " drop " + std::to_string(X) + "," + std::to_string(Y));
  }
  void End(TObject*, TObject* Target, int, int) {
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
    source->OnMouseDown = TMouseEvent(this, &DragTest::SourceDown);
    source->OnEndDrag = TEndDragEvent(&log, &TDragLog::End);
    target->OnDragOver = TDragOverEvent(&log, &TDragLog::Over);
    target->OnDragDrop = TDragDropEvent(&log, &TDragLog::Drop);
    ShowActive(form);
  }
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
  InjectMouseMove(s.X + 3, s.Y);
  Pump();
  EXPECT_TRUE(source->Dragging());
  EXPECT_FALSE(Application->DragStarted()) << "within the threshold";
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
  for (size_t i = 1; i + 3 < log.Log.size(); ++i) EXPECT_EQ(log.Log[i], "target over 2 from source");
  EXPECT_EQ(std::vector<std::string>(log.Log.end() - 3, log.Log.end()),
            (std::vector<std::string>{"target over 1 from source", "target drop 51,50", "end target"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragTest, RefusedOrCancelledDragsDropNothing) {
  TPoint s = CentreOf(source), t = CentreOf(target);
  log.Accept = false;
  InjectMouseMove(s.X, s.Y);
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseMove(t.X, t.Y);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  ASSERT_FALSE(log.Log.empty());
  EXPECT_EQ(log.Log.back(), "end none");
  log.Log.clear();
  log.Accept = true;
  InjectMouseMove(s.X, s.Y);
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseMove(t.X, t.Y);
  Pump();
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(log.Log.back(), "end none");
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(log.Log.back(), "end none") << "the release after a cancel drops nothing";
}

// A drag object the source control makes itself, which frees itself when told the drag is
// over.
struct TOwnDragObject : TDragControlObject {
  explicit TOwnDragObject(TControl* c, std::vector<std::string>& log) : TDragControlObject(c), Log(log) {}
  std::vector<std::string>& Log;
  void Finished(TObject* Target, int, int, bool Accepted) override {
    Log.push_back(std::string("finished ") + (Target ? "on target" : "nowhere") + (Accepted ? " accepted" : ""));
    Free();
  }
};

class TOwnObjectListBox : public TListBox {
 public:
  using TListBox::TListBox;
  std::vector<std::string>* Log = nullptr;

 protected:
  void DoStartDrag(TDragObject*& DragObject) override {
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
  EXPECT_EQ(log.Log, (std::vector<std::string>{"target drop 51,50", "end target", "finished on target accepted"}))
      << "the source's end, then the object's";
}

}  // namespace
}  // namespace stdtest

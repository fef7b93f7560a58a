// MDI forms: the parent's client window fills what its aligned controls leave, its child
// forms are windows of that client, and a child needs an MDI parent as the main form.
#include "stdctrls_fixture.h"

#include "platform/core/sysutils.h"
#include "platform/vcl/extctrls.h"

namespace stdtest {
namespace {

class MdiForms : public StdTest {
 protected:
  void TearDown() override {
    if (Application) Application->SetMainForm(nullptr);
    StdTest::TearDown();
  }
};

TEST_F(MdiForms, TheClientWindowHoldsTheChildFormsBelowTheAlignedControls) {
  TForm* frame = NewForm(50, 50, 500, 360);
  frame->SetFormStyle(fsMDIForm);
  auto* bar = Add<TPanel>(frame, 0, 0, 100, 30, "bar");
  bar->SetAlign(alTop);
  Application->SetMainForm(frame);
  ShowActive(frame);
  const HWND client = frame->ClientHandle();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(GetParent(client), frame->Handle());
  char cls[32] = {};
  GetClassNameA(client, cls, sizeof cls);
  EXPECT_STREQ(cls, "MDIClient");
  RECT r;
  GetWindowRect(client, &r);
  MapWindowPoints(nullptr, frame->Handle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(TRect(r.Left, r.Top, r.Right, r.Bottom), TRect(0, 30, frame->ClientWidth(), frame->ClientHeight()));
  // The client keeps filling the rest when the frame is sized.
  frame->SetBounds(50, 50, 600, 400);
  Pump();
  GetClientRect(client, &r);
  EXPECT_EQ(r.Bottom, frame->ClientHeight() - 30 - 4) << "less its sunken edge";

  TForm* child = NewForm(10, 10, 200, 120);
  child->SetFormStyle(fsMDIChild);
  child->SetCaption("Child");
  child->Show();
  Pump();
  EXPECT_EQ(GetParent(child->Handle()), client);
  EXPECT_TRUE(GetWindowLongA(child->Handle(), GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(GetWindowLongA(child->Handle(), GWL_EXSTYLE) & WS_EX_MDICHILD);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), child->Handle());
  // Placed in the client's coordinates, below the bar.
  const TPoint at = child->ClientToScreen(TPoint(0, 0));
  EXPECT_GT(at.Y, frame->ClientToScreen(TPoint(0, 30)).Y);
  TShot shot;
  EXPECT_EQ(shot.At(frame->ClientToScreen(TPoint(400, 300)).X, frame->ClientToScreen(TPoint(400, 300)).Y),
            ColorToRGB(clAppWorkSpace))
      << "the client in the workspace colour";
}

TEST_F(MdiForms, AChildWithoutAnMDIParentIsRefused) {
  TForm* plain = NewForm();
  Application->SetMainForm(plain);
  plain->HandleNeeded();
  EXPECT_EQ(plain->ClientHandle(), nullptr);
  TForm* child = NewForm();
  child->SetFormStyle(fsMDIChild);
  EXPECT_THROW(child->HandleNeeded(), EInvalidOperation);
  EXPECT_FALSE(child->HandleAllocated());
}

}  // namespace
}  // namespace stdtest

// Framed panels as dock sites: their dock manager and its captioned grabbers (a column at
// the left with upward text in a panel aligned to the top, a row with the close cross in
// one aligned to the left), the client area of a site, and a client dragged by its grabber
// out of the panel and back, closed with its close box.
#include "framed_fixture.h"

#include "framed/rzpanel.h"
#include "platform/vcl/docking.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/clock.h"

namespace framedtest {
namespace {

class PanelDock : public FramedTest {
 protected:
  void SetUp() override {
    FramedTest::SetUp();
    form = NewForm(100, 100, 640, 420);
  }
  TRzPanel* Site(TAlign A, int Size) {
    auto* p = new TRzPanel(form);
    p->SetParent(form);
    p->SetBounds(0, 0, Size, Size);
    p->SetAlign(A);
    p->SetDockSite(true);
    p->SetUseDockManager(true);
    return p;
  }
  TPanel* Client(const char* Name, TColor Colour) {
    auto* c = new TPanel(form);
    c->SetName(Name);
    c->SetCaption(Name);
    c->SetColor(Colour);
    c->SetBounds(0, 0, 150, 100);
    c->SetDragKind(dkDock);
    c->SetDragMode(dmAutomatic);
    return c;
  }
  TRect ZoneOnScreen(TWinControl* s, TControl* c) {
    TRect z;
    s->DockManager()->GetControlBounds(c, z);
    const TPoint o = s->ClientToScreen(TPoint(0, 0));
    return TRect(z.Left + o.X, z.Top + o.Y, z.Right + o.X, z.Bottom + o.Y);
  }
  // Text on a grabber: pixels well away from the grabber's fill.
  static auto InkOn(const TShot& shot, TColor Fill) {
    const int base = Luma(ColorToRGB(Fill));
    return [&shot, base](int x, int y) { return std::abs(shot.Luma(x, y) - base) > 60; };
  }
  static int Luma(TColor c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }
  static int Count(const TShot& shot, const TRect& r, TColor c) {
    int n = 0;
    for (TColor p : shot.Pixels(r)) n += p == ColorToRGB(c);
    return n;
  }
  TForm* form = nullptr;
};

TEST_F(PanelDock, ASiteGetsThePanelDockManagerAndKeepsItsBordersOutOfTheClientArea) {
  TRzPanel* left = Site(alLeft, 200);
  ASSERT_NE(left->DockManager(), nullptr);
  auto* m = dynamic_cast<TRzPanelDockManager*>(left->DockManager());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->OwnerPanel(), left);
  EXPECT_EQ(m->GrabberWidth(), 14);
  EXPECT_EQ(m->GrabberFont()->Name(), "Verdana");
  EXPECT_EQ(m->CloseButtonFont()->Name(), "Marlett");
  EXPECT_EQ(m->CloseButtonFont()->Size(), 8);
  EXPECT_TRUE(left->DoubleBuffered());
  // The site's client rectangle is the window's; its clients go inside the borders.
  ShowActive(form);
  RECT wc;
  GetClientRect(left->Handle(), &wc);
  EXPECT_EQ(left->ClientRect(), TRect(0, 0, wc.Right, wc.Bottom));
  TPanel* a = Client("A", clRed);
  a->ManualDock(left);
  Pump();
  EXPECT_EQ(a->BoundsRect(), TRect(2, 2 + 14, wc.Right - 2, wc.Bottom - 2));
  // The manager hooked the panel's messages and gives them back when it goes.
  EXPECT_NE(left->WindowProc, TWndMethod(left, &TWinControl::WndProc));
  left->SetDockManager(nullptr);
  EXPECT_EQ(left->WindowProc, TWndMethod(left, &TWinControl::WndProc));
}

TEST_F(PanelDock, CaptionedGrabbersOnTheScreen) {
  TRzPanel* top = Site(alTop, 120);
  TRzPanel* left = Site(alLeft, 220);
  TPanel* a = Client("Alpha", clRed);
  TPanel* b = Client("Beta", clBlue);
  auto* edit = new TEdit(form);
  edit->SetName("Gamma");
  edit->SetText("Gamma");
  a->ManualDock(top);
  edit->ManualDock(top, a, alRight);
  b->ManualDock(left);
  ShowActive(form);
  edit->SetFocus();
  Pump();
  ASSERT_TRUE(HeadlessBackend().SaveScreenPng(ShotPath("rzpanel_dock_grabbers.png")));
  TShot shot;
  // In the panel aligned to the top, each client has a column at its left, 14 wide.
  const TRect za = ZoneOnScreen(top, a), ze = ZoneOnScreen(top, edit);
  EXPECT_EQ(a->ClientToScreen(TPoint(0, 0)).X - za.Left, 14);
  const TRect columnA(za.Left, za.Top + 14, za.Left + 14, za.Bottom);
  const TRect columnE(ze.Left, ze.Top + 14, ze.Left + 14, ze.Bottom);
  // The unfocused panel's column in the inactive caption colour, the focused edit's in
  // the active one; both carry their caption written upwards.
  EXPECT_GT(Count(shot, columnA, clInactiveCaption), columnA.Width() * columnA.Height() / 2);
  EXPECT_GT(Count(shot, columnE, clActiveCaption), columnE.Width() * columnE.Height() / 2);
  const TRect inkA = shot.InkBox(columnA, InkOn(shot, clInactiveCaption));
  ASSERT_FALSE(IsRectEmpty(inkA)) << "the caption in the column";
  EXPECT_GT(inkA.Height(), inkA.Width() * 2) << "written upwards";
  EXPECT_GT(inkA.Bottom, za.Bottom - 10) << "from the bottom";
  // The close cross in the column's top corner (Left + 1, Top + 1, Left + 12, Top + 12).
  const TRect closeA(za.Left + 1, za.Top + 1, za.Left + 12, za.Top + 12);
  const TRect crossA = shot.InkBox(closeA, InkOn(shot, clInactiveCaption));
  EXPECT_GE(crossA.Width(), 5) << "the Marlett cross";
  EXPECT_GE(crossA.Height(), 5);

  // In the panel aligned to the left, a row above the client with its caption at the
  // left and the cross at the right (Right - 15, Top + 1, Right - 2, Top + 12).
  const TRect zb = ZoneOnScreen(left, b);
  EXPECT_EQ(b->ClientToScreen(TPoint(0, 0)).Y - zb.Top, 14);
  const TRect row(zb.Left, zb.Top, zb.Right, zb.Top + 14);
  EXPECT_GT(Count(shot, row, clInactiveCaption), row.Width() * row.Height() / 2);
  const TRect text = shot.InkBox(TRect(zb.Left, zb.Top, zb.Left + 60, zb.Top + 14), InkOn(shot, clInactiveCaption));
  ASSERT_FALSE(IsRectEmpty(text)) << "the caption in the row";
  EXPECT_LE(text.Left, zb.Left + 4);
  EXPECT_GT(text.Width(), text.Height()) << "written across";
  const TRect closeB(zb.Right - 15, zb.Top + 1, zb.Right - 2, zb.Top + 12);
  const TRect cross = shot.InkBox(closeB, InkOn(shot, clInactiveCaption));
  ASSERT_FALSE(IsRectEmpty(cross));
  EXPECT_GE(cross.Width(), 5);
  EXPECT_GE(cross.Height(), 5);
  // A cross, not a letter: square, with ink where its strokes meet.
  EXPECT_LE(std::abs(cross.Width() - cross.Height()), 2);
  EXPECT_EQ(shot.At((cross.Left + cross.Right) / 2, (cross.Top + cross.Bottom) / 2), ColorToRGB(clInactiveCaptionText));

  // Without captions the platform's grabber is drawn: raised bars on the panel's face.
  left->SetDockCaptionsShown(false);
  Pump();
  TShot plain;
  EXPECT_LT(Count(plain, row, clInactiveCaption), row.Width() * row.Height() / 3);
  EXPECT_GT(Count(plain, row, clBtnFace), row.Width() * row.Height() / 3);
  EXPECT_GT(Count(plain, row, clBtnHighlight), 4);
}

TEST_F(PanelDock, AClientDraggedByItsGrabberFloatsDocksBackAndClosesWithItsBox) {
  TRzPanel* left = Site(alLeft, 220);
  TPanel* a = Client("A", clRed);
  TPanel* b = Client("B", clBlue);
  a->ManualDock(left);
  b->ManualDock(left, a, alBottom);
  ShowActive(form);
  Pump();
  std::vector<std::string> events;
  a->OnStartDock = [&](TObject*, TDragDockObject*&) { events.push_back("start"); };
  a->OnEndDock = [&](TObject*, TObject* t, int, int) {
    events.push_back(std::string("end ") + (t == left ? "site" : dynamic_cast<TCustomDockForm*>(t) ? "host" : "none"));
  };
  left->OnUnDock = [&](TObject*, TControl*, TWinControl*, bool&) { events.push_back("undock"); };
  left->OnDockDrop = [&](TObject*, TDragDockObject*, int, int) { events.push_back("drop"); };

  // Out by the row grabber, to the right of the form.
  const TRect za = ZoneOnScreen(left, a);
  Drag(TPoint(za.Left + 40, za.Top + 6), form->ClientToScreen(TPoint(480, 200)));
  ASSERT_TRUE(a->Floating());
  EXPECT_EQ(b->BoundsRect().Top, 2 + 14) << "B fills the site";
  EXPECT_EQ(events, (std::vector<std::string>{"start", "undock", "end host"}));
  // Back by the host's caption, onto the lower half of B.
  RECT hw;
  GetWindowRect(a->HostDockSite()->Handle(), &hw);
  const TRect zb = ZoneOnScreen(left, b);
  events.clear();
  Drag(TPoint(hw.Left + 30, hw.Top + 8), TPoint((zb.Left + zb.Right) / 2, zb.Bottom - 15));
  EXPECT_EQ(a->HostDockSite(), left);
  EXPECT_GT(a->Top(), b->Top()) << "below B";
  EXPECT_EQ(events, (std::vector<std::string>{"start", "drop", "end site"}));
  Pump();
  // The close box of A's row hides A; B fills the site again.
  const TRect zone = ZoneOnScreen(left, a);
  Click(TPoint(zone.Right - 8, zone.Top + 6));
  Pump();
  EXPECT_FALSE(a->Visible());
  EXPECT_EQ(b->BoundsRect(), TRect(2, 2 + 14, left->ClientWidth() - 2, left->ClientHeight() - 2));
}

}  // namespace
}  // namespace framedtest

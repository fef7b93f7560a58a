// Docking as a user does it: panels dragged by their grabbers out of a managed dock site
// float in host forms of their own and dock back; the events come in the framework's
// order; a site splits among its clients and a closed client leaves the others the room;
// the site with its grabbers and the dock rectangle while dragging, on the screen.
#include "stdctrls_fixture.h"

#include "platform/core/sysutils.h"
#include "platform/vcl/docking.h"
#include "platform/vcl/extctrls.h"
#include "platform/win/clock.h"
#include "tests/support/binary_dir.h"

#include <string>
#include <vector>

namespace stdtest {
namespace {

std::string ShotPath(const char* Name) { return TestArtifactPath("tests/platform/vcl", Name); }

class Docking : public StdTest {
 protected:
  void SetUp() override {
    StdTest::SetUp();
    form = NewForm(100, 100, 600, 400);
    form->SetCaption("Docking");
    site = Site(form, alLeft, 220, "site");
    ShowActive(form);
  }
  // A managed dock site aligned to a side of a parent.
  TPanel* Site(TWinControl* Parent, TAlign A, int Size, const char* Name) {
    auto* s = Add<TPanel>(Parent, 0, 0, Size, Size, Name);
    s->SetAlign(A);
    s->SetBevelOuter(bvNone);
    s->SetCaption("");
    s->SetDockSite(true);
    s->SetUseDockManager(true);
    Log(s);
    return s;
  }
  // A panel that docks by dragging, docked into a site.
  TPanel* Client(const char* Name, TColor Colour) {
    auto* c = new TPanel(form);
    c->SetName(Name);
    c->SetCaption(Name);
    c->SetColor(Colour);
    c->SetBounds(0, 0, 120, 90);
    c->SetDragKind(dkDock);
    c->SetDragMode(dmAutomatic);
    c->OnStartDock = [this, c](TObject*, TDragDockObject*&) { events.push_back("StartDock " + c->Name()); };
    c->OnEndDock = [this, c](TObject*, TObject* Target, int, int) {
      events.push_back("EndDock " + c->Name() + " " + NameOf(Target));
    };
    return c;
  }
  void Log(TWinControl* s) {
    s->OnGetSiteInfo = [this, s](TObject*, TControl*, TRect&, TPoint, bool&) { info.push_back(s->Name()); };
    s->OnDockOver = [this, s](TObject*, TDragDockObject*, int, int, TDragState State, bool&) {
      const char* states[] = {"enter", "leave", "move"};
      const std::string e = "DockOver " + s->Name() + " " + states[State];
      if (events.empty() || events.back() != e) events.push_back(e);
    };
    s->OnDockDrop = [this, s](TObject*, TDragDockObject*, int, int) { events.push_back("DockDrop " + s->Name()); };
    s->OnUnDock = [this, s](TObject*, TControl* c, TWinControl* to, bool& allow) {
      events.push_back("UnDock " + s->Name() + " " + c->Name() + " to " + NameOf(to));
      allow = allowUndock;
    };
  }
  static std::string NameOf(TObject* o) {
    if (!o) return "none";
    if (dynamic_cast<TCustomDockForm*>(o)) return "host";
    return static_cast<TComponent*>(o)->Name();
  }
  // A zone's rectangle and its grabber on the screen.
  TRect ZoneOnScreen(TWinControl* s, TControl* c) {
    TRect z;
    s->DockManager()->GetControlBounds(c, z);
    const TPoint o = s->ClientToScreen(TPoint(0, 0));
    return TRect(z.Left + o.X, z.Top + o.Y, z.Right + o.X, z.Bottom + o.Y);
  }
  TPoint GrabberPoint(TWinControl* s, TControl* c) {
    const TRect z = ZoneOnScreen(s, c);
    return TPoint(z.Left + 30, z.Top + 5);
  }
  TRect SiteClientOnScreen(TWinControl* s) {
    const TPoint o = s->ClientToScreen(TPoint(0, 0));
    return TRect(o.X, o.Y, o.X + s->ClientWidth(), o.Y + s->ClientHeight());
  }
  static TPoint Centre(const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

  TForm* form = nullptr;
  TPanel* site = nullptr;
  std::vector<std::string> events, info;
  bool allowUndock = true;
};

TEST_F(Docking, ASiteSplitsAmongItsClientsAndAClosedClientLeavesTheOtherTheRoom) {
  TPanel* a = Client("A", clRed);
  TPanel* b = Client("B", clBlue);
  ASSERT_TRUE(a->ManualDock(site));
  ASSERT_TRUE(b->ManualDock(site, a, alBottom));
  Pump();
  EXPECT_EQ(a->HostDockSite(), site);
  EXPECT_EQ(a->Parent(), site);
  ASSERT_EQ(site->DockClientCount(), 2);
  // A site aligned left stacks its clients, each under a grabber of 12 pixels, halves of
  // the site with a splitter of 4 between them.
  const int w = site->ClientWidth(), h = site->ClientHeight();
  EXPECT_EQ(a->Left(), 0);
  EXPECT_EQ(a->Top(), 12);
  EXPECT_EQ(a->Width(), w);
  EXPECT_EQ(b->Top(), a->Top() + a->Height() + 4 + 12);
  EXPECT_EQ(b->Top() + b->Height(), h);
  EXPECT_LE(std::abs(a->Height() - b->Height()), 1);
  EXPECT_FALSE(a->Floating());

  // The splitter between them moves the line between their zones.
  const int ah = a->Height();
  const TPoint split = site->ClientToScreen(TPoint(100, a->Top() + ah + 2));
  Drag(split, TPoint(split.X, split.Y + 40));
  EXPECT_EQ(a->Height(), ah + 40);
  EXPECT_EQ(b->Top(), a->Top() + a->Height() + 4 + 12);
  EXPECT_EQ(b->Top() + b->Height(), h);

  // The close button of A's grabber hides A; B takes the whole site.
  const TRect za = ZoneOnScreen(site, a);
  Click(TPoint(za.Right - 6, za.Top + 6));
  Pump();
  EXPECT_FALSE(a->Visible());
  EXPECT_EQ(b->BoundsRect(), TRect(0, 12, site->ClientWidth(), h));
  // Shown again, it has its room back.
  a->Show();
  Pump();
  EXPECT_EQ(a->Top(), 12);
  EXPECT_GT(b->Top(), a->Top() + a->Height());
}

TEST_F(Docking, APanelDraggedOutOfTheSiteFloatsAndDocksBack) {
  TPanel* a = Client("A", clRed);
  TPanel* b = Client("B", clBlue);
  a->ManualDock(site);
  b->ManualDock(site, a, alBottom);
  Pump();
  events.clear();
  // A's grabber, dragged to the empty right of the form.
  const TPoint outside = form->ClientToScreen(TPoint(450, 250));
  Drag(GrabberPoint(site, a), outside);
  Pump();
  ASSERT_NE(a->HostDockSite(), site);
  auto* host = dynamic_cast<TCustomDockForm*>(a->HostDockSite());
  ASSERT_NE(host, nullptr) << "it floats in a host form of its own";
  const HWND hostWindow = host->Handle();
  EXPECT_TRUE(a->Floating());
  EXPECT_TRUE(host->Visible());
  EXPECT_EQ(host->Caption(), "A");
  EXPECT_EQ(a->Parent(), host);
  EXPECT_EQ(a->Width(), 120) << "at the size it had before it docked";
  EXPECT_EQ(a->Height(), 90);
  // The grab point stays under the mouse.
  const TRect ar = testsupport::ScreenRect(a);
  EXPECT_TRUE(PtInRect(ar, outside));
  EXPECT_EQ(site->DockClientCount(), 1);
  EXPECT_EQ(b->BoundsRect(), TRect(0, 12, site->ClientWidth(), site->ClientHeight()));
  EXPECT_EQ(events, (std::vector<std::string>{"StartDock A", "DockOver site enter", "DockOver site move",
                                              "DockOver site leave", "UnDock site A to none", "EndDock A host"}));

  // The host's caption drags A back, over the upper half of B's zone: A docks above B.
  events.clear();
  RECT hw;
  GetWindowRect(host->Handle(), &hw);
  const TRect zb = ZoneOnScreen(site, b);
  Drag(TPoint(hw.Left + 30, hw.Top + 8), TPoint(Centre(zb).X, zb.Top + 20));
  Pump();
  EXPECT_EQ(a->HostDockSite(), site);
  EXPECT_EQ(a->Parent(), site);
  EXPECT_FALSE(a->Floating());
  EXPECT_EQ(site->DockClientCount(), 2);
  EXPECT_LT(a->Top(), b->Top()) << "docked on the side of B the mouse was on";
  EXPECT_EQ(events.front(), "StartDock A");
  EXPECT_EQ(events.back(), "EndDock A site");
  EXPECT_EQ(events[events.size() - 2], "DockDrop site");
  // The host form goes once it holds nothing.
  Pump();
  EXPECT_FALSE(IsWindow(hostWindow));
}

TEST_F(Docking, EventsComeInTheFrameworksOrderAndASiteMayRefuse) {
  TPanel* other = Site(form, alClient, 100, "other");
  TPanel* a = Client("A", clRed);
  a->ManualDock(site);
  Pump();
  events.clear();
  info.clear();
  Drag(GrabberPoint(site, a), Centre(SiteClientOnScreen(other)));
  EXPECT_EQ(a->HostDockSite(), other);
  EXPECT_EQ(events, (std::vector<std::string>{"StartDock A", "DockOver site enter", "DockOver site move",
                                              "DockOver site leave", "DockOver other enter", "DockOver other move",
                                              "UnDock site A to other", "DockDrop other", "EndDock A other"}));
  // Every site under the mouse was asked first.
  EXPECT_NE(std::find(info.begin(), info.end(), "site"), info.end());
  EXPECT_NE(std::find(info.begin(), info.end(), "other"), info.end());

  // A site that will not let the client go keeps it; the drag ends with no target.
  allowUndock = false;
  events.clear();
  Drag(GrabberPoint(other, a), Centre(SiteClientOnScreen(site)));
  EXPECT_EQ(a->HostDockSite(), other);
  EXPECT_EQ(events.back(), "EndDock A none");
  EXPECT_FALSE(a->ManualDock(site));
  EXPECT_FALSE(a->ManualFloat(TRect(0, 0, 100, 100)));
  EXPECT_EQ(a->HostDockSite(), other);

  // A site whose OnGetSiteInfo says no is passed over; Escape cancels a drag.
  allowUndock = true;
  site->OnGetSiteInfo = [](TObject*, TControl*, TRect&, TPoint, bool& CanDock) { CanDock = false; };
  events.clear();
  Drag(GrabberPoint(other, a), Centre(SiteClientOnScreen(site)));
  EXPECT_TRUE(a->Floating()) << "no site took it: it floats";
  events.clear();
  RECT hw;
  GetWindowRect(a->HostDockSite()->Handle(), &hw);
  InjectMouseMove(hw.Left + 30, hw.Top + 8);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  InjectMouseMove(Centre(SiteClientOnScreen(other)).X, Centre(SiteClientOnScreen(other)).Y);
  Pump();
  Key(VK_ESCAPE);
  Pump();
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_TRUE(a->Floating());
  EXPECT_EQ(events.back(), "EndDock A none");
}

TEST_F(Docking, ManualDockAndFloatAndTheNotificationsOfAClient) {
  TPanel* a = Client("A", clRed);
  TPanel* b = Client("B", clBlue);
  ASSERT_TRUE(a->ManualFloat(TRect(300, 200, 460, 260)));
  auto* host = dynamic_cast<TCustomDockForm*>(a->HostDockSite());
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(a->ClientToScreen(TPoint(0, 0)), TPoint(300, 200));
  EXPECT_EQ(a->Width(), 160);
  EXPECT_EQ(a->Height(), 60);
  // The host follows the client's text and visibility.
  a->SetCaption("Notes");
  EXPECT_EQ(host->Caption(), "Notes");
  a->Hide();
  EXPECT_FALSE(host->Visible());
  a->Show();
  EXPECT_TRUE(host->Visible());
  // Docked beside another client on its right... (a site aligned top puts them side by side)
  site->SetAlign(alTop);
  site->SetHeight(150);
  b->ManualDock(site);
  ASSERT_TRUE(a->ManualDock(site, b, alRight));
  Pump();
  EXPECT_EQ(a->HostDockSite(), site);
  EXPECT_GT(a->Left(), b->Left());
  EXPECT_EQ(a->Top(), 0);
  EXPECT_EQ(b->Left(), 12) << "grabbers at the left of each client";
  // ...and freed, it leaves the site.
  a->Free();
  EXPECT_EQ(site->DockClientCount(), 1);
  EXPECT_EQ(b->BoundsRect(), TRect(12, 0, site->ClientWidth(), site->ClientHeight()));
}

TEST_F(Docking, TheSiteWithItsGrabbersAndTheDockRectangleOnTheScreen) {
  TPanel* a = Client("A", clRed);
  TPanel* b = Client("B", clBlue);
  a->ManualDock(site);
  b->ManualDock(site, a, alBottom);
  Pump();
  ASSERT_TRUE(HeadlessBackend().SaveScreenPng(ShotPath("dock_site.png")));
  {
    TShot shot;
    const TRect za = ZoneOnScreen(site, a);
    // The grabber's bars: light above, dark below, across the grabber.
    int light = 0, dark = 0;
    for (int y = za.Top; y < za.Top + 12; ++y) {
      const TColor c = shot.At(za.Left + 20, y);
      light += c == ColorToRGB(clBtnHighlight);
      dark += c == ColorToRGB(clBtnShadow);
    }
    EXPECT_GE(light, 2);
    EXPECT_GE(dark, 2);
    // The close button's cross, and the client's colour under the grabber.
    EXPECT_GT(shot.DarkCount(TRect(za.Right - 11, za.Top + 1, za.Right - 1, za.Top + 11)), 4);
    EXPECT_EQ(shot.At(za.Left + 5, za.Top + 20), clRed);
    const TRect zb = ZoneOnScreen(site, b);
    EXPECT_EQ(shot.At(zb.Left + 5, zb.Top + 20), clBlue);
  }
  // While B is dragged over A's lower half, the frame shows where it would go.
  const TPoint from = GrabberPoint(site, b);
  const TRect za = ZoneOnScreen(site, a);
  const TPoint over(Centre(za).X, za.Bottom - 10);
  AdvanceClock(1000);
  InjectMouseMove(from.X, from.Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  InjectMouseMove(over.X, over.Y - 30);
  Pump();
  InjectMouseMove(over.X, over.Y);
  Pump();
  ASSERT_TRUE(Application->DragDocking());
  ASSERT_TRUE(HeadlessBackend().SaveScreenPng(ShotPath("dock_rectangle.png")));
  {
    TShot shot;
    // The lower half of A's zone, framed by a chequer two pixels wide.
    const TRect frame(za.Left, za.Bottom - za.Height() / 2, za.Right, za.Bottom);
    const TColor c0 = shot.At(frame.Left, frame.Top), c1 = shot.At(frame.Left + 1, frame.Top);
    EXPECT_TRUE((c0 == clBlack && c1 == clWhite) || (c0 == clWhite && c1 == clBlack)) << std::hex << c0 << " " << c1;
    EXPECT_EQ(shot.At(frame.Left + 1, frame.Top + 1), c0) << "chequered";
    EXPECT_EQ(
        shot.At(frame.Right - 1, frame.Bottom - 1) == clBlack || shot.At(frame.Right - 1, frame.Bottom - 1) == clWhite,
        true);
    EXPECT_EQ(shot.At(Centre(frame).X, Centre(frame).Y + 10), clRed) << "the inside is left clear";
    EXPECT_EQ(shot.At(frame.Left + 5, frame.Top - 10), clRed) << "above the frame, A as it was";
  }
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(b->HostDockSite(), site);
  EXPECT_GT(b->Top(), a->Top()) << "B went below A again";
  EXPECT_FALSE(Application->DragDocking());
}

}  // namespace
}  // namespace stdtest

// Headless screenshots of the tab strip in every style and orientation, with a selected
// and a hot tab, checked pixel by pixel.
#include "tabs_fixture.h"

namespace framedtest {
namespace {

class TabShotTest : public TabTest {
 protected:
  TColor Pixel(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen(TPoint(x, y));
    return TShot().At(p.X, p.Y);
  }
  static int Luma(TColor c) { return ((c & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + ((c >> 16) & 0xFF)) / 10; }
};

const TRzTabStyle kStyles[] = {tsSingleSlant, tsDoubleSlant, tsCutCorner, tsRoundCorners, tsBackSlant, tsSquareCorners};
const char* const kOrientationNames[] = {"top", "left", "bottom", "right"};

TEST_F(TabShotTest, EveryStyleAndOrientationWithSelectedAndHotTabs) {
  const TColor face = ColorToRGB(clBtnFace), frame = ColorToRGB(clBtnShadow);
  for (int o = toTop; o <= toRight; ++o) {
    TForm* f = NewForm(20, 20, 720, 500);
    f->SetColor(clBtnFace);
    std::vector<TRzPageControl*> controls;
    for (int k = 0; k < 6; ++k) {
      // Blank captions: the tabs hold no ink, so every pixel is fill or frame.
      auto* pc = MakePages(f, {"    ", "    ", "    "}, 10 + (k % 3) * 230, 10 + (k / 3) * 230, 220, 220);
      pc->SetTabStyle(kStyles[k]);
      pc->SetTabOrientation(static_cast<TRzTabOrientation>(o));
      pc->SetShowShadow(false);
      pc->SetActivePageIndex(1);
      controls.push_back(pc);
    }
    ShowActive(f);
    for (int k = 0; k < 6; ++k) {
      TRzPageControl* pc = controls[static_cast<size_t>(k)];
      SCOPED_TRACE(testing::Message() << kOrientationNames[o] << " style " << kStyles[k]);
      ASSERT_FALSE(pc->ScrollNeeded());
      // The mouse over tab 2 makes it hot.
      TRect r2 = pc->TabRect(2);
      MoveMouse(pc->ClientToScreen(TPoint((r2.Left + r2.Right) / 2, (r2.Top + r2.Bottom) / 2)));
      ASSERT_EQ(pc->HotTab(), 2);
      if (k == 0) {
        ASSERT_TRUE(HeadlessBackend().SaveWindowPng(
            f->Handle(), ShotPath((std::string("tabs_") + kOrientationNames[o] + ".png").c_str())));
      }
      TRect card = pc->CardRect(0);
      auto mid = [&](const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); };
      // Points of a tab: at its outer edge, next to the card, and on the card's edge below it.
      auto outer = [&](const TRect& r) {
        TPoint m = mid(r);
        switch (o) {
          case toTop: return TPoint(m.X, r.Top + 4);
          case toBottom: return TPoint(m.X, r.Bottom - 5);
          case toLeft: return TPoint(r.Left + 4, m.Y);
          default: return TPoint(r.Right - 5, m.Y);
        }
      };
      auto inner = [&](const TRect& r) {
        TPoint m = mid(r);
        switch (o) {
          case toTop: return TPoint(m.X, r.Bottom - 2);
          case toBottom: return TPoint(m.X, r.Top + 1);
          case toLeft: return TPoint(r.Right - 2, m.Y);
          default: return TPoint(r.Left + 1, m.Y);
        }
      };
      auto onCardEdge = [&](TPoint p) {
        switch (o) {
          case toTop: return TPoint(p.X, card.Top);
          case toBottom: return TPoint(p.X, card.Bottom);
          case toLeft: return TPoint(card.Left, p.Y);
          default: return TPoint(card.Right, p.Y);
        }
      };
      TRect r0 = pc->TabRect(0), r1 = pc->TabRect(1);
      // The selected tab is flat in the control's colour and opens into the card.
      EXPECT_EQ(Pixel(pc, mid(r1).X, mid(r1).Y), face);
      EXPECT_EQ(Pixel(pc, outer(r1).X, outer(r1).Y), face);
      TPoint open = onCardEdge(mid(r1));
      EXPECT_EQ(Pixel(pc, open.X, open.Y), face);
      // An unselected tab runs from the window colour outside to the face colour at the card.
      TColor out0 = Pixel(pc, outer(r0).X, outer(r0).Y), in0 = Pixel(pc, inner(r0).X, inner(r0).Y);
      EXPECT_GT(Luma(out0), Luma(in0) + 20);
      EXPECT_GT(Luma(out0), Luma(face));
      // Under it the card's edge is drawn.
      TPoint shut = onCardEdge(mid(r0));
      EXPECT_EQ(Pixel(pc, shut.X, shut.Y), frame);
      // The hot tab is darker next to the card than a cold one.
      TColor in2 = Pixel(pc, inner(r2).X, inner(r2).Y);
      EXPECT_LT(Luma(in2), Luma(in0) - 10);
      // The far edge of the card is the frame; inside is the page.
      TPoint farEdge;
      switch (o) {
        case toTop: farEdge = TPoint(110, card.Bottom); break;
        case toBottom: farEdge = TPoint(110, card.Top); break;
        case toLeft: farEdge = TPoint(card.Right, 110); break;
        default: farEdge = TPoint(card.Left, 110); break;
      }
      EXPECT_EQ(Pixel(pc, farEdge.X, farEdge.Y), frame);
      EXPECT_EQ(Pixel(pc, (card.Left + card.Right) / 2, (card.Top + card.Bottom) / 2), face);
      // Outside the tabs, in the strip, the background colour.
      TPoint beyond = o == toTop || o == toBottom ? TPoint(215, mid(r0).Y) : TPoint(mid(r0).X, o == toLeft ? 3 : 215);
      EXPECT_EQ(Pixel(pc, beyond.X, beyond.Y), face);
    }
    f->Free();
  }
}

TEST_F(TabShotTest, SettingsPagesWithCaptionsFocusAndShadow) {
  TForm* f = NewForm(60, 60, 420, 300);
  f->SetColor(clBtnFace);
  f->Font()->SetName("宋体");
  f->Font()->SetHeight(-12);
  auto* pc = Add<TRzPageControl>(f, 17, 14, 368, 240);
  for (const char* c : {"字段设置", "其他设置(&O)"}) AddPage(f, pc, c);
  pc->Pages(1)->SetPageColor(clBtnFace);
  Add<TButton>(pc->Pages(0), 49, 150, 70, 33)->SetCaption("保存");
  pc->SetActivePageIndex(0);
  ShowActive(f);
  // Keyboard cues shown, as after Alt: the accelerator is underlined.
  SendMessageA(f->Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
  pc->SetFocus();
  Pump();
  ASSERT_TRUE(HeadlessBackend().SaveWindowPng(f->Handle(), ShotPath("tabs_settings.png")));
  TShot shot;
  auto at = [&](int x, int y) {
    TPoint p = pc->ClientToScreen(TPoint(x, y));
    return shot.At(p.X, p.Y);
  };
  // The card's shadow: the frame two pixels in from the right and bottom edges, then a
  // dark and a light line blended over the form.
  TRect card = pc->CardRect(0);
  int y = (card.Top + card.Bottom) / 2, x = (card.Left + card.Right) / 2;
  TColor face = ColorToRGB(clBtnFace);
  EXPECT_EQ(at(card.Right - 2, y), ColorToRGB(clBtnShadow));
  EXPECT_EQ(at(card.Right - 1, y), BlendByAlpha(clBlack, face, 30));
  EXPECT_EQ(at(card.Right, y), BlendByAlpha(clBlack, face, 15));
  EXPECT_EQ(at(x, card.Bottom - 2), ColorToRGB(clBtnShadow));
  EXPECT_EQ(at(x, card.Bottom - 1), BlendByAlpha(clBlack, face, 30));
  EXPECT_EQ(at(x, card.Bottom), BlendByAlpha(clBlack, face, 15));
  // Each caption has its ink inside its tab.
  auto darkIn = [&](int i) {
    TShot now;
    TRect r = pc->TabRect(i);
    TPoint a = pc->ClientToScreen(TPoint(r.Left, r.Top)), b = pc->ClientToScreen(TPoint(r.Right, r.Bottom));
    int n = 0;
    for (int py = a.Y + 1; py < b.Y; ++py)
      for (int px = a.X + 1; px < b.X - 1; ++px) n += now.Luma(px, py) < 90;
    return n;
  };
  int focused = darkIn(0), underlined = darkIn(1);
  EXPECT_GT(underlined, 40);
  // Without keyboard cues the dotted focus box and the accelerator's underline go.
  SendMessageA(f->Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
  Pump();
  int plain0 = darkIn(0), plain1 = darkIn(1);
  EXPECT_GT(focused - plain0, 30) << "the focus box";
  int underline = Text(pc->Font(), "O").cx;
  EXPECT_GE(underlined - plain1, underline - 2) << "the underline under the accelerator";
  EXPECT_LE(underlined - plain1, underline + 2);

  // The strip beyond the tabs shows the background colour, or, transparent, the form.
  TRect last = pc->TabRect(1);
  TPoint beyond(last.Right + 20, last.Top + 3);
  pc->SetBackgroundColor(clYellow);
  Pump();
  EXPECT_EQ(TShot().At(pc->ClientToScreen(beyond).X, pc->ClientToScreen(beyond).Y), clYellow);
  f->SetColor(clTeal);
  pc->SetTransparent(true);
  Pump();
  EXPECT_EQ(TShot().At(pc->ClientToScreen(beyond).X, pc->ClientToScreen(beyond).Y), clTeal);
}

TEST_F(TabShotTest, HotBarsColouredTabsAndCaptionColours) {
  TForm* f = NewForm(60, 60, 360, 220);
  f->SetColor(clBtnFace);
  auto* pc = MakePages(f, {"    ", "    ", "    "}, 10, 10, 300, 150);
  pc->SetHotTrackStyle(htsTabBar);
  pc->SetShowShadow(false);
  pc->Pages(0)->SetPageColor(clAqua);
  pc->Pages(1)->SetPageColor(clYellow);
  pc->Pages(2)->SetPageColor(clLime);
  ASSERT_TRUE(pc->UseColoredTabs());
  pc->SetActivePageIndex(1);
  ShowActive(f);
  TRect r2 = pc->TabRect(2);
  MoveMouse(pc->ClientToScreen(TPoint((r2.Left + r2.Right) / 2, r2.Bottom - 3)));
  ASSERT_EQ(pc->HotTab(), 2);
  ASSERT_TRUE(HeadlessBackend().SaveWindowPng(f->Handle(), ShotPath("tabs_colored.png")));
  TShot shot;
  auto at = [&](int x, int y) {
    TPoint p = pc->ClientToScreen(TPoint(x, y));
    return shot.At(p.X, p.Y);
  };
  TRect r1 = pc->TabRect(1);
  int mid1 = (r1.Left + r1.Right) / 2, mid2 = (r2.Left + r2.Right) / 2;
  // The selected tab has the highlight bar along its top and its page's colour below.
  EXPECT_EQ(at(mid1, r1.Top + 2), ColorToRGB(clHighlight));
  EXPECT_EQ(at(mid1, r1.Bottom - 3), ColorToRGB(clYellow));
  // The card shows the selected page's colour.
  TRect card = pc->CardRect(0);
  EXPECT_EQ(at(150, (card.Top + card.Bottom) / 2), ColorToRGB(clYellow));
  // The hot tab's bar is its own colour darkened.
  EXPECT_EQ(at(mid2, r2.Top + 2), ShadeColor(clLime, 40));
}

TEST_F(TabShotTest, MultiLineStripsStackTheirCards) {
  TForm* f = NewForm(60, 60, 300, 260);
  f->SetColor(clBtnFace);
  auto* pc = MakePages(f, {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"}, 10, 10, 200, 200);
  pc->SetMultiLine(true);
  pc->SetShowShadow(false);
  pc->SetActivePageIndex(1);
  ShowActive(f);
  ASSERT_TRUE(HeadlessBackend().SaveWindowPng(f->Handle(), ShotPath("tabs_multiline.png")));
  ASSERT_GE(pc->RowCount(), 2);
  EXPECT_EQ(pc->TabData()->Items(1)->Row, 0);
  TShot shot;
  auto at = [&](int x, int y) {
    TPoint p = pc->ClientToScreen(TPoint(x, y));
    return shot.At(p.X, p.Y);
  };
  // Each back card shows its top edge above the card in front, indented by row.
  for (int r = 1; r < pc->RowCount(); ++r) {
    TRect card = pc->CardRect(r);
    EXPECT_EQ(at(card.Right, card.Top + 2), ColorToRGB(clBtnShadow)) << "row " << r;
    EXPECT_EQ(at(card.Right + 1, card.Top + 2), ColorToRGB(clBtnFace)) << "row " << r;
  }
  // The front card is the selected page's.
  TRect front = pc->CardRect(0);
  EXPECT_EQ(at(front.Left, (front.Top + front.Bottom) / 2), ColorToRGB(clBtnShadow));
  TRect sel = pc->TabRect(1);
  EXPECT_EQ(at((sel.Left + sel.Right) / 2, front.Top), ColorToRGB(clBtnFace));
}

}  // namespace
}  // namespace framedtest

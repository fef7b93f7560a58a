// Timers on the hand-driven clock, panels, speed buttons, bitmap buttons, radio groups,
// splitters, shapes and images.
#include "stdctrls_fixture.h"

#include "platform/core/formres.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/extctrls.h"
#include "platform/win/clock.h"

#include <climits>
#include <map>
#include <string>

namespace stdtest {
namespace {

TEST_F(StdTest, TimerFiresOnTheHandDrivenClock) {
  auto* t = new TTimer(Application);
  t->SetInterval(100);
  int ticks = 0;
  t->SetOnTimer([&](TObject*) { ++ticks; });
  AdvanceClock(99);
  Pump();
  EXPECT_EQ(ticks, 0);
  AdvanceClock(1);
  Pump();
  EXPECT_EQ(ticks, 1);
  AdvanceClock(100);
  Pump();
  AdvanceClock(100);
  Pump();
  EXPECT_EQ(ticks, 3);
  // Stopped, it stays quiet; started again, it counts the interval from then.
  t->SetEnabled(false);
  AdvanceClock(500);
  Pump();
  EXPECT_EQ(ticks, 3);
  t->SetEnabled(true);
  AdvanceClock(50);
  Pump();
  EXPECT_EQ(ticks, 3);
  AdvanceClock(50);
  Pump();
  EXPECT_EQ(ticks, 4);
  // A new interval restarts it; no handler or a zero interval, no timer.
  t->SetInterval(300);
  AdvanceClock(200);
  Pump();
  EXPECT_EQ(ticks, 4);
  t->SetOnTimer(nullptr);
  AdvanceClock(500);
  Pump();
  EXPECT_EQ(ticks, 4);
  // Freed, it leaves no timer behind.
  t->SetOnTimer([&](TObject*) { ++ticks; });
  t->Free();
  AdvanceClock(1000);
  Pump();
  EXPECT_EQ(ticks, 4);
}

TEST_F(StdTest, TimerCanStopItselfInItsHandler) {
  auto* t = new TTimer(Application);
  t->SetInterval(10);
  int ticks = 0;
  t->SetOnTimer([&](TObject*) {
    if (++ticks == 2) t->SetEnabled(false);
  });
  for (int i = 0; i < 10; ++i) {
    AdvanceClock(10);
    Pump();
  }
  EXPECT_EQ(ticks, 2);
}

TEST_F(StdTest, PanelBevelsNarrowTheAreaOfAlignedChildren) {
  TForm* f = NewForm();
  auto* p = Add<TPanel>(f, 0, 0, 200, 100);
  p->SetBevelInner(bvLowered);
  p->SetBevelWidth(2);
  p->SetBorderWidth(3);
  auto* top = new TPanel(f);
  top->SetParent(p);
  top->SetHeight(20);
  top->SetAlign(alTop);
  auto* rest = new TPanel(f);
  rest->SetParent(p);
  rest->SetAlign(alClient);
  ShowActive(f);
  int inset = 2 + 3 + 2;  // outer bevel, border, inner bevel
  EXPECT_EQ(top->BoundsRect(), TRect(inset, inset, 200 - inset, inset + 20));
  EXPECT_EQ(rest->BoundsRect(), TRect(inset, inset + 20, 200 - inset, 100 - inset));
  p->SetBevelOuter(bvNone);
  EXPECT_EQ(top->Left(), 5);
  // A panel without children paints itself: its raised bevel and its centred caption.
  auto* bare = Add<TPanel>(f, 220, 10, 150, 50);
  bare->SetCaption("Bare");
  Pump();
  TShot shot;
  TRect r = ScreenRect(bare);
  EXPECT_EQ(shot.At(r.Left, r.Top), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(shot.At(r.Right - 1, r.Bottom - 1), ColorToRGB(clBtnShadow));
  TRect ink = shot.InkBox(TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2),
                          [&](int x, int y) { return shot.Dark(x, y); });
  EXPECT_GT(ink.Width(), 10);
  EXPECT_LE(std::abs((ink.Left + ink.Right) - (r.Left + r.Right)), 3);
}

// A frame's width as a form text or a caller may give it. Before: a width of 2147483647
// drew that many frames (a hang), and a negative one overflowed its count.
TEST_F(StdTest, Frame3DStopsOnceTheRectangleIsCovered) {
  const TRect start(5, 5, 15, 11);  // 10 by 6, in a white field 20 by 16
  struct Framed {
    TRect rect;
    std::vector<TColor> pixels;
  };
  auto frame = [&](int width) {
    auto* bmp = new TBitmap;
    bmp->SetSize(20, 16);
    TCanvas* c = bmp->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 20, 16));
    Framed f{start, {}};
    Frame3D(c, f.rect, clRed, clBlue, width);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) f.pixels.push_back(c->Pixels(x, y));
    bmp->Free();
    return f;
  };
  const Framed wide = frame(1000);
  for (int width : {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 1000, INT_MAX}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const Framed f = frame(width);
    // Nothing outside the rectangle is touched.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x)
        if (!PtInRect(start, TPoint(x, y))) {
          ASSERT_EQ(f.pixels[static_cast<size_t>(y * 20 + x)], clWhite);
        }
    if (width <= 0) {
      EXPECT_EQ(f.rect, start);
      EXPECT_EQ(f.pixels, frame(0).pixels);
    } else if (width < 3) {
      EXPECT_EQ(f.rect, TRect(start.Left + width, start.Top + width, start.Right - width, start.Bottom - width));
    } else {
      // Three frames cover six rows: what is left is empty, inside where it was.
      EXPECT_TRUE(IsRectEmpty(f.rect));
      EXPECT_TRUE(f.rect.Left >= start.Left && f.rect.Right <= start.Right && f.rect.Top >= start.Top &&
                  f.rect.Bottom <= start.Bottom);
      EXPECT_EQ(f.pixels, wide.pixels) << "paints as any frame that covers it";
    }
  }
}

// A panel's BorderWidth and BevelWidth from a form text or set in code. Before: the reader
// took 2147483647 and the first paint drew the frame that many times (a hang), and the
// two bevels' sum overflowed in the client rectangle.
TEST_F(StdTest, APanelsWidthsBeyondItsSizePaintAsItsSize) {
  struct Case {
    const char* prop;
    int value;
    int border, bevel;  // what the panel holds then
  };
  const Case cases[] = {
      {"BorderWidth", INT_MAX, INT_MAX, 1},
      {"BorderWidth", 1000, 1000, 1},
      {"BorderWidth", 29, 29, 1},
      {"BorderWidth", 2, 2, 1},
      {"BorderWidth", 0, 0, 1},
      {"BorderWidth", -5, 0, 1},
      {"BorderWidth", INT_MIN, 0, 1},
      {"BevelWidth", INT_MAX, 0, INT_MAX},
      {"BevelWidth", 1000, 0, 1000},
      {"BevelWidth", 2, 0, 2},
      {"BevelWidth", 0, 0, 1},
      {"BevelWidth", -5, 0, 1},
  };
  const int w = 120, h = 60;
  std::map<std::string, std::vector<TColor>> covered;  // the panel as a width past its size paints it
  for (const Case& c : cases)
    for (bool text : {true, false}) {
      SCOPED_TRACE(std::string(c.prop) + " = " + std::to_string(c.value) + (text ? " in a form text" : " in code"));
      TForm* f = NewForm();
      TPanel* p = nullptr;
      if (text) {
        ReadComponentFromText(
            f,
            "object frm: TForm\n  object pnl: TPanel\n    Left = 10\n    Top = 10\n    Width = " + std::to_string(w) +
                "\n    Height = " + std::to_string(h) + "\n    BevelInner = bvLowered\n    " + c.prop + " = " +
                std::to_string(c.value) + "\n  end\nend\n",
            "widths.form");
        p = As<TPanel>(f->FindComponent("pnl"));
      } else {
        p = Add<TPanel>(f, 10, 10, w, h);
        p->SetBevelInner(bvLowered);
        if (std::string(c.prop) == "BorderWidth") p->SetBorderWidth(c.value);
        else p->SetBevelWidth(c.value);
      }
      EXPECT_EQ(p->BorderWidth(), c.border);
      EXPECT_EQ(p->BevelWidth(), c.bevel);
      auto* child = new TPanel(f);
      child->SetParent(p);
      child->SetAlign(alClient);
      ShowActive(f);  // the first paint
      Pump();
      const int64_t inset = int64_t{c.border} + 2 * int64_t{c.bevel};
      if (2 * inset < h) {
        EXPECT_EQ(child->BoundsRect(), TRect(static_cast<int>(inset), static_cast<int>(inset),
                                             w - static_cast<int>(inset), h - static_cast<int>(inset)));
      } else {
        // No room inside: the child is empty, inside the panel.
        EXPECT_EQ(child->Height(), 0);
        EXPECT_TRUE(child->Left() >= 0 && child->Left() + child->Width() <= w && child->Top() >= 0 &&
                    child->Top() <= h);
      }
      const std::vector<TColor> shot = TShot().Pixels(ScreenRect(p));
      EXPECT_EQ(shot.front(), ColorToRGB(clBtnHighlight)) << "the raised outer bevel";
      EXPECT_EQ(shot.back(), ColorToRGB(clBtnShadow));
      if (inset > std::max(w, h)) {
        auto [at, first] = covered.emplace(c.prop, shot);
        if (!first) {
          EXPECT_EQ(shot, at->second) << "paints as the widest that fits";
        }
      }
      f->Free();
    }
}

// An EnableAlign without its DisableAlign took the count below zero, so the next
// DisableAlign no longer held the alignment off.
TEST_F(StdTest, AnEnableAlignWithoutItsDisableChangesNothing) {
  TForm* f = NewForm();
  auto* p = Add<TPanel>(f, 0, 0, 200, 100);
  p->SetBevelOuter(bvNone);
  auto* top = new TPanel(f);
  top->SetParent(p);
  top->SetHeight(20);
  top->SetAlign(alTop);
  ShowActive(f);
  p->EnableAlign();
  EXPECT_FALSE(p->AlignDisabled());
  p->DisableAlign();
  EXPECT_TRUE(p->AlignDisabled());
  p->SetWidth(300);
  EXPECT_EQ(top->Width(), 200) << "held off while disabled";
  p->EnableAlign();
  EXPECT_FALSE(p->AlignDisabled());
  EXPECT_EQ(top->Width(), 300) << "aligned once the bracket closed";
}

TEST_F(StdTest, SpeedButtonsOfAGroupStayDownOneAtATime) {
  TForm* f = NewForm();
  TSpeedButton* b[3];
  std::vector<int> clicks;
  for (int i = 0; i < 3; ++i) {
    b[i] = new TSpeedButton(f);
    b[i]->SetParent(f);
    b[i]->SetBounds(10 + i * 30, 10, 25, 25);
    b[i]->SetGroupIndex(1);
    b[i]->OnClick = [&clicks, i](TObject*) { clicks.push_back(i); };
  }
  ShowActive(f);
  Click(CentreOf(b[1]));
  Pump();
  EXPECT_TRUE(b[1]->Down());
  EXPECT_EQ(b[1]->State(), bsExclusive);
  Click(CentreOf(b[2]));
  Pump();
  EXPECT_FALSE(b[1]->Down());
  EXPECT_TRUE(b[2]->Down());
  // The last one down stays down unless all may be up; it is still clicked.
  Click(CentreOf(b[2]));
  Pump();
  EXPECT_TRUE(b[2]->Down());
  b[0]->SetAllowAllUp(true);  // the group shares it
  Click(CentreOf(b[2]));
  Pump();
  EXPECT_FALSE(b[2]->Down());
  EXPECT_EQ(clicks, (std::vector<int>{1, 2, 2, 2}));
  // Pressed and released outside: no click, and the face comes up again.
  InjectMouseMove(CentreOf(b[0]).X, CentreOf(b[0]).Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  EXPECT_EQ(b[0]->State(), bsDown);
  InjectMouseMove(300, 250);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(b[0]->State(), bsUp);
  EXPECT_EQ(clicks.size(), 4u);
  // A button without a group never stays down.
  b[0]->SetGroupIndex(0);
  b[0]->SetDown(true);
  EXPECT_FALSE(b[0]->Down());
}

TEST_F(StdTest, BitBtnKindsSetCaptionResultAndGlyph) {
  TForm* f = NewForm();
  auto* ok = Add<TBitBtn>(f, 10, 10, 90, 30);
  ok->SetKind(bkOK);
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_TRUE(ok->Default());
  EXPECT_EQ(ok->NumGlyphs(), 2);
  EXPECT_FALSE(ok->Glyph()->Empty());
  auto* no = Add<TBitBtn>(f, 110, 10, 90, 30);
  no->SetKind(bkNo);
  EXPECT_TRUE(no->Cancel());
  EXPECT_EQ(no->ModalResult(), mrNo);
  // A kind that its settings no longer match is a custom button.
  no->SetModalResult(mrAbort);
  EXPECT_EQ(no->Kind(), bkCustom);
  EXPECT_EQ(ok->Kind(), bkOK);
  // The glyph of our own drawing stands left of the caption.
  ShowActive(f);
  TShot shot;
  TRect r = ScreenRect(ok);
  auto greenish = [&](int x, int y) {
    TColor c = shot.At(x, y);
    int red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
    return green > red + 30 && green > blue + 30;
  };
  TRect inner(r.Left + 6, r.Top + 6, r.Right - 6, r.Bottom - 6);  // inside the focus rectangle
  TRect glyph = shot.InkBox(inner, greenish);
  TRect text = shot.InkBox(inner, [&](int x, int y) { return shot.Dark(x, y) && !greenish(x, y); });
  EXPECT_GT(glyph.Width(), 5);
  EXPECT_GT(text.Width(), 5);
  EXPECT_LT(glyph.Right, text.Left);
  f->Hide();
  // Owner-drawn, Enter still presses the default one and gives the form its result.
  Script({[] { Key(VK_RETURN); }});
  EXPECT_EQ(f->ShowModal(), mrOk);
}

TEST_F(StdTest, RadioGroupItemsBecomeButtons) {
  TForm* f = NewForm();
  auto* g = Add<TRadioGroup>(f, 10, 10, 200, 120);
  g->Items()->Add("&Small");
  g->Items()->Add("&Large");
  g->Items()->Add("&Huge");
  g->SetColumns(2);
  int clicks = 0;
  g->OnClick = [&](TObject*) { ++clicks; };
  ShowActive(f);
  EXPECT_EQ(g->ItemIndex(), -1);
  g->SetItemIndex(1);
  EXPECT_TRUE(g->Buttons(1)->Checked());
  EXPECT_EQ(clicks, 1);
  Click(g->Buttons(2)->ClientToScreen(TPoint(6, g->Buttons(2)->Height() / 2)));
  Pump();
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_FALSE(g->Buttons(1)->Checked());
  EXPECT_EQ(clicks, 2);
  EXPECT_GT(g->Buttons(2)->Left(), g->Buttons(0)->Left()) << "the third item opens the second column";
  g->Items()->Delete(2);
  EXPECT_EQ(g->ItemIndex(), 1) << "the chosen item went; the last one is chosen";
}

// A form of a panel aligned left, a splitter after it and a panel filling the rest.
struct TSplitForm {
  TForm* f;
  TPanel* left;
  TSplitter* split;
  TPanel* rest;
};
TSplitForm SplitterForm(TForm* f, TResizeStyle Style) {
  auto* left = new TPanel(f);
  left->SetParent(f);
  left->SetWidth(100);
  left->SetAlign(alLeft);
  auto* split = new TSplitter(f);
  split->SetParent(f);
  split->SetLeft(150);
  split->SetResizeStyle(Style);
  auto* rest = new TPanel(f);
  rest->SetParent(f);
  rest->SetAlign(alClient);
  return {f, left, split, rest};
}

TEST_F(StdTest, SplitterResizesTheControlBeforeIt) {
  auto [f, left, split, rest] = SplitterForm(NewForm(100, 100, 400, 300), rsUpdate);
  ShowActive(f);
  EXPECT_EQ(split->Left(), 100);
  TPoint at = CentreOf(split);
  InjectMouseMove(at.X, at.Y);
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseMove(at.X + 40, at.Y);
  Pump();
  EXPECT_EQ(left->Width(), 140);
  InjectMouseMove(at.X - 500, at.Y);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(left->Width(), split->MinSize());
  EXPECT_EQ(rest->Left(), split->MinSize() + split->Width());
}

// The release after the sized control had ended read the freed control.
TEST_F(StdTest, ASplitterWhoseControlEndsDuringTheDragLetsGo) {
  for (TResizeStyle style : {rsNone, rsLine, rsPattern, rsUpdate}) {
    SCOPED_TRACE(static_cast<int>(style));
    auto [f, left, split, rest] = SplitterForm(NewForm(100, 100, 400, 300), style);
    int moved = 0;
    split->OnMoved = TNotifyEvent([&](TObject*) { ++moved; });
    ShowActive(f);
    TPoint at = CentreOf(split);
    InjectMouseMove(at.X, at.Y);
    InjectMouseButton(VK_LBUTTON, true);
    InjectMouseMove(at.X + 20, at.Y);
    Pump();
    left->Free();
    InjectMouseMove(at.X + 40, at.Y);
    InjectMouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(moved, 0) << "the drag ended with its control: nothing was moved";
    // A second drag finds no control before it and sizes nothing.
    InjectMouseButton(VK_LBUTTON, true);
    InjectMouseMove(at.X + 60, at.Y);
    InjectMouseButton(VK_LBUTTON, false);
    Pump();
    f->Free();
  }
}

TEST_F(StdTest, ShapesAndImagesPaintWhereTheyStand) {
  TForm* f = NewForm(100, 100, 300, 200);
  f->SetColor(clWhite);
  auto* s = new TShape(f);
  s->SetParent(f);
  s->SetBounds(10, 10, 40, 40);
  s->Brush()->SetColor(clRed);
  auto* img = new TImage(f);
  img->SetParent(f);
  img->SetBounds(100, 10, 40, 40);
  img->Canvas()->Brush()->SetColor(clBlue);
  img->Canvas()->FillRect(TRect(0, 0, 20, 20));
  img->SetStretch(true);
  ShowActive(f);
  TShot shot;
  TPoint o = f->ClientToScreen(TPoint(0, 0));
  EXPECT_EQ(shot.At(o.X + 30, o.Y + 30), clRed);
  EXPECT_EQ(shot.At(o.X + 10, o.Y + 10), clBlack) << "the pen's frame";
  EXPECT_EQ(shot.At(o.X + 55, o.Y + 30), clWhite);
  // The image's canvas made a bitmap of the image's size; a smaller picture stretches.
  EXPECT_EQ(img->Picture()->Width(), 40);
  EXPECT_EQ(shot.At(o.X + 110, o.Y + 20), clBlue);
  EXPECT_NE(shot.At(o.X + 130, o.Y + 40), clBlue);
  auto* small = new TBitmap;
  small->SetSize(4, 4);
  small->Canvas()->Brush()->SetColor(clGreen);
  small->Canvas()->FillRect(TRect(0, 0, 4, 4));
  img->Picture()->SetBitmap(small);
  small->Free();
  Pump();
  TShot stretched;
  EXPECT_EQ(stretched.At(o.X + 138, o.Y + 48), clGreen);
  img->SetStretch(false);
  Pump();
  TShot plain;
  EXPECT_EQ(plain.At(o.X + 102, o.Y + 12), clGreen);
  EXPECT_EQ(plain.At(o.X + 120, o.Y + 30), clWhite) << "the form shows through beside the picture";
}

}  // namespace
}  // namespace stdtest

// The group box's caption at its 13 places and its frame, and the button group's columns
// and rows.
#include "cx/editors/popup/cxGroupBox.h"
#include "cx/editors/popup/cxRadioGroup.h"

#include "platform/core/owned.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

using popuptest::TEditorsTest;

// Judges the group box by the pixels on the screen: NewBox shows a box with a fixed look, Ink
// turns a shot into a rectangle relative to the box, and the tests compare that rectangle with
// limits built from the box's size and the text height. Coordinates relative to the box keep the
// limits independent of where the form stands.
class GroupBox : public TEditorsTest {
 protected:
  // A plain group box: the base class stands alone (its properties are concrete).
  TcxCustomGroupBox* NewBox(TcxCaptionAlignment a, const char* caption = "Options", int w = 200, int h = 150) {
    auto* box = AddEdit<TcxCustomGroupBox>(form, 20, 20, w, h);
    // Look, native style and font colour are fixed before any shot, because Ink finds the caption
    // by darkness alone. The limits used below hold only while the frame is not dark enough to
    // count as ink.
    box->Style()->LookAndFeel()->SetKind(lfStandard);
    box->Style()->LookAndFeel()->SetNativeStyle(false);
    box->Style()->Font()->SetColor(clBlack);
    box->SetCaption(caption);
    box->SetAlignment(a);
    Pump();
    return box;
  }
  // Black pixels inside the box, in box coordinates.
  static TRect Ink(const testsupport::TScreenShot& s, TControl* c) {
    const TRect r = testsupport::ScreenRect(c);
    TRect box = s.InkBox(r, [&](int x, int y) { return s.Dark(x, y, 0x40); });
    // An empty result is passed on as it is; callers ask IsRectEmpty before they use the
    // coordinates.
    if (!IsRectEmpty(box)) OffsetRect(box, -r.Left, -r.Top);
    return box;
  }
};

TEST_F(GroupBox, NewBoxDefaults) {
  auto* box = AddEdit<TcxCustomGroupBox>(form, 0, 0, 0, 0);
  // Created directly, without the bounds AddEdit is given, so that the size set by the constructor
  // can be read.
  auto* fresh = new TcxCustomGroupBox(form);
  EXPECT_EQ(fresh->Width(), 185);
  EXPECT_EQ(fresh->Height(), 105);
  EXPECT_FALSE(fresh->TabStop());
  EXPECT_TRUE(fresh->ParentColor());
  EXPECT_EQ(fresh->Alignment(), alTopLeft);
  EXPECT_TRUE(fresh->ControlStyle().Contains(csAcceptsControls));
  fresh->Free();
  EXPECT_NE(box, nullptr);
}

// Where the caption's ink lies for each of the 13 places, on a box of 200 x 150.
TEST_F(GroupBox, CaptionPositions) {
  constexpr int W = 200, H = 150;
  struct Case {
    TcxCaptionAlignment a;
    // Gets the ink in box coordinates and the height of one text line. At the right edge, for
    // example, ink.Right must lie from 189 to 192 on a box 200 wide.
    std::function<bool(const TRect& ink, int textHeight)> placed;
  } cases[] = {
      {alTopLeft, [](const TRect& k, int h) { return k.Left >= 8 && k.Left <= 10 && k.Bottom <= h; }},
      {alTopCenter,
       [](const TRect& k, int h) { return std::abs((k.Left + k.Right) / 2 - W / 2) <= 3 && k.Bottom <= h; }},
      {alTopRight, [](const TRect& k, int h) { return k.Right <= W - 8 && k.Right >= W - 11 && k.Bottom <= h; }},
      {alBottomLeft,
       [](const TRect& k, int h) { return k.Left >= 8 && k.Left <= 10 && k.Top >= H - h - 2 && k.Bottom <= H - 2; }},
      {alBottomCenter,
       [](const TRect& k, int h) {
         // The middle of the ink may be 3 off the box's middle, so 97 to 103 passes. With a text
         // height of 13, the ink must also lie between rows 135 and 148.
         return std::abs((k.Left + k.Right) / 2 - W / 2) <= 3 && k.Top >= H - h - 2 && k.Bottom <= H - 2;
       }},
      {alBottomRight,
       [](const TRect& k, int h) {
         return k.Right <= W - 8 && k.Right >= W - 11 && k.Top >= H - h - 2 && k.Bottom <= H - 2;
       }},
      {alLeftTop,
       [](const TRect& k, int h) {
         // A caption along a side is turned, so its ink must be higher than wide. That check
         // rejects a level caption, and Right <= h keeps the ink within one text height of the
         // left edge.
         return k.Left >= 0 && k.Right <= h && k.Top >= 8 && k.Top <= 11 && k.Height() > k.Width();
       }},
      {alLeftCenter,
       [](const TRect& k, int h) {
         return k.Right <= h && std::abs((k.Top + k.Bottom) / 2 - H / 2) <= 3 && k.Height() > k.Width();
       }},
      {alLeftBottom,
       [](const TRect& k, int h) {
         return k.Right <= h && k.Bottom <= H - 8 && k.Bottom >= H - 11 && k.Height() > k.Width();
       }},
      {alRightTop,
       [](const TRect& k, int h) { return k.Left >= W - h && k.Top >= 8 && k.Top <= 11 && k.Height() > k.Width(); }},
      {alRightCenter,
       [](const TRect& k, int h) {
         return k.Left >= W - h && std::abs((k.Top + k.Bottom) / 2 - H / 2) <= 3 && k.Height() > k.Width();
       }},
      {alRightBottom,
       [](const TRect& k, int h) {
         // The mirror of the left side: with a text height of 13 the ink starts at column 187 or
         // later, and it ends between rows 139 and 142.
         return k.Left >= W - h && k.Bottom <= H - 8 && k.Bottom >= H - 11 && k.Height() > k.Width();
       }},
      {alCenterCenter,
       [](const TRect& k, int) {
         return std::abs((k.Left + k.Right) / 2 - W / 2) <= 3 && std::abs((k.Top + k.Bottom) / 2 - H / 2) <= 3;
       }},
  };
  for (const auto& c : cases) {
    TcxCustomGroupBox* box = NewBox(c.a, "Options", W, H);
    TcxCanvas* screen = GetScreenCanvas();
    screen->SetFont(box->Style()->Font());
    // Measured with the box's own font, so that the limits follow whatever font the machine
    // supplies.
    const int h = screen->GetTextHeight("Qq");
    TRect ink;
    // The predicate stores the ink of the shot it judged last, so the check and its message below
    // speak of that same shot.
    ShotWhen([&](const testsupport::TScreenShot& s) {
      ink = Ink(s, box);
      return !IsRectEmpty(ink) && c.placed(ink, h);
    });
    EXPECT_TRUE(!IsRectEmpty(ink) && c.placed(ink, h))
        << "alignment " << static_cast<int>(c.a) << " ink " << ink.Left << "," << ink.Top << "," << ink.Right << ","
        << ink.Bottom << " h " << h;
    // The next box goes to the same place on the form, so this one has to leave first.
    box->Free();
  }
}

TEST_F(GroupBox, AShadowMovesARightCaptionThreePixelsIn) {
  constexpr int W = 200;
  TcxCustomGroupBox* box = NewBox(alTopRight, "Options", W, 150);
  box->Style()->SetShadow(true);
  TRect ink;
  ShotWhen([&](const testsupport::TScreenShot& s) {
    ink = Ink(s, box);
    return !IsRectEmpty(ink) && ink.Right <= W - 11;
  });
  // Without a shadow the right edge of the ink is expected from 189 to 192; here both limits are 3
  // lower, 186 to 189.
  EXPECT_LE(ink.Right, W - 11);
  EXPECT_GE(ink.Right, W - 14);
}

TEST_F(GroupBox, FrameLineRunsThroughTheCaptionExceptCentred) {
  TcxCustomGroupBox* box = NewBox(alTopLeft);
  box->Style()->SetBorderStyle(ebsSingle);
  box->Style()->SetBorderColor(clRed);
  Pump();
  TcxCanvas* screen = GetScreenCanvas();
  screen->SetFont(box->Style()->Font());
  const int h = screen->GetTextHeight("Qq");
  const TRect r = testsupport::ScreenRect(box);
  // The top line at hc div 2 + 1 - 1 (a single border is 1 wide), broken by the caption.
  const int line = h / 2;
  // Column 100 is well past the end of the short caption, which starts near column 8, so the line
  // must be there whatever the gap's exact width.
  auto shot = ShotWhen(
      [&](const testsupport::TScreenShot& s) { return s.At(r.Left + 100, r.Top + line) == ColorToRGB(clRed); });
  EXPECT_EQ(shot.At(r.Left + 150, r.Top + line), ColorToRGB(clRed));
  // Column 12 lies inside the gap: background or a black letter may be there, but no red.
  EXPECT_NE(shot.At(r.Left + 12, r.Top + line), ColorToRGB(clRed));
  int leftLine = 0;
  // Row 100 is far below the caption. Exactly one red pixel among the first four columns means
  // that the left line is there and is 1 wide.
  for (int x = 0; x < 4; ++x) leftLine += shot.At(r.Left + x, r.Top + 100) == ColorToRGB(clRed);
  EXPECT_EQ(leftLine, 1);
  // Centred, the frame has no gap: the line runs on under the caption's left part.
  box->SetAlignment(alCenterCenter);
  // Column 12 was in the gap before. The line may lie in row 0 or row 1, so either is accepted.
  auto centred = ShotWhen([&](const testsupport::TScreenShot& s) {
    return s.At(r.Left + 12, r.Top + 1) == ColorToRGB(clRed) || s.At(r.Left + 12, r.Top) == ColorToRGB(clRed);
  });
  EXPECT_TRUE(centred.At(r.Left + 12, r.Top + 1) == ColorToRGB(clRed) ||
              centred.At(r.Left + 12, r.Top) == ColorToRGB(clRed));
}

TEST_F(GroupBox, ChildAreaLeavesRoomForTheCaption) {
  TcxCustomGroupBox* box = NewBox(alTopLeft);
  auto* child = Add<TPanel>(box, 0, 0, 10, 10);
  // A child aligned to the client area fills what the box leaves free, so its Left and Top give
  // the room kept for the caption.
  child->SetAlign(alClient);
  Pump();
  TcxCanvas* screen = GetScreenCanvas();
  screen->SetFont(box->CaptionFont());
  const int hq = screen->GetTextHeight("Qq");
  EXPECT_EQ(child->Top(), hq + 3);
  box->SetAlignment(alLeftTop);
  Pump();
  // The reserved room moves with the caption: with a text height of 13 the left inset becomes 16,
  // while the top inset falls back below 13.
  EXPECT_EQ(child->Left(), hq + 3);
  EXPECT_LT(child->Top(), hq);
  box->SetAlignment(alCenterCenter);
  Pump();
  EXPECT_LT(child->Left(), hq);
  EXPECT_LT(child->Top(), hq);
}

TEST_F(GroupBox, VerticalCaptionsLoseTheirAccelerator) {
  TcxCustomGroupBox* box = NewBox(alTopLeft, "&Options");
  EXPECT_EQ(box->CaptionText(), "&Options");
  box->SetAlignment(alLeftTop);
  EXPECT_EQ(box->CaptionText(), "Options");
  LOGFONTA lf{};
  // The turn is read from the font handle itself. Escapement counts tenths of a degree
  // counterclockwise, so 900 reads upwards on the left side and 2700 reads downwards on the right.
  GetObjectA(box->CaptionFont()->Handle(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfEscapement, 900);
  box->SetAlignment(alRightTop);
  GetObjectA(box->CaptionFont()->Handle(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfEscapement, 2700);
}

TEST_F(GroupBox, TheCaptionsAcceleratorFocusesTheFirstChild) {
  auto* outside = Add<TEdit>(form, 20, 200, 100, 20);
  TcxCustomGroupBox* box = NewBox(alTopLeft, "&Options");
  auto* inside = Add<TEdit>(box, 10, 30, 100, 20);
  // Focus starts outside the box, so that only Alt+O can have brought it to the inner edit.
  outside->SetFocus();
  Pump();
  KeyWith(VK_MENU, 'O');
  Pump();
  EXPECT_TRUE(inside->Focused());
}

TEST(ButtonGroupLayout, ColumnsAndRows) {
  // Traced for 5 items in 4 columns: they need 2 rows, and 2 rows hold 5 items in 3 columns, so
  // the base group answers 3 and the radio group keeps 4. With 0 columns set, both use one column.
  struct Case {
    int items, columns;
    // With no items the base group has no column while the radio group still has one. With 2 items
    // and 5 columns both answer 2, so the radio group does not go beyond the number of items
    // either.
    int baseCols, baseRows, radioCols, radioRows;
  } cases[] = {
      {5, 4, 3, 2, 4, 2},  // the base group leaves no column empty, the radio group does
      {5, 0, 1, 5, 1, 5}, {0, 3, 0, 0, 1, 0}, {6, 4, 3, 2, 4, 2},
      {3, 3, 3, 1, 3, 1}, {7, 2, 2, 4, 2, 4}, {2, 5, 2, 1, 2, 1},
  };
  for (const auto& c : cases) {
    TOwned<TcxCustomButtonGroupProperties> base(new TcxCustomButtonGroupProperties(nullptr));
    TOwned<TcxRadioGroupProperties> radio(new TcxRadioGroupProperties(nullptr));
    base->SetColumns(c.columns);
    radio->SetColumns(c.columns);
    for (int i = 0; i < c.items; ++i) {
      // Items are added after the column count is set, so the counts must follow the present items
      // and not those at the time of the call.
      base->Items()->Add();
      radio->Items()->Add();
    }
    EXPECT_EQ(base->GetColumnCount(), c.baseCols) << c.items << " " << c.columns;
    EXPECT_EQ(base->GetRowCount(), c.baseRows) << c.items << " " << c.columns;
    EXPECT_EQ(radio->GetColumnCount(), c.radioCols) << c.items << " " << c.columns;
    EXPECT_EQ(radio->GetRowCount(), c.radioRows) << c.items << " " << c.columns;
  }
}

}  // namespace

// The check glyph: the system cell and the check-mark mask, each way of drawing it (strip,
// classic frame and face, ultra-flat and Office 2003 face and mark) and the grayed looks.
#include "cx/editors/popup/cxCheckBox.h"

#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/owned.h"
#include "platform/gdi/gdi.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

// Every board starts in this colour, so a pixel that still reads as kBack after a draw was not
// painted by the glyph.
constexpr TColor kBack = 0x00102030;

// A bitmap in kBack with a library canvas on it.
struct Board {
  // The bitmap is declared before the canvas because members are destroyed in reverse order: the
  // library canvas wraps the bitmap's own canvas and has to go first.
  TOwned<TBitmap> bitmap{new TBitmap};
  TOwned<TcxCanvas> canvas;
  // The default 24 x 24 leaves background around a glyph drawn at (2, 2); a 13 x 13 cell there
  // ends at column and row 14.
  explicit Board(int w = 24, int h = 24) {
    bitmap->SetSize(w, h);
    bitmap->Canvas()->Brush()->SetColor(kBack);
    bitmap->Canvas()->FillRect(TRect(0, 0, w, h));
    canvas.reset(new TcxCanvas(bitmap->Canvas()));
  }
  TColor At(int x, int y) const { return bitmap->Canvas()->Pixels(x, y); }
  // The loops run over this board's size only, so both boards must have the same dimensions; the
  // sizes themselves are not compared.
  bool SameAs(const Board& o) const {
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x)
        if (At(x, y) != o.At(x, y)) return false;
    return true;
  }
  // Counts over a half-open rectangle, Right and Bottom excluded. ColorToRGB turns system colours
  // such as clBtnFace into real ones, since the pixels read back hold real colours.
  int Count(const TRect& r, TColor c) const {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += At(x, y) == ColorToRGB(c);
    return n;
  }
};

class CheckGlyph : public popuptest::TEditorsTest {
 protected:
  // Cell and the mask checks read the classic sizes and CheckMarkMask, so the metrics are set up
  // before any test body runs.
  void SetUp() override {
    TEditorsTest::SetUp();
    InitCheckBoxMetrics();
  }
  // The glyph drawn at (2, 2) in a cell of the classic size.
  static void Draw(Board& b, TcxCheckBoxState s, TcxCheckButtonState bs, TcxContainerBorderStyle k,
                   TcxCheckBoxNullValueShowingStyle ns = nssGrayedChecked, TBitmap* strip = nullptr, int count = 0,
                   bool focused = false) {
    // The border colour is clRed and the background clWhite, two fixed colours that the frame
    // checks can tell apart from each other and from kBack.
    DrawCheckBoxGlyph(b.canvas.get(), Cell(), s, bs, strip, count, k, false, clRed, clWhite, true, false, focused, ns);
  }
  // The right and bottom edges are exclusive, so the last column of the glyph is Right - 1.
  static TRect Cell() { return TRect(2, 2, 2 + ClassicCheckBoxWidth, 2 + ClassicCheckBoxHeight); }
};

TEST_F(CheckGlyph, MetricsAndMaskComeFromTheSystemBitmap) {
  // The expected values are taken straight from the system's bitmap, a grid of four columns and
  // three rows, so one cell is a quarter of its width and a third of its height.
  HBITMAP system = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECKBOXES));
  BITMAP info{};
  GetObjectA(system, sizeof info, &info);
  EXPECT_EQ(ClassicCheckBoxWidth, info.bmWidth / 4);
  EXPECT_EQ(ClassicCheckBoxHeight, info.bmHeight / 3);
  ASSERT_NE(CheckMarkMask, nullptr);
  EXPECT_EQ(CheckMarkMask->Width(), ClassicCheckBoxWidth);
  EXPECT_EQ(CheckMarkMask->Height(), ClassicCheckBoxHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  // GetPixel reads through a device context, so the bitmap has to be selected into one first.
  SelectObject(dc, system);
  int differing = 0, black = 0;
  for (int y = 0; y < ClassicCheckBoxHeight; ++y)
    for (int x = 0; x < ClassicCheckBoxWidth; ++x) {
      // The first two cells of the top row are compared pixel by pixel, and the mask must be black
      // exactly where they differ. With a cell 13 wide, x = 3 is compared with x = 16.
      const bool differs = GetPixel(dc, x, y) != GetPixel(dc, x + ClassicCheckBoxWidth, y);
      differing += differs;
      black += CheckMarkMask->Canvas()->Pixels(x, y) == ColorToRGB(clBlack);
      EXPECT_EQ(CheckMarkMask->Canvas()->Pixels(x, y), ColorToRGB(differs ? clBlack : clWhite));
    }
  // The context goes first, because a bitmap cannot be deleted while it is selected into one.
  DeleteDC(dc);
  DeleteObject(system);
  // Without this, two identical cells and an entirely white mask would pass the loop above.
  EXPECT_GT(black, 0);
  EXPECT_EQ(black, differing);
  TSize size;
  Board b;
  GetCheckBoxGlyphSize(b.canvas.get(), false, nullptr, size, 0);
  EXPECT_EQ(size, TSize(ClassicCheckBoxWidth, ClassicCheckBoxHeight));
}

TEST_F(CheckGlyph, GrayedAsUncheckedLooksExactlyUnchecked) {
  // Six border styles by four button states give 24 pairs, each on two fresh boards so that
  // nothing drawn earlier can hide a difference.
  for (auto k : {cbsNone, cbsSingle, cbsFlat, cbs3D, cbsUltraFlat, cbsOffice11})
    for (auto bs : {ecsNormal, ecsHot, ecsPressed, ecsDisabled}) {
      Board grayed, unchecked;
      Draw(grayed, cbsGrayed, bs, k, nssUnchecked);
      Draw(unchecked, cbsUnchecked, bs, k, nssUnchecked);
      EXPECT_TRUE(grayed.SameAs(unchecked)) << static_cast<int>(k) << " " << static_cast<int>(bs);
    }
}

TEST_F(CheckGlyph, UltraFlatFaceAndMarkByState) {
  TRect inner = Cell();
  // Takes the two frame pixels off each side and leaves the face. A cell starting at 2 has its
  // face starting at 4, and a 13 x 13 cell has a 9 x 9 face.
  InflateRect(inner, -2, -2);
  // Inactive grayed: a button-face face and no mark.
  Board inactive;
  Draw(inactive, cbsGrayed, ecsNormal, cbsUltraFlat, nssInactive);
  // The count equals the whole area of the face, which leaves no room for a single pixel of mark.
  EXPECT_EQ(inactive.Count(inner, clBtnFace), inner.Width() * inner.Height());
  // Grayed as checked: the mark in the shadow colour on the window colour.
  Board grayed;
  Draw(grayed, cbsGrayed, ecsNormal, cbsUltraFlat, nssGrayedChecked);
  EXPECT_GT(grayed.Count(inner, clBtnShadow), 0);
  EXPECT_EQ(grayed.Count(inner, clBtnText), 0);
  EXPECT_GT(grayed.Count(inner, clWindow), 0);
  // Checked: the mark in the text colour, where the mask is black.
  Board checked;
  Draw(checked, cbsChecked, ecsNormal, cbsUltraFlat);
  const TRect cell = Cell();
  int marked = 0;
  for (int y = inner.Top; y < inner.Bottom; ++y)
    for (int x = inner.Left; x < inner.Right; ++x) {
      // The mask has its origin at the cell's corner, so the cell's position is subtracted: board
      // pixel (4, 4) is looked up at mask pixel (2, 2).
      const bool mark = CheckMarkMask->Canvas()->Pixels(x - cell.Left, y - cell.Top) == ColorToRGB(clBlack);
      EXPECT_EQ(checked.At(x, y), ColorToRGB(mark ? clBtnText : clWindow)) << x << "," << y;
      marked += mark;
    }
  // Guards against a mask with no black inside the face, which would let the loop pass with no
  // mark drawn.
  EXPECT_GT(marked, 0);
  // The mask is clipped to the face: the frame (inside one pixel of background) stays.
  EXPECT_EQ(checked.At(cell.Left, cell.Top + 5), ColorToRGB(clWhite));
  EXPECT_EQ(checked.At(cell.Left + 1, cell.Top + 5), ColorToRGB(clBtnShadow));
  // Unchecked hot: the ultra-flat painter's hot face in a frame of the selection colour.
  Board hot;
  Draw(hot, cbsUnchecked, ecsHot, cbsUltraFlat);
  EXPECT_EQ(hot.At(inner.Left, inner.Top),
            ColorToRGB(TcxUltraFlatLookAndFeelPainter::Class()->GetButtonFaceColor(cxbsHot)));
  EXPECT_EQ(hot.At(cell.Left + 1, cell.Top + 1), ColorToRGB(GetSelectionBackgroundColor(false)));
}

TEST_F(CheckGlyph, Office11FrameColours) {
  const TRect cell = Cell();
  struct Case {
    TcxCheckButtonState bs;
    bool focused;
    TColor frame;
  } cases[] = {
      {ecsNormal, false, clBtnText},
      {ecsHot, false, GetSelectionBackgroundColor(true)},
      {ecsPressed, false, GetSelectionBackgroundColor(true)},
      {ecsNormal, true, GetSelectionBackgroundColor(true)},
      {ecsDisabled, false, clBtnShadow},
  };
  for (const auto& c : cases) {
    Board b;
    Draw(b, cbsChecked, c.bs, cbsOffice11, nssGrayedChecked, nullptr, 0, c.focused);
    // This point lies on the top edge of the frame, one pixel in from the cell's outside and clear
    // of the corner.
    EXPECT_EQ(b.At(cell.Left + 3, cell.Top + 1), ColorToRGB(c.frame)) << static_cast<int>(c.bs) << c.focused;
  }
  // The ultra-flat frame of a normal, unfocused box is the shadow colour.
  Board b;
  Draw(b, cbsChecked, ecsNormal, cbsUltraFlat);
  EXPECT_EQ(b.At(cell.Left + 3, cell.Top + 1), ColorToRGB(clBtnShadow));
}

TEST_F(CheckGlyph, ClassicFaceIsThePlatformsCheckButton) {
  struct Case {
    TcxCheckBoxState s;
    TcxCheckButtonState bs;
    TcxContainerBorderStyle k;
    TcxCheckBoxNullValueShowingStyle ns;
    // These flags are added to DFCS_BUTTONCHECK. Disabled rows use the pushed three-state button,
    // with the checked flag for a checked box and the inactive one otherwise. Enabled rows use the
    // three-state button only for grayed, and add the pushed flag when pressed. The flat and
    // single borders add DFCS_FLAT, so a disabled, checked, flat box has all four flags of the
    // first row.
    UINT flags;
  } cases[] = {
      {cbsChecked, ecsDisabled, cbsFlat, nssGrayedChecked, DFCS_BUTTON3STATE | DFCS_PUSHED | DFCS_CHECKED | DFCS_FLAT},
      {cbsChecked, ecsDisabled, cbs3D, nssGrayedChecked, DFCS_BUTTON3STATE | DFCS_PUSHED | DFCS_CHECKED},
      {cbsUnchecked, ecsDisabled, cbs3D, nssGrayedChecked, DFCS_BUTTON3STATE | DFCS_PUSHED | DFCS_INACTIVE},
      {cbsGrayed, ecsDisabled, cbs3D, nssInactive, DFCS_BUTTON3STATE | DFCS_PUSHED | DFCS_INACTIVE},
      {cbsChecked, ecsNormal, cbs3D, nssGrayedChecked, DFCS_CHECKED},
      {cbsChecked, ecsPressed, cbsSingle, nssGrayedChecked, DFCS_CHECKED | DFCS_PUSHED | DFCS_FLAT},
      {cbsGrayed, ecsNormal, cbs3D, nssInactive, DFCS_BUTTON3STATE | DFCS_INACTIVE},
      {cbsGrayed, ecsNormal, cbs3D, nssGrayedChecked, DFCS_BUTTON3STATE | DFCS_CHECKED},
      {cbsUnchecked, ecsHot, cbs3D, nssGrayedChecked, 0},
  };
  for (const auto& c : cases) {
    Board b;
    Draw(b, c.s, c.bs, c.k, c.ns);
    // The platform's button clipped to the face.
    Board expected;
    TRect inner = Cell();
    InflateRect(inner, -2, -2);
    HDC dc = expected.canvas->Handle();
    // The clip keeps the platform's own frame off the expected board, while the button is still
    // drawn at the full cell size so that its mark falls in the same place.
    IntersectClipRect(dc, inner.Left, inner.Top, inner.Right, inner.Bottom);
    RECT r = Cell();
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | c.flags);
    SelectClipRgn(dc, nullptr);
    // Only the face is compared, since the frame depends on the border style. The assertion ends
    // the test at the first differing pixel instead of reporting a whole face of them.
    for (int y = inner.Top; y < inner.Bottom; ++y)
      for (int x = inner.Left; x < inner.Right; ++x)
        ASSERT_EQ(b.At(x, y), expected.At(x, y))
            << static_cast<int>(c.s) << " " << static_cast<int>(c.bs) << " at " << x << "," << y;
  }
}

TEST_F(CheckGlyph, FramesByBorderStyle) {
  // The samples lie four rows down, away from the corners, so each reads one vertical edge; Left
  // and Left + 1 are the two pixels of the frame.
  const TRect cell = Cell();
  Board single, thick, none;
  Draw(single, cbsUnchecked, ecsNormal, cbsSingle);
  // One pixel of background, then the border colour.
  EXPECT_EQ(single.At(cell.Left, cell.Top + 4), ColorToRGB(clWhite));
  EXPECT_EQ(single.At(cell.Left + 1, cell.Top + 4), ColorToRGB(clRed));
  Draw(thick, cbsUnchecked, ecsNormal, cbsThick);
  EXPECT_EQ(thick.At(cell.Left, cell.Top + 4), ColorToRGB(clRed));
  EXPECT_EQ(thick.At(cell.Left + 1, cell.Top + 4), ColorToRGB(clRed));
  Draw(none, cbsUnchecked, ecsNormal, cbsNone);
  EXPECT_EQ(none.At(cell.Left, cell.Top + 4), ColorToRGB(clWhite));
  EXPECT_EQ(none.At(cell.Left + 1, cell.Top + 4), ColorToRGB(clWhite));
  // Flat: a sunken edge, then a band of the button face; 3D: the sunken edge twice.
  Board flat, threeD;
  Draw(flat, cbsUnchecked, ecsNormal, cbsFlat);
  EXPECT_EQ(flat.At(cell.Left, cell.Top + 4), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(flat.At(cell.Right - 1, cell.Top + 4), ColorToRGB(cl3DLight));
  EXPECT_EQ(flat.At(cell.Left + 1, cell.Top + 4), ColorToRGB(clBtnFace));
  Draw(threeD, cbsUnchecked, ecsNormal, cbs3D);
  EXPECT_EQ(threeD.At(cell.Left, cell.Top + 4), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(threeD.At(cell.Left + 1, cell.Top + 4), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(threeD.At(cell.Right - 2, cell.Top + 4), ColorToRGB(cl3DLight));
}

// A strip of cells of 13 x 13, each one colour with a kBack corner (its transparent colour).
TOwned<TBitmap> Strip(int count) {
  // Six colours are available, so count must not exceed six.
  static const TColor colours[] = {clRed, clLime, clBlue, clYellow, clAqua, clFuchsia};
  TOwned<TBitmap> b(new TBitmap);
  b->SetSize(13 * count, 13);
  for (int i = 0; i < count; ++i) {
    b->Canvas()->Brush()->SetColor(colours[i]);
    // Cell i covers columns i * 13 to i * 13 + 12; cell 1, for example, is columns 13 to 25.
    b->Canvas()->FillRect(TRect(i * 13, 0, i * 13 + 13, 13));
  }
  b->SetTransparentMode(tmFixed);
  b->SetTransparentColor(kBack);
  return b;
}

TEST_F(CheckGlyph, StripImagesByStateAndPress) {
  // Same order as the colours in Strip, so an image index gives the colour expected on the board.
  static const TColor colours[] = {clRed, clLime, clBlue, clYellow, clAqua, clFuchsia};
  struct Case {
    int count;
    TcxCheckBoxState s;
    TcxCheckButtonState bs;
    // Unchecked, checked and grayed are images 0, 1 and 2, and a strip of six has the pressed ones
    // three further on: grayed pressed is 2 + 3 = 5. Strips of three or four keep the unpressed
    // image, so checked pressed stays at 1.
    int image;
  } cases[] = {
      {6, cbsUnchecked, ecsNormal, 0},
      {6, cbsUnchecked, ecsPressed, 3},
      {6, cbsGrayed, ecsPressed, 5},
      {3, cbsChecked, ecsPressed, 1},
      {3, cbsGrayed, ecsPressed, 2},
      {4, cbsChecked, ecsPressed, 1},
      // Too short for the grayed state: the last image (it used to read past the strip).
      {2, cbsGrayed, ecsNormal, 1},
      {1, cbsChecked, ecsNormal, 0},
  };
  for (const auto& c : cases) {
    TOwned<TBitmap> strip = Strip(c.count);
    Board b;
    DrawCheckBoxGlyph(b.canvas.get(), TRect(2, 2, 15, 15), c.s, c.bs, strip.get(), c.count, cbsSingle, false, clRed,
                      clNone, true, false, false, nssGrayedChecked);
    // The middle of the cell: 2 + 6 = 8 in both directions.
    EXPECT_EQ(b.At(8, 8), ColorToRGB(colours[c.image])) << c.count << " " << static_cast<int>(c.s);
  }
  TSize size;
  TOwned<TBitmap> strip = Strip(6);
  Board b;
  GetCheckBoxGlyphSize(b.canvas.get(), false, strip.get(), size, 6);
  // The strip is 78 pixels wide, and divided by its six images that gives 13.
  EXPECT_EQ(size, TSize(13, 13));
  // A bitmap alone is not enough: with a count of zero the strip is not usable.
  EXPECT_FALSE(IsCheckBoxGlyphUsable(strip.get(), 0));
}

TEST_F(CheckGlyph, ThemedStates) {
  SetThemesEnabled(true);
  // The units are finished and started again after the switch, so that their start-up code runs
  // with themes enabled.
  FinishRegisteredUnits();
  StartRegisteredUnits();
  TSize size;
  Board probe;
  GetCheckBoxGlyphSize(probe.canvas.get(), true, nullptr, size, 0);
  EXPECT_EQ(size, TSize(13, 13));
  // The theme's states: each check state and button state its own picture.
  std::vector<std::vector<TColor>> seen;
  // Three check states by four button states give twelve pictures, stored state by state: index 5
  // is checked and hot.
  for (auto s : {cbsUnchecked, cbsChecked, cbsGrayed})
    for (auto bs : {ecsNormal, ecsHot, ecsPressed, ecsDisabled}) {
      Board b;
      DrawCheckBoxGlyph(b.canvas.get(), TRect(2, 2, 15, 15), s, bs, nullptr, 0, cbsSingle, true, clRed, clWhite, true,
                        false, false, nssInactive);
      std::vector<TColor> px;
      // Each picture is its 169 pixels in row order, so two vectors are equal only when the
      // pictures match everywhere.
      for (int y = 2; y < 15; ++y)
        for (int x = 2; x < 15; ++x) px.push_back(b.At(x, y));
      seen.push_back(px);
    }
  // Starting j after i compares each of the 66 pairs once and never a picture with itself.
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << i << " " << j;
}

}  // namespace

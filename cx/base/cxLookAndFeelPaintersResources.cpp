// The painters' shared drawing resources and the unit's start-up: the row-indicator
// images, the scroll-bar page patterns, the auto-hide glyphs, the generated radio-button
// images and the notifier that drops them when the system colours change.
#include "cx/base/cxLookAndFeelPainters.h"

#include "cx/base/cxLookAndFeelPaintersLooks.h"
#include "cx/base/cxLookAndFeels.h"
#include "cx/base/dxOffice11.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/vcl/imglist.h"

namespace {

// Drops the radio-button images when the system colours change, before the look-and-feel
// objects tell their controls.
class TSystemPaletteChangedNotifier : public TcxSystemPaletteChangedNotifier {
  BRI_CLASS(TSystemPaletteChangedNotifier, TcxSystemPaletteChangedNotifier)
 public:
  TSystemPaletteChangedNotifier() : TcxSystemPaletteChangedNotifier(true) {}
  void FireChanged() override;
};

TSystemPaletteChangedNotifier* g_paletteNotifier = nullptr;
TcxRadioButtonImageList* g_radioButtonImages = nullptr;
TImageList* g_indicatorImages = nullptr;
TBitmap* g_scrollBarPatterns[2] = {};  // normal, pressed
TBitmap* g_autoHideGlyphs[2] = {};

// The program's own resources; any instance finds them.
HINSTANCE ModuleInstance() { return nullptr; }

TOwned<TBitmap> LoadResourceBitmap(const char* AName) {
  auto bitmap = MakeOwned<TBitmap>();
  bitmap->LoadFromResourceName(ModuleInstance(), AName);
  return bitmap;
}

void LoadIndicatorImages() {
  static const char* const kNames[] = {"CX_ARROWBITMAP", "CX_EDITBITMAP", "CX_INSERTBITMAP", "CX_MULTIDOTBITMAP",
                                       "CX_MULTIARROWBITMAP"};
  TOwned<TImageList> images;
  for (const char* name : kNames) {
    TOwned<TBitmap> bitmap = LoadResourceBitmap(name);
    if (!images) images.reset(new TImageList(bitmap->Width(), bitmap->Height()));
    images->AddMasked(bitmap.get(), clWhite);
  }
  g_indicatorImages = images.release();
}

void LoadAutoHideGlyphs() {
  static const char* const kNames[] = {"CX_AUTOHIDEON", "CX_AUTOHIDEOFF"};
  for (int i = 0; i < 2; ++i) {
    g_autoHideGlyphs[i] = LoadResourceBitmap(kNames[i]).release();
    g_autoHideGlyphs[i]->SetTransparent(true);
  }
}

void TSystemPaletteChangedNotifier::FireChanged() {
  if (g_radioButtonImages) g_radioButtonImages->Clear();
  inherited::FireChanged();
}

void InitCxLookAndFeelPainters() {
  LoadIndicatorImages();
  RefreshScrollBarPatterns();
  LoadAutoHideGlyphs();
  g_paletteNotifier = new TSystemPaletteChangedNotifier;
}

void DoneCxLookAndFeelPainters() {
  FreeAndNil(g_paletteNotifier);
  for (TBitmap*& glyph : g_autoHideGlyphs) FreeAndNil(glyph);
  for (TBitmap*& pattern : g_scrollBarPatterns) FreeAndNil(pattern);
  FreeAndNil(g_indicatorImages);
  FreeAndNil(g_radioButtonImages);
}

BRI_REGISTER_UNIT({6}, {"cxLookAndFeelPainters", &InitCxLookAndFeelPainters, &DoneCxLookAndFeelPainters});

}  // namespace

TImageList* cxIndicatorImages() { return g_indicatorImages; }

TBitmap* cxAutoHideGlyph(int AIndex) { return AIndex >= 0 && AIndex < 2 ? g_autoHideGlyphs[AIndex] : nullptr; }

TBitmap* cxScrollBarPattern(bool APressed) {
  if (!g_scrollBarPatterns[APressed]) RefreshScrollBarPatterns();
  return g_scrollBarPatterns[APressed];
}

void RefreshScrollBarPatterns() {
  // Checkerboards: the second colour where x and y differ in parity.
  static constexpr TColor kColors[2][2] = {{clBtnFace, clBtnHighlight}, {clBlack, cl3DDkShadow}};
  for (int p = 0; p < 2; ++p) {
    if (!g_scrollBarPatterns[p]) {
      g_scrollBarPatterns[p] = new TBitmap;
      g_scrollBarPatterns[p]->SetSize(8, 8);
    }
    TCanvas* canvas = g_scrollBarPatterns[p]->Canvas();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) canvas->SetPixels(x, y, ColorToRGB(kColors[p][(x + y) % 2]));
  }
}

// ---------------------------------------------------------------------------------
// Radio-button images

namespace {

// The pattern's values.
enum : uint8_t { rpOutside, rpOuterLight, rpOuterDark, rpInnerLight, rpInnerDark, rpBody, rpDot };

bool IsBlack(TCanvas* ACanvas, int X, int Y) { return (ColorToRGB(ACanvas->Pixels(X, Y)) & 0xFFFFFF) == 0; }

// A bitmap of the size in white (or black) with a canvas to draw on.
TOwned<TBitmap> Scratch(TSize ASize, TColor AColor, bool AMonochrome = false) {
  auto bitmap = MakeOwned<TBitmap>();
  if (AMonochrome) bitmap->SetMonochrome(true);
  bitmap->SetSize(ASize.cx, ASize.cy);
  bitmap->Canvas()->Brush()->SetColor(AColor);
  bitmap->Canvas()->FillRect(TRect(0, 0, ASize.cx, ASize.cy));
  return bitmap;
}

// A rounded rectangle whose corners are the ellipse of its whole size.
void RoundBox(TCanvas* ACanvas, const TRect& R, TColor APen, TColor ABrush) {
  ACanvas->Pen()->SetColor(APen);
  ACanvas->Brush()->SetColor(ABrush);
  ACanvas->RoundRect(R.Left, R.Top, R.Right, R.Bottom, R.Width() - 1, R.Height() - 1);
}

}  // namespace

TcxRadioButtonImageList::TcxRadioButtonImageList() {
  Measure();
  BuildPattern();
  imageList_ = new TImageList(size_.cx, size_.cy);
  buttonMask_ = Scratch(size_, clWhite, true).release();
  RoundBox(buttonMask_->Canvas(), TRect(0, 0, size_.cx, size_.cy), clBlack, clBlack);
}

TcxRadioButtonImageList::~TcxRadioButtonImageList() {
  FreeAndNil(buttonMask_);
  FreeAndNil(imageList_);
}

void TcxRadioButtonImageList::Measure() {
  // One cell of the system's check-box bitmap: four columns by three rows of cells.
  TOwned<TBitmap> boxes = MakeOwned<TBitmap>();
  boxes->SetHandle(LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES)));
  const TSize cell{boxes->Width() / 4, boxes->Height() / 3};
  TOwned<TBitmap> scratch = Scratch(cell, clBlack);
  TCanvas* canvas = scratch->Canvas();
  RECT r(0, 0, cell.cx, cell.cy);
  DrawFrameControl(canvas->Handle(), &r, DFC_BUTTON, DFCS_BUTTONRADIOMASK | DFCS_CHECKED | DFCS_FLAT);
  // The columns (or rows) with a black pixel: how many, and the first.
  auto lines = [&](bool AColumns, int& ACount, int& AFirst) {
    const int count = AColumns ? cell.cx : cell.cy, length = AColumns ? cell.cy : cell.cx;
    ACount = 0;
    AFirst = -1;
    for (int i = 0; i < count; ++i)
      for (int j = 0; j < length; ++j)
        if (AColumns ? IsBlack(canvas, i, j) : IsBlack(canvas, j, i)) {
          if (AFirst < 0) AFirst = i;
          ++ACount;
          break;
        }
  };
  lines(true, size_.cx, offset_.X);
  lines(false, size_.cy, offset_.Y);
  // Without the system's radio button, one of the classic size.
  if (size_.cx < 5 || size_.cy < 5) {
    size_ = {13, 13};
    offset_ = TPoint(0, 0);
    dot_ = TRect(4, 4, 9, 9);
    return;
  }
  // The dot of the checked radio button, walked out from near the middle.
  canvas->FillRect(TRect(0, 0, cell.cx, cell.cy));
  DrawFrameControl(canvas->Handle(), &r, DFC_BUTTON, DFCS_BUTTONRADIOIMAGE | DFCS_CHECKED | DFCS_FLAT);
  const int column = offset_.X + size_.cx / 2 - 1, row = offset_.Y + size_.cy / 2 - 1;
  int y = offset_.Y + size_.cy / 2 - 2;
  while (y >= 0 && IsBlack(canvas, column, y)) --y;
  dot_.Top = y + 1;
  for (y = dot_.Top; y < cell.cy && IsBlack(canvas, column, y);) ++y;
  dot_.Bottom = y;
  int x = offset_.X + size_.cx / 2 - 2;
  while (x >= 0 && IsBlack(canvas, x, row)) --x;
  dot_.Left = x + 1;
  for (x = dot_.Left; x < cell.cx && IsBlack(canvas, x, row);) ++x;
  dot_.Right = x;
  // A dot drawn in other colours than black is not found: a third of the button, centred.
  if (IsRectEmpty(dot_)) {
    const int d = std::max(2, size_.cx / 3);
    dot_ = Bounds(offset_.X + (size_.cx - d) / 2, offset_.Y + (size_.cy - d) / 2, d, d);
  }
}

void TcxRadioButtonImageList::BuildPattern() {
  const int w = size_.cx, h = size_.cy;
  pattern_.assign(static_cast<size_t>(w) * h, rpOutside);
  auto at = [&](int X, int Y) -> uint8_t& { return pattern_[static_cast<size_t>(Y) * w + X]; };
  // Which half of the circle a cell is in: below the diagonal from bottom-left to top-right
  // is the dark half, the diagonal itself dark in the right half only.
  auto dark = [&](int X, int Y, bool AOnDiagonalRight) {
    const int d = (h - 1) * (w - X - 1) - Y * (w - 1);
    return d < 0 || (d == 0 && AOnDiagonalRight && X >= w / 2);
  };
  // 1. The outer circle.
  TOwned<TBitmap> outline = Scratch(size_, clWhite);
  RoundBox(outline->Canvas(), TRect(0, 0, w, h), clBlack, clWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (IsBlack(outline->Canvas(), x, y)) at(x, y) = dark(x, y, false) ? rpOuterDark : rpOuterLight;
  auto isOutline = [&](int X, int Y) { return at(X, Y) == rpOuterLight || at(X, Y) == rpOuterDark; };
  // 2. The body, from the middle of each inner row outwards.
  for (int y = 1; y <= h - 2; ++y) {
    for (int x = w / 2 - 1; x >= 0 && at(x, y) == rpOutside; --x) at(x, y) = rpBody;
    for (int x = w / 2; x < w && at(x, y) == rpOutside; ++x) at(x, y) = rpBody;
  }
  // 3. The inner ring: the last cell inside the outline along every inner row and column
  // in each direction, and every cell of the first and last inner row and column.
  auto ring = [&](int X, int Y) { at(X, Y) = dark(X, Y, true) ? rpInnerDark : rpInnerLight; };
  auto walk = [&](int AFrom, int AStep, int ALimit, bool AAll, auto ACell) {
    int last = -1;
    for (int i = AFrom; i >= 0 && i < ALimit; i += AStep) {
      auto [x, y] = ACell(i);
      if (isOutline(x, y) || at(x, y) == rpOutside) break;
      if (AAll) ring(x, y);
      last = i;
    }
    if (last >= 0) {
      auto [x, y] = ACell(last);
      ring(x, y);
    }
  };
  for (int y = 1; y <= h - 2; ++y) {
    const bool all = y == 1 || y == h - 2;
    auto cell = [y](int i) { return std::pair{i, y}; };
    walk(w / 2 - 1, -1, w, all, cell);
    walk(w / 2, 1, w, all, cell);
  }
  for (int x = 1; x <= w - 2; ++x) {
    const bool all = x == 1 || x == w - 2;
    auto cell = [x](int i) { return std::pair{x, i}; };
    walk(h / 2 - 1, -1, h, all, cell);
    walk(h / 2, 1, h, all, cell);
  }
  // 4. The dot.
  TOwned<TBitmap> dot = Scratch(size_, clWhite);
  TRect d = dot_;
  OffsetRect(d, -offset_.X, -offset_.Y);
  RoundBox(dot->Canvas(), d, clBlack, clBlack);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (IsBlack(dot->Canvas(), x, y)) at(x, y) = rpDot;
}

TColor TcxRadioButtonImageList::PatternColor(int AValue, TcxButtonState AState, bool AChecked, TcxLookAndFeelKind AKind,
                                             bool AIsDesigning, bool AFocused) const {
  const bool disabled = AState == cxbsDisabled;
  const bool marked = AFocused || AState == cxbsHot || AState == cxbsPressed || AIsDesigning;
  TColor body;
  if (AKind == lfOffice11)
    body = AState == cxbsNormal ? clWindow : TcxOffice11LookAndFeelPainter::Class()->GetButtonFaceColor(AState);
  else if (disabled) body = clBtnFace;
  else if (AKind == lfUltraFlat)
    body = AState == cxbsHot ? GetLightBackgroundColor() : AState == cxbsPressed ? GetLightSelectionColor() : clWindow;
  else body = AState == cxbsPressed ? clBtnFace : clWindow;
  // The rings of the 3D looks, outer light and dark, inner light and dark.
  static constexpr TColor kFlatRings[] = {clBtnShadow, clBtnHighlight, cl3DLight, cl3DLight};
  static constexpr TColor kStandardRings[] = {clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight};
  switch (AValue) {
    case rpOuterLight:
    case rpOuterDark:
    case rpInnerLight:
    case rpInnerDark:
      if (AKind == lfFlat) return kFlatRings[AValue - rpOuterLight];
      if (AKind == lfStandard) return kStandardRings[AValue - rpOuterLight];
      if (AValue >= rpInnerLight) return body;
      if (AKind == lfUltraFlat) return marked && !disabled ? clHighlight : clBtnShadow;
      return disabled ? Office11GrayTextColor : marked ? Office11HighlightBorderColor : clBtnText;
    case rpBody: return body;
    case rpDot:
      if (!AChecked) return body;
      if (!disabled) return clBtnText;
      return AKind == lfOffice11 ? Office11GrayTextColor : clBtnShadow;
    default: return clBlack;  // hidden by the mask
  }
}

int TcxRadioButtonImageList::Combination(TcxButtonState AState, bool AChecked, TcxLookAndFeelKind AKind,
                                         bool AIsDesigning, bool AFocused) {
  return (AState - cxbsNormal) + 4 * AChecked + 8 * AKind + 32 * AIsDesigning + 64 * AFocused;
}

void TcxRadioButtonImageList::Prepare() {
  if (imageList_->Count() > 0) return;
  TOwned<TBitmap> image = Scratch(size_, clBlack);
  TCanvas* canvas = image->Canvas();
  for (int focused = 0; focused < 2; ++focused)
    for (int designing = 0; designing < 2; ++designing)
      for (int kind = lfFlat; kind <= lfOffice11; ++kind)
        for (int checked = 0; checked < 2; ++checked)
          for (int state = cxbsNormal; state <= cxbsDisabled; ++state) {
            const auto s = static_cast<TcxButtonState>(state);
            const auto k = static_cast<TcxLookAndFeelKind>(kind);
            TColor colours[rpDot + 1];
            for (int v = rpOutside; v <= rpDot; ++v)
              colours[v] = ColorToRGB(PatternColor(v, s, checked, k, designing, focused));
            for (int y = 0; y < size_.cy; ++y)
              for (int x = 0; x < size_.cx; ++x) canvas->SetPixels(x, y, colours[Pattern(x, y)]);
            indexMap_[Combination(s, checked, k, designing, focused)] = imageList_->Add(image.get(), buttonMask_);
          }
}

void TcxRadioButtonImageList::Clear() { imageList_->Clear(); }

void TcxRadioButtonImageList::Draw(TcxCanvas* ACanvas, int X, int Y, TcxButtonState AState, bool AChecked,
                                   TcxLookAndFeelKind AKind, bool AIsDesigning, bool AFocused, TColor ABkColor) {
  Prepare();
  // Deliberately the normal image: a default button has none of its own and would read before the map.
  if (AState == cxbsDefault) AState = cxbsNormal;
  const int index = indexMap_[Combination(AState, AChecked, AKind, AIsDesigning, AFocused)];
  if (ABkColor == clDefault) {
    imageList_->Draw(ACanvas->Canvas(), X, Y, index);
    return;
  }
  TOwned<TBitmap> scratch = Scratch(size_, ABkColor);
  imageList_->Draw(scratch->Canvas(), 0, 0, index);
  ACanvas->CopyFromCanvas(Bounds(X, Y, size_.cx, size_.cy), scratch->Canvas(), TRect(0, 0, size_.cx, size_.cy));
}

TcxRadioButtonImageList* RadioButtonImages() {
  if (!g_radioButtonImages) g_radioButtonImages = new TcxRadioButtonImageList;
  g_radioButtonImages->Prepare();
  return g_radioButtonImages;
}

void TcxCustomLookAndFeelPainter::PaintRadioButton(TcxCanvas* ACanvas, int X, int Y, TcxButtonState AState,
                                                   bool AChecked, bool AFocused, TColor ABkColor,
                                                   bool AIsDesigning) const {
  RadioButtonImages()->Draw(ACanvas, X, Y, AState, AChecked, StyleNumberToKind(GetStyleNumber()), AIsDesigning,
                            AFocused, ABkColor);
}

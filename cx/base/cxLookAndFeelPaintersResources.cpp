// The painters' shared drawing resources and the unit's start-up: the row-indicator
// images, the scroll-bar page patterns and the auto-hide glyphs.
#include "cx/base/cxLookAndFeelPainters.h"

#include "cx/base/cxLookAndFeelPaintersLooks.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/vcl/imglist.h"

namespace {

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

void InitCxLookAndFeelPainters() {
  LoadIndicatorImages();
  RefreshScrollBarPatterns();
  LoadAutoHideGlyphs();
}

void DoneCxLookAndFeelPainters() {
  for (TBitmap*& glyph : g_autoHideGlyphs) FreeAndNil(glyph);
  for (TBitmap*& pattern : g_scrollBarPatterns) FreeAndNil(pattern);
  FreeAndNil(g_indicatorImages);
}

BRI_REGISTER_UNIT({6}, {"cxLookAndFeelPainters", &InitCxLookAndFeelPainters,
                                    &DoneCxLookAndFeelPainters});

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

void TcxCustomLookAndFeelPainter::PaintRadioButton(TcxCanvas*, int, int, TcxButtonState, bool, bool, TColor,
                                                   bool) const {}

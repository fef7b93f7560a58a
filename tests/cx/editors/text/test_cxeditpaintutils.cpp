// The solid brush cache: system colours from the platform, eviction of the least used
// brush, and emptied on a system colour change.
#include "cx/editors/text/cxEditPaintUtils.h"

#include "cx/base/cxLookAndFeels.h"

#include "platform/win/winuser.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

class BrushCache : public TEditUnitsTest {};

TEST_F(BrushCache, SystemColoursUseThePlatformsBrushes) {
  ASSERT_NE(SolidBrushCache(), nullptr);
  // The depth is compared before and after, because a brush that the platform supplies must not
  // take up an entry here.
  const int depth = SolidBrushCache()->Depth();
  EXPECT_EQ(GetCachedSolidBrush(clBtnFace), GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(GetCachedSolidBrush(clWindow), GetSysColorBrush(COLOR_WINDOW));
  EXPECT_EQ(SolidBrushCache()->Depth(), depth) << "not cached";
}

TEST_F(BrushCache, TheSameColourGivesTheSameBrushAndCountsItsUse) {
  TcxSolidBrushCache* cache = SolidBrushCache();
  // Start from an empty cache, so that the index and the use count checked below do not depend on
  // earlier fetches.
  cache->Clear();
  HBRUSH red = GetCachedSolidBrush(clRed);
  LOGBRUSH lb{};
  ASSERT_EQ(GetObjectA(red, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbColor, static_cast<COLORREF>(clRed));
  EXPECT_EQ(GetCanvasSolidBrush(static_cast<TCanvas*>(nullptr), clRed), red);
  EXPECT_EQ(GetCachedSolidBrush(clRed), red);
  ASSERT_EQ(cache->Depth(), 1);
  // The fetch that creates the brush counts as no use. The canvas call, which goes to the same
  // cache when the canvas is null, and the last fetch add one each.
  EXPECT_EQ(cache->Counts(0), 2u);
}

TEST_F(BrushCache, AFullCacheEvictsTheLeastUsedBrush) {
  TcxSolidBrushCache* cache = SolidBrushCache();
  cache->Clear();
  // Colours 1 .. 128, each used once more, except 7 and 3 (kept at no use).
  for (TColor c = 1; c <= 128; ++c) {
    GetCachedSolidBrush(c);
    if (c != 7 && c != 3) GetCachedSolidBrush(c);
  }
  ASSERT_EQ(cache->Depth(), 128);
  // The 129th colour. Colours 3 and 7 tie at no use, and the lower one, 3, makes room, so the
  // depth stays at 128.
  GetCachedSolidBrush(500);
  EXPECT_EQ(cache->Depth(), 128);
  std::vector<TColor> colours;
  for (int i = 0; i < cache->Depth(); ++i) colours.push_back(cache->Colors(i));
  EXPECT_TRUE(std::is_sorted(colours.begin(), colours.end()));
  EXPECT_EQ(std::count(colours.begin(), colours.end(), 3), 0) << "the least used with the lowest colour went";
  EXPECT_EQ(std::count(colours.begin(), colours.end(), 7), 1);
  EXPECT_EQ(colours.back(), 500);
  // Colours order as unsigned values: a high bit sorts last.
  GetCachedSolidBrush(static_cast<TColor>(0x80000001));
  EXPECT_EQ(static_cast<uint32_t>(cache->Colors(cache->Depth() - 1)), 0x80000001u);
}

TEST_F(BrushCache, ASystemColourChangeEmptiesTheCache) {
  GetCachedSolidBrush(clLime);
  ASSERT_GT(SolidBrushCache()->Depth(), 0);
  ASSERT_NE(PaletteListener(), nullptr);
  // Sent, not posted, so the cache is already empty when the call returns.
  SendMessage(PaletteListener()->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(SolidBrushCache()->Depth(), 0);
}

}  // namespace

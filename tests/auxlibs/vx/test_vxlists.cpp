// Placing pictures in rectangles, the picture lists' queries and drawing, image strips,
// and the global container.
#include "auxlibs/vx/vxgraphics.h"
#include "auxlibs/vx/vxlists.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ErrorOf;

// ColorToRGB turns a system colour into a real one, and the mask drops the top byte, so the result
// compares equal to plain constants such as clRed.
TColor At(TBitmap* b, int x, int y) { return ColorToRGB(b->Canvas()->Pixels(x, y)) & 0xFFFFFF; }

// The new bitmap has no size of its own; FillBitmap gives it the rectangle's size along with the
// colour. The caller owns the result.
TOwned<TBitmap> Solid(int w, int h, TColor c) {
  TOwned<TBitmap> b = MakeOwned<TBitmap>();
  FillBitmap(b.get(), TRect(0, 0, w, h), c);
  return b;
}

// A 4 x 4 picture black but for a red pixel at (1, 1), and its mask: white (see-through)
// but for that pixel.
void MaskedPicture(TOwned<TBitmap>& image, TOwned<TBitmap>& mask) {
  image = Solid(4, 4, clBlack);
  image->Canvas()->SetPixels(1, 1, clRed);
  mask = MakeOwned<TBitmap>();
  // Monochrome is set before filling, so the mask holds nothing but black and white from the
  // start.
  mask->SetMonochrome(true);
  FillBitmap(mask.get(), TRect(0, 0, 4, 4), clWhite);
  mask->Canvas()->SetPixels(1, 1, clBlack);
}

TEST(VxGraphics, PlacementOfAPictureInATarget) {
  TOwned<TBitmap> target = Solid(200, 200, clWhite);
  TOwned<TBitmap> small = Solid(16, 16, clRed);
  TOwned<TBitmap> wide = Solid(100, 50, clBlue);
  // Flags choose the placement and drawn is the rectangle DrawBitmapExt must report. Centred: a 16
  // x 16 picture in a 41 x 40 target leaves 25 and 24 spare pixels, so it moves by 12 both ways,
  // from (100, 50) to (112, 62). By the target's height: 100 x 50 scaled to 60 high becomes 120
  // wide, which is wider than the 60-pixel target. Tiled reports the target itself.
  struct Case {
    const char* name;
    TBitmap* picture;
    TRect target;
    Word flags;
    TRect drawn;
  } cases[] = {
      {"own size", small.get(), TRect(10, 10, 50, 50), 0, TRect(10, 10, 26, 26)},
      {"centred", small.get(), Bounds(100, 50, 41, 40), vdfCenter, TRect(112, 62, 128, 78)},
      {"stretched", small.get(), TRect(0, 0, 30, 20), vdfStretch, TRect(0, 0, 30, 20)},
      {"fitted", wide.get(), TRect(130, 130, 190, 190), vdfStretch | vdfFit, TRect(130, 130, 190, 160)},
      {"by the target's width", wide.get(), TRect(0, 0, 60, 60), vdfStretch | vdfKeepWidth, TRect(0, 0, 60, 30)},
      {"by the target's height", wide.get(), TRect(0, 0, 60, 60), vdfStretch | vdfKeepHeight, TRect(0, 0, 120, 60)},
      {"tiled", small.get(), TRect(0, 0, 40, 40), vdfTile, TRect(0, 0, 40, 40)},
      {"empty target", small.get(), TRect(10, 10, 10, 40), 0, TRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded with junk so that the empty target has to reset it; a routine that returned early
    // without writing would leave (1, 2, 3, 4) and fail.
    TRect drawn(1, 2, 3, 4);
    DrawBitmapExt(target->Canvas(), c.target, c.picture, drawn, 0, c.flags);
    EXPECT_EQ(drawn, c.drawn);
  }
  // All cases draw on one shared target, so these pixels were picked where no later case paints.
  // The centred picture starts at row 62, and the widest later one, (0, 0, 120, 60), ends above
  // it.
  EXPECT_EQ(At(target.get(), 112, 62), clRed);
  EXPECT_EQ(At(target.get(), 111, 62), clWhite);
  EXPECT_EQ(At(target.get(), 150, 159), clBlue);
  EXPECT_EQ(At(target.get(), 150, 160), clWhite) << "the fitted picture keeps its aspect";
}

TEST(VxGraphics, TilesReachBeyondTheTargetUnlessClipped) {
  TOwned<TBitmap> tile = Solid(16, 16, clWhite);
  tile->Canvas()->SetPixels(0, 0, clRed);
  for (bool clip : {false, true}) {
    SCOPED_TRACE(clip ? "clipped" : "not clipped");
    TOwned<TBitmap> target = Solid(100, 100, clWhite);
    DrawBitmapOffset(target->Canvas(), TRect(0, 0, 40, 40), tile.get(), 0, 0, vdfTile | (clip ? vdfClip : 0));
    int corners = 0;
    // The red top-left pixel of a tile marks where it was placed, so counting red at multiples of
    // 16 counts tiles. Clipped, the corners at 0, 16 and 32 survive, 3 x 3 = 9; otherwise 48 is
    // reached as well, 4 x 4 = 16.
    for (int c = 0; c < 6; ++c)
      for (int r = 0; r < 6; ++r) corners += At(target.get(), c * 16, r * 16) == clRed;
    // Columns and rows 0 to 3: the last ones start at 48, beyond the 40-pixel target.
    EXPECT_EQ(corners, clip ? 9 : 16);
  }
  // A clip offset moves the clip rectangle right and down.
  TOwned<TBitmap> target = Solid(100, 100, clWhite);
  TOwned<TBitmap> red = Solid(16, 16, clRed);
  // The offset packs two numbers: the low word 8 goes right and the high word 4 goes down. The
  // clip becomes (8, 4, 24, 20) while the picture stays at (0, 0, 16, 16), so (8, 4) is the first
  // red pixel, with white just left of it and just above it.
  DrawBitmapOffset(target->Canvas(), TRect(0, 0, 16, 16), red.get(), 0, 0x00040008, vdfClip);
  EXPECT_EQ(At(target.get(), 7, 8), clWhite);
  EXPECT_EQ(At(target.get(), 8, 4), clRed);
  EXPECT_EQ(At(target.get(), 8, 3), clWhite);
}

TEST(VxGraphics, TransparentAndMaskedCopies) {
  TOwned<TBitmap> picture = Solid(4, 4, clLime);
  picture->Canvas()->SetPixels(1, 1, clRed);
  picture->Canvas()->SetPixels(2, 2, clBlue);
  // Colour key: lime is not drawn.
  TOwned<TBitmap> target = Solid(10, 10, clYellow);
  TRect drawn;
  // Here the colour argument is the key to leave out; with vdfBrushCopy below, the same argument
  // is the colour put in place of the transparent one.
  DrawBitmapExt(target->Canvas(), TRect(0, 0, 4, 4), picture.get(), drawn, clLime, vdfTransparent);
  EXPECT_EQ(At(target.get(), 0, 0), clYellow);
  EXPECT_EQ(At(target.get(), 1, 1), clRed);
  EXPECT_EQ(At(target.get(), 2, 2), clBlue);
  // Brush copy: the picture's own transparent colour (its bottom-left pixel) becomes the
  // brush in the given colour.
  target = Solid(10, 10, clYellow);
  DrawBitmapExt(target->Canvas(), TRect(0, 0, 4, 4), picture.get(), drawn, clFuchsia, vdfBrushCopy);
  EXPECT_EQ(At(target.get(), 0, 0), clFuchsia);
  EXPECT_EQ(At(target.get(), 1, 1), clRed);
  // A mask canvas: white mask pixels keep the target, black ones take the picture (whose
  // masked-out pixels are black).
  TOwned<TBitmap> image, mask;
  MaskedPicture(image, mask);
  target = Solid(10, 10, clYellow);
  // The picture lands at (2, 2), so its red pixel (1, 1) shows up at (3, 3).
  DrawBitmapInRect(target->Canvas(), TRect(2, 2, 6, 6), image->Canvas(), drawn, mask->Canvas(), nullptr, 0, vdfMasked,
                   TRect(0, 0, 4, 4));
  EXPECT_EQ(At(target.get(), 2, 2), clYellow);
  EXPECT_EQ(At(target.get(), 3, 3), clRed);
}

TEST(VxGraphics, RectangleRoutines) {
  const TRect inner(0, 0, 10, 6), outer(100, 50, 141, 91);
  // Rows run from top to bottom and columns from left to right, in the order of the alignment
  // values, because the loop uses the value as an index. Centring halves the spare space and
  // rounds down: 41 - 10 = 31 gives 15, hence 115, and 41 - 6 = 35 gives 17, hence 67.
  const TRect expected[] = {
      {100, 50, 110, 56}, {115, 50, 125, 56}, {131, 50, 141, 56},  //
      {100, 67, 110, 73}, {115, 67, 125, 73}, {131, 67, 141, 73},  //
      {100, 85, 110, 91}, {115, 85, 125, 91}, {131, 85, 141, 91},
  };
  for (int a = agTopLeft; a <= agBottomRight; ++a)
    EXPECT_EQ(AlignRect(static_cast<TVxAlignment>(a), inner, outer), expected[a]) << a;
  // The tighter side sets the scale and the result stays at the target's top-left corner: 100 x 50
  // in 60 x 60 is held by its width and gives 60 x 30, while 30 x 90 below is held by its height
  // and gives 20 x 60.
  EXPECT_EQ(FitRect(TRect(0, 0, 100, 50), TRect(10, 20, 70, 80)), TRect(10, 20, 70, 50));
  EXPECT_EQ(FitRect(TRect(0, 0, 30, 90), TRect(0, 0, 60, 60)), TRect(0, 0, 20, 60));
  EXPECT_EQ(RectSize(outer), (TSize{41, 41}));
  const int widths[] = {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 2};
  for (int s = 0; s < 15; ++s) EXPECT_EQ(BorderStyleWidth(s), widths[s]) << s;
  EXPECT_EQ(MaxOfIntegers({3, -1, 7}), 7);
  EXPECT_EQ(MinOfIntegers({3, -1, 7}), -1);
  EXPECT_EQ(MinOfReals({0.5, -2.5}), -2.5);
}

TEST(VxImageList, ImageStripsGrowByImagesAndRefuseWrongSizes) {
  TOwned<TVxImageList> list = MakeOwned<TVxImageList>(nullptr);
  TVxImageListItem* item = list->Items(list->AddItem());
  // No size has been set on the item, so the strip is cut by the default 16 x 16 into three
  // images.
  TOwned<TBitmap> strip = Solid(16 * 3, 16, clBlue);
  strip->Canvas()->SetPixels(16, 15, clRed);
  item->AddStrip(strip.get());
  EXPECT_EQ(list->ImageCount(0), 3);
  // An index without an item gives -1 here, so it can be told from an item without images. The
  // bitmap list further down answers 0 instead.
  EXPECT_EQ(list->ImageCount(1), -1);
  EXPECT_FALSE(list->IsValidImage(0, 3));
  TRect bounds;
  list->ImageBounds(0, 2, bounds);
  EXPECT_EQ(bounds, TRect(32, 0, 48, 16));
  EXPECT_EQ(list->ImageDimension(0, 0), 16);
  EXPECT_EQ(list->ImageTransparentColor(0, 1), clRed) << "the bottom-left pixel of the image";
  EXPECT_EQ(list->ImageTransparentColor(5, 1), 0xFFFFFF);
  TOwned<TBitmap> one = MakeOwned<TBitmap>();
  list->GetImage(0, 1, one.get());
  EXPECT_EQ(one->Width(), 16);
  EXPECT_EQ(At(one.get(), 0, 15), clRed);
  list->GetImage(7, 0, one.get());  // out of range: nothing, no crash
  EXPECT_EQ(list->ItemCanvas(7), nullptr);

  TOwned<TVxBitmapList> bitmaps = MakeOwned<TVxBitmapList>(nullptr);
  EXPECT_EQ(bitmaps->ImageCount(0), 0);
  EXPECT_EQ(bitmaps->ImagePixel(TPoint(0, 0), 3, 0), 0xFFFFFF);

  int changes = 0;
  // The handler is attached after the strip was added, so the count covers the width changes
  // alone.
  item->OnChange = [&](TObject*) { ++changes; };
  item->SetWidth(16);
  item->SetWidth(0);
  EXPECT_EQ(item->ImageCount(), 3) << "the same width or none changes nothing";
  item->SetWidth(8);
  EXPECT_EQ(item->ImageCount(), 0) << "a new width empties the strip";
  EXPECT_EQ(changes, 1);

  // 32,768 pixels hold 4,096 images of 8; one more is refused before anything changes,
  // and the item goes on telling its changes.
  TOwned<TBitmap> many = Solid(8 * 4096, 16, clBlue);
  item->SetHeight(16);
  item->AddStrip(many.get());
  EXPECT_EQ(item->ImageCount(), 4096);
  TOwned<TBitmap> extra = Solid(8, 16, clBlue);
  EXPECT_EQ(ErrorOf<EInvalidGraphicOperation>([&] { item->AddStrip(extra.get()); }), SVxTooManyImages);
  EXPECT_EQ(item->ImageCount(), 4096);
  TOwned<TVxImageList> other = MakeOwned<TVxImageList>(nullptr);
  TVxImageListItem* wrong = other->Items(other->AddItem());
  wrong->SetWidth(9);
  // The temporary bitmap is gone at the end of this statement, so the item must have taken over
  // its pixels by then.
  wrong->AddStrip(Solid(9, 16, clBlue).get());
  EXPECT_EQ(ErrorOf<EInvalidGraphicOperation>([&] { item->AddImagesFrom(wrong); }), SVxInvalidImageSize);
  // After two refused additions one change must still give one notification; zero would mean that
  // a failed call left notifications switched off.
  changes = 0;
  item->SetMasked(true);
  EXPECT_EQ(changes, 1);
}

TEST(VxImageList, MaskedImagesDrawByStyle) {
  TOwned<TVxImageList> list = MakeOwned<TVxImageList>(nullptr);
  TVxImageListItem* item = list->Items(list->AddItem());
  // The size is set before the strip is added, since a new width empties the strip.
  item->SetWidth(4);
  item->SetHeight(4);
  item->SetMasked(true);
  TOwned<TBitmap> image, mask;
  MaskedPicture(image, mask);
  item->AddStrip(image.get(), mask.get());
  ASSERT_TRUE(list->IsMaskedImage(0));

  TOwned<TBitmap> target = Solid(20, 20, clYellow);
  list->DrawImage(target->Canvas(), 10, 10, 0, 0);
  EXPECT_EQ(At(target.get(), 10, 10), clYellow) << "normal style without a background: see-through";
  EXPECT_EQ(At(target.get(), 11, 11), clRed);

  item->SetDrawingStyle(1);
  item->SetBkColor(clWhite);
  item->SetBlendColor(clNavy);
  list->DrawImage(target->Canvas(), 0, 0, 0, 0);
  // The three probed pixels are masked out, so they show the background and the blend pattern.
  // Where x + y is even the background stays, as at (0, 0) and (2, 2); where it is odd, as at (1,
  // 0), the blend colour is drawn.
  EXPECT_EQ(At(target.get(), 0, 0), clWhite) << "selected: a checkerboard of the blend colour";
  EXPECT_EQ(At(target.get(), 1, 0), clNavy);
  EXPECT_EQ(At(target.get(), 2, 2), clWhite);
  item->SetImageType(1);
  list->DrawImage(target->Canvas(), 5, 5, 0, 0);
  EXPECT_EQ(At(target.get(), 5, 5), clWhite) << "the mask itself";
  EXPECT_EQ(At(target.get(), 6, 6), clBlack);

  TRect drawn;
  item->SetImageType(0);
  target = Solid(20, 20, clYellow);
  // Doubling the size turns the red pixel (1, 1) into a 2 x 2 square starting at (2, 2). The item
  // still has drawing style 1 and a white background, yet the yellow target shows through: this
  // call applies the mask without them.
  list->DrawImageInRect(target->Canvas(), TRect(0, 0, 8, 8), drawn, 0, 0, vdfStretch);
  EXPECT_EQ(drawn, TRect(0, 0, 8, 8));
  EXPECT_EQ(At(target.get(), 0, 0), clYellow);
  EXPECT_EQ(At(target.get(), 2, 2), clRed);
}

TEST(VxImageList, ItemChangesReachTheListAndItsLinks) {
  TOwned<TVxStringList> list = MakeOwned<TVxStringList>(nullptr);
  TVxStringListItem* item = list->Items(list->AddItem());
  std::vector<TObject*> senders;
  // The handlers are attached after AddItem, so the counts below come from the one added string.
  list->OnChange = [&](TObject* s) { senders.push_back(s); };
  TOwned<TVxChangeLink> link = MakeOwned<TVxChangeLink>();
  int linked = 0;
  link->OnChange = [&](TObject*) { ++linked; };
  list->RegisterChanges(link.get());
  item->Items()->Add("x");
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], item) << "the list's handler hears of the item itself";
  EXPECT_EQ(linked, 1) << "a control following the list through a link hears of it too";
  // The list must drop its pointer at this moment, or it would be left holding a freed item.
  item->Free();
  EXPECT_EQ(list->Count(), 0) << "an item freed elsewhere leaves the list";
}

TEST(VxGlobalContainer, ListReferencesAndMirroring) {
  StartVxContainer();
  // Runs on every way out of the test, including the early return of a failed ASSERT. The local
  // container is declared later and so is destroyed first, while the global one still exists.
  auto done = Finally([] { FinishVxContainer(); });
  TVxContainer* global = VxGlobalContainer;
  ASSERT_TRUE(global);
  EXPECT_TRUE(IsGlobalList(global->BitmapList()));
  EXPECT_TRUE(IsGlobalList(global->ImageList()));
  EXPECT_FALSE(IsGlobalList(nullptr));
  EXPECT_FALSE(IsConnectorList(global->ImageList()));

  struct Case {
    const char* text;
    TVxCustomImageList* list;
  } cases[] = {{"'VxBML30'", global->BitmapList()}, {"'VxIML30'", global->ImageList()}, {"'VxWVL30'", nullptr}};
  for (const Case& c : cases) {
    // The reference is wrapped in a one-property form text and parsed, so the reader gets the
    // value as the form parser produces it, quotes already handled.
    TResValue v = ParseFormText(std::string("object A: B\n  P = ") + c.text + "\nend\n", "ref").Props[0].Value;
    TReader reader(v, nullptr, "ref");
    EXPECT_EQ(ReadListReference(&reader), c.list) << c.text;
  }

  TOwned<TVxContainer> local = MakeOwned<TVxContainer>(nullptr);
  local->StringList()->Items(local->StringList()->AddItem())->SetDescription("local");
  EXPECT_EQ(global->StringList()->Count(), 0) << "a container that is not designed keeps its lists to itself";
  local->SetDesigning(true);
  local->StringList()->AddItem();
  // Both items arrive, the one added before designing was switched on as well as the new one, so
  // the earlier content is mirrored too.
  EXPECT_EQ(global->StringList()->Count(), 2);
  EXPECT_EQ(global->StringList()->Item(0)->Description(), "local");
}

}  // namespace

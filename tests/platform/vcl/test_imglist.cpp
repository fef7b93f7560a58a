// Image lists: masked images drawn enabled and disabled, the list operations, change
// links, and the stream form kept in form resources.
#include "platform/core/formres.h"
#include "platform/core/streams.h"
#include "platform/vcl/imglist.h"

#include <gtest/gtest.h>

namespace {

// A 16 x 16 glyph: fuchsia background, a square of fg at 4..11.
TBitmap* Glyph(TColor fg, int w = 16) {
  // The background is filled first and the foreground square goes over it. The caller owns the
  // returned bitmap and must free it.
  TBitmap* b = new TBitmap();
  b->SetSize(w, 16);
  b->Canvas()->Brush()->SetColor(clFuchsia);
  b->Canvas()->FillRect(TRect(0, 0, w, 16));
  b->Canvas()->Brush()->SetColor(fg);
  // One square goes into each 16-pixel cell, so w = 48 gives squares from x = 4, 20 and 36, a
  // strip of three images. FillRect leaves out the right and bottom edges, so each square is 8 x
  // 8, or 64 pixels, which is the number the pixel counts rely on.
  for (int x = 0; x < w; x += 16) b->Canvas()->FillRect(TRect(x + 4, 4, x + 12, 12));
  return b;
}

// Gives each test a fresh, empty list and a 40 x 40 silver canvas. Tests draw images onto the
// canvas and read the result back through Px and Count. TearDown frees whatever list points to, so
// a test that frees the list itself must put a live one in its place.
class ImageListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // System colours sit in a table that SetSysColors can change, so it is put back before a test
    // resolves clBtnShadow or clBtnHighlight.
    ResetSysColors();
    list = new TImageList(nullptr);
    canvasBmp = new TBitmap();
    canvasBmp->SetSize(40, 40);
    Clear(clSilver);
  }
  void TearDown() override {
    list->Free();
    canvasBmp->Free();
  }
  void Clear(TColor c) {
    canvasBmp->Canvas()->Brush()->SetColor(c);
    canvasBmp->Canvas()->FillRect(TRect(0, 0, 40, 40));
  }
  TColor Px(int x, int y) { return canvasBmp->Canvas()->Pixels(x, y); }
  // Counts exact matches only; a blended or slightly different shade is not counted.
  int Count(TColor c) {
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) n += Px(x, y) == c;
    return n;
  }
  TImageList* list = nullptr;
  TBitmap* canvasBmp = nullptr;
};

TEST_F(ImageListTest, AddMaskedDrawsTransparently) {
  TBitmap* g = Glyph(clRed);
  EXPECT_EQ(list->AddMasked(g, clFuchsia), 0);
  EXPECT_EQ(list->Count(), 1);
  list->Draw(canvasBmp->Canvas(), 10, 10, 0);
  EXPECT_EQ(Px(10, 10), clSilver);
  // Drawn at 10,10, canvas pixel 17,17 is image pixel 7,7, inside the square, while 10,10 is the
  // masked corner.
  EXPECT_EQ(Px(17, 17), clRed);
  EXPECT_EQ(Count(clRed), 64);
  EXPECT_EQ(Count(clFuchsia), 0);
  // clDefault takes the bitmap's transparent colour (its bottom-left pixel).
  EXPECT_EQ(list->AddMasked(g, clDefault), 1);
  Clear(clSilver);
  list->Draw(canvasBmp->Canvas(), 0, 0, 1);
  EXPECT_EQ(Count(clFuchsia), 0);
  EXPECT_EQ(Count(clRed), 64);
  // A background colour fills the masked pixels.
  list->SetBkColor(clNavy);
  // Image 1 covers 0..15 and this one covers 20..35, so the canvas needs no clearing in between.
  list->Draw(canvasBmp->Canvas(), 20, 20, 0);
  EXPECT_EQ(Px(20, 20), clNavy);
  EXPECT_EQ(Px(27, 27), clRed);
  g->Free();
}

TEST_F(ImageListTest, DisabledDrawIsEmbossedWithoutImageColours) {
  TBitmap* g = Glyph(clRed);
  list->AddMasked(g, clFuchsia);
  Clear(clSilver);
  list->Draw(canvasBmp->Canvas(), 10, 10, 0, false);
  EXPECT_EQ(Count(clRed), 0);
  EXPECT_EQ(Count(clFuchsia), 0);
  const TColor shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
  // The shape in the shadow colour, its highlight one pixel down and right.
  EXPECT_EQ(Px(14, 14), shadow);
  // The square at 4..11 lands on 14..21. All 64 shadow pixels survive, so the highlight, shifted
  // to 15..22, shows only where the shadow does not cover it: column 22 and row 22.
  EXPECT_EQ(Count(shadow), 64);
  EXPECT_EQ(Px(22, 22), light);
  EXPECT_EQ(Px(22, 15), light);
  EXPECT_EQ(Px(13, 13), clSilver);
  // Every pixel must be one of three colours, which also rules out blends along the edges that the
  // counts above would miss.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      TColor p = Px(x, y);
      EXPECT_TRUE(p == clSilver || p == shadow || p == light) << x << "," << y;
    }
  g->Free();
}

TEST_F(ImageListTest, DrawingStylesAndMaskImage) {
  TBitmap* g = Glyph(clRed);
  list->AddMasked(g, clFuchsia);
  // The mask image: black where the image is, white elsewhere.
  list->Draw(canvasBmp->Canvas(), 0, 0, 0, dsNormal, itMask);
  EXPECT_EQ(Px(0, 0), clWhite);
  EXPECT_EQ(Px(8, 8), clBlack);
  // Selected blends half with the blend colour.
  list->SetBlendColor(clBlue);
  Clear(clSilver);
  list->Draw(canvasBmp->Canvas(), 0, 0, 0, dsSelected, itImage);
  // Colours are laid out as 0xBBGGRR: red 0x0000FF and blue 0xFF0000 at half each give 0x80 in
  // both outer bytes. The masked corner is not blended.
  EXPECT_EQ(Px(8, 8), static_cast<TColor>(0x800080));
  EXPECT_EQ(Px(0, 0), clSilver);
  g->Free();
}

TEST_F(ImageListTest, StripsReplaceDeleteMoveAndInsert) {
  TBitmap* strip = Glyph(clRed, 48);  // three images
  EXPECT_EQ(list->AddMasked(strip, clFuchsia), 0);
  EXPECT_EQ(list->Count(), 3);
  TBitmap* blue = Glyph(clBlue);
  TBitmap* green = Glyph(clGreen);
  // The order after each step, from three reds: replacing gives red, blue, red; inserting gives
  // green, red, blue, red; Move(0, 3) gives red, blue, red, green; Delete(1) leaves red, red,
  // green.
  list->ReplaceMasked(1, blue, clFuchsia);
  list->InsertMasked(0, green, clFuchsia);
  ASSERT_EQ(list->Count(), 4);
  // Reads image i back through a temporary bitmap and returns the colour at 8,8, which lies inside
  // the glyph's square.
  auto colourOf = [&](int i) {
    TBitmap* b = new TBitmap();
    EXPECT_TRUE(list->GetBitmap(i, b));
    TColor c = b->Canvas()->Pixels(8, 8);
    EXPECT_EQ(b->Canvas()->Pixels(0, 0), clWhite);  // transparent onto a new bitmap
    b->Free();
    return c;
  };
  EXPECT_EQ(colourOf(0), clGreen);
  EXPECT_EQ(colourOf(2), clBlue);
  list->Move(0, 3);
  EXPECT_EQ(colourOf(3), clGreen);
  EXPECT_EQ(colourOf(1), clBlue);
  list->Delete(1);
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(colourOf(1), clRed);
  EXPECT_EQ(colourOf(2), clGreen);
  EXPECT_THROW(list->Delete(3), EInvalidOperation);
  // In the ImageList_Remove call, -1 means all images; the class method refuses it as out of range
  // instead.
  EXPECT_THROW(list->Delete(-1), EInvalidOperation);
  EXPECT_EQ(list->Count(), 3);  // -1 does not empty the list
  EXPECT_THROW(list->Replace(7, blue, nullptr), EInvalidOperation);
  TBitmap* none = new TBitmap();
  // An index out of range is reported here by the return value, not by an exception as in Delete
  // and Replace.
  EXPECT_FALSE(list->GetBitmap(5, none));
  // A new size removes the images.
  list->SetWidth(20);
  EXPECT_EQ(list->Count(), 0);
  for (TObject* o : std::initializer_list<TObject*>{strip, blue, green, none}) o->Free();
}

TEST_F(ImageListTest, AddWithMaskBitmapAndIcons) {
  TBitmap* img = Glyph(clRed);
  TBitmap* mask = new TBitmap();
  mask->SetSize(16, 16);
  mask->Canvas()->Brush()->SetColor(clBlack);
  // Black in a mask means opaque. The right half stays the white of a new bitmap and hides the
  // image there.
  mask->Canvas()->FillRect(TRect(0, 0, 8, 16));  // left half shows
  mask->SetMonochrome(true);
  EXPECT_EQ(list->Add(img, mask), 0);
  list->Draw(canvasBmp->Canvas(), 0, 0, 0);
  // Add takes no key colour, so fuchsia is an ordinary colour here and is drawn wherever the mask
  // lets it through.
  EXPECT_EQ(Px(1, 1), clFuchsia);
  EXPECT_EQ(Px(12, 1), clSilver);
  EXPECT_EQ(Px(6, 6), clRed);
  // An icon through the list and back.
  TIcon* icon = new TIcon();
  list->GetIcon(0, icon);
  EXPECT_EQ(icon->Width(), 16);
  // The icon is appended as image 1, and the checks below show that its half mask survived the
  // round trip.
  EXPECT_EQ(list->AddIcon(icon), 1);
  Clear(clSilver);
  list->Draw(canvasBmp->Canvas(), 0, 0, 1);
  EXPECT_EQ(Px(1, 1), clFuchsia);
  EXPECT_EQ(Px(12, 1), clSilver);
  for (TObject* o : std::initializer_list<TObject*>{img, mask, icon}) o->Free();
}

TEST_F(ImageListTest, ChangeLinksAreTold) {
  TChangeLink* a = new TChangeLink();
  TChangeLink* b = new TChangeLink();
  int na = 0, nb = 0, own = 0;
  a->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, list);
    ++na;
  };
  b->OnChange = [&](TObject*) { ++nb; };
  list->OnChange = [&](TObject*) { ++own; };
  list->RegisterChanges(a);
  list->RegisterChanges(b);
  EXPECT_EQ(a->Sender(), list);
  TBitmap* g = Glyph(clRed);
  list->AddMasked(g, clFuchsia);
  EXPECT_EQ(na, 1);
  EXPECT_EQ(nb, 1);
  EXPECT_EQ(own, 1);
  // Inside an update, one notice at the end.
  list->BeginUpdate();
  list->AddMasked(g, clFuchsia);
  list->AddMasked(g, clFuchsia);
  // Updates nest: the inner EndUpdate tells nobody, and only the outermost one sends the single
  // notice for two additions and a deletion.
  list->BeginUpdate();
  list->Delete(0);
  list->EndUpdate();
  EXPECT_EQ(na, 1);
  list->EndUpdate();
  EXPECT_EQ(na, 2);
  EXPECT_EQ(own, 2);
  list->UnRegisterChanges(b);
  EXPECT_EQ(b->Sender(), nullptr);
  list->Clear();
  EXPECT_EQ(na, 3);
  EXPECT_EQ(nb, 2);
  // A link freed first leaves the list; a list freed first lets go of its links.
  b->Free();
  // The new link is freed while still registered, so the Clear below would reach a dead object if
  // the link did not take itself off the list. Link a gets exactly one more notice, although the
  // list was already empty.
  list->RegisterChanges(b = new TChangeLink());
  b->Free();
  list->Clear();
  EXPECT_EQ(na, 4);
  list->Free();
  // TearDown frees list, so the freed pointer must be replaced.
  list = new TImageList(nullptr);
  EXPECT_EQ(a->Sender(), nullptr);
  a->Free();
  g->Free();
}

class TListOwner : public TComponent {
  BRI_CLASS(TListOwner, TComponent)
 public:
  using TComponent::TComponent;
  // Passes on each owned component, so that the image list is written as an object nested in its
  // owner.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent*) override {
    for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
  }
};

TEST_F(ImageListTest, StoredInFormResources) {
  RegisterGraphicsClasses();
  TListOwner* owner = new TListOwner(nullptr);
  owner->SetName("Owner");
  TImageList* images = new TImageList(owner);
  images->SetName("Images");
  // The size is set before any image is added, because changing it removes the images.
  images->SetWidth(10);
  images->SetHeight(9);
  TBitmap* g = new TBitmap();
  g->SetSize(50, 9);
  g->Canvas()->Brush()->SetColor(clOlive);
  g->Canvas()->FillRect(TRect(0, 0, 50, 9));
  for (int i = 0; i < 5; ++i) {
    // Each 10 x 9 cell gets its own grey, from 0x101010 to 0x505050, so a lost or reordered image
    // shows up after reading.
    g->Canvas()->Brush()->SetColor(static_cast<TColor>(0x101010 * (i + 1)));
    g->Canvas()->FillRect(TRect(i * 10 + 2, 2, i * 10 + 8, 7));
  }
  images->AddMasked(g, clOlive);
  images->SetBkColor(clWhite);
  images->Overlay(4, 0);
  std::string text = WriteComponentToText(owner);
  EXPECT_NE(text.find("object Images: TImageList"), std::string::npos) << text;
  EXPECT_NE(text.find("Bitmap = {"), std::string::npos);

  TListOwner* back = new TListOwner(nullptr);
  ReadComponentFromText(back, text, "owner.form");
  auto* read = dynamic_cast<TImageList*>(back->FindComponent("Images"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Width(), 10);
  EXPECT_EQ(read->Height(), 9);
  ASSERT_EQ(read->Count(), 5);
  EXPECT_EQ(read->BkColor(), clWhite);
  // With the stored white background, masked pixels would be painted white; clNone lets the silver
  // canvas show at 0,0.
  read->SetBkColor(clNone);
  for (int i = 0; i < 5; ++i) {
    Clear(clSilver);
    read->Draw(canvasBmp->Canvas(), 0, 0, i);
    EXPECT_EQ(Px(4, 4), static_cast<TColor>(0x101010 * (i + 1))) << i;
    EXPECT_EQ(Px(0, 0), clSilver) << i;
  }
  // The stream form itself refuses what it does not know.
  TMemoryStream* ms = new TMemoryStream();
  ms->WriteAnsi("XX and then some bytes that are no image list");
  // Writing leaves the position at the end, so it is rewound for the reader to meet the wrong
  // leading bytes.
  ms->SetPosition(0);
  EXPECT_EQ(ImageList_Read(ms), nullptr);
  // The two image lists are missing here because their owners free them.
  for (TObject* o : std::initializer_list<TObject*>{owner, back, g, ms}) o->Free();
}

TEST(ImageListApi, HandlesAndOverlays) {
  HIMAGELIST h = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 1);
  ASSERT_NE(h, nullptr);
  TBitmap* a = new TBitmap();
  a->SetSize(8, 8);
  a->Canvas()->Brush()->SetColor(clRed);
  a->Canvas()->FillRect(TRect(0, 0, 8, 8));
  TBitmap* o = new TBitmap();
  o->SetSize(8, 8);
  o->Canvas()->Brush()->SetColor(clWhite);
  o->Canvas()->FillRect(TRect(0, 0, 8, 8));
  o->Canvas()->SetPixels(7, 7, clBlue);
  EXPECT_EQ(ImageList_Add(h, a->Handle(), nullptr), 0);
  // Only the blue pixel at 7,7 differs from the key, so this image is transparent everywhere else.
  EXPECT_EQ(ImageList_AddMasked(h, o->Handle(), CLR_DEFAULT), 1);  // top-left white is the key
  EXPECT_TRUE(ImageList_SetOverlayImage(h, 1, 1));
  TBitmap* d = new TBitmap();
  d->SetSize(8, 8);
  // Draws image 0 with overlay 1, which is image 1, on top: red everywhere but the blue corner.
  // Zero width and height mean the full image size.
  ImageList_DrawEx(h, 0, d->Canvas()->Handle(), 0, 0, 0, 0, CLR_NONE, CLR_DEFAULT, ILD_NORMAL | INDEXTOOVERLAYMASK(1));
  EXPECT_EQ(d->Canvas()->Pixels(0, 0), clRed);
  EXPECT_EQ(d->Canvas()->Pixels(7, 7), clBlue);
  IMAGEINFO info{};
  ASSERT_TRUE(ImageList_GetImageInfo(h, 1, &info));
  // Images lie side by side in the list's bitmap, so image 1 starts at x = 8.
  EXPECT_EQ(info.rcImage, TRect(8, 0, 16, 8));
  EXPECT_FALSE(ImageList_GetImageInfo(h, 2, &info));
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(h, &cx, &cy));
  EXPECT_EQ(cx, 8);
  HIMAGELIST copy = ImageList_Duplicate(h);
  // Emptying the original leaves the duplicate with both of its images.
  EXPECT_TRUE(ImageList_Remove(h, -1));
  EXPECT_EQ(ImageList_GetImageCount(h), 0);
  EXPECT_EQ(ImageList_GetImageCount(copy), 2);
  EXPECT_TRUE(ImageList_Destroy(h));
  EXPECT_FALSE(ImageList_Destroy(h));  // a stale handle is refused, not followed
  EXPECT_EQ(ImageList_GetImageCount(h), 0);
  ImageList_Destroy(copy);
  for (TObject* x : std::initializer_list<TObject*>{a, o, d}) x->Free();
}

}  // namespace

// Bitmaps (transparency, sizes, BMP streams, scan lines, resources), icons, JPEG images
// and pictures, including their storage in form resources.
#include "platform/core/formres.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/jpeg.h"
#include "platform/win/winuser.h"
#include "tests/support/jpeg.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// A w x h bitmap filled with bg and a square of fg at (x, y, size).
TBitmap* MakeBitmap(int w, int h, TColor bg, TColor fg = clNone, TRect square = TRect()) {
  // The caller owns the bitmap and must Free it.
  TBitmap* b = new TBitmap();
  b->SetSize(w, h);
  b->Canvas()->Brush()->SetColor(bg);
  b->Canvas()->FillRect(TRect(0, 0, w, h));
  // clNone means no square, so the empty default rectangle is not used. A caller that passes fg
  // must pass square too.
  if (fg != clNone) {
    b->Canvas()->Brush()->SetColor(fg);
    b->Canvas()->FillRect(square);
  }
  // The canvas brush keeps the last colour set: fg if a square was drawn, otherwise bg. Tests
  // below count on it when they call FillRect without choosing a colour, or grow a bitmap and look
  // at the new pixels.
  return b;
}

// Every pixel of two graphics drawn on white bitmaps of their size is the same.
bool SamePixels(TBitmap* a, TBitmap* b) {
  // Unequal sizes end the comparison here, so the loops read pixels that both bitmaps have.
  // Colours are compared, not pixel formats: a 24-bit and a 32-bit bitmap can be the same. Two
  // bitmaps without pixels, equal in size, also count as the same.
  if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if (a->Canvas()->Pixels(x, y) != b->Canvas()->Pixels(x, y)) return false;
  return true;
}

// Compares the three colour bytes one by one, ignoring bits 24 to 31. The tolerance is inclusive
// and applies to a single channel, not to the sum: with 24, 0x0000FF and 0x1818E7 are near, as
// their bytes differ by 24, 24 and 24. JPEG tests need it because the coding loses exact colours.
bool Near(TColor a, TColor b, int tolerance) {
  for (int sh = 0; sh < 24; sh += 8)
    if (std::abs(((a >> sh) & 0xFF) - ((b >> sh) & 0xFF)) > tolerance) return false;
  return true;
}

TEST(Bitmap, TransparentDrawLeavesTheTransparentColourAlone) {
  // Drawn at (4, 4), the 8 x 8 source covers pixels 4 to 11 of the target and its blue square 6 to
  // 9. So (4, 4) and (11, 11) are key-coloured corners, and (7, 7) is inside the square.
  TBitmap* src = MakeBitmap(8, 8, clFuchsia, clBlue, TRect(2, 2, 6, 6));
  TBitmap* dst = MakeBitmap(20, 20, clLime);
  // tmAuto: the bottom-left pixel.
  EXPECT_EQ(src->TransparentMode(), tmAuto);
  EXPECT_EQ(src->TransparentColor(), clFuchsia);
  src->SetTransparent(true);
  dst->Canvas()->Draw(4, 4, src);
  TCanvas* c = dst->Canvas();
  EXPECT_EQ(c->Pixels(4, 4), clLime);
  EXPECT_EQ(c->Pixels(11, 11), clLime);
  EXPECT_EQ(c->Pixels(7, 7), clBlue);
  // The two corners are samples; this count over the whole target shows that no key pixel was
  // painted anywhere, the edge of the square included.
  int fuchsia = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) fuchsia += c->Pixels(x, y) == clFuchsia;
  EXPECT_EQ(fuchsia, 0);
  // tmFixed: a colour of choice.
  src->SetTransparentColor(clBlue);
  // Choosing a colour also switches the mode, without a call to SetTransparentMode.
  EXPECT_EQ(src->TransparentMode(), tmFixed);
  // With blue as the key the roles swap: the fuchsia frame is now painted and the square is left
  // out.
  c->Draw(4, 4, src);
  EXPECT_EQ(c->Pixels(7, 7), clBlue);  // unchanged: it was blue before
  EXPECT_EQ(c->Pixels(4, 4), clFuchsia);
  // Going back to tmAuto drops the chosen blue; the colour comes from the bottom-left pixel again.
  src->SetTransparentMode(tmAuto);
  EXPECT_EQ(src->TransparentColor(), clFuchsia);
  // Stretched, the key still stays out.
  c->Brush()->SetColor(clLime);
  // Wipes the blue and fuchsia left by the draws above, which would otherwise hide what the
  // stretched draw does.
  c->FillRect(TRect(0, 0, 20, 20));
  // Scaled by two, the square at 2 to 5 lands on 4 to 11, so (8, 8) is inside it and (1, 1) is in
  // the key-coloured frame.
  c->StretchDraw(TRect(0, 0, 16, 16), src);
  EXPECT_EQ(c->Pixels(1, 1), clLime);
  EXPECT_EQ(c->Pixels(8, 8), clBlue);
  src->Free();
  dst->Free();
}

TEST(Bitmap, MaskOfTheTransparentColour) {
  TBitmap* b = MakeBitmap(6, 6, clFuchsia, clRed, TRect(1, 1, 3, 3));
  HBITMAP m = b->MaskHandle();
  // The mask comes as a bare bitmap handle, so its pixels are read from the surface behind it. The
  // checks cut off the top byte, which is not part of the colour.
  TSurface* s = GetBitmapSurface(m);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Row(0)[0] & 0xFFFFFF, 0xFFFFFFu);  // transparent: white
  EXPECT_EQ(s->Row(2)[2] & 0xFFFFFF, 0u);
  // Unlike MaskHandle, Mask changes the bitmap itself: pixels of the given colour become white and
  // the others black. Red at (2, 2) therefore turns white, and the fuchsia at (0, 0) black.
  b->Mask(clRed);
  EXPECT_TRUE(b->Monochrome());
  EXPECT_EQ(b->Canvas()->Pixels(2, 2), clWhite);
  EXPECT_EQ(b->Canvas()->Pixels(0, 0), clBlack);
  b->Free();
}

TEST(Bitmap, SetSizeKeepsThePixelsAndFillsWithTheBrush) {
  TBitmap* b = MakeBitmap(4, 4, clRed);
  int changes = 0;
  // Attached after the bitmap is made, so the fills in MakeBitmap are not counted.
  b->OnChange = [&](TObject*) { ++changes; };
  b->SetWidth(6);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b->Canvas()->Pixels(3, 3), clRed);
  EXPECT_EQ(b->Canvas()->Brush()->Color(), clRed);
  EXPECT_EQ(b->Canvas()->Pixels(5, 3), clRed);  // the brush is still red
  // Set before the bitmap grows, because new rows take the brush colour at the time of the resize.
  // Rows 4 to 7 are new here, and (3, 7) is in the last of them.
  b->Canvas()->Brush()->SetColor(clWhite);
  b->SetHeight(8);
  EXPECT_EQ(b->Canvas()->Pixels(3, 7), clWhite);
  // One zero dimension is enough to empty the bitmap and give up its handle, though the height is
  // still 8.
  b->SetSize(0, 8);
  EXPECT_TRUE(b->Empty());
  EXPECT_EQ(b->Handle(), nullptr);
  b->Free();
}

TEST(Bitmap, AssignMakesAnIndependentCopy) {
  TBitmap* a = MakeBitmap(5, 5, clGreen);
  a->SetTransparent(true);
  a->SetTransparentColor(clGreen);
  TBitmap* b = new TBitmap();
  b->Assign(a);
  EXPECT_NE(b->Handle(), a->Handle());
  EXPECT_TRUE(SamePixels(a, b));
  EXPECT_TRUE(b->Transparent());
  EXPECT_EQ(b->TransparentColor(), clGreen);
  // Written to the source after the copy: if the two shared their pixels, the red would show in b
  // as well.
  a->Canvas()->SetPixels(0, 0, clRed);
  EXPECT_EQ(b->Canvas()->Pixels(0, 0), clGreen);
  // Assigning null clears the bitmap and is not an error.
  b->Assign(nullptr);
  EXPECT_TRUE(b->Empty());
  a->Free();
  b->Free();
}

TEST(Bitmap, BmpStreamRoundTrips) {
  // An odd width tests the row padding; two bitmaps in one stream test that reading
  // stops at the end of the first.
  TBitmap* a = MakeBitmap(7, 5, clWhite, clNavy, TRect(1, 1, 4, 3));
  // The three bytes differ, so swapped colour channels would show. The pixel is the last of its
  // row, right before the padding: 7 pixels of 3 bytes make 21, padded to 24.
  a->Canvas()->SetPixels(6, 4, static_cast<TColor>(0x123456));
  TBitmap* mono = MakeBitmap(9, 3, clWhite, clBlack, TRect(0, 0, 3, 3));
  mono->SetMonochrome(true);
  TMemoryStream* ms = new TMemoryStream();
  a->SaveToStream(ms);
  // Where the second bitmap begins; the first load must stop exactly here, or the second one
  // starts in the wrong place.
  int64_t first = ms->Position();
  mono->SaveToStream(ms);
  ms->SetPosition(0);

  TBitmap* b = new TBitmap();
  b->LoadFromStream(ms);
  EXPECT_EQ(ms->Position(), first);
  EXPECT_EQ(b->PixelFormat(), pf24bit);
  EXPECT_TRUE(SamePixels(a, b));
  TBitmap* m = new TBitmap();
  m->LoadFromStream(ms);
  EXPECT_TRUE(m->Monochrome());
  EXPECT_EQ(m->PixelFormat(), pf1bit);
  EXPECT_TRUE(SamePixels(mono, m));

  // The pixel format chooses the bits written.
  a->SetPixelFormat(pf32bit);
  ms->Clear();
  a->SaveToStream(ms);
  ms->SetPosition(0);
  b->LoadFromStream(ms);
  EXPECT_EQ(b->PixelFormat(), pf32bit);
  EXPECT_TRUE(SamePixels(a, b));

  ms->Clear();
  ms->WriteAnsi("not a bitmap at all");
  ms->SetPosition(0);
  // The text lacks the "BM" that a BMP file starts with.
  EXPECT_THROW(b->LoadFromStream(ms), EInvalidGraphic);
  EXPECT_TRUE(SamePixels(a, b));  // a failed load leaves the bitmap as it was

  // The list is typed as TObject* because the objects are of different classes.
  for (TObject* o : std::initializer_list<TObject*>{a, b, m, mono, ms}) o->Free();
}

// A BMP more than 46,340 pixels long overflowed an int when stretched onto a canvas
// (UndefinedBehaviorSanitizer), opaque or transparent.
TEST(Bitmap, AVeryLongBmpStretchesOntoACanvas) {
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "tall");
    // 46341 is the first length whose square passes the int limit: 46341 * 46341 = 2,147,488,281
    // against 2,147,483,647, while 46340 * 46340 = 2,147,395,600 still fits.
    const int w = wide ? 46341 : 1, h = wide ? 1 : 46341;
    // The first half is red and the second blue, so the two opposite corners of the stretched
    // result tell whether the whole length was mapped.
    TBitmap* src = MakeBitmap(w, h, clRed, clBlue, wide ? TRect(w / 2, 0, w, 1) : TRect(0, h / 2, 1, h));
    TMemoryStream* ms = new TMemoryStream();
    src->SaveToStream(ms);
    ms->SetPosition(0);
    TBitmap* read = new TBitmap();
    read->LoadFromStream(ms);
    ASSERT_EQ(read->Width(), w);
    TBitmap* dst = MakeBitmap(40, 40, clWhite);
    dst->Canvas()->StretchDraw(TRect(0, 0, 40, 40), read);
    EXPECT_EQ(dst->Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(dst->Canvas()->Pixels(39, 39), clBlue);
    // The brush of dst is still white from MakeBitmap, so this clears the opaque result before the
    // transparent draw.
    dst->Canvas()->FillRect(TRect(0, 0, 40, 40));
    // With red as the key, the first half must leave the white target showing and the second half
    // is painted as before.
    read->SetTransparentColor(clRed);
    read->SetTransparent(true);
    dst->Canvas()->StretchDraw(TRect(0, 0, 40, 40), read);
    EXPECT_EQ(dst->Canvas()->Pixels(0, 0), clWhite);
    EXPECT_EQ(dst->Canvas()->Pixels(39, 39), clBlue);
    for (TObject* o : std::initializer_list<TObject*>{src, ms, read, dst}) o->Free();
  }
}

TEST(Bitmap, ScanLinesOf32BitBitmaps) {
  TBitmap* b = MakeBitmap(4, 3, clWhite);
  // Direct access to the rows needs this format; the same call throws further down, once the
  // bitmap is 24-bit.
  b->SetPixelFormat(pf32bit);
  auto* row = static_cast<uint32_t*>(b->ScanLine(2));
  // A row holds blue in its low byte, while a TColor holds red there, so the word 0xFF0000FF reads
  // back as clBlue, not clRed.
  row[1] = 0xFF0000FFu;  // blue in 0xAARRGGBB
  EXPECT_EQ(b->Canvas()->Pixels(1, 2), clBlue);
  // Rows run from 0 to 2 in a bitmap 3 high, counted from the top; the row just past either end is
  // refused.
  EXPECT_THROW(b->ScanLine(3), EInvalidGraphicOperation);
  EXPECT_THROW(b->ScanLine(-1), EInvalidGraphicOperation);
  b->SetPixelFormat(pf24bit);
  EXPECT_THROW(b->ScanLine(0), EInvalidGraphicOperation);
  b->Free();
}

TEST(Bitmap, DormantKeepsThePixels) {
  TBitmap* b = MakeBitmap(5, 5, clTeal, clMaroon, TRect(1, 1, 2, 2));
  b->Canvas()->TextWidth("x");  // the canvas holds a DC on the bitmap
  b->Dormant();
  // Checked before the pixels are read, since reading them through the canvas needs the image
  // back.
  EXPECT_FALSE(b->HandleAllocated());
  EXPECT_EQ(b->Width(), 5);
  EXPECT_EQ(b->Canvas()->Pixels(1, 1), clMaroon);
  EXPECT_EQ(b->Canvas()->Pixels(3, 3), clTeal);
  b->Free();
}

// Bitmap resources live as long as the program.
const std::vector<uint8_t>& ResourceBytes(bool bare) {
  // Filled once, on the first call, and not changed afterwards. RegisterResource is handed bare
  // pointers into these vectors, so a later assignment or a shorter lifetime could leave it with
  // dangling data.
  static std::vector<uint8_t> file, dib;
  if (file.empty()) {
    TBitmap* b = MakeBitmap(10, 9, clOlive, clRed, TRect(2, 2, 5, 5));
    TMemoryStream* ms = new TMemoryStream();
    b->SaveToStream(ms);
    auto* p = static_cast<const uint8_t*>(ms->Memory());
    file.assign(p, p + ms->Size());
    // Skips the 14-byte file header of a BMP, leaving the form in which Windows keeps bitmaps in
    // resources. Loading has to accept both.
    dib.assign(file.begin() + 14, file.end());
    ms->Free();
    b->Free();
  }
  return bare ? dib : file;
}

TEST(Bitmap, LoadFromResourceName) {
  RegisterResource("BITMAP", "TESTGLYPH", ResourceBytes(false).data(), ResourceBytes(false).size());
  RegisterResource("BITMAP", "TESTDIB", ResourceBytes(true).data(), ResourceBytes(true).size());
  // The second name is registered in capitals and asked for in small letters, so the lookup must
  // ignore case.
  for (const char* name : {"TESTGLYPH", "testdib"}) {
    TBitmap* b = new TBitmap();
    b->LoadFromResourceName(nullptr, name);
    EXPECT_EQ(b->Width(), 10) << name;
    EXPECT_EQ(b->Height(), 9) << name;
    EXPECT_EQ(b->Canvas()->Pixels(3, 3), clRed) << name;
    EXPECT_EQ(b->TransparentColor(), clOlive) << name;
    b->Free();
  }
  TBitmap* b = new TBitmap();
  // Written out instead of EXPECT_THROW because the message is checked too; ADD_FAILURE catches
  // the case where nothing is thrown.
  try {
    b->LoadFromResourceName(nullptr, "NOSUCHGLYPH");
    ADD_FAILURE() << "no exception";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource NOSUCHGLYPH not found");
  }
  b->Free();
  // LoadBitmap reaches the same resources once the classes are registered.
  RegisterGraphicsClasses();
  HBITMAP h = LoadBitmap(reinterpret_cast<HINSTANCE>(1), "TESTGLYPH");
  ASSERT_NE(h, nullptr);
  BITMAP bm{};
  GetObjectA(h, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 10);
  // This handle belongs to no TBitmap, so the test deletes it itself.
  DeleteObject(h);
}

TEST(Icon, IcoRoundTripAndTransparentDraw) {
  TBitmap* img = MakeBitmap(16, 16, clBlack, clRed, TRect(4, 4, 12, 12));
  // The mask is white where the target shows through and black where the icon is opaque. The image
  // is black under the white part, so that combining the two leaves the target unchanged there.
  TBitmap* mask = MakeBitmap(16, 16, clWhite, clBlack, TRect(4, 4, 12, 12));
  mask->SetMonochrome(true);
  TIcon* icon = new TIcon();
  icon->SetImage(img->Handle(), mask->Handle());
  EXPECT_EQ(icon->Width(), 16);
  TMemoryStream* ms = new TMemoryStream();
  icon->SaveToStream(ms);
  // Four bytes that do not belong to the icon, to show where the reader stops.
  ms->WriteAnsi("tail");
  ms->SetPosition(0);
  TIcon* back = new TIcon();
  back->LoadFromStream(ms);
  EXPECT_EQ(ms->Size() - ms->Position(), 4);  // the bytes after the icon stay unread
  EXPECT_EQ(back->Width(), 16);
  EXPECT_EQ(back->Height(), 16);
  TBitmap* dst = MakeBitmap(20, 20, clLime);
  dst->Canvas()->Draw(2, 2, back);
  EXPECT_EQ(dst->Canvas()->Pixels(2, 2), clLime);
  EXPECT_EQ(dst->Canvas()->Pixels(8, 8), clRed);
  // Saved again, an icon read from a file gives the file's bytes.
  TMemoryStream* again = new TMemoryStream();
  back->SaveToStream(again);
  // The stream still ends with the 4 bytes of "tail", which are not part of the icon.
  EXPECT_EQ(again->Size(), ms->Size() - 4);
  EXPECT_EQ(std::memcmp(again->Memory(), ms->Memory(), static_cast<size_t>(again->Size())), 0);
  // The window manager's icon handle, and back.
  HICON h = back->Handle();
  ASSERT_NE(h, nullptr);
  TIcon* fromHandle = new TIcon();
  // A copy, so that back and fromHandle do not share one handle when both are freed.
  fromHandle->SetHandle(CopyIcon(h));
  dst->Canvas()->Draw(0, 0, fromHandle);
  EXPECT_EQ(dst->Canvas()->Pixels(0, 0), clLime);
  EXPECT_EQ(dst->Canvas()->Pixels(6, 6), clRed);
  // An icon has the size of its image and cannot be resized.
  EXPECT_THROW(fromHandle->SetWidth(32), EInvalidGraphicOperation);

  ms->Clear();
  ms->WriteAnsi("bogus icon data");
  ms->SetPosition(0);
  EXPECT_THROW(back->LoadFromStream(ms), EInvalidGraphic);
  for (TObject* o : std::initializer_list<TObject*>{img, mask, icon, back, dst, fromHandle, ms, again}) o->Free();
}

TEST(Jpeg, StreamRoundTripScaleAndGrayscale) {
  // Odd sizes make the rounding visible when scaled: 33 / 2 gives 17, 17 / 2 gives 9 and 33 / 8
  // gives 5. The colours meet at x = 17, and the pixels sampled below, 4 and 28, lie well away
  // from that edge, where JPEG blurs.
  TBitmap* src = MakeBitmap(33, 17, clRed, clBlue, TRect(17, 0, 33, 17));
  TJPEGImage* jpg = new TJPEGImage();
  jpg->Assign(src);
  jpg->SetCompressionQuality(95);
  TMemoryStream* ms = new TMemoryStream();
  jpg->SaveToStream(ms);
  ASSERT_GT(ms->Size(), 100);
  ms->SetPosition(0);
  TJPEGImage* back = new TJPEGImage();
  back->LoadFromStream(ms);
  EXPECT_EQ(back->Width(), 33);
  EXPECT_EQ(back->Height(), 17);
  TBitmap* out = new TBitmap();
  out->Assign(back);
  EXPECT_EQ(out->Width(), 33);
  EXPECT_TRUE(Near(out->Canvas()->Pixels(4, 8), clRed, 24));
  EXPECT_TRUE(Near(out->Canvas()->Pixels(28, 8), clBlue, 24));

  back->SetScale(jsHalf);
  EXPECT_EQ(back->Width(), 17);  // rounded up
  EXPECT_EQ(back->Height(), 9);
  back->SetScale(jsEighth);
  out->Assign(back);
  EXPECT_EQ(out->Width(), 5);
  // Back to full size first: at an eighth the picture is 5 wide and 3 high, and (4, 8) would lie
  // outside it. The width of 33 checked at the end relies on this too.
  back->SetScale(jsFullSize);
  back->SetGrayscale(true);
  out->Assign(back);
  TColor g = out->Canvas()->Pixels(4, 8);
  // A pixel is grey when its red, green and blue bytes are equal; the level itself is left open.
  EXPECT_EQ(g & 0xFF, (g >> 8) & 0xFF);
  EXPECT_EQ(g & 0xFF, (g >> 16) & 0xFF);

  // Drawn onto a canvas.
  TBitmap* dst = MakeBitmap(40, 20, clWhite);
  dst->Canvas()->Draw(0, 0, back);
  EXPECT_FALSE(dst->Canvas()->Pixels(4, 8) == clWhite);
  EXPECT_THROW(back->SetWidth(3), EInvalidGraphicOperation);

  ms->Clear();
  // Starts like a BMP, but the reader must still refuse it, with the JPEG class's own exception.
  ms->WriteAnsi("BM not a jpeg");
  ms->SetPosition(0);
  EXPECT_THROW(back->LoadFromStream(ms), EJPEG);
  EXPECT_EQ(back->Width(), 33);  // unchanged by the failed load
  for (TObject* o : std::initializer_list<TObject*>{src, jpg, ms, back, out, dst}) o->Free();
}

// A picture the coder refused was decoded again at every paint, each time in vain.
TEST(Jpeg, APictureThatFailsIsDecodedOnceNotAtEveryPaint) {
  auto load = [](TJPEGImage* jpg, const std::vector<uint8_t>& data) {
    TMemoryStream* ms = new TMemoryStream();
    ms->WriteBuffer(data.data(), static_cast<LongInt>(data.size()));
    ms->SetPosition(0);
    jpg->LoadFromStream(ms);
    // The stream is gone before the picture is drawn, so the image must hold its own copy of the
    // data.
    ms->Free();
  };
  TJPEGImage* jpg = new TJPEGImage();
  // Loading does not throw, and the width is known, although the pixels cannot be decoded; the
  // failure comes up only when they are needed.
  load(jpg, testsupport::JpegFailingAfterItsRows(16, 12));
  EXPECT_EQ(jpg->Width(), 16);
  TBitmap* dst = MakeBitmap(40, 20, clWhite);
  // The counter covers the whole program, so the test looks at differences from this value.
  const int before = testsupport::JpegDecodersStarted();
  // Six draws in all, of two kinds; the first one tries to decode and the other five must remember
  // the failure.
  for (int i = 0; i < 3; ++i) {
    dst->Canvas()->Draw(0, 0, jpg);
    dst->Canvas()->StretchDraw(TRect(0, 0, 40, 20), jpg);
  }
  EXPECT_EQ(testsupport::JpegDecodersStarted() - before, 1);
  // Inside the 16 x 12 picture, yet still white: a picture that fails paints nothing, and drawing
  // it does not throw.
  EXPECT_EQ(dst->Canvas()->Pixels(8, 6), clWhite);
  // Asked for, the bitmap still says why; another scale or grayscale reads the same data.
  EXPECT_THROW(jpg->Bitmap(), EJPEG);
  jpg->SetScale(jsHalf);
  jpg->SetGrayscale(true);
  dst->Canvas()->Draw(0, 0, jpg);
  EXPECT_EQ(testsupport::JpegDecodersStarted() - before, 1);
  // New data is tried afresh.
  load(jpg, testsupport::JpegOfGreySteps(16, 12));
  dst->Canvas()->Draw(0, 0, jpg);
  EXPECT_EQ(testsupport::JpegDecodersStarted() - before, 2);
  // (1, 3) lies inside the picture at 16 x 12 and also at 8 x 6, should the half scale set above
  // still apply.
  EXPECT_NE(dst->Canvas()->Pixels(1, 3), clWhite);
  jpg->Free();
  dst->Free();
}

// The size of an enhanced metafile is its bounds' extent, which subtracted bounds from a
// file in an int: bounds far apart overflowed it; and a canvas drawing a graphic that
// large at a place added the two in an int (UndefinedBehaviorSanitizer).
TEST(Metafile, TheSizeOfAnEnhancedMetafileIsItsBoundsExtent) {
  TBitmap* canvas = MakeBitmap(8, 8, clWhite);
  const struct Case {
    // The bounds include their last pixel, so a width is right - left + 1: 96 + 3 + 1 = 100 in the
    // first case, and 1 for equal bounds. Reversed bounds give 0. In the fourth case 48 +
    // 2147483646 + 1 = 2147483695 is more than an int holds, and the size stops at 2147483647.
    int32_t left, top, right, bottom;
    int width, height;
  } cases[] = {
      {-3, 2, 96, 48, 100, 47},
      {0, 0, 0, 0, 1, 1},
      {10, 10, 5, 9, 0, 0},  // reversed: nothing
      {-2147483646, 0, 48, 2147483647, 2147483647, 2147483647},
      {2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1, 0, 0},
  };
  for (const Case& c : cases) {
    // An 88-byte header, zero except for the type, size, bounds and signature copied in below at
    // their offsets.
    std::string emf(88, '\0');
    const uint32_t type = 1, size = 88, signature = 0x464D4520;
    const int32_t bounds[] = {c.left, c.top, c.right, c.bottom};
    std::memcpy(&emf[0], &type, 4);
    std::memcpy(&emf[4], &size, 4);
    std::memcpy(&emf[8], bounds, sizeof bounds);
    std::memcpy(&emf[40], &signature, 4);
    TMemoryStream* ms = new TMemoryStream();
    ms->WriteBuffer(emf.data(), static_cast<LongInt>(emf.size()));
    ms->SetPosition(0);
    TMetafile* mf = new TMetafile();
    mf->LoadFromStream(ms);
    EXPECT_EQ(mf->Width(), c.width) << c.left << ".." << c.right;
    EXPECT_EQ(mf->Height(), c.height) << c.top << ".." << c.bottom;
    // No pixel is checked: the draws must merely get through. At x = 3 a width of 2147483647 puts
    // the right edge beyond the range of an int; the second draw starts left of and above the
    // canvas.
    canvas->Canvas()->Draw(3, 2, mf);
    canvas->Canvas()->Draw(-3, -2, mf);
    mf->Free();
    ms->Free();
  }
  canvas->Free();
}

// A component with a picture, a glyph and owned image lists, written and read as a
// form resource.
class TPictureHolder : public TComponent {
  BRI_CLASS(TPictureHolder, TComponent)
 public:
  explicit TPictureHolder(TComponent* AOwner) : TComponent(AOwner) {}
  // The picture and the glyph are not components, so the owner mechanism does not free them.
  ~TPictureHolder() override {
    picture_->Free();
    glyph_->Free();
  }
  TPicture* Picture() const { return picture_; }
  TBitmap* Glyph() const { return glyph_; }
  // Reports the owned components as children, which is how the form writer gets to them.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent*) override {
    for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
  }
  // Both properties are published through a getter alone, so a reader fills the existing objects
  // and does not replace them. They must exist from construction on, as the member initialisers
  // below ensure.
  static void Publish(TPublisher<TPictureHolder>& p) {
    p.Object("Picture", &TPictureHolder::Picture);
    p.Object("Glyph", &TPictureHolder::Glyph);
  }

 private:
  TPicture* picture_ = new TPicture();
  TBitmap* glyph_ = new TBitmap();
};

TEST(Picture, StoredInFormResourcesByGraphicClass) {
  // Must come before reading: the picture's data names its graphic class, and the reader has to
  // find that class by name.
  RegisterGraphicsClasses();
  TPictureHolder* h = new TPictureHolder(nullptr);
  h->SetName("Holder");
  TBitmap* glyph = MakeBitmap(6, 4, clYellow, clPurple, TRect(0, 0, 2, 2));
  h->Glyph()->Assign(glyph);
  TJPEGImage* jpg = new TJPEGImage();
  jpg->Assign(glyph);
  // The picture has to keep its own copy, since jpg is freed separately at the end.
  h->Picture()->SetGraphic(jpg);
  std::string text = WriteComponentToText(h);
  EXPECT_NE(text.find("Picture.Data = {"), std::string::npos) << text;
  EXPECT_NE(text.find("Glyph.Data = {"), std::string::npos) << text;

  TPictureHolder* r = new TPictureHolder(nullptr);
  ReadComponentFromText(r, text, "holder.form");
  ASSERT_NE(r->Picture()->Graphic(), nullptr);
  EXPECT_EQ(r->Picture()->Graphic()->ClassName(), "TJPEGImage");
  EXPECT_EQ(r->Picture()->Width(), 6);
  // The glyph is compared pixel by pixel because it is stored without loss; for the JPEG above,
  // class and width have to do.
  EXPECT_TRUE(SamePixels(glyph, r->Glyph()));

  // An empty picture is not written; a picture of an unknown class reads as empty.
  h->Picture()->SetGraphic(nullptr);
  text = WriteComponentToText(h);
  EXPECT_EQ(text.find("Picture.Data"), std::string::npos);
  TPictureHolder* u = new TPictureHolder(nullptr);
  // Gives the picture something to lose, so that the null graphic afterwards shows that reading
  // cleared it.
  u->Picture()->Bitmap()->SetSize(3, 3);
  // The class name "TNoGraphic" (10 bytes) and nothing else.
  ReadComponentFromText(u, "object Holder: TPictureHolder\n  Picture.Data = {0A544E6F47726170686963}\nend\n", "u.form");
  EXPECT_EQ(u->Picture()->Graphic(), nullptr);
  for (TObject* o : std::initializer_list<TObject*>{h, glyph, jpg, r, u}) o->Free();
}

TEST(Picture, FilesByExtensionAndForcedTypes) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("bri_pic_" + std::to_string(getpid()));
  fs::create_directories(dir);
  TBitmap* src = MakeBitmap(12, 8, clAqua, clMaroon, TRect(0, 0, 6, 8));
  src->SaveToFile((dir / "a.bmp").string());
  TJPEGImage* jpg = new TJPEGImage();
  jpg->Assign(src);
  // The capital extension checks that both saving and loading ignore its case.
  jpg->SaveToFile((dir / "b.JPG").string());

  TPicture* p = new TPicture();
  int changes = 0;
  p->OnChange = [&](TObject*) { ++changes; };
  p->LoadFromFile((dir / "a.bmp").string());
  EXPECT_EQ(p->Graphic()->ClassName(), "TBitmap");
  EXPECT_EQ(p->Width(), 12);
  p->LoadFromFile((dir / "b.JPG").string());
  EXPECT_EQ(p->Graphic()->ClassName(), "TJPEGImage");
  EXPECT_EQ(p->Height(), 8);
  EXPECT_EQ(changes, 2);
  // Drawing on the picture's bitmap reports through the picture.
  TBitmap* b = p->Bitmap();
  EXPECT_EQ(p->Graphic(), b);
  EXPECT_EQ(p->Width(), 0);
  b->SetSize(2, 2);
  // Taken after SetSize, which may itself report a change, so that the increase comes from the
  // pixel alone.
  int before = changes;
  b->Canvas()->SetPixels(0, 0, clRed);
  EXPECT_GT(changes, before);
  try {
    // No such file is created; the extension is refused before the file matters.
    p->LoadFromFile((dir / "c.gif").string());
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Unknown picture file extension (.gif)");
  }
  EXPECT_EQ(p->Graphic(), b);  // the failed load kept the picture
  EXPECT_EQ(GraphicExtension(TBitmap::StaticClass()), "bmp");
  EXPECT_EQ(GraphicExtension(TJPEGImage::StaticClass()), "jpg");
  EXPECT_EQ(GraphicFilter(TBitmap::StaticClass()), "Bitmaps (*.bmp)|*.bmp");
  EXPECT_EQ(GraphicFilter(TGraphic::StaticClass()),
            "All (*.bmp;*.ico;*.jpg;*.jpeg)|*.bmp;*.ico;*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
            "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg");
  EXPECT_EQ(FindGraphicClass("tjpegimage"), TJPEGImage::StaticClass());
  for (TObject* o : std::initializer_list<TObject*>{src, jpg, p}) o->Free();
  fs::remove_all(dir);
}

}  // namespace

TEST(Bitmap, ADamagedFormSizeIsRefusedBeforeItIsRead) {
  // Before, a size near 2 GB in damaged form data was allocated before the read failed.
  TMemoryStream m;
  // The stored size claims 2,147,483,632 bytes, but just 2 follow, so the read must fail on what
  // the stream really holds.
  const int32_t size = 0x7ffffff0;
  m.WriteBuffer(&size, 4);
  m.WriteBuffer("BM", 2);
  m.SetPosition(0);
  // A local object, like the stream, so neither is freed by hand.
  TBitmap b;
  EXPECT_THROW(b.ReadData(&m), EReadError);
  EXPECT_TRUE(b.Empty());
}

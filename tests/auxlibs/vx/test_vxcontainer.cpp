// Containers and their items: the item records, the container stream and file, every
// item kind written and read back (plain and compressed, in each pixel format), form
// resources holding a container, and damaged containers.
#include "auxlibs/vx/vxlists.h"
#include "auxlibs/vx/vxunits.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "tests/support/errors.h"
#include "tests/support/tempdir.h"
#include "wave_samples.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ErrorOf;

// Takes the stream's whole content by size, so zero bytes survive and the stream's position plays
// no part in the result.
AnsiString BytesOf(TMemoryStream* s) { return AnsiString(static_cast<const char*>(s->Memory()), s->Size()); }

// Rewinds after writing, because writing leaves the position at the end and a reader starts at the
// current position.
TOwned<TMemoryStream> StreamOf(const AnsiString& bytes) {
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  s->WriteAnsi(bytes);
  s->SetPosition(0);
  return s;
}

// A 6 x 4 picture of four colours every palette holds.
void Paint(TBitmap* b, int w = 6, int h = 4) {
  b->SetSize(w, h);
  // The colour index is (x + 3y) mod 4, so each row starts one colour earlier than the row above.
  // Row 0 begins black, white, red, blue; row 1 begins with blue, since (0 + 3) mod 4 is 3. A
  // picture that comes back shifted or flipped therefore compares unequal.
  const TColor colours[] = {clBlack, clWhite, clRed, clBlue};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->Canvas()->SetPixels(x, y, colours[(x + y * 3) % 4]);
}

// Lists the pixels row by row as plain RGB. ColorToRGB and the mask drop whatever sits in the top
// byte of a TColor, so bitmaps held in different pixel formats can be compared by colour alone.
std::vector<TColor> PixelsOf(TBitmap* b) {
  std::vector<TColor> v;
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x) v.push_back(ColorToRGB(b->Canvas()->Pixels(x, y)) & 0xFFFFFF);
  return v;
}

class VxContainerTest : public ::testing::Test {
 protected:
  // Registration comes before any test body, since the form resource test has the reader create
  // containers and items from the class names in the text. StartVxContainer is paired with
  // FinishVxContainer in TearDown.
  void SetUp() override {
    RegisterVxClasses();
    StartVxContainer();
  }
  void TearDown() override { FinishVxContainer(); }
};

TEST_F(VxContainerTest, EmptyItemsWriteOneFlagsByteAndHeadersKeepTheirText) {
  TOwned<TVxBitmapListItem> bitmap = MakeOwned<TVxBitmapListItem>(nullptr);
  TOwned<TVxWaveListItem> wave = MakeOwned<TVxWaveListItem>(nullptr);
  TOwned<TVxStringListItem> strings = MakeOwned<TVxStringListItem>(nullptr);
  // The casts give the braced list a single element type; without them the three different pointer
  // types would not deduce.
  for (TVxListItem* item : {static_cast<TVxListItem*>(bitmap.get()), static_cast<TVxListItem*>(wave.get()),
                            static_cast<TVxListItem*>(strings.get())}) {
    TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
    item->WriteToStream(s.get());
    // With no flag set nothing follows the flags byte, so the record is one zero byte. It is built
    // from a count and a character because a literal would end at the zero.
    EXPECT_EQ(BytesOf(s.get()), AnsiString(1, '\0')) << item->ClassName();
  }

  struct Case {
    AnsiString description;
    AnsiString stored;
  } cases[] = {
      {AnsiString(255, 'd'), AnsiString(255, 'd')},
      // A longer text keeps its first 255 bytes rather than length mod 256 of them.
      {AnsiString(300, 'd'), AnsiString(255, 'd')},
      // Never half a double-byte character: 127 of them fill 254 bytes.
      {[] {
         // 130 characters make 260 bytes. A plain cut at 255 would keep the first half of the
         // 128th character, so the stored text has to stop at 254.
         AnsiString s;
         for (int i = 0; i < 130; ++i) s += "电";
         return s;
       }(),
       [] {
         AnsiString s;
         for (int i = 0; i < 127; ++i) s += "电";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    // The same item serves each case, so every pass also replaces the description left by the one
    // before.
    strings->SetDescription(c.description);
    strings->SetIdent(0x1234);
    TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
    strings->WriteToStream(s.get());
    // Exactly these two flags are expected, because the item holds no strings. BytesOf leaves the
    // position at the end, hence the rewind before reading back.
    EXPECT_EQ(static_cast<Byte>(BytesOf(s.get())[0]), vrfDescription | vrfIdent);
    s->SetPosition(0);
    TOwned<TVxStringListItem> back = MakeOwned<TVxStringListItem>(nullptr);
    back->ReadFromStream(s.get());
    EXPECT_EQ(back->Description(), c.stored);
    EXPECT_EQ(back->Ident(), 0x1234);
  }
}

TEST_F(VxContainerTest, EveryItemKindComesBackPlainAndCompressed) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    TOwned<TVxBitmapList> bitmaps = MakeOwned<TVxBitmapList>(nullptr);
    // Set before AddItem, because new items take their compressed state from the container's
    // default; the loop over the lists further down checks that each item got it.
    bitmaps->SetDefaultCompressed(compressed);
    // The order matters: the check after reading compares each item's pixel format with its index,
    // so these four must stay in the order of their values, 0 to 3.
    for (TVxSavePixelFormat f : {spfDefault, spfMono, spf4bit, spf8bit}) {
      TVxBitmapListItem* item = bitmaps->Items(bitmaps->AddItem());
      item->SetPixelFormat(f);
      item->SetDescription("format " + IntToStr(f));
      Paint(item->OwnBitmap());
      // Reduced to two colours only after painting. The later comparison uses this item's own
      // pixels, so it measures what saving does and not what the reduction to monochrome loses.
      if (f == spfMono) item->OwnBitmap()->SetMonochrome(true);
    }
    TOwned<TVxImageList> images = MakeOwned<TVxImageList>(nullptr);
    images->SetDefaultCompressed(compressed);
    TVxImageListItem* strip = images->Items(images->AddItem());
    // Images 3 wide cut the 6 pixel picture into two, which is the count expected after reading
    // back.
    strip->SetWidth(3);
    strip->SetHeight(4);
    strip->SetMasked(true);
    TOwned<TBitmap> picture = MakeOwned<TBitmap>();
    Paint(picture.get());
    TOwned<TBitmap> mask = MakeOwned<TBitmap>();
    mask->SetMonochrome(true);
    mask->SetSize(6, 4);
    // One white pixel at x = 4 lies in the second image, so a mask that is lost, blank or moved
    // shows up in the comparison.
    mask->Canvas()->SetPixels(4, 1, clWhite);
    strip->AddStrip(picture.get(), mask.get());
    TOwned<TVxWaveList> waves = MakeOwned<TVxWaveList>(nullptr);
    waves->SetDefaultCompressed(compressed);
    TOwned<TMemoryStream> wave = StreamOf(vxtest::WaveBytes(3000));
    waves->Items(waves->AddItem())->Wave()->LoadFromStream(wave.get());
    // An item with a description but no sound. Placed after a real wave, it shows whether the
    // reader takes exactly the bytes each record holds.
    waves->Items(waves->AddItem())->SetDescription("empty");
    TOwned<TVxStringList> strings = MakeOwned<TVxStringList>(nullptr);
    strings->SetDefaultCompressed(compressed);
    strings->Items(strings->AddItem())->Items()->SetText("张三\r\n13912345678\r\n");

    TVxCustomContainer* lists[] = {bitmaps.get(), images.get(), waves.get(), strings.get()};
    for (TVxCustomContainer* list : lists) {
      SCOPED_TRACE(list->ClassName());
      TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
      list->SaveToStream(s.get(), true);
      s->SetPosition(0);
      // Makes an empty container of the same class as the one saved, through its class reference,
      // so one loop covers the four kinds. The new object has no owner, so TOwned frees it.
      TOwned<TVxCustomContainer> back(static_cast<TVxCustomContainer*>(list->ClassType()->NewInstance(nullptr)));
      back->LoadFromStream(s.get(), true);
      // Reading has to stop exactly at the end of what was written; a record read too short or too
      // long would leave the position elsewhere.
      EXPECT_EQ(s->Position(), s->Size());
      // An assertion, because the loop below indexes both containers by the same count.
      ASSERT_EQ(back->Count(), list->Count());
      for (int i = 0; i < list->Count(); ++i) {
        EXPECT_EQ(back->Item(i)->Compressed(), compressed);
        EXPECT_EQ(back->Item(i)->Description(), list->Item(i)->Description());
      }
    }
    TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
    // From here on the containers are written without the position table, and the contents are
    // compared rather than just flags and descriptions.
    bitmaps->SaveToStream(s.get(), false);
    s->SetPosition(0);
    TOwned<TVxBitmapList> bitmapsBack = MakeOwned<TVxBitmapList>(nullptr);
    bitmapsBack->LoadFromStream(s.get(), false);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(bitmapsBack->Items(i)->PixelFormat(), i);
      EXPECT_EQ(PixelsOf(bitmapsBack->Items(i)->OwnBitmap()), PixelsOf(bitmaps->Items(i)->OwnBitmap()));
    }
    EXPECT_TRUE(bitmapsBack->Items(1)->OwnBitmap()->Monochrome());

    // Emptied before each reuse, so that bytes of the previous container cannot remain behind the
    // next one.
    s->Clear();
    images->SaveToStream(s.get(), false);
    s->SetPosition(0);
    TOwned<TVxImageList> imagesBack = MakeOwned<TVxImageList>(nullptr);
    imagesBack->LoadFromStream(s.get(), false);
    TVxImageListItem* stripBack = imagesBack->Items(0);
    EXPECT_EQ(stripBack->ImageCount(), 2);
    EXPECT_TRUE(stripBack->Masked());
    EXPECT_EQ(PixelsOf(stripBack->Strip()), PixelsOf(picture.get()));
    EXPECT_EQ(PixelsOf(stripBack->MaskStrip()), PixelsOf(mask.get()));

    s->Clear();
    waves->SaveToStream(s.get(), false);
    s->SetPosition(0);
    TOwned<TVxWaveList> wavesBack = MakeOwned<TVxWaveList>(nullptr);
    wavesBack->LoadFromStream(s.get(), false);
    // The wave has to return byte for byte, in the compressed pass as well.
    EXPECT_EQ(BytesOf(wavesBack->Items(0)->Wave()->Data()), vxtest::WaveBytes(3000));
    EXPECT_TRUE(wavesBack->Items(1)->Wave()->IsEmpty());
    EXPECT_EQ(wavesBack->Items(1)->Description(), "empty") << "the record after an empty wave reads correctly";

    s->Clear();
    strings->SaveToStream(s.get(), false);
    s->SetPosition(0);
    TOwned<TVxStringList> stringsBack = MakeOwned<TVxStringList>(nullptr);
    stringsBack->LoadFromStream(s.get(), false);
    EXPECT_EQ(stringsBack->Items(0)->Items()->Text(), "张三\r\n13912345678\r\n");
  }
}

TEST_F(VxContainerTest, AnIndexedStreamPointsAtEveryRecord) {
  TOwned<TVxStringList> list = MakeOwned<TVxStringList>(nullptr);
  list->Items(list->AddItem())->SetDescription("one");
  list->Items(list->AddItem())->SetDescription("two");
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  // Two bytes ahead of the container make positions counted from the start of the stream differ
  // from positions counted from the start of the container.
  s->WriteAnsi("xx");
  list->SaveToStream(s.get(), true);
  EXPECT_EQ(s->Position(), s->Size());
  s->SetPosition(2);
  EXPECT_EQ(s->ReadInt32(), 2);
  // The two reads happen in the order written, since one declarator's initialiser is complete
  // before the next begins.
  const int first = s->ReadInt32(), second = s->ReadInt32();
  // The count takes 4 bytes and two positions take 8, so the first record follows 12 bytes after
  // the prefix, at 14. Positions therefore count from the start of the stream.
  EXPECT_EQ(first, 2 + 12);
  // One flags byte, one length byte and three letters make 5, which puts the second record at 19.
  EXPECT_EQ(second, first + 5);  // flags and "one"
  s->SetPosition(second);
  TOwned<TVxStringListItem> item = MakeOwned<TVxStringListItem>(nullptr);
  item->ReadFromStream(s.get());
  EXPECT_EQ(item->Description(), "two");
}

TEST_F(VxContainerTest, ContainerFilesByKind) {
  testsupport::TTempDir dir;
  TOwned<TVxBitmapList> list = MakeOwned<TVxBitmapList>(nullptr);
  for (int i = 0; i < 3; ++i) {
    TVxBitmapListItem* item = list->Items(list->AddItem());
    // Widths 4, 5 and 6 tell the pictures apart, so loading index 2 must give a width of 6.
    Paint(item->OwnBitmap(), 4 + i, 4);
  }
  const AnsiString name = dir.File("pictures" + ContainerExtension(vckBitmapList, true));
  EXPECT_EQ(ExtractFileName(name), "pictures.bmp");
  list->SaveToFile(name);

  int count = 0;
  std::vector<int32_t> offsets;
  EXPECT_EQ(ReadContainerHeader(name, count, &offsets), vckBitmapList);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(offsets.size(), 3u);
  // Behind the 9 bytes at the front of the file come the count, 4 bytes, and three positions, 12
  // bytes. The first record is thus at 25, counted from the start of the file.
  EXPECT_EQ(offsets[0], 9 + 4 + 12);

  TOwned<TBitmap> third = MakeOwned<TBitmap>();
  LoadBitmapFromFile(name, 2, third.get());
  EXPECT_EQ(third->Width(), 6);
  TOwned<TVxBitmapList> back = MakeOwned<TVxBitmapList>(nullptr);
  back->LoadFromFile(name);
  EXPECT_EQ(back->Count(), 3);

  // A file of another kind, and one of no kind at all.
  TOwned<TVxWaveList> waves = MakeOwned<TVxWaveList>(nullptr);
  // Even an empty container makes a file that carries its kind, so this one is refused for being
  // waves and not for being unreadable.
  waves->SaveToFile(dir.File("sounds.wav"));
  // The temporary stream is destroyed at the end of the statement, which closes the file before it
  // is opened for reading below.
  TOwned<TFileStream>(new TFileStream(dir.File("junk.bin"), fmCreate))->WriteAnsi("not a container at all");
  EXPECT_EQ(ReadContainerHeader(dir.File("junk.bin"), count, &offsets), vckUnknown);
  for (const char* file : {"sounds.wav", "junk.bin"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ErrorOf([&] { LoadBitmapFromFile(dir.File(file), 0, third.get()); }),
              "Cannot open file " + dir.File(file));
    EXPECT_EQ(ErrorOf([&] { back->LoadFromFile(dir.File(file)); }), "Cannot open file " + dir.File(file));
  }
  // The container still holds the three pictures loaded earlier: a refused file does not clear it.
  EXPECT_EQ(back->Count(), 3);
  EXPECT_EQ(ContainerExtension(4, false), "*");
  EXPECT_EQ(ContainerExtension(9, true), "");
}

TEST_F(VxContainerTest, BitmapItemsFetchAMissingBitmapFromTheirSource) {
  // Static, so that the registered bytes stay in place after the test ends. The check for empty
  // keeps a repeated run in the same process from registering them again.
  static std::vector<unsigned char> resource;
  if (resource.empty()) {
    TOwned<TBitmap> b = MakeOwned<TBitmap>();
    Paint(b.get(), 5, 5);
    TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
    b->SaveToStream(s.get());
    const auto* p = static_cast<const unsigned char*>(s->Memory());
    resource.assign(p, p + s->Size());
    RegisterResource("BITMAP", "#7", resource.data(), resource.size());
  }
  TOwned<TVxBitmapList> list = MakeOwned<TVxBitmapList>(nullptr);
  list->SetSource(2);
  TVxBitmapListItem* item = list->Items(list->AddItem());
  // The ident selects the resource: 7 matches the name "#7" registered above.
  item->SetIdent(7);
  // OwnBitmap shows what the item itself holds and does not fetch; Bitmap is the call that
  // fetches.
  EXPECT_TRUE(item->OwnBitmap()->Empty());
  int changes = 0;
  list->OnChange = [&](TObject*) { ++changes; };
  EXPECT_EQ(item->Bitmap()->Width(), 5);
  EXPECT_EQ(changes, 0) << "fetching is not a change";
  // Paint left this corner black, so a second fetch would bring black back in place of the lime
  // pixel.
  item->Bitmap()->Canvas()->SetPixels(0, 0, clLime);
  EXPECT_EQ(ColorToRGB(item->Bitmap()->Canvas()->Pixels(0, 0)), clLime) << "not fetched again once it holds one";

  // Source 4: one bitmap file per item, named by three letters of the file name and the
  // ident.
  testsupport::TTempDir dir;
  TOwned<TBitmap> file = MakeOwned<TBitmap>();
  Paint(file.get(), 9, 2);
  file->SaveToFile(dir.File("pic12.bmp"));
  list->SetSource(4);
  list->SetPrefix(ppFixed);
  // The first three letters of "pictures" and the ident 12 give pic12.bmp in the same directory.
  // Its width of 9 tells it from the resource's 5.
  list->SetFileName(dir.File("pictures"));
  TVxBitmapListItem* other = list->Items(list->AddItem());
  other->SetIdent(12);
  EXPECT_EQ(other->Bitmap()->Width(), 9);
}

// A root that stores its non-visual components, like a form does.
class TStoreRoot : public TComponent {
  BRI_CLASS(TStoreRoot, TComponent)
 public:
  explicit TStoreRoot(TComponent* AOwner) : TComponent(AOwner) {}
  // Reports the owned components that have no visual parent, and only when this object is the root
  // being stored. The containers in the test below get into the text this way.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override {
    if (Root == this)
      for (int i = 0; i < ComponentCount(); ++i)
        if (!Components(i)->HasParent()) Proc(Components(i));
  }
};

TEST_F(VxContainerTest, AFormResourceHoldingContainersLoads) {
  TOwned<TStoreRoot> root = MakeOwned<TStoreRoot>(nullptr);
  root->SetName("Sounds");
  // Owned by the root, which frees it; hence a plain new without TOwned.
  auto* waves = new TVxWaveList(root.get());
  waves->SetName("Waves");
  waves->SetDefaultCompressed(true);
  TOwned<TMemoryStream> wave = StreamOf(vxtest::WaveBytes(500));
  TVxWaveListItem* ring = waves->Items(waves->AddItem());
  ring->Wave()->LoadFromStream(wave.get());
  ring->SetDescription("铃声");
  ring->SetIdent(3);
  ring->SetCompressed(true);
  auto* strings = new TVxStringList(root.get());
  strings->SetName("Texts");
  strings->Items(strings->AddItem())->Items()->SetText("a\r\nb\r\n");
  const std::string text = WriteComponentToText(root.get());
  EXPECT_NE(text.find("object Waves: TVxWaveList"), std::string::npos) << text;
  // Items are stored as objects nested in their container, and their data goes into a binary
  // property, which the next check looks for.
  EXPECT_NE(text.find("object TVxWaveListItem"), std::string::npos) << text;
  EXPECT_NE(text.find("Internal = {"), std::string::npos) << text;

  TOwned<TStoreRoot> back = MakeOwned<TStoreRoot>(nullptr);
  ReadComponentFromText(back.get(), text, "sounds.form");
  // The cast gives null both when no component has that name and when it has another class, so the
  // assertion covers both.
  auto* wavesBack = dynamic_cast<TVxWaveList*>(back->FindComponent("Waves"));
  ASSERT_TRUE(wavesBack);
  EXPECT_TRUE(wavesBack->DefaultCompressed());
  ASSERT_EQ(wavesBack->Count(), 1);
  EXPECT_EQ(wavesBack->Item(0)->Owner(), wavesBack) << "items belong to their container";
  EXPECT_EQ(wavesBack->Items(0)->Description(), "铃声");
  EXPECT_EQ(wavesBack->Items(0)->Ident(), 3);
  EXPECT_EQ(BytesOf(wavesBack->Items(0)->Wave()->Data()), vxtest::WaveBytes(500));
  auto* stringsBack = dynamic_cast<TVxStringList*>(back->FindComponent("Texts"));
  ASSERT_TRUE(stringsBack && stringsBack->Count() == 1);
  EXPECT_EQ(stringsBack->Items(0)->Items()->Count(), 2);
  // Writing the loaded root again must give the same text, which covers every stored property at
  // once, including the root's name and those not checked one by one.
  EXPECT_EQ(WriteComponentToText(back.get()), text);
}

TEST_F(VxContainerTest, DamagedContainersAreRefusedAndTheItemsStay) {
  TOwned<TVxImageList> good = MakeOwned<TVxImageList>(nullptr);
  TVxImageListItem* strip = good->Items(good->AddItem());
  TOwned<TBitmap> picture = MakeOwned<TBitmap>();
  Paint(picture.get(), 32, 16);
  // No image size is set here. The 32 pixel strip counts as two images, so the default width is
  // 16.
  strip->AddStrip(picture.get());
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  good->SaveToStream(s.get(), true);
  const AnsiString bytes = BytesOf(s.get());

  // Returns a copy with four bytes overwritten in the machine's own byte order. The original stays
  // whole for the other cases and for the final load.
  auto patched = [&](size_t at, int32_t value) {
    AnsiString b = bytes;
    std::memcpy(b.data() + at, &value, 4);
    return b;
  };
  // Offsets within the record: the flags byte at 0, the height at 1, the image count at 14, the
  // length of the bitmap block at 18 and the bitmap itself at 22. A change to the record layout
  // means changing the patches below.
  const size_t record = 8;  // after the count and one position
  struct Case {
    const char* name;
    AnsiString bytes;
  } cases[] = {
      {"cut short", bytes.substr(0, bytes.size() - 10)},
      {"a count of two thousand million", patched(0, 2000000000)},
      {"a negative count", patched(0, -1)},
      {"an image height of zero", patched(record + 1, 0)},
      {"more images than the strip holds", patched(record + 14, 3)},
      {"a bitmap block longer than the stream", patched(record + 18, 0x7FFFFFFF)},
      {"a bitmap block that is no bitmap",
       [&] {
         AnsiString b = bytes;
         // Overwrites the first byte of the bitmap's signature while the block's length stays
         // correct, so the bitmap reader has to notice it.
         b[record + 22] = 'X';
         return b;
       }()},
  };
  TOwned<TVxImageList> target = MakeOwned<TVxImageList>(nullptr);
  // The target starts with a good item, so a load that cleared the items before failing would be
  // seen.
  target->Assign(good.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOwned<TMemoryStream> in = StreamOf(c.bytes);
    // Only the fact of an error is checked, not its text, since the damage is noticed at different
    // places.
    EXPECT_NE(ErrorOf([&] { target->LoadFromStream(in.get(), true); }), "<no error>");
    ASSERT_EQ(target->Count(), 1);
    EXPECT_EQ(target->Items(0)->ImageCount(), 2);
  }
  // The undamaged bytes load into the same target after all the failures. This shows that the
  // patches caused the errors and that a refused load leaves the container usable.
  TOwned<TMemoryStream> in = StreamOf(bytes);
  target->LoadFromStream(in.get(), true);
  EXPECT_EQ(target->Items(0)->ImageCount(), 2);
}

}  // namespace

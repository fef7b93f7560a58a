// The image editor: pictures kept as the bytes of a graphic, the header some stores add,
// damaged values, the graphic class by name, the clipboard, the context menu's commands
// and states, and where the picture is drawn.
#include "cx/editors/popup/cxImage.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/vcl/clipbrd.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/jpeg.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using popuptest::TEditorsTest;

// A w x h bitmap in one colour.
TOwned<TBitmap> FilledBitmap(int w, int h, TColor c) {
  TOwned<TBitmap> b(new TBitmap);
  b->SetSize(w, h);
  b->Canvas()->Brush()->SetColor(c);
  b->Canvas()->FillRect(TRect(0, 0, w, h));
  // The caller becomes the owner of the bitmap.
  return b;
}

// The bytes of a w x h bitmap in one colour.
AnsiString BitmapBytes(int w, int h, TColor c) {
  TOwned<TBitmap> b = FilledBitmap(w, h, c);
  TOwned<TPicture> p(new TPicture);
  p->SetGraphic(b.get());
  // The bytes come from SavePicture itself, so they can be compared directly with what an editor
  // returns as its value.
  return VarToStr(SavePicture(p.get()));
}

// Puts 8 bytes in front: two of kind, two of version and four of size. The size is a parameter so
// that a test can make it disagree with the data that follows.
AnsiString WithHeader(const AnsiString& bytes, uint32_t size) {
  char header[8];
  const uint16_t kind = 1, version = 0x0100;
  std::memcpy(header, &kind, 2);
  std::memcpy(header + 2, &version, 2);
  std::memcpy(header + 4, &size, 4);
  // The length is given explicitly because the header contains zero bytes, which would end a plain
  // C string.
  return AnsiString(header, 8) + bytes;
}

// A component that holds image properties, needed because streaming works on components.
class ImageItem : public TcxEditRepositoryItem {
  BRI_CLASS(ImageItem, TcxEditRepositoryItem)
 public:
  explicit ImageItem(TComponent* AOwner) : TcxEditRepositoryItem(AOwner) {}
  TClass GetPropertiesClass() override { return TcxImageProperties::StaticClass(); }
};

TEST(ImageValue, StoredBytesLoadAndDamagedOnesGiveNoPicture) {
  const AnsiString bytes = BitmapBytes(20, 10, clRed);
  struct Case {
    const char* what;
    Variant value;
    // The width expected after loading; 0 stands for no picture. The header with size 7 shows that
    // a header is accepted only when its size fits the data behind it.
    int width;
  } cases[] = {
      {"plain", Variant(bytes), 20},
      {"behind the header", Variant(WithHeader(bytes, static_cast<uint32_t>(bytes.size()))), 20},
      {"header with a wrong size", Variant(WithHeader(bytes, 7)), 0},
      {"garbage", Variant(AnsiString("this is no bitmap at all")), 0},
      {"cut short", Variant(bytes.substr(0, bytes.size() / 2)), 0},
      {"only a header", Variant(bytes.substr(0, 20)), 0},
      {"empty", Variant(AnsiString()), 0},
      {"no string", Variant(12), 0},
      {"null", Null(), 0},
  };
  for (const auto& c : cases) {
    TOwned<TPicture> p(new TPicture);
    // The picture starts out 3 wide, so a width of 0 proves that a failed load empties it and does
    // not just leave it alone.
    p->Bitmap()->SetSize(3, 3);
    LoadPicture(p.get(), TBitmap::StaticClass(), c.value);
    EXPECT_EQ(p->Width(), c.width) << c.what;
    if (c.width == 0) {
      // An empty picture is saved as Null and not as an empty string.
      EXPECT_TRUE(VarIsNull(SavePicture(p.get()))) << c.what;
    }
  }
  TOwned<TPicture> p(new TPicture);
  // Without a graphic class the bytes still load as a bitmap, and saving gives back exactly the
  // same bytes.
  LoadPicture(p.get(), nullptr, Variant(bytes));
  EXPECT_EQ(p->Bitmap()->Canvas()->Pixels(5, 5), ColorToRGB(clRed));
  EXPECT_EQ(VarToStr(SavePicture(p.get())), bytes);
}

TEST(ImageProperties, GraphicClassByName) {
  TOwned<TcxImageProperties> p(new TcxImageProperties(nullptr));
  EXPECT_EQ(p->GraphicClassName(), "TBitmap");
  // The lookup ignores case, so the lower-case name finds the JPEG class.
  p->SetGraphicClassName("tjpegimage");
  EXPECT_EQ(p->GraphicClass(), TJPEGImage::StaticClass());
  // An unknown name changes nothing: the JPEG class set above stays. Only the empty name clears
  // the class.
  p->SetGraphicClassName("TNoSuchGraphic");
  EXPECT_EQ(p->GraphicClass(), TJPEGImage::StaticClass());
  p->SetGraphicClassName("");
  EXPECT_EQ(p->GraphicClass(), nullptr);
  // The last argument asks for a fallback: with true a missing class becomes TBitmap, with false
  // it stays null.
  EXPECT_EQ(p->GetGraphicClass(nullptr, -1, true), TBitmap::StaticClass());
  EXPECT_EQ(p->GetGraphicClass(nullptr, -1, false), nullptr);
}

TEST(ImageProperties, NoGraphicClassSurvivesAStream) {
  TOwned<ImageItem> item(new ImageItem(nullptr));
  item->SetName("Image");
  auto* p = As<TcxImageProperties>(item->Properties());
  // TBitmap is the default and is not written, so clearing the class has to leave a trace in the
  // stream for the copy to come out without one.
  EXPECT_EQ(WriteComponentToText(item.get()).find("GraphicClassName"), std::string::npos);
  p->SetGraphicClassName("");
  const std::string text = WriteComponentToText(item.get());
  TOwned<ImageItem> copy(new ImageItem(nullptr));
  ReadComponentFromText(copy.get(), text, "image");
  EXPECT_EQ(As<TcxImageProperties>(copy->Properties())->GraphicClass(), nullptr) << text;
}

TEST(ImageViewInfo, StretchKeepsProportions) {
  TcxImageViewInfo vi;
  // A picture of 200 x 100 in an area of 100 x 100 is halved to 100 x 50, since the width is the
  // tighter limit. Uncentred, it sits at the top left, 10, 10.
  vi.OwnPicture()->Bitmap()->SetSize(200, 100);
  vi.ClientRect = TRect(10, 10, 110, 110);
  vi.Stretch = true;
  vi.Center = false;
  EXPECT_EQ(vi.PictureRect(), TRect(10, 10, 110, 60));
  // The 50 free rows are split evenly, so the picture starts 25 lower, at row 35.
  vi.Center = true;
  EXPECT_EQ(vi.PictureRect(), TRect(10, 35, 110, 85));
  vi.Stretch = false;
  // Unstretched, 40 x 20 keeps its size. Centring leaves 30 columns and 40 rows on each side,
  // which gives 40, 50 as the top left corner.
  vi.OwnPicture()->Bitmap()->SetSize(40, 20);
  EXPECT_EQ(vi.PictureRect(), TRect(40, 50, 80, 70));
  vi.Center = false;
  // The scroll offset is taken away from the corner: 10 - 5 is 5 and 10 - 3 is 7.
  vi.ScrollOffset = TPoint(5, 3);
  EXPECT_EQ(vi.PictureRect(), TRect(5, 7, 45, 27));
}

// A graphic whose drawing fails, as a damaged picture's does.
class TRaisingGraphic : public TGraphic {
  BRI_CLASS(TRaisingGraphic, TGraphic)
 public:
  // The only method that raises. The class reports itself as not empty and 20 x 10 in size, so
  // that painting gets as far as this call.
  void Draw(TCanvas*, const TRect&) override { throw Exception("the picture cannot be drawn"); }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void LoadFromStream(TStream*) override {}
  void SaveToStream(TStream*) override {}
  bool GetEmpty() override { return false; }
  int GetWidth() override { return 20; }
  int GetHeight() override { return 10; }
  void Assign(TPersistent*) override {}
};

class Image : public TEditorsTest {
 protected:
  // Every image goes to the same spot, so two of them overlap. That does no harm to tests that
  // drive them by commands; a test that needs them side by side places the second itself.
  TcxImage* NewImage(int w = 140, int h = 100) {
    auto* image = AddEdit<TcxImage>(form, 20, 20, w, h);
    image->GetStyle()->LookAndFeel()->SetKind(lfStandard);
    Pump();
    return image;
  }
  // The position counts separators too, so it is not the number of the command.
  static bool Enabled(TcxImage* image, int position) { return image->ImageMenu()->Items()->Items(position)->Enabled(); }

 public:
  void Custom(TObject*) { ++customClicks; }
  int customClicks = 0;
};

// A paint that raised kept the picture's clip on the canvas and lost the saved one.
TEST_F(Image, APictureThatRaisesWhileDrawnLeavesTheCanvasClipAsItWas) {
  TOwned<TBitmap> bitmap = FilledBitmap(100, 100, clWhite);
  TcxCanvas canvas(bitmap->Canvas());
  // Smaller than the bitmap, so that a clip that was dropped or reset would differ from the one
  // kept in before.
  canvas.IntersectClip(TRect(5, 5, 95, 95));
  TOwned<TcxRegion> before(canvas.GetClipRegion());
  TcxImageViewInfo vi;
  TRaisingGraphic damaged;
  vi.OwnPicture()->SetGraphic(&damaged);
  vi.ClientRect = TRect(10, 10, 90, 90);
  // All four combinations share one canvas, and each is compared with the first clip, so a clip
  // left behind by one round would show at once.
  for (bool focusRect : {false, true}) {
    for (bool transparent : {false, true}) {
      SCOPED_TRACE(testing::Message() << "focus rect " << focusRect << ", transparent " << transparent);
      vi.ShowFocusRect = focusRect;
      vi.Transparent = transparent;
      // The exception must still reach the caller; restoring the clip may not swallow it.
      EXPECT_THROW(vi.DrawContent(&canvas), Exception);
      TOwned<TcxRegion> after(canvas.GetClipRegion());
      EXPECT_TRUE(after->SameAs(before.get()));
    }
  }
}

TEST_F(Image, ValueAndPictureAgree) {
  TcxImage* image = NewImage();
  EXPECT_EQ(image->Width(), 140);
  EXPECT_EQ(image->Height(), 100);
  EXPECT_TRUE(VarIsNull(image->EditValue()));
  const AnsiString bytes = BitmapBytes(30, 20, clLime);
  image->SetEditValueProp(Variant(bytes));
  EXPECT_EQ(image->Picture()->Width(), 30);
  EXPECT_EQ(VarToStr(image->EditValue()), bytes);
  // A value set by code does not count as a change by the user.
  EXPECT_FALSE(image->Modified());
  // Damaged bytes replace the 30 x 20 picture with none, and the value reads as Null, not as the
  // bytes that were given.
  image->SetEditValueProp(Variant(AnsiString("damaged")));
  EXPECT_TRUE(VarIsNull(image->EditValue()));
}

TEST_F(Image, ClipboardCommands) {
  TcxImage* from = NewImage();
  TcxImage* to = NewImage();
  from->SetEditValueProp(Variant(BitmapBytes(16, 12, clRed)));
  from->RunCommand(icCopy);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  to->RunCommand(icPaste);
  ASSERT_EQ(to->Picture()->Width(), 16);
  EXPECT_EQ(to->Picture()->Bitmap()->Canvas()->Pixels(3, 3), ColorToRGB(clRed));
  // Unlike a value set by code, pasting marks the editor as modified.
  EXPECT_TRUE(to->ModifiedAfterEnter());
  to->RunCommand(icDelete);
  EXPECT_TRUE(VarIsNull(to->EditValue()));
  // Cut fills the clipboard once more before it empties the picture, and the JPEG paste below uses
  // that content.
  from->RunCommand(icCut);
  EXPECT_TRUE(VarIsNull(from->EditValue()));
  // Pasted as the properties' JPEG class.
  to->Properties()->SetGraphicClassName("TJPEGImage");
  // The clipboard still holds the 16 x 12 picture, and the graphic created for it follows the
  // properties' class, not the class of the source.
  to->RunCommand(icPaste);
  EXPECT_TRUE(Is<TJPEGImage>(to->Picture()->Graphic()));
  EXPECT_EQ(to->Picture()->Width(), 16);
}

// The picture format's contents: the class name in a length byte, then the data.
AnsiString PictureFormatBytes(const AnsiString& AClassName, const AnsiString& AData) {
  // One byte holds the length, so names are limited to 255 characters. For TBitmap the value is 7,
  // then come the 7 letters, then the data.
  return AnsiString(1, static_cast<char>(AClassName.size())) + AClassName + AData;
}

// A bitmap's data as a form keeps it.
AnsiString BitmapFormData(int w, int h, TColor c) {
  TOwned<TBitmap> b = FilledBitmap(w, h, c);
  TOwned<TMemoryStream> m(new TMemoryStream);
  // WriteData gives the form's own layout, which differs from the bytes of SavePicture that
  // BitmapBytes returns, so the two helpers cannot stand in for each other.
  b->WriteData(m.get());
  return AnsiString(static_cast<const char*>(m->Memory()), static_cast<size_t>(m->Size()));
}

TEST_F(Image, PicturesGoThroughThePictureFormat) {
  TcxImage* from = NewImage();
  TcxImage* to = NewImage();
  // No graphic class: the picture format is what makes pasting possible.
  from->Properties()->SetGraphicClassName("");
  to->Properties()->SetGraphicClassName("");
  Clipboard()->Clear();
  // With neither a graphic class nor the picture format there is nothing to paste.
  EXPECT_FALSE(to->CanPasteFromClipboard());
  from->SetEditValueProp(Variant(BitmapBytes(12, 10, clLime)));
  from->RunCommand(icCopy);
  EXPECT_TRUE(Clipboard()->HasFormat(static_cast<Word>(CF_PICTURE())));
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP)) << "other readers still get a bitmap";
  ASSERT_TRUE(to->CanPasteFromClipboard());
  to->RunCommand(icPaste);
  ASSERT_EQ(to->Picture()->Width(), 12);
  EXPECT_EQ(to->Picture()->Bitmap()->Canvas()->Pixels(2, 2), ColorToRGB(clLime));

  // Only the picture format on the clipboard: the picture takes it, or refuses damage
  // and keeps what it showed.
  struct Case {
    const char* name;
    // Built with explicit lengths where zero bytes occur. The damaged case announces 10 bytes and
    // has 10, starting with BM but making no bitmap; the case after it announces far more than the
    // 2 bytes that follow.
    AnsiString bytes;
    int width;  // 0: refused
  } cases[] = {
      {"a bitmap", PictureFormatBytes("TBitmap", BitmapFormData(7, 5, clRed)), 7},
      {"damaged data", PictureFormatBytes("TBitmap", AnsiString("\x0a\0\0\0BM garbage", 14)), 0},
      // Before, a damaged size made the reader ask for gigabytes before it failed.
      {"a size beyond the data",
       PictureFormatBytes("TBitmap", AnsiString("\xf0\xff\xff\x7f"
                                                "BM",
                                                6)),
       0},
      {"a cut bitmap", PictureFormatBytes("TBitmap", BitmapFormData(7, 5, clRed).substr(0, 40)), 0},
      {"an unknown class", PictureFormatBytes("TNoGraphic", BitmapFormData(7, 5, clRed)), 0},
      {"a class that is no graphic", PictureFormatBytes("TPicture", ""), 0},
      {"a name longer than the data", AnsiString("\x40TBit"), 0},
      {"nothing", AnsiString(), 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a blue picture 3 wide, so a refusal is seen by what stays and a paste
    // by what changes.
    to->SetEditValueProp(Variant(BitmapBytes(3, 3, clBlue)));
    Clipboard()->SetBuffer(static_cast<Word>(CF_PICTURE()), c.bytes.data(), c.bytes.size());
    // Makes sure the picture format stands alone. With a bitmap beside it, a paste could succeed
    // without reading the bytes under test.
    ASSERT_FALSE(Clipboard()->HasFormat(CF_BITMAP)) << c.name;
    if (c.width) {
      to->RunCommand(icPaste);
      EXPECT_EQ(to->Picture()->Width(), c.width) << c.name;
      EXPECT_EQ(to->Picture()->Bitmap()->Canvas()->Pixels(1, 1), ColorToRGB(clRed)) << c.name;
      continue;
    }
    // Caught by hand so that the message can be checked as well as the type.
    try {
      to->PasteFromClipboard();
      ADD_FAILURE() << c.name << " was pasted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Invalid graphic format") << c.name;
    }
    EXPECT_EQ(to->Picture()->Width(), 3) << c.name << ": the shown picture stays";
  }
}

// A placeable metafile of w x h pixels at 96 per inch.
AnsiString PlaceableMetafile(int w, int h) {
  AnsiString d;
  // Appends a 16-bit value, low byte first, as the metafile format wants it. For 0x300 the bytes
  // are 00 and 03.
  auto word = [&](int v) {
    d.push_back(static_cast<char>(v & 0xFF));
    d.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  // The 32-bit key is split with its low word first. The box runs from 0, 0 to w, h, and with 96
  // units to the inch one unit is one pixel at 96 per inch.
  for (int v : {0xCDD7, 0x9AC6, 0, 0, 0, w, h, 96, 0, 0, 0}) word(v);  // key, handle, box, inch, reserved, sum
  // Sizes are in words: 9 for this header, and 12 for the whole, which is the header plus the end
  // record of 3. The longest record is that same 3.
  for (int v : {1, 9, 0x300, 12, 0, 0, 3, 0, 0}) word(v);              // the header
  for (int v : {3, 0, 0}) word(v);                                     // the end record
  return d;
}

TEST_F(Image, MetafilesGoThroughTheMetafilePictureFormat) {
  TcxImage* from = NewImage();
  TcxImage* to = NewImage();
  from->Properties()->SetGraphicClassName("TMetafile");
  to->Properties()->SetGraphicClassName("TMetafile");
  const AnsiString bits = PlaceableMetafile(40, 30);
  from->SetEditValueProp(Variant(bits));
  ASSERT_TRUE(Is<TMetafile>(from->Picture()->Graphic()));
  // A copied bitmap gives a metafile editor nothing to paste.
  to->SetEditValueProp(Variant(BitmapBytes(3, 3, clBlue)));
  to->RunCommand(icCopy);
  EXPECT_FALSE(to->CanPasteFromClipboard());
  // Before, a copied metafile never reached the metafile picture format, so a metafile
  // editor could not paste it.
  from->RunCommand(icCopy);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_METAFILEPICT));
  ASSERT_TRUE(to->CanPasteFromClipboard());
  to->RunCommand(icPaste);
  ASSERT_TRUE(Is<TMetafile>(to->Picture()->Graphic()));
  EXPECT_EQ(to->Picture()->Width(), 40);
  // The value is equal byte for byte, so nothing in the metafile was rewritten on its way through
  // the clipboard.
  EXPECT_EQ(VarToStr(to->EditValue()), bits);
  // Damaged contents are refused and the shown metafile stays.
  const char damaged[] = "\x08\0\0\0\x10\0\0\0\x10\0\0\0\xff\xff\0\0xx";
  // The size comes from the array, less the closing zero, because the data has zero bytes of its
  // own and strlen would stop at the second byte.
  Clipboard()->SetBuffer(CF_METAFILEPICT, damaged, sizeof damaged - 1);
  // The format alone decides whether pasting is offered; the damage comes out only when the
  // contents are read.
  ASSERT_TRUE(to->CanPasteFromClipboard());
  try {
    to->PasteFromClipboard();
    ADD_FAILURE() << "damaged contents were pasted";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Invalid graphic format");
  }
  EXPECT_EQ(VarToStr(to->EditValue()), bits);
}

TEST_F(Image, MenuStates) {
  TcxImage* image = NewImage();
  image->Properties()->PopupMenuLayout()->SetMenuItems(
      TcxPopupMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave, pmiCustom});
  image->Properties()->PopupMenuLayout()->SetCustomMenuItemCaption("Mine");
  image->Properties()->OnCustomClick = TNotifyEvent(this, &Image::Custom);
  Clipboard()->Clear();
  // The states are worked out here, so each change of the clipboard, the picture or the properties
  // below is followed by another refresh before anything is checked.
  image->RefreshMenu();
  TMenuItem* root = image->ImageMenu()->Items();
  // Seven commands and two separators. Cut, copy, paste and delete are 0 to 3, load and save are 5
  // and 6, the custom command is 8, and the separators are 4 and 7.
  ASSERT_EQ(root->Count(), 9);
  EXPECT_EQ(root->Items(0)->Caption(), "Cu&t");
  EXPECT_EQ(root->Items(6)->Caption(), "Save &As...");
  EXPECT_EQ(root->Items(8)->Caption(), "Mine");
  // Empty picture, empty clipboard: only load and the custom command.
  for (int i : {0, 1, 2, 3, 6}) EXPECT_FALSE(Enabled(image, i)) << i;
  EXPECT_TRUE(Enabled(image, 5));
  EXPECT_TRUE(Enabled(image, 8));
  image->SetEditValueProp(Variant(BitmapBytes(8, 8, clBlue)));
  // Puts a bitmap on the clipboard, which is what enables paste at the next refresh.
  image->RunCommand(icCopy);
  image->RefreshMenu();
  for (int i : {0, 1, 2, 3, 5, 6}) EXPECT_TRUE(Enabled(image, i)) << i;
  // Icons never go through the clipboard.
  image->Properties()->SetGraphicClassName("TIcon");
  image->RefreshMenu();
  for (int i : {0, 1, 2}) EXPECT_FALSE(Enabled(image, i)) << i;
  // Read-only: nothing that changes the picture.
  image->Properties()->SetGraphicClassName("TBitmap");
  image->Properties()->SetReadOnly(true);
  image->RefreshMenu();
  for (int i : {0, 2, 3, 5}) EXPECT_FALSE(Enabled(image, i)) << i;
  // Copying leaves the picture unchanged, so it stays available.
  EXPECT_TRUE(Enabled(image, 1));
  // Hidden items and their separators.
  image->Properties()->PopupMenuLayout()->SetMenuItems(TcxPopupMenuItems{pmiCopy});
  image->RefreshMenu();
  // With only copy left there is nothing to divide, so both separators go as well.
  EXPECT_FALSE(root->Items(4)->Visible());
  EXPECT_FALSE(root->Items(7)->Visible());
  EXPECT_TRUE(root->Items(1)->Visible());
  // The command is run directly and reaches the handler although its menu item is no longer among
  // those shown.
  image->RunCommand(icCustom);
  EXPECT_EQ(customClicks, 1);
}

TEST_F(Image, MenuCommandsShowTheirGlyphs) {
  TcxImage* image = NewImage();
  image->RefreshMenu();
  TCustomImageList* images = GetImagePopupMenuImages();
  // Stops the test here, since the list is used through this pointer from now on.
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(image->ImageMenu()->Images(), images);
  ASSERT_EQ(images->Count(), 6);
  EXPECT_EQ(images->Width(), 16);
  EXPECT_EQ(images->Height(), 16);
  TMenuItem* root = image->ImageMenu()->Items();
  // Maps the glyph numbers 0 to 5 to menu positions, skipping the separator at 4: load, for
  // example, is glyph 4 at position 5.
  const int positions[] = {0, 1, 2, 3, 5, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(root->Items(positions[i])->ImageIndex(), i);
  EXPECT_EQ(root->Items(8)->ImageIndex(), -1) << "the custom command has its own glyph";
  // Each glyph drawn over cyan: its corner shows the cyan through, its ink is its own.
  struct Case {
    int index;
    // A single pixel known to belong to the drawing. None of the expected colours is cyan, so a
    // glyph that was not drawn fails.
    TPoint ink;
    TColor colour;
  } cases[] = {
      {0, TPoint(3, 1), clBlack},                  // a scissors blade
      {0, TPoint(6, 11), TColor(RGB(192, 0, 0))},  // a red handle
      {1, TPoint(8, 12), clWhite},                 // the front page
      {3, TPoint(1, 1), TColor(RGB(192, 0, 0))},   // the cross
      {5, TPoint(2, 8), TColor(RGB(0, 64, 160))},  // the disk
  };
  for (const Case& c : cases) {
    TOwned<TBitmap> b(new TBitmap);
    b->SetSize(16, 16);
    b->Canvas()->Brush()->SetColor(clAqua);
    b->Canvas()->FillRect(TRect(0, 0, 16, 16));
    images->Draw(b->Canvas(), 0, 0, c.index);
    EXPECT_EQ(b->Canvas()->Pixels(0, 15), ColorToRGB(clAqua)) << c.index;
    EXPECT_EQ(b->Canvas()->Pixels(c.ink.X, c.ink.Y), ColorToRGB(c.colour)) << c.index;
  }
}

TEST_F(Image, KeysCopyAndPaste) {
  TcxImage* from = NewImage();
  // Placed beside the first image, which ends at column 160.
  TcxImage* to = AddEdit<TcxImage>(form, 200, 20, 140, 100);
  from->SetEditValueProp(Variant(BitmapBytes(10, 10, clRed)));
  from->SetFocus();
  Pump();
  KeyWith(VK_CONTROL, 'C');
  Pump();
  to->SetFocus();
  Pump();
  // Copies with the Ctrl key and pastes with Shift+Insert, so both families of shortcuts are used.
  KeyWith(VK_SHIFT, VK_INSERT);
  Pump();
  EXPECT_EQ(to->Picture()->Width(), 10);
}

TEST_F(Image, ALargePictureScrolls) {
  TcxImage* image = NewImage(140, 100);
  image->Properties()->SetCenter(false);
  image->SetEditValueProp(Variant(BitmapBytes(300, 200, clRed)));
  Pump();
  ASSERT_NE(image->HScrollBar(), nullptr);
  EXPECT_TRUE(image->HScrollBar()->Visible());
  EXPECT_TRUE(image->VScrollBar()->Visible());
  // The last pixel column of a picture 300 wide, counted from 0.
  EXPECT_EQ(image->HScrollBar()->Data.Max, 299);
  // Two line steps of the horizontal bar, as its arrow sends them.
  for (int i = 0; i < 2; ++i) {
    int pos = image->HScrollBar()->Data.Position;
    // The bar's handler is called directly. It may change the position it is given, so it gets a
    // copy and not the bar's own field.
    image->HScrollBar()->OnScroll(image->HScrollBar(), scLineDown, pos);
  }
  Pump();
  // Two line steps add up to 16 pixels, which is 8 for one step.
  EXPECT_EQ(image->ScrollOffset().X, 16);
  auto* vi = static_cast<TcxImageViewInfo*>(image->EditViewInfo());
  // The picture is drawn that much further left, beyond the edge of the client area.
  EXPECT_EQ(vi->PictureRect().Left, vi->ClientRect.Left - 16);
  // Centred, nothing scrolls.
  image->Properties()->SetCenter(true);
  image->SetEditValueProp(Variant(BitmapBytes(300, 200, clRed)));
  Pump();
  EXPECT_FALSE(image->HScrollBar()->Visible());
}

TEST_F(Image, DrawsThePictureCentredAndTheCaptionWithout) {
  TcxImage* image = NewImage(140, 100);
  // Turned off so that no focus rectangle is drawn around or over the pixels being measured.
  image->Properties()->SetShowFocusRect(false);
  image->SetEditValueProp(Variant(BitmapBytes(20, 10, clRed)));
  const TRect r = testsupport::ScreenRect(image);
  const TPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  auto shot =
      ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(centre.X, centre.Y) == ColorToRGB(clRed); });
  const TRect red = shot.InkBox(r, [&](int x, int y) { return shot.At(x, y) == ColorToRGB(clRed); });
  // Exactly the bitmap's own size, so the picture is neither stretched nor cut.
  EXPECT_EQ(red.Width(), 20);
  EXPECT_EQ(red.Height(), 10);
  // Halving the edges rounds, so the two middles may differ by up to 2.
  EXPECT_LE(std::abs((red.Left + red.Right) / 2 - centre.X), 2);
  // Without a picture the caption shows, centred.
  image->Properties()->SetCaption("NONE");
  image->GetStyle()->SetTextColor(clBlue);
  // Removing the picture is what brings the caption out. Its blue is searched for in the same
  // screen rectangle as the red before.
  image->SetEditValueProp(Null());
  auto caption = ShotWhen([&](const testsupport::TScreenShot& s) {
    return !IsRectEmpty(s.InkBox(r, [&](int x, int y) { return s.At(x, y) == ColorToRGB(clBlue); }));
  });
  const TRect text = caption.InkBox(r, [&](int x, int y) { return caption.At(x, y) == ColorToRGB(clBlue); });
  // Only the vertical middle is checked, with the same tolerance as for the picture.
  EXPECT_LE(std::abs((text.Top + text.Bottom) / 2 - centre.Y), 2);
}

}  // namespace

// Labels, group boxes, static texts, the clipboard of an edit, calendars, progress bars
// and where an image draws its picture.
#include "stdctrls_fixture.h"

#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/clipbrd.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/jpeg.h"

#include <cstring>

namespace stdtest {
namespace {

// Freeing a form whose child has the focus moves the focus away as the child goes; the
// form must not come back into the screen's list while it is going (it would be freed a
// second time when the framework ends).
TEST_F(StdTest, FormFreedWithAFocusedChildLeavesTheScreenForGood) {
  const int before = Screen->CustomFormCount();
  TForm* f = NewForm();
  auto* edit = Add<TEdit>(f, 10, 10, 100, 21);
  ShowActive(f);
  edit->SetFocus();
  Pump();
  ASSERT_EQ(GetFocus(), edit->Handle());
  f->Free();
  EXPECT_EQ(Screen->CustomFormCount(), before);
  for (int i = 0; i < Screen->CustomFormCount(); ++i) EXPECT_NE(Screen->CustomForms(i), f);
}

// A control kept by a unit that ends after the framework (an editor's drop-down kept by
// its settings) is freed once the application is gone; it used to tell the gone
// application and crash the program at its exit.
TEST(ControlLifetime, AControlFreedAfterTheFrameworkEndedTellsNoApplication) {
  ASSERT_TRUE(testsupport::StartHeadlessFramework());
  auto* label = new TLabel(nullptr);
  testsupport::EndHeadlessFramework();
  ASSERT_EQ(Application, nullptr);
  label->Free();
}

TEST_F(StdTest, LabelAlignmentLayoutWordWrapAndDisabledText) {
  TForm* f = NewForm(100, 100, 400, 300);
  f->SetColor(clWhite);
  auto* l = new TLabel(f);
  l->SetParent(f);
  l->SetCaption("Label");
  int naturalW = l->Width(), naturalH = l->Height();
  EXPECT_GT(naturalW, 10);
  l->SetAutoSize(false);
  l->SetBounds(10, 10, 200, 60);
  ShowActive(f);
  struct Case {
    TAlignment align;
    TTextLayout layout;
  };
  auto ink = [&] {
    Pump();
    TShot shot;
    return shot.InkBox(ScreenRect(l), [&](int x, int y) { return shot.Dark(x, y); });
  };
  TRect box = ink();
  TRect lr = ScreenRect(l);
  EXPECT_LT(box.Left - lr.Left, 3);
  EXPECT_LT(box.Top - lr.Top, 4);
  l->SetAlignment(taRightJustify);
  l->SetLayout(tlBottom);
  box = ink();
  EXPECT_LT(lr.Right - box.Right, 3);
  EXPECT_LT(lr.Bottom - box.Bottom, 5);
  l->SetAlignment(taCenter);
  l->SetLayout(tlCenter);
  box = ink();
  EXPECT_LE(std::abs((box.Left + box.Right) - (lr.Left + lr.Right)), 3);
  EXPECT_LE(std::abs((box.Top + box.Bottom) - (lr.Top + lr.Bottom)), 5);
  // Disabled: embossed in highlight and shadow, no text colour.
  l->SetEnabled(false);
  Pump();
  TShot shot;
  int darkest = 255;
  for (int y = lr.Top; y < lr.Bottom; ++y)
    for (int x = lr.Left; x < lr.Right; ++x) darkest = std::min(darkest, shot.Luma(x, y));
  TColor sh = ColorToRGB(clBtnShadow);
  int shadowLuma = ((sh & 0xFF) * 3 + ((sh >> 8) & 0xFF) * 6 + ((sh >> 16) & 0xFF)) / 10;
  EXPECT_LT(darkest, 200) << "the text is there";
  EXPECT_GE(darkest, shadowLuma - 4) << "in the shadow colour, not the font's black";
  // Word wrap with AutoSize keeps the width and grows downwards.
  l->SetCaption("one two three four five six seven eight");
  l->SetWordWrap(true);
  l->SetWidth(60);
  l->SetAutoSize(true);
  EXPECT_LE(l->Width(), 60) << "as wide as the widest line";
  EXPECT_GT(l->Height(), naturalH * 3);
}

TEST_F(StdTest, GroupBoxPlacesChildrenBelowItsCaptionAndItsAcceleratorFocusesTheFirst) {
  TForm* f = NewForm();
  auto* g = Add<TGroupBox>(f, 10, 10, 200, 120);
  g->SetCaption("&Options");
  auto* inner = new TPanel(f);
  inner->SetParent(g);
  inner->SetAlign(alClient);
  auto* first = Add<TEdit>(inner, 5, 5, 80, 21);
  auto* outside = Add<TEdit>(f, 250, 10, 80, 21);
  ShowActive(f);
  EXPECT_GT(inner->Top(), 8) << "below the caption";
  EXPECT_LT(inner->Left(), 5);
  outside->SetFocus();
  KeyWith(VK_MENU, 'O');
  Pump();
  EXPECT_EQ(f->ActiveControl(), first);
}

TEST_F(StdTest, StaticTextSizesToItsCaptionAndFocusesItsControl) {
  TForm* f = NewForm();
  auto* st = new TStaticText(f);
  st->SetParent(f);
  st->SetCaption("&Phone");
  st->SetLeft(10);
  st->SetTop(10);
  auto* phone = Add<TEdit>(f, 80, 10, 100, 21);
  auto* button = Add<TButton>(f, 10, 50, 75, 25);
  st->SetFocusControl(phone);
  ShowActive(f);
  EXPECT_GT(st->Width(), 20);
  int w = st->Width();
  st->SetCaption("&Phone number");
  EXPECT_GT(st->Width(), w);
  button->SetFocus();
  KeyWith(VK_MENU, 'P');
  Pump();
  EXPECT_EQ(f->ActiveControl(), phone);
}

TEST_F(StdTest, EditClipboardAndUndo) {
  TForm* f = NewForm();
  auto* a = Add<TEdit>(f, 10, 10, 120, 21);
  auto* b = Add<TEdit>(f, 10, 40, 120, 21);
  a->SetText("联系人");
  ShowActive(f);
  a->SetSelStart(2);
  a->SetSelLength(4);
  EXPECT_EQ(a->SelText(), "系人");
  a->CutToClipboard();
  EXPECT_EQ(a->Text(), "联");
  b->PasteFromClipboard();
  EXPECT_EQ(b->Text(), "系人");
  EXPECT_TRUE(a->CanUndo());
  a->Undo();
  EXPECT_EQ(a->Text(), "联系人");
  a->ClearUndo();
  EXPECT_FALSE(a->CanUndo());
  a->SelectAll();
  a->ClearSelection();
  EXPECT_EQ(a->Text(), "");
}

TEST_F(StdTest, MonthCalendarDateRangeAndChange) {
  TForm* f = NewForm(100, 100, 400, 300);
  auto* cal = Add<TMonthCalendar>(f, 10, 10, 240, 180);
  int changes = 0;
  cal->OnChange = [&](TObject*) { ++changes; };
  TDateTime d = EncodeDate(2024, 2, 28);
  cal->SetDate(d + 0.75);  // the time of day is dropped
  EXPECT_EQ(cal->Date(), d);
  EXPECT_EQ(changes, 1);
  cal->SetMaxDate(EncodeDate(2024, 3, 31));
  EXPECT_THROW(cal->SetDate(EncodeDate(2024, 4, 1)), Exception);
  ShowActive(f);
  EXPECT_EQ(cal->Date(), d) << "the window shows the date";
  cal->SetFocus();
  Key(VK_RIGHT);
  Pump();
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(changes, 2);
}

TEST_F(StdTest, ProgressBarKeepsItsPositionInRange) {
  auto* p = new TProgressBar(Application);
  p->SetMax(50);
  p->SetPosition(45);
  p->StepIt();
  EXPECT_EQ(p->Position(), 5) << "a step past the end starts again";
  p->StepBy(100);
  EXPECT_EQ(p->Position(), 50);
  p->SetMin(60);
  EXPECT_EQ(p->Max(), 60);
  EXPECT_EQ(p->Position(), 60);
  p->Free();
}

TEST_F(StdTest, ImageDestRectForStretchProportionalAndCenter) {
  auto* img = new TImage(Application);
  img->SetBounds(0, 0, 100, 50);
  auto* bmp = new TBitmap;
  bmp->SetSize(40, 40);
  img->Picture()->SetBitmap(bmp);
  bmp->Free();
  struct Case {
    bool stretch, proportional, center;
    TRect rect;
  };
  const Case cases[] = {
      {false, false, false, TRect(0, 0, 40, 40)}, {false, false, true, TRect(30, 5, 70, 45)},
      {true, false, false, TRect(0, 0, 100, 50)}, {true, true, false, TRect(0, 0, 50, 50)},
      {true, true, true, TRect(25, 0, 75, 50)},   {false, true, false, TRect(0, 0, 40, 40)},
  };
  for (const Case& c : cases) {
    img->SetStretch(c.stretch);
    img->SetProportional(c.proportional);
    img->SetCenter(c.center);
    EXPECT_EQ(img->DestRect(), c.rect) << c.stretch << c.proportional << c.center;
  }
  img->Free();
}

}  // namespace
}  // namespace stdtest

TEST(ClipboardPicture, APictureKeepsItsClassAndDamageIsRefused) {
  TOwned<TPicture> jpeg(new TPicture);
  TOwned<TJPEGImage> image(new TJPEGImage);
  TOwned<TBitmap> source(new TBitmap);
  source->SetSize(9, 6);
  source->Canvas()->Brush()->SetColor(clBlue);
  source->Canvas()->FillRect(TRect(0, 0, 9, 6));
  image->Assign(source.get());
  jpeg->SetGraphic(image.get());
  Clipboard()->Assign(jpeg.get());
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  TOwned<TPicture> pasted(new TPicture);
  pasted->Assign(Clipboard());
  EXPECT_TRUE(Is<TJPEGImage>(pasted->Graphic()));
  EXPECT_EQ(pasted->Width(), 9);
  // Damaged contents leave the picture as it was.
  const char damaged[] = "\x07TBitmap\x05\0\0\0BMxyz";
  Clipboard()->SetBuffer(static_cast<Word>(CF_PICTURE()), damaged, sizeof damaged - 1);
  EXPECT_THROW(pasted->Assign(Clipboard()), EInvalidGraphic);
  EXPECT_EQ(pasted->Width(), 9);
}

namespace {

// A placeable metafile of w x h pixels at 96 per inch, or plain bits without a size.
std::string MetafileBits(int w, int h, bool placeable) {
  std::string d;
  auto u16 = [&](int v) {
    d.push_back(static_cast<char>(v & 0xFF));
    d.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto u32 = [&](uint32_t v) {
    u16(static_cast<int>(v & 0xFFFF));
    u16(static_cast<int>(v >> 16));
  };
  if (placeable) {
    u32(0x9AC6CDD7u);
    for (int v : {0, 0, 0, w, h, 96}) u16(v);  // handle, box, units per inch
    u32(0);
    u16(0);
  }
  for (int v : {1, 9, 0x300}) u16(v);
  u32(12);
  u16(0);
  u32(3);
  u16(0);
  u32(3);  // the end record
  u16(0);
  return d;
}

// The metafile-picture block: mode, extents in 0.01 mm, byte count, bits.
std::string MetafilePict(int mode, int xExt, int yExt, uint32_t count, const std::string& bits) {
  std::string d(16, '\0');
  std::memcpy(&d[0], &mode, 4);
  std::memcpy(&d[4], &xExt, 4);
  std::memcpy(&d[8], &yExt, 4);
  std::memcpy(&d[12], &count, 4);
  return d + bits;
}

}  // namespace

TEST(ClipboardPicture, AMetafileGoesAsAMetafilePicture) {
  TOwned<TMetafile> metafile(new TMetafile);
  TOwned<TMemoryStream> bits(new TMemoryStream);
  const std::string placeable = MetafileBits(40, 30, true);
  bits->Write(placeable.data(), static_cast<LongInt>(placeable.size()));
  bits->SetPosition(0);
  metafile->LoadFromStream(bits.get());
  Clipboard()->Assign(metafile.get());
  EXPECT_TRUE(Clipboard()->HasFormat(CF_METAFILEPICT));
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP)) << "a bitmap beside it would be pasted instead";
  TOwned<TPicture> pasted(new TPicture);
  pasted->Assign(Clipboard());
  ASSERT_TRUE(Is<TMetafile>(pasted->Graphic()));
  EXPECT_EQ(pasted->Width(), 40);

  // A metafile picture put by another program: read within its block, damage refused.
  const std::string plain = MetafileBits(0, 0, false);
  struct Case {
    const char* name;
    std::string block;
    int width;  // 0: refused
  } cases[] = {
      {"plain bits sized by the extents", MetafilePict(MM_ANISOTROPIC, 2540, 1270, plain.size(), plain), 96},
      {"placeable bits keep their size", MetafilePict(MM_ANISOTROPIC, 2540, 1270, placeable.size(), placeable), 40},
      // Before, nothing read this format: a metafile on the clipboard could not be pasted.
      {"a count beyond the block", MetafilePict(MM_ANISOTROPIC, 100, 100, 0x7FFFFFF0u, plain), 0},
      {"no bits", MetafilePict(MM_ANISOTROPIC, 100, 100, 0, ""), 0},
      {"bits that are no metafile", MetafilePict(MM_ANISOTROPIC, 100, 100, 18, std::string(18, 'x')), 0},
      {"extents too large for a picture", MetafilePict(MM_ANISOTROPIC, 0x7FFFFFFF, 100, plain.size(), plain), 0},
      {"a cut header", std::string("\x08\0\0\0", 4), 0},
  };
  for (const Case& c : cases) {
    pasted->SetGraphic(metafile.get());
    Clipboard()->SetBuffer(CF_METAFILEPICT, c.block.data(), c.block.size());
    if (c.width) {
      pasted->Assign(Clipboard());
      EXPECT_TRUE(Is<TMetafile>(pasted->Graphic())) << c.name;
      EXPECT_EQ(pasted->Width(), c.width) << c.name;
      continue;
    }
    EXPECT_THROW(pasted->Assign(Clipboard()), EInvalidGraphic) << c.name;
    EXPECT_EQ(pasted->Width(), 40) << c.name << ": the picture stays";
  }
}

// Colours and their names, cursors, and the font, pen and brush objects with their
// shared handles.
#include "platform/core/formres.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/graphics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

TEST(Colors, SystemColoursFollowTheColourTable) {
  ResetSysColors();
  EXPECT_EQ(clBtnFace, static_cast<TColor>(0xFF00000F));
  EXPECT_EQ(ColorToRGB(clBtnFace), static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(ColorToRGB(clWindowText), static_cast<TColor>(GetSysColor(COLOR_WINDOWTEXT)));
  int index = COLOR_BTNFACE;
  COLORREF pink = RGB(250, 200, 210);
  SetSysColors(1, &index, &pink);
  EXPECT_EQ(ColorToRGB(clBtnFace), static_cast<TColor>(pink));
  ResetSysColors();
  // Plain colours and the two markers are returned as they are.
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
  EXPECT_EQ(ColorToRGB(clDefault), clDefault);
}

TEST(Colors, NamesAndNumbersRoundTrip) {
  struct Case {
    const char* text;
    TColor color;
    const char* back;  // what ColorToString writes
  };
  const Case cases[] = {
      {"clRed", clRed, "clRed"},
      {"clbtnface", clBtnFace, "clBtnFace"},
      {"clInfoBk", clInfoBk, "clInfoBk"},
      {"clNone", clNone, "clNone"},
      {"clDefault", clDefault, "clDefault"},
      {"clLtGray", clSilver, "clSilver"},
      {"clMoneyGreen", 0xC0DCC0, "clMoneyGreen"},
      {"$00123456", 0x123456, "$00123456"},
      {"$00FFFFFF", clWhite, "clWhite"},
      {"255", clRed, "clRed"},
      {"-16777201", clBtnFace, "clBtnFace"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(StringToColor(k.text), k.color) << k.text;
    EXPECT_EQ(ColorToString(k.color), k.back) << k.text;
  }
  EXPECT_EQ(ColorToString(0x0080FF00), "$0080FF00");
  EXPECT_THROW(StringToColor("clNoSuchColour"), EConvertError);
  int32_t v = 0;
  EXPECT_FALSE(IdentToColor("red", v));
  AnsiString s;
  EXPECT_FALSE(ColorToIdent(0x123456, s));
}

TEST(Colors, ResourceIdentifiersAreRegistered) {
  RegisterGraphicsClasses();
  int64_t v = 0;
  ASSERT_TRUE(IdentToInt("clBtnFace", v));
  EXPECT_EQ(v, clBtnFace);
  ASSERT_TRUE(IdentToInt("crHandPoint", v));
  EXPECT_EQ(v, crHandPoint);
  ASSERT_TRUE(IdentToInt("GB2312_CHARSET", v));
  EXPECT_EQ(v, 134);
}

TEST(Cursors, NamesAndNumbers) {
  EXPECT_EQ(crSize, crSizeAll);
  EXPECT_EQ(CursorToString(crSizeAll), "crSizeAll");
  EXPECT_EQ(StringToCursor("crSize"), -22);
  EXPECT_EQ(StringToCursor("crHourGlass"), -11);
  EXPECT_EQ(CursorToString(-5), "-5");
  EXPECT_EQ(StringToCursor("26000"), 26000);
}

TEST(Font, DefaultsAndSizeHeightConversion) {
  TFont* f = new TFont();
  EXPECT_EQ(f->Name(), "MS Sans Serif");
  EXPECT_EQ(f->Size(), 8);
  EXPECT_EQ(f->Height(), -11);
  EXPECT_EQ(f->Color(), clWindowText);
  EXPECT_EQ(f->Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(f->Pitch(), fpDefault);
  EXPECT_TRUE(f->Style().Empty());
  struct Case {
    int size, height;
  };
  for (Case k : {Case{9, -12}, Case{10, -13}, Case{12, -16}, Case{14, -19}, Case{72, -96}}) {
    f->SetSize(k.size);
    EXPECT_EQ(f->Height(), k.height) << k.size;
    f->SetHeight(k.height);
    EXPECT_EQ(f->Size(), k.size) << k.height;
  }
  // A positive height is the cell height; its size comes out negative.
  f->SetHeight(16);
  EXPECT_EQ(f->Size(), -12);
  // At another resolution the same size is another height.
  f->SetPixelsPerInch(120);
  f->SetSize(9);
  EXPECT_EQ(f->Height(), -15);
  f->Free();
}

TEST(Font, HandlesAreSharedByEqualFontsAndFollowChanges) {
  TFont* a = new TFont();
  TFont* b = new TFont();
  EXPECT_EQ(a->Handle(), b->Handle());
  b->SetStyle({fsBold});
  EXPECT_NE(a->Handle(), b->Handle());
  LOGFONTA lf{};
  ASSERT_TRUE(GetObjectA(b->Handle(), sizeof lf, &lf));
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  a->SetStyle({fsBold});
  EXPECT_EQ(a->Handle(), b->Handle());
  // Colour is not part of the handle.
  a->SetColor(clRed);
  EXPECT_EQ(a->Handle(), b->Handle());
  a->Free();
  // The shared handle outlives one of its users.
  EXPECT_NE(GetObjectType(b->Handle()), 0u);
  b->Free();
}

TEST(Font, AssignAndChangeNotices) {
  TFont* a = new TFont();
  TFont* b = new TFont();
  int changes = 0;
  b->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, b);
    ++changes;
  };
  a->SetName("宋体");
  a->SetSize(11);
  a->SetStyle({fsItalic, fsUnderline});
  a->SetColor(clNavy);
  a->SetCharset(GB2312_CHARSET);
  b->Assign(a);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b->Name(), "宋体");
  EXPECT_EQ(b->Size(), 11);
  EXPECT_EQ(b->Style(), (TFontStyles{fsItalic, fsUnderline}));
  EXPECT_EQ(b->Color(), clNavy);
  EXPECT_EQ(b->Charset(), GB2312_CHARSET);
  EXPECT_EQ(b->Handle(), a->Handle());
  b->Assign(a);  // nothing differs
  b->SetSize(11);
  EXPECT_EQ(changes, 1);
  b->SetHeight(-20);
  EXPECT_EQ(changes, 2);
  // Wrong source class.
  TPen* p = new TPen();
  EXPECT_THROW(b->Assign(p), EConvertError);
  p->Free();
  a->Free();
  b->Free();
}

TEST(Font, AdoptedHandleGivesItsSettings) {
  LOGFONTA lf{};
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfPitchAndFamily = FIXED_PITCH;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT h = CreateFontIndirectA(&lf);
  TFont* f = new TFont();
  f->SetHandle(h);
  EXPECT_EQ(f->Handle(), h);
  EXPECT_EQ(f->Height(), -20);
  EXPECT_EQ(f->Name(), "Arial");
  EXPECT_EQ(f->Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(f->Charset(), GB2312_CHARSET);
  EXPECT_EQ(f->Pitch(), fpFixed);
  // Another font adopting the same handle shares it rather than owning it twice.
  TFont* g = new TFont();
  g->SetHandle(f->Handle());
  EXPECT_EQ(g->Handle(), h);
  f->Free();
  EXPECT_NE(GetObjectType(h), 0u);
  // A change makes a handle of its own from the settings.
  g->SetHeight(-30);
  ASSERT_TRUE(GetObjectA(g->Handle(), sizeof lf, &lf));
  EXPECT_EQ(lf.lfHeight, -30);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  g->Free();
}

TEST(PenAndBrush, DefaultsHandlesAndRules) {
  TPen* p = new TPen();
  EXPECT_EQ(p->Color(), clBlack);
  EXPECT_EQ(p->Width(), 1);
  EXPECT_EQ(p->Style(), psSolid);
  EXPECT_EQ(p->Mode(), pmCopy);
  p->SetColor(clBtnShadow);
  p->SetStyle(psDash);
  LOGPEN lp{};
  ASSERT_TRUE(GetObjectA(p->Handle(), sizeof lp, &lp));
  EXPECT_EQ(lp.lopnColor, GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(static_cast<int>(lp.lopnStyle) & PS_STYLE_MASK, PS_DASH);
  p->SetWidth(3);
  ASSERT_TRUE(GetObjectA(p->Handle(), sizeof lp, &lp));
  EXPECT_EQ(lp.lopnWidth.X, 3);
  // The colour it has already changes nothing.
  int penChanges = 0;
  p->OnChange = [&](TObject*) { ++penChanges; };
  p->SetColor(clBtnShadow);
  EXPECT_EQ(penChanges, 0);
  p->SetColor(clRed);
  EXPECT_EQ(penChanges, 1);
  p->Free();

  TBrush* b = new TBrush();
  EXPECT_EQ(b->Color(), clWhite);
  EXPECT_EQ(b->Style(), bsSolid);
  int changes = 0;
  b->OnChange = [&](TObject*) { ++changes; };
  b->SetStyle(bsClear);
  LOGBRUSH lb{};
  ASSERT_TRUE(GetObjectA(b->Handle(), sizeof lb, &lb));
  EXPECT_EQ(lb.lbStyle, BS_HOLLOW);
  // A colour makes a clear brush solid again.
  b->SetColor(clRed);
  EXPECT_EQ(b->Style(), bsSolid);
  b->SetStyle(bsDiagCross);
  ASSERT_TRUE(GetObjectA(b->Handle(), sizeof lb, &lb));
  EXPECT_EQ(lb.lbStyle, BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_DIAGCROSS));
  EXPECT_EQ(lb.lbColor, static_cast<COLORREF>(clRed));
  EXPECT_EQ(changes, 3);
  // A pattern bitmap resets colour and style.
  TBitmap* pat = new TBitmap();
  pat->SetSize(8, 8);
  b->SetBitmap(pat);
  EXPECT_EQ(b->Style(), bsSolid);
  EXPECT_EQ(b->Color(), clWhite);
  ASSERT_TRUE(GetObjectA(b->Handle(), sizeof lb, &lb));
  EXPECT_EQ(lb.lbStyle, BS_PATTERN);
  b->SetBitmap(nullptr);
  pat->Free();
  // The colour it has already changes nothing, but still makes a clear brush solid.
  changes = 0;
  b->SetColor(clWhite);
  EXPECT_EQ(changes, 0);
  b->SetStyle(bsClear);
  b->SetColor(clWhite);
  EXPECT_EQ(b->Style(), bsSolid);
  EXPECT_EQ(changes, 2);
  b->Free();
}

class TFontHolder : public TComponent {
  BRI_CLASS(TFontHolder, TComponent)
 public:
  using TComponent::TComponent;
  ~TFontHolder() override { font_->Free(); }
  TFont* Font() const { return font_; }
  TColor Color = clBtnFace;
  TCursor Cursor = crDefault;
  static void Publish(TPublisher<TFontHolder>& p) {
    p.Object("Font", &TFontHolder::Font);
    p.Prop("Color", &TFontHolder::Color, &TFontHolder::Color).Default(clBtnFace);
    p.Prop("Cursor", &TFontHolder::Cursor, &TFontHolder::Cursor).Default(crDefault);
  }

 private:
  TFont* font_ = new TFont();
};

// Form text is UTF-8.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(Font, ReadAndWrittenInFormResources) {
  RegisterGraphicsClasses();
  TFontHolder* h = new TFontHolder(nullptr);
  ReadComponentFromText(h,
                        Utf8(u8"object Holder: TFontHolder\n"
                             u8"  Color = clInfoBk\n"
                             u8"  Cursor = crHandPoint\n"
                             u8"  Font.Charset = GB2312_CHARSET\n"
                             u8"  Font.Color = clBtnText\n"
                             u8"  Font.Height = -12\n"
                             u8"  Font.Name = '宋体'\n"
                             u8"  Font.Style = [fsBold, fsUnderline]\n"
                             u8"end\n"),
                        "holder.form");
  EXPECT_EQ(h->Color, clInfoBk);
  EXPECT_EQ(h->Cursor, crHandPoint);
  EXPECT_EQ(h->Font()->Charset(), GB2312_CHARSET);
  EXPECT_EQ(h->Font()->Color(), clBtnText);
  EXPECT_EQ(h->Font()->Size(), 9);
  EXPECT_EQ(h->Font()->Name(), "宋体");
  EXPECT_EQ(h->Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
  TFontHolder* back = new TFontHolder(nullptr);
  ReadComponentFromText(back, WriteComponentToText(h), "again.form");
  EXPECT_EQ(back->Font()->Handle(), h->Font()->Handle());
  EXPECT_EQ(back->Font()->Color(), clBtnText);
  EXPECT_EQ(back->Color, clInfoBk);
  h->Free();
  back->Free();
}

// A font's height of any value, set, read from a form, given as a size or by an adopted
// handle, is one the font is drawn at: beyond the largest either way, the largest on its
// side of zero. A form's number that is no Integer at all is refused, naming the line and
// the property. Before, the most negative height and a height of a thousand million
// overflowed the integers where the font was made (the sanitizers stopped there), and a
// size beyond the integers came out as a height of 1.
TEST(Font, HeightsAndSizesOfAnyValueAreHeightsTheFontIsDrawnAt) {
  RegisterGraphicsClasses();
  const struct {
    int64_t height, kept;
  } kHeights[] = {
      {INT_MIN, -kMaxFontHeight},
      {-999999911, -kMaxFontHeight},
      {-kMaxFontHeight - 1, -kMaxFontHeight},
      {-1, -1},
      {0, 0},
      {1, 1},
      {kMaxFontHeight + 1, kMaxFontHeight},
      {INT_MAX, kMaxFontHeight},
  };
  for (const auto& c : kHeights) {
    for (int way = 0; way < 3; ++way) {
      TFontHolder h(nullptr);
      if (way == 0) {
        h.Font()->SetHeight(static_cast<int>(c.height));
      } else if (way == 1) {
        ReadPropertiesFromText(&h, &h, "Font.Height = " + std::to_string(c.height), "font.form");
      } else {
        LOGFONTA lf{};
        lf.lfHeight = static_cast<LONG>(c.height);
        std::strcpy(lf.lfFaceName, "Arial");
        HFONT adopted = CreateFontIndirectA(&lf);
        h.Font()->SetHandle(adopted);
      }
      EXPECT_EQ(h.Font()->Height(), c.kept) << c.height << " way " << way;
      // What the font says of itself holds: its size, and its height drawn.
      EXPECT_EQ(h.Font()->Size(), -MulDiv(static_cast<int>(c.kept), 72, 96)) << c.height;
      TBitmap* b = new TBitmap;
      b->SetSize(8, 8);
      b->Canvas()->Font()->Assign(h.Font());
      EXPECT_GT(b->Canvas()->TextHeight("A"), 0) << c.height;
      b->Free();
    }
  }
  const struct {
    int size, height;
  } kSizes[] = {
      {INT_MIN, kMaxFontHeight},
      {-1610612736, kMaxFontHeight},  // exactly the most negative height at 96 pixels
      {-3073, kMaxFontHeight},
      {-1, 1},
      {0, 0},
      {1, -1},
      {3072, -kMaxFontHeight},
      {3073, -kMaxFontHeight},
      {INT_MAX, -kMaxFontHeight},
  };
  TFont* f = new TFont();
  for (const auto& c : kSizes) {
    f->SetSize(c.size);
    EXPECT_EQ(f->Height(), c.height) << "size " << c.size;
  }
  f->Free();
  for (const char* beyond : {"2147483648", "-2147483649", "99999999999999"}) {
    TFontHolder h(nullptr);
    h.Font()->SetHeight(-12);
    try {
      ReadPropertiesFromText(&h, &h, std::string("\n\nFont.Height = ") + beyond, "font.form");
      ADD_FAILURE() << beyond << " read";
    } catch (EReadError& e) {
      EXPECT_NE(e.Message().find("line 3"), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find("Font.Height"), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(beyond), std::string::npos) << e.Message();
    }
    EXPECT_EQ(h.Font()->Height(), -12) << beyond << ": the font kept its height";
  }
}

}  // namespace

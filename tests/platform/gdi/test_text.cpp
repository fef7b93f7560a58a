// Fonts, text extents and metrics, TextOut and DrawText.
#include "gdi_fixture.h"
#include "platform/gdi/font.h"
#include "platform/gdi/fontstart.h"
#include "platform/gdi/gdi_internal.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kChinese = "张三的电话";  // GBK at run time: 10 bytes, 5 characters
const char* const kLatin = "Hello World";

HFONT MakeFont(const char* face, int height, int weight = FW_NORMAL, int escapement = 0, bool underline = false) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfEscapement = escapement;
  lf.lfUnderline = underline;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

class TextTest : public GdiTest {
 protected:
  void SetUp() override {
    GdiTest::SetUp();
    font = MakeFont("宋体", -12);
    old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(font);
    GdiTest::TearDown();
  }
  SIZE Extent(const char* s, int n = -1) {
    SIZE sz{};
    GetTextExtentPoint32A(dc, s, n < 0 ? static_cast<int>(std::strlen(s)) : n, &sz);
    return sz;
  }
  TEXTMETRICA Metrics() {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    return tm;
  }
  // The surface's pixels once a text is drawn at its top left.
  std::vector<uint32_t> DrawnA(const char* s) {
    ClearSurface(surf, 0xFFFFFFFFu);
    TextOutA(dc, 0, 0, s, static_cast<int>(std::strlen(s)));
    return AllPixels();
  }
  std::vector<uint32_t> DrawnW(const std::u16string& s) {
    ClearSurface(surf, 0xFFFFFFFFu);
    TextOutW(dc, 0, 0, reinterpret_cast<LPCWSTR>(s.data()), static_cast<int>(s.size()));
    return AllPixels();
  }
  std::vector<uint32_t> AllPixels() const {
    std::vector<uint32_t> px;
    for (int y = 0; y < H; ++y) px.insert(px.end(), surf->Row(y), surf->Row(y) + W);
    return px;
  }
  HFONT font = nullptr;
  HGDIOBJ old = nullptr;
};

// A font of any height is drawn: beyond the largest height a font is drawn at, at that
// height, a character height staying one and a cell height one. Before, the most
// negative height was negated and a height of a thousand million multiplied past the
// integers (the sanitizers stopped there).
TEST_F(TextTest, AFontOfAnyHeightIsDrawnAtMostAtTheLargestHeight) {
  const struct {
    int height, drawnAs;
  } kHeights[] = {
      {INT_MIN, -kMaxFontHeight},
      {-999999911, -kMaxFontHeight},
      {-kMaxFontHeight - 1, -kMaxFontHeight},
      {-kMaxFontHeight, -kMaxFontHeight},
      {-1, -1},
      {0, 0},
      {1, 1},
      {kMaxFontHeight, kMaxFontHeight},
      {kMaxFontHeight + 1, kMaxFontHeight},
      {999999911, kMaxFontHeight},
      {INT_MAX, kMaxFontHeight},
  };
  for (const char* face : {"宋体", "Arial", "Marlett"})
    for (const auto& c : kHeights) {
      // The font asked for is drawn too (the largest glyphs are rendered once a face).
      auto metrics = [&](int height, SIZE& extent, bool draw) {
        HFONT f = MakeFont(face, height);
        HGDIOBJ was = SelectObject(dc, f);
        TEXTMETRICA tm = Metrics();
        extent = Extent("Ag");
        if (draw) DrawnA("Ag");
        SelectObject(dc, was);
        DeleteObject(f);
        return tm;
      };
      SIZE asked{}, drawn{};
      const TEXTMETRICA tm = metrics(c.height, asked, true);
      const TEXTMETRICA as = metrics(c.drawnAs, drawn, false);
      EXPECT_EQ(tm.tmHeight, as.tmHeight) << face << " " << c.height;
      EXPECT_EQ(tm.tmAscent, as.tmAscent) << face << " " << c.height;
      EXPECT_EQ(tm.tmAveCharWidth, as.tmAveCharWidth) << face << " " << c.height;
      EXPECT_EQ(asked.cx, drawn.cx) << face << " " << c.height;
      EXPECT_GT(tm.tmHeight, 0) << face << " " << c.height;
      if (c.height > 0) {
        EXPECT_EQ(tm.tmHeight, c.drawnAs) << face << ": a cell height is kept";
      }
    }
}

TEST(GdiFonts, FaceNamesMapToInstalledFonts) {
  EXPECT_NE(GetMappedFontFile("宋体").find("uming"), std::string::npos);
  EXPECT_NE(GetMappedFontFile("").find("uming"), std::string::npos);
  EXPECT_NE(GetMappedFontFile("黑体").find("wqy"), std::string::npos);
  EXPECT_NE(GetMappedFontFile("Arial").find("LiberationSans"), std::string::npos);
  EXPECT_NE(GetMappedFontFile("Times New Roman").find("LiberationSerif"), std::string::npos);
  EXPECT_NE(GetMappedFontFile("Courier New").find("LiberationMono"), std::string::npos);
  EXPECT_NE(GetMappedFontFile("No Such Face").find("LiberationSans"), std::string::npos);
}

// The pixels of the start-up's Chinese faces at the forms' sizes and hinting modes, drawn
// by a fresh process (this program again, told by the environment), with or without the
// faces prepared ahead at a size of their own first: a survey made ahead must give the
// same hinting, and the size it used must leave no instance drawing at it.
std::string DrawnInAFreshProcess(bool Prepared) {
  const std::string command = std::string("BRISQUELL_DRAW_FRESH=") + (Prepared ? "1" : "0") + " /proc/" +
                              std::to_string(getpid()) +
                              "/exe --gtest_filter=GdiFonts.PreparedFacesDrawAsUnprepared 2>/dev/null";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  const size_t at = out.find("pixels:");
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

TEST(GdiFonts, PreparedFacesDrawAsUnprepared) {
  if (const char* fresh = std::getenv("BRISQUELL_DRAW_FRESH")) {
    // The grid's song face, the group box's Hei face, and the song face at a size of the
    // dialogs, each made and measured before the faces are prepared, as the forms do.
    struct TDrawn {
      TSurface* s;
      HDC dc;
      HFONT font;
    };
    std::vector<TDrawn> drawn;
    for (const auto& [face, height] : {std::pair<const char*, int>{"宋体", -12}, {"微软雅黑", -16}, {"宋体", -21}}) {
      TDrawn d{CreateSurface(200, 32), nullptr, MakeFont(face, height)};
      ClearSurface(d.s, 0xFFFFFFFFu);
      d.dc = CreateSurfaceDC(d.s, POINT(0, 0), nullptr);
      SelectObject(d.dc, d.font);
      SIZE size{};
      GetTextExtentPoint32A(d.dc, "Tom", 3, &size);
      drawn.push_back(d);
    }
    if (*fresh == '1') PrepareGlyphsAhead();
    std::string line = "pixels:";
    int ink = 0;
    for (const TDrawn& d : drawn) {
      const char* text = "塔维电话本 全部 Tom 138";
      ExtTextOutA(d.dc, 2, 2, 0, nullptr, text, static_cast<UINT>(std::strlen(text)), nullptr);
      uint64_t hash = 1469598103934665603ull;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 200; ++x) {
          ink += d.s->Row(y)[x] != 0xFFFFFFFFu;
          hash = (hash ^ d.s->Row(y)[x]) * 1099511628211ull;
        }
      line += " " + std::to_string(hash);
      DeleteSurfaceDC(d.dc);
      DeleteObject(d.font);
      DestroySurface(d.s);
    }
    std::printf("%s ink %d\n", line.c_str(), ink);
    return;
  }
  const std::string plain = DrawnInAFreshProcess(false);
  ASSERT_NE(plain.find(" ink "), std::string::npos);
  EXPECT_EQ(plain.find(" ink 0"), std::string::npos);
  EXPECT_EQ(DrawnInAFreshProcess(true), plain);
}

TEST_F(TextTest, MetricsAreConsistent) {
  TEXTMETRICA tm = Metrics();
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GE(tm.tmHeight, 12);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 12);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_EQ(tm.tmCharSet, GB2312_CHARSET);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  char face[LF_FACESIZE];
  GetTextFaceA(dc, LF_FACESIZE, face);
  EXPECT_STREQ(face, "宋体");
  OUTLINETEXTMETRICA otm{};
  EXPECT_EQ(GetOutlineTextMetricsA(dc, sizeof otm, &otm), sizeof otm);
  EXPECT_EQ(otm.otmTextMetrics.tmHeight, tm.tmHeight);
  EXPECT_EQ(otm.otmsCharSlopeRun, 0);
  // A positive height is the cell height.
  HFONT cell = MakeFont("Arial", 20);
  HGDIOBJ prev = SelectObject(dc, cell);
  EXPECT_EQ(Metrics().tmHeight, 20);
  SelectObject(dc, prev);
  DeleteObject(cell);
}

TEST_F(TextTest, ExtentsGrowWithSizeAndRepeat) {
  for (const char* s : {kChinese, kLatin}) {
    SCOPED_TRACE(s);
    int last = 0;
    for (int h : {-9, -12, -16, -24}) {
      HFONT f = MakeFont("宋体", h);
      HGDIOBJ prev = SelectObject(dc, f);
      SIZE a = Extent(s);
      // A second font object and DC give the very same numbers.
      HDC other = CreateMeasureDC();
      HFONT f2 = MakeFont("宋体", h);
      SelectObject(other, f2);
      SIZE b{};
      GetTextExtentPoint32A(other, s, static_cast<int>(std::strlen(s)), &b);
      EXPECT_EQ(a, b);
      EXPECT_GT(a.cx, last);
      last = a.cx;
      DeleteDC(other);
      DeleteObject(f2);
      SelectObject(dc, prev);
      DeleteObject(f);
    }
  }
}

// The advances a meter lets several threads read are looked up by Learn, and add up (with
// the character extra) to the text's extent.
TEST_F(TextTest, LearntAdvancesAddUpToTheExtent) {
  HFONT f = MakeFont("宋体", -27);  // a size no other test measures: nothing looked up yet
  HGDIOBJ prev = SelectObject(dc, f);
  SetTextCharacterExtra(dc, 2);
  const TAnsiTextMeter meter(dc);
  for (const char* text : {kChinese, kLatin, "张x三\xD5"}) {
    SCOPED_TRACE(text);
    const int n = static_cast<int>(std::strlen(text));
    std::vector<unsigned> codes;
    for (int i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      const bool pair = b >= 0x81 && b <= 0xFE && i + 1 < n;
      codes.push_back(pair ? (b << 8 | static_cast<unsigned char>(text[++i])) : b);
    }
    std::vector<uint64_t> bits(0x10000 / 64, 0);
    for (unsigned c : codes) bits[c >> 6] |= uint64_t(1) << (c & 63);
    meter.Learn(bits.data());
    int sum = 0;
    for (unsigned c : codes) {
      ASSERT_GE(meter.Advances()[c], 0) << c;
      sum += meter.Advances()[c] + 2;
    }
    EXPECT_EQ(sum, Extent(text).cx);
  }
  EXPECT_LT(meter.Advances()[static_cast<unsigned char>('q')], 0) << "only what was asked is looked up";
  SetTextCharacterExtra(dc, 0);
  SelectObject(dc, prev);
  DeleteObject(f);
}

TEST_F(TextTest, ByteCountsOfTheSystemText) {
  ASSERT_EQ(std::strlen(kChinese), 10u);
  SIZE two = Extent(kChinese, 4);  // four bytes are two characters
  SIZE all = Extent(kChinese);
  int widths[2];
  GetCharWidth32A(dc, 0xD5C5, 0xD5C5, widths);  // the double-byte code of the first character
  SIZE one = Extent(kChinese, 2);
  EXPECT_EQ(widths[0], one.cx);
  EXPECT_EQ(all.cx, 5 * one.cx);  // all the same width in this face
  EXPECT_EQ(two.cx, 2 * one.cx);
  SIZE w16{};
  GetTextExtentPoint32W(dc, u"张三的电话", 5, &w16);
  EXPECT_EQ(w16, all);
  int fit = 0;
  std::vector<int> dx(10);
  SIZE sz{};
  GetTextExtentExPointA(dc, kChinese, 10, 3 * one.cx - 1, &fit, dx.data(), &sz);
  EXPECT_EQ(fit, 4);  // never half a character
  EXPECT_EQ(dx[0], one.cx);
  EXPECT_EQ(dx[1], one.cx);
  EXPECT_EQ(dx[9], all.cx);
  // Drawing four bytes draws two characters.
  TextOutA(dc, 0, 0, kChinese, 4);
  RECT ink = Ink();
  EXPECT_LE(ink.Right, two.cx + 1);
  EXPECT_GT(ink.Right, one.cx);
}

TEST_F(TextTest, TextOutAlignmentAndBackground) {
  SIZE sz = Extent(kLatin);
  TEXTMETRICA tm = Metrics();
  SetTextColor(dc, kBlack);
  TextOutA(dc, 2, 2, kLatin, static_cast<int>(std::strlen(kLatin)));
  RECT left = Ink();
  EXPECT_GE(left.Left, 2);
  EXPECT_LE(left.Right, 2 + sz.cx + 1);
  EXPECT_GE(left.Top, 2);
  EXPECT_LE(left.Bottom, 2 + tm.tmHeight);

  ClearSurface(surf, 0xFFFFFFFFu);
  SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
  TextOutA(dc, 60, 40, kLatin, static_cast<int>(std::strlen(kLatin)));
  RECT right = Ink();
  EXPECT_LE(right.Right, 61);
  EXPECT_GE(right.Left, 60 - sz.cx);
  EXPECT_LE(right.Top, 40);  // capitals reach above the baseline
  EXPECT_GT(right.Top, 40 - tm.tmAscent - 1);

  // Opaque mode fills the whole text cell (of a word that fits the surface).
  ClearSurface(surf, 0xFFFFFFFFu);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, kRed);
  TextOutA(dc, 5, 5, "Hello", 5);
  EXPECT_EQ(Ink(), RECT(5, 5, 5 + Extent("Hello").cx, 5 + tm.tmHeight));

  // ExtTextOut clipped to a rectangle with an opaque fill.
  ClearSurface(surf, 0xFFFFFFFFu);
  RECT clip(5, 5, 15, 25);
  ExtTextOutA(dc, 5, 5, ETO_CLIPPED | ETO_OPAQUE, &clip, kLatin, static_cast<UINT>(std::strlen(kLatin)), nullptr);
  EXPECT_EQ(Ink(), clip);
}

TEST_F(TextTest, LatinFaceFallsBackForChinese) {
  HFONT arial = MakeFont("Arial", -12);
  HGDIOBJ prev = SelectObject(dc, arial);
  SIZE sz = Extent(kChinese);
  EXPECT_GT(sz.cx, 5 * 8);
  TextOutA(dc, 0, 0, kChinese, 10);
  EXPECT_GT(CountNot(), 30);
  SelectObject(dc, prev);
  DeleteObject(arial);
}

// The song face's line is its em (14 rows at -14), and the forms size their labels to
// it: every row of ink, of Chinese with its dots, of Latin with its descenders and of a
// character the stand-in lacks, lies inside that line. Before, the stand-in's line was
// 19 rows at -14, and a label 14 rows high cut the ink of both ends.
TEST_F(TextTest, SongTextStaysInsideTheSongLine) {
  struct TCase {
    const char16_t* text;
    bool chinese;
    int inkPercent;  // of the em, at least: drawn near its size, not shrunk away
  };
  // 刏 is one of the rare characters the stand-in lacks; the Hei face draws it, fitted
  // into the same line and so smaller.
  const TCase texts[] = {{u"住宅电话", true, 80},  {u"号码分组", true, 80},  {u"刏", true, 65},
                         {u"Homepage", false, 50}, {u"Email|gj", false, 50}, {u"[(Q_y)]", false, 50}};
  for (int px : {12, 14, 15}) {
    HFONT song = MakeFont("宋体", -px);
    HGDIOBJ prev = SelectObject(dc, song);
    TEXTMETRICA tm = Metrics();
    EXPECT_EQ(tm.tmHeight, px);
    EXPECT_EQ(tm.tmInternalLeading, 0);
    for (const TCase& c : texts) {
      SCOPED_TRACE(testing::Message() << px << " px, text " << (&c - texts));
      const int n = static_cast<int>(std::char_traits<char16_t>::length(c.text));
      SIZE sz{};
      GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(c.text), n, &sz);
      // The widths of the song face: a Chinese character an em, a Latin one half.
      EXPECT_EQ(sz.cx, c.chinese ? n * px : n * ((px + 1) / 2));
      ClearSurface(surf, 0xFFFFFFFFu);
      const int top = 20;
      TextOutW(dc, 0, top, reinterpret_cast<LPCWSTR>(c.text), n);
      const RECT ink = Ink();
      ASSERT_LT(ink.Left, ink.Right);
      EXPECT_GE(ink.Top, top);
      EXPECT_LE(ink.Bottom, top + tm.tmHeight);
      EXPECT_GE((ink.Bottom - ink.Top) * 100, px * c.inkPercent);
    }
    SelectObject(dc, prev);
    DeleteObject(song);
  }
}

// A character the song stand-in lacks comes from the Hei face, not as the missing-glyph
// box that a code no face has gets.
TEST_F(TextTest, SongFallsBackPerCharacter) {
  HFONT song = MakeFont("宋体", -14);
  HGDIOBJ prev = SelectObject(dc, song);
  const auto rare = DrawnW(u"刏"), none = DrawnW(u"\u0378"), common = DrawnW(u"住");
  EXPECT_NE(rare, none);
  EXPECT_NE(common, none);
  SelectObject(dc, prev);
  DeleteObject(song);
}

TEST_F(TextTest, BoldUnderlineAndVerticalText) {
  SIZE normal = Extent(kLatin);
  HFONT bold = MakeFont("宋体", -12, FW_BOLD);
  HGDIOBJ prev = SelectObject(dc, bold);
  EXPECT_GT(Extent(kLatin).cx, normal.cx);  // synthetic emboldening widens
  SelectObject(dc, prev);
  DeleteObject(bold);

  HFONT ul = MakeFont("Arial", -12, FW_NORMAL, 0, true);
  prev = SelectObject(dc, ul);
  TextOutA(dc, 0, 0, "ab", 2);
  TEXTMETRICA tm = Metrics();
  int row = -1;
  for (int y = tm.tmAscent; y < tm.tmHeight && row < 0; ++y)
    if (Px(0, y) == kBlack && Px(Extent("ab").cx - 1, y) == kBlack) row = y;
  EXPECT_GT(row, tm.tmAscent - 1);  // a line under the baseline across the whole text
  SelectObject(dc, prev);
  DeleteObject(ul);

  ClearSurface(surf, 0xFFFFFFFFu);
  HFONT up = MakeFont("Arial", -12, FW_NORMAL, 900);
  prev = SelectObject(dc, up);
  SIZE ext = Extent(kLatin);
  TextOutA(dc, 10, 60, kLatin, static_cast<int>(std::strlen(kLatin)));
  RECT ink = Ink();
  EXPECT_GT(ink.Height(), ink.Width());  // runs upwards from the reference point
  EXPECT_LE(ink.Bottom, 61);
  EXPECT_GE(ink.Top, 60 - ext.cx - 1);
  EXPECT_GE(ink.Left, 10);
  SelectObject(dc, prev);
  DeleteObject(up);
}

TEST_F(TextTest, DrawTextCalcRect) {
  for (const char* s : {kChinese, kLatin}) {
    SCOPED_TRACE(s);
    SIZE sz = Extent(s);
    int lh = Metrics().tmHeight;
    RECT r(3, 4, 3, 4);
    int h = DrawTextA(dc, s, -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, lh);
    EXPECT_EQ(r, RECT(3, 4, 3 + sz.cx, 4 + lh));
    EXPECT_EQ(CountNot(), 0);  // measuring draws nothing

    // Wrapping into a width of about two fifths of the text gives several lines, none
    // wider than the width.
    int width = sz.cx * 2 / 5 + 2;
    RECT w(0, 0, width, 0);
    h = DrawTextA(dc, s, -1, &w, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(h, 2 * lh);
    EXPECT_EQ(h % lh, 0);
    EXPECT_LE(w.Right, width);
    EXPECT_EQ(w.Bottom, h);

    // Margins of DrawTextEx widen the calculated rectangle.
    DRAWTEXTPARAMS p{sizeof(DRAWTEXTPARAMS), 0, 4, 6, 0};
    RECT m(0, 0, 0, 0);
    std::string copy = s;
    DrawTextExA(dc, copy.data(), -1, &m, DT_CALCRECT | DT_SINGLELINE, &p);
    EXPECT_EQ(m.Right, sz.cx + 10);
  }
}

TEST_F(TextTest, DrawTextWrapsAtWordsAndCharacters) {
  // Words: the first line holds "Hello" only.
  SIZE hello = Extent("Hello");
  RECT r(0, 0, hello.cx + Extent(" W").cx - 1, 60);
  int lh = Metrics().tmHeight;
  EXPECT_EQ(DrawTextA(dc, kLatin, -1, &r, DT_WORDBREAK | DT_NOPREFIX), 2 * lh);
  RECT ink = Ink();
  EXPECT_LE(ink.Right, hello.cx + Extent(" W").cx);
  EXPECT_GT(ink.Bottom, lh);
  // Chinese breaks between any two characters.
  ClearSurface(surf, 0xFFFFFFFFu);
  SIZE two = Extent(kChinese, 4);
  RECT c(0, 0, two.cx, 60);
  EXPECT_EQ(DrawTextA(dc, kChinese, -1, &c, DT_WORDBREAK), 3 * lh);
  // Hard line breaks.
  RECT n(0, 0, 60, 60);
  EXPECT_EQ(DrawTextA(dc, "a\r\nb\nc", -1, &n, DT_CALCRECT), 3 * lh);
  EXPECT_EQ(DrawTextA(dc, "a\r\nb\nc", -1, &n, DT_CALCRECT | DT_SINGLELINE), lh);
  // Empty text (or a lone prefix) has no size at all.
  for (const char* empty : {"", "&"}) {
    RECT e(5, 5, 50, 50);
    EXPECT_EQ(DrawTextA(dc, empty, -1, &e, DT_CALCRECT), 0);
    EXPECT_EQ(e, RECT(5, 5, 5, 5));
  }
}

TEST_F(TextTest, DrawTextEllipsis) {
  for (const char* s : {kChinese, kLatin}) {
    SCOPED_TRACE(s);
    ClearSurface(surf, 0xFFFFFFFFu);
    SIZE sz = Extent(s);
    int width = sz.cx / 2;
    RECT r(0, 0, width, 20);
    std::string buf = s;
    buf.resize(buf.size() + 8, '\0');
    DrawTextExA(dc, buf.data(), -1, &r, DT_END_ELLIPSIS | DT_SINGLELINE | DT_MODIFYSTRING, nullptr);
    std::string shown = buf.c_str();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_LE(Extent(shown.c_str()).cx, width);
    EXPECT_EQ(std::string(s).compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0);
    EXPECT_LE(Ink().Right, width);
  }
  // A path keeps its last part.
  const char* path = "C:\\Program Files\\Brisquell\\data\\contacts.mdb";
  std::string buf = path;
  buf.resize(buf.size() + 8, '\0');
  int width = Extent("C:\\...\\contacts.mdb").cx + 4;
  RECT r(0, 0, width, 20);
  DrawTextExA(dc, buf.data(), -1, &r, DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_MODIFYSTRING, nullptr);
  std::string shown = buf.c_str();
  EXPECT_NE(shown.find("..."), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 13), "\\contacts.mdb");
  EXPECT_LE(Extent(shown.c_str()).cx, width);
}

TEST_F(TextTest, DrawTextPrefixAndCentring) {
  TEXTMETRICA tm = Metrics();
  RECT r(0, 0, 60, 30);
  RECT calc = r;
  DrawTextA(dc, "&Save", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(calc.Right, Extent("Save").cx);
  calc = r;
  DrawTextA(dc, "&Save", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(calc.Right, Extent("&Save").cx);
  calc = r;
  DrawTextA(dc, "A&&B", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(calc.Right, Extent("A&B").cx);

  // The prefixed character is underlined: a run of ink below the baseline under "S" only.
  DrawTextA(dc, "&Save", -1, &r, DT_SINGLELINE);
  int sW = Extent("S").cx;
  int row = -1;
  for (int y = tm.tmAscent; y < tm.tmHeight && row < 0; ++y) {
    int n = 0;
    for (int x = 0; x < sW; ++x) n += Px(x, y) != kWhite;
    if (n == sW) row = y;
  }
  ASSERT_GE(row, 0);
  for (int x = sW + 1; x < Extent("Save").cx; ++x) EXPECT_EQ(Px(x, row), kWhite) << x;

  // Single-line centring, both ways.
  for (const char* s : {kChinese, kLatin}) {
    SCOPED_TRACE(s);
    ClearSurface(surf, 0xFFFFFFFFu);
    RECT box(0, 0, W, 40);
    SIZE sz = Extent(s);
    int ret = DrawTextA(dc, s, -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    int x0 = (W - sz.cx) / 2, y0 = (40 - tm.tmHeight) / 2;
    EXPECT_EQ(ret, y0 + tm.tmHeight);
    RECT ink = Ink();
    EXPECT_GE(ink.Left, x0);
    EXPECT_LE(ink.Right, x0 + sz.cx + 1);
    EXPECT_GE(ink.Top, y0);
    EXPECT_LE(ink.Bottom, y0 + tm.tmHeight);
    // Right alignment and clipping to the rectangle.
    ClearSurface(surf, 0xFFFFFFFFu);
    RECT narrow(10, 0, 20, 20);
    DrawTextA(dc, s, -1, &narrow, DT_SINGLELINE | DT_RIGHT);
    ink = Ink();
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Right, 20);
  }
}

TEST_F(TextTest, TabsExpand) {
  TEXTMETRICA tm = Metrics();
  RECT r(0, 0, 200, 20);
  DrawTextA(dc, "a\tb", -1, &r, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE);
  EXPECT_EQ(r.Right, 8 * tm.tmAveCharWidth + Extent("b").cx);
  DWORD ext = GetTabbedTextExtentA(dc, "a\tb", 3, 0, nullptr);
  EXPECT_EQ(static_cast<int>(LOWORD(ext)), 8 * tm.tmAveCharWidth + Extent("b").cx);
  int stop = 40;
  ext = GetTabbedTextExtentA(dc, "a\tb", 3, 1, &stop);
  EXPECT_EQ(static_cast<int>(LOWORD(ext)), 40 + Extent("b").cx);
}

}  // namespace

#include "platform/core/encoding.h"

namespace {

// Text drawn again through the kept glyphs and the kept run, and through the wide
// function, gives the very pixels of its first drawing, when the glyphs were rendered
// anew: colours, anti-aliased edges, clipping inside a cell, both reading orders.
TEST(GdiTextCache, DrawnAgainGivesTheFirstDrawingsPixels) {
  struct TCase {
    const char* face;
    int height;  // unused elsewhere, so that the first drawing renders every glyph
    const char* text;
    COLORREF fg, bk;
    UINT options;
    RECT clip;
    DWORD layout;
  };
  const TCase cases[] = {
      {"宋体", -31, "张三的电话", kBlack, kWhite, 0, RECT(), 0},
      // Characters of one page of the kept glyphs (U+4E2D and U+4EAD).
      {"宋体", -23, "中亭路 8号", kBlack, kWhite, 0, RECT(), 0},
      {"宋体", -29, "李四abc电话123", kBlue, RGB(255, 255, 225), ETO_OPAQUE, RECT(0, 0, 200, 40), 0},
      {"Arial", -27, "Hello 王五 World", RGB(200, 30, 60), kWhite, ETO_CLIPPED, RECT(13, 6, 71, 21), 0},
      {"宋体", -25, "赵六 zhao 6", kWhite, RGB(10, 36, 106), ETO_CLIPPED | ETO_OPAQUE, RECT(7, 3, 90, 17), 0},
      {"Tahoma", -33, "mixed 中文 text", kBlack, kWhite, ETO_OPAQUE, RECT(0, 0, 200, 40), LAYOUT_RTL},
  };
  constexpr int w = 200, h = 40;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    HFONT font = MakeFont(c.face, c.height);
    auto draw = [&](int how) {
      TSurface* s = CreateSurface(w, h);
      ClearSurface(s, 0xFFFFFFFFu);
      HDC dc = CreateSurfaceDC(s, POINT(0, 0), nullptr);
      SetLayout(dc, c.layout);
      HGDIOBJ old = SelectObject(dc, font);
      SetTextColor(dc, c.fg);
      SetBkColor(dc, c.bk);
      SetBkMode(dc, TRANSPARENT);
      const RECT* clip = c.options ? &c.clip : nullptr;
      if (how == 2) {
        const WideString wide = AnsiToWide(c.text);
        ExtTextOutW(dc, 4, 4, c.options, clip, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
      } else {
        if (how == 1) {
          // A longer text first leaves more characters in the kept run than the next holds.
          const char* longer = "一二三四五六七八九十 the longer text";
          ExtTextOutA(dc, 0, 0, 0, nullptr, longer, static_cast<UINT>(std::strlen(longer)), nullptr);
          ClearSurface(s, 0xFFFFFFFFu);
        }
        ExtTextOutA(dc, 4, 4, c.options, clip, c.text, static_cast<UINT>(std::strlen(c.text)), nullptr);
      }
      std::vector<uint32_t> px;
      for (int y = 0; y < h; ++y) px.insert(px.end(), s->Row(y), s->Row(y) + w);
      SelectObject(dc, old);
      DeleteSurfaceDC(dc);
      DestroySurface(s);
      return px;
    };
    const std::vector<uint32_t> first = draw(0);
    // Something was drawn, with edges between the text's colour and the background's.
    const uint32_t fg = PixelOfColor(c.fg), bk = PixelOfColor(c.bk), white = 0xFFFFFFFFu;
    int ink = 0, edges = 0;
    for (uint32_t p : first) {
      ink += p == fg;
      edges += p != fg && p != bk && p != white;
    }
    EXPECT_GT(ink, 0);
    EXPECT_GT(edges, 0);
    EXPECT_EQ(draw(1), first);
    EXPECT_EQ(draw(2), first);
    DeleteObject(font);
  }
}

// Pairs learnt in one go draw as the characters the wide text holds: the code page
// text's pixels are the wide text's; also where an unassigned pair came along.
TEST_F(TextTest, LearntPairsDrawAsTheirCharacters) {
  HFONT fresh = MakeFont("宋体", -19);
  constexpr int w = 300, h = 30;
  TSurface* s = CreateSurface(w, h);
  HDC wideDC = CreateSurfaceDC(s, POINT(0, 0), nullptr);
  HGDIOBJ old = SelectObject(wideDC, fresh);
  for (const auto& [shown, with] : {std::pair<std::string, std::string>{"钱七孙八周九吴十", ""},
                                    std::pair<std::string, std::string>{"郑王·αБ", "\xD7\xFA"}}) {
    SCOPED_TRACE(shown);
    const std::string learnt = shown + with;
    std::vector<uint64_t> bits(0x10000 / 64, 0);
    for (size_t i = 0; i + 1 < learnt.size(); i += 2) {
      const unsigned code = static_cast<unsigned char>(learnt[i]) << 8 | static_cast<unsigned char>(learnt[i + 1]);
      bits[code >> 6] |= uint64_t(1) << (code & 63);
    }
    TAnsiTextMeter(wideDC).Learn(bits.data());
    auto pixels = [&](bool wide) {
      ClearSurface(s, 0xFFFFFFFFu);
      const WideString text = AnsiToWide(shown);
      if (wide) TextOutW(wideDC, 0, 0, text.c_str(), static_cast<int>(text.size()));
      else TextOutA(wideDC, 0, 0, shown.c_str(), static_cast<int>(shown.size()));
      std::vector<uint32_t> px;
      for (int y = 0; y < h; ++y) px.insert(px.end(), s->Row(y), s->Row(y) + w);
      return px;
    };
    const std::vector<uint32_t> narrow = pixels(false);
    EXPECT_LT(std::count(narrow.begin(), narrow.end(), 0xFFFFFFFFu), w * h);
    EXPECT_EQ(narrow, pixels(true));
  }
  SelectObject(wideDC, old);
  DeleteSurfaceDC(wideDC);
  DestroySurface(s);
  DeleteObject(fresh);
}

// Characters kept side by side (U+4E2D and U+4EAD share a page of the kept glyphs) are
// each drawn as themselves.
TEST_F(TextTest, CharactersKeptSideBySideStayApart) {
  HFONT fresh = MakeFont("宋体", -21);
  HGDIOBJ prev = SelectObject(dc, fresh);
  const std::vector<uint32_t> twice = DrawnA("中中"), other = DrawnA("中亭");
  EXPECT_NE(twice, other);
  EXPECT_EQ(DrawnA("中中"), twice);
  SelectObject(dc, prev);
  DeleteObject(fresh);
}

// A glyph is moved into its line or cut to it, its rows kept in order. A glyph taller than
// the line and wholly above it erased rows past the end of its bitmap before.
TEST(SongLine, AGlyphIsMovedIntoTheLineOrCutToIt) {
  constexpr int kAscent = 12, kDescent = 3, kWidth = 2;
  struct TCase {
    int h, top;
    int wantH, wantTop, wantFirstRow;  // the first row kept, by its place before
  } cases[] = {
      {10, 5, 10, 7, 0},    // short, hanging below: raised onto the descent
      {10, 14, 10, 12, 0},  // short, above the line: lowered to the ascent
      {20, 15, 15, 12, 3},  // tall, above and below: both ends cut
      {20, 40, 0, 12, 0},   // tall and wholly above the line: nothing left
      {20, 12, 15, 12, 0},  // tall, from the ascent down: the bottom cut
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << " rows, top " << c.top);
    gdi::TGlyph g;
    g.w = kWidth;
    g.h = c.h;
    g.top = c.top;
    for (int y = 0; y < c.h; ++y) g.bits.insert(g.bits.end(), kWidth, static_cast<uint8_t>(y));
    gdi::KeepWithinLine(g, kAscent, kDescent);
    EXPECT_EQ(g.h, c.wantH);
    EXPECT_EQ(g.top, c.wantTop);
    ASSERT_EQ(g.bits.size(), static_cast<size_t>(kWidth) * c.wantH);
    for (int y = 0; y < g.h; ++y) EXPECT_EQ(g.bits[static_cast<size_t>(y) * kWidth], c.wantFirstRow + y);
  }
}

// Every double-byte character of the system's code page, in the song face at the sizes
// the forms use, keeps its ink inside the song line, and every ideograph takes an em:
// the rare ones the stand-in lacks as well as its own.
TEST(SongLine, EveryCharacterOfTheCodePageStaysInsideTheLine) {
  struct TChar {
    std::string code;
    bool ideograph;
  };
  std::vector<TChar> chars;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const WideString w = AnsiToWide(pair);
      // Codes without a character, and those of the user's own area, which no face has.
      if (w.size() != 1 || w[0] == u'?' || w[0] == 0xFFFD || (w[0] >= 0xE000 && w[0] < 0xF900)) continue;
      chars.push_back({pair, w[0] >= 0x4E00 && w[0] <= 0x9FFF});
    }
  ASSERT_GT(chars.size(), 21000u);
  constexpr int kPerRow = 40;
  // Every character at the labels' size; at the others every third ideograph (each
  // costs a hinted rendering) and every other character.
  for (int px : {14, 12, 15}) {
    SCOPED_TRACE(testing::Message() << px << " px");
    std::vector<std::string> rows(1);
    for (size_t i = 0; i < chars.size(); ++i) {
      if (px != 14 && chars[i].ideograph && i % 3) continue;
      if (rows.back().size() == 2 * kPerRow) rows.emplace_back();
      rows.back() += chars[i].code;
    }
    TSurface* surf = CreateSurface(kPerRow * px + 8, 3 * px);
    HDC dc = CreateSurfaceDC(surf, POINT(0, 0), nullptr);
    HFONT song = MakeFont("宋体", -px);
    HGDIOBJ prev = SelectObject(dc, song);
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    ASSERT_EQ(tm.tmHeight, px);
    int outside = 0;
    std::string firstOutside;
    for (const std::string& row : rows) {
      ClearSurface(surf, 0xFFFFFFFFu);
      TextOutA(dc, 0, px, row.data(), static_cast<int>(row.size()));
      for (int y = 0; y < surf->height; ++y) {
        if (y >= px && y < px + tm.tmHeight) continue;
        const uint32_t* line = surf->Row(y);
        if (std::any_of(line, line + surf->width, [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; })) {
          if (!outside++) firstOutside = AnsiToUtf8(row);
          break;
        }
      }
    }
    EXPECT_EQ(outside, 0) << "first row with ink outside the line: " << firstOutside;
    int narrow = 0;
    for (const TChar& c : chars) {
      SIZE one{};
      GetTextExtentPoint32A(dc, c.code.data(), 2, &one);
      narrow += c.ideograph && one.cx != px;
    }
    EXPECT_EQ(narrow, 0) << "ideographs not an em wide";
    SelectObject(dc, prev);
    DeleteObject(song);
    DeleteSurfaceDC(dc);
    DestroySurface(surf);
  }
}

}  // namespace

// Text over pixels is blended four pixels a step: every length (the steps and the pixels
// after them), coverage empty, full and partial in every place of a step, on backgrounds
// of every channel value, each pixel as one blended alone.
TEST(TextBlend, StepsGiveThePixelsOfOneAtATime) {
  auto one = [](uint32_t d, uint32_t c, uint32_t a) -> uint32_t {
    if (a == 0) return d;
    if (a == 255) return c;
    auto ch = [&](int s) { return ((((c >> s) & 0xFF) * a + ((d >> s) & 0xFF) * (255 - a) + 128) >> 8) << s; };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
  };
  const uint8_t pattern[] = {0, 255, 1, 128, 254, 0, 0, 0, 0, 255, 255, 255, 255, 37, 200, 0, 99};
  for (const uint32_t color : {0xFF000000u, 0xFFFFFFFFu, 0xFF0A2466u, 0xFFFF0080u}) {
    for (int n = 1; n <= 17; ++n) {
      std::vector<uint32_t> row(static_cast<size_t>(n)), want(static_cast<size_t>(n));
      std::vector<uint8_t> cov(pattern, pattern + n);
      for (int x = 0; x < n; ++x) {
        const uint32_t v = static_cast<uint32_t>(x * 61 + n * 17) & 0xFF;
        row[static_cast<size_t>(x)] = 0xFF000000u | (v << 16) | ((255 - v) << 8) | (v ^ 0x5A);
        want[static_cast<size_t>(x)] = one(row[static_cast<size_t>(x)], color, cov[static_cast<size_t>(x)]);
      }
      gdi::BlendCoverage(row.data(), cov.data(), n, color);
      EXPECT_EQ(row, want) << "length " << n << " colour " << std::hex << color;
    }
  }
}

// Text over the background it fills (an opaque rectangle, or the opaque mode's box) gives
// the pixels of that fill with the text blended over it: glyphs that overlap one another
// (squeezed or turned back by the advances, slanted), glyphs cut by the rectangle, by the
// DC's clip region, and glyphs beyond an unclipped rectangle, over what was there.
TEST(TextOverItsFill, GivesTheFillWithTheTextBlendedOver) {
  struct TCase {
    const char* name;
    const char* face;
    bool italic;
    const char* text;
    UINT options;  // 0: the opaque mode's box
    RECT rect;
    std::vector<int> dx;  // empty: the font's advances
    bool clipRegion;
  };
  const RECT wide(2, 2, 150, 38);
  const TCase cases[] = {
      {"cut by the rectangle", "宋体", false, "张三的电话abc", ETO_CLIPPED | ETO_OPAQUE, RECT(9, 7, 61, 17), {}, false},
      {"squeezed", "宋体", false, "张三abc", ETO_CLIPPED | ETO_OPAQUE, wide, {4, 4, 3, 3, 3}, false},
      {"turned back", "Arial", false, "WMWM", ETO_CLIPPED | ETO_OPAQUE, wide, {14, -6, 14, -6}, false},
      {"slanted", "Arial", true, "fjffjVAW", ETO_CLIPPED | ETO_OPAQUE, wide, {}, false},
      {"beyond the rectangle", "宋体", false, "李四abc电话", ETO_OPAQUE, RECT(20, 9, 50, 14), {}, false},
      {"in a clip region", "宋体", false, "赵六 zhao 6", ETO_CLIPPED | ETO_OPAQUE, wide, {}, true},
      {"the opaque mode's box", "宋体", true, "钱七fj", 0, RECT(), {}, false},
  };
  constexpr int w = 160, h = 40;
  constexpr uint32_t before = 0xFF808080u;
  // The same letters in turn in colours over backgrounds, the first pair again after two
  // others.
  const std::pair<COLORREF, COLORREF> colours[] = {{RGB(0, 0, 200), RGB(255, 255, 225)},
                                                   {RGB(0, 0, 0), RGB(255, 255, 225)},
                                                   {RGB(0, 0, 200), RGB(255, 255, 255)},
                                                   {RGB(0, 0, 200), RGB(255, 255, 225)}};
  for (const TCase& c : cases)
    for (const auto& [fg, bk] : colours) {
      SCOPED_TRACE(c.name);
      LOGFONTA lf{};
      lf.lfHeight = -19;
      lf.lfItalic = c.italic;
      lf.lfCharSet = DEFAULT_CHARSET;
      std::strncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
      HFONT font = CreateFontIndirectA(&lf);
      const UINT n = static_cast<UINT>(std::strlen(c.text));
      // Drawn whole (filled), or as a fill and then the text over it without one.
      auto draw = [&](bool whole) {
        TSurface* s = CreateSurface(w, h);
        ClearSurface(s, before);
        HDC dc = CreateSurfaceDC(s, POINT(0, 0), nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        if (c.clipRegion) {
          HRGN rgn = CreateRectRgn(0, 0, w, h);
          HRGN hole = CreateRectRgn(30, 0, 37, 12);
          CombineRgn(rgn, rgn, hole, RGN_DIFF);
          SelectClipRgn(dc, rgn);
          DeleteObject(hole);
          DeleteObject(rgn);
        }
        SetTextColor(dc, fg);
        SetBkColor(dc, bk);
        SetBkMode(dc, c.options ? TRANSPARENT : OPAQUE);
        // A character's advance on its first byte (a double-byte one's second has none).
        std::vector<int> dx;
        for (size_t i = 0, k = 0; k < c.dx.size() && i < n; ++k, ++i) {
          dx.push_back(c.dx[k]);
          if (static_cast<unsigned char>(c.text[i]) >= 0x80) {
            dx.push_back(0);
            ++i;
          }
        }
        EXPECT_TRUE(c.dx.empty() || dx.size() == n) << "an advance for each character";
        const int* adv = dx.empty() ? nullptr : dx.data();
        const int x = 5, y = 6;
        if (whole) {
          ExtTextOutA(dc, x, y, c.options, c.options ? &c.rect : nullptr, c.text, n, adv);
        } else {
          RECT fill = c.rect;
          if (!c.options) {
            SIZE sz{};
            GetTextExtentPoint32A(dc, c.text, static_cast<int>(n), &sz);
            fill = RECT(x, y, x + sz.cx, y + sz.cy);
          }
          HBRUSH b = CreateSolidBrush(bk);
          FillRect(dc, &fill, b);
          DeleteObject(b);
          SetBkMode(dc, TRANSPARENT);
          ExtTextOutA(dc, x, y, c.options & ETO_CLIPPED, &c.rect, c.text, n, adv);
        }
        std::vector<uint32_t> px;
        for (int yy = 0; yy < h; ++yy) px.insert(px.end(), s->Row(yy), s->Row(yy) + w);
        SelectObject(dc, old);
        DeleteSurfaceDC(dc);
        DestroySurface(s);
        return px;
      };
      const std::vector<uint32_t> whole = draw(true);
      int edges = 0;
      for (uint32_t p : whole) edges += p != before && p != PixelOfColor(bk) && p != PixelOfColor(fg);
      EXPECT_GT(edges, 0);
      const std::vector<uint32_t> apart = draw(false);
      int differ = 0;
      for (size_t i = 0; i < whole.size(); ++i) differ += whole[i] != apart[i];
      EXPECT_EQ(differ, 0) << std::hex << fg << " over " << bk;
      DeleteObject(font);
    }
}

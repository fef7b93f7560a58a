// Text laid out in rows and drawn: wrapping by words and characters, hard breaks,
// justification, vertical placement, the end ellipsis, the row limit, measuring, and
// the selection, with Latin and Chinese text, checked on the rows and on the pixels.
#include "cx/editors/text/cxEditTextUtils.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class TextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp_.reset(new TBitmap);
    bmp_->SetPixelFormat(pf32bit);
    bmp_->SetSize(300, 200);
    UseFont("Arial", 10);
  }
  void TearDown() override { SysLocale.FarEast = true; }

  void UseFont(const char* AName, int ASize) {
    TCanvas* c = bmp_->Canvas();
    c->Font()->SetName(AName);
    c->Font()->SetSize(ASize);
    c->Font()->SetColor(clBlack);
    Clear();
  }
  void Clear() {
    TCanvas* c = bmp_->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 300, 200));
  }
  HDC DC() { return bmp_->Canvas()->Handle(); }
  int W(const AnsiString& S) { return bmp_->Canvas()->TextWidth(S); }
  int FontHeight() { return MakeTextParams(DC(), 0).FontHeight; }

  // The rows' texts for a layout in R.
  std::vector<std::string> Rows(const AnsiString& AText, const TRect& R, uint32_t Flags, int MaxRows = 0,
                                bool* Whole = nullptr) {
    text_ = AText;  // the rows point into it
    const AnsiString& Text = text_;
    TcxTextRows rows;
    int count = 0;
    const bool whole = LayoutTextRows(DC(), Text.data(), static_cast<int>(Text.size()), R, MaxRows, count, rows,
                                      MakeTextParams(DC(), Flags));
    if (Whole) *Whole = whole;
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) result.emplace_back(rows[i].Text, rows[i].Length);
    last_ = rows;
    return result;
  }
  TColor At(int X, int Y) { return bmp_->Canvas()->Pixels(X, Y); }
  bool Ink(int X, int Y) {
    const TColor c = At(X, Y);
    return (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80;
  }
  int InkIn(const TRect& R) {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) n += Ink(x, y);
    return n;
  }
  int CountColor(const TRect& R, TColor C) {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) n += At(x, y) == ColorToRGB(C);
    return n;
  }
  // Pixels within a small distance of a colour in each channel: the cores of text
  // strokes, which a face with strokes thinner than a pixel never covers whole.
  int CountNear(const TRect& R, TColor C) {
    const TColor want = ColorToRGB(C);
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) {
        const TColor c = At(x, y);
        bool near = true;
        for (int shift : {0, 8, 16})
          near =
              near && std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) < 0x40;
        n += near;
      }
    return n;
  }
  // The rightmost column of R with ink; -1 when none.
  int RightmostInk(const TRect& R) {
    for (int x = R.Right - 1; x >= R.Left; --x)
      for (int y = R.Top; y < R.Bottom; ++y)
        if (Ink(x, y)) return x;
    return -1;
  }

  TOwned<TBitmap> bmp_;
  AnsiString text_;
  TcxTextRows last_;
};

TEST_F(TextLayout, WordsWrapAndBreaksAfterAWrapDoNotStartARow) {
  const TRect r(0, 0, W("aaa bbb") + 1, 200);
  EXPECT_EQ(Rows("aaa bbb   ccc\r\n  ddd", r, cxtlWordBreak), (std::vector<std::string>{"aaa bbb ", "ccc", "  ddd"}))
      << "blanks after a hard break start the row; after a wrap they do not";
  EXPECT_EQ(last_[1].StartOffset, 10);
  EXPECT_EQ(last_[2].StartOffset, 15);
  EXPECT_EQ(Rows("aaa bbb   ccc", r, 0), (std::vector<std::string>{"aaa bbb   ccc"})) << "no wrapping";
  EXPECT_EQ(Rows("a\nb\r\nc", r, 0), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Rows("a\r\nb", r, cxtlSingleLine), (std::vector<std::string>{"a\r\nb"}));
}

TEST_F(TextLayout, ALongWordOverflowsOrBreaksBeforeTheCharacterThatDoesNotFit) {
  SysLocale.FarEast = false;
  const TRect r(0, 0, W("abcd"), 200);
  EXPECT_EQ(Rows("abcdefghij klm", r, cxtlWordBreak), (std::vector<std::string>{"abcdefghij ", "klm"}));
  const std::vector<std::string> broken = Rows("abcdefghij", r, cxtlWordBreak | cxtlCharBreak);
  ASSERT_GE(broken.size(), 3u);
  EXPECT_EQ(broken[0], "abcd");
  for (const TextRow& row : last_) EXPECT_LE(row.Width, r.Width());
  // Narrower than any character: one character per row all the same.
  EXPECT_EQ(Rows("abc", TRect(0, 0, 1, 200), cxtlWordBreak | cxtlCharBreak), (std::vector<std::string>{"a", "b", "c"}));
  SysLocale.FarEast = true;
  EXPECT_EQ(Rows("abcdefghij", r, cxtlWordBreak)[0], "abcd") << "always on a double-byte system";
}

TEST_F(TextLayout, DoubleByteCharactersAreNeverSplit) {
  UseFont("宋体", 10);
  const AnsiString text = "a中文字符b测试换行";
  const TRect r(0, 0, W("a中文") + 1, 200);
  const std::vector<std::string> rows = Rows(text, r, cxtlWordBreak);
  ASSERT_GE(rows.size(), 3u);
  AnsiString joined;
  for (size_t i = 0; i < rows.size(); ++i) {
    joined += rows[i];
    EXPECT_LE(last_[i].Width, r.Width());
    // A row starting on a trail byte would be one a lead byte was cut from.
    int offset = last_[i].StartOffset;
    int pos = 0;
    while (pos < offset) pos += IsDBCSLeadByte(static_cast<unsigned char>(text[pos])) ? 2 : 1;
    EXPECT_EQ(pos, offset) << "row " << i;
  }
  EXPECT_EQ(joined, text);
  // Not even the ellipsis cut takes half a character.
  Clear();
  TRect one(10, 10, 10 + W("中文字") + MakeTextParams(DC(), cxtlEndEllipsis).EllipsisWidth / 2, 40);
  DrawTextInRect(DC(), "中文字符测试", one, cxtlSingleLine | cxtlEndEllipsis);
  TcxTextRows rowsDrawn;
  int count = 0;
  const TextLayoutParams p = MakeTextParams(DC(), cxtlSingleLine | cxtlEndEllipsis);
  const AnsiString t = "中文字符测试";
  LayoutTextRows(DC(), t.data(), static_cast<int>(t.size()), one, 0, count, rowsDrawn, p);
  PlaceTextRows(DC(), one, p, count, rowsDrawn);
  DrawTextRows(DC(), one, p, false, clWhite, clNavy, 0, 0, count, rowsDrawn);
  EXPECT_EQ(rowsDrawn[0].Length % 2, 0);
  EXPECT_EQ(rowsDrawn[0].Length, 4) << "two characters and the ellipsis fit";
}

TEST_F(TextLayout, JustifiedRowsAndTheirBreakCounts) {
  const TRect r(0, 0, W("aa bb cc") + 2, 200);
  Rows("aa bb cc dd\r\nee ff\r\ngg hh", r, cxtlWordBreak | cxtlJustify);
  ASSERT_EQ(last_.size(), 4u);
  EXPECT_EQ(std::string(last_[0].Text, last_[0].Length), "aa bb cc") << "trailing blanks cut";
  EXPECT_EQ(last_[0].BreakCount, 2);
  EXPECT_EQ(last_[1].BreakCount, 0) << "ends at a hard break";
  EXPECT_EQ(last_[3].BreakCount, 0) << "the last row";
  Rows("aa bb cc dd\r\nee ff\r\ngg hh", r, cxtlWordBreak | cxtlJustifyAll);
  EXPECT_EQ(last_[2].BreakCount, 1) << "ee ff";
  EXPECT_EQ(last_[3].BreakCount, 1) << "gg hh";

  // Pixels: a justified row reaches the right edge; the last row keeps its width.
  const TRect wide(10, 10, 10 + W("aaa bbb ccc ddd") + 40, 100);
  TRect draw = wide;
  DrawTextInRect(DC(), "aaa bbb ccc ddd eee fff ggg", draw, cxtlWordBreak | cxtlJustify);
  const int h = FontHeight();
  EXPECT_GE(RightmostInk(TRect(wide.Left, wide.Top, wide.Right, wide.Top + h)), wide.Right - 3);
  Rows("aaa bbb ccc ddd eee fff ggg", wide, cxtlWordBreak | cxtlJustify);
  const TextRow lastRow = last_.back();
  EXPECT_LT(RightmostInk(TRect(wide.Left, wide.Top + h * (static_cast<int>(last_.size()) - 1), wide.Right,
                               wide.Top + h * static_cast<int>(last_.size()))),
            wide.Left + lastRow.Width + 1);
}

TEST_F(TextLayout, RowsArePlacedByTheVerticalAlignment) {
  const int h = FontHeight();
  const TRect r(0, 10, 200, 10 + 10 * h + 7);
  struct Case {
    uint32_t Flags;
    std::vector<int> Ys;
  };
  const int bottom = r.Bottom - 3 * h;
  const int free = r.Height() - h;
  const Case cases[] = {
      {cxtlAlignTop, {10, 10 + h, 10 + 2 * h}},
      {cxtlAlignVCenter,
       {10 + (r.Height() - 3 * h) / 2, 10 + (r.Height() - 3 * h) / 2 + h, 10 + (r.Height() - 3 * h) / 2 + 2 * h}},
      {cxtlAlignBottom, {bottom, bottom + h, bottom + 2 * h}},
      {cxtlDistributeRows, {10, 10 + free / 2 + (free % 2 > 0), 10 + 2 * (free / 2) + free % 2}},
  };
  for (const Case& c : cases) {
    TcxTextRows rows;
    int count = 0;
    const TextLayoutParams p = MakeTextParams(DC(), c.Flags);
    const AnsiString t = "one\ntwo\nthree";
    LayoutTextRows(DC(), t.data(), static_cast<int>(t.size()), r, 3, count, rows, p);
    PlaceTextRows(DC(), r, p, count, rows);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i].Y, c.Ys[i]) << "flags " << c.Flags << " row " << i;
  }
  // Centred above the rectangle unless the first row may not start above it.
  TcxTextRows rows;
  int count = 0;
  const TRect low(0, 10, 200, 10 + h);
  const AnsiString t = "one\ntwo\nthree";
  TextLayoutParams p = MakeTextParams(DC(), cxtlAlignVCenter);
  LayoutTextRows(DC(), t.data(), static_cast<int>(t.size()), low, 3, count, rows, p);
  PlaceTextRows(DC(), low, p, count, rows);
  EXPECT_LT(rows[0].Y, 10);
  p = MakeTextParams(DC(), cxtlAlignVCenter | cxtlNotAboveRect);
  PlaceTextRows(DC(), low, p, count, rows);
  EXPECT_EQ(rows[0].Y, 10);
  p = MakeTextParams(DC(), cxtlAlignRight | cxtlNotLeftOfRect);
  PlaceTextRows(DC(), TRect(0, 0, 5, 100), p, count, rows);
  EXPECT_EQ(rows[2].X, 0);
}

TEST_F(TextLayout, TheRowLimitEndsWithAnEllipsis) {
  const AnsiString text = "one two three four five six seven";
  const TRect r(10, 10, 10 + W("one two") + 4, 190);
  bool whole = true;
  EXPECT_EQ(Rows(text, r, cxtlWordBreak | cxtlEndEllipsis, 2, &whole).size(), 2u);
  EXPECT_FALSE(whole) << "text was left over";
  EXPECT_TRUE(Rows(text, r, cxtlWordBreak, 0, &whole).size() > 2 && whole);

  // Drawn with whole rows only, the second row is cut and gets the ellipsis.
  const int h = FontHeight();
  TRect draw = r;
  EXPECT_EQ(DrawTextInRect(DC(), text, draw, cxtlWordBreak | cxtlEndEllipsis | cxtlWholeRows, 0, 0, clHighlight,
                           clHighlightText, 2),
            2 * h);
  Rows(text, r, cxtlWordBreak, 2);
  const int ellipsisWidth = MakeTextParams(DC(), cxtlEndEllipsis).EllipsisWidth;
  // The cut row: what fits before the ellipsis.
  const int rowRight = RightmostInk(TRect(r.Left, r.Top + h, r.Right, r.Top + 2 * h));
  EXPECT_GT(rowRight, r.Left);
  EXPECT_LE(rowRight, r.Right);
  const int dotsLeft = rowRight - ellipsisWidth;
  EXPECT_GT(InkIn(TRect(dotsLeft, r.Top + h + h / 2, rowRight + 1, r.Top + 2 * h)), 0) << "the dots";
  EXPECT_EQ(InkIn(TRect(r.Left, r.Top + 2 * h, r.Right, 200)), 0) << "nothing past the limit";

  // Without whole rows the limit draws two plain rows.
  Clear();
  draw = r;
  DrawTextInRect(DC(), text, draw, cxtlWordBreak | cxtlEndEllipsis, 0, 0, clHighlight, clHighlightText, 2);
  EXPECT_LE(RightmostInk(TRect(r.Left, r.Top + h, r.Right, r.Top + 2 * h)), r.Left + last_[1].Width);
}

TEST_F(TextLayout, ClippedMultiLineTextEndsWithAnEllipsisOnTheLastVisibleRow) {
  for (const char* font : {"Arial", "宋体"}) {
    UseFont(font, 10);
    const int h = FontHeight();
    const AnsiString text = std::string(font) == "Arial" ? "The quick brown fox jumps over the lazy dog again and again"
                                                         : "我们的通讯录可以按拼音首字母或号码查找联系人";
    const TRect r(20, 20, 20 + W(text) / 3, 20 + h + h / 2);
    TRect draw = r;
    const int result = DrawTextInRect(DC(), text, draw, cxtlWordBreak | cxtlEndEllipsis);
    EXPECT_EQ(result, 2 * h) << font;
    EXPECT_EQ(InkIn(TRect(0, r.Bottom, 300, 200)), 0) << font << ": clipped at the bottom";
    EXPECT_EQ(InkIn(TRect(r.Right, 0, 300, 200)), 0) << font << ": clipped at the right";
    EXPECT_GT(InkIn(TRect(r.Left, r.Top + h, r.Right, r.Bottom)), 0) << font << ": the second row is partly shown";
    // The second row is the last visible one: its text and "..." end inside the width,
    // the text less than one of its characters before the dots (the widest Latin one, a
    // Chinese one an em).
    const int ellipsisWidth = MakeTextParams(DC(), cxtlEndEllipsis).EllipsisWidth;
    const int oneChar = W(std::string(font) == "Arial" ? "W" : "我");
    EXPECT_GE(RightmostInk(TRect(r.Left, r.Top + h, r.Right, r.Bottom)), r.Right - ellipsisWidth - oneChar) << font;
  }
}

TEST_F(TextLayout, ACentredRowKeepsItsEllipsisAfterItsText) {
  // Before, the ellipsis stood at the rectangle's left plus the cut row's width while
  // the row itself was centred: the dots were drawn over the text.
  const int h = FontHeight();
  const TRect r(10, 10, 10 + W("aaaa bbbb cccc"), 10 + h);
  TRect draw = r;
  DrawTextInRect(DC(), "aaaa bbbb cccc\ndddd", draw, cxtlAlignCenter | cxtlEndEllipsis | cxtlWholeRows, 0, 0,
                 clHighlight, clHighlightText, 1);
  // One row is allowed and text is left over: the ellipsis is forced on it.
  Rows("aaaa bbbb cccc", r, 0);
  const int ellipsis = MakeTextParams(DC(), cxtlEndEllipsis).EllipsisWidth;
  // What fits before the dots, character by character.
  const AnsiString row = "aaaa bbbb cccc";
  size_t n = 1;
  while (n < row.size() && W(row.substr(0, n + 1)) <= r.Width() - ellipsis) ++n;
  const int cut = W(row.substr(0, n));
  const int left = r.Left + (r.Width() - cut - ellipsis) / 2;
  EXPECT_EQ(InkIn(TRect(r.Left, r.Top, left, r.Bottom)), 0) << "text and dots centred as one";
  EXPECT_GT(InkIn(TRect(left + cut, r.Top + h / 2, left + cut + ellipsis, r.Bottom)), 0) << "the dots after the text";
  EXPECT_EQ(InkIn(TRect(left + cut + ellipsis + 1, r.Top, r.Right, r.Bottom)), 0);
}

TEST_F(TextLayout, TheSelectionIsHighlightedWhereItsCharactersAre) {
  for (const char* font : {"Arial", "宋体"}) {
    UseFont(font, 12);
    const bool chinese = std::string(font) != "Arial";
    const AnsiString first = chinese ? "查找联系人" : "Hello ";
    const AnsiString second = chinese ? "电话" : "world";
    const AnsiString text = first + second + "\r\n" + second;
    const AnsiString firstChar = second.substr(0, chinese ? 2 : 1);
    const int h = FontHeight();
    const TRect r(10, 10, 290, 190);
    TRect draw = r;
    // The selection runs from the second word over the line break into the next row.
    DrawTextInRect(DC(), text, draw, cxtlWordBreak, static_cast<int>(first.size()),
                   static_cast<int>(second.size() + 2 + firstChar.size()), clNavy, clWhite);
    const int selLeft = r.Left + W(first);
    const int selRight = selLeft + W(second);
    const TRect row1(selLeft, r.Top, selRight, r.Top + h);
    EXPECT_GT(CountColor(row1, clNavy), row1.Width() * h / 2) << font;
    EXPECT_GT(CountNear(row1, clWhite), 0) << font << ": the selected text drawn in its own colour";
    EXPECT_EQ(CountColor(TRect(r.Left, r.Top, selLeft, r.Top + h), clNavy), 0) << font;
    EXPECT_EQ(CountColor(TRect(selRight + 1, r.Top, r.Right, r.Top + h), clNavy), 0) << font;
    EXPECT_GT(InkIn(TRect(r.Left, r.Top, selLeft, r.Top + h)), 0) << font << ": the rest stays black";
    // On the next row only the first character is selected.
    const TRect row2(r.Left, r.Top + h, r.Left + W(firstChar), r.Top + 2 * h);
    EXPECT_GT(CountColor(row2, clNavy), row2.Width() * h / 2) << font;
    EXPECT_EQ(CountColor(TRect(row2.Right + 1, row2.Top, r.Right, row2.Bottom), clNavy), 0) << font;
    Clear();
  }
  // A selection outside the text is none.
  TRect draw(10, 10, 290, 190);
  DrawTextInRect(DC(), "abc", draw, 0, 5, 2, clNavy, clWhite);
  DrawTextInRect(DC(), "abc", draw, 0, -1, 2, clNavy, clWhite);
  EXPECT_EQ(CountColor(TRect(0, 0, 300, 200), clNavy), 0);
}

TEST_F(TextLayout, MeasuringAndCounting) {
  const int h = FontHeight();
  TRect r(5, 7, 200, 8);
  const int height = DrawTextInRect(DC(), "abc def\nlonger row", r, cxtlCalcRect | cxtlWordBreak);
  EXPECT_EQ(height, 2 * h);
  EXPECT_EQ(r, TRect(5, 7, 5 + W("longer row"), 7 + 2 * h)) << "the widest row and the last row's bottom";
  r = TRect(5, 7, 200, 8);
  DrawTextInRect(DC(), "abc", r, cxtlCalcRect, 0, 0, clHighlight, clHighlightText, 0, 3, 4);
  EXPECT_EQ(r, TRect(5, 7, 5 + 3 + W("abc") + 4, 7 + h)) << "grown back by the indents";
  r = TRect(0, 0, 200, 200);
  EXPECT_EQ(DrawTextInRect(DC(), "a\nb\nc", r, cxtlCalcRowCount), 3);
  EXPECT_EQ(DrawTextInRect(DC(), "", r, 0), 0);
  r = TRect(0, 0, 0, 100);
  EXPECT_EQ(DrawTextInRect(DC(), "abc", r, 0), 0) << "an empty rectangle lays nothing out";
  TcxTextRows rows(2);
  rows[0].Width = 4;
  rows[1].Width = 9;
  EXPECT_EQ(MaxTextRowWidth(rows, 5), 9);
  EXPECT_EQ(MaxTextRowWidth(rows, 1), 4);
  EXPECT_EQ(MaxTextRowWidth(TcxTextRows(), 3), 0);
}

TEST_F(TextLayout, WholeRowsKeepACutRowOut) {
  const int h = FontHeight();
  const TRect r(0, 0, 200, h * 2 + h / 2);
  EXPECT_EQ(Rows("a\nb\nc\nd", r, 0).size(), 3u) << "the third row is cut and still laid out";
  EXPECT_EQ(Rows("a\nb\nc\nd", r, cxtlWholeRows).size(), 2u);
  EXPECT_EQ(Rows("a\nb\nc\nd", r, cxtlWholeRows | cxtlNoClip).size(), 3u);
}

}  // namespace

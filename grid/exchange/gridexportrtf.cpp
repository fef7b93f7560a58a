// The grid as one Rich Text table. The body is written first into a buffer, because the
// colour and font tables that lead the document are known only once every cell is.
#include "grid/exchange/gridexport.h"

#include "platform/core/owned.h"
#include "platform/core/stringlist.h"

#include <cmath>
#include <cstdlib>

namespace {

// Cell text as RTF: the characters RTF gives a meaning are escaped, line breaks become
// \line, and bytes outside printable ASCII are written as \'hh of the declared code page.
AnsiString RtfText(const AnsiString& Text) {
  static const char* const hex = "0123456789abcdef";
  AnsiString r;
  r.reserve(Text.size() + Text.size() / 4);
  for (size_t i = 0; i < Text.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up pass the range test below and index the hex table
    // correctly: 0xE9 splits into 14 and 9 and is written as \'e9.
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    if (c == '\\' || c == '{' || c == '}') {
      r.push_back('\\');
      r.push_back(static_cast<char>(c));
    } else if (c == '\r' || c == '\n') {
      // CR LF counts as one break, as does a lone CR or LF. The blank after \line ends the control
      // word and is not shown, so "a", CR LF, "b" becomes "a\line b".
      if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      r += "\\line ";
    } else if (c == '\t') {
      r += "\\tab ";
    } else if (c < 0x20 || c >= 0x80) {
      r += "\\'";
      r.push_back(hex[c >> 4]);
      r.push_back(hex[c & 15]);
    } else {
      r.push_back(static_cast<char>(c));
    }
  }
  return r;
}

int64_t RoundTwips(long double Value) { return Round(Value); }

}  // namespace

AnsiString TDBGridEhExportAsRTF::AlignmentKeyword(TAlignment Alignment) {
  switch (Alignment) {
    case taRightJustify: return "\\qr";
    case taCenter: return "\\qc";
    default: return "\\ql";
  }
}

// The number is the colour's position in colors_, so entries must keep their order once the body
// refers to them. Resolving system colours to RGB first lets equal colours share one entry.
int TDBGridEhExportAsRTF::ColorNumber(TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  // Three characters per component, padded with blanks: 255, 0, 128 gives "255  0128".
  // SaveToStream cuts the key at positions 0, 3 and 6, so both places must agree on the width.
  const AnsiString key = Format("%3d%3d%3d", {static_cast<int>(GetRValue(rgb)), static_cast<int>(GetGValue(rgb)),
                                              static_cast<int>(GetBValue(rgb))});
  const int i = colors_->IndexOf(key);
  return i >= 0 ? i : colors_->Add(key);
}

// The list ignores case, so "Arial" and "ARIAL" get one number and the spelling met first goes
// into the font table.
int TDBGridEhExportAsRTF::FontNumber(const AnsiString& FontName) {
  const int i = fonts_->IndexOf(FontName);
  return i >= 0 ? i : fonts_->Add(FontName);
}

// Looks up the font and both colours as it writes, which enters them in the tables; it must
// therefore run before SaveToStream writes the header. The caller's braces confine the formatting
// to one cell.
void TDBGridEhExportAsRTF::EmitFormattedText(TFont* Font, const AnsiString& Text, TColor Background) {
  // \fs counts half points: size 10 is written as \fs20.
  AnsiString run = "\\fs" + IntToStr(Font->Size() * 2);
  const TFontStyles style = Font->Style();
  if (style.Contains(fsBold)) run += "\\b";
  if (style.Contains(fsItalic)) run += "\\i";
  if (style.Contains(fsStrikeOut)) run += "\\strike";
  if (style.Contains(fsUnderline)) run += "\\ul";
  run += "\\f" + IntToStr(FontNumber(Font->Name()));
  run += "\\cf" + IntToStr(ColorNumber(Font->Color()));
  run += "\\cb" + IntToStr(ColorNumber(Background));
  // The blank ends the last control word; without it a text such as "12" would be read as more
  // digits of the \cb number.
  Put(run + " " + RtfText(Text));
}

void TDBGridEhExportAsRTF::EmitCellBorders(bool Left, bool Top, bool Bottom, bool Right) {
  const std::pair<bool, const char*> sides[] = {
      {Left, "\\clbrdrl"}, {Top, "\\clbrdrt"}, {Bottom, "\\clbrdrb"}, {Right, "\\clbrdrr"}};
  for (const auto& [drawn, word] : sides) {
    if (!drawn) continue;
    Put(word);
    Put("\\brdrs");
    // Colour 0 is black because SaveToStream registers clBlack before anything else.
    PutLine("\\brdrcf0");
  }
}

// The row definition needs the shading before the cell's text is written, so the grid's event is
// asked here for the colour alone. It gets a copy of the font, so a handler that changes it leaves
// the column's own font untouched.
TColor TDBGridEhExportAsRTF::DataCellColor(TColumnsEhList* ColumnsList, int ColIndex) {
  TColumnEh* column = ColumnsList->Items(ColIndex);
  TColor background = column->Color();
  if (Grid()->OnGetCellParams) {
    TOwned<TFont> font = MakeOwned<TFont>();
    font->Assign(column->Font());
    Grid()->OnGetCellParams(Grid(), column, font.get(), background, TGridDrawState());
  }
  return background;
}

TColor TDBGridEhExportAsRTF::FooterCellColor(TColumnsEhList* ColumnsList, int ColIndex, int FooterNo) {
  TOwned<TFont> font = MakeOwned<TFont>();
  TColor background;
  TAlignment alignment;
  AnsiString text;
  ComputeFooterCell(ColumnsList, ColIndex, FooterNo, font.get(), background, alignment, text);
  return background;
}

AnsiString TDBGridEhExportAsRTF::CellMargin() const { return Grid()->Flat() ? "12" : "24"; }

int TDBGridEhExportAsRTF::ColumnTwips(TColumnEh* Column) {
  // An inch has 1440 twips: 64 pixels at 96 per inch give 960. The long double division keeps the
  // fraction until the rounding.
  return static_cast<int>(RoundTwips(static_cast<long double>(Column->Width()) / pixelsPerInch_ * 1440));
}

// Leaves a group open that the caller closes with "\row}" after writing one cell per column.
void TDBGridEhExportAsRTF::PutRowDefinition(TColumnsEhList* ColumnsList, const std::function<TColor(int)>& Shading) {
  Put("\\trowd");
  PutLine("\\trgaph40");
  int edge = 0;
  for (int i = 0; i < ColumnsList->Count(); ++i) {
    EmitCellBorders(true, true, true, true);
    // 10000 is full shading in hundredths of a percent, so the pattern colour fills the whole
    // cell.
    Put("\\clshdng10000\\clcfpat" + IntToStr(ColorNumber(Shading(i))));
    // \cellx takes the right edge measured from the start of the row, not a width: columns of 960
    // and 480 twips give 960 and 1440.
    edge += ColumnTwips(ColumnsList->Items(i));
    PutLine("\\cellx" + IntToStr(edge));
  }
  PutLine("{\\trrh0");
}

void TDBGridEhExportAsRTF::PutCell(TAlignment Alignment, const AnsiString& Margin, TFont* Font, const AnsiString& Text,
                                   TColor Background) {
  Put("\\pard\\intbl{" + AlignmentKeyword(Alignment) + "\\sb" + Margin + "\\sa" + Margin);
  EmitFormattedText(Font, Text, Background);
  PutLine("\\cell}");
}

void TDBGridEhExportAsRTF::SaveToStream(TStream* AStream, bool IsExportAll) {
  TOwned<TMemoryStreamEh> body = MakeOwned<TMemoryStreamEh>();
  body->SetHalfGrowthStep(65536);
  TOwned<TStringList> colors = MakeOwned<TStringList>();
  TOwned<TStringList> fonts = MakeOwned<TStringList>();
  fonts->SetCaseSensitive(false);
  colors_ = colors.get();
  fonts_ = fonts.get();
  // The lists die with this call, so the members are reset on every way out, including an
  // exception in the walk.
  auto detach = Finally([this] { colors_ = fonts_ = nullptr; });
  // Fixes the first table entries before the body is written; the cell borders refer to black as
  // number 0.
  ColorNumber(clBlack);
  ColorNumber(clWhite);
  ColorNumber(clBtnFace);
  const bool borrowed = Grid()->BorrowCanvasDC();
  pixelsPerInch_ = GetDeviceCaps(Grid()->Canvas()->Handle(), LOGPIXELSX);
  if (borrowed) Grid()->ReturnCanvasDC();
  if (pixelsPerInch_ <= 0) pixelsPerInch_ = 96;

  // The walk writes into the buffer and fills both tables on the way. From SetStream below on, Put
  // writes to the caller's stream instead.
  TDBGridEhExport::SaveToStream(body.get(), IsExportAll);

  SetStream(AStream);
  // Text bytes are written as \'hh of the system code page, which the header names.
  PutLine("{\\rtf0\\ansi\\ansicpg936");
  Put("{\\colortbl");
  for (int i = 0; i < colors_->Count(); ++i) {
    const AnsiString key = colors_->Strings(i);
    Put("\\red" + Trim(key.substr(0, 3)) + "\\green" + Trim(key.substr(3, 3)) + "\\blue" + Trim(key.substr(6, 3)) +
        ";");
  }
  PutLine("}");
  Put("{\\fonttbl");
  // Font names are escaped like cell text, since a brace or backslash in one would break the
  // table.
  for (int i = 0; i < fonts_->Count(); ++i) Put("\\f" + IntToStr(i) + "\\fnil " + RtfText(fonts_->Strings(i)) + ";");
  PutLine("}");
  // One write, so that the caller's stream grows once, not once per chunk.
  AStream->WriteBuffer(body->Memory(), static_cast<LongInt>(body->Size()));
}

// Closes the document group whose opening brace SaveToStream writes with the header.
void TDBGridEhExportAsRTF::EndOutput() { Put("}"); }

void TDBGridEhExportAsRTF::OutputDataRow(TColumnsEhList* ColumnsList) {
  // All cell definitions come first, then the base class hands the cells to OutputDataCell, then
  // \row ends the row and the brace closes the group opened by PutRowDefinition.
  PutRowDefinition(ColumnsList, [&](int i) { return DataCellColor(ColumnsList, i); });
  TDBGridEhExport::OutputDataRow(ColumnsList);
  PutLine("\\pard\\intbl\\row}");
}

void TDBGridEhExportAsRTF::OutputDataCell(TColumnEh*, TColCellParamsEh* Params) {
  PutCell(Params->Alignment, CellMargin(), Params->Font, Params->Text, Params->Background);
}

void TDBGridEhExportAsRTF::OutputFooterRow(TColumnsEhList* ColumnsList, int FooterNo) {
  PutRowDefinition(ColumnsList, [&](int i) { return FooterCellColor(ColumnsList, i, FooterNo); });
  TDBGridEhExport::OutputFooterRow(ColumnsList, FooterNo);
  PutLine("\\pard\\intbl\\row}");
}

void TDBGridEhExportAsRTF::OutputFooterCell(int, int, const AnsiString& Text, TAlignment Alignment, TColor Background,
                                            TFont* Font, TColumnEh*) {
  PutCell(Alignment, CellMargin(), Font, Text, Background);
}

void TDBGridEhExportAsRTF::OutputTitleRow(TColumnsEhList* ColumnsList) {
  if (Grid()->UseMultiTitle() && !Grid()->LeafColumns().empty()) {
    OutputMultiTitleRows(ColumnsList);
    return;
  }
  PutRowDefinition(ColumnsList, [&](int i) { return ColumnsList->Items(i)->Title()->Color(); });
  for (int i = 0; i < ColumnsList->Count(); ++i) {
    TColumnTitleEh* title = ColumnsList->Items(i)->Title();
    PutCell(title->Alignment(), CellMargin(), title->Font(), title->Caption(), title->Color());
  }
  PutLine("\\pard\\intbl\\row}");
}

// The title tree as rows of cells, the top level first. A header cell spanning several
// columns or levels shows its text once, in its top-left cell; the cells it covers are
// empty and the borders between them are left out.
void TDBGridEhExportAsRTF::OutputMultiTitleRows(TColumnsEhList* ColumnsList) {
  const int n = ColumnsList->Count();
  // Half the title margin in twips, less 20, with the sign dropped so that small margins stay
  // valid: 10 pixels at 96 per inch give 75 - 20 = 55, and 0 gives 20.
  const AnsiString margin = IntToStr(
      std::llabs(RoundTwips(static_cast<long double>(Grid()->VTitleMargin()) / 2 / pixelsPerInch_ * 1440 - 20)));

  // Levels: level 0 holds each column's leaf; each higher one the nodes reached by moving
  // the lowest entries up to their parents, while anything still moves.
  struct TEntry {
    THeadTreeNode* Node;
    int Height;
  };
  std::vector<TEntry> entries;
  for (int i = 0; i < n; ++i) {
    // The leaves are looked up by the column's index in the grid, which can differ from its
    // position i in the exported list.
    const size_t index = static_cast<size_t>(ColumnsList->Items(i)->Index());
    THeadTreeNode* leaf = index < Grid()->LeafColumns().size() ? Grid()->LeafColumns()[index].Leaf : nullptr;
    entries.push_back({leaf, leaf ? leaf->Height : 0});
  }
  std::vector<std::vector<THeadTreeNode*>> levels;
  // Example: A and B (height 20) under G (20), beside C (40), all below one root. The first pass
  // records A, B, C and moves A and B up to G at height 40. The second records G, G, C and moves
  // all three to the root. The third moves nothing and is dropped, so the root gets no row.
  for (;;) {
    int lowest = 0;
    for (size_t i = 0; i < entries.size(); ++i)
      if (i == 0 || entries[i].Height < lowest) lowest = entries[i].Height;
    std::vector<THeadTreeNode*> level;
    bool moved = false;
    for (TEntry& e : entries) {
      level.push_back(e.Node);
      if (e.Node && e.Height == lowest && e.Node->ParentNode) {
        e.Node = e.Node->ParentNode;
        // The parent's height is added to the sum so far, so entries compare by how far up the
        // title they reach, not by their depth in the tree.
        e.Height += e.Node->Height;
        moved = true;
      }
    }
    if (levels.empty() || moved) levels.push_back(level);
    if (!moved) break;
  }

  std::set<std::pair<int, int>> noLeft, noRight, noTop, noBottom;
  // Measures the node at column c, level q as w columns by r levels, blanks the other cells it
  // covers and notes the inner borders to omit. It relies on being called from the top level down
  // and left to right, so that a node is first met in its top-left cell. In the example above G
  // gets w = 2, r = 1 and C gets w = 1, r = 2.
  auto spanOf = [&](int c, int q, int& w, int& r) {
    w = r = 1;
    THeadTreeNode* node = levels[static_cast<size_t>(q)][static_cast<size_t>(c)];
    // An already covered cell counts as one by one; its borders were noted when the covering node
    // was measured.
    if (!node) return;
    while (q - r >= 0 && levels[static_cast<size_t>(q - r)][static_cast<size_t>(c)] == node) {
      levels[static_cast<size_t>(q - r)][static_cast<size_t>(c)] = nullptr;
      ++r;
    }
    while (c + w < n && levels[static_cast<size_t>(q)][static_cast<size_t>(c + w)] == node) {
      levels[static_cast<size_t>(q)][static_cast<size_t>(c + w)] = nullptr;
      ++w;
    }
    for (int y = q - 1; y > q - r; --y)
      for (int x = c + 1; x < c + w; ++x) levels[static_cast<size_t>(y)][static_cast<size_t>(x)] = nullptr;
    for (int x = c; x < c + w; ++x)
      for (int y = q; y > q - r; --y) {
        if (x != c) noLeft.insert({x, y});
        if (x != c + w - 1) noRight.insert({x, y});
        if (y != q) noTop.insert({x, y});
        if (y != q - r + 1) noBottom.insert({x, y});
      }
  };

  for (int q = static_cast<int>(levels.size()) - 1; q >= 0; --q) {
    auto shading = [&](int c) { return q > 0 ? Grid()->FixedColor() : ColumnsList->Items(c)->Title()->Color(); };
    Put("\\trowd");
    PutLine("\\trgaph40");
    int edge = 0;
    for (int c = 0; c < n; ++c) {
      int w, r;
      // Must precede the border output, which reads the sets it fills. Having run for the whole
      // row, it also leaves the covered cells null for the text loop below.
      spanOf(c, q, w, r);
      const std::pair<int, int> cell{c, q};
      EmitCellBorders(!noLeft.count(cell), !noTop.count(cell), !noBottom.count(cell), !noRight.count(cell));
      Put("\\clshdng10000\\clcfpat" + IntToStr(ColorNumber(shading(c))));
      edge += ColumnTwips(ColumnsList->Items(c));
      PutLine("\\cellx" + IntToStr(edge));
    }
    PutLine("{\\trrh0");
    for (int c = 0; c < n; ++c) {
      THeadTreeNode* node = levels[static_cast<size_t>(q)][static_cast<size_t>(c)];
      TColumnTitleEh* title = ColumnsList->Items(c)->Title();
      TFont* font = q > 0 ? Grid()->TitleFont() : title->Font();
      const TColor color = q > 0 ? Grid()->FixedColor() : title->Color();
      // Covered cells go without the spacing above and below, but still need their \cell to match
      // the row definition.
      if (node) Put("\\pard\\intbl{\\qc\\sb" + margin + "\\sa" + margin);
      else Put("\\pard\\intbl{\\qc");
      EmitFormattedText(font, node ? node->Caption : AnsiString(), color);
      PutLine("\\cell}");
    }
    PutLine("\\pard\\intbl\\row}");
  }
}

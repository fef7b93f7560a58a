// The fuzz targets: every parser of bytes that come from outside the program.
#include "tools/fuzz/fuzz.h"

#include "cx/data/cxData.h"
#include "cx/editors/text/cxRegExpr.h"
#include "cx/editors/text/cxStandardMask.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/exchange/gridclipactions.h"
#include "grid/exchange/gridexport.h"
#include "grid/exchange/gridimport.h"
#include "platform/core/formres.h"
#include "platform/core/inifiles.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/data/jetsql.h"
#include "platform/data/workbook.h"
#include "platform/host/host.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/mask.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"
#include "tests/platform/data/xlsx_fixture.h"

#include <stdexcept>

namespace {

// The length is passed on, so NUL bytes inside the input survive the copy. Split depends on this,
// since a NUL is what parts its two texts.
std::string Text(const uint8_t* d, size_t n) { return std::string(reinterpret_cast<const char*>(d), n); }

// Two texts in one input, as Split takes them apart.
std::string Pair(const std::string& a, const std::string& b) { return a + '\0' + b; }

// The input cut at its first NUL into two texts (a format and its value, a mask and
// the text typed into it).
std::pair<std::string, std::string> Split(const uint8_t* d, size_t n) {
  // Only the first NUL cuts. The input "ab", NUL, "c", NUL, "d" gives "ab" and a second text of
  // three bytes that still holds its own NUL.
  std::string s = Text(d, n);
  const size_t z = s.find('\0');
  // An input without a NUL is all first text and the second is empty. A seed can therefore be a
  // bare format or a bare date, and a mutation that removes the NUL still leaves a usable input.
  if (z == std::string::npos) return {s, std::string()};
  return {s.substr(0, z), s.substr(z + 1)};
}

// What a parser produced must read again: a writer that emits what its own reader
// refuses is a fault too.
[[noreturn]] void RoundTripFailed(const char* what, const Exception& e) {
  // The type matters. The runner takes the framework's Exception as the proper answer to bad
  // input, so letting e through would hide the fault. A std::logic_error is caught there as an
  // escaped library exception and counted as a finding.
  throw std::logic_error(std::string(what) + " does not read its own output: " + std::string(e.Message()));
}

// ---------------------------------------------------------------------------------
// Settings files

void RunIni(const uint8_t* d, size_t n) {
  // Two readers get the same bytes: TIniText directly, and TMemIniFile by way of a string list.
  // The section and key names come from TIniText alone and are then used to query both, so the
  // typed reads of ini may also be asked for names it does not know.
  TIniText text;
  text.Parse(Text(d, n));
  // A few sections and keys are enough: each read scans the whole text again.
  std::vector<AnsiString> sections = text.Sections();
  if (sections.size() > 8) sections.resize(8);
  auto list = MakeOwned<TStringList>();
  auto ini = MakeOwned<TMemIniFile>("");
  list->SetText(Text(d, n));
  ini->SetStrings(list.get());
  for (const AnsiString& section : sections) {
    std::vector<AnsiString> keys = text.Keys(section);
    // With both limits at eight, one input costs at most 64 keys, each looked up, converted four
    // ways and written back.
    if (keys.size() > 8) keys.resize(8);
    for (const AnsiString& key : keys) {
      AnsiString value;
      text.Find(section, key, value);
      ini->ReadInteger(section, key, 0);
      ini->ReadBool(section, key, false);
      ini->ReadFloat(section, key, 0);
      ini->ReadDateTime(section, key, 0);
      // Writes back under a new name, so "Width" also becomes "Widthx". The loops walk their own
      // vectors of names, so keys added here do not lengthen them. The value is empty where Find
      // left it untouched.
      text.Write(section, key + "x", value);
    }
    ini->ReadSectionValues(section, list.get());
  }
  // front and back need at least one section. With exactly one they are the same section, which
  // loses a key first and is then erased whole.
  if (!sections.empty()) {
    text.DeleteKey(sections.front(), "a");
    text.EraseSection(sections.back());
  }
  // The edited text has to go through the parser again without a crash or a hang. Its content is
  // not compared with anything.
  TIniText again;
  again.Parse(text.Text());
}

// The samples hold the awkward shapes: one section name in two letter cases, a quoted value with
// blanks after it, hexadecimal in both spellings, a comment, a line with an empty key and a line
// without an equals sign.
std::vector<std::string> IniSeeds() {
  return {
      "[Book]\r\nWidth=550\r\nHeight=400\r\nwsMaximized=1\r\nGroup=2\r\nQ_All=0\r\n\r\n[BOOK]\r\n"
      "FontName=宋体\r\nFontSize=9\r\nFontColor=$FF\r\n; comment\r\n",
      "[a]\nk = \"quoted value\" \nx=0x1F\n[b]\n=empty key\nnovalue\n"};
}

// ---------------------------------------------------------------------------------
// Form resources

void RunFormText(const uint8_t* d, size_t n) {
  // This first parse stands outside the try on purpose. Its errors concern the input and may leave
  // the function as ordinary refusals, while an EParserError from the second parse concerns text
  // that FormatFormText produced and becomes a finding.
  const TResObject obj = ParseFormText(Text(d, n), "fuzz.form");
  const std::string written = FormatFormText(obj);
  try {
    ParseFormText(written, "written.form");
  } catch (const EParserError& e) {
    RoundTripFailed("the form writer", e);
  }
}

std::vector<std::string> FormSeeds() {
  // Some of the bounds below are less plain than others. 16777217 is 2^24 + 1, the first whole
  // number a 32-bit float cannot hold. 256 and 65536 are one past what 8 and 16 bits hold, and
  // 4.94E-324 is the smallest positive double.
  std::vector<std::string> seeds = {
      "object frm_main: Tfrm_main\n  Caption = '塔维智能电话本'#13#10'x' +\n    'y'\n  Left = -120\n"
      "  Tag = $7FFF\n  Scale = 1.5E3\n  Font.Style = [fsBold, fsItalic]\n  Color = clBtnFace\n"
      "  OnCreate = FormCreate\n  Items.Strings = (\n    'a'\n    'b')\n  Data = {0A0B0c}\n"
      "  Columns = <\n    item\n      FieldName = 'id'\n    end\n    item[1]\n      Width = 2\n    end>\n"
      "  object edt: TRzEdit\n    Left = 1\n  end\n  inherited x: TY\n  end\nend\n",
      // The bounds of what properties hold: an int's ends, a character's, a double's largest
      // finite number and one past it, a long double's end.
      "object b: TB\n  Left = 2147483647\n  Top = -2147483648\n  Width = 16777217\n  Letter = 256\n"
      "  Wide = 65536\n  Ratio = 1.7976931348623157E308\n  Over = 1E309\n  Under = -1E309\n"
      "  Tiny = 4.9406564584124654E-324\n  Far = 1E4932\n  Sized = 3.4028236E38s\nend\n"};
  // The program's own forms.
  for (const auto& [data, size] : ResourcesOfKind("FORM"))
    seeds.emplace_back(reinterpret_cast<const char*>(data), size);
  return seeds;
}

// ---------------------------------------------------------------------------------
// Workbooks

void TouchWorkbook(const TWorkbook& book) {
  // Each stored cell is turned into text and the text is dropped. The point is to run the
  // conversion, so that a bad value the reader let in shows itself here and not only in a later
  // user of the book.
  for (int i = 0; i < book.SheetCount(); ++i)
    for (const auto& [at, cell] : book.Sheet(i).Cells()) (void)cell.AsText();
}

void RunXls(const uint8_t* d, size_t n) {
  // A refusal of the input leaves the function from here as the framework's exception. Past this
  // line the book has been accepted, so whatever the writer makes of it has to be readable.
  const TWorkbook book = ReadXlsBytes(std::vector<Byte>(d, d + n), "fuzz.xls");
  TouchWorkbook(book);
  // What was read is written and read again.
  std::vector<Byte> bytes;
  // Writing and rereading have separate try blocks because the same EWorkbookError means different
  // things. From the writer it is a limit of the format and ends the run quietly; from the reader
  // it means the writer's bytes were bad.
  try {
    bytes = WriteXlsBytes(book);
  } catch (const EWorkbookError&) {
    return;  // more than an .xls holds, or no sheet
  }
  try {
    TouchWorkbook(ReadXlsBytes(bytes, "written.xls"));
  } catch (const EWorkbookError& e) {
    RoundTripFailed("the .xls writer", e);
  }
}

// The .xlsx side has no round trip: the book is read, its cells are converted to text, and nothing
// is written.
void RunXlsx(const uint8_t* d, size_t n) { TouchWorkbook(ReadXlsxBytes(std::vector<Byte>(d, d + n), "fuzz.xlsx")); }

std::string AsText(const std::vector<Byte>& v) { return std::string(v.begin(), v.end()); }

std::vector<std::string> XlsSeeds() {
  // The first book mixes kinds of cell: text, a whole number too large for 32 bits (13812345678),
  // a negative fraction and a second sheet. The second book is the smallest case, a sheet with no
  // cells.
  TWorkbook book;
  TWorksheet& s = book.AddSheet("通讯录");
  s.SetText(1, 1, "姓名");
  s.SetText(1, 2, "号码1");
  s.SetText(2, 1, "张三");
  s.SetNumber(2, 2, 13812345678.0);
  s.SetNumber(3, 2, -1.25);
  // Row 300 and a text of 300 characters both pass 255, so neither fits a one-byte count. The
  // distance from row 3 also leaves a long gap of empty rows.
  s.SetText(300, 40, std::string(300, 'x'));
  // The reference s is not used from here on, so the seed does not depend on whether a sheet
  // reference survives another AddSheet.
  book.AddSheet("Sheet2").SetNumber(1, 1, 7);
  TWorkbook one;
  one.AddSheet("a");
  return {AsText(WriteXlsBytes(book)), AsText(WriteXlsBytes(one))};
}

std::vector<std::string> XlsxSeeds() {
  return {
      AsText(MakeZip(XlsxParts())),
      AsText(MakeZip({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\" r:id=\"r\"/></sheets></workbook>"}}))};
}

// ---------------------------------------------------------------------------------
// Jet statements

void RunJetSql(const uint8_t* d, size_t n) {
  const AnsiString sql = Text(d, n);
  // Answers from the name alone whether a column is text, so no table is needed and an input gives
  // the same result on each run. Apart from the two fixed names the byte length decides: "abc" is
  // text, "id" is not.
  auto isText = [](const std::string& name) { return name == "py" || name == "fullpy" || name.size() % 2 == 1; };
  // Both settings of the last argument are tried. An exception from either call ends the run, so
  // the check of bracketed names below is reached only by input that translated both ways.
  TranslateJetSql(sql, isText, true);
  TranslateJetSql(sql, isText, false);
  // A bracketed name stays one name, whatever it holds.
  const TJetStatement st = TranslateJetSql("select * from " + JetBracketName(sql) + " where 1=0", isText, false);
  if (!st.SingleTable && sql.find('\0') == AnsiString::npos)
    throw std::logic_error("a bracketed name split the statement: " + st.Sql);
}

std::vector<std::string> JetSeeds() {
  return {
      "select 姓名,号码1,id from book where (fullpy+py like '%ZS%') or ( 姓名 like '%a''b%') and (分组='同事') "
      "order by 姓名",
      "select top 5 distinctrow a, [b c] from t where d = #3/15/2024 10:11:12# and s = \"it\"\"s\" and p=:p1 "
      "-- note\n order by [a]]b] desc, 2;",
      "select a,b into [excel 8.0;database=C:\\x y.xls].[表] from t group by a having count(*)>1",
      "insert into book (姓名) values ('x'+'y')", "update book set 单位=:u where 分组='朋友'"};
}

// ---------------------------------------------------------------------------------
// Edit masks

void RunEditMask(const uint8_t* d, size_t n) {
  // The first text is the mask and the second the value typed into it. Nothing here catches
  // exceptions, so a mask refused by one routine never reaches the ones after it.
  const auto [mask, value] = Split(d, n);
  FormatMaskText(mask, value);
  MaskDoFormatText(mask, value, '_');
  PadInputLiterals(mask, value, ' ');
  MaskGetMaskSave(mask);
  MaskGetMaskBlank(mask);
  MaskGetFldSeparator(mask);
  // The offset routines scan the mask from its start: a few offsets at the ends and
  // the middle keep a run fast.
  const int len = static_cast<int>(mask.size());
  // The list steps outside the mask at both ends. A mask of 8 bytes gives -1, 0, 1, 2, 4, 7, 8 and
  // 9; an empty one gives only values from -1 to 2, so the routines must bear any offset whatever
  // the mask's length.
  for (int i : {-1, 0, 1, 2, len / 2, len - 1, len, len + 1}) {
    MaskGetCharType(mask, i);
    MaskGetCurrentDirectives(mask, i);
    MaskOffsetToOffset(mask, i);
    OffsetToMaskOffset(mask, i);
    IsLiteralChar(mask, i);
  }
  // The control library's own fixed-position mask reads the same language.
  TcxStandardMask m;
  m.SetMask(mask);
  AnsiString text = value;
  // Whether the input's length is odd picks the second argument, which costs no input byte.
  // FitText changes text in place, and the checks below need that result: it must be exactly
  // Count() bytes long before IsValid and ToEditText get it.
  m.FitText(text, (n & 1) != 0);
  if (static_cast<int>(text.size()) != m.Count())
    throw std::logic_error("standard mask: fitted text of another length");
  m.IsValid(text);
  m.ToEditText(text);
  (void)m.EmptyDisplayText();
  (void)m.EmptyEditText();
}

std::vector<std::string> MaskSeeds() {
  return {Pair("!999-9999;1;_", "1234567"), Pair(">LL<ll\\A:/##;0; ", "abCD12"), Pair("(999)000-0000", "5551234567"),
          Pair("9999年99月99日;1;_", "20240315")};
}

// ---------------------------------------------------------------------------------
// Regular-expression masks: the mask is compiled, then the text is typed into it with
// steps back, restarts and forced literals, as the mask editor drives it.

[[noreturn]] void RegExprBroken(const char* what) {
  throw std::logic_error(std::string("regular expression: ") + what);
}

void RunRegExpr(const uint8_t* d, size_t n) {
  // One compiled mask goes through several passes: plain typing undone step by step, typing with
  // forced literals, the text fed in one call, and last a comparison with a second object compiled
  // from the source the first one kept.
  const auto [mask, typed] = Split(d, n);
  TcxRegExpr r;
  int added = 0, removed = 0;
  r.OnLiteralAdded = [&](TcxRegExprChar) { ++added; };
  r.OnLiteralRemoved = [&] { ++removed; };
  // The lowest bit of the first typed byte chooses the letter case rule. Text that starts with "1"
  // (0x31) ignores case, text that starts with "(" (0x28) does not. The byte is still typed like
  // the others.
  r.SetCaseInsensitive(!typed.empty() && (typed[0] & 1));
  try {
    r.Compile(mask);
  } catch (const EcxRegExprError&) {
    // A refusal has to come with at least one entry in the error list, as that is what a user
    // would be shown. The message of each entry is built too, since it is made from the hostile
    // mask.
    if (r.ErrorList()->Count() == 0) RegExprBroken("refused without an error");
    for (int i = 0; i < r.ErrorList()->Count(); ++i) (void)r.ErrorList()->Items(i)->DisplayText();
    return;
  }
  // Plain typing: every accepted character is one step back.
  int fed = 0;
  // cxRegExprCharAt sets size to the bytes the character took, and the loop advances by it. The
  // loop relies on that being at least one; a zero would repeat the same position until the
  // watchdog ends the process.
  for (size_t i = 0, size = 0; i < typed.size(); i += size) {
    TcxRegExprChar c = cxRegExprCharAt(typed, i, &size);
    if (r.Feed(c)) ++fed;
    (void)r.InFinalState();
  }
  // If five characters are typed and three accepted, exactly three steps back must succeed. After
  // them the expression must be at its start and a fourth step must fail, which the next check
  // asks for.
  for (int i = 0; i < fed; ++i)
    if (!r.StepBack()) RegExprBroken("a step back was lost");
  if (!r.InStartState() || r.StepBack()) RegExprBroken("stepping back did not reach the start");
  // The same text with forced literals: a control byte steps back instead.
  r.SetAutoLiterals(true);
  for (size_t i = 0, size = 0; i < typed.size(); i += size) {
    TcxRegExprChar c = cxRegExprCharAt(typed, i, &size);
    // Characters below 0x20, such as a tab or a NUL, stand for the backspace key, so the mutations
    // can mix typing and deleting in any order. The results are ignored here because no count of
    // steps is kept in this pass.
    if (c < 0x20) r.StepBack();
    else r.Feed(c);
  }
  // Undoes whatever is left until StepBack returns false. Were it never to do so, the time limit
  // of the runner would report the input.
  while (r.StepBack()) {}
  r.SetAutoLiterals(false);
  r.Restart();
  AnsiString accepted;
  r.FeedText(typed, accepted);
  // A copy compiled from the kept source takes the characters the original took. (Not
  // their concatenation: two stray bytes side by side may read as one character.)
  r.Restart();
  // Holds the characters the restarted expression accepts, as they were typed. The copy is later
  // fed from this list and not from the text, so characters the original refused play no part in
  // the comparison.
  std::vector<TcxRegExprChar> taken;
  for (size_t i = 0, size = 0; i < typed.size(); i += size) {
    const TcxRegExprChar c = cxRegExprCharAt(typed, i, &size);
    // Feed gets a variable of its own, so taken receives the character as typed whatever Feed does
    // to its argument.
    TcxRegExprChar fed = c;
    if (r.Feed(fed)) taken.push_back(c);
  }
  // The copy gets the same case rule before it compiles, as otherwise it could refuse letters the
  // original took. The original has not been restarted since taken was filled, so both now stand
  // after the same characters and must agree on whether the text is complete.
  TcxRegExpr copy;
  copy.SetCaseInsensitive(r.CaseInsensitive());
  copy.Compile(r.CompiledSource());
  for (TcxRegExprChar c : taken)
    if (!copy.Feed(c)) RegExprBroken("a copy refused what the original accepted");
  if (copy.InFinalState() != r.InFinalState()) RegExprBroken("a copy ends in another state");
}

std::vector<std::string> RegExprSeeds() {
  return {Pair("\\d\\d/\\d\\d/\\d\\d\\d\\d", "12-31-2024"),
          Pair("(\\(0\\d{2,3}\\))?\\d{7,8}", "(010)62345678"),
          Pair("\\w+(\\.\\w+)*@\\w+(\\.\\w+)+", "li.si@mail.cn"),
          Pair("(ab){2,4}c\\1[^a-c\\s]'x''y'", "ababcabdx'y"),
          Pair("[张李王]'先生'|\\x41+ *\\p[啊-座]?", "王先生"),
          Pair("(([01]?\\d|2[0-3]):[0-5]?\\d)?(AM|PM)?", "12:30PM"),
          Pair("a{2}b{1,}c{0,3}d?e*f+(g|h){2}\\2", "aabbccdeefgghh")};
}

// ---------------------------------------------------------------------------------
// Format and the conversions of numbers and dates

// Arguments for Format taken from the value bytes: each byte picks a kind.
std::vector<TVarRec> FormatArgs(const std::string& bytes) {
  // Each byte gives both the kind, c % 8, and the value. Byte 10 has remainder 2 and becomes the
  // double 10 / 7 - 20, about -18.57. At most 16 arguments are made, so a long tail of the input
  // does not slow the run.
  std::vector<TVarRec> args;
  for (size_t i = 0; i < bytes.size() && args.size() < 16; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (c % 8) {
      // The largest byte that lands here is 248, which gives 248000737. The product stays far
      // inside an int, so the harness itself does not overflow under the sanitizers.
      case 0: args.emplace_back(static_cast<int>(c) * 1000003 - 7); break;
      case 1: args.emplace_back(static_cast<long long>(c) << 40); break;
      case 2: args.emplace_back(static_cast<double>(c) / 7.0 - 20); break;
      // Takes up to six bytes starting with the current one. They are not used up: the bytes that
      // follow go on to make arguments of their own.
      case 3: args.emplace_back(AnsiString(bytes.substr(i, 6))); break;
      case 4: args.emplace_back(static_cast<char>(c)); break;
      case 5: args.emplace_back(c % 2 == 1); break;
      case 6: args.emplace_back(Currency::FromRaw(static_cast<int64_t>(c) * 12345)); break;
      // Stays finite for each byte that gets here: 255 gives 2.55e302. The number is still some
      // three hundred digits long in fixed notation, which strains the buffers of the formatter.
      default: args.emplace_back(1e300 * c); break;
    }
  }
  return args;
}

void RunFormat(const uint8_t* d, size_t n) {
  // The one format text serves for plain, number, currency and date formatting in turn. Format
  // comes first, and if it raises, the others do not see this input.
  const auto [fmt, rest] = Split(d, n);
  Format(fmt, FormatArgs(rest));
  FormatFloat(fmt, 1234567.891);
  FormatFloat(fmt, -0.000123);
  FormatCurr(fmt, Currency::FromRaw(-123456789));
  FormatDateTime(fmt, 45418.75);
  FormatDateTime(fmt, -693593.5);
}

std::vector<std::string> FormatSeeds() {
  // The bytes after the first format become eight arguments by FormatArgs: 0x08 the integer
  // 8000017, 0x0a a double, 0x0b a string, 0x0c a character, 0x10 the integer 16000041, 0x11 a
  // 64-bit integer, 0x13 a string and 0x1a a double. The other two seeds have no NUL and so no
  // arguments.
  return {Pair("%d %5.2f %-10s %x %*d %1:s %e %g %n %m %p %u %%", "\x08\x0a\x0b\x0c\x10\x11\x13\x1a"),
          "#,##0.00;(#,##0.00);'zero'\"q\"E+00", "yyyy'年'm'月'd'日' hh:nn:ss.zzz am/pm dddddd c tt"};
}

void RunNumbers(const uint8_t* d, size_t n) {
  const AnsiString s = Text(d, n);
  int i;
  int64_t i64;
  long double f;
  double df;
  Currency c;
  bool b;
  // The variables above start without a value, so each one is read only after its Try function has
  // returned true.
  if (TryStrToInt(s, i)) (void)IntToStr(i);
  if (TryStrToInt64(s, i64)) (void)IntToHex(i64, 16);
  StrToIntDef(s, 0);
  StrToInt64Def(s, 0);
  // A number that reads is written in each float format. Round gets only values strictly between
  // -1e18 and 1e18, which an int64 can hold. Anything larger is replaced by 0, and so is a NaN,
  // since it fails both comparisons.
  if (TryStrToFloat(s, f)) {
    FloatToStr(f);
    for (TFloatFormat ff : {ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency}) FloatToStrF(f, ff, 18, 4);
    (void)Round(f < 1e18L && f > -1e18L ? f : 0);
  }
  TryStrToFloat(s, df);
  StrToFloatDef(s, 0);
  if (TryStrToCurr(s, c)) CurrToStr(c);
  TryStrToBool(s, b);
  try {
    StrToInt(s);
  } catch (const EConvertError&) {}
}

// Several seeds sit on a boundary: $7FFFFFFF is the largest int, 9223372036854775808 is one past
// the largest int64, and 922337203685477.5807 is the largest amount a currency with four decimals
// in an int64 can hold.
std::vector<std::string> NumberSeeds() {
  return {"  -12345", "$7FFFFFFF",          "0x1f", "1.5E+308", "-0.000000000000000001", "922337203685477.5807", "True",
          "1,234.5",  "9223372036854775808"};
}

void RunDates(const uint8_t* d, size_t n) {
  const auto [text, format] = Split(d, n);
  TDateTime t;
  if (TryStrToDate(text, t)) DateToStr(t);
  if (TryStrToTime(text, t)) TimeToStr(t);
  if (TryStrToDateTime(text, t)) DateTimeToStr(t);
  StrToDateDef(text, 0);
  // Without a second text there is no format to try, and format[0] below needs at least one byte.
  if (format.empty()) return;
  // The same under another date format, as the locale gives.
  TFormatSettings& fs = FormatSettings();
  // fs refers to settings shared by the whole process. The guard puts them back also when the
  // parser raises; otherwise later inputs would run under a leftover format and a finding would
  // not repeat when its file is replayed alone.
  const TFormatSettings saved = fs;
  auto restore = Finally([&] { fs = saved; });
  // The first byte is the separator and the rest the short date format: "/d/M/yy" gives "/" and
  // "d/M/yy". A single byte leaves the format empty, which the parser has to bear as well.
  fs.DateSeparator = format[0];
  fs.ShortDateFormat = format.substr(1);
  if (TryStrToDateTime(text, t)) DateTimeToStr(t);
}

std::vector<std::string> DateSeeds() {
  return {"2024-3-15",  "2024-03-15 10:11:12",   Pair("15/3/24", "/d/M/yy"),
          "10:11 下午", "99-12-31 23:59:59.999", Pair("3.15.2024", ".M.d.yyyy")};
}

// ---------------------------------------------------------------------------------
// Grid imports: text, Unicode text and the interchange format, from a file or the
// clipboard

// A grid over a table of each kind of field, on the headless back end, made once.
struct TImportGrid {
  TClientDataSet* Data;
  TDBGridEh* Grid;
  TImportGrid() {
    // Has to come before any form or control is made, as it selects the back end and sets up the
    // framework. The grid and exchange units are initialised after it and before the grid exists.
    StartFuzzFramework();
    InitDBGridEhUnit();
    InitGridExchangeUnit();
    // A refused value is skipped, as a user answering "all" would.
    SetMessageDlgHandler([](const AnsiString&, TMsgDlgType, TMsgDlgButtons, int) { return mrAll; });
    Data = new TClientDataSet(nullptr);
    Data->FieldDefs()->Add("name", ftString, 20);
    Data->FieldDefs()->Add("qty", ftInteger);
    Data->FieldDefs()->Add("amount", ftFloat);
    Data->FieldDefs()->Add("born", ftDateTime);
    Data->FieldDefs()->Add("active", ftBoolean);
    Data->CreateDataSet();
    auto* source = new TDataSource(nullptr);
    source->SetDataSet(Data);
    auto* form = new TForm(Application);
    form->SetBounds(0, 0, 600, 400);
    form->Show();
    Grid = new TDBGridEh(form);
    Grid->SetParent(form);
    Grid->SetBounds(0, 0, 580, 380);
    Grid->SetDataSource(source);
  }
  // Two records to import over.
  void Reset() {
    // The previous input may have stopped in the middle of an edit, so that is dropped first. Each
    // run then starts from the same two records, and a finding does not depend on the inputs
    // before it.
    if (Data->State() != dsBrowse) Data->Cancel();
    Data->DisableControls();
    // The grid is cut off while the records are replaced. The guard reconnects it on leaving,
    // after First() has run, and does so even if one of the steps raises.
    auto shown = Finally([&] { Data->EnableControls(); });
    Data->EmptyDataSet();
    for (const char* name : {"张三", "李四"}) {
      Data->Append();
      Data->FieldByName("name")->SetAsString(name);
      Data->FieldByName("qty")->SetAsInteger(3);
      Data->Post();
    }
    Data->First();
  }
};

TImportGrid& ImportGrid() {
  // Built at the first call, so a run of other targets opens no form. The object is never
  // destroyed, which keeps its controls out of the order of destruction at process exit.
  static TImportGrid* grid = new TImportGrid();  // lives as long as the process
  return *grid;
}

const TClass* Importers() {
  // The order is part of the input format: a first byte of 0, 1 or 2 picks text, Unicode text or
  // VCLDBIF. Reordering the table would change what saved corpus files and findings mean.
  static const TClass importers[] = {TDBGridEhImportAsText::StaticClass(), TDBGridEhImportAsUnicodeText::StaticClass(),
                                     TDBGridEhImportAsVCLDBIF::StaticClass()};
  return importers;
}

// The first byte chooses the reader (low bits) and whether all is imported or the
// selection; the rest is the data.
void RunImport(const uint8_t* d, size_t n) {
  // The choice of reader takes one byte, so an empty input has nothing to run. An input of one
  // byte is allowed and imports an empty stream.
  if (n == 0) return;
  TImportGrid& g = ImportGrid();
  g.Reset();
  TOwned<TMemoryStream> stream = MakeOwned<TMemoryStream>();
  stream->WriteBuffer(d + 1, static_cast<LongInt>(n - 1));
  // Writing leaves the position at the end, where the importer would find no data.
  stream->SetPosition(0);
  // The refusal is caught here and not left to the runner, so that a half-entered record can be
  // cancelled and the loop below can still read back the records stored before the bad part.
  try {
    ImportGridFromStream(Importers()[d[0] % 3], g.Grid, stream.get(), (d[0] & 0x10) != 0);
  } catch (const Exception&) {
    if (g.Data->State() != dsBrowse) g.Data->Cancel();
  }
  // What was stored reads back.
  for (g.Data->First(); !g.Data->Eof(); g.Data->Next())
    for (int i = 0; i < g.Data->FieldCount(); ++i) (void)g.Data->Fields()->Fields(i)->AsString();
}

std::vector<std::string> ImportSeeds() {
  TImportGrid& g = ImportGrid();
  g.Reset();
  // Reset leaves the first record current. Filling its three remaining fields gives the exports a
  // value in each kind of column, while the second record keeps them unset.
  g.Data->Edit();
  g.Data->FieldByName("amount")->SetAsFloat(-1.25);
  g.Data->FieldByName("born")->SetAsDateTime(EncodeDate(1990, 5, 17));
  g.Data->FieldByName("active")->SetAsBoolean(true);
  g.Data->Post();
  const TClass exporters[] = {TDBGridEhExportAsText::StaticClass(), TDBGridEhExportAsUnicodeText::StaticClass(),
                              TDBGridEhExportAsVCLDBIF::StaticClass()};
  std::vector<std::string> seeds;
  // Each format is exported once and the same bytes are used under two first bytes, with the 0x10
  // flag and without it, which makes six seeds.
  for (char kind = 0; kind < 3; ++kind) {
    TOwned<TMemoryStream> stream = MakeOwned<TMemoryStream>();
    ExportGridToStream(exporters[static_cast<int>(kind)], g.Grid, stream.get(), true);
    const std::string bytes(static_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
    seeds.push_back(static_cast<char>(kind | 0x10) + bytes);
    seeds.push_back(kind + bytes);
  }
  // A hand-written seed for the text reader. It has doubled quotes inside a quoted field, a number
  // near the top of a double's range, a date that does not exist (February 30), and a lone minus
  // sign in an integer column.
  seeds.push_back(std::string(1, 0) + "\"引\"\"号\"\t12\t1e308\t2024-2-30\tTrue\r\n\t-\t\t\t0");
  return seeds;
}

// ---------------------------------------------------------------------------------
// The data controller's two streams read from files people exchange: a filter's criteria
// (filter files, a view's stored filter) and the "DataController1" stream of records.
// Each input is read as both; what reads must write itself again, and read back the same.

class TFuzzItem : public TObject {
  // Carries no data. The controller below tells items apart by their address and numbers them by
  // their place in its vector.
  BRI_CLASS(TFuzzItem, TObject)
};

class TFuzzController : public TcxDataController {
  BRI_CLASS(TFuzzController, TcxDataController)
 public:
  using TcxDataController::TcxDataController;
  // The controller owns the items. BeforeDestructionOnce runs while they still exist, and only
  // then are they freed; the base destructor follows, so it must not need them any more.
  ~TFuzzController() override {
    BeforeDestructionOnce();
    for (TFuzzItem* i : items) i->Free();
  }
  // A bad index, negative ones included since the cast makes them huge, raises std::out_of_range.
  // That is not a framework exception, so a stream that leads the controller to a missing column
  // is reported.
  TObject* GetItem(int AIndex) override { return items.at(static_cast<size_t>(AIndex)); }
  // The ID is the item's index, so two controllers from Make give the same IDs to matching
  // columns. The round trips rely on this when one controller loads what another saved. An unknown
  // item gives -1.
  int GetItemID(TObject* AItem) override {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == AItem) return static_cast<int>(i);
    return -1;
  }
  AnsiString DoGetFilterItemCaption(TObject* AItem) override { return "F" + IntToStr(GetItemID(AItem)); }
  AnsiString GetFilterItemCaption(TObject* AItem) override { return "列" + IntToStr(GetItemID(AItem)); }
  std::vector<TFuzzItem*> items;

  // Columns of every kind a stream holds, a stored display text, and a few records.
  static std::unique_ptr<TFuzzController, TFreeObject> Make() {
    std::unique_ptr<TFuzzController, TFreeObject> c(Create<TFuzzController>(nullptr));
    for (TcxValueTypeClass t :
         {TcxStringValueType::Class(), TcxIntegerValueType::Class(), TcxFloatValueType::Class(),
          TcxDateTimeValueType::Class(), TcxWideStringValueType::Class(), TcxCurrencyValueType::Class(),
          TcxBooleanValueType::Class(), TcxVariantValueType::Class()}) {
      // The item goes into the vector before AddItem, so GetItem and GetItemID can already answer
      // for it during that call. The order of the types fixes the column numbers, from 0 for
      // string to 7 for variant, which the values below and the seeds use.
      c->items.push_back(new TFuzzItem());
      c->AddItem(c->items.back());
      c->ChangeValueTypeClass(static_cast<int>(c->items.size()) - 1, t);
    }
    c->ChangeItemTextStored(0, true);
    c->BeginUpdate();
    c->SetRecordCount(3);
    // The first argument is the record and the second the column, so each value matches the type
    // of its column. The cells not named here stay unset, which puts empty values into the stream
    // too.
    c->SetValue(0, 0, Variant("张三"));
    c->SetValue(0, 1, Variant(30));
    c->SetValue(1, 2, Variant(2.5));
    c->SetValue(1, 3, VarFromDateTime(EncodeDate(2024, 3, 15)));
    c->SetValue(2, 4, Variant(u"宽"));
    c->SetValue(2, 5, Variant(Currency(9.99)));
    c->SetValue(2, 6, Variant(true));
    c->SetValue(0, 7, VarArrayOf({Variant(1), Variant("a")}));
    c->EndUpdate();
    return c;
  }
};

std::string StreamText(TMemoryStream* s) {
  return std::string(static_cast<const char*>(s->Memory()), static_cast<size_t>(s->Size()));
}

TOwned<TMemoryStream> StreamOfText(const std::string& AText) {
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  if (!AText.empty()) s->WriteBuffer(AText.data(), static_cast<LongInt>(AText.size()));
  // Rewound because the loaders read from the current position. An empty text skips the write and
  // gives an empty stream.
  s->SetPosition(0);
  return s;
}

[[noreturn]] void StreamBroken(const char* what) {
  throw std::logic_error(std::string(what) + " does not read back the same");
}

void RunCriteriaStream(const std::string& AInput) {
  auto c = TFuzzController::Make();
  TcxDataFilterCriteria* f = c->Filter();
  try {
    // The temporary stream lives until the end of this statement, long enough for the load.
    // Nothing may keep the pointer after it.
    f->LoadFromStream(StreamOfText(AInput).get());
  } catch (const Exception&) {
    // A refused load must not leave part of a filter behind, since a half-read criteria would
    // quietly select the wrong records.
    if (!f->IsEmpty()) StreamBroken("a refused criteria");
    return;
  }
  try {
    FeedFilterText(f->GetFilterText());
  } catch (const Exception&) {}
  (void)f->GetFilterCaption();
  // Builds the list of values for each column and looks up the criteria at the top level of the
  // tree in it. Groups fail the dynamic_cast and are passed over, so conditions nested inside them
  // are not looked up.
  for (int i = 0; i < c->GetItemCount(); ++i) {
    TOwned<TcxDataFilterValueList> list(f->CreateValueList());
    list->Load(i);
    for (int k = 0; k < f->Root()->GetCount(); ++k)
      if (auto* item = dynamic_cast<TcxFilterCriteriaItem*>(f->Root()->GetItem(k)))
        (void)list->GetIndexByCriteriaItem(item);
  }
  try {
    f->SetActive(true);  // the records go through the tree
  } catch (const Exception&) {}
  // The first output is compared with the second, not with the input, so the writer is free to
  // store the same criteria in another form than the input had. The second controller starts
  // fresh, so nothing can match merely because it was left over from the first load.
  TOwned<TMemoryStream> once = MakeOwned<TMemoryStream>();
  f->SaveToStream(once.get());
  auto d = TFuzzController::Make();
  try {
    once->SetPosition(0);
    d->Filter()->LoadFromStream(once.get());
  } catch (const Exception& e) {
    RoundTripFailed("criteria", e);
  }
  TOwned<TMemoryStream> twice = MakeOwned<TMemoryStream>();
  d->Filter()->SaveToStream(twice.get());
  if (StreamText(once.get()) != StreamText(twice.get())) StreamBroken("criteria");
  // Equal bytes would not show a load that drops something the writer does not store, so the
  // filter's text is compared as well.
  if (d->Filter()->GetFilterText() != f->GetFilterText()) StreamBroken("a criteria's text");
}

void RunRecordStream(const std::string& AInput) {
  auto c = TFuzzController::Make();
  try {
    c->LoadFromStream(StreamOfText(AInput).get());
  } catch (const Exception&) {
    // A refused stream must leave the controller as Make built it. A new one supplies the expected
    // values, three records with "张三" in the first cell, so the check follows Make if its data
    // change.
    auto fresh = TFuzzController::Make();
    if (c->GetRecordCount() != fresh->GetRecordCount() || c->GetDisplayText(0, 0) != fresh->GetDisplayText(0, 0))
      StreamBroken("records refused half read");
    return;
  }
  // The number of records comes from the stream, so only the first 64 are shown as text. This
  // keeps an input with very many records from being mistaken for a hang.
  for (int r = 0; r < std::min(c->GetRecordCount(), 64); ++r)
    for (int i = 0; i < c->GetItemCount(); ++i) (void)c->GetDisplayText(r, i);
  TOwned<TMemoryStream> once = MakeOwned<TMemoryStream>();
  c->SaveToStream(once.get());
  auto d = TFuzzController::Make();
  try {
    once->SetPosition(0);
    d->LoadFromStream(once.get());
  } catch (const Exception& e) {
    RoundTripFailed("the records", e);
  }
  TOwned<TMemoryStream> twice = MakeOwned<TMemoryStream>();
  d->SaveToStream(twice.get());
  if (StreamText(once.get()) != StreamText(twice.get())) StreamBroken("the records");
}

void RunCxStreams(const uint8_t* d, size_t n) {
  const std::string input = Text(d, n);
  // A refused criteria stream returns normally instead of raising, so the same bytes still reach
  // the record reader.
  RunCriteriaStream(input);
  RunRecordStream(input);
}

std::vector<std::string> CxStreamSeeds() {
  std::vector<std::string> seeds;
  auto c = TFuzzController::Make();
  TcxDataFilterCriteria* f = c->Filter();
  // The tree covers the shapes a stored value can take: a single text, a pair for a range, a list
  // of wide texts and no value at all. It also nests a negated group inside the root, so the
  // reader's recursion is used from the start.
  f->Root()->SetBoolOperatorKind(fboOr);
  f->AddItemTo(nullptr, c->items[0], foLike, Variant("张%"), "张%");
  TcxFilterCriteriaItemList* g = f->Root()->AddItemList(fboNotAnd);
  g->AddItem(c->items[1], foBetween, VarArrayOf({Variant(20), Variant(40)}), "20;40");
  g->AddItem(c->items[3], foThisMonth, Null(), "");
  g->AddItem(c->items[4], foInList, VarArrayOf({Variant(u"宽"), Variant(u"x")}), "宽;x");
  f->AddItemTo(nullptr, c->items[2], foEqual, Null(), "");
  TOwned<TMemoryStream> criteria = MakeOwned<TMemoryStream>();
  f->SaveToStream(criteria.get());
  seeds.push_back(StreamText(criteria.get()));
  // The filter just built was never made active, and the same controller now saves the records
  // that Make put in. The second seed is thus a plain record stream.
  TOwned<TMemoryStream> records = MakeOwned<TMemoryStream>();
  c->SaveToStream(records.get());
  seeds.push_back(StreamText(records.get()));
  return seeds;
}

}  // namespace

const std::vector<TFuzzTarget>& FuzzTargets() {
  // Built once and then left unchanged, as the runner keeps pointers to its elements. Running
  // "all" follows this order. A word built as std::string with a length keeps its NUL bytes, while
  // a bare literal ends at its first one. The size limits are small where a run is slow or real
  // input is short, such as 256 for edit masks.
  static const std::vector<TFuzzTarget> targets = {
      {"ini",
       RunIni,
       IniSeeds,
       {"[", "]", "=", "\r\n", "\n", ";", "\"", "$", "0x", "Book", "1", "-1"},
       1 << 14,
       "platform/core/inifiles"},
      {"formtext",
       RunFormText,
       FormSeeds,
       {"object ", "inherited ", "inline ", "end\n", "item\n", " = ", "'",    "''",        "#13", "#",
        "+\n",     "(",          ")",       "[",     "]",      "<",   ">",    "{",         "}",   ".",
        ",",       ":",          "$",       "-",     "1.5E",   "//",  "E309", "2147483648"},
       1 << 16,
       "platform/core/formres"},
      {"xls",
       RunXls,
       XlsSeeds,
       {"\x09\x08", "\x85\x00", "\xfc\x00", "\xfd\x00", "\x03\x02", "\x3c\x00", "\x0a\x00"},
       1 << 20,
       "platform/data/workbook"},
      {"xlsx",
       RunXlsx,
       XlsxSeeds,
       {"PK\x03\x04", "PK\x01\x02", "PK\x05\x06", "<c r=\"", "<v>", "</v>", "t=\"s\"", "<si>", "<t>", "&amp;", "&#",
        "_x000D_", "<row r=\"", "sheetId=\"", "r:id=\"", "Target=\"", "../"},
       1 << 20,
       "platform/data/workbook"},
      {"jetsql",
       RunJetSql,
       JetSeeds,
       {"select ", " from ",   " where ", " order by ", " into ",    "[", "]", "]]", "'", "\"",
        "#",       ":",        "+",       "top ",       "distinct ", "(", ")", "--", ";", "excel 8.0;database=",
        " union ", " collate "},
       1 << 14,
       "platform/data/jetsql"},
      {"editmask",
       RunEditMask,
       MaskSeeds,
       {"\\", ">", "<", "<>", "!", ";", "0", "9", "#", "L", "l", "A", "a", "C", "c", ":", "/", "_"},
       256,
       "platform/vcl/mask cx/editors/text/cxStandardMask"},
      {"regexpr",
       RunRegExpr,
       RegExprSeeds,
       {"\\",  "(",   ")",   "[",   "]",   "^",   "-",    "{",     "}",   ",",    "|",
        "?",   "*",   "+",   ".",   "'",   "''",  "/",    ":",     "\\d", "\\w",  "\\s",
        "\\D", "\\x", "\\p", "\\1", "\\2", "{2}", "{0,}", "{1,3}", "张",  "\r\n", std::string(1, '\0')},
       1 << 11,
       "cx/editors/text/cxRegExpr"},
      {"format",
       RunFormat,
       FormatSeeds,
       {"%", "%d", "%s", "%*", ".",  "-", ":",    "%f",   "%x",   "%e", "%g", "%n",  "%m",    "%p", "#",
        "0", ",",  "E+", "'",  "\"", ";", "yyyy", "mmmm", "dddd", "hh", "nn", "zzz", "am/pm", "c"},
       1 << 12,
       "platform/core/format platform/core/floatfmt platform/core/datetime"},
      {"numbers",
       RunNumbers,
       NumberSeeds,
       {"$", "0x", "-", "+", "E", "e", ".", ",", " ", "9999999999"},
       1 << 10,
       "platform/core/floatfmt platform/core/sysutils"},
      {"import",
       RunImport,
       ImportSeeds,
       {"\t", "\r\n", "\"", "\"\"", "VCLDBIF", std::string("\x01\x00", 2), std::string("\x05", 1),
        std::string("\xff\xff\xff\x7f", 4), "-", "1e", "True"},
       1 << 14,
       "grid/exchange platform/data/dataset platform/data/db"},
      {"cxstreams",
       RunCxStreams,
       CxStreamSeeds,
       {std::string("\xff\xff\xff\xff", 4),
        std::string("\x01\x00\x00\x00", 4),
        std::string("\x00", 1),
        std::string("\x01", 1),
        std::string("\x02", 1),
        std::string("\x06", 1),
        std::string("\x0c", 1),
        std::string("\x12", 1),
        std::string("\x19", 1),
        "DataController1",
        "TcxStringValueType",
        "TcxIntegerValueType",
        "TcxFloatValueType",
        "TcxDateTimeValueType",
        "TcxWideStringValueType",
        "TcxCurrencyValueType",
        "TcxBooleanValueType",
        "TcxVariantValueType",
        "%",
        "_"},
       1 << 13,
       "cx/data platform/data/dataset"},
      {"flt",
       RunFilterFile,
       FilterFileSeeds,
       {std::string("\xff\xff\xff\xff", 4), std::string("\x00\x00\x00\x00", 4), std::string("\x01\x00\x00\x00", 4),
        std::string("\x00", 1), std::string("\x01", 1), std::string("\x08", 1), std::string("\x0a", 1), "%", "_", ";"},
       1 << 13,
       "cx/gridviews/filter cx/data"},
      {"dates",
       RunDates,
       DateSeeds,
       {"-", "/", ":", ".", " ", "yyyy", "yy", "M", "d", "H", "上午", "下午", std::string(1, '\0')},
       1 << 10,
       "platform/core/datetime platform/core/sysutils"},
      {"hextext",
       RunHexText,
       HexTextSeeds,
       {"Hex:", "0", "9", "A", "F", "a", "f", "G", "TRUE", "false"},
       1 << 12,
       "cx/base/cxStorage"},
      {"variants",
       RunVariantStream,
       VariantStreamSeeds,
       {std::string(1, '\0'), std::string("\x01\x02", 2), std::string("\x01\x04\xff\xff\xff\x7f", 6), "\x03", "\x04",
        "\x05", "\x06", "\x08", "\x09", "\x0c", "\x0d", "\x0f", "\x10", "\x11", "\x12",
        std::string("\xff\xff\xff\xff", 4), std::string("\x00\x00\xf0\x7f", 4)},
       1 << 12,
       "cx/data/cxVariants platform/core/variant"},
      {"formvariants",
       RunFormVariants,
       FormVariantSeeds,
       {"object ", "end\n", " = ", "'", "#13", "(", ")", "Null", "Unassigned", "True", "False", "s", "c", "d", "1.5",
        "E+4932", "-", "9223372036854775807", "\n"},
       1 << 13,
       "platform/core/formres platform/core/variant"},
      {"smartdates",
       RunSmartDates,
       SmartDateSeeds,
       {"today", "yesterday", "tomorrow", "Sunday", "first", "bom", "eom", "now", "+", "-", " ", ".", "/", ":", "9999",
        "12", "上午", "下午"},
       1 << 8,
       "cx/editors/text/cxDateUtils cx/editors/popup/cxDateEdit"},
      {"datemasks",
       RunDateMasks,
       DateMaskSeeds,
       {std::string(1, '\0'),
        "yyyy",
        "yy",
        "M",
        "MM",
        "MMMM",
        "d",
        "dd",
        "ddddd",
        "h",
        "hh",
        "H",
        "nn",
        "mm",
        "ss",
        "zzz",
        "AM/PM",
        "A/P",
        "AMPM",
        "am/pm",
        "c",
        "t",
        "tt",
        "g",
        "e",
        "'",
        "\"",
        "/",
        ":",
        "年",
        "\x81",
        "\xfe"},
       1 << 8,
       "cx/editors/text/cxFormats cx/editors/text/cxDateUtils cx/editors/popup/cxDateEdit cx/editors/popup/cxTimeEdit"},
      {"vxstreams",
       RunVxStreams,
       VxStreamSeeds,
       {std::string(1, '\0'), "\x80\x00", "\xff\xff\xff\x7f", "RIFF", "data"},
       1 << 20,
       "auxlibs/vx"},
      {"titlefilter",
       RunTitleFilter,
       TitleFilterSeeds,
       {"=",   "<>", "!=",  ">",  "<",   ">=", "<=", "~",    "!~",   "!",    "&",   "|", "(", ")",   ",", "'",
        "''",  " ",  "AND", "OR", "NOT", "IN", "In", "LIKE", "NULL", "Null", "now", "%", "-", ".",   "e", "1",
        "0.5", "张", "硚",  "磡", ";",   "--", "/*", "*/",   "\"",   "\t",   "[",   "]", "#", "\x81"},
       200,
       "grid/services platform/data/dataset"},
      {"dsfilter",
       RunDataSetFilter,
       DataSetFilterSeeds,
       {"[",           "]",    "'",      "\"",       "#",    "(",    ")",       ",",    "=",      "<>",
        "<=",          ">",    "AND",    "OR",       "NOT",  "LIKE", "BETWEEN", "IN",   "IS",     "NULL",
        "True",        "等于", "不等于", "大于等于", "并且", "或者", "非",      "相似", "不相似", "在...之间",
        "不在...之间", "包含", "不包含", "为",       "不是", "F",    "N",       "D",    "I",      "B",
        "姓名",        "*",    "%",      "1e",       "-",    "."},
       1 << 10,
       "platform/data/dataset"},
      {"bmp",
       RunBmp,
       BmpSeeds,
       {"BM", std::string("\x28\0\0\0", 4), std::string("\x0c\0\0\0", 4), std::string("\x7c\0\0\0", 4),
        std::string("\x01\0", 2), std::string("\x04\0", 2), std::string("\x08\0", 2), std::string("\x10\0", 2),
        std::string("\x18\0", 2), std::string("\x20\0", 2), std::string("\x01\0\0\0", 4), std::string("\x02\0\0\0", 4),
        std::string("\x03\0\0\0", 4), std::string("\0\0", 2), std::string("\0\x01", 2), std::string("\0\x02", 2),
        std::string("\xff\xff\xff\x7f", 4), std::string("\0\0\0\x80", 4)},
       1 << 16,
       "platform/gdi/images platform/gdi/blit platform/gdi/dc platform/vcl/graphics"},
      {"ico",
       RunIco,
       IcoSeeds,
       {std::string("\0\0\x01\0", 4), std::string("\x28\0\0\0", 4), "\x89PNG\r\n\x1a\n", "IHDR", "IDAT", "IEND",
        std::string("\x01\0", 2), std::string("\x04\0", 2), std::string("\x08\0", 2), std::string("\x20\0", 2),
        std::string("\0\x01\0\0", 4), std::string("\xff\xff\xff\x7f", 4)},
       1 << 14,
       "platform/gdi/images platform/gdi/blit platform/gdi/dc platform/vcl/graphics platform/win/cursor"},
      {"jpeg",
       RunJpeg,
       JpegSeeds,
       {"\xff\xd8",
        "\xff\xd9",
        "\xff\xc0",
        "\xff\xc1",
        "\xff\xc2",
        "\xff\xc4",
        "\xff\xcc",
        "\xff\xda",
        "\xff\xdb",
        "\xff\xdd",
        "\xff\xd0",
        "\xff\xe0",
        "\xff\xee",
        "\xff\xfe",
        "Adobe",
        "JFIF",
        std::string("\0\x11", 2),
        std::string("\x03\x01\x22\0", 4),
        std::string("\x11\0", 2),
        std::string("\xff\xff", 2)},
       1 << 13,
       "platform/gdi/images platform/gdi/blit platform/gdi/dc platform/vcl/jpeg platform/vcl/graphics"},
      {"metafile",
       RunMetafile,
       MetafileSeeds,
       {std::string("\x01\0\0\0", 4), " EMF", "\xd7\xcd\xc6\x9a", std::string("\x01\0\x09\0", 4),
        std::string("\x02\0\x09\0", 4), std::string("\xff\xff\xff\x7f", 4), std::string("\0\0\0\x80", 4),
        std::string("\xff\x7f", 2), std::string("\0\x80", 2), std::string("\xa0\x05", 2)},
       1 << 12,
       "platform/vcl/graphics"},
      {"cipher",
       RunCipher,
       CipherSeeds,
       {std::string(16, '\0'), std::string(16, '\xff'), std::string("\x01\0", 2), std::string("\0\x01", 2)},
       1 << 12,
       "app/encrypt platform/core/sidebyside platform/core/streams"},
  };
  return targets;
}

void StartFuzzFramework() {
  // The function-local static makes repeated calls free, so each target that needs controls can
  // simply call this. If the initialiser throws, the static stays unset and the next call tries
  // again.
  static const bool started = [] {
    // The back end is selected before anything can make a window, and InitVcl comes last, after
    // the window manager has been reset and the standard control classes are registered. The
    // std::runtime_error is reported as a finding, so a failed start is not taken for refused
    // input.
    if (!UseDisplayBackend("headless")) throw std::runtime_error("no headless back end");
    UseManualClock(true);
    ResetWindowManager();
    RegisterStandardControlClasses();
    InitVcl();
    return true;
  }();
  (void)started;
}

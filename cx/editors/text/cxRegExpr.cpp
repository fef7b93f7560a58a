// The compiler of regular-expression masks: lexer, parser, expansion of counts and
// references, the graph of states, and the expression's matching operations.
#include "cx/editors/text/cxRegExpr.h"

#include "cx/editors/text/cxEditConsts.h"
#include "platform/core/sysutils.h"

#include <algorithm>

// Compile calls this once the graph is linked and before the automaton takes the tree over.
void cxRegExprMarkFinals(TcxRegExprParserAlts* Tree);

namespace {

// These two overloads build the error messages. The second fills the one %s of a resource string,
// so the number of arguments has to agree with the string's text.
AnsiString Text(const TResStringRec& ResString) { return cxGetResourceString(ResString); }
AnsiString Text(const TResStringRec& ResString, const AnsiString& Arg) {
  return Format(cxGetResourceString(ResString), {Arg});
}

// The lexer drops these characters between lexems, so a blank that is to be matched has to be
// quoted. A zero byte counts as a blank too.
bool IsBlank(TcxRegExprChar C) { return C == 0 || C == '\t' || C == '\n' || C == '\f' || C == '\r' || C == ' '; }

bool IsHexDigit(TcxRegExprChar C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }

// Valid only after IsHexDigit has accepted C. Setting bit 0x20 folds upper case to lower, so 'B'
// (0x42) becomes 'b' (0x62) and gives 11.
int HexValue(TcxRegExprChar C) {
  if (C <= '9') return C - '0';
  return (C | 0x20) - 'a' + 10;
}

// The text of a symbol lexem holds one character of one or two bytes, so it is decoded instead of
// taking Text[0]. An empty text gives 0.
TcxRegExprChar FirstChar(const TcxLexem& L) { return L.Text.empty() ? 0 : cxRegExprCharAt(L.Text, 0); }

// The kind is tested as well as the text, because a quoted or escaped '(' is an lkSymbol lexem
// with the same text and must not act as an operator.
bool IsSign(const TcxLexem& L, char C) { return L.Kind == lkSign && L.Text.size() == 1 && L.Text[0] == C; }

}  // namespace

// ---------------------------------------------------------------------------------
// Lexer

class TcxRegExprLexer {
 public:
  // Source is kept by reference and has to outlive the lexer. The reading position lives in the
  // expression, so ClearCompiled must have reset it before a second mask is read.
  TcxRegExprLexer(TcxRegExpr& R, const AnsiString& Source) : r_(R), text_(Source) {}

  void Run() {
    // Counts only the parentheses that act as signs; quoted, escaped and bracketed ones are
    // consumed by the other methods. The order is not checked here: ")(" ends with a balance of 0,
    // and it is the parser that rejects its first sign.
    int balance = 0;
    while (!Eof()) {
      const TcxRegExprChar c = Read();
      if (IsBlank(c)) continue;
      switch (c) {
        case '\'': Quoted(); break;
        case '(':
          ++balance;
          Add(lkSign, "(");
          break;
        case ')':
          --balance;
          Add(lkSign, ")");
          break;
        case '*':
        case '+':
        case '?':
        case '|': Add(lkSign, cxRegExprCharToStr(c)); break;
        case '.': Add(lkAny, "."); break;
        case '/': Add(lkDateSeparator, "/"); break;
        case ':': Add(lkTimeSeparator, ":"); break;
        case '[':
          Add(lkSign, "[");
          Enumeration();
          break;
        case '\\': Escape(); break;
        case '{':
          Add(lkSign, "{");
          Parameter();
          break;
        default: Add(lkSymbol, cxRegExprCharToStr(c)); break;
      }
    }
    if (balance > 0) r_.AddError(0, 0, Text(scxRegExprMissing, ")"));
    if (balance < 0) r_.AddError(0, 0, Text(scxRegExprUnnecessary, ")"));
  }

 private:
  bool Eof() const { return static_cast<size_t>(r_.readIndex_) >= text_.size(); }

  // Reads one character; its position is that of its first byte.
  TcxRegExprChar Read() {
    size_t size;
    const TcxRegExprChar c = cxRegExprCharAt(text_, static_cast<size_t>(r_.readIndex_), &size);
    r_.readIndex_ += static_cast<int>(size);
    // In a CR LF pair the CR advances the line and the LF zeroes the column, so the next character
    // is reported at column 1. Columns count bytes: after column 4 a double-byte character is
    // reported at 5 and the one behind it at 7.
    if (c == '\r') ++r_.line_;
    if (c == '\n') r_.column_ = 0;
    else r_.column_ += static_cast<int>(size);
    line_ = r_.line_;
    column_ = r_.column_ - static_cast<int>(size) + 1;
    return c;
  }

  TcxRegExprChar Peek() const { return cxRegExprCharAt(text_, static_cast<size_t>(r_.readIndex_)); }

  void Add(TcxRegExprLexemKind Kind, const AnsiString& S) { AddAt(Kind, S, line_, column_); }
  void AddAt(TcxRegExprLexemKind Kind, const AnsiString& S, int Line, int Column) {
    TcxLexem l;
    l.Column = Column;
    l.Kind = Kind;
    l.LineNumber = Line;
    l.Text = S;
    r_.lexems_->Add(l);
  }
  // ErrorHere points at the last character read. ErrorAfter points one past it, for errors found
  // at the end of the text, where no character is left to point at.
  void ErrorHere(const AnsiString& Message) { r_.AddError(line_, column_, Message); }
  void ErrorAfter(const AnsiString& Message) { r_.AddError(r_.line_, r_.column_ + 1, Message); }

  // Entered with the opening quote already read. Each character up to the closing quote becomes a
  // symbol lexem of its own, blanks included, so a following quantifier applies to the last
  // character and not to the whole quoted text.
  void Quoted() {
    for (;;) {
      if (Eof()) {
        ErrorAfter(Text(scxRegExprMissing, " ' "));
        return;
      }
      const TcxRegExprChar c = Read();
      if (c == '\'') {
        // Two quotes in a row stand for one quote character: the second is consumed and the loop
        // goes on. The mask '''' therefore gives a single quote symbol.
        if (Eof() || Peek() != '\'') return;
        Read();
      }
      Add(lkSymbol, cxRegExprCharToStr(c));
    }
  }

  void Escape() {
    if (Eof()) return;  // a backslash at the very end adds nothing
    // Reading on moves the position, so that of the backslash is saved and given to the resulting
    // lexem.
    const int line = line_, column = column_;
    const TcxRegExprChar c = Read();
    auto add = [&](TcxRegExprLexemKind kind, const AnsiString& s) { AddAt(kind, s, line, column); };
    // A reference has exactly one digit, so \12 is a reference to group 1 followed by the symbol
    // 2. \0 is no reference and falls through to the plain symbol 0.
    if (c >= '1' && c <= '9') return add(lkReference, cxRegExprCharToStr(c));
    if (IsBlank(c)) return ErrorHere(Text(scxRegExprSpaceAfterBackslash));
    switch (c) {
      case 'd': return add(lkDigit, "d");
      case 'D': return add(lkNotDigit, "D");
      case 'w': return add(lkIdLetter, "w");
      case 'W': return add(lkNotIdLetter, "W");
      case 's': return add(lkSpace, "s");
      case 'S': return add(lkNotSpace, "S");
      case 't': return add(lkSymbol, "\t");
      case 'n': return add(lkSymbol, "\n");
      case 'r': return add(lkSymbol, "\r");
      case 'f': return add(lkSymbol, "\f");
      case 'a': return add(lkSymbol, "\a");
      case 'e': return add(lkSymbol, "\x1b");
      // The separator is looked up now and stored as a fixed symbol, so a mask already compiled
      // keeps it when the setting changes later.
      case 'p': return add(lkSymbol, AnsiString(1, FormatSettings().DecimalSeparator));
      // Takes exactly two hexadecimal digits: \x41 gives 4 * 16 + 1 = 65, the letter A. The result
      // always fits one byte, so a double-byte character cannot be written this way.
      case 'x': {
        int code = 0;
        for (int i = 0; i < 2; ++i) {
          if (Eof()) return ErrorAfter(Text(scxRegExprHexNumberExpected0));
          const TcxRegExprChar h = Read();
          if (!IsHexDigit(h)) return ErrorHere(Text(scxRegExprHexNumberExpected, cxRegExprCharToStr(h)));
          code = code * 16 + HexValue(h);
        }
        return add(lkSymbol, AnsiString(1, static_cast<char>(code)));
      }
      default: return add(lkSymbol, cxRegExprCharToStr(c));
    }
  }

  // Skips blanks; false at the end of the text.
  bool SkipBlanks() {
    while (!Eof() && IsBlank(Peek())) Read();
    return !Eof();
  }

  // Entered after '[' was added. Most operators of the outer mask have no meaning between
  // brackets, so characters such as '(' , '*' and '.' become plain symbols here. The continue
  // statements still run the loop's step, which clears first after the first lexem.
  void Enumeration() {
    for (bool first = true;; first = false) {
      if (!SkipBlanks()) return ErrorAfter(Text(scxRegExprMissing, "]"));
      const TcxRegExprChar c = Read();
      switch (c) {
        case '\'': Quoted(); continue;
        case '/': Add(lkDateSeparator, "/"); continue;
        case ':': Add(lkTimeSeparator, ":"); continue;
        case '\\': Escape(); continue;
        case ']': Add(lkSign, "]"); return;
        default: break;
      }
      // Only a '^' directly after the bracket inverts the set. Further on, as in [a^], it is an
      // ordinary member.
      if (first && c == '^') {
        Add(lkSign, "^");
      } else if (!first && c == '-') {
        // Whether '-' is a range sign depends on what follows the blanks behind it, and skipping
        // them moves the position, so it is saved first.
        const int line = line_, column = column_;
        if (!SkipBlanks()) {
          AddAt(lkSign, "-", line, column);
          return ErrorAfter(Text(scxRegExprMissing, "]"));
        }
        // A '-' before the closing bracket is a member, as in [a-]; in [a-z] it is the sign of a
        // range. A '-' in first place has already gone to the symbol branch.
        AddAt(Peek() == ']' ? lkSymbol : lkSign, "-", line, column);
      } else {
        Add(lkSymbol, cxRegExprCharToStr(c));
      }
    }
  }

  void Parameter() {
    for (;;) {
      if (!SkipBlanks()) return ErrorAfter(Text(scxRegExprMissing, "}"));
      const TcxRegExprChar c = Read();
      if (c >= '0' && c <= '9') {
        // The loop below reads on to the last digit, while the lexem should point at the first
        // one. A blank ends the number, so {1 2} gives two numbers, which the parser refuses.
        const int line = line_, column = column_;
        AnsiString digits(1, static_cast<char>(c));
        while (!Eof() && Peek() >= '0' && Peek() <= '9') digits += static_cast<char>(Read());
        AddAt(lkNumber, digits, line, column);
      } else if (c == ',') {
        Add(lkSign, ",");
      } else if (c == '}') {
        Add(lkSign, "}");
        return;
      } else {
        // Reading goes on to the closing brace after an illegal character, so several mistakes in
        // one count are reported together.
        ErrorHere(Text(scxRegExprIllegalSymbol, c == '\'' ? AnsiString(" ' ") : cxRegExprCharToStr(c)));
      }
    }
  }

  TcxRegExpr& r_;
  const AnsiString& text_;
  int line_ = 0, column_ = 0;  // position of the last character read
};

// ---------------------------------------------------------------------------------
// Parser

class TcxRegExprParser {
 public:
  explicit TcxRegExprParser(TcxRegExpr& R) : r_(R) {}
  ~TcxRegExprParser() {
    // The entries of groups_ point into the tree or into the replaced items, so none may be kept
    // past this point. The replaced items were taken out of the tree and are freed here.
    r_.groups_.clear();
    for (TcxRegExprParserItem* i : replaced_) i->Free();
  }

  // The tree, or null when errors were found.
  TcxRegExprParserAlts* Run() {
    // The tree is built even when errors turn up, so that one run collects as many as it can, and
    // is then freed as a whole. That is why each node is attached to its parent on the error paths
    // too.
    auto* alts = new TcxRegExprParserAlts();
    ParseAlts(alts, false);
    if (r_.errors_->Count() == 0) return alts;
    alts->Free();
    return nullptr;
  }

 private:
  // What ended an alternative. After endBar ParseAlts reads another one; the other two end the
  // list.
  enum TEnd { endEof, endBar, endParen };

  // Once stop_ is set this is false everywhere, so the nested loops unwind without consuming more
  // lexems. Peek and Take must be called only after it, or an equivalent index check, has held.
  bool More() const { return !stop_ && r_.lexemIndex_ < r_.lexems_->Count(); }
  const TcxLexem& Peek() const { return r_.lexems_->Items(r_.lexemIndex_); }
  // The returned reference stays valid during parsing because the lexem list no longer grows.
  const TcxLexem& Take() { return r_.lexems_->Items(r_.lexemIndex_++); }
  void Error(const TcxLexem& L, const AnsiString& Message) { r_.AddError(L.LineNumber, L.Column, Message); }

  // Counts states about to be built; past the bound the mask is refused and parsing ends.
  bool Reserve(int64_t States, int Height, const TcxLexem& At) {
    // The check comes before anything is built and in 64 bits, because an expanded count can ask
    // for far more states than an int holds. After it the sum is at most MaxStates, so the cast
    // below loses nothing.
    if (states_ + States > TcxRegExpr::MaxStates || Height > TcxRegExpr::MaxDepth) {
      Error(At, Text(scxRegExprTooComplex));
      stop_ = true;
      return false;
    }
    states_ += static_cast<int>(States);
    return true;
  }

  void ParseAlts(TcxRegExprParserAlts* Alts, bool InGroup) {
    for (;;) {
      // The new alternative joins the list before it is parsed, so it is freed with the tree
      // whatever happens inside.
      auto* alt = new TcxRegExprParserAlt();
      Alts->Add(alt);
      if (ParseAlt(alt, InGroup) != endBar) return;
    }
  }

  TEnd ParseAlt(TcxRegExprParserAlt* Alt, bool InGroup) {
    // The three checks catch an alternative without items. In "a|" the lexems end after the bar,
    // "a||b" meets a second bar, and "(a|)" and "()" meet the closing parenthesis.
    if (!More()) {
      r_.AddError(0, 0, Text(scxRegExprCantCreateEmptyAlt));
      return endEof;
    }
    if (IsSign(Peek(), '|')) {
      Error(Take(), Text(scxRegExprCantCreateEmptyAlt));
      return endBar;
    }
    if (InGroup && IsSign(Peek(), ')')) {
      Error(Take(), Text(scxRegExprCantCreateEmptyBlock));
      return endParen;
    }
    while (More()) {
      const TcxLexem& l = Take();
      switch (l.Kind) {
        case lkSymbol: AddSimple(Alt, new TcxRegExprSymbol(FirstChar(l)), l); break;
        case lkAny: AddSimple(Alt, new TcxRegExprAll(), l); break;
        case lkIdLetter:
        case lkNotIdLetter: AddSimple(Alt, new TcxRegExprIdLetter(l.Kind == lkNotIdLetter), l); break;
        case lkDigit:
        case lkNotDigit: AddSimple(Alt, new TcxRegExprDigit(l.Kind == lkNotDigit), l); break;
        case lkSpace:
        case lkNotSpace: AddSimple(Alt, new TcxRegExprSpace(l.Kind == lkNotSpace), l); break;
        case lkDateSeparator: AddSimple(Alt, new TcxRegExprDateSeparator(), l); break;
        case lkTimeSeparator: AddSimple(Alt, new TcxRegExprTimeSeparator(), l); break;
        case lkReference: Reference(Alt, l); break;
        // Numbers occur only between braces, so one gets here only when Parameter gave up early.
        // For "a{,2}" the comma is reported first, then the 2 and the brace as leftovers.
        case lkNumber: Error(l, Text(scxRegExprIllegalIntegerValue)); break;
        case lkSign:
          switch (l.Text[0]) {
            case '(': Group(Alt, l); break;
            case '[': Enumeration(Alt, l); break;
            case '?':
            case '*':
            case '+': Quantifier(Alt, l); break;
            case '{': Parameter(Alt, l); break;
            case '|': return endBar;
            case ')':
              if (InGroup) return endParen;
              Error(l, Text(scxRegExprIllegalSymbol, ")"));
              break;
            case '-':
            case ']':
            case '}': Error(l, Text(scxRegExprIllegalSymbol, l.Text)); break;
            default: break;  // ',' and '^'
          }
          break;
      }
    }
    return endEof;
  }

  // Takes Item over: it goes into the tree, or is freed when the bound is reached. An enumeration
  // counts as one state however many members it has.
  void AddSimple(TcxRegExprParserAlt* Alt, TcxRegExprItem* Item, const TcxLexem& L) {
    if (!Reserve(1, 0, L)) {
      Item->Free();
      return;
    }
    Alt->Add(new TcxRegExprParserSimpleItem(Item));
  }

  void Reference(TcxRegExprParserAlt* Alt, const TcxLexem& L) {
    // Groups are numbered from 1 in the order of their opening parentheses. A reference repeats
    // the group's pattern and not the text it matched, so (\d)\1 also takes two different digits.
    const size_t n = static_cast<size_t>(L.Text[0] - '0');
    if (n > r_.groups_.size()) return Error(L, Text(scxRegExprTooBigReferenceNumber));
    TcxRegExprParserBlockItem* group = r_.groups_[n - 1];
    // A group still open is copied as far as it has come.
    group->Measure();
    if (!Reserve(group->Size(), group->Height(), L)) return;
    Alt->Add(group->Duplicate());
  }

  void Group(TcxRegExprParserAlt* Alt, const TcxLexem& L) {
    // The two states are the entry and the exit of the group; its contents reserve their own.
    if (!Reserve(2, depth_ + 1, L)) return;
    auto* group = new TcxRegExprParserBlockItem();
    // Registered before the contents are parsed, so an outer group has a lower number than those
    // inside it: in ((a)b) group 1 is the whole and group 2 is the a.
    r_.groups_.push_back(group);
    ++depth_;
    ParseAlts(group->Alts(), true);
    --depth_;
    group->Measure();
    Alt->Add(group);
    // depth_ counts only the parentheses around this group. Quantifiers, counts and references
    // inside can add levels of their own, so the measured height is checked again, with no states
    // to add.
    if (group->Height() > TcxRegExpr::MaxDepth) Reserve(0, group->Height(), L);
  }

  void Enumeration(TcxRegExprParserAlt* Alt, const TcxLexem& L) {
    bool inverse = false;
    if (More() && IsSign(Peek(), '^')) {
      Take();
      inverse = true;
    }
    auto* e = new TcxRegExprUserEnumeration(inverse);
    if (More() && IsSign(Peek(), ']')) {
      Error(Take(), Text(scxRegExprCantCreateEmptyEnum));
    } else {
      while (More()) {
        const TcxLexem& first = Take();
        if (IsSign(first, ']')) break;
        // Looks two lexems ahead: a range needs a '-' sign and a further lexem that does not close
        // the set. The ends must differ, so [a-a] is an error, and after [a-c a further '-' is
        // reported as illegal.
        const int i = r_.lexemIndex_;
        if (i + 1 < r_.lexems_->Count() && IsSign(r_.lexems_->Items(i), '-') &&
            !IsSign(r_.lexems_->Items(i + 1), ']')) {
          Take();
          const TcxLexem& last = Take();
          if (FirstChar(first) < FirstChar(last)) e->Add(new TcxRegExprSubrange(FirstChar(first), FirstChar(last)));
          else Error(last, Text(scxRegExprSubrangeOrder));
          while (More() && IsSign(Peek(), '-')) Error(Take(), Text(scxRegExprIllegalSymbol, "-"));
          continue;
        }
        e->Add(Member(first));
      }
    }
    AddSimple(Alt, e, L);
  }

  static TcxRegExprItem* Member(const TcxLexem& L) {
    switch (L.Kind) {
      case lkIdLetter:
      case lkNotIdLetter: return new TcxRegExprIdLetter(L.Kind == lkNotIdLetter);
      case lkDigit:
      case lkNotDigit: return new TcxRegExprDigit(L.Kind == lkNotDigit);
      case lkSpace:
      case lkNotSpace: return new TcxRegExprSpace(L.Kind == lkNotSpace);
      case lkDateSeparator: return new TcxRegExprDateSeparator();
      case lkTimeSeparator: return new TcxRegExprTimeSeparator();
      // Takes in all other kinds by their first character: a reference such as \1 means the digit
      // 1 inside brackets.
      default: return new TcxRegExprSymbol(FirstChar(L));
    }
  }

  void Quantifier(TcxRegExprParserAlt* Alt, const TcxLexem& L) {
    TcxRegExprParserItem* item = Alt->Last();
    const char sign = L.Text[0];
    if (!item) return Error(L, Text(scxRegExprIllegalQuantifier, L.Text));
    // Repeating something that can match nothing would loop without consuming a character, so
    // (a?)* and a?+ are refused. A '?' adds no repetition and is allowed.
    if (sign != '?' && item->MayBeEmpty())
      return Error(L, Text(sign == '*' ? scxRegExprCantUseStarQuantifier : scxRegExprCantUsePlusQuantifier));
    auto make = [sign]() -> TcxRegExprQuantifier* {
      if (sign == '?') return new TcxRegExprQuestionQuantifier();
      if (sign == '*') return new TcxRegExprStarQuantifier();
      return new TcxRegExprPlusQuantifier();
    };
    // An item without a quantifier simply gets this one. An item that has one already is wrapped
    // in a new group below, so a+? is built as (a+)?.
    if (item->HasDefaultQuantifier()) return item->ReplaceQuantifier(make());
    if (!Reserve(2, item->Height() + 1, L)) return;
    auto* group = new TcxRegExprParserBlockItem(make());
    auto* inner = new TcxRegExprParserAlt();
    group->Alts()->Add(inner);
    // The item is moved into the wrapper and not copied, so pointers in groups_ to it or to groups
    // inside it remain valid.
    inner->Add(Alt->ReplaceLast(group));
    group->Measure();
  }

  // x{n}, x{n,} and x{n,m}.
  void Parameter(TcxRegExprParserAlt* Alt, const TcxLexem& Brace) {
    TcxRegExprParserItem* item = Alt->Last();
    if (!item) return Error(Brace, Text(scxRegExprParameterQuantifier));
    auto broke = [&](const TcxLexem& at) { Error(at, Text(scxRegExprParameterQuantifier)); };
    auto number = [&](const TcxLexem& at, int& v) {
      // A count too long for an integer is a mask error like any other.
      if (TryStrToInt(at.Text, v)) return true;
      Error(at, Text(scxRegExprIllegalIntegerValue));
      return false;
    };
    // Without an upper bound open is set and maximum stays 0. x{3} sets both to 3, and x{3,2} is
    // refused.
    int minimum = 0, maximum = 0;
    bool open = false;
    if (!More()) return broke(Brace);
    const TcxLexem& first = Take();
    if (first.Kind != lkNumber) return broke(first);
    if (!number(first, minimum)) return;
    if (!More()) return broke(Brace);
    const TcxLexem& second = Take();
    if (IsSign(second, '}')) {
      maximum = minimum;
    } else if (IsSign(second, ',')) {
      if (!More()) return broke(Brace);
      const TcxLexem& third = Take();
      if (IsSign(third, '}')) {
        open = true;
      } else if (third.Kind == lkNumber) {
        if (!number(third, maximum)) return;
        if (maximum < minimum) return broke(third);
        if (!More()) return broke(Brace);
        const TcxLexem& close = Take();
        if (!IsSign(close, '}')) return broke(close);
      } else {
        return broke(third);
      }
    } else {
      return broke(second);
    }
    // An open count of a part that can match nothing would repeat an empty match
    // without end, as * and + would.
    if (item->AllowsNone() || (open && item->MayBeEmpty())) return Error(Brace, Text(scxRegExprNotSupportQuantifier));
    // A closed count may still apply to a group whose contents can be empty, such as (a?){2}, but
    // not to an item that is itself optional, such as a?{2}.
    Expand(Alt, item, minimum, maximum, open, Brace);
  }

  void Expand(TcxRegExprParserAlt* Alt, TcxRegExprParserItem* Item, int Min, int Max, bool Open, const TcxLexem& At) {
    // Computes the cost before building. For x{2,4} with a one-character x, optional is 2 and
    // copies is 4, so states is 4 + 2 + 2 = 8: four characters, the outer group and one nested
    // group. The height is 0 + 1 + 1 = 2.
    const int64_t optional = !Open && Max > Min ? int64_t{Max} - Min : 0;
    const int64_t copies = int64_t{Min} + (Open ? 1 : 0) + optional;
    const int64_t states = copies * Item->Size() + 2 + 2 * std::max<int64_t>(optional - 1, 0);
    const int64_t height = Item->Height() + 1 + std::max<int64_t>(optional - 1, 0);
    // The height is clamped to just above the limit before it is narrowed, so a huge count is
    // refused instead of wrapping round to a small number.
    if (!Reserve(states, static_cast<int>(std::min<int64_t>(height, TcxRegExpr::MaxDepth + 1)), At)) return;
    auto* group = new TcxRegExprParserBlockItem();
    auto* alt = new TcxRegExprParserAlt();
    group->Alts()->Add(alt);
    for (int i = 0; i < Min; ++i) alt->Add(Item->Duplicate());
    // x{2,} becomes x x x*; with a minimum of 0 only the starred copy remains.
    if (Open) {
      TcxRegExprParserItem* more = Item->Duplicate();
      more->ReplaceQuantifier(new TcxRegExprStarQuantifier());
      alt->Add(more);
    } else if (optional > 0) {
      // x{2,4} is x x (x x?)?: built from the innermost copy outwards.
      TcxRegExprParserItem* tail = Item->Duplicate();
      tail->ReplaceQuantifier(new TcxRegExprQuestionQuantifier());
      // Runs optional - 1 times, so x{2,3} skips it and is just x x x?. Nesting means that a later
      // copy can be entered only after the one before it.
      for (int k = Max - 2; k >= Min; --k) {
        auto* g = new TcxRegExprParserBlockItem(new TcxRegExprQuestionQuantifier());
        auto* a = new TcxRegExprParserAlt();
        g->Alts()->Add(a);
        a->Add(Item->Duplicate());
        a->Add(tail);
        // Each group is measured as soon as it is filled, because the group around it adds up
        // stored sizes.
        g->Measure();
        tail = g;
      }
      alt->Add(tail);
    }
    group->Measure();
    // The replaced item stays alive until the end of the compilation: a later
    // reference to it (or to a group inside it) copies it as written.
    replaced_.push_back(Alt->ReplaceLast(group));
  }

  TcxRegExpr& r_;
  std::vector<TcxRegExprParserItem*> replaced_;
  int depth_ = 0;
  // States reserved so far. It never goes down, so an item replaced by its expansion still counts:
  // a{3} costs 1 for the original and 5 for the group.
  int states_ = 0;
  bool stop_ = false;
};

// ---------------------------------------------------------------------------------
// The graph

namespace {

// Thrown out of the recursion of LinkAlt and caught in Compile, which turns it into an ordinary
// mask error.
struct TTooManyLinks {};

// Connects the states of a finished tree. It must run after parsing, when the copies and
// quantifiers are final, and once for each top-level alternative.
class TcxRegExprLinker {
 public:
  void LinkAlt(TcxRegExprParserAlt* Alt) {
    for (int i = 0; i < Alt->Count(); ++i) {
      TcxRegExprParserItem* item = Alt->Items(i);
      auto* group = dynamic_cast<TcxRegExprParserBlockItem*>(item);
      if (!group) {
        TcxRegExprState* s = item->EntryState();
        AddFollowing(s, Alt, i + 1);
        // A repeated character leads back to itself; a repeated group leads from its exit back to
        // its entry.
        if (item->AllowsMany()) Add(s, s);
        continue;
      }
      TcxRegExprState* entry = group->EntryState();
      TcxRegExprState* exit = group->ExitState();
      TcxRegExprParserAlts* alts = group->Alts();
      // For (ab?)c the links are entry to a, a to b, a and b to the exit, and exit to c. An item
      // that may be left out is not linked round here: its predecessor links past it through
      // AddFollowing.
      AddFollowing(exit, Alt, i + 1);
      if (group->AllowsMany()) Add(exit, entry);
      bool passes = false;
      for (int a = 0; a < alts->Count(); ++a) {
        AddFollowing(entry, alts->Items(a), 0);
        passes = passes || alts->Items(a)->AllItemsAllowNone();
      }
      // When each item of some alternative may be left out, as in (a?), the group can be crossed
      // without reading a character.
      if (passes) Add(entry, exit);
      for (int a = 0; a < alts->Count(); ++a) LinkAlt(alts->Items(a));
      for (int a = 0; a < alts->Count(); ++a) {
        TcxRegExprParserAlt* inner = alts->Items(a);
        // Goes backwards from the last item, since the items before an optional tail can also end
        // the alternative. It stops at the first item that is required.
        for (int j = inner->Count() - 1; j >= 0; --j) {
          Add(inner->Items(j)->ExitState(), exit);
          if (!inner->Items(j)->AllowsNone()) break;
        }
      }
    }
  }

 private:
  void Add(TcxRegExprState* From, TcxRegExprState* To) {
    if (++links_ > TcxRegExpr::MaxLinks) throw TTooManyLinks();
    From->AddNext(To);
  }
  // The entry states of the items from From on, up to the first that cannot be left out.
  void AddFollowing(TcxRegExprState* S, TcxRegExprParserAlt* Alt, int From) {
    for (int j = From; j < Alt->Count(); ++j) {
      Add(S, Alt->Items(j)->EntryState());
      if (!Alt->Items(j)->AllowsNone()) break;
    }
  }

  int64_t links_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------
// Errors

AnsiString TcxRegExprError::DisplayText() const {
  // A line of 0 marks an error without a place in the mask, such as an unbalanced parenthesis.
  if (LineNumber <= 0) return Text;
  AnsiString s = cxGetResourceString(scxRegExprLine) + IntToStr(LineNumber);
  if (Column > 0) s += ", " + cxGetResourceString(scxRegExprChar) + IntToStr(Column);
  return s + ": " + Text;
}

void TcxRegExprErrors::Clear() {
  for (TcxRegExprError* e : items_) e->Free();
  items_.clear();
}

// ---------------------------------------------------------------------------------
// The expression

TcxRegExpr::TcxRegExpr() : errors_(new TcxRegExprErrors()), lexems_(new TcxLexems()), source_(new TMemoryStream()) {}

TcxRegExpr::~TcxRegExpr() {
  // Runs first because it empties the stream and the lists that are freed next.
  ClearCompiled();
  source_->Free();
  lexems_->Free();
  errors_->Free();
  FreeObject(automat_);
}

// Frees the automaton and empties the error list, so pointers obtained from either are invalid
// afterwards. The values set here match the field initializers.
void TcxRegExpr::ClearCompiled() {
  source_->Clear();
  errors_->Clear();
  lexems_->Clear();
  groups_.clear();
  FreeAndNil(automat_);
  readIndex_ = 0;
  lexemIndex_ = 0;
  column_ = 0;
  line_ = 1;
  compiled_ = false;
}

void TcxRegExpr::AddError(int Line, int Column, const AnsiString& Text) {
  errors_->Append(new TcxRegExprError(Line, Column, Text));
}

// The exception carries a pointer to the expression's own list and not a copy.
void TcxRegExpr::RaiseErrors() { throw EcxRegExprError(errors_); }

void TcxRegExpr::Compile(TStream* Source) {
  // A new object is already in the cleared state, so only later compilations need the reset.
  if (firstCompilation_) firstCompilation_ = false;
  else ClearCompiled();
  try {
    // A missing stream is thrown as a stream error, so that it ends in the same message as a copy
    // that fails.
    if (!Source) throw EStreamError();
    source_->CopyFrom(Source, 0);
  } catch (const Exception&) {
    AddError(0, 0, Text(scxRegExprNotAssignedSourceStream));
    RaiseErrors();
  }
  const AnsiString text(static_cast<const char*>(source_->Memory()), static_cast<size_t>(source_->Size()));
  // Without this test a blank mask would give no lexems and be reported as an empty alternative.
  if (std::all_of(text.begin(), text.end(), [](char c) { return IsBlank(static_cast<unsigned char>(c)); })) {
    AddError(0, 0, Text(scxRegExprEmptySourceStream));
    RaiseErrors();
  }
  TcxRegExprLexer(*this, text).Run();
  // The parser relies on a clean lexem list, for instance on each '[' having its ']', so lexical
  // errors end the compilation here.
  if (errors_->Count() > 0) RaiseErrors();
  TcxRegExprParserAlts* tree;
  {
    // The inner scope destroys the parser before linking starts, which frees the replaced items
    // and clears groups_.
    TcxRegExprParser parser(*this);
    tree = parser.Run();
  }
  if (!tree) RaiseErrors();
  try {
    TcxRegExprLinker linker;
    for (int i = 0; i < tree->Count(); ++i) linker.LinkAlt(tree->Items(i));
  } catch (const TTooManyLinks&) {
    // The automaton does not exist yet, so the tree still belongs to this method.
    tree->Free();
    AddError(0, 0, Text(scxRegExprTooComplex));
    RaiseErrors();
  }
  cxRegExprMarkFinals(tree);
  // From here on the automaton owns the tree. On each earlier failure compiled_ stays false.
  automat_ = new TcxRegExprAutomat(tree, this);
  compiled_ = true;
  if (autoLiterals_) automat_->FillLiterals();
}

void TcxRegExpr::Compile(const AnsiString& Source) {
  TStringStream stream(Source);
  Compile(&stream);
}

void TcxRegExpr::CheckCompiled() const {
  if (!compiled_) throw Exception(cxGetResourceString(scxRegExprNotCompiled));
}

// C may come back changed, since matching can rewrite its letter case.
bool TcxRegExpr::Feed(TcxRegExprChar& C) {
  CheckCompiled();
  const bool accepted = automat_->Feed(C, caseInsensitive_);
  // Literals are filled in only after an accepted character and not in a final state, where the
  // input may already be complete.
  if (accepted && !automat_->InFinalState() && autoLiterals_) automat_->FillLiterals();
  return accepted;
}

void TcxRegExpr::FeedText(const AnsiString& Text, AnsiString& Accepted) {
  CheckCompiled();
  Accepted.clear();
  // Goes on after a refused character, and fills in no literals between characters. The bytes are
  // appended from Text, because c may have been rewritten. Text and Accepted must be different
  // strings, since Accepted is emptied first.
  for (size_t i = 0, size = 0; i < Text.size(); i += size) {
    TcxRegExprChar c = cxRegExprCharAt(Text, i, &size);
    if (automat_->Feed(c, caseInsensitive_)) Accepted.append(Text, i, size);
  }
}

bool TcxRegExpr::StepBack() {
  CheckCompiled();
  // With automatic literals on, DropLiterals goes first, and the step back starts from where it
  // leaves the automaton.
  if (autoLiterals_) automat_->DropLiterals();
  return automat_->StepBack();
}

void TcxRegExpr::Restart() {
  CheckCompiled();
  automat_->Restart();
}

bool TcxRegExpr::InStartState() const {
  CheckCompiled();
  return automat_->InStartState();
}

bool TcxRegExpr::InFinalState() const {
  CheckCompiled();
  return automat_->InFinalState();
}

void TcxRegExpr::SetAutoLiterals(bool Value) {
  autoLiterals_ = Value;
  // Before compilation only the flag is stored, and Compile fills the literals itself. Switching
  // off takes back nothing already filled in.
  if (Value && compiled_) automat_->FillLiterals();
}

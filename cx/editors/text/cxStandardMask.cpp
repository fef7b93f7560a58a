// The classic fixed-position edit mask. One byte is one position; a double-byte
// character takes two positions and is never split, converted or blanked by halves.
#include "cx/editors/text/cxStandardMask.h"

#include "cx/editors/text/cxRegExpr.h"
#include "platform/core/sysutils.h"

#include <algorithm>

namespace {

// ASCII letters only, so a lead byte, which lies above 0x7F, is refused by the letter and digit
// places.
bool StdMaskIsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool StdMaskIsDigit(char C) { return C >= '0' && C <= '9'; }

}  // namespace

size_t cxMaskCharSize(const AnsiString& S, size_t I) {
  size_t size = 1;
  cxRegExprCharAt(S, I, &size);
  return size;
}

// The class is tested on the character as given, but C is converted even when it is refused. A
// caller that still needs the original must keep a copy.
bool TcxStandardMaskManyItem::Accepts(char& C) {
  const bool accepted = IsInClass(C);
  if (CaseConversion == smccUpperCase) C = UpperCase(AnsiString(1, C))[0];
  else if (CaseConversion == smccLowerCase) C = LowerCase(AnsiString(1, C))[0];
  return accepted;
}

bool TcxStandardMaskAlphaItem::IsInClass(char C) const { return StdMaskIsLetter(C); }
bool TcxStandardMaskAlphaNumericItem::IsInClass(char C) const { return StdMaskIsLetter(C) || StdMaskIsDigit(C); }
// Takes any byte, and so can hold either half of a double-byte character.
bool TcxStandardMaskASCIIItem::IsInClass(char) const { return true; }
bool TcxStandardMaskNumericItem::IsInClass(char C) const { return StdMaskIsDigit(C); }
bool TcxStandardMaskNumericSymbolItem::IsInClass(char C) const { return StdMaskIsDigit(C) || C == '+' || C == '-'; }

// Restores the defaults that a mask without a ';' suffix relies on: '_' as blank and literals
// saved.
void TcxStandardMask::Clear() {
  for (TcxStandardMaskCustomItem* item : items_) item->Free();
  items_.clear();
  blankChar_ = '_';
  saveLiterals_ = true;
  leadingExclamation_ = false;
}

void TcxStandardMask::SetMask(const AnsiString& Value) {
  Clear();
  mask_ = Value;
  AnsiString text = Value;
  // Only a leading '!' is a flag; anywhere else it is an ordinary literal. mask_ keeps the text
  // with it.
  if (!text.empty() && text[0] == '!') {
    leadingExclamation_ = true;
    text.erase(0, 1);
  }
  Parse(text);
}

// Builds one item per position. A case conversion holds for all places after it until the next '<'
// or '>', so >LL<>L gives two upper-case letters and one left as typed.
void TcxStandardMask::Parse(const AnsiString& S) {
  auto literal = [this](char C) { items_.push_back(new TcxStandardMaskLiteralItem(C)); };
  auto place = [this](TcxStandardMaskManyItem* Item) { items_.push_back(Item); };
  // A double-byte character is two literal positions, so that its trail byte is never
  // read as a mask character.
  auto literalChar = [&](size_t I) {
    const size_t size = cxMaskCharSize(S, I);
    for (size_t k = 0; k < size; ++k) literal(S[I + k]);
    return size;
  };
  TcxStandardMaskCaseConversion conversion = smccNone;
  const size_t n = S.size();
  size_t i = 0;
  while (i < n) {
    if (cxMaskCharSize(S, i) == 2) {
      i += literalChar(i);
      continue;
    }
    const char c = S[i];
    switch (c) {
      case '>':
        conversion = smccUpperCase;
        ++i;
        break;
      case '<':
        // The pair must be tested before the single '<'; otherwise its '>' would switch to upper
        // case instead of ending the conversion.
        if (i + 1 < n && S[i + 1] == '>') {
          conversion = smccNone;
          i += 2;
        } else {
          conversion = smccLowerCase;
          ++i;
        }
        break;
      case 'L':
        place(new TcxStandardMaskAlphaItem(conversion, false));
        ++i;
        break;
      case 'l':
        place(new TcxStandardMaskAlphaItem(conversion, true));
        ++i;
        break;
      case 'A':
        place(new TcxStandardMaskAlphaNumericItem(conversion, false));
        ++i;
        break;
      case 'a':
        place(new TcxStandardMaskAlphaNumericItem(conversion, true));
        ++i;
        break;
      case 'C':
        place(new TcxStandardMaskASCIIItem(conversion, false));
        ++i;
        break;
      case 'c':
        place(new TcxStandardMaskASCIIItem(conversion, true));
        ++i;
        break;
      case '0':
        place(new TcxStandardMaskNumericItem(conversion, false));
        ++i;
        break;
      case '9':
        place(new TcxStandardMaskNumericItem(conversion, true));
        ++i;
        break;
      case '#':
        place(new TcxStandardMaskNumericSymbolItem(conversion, true));
        ++i;
        break;
      case '\\':
        ++i;
        // The character after the backslash becomes a literal, both bytes of it if it is
        // double-byte. A backslash at the very end adds nothing.
        if (i < n) i += literalChar(i);
        break;
      case '/':
        // The separator is fixed when the mask is parsed: a later change of the format settings
        // shows only after SetMask is called again.
        literal(FormatSettings().DateSeparator);
        ++i;
        break;
      case ':':
        literal(FormatSettings().TimeSeparator);
        ++i;
        break;
      case ';': {
        const size_t rest = n - i - 1;
        const bool digit = rest > 0 && (S[i + 1] == '0' || S[i + 1] == '1');
        // Only a suffix that ends the mask counts: ;0 or ;1, optionally followed by ';' and one
        // blank character. In 00;0;* three characters follow the first ';', so literals are not
        // saved and the blank becomes '*'. In any other form the ';' is a literal.
        if (digit && (rest == 1 || (rest == 3 && S[i + 2] == ';'))) {
          saveLiterals_ = S[i + 1] == '1';
          if (rest == 3) blankChar_ = S[i + 3];
          i = n;
        } else {
          literal(';');
          ++i;
        }
        break;
      }
      default:
        literal(c);
        ++i;
        break;
    }
  }
}

AnsiString TcxStandardMask::EmptyDisplayText() const {
  AnsiString s;
  for (int i = 0; i < Count(); ++i)
    s += IsLiteral(i) ? static_cast<TcxStandardMaskLiteralItem*>(Items(i))->Literal : blankChar_;
  return s;
}

// Unlike the display text, this uses spaces for the places, and it is shorter than the mask when
// literals are not saved.
AnsiString TcxStandardMask::EmptyEditText() const {
  AnsiString s;
  for (int i = 0; i < Count(); ++i) {
    if (!IsLiteral(i)) s += ' ';
    else if (saveLiterals_) s += static_cast<TcxStandardMaskLiteralItem*>(Items(i))->Literal;
  }
  return s;
}

// Puts each character into the first open position that accepts it and drops it if there is none:
// 1x2 in the mask 000 gives 12_. Positions that refuse stay open for later characters, so 7a in L0
// gives a7.
void TcxStandardMask::FitText(AnsiString& Text, bool UseRewritten) const {
  AnsiString result = EmptyDisplayText();
  // Needed because the result starts out full of blanks and literals, which do not tell whether a
  // position has been taken.
  std::vector<bool> filled(items_.size(), false);
  const int count = Count();
  // The positions before the first open one are skipped: a long text in a long mask
  // (a locale format that names itself) took seconds scanning them for every character.
  int first = 0;
  for (size_t i = 0, size = 1; i < Text.size(); i += size) {
    while (first < count && filled[first]) ++first;
    size = cxMaskCharSize(Text, i);
    if (size == 2) {
      // Both halves in two open neighbouring positions, as they stand.
      for (int p = first; p + 1 < count; ++p) {
        // Accepts may convert the case of its argument, so it gets copies and the original bytes
        // are stored.
        char lead = Text[i], trail = Text[i + 1];
        if (filled[p] || filled[p + 1] || !Items(p)->Accepts(lead) || !Items(p + 1)->Accepts(trail)) continue;
        result[p] = Text[i];
        result[p + 1] = Text[i + 1];
        filled[p] = filled[p + 1] = true;
        break;
      }
      continue;
    }
    const char c = Text[i];
    char work = c;
    for (int p = first; p < count; ++p) {
      if (filled[p]) continue;
      if (Items(p)->Accepts(work)) {
        result[p] = UseRewritten ? work : c;
        filled[p] = true;
        break;
      }
      // A blank or space that the place refuses still uses it up, leaving the blank character
      // there: a space and 5 in the mask 00 give _5. Literals are passed over.
      if ((c == blankChar_ || c == ' ') && !IsLiteral(p)) {
        filled[p] = true;
        break;
      }
    }
  }
  Text = result;
}

// Text must have exactly one byte per position. Case conversions are written into it along the
// way, so it may be partly converted even when the result is false.
bool TcxStandardMask::IsValid(AnsiString& Text) const {
  if (Text.size() != items_.size()) return false;
  for (size_t i = 0, size = 1; i < Text.size(); i += size) {
    size = cxMaskCharSize(Text, i);
    for (size_t k = 0; k < size; ++k) {
      const int p = static_cast<int>(i + k);
      const char original = Text[i + k];
      char c = original;
      if (Items(p)->Accepts(c)) {
        if (size == 1) Text[i] = c;
        continue;
      }
      // A blank is allowed only at an optional place: in the mask 09, 5_ is valid and _5 is not.
      // Half of a double-byte character never counts as blank, even if its byte has the same
      // value.
      const bool blank = size == 1 && (original == blankChar_ || original == ' ');
      auto* place = Is<TcxStandardMaskManyItem>(Items(p)) ? static_cast<TcxStandardMaskManyItem*>(Items(p)) : nullptr;
      if (!(blank && place && place->Optional)) return false;
    }
  }
  return true;
}

// Turns display text into edit text: in the mask 00-00, 1_-34 becomes 1, a space and -34, or the
// same without '-' when literals are not saved.
void TcxStandardMask::ToEditText(AnsiString& Text) const {
  const size_t n = std::min(Text.size(), items_.size());
  AnsiString result;
  for (size_t i = 0, size = 1; i < n; i += size) {
    // Limited to what is left, so a double-byte character at the last position cannot lead to an
    // item past the end.
    size = std::min(cxMaskCharSize(Text, i), n - i);
    for (size_t k = 0; k < size; ++k) {
      const int p = static_cast<int>(i + k);
      const char c = Text[i + k];
      if (IsLiteral(p)) {
        if (saveLiterals_) result += c;
      } else {
        result += size == 1 && c == blankChar_ ? ' ' : c;
      }
    }
  }
  Text = result;
}

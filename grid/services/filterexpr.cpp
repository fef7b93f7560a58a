/*
 * Turns filter text such as "> 5 AND < 10" into an expression of one or two conditions, and turns
 * an expression back into text. A lexer with 1-based positions yields numbered tokens: 1 to 12 are
 * comparison operators, 13 and 14 are AND and OR, 15 is an operand and 0 means no token. The
 * parser builds its result from them in a local expression, converts the operands to the field's
 * value kind, and stores the result only after everything has succeeded. Errors are raised as
 * exceptions. The display functions work from the same operator codes.
 */
#include "grid/services/filterexpr.h"

#include "grid/services/sqlfeatures.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"

#include <cmath>
#include <cstring>
#include <vector>

const char* const SSTFilterOpenParenExpected = "'(' expected: ";
const char* const SSTFilterCloseParenExpected = "')' expected: ";
const char* const SSTFilterErrorInExpression = "Error in expression: ";
const char* const SSTFilterBeforeNull = "Unexpected expression before Null: ";
const char* const SSTFilterAfterOperator = "Unexpected expression after operator: ";
const char* const SSTFilterIncorrect = "Incorrect expression: ";
const char* const SSTFilterAndOr = "Unexpected AND or OR: ";
const char* const SSTFilterQuoteAbsent = "Quote is absent: ";

// Indexed by operator code, so the order must follow the token numbers: entry 5 is ">=", entry 10
// is "!In".
const char* const STFilterDisplayWords[16] = {"",   "=",  "<>",  ">",    "<",    ">=",  "<=", "~",
                                              "!~", "In", "!In", "Null", "Null", "AND", "OR", ""};

// The kind steers parsing: 1 makes a bare operand a Like comparison by default, 2 and 3 have
// operands converted to numbers and dates. Operands of kinds 4 and 0 stay text here.
Byte FieldTypeValueKind(TFieldType Type) {
  switch (Type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: return 1;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd: return 2;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return 3;
    case ftBoolean: return 4;
    default: return 0;
  }
}

// Replaces a lead byte that has no trail byte with "?", keeping the length. A valid pair is
// stepped over whole, so its second byte is not tested as a lead byte.
AnsiString WholeCharactersText(const AnsiString& Text) {
  AnsiString r = Text;
  for (size_t i = 0; i < r.size(); ++i) {
    if (!IsDBCSLeadByte(static_cast<unsigned char>(r[i]))) continue;
    if (i + 1 < r.size() && IsDBCSTrailByte(static_cast<unsigned char>(r[i + 1]))) ++i;
    else r[i] = '?';
  }
  return r;
}

// ValueKind is left as it is, since it describes the field and not the typed conditions.
void ResetFilterExpression(TSTFilterExpressionEh& Expression) {
  Expression.FirstOperator = 0;
  Expression.FirstOperand = Null();
  Expression.Conjunction = 0;
  Expression.SecondOperator = 0;
  Expression.SecondOperand = Null();
}

namespace {

// Raw operator codes of the lexer, before they become tokens.
enum : int { rawNone = 0, rawNot = 12, rawIn = 8, rawAnd = 9, rawOr = 10, rawParen = 14, rawNull = 17 };

int Length(const AnsiString& S) { return static_cast<int>(S.size()); }

// Positions are 1-based. Outside the text the result is '\0', which lets the lexer look one
// character ahead without checking the end.
char CharAt(const AnsiString& S, int Pos) {
  return Pos >= 1 && Pos <= Length(S) ? S[static_cast<size_t>(Pos - 1)] : '\0';
}

// True only for a complete pair. Scanners then advance by two, because a trail byte can have the
// value of an ASCII delimiter such as "|" or "~".
bool LeadByteAt(const AnsiString& S, int Pos) {
  return Pos < Length(S) && IsDBCSLeadByte(static_cast<unsigned char>(CharAt(S, Pos))) &&
         IsDBCSTrailByte(static_cast<unsigned char>(CharAt(S, Pos + 1)));
}

int SkipSpaces(const AnsiString& S, int Pos) {
  while (Pos <= Length(S) && CharAt(S, Pos) == ' ') ++Pos;
  return Pos;
}

// Appends the whole filter text to the message, not just the part that failed.
[[noreturn]] void Fail(const char* Message, const AnsiString& Text) { throw Exception(AnsiString(Message) + Text); }

// Takes characters up to a delimiter or control character, so keywords match only as whole words:
// "android" is not AND. Pos may be one past the end, which gives an empty word.
AnsiString ReadFilterWord(const AnsiString& S, int Pos) {
  static const char kDelimiters[] = " !\"&'()+,-.<=>|~";
  int p = Pos;
  while (p <= Length(S)) {
    const unsigned char c = static_cast<unsigned char>(CharAt(S, p));
    if (c < ' ' || (c < 0x80 && std::strchr(kDelimiters, c))) break;
    p += LeadByteAt(S, p) ? 2 : 1;
  }
  return S.substr(static_cast<size_t>(Pos - 1), static_cast<size_t>(p - Pos));
}

// Keywords match in any letter case. LIKE returns 7, the same code as "~".
int OperatorOfWord(const AnsiString& Word) {
  if (Word.empty()) return rawNone;
  const AnsiString w = AnsiUpperCase(Word);
  if (w == "NOT") return rawNot;
  if (w == "AND") return rawAnd;
  if (w == "OR") return rawOr;
  if (w == "LIKE") return 7;
  if (w == "IN") return rawIn;
  if (w == "NULL") return rawNull;
  return rawNone;
}

// The raw operator at Pos and the characters it takes.
int RawOperatorAt(const AnsiString& S, int Pos, int& Len) {
  // Two-character operators are tested before their one-character prefixes; otherwise "<=" would
  // read as "<" with "=" left over. Len is 0 when there is no operator.
  const char next = CharAt(S, Pos + 1);
  Len = 1;
  switch (CharAt(S, Pos)) {
    case '\'': Len = 0; return rawNone;
    case '!':
      if (next == '=') {
        Len = 2;
        return 2;
      }
      return rawNot;
    case '&': return rawAnd;
    case '(': return rawParen;
    case '<':
      if (next == '=' || next == '>') {
        Len = 2;
        return next == '=' ? 6 : 2;
      }
      return 4;
    case '=': return 1;
    case '>':
      if (next == '=') {
        Len = 2;
        return 5;
      }
      return 3;
    case '|': return rawOr;
    case '~': return 7;
    default: break;
  }
  // No symbol matched, so a keyword is tried. An ordinary word gives rawNone with Len 0, and the
  // caller then reads it as an operand from its first character.
  const AnsiString word = ReadFilterWord(S, Pos);
  const int op = OperatorOfWord(word);
  Len = op != rawNone ? Length(word) : 0;
  return op;
}

Variant ReadFilterOperandList(const AnsiString& S, int& Pos, bool Comma);

// Peek reads only operators: it never reads an operand nor raises, so that looking
// ahead from inside an operand cannot fail.
void ReadToken(const AnsiString& S, int& Pos, int& Token, Variant& Operand, bool Comma, bool Peek) {
  // Token 0 stands both for the end of the text and for something unreadable. A caller that must
  // tell them apart checks for remaining text before the call.
  Token = 0;
  Operand = AnsiString();
  if (Pos > Length(S)) return;
  int len = 0;
  const int raw = RawOperatorAt(S, Pos, len);
  if (raw == rawNone) {
    if (Peek) {
      Token = 15;
      return;
    }
    Operand = ReadFilterOperandList(S, Pos, Comma);
    Token = VarIsNull(Operand) ? 0 : 15;
    return;
  }
  // "(" is no token and stays where it is, so that the caller sees text left over.
  if (raw == rawParen) return;
  // Raw codes 1 to 7 are already token numbers. The others must be translated below, because they
  // overlap: raw 8 is In, while token 8 is "!~".
  Pos = SkipSpaces(S, Pos + len);
  switch (raw) {
    case rawNot: {
      // NOT NOT is no token either; stopping here keeps a run of them from recursing.
      int notLen = 0;
      if (RawOperatorAt(S, Pos, notLen) == rawNot) return;
      int next = 0;
      Variant ignored;
      ReadToken(S, Pos, next, ignored, Comma, Peek);
      // NOT combines only with Like, In and Null, giving 8, 10 and 12. Before anything else, as in
      // "NOT = 5", the result is 0.
      Token = next == 7 ? 8 : next == 9 ? 10 : next == 11 ? 12 : 0;
      return;
    }
    case rawIn:
      // When peeking, "in" without a parenthesis is no operator, so "made in Rome" stays one
      // operand.
      if (CharAt(S, Pos) != '(') {
        if (Peek) return;
        Fail(SSTFilterOpenParenExpected, S);
      }
      // The opening parenthesis is consumed with the operator; ReadCondition later requires the
      // closing one.
      ++Pos;
      Token = 9;
      return;
    case rawAnd: Token = 13; return;
    case rawOr: Token = 14; return;
    case rawNull: Token = 11; return;
    default: Token = raw; return;
  }
}

// Whether the next token after the blanks at Pos is an operator (1 to 14).
bool IsOperatorAhead(const AnsiString& S, int Pos, bool Comma) {
  // Works on its own copy of the position, so the caller's Pos does not move. In "do not go" the
  // NOT is followed by a plain word, giving token 0, and the text stays one operand.
  int p = SkipSpaces(S, Pos);
  if (p > Length(S)) return false;
  int token = 0;
  Variant ignored;
  ReadToken(S, p, token, ignored, Comma, true);
  return token >= 1 && token <= 14;
}

// Returns Null when there is nothing to read, as at ")" in "In ()". A quoted empty text '' is
// still an operand, not Null.
Variant ReadFilterOperand(const AnsiString& S, int& Pos, bool Comma) {
  if (Pos > Length(S)) return Null();
  // Blanks before a quoted list element are not part of it: In ('a', 'b').
  const int q = SkipSpaces(S, Pos);
  if (CharAt(S, q) == '\'') {
    AnsiString value;
    int p = q + 1;
    for (;;) {
      if (p > Length(S)) Fail(SSTFilterQuoteAbsent, S);
      const char c = CharAt(S, p);
      if (c == '\'') {
        // A doubled quote stands for one quote inside the value: 'O''Brien' gives O'Brien. Any
        // other quote ends it.
        if (CharAt(S, p + 1) != '\'') break;
        value += '\'';
        p += 2;
        continue;
      }
      const int n = LeadByteAt(S, p) ? 2 : 1;
      value += S.substr(static_cast<size_t>(p - 1), static_cast<size_t>(n));
      p += n;
    }
    Pos = p + 1;
    return value;
  }
  int p = Pos;
  while (p <= Length(S)) {
    const char c = CharAt(S, p);
    if (c == '(' || c == ')' || (Comma && c == ',')) break;
    if (c == ' ') {
      // A run of blanks ends the operand only when an operator follows it.
      const int after = SkipSpaces(S, p);
      // "New York" is kept whole, while in "5 AND < 10" the operand ends before the blank and is
      // "5". A text containing such a keyword must be quoted.
      if (IsOperatorAhead(S, p, Comma)) break;
      p = after;
      continue;
    }
    p += LeadByteAt(S, p) ? 2 : 1;
  }
  if (p == Pos) return Null();
  const AnsiString value = S.substr(static_cast<size_t>(Pos - 1), static_cast<size_t>(p - Pos));
  Pos = p;
  return value;
}

// Gives an array only for two or more elements. With one element, or one followed by a trailing
// comma as in "5,", the plain value is returned.
Variant ReadFilterOperandList(const AnsiString& S, int& Pos, bool Comma) {
  Variant first = ReadFilterOperand(S, Pos, Comma);
  if (VarIsNull(first) || !Comma || CharAt(S, Pos) != ',') return first;
  std::vector<Variant> items{first};
  while (CharAt(S, Pos) == ',') {
    ++Pos;
    Variant v = ReadFilterOperand(S, Pos, Comma);
    if (VarIsNull(v)) break;
    items.push_back(v);
  }
  return items.size() == 1 ? items.front() : VarArrayOf(items);
}

// For a number field with a decimal comma, "1,5" is one number and not a list. An explicit In
// (...) does not use this rule and still splits at commas.
bool CommaRule(Byte ValueKind) { return !(ValueKind == 2 && FormatSettings().DecimalSeparator == ','); }

// Also applied to default operators, whose codes 11 to 16 differ from the token codes: 14 here is
// a negated pattern, not OR.
bool NegativeOperator(int Op) { return Op == 2 || Op == 8 || Op == 10 || Op == 12 || Op == 14 || Op == 16; }

// The operator of a bare operand, which it may also wrap in "%" signs.
Byte BareOperandOperator(Variant& Operand, Byte ValueKind, int DefaultOperator) {
  const bool list = VarIsArray(Operand);
  // Without a usable default, a list means In, text means Like and other kinds mean "=".
  if (DefaultOperator < 1 || DefaultOperator > 16) return list ? 9 : ValueKind == 1 ? 7 : 1;
  // A list compares by membership whatever the default says.
  if (list) return NegativeOperator(DefaultOperator) ? 10 : 9;
  if (DefaultOperator <= 10) return static_cast<Byte>(DefaultOperator);
  AnsiString text = VarToStr(Operand);
  const int d = DefaultOperator;
  // Defaults 11 and 12 add a trailing "%", 13 and 14 a leading one, 15 and 16 both: under 15,
  // "abc" becomes "abc%" and then "%abc%". A text that already begins with "%" is left as typed.
  if ((d == 11 || d == 12 || d == 15 || d == 16) && (text.empty() || text[0] != '%')) text += "%";
  if ((d == 13 || d == 14 || d == 15 || d == 16) && (text.empty() || text[0] != '%')) text = "%" + text;
  Operand = text;
  return NegativeOperator(d) ? 8 : 7;
}

// One condition that begins with the operator Token, read up to the end of its operand.
void ReadCondition(const AnsiString& S, int& Pos, int Token, Byte& Operator, Variant& Operand) {
  // Rejects a condition that starts with AND, OR or no token at all, such as an opening
  // parenthesis.
  if (Token < 1 || Token > 12) Fail(SSTFilterErrorInExpression, S);
  int op = Token;
  const bool list = op == 9 || op == 10;
  int t = 0;
  Variant v;
  // Only a list splits at commas: "= a,b" compares with the one text "a,b", so that a
  // comparison never gets a list it cannot compare with.
  ReadFilterToken(S, Pos, t, v, list);
  // "= Null" and "<> Null" become the operators 11 and 12 with no operand. Null after any other
  // operator is an error.
  if (t == 11) {
    if (op == 1) op = 11;
    else if (op == 2) op = 12;
    else Fail(SSTFilterBeforeNull, S);
    v = Null();
  } else if (t != 15) {
    Fail(SSTFilterAfterOperator, S);
  }
  if (list) {
    // The operand reader stops at ")" without consuming it, so the parenthesis is checked and
    // skipped here.
    Pos = SkipSpaces(S, Pos);
    if (CharAt(S, Pos) != ')') Fail(SSTFilterCloseParenExpected, S);
    ++Pos;
  }
  Operator = static_cast<Byte>(op);
  Operand = v;
}

// Operators 11 and 12, and 0 for a missing condition, carry no value, so their operand is set to
// Null.
void ConvertCondition(Byte Operator, Variant& Operand, Byte ValueKind) {
  if (Operator >= 1 && Operator <= 10) ConvertFilterOperand(Operand, ValueKind);
  else Operand = Null();
}

}  // namespace

void ReadFilterToken(const AnsiString& Text, int& Pos, int& Token, Variant& Operand, bool CommaSeparatesList) {
  ReadToken(Text, Pos, Token, Operand, CommaSeparatesList, false);
}

// For a number field, "> 5 AND < 10" gives operator 3 with 5, conjunction 13, then operator 4 with
// 10. DefaultOperator affects only a first condition typed without an operator.
void ParseFilterExpressionText(const AnsiString& Text, TSTFilterExpressionEh& Expression, int DefaultOperator) {
  // Parsed aside, so that a syntax error leaves the previous expression whole.
  TSTFilterExpressionEh e;
  e.ValueKind = Expression.ValueKind;
  const AnsiString s = WholeCharactersText(Trim(Text));
  // Blank text clears the conditions and keeps only the value kind.
  if (s.empty()) {
    Expression = e;
    return;
  }
  const bool comma = CommaRule(e.ValueKind);
  int pos = SkipSpaces(s, 1);
  int token = 0;
  Variant operand;
  ReadFilterToken(s, pos, token, operand, comma);
  if (token == 15) {
    e.FirstOperator = BareOperandOperator(operand, e.ValueKind, DefaultOperator);
    e.FirstOperand = operand;
  } else {
    ReadCondition(s, pos, token, e.FirstOperator, e.FirstOperand);
  }

  pos = SkipSpaces(s, pos);
  // Taken before the read, because token 0 alone does not say whether the text ended or the rest
  // was unreadable.
  const bool more = pos <= Length(s);
  ReadFilterToken(s, pos, token, operand, comma);
  if (token == 0) {
    if (more) Fail(SSTFilterIncorrect, s);
  } else {
    if (token != 13 && token != 14) Fail(SSTFilterAndOr, s);
    e.Conjunction = static_cast<Byte>(token);
    pos = SkipSpaces(s, pos);
    const bool second = pos <= Length(s);
    ReadFilterToken(s, pos, token, operand, comma);
    // A conjunction at the end ("> 5 OR") stands alone: one condition, as half-typed text
    // is read; the builders leave out a conjunction without its second condition.
    if (token == 0) {
      if (second) Fail(SSTFilterIncorrect, s);
    } else if (token == 15) {
      // The default 0 selects the plain rule: Like for text, "=" for other kinds, In for a list.
      e.SecondOperator = BareOperandOperator(operand, e.ValueKind, 0);
      e.SecondOperand = operand;
    } else {
      ReadCondition(s, pos, token, e.SecondOperator, e.SecondOperand);
    }
    // Text after a complete second condition would make a filter that says something
    // else than what was typed.
    if (SkipSpaces(s, pos) <= Length(s)) Fail(SSTFilterIncorrect, s);
  }
  // Conversion can raise too, for example on "abc" in a number field. It must therefore come
  // before the assignment to Expression.
  ConvertCondition(e.FirstOperator, e.FirstOperand, e.ValueKind);
  ConvertCondition(e.SecondOperator, e.SecondOperand, e.ValueKind);
  Expression = e;
}

Variant TextToDateOperand(const AnsiString& Text) {
  // NOW is kept as text in any letter case, so a date operand can hold either a date or this word.
  if (UpperCase(Text) == "NOW") return Text;
  return VarFromDateTime(StrToDateTime(Text));
}

// Changes the operand in place, a list element by element. Text that is not a valid number or date
// raises an exception.
void ConvertFilterOperand(Variant& Operand, Byte ValueKind) {
  if (ValueKind != 2 && ValueKind != 3) return;
  auto convert = [ValueKind](const Variant& v) -> Variant {
    const AnsiString text = VarToStr(v);
    if (ValueKind == 2) {
      // A number beyond the range of a double has no text form the SQL or the data
      // set's filter could read back: it is not a valid number here.
      const double d = static_cast<double>(StrToFloat(text));
      if (!std::isfinite(d)) throw EConvertError(Format("'%s' is not a valid floating point value", {text}));
      return d;
    }
    return TextToDateOperand(text);
  };
  if (!VarIsArray(Operand)) {
    Operand = convert(Operand);
    return;
  }
  for (int i = VarArrayLowBound(Operand, 1); i <= VarArrayHighBound(Operand, 1); ++i) Operand[i] = convert(Operand[i]);
}

void OperandDisplayText(const Variant& Operand, AnsiString& Text) {
  if (VarIsFloat(Operand)) {
    Text = FloatToStr(Operand.AsDouble());
  } else if ((VarType(Operand) & varTypeMask) == varDate) {
    Text = FormatDateTime(FormatSettings().ShortDateFormat, Operand.AsDateTime());
  } else {
    Text = QuotedFilterText(VarToStr(Operand));
  }
}

void ConditionDisplayText(Byte Operator, const Variant& Operand, AnsiString& Text) {
  AnsiString part;
  switch (Operator) {
    case 0: Text.clear(); return;
    case 11: Text = "=Null"; return;
    case 12: Text = "<>Null"; return;
    case 9:
    case 10: {
      Text = AnsiString(STFilterDisplayWords[Operator]) + " (";
      // An In with a single element holds a plain value instead of an array, so both forms are
      // handled.
      if (VarIsArray(Operand)) {
        for (int i = VarArrayLowBound(Operand, 1); i <= VarArrayHighBound(Operand, 1); ++i) {
          OperandDisplayText(Operand[i], part);
          Text += part + ",";
        }
      } else {
        OperandDisplayText(Operand, part);
        Text += part + ",";
      }
      // Each element was added with a comma after it, and the last comma becomes the closing
      // parenthesis: "In (1,2," turns into "In (1,2)".
      Text.back() = ')';
      return;
    }
    default:
      // Codes above 12 are not comparisons, so they give empty text even though the word table has
      // entries for them.
      if (Operator > 12) {
        Text.clear();
        return;
      }
      OperandDisplayText(Operand, part);
      Text = AnsiString(STFilterDisplayWords[Operator]) + " " + part;
  }
}

AnsiString ExpressionDisplayText(const TSTFilterExpressionEh& Expression) {
  AnsiString text, second;
  ConditionDisplayText(Expression.FirstOperator, Expression.FirstOperand, text);
  // A conjunction is shown even without a second condition: "> 5 OR" comes back as "> 5 OR " with
  // a trailing blank, which the parser trims.
  if (Expression.Conjunction != 0) {
    ConditionDisplayText(Expression.SecondOperator, Expression.SecondOperand, second);
    text += AnsiString(" ") + (Expression.Conjunction == 13 ? "AND" : "OR") + " " + second;
  }
  return text;
}

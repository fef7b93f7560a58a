// The language of title filters: short texts such as "> 5 AND <= 10", "~ 'Li%'",
// "In ('a','b')" or "=Null" typed for one column, parsed into an expression of one or two
// conditions and written back as text.
#pragma once

#include "platform/core/variant.h"
#include "platform/data/db.h"

// A parsed column filter: one or two conditions, each an operator code with its operand.
// Operators: 0 none, 1 =, 2 <>, 3 >, 4 <, 5 >=, 6 <=, 7 like, 8 not like, 9 in, 10 not in,
// 11 is null, 12 is not null; conjunctions 13 AND, 14 OR; 15 marks an operand among the
// tokens. Value kinds: 0 none, 1 string, 2 number, 3 date/time, 4 Boolean.
struct TSTFilterExpressionEh {
  Byte ValueKind = 0;
  Byte FirstOperator = 0;
  // Null, a string, a float, a date-time, or a 0-based variant array of them (lists).
  Variant FirstOperand = Null();
  Byte Conjunction = 0;
  Byte SecondOperator = 0;
  Variant SecondOperand = Null();
};

// The error texts; each is followed by the whole trimmed filter text.
extern const char* const SSTFilterOpenParenExpected;   // "'(' expected: "
extern const char* const SSTFilterCloseParenExpected;  // "')' expected: "
extern const char* const SSTFilterErrorInExpression;   // "Error in expression: "
extern const char* const SSTFilterBeforeNull;          // "Unexpected expression before Null: "
extern const char* const SSTFilterAfterOperator;       // "Unexpected expression after operator: "
extern const char* const SSTFilterIncorrect;           // "Incorrect expression: "
extern const char* const SSTFilterAndOr;               // "Unexpected AND or OR: "
extern const char* const SSTFilterQuoteAbsent;         // "Quote is absent: "

// The words of the operator codes in the text form (0 to 15).
extern const char* const STFilterDisplayWords[16];

// Text with every lead byte that no second byte follows replaced by "?", as the code
// page's conversion would read it; such a byte never swallows the quote after it.
AnsiString WholeCharactersText(const AnsiString& Text);

// The value kind of a field type.
Byte FieldTypeValueKind(TFieldType Type);

// Both operators and the conjunction 0, both operands Null; the value kind stays.
void ResetFilterExpression(TSTFilterExpressionEh& Expression);

// Parses Text for an expression whose ValueKind is set. DefaultOperator (0 to 16) says
// what a bare operand means: 0 in for a list, like for text, else equal; 1 to 10 that
// operator; 11/12 begins with / does not begin with, 13/14 ends with / does not end with,
// 15/16 contains / does not contain. A syntax error raises Exception with one of the
// texts above and leaves Expression as it was.
void ParseFilterExpressionText(const AnsiString& Text, TSTFilterExpressionEh& Expression, int DefaultOperator);

// The lexer: reads the token at the 1-based Pos and moves Pos past it. Token is 0 when
// nothing was read, 1 to 14 an operator, 15 an operand (then in Operand).
void ReadFilterToken(const AnsiString& Text, int& Pos, int& Token, Variant& Operand, bool CommaSeparatesList);

// Converts the text operand (or each element of a list) to the value kind: numbers and
// dates through the locale's conversions; "NOW" stays text. Conversion errors propagate.
void ConvertFilterOperand(Variant& Operand, Byte ValueKind);
Variant TextToDateOperand(const AnsiString& Text);

// The text form of one condition ("> 5", "~ 'Li%'", "In ('a','b')", "=Null") and of one
// operand (numbers and dates as the locale writes them, anything else quoted with
// embedded quotes doubled, so that the text reads back to the same value).
void ConditionDisplayText(Byte Operator, const Variant& Operand, AnsiString& Text);
void OperandDisplayText(const Variant& Operand, AnsiString& Text);
// The text form of a whole expression: one condition, or two joined by AND or OR.
AnsiString ExpressionDisplayText(const TSTFilterExpressionEh& Expression);

/*
 * Holds a tree of filter conditions, words it as filter text or caption and evaluates it against
 * records. The criteria owns a root group of items and nested groups; each item owns an operator
 * object that tests and words its value. Edits climb to the criteria's Changed, which outside an
 * update prepares the operators and calls OnChanged. Evaluation prepares record value and
 * condition alike and combines the answers group by group. Nodes are streamed depth first and read
 * back in the same order. The value list keeps its special entries ahead of the values.
 */
#include "cx/data/cxFilter.h"
#include "platform/core/owned.h"

#include "cx/data/cxDataUtils.h"
#include "cx/data/cxLike.h"
#include "cx/data/cxVariants.h"

#include "platform/core/formres.h"

#include <algorithm>

// Captions are looked up through cxGetResourceString when a text is built. Initialize also stores
// the blank caption, as the display value of a null condition that has none.
const TcxResourceString cxSFilterOperatorEqual = {"cxSFilterOperatorEqual", "等于"};
const TcxResourceString cxSFilterOperatorNotEqual = {"cxSFilterOperatorNotEqual", "不等于"};
const TcxResourceString cxSFilterOperatorLess = {"cxSFilterOperatorLess", "小于"};
const TcxResourceString cxSFilterOperatorLessEqual = {"cxSFilterOperatorLessEqual", "小于等于"};
const TcxResourceString cxSFilterOperatorGreater = {"cxSFilterOperatorGreater", "大于"};
const TcxResourceString cxSFilterOperatorGreaterEqual = {"cxSFilterOperatorGreaterEqual", "大于等于"};
const TcxResourceString cxSFilterOperatorLike = {"cxSFilterOperatorLike", "相似"};
const TcxResourceString cxSFilterOperatorNotLike = {"cxSFilterOperatorNotLike", "不相似"};
const TcxResourceString cxSFilterOperatorBeginsWith = {"cxSFilterOperatorBeginsWith", "起始于"};
const TcxResourceString cxSFilterOperatorDoesNotBeginWith = {"cxSFilterOperatorDoesNotBeginWith", "不起始于"};
const TcxResourceString cxSFilterOperatorEndsWith = {"cxSFilterOperatorEndsWith", "结束于"};
const TcxResourceString cxSFilterOperatorDoesNotEndWith = {"cxSFilterOperatorDoesNotEndWith", "不结束于"};
const TcxResourceString cxSFilterOperatorContains = {"cxSFilterOperatorContains", "包含"};
const TcxResourceString cxSFilterOperatorDoesNotContain = {"cxSFilterOperatorDoesNotContain", "不包含"};
const TcxResourceString cxSFilterOperatorBetween = {"cxSFilterOperatorBetween", "在...之间"};
const TcxResourceString cxSFilterOperatorNotBetween = {"cxSFilterOperatorNotBetween", "不在...之间"};
const TcxResourceString cxSFilterOperatorInList = {"cxSFilterOperatorInList", "包含"};
const TcxResourceString cxSFilterOperatorNotInList = {"cxSFilterOperatorNotInList", "不包含"};
const TcxResourceString cxSFilterOperatorYesterday = {"cxSFilterOperatorYesterday", "昨天"};
const TcxResourceString cxSFilterOperatorToday = {"cxSFilterOperatorToday", "今天"};
const TcxResourceString cxSFilterOperatorTomorrow = {"cxSFilterOperatorTomorrow", "明天"};
const TcxResourceString cxSFilterOperatorLastWeek = {"cxSFilterOperatorLastWeek", "前一周"};
const TcxResourceString cxSFilterOperatorLastMonth = {"cxSFilterOperatorLastMonth", "前一月"};
const TcxResourceString cxSFilterOperatorLastYear = {"cxSFilterOperatorLastYear", "前一年"};
const TcxResourceString cxSFilterOperatorThisWeek = {"cxSFilterOperatorThisWeek", "本周"};
const TcxResourceString cxSFilterOperatorThisMonth = {"cxSFilterOperatorThisMonth", "本月"};
const TcxResourceString cxSFilterOperatorThisYear = {"cxSFilterOperatorThisYear", "本年"};
const TcxResourceString cxSFilterOperatorNextWeek = {"cxSFilterOperatorNextWeek", "下一周"};
const TcxResourceString cxSFilterOperatorNextMonth = {"cxSFilterOperatorNextMonth", "下一月"};
const TcxResourceString cxSFilterOperatorNextYear = {"cxSFilterOperatorNextYear", "下一年"};
const TcxResourceString cxSFilterOperatorIsNull = {"cxSFilterOperatorIsNull", "为空"};
const TcxResourceString cxSFilterOperatorIsNotNull = {"cxSFilterOperatorIsNotNull", "不为空"};
const TcxResourceString cxSFilterAndCaption = {"cxSFilterAndCaption", "并且"};
const TcxResourceString cxSFilterOrCaption = {"cxSFilterOrCaption", "或者"};
const TcxResourceString cxSFilterNotCaption = {"cxSFilterNotCaption", "非"};
const TcxResourceString cxSFilterBlankCaption = {"cxSFilterBlankCaption", "空"};

namespace {

// Groups nest no deeper than this in a stream; deeper ones are damage.
constexpr int kMaxStreamDepth = 256;

[[noreturn]] void CriteriaStreamError() { throw EReadError(SReadError); }

// Zero for anything but a one-dimensional array, so loops over the elements do nothing and a range
// without two bounds can be told by its count.
int ElementCount(const Variant& V) {
  if (!VarIsArray(V) || VarArrayDimCount(V) != 1) return 0;
  return VarArrayHighBound(V, 1) - VarArrayLowBound(V, 1) + 1;
}

// Element i counted from the low bound, Null past the end (a damaged value).
Variant Element(const Variant& V, int AIndex) {
  // Only the upper end is tested; callers count from 0. With a low bound of 1, index 0 reads V[1].
  if (AIndex >= ElementCount(V)) return Null();
  return V[VarArrayLowBound(V, 1) + AIndex];
}

// A quote inside the text is doubled: the text stays one literal of the filter text.
AnsiString Quoted(const AnsiString& AText) {
  AnsiString r = "'";
  for (char c : AText) {
    // The text it's becomes 'it''s'.
    if (c == '\'') r += '\'';
    r += c;
  }
  return r + "'";
}

// Text of any value: arrays as their elements, values that do not convert as nothing.
AnsiString ValueText(const Variant& V) {
  // Elements go through ValueText themselves, so nested arrays give nested parentheses: (1, (2,
  // 3)).
  if (VarIsArray(V)) {
    AnsiString r = "(";
    for (int i = 0; i < ElementCount(V); ++i) r += (i ? ", " : "") + ValueText(Element(V, i));
    return r + ")";
  }
  try {
    return VarToStr(V);
  } catch (const EVariantError&) {
    // A value that does not convert costs only its own text; the other elements of its array are
    // still written.
    return AnsiString();
  }
}

// The ';'-separated parts of a display text, trimmed, "空" for an empty one.
std::vector<AnsiString> DisplayParts(const AnsiString& AText, size_t AMaxParts) {
  std::vector<AnsiString> parts;
  int pos = 1;
  // Runs at least once, so an empty text gives one blank part. "a;" has length 2 and leaves the
  // position at 3, not yet beyond length + 1, so its empty second part is read too. Parts after
  // AMaxParts are dropped.
  do {
    AnsiString part = NextSemicolonToken(AText, pos);
    parts.push_back(part.empty() ? cxGetResourceString(cxSFilterBlankCaption) : part);
  } while (pos <= static_cast<int>(AText.size()) + 1 && parts.size() < AMaxParts);
  return parts;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Operators

TcxFilterCriteria* TcxFilterOperator::Criteria() const { return criteriaItem_->GetCriteria(); }

AnsiString TcxFilterOperator::FieldName() const { return criteriaItem_->GetFieldName(); }

const Variant& TcxFilterOperator::ConditionValue() const { return criteriaItem_->Value(); }

// Makes the literal of a value for the filter text. The operator's own FormatValueText goes first,
// and its result is returned as it is; the elements of a list or range have then come through here
// one by one. Otherwise the type decides on quotes, and the criteria's FormatFilterTextValue has
// the last word.
AnsiString TcxFilterOperator::ValueToText(const Variant& AValue) {
  AnsiString text;
  if (FormatValueText(AValue, text)) return text;
  TcxFilterCriteria* c = Criteria();
  switch (VarType(AValue)) {
    case varNull: text = "NULL"; break;
    case varDate: text = "'" + (c ? c->GetDateTimeValueText(AValue) : ValueText(AValue)) + "'"; break;
    case varOleStr:
    case varString: text = Quoted(ValueText(AValue)); break;
    case varBoolean: text = c ? c->GetValueText(AValue) : ValueText(AValue); break;
    default: text = ValueText(AValue);
  }
  if (c) c->FormatFilterTextValue(criteriaItem_, AValue, text);
  return text;
}

bool TcxFilterEqualOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  return CompareVariants(AData, AValue) == 0;
}

// An array holds one value for each of several fields, which a single field, operator, value
// phrase cannot say.
bool TcxFilterEqualOperator::UsesExpression() { return VarIsArray(ConditionValue()); }

// Pairs names and values by position: names "A;B" with values (1, 2) give a comparison of A with 1
// and one of B with 2, each in parentheses. A single value takes the first name.
AnsiString TcxFilterEqualOperator::GetExpression(const Variant& AValue) {
  AnsiString names = FieldName();
  int pos = 1;
  AnsiString r;
  int n = VarIsArray(AValue) ? ElementCount(AValue) : 1;
  for (int i = 0; i < n; ++i) {
    AnsiString name = NextSemicolonToken(names, pos);
    if (i) r += " 并且 ";
    r += "(" + name + " 等于 " + ValueToText(VarIsArray(AValue) ? Element(AValue, i) : AValue) + ")";
  }
  return r;
}

bool TcxFilterNotEqualOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  return !TcxFilterEqualOperator::IsSatisfied(AData, AValue);
}

// A negation, as NotBetween and NotInList write theirs (the OR word lost the negation).
AnsiString TcxFilterNotEqualOperator::GetExpression(const Variant& AValue) {
  return "非 (" + TcxFilterEqualOperator::GetExpression(AValue) + ")";
}

bool TcxFilterLessOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  return CompareVariants(AData, AValue) < 0;
}

bool TcxFilterLessEqualOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  return CompareVariants(AData, AValue) <= 0;
}

bool TcxFilterGreaterOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  return CompareVariants(AData, AValue) > 0;
}

bool TcxFilterGreaterEqualOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  return CompareVariants(AData, AValue) >= 0;
}

bool TcxFilterLikeOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  TcxFilterCriteria* c = Criteria();
  // The criteria's wildcards apply to matching; an operator outside a criteria uses % and _.
  return LikeMatch(VarToStr(AData), VarToStr(AValue), c ? c->PercentWildcard() : '%',
                   c ? c->UnderscoreWildcard() : '_');
}

AnsiString TcxFilterLikeOperator::GetDescription() {
  // Classified from the condition's value, not from the display text, and on a local string, so
  // the item's value stays as it is.
  AnsiString pattern = ValueText(ConditionValue());
  TcxFilterCriteria* c = Criteria();
  return DescriptionOf(ClassifyLikePattern(pattern, c ? c->PercentWildcard() : '%'));
}

AnsiString TcxFilterLikeOperator::DescriptionOf(int APatternKind) {
  // The kind tells where the wildcard stands. In abc% it is at the end, so the data begins with
  // abc; in %abc the data ends with it, and in %abc% it contains it. Other patterns are described
  // as plain "like".
  switch (APatternKind) {
    case lpkTrailing: return cxGetResourceString(cxSFilterOperatorBeginsWith);
    case lpkLeading: return cxGetResourceString(cxSFilterOperatorEndsWith);
    case lpkBoth: return cxGetResourceString(cxSFilterOperatorContains);
    default: return cxGetResourceString(cxSFilterOperatorLike);
  }
}

void TcxFilterLikeOperator::AdjustDisplayText(AnsiString& AText) {
  TcxFilterCriteria* c = Criteria();
  // With descriptions on, the operator's caption already says where the wildcards are. The
  // classification is run for its effect on the text; its result is not used.
  if (c && c->Options().Contains(fcoShowOperatorDescription)) ClassifyLikePattern(AText, c->PercentWildcard());
}

bool TcxFilterNotLikeOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  return !TcxFilterLikeOperator::IsSatisfied(AData, AValue);
}

// The same kinds in negated words. Classifying stays in the Like operator's GetDescription, so
// both operators judge a pattern alike.
AnsiString TcxFilterNotLikeOperator::DescriptionOf(int APatternKind) {
  switch (APatternKind) {
    case lpkTrailing: return cxGetResourceString(cxSFilterOperatorDoesNotBeginWith);
    case lpkLeading: return cxGetResourceString(cxSFilterOperatorDoesNotEndWith);
    case lpkBoth: return cxGetResourceString(cxSFilterOperatorDoesNotContain);
    default: return cxGetResourceString(cxSFilterOperatorNotLike);
  }
}

bool TcxFilterBetweenOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  // A value that is no array, or an array with fewer than two elements, matches nothing here.
  // NotBetween negates this answer and then matches every record.
  if (ElementCount(AValue) < 2) return false;
  // Both ends belong to the range: 1 to 5 accepts 1 and 5. Bounds in reverse, 5 to 1, match
  // nothing.
  return CompareVariants(Element(AValue, 0), AData) <= 0 && CompareVariants(AData, Element(AValue, 1)) <= 0;
}

bool TcxFilterBetweenOperator::UsesExpression() {
  // TranslateBetween decides whether the filter text spells the range out as two comparisons,
  // through GetExpression, or keeps the operator's word followed by the text from FormatValueText.
  TcxFilterCriteria* c = Criteria();
  return c && c->TranslateBetween();
}

AnsiString TcxFilterBetweenOperator::GetExpression(const Variant& AValue) {
  AnsiString f = FieldName();
  return "(" + f + " 大于等于 " + ValueToText(Element(AValue, 0)) + ") AND (" + f + " 小于等于 " +
         ValueToText(Element(AValue, 1)) + ")";
}

bool TcxFilterBetweenOperator::FormatValueText(const Variant& AValue, AnsiString& AText) {
  // Single values are left to ValueToText. This also ends the recursion, because the bounds come
  // back here as single values.
  if (!VarIsArray(AValue)) return false;
  AText = ValueToText(Element(AValue, 0)) + " 并且 " + ValueToText(Element(AValue, 1));
  return true;
}

void TcxFilterBetweenOperator::AdjustDisplayText(AnsiString& AText) {
  // "1;5" gives 1 and 5 with the conjunction between them. A third part is ignored, a second one
  // that is not there shows as blank.
  std::vector<AnsiString> parts = DisplayParts(AText, 2);
  if (parts.size() < 2) parts.push_back(cxGetResourceString(cxSFilterBlankCaption));
  AText = parts[0] + " " + cxGetResourceString(cxSFilterAndCaption) + " " + parts[1];
}

bool TcxFilterNotBetweenOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  return !TcxFilterBetweenOperator::IsSatisfied(AData, AValue);
}

AnsiString TcxFilterNotBetweenOperator::GetExpression(const Variant& AValue) {
  return "非 (" + TcxFilterBetweenOperator::GetExpression(AValue) + ")";
}

bool TcxFilterInListOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  // A value that is no array counts as a list of one.
  if (!VarIsArray(AValue)) return AData == AValue;
  // Elements are compared with ==, not with CompareVariants as in the comparison operators.
  // EvaluateItem hands in both sides prepared, so a case-insensitive list already holds
  // upper-cased texts.
  for (int i = 0; i < ElementCount(AValue); ++i)
    if (AData == Element(AValue, i)) return true;
  // An empty list ends here at once and matches nothing, so NotInList with an empty list matches
  // every record.
  return false;
}

bool TcxFilterInListOperator::UsesExpression() {
  TcxFilterCriteria* c = Criteria();
  return c && c->TranslateIn();
}

// The first element with the word, the others with "=": as the filter text has it.
AnsiString TcxFilterInListOperator::GetExpression(const Variant& AValue) {
  AnsiString f = FieldName();
  int n = VarIsArray(AValue) ? ElementCount(AValue) : 1;
  AnsiString r;
  for (int i = 0; i < n; ++i) {
    AnsiString v = ValueToText(VarIsArray(AValue) ? Element(AValue, i) : AValue);
    r += i == 0 ? "(" + f + " 等于 " + v + ")" : " 或者 (" + f + " = " + v + ")";
  }
  return r;
}

bool TcxFilterInListOperator::FormatValueText(const Variant& AValue, AnsiString& AText) {
  // As for a range, single values go back to ValueToText, which quotes each element by its own
  // type: ('a', 1).
  if (!VarIsArray(AValue)) return false;
  AText = "(";
  for (int i = 0; i < ElementCount(AValue); ++i) AText += (i ? ", " : "") + ValueToText(Element(AValue, i));
  AText += ")";
  return true;
}

void TcxFilterInListOperator::AdjustDisplayText(AnsiString& AText) {
  // No limit on the parts here. "a;;b" has three, and the middle one shows as the blank caption.
  std::vector<AnsiString> parts = DisplayParts(AText, SIZE_MAX);
  AText = "(";
  for (size_t i = 0; i < parts.size(); ++i) AText += (i ? ", " : "") + parts[i];
  AText += ")";
}

bool TcxFilterNotInListOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  return !TcxFilterInListOperator::IsSatisfied(AData, AValue);
}

AnsiString TcxFilterNotInListOperator::GetExpression(const Variant& AValue) {
  return "非 (" + TcxFilterInListOperator::GetExpression(AValue) + ")";
}

void TcxFilterDateOperator::Prepare() {
  // The date is read once, so the range and preparedFor_ speak of the same day even if midnight
  // passes during the call.
  TDateTime today = Date();
  // An empty range until CalcRange fills it: with start equal to end no value fits.
  start_ = end_ = today;
  CalcRange(today, FirstDayOfWeekDate(today), start_, end_);
  preparedFor_ = today;
}

// A range prepared yesterday no longer means "today": it follows the date.
bool TcxFilterDateOperator::IsSatisfied(const Variant& AData, const Variant& /*AValue*/) {
  // Null data is in no period. With fcoSoftNull on, an empty text is turned away here too, before
  // it is compared with a date.
  if (CriteriaItem()->IsNullValue(AData)) return false;
  if (Date() != preparedFor_) Prepare();
  // The end is the first moment after the period and does not belong to it: 23:59 of the last day
  // still counts, the midnight that follows does not.
  return VarFromDateTime(start_) <= AData && AData < VarFromDateTime(end_);
}

AnsiString TcxFilterDateOperator::GetExpression(const Variant& /*AValue*/) {
  // The text may be asked for before the day's first evaluation, so the date is checked here as
  // well.
  if (Date() != preparedFor_) Prepare();
  AnsiString f = FieldName();
  return "(" + f + " 大于等于 " + ValueToText(VarFromDateTime(start_)) + ") AND (" + f + " 小于 " +
         ValueToText(VarFromDateTime(end_)) + ")";
}

namespace {

// The first of the month that is AMonths from the month of the date.
TDateTime MonthStart(TDateTime ADate, int AMonths) {
  Word y, m, d;
  DecodeDate(ADate, y, m, d);
  // Counts months from year 0 with January as 0, so the division carries across year ends. January
  // 2000 minus one month is 24000 - 1 = 23999, which gives year 1999 and month 11 + 1 = 12.
  int months = y * 12 + (m - 1) + AMonths;
  return EncodeDate(months / 12, months % 12 + 1, 1);
}

TDateTime YearStart(TDateTime ADate, int AYears) {
  Word y, m, d;
  DecodeDate(ADate, y, m, d);
  return EncodeDate(y + AYears, 1, 1);
}

}  // namespace

// Defines the CalcRange of one operator. Start and End are pasted into the body, so they can use
// ADate and AWeekStart by name; the casts to void keep an unused parameter from raising a warning.
#define CX_DATE_RANGE(Cls, Start, End)                                                             \
  void Cls::CalcRange(TDateTime ADate, TDateTime AWeekStart, TDateTime& AStart, TDateTime& AEnd) { \
    (void)ADate;                                                                                   \
    (void)AWeekStart;                                                                              \
    AStart = (Start);                                                                              \
    AEnd = (End);                                                                                  \
  }

// Ends are exclusive, so neighbouring periods share an edge: yesterday ends at ADate, where today
// begins. AWeekStart is the first day of the current week by the system's setting.
CX_DATE_RANGE(TcxFilterYesterdayOperator, ADate - 1, ADate)
CX_DATE_RANGE(TcxFilterTodayOperator, ADate, ADate + 1)
CX_DATE_RANGE(TcxFilterTomorrowOperator, ADate + 1, ADate + 2)
CX_DATE_RANGE(TcxFilterLastWeekOperator, AWeekStart - 7, AWeekStart)
CX_DATE_RANGE(TcxFilterThisWeekOperator, AWeekStart, AWeekStart + 7)
CX_DATE_RANGE(TcxFilterNextWeekOperator, AWeekStart + 7, AWeekStart + 14)
CX_DATE_RANGE(TcxFilterLastMonthOperator, MonthStart(ADate, -1), MonthStart(ADate, 0))
CX_DATE_RANGE(TcxFilterThisMonthOperator, MonthStart(ADate, 0), MonthStart(ADate, 1))
CX_DATE_RANGE(TcxFilterNextMonthOperator, MonthStart(ADate, 1), MonthStart(ADate, 2))
CX_DATE_RANGE(TcxFilterLastYearOperator, YearStart(ADate, -1), YearStart(ADate, 0))
CX_DATE_RANGE(TcxFilterThisYearOperator, YearStart(ADate, 0), YearStart(ADate, 1))
CX_DATE_RANGE(TcxFilterNextYearOperator, YearStart(ADate, 1), YearStart(ADate, 2))

#undef CX_DATE_RANGE

bool TcxFilterNullOperator::IsSatisfied(const Variant& AData, const Variant& /*AValue*/) {
  // The condition's value plays no part: choosing this operator already says that blanks are
  // wanted.
  return CriteriaItem()->IsNullValue(AData);
}

void TcxFilterNullOperator::AdjustDisplayText(AnsiString& AText) {
  TcxFilterCriteria* c = Criteria();
  // The description alone says that the value is blank. GetItemText leaves out an empty value
  // together with the space before it.
  if (c && c->Options().Contains(fcoShowOperatorDescription)) AText.clear();
}

bool TcxFilterNotNullOperator::IsSatisfied(const Variant& AData, const Variant& AValue) {
  return !TcxFilterNullOperator::IsSatisfied(AData, AValue);
}

// The entry at position AKind creates that kind's operator, so the table must follow the order of
// the kinds from 0 to foNotNull. The assertion notices a wrong number of entries, but not two that
// are swapped. An unknown kind gives null, for which GetFilterOperatorClass takes the equal
// operator.
TcxFilterOperatorClass cxFilterOperatorClassOfKind(int AKind) {
  static const TcxFilterOperatorClass table[] = {
      &TcxFilterEqualOperator::Create,      &TcxFilterNotEqualOperator::Create,  &TcxFilterLessOperator::Create,
      &TcxFilterLessEqualOperator::Create,  &TcxFilterGreaterOperator::Create,   &TcxFilterGreaterEqualOperator::Create,
      &TcxFilterLikeOperator::Create,       &TcxFilterNotLikeOperator::Create,   &TcxFilterBetweenOperator::Create,
      &TcxFilterNotBetweenOperator::Create, &TcxFilterInListOperator::Create,    &TcxFilterNotInListOperator::Create,
      &TcxFilterYesterdayOperator::Create,  &TcxFilterTodayOperator::Create,     &TcxFilterTomorrowOperator::Create,
      &TcxFilterLastWeekOperator::Create,   &TcxFilterLastMonthOperator::Create, &TcxFilterLastYearOperator::Create,
      &TcxFilterThisWeekOperator::Create,   &TcxFilterThisMonthOperator::Create, &TcxFilterThisYearOperator::Create,
      &TcxFilterNextWeekOperator::Create,   &TcxFilterNextMonthOperator::Create, &TcxFilterNextYearOperator::Create,
      &TcxFilterNullOperator::Create,       &TcxFilterNotNullOperator::Create,
  };
  static_assert(sizeof(table) / sizeof(table[0]) == foNotNull + 1);
  return AKind >= 0 && AKind <= foNotNull ? table[AKind] : nullptr;
}

// ---------------------------------------------------------------------------------
// Nodes

void TcxCustomFilterCriteriaItem::BeforeDestruction() {
  // The node takes itself out of its parent's list, so no dead pointer stays there. The loops that
  // free the last item until the list is empty rely on this to come to an end.
  if (parent_) parent_->RemoveItem(this);
}

void TcxCustomFilterCriteriaItem::Changed() {
  // A node outside a criteria changes silently.
  if (TcxFilterCriteria* c = GetCriteria()) c->Changed();
}

TcxFilterCriteria* TcxCustomFilterCriteriaItem::GetCriteria() { return parent_ ? parent_->GetCriteria() : nullptr; }

// Must be the first thing written for a node: ReadNodes decides by this boolean whether a group or
// an item follows.
void TcxCustomFilterCriteriaItem::WriteNodeData(TStream* AStream) { StreamWriteBoolean(AStream, IsItemList()); }

// Children go first, from the last one, and each takes itself out of items_; then the group leaves
// its own parent. While the group is attached each removal counts as a change, so free groups
// inside an update to have one notification.
void TcxFilterCriteriaItemList::BeforeDestruction() {
  while (!items_.empty()) items_.back()->Free();
  TcxCustomFilterCriteriaItem::BeforeDestruction();
}

// The root carries criteria_; nested groups and items ask their parent until the root answers. A
// detached subtree gets null.
TcxFilterCriteria* TcxFilterCriteriaItemList::GetCriteria() {
  return criteria_ ? criteria_ : TcxCustomFilterCriteriaItem::GetCriteria();
}

// After the tag come the joining kind, the number of children and the children themselves, in the
// order ReadNodes takes them.
void TcxFilterCriteriaItemList::WriteNodeData(TStream* AStream) {
  TcxCustomFilterCriteriaItem::WriteNodeData(AStream);
  StreamWriteByte(AStream, static_cast<Byte>(boolOperatorKind_));
  StreamWriteInteger(AStream, GetCount());
  for (TcxCustomFilterCriteriaItem* i : items_) i->WriteNodeData(AStream);
}

void TcxFilterCriteriaItemList::RemoveItem(TcxCustomFilterCriteriaItem* AItem) {
  // From the end: a group frees its children from the last one.
  auto it = std::find(items_.rbegin(), items_.rend(), AItem);
  // An item that is not listed is ignored, and no change is reported.
  if (it == items_.rend()) return;
  // next(it).base() is the forward iterator to the element that the reverse iterator refers to.
  items_.erase(std::next(it).base());
  // Cut before Changed, so a listener finds the node out of the tree from both sides.
  AItem->parent_ = nullptr;
  Changed();
}

// Links the two sides and nothing more. The caller has to take the node out of a former list first
// and see to it that a change is recorded.
void TcxFilterCriteriaItemList::Append(TcxCustomFilterCriteriaItem* AItem) {
  items_.push_back(AItem);
  AItem->parent_ = this;
}

TcxFilterCriteriaItem* TcxFilterCriteriaItemList::AddItem(TObject* AItemLink, FilterOperatorKind AOperatorKind,
                                                          const Variant& AValue, const AnsiString& ADisplayValue) {
  // Needs a list that hangs in a criteria: that supplies the item class and the update around the
  // insertion.
  return GetCriteria()->AddItemTo(this, AItemLink, AOperatorKind, AValue, ADisplayValue);
}

TcxFilterCriteriaItemList* TcxFilterCriteriaItemList::AddItemList(FilterBoolOperatorKind ABoolOperatorKind) {
  auto* list = new TcxFilterCriteriaItemList(this, ABoolOperatorKind);
  Append(list);
  Changed();
  return list;
}

void TcxFilterCriteriaItemList::ClearItems() {
  TcxFilterCriteria* c = GetCriteria();
  if (!c) {
    while (!items_.empty()) items_.back()->Free();
    return;
  }
  // Bundles the removals into one notification. A detached list, handled above, has no criteria to
  // notify.
  cxRunInUpdate(c, [&] {
    while (!items_.empty()) items_.back()->Free();
  });
}

TcxCustomFilterCriteriaItem* TcxFilterCriteriaItemList::GetItem(int AIndex) const {
  return AIndex >= 0 && AIndex < GetCount() ? items_[static_cast<size_t>(AIndex)] : nullptr;
}

void TcxFilterCriteriaItemList::SetBoolOperatorKind(FilterBoolOperatorKind Value) {
  if (boolOperatorKind_ == Value) return;
  boolOperatorKind_ = Value;
  Changed();
}

// Fills the fields but makes no operator. Initialize has to run before the item is evaluated,
// prepared or worded, because the criteria uses the operator there without testing for null.
TcxFilterCriteriaItem::TcxFilterCriteriaItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                             FilterOperatorKind AOperatorKind, const Variant& AValue,
                                             const AnsiString& ADisplayValue)
    : TcxCustomFilterCriteriaItem(AParent),
      displayValue_(ADisplayValue),
      itemLink_(AItemLink),
      operatorKind_(AOperatorKind),
      value_(AValue) {}

TcxFilterCriteriaItem::~TcxFilterCriteriaItem() {
  // The item leaves the tree before its operator goes, so a notification raised by the removal
  // does not reach an item without an operator.
  BeforeDestructionOnce();
  FreeObject(operator_);
}

void TcxFilterCriteriaItem::Initialize() {
  // The operator comes first, as its class shows whether this is a null test; NotNull counts too,
  // being derived from Null. The caption goes straight into the field, since RecreateOperator has
  // already reported the change.
  RecreateOperator();
  if (displayValue_.empty() && Is<TcxFilterNullOperator>(operator_))
    displayValue_ = cxGetResourceString(cxSFilterBlankCaption);
}

void TcxFilterCriteriaItem::WriteNodeData(TStream* AStream) {
  TcxCustomFilterCriteriaItem::WriteNodeData(AStream);
  StreamWriteByte(AStream, static_cast<Byte>(operatorKind_));
  StreamWriteString(AStream, displayValue_);
  TcxFilterCriteria* c = GetCriteria();
  // A link is a pointer and means nothing in a stream, so the criteria's id for it is written, or
  // -1 outside a criteria. The field order here must match ReadNodes: kind, display text, id,
  // value.
  StreamWriteInteger(AStream, c ? c->GetIDByItemLink(GetItemLink()) : -1);
  SaveVariantToStream(AStream, value_);
}

AnsiString TcxFilterCriteriaItem::GetDisplayValueText() {
  // A copy, so the operator's rewording does not reach displayValue_.
  AnsiString text = displayValue_;
  if (operator_) operator_->AdjustDisplayText(text);
  return text;
}

AnsiString TcxFilterCriteriaItem::GetConditionValueText(bool ACaptionMode) {
  if (ACaptionMode) return GetDisplayValueText();
  return operator_ ? operator_->ValueToText(value_) : AnsiString();
}

TcxFilterOperatorClass TcxFilterCriteriaItem::GetFilterOperatorClass() {
  // Null needs a test of its own: equal and like become the null operator, their negations the
  // not-null one, while other kinds keep their class. operatorKind_ stays as it was set, and that
  // is what goes to the stream.
  if (IsNullValue(value_)) {
    if (operatorKind_ == foEqual || operatorKind_ == foLike) return &TcxFilterNullOperator::Create;
    if (operatorKind_ == foNotEqual || operatorKind_ == foNotLike) return &TcxFilterNotNullOperator::Create;
  }
  TcxFilterOperatorClass c = cxFilterOperatorClassOfKind(operatorKind_);
  return c ? c : &TcxFilterEqualOperator::Create;
}

void TcxFilterCriteriaItem::RecreateOperator() {
  FreeAndNil(operator_);
  // Assigned before Changed, because outside an update Changed leads straight to PrepareList,
  // which calls Prepare on this operator.
  operator_ = GetFilterOperatorClass()(this);
  Changed();
}

bool TcxFilterCriteriaItem::IsNullValue(const Variant& AValue) {
  TcxFilterCriteria* c = GetCriteria();
  return c ? c->IsNullValue(AValue) : AValue.IsNull();
}

void TcxFilterCriteriaItem::SetDisplayValue(const AnsiString& Value) {
  if (displayValue_ == Value) return;
  displayValue_ = Value;
  Changed();
}

void TcxFilterCriteriaItem::SetItemLink(TObject* Value) {
  if (itemLink_ == Value) return;
  itemLink_ = Value;
  Changed();
}

void TcxFilterCriteriaItem::SetOperatorKind(FilterOperatorKind Value) {
  if (operatorKind_ == Value) return;
  operatorKind_ = Value;
  // No Changed here: RecreateOperator ends with it.
  RecreateOperator();
}

void TcxFilterCriteriaItem::SetValue(const Variant& Value) {
  // There is no test for an equal value. Each assignment rebuilds the operator, as a value that
  // becomes null, or stops being null, can call for another class.
  value_ = Value;
  RecreateOperator();
}

const Variant& TcxFilterCriteriaItem::PreparedValue() {
  TcxFilterCriteria* c = GetCriteria();
  if (!c) return value_;
  // The prepared copy is good as long as the serial stands still, which spares the work for each
  // record. Changed raises the serial for new options as well as for new values, so switching case
  // sensitivity renews the copy on its next use.
  if (preparedSerial_ != c->ChangeSerial()) {
    preparedValue_ = c->PrepareValue(value_);
    preparedSerial_ = c->ChangeSerial();
  }
  return preparedValue_;
}

// The name Filter becomes part of the component text, so writing and reading through the component
// streams depend on it.
void TFilterWrapper::Publish(TPublisher<TFilterWrapper>& p) { p.Object("Filter", &TFilterWrapper::Filter); }

// ---------------------------------------------------------------------------------
// Criteria

TcxFilterCriteria::TcxFilterCriteria() {
  root_ = new TcxFilterCriteriaItemList(nullptr, fboAnd);
  // Has to be set before the first node is added, or AddItem and Changed would find no criteria
  // from the root.
  root_->criteria_ = this;
}

void TcxFilterCriteria::BeforeDestruction() {
  // Makes Changed return at once: the nodes freed next report their removal, and nobody is to be
  // notified by a criteria that is going away.
  destroying_ = true;
  FreeAndNil(root_);
  TPersistent::BeforeDestruction();
}

TcxFilterCriteria::~TcxFilterCriteria() {
  BeforeDestructionOnce();
  // Repeats the steps of BeforeDestruction. Where that has run, root_ is already null and there is
  // nothing left to free.
  destroying_ = true;
  FreeAndNil(root_);
}

void TcxFilterCriteria::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxFilterCriteria*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // One update around everything, so the copy counts as one change. The handler is taken over
  // inside it, so the closing notification goes to the source's handler, or waits if an outer
  // update is still open.
  cxRunInUpdate(this, [&] {
    SetDateTimeFormat(src->DateTimeFormat());
    SetMaxValueListCount(src->MaxValueListCount());
    SetOptions(src->Options());
    SetPercentWildcard(src->PercentWildcard());
    SetTranslateBetween(src->TranslateBetween());
    SetTranslateIn(src->TranslateIn());
    SetSupportedLike(src->SupportedLike());
    SetUnderscoreWildcard(src->UnderscoreWildcard());
    AssignCriteria(src);
    AssignEvents(src);
  });
}

void TcxFilterCriteria::CheckChanges() {
  // During an update changed_ stays set, and EndUpdate comes back here once the lock is gone.
  if (!changed_ || update_.Locked()) return;
  // Cleared before the handler runs, so an edit made inside OnChanged raises its own notification
  // instead of being lost. The operators are prepared first, as a handler may evaluate records
  // right away.
  changed_ = false;
  PrepareOperators();
  DoChanged();
}

AnsiString TcxFilterCriteria::GetValueText(const Variant& AValue) { return ValueText(AValue); }

// Without a format, or with a value that does not convert to a date, the plain text of the value
// is used.
AnsiString TcxFilterCriteria::GetDateTimeValueText(const Variant& AValue) {
  if (!dateTimeFormat_.empty()) {
    try {
      return FormatDateTime(dateTimeFormat_, VarToDateTime(AValue));
    } catch (const EVariantError&) {}
  }
  return ValueText(AValue);
}

AnsiString TcxFilterCriteria::BuildFilterText(bool ACaptionMode) { return GroupText(root_, ACaptionMode); }

// Each child stands in parentheses, so the text does not depend on the precedence of AND and OR. A
// negation goes around the finished group: a and b under fboNotOr give NOT ((a) OR (b)), which is
// also how EvaluateGroup combines them.
AnsiString TcxFilterCriteria::GroupText(TcxFilterCriteriaItemList* AList, bool ACaptionMode) {
  FilterBoolOperatorKind op = AList->BoolOperatorKind();
  bool orWord = op == fboOr || op == fboNotOr;
  AnsiString word = ACaptionMode ? cxGetResourceString(orWord ? cxSFilterOrCaption : cxSFilterAndCaption)
                                 : AnsiString(orWord ? "OR" : "AND");
  AnsiString r;
  for (int i = 0; i < AList->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* node = AList->GetItem(i);
    if (i) r += " " + word + " ";
    if (node->IsItemList()) r += "(" + GroupText(static_cast<TcxFilterCriteriaItemList*>(node), ACaptionMode) + ")";
    else r += "(" + GetItemText(static_cast<TcxFilterCriteriaItem*>(node), ACaptionMode) + ")";
  }
  if (op == fboNotAnd || op == fboNotOr)
    r = (ACaptionMode ? cxGetResourceString(cxSFilterNotCaption) : AnsiString("NOT")) + " (" + r + ")";
  return r;
}

AnsiString TcxFilterCriteria::GetItemText(TcxFilterCriteriaItem* AItem, bool ACaptionMode) {
  TcxFilterOperator* op = AItem->Operator();
  // Expressions belong to the filter text. A caption keeps the form field, operator, value even
  // where the operator would be spelled out.
  if (!ACaptionMode && op->UsesExpression()) return op->GetExpression(AItem->Value());
  AnsiString r = GetFieldText(AItem, ACaptionMode) + " " + GetOperatorText(AItem, ACaptionMode);
  AnsiString value = GetItemValueText(AItem, ACaptionMode);
  if (!value.empty()) r += " " + value;
  return r;
}

AnsiString TcxFilterCriteria::GetFieldText(TcxFilterCriteriaItem* AItem, bool ACaptionMode) {
  return ACaptionMode ? AItem->GetFieldCaption() : AItem->GetFieldName();
}

AnsiString TcxFilterCriteria::GetOperatorText(TcxFilterCriteriaItem* AItem, bool ACaptionMode) {
  TcxFilterOperator* op = AItem->Operator();
  // AlwaysDescribe lets a single operator insist on its description while the option is off. The
  // filter text takes the operator's word in either case.
  if (ACaptionMode && (op->AlwaysDescribe() || options_.Contains(fcoShowOperatorDescription)))
    return op->GetDescription();
  return op->GetOperatorWord();
}

AnsiString TcxFilterCriteria::GetItemValueText(TcxFilterCriteriaItem* AItem, bool ACaptionMode) {
  return AItem->GetConditionValueText(ACaptionMode);
}

TcxFilterValueListClass TcxFilterCriteria::GetValueListClass() { return &TcxFilterValueList::Create; }

void TcxFilterCriteria::PrepareOperators() { PrepareList(root_); }

// Goes down into nested groups. An item must have its operator by now.
void TcxFilterCriteria::PrepareList(TcxFilterCriteriaItemList* AList) {
  for (int i = 0; i < AList->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* node = AList->GetItem(i);
    if (node->IsItemList()) PrepareList(static_cast<TcxFilterCriteriaItemList*>(node));
    else static_cast<TcxFilterCriteriaItem*>(node)->Operator()->Prepare();
  }
}

// Array elements are prepared too: a case-insensitive list or range compares upper-cased
// data with upper-cased bounds.
Variant TcxFilterCriteria::PrepareValue(const Variant& AValue) {
  if (VarIsArray(AValue)) {
    // One-dimensional arrays are rebuilt element by element at the same indexes; arrays with more
    // dimensions pass unchanged.
    if (VarArrayDimCount(AValue) != 1) return AValue;
    Variant r = AValue;
    for (int i = VarArrayLowBound(AValue, 1); i <= VarArrayHighBound(AValue, 1); ++i) r[i] = PrepareValue(AValue[i]);
    return r;
  }
  // EvaluateItem sends data and condition through here, so currency on either side is compared as
  // Double.
  if (VarType(AValue) == varCurrency) return Variant(AValue.AsDouble());
  if (options_.Contains(fcoCaseInsensitive)) {
    if (const AnsiString* s = AValue.StrData()) return Variant(AnsiUpperCase(*s));
    if (const WideString* w = AValue.WideStrData()) return Variant(WideUpperCase(*w));
  }
  return AValue;
}

void TcxFilterCriteria::DoChanged() {
  if (OnChanged) OnChanged(this);
}

void TcxFilterCriteria::AssignEvents(TPersistent* Source) {
  // A source that is no criteria leaves the handler as it is.
  if (auto* c = dynamic_cast<TcxFilterCriteria*>(Source)) OnChanged = c->OnChanged;
}

void TcxFilterCriteria::AssignCriteria(TcxFilterCriteria* ASource) {
  cxRunInUpdate(this, [&] {
    Clear();
    // The copy goes through a stream because of the links: the source writes them as ids, and this
    // criteria's GetItemLinkByID turns the ids into links of its own.
    TMemoryStream* m = new TMemoryStream();
    auto cleanup = Finally([&] { m->Free(); });
    ASource->SaveToStream(m);
    // Writing has left the position at the end, so reading must start over.
    m->SetPosition(0);
    LoadFromStream(m);
  });
}

TcxFilterCriteriaItem* TcxFilterCriteria::AddItemTo(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                                    FilterOperatorKind AOperatorKind, const Variant& AValue,
                                                    const AnsiString& ADisplayValue) {
  TcxFilterCriteriaItemList* parent = AParent ? AParent : root_;
  TcxFilterCriteriaItem* item = nullptr;
  // Changes raised while the item is built are held back until Append has put it into the list;
  // after that its operator can be prepared with the others.
  cxRunInUpdate(this, [&] {
    item = GetItemClass()(parent, AItemLink, AOperatorKind, AValue, ADisplayValue);
    parent->Append(item);
  });
  return item;
}

void TcxFilterCriteria::Changed() {
  if (destroying_) return;
  changed_ = true;
  // Counts on even during an update, so PreparedValue does not return a value prepared under older
  // settings while the notification waits.
  ++changeSerial_;
  CheckChanges();
}

namespace {

// Depth first in list order, so a match inside a nested group comes before a later item beside
// that group.
TcxFilterCriteriaItem* FindInList(TcxFilterCriteriaItemList* AList, TObject* AItemLink) {
  for (int i = 0; i < AList->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* node = AList->GetItem(i);
    if (node->IsItemList()) {
      if (TcxFilterCriteriaItem* r = FindInList(static_cast<TcxFilterCriteriaItemList*>(node), AItemLink)) return r;
    } else if (static_cast<TcxFilterCriteriaItem*>(node)->ItemLink() == AItemLink) {
      return static_cast<TcxFilterCriteriaItem*>(node);
    }
  }
  return nullptr;
}

}  // namespace

TcxFilterCriteriaItem* TcxFilterCriteria::FindItemByItemLink(TObject* AItemLink) {
  return FindInList(root_, AItemLink);
}

void TcxFilterCriteria::LoadFromComponentStream(TStream* AStream) {
  cxRunInUpdate(this, [&] {
    TFilterWrapper* wrapper = new TFilterWrapper(nullptr);
    auto cleanup = Finally([&] { wrapper->Free(); });
    // The wrapper refers to this criteria, so reading its Filter part sets the properties right
    // here.
    wrapper->SetFilter(this);
    // Takes all that is left from the present position to the end of the stream as the component's
    // text.
    int64_t n = AStream->Size() - AStream->Position();
    std::string text = n > 0 ? AStream->ReadAnsi(static_cast<int>(n)) : std::string();
    ReadComponentFromText(wrapper, text, "");
  });
}

// Resets the options and the conventions of the filter text. The conditions, the date format and
// the limit of the value list stay as they are.
void TcxFilterCriteria::RestoreDefaults() {
  cxRunInUpdate(this, [&] {
    SetOptions({});
    SetPercentWildcard('%');
    SetSupportedLike(true);
    SetTranslateBetween(false);
    SetTranslateIn(false);
    SetUnderscoreWildcard('_');
  });
}

void TcxFilterCriteria::SaveToComponentStream(TStream* AStream) {
  TFilterWrapper* wrapper = new TFilterWrapper(nullptr);
  auto cleanup = Finally([&] { wrapper->Free(); });
  wrapper->SetFilter(this);
  std::string text = WriteComponentToText(wrapper);
  if (!text.empty()) AStream->WriteBuffer(text.data(), static_cast<LongInt>(text.size()));
}

bool TcxFilterCriteria::IsNullValue(const Variant& AValue) {
  // The answer also steers which operator class an item gets, so with fcoSoftNull "equal to empty
  // text" becomes a null test.
  return options_.Contains(fcoSoftNull) ? IsNullOrEmptyTextVariant(AValue) : AValue.IsNull();
}

void TcxFilterCriteria::ReadNodes(TStream* AStream, TcxFilterCriteriaItemList* AList, int ACount, int ADepth) {
  // Damage is stopped before it is acted on: a negative count, or nesting that would recurse as
  // deep as the stream demands. The root's own children are at depth 1.
  if (ACount < 0 || ADepth > kMaxStreamDepth) CriteriaStreamError();
  for (int i = 0; i < ACount; ++i) {
    TcxCustomFilterCriteriaItem* node;
    if (StreamReadBoolean(AStream)) {
      Byte op = StreamReadByte(AStream);
      // Byte is unsigned, so one upper limit keeps out everything beyond the known kinds before
      // the cast.
      if (op > fboNotOr) CriteriaStreamError();
      // The group joins the tree before its children are read, so after a failure further down
      // LoadFromStream can reach and free all of it from the root.
      TcxFilterCriteriaItemList* group = AList->AddItemList(static_cast<FilterBoolOperatorKind>(op));
      ReadNodes(AStream, group, StreamReadInteger(AStream), ADepth + 1);
      node = group;
    } else {
      Byte kind = StreamReadByte(AStream);
      if (kind > foNotNull) CriteriaStreamError();
      AnsiString displayValue = StreamReadString(AStream);
      int id = StreamReadInteger(AStream);
      Variant value;
      LoadVariantFromStream(AStream, value);
      // The item is made once its fields have all been read, and the id becomes a link of this
      // criteria.
      node = AList->AddItem(GetItemLinkByID(id), static_cast<FilterOperatorKind>(kind), value, displayValue);
    }
    // Runs after the common fields, and for a group after all its children. Data that a node reads
    // for itself must stand at that point in the stream.
    node->ReadNodeData(AStream);
  }
}

// Read into the emptied root; on damage the conditions read so far go and the old ones
// come back, so the criteria is never half loaded.
void TcxFilterCriteria::LoadFromStream(TStream* AStream) {
  cxRunInUpdate(this, [&] {
    std::vector<TcxCustomFilterCriteriaItem*> old;
    // The old nodes leave the list but keep their parent, so after a failure they can be swapped
    // back as they were.
    old.swap(root_->items_);
    FilterBoolOperatorKind oldOperator = root_->boolOperatorKind_;
    bool wasChanged = changed_;
    root_->boolOperatorKind_ = fboAnd;
    // Reported here because an empty stream adds no node, and nothing further down would then
    // record that the old conditions are gone.
    Changed();
    {
      auto undo = OnFailure([&] {
        while (!root_->items_.empty()) root_->items_.back()->Free();
        root_->items_.swap(old);
        root_->boolOperatorKind_ = oldOperator;
        // Restored last, since freeing the partly read nodes sets the flag again. A failed load
        // reports no change, while one that was already waiting still waits.
        changed_ = wasChanged;
      });
      int count = StreamReadInteger(AStream);
      // No list has -1 conditions, so this value marks a stream that gives the root's joining kind
      // before the count. A stream that begins with 3 holds three conditions joined by AND.
      if (count == -1) {
        Byte op = StreamReadByte(AStream);
        if (op > fboNotOr) CriteriaStreamError();
        root_->boolOperatorKind_ = static_cast<FilterBoolOperatorKind>(op);
        count = StreamReadInteger(AStream);
      }
      ReadNodes(AStream, root_, count, 1);
    }
    for (TcxCustomFilterCriteriaItem* node : old) {
      // Without a parent the node finds neither list nor criteria, so freeing it and its children
      // is not reported as further changes.
      node->parent_ = nullptr;
      node->Free();
    }
  });
}

void TcxFilterCriteria::SaveToStream(TStream* AStream) {
  // The marker that LoadFromStream looks for; the joining kind and the real count follow.
  StreamWriteInteger(AStream, -1);
  StreamWriteByte(AStream, static_cast<Byte>(root_->BoolOperatorKind()));
  StreamWriteInteger(AStream, root_->GetCount());
  for (int i = 0; i < root_->GetCount(); ++i) root_->GetItem(i)->WriteNodeData(AStream);
}

void TcxFilterCriteria::EndUpdate() {
  // Released first, or CheckChanges would find the lock still closed. With nested updates the
  // outermost one gets through.
  update_.End();
  CheckChanges();
}

void TcxFilterCriteria::Clear() {
  cxRunInUpdate(this, [&] {
    while (!root_->items_.empty()) root_->items_.back()->Free();
    // Silent when the kind is AND already, so clearing an empty criteria in its initial state
    // reports no change.
    root_->SetBoolOperatorKind(fboAnd);
  });
}

void TcxFilterCriteria::RemoveItemByItemLink(TObject* AItemLink) {
  BeginUpdate();
  bool removed = false;
  {
    // What was removed before the failure is still announced; OnFailure drops an error
    // of that announcement, so the first error is the one that goes on.
    auto undo = OnFailure([&] { EndUpdate(); });
    // Searched afresh each round, because a removal can dissolve a group and move nodes.
    while (TcxFilterCriteriaItem* item = FindItemByItemLink(AItemLink)) {
      // Fetched now, as the item cannot be asked once it is freed.
      TcxFilterCriteriaItemList* parent = item->Parent();
      item->Free();
      removed = true;
      // The root stays, even when it is empty.
      if (!parent || parent == root_) continue;
      if (parent->GetCount() == 0) {
        // An empty group would evaluate to true, so it goes with its last item.
        parent->Free();
      } else if (parent->GetCount() == 1 &&
                 (parent->BoolOperatorKind() == fboAnd || parent->BoolOperatorKind() == fboOr)) {
        // A negated group keeps its one child: unwrapping it would drop the negation.
        TcxCustomFilterCriteriaItem* child = parent->items_.front();
        // Emptied first, or freeing the group would free the child with it. The child goes to the
        // end of the outer group; its place there does not matter to an AND or OR.
        parent->items_.clear();
        parent->Parent()->Append(child);
        parent->Free();
      }
    }
  }
  // Only a real removal ends in EndUpdate and its check for changes.
  if (removed) EndUpdate();
  else CancelUpdate();
}

bool TcxFilterCriteria::EvaluateRecord(int ARecordIndex) { return EvaluateGroup(root_, ARecordIndex); }

bool TcxFilterCriteria::EvaluateGroup(TcxFilterCriteriaItemList* AList, int ARecordIndex) {
  // A group without children answers true whatever its kind. Negated kinds combine negated
  // answers: fboNotAnd joins them with OR, fboNotOr with AND. Children answering true and false
  // thus give true for fboNotAnd and false for fboNotOr.
  bool result = true;
  FilterBoolOperatorKind op = AList->BoolOperatorKind();
  for (int i = 0; i < AList->GetCount(); ++i) {
    TcxCustomFilterCriteriaItem* node = AList->GetItem(i);
    // Evaluated ahead of the switch, so no child is skipped: a comparison error in a later
    // condition comes out even when the result is already settled.
    bool r = node->IsItemList() ? EvaluateGroup(static_cast<TcxFilterCriteriaItemList*>(node), ARecordIndex)
                                : EvaluateItem(static_cast<TcxFilterCriteriaItem*>(node), ARecordIndex);
    if (i == 0) {
      result = op == fboAnd || op == fboOr ? r : !r;
      continue;
    }
    switch (op) {
      case fboAnd: result = result && r; break;
      case fboOr: result = result || r; break;
      case fboNotAnd: result = result || !r; break;
      case fboNotOr: result = result && !r; break;
    }
  }
  return result;
}

bool TcxFilterCriteria::EvaluateItem(TcxFilterCriteriaItem* AItem, int ARecordIndex) {
  try {
    // The record's value is prepared on each call, the condition's comes from the item's cache.
    // Both need it, or an upper-cased condition would meet data in its original case.
    return AItem->Operator()->IsSatisfied(PrepareValue(AItem->GetDataValue(ARecordIndex)), AItem->PreparedValue());
  } catch (const EVariantError&) {
    // With fcoSoftCompare, values that cannot be compared fail the condition. To the group this is
    // an ordinary false, which a negated group turns into true.
    if (options_.Contains(fcoSoftCompare)) return false;
    throw;
  }
}

void TcxFilterCriteria::SetDateTimeFormat(const AnsiString& Value) {
  // This and the setters below report real changes only, so writing back the current value causes
  // no notification and no new preparation.
  if (dateTimeFormat_ == Value) return;
  dateTimeFormat_ = Value;
  Changed();
}

void TcxFilterCriteria::SetOptions(TcxFilterCriteriaOptions Value) {
  if (options_ == Value) return;
  options_ = Value;
  Changed();
}

void TcxFilterCriteria::SetPercentWildcard(char Value) {
  if (percentWildcard_ == Value) return;
  percentWildcard_ = Value;
  Changed();
}

void TcxFilterCriteria::SetUnderscoreWildcard(char Value) {
  if (underscoreWildcard_ == Value) return;
  underscoreWildcard_ = Value;
  Changed();
}

// The defaults of the options and the wildcards equal the values in RestoreDefaults; change them
// in both places.
void TcxFilterCriteria::Publish(TPublisher<TcxFilterCriteria>& p) {
  p.Prop("MaxValueListCount", &TcxFilterCriteria::MaxValueListCount, &TcxFilterCriteria::SetMaxValueListCount)
      .Default(0);
  p.Prop("Options", &TcxFilterCriteria::Options, &TcxFilterCriteria::SetOptions).Default(0);
  p.Prop("PercentWildcard", &TcxFilterCriteria::PercentWildcard, &TcxFilterCriteria::SetPercentWildcard).Default('%');
  p.Prop("UnderscoreWildcard", &TcxFilterCriteria::UnderscoreWildcard, &TcxFilterCriteria::SetUnderscoreWildcard)
      .Default('_');
  p.Event("OnChanged", &TcxFilterCriteria::OnChanged);
}

// ---------------------------------------------------------------------------------
// Value list

TcxFilterValueList::~TcxFilterValueList() { TcxFilterValueList::Clear(); }

int TcxFilterValueList::CompareItem(int AIndex, const Variant& AValue, const AnsiString& ADisplayText) {
  const TcxFilterValueItem* e = ListItem(items_, AIndex);
  // Inserting and finding both rely on this order. Values are prepared as in evaluation, so with
  // fcoCaseInsensitive "a" and "A" are one entry.
  if (sortByDisplayText_) {
    if (criteria_->Options().Contains(fcoCaseInsensitive))
      return AnsiCompareStr(AnsiUpperCase(e->DisplayText), AnsiUpperCase(ADisplayText));
    return AnsiCompareStr(e->DisplayText, ADisplayText);
  }
  return CompareVariants(criteria_->PrepareValue(e->Value), criteria_->PrepareValue(AValue));
}

void TcxFilterValueList::Insert(int AIndex, FilterValueItemKind AKind, const Variant& AValue,
                                const AnsiString& ADisplayText) {
  // The list owns the entry until Clear frees it.
  auto* e = new TcxFilterValueItem(AKind, AValue, ADisplayText);
  items_.insert(items_.begin() + AIndex, e);
}

void TcxFilterValueList::AddValue(FilterValueItemKind AKind, const Variant& AValue, const AnsiString& ADisplayText,
                                  bool AUnsorted) {
  if (AKind == fviMRU) {
    // MRU entries stand at the front, closed by a separator that comes with the first of them. New
    // ones go in just before it: adding A, then B gives A, B, separator.
    int index = SeparatorIndex();
    if (index < 0) {
      Insert(0, fviSeparator, Null(), AnsiString());
      index = 0;
    }
    Insert(index, AKind, AValue, ADisplayText);
  } else if (AKind != fviValue) {
    // Other special entries go behind those already present and before the first value, so they
    // keep the order of adding.
    Insert(ValuesStart(), AKind, AValue, ADisplayText);
  } else if (AUnsorted) {
    // Neither the limit nor duplicates are checked. FindValue bisects the values, so they must be
    // added in the list's order if they are to be found.
    Insert(GetCount(), AKind, AValue, ADisplayText);
  } else {
    // Zero means no limit. Special entries count as well: with a limit of 5 and three of them
    // there is room for two values.
    if (criteria_->MaxValueListCount() != 0 && GetCount() >= criteria_->MaxValueListCount()) return;
    int index;
    // An equal entry makes the value a duplicate, also when it is an MRU entry. Otherwise index is
    // where the value belongs.
    if (FindValue(AValue, ADisplayText, index)) return;
    Insert(index, AKind, AValue, ADisplayText);
  }
}

void TcxFilterValueList::Clear() {
  for (TcxFilterValueItem* e : items_) e->Free();
  items_.clear();
}

bool TcxFilterValueList::FindValue(const Variant& AValue, const AnsiString& ADisplayText, int& AIndex) {
  int separator = SeparatorIndex();
  // MRU entries stand in the order of adding, so they are tried one by one. Without a separator
  // its index is -1 and the loop does not run.
  for (int i = 0; i < separator; ++i)
    if (CompareItem(i, AValue, ADisplayText) == 0) {
      AIndex = i;
      return true;
    }
  // Bisects for the leftmost equal value. Looking for 3 in 1, 3, 3, 5 meets a match at 1, goes on
  // to the left and ends with low at 1. Looking for 4 ends at 3, the place before 5.
  int low = ValuesStart(), high = GetCount() - 1;
  bool found = false;
  while (low <= high) {
    int middle = (low + high) / 2;
    int c = CompareItem(middle, AValue, ADisplayText);
    if (c < 0) {
      low = middle + 1;
    } else {
      if (c == 0) found = true;  // the first equal entry is further left, or here
      high = middle - 1;
    }
  }
  AIndex = low;
  return found;
}

int TcxFilterValueList::GetIndexByCriteriaItem(TcxFilterCriteriaItem* ACriteriaItem) {
  if (!ACriteriaItem) return -1;
  FilterOperatorKind kind = ACriteriaItem->OperatorKind();
  // Tested first, so a null condition counts as blanks or non-blanks wherever it sits in the tree.
  // After that, a nested item or any operator but equal is custom.
  if (ACriteriaItem->IsNullValue(ACriteriaItem->Value()) && (kind == foEqual || kind == foNotEqual))
    return IndexOfKind(kind == foEqual ? fviBlanks : fviNonBlanks);
  if (ACriteriaItem->Parent() != criteria_->Root() || kind != foEqual) return IndexOfKind(fviCustom);
  int index;
  if (FindValue(ACriteriaItem->Value(), ACriteriaItem->DisplayValue(), index)) return index;
  return IndexOfKind(fviAll);
}

const TcxFilterValueItem* TcxFilterValueList::GetItem(int AIndex) const { return ListItem(items_, AIndex); }

int TcxFilterValueList::IndexOfKind(FilterValueItemKind AKind) const {
  for (int i = 0; i < GetCount(); ++i)
    if (items_[static_cast<size_t>(i)]->Kind == AKind) return i;
  return -1;
}

int TcxFilterValueList::SeparatorIndex() const {
  int i = 0;
  while (i < GetCount() && items_[static_cast<size_t>(i)]->Kind == fviMRU) ++i;
  // A separator counts only directly behind the leading MRU entries; otherwise the answer is -1.
  return i < GetCount() && items_[static_cast<size_t>(i)]->Kind == fviSeparator ? i : -1;
}

int TcxFilterValueList::ValuesStart() const {
  for (int i = 0; i < GetCount(); ++i)
    if (items_[static_cast<size_t>(i)]->Kind == fviValue) return i;
  // Without values this is the end of the list, where special entries and the first value go.
  return GetCount();
}

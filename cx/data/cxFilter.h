// Filters as trees: groups combine their children with and, or, not-and or not-or;
// conditions test the value of one linked item (a column, a field) through one of
// twenty-six operators. A criteria evaluates its tree for a record, writes it as a filter
// text (field names, operator words, quoted values) or a caption (what a user reads), and
// stores it in a binary stream. The value list is what a column's filter drop-down shows.
//
// The operator kinds 0..25 and the stream form are kept in filter files: they never
// change. The stream is read from untrusted bytes: damage raises EReadError and leaves the
// criteria as it was.
//
// Criteria stream (little-endian): Integer -1, Byte root operator, Integer child count,
// the children. A node: Boolean is-group; a group: Byte operator, Integer count, its
// children; a condition: Byte operator kind, String display value (Integer length, bytes),
// Integer item identifier, the value in the tagged variant form. A stream that starts with
// a count other than -1 has an and root.
#pragma once

#include "cx/data/cxDataConsts.h"

#include "platform/core/assigned.h"
#include "platform/core/classes.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/variant.h"

#include <vector>

BRI_ENUM(FilterOperatorKind, foEqual, foNotEqual, foLess, foLessEqual, foGreater, foGreaterEqual, foLike, foNotLike,
         foBetween, foNotBetween, foInList, foNotInList, foYesterday, foToday, foTomorrow, foLastWeek, foLastMonth,
         foLastYear, foThisWeek, foThisMonth, foThisYear, foNextWeek, foNextMonth, foNextYear, foNull, foNotNull)
BRI_ENUM(FilterBoolOperatorKind, fboAnd, fboOr, fboNotAnd, fboNotOr)
BRI_ENUM(TcxFilterCriteriaOption, fcoCaseInsensitive, fcoShowOperatorDescription, fcoSoftNull, fcoSoftCompare)
using TcxFilterCriteriaOptions = TSet<TcxFilterCriteriaOption>;
// fviUser has no meaning of its own here.
BRI_ENUM(FilterValueItemKind, fviAll, fviCustom, fviBlanks, fviNonBlanks, fviUser, fviValue, fviMRU, fviSeparator)

// The captions of the operators and of the filter caption's words.
extern const TcxResourceString cxSFilterOperatorEqual;             // "等于"
extern const TcxResourceString cxSFilterOperatorNotEqual;          // "不等于"
extern const TcxResourceString cxSFilterOperatorLess;              // "小于"
extern const TcxResourceString cxSFilterOperatorLessEqual;         // "小于等于"
extern const TcxResourceString cxSFilterOperatorGreater;           // "大于"
extern const TcxResourceString cxSFilterOperatorGreaterEqual;      // "大于等于"
extern const TcxResourceString cxSFilterOperatorLike;              // "相似"
extern const TcxResourceString cxSFilterOperatorNotLike;           // "不相似"
extern const TcxResourceString cxSFilterOperatorBeginsWith;        // "起始于"
extern const TcxResourceString cxSFilterOperatorDoesNotBeginWith;  // "不起始于"
extern const TcxResourceString cxSFilterOperatorEndsWith;          // "结束于"
extern const TcxResourceString cxSFilterOperatorDoesNotEndWith;    // "不结束于"
extern const TcxResourceString cxSFilterOperatorContains;          // "包含"
extern const TcxResourceString cxSFilterOperatorDoesNotContain;    // "不包含"
extern const TcxResourceString cxSFilterOperatorBetween;           // "在...之间"
extern const TcxResourceString cxSFilterOperatorNotBetween;        // "不在...之间"
extern const TcxResourceString cxSFilterOperatorInList;            // "包含"
extern const TcxResourceString cxSFilterOperatorNotInList;         // "不包含"
extern const TcxResourceString cxSFilterOperatorYesterday;         // "昨天"
extern const TcxResourceString cxSFilterOperatorToday;             // "今天"
extern const TcxResourceString cxSFilterOperatorTomorrow;          // "明天"
extern const TcxResourceString cxSFilterOperatorLastWeek;          // "前一周"
extern const TcxResourceString cxSFilterOperatorLastMonth;         // "前一月"
extern const TcxResourceString cxSFilterOperatorLastYear;          // "前一年"
extern const TcxResourceString cxSFilterOperatorThisWeek;          // "本周"
extern const TcxResourceString cxSFilterOperatorThisMonth;         // "本月"
extern const TcxResourceString cxSFilterOperatorThisYear;          // "本年"
extern const TcxResourceString cxSFilterOperatorNextWeek;          // "下一周"
extern const TcxResourceString cxSFilterOperatorNextMonth;         // "下一月"
extern const TcxResourceString cxSFilterOperatorNextYear;          // "下一年"
extern const TcxResourceString cxSFilterOperatorIsNull;            // "为空"
extern const TcxResourceString cxSFilterOperatorIsNotNull;         // "不为空"
extern const TcxResourceString cxSFilterAndCaption;                // "并且"
extern const TcxResourceString cxSFilterOrCaption;                 // "或者"
extern const TcxResourceString cxSFilterNotCaption;                // "非"
extern const TcxResourceString cxSFilterBlankCaption;              // "空"

class TcxFilterCriteria;
class TcxFilterCriteriaItem;
class TcxFilterCriteriaItemList;
class TcxFilterValueList;

// ---------------------------------------------------------------------------------
// Operators

class TcxFilterOperator;
// The class reference of operators: their virtual constructor.
using TcxFilterOperatorClass = TcxFilterOperator* (*)(TcxFilterCriteriaItem* ACriteriaItem);

#define CX_FILTER_OPERATOR(Cls, Base)                                         \
  BRI_CLASS(Cls, Base)                                                        \
  explicit Cls(TcxFilterCriteriaItem* ACriteriaItem) : Base(ACriteriaItem) {} \
  static TcxFilterOperator* Create(TcxFilterCriteriaItem* ACriteriaItem) { return new Cls(ACriteriaItem); }

// Decides whether a record's value satisfies a condition and gives the words and value
// texts of the condition's filter text and caption. Owned by its condition.
class TcxFilterOperator : public TObject {
  BRI_CLASS(TcxFilterOperator, TObject)
 public:
  explicit TcxFilterOperator(TcxFilterCriteriaItem* ACriteriaItem) : criteriaItem_(ACriteriaItem) {}

  // The condition's whole filter text, when UsesExpression.
  virtual AnsiString GetExpression(const Variant& AValue) { return ValueToText(AValue); }
  // A value inside the filter text.
  virtual AnsiString ValueToText(const Variant& AValue);
  // The display value as the caption shows it.
  virtual void AdjustDisplayText(AnsiString& /*AText*/) {}
  // Run whenever the criteria is checked after a change.
  virtual void Prepare() {}
  // A value text of the operator's own; true: the text is final.
  virtual bool FormatValueText(const Variant& /*AValue*/, AnsiString& /*AText*/) { return false; }
  // Both values prepared by the criteria (PrepareValue).
  virtual bool IsSatisfied(const Variant& AData, const Variant& AValue) = 0;
  virtual AnsiString GetDescription() { return GetOperatorWord(); }
  virtual AnsiString GetOperatorWord() = 0;
  // The caption shows the description even without fcoShowOperatorDescription.
  virtual bool AlwaysDescribe() { return false; }
  virtual bool UsesExpression() { return false; }

  TcxFilterCriteriaItem* CriteriaItem() const { return criteriaItem_; }
  TcxFilterCriteria* Criteria() const;

 protected:
  AnsiString FieldName() const;
  const Variant& ConditionValue() const;

 private:
  TcxFilterCriteriaItem* criteriaItem_;
};

class TcxFilterEqualOperator : public TcxFilterOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterEqualOperator, TcxFilterOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "等于"; }
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorEqual); }
  // An array value tests several fields at once, one element each.
  bool UsesExpression() override;
  AnsiString GetExpression(const Variant& AValue) override;
};

class TcxFilterNotEqualOperator : public TcxFilterEqualOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterNotEqualOperator, TcxFilterEqualOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "不等于"; }
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorNotEqual); }
  AnsiString GetExpression(const Variant& AValue) override;
};

class TcxFilterLessOperator : public TcxFilterOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterLessOperator, TcxFilterOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "小于"; }
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorLess); }
};

class TcxFilterLessEqualOperator : public TcxFilterOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterLessEqualOperator, TcxFilterOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "小于等于"; }
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorLessEqual); }
};

class TcxFilterGreaterOperator : public TcxFilterOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterGreaterOperator, TcxFilterOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "大于"; }
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorGreater); }
};

class TcxFilterGreaterEqualOperator : public TcxFilterOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterGreaterEqualOperator, TcxFilterOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "大于等于"; }
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorGreaterEqual); }
};

class TcxFilterLikeOperator : public TcxFilterOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterLikeOperator, TcxFilterOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "相似"; }
  // "begins with", "ends with", "contains" or "like", by the pattern's wildcards.
  AnsiString GetDescription() override;
  void AdjustDisplayText(AnsiString& AText) override;

 protected:
  virtual AnsiString DescriptionOf(int APatternKind);
};

class TcxFilterNotLikeOperator : public TcxFilterLikeOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterNotLikeOperator, TcxFilterLikeOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "不相似"; }

 protected:
  AnsiString DescriptionOf(int APatternKind) override;
};

class TcxFilterBetweenOperator : public TcxFilterOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterBetweenOperator, TcxFilterOperator)
  // The value is a pair of bounds; reversed bounds are never satisfied.
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "在...之间"; }
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorBetween); }
  bool AlwaysDescribe() override { return true; }
  bool UsesExpression() override;
  AnsiString GetExpression(const Variant& AValue) override;
  bool FormatValueText(const Variant& AValue, AnsiString& AText) override;
  void AdjustDisplayText(AnsiString& AText) override;
};

class TcxFilterNotBetweenOperator : public TcxFilterBetweenOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterNotBetweenOperator, TcxFilterBetweenOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "不在...之间"; }
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorNotBetween); }
  AnsiString GetExpression(const Variant& AValue) override;
};

class TcxFilterInListOperator : public TcxFilterOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterInListOperator, TcxFilterOperator)
  // The value is an array of the values listed.
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "包含"; }
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorInList); }
  bool AlwaysDescribe() override { return true; }
  bool UsesExpression() override;
  AnsiString GetExpression(const Variant& AValue) override;
  bool FormatValueText(const Variant& AValue, AnsiString& AText) override;
  void AdjustDisplayText(AnsiString& AText) override;
};

class TcxFilterNotInListOperator : public TcxFilterInListOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterNotInListOperator, TcxFilterInListOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "不包含"; }
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorNotInList); }
  AnsiString GetExpression(const Variant& AValue) override;
};

// A range of days [start, end) around today, computed when the criteria is checked and
// again when the day has changed since.
class TcxFilterDateOperator : public TcxFilterOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterDateOperator, TcxFilterOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return GetDescription(); }
  bool UsesExpression() override { return true; }
  AnsiString GetExpression(const Variant& AValue) override;
  void AdjustDisplayText(AnsiString& AText) override { AText.clear(); }
  void Prepare() override;
  TDateTime RangeStart() const { return start_; }
  TDateTime RangeEnd() const { return end_; }

 protected:
  // The range for today ADate, in the week that starts on AWeekStart.
  virtual void CalcRange(TDateTime /*ADate*/, TDateTime /*AWeekStart*/, TDateTime& /*AStart*/, TDateTime& /*AEnd*/) {}

 private:
  TDateTime start_ = 0, end_ = 0, preparedFor_ = -1;
};

#define CX_FILTER_DATE_OPERATOR(Cls, Caption)                                                           \
  class Cls : public TcxFilterDateOperator {                                                            \
   public:                                                                                              \
    CX_FILTER_OPERATOR(Cls, TcxFilterDateOperator)                                                      \
    AnsiString GetDescription() override { return cxGetResourceString(Caption); }                       \
                                                                                                        \
   protected:                                                                                           \
    void CalcRange(TDateTime ADate, TDateTime AWeekStart, TDateTime& AStart, TDateTime& AEnd) override; \
  };

CX_FILTER_DATE_OPERATOR(TcxFilterYesterdayOperator, cxSFilterOperatorYesterday)
CX_FILTER_DATE_OPERATOR(TcxFilterTodayOperator, cxSFilterOperatorToday)
CX_FILTER_DATE_OPERATOR(TcxFilterTomorrowOperator, cxSFilterOperatorTomorrow)
CX_FILTER_DATE_OPERATOR(TcxFilterLastWeekOperator, cxSFilterOperatorLastWeek)
CX_FILTER_DATE_OPERATOR(TcxFilterLastMonthOperator, cxSFilterOperatorLastMonth)
CX_FILTER_DATE_OPERATOR(TcxFilterLastYearOperator, cxSFilterOperatorLastYear)
CX_FILTER_DATE_OPERATOR(TcxFilterThisWeekOperator, cxSFilterOperatorThisWeek)
CX_FILTER_DATE_OPERATOR(TcxFilterThisMonthOperator, cxSFilterOperatorThisMonth)
CX_FILTER_DATE_OPERATOR(TcxFilterThisYearOperator, cxSFilterOperatorThisYear)
CX_FILTER_DATE_OPERATOR(TcxFilterNextWeekOperator, cxSFilterOperatorNextWeek)
CX_FILTER_DATE_OPERATOR(TcxFilterNextMonthOperator, cxSFilterOperatorNextMonth)
CX_FILTER_DATE_OPERATOR(TcxFilterNextYearOperator, cxSFilterOperatorNextYear)

#undef CX_FILTER_DATE_OPERATOR

// Equal to nothing: the value counts as null by the criteria's null rule.
class TcxFilterNullOperator : public TcxFilterEqualOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterNullOperator, TcxFilterEqualOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorIsNull); }
  void AdjustDisplayText(AnsiString& AText) override;
};

class TcxFilterNotNullOperator : public TcxFilterNullOperator {
 public:
  CX_FILTER_OPERATOR(TcxFilterNotNullOperator, TcxFilterNullOperator)
  bool IsSatisfied(const Variant& AData, const Variant& AValue) override;
  AnsiString GetOperatorWord() override { return "不等于"; }
  AnsiString GetDescription() override { return cxGetResourceString(cxSFilterOperatorIsNotNull); }
};

// The operator class of a stored kind, nullptr outside 0..25.
TcxFilterOperatorClass cxFilterOperatorClassOfKind(int AKind);

// ---------------------------------------------------------------------------------
// The tree

// A node: a group or a condition. Freeing it takes it out of its group.
class TcxCustomFilterCriteriaItem : public TObject {
  BRI_CLASS(TcxCustomFilterCriteriaItem, TObject)
 public:
  explicit TcxCustomFilterCriteriaItem(TcxFilterCriteriaItemList* AParent) : parent_(AParent) {}
  ~TcxCustomFilterCriteriaItem() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  virtual void Changed();
  virtual TcxFilterCriteria* GetCriteria();
  virtual bool IsItemList() = 0;
  // The node's own data after it was read from a stream, and the node in the stream.
  virtual void ReadNodeData(TStream* /*AStream*/) {}
  virtual void WriteNodeData(TStream* AStream);

  TcxFilterCriteriaItemList* Parent() const { return parent_; }

 private:
  friend class TcxFilterCriteriaItemList;
  friend class TcxFilterCriteria;
  TcxFilterCriteriaItemList* parent_;
};

class TcxFilterCriteriaItemList : public TcxCustomFilterCriteriaItem {
  BRI_CLASS(TcxFilterCriteriaItemList, TcxCustomFilterCriteriaItem)
 public:
  TcxFilterCriteriaItemList(TcxFilterCriteriaItemList* AParent, FilterBoolOperatorKind ABoolOperatorKind)
      : TcxCustomFilterCriteriaItem(AParent), boolOperatorKind_(ABoolOperatorKind) {}
  // Frees the children, from the last to the first, while the group is whole.
  ~TcxFilterCriteriaItemList() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  TcxFilterCriteria* GetCriteria() override;
  bool IsItemList() override { return true; }
  void WriteNodeData(TStream* AStream) override;
  virtual void RemoveItem(TcxCustomFilterCriteriaItem* AItem);

  TcxFilterCriteriaItem* AddItem(TObject* AItemLink, FilterOperatorKind AOperatorKind, const Variant& AValue,
                                 const AnsiString& ADisplayValue);
  TcxFilterCriteriaItemList* AddItemList(FilterBoolOperatorKind ABoolOperatorKind);
  void ClearItems();
  int GetCount() const { return static_cast<int>(items_.size()); }
  // nullptr outside 0 .. count - 1.
  TcxCustomFilterCriteriaItem* GetItem(int AIndex) const;
  FilterBoolOperatorKind BoolOperatorKind() const { return boolOperatorKind_; }
  void SetBoolOperatorKind(FilterBoolOperatorKind Value);

 private:
  friend class TcxFilterCriteria;
  void Append(TcxCustomFilterCriteriaItem* AItem);

  FilterBoolOperatorKind boolOperatorKind_;
  TcxFilterCriteria* criteria_ = nullptr;  // the root's
  std::vector<TcxCustomFilterCriteriaItem*> items_;
};

// The class reference of conditions: their virtual constructor.
using TcxFilterCriteriaItemClass = TcxFilterCriteriaItem* (*)(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                                              FilterOperatorKind AOperatorKind, const Variant& AValue,
                                                              const AnsiString& ADisplayValue);

// A condition: the value of one linked item tested through an operator.
class TcxFilterCriteriaItem : public TcxCustomFilterCriteriaItem {
  BRI_CLASS(TcxFilterCriteriaItem, TcxCustomFilterCriteriaItem)
 public:
  TcxFilterCriteriaItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink, FilterOperatorKind AOperatorKind,
                        const Variant& AValue, const AnsiString& ADisplayValue);
  ~TcxFilterCriteriaItem() override;
  // Makes a condition of class T once it is whole: its operator follows from the class's
  // own answers.
  template <class T>
  static TcxFilterCriteriaItem* New(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                    FilterOperatorKind AOperatorKind, const Variant& AValue,
                                    const AnsiString& ADisplayValue) {
    T* item = new T(AParent, AItemLink, AOperatorKind, AValue, ADisplayValue);
    auto undo = OnFailure([item] { item->Free(); });
    item->Initialize();
    return item;
  }
  static TcxFilterCriteriaItem* Create(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                       FilterOperatorKind AOperatorKind, const Variant& AValue,
                                       const AnsiString& ADisplayValue) {
    return New<TcxFilterCriteriaItem>(AParent, AItemLink, AOperatorKind, AValue, ADisplayValue);
  }

  bool IsItemList() override { return false; }
  void WriteNodeData(TStream* AStream) override;

  // The linked item's value in a record; the descendants know it (Null here).
  virtual Variant GetDataValue(int /*ARecordIndex*/) { return Null(); }
  virtual AnsiString GetDisplayValueText();
  virtual AnsiString GetConditionValueText(bool ACaptionMode);
  virtual AnsiString GetFieldCaption() { return AnsiString(); }
  virtual AnsiString GetFieldName() { return AnsiString(); }
  // The class of the kind, but Null and NotNull for equality and LIKE against a null value.
  virtual TcxFilterOperatorClass GetFilterOperatorClass();
  virtual TObject* GetItemLink() { return itemLink_; }
  virtual void RecreateOperator();
  virtual bool IsNullValue(const Variant& AValue);
  // Runs once the condition is whole: the operator, and "空" for a null test shown blank.
  virtual void Initialize();

  const AnsiString& DisplayValue() const { return displayValue_; }
  void SetDisplayValue(const AnsiString& Value);
  TObject* ItemLink() const { return itemLink_; }
  void SetItemLink(TObject* Value);
  TcxFilterOperator* Operator() const { return operator_; }
  FilterOperatorKind OperatorKind() const { return operatorKind_; }
  void SetOperatorKind(FilterOperatorKind Value);
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& Value);
  // The value as the criteria prepares it, kept until the criteria changes.
  const Variant& PreparedValue();

 private:
  AnsiString displayValue_;
  TObject* itemLink_;
  TcxFilterOperator* operator_ = nullptr;
  FilterOperatorKind operatorKind_;
  Variant value_;
  Variant preparedValue_;
  unsigned preparedSerial_ = 0;
};

class TcxFilterCriteria;
// A component that carries a criteria's published settings through component streaming.
class TFilterWrapper : public TComponent {
  BRI_CLASS(TFilterWrapper, TComponent)
 public:
  explicit TFilterWrapper(TComponent* AOwner) : TComponent(AOwner) {}
  TcxFilterCriteria* Filter() const { return filter_; }
  void SetFilter(TcxFilterCriteria* Value) { filter_ = Value; }
  static void Publish(TPublisher<TFilterWrapper>& p);

 private:
  TcxFilterCriteria* filter_ = nullptr;
};

using TcxFilterValueListClass = TcxFilterValueList* (*)(TcxFilterCriteria* ACriteria);

// A filter. The descendants say how an item link maps to the identifier kept in the
// stream, and give the conditions their values.
class TcxFilterCriteria : public TPersistent {
  BRI_CLASS(TcxFilterCriteria, TPersistent)
 public:
  TcxFilterCriteria();
  void BeforeDestruction() override;
  ~TcxFilterCriteria() override;
  void Assign(TPersistent* Source) override;

  virtual void CheckChanges();
  virtual AnsiString GetValueText(const Variant& AValue);
  virtual AnsiString GetDateTimeValueText(const Variant& AValue);
  virtual void FormatFilterTextValue(TcxFilterCriteriaItem* /*AItem*/, const Variant& /*AValue*/,
                                     AnsiString& /*AText*/) {}
  virtual AnsiString GetFilterCaption() { return BuildFilterText(true); }
  virtual AnsiString BuildFilterText(bool ACaptionMode);
  virtual AnsiString GetFilterText() { return BuildFilterText(false); }
  virtual int GetIDByItemLink(TObject* AItemLink) = 0;
  virtual TcxFilterCriteriaItemClass GetItemClass() { return &TcxFilterCriteriaItem::Create; }
  virtual AnsiString GetItemText(TcxFilterCriteriaItem* AItem, bool ACaptionMode);
  virtual AnsiString GetFieldText(TcxFilterCriteriaItem* AItem, bool ACaptionMode);
  virtual AnsiString GetOperatorText(TcxFilterCriteriaItem* AItem, bool ACaptionMode);
  virtual AnsiString GetItemValueText(TcxFilterCriteriaItem* AItem, bool ACaptionMode);
  virtual TObject* GetItemLinkByID(int AID) = 0;
  virtual TcxFilterValueListClass GetValueListClass();
  virtual void PrepareOperators();
  // Currency as a double; text upper-cased with fcoCaseInsensitive, also inside arrays.
  virtual Variant PrepareValue(const Variant& AValue);
  virtual void EmptyNotification() {}
  virtual void DoChanged();
  virtual void AssignEvents(TPersistent* Source);
  virtual void AssignCriteria(TcxFilterCriteria* ASource);
  // A condition appended to the group (the root for nullptr).
  virtual TcxFilterCriteriaItem* AddItemTo(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                           FilterOperatorKind AOperatorKind, const Variant& AValue,
                                           const AnsiString& ADisplayValue);
  virtual void Changed();
  // The first condition on the link, depth first.
  virtual TcxFilterCriteriaItem* FindItemByItemLink(TObject* AItemLink);
  virtual bool IsEmpty() { return root_->GetCount() == 0; }
  virtual void LoadFromComponentStream(TStream* AStream);
  virtual void RestoreDefaults();
  virtual void SaveToComponentStream(TStream* AStream);
  // Null, or with fcoSoftNull also an empty text.
  virtual bool IsNullValue(const Variant& AValue);
  virtual void LoadFromStream(TStream* AStream);
  virtual void SaveToStream(TStream* AStream);

  void BeginUpdate() { update_.Begin(); }
  void EndUpdate();
  void CancelUpdate() { update_.End(); }
  bool IsLocked() const { return update_.Locked(); }
  void Clear();
  // Every condition on the link goes; a group it leaves empty goes too, and an and or an
  // or group it leaves with one child gives way to that child.
  void RemoveItemByItemLink(TObject* AItemLink);
  bool EvaluateRecord(int ARecordIndex);
  bool HasCriteria() { return root_->BoolOperatorKind() != fboAnd || root_->GetCount() > 0; }
  TcxFilterCriteriaItemList* Root() const { return root_; }
  // Changes since creation: a condition's prepared value is kept for one value of it.
  unsigned ChangeSerial() const { return changeSerial_; }

  const AnsiString& DateTimeFormat() const { return dateTimeFormat_; }
  void SetDateTimeFormat(const AnsiString& Value);
  int MaxValueListCount() const { return maxValueListCount_; }
  void SetMaxValueListCount(int Value) { maxValueListCount_ = Value; }
  TcxFilterCriteriaOptions Options() const { return options_; }
  void SetOptions(TcxFilterCriteriaOptions Value);
  char PercentWildcard() const { return percentWildcard_; }
  void SetPercentWildcard(char Value);
  bool SupportedLike() const { return supportedLike_; }
  void SetSupportedLike(bool Value) { supportedLike_ = Value; }
  bool TranslateBetween() const { return translateBetween_; }
  void SetTranslateBetween(bool Value) { translateBetween_ = Value; }
  bool TranslateIn() const { return translateIn_; }
  void SetTranslateIn(bool Value) { translateIn_ = Value; }
  char UnderscoreWildcard() const { return underscoreWildcard_; }
  void SetUnderscoreWildcard(char Value);
  bool Destroying() const { return destroying_; }

  TNotifyEvent OnChanged;
  static void Publish(TPublisher<TcxFilterCriteria>& p);

 private:
  AnsiString GroupText(TcxFilterCriteriaItemList* AList, bool ACaptionMode);
  bool EvaluateGroup(TcxFilterCriteriaItemList* AList, int ARecordIndex);
  bool EvaluateItem(TcxFilterCriteriaItem* AItem, int ARecordIndex);
  void ReadNodes(TStream* AStream, TcxFilterCriteriaItemList* AList, int ACount, int ADepth);
  void PrepareList(TcxFilterCriteriaItemList* AList);

  bool changed_ = false;
  AnsiString dateTimeFormat_;
  TUpdateCounter update_;
  int maxValueListCount_ = 0;
  TcxFilterCriteriaOptions options_;
  char percentWildcard_ = '%';
  TcxFilterCriteriaItemList* root_;
  bool supportedLike_ = true;
  bool translateBetween_ = false;
  bool translateIn_ = false;
  char underscoreWildcard_ = '_';
  bool destroying_ = false;
  unsigned changeSerial_ = 1;
};

// ---------------------------------------------------------------------------------
// Value list

// One entry of a value list: an object, so that a list of display texts can carry it.
class TcxFilterValueItem : public TObject {
  BRI_CLASS(TcxFilterValueItem, TObject)
 public:
  TcxFilterValueItem(FilterValueItemKind AKind, const Variant& AValue, const AnsiString& ADisplayText)
      : Kind(AKind), Value(AValue), DisplayText(ADisplayText) {}
  FilterValueItemKind Kind = fviValue;
  Variant Value;
  AnsiString DisplayText;
};

// The entries of a filter drop-down: recently used values at the head before one
// separator, the special entries in the order added, then the distinct values sorted by
// value (or by display text) without duplicates.
class TcxFilterValueList : public TObject {
  BRI_CLASS(TcxFilterValueList, TObject)
 public:
  explicit TcxFilterValueList(TcxFilterCriteria* ACriteria) : criteria_(ACriteria) {}
  static TcxFilterValueList* Create(TcxFilterCriteria* ACriteria) { return new TcxFilterValueList(ACriteria); }
  ~TcxFilterValueList() override;

  virtual int CompareItem(int AIndex, const Variant& AValue, const AnsiString& ADisplayText);
  virtual void AddValue(FilterValueItemKind AKind, const Variant& AValue, const AnsiString& ADisplayText,
                        bool AUnsorted = false);
  virtual void Clear();
  // The first equal entry, or where the value would go.
  virtual bool FindValue(const Variant& AValue, const AnsiString& ADisplayText, int& AIndex);
  // The entry that stands for a condition, -1 for none.
  virtual int GetIndexByCriteriaItem(TcxFilterCriteriaItem* ACriteriaItem);
  // Fills the list for an item (nothing here).
  virtual void Load(int /*AItemIndex*/) {}

  int GetCount() const { return static_cast<int>(items_.size()); }
  // nullptr outside 0 .. count - 1.
  const TcxFilterValueItem* GetItem(int AIndex) const;
  int IndexOfKind(FilterValueItemKind AKind) const;
  int SeparatorIndex() const;
  int ValuesStart() const;
  TcxFilterCriteria* Criteria() const { return criteria_; }
  bool SortByDisplayText() const { return sortByDisplayText_; }
  void SetSortByDisplayText(bool Value) { sortByDisplayText_ = Value; }

 private:
  void Insert(int AIndex, FilterValueItemKind AKind, const Variant& AValue, const AnsiString& ADisplayText);

  TcxFilterCriteria* criteria_;
  std::vector<TcxFilterValueItem*> items_;
  bool sortByDisplayText_ = false;
};

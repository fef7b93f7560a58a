// The rows of the filter builder, their layout and hit testing.
#include "cx/gridviews/filter/cxFilterControl.h"

#include "cx/base/cxClasses.h"
#include "cx/data/cxDataUtils.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/text/cxTextEdit.h"
#include "cx/gridviews/filter/cxFilterControlStrs.h"

#include "platform/core/owned.h"

#include <algorithm>

namespace {

TRect FilterRowRect(int ALeft, int ATop, int AWidth, int AHeight) {
  return TRect{ALeft, ATop, ALeft + AWidth, ATop + AHeight};
}

// The right and bottom edges lie outside, so of two adjoining rows just one claims a point on
// their border. An all-zero rectangle holds no point, and the value layout relies on that to
// switch off hidden values and the add button.
bool FilterRowPtIn(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

// A word's rectangle: its text plus one pixel around, centred in the row.
TRect FilterWordRect(TcxCustomFilterControl* AControl, TFont* AFont, const AnsiString& AText, int ALeft,
                     const TRect& ABounds) {
  // The canvas is shared, and this leaves AFont selected on it. A caller that measures more text
  // afterwards has to select its own font first.
  TcxCanvas* c = AControl->ViewInfo()->Canvas();
  c->SetFont(AFont);
  const TSize s = c->GetTextSize(AText);
  // Text 40 wide and 13 high in a row 30 high starting at 100 gives h = 15, top = 100 + (30 - 15)
  // / 2 = 107 and a width of 42.
  const int h = s.cy + 2;
  const int top = ABounds.Top + (ABounds.Height() - h) / 2;
  return FilterRowRect(ALeft, top, s.cx + 2, h);
}

// A button of a row: disabled, focused (default), hot or normal.
TcxButtonState FilterRowButtonState(TcxCustomFilterControl* AControl, TcxCustomRowViewInfo* ARow,
                                    TcxFilterControlHitTest APart) {
  // A part matches when both the row pointer and the hit part agree, so the same part of another
  // row stays normal. The first test that holds wins: a focused button under the mouse gets
  // cxbsDefault, not cxbsHot.
  const TcxFilterControlHitInfo& f = AControl->FocusedInfo();
  const TcxFilterControlHitInfo& h = AControl->HotInfo();
  if (!AControl->ViewInfo()->Enabled()) return cxbsDisabled;
  if (f.Row == ARow && f.HitTest == APart) return cxbsDefault;
  if (AControl->CanHotTrack() && h.Row == ARow && h.HitTest == APart) return cxbsHot;
  return cxbsNormal;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Rows

TcxCustomRowViewInfo::TcxCustomRowViewInfo(TcxCustomFilterControl* AControl, TcxCustomFilterCriteriaItem* ACriteriaItem,
                                           TcxGroupViewInfo* AParent)
    : control_(AControl), criteriaItem_(ACriteriaItem), parent_(AParent) {
  // Rows join at the end of the parent's list, so the order of creation is the order of the
  // children.
  if (parent_) parent_->children_.push_back(this);
}

// Clearing parent_ makes a second call do nothing, which lets both BeforeDestruction and the
// destructor call it.
void TcxCustomRowViewInfo::LeaveParent() {
  if (!parent_) return;
  auto& c = parent_->children_;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
  parent_ = nullptr;
}

// The row leaves its parent before the inherited step runs, so the parent no longer lists a row
// that is going away.
void TcxCustomRowViewInfo::BeforeDestruction() {
  LeaveParent();
  TObject::BeforeDestruction();
}

TcxCustomRowViewInfo::~TcxCustomRowViewInfo() {
  BeforeDestructionOnce();
  LeaveParent();
}

// The root is level 0, its children level 1. Calculate turns the level into the indent.
int TcxCustomRowViewInfo::Level() const {
  int level = 0;
  for (TcxGroupViewInfo* p = parent_; p; p = p->Parent()) ++level;
  return level;
}

AnsiString TcxCustomRowViewInfo::ButtonCaption() const {
  return parent_ ? AnsiString("...") : GetTranslatedResString(&cxSFilterControlRootButtonCaption);
}

// The root counts as last because it has no siblings. For the others the parent holds at least
// this row, so the index of the last child is valid.
bool TcxCustomRowViewInfo::IsLastInGroup() {
  return !parent_ || parent_->GetChild(parent_->GetChildCount() - 1) == this;
}

// Takes the vertical position from bounds_, so Calculate has to store the new bounds before it
// places a button.
TRect TcxCustomRowViewInfo::CentredIn(int ALeft, int AWidth, int AHeight) const {
  return FilterRowRect(ALeft, bounds_.Top + (bounds_.Height() - AHeight) / 2, AWidth, AHeight);
}

// The sum uses the rectangle and indent of the last Calculate. Derived rows add their own parts to
// it.
int TcxCustomRowViewInfo::GetRowWidth() { return buttonRect_.Width() + indent_ + 5; }

// Derived rows call this first, because they place their words to the right of buttonRect_ and
// centre them in bounds_.
void TcxCustomRowViewInfo::Calculate(const TRect& R) {
  bounds_ = R;
  // Each level indents by one row height: with rows 24 high, a row at level 2 starts 48 pixels in.
  indent_ = Level() * R.Height();
  TcxFilterControlViewInfo* vi = control_->ViewInfo();
  TcxCanvas* c = vi->Canvas();
  c->SetFont(control_->Font());
  const AnsiString caption = ButtonCaption();
  // Below the root the width is that of three zeros, one for each dot of the caption. The root's
  // button is as wide as its caption with two zeros after it, which leaves a margin around the
  // text.
  const int w = parent_ ? c->GetTextWidth("0") * static_cast<int>(caption.size()) : c->GetTextWidth(caption + "00");
  buttonRect_ = CentredIn(R.Left + indent_ + 4, w, vi->RowHeight() - 4);
  buttonState_ = FilterRowButtonState(control_, this, fhtRowButton);
}

// Sets HitTest on a hit and otherwise leaves it alone, so an override can test for fhtNone to see
// whether its own parts are still in question.
void TcxCustomRowViewInfo::CheckHit(const TPoint& P, TcxFilterControlHitInfo& AHitInfo) {
  if (FilterRowPtIn(buttonRect_, P)) AHitInfo.HitTest = fhtRowButton;
}

TcxGroupViewInfo::TcxGroupViewInfo(TcxCustomFilterControl* AControl, TcxCustomFilterCriteriaItem* ACriteriaItem,
                                   TcxGroupViewInfo* AParent)
    : TcxCustomRowViewInfo(AControl, ACriteriaItem, AParent),
      caption_(GetTranslatedResString(&cxSFilterControlGroupCaption)) {
  // An item that is not a list leaves boolOperator_ at its initial value.
  if (auto* list = Is<TcxFilterCriteriaItemList>(ACriteriaItem) ? static_cast<TcxFilterCriteriaItemList*>(ACriteriaItem)
                                                                : nullptr)
    boolOperator_ = list->BoolOperatorKind();
}

// The children go first, while the group is still whole and linked to its own parent.
void TcxGroupViewInfo::BeforeDestruction() {
  ClearChildren();
  TcxCustomRowViewInfo::BeforeDestruction();
}

// Freeing a child takes it out of children_ through LeaveParent, and that alone ends the loop. No
// iterator may be held here, as the vector shrinks with each step. A child that is a group clears
// its own children the same way.
void TcxGroupViewInfo::ClearChildren() {
  while (!children_.empty()) children_.back()->Free();
}

// The 16 is the two gaps of 8 pixels that Calculate leaves before the operator and before the
// caption.
int TcxGroupViewInfo::GetRowWidth() {
  return TcxCustomRowViewInfo::GetRowWidth() + boolOperatorRect_.Width() + captionRect_.Width() + 16;
}

// The parts form a chain from left to right: button, operator, caption. Each starts 8 pixels after
// the one before, so a longer operator text pushes the caption along.
void TcxGroupViewInfo::Calculate(const TRect& R) {
  TcxCustomRowViewInfo::Calculate(R);
  GetFilterBoolOperatorText(boolOperator_, boolOperatorText_);
  boolOperatorRect_ =
      FilterWordRect(Control(), Control()->FontBoolOperator(), boolOperatorText_, buttonRect_.Right + 8, bounds_);
  captionRect_ = FilterWordRect(Control(), Control()->Font(), caption_, boolOperatorRect_.Right + 8, bounds_);
}

// The caption is no target of its own: a point on it leaves HitTest at fhtNone.
void TcxGroupViewInfo::CheckHit(const TPoint& P, TcxFilterControlHitInfo& AHitInfo) {
  TcxCustomRowViewInfo::CheckHit(P, AHitInfo);
  if (AHitInfo.HitTest == fhtNone && FilterRowPtIn(boolOperatorRect_, P)) AHitInfo.HitTest = fhtBoolOperator;
}

// ---------------------------------------------------------------------------------
// Conditions

TcxConditionViewInfo::TcxConditionViewInfo(TcxCustomFilterControl* AControl, TcxCustomFilterCriteriaItem* ACriteriaItem,
                                           TcxGroupViewInfo* AParent)
    : TcxCustomRowViewInfo(AControl, ACriteriaItem, AParent), values_(new TcxValuesViewInfo(this)) {
  // Without a criteria item this is a new condition, and SetItemIndex(-1) picks its item, operator
  // and empty values. That call already uses values_, which is why the initializer list creates
  // it.
  auto* node = Is<TcxFilterCriteriaItem>(ACriteriaItem) ? static_cast<TcxFilterCriteriaItem*>(ACriteriaItem) : nullptr;
  if (!node) {
    SetItemIndex(-1);
    return;
  }
  // FindItemIndex searches by itemLink_, so the link has to be stored first.
  itemLink_ = node->ItemLink();
  itemIndex_ = FindItemIndex();
  // FindItemIndex gives -1 when there is no link, so the test below reaches link->GetItemCount()
  // with a link present. An item the link no longer offers ends in an exception.
  IcxFilterControl* link = AControl->GetFilterLink();
  if (!AControl->HasItems() || itemIndex_ < 0 || itemIndex_ >= link->GetItemCount())
    RaiseFilterControlError(GetTranslatedResString(&cxSFilterControlErrorBuilding));
  link->GetItemCaption(itemIndex_, itemText_);
  // The null test matters because blanks are stored as Equal or NotEqual on Null and would
  // otherwise show as plain comparisons.
  operator_ = FilterOperatorKindToControlOperator(node->OperatorKind(), node->IsNullValue(node->Value()));
  if (OperatorIsRange(operator_) || OperatorIsList(operator_)) {
    const Variant& v = node->Value();
    // pos carries the place in the display text from one token to the next, so values and texts
    // advance together. The array {10, 20} with the text "10;20" gives 10 with "10" and 20 with
    // "20". A value that is no array adds nothing here, and the count is made up below.
    int pos = 1;
    if (v.IsArray()) {
      for (int i = VarArrayLowBound(v, 1), high = VarArrayHighBound(v, 1); i <= high; ++i) {
        TcxValueInfo* vi = values_->AddValue();
        vi->Value = v[i];
        vi->ValueText = NextSemicolonToken(node->DisplayValue(), pos);
      }
    }
  } else {
    TcxValueInfo* vi = values_->AddValue();
    vi->Value = node->Value();
    vi->ValueText = node->DisplayValue();
  }
  // A file may hold a range of other than two bounds or an empty list: the row takes the
  // count its operator shows.
  const int wanted = OperatorIsRange(operator_) ? 2 : 1;
  while (!OperatorIsList(operator_) && values_->Count() > wanted) values_->DeleteValue(values_->Count() - 1);
  while (values_->Count() < wanted) values_->AddValue();
  // Sets helper_ and editorProperties_, which layout and ShownValueText use. It does not touch
  // operator_, so the operator read from the criteria stays even if the item's supported set lacks
  // it.
  InitEditorProperties();
}

// The control hears that the condition is going while editData_ and editorProperties_ still exist.
// Both are freed after that call.
TcxConditionViewInfo::~TcxConditionViewInfo() {
  BeforeDestructionOnce();
  FreeObject(values_);
  Control()->ConditionGone(this);
  FreeObject(editData_);
  FreeObject(editorProperties_);
}

// Looks the item up by its link, so the condition finds its item again when the items have changed
// places. The first match wins, and -1 stands for no link or no match.
int TcxConditionViewInfo::FindItemIndex() {
  if (IcxFilterControl* link = Control()->GetFilterLink())
    for (int i = 0, n = link->GetItemCount(); i < n; ++i)
      if (link->GetItemLink(i) == itemLink_) return i;
  return -1;
}

// Falls back to the control's own edit properties when the index is out of range or the item has
// none. The result is not the condition's to free: InitEditorProperties copies it into an object
// the condition owns.
TcxCustomEditProperties* TcxConditionViewInfo::GetItemProperties() {
  IcxFilterControl* link = Control()->GetFilterLink();
  TcxCustomEditProperties* p = nullptr;
  if (Control()->HasItems() && itemIndex_ >= 0 && itemIndex_ < link->GetItemCount())
    p = link->GetItemProperties(itemIndex_);
  return p ? p : Control()->GetEditProperties();
}

// Rebuilds what depends on the item: the helper, a private copy of the edit properties, the value
// type and the supported operators. It leaves operator_ and the values alone, so a caller that
// changes the item has to adjust them afterwards.
void TcxConditionViewInfo::InitEditorProperties() {
  // The control has to let go of editData_ before the object is freed.
  Control()->ForgetEditData(editData_);
  FreeAndNil(editData_);
  FreeAndNil(editorProperties_);
  TcxCustomEditProperties* p = GetItemProperties();
  // RefreshEditorProperties compares these two with the current ones to see whether a rebuild is
  // needed.
  sourceProperties_ = p;
  sourcePropertiesClass_ = p->ClassType();
  // Without a registry, or without a helper for this class, the text helper serves, so helper_ is
  // set from here on.
  helper_ = FilterEditsController() ? FilterEditsController()->GetHelperClass(p->ClassType()) : nullptr;
  if (!helper_) helper_ = TcxFilterTextEditHelper::Class();
  TClass propertiesClass = p->ClassType();
  // The filter may use another editor than the item does, such as a combo box for a check box. A
  // short-lived instance of that editor tells which properties class belongs to it, and the
  // private copy is made of that class.
  if (TClass editClass = helper_->GetFilterEditClass()) {
    TcxCustomEdit* probe = CreateInplaceEditInstance(editClass, nullptr, true);
    propertiesClass = probe->Properties()->ClassType();
    probe->Free();
  }
  editorProperties_ = As<TcxCustomEditProperties>(propertiesClass->NewInstance(nullptr));
  helper_->InitializeProperties(editorProperties_, p, true);
  IcxFilterControl* link = Control()->GetFilterLink();
  valueType_ =
      link && itemIndex_ >= 0 && itemIndex_ < link->GetItemCount() ? link->GetItemValueType(itemIndex_) : nullptr;
  // The set comes from the item's own properties, not from the copy, and the control then has the
  // last word on it.
  supportedOperators_ = helper_->GetSupportedOperators(p, valueType_, true);
  Control()->AdjustSupportedOperators(supportedOperators_);
}

// Pointer and class are both compared, because a new object of another class may sit at the
// address of the old one. The value editor is dropped before the rebuild frees the properties.
// Operator and values stay as they were.
void TcxConditionViewInfo::RefreshEditorProperties() {
  TcxCustomEditProperties* p = GetItemProperties();
  if (p == sourceProperties_ && p->ClassType() == sourcePropertiesClass_) return;
  Control()->DropValueEditor(this);
  InitEditorProperties();
}

// A negative index asks for the default item. Choosing the current item again returns at once and
// so keeps its operator and values.
void TcxConditionViewInfo::SetItemIndex(int AIndex) {
  if (AIndex >= 0 && AIndex == itemIndex_) return;
  IcxFilterControl* link = Control()->GetFilterLink();
  const int count = link ? link->GetItemCount() : 0;
  if (AIndex < 0) {
    AIndex = 0;
    // With sorted items the default is the one with the smallest caption, and a tie keeps the
    // lower index. The captions "Name", "City", "Date" give index 1; unsorted, the default is 0.
    if (Control()->SortItems() && count > 0) {
      AnsiString first, caption;
      for (int i = 0; i < count; ++i) {
        link->GetItemCaption(i, caption);
        if (i == 0 || caption < first) {
          first = caption;
          AIndex = i;
        }
      }
    }
  }
  itemIndex_ = AIndex;
  // With no items the index stays 0 while link and text are empty. Code that uses itemIndex_
  // therefore checks it against the item count first.
  if (link && AIndex < count) {
    itemLink_ = link->GetItemLink(AIndex);
    link->GetItemCaption(AIndex, itemText_);
  } else {
    itemLink_ = nullptr;
    itemText_.clear();
  }
  // Has to run before an operator is chosen, since it fills supportedOperators_ for the new item.
  InitEditorProperties();
  // Like is preferred. Otherwise the lowest supported number is taken, so a set with Equal (1)
  // gives Equal. An empty set leaves the former operator.
  if (OperatorInSet(supportedOperators_, fcoLike)) {
    operator_ = fcoLike;
  } else {
    for (int op = 1; op <= 26; ++op)
      if (OperatorInSet(supportedOperators_, op)) {
        operator_ = static_cast<TcxFilterControlOperator>(op);
        break;
      }
  }
  // The old values belonged to the former item and may not fit the new type, so they are dropped.
  AdjustValueCount(false);
  Control()->DropValueEditor(this);
}

// Fits the number of values to the operator. When kept, 10 and 20 of a range become 10 for a
// single comparison, and a single 10 becomes 10 and a new empty value for a range. A list keeps
// what it has but gets at least one value.
void TcxConditionViewInfo::AdjustValueCount(bool AKeepValues) {
  if (AKeepValues && HasValues()) {
    if (OperatorIsRange(operator_)) {
      while (values_->Count() > 2) values_->DeleteValue(values_->Count() - 1);
      if (values_->Count() < 2) values_->AddValue();
    } else if (!OperatorIsList(operator_)) {
      while (values_->Count() > 1) values_->DeleteValue(values_->Count() - 1);
      if (values_->Count() < 1) values_->AddValue();
    } else if (values_->Count() == 0) {
      values_->AddValue();
    }
    return;
  }
  // An operator without values ends up here even if AKeepValues is true. It still keeps one fresh
  // value, so the list is not left empty.
  values_->ClearValues();
  values_->AddValue();
  if (OperatorIsRange(operator_)) values_->AddValue();
}

AnsiString TcxConditionViewInfo::OperatorText() const {
  AnsiString s;
  GetFilterControlOperatorText(operator_, s);
  return s;
}

// Null shows the control's null text before the helper is asked. Otherwise the text comes from the
// stored ValueText or from the editor's formatting, with ValueText again as the last resort when
// formatting gives nothing.
AnsiString TcxConditionViewInfo::ShownValueText(int AIndex) {
  TcxValueInfo* v = values_->Values(AIndex);
  if (VarIsNull(v->Value)) return Control()->NullString();
  if (helper_->ShowsValueText()) return v->ValueText;
  AnsiString shown;
  try {
    editorProperties_->GetDisplayText(v->Value, shown);
  } catch (const Exception&) {
    shown.clear();  // a value the editor cannot show (an array from a file) shows its stored text
  }
  return shown.empty() ? v->ValueText : shown;
}

// The 16 covers the gaps before item and operator. The gap before the values is already in
// GetValuesWidth, which measures from the right edge of the operator.
int TcxConditionViewInfo::GetRowWidth() {
  return TcxCustomRowViewInfo::GetRowWidth() + itemRect_.Width() + operatorRect_.Width() + values_->GetValuesWidth() +
         16;
}

// The values come last because their layout starts at the right edge of operatorRect_.
void TcxConditionViewInfo::Calculate(const TRect& R) {
  TcxCustomRowViewInfo::Calculate(R);
  operatorText_ = OperatorText();
  itemRect_ = FilterWordRect(Control(), Control()->FontItem(), itemText_, buttonRect_.Right + 8, bounds_);
  operatorRect_ = FilterWordRect(Control(), Control()->FontCondition(), operatorText_, itemRect_.Right + 8, bounds_);
  values_->Calculate();
}

// The parts are asked from left to right and the first hit ends the search. The values are asked
// last and also report which of them was hit.
void TcxConditionViewInfo::CheckHit(const TPoint& P, TcxFilterControlHitInfo& AHitInfo) {
  TcxCustomRowViewInfo::CheckHit(P, AHitInfo);
  if (AHitInfo.HitTest != fhtNone) return;
  if (FilterRowPtIn(itemRect_, P)) AHitInfo.HitTest = fhtItem;
  else if (FilterRowPtIn(operatorRect_, P)) AHitInfo.HitTest = fhtOperator;
  else values_->CheckHit(P, AHitInfo);
}

// ---------------------------------------------------------------------------------
// Values

TcxValueInfo* TcxValuesViewInfo::AddValue() {
  // The list owns its values; DeleteValue and ClearValues free them. The vector holds pointers, so
  // a returned value stays where it is when the list grows.
  values_.push_back(new TcxValueInfo());
  return values_.back();
}

// An index out of range is ignored. The values after the deleted one move down by one, so a stored
// ValueIndex may then mean another value.
void TcxValuesViewInfo::DeleteValue(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  values_[AIndex]->Free();
  values_.erase(values_.begin() + AIndex);
}

void TcxValuesViewInfo::ClearValues() {
  for (TcxValueInfo* v : values_) v->Free();
  values_.clear();
}

// No test of the operator is needed: Calculate empties the rectangles of parts that are not shown,
// and an empty rectangle takes no hit.
void TcxValuesViewInfo::CheckHit(const TPoint& P, TcxFilterControlHitInfo& AHitInfo) {
  if (FilterRowPtIn(addButtonRect_, P)) {
    AHitInfo.HitTest = fhtAddValue;
    return;
  }
  for (int i = 0; i < Count(); ++i)
    if (FilterRowPtIn(values_[i]->ValueRect, P)) {
      AHitInfo.HitTest = fhtValue;
      AHitInfo.ValueIndex = i;
      return;
    }
}

// Measures from the operator's right edge to the last part shown, gaps included: an operator
// ending at 200 and a last value ending at 290 give 90. For a list the last part is the add
// button.
int TcxValuesViewInfo::GetValuesWidth() {
  const int op = condition_->Operator();
  if (!condition_->HasValues() || values_.empty()) return 0;
  const int right = OperatorIsList(op) ? addButtonRect_.Right : values_.back()->ValueRect.Right;
  return right - condition_->OperatorRect().Right;
}

// Measures the value, places its rectangle, then builds the view info for it. AProperties may be
// the control's shared properties as well as the condition's own, so they are handed back as they
// were found.
void TcxValuesViewInfo::CalculateValue(int AIndex, int AX, TcxCustomEditProperties* AProperties, const Variant& AShown,
                                       bool AHighlighted) {
  TcxCustomFilterControl* control = condition_->Control();
  TcxFilterControlViewInfo* vi = control->ViewInfo();
  TcxCanvas* c = vi->Canvas();
  TcxValueInfo* v = values_[AIndex];
  // Nothing hears of the properties while they lay out a value, their provider included.
  const bool locked = AProperties->ChangeLock();
  IcxEditDefaultValuesProvider* provider = AProperties->DefaultValuesProvider();
  AProperties->SetChangeLock(true);
  AProperties->SetDefaultValuesProvider(nullptr);
  // Runs on leaving the function, also by an exception; the caller depends on that when it catches
  // one and tries again with other properties. The provider is put back while the change lock
  // still holds, so nobody is told of it.
  auto restore = Finally([=] {
    AProperties->SetDefaultValuesProvider(provider);
    AProperties->SetChangeLock(locked);
  });
  // The view info is made anew for each layout. The pointer is null in between, so a failure while
  // creating the next one leaves no pointer to the freed one.
  FreeAndNil(v->EditViewInfo);
  v->EditViewInfo = As<TcxCustomEditViewInfo>(AProperties->GetViewInfoClass()->NewInstance(nullptr));
  // One style object serves the values of the whole control, so font and colours are set again for
  // each value.
  TcxCustomEditStyle* style = control->ValueStyle();
  style->SetFont(control->FontValue());
  style->SetTextColor(control->FontValue()->Color());
  TOwned<TcxCustomEditViewData> data(AProperties->CreateViewData(style, true));
  data->Enabled = vi->Enabled();
  style->SetButtonTransparency(AHighlighted ? ebtNone : ebtHideInactive);
  TSize size{-1, 1};
  CalculateEditSizeByViewData(data.get(), c, AShown, size, nullptr, TSize{0, 0});
  // A highlighted value is at least MinValueWidth wide, which gives a short value room for an
  // editor. With a zero 7 pixels wide the minimum is 12 * 7 = 84, so a value 10 wide grows to 84
  // and the values after it move right.
  const int w = AHighlighted ? std::max<int>(size.cx, vi->MinValueWidth()) : size.cx;
  const TRect& bounds = condition_->Bounds();
  v->ValueRect = FilterRowRect(AX, bounds.Top + (bounds.Height() - size.cy) / 2, w, size.cy);
  style->SetColor(AHighlighted ? clWindow : control->Color());
  if (!Is<TcxCustomDropDownEditProperties>(AProperties) && !Is<TcxCustomSpinEditProperties>(AProperties))
    data->VisibleButtonCount = 0;
  Variant display;
  AProperties->PrepareDisplayValue(AShown, display, false);
  data->PrepareDisplayText(c, display, v->EditViewInfo);
  data->Calculate(c, v->ValueRect, TPoint{-1, -1}, 0, TShiftState(), v->EditViewInfo, false);
}

void TcxValuesViewInfo::Calculate() {
  TcxCustomFilterControl* control = condition_->Control();
  TcxFilterControlViewInfo* vi = control->ViewInfo();
  TcxCanvas* c = vi->Canvas();
  const int op = condition_->Operator();
  // Emptied first, so that a condition that has changed from a list to another operator keeps no
  // clickable button.
  addButtonRect_ = TRect{0, 0, 0, 0};
  // The values themselves stay; they lose just their place and view info, so they can be neither
  // hit nor drawn.
  if (!condition_->HasValues()) {
    for (TcxValueInfo* v : values_) {
      v->ValueRect = TRect{0, 0, 0, 0};
      FreeAndNil(v->EditViewInfo);
    }
    return;
  }
  c->SetFont(control->FontValue());
  int x = condition_->OperatorRect().Right + 8;
  separator_.clear();
  if (OperatorIsRange(op)) {
    separator_ = GetTranslatedResString(&cxSFilterControlAndBetweenValues);
  } else if (OperatorIsList(op)) {
    // Leaves room for the opening bracket of a list.
    x += c->GetTextWidth("(");
    separator_ = ", ";
  }
  const TcxFilterControlHitInfo& f = control->FocusedInfo();
  const TcxFilterControlHitInfo& h = control->HotInfo();
  // While a value is edited the focus sits in the value editor, and this still counts as focus of
  // the control.
  const bool focused = control->Focused() || (control->ValueEditor() && control->ValueEditor()->Focused());
  for (int i = 0; i < Count(); ++i) {
    TcxValueInfo* v = values_[i];
    // Two ways lead here, the mouse over the value or the focus on it, and both need hot tracking.
    // The mouse counts just while ActivePart() is 0.
    const bool highlighted =
        control->CanHotTrack() &&
        ((h.Row == condition_ && h.HitTest == fhtValue && h.ValueIndex == i && control->ActivePart() == 0) ||
         (focused && f.Row == condition_ && f.HitTest == fhtValue && f.ValueIndex == i));
    if (VarIsNull(v->Value)) {
      // A null value has nothing for the item's editor to format, so the null text goes through
      // the control's plain edit properties.
      CalculateValue(i, x, control->GetEditProperties(), Variant(control->NullString()), highlighted);
    } else {
      const Variant shown = condition_->Helper()->ShowsValueText() ? Variant(v->ValueText) : v->Value;
      try {
        CalculateValue(i, x, condition_->EditorProperties(), shown, highlighted);
      } catch (const Exception&) {
        // A value its editor cannot show (an array from a file) shows its stored text.
        CalculateValue(i, x, control->GetEditProperties(), Variant(v->ValueText), highlighted);
      }
    }
    // CalculateValue works on the same canvas and may leave another font selected, which would
    // falsify the width of the separator.
    c->SetFont(control->FontValue());
    // A value 50 wide with a separator 6 wide moves x on by 50 + 6 + 8 = 64.
    if (OperatorIsRange(op) || OperatorIsList(op)) x += v->ValueRect.Width() + c->GetTextWidth(separator_) + 8;
    else x += v->ValueRect.Width() + 4;
  }
  // The button follows the closing bracket and a gap one zero wide. A list without values gets
  // none.
  if (OperatorIsList(op) && !values_.empty()) {
    const TRect& last = values_.back()->ValueRect;
    const int left = last.Right + c->GetTextWidth(")0");
    const int hgt = vi->RowHeight() - 4;
    const TRect& bounds = condition_->Bounds();
    addButtonRect_ = FilterRowRect(left, bounds.Top + (bounds.Height() - hgt) / 2, c->GetTextWidth("000"), hgt);
    addButtonState_ = FilterRowButtonState(control, condition_, fhtAddValue);
  }
}

// ---------------------------------------------------------------------------------
// Layout

TcxFilterControlViewInfo::TcxFilterControlViewInfo(TcxCustomFilterControl* AControl)
    : control_(AControl),
      bitmap_(new TBitmap()),
      canvas_(new TcxCanvas(bitmap_->Canvas())),
      painter_(new TcxFilterControlPainter(AControl)) {}

// The canvas was built on the bitmap's canvas and therefore goes before the bitmap.
TcxFilterControlViewInfo::~TcxFilterControlViewInfo() {
  FreeObject(painter_);
  FreeObject(canvas_);
  FreeObject(bitmap_);
}

AnsiString TcxFilterControlViewInfo::AddConditionCaption() const {
  return GetTranslatedResString(&cxSFilterControlAddCondition);
}

// Also settles enabled_ and minValueWidth_, which the rows read, so it has to run before any row
// is laid out.
void TcxFilterControlViewInfo::CalculateRowHeight() {
  enabled_ = control_->HasItems() && control_->Enabled();
  rowHeight_ = canvas_->GetFontHeight(control_->Font());
  minValueWidth_ = 12 * canvas_->GetTextWidth("0");
  for (int i = 0; i < 3; ++i) rowHeight_ = std::max(rowHeight_, canvas_->GetFontHeight(control_->GetFont(i)));
  // The height of an in-place text editor showing "Yy" in the value style.
  TcxCustomEditStyle* style = control_->ValueStyle();
  style->SetFont(control_->FontValue());
  TSize editor{10, 1};
  control_->GetEditProperties()->GetEditSize(canvas_, style, true, Variant(AnsiString("Yy")), editor);
  // The tallest font or the text editor, whichever is higher, plus half of it as spacing: 16 gives
  // 24.
  rowHeight_ = MulDiv(std::max(rowHeight_, static_cast<int>(editor.cy)), 3, 2);
}

// Order matters here: row height first, then the rows, then the add button below the last row, and
// the focus rectangle at the end because it copies rectangles of the rows.
void TcxFilterControlViewInfo::Calculate() {
  bitmap_->SetWidth(std::max(1, control_->Width()));
  bitmap_->SetHeight(std::max(1, control_->Height()));
  CalculateRowHeight();
  const TRect client = control_->ClientRect();
  // Scrolling is done by moving the start. With TopRow 2 and rows 24 high, row 0 lies at -48 and
  // row 2 at the client's top. LeftOffset moves just the left edge.
  TRect r{client.Left - control_->LeftOffset(), client.Top, client.Right, client.Top + rowHeight_};
  r.Top -= control_->TopRow() * rowHeight_;
  r.Bottom -= control_->TopRow() * rowHeight_;
  maxRowWidth_ = 0;
  TcxCustomRowViewInfo* last = nullptr;
  // Rows scrolled out of view are laid out too, since maxRowWidth_ has to cover them.
  for (int i = 0; i < control_->RowCount(); ++i) {
    last = control_->Rows(i);
    last->Calculate(r);
    maxRowWidth_ = std::max(maxRowWidth_, last->GetRowWidth());
    r.Top += rowHeight_;
    r.Bottom += rowHeight_;
  }
  canvas_->SetFont(control_->Font());
  // The add button takes the indent of the last row, or none if there are no rows.
  const int indent = last ? last->Indent() : 0;
  const int w = canvas_->GetTextWidth(AddConditionCaption() + "00");
  const int h = rowHeight_ - 4;
  addConditionRect_ = FilterRowRect(r.Left + indent + 4, r.Top + (rowHeight_ - h) / 2, w, h);
  maxRowWidth_ = std::max(maxRowWidth_, w + indent + 4);
  addConditionState_ = CalcAddConditionState();
  CalculateFocusRect();
}

// Same precedence as for the row buttons, but no row is compared, because the button belongs to
// the whole control.
TcxButtonState TcxFilterControlViewInfo::CalcAddConditionState() {
  if (!enabled_) return cxbsDisabled;
  if (control_->FocusedInfo().HitTest == fhtAddCondition) return cxbsDefault;
  if (control_->CanHotTrack() && control_->HotInfo().HitTest == fhtAddCondition) return cxbsHot;
  return cxbsNormal;
}

// The focus rectangle is renewed even if the button's state stays the same, as the focus may have
// moved between parts of the rows. Just a change of state repaints the button.
void TcxFilterControlViewInfo::UpdateAddConditionState() {
  const TcxButtonState state = CalcAddConditionState();
  CalculateFocusRect();
  if (state != addConditionState_) {
    addConditionState_ = state;
    control_->InvalidateArea(addConditionRect_, true);
  }
}

// Lays the row out again where it stands and repaints it. maxRowWidth_ is not updated, so a change
// that alters the widest row or the number of rows needs a full Calculate.
void TcxFilterControlViewInfo::InvalidateRow(TcxCustomRowViewInfo* ARow) {
  if (!ARow) return;
  ARow->Calculate(ARow->Bounds());
  control_->InvalidateArea(ARow->Bounds(), false);
}

// Without items the whole client area, less 2 pixels on each side, shows the focus. A part that
// does not suit the kind of the focused row gives an empty rectangle.
void TcxFilterControlViewInfo::CalculateFocusRect() {
  focusRect_ = TRect{0, 0, 0, 0};
  if (!control_->HasItems()) {
    focusRect_ = control_->ClientRect();
    InflateRect(focusRect_, -2, -2);
    return;
  }
  const TcxFilterControlHitInfo& f = control_->FocusedInfo();
  auto* group = Is<TcxGroupViewInfo>(f.Row) ? static_cast<TcxGroupViewInfo*>(f.Row) : nullptr;
  auto* cond = Is<TcxConditionViewInfo>(f.Row) ? static_cast<TcxConditionViewInfo*>(f.Row) : nullptr;
  switch (f.HitTest) {
    case fhtBoolOperator:
      if (group) focusRect_ = group->BoolOperatorRect();
      break;
    case fhtItem:
      if (cond) focusRect_ = cond->ItemRect();
      break;
    case fhtOperator:
      if (cond) focusRect_ = cond->OperatorRect();
      break;
    case fhtValue:
      // The focus may still hold the index of a value that has since been deleted.
      if (cond && f.ValueIndex >= 0 && f.ValueIndex < cond->Values()->Count())
        focusRect_ = cond->Values()->Values(f.ValueIndex)->ValueRect;
      break;
    default: return;
  }
  // An empty rectangle stays empty; inflating it would turn 0, 0, 0, 0 into a visible square from
  // -1 to 1.
  if (!IsRectEmpty(static_cast<const TRect&>(focusRect_))) InflateRect(focusRect_, 1, 1);
}

// A point on no row, or on the add button, reports the focused row, or the root if none is
// focused, so a caller acting on the button still has a row to start from.
void TcxFilterControlViewInfo::GetHitInfo(TShiftState AShift, const TPoint& P, TcxFilterControlHitInfo& AHitInfo) {
  AHitInfo = TcxFilterControlHitInfo{};
  AHitInfo.MousePos = P;
  AHitInfo.Shift = AShift;
  AHitInfo.Row = control_->FocusedRow() ? control_->FocusedRow() : control_->Root();
  if (!FilterRowPtIn(control_->ClientRect(), P)) return;
  if (FilterRowPtIn(addConditionRect_, P)) {
    AHitInfo.HitTest = fhtAddCondition;
    return;
  }
  // Rows above TopRow are scrolled out and are skipped. The max keeps a negative TopRow from
  // becoming an index.
  for (int i = std::max(0, control_->TopRow()); i < control_->RowCount(); ++i) {
    TcxCustomRowViewInfo* row = control_->Rows(i);
    if (FilterRowPtIn(row->Bounds(), P)) {
      // The row is reported even if the point misses all of its parts; HitTest then stays fhtNone.
      AHitInfo.Row = row;
      row->CheckHit(P, AHitInfo);
      return;
    }
  }
}

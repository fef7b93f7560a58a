// The filter builder: a control that shows a filter tree as indented rows of clickable
// words (group operators, items, operators, values), edits it by keys and mouse, and turns
// it into criteria applied to a link component or kept in .flt files.
//
// Item links of the builder are the link component's integers for its items, carried in
// pointer-sized values: they are compared, never dereferenced.
#pragma once

#include "cx/base/cxControls.h"
#include "cx/base/cxGraphics.h"
#include "cx/base/cxLookAndFeelPainters.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxFormats.h"
#include "cx/editors/text/cxTextEdit.h"
#include "cx/gridviews/filter/cxFilterControlUtils.h"

#include "platform/core/stringlist.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls.h"

#include <vector>

class TcxCustomFilterControl;
class TcxGroupViewInfo;
class TcxConditionViewInfo;

// What the builder asks of the component whose filter it edits.
struct IcxFilterControl : IInterface {
  virtual void GetItemCaption(int AIndex, AnsiString& ACaption) = 0;
  virtual int GetItemCount() = 0;
  // nil when the component has none.
  virtual TcxFilterCriteria* GetFilterCriteria() = 0;
  virtual TObject* GetItemLink(int AIndex) = 0;
  virtual void GetItemFieldName(int AIndex, AnsiString& AName) = 0;
  // May be nil.
  virtual TcxCustomEditProperties* GetItemProperties(int AIndex) = 0;
  // May be nil.
  virtual TcxValueTypeClass GetItemValueType(int AIndex) = 0;
};

// Lets a dialog attach any builder class to a link.
struct IcxFilterLinkTarget : IInterface {
  virtual void AssignLink(TComponent* AComponent) = 0;
};

// ---------------------------------------------------------------------------------
// Criteria

class TcxFilterControlCriteriaItem : public TcxFilterCriteriaItem {
  BRI_CLASS(TcxFilterControlCriteriaItem, TcxFilterCriteriaItem)
 public:
  using TcxFilterCriteriaItem::TcxFilterCriteriaItem;
  static TcxFilterCriteriaItem* Create(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                       FilterOperatorKind AOperatorKind, const Variant& AValue,
                                       const AnsiString& ADisplayValue) {
    return New<TcxFilterControlCriteriaItem>(AParent, AItemLink, AOperatorKind, AValue, ADisplayValue);
  }
  AnsiString GetFieldCaption() override;
  AnsiString GetFieldName() override;
  TcxFilterOperatorClass GetFilterOperatorClass() override;

 private:
  IcxFilterControl* LinkForItem(int& AIndex);
};

// The builder's own copy of a filter: never evaluated against data.
class TcxFilterControlCriteria : public TcxFilterCriteria {
  BRI_CLASS(TcxFilterControlCriteria, TcxFilterCriteria)
 public:
  explicit TcxFilterControlCriteria(TcxCustomFilterControl* AControl) : control_(AControl) {}
  TcxCustomFilterControl* Control() const { return control_; }
  int GetIDByItemLink(TObject* AItemLink) override;
  TObject* GetItemLinkByID(int AID) override;
  TcxFilterCriteriaItemClass GetItemClass() override { return &TcxFilterControlCriteriaItem::Create; }
  void AssignEvents(TPersistent* /*Source*/) override {}

 private:
  TcxCustomFilterControl* control_;
};

// The link's integer for an item as an item link, and back.
inline TObject* FilterItemLinkOfID(int AID) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(AID)); }
inline int FilterIDOfItemLink(TObject* ALink) { return static_cast<int>(reinterpret_cast<intptr_t>(ALink)); }

// ---------------------------------------------------------------------------------
// Rows

BRI_ENUM(TcxFilterControlHitTest, fhtNone, fhtRowButton, fhtBoolOperator, fhtItem, fhtOperator, fhtValue,
         fhtAddCondition, fhtAddValue)

class TcxCustomRowViewInfo;

struct TcxFilterControlHitInfo {
  TcxFilterControlHitTest HitTest = fhtNone;
  TPoint MousePos{0, 0};
  TShiftState Shift;
  TcxCustomRowViewInfo* Row = nullptr;
  int ValueIndex = -1;
};

class TcxCustomRowViewInfo : public TObject {
  BRI_CLASS(TcxCustomRowViewInfo, TObject)
 public:
  TcxCustomRowViewInfo(TcxCustomFilterControl* AControl, TcxCustomFilterCriteriaItem* ACriteriaItem,
                       TcxGroupViewInfo* AParent);
  void BeforeDestruction() override;
  // Also leaves the group when a derived constructor failed (BeforeDestruction never ran).
  ~TcxCustomRowViewInfo() override;

 private:
  void LeaveParent();

 public:
  virtual int GetRowWidth();
  virtual void Calculate(const TRect& R);
  virtual void CheckHit(const TPoint& P, TcxFilterControlHitInfo& AHitInfo);
  virtual bool IsComplete() { return true; }

  bool IsLastInGroup();
  TcxCustomFilterControl* Control() const { return control_; }
  TcxGroupViewInfo* Parent() const { return parent_; }
  TcxCustomFilterCriteriaItem* CriteriaItem() const { return criteriaItem_; }
  int Level() const;
  int Indent() const { return indent_; }
  const TRect& Bounds() const { return bounds_; }
  const TRect& ButtonRect() const { return buttonRect_; }
  TcxButtonState ButtonState() const { return buttonState_; }
  AnsiString ButtonCaption() const;

 protected:
  TRect CentredIn(int ALeft, int AWidth, int AHeight) const;

  TRect bounds_{0, 0, 0, 0};
  TRect buttonRect_{0, 0, 0, 0};
  TcxButtonState buttonState_ = cxbsNormal;
  int indent_ = 0;

 private:
  friend class TcxGroupViewInfo;
  TcxCustomFilterControl* control_;
  TcxCustomFilterCriteriaItem* criteriaItem_;
  TcxGroupViewInfo* parent_;
};

class TcxGroupViewInfo : public TcxCustomRowViewInfo {
  BRI_CLASS(TcxGroupViewInfo, TcxCustomRowViewInfo)
 public:
  TcxGroupViewInfo(TcxCustomFilterControl* AControl, TcxCustomFilterCriteriaItem* ACriteriaItem,
                   TcxGroupViewInfo* AParent);
  ~TcxGroupViewInfo() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  int GetRowWidth() override;
  void Calculate(const TRect& R) override;
  void CheckHit(const TPoint& P, TcxFilterControlHitInfo& AHitInfo) override;

  TcxCustomRowViewInfo* GetChild(int AIndex) const { return ListItem(children_, AIndex); }
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  FilterBoolOperatorKind BoolOperator() const { return boolOperator_; }
  void SetBoolOperator(FilterBoolOperatorKind Value) { boolOperator_ = Value; }
  const AnsiString& BoolOperatorText() const { return boolOperatorText_; }
  const TRect& BoolOperatorRect() const { return boolOperatorRect_; }
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& Value) { caption_ = Value; }
  const TRect& CaptionRect() const { return captionRect_; }
  // Frees every child, the last first.
  void ClearChildren();

 private:
  friend class TcxCustomRowViewInfo;
  std::vector<TcxCustomRowViewInfo*> children_;
  FilterBoolOperatorKind boolOperator_ = fboAnd;
  AnsiString boolOperatorText_;
  TRect boolOperatorRect_{0, 0, 0, 0};
  AnsiString caption_;
  TRect captionRect_{0, 0, 0, 0};
};

class TcxValueInfo : public TObject {
  BRI_CLASS(TcxValueInfo, TObject)
 public:
  ~TcxValueInfo() override { FreeObject(EditViewInfo); }
  Variant Value = Null();
  AnsiString ValueText;
  TRect ValueRect{0, 0, 0, 0};
  // How the value's editor draws it; owned, made anew by every layout.
  TcxCustomEditViewInfo* EditViewInfo = nullptr;
};

class TcxValuesViewInfo : public TObject {
  BRI_CLASS(TcxValuesViewInfo, TObject)
 public:
  explicit TcxValuesViewInfo(TcxConditionViewInfo* ACondition) : condition_(ACondition) {}
  ~TcxValuesViewInfo() override { ClearValues(); }
  virtual void CheckHit(const TPoint& P, TcxFilterControlHitInfo& AHitInfo);

  TcxValueInfo* AddValue();
  void DeleteValue(int AIndex);
  void ClearValues();
  void Calculate();
  int GetValuesWidth();
  int Count() const { return static_cast<int>(values_.size()); }
  TcxValueInfo* Values(int AIndex) const { return ListItem(values_, AIndex); }
  const TRect& AddButtonRect() const { return addButtonRect_; }
  TcxButtonState AddButtonState() const { return addButtonState_; }
  const AnsiString& Separator() const { return separator_; }

 private:
  TcxConditionViewInfo* condition_;
  std::vector<TcxValueInfo*> values_;
  // Lays out value AIndex at AX through the properties' view data, showing AShown.
  void CalculateValue(int AIndex, int AX, TcxCustomEditProperties* AProperties, const Variant& AShown,
                      bool AHighlighted);

  TRect addButtonRect_{0, 0, 0, 0};
  TcxButtonState addButtonState_ = cxbsNormal;
  AnsiString separator_;
};

class TcxConditionViewInfo : public TcxCustomRowViewInfo {
  BRI_CLASS(TcxConditionViewInfo, TcxCustomRowViewInfo)
 public:
  // From a criteria condition (raises "不能从源建立过滤" for an item the link lacks), or
  // a new condition on the first item without one.
  TcxConditionViewInfo(TcxCustomFilterControl* AControl, TcxCustomFilterCriteriaItem* ACriteriaItem,
                       TcxGroupViewInfo* AParent);
  ~TcxConditionViewInfo() override;
  int GetRowWidth() override;
  void Calculate(const TRect& R) override;
  void CheckHit(const TPoint& P, TcxFilterControlHitInfo& AHitInfo) override;
  bool IsComplete() override { return !itemText_.empty() && !operatorText_.empty(); }
  virtual bool HasValues() { return OperatorTakesValues(operator_); }
  virtual void InitEditorProperties();

  void SetItemIndex(int AIndex);
  void AdjustValueCount(bool AKeepValues);
  // What a value shows: NullString for Null, else its text or its editor's display text.
  AnsiString ShownValueText(int AIndex);
  TcxCustomEditProperties* GetItemProperties();
  int FindItemIndex();
  // Prepares the editor properties again when the link replaced the item's properties.
  void RefreshEditorProperties();

  int ItemIndex() const { return itemIndex_; }
  TObject* ItemLink() const { return itemLink_; }
  const AnsiString& ItemText() const { return itemText_; }
  const TRect& ItemRect() const { return itemRect_; }
  TcxFilterControlOperator Operator() const { return operator_; }
  void SetOperator(TcxFilterControlOperator Value) { operator_ = Value; }
  AnsiString OperatorText() const;
  const TRect& OperatorRect() const { return operatorRect_; }
  TcxCustomFilterEditHelperClass Helper() const { return helper_; }
  TcxCustomEditProperties* EditorProperties() const { return editorProperties_; }
  TcxValueTypeClass ValueType() const { return valueType_; }
  TcxFilterControlOperators SupportedOperators() const { return supportedOperators_; }
  TcxValuesViewInfo* Values() const { return values_; }
  TcxCustomEditData*& EditData() { return editData_; }

 private:
  int itemIndex_ = -1;
  TObject* itemLink_ = nullptr;
  AnsiString itemText_;
  TRect itemRect_{0, 0, 0, 0};
  TcxFilterControlOperator operator_ = fcoEqual;
  AnsiString operatorText_;
  TRect operatorRect_{0, 0, 0, 0};
  TcxCustomFilterEditHelperClass helper_ = nullptr;
  TcxCustomEditProperties* editorProperties_ = nullptr;
  TcxValueTypeClass valueType_ = nullptr;
  TcxFilterControlOperators supportedOperators_ = 0;
  // The item's properties the helper was chosen for: replaced ones choose again.
  TcxCustomEditProperties* sourceProperties_ = nullptr;
  TClass sourcePropertiesClass_ = nullptr;
  TcxValuesViewInfo* values_;
  TcxCustomEditData* editData_ = nullptr;
};

// ---------------------------------------------------------------------------------
// Layout and painting

class TcxFilterControlPainter;

class TcxFilterControlViewInfo : public TObject {
  BRI_CLASS(TcxFilterControlViewInfo, TObject)
 public:
  explicit TcxFilterControlViewInfo(TcxCustomFilterControl* AControl);
  ~TcxFilterControlViewInfo() override;

  virtual void CalculateFocusRect();
  virtual void GetHitInfo(TShiftState AShift, const TPoint& P, TcxFilterControlHitInfo& AHitInfo);
  void Calculate();
  void CalculateRowHeight();
  void InvalidateRow(TcxCustomRowViewInfo* ARow);
  void UpdateAddConditionState();
  void Paint(TCanvas* ACanvas);

  TcxCustomFilterControl* Control() const { return control_; }
  TcxCanvas* Canvas() const { return canvas_; }
  TcxFilterControlPainter* Painter() const { return painter_; }
  bool Enabled() const { return enabled_; }
  int RowHeight() const { return rowHeight_; }
  int MinValueWidth() const { return minValueWidth_; }
  int MaxRowWidth() const { return maxRowWidth_; }
  const TRect& AddConditionRect() const { return addConditionRect_; }
  TcxButtonState AddConditionState() const { return addConditionState_; }
  AnsiString AddConditionCaption() const;
  const TRect& FocusRect() const { return focusRect_; }

 private:
  TcxButtonState CalcAddConditionState();

  TcxCustomFilterControl* control_;
  TBitmap* bitmap_;
  TcxCanvas* canvas_;
  TcxFilterControlPainter* painter_;
  bool enabled_ = false;
  int rowHeight_ = 0;
  int minValueWidth_ = 0;
  int maxRowWidth_ = 0;
  TRect addConditionRect_{0, 0, 0, 0};
  TcxButtonState addConditionState_ = cxbsNormal;
  TRect focusRect_{0, 0, 0, 0};
};

class TcxFilterControlPainter : public TObject {
  BRI_CLASS(TcxFilterControlPainter, TObject)
 public:
  explicit TcxFilterControlPainter(TcxCustomFilterControl* AControl) : control_(AControl) {}
  virtual void PaintRow(TcxCustomRowViewInfo* ARow);
  void PaintGroup(TcxGroupViewInfo* ARow);
  void PaintCondition(TcxConditionViewInfo* ARow);
  void PaintValues(TcxConditionViewInfo* ARow);
  void PaintLevelLine(const TRect& R);
  void DrawTextAt(int X, int Y, const AnsiString& AText);
  void PaintBorder();
  void LookAndFeelPainterButton(const TRect& R, const AnsiString& ACaption, TcxButtonState AState);

 private:
  TcxCanvas* Canvas() const;
  const TcxCustomLookAndFeelPainter* LookAndFeelPainter() const;
  TcxCustomFilterControl* control_;
};

// ---------------------------------------------------------------------------------
// The control

class TcxCustomFilterControl : public TcxControl, public IcxFormatSettingsListener {
  BRI_CLASS(TcxCustomFilterControl, TcxControl)
 public:
  explicit TcxCustomFilterControl(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomFilterControl() override;

  // The active part: what is open.
  enum : int { apNone = 0, apRowMenu = 1, apItemList = 2, apBoolOperatorList = 3, apOperatorList = 4, apValue = 5 };

  virtual void ApplyFilter();
  virtual TcxCustomEditProperties* GetEditProperties() { return defaultProperties_; }
  virtual void FillItemList(TStrings* AStrings);
  virtual void FillOperatorList(TStrings* AStrings);
  virtual void AdjustSupportedOperators(TcxFilterControlOperators& AOperators);
  virtual void AdjustOperatorClass(TcxFilterOperatorClass& /*AOperatorClass*/) {}
  virtual void GetFilterCaption(AnsiString& AText);
  virtual IcxFilterControl* GetFilterLink() { return nullptr; }
  virtual void GetFilterText(AnsiString& AText);
  virtual void ShowRowMenu();
  virtual void FillBoolOperatorList();
  virtual void ShowOperatorList();
  virtual void ShowItemList();
  virtual void ShowValueEditor(int AKind, char AKey);
  virtual void Clear();
  virtual bool AllRowsComplete();

  // Rows and criteria
  void BuildCriteria();
  void LoadRows();
  void LoadFromFile(const AnsiString& AFileName);
  void SaveToFile(const AnsiString& AFileName);
  void LoadFromStream(TStream* AStream);
  void SaveToStream(TStream* AStream);
  bool HasItems();
  void BeginUpdate() { update_.Begin(); }
  void EndUpdate();
  void Changed();
  void RefreshCaptions();

  // Row edits
  void AddCondition(TcxCustomRowViewInfo* ARow);
  void AddGroup();
  void AddValue();
  void DeleteFocused();
  void DeleteValue();
  void DeleteRow();
  void ClearRows();

  // Focus and navigation
  void SetFocusedPart(TcxFilterControlHitTest APart, int AValueIndex = -1);
  void SelectRow(TcxCustomRowViewInfo* ARow);
  void MoveRight(bool AWrap);
  void MoveLeft(bool AWrap);
  void MoveDown(bool AWrap);
  void MoveUp(bool AWrap);
  void MakeFocusedVisible();
  void ActivatePart(TcxFilterControlHitTest APart, bool AByMouse);

  // The hidden combo box that drops down the lists of items, group operators and
  // operators over their word; its entries carry their number as object.
  TcxComboBox* Combo() const { return combo_; }
  TStringList* ListItems() const { return combo_->Properties()->Items(); }
  const TRect& ListRect() const { return listRect_; }
  // What the combo box's close-up does with the entry at AIndex (-1: none chosen, the row
  // stays).
  void ListCloseUp(int AIndex);
  // The row menu: items tagged 0 add condition, 1 add group, 2 a separator, 3 delete
  // (clear on the root).
  TPopupMenu* RowMenu() const { return rowMenu_; }
  bool RowMenuItemVisible(int ATag);
  AnsiString RowMenuItemCaption(int ATag);
  void RowMenuClick(int ATag);
  // Takes over a value for the focused value as a closing value editor does: validated,
  // "输入值非法" raised and the row unchanged when the item's type refuses it.
  void EnterFocusedValue(const Variant& AValue, const AnsiString& AText);
  void EndValueEdit(bool AAccept);
  // The open value editor, nil when none.
  TWinControl* ValueEditor() const;
  // The in-place value editors kept between activations.
  TcxInplaceEditList* EditList() const { return editList_; }
  // The style the values are drawn and measured in: FontValue, the control's look.
  TcxCustomEditStyle* ValueStyle() const { return valueStyle_; }
  // Date and number formats changed: the values are laid out and drawn again.
  void FormatSettingsChanged() override { Changed(); }

  // State
  TcxFilterControlCriteria* Criteria() const { return criteria_; }
  TcxGroupViewInfo* Root() const { return root_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  TcxCustomRowViewInfo* Rows(int AIndex) const { return ListItem(rows_, AIndex); }
  int IndexOfRow(TcxCustomRowViewInfo* ARow) const;
  TcxFilterControlViewInfo* ViewInfo() const { return viewInfo_; }
  const TcxFilterControlHitInfo& FocusedInfo() const { return focusedInfo_; }
  const TcxFilterControlHitInfo& HotInfo() const { return hotInfo_; }
  TcxCustomRowViewInfo* FocusedRow() const { return focusedInfo_.Row; }
  int ActivePart() const { return activePart_; }
  bool ValueRejected() const { return valueRejected_; }
  int TopRow() const { return topRow_; }
  void SetTopRow(int Value);
  int LeftOffset() const { return leftOffset_; }
  void SetLeftOffset(int Value);
  bool SortItems() const { return sortItems_; }
  void SetSortItems(bool Value) { sortItems_ = Value; }
  bool CanHotTrack();

  TFont* GetFont(int AIndex) const { return ListItem(fonts_, AIndex); }
  void SetFont(int AIndex, TFont* Value) { ListItem(fonts_, AIndex)->Assign(Value); }
  // Stored unless it is the control's Font in the word's default colour and style.
  bool IsFontStored(int AIndex);
  TFont* FontBoolOperator() const { return fonts_[0]; }
  TFont* FontItem() const { return fonts_[1]; }
  TFont* FontCondition() const { return fonts_[2]; }
  TFont* FontValue() const { return fonts_[3]; }
  bool HotTrackOnUnfocused() const { return hotTrackOnUnfocused_; }
  void SetHotTrackOnUnfocused(bool Value) { hotTrackOnUnfocused_ = Value; }
  const AnsiString& NullString() const { return nullString_; }
  void SetNullString(const AnsiString& Value);
  bool ShowLevelLines() const { return showLevelLines_; }
  void SetShowLevelLines(bool Value);
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool Value);

  TNotifyEvent OnApplyFilter;

  void SetEnabled(bool Value) override;
  void SetParent(TWinControl* AParent) override;
  void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) override;

 protected:
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void BoundsChanged() override;
  void CalcScrollBarsParams() override;
  void FontChanged() override;
  void FocusChanged() override;
  void MouseLeave(TControl* AControl) override;
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) override;
  void LayoutChanged();
  void RebuildRowList();

 private:
  friend class TcxConditionViewInfo;
  void ShowCombo(const TRect& R, const AnsiString& AText, int AActivePart, TFont* AFont);
  void HideCombo();
  void ComboCloseUp(TObject* Sender);
  void ComboPopup(TObject* Sender);
  void ComboExit(TObject* Sender);
  void ComboKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void ComboKeyPress(TObject* Sender, char& Key);
  TRect GetFocusedPartRect();
  TcxGroupViewInfo* NearestGroup(TcxCustomRowViewInfo* ARow);
  void LoadGroup(TcxGroupViewInfo* AGroup, TcxFilterCriteriaItemList* AList);
  void WriteGroup(TcxGroupViewInfo* AGroup, TcxFilterCriteriaItemList* AList);
  void CheckAllRowsComplete();
  void FocusRowLastPart(TcxCustomRowViewInfo* ARow);
  TcxConditionViewInfo* FocusedCondition() const;
  void ValueEditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void ValueEditorExit(TObject* Sender);
  void MenuItemClick(TObject* Sender);
  void WordFontChanged(TObject* /*Sender*/) { Changed(); }
  // A condition's item changed: the editor last opened on it leaves the edit list (closed
  // unread first when open), so that nothing keeps or reads it.
  void DropValueEditor(TcxConditionViewInfo* ACondition);
  void ConditionGone(TcxConditionViewInfo* ACondition);
  // A row frees the edit data its editor made: the editor that still holds the data leaves
  // the edit list with it, so that no cached editor keeps a freed pointer.
  void ForgetEditData(TcxCustomEditData* AData);
  void RemoveCachedEditor(TcxCustomEdit* AEdit);

  TcxFilterControlCriteria* criteria_ = nullptr;
  TcxGroupViewInfo* root_ = nullptr;
  std::vector<TcxCustomRowViewInfo*> rows_;
  TcxFilterControlViewInfo* viewInfo_ = nullptr;
  TFont* fonts_[4] = {};
  TcxTextEditProperties* defaultProperties_ = nullptr;
  TcxComboBox* combo_ = nullptr;
  bool hidingCombo_ = false;
  TPopupMenu* rowMenu_ = nullptr;
  // The value editors of the helpers, kept between activations.
  TcxInplaceEditList* editList_ = nullptr;
  TcxCustomEdit* cxValueEditor_ = nullptr;
  // The editor last opened; it stays cached in the edit list after it closes.
  TcxCustomEdit* lastValueEditor_ = nullptr;
  TcxConditionViewInfo* lastValueEditorRow_ = nullptr;
  TcxCustomEditStyle* valueStyle_ = nullptr;
  // Stands in while a helper names no editor class: a plain text box over the value.
  TEdit* valueEditor_ = nullptr;
  TRect listRect_{0, 0, 0, 0};
  TcxFilterControlHitInfo focusedInfo_;
  TcxFilterControlHitInfo hotInfo_;
  int activePart_ = apNone;
  bool valueRejected_ = false;
  int topRow_ = 0;
  int leftOffset_ = 0;
  TUpdateCounter update_;
  bool sortItems_ = false;
  bool hotTrackOnUnfocused_ = true;
  AnsiString nullString_;
  bool showLevelLines_ = true;
  bool wantTabs_ = false;
};

class TcxFilterControl : public TcxCustomFilterControl, public IcxFilterLinkTarget {
  BRI_CLASS(TcxFilterControl, TcxCustomFilterControl)
 public:
  explicit TcxFilterControl(TComponent* AOwner) : TcxCustomFilterControl(AOwner) {}
  ~TcxFilterControl() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  IcxFilterControl* GetFilterLink() override;
  // nil clears the link; a component without IcxFilterControl is ignored.
  TComponent* LinkComponent() const { return linkComponent_; }
  void SetLinkComponent(TComponent* Value);
  void AssignLink(TComponent* AComponent) override { SetLinkComponent(AComponent); }
  void UpdateFromLink();

  static void Publish(TPublisher<TcxFilterControl>& p);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TComponent* linkComponent_ = nullptr;
};

// The lookup editor: a combo box whose value is a key and whose list is the rows of a
// data controller. The user sees and types the text of one list column; the editor keeps
// the key of the chosen row. The properties leave to descendants where the rows come
// from, which control shows them and how a key becomes a text.
#pragma once

#include "cx/data/cxCustomData.h"
#include "cx/editors/text/cxDropDownEdit.h"

class TcxCustomLookupEdit;
class TcxCustomLookupEditLookupData;

// The list control's close-up: accept says whether the choice is taken.
using TcxLookupListCloseUpEvent = TEvent<void(TObject* Sender, bool AAccept)>;

class TcxCustomLookupEditProperties : public TcxCustomComboBoxProperties {
  BRI_CLASS(TcxCustomLookupEditProperties, TcxCustomComboBoxProperties)
 public:
  explicit TcxCustomLookupEditProperties(TPersistent* AOwner);
  void Assign(TPersistent* Source) override;

  bool IncrementalFiltering() const { return incrementalFiltering_; }
  void SetIncrementalFiltering(bool Value) { incrementalFiltering_ = Value; }
  bool DropDownAutoSize() const { return PopupAutoSize(); }
  // Stored without a change notification.
  void SetDropDownAutoSize(bool Value) { SetPopupAutoSize(Value); }
  int DropDownHeight() const { return PopupHeight(); }
  void SetDropDownHeight(int Value) { SetPopupHeight(Value); }
  int ListFieldIndex() { return GetListFieldIndex(); }

  void LockLookup() { lookupLockCount_.Begin(); }
  void UnlockLookup() { lookupLockCount_.End(); }
  int LookupLockCount() const { return lookupLockCount_.Count(); }

  // The list column shown and typed: the stored index within the columns, -1 without.
  int GetListIndex();
  // After the list columns changed.
  void ClampListFieldIndex();

  // Hooks that descendants fill.
  virtual TWinControl* GetListControl() { return GetLookupGrid(); }
  virtual bool FitsHeightToRows() { return true; }
  virtual int GetListColumnCount() { return 0; }
  virtual TWinControl* GetLookupGrid() { return nullptr; }
  virtual TcxCustomDataController* GetListDataController() { return nullptr; }
  virtual int GetListColumnsWidth() { return 0; }
  virtual int GetListHeightForHeight(int AHeight) { return AHeight; }
  virtual int GetListHeightForRows(int /*ARows*/) { return 0; }
  virtual bool IsPointOverListRow(const TPoint& /*P*/) { return false; }
  virtual void AfterCloseUp() {}
  virtual void ListDroppedDown(const AnsiString& /*AText*/) {}
  virtual void SetListEvents(const TcxLookupListCloseUpEvent& /*ACloseUp*/, const TNotifyEvent& /*AFocusedRowChanged*/,
                             const TNotifyEvent& /*AClick*/) {}
  virtual void BeforeDropDown() {}
  virtual void SetListStyle(TcxLookAndFeel* /*ALookAndFeel*/, TColor /*AColor*/, TFont* /*AFont*/) {}
  virtual void LockListMouseMove() {}
  virtual void MakeFocusedRowVisible() {}
  virtual void UnlockListMouse() {}
  virtual void RemoveListDataListener();
  virtual int FindRowByText(int AItemIndex, const AnsiString& AText, bool APartial);
  virtual int GetListFieldIndex() { return listFieldIndex_; }
  virtual AnsiString GetDisplayTextByKey(const Variant& /*AKey*/) { return AnsiString(); }
  virtual bool GetIncrementalFiltering() { return incrementalFiltering_; }
  virtual Variant GetNullKey() { return Null(); }
  virtual void ListDataChanged(TObject* Sender);
  virtual void AddListDataListener();
  virtual bool IsLookupLocked() { return lookupLockCount_.Locked(); }
  virtual bool IsListLocked();
  virtual bool IsDefinedByLookupField() { return IsLookupFieldBound(); }
  virtual bool IsKeyListField() { return false; }
  virtual void BeginListLookup();
  virtual void SetListFieldIndex(int Value);
  virtual void EndListLookup();
  virtual void ReleaseListControl();
  virtual bool IsLookupFieldBound() { return false; }

  // The editor-properties framework
  TClass GetEditClass() override;
  TClass GetLookupDataClass() override;
  bool IsEditValueValid(const Variant& /*AEditValue*/) override { return true; }
  int GetDisplayFormatOptions() override { return 0; }
  int HasTextualValue(bool) override { return IsKeyListField() ? 1 : 0; }
  int GetFeatureFlags() override;
  bool FindLookupText(const AnsiString& AText) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  bool IsLookupNavigationKey(WORD AKey, TShiftState AShift) override;

 private:
  int listFieldIndex_ = 0;
  bool incrementalFiltering_ = true;
  TUpdateCounter lookupLockCount_;
  bool listDataChanging_ = false;
};

// The text editor keeps its lookup data as the combo box's lookup data class, so this one
// derives from it and answers every call of the lookup data interface itself.
class TcxCustomLookupEditLookupData : public TcxCustomTextEditLookupData {
  BRI_CLASS(TcxCustomLookupEditLookupData, TcxCustomTextEditLookupData)
 public:
  explicit TcxCustomLookupEditLookupData(TPersistent* AOwner);

  TcxCustomLookupEdit* Edit() const;
  TcxCustomLookupEditProperties* Properties() const;
  TcxCustomDataController* DataController() const;
  bool ListVisible() const { return listVisible_; }
  const Variant& CurrentKey() const { return currentKey_; }
  // The key as it is, without moving the list to it.
  void StoreCurrentKey(const Variant& AKey) { currentKey_ = AKey; }
  int FocusedRecordIndex() const;

  // The lookup data interface under its own names.
  bool AdjustListSize(TSize& ASize, int AHeightLimit) override;
  virtual void CloseList();
  virtual void ReleaseList();
  virtual void OpenList();
  virtual void AfterDropDown(const AnsiString& AText);
  bool HasText(const AnsiString& AText) override;
  TWinControl* GetListControl() override;
  Variant GetCurrentKeyValue() override { return currentKey_; }
  AnsiString GetKeyDisplayText(const Variant& AKey) override;
  TNotifyEvent GetOnCurrentKeyChanged() override { return onCurrentKeyChanged_; }
  TNotifyEvent GetOnSelectItem() override { return onSelectItem_; }
  TSize GetListMinSize(int AHeightLimit, int AWidthLimit) override;
  virtual void MoveFocus(int ADirection, bool ACircular);
  void InitializeList(TWinControl* AParent) override;
  virtual bool IsListEmpty();
  virtual bool IsPointOverList(const TPoint& AScreenPoint);
  virtual bool IncrementalLocate(AnsiString& AText, AnsiString& ATail, bool ANext);
  void SetListBounds(const TRect& R) override;
  void ItemsChanged() override {}
  virtual void SelectFocusedItem();
  void SetCurrentKeyValue(const Variant& AKey) override;
  void SetOnCurrentKeyChanged(const TNotifyEvent& Value) override { onCurrentKeyChanged_ = Value; }
  void SetSelectItemHandler(const TNotifyEvent& Value) override { onSelectItem_ = Value; }
  void SyncWithEditText() override;

  // The interface's names for the same calls.
  void UpdateListSelection() override { CloseList(); }
  void EditDestroying() override { ReleaseList(); }
  void Hook12() override { OpenList(); }
  void Hook13(const AnsiString& AText) override { AfterDropDown(AText); }
  void Go(int ADirection, bool ACycle) override { MoveFocus(ADirection, ACycle); }
  bool IsEmpty() override { return IsListEmpty(); }
  bool IsMouseOverList(const TPoint& AScreenPoint) override { return IsPointOverList(AScreenPoint); }
  bool Locate(AnsiString& AText, AnsiString& ATail, bool ANext) override {
    return IncrementalLocate(AText, ATail, ANext);
  }
  void SelectItem() override { SelectFocusedItem(); }

  virtual void DoCurrentKeyChanged();
  virtual void DoSelectItem();
  virtual void SetKeyFromRecord(int ARecordIndex);
  virtual void FocusKeyRecord();
  virtual void ListClick(TObject* Sender);
  virtual void ListCloseUp(TObject* Sender, bool AAccept);
  virtual void ListFocusedRowChanged(TObject* /*Sender*/) {}
  virtual bool IsFocusedRowSelected();
  virtual bool LocateExactText(const AnsiString& AText);
  virtual void ResetIncrementalFilter();
  virtual void SyncListWithKey();
  virtual void UpdateFromEditText();
  virtual void UpdateDropDownHeight();

 protected:
  int LocateWithIncrementalFilter(int AListIndex, const AnsiString& AText);
  void SetFocusedSelected(bool AValue);
  // Raises the properties' lookup lock around F, lowered also when F raises.
  template <class F>
  void WithLookupLock(F&& AProc);

 private:
  Variant currentKey_ = Null();
  bool listVisible_ = false;
  TNotifyEvent onCurrentKeyChanged_;
  TNotifyEvent onSelectItem_;
};

class TcxCustomLookupEdit : public TcxCustomComboBox {
  BRI_CLASS(TcxCustomLookupEdit, TcxCustomComboBox)
 public:
  explicit TcxCustomLookupEdit(TComponent* AOwner);
  TcxCustomLookupEditProperties* ActiveProperties() {
    return static_cast<TcxCustomLookupEditProperties*>(GetEffectiveProperties());
  }
  TcxCustomLookupEditProperties* Properties() {
    return static_cast<TcxCustomLookupEditProperties*>(TcxCustomEdit::Properties());
  }
  TcxCustomLookupEditLookupData* GetLookupEditLookupData() {
    return static_cast<TcxCustomLookupEditLookupData*>(LookupData());
  }

  TClass GetPropertiesClass() override;
  bool HasEditFocus() override { return true; }
  void BeginUserAction() override;
  void EndUserAction() override;
  void DropDown() override;
  void BeforeRepositoryItemChange() override;
  void UpdateInnerEditState(TObject* AProperties) override;
  void ResetDisplayFromEditValue() override;
  void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString& AErrorText) override;
};

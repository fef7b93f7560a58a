// The data-aware combo box: the edit control with a list of items that drops down under
// it. Without key items the value is the text and the items are suggestions that
// complete the typing; with key items each item is the display text of the key at the
// same position, the value is the key, and the text changes only by choosing an item.
#pragma once

#include "grid/editors/dbctrlseh.h"

class TDropDownBoxEh : public TPersistent {
  BRI_CLASS(TDropDownBoxEh, TPersistent)
 public:
  TDropDownBoxEh() = default;
  void Assign(TPersistent* Source) override;

  TDropDownAlign Align() const { return align_; }
  void SetAlign(TDropDownAlign Value) { align_ = Value; }
  // Typing a character opens the list.
  bool AutoDrop() const { return autoDrop_; }
  void SetAutoDrop(bool Value) { autoDrop_ = Value; }
  int Rows() const { return rows_; }
  void SetRows(int Value) { rows_ = Value; }
  // The list shows its size grip.
  bool Sizable() const { return sizable_; }
  void SetSizable(bool Value) { sizable_ = Value; }
  // 0: the editor's width; -1: the widest item.
  int Width() const { return width_; }
  void SetWidth(int Value) { width_ = Value; }

  static void Publish(TPublisher<TDropDownBoxEh>& p);

 private:
  TDropDownAlign align_ = daLeft;
  bool autoDrop_ = false;
  int rows_ = 7;
  bool sizable_ = false;
  int width_ = 0;
};

using TCloseUpCheckEventEh = TEvent<void(TObject* Sender, bool& Accept)>;
using TItemCountHookEh = TEvent<int(TObject* Sender)>;

class TCustomDBComboBoxEh : public TCustomDBEditEh {
  BRI_CLASS(TCustomDBComboBoxEh, TCustomDBEditEh)
 public:
  explicit TCustomDBComboBoxEh(TComponent* AOwner);
  ~TCustomDBComboBoxEh() override;
  void Dispatch(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  TDropDownBoxEh* DropDownBox() const { return dropDownBox_; }
  void SetDropDownBox(TDropDownBoxEh* Value) { dropDownBox_->Assign(Value); }
  TStrings* Items() const { return items_; }
  void SetItems(TStrings* Value) { items_->Assign(Value); }
  TStrings* KeyItems() const { return keyItems_; }
  void SetKeyItems(TStrings* Value) { keyItems_->Assign(Value); }
  int ItemIndex() const { return itemIndex_; }
  // Selects an item as a Text or Value write does (committed unless posting).
  void SelectItemIndex(int Index);
  void SetItemIndex(int Index) { SelectItemIndex(Index); }
  int ItemsCount() const { return itemsCount_; }
  bool KeyBased() const { return keyBased_; }
  const Variant& KeyValue() const { return keyValue_; }
  bool ListVisible() const { return listVisible_; }
  void Clear() override;

  // The drop-down list, made on first use.
  TPopupListboxEh* EnsurePopupList();
  TPopupListboxEh* PopupList() const { return popupList_; }
  // The widest of the selectable items in the list's font, with the image room.
  int WidestItemWidth();
  // The first selectable item equal to Text (its beginning when Partial), or -1.
  int FindItemByText(const AnsiString& Text, bool Partial);
  void StepItem(bool Up);

  TNotInListEventEh OnNotInList;
  TCloseUpEventEh OnCloseUp;
  TNotifyEvent OnDropDown;
  // Run when the list closes, before its item is taken; may clear Accept.
  TCloseUpCheckEventEh CloseUpCheck;
  TListGetImageIndexEventEh OnGetItemImageIndex;
  // Asked by ItemCount when Items is empty; may fill Items.
  TItemCountHookEh ItemCountHook;
  // The class of the drop-down list (a TPopupListboxEh kind); none: TPopupListboxEh.
  TClass DropDownListClass = nullptr;

  // ---- The drop-down box and finding, counting and choosing items
  virtual TDropDownBoxEh* NewDropDownBox();
  virtual bool SelectItemByText(const AnsiString& Text, bool Partial);
  virtual bool IncrementalSearch(const AnsiString& Text);
  virtual int ItemCount();
  virtual void ApplyItemIndex(int Index);

  TEditButtonEh* NewEditButton() override;
  TAlignment FieldAlignment() override;
  int BaseImageIndex() override { return defaultImageIndex_; }
  AnsiString ReplicaDisplayText() override;
  Variant ReadValue() override;
  bool CharAllowed(char Ch) override;
  void DropDownFromButton(bool LowerHalf) override;
  void FinishDropDown(bool Accept) override;
  void FieldDataChanged() override;
  void OpenDropDown() override;
  void HandleButtonClick(TObject* Sender) override { TCustomDBEditEh::HandleButtonClick(Sender); }
  void HandleButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
  void PutText(const AnsiString& Text) override;
  void StoreValue(const Variant& Value) override;
  void PostEditorValue() override;
  void ApplyFieldSizeLimit() override;
  void AssignValue(const Variant& Value) override { TCustomDBEditEh::AssignValue(Value); }
  void RefreshReadOnlyState() override;
  void RecomputeImageIndex() override;
  void CommitToField(TObject* Sender) override;

  static void Publish(TPublisher<TCustomDBComboBoxEh>& p);

 protected:
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  bool StepsValue() override { return true; }
  TWinControl* ShownDropDown() override { return listVisible_ ? popupList_ : nullptr; }
  void StepValueBy(bool Up) override { StepItem(Up); }
  void SyncItemIndexToText();
  void WMChar(TWMKey& Message);

 private:
  void RecountItems();
  void ItemsChanged(TObject* Sender);
  void KeyItemsChanged(TObject* Sender);
  void ShowListItemIndex();
  void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ListImageIndex(TObject* Sender, int ItemIndex, int& ImageIndex);
  // A drag from the control that holds the mouse goes on in the list.
  bool PassDragToList(TControl* Source, int X, int Y);

  TDropDownBoxEh* dropDownBox_ = nullptr;
  TStringList* items_ = nullptr;
  TStringListEh* keyItems_ = nullptr;
  TPopupListboxEh* popupList_ = nullptr;
  Variant keyValue_ = Null();
  int itemIndex_ = -1;
  int itemsCount_ = 0;
  int defaultImageIndex_ = -1;
  bool keyBased_ = false;
  bool listVisible_ = false;
};

class TDBComboBoxEh : public TCustomDBComboBoxEh {
  BRI_CLASS(TDBComboBoxEh, TCustomDBComboBoxEh)
 public:
  explicit TDBComboBoxEh(TComponent* AOwner) : TCustomDBComboBoxEh(AOwner) {}
};

// The text the clipboard holds, empty when it holds none.
AnsiString ClipboardTextEh();

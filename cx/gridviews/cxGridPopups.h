#pragma once
// The drop-down windows of a table view: an item's filter values.

#include "cx/editors/popup/cxCheckListBox.h"
#include "cx/editors/text/cxContainer.h"
#include "cx/editors/text/cxListBox.h"

#include <vector>
#include "cx/gridviews/cxGridCustomTableView.h"

class TcxCustomGridPopup : public TcxCustomPopupWindow {
  BRI_CLASS(TcxCustomGridPopup, TcxCustomPopupWindow)
 public:
  explicit TcxCustomGridPopup(TcxCustomGridView* AGridView);
  virtual void GetOwnerBounds(TRect& R);
  virtual void Popup();
  void SetOwner(IcxCustomGridPopupOwner* Value);
  IcxCustomGridPopupOwner* Owner() const { return owner_; }
  TcxCustomGridView* GridView() const { return gridView_; }
  void TakeOwnerFont() override;

 protected:
  void VisibilityChanged() override;
  // The view of the popups that work on a table view's filtering and items; their
  // constructors refuse any other view.
  TcxCustomGridTableView* TableView() const { return tableView_; }

 private:
  TcxCustomGridView* gridView_;
  TcxCustomGridTableView* tableView_;
  IcxCustomGridPopupOwner* owner_ = nullptr;
};

class TcxGridPopupListBox;
using TcxGridPopupListBoxItemSelectedEvent = TEvent<void(TcxGridPopupListBox* Sender, int AIndex)>;

// An owner-drawn list without a border: Enter or a click chooses the item under the
// mouse or the focus, Esc closes the popup.
class TcxGridPopupListBox : public TcxListBox {
  BRI_CLASS(TcxGridPopupListBox, TcxListBox)
 public:
  explicit TcxGridPopupListBox(TcxCustomGridPopup* APopup);
  virtual int GetItemHeight();
  // Closes the popup first, then tells the callback; -1 selects nothing.
  virtual void ItemSelected(int AIndex);
  virtual void DrawItemContent(TcxCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect);
  virtual int GetVisibleItemCount(TStrings* AItems);
  virtual void InitListBox();
  // Rows for the visible item count, as wide as the texts (or the fixed width) with the
  // scroll bar when not all fit, never narrower than the minimum width. Null: own items.
  virtual void AdjustSize(TStrings* AItems = nullptr);
  bool DoDrawItem(TcxCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect) override;
  TcxCustomGridPopup* Popup() const { return popup_; }

  int TextIndent = 2;
  int VerticalIndent = 0;
  int MinWidth = 0;
  int MaxVisibleItemCount = 0;
  int FixedTextWidth = 0;
  TcxGridPopupListBoxItemSelectedEvent OnItemSelected;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  TcxCustomGridPopup* popup_;
};

// The filter popup's list: its separator line is no entry to choose.
class TcxGridFilterPopup;

class TcxGridFilterPopupListBox : public TcxGridPopupListBox {
  BRI_CLASS(TcxGridFilterPopupListBox, TcxGridPopupListBox)
 public:
  explicit TcxGridFilterPopupListBox(TcxGridFilterPopup* APopup);
  void ItemSelected(int AIndex) override;
  // The separator entry is two shadow lines across the row.
  void DrawItemContent(TcxCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect) override;

 private:
  // The entry of a row of the list; null where the list has more rows than entries.
  const TcxFilterValueItem* EntryOf(int AIndex) const;
  TcxGridFilterPopup* filterPopup_;
};

class TcxGridFilterPopup : public TcxCustomGridPopup {
  BRI_CLASS(TcxGridFilterPopup, TcxCustomGridPopup)
 public:
  explicit TcxGridFilterPopup(TcxCustomGridView* AGridView);
  ~TcxGridFilterPopup() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  virtual void LoadFilterValues();
  virtual void AdjustListBoxSize();
  virtual void ApplyFilterValue(int AIndex);
  // The entry of the item's current condition; -1 without one.
  virtual int GetFocusedValueIndex();
  void TakeOwnerFont() override;
  TcxCustomGridTableItem* GetItem() const;
  TcxGridFilterPopupListBox* ListBox() const { return listBox_; }
  TStringList* DisplayTexts() const { return displayTexts_; }
  TcxDataFilterValueList* ValueList() const { return valueList_; }

 protected:
  // A closed popup keeps no entries: the next opening fills them afresh.
  void VisibilityChanged() override;

 private:
  void ListItemSelected(TcxGridPopupListBox* Sender, int AIndex);
  TcxGridFilterPopupListBox* listBox_ = nullptr;
  TStringList* displayTexts_ = nullptr;
  TcxDataFilterValueList* valueList_ = nullptr;
};

// The recently used filters of the filter box; choosing one makes it the view's filter.
class TcxGridFilterMRUItemsPopup : public TcxCustomGridPopup {
  BRI_CLASS(TcxGridFilterMRUItemsPopup, TcxCustomGridPopup)
 public:
  explicit TcxGridFilterMRUItemsPopup(TcxCustomGridView* AGridView);
  virtual void FillMRUItems(TStrings* AStrings);
  virtual void ApplyMRUItem(int AIndex);
  virtual int GetListTextIndent() { return listBox_->TextIndent; }
  void TakeOwnerFont() override;
  TcxGridPopupListBox* ListBox() const { return listBox_; }

 private:
  void ListItemSelected(TcxGridPopupListBox* Sender, int AIndex);
  TcxGridPopupListBox* listBox_ = nullptr;
};

// A check list popup: checking an entry switches what it stands for.
class TcxCustomGridCustomizationPopup : public TcxCustomGridPopup {
  BRI_CLASS(TcxCustomGridCustomizationPopup, TcxCustomGridPopup)
 public:
  explicit TcxCustomGridCustomizationPopup(TcxCustomGridView* AGridView);
  virtual void FillItems() = 0;
  virtual void AdjustCheckListBoxSize();
  virtual void ItemStateChanged(int AIndex, bool AChecked) = 0;
  virtual void CreateCheckListBox();
  virtual int GetMaxVisibleItemCount() = 0;
  void TakeOwnerFont() override;
  void ClosePopup() override;
  TcxCheckListBox* CheckListBox() const { return checkListBox_; }

 private:
  void ClickCheck(TObject* Sender, int AIndex, TcxCheckBoxState APrevState, TcxCheckBoxState ANewState);
  void CheckListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  TcxCheckListBox* checkListBox_ = nullptr;
};

// The view's items that may be customized, ticked while visible.
class TcxCustomGridItemsCustomizationPopup : public TcxCustomGridCustomizationPopup {
  BRI_CLASS(TcxCustomGridItemsCustomizationPopup, TcxCustomGridCustomizationPopup)
 public:
  using TcxCustomGridCustomizationPopup::TcxCustomGridCustomizationPopup;
  void FillItems() override;
  void ItemStateChanged(int AIndex, bool AChecked) override;
  int GetMaxVisibleItemCount() override;

 private:
  // The check items' tags are too narrow for an item: the entries keep their items here.
  std::vector<TcxCustomGridTableItem*> items_;
};

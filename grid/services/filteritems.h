// The entries of a title-filter drop-down: each carries a behaviour object in its object
// slot that paints it and takes its mouse, keys and action. One object of each kind
// serves every list of the process: the sort commands, a separator line, the filter
// commands and the data values with their check boxes.
#pragma once

#include "grid/base/poplistitem.h"
#include "grid/services/gridcenter.h"

class TCustomImageList;
class TPopupListboxEh;
class TSTColumnFilterEh;

// The texts of the command entries.
extern const char* const SSTFilterOrderByDesc;  // "(Order by descending)"
extern const char* const SSTFilterOrderByAsc;   // "(Order by ascending)"
extern const char* const SSTFilterClearFilter;  // "(Clear filter)"
extern const char* const SSTFilterAll;          // "(All)"
extern const char* const SSTFilterEmpty;        // "(Empty)"
extern const char* const SSTFilterNotEmpty;     // "(Not empty)"
extern const char* const SSTFilterCustom;       // "(Custom...)"
extern const char* const SSTFilterApplyFilter;  // "(Apply filter)"

class TDBGridFilterPopupListboxItemEh : public TPopupListboxItemEh {
  BRI_CLASS(TDBGridFilterPopupListboxItemEh, TPopupListboxItemEh)
 public:
  TDBGridFilterPopupListboxItemEh() = default;
  // The grid and the column whose filter the list belongs to, or null.
  static IDBGridEhHost* GridOfList(TObject* List);
  static IColumnEhHost* FilterColumnOfList(TObject* List);
  static TSTColumnFilterEh* FilterOfList(TObject* List);
  // The entries of the list (its own, or the external ones of a virtual list).
  static TStrings* ItemsOfList(TObject* List);
};

// "(Order by ascending)" (marker 1) and "(Order by descending)" (marker 2).
class TPopupListboxItemEhSort : public TDBGridFilterPopupListboxItemEh {
  BRI_CLASS(TPopupListboxItemEhSort, TDBGridFilterPopupListboxItemEh)
 public:
  explicit TPopupListboxItemEhSort(int ASortMarker = 1) : sortMarker_(ASortMarker) {}
  int SortMarker() const { return sortMarker_; }
  bool ShowsFocus(TObject*, int) override { return false; }
  void PaintItem(TObject* List, int Index, const TRect& R, TOwnerDrawState State) override;
  void Execute(TObject* List, int Index) override;

 private:
  int sortMarker_;
};

// The separator; a click on it leaves the list open.
class TPopupListboxItemEhLine : public TDBGridFilterPopupListboxItemEh {
  BRI_CLASS(TPopupListboxItemEhLine, TDBGridFilterPopupListboxItemEh)
 public:
  TPopupListboxItemEhLine() = default;
  bool ShowsFocus(TObject*, int) override { return false; }
  void PaintItem(TObject* List, int Index, const TRect& R, TOwnerDrawState State) override;
  bool ClosesOnClick(TObject*, int) override { return false; }
};

// The filter commands: 0 clear every filter, 1 all, 2 empty, 3 not empty, 4 custom,
// 5 apply.
class TPopupListboxItemEhSpec : public TDBGridFilterPopupListboxItemEh {
  BRI_CLASS(TPopupListboxItemEhSpec, TDBGridFilterPopupListboxItemEh)
 public:
  explicit TPopupListboxItemEhSpec(int AKind = 0) : kind_(AKind) {}
  int Kind() const { return kind_; }
  bool ShowsFocus(TObject*, int) override { return false; }
  void PaintItem(TObject* List, int Index, const TRect& R, TOwnerDrawState State) override;
  void Execute(TObject* List, int Index) override;

 private:
  int kind_;
};

// A data value with its check box; clicks toggle the check and keep the list open.
class TPopupListboxItemEhData : public TDBGridFilterPopupListboxItemEh {
  BRI_CLASS(TPopupListboxItemEhData, TDBGridFilterPopupListboxItemEh)
 public:
  TPopupListboxItemEhData() = default;
  bool ShowsFocus(TObject*, int) override { return false; }
  void PaintItem(TObject* List, int Index, const TRect& R, TOwnerDrawState State) override;
  void MouseDown(TObject* List, int Index, TMouseButton Button, TShiftState Shift, TPoint P) override;
  void MouseMove(TObject* List, int Index, TShiftState Shift, TPoint P) override;
  void MouseUp(TObject* List, int Index, TMouseButton Button, TShiftState Shift, TPoint P, bool& Close) override;
  void KeyPress(TObject*, int, char&, TShiftState, bool&) override {}
  bool ClosesOnClick(TObject*, int) override { return false; }
  void Execute(TObject* List, int Index) override;
};

// The shared entry objects, made by the grid unit's start-up and freed at its exit.
extern TPopupListboxItemEhLine* FilterLineItem;
extern TPopupListboxItemEhSort* FilterSortItems[2];
extern TPopupListboxItemEhSpec* FilterSpecialItems[6];
extern TPopupListboxItemEhData* FilterDataItem;
void CreateFilterPopupItems();
void FreeFilterPopupItems();
// The grid unit's sort-marker images (3 ascending, 4 descending), set by its start-up.
extern TCustomImageList* FilterSortMarkerImages;

// The custom filter dialog for a column: true when it closed with OK. The dialog's unit
// stores it at start-up; null until then.
using TShowCustomFilterDialogProc = bool (*)(TColumnEh* Column);
extern TShowCustomFilterDialogProc ShowCustomFilterDialogProc;

// The settings objects that a data-aware grid and its columns own from the services: a
// column's title filter, the grid's filter-row options, the row detail panel with its
// container control, the data grouping, and the items of the title filter drop-down.
// Their behaviour beyond what the grid reads at construction and layout comes with the
// filter row, the detail panel and the grouping.
#pragma once

#include "grid/base/poplistitem.h"
#include "grid/services/gridcenter.h"
#include "platform/core/variant.h"

class TDataSource;

BRI_ENUM(TSTFilterLocationEh, stflUnderTitleFilterEh, stflInTitleFilterEh)

// A parsed column filter: one or two conditions, each an operator code with its operand.
// Operators: 0 none, 1 =, 2 <>, 3 >, 4 <, 5 >=, 6 <=, 7 like, 8 not like, 9 in, 10 not in,
// 11 is null, 12 is not null; conjunctions 13 AND, 14 OR. Value kinds: 0 none, 1 string,
// 2 number, 3 date/time, 4 Boolean.
struct TSTFilterExpressionEh {
  Byte ValueKind = 0;
  Byte FirstOperator = 0;
  Variant FirstOperand = Null();
  Byte Conjunction = 0;
  Byte SecondOperator = 0;
  Variant SecondOperand = Null();
};

class TSTColumnFilterEh : public TPersistent {
  BRI_CLASS(TSTColumnFilterEh, TPersistent)
 public:
  explicit TSTColumnFilterEh(TColumnEh* AColumn);
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override { return owner_; }
  // The column's persistent self, for the form writer's names.
  void SetOwnerPersistent(TPersistent* Owner) { owner_ = Owner; }

  TColumnEh* Column() const { return column_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool Value) { visible_ = Value; }
  const AnsiString& DataField() const { return dataField_; }
  void SetDataField(const AnsiString& Value) { dataField_ = Value; }
  const AnsiString& KeyField() const { return keyField_; }
  void SetKeyField(const AnsiString& Value) { keyField_ = Value; }
  const AnsiString& ListField() const { return listField_; }
  void SetListField(const AnsiString& Value) { listField_ = Value; }
  TDataSource* ListSource() const { return listSource_; }
  void SetListSource(TDataSource* Value) { listSource_ = Value; }
  TDataSource* GetListSource() const { return listSource_; }

  // The filter text last given; not empty means the column is filtered.
  const AnsiString& FilterText() const { return filterText_; }
  virtual void SetExpressionText(const AnsiString& Text) { filterText_ = Text; }
  void SetFilterText(const AnsiString& Text) { SetExpressionText(Text); }
  void ClearFilter();
  // The filter has a drop-down list button in its cell.
  bool HasDropDownButton() const { return true; }

  // The expression parsed from the filter text; the text builders read it.
  TSTFilterExpressionEh Expression;
  Variant FilterKeyValue = Null();
  int ListWidth = 0;
  int ListRows = 15;

  static void Publish(TPublisher<TSTColumnFilterEh>& p);

 private:
  TColumnEh* column_;
  TPersistent* owner_ = nullptr;
  bool visible_ = true;
  AnsiString dataField_, keyField_, listField_, filterText_;
  TDataSource* listSource_ = nullptr;
};

class TSTDBGridEhFilter : public TPersistent {
  BRI_CLASS(TSTDBGridEhFilter, TPersistent)
 public:
  explicit TSTDBGridEhFilter(IDBGridEhHost* AGrid) : grid_(AGrid) {}
  void Assign(TPersistent* Source) override;

  IDBGridEhHost* Grid() const { return grid_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool Value) { visible_ = Value; }
  bool Local() const { return local_; }
  void SetLocal(bool Value) { local_ = Value; }
  bool InstantApply() const { return instantApplySet_ ? instantApply_ : local_; }
  void SetInstantApply(bool Value) {
    instantApply_ = Value;
    instantApplySet_ = true;
  }
  TSTFilterLocationEh Location() const { return location_; }
  void SetLocation(TSTFilterLocationEh Value) { location_ = Value; }
  int UpdateCount() const { return updateCount_; }
  void LockUpdate() { ++updateCount_; }
  void UnlockUpdate() { --updateCount_; }

  static void Publish(TPublisher<TSTDBGridEhFilter>& p);

 private:
  IDBGridEhHost* grid_;
  int updateCount_ = 0;
  bool visible_ = false, local_ = false, instantApply_ = false, instantApplySet_ = false;
  TSTFilterLocationEh location_ = stflUnderTitleFilterEh;
};

// The container that holds what the row detail panel shows. The grid makes one, named
// "RowDetailData", and form resources read their controls into it.
class TRowDetailPanelControlEh : public TCustomControl {
  BRI_CLASS(TRowDetailPanelControlEh, TCustomControl)
 public:
  explicit TRowDetailPanelControlEh(TComponent* AOwner);
  static void Publish(TPublisher<TRowDetailPanelControlEh>& p);
};

class TRowDetailPanelEh : public TPersistent {
  BRI_CLASS(TRowDetailPanelEh, TPersistent)
 public:
  explicit TRowDetailPanelEh(IDBGridEhHost* AGrid);

  IDBGridEhHost* Grid() const { return grid_; }
  bool Active() const { return active_; }
  void SetActive(bool Value) { active_ = Value; }
  int Width() const { return width_; }
  void SetWidth(int Value) { width_ = Value; }
  int Height() const { return height_; }
  void SetHeight(int Value) { height_ = Value; }
  TBevelEdges BevelEdges() const { return bevelEdges_; }
  void SetBevelEdges(TBevelEdges Value) { bevelEdges_ = Value; }
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut Value) { bevelInner_ = Value; }
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut Value) { bevelOuter_ = Value; }
  TBevelKind BevelKind() const { return bevelKind_; }
  void SetBevelKind(TBevelKind Value) { bevelKind_ = Value; }
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int Value) { bevelWidth_ = Value; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value) { borderStyle_ = Value; }
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; }
  // The panel is open under the current record.
  bool Visible() const { return visible_; }
  // Never opens on an inactive or empty data set.
  void SetVisible(bool Value);

  static void Publish(TPublisher<TRowDetailPanelEh>& p);

 private:
  IDBGridEhHost* grid_;
  bool active_ = false, visible_ = false;
  int width_ = 0, height_ = 120, bevelWidth_ = 1;
  TBevelEdges bevelEdges_{beLeft, beTop, beRight, beBottom};
  TBevelCut bevelInner_ = bvRaised, bevelOuter_ = bvLowered;
  TBevelKind bevelKind_ = bkNone;
  TBorderStyle borderStyle_ = bsSingle;
  TColor color_ = clBtnFace;
};

class TDBGridEhDataGroupsEh : public TPersistent {
  BRI_CLASS(TDBGridEhDataGroupsEh, TPersistent)
 public:
  explicit TDBGridEhDataGroupsEh(IDBGridEhHost* AGrid) : grid_(AGrid) {}

  IDBGridEhHost* Grid() const { return grid_; }
  bool Active() const { return active_; }
  void SetActive(bool Value) { active_ = Value; }
  bool GroupPanelVisible() const { return groupPanelVisible_; }
  void SetGroupPanelVisible(bool Value) { groupPanelVisible_ = Value; }
  // Grouping needs an in-memory table and group levels; neither exists yet.
  bool IsGroupingActive() const { return false; }
  int ActiveGroupLevelCount() const { return 0; }
  void ResolveColumnNames() {}
  // Both row indexes of the current group row (-1: none).
  int CurrentGroupRow = -1;
  int CurrentGroupDataRow = -1;

  static void Publish(TPublisher<TDBGridEhDataGroupsEh>& p);

 private:
  IDBGridEhHost* grid_;
  bool active_ = false, groupPanelVisible_ = false;
};

// Items of the title filter drop-down list.
class TPopupListboxItemEhLine : public TPopupListboxItemEh {
  BRI_CLASS(TPopupListboxItemEhLine, TPopupListboxItemEh)
 public:
  TPopupListboxItemEhLine() = default;
};

class TPopupListboxItemEhSort : public TPopupListboxItemEh {
  BRI_CLASS(TPopupListboxItemEhSort, TPopupListboxItemEh)
 public:
  explicit TPopupListboxItemEhSort(int ASortMarker = 1) : sortMarker_(ASortMarker) {}
  int SortMarker() const { return sortMarker_; }

 private:
  int sortMarker_;
};

class TPopupListboxItemEhSpec : public TPopupListboxItemEh {
  BRI_CLASS(TPopupListboxItemEhSpec, TPopupListboxItemEh)
 public:
  explicit TPopupListboxItemEhSpec(int AKind = 0) : kind_(AKind) {}
  int Kind() const { return kind_; }

 private:
  int kind_;
};

class TPopupListboxItemEhData : public TPopupListboxItemEh {
  BRI_CLASS(TPopupListboxItemEhData, TPopupListboxItemEh)
 public:
  TPopupListboxItemEhData() = default;
};

// Registers the classes above that form resources name.
void RegisterGridServicesClasses();

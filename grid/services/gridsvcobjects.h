// The settings objects that a data-aware grid and its columns own from the services: the
// title filters (stfilter.h) with their drop-down items (filteritems.h), the row detail
// panel with its container control, and the data grouping. The behaviour of the detail
// panel and the grouping beyond what the grid reads at construction and layout comes
// with those parts.
#pragma once

#include "grid/base/poplistitem.h"
#include "grid/services/dbgridehgrouping.h"
#include "grid/services/filteritems.h"
#include "grid/services/gridcenter.h"
#include "grid/services/stfilter.h"
#include "platform/core/variant.h"

class TDataSource;

// The container that holds what the row detail panel shows. The grid makes one, named
// "RowDetailData", and form resources read their controls into it; the grid places it.
class TRowDetailPanelControlEh : public TCustomControl {
  BRI_CLASS(TRowDetailPanelControlEh, TCustomControl)
 public:
  explicit TRowDetailPanelControlEh(TComponent* AOwner);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TRowDetailPanelControlEh>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  void CMChildKey(TMessage& Message);
  TBorderStyle borderStyle_ = bsSingle;
};

class TRowDetailPanelEh : public TPersistent {
  BRI_CLASS(TRowDetailPanelEh, TPersistent)
 public:
  explicit TRowDetailPanelEh(IDBGridEhHost* AGrid);

  IDBGridEhHost* Grid() const { return grid_; }
  // Copies Active only: the size and look belong to the grid that shows the panel.
  void Assign(TPersistent* Source) override;
  bool Active() const { return active_; }
  void SetActive(bool Value);
  // 0: as wide as the grid's cells reach.
  int Width() const { return width_; }
  void SetWidth(int Value) { Store(width_, Value); }
  // 0: down to the bottom of the grid.
  int Height() const { return height_; }
  void SetHeight(int Value) { Store(height_, Value); }
  // The control that takes the focus when the panel is entered from the grid.
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* Value) { activeControl_ = Value; }
  TBevelEdges BevelEdges() const { return bevelEdges_; }
  void SetBevelEdges(TBevelEdges Value) { Store(bevelEdges_, Value); }
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut Value) { Store(bevelInner_, Value); }
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut Value) { Store(bevelOuter_, Value); }
  TBevelKind BevelKind() const { return bevelKind_; }
  void SetBevelKind(TBevelKind Value) { Store(bevelKind_, Value); }
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int Value) { Store(bevelWidth_, Value); }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value) { Store(borderStyle_, Value); }
  // The grid's colour while ParentColor is set.
  TColor Color() const;
  void SetColor(TColor Value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool Value) { Store(parentColor_, Value); }
  // The panel is open under the current record.
  bool Visible() const { return visible_; }
  // Never opens on an inactive or empty data set; the grid's events may refuse.
  void SetVisible(bool Value);

  static void Publish(TPublisher<TRowDetailPanelEh>& p);

 private:
  // A changed setting re-places the container.
  template <class T>
  void Store(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    Replace();
  }
  void Replace();

  IDBGridEhHost* grid_;
  bool active_ = false, visible_ = false;
  int width_ = 0, height_ = 120;
  TWinControl* activeControl_ = nullptr;
  TBevelEdges bevelEdges_{beLeft, beTop, beRight, beBottom};
  TBevelCut bevelInner_ = bvRaised, bevelOuter_ = bvLowered;
  TBevelKind bevelKind_ = bkNone;
  int bevelWidth_ = 1;
  TBorderStyle borderStyle_ = bsSingle;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
};

// Registers the classes above that form resources name.
void RegisterGridServicesClasses();

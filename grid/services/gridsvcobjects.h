// The settings objects that a data-aware grid and its columns own from the services: the
// title filters (stfilter.h) with their drop-down items (filteritems.h), the row detail
// panel with its container control, and the data grouping. The behaviour of the detail
// panel and the grouping beyond what the grid reads at construction and layout comes
// with those parts.
#pragma once

#include "grid/base/poplistitem.h"
#include "grid/services/dbgridehgrouping.h"
#include "grid/services/gridcenter.h"
#include "grid/services/filteritems.h"
#include "grid/services/stfilter.h"
#include "platform/core/variant.h"

class TDataSource;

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
  void Assign(TPersistent* Source) override;
  bool Active() const { return active_; }
  void SetActive(bool Value);
  int Width() const { return width_; }
  void SetWidth(int Value) { Store(width_, Value); }
  int Height() const { return height_; }
  void SetHeight(int Value) { Store(height_, Value); }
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
  void SetBorderStyle(TBorderStyle Value) { Store(borderStyle_, Value); }
  TColor Color() const { return color_; }
  void SetColor(TColor Value) { Store(color_, Value); }
  // The panel is open under the current record.
  bool Visible() const { return visible_; }
  // Never opens on an inactive or empty data set.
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
  int width_ = 0, height_ = 120, bevelWidth_ = 1;
  TBevelEdges bevelEdges_{beLeft, beTop, beRight, beBottom};
  TBevelCut bevelInner_ = bvRaised, bevelOuter_ = bvLowered;
  TBevelKind bevelKind_ = bkNone;
  TBorderStyle borderStyle_ = bsSingle;
  TColor color_ = clBtnFace;
};

// Registers the classes above that form resources name.
void RegisterGridServicesClasses();

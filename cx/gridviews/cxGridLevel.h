// The tree of levels a grid control arranges its views in: the root level's children
// are the top levels (one of them active), deeper levels are details, whose view is the
// pattern of the clones the level makes for expanded master records.
#pragma once

#include "cx/base/cxStyles.h"
#include "cx/data/cxCustomData.h"

class TcxCustomGrid;
class TcxCustomGridView;
class TcxCustomGridRecord;
class TcxGridLevel;

BRI_ENUM(TcxGridDetailTabsPosition, dtpNone, dtpLeft, dtpTop)

class TcxGridLevelOptions : public TPersistent {
  BRI_CLASS(TcxGridLevelOptions, TPersistent)
 public:
  explicit TcxGridLevelOptions(TcxGridLevel* ALevel) : level_(ALevel) {}
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  TcxGridLevel* Level() const { return level_; }
  TColor DetailFrameColor() const { return detailFrameColor_; }
  void SetDetailFrameColor(TColor Value);
  int DetailFrameWidth() const { return detailFrameWidth_; }
  void SetDetailFrameWidth(int Value);
  TcxGridDetailTabsPosition DetailTabsPosition() const { return detailTabsPosition_; }
  void SetDetailTabsPosition(TcxGridDetailTabsPosition Value);
  // Stored unless it is the level's default: 0 for the root level, 1 for the others.
  bool IsDetailFrameWidthStored();

  static void Publish(TPublisher<TcxGridLevelOptions>& p);

 private:
  TcxGridLevel* level_;
  TColor detailFrameColor_ = clDefault;
  int detailFrameWidth_ = 1;
  TcxGridDetailTabsPosition detailTabsPosition_ = dtpNone;
};

using TcxGridLevelGetOwnTabStyleEvent =
    TEvent<void(TcxGridLevel* Sender, TcxCustomGridRecord* AMasterRecord, TcxStyle*& AStyle)>;
using TcxGridLevelGetTabStyleEvent = TEvent<void(TcxGridLevel* Sender, TcxGridLevel* ATabLevel, TcxStyle*& AStyle)>;

class TcxGridLevelStyles : public TcxStyles {
  BRI_CLASS(TcxGridLevelStyles, TcxStyles)
 public:
  static constexpr int lsTab = 0, lsTabsBackground = 1;

  explicit TcxGridLevelStyles(TcxGridLevel* ALevel);
  void Assign(TPersistent* Source) override;

  TcxGridLevel* Level() const { return level_; }
  TcxStyle* Tab() { return GetStyleValue(lsTab); }
  void SetTab(TcxStyle* Value) { SetStyleValue(lsTab, Value); }
  TcxStyle* TabsBackground() { return GetStyleValue(lsTabsBackground); }
  void SetTabsBackground(TcxStyle* Value) { SetStyleValue(lsTabsBackground, Value); }
  TcxGridLevelGetOwnTabStyleEvent OnGetOwnTabStyle;
  TcxGridLevelGetTabStyleEvent OnGetTabStyle;

  virtual void GetOwnTabStyle(TcxCustomGridRecord* AMasterRecord, TcxStyle*& AStyle);
  virtual void GetTabParams(TcxCustomGridRecord* AMasterRecord, TcxGridLevel* ATabLevel, TcxViewParameters& AParams);

  static void Publish(TPublisher<TcxGridLevelStyles>& p);

 protected:
  void StyleChanged(int AIndex) override;
  void GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams) override;

 private:
  TcxGridLevel* level_;
};

using TcxGridLevelStylesClass = TcxGridLevelStyles* (*)(TcxGridLevel*);
using TcxGridLevelGetGridViewEvent =
    TEvent<void(TcxGridLevel* Sender, TcxCustomGridRecord* AMasterRecord, TcxCustomGridView*& AGridView)>;

class TcxGridLevel : public TcxComponent {
  BRI_CLASS(TcxGridLevel, TcxComponent)
 public:
  explicit TcxGridLevel(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxGridLevel() override;
  void SetName(const AnsiString& NewName) override;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& Value);
  TcxCustomGrid* Control() const { return control_; }
  // The control of this level and every level below it.
  void SetControl(TcxCustomGrid* Value);
  TcxCustomDataRelation* DataRelation() const { return dataRelation_; }
  TcxCustomGridView* GridView() const { return gridView_; }
  void SetGridView(TcxCustomGridView* Value);
  int MaxDetailHeight() const { return maxDetailHeight_; }
  void SetMaxDetailHeight(int Value);
  TcxGridLevelOptions* Options() const { return options_; }
  void SetOptions(TcxGridLevelOptions* Value);
  TcxGridLevel* Parent() const { return parent_; }
  // Made on first use: a constructor cannot ask a descendant for its class.
  TcxGridLevelStyles* Styles();
  void SetStyles(TcxGridLevelStyles* Value) { Styles()->Assign(Value); }
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  // Design-time grouping of events; nothing reads it.
  TNotifyEvent StylesEvents;
  TcxGridLevelGetGridViewEvent OnGetGridView;

  // A clone of the view (or of the one OnGetGridView names) for a master record; null
  // when there is none or the level is hidden.
  virtual TcxCustomGridView* CreateClone(TcxCustomDataRelation* ARelation, int AMasterRecordIndex);
  // Layout true: the grid control's layout changed, else its size.
  virtual void Changed(bool ALayout);
  virtual void CheckHeight(int& AHeight);
  virtual TClass GetLevelClass() { return TcxGridLevel::StaticClass(); }
  virtual TcxGridLevelStylesClass GetStylesClass();
  virtual void ChildVisibilityChanged(TcxGridLevel* AChild);

  bool IsRoot() const;
  bool IsTop() const;
  bool IsActive() const;
  bool IsVisibleInChain() const;
  bool ActuallyVisible() const;
  bool HasVisibleItems() const { return visibleItems_.Count() > 0; }
  int Count() const { return items_.Count(); }
  // The child levels as a list whose walks (platform/core/walks.h, on this level's
  // WalkGuard) hear of each that leaves.
  const TList& ItemList() const { return items_; }
  TcxGridLevel* Items(int Index) const { return static_cast<TcxGridLevel*>(items_.Items(Index)); }
  int VisibleCount() const { return visibleItems_.Count(); }
  TcxGridLevel* VisibleItems(int Index) const { return static_cast<TcxGridLevel*>(visibleItems_.Items(Index)); }
  int Index() const;
  TcxGridLevel* GetFirstVisibleLevel() const;

  void SetActive(bool Value);
  void AddLevel(TcxGridLevel* AChild);
  void RemoveLevel(TcxGridLevel* AChild);
  void NotifyDesigner();

  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

  static void Publish(TPublisher<TcxGridLevel>& p);

 protected:
  void AddDataRelation(TcxGridLevel* AChild);
  void RemoveDataRelation(TcxGridLevel* AChild);
  void UpdateMasterRelation(bool AVisible, bool AMode);
  void RefreshVisibleItems();

 private:
  AnsiString caption_;
  TcxCustomGrid* control_ = nullptr;
  TcxCustomDataRelation* dataRelation_ = nullptr;
  TcxCustomGridView* gridView_ = nullptr;
  TList items_;
  int maxDetailHeight_ = 0;
  TcxGridLevelOptions* options_;
  TcxGridLevel* parent_ = nullptr;
  TcxGridLevelStyles* styles_ = nullptr;
  bool visible_ = true;
  TList visibleItems_;
  bool destroyingLevel_ = false;
};

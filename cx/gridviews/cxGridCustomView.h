// The abstract grid view and its handlers: a view is a component inside a grid control
// that owns a controller, a data controller, a painter, view data, a view info (which
// owns the view's window, the site) and a view info cache, each made from a class the
// concrete view names; its settings objects report plain, layout and size changes,
// which become change objects the grid control queues. A view in a detail level is a
// pattern whose settings its per-record clones keep in step. The unit also holds the hit
// tests and their registry, the cells every view draws with their painter, and the site.
#pragma once

#include "cx/base/cxControls.h"
#include "cx/base/cxStyles.h"
#include "cx/data/cxCustomData.h"
#include "cx/gridviews/cxGridCommon.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <limits>

// The maker types below take and return pointers to these classes before they are complete, so the
// names have to come first. For the grid control, the level and the repository the inline code in
// this header does no more than store, return and pass pointers, which a bare declaration allows;
// calling one of their members here would need their full definition.
class TcxCustomGrid;
class TcxGridLevel;
class TcxGridViewRepository;
class TcxCustomGridView;
class TcxCustomGridController;
class TcxCustomGridPainter;
class TcxCustomGridViewData;
class TcxCustomGridViewInfo;
class TcxCustomGridViewInfoCache;
class TcxCustomGridCellViewInfo;
class TcxGridSite;
class TcxCustomGridOptions;
class TcxCustomGridBackgroundBitmaps;
class TcxCustomGridOptionsBehavior;
class TcxCustomGridOptionsData;
class TcxCustomGridOptionsSelection;
class TcxCustomGridOptionsView;
class TcxCustomGridViewStyles;
class TcxGridDesignController;
class TcxCustomGridCellPainter;
// A record of a table view.
class TcxCustomGridRecord;

// ---------------------------------------------------------------------------------
// Class references

using TcxCustomGridControllerClass = TcxCustomGridController* (*)(TcxCustomGridView*);
using TcxCustomDataControllerClass = TcxCustomDataController* (*)(TcxCustomGridView*);
using TcxCustomGridPainterClass = TcxCustomGridPainter* (*)(TcxCustomGridView*);
using TcxCustomGridViewDataClass = TcxCustomGridViewData* (*)(TcxCustomGridView*);
using TcxCustomGridViewInfoClass = TcxCustomGridViewInfo* (*)(TcxCustomGridView*);
using TcxCustomGridViewInfoCacheClass = TcxCustomGridViewInfoCache* (*)(TcxCustomGridView*);
using TcxCustomGridBackgroundBitmapsClass = TcxCustomGridBackgroundBitmaps* (*)(TcxCustomGridView*);
using TcxCustomGridOptionsBehaviorClass = TcxCustomGridOptionsBehavior* (*)(TcxCustomGridView*);
using TcxCustomGridOptionsDataClass = TcxCustomGridOptionsData* (*)(TcxCustomGridView*);
using TcxCustomGridOptionsSelectionClass = TcxCustomGridOptionsSelection* (*)(TcxCustomGridView*);
using TcxCustomGridOptionsViewClass = TcxCustomGridOptionsView* (*)(TcxCustomGridView*);
using TcxCustomGridViewStylesClass = TcxCustomGridViewStyles* (*)(TcxCustomGridView*);
using TcxGridSiteClass = TcxGridSite* (*)(TcxCustomGridViewInfo*);
using TcxGridDesignControllerClass = TcxGridDesignController* (*)(TcxCustomGridController*);
using TcxCustomGridCellPainterClass = TcxCustomGridCellPainter* (*)(TcxCanvas*, TcxCustomGridCellViewInfo*);

// ---------------------------------------------------------------------------------
// Interfaces

// What a view asks of its data controller (the grid data controller answers it).
struct IcxGridDataControllerOwner : IInterface {
  virtual void GetFakeComponentLinks(TList* AList) = 0;
  virtual TcxCustomGridView* GetGridView() = 0;
};

// The library's property storage: an object with stored properties, and one with stored
// children.
struct IcxStoredObject : IInterface {
  virtual AnsiString GetObjectName() = 0;
  virtual bool GetProperties(TStrings* AProperties) = 0;
  // The value comes back through AValue, so the caller supplies the Variant and the method fills
  // it. SetPropertyValue takes the same name with a constant value, which makes the pair
  // symmetric: what one reports under a name, the other is given under that name on restoring.
  virtual void GetPropertyValue(const AnsiString& AName, Variant& AValue) = 0;
  virtual void SetPropertyValue(const AnsiString& AName, const Variant& AValue) = 0;
};

struct IcxStoredParent : IInterface {
  // A child is described by its name and by the name of its class, because at restore time there
  // is no object yet to ask. The base view answers null, so a caller has to be ready for a child
  // that was not created.
  virtual TObject* CreateChild(const AnsiString& AObjectName, const AnsiString& AClassName) = 0;
  virtual void DeleteChild(const AnsiString& AObjectName, TObject* AObject) = 0;
  virtual void GetChildrenNames(TStrings* AChildren) = 0;
};

// Editing a view's layout through another view.
struct IcxGridViewLayoutEditorSupport : IInterface {
  virtual void PrepareLayoutView(TcxCustomGridView* ALayoutView) = 0;
  virtual void AssignLayout(TcxCustomGridView* ALayoutView) = 0;
  virtual void GetLayoutCustomizationFormButtonCaption(AnsiString& AText) = 0;
  // Ask this before RunLayoutCustomizationForm. The base view answers false here, and its Run
  // method returns at once without calling AOnClosed, so code that waits for that event would wait
  // forever.
  virtual bool HasLayoutCustomizationForm() = 0;
  virtual void RunLayoutCustomizationForm(TcxCustomGridView* ALayoutView, TNotifyEvent AOnClosed) = 0;
};

// ---------------------------------------------------------------------------------
// Hit tests: what lies at a point. One shared object per class, from the registry.

#define CX_GRID_HIT_TEST(Cls, Base, Code)   \
  BRI_CLASS(Cls, Base)                      \
  static int HitTestCode() { return Code; } \
  int GetHitTestCode() const override { return Code; }

// One object of a class serves every hit of that class, so its fields describe the latest request
// and not a lasting result. Whoever needs a position or a cell later has to copy it out before
// asking for another hit test of the same class.
class TcxCustomGridHitTest : public TObject {
  BRI_CLASS(TcxCustomGridHitTest, TObject)
 public:
  TcxCustomGridHitTest() = default;
  // The static form gives the code of a class without an object, the virtual form that of the
  // object at hand, so a hit is recognised by comparing the two. For a navigator hit,
  // GetHitTestCode() is 1 and equals TcxGridNavigatorHitTest::HitTestCode(). A class that declares
  // no code of its own inherits -1.
  static int HitTestCode() { return -1; }
  // The code of the object's class.
  virtual int GetHitTestCode() const { return -1; }
  // A virtual, so the shape of the mouse pointer can depend on the kind of place that was hit;
  // crDefault leaves the control's own pointer in force.
  virtual TCursor Cursor() { return crDefault; }
  // The drag-and-drop object class a press here starts; null for none.
  virtual TClass DragAndDropObjectClass() { return nullptr; }

  TPoint Pos;
  // Filled by the InitHitTest of the cell that was hit, and null when no cell has claimed the hit
  // test. The hit test does not own the cell, and being shared it can outlive it, so the pointer
  // is good only as long as that cell exists.
  TcxCustomGridCellViewInfo* ViewInfo = nullptr;
};

// Adds the view in which the point lies. It uses BRI_CLASS and not CX_GRID_HIT_TEST, so it has no
// code of its own and still answers -1; a concrete class has to bring a code.
class TcxCustomGridViewHitTest : public TcxCustomGridHitTest {
  BRI_CLASS(TcxCustomGridViewHitTest, TcxCustomGridHitTest)
 public:
  TcxCustomGridViewHitTest() = default;
  TcxCustomGridView* GridView = nullptr;
};

class TcxGridViewNoneHitTest : public TcxCustomGridViewHitTest {
  // The third argument is the code, 0 here and 1 for the navigator below. Hits are told apart by
  // this number, so a new class needs one that no other hit test uses, including those declared by
  // the concrete views.
  CX_GRID_HIT_TEST(TcxGridViewNoneHitTest, TcxCustomGridViewHitTest, 0)
 public:
  TcxGridViewNoneHitTest() = default;
};

class TcxGridNavigatorHitTest : public TcxCustomGridViewHitTest {
  CX_GRID_HIT_TEST(TcxGridNavigatorHitTest, TcxCustomGridViewHitTest, 1)
 public:
  TcxGridNavigatorHitTest() = default;
};

// At most one hit test of each class.
class TGridHitTests : public TObject {
  BRI_CLASS(TGridHitTests, TObject)
 public:
  TGridHitTests() = default;
  ~TGridHitTests() override;
  // The instance of exactly that class, made and kept when there is none.
  TcxCustomGridHitTest* GetHitTest(TClass AClass);
  TcxCustomGridHitTest* FindHitTest(TClass AClass);
  int Count() const { return items_.Count(); }
  // The list is untyped and the cast is unchecked, so nothing but hit tests may ever go into
  // items_. Index runs from 0 to Count() - 1.
  TcxCustomGridHitTest* Items(int Index) const { return static_cast<TcxCustomGridHitTest*>(items_.Items(Index)); }

 private:
  TList items_;
};

// The registry's hit test of the class with its point set; valid until the next request
// for the same class, and never freed by its user. Null before start-up and after exit.
TcxCustomGridHitTest* GetGridHitTest(TClass AHitTestClass, TPoint APos);
TGridHitTests* GridHitTests();
// Meant for the grid view classes; nothing here adds to it.
TcxRegisteredClasses* GridViewClasses();

// ---------------------------------------------------------------------------------
// Changes of a view

class TcxCustomGridViewChange : public TcxCustomGridChange {
  BRI_CLASS(TcxCustomGridViewChange, TcxCustomGridChange)
 public:
  // A null view stands for the whole grid control.
  explicit TcxCustomGridViewChange(TcxCustomGridView* AGridView) : gridView_(AGridView) {}
  TcxCustomGridView* GridView() const { return gridView_; }
  void SetGridView(TcxCustomGridView* Value) { gridView_ = Value; }
  // Compares by what the base class knows. The size change and the repaint change carry further
  // data and override this; the layout change and the data change add no fields, so this
  // comparison is enough for them.
  bool IsEqual(TcxCustomGridChange* AChange) override;

 private:
  // Not owned, and unlike a TcxGridViewLink it is not cleared when the view goes, so a change must
  // not be executed once its view has been destroyed.
  TcxCustomGridView* gridView_;
};

// Recalculates a view, or the grid control's own layout.
class TcxGridLayoutChange : public TcxCustomGridViewChange {
  BRI_CLASS(TcxGridLayoutChange, TcxCustomGridViewChange)
 public:
  explicit TcxGridLayoutChange(TcxCustomGridView* AGridView) : TcxCustomGridViewChange(AGridView) {}
  void Execute() override;
  bool IsCompatibleWith(TcxCustomGridChange* AChange) override;
};

class TcxGridSizeChange : public TcxCustomGridViewChange {
  BRI_CLASS(TcxGridSizeChange, TcxCustomGridViewChange)
 public:
  // The two flags come in the opposite order to those of SizeChanged and BoundsChanged, and since
  // both are bool the compiler does not notice a mix-up. SizeChanged(true, false), which means
  // view only and not keeping the master, corresponds to TcxGridSizeChange(view, false, true).
  TcxGridSizeChange(TcxCustomGridView* AGridView, bool AKeepMaster = false, bool AUpdateViewOnly = false)
      : TcxCustomGridViewChange(AGridView), keepMaster_(AKeepMaster), updateViewOnly_(AUpdateViewOnly) {}
  bool KeepMaster() const { return keepMaster_; }
  bool UpdateViewOnly() const { return updateViewOnly_; }
  void Execute() override;
  bool IsCompatibleWith(TcxCustomGridChange* AChange) override;
  // Overridden because two size changes of the same view can still differ in their flags, which
  // the base comparison cannot see.
  bool IsEqual(TcxCustomGridChange* AChange) override;

 private:
  bool keepMaster_;
  bool updateViewOnly_;
};

// Repaints a rectangle, a region or the whole site.
class TcxGridViewChange : public TcxCustomGridViewChange {
  BRI_CLASS(TcxGridViewChange, TcxCustomGridViewChange)
 public:
  // Leaves the region null, so a change made this way is described by its rectangle alone. The two
  // static makers cover the other forms.
  TcxGridViewChange(TcxCustomGridView* AGridView, const TRect& AUpdateBounds)
      : TcxCustomGridViewChange(AGridView), updateBounds_(AUpdateBounds) {}
  // The whole site.
  static TcxGridViewChange* CreateWhole(TcxCustomGridView* AGridView);
  // A copy of ARegion.
  static TcxGridViewChange* CreateWithRegion(TcxCustomGridView* AGridView, TcxRegion* ARegion);
  ~TcxGridViewChange() override;

  const TRect& UpdateBounds() const { return updateBounds_; }
  TcxRegion* UpdateRegion() const { return updateRegion_; }
  void Execute() override;
  bool IsCompatibleWith(TcxCustomGridChange* AChange) override;
  bool IsEqual(TcxCustomGridChange* AChange) override;

 private:
  TRect updateBounds_;
  // Null unless the change was made from a region. Then it is this object's private copy, so the
  // caller keeps the region it passed and may alter or free it while the change is still queued.
  TcxRegion* updateRegion_ = nullptr;
};

// The data side's change that a pending size change of its view gives way to; a table
// view rebuilds its records when it runs.
class TcxGridDataChange : public TcxCustomGridViewChange {
  BRI_CLASS(TcxGridDataChange, TcxCustomGridViewChange)
 public:
  explicit TcxGridDataChange(TcxCustomGridView* AGridView) : TcxCustomGridViewChange(AGridView) {}
  void Execute() override;
  // Among the changes declared here this is the one that overrides the question; the others keep
  // the answer of TcxCustomGridChange.
  bool IsLockable() override { return false; }
};

// ---------------------------------------------------------------------------------
// Handlers

class TcxGridViewHandler : public TcxInterfacedPersistent {
  // The common base of the controller, the painter, the view data, the view info and its cache.
  // The view is the only thing it stores, so a handler reaches its siblings through the view each
  // time and holds no pointer to them that could go stale when one is destroyed or made again.
  BRI_CLASS(TcxGridViewHandler, TcxInterfacedPersistent)
 public:
  explicit TcxGridViewHandler(TcxCustomGridView* AGridView);
  // Runs once the most derived constructor is done: a constructor cannot ask a
  // descendant for its classes.
  virtual void AfterConstruction() {}

  TcxCustomGridView* GetGridView() const { return gridView_; }
  // Null while the view is attached to no grid control, so callers have to test the answer before
  // using it.
  TcxCustomGrid* GetControl() const;
  TcxCustomGridController* GetController() const;
  TcxCustomDataController* GetDataController() const;
  TcxCustomGridPainter* GetPainter() const;
  TcxGridSite* GetSite() const;
  TcxCustomGridViewData* GetViewData() const;
  TcxCustomGridViewInfo* GetViewInfo() const;
  // The grid control's painter; the standard one without a grid control.
  TcxCustomLookAndFeelPainterClass GetLookAndFeelPainter() const;
  // Pairs with EndUpdate. The calls nest, so each BeginUpdate needs its own closing call, also on
  // the path an exception takes.
  void BeginUpdate();
  void EndUpdate();

 private:
  TcxCustomGridView* gridView_;
};

// Weak links to a view: its GridView becomes null when the view goes.
class TcxGridViewLink : public TObject {
  BRI_CLASS(TcxGridViewLink, TObject)
 public:
  TcxGridViewLink() = default;
  // The view keeps the addresses of its links in viewLinks_, which is how it can reach this field
  // and clear it. Holders test it for null before each use and do not cache the value.
  TcxCustomGridView* GridView = nullptr;
};

// Linked to the view for the length of a call out: an event handler may free the view.
class TcxGridViewGuard {
 public:
  // Make the guard on the stack before the event is fired and test Alive() first thing afterwards.
  // If the handler freed the view, even reading one of its fields is invalid, so the test must
  // come before any use of members.
  explicit TcxGridViewGuard(TcxCustomGridView* AView);
  ~TcxGridViewGuard();
  // Copying is ruled out because the view knows the link by its address inside this guard. A
  // copied link would be unknown to the view, would never be cleared, and would go on reporting a
  // view that is gone.
  TcxGridViewGuard(const TcxGridViewGuard&) = delete;
  TcxGridViewGuard& operator=(const TcxGridViewGuard&) = delete;
  bool Alive() const { return link_.GridView != nullptr; }

 private:
  TcxGridViewLink link_;
};

// ---------------------------------------------------------------------------------
// Views

using TcxGridViewGetStoredPropertiesEvent = TEvent<void(TcxCustomGridView* Sender, TStrings* AProperties)>;
using TcxGridViewGetStoredPropertyValueEvent =
    TEvent<void(TcxCustomGridView* Sender, const AnsiString& AName, Variant& AValue)>;
using TcxGridViewSetStoredPropertyValueEvent =
    TEvent<void(TcxCustomGridView* Sender, const AnsiString& AName, const Variant& AValue)>;

// Change kinds of the settings objects.
constexpr int vckPlain = 0, vckLayout = 1, vckSize = 2;

// Five makers are pure virtual: those of the controller, data controller, painter, view data and
// view info, so a concrete view must name these. The cache, the styles and the other settings have
// default makers that a view replaces when it needs more. Requests for change enter through
// Changed, LayoutChanged, SizeChanged, ViewChanged and InvalidateRect, and the settings objects
// use the first of these.
class TcxCustomGridView : public TcxControlChildComponent,
                          public IcxGridViewLayoutEditorSupport,
                          public IcxStoredParent,
                          public IcxStoredObject {
  BRI_CLASS(TcxCustomGridView, TcxControlChildComponent)
 public:
  // A concrete view's class getters cannot be asked from here, since during this constructor the
  // object is not yet of the derived class and the pure virtual getters have no body to run. The
  // handlers and settings therefore wait for CheckSubObjects.
  explicit TcxCustomGridView(TComponent* AOwner);
  // A clone of the class for the level: owned by the grid control's owner, attached to
  // the grid control, never written to a stream.
  static TcxCustomGridView* CreateClone(TClass AViewClass, TcxCustomGrid* AGrid);
  // Teardown that relies on overrides such as DestroyHandlers or DestroyOptions belongs here,
  // while the derived part still exists. Once this class's own destructor runs, virtual calls no
  // longer reach a descendant.
  void BeforeDestruction() override;
  ~TcxCustomGridView() override;

  void Assign(TPersistent* Source) override;
  void Loaded() override;
  // The VCL calls this with opRemove when a component is going away, which is the moment to drop
  // pointers to it. The settings objects are not components and get no such call themselves;
  // NotifyOptions passes the news on to them.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetName(const AnsiString& NewName) override;
  bool IsDestroying() override;
  void SetControl(TcxControl* Value) override;
  void Updating() override;
  void Updated() override;
  TComponent* GetParentComponent() const override;
  bool HasParent() const override;
  void SetParentComponent(TComponent* Value) override;
  // A view read inside a grid or a view repository joins it: a new view has no parent
  // to tell it so.
  void ReadState(TComponent* ReaderParent) override;

  // Handlers and settings, made on first use.
  TcxCustomGridController* Controller();
  TcxCustomDataController* DataController();
  TcxCustomGridPainter* Painter();
  TcxCustomGridViewData* ViewData();
  TcxCustomGridViewInfo* ViewInfo();
  TcxCustomGridViewInfoCache* ViewInfoCache();
  TcxCustomGridBackgroundBitmaps* BackgroundBitmaps();
  TcxCustomGridOptionsBehavior* OptionsBehavior();
  TcxCustomGridOptionsData* OptionsData();
  TcxCustomGridOptionsSelection* OptionsSelection();
  TcxCustomGridOptionsView* OptionsView();
  TcxCustomGridViewStyles* Styles();
  void SetBackgroundBitmaps(TcxCustomGridBackgroundBitmaps* Value);
  void SetOptionsBehavior(TcxCustomGridOptionsBehavior* Value);
  void SetOptionsData(TcxCustomGridOptionsData* Value);
  void SetOptionsSelection(TcxCustomGridOptionsSelection* Value);
  void SetOptionsView(TcxCustomGridOptionsView* Value);
  void SetStyles(TcxCustomGridViewStyles* Value);

  // The grid control the view is attached to, null when none.
  TcxCustomGrid* GetControl() const { return grid_; }
  TcxGridLevel* Level() const { return level_; }
  TcxGridViewRepository* Repository() const { return repository_; }
  // Just stores the pointer. It does not enter the view into the repository or take it out of the
  // former one, so that has to be done by whoever calls this.
  void SetRepository(TcxGridViewRepository* Value) { repository_ = Value; }
  TcxControl* StoringControl() const { return storingControl_; }
  const AnsiString& StoringName() const { return storingName_; }

  // Published settings.
  TDragMode DragMode();
  void SetDragMode(TDragMode Value);
  TComponent* PopupMenu();
  void SetPopupMenu(TComponent* Value);
  bool Synchronization() const;
  void SetSynchronization(bool Value);
  // This event and the ones that follow, up to OnStartDrag, have no field in this class, unlike
  // the three stored-property events further down. Reading one goes to another object, so none of
  // these getters is const.
  TNotifyEvent OnDblClick();
  void SetOnDblClick(TNotifyEvent Value);
  TDragDropEvent OnDragDrop();
  void SetOnDragDrop(TDragDropEvent Value);
  TDragOverEvent OnDragOver();
  void SetOnDragOver(TDragOverEvent Value);
  TEndDragEvent OnEndDrag();
  void SetOnEndDrag(TEndDragEvent Value);
  TKeyEvent OnKeyDown();
  void SetOnKeyDown(TKeyEvent Value);
  TKeyPressEvent OnKeyPress();
  void SetOnKeyPress(TKeyPressEvent Value);
  TKeyEvent OnKeyUp();
  void SetOnKeyUp(TKeyEvent Value);
  TMouseEvent OnMouseDown();
  void SetOnMouseDown(TMouseEvent Value);
  TMouseMoveEvent OnMouseMove();
  void SetOnMouseMove(TMouseMoveEvent Value);
  TMouseEvent OnMouseUp();
  void SetOnMouseUp(TMouseEvent Value);
  TMouseWheelEvent OnMouseWheel();
  void SetOnMouseWheel(TMouseWheelEvent Value);
  TMouseWheelUpDownEvent OnMouseWheelDown();
  void SetOnMouseWheelDown(TMouseWheelUpDownEvent Value);
  TMouseWheelUpDownEvent OnMouseWheelUp();
  void SetOnMouseWheelUp(TMouseWheelUpDownEvent Value);
  TStartDragEvent OnStartDrag();
  void SetOnStartDrag(TStartDragEvent Value);
  TcxGridViewGetStoredPropertiesEvent OnGetStoredProperties() const { return onGetStoredProperties_; }
  void SetOnGetStoredProperties(TcxGridViewGetStoredPropertiesEvent Value);
  TcxGridViewGetStoredPropertyValueEvent OnGetStoredPropertyValue() const { return onGetStoredPropertyValue_; }
  void SetOnGetStoredPropertyValue(TcxGridViewGetStoredPropertyValueEvent Value);
  TcxGridViewSetStoredPropertyValueEvent OnSetStoredPropertyValue() const { return onSetStoredPropertyValue_; }
  void SetOnSetStoredPropertyValue(TcxGridViewSetStoredPropertyValueEvent Value);
  // Design-time grouping of events; nothing reads them.
  TNotifyEvent DataControllerEvents() const { return spareEvent_; }
  // Shares spareEvent_ with SetStylesEvents, so assigning either property changes what both of
  // them answer.
  void SetDataControllerEvents(TNotifyEvent Value) { spareEvent_ = Value; }
  TNotifyEvent StylesEvents() const { return spareEvent_; }
  void SetStylesEvents(TNotifyEvent Value) { spareEvent_ = Value; }

  // Derived queries.
  TcxGridSite* GetSite();
  bool HasStoringName() const { return !storingName_.empty(); }
  bool IsPattern();
  bool IsDetail();
  TcxCustomGridView* GetMasterGridView();
  int GetMasterRecordIndex();
  int GetMasterGridRecordIndex();
  TcxCustomGridView* GetPatternGridView();
  bool IsMaster();
  bool IsFocusedView();
  bool IsDetailOf(TcxCustomGridView* AView);
  bool IsSynchronizable();
  // The VCL sets csLoading while the component is being read from a stream and clears it in
  // Loaded, so this tells values arriving from a form file from changes made afterwards.
  bool IsLoading() const { return ComponentState().Contains(csLoading); }
  // True while the view is taking over another view's settings. Writing them reports changes just
  // as a user's edit would, and this flag is what lets such changes be told apart and not sent
  // back to the view they came from.
  bool IsAssigningFromView() const { return assigningFromView_; }
  bool IsSynchronizing() const { return synchronizing_; }
  bool IsSynchronizationPending() const { return synchronizationPending_; }
  bool IsSynchronizationRequested() const { return synchronizationRequested_; }
  int UpdateLockCount() const { return update_.Count(); }

  // Change requests; each answers whether a change object was taken.
  void Changed(int AKind);
  bool LayoutChanged(bool AForThisView = true);
  // AUpdateViewOnly comes first here, as in BoundsChanged, while the constructor of
  // TcxGridSizeChange expects AKeepMaster first; the arguments have to be swapped when they are
  // passed on.
  bool SizeChanged(bool AUpdateViewOnly = false, bool AKeepMaster = false);
  bool ViewChanged();
  bool InvalidateRect(const TRect& R);
  bool AddChange(TcxCustomGridChange* AChange);

  // Locks are counted in update_: after two calls of BeginUpdate and one of EndUpdate,
  // UpdateLockCount() is still 1 and the view stays locked. Each call therefore needs exactly one
  // EndUpdate or CancelUpdate.
  void BeginUpdate();
  void EndUpdate();
  void CancelUpdate();

  void SetFocused(bool Value);
  void AddClone(TcxCustomGridView* AClone);
  void RemoveClone(TcxCustomGridView* AClone);
  // The cast is unchecked and Index runs from 0 to GetCloneCount() - 1. RemoveClone shortens the
  // list, so a loop that may lead to clones being freed has to run from the last index down.
  TcxCustomGridView* GetClone(int Index) const { return static_cast<TcxCustomGridView*>(clones_.Items(Index)); }
  int GetCloneCount() const { return clones_.Count(); }
  // Passes the view's settings on to its pattern or its clones (see the source).
  void NotifySynchronization(bool AMayPostpone);
  // Takes the source's settings, without echoing them back.
  void AssignFromView(TcxCustomGridView* ASource);

  // The view keeps the address that is passed, not a copy of the link. The link must stay where it
  // is until RemoveViewLink has been called or the view has gone.
  void AddViewLink(TcxGridViewLink* ALink);
  void RemoveViewLink(TcxGridViewLink* ALink);
  // Settings objects listed here are those that NotifyOptions can reach. The list does not own
  // them, so an object has to be taken out by RemoveOptions before it is freed.
  void AddOptions(TcxCustomGridOptions* AOptions);
  void RemoveOptions(TcxCustomGridOptions* AOptions);

  // Interfaces.
  void AssignLayout(TcxCustomGridView* ALayoutView) override;
  void PrepareLayoutView(TcxCustomGridView* /*ALayoutView*/) override {}
  void GetLayoutCustomizationFormButtonCaption(AnsiString& AText) override { AText.clear(); }
  bool HasLayoutCustomizationForm() override { return false; }
  void RunLayoutCustomizationForm(TcxCustomGridView* /*ALayoutView*/, TNotifyEvent /*AOnClosed*/) override {}
  // This and the interface methods after it merely forward to the protected methods with Stored in
  // their names. A descendant changes what is saved by overriding those, and code calling through
  // the interface or on the view itself then gets the same answer.
  TObject* CreateChild(const AnsiString& AObjectName, const AnsiString& AClassName) override {
    return CreateStoredObject(AObjectName, AClassName);
  }
  void DeleteChild(const AnsiString& AObjectName, TObject* AObject) override {
    DeleteStoredObject(AObjectName, AObject);
  }
  void GetChildrenNames(TStrings* AChildren) override { GetStoredChildren(AChildren); }
  AnsiString GetObjectName() override { return GetStoredObjectName(); }
  bool GetProperties(TStrings* AProperties) override { return GetStoredProperties(AProperties); }
  void GetPropertyValue(const AnsiString& AName, Variant& AValue) override { GetStoredPropertyValue(AName, AValue); }
  void SetPropertyValue(const AnsiString& AName, const Variant& AValue) override {
    SetStoredPropertyValue(AName, AValue);
  }

  virtual bool CanFocus();
  virtual bool GetGridTabStop();
  // Receives the old and the new count, so an override can tell the first visible child appearing
  // (0 to 1) from one more being added (1 to 2) without remembering the former count itself.
  virtual void LevelChildrenChanged(TcxGridLevel* /*AChildLevel*/, int /*AOldVisibleCount*/, int /*ANewVisibleCount*/) {
  }
  virtual bool CanProcessChanges();
  virtual bool IsVisibleFor(bool ALevelVisible);
  virtual bool IsControlFocused();
  virtual bool GetVisible();
  // False because the base view has no records that could show a detail. A view that can be a
  // master has to override this, or its details count as hidden.
  virtual bool IsDetailVisible(TcxCustomGridView* /*ADetailView*/) { return false; }
  virtual void ActiveChanged(bool AActive);
  virtual void SetLevel(TcxGridLevel* Value);
  virtual void UpdateSiteTabStop(bool AAllow);
  virtual void RestoreDefaults() {}
  virtual void BoundsChanged(bool AUpdateViewOnly = false, bool AKeepMaster = false);
  virtual void BeforeRestoring() {}
  // Runs the protected hook RestoringFinished, so an override that does not call this version also
  // drops the hook. It closes what BeforeRestoring opened, with the stored properties being set
  // between the two.
  virtual void AfterRestoring() { RestoringFinished(); }

  static void Publish(TPublisher<TcxCustomGridView>& p);

 protected:
  void CollectFakeComponentLinks(TList* AList) override;

  virtual AnsiString GetStoredObjectName();
  virtual bool GetStoredProperties(TStrings* AProperties);
  virtual void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue);
  virtual void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue);
  // Answers null, and GetStoredChildren below adds no names, so by default a view is stored as one
  // object without children. A view with stored children has to override both, as names that are
  // listed but cannot be created would be lost on restoring.
  virtual TObject* CreateStoredObject(const AnsiString& /*AObjectName*/, const AnsiString& /*AClassName*/) {
    return nullptr;
  }
  virtual void DeleteStoredObject(const AnsiString& AObjectName, TObject* AObject);
  virtual void GetStoredChildren(TStrings* /*AChildren*/) {}
  virtual void DoAssignLayout(TcxCustomGridView* /*ALayoutView*/) {}

  // Makes the objects through the class getters, and that is why it cannot be part of the
  // constructor. A maker gives back an object whose AfterConstruction has still to run, because
  // the handler's own constructor could not yet use its overrides.
  virtual void CreateHandlers();
  virtual void DestroyHandlers();
  virtual void ConnectDataController();
  virtual void CreateOptions();
  virtual void DestroyOptions();
  virtual void AssignDataController(TcxCustomGridView* ASource);
  virtual void DoAssign(TcxCustomGridView* ASource);
  virtual void AssignDataControllerSettings(TcxCustomGridView* ASource);
  virtual bool HasSizeChanges() { return false; }
  virtual void AfterAssign() {}
  virtual void DoLoaded();
  virtual void RefreshClones();
  virtual void RestoringFinished() {}
  virtual void UpdateControl(TcxUpdateControlInfo* /*AInfo*/) {}

  // What comes back is a function that makes the object, not the object itself, so asking for the
  // class has no side effect. The type is a plain function pointer, so it takes a static function
  // or a lambda that captures nothing.
  virtual TcxCustomGridControllerClass GetControllerClass() = 0;
  virtual TcxCustomDataControllerClass GetDataControllerClass() = 0;
  virtual TcxCustomGridPainterClass GetPainterClass() = 0;
  virtual TcxCustomGridViewDataClass GetViewDataClass() = 0;
  virtual TcxCustomGridViewInfoCacheClass GetViewInfoCacheClass();
  virtual TcxCustomGridViewInfoClass GetViewInfoClass() = 0;
  virtual TcxCustomGridBackgroundBitmapsClass GetBackgroundBitmapsClass();
  virtual TcxCustomGridOptionsBehaviorClass GetOptionsBehaviorClass();
  virtual TcxCustomGridOptionsDataClass GetOptionsDataClass();
  virtual TcxCustomGridOptionsSelectionClass GetOptionsSelectionClass();
  virtual TcxCustomGridOptionsViewClass GetOptionsViewClass();
  virtual TcxCustomGridViewStylesClass GetStylesClass();

  void SetStoringName(const AnsiString& Value) { storingName_ = Value; }
  void NotifyOptions(TComponent* AComponent, TOperation AOperation);
  void ClearViewLinks();
  // The view and its settings objects exist once this has run.
  void CheckSubObjects();
  // While this is false the handler and settings fields may still be null, so code that can run
  // early, such as notifications, should test it before touching them directly.
  bool SubObjectsCreated() const { return subObjectsCreated_; }

 private:
  // Friendship is not inherited: classes derived from these two do not get at the private members
  // through it.
  friend class TcxCustomGridOptionsBehavior;
  friend class TcxGridLevel;
  void SynchronizeFrom(TcxCustomGridView* ASource);
  void DoUpdateControl(TcxUpdateControlInfo* AInfo) { UpdateControl(AInfo); }
  // Leaves the master record's detail object that still names this clone.
  void DetachFromMasterRecord();

  bool assigningFromView_ = false;
  TcxCustomGridBackgroundBitmaps* backgroundBitmaps_ = nullptr;
  // Raw pointers that do not own the clones. A clone has to leave through RemoveClone before it is
  // destroyed, or the list would keep the address of a dead view.
  TList clones_;
  // This and the other handler and settings fields start as null and are filled on first use. Code
  // that merely wants to know whether an object exists must test the field, as calling
  // Controller() or one of its fellows would create it.
  TcxCustomGridController* controller_ = nullptr;
  TcxCustomDataController* dataController_ = nullptr;
  bool synchronizing_ = false;
  TcxGridLevel* level_ = nullptr;
  TList viewLinks_;
  TList options_;
  TcxCustomGridOptionsBehavior* optionsBehavior_ = nullptr;
  TcxCustomGridOptionsData* optionsData_ = nullptr;
  TcxCustomGridOptionsSelection* optionsSelection_ = nullptr;
  TcxCustomGridOptionsView* optionsView_ = nullptr;
  TcxCustomGridPainter* painter_ = nullptr;
  TcxCustomGridView* patternGridView_ = nullptr;
  TcxGridViewRepository* repository_ = nullptr;
  TcxControl* storingControl_ = nullptr;
  AnsiString storingName_;
  TcxCustomGridViewStyles* styles_ = nullptr;
  // Starts as true, so a view takes part in passing settings between pattern and clones unless
  // this is switched off.
  bool synchronization_ = true;
  bool synchronizationPending_ = false;
  bool synchronizationRequested_ = false;
  TUpdateCounter update_;
  TcxCustomGridViewData* viewData_ = nullptr;
  TcxCustomGridViewInfo* viewInfo_ = nullptr;
  TcxCustomGridViewInfoCache* viewInfoCache_ = nullptr;
  TcxGridViewGetStoredPropertiesEvent onGetStoredProperties_;
  TcxGridViewGetStoredPropertyValueEvent onGetStoredPropertyValue_;
  TcxGridViewSetStoredPropertyValueEvent onSetStoredPropertyValue_;
  TNotifyEvent spareEvent_;
  TcxCustomGrid* grid_ = nullptr;
  bool subObjectsCreated_ = false;
  bool destroyingView_ = false;
  // A clone's master view, which outlives it (its data controller frees its clones).
  TcxCustomGridView* cloneMaster_ = nullptr;
  bool freeingDataController_ = false;
};

// ---------------------------------------------------------------------------------
// Settings objects

class TcxCustomGridOptions : public TPersistent {
  BRI_CLASS(TcxCustomGridOptions, TPersistent)
 public:
  // A settings object belongs to one view for its whole life: there is a getter for the view but
  // no setter. Its setters report through Changed, which carries the news to that view.
  explicit TcxCustomGridOptions(TcxCustomGridView* AGridView);
  ~TcxCustomGridOptions() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;
  TcxCustomGridView* GetGridView() const { return gridView_; }
  // AKind is vckPlain, vckLayout or vckSize and decides how much is redone. A setter has to name
  // the strongest kind its value can cause: reporting a new height as vckPlain would repaint the
  // view and leave its layout as it was.
  virtual void Changed(int AKind);
  // Not the VCL's own Notification, since this is no component: the call is relayed by the view. A
  // descendant that keeps a pointer to a component has to override it and drop the pointer when
  // that component is removed.
  virtual void Notification(TComponent* /*AComponent*/, TOperation /*AOperation*/) {}

 private:
  TcxCustomGridView* gridView_;
};

class TcxCustomGridBackgroundBitmaps : public TcxCustomGridOptions {
  BRI_CLASS(TcxCustomGridBackgroundBitmaps, TcxCustomGridOptions)
 public:
  static constexpr int bbBackground = 0;

  explicit TcxCustomGridBackgroundBitmaps(TcxCustomGridView* AGridView) : TcxCustomGridOptions(AGridView) {}
  ~TcxCustomGridBackgroundBitmaps() override;
  void Assign(TPersistent* Source) override;

  // The own bitmap when it is not empty, else the style's.
  virtual TBitmap* GetBitmap(int Index);
  // The own bitmap object, made empty when missing.
  TBitmap* GetValue(int Index);
  // Copies the picture into the view's own bitmap, so the caller keeps ownership of Value.
  // GetValue creates the target when there is none yet, so there is an object to assign to even on
  // the first call.
  void SetValue(int Index, TBitmap* Value) { GetValue(Index)->Assign(Value); }
  TBitmap* Background() { return GetValue(bbBackground); }
  void SetBackground(TBitmap* Value) { SetValue(bbBackground, Value); }

  static void Publish(TPublisher<TcxCustomGridBackgroundBitmaps>& p);

 protected:
  // Translates a bitmap index into the index of the style that supplies the fallback. Index 0,
  // bbBackground, gives 0, which is also vsBackground; index 1 gives -1, meaning that no style
  // stands behind it. A descendant that adds bitmaps has to extend the mapping if they are to have
  // a fallback.
  virtual int GetBitmapStyleIndex(int Index) { return Index == bbBackground ? 0 : -1; }
  virtual TBitmap* GetDefaultBitmap(int Index);

 private:
  // Has the signature of a VCL change event. Background() hands out the bitmap object itself, so
  // it can be loaded or drawn on without passing through SetValue, and then the bitmap is the one
  // that has to report the change.
  void BitmapChanged(TObject* Sender);
  // Indexed by the bitmap constants and filled as bitmaps are asked for through GetValue, so code
  // that reads it directly has to expect a bitmap that is not there yet.
  std::vector<TBitmap*> bitmaps_;
};

class TcxCustomGridOptionsBehavior : public TcxCustomGridOptions {
  BRI_CLASS(TcxCustomGridOptionsBehavior, TcxCustomGridOptions)
 public:
  explicit TcxCustomGridOptionsBehavior(TcxCustomGridView* AGridView) : TcxCustomGridOptions(AGridView) {}
  void Assign(TPersistent* Source) override;
  // A clone answers its pattern's value.
  bool PostponedSynchronization();
  // Stores the value and reports no change, since it affects when settings are passed on and not
  // how the view looks. On a clone the stored value has no effect on what the getter answers,
  // because that comes from the pattern.
  void SetPostponedSynchronization(bool Value) { postponedSynchronization_ = Value; }

  static void Publish(TPublisher<TcxCustomGridOptionsBehavior>& p);

 private:
  bool postponedSynchronization_ = true;
};

class TcxCustomGridOptionsData : public TcxCustomGridOptions {
  BRI_CLASS(TcxCustomGridOptionsData, TcxCustomGridOptions)
 public:
  // Adds nothing to the base class; like the selection settings below, it gives concrete views a
  // type to derive from, whose maker they then return from the matching class getter.
  explicit TcxCustomGridOptionsData(TcxCustomGridView* AGridView) : TcxCustomGridOptions(AGridView) {}
};

class TcxCustomGridOptionsSelection : public TcxCustomGridOptions {
  BRI_CLASS(TcxCustomGridOptionsSelection, TcxCustomGridOptions)
 public:
  explicit TcxCustomGridOptionsSelection(TcxCustomGridView* AGridView) : TcxCustomGridOptions(AGridView) {}
};

class TcxCustomGridOptionsView : public TcxCustomGridOptions {
  BRI_CLASS(TcxCustomGridOptionsView, TcxCustomGridOptions)
 public:
  explicit TcxCustomGridOptionsView(TcxCustomGridView* AGridView) : TcxCustomGridOptions(AGridView) {}
  void Assign(TPersistent* Source) override;
  // Kept by the view's site.
  TScrollStyle ScrollBars();
  // There is no field for the value in this class, so it is written through to the site. Copying
  // these settings from another view therefore has to go through the two accessors.
  void SetScrollBars(TScrollStyle Value);

  static void Publish(TPublisher<TcxCustomGridOptionsView>& p);
};

class TcxCustomGridStyles : public TcxStyles {
  BRI_CLASS(TcxCustomGridStyles, TcxStyles)
 public:
  explicit TcxCustomGridStyles(TPersistent* AOwner) : TcxStyles(AOwner) {}
  // The owners of the assigned styles, each once, except the view's own owner.
  virtual void GetFakeComponentLinks(TList* AList);
  // Pure because the owner handed to the constructor can be any persistent object; only a
  // descendant knows the way from its owner to the view.
  virtual TcxCustomGridView* GetGridView() = 0;
  TcxCustomLookAndFeelPainterClass GetLookAndFeelPainter();

 protected:
  // Takes the place that Changed has for the other settings: styles descend from TcxStyles and not
  // from TcxCustomGridOptions, so a new style is reported along this path.
  void StyleChanged(int AIndex) override;
  void GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams) override;
};

class TcxCustomGridViewStyles : public TcxCustomGridStyles {
  BRI_CLASS(TcxCustomGridViewStyles, TcxCustomGridStyles)
 public:
  static constexpr int vsBackground = 0;

  // The view is passed on as the owner, and GetGridView recovers it from there. Since this is no
  // TcxCustomGridOptions it cannot be entered with AddOptions, so notifications sent to the listed
  // settings do not arrive here.
  explicit TcxCustomGridViewStyles(TcxCustomGridView* AGridView) : TcxCustomGridStyles(AGridView) {}
  void Assign(TPersistent* Source) override;
  // The cast is checked, so the answer is null if the owner is missing or is not a view.
  TcxCustomGridView* GetGridView() override { return dynamic_cast<TcxCustomGridView*>(GetOwner()); }
  TcxStyle* Background() { return GetStyleValue(vsBackground); }
  void SetBackground(TcxStyle* Value) { SetStyleValue(vsBackground, Value); }

  static void Publish(TPublisher<TcxCustomGridViewStyles>& p);

 protected:
  void GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams) override;
};

// ---------------------------------------------------------------------------------
// Cells

// The parameters of a cell's look; neither the bitmap nor the font is owned.
using TcxGridCellViewParams = TcxViewParameters;

// Whatever a view draws: bounds, look, text, mouse state and hit tests.
class TcxCustomGridCellViewInfo : public TObject, public IcxMouseTrackingAreaTest, public IcxCaptureHolder {
  // A cell is first placed by Calculate, then painted and hit-tested from the values kept at that
  // time. The virtual Get methods say what a cell should show, while the plain accessors such as
  // Text() and Borders() return what has been stored, so a change in the source of a value is not
  // seen there until the cell is recalculated.
  BRI_CLASS(TcxCustomGridCellViewInfo, TObject)
 public:
  TcxCustomGridCellViewInfo() = default;
  // A descendant that overrides BeforeDestruction has to make this call from its own destructor
  // too. At this point the derived part is gone and its override can no longer be reached; the
  // function's Once lets several destructors in the chain call it.
  ~TcxCustomGridCellViewInfo() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  // Mouse tracking and capture.
  void TrackedMouseLeave() override { MouseLeave(); }
  // Mouse tracking goes through PtInCaller, which falls back on PtInCell. An override of
  // PtInCaller can thus enlarge the area in which the mouse counts as still inside, without
  // changing where the cell can be hit.
  bool ContainsPoint(TPoint APoint) override { return PtInCaller(APoint); }
  void CaptureReleased() override { MouseCaptureLost(); }
  virtual void MouseCaptureLost();
  virtual void MouseLeave();
  virtual bool PtInCaller(TPoint P) { return PtInCell(P); }

  // A width or height of -1, which no real size can have, means that the caller gives none and the
  // cell's own measure is wanted. An explicit 0 is a real size and leaves the cell empty.
  virtual void Calculate(int ALeftBound, int ATopBound, int AWidth = -1, int AHeight = -1);
  void CalculateByRect(const TRect& ABounds);
  virtual void GetPaintBounds(TRect& R) { R = bounds_; }
  virtual TcxCustomGridHitTest* GetHitTest(TPoint P);
  virtual bool PtInCell(TPoint P);
  virtual void Update() { Invalidate(); }
  virtual bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift);
  virtual bool MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift);
  virtual bool MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift);
  // Without an argument the cell has its own canvas from GetCanvas() to draw on; passing one draws
  // the cell somewhere else with the same calculated look.
  virtual void Paint(TcxCanvas* ACanvas = nullptr);
  // Bounds are absolute and not relative to a parent cell, so moving a cell means shifting every
  // rectangle it has stored. An override that keeps further rectangles or child cells has to shift
  // them as well and call this version.
  virtual void Offset(int DX, int DY);
  // An override that caches values of its own has to clear them here and call this version, or the
  // cell is laid out again with old data.
  virtual void ResetCalculatedValues();
  virtual void Invalidate();
  // Moves the right edge and keeps the left one: with Left at 10, a Value of 50 puts Right at 60.
  // The stored content rectangle is not recalculated by this.
  virtual void SetWidth(int Value) { bounds_.Right = bounds_.Left + Value; }
  // Used with RestoreParams to change the look for a while and put it back. The copy shares the
  // bitmap and the font with the cell, as neither is owned, so both must live until the restore.
  virtual void SaveParams(TcxGridCellViewParams& AParams) { AParams = params_; }
  virtual void RestoreParams(const TcxGridCellViewParams& AParams) { params_ = AParams; }
  virtual bool GetVisible() { return visible_; }
  virtual int GetWidth() { return bounds_.Width(); }
  virtual int GetHeight() { return bounds_.Height(); }
  virtual TcxCanvas* GetCanvas() = 0;
  virtual TcxControl* GetControl() { return nullptr; }
  virtual TClass GetHitTestClass() = 0;
  virtual bool GetHotTrack() { return false; }
  virtual bool GetIsCheck() { return false; }
  virtual bool GetShowFocusRect() { return false; }
  virtual bool GetMultiLine() { return false; }
  // Answers the stored multiLine_ and not GetMultiLine(), so it is right only after the cell has
  // stored that value; before, it says false. An override lets a cell be measured on one line and
  // painted on several, or the reverse.
  virtual bool GetMultiLinePainting() { return multiLine_; }
  virtual bool GetShowEndEllipsis() { return false; }
  virtual AnsiString GetText() { return AnsiString(); }
  virtual TAlignment GetAlignmentHorz() { return taLeftJustify; }
  virtual TcxAlignmentVert GetAlignmentVert() { return vaTop; }
  virtual TBitmap* GetBackgroundBitmap() { return nullptr; }
  virtual bool HasBackgroundBitmap() { return GetBackgroundBitmap() != nullptr; }
  virtual TcxBorders GetBorders() { return TcxBorders(); }
  virtual TColor GetBorderColor(TcxBorder ASide) = 0;
  virtual int GetBorderWidth(TcxBorder ASide) = 0;
  virtual void GetBorderBounds(TcxBorder ASide, TRect& R);
  virtual void GetTextAreaBounds(TRect& R);
  virtual int GetLineHeight(TcxCustomGridViewInfo* AViewInfo, bool AFlag);
  // Both this and CanDraw follow GetVisible, so a hidden cell is neither hit nor painted.
  // Overriding one of them alone separates the two, for example for a cell that reacts to the
  // mouse without drawing anything.
  virtual bool CanBeHitTested() { return GetVisible(); }
  virtual bool CanDraw() { return GetVisible(); }
  virtual bool HasMouseCapture();
  virtual void SetMouseCapture(bool Value);
  virtual bool DoCustomDraw(TcxCanvas* ACanvas);
  virtual bool DoCustomDrawBackground(TcxCanvas* ACanvas);

  // Non-virtual.
  TcxButtonState GetButtonState() const { return ButtonStateOfCellState(state_); }
  // Gives a reference to the cell's own rectangle and not a copy. Take a copy if the old value is
  // still needed after the cell has been moved or recalculated.
  const TRect& GetContentBounds();
  TRect GetTextBounds();
  // Passing false asks for measuring and not for painting. The two can differ because a cell may
  // have other line settings for painting than for layout, see GetMultiLinePainting.
  int GetTextHeight() { return MeasureTextHeight(false); }
  int GetTextWidth();
  int GetTextCellHeight();
  int GetTextCellWidth();
  int GetContentHeight() { return GetContentBounds().Height(); }
  int GetContentWidth() { return GetContentBounds().Width(); }
  void SetState(TcxGridCellState Value);
  // Works out the look at most once between resets, remembered in paramsCalculated_. The separate
  // calculatingParams_ marks a calculation in progress, since GetViewParams runs code of a
  // descendant that may ask the same cell for its look again.
  void CalculateParamsIfNeeded();
  TcxTextFlags GetTextFlags(bool AForPainting);
  int MeasureTextHeight(bool AForPainting);
  void Recalculate();

  TcxGridCellState State() const { return state_; }
  const TRect& Bounds() const { return bounds_; }
  TcxBorders Borders() const { return borders_; }
  bool Calculated() const { return calculated_; }
  bool Destroying() const { return destroying_; }
  bool MultiLine() const { return multiLine_; }
  bool MultiLinePainting() const { return multiLinePainting_; }
  const AnsiString& Text() const { return text_; }
  TAlignment AlignmentHorz() const { return alignmentHorz_; }
  TcxAlignmentVert AlignmentVert() const { return alignmentVert_; }
  // Returns the stored look as it is and does not trigger its calculation, so
  // CalculateParamsIfNeeded has to come first.
  const TcxGridCellViewParams& Params() const { return params_; }
  // On a cell that is not const the compiler picks this overload, so the caller can change the
  // look in place. Such a change lasts until the look is calculated again.
  TcxGridCellViewParams& Params() { return params_; }
  // Sets the flag and nothing more: the cell is neither repainted nor laid out again. A descendant
  // that overrides GetVisible may also ignore the flag.
  void SetVisible(bool Value) { visible_ = Value; }

 protected:
  // Gets the bounds by reference, so an override can still adjust them before they are used any
  // further.
  virtual void AfterCalculateBounds(TRect& /*ABounds*/) {}
  virtual void AfterCustomDraw(TcxCanvas* ACanvas);
  virtual void BeforeCustomDraw(TcxCanvas* ACanvas);
  virtual void BeforeStateChange() {}
  virtual void CalculateContentBounds(TRect& R);
  virtual int CalculateHeight() = 0;
  virtual int CalculateWidth() = 0;
  virtual bool CaptureMouseOnPress() { return false; }
  virtual void Click() {}
  // True means that the cell has been drawn and the standard drawing is to be left out; false lets
  // it go on. CustomDrawBackground answers in the same way for the background alone.
  virtual bool CustomDraw(TcxCanvas* /*ACanvas*/) { return false; }
  virtual bool CustomDrawBackground(TcxCanvas* /*ACanvas*/) { return false; }
  virtual void CalculateParams();
  // Adds 4 pixels to the height of the text, so a text of 16 pixels makes a cell of 20. A cell
  // with thicker borders or other padding has to override this, or its text is cut off.
  virtual int GetCellHeight(int ATextHeight, bool /*AFlag*/) { return ATextHeight + 4; }
  virtual TcxCustomGridCellPainterClass GetPainterClass();
  virtual void GetViewParams(TcxGridCellViewParams& /*AParams*/) {}
  virtual bool HasCustomDraw() { return false; }
  virtual bool HasCustomDrawBackground() { return false; }
  virtual bool MatchesHitTest(TcxCustomGridHitTest* AHitTest);
  // Puts this cell into the shared hit test. An override has to call this version, because
  // otherwise ViewInfo would still name the cell of an earlier hit of the same class.
  virtual void InitHitTest(TcxCustomGridHitTest* AHitTest) { AHitTest->ViewInfo = this; }
  // A cell that looks the same in every state can answer false and so save a repaint each time the
  // mouse enters or leaves it.
  virtual bool InvalidateOnStateChange() { return true; }
  virtual void StateChanged();
  virtual void AfterStateChanged() {}

  TRect bounds_;

 private:
  // The drawing to run comes as a pointer to member, so the cell's custom drawing and that of its
  // background share the same steps around the call. Calling a virtual method through such a
  // pointer still reaches the override of the descendant.
  bool RunCustomDraw(TcxCanvas* ACanvas, bool (TcxCustomGridCellViewInfo::*ADraw)(TcxCanvas*));

  bool calculated_ = false;
  bool calculatingParams_ = false;
  TRect contentBounds_;
  TAlignment alignmentHorz_ = taLeftJustify;
  TcxAlignmentVert alignmentVert_ = vaTop;
  TcxBorders borders_;
  bool destroying_ = false;
  bool paramsCalculated_ = false;
  TcxGridCellState state_ = gcsNormal;
  AnsiString text_;
  bool visible_ = true;
  bool multiLine_ = false;
  bool multiLinePainting_ = false;
  TcxGridCellViewParams params_;
};

// A cell of a view: it belongs to the view info and shows a hint over cut-off text.
class TcxCustomGridViewCellViewInfo : public TcxCustomGridCellViewInfo {
  BRI_CLASS(TcxCustomGridViewCellViewInfo, TcxCustomGridCellViewInfo)
 public:
  // The cell keeps the view info for its whole life and gets its view, controller and painter
  // through it, so it must not be used once the view info is gone.
  explicit TcxCustomGridViewCellViewInfo(TcxCustomGridViewInfo* AGridViewInfo) : gridViewInfo_(AGridViewInfo) {}
  ~TcxCustomGridViewCellViewInfo() override;

  TcxCustomGridViewInfo* GridViewInfo() const { return gridViewInfo_; }
  TcxCustomGridView* GetGridView() const;
  TcxCustomGridController* GetController() const;
  TcxCustomLookAndFeelPainterClass GetLookAndFeelPainter() const;

  void Invalidate() override;
  TcxCanvas* GetCanvas() override;
  TcxControl* GetControl() override;
  void Update() override;
  bool MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) override;

  // A new layout can put another cell under a mouse that is not moving, and then no mouse message
  // arrives. A cell that answers true wants its hot state brought up to date as part of the
  // calculation.
  virtual bool UpdatesHotTrackOnCalculate() { return false; }
  // Hints are off unless a cell asks for them, which spares the others measuring their text
  // whenever the mouse moves.
  virtual bool HasHint() { return false; }
  virtual void GetCellBoundsForHint(TRect& R) { R = TRect(); }
  virtual void GetHintAreaBounds(TRect& R) { GetTextAreaBounds(R); }
  // AHintText, ATextRect and AIsMultiLine are results and are to be used only when the answer is
  // true. They match what the controller's ShowHint needs to place its window over the text.
  virtual bool NeedShowHint(TPoint AMousePos, AnsiString& AHintText, TRect& ATextRect, bool& AIsMultiLine);

 protected:
  void AfterCalculateBounds(TRect& ABounds) override;
  bool MatchesHitTest(TcxCustomGridHitTest* AHitTest) override;
  void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
  void CheckHint(TcxCustomGridHitTest* AHitTest);

 private:
  TcxCustomGridViewInfo* gridViewInfo_;
};

// Draws one cell: background, text, borders and the focus frame, with custom-draw points.
class TcxCustomGridCellPainter : public TObject {
  BRI_CLASS(TcxCustomGridCellPainter, TObject)
 public:
  // Borrows both the canvas and the cell, so the painter must not outlive either of them. A cell
  // names its painter through GetPainterClass, and a descendant changes a single stage by
  // overriding the matching Draw method.
  TcxCustomGridCellPainter(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo)
      : canvas_(ACanvas), viewInfo_(AViewInfo) {}
  virtual void Paint();

  TcxCanvas* Canvas() const { return canvas_; }
  TcxCustomGridCellViewInfo* ViewInfo() const { return viewInfo_; }

 protected:
  virtual void DrawFocusRect();
  virtual void BeforePaint() {}
  virtual void ExcludeFromClipping();
  virtual void DrawBackground();
  virtual bool DrawBackgroundBitmap(TcxCanvas* ACanvas, const TRect& R);
  virtual void DrawBorder(TcxBorder ABorder);
  virtual void DrawBorders();
  virtual void DrawContent();
  virtual void DoDrawFocusRect();
  virtual void DrawText();
  // Taking a cell's rectangle out of the clip region keeps whatever is painted later from drawing
  // over it. With false the area stays open, which is right when something else is meant to be
  // drawn on top.
  virtual bool ExcludeFromClipRect() { return false; }
  virtual bool IsBoundsVisible();
  virtual void PaintContent();
  // Whatever an override changes on the canvas here it has to put back in
  // UnprepareCanvasForDrawText, because the cells painted afterwards use the same canvas.
  virtual void PrepareCanvasForDrawText() {}
  virtual void UnprepareCanvasForDrawText() {}
  bool IsMainCanvas();

 private:
  TcxCanvas* canvas_;
  TcxCustomGridCellViewInfo* viewInfo_;
};

// ---------------------------------------------------------------------------------
// Records side, view info, painter and cache

class TcxCustomGridViewData : public TcxGridViewHandler {
  BRI_CLASS(TcxCustomGridViewData, TcxGridViewHandler)
 public:
  explicit TcxCustomGridViewData(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}
  // The record object that shows a record; the table view data makes them.
  virtual TcxCustomGridRecord* GetRecordByRecordIndex(int /*ARecordIndex*/) { return nullptr; }
};

class TcxCustomGridViewInfo : public TcxGridViewHandler {
  BRI_CLASS(TcxCustomGridViewInfo, TcxGridViewHandler)
 public:
  explicit TcxCustomGridViewInfo(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}
  // The site is made through the virtual GetSiteClass and CreateSite, so this has to wait until
  // the whole object exists. BeforeDestruction is the counterpart, for the same reason, while
  // overrides can still be reached.
  void AfterConstruction() override;
  void BeforeDestruction() override;
  ~TcxCustomGridViewInfo() override;

  virtual void CreateViewInfos() {}
  virtual void DestroyViewInfos(bool /*ARecreating*/) {}
  virtual void Recalculate();
  virtual TcxGridSiteClass GetSiteClass();
  virtual void AfterCalculating();
  // Refreshes the mouse position before any cell is placed, so that cells calculated afterwards
  // compare themselves with the current position. An override has to keep this call.
  virtual void BeforeCalculating() { UpdateMousePos(); }
  virtual void Calculate() {}
  // The client area is the whole of the view's bounds unless a concrete view takes off room for
  // its headers, footers or other parts.
  virtual void GetClientBounds(TRect& R) { R = bounds_; }
  virtual void CalculateHeight(const TPoint& AMaxSize, int& AHeight, bool& AFullyVisible);
  virtual void CalculateWidth(int AMaxWidth, int& AWidth);
  virtual void UpdateState() {}
  // Refuses a new calculation while one is running or the site is being shown or hidden. Both can
  // move or show windows, and Windows sends messages for that at once, so a request can arrive in
  // the middle of the first pass and find it half done.
  virtual bool CanRecalculate() { return !calculating_ && !updatingSiteVisibility_; }
  virtual TBitmap* GetBackgroundBitmap();
  virtual TColor GetBackgroundColor();
  virtual void AdjustHScrollBarBounds(TRect& /*R*/) {}
  virtual bool SuppressesSiteUpdate() { return suppressesSiteUpdate_; }
  virtual TcxCustomGridHitTest* InitHitTest(TcxCustomGridHitTest* AHitTest);
  virtual void UpdateSiteVisibility(bool AShow);
  virtual TcxCustomGridHitTest* GetHitTest(TPoint P);
  TcxCustomGridHitTest* GetHitTestAt(int X, int Y) { return GetHitTest(TPoint(X, Y)); }

  void MainCalculate(const TRect& ABounds);
  void MainCalculateInSite();
  void DoUpdateSiteVisibility(bool AShow);
  TcxCanvas* GetCanvas();
  int GetFontHeight(TFont* AFont);
  TRect GetClientBoundsCached();
  int GetClientWidth() { return GetClientBoundsCached().Width(); }
  bool IsSiteUpdateSuppressed();
  TWinControl* GetSiteParent();
  void UpdateMousePos();
  void AddHScrollBarHeight(int& AHeight);
  // Makes no check for duplicates: a cell added twice is in the list twice, and HasCellViewInfo
  // stays true until both entries are gone.
  void AddCellViewInfo(TcxCustomGridCellViewInfo* ACell) { cells_.Add(ACell); }
  // Compares addresses and never looks into the cell, so it may be asked about a cell that could
  // already have been freed. That makes it the test to do before using a cell pointer kept across
  // an event handler.
  bool HasCellViewInfo(TcxCustomGridCellViewInfo* ACell) const { return cells_.IndexOf(ACell) >= 0; }
  void RemoveCellViewInfo(TcxCustomGridCellViewInfo* ACell, bool AAll = false);

  const TRect& Bounds() const { return bounds_; }
  bool IsCalculating() const { return calculating_; }
  bool IsUpdatingSiteVisibility() const { return updatingSiteVisibility_; }
  TPoint MousePos() const { return mousePos_; }
  TcxGridSite* Site() const { return site_; }
  bool ClientBoundsAssigned() const { return clientBoundsAssigned_; }
  // The separate flag records that a value was set, because an empty rectangle is itself a
  // possible client area and could not stand for not yet calculated.
  void SetClientBounds(const TRect& Value) {
    clientBounds_ = Value;
    clientBoundsAssigned_ = true;
  }

 protected:
  virtual void CreateSite();
  virtual void DestroySite();
  void SetSuppressesSiteUpdate(bool Value) { suppressesSiteUpdate_ = Value; }

 private:
  TList cells_;
  TRect bounds_;
  TRect clientBounds_;
  bool clientBoundsAssigned_ = false;
  bool calculating_ = false;
  bool suppressesSiteUpdate_ = false;
  // Starts at the largest int in both directions. The right and bottom edges of a rectangle do not
  // belong to it, so no cell can contain this point and nothing looks hot before the first real
  // position is known.
  TPoint mousePos_{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
  // Null until CreateSite has run and again after DestroySite, so code that can run during
  // creation or destruction has to test it.
  TcxGridSite* site_ = nullptr;
  bool updatingSiteVisibility_ = false;
};

class TcxCustomGridPainter : public TcxGridViewHandler {
  BRI_CLASS(TcxCustomGridPainter, TcxGridViewHandler)
 public:
  explicit TcxCustomGridPainter(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}
  ~TcxCustomGridPainter() override;

  void MainPaint();
  TcxCanvas* GetCanvas();
  // These three act on the site and return nothing, whereas the view's ViewChanged and
  // InvalidateRect go through a change object that can be held back or merged with others. Code
  // that changes settings should use the view's methods.
  void Invalidate();
  void InvalidateRect(const TRect& R);
  void InvalidateRegion(TcxRegion* ARegion);
  virtual void PaintFocusRect(const TRect& R, bool AHideFocusRect);
  // What the parts leave of the view's bounds for the background; exists while painting.
  TcxRegion* BackgroundRegion() const { return backgroundRegion_; }

 protected:
  // Fills what is still left in backgroundRegion_, so the parts have to be drawn before it. A part
  // that draws without taking its area out of that region would be covered by the background.
  virtual void DrawBackground();
  virtual void Paint();
  virtual void BeforePaint();
  virtual void PaintContent() {}

 private:
  TcxRegion* backgroundRegion_ = nullptr;
  // The clip region that was in force before painting began, kept so that it can be put back at
  // the end and the canvas is left as it was found.
  TcxRegion* oldClipRegion_ = nullptr;
};

class TcxCustomGridViewInfoCache;

class TcxCustomGridViewInfoCacheItem : public TObject {
  BRI_CLASS(TcxCustomGridViewInfoCacheItem, TObject)
 public:
  TcxCustomGridViewInfoCacheItem(TcxCustomGridViewInfoCache* AOwner, int AIndex) : owner_(AOwner), index_(AIndex) {}
  // The base item holds no values. A descendant clears its own here and, when AKeepMaster is true,
  // leaves out those that belong to the master record itself.
  virtual void UnassignValues(bool /*AKeepMaster*/) {}
  TcxCustomGridViewInfoCache* Owner() const { return owner_; }
  int Index() const { return index_; }

 private:
  TcxCustomGridViewInfoCache* owner_;
  // Set at construction and without a setter, so an item has to stay at the place it was made for;
  // reordering the list would break the match between the two.
  int index_;
};

using TcxCustomGridViewInfoCacheItemClass = TcxCustomGridViewInfoCacheItem* (*)(TcxCustomGridViewInfoCache*, int);

class TcxCustomGridViewInfoCache : public TcxGridViewHandler {
  BRI_CLASS(TcxCustomGridViewInfoCache, TcxGridViewHandler)
 public:
  explicit TcxCustomGridViewInfoCache(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}
  ~TcxCustomGridViewInfoCache() override;

  virtual TcxCustomGridViewInfoCacheItemClass GetItemClass();
  virtual void UnassignValues(bool AKeepMaster);
  // Being const, it cannot fill an empty place, so a caller has to allow for an item that has not
  // been made. GetItemOrCreate is the one to use where an item is needed.
  TcxCustomGridViewInfoCacheItem* GetItem(int Index) const;
  TcxCustomGridViewInfoCacheItem* GetItemOrCreate(int Index);
  int Count() const { return items_.Count(); }
  void SetCount(int Value);
  void Clear();
  // Lets code called while the values are being cleared recognise that, so it does not start
  // another round or rely on values that are half gone.
  bool IsUnassigning() const { return unassigning_; }

 private:
  TList items_;
  bool unassigning_ = false;
};

// ---------------------------------------------------------------------------------
// Controller

class TcxGridDesignController : public TObject {
  BRI_CLASS(TcxGridDesignController, TObject)
 public:
  explicit TcxGridDesignController(TcxCustomGridController* AController) : controller_(AController) {}
  TcxCustomGridController* Controller() const { return controller_; }
  TObject* GetDesignObject(TObject* AObject);
  void UnselectObject(TObject* AObject);

 private:
  TcxCustomGridController* controller_;
};

class TcxCustomGridDragAndDropObject;

class TcxCustomGridController : public TcxGridViewHandler, public IcxMouseTrackingCaller {
  BRI_CLASS(TcxCustomGridController, TcxGridViewHandler)
 public:
  explicit TcxCustomGridController(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}
  // The design controller comes from the virtual GetDesignControllerClass, so it cannot be made in
  // the constructor, where a descendant's choice would not be seen.
  void AfterConstruction() override;
  ~TcxCustomGridController() override;

  void TrackedMouseLeave() override { MouseLeave(); }
  // An override has to call this version, or a hint stays on the screen after the mouse has left
  // the view.
  virtual void MouseLeave() { HideHint(); }
  virtual void AfterPaint();
  virtual void BeforeDeactivate() {}
  virtual void BeforePaint();
  virtual bool IsOwnHitTest(TcxCustomGridHitTest* AHitTest);
  virtual void DetailActivated(TcxCustomGridView* /*ADetailView*/) {}
  virtual void DoEnter() {}
  virtual void DoExit() {}
  virtual TcxGridDesignControllerClass GetDesignControllerClass();
  // At design time a place counts when a press there would start a drag-and-drop operation. The
  // navigator hit test inherits the null class, so it gives false, while a hit test that names a
  // class gives true.
  virtual bool IsDesignHitTest(TcxCustomGridHitTest* AHitTest) { return AHitTest->DragAndDropObjectClass() != nullptr; }
  virtual int GetMouseWheelScrollingKind() { return 0; }
  virtual TObject* GetPatternObject(TObject* AObject) { return AObject; }
  virtual bool AutoHidesScrollBar(TScrollBarKind /*AKind*/) { return false; }
  virtual bool MayFocus() { return true; }
  virtual void ViewDeactivated();
  virtual void ViewActivated();
  virtual void UpdateViewInfo();
  virtual void CancelMouseOperation() {}
  virtual TCursor GetCursorAt(int X, int Y);
  virtual bool IsFocused() { return false; }
  virtual void CalcScrollBarsParams() {}
  virtual bool ShowsAllData() { return true; }
  // APosition is passed by reference and is what the scroll bar takes over, so an override can
  // correct a position that is out of range by changing it.
  virtual void Scroll(TScrollBarKind /*AKind*/, TScrollCode /*ACode*/, int& /*APosition*/) {}
  // Two kinds of dragging run through this class. The methods with DragAndDrop in their names
  // serve the library's own operations inside the site, in the order CanStartDragAndDrop,
  // BeginDragAndDrop, any number of DragAndDropMove and one DragAndDropEnd. StartDrag, DragOver,
  // DragDrop and EndDrag serve the VCL's dragging between controls.
  virtual void BeginDragAndDrop() {}
  virtual void DragAndDropMove(TPoint /*P*/, bool& /*Accepted*/) {}
  virtual void DragAndDropEnd(bool /*Accepted*/) {}
  virtual bool CanStartDragAndDrop(TPoint P);
  virtual void BeforeStartDrag() {}
  virtual bool AllowAutoDragAt(int /*X*/, int /*Y*/) { return true; }
  virtual void DragDrop(TObject* /*Source*/, int /*X*/, int /*Y*/) {}
  virtual void DragOver(TObject* /*Source*/, int /*X*/, int /*Y*/, TDragState /*State*/, bool& /*Accept*/) {}
  // Pure like GetDragImagesSize, although HasDragImages says false by default, so a controller
  // without drag images still has to implement both.
  virtual void PaintDragImage(TcxCanvas* ACanvas, const TRect& R) = 0;
  virtual void EndDrag(TObject* /*Target*/, int /*X*/, int /*Y*/) {}
  virtual TSize GetDragImagesSize() = 0;
  virtual bool HasDragImages() { return false; }
  // By VCL convention the handler may put a drag object of its own into the reference; leaving it
  // null gives the default one.
  virtual void StartDrag(TDragObject*& /*ADragObject*/) {}
  virtual bool IsParentFormActive();
  virtual TClass GetHintWindowClass();
  // Key goes on by reference, and by VCL convention a handler sets it to 0 to mark it as used up.
  // Code that runs after KeyDown has to look at Key again and not at a copy taken before.
  virtual void DoKeyDown(Word& Key, TShiftState Shift) { KeyDown(Key, Shift); }
  virtual void KeyDown(Word& /*Key*/, TShiftState /*Shift*/) {}
  virtual void KeyPress(char& /*Key*/) {}
  virtual void KeyUp(Word& /*Key*/, TShiftState /*Shift*/) {}
  virtual void MouseDown(TMouseButton AButton, TShiftState AShift, int X, int Y);
  virtual void MouseMove(TShiftState AShift, int X, int Y);
  virtual void MouseUp(TMouseButton AButton, TShiftState AShift, int X, int Y);
  virtual void WndProc(TMessage& /*Message*/) {}

  TcxCustomGridDragAndDropObject* GetDragAndDropObject();
  bool IsDragAndDropInProcess();
  TcxCustomGridCellViewInfo* GetMouseCaptureViewInfo();
  void SetDragAndDropObjectClass(TClass Value);
  void UpdateScrollBars();

  // Hints over cut-off texts; ATextRect and AHintArea in site coordinates.
  void ShowHint(const TRect& AHintArea, const TRect& ATextRect, TFont* AFont, bool AIsMultiLine,
                const AnsiString& AText);
  void HideHint();
  TRect CalculateHintWindowRect(const TRect& ATextRect, bool AIsMultiLine, const AnsiString& AText);
  THintWindow* HintWindow() const { return hintWindow_; }
  bool IsHintShown() const;
  bool DoubleClick() const { return doubleClick_; }
  TcxGridDesignController* DesignController() const { return designController_; }

 private:
  void HintTimerHandler(TObject* Sender);

  TcxGridDesignController* designController_ = nullptr;
  TTimer* hintTimer_ = nullptr;
  TRect hintTextRect_;
  THintWindow* hintWindow_ = nullptr;
  bool doubleClick_ = false;
};

// One drag-and-drop operation inside a site.
class TcxCustomGridDragAndDropObject : public TcxDragAndDropObject {
  BRI_CLASS(TcxCustomGridDragAndDropObject, TcxDragAndDropObject)
 public:
  explicit TcxCustomGridDragAndDropObject(TComponent* AControl) : TcxDragAndDropObject(AControl) {}
  TcxCustomGridView* GetGridView() const;
  TcxCustomGridController* GetController() const;
  TPoint SourcePoint() const { return sourcePoint_; }
  virtual void AfterPaint() { SetDirty(false); }
  // Sets the dirty flag that AfterPaint clears, so it is true just for the length of a repaint
  // during the drag. An override of either method has to call its base version, or the flag stays
  // in the wrong state.
  virtual void BeforePaint() { SetDirty(true); }
  // Needed as a second step because the constructor is given the control alone. The hit test in
  // AParams is a shared object that the next request overwrites, so an override has to copy what
  // it needs and not keep the pointer.
  virtual void Init(TPoint P, TcxCustomGridHitTest* /*AParams*/) { sourcePoint_ = P; }

 protected:
  void AfterDragAndDrop(bool Accepted) override;

 private:
  TPoint sourcePoint_;
};

// ---------------------------------------------------------------------------------
// Site

// The window of one view: painting goes to the painter, input to the controller.
class TcxGridSite : public TcxControl {
  BRI_CLASS(TcxGridSite, TcxControl)
 public:
  // The message that brings the view up to date with the site's bounds.
  static constexpr UINT CXM_UPDATEBOUNDS = WM_USER + 1;
  // Where a site that must leave the screen while it may hold the focus is parked.
  static constexpr int ParkedLeft = 30000;

  explicit TcxGridSite(TcxCustomGridViewInfo* AViewInfo);
  // Called here as well as in the base destructors because here the object is still a complete
  // site, so the BeforeDestruction of this class is the one that runs.
  ~TcxGridSite() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  TcxCustomGridViewInfo* ViewInfo() const { return viewInfo_; }
  TcxCustomGridView* GetGridView() const;
  TcxCustomGrid* GetContainer() const;
  TcxCustomGridController* GetController() const;
  TcxCustomGridPainter* GetPainter() const;
  // Looks at the left edge alone. A parked site is moved out of view and not hidden, because
  // Windows takes the focus away from a window that is hidden.
  bool IsParked() const { return Left() == ParkedLeft; }
  int ClientWidthCached() const { return clientWidth_; }
  int ClientHeightCached() const { return clientHeight_; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void SetFocus() override;
  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;
  bool IsFocused() override;
  bool IsDesigning() override;
  bool CanFocusOnChildClick() override;
  TRect GetHScrollBarBounds() override;
  void UpdateScrollBars() override;
  void UpdateTabStopFromLevel();
  // The message is posted and not sent, so the view is brought up to date after the message now
  // being handled is finished, and not while the window is still being moved or sized.
  void PostUpdateBounds();
  // Starts the library's drag and drop with the object the controller has prepared.
  void BeginDragAndDrop() { DragAndDropBegin(); }

 protected:
  void Paint() override;
  // In the VCL this asks the parent to align its controls again. Left empty, a site that is moved
  // or resized by its view does not set off a new alignment of the control it sits in, which could
  // move it once more.
  void RequestAlign() override {}
  void BoundsChanged() override;
  void CalcScrollBarsParams() override;
  void Scroll(TScrollBarKind AKind, TScrollCode ACode, int& APosition) override;
  bool AutoHidesScrollBar(TScrollBarKind AKind) override;
  int GetMouseWheelScrollingKind() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DoEnter() override;
  void DoExit() override;
  bool MayFocus() override;
  void FocusChanged() override;
  // This and the other input methods hand the event to the view's controller. Its handlers may run
  // user code that frees the view and this window with it, so nothing of the site may be touched
  // after such a call without a check.
  void BeforeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseLeave(TControl* AControl) override;
  void CancelMouseOperation() override;
  bool AllowUnfocusedMouseDown() override;
  TCursor GetCursorAt(int X, int Y) override;
  bool AllowDesignMouseAt(int X, int Y, TShiftState AShift) override;
  bool AllowAutoDragAtDesignTime(int /*X*/, int /*Y*/) override { return false; }
  bool AllowAutoDragAt(int X, int Y) override;
  void DoStartDrag(TDragObject*& DragObject) override;
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, int X, int Y) override;
  void DoEndDrag(TObject* Target, int X, int Y) override;
  void PaintDragImage(TcxCanvas* ACanvas, const TRect& R) override;
  TSize GetDragImagesSize() override;
  bool HasDragImages() override;
  bool CanStartDragAndDrop(TPoint P) override;
  void DragAndDropBegin() override;
  void DragAndDropMove(TPoint P, bool& Accepted) override;
  void DragAndDropEnd(bool Accepted) override;

 private:
  void UpdateSize();

  // Not owned: the view info owns the site and destroys it, so this pointer stays good for as long
  // as the site is in normal use.
  TcxCustomGridViewInfo* viewInfo_;
  // The client size as last recorded, together with clientHeight_, so a new size can be compared
  // with the one the view was last laid out for.
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  // Showing or hiding a scroll bar changes the client area, which in turn asks for the scroll bars
  // to be updated. The flag marks that this is already going on and so keeps the two from calling
  // each other without end.
  bool updatingScrollBars_ = false;
};

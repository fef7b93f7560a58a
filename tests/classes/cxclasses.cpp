/*
 * Gives a sweep over classes what it needs to handle grid views and editors: small concrete
 * classes derived from the table view and its parts, lists of class references, and a function
 * that puts a view on a form. The view names its item class and its view data class, and the view
 * data in turn names the record class. PlaceCxView takes a class and either builds a grid, a
 * level, the view and an item around it, or returns null when the class needs no such setting.
 */
#include "tests/classes/cxclasses.h"

#include "cx/base/cxLookAndFeels.h"
#include "cx/base/cxPC.h"
#include "cx/base/cxScrollBar.h"
#include "cx/base/cxStyles.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCalendar.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCheckListBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxHyperLinkEdit.h"
#include "cx/editors/popup/cxImage.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxLookupDBGrid.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxButtonEdit.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxListBox.h"
#include "cx/editors/text/cxMaskEdit.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxTextEdit.h"
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "cx/gridviews/cxGridLevel.h"
#include "cx/gridviews/filter/cxFilterControl.h"
#include "platform/vcl/controls.h"

namespace classtest {
namespace {

class TSweptTableItem : public TcxCustomGridTableItem {
  BRI_CLASS(TSweptTableItem, TcxCustomGridTableItem)
 public:
  explicit TSweptTableItem(TComponent* AOwner) : TcxCustomGridTableItem(AOwner) {}
};

class TSweptRecord : public TcxCustomGridRecord {
  BRI_CLASS(TSweptRecord, TcxCustomGridRecord)
 public:
  using TcxCustomGridRecord::TcxCustomGridRecord;
  // Collapse and Expand do nothing, so a record here has no expanded state to keep.
  void Collapse(bool) override {}
  void Expand(bool) override {}
  bool HasCells() override { return true; }
};

class TSweptViewData : public TcxCustomGridTableViewData {
  BRI_CLASS(TSweptViewData, TcxCustomGridTableViewData)
 public:
  explicit TSweptViewData(TcxCustomGridView* AView) : TcxCustomGridTableViewData(AView) {}
  // Ordinary rows and the new item row share one record class, whatever the row info says.
  TcxCustomGridRecordClass GetRecordClass(const TcxRowInfo&) override { return GetNewItemRecordClass(); }
  TcxCustomGridRecordClass GetNewItemRecordClass() override {
    // The record class is a function that makes a record, not a class reference. It passes its
    // three arguments straight to the inherited constructors and hands the new record to whoever
    // called it.
    return [](TcxCustomGridTableViewData* D, const TcxRowInfo& I, int N) -> TcxCustomGridRecord* {
      return new TSweptRecord(D, I, N);
    };
  }
};

class TSweptTableView : public TcxCustomGridTableView {
  BRI_CLASS(TSweptTableView, TcxCustomGridTableView)
 public:
  explicit TSweptTableView(TComponent* AOwner) : TcxCustomGridTableView(AOwner) {}
  // Makes the view's items TSweptTableItem, a type that can be created.
  TClass GetItemClass() override { return TSweptTableItem::StaticClass(); }

 protected:
  TcxCustomGridViewDataClass GetViewDataClass() override {
    return cxClassRef<TcxCustomGridViewDataClass, TSweptViewData>;
  }
};
// The view is created through its class reference, where the compiler cannot see the concrete
// type. Should a base class gain a pure virtual method, the build stops here with a clear cause.
static_assert(!std::is_abstract_v<TSweptTableView> && !std::is_abstract_v<TSweptTableItem>);

// The same view, which the sweep leaves on the form outside any grid: it is written as
// a component of the form and read back before anything makes its settings.
class TSweptFreeTableView : public TSweptTableView {
  // A class of its own, though it adds no behaviour, so that PlaceCxView can tell it from the view
  // that goes into a grid.
  BRI_CLASS(TSweptFreeTableView, TSweptTableView)
 public:
  explicit TSweptFreeTableView(TComponent* AOwner) : TSweptTableView(AOwner) {}
};

}  // namespace

std::vector<TClass> CxViewClasses() {
  // The item class is listed too, although it is no view; PlaceCxView returns null for it.
  return {TSweptTableView::StaticClass(), TSweptFreeTableView::StaticClass(), TSweptTableItem::StaticClass()};
}

TComponent* PlaceCxView(TClass cls, TComponent* form) {
  // The second test is needed because the free view derives from TSweptTableView and so passes the
  // first. TSweptTableView itself does not inherit from the free view and goes on to be placed.
  if (!cls->InheritsFrom(TcxCustomGridView::StaticClass()) || cls->InheritsFrom(TSweptFreeTableView::StaticClass()))
    return nullptr;
  // The form owns the grid, the level and the view, so the plain pointers need no release here.
  // The names are fixed, and since names must be unique within an owner, a form can take one such
  // grid.
  auto* grid = new TcxGrid(form);
  grid->SetName("SweptGrid");
  // The form arrives as a TComponent but has to be a windowed control to be a parent.
  grid->SetParent(As<TWinControl>(form));
  auto* level = new TcxGridLevel(form);
  level->SetName("SweptLevel");
  // The level joins the grid before it receives the view, so the view is attached to a level that
  // already has its place in a grid.
  grid->Levels()->AddLevel(level);
  auto* view = As<TcxCustomGridView>(cls->NewInstance(form));
  level->SetGridView(view);
  // Only table views have items, hence the cast; another kind of view is placed without one. The
  // item gets a name, as the grid and the level do, while the view is returned without one.
  if (auto* table = dynamic_cast<TcxCustomGridTableView*>(view)) table->CreateItem()->SetName("SweptItem");
  return view;
}

std::vector<TClass> UnregisteredCxClasses() {
  // Only class references are returned and nothing is created. Controls stand beside components
  // that are not controls, such as the repositories and the style controller, so a user of the
  // list must not assume that an entry can be given a parent.
  return {TcxTextEdit::StaticClass(),
          TcxMaskEdit::StaticClass(),
          TcxMemo::StaticClass(),
          TcxButtonEdit::StaticClass(),
          TcxComboBox::StaticClass(),
          TcxPopupEdit::StaticClass(),
          TcxCheckBox::StaticClass(),
          TcxImage::StaticClass(),
          TcxDateEdit::StaticClass(),
          TcxSpinEdit::StaticClass(),
          TcxLookupComboBox::StaticClass(),
          TcxCalcEdit::StaticClass(),
          TcxRadioGroup::StaticClass(),
          TcxTimeEdit::StaticClass(),
          TcxCheckListBox::StaticClass(),
          TcxImageComboBox::StaticClass(),
          TcxCurrencyEdit::StaticClass(),
          TcxHyperLinkEdit::StaticClass(),
          TcxListBox::StaticClass(),
          TcxPageControl::StaticClass(),
          TcxTabSheet::StaticClass(),
          TcxEditStyleController::StaticClass(),
          TcxEditRepository::StaticClass(),
          TcxStyleRepository::StaticClass(),
          TcxLookAndFeelController::StaticClass(),
          TcxScrollBar::StaticClass(),
          TcxFilterControl::StaticClass(),
          TcxLookupDBGrid::StaticClass(),
          TcxClock::StaticClass()};
}

}  // namespace classtest

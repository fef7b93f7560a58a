/*
 * Runs a text search in a grid from a small form. ShowGridFindDialog makes the form on first use
 * and keeps it in FindDialogForm for later calls; Execute then ties it to a grid and fills the
 * column list. bFindClick turns the boxes into options, direction and range for the grid's
 * LocateText. FirstTry links the steps: Execute and changes of the text or column set it, a hit
 * clears it, and it decides how the direction "all" is sent.
 */
#include "grid/dialogs/finddlg.h"

#include "grid/base/memtable.h"
#include "grid/dbgrid/dbgridcolumns.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/editors/dbcheckboxeh.h"
#include "grid/editors/dbcomboboxeh.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

const char* const SFindAllColumns = "<All>";

TDBGridEhFindDlg* FindDialogForm = nullptr;

// Must run before the form is created, so that its component classes can be found by name; later
// calls do nothing.
static void RegisterFindDialogClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDBCtrlsEhClasses();
  RegisterClasses({TDBGridEhFindDlg::StaticClass(), TLabel::StaticClass(), TButton::StaticClass()});
}

void TDBGridEhFindDlg::Publish(TPublisher<TDBGridEhFindDlg>& p) {
  using C = TDBGridEhFindDlg;
  p.Field("Label1", &C::Label1);
  p.Field("cbText", &C::cbText);
  p.Field("Label2", &C::Label2);
  p.Field("cbFindIn", &C::cbFindIn);
  p.Field("cbMatchType", &C::cbMatchType);
  p.Field("cbMatchinType", &C::cbMatchinType);
  p.Field("Label3", &C::Label3);
  p.Field("cbFindDirection", &C::cbFindDirection);
  p.Field("cbCharCase", &C::cbCharCase);
  p.Field("cbUseFormat", &C::cbUseFormat);
  p.Field("Label4", &C::Label4);
  p.Field("dbcTreeFindRange", &C::dbcTreeFindRange);
  p.Field("bFind", &C::bFind);
  p.Field("bCancel", &C::bCancel);
  p.Method("FormCreate", &C::FormCreate);
  p.Method("FormDestroy", &C::FormDestroy);
  p.Method("FormKeyDown", &C::FormKeyDown);
  p.Method("bFindClick", &C::bFindClick);
  p.Method("bCancelClick", &C::bCancelClick);
  p.Method("cbFindInChange", &C::cbFindInChange);
  p.Method("cbTextChange", &C::cbTextChange);
}

TDBGridEhFindDlg::~TDBGridEhFindDlg() {
  BeforeDestructionOnce();
  if (FindDialogForm == this) FindDialogForm = nullptr;
}

void TDBGridEhFindDlg::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  // A grid freed while the dialog stays open is searched no more.
  if (Operation == opRemove && AComponent == Grid) Grid = nullptr;
}

// Keeps the full height, because Execute shrinks the form for grids without a tree and needs this
// value to grow it again.
void TDBGridEhFindDlg::FormCreate(TObject*) { DesignHeight = Height(); }

void TDBGridEhFindDlg::Execute(TCustomDBGridEh* AGrid, const AnsiString& Text, bool Modal) {
  TDataSet* ds = AGrid && AGrid->DataSource() ? AGrid->DataSource()->DataSet() : nullptr;
  // The tree range box is shown only for an active data set whose memory table is a tree list;
  // otherwise the form is cut off just above the box.
  const bool tree = ds && ds->Active() && AGrid->MemTable() && AGrid->MemTable()->MemTableIsTreeList();
  if (tree) {
    SetHeight(DesignHeight);
  } else {
    SetClientHeight(dbcTreeFindRange->Top());
  }
  Label4->SetVisible(tree);
  dbcTreeFindRange->SetVisible(tree);

  cbText->SetText(Text);
  // The free notification follows the grid in use, so that Notification can clear the pointer when
  // that grid goes.
  if (Grid && Grid != AGrid) Grid->RemoveFreeNotification(this);
  Grid = AGrid;
  if (Grid) Grid->FreeNotification(this);
  FillFindInList();
  int found = -1;
  if (Grid) {
    const int cur = Grid->GetCurrentColumnIndex();
    if (cur >= 0 && cur < Grid->Columns()->Count()) {
      const AnsiString caption = Grid->Columns()->GetColumn(cur)->Title()->Caption();
      // The last entry is "<All>" and is left out: with three columns the loop tries 0 to 2 and
      // entry 3 is the fallback below.
      for (int i = 0; i + 1 < cbFindIn->Items()->Count() && found < 0; ++i)
        if (cbFindIn->Items()->Strings(i) == caption) found = i;
    }
  }
  cbFindIn->SetItemIndex(found >= 0 ? found : cbFindIn->Items()->Count() - 1);
  FirstTry = true;
  // ShowModal raises on a form that is already visible, so an open dialog is closed before it is
  // shown again.
  if (Visible()) Close();
  SetActiveControl(cbText);
  if (Modal) {
    SetFormStyle(fsNormal);
    ShowModal();
  } else {
    SetFormStyle(fsStayOnTop);
    Show();
    if (CanFocus()) SetFocus();
  }
}

void TDBGridEhFindDlg::FillFindInList() {
  // The handler is detached while the list is rebuilt, and Finally puts it back even if filling
  // fails.
  const TNotifyEvent change = cbFindIn->OnChange;
  cbFindIn->OnChange = nullptr;
  auto attach = Finally([&] { cbFindIn->OnChange = change; });
  TStrings* items = cbFindIn->Items();
  items->Clear();
  if (Grid) {
    TColumnsEhList* visible = Grid->VisibleColumns();
    for (int i = 0; i < visible->Count(); ++i)
      items->AddObject(visible->Items(i)->Title()->Caption(), visible->Items(i));
  }
  // Must stay the last entry: Execute and bFindClick know it by its position, not by its text.
  items->Add(SFindAllColumns);
  cbFindIn->KeyItems()->Assign(items);
}

void TDBGridEhFindDlg::cbFindInChange(TObject* Sender) {
  if (cbFindIn->ItemIndex() < 0) cbFindIn->SetItemIndex(cbFindIn->Items()->Count() - 1);
  cbTextChange(Sender);
}

void TDBGridEhFindDlg::bFindClick(TObject*) {
  // The key state is negative while Ctrl is held down, which reverses the search.
  const bool reverse = GetKeyState(VK_CONTROL) < 0;
  if (cbText->Items()->IndexOf(cbText->Text()) < 0) cbText->Items()->Add(cbText->Text());
  if (!Grid || !Grid->DataSource() || !Grid->DataSource()->DataSet() || !Grid->DataSource()->DataSet()->Active())
    return;
  const int last = cbFindIn->Items()->Count() - 1;
  const bool all = cbFindIn->ItemIndex() == last || cbFindIn->ItemIndex() < 0;
  Byte options = 0;
  if (!cbCharCase->Checked()) options |= ltoIgnoreCase;
  if (cbUseFormat->Checked()) options |= ltoDisplayedText;
  if (all) options |= ltoAllColumns;
  const AnsiString dir = cbFindDirection->Text();
  int direction = dir == "Up" ? ltdUp : dir == "Down" ? ltdDown : ltdAll;
  // Ctrl turns up into down, and both down and all into up. Without Ctrl, "all" is sent as such
  // until the first hit and as down after it.
  if (reverse) direction = direction == ltdUp ? ltdDown : ltdUp;
  if (!FirstTry && direction == ltdAll) direction = ltdDown;
  const int match = cbMatchinType->ItemIndex();
  const int range = dbcTreeFindRange->ItemIndex();
  AnsiString fieldName;
  if (!all)
    if (auto* c = dynamic_cast<TColumnEh*>(cbFindIn->Items()->Objects(cbFindIn->ItemIndex())))
      fieldName = c->FieldName();
  // A match type or range outside its known values falls back to a default. A miss leaves FirstTry
  // as it was.
  if (Grid->LocateText(fieldName, cbText->Text(), options, direction,
                       match >= ltmAnywhere && match <= ltmBeginning ? match : ltmAnywhere,
                       range >= 0 && range <= 3 ? range : 0))
    FirstTry = false;
}

void TDBGridEhFindDlg::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key != VK_RETURN && Key != VK_ESCAPE) return;
  // The focused control has first claim on Enter and Escape, as an open drop-down list may need
  // them.
  if (TWinControl* active = ActiveControl())
    if (active->Perform(CM_WANTSPECIALKEY, Key, 0) != 0) return;
  if (Key == VK_ESCAPE) {
    // In a modal dialog Escape is not consumed here and Key keeps its value.
    if (!FormState().Contains(fsModal)) {
      Close();
      Key = 0;
    }
  } else {
    bFindClick(this);
    Key = 0;
  }
  cbText->SetModified(false);
}

void ShowGridFindDialog(TCustomDBGridEh* Grid, const AnsiString& Text, const AnsiString&, TStrings*, bool Modal) {
  RegisterFindDialogClasses();
  if (!FindDialogForm) FindDialogForm = TCustomForm::Create<TDBGridEhFindDlg>(Application);
  FindDialogForm->Execute(Grid, Text, Modal);
}

// A grid column's settings: assigned values and their defaults, field binding, widths,
// streaming and lifecycle.
#include "grid/base/memtable.h"
#include "grid/base/popuplists.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/indicatormenu.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"
#include "platform/win/winuser.h"

TColumnEh::TColumnEh(TCollection* ACollection) : TCollectionItem(nullptr) {
  auto* cols = dynamic_cast<TDBGridColumnsEh*>(ACollection);
  TCustomDBGridEh* g = cols ? cols->Grid() : nullptr;
  // The layout lock holds the collection's notifications until the column is whole.
  if (g) g->BeginLayout();
  bool released = false;
  auto undo = OnFailure([&] {
    // A column that cannot be made leaves its collection and frees what it made.
    if (g && !released) g->EndLayout();
    if (g) {
      g->SortMarkedColumns()->Remove(this);
      g->VisibleColumns()->Remove(this);
    }
    // The column is out even when the re-layout fails; the caller hears of the first
    // failure, not of the re-layout.
    auto freeOwned = Finally([&] { FreeOwned(); });
    SetCollection(nullptr);
  });
  SetCollection(ACollection);
  dropDownRows_ = 7;
  buttonStyle_ = cbsAuto;
  font_ = new TFont;
  if (g) font_->Assign(g->Font());
  font_->OnChange = TNotifyEvent(this, &TColumnEh::FontChanged);
  imeMode_ = imDontCare;
  title_ = CreateTitle();
  footer_ = CreateFooter();
  footers_ = BuildFooterCollection();
  autoFitColWidth_ = true;
  AutoFitBaseWidth = Width();
  visible_ = true;
  notInKeyListIndex_ = -1;
  increment_ = 1.0;
  StoredColumn = true;
  editButtons_ = CreateEditButtons();
  editButtons_->ItemChangeNotify = TEvent<void(TObject*)>(this, &TColumnEh::EditButtonsChanged);
  dropDownSpecRow_ = new TSpecRowEh(this);
  dropDownSpecRow_->OnChanged = TNotifyEvent(this, &TColumnEh::DropDownSpecRowChanged);
  dropDownBox_ = new TColumnDropDownBoxEh(this);
  mruList_ = new TMRUListEh(this);
  stFilter_ = CreateSTFilter();
  imageChangeLink_ = new TChangeLink;
  imageChangeLink_->OnChange = TNotifyEvent(this, &TColumnEh::ImageListChanged);
  showImageAndText_ = false;
  // The lock is released by EndLayout also when the layout fails.
  released = true;
  if (g) g->EndLayout();
}

void TColumnEh::BeforeDestruction() {
  ForgetIndicatorTitleMenuHosts(nullptr, this);
  if (TCustomDBGridEh* g = GetGrid()) {
    g->SortMarkedColumns()->Remove(this);
    g->VisibleColumns()->Remove(this);
    g->ColumnFilterGoing(this);
    g->ColumnGroupingGoing(this);
    for (LeafColumnEntry& e : g->LeafColumns())
      if (e.Column == this) e.Column = nullptr;
  }
  if (auto* cols = dynamic_cast<TDBGridColumnsEh*>(Collection()); cols && cols->VertNavAnchor == this)
    cols->VertNavAnchor = nullptr;
  TCollectionItem::BeforeDestruction();
}

TColumnEh::~TColumnEh() {
  BeforeDestructionOnce();
  FreeOwned();
}

IMemTableDataFieldValueListEh* TColumnEh::GetSTFilterValueList() {
  if (filterValueList_ || !stFilter_) return filterValueList_;
  if (stFilter_->ListSource()) {
    filterValueList_ = stFilter_->BuildListSourceValueList();
    ownsFilterValueList_ = true;
  } else if (IDBGridEhHost* g = HostGrid()) {
    // The in-memory table keeps the lists it gives.
    if (IMemTableEh* table = g->HostMemTable()) filterValueList_ = table->FieldValueList(FieldName());
    ownsFilterValueList_ = false;
  }
  return filterValueList_;
}

void TColumnEh::ForgetSTFilterValueList() {
  IMemTableDataFieldValueListEh* list = filterValueList_;
  filterValueList_ = nullptr;
  if (ownsFilterValueList_) FreeObject(dynamic_cast<TObject*>(list));
  ownsFilterValueList_ = false;
}

void TColumnEh::FreeOwned() {
  ForgetSTFilterValueList();
  FreeAndNil(dropDownSpecRow_);
  FreeAndNil(title_);
  FreeAndNil(font_);
  FreeAndNil(pickList_);
  FreeAndNil(footer_);
  FreeAndNil(footers_);
  FreeAndNil(keyList_);
  FreeAndNil(editButtons_);
  if (popupGrid_) {
    TCustomDBGridEh* g = popupGrid_->DropDownGrid();
    popupGrid_ = nullptr;
    g->Free();
  }
  FreeAndNil(dropDownBox_);
  FreeAndNil(mruList_);
  FreeAndNil(stFilter_);
  if (imageList_ && imageChangeLink_) imageList_->UnRegisterChanges(imageChangeLink_);
  FreeAndNil(imageChangeLink_);
}

TCustomDBGridEh* TColumnEh::GetGrid() const {
  auto* cols = OwnClassOrCast<TDBGridColumnsEh>(Collection());
  return cols ? cols->Grid() : nullptr;
}

TCustomDBGridEh* TColumnEh::GridIfLoading() const {
  TCustomDBGridEh* g = GetGrid();
  return g && g->ComponentState().Contains(csLoading) ? g : nullptr;
}

void TColumnEh::RepaintGrid() {
  if (TCustomDBGridEh* g = GetGrid(); g && g->HandleAllocated()) g->Invalidate();
}

// ---------------------------------------------------------------------------------
// Virtual makers

TEditButtonsEh* TColumnEh::CreateEditButtons() { return new TEditButtonsEh(this, TVisibleEditButtonEh::StaticClass()); }
TColumnFooterEh* TColumnEh::CreateFooter() { return new TColumnFooterEh(this); }
TColumnFootersEh* TColumnEh::BuildFooterCollection() {
  return new TColumnFootersEh(this, TColumnFooterEh::StaticClass());
}
TSTColumnFilterEh* TColumnEh::CreateSTFilter() {
  auto* f = new TSTColumnFilterEh(this);
  f->SetOwnerPersistent(this);
  return f;
}
TColumnTitleEh* TColumnEh::CreateTitle() { return new TColumnTitleEh(this); }
bool TColumnEh::DefaultColumn() { return !StoredColumn; }

// ---------------------------------------------------------------------------------
// Field binding

TField* TColumnEh::GetField() {
  // Read for every cell painted and measured: the bound field answers at once.
  if (field_ || fieldName_.empty()) return field_;
  TCustomDBGridEh* g = GetGrid();
  if (g && g->DataLink()->DataSet()) {
    TDataSet* ds = g->DataLink()->DataSet();
    if (ds->Active() || !ds->DefaultFields()) {
      TField* f = ds->FindField(fieldName_);
      if (f != field_) {
        field_ = f;
        if (f) {
          fieldName_ = f->FieldName();
          f->FreeNotification(g);
        }
        RebindFooterSums();
      }
    }
  }
  return field_;
}

void TColumnEh::SetField(TField* Value) {
  if (Value == field_) return;
  field_ = Value;
  if (Value) {
    fieldName_ = Value->FieldName();
    if (TCustomDBGridEh* g = GetGrid()) Value->FreeNotification(g);
  }
  if (DefaultColumn()) {
    if (!Value) fieldName_.clear();
    RestoreDefaults();
    AutoFitBaseWidth = Width();
  }
  RebindFooterSums();
  ChangedColumn();
}

void TColumnEh::SetFieldName(const AnsiString& Value) {
  TField* f = nullptr;
  TCustomDBGridEh* g = GetGrid();
  if (g && g->DataLink()->DataSet() && !g->ComponentState().Contains(csLoading) && !Value.empty())
    f = g->DataLink()->DataSet()->FindField(Value);
  fieldName_ = Value;
  SetField(f);
  AutoFitBaseWidth = Width();
  ChangedColumn();
}

// ---------------------------------------------------------------------------------
// Defaults

TAlignment TColumnEh::DefaultAlignment() {
  TField* f = Field();
  return f ? f->Alignment() : taLeftJustify;
}

TColor TColumnEh::DefaultColor() const {
  TCustomDBGridEh* g = GetGrid();
  return g ? g->Color() : clWindow;
}

bool TColumnEh::DefaultReadOnly() {
  TField* f = Field();
  if (!f) return false;
  TCustomDBGridEh* g = GetGrid();
  return (g && g->ReadOnly()) || f->ReadOnly();
}

bool TColumnEh::DefaultCheckboxes() {
  TField* f = Field();
  return f && f->DataType() == ftBoolean;
}

bool TColumnEh::DefaultWordWrap() {
  if (!GetGrid()) return false;
  TField* f = Field();
  if (!f) return false;
  switch (f->DataType()) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftWideString:
    case ftOraClob: return true;
    default: return false;
  }
}

bool TColumnEh::DefaultTextEditing() {
  TColumnKindEh k = GetColumnType();
  return k != ckImageList && k != ckCheckBox;
}

int TColumnEh::MeasureZeroWidth(int& Overhang, int& AveCharWidth) {
  TCustomDBGridEh* g = GetGrid();
  bool borrowed = g->BorrowCanvasDC();
  TCanvas* c = g->Canvas();
  TFontDataEh saved;
  SaveFontData(c->Font(), saved);
  int w0 = 0;
  auto done = Finally([&] {
    RestoreFontData(saved, c->Font());
    if (borrowed) g->ReturnCanvasDC();
  });
  c->Font()->Assign(Font());
  w0 = c->TextWidth("0");
  TEXTMETRICA tm{};
  GetTextMetricsA(c->Handle(), &tm);
  Overhang = tm.tmOverhang;
  AveCharWidth = tm.tmAveCharWidth;
  return w0;
}

int TColumnEh::DefaultWidth() {
  TCustomDBGridEh* g = GetGrid();
  if (!g) return 64;
  TField* f = Field();
  if (!f) return g->DefaultColWidth();
  int overhang = 0, ave = 0;
  const int w0 = MeasureZeroWidth(overhang, ave);
  return (w0 - overhang) * f->DisplayWidth() + overhang + 4;
}

void TColumnEh::RefreshDefaultFont() {
  TCustomDBGridEh* g = GetGrid();
  if (!g || HasAssigned(cvFont)) return;
  TNotifyEvent save = font_->OnChange;
  font_->OnChange = nullptr;
  font_->Assign(g->Font());
  font_->OnChange = save;
}

// ---------------------------------------------------------------------------------
// Readers

TAlignment TColumnEh::Alignment() { return HasAssigned(cvAlignment) ? alignment_ : DefaultAlignment(); }

bool TColumnEh::AlwaysShowEditButton() const {
  if (HasAssigned(cvAlwaysShowEditButton)) return alwaysShowEditButton_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->ColumnDefValues()->AlwaysShowEditButton() : false;
}

bool TColumnEh::AutoDropDown() const {
  if (HasAssigned(cvAutoDropDown)) return autoDropDown_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->ColumnDefValues()->AutoDropDown() : false;
}

TBiDiMode TColumnEh::BiDiMode() const {
  if (HasAssigned(cvBiDiMode)) return biDiMode_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->BiDiMode() : biDiMode_;
}

bool TColumnEh::Checkboxes() { return HasAssigned(cvCheckboxes) ? checkboxes_ : DefaultCheckboxes(); }

TColor TColumnEh::Color() const { return HasAssigned(cvColor) ? color_ : DefaultColor(); }

bool TColumnEh::DblClickNextVal() const {
  if (HasAssigned(cvDblClickNextVal)) return dblClickNextVal_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->ColumnDefValues()->DblClickNextVal() : false;
}

bool TColumnEh::DropDownShowTitles() const {
  if (HasAssigned(cvDropDownShowTitles)) return dropDownShowTitles_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->ColumnDefValues()->DropDownShowTitles() : false;
}

bool TColumnEh::DropDownSizing() const {
  if (HasAssigned(cvDropDownSizing)) return dropDownSizing_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->ColumnDefValues()->DropDownSizing() : false;
}

bool TColumnEh::EndEllipsis() const {
  if (HasAssigned(cvEndEllipsis)) return endEllipsis_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->ColumnDefValues()->EndEllipsis() : false;
}

TFont* TColumnEh::Font() {
  TCustomDBGridEh* g = GetGrid();
  if (!HasAssigned(cvFont) && g && font_->Handle() != g->Font()->Handle()) RefreshDefaultFont();
  return font_;
}

bool TColumnEh::HighlightRequired() const {
  if (HasAssigned(cvHighlightRequired)) return highlightRequired_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->ColumnDefValues()->HighlightRequired() : false;
}

TImeMode TColumnEh::ImeMode() const {
  if (HasAssigned(cvImeMode)) return imeMode_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->ImeMode() : imeMode_;
}

AnsiString TColumnEh::ImeName() const {
  if (HasAssigned(cvImeName)) return imeName_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->ImeName() : imeName_;
}

TStrings* TColumnEh::KeyList() {
  if (!keyList_) keyList_ = new TStringList;
  return keyList_;
}

bool TColumnEh::HasKeyList() const { return keyList_ && keyList_->Count() > 0; }

TTextLayout TColumnEh::Layout() const {
  if (HasAssigned(cvLayout)) return layout_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->ColumnDefValues()->Layout() : tlTop;
}

AnsiString TColumnEh::LookupDisplayFields() {
  if (HasAssigned(cvLookupDisplayFields)) return lookupDisplayFields_;
  TField* f = Field();
  return f ? f->LookupResultField() : AnsiString();
}

TStrings* TColumnEh::PickList() {
  if (!pickList_) pickList_ = new TStringList;
  return pickList_;
}

bool TColumnEh::HasPickList() const { return pickList_ && pickList_->Count() > 0; }

bool TColumnEh::ReadOnly() { return HasAssigned(cvReadOnly) ? readOnly_ : DefaultReadOnly(); }

bool TColumnEh::TextEditing() { return HasAssigned(cvTextEditing) ? textEditing_ : DefaultTextEditing(); }

bool TColumnEh::ToolTips() const {
  if (HasAssigned(cvToolTips)) return toolTips_;
  TCustomDBGridEh* g = GetGrid();
  return g ? g->ColumnDefValues()->ToolTips() : false;
}

int TColumnEh::Width() { return HasAssigned(cvWidth) ? width_ : DefaultWidth(); }

bool TColumnEh::WordWrap() { return HasAssigned(cvWordWrap) ? wordWrap_ : DefaultWordWrap(); }

// ---------------------------------------------------------------------------------
// Writers

void TColumnEh::SetAlignment(TAlignment Value) {
  if (DefaultColumn()) {
    // A column built from the field keeps nothing of its own: the field takes it.
    TCustomDBGridEh* g = GetGrid();
    if (g && g->DataLink()->Active() && Field()) Field()->SetAlignment(Value);
    return;
  }
  if (HasAssigned(cvAlignment) && alignment_ == Value) return;
  alignment_ = Value;
  SetAssigned(cvAlignment);
  ChangedColumn();
}

void TColumnEh::SetAlwaysShowEditButton(bool Value) {
  if (HasAssigned(cvAlwaysShowEditButton) && alwaysShowEditButton_ == Value) return;
  alwaysShowEditButton_ = Value;
  SetAssigned(cvAlwaysShowEditButton);
  ChangedColumn();
}

void TColumnEh::SetAutoDropDown(bool Value) {
  if (HasAssigned(cvAutoDropDown) && autoDropDown_ == Value) return;
  autoDropDown_ = Value;
  SetAssigned(cvAutoDropDown);
}

void TColumnEh::SetAutoFitColWidth(bool Value) {
  if (autoFitColWidth_ == Value) return;
  autoFitColWidth_ = Value;
  TCustomDBGridEh* g = GetGrid();
  if (g && g->AutoFitColWidths() && !g->ComponentState().Contains(csLoading) &&
      !g->ComponentState().Contains(csDesigning))
    SetWidth(AutoFitBaseWidth);
  ChangedColumn();
}

void TColumnEh::SetBiDiMode(TBiDiMode Value) {
  if (HasAssigned(cvBiDiMode) && biDiMode_ == Value) return;
  biDiMode_ = Value;
  SetAssigned(cvBiDiMode);
  ChangedColumn();
}

void TColumnEh::SetButtonStyle(TColumnButtonStyleEh Value) {
  if (buttonStyle_ == Value) return;
  buttonStyle_ = Value;
  ChangedColumn();
}

void TColumnEh::SetCheckboxes(bool Value) {
  if (HasAssigned(cvCheckboxes) && checkboxes_ == Value) return;
  checkboxes_ = Value;
  SetAssigned(cvCheckboxes);
  ChangedColumn();
}

void TColumnEh::SetColor(TColor Value) {
  if (HasAssigned(cvColor) && color_ == Value) return;
  color_ = Value;
  SetAssigned(cvColor);
  ChangedColumn();
}

void TColumnEh::SetDblClickNextVal(bool Value) {
  if (HasAssigned(cvDblClickNextVal) && dblClickNextVal_ == Value) return;
  dblClickNextVal_ = Value;
  SetAssigned(cvDblClickNextVal);
}

void TColumnEh::SetDisplayFormat(const AnsiString& Value) {
  if (displayFormat_ == Value) return;
  displayFormat_ = Value;
  ChangedColumn();
}

void TColumnEh::SetDropDownShowTitles(bool Value) {
  if (HasAssigned(cvDropDownShowTitles) && dropDownShowTitles_ == Value) return;
  dropDownShowTitles_ = Value;
  SetAssigned(cvDropDownShowTitles);
}

void TColumnEh::SetDropDownSizing(bool Value) {
  if (HasAssigned(cvDropDownSizing) && dropDownSizing_ == Value) return;
  dropDownSizing_ = Value;
  SetAssigned(cvDropDownSizing);
}

void TColumnEh::SetDropDownWidth(int Value) {
  if (dropDownWidth_ == Value) return;
  dropDownWidth_ = Value;
  ChangedColumn();
}

void TColumnEh::SetEditMask(const AnsiString& Value) {
  if (editMask_ == Value) return;
  editMask_ = Value;
  ChangedColumn();
}

void TColumnEh::SetEndEllipsis(bool Value) {
  if (HasAssigned(cvEndEllipsis) && endEllipsis_ == Value) return;
  endEllipsis_ = Value;
  SetAssigned(cvEndEllipsis);
  ChangedColumn();
}

void TColumnEh::SetHideDuplicates(bool Value) {
  if (hideDuplicates_ == Value) return;
  hideDuplicates_ = Value;
  ChangedColumn();
}

void TColumnEh::SetHighlightRequired(bool Value) {
  if (HasAssigned(cvHighlightRequired) && highlightRequired_ == Value) return;
  highlightRequired_ = Value;
  SetAssigned(cvHighlightRequired);
  ChangedColumn();
}

void TColumnEh::SetImageList(TCustomImageList* Value) {
  if (imageList_) imageList_->UnRegisterChanges(imageChangeLink_);
  imageList_ = Value;
  if (Value) {
    Value->RegisterChanges(imageChangeLink_);
    if (TCustomDBGridEh* g = GetGrid()) Value->FreeNotification(g);
  }
  RepaintGrid();
}

void TColumnEh::ImageListChanged(TObject* Sender) {
  if (Sender == imageList_) RepaintGrid();
}

void TColumnEh::SetImeMode(TImeMode Value) {
  if (HasAssigned(cvImeMode) || Value != ImeMode()) {
    imeMode_ = Value;
    SetAssigned(cvImeMode);
  }
  ChangedColumn();
}

void TColumnEh::SetImeName(const AnsiString& Value) {
  if (HasAssigned(cvImeName) || Value != ImeName()) {
    imeName_ = Value;
    SetAssigned(cvImeName);
  }
  ChangedColumn();
}

void TColumnEh::SetKeyList(TStrings* Value) {
  if (!Value) {
    FreeAndNil(keyList_);
  } else {
    KeyList()->Assign(Value);
  }
  RepaintGrid();
}

void TColumnEh::SetLayout(TTextLayout Value) {
  if (HasAssigned(cvLayout) && layout_ == Value) return;
  layout_ = Value;
  SetAssigned(cvLayout);
  ChangedColumn();
}

void TColumnEh::SetLookupDisplayFields(const AnsiString& Value) {
  if (HasAssigned(cvLookupDisplayFields) || Value != LookupDisplayFields()) {
    lookupDisplayFields_ = Value;
    SetAssigned(cvLookupDisplayFields);
  }
  ChangedColumn();
  if (popupGrid_) popupGrid_->SetListField(LookupDisplayFields());
}

void TColumnEh::SetMaxWidth(int Value) {
  maxWidth_ = Value;
  if (Value > 0 && Width() > Value) SetWidth(Value);
}

void TColumnEh::SetMinWidth(int Value) {
  minWidth_ = Value;
  if (Value > 0 && Width() < Value) SetWidth(Value);
}

void TColumnEh::SetNotInKeyListIndex(int Value) {
  if (notInKeyListIndex_ == Value) return;
  notInKeyListIndex_ = Value;
  RepaintGrid();
}

void TColumnEh::SetPickList(TStrings* Value) {
  if (!Value) FreeAndNil(pickList_);
  else PickList()->Assign(Value);
}

void TColumnEh::SetPopupMenu(TPopupMenu* Value) {
  popupMenu_ = Value;
  if (Value)
    if (TCustomDBGridEh* g = GetGrid()) Value->FreeNotification(g);
}

void TColumnEh::SetReadOnly(bool Value) {
  TCustomDBGridEh* g = GetGrid();
  if (DefaultColumn() && g && g->DataLink()->Active() && Field()) {
    Field()->SetReadOnly(Value);
    return;
  }
  if (HasAssigned(cvReadOnly) && readOnly_ == Value) return;
  readOnly_ = Value;
  SetAssigned(cvReadOnly);
  ChangedColumn();
}

void TColumnEh::SetShowImageAndText(bool Value) {
  if (showImageAndText_ == Value) return;
  showImageAndText_ = Value;
  ChangedColumn();
}

void TColumnEh::SetTextEditing(bool Value) {
  if (HasAssigned(cvTextEditing) || Value != DefaultTextEditing() || GridIfLoading()) {
    textEditing_ = Value;
    SetAssigned(cvTextEditing);
  }
  ChangedColumn();
}

void TColumnEh::SetToolTips(bool Value) {
  if (HasAssigned(cvToolTips) && toolTips_ == Value) return;
  toolTips_ = Value;
  SetAssigned(cvToolTips);
}

void TColumnEh::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  ChangedAll();
}

void TColumnEh::SetWidth(int Value) {
  TCustomDBGridEh* g = GetGrid();
  bool store = true;
  if (DefaultColumn() && g) {
    if (g->HandleAllocated() && Field()) {
      int overhang = 0, ave = 0;
      const int w0 = MeasureZeroWidth(overhang, ave);
      if (w0 > 0) Field()->SetDisplayWidth((Value + ave / 2 - overhang - 3) / w0);
    }
    store = !g->LayoutFromDataLink() || HasAssigned(cvWidth);
  }
  if (store && (HasAssigned(cvWidth) || Value != DefaultWidth()) && Value != -1) {
    width_ = Value;
    SetAssigned(cvWidth);
    if (maxWidth_ > 0 && width_ > maxWidth_) width_ = maxWidth_;
    if (width_ < minWidth_) width_ = minWidth_;
  }
  if (g && g->RowPanel()->Active()) ChangedAll();
  else ChangedColumn();
}

void TColumnEh::SetWordWrap(bool Value) {
  if (HasAssigned(cvWordWrap) || Value != DefaultWordWrap() || GridIfLoading()) {
    wordWrap_ = Value;
    SetAssigned(cvWordWrap);
  }
  ChangedColumn();
}

void TColumnEh::SetInRowLinePos(int Value) {
  if (inRowLinePos_ == Value) return;
  inRowLinePos_ = Value;
  ChangedAll();
}

void TColumnEh::SetInRowLineHeight(int Value) {
  if (inRowLineHeight_ == Value) return;
  inRowLineHeight_ = Value;
  ChangedAll();
}

void TColumnEh::FontChanged(TObject*) {
  SetAssigned(cvFont);
  title_->RefreshDefaultFont();
  ChangedColumn();
}

void TColumnEh::EditButtonsChanged(TObject*) { ChangedColumn(); }

void TColumnEh::DropDownSpecRowChanged(TObject*) {
  ChangedColumn();
  if (popupGrid_) popupGrid_->SetSpecRow(dropDownSpecRow_);
}

// ---------------------------------------------------------------------------------
// The drop-down data grid

namespace {
TPopupDataGridMakerEh popupGridMaker = nullptr;
}

void RegisterPopupDataGridMaker(TPopupDataGridMakerEh Maker) { popupGridMaker = Maker; }
TPopupDataGridMakerEh PopupDataGridMaker() { return popupGridMaker; }

void TColumnEh::DropDownGridFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  if (TCustomDBGridEh* g = GetGrid()) AComponent->FreeNotification(g);
}

IPopupDataGridEh* TColumnEh::GetPopupDataGrid() {
  if (!popupGrid_ && popupGridMaker) popupGrid_ = popupGridMaker(this);
  return popupGrid_;
}

TDBLookupGridEhOptions TColumnEh::GetDropDownGridOptions() {
  IPopupDataGridEh* p = GetPopupDataGrid();
  return p ? p->LookupOptions() : TDBLookupGridEhOptions{};
}

void TColumnEh::SetDropDownGridOptions(TDBLookupGridEhOptions Value) {
  if (IPopupDataGridEh* p = GetPopupDataGrid()) p->SetLookupOptions(Value);
}

namespace {
// The drop-down grid's event field, or an empty event without a drop-down grid.
template <class E>
E PopupEvent(IPopupDataGridEh* p, E TCustomDBGridEh::*Field) {
  return p ? p->DropDownGrid()->*Field : E();
}
template <class E>
void SetPopupEvent(IPopupDataGridEh* p, E TCustomDBGridEh::*Field, const E& Value) {
  if (p) p->DropDownGrid()->*Field = Value;
}
}  // namespace

TCheckTitleEhBtnEvent TColumnEh::OnDropDownBoxCheckButton() {
  return PopupEvent(GetPopupDataGrid(), &TCustomDBGridEh::OnCheckButton);
}
void TColumnEh::SetOnDropDownBoxCheckButton(const TCheckTitleEhBtnEvent& Value) {
  SetPopupEvent(GetPopupDataGrid(), &TCustomDBGridEh::OnCheckButton, Value);
}
TDrawColumnEhCellEvent TColumnEh::OnDropDownBoxDrawColumnCell() {
  return PopupEvent(GetPopupDataGrid(), &TCustomDBGridEh::OnDrawColumnCell);
}
void TColumnEh::SetOnDropDownBoxDrawColumnCell(const TDrawColumnEhCellEvent& Value) {
  SetPopupEvent(GetPopupDataGrid(), &TCustomDBGridEh::OnDrawColumnCell, Value);
}
TGetCellEhParamsEvent TColumnEh::OnDropDownBoxGetCellParams() {
  return PopupEvent(GetPopupDataGrid(), &TCustomDBGridEh::OnGetCellParams);
}
void TColumnEh::SetOnDropDownBoxGetCellParams(const TGetCellEhParamsEvent& Value) {
  SetPopupEvent(GetPopupDataGrid(), &TCustomDBGridEh::OnGetCellParams, Value);
}
TNotifyEvent TColumnEh::OnDropDownBoxSortMarkingChanged() {
  return PopupEvent(GetPopupDataGrid(), &TCustomDBGridEh::OnSortMarkingChanged);
}
void TColumnEh::SetOnDropDownBoxSortMarkingChanged(const TNotifyEvent& Value) {
  SetPopupEvent(GetPopupDataGrid(), &TCustomDBGridEh::OnSortMarkingChanged, Value);
}
TTitleEhClickEvent TColumnEh::OnDropDownBoxTitleBtnClick() {
  return PopupEvent(GetPopupDataGrid(), &TCustomDBGridEh::OnTitleBtnClick);
}
void TColumnEh::SetOnDropDownBoxTitleBtnClick(const TTitleEhClickEvent& Value) {
  SetPopupEvent(GetPopupDataGrid(), &TCustomDBGridEh::OnTitleBtnClick, Value);
}

// ---------------------------------------------------------------------------------
// Other operations

bool TColumnEh::UseRightToLeftAlignment() {
  if (!SysLocale.MiddleEast || BiDiMode() != bdRightToLeft) return false;
  TField* f = Field();
  if (!f) return true;
  switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
    case ftFMTBcd: return false;
    default: return true;
  }
}

void TColumnEh::GetCellParams(bool EditMode, TColCellParamsEh* Params) {
  if (OnGetCellParams) OnGetCellParams(this, EditMode, Params);
}

void TColumnEh::OptimizeWidth() {
  TCustomDBGridEh* g = GetGrid();
  if (!g) return;
  TColumnsEhList list;
  list.Add(this);
  g->OptimizeColumnsWidth(&list);
}

void TColumnEh::RestoreDefaults() {
  const bool fontWasAssigned = HasAssigned(cvFont);
  title_->RestoreDefaults();
  assignedValues_.Clear();
  RefreshDefaultFont();
  FreeAndNil(pickList_);
  buttonStyle_ = cbsAuto;
  if (fontWasAssigned) ChangedAll();
  else ChangedColumn();
  FreeAndNil(keyList_);
}

int TColumnEh::ClampWidth(int AWidth) const {
  int w = AWidth;
  if (maxWidth_ > 0 && maxWidth_ < w) w = maxWidth_;
  if (minWidth_ > 0 && minWidth_ > AWidth) w = minWidth_;
  return w;
}

int TColumnEh::WidthWithGroupIndent() {
  TCustomDBGridEh* g = GetGrid();
  int w = Width();
  if (g && g->IsFirstVisibleColumn(this)) w += g->GroupIndent();
  return w;
}

AnsiString TColumnEh::GetColumnName() { return "Column_" + IntToStr(Index()) + "_" + fieldName_; }

int TColumnEh::EditButtonsWidth() {
  TCustomDBGridEh* g = GetGrid();
  const bool flat = g && g->Flat();
  const int def = flat ? FlatEditButtonWidth + (ThemesActive() ? 0 : 1) : GetSystemMetrics(SM_CXVSCROLL);
  int w = 0;
  // The cell's own button: a style that asks for one, or a list the value comes from.
  bool ownButton;
  switch (buttonStyle_) {
    case cbsNone: ownButton = false; break;
    case cbsAuto: {
      TColumnKindEh k = GetColumnType();
      ownButton = k == ckPickList || k == ckLookup || k == ckKeyPickList;
      break;
    }
    default: ownButton = true; break;
  }
  if (ownButton) w += def;
  for (int i = 0; i < editButtons_->Count(); ++i) {
    TEditButtonEh* b = editButtons_->Items(i);
    if (!b->Visible()) continue;
    w += b->Width() != 0 ? b->Width() : def;
    if (flat && !ThemesActive()) w += 1;
  }
  return w;
}

int TColumnEh::RowHeightOf(int ARow) {
  TCustomDBGridEh* g = GetGrid();
  return g ? g->RowHeights(ARow) : 0;
}

bool TColumnEh::HasRoomForWrap(int AHeight) {
  TCustomDBGridEh* g = GetGrid();
  if (!g) return false;
  bool borrowed = g->BorrowCanvasDC();
  // The column's font is measured in the canvas's DC and taken out again: the canvas's
  // own font saved, set to the column's and restored cost several times the measuring,
  // in every cell painted.
  HDC dc = g->Canvas()->MeasureHandle();
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  if (borrowed) g->ReturnCanvasDC();
  return g->TitleTextMargin() + tm.tmExternalLeading + tm.tmHeight + tm.tmInternalLeading < AHeight;
}

bool TColumnEh::CanTabInto() {
  TCustomDBGridEh* g = GetGrid();
  if (!Visible() || ReadOnly() || !g || !g->DataLink()->Active()) return false;
  TField* f = Field();
  if (!f || f->FieldKind() == fkCalculated) return false;
  if (f->ReadOnly()) return false;
  if (f->FieldKind() == fkLookup && !f->KeyFields().empty()) {
    TDataSet* ds = f->DataSet();
    if (!ds) return false;
    std::vector<TField*> keys = ds->GetFieldList(f->KeyFields());
    bool allReadOnly = !keys.empty();
    for (TField* k : keys) allReadOnly = allReadOnly && k->ReadOnly();
    if (allReadOnly) return false;
  }
  return true;
}

TDataSet* TColumnEh::LookupListDataSet() {
  if (TDataSource* src = dropDownBox_->ListSource(); src && src->DataSet()) return src->DataSet();
  TField* f = Field();
  return f ? f->LookupDataSet() : nullptr;
}

AnsiString TColumnEh::DisplayName() { return fieldName_.empty() ? TCollectionItem::DisplayName() : fieldName_; }

void TColumnEh::SetIndex(int Value) {
  TCustomDBGridEh* g = GetGrid();
  if (DefaultColumn() && g && g->DataLink()->Active() && Value != Index()) {
    TField* target = g->DataLink()->MappedField(Value);
    TField* f = Field();
    if (target && f && target != f) f->SetIndex(target->Index());
  }
  TCollectionItem::SetIndex(Value);
}

// ---------------------------------------------------------------------------------
// Copying and streaming

void TColumnEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TColumnEh*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  TCollection* coll = Collection();
  if (coll) coll->BeginUpdate();
  auto done = Finally([&] {
    if (coll) coll->EndUpdate();
  });
  RestoreDefaults();
  SetFieldName(s->FieldName());
  if (s->HasAssigned(cvColor)) SetColor(s->Color());
  if (s->HasAssigned(cvWidth)) SetWidth(s->Width());
  if (s->HasAssigned(cvFont)) SetFont(s->Font());
  if (s->HasAssigned(cvImeMode)) SetImeMode(s->ImeMode());
  if (s->HasAssigned(cvImeName)) SetImeName(s->ImeName());
  if (s->HasAssigned(cvAlignment)) SetAlignment(s->Alignment());
  if (s->HasAssigned(cvReadOnly)) SetReadOnly(s->ReadOnly());
  title_->Assign(s->Title());
  SetDropDownRows(s->DropDownRows());
  SetButtonStyle(s->ButtonStyle());
  SetPickList(s->pickList_);
  SetPopupMenu(s->PopupMenu());
  AutoFitBaseWidth = s->AutoFitBaseWidth;
  SetAutoFitColWidth(s->AutoFitColWidth());
  SetEndEllipsis(s->EndEllipsis());
  SetDropDownWidth(s->DropDownWidth());
  if (s->HasAssigned(cvLookupDisplayFields)) SetLookupDisplayFields(s->LookupDisplayFields());
  SetAutoDropDown(s->AutoDropDown());
  SetAlwaysShowEditButton(s->AlwaysShowEditButton());
  SetWordWrap(s->WordWrap());
  footer_->Assign(s->Footer());
  SetKeyList(s->keyList_);
  if (s->HasAssigned(cvCheckboxes)) SetCheckboxes(s->Checkboxes());
  SetIncrement(s->Increment());
  SetToolTips(s->ToolTips());
  footers_->Assign(s->Footers());
  SetTag(s->Tag());
  SetVisible(s->Visible());
  SetImageList(s->ImageList());
  SetNotInKeyListIndex(s->NotInKeyListIndex());
  SetMinWidth(s->MinWidth());
  SetMaxWidth(s->MaxWidth());
  SetDblClickNextVal(s->DblClickNextVal());
  SetDropDownSizing(s->DropDownSizing());
  SetDropDownShowTitles(s->DropDownShowTitles());
  OnGetCellParams = s->OnGetCellParams;
  OnNotInList = s->OnNotInList;
  OnUpdateData = s->OnUpdateData;
  OnEditButtonClick = s->OnEditButtonClick;
  OnEditButtonDown = s->OnEditButtonDown;
  editButtons_->Assign(s->EditButtons());
  dropDownBox_->Assign(s->DropDownBox());
  mruList_->Assign(s->MRUList());
  SetDisplayFormat(s->DisplayFormat());
  SetEditMask(s->EditMask());
  SetShowImageAndText(s->ShowImageAndText());
  SetHideDuplicates(s->HideDuplicates());
  SetLayout(s->Layout());
}

void TColumnEh::DefineProperties(TFiler* Filer) {
  TCollectionItem::DefineProperties(Filer);
  Filer->DefineProperty(
      "InRowLinePos", [this](TReader* R) { SetInRowLinePos(R->ReadInteger()); },
      [this](TWriter* W) { W->WriteInteger(inRowLinePos_); }, inRowLinePos_ != 0);
  Filer->DefineProperty(
      "InRowLineHeight", [this](TReader* R) { SetInRowLineHeight(R->ReadInteger()); },
      [this](TWriter* W) { W->WriteInteger(inRowLineHeight_); }, inRowLineHeight_ != 1);
}

bool TColumnEh::IsColorStored() const { return HasAssigned(cvColor) && color_ != DefaultColor(); }
bool TColumnEh::IsWidthStored() { return HasAssigned(cvWidth) && width_ != DefaultWidth(); }
bool TColumnEh::IsAlignmentStored() { return HasAssigned(cvAlignment) && alignment_ != DefaultAlignment(); }
bool TColumnEh::IsReadOnlyStored() { return HasAssigned(cvReadOnly) && readOnly_ != DefaultReadOnly(); }

// Column footers: their settings with assigned values, the aggregate each footer keeps in
// the grid's sum list, the grid's sum list itself and the text a footer cell shows.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

// ---------------------------------------------------------------------------------
// Footers

TColumnFooterEh::TColumnFooterEh(TCollection* ACollection) : TCollectionItem(ACollection) {
  // A footer in a collection takes its column from that collection; the constructor below serves a
  // footer that belongs to a column directly and has no collection.
  if (auto* f = dynamic_cast<TColumnFootersEh*>(ACollection)) column_ = f->Column();
  Init();
  RepaintFooters();
}

TColumnFooterEh::TColumnFooterEh(TColumnEh* AColumn) : TCollectionItem(nullptr), column_(AColumn) { Init(); }

void TColumnFooterEh::Init() {
  font_ = new TFont;
  if (TFont* def = DefaultFont()) font_->Assign(def);
  // Hooked only after the default font is copied; otherwise the copy would run FontChanged and
  // mark the font as assigned.
  font_->OnChange = TNotifyEvent(this, &TColumnFooterEh::FontChanged);
}

TColumnFooterEh::~TColumnFooterEh() {
  BeforeDestructionOnce();
  RepaintFooters();
  FreeObject(font_);
  // The aggregate leaves the sum list with its footer.
  FreeObject(sumItem_);
}

void TColumnFooterEh::RepaintFooters() {
  TCustomDBGridEh* g = column_ ? column_->GetGrid() : nullptr;
  if (g) g->InvalidateFooters();
}

// A column that is in a collection passes the change on through it; a footer whose column is not,
// or that has no column, can only ask for a repaint.
void TColumnFooterEh::ColumnChanged(bool AllItems) {
  if (column_ && column_->Collection()) column_->Changed(AllItems);
  else RepaintFooters();
}

// The grid's footer font comes first, then the column's own font while there is no grid. Without a
// column the result is null, which callers have to test.
TFont* TColumnFooterEh::DefaultFont() const {
  if (!column_) return nullptr;
  TCustomDBGridEh* g = column_->GetGrid();
  return g ? g->FooterFont() : column_->Font();
}

// Every change that reaches this handler counts as the user's own font. Code that merely copies
// the default must therefore detach OnChange first.
void TColumnFooterEh::FontChanged(TObject*) {
  fontAssigned_ = true;
  ColumnChanged(true);
}

TAlignment TColumnFooterEh::Alignment() const {
  // An unassigned alignment is worked out at each call, so it follows the field when the column is
  // bound to another one.
  return alignment_.Or([this] {
    TField* f = column_ ? column_->Field() : nullptr;
    return f ? f->Alignment() : taLeftJustify;
  });
}

void TColumnFooterEh::SetAlignment(TAlignment Value) {
  if (alignment_.Set(Value)) ColumnChanged(false);
}

TColor TColumnFooterEh::Color() const {
  return color_.Or([this] {
    TCustomDBGridEh* g = column_ ? column_->GetGrid() : nullptr;
    return g ? g->FooterColor() : clWindow;
  });
}

void TColumnFooterEh::SetColor(TColor Value) {
  if (color_.Set(Value)) ColumnChanged(false);
}

void TColumnFooterEh::SetDisplayFormat(const AnsiString& Value) {
  if (displayFormat_ == Value) return;
  displayFormat_ = Value;
  ColumnChanged(false);
}

void TColumnFooterEh::SetEndEllipsis(bool Value) {
  endEllipsis_ = Value;
  ColumnChanged(false);
}

void TColumnFooterEh::SetFieldName(const AnsiString& Value) {
  fieldName_ = Value;
  // The aggregate is kept by field name, so the sum items must be rebound before the footer is
  // shown again.
  if (column_) column_->RebindFooterSums();
  ColumnChanged(false);
}

// Until a font is assigned, each call brings the footer's copy up to date with the default. Handle
// and colour are compared separately because a font handle does not carry the colour.
TFont* TColumnFooterEh::Font() {
  if (!fontAssigned_) {
    TFont* def = DefaultFont();
    if (def && def != font_ && (font_->Handle() != def->Handle() || font_->Color() != def->Color())) {
      // With the handler detached, copying the default leaves fontAssigned_ false, and the footer
      // goes on following later changes of the default.
      TNotifyEvent save = font_->OnChange;
      font_->OnChange = nullptr;
      font_->Assign(def);
      font_->OnChange = save;
    }
  }
  return font_;
}

bool TColumnFooterEh::ToolTips() const {
  return toolTips_.Or([this] {
    TCustomDBGridEh* g = column_ ? column_->GetGrid() : nullptr;
    return g ? g->ColumnDefValues()->Footer()->ToolTips() : false;
  });
}

void TColumnFooterEh::SetToolTips(bool Value) { toolTips_.Set(Value); }

void TColumnFooterEh::SetValue(const AnsiString& Value) {
  value_ = Value;
  ColumnChanged(false);
}

void TColumnFooterEh::SetValueType(TFooterValueType Value) {
  if (valueType_ == Value) return;
  valueType_ = Value;
  // A new type may need a sum item created, set up differently or freed; BindSum decides which.
  if (column_) column_->RebindFooterSums();
  ColumnChanged(false);
}

void TColumnFooterEh::SetWordWrap(bool Value) {
  wordWrap_ = Value;
  ColumnChanged(false);
}

void TColumnFooterEh::RestoreDefaults() {
  // Remembered before the flag is cleared: all items are reported as changed only if the footer
  // really had a font of its own.
  const bool fontWasAssigned = fontAssigned_;
  alignment_.Reset();
  color_.Reset();
  toolTips_.Reset();
  fontAssigned_ = false;
  if (TFont* def = DefaultFont()) {
    TNotifyEvent save = font_->OnChange;
    font_->OnChange = nullptr;
    font_->Assign(def);
    font_->OnChange = save;
  }
  ColumnChanged(fontWasAssigned);
}

// Brings the footer's sum item in line with its value type and field, and may be called again at
// any time. An aggregate type creates the item or sets up the existing one, another type frees it.
// Going from fvtSum to fvtCount keeps the item and changes its operation; going on to
// fvtStaticText removes it. Without a grid there is no sum list, and nothing is done.
void TColumnFooterEh::BindSum() {
  TCustomDBGridEh* g = column_ ? column_->GetGrid() : nullptr;
  if (!g) return;
  const bool aggregate = valueType_ == fvtSum || valueType_ == fvtAvg || valueType_ == fvtCount;
  if (!sumItem_ && !aggregate) return;
  auto setUp = [this] {
    if (valueType_ == fvtCount) {
      sumItem_->SetGroupOperation(goCount);
      // A count belongs to no field; GetFooterValue looks it up with the same empty name.
      sumItem_->SetFieldName(AnsiString());
    } else {
      sumItem_->SetGroupOperation(valueType_ == fvtSum ? goSum : goAvg);
      // A footer without a field name of its own sums its column's field, the same choice as
      // GetFooterValue makes.
      sumItem_->SetFieldName(fieldName_.empty() ? column_->FieldName() : fieldName_);
    }
  };
  if (sumItem_) {
    if (aggregate) setUp();
    else FreeAndNil(sumItem_);
    return;
  }
  TDBSumCollection* sums = g->SumList()->SumCollection();
  // Adding and setting up form one update, so that the collection does not process an item that
  // still lacks its operation and field.
  sums->BeginUpdate();
  auto done = Finally([&] { sums->EndUpdate(); });
  sumItem_ = static_cast<TDBSum*>(sums->Add());
  setUp();
}

void TColumnFooterEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TColumnFooterEh*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  // Alignment, colour and font are copied only if the source has them assigned; otherwise this
  // footer keeps what it had, and the source's inherited values do not become fixed here.
  if (s->alignment_.Assigned()) SetAlignment(s->Alignment());
  if (s->color_.Assigned()) SetColor(s->Color());
  if (s->fontAssigned_) SetFont(s->Font());
  SetEndEllipsis(s->EndEllipsis());
  SetValueType(s->ValueType());
  // Rebinds the sums once more after the value type is set, so the item ends up with both the new
  // operation and the new field.
  SetFieldName(s->FieldName());
  SetValue(s->Value());
  SetWordWrap(s->WordWrap());
  SetDisplayFormat(s->DisplayFormat());
  SetToolTips(s->ToolTips());
}

void TColumnFooterEh::Publish(TPublisher<TColumnFooterEh>& p) {
  // Stored only when assigned: a written default would come back as an assigned value and stop
  // following the field. Colour, font and tool tips below are handled alike.
  p.Prop("Alignment", &TColumnFooterEh::Alignment, &TColumnFooterEh::SetAlignment).Stored([](TObject* o) {
    return static_cast<TColumnFooterEh*>(o)->alignment_.Assigned();
  });
  p.Prop("Color", &TColumnFooterEh::Color, &TColumnFooterEh::SetColor).Stored([](TObject* o) {
    return static_cast<TColumnFooterEh*>(o)->color_.Assigned();
  });
  p.Prop("DisplayFormat", &TColumnFooterEh::DisplayFormat, &TColumnFooterEh::SetDisplayFormat);
  p.Prop("EndEllipsis", &TColumnFooterEh::EndEllipsis, &TColumnFooterEh::SetEndEllipsis).Default(0);
  p.Prop("FieldName", &TColumnFooterEh::FieldName, &TColumnFooterEh::SetFieldName);
  p.Object("Font", &TColumnFooterEh::Font).Stored([](TObject* o) {
    return static_cast<TColumnFooterEh*>(o)->fontAssigned_;
  });
  p.Prop("ToolTips", &TColumnFooterEh::ToolTips, &TColumnFooterEh::SetToolTips).Stored([](TObject* o) {
    auto* f = static_cast<TColumnFooterEh*>(o);
    return f->toolTips_.Assigned() && f->toolTips_.Stored();
  });
  p.Prop("Value", &TColumnFooterEh::Value, &TColumnFooterEh::SetValue);
  p.Prop("ValueType", &TColumnFooterEh::ValueType, &TColumnFooterEh::SetValueType).Default(fvtNon);
  p.Prop("WordWrap", &TColumnFooterEh::WordWrap, &TColumnFooterEh::SetWordWrap).Default(0);
}

TPersistent* TColumnFootersEh::GetOwner() { return column_; }

// Covers the column's single footer and those of its collection, since any of them may fall back
// on the column's field name.
void TColumnEh::RebindFooterSums() {
  footer_->BindSum();
  for (int i = 0; i < footers_->Count(); ++i) footers_->Items(i)->BindSum();
}

// ---------------------------------------------------------------------------------
// The grid's sum list

TDBGridEhSumList::TDBGridEhSumList(TComponent* AOwner) : TDBSumListProducer(AOwner) {
  SetDesignTimeActive(true);
  // Through the writer: off and cleared.
  SetActive(false);
}

void TDBGridEhSumList::HookDataSetEvents() {
  // At design time the hooks are only marked as installed and the inherited hooking is skipped.
  if (Owner() && Owner()->ComponentState().Contains(csDesigning)) SetHooksInstalled(true);
  else TDBSumListProducer::HookDataSetEvents();
}

void TDBGridEhSumList::UnhookDataSetEvents() {
  // Must make the same test as HookDataSetEvents, so that the inherited unhooking runs only where
  // the inherited hooking did.
  if (Owner() && Owner()->ComponentState().Contains(csDesigning)) SetHooksInstalled(false);
  else TDBSumListProducer::UnhookDataSetEvents();
}

void TDBGridEhSumList::Publish(TPublisher<TDBGridEhSumList>& p) {
  p.Prop("Active", &TDBSumListProducer::Active, &TDBSumListProducer::SetActive).Default(0);
  p.Prop("ExternalRecalc", &TDBSumListProducer::ExternalRecalc, &TDBSumListProducer::SetExternalRecalc).Default(0);
  p.Prop("VirtualRecords", &TDBSumListProducer::VirtualRecords, &TDBSumListProducer::SetVirtualRecords).Default(0);
  p.Event("OnRecalcAll", &TDBSumListProducer::OnRecalcAll);
  p.Event("OnAfterRecalcAll", &TDBSumListProducer::OnAfterRecalcAll);
  p.Event("SumListChanged", &TDBSumListProducer::SumListChanged);
}

// ---------------------------------------------------------------------------------
// Footer text

AnsiString AggregateText(TField* Field, const AnsiString& Format, Currency Value) {
  const long double v = Value.ToDouble();
  // The footer's format wins over the field's own DisplayFormat, and that wins over the plain form
  // for the data type. Field must not be null, as its type is read below.
  if (!Format.empty()) return FormatFloat(Format, v);
  auto* numeric = dynamic_cast<TNumericField*>(Field);
  const AnsiString own = numeric ? numeric->DisplayFormat() : AnsiString();
  switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
      if (!own.empty()) return FormatFloat(own, v);
      // Without a format, whole-number fields show rounded aggregates: an average of 12.75 appears
      // as 13.
      return IntToStr(Round(v));
    case ftFloat:
    case ftCurrency: {
      if (!own.empty()) return FormatFloat(own, v);
      auto* f = dynamic_cast<TFloatField*>(Field);
      const bool currency = f && f->Currency();
      // A field that is not a TFloatField gives no precision, and 15 digits are used.
      return FloatToStrF(v, currency ? ffCurrency : ffGeneral, f ? f->Precision() : 15,
                         currency ? FormatSettings().CurrencyDecimals : 0);
    }
    case ftBCD:
    case ftFMTBcd: {
      // BCD values are formatted directly as Currency instead of going through the floating-point
      // copy.
      if (!own.empty()) return FormatCurr(own, Value);
      bool currency = false;
      if (auto* b = dynamic_cast<TBCDField*>(Field)) currency = b->Currency();
      else if (auto* m = dynamic_cast<TFMTBCDField*>(Field)) currency = m->Currency();
      return CurrToStrF(Value, currency ? ffCurrency : ffGeneral, currency ? FormatSettings().CurrencyDecimals : 0);
    }
    // For other field types, such as text, the result is 0 whatever the value, unless the footer
    // has a format.
    default: return AnsiString("0");
  }
}

void TCustomDBGridEh::GetFooterValue(int Row, TColumnEh* Column, AnsiString& Text) {
  Text.clear();
  TColumnFooterEh* footer = Column->FooterForRow(Row);
  TDataSet* ds = dataLink_->DataSource() ? dataLink_->DataSet() : nullptr;
  switch (footer->ValueType()) {
    case fvtSum:
    case fvtAvg: {
      // Stays as the text if there is no dataset or the field is not found.
      Text.assign(1, '0');
      const AnsiString name = footer->FieldName().empty() ? Column->FieldName() : footer->FieldName();
      TField* f = ds ? ds->FindField(name) : nullptr;
      if (!f) return;
      TDBSum* sum = sumList_->SumCollection()->FindSum(footer->ValueType() == fvtSum ? goSum : goAvg, f->FieldName());
      // With no matching sum item a zero is formatted in the usual way, so a format of "0.00"
      // still shows its two decimals.
      Text = AggregateText(f, footer->DisplayFormat(), sum ? sum->AggregateValue : Currency());
      return;
    }
    case fvtCount: {
      TDBSum* sum = sumList_->SumCollection()->FindSum(goCount, AnsiString());
      const long double count = sum ? sum->AggregateValue.ToDouble() : 0;
      Text = footer->DisplayFormat().empty() ? FloatToStr(count) : FormatFloat(footer->DisplayFormat(), count);
      return;
    }
    case fvtFieldValue:
      // FieldByName raises for an unknown name, unlike the FindField used for sums. A closed
      // dataset or an empty name leaves the text empty.
      if (ds && ds->Active() && !footer->FieldName().empty())
        Text = FormatFieldDisplay(ds->FieldByName(footer->FieldName()), footer->DisplayFormat());
      return;
    case fvtStaticText: Text = footer->Value(); return;
    default: return;
  }
}

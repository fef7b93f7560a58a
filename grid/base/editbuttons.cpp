#include "grid/base/editbuttons.h"

#include "grid/base/toolctrls.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"

#include <algorithm>

int FlatButtonWidth = 11;

int ComputeFlatButtonWidth() {
  HDC dc = GetDC(nullptr);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  ReleaseDC(nullptr, dc);
  int x = static_cast<int>(Round(static_cast<long double>(tm.tmHeight) / 3 * 2));
  if (ThemesActive() ? (x % 2 != 0) : (x % 2 == 0)) ++x;
  return std::min(x, GetSystemMetrics(SM_CXVSCROLL));
}

int ButtonHeightFromWidth(int Width, bool Flat) {
  return Flat ? static_cast<int>(Round(static_cast<long double>(Width) * 3 / 2)) : Width;
}

// ---------------------------------------------------------------------------------

TEditButtonEh::TEditButtonEh(TCollection* ACollection) : TCollectionItem(ACollection) {}

void TEditButtonEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TEditButtonEh*>(Source)) {
    enabled_ = s->enabled_;
    hint_ = s->hint_;
    numGlyphs_ = s->numGlyphs_;
    shortCut_ = s->shortCut_;
    style_ = s->style_;
    visible_ = s->visible_;
    width_ = s->width_;
    OnClick = s->OnClick;
    OnDown = s->OnDown;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TEditButtonEh::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  Changed(false);
}

void TEditButtonEh::SetNumGlyphs(int v) {
  numGlyphs_ = v <= 0 ? 1 : std::min(v, 4);
  Changed(false);
}

void TEditButtonEh::SetStyle(TEditButtonStyleEh v) {
  if (style_ == v) return;
  style_ = v;
  Changed(false);
}

void TEditButtonEh::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  Changed(false);
}

void TEditButtonEh::SetWidth(int v) {
  if (width_ == v) return;
  width_ = v;
  Changed(false);
}

void TEditButtonEh::Publish(TPublisher<TEditButtonEh>& p) {
  p.Prop("Enabled", &TEditButtonEh::Enabled, &TEditButtonEh::SetEnabled).Default(1);
  p.Prop("Hint", &TEditButtonEh::Hint, &TEditButtonEh::SetHint);
  p.Prop("NumGlyphs", &TEditButtonEh::NumGlyphs, &TEditButtonEh::SetNumGlyphs).Default(1);
  p.Prop("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut);
  p.Prop("Style", &TEditButtonEh::Style, &TEditButtonEh::SetStyle);
  p.Prop("Visible", &TEditButtonEh::Visible, &TEditButtonEh::SetVisible);
  p.Prop("Width", &TEditButtonEh::Width, &TEditButtonEh::SetWidth);
  p.Event("OnClick", &TEditButtonEh::OnClick);
  p.Event("OnDown", &TEditButtonEh::OnDown);
}

void TVisibleEditButtonEh::Publish(TPublisher<TVisibleEditButtonEh>& p) {
  p.Prop("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut).Default(32808);
  p.Prop("Visible", &TEditButtonEh::Visible, &TEditButtonEh::SetVisible).Default(1);
}

void TEditButtonsEh::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (OnChange) OnChange(Item);
}

// ---------------------------------------------------------------------------------

TMRUListEh::TMRUListEh(TPersistent* AOwner) : owner_(AOwner), items_(new TStringList) {}

TMRUListEh::~TMRUListEh() { items_->Free(); }

void TMRUListEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TMRUListEh*>(Source)) {
    autoAdd_ = s->autoAdd_;
    SetActive(s->active_);
    caseSensitive_ = s->caseSensitive_;
    items_->Assign(s->items_);
    limit_ = s->limit_;
    rows_ = s->rows_;
    return;
  }
  TPersistent::Assign(Source);
}

void TMRUListEh::SetActive(bool v) {
  if (active_ == v) return;
  active_ = v;
  if (OnActiveChanged) OnActiveChanged(this);
}

void TMRUListEh::SetLimit(int v) {
  limit_ = v;
  while (items_->Count() > std::max(limit_, 0)) items_->Delete(0);
}

void TMRUListEh::Add(const AnsiString& S) {
  for (int i = items_->Count() - 1; i >= 0; --i) {
    const AnsiString& t = items_->Strings(i);
    if (caseSensitive_ ? AnsiCompareStr(t, S) == 0 : AnsiCompareText(t, S) == 0) items_->Delete(i);
  }
  items_->Add(S);
  SetLimit(limit_);
}

void TMRUListEh::Publish(TPublisher<TMRUListEh>& p) {
  p.Prop("AutoAdd", &TMRUListEh::AutoAdd, &TMRUListEh::SetAutoAdd).Default(1);
  p.Prop("Active", &TMRUListEh::Active, &TMRUListEh::SetActive);
  p.Prop("CaseSensitive", &TMRUListEh::CaseSensitive, &TMRUListEh::SetCaseSensitive);
  p.Object("Items", &TMRUListEh::Items);
  p.Prop("Limit", &TMRUListEh::Limit, &TMRUListEh::SetLimit).Default(100);
  p.Prop("Rows", &TMRUListEh::Rows, &TMRUListEh::SetRows).Default(7);
}

// ---------------------------------------------------------------------------------

void TSpecRowEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TSpecRowEh*>(Source)) {
    cellsText_ = s->cellsText_;
    showIfNotInKeyList_ = s->showIfNotInKeyList_;
    value_ = s->value_;
    visible_ = s->visible_;
    shortCut_ = s->shortCut_;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TSpecRowEh::Changed() {
  if (OnChanged) OnChanged(this);
}

void TSpecRowEh::SetCellsText(const AnsiString& v) {
  if (cellsText_ == v) return;
  cellsText_ = v;
  Changed();
}

AnsiString TSpecRowEh::CellText(int i) const {
  size_t start = 0;
  for (int k = 0;; ++k) {
    size_t end = cellsText_.find(';', start);
    if (k == i) return cellsText_.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start);
    if (end == AnsiString::npos) return AnsiString();
    start = end + 1;
  }
}

void TSpecRowEh::SetShowIfNotInKeyList(bool v) {
  if (showIfNotInKeyList_ == v) return;
  showIfNotInKeyList_ = v;
  Changed();
}

void TSpecRowEh::SetValue(const Variant& v) {
  value_ = v;
  Changed();
}

void TSpecRowEh::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  Changed();
}

void TSpecRowEh::Publish(TPublisher<TSpecRowEh>& p) {
  p.Prop("CellsText", &TSpecRowEh::CellsText, &TSpecRowEh::SetCellsText);
  p.Prop("ShortCut", &TSpecRowEh::ShortCut, &TSpecRowEh::SetShortCut).Default(32814);
  p.Prop("ShowIfNotInKeyList", &TSpecRowEh::ShowIfNotInKeyList, &TSpecRowEh::SetShowIfNotInKeyList).Default(1);
  p.Prop("Visible", &TSpecRowEh::Visible, &TSpecRowEh::SetVisible);
}

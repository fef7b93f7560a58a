#include "cx/editors/text/cxMemo.h"

#include "platform/core/encoding.h"
#include "platform/core/units.h"

#include <algorithm>

namespace {

void InitCxMemo() {
  GetEditPropertiesRegistry()->AddClass(TcxMemoProperties::StaticClass(),
                                        GetTranslatedResString(&cxSEditMemoDescription));
}

}  // namespace

BRI_REGISTER_UNIT({10, 3}, {"cxMemo", &InitCxMemo, nullptr});

TcxCustomMemoProperties::TcxCustomMemoProperties(TPersistent* AOwner) : TcxCustomTextEditProperties(AOwner) {
  Alignment()->SetVert(taTopJustify);
  SetAutoSelect(false);
}

void TcxCustomMemoProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomMemoProperties*>(Source);
  if (!src) {
    TcxCustomTextEditProperties::Assign(Source);
    return;
  }
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomTextEditProperties::Assign(Source);
  SetScrollBars(src->scrollBars_);
  SetWantReturns(src->wantReturns_);
  SetWantTabs(src->wantTabs_);
  SetWordWrap(src->wordWrap_);
}

#define CX_MEMO_SETTER(Name, field)                                \
  void TcxCustomMemoProperties::Set##Name(decltype(field) Value) { \
    if (field == Value) return;                                    \
    field = Value;                                                 \
    Changed();                                                     \
  }
CX_MEMO_SETTER(ScrollBars, scrollBars_)
CX_MEMO_SETTER(WantReturns, wantReturns_)
CX_MEMO_SETTER(WantTabs, wantTabs_)
CX_MEMO_SETTER(WordWrap, wordWrap_)
#undef CX_MEMO_SETTER

void TcxCustomMemoProperties::GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) {
  ADisplayText = GetFullDisplayText(AEditValue);
  const size_t limit = std::min<size_t>(ADisplayText.size(), cxMemoDisplayTextLength);
  const size_t lineEnd = ADisplayText.find_first_of("\r\n");
  size_t cut = lineEnd < limit ? lineEnd : limit;
  // A double-byte character is never split: count from the start.
  for (size_t i = 0; i < cut; ++i)
    if (IsDBCSLeadByte(static_cast<BYTE>(ADisplayText[i]))) {
      if (i + 1 >= cut) {
        cut = i;
        break;
      }
      ++i;
    }
  ADisplayText.resize(cut);
}

bool TcxCustomMemoProperties::HasTextualValue(bool) {
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  return !(provider && provider->IsBlob());
}

void TcxMemoProperties::Publish(TPublisher<TcxMemoProperties>& p) {
  using P = TcxMemoProperties;
  PublishTextEditSettings(p);
  p.Prop(
       "Alignment", [](P* o) { return o->Alignment()->Horz(); }, [](P* o, TAlignment v) { o->Alignment()->SetHorz(v); })
      .NoDefault()
      .Stored([](TObject* o) { return static_cast<P*>(o)->Alignment()->IsHorzAssigned(); });
  p.Prop("AutoSelect", &P::AutoSelect, &P::SetAutoSelect).Default(0);
  p.Prop("ScrollBars", &P::ScrollBars, &P::SetScrollBars).Default(ssNone);
  p.Prop("WantReturns", &P::WantReturns, &P::SetWantReturns).Default(1);
  p.Prop("WantTabs", &P::WantTabs, &P::SetWantTabs).Default(0);
  p.Prop("WordWrap", &P::WordWrap, &P::SetWordWrap).Default(1);
}

/*
 * Keeps a combo box's list in order of last use and adds an ellipsis button beside the drop-down
 * button. The properties hold the list, its limit and the buttons; the editor feeds the list. A
 * text reaches AddMRUItem when a user action begins or when validation finds it changed since
 * focus came in, and TrimItems then cuts the list from its end. Position 0 therefore has to stay
 * the latest text.
 */
#include "cx/editors/popup/cxMRUEdit.h"

#include "cx/editors/popup/cxExtEditUtils.h"

#include "cx/editors/popup/cxExtEditConsts.h"
#include "platform/core/units.h"

// ---------------------------------------------------------------------------------
// Properties

TcxCustomMRUEditProperties::TcxCustomMRUEditProperties(TPersistent* AOwner) : TcxCustomComboBoxProperties(AOwner) {
  // The methods below address the ellipsis as button 1 and the drop-down button as button 0, so
  // this order has to hold.
  TcxEditButton* ellipsis = Buttons()->Add();
  SetDropDownButtonIndex(1);
  ellipsis->SetKind(bkEllipsis);
  ellipsis->SetDefault(true);
  SetDropDownListStyle(lsEditList);
  // The list finds the whole text, ignoring case, rather than completing a prefix.
  SetLookupFlag(true);
}

TClass TcxCustomMRUEditProperties::GetEditClass() { return TcxCustomMRUEdit::StaticClass(); }

void TcxCustomMRUEditProperties::Assign(TPersistent* Source) {
  if (!AssignPropertiesFrom<TcxCustomMRUEditProperties>(this, Source, [&](TcxCustomMRUEditProperties* src) {
        TcxCustomComboBoxProperties::Assign(Source);
        SetMaxItemCount(src->MaxItemCount());
        SetShowEllipsis(src->ShowEllipsis());
        OnButtonClick = src->OnButtonClick;
      }))
    TcxCustomComboBoxProperties::Assign(Source);
}

// The argument is the receiver, despite its name: this object's list is copied into it. Properties
// of another class are left alone.
void TcxCustomMRUEditProperties::AssignRuntimeState(TcxCustomEditProperties* ASource) {
  if (auto* target = dynamic_cast<TcxCustomMRUEditProperties*>(ASource)) target->LookupItems()->Assign(LookupItems());
}

// A negative limit becomes 0, which means no limit. The list is cut before Changed, so listeners
// find it already within the limit.
void TcxCustomMRUEditProperties::SetMaxItemCount(int Value) {
  Value = std::max(Value, 0);
  if (maxItemCount_ == Value) return;
  maxItemCount_ = Value;
  TrimItems();
  Changed();
}

// With a limit of 3 and five texts, indexes 4 and 3 go. Without the early return a limit of 0
// would empty the list.
void TcxCustomMRUEditProperties::TrimItems() {
  if (maxItemCount_ <= 0) return;
  TStringList* items = LookupItems();
  while (items->Count() > maxItemCount_) items->Delete(items->Count() - 1);
}

void TcxCustomMRUEditProperties::SetShowEllipsis(bool Value) {
  if (showEllipsis_ == Value) return;
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  showEllipsis_ = Value;
  // The button is hidden, not removed, so index 1 keeps meaning the ellipsis.
  if (Buttons()->Count() > 1) Buttons()->Items(1)->SetVisible(Value);
  SetDropDownButtonIndex(Value ? 1 : 0);
}

void TcxMRUEditProperties::Publish(TPublisher<TcxMRUEditProperties>& p) {
  PublishComboBoxSettings(p, lsEditList);
  PublishEditClickKey(p);
  PublishTextEditLookupItems(p);
  p.Prop("MaxItemCount", &TcxCustomMRUEditProperties::MaxItemCount, &TcxCustomMRUEditProperties::SetMaxItemCount)
      .Default(0);
  p.Prop("ShowEllipsis", &TcxCustomMRUEditProperties::ShowEllipsis, &TcxCustomMRUEditProperties::SetShowEllipsis)
      .Default(1);
  p.Event("OnButtonClick", &TcxCustomMRUEditProperties::OnButtonClick);
}

// ---------------------------------------------------------------------------------
// The editor

void TcxCustomMRUEdit::AddMRUItem(const AnsiString& AText) {
  // With a limit of 3 and the list A, B, C, adding D gives D, A, B, while adding C gives C, A, B.
  // Moving leaves the count alone, so only an insertion trims.
  if (AText.empty()) return;
  TcxCustomMRUEditProperties* properties = ActiveProperties();
  TStringList* items = properties->LookupItems();
  const int index = items->IndexOf(AText);
  if (index < 0) {
    items->Insert(0, AText);
    properties->TrimItems();
  } else if (index > 0) {
    items->Move(index, 0);
  }
}

void TcxCustomMRUEdit::DoEnter() {
  TcxCustomComboBox::DoEnter();
  entryText_ = Text();
}

void TcxCustomMRUEdit::BeginUserAction() {
  TcxCustomComboBox::BeginUserAction();
  // A step through the list under ImmediatePost posts on every step; it reorders nothing.
  if (!Posting() && CanModify()) AddMRUItem(Text());
}

// The inherited validation runs first, so the text compared is the one it leaves. Going back to
// the entry text counts as no change.
void TcxCustomMRUEdit::ValidateEdit() {
  TcxCustomComboBox::ValidateEdit();
  if (Text() != entryText_ && CanModify()) AddMRUItem(Text());
}

void TcxCustomMRUEdit::DoButtonClick(int AButtonVisibleIndex) {
  if (AButtonVisibleIndex != 1) return;
  TcxCustomMRUEditProperties* own = Properties();
  if (own->OnButtonClick) own->OnButtonClick(this);
  // The repository item's handler runs second, and only when its properties are another object;
  // otherwise one handler would fire twice.
  if (RepositoryItem() && ActiveProperties() != own && ActiveProperties()->OnButtonClick)
    ActiveProperties()->OnButtonClick(this);
}

void TcxCustomMRUEdit::UpdateInnerEditState(TObject* AProperties) {
  auto* properties = dynamic_cast<TcxCustomMRUEditProperties*>(AProperties);
  if (!properties) properties = ActiveProperties();
  TcxEditButtons* buttons = properties->Buttons();
  const bool plain = !properties->ButtonGlyph() || properties->ButtonGlyph()->Empty();
  // The lock keeps the kind changes from being reported as property changes, and it is released
  // before the inherited update runs.
  properties->SetChangeLock(true);
  {
    auto unlock = Finally([properties] { properties->SetChangeLock(false); });
    if (properties->ShowEllipsis() && buttons->Count() > 1) buttons->Items(1)->SetKind(plain ? bkEllipsis : bkGlyph);
    else if (buttons->Count() > 0) buttons->Items(0)->SetKind(plain ? bkDown : bkGlyph);
  }
  TcxCustomComboBox::UpdateInnerEditState(AProperties);
}

namespace {

void InitCxMRUEdit() {
  GetEditPropertiesRegistry()->AddClass(TcxMRUEditProperties::StaticClass(), LoadResString(&scxSEditMRUDescription));
}

int cxMRUEditExits = 0;
void DoneCxMRUEdit() { ++cxMRUEditExits; }

}  // namespace

BRI_REGISTER_UNIT({11, 6}, {"cxMRUEdit", &InitCxMRUEdit, &DoneCxMRUEdit});

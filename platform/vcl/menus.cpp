// Menu items and menus: the item tree, its shortcuts, actions and form-resource
// streaming. The popup menu's window and tracking are in menus_popup.cpp.
#include "platform/vcl/menus.h"

#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// Keeps menus as a tree of items under a hidden root item that each menu owns, and finds and runs
// items by command number or shortcut. A change to an item climbs the parent links to the root,
// whose menu then raises OnChange, unless the item or menu is loading or being destroyed. Key
// messages and posted commands take the opposite path: a depth-first walk from the root picks an
// item and Click runs its handler or action. An item's parent link and its place in the parent's
// list must change together, and walk guards must hear of an item before it leaves a list.
int NextCommand() {
  // One counter serves every item of every menu, so the window shared by the popup menus can offer
  // a command to each menu in turn and only the right one answers. The popup tracker returns 0 for
  // "nothing chosen", so no item may have that number.
  static int next = 0;
  // Commands stay positive and away from 0, which no item has.
  if (++next <= 0) next = 1;
  return next;
}

const char* const SMenuIndexError = "Menu index out of range";
const char* const SMenuReinserted = "Menu inserted twice";
const char* const SMenuNotFound = "Sub-menu is not in menu";

// Lead bytes of code page 936 start two-byte characters; their trail byte is never a
// '&' (0x26), but skipping it keeps a scan from reading it as one.
bool IsLead(char c) {
  // Plain char may be signed: 0x81 would then be -127 and fail the range test without this cast.
  auto b = static_cast<unsigned char>(c);
  return b >= 0x81 && b <= 0xFE;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Hot keys

char GetHotkey(const AnsiString& Text) {
  // The first single '&' decides. In "A && &b" the doubled mark is skipped as a pair and the later
  // "&b" gives 'B'.
  for (size_t i = 0; i < Text.size(); ++i) {
    if (IsLead(Text[i])) {
      ++i;
      continue;
    }
    // A '&' at the very end has no character to mark, so it gives no hot key.
    if (Text[i] != '&' || i + 1 >= Text.size()) continue;
    char c = Text[i + 1];
    if (c == '&') {
      ++i;
      continue;
    }
    // A two-byte character cannot be returned in one char, so a caption marked that way has no hot
    // key.
    if (IsLead(c)) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return 0;
}

AnsiString StripHotkey(const AnsiString& Text) {
  AnsiString r;
  r.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    char c = Text[i];
    // Both bytes of a two-byte character are copied together, so the trail byte is never tested as
    // a mark. A lead byte that ends the text falls through and is copied alone.
    if (IsLead(c) && i + 1 < Text.size()) {
      r += c;
      r += Text[++i];
      continue;
    }
    // "Save && E&xit" becomes "Save & Exit": a pair leaves one '&', while a single mark, even at
    // the end, is dropped.
    if (c == '&') {
      if (i + 1 < Text.size() && Text[i + 1] == '&') {
        r += '&';
        ++i;
      }
      continue;
    }
    r += c;
  }
  return r;
}

// ---------------------------------------------------------------------------------
// TMenuActionLink

TMenuActionLink::TMenuActionLink(TMenuItem* AClient) : TActionLink(AClient) {}

// ---------------------------------------------------------------------------------
// TMenuItem

void TMenuItem::Publish(TPublisher<TMenuItem>& p) {
  // Each Default below equals the value its field starts with in the class (Enabled 1, ImageIndex
  // -1, AutoHotkeys maParent). Change the two together.
  p.Reference("Action", &TMenuItem::Action, &TMenuItem::SetAction);
  p.Prop("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(0);
  p.Prop("AutoHotkeys", &TMenuItem::AutoHotkeys, &TMenuItem::SetAutoHotkeys).Default(maParent);
  p.Prop("AutoLineReduction", &TMenuItem::AutoLineReduction, &TMenuItem::SetAutoLineReduction).Default(maParent);
  // The stored test uses HasBitmap because calling Bitmap() would create an empty bitmap just by
  // asking.
  p.Object("Bitmap", &TMenuItem::Bitmap).Stored([](TObject* o) { return static_cast<TMenuItem*>(o)->HasBitmap(); });
  p.Prop("Break", &TMenuItem::Break, &TMenuItem::SetBreak).Default(mbNone);
  p.Prop("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  p.Prop("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(0);
  p.Reference("SubMenuImages", &TMenuItem::SubMenuImages, &TMenuItem::SetSubMenuImages);
  p.Prop("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(0);
  p.Prop("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(1);
  p.Prop("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  p.Prop("HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext).Default(0);
  p.Prop("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  p.Prop("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  p.Prop("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(0);
  p.Prop("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
  p.Prop("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(1);
  p.Event("OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem);
  p.Event("OnClick", &TMenuItem::OnClick);
  p.Event("OnDrawItem", &TMenuItem::OnDrawItem);
  p.Event("OnMeasureItem", &TMenuItem::OnMeasureItem);
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), command_(NextCommand()) {}

TMenuItem::~TMenuItem() { BeforeDestructionOnce(); }

void TMenuItem::BeforeDestruction() {
  // A set parent_ means the item is in that parent's list, so Remove finds it here and does not
  // throw.
  if (parent_) parent_->Remove(this);
  // Sub-items go with their item, whoever owns them.
  while (!items_.empty()) {
    TMenuItem* child = items_.back();
    // The guard hears first, so a walk that still holds this child reads null for it. The child is
    // then unlinked before it is freed; otherwise its own BeforeDestruction would call back into
    // Remove on this list.
    WalkGuard().Left(items_, child);
    items_.pop_back();
    child->parent_ = nullptr;
    child->Free();
  }
  if (actionLink_) {
    actionLink_->Free();
    actionLink_ = nullptr;
  }
  if (bitmap_) {
    bitmap_->Free();
    bitmap_ = nullptr;
  }
  TComponent::BeforeDestruction();
}

void TMenuItem::MenuChanged(bool Rebuild) {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  // An item whose topmost ancestor is not a menu's root has no menu to tell, so items can be set
  // up freely before they are added.
  if (TMenu* m = GetParentMenu()) m->MenuChanged(this, this, Rebuild);
}

void TMenuItem::SetCaption(const AnsiString& v) {
  if (caption_ == v) return;
  caption_ = v;
  MenuChanged(true);
}

void TMenuItem::TurnSiblingsOff() {
  if (!parent_) return;
  // Only checked radio items of the same group are touched. The field is written directly, not
  // through SetChecked, so the caller's single MenuChanged covers the whole switch.
  for (TMenuItem* s : parent_->items_)
    if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_ && s->checked_) {
      s->checked_ = false;
      // The sibling's action is unchecked too, or its next ActionChange would copy the old check
      // back. Since checked_ is already false, a change notice coming back from the action finds
      // nothing to do in SetChecked.
      if (s->actionLink_)
        if (auto* a = dynamic_cast<TCustomAction*>(s->actionLink_->Action())) a->SetChecked(false);
    }
}

void TMenuItem::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  if (v && radioItem_) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  MenuChanged(false);
}

void TMenuItem::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  MenuChanged(true);
}

void TMenuItem::SetDefault(bool v) {
  if (default_ == v) return;
  // One default item per submenu.
  if (v && parent_)
    for (TMenuItem* s : parent_->items_) s->default_ = false;
  default_ = v;
  MenuChanged(true);
}

void TMenuItem::SetRadioItem(bool v) {
  if (radioItem_ == v) return;
  radioItem_ = v;
  // A checked item that becomes a radio item takes the check from its group, which keeps at most
  // one item checked.
  if (checked_ && radioItem_) TurnSiblingsOff();
  MenuChanged(true);
}

void TMenuItem::SetGroupIndex(int v) {
  if (groupIndex_ == v) return;
  groupIndex_ = v;
  // The moved item wins: if it is checked and joins group 2, the item checked there is turned off.
  if (checked_ && radioItem_) TurnSiblingsOff();
  MenuChanged(true);
}

void TMenuItem::SetAutoLineReduction(TMenuItemAutoFlag v) {
  if (autoLineReduction_ == v) return;
  autoLineReduction_ = v;
  MenuChanged(true);
}

void TMenuItem::SetShortCut(TShortCut v) {
  if (shortCut_ == v) return;
  shortCut_ = v;
  MenuChanged(true);
}

void TMenuItem::SetImageIndex(int v) {
  if (imageIndex_ == v) return;
  imageIndex_ = v;
  MenuChanged(true);
}

void TMenuItem::SetSubMenuImages(TCustomImageList* v) {
  // The notification held on the old list is given up before the new one is taken. Notification
  // relies on it to clear the pointer when the list is freed.
  if (subMenuImages_) subMenuImages_->RemoveFreeNotification(this);
  subMenuImages_ = v;
  if (v) v->FreeNotification(this);
  MenuChanged(true);
}

TBitmap* TMenuItem::Bitmap() {
  if (!bitmap_) bitmap_ = new TBitmap;
  return bitmap_;
}

void TMenuItem::SetBitmap(TBitmap* v) {
  if (!v) {
    if (bitmap_) {
      bitmap_->Free();
      bitmap_ = nullptr;
    }
  } else {
    // The item keeps its own bitmap and assigns into it; the pointer passed in is not stored.
    Bitmap()->Assign(v);
  }
  MenuChanged(true);
}

bool TMenuItem::HasBitmap() const { return bitmap_ && !bitmap_->Empty(); }

TBasicAction* TMenuItem::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TMenuItem::SetAction(TBasicAction* v) {
  if (!v) {
    if (actionLink_) {
      // Only the link goes. The caption, state and OnClick taken from the action stay as they were
      // last set.
      actionLink_->Free();
      actionLink_ = nullptr;
    }
    return;
  }
  if (!actionLink_) actionLink_ = new TMenuActionLink(this);
  actionLink_->SetAction(v);
  actionLink_->OnChange = TNotifyEvent(this, &TMenuItem::DoActionChange);
  // While the item is loading, only values still at their defaults are filled in; at other times
  // the action overwrites them all.
  ActionChange(v, ComponentState().Contains(csLoading));
  v->FreeNotification(this);
}

void TMenuItem::DoActionChange(TObject* Sender) {
  // A notice from an action that is no longer the linked one is ignored.
  if (actionLink_ && Sender == actionLink_->Action()) ActionChange(Sender, false);
}

void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  // Other kinds of action lack the properties copied below, so they leave the item as it is.
  if (!a) return;
  // While loading, the item's own stored values win over the action's.
  if (!CheckDefaults || caption_.empty()) SetCaption(a->Caption());
  if (!CheckDefaults || !checked_) SetChecked(a->Checked());
  // Each test asks whether the field still has its default. Enabled and Visible start true, so
  // here true counts as unset: an item stored as disabled stays disabled even if its action is
  // enabled, while one stored as enabled follows the action.
  if (!CheckDefaults || enabled_) SetEnabled(a->Enabled());
  if (!CheckDefaults || helpContext_ == 0) SetHelpContext(a->HelpContext());
  if (!CheckDefaults || hint_.empty()) SetHint(a->Hint());
  if (!CheckDefaults || imageIndex_ == -1) SetImageIndex(a->ImageIndex());
  if (!CheckDefaults || shortCut_ == scNone) SetShortCut(a->ShortCut());
  if (!CheckDefaults || visible_) SetVisible(a->Visible());
  // Taking over OnExecute makes the two handlers equal, which is how Click knows to go through the
  // action instead of calling the handler directly.
  if (!CheckDefaults || !OnClick) OnClick = a->OnExecute;
}

void TMenuItem::InitiateAction() {
  if (actionLink_) actionLink_->Update();
}

// An OnClick that differs from the action's OnExecute runs in place of the action. Otherwise the
// action is executed, except at design time, where a plain OnClick is called. The popup tracker
// also calls this on an item whose submenu is about to open, so a handler can fill it. Nothing of
// the item is read after the handler, which may have freed it.
void TMenuItem::Click() {
  if (!enabled_) return;
  // With an action linked, the check belongs to the action, so the item does not toggle it itself.
  if (autoCheck_ && !(actionLink_ && actionLink_->Action())) SetChecked(!checked_);
  // An action's own handler runs through the action, so its update and checks apply.
  if (OnClick && actionLink_ && actionLink_->Action() && OnClick != actionLink_->Action()->OnExecute) OnClick(this);
  else if (!ComponentState().Contains(csDesigning) && actionLink_ && actionLink_->Action()) actionLink_->Execute(this);
  else if (OnClick) OnClick(this);
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

void TMenuItem::SetMenuIndex(int v) {
  if (!parent_) return;
  TMenuItem* p = parent_;
  int count = p->Count();
  if (v < 0) v = 0;
  // v is the final position. With A, B, C, moving A to 9 clamps to 2; erasing A leaves B, C, and
  // inserting at 2 gives B, C, A. The clamp keeps the insert in range of the shortened list.
  if (v >= count) v = count - 1;
  int cur = MenuIndex();
  if (v == cur) return;
  p->items_.erase(p->items_.begin() + cur);
  p->items_.insert(p->items_.begin() + v, this);
  MenuChanged(true);
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  // An item has one parent at a time, so it must be taken out of its old list first. All checks
  // come before any change, so a throw leaves both items as they were.
  if (Item->parent_) throw EMenuError(SMenuReinserted);
  // Index may equal Count, which appends; Add relies on this.
  if (Index < 0 || Index > Count()) throw EMenuError(SMenuIndexError);
  // A menu may not hold itself.
  for (TMenuItem* p = this; p; p = p->parent_)
    if (p == Item) throw EMenuError(SMenuReinserted);
  // The list entry and the parent link are set together; Remove and the destructor depend on the
  // two agreeing. A loop in these links would keep GetParentMenu from ever ending, hence the check
  // above.
  items_.insert(items_.begin() + Index, Item);
  Item->parent_ = this;
  // A checked radio item that is added takes the check from the others of its group.
  if (Item->checked_ && Item->radioItem_) Item->TurnSiblingsOff();
  MenuChanged(true);
}

void TMenuItem::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EMenuError(SMenuIndexError);
  TMenuItem* item = items_[Index];
  // Walks over this list must hear while the item is still in it. The popup tracker depends on
  // that to skip entries that are gone.
  WalkGuard().Left(items_, item);
  items_.erase(items_.begin() + Index);
  // The item is now on its own: the caller must free it or add it elsewhere, unless it has an
  // owner that will.
  item->parent_ = nullptr;
  MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* Item) {
  int i = IndexOf(Item);
  if (i < 0) throw EMenuError(SMenuNotFound);
  Delete(i);
}

void TMenuItem::Clear() {
  while (!items_.empty()) {
    TMenuItem* item = items_.back();
    // Guard, unlink, then free, for the same reason as in BeforeDestruction. The menu is told
    // once, after the last sub-item has gone.
    WalkGuard().Left(items_, item);
    items_.pop_back();
    item->parent_ = nullptr;
    item->Free();
  }
  MenuChanged(true);
}

int TMenuItem::IndexOf(TMenuItem* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const AnsiString& ACaption) {
  // Both captions are stripped, so "open" finds "&Open". Only direct sub-items are searched, and
  // the first match wins.
  AnsiString want = StripHotkey(ACaption);
  for (TMenuItem* i : items_)
    if (AnsiSameText(StripHotkey(i->caption_), want)) return i;
  return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->parent_) i = i->parent_;
  // Only a menu's root item has menu_ set, so a tree that is not in a menu gives null.
  return i->menu_;
}

TComponent* TMenuItem::GetParentComponent() const {
  // The root item stays hidden: a top-level item names the menu itself as its parent, and
  // SetParentComponent turns that back into the root.
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  // Remove only unlinks, so the item survives the move. A null Value leaves it without a parent.
  if (parent_) parent_->Remove(this);
  if (!Value) return;
  if (auto* m = dynamic_cast<TMenu*>(Value)) m->Items()->Add(this);
  else if (auto* i = dynamic_cast<TMenuItem*>(Value)) i->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  // Items owned by something other than Root are passed over, such as those NewItem makes without
  // an owner.
  for (TMenuItem* i : items_)
    if (i->Owner() == Root) Proc(i);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == subMenuImages_) subMenuImages_ = nullptr;
  // Clearing the action also frees the link, so no pointer to the freed action stays behind.
  if (actionLink_ && AComponent == actionLink_->Action()) SetAction(nullptr);
}

void TMenuItem::Loaded() {
  TComponent::Loaded();
  // The action may itself have been incomplete when SetAction ran during loading, so its values
  // are taken once more. Values the item has set still win.
  if (actionLink_ && actionLink_->Action()) ActionChange(actionLink_->Action(), true);
}

// ---------------------------------------------------------------------------------
// TMenu

void TMenu::Publish(TPublisher<TMenu>& p) {
  p.Prop("AutoHotkeys", &TMenu::AutoHotkeys, &TMenu::SetAutoHotkeys).Default(maAutomatic);
  p.Prop("AutoLineReduction", &TMenu::AutoLineReduction, &TMenu::SetAutoLineReduction).Default(maAutomatic);
  p.Prop("BiDiMode", &TMenu::BiDiMode, &TMenu::SetBiDiMode).Default(bdLeftToRight);
  p.Reference("Images", &TMenu::Images, &TMenu::SetImages);
  p.Prop("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw).Default(0);
  p.Prop("ParentBiDiMode", &TMenu::ParentBiDiMode, &TMenu::SetParentBiDiMode).Default(1);
  p.Event("OnChange", &TMenu::OnChange);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
  // The root item is the menu's own; it is never written to a resource.
  items_ = new TMenuItem(this);
  // This link marks the root and is where every GetParentMenu climb ends.
  items_->menu_ = this;
}

TMenu::~TMenu() { BeforeDestructionOnce(); }

void TMenu::SetImages(TCustomImageList* v) {
  if (images_) images_->RemoveFreeNotification(this);
  images_ = v;
  if (v) v->FreeNotification(this);
  MenuChanged(this, nullptr, true);
}

void TMenu::MenuChanged(TObject* /*Sender*/, TMenuItem* /*Source*/, bool /*Rebuild*/) {
  // The item's own check covers only the item's state; this one keeps OnChange quiet while the
  // menu is loading or being destroyed.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  if (OnChange) OnChange(this);
}

TMenuItem* TMenu::FindItem(int Value, TFindItemKind Kind) {
  TMenuItem* found = nullptr;
  std::function<bool(TMenuItem*)> walk = [&](TMenuItem* parent) {
    // Each item is tested before its sub-items, so the first match in display order is found.
    // Disabled and hidden items are searched too.
    for (TMenuItem* i : parent->items_) {
      bool hit = false;
      switch (Kind) {
        case fkCommand: hit = i->Command() == Value; break;
        // The scNone test keeps a search for "no shortcut" from matching the first item without
        // one.
        case fkShortCut: hit = i->ShortCut() != scNone && i->ShortCut() == static_cast<TShortCut>(Value); break;
        case fkHandle: hit = false; break;
      }
      if (hit) {
        found = i;
        return true;
      }
      if (walk(i)) return true;
    }
    return false;
  };
  walk(items_);
  return found;
}

bool TMenu::IsShortCut(TWMKey& Message) {
  TShortCut sc = ShortCutFromMessage(Message);
  if (sc == scNone) return false;
  // The first item that can run wins: a disabled item does not hide a later one.
  std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* parent) -> TMenuItem* {
    for (TMenuItem* i : parent->items_) {
      if (i->ShortCut() == sc) {
        // The action's update may enable or disable the item, so it must run before the state is
        // tested.
        i->InitiateAction();
        if (i->Enabled() && i->Visible()) return i;
      }
      // A disabled item closes off its whole submenu. If two items share a shortcut and the first
      // is disabled, the search goes on and the second runs.
      if (i->Enabled() && i->Count() > 0)
        if (TMenuItem* r = find(i)) return r;
    }
    return nullptr;
  };
  TMenuItem* item = find(items_);
  if (!item) return false;
  // Click waits until the search has returned, so a handler that rebuilds the menu does not do so
  // under its loops.
  item->Click();
  return true;
}

bool TMenu::DispatchCommand(int ACommand) {
  // The item is looked up when the message arrives, so one freed after it was chosen is simply not
  // found. True means the command was this menu's, even if Click did nothing because the item is
  // disabled.
  TMenuItem* item = FindItem(ACommand, fkCommand);
  if (!item) return false;
  item->Click();
  return true;
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  items_->GetChildren(Proc, Root);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // SetImages asked for this notice; without it images_ would point at a freed list.
  if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

void TMainMenu::Publish(TPublisher<TMainMenu>& p) {
  p.Prop("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge).Default(0);
}

// ---------------------------------------------------------------------------------
// Making menus in code

TMenuItem* NewItem(const AnsiString& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled, TNotifyEvent AOnClick,
                   int hCtx, const AnsiString& AName) {
  // The item has no owner. Once added to a parent it is freed with that parent; until then the
  // caller must free it.
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(ACaption);
  item->SetShortCut(AShortCut);
  item->SetChecked(AChecked);
  item->SetEnabled(AEnabled);
  item->OnClick = AOnClick;
  item->SetHelpContext(hCtx);
  if (!AName.empty()) item->SetName(AName);
  return item;
}

TMenuItem* NewSubMenu(const AnsiString& ACaption, int hCtx, const AnsiString& AName,
                      const std::vector<TMenuItem*>& Items, bool AEnabled) {
  TMenuItem* item = NewItem(ACaption, scNone, false, AEnabled, nullptr, hCtx, AName);
  // Null entries are skipped, but an item that already has a parent makes Add throw.
  for (TMenuItem* i : Items)
    if (i) item->Add(i);
  return item;
}

// The caption "-" is what makes an item a separator, as IsLine tests for exactly that.
TMenuItem* NewLine() { return NewItem("-", scNone, false, true, nullptr, 0, ""); }

TPopupMenu* NewPopupMenu(TComponent* Owner, const AnsiString& AName, TPopupAlignment Alignment, bool AutoPopup,
                         const std::vector<TMenuItem*>& Items) {
  auto* m = new TPopupMenu(Owner);
  if (!AName.empty()) m->SetName(AName);
  m->SetAlignment(Alignment);
  m->SetAutoPopup(AutoPopup);
  // The items go under the root and are freed with the menu, whoever owns them.
  for (TMenuItem* i : Items)
    if (i) m->Items()->Add(i);
  return m;
}

void RegisterMenuClasses() {
  RegisterClasses(
      {TMenuItem::StaticClass(), TMenu::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass()});
}

/*
 * Connects commands to the menus and controls that show them. A client holds a link, the link
 * registers with its action, and a change such as a new caption runs back through the registered
 * links. Executing or updating an action tries the action list's event, then the action's own
 * event, then the active form and its controls, and stops at the first that handles it. Shortcuts
 * reach the same path through the action list, which compares a key message with its actions.
 * Lists, actions and links hold plain pointers to each other, so each takes itself out of the
 * other side before it goes.
 */
#include "platform/vcl/actnlist.h"
#include "platform/vcl/imglist.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdactns.h"
#include "platform/win/winuser.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// TBasicAction

void TBasicAction::Publish(TPublisher<TBasicAction>& p) {
  p.Event("OnExecute", &TBasicAction::OnExecute);
  p.Event("OnUpdate", &TBasicAction::OnUpdate);
}

TBasicAction::~TBasicAction() {
  BeforeDestructionOnce();
  // SetAction(nullptr) comes back to UnRegisterChanges for each link, so clients_ shrinks while it
  // is walked. Without this step a link that outlives the action would keep a pointer to freed
  // memory.
  WalkNotified(WalkGuard(), clients_, [](TBasicActionLink* l) { l->SetAction(nullptr); });
}

bool TBasicAction::Execute() {
  // True says only that a handler was assigned and ran, not what it achieved. TContainedAction
  // takes it as handled and does not go on to the active form.
  if (OnExecute) {
    OnExecute(this);
    return true;
  }
  return false;
}

bool TBasicAction::Update() {
  if (OnUpdate) {
    OnUpdate(this);
    return true;
  }
  return false;
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
  // A link that registers twice is kept once, so one Change reaches it once.
  if (std::find(clients_.begin(), clients_.end(), Value) == clients_.end()) clients_.push_back(Value);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
  // A walk over clients_ may be under way, started by Change, SetChecked or the destructor. It has
  // to hear of the departure while the entry is still in the vector, so this comes before the
  // erase.
  WalkGuard().Left(clients_, Value);
  clients_.erase(std::remove(clients_.begin(), clients_.end(), Value), clients_.end());
}

void TBasicAction::Change() {
  // A client told of the change may free other clients, or the action.
  WalkNotified(WalkGuard(), clients_, [](TBasicActionLink* l) { l->Change(); });
}

TBasicActionLink::~TBasicActionLink() {
  // An action that is freed first has already set action_ to null through SetAction, so link and
  // action may be destroyed in either order.
  if (action_) action_->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* Value) {
  if (action_ == Value) return;
  // The old action must be left while action_ still points to it. The pointer and the membership
  // in clients_ change together, here and nowhere else in this class.
  if (action_) action_->UnRegisterChanges(this);
  action_ = Value;
  if (action_) action_->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
  if (!action_) return false;
  // Set before the call so that the handler can ask the action which component started it.
  action_->SetActionComponent(AComponent);
  auto done = Finally([&] { action_->SetActionComponent(nullptr); });
  return action_->Execute();
}

bool TBasicActionLink::Update() { return action_ && action_->Update(); }

// ---------------------------------------------------------------------------------
// TContainedAction / TCustomAction

void TContainedAction::Publish(TPublisher<TContainedAction>& p) {
  p.Prop("Category", &TContainedAction::Category, &TContainedAction::SetCategory);
}

TContainedAction::~TContainedAction() {
  BeforeDestructionOnce();
  // Runs before the base destructor, so the action has left its list by the time its links are let
  // go.
  if (actionList_) actionList_->RemoveAction(this);
}

void TContainedAction::SetActionList(TCustomActionList* v) {
  if (actionList_ == v) return;
  // RemoveAction sets actionList_ to null and AddAction sets it to the new list, so a null v
  // leaves the action in no list.
  if (actionList_) actionList_->RemoveAction(this);
  if (v) v->AddAction(this);
}

TComponent* TContainedAction::GetParentComponent() const { return actionList_; }

void TContainedAction::SetParentComponent(TComponent* Value) {
  // A parent that is not an action list, null included, is ignored, and the action stays in the
  // list it has.
  if (auto* l = dynamic_cast<TCustomActionList*>(Value)) SetActionList(l);
}

namespace {

// Offers an action to the controls of a container, visible ones only, depth first.
bool OfferToClients(TWinControl* Container, TBasicAction* Action, bool Execute) {
  for (int i = 0; i < Container->ControlCount(); ++i) {
    TControl* c = Container->Controls(i);
    // A hidden container is skipped together with everything inside it, even children whose own
    // Visible is true.
    if (!c->Visible()) continue;
    // The control itself is asked before its children, so an outer control that accepts the action
    // hides it from the inner ones.
    if (Execute ? c->ExecuteAction(Action) : c->UpdateAction(Action)) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && OfferToClients(w, Action, Execute)) return true;
  }
  return false;
}

// An action nobody handled goes to the active form: its active control first, then the
// form, then every visible control on it.
bool OfferToActiveForm(TBasicAction* Action, bool Execute) {
  TCustomForm* form = Screen ? Screen->ActiveCustomForm() : nullptr;
  if (!form) return false;
  // A null active control simply answers false, and the offer passes on to the form.
  auto offer = [&](TControl* c) { return c && (Execute ? c->ExecuteAction(Action) : c->UpdateAction(Action)); };
  return offer(form->ActiveControl()) || offer(form) || OfferToClients(form, Action, Execute);
}

}  // namespace

TClass TControl::GetActionLinkClass() { return TControlActionLink::StaticClass(); }
TClass TWinControl::GetActionLinkClass() { return TWinControlActionLink::StaticClass(); }

bool TControl::ExecuteAction(TBasicAction* Action) {
  // True means that the action accepted this control as its target. What ExecuteTarget then does
  // is not reported back.
  if (!Action->HandlesTarget(this)) return false;
  Action->ExecuteTarget(this);
  return true;
}

bool TControl::UpdateAction(TBasicAction* Action) {
  if (!Action->HandlesTarget(this)) return false;
  Action->UpdateTarget(this);
  return true;
}

bool TContainedAction::Execute() {
  bool handled = false;
  if (actionList_) handled = actionList_->ExecuteAction(this);
  // The three stages run from left to right and stop at the first true: the list's OnExecute with
  // Handled set, the action's own OnExecute, then a target on the active form.
  return handled || TBasicAction::Execute() || OfferToActiveForm(this, true);
}

bool TContainedAction::Update() {
  bool handled = false;
  if (actionList_) handled = actionList_->UpdateAction(this);
  // The same order as in Execute, with the update events and UpdateTarget in place of the
  // executing ones.
  return handled || TBasicAction::Update() || OfferToActiveForm(this, false);
}

void TCustomAction::Publish(TPublisher<TCustomAction>& p) {
  // The defaults given here equal the member initialisers of TCustomAction, for example ImageIndex
  // -1 and Enabled 1. Change the two together.
  p.Prop("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
  p.Prop("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).Default(0);
  p.Prop("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(1);
  p.Prop("HelpContext", &TCustomAction::HelpContext, &TCustomAction::SetHelpContext).Default(0);
  p.Prop("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
  p.Prop("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1);
  p.Prop("ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut).Default(0);
  p.Prop("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).Default(1);
}

void TCustomAction::SetCaption(const AnsiString& v) {
  // Links are told only of a real change, which also ends the round if a client writes the same
  // value back. The other setters that call Change compare first for the same reason.
  if (caption_ != v) {
    caption_ = v;
    Change();
  }
}
void TCustomAction::SetChecked(bool v) {
  if (checked_ == v) return;
  // Links that are not TActionLinks know no SetChecked and are passed over. A link may free the
  // action here, so a false result returns before checked_ or any other member is touched.
  if (!WalkNotified(WalkGuard(), clients_, [&](TBasicActionLink* l) {
        if (auto* link = dynamic_cast<TActionLink*>(l)) link->SetChecked(v);
      }))
    return;
  checked_ = v;
  // The general notice comes second, when Checked already returns the new value.
  Change();
}

bool TActionLink::IsCheckedLinked() { return Is<TCustomAction>(Action()); }
void TCustomAction::SetEnabled(bool v) {
  if (enabled_ != v) {
    enabled_ = v;
    Change();
  }
}
void TCustomAction::SetHint(const AnsiString& v) {
  if (hint_ != v) {
    hint_ = v;
    Change();
  }
}
void TCustomAction::SetVisible(bool v) {
  if (visible_ != v) {
    visible_ = v;
    Change();
  }
}
void TCustomAction::SetShortCut(TShortCut v) {
  if (shortCut_ != v) {
    shortCut_ = v;
    Change();
  }
}
void TCustomAction::SetImageIndex(int v) {
  if (imageIndex_ != v) {
    imageIndex_ = v;
    Change();
  }
}

bool TCustomAction::Execute() {
  // Refreshes first, so that enabled_ reflects the present state and not the last idle pass. An
  // action that its update handler has just disabled does not run.
  Update();
  return enabled_ && TContainedAction::Execute();
}

bool TCustomAction::Update() {
  bool r = TContainedAction::Update();
  // An action that nobody updates and that has no OnExecute is switched off, since it could do
  // nothing. This only ever disables: giving it a handler later does not enable it again.
  if (!r && disableIfNoHandler_ && !OnExecute) SetEnabled(false);
  return r;
}

// ---------------------------------------------------------------------------------
// Action lists

void TCustomActionList::Publish(TPublisher<TCustomActionList>& p) {
  p.Reference("Images", &TCustomActionList::Images, &TCustomActionList::SetImages);
  p.Event("OnExecute", &TCustomActionList::OnExecute);
  p.Event("OnUpdate", &TCustomActionList::OnUpdate);
}

void TCustomActionList::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  // The old image list must stop notifying this component before the new one starts, or the
  // notices would no longer match images_.
  if (images_) images_->RemoveFreeNotification(this);
  images_ = Value;
  if (images_) images_->FreeNotification(this);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The image list is not owned and may be freed first. Clearing the pointer keeps Images and a
  // later SetImages from reaching a dead object.
  if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

TCustomActionList::~TCustomActionList() {
  BeforeDestructionOnce();
  // The actions are detached, not freed. Each SetActionList(nullptr) calls RemoveAction and so
  // shortens actions_ during the walk.
  WalkNotified(WalkGuard(), actions_, [](TContainedAction* a) { a->SetActionList(nullptr); });
}

void TCustomActionList::AddAction(TContainedAction* a) {
  // Adding an action twice has no effect. An action that belongs to another list is not taken out
  // of it here; SetActionList does that before it calls this method.
  if (std::find(actions_.begin(), actions_.end(), a) != actions_.end()) return;
  actions_.push_back(a);
  a->actionList_ = this;
  a->FreeNotification(this);
}

void TCustomActionList::RemoveAction(TContainedAction* a) {
  // As with links, a running walk learns of the departure before the entry is erased.
  WalkGuard().Left(actions_, a);
  actions_.erase(std::remove(actions_.begin(), actions_.end(), a), actions_.end());
  // An action that already belongs to another list keeps that pointer.
  if (a->actionList_ == this) a->actionList_ = nullptr;
}

bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
  bool handled = false;
  // Handled starts false, so a handler that leaves it alone lets the action go on to its own
  // event.
  if (OnExecute) OnExecute(Action, handled);
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
  bool handled = false;
  if (OnUpdate) OnUpdate(Action, handled);
  return handled;
}

bool TCustomActionList::IsShortCut(TWMKey& Message) {
  TShortCut sc = ShortCutFromMessage(Message);
  // An action without a shortcut stores 0, which is scNone. Without this test a key that yields no
  // shortcut would match every such action.
  if (sc == scNone) return false;
  // An action's update may free actions of the list, or the list.
  bool executed = false;
  WalkNotified(WalkGuard(), actions_, [&](TContainedAction* a) {
    auto* ca = dynamic_cast<TCustomAction*>(a);
    if (!ca || ca->ShortCut() != sc) return false;
    // Watches the action across its own Update, whose handlers may free it. Gone has to be asked
    // before ca is used again.
    TGoneWatch alive(ca->WalkGuard());
    ca->Update();
    // A disabled match does not take the key, so another action with the same shortcut can still
    // have it.
    if (alive.Gone() || !ca->Enabled()) return false;
    ca->Execute();
    // The key counts as used once an enabled action was asked to run, whatever Execute returned.
    return executed = true;
  });
  return executed;
}

void TCustomActionList::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  // Actions owned by some other component than Root are left out, even though they are in this
  // list.
  for (TContainedAction* a : actions_)
    if (a->Owner() == Root) Proc(a);
}

bool DispatchActionShortCut(TCustomForm* Form, TWMKey& Message) {
  // Lists are asked in the order of the form's components, and the first that runs an action ends
  // the search. Only lists the form itself owns are seen.
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* l = dynamic_cast<TCustomActionList*>(Form->Components(i)); l && l->IsShortCut(Message)) return true;
  return false;
}

// ---------------------------------------------------------------------------------
// Shortcuts

TShortCut ShortCut(Word Key, TShiftState Shift) {
  // The top bits of the value carry the modifiers, so a key code reaching into them cannot be
  // stored. For N with Ctrl, 0x4E combines with 0x4000 to 0x404E.
  if (Key & 0xF000) return scNone;
  TShortCut r = Key;
  if (Shift.Contains(ssShift)) r |= scShift;
  if (Shift.Contains(ssCtrl)) r |= scCtrl;
  if (Shift.Contains(ssAlt)) r |= scAlt;
  return r;
}

void ShortCutToKey(TShortCut sc, Word& Key, TShiftState& Shift) {
  // The reverse of ShortCut: 0x404E gives back key 0x4E and a set holding only ssCtrl.
  Key = sc & ~(scShift | scCtrl | scAlt);
  Shift.Clear();
  if (sc & scShift) Shift.Include(ssShift);
  if (sc & scCtrl) Shift.Include(ssCtrl);
  if (sc & scAlt) Shift.Include(ssAlt);
}

namespace {

struct KeyName {
  Word key;
  const char* name;
};

// The names are used in both directions, for display and for parsing, so they must differ from
// each other and from the names KeyText builds itself.
const KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},  {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

AnsiString KeyText(Word key) {
  // For digits and capital letters the virtual key code equals the character code.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return AnsiString(1, static_cast<char>(key));
  // Counts from 1, so VK_F1 + 4 gives "F5".
  if (key >= VK_F1 && key <= VK_F24) return "F" + IntToStr(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return "Num " + IntToStr(key - VK_NUMPAD0);
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  // Empty marks a key without a name. ShortCutToText then returns no text at all, and
  // TextToShortCut skips the key.
  return AnsiString();
}

}  // namespace

AnsiString ShortCutToText(TShortCut sc) {
  Word key;
  TShiftState shift;
  ShortCutToKey(sc, key, shift);
  AnsiString name = KeyText(key);
  if (name.empty()) return AnsiString();
  AnsiString r;
  // The modifiers come out in a fixed order, so Ctrl and Shift with S reads "Shift+Ctrl+S".
  if (shift.Contains(ssShift)) r += "Shift+";
  if (shift.Contains(ssCtrl)) r += "Ctrl+";
  if (shift.Contains(ssAlt)) r += "Alt+";
  return r + name;
}

TShortCut TextToShortCut(const AnsiString& Text) {
  AnsiString rest = Text;
  TShortCut mods = 0;
  for (;;) {
    // Takes one prefix a turn from the front, in any order and letter case. "ctrl+shift+s" loses
    // "ctrl+", then "shift+", and leaves "s" with both modifiers set.
    if (AnsiString u = UpperCase(rest); u.compare(0, 6, "SHIFT+") == 0) {
      mods |= scShift;
      rest.erase(0, 6);
    } else if (u.compare(0, 5, "CTRL+") == 0) {
      mods |= scCtrl;
      rest.erase(0, 5);
    } else if (u.compare(0, 4, "ALT+") == 0) {
      mods |= scAlt;
      rest.erase(0, 4);
    } else {
      break;
    }
  }
  // Modifiers without a key, such as "Ctrl+", make no shortcut.
  if (rest.empty()) return scNone;
  // Parses by trying the name of each key code in turn, so whatever KeyText can write is read
  // back. "Del" is found at VK_DELETE.
  for (Word k = 8; k < 255; ++k)
    if (AnsiString t = KeyText(k); !t.empty() && SameText(t, rest)) return static_cast<TShortCut>(k | mods);
  return scNone;
}

TShortCut ShortCutFromMessage(TWMKey& Message) {
  TShiftState shift = KeyDataToShiftState(Message.KeyData());
  return ShortCut(Message.CharCode(), shift);
}

void RegisterActionClasses() {
  RegisterClasses({TAction::StaticClass(), TActionList::StaticClass()});
  RegisterStdActionClasses();
}

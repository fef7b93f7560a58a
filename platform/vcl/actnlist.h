// Actions: commands shared by menus and controls, kept in action lists that also take
// their shortcuts.
#pragma once

#include "platform/vcl/controls.h"

#include <vector>

// Declared ahead because actions, links and lists point at each other; pointers need no complete
// type.
class TBasicActionLink;
class TCustomActionList;
class TCustomForm;
class TCustomImageList;

using TShortCut = Word;

// The root of the actions: two events, the set of links to be told of changes, and the target
// methods through which a control can be acted upon.
class TBasicAction : public TComponent {
  BRI_CLASS(TBasicAction, TComponent)
 public:
  explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
  ~TBasicAction() override;
  virtual bool Execute();
  virtual bool Update();
  // Refuses every target. A derived action must answer true here before TControl::ExecuteAction or
  // UpdateAction calls its ExecuteTarget or UpdateTarget.
  virtual bool HandlesTarget(TObject* /*Target*/) { return false; }
  virtual void ExecuteTarget(TObject* /*Target*/) {}
  virtual void UpdateTarget(TObject* /*Target*/) {}
  TComponent* ActionComponent() const { return actionComponent_; }
  void SetActionComponent(TComponent* c) { actionComponent_ = c; }
  void RegisterChanges(TBasicActionLink* Value);
  void UnRegisterChanges(TBasicActionLink* Value);
  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;
  static void Publish(TPublisher<TBasicAction>& p);

 protected:
  void Change();
  // Not owned. Links enter and leave through SetAction, without duplicates. TCustomAction walks it
  // too, to announce a new Checked.
  std::vector<TBasicActionLink*> clients_;

 private:
  // The component that started the action, set by TBasicActionLink::Execute and cleared when that
  // call ends.
  TComponent* actionComponent_ = nullptr;
};

// Sits between one client and at most one action. It owns neither; the action clears the pointer
// held here when it is destroyed.
class TBasicActionLink : public TObject {
  BRI_CLASS(TBasicActionLink, TObject)
 public:
  explicit TBasicActionLink(TObject* AClient) : client_(AClient) {}
  ~TBasicActionLink() override;
  TBasicAction* Action() const { return action_; }
  virtual void SetAction(TBasicAction* Value);
  // Returns false without an action, as Update does, so a client can call either without testing
  // first.
  virtual bool Execute(TComponent* AComponent = nullptr);
  virtual bool Update();
  TObject* Client() const { return client_; }
  TNotifyEvent OnChange;

 protected:
  friend class TBasicAction;
  virtual void Change() {
    // The sender passed on is the action, not the link or its client.
    if (OnChange) OnChange(action_);
  }

 private:
  TObject* client_;
  TBasicAction* action_ = nullptr;
};

// An action that can belong to a list. The list counts as its parent component, which is separate
// from its owner.
class TContainedAction : public TBasicAction {
  BRI_CLASS(TContainedAction, TBasicAction)
 public:
  explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
  ~TContainedAction() override;
  TCustomActionList* ActionList() const { return actionList_; }
  void SetActionList(TCustomActionList* v);
  AnsiString Category() const { return category_; }
  void SetCategory(const AnsiString& v) { category_ = v; }
  bool Execute() override;
  bool Update() override;
  // True even while the action is in no list and GetParentComponent returns null.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  static void Publish(TPublisher<TContainedAction>& p);

 private:
  // The list writes actionList_ when it adds or removes an action, so that pointer and the list's
  // vector change in one place.
  friend class TCustomActionList;
  TCustomActionList* actionList_ = nullptr;
  AnsiString category_;
};

// Adds the state that clients show. The setters store a value and call Change only when it differs
// from the present one.
class TCustomAction : public TContainedAction {
  BRI_CLASS(TCustomAction, TContainedAction)
 public:
  explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}
  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& v);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut v);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  int HelpContext() const { return helpContext_; }
  // Stored without Change, so links are not told of a new help context.
  void SetHelpContext(int v) { helpContext_ = v; }
  bool DisableIfNoHandler() const { return disableIfNoHandler_; }
  // Takes effect at the next Update; the present Enabled is left as it is.
  void SetDisableIfNoHandler(bool v) { disableIfNoHandler_ = v; }
  bool Execute() override;
  bool Update() override;
  static void Publish(TPublisher<TCustomAction>& p);

 private:
  AnsiString caption_;
  bool checked_ = false;
  // May be cleared by Update itself, when nothing handles the action and disableIfNoHandler_ is
  // set.
  bool enabled_ = true;
  AnsiString hint_;
  bool visible_ = true;
  TShortCut shortCut_ = 0;
  // -1 stands for no image; other values index the images of the action list.
  int imageIndex_ = -1;
  int helpContext_ = 0;
  bool disableIfNoHandler_ = true;
};

class TAction : public TCustomAction {
  BRI_CLASS(TAction, TCustomAction)
 public:
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

using TActionEvent = TEvent<void(TBasicAction* Action, bool& Handled)>;

// Keeps actions in the order they were added, which also decides which of two enabled actions with
// the same shortcut gets the key. Being in the list does not make the list their owner.
class TCustomActionList : public TComponent {
  BRI_CLASS(TCustomActionList, TComponent)
 public:
  explicit TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}
  ~TCustomActionList() override;
  int ActionCount() const { return static_cast<int>(actions_.size()); }
  // Throws std::out_of_range for a bad index. A negative one becomes a huge unsigned number and
  // throws as well.
  TContainedAction* Actions(int i) const { return actions_.at(i); }
  void AddAction(TContainedAction* a);
  void RemoveAction(TContainedAction* a);
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  bool IsShortCut(TWMKey& Message);
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  // The images the actions' ImageIndex names; cleared when the list is freed.
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  // Called before the action's own OnExecute; setting Handled to true keeps that one from running.
  TActionEvent OnExecute;
  TActionEvent OnUpdate;
  static void Publish(TPublisher<TCustomActionList>& p);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // Plain pointers, each action at most once. An action takes itself out when it is destroyed.
  std::vector<TContainedAction*> actions_;
  // Not owned; a free notification sets it back to null.
  TCustomImageList* images_ = nullptr;
};

class TActionList : public TCustomActionList {
  BRI_CLASS(TActionList, TCustomActionList)
 public:
  explicit TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
};

// The link between a control and its action. A custom action hands a new Checked to each
// link before it takes the value itself, so that a link can compare the client with the
// old value: a client that showed the action's state follows it.
class TActionLink : public TBasicActionLink {
  BRI_CLASS(TActionLink, TBasicActionLink)
 public:
  explicit TActionLink(TObject* AClient) : TBasicActionLink(AClient) {}
  // Tells whether the action has a Checked to follow, which takes a TCustomAction; with no action
  // the answer is false.
  virtual bool IsCheckedLinked();
  // Does nothing unless a derived link overrides it.
  virtual void SetChecked(bool /*Value*/) {}
};

class TControlActionLink : public TActionLink {
  BRI_CLASS(TControlActionLink, TActionLink)
 public:
  explicit TControlActionLink(TObject* AClient) : TActionLink(AClient) {}
};

class TWinControlActionLink : public TControlActionLink {
  BRI_CLASS(TWinControlActionLink, TControlActionLink)
 public:
  explicit TWinControlActionLink(TObject* AClient) : TControlActionLink(AClient) {}
};

// Shortcut values: a virtual key with scShift, scCtrl and scAlt.
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
// Gives scNone when Key does not fit below the modifier bits.
TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+N", "Del", "F1" ...; "" for none.
AnsiString ShortCutToText(TShortCut ShortCut);
// Ignores letter case and the order of the modifiers. Text that names no known key gives scNone.
TShortCut TextToShortCut(const AnsiString& Text);
// The shortcut of a key message with the current Shift, Ctrl and Alt.
TShortCut ShortCutFromMessage(TWMKey& Message);

// Offers a key to the action lists owned by a form.
bool DispatchActionShortCut(TCustomForm* Form, TWMKey& Message);
void RegisterActionClasses();

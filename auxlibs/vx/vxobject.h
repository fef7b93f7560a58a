// The component library's base classes. Every change to a property ends in one change
// notification; an update bracket holds notifications back and releases them once.
// TVxObject carries the settings objects a control owns, TVxCustomComponent the
// non-visual components, and TVxBaseController a list of change links so that any
// number of controls follow one controller without the controller knowing them.
#pragma once

#include "platform/core/classes.h"

// The protocol both bases share: one notification per change, none while an update
// bracket is open.
template <class Base>
class TVxNotifying : public Base {
 public:
  using Base::Base;

  TNotifyEvent OnChange;

  // Calls OnChange (self) unless an update bracket is open. Descendants recompute
  // derived data first, then call the inherited operation.
  virtual void NotifyChange() {
    if (!updating_ && OnChange) OnChange(this);
  }
  // The handler an object gives the objects it owns: a change deep inside reaches the
  // control as one notification.
  virtual void ChildChanged(TObject* /*Sender*/) { NotifyChange(); }

  // A plain flag, not a count: a nested bracket closes at its first EndUpdate.
  void BeginUpdate() { updating_ = true; }
  void EndUpdate(bool Notify) {
    updating_ = false;
    if (Notify) NotifyChange();
  }
  bool Updating() const { return updating_; }

 protected:
  // The setter rule of every property: an equal value does nothing, another is stored
  // and notified.
  template <class T, class V>
  void SetProperty(T& Field, const V& Value) {
    if (Field == Value) return;
    Field = Value;
    NotifyChange();
  }

 private:
  bool updating_ = false;
};

// Settings objects; OnChange is not published: the owning control sets it to a handler
// of its own.
class TVxObject : public TVxNotifying<TPersistent> {
  BRI_CLASS(TVxObject, TVxNotifying<TPersistent>)
 public:
  TVxObject() = default;
  // A short description for a property inspector; empty here.
  virtual AnsiString SummaryText() { return AnsiString(); }
};

// Non-visual components; OnChange is published from TVxBaseController on.
class TVxCustomComponent : public TVxNotifying<TComponent> {
  BRI_CLASS(TVxCustomComponent, TVxNotifying<TComponent>)
 public:
  explicit TVxCustomComponent(TComponent* AOwner) : TVxNotifying<TComponent>(AOwner) {}
};

class TVxBaseController;

// A client's link to a controller: told of every change of the controller it is
// registered with. Destroying it unregisters it.
class TVxChangeLink : public TObject {
  BRI_CLASS(TVxChangeLink, TObject)
 public:
  TVxChangeLink() = default;
  ~TVxChangeLink() override;
  TVxBaseController* Sender() const { return sender_; }
  void SetSender(TVxBaseController* Value) { sender_ = Value; }
  // Called with Sender as its argument.
  TNotifyEvent OnChange;
  virtual void NotifyChange();

 private:
  TVxBaseController* sender_ = nullptr;
};

class TVxBaseController : public TVxCustomComponent {
  BRI_CLASS(TVxBaseController, TVxCustomComponent)
 public:
  explicit TVxBaseController(TComponent* AOwner);
  ~TVxBaseController() override;

  // Appends the link (twice when registered twice); a missing link is ignored.
  void RegisterChanges(TVxChangeLink* Link);
  // Removes the first entry of the link and clears its Sender.
  void UnregisterChanges(TVxChangeLink* Link);
  int LinkCount() const { return clients_ ? clients_->Count() : 0; }
  // Tells every link of a change; false once what a link did freed this controller.
  bool NotifyLinks();
  TVxChangeLink* Links(int Index) const { return static_cast<TVxChangeLink*>(clients_->Items(Index)); }

  // Nothing while updating or loading; otherwise the controller's own OnChange, then
  // every link in registration order.
  void NotifyChange() override;

  static void Publish(TPublisher<TVxBaseController>& p);

 private:
  TList* clients_;
};

// The component library's base classes. Every change to a property ends in one change
// notification; an update bracket holds notifications back and releases them once.
// TVxObject carries the settings objects a control owns, TVxCustomComponent the
// non-visual components, and TVxBaseController a list of change links so that any
// number of controls follow one controller without the controller knowing them.
#pragma once

#include "platform/core/classes.h"

class TVxObject : public TPersistent {
  BRI_CLASS(TVxObject, TPersistent)
 public:
  TVxObject() = default;

  // Not published: the owning control sets it to a handler of its own.
  TNotifyEvent OnChange;

  // Calls OnChange (self) unless an update bracket is open. Descendants recompute
  // derived data first, then call the inherited operation.
  virtual void NotifyChange();
  // The handler a settings object gives the objects it owns: a change deep inside
  // reaches the control as one notification.
  virtual void ChildChanged(TObject* Sender);
  // A short description for a property inspector; empty here.
  virtual AnsiString SummaryText() { return AnsiString(); }

  // A plain flag, not a count: a nested bracket closes at its first EndUpdate.
  void BeginUpdate() { updating_ = true; }
  void EndUpdate(bool Notify);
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

class TVxCustomComponent : public TComponent {
  BRI_CLASS(TVxCustomComponent, TComponent)
 public:
  explicit TVxCustomComponent(TComponent* AOwner) : TComponent(AOwner) {}

  // Published from TVxBaseController on.
  TNotifyEvent OnChange;

  virtual void NotifyChange();
  virtual void ChildChanged(TObject* Sender);
  void BeginUpdate() { updating_ = true; }
  void EndUpdate(bool Notify);
  bool Updating() const { return updating_; }

 protected:
  template <class T, class V>
  void SetProperty(T& Field, const V& Value) {
    if (Field == Value) return;
    Field = Value;
    NotifyChange();
  }

 private:
  bool updating_ = false;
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
  TVxChangeLink* Links(int Index) const { return static_cast<TVxChangeLink*>(clients_->Items(Index)); }

  // Nothing while updating or loading; otherwise the controller's own OnChange, then
  // every link in registration order.
  void NotifyChange() override;

  static void Publish(TPublisher<TVxBaseController>& p);

 private:
  TList* clients_;
};

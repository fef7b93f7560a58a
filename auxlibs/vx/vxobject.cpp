#include "auxlibs/vx/vxobject.h"

TVxChangeLink::~TVxChangeLink() {
  if (sender_) sender_->UnregisterChanges(this);
}

void TVxChangeLink::NotifyChange() {
  if (OnChange) OnChange(sender_);
}

TVxBaseController::TVxBaseController(TComponent* AOwner) : TVxCustomComponent(AOwner), clients_(new TList) {
  SetStyle(csInheritable, false);
}

TVxBaseController::~TVxBaseController() {
  BeforeDestructionOnce();
  // Every link is left without a Sender, so a link that outlives its controller is safe.
  while (clients_->Count() > 0) UnregisterChanges(static_cast<TVxChangeLink*>(clients_->Last()));
  FreeAndNil(clients_);
}

void TVxBaseController::RegisterChanges(TVxChangeLink* Link) {
  if (!Link) return;
  Link->SetSender(this);
  clients_->Add(Link);
}

void TVxBaseController::UnregisterChanges(TVxChangeLink* Link) {
  if (!clients_) return;
  const int i = clients_->IndexOf(Link);
  if (i < 0) return;
  WalkGuard().Left(*clients_, clients_->Items(i));
  Link->SetSender(nullptr);
  clients_->Delete(i);
}

void TVxBaseController::NotifyChange() {
  if (Updating() || ComponentState().Contains(csLoading)) return;
  TVxCustomComponent::NotifyChange();
  NotifyLinks();
}

bool TVxBaseController::NotifyLinks() {
  // A link told may unregister itself or others, or free the controller.
  return !clients_ ||
         WalkNotified(WalkGuard(), *clients_, [](void* l) { static_cast<TVxChangeLink*>(l)->NotifyChange(); });
}

void TVxBaseController::Publish(TPublisher<TVxBaseController>& p) { p.Event("OnChange", &TVxBaseController::OnChange); }

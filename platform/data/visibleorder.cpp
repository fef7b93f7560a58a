#include "platform/data/visibleorder.h"

#include "platform/core/pages.h"

#include <algorithm>
#include <new>
#include <utility>

TVisibleOrder::TMadeRecords::TMadeRecords(size_t Count) : count_(Count) {
  // Zeroed by the allocator: a large block comes as pages not yet touched.
  slots_.reset(static_cast<TDataRow**>(std::calloc(Count ? Count : 1, sizeof(TDataRow*))));
  bits_.reset(static_cast<uint64_t*>(std::calloc(Count / 64 + 1, sizeof(uint64_t))));
  if (!slots_ || !bits_) throw std::bad_alloc();
}

void TVisibleOrder::TPlaces::VisitMade(const std::function<void(uint32_t Place, TDataRow* Row)>& Visit) const {
  if (!Made) return;
  for (size_t k = 0; k < Made->Count(); ++k)
    if (TDataRow* r = Made->Get(k)) Visit(static_cast<uint32_t>(First + k), r);
}

TVisibleOrder::TVisibleOrder(const std::vector<TDataRow*>& Store,
                             std::function<TDataRow*(uint32_t Place, size_t Pos)> MakeOne,
                             std::function<void()> MakeAll)
    : store_(Store), makeOne_(std::move(MakeOne)), makeAll_(std::move(MakeAll)) {}

TDataRow* TVisibleOrder::MadeForPlace(uint32_t Place) const {
  if (!sparse_) return nullptr;
  if (Place < first_) return store_[Place];
  return made_ ? made_->Get(Place - first_) : nullptr;
}

TDataRow* TVisibleOrder::MadeAt(size_t Pos) const { return sparse_ ? MadeForPlace(places_[Pos]) : records_[Pos]; }

TDataRow* TVisibleOrder::At(size_t Pos) const {
  if (TDataRow* r = MadeAt(Pos)) return r;
  auto* self = const_cast<TVisibleOrder*>(this);
  const size_t toCome = places_.size() - first_;
  if (!made_) self->made_ = std::make_unique<TMadeRecords>(toCome);
  // Made one at a time, each record costs reads and writes at random places of the store;
  // once a share of them was made so (a walk that marks every record), the rest are made
  // at once, side by side, as a sort of all of them made them: made each alone, they took
  // twice the time of such a walk's own reading.
  if (made_->Made() >= std::max(kFewestAlone, toCome / kShareAlone)) {
    self->makeAll_();
    return records_[Pos];
  }
  const uint32_t place = places_[Pos];
  TDataRow* r = self->makeOne_(place, Pos);
  made_->Set(place - first_, r);
  return r;
}

std::vector<TDataRow*>& TVisibleOrder::Records() {
  if (sparse_) makeAll_();
  return records_;
}

void TVisibleOrder::Clear() {
  records_.clear();
  sparse_ = false;
  places_.clear();
  first_ = 0;
  made_.reset();
}

void TVisibleOrder::SetPlaces(const std::vector<uint32_t>& Places, size_t First) {
  // The same places in another order keep the records made for them.
  if (!sparse_ || First != first_ || Places.size() != places_.size()) made_.reset();
  records_.clear();
  // Written over the room of the order before: a second click asks for no new pages.
  places_.clear();
  ReserveInLargePages(places_, Places.size());
  places_.insert(places_.end(), Places.begin(), Places.end());
  first_ = First;
  sparse_ = true;
}

TVisibleOrder::TPlaces TVisibleOrder::TakePlaces() {
  TPlaces taken;
  taken.Places.swap(places_);
  taken.First = first_;
  taken.Made = std::move(made_);
  Clear();
  return taken;
}

void TVisibleOrder::VisitMade(const std::function<void(size_t Pos, TDataRow* Row)>& Visit) const {
  for (size_t i = 0; i < Size(); ++i)
    if (TDataRow* r = MadeAt(i)) Visit(i, r);
}

void TVisibleOrder::VisitMadeForPlaces(const std::function<void(TDataRow* Row)>& Visit) const {
  if (!sparse_ || !made_) return;
  for (size_t k = 0; k < made_->Count(); ++k)
    if (TDataRow* r = made_->Get(k)) Visit(r);
}

// The visible records of a data set in their order (filtered, sorted, arranged), and the
// sparse form a sort of a search's records still to come leaves: the order as places in
// the store (the records made, then the rows to come), each place's record made only when
// something keeps it (a data set's window shows the others without one). A large book's
// first sort then makes no record, not a million, and keeps no list of records beside its
// places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

struct TDataRow;

class TVisibleOrder {
 public:
  // Store: the data set's records in the store's own order, the first places of a sparse
  // order. MakeOne(Place, Pos) makes the record of a place to come, shown at Pos; MakeAll
  // makes every record to come and leaves the order built of records (TakePlaces, then
  // Records), each at its place.
  TVisibleOrder(const std::vector<TDataRow*>& Store, std::function<TDataRow*(uint32_t Place, size_t Pos)> MakeOne,
                std::function<void()> MakeAll);

  size_t Size() const { return sparse_ ? places_.size() : records_.size(); }
  bool Empty() const { return Size() == 0; }
  bool Sparse() const { return sparse_; }
  // The record at Pos (below Size), made first where the order is sparse.
  TDataRow* At(size_t Pos) const;
  TDataRow* Back() const { return At(Size() - 1); }
  // The record at Pos where one is made; null for a place whose record is still to come.
  TDataRow* MadeAt(size_t Pos) const;
  // The place in the store of a sparse order's Pos.
  uint32_t PlaceAt(size_t Pos) const { return places_[Pos]; }
  // The record made for a place to come of a sparse order, or null.
  TDataRow* MadeForPlace(uint32_t Place) const;

  // The order as records, every record to come made first (MakeAll): for work on the
  // whole order (a filter, a sort, an insert or a delete, a walk of every record).
  std::vector<TDataRow*>& Records();
  const std::vector<TDataRow*>& Records() const { return const_cast<TVisibleOrder*>(this)->Records(); }
  // No record visible.
  void Clear();
  // A sparse order given up with the rows to come it was of (their list changed): no record
  // visible until the order is built anew. An order of records stays as it is.
  void ForgetPlaces() {
    if (sparse_) Clear();
  }

  // The sparse order of Places, each a place in the store: below First the store's records,
  // from First on the rows to come. The records made for places to come stay theirs,
  // where the places are those of the order before (the same rows in another order).
  void SetPlaces(const std::vector<uint32_t>& Places, size_t First);
  // A sparse order given up: its places, and the records made for places to come.
  class TMadeRecords;
  struct TPlaces {
    std::vector<uint32_t> Places;
    size_t First = 0;
    std::unique_ptr<TMadeRecords> Made;
    // Calls Visit with each place to come whose record is made, and that record.
    void VisitMade(const std::function<void(uint32_t Place, TDataRow* Row)>& Visit) const;
  };
  // Leaves the order dense and empty.
  TPlaces TakePlaces();
  // Calls Visit with each visible record made and its place among the visible ones, in
  // their order; a sparse order's places to come without their record are passed over.
  void VisitMade(const std::function<void(size_t Pos, TDataRow* Row)>& Visit) const;
  // Calls Visit with each record made for a place to come of a sparse order.
  void VisitMadeForPlaces(const std::function<void(TDataRow* Row)>& Visit) const;

 private:
  // Records of places to come made one at a time, at the most: the fewest, or a share of
  // the places to come (1/kShareAlone), whichever is more.
  static constexpr size_t kFewestAlone = 4096, kShareAlone = 16;
  const std::vector<TDataRow*>& store_;
  std::function<TDataRow*(uint32_t, size_t)> makeOne_;
  std::function<void()> makeAll_;
  std::vector<TDataRow*> records_;
  bool sparse_ = false;
  std::vector<uint32_t> places_;
  size_t first_ = 0;
  std::unique_ptr<TMadeRecords> made_;
};

// The records made for a sparse order's places to come, by place from the first to come:
// a slot for each place, zeros that take no memory until a record is made in their page
// (a screen of records made at random places costs a page each, the whole book a pointer
// each), looked up at once (a hash map of them held each record at several times the room
// and looked each place up slower). A bit for each place tells the slots in use: a walk of
// a new order over every place reads the bits (a few hundred kilobytes at a million)
// rather than slots at random over megabytes, a miss each.
class TVisibleOrder::TMadeRecords {
 public:
  explicit TMadeRecords(size_t Count);
  TMadeRecords(const TMadeRecords&) = delete;
  TMadeRecords& operator=(const TMadeRecords&) = delete;
  size_t Count() const { return count_; }
  // How many slots were given a record.
  size_t Made() const { return made_; }
  TDataRow* Get(size_t K) const { return (bits_.get()[K / 64] >> (K % 64) & 1) ? slots_.get()[K] : nullptr; }
  void Set(size_t K, TDataRow* Row) {
    uint64_t& word = bits_.get()[K / 64];
    const uint64_t bit = uint64_t(1) << (K % 64);
    made_ += !(word & bit);
    word |= bit;
    slots_.get()[K] = Row;
  }

 private:
  struct TFree {
    void operator()(void* Block) const { std::free(Block); }
  };
  size_t count_, made_ = 0;
  std::unique_ptr<TDataRow*[], TFree> slots_;
  std::unique_ptr<uint64_t[], TFree> bits_;
};

/*
 * Keeps the selected records of a data set as a sorted list of bookmark strings. Selecting,
 * deselecting and testing the current row go through LocateBookmark, which finds the entry or the
 * place where it belongs. A change of the list calls ListChanged, which drops the cached search. A
 * change of the link empties the selection before the new state is stored.
 */
#include "grid/base/bmlist.h"

#include "grid/base/gridlibplatform.h"
#include "platform/core/owned.h"
#include "platform/data/db.h"

#include <utility>

const char* const SDataSetClosedEh = "Cannot perform this operation on a closed dataset";

TBMListEh::TBMListEh() {
  list_.reset(new TStringList);
  list_->OnChange = TNotifyEvent(this, &TBMListEh::ListChanged);
}

void TBMListEh::BeforeDestruction() {
  RemoveAll();
  SelectionChanged();
  TObject::BeforeDestruction();
}

TBMListEh::~TBMListEh() {
  BeforeDestructionOnce();
  // cachedBookmark_ is declared after list_ and so is destroyed before it; the list must not call
  // ListChanged during its own teardown.
  list_->OnChange = nullptr;
}

void TBMListEh::RaiseError(const AnsiString& Message) { throw Exception(Message); }

void TBMListEh::ListChanged(TObject*) {
  cachedBookmark_.clear();
  cachedIndex_ = -1;
}

int TBMListEh::CompareBookmarkStrings(const AnsiString& A, const AnsiString& B) {
  return CompareDataSetBookmarks(GetDataSet(), A, B);
}

// Bisection needs the entries in CompareBookmarkStrings order. Index gets the place of the entry
// or, when it is absent, its insertion point: 1 for a bookmark between entries 0 and 1.
bool TBMListEh::LocateBookmark(const AnsiString& Bookmark, int& Index) {
  if (cachedIndex_ >= 0 && Bookmark == cachedBookmark_) {
    Index = cachedIndex_;
    return cachedFound_;
  }
  bool found = false;
  int lo = 0, hi = list_->Count() - 1;
  while (lo <= hi) {
    int i = (lo + hi) >> 1;
    int c = CompareBookmarkStrings(list_->Strings(i), Bookmark);
    if (c < 0) {
      lo = i + 1;
    } else {
      hi = i - 1;
      if (c == 0) {
        found = true;
        // With hi already at i - 1, this ends the loop and leaves the match in Index.
        lo = i;
      }
    }
  }
  Index = lo;
  cachedBookmark_ = Bookmark;
  cachedIndex_ = lo;
  cachedFound_ = found;
  return found;
}

int TBMListEh::FindBookmarkIndex(const AnsiString& Bookmark) {
  int i;
  return LocateBookmark(Bookmark, i) ? i : -1;
}

AnsiString TBMListEh::CurrentRowBookmark() {
  if (!linkActive_) RaiseError(SDataSetClosedEh);
  return GetDataSet()->Bookmark();
}

bool TBMListEh::IsCurrentRowSelected() {
  int i;
  return LocateBookmark(CurrentRowBookmark(), i);
}

void TBMListEh::SelectCurrentRow(bool Select) {
  AnsiString b = CurrentRowBookmark();
  int i;
  bool found = LocateBookmark(b, i);
  if (Select == found) return;
  if (Select) list_->Insert(i, b);
  else list_->Delete(i);
}

void TBMListEh::RemoveAll() {
  if (list_->Count() == 0) return;
  list_->Clear();
  SelectionChanged();
  RepaintOwner();
}

void TBMListEh::SetLinkActive(bool Active) {
  RemoveAll();
  SelectionChanged();
  linkActive_ = Active;
}

void TBMListEh::DeleteSelectedRecords() {
  TDataSet* d = GetDataSet();
  if (!d) return;
  d->DisableControls();
  {
    // Runs on an exception too, so the controls do not stay disabled.
    auto done = Finally([&] { d->EnableControls(); });
    // Goes backwards so that a deletion does not shift the entries still to come.
    for (int i = list_->Count() - 1; i >= 0; --i) {
      d->SetBookmark(list_->Strings(i));
      d->Delete();
      list_->Delete(i);
    }
  }
  SelectionChanged();
}

void TBMListEh::SortBookmarks(void* Context, TCompareFunc Compare) {
  if (list_->Count() <= 1) return;
  auto sort = [&](auto& self, int L, int R) -> void {
    int I;
    do {
      I = L;
      int J = R, P = (L + R) >> 1;
      do {
        while (Compare(list_.get(), Context, I, P) < 0) ++I;
        while (Compare(list_.get(), Context, J, P) > 0) --J;
        if (I <= J) {
          if (I != J) list_->Exchange(I, J);
          // Compare takes indexes, so P has to follow the pivot entry when the exchange moves it.
          if (P == I) P = J;
          else if (P == J) P = I;
          ++I;
          --J;
        }
      } while (I <= J);
      if (L < J) self(self, L, J);
      L = I;
    } while (I < R);
  };
  sort(sort, 0, list_->Count() - 1);
}

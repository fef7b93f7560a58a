// A set of records of one data set kept as bookmark strings in the data set's own
// bookmark order, so that membership is answered by bisection, with a one-entry cache
// of the last search.
#pragma once

#include "platform/core/owned.h"
#include "platform/core/stringlist.h"

class TDataSet;

class TBMListEh : public TObject {
  BRI_CLASS(TBMListEh, TObject)
 public:
  TBMListEh();
  ~TBMListEh() override;
  void BeforeDestruction() override;

  // Slots supplied by the owner.
  virtual TDataSet* GetDataSet() { return nullptr; }
  virtual void RepaintOwner() {}
  [[noreturn]] virtual void RaiseError(const AnsiString& Message);
  virtual void SelectCurrentRow(bool Select);
  virtual void ListChanged(TObject* Sender);
  virtual void SelectionChanged() {}
  virtual void RemoveAll();
  // Compare answers negative, 0 or positive for the entries at two indexes.
  using TCompareFunc = int (*)(TStringList* List, void* Context, int Index1, int Index2);
  virtual void SortBookmarks(void* Context, TCompareFunc Compare);

  int GetCount() const { return list_->Count(); }
  int Count() const { return GetCount(); }
  AnsiString BookmarkAt(int Index) const { return list_->Strings(Index); }
  void InsertBookmark(int Index, const AnsiString& Bookmark) { list_->Insert(Index, Bookmark); }
  void AppendBookmark(const AnsiString& Bookmark) { list_->Add(Bookmark); }
  void DeleteBookmark(int Index) { list_->Delete(Index); }
  bool LocateBookmark(const AnsiString& Bookmark, int& Index);
  int FindBookmarkIndex(const AnsiString& Bookmark);
  AnsiString CurrentRowBookmark();
  bool IsCurrentRowSelected();
  int CompareBookmarkStrings(const AnsiString& A, const AnsiString& B);
  bool LinkActive() const { return linkActive_; }
  void SetLinkActive(bool Active);
  void DeleteSelectedRecords();
  TStringList* List() const { return list_.get(); }

 private:
  TOwned<TStringList> list_;
  AnsiString cachedBookmark_;
  int cachedIndex_ = -1;
  bool cachedFound_ = false;
  bool linkActive_ = false;
};

extern const char* const SDataSetClosedEh;  // "Cannot perform this operation on a closed dataset"

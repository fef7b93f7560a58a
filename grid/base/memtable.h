// What an in-memory data set may offer the data-aware grid so that the grid shows one
// row per table row ("table mode") instead of the data link's buffered records.
#pragma once

#include "platform/core/object.h"

#include <vector>

struct IMemTableDataFieldValueListEh;

// {A8C3C87A-E556-4BDB-B8A7-5B33497D1624}
inline constexpr const char* IID_IMemTableEh = "{A8C3C87A-E556-4BDB-B8A7-5B33497D1624}";

struct IMemTableEh : IInterface {
  // Registration: while registered the table tells the grid of inserted, changed,
  // deleted, moved and reset rows.
  virtual void RegisterEventReceiver(TObject* Grid) = 0;
  virtual void UnregisterEventReceiver(TObject* Grid) = 0;

  // Rows (0-based; -1 when there is no current record, negative for an unknown bookmark).
  virtual int InstantReadCurRowNum() = 0;
  virtual int InstantReadRowCount() = 0;
  virtual int GetRecNoOfBookmark(const AnsiString& Bookmark) = 0;

  // Reading: field values read between enter and leave are those of row RowNum.
  virtual void InstantReadEnter(int RowNum) = 0;
  virtual void InstantReadLeave() = 0;

  // Fetching at least Count (>= 1) further rows for display.
  virtual void FetchRecords(int Count) = 0;

  // Tree of the readable record; a table that shows no tree keeps these answers.
  virtual bool MemTableIsTreeList() { return false; }
  virtual int GetTreeNodeLevel() { return 0; }
  virtual int GetPrevVisibleTreeNodeLevel() { return 0; }
  virtual int GetNextVisibleTreeNodeLevel() { return 0; }
  virtual bool GetTreeNodeHasChildren() { return false; }
  virtual bool GetTreeNodeExpanded() { return false; }
  virtual bool ParentHasNextSibling(int /*ParentLevel*/) { return false; }
  // Expands or collapses the node of a row; answers the record number to go to.
  virtual int SetTreeNodeExpanded(int RowNum, bool /*Value*/) { return RowNum; }
  virtual void SetCurRowNum(int RowNum) = 0;

  // Moving records; with CheckOnly only whether they could be moved.
  virtual bool MoveRecords(const std::vector<AnsiString>& Bookmarks, int ToRecNo, int TreeLevel, bool CheckOnly) = 0;

  // The distinct values of a field for a title filter's drop-down, kept by the table; null
  // when the table offers none.
  virtual IMemTableDataFieldValueListEh* FieldValueList(const AnsiString& /*FieldName*/) { return nullptr; }
};

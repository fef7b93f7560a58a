// Excel: the grid as shown into a new workbook on the desktop, the whole table and the
// blank import template written by the database engine's Excel driver, and the import
// of a filled template row by row.
#include "app/main.h"
#include "platform/core/giveup.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/data/workbook.h"
#include "platform/excel/excel.h"
#include "platform/vcl/clipbrd.h"

#include <optional>

const char* const SExported = "数据已成功导出!";
const char* const SExportFailed = "导出出错!";
const char* const SGridExportUnwritten = "导出出错! 无法写入临时的 Excel 工作簿 (%s)。";
const char* const SGridExportFolderShared =
    "导出出错! 临时文件夹 %s 属于其他用户或其他用户可以进入，联系人不能写到那里。"
    "请检查环境变量 TMPDIR 所指的文件夹。";
const char* const STemplateWritten = "模板已成功生成!";
const char* const STemplateFailed = "生成模板错误!";
const char* const SDeleteBeforeImport = "导入前是否删除现有记录？";
const char* const SConfirmDeleteAll =
    "您选择了导入前删除现有记录，强烈建议您先备份数据文件(kvt.dat或callmere.mdb)，您确定继续吗？";
const char* const SImportFailed = "在导入到%s时发生错误，请检查!！";
const char* const SImportFailedWhy = "\r\n\r\n文件: %s\r\n原因: %s\r\n%s";
const char* const SImportUnreadable = "无法读取，它不是 Excel 工作簿(.xls 或 .xlsx)或已损坏 (%s)。";
const char* const SImportTooLarge = "工作簿超出了能够导入的限度 (%s)。";
const char* const SImportOutOfMemory = "内存不足，无法完成导入。";
const char* const SImportOtherHeadings =
    "第一行不是导入模板的标题: 第 %d 列应为“%s”，却是“%s”。请先生成空白导入模板，把信息复制到模板中再导入。";
const char* const SImportNothing = "第 2 行没有姓名，文件中没有可导入的记录。";
const char* const SImportRowRefused = "数据库不接受这一行 (%s)，姓名可能重复。";
const char* const SImportRowTooLong = "这一行的“%s”超过了它能容纳的 %d 个字符。";
const char* const SImportKeptAll = "通讯录没有任何改动。";
const char* const SImportKeptRows = "此前的 %d 条记录已经导入，其余没有导入。";
const char* const SImportCommitFailed = "导入的记录无法写入通讯录 (%s)。";

const char* const kExchangeColumns[16] = {"姓名",  "号码1", "号码2",    "号码3", "号码4", "号码5", "号码6", "号码7",
                                          "号码8", "Email", "homepage", "备注",  "单位",  "部门",  "职务",  "分组"};

namespace {

const char* const kSheet = "塔维智能电话本";
// The texts of the rows an import's data set may hold before it is made anew.
constexpr size_t kImportHeldBytes = size_t(8) << 20;
const char* const kTemplateSheet = "塔维智能电话本导入模板";

// What a workbook's writing leaves under its own name when the program is killed: the
// fresh workbook's temporary file, which no user's file is named like.
const char* const kExportLeftovers = "*.new.xls.partial";

AnsiString ExchangeSelect(const AnsiString& FileName, const char* Sheet) {
  AnsiString list;
  for (const char* c : kExchangeColumns) list += AnsiString(list.empty() ? "" : ",") + c;
  return "select " + list + " into [excel 8.0;database=" + FileName + "].[" + Sheet + "] from book";
}

// Writes a workbook through the engine's Excel driver into a file the save dialog names,
// replacing it. A name that the statement's brackets cannot hold is refused as a failure.
// The driver adds its sheet to a workbook that is there, so the workbook is written under
// a name of its own beside the file and put in the file's place once it is whole: the
// file was deleted first, and an export refused or failed lost it.
void WriteWorkbook(TADOConnection* Connection, const AnsiString& FileName, const char* Sheet, const char* Where = "") {
  if (FileName.find_first_of("];") != AnsiString::npos) throw Exception("Invalid workbook file name");
  RemoveExportLeftovers(ExtractFilePath(FileName));
  const AnsiString fresh = FileName + ".new.xls";
  if (FileExists(fresh) && !DeleteFile(fresh)) throw Exception("The workbook file cannot be replaced");
  auto drop = OnFailure([&] { DeleteFile(fresh); });
  Connection->Execute(ExchangeSelect(fresh, Sheet) + Where);
  RenameFileDurably(fresh, FileName);
}

}  // namespace

void RemoveExportLeftovers(const AnsiString& Dir) {
  for (const AnsiString& name : ListDirectory(Dir, kExportLeftovers, false)) DeleteUnwrittenFile(Dir + name);
}

void RemoveGridExports() { RemoveShownWorkbooks(kSheet); }

void Tfrm_main::CopyGridToClipboard() {
  // A new copy drops the text the clipboard held, ours since the copy began, before the
  // new one is made: a grid's text of a million contacts stood beside the next one as it
  // was made, and a second export held 70 MB more at its peak than the first.
  Clipboard()->Clear();
  TDataSet* data = DBgrid->DataSource()->DataSet();
  data->DisableControls();
  auto resume = Finally([&] { data->EnableControls(); });
  data->First();
  const int count = DBgrid->GetFieldCount();
  TDBGridColumnsEh* columns = DBgrid->Columns();
  std::vector<const TField*> shown;
  for (int i = 0; i < count; ++i)
    if (i < columns->Count() && columns->GetColumn(i)->Visible()) shown.push_back(DBgrid->GetFields(i));
  // The headings' line, then the records'.
  AnsiString lines;
  AppendRecordLine(lines, shown.size(), [&](size_t k) { return shown[k]->DisplayLabel(); });
  // A string field's text is its stored text: read by the data set's walk over its
  // records, which makes none of them and keeps no value. Other fields, or a data set
  // whose walk with First and Next runs handlers, go record by record.
  const bool strings = std::all_of(shown.begin(), shown.end(), [](const TField* f) {
    return f->ClassType() == TStringField::StaticClass() || f->ClassType() == TWideStringField::StaticClass();
  });
  if (!strings || !data->CanReadRecords()) {
    for (int n = data->RecordCount(); n > 0; --n) {
      CheckWorkGivenUp();
      AppendRecordLine(lines, shown.size(), [&](size_t k) { return shown[k]->AsString(); });
      data->Next();
    }
    Clipboard()->SetAsText(lines);
    return;
  }
  // The lines go straight into the clipboard's block: made as a text first and copied
  // there, the text stood twice beside the grid's records (56 MB each at a million).
  HGLOBAL block = nullptr;
  auto refused = Finally([&] { GlobalFree(block); });
  char* text = nullptr;
  size_t size = 0;
  data->WriteRecordLines(shown, [&](size_t Bytes) {
    size = lines.size() + Bytes;
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + 1);
    text = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!text) throw EOutOfMemory("Out of memory");
    std::memcpy(text, lines.data(), lines.size());
    return text + lines.size();
  });
  text[size] = '\0';
  GlobalUnlock(block);
  // Leaving the data set on its last record makes every record not made yet (up to a
  // second at a million contacts): made a piece at a time, looking for the end between.
  data->MakePendingRowsLooking();
  data->Last();
  Clipboard()->SetAsHandle(CF_TEXT, block);
  refused.Dismiss();
}

void Tfrm_main::Excel1Click(TObject*) {
  if (qry->IsEmpty()) return;
  Screen->SetCursor(crHourGlass);
  LockWindowUpdate(GetDesktopWindow());
  // The cursor and the desktop come back however the export ends.
  auto restore = Finally([&] {
    LockWindowUpdate(nullptr);
    Screen->SetCursor(crDefault);
  });
  TOwned<TExcelApplication> excel(CreateExcelApplication("Excel.Application"));
  excel->SetCaption(kSheet);
  excel->WorkBooksAdd(xlWBATWorksheet);
  excel->WorkBooks(1)->WorkSheets(1).SetName(kSheet);
  // The session's end gives the export up while the text or the workbook is made: no
  // workbook is left and no spreadsheet program opened.
  try {
    TGiveUpWhen giveUp(ProgramEnding);
    CopyGridToClipboard();
    excel->WorkBooks(1)->WorkSheets(kSheet).Paste();
    LockWindowUpdate(nullptr);
    excel->SetVisible(true);
  } catch (EWorkGivenUp&) {
  } catch (EFolderNotPrivate& e) {
    ShowMessage(Format(SGridExportFolderShared, {e.Folder}));
  } catch (EStreamError& e) {
    ShowMessage(Format(SGridExportUnwritten, {DiskErrorReason(e)}));
  }
}

void Tfrm_main::Excel2Click(TObject*) {
  if (!SaveDialog->Execute()) return;
  try {
    // Given up as the session ends: the file is as it was before.
    TGiveUpWhen giveUp(ProgramEnding);
    WriteWorkbook(con1, SaveDialog->FileName(), kSheet);
  } catch (Exception&) {
    if (!ProgramEnding()) ShowMessage(SExportFailed);
    return;
  }
  ShowMessage(SExported);
}

void Tfrm_main::N3Click(TObject*) {
  SaveDialog->SetFileName("空白模板.xls");
  if (!SaveDialog->Execute()) return;
  try {
    WriteWorkbook(con1, SaveDialog->FileName(), kTemplateSheet, " where 1=2");
  } catch (Exception&) {
    ShowMessage(STemplateFailed);
    return;
  }
  ShowMessage(STemplateWritten);
}

namespace {

// Why the database refused a row: a text longer than its column is named with the
// column; anything else in the database's words, most often a name already stored.
AnsiString RowRefusal(const Exception& E) {
  if (auto* tooLong = dynamic_cast<const EFieldTooLong*>(&E))
    return Format(SImportRowTooLong, {tooLong->FieldName(), tooLong->Size()});
  // A full or failing disk is no refusal of the row: it was told as a name perhaps taken.
  if (IsDiskFailure(E)) return Format(SImportCommitFailed, {DiskErrorReason(E)});
  return Format(SImportRowRefused, {E.Message()});
}

bool IsTemplateHeadings(const std::vector<TCell>& row, int& k, AnsiString& heading) {
  for (k = 1; k <= 16; ++k) {
    heading = Trim(static_cast<size_t>(k) <= row.size() ? row[static_cast<size_t>(k - 1)].AsText() : AnsiString());
    if (!SameText(heading, kExchangeColumns[k - 1])) return false;
  }
  return true;
}

// A workbook's contacts, read a row at a time as they are stored: from row 2 of the first
// sheet to the row before the first one without a name. A sheet whose rows hold a name
// down to the last row a table's sheet is given goes on at row 2 of the next sheet, when that
// one's row 1 holds the template's headings: the whole table's export writes a book too
// large for one sheet so.
class TImportReader {
 public:
  explicit TImportReader(const AnsiString& File) : book_(File) {}

  // Empty when the first sheet holds the template's headings, else why the file cannot
  // be imported; Any: whether its row 2 holds a name.
  AnsiString Check(bool& Any) {
    AnsiString why;
    Any = false;
    int k = 1;
    AnsiString heading;
    bool headings = false;
    book_.ReadRows(0, [&](int Row, const std::vector<TCell>& Cells) {
      if (Row == 1) {
        headings = IsTemplateHeadings(Cells, k, heading);
        return headings;
      }
      Any = Row == 2 && !Trim(Cells[0].AsText()).empty();
      return false;
    });
    // A sheet of other columns would put its values into the wrong fields.
    if (!headings)
      why = Format(SImportOtherHeadings, {k, AnsiString(kExchangeColumns[k - 1]), QuotedInMessage(heading)});
    return why;
  }

  // Each contact's 16 values in order, until Contact answers false.
  void ForEach(const std::function<bool(const std::vector<AnsiString>&)>& Contact) {
    std::vector<AnsiString> values(16);
    for (int sheet = 0; sheet < book_.SheetCount(); ++sheet) {
      if (sheet > 0 && !HasHeadings(sheet)) return;
      int last = 1;
      bool stopped = false;
      book_.ReadRows(sheet, [&](int Row, const std::vector<TCell>& Cells) {
        if (Row == 1) return true;
        // A row left empty holds no name.
        if (Row != last + 1 || Trim(Cells[0].AsText()).empty()) return false;
        for (size_t k = 0; k < 16; ++k) values[k] = k < Cells.size() ? Cells[k].AsText() : AnsiString();
        stopped = !Contact(values);
        last = Row;
        return !stopped;
      });
      if (stopped || last != TableRowsPerSheet() + 1) return;
    }
  }

 private:
  bool HasHeadings(int sheet) {
    bool headings = false;
    book_.ReadRows(sheet, [&](int Row, const std::vector<TCell>& Cells) {
      int k;
      AnsiString heading;
      headings = Row == 1 && IsTemplateHeadings(Cells, k, heading);
      return false;
    });
    return headings;
  }

  TWorkbookReader book_;
};

}  // namespace

void Tfrm_main::Excel3Click(TObject*) {
  const bool deleteFirst = MessageBoxA(nullptr, SDeleteBeforeImport, "", MB_YESNO | MB_ICONINFORMATION) == IDYES;
  if (deleteFirst && MessageBoxA(nullptr, SConfirmDeleteAll, "", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
  if (!OpD->Execute()) return;
  ImportFile(OpD->FileName(), deleteFirst);
}

void Tfrm_main::ImportFile(const AnsiString& File, bool DeleteFirst) {
  TImportTold told;
  try {
    ImportRows(File, DeleteFirst, told);
  } catch (std::bad_alloc&) {
    // By now what was read is freed and the transaction undone on the way out, unless
    // the undoing itself failed. An outcome already settled stands: only its telling,
    // or the grid's reopening, ran out of memory.
    if (con1->InTransaction()) con1->RollbackTrans();
    if (!told.Shown) {
      if (told.Text.empty())
        told.Text = Format(SImportFailed, {AnsiString()}) +
                    Format(SImportFailedWhy, {File, AnsiString(SImportOutOfMemory), AnsiString(SImportKeptAll)});
      ShowMessage(told.Text);
    }
    if (!qry->Active()) qry->Open();
  }
}

void Tfrm_main::ImportRows(const AnsiString& File, bool DeleteFirst, TImportTold& Told) {
  const AnsiString caption = Caption();
  // An outcome is settled before it is shown: moved in, it needs no memory.
  auto tell = [&](AnsiString text) {
    Told.Text = std::move(text);
    ShowMessage(Told.Text);
    Told.Shown = true;
  };
  auto failure = [&](const AnsiString& name, const AnsiString& why, const AnsiString& kept) {
    return Format(SImportFailed, {QuotedInMessage(name)}) + Format(SImportFailedWhy, {File, why, kept});
  };

  // The file's headings are checked first: a file that cannot be imported changes
  // nothing, and the contacts are deleted only for one that can. Its rows are read as
  // they are stored: a file found damaged on the way is undone whole.
  std::unique_ptr<TImportReader> in;
  AnsiString why;
  bool any = false;
  try {
    TGiveUpWhen giveUp(ProgramEnding);
    in = std::make_unique<TImportReader>(File);
    why = in->Check(any);
  } catch (EWorkGivenUp&) {
    return;
  } catch (EWorkbookTooLarge& e) {
    why = Format(SImportTooLarge, {e.Message()});
  } catch (Exception& e) {
    why = Format(SImportUnreadable, {e.Message()});
  }
  if (why.empty() && DeleteFirst && !any) why = SImportNothing;
  if (!why.empty()) {
    tell(failure("", why, SImportKeptAll));
    return;
  }

  qry->Close();
  TOwned<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(con1);
  auto restore = Finally([&] {
    q.reset();
    in.reset();
    if (con1->InTransaction()) con1->RollbackTrans();
    SetCaption(caption);
    // An ending program shows the book no more: at a million contacts the grid's reopening
    // after the undoing took seconds of the session's end.
    if (!ProgramEnding()) qry->Open();
  });
  AnsiString n, done;
  size_t stored = 0, held = 0;
  bool refused = false, ended = false;
  // One transaction for the import (a sync of the disk per import, not per contact);
  // each row within its own savepoint, so that a row the database refuses leaves the
  // rows before it stored. Deleting and importing stand or fall together.
  // What an earlier write left untold is not this import's to tell.
  UnsyncedCommitReason(con1);
  con1->BeginTrans();
  // The session's end (a logout, the display gone) gives the import up in any of its
  // phases, the deletion before it, the file's reading and the rows' storing, within
  // milliseconds, and the restore above undoes it whole: the book stays as it was, to be
  // imported again. It ends before the restore, whose undoing is never given up.
  std::optional<TGiveUpWhen> giveUp(std::in_place, ProgramEnding);
  try {
    if (DeleteFirst) {
      SetCaption("正在删除原有记录...");
      q->SQL()->SetText("delete from book");
      q->ExecSQL();
    }
    // The fields of the table without its rows: the new rows are appended to none.
    q->SQL()->SetText("select * from book where 1=2");
    q->Open();
    SetCaption("开始导入...");
    in->ForEach([&](const std::vector<AnsiString>& values) {
      if ((ended = ProgramEnding())) return false;
      n = values[0];
      try {
        con1->Execute("savepoint importrow");
        q->Append();
        // Cell texts go into the fields as values, never into statement text.
        q->FieldByName("姓名")->SetAsString(n);
        SetCaption(n);
        for (int k = 2; k <= 16; ++k)
          q->FieldByName(kExchangeColumns[k - 1])->SetAsString(values[static_cast<size_t>(k - 1)]);
        q->Post();
        con1->Execute("release importrow");
      } catch (Exception& e) {
        if (q->State() == dsInsert) q->Cancel();
        why = RowRefusal(e);
        refused = true;
        return false;
      }
      // The rows stored go from the data set, which holds the values of what it
      // appended since it was opened: a million of them took gigabytes, and so did two
      // thousand rows of remarks as long as a cell holds. A data set closed keeps its
      // records until the program falls idle, which an import never lets it: it is freed.
      for (const AnsiString& v : values) held += v.size();
      if (++stored % 1024 == 0 || held > kImportHeldBytes) {
        held = 0;
        q.reset(new TADOQuery(nullptr));
        q->SetConnection(con1);
        q->SQL()->SetText("select * from book where 1=2");
        q->Open();
      }
      return true;
    });
    if (ended) return;
    // Begun, the commit is waited for: a store that has begun is never cut short.
    giveUp.reset();
    if (!refused) {
      done = "已成功导入 " + IntToStr(static_cast<int>(stored)) + " 条记录！\r\r请进行拼音转换以方便查询。";
      // A commit that fails leaves none of the import, nor the deletion before it: the
      // engine undoes the transaction whole, or its journal does at the next opening. It
      // was told as a row the database refused, with the rows before it kept.
      try {
        con1->CommitTrans();
      } catch (Exception& e) {
        try {
          if (con1->InTransaction()) con1->RollbackTrans();
        } catch (Exception&) {}
        if (!ProgramEnding()) tell(failure("", Format(SImportCommitFailed, {DiskErrorReason(e)}), SImportKeptAll));
        return;
      }
      // Stored as the session ends: nobody is left to tell.
      if (ProgramEnding()) return;
    }
  } catch (EWorkGivenUp&) {
    return;
  } catch (EWorkbookTooLarge& e) {
    tell(failure("", Format(SImportTooLarge, {e.Message()}), SImportKeptAll));
    return;
  } catch (EWorkbookError& e) {
    tell(failure("", Format(SImportUnreadable, {e.Message()}), SImportKeptAll));
    return;
  } catch (Exception& e) {
    if (q->State() == dsInsert) q->Cancel();
    why = RowRefusal(e);
    refused = true;
  }
  giveUp.reset();
  // A failure as the session ends is undone whole and told to nobody.
  if (ProgramEnding()) return;
  if (!refused) {
    // Stored, though the disk failed after: it was told as nothing imported.
    const AnsiString unsynced = UnsyncedCommitReason(con1);
    tell(unsynced.empty() ? std::move(done) : Format(SStoredDiskFailed, {done, unsynced}));
    return;
  }
  if (DeleteFirst) {
    if (con1->InTransaction()) con1->RollbackTrans();
    tell(failure(n, why, SImportKeptAll));
    return;
  }
  // The failing row is undone; the rows before it stay.
  AnsiString keptRows = failure(n, why, Format(SImportKeptRows, {static_cast<int>(stored)}));
  AnsiString keptAll = failure(n, why, SImportKeptAll);
  bool kept = false;
  try {
    if (con1->InTransaction()) {
      con1->Execute("rollback to importrow");
      con1->CommitTrans();
    }
    kept = true;
  } catch (Exception&) {}
  tell(kept ? std::move(keptRows) : std::move(keptAll));
}

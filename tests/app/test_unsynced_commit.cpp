// A disk that fails before a command's commit, at it, or once its work is in the book
// (the folder's sync after the journal's deletion, the last step of the engine's commit).
// Before and at the commit nothing is stored and the command says so; after it the work
// is stored, and the command says so with what the disk reported.
#include "failing_writes.h"
#include "menu_fixture.h"

#include "platform/data/workbook.h"

#include <sqlite3.h>
#include <cerrno>

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;

// The faults as the engine's writes meet them and as the folder's sync meets them.
struct TDiskFailure {
  const char* What;
  int Code, Errno;
  const char* Why;
};
const TDiskFailure kFailures[] = {
    {"the disk fails", SQLITE_IOERR_WRITE, EIO, "磁盘读写出错，磁盘可能已损坏或已拔出"},
    {"the disk is full", SQLITE_FULL, ENOSPC, "磁盘空间已满"},
};

enum TMoment { tmBefore, tmAt, tmAfter };
const char* const kMomentNames[] = {"before the commit", "at the commit", "after the commit"};

class UnsyncedCommitTest : public MenuTest {
 protected:
  void TearDown() override {
    StopFailingDatabaseWrites();
    MenuTest::TearDown();
  }
  // The fault at its moment, until Stop: the journal's first write, the book's first
  // write (the commit's), the folder's sync after the journal's deletion.
  static void Fail(TMoment Moment, const TDiskFailure& F) {
    if (Moment == tmBefore) FailNextDatabaseWrite("Callmere.mdb-journal", F.Code);
    if (Moment == tmAt) FailNextDatabaseWrite("Callmere.mdb", F.Code);
    if (Moment == tmAfter) FailJournalDeletionSync(F.Errno);
  }
  static void Stop() {
    WatchDatabaseWrites("", nullptr);
    StopFailingDatabaseWrites();
  }
  // The edit dialog on Target (a name, or kNewContact with Name typed), 号码2 typed and
  // saved; a dialog still open after the save is cancelled.
  TModalResult Save(const AnsiString& Target, const AnsiString& Name, const char16_t* Number,
                    const std::function<void()>& Before) {
    EditTarget = Target;
    Tfrm_edit* e = TCustomForm::Create<Tfrm_edit>(nullptr);
    const std::string typed = AnsiToUtf8(Name);
    Script({
        [&] {
          e->DBEdt_name->SetFocus();
          if (Target == kNewContact) Type(reinterpret_cast<const char8_t*>(typed.c_str()));
        },
        [&] {
          e->RzDBEdt_2->SetFocus();
          InjectText(Number);
        },
        [&] {
          Before();
          Click(CentreOf(e->btn_ok));
        },
        [&] {
          Stop();
          if (e->Visible()) Click(CentreOf(e->btn_cancel));
        },
    });
    const TModalResult result = e->ShowModal();
    SetIdleHandler(nullptr);
    Stop();
    e->Free();
    return result;
  }
  void WriteRows(const AnsiString& First, const AnsiString& Second) {
    TWorkbook book;
    TWorksheet& sheet = book.AddSheet("Sheet1");
    for (int k = 1; k <= 16; ++k) sheet.SetText(1, k, kExchangeColumns[k - 1]);
    sheet.SetText(2, 1, First);
    sheet.SetText(3, 1, Second);
    book.SaveToFile(Dir() + "rows.xls");
  }
};

// After the commit each was told as a failed command though its work stood: 拼音转换
// "联系人的拼音都没有改动", an import "通讯录没有任何改动", the edit dialog "无法保存…
// 没有改动", after which a second save met "姓名不能重复".
TEST_F(UnsyncedCommitTest, EachMomentOfADiskFailureIsToldAsWhatTheBookHolds) {
  for (const TDiskFailure& f : kFailures) {
    for (const TMoment moment : {tmBefore, tmAt, tmAfter}) {
      SCOPED_TRACE(::testing::Message() << f.What << ", " << kMomentNames[moment]);
      const bool stored = moment == tmAfter;
      Restart();
      AnswerBoxes();
      ClearDir();
      MakeDatabase(kContacts, {"update book set py='', fullpy=''"});
      ASSERT_TRUE(StartBook());

      messages.clear();
      Fail(moment, f);
      Choose({frm_main->N_Convert});
      Stop();
      if (stored) {
        EXPECT_EQ(messages.back(), Format(SStoredDiskFailed, {AnsiString(SConverted), AnsiString(f.Why)}));
        EXPECT_EQ(Count("py<>''"), 4);
      } else {
        const int kept = Count("py<>''");
        EXPECT_TRUE(kept == 0 || (moment == tmAt && kept == 4)) << "the conversion stands or falls whole";
        EXPECT_EQ(messages.back(),
                  AnsiString(SConvertFailed) +
                      Format(SConvertFailedWhy, {AnsiString(f.Why), kept ? Format(SConvertKeptRows, {kept})
                                                                         : AnsiString(SConvertKeptNone)}));
      }
      EXPECT_FALSE(frm_main->con1->InTransaction());

      WriteRows("甲", "乙");
      messages.clear();
      Fail(moment, f);
      frm_main->ImportFile(Dir() + "rows.xls", false);
      Stop();
      const AnsiString file = Dir() + "rows.xls";
      const AnsiString why = Format(SImportCommitFailed, {AnsiString(f.Why)});
      const AnsiString told[] = {
          Format(SImportFailed, {AnsiString("甲")}) +
              Format(SImportFailedWhy, {file, why, Format(SImportKeptRows, {0})}),
          Format(SImportFailed, {AnsiString()}) + Format(SImportFailedWhy, {file, why, AnsiString(SImportKeptAll)}),
          Format(SStoredDiskFailed,
                 {AnsiString("已成功导入 2 条记录！\r\r请进行拼音转换以方便查询。"), AnsiString(f.Why)}),
      };
      EXPECT_EQ(messages, TNames{told[moment]});
      EXPECT_EQ(Count("1=1"), stored ? 6 : 4);
      EXPECT_TRUE(frm_main->qry->Active());

      // A new contact and a changed one.
      for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "a contact changed" : "a new contact");
        const AnsiString name = existing ? AnsiString("李四") : AnsiString("丙");
        messages.clear();
        const TModalResult result =
            Save(existing ? name : AnsiString(kNewContact), name, existing ? u"333" : u"222", [&] { Fail(moment, f); });
        EXPECT_EQ(result, stored ? mrOk : mrCancel);
        EXPECT_EQ(messages,
                  (TNames{stored ? Format(SStoredDiskFailed, {AnsiString(SSavedDiskFailed), AnsiString(f.Why)})
                                 : Format(SCannotSaveDisk, {AnsiString(f.Why)})}));
        const TNames none = existing ? TNames{""} : TNames{};
        EXPECT_EQ(Row(name, "号码2"), stored ? TNames{existing ? "333" : "222"} : none);
      }
      EXPECT_EQ(Count("1=1"), stored ? 7 : 4);
      // What the searches answer from their copy of the book follows what was stored.
      Search(u8"丙");
      EXPECT_EQ(Names(), stored ? TNames{"丙"} : TNames{});
    }
  }
}

}  // namespace
}  // namespace apptest

// A disk that fails once a command's work is in the book: the folder's sync after the
// journal's deletion, the last step of the engine's commit. The work is stored, and the
// command says so with what the disk reported.
#include "failing_writes.h"
#include "menu_fixture.h"

#include "platform/data/workbook.h"

#include <cerrno>

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;

struct TFolderFault {
  const char* What;
  int Errno;
  const char* Why;
};
const TFolderFault kFolderFaults[] = {
    {"the disk fails", EIO, "磁盘读写出错，磁盘可能已损坏或已拔出"},
    {"the disk is full", ENOSPC, "磁盘空间已满"},
};

class UnsyncedCommitTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    MakeDatabase(kContacts, {"update book set py='', fullpy=''"});
  }
  void TearDown() override {
    StopFailingDatabaseWrites();
    MenuTest::TearDown();
  }
  // The edit dialog on Target (a name, or kNewContact for a new one), its 号码2 typed.
  TModalResult Save(const AnsiString& Target, const char8_t* Name, const char16_t* Number) {
    EditTarget = Target;
    Tfrm_edit* e = TCustomForm::Create<Tfrm_edit>(nullptr);
    Script({
        [&] {
          e->DBEdt_name->SetFocus();
          if (Name) Type(Name);
        },
        [&] {
          e->RzDBEdt_2->SetFocus();
          InjectText(Number);
        },
        [&] { Click(CentreOf(e->btn_ok)); },
    });
    const TModalResult result = e->ShowModal();
    e->Free();
    return result;
  }
};

// Each was told as a failed command though its work stood: 拼音转换 "联系人的拼音都没有
// 改动", an import "通讯录没有任何改动", the edit dialog "无法保存…没有改动", after which a
// second save met "姓名不能重复".
TEST_F(UnsyncedCommitTest, WorkStoredBeforeTheDiskFailedIsToldAsStoredWithTheDisksReason) {
  ASSERT_TRUE(StartBook());
  int contacts = 4;
  for (const TFolderFault& f : kFolderFaults) {
    SCOPED_TRACE(f.What);

    Execute({"update book set py='', fullpy=''"});
    messages.clear();
    FailJournalDeletionSync(f.Errno);
    Choose({frm_main->N_Convert});
    StopFailingDatabaseWrites();
    EXPECT_EQ(messages.back(), Format(SStoredDiskFailed, {AnsiString(SConverted), AnsiString(f.Why)}));
    EXPECT_EQ(Count("py<>''"), contacts);
    EXPECT_FALSE(frm_main->con1->InTransaction());

    const AnsiString first = AnsiString("甲") + f.What, second = AnsiString("乙") + f.What;
    TWorkbook book;
    TWorksheet& sheet = book.AddSheet("Sheet1");
    for (int k = 1; k <= 16; ++k) sheet.SetText(1, k, kExchangeColumns[k - 1]);
    sheet.SetText(2, 1, first);
    sheet.SetText(3, 1, second);
    book.SaveToFile(Dir() + "rows.xls");
    messages.clear();
    FailJournalDeletionSync(f.Errno);
    frm_main->ImportFile(Dir() + "rows.xls", false);
    StopFailingDatabaseWrites();
    EXPECT_EQ(messages,
              (TNames{Format(SStoredDiskFailed, {AnsiString("已成功导入 2 条记录！\r\r请进行拼音转换以方便查询。"),
                                                 AnsiString(f.Why)})}));
    contacts += 2;
    EXPECT_EQ(Count("1=1"), contacts);
    EXPECT_TRUE(frm_main->qry->Active());

    // A new contact and a changed one; the dialog closes as saved.
    for (const bool existing : {false, true}) {
      SCOPED_TRACE(existing ? "a contact changed" : "a new contact");
      const AnsiString name = existing ? first : AnsiString("丙") + f.What;
      const std::u8string typed(reinterpret_cast<const char8_t*>(AnsiToUtf8(name).c_str()));
      messages.clear();
      FailJournalDeletionSync(f.Errno);
      const TModalResult result = Save(existing ? name : AnsiString(kNewContact), existing ? nullptr : typed.c_str(),
                                       existing ? u"333" : u"222");
      StopFailingDatabaseWrites();
      EXPECT_EQ(result, mrOk);
      EXPECT_EQ(messages, (TNames{Format(SStoredDiskFailed, {AnsiString(SSavedDiskFailed), AnsiString(f.Why)})}));
      EXPECT_EQ(Row(name, "号码2"), (TNames{existing ? "333" : "222"}));
      if (!existing) ++contacts;
    }
    EXPECT_EQ(Count("1=1"), contacts);
    // What the searches answer from their copy of the book follows what was stored.
    Search(reinterpret_cast<const char8_t*>(AnsiToUtf8(AnsiString("丙") + f.What).c_str()));
    EXPECT_EQ(Names(), (TNames{AnsiString("丙") + f.What}));
  }
}

}  // namespace
}  // namespace apptest

// The contact book started headless on a scratch program directory of its own, with the
// starter database and a few contacts; message boxes are recorded and answered OK.
#pragma once

#include "app/IMCode.h"
#include "app/U_Edit.h"
#include "app/U_pass.h"
#include "app/U_sele.h"
#include "app/main.h"
#include "framed/rzbutton.h"
#include "framed/rzcmbobx.h"
#include "framed/rzedit.h"
#include "framed/rzlstbox.h"
#include "platform/core/encoding.h"
#include "platform/core/inifiles.h"
#include "platform/core/sysutils.h"
#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"
#include "tests/support/binary_dir.h"
#include "tests/support/data/database.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"
#include "tests/support/tempdir.h"
#include "tools/mkdb/starterdb.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace apptest {

struct TContact {
  const char* Name;
  const char* Phone1 = "";
  const char* Phone4 = "";  // not displayed by the starter fieldset
  const char* Group = "";
};

// 张三 and 李四 share no digits but "1"; O'Neil carries a quote in its name and group.
inline const std::vector<TContact> kContacts = {
    {"张三", "13812345678", "99999", "同事"},
    {"李四", "13900001111", "", "家人"},
    {"O'Neil", "555", "", "O'Brien's"},
    {"王五", "6678", "", ""},
};

// The key the tests encipher their books with (1234 5678 0012).
inline TFileKey Key1234() { return TFileKey{1234, 5678, 12}; }

// The artifacts of a test run (screenshots) are kept beside the test program's build tree.
inline std::string ArtifactPath(const char* name) { return TestArtifactPath("tests/app/artifacts", name); }

class AppTest : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    // In a folder of this run: the same tests run at once in other processes.
    dir_ = RunDir() + "/" + name + "/";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    SetProgramFileName(dir_ + "callmere");
    RecordMessages();
  }
  void TearDown() override {
    EndProcess();
    SetProgramFileName("");
  }

  // The folder of this run's tests (in the host's names).
  static const std::string& RunDir() { return testsupport::RunScratchDir(BinaryDir() + "/tests/app/scratch"); }
  AnsiString Dir() const { return dir_; }
  AnsiString DbFile() const { return dir_ + "Callmere.mdb"; }
  AnsiString DatFile() const { return dir_ + "kvt.dat"; }
  AnsiString IniFile() const { return dir_ + "callmere.ini"; }

  // The starter database with the contacts (their pinyin held to the starter's columns),
  // plus any statements of the test.
  void MakeDatabase(const std::vector<TContact>& contacts = kContacts, const std::vector<AnsiString>& extra = {},
                    const std::string& schema = StarterDatabaseSchema()) {
    testsupport::CreateDatabase(DbFile(), schema);
    std::vector<AnsiString> sql;
    for (const TContact& c : contacts)
      sql.push_back("insert into book (姓名, 号码1, 号码4, 分组, py, fullpy) values ('" + SqlText(c.Name) + "', '" +
                    c.Phone1 + "', '" + c.Phone4 + "', '" + SqlText(c.Group) + "', '" +
                    SqlText(GetPinyin(c.Name, 4, 50)) + "', '" + SqlText(GetPinyin(c.Name, 1, 255)) + "')");
    sql.insert(sql.end(), extra.begin(), extra.end());
    Execute(sql);
  }
  void Execute(const std::vector<AnsiString>& sql) {
    auto* con = new TADOConnection(nullptr);
    con->SetConnectionString("Data Source=" + DbFile());
    con->Open();
    // One transaction: a thousand contacts are written at once.
    con->BeginTrans();
    for (const AnsiString& s : sql) con->Execute(s);
    con->CommitTrans();
    con->Free();
  }
  // The plain database turned into kvt.dat, as a run in enciphered mode leaves it.
  void EncipherBook(TFileKey key) {
    ASSERT_TRUE(EncipherFile(DbFile(), DatFile(), key));
    ASSERT_TRUE(DeleteFile(DbFile()));
  }
  void WriteIni(const std::string& text) { std::ofstream(dir_ + "callmere.ini") << text; }

  static std::vector<char> Bytes(const AnsiString& file) {
    std::ifstream in(HostPath(file), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteBytes(const AnsiString& file, const std::vector<char>& bytes) {
    std::ofstream(HostPath(file), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Starts the program as its entry does; the main window is shown and active when the
  // start-up went through.
  bool Start() {
    ++started_;
    const bool started = StartProgram();
    if (started) ShowActive(frm_main);
    return started;
  }
  // A fresh process: the framework and the window manager started again, the program
  // directory kept.
  void Restart() {
    EndProcess();
    ASSERT_TRUE(testsupport::StartHeadlessFramework());
    RecordMessages();
    messages.clear();
  }
  // The framework's end, then the exit code of the units the program started.
  void EndProcess() {
    testsupport::StopFramework();
    while (started_ > 0) {
      FinishProgram();
      --started_;
    }
    ResetWindowManager();
  }
  void RecordMessages() {
    SetMessageBoxHandler([this](const AnsiString& text, const AnsiString&, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  void ClearDir() {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // The password dialog of the start-up, answered by these steps.
  bool StartWithPassword(const char16_t* m, const char16_t* a, const char16_t* k) {
    Script({[=] { InjectText(m); }, [=] { InjectText(a); }, [=] { InjectText(k); }, [] { Key(VK_RETURN); }});
    return Start();
  }

  // Types into the search box as a user does, after emptying it.
  void Search(const char8_t* utf8) {
    frm_main->edt->Clear();
    frm_main->edt->SetFocus();
    Type(utf8);
    Pump();
  }
  // The names of the result query, in its order.
  static std::vector<AnsiString> Names() {
    std::vector<AnsiString> names;
    TADOQuery* q = frm_main->qry;
    if (!q->Active()) return names;
    for (q->First(); !q->Eof(); q->Next()) names.push_back(q->FieldByName("姓名")->AsString());
    return names;
  }
  // Values of one row of book, as text ("" for Null); empty when there is no such row.
  std::vector<AnsiString> Row(const AnsiString& name, const AnsiString& fields) {
    auto* con = new TADOConnection(nullptr);
    con->SetConnectionString("Data Source=" + DbFile());
    auto* q = new TADOQuery(nullptr);
    q->SetConnection(con);
    q->SQL()->SetText("select " + fields + " from book where 姓名='" + SqlText(name) + "'");
    q->Open();
    std::vector<AnsiString> values;
    if (!q->IsEmpty())
      for (int i = 0; i < q->FieldCount(); ++i) values.push_back(q->Fields()->Fields(i)->AsString());
    q->Free();
    con->Free();
    return values;
  }
  int Count(const AnsiString& where) {
    auto* con = new TADOConnection(nullptr);
    con->SetConnectionString("Data Source=" + DbFile());
    auto* q = new TADOQuery(nullptr);
    q->SetConnection(con);
    q->SQL()->SetText("select count(*) as n from book where " + where);
    q->Open();
    const int n = q->Fields()->Fields(0)->AsInteger();
    q->Free();
    con->Free();
    return n;
  }

  // The top-most form of a class, while a modal loop runs.
  template <class F>
  static F* Up() {
    for (int i = 0; i < Screen->CustomFormCount(); ++i)
      if (F* f = dynamic_cast<F*>(Screen->CustomForms(i)); f && f->Visible()) return f;
    return nullptr;
  }
  static void DoubleClick(TControl* c) {
    Click(CentreOf(c));
    Click(CentreOf(c));
  }
  static AnsiString ClipboardText() {
    AnsiString text;
    if (OpenClipboard(nullptr)) {
      if (HANDLE h = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
      }
      CloseClipboard();
    }
    return text;
  }

  std::vector<AnsiString> messages;

 private:
  std::string dir_;
  int started_ = 0;
};

}  // namespace apptest

// The popup menu's commands used as a user uses them: a right click and the item, or
// its shortcut; the desktop's opener and the announcer are recording stand-ins.
#include "failing_writes.h"
#include "menu_fixture.h"

#include "platform/vcl/vclmsg.h"
#include "platform/win/sessionend.h"

#include <sqlite3.h>

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;

TEST(CommandRoutines, EmailTest) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"a@b.c", true},        {"a@bc", false},    {"a@.bc", false}, {"a@bc.", false},  {"a@b.", false},
      {"a@b.c.", true},       {"a@b@c.d", false}, {"@b.cd", false}, {"ab.cd@", false}, {"ab.cd", false},
      {"张@例子.中国", true}, {"a@xy", false},    {"a@x.yz", true}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text;
}

TEST(CommandRoutines, LeftPartHomepageAndMailto) {
  EXPECT_EQ(LeftPart("https://x", 4), "http");
  EXPECT_EQ(LeftPart("ab", 4), "ab");
  EXPECT_EQ(LeftPart("ab", 0), "");
  EXPECT_EQ(HomepageAddress(""), "http://");
  EXPECT_EQ(HomepageAddress("www.example.cn"), "http://www.example.cn");
  EXPECT_EQ(HomepageAddress("https://example.cn"), "https://example.cn");
  EXPECT_EQ(HomepageAddress("HTTP://example.cn"), "http://HTTP://example.cn");
  // Never a program name: "httpd" would be started otherwise.
  EXPECT_EQ(HomepageAddress("httpd"), "http://httpd");
  EXPECT_EQ(MailtoAddress("zhang.san+x@example.cn"), "mailto:zhang.san+x@example.cn");
  EXPECT_EQ(MailtoAddress("a@b.cn?attach=/etc/passwd&cc=x@y.z"),
            "mailto:a@b.cn%3Fattach%3D%2Fetc%2Fpasswd%26cc%3Dx@y.z");
  EXPECT_EQ(MailtoAddress("a b@c.d"), "mailto:a%20b@c.d");
}

TEST(CommandRoutines, ObfuscatedNumberDecodesWithTheKey) {
  const AnsiString key = kAnnouncerKey;
  for (int first : {0, 15, 200, 255}) {
    const AnsiString s = "138 0000 1111";
    const AnsiString h = HexObfuscateFrom(s, key, first);
    ASSERT_EQ(h.size(), 2 * (s.size() + 1));
    EXPECT_EQ(h.find_first_not_of("0123456789ABCDEF"), AnsiString::npos) << h;
    int prev = std::stoi(h.substr(0, 2), nullptr, 16);
    EXPECT_EQ(prev, first);
    AnsiString back;
    for (size_t i = 0; i < s.size(); ++i) {
      const int v = std::stoi(h.substr(2 * i + 2, 2), nullptr, 16);
      const int sum = v ^ static_cast<unsigned char>(key[i % key.size()]);
      back += static_cast<char>(((sum - prev) % 255 + 255) % 255);
      prev = v;
    }
    EXPECT_EQ(back, s);
  }
  const AnsiString random = HexObfuscate("13812345678", key);
  EXPECT_EQ(random.size(), 24u);
}

TEST(CommandRoutines, FieldNamesBecomeBracketedIdentifiers) {
  EXPECT_EQ(FieldIdent("号码1"), "[号码1]");
  EXPECT_EQ(FieldIdent("姓名) or 1=1 --"), "[姓名) or 1=1 --]");
  EXPECT_EQ(FieldIdent("a]b"), "");
  EXPECT_EQ(FieldIdent(""), "");
  EXPECT_EQ(FieldIdent("a\nb"), "");
}

class CommandTest : public MenuTest {};

TEST_F(CommandTest, NewEditAndDeleteThroughShortcutsAndTheMenu) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  // Ctrl+N: a new contact.
  Shortcut('N', {[&] {
                   Tfrm_edit* e = Up<Tfrm_edit>();
                   ASSERT_NE(e, nullptr);
                   EXPECT_EQ(e->qry1->State(), dsInsert);
                   e->DBEdt_name->SetFocus();
                   Type(u8"赵六");
                 },
                 [&] {
                   Up<Tfrm_edit>()->RzDBEdt_1->SetFocus();
                   Type(u8"18600001234");
                 },
                 [&] { Click(CentreOf(Up<Tfrm_edit>()->btn_ok)); }});
  EXPECT_EQ(Up<Tfrm_edit>(), nullptr);
  EXPECT_EQ(Row("赵六", "号码1,py"), (TNames{"18600001234", "ZL"}));
  // Edited through a double-click on its row.
  Search(u8"zl");
  ASSERT_EQ(Names(), (TNames{"赵六"}));
  EditTarget.clear();
  Script({[&] {
            Tfrm_edit* e = Up<Tfrm_edit>();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->qry1->State(), dsEdit);
            e->RzDBEdt_2->SetFocus();
            Type(u8"010-1234");
          },
          [&] { Click(CentreOf(Up<Tfrm_edit>()->btn_ok)); }});
  frm_main->DBgrid->DblClick();
  Pump();
  SetIdleHandler(nullptr);
  EXPECT_EQ(Row("赵六", "号码2"), (TNames{"010-1234"}));

  // Ctrl+Del asks first; Cancel keeps the contact, OK deletes it.
  Search(u8"zl");
  answers = {IDCANCEL};
  Shortcut(VK_DELETE);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, SConfirmDelete);
  EXPECT_EQ(boxes[0].Caption, "提示!");
  EXPECT_EQ(boxes[0].Flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
  EXPECT_EQ(Count("姓名='赵六'"), 1);
  Choose({frm_main->N_del});
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Count("姓名='赵六'"), 0);
  EXPECT_EQ(Names(), TNames{}) << "the grid moved off the deleted row";
  // On an empty result nothing is asked.
  Shortcut(VK_DELETE);
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(CommandTest, OneFieldOrAllInformationGoToTheClipboard) {
  MakeDatabase(kContacts, {"update book set 单位='塔维', 备注='老同学', Email='zs@example.cn' where 姓名='张三'",
                           "update fieldset set IFDisp=1 where field_name='Email'"});
  ASSERT_TRUE(StartBook());
  Search(u8"zs");
  Choose({frm_main->n_xm->Parent(), frm_main->N_1});
  EXPECT_EQ(ClipboardText(), "13812345678");
  Choose({frm_main->n_xm->Parent(), frm_main->n_dw});
  EXPECT_EQ(ClipboardText(), "塔维");
  Choose({frm_main->n_xm->Parent(), frm_main->n_email});
  EXPECT_EQ(ClipboardText(), "zs@example.cn");
  EXPECT_FALSE(frm_main->N_bz->Visible()) << "备注 is not displayed";

  Choose({frm_main->n_xm->Parent(), frm_main->N6});
  EXPECT_EQ(ClipboardText(),
            "姓名:张三\r\n单位：塔维\r\n手机：13812345678\r\n办公电话：\r\n住宅电话：\r\n电子邮件：zs@example.cn\r\n");
  EXPECT_EQ(messages, (TNames{SCopied}));

  // Nothing found: the field's text is empty.
  Search(u8"nobody");
  Choose({frm_main->n_xm->Parent(), frm_main->N_1});
  EXPECT_EQ(ClipboardText(), "");
}

TEST_F(CommandTest, EmailHomepageAndHelpOpenOnTheDesktopWithOneArgument) {
  MakeDatabase(kContacts, {"update book set Email='zs@example.cn', Homepage='www.example.cn' where 姓名='张三'",
                           "update book set Email='ls@example.cn?attach=/etc/passwd', Homepage='httpd' "
                           "where 姓名='李四'",
                           "update book set Email='not-an-address' where 姓名='王五'",
                           "update fieldset set IFDisp=1 where field_name in ('Email', 'Homepage')"});
  ASSERT_TRUE(StartBook());
  Search(u8"zs");
  Choose({frm_main->N_SendEmail});
  EXPECT_EQ(Opened(), (std::vector<std::string>{"mailto:zs@example.cn"}));
  Choose({frm_main->N10});
  EXPECT_EQ(Opened(), (std::vector<std::string>{"http://www.example.cn"}));

  // Neither field can add arguments, parameters or start a program.
  Search(u8"ls");
  Choose({frm_main->N_SendEmail});
  EXPECT_EQ(Opened(), (std::vector<std::string>{"mailto:ls@example.cn%3Fattach%3D%2Fetc%2Fpasswd"}));
  Choose({frm_main->N10});
  EXPECT_EQ(Opened(), (std::vector<std::string>{"http://httpd"}));

  Search(u8"ww");
  Choose({frm_main->N_SendEmail});
  EXPECT_EQ(messages, (TNames{SBadEmail}));

  // F1 opens the program directory's help; without it the user is told.
  messages.clear();
  Shortcut(VK_F1);
  EXPECT_EQ(messages, (TNames{SNoHelp}));
  std::ofstream(HostPath(Dir() + "说明.txt")) << "help";
  Shortcut(VK_F1);
  EXPECT_EQ(Opened(), (std::vector<std::string>{HostPath(Dir() + "说明.txt")}));
  // Ctrl+H: the software homepage.
  Shortcut('H');
  EXPECT_EQ(Opened(), (std::vector<std::string>{kHomepageAddress}));
}

TEST_F(CommandTest, HomepageNotDisplayedIsExplained) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  Search(u8"zs");
  Choose({frm_main->N10});
  EXPECT_EQ(messages, (TNames{SNoHomepage}));
}

TEST_F(CommandTest, TheAnnouncerGetsTheNumberAndItsObfuscatedFormAsTwoArguments) {
  MakeDatabase({{"张三", "138 0000 \"1111\" --x"}});
  ASSERT_TRUE(StartBook());
  Search(u8"zs");
  // Without playno in the program directory the user is told.
  Choose({frm_main->N_HM1->Parent(), frm_main->N_HM1});
  EXPECT_EQ(messages, (TNames{SNoAnnouncer}));
  WriteScript(Dir() + "playno", Dir() + "announced");
  Choose({frm_main->N_HM1->Parent(), frm_main->N_HM1});
  const std::vector<std::string> args = Recorded(Dir() + "announced");
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "138 0000 \"1111\" --x") << "blanks and quotes pass unchanged";
  EXPECT_EQ(args[1].size(), 2 * (args[0].size() + 1));
  EXPECT_EQ(args[1].substr(2),
            HexObfuscateFrom(args[0], kAnnouncerKey, std::stoi(args[1].substr(0, 2), nullptr, 16)).substr(2));
}

TEST_F(CommandTest, PinyinForAllConvertsOverAThousandContacts) {
  std::vector<TContact> many;
  std::vector<std::string> names;
  const char* const given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋"};
  const char* const family[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴", "徐"};
  for (int i = 0; i < 1010; ++i)
    names.push_back(std::string(family[i % 11]) + given[(i / 11) % 10] + std::to_string(i));
  for (const std::string& n : names) many.push_back({n.c_str(), "1"});
  MakeDatabase(
      many, {"update book set py='', fullpy=''", "update book set py='X' where 姓名='" + AnsiString(names[5]) + "'"});
  ASSERT_TRUE(StartBook());
  const AnsiString caption = frm_main->Caption();
  answers = {IDCANCEL};
  Choose({frm_main->N_Convert});
  EXPECT_EQ(Count("py=''"), 1009) << "cancelled: nothing converted";
  Choose({frm_main->N_Convert});
  EXPECT_EQ(boxes[1].Text, SConfirmConvert);
  EXPECT_EQ(boxes[1].Caption, "提示");
  EXPECT_EQ(messages.back(), SConverted);
  EXPECT_EQ(Count("py='' or fullpy=''"), 0);
  EXPECT_EQ(Row(names[0].c_str(), "py,fullpy"), (TNames{"WW0", "WANGWEI0"}));
  EXPECT_EQ(Row(names[1012 % 1010].c_str(), "py,fullpy"), (TNames{"ZW2", "ZHANGWEI2"}));
  EXPECT_EQ(frm_main->Caption(), caption);
  EXPECT_FALSE(frm_main->qry->ControlsDisabled());
  Search(u8"ww0");
  EXPECT_EQ(Names().front(), names[0].c_str());
}

// The conversion of a book whose pinyin an import left empty, many contacts searched by
// their pinyin before it and after: the searches after it find what the book opened again
// finds, in the same order (the key after it read and sorted the whole book again).
TEST_F(CommandTest, PinyinForAllLeavesSearchesAsTheBookOpenedAgainFindsThem) {
  std::vector<std::string> names;
  const char* const given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋"};
  const char* const family[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴", "徐"};
  for (int i = 0; i < 1600; ++i)
    names.push_back(std::string(family[i % 11]) + given[(i / 11) % 10] + std::to_string(i % 700));
  std::vector<TContact> many;
  for (const std::string& n : names) many.push_back({n.c_str(), "1"});
  MakeDatabase(many, {"update book set py=null, fullpy=null"});
  ASSERT_TRUE(StartBook());
  Search(u8"zw");
  EXPECT_TRUE(Names().empty()) << "no pinyin yet";
  Choose({frm_main->N_Convert});
  ASSERT_EQ(messages.back(), SConverted);
  const char8_t* const typed[] = {u8"zw", u8"wangwei1", u8"w", u8"angj", u8"1", u8"李", u8"ww1"};
  std::vector<std::vector<AnsiString>> found;
  for (const char8_t* t : typed) {
    Search(t);
    found.push_back(Names());
  }
  EXPECT_GT(found[0].size(), 40u);
  Restart();
  ASSERT_TRUE(StartBook());
  for (size_t i = 0; i < std::size(typed); ++i) {
    Search(typed[i]);
    EXPECT_EQ(Names(), found[i]) << reinterpret_cast<const char*>(typed[i]);
  }
}

// The conversion reads the book a piece at a time: in books of each small size and around
// a piece, with ids that deletions left out, every contact is converted once and the last
// piece ends it. Before, one query over the whole book held every row, and each row's
// values again once posted: a million contacts' held 644 MB at the peak.
TEST_F(CommandTest, PinyinForAllConvertsEveryContactWhateverPiecesTheBookTakes) {
  for (const int contacts : {0, 1, 2, 3, kConvertPiece, kConvertPiece + 1, 2 * kConvertPiece + 40}) {
    SCOPED_TRACE(contacts);
    // The contacts asked for, and others deleted among them: their ids are left out.
    std::vector<std::string> names;
    for (int i = 0; i < contacts; ++i) {
      names.push_back("张伟" + std::to_string(i));
      if (i % 10 == 3) names.push_back("李四" + std::to_string(i));
    }
    std::vector<TContact> many;
    for (const std::string& n : names) many.push_back({n.c_str(), "1"});
    if (contacts > 0) Restart();
    DeleteFile(DbFile());
    MakeDatabase(many, {"delete from book where 姓名 like '李四%'", "update book set py=null, fullpy=null"});
    ASSERT_TRUE(StartBook());
    Choose({frm_main->N_Convert});
    ASSERT_EQ(messages.back(), SConverted);
    EXPECT_EQ(Count("py like 'ZW%' and fullpy like 'ZHANGWEI%'"), contacts);
    EXPECT_EQ(Count("1=1"), contacts);
  }
}

// Names the book keeps whose pinyin is longer than its column: fifty numbered symbols
// have initials of a hundred digits, fifty syllables of six letters a full pinyin of 300.
// The conversion stopped at the first, refused; each is kept cut to its column.
TEST_F(CommandTest, PinyinForAllKeepsAPinyinLongerThanItsColumnCut) {
  auto repeated = [](const char* piece, int n) {
    AnsiString s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
  };
  const AnsiString symbols = repeated("⑩", 50), syllables = repeated("庄", 50), fits = repeated("⑩", 25);
  MakeDatabase({{symbols.c_str()}, {syllables.c_str()}, {fits.c_str()}}, {"update book set py=null, fullpy=null"});
  ASSERT_TRUE(StartBook());
  Choose({frm_main->N_Convert});
  EXPECT_EQ(messages.back(), SConverted);
  EXPECT_EQ(Row(symbols, "py,fullpy"), (TNames{repeated("10", 25), repeated("10", 50)}));
  EXPECT_EQ(Row(syllables, "py,fullpy"), (TNames{repeated("Z", 50), (repeated("ZHUANG", 43)).substr(0, 255)}));
  EXPECT_EQ(Row(fits, "py,fullpy"), (TNames{repeated("10", 25), repeated("10", 25)}));
}

// A session's end (a logout, a signal, the display gone) in the conversion ends it between
// two contacts, wherever it comes, within a piece or at a piece's edge: it is undone whole,
// nobody is told, and the window is as it was. Before, the conversion went on to the end
// of the book while the session ended.
TEST_F(CommandTest, ASessionsEndInPinyinForAllEndsItBetweenTwoContacts) {
  auto reset = Finally([] { ResetSessionEnd(); });
  const int contacts = 2 * kConvertPiece + 3;
  std::vector<std::string> names;
  for (int i = 0; i < contacts; ++i) names.push_back("张伟" + std::to_string(i));
  std::vector<TContact> many;
  for (const std::string& n : names) many.push_back({n.c_str(), "1"});
  for (const int at : {1, 2, kConvertPiece, kConvertPiece + 1, contacts - 1}) {
    SCOPED_TRACE(at);
    ResetSessionEnd();
    Restart();
    ClearDir();
    MakeDatabase(many, {"update book set py=null, fullpy=null"});
    ASSERT_TRUE(StartBook());
    const AnsiString caption = frm_main->Caption();
    // The end comes as the caption names the contact at that place.
    int named = 0;
    const TWndMethod window = frm_main->WindowProc;
    frm_main->WindowProc = [&named, at, window](TMessage& M) {
      window(M);
      if (M.Msg == CM_TEXTCHANGED && ++named == at) RequestSessionEnd();
    };
    Choose({frm_main->N_Convert});
    frm_main->WindowProc = window;
    EXPECT_EQ(Count("py is null and fullpy is null"), contacts);
    EXPECT_EQ(messages, std::vector<AnsiString>{SConfirmConvert});
    EXPECT_EQ(frm_main->Caption(), caption);
    EXPECT_FALSE(frm_main->qry->ControlsDisabled());
    EXPECT_FALSE(frm_main->con1->InTransaction());
  }
}

// A conversion that cannot write: the database refusing a row midway, the disk failing or
// full when the rows are stored. Before, a failure said only the database's words ("disk
// I/O error."). It now says in the user's words that the conversion did not finish, why,
// what was kept and that the contacts are whole; the window is as it was, the book's
// connection outside any transaction, the searches find what the book holds, and the
// conversion goes through once the fault is gone.
TEST_F(CommandTest, PinyinForAllThatCannotWriteSaysWhyAndWhatItKept) {
  const struct {
    const char* What;
    int Code;         // of the writes failing; 0: the database refuses 王五's row
    const char* Why;  // as the message tells it
    int Kept;         // contacts whose pinyin was converted and kept
  } cases[] = {
      {"a row refused", 0, "refused", 3},
      {"the disk fails", SQLITE_IOERR_WRITE, "磁盘读写出错，磁盘可能已损坏或已拔出", 0},
      {"the disk is full", SQLITE_FULL, "磁盘空间已满", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Restart();
    ClearDir();
    MakeDatabase(kContacts, {"update book set py='', fullpy=''",
                             "create trigger refuse before update on book when new.姓名='王五' and " +
                                 AnsiString(c.Code ? "0" : "1") + " begin select raise(abort, 'refused'); end"});
    ASSERT_TRUE(StartBook());
    const AnsiString caption = frm_main->Caption();
    if (c.Code) FailDatabaseWrites("Callmere.mdb", c.Code);
    Choose({frm_main->N_Convert});
    StopFailingDatabaseWrites();
    const AnsiString kept = c.Kept ? Format(SConvertKeptRows, {c.Kept}) : AnsiString(SConvertKeptNone);
    EXPECT_EQ(messages.back(), AnsiString(SConvertFailed) + Format(SConvertFailedWhy, {AnsiString(c.Why), kept}));
    EXPECT_EQ(frm_main->Caption(), caption);
    EXPECT_FALSE(frm_main->qry->ControlsDisabled());
    EXPECT_FALSE(frm_main->con1->InTransaction());
    EXPECT_EQ(Count("1=1"), 4);
    EXPECT_EQ(Count("py<>''"), c.Kept) << "the rows stored before the failure stay converted";
    Search(u8"zs");
    EXPECT_EQ(Names(), c.Kept ? TNames{"张三"} : TNames{});
    frm_main->con1->Execute("drop trigger refuse");
    Choose({frm_main->N_Convert});
    EXPECT_EQ(messages.back(), SConverted);
    EXPECT_EQ(Count("py<>''"), 4);
    Search(u8"ww");
    EXPECT_EQ(Names(), TNames{"王五"});
  }
}

// The conversion's commit failing once, the disk failing or full: what the message says
// was kept is what the book holds, and the contacts are all there.
TEST_F(CommandTest, PinyinForAllWhoseCommitFailsSaysWhatTheBookHolds) {
  for (const TDiskFault& c : kDiskFaults) {
    SCOPED_TRACE(c.What);
    Restart();
    ClearDir();
    MakeDatabase(kContacts, {"update book set py='', fullpy=''"});
    ASSERT_TRUE(StartBook());
    // The book's own file, whose pages the commit writes.
    FailNextDatabaseWrite("Callmere.mdb", c.Code);
    Choose({frm_main->N_Convert});
    WatchDatabaseWrites("", nullptr);
    StopFailingDatabaseWrites();
    const int kept = Count("py<>''");
    EXPECT_TRUE(kept == 0 || kept == 4) << "the conversion stands or falls whole";
    EXPECT_EQ(messages.back(), AnsiString(SConvertFailed) +
                                   Format(SConvertFailedWhy, {AnsiString(c.Why), kept ? Format(SConvertKeptRows, {kept})
                                                                                      : AnsiString(SConvertKeptNone)}));
    EXPECT_FALSE(frm_main->con1->InTransaction());
    EXPECT_EQ(Count("1=1"), 4);
  }
}

TEST_F(CommandTest, ExitWithCtrlXEnciphersTheBookAgain) {
  MakeDatabase();
  EncipherBook(Key1234());
  ASSERT_TRUE(StartWithPassword(u"1234", u"5678", u"0012"));
  AnswerBoxes();
  Search(u8"zs");
  Shortcut(VK_DELETE);
  Shortcut('X');
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(FileExists(DbFile())) << "the plain copy is gone";
  ASSERT_TRUE(DecipherFile(DatFile(), Dir() + "back.mdb", Key1234()));
  auto* con = new TADOConnection(nullptr);
  con->SetConnectionString("Data Source=" + Dir() + "back.mdb");
  con->Open();
  TADOQuery* q = new TADOQuery(nullptr);
  q->SetConnection(con);
  q->SQL()->SetText("select count(*) from book where 姓名='张三'");
  q->Open();
  EXPECT_EQ(q->Fields()->Fields(0)->AsInteger(), 0) << "the deletion is in kvt.dat";
  q->Free();
  con->Free();
}

TEST_F(CommandTest, AboutAndTheMenuOrder) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  TNames captions;
  TMenuItem* items = frm_main->PopupMenu->Items();
  for (int i = 0; i < items->Count(); ++i) captions.push_back(items->Items(i)->Caption());
  EXPECT_EQ(captions, (TNames{"新增", "删除", "-", "提取", "发送邮件", "访问主页", "语音报号", "导入导出", "-",
                              "拼音转换", "设置", "-", "关于", "访问软件主页", "帮助", "退出"}));
  TNames excel;
  for (int i = 0; i < frm_main->n_imp->Count(); ++i) excel.push_back(frm_main->n_imp->Items(i)->Caption());
  EXPECT_EQ(excel, (TNames{"导出当前表格到Excel", "导出全部到Excel", "生成空白导入模板", "-", "从模板导入"}));
  Choose({frm_main->N_about});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "关于");
  EXPECT_NE(boxes[0].Text.find(kHomepageAddress), AnsiString::npos);
}

}  // namespace
}  // namespace apptest

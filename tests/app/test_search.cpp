// The search box and the group box: what a typed text finds, and the save button.
#include "app_fixture.h"
#include "platform/core/idlework.h"
#include "platform/core/owned.h"
#include "platform/data/tablecache.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/clipbrd.h"
#include "platform/win/display.h"
#include "tests/support/build_kind.h"
#include "tests/support/data/heldreading.h"

#include <malloc.h>

#include <algorithm>
#include <optional>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count of the bytes allocated and not freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;

class SearchTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // 赵六 came in without pinyin (an import that skipped the conversion).
    MakeDatabase(kContacts, {"insert into book (姓名, 号码1) values ('赵六', '8888')"});
  }
  // Chooses a group as a user does: the keyboard on the focused group box.
  static void ChooseGroup(int index) {
    TRzComboBox* cb = frm_main->cb_group;
    cb->SetFocus();
    while (cb->ItemIndex() < index) {
      Key(VK_DOWN);
      Pump();
    }
    while (cb->ItemIndex() > index) {
      Key(VK_UP);
      Pump();
    }
  }
};

TEST_F(SearchTest, TypedTextFindsByNumberPinyinOrNameAndShowsSaveWhenNothingIs) {
  ASSERT_TRUE(Start());
  const TNames all = {"O'Neil", "李四", "王五", "张三", "赵六"};
  EXPECT_EQ(Names(), all);
  struct Case {
    const char8_t* typed;
    TNames found;
  } cases[] = {
      {u8"zs", {"张三"}},         // initials
      {u8"ZS", {"张三"}},         // typed capitals come in small
      {u8"zhangsan", {"张三"}},   // full pinyin
      {u8"gsa", {"张三"}},        // across syllables
      {u8"2345", {"张三"}},       // part of a number
      {u8"1", {"李四", "张三"}},  // every number that holds it
      {u8"李", {"李四"}},         // the name itself
      {u8"99999", {}},            // only in 号码4, which is not displayed
      {u8"7777777", {}},          // nobody's number
      {u8"zl", {}},               // 赵六 has no pinyin stored
      {u8"赵", {"赵六"}},         // ... but is found by name
      {u8"o'n", {"O'Neil"}},      // a quote is text
      {u8"'", {"O'Neil"}},
      {u8"' or ''='", {}},      // and cannot change the statement
      {u8"138%678", {"张三"}},  // the wildcards stay
      {u8"6_78", {"王五"}},
      {u8" 555", {}},  // a text keeps its blanks
      {u8"   ", all},  // blanks only count as empty
      {u8"", all},
  };
  for (const Case& c : cases) {
    Search(c.typed);
    const std::string what = reinterpret_cast<const char*>(c.typed);
    EXPECT_EQ(Names(), c.found) << what;
    const bool blank = Trim(frm_main->edt->Text()).empty();
    EXPECT_EQ(frm_main->btn_save->Visible(), c.found.empty() && !blank) << what;
  }
  EXPECT_TRUE(messages.empty()) << AnsiToUtf8(messages.empty() ? AnsiString() : messages[0]);
  EXPECT_EQ(frm_main->edt->Font()->Name(), "Arial");
}

TEST_F(SearchTest, GroupsNarrowTheResult) {
  ASSERT_TRUE(Start());
  TStrings* groups = frm_main->cb_group->Items();
  ASSERT_EQ(groups->Count(), 4) << "全部 and the three groups in use";
  auto index = [&](const char* g) { return groups->IndexOf(g); };
  ChooseGroup(index("同事"));
  EXPECT_EQ(Names(), (TNames{"张三"}));
  ChooseGroup(index("O'Brien's"));
  EXPECT_EQ(Names(), (TNames{"O'Neil"})) << "a quote in the group name";
  ChooseGroup(index("家人"));
  Search(u8"1");
  EXPECT_EQ(Names(), (TNames{"李四"}));
  Search(u8"zs");
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(frm_main->btn_save->Visible());
  ChooseGroup(0);
  EXPECT_EQ(Names(), (TNames{"张三"}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(SearchTest, DoubleClickEmptiesTheBox) {
  ASSERT_TRUE(Start());
  Search(u8"7777777");
  EXPECT_TRUE(frm_main->btn_save->Visible());
  DoubleClick(frm_main->edt);
  Pump();
  EXPECT_EQ(frm_main->edt->Text(), "");
  EXPECT_EQ(Names().size(), 5u);
  EXPECT_FALSE(frm_main->btn_save->Visible());
}

TEST_F(SearchTest, WithoutShowAllAnEmptyBoxListsNobody) {
  WriteIni("[Book]\nQ_All=0\n");
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Names().empty());
  ChooseGroup(1);
  EXPECT_TRUE(Names().empty()) << "whatever the group";
  EXPECT_FALSE(frm_main->btn_save->Visible());
  Search(u8"zs");
  EXPECT_EQ(Names(), (TNames{"张三"}));
}

TEST_F(SearchTest, HiddenFieldsAreNeitherSelectedNorSearched) {
  Execute({"update fieldset set IFDisp=1 where Field_Name='号码4'",
           "update fieldset set IFDisp=0 where Field_Name='号码1'"});
  ASSERT_TRUE(Start());
  Search(u8"99999");
  EXPECT_EQ(Names(), (TNames{"张三"}));
  EXPECT_NE(frm_main->qry->FindField("号码4"), nullptr);
  EXPECT_EQ(frm_main->qry->FindField("号码1"), nullptr);
  EXPECT_NE(frm_main->qry->FindField("id"), nullptr);
  Search(u8"2345");
  EXPECT_TRUE(Names().empty());
}

// The field settings are read once for many searches: a change to them, written by the
// running book or by another connection, shows at the next search.
TEST_F(SearchTest, FieldSettingsChangedWhileTheBookRunsShowAtTheNextSearch) {
  ASSERT_TRUE(Start());
  struct TStep {
    bool Own;  // written by the book's connection
    const char* Sql;
    bool Shown;           // 号码4 is selected and searched: 99999 finds 张三
    const char* Caption;  // of the 号码1 column
  };
  const TStep steps[] = {
      {true, "update fieldset set IFDisp=1 where Field_Name='号码4'", true, nullptr},
      {true, "update fieldset set IFDisp=0 where Field_Name='号码4'", false, nullptr},
      {false, "update fieldset set IFDisp=1 where Field_Name='号码4'", true, nullptr},
      {true, "update fieldset set DispName='手机' where Field_Name='号码1'", true, "手机"},
      {false, "update fieldset set DispName='电话' where Field_Name='号码1'", true, "电话"},
      {false, "update fieldset set IFDisp=0 where Field_Name='号码4'", false, "电话"},
  };
  for (const TStep& st : steps) {
    SCOPED_TRACE(st.Sql);
    if (st.Own) frm_main->con1->Execute(st.Sql);
    else Execute({st.Sql});
    Search(u8"99999");
    EXPECT_EQ(Names(), st.Shown ? TNames{"张三"} : TNames{});
    EXPECT_EQ(frm_main->qry->FindField("号码4") != nullptr, st.Shown);
    if (st.Caption) {
      EXPECT_EQ(frm_main->DBgrid->ColumnByFieldName("号码1")->Title()->Caption(), st.Caption);
    }
  }
}

TEST_F(SearchTest, AStatementTheDatabaseRefusesIsReportedAndLeavesTheResultClosed) {
  // No displayed field leaves the search condition empty.
  Execute({"update fieldset set IFDisp=0"});
  ASSERT_TRUE(Start());
  EXPECT_EQ(frm_main->qry->RecordCount(), 5) << "the empty box still lists everyone, by id only";
  Search(u8"zs");
  EXPECT_FALSE(messages.empty()) << "the database error is reported";
  EXPECT_FALSE(frm_main->qry->Active());
  EXPECT_FALSE(frm_main->btn_save->Visible()) << "keeps its visibility";
}

// A paste longer than the database searches for showed its English words ("LIKE or GLOB
// pattern too complex."). A text longer than every stored one finds nobody, told by no
// message; one a stored remark is long enough to hold is told in the user's words.
TEST_F(SearchTest, APasteLongerThanTheDatabaseSearchesForFindsNobodyOrIsToldInChinese) {
  AnsiString chinese;
  for (int i = 0; i < 20000; ++i) chinese += "张";
  const AnsiString digits(300000, '1');
  Execute({"update fieldset set IFDisp=1 where field_name='备注'",
           "insert into book (姓名, 备注) values ('长备注', '" + AnsiString(300001, '1') + "')"});
  const struct {
    const char* what;
    AnsiString text;
    bool remarksHoldIt;
    TNames found;
    TNames told;
  } cases[] = {
      {"24,000 digits, a pattern the database takes", AnsiString(24000, '1'), true, {"长备注"}, {}},
      {"300,000 digits, no text that long", digits, false, {}, {}},
      {"20,000 Chinese characters, no text that long", chinese, false, {}, {}},
      {"300,000 digits, a remark that long", digits, true, {}, {Format(SSearchTooLong, {300000})}},
  };
  ASSERT_TRUE(Start());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.remarksHoldIt) Execute({"update book set 备注='' where 姓名='长备注'"});
    messages.clear();
    frm_main->edt->Clear();
    Clipboard()->SetAsText(c.text);
    frm_main->edt->SetFocus();
    frm_main->edt->PasteFromClipboard();
    Pump();
    EXPECT_EQ(frm_main->edt->Text().size(), c.text.size()) << "the paste is whole";
    EXPECT_EQ(messages, c.told);
    EXPECT_EQ(Names(), c.found);
    if (!c.remarksHoldIt) Execute({"update book set 备注='" + AnsiString(300001, '1') + "' where 姓名='长备注'"});
  }
}

// What the main window shows of the last search: the rows in order, the column widths,
// the save button and, with Pixels, a digest of the grid as painted.
struct TShown {
  std::vector<std::vector<AnsiString>> rows;
  std::vector<int> widths;
  bool save = false;
  uint64_t pixels = 0;
};

// What a search shows beside what the plain path shows, part by part (pixels only where
// both were taken).
void ExpectShownAlike(const TShown& got, const TShown& want) {
  EXPECT_EQ(got.rows, want.rows);
  EXPECT_EQ(got.widths, want.widths);
  EXPECT_EQ(got.save, want.save);
  EXPECT_EQ(got.pixels, want.pixels) << "the painted grid";
}

TShown Shown(bool Pixels) {
  TShown s;
  TADOQuery* q = frm_main->qry;
  for (q->First(); !q->Eof(); q->Next()) {
    std::vector<AnsiString> r;
    for (int i = 0; i < q->FieldCount(); ++i) r.push_back(q->Fields()->Fields(i)->AsString());
    s.rows.push_back(std::move(r));
  }
  q->First();
  for (int i = 0; i < frm_main->DBgrid->Columns()->Count(); ++i)
    s.widths.push_back(frm_main->DBgrid->Columns()->GetColumn(i)->Width());
  s.save = frm_main->btn_save->Visible();
  if (!Pixels) return s;
  HWND grid = frm_main->DBgrid->Handle();
  InvalidateRect(grid, nullptr, TRUE);
  UpdateWindow(grid);
  const TSurface* surface = GetWindowSurface(frm_main->Handle());
  const TPoint at = frm_main->ScreenToClient(frm_main->DBgrid->ClientToScreen(TPoint(0, 0)));
  const TRect client = frm_main->ClientRect();
  const TPoint origin = frm_main->ClientToScreen(TPoint(0, 0));
  const TRect window = frm_main->BoundsRect();
  const int dx = origin.X - window.Left, dy = origin.Y - window.Top;
  for (int y = 0; y < frm_main->DBgrid->ClientHeight() && y + at.Y < client.Bottom; ++y)
    for (int x = 0; x < frm_main->DBgrid->ClientWidth() && x + at.X < client.Right; ++x)
      s.pixels = s.pixels * 1099511628211ull + surface->Row(y + at.Y + dy)[x + at.X + dx];
  return s;
}

// The connection's copy of the book and the fit that reads the stored texts in place
// against SQLite and the record walk: random searches in random groups show the same
// rows, the same column widths and the same save button.
TEST_F(AppTest, RandomSearchesShowWhatSqliteAndTheRecordWalkShow) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* const han[] = {"张", "王", "李", "赵", "欧阳", "伟", "芳", "娜", "敏", "静", "强", "明"};
  const char* const groups[] = {"同事", "朋友", "家人", "", "O'Brien's"};
  std::vector<std::string> names, phones;
  for (int i = 0; i < 300; ++i) {
    std::string n = pick(10) ? "" : "Tom";
    for (int k = 0, len = 2 + pick(2); k < len; ++k) n += han[pick(12)];
    names.push_back(n + std::to_string(i));
    std::string p = pick(2) ? "13" : "0";
    for (int k = 0; k < 7 + pick(3); ++k) p += static_cast<char>('0' + pick(10));
    phones.push_back(p);
  }
  std::vector<AnsiString> sql;
  for (int i = 0; i < 300; ++i) {
    const AnsiString n = names[i].c_str();
    sql.push_back("insert into book (姓名, 号码1, 分组, py, fullpy) values ('" + n + "', '" + phones[i].c_str() +
                  "', '" + SqlText(groups[pick(5)]) + "', '" + GetPinyin(n, 4, 255) + "', '" + GetPinyin(n, 1, 255) +
                  "')");
  }
  sql.insert(sql.end(),
             {"update fieldset set IFDisp=1 where Field_Name in ('Email', '备注', '分组')",
              "update book set 备注=号码1 where id % 3 = 0", "update book set Email='Zhang@Mail.cn' where id % 4 = 0"});
  MakeDatabase({}, sql);
  ASSERT_TRUE(Start());
  // Hidden, the window measures as it does on the screen but paints nothing.
  frm_main->Hide();

  auto shown = [] { return Shown(false); };
  const char* const pieces[] = {"1", "3", "8", "0", "13", "z",  "Z",  "w",   "ng",
                                "'", "%", "_", " ", "@",  "张", "伟", "tom", "m"};
  std::vector<std::pair<int, AnsiString>> searches;
  for (int i = 0, n = testsupport::RoundsForBuild(200); i < n; ++i) {
    AnsiString t;
    for (int k = 0, len = pick(4); k < len; ++k) t += pieces[pick(18)];
    searches.emplace_back(pick(3) ? 0 : pick(frm_main->cb_group->Items()->Count()), t);
  }
  auto run = [&](const std::pair<int, AnsiString>& s) {
    frm_main->cb_group->SetItemIndex(s.first);
    frm_main->edt->SetText(s.second);
    frm_main->edtChange(nullptr);
    return shown();
  };
  const int served = frm_main->con1->TableCopy()->Served();
  std::vector<TShown> fast;
  for (const auto& s : searches) fast.push_back(run(s));
  EXPECT_GE(frm_main->con1->TableCopy()->Served(), served + static_cast<int>(searches.size()));

  frm_main->con1->TableCopy()->Reset(true);
  frm_main->DBgrid->OnGetCellParams = [](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) {};
  for (size_t i = 0; i < searches.size(); ++i) {
    const TShown slow = run(searches[i]);
    const std::string what = AnsiToUtf8(searches[i].second);
    SCOPED_TRACE(what);
    ExpectShownAlike(fast[i], slow);
  }
  EXPECT_TRUE(messages.empty());
}

// The fit of a large result reads the widest rows kept per column; they follow every
// write: the name column of every contact, and of those whose name holds a 1, widens
// with a long name edited in, inserted or imported, and narrows again when the name is
// edited back or deleted.
TEST_F(AppTest, TheWidestNamesFollowEveryWrite) {
  std::vector<AnsiString> sql;
  for (int i = 0; i < 200; ++i) sql.push_back("insert into book (姓名, 号码1) values ('张" + IntToStr(i) + "', '8')");
  MakeDatabase({}, sql);
  ASSERT_TRUE(Start());
  // The columns are made anew by each search.
  auto width = [&](const char* typed) {
    frm_main->edt->SetText(typed);
    frm_main->edtChange(nullptr);
    return frm_main->DBgrid->ColumnByFieldName("姓名")->Width();
  };
  const int all = width(""), ones = width("1");
  const AnsiString wide = "欧阳长长长长长长长长名字1";
  struct TStep {
    AnsiString Statement;
    bool Wide;
  };
  const TStep steps[] = {
      {"update book set 姓名='" + wide + "' where 姓名='张10'", true},
      {"update book set 姓名='张10' where 姓名='" + wide + "'", false},
      {"insert into book (姓名, 号码1) values ('" + wide + "', '9')", true},
      {"delete from book where 号码1='9'", false},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(AnsiToUtf8(s.Statement));
    frm_main->con1->Execute(s.Statement);
    EXPECT_EQ(width("") > all, s.Wide);
    EXPECT_EQ(width("1") > ones, s.Wide);
    EXPECT_EQ(width(""), width("1"));
    if (!s.Wide) {
      EXPECT_EQ(width(""), all);
    }
  }
  // An import: contacts appended in one transaction.
  frm_main->con1->BeginTrans();
  for (int i = 0; i < 20; ++i)
    frm_main->con1->Execute("insert into book (姓名, 号码1) values ('" + wide + IntToStr(i) + "', '9')");
  frm_main->con1->CommitTrans();
  EXPECT_GT(width(""), all);
  EXPECT_GT(width("1"), ones);
}

// What the user sees after random edits, against the plain path: random books take
// random sequences of inserts, changes and deletes (one by one, as the edit dialog and
// the delete command write them, and in batches in one transaction, as the import does),
// each followed by random searches; the same sequence is run again on the same book with
// the connection's copy off (every statement run by SQLite, every width measured over
// the record walk). Every search shows the same rows in the same order, the same widths,
// the same save button and the same painted grid (highlight included), and the book
// files end alike.
TEST_F(AppTest, RandomEditsAndSearchesShowWhatThePlainPathShows) {
  const char* const han[] = {"张", "王", "李", "赵", "欧阳", "伟", "芳", "娜", "敏", "静", "强", "明"};
  const char* const groups[] = {"同事", "朋友", "家人", ""};
  const char* const pieces[] = {"1", "3", "0", "13", "z", "Z", "w", "ng", "%", "张", "伟", "tom", "m", "a"};
  auto shown = [] { return Shown(true); };
  for (unsigned seed : {11u, 12u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto name = [&](int i) {
      std::string n = pick(8) ? "" : "Tom";
      for (int k = 0, len = 1 + pick(3); k < len; ++k) n += han[pick(12)];
      return AnsiString(n + std::to_string(i));
    };
    auto phone = [&] {
      std::string p = pick(2) ? "13" : "0";
      for (int k = 0; k < 6 + pick(4); ++k) p += static_cast<char>('0' + pick(10));
      return AnsiString(p);
    };
    std::vector<AnsiString> sql;
    for (int i = 0, n = 60 + pick(120); i < n; ++i) {
      const AnsiString nm = name(i);
      sql.push_back("insert into book (姓名, 号码1, 号码2, 分组, py, fullpy) values ('" + nm + "', '" + phone() +
                    "', '" + (pick(3) ? phone() : AnsiString()) + "', '" + groups[pick(4)] + "', '" +
                    GetPinyin(nm, 4, 255) + "', '" + GetPinyin(nm, 1, 255) + "')");
    }
    if (pick(2)) sql.push_back("update fieldset set IFDisp=1 where Field_Name in ('Email', '单位')");
    ClearDir();
    Restart();
    MakeDatabase({}, sql);
    const std::vector<char> original = Bytes(DbFile());
    // The edits and searches, drawn once and run twice.
    struct TStep {
      int kind;  // 0 search, 1 insert, 2 change, 3 delete, 4 a batch in one transaction
      AnsiString text;
      int group = 0, row = 0, count = 0;
    };
    std::vector<TStep> steps;
    for (int i = 0, n = testsupport::RoundsForBuild(90); i < n; ++i) {
      TStep st{pick(3) ? 0 : 1 + pick(4), {}, pick(4) ? 0 : pick(4), pick(1000), 1 + pick(40)};
      if (st.kind == 0)
        for (int k = 0, len = pick(3); k < len; ++k) st.text += pieces[pick(14)];
      else st.text = name(1000 + i);
      steps.push_back(st);
    }
    auto runAll = [&](bool plain) {
      std::vector<TShown> seen;
      WriteBytes(DbFile(), original);
      Restart();
      if (!Start()) {
        ADD_FAILURE() << "the book did not start";
        return seen;
      }
      if (plain) {
        frm_main->con1->TableCopy()->Reset(true);
        frm_main->DBgrid->OnGetCellParams = [](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) {};
      }
      int added = 0;
      for (const TStep& st : steps) {
        if (st.kind == 0) {
          if (st.group < frm_main->cb_group->Items()->Count()) frm_main->cb_group->SetItemIndex(st.group);
          frm_main->edt->SetText(st.text);
          frm_main->edtChange(nullptr);
          seen.push_back(shown());
          continue;
        }
        TShortQuery q =
            OpenShortQuery(st.kind == 1 || st.kind == 4 ? "select * from book where 1=2" : "select * from book");
        if (st.kind == 1 || st.kind == 4) {
          if (st.kind == 4) frm_main->con1->BeginTrans();
          for (int k = 0; k < (st.kind == 4 ? st.count : 1); ++k) {
            const AnsiString nm = st.text + "_" + IntToStr(++added);
            q->Append();
            q->FieldByName("姓名")->SetAsString(nm);
            q->FieldByName("号码1")->SetAsString("13" + IntToStr(st.row * 7 + k));
            q->FieldByName("分组")->SetAsString(groups[(st.row + k) % 4]);
            q->FieldByName("py")->SetAsString(GetPinyin(nm, 4, 255));
            q->FieldByName("fullpy")->SetAsString(GetPinyin(nm, 1, 255));
            q->Post();
          }
          if (st.kind == 4) frm_main->con1->CommitTrans();
        } else if (!q->IsEmpty()) {
          q->MoveBy(st.row % q->RecordCount());
          if (st.kind == 3) {
            q->Delete();
          } else {
            q->Edit();
            q->FieldByName("姓名")->SetAsString(st.text);
            q->FieldByName("号码2")->SetAsString(IntToStr(st.row));
            q->FieldByName("py")->SetAsString(GetPinyin(st.text, 4, 255));
            q->FieldByName("fullpy")->SetAsString(GetPinyin(st.text, 1, 255));
            q->Post();
          }
        }
      }
      frm_main->Close();
      return seen;
    };
    const std::vector<TShown> fast = runAll(false);
    const std::vector<char> fastFile = Bytes(DbFile());
    const std::vector<TShown> slow = runAll(true);
    ASSERT_EQ(fast.size(), slow.size());
    for (size_t i = 0; i < fast.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectShownAlike(fast[i], slow[i]);
    }
    EXPECT_EQ(Bytes(DbFile()), fastFile) << "the book file";
    EXPECT_TRUE(messages.empty()) << AnsiToUtf8(messages.empty() ? AnsiString() : messages[0]);
  }
}

// A search answered before the pinyin was read is run again by the idle work once it is.
void RunIdleWorkUntilAnsweredWhole() {
  for (int i = 0; i < 100000 && frm_main->AnsweredInPart() && IdleWorkPending(); ++i) RunIdleWork();
}

// A book of more row ids than its reading ahead reads whole, whose pinyin is read beside
// its rows on a machine of two cores; or, as on a machine of one core (the parameter),
// where nothing reads beside the start, with them. Either whatever this machine has: the
// two-core case failed on a machine of one (and pinned to one).
class LargeBookTest : public AppTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    cores_.emplace(GetParam() ? 1 : 2, GetParam() ? 64 : 0);
    AppTest::SetUp();
    const char* const han[] = {"张", "王", "赵", "周", "伟", "芳", "明"};
    std::vector<AnsiString> sql;
    for (int i = 0; i < 300; ++i) {
      const AnsiString nm = AnsiString(han[i % 7]) + han[(i / 7) % 7] + IntToStr(i);
      sql.push_back("insert into book (姓名, 号码1, py, fullpy) values ('" + nm + "', '13" + IntToStr(1000 + i * 37) +
                    "', '" + GetPinyin(nm, 4, 255) + "', '" + GetPinyin(nm, 1, 255) + "')");
    }
    sql.push_back("update book set id = id * 1000 + 1000000");
    MakeDatabase({}, sql);
  }
  // What the plain path shows for a typed text: the program started again, its copy of
  // the book not used.
  TShown ShownByThePlainPath(const char* Typed) {
    Restart();
    if (!Start()) {
      ADD_FAILURE() << "the book did not start";
      return TShown();
    }
    frm_main->con1->TableCopy()->Reset(true);
    frm_main->DBgrid->OnGetCellParams = [](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) {};
    frm_main->edt->SetText(Typed);
    const TShown s = Shown(true);
    frm_main->Close();
    return s;
  }
  // A key is answered in part only where the pinyin is read beside the rows.
  static bool AnsweredInPartAtAll() { return !GetParam(); }
  // The program started again with its readings apart held, and the text typed as the
  // list appears: answered in part.
  void TypeBeforeThePinyinIsRead(const char* Typed) {
    Restart();
    held_.emplace();
    ASSERT_TRUE(Start());
    frm_main->edt->SetText(Typed);
    ASSERT_TRUE(frm_main->AnsweredInPart());
  }
  // The pinyin read, and the idle work run until the search answered whole.
  void ReadThePinyin() {
    held_->ReleaseAfter(std::chrono::milliseconds(0));
    RunIdleWorkUntilAnsweredWhole();
    ASSERT_FALSE(frm_main->AnsweredInPart());
    held_.reset();
  }
  std::optional<testsupport::THeldReadingApart> held_;
  std::optional<testsupport::TCopiesOnCores> cores_;
};

INSTANTIATE_TEST_SUITE_P(Cores, LargeBookTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& Info) {
  return std::string(Info.param ? "OneCore" : "TwoCores");
});

// The start's idle work waits for that reading a few milliseconds a piece. A key typed as
// the list appears, after one piece of the idle work or after all of it shows what the
// plain path shows once the idle work after it ran (a key before the pinyin is read is
// answered in part, then again): the rows, the widths, the save button and the painted
// grid.
TEST_P(LargeBookTest, AKeyWhileALargeBooksPinyinIsReadShowsWhatThePlainPathShows) {
  enum TWhen { kAtOnce, kOnePiece, kAllIdle };
  const struct {
    TWhen When;
    const char* Typed;
  } cases[] = {{kAtOnce, "z"}, {kOnePiece, "zh"}, {kAllIdle, "1"}, {kAtOnce, "wei"}, {kOnePiece, "3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    auto run = [&] {
      Restart();
      if (!Start()) {
        ADD_FAILURE() << "the book did not start";
        return TShown();
      }
      if (c.When == kOnePiece) {
        RunIdleWork();
      } else if (c.When == kAllIdle) {
        RunAllIdleWork();
      }
      frm_main->edt->SetText(c.Typed);
      RunIdleWorkUntilAnsweredWhole();
      const TShown s = Shown(true);
      frm_main->Close();
      return s;
    };
    const TShown fast = run(), slow = ShownByThePlainPath(c.Typed);
    EXPECT_FALSE(fast.rows.empty());
    ExpectShownAlike(fast, slow);
  }
  EXPECT_TRUE(messages.empty());
}

// A key typed as a large book's list appears, found by the pinyin alone, has its whole
// answer without the table read again on the thread that answers the keys: on one core at
// once, no idle piece run before it (the pinyin was read after the first paint in slices,
// and the whole answer came only once every slice was, a second after the key at a million
// contacts); beside, once the reading beside the start ends, ahead of the search
// preparation that the start's idle work still holds.
TEST_P(LargeBookTest, AKeyAsALargeBooksListAppearsIsAnsweredWholeWithoutTheIdleReading) {
  for (const char* typed : {"zw", "ang", "z"}) {
    SCOPED_TRACE(typed);
    const TShown slow = ShownByThePlainPath(typed);
    ASSERT_FALSE(slow.rows.empty());
    Restart();
    ASSERT_TRUE(Start());
    TTableCache* copy = frm_main->con1->TableCopy();
    const int readings = copy->Readings();
    frm_main->edt->SetText(typed);
    int pieces = 0;
    for (; frm_main->AnsweredInPart() && pieces < 100000 && RunIdleWork(); ++pieces) {}
    ASSERT_FALSE(frm_main->AnsweredInPart());
    if (!AnsweredInPartAtAll()) {
      EXPECT_EQ(pieces, 0) << "idle pieces run before the whole answer";
    }
    EXPECT_TRUE(IdleWorkPending()) << "the whole answer waited for all the idle work";
    EXPECT_EQ(copy->Readings(), readings) << "the table read again for the whole answer";
    EXPECT_EQ(Shown(false).rows, slow.rows);
    frm_main->Close();
  }
  EXPECT_TRUE(messages.empty());
}

// A key typed as a large book's list appears, its pinyin still being read (held back
// here), does not wait for the reading (it waited for all of it, up to 300 ms at a million
// contacts from the disk): it shows at once the contacts the names and numbers find, and
// no save button, which would tell that nobody has the text. A part that found nobody was
// shown as an empty list, which a user read as "no match" though the pinyin found contacts
// a moment later: the list shown before stays instead, as it was, its current contact
// too; with no list to keep, the key waits for the whole answer. Once the pinyin is read
// the search runs again by itself and shows what the plain path shows. On one core, whose
// pinyin comes with the rows, every key is answered whole at once. For keys found by a
// number, by a name, by the initials, by the full pinyin and by nothing, after the whole
// book's list or after an empty one (an empty box lists nobody).
TEST_P(LargeBookTest, AKeyBeforeALargeBooksPinyinIsReadNeverShowsAnEmptyListForAWholeAnswerThatIsNot) {
  const struct {
    const char* Typed;
    bool FoundAtOnce;  // by names and numbers, which the pinyin adds nothing to (its digits are the names')
  } cases[] = {{"1037", true}, {"伟", true},  {"zw", false}, {"ang", false},
               {"qqq", false}, {"zh", false}, {"13", true},  {"2", true}};
  for (const bool listBefore : {true, false}) {
    WriteIni(listBefore ? "" : "[Book]\nQ_All=0\n");
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Typed << (listBefore ? "" : ", after an empty list"));
      const TShown slow = ShownByThePlainPath(c.Typed);
      Restart();
      held_.emplace();
      ASSERT_TRUE(Start());
      const TShown before = Shown(false);
      ASSERT_EQ(before.rows.empty(), !listBefore);
      TADOQuery* q = frm_main->qry;
      if (listBefore) q->MoveBy(3);
      const AnsiString current = listBefore ? q->FieldByName("id")->AsString() : AnsiString();
      // A key that waits for the whole answer waits for the reading.
      if (!listBefore) held_->ReleaseAfter(std::chrono::milliseconds(300));
      frm_main->edt->SetText(c.Typed);
      const bool kept = listBefore && !c.FoundAtOnce && AnsweredInPartAtAll();
      if (kept) {
        EXPECT_EQ(q->FieldByName("id")->AsString(), current) << "the current contact of the list kept";
      }
      const TShown atOnce = Shown(false);
      if (!listBefore) {
        // (On one core the table is first read by this key, the pinyin with it.)
        if (!c.FoundAtOnce) {
          EXPECT_FALSE(frm_main->AnsweredInPart());
        }
        ExpectShownAlike(atOnce, TShown{slow.rows, slow.widths, slow.save, 0});
      } else {
        EXPECT_EQ(frm_main->AnsweredInPart(), AnsweredInPartAtAll());
        EXPECT_EQ(atOnce.rows, kept ? before.rows : slow.rows);
        EXPECT_EQ(atOnce.save, !AnsweredInPartAtAll() && slow.save);
      }
      if (!slow.rows.empty()) {
        EXPECT_FALSE(atOnce.rows.empty()) << "an empty list for a key that finds contacts";
      }
      ASSERT_NO_FATAL_FAILURE(ReadThePinyin());
      const TShown whole = Shown(true);
      frm_main->Close();
      ExpectShownAlike(whole, slow);
    }
  }
  EXPECT_TRUE(messages.empty());
}

// The contact moved to in the part of the answer shown before the pinyin was read stays
// the current one once the search runs again and contacts found by their pinyin come
// before it and after it (the whole answer came back on its first row).
TEST_P(LargeBookTest, TheContactChosenInAPartOfTheAnswerStaysChosenInTheWhole) {
  if (!AnsweredInPartAtAll()) GTEST_SKIP() << "on one core the pinyin comes with the rows: no key is answered in part";
  // Found by the pinyin alone: their names and numbers hold no "2".
  Execute({"insert into book (姓名, 号码1, py, fullpy) values ('啊', '000', 'A2', 'A2')",
           "insert into book (姓名, 号码1, py, fullpy) values ('座', '000', 'Z2', 'ZUO2')"});
  const struct {
    int MovedBy;  // from the first row of the part shown
  } cases[] = {{0}, {1}, {4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.MovedBy);
    const TShown slow = ShownByThePlainPath("2");
    ASSERT_NO_FATAL_FAILURE(TypeBeforeThePinyinIsRead("2"));
    const TShown part = Shown(false);
    ASSERT_GT(part.rows.size(), 5u);
    ASSERT_LT(part.rows.size(), slow.rows.size());
    TADOQuery* q = frm_main->qry;
    q->First();
    q->MoveBy(c.MovedBy);
    const AnsiString chosen = q->FieldByName("id")->AsString();
    ASSERT_NO_FATAL_FAILURE(ReadThePinyin());
    // The first row is no choice: the whole answer's first row is current.
    EXPECT_EQ(q->FieldByName("id")->AsString(), c.MovedBy == 0 ? slow.rows[0].back() : chosen);
    EXPECT_EQ(Shown(false).rows, slow.rows);
    frm_main->Close();
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(SearchTest, AHostileFieldNameCannotChangeTheStatement) {
  // Unquoted, either name would turn the search into one that finds everybody.
  Execute({"insert into fieldset values ('号码2] like ''%'' or [号码2', 'x', 80, 1, 20)",
           "insert into fieldset values ('单位 like ''%'' or 单位', 'y', 80, 1, 21)"});
  ASSERT_TRUE(Start());
  messages.clear();
  Search(u8"zs");
  EXPECT_NE(Names(), (TNames{"O'Neil", "李四", "王五", "张三", "赵六"}));
  EXPECT_FALSE(messages.empty()) << "a name that is no column is reported as such";
  Execute({"delete from fieldset where DispName='y'"});
  messages.clear();
  Search(u8"zs");
  EXPECT_EQ(Names(), (TNames{"张三"})) << "a name that cannot be bracketed is left out";
  EXPECT_TRUE(messages.empty());
}

// Names that a Chinese system lists by their pinyin: by the reading of each character,
// then (names that read the same) by code. In code page order 闫, 缪 and 覃 came after
// 邹 and 朱, and 蔡萍萍 before 蔡平; the selection list kept names of one reading in
// the order they were stored.
TEST_F(AppTest, NamesComeInPinyinOrderInTheSearchAndTheSelectionList) {
  const std::vector<TContact> people = {{"邹杰"}, {"闫磊"}, {"朱军"},   {"缪斌"},
                                        {"蔡平"}, {"覃红"}, {"蔡萍萍"}, {"蔡萍"}};
  MakeDatabase(people);
  ASSERT_TRUE(Start());
  const TNames inPinyin = {"蔡萍", "蔡平", "蔡萍萍", "缪斌", "覃红", "闫磊", "朱军", "邹杰"};
  Search(u8"");
  EXPECT_EQ(Names(), inPinyin);
  Search(u8"i");  // a condition too: the statement's ORDER BY sorts what it finds
  EXPECT_EQ(Names(), (TNames{"蔡萍", "蔡平", "蔡萍萍", "缪斌", "覃红", "闫磊", "邹杰"}));
  TOwned<Tfrm_sele> sele(TCustomForm::Create<Tfrm_sele>(nullptr));
  TStrings* items = sele->ListBox->Items();
  TNames listed;
  for (int i = 1; i < items->Count(); ++i) listed.push_back(items->Strings(i));
  EXPECT_EQ(listed, inPinyin);
}

// The hints of the search and group boxes. The group box showed the window's hint
// ("右键更多选项") instead of its own, a hint could show over its open list, and the
// search box's last line sat on the hint's lower border.
TEST_F(AppTest, TheSearchAndGroupBoxesShowTheirOwnHintsClearOfTheOpenList) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  auto hintOver = [](const TPoint& p) -> THintWindow* {
    InjectMouseMove(p.X, p.Y);
    Pump();
    AdvanceClock(static_cast<DWORD>(Application->HintPause()) + 10);
    Pump();
    THintWindow* hint = Application->HintWindow();
    return hint && hint->HandleAllocated() && IsWindowVisible(hint->Handle()) ? hint : nullptr;
  };
  TRzComboBox* cb = frm_main->cb_group;
  THintWindow* hint = hintOver(CentreOf(cb));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->Caption(), "请选择分组");

  // Clicked open before the hint's pause ran out, the list takes no hint over it, however
  // long the pointer rests on the box.
  InjectMouseMove(CentreOf(frm_main->edt).X, CentreOf(frm_main->edt).Y);
  Pump();
  Click(CentreOf(cb));
  Pump();
  ASSERT_TRUE(cb->DroppedDown());
  const RECT list = ListRectOf(cb);
  hint = hintOver(TPoint(CentreOf(cb).X + 2, CentreOf(cb).Y));
  if (hint) {
    RECT shown, both;
    GetWindowRect(hint->Handle(), &shown);
    EXPECT_FALSE(IntersectRect(&both, &shown, &list)) << "a hint covers the open list";
  }
  Key(VK_ESCAPE);
  Pump();
  ASSERT_FALSE(cb->DroppedDown());

  // The search box's lines: as much room below the last as above the first.
  hint = hintOver(CentreOf(frm_main->edt));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->Caption().substr(0, 12), "查询  请输入");
  testsupport::TScreenShot shot;
  const TRect r = testsupport::ScreenRect(hint);
  const TRect inside(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  const TRect ink = shot.InkBox(inside, [&](int x, int y) { return shot.Dark(x, y); });
  ASSERT_LT(ink.Top, ink.Bottom);
  EXPECT_GE(inside.Bottom - ink.Bottom, 2) << "the last line sits on the border";
  EXPECT_LE(std::abs((inside.Bottom - ink.Bottom) - (ink.Top - inside.Top)), 1);
}

// The bytes of the heap in use, as the allocator counts them: steadier than the resident
// size, which pages freed and not given back keep up.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A day's typing into the search box: 50,000 keys, letters, digits and the wildcards the
// contacts hold, and backspaces, the text never longer than six characters. Each key
// grew the heap by 0.65 kB for good (a device context of the grid's canvas was lost for
// every measure between two paints); once the caches are filled by the first 5,000
// keys, the heap stays where it was. Fewer keys under the sanitizers, whose keys are ten
// times slower: the lost 0.65 kB a key would still be ten times the bound.
TEST_F(SearchTest, ADaysTypingLeavesTheHeapWhereTheFilledCachesLeftIt) {
#if defined(__SANITIZE_ADDRESS__)
  const int fill = 1000, keys = 3000;
#else
  const int fill = 5000, keys = 50000;
#endif
  ASSERT_TRUE(Start());
  frm_main->edt->SetFocus();
  std::mt19937 rng(20241213);
  const char8_t chars[] = u8"zhangsli138'%_";
  int length = 0;
  auto type = [&](int count) {
    for (int i = 0; i < count; ++i) {
      if (length < 6 && (length == 0 || rng() % 3 != 0)) {
        const char8_t c[2] = {chars[rng() % (sizeof chars - 1)], 0};
        Type(c);
        ++length;
      } else {
        Key(VK_BACK);
        --length;
      }
      Pump();
    }
  };
  type(fill);
  const size_t filled = HeapInUse();
  type(keys - fill);
  EXPECT_EQ(AnsiString(frm_main->edt->Text()).size(), static_cast<size_t>(length)) << "every key reached the box";
  const long growth = static_cast<long>(HeapInUse()) - static_cast<long>(filled);
  EXPECT_LT(growth, std::max(128L << 10, 24L * (keys - fill))) << "bytes the heap grew over " << keys - fill << " keys";
}

}  // namespace
}  // namespace apptest

// A data set's Sort: the records in the order a stable sort comparing their values
// (CompareFieldValues) gives, equal ones in the store's order; the same keys each turned
// (a title's second click) as a fresh sort gives them, whatever came between.
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/data/adodb.h"
#include "platform/data/db.h"
#include "platform/data/sqlitetext.h"
#include "tests/support/data/database.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// 阿 after every other ranked character, 王 before 张 and 章, which read alike; the rest
// unranked.
std::vector<uint16_t> SomeRanks() {
  std::vector<uint16_t> ranks(126 * 191);
  for (const auto& [text, rank] : {std::pair{"阿", 9}, {"王", 3}, {"张", 5}, {"章", 5}}) {
    const auto* g = reinterpret_cast<const unsigned char*>(text);
    ranks[static_cast<size_t>((g[0] - 0x81) * 191 + (g[1] - 0x40))] = static_cast<uint16_t>(rank);
  }
  return ranks;
}

// With the ranks as the parameter says (none: code order alone).
struct RanksOrNone : ::testing::TestWithParam<bool> {
  void SetUp() override {
    if (GetParam()) SetTextSortRanks(SomeRanks());
  }
  void TearDown() override { SetTextSortRanks({}); }
};

std::string ParamName(const ::testing::TestParamInfo<bool>& p) { return p.param ? "Ranked" : "CodeOrder"; }

int Sign(int v) { return (v > 0) - (v < 0); }

// Texts of the pieces that order apart: letters in both cases, a NUL, the bytes about
// the lead bytes' range, ranked and unranked characters, a lead byte whose second byte
// is no trail byte, and a lead byte at a text's end.
std::string SomeText(std::mt19937& Rng) {
  static const char* const pieces[] = {"a",  "A",  "b",  "Z",  "1",  " ",  "\x7F", "\x80",     "\xFF",
                                       "张", "章", "王", "阿", "一", "丂", "亍",   "\x81\x30", "\x00"};
  constexpr size_t kPieces = sizeof pieces / sizeof *pieces;
  std::string t;
  const size_t n = Rng() % 8 == 0 ? 6 + Rng() % 20 : Rng() % 5;
  for (size_t k = 0; k < n; ++k) {
    const char* p = pieces[Rng() % kPieces];
    t.append(p, *p ? std::strlen(p) : 1);
  }
  if (Rng() % 16 == 0) t += "\xB0";  // a lead byte alone at the end
  return t;
}

TEST_P(RanksOrNone, TextKeysCompareAsTheTextsAndBeginNoOther) {
  std::mt19937 rng(11);
  auto key = [](const std::string& s) {
    std::string k(4 * s.size() + 4, '\0');
    k.resize(static_cast<size_t>(PutCollatedTextKey(k.data(), s.data(), s.size()) - k.data()));
    return k;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string a = SomeText(rng), b = i % 5 ? SomeText(rng) : a + SomeText(rng);
    const std::string ka = key(a), kb = key(b);
    ASSERT_EQ(Sign(ka.compare(kb)), Sign(CompareCollatedText(a, b))) << i;
    if (ka != kb) {
      ASSERT_NE(ka.compare(0, kb.size(), kb), 0) << i;
      ASSERT_NE(kb.compare(0, ka.size(), ka), 0) << i;
    }
  }
}

// A text stored as UTF-8 keys as its code page 936 form. The pieces: ASCII; 张, 章, 王 and
// 阿 (ranked); 丂 (unranked); a middle dot (two bytes either way); the euro sign (the one
// single byte above ASCII); a Thai letter and an emoji (outside the code page, "?");
// broken sequences (a lead alone, a stray continuation, cut ones, an overlong NUL, a
// surrogate); and NULs.
TEST_P(RanksOrNone, Utf8KeysAreTheKeysOfTheConvertedTexts) {
  static const char* const pieces[] = {"a",
                                       "A",
                                       "z",
                                       "0",
                                       " ",
                                       "\x7F",
                                       "\xE5\xBC\xA0",
                                       "\xE7\xAB\xA0",
                                       "\xE7\x8E\x8B",
                                       "\xE9\x98\xBF",
                                       "\xE4\xB8\x82",
                                       "\xC2\xB7",
                                       "\xE2\x82\xAC",
                                       "\xE0\xB8\x81",
                                       "\xF0\x9F\x98\x80",
                                       "\xC3",
                                       "\x80",
                                       "\xE4\xB8",
                                       "\xF0\x9F",
                                       "\xC0\x80",
                                       "\xED\xA0\x80"};
  std::mt19937 rng(5);
  auto key = [](const std::string& s, bool utf8) {
    std::string k(2 * s.size() + 2, '\0');
    char* end =
        utf8 ? PutCollatedUtf8Key(k.data(), s.data(), s.size()) : PutCollatedTextKey(k.data(), s.data(), s.size());
    k.resize(static_cast<size_t>(end - k.data()));
    return k;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    for (size_t k = 0, n = rng() % 6; k < n; ++k) {
      const char* p = pieces[rng() % (sizeof pieces / sizeof *pieces)];
      t.append(p, std::strlen(p));
    }
    if (rng() % 8 == 0) t.insert(t.size() / 2, 1, '\0');
    ASSERT_EQ(key(t, true), key(Utf8ToGbk(t), false)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, RanksOrNone, ::testing::Bool(), ParamName);

// A sort key: a column of the records below, ascending or descending.
struct TKey {
  int Column;
  bool Descending;
};

std::vector<TKey> Turned(std::vector<TKey> Keys) {
  for (TKey& k : Keys) k.Descending = !k.Descending;
  return Keys;
}

// The places of Records (in the store's order) as a stable sort comparing the values
// gives them: the order the sort had before it keyed the values.
std::vector<int> StableOrder(const std::vector<std::vector<Variant>>& Records, const std::vector<TKey>& Keys) {
  std::vector<int> order(Records.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    for (const TKey& k : Keys) {
      const auto c = static_cast<size_t>(k.Column);
      if (const int r = CompareFieldValues(Records[static_cast<size_t>(a)][c], Records[static_cast<size_t>(b)][c]))
        return (k.Descending ? -r : r) < 0;
    }
    return false;
  });
  return order;
}

// Every visible record's values (of the fields named, in their order), in the data set's
// order.
std::vector<std::vector<Variant>> Records(TDataSet* d, const std::vector<AnsiString>& Fields) {
  std::vector<std::vector<Variant>> r(static_cast<size_t>(d->RecordCount()));
  for (size_t i = 0; i < r.size(); ++i)
    for (const AnsiString& f : Fields) r[i].push_back(d->RecordValue(static_cast<int>(i), d->FieldByName(f)));
  return r;
}

// The first value (an id) of each record.
std::vector<int64_t> Ids(const std::vector<std::vector<Variant>>& Records) {
  std::vector<int64_t> ids;
  for (const auto& r : Records) ids.push_back(r.front().AsInt64());
  return ids;
}

std::vector<int64_t> IdsInOrder(const std::vector<std::vector<Variant>>& Records, const std::vector<int>& Order) {
  std::vector<int64_t> ids;
  for (const int i : Order) ids.push_back(Records[static_cast<size_t>(i)].front().AsInt64());
  return ids;
}

// Records of any values as given (no field converts them), sorted by keys given.
class TGivenRecords : public TClientDataSet {
  BRI_CLASS(TGivenRecords, TClientDataSet)
 public:
  explicit TGivenRecords(TComponent* AOwner) : TClientDataSet(AOwner) {}
  std::vector<std::vector<Variant>> Given;  // an id, then the values sorted by
  void SortBy(const std::vector<TKey>& Keys) {
    SortKeys.clear();
    for (const TKey& k : Keys) SortKeys.push_back({k.Column, k.Descending});
    ReorderRows();
  }

 protected:
  void InternalOpen() override {
    FieldDefs()->Clear();
    FieldDefs()->Add("id", ftInteger);
    for (int c = 1; c < kColumns; ++c) FieldDefs()->Add("v" + IntToStr(c), ftVariant);
    for (const auto& r : Given) AddRow(std::vector<Variant>(r));
  }
  static constexpr int kColumns = 5;
};

// Values of every kind that has a key, many of them equal in order: Null and Empty, Booleans,
// integers of every width (one beyond a Double's precision), Doubles (NaN, infinities, both
// zeros, the smallest), Singles, dates, texts (letters in both cases, ranked characters
// that read alike, long ones alike in their first bytes, NULs) and wide texts.
Variant KeyedValue(std::mt19937& Rng) {
  const double inf = std::numeric_limits<double>::infinity();
  switch (Rng() % 24) {
    case 0: return Null();
    case 1: return Variant();
    case 2: return Variant(Rng() % 2 == 0);
    case 3: return Variant(static_cast<short>(static_cast<int>(Rng() % 5) - 2));
    case 4: return Variant(static_cast<unsigned char>(Rng() % 3));
    case 5: return Variant(static_cast<unsigned short>(Rng() % 3));
    case 6: return Variant(static_cast<unsigned>(Rng() % 3));
    case 7: return Variant(static_cast<long long>(Rng() % 2 ? 9007199254740993LL : -9007199254740993LL));
    case 8: return Variant(static_cast<int>(Rng() % 5) - 2);
    case 9: return Variant(9007199254740992.0);
    case 10: {
      const double d[] = {std::nan(""), inf, -inf, 0.0, -0.0, 4.9e-324, -1.5, 1.5, 2.0, 1e300};
      return Variant(d[Rng() % 10]);
    }
    case 11: return Variant(static_cast<float>(Rng() % 2 ? 1.5f : -0.25f));
    case 12: return Variant::MakeDate(static_cast<double>(Rng() % 3) + 0.5);
    case 13: return Variant(AnsiToWide(Rng() % 2 ? "abc" : "张三"));
    default: {
      static const AnsiString texts[] = {"",
                                         "a",
                                         "A",
                                         "ab",
                                         "aB",
                                         "张三",
                                         "章三",
                                         "王五",
                                         "阿",
                                         "张",
                                         "一二三四五六七八九十",
                                         "一二三四五六七八九十一",
                                         AnsiString("a\0b", 3)};
      return Variant(texts[Rng() % (sizeof texts / sizeof *texts)]);
    }
  }
}

// Values a key holds no bytes for, among the others: money, errors, arrays.
Variant OtherValue(std::mt19937& Rng) {
  switch (Rng() % 4) {
    case 0: return Variant(Currency(static_cast<double>(Rng() % 3) - 1));
    case 1: return Variant::MakeError(static_cast<int32_t>(Rng() % 2));
    case 2: return VarArrayOf({Variant(static_cast<int>(Rng() % 2)), Variant("x")});
    default: return KeyedValue(Rng);
  }
}

struct GivenRecords : RanksOrNone {
  TGivenRecords* ds = new TGivenRecords(nullptr);
  void TearDown() override {
    ds->Free();
    RanksOrNone::TearDown();
  }
  // N records: an id, two columns of keyed values, one of some others among them, and
  // one of a few numbers.
  void Make(int n) {
    ds->Close();
    std::mt19937 rng(static_cast<unsigned>(n) * 7 + 1);
    ds->Given.clear();
    for (int i = 0; i < n; ++i)
      ds->Given.push_back(
          {Variant(i), KeyedValue(rng), KeyedValue(rng), OtherValue(rng), Variant(static_cast<int>(rng() % 3))});
    ds->Open();
  }
  std::vector<int64_t> Shown() { return Ids(Records(ds, {"id"})); }
  std::vector<int64_t> Expected(const std::vector<TKey>& Keys) {
    return IdsInOrder(ds->Given, StableOrder(ds->Given, Keys));
  }
};

TEST_P(GivenRecords, OrderAsAStableSortOfTheValuesAndTurnedAsAFreshSort) {
  const std::vector<std::vector<TKey>> sorts = {
      {{1, false}},
      {{1, true}},
      {{2, false}},
      {{4, false}, {1, true}},
      {{4, true}, {2, false}},
      {{1, false}, {2, false}, {4, false}},
      {{2, true}, {4, true}, {1, false}},
      {{3, false}},  // values with no key: compared themselves
      {{3, true}, {1, false}},
      {{4, false}, {3, false}},
  };
  // Ties on either side of a 64-record word.
  for (const int n : {0, 1, 2, 3, 63, 64, 65, 1000}) {
    Make(n);
    for (const auto& keys : sorts) {
      SCOPED_TRACE("records " + std::to_string(n) + ", keys on " + std::to_string(keys.front().Column));
      ds->SortBy(keys);
      ASSERT_EQ(Shown(), Expected(keys));
      ds->SortBy(Turned(keys));
      ASSERT_EQ(Shown(), Expected(Turned(keys)));
      ds->SortBy(Turned(keys));
      ASSERT_EQ(Shown(), Expected(Turned(keys)));
      ds->SortBy(keys);
      ASSERT_EQ(Shown(), Expected(keys));
    }
    ds->SortBy({});
    std::vector<int64_t> stored(static_cast<size_t>(n));
    std::iota(stored.begin(), stored.end(), 0);
    EXPECT_EQ(Shown(), stored);
  }
}

// Equal records keep the store's order both ways: the second click is no plain reverse.
TEST_P(GivenRecords, EqualRecordsKeepTheStoresOrderBothWays) {
  ds->Given = {{Variant(0), Variant("b"), Null(), Null(), Null()}, {Variant(1), Variant("a"), Null(), Null(), Null()},
               {Variant(2), Variant("B"), Null(), Null(), Null()}, {Variant(3), Null(), Null(), Null(), Null()},
               {Variant(4), Variant("b"), Null(), Null(), Null()}, {Variant(5), Variant(), Null(), Null(), Null()}};
  ds->Open();
  ds->SortBy({{1, false}});
  EXPECT_EQ(Shown(), (std::vector<int64_t>{3, 5, 1, 0, 2, 4}));
  ds->SortBy({{1, true}});
  EXPECT_EQ(Shown(), (std::vector<int64_t>{0, 2, 4, 1, 3, 5}));
}

// The order of texts changes with the ranks: a sort after they changed sorts again.
TEST_P(GivenRecords, TurnedAfterTheRanksChangedSortsAgain) {
  Make(200);
  ds->SortBy({{1, false}, {4, false}});
  SetTextSortRanks(GetParam() ? std::vector<uint16_t>() : SomeRanks());
  ds->SortBy({{1, true}, {4, true}});
  EXPECT_EQ(Shown(), Expected({{1, true}, {4, true}}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GivenRecords, ::testing::Bool(), ParamName);

// A query that tells whether records are still to come: a sort of a large result leaves
// them so, each made as it is shown.
class TPendingQuery : public TADOQuery {
  BRI_CLASS(TPendingQuery, TADOQuery)
 public:
  explicit TPendingQuery(TComponent* AOwner) : TADOQuery(AOwner) {}
  using TDataSet::RowsPending;
};

// The same through ADO: a table's rows read as the statement gives them and from the
// connection's copy of the table, records written and filtered between the two clicks.
struct TableRecords : RanksOrNone {
  testsupport::TTempDir dir;
  TADOConnection* con = new TADOConnection(nullptr);
  TPendingQuery* qry = new TPendingQuery(nullptr);
  TADOQuery* fresh = new TADOQuery(nullptr);
  // The statement of every column, and one the copy serves (a column of no declared type
  // keeps it from that).
  const std::vector<AnsiString> fields = {"id", "name", "flag", "money", "born", "anything"};
  const AnsiString everyColumn = "select id, name, flag, money, born, anything from t";
  const AnsiString copyable = "select id, name, flag, money, born from t";

  void SetUp() override {
    RanksOrNone::SetUp();
    con->SetLoginPrompt(false);
    for (TADOQuery* q : {static_cast<TADOQuery*>(qry), fresh}) q->SetConnection(con);
  }
  // A table of Rows rows of a few values each, many of them equal, some Null; the
  // connection open on it.
  void MakeTable(int Rows, unsigned Seed = 3) {
    con->Close();
    const AnsiString file = dir.File("sort" + IntToStr(Rows) + "-" + IntToStr(static_cast<int>(Seed)) + ".mdb");
    testsupport::CreateDatabase(file,
                                "CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(50), anything, flag BIT,"
                                " money MONEY, born DATETIME)");
    std::mt19937 rng(Seed);
    const char* const names[] = {
        "张三", "章三", "王五", "阿", "tom", "Tom", "一二三四五六七八九十", "一二三四五六七八九十一"};
    testsupport::InsertRows(
        file, "insert into t (name, anything, flag, money, born) values (?, ?, ?, ?, ?)", Rows,
        [&](int, std::vector<Variant>& v) {
          auto maybe = [&](Variant x) { return rng() % 8 == 0 ? Null() : x; };
          const Variant anything[] = {Variant(static_cast<long long>(rng() % 3)),
                                      Variant(static_cast<double>(rng() % 3) / 2), Variant(names[rng() % 8])};
          v = {maybe(Variant(names[rng() % 8])), maybe(anything[rng() % 3]),
               maybe(Variant(static_cast<long long>(rng() % 2))), maybe(Variant(static_cast<double>(rng() % 4) / 4)),
               maybe(Variant(40000.0 + static_cast<double>(rng() % 3)))};
        });
    con->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file +
                             ";Persist Security Info=false;Jet OLEDB:Database Password=");
    con->Open();
  }
  // The statement, the query closed.
  void Select(const AnsiString& Sql) {
    qry->Close();
    qry->SQL()->SetText(Sql);
  }
  // The query open on its statement, its rows read as the statement gives them or from
  // the copy the idle time makes.
  void Open(bool Copied) {
    qry->Open();
    if (!Copied) return;
    RunAllIdleWork();
    qry->Close();
    qry->Open();
  }
  void TearDown() override {
    fresh->Free();
    qry->Free();
    con->Free();
    RanksOrNone::TearDown();
  }
  // The ids as a fresh query of the same records, filtered alike, sorted the values'
  // way gives them.
  std::vector<int64_t> Expected(const std::vector<TKey>& Keys) {
    fresh->Close();
    fresh->SQL()->SetText(qry->SQL()->Text());
    fresh->SetFilter(qry->Filter());
    fresh->SetOnFilterRecord(qry->OnFilterRecord());
    fresh->SetFiltered(qry->Filtered());
    fresh->Open();
    const auto stored = Records(fresh, std::vector<AnsiString>(fields.begin(), fields.begin() + fresh->FieldCount()));
    return IdsInOrder(stored, StableOrder(stored, Keys));
  }
  // A grid's rows over a data set: a link of Rows records, whose window the data set fills.
  struct TGridRows {
    TDataSource* Source = new TDataSource(nullptr);
    TDataLink* Link = new TDataLink;
    TGridRows(TDataSet* DataSet, int Rows) {
      Source->SetDataSet(DataSet);
      Link->SetBufferCount(Rows);
      Link->SetDataSource(Source);
    }
    ~TGridRows() {
      Link->Free();
      Source->Free();
    }
  };
  static AnsiString SortText(const std::vector<TKey>& Keys, const std::vector<AnsiString>& Fields) {
    AnsiString s;
    for (const TKey& k : Keys)
      s += (s.empty() ? "[" : ", [") + Fields[static_cast<size_t>(k.Column)] + (k.Descending ? "] DESC" : "]");
    return s;
  }
};

TEST_P(TableRecords, OrderAsAStableSortOfTheValuesAndTurnedAsAFreshSort) {
  const std::vector<std::vector<TKey>> sorts = {
      {{1, false}},           {{1, true}, {0, false}}, {{2, false}, {4, true}, {1, false}},
      {{3, false}},  // money: compared itself
      {{4, true}, {3, true}}, {{5, false}, {2, true}},
  };
  const struct {
    const AnsiString& sql;
    bool copied;
  } ways[] = {{everyColumn, false}, {copyable, false}, {copyable, true}};
  // A page: the records a search makes at once, the rest made when asked.
  for (const int n : {0, 1, 2, 3, 512, 513}) {
    MakeTable(n);
    for (const auto& way : ways) {
      Select(way.sql);
      Open(way.copied);
      for (const auto& keys : sorts) {
        if (keys.front().Column >= qry->FieldCount()) continue;
        SCOPED_TRACE(IntToStr(n) + " rows, " + way.sql + (way.copied ? ", copied, " : ", ") + SortText(keys, fields));
        qry->SetSort(SortText(keys, fields));
        ASSERT_EQ(Ids(Records(qry, {"id"})), Expected(keys));
        qry->SetSort(SortText(Turned(keys), fields));
        ASSERT_EQ(Ids(Records(qry, {"id"})), Expected(Turned(keys)));
      }
    }
  }
}

// A result from the copy makes records for its first screen, the rest to come: its sort
// orders the rows to come by their values without making their records, each made as it
// is shown. Seeded tables of many equal values and Nulls, sorted by random keys (none
// too), then moved through, marked, edited and clicked again: every order, place and
// record as the values compared the old way give them. Sizes about a screen of records.
TEST_P(TableRecords, RowsStillToComeSortAsTheirValuesAndAreMadeAsShown) {
  for (const unsigned seed : {1u, 2u, 3u})
    for (const int n : {0, 1, 2, 3, 512, 513, 1100}) {
      MakeTable(n, seed);
      std::mt19937 rng(seed * 7919 + static_cast<unsigned>(n));
      Select(copyable);
      qry->SetFiltered(false);
      qry->SetFilter("");
      qry->SetSort("");
      Open(true);
      auto idHere = [&] { return qry->FieldByName("id")->AsInteger(); };
      for (int step = 0; step < 10; ++step) {
        std::vector<TKey> keys;
        for (size_t k = rng() % 4; k > 0; --k) keys.push_back({static_cast<int>(rng() % 5), rng() % 2 == 0});
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(n) + " rows, step " + std::to_string(step) +
                     ": " + SortText(keys, fields));
        qry->SetSort(SortText(keys, fields));
        std::vector<int64_t> want = Expected(keys);
        ASSERT_EQ(Ids(Records(qry, {"id"})), want);
        ASSERT_EQ(qry->RecordCount(), n);
        if (n == 0) continue;
        // The current record stays itself through the sort; a record far away is shown.
        const int to = static_cast<int>(rng() % static_cast<unsigned>(n)) + 1;
        qry->SetRecNo(to);
        ASSERT_EQ(qry->RecNo(), to);
        ASSERT_EQ(idHere(), want[static_cast<size_t>(to - 1)]);
        const int by = static_cast<int>(rng() % 40) - 20;
        const int moved = qry->MoveBy(by);
        ASSERT_EQ(qry->RecNo(), to + moved);
        ASSERT_EQ(idHere(), want[static_cast<size_t>(to + moved - 1)]);
        const TBookmarkStr mark = qry->Bookmark();
        const int64_t marked = idHere();
        if (rng() % 4 == 0) {
          qry->Edit();
          qry->FieldByName("name")->SetAsString(rng() % 2 ? "阿" : "tom");
          qry->Post();
          ASSERT_EQ(idHere(), marked);
        }
        // The second click: the same keys turned.
        if (keys.empty()) continue;
        qry->SetSort(SortText(Turned(keys), fields));
        want = Expected(Turned(keys));
        ASSERT_EQ(Ids(Records(qry, {"id"})), want);
        ASSERT_EQ(idHere(), marked);
        ASSERT_EQ(want[static_cast<size_t>(qry->RecNo() - 1)], marked);
        qry->Last();
        ASSERT_EQ(qry->RecNo(), n);
        ASSERT_EQ(idHere(), want.back());
        qry->GotoBookmark(mark);
        ASSERT_EQ(idHere(), marked);
        std::vector<int64_t> walked;
        for (qry->First(); !qry->Eof() && walked.size() < 600; qry->Next()) walked.push_back(idHere());
        ASSERT_EQ(walked, std::vector<int64_t>(want.begin(), want.begin() + static_cast<long>(walked.size())));
      }
    }
}

// Texts as SQLite holds them, in UTF-8 that the values hold converted (characters outside
// the code page, broken sequences, the single byte above ASCII), Null among them: sorted
// from the copy's stored texts as from the values, either way, past a page of records.
TEST_P(TableRecords, TextsStoredAsUtf8SortAsTheirValues) {
  const char* const pieces[] = {"''",        "'a'",     "'B'",       "X'E5BCA0'", "X'E7ABA0'",   "X'E7AE8B'",
                                "X'E4B882'", "X'C2B7'", "X'E282AC'", "X'E0B881'", "X'F09F9880'", "X'C3'",
                                "X'E4B8'",   "X'C080'", "X'EDA080'", "NULL"};
  AnsiString values;
  for (const char* p : pieces) values += AnsiString(values.empty() ? "" : ",") + "(CAST(" + p + " AS TEXT))";
  const AnsiString file = dir.File("utf8.mdb");
  testsupport::CreateDatabase(
      file,
      "CREATE TABLE p (v);"
      "INSERT INTO p VALUES " +
          values +
          ";"
          "CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(50));"
          // Three pieces a text, in an order apart from theirs.
          "INSERT INTO t (name) SELECT a.v || b.v || c.v FROM p a, p b, p c"
          " ORDER BY (a.rowid * 7 + b.rowid * 3 + c.rowid * 11) % 17, a.rowid, b.rowid, c.rowid");
  con->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file +
                           ";Persist Security Info=false;Jet OLEDB:Database Password=");
  con->Open();
  for (const bool copied : {false, true})
    for (const bool descending : {false, true}) {
      SCOPED_TRACE(std::string(copied ? "copied" : "as read") + (descending ? ", descending" : ""));
      Select("select id, name from t");
      Open(copied);
      ASSERT_GT(qry->RecordCount(), 513);
      qry->SetSort(descending ? "[name] DESC" : "[name]");
      EXPECT_EQ(Ids(Records(qry, {"id"})), Expected({{1, descending}}));
    }
}

// What comes between the two clicks changes the records or which are shown: the second
// sorts them afresh. (Turned from the first click's order, stale after any of these.)
TEST_P(TableRecords, WhatComesBetweenTheClicksIsSortedAfresh) {
  bool evenOnly = false;
  struct TWay {
    const char* name;
    std::function<void()> Make;
    bool handled = false;  // filtered by the handler from the start
  };
  const TWay ways[] = {
      {"a record edited",
       [&] {
         qry->Locate("id", Variant(7), {});
         qry->Edit();
         qry->FieldByName("name")->SetAsString("阿");
         qry->Post();
       }},
      {"a record appended",
       [&] {
         qry->Append();
         qry->FieldByName("name")->SetAsString("王五");
         qry->Post();
       }},
      {"a record deleted",
       [&] {
         qry->Locate("id", Variant(9), {});
         qry->Delete();
       }},
      {"filtered",
       [&] {
         qry->SetFilter("id >= 100");
         qry->SetFiltered(true);
       }},
      {"the filter's handler answering otherwise", [&] { evenOnly = true; }, true},
  };
  MakeTable(600);
  qry->SetOnFilterRecord(
      [&](TDataSet* d, bool& accept) { accept = !evenOnly || d->FieldByName("id")->AsInteger() % 2 == 0; });
  const std::vector<TKey> keys = {{1, false}, {2, false}};
  // Read as the statement gives them, and from the copy (a record written then holds
  // values of its own among those of the copy).
  for (const bool copied : {false, true})
    for (const TWay& w : ways) {
      SCOPED_TRACE(std::string(copied ? "copied, " : "as read, ") + w.name);
      evenOnly = false;
      Select(copyable);
      qry->SetFiltered(w.handled);
      qry->SetFilter("");
      Open(copied);
      qry->SetSort(SortText(keys, fields));
      ASSERT_EQ(Ids(Records(qry, {"id"})), Expected(keys));
      w.Make();
      qry->SetSort(SortText(Turned(keys), fields));
      EXPECT_EQ(Ids(Records(qry, {"id"})), Expected(Turned(keys)));
    }
}

// The second click turns what the first sorted whatever was made between: the window a
// grid shows, a walk, Last, a record edited, every record. Tables of a page of records and
// past it (the rest made as shown), many equal values and Nulls, the current record at the
// top so that the second click shows it last. Equal records stay in the order a stable
// descending sort gives them, and a bookmark kept before the second click, and the current
// record through a Refresh (which knows records by their keys), still name theirs.
TEST_P(TableRecords, TheSecondClickTurnsWhatTheFirstSortedWhateverCameBetween) {
  const TGridRows grid(qry, 20);
  int n = 0;
  struct TBetween {
    const char* name;
    std::function<void()> Make;
  };
  const TBetween between[] = {
      {"nothing", [] {}},
      {"the window shown", [&] { qry->SetRecNo(n / 2 + 1); }},
      {"a walk",
       [&] {
         for (qry->First(); !qry->Eof(); qry->Next()) {}
       }},
      {"Last", [&] { qry->Last(); }},
      {"an edit",
       [&] {
         qry->SetRecNo(n / 3 + 1);
         qry->Edit();
         qry->FieldByName("name")->SetAsString(qry->RecNo() % 2 ? "阿" : "tom");
         qry->Post();
         qry->First();
       }},
      {"every record", [&] { qry->Locate("id", Variant(n), {}); }},
  };
  const std::vector<std::vector<TKey>> sorts = {
      {{1, false}}, {{2, true}, {4, false}}, {{3, false}}, {{4, true}, {1, false}, {0, false}}};
  for (const int rows : {0, 1, 2, 3, 512, 513, 1100}) {
    n = rows;
    MakeTable(n, 5);
    for (const TBetween& b : between)
      for (const auto& keys : sorts) {
        SCOPED_TRACE(std::to_string(n) + " rows, " + b.name + ", " + SortText(keys, fields));
        Select(copyable);
        qry->SetSort("");
        Open(true);
        qry->SetSort(SortText(keys, fields));
        ASSERT_EQ(Ids(Records(qry, {"id"})), Expected(keys));
        if (n == 0) continue;
        qry->First();
        const TBookmarkStr mark = qry->Bookmark();
        const int64_t marked = qry->FieldByName("id")->AsInteger();
        b.Make();
        const int64_t current = qry->FieldByName("id")->AsInteger();
        qry->SetSort(SortText(Turned(keys), fields));
        const std::vector<int64_t> want = Expected(Turned(keys));
        ASSERT_EQ(Ids(Records(qry, {"id"})), want);
        ASSERT_EQ(qry->RecordCount(), n);
        EXPECT_EQ(qry->FieldByName("id")->AsInteger(), current);
        EXPECT_EQ(want[static_cast<size_t>(qry->RecNo() - 1)], current);
        qry->GotoBookmark(mark);
        EXPECT_EQ(qry->FieldByName("id")->AsInteger(), marked);
        qry->Refresh();
        EXPECT_EQ(qry->FieldByName("id")->AsInteger(), marked);
        EXPECT_EQ(Ids(Records(qry, {"id"})), want);
      }
  }
}

// A walk of a sorted result reads its records without making any (before: it made a
// record of every place it passed, 77 MB held at a million contacts). A walk that marks
// every record makes them one at a time and, past a share of them, the rest at once. About
// that turn (every one to come made alone, one left, many left), marking or not: each
// record comes in the sorted order at its number, bookmarks kept on either side of the turn
// and taken after the walk name theirs, and the second click turns the order.
TEST_P(TableRecords, AWalkOfASortedResultMakesNoRecordWhereNothingKeepsOne) {
  for (const int n : {4608, 4609, 6000}) {
    MakeTable(n, 11);
    for (const bool marking : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (marking ? " rows, every record marked" : " rows"));
      Select(copyable);
      Open(true);
      qry->SetSort("[name], [money] DESC");
      const std::vector<int64_t> want = Expected({{1, false}, {3, true}});
      std::vector<int64_t> walked;
      std::map<int, std::pair<TBookmarkStr, int64_t>> marks;
      for (qry->First(); !qry->Eof(); qry->Next()) {
        const int64_t id = qry->FieldByName("id")->AsInteger();
        walked.push_back(id);
        ASSERT_EQ(qry->RecNo(), static_cast<int>(walked.size()));
        if (!marking) continue;
        const TBookmarkStr mark = qry->Bookmark();
        const size_t k = walked.size();
        if (k % 1500 == 7 || (k >= 4095 && k <= 4098) || k + 1 >= static_cast<size_t>(n))
          marks[qry->RecNo()] = {mark, id};
      }
      ASSERT_EQ(walked, want);
      if (!marking) {
        EXPECT_TRUE(qry->RowsPending());
      }
      for (const int recNo : {1, 4097, n}) {
        qry->SetRecNo(recNo);
        marks[recNo] = {qry->Bookmark(), qry->FieldByName("id")->AsInteger()};
      }
      for (const auto& [recNo, mark] : marks) {
        qry->GotoBookmark(mark.first);
        EXPECT_EQ(qry->FieldByName("id")->AsInteger(), mark.second);
        EXPECT_EQ(qry->RecNo(), recNo);
      }
      qry->SetSort("[name] DESC, [money]");
      EXPECT_EQ(Ids(Records(qry, {"id"})), Expected({{1, true}, {3, false}}));
      for (const auto& [recNo, mark] : marks) {
        qry->GotoBookmark(mark.first);
        EXPECT_EQ(qry->FieldByName("id")->AsInteger(), mark.second);
      }
    }
  }
}

// The record a walk of a sorted result stands on was shown without being made: what keeps
// it (a mark, an edit, a delete, an insert before it, a second click, a refresh, a grid
// opened on it) finds the one the walk showed, wherever the walk stopped (the first, the
// middle, just past the share made alone, the last), under a grid's rows or none.
TEST_P(TableRecords, WhatKeepsTheRecordAWalkShowsHasThatRecord) {
  const int n = 4609;
  const char* const marked = "甲乙丙";  // no name the table holds
  auto idsNamed = [&](const char* Name) {
    fresh->Close();
    fresh->SetFiltered(false);
    fresh->SQL()->SetText(AnsiString("select id from t where name = '") + Name + "'");
    fresh->Open();
    return Ids(Records(fresh, {"id"}));
  };
  auto idHere = [&] { return static_cast<int64_t>(qry->FieldByName("id")->AsInteger()); };
  // Each is given the sorted ids and the walk's place; what it wrote shows in the table.
  struct TOp {
    const char* name;
    bool writes;
    std::function<void(const std::vector<int64_t>& Want, int Pos)> Run;
  };
  const TOp ops[] = {
      {"mark", false,
       [&](const std::vector<int64_t>& Want, int Pos) {
         const TBookmarkStr mark = qry->Bookmark();
         qry->First();
         qry->GotoBookmark(mark);
         EXPECT_EQ(idHere(), Want[static_cast<size_t>(Pos)]);
         EXPECT_EQ(qry->RecNo(), Pos + 1);
       }},
      {"edit", true,
       [&](const std::vector<int64_t>& Want, int Pos) {
         qry->Edit();
         qry->FieldByName("name")->SetAsString(marked);
         qry->Post();
         EXPECT_EQ(idHere(), Want[static_cast<size_t>(Pos)]);
         EXPECT_EQ(idsNamed(marked), std::vector<int64_t>{Want[static_cast<size_t>(Pos)]});
       }},
      {"delete", true,
       [&](const std::vector<int64_t>& Want, int Pos) {
         qry->Delete();
         std::vector<int64_t> left = Want;
         left.erase(left.begin() + Pos);
         EXPECT_EQ(idHere(), left[static_cast<size_t>(std::min(Pos, n - 2))]);
         EXPECT_EQ(Ids(Records(qry, {"id"})), left);
         EXPECT_EQ(Expected({{1, false}, {3, true}}), left);
       }},
      {"insert", true,
       [&](const std::vector<int64_t>& Want, int Pos) {
         qry->Insert();
         qry->FieldByName("name")->SetAsString(marked);
         qry->Post();
         const std::vector<int64_t> added = idsNamed(marked);
         ASSERT_EQ(added.size(), 1u);
         EXPECT_EQ(idHere(), added.front());
         std::vector<int64_t> now = Want;
         now.insert(now.begin() + Pos, added.front());
         EXPECT_EQ(Ids(Records(qry, {"id"})), now);
       }},
      {"second click", false,
       [&](const std::vector<int64_t>& Want, int Pos) {
         qry->SetSort("[name] DESC, [money]");
         EXPECT_EQ(idHere(), Want[static_cast<size_t>(Pos)]);
         const std::vector<int64_t> turned = Expected({{1, true}, {3, false}});
         EXPECT_EQ(turned[static_cast<size_t>(qry->RecNo() - 1)], idHere());
       }},
      {"refresh", false,
       [&](const std::vector<int64_t>& Want, int Pos) {
         qry->Refresh();
         EXPECT_EQ(idHere(), Want[static_cast<size_t>(Pos)]);
         EXPECT_EQ(qry->RecNo(), Pos + 1);
       }},
      {"a grid opened", false,
       [&](const std::vector<int64_t>& Want, int Pos) {
         const TGridRows grid(qry, 25);
         EXPECT_EQ(idHere(), Want[static_cast<size_t>(Pos)]);
         const TBookmarkStr mark = qry->Bookmark();
         qry->Last();
         qry->GotoBookmark(mark);
         EXPECT_EQ(idHere(), Want[static_cast<size_t>(Pos)]);
       }},
  };
  // A table of its own for each write.
  unsigned table = 0;
  bool written = true;
  std::vector<int64_t> want;
  for (const TOp& op : ops)
    for (const int pos : {0, n / 2, 4097, n - 1})
      for (const int rows : {0, 40}) {
        SCOPED_TRACE(std::string(op.name) + " at " + std::to_string(pos) + ", a grid of " + std::to_string(rows));
        if (written) {
          MakeTable(n, 100 + table++);
          Select(copyable);
          want = Expected({{1, false}, {3, true}});
        }
        written = op.writes;
        std::unique_ptr<TGridRows> grid(rows ? new TGridRows(qry, rows) : nullptr);
        Select(copyable);
        Open(true);
        qry->SetSort("[name], [money] DESC");
        qry->First();
        for (int k = 0; k < pos; ++k) qry->Next();
        ASSERT_EQ(idHere(), want[static_cast<size_t>(pos)]);
        ASSERT_TRUE(qry->RowsPending());
        op.Run(want, pos);
        grid.reset();
        qry->Close();
      }
}

// Before: a window reaching past the end of a sort's order of records still to come (the
// current record shown last after a second click, a move past the last) made every record
// of the result, a million of them at the second click on a large book's title.
TEST_P(TableRecords, AWindowAtTheEndOfASortedOrderMakesNoRecordsToCome) {
  const TGridRows grid(qry, 40);
  MakeTable(1100, 7);
  Select(copyable);
  Open(true);
  ASSERT_TRUE(qry->RowsPending());
  qry->SetSort("[born], [id]");
  qry->First();
  qry->SetSort("[born] DESC, [id] DESC");
  EXPECT_EQ(qry->RecNo(), 1100);
  qry->Next();
  EXPECT_TRUE(qry->Eof());
  qry->MoveBy(-1000);
  qry->Last();
  EXPECT_TRUE(qry->RowsPending());
  EXPECT_EQ(Ids(Records(qry, {"id"})), Expected({{4, true}, {0, true}}));
}

// A filter handler, or a sort over a filter, that raised part-way left the order half
// built: records missing from it and places pointing past its end, the new filter or sort
// in force over the old order. Raised at the first record, a middle one and the last, the
// error reaches the caller and the data set keeps the filter, the sort and the order it
// had, its current record too, read whole and moved through. The filter also ran twice
// over the records when some were still to come.
TEST_P(TableRecords, AFilterThatRaisesPartWayKeepsTheOrderAndTheFilterItHad) {
  int calls = 0, raiseAt = 0;
  bool evenOnly = false;
  auto filter = [&](TDataSet* d, bool& accept) {
    if (++calls == raiseAt) throw Exception("the filter failed");
    accept = !evenOnly || d->FieldByName("id")->AsInteger() % 2 == 0;
  };
  struct TWay {
    const char* name;
    bool filtered;  // before the change: by the handler, even ids only
    std::function<void()> Change;
  };
  const TWay ways[] = {
      {"filtered", false, [&] { qry->SetFiltered(true); }},
      {"another handler", true, [&] { qry->SetOnFilterRecord(TFilterRecordEvent(filter)); }},
      {"sorted", true, [&] { qry->SetSort("name DESC"); }},
  };
  // A page: the records a search makes at once, the rest made when asked.
  for (const int n : {1, 2, 3, 512, 513}) {
    MakeTable(n);
    for (const bool copied : {false, true})
      for (const TWay& w : ways) {
        Select(copyable);
        qry->SetOnFilterRecord(filter);
        qry->SetFiltered(w.filtered);
        qry->SetSort("");
        evenOnly = w.filtered;
        raiseAt = 0;
        Open(copied);
        const std::vector<int64_t> before = Ids(Records(qry, {"id"}));
        calls = 0;
        w.Change();
        if (std::strcmp(w.name, "filtered") == 0) {
          EXPECT_EQ(calls, n) << copied << ": the handler runs once a record";
        }
        const int filtered = calls;
        for (const int at : {1, (filtered + 1) / 2, filtered}) {
          SCOPED_TRACE(std::to_string(n) + (copied ? " copied, " : " as read, ") + w.name + ", raised at " +
                       std::to_string(at));
          Select(copyable);
          qry->SetOnFilterRecord(filter);
          qry->SetFiltered(w.filtered);
          qry->SetSort("");
          raiseAt = 0;
          Open(copied);
          if (!before.empty()) qry->SetRecNo(static_cast<int>(before.size() + 1) / 2);
          const int recNo = qry->RecNo();
          calls = 0;
          raiseAt = at;
          EXPECT_THROW(w.Change(), Exception);
          raiseAt = 0;
          EXPECT_EQ(qry->Filtered(), w.filtered);
          EXPECT_EQ(qry->Sort(), WideString());
          EXPECT_EQ(Ids(Records(qry, {"id"})), before) << "read whole";
          EXPECT_EQ(qry->RecordCount(), static_cast<int>(before.size()));
          EXPECT_EQ(qry->RecNo(), recNo) << "where it stood";
          std::vector<int64_t> walked;
          for (qry->First(); !qry->Eof(); qry->Next()) {
            walked.push_back(qry->FieldByName("id")->AsInteger());
            EXPECT_EQ(qry->RecNo(), static_cast<int>(walked.size()));
          }
          EXPECT_EQ(walked, before) << "moved through";
          if (before.empty()) continue;
          qry->Last();
          EXPECT_EQ(qry->RecNo(), static_cast<int>(before.size()));
          EXPECT_EQ(qry->MoveBy(-static_cast<int>(before.size())), 1 - static_cast<int>(before.size()));
          EXPECT_TRUE(qry->Bof());
        }
      }
  }
}

// The lines of the records' texts (a string field's value as it is, Null as "", any
// other value as its text) are those a walk with First and Next reads through the fields:
// in the data set's order, filtered, sorted, with records written since the search among
// those the search read (values of their own), and with records still to come.
TEST_P(TableRecords, TheRecordsLinesHoldWhatFirstAndNextRead) {
  auto text = [](const Variant& v) {
    if (const AnsiString* s = v.StrData()) return *s;
    return v.IsNull() || v.IsEmpty() ? AnsiString() : VarToStr(v);
  };
  struct TWay {
    const char* name;
    std::function<void()> Make;
  };
  const TWay ways[] = {
      {"as found", [] {}},
      {"sorted", [&] { qry->SetSort("name DESC, money"); }},
      {"filtered",
       [&] {
         qry->SetFilter("id > 1");
         qry->SetFiltered(true);
       }},
      {"written",
       [&] {
         qry->Locate("id", Variant(1), {});
         qry->Edit();
         qry->FieldByName("name")->SetAsString("阿");
         qry->Post();
         qry->Append();
         qry->FieldByName("money")->SetAsFloat(2.5);
         qry->Post();
       }},
  };
  // A few records shown of a larger table, the last rows of it in the order turned: their
  // lines were once written through arrays as long as the table.
  auto lastShown = [&](int Shown) {
    return TWay{"the last few shown", [Shown, this] {
                  // The ids are the rows' numbers from 1: a record written before adds one.
                  qry->SetFilter("id > " + IntToStr(qry->RecordCount() - Shown));
                  qry->SetFiltered(true);
                  qry->SetSort("id DESC");
                }};
  };
  const TWay few[] = {lastShown(0), lastShown(1), lastShown(2), lastShown(3)};
  for (const int n : {0, 1, 2, 3, 512, 513}) {
    MakeTable(n);
    std::vector<TWay> every(std::begin(ways), std::end(ways));
    if (n > 3) every.insert(every.end(), std::begin(few), std::end(few));
    for (const bool copied : {false, true})
      for (const TWay& w : every) {
        SCOPED_TRACE(std::to_string(n) + (copied ? " copied, " : " as read, ") + w.name + " " +
                     std::to_string(&w - every.data()));
        Select(copyable);
        qry->SetFiltered(false);
        qry->SetSort("");
        Open(copied);
        w.Make();
        std::vector<const TField*> fields;
        for (const char* f : {"name", "id", "money", "born", "flag", "name"}) fields.push_back(qry->FieldByName(f));
        // Appended after what the text held already.
        AnsiString lines = "before\r\n";
        qry->AppendRecordLines(lines, fields);
        AnsiString read = "before\r\n";
        for (qry->First(); !qry->Eof(); qry->Next()) {
          EXPECT_EQ(text(fields[0]->AsVariant()), qry->FieldByName("name")->AsString());
          for (const TField* f : fields) (read += text(f->AsVariant())) += '\t';
          read += "\r\n";
        }
        EXPECT_EQ(lines, read);
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Ado, TableRecords, ::testing::Bool(), ParamName);

}  // namespace

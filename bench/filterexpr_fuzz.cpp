// A mutation fuzzer over the title filter language, run by hand for minutes (not a test):
//   filterexpr_fuzz [seconds] [random seed]
// Texts grow from seeds by byte edits, words of the language, double-byte characters and
// splices, and are parsed for every value kind and default operator. A parse either
// succeeds or raises the framework's Exception; then its text form must read back to the
// same expression, and the WHERE text and the data-set filter built from it must be one
// well-formed condition (SQLite compiles the statement to its end; the data set's filter
// parser accepts it). Anything else is a finding, printed with its input.
#include "grid/services/filterexpr.h"
#include "grid/services/sqlfeatures.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kSeeds[] = {
    "abc", "5", "a,b", "=Null", "<>Null", "!=Null", ">Null", "!~ 'x%'", "NOT In (1,2)", "!In (1,2)", "In 1,2",
    "In (1,2", "> 5 AND < 10", "> 5 XOR 3", "'it''s'", "'abc", "(1)", "> 5 OR", "~ 'Li%' or ~ 'Wa%'", "= New York",
    "张三,李四", "= 硚口 OR = 磡头", "In ('北京','上海')", "> 2020-1-5", "= now", "<= -4.5e3", "& |", "NOT LIKE 'a%'",
    "In ('x,y', 'z')", "a AND b AND c"};
const char* const kWords[] = {"=",   "<>",  "!=",  ">",   "<",    ">=",   "<=",  "~",    "!~", "!",  "&",   "|",
                              "(",   ")",   ",",   "'",   "''",   " ",    "AND", "OR",   "NOT", "IN", "In", "LIKE",
                              "NULL", "Null", "now", "%",  "-",    ".",    "e",   "1",    "0.5", "张", "硚", "磡",
                              ";",   "--",  "/*",  "*/",  "\"",   "\t",   "[",   "]",    "#"};

struct Finding {
  std::string what, input;
};

std::string Render(const Variant& V) {
  if (VarIsNull(V)) return "null";
  if (VarIsArray(V)) {
    std::string s = "[";
    for (int i = VarArrayLowBound(V, 1); i <= VarArrayHighBound(V, 1); ++i) s += Render(V[i]) + ",";
    return s + "]";
  }
  if (VarIsFloat(V)) return "f";  // compared by value below
  if ((VarType(V) & varTypeMask) == varDate) return "d" + FormatDateTime("yyyy-mm-dd", V.AsDateTime());
  return "'" + VarToStr(V) + "'";
}

bool SameOperand(const Variant& A, const Variant& B) {
  if (VarIsArray(A) != VarIsArray(B)) return false;
  if (VarIsArray(A)) {
    if (VarArrayHighBound(A, 1) != VarArrayHighBound(B, 1)) return false;
    for (int i = 0; i <= VarArrayHighBound(A, 1); ++i)
      if (!SameOperand(A[i], B[i])) return false;
    return true;
  }
  if (VarIsFloat(A) && VarIsFloat(B)) {
    const double a = A.AsDouble(), b = B.AsDouble();
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b || std::fabs(a - b) <= 1e-13 * std::max(std::fabs(a), std::fabs(b));
  }
  return Render(A) == Render(B);
}

bool SameExpression(const TSTFilterExpressionEh& A, const TSTFilterExpressionEh& B) {
  return A.FirstOperator == B.FirstOperator && A.Conjunction == B.Conjunction && A.SecondOperator == B.SecondOperator &&
         SameOperand(A.FirstOperand, B.FirstOperand) && SameOperand(A.SecondOperand, B.SecondOperand);
}

bool HasDate(const Variant& V) {
  if (VarIsArray(V)) {
    for (int i = 0; i <= VarArrayHighBound(V, 1); ++i)
      if (HasDate(V[i])) return true;
    return false;
  }
  return (VarType(V) & varTypeMask) == varDate;
}

class TFuzzer {
 public:
  explicit TFuzzer(unsigned Seed) : rng_(Seed) {
    sqlite3_open(":memory:", &db_);
    sqlite3_exec(db_, "CREATE TABLE t (F TEXT, N REAL, D TEXT)", nullptr, nullptr, nullptr);
    data_ = MakeOwned<TClientDataSet>(nullptr);
    data_->FieldDefs()->Add("F", ftString, 50);
    data_->FieldDefs()->Add("N", ftFloat, 0);
    data_->FieldDefs()->Add("D", ftDateTime, 0);
    data_->CreateDataSet();
    for (const char* s : kSeeds) corpus_.push_back(s);
  }
  ~TFuzzer() { sqlite3_close(db_); }

  void Run(double Seconds) {
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    while (elapsed() < Seconds) {
      for (int i = 0; i < 200; ++i) One(Mutate());
      if (findings_.size() > 20) break;
    }
    const double t = elapsed();
    std::printf("inputs %llu (parses %llu) in %.0f s: %.0f inputs/s\n", static_cast<unsigned long long>(inputs_),
                static_cast<unsigned long long>(parses_), t, inputs_ / t);
    std::printf("parsed %llu, rejected %llu; corpus %zu; round trips %llu; SQL and filters checked %llu\n",
                static_cast<unsigned long long>(accepted_), static_cast<unsigned long long>(rejected_),
                corpus_.size(), static_cast<unsigned long long>(roundTrips_),
                static_cast<unsigned long long>(built_));
    for (const auto& [message, n] : messages_) std::printf("  %8llu  %s\n", static_cast<unsigned long long>(n), message.c_str());
    std::printf("findings: %zu\n", findings_.size());
    for (const Finding& f : findings_) std::printf("  %s <<%s>>\n", f.what.c_str(), f.input.c_str());
  }

 private:
  size_t Pick(size_t N) { return std::uniform_int_distribution<size_t>(0, N - 1)(rng_); }

  std::string Mutate() {
    std::string s = corpus_[Pick(corpus_.size())];
    const int edits = 1 + static_cast<int>(Pick(4));
    for (int e = 0; e < edits; ++e) {
      const size_t at = s.empty() ? 0 : Pick(s.size() + 1);
      switch (Pick(6)) {
        case 0: s.insert(at, kWords[Pick(std::size(kWords))]); break;
        case 1:
          if (!s.empty()) s.erase(Pick(s.size()), 1 + Pick(3));
          break;
        case 2:
          // Any byte but NUL: an edit control's text never holds one.
          if (!s.empty()) s[Pick(s.size())] = static_cast<char>(1 + Pick(255));
          break;
        case 3: s.insert(at, 1, static_cast<char>(32 + Pick(95))); break;
        case 4: {
          const std::string& o = corpus_[Pick(corpus_.size())];
          const size_t from = o.empty() ? 0 : Pick(o.size());
          s.insert(at, o.substr(from, 1 + Pick(8)));
          break;
        }
        default:
          if (!s.empty()) {
            const size_t from = Pick(s.size());
            s.insert(at, s.substr(from, 1 + Pick(6)));
          }
      }
    }
    if (s.size() > 200) s.resize(200);
    return s;
  }

  void Report(const std::string& What, const std::string& Input) {
    if (findings_.size() < 50) findings_.push_back({What, Input});
  }

  void One(const std::string& Input) {
    ++inputs_;
    bool novel = false;
    TFormatSettings& fs = FormatSettings();
    for (char separator : {'.', ','}) {
      fs.DecimalSeparator = separator;
      for (Byte kind = 0; kind <= 4; ++kind) {
        for (int def : {0, 1, 2, 7, 9, 11, 14, 15, 16}) {
          ++parses_;
          TSTFilterExpressionEh e;
          e.ValueKind = kind;
          try {
            ParseFilterExpressionText(Input, e, def);
          } catch (const Exception& x) {
            ++rejected_;
            // The message is one of the language's texts or a conversion error; its
            // first words tell which.
            const std::string& full = x.Message();
            const size_t conv = full.rfind("' is not a valid ");
            const std::string m = conv != std::string::npos ? full.substr(conv + 2) : full.substr(0, full.find(':'));
            if (messages_[m]++ == 0) novel = true;
            continue;
          } catch (const std::exception& x) {
            Report(std::string("foreign exception ") + x.what(), Input);
            continue;
          }
          ++accepted_;
          const std::string shape = std::to_string(kind) + "/" + std::to_string(e.FirstOperator) + "/" +
                                    std::to_string(e.Conjunction) + "/" + std::to_string(e.SecondOperator);
          if (shapes_.insert(shape).second) novel = true;
          // With a decimal comma a number list such as "1,2" has no unambiguous text
          // form, and the data set's filter reads numbers with a point: the comma is
          // only parsed, for crashes.
          if (separator == '.') Check(Input, e, kind);
        }
      }
    }
    fs.DecimalSeparator = '.';
    if (novel && corpus_.size() < 5000) corpus_.push_back(Input);
  }

  void Check(const std::string& Input, const TSTFilterExpressionEh& E, Byte Kind) {
    // The text form reads back to the same expression (dates lose their time of day).
    if (E.FirstOperator != 0 && !HasDate(E.FirstOperand) && !HasDate(E.SecondOperand)) {
      const AnsiString text = ExpressionDisplayText(E);
      TSTFilterExpressionEh back;
      back.ValueKind = Kind;
      try {
        ParseFilterExpressionText(text, back, 0);
        ++roundTrips_;
        if (!SameExpression(E, back)) Report("text form reads back differently: " + text, Input);
      } catch (const Exception& x) {
        Report("text form rejected: " + text + " : " + x.Message(), Input);
      }
    }
    if (E.FirstOperator == 0) return;
    const char* field = Kind == 2 ? "N" : Kind == 3 ? "D" : "F";
    // One WHERE condition that SQLite compiles to the end of the statement.
    AnsiString where;
    SQLWhereCondition(E.FirstOperator, E.FirstOperand, field, where, false, nullptr, nullptr);
    if (E.Conjunction != 0) {
      where += AnsiString(" ") + STFilterSQLOperatorWords[E.Conjunction];
      SQLWhereCondition(E.SecondOperator, E.SecondOperand, field, where, false, nullptr, nullptr);
    }
    const std::string sql = "SELECT * FROM t WHERE (" + where + ")";
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, &tail);
    if (rc != SQLITE_OK) Report(std::string("SQL does not compile: ") + sqlite3_errmsg(db_) + " : " + sql, Input);
    else if (tail && *tail) Report("SQL has more than one statement: " + sql, Input);
    sqlite3_finalize(st);
    // The data set's own filter.
    AnsiString filter;
    DataSetFilterCondition(E.FirstOperator, E.FirstOperand, field, filter, true, nullptr, nullptr);
    if (E.Conjunction != 0) {
      filter += AnsiString(" ") + STFilterSQLOperatorWords[E.Conjunction];
      DataSetFilterCondition(E.SecondOperator, E.SecondOperand, field, filter, true, nullptr, nullptr);
    }
    try {
      data_->SetFiltered(false);
      data_->SetFilter(filter);
      data_->SetFiltered(true);
    } catch (const Exception& x) {
      Report("data-set filter rejected: " + filter + " : " + x.Message(), Input);
    }
    ++built_;
  }

  std::mt19937 rng_;
  sqlite3* db_ = nullptr;
  TOwned<TClientDataSet> data_;
  std::vector<std::string> corpus_;
  std::set<std::string> shapes_;
  std::map<std::string, unsigned long long> messages_;
  std::vector<Finding> findings_;
  unsigned long long inputs_ = 0, parses_ = 0, accepted_ = 0, rejected_ = 0, roundTrips_ = 0, built_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  TFuzzer fuzzer(seed);
  fuzzer.Run(seconds);
  return 0;
}

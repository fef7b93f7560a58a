/*
 * Sorts declared column types into field types and repairs tables whose text SQLite would turn
 * into numbers. TypeOfDecl and KeepsText read the same declaration by different rules, and a
 * column that is text to the first but not kept by the second needs repair. RepairTextAffinity
 * lists the tables, has WithTextAffinity edit the CREATE TABLE text of those with such columns,
 * and passes the result to RebuildTable, which copies the rows inside a transaction.
 * SizeCheckTriggers stands apart: it builds SQL text and leaves running it to the caller.
 */
#include "platform/data/sqlitetypes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

std::string UpperAscii(std::string s) {
  // The plain range test leaves UTF-8 bytes from 0x80 up alone and does not depend on the locale.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

namespace {

// The text between two quote characters, each one inside doubled.
std::string Quoted(const std::string& s, char quote) {
  std::string r(1, quote);
  for (char c : s) {
    // With a double quote as the quote, a"b becomes "a""b".
    if (c == quote) r += quote;
    r += c;
  }
  return r + quote;
}

}  // namespace

std::string QuoteName(const std::string& utf8) { return Quoted(utf8, '"'); }

namespace {

// The error text is dropped; callers chain these calls with && and stop at the first failure.
bool Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The tokens of a statement: words, quoted names (text without the quotes) and single
// punctuation characters; blanks and comments fall away.
struct TToken {
  enum TKind { tkWord, tkQuoted, tkPunct } Kind;
  // Byte offsets into the statement, End one past the last byte. For a quoted name they take in
  // the quotes, which Text leaves out.
  size_t Begin, End;
  std::string Text;
};

std::vector<TToken> Tokens(const std::string& s) {
  std::vector<TToken> out;
  size_t i = 0;
  const size_t n = s.size();
  // Bytes from 0x80 up count as letters, so an unquoted Chinese name in UTF-8 stays one word.
  auto word = [](unsigned char c) { return c == '_' || c == '$' || c >= 0x80 || std::isalnum(c); };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      // A comment that is not closed runs to the end of the statement.
      const size_t e = s.find("*/", i + 2);
      i = e == std::string::npos ? n : e + 2;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : static_cast<char>(c);
      TToken t{TToken::tkQuoted, i, i, std::string()};
      ++i;
      while (i < n) {
        if (s[i] == close) {
          // A doubled quote inside the name stands for one and does not end it; brackets have no
          // such doubling, so the first ] closes.
          if (close != ']' && i + 1 < n && s[i + 1] == close) {
            t.Text += close;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.Text += s[i++];
      }
      t.End = i;
      out.push_back(t);
    } else if (word(c)) {
      const size_t b = i;
      while (i < n && word(static_cast<unsigned char>(s[i]))) ++i;
      out.push_back(TToken{TToken::tkWord, b, i, s.substr(b, i - b)});
    } else {
      out.push_back(TToken{TToken::tkPunct, i, i + 1, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  return out;
}

// The listed words must be in upper case, as the text compared with them is.
bool OneOf(const std::string& upper, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return upper == w; });
}

// A column of a table whose text SQLite would store as a number.
std::vector<std::string> NumberedTextColumns(sqlite3* db, const std::string& table) {
  std::vector<std::string> columns;
  sqlite3_stmt* st = nullptr;
  const std::string q = "PRAGMA table_info(" + QuoteName(table) + ")";
  // On failure the list is empty, which the repair takes as nothing to do for this table.
  if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) != SQLITE_OK) return columns;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    TFieldType type;
    int size;
    TypeOfDecl(decl, false, type, size);
    // MEMO is text here but not kept, so it is listed; MEMO TEXT and VARCHAR(50) are kept and
    // passed over. A repaired table therefore does not come up again on the next run.
    if (IsTextType(type) && !KeepsText(decl))
      columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  }
  sqlite3_finalize(st);
  return columns;
}

// Texts of the first column of a query with one text parameter.
std::vector<std::string> Strings(sqlite3* db, const char* sql, const std::string& param) {
  std::vector<std::string> r;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return r;
  sqlite3_bind_text(st, 1, param.c_str(), static_cast<int>(param.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    r.emplace_back(p ? p : "");
  }
  sqlite3_finalize(st);
  return r;
}

// The table's last number given out (AUTOINCREMENT), or -1.
long long Sequence(sqlite3* db, const std::string& table) {
  // The query cannot be prepared in a database without sqlite_sequence, which SQLite creates with
  // the first AUTOINCREMENT table; that also gives -1.
  std::vector<std::string> v = Strings(db, "SELECT seq FROM sqlite_sequence WHERE name = ?1", table);
  return v.empty() ? -1 : std::atoll(v[0].c_str());
}

bool SetSequence(sqlite3* db, const std::string& table, long long seq) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1", -1, &st, nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(st, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(st, 2, seq);
  bool ok = sqlite3_step(st) == SQLITE_DONE;
  sqlite3_finalize(st);
  // sqlite_sequence has no unique key on name, so a row is inserted only after the update has
  // touched none; a plain insert could leave two rows for one table.
  if (ok && sqlite3_changes(db) == 0) {
    st = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)", -1, &st, nullptr) !=
        SQLITE_OK)
      return false;
    sqlite3_bind_text(st, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, seq);
    ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
  }
  return ok;
}

// Must be called outside a transaction: a nested BEGIN fails, and then nothing is changed. The
// query for extras skips entries with null sql, the indexes SQLite makes itself for UNIQUE and
// PRIMARY KEY, because createSql brings them back.
bool RebuildTable(sqlite3* db, const std::string& table, const std::string& createSql) {
  // Saved before the rename rewrites them; dropped with the old table, made again after.
  const std::vector<std::string> extras = Strings(
      db, "SELECT sql FROM sqlite_master WHERE tbl_name = ?1 AND type IN ('index', 'trigger') AND sql IS NOT NULL",
      table);
  // Underscores are added until no table, index, view or trigger bears the name.
  std::string old = table + "_before_text";
  while (!Strings(db, "SELECT name FROM sqlite_master WHERE name = ?1", old).empty()) old += "_";
  // Views and triggers keep naming the table, which stands again under its name.
  Exec(db, "PRAGMA legacy_alter_table = ON");
  // Takes the write lock at once, so a busy database fails here, before the rename.
  bool ok = Exec(db, "BEGIN IMMEDIATE");
  if (ok) {
    // Read before the rename and drop, since dropping the old table also removes its row in
    // sqlite_sequence.
    const long long seq = Sequence(db, table);
    // The rename frees the name for createSql. SELECT * matches columns by position, so createSql
    // must keep their number and order. Numbers become text as they enter a column with text
    // affinity.
    ok = Exec(db, "ALTER TABLE " + QuoteName(table) + " RENAME TO " + QuoteName(old)) && Exec(db, createSql) &&
         Exec(db, "INSERT INTO " + QuoteName(table) + " SELECT * FROM " + QuoteName(old)) &&
         Exec(db, "DROP TABLE " + QuoteName(old));
    // Copying counts only the rows still present: if 40 was given out and the highest row left is
    // 12, the copy yields 12 and 40 is put back, so the next number is 41 and no deleted one
    // returns.
    if (ok && seq >= 0) ok = SetSequence(db, table, std::max(seq, Sequence(db, table)));
    // Run after the drop, because the old indexes hold their names until then, and after the copy,
    // so that insert triggers do not fire for the copied rows.
    for (const std::string& sql : extras) ok = ok && Exec(db, sql);
    // A failed COMMIT can leave the transaction open, so it is rolled back as well.
    if (!ok || !Exec(db, "COMMIT")) {
      Exec(db, "ROLLBACK");
      ok = false;
    }
  }
  Exec(db, "PRAGMA legacy_alter_table = OFF");
  return ok;
}

}  // namespace

// The first matching word decides, so longer names must be tested before the shorter ones they
// contain: NTEXT before TEXT, LONGCHAR before CHAR, SMALLINT before INT.
void TypeOfDecl(const char* declared, bool autoinc, TFieldType& type, int& size) {
  type = ftUnknown;
  size = 0;
  if (autoinc) {
    type = ftAutoInc;
    return;
  }
  if (!declared || !*declared) return;
  std::string d = UpperAscii(declared);
  size_t paren = d.find('(');
  if (paren != std::string::npos) {
    // atoi stops at the first non-digit: VARCHAR(50) gives 50, DECIMAL(10,2) gives 10. The
    // parentheses are then cut off so that only the type's words are searched.
    size = atoi(d.c_str() + paren + 1);
    d = d.substr(0, paren);
  }
  auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
  if (has("COUNTER") || has("AUTOINCREMENT") || has("IDENTITY")) type = ftAutoInc;
  else if (has("BIT") || has("YESNO") || has("BOOL") || has("LOGICAL")) type = ftBoolean;
  else if (has("MEMO") || has("LONGTEXT") || has("LONGCHAR") || has("NOTE") || has("CLOB") || has("NTEXT") ||
           has("HYPERLINK"))
    type = ftMemo;
  else if (has("GUID") || has("UNIQUEIDENTIFIER")) {
    type = ftGuid;
    size = 38;
  } else if (has("CHAR") || has("TEXT") || has("STRING")) {
    type = ftString;
    if (size <= 0) size = 255;
  } else if (has("BINARY")) type = ftBlob;  // LONGBINARY names LONG too, which is an integer
  else if (has("BIGINT") || has("INT64") || has("LARGEINT")) type = ftLargeint;
  else if (has("SMALLINT") || has("SHORT") || has("INT2")) type = ftSmallint;
  else if (has("TINYINT") || has("BYTE")) type = ftWord;
  else if (has("INT") || has("LONG")) type = ftInteger;
  else if (has("CURRENCY") || has("MONEY") || has("DECIMAL") || has("NUMERIC")) type = ftBCD;
  else if (has("DOUBLE") || has("FLOAT") || has("REAL") || has("SINGLE") || has("NUMBER")) type = ftFloat;
  else if (has("DATE") || has("TIME")) type = ftDateTime;
  else if (has("BLOB") || has("BINARY") || has("IMAGE") || has("OLE") || has("GENERAL")) type = ftBlob;
  // Drops a size that means nothing for the type, as the 11 of INTEGER(11). A BCD column gets 4
  // whatever was declared.
  if (type != ftString && type != ftGuid && type != ftBCD) size = 0;
  if (type == ftBCD) size = 4;
}

// VARCHAR(50) gives 50 and a bare TEXT 255; MEMO gives 0, and so does GUID, whose size is set but
// whose type is not ftString.
int HeldTextSize(const char* declared) {
  TFieldType type;
  int size;
  TypeOfDecl(declared, false, type, size);
  return type == ftString ? size : 0;
}

// Needs a message for each column, at the same index. Trigger names are appended to names, which
// is not cleared first.
std::string SizeCheckTriggers(const std::string& table, const std::vector<TSizedColumn>& columns,
                              const std::vector<std::string>& messages, std::vector<std::string>& names) {
  if (columns.empty()) return std::string();
  // A size counts characters, as the database the book was written for counts them (a
  // VARCHAR(50) of it holds fifty characters whatever their bytes): books and workbooks
  // made there hold names of fifty Chinese characters, which still import and save here.
  // SQLite's length() counts a text's characters. The editors' MaxLength counts code page
  // 936 bytes, two for a Chinese character, so what can be typed always fits.
  auto longer = [](const TSizedColumn& c) { return "length(new." + QuoteName(c.Name) + ")>" + std::to_string(c.Size); };
  // IS NOT also compares nulls, and COLLATE BINARY overrides the column's own collation, so a
  // change of letter case alone counts as a change.
  auto changed = [](const TSizedColumn& c) {
    return "new." + QuoteName(c.Name) + " IS NOT old." + QuoteName(c.Name) + " COLLATE BINARY";
  };
  std::string sql;
  for (const bool update : {false, true}) {
    const std::string name = "brisquell_size_" + table + (update ? "_update" : "_insert");
    names.push_back(name);
    std::string when, body, of;
    for (size_t i = 0; i < columns.size(); ++i) {
      // The length of a null is null, which is not true in the condition, so nulls pass.
      const std::string test =
          update ? "(" + longer(columns[i]) + " AND " + changed(columns[i]) + ")" : longer(columns[i]);
      // WHEN joins the tests with OR, so the body runs only for a row that fails one; the body
      // then repeats each test to find which message to raise, the first failing column winning.
      when += (i ? " OR " : "") + test;
      body += "SELECT RAISE(ABORT," + Quoted(messages[i], '\'') + ") WHERE " + test + ";";
      of += (i ? "," : "") + QuoteName(columns[i].Name);
    }
    // The main prefix ties the trigger to the file's table even if a temporary one has the same
    // name. UPDATE OF keeps it from firing for statements that set none of these columns.
    sql += "CREATE TEMP TRIGGER " + QuoteName(name) + " BEFORE " + (update ? "UPDATE OF " + of : "INSERT") +
           " ON main." + QuoteName(table) + " WHEN " + when + " BEGIN " + body + " END;";
  }
  return sql;
}

bool IsTextType(TFieldType t) {
  return t == ftString || t == ftMemo || t == ftWideString || t == ftFixedChar || t == ftGuid || t == ftFmtMemo;
}

bool KeepsText(const char* declared) {
  // SQLite's rules, in its order: INT gives integer affinity before any text word counts.
  const std::string d = UpperAscii(declared ? declared : "");
  auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
  if (has("INT")) return false;
  // The empty case is a column without a type, where SQLite converts nothing. MEMO holds none of
  // these words and so fails.
  return has("CHAR") || has("CLOB") || has("TEXT") || has("BLOB") || d.empty();
}

std::string WithTextAffinity(const std::string& createSql, const std::vector<std::string>& columns) {
  // Only offsets are taken from the tokens; the edit is made in the original text, so its
  // comments, spacing and quoting survive.
  const std::vector<TToken> t = Tokens(createSql);
  size_t i = 0;
  while (i < t.size() && !(t[i].Kind == TToken::tkPunct && t[i].Text == "(")) ++i;
  if (i == t.size()) return std::string();
  std::vector<size_t> at;
  std::vector<bool> found(columns.size(), false);
  ++i;
  while (i < t.size()) {
    // One column definition or table constraint, up to its comma.
    const TToken& name = t[i];
    const std::string upper = UpperAscii(name.Text);
    // Only an unquoted word can open a constraint: a column named "check" in quotes is still a
    // column.
    const bool constraint =
        name.Kind == TToken::tkWord && OneOf(upper, {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"});
    if (!constraint && name.Kind != TToken::tkPunct) {
      // Stays 0 for a column without type words, which then counts as not found.
      size_t typeEnd = 0;
      size_t j = i + 1;
      // The type ends at its last word, before any parenthesis: STRING(50) becomes STRING
      // TEXT(50), which TypeOfDecl still reads as a string of 50.
      for (; j < t.size() && t[j].Kind == TToken::tkWord; ++j) {
        if (OneOf(UpperAscii(t[j].Text), {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT",
                                          "COLLATE", "REFERENCES", "GENERATED", "AS"}))
          break;
        typeEnd = t[j].End;
      }
      for (size_t k = 0; k < columns.size(); ++k)
        if (typeEnd && UpperAscii(columns[k]) == upper) {
          found[k] = true;
          at.push_back(typeEnd);
        }
    }
    // Starts at 1 for the parenthesis that opened the column list. The comma in DECIMAL(10,2) is
    // met at depth 2 and does not end the definition.
    int depth = 1;
    for (; i < t.size(); ++i) {
      if (t[i].Kind != TToken::tkPunct) continue;
      if (t[i].Text == "(") ++depth;
      else if (t[i].Text == ")" && --depth == 0) break;
      else if (t[i].Text == "," && depth == 1) break;
    }
    // Depth 0 is the end of the column list; what follows it, such as WITHOUT ROWID, is left as it
    // is.
    if (i == t.size() || depth == 0) break;
    ++i;
  }
  // One missing column voids the whole edit, so a table is not rebuilt half repaired.
  if (std::find(found.begin(), found.end(), false) != found.end()) return std::string();
  std::string r = createSql;
  // Inserts from the back so that earlier offsets stay valid: in "a MEMO, b NOTE" the types end at
  // 6 and 14, and inserting at 6 first would move the second to 19.
  std::sort(at.rbegin(), at.rend());
  for (size_t p : at) r.insert(p, " TEXT");
  return r;
}

int RepairTextAffinity(sqlite3* db) {
  std::vector<std::pair<std::string, std::string>> tables;
  sqlite3_stmt* st = nullptr;
  // The underscore is escaped because LIKE takes it as any character; a table named sqlitebooks is
  // not left out.
  if (sqlite3_prepare_v2(
          db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", -1,
          &st, nullptr) != SQLITE_OK)
    return 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const char* sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    // Passes over virtual tables, whose statement starts with CREATE VIRTUAL TABLE.
    if (name && sql && UpperAscii(std::string(sql, std::min<size_t>(12, std::string(sql).size()))) == "CREATE TABLE")
      tables.emplace_back(name, sql);
  }
  // The listing is finished before the first rebuild, since an open read on the schema would get
  // in the way of dropping tables.
  sqlite3_finalize(st);
  int rebuilt = 0;
  for (const auto& [name, sql] : tables) {
    const std::vector<std::string> columns = NumberedTextColumns(db, name);
    if (columns.empty()) continue;
    const std::string fixed = WithTextAffinity(sql, columns);
    // A table that cannot be edited or rebuilt is not counted, and the loop goes on with the next.
    if (!fixed.empty() && RebuildTable(db, name, fixed)) ++rebuilt;
  }
  return rebuilt;
}

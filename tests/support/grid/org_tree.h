// A small organisation kept as a tree in one table (id, 名称, pid), shared by the tests of
// the in-memory query and of the grid over it.
#pragma once

#include "grid/services/memtablequery.h"
#include "platform/core/owned.h"
#include "platform/data/adodb.h"

#include <string>

namespace orgtree {

// 总部 with 销售部 (张三, 李四) and 技术部 (王五); 分部 beside it.
inline const char* const kOrgSchema =
    "CREATE TABLE org (id INTEGER PRIMARY KEY, 名称 VARCHAR(20), pid INTEGER);"
    "INSERT INTO org VALUES (1, '总部', NULL), (2, '销售部', 1), (3, '张三', 2), (4, '李四', 2), (5, '技术部', 1),"
    " (6, '王五', 5), (7, '分部', NULL);";

// The rows the query shows, each with its tree level: "总部1 销售部2 ...".
inline std::string Shown(TADOMemQueryEh* Query) {
  std::string s;
  for (int i = 0; i < Query->InstantReadRowCount(); ++i) {
    Query->InstantReadEnter(i);
    s += (s.empty() ? "" : " ") + Query->FieldByName("名称")->AsString() + std::to_string(Query->GetTreeNodeLevel());
    Query->InstantReadLeave();
  }
  return s;
}

// The parent stored in the database for a name ("" for none).
inline AnsiString ParentInDatabase(TADOConnection* Connection, const AnsiString& Name) {
  auto t = MakeOwned<TADOQuery>(nullptr);
  t->SetConnection(Connection);
  t->SQL()->SetText("select pid from org where 名称 = '" + Name + "'");
  t->Open();
  return t->Fields()->Fields(0)->AsString();
}

}  // namespace orgtree

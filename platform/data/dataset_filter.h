// A data set's Filter text as the expression RecordFilter evaluates for each record;
// shared by the data set and the parser of the text.
#pragma once

#include "platform/data/db.h"

#include <memory>
#include <vector>

// Filter expressions: field comparisons joined with AND, OR and NOT, as a data set's
// Filter property is written ("[Name] Like '%x%' AND Qty >= 3", "Name = 'ab*'"). The
// system's own filter texts write the operators as words ("[姓名] 等于 '张三' 并且 ...",
// "f 在...之间 1 并且 5", "f 包含 (1, 2)", "f 为 NULL"): both forms are read. A
// comparison with NULL by "=" or "<>" tests for Null.

struct TDataSet::TFilterExpr {
  enum Kind { kConst, kField, kAnd, kOr, kNot, kCmp, kLike, kIsNull, kIn };
  Kind kind = kConst;
  Variant value;
  AnsiString name;
  AnsiString op;
  bool negate = false;
  std::vector<std::shared_ptr<TFilterExpr>> args;
};

// The expression Filter is written as; a text that is no filter raises the invalid filter
// error, naming it.
std::shared_ptr<TDataSet::TFilterExpr> ParseDataSetFilter(const AnsiString& Filter);

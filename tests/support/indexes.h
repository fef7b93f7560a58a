// Indexed accessors called with indexes outside their lists: -1, the count and one past it.
#pragma once

#include "platform/core/classes.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <vector>

namespace testsupport {

// One accessor: the count of its list and a call of it with an index.
struct TIndexedAccessor {
  const char* Name;
  std::function<int()> Count;
  std::function<void(int)> Call;
  // What the accessor's contract answers outside its list instead of the list index
  // error (nil, a default, an error of its own): checks it at an index. Empty: the list
  // index error.
  std::function<void(int)> Outside = {};
  // A string list's: EStringListError with the same text.
  bool StringList = false;
};

// The message of the error E that Call raises at Index; a failure when it raises nothing
// or another error.
template <class E>
AnsiString RaisedAt(const std::function<void(int)>& Call, int Index) {
  try {
    Call(Index);
  } catch (const E& e) {
    return e.Message();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "raised " << typeid(e).name() << ": " << e.what();
    return AnsiString();
  }
  ADD_FAILURE() << "raised nothing";
  return AnsiString();
}

// Each accessor at -1, its count and one past: the list index error with that index, as
// TList raises it, or the answer its contract names.
inline void CheckOutsideIndexes(const std::vector<TIndexedAccessor>& Accessors) {
  for (const TIndexedAccessor& a : Accessors) {
    const int count = a.Count();
    for (int index : {-1, count, count + 1}) {
      SCOPED_TRACE(testing::Message() << a.Name << " at " << index << " of " << count);
      if (a.Outside) a.Outside(index);
      else if (a.StringList) EXPECT_EQ(RaisedAt<EStringListError>(a.Call, index), Format(SListIndexError, {index}));
      else EXPECT_EQ(RaisedAt<EListError>(a.Call, index), Format(SListIndexError, {index}));
    }
  }
}

}  // namespace testsupport

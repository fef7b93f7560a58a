// The message of the error an action raises.
#pragma once

#include "platform/core/sysutils.h"

namespace testsupport {

// The message of the E that f raises, or "<no error>" when it raises none; any other
// error passes through to the test.
template <class E = Exception, class F>
AnsiString ErrorOf(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "<no error>";
}

template <class F>
AnsiString ConvertErrorOf(F f) {
  return ErrorOf<EConvertError>(f);
}

}  // namespace testsupport

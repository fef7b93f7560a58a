#include "cx/editors/text/cxEditUtils.h"

AnsiString RemoveAccelChars(const AnsiString& ACaption) {
  AnsiString result;
  result.reserve(ACaption.size());
  for (size_t i = 0; i < ACaption.size(); ++i) {
    if (ACaption[i] != '&') {
      result += ACaption[i];
    } else if (i + 1 < ACaption.size()) {
      result += ACaption[++i];
    } else {
      result += '_';
    }
  }
  return result;
}

// The item states of a list of check boxes as one edit value.
#include "cx/data/cxVariants.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "platform/core/sysutils.h"

#include <algorithm>

namespace {

// One array serves every call that passes no array of its own, so its contents last only until the
// next such decoding. SharedCheckStates hands out the same array.
TcxCheckStates& WorkStates() {
  static TcxCheckStates states;
  return states;
}

// Decimal digits at Pos (0-based), at least one, not above 2147483647.
bool ReadDecimal(const AnsiString& AText, size_t& APos, int& AValue) {
  if (APos >= AText.size() || AText[APos] < '0' || AText[APos] > '9') return false;
  int value = 0;
  while (APos < AText.size() && AText[APos] >= '0' && AText[APos] <= '9') {
    const int digit = AText[APos] - '0';
    // Tested before the multiplication, so the int cannot overflow: 214748364 followed by 7 gives
    // 2147483647, followed by 8 it is refused.
    if (value > 214748364 || (value == 214748364 && digit > 7)) return false;
    value = value * 10 + digit;
    ++APos;
  }
  AValue = value;
  return true;
}

// Grayed items come first and checked ones after a semicolon, which is written only when something
// is checked. With item 2 grayed and items 0 and 3 checked, the index form is "2;0,3"; without the
// grayed item it is ";0,3". Captions carry their length instead of a separator, as in
// "4:Blue;3:Red", so they may contain any of the punctuation.
void EncodeLists(TcxCheckStatesValueFormat AFormat, IcxCheckItems* AItems, const TcxCheckStates& AStates,
                 Variant& AEditValue) {
  AnsiString grayed, checked;
  for (size_t i = 0; i < AStates.size(); ++i) {
    if (AStates[i] == cbsUnchecked) continue;
    AnsiString& part = AStates[i] == cbsGrayed ? grayed : checked;
    if (AFormat == cvfCaptions) {
      // Without an item source an item has no caption.
      const AnsiString caption = AItems ? AItems->GetCaption(static_cast<int>(i)) : AnsiString();
      part += IntToStr(static_cast<int64_t>(caption.size())) + ":" + caption;
    } else {
      if (!part.empty()) part += ",";
      part += IntToStr(static_cast<int64_t>(i));
    }
  }
  if (!checked.empty()) grayed += ";" + checked;
  AEditValue = grayed;
}

struct TCaptionEntry {
  AnsiString Text;
  bool Checked;
};

// Reads every entry before touching a state, then gives each item the first entry with its
// caption. Fails on malformed text and also when an entry is left that no item took.
bool DecodeCaptions(const AnsiString& AText, IcxCheckItems* AItems, TcxCheckStates& AStates) {
  std::vector<TCaptionEntry> entries;
  bool checkedPart = false;
  size_t p = 0;
  while (p < AText.size()) {
    // Only the first semicolon switches to the checked part; a second one is no digit and makes
    // ReadDecimal fail.
    if (AText[p] == ';' && !checkedPart) {
      checkedPart = true;
      ++p;
    }
    int length = 0;
    if (!ReadDecimal(AText, p, length)) return false;
    if (p >= AText.size() || AText[p] != ':') return false;
    ++p;
    // Compared with what is left of the text, so a large length cannot push the position past the
    // end.
    if (static_cast<size_t>(length) > AText.size() - p) return false;
    entries.push_back({AText.substr(p, static_cast<size_t>(length)), checkedPart});
    p += static_cast<size_t>(length);
  }
  // The stable sort keeps entries with equal captions in their text order, so items sharing a
  // caption take them one after another.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TCaptionEntry& a, const TCaptionEntry& b) { return AnsiCompareText(a.Text, b.Text) < 0; });
  for (size_t i = 0; i < AStates.size(); ++i) {
    // AItems may be null only with an empty AStates, which EditValueToCheckStates ensures by
    // sizing the array from the item count.
    const AnsiString caption = AItems->GetCaption(static_cast<int>(i));
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const TCaptionEntry& e) { return AnsiCompareText(e.Text, caption) == 0; });
    if (it == entries.end()) continue;
    AStates[i] = it->Checked ? cbsChecked : cbsGrayed;
    // A used entry is removed so that a duplicate caption cannot claim it again.
    entries.erase(it);
  }
  return entries.empty();
}

// For "2;0,3" item 2 becomes grayed, then items 0 and 3 checked. An index beyond the last item
// fails the whole text.
bool DecodeIndices(const AnsiString& AText, TcxCheckStates& AStates) {
  bool checkedPart = false;
  size_t p = 0;
  while (p < AText.size()) {
    if (AText[p] == ';' && !checkedPart) {
      checkedPart = true;
      ++p;
    }
    int index = 0;
    if (!ReadDecimal(AText, p, index)) return false;
    if (index >= static_cast<int>(AStates.size())) return false;
    AStates[static_cast<size_t>(index)] = checkedPart ? cbsChecked : cbsGrayed;
    if (p < AText.size() && AText[p] == ',') ++p;
  }
  return true;
}

// Bit i belongs to item i: 5 checks items 0 and 2. Null counts as zero, and bits beyond the last
// item are ignored.
bool DecodeInteger(const Variant& AEditValue, TcxCheckStates& AStates) {
  uint64_t bits = 0;
  if (!AEditValue.IsNull()) {
    int64_t value = 0;
    if (VarIsStr(AEditValue)) {
      if (!TryStrToInt64(AEditValue.AsString(), value)) return false;
    } else if (IsNumericVariant(AEditValue) || IsDateVariant(AEditValue)) {
      value = VarAsType(AEditValue, varInt64).AsInt64();
    } else {
      return false;
    }
    // Unsigned, so the shifts below bring in zeros even for a negative value and items past the
    // 64th end up unchecked.
    bits = static_cast<uint64_t>(value);
  }
  for (auto& state : AStates) {
    state = (bits & 1) != 0 ? cbsChecked : cbsUnchecked;
    bits >>= 1;
  }
  return true;
}

// One digit per item. A short text leaves the remaining items as they were, and characters beyond
// the last item are not examined.
bool DecodeStatesString(const AnsiString& AText, TcxCheckStates& AStates) {
  const size_t n = std::min(AText.size(), AStates.size());
  for (size_t i = 0; i < n; ++i) {
    if (AText[i] < '0' || AText[i] > '2') return false;
    AStates[i] = static_cast<TcxCheckBoxState>(AText[i] - '0');
  }
  return true;
}

}  // namespace

TcxCheckStates& SharedCheckStates() { return WorkStates(); }

void CheckStatesToEditValue(TcxCheckStatesValueFormat AFormat, IcxCheckItems* AItems, Variant& AEditValue,
                            const TcxCheckStates* AStates) {
  AEditValue = Variant();
  const TcxCheckStates& states = AStates ? *AStates : WorkStates();
  switch (AFormat) {
    case cvfCaptions:
    case cvfIndices: EncodeLists(AFormat, AItems, states, AEditValue); break;
    case cvfInteger: {
      // Only 64 items fit the integer; the later ones are not represented, as the
      // format is defined.
      uint64_t value = 0;
      // Runs from the last item to the first, so item 0 lands in the lowest bit: checked,
      // unchecked, checked builds 1, 2, 5. A grayed item counts as 0.
      for (size_t i = std::min<size_t>(states.size(), 64); i-- > 0;)
        value = value * 2 + (states[i] == cbsChecked ? 1 : 0);
      AEditValue = static_cast<int64_t>(value);
      break;
    }
    case cvfStatesString: {
      AnsiString text;
      for (TcxCheckBoxState state : states) text += static_cast<char>('0' + static_cast<int>(state));
      AEditValue = text;
      break;
    }
  }
}

// Sizes the array to the items, decodes into it and reports whether the value fitted the format.
// Null is accepted as empty text, but a number is no valid value for the three textual formats.
bool EditValueToCheckStates(const Variant& AEditValue, TcxCheckStatesValueFormat AFormat, IcxCheckItems* AItems,
                            TcxCheckStates* AStates) {
  TcxCheckStates& states = AStates ? *AStates : WorkStates();
  // Without an item source there are no items to take states.
  states.assign(static_cast<size_t>(std::max(0, AItems ? AItems->GetCount() : 0)), cbsUnchecked);
  bool valid = false;
  try {
    const bool textual = AEditValue.IsNull() || VarIsStr(AEditValue);
    const AnsiString text = textual ? VarToStr(AEditValue) : AnsiString();
    switch (AFormat) {
      case cvfCaptions: valid = textual && DecodeCaptions(text, AItems, states); break;
      case cvfIndices: valid = textual && DecodeIndices(text, states); break;
      case cvfInteger: valid = DecodeInteger(AEditValue, states); break;
      case cvfStatesString: valid = textual && DecodeStatesString(text, states); break;
    }
  } catch (const Exception&) {
    valid = false;
  }
  // The decoders write states as they go, so a failure halfway must not leave a partial result.
  if (!valid) std::fill(states.begin(), states.end(), cbsUnchecked);
  return valid;
}

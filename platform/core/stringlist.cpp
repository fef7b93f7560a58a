/*
 * Keeps lists of byte strings, each line paired with an object pointer, and turns them to and from
 * line-broken text, delimited text and name-value pairs. TStrings builds these conversions on
 * basic steps such as Get, Insert, Delete and Clear, and TStringList carries the steps out over a
 * vector of items. In TStringList, edits run between Changing and Changed, which call the handlers
 * only while no update is open, so a BeginUpdate/EndUpdate pair around many edits reports a single
 * change. A sorted list finds lines by binary search, so its order must always agree with
 * CompareStrings. Parsing steps over double-byte characters, whose second byte can look like a
 * separator or quote.
 */
#include "platform/core/stringlist.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

#include <algorithm>

const char* const SDuplicateString = "String list does not allow duplicates";
const char* const SSortedListError = "Operation not allowed on sorted list";

namespace {

// The cast matters where char is signed: a byte of 0x80 or above would otherwise arrive as a
// negative number.
bool IsLead(char c) { return IsDBCSLeadByte(static_cast<unsigned char>(c)); }

// Byte index of the first c outside a double-byte character, or npos.
size_t FindChar(const AnsiString& s, char c) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == c) return i;
    // The second byte of a pair may equal c without being that character, so it is skipped. A lead
    // byte that ends the string has no partner and counts as a single byte.
    if (IsLead(s[i]) && i + 1 < s.size()) ++i;
  }
  return AnsiString::npos;
}

bool IsBlank(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= ' ';
}

// Wraps s in quotes and doubles each quote inside, so a"b becomes "a""b". Double-byte pairs are
// copied whole, because doubling a second byte that equals the quote would damage the character.
// ExtractQuoted undoes this.
AnsiString QuoteItem(const AnsiString& s, char quote) {
  AnsiString r(1, quote);
  for (size_t i = 0; i < s.size(); ++i) {
    r += s[i];
    if (IsLead(s[i]) && i + 1 < s.size()) r += s[++i];
    else if (s[i] == quote) r += quote;
  }
  r += quote;
  return r;
}

// Text between the quote at s[i] and its closing quote, doubled quotes made single; i
// ends after the closing quote (or at the end when there is none).
AnsiString ExtractQuoted(const AnsiString& s, size_t& i, char quote) {
  AnsiString r;
  ++i;
  while (i < s.size()) {
    char c = s[i];
    if (IsLead(c) && i + 1 < s.size()) {
      r += c;
      r += s[i + 1];
      i += 2;
    } else if (c == quote) {
      // Two quotes in a row stand for one quote in the text; a single one closes the item. In
      // "a""b" the pair in the middle gives a"b, and the last quote ends the loop.
      if (i + 1 < s.size() && s[i + 1] == quote) {
        r += quote;
        i += 2;
      } else {
        ++i;
        break;
      }
    } else {
      r += c;
      ++i;
    }
  }
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------
// TStrings

void TStrings::Error(const char* Msg, int Data) const { throw EStringListError(Format(Msg, {Data})); }

int TStrings::Add(const AnsiString& S) {
  int result = GetCount();
  Insert(result, S);
  return result;
}

// The object is set at the index Add returns, which need not be the end of the list. TStringList
// has its own version that stores both in one insertion.
int TStrings::AddObject(const AnsiString& S, TObject* AObject) {
  int result = Add(S);
  PutObject(result, AObject);
  return result;
}

void TStrings::InsertObject(int Index, const AnsiString& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TStrings::AddStrings(TStrings* Strings) {
  BeginUpdate();
  // The guard closes the update when the scope is left, also by an exception, so the update count
  // stays balanced.
  auto done = Finally([&] { EndUpdate(); });
  for (int i = 0; i < Strings->Count(); ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
}

void TStrings::AddStrings(const std::vector<AnsiString>& Lines) {
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  for (const AnsiString& s : Lines) Add(s);
}

void TStrings::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TStrings*>(Source)) {
    // Assigning a list to itself must stop here, since the Clear below would empty the source
    // before it is copied.
    if (src == this) return;
    BeginUpdate();
    auto done = Finally([&] { EndUpdate(); });
    Clear();
    delimiter_ = src->delimiter_;
    quoteChar_ = src->quoteChar_;
    nameValueSeparator_ = src->nameValueSeparator_;
    AddStrings(src);
    return;
  }
  TPersistent::Assign(Source);
}

void TStrings::BeginUpdate() {
  // Told while the count is still 0, so the list reports the change it is about to make.
  if (!update_.Locked()) SetUpdateState(true);
  update_.Begin();
}

void TStrings::EndUpdate() {
  // The notice goes out only after the count has dropped, because TStringList::Changed stays
  // silent while UpdateCount is not 0.
  if (update_.End()) SetUpdateState(false);
}

void TStrings::Put(int Index, const AnsiString& S) {
  // The object is read before the delete, which drops it together with the line, and then goes
  // back in with the new text.
  TObject* obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
}

void TStrings::Exchange(int Index1, int Index2) {
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  // The first line's text and object are kept aside because the next two calls overwrite them.
  AnsiString s = Get(Index1);
  TObject* o = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, s);
  PutObject(Index2, o);
}

// NewIndex is the line's position after the move: in a, b, c, Move(0, 2) deletes a, leaving b, c,
// and inserts it at 2, giving b, c, a.
void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  // Both indexes are checked first: a failed insert after the delete would lose the line.
  int n = GetCount();
  if (CurIndex < 0 || CurIndex >= n) Error(SListIndexError, CurIndex);
  if (NewIndex < 0 || NewIndex >= n) Error(SListIndexError, NewIndex);
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  AnsiString s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, s, o);
}

// Compares the bytes exactly, whatever the list's own case rule, and does not look at the objects.
bool TStrings::Equals(const TStrings* Strings) const {
  int n = GetCount();
  if (!Strings || n != Strings->GetCount()) return false;
  for (int i = 0; i < n; ++i)
    if (Get(i) != Strings->Get(i)) return false;
  return true;
}

int TStrings::CompareStrings(const AnsiString& S1, const AnsiString& S2) const { return AnsiCompareText(S1, S2); }

int TStrings::IndexOf(const AnsiString& S) const {
  int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

// Lines without a separator are passed over, so an empty Name matches only a line that begins with
// the separator.
int TStrings::IndexOfName(const AnsiString& Name) const {
  int n = GetCount();
  for (int i = 0; i < n; ++i) {
    AnsiString s = Get(i);
    size_t p = FindChar(s, nameValueSeparator_);
    if (p != AnsiString::npos && CompareStrings(s.substr(0, p), Name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

AnsiString TStrings::Names(int Index) const {
  AnsiString s = Get(Index);
  size_t p = FindChar(s, nameValueSeparator_);
  return p == AnsiString::npos ? AnsiString() : s.substr(0, p);
}

// An empty result means either that no line has the name or that its value is empty; IndexOfName
// tells the two apart.
AnsiString TStrings::Values(const AnsiString& Name) const {
  int i = IndexOfName(Name);
  return i >= 0 ? ValueFromIndex(i) : AnsiString();
}

// An empty value removes the line instead of storing "name=". For a new name a blank line is added
// first, so that Put has a line to fill.
void TStrings::SetValues(const AnsiString& Name, const AnsiString& Value) {
  int i = IndexOfName(Name);
  if (!Value.empty()) {
    if (i < 0) i = Add(AnsiString());
    Put(i, Name + nameValueSeparator_ + Value);
  } else if (i >= 0) {
    Delete(i);
  }
}

AnsiString TStrings::ValueFromIndex(int Index) const {
  AnsiString s = Get(Index);
  size_t p = FindChar(s, nameValueSeparator_);
  // A line without a separator has no value (not the line minus its first byte).
  return p == AnsiString::npos ? AnsiString() : s.substr(p + 1);
}

// A negative Index appends a line, and as the new line has no name yet, it becomes the separator
// followed by Value. An empty Value deletes the line at Index.
void TStrings::SetValueFromIndex(int Index, const AnsiString& Value) {
  if (!Value.empty()) {
    if (Index < 0) Index = Add(AnsiString());
    Put(Index, Names(Index) + nameValueSeparator_ + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

// The last line also gets a line break, which SetTextStr does not read as an extra empty line, so
// lines that hold no break themselves come back unchanged.
AnsiString TStrings::GetTextStr() const {
  AnsiString r;
  int n = GetCount();
  for (int i = 0; i < n; ++i) {
    r += Get(i);
    r += "\r\n";
  }
  return r;
}

void TStrings::SetTextStr(const AnsiString& Value) {
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  Clear();
  size_t i = 0;
  while (i < Value.size()) {
    size_t start = i;
    while (i < Value.size() && Value[i] != '\r' && Value[i] != '\n') ++i;
    Add(Value.substr(start, i - start));
    // CR LF, a lone CR and a lone LF each count as one break, since at most one of each is taken,
    // in this order. "a\n\nb" gives a, an empty line and b, while "a\n" gives only a.
    if (i < Value.size() && Value[i] == '\r') ++i;
    if (i < Value.size() && Value[i] == '\n') ++i;
  }
}

AnsiString TStrings::DelimitedTextOf(char delim, char quote) const {
  int n = GetCount();
  // A lone empty line is written as two quotes, since an empty result already stands for a list
  // without lines.
  if (n == 1 && Get(0).empty()) return AnsiString(2, quote);
  AnsiString r;
  for (int i = 0; i < n; ++i) {
    AnsiString s = Get(i);
    bool needsQuotes = false;
    for (size_t k = 0; k < s.size(); ++k) {
      auto u = static_cast<unsigned char>(s[k]);
      // Blanks and control bytes force quotes because SetDelimitedTextOf ends an unquoted item at
      // them. Second bytes of pairs are skipped below and never force quotes.
      if (u <= ' ' || s[k] == quote || s[k] == delim) {
        needsQuotes = true;
        break;
      }
      if (IsDBCSLeadByte(u) && k + 1 < s.size()) ++k;
    }
    if (i > 0) r += delim;
    r += needsQuotes ? QuoteItem(s, quote) : s;
  }
  return r;
}

// Replaces the lines with the items of Value. Blanks separate items as the delimiter does, so "a
// b" and "a,b" both give a and b with a comma as delim. Two delimiters in a row enclose an empty
// item: "a,,b" gives a, an empty item and b.
void TStrings::SetDelimitedTextOf(const AnsiString& Value, char delim, char quote) {
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  Clear();
  size_t i = 0;
  const size_t n = Value.size();
  while (i < n && IsBlank(Value[i])) ++i;
  while (i < n) {
    AnsiString s;
    if (Value[i] == quote) {
      s = ExtractQuoted(Value, i, quote);
    } else {
      size_t start = i;
      while (i<n&& static_cast<unsigned char>(Value[i])> ' ' && Value[i] != delim)
        i += (IsLead(Value[i]) && i + 1 < n) ? 2 : 1;
      s = Value.substr(start, i - start);
    }
    Add(s);
    while (i < n && IsBlank(Value[i])) ++i;
    if (i < n && Value[i] == delim) {
      // A delimiter that ends the text stands for a last, empty item.
      if (i + 1 == n) Add(AnsiString());
      do {
        ++i;
      } while (i < n && IsBlank(Value[i]));
    }
  }
}

AnsiString TStrings::CommaText() const { return DelimitedTextOf(',', '"'); }
void TStrings::SetCommaText(const AnsiString& Value) { SetDelimitedTextOf(Value, ',', '"'); }
AnsiString TStrings::DelimitedText() const { return DelimitedTextOf(delimiter_, quoteChar_); }
void TStrings::SetDelimitedText(const AnsiString& Value) { SetDelimitedTextOf(Value, delimiter_, quoteChar_); }

std::vector<AnsiString> TStrings::ToVector() const {
  std::vector<AnsiString> r;
  int n = GetCount();
  r.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) r.push_back(Get(i));
  return r;
}

void TStrings::LoadFromFile(const AnsiString& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TStrings::LoadFromStream(TStream* Stream) {
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  // Only the bytes from the stream's position to its end are read; a position beyond the end
  // counts as nothing left.
  int64_t size = Stream->Size() - Stream->Position();
  AnsiString s = Stream->ReadAnsi(static_cast<LongInt>(std::max<int64_t>(size, 0)));
  SetTextStr(s);
}

void TStrings::SaveToFile(const AnsiString& FileName) {
  TDurableFileStream stream(FileName);
  SaveToStream(&stream);
  // The target is replaced only here. An exception while writing skips Commit, and the old file
  // stays as it was.
  stream.Commit();
}

void TStrings::SaveToStream(TStream* Stream) { Stream->WriteAnsi(GetTextStr()); }

// ---------------------------------------------------------------------------------
// TStringList

TStringList::~TStringList() {
  // The handlers are dropped first, so that freeing the owned objects cannot call back into a list
  // that is being destroyed.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (ownsObjects_)
    for (TStringItem& item : items_) FreeAndNil(item.Object);
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
}

// Silent during an update; the closing SetUpdateState(false) then makes the one call that stands
// for all the edits.
void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating) Changing();
  else Changed();
}

int TStringList::CompareStrings(const AnsiString& S1, const AnsiString& S2) const {
  return caseSensitive_ ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

AnsiString TStringList::Get(int Index) const {
  CheckIndex(Index);
  return items_[static_cast<size_t>(Index)].String;
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return items_[static_cast<size_t>(Index)].Object;
}

void TStringList::Put(int Index, const AnsiString& S) {
  // A new text could break the order Find depends on, so a sorted list refuses it. PutObject has
  // no such check because objects play no part in the order.
  if (sorted_) Error(SSortedListError, 0);
  CheckIndex(Index);
  Changing();
  items_[static_cast<size_t>(Index)].String = S;
  Changed();
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  items_[static_cast<size_t>(Index)].Object = AObject;
  Changed();
}

int TStringList::Add(const AnsiString& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const AnsiString& S, TObject* AObject) {
  int index = GetCount();
  // Find moves index to the place that keeps the order even when it finds nothing; an unsorted
  // list keeps the end index. With dupIgnore the index of the existing line is returned and
  // AObject is not stored. With duplicates accepted, the new line goes before its equals.
  if (sorted_ && Find(S, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) throw EStringListError(SDuplicateString);
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::Insert(int Index, const AnsiString& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const AnsiString& S, TObject* AObject) {
  if (sorted_) Error(SSortedListError, 0);
  // Index may equal the count, which appends; CheckIndex would refuse that.
  if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
  InsertItem(Index, S, AObject);
}

void TStringList::Grow() {
  // Starting from 0 the capacity goes 4, 8, 12, 28, 44, 60, 76, 95: small fixed steps first, then
  // a quarter more once it is above 64.
  int delta = capacity_ > 64 ? capacity_ / 4 : capacity_ > 8 ? 16 : 4;
  SetCapacity(capacity_ + delta);
}

void TStringList::InsertItem(int Index, const AnsiString& S, TObject* AObject) {
  Changing();
  if (GetCount() == capacity_) Grow();
  items_.insert(items_.begin() + Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  // The pointer is taken out and the item erased before the object is freed, so the list no longer
  // refers to the object while its destructor runs.
  TObject* obj = items_[static_cast<size_t>(Index)].Object;
  items_.erase(items_.begin() + Index);
  if (ownsObjects_) FreeObject(obj);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list gives back its memory but calls no handler, as no line changes.
  if (items_.empty()) {
    capacity_ = 0;
    items_.shrink_to_fit();
    return;
  }
  Changing();
  std::vector<TStringItem> old;
  // The items are moved out first, so the list is already empty while the owned objects are freed.
  // The old block goes with the local vector, which is why capacity_ returns to 0.
  old.swap(items_);
  capacity_ = 0;
  if (ownsObjects_)
    for (TStringItem& item : old) FreeAndNil(item.Object);
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(items_[static_cast<size_t>(Index1)], items_[static_cast<size_t>(Index2)]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (sorted_) Error(SSortedListError, 0);
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  // Moved in place: deleting and inserting would free an owned object.
  Changing();
  auto first = items_.begin();
  // Only the lines between the two positions shift by one. In a, b, c, d, Move(0, 2) gives b, c,
  // a, d, and Move(3, 1) gives a, d, b, c.
  if (CurIndex < NewIndex) std::rotate(first + CurIndex, first + CurIndex + 1, first + NewIndex + 1);
  else std::rotate(first + NewIndex, first + CurIndex, first + CurIndex + 1);
  Changed();
}

// The list must be in CompareStrings order. Index is set in both cases: to the first equal line,
// or to the place where S belongs. For b in a, b, b, c, mid 1 matches and hi becomes 0; then a is
// below b, lo becomes 1, and Index is 1.
bool TStringList::Find(const AnsiString& S, int& Index) const {
  // The first line not below S, so that equal lines are found at their start.
  int lo = 0, hi = GetCount() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareStrings(items_[static_cast<size_t>(mid)].String, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // The search goes on to the left after a match, since an earlier equal line may exist.
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  Index = lo;
  return found;
}

int TStringList::IndexOf(const AnsiString& S) const {
  if (!sorted_) return TStrings::IndexOf(S);
  int index;
  return Find(S, index) ? index : -1;
}

void TStringList::SortWith(const TStringListSortCompare& Compare) {
  const size_t n = items_.size();
  if (n < 2) return;
  Changing();
  // A stable merge sort of positions, comparing through the callback on the unchanged
  // list; a callback that is no strict order gives some order, never a fault.
  std::vector<int> order(n), buffer(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      // The limits are cut to n for an incomplete last run. With 5 lines and width 4, the runs are
      // 0 to 3 and 4 alone. The right run's line is taken only when strictly below the left one's,
      // which keeps equal lines in their old order.
      size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t a = lo, b = mid, k = lo;
      while (a < mid && b < hi) buffer[k++] = Compare(this, order[b], order[a]) < 0 ? order[b++] : order[a++];
      while (a < mid) buffer[k++] = order[a++];
      while (b < hi) buffer[k++] = order[b++];
    }
    order.swap(buffer);
  }
  std::vector<TStringItem> sorted;
  sorted.reserve(n);
  // Items move only after the last comparison, because Compare receives positions in the old
  // order. An exception from Compare therefore leaves the lines where they were.
  for (int i : order) sorted.push_back(std::move(items_[static_cast<size_t>(i)]));
  items_.swap(sorted);
  Changed();
}

void TStringList::CustomSort(TStringListSortCompare Compare) {
  // A sorted list ignores the call, because another order would mislead Find.
  if (!sorted_) SortWith(Compare);
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int a, int b) {
    return list->CompareStrings(list->items_[static_cast<size_t>(a)].String,
                                list->items_[static_cast<size_t>(b)].String);
  });
}

void TStringList::SetSorted(bool Value) {
  if (sorted_ == Value) return;
  // Sorting must come before the flag is set, as CustomSort does nothing once sorted_ is true.
  // Switching the flag off leaves the lines in their present order.
  if (Value) Sort();
  sorted_ = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (caseSensitive_ == Value) return;
  caseSensitive_ = Value;
  // A sorted list must follow the new order, or Find would search a wrong order.
  if (sorted_)
    SortWith([](TStringList* list, int a, int b) {
      return list->CompareStrings(list->items_[static_cast<size_t>(a)].String,
                                  list->items_[static_cast<size_t>(b)].String);
    });
}

void TStringList::SetCapacity(int NewCapacity) {
  // A capacity below the count, and so any negative one, is refused rather than cutting lines off.
  if (NewCapacity < GetCount()) Error(SListCapacityError, NewCapacity);
  capacity_ = NewCapacity;
  // reserve never shrinks the vector, so a smaller capacity lowers only the number that InsertItem
  // compares with the count.
  items_.reserve(static_cast<size_t>(NewCapacity));
}

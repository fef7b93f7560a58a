/*
 * Edits a date, a time or both as masked text with fixed element positions, and turns that text
 * into a value and back. One edit format yields the mask, the display format, the step layout and
 * the element positions, so these four must change together. Typed text is read into six parts,
 * which are merged into a base value so that elements outside the format survive. value_ holds the
 * current value, and quietText_ marks text that the editor puts in itself and must not parse back.
 * The calendar and the write to the data link go through the same merge.
 */
#include "grid/editors/dbdatetimeeh.h"

#include "grid/base/gridlibplatform.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/win/winuser.h"

#include <cmath>
#include <cstring>

const char* const SElementTooLongEh = "Element in EditFormat: ";
const char* const SInvalidElementLengthEh = "Invalid datetime format element length: ";
const char* const SDuplicateElementEh = "Duplicating datetime format element: ";
const char* const SInvalidDateTimeEh = "Invalid datetime: ";
const char* const DefaultTimeFormat = "HH:NN:SS";

namespace {

// The order matters: a letter's index is its element number in the position table and the parts
// array, and the date letters come first so that IsDatePart needs one comparison. N is the minute
// because M is the month.
const char kLetters[] = "YMDHNS";

// The element of a format letter, or -1.
int ElementOf(char C) {
  const char* p = std::strchr(kLetters, static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(C))));
  // strchr also finds the terminating zero, so a zero character would give index 6 without the
  // test of C.
  return C && p ? static_cast<int>(p - kLetters) : -1;
}

bool IsDatePart(int Element) { return Element <= dteDay; }

bool IsSeparator(char C) {
  const TFormatSettings& fs = FormatSettings();
  return C == '/' || C == ':' || C == fs.DateSeparator || C == fs.TimeSeparator;
}

AnsiString Quoted(const AnsiString& S) { return "\"" + S + "\""; }

}  // namespace

// ---------------------------------------------------------------------------------
// Formats

AnsiString DefaultDateFormat(bool FourDigitYear) {
  // Day first remains the choice when the locale's short date holds none of the three letters. A
  // short date such as "m/d/yyyy" selects the month-first format.
  char first = 'D';
  for (char c : FormatSettings().ShortDateFormat) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u == 'D' || u == 'M' || u == 'Y') {
      first = u;
      break;
    }
  }
  if (first == 'M') return FourDigitYear ? "MM/DD/YYYY" : "MM/DD/YY";
  if (first == 'Y') return FourDigitYear ? "YYYY/MM/DD" : "YY/MM/DD";
  return FourDigitYear ? "DD/MM/YYYY" : "DD/MM/YY";
}

// Positions are 1-based and count characters of the edited text, not of Format, so an escaping
// backslash takes up none. "DD/MM/YYYY" gives day 1, month 4 and year 7, with the mask
// "!99/99/9999;1; ".
void ParseEditFormat(const AnsiString& Format, TDateTimeElementsEh& Elements, AnsiString& Mask) {
  TDateTimeElementsEh els{};
  AnsiString body;
  int p = 1;
  int run = -1, runLen = 0;
  auto endRun = [&] {
    if (run < 0) return;
    const char letter = kLetters[run];
    // The loop stops runs that grow too long; this catches the short ones, such as a single D or a
    // three-letter year.
    if (!(runLen == 2 || (run == dteYear && runLen == 4)))
      throw Exception(SInvalidElementLengthEh + Quoted(AnsiString(1, letter)));
    if (els[static_cast<size_t>(run)].Present) throw Exception(SDuplicateElementEh + Quoted(AnsiString(1, letter)));
    // p already stands behind the run. After the MM of "DD/MM" it is 6, so the month starts at 6 -
    // 2 = 4.
    els[static_cast<size_t>(run)] = {p - runLen, runLen, true};
    body += AnsiString(static_cast<size_t>(runLen), '9');
    run = -1;
    runLen = 0;
  };
  bool escaped = false;
  for (size_t i = 0; i < Format.size(); ++i) {
    const char c = Format[i];
    if (!escaped && c == '\\') {
      endRun();
      escaped = true;
      continue;
    }
    // An escaped letter counts as literal text, and the backslash before it has already closed the
    // run, so it cannot extend an element.
    const int e = escaped ? -1 : ElementOf(c);
    if (e >= 0) {
      if (e == run) {
        ++runLen;
        if (runLen > (e == dteYear ? 4 : 2))
          throw Exception(SElementTooLongEh + Quoted(Format) +
                          " is too long. Pos: " + IntToStr(static_cast<int>(i) + 1));
      } else {
        endRun();
        run = e;
        runLen = 1;
      }
      ++p;
      continue;
    }
    endRun();
    // Characters with a meaning in masks are escaped; '/' and ':' show the locale's
    // separators.
    if (std::strchr("!#09;<>ACLacl", c) && c) body += '\\';
    body += c;
    ++p;
    escaped = false;
  }
  endRun();
  // Assigned after the whole format has passed, so an exception leaves the caller's table and mask
  // untouched.
  Elements = els;
  // The 1 keeps the literals in the edited text, which is what makes the element positions valid
  // for it; the last field makes a blank the filler for untyped digits.
  Mask = "!" + body + ";1; ";
}

// Element letters, '/' and ':' go out in upper case for FormatDateTime to interpret, and
// everything else is put in single quotes so that it prints as it stands. "dd.mm" becomes
// "DD'.'MM".
AnsiString DeriveDisplayFormat(const AnsiString& Format) {
  AnsiString out;
  bool quoting = false;
  bool escaped = false;
  auto closeQuote = [&] {
    if (quoting) out += '\'';
    quoting = false;
  };
  for (char c : Format) {
    if (!escaped && c == '\\') {
      escaped = true;
      continue;
    }
    if (!escaped && (ElementOf(c) >= 0 || c == '/' || c == ':')) {
      closeQuote();
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
      if (!quoting) out += '\'';
      quoting = true;
      out += c;
      if (c == '\'') out += '\'';
    }
    escaped = false;
  }
  closeQuote();
  return out;
}

// Gives one character for each position of the edited text, so that a caret position can index it
// directly. Literals become blanks, which belong to no element: "DD.MM.YY" becomes "DD MM YY".
AnsiString DeriveStepLayout(const AnsiString& Format) {
  AnsiString out;
  bool escaped = false;
  for (char c : Format) {
    if (!escaped && c == '\\') {
      escaped = true;
      continue;
    }
    if (!escaped && (ElementOf(c) >= 0 || c == '/' || c == ':'))
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else out += ' ';
    escaped = false;
  }
  return out;
}

// ---------------------------------------------------------------------------------
// Values

int ExpandTwoDigitYear(int Year) {
  // Picks the century that puts the year between 60 years back and 39 ahead. With 2024 as the
  // current year the century base is 1900 and the lower limit 1964: 70 stays 1970, while 24 first
  // gives 1924 and then moves to 2024.
  Word cy, cm, cd;
  DecodeDate(Now(), cy, cm, cd);
  const int c = cy;
  Year += ((c - 60) / 100) * 100;
  if (Year < c - 60) Year += 100;
  return Year;
}

// A part stays -1 when its element is not in the format, is blank or holds something other than
// digits and blanks. Callers depend on telling this from a typed zero.
TDateTimePartsEh ReadTextElements(const AnsiString& Text, const TDateTimeElementsEh& Elements) {
  TDateTimePartsEh v;
  v.fill(-1);
  for (size_t e = 0; e < Elements.size(); ++e) {
    const TDateTimeElementPosEh& el = Elements[e];
    if (!el.Present) continue;
    const AnsiString piece = Copy(Text, el.Start, el.Length);
    AnsiString digits;
    bool ok = true;
    for (char c : piece) {
      // Blanks are the mask's untyped positions, so a half-typed "1 " reads as 1.
      if (c == ' ') continue;
      if (c < '0' || c > '9') {
        ok = false;
        break;
      }
      digits += c;
    }
    if (!ok || digits.empty()) continue;
    v[e] = StrToInt(digits);
  }
  // This applies to four-digit elements as well: 24 typed into YYYY is taken as a two-digit year.
  if (v[dteYear] >= 0 && v[dteYear] < 100) v[dteYear] = ExpandTwoDigitYear(v[dteYear]);
  return v;
}

// Null gives -1 in all parts, while a pure time gives 0 for its date parts. MergeParts thus sees
// the first as blank and the second as a value without a date.
TDateTimePartsEh SplitDateTime(const Variant& V) {
  TDateTimePartsEh p;
  p.fill(-1);
  if (V.IsNull() || V.IsEmpty()) return p;
  const TDateTime d = V.AsDateTime();
  Word y, m, dd, h, n, s, ms;
  DecodeDateTime(d, y, m, dd, h, n, s, ms);
  if (std::trunc(static_cast<double>(d)) == 0) y = m = dd = 0;
  p = {y, m, dd, h, n, s};
  return p;
}

// V is both the base and the result: elements of the format are written over it and the rest keeps
// what V held. Without Completing, unusable parts make V Null and return false; with it, they are
// filled in or pulled into range. Parts that are all -1 give Null and count as success.
bool MergeParts(const TDateTimePartsEh& Parts, const TDateTimeElementsEh& Elements, Variant& V, bool Completing) {
  bool allBlank = true;
  for (int x : Parts) allBlank = allBlank && x == -1;
  if (allBlank) {
    V = Null();
    return true;
  }
  TDateTimePartsEh p = Parts;
  // Elements outside the format get the lowest valid number so that the range check does not fail
  // on them; the last loop passes over them, so these numbers do not reach V. A blank element of
  // the format stays -1 and fails the check, unless the whole date is blank.
  if (!Completing) {
    for (size_t e = 0; e < p.size(); ++e) {
      if (Elements[e].Present) continue;
      if (IsDatePart(static_cast<int>(e)) && p[e] <= 0) p[e] = 1;
      else if (!IsDatePart(static_cast<int>(e)) && p[e] < 0) p[e] = 0;
    }
  } else {
    Word ty, tm, td;
    DecodeDate(Date(), ty, tm, td);
    // Missing date parts come from today, so a lone day 15 falls in the current month and year.
    if (p[dteDay] <= 0) p[dteDay] = td;
    if (p[dteMonth] <= 0) p[dteMonth] = tm;
    if (p[dteYear] <= 0) p[dteYear] = ty;
    p[dteMonth] = std::min(p[dteMonth], 12);
    p[dteYear] = std::min(p[dteYear], 9999);
    if (p[dteYear] < 100) p[dteYear] = ExpandTwoDigitYear(p[dteYear]);
    // The day comes last because its limit depends on the final month and year: 31 February 2023
    // becomes the 28th.
    p[dteDay] = std::min(p[dteDay], DaysInAMonth(p[dteYear], p[dteMonth]));
    p[dteHour] = std::clamp(p[dteHour], 0, 23);
    p[dteMinute] = std::clamp(p[dteMinute], 0, 59);
    p[dteSecond] = std::clamp(p[dteSecond], 0, 59);
  }
  bool valid = true;
  // A blank date beside a typed time is accepted in the strict mode, and the base's date then
  // stays.
  const bool noDate = p[dteYear] < 0 && p[dteMonth] < 0 && p[dteDay] < 0;
  if (!noDate) {
    valid = p[dteYear] >= 1 && p[dteYear] <= 9999 && p[dteMonth] >= 1 && p[dteMonth] <= 12 && p[dteDay] >= 1 &&
            p[dteDay] <= DaysInAMonth(p[dteYear], p[dteMonth]);
  }
  valid = valid && p[dteHour] >= 0 && p[dteHour] <= 23 && p[dteMinute] >= 0 && p[dteMinute] <= 59 &&
          p[dteSecond] >= 0 && p[dteSecond] <= 59;
  if (!valid) {
    V = Null();
    return false;
  }
  // These serve when V has no value: a time typed over Null falls on 1 January 1900. No element
  // covers milliseconds, so they pass through from the base.
  int y = 1900, m = 1, d = 1, h = 0, n = 0, s = 0, ms = 0;
  if (!V.IsNull() && !V.IsEmpty()) {
    const TDateTime t = V.AsDateTime();
    Word wy, wm, wd, wh, wn, ws, wms;
    DecodeDateTime(t, wy, wm, wd, wh, wn, ws, wms);
    // Day zero of the date type means that there is no date. Zeros here let a pure time stay a
    // pure time when the result is built below.
    if (std::trunc(static_cast<double>(t)) == 0) wy = wm = wd = 0;
    y = wy, m = wm, d = wd, h = wh, n = wn, s = ws, ms = wms;
  }
  int* base[6] = {&y, &m, &d, &h, &n, &s};
  for (size_t e = 0; e < p.size(); ++e) {
    if (!Elements[e].Present) continue;
    // Date parts of 0 mean "no date" and must not overwrite the base, whereas an hour, minute or
    // second of 0 is a real value.
    if (IsDatePart(static_cast<int>(e)) ? p[e] > 0 : p[e] >= 0) *base[e] = p[e];
  }
  const TDateTime time = EncodeTime(h, n, s, ms);
  // Raises the platform's conversion error when base and typed parts make no date.
  if (y == 0 && m == 0 && d == 0) V = VarFromDateTime(time);
  else V = VarFromDateTime(EncodeDate(y, m, d) + time);
  return true;
}

// P is the 1-based caret position on entry. When an element is found, P and L return its start and
// length for selecting it; otherwise the text comes back unchanged. The number wraps inside its
// own element and carries nothing over: 59 minutes up gives 00 with the hour as it was.
AnsiString StepElementText(const AnsiString& Text, const AnsiString& Layout, bool Up, int& P, int& L) {
  const int len = static_cast<int>(Layout.size());
  if (len == 0) return Text;
  if (P > len) P = len;
  if (P < 1) P = 1;
  // A caret on a separator counts for the element to its right.
  if (IsSeparator(Layout[static_cast<size_t>(P - 1)])) {
    ++P;
    if (P > len) return Text;
  }
  const char letter = Layout[static_cast<size_t>(P - 1)];
  const int e = ElementOf(letter);
  if (e < 0) return Text;
  // The first occurrence of the letter is the element's start, because ParseEditFormat rejects a
  // second run of the same letter.
  const int start = static_cast<int>(Layout.find(letter)) + 1;
  int n = 0;
  while (start - 1 + n < len && Layout[static_cast<size_t>(start - 1 + n)] == letter) ++n;
  // A blank element counts as 0, so stepping a blank day up gives 01 and stepping it down gives
  // 31.
  int v = StrToIntDef(Trim(Copy(Text, start, n)), 0);
  int lo = 0, hi = 59;
  switch (e) {
    case dteDay: lo = 1, hi = 31; break;
    case dteMonth: lo = 1, hi = 12; break;
    case dteHour: lo = 0, hi = 23; break;
    // A two-digit year keeps to its two digits.
    case dteYear: lo = n == 2 ? 0 : 1, hi = n == 2 ? 99 : 9999; break;
    default: break;
  }
  if (Up) v = v >= hi ? lo : std::max(v + 1, lo);
  else v = v <= lo ? hi : std::min(v - 1, hi);
  AnsiString digits = IntToStr(v);
  if (static_cast<int>(digits.size()) < n) digits.insert(0, static_cast<size_t>(n) - digits.size(), '0');
  AnsiString out = Text;
  // The text may be shorter than the layout, for instance empty, and the replacement needs the
  // whole element to be there.
  if (static_cast<int>(out.size()) < start - 1 + n) out.resize(static_cast<size_t>(start - 1 + n), ' ');
  out.replace(static_cast<size_t>(start - 1), static_cast<size_t>(n), digits);
  P = start;
  L = n;
  return out;
}

// ---------------------------------------------------------------------------------
// TCustomDBDateTimeEditEh

TCustomDBDateTimeEditEh::TCustomDBDateTimeEditEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {
  controlStyle_.Exclude(csSetCaption);
  InstallEditButton();
  // This applies the format only when the year width differs from the field's initial value, so
  // the call after it is needed for the other case.
  DetectFourDigitYear();
  ApplyKindFormat();
}

TEditButtonEh* TCustomDBDateTimeEditEh::NewEditButton() { return new TVisibleEditButtonEh(this); }

void TCustomDBDateTimeEditEh::DetectFourDigitYear() {
  const AnsiString f = UpperCase(FormatSettings().ShortDateFormat);
  // Three or more Y in the locale's short date select the four-digit year.
  const bool four = Pos("YYY", f) > 0;
  if (four == fourDigitYear_) return;
  fourDigitYear_ = four;
  ApplyKindFormat();
}

void TCustomDBDateTimeEditEh::ApplyKindFormat() {
  AnsiString f = editFormat_;
  switch (kind_) {
    case dtkDateEh: f = DefaultDateFormat(fourDigitYear_); break;
    case dtkTimeEh: f = DefaultTimeFormat; break;
    case dtkDateTimeEh: f = DefaultDateFormat(fourDigitYear_) + " " + DefaultTimeFormat; break;
    default: break;
  }
  if (f.empty()) {
    editFormat_.clear();
    displayFormat_.clear();
    stepLayout_.clear();
    elements_ = TDateTimeElementsEh{};
    SetInnerEditMask("");
    return;
  }
  TDateTimeElementsEh els;
  AnsiString mask;
  // Parsing comes before the assignments because it can throw; the members then still describe the
  // previous format.
  ParseEditFormat(f, els, mask);
  editFormat_ = f;
  elements_ = els;
  displayFormat_ = DeriveDisplayFormat(f);
  stepLayout_ = DeriveStepLayout(f);
  // Setting the mask can change the text, and Change must not parse that text into value_ while
  // the format is being switched.
  quietText_ = true;
  auto done = Finally([&] { quietText_ = false; });
  SetInnerEditMask(mask);
}

void TCustomDBDateTimeEditEh::SetKind(TDateTimeKindEh Value) {
  if (kind_ == Value) return;
  const TDateTimeKindEh old = kind_;
  kind_ = Value;
  // A format that cannot be used leaves the editor as it was.
  auto restore = Finally([&] { kind_ = old; });
  ApplyKindFormat();
  restore.Dismiss();
  ReloadFromLink();
}

void TCustomDBDateTimeEditEh::SetEditFormat(const AnsiString& Value) {
  // The kind turns custom even if the text equals the current format, so that a preset's format
  // can be fixed as a custom one.
  kind_ = dtkCustomEh;
  if (Value == editFormat_) return;
  const AnsiString old = editFormat_;
  // ApplyKindFormat takes a custom kind's format from this field, so it has to be set before the
  // call and put back if the call throws.
  editFormat_ = Value;
  auto restore = Finally([&] { editFormat_ = old; });
  ApplyKindFormat();
  restore.Dismiss();
  ReloadFromLink();
}

void TCustomDBDateTimeEditEh::ReadEditFormat(TReader* Reader) { SetEditFormat(Reader->ReadString()); }

void TCustomDBDateTimeEditEh::DefineProperties(TFiler* Filer) {
  TCustomDBEditEh::DefineProperties(Filer);
  Filer->DefineProperty(
      "EditFormat", [this](TReader* r) { ReadEditFormat(r); }, [this](TWriter* w) { w->WriteString(editFormat_); },
      kind_ == dtkCustomEh);
  DefineValueProperty(Filer);
}

void TCustomDBDateTimeEditEh::Publish(TPublisher<TCustomDBDateTimeEditEh>& p) {
  // A custom kind is not stored, since reading its stored EditFormat goes through SetEditFormat,
  // which makes the kind custom.
  p.Prop("Kind", &TCustomDBDateTimeEditEh::Kind, &TCustomDBDateTimeEditEh::SetKind)
      .Default(dtkDateEh)
      .StoredUnlessDefault([](TObject* o) { return static_cast<TCustomDBDateTimeEditEh*>(o)->Kind() != dtkCustomEh; });
  // The format and the value are stored under their names by the editor's own rules (a
  // custom kind's format, an unbound value); a text naming them reads through these.
  p.Prop("EditFormat", &TCustomDBDateTimeEditEh::EditFormat, &TCustomDBDateTimeEditEh::SetEditFormat).Stored(false);
  p.Prop("Value", &TCustomDBEditEh::Value, &TCustomDBEditEh::SetValue).Stored(false);
  p.Event("OnCloseUp", &TCustomDBDateTimeEditEh::OnCloseUp);
  p.Event("OnDropDown", &TCustomDBDateTimeEditEh::OnDropDown);
}

// ---------------------------------------------------------------------------------
// Value and text

void TCustomDBDateTimeEditEh::SetTextQuietly(const AnsiString& Text) {
  // Parsing the text back could alter the value: with a two-digit year format in 2024, 1930 shows
  // as 30 and would be read as 2030.
  quietText_ = true;
  auto done = Finally([&] { quietText_ = false; });
  TCustomDBEditEh::PutText(Text);
}

void TCustomDBDateTimeEditEh::StoreValue(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) {
    value_ = Null();
    SetTextQuietly("");
  } else {
    value_ = VarFromDateTime(Value.AsDateTime());
    SetTextQuietly(editFormat_.empty() ? DateTimeToStr(value_.AsDateTime())
                                       : FormatDateTime(displayFormat_, value_.AsDateTime()));
  }
  RecomputeImageIndex();
}

// Text set from code must be complete and valid. It is checked before value_ changes, so an
// exception leaves both value and text as they were. value_ is the merge base, which keeps the
// elements that the format does not show.
void TCustomDBDateTimeEditEh::PutText(const AnsiString& Text) {
  Variant v = value_;
  if (IsMasked()) {
    if (!MergeParts(ReadTextElements(Text, elements_), elements_, v, false))
      throw Exception(SInvalidDateTimeEh + Quoted(Text));
  } else {
    v = Trim(Text).empty() ? Null() : VarFromDateTime(StrToDateTime(Text));
  }
  value_ = v;
  SetTextQuietly(Text);
}

// Runs while the user types, when the text is often unfinished, so unusable text gives Null
// instead of an exception. ValidateEdit later completes what was left open.
void TCustomDBDateTimeEditEh::ParseTextToValue() {
  if (IsMasked()) {
    Variant v = value_;
    try {
      if (!MergeParts(ReadTextElements(EditText(), elements_), elements_, v, false)) v = Null();
    } catch (const EConvertError&) {
      v = Null();
    }
    value_ = v;
  } else {
    TDateTime d;
    value_ = TryStrToDateTime(Text(), d) ? VarFromDateTime(d) : Null();
  }
  RecomputeImageIndex();
}

void TCustomDBDateTimeEditEh::Change() {
  if (!quietText_) ParseTextToValue();
  TCustomDBEditEh::Change();
}

void TCustomDBDateTimeEditEh::ValidateEdit() {
  // Putting in the completed text or the inherited validation may lead back here; the flag ends
  // such a nested call at once.
  if (validating_) return;
  validating_ = true;
  auto done = Finally([&] { validating_ = false; });
  TCustomDBEditEh::ValidateEdit();
  if (!IsMasked()) return;
  Variant v = value_;
  // Unlike the parse during typing, this fills gaps from today and pulls numbers into range, then
  // shows the result. Wholly blank text stays Null.
  MergeParts(ReadTextElements(EditText(), elements_), elements_, v, true);
  value_ = v;
  SetTextQuietly(v.IsNull() ? AnsiString() : FormatDateTime(displayFormat_, v.AsDateTime()));
}

void TCustomDBDateTimeEditEh::FieldDataChanged() {
  if (TField* f = Field()) {
    if (f->Alignment() != Alignment()) Invalidate();
    StoreValue(f->Value());
  } else if (IsUnbound()) {
    StoreValue(DataLink()->UnboundValue);
  } else {
    StoreValue(Null());
  }
  // Loading a value is not an edit by the user, so the flag is cleared after the text has been put
  // in.
  SetModified(false);
}

void TCustomDBDateTimeEditEh::PostEditorValue() {
  TField* f = Field();
  // The base is the stored value, not value_: unfinished text turns value_ to Null during typing,
  // and the parts that the format hides are lost from it.
  Variant v = f ? f->Value() : DataLink()->UnboundValue;
  if (IsMasked()) {
    // A time editor keeps the field's date, a date editor its time of day.
    MergeParts(SplitDateTime(value_), elements_, v, true);
  } else {
    // Unreadable text raises here, before anything is written to the link.
    v = Trim(Text()).empty() ? Null() : VarFromDateTime(StrToDateTime(Text()));
  }
  DataLink()->WriteValue(v);
}

AnsiString TCustomDBDateTimeEditEh::ReplicaDisplayText() {
  if (ComponentState().Contains(csDesigning) && !DataLink()->LinkIsActive()) return Name();
  // A paint copy draws the field's own value, as the editor's text may belong to a different
  // record.
  if (controlState_.Contains(csPaintCopy) && Field()) {
    if (Field()->IsNull()) return AnsiString();
    const TDateTime d = Field()->AsDateTime();
    return IsMasked() ? FormatDateTime(displayFormat_, d) : DateTimeToStr(d);
  }
  return EditText();
}

void TCustomDBDateTimeEditEh::MatchMRUItem(const AnsiString& ItemText, bool& Accept) {
  // Trailing blanks and date separators are the unfilled rest of the mask. "12/  /    " is cut to
  // "12" and matches items that begin with it.
  AnsiString t = Text();
  while (!t.empty() && (t.back() == ' ' || t.back() == FormatSettings().DateSeparator)) t.pop_back();
  Accept = LocaleCompareText(ItemText.substr(0, t.size()), t) == 0;
}

// ---------------------------------------------------------------------------------
// Stepping and keys

void TCustomDBDateTimeEditEh::StepElementAtCaret(bool Up) {
  // SelStart is 0-based and StepElementText works 1-based, hence the + 1 here and the - 1 in
  // SetSel. Selecting the stepped element keeps the next key press on it.
  int p = SelStart() + 1, l = SelLength();
  const AnsiString stepped = StepElementText(EditText(), stepLayout_, Up, p, l);
  // Put in as typed text: the change operation reads the value back and fires OnChange.
  TCustomDBEditEh::PutText(stepped);
  SetSel(p - 1, p - 1 + l);
}

// Up and Down step the element at the caret; Left and Right collapse a selection of several
// characters. In both cases OnKeyDown and then the grid's holder see the key first, and either can
// stop the action by setting Key to 0.
void TCustomDBDateTimeEditEh::KeyDown(Word& Key, TShiftState Shift) {
  if (IsMasked()) {
    const bool plain = Shift.Empty();
    if ((Key == VK_UP || Key == VK_DOWN) && plain && !ReadOnly()) {
      if (OnKeyDown) OnKeyDown(this, Key, Shift);
      if (Key == 0) return;
      if (InplaceMode() && Holder()) Holder()->HolderKeyDown(this, Key, Shift);
      if (Key == 0) return;
      if (DataLink()->BeginEditing()) StepElementAtCaret(Key == VK_UP);
    } else if ((Key == VK_LEFT || Key == VK_RIGHT) && plain && SelLength() > 1) {
      if (OnKeyDown) OnKeyDown(this, Key, Shift);
      if (Key == 0) return;
      if (InplaceMode() && Holder()) Holder()->HolderKeyDown(this, Key, Shift);
      if (Key == 0) return;
      const int s = SelStart(), n = SelLength();
      // Left goes to the first selected character and Right to the last: with positions 3 and 4
      // selected, Right gives 3 + 2 - 1 = 4.
      SetMaskCursor(Key == VK_LEFT ? s : s + n - 1);
    }
  }
  EditKeyDown(Key, Shift);
}

// Selects the element after the next separator. In "DD/MM/YYYY" with the caret at 1, the separator
// is at index 2, p becomes 4 and the month is selected. With no separator ahead p stays 1, so the
// first element is selected.
void TCustomDBDateTimeEditEh::JumpToNextElement() {
  const int len = static_cast<int>(stepLayout_.size());
  int caret = SelStart();
  // A separator typed right after a complete element (the mask has already moved past
  // its separator) goes to the element after that separator.
  if (caret > 0 && caret <= len && IsSeparator(stepLayout_[static_cast<size_t>(caret - 1)])) --caret;
  int p = 1;
  for (int i = caret; i < len; ++i)
    if (IsSeparator(stepLayout_[static_cast<size_t>(i)])) {
      p = i + 2;  // the element's second character, 1-based
      break;
    }
  // An empty layout makes p 0, which the tests of p >= 1 below catch.
  if (p > len) p = len;
  if (p >= 1 && IsSeparator(stepLayout_[static_cast<size_t>(p - 1)]) && p < len) ++p;
  const int e = p >= 1 ? ElementOf(stepLayout_[static_cast<size_t>(p - 1)]) : -1;
  if (e < 0) return;
  const TDateTimeElementPosEh& el = elements_[static_cast<size_t>(e)];
  SetSel(el.Start - 1, el.Start - 1 + el.Length);
}

void TCustomDBDateTimeEditEh::KeyPress(char& Key) {
  if (calendarDropped_ && (Key == 13 || Key == 27)) {
    FinishDropDown(Key == 13);
    Key = 0;
    return;
  }
  // The inherited handler may clear Key, so the typed character is kept for the separator test.
  const char typed = Key;
  TCustomDBEditEh::KeyPress(Key);
  const TFormatSettings& fs = FormatSettings();
  // The masked edit has refused the separator in a digit's place; it moves on instead.
  if (IsMasked() && typed != 0 && (typed == fs.DateSeparator || typed == fs.TimeSeparator)) {
    JumpToNextElement();
    Key = 0;
  }
}

void TCustomDBDateTimeEditEh::DropDownFromButton(bool LowerHalf) {
  if (UpDownMainButton()) {
    // The upper half of the button steps up and the lower half down, with the same conditions as
    // the arrow keys.
    if (IsMasked() && !ReadOnly() && DataLink()->BeginEditing()) StepElementAtCaret(!LowerHalf);
    return;
  }
  TCustomDBEditEh::DropDownFromButton(LowerHalf);
}

// ---------------------------------------------------------------------------------
// Calendar

TPopupMonthCalendarEh* TCustomDBDateTimeEditEh::CalendarControl() {
  // Created at the first drop and kept for later ones. It is made invisible before it gets a
  // parent and a handle, so that it does not show ahead of being placed.
  if (!calendar_) {
    calendar_ = new TPopupMonthCalendarEh(this);
    calendar_->SetVisible(false);
    calendar_->SetParent(this);
    calendar_->HandleNeeded();
    ShowWindow(calendar_->Handle(), SW_HIDE);
  }
  return calendar_;
}

bool TCustomDBDateTimeEditEh::IsCalendarWindow(HWND Window) {
  // Child windows count too, since the focus may sit in a window inside the calendar. The test
  // does not create a calendar that does not exist yet.
  return calendar_ && calendar_->HandleAllocated() && Window &&
         (Window == calendar_->Handle() || IsChild(calendar_->Handle(), Window));
}

void TCustomDBDateTimeEditEh::OpenDropDown() {
  TCustomDBEditEh::OpenDropDown();
  if (calendarDropped_) return;
  if (OnDropDown) OnDropDown(this);
  TPopupMonthCalendarEh* c = CalendarControl();
  // The calendar gets the whole day without the time, or today when there is no value.
  c->SetDate(value_.IsNull() ? Date() : TDateTime(std::floor(static_cast<double>(value_.AsDateTime()))));
  const TPoint p = PlaceDropDownForControl(this, c, UseRightToLeftAlignment() ? daRight : daLeft);
  // The calendar is shown without activation, so the focus remains in the editor and WndProc has
  // to pass the navigation keys on.
  SetWindowPos(c->Handle(), HWND_TOP, p.X, p.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  c->SetVisible(true);
  calendarDropped_ = true;
  SetDroppedDown(true);
}

void TCustomDBDateTimeEditEh::FinishDropDown(bool Accept) {
  if (!calendarDropped_) return;
  // Cleared first, because the messages and the focus change below can lead back here, and a
  // second call must return at once.
  calendarDropped_ = false;
  if (HWND cap = GetCapture()) SendMessageA(cap, WM_CANCELMODE, 0, 0);
  // The focus has to leave the calendar before its window is hidden.
  if (IsCalendarWindow(GetFocus())) SetFocus();
  SetWindowPos(calendar_->Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  calendar_->SetVisible(false);
  SetDroppedDown(false);
  TCustomDBEditEh::FinishDropDown(Accept);
  if (HandleAllocated())
    PostMessageA(Handle(), WM_DROPDOWNCLOSED_EH, static_cast<WPARAM>(ButtonControl(0) ? ButtonControl(0)->Tag() : 0),
                 0);
  if (Accept && !ReadOnly() && DataLink()->BeginEditing()) {
    Variant v = value_;
    TDateTime d = calendar_->Date();
    // The picked day keeps the value's time of day.
    if (!v.IsNull()) {
      const double t = static_cast<double>(v.AsDateTime());
      d = TDateTime(std::floor(static_cast<double>(d)) + (t - std::floor(t)));
    }
    MergeParts(SplitDateTime(VarFromDateTime(d)), elements_, v, true);
    StoreValue(v);
    if (HandleAllocated() && Focused()) SelectAll();
  }
  // Fires after a cancel as well, and after an accepted day has been stored, so a handler sees the
  // new value.
  if (OnCloseUp) OnCloseUp(this, Accept);
}

void TCustomDBDateTimeEditEh::HandleButtonMouseMove(TObject* Sender, TShiftState, int X, int Y) {
  if (!calendarDropped_ || Sender != ButtonControl(0)) return;
  auto* b = static_cast<TControl*>(Sender);
  // Capture means that the mouse button is still held down from the press on the edit button; a
  // plain move over the button is ignored.
  if (!b->MouseCapture()) return;
  const TPoint p = calendar_->ScreenToClient(b->ClientToScreen(TPoint(X, Y)));
  const TRect cr = calendar_->ClientRect();
  if (!PtInRect(&cr, POINT(p.X, p.Y))) return;
  // A drag from the button into the calendar goes on as a press in it.
  b->Perform(WM_CANCELMODE, 0, 0);
  SendMessageA(calendar_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
}

// While the calendar is open, navigation keys go to it although the editor has the focus. Home and
// End need Ctrl, and other keys such as Enter and Esc continue to the editor, where KeyPress
// closes the calendar.
void TCustomDBDateTimeEditEh::WndProc(TMessage& M) {
  if (calendarDropped_ && (M.Msg == WM_KEYDOWN || M.Msg == WM_SYSKEYDOWN || M.Msg == WM_CHAR)) {
    const WPARAM k = M.WParam;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (k == VK_PRIOR || k == VK_NEXT || k == VK_UP || k == VK_DOWN || ((k == VK_END || k == VK_HOME) && ctrl) ||
        k == VK_LEFT || k == VK_RIGHT) {
      SendMessageA(calendar_->Handle(), M.Msg, M.WParam, M.LParam);
      return;
    }
  }
  TCustomDBEditEh::WndProc(M);
}

void TCustomDBDateTimeEditEh::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENTER:
      // The locale's short date may have changed since the last visit, so the year width is
      // checked before the inherited handling of the entry.
      DetectFourDigitYear();
      TCustomDBEditEh::Dispatch(M);
      break;
    default: TCustomDBEditEh::Dispatch(M);
  }
}

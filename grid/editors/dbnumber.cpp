/*
 * Edits a number as text, keeping the parsed number in value_ beside what the edit shows.
 * FieldDataChanged brings a value from the link into StoreValue, which formats it for display or
 * for editing. Typing goes the other way: CharAllowed filters the key, then Change regroups the
 * text and ParseEditText sets value_, which PostEditorValue hands to the link. Text written by the
 * code itself goes through SetGuardedText, whose flag keeps Change from parsing it again. Stepping
 * and the calculator also end in StoreValue, so value and text change together.
 */
#include "grid/editors/dbnumbereh.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/win/winuser.h"

#include <cmath>
#include <limits>

// Makes typed or formatted text fit for parsing. With ',' for decimals and '.' for thousands,
// "1.234,5" becomes "1234,5"; with a space for thousands, "1 234.5" also becomes "1234,5". If both
// separators are the same character nothing is removed, as the decimal mark would be lost.
AnsiString NormalizeNumberText(const AnsiString& Text) {
  const TFormatSettings& fs = FormatSettings();
  AnsiString s = Trim(Text);
  if (fs.DecimalSeparator != fs.ThousandSeparator) {
    AnsiString r;
    for (char c : s)
      if (c != fs.ThousandSeparator) r += c;
    s = r;
  }
  for (char& c : s) {
    if (c == '.' && fs.DecimalSeparator != '.' && fs.ThousandSeparator != '.') c = fs.DecimalSeparator;
    else if (c == ',' && fs.DecimalSeparator != ',' && fs.ThousandSeparator != ',') c = fs.DecimalSeparator;
  }
  return s;
}

// Keeps the digit places, comma and point of the first section and drops literals and everything
// after the first semicolon. "$#,##0.00;($#,##0.00)" gives "#,##0.00", so the text being edited
// holds no symbols the parser would refuse.
AnsiString DeriveEditFormat(const AnsiString& DisplayFormat) {
  AnsiString out;
  char closer = 0;
  int exponentZeros = 0;
  const AnsiString& f = DisplayFormat;
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (closer) {
      if (c == closer) closer = 0;
      else if (c == '"' || c == '\'') closer = c;
      continue;
    }
    if (c == '"' || c == '\'') {
      closer = c;
      continue;
    }
    if (c == ';') break;
    // The first zero of an exponent ("E+0") is not a digit of the edited number.
    if (c == '0' && i >= 2 && f[i - 1] == '+' && (f[i - 2] == 'E' || f[i - 2] == 'e')) {
      if (++exponentZeros > 4) break;
      continue;
    }
    if (c == '#' || c == '0' || c == ',' || c == '.') out += c;
  }
  return out;
}

// ---------------------------------------------------------------------------------
// Construction and properties

TCustomDBNumberEditEh::TCustomDBNumberEditEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {
  // Keeps the component's name from being put into the text, where it would not be a number.
  controlStyle_.Exclude(csSetCaption);
  SetMaxLength(0);
  InstallEditButton();
  FieldDataChanged();
}

TEditButtonEh* TCustomDBNumberEditEh::NewEditButton() { return new TDropDownEditButtonEh(this); }

TAlignment TCustomDBNumberEditEh::FieldAlignment() {
  return Field() ? TCustomDBEditEh::FieldAlignment() : taRightJustify;
}

void TCustomDBNumberEditEh::SetDecimalPlaces(unsigned Value) {
  if (decimalPlaces_ == Value) return;
  decimalPlaces_ = Value;
  ReloadFromLink();
  Invalidate();
}

AnsiString TCustomDBNumberEditEh::DisplayFormat() {
  // The flag decides, not the content: a format assigned as empty still hides the one of the
  // field. Currency and the two limits follow the same pattern.
  if (displayFormatAssigned_) return displayFormat_;
  TField* f = Field();
  if (auto* n = dynamic_cast<TNumericField*>(f)) return n->DisplayFormat();
  if (auto* d = dynamic_cast<TDateTimeField*>(f)) return d->DisplayFormat();
  if (auto* a = dynamic_cast<TAggregateField*>(f)) return a->DisplayFormat();
  return AnsiString();
}

void TCustomDBNumberEditEh::SetDisplayFormat(const AnsiString& Value) {
  if (displayFormatAssigned_ && displayFormat_ == Value) return;
  displayFormat_ = Value;
  displayFormatAssigned_ = true;
  Invalidate();
  ReloadFromLink();
}

bool TCustomDBNumberEditEh::Currency() {
  if (currencyAssigned_) return currency_;
  TField* f = Field();
  if (auto* x = dynamic_cast<TFloatField*>(f)) return x->Currency();
  if (auto* x = dynamic_cast<TBCDField*>(f)) return x->Currency();
  if (auto* x = dynamic_cast<TFMTBCDField*>(f)) return x->Currency();
  if (auto* x = dynamic_cast<TAggregateField*>(f)) return x->Currency();
  return false;
}

void TCustomDBNumberEditEh::SetCurrency(bool Value) {
  if (currencyAssigned_ && currency_ == Value) return;
  currency_ = Value;
  currencyAssigned_ = true;
  Invalidate();
  ReloadFromLink();
}

// With no assigned limit and no field of a known type the answer is 0. ClampAndRound reads 0 for
// both limits as no limit at all.
long double TCustomDBNumberEditEh::MinValue() {
  if (minAssigned_) return minValue_;
  TField* f = Field();
  if (auto* x = dynamic_cast<TIntegerField*>(f)) return static_cast<long double>(x->MinValue());
  if (auto* x = dynamic_cast<TFloatField*>(f)) return x->MinValue();
  if (auto* x = dynamic_cast<TBCDField*>(f)) return x->MinValue().ToDouble();
  return 0;
}

long double TCustomDBNumberEditEh::MaxValue() {
  if (maxAssigned_) return maxValue_;
  TField* f = Field();
  if (auto* x = dynamic_cast<TIntegerField*>(f)) return static_cast<long double>(x->MaxValue());
  if (auto* x = dynamic_cast<TFloatField*>(f)) return x->MaxValue();
  if (auto* x = dynamic_cast<TBCDField*>(f)) return x->MaxValue().ToDouble();
  return 0;
}

void TCustomDBNumberEditEh::SetMinValue(long double Value) {
  if (minAssigned_ && minValue_ == Value) return;
  minValue_ = Value;
  if (!ComponentState().Contains(csLoading) && IsUnbound()) CommitToField(this);
  minAssigned_ = true;
}

void TCustomDBNumberEditEh::SetMaxValue(long double Value) {
  if (maxAssigned_ && maxValue_ == Value) return;
  maxValue_ = Value;
  if (!ComponentState().Contains(csLoading) && IsUnbound()) CommitToField(this);
  maxAssigned_ = true;
}

void TCustomDBNumberEditEh::RecomputeEditFormat() {
  const AnsiString f = DisplayFormat();
  // The default number format steps in only for a currency without a display format; otherwise the
  // edit format is derived, and may come out empty.
  editFormat_ = !f.empty() || !Currency() ? DeriveEditFormat(f) : DefaultNumberDisplayFormat();
}

void TCustomDBNumberEditEh::DefineProperties(TFiler* Filer) {
  TCustomDBEditEh::DefineProperties(Filer);
  DefineValueProperty(Filer);
}

void TCustomDBNumberEditEh::Publish(TPublisher<TCustomDBNumberEditEh>& p) {
  // Values that come from the field are not saved with the form: currency, the display format and
  // both limits are stored only once they have been assigned.
  p.Prop("currency", &TCustomDBNumberEditEh::Currency, &TCustomDBNumberEditEh::SetCurrency).Stored([](TObject* o) {
    return static_cast<TCustomDBNumberEditEh*>(o)->CurrencyAssigned();
  });
  p.Prop("DecimalPlaces", &TCustomDBNumberEditEh::DecimalPlaces, &TCustomDBNumberEditEh::SetDecimalPlaces).Default(2);
  p.Prop("DisplayFormat", &TCustomDBNumberEditEh::DisplayFormat, &TCustomDBNumberEditEh::SetDisplayFormat)
      .Stored([](TObject* o) { return static_cast<TCustomDBNumberEditEh*>(o)->DisplayFormatAssigned(); });
  p.Prop("Increment", &TCustomDBNumberEditEh::Increment, &TCustomDBNumberEditEh::SetIncrement).Stored([](TObject* o) {
    return static_cast<TCustomDBNumberEditEh*>(o)->Increment() != 1;
  });
  p.Prop("MaxValue", &TCustomDBNumberEditEh::MaxValue, &TCustomDBNumberEditEh::SetMaxValue).Stored([](TObject* o) {
    return static_cast<TCustomDBNumberEditEh*>(o)->MaxValueAssigned();
  });
  p.Prop("MinValue", &TCustomDBNumberEditEh::MinValue, &TCustomDBNumberEditEh::SetMinValue).Stored([](TObject* o) {
    return static_cast<TCustomDBNumberEditEh*>(o)->MinValueAssigned();
  });
  p.Prop("PasswordChar", &TCustomDBEditEh::PasswordChar, &TCustomDBEditEh::SetPasswordChar).Default(0);
  // Stored under its name by the editor's own rule while unbound; a text naming it reads
  // through this.
  p.Prop("Value", &TCustomDBEditEh::Value, &TCustomDBEditEh::SetValue).Stored(false);
}

// ---------------------------------------------------------------------------------
// Value and text

void TCustomDBNumberEditEh::FormatValueText(AnsiString& Text) {
  if (value_.IsNull()) {
    Text.clear();
    return;
  }
  const double v = value_.AsDouble();
  const AnsiString f = DisplayFormat();
  if (!f.empty()) Text = FormatFloat(f, v);
  else if (Currency())
    Text = FloatToStrF(std::round(static_cast<long double>(v) * 10000) / 10000, ffCurrency, 18,
                       FormatSettings().CurrencyDecimals);
  else Text = FloatToStr(v);
}

long double TCustomDBNumberEditEh::ClampAndRound(long double X) {
  // The range that is reported is the range that holds: a field's limits too.
  const long double lo = MinValue(), hi = MaxValue();
  // Two limits in order bound both sides. When the minimum is above the maximum, a limit of 0
  // counts as absent: 5 and 0 is a lower bound only, so 3 becomes 5; 0 and -1 is an upper bound
  // only, so 4 becomes -1. Equal limits restrict nothing.
  if (lo < hi) {
    X = std::clamp(X, lo, hi);
  } else if (lo > hi) {
    if (hi == 0 && X < lo) X = lo;
    if (lo == 0 && X > hi) X = hi;
  }
  if (decimalPlaces_ > 37) return X;
  // Shifts the decimals to be kept in front of the point, rounds and shifts back: with two places
  // 3.14159 becomes 314.159, then 314, then 3.14.
  long double scale = 1;
  for (unsigned i = 0; i < decimalPlaces_; ++i) scale *= 10;
  const long double scaled = X * scale;
  // Beyond the 64-bit range a value has no decimals left to round.
  if (std::fabs(scaled) >= 9.2e18L) return X;
  return static_cast<long double>(Round(scaled)) / scale;
}

// Calls the inherited PutText on purpose: the one of this class would parse the text and come back
// through StoreValue. The flag is lowered even if setting the text throws.
void TCustomDBNumberEditEh::SetGuardedText(const AnsiString& Text) {
  textGuard_ = true;
  auto done = Finally([&] { textGuard_ = false; });
  TCustomDBEditEh::PutText(Text);
}

// Separators appear to the left of the caret, so its distance from the end is kept. With the caret
// before the last digit of "12345" that distance is 1, and in "12,345" it lands before the 5
// again. An empty text or a lone minus is left as it is so a number can be started.
void TCustomDBNumberEditEh::ApplyGroupedText(const AnsiString& Text) {
  AnsiString t = Text;
  if (!(t.empty() || t == "-")) t = GroupThousands(NormalizeNumberText(t), editFormat_.find(',') != AnsiString::npos);
  const AnsiString current = EditText();
  if (t == current) return;
  const int fromEnd = static_cast<int>(current.size()) - SelStart();
  SetGuardedText(t);
  if (HandleAllocated() && Focused() && !ComponentState().Contains(csDesigning)) {
    const int pos = std::max(0, static_cast<int>(t.size()) - fromEnd);
    SetSelStart(pos);
  }
}

void TCustomDBNumberEditEh::StoreValue(const Variant& Value) {
  if (Value.IsNull() || Value.IsEmpty()) {
    // The value first: emptying the text fires OnChange, which reads it.
    value_ = Null();
    SetGuardedText("");
    return;
  }
  // The number is stored as given; a caller that wants the limits and decimals applied runs
  // ClampAndRound first, as StepValue does.
  value_ = Variant(Value.AsDouble());
  DataLink()->MarkModified();
  // The plain edit format is shown only while the user can really edit; otherwise the text takes
  // the full display format.
  if (FocusedFlag() && DataLink()->CanModifyValue()) {
    const double v = value_.AsDouble();
    ApplyGroupedText(editFormat_.empty() ? FloatToStr(v) : FormatFloat(editFormat_, v));
  } else {
    AnsiString t;
    FormatValueText(t);
    SetGuardedText(t);
  }
}

// Text that is not a number makes StrToFloat throw before StoreValue is reached, so the old value
// stays.
void TCustomDBNumberEditEh::PutText(const AnsiString& Text) {
  if (Text.empty()) StoreValue(Null());
  else StoreValue(Variant(static_cast<double>(StrToFloat(NormalizeNumberText(Text)))));
}

// Returns false only for text that is no number, and value_ is then null. A lone sign counts as
// zero. The limits act on value_ and not on the text: typing 250 with limits 1 and 100 gives the
// value 100 while the text still reads 250.
bool TCustomDBNumberEditEh::ParseEditText() {
  const AnsiString s = NormalizeNumberText(EditText());
  if (s.empty()) {
    value_ = Null();
    SetGuardedText("");
    return true;
  }
  if (s == "+" || s == "-") {
    value_ = Variant(static_cast<double>(ClampAndRound(0)));
    return true;
  }
  long double v;
  // A text left half-way ("1E" after a deletion) has no value yet.
  if (!TextToFloat(s, v)) {
    value_ = Null();
    return false;
  }
  value_ = Variant(static_cast<double>(ClampAndRound(v)));
  return true;
}

// The text is parsed before the inherited Change, so that what follows there reads the new value.
void TCustomDBNumberEditEh::Change() {
  if (!textGuard_) {
    ApplyGroupedText(EditText());
    ParseEditText();
  }
  TCustomDBEditEh::Change();
}

// Builds the text the key would produce, with the selection replaced, and judges that as a whole.
// The selection is clamped to the text so the cuts stay in range.
bool TCustomDBNumberEditEh::CharAllowed(char Ch) {
  const AnsiString text = EditText();
  const int s = std::clamp(SelStart(), 0, static_cast<int>(text.size()));
  const int n = std::clamp(SelLength(), 0, static_cast<int>(text.size()) - s);
  const AnsiString t =
      NormalizeNumberText(text.substr(0, static_cast<size_t>(s)) + Ch + text.substr(static_cast<size_t>(s + n)));
  const size_t p = t.find(FormatSettings().DecimalSeparator);
  if (p != AnsiString::npos) {
    // Decimals are counted up to an exponent, so "1.25E3" has two. With two places allowed, a 7
    // typed at the end of "1.25" is refused.
    const size_t e = t.find_first_of("Ee", p);
    const size_t decimals = e == AnsiString::npos ? t.size() - p - 1 : e - p;
    if (decimals > decimalPlaces_) return false;
  }
  if (t.empty()) return true;
  long double v;
  if (!NumberTextToFloat(t, v)) return false;
  // A minus is refused only when the range rules out negative numbers. With both limits 0 there is
  // no range, and it is let through.
  if ((v < 0 || t[0] == '-') && MinValue() >= 0 && MaxValue() > 0) return false;
  return true;
}

void TCustomDBNumberEditEh::FieldDataChanged() {
  // Comes first because StoreValue formats with it.
  RecomputeEditFormat();
  if (TField* f = Field()) {
    // The alignment is a style fixed when the window is made, so a field that aligns differently
    // needs a new window.
    if (!AlignmentAssigned() && f->Alignment() != windowAlignment_ && HandleAllocated()) RecreateWnd();
    StoreValue(f->Value());
  } else if (IsUnbound()) {
    StoreValue(DataLink()->UnboundValue);
  } else {
    StoreValue(Null());
  }
  RefreshReadOnlyState();
  // Loading a value is not an edit by the user, so the mark is cleared after the text has been
  // set.
  SetModified(false);
}

void TCustomDBNumberEditEh::PostEditorValue() { DataLink()->WriteValue(Value()); }

void TCustomDBNumberEditEh::CreateParams(TCreateParams& Params) {
  TCustomDBEditEh::CreateParams(Params);
  // Kept before mirroring, since FieldDataChanged compares it with the field's own alignment.
  windowAlignment_ = Alignment();
  TAlignment a = windowAlignment_;
  if (UseRightToLeftReading() && a != taCenter) a = a == taLeftJustify ? taRightJustify : taLeftJustify;
  Params.Style &= ~static_cast<DWORD>(ES_LEFT | ES_RIGHT | ES_CENTER);
  Params.Style |= a == taRightJustify ? ES_RIGHT : a == taCenter ? ES_CENTER : ES_LEFT;
}

// ---------------------------------------------------------------------------------
// Keys and stepping

void TCustomDBNumberEditEh::StepValue(bool Up) {
  // An increment of 0 switches stepping off. The result is held in range: 99.5 plus 1 with limits
  // 0 and 100 gives 100.
  if (increment_ == 0 || !EditCanModify()) return;
  long double v;
  // Down from no value goes below zero, as Down from zero does.
  if (value_.IsNull()) v = Up ? increment_ : -increment_;
  else v = static_cast<long double>(value_.AsDouble()) + (Up ? increment_ : -increment_);
  StoreValue(Variant(static_cast<double>(ClampAndRound(v))));
  if (HandleAllocated() && Focused()) SelectAll();
}

void TCustomDBNumberEditEh::KeyDown(Word& Key, TShiftState Shift) {
  TCustomDBEditEh::KeyDown(Key, Shift);
  if (ReadOnly() || (Key != VK_UP && Key != VK_DOWN)) return;
  StepValue(Key == VK_UP);
  // Clearing the key keeps the edit from also moving its caret.
  Key = 0;
}

void TCustomDBNumberEditEh::KeyPress(char& Key) {
  if (calcDropped_ && (Key == 13 || Key == 27)) {
    FinishDropDown(Key == 13);
    Key = 0;
    return;
  }
  const TFormatSettings& fs = FormatSettings();
  if (Key == 8 && SelLength() == 0 && SelStart() > 0 &&
      EditText()[static_cast<size_t>(SelStart() - 1)] == fs.ThousandSeparator) {
    // Backspace passes over a thousand separator instead of deleting it.
    SetSelStart(SelStart() - 1);
    Key = 0;
    return;
  }
  TCustomDBEditEh::KeyPress(Key);
  // Either key gives the decimal separator in use, so the point on a keypad works under any
  // regional setting. Codes below 32 skip the check that follows, which keeps Backspace working.
  if (Key == '.' || Key == ',') Key = fs.DecimalSeparator;
  if (static_cast<unsigned char>(Key) >= 32 && !CharAllowed(Key)) Key = 0;
  if (Key == 27) {
    DataLink()->Reset();
    Key = 0;
  }
}

void TCustomDBNumberEditEh::DropDownFromButton(bool LowerHalf) {
  if (UpDownMainButton()) {
    if (!ReadOnly()) StepValue(!LowerHalf);
    return;
  }
  TCustomDBEditEh::DropDownFromButton(LowerHalf);
}

void TCustomDBNumberEditEh::WMPaste(TMessage& M) {
  // Read before the inherited paste replaces it. Calling the base Dispatch by name also avoids
  // coming back here for the same message.
  const AnsiString kept = EditText();
  bool ok = false;
  try {
    TCustomDBEditEh::Dispatch(M);
    ok = ParseEditText();
  } catch (const Exception&) {
    ok = false;
  }
  if (ok) return;
  // A pasted text that is not a number leaves the previous one, selected.
  SetGuardedText(kept);
  // The failed attempt may have left value_ null, so the restored text is parsed again to bring
  // the number back.
  ParseEditText();
  SelectAll();
  if (CanFocus()) SetFocus();
}

// ---------------------------------------------------------------------------------
// Calculator

TPopupCalculatorEh* TCustomDBNumberEditEh::EnsureCalculator() {
  if (!calculator_) {
    calculator_ = new TPopupCalculatorEh(this);
    calculator_->SetVisible(false);
    calculator_->SetParent(this);
    if (HandleAllocated()) calculator_->HandleNeeded();
  }
  return calculator_;
}

void TCustomDBNumberEditEh::OpenDropDown() {
  TCustomDBEditEh::OpenDropDown();
  if (calcDropped_) return;
  // Fires before the calculator takes its starting value, so a handler may still change the
  // number. A null value starts the calculator at 0.
  if (OnDropDown) OnDropDown(this);
  TPopupCalculatorEh* c = EnsureCalculator();
  c->SetDropValue(value_.IsNull() ? Variant(0.0) : value_);
  c->SetFlatLook(Flat());
  const TPoint p = PlaceDropDownForControl(this, c, UseRightToLeftAlignment() ? daRight : daLeft);
  SetWindowPos(c->Handle(), HWND_TOP, p.X, p.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  c->SetVisible(true);
  calcDropped_ = true;
  SetDroppedDown(true);
  if (HandleAllocated()) {
    // Hiding the caret is cumulative on the platform, so each call here needs the ShowCaret in
    // FinishDropDown.
    HideCaret(Handle());
    SetSelLength(0);
  }
}

void TCustomDBNumberEditEh::FinishDropDown(bool Accept) {
  if (!calcDropped_) return;
  if (HWND cap = GetCapture()) SendMessageA(cap, WM_CANCELMODE, 0, 0);
  SetWindowPos(calculator_->Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  calculator_->SetVisible(false);
  if (HandleAllocated()) ShowCaret(Handle());
  // Both flags are lowered before the value is stored and before OnCloseUp, so code run from there
  // sees the calculator closed. The closing message is posted, not sent, and arrives after this
  // method has returned.
  calcDropped_ = false;
  SetDroppedDown(false);
  TCustomDBEditEh::FinishDropDown(Accept);
  if (HandleAllocated())
    PostMessageA(Handle(), WM_DROPDOWNCLOSED_EH, static_cast<WPARAM>(ButtonControl(0) ? ButtonControl(0)->Tag() : 0),
                 0);
  if (Accept && !ReadOnly() && DataLink()->BeginEditing()) {
    const Variant v = calculator_->GetDropValue();
    // The calculator's error hands back an error value, which leaves the value as it is.
    if (v.VType() >= varSmallint && v.VType() <= varCurrency) StoreValue(v);
    if (HandleAllocated() && Focused()) SelectAll();
  }
  if (OnCloseUp) OnCloseUp(this, Accept);
}

void TCustomDBNumberEditEh::WndProc(TMessage& M) {
  if (calcDropped_ && (M.Msg == WM_KEYDOWN || M.Msg == WM_SYSKEYDOWN || M.Msg == WM_CHAR)) {
    const WPARAM k = M.WParam;
    // The arrow key codes 37 to 40 are also the characters '%' to '(', so they count as arrows
    // only in key messages. Arrows and Escape are not passed to the calculator; Escape reaches
    // KeyPress, which closes it without accepting.
    const bool arrow = M.Msg != WM_CHAR && k >= VK_LEFT && k <= VK_DOWN;
    // Digits, operators, Backspace and Enter work the calculator.
    if ((k == 8 || k == 13 || (k >= 32 && k <= 126)) && !arrow) {
      SendMessageA(calculator_->Handle(), M.Msg, M.WParam, M.LParam);
      return;
    }
  }
  TCustomDBEditEh::WndProc(M);
}

void TCustomDBNumberEditEh::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_PASTE: WMPaste(M); break;
    default: TCustomDBEditEh::Dispatch(M);
  }
}

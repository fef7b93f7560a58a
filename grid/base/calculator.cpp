/*
 * A four-function calculator control and its drop-down variant. Typed characters and button clicks
 * meet in HandleCalculatorKey, which edits the display text, the current operand, or applies the
 * pending operator_ to operand_ and that text. status_ tells whether the next digit starts a new
 * number, continues one, or is refused after an error. The layout is read from a component
 * resource and scaled to the screen font before the control sizes itself. The popup adds closing
 * through its owner, with Enter accepting when the equal button reads "Ok".
 */
#include "grid/base/calculator.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// The key of each button Tag; entries 0 and 12 carry no action.
const char kButtonKeys[24] = {'\0', '7', '8', '9', '/', 'S', 'C',  '4', '5', '6', '*', '%',
                              '\0', '1', '2', '3', '-', 'R', '\b', '0', 'I', '.', '+', '='};

// Bounds both the typed length and the digits that ShowValue prints.
constexpr int kMaxDigits = 15;
const char* const kErrorText = "Error";
const char* const kOkCaption = "Ok";
const char* const kEqualCaption = "=";

// Answers an empty string when the clipboard has no text or cannot be opened.
AnsiString ClipboardText() {
  AnsiString text;
  if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_TEXT))
    if (auto* p = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(h)))) {
      // The memory belongs to the clipboard, so the text is copied out before the clipboard is
      // closed.
      text = p;
      GlobalUnlock(static_cast<HGLOBAL>(h));
    }
  CloseClipboard();
  return text;
}

void SetClipboardText(const AnsiString& Text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // SetClipboardData wants movable memory and on success takes it over, so it is not freed here.
  // The extra byte holds the terminating zero.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, Text.size() + 1);
  if (auto* p = static_cast<char*>(GlobalLock(mem))) {
    std::memcpy(p, Text.c_str(), Text.size() + 1);
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
  }
  CloseClipboard();
}

bool IsOperatorKey(char K) { return K == '\r' || K == '%' || K == '*' || K == '+' || K == '-' || K == '/' || K == '='; }

// The other operator keys, "=", "%" and Enter, leave no operation pending.
bool IsArithmetic(char Op) { return Op == '*' || Op == '+' || Op == '-' || Op == '/'; }

}  // namespace

// The layout resource names these classes, so they must be registered before it is read.
void RegisterCalculatorClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClass(TSpeedButtonEh::StaticClass());
  RegisterClass(TPanel::StaticClass());
  RegisterClass(TLabel::StaticClass());
}

// ---------------------------------------------------------------------------------
// TCalculatorEh

TCalculatorEh::TCalculatorEh(TComponent* AOwner) : TCustomControl(AOwner) {
  // Set before LoadLayout, since the resource may replace it with the resolution of the design.
  pixelsPerInch_ = Screen ? Screen->PixelsPerInch() : 96;
  LoadLayout();
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TSpeedButtonEh*>(Components(i))) {
      b->SetStyle(ebsGlyphEh);
      b->SetActive(true);
    }
  SetAutoSize(true);
  // The bounds look unchanged, but with AutoSize now on SetBounds replaces the width and height by
  // those of CanAutoSize.
  SetBounds(Left(), Top(), Width(), Height());
}

void TCalculatorEh::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AutoSize()) CanAutoSize(AWidth, AHeight);
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCalculatorEh::LoadLayout() {
  RegisterCalculatorClasses();
  DisableAlign();
  // Alignment resumes even if reading the resource throws.
  auto resume = Finally([&] { EnableAlign(); });
  // Cleared so that, after reading, a nonzero value can come from the resource alone; a text
  // height of 0 skips the scaling below.
  designClientWidth_ = designClientHeight_ = designTextHeight_ = 0;
  ReadComponentRes(this, "TCalculatorEh");
  // A component missing from the layout leaves its pointer null, which is why the code tests these
  // pointers before use.
  Panel1_ = dynamic_cast<TPanel*>(FindComponent("Panel1"));
  TextBox_ = dynamic_cast<TLabel*>(FindComponent("TextBox"));
  spEqual_ = dynamic_cast<TSpeedButtonEh*>(FindComponent("spEqual"));
  const int screenPpi = Screen ? Screen->PixelsPerInch() : 96;
  bool scaled = false;
  if (pixelsPerInch_ > 0 && designTextHeight_ > 0) {
    // Keeps the font's physical size: a height of -12 designed at 96 dots per inch becomes -18 at
    // 144.
    if (pixelsPerInch_ != screenPpi) Font()->SetHeight(MulDiv(Font()->Height(), screenPpi, pixelsPerInch_));
    pixelsPerInch_ = screenPpi;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    SIZE sz{};
    GetTextExtentPoint32A(dc, "0", 1, &sz);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int n = sz.cy;
    // The height of "0" in the actual font against the one at design time gives the scale. With 16
    // against 13, a client width of 200 becomes 246.
    if (n != designTextHeight_) {
      ScaleControls(n, designTextHeight_);
      if (scaleClientSize_) {
        designClientWidth_ = MulDiv(designClientWidth_, n, designTextHeight_);
        designClientHeight_ = MulDiv(designClientHeight_, n, designTextHeight_);
      }
      scaled = true;
    }
  }
  if (!scaled) ScaleControls(1, 1);
  scaleClientSize_ = false;
  Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TCalculatorEh::SetBorderStyle(TBorderStyle Value) {
  if (borderStyle_ == Value) return;
  borderStyle_ = Value;
  RecreateWnd();
}

// While the resource is being read the value is just stored, so that LoadLayout can scale it and
// CanAutoSize can add the borders. At other times it sets the client height directly.
void TCalculatorEh::SetDesignClientHeight(int Value) {
  if (ComponentState().Contains(csReading)) {
    designClientHeight_ = Value;
    scaleClientSize_ = true;
  } else {
    SetClientHeight(Value);
  }
}

void TCalculatorEh::SetDesignClientWidth(int Value) {
  if (ComponentState().Contains(csReading)) {
    designClientWidth_ = Value;
    scaleClientSize_ = true;
  } else {
    SetClientWidth(Value);
  }
}

// A stored 0 stands for the resolution of the screen.
int TCalculatorEh::PixelsPerInch() const {
  if (pixelsPerInch_ != 0) return pixelsPerInch_;
  return Screen ? Screen->PixelsPerInch() : 96;
}

void TCalculatorEh::SetPixelsPerInch(int Value) {
  // Accepts 0 or a value above 35; others are ignored.
  if (Value == pixelsPerInch_ || !(Value == 0 || Value > 35)) return;
  if (ComponentState().Contains(csLoading) && pixelsPerInch_ == 0) return;
  pixelsPerInch_ = Value;
}

void TCalculatorEh::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (borderStyle_ == bsSingle) {
    Params.Style |= WS_BORDER;
    // The 3D look swaps the plain border for a sunken client edge, so that the two are not drawn
    // together.
    if (NewStyleControls && Ctl3D()) {
      Params.Style &= ~WS_BORDER;
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    }
  }
}

// Lets the system grow an empty rectangle by the window's borders, so the height left is the top
// and bottom borders together: 4 for a border of 2. CanAutoSize uses the same figure for the
// width.
int TCalculatorEh::BorderExtent() {
  TCreateParams p;
  CreateParams(p);
  RECT r(0, 0, 0, 0);
  AdjustWindowRectEx(&r, p.Style, FALSE, p.ExStyle);
  return r.Bottom - r.Top;
}

// The sizes passed in are overwritten: the control is always its design client size plus borders,
// whatever the caller asks for.
bool TCalculatorEh::CanAutoSize(int& NewWidth, int& NewHeight) {
  NewWidth = BorderExtent() + designClientWidth_ + ExtraBorder();
  NewHeight = BorderExtent() + designClientHeight_ + ExtraBorder();
  return true;
}

AnsiString TCalculatorEh::DisplayText() const { return TextBox_ ? TextBox_->Caption() : AnsiString("0"); }

void TCalculatorEh::SetDisplay(const AnsiString& Text) {
  if (TextBox_) TextBox_->SetCaption(Text);
}

// The error state and a text that is not a number both count as 0.
long double TCalculatorEh::DisplayValue() const {
  if (status_ == csErrorEh) return 0;
  long double v = 0;
  return TryStrToFloat(Trim(DisplayText()), v) ? v : 0;
}

void TCalculatorEh::ShowValue(long double Value) { SetDisplay(FloatToStrF(Value, ffGeneral, kMaxDigits, 0)); }

void TCalculatorEh::Error() {
  status_ = csErrorEh;
  SetDisplay(kErrorText);
}

// "=" as operator_ means that nothing is pending, so the next operator key just takes the display
// as its first operand.
void TCalculatorEh::Clear() {
  status_ = csFreshEh;
  ShowValue(0);
  operator_ = '=';
  operand_ = 0;
}

void TCalculatorEh::UpdateEqualButton() {
  if (!spEqual_) return;
  // "=" whenever a second operand is being typed for a pending operation: a stored
  // operand of 0 is an operand like any other.
  const bool pending = status_ == csEnteringEh && IsArithmetic(operator_);
  // The caption is more than a label: CanEnterClose compares it to decide whether Enter closes the
  // popup.
  spEqual_->SetCaption(pending ? kEqualCaption : kOkCaption);
}

TSpeedButtonEh* TCalculatorEh::ButtonOfKey(char Key) {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TSpeedButtonEh*>(Components(i)))
      if (b->Tag() >= 0 && b->Tag() < 24 && kButtonKeys[b->Tag()] == Key) return b;
  return nullptr;
}

void TCalculatorEh::SpeedButtonClick(TObject* Sender) {
  auto* c = dynamic_cast<TComponent*>(Sender);
  // A tag outside the key table is ignored, and so is one whose entry is '\0'.
  if (!c || c->Tag() < 0 || c->Tag() >= 24) return;
  if (const char k = kButtonKeys[c->Tag()]) HandleCalculatorKey(k);
}

void TCalculatorEh::HandleCalculatorKey(char Key) {
  const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(Key)));
  // After an error nothing but C gets through; Escape as a character is refused as well.
  if (status_ == csErrorEh && k != 'C') return;
  const char sep = FormatSettings().DecimalSeparator;
  if (k == '.' || k == ',') {
    if (status_ == csFreshEh) {
      status_ = csEnteringEh;
      SetDisplay("0");
    }
    const AnsiString d = DisplayText();
    // Either key enters the separator of the current format settings, and a number takes just one.
    if (d.find(sep) == AnsiString::npos) SetDisplay(d + sep);
    return;
  }
  if (k >= '0' && k <= '9') {
    // After a result or an operator the first digit starts a new number. The old one is already in
    // operand_ if an operator was pressed.
    if (status_ == csFreshEh) {
      status_ = csEnteringEh;
      SetDisplay("0");
    }
    AnsiString d = DisplayText();
    // The digit replaces a lone 0, so no leading zeros build up.
    if (d == "0") d.clear();
    // The limit counts characters, so a minus sign gets one extra place. A text with an exponent
    // takes no more digits, since they would change the exponent.
    const size_t limit = d.find('-') != AnsiString::npos ? kMaxDigits + 1 : kMaxDigits;
    if (d.find('E') == AnsiString::npos && d.size() < limit) d += k;
    SetDisplay(d.empty() ? AnsiString("0") : d);
  } else if (k == '\b') {
    if (status_ == csFreshEh) {
      status_ = csEnteringEh;
      SetDisplay("0");
    }
    AnsiString d = DisplayText();
    // Deleting the last digit leaves 0, also for "-5", where a bare minus sign would remain.
    if (d.size() <= 1 || (d.size() == 2 && d[0] == '-')) d = "0";
    else d.pop_back();
    SetDisplay(d);
  } else if (IsOperatorKey(k)) {
    // An operator pressed right after another one skips the calculation and just replaces it: "5 +
    // *" goes on as a multiplication.
    if (status_ == csEnteringEh) {
      // Set before the calculation, so that Error() on a division by zero can replace it.
      status_ = csFreshEh;
      long double r = DisplayValue();
      // A percentage is a share of the first operand for + and -, and a plain hundredth for * and
      // /. "200 + 10 %" turns r into 20 and shows 220; "200 * 10 %" turns r into 0.1 and shows 20.
      if (k == '%') {
        if (operator_ == '*' || operator_ == '/') r /= 100;
        else if (operator_ == '+' || operator_ == '-') r = operand_ * r / 100;
      }
      switch (operator_) {
        case '*': ShowValue(operand_ * r); break;
        case '+': ShowValue(operand_ + r); break;
        case '-': ShowValue(operand_ - r); break;
        case '/':
          if (r == 0) Error();
          else ShowValue(operand_ / r);
          break;
        default: break;
      }
    }
    operator_ = k;
    // Taken from the display after the calculation, so operations chain from left to right: "2 + 3
    // *" stores 5 as the first operand.
    operand_ = DisplayValue();
  } else if (k == 'I') {
    const long double v = DisplayValue();
    // Zero is handled apart to avoid a negative zero.
    ShowValue(v == 0 ? 0 : -v);
  } else if (k == 'R') {
    // As with the operators, the state is set first so that Error() can replace it.
    status_ = csFreshEh;
    const long double v = DisplayValue();
    if (v == 0) Error();
    else ShowValue(1 / v);
  } else if (k == 'S') {
    status_ = csFreshEh;
    const long double v = DisplayValue();
    if (v < 0) Error();
    else ShowValue(std::sqrt(v));
  } else if (k == 3) {
    // Ctrl+C arrives as character 3, and Ctrl+V, below, as 22.
    SetClipboardText(DisplayText());
  } else if (k == 22) {
    const AnsiString text = Trim(ClipboardText());
    long double v;
    // A text that is not a number leaves the display as it is.
    if (!text.empty() && TryStrToFloat(text, v)) ShowValue(v);
    else if (!text.empty()) MessageBeep(0);
  } else if (k == 27 || k == 'C') {
    Clear();
  } else {
    return;
  }
  UpdateEqualButton();
}

void TCalculatorEh::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  // A key that the inherited handler has set to 0 counts as used up.
  if (Key) HandleCalculatorKey(Key);
}

void TCalculatorEh::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // Delete produces no character, so KeyPress does not see it and it is mapped to C here.
  if (Key == VK_DELETE) HandleCalculatorKey('C');
}

bool TCalculatorEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
  // The wheel steps the shown value by 1 and leaves status_ alone; an error stays on display. The
  // answer is true even then, so the wheel message counts as handled.
  if (status_ != csErrorEh) ShowValue(DisplayValue() - 1);
  return true;
}

bool TCalculatorEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
  if (status_ != csErrorEh) ShowValue(DisplayValue() + 1);
  return true;
}

void TCalculatorEh::Dispatch(TMessage& M) { TCustomControl::Dispatch(M); }

void TCalculatorEh::Publish(TPublisher<TCalculatorEh>& p) {
  using C = TCalculatorEh;
  p.Prop("BorderStyle", &C::BorderStyle, &C::SetBorderStyle);
  // Reading gives the real client size, but writing goes through the design setters, so that sizes
  // in the layout are kept for scaling.
  p.Prop("ClientHeight", &TControl::ClientHeight, &C::SetDesignClientHeight);
  p.Prop("ClientWidth", &TControl::ClientWidth, &C::SetDesignClientWidth);
  p.Prop("Color", &TControl::Color, &TControl::SetColor);
  p.Object("Font", &TControl::Font);
  p.Prop("OldCreateOrder", &C::OldCreateOrder, &C::SetOldCreateOrder);
  p.Prop("PixelsPerInch", &C::PixelsPerInch, &C::SetPixelsPerInch);
  p.Prop("TextHeight", &C::TextHeight, &C::SetTextHeight);
  p.Method("SpeedButtonClick", &C::SpeedButtonClick);
}

// ---------------------------------------------------------------------------------
// TPopupCalculatorEh

TPopupCalculatorEh::TPopupCalculatorEh(TComponent* AOwner) : TCalculatorEh(AOwner) {
  controlStyle_.Include(csReplicatable);
  SetCtl3D(true);
  SetParentCtl3D(false);
  SetTabStop(false);
  flat_ = true;
  borderWidth_ = 2;
  // The base constructor sized the control when the overrides and settings of this class were not
  // yet in force, so the size is worked out again.
  SetBounds(Left(), Top(), Width(), Height());
  if (Panel1_) Panel1_->SetControlStyle(Panel1_->ControlStyle() + csOpaque);
}

void TPopupCalculatorEh::CreateParams(TCreateParams& Params) {
  TCalculatorEh::CreateParams(Params);
  // As a popup window it can reach beyond the edges of its parent.
  Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
  if (!Ctl3D()) Params.Style |= WS_BORDER;
  // Assigned, not added, which drops the client edge set by the base class; PaintWindowFrame draws
  // the 3D frame instead.
  Params.ExStyle = WS_EX_TOOLWINDOW;
  Params.WindowClass.style = CS_SAVEBITS;
}

IDropDownOwnerEh* TPopupCalculatorEh::DropDownOwner() { return Supports<IDropDownOwnerEh>(Owner()); }

// True when no calculation is waiting for its second operand; false also when the layout has no
// equal button.
bool TPopupCalculatorEh::CanEnterClose() { return spEqual_ && spEqual_->Caption() == kOkCaption; }

Variant TPopupCalculatorEh::GetDropValue() {
  // An error comes back as an error Variant, so that it is not taken for the value 0.
  if (Status() == csErrorEh) return VarAsError(-1);
  return Variant(static_cast<double>(DisplayValue()));
}

void TPopupCalculatorEh::SetFlatLook(bool Value) {
  if (Value == flat_) return;
  flat_ = Value;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TSpeedButtonEh*>(Components(i))) b->SetFlat(Value);
}

void TPopupCalculatorEh::SetDropValue(const Variant& Value) {
  // Drops a pending operation and leaves the state fresh, so the first digit typed replaces the
  // value. Null and empty values show as 0.
  Clear();
  double v = 0;
  if (!VarIsNull(Value) && !Value.IsEmpty()) v = Value.AsDouble();
  ShowValue(v);
  UpdateEqualButton();
}

void TPopupCalculatorEh::HandleCalculatorKey(char Key) {
  // With "2 + 3" the first Enter finds the caption "=", goes to the base class and shows 5, which
  // turns the caption into "Ok"; the second Enter then closes and accepts.
  if ((Key == '\r' || Key == '=') && CanEnterClose()) {
    if (IDropDownOwnerEh* o = DropDownOwner()) o->CloseUp(true);
    return;
  }
  TCalculatorEh::HandleCalculatorKey(Key);
}

void TPopupCalculatorEh::KeyDown(Word& Key, TShiftState Shift) {
  TCalculatorEh::KeyDown(Key, Shift);
  if (Key != VK_ESCAPE) return;
  // The key is cleared so that Escape does not act further, and the popup closes without
  // accepting.
  Key = 0;
  if (IDropDownOwnerEh* o = DropDownOwner()) o->CloseUp(false);
}

void TPopupCalculatorEh::PaintWindowFrame() {
  // The window DC covers the area outside the client, with its origin at the window's corner,
  // hence a rectangle that starts at 0, 0.
  HDC dc = GetWindowDC(Handle());
  RECT wr;
  GetWindowRect(Handle(), &wr);
  RECT r(0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top);
  FrameRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
  // The dark outer line and the raised edge inside it take one pixel each, which fills the
  // borderWidth_ of 2.
  InflateRect(&r, -1, -1);
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  ReleaseDC(Handle(), dc);
}

void TPopupCalculatorEh::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_WANTSPECIALKEY:
      if (M.WParam == VK_RETURN) {
        // Enter accepts only when nothing is pending, as a typed Enter does.
        HandleCalculatorKey('\r');
        // Marks the key as wanted, so that it is not used for dialog navigation.
        M.Result = 1;
      } else if (M.WParam == VK_ESCAPE) {
        if (IDropDownOwnerEh* o = DropDownOwner()) o->CloseUp(false);
        M.Result = 1;
      } else {
        TCalculatorEh::Dispatch(M);
      }
      break;
    case WM_CLOSEUPREQUEST_EH:
      if (IDropDownOwnerEh* o = DropDownOwner()) o->CloseUp(false);
      break;
    // A click on the popup does not activate it, so the window in use stays active.
    case WM_MOUSEACTIVATE: M.Result = MA_NOACTIVATE; break;
    case WM_GETDLGCODE:
      TCalculatorEh::Dispatch(M);
      M.Result |= DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
      break;
    case CM_CTL3DCHANGED:
      TCalculatorEh::Dispatch(M);
      // Set before RecreateWnd, as the new window asks for its client area through WM_NCCALCSIZE,
      // which uses this width.
      borderWidth_ = Ctl3D() ? 2 : 0;
      RecreateWnd();
      break;
    case WM_NCCALCSIZE: {
      TCalculatorEh::Dispatch(M);
      auto* r = reinterpret_cast<RECT*>(M.LParam);
      // With a nonzero WParam the message carries a larger structure whose first rectangle is the
      // one to adjust; otherwise LParam points to the rectangle itself.
      if (M.WParam) r = &reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0];
      // Done after the base class has taken off its own borders, this keeps room for the frame
      // painted in WM_NCPAINT.
      InflateRect(r, -borderWidth_, -borderWidth_);
      break;
    }
    case WM_NCPAINT:
      TCalculatorEh::Dispatch(M);
      if (Ctl3D()) PaintWindowFrame();
      break;
    default: TCalculatorEh::Dispatch(M);
  }
}

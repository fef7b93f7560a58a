// Labels, group boxes, edits, memos, static texts and scroll bars.
#include "platform/vcl/stdctrls.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

const char* const SScrollBarRange = "Scrollbar property out of range";

// Tests the bits one by one, so flags combine: ODS_SELECTED | ODS_FOCUS gives a set of odSelected
// and odFocused. Bits that have no test here are dropped.
TOwnerDrawState OwnerDrawStateOf(UINT s) {
  TOwnerDrawState r;
  if (s & ODS_SELECTED) r.Include(odSelected);
  if (s & ODS_GRAYED) r.Include(odGrayed);
  if (s & ODS_DISABLED) r.Include(odDisabled);
  if (s & ODS_CHECKED) r.Include(odChecked);
  if (s & ODS_FOCUS) r.Include(odFocused);
  if (s & ODS_DEFAULT) r.Include(odDefault);
  if (s & ODS_HOTLIGHT) r.Include(odHotLight);
  if (s & ODS_INACTIVE) r.Include(odInactive);
  if (s & ODS_NOACCEL) r.Include(odNoAccel);
  if (s & ODS_NOFOCUSRECT) r.Include(odNoFocusRect);
  if (s & ODS_COMBOBOXEDIT) r.Include(odComboBoxEdit);
  return r;
}

namespace {

// The first control of Parent that takes the focus by Tab, else any focusable one.
void SelectFirstOf(TWinControl* Parent) {
  TCustomForm* form = GetParentForm(Parent);
  // Without a parent form there is no active control to set, so the call does nothing.
  if (!form) return;
  TWinControl* c = Parent->FindNextControl(nullptr, true, true, false);
  if (!c) c = Parent->FindNextControl(nullptr, true, false, false);
  if (c) form->SetActiveControl(c);
}

// Measures on a screen DC, so it works before any window exists. The old font goes back in before
// the release, because a GDI font must not be deleted while a DC still has it selected.
int TextHeightOf(TFont* Font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font->Handle());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

}  // namespace

// ---------------------------------------------------------------------------------
// TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
  SetBoundsQuiet(0, 0, 185, 105);
}

void TGroupBox::Publish(TPublisher<TGroupBox>& p) {
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  PublishControlLook(p, true);
  p.Prop("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Default(1);
}

void TCustomGroupBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Without these class styles a change of width or height no longer repaints the entire window by
  // itself.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Shrinks the area given to child controls by the caption line at the top and the frame on each
// side: one pixel flat, two in 3D. If the inherited call leaves 0,0,185,105 and the font line is
// 13 high, a 3D box ends with 2,15,183,103.
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  Rect.Top += TextHeightOf(Font());
  InflateRect(Rect, -1, -1);
  if (Ctl3D()) InflateRect(Rect, -1, -1);
}

// The frame starts at half the text height, so that the caption sits across its top line. With h =
// 13 the top is 13 / 2 - 1 = 5. In 3D a highlight frame is drawn one pixel right and down, then
// the shadow frame over it at the original place.
void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  int h = c->TextHeight("0");
  TRect r(0, h / 2 - 1, Width(), Height());
  if (Ctl3D()) {
    ++r.Left;
    ++r.Top;
    c->Brush()->SetColor(clBtnHighlight);
    c->FrameRect(r);
    OffsetRect(r, -1, -1);
    c->Brush()->SetColor(clBtnShadow);
  } else {
    c->Brush()->SetColor(clWindowFrame);
  }
  c->FrameRect(r);
  AnsiString text = Caption();
  if (!text.empty()) {
    RECT tr{8, 0, 0, h};
    UINT flags = static_cast<UINT>(DrawTextBiDiModeFlags(DT_SINGLELINE));
    // Measures first: the rectangle starts with no width and gets the width of the text, so the
    // opaque background below covers the caption and not the rest of the frame's top line.
    DrawTextA(c->Handle(), text.c_str(), static_cast<int>(text.size()), &tr, flags | DT_CALCRECT);
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    HDC dc = c->Handle();
    // The opaque background blots out the stretch of frame that runs behind the caption.
    SetBkMode(dc, OPAQUE);
    if (!Enabled()) {
      OffsetRect(&tr, 1, 1);
      SetTextColor(dc, ColorToRGB(clBtnHighlight));
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, flags);
      OffsetRect(&tr, -1, -1);
      // The second pass has to be transparent, or its background would wipe out the highlight text
      // just drawn beneath it.
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ColorToRGB(clBtnShadow));
    }
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, flags);
  }
}

void TCustomGroupBox::CMDialogChar(TMessage& M) {
  // The box passes the focus on to a control inside it. A key that is not its accelerator goes to
  // the inherited handler.
  if (IsAccel(static_cast<WORD>(M.WParam), Caption()) && CanFocus()) {
    SelectFirstOf(this);
    M.Result = 1;
    return;
  }
  TCustomControl::Dispatch(M);
}

void TCustomGroupBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    case CM_TEXTCHANGED:
      Invalidate();
      Realign();
      break;
    case CM_FONTCHANGED:
      TCustomControl::Dispatch(M);
      // AdjustClientRect takes the caption height from the font, so the area left for the children
      // has changed and they must be aligned again.
      Realign();
      break;
    default: TCustomControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  controlStyle_ += {csOpaque, csReplicatable};
  SetBoundsQuiet(0, 0, 65, 17);
  // Calls the base setter directly, since the label's own SetAutoSize would go on to measure the
  // text during construction.
  TGraphicControl::SetAutoSize(true);
}

void TLabel::Publish(TPublisher<TLabel>& p) {
  p.Prop("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify);
  p.Prop("AutoSize", &TControl::AutoSize, &TCustomLabel::SetAutoSize).Default(1);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  PublishControlLook(p, true);
  p.Reference("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
  p.Prop("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
  p.Prop("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(1);
  p.Prop("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(0);
  p.Prop("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(0);
}

void TCustomLabel::SetAlignment(TAlignment v) {
  if (alignment_ == CheckedEnum(v)) return;
  // The value is used as an index into kAlign in Paint, so its order must stay left, right,
  // center.
  alignment_ = v;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout v) {
  if (layout_ == v) return;
  layout_ = v;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool v) {
  if (AutoSize() == v) return;
  TGraphicControl::SetAutoSize(v);
  // When sizing is turned off AdjustBounds returns early, and the label keeps the size it has.
  AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (showAccelChar_ == v) return;
  showAccelChar_ = v;
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* v) {
  focusControl_ = v;
  // Asks to be told when the control is destroyed; Notification then clears the pointer, which
  // this label does not own.
  if (v) v->FreeNotification(this);
}

void TCustomLabel::SetTransparent(bool v) {
  if (Transparent() == v) return;
  // Transparency is kept as the absence of csOpaque in the control style, so the two cannot
  // disagree.
  if (v) controlStyle_.Exclude(csOpaque);
  else controlStyle_.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

// Serves both painting and measuring. With DT_CALCRECT DrawText draws nothing and sizes the
// rectangle to the text, and sharing one path keeps the measured size in step with what Paint
// draws.
void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
  AnsiString text = GetLabelText();
  // An empty caption (or a lone accelerator mark) still measures one line.
  if ((Flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == "&"))) text += " ";
  if (!showAccelChar_) Flags |= DT_NOPREFIX;
  Flags = static_cast<UINT>(DrawTextBiDiModeFlags(static_cast<int>(Flags)));
  TCanvas* c = Canvas();
  c->SetFont(Font());
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  RECT r = Rect;
  int n = static_cast<int>(text.size());
  if (!Enabled()) {
    // Embossed: a highlight one pixel down and right, the shadow over it.
    OffsetRect(&r, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextA(dc, text.c_str(), n, &r, Flags);
    OffsetRect(&r, -1, -1);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawTextA(dc, text.c_str(), n, &r, Flags);
  } else {
    SetTextColor(dc, ColorToRGB(Font()->Color()));
    DrawTextA(dc, text.c_str(), n, &r, Flags);
  }
  // Hands back the rectangle DrawText worked out, which AdjustBounds and Paint read after a
  // measuring call. In the disabled case the two offsets cancel out, so the position is the same
  // as for an enabled label.
  Rect = r;
}

void TCustomLabel::Paint() {
  static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TCanvas* c = Canvas();
  TRect rect = ClientRect();
  if (!Transparent()) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(rect);
  }
  // A clear brush, so that drawing the text does not fill the area behind it.
  c->Brush()->SetStyle(bsClear);
  UINT style = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | kAlign[alignment_];
  // DrawText centers or bottoms only single-line text, so the text is measured and the rectangle
  // moved instead. With a height of 40 and text 26 high, tlBottom moves it down by 14 and the
  // centered layout by 7.
  if (layout_ != tlTop) {
    TRect calc = rect;
    DoDrawText(calc, style | DT_CALCRECT);
    if (layout_ == tlBottom) OffsetRect(rect, 0, Height() - calc.Bottom);
    else OffsetRect(rect, 0, (Height() - calc.Bottom) / 2);
  }
  DoDrawText(rect, style);
}

void TCustomLabel::AdjustBounds() {
  // While a form is being read the properties arrive one at a time, and measuring after each would
  // use a half-set label. Loaded makes up for it.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading) || !AutoSize()) return;
  TRect rect = ClientRect();
  HDC dc = GetDC(nullptr);
  TCanvas* c = Canvas();
  c->Lock();
  // The canvas borrows a screen DC, so the text can be measured when the label has no parent
  // window to paint on. The handle is taken away again before ReleaseDC, or the canvas would go on
  // using a released DC.
  c->SetHandle(dc);
  // The rectangle starts at the label's present width. With DT_WORDBREAK that width decides where
  // the lines wrap, and the height grows to fit them.
  DoDrawText(rect, DT_EXPANDTABS | DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : 0));
  c->SetHandle(nullptr);
  c->Unlock();
  ReleaseDC(nullptr, dc);
  int x = Left();
  // Keeps the right edge where it is. Left 100 and width 65 end at 165; if the text now needs 50,
  // x becomes 115 and the label still ends at 165.
  if (alignment_ == taRightJustify) x += Width() - rect.Right;
  SetBounds(x, Top(), rect.Right, rect.Bottom);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  // Sizes the label once for the caption and font it was loaded with, as AdjustBounds returned
  // early during loading.
  AdjustBounds();
}

void TCustomLabel::CMTextChanged(TMessage&) {
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& M) {
  // The inherited handling of the new font comes first, then the text is measured with it.
  TGraphicControl::Dispatch(M);
  AdjustBounds();
}

void TCustomLabel::CMDialogChar(TMessage& M) {
  // A label cannot take the focus, so its accelerator passes it to focusControl_. With
  // showAccelChar_ off an ampersand is plain text and no key is claimed. When the key is not for
  // this label, Result stays as it came.
  if (focusControl_ && Enabled() && showAccelChar_ && IsAccel(static_cast<WORD>(M.WParam), Caption()) &&
      focusControl_->CanFocus()) {
    focusControl_->SetFocus();
    M.Result = 1;
  }
}

void TCustomLabel::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED: CMTextChanged(M); break;
    case CM_FONTCHANGED: CMFontChanged(M); break;
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    default: TGraphicControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  controlStyle_ = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  SetBoundsQuiet(0, 0, 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  // The base setter is used because the edit's own SetAutoSize would call UpdateHeight and measure
  // the font during construction.
  TWinControl::SetAutoSize(true);
}

void TEdit::Publish(TPublisher<TEdit>& p) {
  p.Prop("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(1);
  p.Prop("AutoSize", &TControl::AutoSize, &TCustomEdit::SetAutoSize).Default(1);
  p.Prop("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
  p.Prop("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  PublishControlLook(p, false);
  p.Prop("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(1);
  p.Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  p.Prop("OEMConvert", &TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert).Default(0);
  p.Prop("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(0);
  p.Prop("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(0);
  // The defaults listed here repeat the state the constructor leaves, such as TabStop and AutoSize
  // on; a change to one needs the same change in the other.
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("Text", &TControl::Text, &TControl::SetText);
  p.Event("OnChange", &TCustomEdit::OnChange);
}

// Turns the fields into window styles. Case, border, selection hiding and OEM conversion are fixed
// when the window is created, so their setters call RecreateWnd, which comes back through here.
// The text limit and the password character are sent as messages in CreateWnd instead.
void TCustomEdit::CreateParams(TCreateParams& Params) {
  static const DWORD kCase[] = {0, ES_UPPERCASE, ES_LOWERCASE};
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "EDIT");
  Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | kCase[charCase_];
  if (borderStyle_ == bsSingle) Params.Style |= WS_BORDER;
  if (readOnly_) Params.Style |= ES_READONLY;
  if (!hideSelection_) Params.Style |= ES_NOHIDESEL;
  if (oemConvert_) Params.Style |= ES_OEMCONVERT;
  // A 3D edit trades the flat border for the sunken client edge, so it does not show both.
  if (NewStyleControls && Ctl3D() && borderStyle_ == bsSingle) {
    Params.Style &= ~WS_BORDER;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
}

void TCustomEdit::CreateWnd() {
  // Setting the initial text can make the window send EN_CHANGE, which is no edit by the user.
  // CNCommand ignores it while this flag is set, and Finally clears the flag even when creation
  // throws.
  creating_ = true;
  {
    auto done = Finally([&] { creating_ = false; });
    TWinControl::CreateWnd();
  }
  SendMessageA(handle_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
  // Puts back the modified state that DestroyWnd saved, so recreating the window for a style
  // change does not lose it.
  SendMessageA(handle_, EM_SETMODIFY, modified_ ? 1 : 0, 0);
  // The cast to unsigned char keeps a character above 127 from being sign-extended into a huge
  // WPARAM.
  if (passwordChar_) SendMessageA(handle_, EM_SETPASSWORDCHAR, static_cast<unsigned char>(passwordChar_), 0);
  UpdateHeight();
}

void TCustomEdit::DestroyWnd() {
  // Must be read before the window goes, as Modified asks the window while there is one.
  modified_ = Modified();
  TWinControl::DestroyWnd();
}

// Ties the height to the font for an auto-sizing edit with a border, and frees it otherwise.
// csFixedHeight is also what CMFontChanged checks before it adjusts the height.
void TCustomEdit::UpdateHeight() {
  if (AutoSize() && borderStyle_ == bsSingle) {
    controlStyle_.Include(csFixedHeight);
    AdjustHeight();
  } else {
    controlStyle_.Exclude(csFixedHeight);
  }
}

void TCustomEdit::AdjustHeight() {
  // The font's line and the frame of a sunken (or flat) border.
  int frame = GetSystemMetrics(SM_CYBORDER) * (Ctl3D() ? 8 : 6);
  // With a one-pixel system border and a font line of 13, a 3D edit gets 13 + 8 = 21, the height
  // the constructor starts with, and a flat one 13 + 6 = 19.
  SetHeight(TextHeightOf(Font()) + frame);
}

void TCustomEdit::SetMaxLength(int v) {
  // A negative limit counts as 0, which the edit control takes as its own largest size, not as no
  // text.
  if (v < 0) v = 0;
  maxLength_ = v;
  if (HandleAllocated()) SendMessageA(handle_, EM_LIMITTEXT, static_cast<WPARAM>(v), 0);
}

void TCustomEdit::SetPasswordChar(char v) {
  if (passwordChar_ == v) return;
  passwordChar_ = v;
  if (HandleAllocated()) {
    SendMessageA(handle_, EM_SETPASSWORDCHAR, static_cast<unsigned char>(v), 0);
    InvalidateRect(handle_, nullptr, TRUE);
  }
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  if (charCase_ == v) return;
  charCase_ = v;
  // Letter case is a creation style, so the window has to be made again.
  RecreateWnd();
}

void TCustomEdit::SetReadOnly(bool v) {
  if (readOnly_ == v) return;
  readOnly_ = v;
  SetReadOnlyQuiet(v);
}

// Switches the window alone and leaves readOnly_ as it is; a window created later follows
// readOnly_ again through CreateParams.
void TCustomEdit::SetReadOnlyQuiet(bool v) {
  if (HandleAllocated()) SendMessageA(handle_, EM_SETREADONLY, v ? 1 : 0, 0);
}

void TCustomEdit::SetAutoSize(bool v) {
  if (AutoSize() == v) return;
  TWinControl::SetAutoSize(v);
  UpdateHeight();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  // The border decides whether the height is fixed, so that is settled before the window is made
  // again.
  UpdateHeight();
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool v) {
  if (hideSelection_ == v) return;
  hideSelection_ = v;
  RecreateWnd();
}

void TCustomEdit::SetOEMConvert(bool v) {
  if (oemConvert_ == v) return;
  oemConvert_ = v;
  RecreateWnd();
}

// The window holds this state while it exists and modified_ holds it otherwise. DestroyWnd and
// CreateWnd carry it across.
bool TCustomEdit::Modified() {
  if (HandleAllocated()) return SendMessageA(handle_, EM_GETMODIFY, 0, 0) != 0;
  return modified_;
}

void TCustomEdit::SetModified(bool v) {
  if (HandleAllocated()) SendMessageA(handle_, EM_SETMODIFY, v ? 1 : 0, 0);
  else modified_ = v;
}

bool TCustomEdit::CanUndo() { return HandleAllocated() && SendMessageA(handle_, EM_CANUNDO, 0, 0) != 0; }

int TCustomEdit::SelStart() {
  if (!HandleAllocated()) return 0;
  DWORD s = 0, e = 0;
  // The positions are fetched through pointers because the return value of EM_GETSEL packs them
  // into 16 bits each, too few for a long text.
  SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  return static_cast<int>(s);
}

// Start and end are the same, so any selection collapses to a caret at v.
void TCustomEdit::SetSelStart(int v) { SendMessageA(Handle(), EM_SETSEL, static_cast<WPARAM>(v), v); }

int TCustomEdit::SelLength() {
  // Without a window there is no selection, which also keeps the cut, copy and delete actions
  // disabled.
  if (!HandleAllocated()) return 0;
  DWORD s = 0, e = 0;
  SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  return static_cast<int>(e - s);
}

// Keeps the start and moves the other end. From start 5, a length of 3 selects 5 to 8, and -2
// selects 3 to 5, after which SelStart reads 3. A length of -8 stops at 0, because a negative end
// would mean the end of the text to EM_SETSEL.
void TCustomEdit::SetSelLength(int v) {
  DWORD s = 0, e = 0;
  // Handle() is used for the first message and handle_ for the ones after it, which count on the
  // window existing by then.
  SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  // A negative length selects backwards from the start.
  SendMessageA(handle_, EM_SETSEL, s, static_cast<LPARAM>(std::max(0, static_cast<int>(s) + v)));
  SendMessageA(handle_, EM_SCROLLCARET, 0, 0);
}

AnsiString TCustomEdit::SelText() {
  AnsiString t = TControl::GetText();
  int s = SelStart(), n = SelLength();
  // A start beyond the copied text would make substr throw, so it gives an empty string. A length
  // that runs past the end is cut short by substr itself.
  if (s < 0 || s > static_cast<int>(t.size())) return AnsiString();
  return t.substr(static_cast<size_t>(s), static_cast<size_t>(std::max(0, n)));
}

void TCustomEdit::SetSelText(const AnsiString& v) {
  // Replaces the selection, or inserts at the caret when nothing is selected. The 0 means the
  // change cannot be undone, and the text ends at its first zero character.
  SendMessageA(Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(v.c_str()));
}

void TCustomEdit::SelectAll() {
  // For EM_SETSEL the pair 0 and -1 stands for the whole text.
  if (HandleAllocated()) SendMessageA(handle_, EM_SETSEL, 0, -1);
}

void TCustomEdit::ClearSelection() { SendMessageA(Handle(), WM_CLEAR, 0, 0); }
void TCustomEdit::Undo() { SendMessageA(Handle(), WM_UNDO, 0, 0); }
void TCustomEdit::ClearUndo() { SendMessageA(Handle(), EM_EMPTYUNDOBUFFER, 0, 0); }
void TCustomEdit::CutToClipboard() { SendMessageA(Handle(), WM_CUT, 0, 0); }
void TCustomEdit::CopyToClipboard() { SendMessageA(Handle(), WM_COPY, 0, 0); }
void TCustomEdit::PasteFromClipboard() { SendMessageA(Handle(), WM_PASTE, 0, 0); }

void TCustomEdit::Clear() {
  if (HandleAllocated()) SetWindowTextA(handle_, "");
  else TControl::SetTextBuf("");
}

void TCustomEdit::Change() {
  TControl::Changed();
  if (OnChange) OnChange(this);
}

void TCustomEdit::CNCommand(TWMCommand& M) {
  // Both a user's typing and a text set by the program arrive here as EN_CHANGE. Changes reported
  // while the window is being created are left out, see CreateWnd.
  if (M.NotifyCode() == EN_CHANGE && !creating_) Change();
}

// Selects the text when a single-line edit is entered by other means than the left button. A click
// is about to place the caret, and selecting then would work against it. The style is read from
// the window, so a memo is left out without an override.
void TCustomEdit::CMEnter(TMessage& M) {
  if (autoSelect_ && !controlState_.Contains(csLButtonDown) && HandleAllocated() &&
      !(GetWindowLongA(handle_, GWL_STYLE) & ES_MULTILINE))
    SelectAll();
  TWinControl::Dispatch(M);
}

void TCustomEdit::CMTextChanged(TMessage& M) {
  TWinControl::Dispatch(M);
  // The window reports its own changes; text set while there is none is reported here.
  if (!HandleAllocated()) Change();
}

void TCustomEdit::CMFontChanged(TMessage& M) {
  TWinControl::Dispatch(M);
  // A form loading in the designer keeps the height stored for it; otherwise a fixed-height edit
  // follows its new font.
  if (controlStyle_.Contains(csFixedHeight) &&
      !(ComponentState().Contains(csDesigning) && ComponentState().Contains(csLoading)))
    AdjustHeight();
}

void TCustomEdit::CMCtl3DChanged(TMessage& M) {
  TWinControl::Dispatch(M);
  // The frame share of the height depends on Ctl3D, so the height is worked out again.
  UpdateHeight();
}

// The control takes the font first and its margins are zeroed afterwards, because an edit control
// may set margins of its own to suit a new font. In the other order those would stay.
void TCustomEdit::WMSetFont(TMessage& M) {
  DefaultHandler(M);
  if (HandleAllocated() && !(GetWindowLongA(handle_, GWL_STYLE) & ES_MULTILINE))
    SendMessageA(handle_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

void TCustomEdit::WMContextMenu(TWMContextMenu& M) {
  // Takes the focus before the menu opens, so that actions which serve the focused edit find this
  // one.
  if (CanFocus()) SetFocus();
  TWinControl::Dispatch(M);
}

void TCustomEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND: CNCommand(static_cast<TWMCommand&>(M)); break;
    case CM_ENTER: CMEnter(M); break;
    case CM_TEXTCHANGED: CMTextChanged(M); break;
    case CM_FONTCHANGED: CMFontChanged(M); break;
    case CM_CTL3DCHANGED: CMCtl3DChanged(M); break;
    case WM_SETFONT: WMSetFont(M); break;
    case WM_CONTEXTMENU: WMContextMenu(static_cast<TWMContextMenu&>(M)); break;
    default: TWinControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TCustomMemo and its lines

class TMemoStrings : public TStrings {
  // Shows a memo's text as a list of lines and works in two modes. With a window, calls become
  // edit messages and the window is the store. Without one, lines_ is a split copy of the memo's
  // text, and edits made in it reach the text through Flush. Wnd() decides the mode at each call,
  // and CreateWnd of the memo discards the copy.
  BRI_CLASS(TMemoStrings, TStrings)
 public:
  explicit TMemoStrings(TCustomMemo* Memo = nullptr) : memo_(Memo) {}
  void Clear() override { memo_->Clear(); }
  void Delete(int Index) override;
  void Insert(int Index, const AnsiString& S) override;

  // The memo's text is about to be read: lines edited meanwhile go into it first.
  void Flush();
  // The memo's text changed from outside, or its window came: the lines read before are
  // no longer its lines.
  void Forget() {
    // Flush sets the text itself, and the WM_SETTEXT this causes leads back here. Without the
    // check the lines just written would be thrown away.
    if (flushing_) return;
    known_ = false;
    pending_ = false;
    lines_.clear();
  }

 protected:
  AnsiString Get(int Index) const override;
  int GetCount() const override;
  void Put(int Index, const AnsiString& S) override;
  AnsiString GetTextStr() const override { return memo_->Text(); }
  void SetTextStr(const AnsiString& Value) override;
  void SetUpdateState(bool Updating) override;

 private:
  HWND Wnd() const { return memo_->HandleAllocated() ? memo_->Handle() : nullptr; }
  // Without a window the lines are the text's lines, kept as a list once read: reading
  // or writing the lines one by one then costs what one line costs, and an update
  // bracket puts what it edited into the text once, at its end. The text is split once
  // per change from outside.
  std::vector<AnsiString>& Known() const;
  // A line edited without a window; into the text at once outside an update bracket.
  void Edited(bool plain);
  // The memo owns this list through its lines_, so the pointer back is not owned. The methods use
  // it without a null check and need a list that was made for a memo.
  TCustomMemo* memo_;
  mutable std::vector<AnsiString> lines_;
  // True while lines_ matches the memo's text or is ahead of it. It is mutable, like lines_,
  // because the const readers fill the copy on first use.
  mutable bool known_ = false;
  // True when lines_ holds edits the text has not got yet. It is set after Known() has run, so it
  // implies known_.
  bool pending_ = false;
  // True while Flush is setting the text, for the check in Forget.
  bool flushing_ = false;
};

std::vector<AnsiString>& TMemoStrings::Known() const {
  if (!known_) {
    TStringList list;
    // Nothing can be pending at this point, as Forget clears both flags together, so reading the
    // text does not write lines back into it.
    list.SetText(memo_->Text());
    lines_ = list.ToVector();
    known_ = true;
  }
  return lines_;
}

void TMemoStrings::Flush() {
  if (!pending_) return;
  // Cleared before the text is set, so that a read of the text along the way finds nothing to
  // write and does not start a second flush.
  pending_ = false;
  size_t size = 0;
  // Two more characters per line for the break: "ab" and "c" need 4 + 3 = 7, for "ab\r\nc\r\n".
  // The last line gets a break too, so an empty line at the end is not lost when the text is split
  // again.
  for (const AnsiString& l : lines_) size += l.size() + 2;
  AnsiString t;
  t.reserve(size);
  for (const AnsiString& l : lines_) {
    t += l;
    t += "\r\n";
  }
  // The former value is put back rather than false, and Finally does so even when SetText throws.
  const bool was = flushing_;
  flushing_ = true;
  auto done = Finally([&] { flushing_ = was; });
  memo_->SetText(t);
}

// Inside an update bracket a plain edit only marks the lines as pending, so adding 100 lines sets
// the text once, when SetUpdateState ends the bracket. Outside it the text is set at once. Putting
// "a\r\nb" leaves one entry where the text has two lines, hence the flush and the new split.
void TMemoStrings::Edited(bool plain) {
  pending_ = true;
  // A line holding a line break (or a character the text ends at) is more than one line
  // of the text, or less: the text is split again.
  if (!plain || UpdateCount() == 0) {
    Flush();
    if (!plain) Forget();
  }
}

namespace {
// The length 3 is given because a string built from the literal alone would stop at its zero
// character and not search for it.
bool PlainLine(const AnsiString& S) { return S.find_first_of(std::string("\r\n\0", 3)) == AnsiString::npos; }
}  // namespace

int TMemoStrings::GetCount() const {
  HWND h = Wnd();
  if (!h) return static_cast<int>(Known().size());
  // The window counts one line even for an empty text. "ab\r\n" counts as two with an empty last
  // one, so the list has one; an empty memo ends at 0.
  int n = static_cast<int>(SendMessageA(h, EM_GETLINECOUNT, 0, 0));
  // The empty line after a final line break is no line of the list.
  if (n > 0 && SendMessageA(h, EM_LINELENGTH, static_cast<WPARAM>(SendMessageA(h, EM_LINEINDEX, n - 1, 0)), 0) == 0)
    --n;
  return n;
}

AnsiString TMemoStrings::Get(int Index) const {
  HWND h = Wnd();
  if (!h) {
    const auto& v = Known();
    // An index out of range reads as an empty line, while writing to one without a window is an
    // error.
    if (Index < 0 || Index >= static_cast<int>(v.size())) return AnsiString();
    return v[static_cast<size_t>(Index)];
  }
  LRESULT start = SendMessageA(h, EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
  if (start < 0) return AnsiString();
  // EM_LINELENGTH wants the position of a character in the line, not the number of the line, hence
  // the lookup of start before it.
  int len = static_cast<int>(SendMessageA(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
  // EM_GETLINE reads the buffer's capacity from its first WORD, so the buffer must hold at least
  // two bytes even for an empty line. The capacity is capped at 0xFFFF, the most a WORD can state.
  std::string buf(static_cast<size_t>(std::max(len, 2)) + 1, '\0');
  WORD max = static_cast<WORD>(std::min(len, 0xFFFF));
  memcpy(buf.data(), &max, sizeof max);
  int n =
      static_cast<int>(SendMessageA(h, EM_GETLINE, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(buf.data())));
  // EM_GETLINE adds no terminator and returns the number of characters copied, so the buffer is
  // cut to that.
  buf.resize(static_cast<size_t>(std::max(0, n)));
  return buf;
}

void TMemoStrings::Put(int Index, const AnsiString& S) {
  HWND h = Wnd();
  if (!h) {
    auto& v = Known();
    if (Index < 0 || Index >= static_cast<int>(v.size())) Error(SListIndexError, Index);
    // Known() has to come before the write, as it would otherwise split the old text over it.
    v[static_cast<size_t>(Index)] = S;
    Edited(PlainLine(S));
    return;
  }
  LRESULT start = SendMessageA(h, EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
  // With a window an index past the last line is ignored rather than reported as an error.
  if (start < 0) return;
  LRESULT len = SendMessageA(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
  // Selects the line without its break, so that the replacement stays a line of its own.
  SendMessageA(h, EM_SETSEL, static_cast<WPARAM>(start), start + len);
  SendMessageA(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(S.c_str()));
}

void TMemoStrings::Insert(int Index, const AnsiString& S) {
  if (Index < 0) return;
  HWND h = Wnd();
  if (!h) {
    auto& v = Known();
    // An index equal to the count is allowed and appends.
    if (Index > static_cast<int>(v.size())) Error(SListIndexError, Index);
    v.insert(v.begin() + Index, S);
    Edited(PlainLine(S));
    return;
  }
  LRESULT start = SendMessageA(h, EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
  AnsiString line;
  if (start >= 0) {
    // Text and break go in front of the line now at Index and push it down.
    line = S + "\r\n";
  } else {
    // After the last line: a line break first.
    start = SendMessageA(h, EM_LINEINDEX, static_cast<WPARAM>(Index - 1), 0);
    if (start < 0) return;
    LRESULT len = SendMessageA(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    // Here Index - 1 is the window's last line. When that line is empty GetCount does not count
    // it, so Index lies beyond the end of the list and nothing is inserted.
    if (len == 0) return;
    start += len;
    line = "\r\n" + S;
  }
  // An empty selection makes the replacement a plain insertion. Appending "b" to a memo holding
  // "a" puts "\r\nb" at position 1, which gives "a\r\nb".
  SendMessageA(h, EM_SETSEL, static_cast<WPARAM>(start), start);
  SendMessageA(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void TMemoStrings::Delete(int Index) {
  HWND h = Wnd();
  if (!h) {
    auto& v = Known();
    if (Index < 0 || Index >= static_cast<int>(v.size())) Error(SListIndexError, Index);
    v.erase(v.begin() + Index);
    // Taking a line out cannot bring in a break, so the copy still matches the text and need not
    // be split again.
    Edited(true);
    return;
  }
  LRESULT start = SendMessageA(h, EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
  if (start < 0) return;
  // Deleting up to the start of the next line takes the break along. The last line has no next
  // one, so just its own characters go; the empty line left behind is not counted by GetCount.
  LRESULT end = SendMessageA(h, EM_LINEINDEX, static_cast<WPARAM>(Index + 1), 0);
  if (end < 0) end = start + SendMessageA(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
  SendMessageA(h, EM_SETSEL, static_cast<WPARAM>(start), end);
  SendMessageA(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
}

void TMemoStrings::SetTextStr(const AnsiString& Value) {
  // Line breaks are brought into one form before the comparison. An equal text is not set again,
  // which spares a change report and keeps the caret and the undo buffer.
  AnsiString t = AdjustLineBreaks(Value);
  if (t != memo_->Text()) memo_->SetText(t);
}

void TMemoStrings::SetUpdateState(bool Updating) {
  HWND h = Wnd();
  if (!h) {
    // The end of an update bracket is where the collected edits go into the text.
    if (!Updating) Flush();
    return;
  }
  SendMessageA(h, WM_SETREDRAW, Updating ? 0 : 1, 0);
  // Turning redraw back on does not paint what changed meanwhile, so the memo is repainted here.
  if (!Updating) memo_->Refresh();
}

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  SetBoundsQuiet(0, 0, 185, 89);
  // A memo may have any height, and this takes csFixedHeight out of its style through
  // UpdateHeight.
  SetAutoSize(false);
  lines_.reset(new TMemoStrings(this));
}

TCustomMemo::~TCustomMemo() { BeforeDestructionOnce(); }

void TMemo::Publish(TPublisher<TMemo>& p) {
  p.Prop("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment).Default(taLeftJustify);
  p.Prop("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
  PublishControlLook(p, false);
  p.Prop("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(1);
  p.Object("Lines", &TCustomMemo::Lines);
  p.Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  p.Prop("OEMConvert", &TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert).Default(0);
  p.Prop("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(0);
  p.Prop("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(1);
  p.Prop("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(0);
  p.Prop("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(1);
  p.Event("OnChange", &TCustomEdit::OnChange);
}

void TCustomMemo::CreateParams(TCreateParams& Params) {
  static const DWORD kAlign[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  static const DWORD kBars[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
  TCustomEdit::CreateParams(Params);
  // The base class sets ES_AUTOHSCROLL, and a multiline edit wraps its lines only without it.
  if (wordWrap_) Params.Style &= ~ES_AUTOHSCROLL;
  // Alignment and scroll bars index the tables above, so the tables must keep the order of those
  // enumerations.
  Params.Style |= ES_MULTILINE | kAlign[alignment_] | kBars[scrollBars_];
}

// Copies the strings into the memo's own list, which stays the same object; v is not kept.
void TCustomMemo::SetLines(TStrings* v) { lines_->Assign(v); }

void TCustomMemo::SetAlignment(TAlignment v) {
  if (alignment_ == CheckedEnum(v)) return;
  alignment_ = v;
  RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  if (scrollBars_ == CheckedEnum(v)) return;
  scrollBars_ = v;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  RecreateWnd();
}

TPoint TCustomMemo::CaretPos() {
  if (!HandleAllocated()) return TPoint(0, 0);
  DWORD s = 0, e = 0;
  SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  int line = static_cast<int>(SendMessageA(handle_, EM_LINEFROMCHAR, e, 0));
  int col = static_cast<int>(e) - static_cast<int>(SendMessageA(handle_, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
  return TPoint(col, line);
}

void TCustomMemo::SetCaretPos(const TPoint& p) {
  LRESULT start = SendMessageA(Handle(), EM_LINEINDEX, static_cast<WPARAM>(p.Y), 0);
  // A line the memo does not have leaves the caret where it is.
  if (start < 0) return;
  LRESULT pos = start + p.X;
  SendMessageA(handle_, EM_SETSEL, static_cast<WPARAM>(pos), pos);
}

void TCustomMemo::KeyPress(char& Key) {
  TCustomEdit::KeyPress(Key);
  // The inherited call comes first, so a key handler still sees the Enter key before it is
  // dropped.
  if (Key == '\r' && !wantReturns_) Key = 0;
}

// The inherited call fills in what the edit control asks for, and the bits are then changed.
// Without DLGC_WANTTAB the Tab key moves the focus instead of reaching the text; without
// DLGC_WANTALLKEYS Enter is left to the form.
void TCustomMemo::WMGetDlgCode(TMessage& M) {
  TCustomEdit::Dispatch(M);
  if (wantTabs_) M.Result |= DLGC_WANTTAB;
  else M.Result &= ~DLGC_WANTTAB;
  if (!wantReturns_) M.Result &= ~DLGC_WANTALLKEYS;
}

void TCustomMemo::CreateWnd() {
  TCustomEdit::CreateWnd();
  // From now on the window holds the text and its lines.
  static_cast<TMemoStrings*>(lines_.get())->Forget();
}

void TCustomMemo::Dispatch(TMessage& M) {
  // Null until the constructor has made the list, and messages may arrive before that, hence the
  // checks below.
  auto* lines = static_cast<TMemoStrings*>(lines_.get());
  switch (M.Msg) {
    case WM_GETDLGCODE: WMGetDlgCode(M); return;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      // Edits collected in the list go into the text before it is read or measured, so a reader
      // does not get a stale text.
      if (lines) lines->Flush();
      break;
    case WM_SETTEXT:
      // The new text replaces the lines read earlier, along with edits still pending. A text set
      // by Flush is excepted by the check in Forget.
      if (lines) lines->Forget();
      break;
    default: break;
  }
  TCustomEdit::Dispatch(M);
}

// ---------------------------------------------------------------------------------
// TCustomStaticText

TCustomStaticText::TCustomStaticText(TComponent* AOwner) : TWinControl(AOwner) {
  controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csReplicatable, csDoubleClicks};
  SetBoundsQuiet(0, 0, 65, 17);
  TWinControl::SetAutoSize(true);
}

void TStaticText::Publish(TPublisher<TStaticText>& p) {
  p.Prop("Alignment", &TCustomStaticText::Alignment, &TCustomStaticText::SetAlignment).Default(taLeftJustify);
  p.Prop("AutoSize", &TControl::AutoSize, &TCustomStaticText::SetAutoSize).Default(1);
  p.Prop("BorderStyle", &TCustomStaticText::BorderStyle, &TCustomStaticText::SetBorderStyle).Default(sbsNone);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  PublishControlLook(p, true);
  p.Reference("FocusControl", &TCustomStaticText::FocusControl, &TCustomStaticText::SetFocusControl);
  p.Prop("ShowAccelChar", &TCustomStaticText::ShowAccelChar, &TCustomStaticText::SetShowAccelChar).Default(1);
}

void TCustomStaticText::CreateParams(TCreateParams& Params) {
  static const DWORD kAlign[] = {SS_LEFT, SS_RIGHT, SS_CENTER};
  static const DWORD kBorder[] = {0, WS_BORDER, SS_SUNKEN};
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "STATIC");
  // SS_NOTIFY makes the static control report clicks; without it the mouse passes through to the
  // parent.
  Params.Style |= SS_NOTIFY | kAlign[alignment_] | kBorder[borderStyle_];
  if (!showAccelChar_) Params.Style |= SS_NOPREFIX;
  Params.WindowClass.style &= ~CS_VREDRAW;
}

void TCustomStaticText::SetAlignment(TAlignment v) {
  if (alignment_ == CheckedEnum(v)) return;
  alignment_ = v;
  RecreateWnd();
}

void TCustomStaticText::SetBorderStyle(TStaticBorderStyle v) {
  if (borderStyle_ == CheckedEnum(v)) return;
  borderStyle_ = v;
  RecreateWnd();
}

void TCustomStaticText::SetShowAccelChar(bool v) {
  if (showAccelChar_ == v) return;
  showAccelChar_ = v;
  // SS_NOPREFIX is set at creation, so the window is made again. The size follows, as "&OK" is
  // three characters wide with the mark shown and two without.
  RecreateWnd();
  AdjustBounds();
}

void TCustomStaticText::SetFocusControl(TWinControl* v) {
  focusControl_ = v;
  if (v) v->FreeNotification(this);
}

void TCustomStaticText::SetAutoSize(bool v) {
  if (AutoSize() == v) return;
  TWinControl::SetAutoSize(v);
  AdjustBounds();
}

void TCustomStaticText::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

void TCustomStaticText::Loaded() {
  TWinControl::Loaded();
  AdjustBounds();
}

void TCustomStaticText::AdjustBounds() {
  // As with the label, nothing is measured while a form loads; Loaded does it once at the end.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading) || !AutoSize()) return;
  AnsiString text = Caption();
  // A blank stands in for an empty caption, so the control keeps the height of one line.
  if (text.empty()) text = " ";
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | (showAccelChar_ ? 0 : DT_NOPREFIX));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Room for a border, whether or not it has one, as the text stays put when one comes.
  int w = r.Width() + GetSystemMetrics(SM_CXBORDER) * 4;
  // With one-pixel borders, text of 60 by 13 gives a control of 64 by 17.
  int h = r.Height() + GetSystemMetrics(SM_CYBORDER) * 4;
  int x = Left();
  // Keeps the right edge in place when the width changes.
  if (alignment_ == taRightJustify) x += Width() - w;
  SetBounds(x, Top(), w, h);
}

void TCustomStaticText::CMDialogChar(TMessage& M) {
  // Works like the label's accelerator: the key moves the focus to focusControl_, and Result is
  // set only when that happens.
  if (focusControl_ && Enabled() && showAccelChar_ && IsAccel(static_cast<WORD>(M.WParam), Caption()) &&
      focusControl_->CanFocus()) {
    focusControl_->SetFocus();
    M.Result = 1;
  }
}

void TCustomStaticText::CMTextChanged(TMessage& M) {
  // The inherited handler sees the new caption first; painting and sizing follow.
  TWinControl::Dispatch(M);
  Invalidate();
  AdjustBounds();
}

void TCustomStaticText::CMFontChanged(TMessage& M) {
  TWinControl::Dispatch(M);
  AdjustBounds();
}

void TCustomStaticText::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    case CM_TEXTCHANGED: CMTextChanged(M); break;
    case CM_FONTCHANGED: CMFontChanged(M); break;
    default: TWinControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TScrollBar

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  controlStyle_ = {csFramed, csDoubleClicks, csOpaque};
  SetBoundsQuiet(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
  SetTabStop(true);
}

void TScrollBar::Publish(TPublisher<TScrollBar>& p) {
  p.Prop("Kind", &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal);
  p.Prop("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1);
  p.Prop("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100);
  p.Prop("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0);
  p.Prop("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).Default(0);
  p.Prop("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0);
  p.Prop("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Event("OnChange", &TScrollBar::OnChange);
  p.Event("OnScroll", &TScrollBar::OnScroll);
}

void TScrollBar::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "SCROLLBAR");
  // These styles place a bar of the system's standard width at one edge of the control: the left
  // in a right-to-left layout, the right otherwise.
  if (kind_ == sbVertical) Params.Style |= SBS_VERT | (UseRightToLeftAlignment() ? SBS_LEFTALIGN : SBS_RIGHTALIGN);
  else Params.Style |= SBS_HORZ;
}

void TScrollBar::CreateWnd() {
  TWinControl::CreateWnd();
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // Range, page and position go over in a single message, so the window does not check one of them
  // against an old value of another. The fields hold these values while there is no window.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = min_;
  si.nMax = max_;
  si.nPage = static_cast<UINT>(pageSize_);
  si.nPos = position_;
  SendMessageA(handle_, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
}

void TScrollBar::SetKind(TScrollBarKind v) {
  if (kind_ == v) return;
  kind_ = v;
  // Turning the bar swaps width and height: 121 by 17 becomes 17 by 121. During loading the stored
  // bounds already suit the stored kind, so they are left alone.
  if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
  RecreateWnd();
}

// The highest position the thumb can reach, as it covers a page: with a range of 0 to 100 and a
// page of 10 it is 100 - 9 = 91. A page of 0 or 1 takes nothing off. The result is never below
// min_, which std::clamp needs of its upper bound.
int TScrollBar::MaxPosition() const { return std::max(min_, max_ - std::max(pageSize_ - 1, 0)); }

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
  // Checked before anything is stored, so a rejected call leaves the bar as it was.
  if (AMax < AMin || AMax < pageSize_) throw EInvalidOperation(SScrollBarRange);
  if (min_ != AMin || max_ != AMax) {
    min_ = AMin;
    max_ = AMax;
    if (HandleAllocated()) {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_RANGE;
      si.nMin = AMin;
      si.nMax = AMax;
      // Redraws at once when the position asked for is the current one. When the position changes
      // too, SBM_SETPOS below does the drawing, so the bar is not painted twice.
      SendMessageA(handle_, SBM_SETSCROLLINFO, position_ == APosition, reinterpret_cast<LPARAM>(&si));
    }
  }
  // Must follow the storing of the new range, because MaxPosition reads it. Positions out of range
  // are moved to the nearest end without an error.
  APosition = std::clamp(APosition, min_, MaxPosition());
  if (position_ != APosition) {
    position_ = APosition;
    if (HandleAllocated()) SendMessageA(handle_, SBM_SETPOS, static_cast<WPARAM>(position_), TRUE);
    // Reported just for a real change of position; a new range that leaves the position alone
    // raises no OnChange.
    Change();
  }
}

void TScrollBar::SetPageSize(int v) {
  // Unlike a bad range, a bad page size is ignored without an exception. The largest page covers
  // the whole range, 101 for 0 to 100.
  if (pageSize_ == v || v > max_ - min_ + 1 || v < 0) return;
  pageSize_ = v;
  if (HandleAllocated()) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_PAGE;
    si.nPage = static_cast<UINT>(v);
    SendMessageA(handle_, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  }
  // A larger page lowers the highest position. In 0 to 100 a page of 11 allows 90, so a bar at 95
  // moves back to 90.
  if (position_ > MaxPosition()) SetPosition(MaxPosition());
}

void TScrollBar::Change() {
  TControl::Changed();
  if (OnChange) OnChange(this);
}

// The position is passed by reference, so the handler can change where the bar ends up.
void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
  if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::DoScroll(TWMScroll& M) {
  int pos = position_;
  // Brings an unexpected code into the enumeration's range before the cast.
  TScrollCode code = static_cast<TScrollCode>(std::clamp<int>(M.ScrollCode(), 0, scEndScroll));
  switch (code) {
    case scLineUp: pos -= smallChange_; break;
    case scLineDown: pos += smallChange_; break;
    case scPageUp: pos -= largeChange_; break;
    case scPageDown: pos += largeChange_; break;
    case scPosition:
    case scTrack: {
      // The 16-bit position of the message is cut short; the window's is whole.
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      if (HandleAllocated() && SendMessageA(handle_, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si)))
        pos = si.nTrackPos;
      else pos = static_cast<WORD>(M.Pos());
      break;
    }
    case scTop: pos = min_; break;
    // max_ may lie beyond the reach of the thumb; the clamp below brings it down to MaxPosition.
    case scBottom: pos = max_; break;
    // The end of a scroll moves nothing but is still passed on to OnScroll.
    case scEndScroll: break;
  }
  // Clamped before the event, so the handler starts from a position that can be reached.
  // SetPosition then takes whatever the handler leaves in pos.
  pos = std::clamp(pos, min_, MaxPosition());
  Scroll(code, pos);
  SetPosition(pos);
}

void TScrollBar::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL: DoScroll(static_cast<TWMScroll&>(M)); break;
    case CN_CTLCOLORSCROLLBAR:
      // Subtracting CN_BASE turns the notification back into the Windows message it came from, and
      // the scroll bar class's own procedure answers it instead of the inherited handler.
      M.Result = CallWindowProcA(DefWndProc(), handle_, M.Msg - CN_BASE, M.WParam, M.LParam);
      break;
    default: TWinControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------

void RegisterExtCtrlsClasses();
void RegisterButtonsClasses();
void RegisterComCtrlsClasses();
void RegisterMaskClasses();

// Also calls the four other registration functions, so one call here makes their classes known as
// well.
void RegisterStdCtrlsClasses() {
  RegisterClasses({TGroupBox::StaticClass(), TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(),
                   TButton::StaticClass(), TCheckBox::StaticClass(), TRadioButton::StaticClass(),
                   TListBox::StaticClass(), TComboBox::StaticClass(), TScrollBar::StaticClass(),
                   TStaticText::StaticClass()});
  RegisterMaskClasses();
  RegisterExtCtrlsClasses();
  RegisterButtonsClasses();
  RegisterComCtrlsClasses();
}

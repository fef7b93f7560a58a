// Message boxes, message dialogs, the input box and the common dialogs' base. The file
// dialogs are in dialogs_files.cpp, the font dialog in dialogs_font.cpp.
#include "platform/vcl/dialogs.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/dialogs_internal.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cstdio>

namespace dialogs_detail {

// ---------------------------------------------------------------------------------
// The classic message icons, drawn rather than loaded so that they look the same on
// every host.

void DrawMessageIcon(TCanvas* c, int x, int y, TMessageIconKind kind) {
  auto P = [x, y](int px, int py) { return TPoint(x + px, y + py); };
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  c->Brush()->SetStyle(bsSolid);
  switch (kind) {
    case mikNone: return;
    case mikStop: {
      c->Pen()->SetColor(clMaroon);
      c->Brush()->SetColor(clRed);
      c->Ellipse(x + 1, y + 1, x + 31, y + 31);
      // A white cross, three pixels thick.
      c->Pen()->SetColor(clWhite);
      // LineTo leaves out its end point, so at d = 0 both strokes cover columns 10 to 21 and rows
      // 10 to 21, which keeps the cross symmetrical.
      for (int d = -1; d <= 1; ++d) {
        c->MoveTo(x + 10 + d, y + 10);
        c->LineTo(x + 22 + d, y + 22);
        c->MoveTo(x + 21 + d, y + 10);
        c->LineTo(x + 9 + d, y + 22);
      }
      return;
    }
    case mikWarning: {
      c->Pen()->SetColor(clBlack);
      c->Brush()->SetColor(clYellow);
      TPoint tri[3] = {P(15, 1), P(30, 29), P(1, 29)};
      c->Polygon(tri, 3);
      c->Brush()->SetColor(clBlack);
      // The bar and the dot of the exclamation mark are 3 pixels wide, columns 14 to 16, centred
      // under the tip of the triangle at 15.
      c->FillRect(TRect(x + 14, y + 9, x + 17, y + 21));
      c->FillRect(TRect(x + 14, y + 23, x + 17, y + 26));
      return;
    }
    case mikInformation:
    case mikQuestion: {
      // A white speech balloon with a short tail at its lower left.
      c->Pen()->SetColor(clBlack);
      c->Brush()->SetColor(clWhite);
      TPoint tail[3] = {P(7, 21), P(4, 31), P(15, 25)};
      c->Polygon(tail, 3);
      // The balloon is drawn after the tail, so that its white body covers the tail's upper edge.
      c->Ellipse(x + 1, y + 1, x + 31, y + 27);
      // This white line wipes out the piece of the balloon's black outline that would otherwise
      // cut the tail off from it.
      c->Pen()->SetColor(clWhite);
      c->MoveTo(x + 8, y + 22);
      c->LineTo(x + 14, y + 24);
      c->Brush()->SetColor(clBlue);
      c->Pen()->SetColor(clBlue);
      if (kind == mikInformation) {
        // The letter i in four rectangles: the dot, the stem, the short serif at the upper left
        // and the foot.
        c->FillRect(TRect(x + 14, y + 5, x + 18, y + 9));
        c->FillRect(TRect(x + 14, y + 11, x + 18, y + 21));
        c->FillRect(TRect(x + 12, y + 11, x + 14, y + 13));
        c->FillRect(TRect(x + 12, y + 19, x + 20, y + 21));
      } else {
        // The question mark: a hook of rectangles and its dot.
        c->FillRect(TRect(x + 11, y + 6, x + 14, y + 10));
        c->FillRect(TRect(x + 13, y + 4, x + 19, y + 7));
        c->FillRect(TRect(x + 18, y + 6, x + 21, y + 12));
        c->FillRect(TRect(x + 15, y + 11, x + 19, y + 14));
        c->FillRect(TRect(x + 14, y + 13, x + 17, y + 17));
        c->FillRect(TRect(x + 14, y + 19, x + 17, y + 22));
      }
      return;
    }
  }
}

// The size matches the 32 by 32 square that DrawMessageIcon draws in and that BuildBox sets aside
// beside the text.
TMessageIcon::TMessageIcon(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 32, 32); }

void TMessageIcon::Paint() { DrawMessageIcon(Canvas(), 0, 0, kind_); }

// ---------------------------------------------------------------------------------
// Building the boxes

void SetMessageFont(TFont* Font) {
  NONCLIENTMETRICSA ncm{};
  // The system checks cbSize to learn which layout of the structure the caller has, so it must be
  // set before the call.
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  Font->SetHandle(CreateFontIndirectA(&ncm.lfMessageFont));
}

// Lets DrawTextA compute the rectangle without drawing, on a memory DC, so no window is needed.
// With DT_WORDBREAK, MaxWidth is the width to wrap at; with DT_SINGLELINE the rectangle grows to
// the text, which is why callers pass 0 there.
TSize MeasureText(TFont* Font, const AnsiString& Text, int MaxWidth, UINT Flags) {
  TCanvas* c = new TCanvas;
  HDC mem = CreateCompatibleDC(nullptr);
  c->SetHandle(mem);
  c->Font()->Assign(Font);
  RECT r = TRect(0, 0, MaxWidth, 0);
  DrawTextA(c->Handle(), Text.c_str(), static_cast<int>(Text.size()), &r, Flags | DT_CALCRECT);
  // The canvas gives up the DC before it is deleted, or it would be left holding a dead handle.
  c->SetHandle(nullptr);
  DeleteDC(mem);
  c->Free();
  return TSize{r.Width(), r.Height()};
}

// The form is both owner and parent, so the button goes when the form does and callers don't free
// it. Result becomes the form's modal result when the button is clicked.
TButton* AddButton(TForm* Form, const AnsiString& Name, const AnsiString& Caption, TModalResult Result) {
  auto* b = new TButton(Form);
  b->SetName(Name);
  b->SetCaption(Caption);
  b->SetModalResult(Result);
  b->SetParent(Form);
  return b;
}

// Keeps the form's size and moves it to X, Y. The pair -1, -1 asks for a centred place; a single
// -1 is taken as a coordinate.
void PlaceForm(TForm* Form, int X, int Y) {
  TRect work = Screen->WorkAreaRect();
  int w = Form->Width(), h = Form->Height();
  if (X == -1 && Y == -1) {
    // Over the active form when there is one, else in the middle of the screen.
    TRect over = work;
    if (TCustomForm* active = Screen->ActiveCustomForm(); active && active != Form && active->Visible())
      over = active->BoundsRect();
    X = over.Left + (over.Width() - w) / 2;
    Y = over.Top + (over.Height() - h) / 2;
  }
  // The lower bound is applied last, so a form too big for the work area keeps its left and top
  // edges in view. With a work area from 0 to 1000 and a width of 1200, min gives at most -200 and
  // max brings it back to 0.
  X = std::max(work.Left, std::min(X, work.Right - w));
  Y = std::max(work.Top, std::min(Y, work.Bottom - h));
  Form->SetBounds(X, Y, w, h);
}

namespace {

// The longest start of Text, cut between characters and ended with "…", that measures no
// taller than MaxHeight at MaxWidth.
AnsiString CutToHeight(TFont* Font, const AnsiString& Text, int MaxWidth, int MaxHeight, UINT Flags) {
  // Moves a cut back to the start of a character, so that a double-byte character is never split.
  auto boundary = [&](size_t at) {
    while (at > 0 && ByteType(Text, at) == mbTrailByte) --at;
    return at;
  };
  // Binary search on the length in bytes: fits is a length known to fit, or 0, and over is one
  // that is too tall. BuildBox calls this just when the whole text is too tall, so the upper end
  // starts out right.
  size_t fits = 0, over = Text.size();
  while (over - fits > 1) {
    const size_t mid = boundary(fits + (over - fits) / 2);
    // With a single double-byte character left between the two ends, the middle falls back onto
    // fits: for 4 and 6, the cut at 5 moves back to 4. Without this test the loop would never end.
    if (mid <= fits) break;
    if (MeasureText(Font, Text.substr(0, mid) + "…", MaxWidth, Flags).cy <= MaxHeight) fits = mid;
    else over = mid;
  }
  // If not even one character fits, the result is the ellipsis alone.
  return Text.substr(0, fits) + "…";
}

}  // namespace

TForm* BuildBox(const AnsiString& Text, const AnsiString& Caption, TMessageIconKind Icon,
                const std::vector<TMessageBoxButton>& Buttons, int DefaultIndex, int CancelIndex) {
  // Owned here until the release at the end, so an exception while the box is being built frees
  // the form along with the controls made so far.
  auto owned = MakeOwned<TForm>(Application);
  TForm* form = owned.get();
  form->SetBorderStyle(bsDialog);
  form->SetBorderIcons(TBorderIcons{biSystemMenu});
  form->SetCaption(Caption);
  SetMessageFont(form->Font());

  const int margin = 11, gap = 12, buttonH = 23, buttonGap = 6;
  // The box stays on the screen's work area, frame and all: its buttons are always there.
  const TRect work = Screen->WorkAreaRect();
  // A trial client size: whatever the form measures beyond 100 by 100 is its frame and title bar,
  // which the limits below subtract from the work area.
  form->SetClientSize(100, 100);
  const int maxClientW = work.Width() - (form->Width() - 100), maxClientH = work.Height() - (form->Height() - 100);
  // The text gets two thirds of the screen at most, less both margins and the icon's column. On a
  // work area and screen 1920 wide with a frame of 6, that is min(1280, 1914) - 22 = 1258, or 1214
  // beside an icon.
  int maxText = std::min(Screen->Width() * 2 / 3, maxClientW) - 2 * margin - (Icon != mikNone ? 32 + gap : 0);
  maxText = std::max(maxText, 1);
  // DT_NOPREFIX keeps an ampersand in the message as a plain character; the label's
  // SetShowAccelChar(false) has to agree with it, or the measured and drawn texts would differ.
  const UINT textFlags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
  TSize text = MeasureText(form->Font(), Text, maxText, textFlags);
  // A text taller than the room above the buttons is cut where it fills that room: a
  // name of thirty thousand characters made a box of many screens, its buttons off them.
  const int maxTextH = std::max(maxClientH - 2 * margin - gap - 4 - buttonH, 1);
  AnsiString shown = Text;
  if (text.cy > maxTextH) {
    shown = CutToHeight(form->Font(), Text, maxText, maxTextH, textFlags);
    // The cut text may be narrower or shorter than the limits, so the layout below needs its own
    // size and not that of the full text.
    text = MeasureText(form->Font(), shown, maxText, textFlags);
  }
  int textLeft = margin + (Icon != mikNone ? 32 + gap : 0);
  int top = margin;
  int bodyH = std::max(text.cy, Icon != mikNone ? 32 : 0);

  if (Icon != mikNone) {
    auto* icon = new TMessageIcon(form);
    icon->SetName("Image");
    icon->SetKind(Icon);
    icon->SetBounds(margin, top, 32, 32);
    icon->SetParent(form);
  }
  auto* label = new TLabel(form);
  label->SetName("Message");
  // The label must keep the measured bounds it is given below; sizing itself to its caption would
  // undo them.
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetShowAccelChar(false);
  // A short text sits level with the middle of the icon.
  label->SetBounds(textLeft, top + (bodyH - text.cy) / 2, text.cx + 1, text.cy);
  label->SetCaption(shown);
  label->SetParent(form);

  std::vector<int> widths;
  int rowW = 0;
  for (const TMessageBoxButton& s : Buttons) {
    // A button is at least 75 wide, else its caption plus 16. The accelerator mark is stripped
    // first because it takes no room on the button.
    int w = std::max(75, MeasureText(form->Font(), StripAccel(s.caption), 0, DT_SINGLELINE).cx + 16);
    widths.push_back(w);
    rowW += w;
  }
  // There is one gap fewer than there are buttons: two of 75 make a row of 75 + 75 + 6 = 156.
  rowW += buttonGap * (static_cast<int>(Buttons.size()) - 1);
  int clientW = std::max(textLeft + text.cx + margin, rowW + 2 * margin);
  // The caption whole beside the icon and buttons of the title bar, as a desktop draws them
  // (an icon and up to three buttons in its own, often bolder, font).
  clientW = std::max(clientW, MeasureText(form->Font(), Caption, 0, DT_SINGLELINE).cx + 150);
  // A caption wider than the screen is cut by the title bar instead.
  clientW = std::min(clientW, std::max(maxClientW, rowW + 2 * margin));
  // These steps must add up to what maxTextH subtracts. Margins, gaps and buttons take 11 + 16 +
  // 23 + 11 = 61 pixels, so a body of maxTextH fills maxClientH exactly. A change in one place
  // needs the same change in the other.
  int buttonTop = top + bodyH + gap + 4;
  int x = (clientW - rowW) / 2;
  // plain loop: each button is made here and has no handler yet.
  for (size_t i = 0; i < Buttons.size(); ++i) {
    TButton* b = AddButton(form, Buttons[i].name, Buttons[i].caption, Buttons[i].result);
    b->SetBounds(x, buttonTop, widths[i], buttonH);
    x += widths[i] + buttonGap;
    // An index of -1 matches no button, so a box can go without a default or a cancel button. One
    // button may also be both.
    if (static_cast<int>(i) == DefaultIndex) {
      b->SetDefault(true);
      form->SetActiveControl(b);
    }
    if (static_cast<int>(i) == CancelIndex) b->SetCancel(true);
  }
  form->SetClientSize(clientW, buttonTop + buttonH + margin);
  // From here the caller owns the form.
  return owned.release();
}

// Drops the ampersand that marks an accelerator and keeps one of a doubled pair: "&Yes" gives
// "Yes" and "a&&b" gives "a&b". One at the very end of the text marks nothing and stays.
AnsiString StripAccel(const AnsiString& s) {
  AnsiString r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&') continue;
    r += s[i];
  }
  return r;
}

}  // namespace dialogs_detail

using namespace dialogs_detail;

// ---------------------------------------------------------------------------------
// Message boxes

namespace {

// The id serves as the button's modal result in StandardMessageBox, so what ShowModal returns can
// go straight to the caller.
struct TBoxButton {
  const char* name;
  const char* caption;
  int id;
};

const TBoxButton kOK{"OK", "确定", IDOK}, kCancel{"Cancel", "取消", IDCANCEL}, kYes{"Yes", "是(&Y)", IDYES},
    kNo{"No", "否(&N)", IDNO}, kAbort{"Abort", "中止(&A)", IDABORT}, kRetry{"Retry", "重试(&R)", IDRETRY},
    kIgnore{"Ignore", "忽略(&I)", IDIGNORE}, kTryAgain{"TryAgain", "重试(&T)", IDTRYAGAIN},
    kContinue{"Continue", "继续(&C)", IDCONTINUE};

// Expects the flags already masked with MB_TYPEMASK. MB_OK and unknown types both get the single
// OK button.
std::vector<TBoxButton> BoxButtons(UINT type) {
  switch (type) {
    case MB_OKCANCEL: return {kOK, kCancel};
    case MB_ABORTRETRYIGNORE: return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL: return {kYes, kNo, kCancel};
    case MB_YESNO: return {kYes, kNo};
    case MB_RETRYCANCEL: return {kRetry, kCancel};
    case MB_CANCELTRYCONTINUE: return {kCancel, kTryAgain, kContinue};
    default: return {kOK};
  }
}

TMessageIconKind IconOf(UINT flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return mikStop;
    case MB_ICONQUESTION: return mikQuestion;
    case MB_ICONEXCLAMATION: return mikWarning;
    case MB_ICONASTERISK: return mikInformation;
    default: return mikNone;
  }
}

}  // namespace

// Shows a box for the Win32 MB_ flags and returns the id of the answer. The button set, the icon
// and the default button are each taken from their own bits of Flags.
int StandardMessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
  std::vector<TBoxButton> buttons = BoxButtons(Flags & MB_TYPEMASK);
  std::vector<TMessageBoxButton> specs;
  int cancel = -1;
  for (size_t i = 0; i < buttons.size(); ++i) {
    specs.push_back({buttons[i].name, buttons[i].caption, buttons[i].id});
    if (buttons[i].id == IDCANCEL) cancel = static_cast<int>(i);
  }
  // Esc answers Cancel; a box with only OK answers OK to it.
  if (cancel < 0 && buttons.size() == 1) cancel = 0;
  // What an ending program still says goes where a session's programs leave their words.
  if (Application && Application->Terminated()) {
    fprintf(stderr, "%s: %s\n", AnsiToUtf8(Caption).c_str(), AnsiToUtf8(Text).c_str());
    // No box is shown, so the answer is the one Esc would have given: OK for a box with just that
    // button, else IDCANCEL, even where the box has no Cancel.
    return cancel >= 0 ? buttons[static_cast<size_t>(cancel)].id : IDCANCEL;
  }
  // The default button is a zero-based index in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives 1.
  // An index beyond the last button falls back to the first, as with MB_DEFBUTTON4 on a box of
  // three.
  int def = static_cast<int>((Flags & MB_DEFMASK) >> 8);
  if (def >= static_cast<int>(buttons.size())) def = 0;
  TOwned<TForm> owned(BuildBox(Text, Caption, IconOf(Flags), specs, def, cancel));
  TForm* form = owned.get();
  int result = IDCANCEL;
  if (Flags & (MB_TOPMOST | MB_SYSTEMMODAL)) form->SetFormStyle(fsStayOnTop);
  if (cancel < 0) {
    // Without a Cancel button the box can only be answered with a button.
    form->SetBorderIcons(TBorderIcons());
    // An attempt to close the form leaves mrCancel as its modal result, which is refused here. No
    // button of such a box carries that value, so their answers pass.
    form->OnCloseQuery =
        TCloseQueryEvent([form](TObject*, bool& CanClose) { CanClose = form->ModalResult() != mrCancel; });
  }
  PlaceForm(form, -1, -1);
  MessageBeep(Flags & MB_ICONMASK);
  result = form->ShowModal();
  // Closing a box that has just OK yields mrCancel, which the caller must see as IDOK.
  if (result == mrCancel && cancel >= 0) result = buttons[cancel].id;
  return result;
}

// Null text becomes empty and a null caption gets a default title. An installed handler comes
// first, then the standard box if there is an application; with neither, nothing is shown and the
// answer is IDCANCEL. The window handle is ignored.
int MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  AnsiString text = lpText ? lpText : "";
  AnsiString caption = lpCaption ? lpCaption : "错误";
  if (TMessageBoxHandler h = GetMessageBoxHandler()) return h(text, caption, uType);
  if (Application) return StandardMessageBox(text, caption, uType);
  return IDCANCEL;
}

void InstallStandardMessageBox() {
  SetMessageBoxHandler(StandardMessageBox);
  RegisterDialogClasses();
}

// ---------------------------------------------------------------------------------
// Message dialogs

namespace {

TMessageDlgHandler& DlgHandler() {
  // Created on first use, so a handler can be set during static initialization without depending
  // on the order of the source files.
  static TMessageDlgHandler h;
  return h;
}

struct TDlgButton {
  const char* name;
  const char* caption;
  TModalResult result;
};

// In the order of TMsgDlgBtn.
const TDlgButton kDlgButtons[] = {
    {"Yes", "是(&Y)", mrYes},
    {"No", "否(&N)", mrNo},
    {"OK", "确定", mrOk},
    {"Cancel", "取消", mrCancel},
    {"Abort", "中止(&A)", mrAbort},
    {"Retry", "重试(&R)", mrRetry},
    {"Ignore", "忽略(&I)", mrIgnore},
    {"All", "全部(&A)", mrAll},
    {"NoToAll", "全部否(&O)", mrNoToAll},
    {"YesToAll", "全部是(&L)", mrYesToAll},
    {"Help", "帮助(&H)", mrNone},
};

// Indexed by TMsgDlgType. mtCustom has no entry, so CreateMessageDialog must test for it before
// looking here; its icon table does have a fifth entry for it.
const char* const kDlgCaptions[] = {"警告", "错误", "信息", "确认"};

}  // namespace

// An empty handler brings the built-in dialogs back, since MessageDlgPos tests it before calling.
void SetMessageDlgHandler(TMessageDlgHandler Handler) { DlgHandler() = std::move(Handler); }

// Builds the dialog without showing or placing it; the caller owns the form and must free it.
TForm* CreateMessageDialog(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  // The first of OK, Yes and Retry in the set becomes the default. Esc goes to Cancel, else No,
  // else OK, so a lone OK button takes both parts. If none of the candidates is present, the index
  // stays -1.
  TMsgDlgBtn defaultBtn = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
  TMsgDlgBtn cancelBtn = Buttons.Contains(mbCancel) ? mbCancel : Buttons.Contains(mbNo) ? mbNo : mbOK;
  std::vector<TMessageBoxButton> specs;
  int def = -1, cancel = -1;
  // The buttons appear in enum order, and def and cancel are positions among those chosen, not
  // enum values. For Yes, No and Cancel they are 0 and 2, although mbCancel itself is 3.
  for (int b = mbYes; b <= mbHelp; ++b) {
    if (!Buttons.Contains(static_cast<TMsgDlgBtn>(b))) continue;
    if (b == defaultBtn) def = static_cast<int>(specs.size());
    if (b == cancelBtn) cancel = static_cast<int>(specs.size());
    specs.push_back({kDlgButtons[b].name, kDlgButtons[b].caption, kDlgButtons[b].result});
  }
  AnsiString caption = DlgType == mtCustom ? Application->Title() : AnsiString(kDlgCaptions[DlgType]);
  static const TMessageIconKind icons[] = {mikWarning, mikStop, mikInformation, mikQuestion, mikNone};
  TForm* form = BuildBox(Msg, caption, icons[DlgType], specs, def, cancel);
  form->SetName("MessageDialog");
  return form;
}

TModalResult MessageDlgPos(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                           int Y) {
  // An installed handler replaces the dialog altogether, and X and Y are not passed on to it.
  if (TMessageDlgHandler h = DlgHandler()) return h(Msg, DlgType, Buttons, HelpCtx);
  TOwned<TForm> form(CreateMessageDialog(Msg, DlgType, Buttons));
  form->SetHelpContext(HelpCtx);
  PlaceForm(form.get(), X, Y);
  return form->ShowModal();
}

TModalResult MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

void ShowMessage(const AnsiString& Msg) { Application->MessageBox(Msg, Application->Title(), MB_OK); }

void ShowMessageFmt(const AnsiString& Msg, std::initializer_list<TVarRec> Params) { ShowMessage(Format(Msg, Params)); }

void ShowMessagePos(const AnsiString& Msg, int X, int Y) {
  // -1, -1 means no position was asked for, so the message goes the way of ShowMessage through the
  // application's message box. Other positions need a form that can be placed, which MessageDlgPos
  // gives.
  if (X == -1 && Y == -1) {
    ShowMessage(Msg);
    return;
  }
  MessageDlgPos(Msg, mtCustom, TMsgDlgButtons{mbOK}, 0, X, Y);
}

// ---------------------------------------------------------------------------------
// The input box

bool InputQuery(const AnsiString& ACaption, const AnsiString& APrompt, AnsiString& Value) {
  auto owned = MakeOwned<TForm>(Application);
  TForm* form = owned.get();
  bool ok = false;
  form->SetBorderStyle(bsDialog);
  form->SetCaption(ACaption);
  SetMessageFont(form->Font());
  const int margin = 8, clientW = 300;
  auto* prompt = new TLabel(form);
  prompt->SetName("Prompt");
  prompt->SetCaption(APrompt);
  prompt->SetLeft(margin);
  prompt->SetTop(margin);
  prompt->SetParent(form);
  // The prompt's wrapped height decides where the rest goes. A prompt 13 high puts the edit at 8 +
  // 13 + 6 = 27, and if that is 21 high the buttons start at 60 and the client area is 93 high.
  TSize ps = MeasureText(form->Font(), APrompt, clientW - 2 * margin, DT_WORDBREAK);
  auto* edit = new TEdit(form);
  edit->SetName("ValueEdit");
  edit->SetBounds(margin, margin + ps.cy + 6, clientW - 2 * margin, 21);
  edit->SetParent(form);
  edit->SetText(Value);
  // With the old value selected, the first key typed replaces it.
  edit->SelectAll();
  int buttonTop = edit->Top() + edit->Height() + 12;
  TButton* okButton = AddButton(form, "OK", "确定", mrOk);
  // The buttons sit 3 pixels either side of the middle: OK from 72 to 147 and Cancel from 153.
  okButton->SetBounds(clientW / 2 - 75 - 3, buttonTop, 75, 25);
  okButton->SetDefault(true);
  TButton* cancelButton = AddButton(form, "Cancel", "取消", mrCancel);
  cancelButton->SetBounds(clientW / 2 + 3, buttonTop, 75, 25);
  cancelButton->SetCancel(true);
  form->SetClientSize(clientW, buttonTop + 25 + margin);
  // The edit has the focus rather than a button; Enter still reaches OK because that is the
  // default button.
  form->SetActiveControl(edit);
  PlaceForm(form, -1, -1);
  // Value is written just on OK. InputBox relies on this to return its default when the box is
  // cancelled.
  if (form->ShowModal() == mrOk) {
    Value = edit->Text();
    ok = true;
  }
  return ok;
}

AnsiString InputBox(const AnsiString& ACaption, const AnsiString& APrompt, const AnsiString& ADefault) {
  AnsiString v = ADefault;
  InputQuery(ACaption, APrompt, v);
  return v;
}

// ---------------------------------------------------------------------------------
// TCommonDialog

void TCommonDialog::Publish(TPublisher<TCommonDialog>& p) {
  p.Prop("Ctl3D", &TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D).Default(1);
  p.Prop("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0);
  p.Event("OnShow", &TCommonDialog::OnShow);
  p.Event("OnClose", &TCommonDialog::OnClose);
}

// Runs a dialog's form modally and tells whether it ended with OK. OnShow fires before the form
// appears and OnClose after it has closed; an exception from OnShow or from the form skips
// OnClose.
bool TCommonDialog::RunForm(TForm* Form) {
  form_ = Form;
  TModalResult r = mrCancel;
  {
    // form_ is set just while the form runs. It is cleared before OnClose is called and also when
    // an exception passes through, so it never points to a form the caller has since freed.
    auto done = Finally([&] { form_ = nullptr; });
    if (OnShow) OnShow(this);
    r = Form->ShowModal();
  }
  if (OnClose) OnClose(this);
  return r == mrOk;
}

void RegisterDialogClasses() {
  RegisterClasses({TOpenDialog::StaticClass(), TSaveDialog::StaticClass(), TFontDialog::StaticClass()});
}

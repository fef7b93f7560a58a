#include "cx/editors/text/cxMemo.h"

#include "cx/editors/text/cxContainerAccess.h"
#include "platform/core/encoding.h"
#include "platform/core/units.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

void InitCxMemo() {
  GetEditPropertiesRegistry()->AddClass(TcxMemoProperties::StaticClass(),
                                        GetTranslatedResString(&cxSEditMemoDescription));
}

}  // namespace

BRI_REGISTER_UNIT({10, 3}, {"cxMemo", &InitCxMemo, nullptr});

TcxCustomMemoProperties::TcxCustomMemoProperties(TPersistent* AOwner) : TcxCustomTextEditProperties(AOwner) {
  Alignment()->SetVert(taTopJustify);
  SetAutoSelect(false);
}

void TcxCustomMemoProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomMemoProperties*>(Source);
  if (!src) {
    TcxCustomTextEditProperties::Assign(Source);
    return;
  }
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomTextEditProperties::Assign(Source);
  SetScrollBars(src->scrollBars_);
  SetWantReturns(src->wantReturns_);
  SetWantTabs(src->wantTabs_);
  SetWordWrap(src->wordWrap_);
}

#define CX_MEMO_SETTER(Name, field)                                \
  void TcxCustomMemoProperties::Set##Name(decltype(field) Value) { \
    if (field == Value) return;                                    \
    field = Value;                                                 \
    Changed();                                                     \
  }
CX_MEMO_SETTER(ScrollBars, scrollBars_)
CX_MEMO_SETTER(WantReturns, wantReturns_)
CX_MEMO_SETTER(WantTabs, wantTabs_)
CX_MEMO_SETTER(WordWrap, wordWrap_)
#undef CX_MEMO_SETTER

void TcxCustomMemoProperties::GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) {
  ADisplayText = GetFullDisplayText(AEditValue);
  const size_t limit = std::min<size_t>(ADisplayText.size(), cxMemoDisplayTextLength);
  const size_t lineEnd = ADisplayText.find_first_of("\r\n");
  size_t cut = lineEnd < limit ? lineEnd : limit;
  // A double-byte character is never split: count from the start.
  for (size_t i = 0; i < cut; ++i)
    if (IsDBCSLeadByte(static_cast<BYTE>(ADisplayText[i]))) {
      if (i + 1 >= cut) {
        cut = i;
        break;
      }
      ++i;
    }
  ADisplayText.resize(cut);
}

int TcxCustomMemoProperties::HasTextualValue(bool) {
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  return provider && provider->IsBlob() ? 0 : 1;
}

void TcxMemoProperties::Publish(TPublisher<TcxMemoProperties>& p) {
  using P = TcxMemoProperties;
  PublishTextEditSettings(p);
  p.Prop(
       "Alignment", [](P* o) { return o->Alignment()->Horz(); }, [](P* o, TAlignment v) { o->Alignment()->SetHorz(v); })
      .Stored([](TObject* o) { return static_cast<P*>(o)->Alignment()->IsHorzAssigned(); });
  p.Prop("AutoSelect", &P::AutoSelect, &P::SetAutoSelect).Default(0);
  p.Prop("ScrollBars", &P::ScrollBars, &P::SetScrollBars).Default(ssNone);
  p.Prop("WantReturns", &P::WantReturns, &P::SetWantReturns).Default(1);
  p.Prop("WantTabs", &P::WantTabs, &P::SetWantTabs).Default(0);
  p.Prop("WordWrap", &P::WordWrap, &P::SetWordWrap).Default(1);
}

// ---------------------------------------------------------------------------------
// View data

TcxCustomEditViewDataClass TcxCustomMemoProperties::GetViewDataClass() {
  return EditViewDataClassOf<TcxCustomMemoViewData>();
}
TClass TcxCustomMemoProperties::GetViewInfoClass() { return TcxCustomMemoViewInfo::StaticClass(); }
TClass TcxCustomMemoProperties::GetEditClass() { return TcxMemo::StaticClass(); }

TcxCustomMemoViewData::TcxCustomMemoViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                             bool AInPlace)
    : TcxCustomTextEditViewData(As<TcxCustomMemoProperties>(AProperties), AStyle, AInPlace) {}

uint32_t TcxCustomMemoViewData::GetDrawTextFlags() {
  static const uint32_t kHorz[] = {0, 2, 1};
  TcxCustomMemoProperties* properties = GetMemoProperties();
  uint32_t flags = cxtlWholeRows | kHorz[AlignHorz] | cxtlNotLeftOfRect | 0x400;
  const TScrollStyle bars = properties->ScrollBars();
  if (properties->WordWrap() && bars != ssHorizontal && bars != ssBoth) flags |= cxtlWordBreak | 0x20000;
  return flags;
}

void TcxCustomMemoViewData::AdjustTextRect(TRect& AMargins) {
  AMargins = AlignHorz == taRightJustify ? TRect(0, 1, 2, 1) : TRect(1, 1, 1, 1);
}

// ---------------------------------------------------------------------------------
// TcxCustomInnerMemo

TcxCustomInnerMemo::TcxCustomInnerMemo(TComponent* AOwner) : TcxInnerTextEditLayer<TMemo>(AOwner) {
  SetBorderStyle(bsNone);
  if (!ComponentState().Contains(csDesigning)) SetCursor(crIBeam);
  SetParentColor(true);
  SetParentFont(true);
  constructing_ = false;
}

TcxCustomMemo* TcxCustomInnerMemo::OwnerMemo() const { return dynamic_cast<TcxCustomMemo*>(Owner()); }

void TcxCustomInnerMemo::CreateParams(TCreateParams& Params) {
  TcxInnerTextEditLayer<TMemo>::CreateParams(Params);
  Params.WindowClass.style &= ~CS_VREDRAW;
  if (ScrollBars() == ssHorizontal || ScrollBars() == ssBoth || !WordWrap()) Params.WindowClass.style &= ~CS_HREDRAW;
  Params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TcxCustomInnerMemo::CreateWnd() {
  TcxInnerTextEditLayer<TMemo>::CreateWnd();
  if (TcxCustomMemo* owner = OwnerMemo()) owner->UpdateInnerScrollBars(false);
}

void TcxCustomInnerMemo::StoreWindowText(const AnsiString& Value) {
  TcxCustomMemo* owner = OwnerMemo();
  if (!HandleAllocated() || !owner) {
    SetText(Value);
    return;
  }
  owner->LockChangeEvents(true);
  settingText_ = true;
  auto done = Finally([this, owner] {
    settingText_ = false;
    owner->LockChangeEvents(false);
  });
  SetText(Value);
}

void TcxCustomInnerMemo::OwnerKeyPress(char& Key) {
  TcxCustomMemo* owner = OwnerMemo();
  if (Key == '\t' && !(owner && owner->ActiveProperties()->WantTabs())) Key = 0;
  if (owner && Key != 0) ContainerKeyPress(owner, Key);
}

void TcxCustomInnerMemo::ReplaceSelection(TMessage& Message) {
  const char* text = reinterpret_cast<const char*>(Message.LParam);
  AnsiString replaced;
  // A line feed followed by a carriage return is a line break of its own, and so is
  // the break the pair stands for.
  for (const char* p = text ? text : ""; *p; ++p) {
    if (p[0] == '\n' && p[1] == '\r') {
      replaced += "\r\n\r\n";
      ++p;
    } else {
      replaced += *p;
    }
  }
  Message.LParam = reinterpret_cast<LPARAM>(replaced.c_str());
  BaseWndProc(Message);
  Message.LParam = reinterpret_cast<LPARAM>(text);
  if (TcxCustomMemo* owner = OwnerMemo()) owner->SynchronizeDisplayValue();
}

void TcxCustomInnerMemo::WndProc(TMessage& Message) {
  TcxCustomMemo* owner = OwnerMemo();
  if (owner && owner->ProcessInnerKey(Message)) return;
  switch (Message.Msg) {
    case WM_KEYDOWN: {
      TcxCustomInnerTextEditPrevState state;
      SaveInnerEditState(this, true, state);
      keyConsumed_ = false;
      BaseWndProc(Message);
      if (!owner) return;
      owner->PostScrollBarsUpdate();
      Word key = static_cast<Word>(Message.WParam);
      if (!keyConsumed_ && key != VK_UP && key != VK_DOWN && !InnerEditStateChanged(this, state))
        owner->DoKeyHook(key, KeyboardStateToShiftState());
      return;
    }
    case WM_GETDLGCODE:
      BaseWndProc(Message);
      if (GetKeyState(VK_CONTROL) >= 0) Message.Result |= DLGC_WANTTAB;
      return;
    case WM_SETTEXT:
      BaseWndProc(Message);
      if (owner && !settingText_ && Message.LParam)
        owner->SetEditValueIfAllowed(Variant(AnsiString(reinterpret_cast<const char*>(Message.LParam))));
      return;
    case EM_REPLACESEL: ReplaceSelection(Message); return;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR: {
      if (!owner) break;
      if (Message.Msg == WM_CLEAR && owner->clearing_) break;
      const bool readOnly = ReadOnly();
      if (readOnly && Message.Msg != WM_CUT) return;
      const bool was = owner->UserAction();
      owner->BeginUserAction();
      auto restore = Finally([owner, was] {
        if (!was) owner->EndUserAction();
      });
      if (Message.Msg == WM_CUT) {
        if (readOnly) owner->CopyToClipboard();
        else owner->CutToClipboard();
      } else if (Message.Msg == WM_PASTE) {
        owner->PasteFromClipboard();
      } else {
        owner->ClearSelection();
      }
      return;
    }
    case WM_SETFONT:
      BaseWndProc(Message);
      if (owner && owner->IsInplace() && HandleAllocated()) SendMessage(Handle(), EM_SETMARGINS, 3, 0);
      return;
    case WM_NCPAINT: {
      if (!IsGetScrollBarInfoAvailable() || !HandleAllocated()) break;
      // The editor draws its own scroll bars over the native ones: the frame is painted
      // without them, and the corner they leave gets the face colour.
      const HWND h = Handle();
      const LONG_PTR style = GetWindowLongA(h, GWL_STYLE);
      const LONG_PTR bars = style & (WS_HSCROLL | WS_VSCROLL);
      SetWindowLongA(h, GWL_STYLE, style & ~bars);
      {
        auto restore = Finally([h, bars] { SetWindowLongA(h, GWL_STYLE, GetWindowLongA(h, GWL_STYLE) | bars); });
        TcxInnerTextEditLayer<TMemo>::WndProc(Message);
      }
      FillScrollBarsCorner(h);
      return;
    }
    case WM_WINDOWPOSCHANGED:
    case WM_WINDOWPOSCHANGING:
      TcxInnerTextEditLayer<TMemo>::WndProc(Message);
      if (owner && !ComponentState().Contains(csDestroying)) owner->UpdateInnerScrollBars(false);
      return;
    default: break;
  }
  TcxInnerTextEditLayer<TMemo>::WndProc(Message);
}

// ---------------------------------------------------------------------------------
// TcxCustomMemo

TcxCustomMemo::TcxCustomMemo(TComponent* AOwner) : TcxCustomTextEdit(AOwner) {
  // As in the text editor: no SetBounds before a descendant can name its properties.
  TControl::UpdateBoundsRect(TRect(Left(), Top(), Left() + 185, Top() + 89));
  SetAutoSize(false);
}

TClass TcxCustomMemo::GetInnerEditClass() { return TcxCustomInnerMemo::StaticClass(); }
TClass TcxCustomMemo::GetPropertiesClass() { return TcxMemoProperties::StaticClass(); }

TcxCustomInnerMemo* TcxCustomMemo::InnerMemo() {
  return InnerEdit() ? dynamic_cast<TcxCustomInnerMemo*>(InnerEdit()->GetControl()) : nullptr;
}

TStrings* TcxCustomMemo::Lines() {
  Properties();
  return InnerMemo()->Lines();
}

void TcxCustomMemo::PostScrollBarsUpdate() {
  if (!IsDestroyingEdit() && HandleAllocated() && InnerMemo()) PostMessage(Handle(), CM_UPDATEMEMOSCROLLBARS, 0, 0);
}

void TcxCustomMemo::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) {
  TcxCustomInnerMemo* memo = InnerMemo();
  if (!memo || !memo->HandleAllocated()) return;
  const HWND h = memo->Handle();
  if (AScrollBarKind == sbVertical) {
    if (AScrollCode == scLineUp || AScrollCode == scLineDown) {
      SendMessage(h, EM_LINESCROLL, 0, AScrollCode == scLineUp ? -1 : 1);
    } else {
      TMessage m{
          WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(AScrollCode), static_cast<WORD>(AScrollPos)),
          reinterpret_cast<LPARAM>(VScrollBar() && VScrollBar()->HandleAllocated() ? VScrollBar()->Handle() : nullptr),
          0};
      memo->BaseWndProc(m);
    }
    AScrollPos = GetScrollPos(h, SB_VERT);
  } else {
    TMessage m{
        WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(AScrollCode), static_cast<WORD>(AScrollPos)),
        reinterpret_cast<LPARAM>(HScrollBar() && HScrollBar()->HandleAllocated() ? HScrollBar()->Handle() : nullptr),
        0};
    memo->BaseWndProc(m);
    AScrollPos = GetScrollPos(h, SB_HORZ);
  }
  UpdateInnerScrollBars(false);
}

void TcxCustomMemo::AlignInnerEdit() {
  TcxCustomInnerMemo* memo = InnerMemo();
  if (aligningMemo_ || !memo) return;
  aligningMemo_ = true;
  auto done = Finally([this] { aligningMemo_ = false; });
  TRect r = EditViewInfo()->ClientRect;
  InflateRect(r, -1, -1);
  if (memo->BoundsRect() != r) memo->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  TRect client = EditViewInfo()->ClientRect;
  AlignControls(memo, client);
}

void TcxCustomMemo::ApplyStyleToInnerEdit() {
  TcxCustomInnerMemo* memo = InnerMemo();
  if (!memo || Creating()) return;
  memo->LockBounds(true);
  auto unlock = Finally([memo] { memo->LockBounds(false); });
  memo->SetColor(GetViewInfo()->BackgroundColor);
  // A copy of the style's font: the text colour goes onto the memo's own font only.
  memo->Font()->Assign(GetStateStyle()->GetResolvedFont());
  memo->Font()->SetColor(GetViewInfo()->TextColor);
}

bool TcxCustomMemo::IsEditingKey(Word Key, TShiftState Shift) {
  if (TcxCustomTextEdit::IsEditingKey(Key, Shift)) return true;
  if (Key == VK_RETURN) return ActiveProperties()->WantReturns() || Shift.Contains(ssCtrl);
  return Key == VK_TAB && ActiveProperties()->WantTabs();
}

bool TcxCustomMemo::IsMemoNavigationKey(Word Key, bool ACtrl) {
  switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME: return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return !ACtrl;
    default: return false;
  }
}

void TcxCustomMemo::InnerEditChanged(TObject* Sender) {
  TcxCustomTextEdit::InnerEditChanged(Sender);
  PostScrollBarsUpdate();
}

void TcxCustomMemo::HandleKeyDown(Word& Key, TShiftState Shift) {
  TcxCustomTextEdit::HandleKeyDown(Key, Shift);
  if (Key == 'A' && Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt) && InnerMemo() &&
      !InnerMemo()->Text().empty()) {
    SelectAll();
    DoKeyHook(Key, Shift);
    Key = 0;
  }
}

void TcxCustomMemo::KeyDown(Word& Key, TShiftState Shift) {
  if (IsInplace() && Key == VK_RETURN && Shift.Contains(ssCtrl) != ActiveProperties()->WantReturns()) {
    HandleKeyDown(Key, Shift);
    return;
  }
  TcxCustomTextEdit::KeyDown(Key, Shift);
}

void TcxCustomMemo::InitializeViewData(TcxCustomEditViewData* AViewData) {
  TcxCustomTextEdit::InitializeViewData(AViewData);
  AViewData->HorzScrollBarRef = nullptr;
  AViewData->VertScrollBarRef = nullptr;
}

void TcxCustomMemo::UpdateInnerEditState(TObject* AProperties) {
  auto* properties = dynamic_cast<TcxCustomMemoProperties*>(AProperties);
  if (!properties) properties = ActiveProperties();
  TcxCustomInnerMemo* memo = InnerMemo();
  if (memo && !IsInplaceInactive()) {
    if (memo->ScrollBars() != properties->ScrollBars()) {
      memo->SetScrollBars(properties->ScrollBars());
      if (HandleAllocated()) RecreateWnd();
    }
    memo->SetWantReturns(properties->WantReturns());
    memo->SetWantTabs(properties->WantTabs());
    memo->SetWordWrap(properties->WordWrap());
  }
  TcxCustomTextEdit::UpdateInnerEditState(properties);
}

void TcxCustomMemo::CreateParams(TCreateParams& Params) {
  TcxCustomTextEdit::CreateParams(Params);
  Params.WindowClass.style &= ~CS_VREDRAW;
  const TScrollStyle bars = ActiveProperties()->ScrollBars();
  if (bars == ssHorizontal || bars == ssBoth || !ActiveProperties()->WordWrap())
    Params.WindowClass.style &= ~CS_HREDRAW;
}

void TcxCustomMemo::ReadState(TComponent* ReaderParent) {
  TcxCustomTextEdit::ReadState(ReaderParent);
  TcxCustomInnerMemo* memo = InnerMemo();
  if (!memo || memo->Text().empty()) return;
  Variant value;
  AnsiString error;
  DisplayValueToEditValue(Variant(memo->Text()), value, error);
  StoreEditValue(value);
}

void TcxCustomMemo::RefreshAfterEdit() {
  if (UserAction()) return;
  RefreshLookup();
  SynchronizeDisplayValue();
}

void TcxCustomMemo::ClearSelection() {
  TcxCustomInnerMemo* memo = InnerMemo();
  if (!memo || memo->SelLength() == 0) return;
  if (UserAction() && !DoEditing()) return;
  clearing_ = true;
  {
    auto done = Finally([this] { clearing_ = false; });
    memo->ClearSelection();
  }
  RefreshAfterEdit();
}

void TcxCustomMemo::CutToClipboard() {
  TcxCustomInnerMemo* memo = InnerMemo();
  if (!memo || memo->SelLength() == 0) return;
  memo->CopyToClipboard();
  ClearSelection();
}

void TcxCustomMemo::SetSelText(const AnsiString& Value) {
  TcxCustomInnerMemo* memo = InnerMemo();
  if (!memo) return;
  AnsiString text = Value;
  const int maxLength = ActiveProperties()->MaxLength();
  if (UserAction() && maxLength > 0) {
    const AnsiString all = memo->Text();
    const int start = std::clamp(memo->SelStart(), 0, static_cast<int>(all.size()));
    const int length = std::clamp(memo->SelLength(), 0, static_cast<int>(all.size()) - start);
    const int kept = static_cast<int>(
        AnsiCharCount(all.substr(0, static_cast<size_t>(start)) + all.substr(static_cast<size_t>(start + length))));
    const int room = maxLength - kept;
    if (room <= 0) return;
    // Cut to what fits, never through a double-byte character.
    size_t i = 0;
    for (int n = 0; n < room && i < text.size(); ++n)
      i += IsDBCSLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    text.resize(i);
  }
  if (text.empty()) return;
  if (UserAction() && !DoEditing()) return;
  SendMessage(memo->Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  RefreshAfterEdit();
}

void TcxCustomMemo::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_UPDATEMEMOSCROLLBARS:
    case 71:
    case 131:
    case 45093:
      if (Message.Msg == CM_UPDATEMEMOSCROLLBARS) {
        UpdateInnerScrollBars(false);
        return;
      }
      TcxCustomTextEdit::WndProc(Message);
      UpdateInnerScrollBars(false);
      return;
    case WM_COMMAND:
      TcxCustomTextEdit::WndProc(Message);
      if (HIWORD(Message.WParam) == EN_HSCROLL || HIWORD(Message.WParam) == EN_VSCROLL) UpdateInnerScrollBars(false);
      return;
    default: TcxCustomTextEdit::WndProc(Message);
  }
}

void TcxMemo::Publish(TPublisher<TcxMemo>& p) {
  p.Object("Lines", &TcxMemo::GetLines);
  p.Object("Properties", &TcxMemo::GetProperties);
  PublishTextEditControlAppearance(p);
}

#include "cx/editors/text/cxNavigator.h"

#include "cx/base/dxThemeManager.h"
#include "cx/base/dxUxTheme.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/forms.h"

#include <algorithm>

namespace {

TCustomImageList* g_navigatorImages = nullptr;

constexpr TColor NavigatorImagesMaskColor = 0x00008080;
// The themed push button.
constexpr int NavigatorThemePart = 1;

const TResStringRec* const NavigatorHints[NavigatorButtonCount] = {
    &cxNavigatorHint_First,        &cxNavigatorHint_PriorPage,    &cxNavigatorHint_Prior,  &cxNavigatorHint_Next,
    &cxNavigatorHint_NextPage,     &cxNavigatorHint_Last,         &cxNavigatorHint_Insert, &cxNavigatorHint_Delete,
    &cxNavigatorHint_Edit,         &cxNavigatorHint_Post,         &cxNavigatorHint_Cancel, &cxNavigatorHint_Refresh,
    &cxNavigatorHint_SaveBookmark, &cxNavigatorHint_GotoBookmark, &cxNavigatorHint_Filter};

void DoneCxNavigator() { FreeAndNil(g_navigatorImages); }

int NavigatorThemeState(TcxButtonState AState) {
  switch (AState) {
    case cxbsHot: return 2;
    case cxbsPressed: return 3;
    case cxbsDisabled: return 4;
    default: return 1;
  }
}

// How far below the pointer the visible part of the current cursor reaches.
int CursorHeightBelowHotSpot() {
  int result = GetSystemMetrics(SM_CYCURSOR);
  ICONINFO info{};
  HCURSOR cursor = GetCursor();
  if (!cursor || !GetIconInfo(cursor, &info)) return result;
  BITMAP bm{};
  if (info.hbmMask && GetObject(info.hbmMask, sizeof(bm), &bm)) {
    const int height = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> bits(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    HDC dc = GetDC(nullptr);
    const bool read = GetDIBits(dc, info.hbmMask, 0, bm.bmHeight, bits.data(), &bi, DIB_RGB_COLORS) != 0;
    ReleaseDC(nullptr, dc);
    if (read) {
      int last = -1;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < bm.bmWidth; ++x) {
          const bool andClear = (bits[y * bm.bmWidth + x] & 0xFFFFFF) == 0;
          const bool xorSet = !info.hbmColor && (bits[(y + height) * bm.bmWidth + x] & 0xFFFFFF) != 0;
          if (andClear || xorSet) last = y;
        }
      if (last >= 0) result = last + 1 - static_cast<int>(info.yHotspot);
    }
  }
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return result;
}

}  // namespace

BRI_REGISTER_UNIT({10, 5}, {"cxNavigator", nullptr, &DoneCxNavigator});

TCustomImageList* NavigatorImages() {
  if (!g_navigatorImages) {
    TOwned<TBitmap> bitmap(new TBitmap);
    bitmap->LoadFromResourceName(HINSTANCE(nullptr), "CXNAVIGATORBUTTONS");
    g_navigatorImages = new TCustomImageList(12, 11);
    g_navigatorImages->AddMasked(bitmap.get(), NavigatorImagesMaskColor);
  }
  return g_navigatorImages;
}

// ---------------------------------------------------------------------------------
// TcxNavigatorButton

TcxNavigatorButton::TcxNavigatorButton(TcxCustomNavigatorButtons* AButtons) : buttons_(AButtons) {}

TPersistent* TcxNavigatorButton::GetOwner() { return buttons_; }

IcxNavigatorOwner* TcxNavigatorButton::Navigator() const { return buttons_->Navigator(); }

void TcxNavigatorButton::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxNavigatorButton*>(Source)) {
    enabled_ = source->enabled_;
    hint_ = source->hint_;
    imageIndex_ = source->imageIndex_;
    visible_ = source->visible_;
    visibleAssigned_ = source->visibleAssigned_;
    onClick_ = source->onClick_;
    return;
  }
  TPersistent::Assign(Source);
}

void TcxNavigatorButton::Changed(int AChangeType) {
  if (Navigator()) Navigator()->NavigatorChanged(AChangeType);
}

void TcxNavigatorButton::Refresh() {
  if (Navigator()) Navigator()->RefreshNavigator();
}

void TcxNavigatorButton::SetEnabled(bool Value) {
  enabled_ = Value;
  if (visible_) Refresh();
  Changed(nctEnabled);
}

void TcxNavigatorButton::SetImageIndex(int Value) {
  imageIndex_ = Value;
  if (visible_) Refresh();
  Changed(nctEnabled);
}

void TcxNavigatorButton::SetVisible(bool Value) {
  visible_ = Value;
  visibleAssigned_ = true;
  Refresh();
  Changed(nctLayout);
}

void TcxNavigatorButton::SetHint(const AnsiString& Value) {
  if (hint_ == Value) return;
  hint_ = Value;
  Changed(nctProperties);
}

void TcxNavigatorButton::SetOnClick(TNotifyEvent Value) {
  onClick_ = Value;
  Changed(nctProperties);
}

void TcxNavigatorButton::Click() {
  if (onClick_) {
    onClick_(this);
    return;
  }
  bool done = false;
  if (buttons_->OnButtonClick()) buttons_->OnButtonClick()(buttons_, defaultIndex_, done);
  if (!done) buttons_->DoButtonClick(defaultIndex_);
}

bool TcxNavigatorButton::GetInternalEnabled() const { return enabled_ && buttons_->IsButtonEnabled(defaultIndex_); }

AnsiString TcxNavigatorButton::GetInternalHint() const {
  return hint_.empty() ? buttons_->GetButtonHint(defaultIndex_) : hint_;
}

TCustomImageList* TcxNavigatorButton::GetInternalImages() const {
  return buttons_->Images() && imageIndex_ >= 0 ? buttons_->Images() : NavigatorImages();
}

int TcxNavigatorButton::GetInternalImageIndex() const {
  return buttons_->Images() && imageIndex_ >= 0 ? imageIndex_ : defaultIndex_;
}

void TcxNavigatorButton::Publish(TPublisher<TcxNavigatorButton>& p) {
  p.Prop("Enabled", &TcxNavigatorButton::Enabled, &TcxNavigatorButton::SetEnabled).Default(1);
  p.Prop("Hint", &TcxNavigatorButton::Hint, &TcxNavigatorButton::SetHint);
  p.Prop("ImageIndex", &TcxNavigatorButton::ImageIndex, &TcxNavigatorButton::SetImageIndex).Default(-1);
  p.Prop("Visible", &TcxNavigatorButton::Visible, &TcxNavigatorButton::SetVisible).Stored([](TObject* o) {
    return static_cast<TcxNavigatorButton*>(o)->IsVisibleAssigned();
  });
}

// ---------------------------------------------------------------------------------
// TcxCustomNavigatorButtons

TcxCustomNavigatorButtons::TcxCustomNavigatorButtons(IcxNavigatorOwner* ANavigator)
    : navigator_(ANavigator), imageChangeLink_(new TChangeLink) {
  imageChangeLink_->OnChange = TNotifyEvent(this, &TcxCustomNavigatorButtons::ImageListChange);
  CreateButtons();
}

TcxCustomNavigatorButtons::~TcxCustomNavigatorButtons() {
  imageChangeLink_.reset();
  DestroyButtons();
}

TPersistent* TcxCustomNavigatorButtons::GetOwner() { return navigator_ ? navigator_->GetNavigatorOwner() : nullptr; }

void TcxCustomNavigatorButtons::CreateButtons() {
  for (int i = 0; i < NavigatorButtonCount; ++i) {
    auto* button = new TcxNavigatorButton(this);
    button->defaultIndex_ = i;
    buttons_.push_back(button);
  }
}

void TcxCustomNavigatorButtons::DestroyButtons() {
  for (TcxNavigatorButton* b : buttons_) b->Free();
  buttons_.clear();
}

void TcxCustomNavigatorButtons::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxCustomNavigatorButtons*>(Source)) {
    const int n = std::min(ButtonCount(), source->ButtonCount());
    for (int i = 0; i < n; ++i) buttons_[i]->Assign(source->buttons_[i]);
    SetConfirmDelete(source->ConfirmDelete());
    SetImages(source->Images());
    SetOnButtonClick(source->OnButtonClick());
    return;
  }
  TPersistent::Assign(Source);
}

void TcxCustomNavigatorButtons::Changed(int AChangeType) {
  if (navigator_) navigator_->NavigatorChanged(AChangeType);
}

void TcxCustomNavigatorButtons::RefreshNavigator() {
  if (navigator_) navigator_->RefreshNavigator();
}

void TcxCustomNavigatorButtons::SetConfirmDelete(bool Value) {
  confirmDelete_ = Value;
  Changed(nctProperties);
}

void TcxCustomNavigatorButtons::SetOnButtonClick(TcxNavigatorButtonClickEvent Value) {
  onButtonClick_ = Value;
  Changed(nctProperties);
}

void TcxCustomNavigatorButtons::SetImages(TCustomImageList* Value) {
  if (Images()) Images()->UnRegisterChanges(imageChangeLink_.get());
  if (Value) {
    Value->RegisterChanges(imageChangeLink_.get());
    if (navigator_ && navigator_->GetNavigatorOwner()) Value->FreeNotification(navigator_->GetNavigatorOwner());
  }
  RefreshNavigator();
  Changed(nctEnabled);
}

void TcxCustomNavigatorButtons::ImageListChange(TObject*) { RefreshNavigator(); }

void TcxCustomNavigatorButtons::DoButtonClick(int) {}

bool TcxCustomNavigatorButtons::IsButtonEnabled(int) {
  TWinControl* control = navigator_ ? navigator_->GetNavigatorControl() : nullptr;
  return control && control->Enabled();
}

AnsiString TcxCustomNavigatorButtons::GetButtonHint(int ADefaultIndex) {
  if (ADefaultIndex < 0 || ADefaultIndex >= NavigatorButtonCount) return AnsiString();
  return GetTranslatedResString(NavigatorHints[ADefaultIndex]);
}

// ---------------------------------------------------------------------------------
// TcxNavigatorControlButtons

bool TcxNavigatorControlButtons::IsButtonEnabled(int ADefaultIndex) {
  IcxNavigatorDataLink* link = GetDataLink(ADefaultIndex);
  if (!link || !TcxCustomNavigatorButtons::IsButtonEnabled(ADefaultIndex)) return false;
  if (ADefaultIndex == NBDI_FILTER) return true;
  if (!link->IsActive()) return false;
  switch (ADefaultIndex) {
    case NBDI_FIRST:
    case NBDI_PRIORPAGE:
    case NBDI_PRIOR: return !link->IsBof();
    case NBDI_NEXT:
    case NBDI_NEXTPAGE:
    case NBDI_LAST: return !link->IsEof();
    case NBDI_INSERT: return link->CanInsert();
    case NBDI_DELETE: return link->CanDelete();
    case NBDI_EDIT: return link->CanEdit() && !link->IsEditing();
    case NBDI_POST:
    case NBDI_CANCEL: return link->CanEdit() && link->IsEditing();
    case NBDI_GOTOBOOKMARK: return link->IsBookmarkAvailable();
    default: return true;
  }
}

void TcxNavigatorControlButtons::DoButtonClick(int ADefaultIndex) {
  if (IcxNavigatorDataLink* link = GetDataLink(ADefaultIndex)) link->DoAction(ADefaultIndex);
  if (Navigator()) Navigator()->RefreshNavigatorButtons();
}

void TcxNavigatorControlButtons::ReleaseBookmark() {
  IcxNavigatorDataLink* link = GetDataLink(NBDI_GOTOBOOKMARK);
  if (link && link->IsBookmarkAvailable()) link->ClearBookmark();
}

void TcxNavigatorControlButtons::Publish(TPublisher<TcxNavigatorControlButtons>& p) {
  p.Prop("ConfirmDelete", &TcxNavigatorControlButtons::ConfirmDelete, &TcxNavigatorControlButtons::SetConfirmDelete)
      .Default(1)
      .Stored([](TObject* o) { return static_cast<TcxNavigatorControlButtons*>(o)->ConfirmDeleteStored(); });
  p.Reference("Images", &TcxNavigatorControlButtons::Images, &TcxNavigatorControlButtons::SetImages);
  p.Object("First", &TcxNavigatorControlButtons::First);
  p.Object("PriorPage", &TcxNavigatorControlButtons::PriorPage);
  p.Object("Prior", &TcxNavigatorControlButtons::Prior);
  p.Object("Next", &TcxNavigatorControlButtons::Next);
  p.Object("NextPage", &TcxNavigatorControlButtons::NextPage);
  p.Object("Last", &TcxNavigatorControlButtons::Last);
  p.Object("Insert", &TcxNavigatorControlButtons::Insert);
  p.Object("Delete", &TcxNavigatorControlButtons::Delete);
  p.Object("Edit", &TcxNavigatorControlButtons::Edit);
  p.Object("Post", &TcxNavigatorControlButtons::Post);
  p.Object("Cancel", &TcxNavigatorControlButtons::Cancel);
  p.Object("Refresh", &TcxNavigatorControlButtons::Refresh);
  p.Object("SaveBookmark", &TcxNavigatorControlButtons::SaveBookmark);
  p.Object("GotoBookmark", &TcxNavigatorControlButtons::GotoBookmark);
  p.Object("Filter", &TcxNavigatorControlButtons::Filter);
}

// ---------------------------------------------------------------------------------
// TcxNavigatorViewInfo

TcxNavigatorViewInfo::TcxNavigatorViewInfo(IcxNavigatorOwner* ANavigator, bool AIsInplace)
    : navigator_(ANavigator),
      buttonPressTimer_(new TTimer(nullptr)),
      inplace_(AIsInplace),
      hintTimer_(new TTimer(nullptr)) {
  buttonPressTimer_->SetEnabled(false);
  buttonPressTimer_->SetOnTimer(TNotifyEvent(this, &TcxNavigatorViewInfo::ButtonPressTimerHandler));
  hintTimer_->SetEnabled(false);
  hintTimer_->SetInterval(cxNavigatorHintDelay);
  hintTimer_->SetOnTimer(TNotifyEvent(this, &TcxNavigatorViewInfo::HintTimerHandler));
}

TcxNavigatorViewInfo::~TcxNavigatorViewInfo() {
  HideHint();
  FreeAndNil(hintTimer_);
  FreeAndNil(buttonPressTimer_);
}

TcxCustomLookAndFeelPainterClass TcxNavigatorViewInfo::GetPainter() const {
  TcxLookAndFeel* lookAndFeel = navigator_->GetNavigatorLookAndFeel();
  return lookAndFeel ? lookAndFeel->GetPainter() : GetRootLookAndFeel()->GetPainter();
}

void TcxNavigatorViewInfo::DoCalculate(TRect ABounds, int& AWidth, int& AHeight, bool AIncludeImageHeight) {
  TcxNavigatorButton* hot = HotButton();
  TcxNavigatorButton* pressed = PressedButton();
  hot_ = pressed_ = nullptr;
  TcxCustomNavigatorButtons* buttons = navigator_->GetNavigatorButtons();
  std::vector<TcxNavigatorButton*> visible;
  for (int i = 0; buttons && i < buttons->ButtonCount(); ++i)
    if (buttons->Buttons(i)->Visible()) visible.push_back(buttons->Buttons(i));
  const int count = static_cast<int>(visible.size());
  buttons_.resize(count);
  TcxCustomLookAndFeelPainterClass painter = GetPainter();
  std::vector<int> widths(count);
  int sum = 0, maxHeight = 0;
  for (int i = 0; i < count; ++i) {
    if (!buttons_[i]) buttons_[i] = std::make_unique<TcxNavigatorButtonViewInfo>();
    buttons_[i]->Button = visible[i];
    TCustomImageList* images = visible[i]->GetInternalImages();
    const TRect frame = painter->GetButtonGroupFrameWidths(count, i);
    widths[i] = images->Width() + frame.Left + frame.Right + 1;
    int height = frame.Top + frame.Bottom + 1;
    if (AIncludeImageHeight) height += images->Height();
    sum += widths[i];
    maxHeight = std::max(maxHeight, height);
    if (visible[i] == hot) hot_ = buttons_[i].get();
    if (visible[i] == pressed) pressed_ = buttons_[i].get();
  }
  if (focused_ && !focused_->Visible()) focused_ = nullptr;
  AHeight = std::max(AHeight, maxHeight);
  int extra = 0;
  if (AWidth < sum) {
    AWidth = sum;
  } else if (count > 0) {
    extra = (AWidth - sum) / count;
    AWidth = count * extra + sum;
  }
  int x = ABounds.Left;
  for (int i = 0; i < count; ++i) {
    buttons_[i]->Bounds = TRect(x, ABounds.Top, x + widths[i] + extra, ABounds.Top + AHeight);
    x += widths[i] + extra;
  }
}

void TcxNavigatorViewInfo::CalculateSize(int& AWidth, int& AHeight, bool AIncludeImageHeight) {
  DoCalculate(navigator_->GetNavigatorBounds(), AWidth, AHeight, AIncludeImageHeight);
}

void TcxNavigatorViewInfo::Calculate() {
  const TRect bounds = navigator_->GetNavigatorBounds();
  int width = bounds.Width(), height = bounds.Height();
  DoCalculate(bounds, width, height, false);
  for (auto& b : buttons_) {
    b->Enabled = b->Button->GetInternalEnabled();
    b->Hint = b->Button->GetInternalHint();
  }
  dirty_ = false;
}

const TcxNavigatorButtonViewInfo* TcxNavigatorViewInfo::FindButton(TcxNavigatorButton* AButton) const {
  for (const auto& b : buttons_)
    if (b->Button == AButton) return b.get();
  return nullptr;
}

const TcxNavigatorButtonViewInfo* TcxNavigatorViewInfo::GetButtonAt(int X, int Y) const {
  for (const auto& b : buttons_)
    if (PtInRect(b->Bounds, TPoint(X, Y))) return b.get();
  return nullptr;
}

TcxButtonState TcxNavigatorViewInfo::GetButtonState(const TcxNavigatorButtonViewInfo& AButton) const {
  if (!AButton.Enabled) return cxbsDisabled;
  if (&AButton == pressed_ && &AButton == hot_) return cxbsPressed;
  if (&AButton == hot_) return cxbsHot;
  return cxbsNormal;
}

TcxNavigatorButton* TcxNavigatorViewInfo::FocusedButton() {
  if (focused_ && !focused_->Visible()) focused_ = nullptr;
  if (focused_) return focused_;
  return buttons_.empty() ? nullptr : buttons_.front()->Button;
}

void TcxNavigatorViewInfo::SetFocusedButton(TcxNavigatorButton* Value) {
  TcxNavigatorButton* old = FocusedButton();
  focused_ = Value;
  if (old == FocusedButton()) return;
  InvalidateButton(FindButton(old));
  InvalidateButton(FindButton(FocusedButton()));
}

void TcxNavigatorViewInfo::InvalidateRect(const TRect& R) {
  TWinControl* control = navigator_->GetNavigatorControl();
  if (control && control->HandleAllocated()) ::InvalidateRect(control->Handle(), &R, false);
}

void TcxNavigatorViewInfo::InvalidateButton(const TcxNavigatorButtonViewInfo* AButton) {
  if (AButton) InvalidateRect(AButton->Bounds);
}

void TcxNavigatorViewInfo::CheckButtonsEnabled() {
  for (auto& b : buttons_)
    if (b->Enabled != b->Button->GetInternalEnabled()) {
      b->Enabled = !b->Enabled;
      InvalidateButton(b.get());
    }
}

void TcxNavigatorViewInfo::Paint() {
  TCanvas* canvas = navigator_->GetNavigatorCanvas();
  if (!canvas) return;
  if (!canvas_ || canvas_->Canvas() != canvas) canvas_ = std::make_unique<TcxCanvas>(canvas);
  if (dirty_) Calculate();
  for (int i = 0; i < ButtonCount(); ++i) PaintButton(i);
  const TRect bounds = navigator_->GetNavigatorBounds();
  TWinControl* control = navigator_->GetNavigatorControl();
  const bool enabled = control && control->Enabled();
  const bool designing = control && control->ComponentState().Contains(csDesigning);
  GetPainter()->PaintButtonOutline(canvas_.get(), bounds, inplace_ && enabled,
                                   selected_ || (!inplace_ && designing && enabled));
  if (inplace_) canvas_->ExcludeFromClip(bounds);
}

void TcxNavigatorViewInfo::PaintButton(int AIndex) {
  const TcxNavigatorButtonViewInfo& info = *buttons_[AIndex];
  TRect r = info.Bounds;
  if (!canvas_->IsRectVisible(r)) return;
  TcxCustomLookAndFeelPainterClass painter = GetPainter();
  const TcxButtonState state = GetButtonState(info);
  const bool themed = painter->GetStyleNumber() == 3;
  HTHEME theme = themed ? GetThemeHandle(tokButton) : nullptr;
  const int themeState = NavigatorThemeState(state);
  const bool transparent = theme && ThemeIsBackgroundPartiallyTransparent(theme, NavigatorThemePart, themeState);
  if (transparent) InflateRect(r, 1, 1);

  TCustomImageList* images = info.Button->GetInternalImages();
  const int imageIndex = info.Button->GetInternalImageIndex();
  const TRect frame = painter->GetButtonGroupFrameWidths(ButtonCount(), AIndex);
  const TRect inner(r.Left + frame.Left, r.Top + frame.Top, r.Right - frame.Right - 1, r.Bottom - frame.Bottom - 1);
  TRect glyph;
  if (images->Width() > inner.Width() || images->Height() > inner.Height()) {
    glyph = inner;
  } else {
    glyph.Left = inner.Left + (inner.Width() - images->Width()) / 2;
    glyph.Top = inner.Top + (inner.Height() - images->Height()) / 2;
    glyph.Right = glyph.Left + images->Width();
    glyph.Bottom = glyph.Top + images->Height();
  }
  if (state == cxbsPressed) OffsetRect(glyph, 1, 1);
  const bool enabled = state != cxbsDisabled;
  const TColor background = painter->GetButtonFaceColor(state);

  if (theme) {
    if (transparent) {
      TWinControl* control = navigator_->GetNavigatorControl();
      if (inplace_ || !control) {
        canvas_->SetBrushColor(clWindow);
        canvas_->Canvas()->FillRect(r);
      } else {
        ThemeDrawParentBackground(control->Handle(), canvas_->Handle(), &r);
      }
    }
    TOwned<TBitmap> bitmap(new TBitmap);
    bitmap->SetSize(glyph.Width(), glyph.Height());
    TRect part(r);
    OffsetRect(part, -glyph.Left, -glyph.Top);
    ThemeDrawBackground(theme, bitmap->Canvas()->Handle(), NavigatorThemePart, themeState, &part);
    DrawImageListOrBitmapGlyph(canvas_.get(), images, imageIndex, bitmap.get(), enabled, background, glyph);
  } else {
    DrawImageListOrBitmapGlyph(canvas_.get(), images, imageIndex, nullptr, enabled, background, glyph);
  }
  if (navigator_->GetNavigatorTabStop() && FocusedButton() == info.Button && navigator_->GetNavigatorFocused()) {
    TRect focus(glyph);
    InflateRect(focus, 1, 1);
    canvas_->Canvas()->DrawFocusRect(focus);
  }
  canvas_->ExcludeFromClip(glyph);
  painter->PaintButtonInState(canvas_.get(), r, state, ButtonCount(), AIndex, clWindow);
  if (theme) canvas_->ExcludeFromClip(r);
}

void TcxNavigatorViewInfo::UpdateSelected() {
  if (!GetPainter()->TracksHotButtons()) return;
  const bool selected = hot_ || pressed_ || navigator_->GetNavigatorFocused();
  if (selected == selected_) return;
  selected_ = selected;
  const TRect b = navigator_->GetNavigatorBounds();
  InvalidateRect(TRect(b.Left, b.Top, b.Right, b.Top + 1));
  InvalidateRect(TRect(b.Left, b.Bottom - 1, b.Right, b.Bottom));
  InvalidateRect(TRect(b.Left, b.Top, b.Left + 1, b.Bottom));
  InvalidateRect(TRect(b.Right - 1, b.Top, b.Right, b.Bottom));
}

void TcxNavigatorViewInfo::MouseDown(int X, int Y) {
  hintTimer_->SetEnabled(false);
  HideHint();
  if (auto* b = const_cast<TcxNavigatorButtonViewInfo*>(GetButtonAt(X, Y)); b && b->Enabled) {
    buttonPressTimer_->SetInterval(cxNavigatorFirstRepeatDelay);
    buttonPressTimer_->SetEnabled(true);
    pressed_ = b;
    SetFocusedButton(b->Button);
    InvalidateButton(b);
  }
  UpdateSelected();
}

void TcxNavigatorViewInfo::MouseMove(int X, int Y) {
  auto* b = const_cast<TcxNavigatorButtonViewInfo*>(GetButtonAt(X, Y));
  if (b != hot_) {
    if (hot_ && hot_->Enabled) InvalidateButton(hot_);
    hot_ = b;
    if (hot_ && hot_->Enabled) InvalidateButton(hot_);
    if (hintShowing_) {
      ShowHint();
    } else {
      hintTimer_->SetEnabled(false);
      hintTimer_->SetEnabled(true);
    }
  }
  if (!hot_) HideHint();
  UpdateSelected();
}

void TcxNavigatorViewInfo::MouseUp() {
  buttonPressTimer_->SetEnabled(false);
  TcxNavigatorButtonViewInfo* pressed = pressed_;
  pressed_ = nullptr;
  InvalidateButton(pressed);
  hintTimer_->SetEnabled(true);
  UpdateSelected();
  // Released off the button, the press is taken back, as on any button; clicking
  // wherever the pointer was released left no way to cancel a press on Delete.
  if (pressed && pressed == hot_ && pressed->Enabled) pressed->Button->Click();
}

void TcxNavigatorViewInfo::ButtonPressTimerHandler(TObject*) {
  if (GetAsyncKeyState(VK_LBUTTON) >= 0) {
    buttonPressTimer_->SetEnabled(false);
    MouseUp();
    return;
  }
  buttonPressTimer_->SetInterval(cxNavigatorRepeatDelay);
  if (pressed_ && pressed_ == hot_ && pressed_->Enabled &&
      (pressed_->Button->DefaultIndex() == NBDI_PRIOR || pressed_->Button->DefaultIndex() == NBDI_NEXT)) {
    auto undo = OnFailure([&] { buttonPressTimer_->SetEnabled(false); });
    pressed_->Button->Click();
  }
}

void TcxNavigatorViewInfo::HintTimerHandler(TObject*) { ShowHint(); }

void TcxNavigatorViewInfo::HideHint() {
  hintTimer_->SetEnabled(false);
  if (hintWindow_) {
    hintWindow_->ReleaseHandle();
    FreeAndNil(hintWindow_);
  }
  hintShowing_ = false;
}

void TcxNavigatorViewInfo::ShowHint() {
  HideHint();
  if (!hot_) return;
  const AnsiString text = GetShortHint(hot_->Hint);
  if (!navigator_->GetNavigatorShowHint() || text.empty()) return;
  TWinControl* control = navigator_->GetNavigatorControl();
  TCustomForm* form = control ? GetParentForm(control) : nullptr;
  if (form && form->HandleAllocated() && !form->Active() && !(form->FormStyle() == fsMDIForm && Application->Active()))
    return;
  hintWindow_ = dynamic_cast<THintWindow*>(Application->HintWindowClass->NewInstance(nullptr));
  if (!hintWindow_) return;
  hintWindow_->SetColor(Application->HintColor());
  POINT cursor;
  GetCursorPos(&cursor);
  TRect r = hintWindow_->CalcHintRect(Screen->Width(), text, nullptr);
  OffsetRect(r, cursor.X, cursor.Y + CursorHeightBelowHotSpot());
  hintWindow_->ActivateHint(r, text);
  hintShowing_ = true;
}

// ---------------------------------------------------------------------------------
// TcxNavigatorControlNotifier

void TcxNavigatorControlNotifier::AddNavigator(IcxNavigatorOwner* ANavigator) {
  if (ANavigator && std::find(navigators_.begin(), navigators_.end(), ANavigator) == navigators_.end())
    navigators_.push_back(ANavigator);
}

void TcxNavigatorControlNotifier::RemoveNavigator(IcxNavigatorOwner* ANavigator) {
  walks_.Left(navigators_, ANavigator);
  navigators_.erase(std::remove(navigators_.begin(), navigators_.end(), ANavigator), navigators_.end());
}

void TcxNavigatorControlNotifier::RefreshNavigators() {
  // A navigator told may leave, free others, or free the notifier.
  WalkNotified(
      walks_, navigators_, [](IcxNavigatorOwner* n) { n->RefreshNavigatorButtons(); }, woLastToFirst);
}

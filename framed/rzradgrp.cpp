// The radio group and its item buttons.
#include "framed/rzradgrp.h"

#include "platform/core/formres.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// TRzGroupButton

TRzGroupButton::TRzGroupButton(TComponent* AOwner)
    : TRzRadioButton(AOwner), group_(dynamic_cast<TRzCustomRadioGroup*>(AOwner)) {
  // The buttons are both owned and parented by their group. With an owner that is not a radio
  // group, group_ stays null and the button works as an ordinary radio button, which is why the
  // methods below test group_ before using it.
  SetAlignmentVertical(avCenter);
  SetWordWrap(false);
  if (group_) {
    // The button enters itself in the group's list, so creating one is enough to add it. This
    // comes before the click event is connected, because ButtonClick finds the index of a button
    // by its place in that list.
    group_->buttons_.push_back(this);
    SetEnabled(group_->Enabled());
    SetParentShowHint(false);
    OnClick = TNotifyEvent(group_, &TRzCustomRadioGroup::ButtonClick);
    SetParent(group_);
  }
  // The font comes from the group's item font in ArrangeButtons, not from the parent.
  SetParentFont(false);
}

// Takes the button out of the group's list, so the list holds no dangling pointer whoever frees
// the button. SetButtonCount relies on this to shrink the list.
TRzGroupButton::~TRzGroupButton() {
  BeforeDestructionOnce();
  if (!group_) return;
  auto& list = group_->buttons_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TRzGroupButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A click handler may run a message loop, for example by showing a dialog, and bring another
  // release in here before the first has ended. The flag drops such a nested call, and the Finally
  // guard resets it even when an exception passes.
  if (inClick_) return;
  inClick_ = true;
  auto done = Finally([this] { inClick_ = false; });
  if (group_ && !group_->CanModify()) {
    // A read-only group: the press ends without a click.
    dragging_ = false;
    pressed_ = false;
    Invalidate();
  }
  try {
    TRzRadioButton::MouseUp(Button, Shift, X, Y);
  } catch (Exception& e) {
    // An exception from a click handler is reported here and does not travel further up through
    // the mouse handling.
    Application->HandleException(this, &e);
  }
}

// The group sees each key after the button has handled it, so its own key handling, with Enter as
// Tab, also works while a button has the focus. In a read-only group, space and backspace are
// cleared only after the group has seen them.
void TRzGroupButton::KeyPress(char& Key) {
  TRzRadioButton::KeyPress(Key);
  if (!group_) return;
  group_->KeyPress(Key);
  if ((Key == '\b' || Key == ' ') && !group_->CanModify()) Key = 0;
}

// Passes the key on to the group. Arrow keys do not come this way, as Dispatch consumes their
// WM_KEYDOWN first.
void TRzGroupButton::KeyDown(Word& Key, TShiftState Shift) {
  TRzRadioButton::KeyDown(Key, Shift);
  if (group_) group_->KeyDown(Key, Shift);
}

// The next (or previous) visible button after the selected one, wrapping at the ends,
// takes the focus, and with it the check.
void TRzGroupButton::MoveFocus(bool Forward) {
  // Needs a group with at least one button; Dispatch calls it only with two or more.
  int n = group_->ButtonCount();
  int start = group_->ItemIndex();
  // With nothing selected, the start is placed so that the first step lands on an end. With three
  // buttons, forward starts at 2 and steps to 0, and backward starts at 0 and steps to 2.
  int i = start < 0 ? (Forward ? n - 1 : 0) : start;
  int from = i;
  // Adding n - 1 modulo n is one step back without going negative: from 0 of 3 it gives 2. The
  // search stops when it is back at its start, so a group whose other buttons are hidden does not
  // loop for ever.
  for (int k = 0; k < n; ++k) {
    i = (i + (Forward ? 1 : n - 1)) % n;
    if (i == from || group_->Buttons(i)->Visible()) break;
  }
  group_->Buttons(i)->SetFocus();
}

void TRzGroupButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    // Asks the dialog handling to leave the arrow keys to this control; otherwise they would move
    // the focus between controls and not arrive below as WM_KEYDOWN.
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS; break;
    case WM_KEYDOWN:
      switch (M.WParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (group_ && group_->CanModify() && group_->ButtonCount() >= 2)
            MoveFocus(M.WParam == VK_RIGHT || M.WParam == VK_DOWN);
          // The arrow keys are consumed even when nothing moves, as in a read-only group or one
          // with a single button.
          return;
        default: TRzRadioButton::Dispatch(M);
      }
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<WORD>(M.WParam), Caption()) && CanFocus()) {
        // In a read-only group, the accelerator of an item matches but selects nothing.
        if (!group_ || group_->CanModify()) TRzRadioButton::Dispatch(M);
        return;
      }
      TRzRadioButton::Dispatch(M);
      break;
    default: TRzRadioButton::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TRzCustomRadioGroup

TRzCustomRadioGroup::TRzCustomRadioGroup(TComponent* AOwner) : TRzCustomGroupBox(AOwner) {
  controlStyle_.Exclude(csReplicatable);
  itemFont_ = new TFont;
  // The name and size are set before OnChange is connected, so these defaults do not count as an
  // item font set on its own.
  itemFont_->SetName("Tahoma");
  itemFont_->SetSize(8);
  itemFont_->OnChange = TNotifyEvent(this, &TRzCustomRadioGroup::ItemFontChange);
  items_ = new TStringList;
  items_->OnChange = TNotifyEvent(this, &TRzCustomRadioGroup::ItemsChanged);
  customGlyphs_ = new TBitmap;
  customGlyphs_->OnChange = TNotifyEvent(this, &TRzCustomRadioGroup::CustomGlyphsChanged);
  imagesLink_ = new TChangeLink;
  imagesLink_->OnChange = TNotifyEvent(this, &TRzCustomRadioGroup::ImagesChanged);
}

TRzCustomRadioGroup::~TRzCustomRadioGroup() {
  BeforeDestructionOnce();
  itemFont_->Free();
  // Frees the buttons while the group's list still exists, since each one removes itself from it.
  SetButtonCount(0);
  // The event is disconnected first, so that no change during the release of the list can reach
  // ItemsChanged and build buttons again in a dying group.
  items_->OnChange = TNotifyEvent();
  items_->Free();
  if (customGlyphImages_) customGlyphImages_->UnRegisterChanges(imagesLink_);
  customGlyphs_->Free();
  imagesLink_->Free();
}

void TRzRadioGroup::Publish(TPublisher<TRzRadioGroup>& p) {
  using C = TRzCustomRadioGroup;
  PublishGroupBox<C>(p);
  p.Prop("Columns", &C::Columns, &C::SetColumns).Default(1);
  p.Object("CustomGlyphs", &C::CustomGlyphs).Stored([](TObject* o) {
    return !static_cast<C*>(o)->CustomGlyphs()->Empty();
  });
  p.Reference("CustomGlyphImages", &C::CustomGlyphImages, &C::SetCustomGlyphImages);
  // The item font is written only when it was set on its own; otherwise it follows the group's
  // font. ItemHeight likewise depends on a flag and not on a default, because the font also
  // changes it.
  p.Object("ItemFont", &C::ItemFont).Stored([](TObject* o) { return static_cast<C*>(o)->ItemFontChanged(); });
  p.Prop("ItemFrameColor", &C::ItemFrameColor, &C::SetItemFrameColor).Default(clBtnShadow);
  p.Prop("ItemHeight", &C::ItemHeight, &C::SetItemHeight).Stored([](TObject* o) {
    return static_cast<C*>(o)->ItemHeightSet();
  });
  p.Prop("ItemHighlightColor", &C::ItemHighlightColor, &C::SetItemHighlightColor).Default(clHighlight);
  p.Prop("ItemHotTrack", &C::ItemHotTrack, &C::SetItemHotTrack).Default(0);
  p.Prop("ItemHotTrackColor", &C::ItemHotTrackColor, &C::SetItemHotTrackColor).Default(0x149BF0);
  p.Prop("ItemHotTrackColorType", &C::ItemHotTrackColorType, &C::SetItemHotTrackColorType).Default(htctActual);
  p.Object("Items", &C::Items);
  p.Prop("ItemIndex", &C::ItemIndex, &C::SetItemIndex).Default(-1);
  p.Prop("LightTextStyle", &C::LightTextStyle, &C::SetLightTextStyle).Default(0);
  p.Prop("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(0);
  p.Prop("ReadOnlyColor", &C::ReadOnlyColor, &C::SetReadOnlyColor).Default(clInfoBk);
  p.Prop("ReadOnlyColorOnFocus", &C::ReadOnlyColorOnFocus, &C::SetReadOnlyColorOnFocus).Default(0);
  p.Prop("SpaceEvenly", &C::SpaceEvenly, &C::SetSpaceEvenly).Default(0);
  p.Prop("StartXPos", &C::StartXPos, &C::SetStartXPos).Default(8);
  p.Prop("StartYPos", &C::StartYPos, &C::SetStartYPos).Default(2);
  p.Prop("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter).Default(0);
  p.Prop("TextHighlightColor", &C::TextHighlightColor, &C::SetTextHighlightColor).Default(clBtnHighlight);
  p.Prop("TextShadowColor", &C::TextShadowColor, &C::SetTextShadowColor).Default(clBtnShadow);
  p.Prop("TextShadowDepth", &C::TextShadowDepth, &C::SetTextShadowDepth).Default(2);
  p.Prop("TextStyle", &C::TextStyle, &C::SetTextStyle).Default(tsNormal);
  p.Prop("TransparentColor", &C::TransparentColor, &C::SetTransparentColor).Default(clOlive);
  p.Prop("UseCustomGlyphs", &C::UseCustomGlyphs, &C::SetUseCustomGlyphs).Default(0);
  p.Prop("VerticalSpacing", &C::VerticalSpacing, &C::SetVerticalSpacing).Default(3);
  p.Prop("WinMaskColor", &C::WinMaskColor, &C::SetWinMaskColor).Default(clLime);
  p.Event("OnChanging", &C::OnChanging);
}

void TRzCustomRadioGroup::DefineProperties(TFiler* Filer) {
  TRzCustomGroupBox::DefineProperties(Filer);
  // A stored Flat value is taken as ItemHotTrack. There is no writer, so it is read but not saved.
  Filer->DefineProperty(
      "Flat", [this](TReader* r) { SetItemHotTrack(r->ReadBoolean()); }, nullptr, false);
}

bool TRzCustomRadioGroup::Reading() {
  // While this holds, setters only record values, and neither buttons nor layout are touched.
  // Loaded then does the work once.
  return ComponentState().Contains(csReading) || ComponentState().Contains(csLoading);
}

void TRzCustomRadioGroup::Loaded() {
  // The inherited call ends the loading state. UpdateButtons must follow it, as ArrangeButtons
  // returns at once while Reading() is true.
  TRzCustomGroupBox::Loaded();
  UpdateButtons();
}

void TRzCustomRadioGroup::Notification(TComponent* AComponent, TOperation Operation) {
  TRzCustomGroupBox::Notification(AComponent, Operation);
  // The list is being freed, so the pointer must go before the layout or the destructor could use
  // it again.
  if (Operation == opRemove && AComponent == customGlyphImages_) customGlyphImages_ = nullptr;
}

void TRzCustomRadioGroup::FrameControllerChanged() {
  TRzFrameController* fc = FrameController();
  if (!fc || !fc->FrameVisible()) return;
  TRzCustomGroupBox::FrameControllerChanged();
  SetItemFrameColor(fc->FrameColor());
  // The disabled colour goes straight to every button, hidden ones included, whereas the frame
  // colour above travels through ArrangeButtons.
  for (TRzGroupButton* b : buttons_) b->SetDisabledColor(fc->DisabledColor());
}

// ---------------------------------------------------------------------------------
// Buttons and items

TStrings* TRzCustomRadioGroup::Items() const { return items_; }

void TRzCustomRadioGroup::SetItems(TStrings* v) { items_->Assign(v); }

// Neither loop touches the list itself: the constructor of a button adds it and its destructor
// removes it. Shrinking takes buttons from the end, so the remaining ones keep their indexes.
void TRzCustomRadioGroup::SetButtonCount(int Count) {
  while (ButtonCount() < Count) new TRzGroupButton(this);
  while (ButtonCount() > Count) buttons_.back()->Free();
}

// Brings the buttons in line with the items: one for each string, captions matched by position. A
// caption therefore moves to another button when an item is inserted or deleted before it, while
// the selected index stays.
void TRzCustomRadioGroup::UpdateButtons() {
  SetButtonCount(items_->Count());
  for (int i = 0; i < ButtonCount(); ++i) buttons_[static_cast<size_t>(i)]->SetCaption(items_->Strings(i));
  if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) {
    // Checking a button can raise its click event; the flag makes ButtonClick ignore it, so
    // restoring the selection neither asks OnChanging nor reports a change. It is reset at the end
    // of this block, before the layout.
    updating_ = true;
    auto done = Finally([this] { updating_ = false; });
    buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(true);
  }
  ArrangeButtons();
  Invalidate();
}

void TRzCustomRadioGroup::ItemsChanged(TObject*) {
  if (Reading()) return;
  // Keeps the selection inside the shorter list: index 4 with four items left becomes 3, and an
  // emptied list gives -1. OnChanging is not asked here.
  if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
  UpdateButtons();
}

// ---------------------------------------------------------------------------------
// Selection

bool TRzCustomRadioGroup::CanChange(int NewIndex) {
  // Without a handler each change is allowed; a handler refuses by setting allow to false.
  bool allow = true;
  if (OnChanging) OnChanging(this, NewIndex, allow);
  return allow;
}

// Moves the check without asking or notifying; the callers do both. Index must be -1, for no
// selection, or a valid button index, as only the lower bound is tested here.
void TRzCustomRadioGroup::ApplyIndex(int Index) {
  updating_ = true;
  auto done = Finally([this] { updating_ = false; });
  if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(false);
  itemIndex_ = Index;
  if (Index >= 0) buttons_[static_cast<size_t>(Index)]->SetChecked(true);
}

// OnChanging is asked before a new index is taken, from the mouse, the keys or the
// program alike, and a refusal keeps the selection.
void TRzCustomRadioGroup::SetItemIndex(int v) {
  // While the form is read the buttons need not exist yet, so the index is kept as it is,
  // unclamped, and UpdateButtons applies it later.
  if (Reading()) {
    itemIndex_ = v;
    return;
  }
  // With three buttons, 7 becomes 2 and -5 becomes -1; in an empty group every value becomes -1.
  // OnChanging is given the clamped index.
  v = std::clamp(v, -1, ButtonCount() - 1);
  if (v == itemIndex_ || !CanChange(v)) return;
  ApplyIndex(v);
  Changed();
  Click();
}

void TRzCustomRadioGroup::ButtonClick(TObject* Sender) {
  // Clicks caused by the group's own changes to the checks end here; without this, ApplyIndex
  // would come back in through the event.
  if (updating_) return;
  auto* button = static_cast<TRzGroupButton*>(Sender);
  int v = static_cast<int>(std::find(buttons_.begin(), buttons_.end(), button) - buttons_.begin());
  if (CanChange(v)) {
    ApplyIndex(v);
    Changed();
    Click();
    return;
  }
  // The clicked button is already checked, so a refusal has to undo that. The flag covers the
  // focus change too, which can check a button and raise its click, and would otherwise ask
  // OnChanging again.
  updating_ = true;
  auto done = Finally([this] { updating_ = false; });
  if (itemIndex_ < 0) {
    button->SetChecked(false);
    return;
  }
  // The selected button takes the focus back, and with it the check.
  TRzGroupButton* selected = buttons_[static_cast<size_t>(itemIndex_)];
  selected->SetFocus();
  selected->SetChecked(true);
}

// ---------------------------------------------------------------------------------
// Layout

void TRzCustomRadioGroup::ArrangeButtons() {
  // Places the visible buttons column by column, then hands them the group's item settings. Most
  // setters end here, because this is how their values reach the buttons. Hidden buttons take no
  // cell and get no settings until a later call finds them visible.
  if (buttons_.empty() || Reading()) return;
  std::vector<TRzGroupButton*> visible;
  for (TRzGroupButton* b : buttons_)
    if (b->Visible()) visible.push_back(b);
  if (visible.empty()) return;
  int v = static_cast<int>(visible.size());
  // Rounded up, so the last column may be short: seven buttons in three columns give (7 + 2) / 3 =
  // 3 rows, and button 5 lands in column 1, row 2.
  int rows = (v + columns_ - 1) / columns_;
  // A group 300 wide with a start of 8, no border and three columns gives (300 - 8 - 10) / 3 = 94
  // for each column.
  int evenWidth = (Width() - startXPos_ - 2 * BorderWidth() - 10) / columns_;
  TRect area = ClientRect();
  // Shrinks the rectangle to the part left for child controls, so the first row starts below what
  // the group box keeps for itself.
  AdjustClientRect(area);
  int top0 = startYPos_ + area.Top;
  std::vector<int> widths(static_cast<size_t>(columns_), 0);
  if (!spaceEvenly_) {
    TRzScreenCanvas canvas;
    canvas->SetFont(itemFont_);
    for (int k = 0; k < v; ++k) {
      TRect r;
      // Only measures. The accelerator marks are removed first, since they take no room on the
      // screen.
      DrawTextString(canvas.Get(), Trim(StripAccelerators(visible[static_cast<size_t>(k)]->Caption())), r,
                     DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
      int& w = widths[static_cast<size_t>(std::min(k / rows, 15))];
      // Each column is as wide as its widest caption plus the glyph and 12 pixels. A caption of 40
      // with a glyph of 13 needs 65.
      w = std::max(w, r.Width() + glyphWidth_ + 12);
    }
  }
  bool rtl = UseRightToLeftAlignment();
  int bw = BorderWidth();
  // plain loop: the group's own buttons: only the group frees them (when its items change), and
  // moving them runs no handler of a caller's.
  for (int k = 0; k < v; ++k) {
    int col = k / rows, row = k % rows;
    int top = row * (itemHeight_ + verticalSpacing_) + top0;
    int left, width;
    if (spaceEvenly_) {
      width = evenWidth;
      left = rtl ? ClientWidth() - (col * evenWidth + bw) - evenWidth - startXPos_ : col * evenWidth + bw + startXPos_;
    } else {
      int sum = 0;
      for (int c = 0; c < col; ++c) sum += widths[static_cast<size_t>(c)];
      int cw = widths[static_cast<size_t>(col)];
      // Four pixels of the column stay free as a gap to the next: a column of 65 holds buttons 61
      // wide.
      width = cw - 4;
      // Right to left, the columns are mirrored: the right edge of the button lies as far from the
      // right side as its left edge otherwise lies from the left side.
      left = rtl ? ClientWidth() - (sum + bw) - cw + 4 - startXPos_ : sum + bw + startXPos_;
    }
    visible[static_cast<size_t>(k)]->SetBounds(left, top, width, itemHeight_);
  }
  for (TRzGroupButton* b : visible) {
    b->SetFont(itemFont_);
    b->SetBiDiMode(BiDiMode());
    b->SetTextHighlightColor(textHighlightColor_);
    b->SetTextShadowColor(textShadowColor_);
    b->SetTextShadowDepth(textShadowDepth_);
    b->SetLightTextStyle(lightTextStyle_);
    b->SetTextStyle(textStyle_);
    b->SetTransparent(Transparent());
    b->SetWinMaskColor(winMaskColor_);
    b->SetTransparentColor(transparentColor_);
    if (!customGlyphs_->Empty()) b->SetCustomGlyphs(customGlyphs_);
    b->SetCustomGlyphImages(customGlyphImages_);
    // Set after the bitmap and the image list, so the group's own choice has the last word over
    // anything those two calls switch on the button.
    b->SetUseCustomGlyphs(useCustomGlyphs_);
    b->SetFrameColor(itemFrameColor_);
    b->SetHotTrack(itemHotTrack_);
    b->SetHighlightColor(itemHighlightColor_);
    b->SetHotTrackColor(itemHotTrackColor_);
    b->SetHotTrackColorType(itemHotTrackColorType_);
    b->SetReadOnly(readOnly_);
    b->SetReadOnlyColor(readOnlyColor_);
    b->SetReadOnlyColorOnFocus(readOnlyColorOnFocus_);
  }
}

// Common body of the simple setters: an unchanged value costs nothing, a new one is stored and
// passed to the buttons by a full ArrangeButtons.
template <class T>
void TRzCustomRadioGroup::Store(T& field, T v) {
  if (field == v) return;
  field = v;
  ArrangeButtons();
}

void TRzCustomRadioGroup::SetColumns(int v) {
  // The lower limit also protects the layout, which divides by the number of columns.
  v = std::clamp(v, 1, 16);
  if (columns_ == v) return;
  columns_ = v;
  ArrangeButtons();
  Invalidate();
}

void TRzCustomRadioGroup::SetItemHeight(int v) {
  // Marked even when the value is the same, so a height given explicitly is written to the form
  // resource.
  itemHeightSet_ = true;
  Store(itemHeight_, v);
}

// Index 1 selects the horizontal start, any other value the vertical one.
void TRzCustomRadioGroup::SetStartPos(int Index, int Value) { Store(Index == 1 ? startXPos_ : startYPos_, Value); }

void TRzCustomRadioGroup::SetSpaceEvenly(bool v) { Store(spaceEvenly_, v); }
void TRzCustomRadioGroup::SetVerticalSpacing(int v) { Store(verticalSpacing_, v); }
void TRzCustomRadioGroup::SetTransparentColor(TColor v) { Store(transparentColor_, v); }
void TRzCustomRadioGroup::SetWinMaskColor(TColor v) { Store(winMaskColor_, v); }
void TRzCustomRadioGroup::SetLightTextStyle(bool v) { Store(lightTextStyle_, v); }
void TRzCustomRadioGroup::SetTextStyle(TTextStyle v) { Store(textStyle_, v); }
void TRzCustomRadioGroup::SetTextHighlightColor(TColor v) { Store(textHighlightColor_, v); }
void TRzCustomRadioGroup::SetTextShadowColor(TColor v) { Store(textShadowColor_, v); }
void TRzCustomRadioGroup::SetTextShadowDepth(int v) { Store(textShadowDepth_, v); }
void TRzCustomRadioGroup::SetItemFrameColor(TColor v) { Store(itemFrameColor_, v); }
void TRzCustomRadioGroup::SetItemHotTrack(bool v) { Store(itemHotTrack_, v); }
void TRzCustomRadioGroup::SetItemHotTrackColor(TColor v) { Store(itemHotTrackColor_, v); }
void TRzCustomRadioGroup::SetItemHotTrackColorType(TRzHotTrackColorType v) { Store(itemHotTrackColorType_, v); }
void TRzCustomRadioGroup::SetItemHighlightColor(TColor v) { Store(itemHighlightColor_, v); }
void TRzCustomRadioGroup::SetReadOnly(bool v) { Store(readOnly_, v); }
void TRzCustomRadioGroup::SetReadOnlyColor(TColor v) { Store(readOnlyColor_, v); }
void TRzCustomRadioGroup::SetReadOnlyColorOnFocus(bool v) { Store(readOnlyColorOnFocus_, v); }

void TRzCustomRadioGroup::SetTransparent(bool v) {
  // The inherited setter goes first, because ArrangeButtons passes the result of Transparent() on
  // to the buttons.
  TRzCustomGroupBox::SetTransparent(v);
  ArrangeButtons();
}

void TRzCustomRadioGroup::SetBannerHeight(int v) {
  TRzCustomGroupBox::SetBannerHeight(v);
  ArrangeButtons();
  Invalidate();
}

void TRzCustomRadioGroup::SetGroupStyle(TRzGroupBoxStyle v) {
  TRzCustomGroupBox::SetGroupStyle(v);
  ArrangeButtons();
  Invalidate();
}

// ---------------------------------------------------------------------------------
// Fonts and glyphs

void TRzCustomRadioGroup::SetItemFont(TFont* v) { itemFont_->Assign(v); }

void TRzCustomRadioGroup::ItemFontChange(TObject*) {
  // A new font replaces the item height with its own line height, even one set explicitly, so a
  // caller who wants both must set the height after the font.
  itemHeight_ = FontLineHeight(itemFont_);
  itemFontChanged_ = true;
  ArrangeButtons();
  Invalidate();
}

void TRzCustomRadioGroup::SetCustomGlyphs(TBitmap* v) {
  customGlyphs_->Assign(v);
  ArrangeButtons();
}

void TRzCustomRadioGroup::CustomGlyphsChanged(TObject*) {
  // Runs for any change of the bitmap, also one made directly through CustomGlyphs(): a filled
  // bitmap switches the custom glyphs on and an empty one switches them off.
  SetUseCustomGlyphs(!customGlyphs_->Empty());
  Invalidate();
}

void TRzCustomRadioGroup::SetCustomGlyphImages(TCustomImageList* v) {
  // Nothing more to do when it is the same list. A list without images does not switch the custom
  // glyphs on.
  if (!RelinkImageList(this, customGlyphImages_, v, imagesLink_)) return;
  if (v) SetUseCustomGlyphs(v->Count() > 0);
  ArrangeButtons();
}

void TRzCustomRadioGroup::ImagesChanged(TObject*) {
  SetUseCustomGlyphs(customGlyphImages_ && customGlyphImages_->Count() > 0);
  ArrangeButtons();
}

void TRzCustomRadioGroup::SetUseCustomGlyphs(bool v) {
  // There is no early return for an equal value: the glyph size must be worked out again when the
  // images behind it change, as it enters the column widths. The image list takes precedence over
  // the bitmap.
  useCustomGlyphs_ = v;
  if (v && customGlyphImages_) {
    glyphWidth_ = customGlyphImages_->Width();
    glyphHeight_ = customGlyphImages_->Height();
  } else if (v) {
    // The bitmap is a strip of glyphs side by side: 32 pixels with two glyphs give a width of 16.
    glyphWidth_ = customGlyphs_->Width() / numGlyphs_;
    glyphHeight_ = customGlyphs_->Height();
  } else {
    glyphWidth_ = glyphHeight_ = 13;
  }
  ArrangeButtons();
}

void TRzCustomRadioGroup::ChangeScale(int M, int D) {
  TRzCustomGroupBox::ChangeScale(M, D);
  // An item font that follows the group's font is left out here, since it is copied from that font
  // when the font changes.
  if (itemFontChanged_) itemFont_->SetSize(MulDiv(itemFont_->Size(), M, D));
  verticalSpacing_ = MulDiv(verticalSpacing_, M, D);
  itemHeight_ = MulDiv(itemHeight_, M, D);
  // MulDiv rounds to the nearest integer: from 96 to 120, a start of 8 becomes 10 and a spacing of
  // 3 becomes 4.
  startYPos_ = MulDiv(startYPos_, M, D);
  startXPos_ = MulDiv(startXPos_, M, D);
  ArrangeButtons();
}

// ---------------------------------------------------------------------------------
// Keys and messages

void TRzCustomRadioGroup::KeyPress(char& Key) {
  // A key that TabOnEnterKey reports as handled does not reach the inherited handling.
  if (!TabOnEnterKey(this, tabOnEnter_, Key)) TRzCustomGroupBox::KeyPress(Key);
}

void TRzCustomRadioGroup::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENABLEDCHANGED:
      TRzCustomGroupBox::Dispatch(M);
      Repaint();
      // Hidden buttons are included; buttons created later take the state in their constructor.
      for (TRzGroupButton* b : buttons_) b->SetEnabled(Enabled());
      break;
    case CM_FONTCHANGED:
      TRzCustomGroupBox::Dispatch(M);
      // The item font follows the group's font until it is set on its own.
      if (!itemFontChanged_) {
        // Assign runs ItemFontChange, which updates the height and layout but also marks the font
        // as set on its own. The mark is cleared again below, or the item font would stop
        // following the group after the first change.
        itemFont_->Assign(Font());
        itemFontChanged_ = false;
      }
      Invalidate();
      break;
    case CM_TEXTCHANGED:
      TRzCustomGroupBox::Dispatch(M);
      ArrangeButtons();
      break;
    case WM_SIZE:
      TRzCustomGroupBox::Dispatch(M);
      // Evenly spaced columns depend on the group's width, and right-to-left positions on its
      // client width.
      ArrangeButtons();
      break;
    default: TRzCustomGroupBox::Dispatch(M);
  }
}

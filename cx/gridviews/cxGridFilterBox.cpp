// The filter box of a table view: the filter's caption with the buttons that clear,
// switch, customize the filter and drop down the recently used filters.
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "cx/gridviews/cxGridPopups.h"
#include "cx/gridviews/cxGridStrs.h"

#include <algorithm>

namespace {

// Margins of the button row and between buttons.
constexpr int kFilterButtonsOffset = 4;

// The cast is unchecked: it may be used only for cells that belong to a table view.
TcxCustomGridTableView* FilterBoxTableView(TcxCustomGridViewCellViewInfo* ACell) {
  return static_cast<TcxCustomGridTableView*>(ACell->GetGridView());
}

// ---------------------------------------------------------------------------------
// Painters

class TcxCustomGridFilterButtonPainter : public TcxCustomGridCellPainter {
  BRI_CLASS(TcxCustomGridFilterButtonPainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;

 protected:
  bool ExcludeFromClipRect() override { return true; }
  TcxCustomGridViewCellViewInfo* Cell() const { return static_cast<TcxCustomGridViewCellViewInfo*>(ViewInfo()); }
  TcxCustomLookAndFeelPainterClass LookAndFeel() const { return Cell()->GetLookAndFeelPainter(); }
};

class TcxGridFilterCloseButtonPainter : public TcxCustomGridFilterButtonPainter {
  BRI_CLASS(TcxGridFilterCloseButtonPainter, TcxCustomGridFilterButtonPainter)
 public:
  using TcxCustomGridFilterButtonPainter::TcxCustomGridFilterButtonPainter;

 protected:
  void DrawContent() override {
    LookAndFeel()->PaintFilterCloseButton(Canvas(), ViewInfo()->Bounds(), ViewInfo()->GetButtonState());
  }
};

// Hands the filter's Active state to the look and feel as well, so the button can show whether the
// filter is switched on. The cast relies on the view info being a filter button, which holds for
// the class that names this painter in GetPainterClass.
class TcxGridFilterActivateButtonPainter : public TcxCustomGridFilterButtonPainter {
  BRI_CLASS(TcxGridFilterActivateButtonPainter, TcxCustomGridFilterButtonPainter)
 public:
  using TcxCustomGridFilterButtonPainter::TcxCustomGridFilterButtonPainter;

 protected:
  void DrawContent() override {
    auto* button = static_cast<TcxCustomGridFilterButtonViewInfo*>(ViewInfo());
    LookAndFeel()->PaintFilterActivateButton(Canvas(), button->Bounds(), button->GetButtonState(),
                                             button->GetFilter()->Active());
  }
};

class TcxGridFilterCustomizeButtonPainter : public TcxCustomGridFilterButtonPainter {
  BRI_CLASS(TcxGridFilterCustomizeButtonPainter, TcxCustomGridFilterButtonPainter)
 public:
  using TcxCustomGridFilterButtonPainter::TcxCustomGridFilterButtonPainter;

 protected:
  // Replaces the whole content instead of DrawContent alone, as PaintButton receives the bounds,
  // the caption and the state together. The font is set beforehand because PaintButton isn't given
  // one.
  void PaintContent() override {
    if (ViewInfo()->Params().Font) Canvas()->SetFont(ViewInfo()->Params().Font);
    LookAndFeel()->PaintButton(Canvas(), ViewInfo()->Bounds(), ViewInfo()->Text(), ViewInfo()->GetButtonState(), true,
                               clDefault, clDefault);
  }
};

class TcxGridFilterDropDownButtonPainter : public TcxCustomGridFilterButtonPainter {
  BRI_CLASS(TcxGridFilterDropDownButtonPainter, TcxCustomGridFilterButtonPainter)
 public:
  using TcxCustomGridFilterButtonPainter::TcxCustomGridFilterButtonPainter;

 protected:
  void DrawContent() override {
    auto* button = static_cast<TcxCustomGridFilterButtonViewInfo*>(ViewInfo());
    LookAndFeel()->PaintFilterDropDownButton(Canvas(), button->Bounds(), button->GetButtonState(),
                                             button->GetFilter()->Active());
  }
};

class TcxGridFilterPainter : public TcxCustomGridCellPainter {
  BRI_CLASS(TcxGridFilterPainter, TcxCustomGridCellPainter)
 public:
  using TcxCustomGridCellPainter::TcxCustomGridCellPainter;

 protected:
  bool ExcludeFromClipRect() override { return true; }
  // The buttons come after the box's own content and so lie on top of it.
  void PaintContent() override {
    TcxCustomGridCellPainter::PaintContent();
    DrawButtons();
  }
  virtual void DrawButtons() {
    TcxGridFilterButtonsViewInfo* buttons = static_cast<TcxGridFilterViewInfo*>(ViewInfo())->ButtonsViewInfo();
    // There is no test for visibility: the layout gave hidden buttons a width and height of zero.
    for (int i = 0; i < buttons->GetCount(); ++i) buttons->GetItem(i)->Paint(Canvas());
  }
  void PrepareCanvasForDrawText() override {
    TcxCustomGridCellPainter::PrepareCanvasForDrawText();
    const TcxGridCellState state = ViewInfo()->State();
    TFontStyles style = Canvas()->Font()->Style();
    // Text under the mouse or pressed is underlined like a link. A font that is underlined by its
    // style is left alone and not noted, so the undo below doesn't strip an underline it didn't
    // add.
    if ((state == gcsHot || state == gcsPressed) && !style.Contains(fsUnderline)) {
      style.Include(fsUnderline);
      Canvas()->Font()->SetStyle(style);
      textWasUnderlined_ = true;
    }
  }
  void UnprepareCanvasForDrawText() override {
    // Undone before the inherited step, in the reverse order of the preparation. Without it the
    // underline would remain on the canvas font for whatever is drawn next.
    if (textWasUnderlined_) {
      TFontStyles style = Canvas()->Font()->Style();
      style.Exclude(fsUnderline);
      Canvas()->Font()->SetStyle(style);
      textWasUnderlined_ = false;
    }
    TcxCustomGridCellPainter::UnprepareCanvasForDrawText();
  }

 private:
  bool textWasUnderlined_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------
// Buttons

TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo(TcxGridFilterButtonsViewInfo* AButtonsViewInfo)
    : TcxCustomGridViewCellViewInfo(AButtonsViewInfo->Owner()->GridViewInfo()), buttonsViewInfo_(AButtonsViewInfo) {}

// Buttons hold only the row; the filter and the canvas are reached through the row's owner, the
// filter box.
TcxGridFilterViewInfo* TcxCustomGridFilterButtonViewInfo::FilterViewInfo() const { return buttonsViewInfo_->Owner(); }

TcxDataFilterCriteria* TcxCustomGridFilterButtonViewInfo::GetFilter() const { return FilterViewInfo()->GetFilter(); }

TcxCanvas* TcxCustomGridFilterButtonViewInfo::GetCanvas() { return FilterViewInfo()->GetCanvas(); }

// The default for a button: it shows while the filter has conditions, active or not. The customize
// and drop-down buttons answer from the filtering options instead.
bool TcxCustomGridFilterButtonViewInfo::GetVisible() { return !GetFilter()->IsEmpty(); }

int TcxGridFilterCloseButtonViewInfo::CalculateHeight() { return GetLookAndFeelPainter()->GetFilterButtonExtent().cy; }
int TcxGridFilterCloseButtonViewInfo::CalculateWidth() { return GetLookAndFeelPainter()->GetFilterButtonExtent().cx; }

// Clearing empties the filter, so by the default GetVisible this button has no reason to show any
// more, and a box set to appear only with a filter goes too.
void TcxGridFilterCloseButtonViewInfo::Click() {
  TcxCustomGridFilterButtonViewInfo::Click();
  GetFilter()->Clear();
}

TcxCustomGridCellPainterClass TcxGridFilterCloseButtonViewInfo::GetPainterClass() {
  return cxClassRef<TcxCustomGridCellPainterClass, TcxGridFilterCloseButtonPainter>;
}

int TcxGridFilterActivateButtonViewInfo::CalculateHeight() {
  return GetLookAndFeelPainter()->GetFilterActivateButtonExtent().cy;
}
int TcxGridFilterActivateButtonViewInfo::CalculateWidth() {
  return GetLookAndFeelPainter()->GetFilterActivateButtonExtent().cx;
}

void TcxGridFilterActivateButtonViewInfo::Click() {
  TcxCustomGridFilterButtonViewInfo::Click();
  // Only switches the filter on or off; its conditions stay. The repaint is needed because the
  // painter draws the Active state.
  GetFilter()->SetActive(!GetFilter()->Active());
  Invalidate();
}

TcxCustomGridCellPainterClass TcxGridFilterActivateButtonViewInfo::GetPainterClass() {
  return cxClassRef<TcxCustomGridCellPainterClass, TcxGridFilterActivateButtonPainter>;
}

// Doesn't depend on the filter, so a filter can be built from an empty box.
bool TcxGridFilterCustomizeButtonViewInfo::GetVisible() {
  return FilterViewInfo()->GetFiltering()->ShowCustomizeButton();
}

AnsiString TcxGridFilterCustomizeButtonViewInfo::GetText() {
  return GetTranslatedResString(&scxGridFilterCustomizeButtonCaption);
}

int TcxGridFilterCustomizeButtonViewInfo::GetBorderWidth(TcxBorder /*ASide*/) {
  // Taken from the normal state on purpose of a constant size: the button doesn't grow or shrink
  // when it is pressed.
  return GetLookAndFeelPainter()->GetButtonFrameWidth(cxbsNormal);
}

void TcxGridFilterCustomizeButtonViewInfo::GetTextAreaBounds(TRect& R) {
  TcxCustomGridFilterButtonViewInfo::GetTextAreaBounds(R);
  // The text area of a pressed button moves one pixel right and down, so one starting at 10, 5
  // starts at 11, 6.
  if (GetLookAndFeelPainter()->MapButtonGlyphState(GetButtonState()) == cxbsPressed) OffsetRect(R, 1, 1);
}

int TcxGridFilterCustomizeButtonViewInfo::CalculateHeight() {
  // The text height depends on the font, so the parameters must be there first. With a frame of 2,
  // a text height of 13 and an indent of 1 the result is 2 + 2 + 13 + 2 = 19.
  CalculateParamsIfNeeded();
  return GetBorderWidth(bTop) + GetBorderWidth(bBottom) + GetTextCellHeight() +
         2 * GetLookAndFeelPainter()->GetButtonCaptionIndent();
}

int TcxGridFilterCustomizeButtonViewInfo::CalculateWidth() {
  CalculateParamsIfNeeded();
  return GetBorderWidth(bLeft) + GetBorderWidth(bRight) + GetTextCellWidth() +
         2 * GetLookAndFeelPainter()->GetButtonCaptionIndent();
}

void TcxGridFilterCustomizeButtonViewInfo::Click() {
  TcxCustomGridFilterButtonViewInfo::Click();
  FilterViewInfo()->GetFiltering()->RunFilterCustomization(nullptr);
}

void TcxGridFilterCustomizeButtonViewInfo::GetViewParams(TcxGridCellViewParams& AParams) {
  const TcxButtonState state = GetButtonState();
  AParams.Color = GetLookAndFeelPainter()->GetButtonFaceColor(state);
  // The font is the filter box's, so the caption matches the text beside it, while the colours
  // come from the look and feel for the current state.
  AParams.Font = FilterViewInfo()->Params().Font;
  AParams.TextColor = GetLookAndFeelPainter()->GetButtonGlyphColor(state);
}

void TcxGridFilterCustomizeButtonViewInfo::StateChanged() {
  // The face and caption colours follow the state.
  ResetCalculatedValues();
  // Calculated again before the inherited handling, so a repaint started there finds the new
  // colours.
  CalculateParamsIfNeeded();
  TcxCustomGridFilterButtonViewInfo::StateChanged();
}

TcxCustomGridCellPainterClass TcxGridFilterCustomizeButtonViewInfo::GetPainterClass() {
  return cxClassRef<TcxCustomGridCellPainterClass, TcxGridFilterCustomizeButtonPainter>;
}

// Without recently used filters to list there is nothing to drop down. The box's GetHotTrack uses
// the same condition.
bool TcxGridFilterDropDownButtonViewInfo::GetVisible() {
  return FilterViewInfo()->GetFiltering()->HasVisibleMRUItems();
}

int TcxGridFilterDropDownButtonViewInfo::CalculateHeight() {
  return GetLookAndFeelPainter()->GetFilterButtonExtent().cy;
}
int TcxGridFilterDropDownButtonViewInfo::CalculateWidth() {
  return GetLookAndFeelPainter()->GetFilterButtonExtent().cx;
}

void TcxGridFilterDropDownButtonViewInfo::Calculate(int ALeftBound, int ATopBound, int AWidth, int AHeight) {
  // Never closer than 9 pixels to the end of the filter's text.
  TcxGridFilterViewInfo* filter = FilterViewInfo();
  TRect area;
  // This area is worked out from the widths of the buttons and not from their positions, so it can
  // be asked for while the row is still being laid out.
  filter->GetTextAreaBounds(area);
  // A caption longer than its area is clipped there.
  const int textRight = std::min(filter->GetTextBounds().Right, area.Right);
  // The row's position is only a lower limit. With ALeftBound 120 and a text ending at 200 the
  // button goes to 209; a text ending at 500 in an area ending at 300 puts it at 309.
  TcxCustomGridFilterButtonViewInfo::Calculate(std::max(ALeftBound, textRight + 9), ATopBound, AWidth, AHeight);
}

void TcxGridFilterDropDownButtonViewInfo::DropDown() {
  auto* controller = static_cast<TcxCustomGridTableController*>(GetController());
  TcxGridFilterMRUItemsPopup* popup = controller->GetFilterMRUItemsPopup();
  // The owner is set before the popup opens, since it supplies the bounds to open at and is told
  // about the closing.
  popup->SetOwner(this);
  popup->Popup();
}

bool TcxGridFilterDropDownButtonViewInfo::IsDroppedDown() {
  return static_cast<TcxCustomGridTableController*>(GetController())->HasFilterMRUItemsPopup();
}

void TcxGridFilterDropDownButtonViewInfo::BeforeDestruction() {
  // The list must not call back a button that is gone.
  auto* controller = static_cast<TcxCustomGridTableController*>(GetController());
  TcxGridFilterMRUItemsPopup* popup = controller ? controller->FilterMRUItemsPopupIfAny() : nullptr;
  // Another button may own the popup by now, so only this one's ownership is removed. The cast
  // compares the same interface pointer that SetOwner received, because a class with several bases
  // has a different address for each.
  if (popup && popup->Owner() == static_cast<IcxCustomGridPopupOwner*>(this)) popup->SetOwner(nullptr);
  TcxCustomGridFilterButtonViewInfo::BeforeDestruction();
}

void TcxGridFilterDropDownButtonViewInfo::GetOwnerBounds(TRect& R) {
  R = Bounds();
  TRect text;
  FilterViewInfo()->GetTextAreaBounds(text);
  auto* controller = static_cast<TcxCustomGridTableController*>(GetController());
  TcxGridFilterMRUItemsPopup* popup = controller->GetFilterMRUItemsPopup();
  // Moves the left edge so that the text in the list starts below the filter's text. With the text
  // at 60, a frame of 1 and an indent of 3 the list starts at 56. The other edges stay the
  // button's.
  R.Left = text.Left - popup->GetFrameSpace(0) - popup->GetListTextIndent();
}

// The button stays pressed for as long as its list is open; this releases it.
void TcxGridFilterDropDownButtonViewInfo::PopupClosed() { SetState(gcsNormal); }

void TcxGridFilterDropDownButtonViewInfo::BeforeStateChange() {
  TcxCustomGridFilterButtonViewInfo::BeforeStateChange();
  // State() is still the old one here, so this runs when the button leaves the pressed state. It
  // releases the box's text too, which is pressed when the list was opened by a press on the text.
  if (State() == gcsPressed) FilterViewInfo()->SetState(gcsNormal);
}

void TcxGridFilterDropDownButtonViewInfo::StateChanged() {
  TcxCustomGridFilterButtonViewInfo::StateChanged();
  // The list opens on the press itself and doesn't wait for a Click.
  if (State() == gcsPressed) DropDown();
}

TcxCustomGridCellPainterClass TcxGridFilterDropDownButtonViewInfo::GetPainterClass() {
  return cxClassRef<TcxCustomGridCellPainterClass, TcxGridFilterDropDownButtonPainter>;
}

// ---------------------------------------------------------------------------------
// The button row

TcxGridFilterButtonsViewInfo::TcxGridFilterButtonsViewInfo(TcxGridFilterViewInfo* AOwner) : owner_(AOwner) {
  CreateButtons();
}

TcxGridFilterButtonsViewInfo::~TcxGridFilterButtonsViewInfo() { DestroyButtons(); }

// The order here is the order of layout, painting and hit testing. Of the buttons on one side, the
// earlier one sits nearer to that side's edge.
void TcxGridFilterButtonsViewInfo::CreateButtons() {
  buttons_.Add(new TcxGridFilterCloseButtonViewInfo(this));
  buttons_.Add(new TcxGridFilterActivateButtonViewInfo(this));
  buttons_.Add(new TcxGridFilterCustomizeButtonViewInfo(this));
  // Kept a second time for direct access by the box; the button is freed through buttons_ alone.
  dropDownButton_ = new TcxGridFilterDropDownButtonViewInfo(this);
  buttons_.Add(dropDownButton_);
}

void TcxGridFilterButtonsViewInfo::DestroyButtons() {
  for (int i = 0; i < GetCount(); ++i) GetItem(i)->Free();
  buttons_.Clear();
  // Cleared along with the list, because the box tests this pointer before it presses the button.
  dropDownButton_ = nullptr;
}

// Places the buttons from both ends towards the middle. In bounds from 0 to 400 a left button 16
// wide takes 4 to 20 and the next starts at 24; a right button 80 wide takes 316 to 396 and the
// next ends at 312.
void TcxGridFilterButtonsViewInfo::Calculate(const TRect& ABounds) {
  int left = ABounds.Left + kFilterButtonsOffset;
  int right = ABounds.Right - kFilterButtonsOffset;
  for (int i = 0; i < GetCount(); ++i) {
    TcxCustomGridFilterButtonViewInfo* button = GetItem(i);
    // Drops sizes from an earlier layout before the width and height are asked for.
    button->ResetCalculatedValues();
    if (!button->GetVisible()) {
      // Zero size takes a hidden button out of the way, and it uses up no space in the row.
      button->Calculate(0, 0, 0, 0);
      continue;
    }
    const int width = button->CalculateWidth();
    const int height = button->CalculateHeight();
    const int x = button->IsRightAligned() ? right - width : left;
    // Centres the button vertically: a height of 16 between 0 and 24 gives a top of 4.
    button->Calculate(x, MulDiv(ABounds.Top + ABounds.Bottom - height, 1, 2), width, height);
    // Goes by the bounds the button ended up with, not by x, because the drop-down button may move
    // itself further right.
    if (button->IsRightAligned()) right = button->Bounds().Left - kFilterButtonsOffset;
    else left = button->Bounds().Right + kFilterButtonsOffset;
  }
}

TcxCustomGridHitTest* TcxGridFilterButtonsViewInfo::GetHitTest(TPoint P) {
  for (int i = 0; i < GetCount(); ++i)
    if (TcxCustomGridHitTest* hit = GetItem(i)->GetHitTest(P)) return hit;
  // Null tells the box that no button was hit, and it goes on to test its own text.
  return nullptr;
}

// The tallest visible button with a margin above and below, so 16 gives 24. With no visible button
// the row takes no height at all, not even its margins.
int TcxGridFilterButtonsViewInfo::GetHeight() {
  int height = 0;
  bool any = false;
  for (int i = 0; i < GetCount(); ++i)
    if (GetItem(i)->GetVisible()) {
      any = true;
      height = std::max(height, GetItem(i)->CalculateHeight());
    }
  return any ? height + 2 * kFilterButtonsOffset : 0;
}

// The space one side's buttons take, from their widths alone, so it is valid before Calculate has
// run. Widths of 16 and 14 give 20 + 18 + 4 = 42, the same gaps as in the layout, with one before
// the first button and one after each. Zero without visible buttons.
int TcxGridFilterButtonsViewInfo::GetButtonsWidth(bool ARightAligned) {
  int width = 0;
  for (int i = 0; i < GetCount(); ++i) {
    TcxCustomGridFilterButtonViewInfo* button = GetItem(i);
    if (button->IsRightAligned() == ARightAligned && button->GetVisible())
      width += button->CalculateWidth() + kFilterButtonsOffset;
  }
  return width != 0 ? width + kFilterButtonsOffset : 0;
}

// ---------------------------------------------------------------------------------
// The filter's text

TcxGridFilterViewInfo::TcxGridFilterViewInfo(TcxCustomGridTableViewInfo* AGridViewInfo)
    : TcxCustomGridPartViewInfo(AGridViewInfo) {
  // The buttons are created right here and reach the grid view info through this object, which
  // works because the base part is already constructed.
  buttonsViewInfo_ = new TcxGridFilterButtonsViewInfo(this);
}

TcxGridFilterViewInfo::~TcxGridFilterViewInfo() {
  // Runs while the buttons still exist; after the next line buttonsViewInfo_ is gone.
  BeforeDestructionOnce();
  FreeAndNil(buttonsViewInfo_);
}

TcxDataFilterCriteria* TcxGridFilterViewInfo::GetFilter() const {
  return static_cast<TcxCustomGridTableView*>(GetGridView())->DataController()->Filter();
}

TcxCustomGridTableFiltering* TcxGridFilterViewInfo::GetFiltering() const {
  return static_cast<TcxCustomGridTableView*>(GetGridView())->Filtering();
}

int TcxGridFilterViewInfo::GetAlignment() { return GetFiltering()->FilterBoxPosition(); }

TBitmap* TcxGridFilterViewInfo::GetBackgroundBitmap() {
  // A view with another kind of background bitmaps gives null here and so has no bitmap for the
  // box.
  auto* bitmaps = dynamic_cast<TcxCustomGridTableBackgroundBitmaps*>(GetGridView()->BackgroundBitmaps());
  // An empty bitmap is none: the box keeps its style's colour.
  TBitmap* bitmap = bitmaps ? bitmaps->FilterBox() : nullptr;
  return bitmap && !bitmap->Empty() ? bitmap : nullptr;
}

// The text reacts to the mouse only when a press on it has a list to open.
bool TcxGridFilterViewInfo::GetHotTrack() { return GetFiltering()->HasVisibleMRUItems(); }

AnsiString TcxGridFilterViewInfo::GetText() {
  const AnsiString caption = GetFilter()->GetFilterCaption();
  // A box that is set to show at all times can be without a filter, and then says so instead of
  // staying blank.
  return caption.empty() ? GetTranslatedResString(&scxGridFilterIsEmpty) : caption;
}

void TcxGridFilterViewInfo::GetTextAreaBounds(TRect& R) {
  TcxCustomGridPartViewInfo::GetTextAreaBounds(R);
  // The text keeps 3 pixels from the buttons on either side. Left buttons taking 42 move the left
  // edge by 45; without any it still moves by 3.
  R.Left += buttonsViewInfo_->GetLeftButtonsWidth() + 3;
  R.Right -= buttonsViewInfo_->GetRightButtonsWidth() + 3;
}

bool TcxGridFilterViewInfo::GetVisible() {
  switch (GetFiltering()->FilterBoxVisible()) {
    // 2 shows the box at all times, 1 only while the filter has conditions, and other values hide
    // it.
    case 2: return true;
    case 1: return !GetFilter()->IsEmpty();
    default: return false;
  }
}

int TcxGridFilterViewInfo::CalculateHeight() {
  CalculateParamsIfNeeded();
  // High enough for both the text and the buttons: a text of 13 needs 19, buttons of 16 need 24,
  // so the box gets 24.
  return std::max(GetTextCellHeight() + 6, buttonsViewInfo_->GetHeight());
}

void TcxGridFilterViewInfo::Calculate(int ALeftBound, int ATopBound, int AWidth, int AHeight) {
  // The inherited layout must come first: the drop-down button reads the text's bounds while the
  // row is laid out.
  TcxCustomGridPartViewInfo::Calculate(ALeftBound, ATopBound, AWidth, AHeight);
  TRect r;
  GetButtonsBounds(r);
  buttonsViewInfo_->Calculate(r);
}

TcxCustomGridHitTest* TcxGridFilterViewInfo::GetHitTest(TPoint P) {
  if (!GetVisible()) return nullptr;
  // The buttons are asked before the box, as they lie inside it.
  if (TcxCustomGridHitTest* hit = buttonsViewInfo_->GetHitTest(P)) return hit;
  return TcxCustomGridPartViewInfo::GetHitTest(P);
}

bool TcxGridFilterViewInfo::MatchesHitTest(TcxCustomGridHitTest* AHitTest) {
  if (!TcxCustomGridPartViewInfo::MatchesHitTest(AHitTest)) return false;
  // Only the text itself counts as a hit, so the empty part of the box doesn't turn hot or open
  // the list.
  return PtInRect(GetTextBounds(), AHitTest->Pos);
}

void TcxGridFilterViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
  TcxCustomGridPartViewInfo::InitHitTest(AHitTest);
  if (auto* viewHit = dynamic_cast<TcxCustomGridViewHitTest*>(AHitTest)) viewHit->GridView = GetGridView();
}

bool TcxGridFilterViewInfo::HasCustomDrawBackground() {
  return static_cast<bool>(FilterBoxTableView(this)->OnCustomDrawPartBackground());
}

bool TcxGridFilterViewInfo::CustomDrawBackground(TcxCanvas* ACanvas) {
  bool done = TcxCustomGridPartViewInfo::CustomDrawBackground(ACanvas);
  // The view's event gets its turn only if the inherited drawing hasn't dealt with the background
  // already.
  if (!done) FilterBoxTableView(this)->DoCustomDrawPartBackground(ACanvas, this, done);
  return done;
}

void TcxGridFilterViewInfo::GetViewParams(TcxGridCellViewParams& AParams) {
  GetGridView()->Styles()->GetViewParams(TcxCustomGridTableViewStyles::vsFilterBox, nullptr, nullptr, AParams);
}

TcxCustomGridCellPainterClass TcxGridFilterViewInfo::GetPainterClass() {
  return cxClassRef<TcxCustomGridCellPainterClass, TcxGridFilterPainter>;
}

void TcxGridFilterViewInfo::StateChanged() {
  // The state shows only in the text's underline, so repainting the text is enough. During a
  // calculation the bounds aren't settled yet and nothing is repainted.
  if (!TableViewInfo()->IsCalculating()) GetGridView()->InvalidateRect(GetTextBounds());
  TcxCustomGridPartViewInfo::StateChanged();
  // A press on the text drops the list down as the button does.
  if (State() == gcsPressed && buttonsViewInfo_->DropDownButton())
    buttonsViewInfo_->DropDownButton()->SetState(gcsPressed);
}

// ---------------------------------------------------------------------------------
// The table view info's side

TcxGridFilterViewInfoClass TcxCustomGridTableViewInfo::GetFilterViewInfoClass() {
  return cxClassRef<TcxGridFilterViewInfoClass, TcxGridFilterViewInfo>;
}

void TcxCustomGridTablePainter::DrawFilterBox() {
  auto* info = dynamic_cast<TcxCustomGridTableViewInfo*>(GetViewInfo());
  // Nothing is drawn for another kind of view info, or for one without a filter box. A hidden box,
  // or one with no height, is passed over below and leaves the background region whole.
  if (!info || !info->FilterViewInfo()) return;
  TcxGridFilterViewInfo* box = info->FilterViewInfo();
  if (!box->GetVisible() || box->Height == 0) return;
  box->Paint();
  // The background fills what the parts leave.
  if (BackgroundRegion()) BackgroundRegion()->CombineWith(new TcxRegion(box->Bounds()), roSubtract);
}

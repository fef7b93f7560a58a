// The painter framework: the control as painters see it, clip-region services and the
// drawing of a tab's image and caption.
#include "cx/base/cxPC.h"

#include "cx/base/dxThemeManager.h"

// ---------------------------------------------------------------------------------
// TcxPCPainterParentInfo

TcxCanvas* TcxPCPainterParentInfo::Canvas() const { return control_->GetActiveCanvas(); }
// This and the getters below ask the control at each call, so painters see its current state and
// there is nothing here to refresh.
TColor TcxPCPainterParentInfo::Color() const { return control_->Color(); }
const TRect& TcxPCPainterParentInfo::RowsAreaA() const { return control_->RowsAreaA(); }
const TRect& TcxPCPainterParentInfo::RowsAreaB() const { return control_->RowsAreaB(); }
int TcxPCPainterParentInfo::Height() const { return control_->Height(); }
int TcxPCPainterParentInfo::Width() const { return control_->Width(); }
bool TcxPCPainterParentInfo::HideTabs() const { return control_->HideTabs(); }
// Comes from a shared function and not from the control, so it is the same for each tab control.
TColor TcxPCPainterParentInfo::HotTrackColor() const { return cxPCHotTrackColor(); }
int TcxPCPainterParentInfo::ImageBorder() const { return control_->ImageBorder(); }
// A visible index, to be compared with other visible indexes and not with TcxTab::Index.
int TcxPCPainterParentInfo::SelectedTab() const { return control_->SelectedVisibleIndex(); }
bool TcxPCPainterParentInfo::MultiLine() const { return control_->MultiLine(); }
TcxPCNavigatorButtons TcxPCPainterParentInfo::NavigatorButtons() const { return control_->NavigatorButtons(); }
TcxPCNavigatorButtonState TcxPCPainterParentInfo::NavigatorButtonState(TcxPCNavigatorButton AButton) const {
  return control_->NavigatorButtonState(AButton);
}
TcxPCNavigatorPosition TcxPCPainterParentInfo::NavigatorPosition() const { return control_->NavigatorPosition(); }
bool TcxPCPainterParentInfo::Rotate() const { return control_->Rotate(); }
int TcxPCPainterParentInfo::RowCount() const { return control_->RowCount(); }
bool TcxPCPainterParentInfo::ShowFrame() const { return control_->ShowFrame(); }
int TcxPCPainterParentInfo::TabHeight() const { return control_->TabHeight(); }
TcxTabPosition TcxPCPainterParentInfo::TabPosition() const { return control_->TabPosition(); }
int TcxPCPainterParentInfo::TabWidth() const { return control_->TabWidth(); }
TColor TcxPCPainterParentInfo::FontColor() const { return control_->Font()->Color(); }
int TcxPCPainterParentInfo::TopRowCount() const { return control_->TopRowCount(); }
TcxTab* TcxPCPainterParentInfo::VisibleTabs(int AVisibleIndex) const { return control_->VisibleTabs(AVisibleIndex); }

// ---------------------------------------------------------------------------------
// TcxPCCustomPainter

TcxPCPainterClass TcxPCCustomPainter::Class() {
  // The static is built on the first call and lives until the program ends, so each call returns
  // the same pointer and it can be kept.
  static const TMeta meta;
  return &meta;
}

// The parent info is owned and freed by the destructor; the control is only referred to and must
// outlive the painter's use of it.
TcxPCCustomPainter::TcxPCCustomPainter(TcxCustomTabControl* AParent)
    : parentInfo_(new TcxPCPainterParentInfo(AParent)), control_(AParent) {}

// Regions still on the stack belong to saves that were not restored. A null entry stands for "no
// clipping" and has nothing to delete.
TcxPCCustomPainter::~TcxPCCustomPainter() {
  for (HRGN region : clipRegions_)
    if (region) DeleteObject(region);
  FreeAndNil(parentInfo_);
}

void TcxPCCustomPainter::GetTabCorrection(int /*AVisibleIndex*/, TRect& ACorrection) { ACorrection = TRect(); }

// The page frame is drawn even when the tabs are hidden; BeforeDrawTabs must come ahead of both
// the buttons and the tabs.
void TcxPCCustomPainter::DrawContent() {
  if (!control_->HideTabs()) {
    BeforeDrawTabs();
    DrawNavigatorButtons();
    DrawTabs();
  }
  DrawPageFrame();
}

// Area B holds the top rows and area A the rest. With 3 rows of which 1 is at the top both are
// invalidated; with all 3 at the top only B is.
void TcxPCCustomPainter::InvalidateTabRows() {
  if (control_->TopRowCount() > 0) InvalidateRect(control_->RowsAreaB());
  if (control_->RowCount() > control_->TopRowCount()) InvalidateRect(control_->RowsAreaA());
}

// Pushes exactly one entry per call, so that saves and restores can be nested and stay paired.
void TcxPCCustomPainter::SaveClipRegion() {
  HDC dc = Canvas()->Handle();
  // GetClipRgn copies into an existing region, so a valid handle has to be made first.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // Only 1 means that a clip region was copied. For 0 (none set) or -1 (failure) null is pushed
  // instead, which a restore turns into no clipping.
  if (GetClipRgn(dc, region) != 1) {
    DeleteObject(region);
    region = nullptr;
  }
  clipRegions_.push_back(region);
}

// Undoes the latest save, last in first out. With an empty stack the canvas keeps its present
// clipping.
void TcxPCCustomPainter::RestoreClipRegion() {
  if (clipRegions_.empty()) return;
  HRGN region = clipRegions_.back();
  clipRegions_.pop_back();
  // The device context takes a copy of the region, so ours can be deleted right after; null
  // removes the clipping.
  SelectClipRgn(Canvas()->Handle(), region);
  if (region) DeleteObject(region);
}

// True means that a clip region was saved and the caller owes a RestoreClipRegion. False means
// that nothing was pushed, so a restore then would pop someone else's entry.
bool TcxPCCustomPainter::SetTabClipRect(const TRect& ARect, bool AIntersect) {
  if (IsRectEmpty(ARect)) return false;
  HDC dc = Canvas()->Handle();
  // Tested before the save: a tab wholly outside the current clipping is reported as not to be
  // drawn.
  if (AIntersect && !RectVisible(dc, &ARect)) return false;
  SaveClipRegion();
  if (AIntersect) {
    // Narrows the current clipping, while the other branch replaces it and can so reach beyond it.
    IntersectClipRect(dc, ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
  } else {
    HRGN region = CreateRectRgnIndirect(&ARect);
    SelectClipRgn(dc, region);
    DeleteObject(region);
  }
  return true;
}

void TcxPCCustomPainter::InvalidateRect(const TRect& ARect) { control_->InvalidateArea(ARect, false); }

// Asking runs the OnDrawTab handler, which may paint, so a second call for the same tab would
// paint it twice. The tab counts as drawn only if the handler sets defaultDraw to false.
bool TcxPCCustomPainter::IsTabDrawnByOwner(int AVisibleIndex) {
  if (!control_->OwnerDraw() || !control_->OnDrawTab) return false;
  bool defaultDraw = true;
  control_->OnDrawTab(control_, control_->VisibleTabs(AVisibleIndex), defaultDraw);
  return !defaultDraw;
}

void TcxPCCustomPainter::ApplyTabFont(int AVisibleIndex, TFont* AFont) {
  if (control_->OnDrawTabEx) control_->OnDrawTabEx(control_, control_->VisibleTabs(AVisibleIndex), AFont);
}

bool TcxPCCustomPainter::HasTabImage(int AVisibleIndex) {
  return control_->ImageList()->GetImageSize().cx > 0 && control_->VisibleTabs(AVisibleIndex)->ImageIndex() >= 0;
}

// The hot colour wins over the highlight colour, and that over the canvas font's colour.
TColor TcxPCCustomPainter::GetTabTextColor(int AVisibleIndex) {
  const bool native = IsNativePainting();
  // Native painting tracks the hot tab even with HotTrack off, so the property has to be tested
  // here before the text changes colour.
  if (AVisibleIndex == control_->HotTab() && (!native || control_->HotTrack())) return parentInfo_->HotTrackColor();
  if (control_->VisibleTabs(AVisibleIndex)->Highlighted()) {
    if (!native) return clHighlightText;
    int part = 0, state = 0;
    GetTabThemePartState(AVisibleIndex, part, state);
    COLORREF color;
    // If the theme supplies no text colour, the font colour below is used.
    if (SUCCEEDED(ThemeGetColor(GetThemeHandle(tokTab), part, state, TMT_TEXTCOLOR, &color)))
      return static_cast<TColor>(color);
  }
  return Canvas()->Font()->Color();
}

// Draws tabContent_.Text, so tabContent_ must describe this tab before the call.
void TcxPCCustomPainter::DrawTextInBitmap(TBitmap* ABitmap, const TRect& ATextRect, int AVisibleIndex,
                                          TColor ABackgroundColor) {
  const bool native = IsNativePainting();
  TCanvas* canvas = ABitmap->Canvas();
  // Works on a copy of the font, so the colours set below and a handler's changes don't reach the
  // control's canvas.
  canvas->Font()->Assign(Canvas()->Font());
  // In native mode the bitmap is the tab's own paint bitmap, and a fill would cover what is
  // already in it.
  if (!native) {
    canvas->Brush()->SetColor(ABackgroundColor);
    canvas->FillRect(ATextRect);
  }
  // A clear brush keeps the text background transparent; otherwise the second pass of disabled
  // text would wipe out the first.
  canvas->Brush()->SetStyle(bsClear);
  const AnsiString& text = tabContent_.Text;
  auto drawAt = [&](int dx, int dy) {
    RECT r{ATextRect.Left + dx, ATextRect.Top + dy, ATextRect.Right + dx, ATextRect.Bottom + dy};
    DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, 0);
  };
  TcxTab* tab = control_->VisibleTabs(AVisibleIndex);
  if (control_->Enabled() && tab->Enabled()) {
    canvas->Font()->SetColor(GetTabTextColor(AVisibleIndex));
    // Called after the colour is set, so the handler can override it.
    ApplyTabFont(AVisibleIndex, canvas->Font());
    drawAt(0, 0);
  } else {
    // Disabled text looks engraved: a light copy one pixel right and down, then the dark text over
    // it at its proper place.
    canvas->Font()->SetColor(clBtnHighlight);
    drawAt(1, 1);
    canvas->Font()->SetColor(clBtnShadow);
    ApplyTabFont(AVisibleIndex, canvas->Font());
    drawAt(0, 0);
  }
}

// Expects tabContent_ to be filled for the tab, including its visible index.
void TcxPCCustomPainter::DrawTabContent(TColor ABackgroundColor) {
  const TcxPCOutTabImageAndTextData& content = tabContent_;
  const int visibleIndex = content.TabVisibleIndex;
  TcxTab* tab = control_->VisibleTabs(visibleIndex);
  const bool native = IsNativePainting();
  TcxCanvas* canvas = Canvas();
  int imageIndex = control_->GetTabImageIndex(tab->Index());
  if (imageIndex != -1) {
    bool enabled = control_->Enabled() && tab->Enabled();
    TCanvas* target = native ? tab->PaintBitmap()->Canvas() : canvas->Canvas();
    control_->ImageList()->Draw(target, content.ImageRect.Left, content.ImageRect.Top, imageIndex, enabled,
                                ABackgroundColor);
    // Takes the finished image out of the clipping, so that what is drawn later on the canvas
    // can't overwrite it.
    if (!native) canvas->ExcludeFromClip(content.ImageRect);
  }
  if (content.Text.empty()) return;
  const TRect& textRect = content.TextRect;
  if (control_->IsVerticalText() && !native) {
    TBitmap* bitmap = tab->RotatedTextBitmap();
    // An existing bitmap is reused without comparing text, font or colour, so a change in these
    // shows only after the tab's bitmap has been cleared.
    if (!bitmap) {
      bitmap = new TBitmap;
      bitmap->SetPixelFormat(pf32bit);
      // Width and height are swapped because the text is written horizontally first: a 16 by 60
      // text area needs a 60 by 16 bitmap, which the rotation turns back into 16 by 60.
      bitmap->SetSize(textRect.Height(), textRect.Width());
      DrawTextInBitmap(bitmap, TRect(0, 0, textRect.Height(), textRect.Width()), visibleIndex, ABackgroundColor);
      canvas->RotateBitmap(bitmap, control_->TextRotation());
      // The tab keeps the bitmap from here on, so it must not be freed in this method.
      tab->SetRotatedTextBitmap(bitmap);
    }
    canvas->Canvas()->Draw(textRect.Left, textRect.Top, bitmap);
  } else if (native) {
    DrawTextInBitmap(tab->PaintBitmap(), textRect, visibleIndex, ABackgroundColor);
  } else {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(textRect.Width(), textRect.Height());
    DrawTextInBitmap(&bitmap, TRect(0, 0, textRect.Width(), textRect.Height()), visibleIndex, ABackgroundColor);
    canvas->Canvas()->Draw(textRect.Left, textRect.Top, &bitmap);
  }
  if (!native) canvas->ExcludeFromClip(textRect);
}

// The check box editor: its properties, layout, painting and input.
#include "cx/editors/popup/cxCheckBox.h"

#include "cx/base/dxThemeManager.h"
#include "cx/base/dxUxTheme.h"
#include "cx/data/cxVariants.h"
#include "cx/editors/popup/cxExtEditConsts.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/formres.h"
#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "platform/uxtheme/vssym32.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// The check box's own border style by the editor's border style (columns none, single,
// thick, flat, 3D, ultra-flat, Office 2003) for a hot-tracking editor that is hot.
constexpr TcxContainerBorderStyle kHotCheckBorders[7] = {cbsFlat, cbsThick,     cbsThick,   cbs3D,
                                                         cbs3D,   cbsUltraFlat, cbsOffice11};

void InitCxCheckBox() {
  GetEditPropertiesRegistry()->AddClass(TcxCheckBoxProperties::StaticClass(), scxSEditCheckBoxDescription.Text);
  InitCheckBoxMetrics();
}

// Swapping with an empty temporary hands the shared states to that temporary, which destroys them
// at the end of the statement, before static destruction begins.
void DoneCxCheckBox() {
  DoneCheckBoxMetrics();
  TcxCheckStates().swap(SharedCheckStates());
}

}  // namespace

BRI_REGISTER_UNIT({13, 0}, {"cxCheckBox", &InitCxCheckBox, &DoneCxCheckBox});

// ---------------------------------------------------------------------------------
// TcxCustomCheckBoxViewInfo

void TcxCustomCheckBoxViewInfo::Assign(TObject* Source) {
  // A source of another view info type still gets the base copy below; just these check box fields
  // are left as they were.
  if (auto* s = dynamic_cast<TcxCustomCheckBoxViewInfo*>(Source)) {
    State = s->State;
    NativeState = s->NativeState;
    CheckBoxState = s->CheckBoxState;
  }
  TcxCustomTextEditViewInfo::Assign(Source);
}

// The base may return null when it found nothing to repaint, so a region is created on demand
// before the box is added. The result stays null when neither the base nor the box reports a
// change.
TcxRegion* TcxCustomCheckBoxViewInfo::GetChangedRegion(TcxContainerViewInfo* AViewInfo) {
  TcxRegion* region = TcxCustomTextEditViewInfo::GetChangedRegion(AViewInfo);
  auto* other = dynamic_cast<TcxCustomCheckBoxViewInfo*>(AViewInfo);
  if (other && (other->State != State || other->NativeState != NativeState)) {
    if (!region) region = new TcxRegion;
    region->CombineWith(new TcxRegion(CheckBoxRect), roAdd);
  }
  return region;
}

void TcxCustomCheckBoxViewInfo::MoveRects(int DX, int DY) {
  TcxCustomTextEditViewInfo::MoveRects(DX, DY);
  OffsetRect(CheckBoxRect, DX, DY);
  OffsetRect(FocusRect, DX, DY);
}

// A previous view info that is null or of another type counts as changed. Unlike GetChangedRegion
// this also compares CheckBoxState, so a move between normal, hot and pressed repaints the box
// even without a native state.
bool TcxCustomCheckBoxViewInfo::InvalidateChanges(TWinControl* AControl, TcxCustomEditViewInfo* APrevViewInfo,
                                                  const TRect* AInnerRect) {
  bool changed = TcxCustomTextEditViewInfo::InvalidateChanges(AControl, APrevViewInfo, AInnerRect);
  auto* prev = dynamic_cast<TcxCustomCheckBoxViewInfo*>(APrevViewInfo);
  if (!prev || prev->State != State || prev->NativeState != NativeState || prev->CheckBoxState != CheckBoxState) {
    TRect r = CheckBoxRect;
    // The box rectangle is relative to the view info, so it is shifted by Left and Top before the
    // control is invalidated.
    OffsetRect(r, Left, Top);
    InvalidateControlRect(AControl, r, false);
    changed = true;
  }
  return changed;
}

void TcxCustomCheckBoxViewInfo::DrawEditText(TcxCanvas* ACanvas) {
  if (Text.empty()) return;
  if (Font) ACanvas->SetFont(Font);
  ACanvas->Font()->SetColor(TextColor);
  ACanvas->Brush()->SetStyle(bsClear);
  // The text gets the disabled look only when the editor is disabled and none of the other three
  // conditions holds: an assigned text colour, native style, or being the inner control of a
  // container.
  const bool enabled = Enabled || IsTextColorAssigned || NativeStyle || (ContentFlags & cfContainerInnerControl);
  ACanvas->DrawText(Text, TextRect, static_cast<TcxTextFlags>(DrawTextFlags), enabled);
  ACanvas->Brush()->SetStyle(bsSolid);
}

// Paints in layers: background, box, caption, focus frame. The box area is normally cut out of the
// background pass so that it isn't painted twice; it stays in when a usable glyph or a partly
// transparent theme image needs the background beneath it.
void TcxCustomCheckBoxViewInfo::DrawContent(TcxCanvas* ACanvas) {
  HDC dc = ACanvas->Handle();
  const int saved = SaveDC(dc);
  bool exclude = true;
  if (NativeState != 0) {
    if (IsGlyphValid) exclude = false;
    else if (HTHEME theme = GetThemeHandle(tokButton);
             theme && ThemeIsBackgroundPartiallyTransparent(theme, BP_CHECKBOX, NativeState))
      exclude = false;
  }
  if (exclude) ACanvas->ExcludeFromClip(CheckBoxRect);
  if (!NativeStyle) {
    TcxCustomEditViewInfo::DrawContent(ACanvas);
  } else if (DrawsParentBackground && ViewWindowHandle) {
    RECT r = Bounds;
    ThemeDrawParentBackground(ViewWindowHandle, dc, &r);
  } else if (!Transparent) {
    ACanvas->Brush()->SetColor(BackgroundColor);
    ACanvas->Canvas()->FillRect(Bounds);
  }
  // The clip exclusion must be undone before the box is drawn, or the box itself would be clipped
  // away.
  RestoreDC(dc, saved);
  // clNone tells the glyph drawing that there is no colour of its own to fill with, because the
  // area shows what lies behind the editor.
  const TColor background = Transparent || (DrawsParentBackground && NativeStyle) ? clNone : BackgroundColor;
  DrawCheckBoxGlyph(ACanvas, CheckBoxRect, State, CheckBoxState, Glyph, GlyphCount, CheckBorderStyle, NativeState != 0,
                    BorderColor, background, !Transparent, (ContentFlags & cfDesigning) != 0, Focused,
                    NullValueShowingStyle);
  // Centred alignment means a box without caption, so there is no text or focus frame to draw.
  if (Alignment == taCenter) return;
  DrawEditText(ACanvas);
  if (Focused && !IsRectEmpty(FocusRect)) ACanvas->PaintFocusFrame(FocusRect);
}

// ---------------------------------------------------------------------------------
// TcxCustomCheckBoxViewData

TcxCustomCheckBoxViewData::TcxCustomCheckBoxViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                                     bool AInPlace)
    : TcxCustomEditViewData(As<TcxCustomCheckBoxProperties>(AProperties), AStyle, AInPlace) {}

// The constructor passes the properties through As with this class, which is what the static cast
// relies on.
TcxCustomCheckBoxProperties* TcxCustomCheckBoxViewData::GetProperties() const {
  return static_cast<TcxCustomCheckBoxProperties*>(Properties);
}

// In-place editors are centred, and so lose their caption, unless the properties say that the
// in-place alignment is used. Layout, text flags and frame size all ask here so that they agree.
TAlignment TcxCustomCheckBoxViewData::AlignmentInForce() {
  if (InPlace && !GetProperties()->IsInplaceAlignmentUsed()) return taCenter;
  return GetProperties()->CheckAlignment();
}

// A standalone multi-line caption wraps and starts at the top; single-line and in-place captions
// are centred vertically. tfShowPrefix makes an ampersand mark the accelerator, matching the
// IsAccel test in Dispatch.
TcxTextFlags TcxCustomCheckBoxViewData::GetDrawTextFlags() {
  TcxTextFlags flags = AlignmentInForce() == taCenter ? tfAlignHCenter : tfAlignLeft;
  flags |= tfShowPrefix;
  if (GetProperties()->MultiLine()) flags |= tfWordBreak | tfDontClip;
  else flags |= tfSingleLine;
  flags |= InPlace || !GetProperties()->MultiLine() ? tfAlignVCenter : tfAlignTop;
  return flags;
}

// Computes the theme state of BP_CHECKBOX; 0 means the box isn't drawn by the theme. The states
// run in groups of four (unchecked from 1, checked from 5, mixed from 9), and the button state is
// added as an offset, so its enum must keep the theme's order. A checked box with offset 2 gives 5
// + 2 = 7. Call it again whenever State, CheckBoxState, NativeStyle or NullValueShowingStyle
// changes.
void TcxCustomCheckBoxViewData::CalculateNativeState(TcxCustomCheckBoxViewInfo* AViewInfo) {
  if (!AViewInfo->NativeStyle) {
    AViewInfo->NativeState = 0;
    return;
  }
  const int b = static_cast<int>(AViewInfo->CheckBoxState);
  if (AViewInfo->State == cbsGrayed) {
    switch (AViewInfo->NullValueShowingStyle) {
      case nssUnchecked: AViewInfo->NativeState = 1 + b; break;
      case nssInactive: AViewInfo->NativeState = 4; break;
      case nssGrayedChecked: AViewInfo->NativeState = 9 + b; break;
    }
  } else {
    AViewInfo->NativeState = (AViewInfo->State == cbsChecked ? 5 : 1) + b;
  }
}

// Needs Alignment, Text, Font, DrawTextFlags and TextRect to be set already. An empty rectangle
// means no frame, which is how DrawContent reads it.
void TcxCustomCheckBoxViewData::CalculateFocusRect(TcxCanvas* ACanvas, TcxCustomCheckBoxViewInfo* AViewInfo) {
  AViewInfo->FocusRect = TRect();
  if (AViewInfo->Alignment == taCenter || !Focused || AViewInfo->Text.empty()) return;
  TRect r = AViewInfo->TextRect;
  if (!AViewInfo->FullFocusRect) {
    if (AViewInfo->Font) ACanvas->SetFont(AViewInfo->Font);
    ACanvas->CalcTextBounds(AViewInfo->Text, r, static_cast<TcxTextFlags>(AViewInfo->DrawTextFlags));
  }
  InflateRect(r, 1, 1);
  const TRect& t = AViewInfo->TextRect;
  r.Left = std::max(r.Left, t.Left - 1);
  // In place the frame is pulled inside the text area so that it stays clear of the cell's edges.
  // For a text area from 0 to 20 the top is at least 0 - 1 + 2 = 1 and the bottom at most 20 + 1 -
  // 2 = 19; standalone the limits are -1 and 21.
  r.Top = std::max(r.Top, t.Top - 1 + (InPlace ? 2 : 0));
  r.Right = std::min(r.Right, t.Right + 1);
  r.Bottom = std::min(r.Bottom, t.Bottom + 1 - (InPlace ? 2 : 0));
  r.Right = std::min(r.Right, AViewInfo->ClientRect.Right - 1);
  AViewInfo->FocusRect = r;
}

// Lays out box and caption, then works out the button state from keyboard and mouse, and from that
// the native state and focus frame. The order matters: glyph and native style decide the box size,
// the box decides the text area, and the focus frame needs the final text area.
void TcxCustomCheckBoxViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                          TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  auto* vi = As<TcxCustomCheckBoxViewInfo>(AViewInfo);
  TcxCustomCheckBoxProperties* properties = GetProperties();
  const TAlignment alignment = AlignmentInForce();
  vi->Alignment = alignment;
  TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  vi->DrawTextFlags = GetDrawTextFlags();
  // Without an editor, as when only view data is at work, there is no caption to show.
  vi->Text = Edit ? Edit->Caption() : AnsiString();

  const int editBorder = static_cast<int>(Style->BorderStyle());
  // A hot editor takes its box border from the table. Otherwise the editor's border number is
  // reused as a container border number, so the two enums must stay in step.
  vi->CheckBorderStyle =
      vi->HotTrackLevel == 2 ? kHotCheckBorders[editBorder] : static_cast<TcxContainerBorderStyle>(editBorder);
  vi->Glyph = properties->HasGlyph() ? properties->Glyph() : nullptr;
  vi->GlyphCount = properties->GlyphCount();
  vi->FullFocusRect = properties->FullFocusRect();
  vi->NullValueShowingStyle = properties->NullStyle();
  vi->IsGlyphValid = IsCheckBoxGlyphUsable(vi->Glyph, vi->GlyphCount);
  vi->NativeStyle = IsThemeAvailable(Style->LookAndFeel()->NativeStyle(), tokButton);
  TSize glyph;
  GetCheckBoxGlyphSize(ACanvas, vi->NativeStyle, vi->Glyph, glyph, vi->GlyphCount);

  // From here r becomes the box and t the caption area; both start as the whole client rectangle.
  TRect r = vi->ClientRect;
  TRect t = r;
  if (InPlace) {
    if (alignment == taLeftJustify) t.Right -= 2;
    else if (alignment == taRightJustify) t.Left += 2;
  } else {
    InflateRect(t, -2, -2);
    // The caption sits one pixel higher than centred unless the properties suppress this.
    if (!properties->SuppressCaptionLift()) OffsetRect(t, 0, -1);
  }
  if (!InPlace && !vi->NativeStyle) InflateRect(r, -2, -2);
  // Centres the box vertically. With a standalone, non-native client height of 21, r runs from 2
  // to 19; a 13 pixel box then starts at 2 + (17 - 13) / 2 = 4 and ends at 17. A box that is too
  // tall is cut to r instead.
  if (glyph.cy < r.Height()) {
    r.Top += (r.Height() - glyph.cy) / 2;
    r.Bottom = r.Top + glyph.cy;
  }
  // The box takes its side and the caption begins 3 pixels beyond it. With r from 2 to 119 and a
  // 13 pixel box on the left, the box spans 2 to 15 and the caption starts at 18. Centring moves
  // just the box, as its caption isn't drawn.
  if (glyph.cx < r.Width()) {
    switch (alignment) {
      case taCenter:
        r.Left += (r.Width() - glyph.cx) / 2;
        r.Right = r.Left + glyph.cx;
        break;
      case taLeftJustify:
        r.Right = r.Left + glyph.cx;
        t.Left = r.Right + 3;
        break;
      case taRightJustify:
        r.Left = r.Right - glyph.cx;
        t.Right = r.Left - 3 + (InPlace ? 1 : 0);
        break;
    }
  } else {
    // The box fills the whole width, so the caption area is collapsed to nothing.
    t.Right = t.Left;
  }
  if (!Enabled) {
    ++t.Right;
    ++t.Bottom;
  }
  vi->TextRect = t;
  vi->CheckBoxRect = r;

  auto* edit = dynamic_cast<TcxCustomCheckBox*>(Edit);
  // Priority is disabled, then a held space key, then the mouse. A held space therefore keeps the
  // box pressed wherever the cursor is.
  TcxCheckButtonState state = ecsNormal;
  if (!Enabled) {
    state = ecsDisabled;
  } else if (edit && edit->SpaceKeyPressed()) {
    state = ecsPressed;
  } else if (!IsDesigning && PtInRect(vi->ClientRect, P)) {
    // The shift state is compared exactly: a held Ctrl key means neither hot nor pressed. With
    // just the left button down the box becomes pressed if AButton is 1, or stays pressed if it
    // was before; dragging in with the button already held doesn't press it. This reads the state
    // of the previous pass, so CheckBoxState may be overwritten only afterwards.
    if (AShift.Empty()) state = ecsHot;
    else if (AShift == TShiftState{ssLeft} && (AButton == 1 || vi->CheckBoxState == ecsPressed)) state = ecsPressed;
  }
  vi->CheckBoxState = state;
  CalculateNativeState(vi);
  vi->BackgroundColor = Style->Color();
  CalculateFocusRect(ACanvas, vi);
  // Applies to in-place editors with a single border; other editors keep the border colour the
  // base calculation gave them. At design time the box is highlighted as if hot, unless it is
  // disabled.
  if (InPlace && Style->BorderStyle() == ebsSingle)
    vi->BorderColor = state == ecsHot || (IsDesigning && state != ecsDisabled) ? clHighlight : clBtnShadow;
  vi->IsTextColorAssigned = Style->AssignedValues().Contains(csvTextColor);
  // Paint stores this flag in the editor before drawing; reading it back keeps a recalculation
  // from losing it.
  vi->DrawsParentBackground = edit && edit->paintsParentBackground_;
}

// Expects the state number made by PrepareDisplayValue. Null, empty and unconvertible values fall
// back to 2, and numbers outside 0 to 2, such as 7, to cbsGrayed. The native state depends on
// State and is therefore refreshed here too.
void TcxCustomCheckBoxViewData::PrepareDisplayText(TcxCanvas*, const Variant& ADisplayValue,
                                                   TcxCustomEditViewInfo* AViewInfo) {
  auto* vi = As<TcxCustomCheckBoxViewInfo>(AViewInfo);
  int state = 2;
  try {
    if (!ADisplayValue.IsNull() && !ADisplayValue.IsEmpty()) state = ADisplayValue.AsInteger();
  } catch (const Exception&) {
    state = 2;
  }
  vi->State = state >= 0 && state <= 2 ? static_cast<TcxCheckBoxState>(state) : cbsGrayed;
  CalculateNativeState(vi);
}

// Adds the room for box and caption to the frame size of the base. A view info that was passed in
// supplies its laid-out box; without one the glyph size is measured afresh.
void TcxCustomCheckBoxViewData::GetEditFrameSize(TcxCanvas* ACanvas, TSize& ASize, TcxCustomEditViewInfo* AViewInfo,
                                                 int& AExtraHeight) {
  TcxCustomEditViewData::GetEditFrameSize(ACanvas, ASize, AViewInfo, AExtraHeight);
  auto* vi = dynamic_cast<TcxCustomCheckBoxViewInfo*>(AViewInfo);
  TSize check;
  if (vi) {
    check = TSize(vi->CheckBoxRect.Width(), vi->CheckBoxRect.Height());
  } else {
    TcxCustomCheckBoxProperties* properties = GetProperties();
    TBitmap* glyph = properties->HasGlyph() ? properties->Glyph() : nullptr;
    GetCheckBoxGlyphSize(ACanvas, IsThemeAvailable(Style->LookAndFeel()->NativeStyle(), tokButton), glyph, check,
                         properties->GlyphCount());
  }
  // Makes up for the 2 pixels by which Calculate insets a standalone, non-native box on each side.
  if (!InPlace && !IsThemeAvailable(Style->LookAndFeel()->NativeStyle(), tokButton)) {
    check.cx += 4;
    check.cy += 4;
  }
  const TAlignment alignment = AlignmentInForce();
  // Where no caption is measured, a short sample gives the line height. A real caption is measured
  // without its accelerator marks, which take no room on screen.
  const AnsiString text =
      alignment == taCenter || InPlace || !Edit ? AnsiString("Gg") : RemoveAccelChars(Edit->Caption());
  // The width is practically unlimited, so the text isn't wrapped for lack of room while it is
  // measured.
  TRect r(0, 0, 32767, 0);
  if (TFont* font = Style->GetResolvedFont()) ACanvas->SetFont(font);
  TcxTextFlags flags = GetDrawTextFlags();
  if (!GetProperties()->MultiLine()) flags |= tfSingleLine;
  ACanvas->CalcTextBounds(text, r, flags);
  // For a 13 pixel box that is standalone and non-native, with a caption 80 wide, this adds 17 + 3
  // + 80 = 100. The height follows the taller of the two.
  ASize.cx += check.cx + 3 + r.Width();
  ASize.cy += std::max(check.cy, r.Height());
}

// ---------------------------------------------------------------------------------
// TcxCustomCheckBoxProperties

TcxCustomCheckBoxProperties::TcxCustomCheckBoxProperties(TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {
  // Publish compares against these same resource strings to decide whether a display text is
  // stored, so both places must use the same ones.
  displayChecked_ = AnsiToWide(cxGetExtEditResString(scxSCheckBoxChecked));
  displayUnchecked_ = AnsiToWide(cxGetExtEditResString(scxSCheckBoxUnchecked));
  displayGrayed_ = AnsiToWide(cxGetExtEditResString(scxSCheckBoxGrayed));
}

TcxCustomCheckBoxProperties::~TcxCustomCheckBoxProperties() { FreeAndNil(glyph_); }

void TcxCustomCheckBoxProperties::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TcxCustomCheckBoxProperties*>(Source);
  if (!s) {
    TcxCustomEditProperties::Assign(Source);
    return;
  }
  // The Finally guard ends the update even if one of the setters throws. The setters are used
  // where a change has side effects or must pass a check; the grayed flag and the display texts
  // are copied directly.
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomEditProperties::Assign(Source);
  allowGrayed_ = s->allowGrayed_;
  displayChecked_ = s->displayChecked_;
  displayGrayed_ = s->displayGrayed_;
  displayUnchecked_ = s->displayUnchecked_;
  SetFullFocusRect(s->fullFocusRect_);
  SetGlyph(s->glyph_);
  SetGlyphCount(s->glyphCount_);
  SetMultiLine(s->multiLine_);
  SetNullStyle(s->nullStyle_);
  SetValueChecked(s->valueChecked_);
  SetValueGrayed(s->valueGrayed_);
  SetValueUnchecked(s->valueUnchecked_);
}

// The caption is read but not written: the writer is empty and the property reports no data.
// Reading goes through SetCaption, so the text reaches the editor by way of UpdateInnerEditState.
void TcxCustomCheckBoxProperties::DefineProperties(TFiler* Filer) {
  TcxCustomEditProperties::DefineProperties(Filer);
  // Older form resources kept the caption here.
  Filer->DefineProperty(
      "Caption", [this](TReader* r) { SetCaption(r->ReadString()); }, [](TWriter*) {}, false);
}

void TcxCustomCheckBoxProperties::SetCaption(const AnsiString& Value) {
  // Set before the comparison, so that assigning the same text again, even an empty one, still
  // makes the next UpdateInnerEditState hand it to the editor.
  captionAssigned_ = true;
  if (caption_ == Value) return;
  caption_ = Value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetFullFocusRect(bool Value) {
  if (fullFocusRect_ == Value) return;
  fullFocusRect_ = Value;
  Changed();
}

// Creates the bitmap on first request and hooks its change event, so drawing into the bitmap
// directly also notifies the editors. The properties own it and free it in the destructor.
TBitmap* TcxCustomCheckBoxProperties::GetGlyph() {
  if (!glyph_) {
    glyph_ = new TBitmap;
    glyph_->OnChange = TNotifyEvent(this, &TcxCustomCheckBoxProperties::GlyphChanged);
  }
  return glyph_;
}

void TcxCustomCheckBoxProperties::GlyphChanged(TObject*) { Changed(); }

// The content is copied into the properties' own bitmap, so the caller keeps ownership of Value.
// Null drops the glyph.
void TcxCustomCheckBoxProperties::SetGlyph(TBitmap* Value) {
  if (Value) {
    GetGlyph()->Assign(Value);
  } else {
    FreeAndNil(glyph_);
  }
  Changed();
}

void TcxCustomCheckBoxProperties::SetGlyphCount(int Value) {
  if (glyphCount_ == Value) return;
  glyphCount_ = Value;
  // The count has no visible effect until there is a glyph to divide, so no change is reported
  // without one.
  if (glyph_) Changed();
}

void TcxCustomCheckBoxProperties::SetMultiLine(bool Value) {
  if (multiLine_ == Value) return;
  multiLine_ = Value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetNullStyle(TcxCheckBoxNullValueShowingStyle Value) {
  if (nullStyle_ == Value) return;
  nullStyle_ = Value;
  Changed();
}

// Keeps the three values distinct, since GetState couldn't tell two equal ones apart. Type counts
// as well as value, so integer 1 and boolean true may serve different states. A value that is
// already in use is refused, which also turns setting the current value again into a no-op.
bool TcxCustomCheckBoxProperties::IsValueAcceptable(const Variant& Value) {
  return !VariantsEqualAndSameType(Value, valueChecked_) && !VariantsEqualAndSameType(Value, valueGrayed_) &&
         !VariantsEqualAndSameType(Value, valueUnchecked_);
}

void TcxCustomCheckBoxProperties::SetValueChecked(const Variant& Value) {
  // Null is refused here and for the unchecked value; just the grayed state may be represented by
  // null.
  if (Value.IsNull() || !IsValueAcceptable(Value)) return;
  valueChecked_ = Value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetValueGrayed(const Variant& Value) {
  if (!IsValueAcceptable(Value)) return;
  valueGrayed_ = Value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetValueUnchecked(const Variant& Value) {
  if (Value.IsNull() || !IsValueAcceptable(Value)) return;
  valueUnchecked_ = Value;
  Changed();
}

// Whatever matches neither the checked nor the unchecked value is grayed, so null and unknown
// values need no match with the grayed value. Checked is tested first and wins if both would
// match.
TcxCheckBoxState TcxCustomCheckBoxProperties::GetState(const Variant& AEditValue) {
  if (VariantsEqualBoolAsText(AEditValue, valueChecked_)) return cbsChecked;
  if (VariantsEqualBoolAsText(AEditValue, valueUnchecked_)) return cbsUnchecked;
  return cbsGrayed;
}

// The reverse of GetState. The empty variant at the end is reached only by a number outside the
// enum.
Variant TcxCustomCheckBoxProperties::GetValueByState(TcxCheckBoxState AState) {
  switch (AState) {
    case cbsUnchecked: return valueUnchecked_;
    case cbsChecked: return valueChecked_;
    case cbsGrayed: return valueGrayed_;
  }
  return Variant();
}

TcxCustomEditViewDataClass TcxCustomCheckBoxProperties::GetViewDataClass() {
  return EditViewDataClassOf<TcxCustomCheckBoxViewData>();
}

TClass TcxCustomCheckBoxProperties::GetEditClass() { return TcxCheckBox::StaticClass(); }

TcxContainerStyleClass TcxCustomCheckBoxProperties::GetStyleClass() {
  return ContainerStyleClassOf<TcxCheckBoxStyle>();
}

// Different values count as equal when they show the same state: two unknown values are both
// grayed.
bool TcxCustomCheckBoxProperties::AreDisplayValuesEqual(const Variant& AValue1, const Variant& AValue2) {
  return GetState(AValue1) == GetState(AValue2);
}

void TcxCustomCheckBoxProperties::GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) {
  switch (GetState(AEditValue)) {
    case cbsUnchecked: ADisplayText = WideToAnsi(displayUnchecked_); break;
    case cbsChecked: ADisplayText = WideToAnsi(displayChecked_); break;
    case cbsGrayed: ADisplayText = WideToAnsi(displayGrayed_); break;
  }
}

// Stricter than GetState: an unknown value is displayed as grayed but isn't valid, because it must
// equal one of the three values in type as well.
bool TcxCustomCheckBoxProperties::IsEditValueValid(const Variant& AEditValue) {
  return TcxCustomEditProperties::IsEditValueValid(AEditValue) &&
         (VariantsEqualAndSameType(AEditValue, valueChecked_) || VariantsEqualAndSameType(AEditValue, valueGrayed_) ||
          VariantsEqualAndSameType(AEditValue, valueUnchecked_));
}

// The display value is the state as an integer, the form that PrepareDisplayText and the editor's
// State read back.
void TcxCustomCheckBoxProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool) {
  ADisplayValue = static_cast<int>(GetState(AEditValue));
}

// The Default values must match the initial values of the fields, because a property equal to its
// default isn't written to the form. The variant properties are compared by type too: a checked
// value of integer 1 is stored, boolean true isn't.
void TcxCheckBoxProperties::Publish(TPublisher<TcxCheckBoxProperties>& p) {
  using P = TcxCustomCheckBoxProperties;
  p.Prop("Alignment", &P::CheckAlignment, &P::SetCheckAlignment).Stored([](TObject* o) {
    return static_cast<P*>(o)->Alignment()->IsHorzAssigned();
  });
  p.Prop("AllowGrayed", &P::AllowGrayed, &P::SetAllowGrayed).Default(0);
  p.Prop("Caption", &P::Caption, &P::SetCaption).Stored(false);
  p.Prop("DisplayChecked", &P::DisplayChecked, &P::SetDisplayChecked).Stored([](TObject* o) {
    return static_cast<P*>(o)->DisplayChecked() != AnsiToWide(cxGetExtEditResString(scxSCheckBoxChecked));
  });
  p.Prop("DisplayUnchecked", &P::DisplayUnchecked, &P::SetDisplayUnchecked).Stored([](TObject* o) {
    return static_cast<P*>(o)->DisplayUnchecked() != AnsiToWide(cxGetExtEditResString(scxSCheckBoxUnchecked));
  });
  p.Prop("DisplayGrayed", &P::DisplayGrayed, &P::SetDisplayGrayed).Stored([](TObject* o) {
    return static_cast<P*>(o)->DisplayGrayed() != AnsiToWide(cxGetExtEditResString(scxSCheckBoxGrayed));
  });
  p.Prop("FullFocusRect", &P::FullFocusRect, &P::SetFullFocusRect).Default(0);
  p.Object("Glyph", &P::Glyph).Stored(true);
  p.Prop("GlyphCount", &P::GlyphCount, &P::SetGlyphCount).Default(6);
  p.Prop("MultiLine", &P::MultiLine, &P::SetMultiLine).Default(0);
  p.Prop("NullStyle", &P::NullStyle, &P::SetNullStyle).Default(nssGrayedChecked);
  p.Prop("ValueChecked", &P::ValueChecked, &P::SetValueChecked).Stored([](TObject* o) {
    const Variant& v = static_cast<P*>(o)->ValueChecked();
    return !(VarType(v) == varBoolean && v.AsBoolean());
  });
  p.Prop("ValueGrayed", &P::ValueGrayed, &P::SetValueGrayed).Stored([](TObject* o) {
    return !VarIsNull(static_cast<P*>(o)->ValueGrayed());
  });
  p.Prop("ValueUnchecked", &P::ValueUnchecked, &P::SetValueUnchecked).Stored([](TObject* o) {
    const Variant& v = static_cast<P*>(o)->ValueUnchecked();
    return !(VarType(v) == varBoolean && !v.AsBoolean());
  });
  PublishEditAssignedValues(p);
  PublishEditImmediatePost(p);
  PublishEditReadOnly(p);
  PublishEditChangeEvents(p);
}

// ---------------------------------------------------------------------------------
// TcxCustomCheckBox

TcxCustomCheckBox::TcxCustomCheckBox(TComponent* AOwner) : TcxCustomEdit(AOwner) {
  // Without double clicks a quick second press arrives as an ordinary one, so fast clicking
  // toggles the box every time.
  controlStyle_.Exclude(csDoubleClicks);
  controlStyle_.Include(csParentBackground);
  SetParentColor(!InPlace());
  SetWidth(121);
  TcxCustomEdit::SetEditValue(ActiveProperties()->ValueUnchecked());
}

TClass TcxCustomCheckBox::GetPropertiesClass() { return TcxCheckBoxProperties::StaticClass(); }

TcxContainerStyleValues TcxCustomCheckBox::GetFeatureFlags() {
  TcxContainerStyleValues flags = TcxCustomEdit::GetFeatureFlags();
  flags.Include(csvEdges);
  return flags;
}

// The edit value is the source of the state; the copy in the view info serves painting and is
// brought into line by SetInternalEditValue and UpdateInnerEditState.
TcxCheckBoxState TcxCustomCheckBox::State() {
  Variant value, display;
  GetEditValue(value);
  ActiveProperties()->PrepareDisplayValue(value, display, HasEditFocus());
  return static_cast<TcxCheckBoxState>(display.AsInteger());
}

void TcxCustomCheckBox::SetState(TcxCheckBoxState Value) {
  // During loading the properties that map states to values may not have been read yet, so the
  // state is kept aside and Loaded applies it.
  if (ComponentState().Contains(csLoading)) {
    loadedState_ = Value;
    stateAssignedWhileLoading_ = true;
    return;
  }
  if (Value == State()) return;
  Variant value;
  AnsiString error;
  DisplayValueToEditValue(static_cast<int>(Value), value, error);
  SetEditValueIfAllowed(value);
}

// Turns a state number into the matching edit value. Unconvertible input becomes -1 and, like
// other numbers outside 0 to 2, gives an empty variant; the error text is left untouched.
void TcxCustomCheckBox::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString&) {
  int state = -1;
  try {
    state = ADisplayValue.AsInteger();
  } catch (const Exception&) {
    state = -1;
  }
  AEditValue =
      state >= 0 && state <= 2 ? ActiveProperties()->GetValueByState(static_cast<TcxCheckBoxState>(state)) : Variant();
}

// Cycles from unchecked to grayed, if allowed, then to checked and back to unchecked. Without
// grayed it alternates between checked and unchecked, and a box that is grayed anyway goes to
// checked.
void TcxCustomCheckBox::Toggle() {
  LockChangeEvents(true);
  {
    // The guards run in reverse order at the end of this block: user editing is switched off
    // first, then the change events are unlocked. Both are done before the value is posted below.
    auto unlock = Finally([this] { LockChangeEvents(false); });
    SetUserEditing(true);
    auto user = Finally([this] { SetUserEditing(false); });
    switch (State()) {
      case cbsChecked: SetState(cbsUnchecked); break;
      case cbsGrayed: SetState(cbsChecked); break;
      case cbsUnchecked: SetState(ActiveProperties()->AllowGrayed() ? cbsGrayed : cbsChecked); break;
    }
  }
  if (ActiveProperties()->ImmediatePost() && IsDataAvailable() && ValidateEditValue(true)) PostEditValue(false);
}

// Compares the state rather than the value, so going from one unknown value to another, both
// grayed, fires no click or change event. The view info is updated before the events, so handlers
// find it current.
void TcxCustomCheckBox::SetInternalEditValue(const Variant& Value) {
  const TcxCheckBoxState before = State();
  TcxCustomEdit::SetInternalEditValue(Value);
  const TcxCheckBoxState after = State();
  if (after != before) {
    CheckViewInfo()->State = after;
    InvalidateCheckRect();
    Click();
    DoChangeEvents();
  }
  UpdateMouseStateAtCursor();
}

void TcxCustomCheckBox::InvalidateCheckRect() {
  // Without a window there is nothing to repaint, and touching the handle could create one too
  // early.
  if (HandleAllocated()) InvalidateControlRect(this, CheckViewInfo()->CheckBoxRect, false);
}

void TcxCustomCheckBox::UpdateInnerEditState(TObject* AProperties) {
  auto* properties = dynamic_cast<TcxCustomCheckBoxProperties*>(AProperties);
  if (!properties) properties = ActiveProperties();
  // A caption set on the properties is moved to the editor once; clearing the mark keeps later
  // updates from overwriting a caption set on the editor itself.
  if (properties->IsCaptionAssigned()) {
    SetCaption(properties->Caption());
    properties->ClearCaptionAssigned();
  }
  // The state can change although the edit value doesn't. An edit value of "Y" turns from grayed
  // to checked when ValueChecked becomes "Y". The view info still holds the old state and so
  // reveals the change.
  const TcxCheckBoxState state = State();
  if (CheckViewInfo()->State != state) {
    CheckViewInfo()->State = state;
    InvalidateCheckRect();
    if (!AreChangeEventsLocked()) {
      Click();
      DoChangeEvents();
    }
  }
  TcxCustomEdit::UpdateInnerEditState(AProperties);
}

// Recognises a finished mouse click: pressed before and hot now means the button was released over
// the editor. Released outside, the state goes to normal and nothing toggles.
void TcxCustomCheckBox::UpdateButtonStates(TcxCustomEditViewInfo* APrevViewInfo) {
  auto* prev = dynamic_cast<TcxCustomCheckBoxViewInfo*>(APrevViewInfo);
  if (prev && prev->CheckBoxState == ecsPressed && CheckViewInfo()->CheckBoxState == ecsHot) Toggle();
}

void TcxCustomCheckBox::HandleKeyDown(Word& Key, TShiftState Shift) {
  TcxCustomEdit::HandleKeyDown(Key, Shift);
  // Tested after the base call, which receives Key by reference and may have changed it.
  if (Key != VK_SPACE) return;
  const TcxCheckButtonState state = CheckViewInfo()->CheckBoxState;
  // Key repeat while space is held finds the box pressed and stops here.
  if (state != ecsNormal && state != ecsHot) return;
  // Must be set before the mouse state is updated, as Calculate reads it to keep the box pressed.
  spaceKeyPressed_ = true;
  CheckViewInfo()->CheckBoxState = ecsPressed;
  UpdateMouseStateAtCursor();
  Key = 0;
}

void TcxCustomCheckBox::HandleKeyUp(Word& Key, TShiftState Shift) {
  TcxCustomEdit::HandleKeyUp(Key, Shift);
  if (Key != VK_SPACE || CheckViewInfo()->CheckBoxState != ecsPressed) return;
  // Both the flag and the pressed state are cleared before Toggle. Otherwise a recalculation with
  // the cursor over the box could go from pressed to hot, which UpdateButtonStates takes for a
  // mouse click and would toggle again.
  spaceKeyPressed_ = false;
  CheckViewInfo()->CheckBoxState = ecsNormal;
  InvalidateCheckRect();
  Toggle();
}

void TcxCustomCheckBox::HandleKeyPress(char& Key) {
  TcxCustomEdit::HandleKeyPress(Key);
  // Covers a space that reaches an in-place editor as a character without its key down. After a
  // handled key down the box is pressed, not normal, so the same key stroke doesn't toggle twice.
  if (InPlace() && Key == ' ' && CheckViewInfo()->CheckBoxState == ecsNormal) {
    Toggle();
    Key = 0;
  }
}

void TcxCustomCheckBox::DoExit() {
  // The key up will go to another control, so the box would otherwise stay pressed. Leaving this
  // way doesn't toggle.
  spaceKeyPressed_ = false;
  TcxCustomEdit::DoExit();
}

void TcxCustomCheckBox::GetSizeConstraint(TSize& AConstraint) {
  AConstraint = TSize(CheckViewInfo()->TextRect.Width(), ActiveProperties()->MultiLine() ? 0 : 1);
}

// With AutoSize the requested height is replaced by the one the view data calculates for the
// current text width; the requested width stands. Nothing is adjusted while loading.
bool TcxCustomCheckBox::CanResize(int& NewWidth, int& NewHeight) {
  const bool result = TcxContainer::CanResize(NewWidth, NewHeight);
  if (!result || !AutoSize() || ComponentState().Contains(csLoading)) return result;
  TSize constraint;
  GetSizeConstraint(constraint);
  TcxCanvas* canvas = GetActiveCanvas();
  TOwned<TcxCustomEditViewData> data(CreateViewData());
  InitializeViewData(data.get());
  TSize size{constraint.cx, 0};
  CalculateEditSizeByViewData(data.get(), canvas, Null(), size, nullptr, TSize{0, 0});
  NewHeight = size.cy;
  return result;
}

// A themed standalone box shows the parent's background, so a move changes what must be seen
// behind it.
bool TcxCustomCheckBox::RedrawOnMove() {
  return ParentBackground() && !InPlace() && IsThemeAvailable(GetStyle()->LookAndFeel()->NativeStyle(), tokButton);
}

void TcxCustomCheckBox::Paint() {
  paintsParentBackground_ = !InPlace() && ParentBackground();
  CheckViewInfo()->DrawsParentBackground = paintsParentBackground_;
  TcxCustomEdit::Paint();
}

void TcxCustomCheckBox::Loaded() {
  LockEditValueChanging(true);
  LockChangeEvents(true);
  insideLoaded_ = true;
  auto done = Finally([this] {
    insideLoaded_ = false;
    LockChangeEvents(false, false);
    LockEditValueChanging(false);
  });
  // The base call ends the loading state; before it, SetState would merely store the value again.
  TcxCustomEdit::Loaded();
  if (stateAssignedWhileLoading_) {
    stateAssignedWhileLoading_ = false;
    SetState(loadedState_);
  } else if (!IsDataBound()) {
    // Publish doesn't store an unchecked state, so a missing one means unchecked. A data-bound
    // editor keeps the value from its data.
    SetState(cbsUnchecked);
  }
}

// Lets an action set the box with value-changing and change events locked, since the change didn't
// come from the user.
void TcxCustomCheckBox::ApplyActionChecked(bool AChecked) {
  LockEditValueChanging(true);
  LockChangeEvents(true);
  auto done = Finally([this] {
    LockChangeEvents(false, false);
    LockEditValueChanging(false);
  });
  SetChecked(AChecked);
}

TClass TcxCustomCheckBox::GetActionLinkClass() { return TcxCheckBoxActionLink::StaticClass(); }

void TcxCustomCheckBox::ActionChange(TObject* Sender, bool CheckDefaults) {
  TWinControl::ActionChange(Sender, CheckDefaults);
  // A state read from the form takes precedence over the action's. insideLoaded_ covers the part
  // of Loaded in which csLoading is already gone but the stored state isn't yet applied.
  if (stateAssignedWhileLoading_ && (ComponentState().Contains(csLoading) || insideLoaded_)) return;
  if (auto* action = dynamic_cast<TCustomAction*>(Sender))
    if (!CheckDefaults || !Checked()) ApplyActionChecked(action->Checked());
}

void TcxCustomCheckBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONUP: {
      TControlState state = ControlState();
      // The standard button-up handling calls Click when this flag is set. Click is raised by
      // state changes here, so leaving the flag would give a second one.
      state.Exclude(csClicked);
      SetControlState(state);
      break;
    }
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<WORD>(Message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        // The focus may be refused, for instance by the control being left, so the box toggles
        // only if it really got it. The accelerator counts as handled either way.
        if (Focused()) Toggle();
        Message.Result = 1;
        return;
      }
      break;
    case CM_TEXTCHANGED:
      TcxCustomEdit::Dispatch(Message);
      // Painting takes the caption from the view info, so the copy must be refreshed before the
      // repaint.
      CheckViewInfo()->Text = Caption();
      Invalidate();
      return;
    case CM_PARENTCOLORCHANGED:
      TcxCustomEdit::Dispatch(Message);
      if (CheckViewInfo()->NativeStyle && ParentBackground()) Invalidate();
      return;
  }
  TcxCustomEdit::Dispatch(Message);
}

void TcxCheckBox::Publish(TPublisher<TcxCheckBox>& p) {
  p.Object("Properties", &TcxCheckBox::Properties);
  p.Prop("Checked", &TcxCustomCheckBox::Checked, &TcxCustomCheckBox::SetChecked).Stored(false);
  p.Prop("State", &TcxCustomCheckBox::State, &TcxCustomCheckBox::SetState).Stored([](TObject* o) {
    auto* c = static_cast<TcxCheckBox*>(o);
    TBasicAction* action = c->ActionLink() ? c->ActionLink()->Action() : nullptr;
    // The state is stored only if loading wouldn't restore it anyway. Without an action that means
    // not unchecked; with a TCustomAction it means grayed or different from the action. If both
    // are checked nothing is written; an unchecked box with a checked action is.
    if (!action) return c->State() != cbsUnchecked;
    auto* custom = dynamic_cast<TCustomAction*>(action);
    return custom && (c->State() == cbsGrayed || custom->Checked() != c->Checked());
  });
  p.Object("Style", &TcxCheckBox::Style);
  p.Prop("ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground).Default(1);
  PublishContainerParentColor(p, true);
  PublishEditAutoSize(p);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  PublishContainerParentFont(p);
  p.Object("StyleDisabled", &TcxCheckBox::GetStyleDisabled);
  p.Object("StyleFocused", &TcxCheckBox::GetStyleFocused);
  p.Object("StyleHot", &TcxCheckBox::GetStyleHot);
  PublishEditOnEditing(p);
  PublishContainerMouseTracking(p);
}

// ---------------------------------------------------------------------------------
// TcxCheckBoxActionLink

bool TcxCheckBoxActionLink::IsCheckedLinked() {
  // A grayed box doesn't count as linked, because an action knows only checked and unchecked.
  auto* action = dynamic_cast<TCustomAction*>(Action());
  return TWinControlActionLink::IsCheckedLinked() && client_ && action && client_->State() != cbsGrayed &&
         client_->Checked() == action->Checked();
}

void TcxCheckBoxActionLink::SetChecked(bool Value) {
  // A box that is grayed or already differs from its action is left alone.
  if (IsCheckedLinked()) client_->ApplyActionChecked(Value);
}

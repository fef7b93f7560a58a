/*
 * Implements a text editor whose text acts as a link, as a live control and as a cell painted
 * without one. The properties hold the link colour, prefix, start key and single-click switch; the
 * view data, view info and style read the colour while painting, and the editor reads the rest on
 * key and mouse events. Key, double-click and single-click triggers all end in StartLink, which
 * lets start-click handlers take over before it completes the text with the prefix and passes it
 * to the desktop. Validation adds the same prefix to typed text when auto-complete is on.
 */
#include "cx/editors/popup/cxHyperLinkEdit.h"

#include "cx/editors/popup/cxExtEditUtils.h"

#include "cx/editors/popup/cxExtEditConsts.h"
#include "platform/core/formres.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/shell/shellapi.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/forms.h"

// ---------------------------------------------------------------------------------
// View info, view data and style

bool TcxHyperLinkEditViewInfo::IsAnyButtonPressed() {
  // In single-click mode the answer is true even when no button is down, because the text itself
  // then acts as a button. HasButtonAt gives the same answer for any point.
  if (TcxCustomTextEditViewInfo::IsAnyButtonPressed()) return true;
  auto* properties = dynamic_cast<TcxCustomHyperLinkEditProperties*>(PropertiesRef);
  return properties && properties->SingleClick();
}

void TcxHyperLinkEditViewInfo::PrepareCanvasFont(TCanvas* ACanvas) {
  TcxCustomTextEditViewInfo::PrepareCanvasFont(ACanvas);
  // With an editor attached the base font stands. Calculate sets Edit, so this test relies on
  // Calculate having run for the view info.
  if (Edit) return;
  auto* properties = dynamic_cast<TcxCustomHyperLinkEditProperties*>(PropertiesRef);
  TFontStyles style = ACanvas->Font()->Style();
  style.Include(fsUnderline);
  ACanvas->Font()->SetStyle(style);
  // A selected cell is painted in the view info's TextColor, which Calculate leaves alone for
  // selected cells, so the link colour never replaces the selection's text colour.
  if ((ContentFlags & cfSelected) != 0) ACanvas->Font()->SetColor(TextColor);
  else if (properties) ACanvas->Font()->SetColor(properties->LinkColor());
}

void TcxHyperLinkEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                         TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  TcxCustomTextEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  // PrepareCanvasFont reads this pointer to tell a live editor from a bare cell.
  AViewInfo->Edit = Edit;
  // The text is drawn in the view info's text colour after the font hook ran, so a cell
  // takes the link colour here too.
  auto* properties = dynamic_cast<TcxCustomHyperLinkEditProperties*>(Properties);
  // The same two conditions as in PrepareCanvasFont: no editor, not selected. They have to change
  // together, or the font and the text colour disagree.
  if (!Edit && properties && (AViewInfo->ContentFlags & cfSelected) == 0)
    AViewInfo->TextColor = properties->LinkColor();
}

TColor TcxHyperLinkStyle::GetResolvedTextColor() {
  // In direct access mode the base style answers; in the other mode the link colour hides whatever
  // text colour the style holds.
  if (DirectAccessMode()) return TcxEditStyle::GetResolvedTextColor();
  // The effective properties are asked, so a repository item's LinkColor wins over the editor's
  // own. A style with no such container falls through to blue.
  if (auto* edit = dynamic_cast<TcxCustomEdit*>(GetContainer()))
    if (auto* properties = dynamic_cast<TcxCustomHyperLinkEditProperties*>(edit->GetEffectiveProperties()))
      return properties->LinkColor();
  return clBlue;
}

TFontStyles TcxHyperLinkStyle::GetResolvedTextStyle() {
  TFontStyles style = TcxEditStyle::GetResolvedTextStyle();
  // The underline is added to the resolved styles and replaces none of them: a bold style resolves
  // to bold and underlined. Direct access mode makes no difference here, unlike for the colour.
  style.Include(fsUnderline);
  return style;
}

// ---------------------------------------------------------------------------------
// Properties

TcxCustomHyperLinkEditProperties::TcxCustomHyperLinkEditProperties(TPersistent* AOwner)
    : TcxCustomTextEditProperties(AOwner), prefix_(GetTranslatedResString(&scxSHyperLinkPrefix)) {
  // Agrees with the false default passed to PublishEditAutoSelect. If the two differed, a value
  // left out of a stream as default would load as the other one.
  SetAutoSelect(false);
}

TClass TcxCustomHyperLinkEditProperties::GetEditClass() { return TcxCustomHyperLinkEdit::StaticClass(); }

// The lambda copies the settings when the source is a hyperlink properties object. When the helper
// reports that it did not copy, the base Assign gets the source instead.
void TcxCustomHyperLinkEditProperties::Assign(TPersistent* Source) {
  if (!AssignPropertiesFrom<TcxCustomHyperLinkEditProperties>(this, Source, [&](TcxCustomHyperLinkEditProperties* src) {
        TcxCustomTextEditProperties::Assign(Source);
        SetAutoComplete(src->AutoComplete());
        SetLinkColor(src->LinkColor());
        SetPrefix(src->Prefix());
        SetSingleClick(src->SingleClick());
        SetStartKey(src->StartKey());
        // The handler is copied along, so the copy also suppresses the opening of the link
        // wherever the source did.
        OnStartClick = src->OnStartClick;
      }))
    TcxCustomTextEditProperties::Assign(Source);
}

void TcxCustomHyperLinkEditProperties::DefineProperties(TFiler* Filer) {
  TcxCustomTextEditProperties::DefineProperties(Filer);
  // An empty prefix must survive a stream, so the prefix is written whenever it is not
  // the default.
  Filer->DefineProperty(
      "Prefix", [this](TReader* r) { SetPrefix(r->ReadString()); }, [this](TWriter* w) { w->WriteString(prefix_); },
      prefix_ != GetTranslatedResString(&scxSHyperLinkPrefix));
}

void TcxCustomHyperLinkEditProperties::SetLinkColor(TColor Value) {
  // An equal value returns early, so Changed runs for real changes only.
  if (linkColor_ == Value) return;
  linkColor_ = Value;
  Changed();
}

void TcxCustomHyperLinkEditProperties::SetSingleClick(bool Value) {
  // SingleClick feeds GetFeatureFlags and the view info's button test, so a change is announced
  // just as a new colour is.
  if (singleClick_ == Value) return;
  singleClick_ = Value;
  Changed();
}

AnsiString TcxCustomHyperLinkEditProperties::GetLinkText(const AnsiString& AText) {
  const AnsiString trimmed = Trim(AText);
  // With the prefix "ab:", " x " becomes "ab:x", while " ab:x " is returned with its spaces, since
  // the original and not the trimmed copy goes back. The comparison is case-sensitive: "AB:x"
  // becomes "ab:AB:x". Blank text gets no prefix, so an empty field stays empty.
  if (!prefix_.empty() && !trimmed.empty() && trimmed.compare(0, prefix_.size(), prefix_) != 0)
    return prefix_ + trimmed;
  return AText;
}

void TcxCustomHyperLinkEditProperties::ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText,
                                                            TcxCustomEdit* AEdit, bool& AError) {
  // Runs before the base validation, so the base class checks the completed text and not what was
  // typed.
  if (autoComplete_) ADisplayValue = GetLinkText(VarToStr(ADisplayValue));
  TcxCustomTextEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AEdit, AError);
}

void TcxHyperLinkEditProperties::Publish(TPublisher<TcxHyperLinkEditProperties>& p) {
  PublishTextEditSettings(p);
  PublishEditAlignment(p);
  PublishEditAutoSelect(p, false);
  PublishTextEditLookupItems(p);
  PublishTextEditLookupItemsSorted(p);
  PublishEditUseLeftAlignmentOnEditing(p);
  PublishEditValidateOnEnter(p, false);
  // The defaults here and below repeat the field initialisers in the header. A property equal to
  // its default is not streamed, so a default changed in one place alone would alter what old
  // streams load.
  p.Prop("AutoComplete", &TcxCustomHyperLinkEditProperties::AutoComplete,
         &TcxCustomHyperLinkEditProperties::SetAutoComplete)
      .Default(1);
  p.Prop("LinkColor", &TcxCustomHyperLinkEditProperties::LinkColor, &TcxCustomHyperLinkEditProperties::SetLinkColor)
      .Default(clBlue);
  p.Prop("SingleClick", &TcxCustomHyperLinkEditProperties::SingleClick,
         &TcxCustomHyperLinkEditProperties::SetSingleClick)
      .Default(0);
  p.Prop("StartKey", &TcxCustomHyperLinkEditProperties::StartKey, &TcxCustomHyperLinkEditProperties::SetStartKey)
      .Default(0x400D);
  // Stored by the properties' own rule under the same name, only where it differs from the
  // translated default.
  p.Prop("Prefix", &TcxCustomHyperLinkEditProperties::Prefix, &TcxCustomHyperLinkEditProperties::SetPrefix)
      .Stored(false);
  p.Event("OnStartClick", &TcxCustomHyperLinkEditProperties::OnStartClick);
}

// ---------------------------------------------------------------------------------
// The editor

bool TcxCustomHyperLinkEdit::StartLink() {
  // own is the editor's own object and effective the one in force; they differ when a repository
  // item supplies the properties.
  TcxCustomHyperLinkEditProperties* own = Properties();
  TcxCustomHyperLinkEditProperties* effective = ActiveProperties();
  // Taken before any handler runs, so a handler that clears or replaces itself still counts as
  // having handled the click.
  const bool handled = own->OnStartClick || effective->OnStartClick;
  if (own->OnStartClick) own->OnStartClick(this);
  // The test for different objects keeps one shared handler from running twice for a single click.
  if (RepositoryItem() && effective != own && effective->OnStartClick) effective->OnStartClick(this);
  if (handled) return false;
  AnsiString text;
  GetDisplayText(text);
  // GetLinkText returns blank text unchanged, so without this test the opener would be handed a
  // blank target.
  if (Trim(text).empty()) return false;
  // The link goes to the desktop's opener as one argument: a text that names a program
  // is opened as a document, never started.
  return ShellOpenTarget(own->GetLinkText(text).c_str());
}

void TcxCustomHyperLinkEdit::UpdateInnerEditState(TObject* AProperties) {
  TcxCustomTextEdit::UpdateInnerEditState(AProperties);
  // The link colour lives in the properties but reaches the text through TcxHyperLinkStyle, so the
  // style is applied again after the base has updated the inner editor.
  ContainerStyleChanged(GetStyle());
}

void TcxCustomHyperLinkEdit::SelectAll() {
  // MouseUp opens a single-click link only when nothing is selected. Selecting the whole text on
  // entering a cell would make the first click fail.
  if (InPlace() && ActiveProperties()->SingleClick()) return;
  TcxCustomTextEdit::SelectAll();
}

void TcxCustomHyperLinkEdit::KeyDown(Word& Key, TShiftState Shift) {
  const TShortCut shortCut = ShortCut(Key, Shift);
  // Ctrl+Enter arrives as 0x0D for Enter plus 0x4000 for Ctrl, which is 0x400D, the default start
  // key. The test against 0 keeps an unassigned start key from matching.
  if (shortCut != 0 && shortCut == ActiveProperties()->StartKey()) {
    StartLink();
    // The key is consumed whatever StartLink returns, so Enter does not also reach the base
    // editor.
    Key = 0;
    return;
  }
  TcxCustomTextEdit::KeyDown(Key, Shift);
}

void TcxCustomHyperLinkEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomTextEdit::MouseDown(Button, Shift, X, Y);
  // The double click counts only while SingleClick is off; otherwise MouseUp would open the same
  // link as well.
  if (Button == mbLeft && PtInRect(ViewInfo()->ClientRect, TPoint(X, Y)) && !ActiveProperties()->SingleClick() &&
      Shift.Contains(ssDouble))
    StartLink();
}

void TcxCustomHyperLinkEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomTextEdit::MouseUp(Button, Shift, X, Y);
  // A release after dragging over text leaves a selection, and then the link stays closed; this
  // lets the user mark text in single-click mode.
  if (Button == mbLeft && PtInRect(ViewInfo()->ClientRect, TPoint(X, Y)) && ActiveProperties()->SingleClick() &&
      SelLength() == 0)
    StartLink();
}

void TcxCustomHyperLinkEdit::SetCursors(TCursor ACursor) {
  // The inner edit is a control with a cursor of its own, so setting the outer cursor alone would
  // not show over the text. It may be null.
  if (InnerEdit()) InnerEdit()->GetControl()->SetCursor(ACursor);
  SetCursor(ACursor);
}

void TcxCustomHyperLinkEdit::MouseEnter(TControl* AControl) {
  TcxCustomTextEdit::MouseEnter(AControl);
  // When the hand already shows, saving again would store the hand itself in savedCursor_ and lose
  // the cursor that MouseLeave has to restore.
  if (!ActiveProperties()->SingleClick() || Cursor() == crHandPoint) return;
  savedCursor_ = Cursor();
  SetCursors(crHandPoint);
}

void TcxCustomHyperLinkEdit::MouseLeave(TControl* AControl) {
  TcxCustomTextEdit::MouseLeave(AControl);
  if (!ActiveProperties()->SingleClick() || Cursor() != crHandPoint) return;
  SetCursors(savedCursor_);
}

void TcxCustomHyperLinkEdit::ActivateByMouse(TShiftState AShift, int X, int Y, TcxCustomEditData*& AEditData) {
  // As in MouseEnter, a hand that already shows is not saved. The cursor is switched before the
  // base call activates the editor.
  if (InPlace() && Cursor() != crHandPoint) {
    savedCursor_ = Cursor();
    SetCursors(crHandPoint);
    Screen->SetCursor(crHandPoint);
  }
  TcxCustomTextEdit::ActivateByMouse(AShift, X, Y, AEditData);
}

void TcxHyperLinkEdit::Publish(TPublisher<TcxHyperLinkEdit>& p) { PublishTextEditControl(p); }

namespace {

void InitCxHyperLinkEdit() {
  GetEditPropertiesRegistry()->AddClass(TcxHyperLinkEditProperties::StaticClass(),
                                        LoadResString(&scxSEditHyperLinkDescription));
}

int cxHyperLinkEditExits = 0;
void DoneCxHyperLinkEdit() { ++cxHyperLinkEditExits; }

}  // namespace

BRI_REGISTER_UNIT({11, 4}, {"cxHyperLinkEdit", &InitCxHyperLinkEdit, &DoneCxHyperLinkEdit});

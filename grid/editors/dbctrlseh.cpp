// The editors' unit: what every editor class publishes, the number text routines and the
// registration of the classes for form resources.
#include "grid/editors/dbctrlseh.h"

#include "grid/editors/dbcheckboxeh.h"
#include "grid/editors/dbcomboboxeh.h"
#include "grid/editors/dbdatetimeeh.h"
#include "grid/editors/dbnumbereh.h"
#include "platform/vcl/imglist.h"

// Pairs each published name with its getter and setter, so the names here are the ones form
// resources refer to. Default only describes a value and sets nothing; it has to agree with what a
// new editor starts with, as Flat and Tooltips do with their false members. Change an initial
// value and its default together.
void TCustomDBEditEh::Publish(TPublisher<TCustomDBEditEh>& p) {
  // Whether an alignment was assigned decides the storing, not a comparison with a default, so an
  // explicitly set left alignment still counts as a setting.
  p.Prop("Alignment", &TCustomDBEditEh::Alignment, &TCustomDBEditEh::SetAlignment).Stored([](TObject* o) {
    return static_cast<TCustomDBEditEh*>(o)->AlignmentAssigned();
  });
  p.Prop("AlwaysShowBorder", &TCustomDBEditEh::AlwaysShowBorder, &TCustomDBEditEh::SetAlwaysShowBorder).Default(0);
  p.Prop("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(1);
  p.Prop("AutoSize", &TControl::AutoSize, &TCustomDBEditEh::SetAutoSize).Default(1);
  p.Prop("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
  PublishControlLook(p, false);
  p.Prop("DataField", &TCustomDBEditEh::DataField, &TCustomDBEditEh::SetDataField);
  p.Reference("DataSource", &TCustomDBEditEh::DataSource, &TCustomDBEditEh::SetDataSource);
  p.Object("EditButton", &TCustomDBEditEh::EditButton);
  p.Object("EditButtons", &TCustomDBEditEh::EditButtons);
  p.Object("EditImage", &TCustomDBEditEh::EditImage);
  p.Prop("Flat", &TCustomDBEditEh::Flat, &TCustomDBEditEh::SetFlat).Default(0);
  p.Prop("HighlightRequired", &TCustomDBEditEh::HighlightRequired, &TCustomDBEditEh::SetHighlightRequired).Default(0);
  p.Reference("Images", &TCustomDBEditEh::Images, &TCustomDBEditEh::SetImages);
  p.Object("MRUList", &TCustomDBEditEh::MRUList);
  // Goes through the editor's own flag. The inner edit's read-only state is separate (see
  // InnerReadOnly) and must not be published in its place.
  p.Prop("ReadOnly", &TCustomDBEditEh::ReadOnly, &TCustomDBEditEh::SetReadOnly).Default(0);
  p.Prop("ShowHint", &TCustomDBEditEh::ShowHint, &TCustomDBEditEh::SetShowHint).Default(0);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("Tooltips", &TCustomDBEditEh::Tooltips, &TCustomDBEditEh::SetTooltips).Default(0);
  p.Prop("Visible", &TCustomDBEditEh::Visible, &TCustomDBEditEh::SetVisible);
  p.Event("OnButtonClick", &TCustomDBEditEh::OnButtonClick);
  p.Event("OnButtonDown", &TCustomDBEditEh::OnButtonDown);
  p.Event("OnChange", &TCustomEdit::OnChange);
  p.Event("OnCheckDrawRequiredState", &TCustomDBEditEh::OnCheckDrawRequiredState);
  p.Event("OnGetImageIndex", &TCustomDBEditEh::OnGetImageIndex, &TCustomDBEditEh::SetOnGetImageIndex);
  p.Event("OnUpdateData", &TCustomDBEditEh::OnUpdateData);
}

void TDBEditEh::Publish(TPublisher<TDBEditEh>& p) {
  p.Prop("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  p.Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomMaskEdit::SetMaxLength).Default(0);
  p.Prop("PasswordChar", &TCustomDBEditEh::PasswordChar, &TCustomDBEditEh::SetPasswordChar).Default(0);
  // UnboundTextStored decides the storing, since the text of a bound editor belongs to its field.
  p.Prop("Text", &TCustomDBEditEh::Text, &TCustomDBEditEh::SetText).Stored([](TObject* o) {
    return static_cast<TCustomDBEditEh*>(o)->UnboundTextStored();
  });
  p.Prop("WordWrap", &TCustomDBEditEh::WordWrap, &TCustomDBEditEh::SetWordWrap).Default(0);
}

// ---------------------------------------------------------------------------------
// Number texts

bool NumberTextToFloat(const AnsiString& Text, long double& Value) {
  // The filter runs before any conversion, so blanks and thousand separators are refused: with a
  // point as decimal separator, "1,234" returns false.
  const char dec = FormatSettings().DecimalSeparator;
  for (char c : Text)
    if (!(c == dec || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'E' || c == 'e')) return false;
  if (Text == "+" || Text == "-") {
    // A sign typed alone is accepted while typing.
    Value = 0;
    return true;
  }
  // Empty text passes the loop above untouched, so it is refused here and Value keeps what it
  // held.
  if (Text.empty()) return false;
  return TextToFloat(Text.substr(0, 63), Value);
}

// Splits the text into sign, integer part and tail, and groups only the middle: "-1234567.89"
// becomes "-1,234,567.89" with comma and point as separators. The integer part must not be grouped
// already, because every character in it counts as a digit.
AnsiString GroupThousands(const AnsiString& Text, bool Group) {
  if (!Group) return Text;
  const TFormatSettings& fs = FormatSettings();
  size_t start = 0;
  AnsiString sign;
  if (!Text.empty() && (Text[0] == '+' || Text[0] == '-')) {
    sign = Text.substr(0, 1);
    start = 1;
  }
  // The integer part ends at the decimal separator or the exponent, so "1234E5" becomes "1,234E5"
  // and the exponent stays whole.
  size_t end = start;
  while (end < Text.size() && Text[end] != fs.DecimalSeparator && Text[end] != 'E' && Text[end] != 'e') ++end;
  const AnsiString digits = Text.substr(start, end - start);
  AnsiString grouped;
  int counted = 0;
  // Works from the last digit to the first, since groups are counted from the right. A separator
  // goes in only when another digit follows to its left, so "123" gets none and "1234" gets one.
  for (size_t i = digits.size(); i-- > 0;) {
    if (counted > 0 && counted % 3 == 0) grouped.insert(grouped.begin(), fs.ThousandSeparator);
    grouped.insert(grouped.begin(), digits[i]);
    ++counted;
  }
  return sign + grouped + Text.substr(end);
}

// Two money decimals give ",#.00". The settings are read on each call, so a later change of them
// shows in the next result.
AnsiString DefaultNumberDisplayFormat() { return ",#." + AnsiString(FormatSettings().CurrencyDecimals, '0'); }

// ---------------------------------------------------------------------------------
// Registration

void RegisterDBCtrlsEhClasses() {
  // Later calls return at once, so the flat button width is also computed only on the first call.
  static bool done = false;
  if (done) return;
  done = true;
  FlatButtonWidth = ComputeFlatButtonWidth();
  // Form resources name classes by text, so a class must be registered before a form holding it is
  // read. The button classes are listed beside the editors that own them.
  RegisterClasses({TDBEditEh::StaticClass(), TDBDateTimeEditEh::StaticClass(), TDBComboBoxEh::StaticClass(),
                   TDBNumberEditEh::StaticClass(), TDBCheckBoxEh::StaticClass(), TEditButtonEh::StaticClass(),
                   TVisibleEditButtonEh::StaticClass(), TDropDownEditButtonEh::StaticClass()});
}

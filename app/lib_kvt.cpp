/*
 * Carries a font between a dialog, the settings file and a grid as four keys: name, size, colour
 * and style. One table of style names serves both directions, so a written style list reads back
 * as the same set. A font saved from the dialog reaches a grid only when the section matches and
 * the prefix equals the grid's component name.
 */
#include "app/lib_kvt.h"

#include "platform/core/sysutils.h"

namespace {

struct TStyleName {
  TFontStyle Style;
  const char* Name;
};
// No name may be part of another, since reading searches by substring: "fsBoldItalic" here would
// also switch on fsBold.
constexpr TStyleName kStyleNames[] = {
    {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}, {fsStrikeOut, "fsStrikeOut"}};

}  // namespace

AnsiString FontStyleToText(TFontStyles Style) {
  AnsiString text;
  for (const TStyleName& s : kStyleNames)
    if (Style.Contains(s.Style)) {
      if (!text.empty()) text += ",";
      text += s.Name;
    }
  return "[" + text + "]";
}

TFontStyles TextToFontStyle(const AnsiString& Text) {
  TFontStyles style;
  for (const TStyleName& s : kStyleNames)
    if (Text.find(s.Name) != AnsiString::npos) style.Include(s.Style);
  return style;
}

void WriteFontToIni(TCustomIniFile* Ini, TFontDialog* Dialog, const AnsiString& Section, const AnsiString& Prefix) {
  TFont* font = Dialog->Font();
  Ini->WriteString(Section, Prefix + "_FontName", font->Name());
  Ini->WriteInteger(Section, Prefix + "_FontSize", font->Size());
  Ini->WriteInteger(Section, Prefix + "_FontColor", static_cast<int>(font->Color()));
  Ini->WriteString(Section, Prefix + "_FontStyle", FontStyleToText(font->Style()));
}

void ReadGridFontFromIni(TCustomIniFile* Ini, TCustomDBGridEh* Grid, const AnsiString& Section) {
  const AnsiString prefix = Grid->Name();
  TFont* font = Grid->Font();
  font->SetName(Ini->ReadString(Section, prefix + "_FontName", "宋体"));
  font->SetSize(Ini->ReadInteger(Section, prefix + "_FontSize", 9));
  font->SetColor(static_cast<TColor>(Ini->ReadInteger(Section, prefix + "_FontColor", 0)));
  font->SetStyle(TextToFontStyle(Ini->ReadString(Section, prefix + "_FontStyle", "[]")));
  // Comes last, so the titles get the values just read.
  Grid->TitleFont()->Assign(font);
}

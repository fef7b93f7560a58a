// Settings-file routines: the result grid's font kept in the settings file.
#pragma once

#include "grid/dbgrid/dbgrideh.h"
#include "platform/core/inifiles.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/graphics.h"

// "[fsBold,fsUnderline]": the names of the styles set, in declaration order; "[]" for none.
AnsiString FontStyleToText(TFontStyles Style);
// Each style whose name occurs anywhere in the text; order and punctuation do not matter.
TFontStyles TextToFontStyle(const AnsiString& Text);

// Writes the dialog's font under Prefix + "_FontName", "_FontSize", "_FontColor" and
// "_FontStyle".
void WriteFontToIni(TCustomIniFile* Ini, TFontDialog* Dialog, const AnsiString& Section, const AnsiString& Prefix);
// Reads the font of Grid (keys named after its component name) with the defaults 宋体,
// 9 points, black, no style; the titles take the same font.
void ReadGridFontFromIni(TCustomIniFile* Ini, TCustomDBGridEh* Grid, const AnsiString& Section);

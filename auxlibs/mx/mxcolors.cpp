// The colour-name tables of the message-extension library.
#include "auxlibs/mx/mxcolors.h"

namespace {

// Resource texts, loaded into the rows at start-up.
const char* const kStandardDescriptions[] = {
    "Black", "Maroon", "Green",       "Olive green", "Navy blue", "Purple",      "Teal",
    "Gray",  "Silver", "Red",         "Lime",        "Yellow",    "Blue",        "Fuchsia",
    "Aqua",  "White",  "Money green", "Sky blue",    "Cream",     "Medium gray",
};

// Resource texts, loaded into the rows at start-up.
const char* const kPaletteDescriptions[] = {
    "Black",       "Brown",           "Olive Green", "Dark Green",   "Dark Teal", "Dark Blue", "Indigo",
    "Gray 80%",    "Dark Red",        "Orange",      "Dark Yellow",  "Green",     "Teal",      "Blue",
    "Blue Gray",   "Gray 50%",        "Red",         "Light Orange", "Lime",      "Sea Green", "Aqua",
    "Light Blue",  "Violet",          "Gray 40%",    "Pink",         "Gold",      "Yellow",    "Bright Green",
    "Turquoise",   "Sky blue",        "Plum",        "Gray 25%",     "Rose",      "Tan",       "Light Yellow",
    "Light Green", "Light Turquoise", "Pale Blue",   "Lavender",     "White",
};

// Resource texts, loaded into the rows at start-up.
const char* const kSystemDescriptions[] = {
    "Scrollbar",
    "Desktop background",
    "Active window title bar",
    "Inactive window title bar",
    "Menu background",
    "Window background",
    "Window frame",
    "Menu text",
    "Window text",
    "Active window title bar text",
    "Active window border",
    "Inactive window border",
    "Application workspace",
    "Selection background",
    "Selection text",
    "Button face",
    "Button shadow",
    "Dimmed text",
    "Button text",
    "Inactive window title bar text",
    "Button highlight",
    "Dark shadow 3D elements",
    "Highlight 3D elements",
    "Tooltip text",
    "Tooltip background",
    "Gradient Active Caption",
    "Gradient Inactive Caption",
    "Hot Light",
    "Menu Bar",
    "Menu Highlight",
};

}  // namespace

// A TColor keeps blue in the high byte, then green, then red: 0x000080 is half-bright red (maroon)
// and 0x800000 half-bright blue (navy). The descriptions start empty and are filled by row number,
// so row i must stay in step with entry i of kStandardDescriptions; row 3, clOlive, gets "Olive
// green".
TMxColorName MxStandardColors[20] = {
    {0x000000, "clBlack", {}},      {0x000080, "clMaroon", {}},  {0x008000, "clGreen", {}}, {0x008080, "clOlive", {}},
    {0x800000, "clNavy", {}},       {0x800080, "clPurple", {}},  {0x808000, "clTeal", {}},  {0x808080, "clGray", {}},
    {0xC0C0C0, "clSilver", {}},     {0x0000FF, "clRed", {}},     {0x00FF00, "clLime", {}},  {0x00FFFF, "clYellow", {}},
    {0xFF0000, "clBlue", {}},       {0xFF00FF, "clFuchsia", {}}, {0xFFFF00, "clAqua", {}},  {0xFFFFFF, "clWhite", {}},
    {0xC0DCC0, "clMoneyGreen", {}}, {0xF0CAA6, "clSkyBlue", {}}, {0xF0FBFF, "clCream", {}}, {0xA4A0A0, "clMedGray", {}},
};

// A name is tied to its own table: clLime is 0x00CC99 here but 0x00FF00 among the standard
// colours, and clAqua differs too, so a lookup by name has to know which table is meant. The
// number in a grey's name is its share of black: clGray80 is 0x33 in each channel, 51 of 255,
// which is 20% light. Rows keep the order of kPaletteDescriptions.
TMxColorName MxPaletteColors[40] = {
    {0x000000, "clBlack", {}},
    {0x003399, "clBrown", {}},
    {0x003333, "clOliveGreen", {}},
    {0x003300, "clDarkGreen", {}},
    {0x663300, "clDarkTeal", {}},
    {0x800000, "clDarkBlue", {}},
    {0x993333, "clIndigo", {}},
    {0x333333, "clGray80", {}},
    {0x000080, "clDarkRed", {}},
    {0x0066FF, "clOrange", {}},
    {0x008080, "clDarkYellow", {}},
    {0x008000, "clGreen", {}},
    {0x808000, "clTeal", {}},
    {0xFF0000, "clBlue", {}},
    {0x996666, "clBlueGray", {}},
    {0x808080, "clGray50", {}},
    {0x0000FF, "clRed", {}},
    {0x0099FF, "clLightOrange", {}},
    {0x00CC99, "clLime", {}},
    {0x669933, "clSeaGreen", {}},
    {0x999933, "clAqua", {}},
    {0xFF6633, "clLightBlue", {}},
    {0x800080, "clViolet", {}},
    {0x999999, "clGray40", {}},
    {0xFF00FF, "clPink", {}},
    {0x00CCFF, "clGold", {}},
    {0x00FFFF, "clYellow", {}},
    {0x00FF00, "clBrightGreen", {}},
    {0xFFFF00, "clTurquoise", {}},
    {0xF0CAA6, "clSkyBlue", {}},
    {0x663399, "clPlum", {}},
    {0xC0C0C0, "clGray25", {}},
    {0xCC99FF, "clRose", {}},
    {0x99CCFF, "clTan", {}},
    {0x99FFFF, "clLightYellow", {}},
    {0xCCFFCC, "clLightGreen", {}},
    {0xFFFFCC, "clLightTurquoise", {}},
    {0xFFCC99, "clPaleBlue", {}},
    {0xFF99CC, "clLavender", {}},
    {0xFFFFFF, "clWhite", {}},
};

// These values are system colour numbers marked with clSystemColor, not RGB values, and need
// ColorToRGB before they go to GDI. Row and number agree only up to 24: rows 25 to 29 hold the
// numbers 27, 28, 26, 30 and 29, and number 25 has no row. The descriptions follow the rows, so
// row 27, which is number 26, gets "Hot Light".
TMxColorName MxSystemColors[30] = {
    {clSystemColor | 0, "clScrollBar", {}},
    {clSystemColor | 1, "clBackground", {}},
    {clSystemColor | 2, "clActiveCaption", {}},
    {clSystemColor | 3, "clInactiveCaption", {}},
    {clSystemColor | 4, "clMenu", {}},
    {clSystemColor | 5, "clWindow", {}},
    {clSystemColor | 6, "clWindowFrame", {}},
    {clSystemColor | 7, "clMenuText", {}},
    {clSystemColor | 8, "clWindowText", {}},
    {clSystemColor | 9, "clCaptionText", {}},
    {clSystemColor | 10, "clActiveBorder", {}},
    {clSystemColor | 11, "clInactiveBorder", {}},
    {clSystemColor | 12, "clAppWorkSpace", {}},
    {clSystemColor | 13, "clHighlight", {}},
    {clSystemColor | 14, "clHighlightText", {}},
    {clSystemColor | 15, "clBtnFace", {}},
    {clSystemColor | 16, "clBtnShadow", {}},
    {clSystemColor | 17, "clGrayText", {}},
    {clSystemColor | 18, "clBtnText", {}},
    {clSystemColor | 19, "clInactiveCaptionText", {}},
    {clSystemColor | 20, "clBtnHighlight", {}},
    {clSystemColor | 21, "cl3DDkShadow", {}},
    {clSystemColor | 22, "cl3DLight", {}},
    {clSystemColor | 23, "clInfoText", {}},
    {clSystemColor | 24, "clInfoBk", {}},
    {clSystemColor | 27, "clGradientActiveCaption", {}},
    {clSystemColor | 28, "clGradientInactiveCaption", {}},
    {clSystemColor | 26, "clHotLight", {}},
    {clSystemColor | 30, "clMenuBar", {}},
    {clSystemColor | 29, "clMenuHighlight", {}},
};

// Until this has run, each Description is an empty string, while values and names can be read at
// once. Running it again writes the same texts over the old ones.
void LoadColorDescriptions() {
  // The three bounds repeat the array sizes from the header. A new colour needs the declaration,
  // the table, the text array and the bound here changed together.
  for (int i = 0; i < 20; ++i) MxStandardColors[i].Description = kStandardDescriptions[i];
  for (int i = 0; i < 40; ++i) MxPaletteColors[i].Description = kPaletteDescriptions[i];
  for (int i = 0; i < 30; ++i) MxSystemColors[i].Description = kSystemDescriptions[i];
}

// Only the descriptions are emptied; values and names stay, and another load fills the texts
// again.
void ReleaseColorDescriptions() {
  // Taken by reference, since clearing a copy would leave the table's own string as it was.
  for (TMxColorName& c : MxStandardColors) c.Description.clear();
  for (TMxColorName& c : MxPaletteColors) c.Description.clear();
  for (TMxColorName& c : MxSystemColors) c.Description.clear();
}

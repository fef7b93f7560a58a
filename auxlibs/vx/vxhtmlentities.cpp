/*
 * Defines the constant table that pairs HTML entity names with the single-byte text they stand
 * for.
 */
#include "auxlibs/vx/vxhtmlentities.h"

// From "iexcl" on, the index is the character code minus 156: "Agrave" is 192 and sits at 36, and
// "ucirc" is 251 and sits at 95, the last place. An entry inserted or removed in between breaks
// that relation, and the count in the header has to change along with the table; places left
// unfilled would hold null pointers. Names carry no "&" or ";", and they differ by case alone in
// pairs such as "Agrave" and "agrave", so a lookup must compare case. The bytes above 127 are not
// valid UTF-8.
const TVxHtmlEntity VxHtmlEntities[kVxHtmlEntityCount] = {
    {"nbsp", " "},      {"quot", "\""},     {"amp", "&"},       {"lt", "<"},        {"gt", ">"},
    {"iexcl", "\xA1"},  {"cent", "\xA2"},   {"pound", "\xA3"},  {"curren", "\xA4"}, {"yen", "\xA5"},
    {"brvbar", "\xA6"}, {"sect", "\xA7"},   {"uml", "\xA8"},    {"copy", "\xA9"},   {"ordf", "\xAA"},
    {"laquo", "\xAB"},  {"not", "\xAC"},    {"shy", "\xAD"},    {"reg", "\xAE"},    {"macr", "\xAF"},
    {"deg", "\xB0"},    {"plusmn", "\xB1"}, {"sup2", "\xB2"},   {"sup3", "\xB3"},   {"acute", "\xB4"},
    {"micro", "\xB5"},  {"para", "\xB6"},   {"middot", "\xB7"}, {"cedil", "\xB8"},  {"sup1", "\xB9"},
    {"ordm", "\xBA"},   {"raquo", "\xBB"},  {"frac14", "\xBC"}, {"frac12", "\xBD"}, {"frac34", "\xBE"},
    {"iquest", "\xBF"}, {"Agrave", "\xC0"}, {"Aacute", "\xC1"}, {"Acirc", "\xC2"},  {"Atilde", "\xC3"},
    {"Auml", "\xC4"},   {"Aring", "\xC5"},  {"AElig", "\xC6"},  {"Ccedil", "\xC7"}, {"Egrave", "\xC8"},
    {"Eacute", "\xC9"}, {"Ecirc", "\xCA"},  {"Euml", "\xCB"},   {"Igrave", "\xCC"}, {"Iacute", "\xCD"},
    {"Icirc", "\xCE"},  {"Iuml", "\xCF"},   {"ETH", "\xD0"},    {"Ntilde", "\xD1"}, {"Ograve", "\xD2"},
    {"Oacute", "\xD3"}, {"Ocirc", "\xD4"},  {"Otilde", "\xD5"}, {"Ouml", "\xD6"},   {"times", "\xD7"},
    {"Oslash", "\xD8"}, {"Ugrave", "\xD9"}, {"Uacute", "\xDA"}, {"Ucirc", "\xDB"},  {"Uuml", "\xDC"},
    {"Yacute", "\xDD"}, {"THORN", "\xDE"},  {"szlig", "\xDF"},  {"agrave", "\xE0"}, {"aacute", "\xE1"},
    {"acirc", "\xE2"},  {"atilde", "\xE3"}, {"auml", "\xE4"},   {"aring", "\xE5"},  {"aelig", "\xE6"},
    {"ccedil", "\xE7"}, {"egrave", "\xE8"}, {"eacute", "\xE9"}, {"ecirc", "\xEA"},  {"euml", "\xEB"},
    {"igrave", "\xEC"}, {"iacute", "\xED"}, {"icirc", "\xEE"},  {"iuml", "\xEF"},   {"eth", "\xF0"},
    {"ntilde", "\xF1"}, {"ograve", "\xF2"}, {"oacute", "\xF3"}, {"ocirc", "\xF4"},  {"otilde", "\xF5"},
    {"ouml", "\xF6"},   {"divide", "\xF7"}, {"oslash", "\xF8"}, {"ugrave", "\xF9"}, {"uacute", "\xFA"},
    {"ucirc", "\xFB"},
};

// The properties of the parts and of the style as a whole with the style on, and every
// entry point's answer with it off.
#include "platform/core/encoding.h"
#include "theme_fixture.h"

#include <cstring>

namespace themetest {
namespace {

// Reads the style's properties through the typed getters and checks that value, result code and
// reported origin fit together, first for parts and states and then for the style and the system
// as a whole. Output variables mostly start with a value the call should not produce, so that an
// untouched output can be told from a written one. The later tests change switches that apply to
// the whole program, SetThemesEnabled and SetThemeAppProperties, and their order matters: a handle
// to be tried with the style off has to be opened before the switch.
const RECT kPropRect(10, 8, 42, 34);

TEST_F(ThemeTest, PropertiesOfEachPartInEachState) {
  ForEach([&](HTHEME t, const TPartCase& c, int s) {
    // BOOL is an integer type, so -1 can stand for "not written" beside TRUE and FALSE.
    BOOL transparent = -1;
    ASSERT_EQ(GetThemeBool(t, c.Part, s, TMT_TRANSPARENT, &transparent), S_OK);
    EXPECT_EQ(transparent, IsThemeBackgroundPartiallyTransparent(t, c.Part, s));
    int value = -1;
    EXPECT_EQ(GetThemeEnumValue(t, c.Part, s, TMT_BGTYPE, &value), S_OK);
    EXPECT_EQ(value, BT_BORDERFILL);
    EXPECT_EQ(GetThemeEnumValue(t, c.Part, s, TMT_BORDERTYPE, &value), S_OK);
    // The getters check a property's type and not only its id: the same TMT_BGTYPE that
    // GetThemeEnumValue has just answered is refused here.
    EXPECT_EQ(GetThemeInt(t, c.Part, s, TMT_BGTYPE, &value), E_PROP_ID_UNSUPPORTED) << "an enumeration, not an integer";
    EXPECT_EQ(GetThemeBool(t, c.Part, s, TMT_IMAGECOUNT, &transparent), E_PROP_ID_UNSUPPORTED);

    // A colour is found exactly where its origin says it is.
    for (int prop = TMT_BORDERCOLOR; prop <= TMT_ACCENTCOLORHINT; ++prop) {
      // RGB fills only the low three bytes, so a value with its top byte set cannot be mistaken
      // for a colour from the style.
      COLORREF color = 0x12345678;
      PROPERTYORIGIN origin = PO_NOTFOUND;
      const HRESULT hr = GetThemeColor(t, c.Part, s, prop, &color);
      ASSERT_EQ(GetThemePropertyOrigin(t, c.Part, s, prop, &origin), S_OK);
      // This works both ways: a colour that is returned must have an origin, and an origin must
      // not be reported for a colour that cannot be read.
      EXPECT_EQ(SUCCEEDED(hr), origin != PO_NOTFOUND) << prop;
      if (FAILED(hr)) {
        EXPECT_EQ(hr, E_PROP_ID_UNSUPPORTED);
        EXPECT_EQ(color, 0x12345678u) << "untouched";
      }
    }
    // Starting at PO_STATE, which is not expected below, makes sure that the first call really
    // writes its answer.
    PROPERTYORIGIN origin = PO_STATE;
    EXPECT_EQ(GetThemePropertyOrigin(t, c.Part, s, TMT_CONTENTMARGINS, &origin), S_OK);
    EXPECT_EQ(origin, PO_PART);
    EXPECT_EQ(GetThemePropertyOrigin(t, c.Part, s, TMT_EDGESHADOWCOLOR, &origin), S_OK);
    EXPECT_EQ(origin, PO_GLOBAL);
    // For an unknown property the origin query itself succeeds and answers PO_NOTFOUND, unlike the
    // getters, which fail with E_PROP_ID_UNSUPPORTED.
    EXPECT_EQ(GetThemePropertyOrigin(t, c.Part, s, 1234, &origin), S_OK);
    EXPECT_EQ(origin, PO_NOTFOUND);

    // Parts that carry text have the style's font; the style keeps no strings, file
    // names or lists.
    LOGFONTW font{};
    // The font is optional. Where a part has one, its face must be that of the message box font
    // and must not be empty.
    if (SUCCEEDED(GetThemeFont(t, dc, c.Part, s, TMT_FONT, &font))) {
      LOGFONTW message{};
      ASSERT_EQ(GetThemeSysFont(t, TMT_MSGBOXFONT, &message), S_OK);
      EXPECT_EQ(std::u16string(font.lfFaceName), std::u16string(message.lfFaceName));
      EXPECT_NE(font.lfFaceName[0], 0);
    }
    char16_t text[64] = u"x";
    INTLIST list{};
    EXPECT_EQ(GetThemeString(t, c.Part, s, TMT_TEXT, text, 64), E_PROP_ID_UNSUPPORTED);
    EXPECT_EQ(GetThemeFilename(t, c.Part, s, TMT_IMAGEFILE, text, 64), E_PROP_ID_UNSUPPORTED);
    EXPECT_EQ(GetThemeIntList(t, c.Part, s, 211, &list), E_PROP_ID_UNSUPPORTED);
    // Neither of the two failing string calls may have written to the buffer, not even a
    // terminator.
    EXPECT_EQ(text[0], u'x');
  });
}

TEST_F(ThemeTest, ColoursOfTheClassesAndWhereTheyAreFound) {
  // What the framed and grid libraries read of the style.
  struct {
    const char16_t* Class;
    int Part, State, Prop;
    COLORREF Color;
    // The level at which the value must be found, from narrowest to widest: state, part, class,
    // global. The Edit row, for example, asks part 0 in state 2 and must be answered by the class,
    // while the Header row falls through to the global values.
    PROPERTYORIGIN Origin;
  } cases[] = {{u"Edit", 0, 2, TMT_BORDERCOLOR, RGB(127, 157, 185), PO_CLASS},
               {u"ExplorerBar", EBP_NORMALGROUPBACKGROUND, 1, TMT_TEXTCOLOR, RGB(33, 93, 198), PO_STATE},
               {u"ExplorerBar", EBP_SPECIALGROUPBACKGROUND, 1, TMT_TEXTCOLOR, RGB(255, 255, 255), PO_STATE},
               {u"ExplorerBar", EBP_NORMALGROUPBACKGROUND, 1, TMT_FILLCOLOR, RGB(198, 211, 247), PO_STATE},
               {u"ExplorerBar", 0, 2, TMT_GRADIENTCOLOR1, RGB(123, 162, 231), PO_CLASS},
               {u"ExplorerBar", EBP_SPECIALGROUPHEAD, 1, TMT_FILLCOLOR, RGB(214, 223, 247), PO_STATE},
               {u"Button", BP_GROUPBOX, GBS_NORMAL, TMT_TEXTCOLOR, RGB(0, 70, 213), PO_STATE},
               {u"Spin", 0, 2, TMT_BORDERCOLOR, RGB(180, 200, 246), PO_CLASS},
               {u"ComboBox", CP_DROPDOWNBUTTON, 0, TMT_BORDERCOLOR, RGB(180, 200, 246), PO_PART},
               {u"Button", BP_PUSHBUTTON, PBS_NORMAL, TMT_TEXTCOLOR, GetSysColor(COLOR_BTNTEXT), PO_STATE},
               {u"Header", 0, 0, TMT_TEXTCOLOR, GetSysColor(COLOR_BTNTEXT), PO_GLOBAL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.Class) + " " + std::to_string(c.Part) + " " + std::to_string(c.Prop));
    HTHEME t = OpenThemeData(nullptr, c.Class);
    COLORREF color = 0;
    PROPERTYORIGIN origin = PO_NOTFOUND;
    // The value and its origin come from separate calls, so both are checked with the same part,
    // state and property to keep the two lookups in step.
    ASSERT_EQ(GetThemeColor(t, c.Part, c.State, c.Prop, &color), S_OK);
    EXPECT_EQ(color, c.Color);
    ASSERT_EQ(GetThemePropertyOrigin(t, c.Part, c.State, c.Prop, &origin), S_OK);
    EXPECT_EQ(origin, c.Origin);
  }
  // A native disabled editor takes its background from the style.
  HTHEME edit = OpenThemeData(nullptr, u"Edit");
  COLORREF normal = 0, disabled = 0;
  // Both colours start at 0 and the results are not looked at, so if both calls failed, the
  // comparison below would find them equal and fail.
  GetThemeColor(edit, EP_EDITTEXT, ETS_NORMAL, TMT_FILLCOLOR, &normal);
  GetThemeColor(edit, EP_EDITTEXT, ETS_DISABLED, TMT_FILLCOLOR, &disabled);
  EXPECT_NE(normal, disabled);
  // A property that is a type number, not a colour, is not found.
  COLORREF face = 7;
  EXPECT_EQ(GetThemeColor(OpenThemeData(nullptr, u"Button"), BP_PUSHBUTTON, PBS_HOT, 204, &face),
            E_PROP_ID_UNSUPPORTED);
  EXPECT_EQ(face, 7u);
}

TEST_F(ThemeTest, TheStylesNamesAndDocument) {
  char16_t file[1024], color[1024], size[1024];
  ASSERT_EQ(GetCurrentThemeName(file, 1024, color, 1024, size, 1024), S_OK);
  EXPECT_EQ(std::u16string(file), u"Brisquell.msstyles");
  EXPECT_EQ(std::u16string(color), u"NormalColor");
  EXPECT_EQ(std::u16string(size), u"NormalSize");
  char16_t small[5];
  // Five characters hold four letters and the terminator. The colour and size names are left out
  // with a null buffer of length 0.
  ASSERT_EQ(GetCurrentThemeName(small, 5, nullptr, 0, nullptr, 0), S_OK);
  EXPECT_EQ(std::u16string(small), u"Bris") << "cut to the buffer";
  // A null size name does not clear the size: it still reads NormalSize below.
  SetCurrentThemeName(u"C:\\Themes\\Other\\Other.msstyles", u"Metallic", nullptr);
  ASSERT_EQ(GetCurrentThemeName(file, 1024, color, 1024, size, 1024), S_OK);
  EXPECT_EQ(std::u16string(file), u"C:\\Themes\\Other\\Other.msstyles");
  EXPECT_EQ(std::u16string(color), u"Metallic");
  EXPECT_EQ(std::u16string(size), u"NormalSize");

  char16_t value[64];
  // The file name is matched without regard to case. The built-in style's document stays readable
  // although another name was made current above, and that other file has no document to read.
  ASSERT_EQ(GetThemeDocumentationProperty(u"brisquell.MSSTYLES", SZ_THDOCPROP_DISPLAYNAME, value, 64), S_OK);
  EXPECT_EQ(std::u16string(value), u"Brisquell");
  EXPECT_EQ(GetThemeDocumentationProperty(u"Brisquell.msstyles", u"Nothing", value, 64), E_PROP_ID_UNSUPPORTED);
  EXPECT_EQ(GetThemeDocumentationProperty(u"Other.msstyles", SZ_THDOCPROP_AUTHOR, value, 64), E_INVALIDARG);
  // This comes last among the steps because the current name can no longer be read once the style
  // is off.
  SetThemesEnabled(false);
  EXPECT_EQ(GetCurrentThemeName(file, 1024, color, 1024, size, 1024), E_PROP_ID_UNSUPPORTED);
  EXPECT_EQ(GetThemeDocumentationProperty(u"Brisquell.msstyles", SZ_THDOCPROP_TOOLTIP, value, 64), S_OK)
      << "the style's file is there whether or not it is on";
}

TEST_F(ThemeTest, TheSystemsValuesWithAndWithoutTheStyle) {
  HTHEME t = OpenThemeData(nullptr, u"Window");
  // These calls must work with a null handle too and then answer from the system, so both rounds
  // expect the same values.
  for (HTHEME theme : {t, static_cast<HTHEME>(nullptr)}) {
    EXPECT_EQ(GetThemeSysColor(theme, COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetThemeSysSize(theme, SM_CXVSCROLL), GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_FALSE(GetThemeSysBool(theme, TMT_FLATMENUS));
    LOGFONTW caption{}, menu{};
    EXPECT_EQ(GetThemeSysFont(theme, TMT_CAPTIONFONT, &caption), S_OK);
    EXPECT_EQ(GetThemeSysFont(theme, TMT_MENUFONT, &menu), S_OK);
    EXPECT_GT(caption.lfWeight, menu.lfWeight) << "captions are bold";
    // An id that names none of the system fonts is refused with or without a theme.
    EXPECT_EQ(GetThemeSysFont(theme, 42, &caption), E_INVALIDARG);
  }
  // With a theme the brush is a new one that the caller deletes. Without one, as checked below, it
  // is the very handle GetSysColorBrush returns, so that one is not deleted.
  HBRUSH own = GetThemeSysColorBrush(t, COLOR_WINDOW);
  LOGBRUSH lb{};
  GetObjectA(own, sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_WINDOW));
  DeleteObject(own);
  EXPECT_EQ(GetThemeSysColorBrush(nullptr, COLOR_WINDOW), GetSysColorBrush(COLOR_WINDOW));
  int depth = 0;
  EXPECT_EQ(GetThemeSysInt(t, TMT_MINCOLORDEPTH, &depth), S_OK);
  EXPECT_EQ(depth, 16);
  // Unlike the colours, sizes and fonts above, the integers and strings have no system value to
  // fall back on, so a null handle is an error here.
  EXPECT_EQ(GetThemeSysInt(nullptr, TMT_MINCOLORDEPTH, &depth), E_HANDLE);
  char16_t css[32];
  EXPECT_EQ(GetThemeSysString(t, TMT_CSSNAME, css, 32), E_PROP_ID_UNSUPPORTED);
  EXPECT_EQ(GetThemeSysString(nullptr, TMT_CSSNAME, css, 32), E_HANDLE);
}

TEST_F(ThemeTest, TheProgramsThemePropertiesDecideWhetherItsControlsAreThemed) {
  EXPECT_TRUE(IsThemeActive());
  EXPECT_TRUE(IsAppThemed());
  // Only the non-client areas stay allowed. Leaving out the flag for controls is what turns
  // IsAppThemed false and makes OpenThemeData return null, while IsThemeActive reports on the
  // style and ignores the flags.
  SetThemeAppProperties(STAP_ALLOW_NONCLIENT);
  EXPECT_EQ(GetThemeAppProperties(), STAP_ALLOW_NONCLIENT);
  EXPECT_TRUE(IsThemeActive()) << "the style is still on";
  EXPECT_FALSE(IsAppThemed());
  EXPECT_FALSE(OpenThemeData(nullptr, u"Button")) << "but the program's controls are not themed";
}

// Every entry point that takes a theme, with a handle opened while the style was on and
// with none: the style is off, so each one fails as the system's does without styles.
TEST_F(ThemeTest, WithTheStyleOffNothingIsThemed) {
  // It has to be opened while the style is on, since OpenThemeData gives no handle afterwards.
  HTHEME before = OpenThemeData(nullptr, u"Button");
  ASSERT_TRUE(before);
  SetThemesEnabled(false);
  EXPECT_FALSE(IsThemeActive());
  EXPECT_FALSE(IsAppThemed());
  for (const char16_t* cls : AllClasses()) EXPECT_FALSE(OpenThemeData(nullptr, cls));
  const RECT r = kPropRect;
  RECT out{};
  SIZE size{};
  // It starts null and is passed to GetThemeBackgroundRegion twice through the table; the check
  // near the end relies on neither call setting it.
  HRGN rgn = nullptr;
  COLORREF color = 0;
  BOOL b = 0;
  int i = 0;
  MARGINS m{};
  POINT p{};
  LOGFONTW font{};
  TEXTMETRICW tm{};
  INTLIST list{};
  PROPERTYORIGIN origin{};
  WORD code = 0;
  char16_t text[32];
  // Each entry hides its call's own arguments behind one signature that takes only the theme, so
  // one loop can try them all. The lambdas write to the locals above by reference. Some calls
  // would fail even with the style on, such as DrawThemeIcon with its null image list, which gives
  // E_POINTER then. Here they must give E_HANDLE, so the handle has to be checked before the other
  // arguments.
  const std::vector<std::pair<const char*, std::function<HRESULT(HTHEME)>>> calls = {
      {"DrawThemeBackground", [&](HTHEME t) { return DrawThemeBackground(t, dc, 1, 1, &r, nullptr); }},
      {"DrawThemeEdge", [&](HTHEME t) { return DrawThemeEdge(t, dc, 1, 1, &r, EDGE_RAISED, BF_RECT, &out); }},
      {"DrawThemeIcon", [&](HTHEME t) { return DrawThemeIcon(t, dc, 1, 1, &r, nullptr, 0); }},
      {"DrawThemeText", [&](HTHEME t) { return DrawThemeText(t, dc, 1, 1, u"OK", -1, 0, 0, &r); }},
      {"GetThemeBackgroundContentRect", [&](HTHEME t) { return GetThemeBackgroundContentRect(t, dc, 1, 1, &r, &out); }},
      {"GetThemeBackgroundExtent", [&](HTHEME t) { return GetThemeBackgroundExtent(t, dc, 1, 1, &r, &out); }},
      {"GetThemeBackgroundRegion", [&](HTHEME t) { return GetThemeBackgroundRegion(t, dc, 1, 1, &r, &rgn); }},
      {"GetThemePartSize", [&](HTHEME t) { return GetThemePartSize(t, dc, 1, 1, nullptr, TS_TRUE, &size); }},
      {"GetThemeTextExtent", [&](HTHEME t) { return GetThemeTextExtent(t, dc, 1, 1, u"OK", -1, 0, nullptr, &out); }},
      {"GetThemeTextMetrics", [&](HTHEME t) { return GetThemeTextMetrics(t, dc, 1, 1, &tm); }},
      {"HitTestThemeBackground",
       [&](HTHEME t) { return HitTestThemeBackground(t, dc, 1, 1, 0, &r, nullptr, POINT(20, 20), &code); }},
      {"GetThemeColor", [&](HTHEME t) { return GetThemeColor(t, 1, 1, TMT_BORDERCOLOR, &color); }},
      {"GetThemeBool", [&](HTHEME t) { return GetThemeBool(t, 1, 1, TMT_TRANSPARENT, &b); }},
      {"GetThemeInt", [&](HTHEME t) { return GetThemeInt(t, 1, 1, TMT_IMAGECOUNT, &i); }},
      {"GetThemeIntList", [&](HTHEME t) { return GetThemeIntList(t, 1, 1, 211, &list); }},
      {"GetThemeEnumValue", [&](HTHEME t) { return GetThemeEnumValue(t, 1, 1, TMT_BGTYPE, &i); }},
      {"GetThemeMetric", [&](HTHEME t) { return GetThemeMetric(t, dc, 1, 1, TMT_BORDERSIZE, &i); }},
      {"GetThemeMargins", [&](HTHEME t) { return GetThemeMargins(t, dc, 1, 1, TMT_CONTENTMARGINS, nullptr, &m); }},
      {"GetThemePosition", [&](HTHEME t) { return GetThemePosition(t, 1, 1, TMT_MINSIZE, &p); }},
      {"GetThemeRect", [&](HTHEME t) { return GetThemeRect(t, 1, 1, TMT_DEFAULTPANESIZE, &out); }},
      {"GetThemeFont", [&](HTHEME t) { return GetThemeFont(t, dc, 1, 1, TMT_FONT, &font); }},
      {"GetThemeString", [&](HTHEME t) { return GetThemeString(t, 1, 1, TMT_TEXT, text, 32); }},
      {"GetThemeFilename", [&](HTHEME t) { return GetThemeFilename(t, 1, 1, TMT_IMAGEFILE, text, 32); }},
      {"GetThemePropertyOrigin", [&](HTHEME t) { return GetThemePropertyOrigin(t, 1, 1, TMT_BORDERCOLOR, &origin); }},
      {"GetThemeSysInt", [&](HTHEME t) { return GetThemeSysInt(t, TMT_MINCOLORDEPTH, &i); }},
      {"GetThemeSysString", [&](HTHEME t) { return GetThemeSysString(t, TMT_CSSNAME, text, 32); }},
  };
  for (const auto& [name, call] : calls) {
    EXPECT_EQ(call(before), E_HANDLE) << name << " with the handle of before";
    EXPECT_EQ(call(nullptr), E_HANDLE) << name << " with none";
  }
  // These two return a truth value and not an HRESULT, so they cannot go in the table; with the
  // style off they answer false.
  EXPECT_FALSE(IsThemePartDefined(before, BP_PUSHBUTTON, 1));
  EXPECT_FALSE(IsThemeBackgroundPartiallyTransparent(before, BP_PUSHBUTTON, 1));
  EXPECT_EQ(CloseThemeData(before), S_OK) << "closing is always allowed";
  EXPECT_FALSE(rgn) << "no region was handed out";
  // Switched on again, a newly opened handle works.
  SetThemesEnabled(true);
  // The class is opened afresh, and nothing is asked of the old handle, which was closed above.
  HTHEME again = OpenThemeData(nullptr, u"Button");
  EXPECT_EQ(GetThemeInt(again, BP_PUSHBUTTON, 1, TMT_IMAGECOUNT, &i), S_OK);
}

}  // namespace
}  // namespace themetest

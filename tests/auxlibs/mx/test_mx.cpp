// The message-extension library's start-up tables and its drag cursors.
#include "auxlibs/mx/mxcolors.h"
#include "auxlibs/mx/mxconsts.h"
#include "auxlibs/mx/mxunits.h"
#include "tests/support/gui/headless.h"

#include "platform/core/encoding.h"

#include <iconv.h>

#include <cstring>
#include <string>

namespace {

std::string u8str(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class MxTest : public testsupport::THeadlessTest {};

TEST_F(MxTest, ColourTablesGetTheirDescriptionsAtStartUpAndLoseThemAtExit) {
  EXPECT_TRUE(MxStandardColors[0].Description.empty());
  LoadColorDescriptions();
  EXPECT_EQ(MxStandardColors[3].Description, "Olive green");
  EXPECT_EQ(MxPaletteColors[7].Description, "Gray 80%");
  EXPECT_EQ(MxSystemColors[29].Description, "Menu Highlight");
  // The system table's last five rows are in the order 27, 28, 26, 30, 29.
  const int tail[] = {27, 28, 26, 30, 29};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(MxSystemColors[25 + i].Value, clSystemColor | tail[i]);
  EXPECT_EQ(MxSystemColors[15].Value, clBtnFace);
  // The palette's rows of the same name carry other values than the standard ones.
  auto value = [](const TMxColorName* table, int n, const char* name) {
    for (int i = 0; i < n; ++i)
      if (std::strcmp(table[i].Name, name) == 0) return table[i].Value;
    return clNone;
  };
  EXPECT_EQ(value(MxPaletteColors, 40, "clLime"), 0x00CC99);
  EXPECT_EQ(value(MxStandardColors, 20, "clLime"), 0x00FF00);
  EXPECT_EQ(value(MxPaletteColors, 40, "clAqua"), 0x999933);
  EXPECT_EQ(value(MxPaletteColors, 40, "clDarkBlue"), 0x800000);
  ReleaseColorDescriptions();
  EXPECT_TRUE(MxPaletteColors[7].Description.empty());
}

TEST_F(MxTest, TheCursorUnitTakesTheScreensDragCursors) {
  AssignMxDragCursors();
  EXPECT_EQ(Screen->Cursors(368), Screen->Cursors(crMultiDrag));
  EXPECT_EQ(Screen->Cursors(369), Screen->Cursors(crDrag));
  EXPECT_EQ(Screen->Cursors(371), Screen->Cursors(crMultiDrag));
}

TEST(MxConsts, Alphabets) {
  EXPECT_EQ(std::strlen(MxBase64Alphabet), 64u);
  EXPECT_STREQ(MxUrlPlainChars + 36, "$-_@.&+-!*\"'(),;/#?:");
  EXPECT_STREQ(MxHtmlCodes[5].Text, "\xE2\x82\xAC") << "the euro sign in UTF-8";
  EXPECT_STREQ(MxDialogButtonNames[10], "Help");
}

// The Russian word forms are text of ours (code page 936 has the Cyrillic letters); the two
// letter tables hold, letter for letter, the same 66 letters in the DOS and Windows code
// pages.
TEST(MxConsts, RussianWordFormsAndTheCyrillicLetterTables) {
  EXPECT_EQ(AnsiToUtf8(MxDayWords[2]), u8str(u8"дней"));
  EXPECT_EQ(AnsiToUtf8(MxWeekWords[3]), u8str(u8"неделю"));
  EXPECT_EQ(AnsiToUtf8(MxMonthWords[1]), u8str(u8"месяца"));
  EXPECT_EQ(AnsiToUtf8(MxYearWords[2]), u8str(u8"лет"));
  EXPECT_EQ(std::strlen(MxCyrillicDos), 66u);
  EXPECT_EQ(std::strlen(MxCyrillicWin), 66u);
  auto decode = [](const char* from, const char* bytes) {
    iconv_t cd = iconv_open("UTF-8", from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from;
    std::string in(bytes), out(4 * in.size(), '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    iconv(cd, &src, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
  };
  const std::string letters = u8str(u8"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁё");
  EXPECT_EQ(decode("CP866", MxCyrillicDos), letters);
  EXPECT_EQ(decode("CP1251", MxCyrillicWin), letters);
}

}  // namespace

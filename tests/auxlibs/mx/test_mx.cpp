// The message-extension library's start-up tables and its drag cursors.
#include "auxlibs/mx/mxcolors.h"
#include "auxlibs/mx/mxconsts.h"
#include "auxlibs/mx/mxunits.h"
#include "tests/support/gui/headless.h"

#include <cstring>

namespace {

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

}  // namespace

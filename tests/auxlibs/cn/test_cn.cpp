// The small component pack's start-up units.
#include "auxlibs/cn/cnconsts.h"
#include "platform/core/stringlist.h"
#include "platform/shell/modules.h"
#include "tests/support/gui/headless.h"

namespace {

class CnTest : public testsupport::THeadlessTest {
 protected:
  // The captions test registers a User32.dll of its own, which would outlive it without this
  // reset.
  void TearDown() override {
    ResetModules();
    THeadlessTest::TearDown();
  }
};

TEST_F(CnTest, TheGreyPaletteRunsFromBlackToWhite) {
  StartCnGreyPalette();
  ASSERT_TRUE(CnGreyPalette);
  PALETTEENTRY entries[256];
  ASSERT_EQ(GetPaletteEntries(CnGreyPalette, 0, 256, entries), 256u);
  // Each index is its own brightness: entry 128 must be 128, 128, 128, with no flags set.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(entries[i].peRed, i);
    EXPECT_EQ(entries[i].peGreen, i);
    EXPECT_EQ(entries[i].peBlue, i);
    EXPECT_EQ(entries[i].peFlags, 0);
  }
  FinishCnGreyPalette();
  EXPECT_FALSE(CnGreyPalette);
}

TEST_F(CnTest, CaptionsAndTheLayeredWindowBinding) {
  StartCnConsts();
  EXPECT_EQ(SCnMsgDlgOK, "确认(&O)");
  EXPECT_EQ(SCnErrorCode, "错误代码：");
  FinishCnConsts();
  EXPECT_TRUE(SCnMsgDlgOK.empty());

  StartCnCapitals();
  EXPECT_EQ(reinterpret_cast<FARPROC>(CnSetLayeredWindowAttributes), ProcOf(&SetLayeredWindowAttributes));
  EXPECT_EQ(CnAppExStyle, GetWindowLongA(Application->Handle(), GWL_EXSTYLE));
  FinishCnCapitals();
  // A user library without the entry point: the start-up still completes.
  RegisterModule("User32.dll", {}, true);
  // The binding is looked up anew at each start, so the module has to be replaced between a finish
  // and the next start.
  StartCnCapitals();
  EXPECT_FALSE(CnSetLayeredWindowAttributes);
  FinishCnCapitals();
  EXPECT_STREQ(CnCapitalDigits[9], "玖");
  EXPECT_STREQ(CnCapitalGroupUnits[2], "亿");
}

TEST_F(CnTest, ObjectListsFreeWhatTheyHold) {
  StartCnObjectLists();
  CnObjectListA->Add(new TStringList);
  // The test makes this list itself, while the start-up supplies CnObjectListA. The null entry
  // checks that the clean-up copes with empty slots; the expectations below see only that both
  // pointers are reset, not that the objects were freed.
  CnOnDemandObjects = new TList;
  CnOnDemandObjects->Add(new TStringList);
  CnOnDemandObjects->Add(nullptr);
  FinishCnObjectLists();
  EXPECT_FALSE(CnObjectListA);
  EXPECT_FALSE(CnOnDemandObjects);
}

}  // namespace

// Resource strings: the built-in text, and a loader that stands in for it.
#include "platform/core/resstr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

BRI_RESOURCESTRING(STestCaption, "全部")
BRI_RESOURCESTRING(STestOther, "Other")

TEST(ResourceStrings, ALoaderReplacesTheTextsItKnowsAndLeavesTheOthers) {
  EXPECT_EQ(LoadResString(&STestCaption), "全部");
  EXPECT_EQ(LoadResString(nullptr), "");
  // Translation by name, chained behind whatever loader was there.
  TResStringLoader previous = SetResStringLoader([](PResStringRec Rec, AnsiString& Text) {
    if (std::strcmp(Rec->Identifier, "STestCaption") != 0) return false;
    Text = "All";
    return true;
  });
  EXPECT_EQ(LoadResString(&STestCaption), "All");
  EXPECT_EQ(LoadResString(&STestOther), "Other");
  SetResStringLoader(previous);
  EXPECT_EQ(LoadResString(&STestCaption), "全部");
}

}  // namespace

// The pinyin coder: the examples and edge cases of its rules.
#include "app/IMCode.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* text;
  int flags;
  int maxLen;
  const char* expected;
};

TEST(GetPinyin, ExamplesAndEdgeCases) {
  const Case cases[] = {
      {"张三", 1, 255, "ZHANGSAN"},
      {"张三", 4, 255, "ZS"},
      {"王小明 abc", 4, 255, "WXM ABC"},           // the blank stays with flag 4
      {"王小明 abc", 1, 255, "WANGXIAOMINGABC"},   // and goes without it
      {"①Ⅻ", 4, 255, "112"},                      // numbered symbols of row A2
      {"αΩ", 4, 255, "AO"},                        // Greek of row A6, whole in both modes
      {"αΩ", 1, 255, "AO"},
      {"ΘΨ", 0, 255, "THPS"},
      {"、。", 6, 255, "??"},                       // row A1 has no readings
      {"、。", 4, 255, ""},
      {"", 1, 255, ""},
      {"张三", -1, 255, ""},
      {"张三", 1, 3, "ZHA"},
      {"a-b,c!", 0, 255, "ABC"},                   // punctuation goes without flag 4
      {"a-b,c!", 4, 255, "A-B,C!"},
      {"ａＢ１！", 0, 255, "aB1"},                   // full-width: small stays small, punctuation only with 4
      {"ａＢ１！", 4, 255, "aB1!"},
      {"\x81", 4, 255, "\x81"},                    // a lead byte standing last is single-byte
      {"\x81", 0, 255, ""},
      {"\x81\x30", 4, 255, "\x81" "0"},             // a lead byte before a byte below 0x40
      {"重庆", 0, 255, "ZQ"},
      {"行长", 1, 255, "HANGZHANG"},
      {"了", 1, 255, "LE"},
      {"丂", 1, 255, "YU"},
      {"李王一啊", 0, 255, "LWYA"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPinyin(c.text, c.flags, c.maxLen), c.expected) << "flags " << c.flags;
}

TEST(GetPinyin, ByteOutsideTheTableYieldsNoReadingAndIsNeverReadPastTheEnd) {
  // 0xFF is no lead byte of the code page; 0xFE row has no readings.
  EXPECT_EQ(GetPinyin("\xFF\xFF", 2, 255), "?");
  EXPECT_EQ(GetPinyin("\xFE\xA1", 2, 255), "?");
  EXPECT_EQ(GetPinyin("\xFE\xA1", 0, 255), "");
}

}  // namespace

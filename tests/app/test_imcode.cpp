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
      {"王小明 abc", 4, 255, "WXM ABC"},          // the blank stays with flag 4
      {"王小明 abc", 1, 255, "WANGXIAOMINGABC"},  // and goes without it
      {"①Ⅻ", 4, 255, "112"},                      // numbered symbols of row A2
      {"αΩ", 4, 255, "AO"},                       // Greek of row A6, whole in both modes
      {"αΩ", 1, 255, "AO"},
      {"ΘΨ", 0, 255, "THPS"},
      {"、。", 6, 255, "??"},  // row A1 has no readings
      {"、。", 4, 255, ""},
      {"", 1, 255, ""},
      {"张三", -1, 255, ""},
      {"张三", 1, 3, "ZHA"},
      {"a-b,c!", 0, 255, "ABC"},  // punctuation goes without flag 4
      {"a-b,c!", 4, 255, "A-B,C!"},
      {"ａＢ１！", 0, 255, "aB1"},  // full-width: small stays small, punctuation only with 4
      {"ａＢ１！", 4, 255, "aB1!"},
      {"\x81", 4, 255, "\x81"},  // a lead byte standing last is single-byte
      {"\x81", 0, 255, ""},
      {"\x81\x30", 4, 255,
       "\x81"
       "0"},  // a lead byte before a byte below 0x40
      {"重庆", 0, 255, "ZQ"},
      {"行长", 1, 255, "HANGZHANG"},
      {"了", 1, 255, "LE"},
      {"丂", 1, 255, "YU"},
      {"李王一啊", 0, 255, "LWYA"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPinyin(c.text, c.flags, c.maxLen), c.expected) << "flags " << c.flags;
}

// Names are all the table codes: a surname is spelled as the person's name is said.
TEST(GetPinyin, CommonSurnamesTakeTheirReadingInNames) {
  const struct {
    const char* name;
    const char* fullpy;
  } names[] = {
      {"曾志伟", "ZENGZHIWEI"},
      {"单田芳", "SHANTIANFANG"},
      {"仇英", "QIUYING"},
      {"解缙", "XIEJIN"},
      {"朴树", "PIAOSHU"},
      {"区小华", "OUXIAOHUA"},
      {"查良镛", "ZHALIANGYONG"},
      {"盖叫天", "GEJIAOTIAN"},
      {"翟杰", "ZHAIJIE"},
      {"覃明", "QINMING"},
      {"缪斯", "MIAOSI"},
      {"卜凡", "BUFAN"},
      {"薄一波", "BOYIBO"},
      {"阚丽", "KANLI"},
      {"单單區蓋繆", "SHANSHANOUGEMIAO"},
      {"乐嘉", "YUEJIA"},
      {"樂", "YUE"},  // le before
  };
  for (const auto& n : names) EXPECT_EQ(GetPinyin(n.name, 1, 255), n.fullpy);
  EXPECT_EQ(GetPinyin("曾单仇解朴区查盖翟覃缪", 4, 255), "ZSQXPOZGZQM");
}

TEST(GetPinyin, ByteOutsideTheTableYieldsNoReadingAndIsNeverReadPastTheEnd) {
  // 0xFF is no lead byte of the code page; 0xFE row has no readings.
  EXPECT_EQ(GetPinyin("\xFF\xFF", 2, 255), "?");
  EXPECT_EQ(GetPinyin("\xFE\xA1", 2, 255), "?");
  EXPECT_EQ(GetPinyin("\xFE\xA1", 0, 255), "");
}

}  // namespace

#!/usr/bin/env python3
"""Generates app/pinyin_table.cpp: the syllable number of every GBK double-byte cell.

Readings come from the Unicode Han database (Debian's unicode-data package), one per
character: the customary Mandarin reading (kMandarin), else the first dictionary reading.
A few characters keep the reading the contact book has always used for them (OVERRIDES).

    python3 tools/pinyin/gen_pinyin_table.py [/usr/share/unicode/Unihan_Readings.txt.bz2]
"""
import bz2
import os
import sys
import unicodedata

# The 405 syllables, numbered from 1, in the order the stored tables use.
SYLLABLES = """
a ai an ang ao ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu ca cai can cang
cao ce ceng cha chai chan chang chao che chen cheng chi chong chou chu chuai chuan chuang chui
chun chuo ci cong cou cu
cuan cui cun cuo da dai dan dang dao de deng di dian diao die ding diu dong dou du duan dui dun
duo e en er fa fan fang fei fen feng fu fou ga gai gan gang gao ge ji gen geng gong gou gu gua
guai guan
guang gui gun guo ha hai han hang hao he hei hen heng hong hou hu hua huai huan huang hui hun huo
jia jian jiang qiao jiao jie jin jing jiong jiu ju juan jue jun ka kai kan kang kao ke ken keng
kong kou ku kua kuai
kuan kuang kui kun kuo la lai lan lang lao le lei leng li lia lian liang liao lie lin ling liu
long lou lu luan lue lun luo ma mai man mang mao me mei men meng mi mian miao mie min ming miu mo
mou mu na nai
nan nang nao ne nei nen neng ni nian niang niao nie nin ning niu nong nu nuan nue yao nuo o ou pa
pai pan pang pao pei pen peng pi pian piao pie pin ping po pou pu qi qia qian qiang qie qin qing
qiong qiu qu
quan que qun ran rang rao re ren reng ri rong rou ru ruan rui run ruo sa sai san sang sao se sen
seng sha shai shan shang shao she shen sheng shi shou shu shua shuai shuan shuang shui shun shuo
si song sou su suan sui sun
suo ta tai tan tang tao te teng ti tian tiao tie ting tong tou tu tuan tui tun tuo wa wai wan wang
wei wen weng wo wu xi xia xian xiang xiao xie xin xing xiong xiu xu xuan xue xun ya yan yang ye yi
yin ying
yo yong you yu yuan yue yun za zai zan zang zao ze zei zen zeng zha zhai zhan zhang zhao zhe zhen
zheng zhi zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zong zou zu zuan zui zun zuo
- ei m n dia cen nou
jv qv xv lv nv
""".split()
assert len(SYLLABLES) == 405, len(SYLLABLES)
SYLLABLES[393] = ""  # entry 394 is empty

# Characters whose reading the contact book fixes otherwise than the database's first one.
# The table codes only names: a common surname with several readings takes its reading in
# names (曾 zeng, not ceng, and 乐 yue, not le), in its simplified and traditional forms.
# Surnames whose other reading is as common in given names (能, 蔚) keep the database's
# reading.
OVERRIDES = {
    "行": "hang", "丂": "yu",
    "曾": "zeng", "单": "shan", "單": "shan", "仇": "qiu", "解": "xie", "朴": "piao",
    "区": "ou", "區": "ou", "查": "zha", "盖": "ge", "蓋": "ge", "翟": "zhai", "覃": "qin",
    "缪": "miao", "繆": "miao", "卜": "bu", "薄": "bo", "阚": "kan", "员": "yun", "員": "yun",
    "贠": "yun", "秘": "bi", "召": "shao", "句": "gou", "黑": "he", "隗": "wei", "种": "chong",
    "都": "du", "佴": "nai", "折": "she", "祭": "zhai", "郇": "xun", "洗": "xian", "乜": "nie",
    "宓": "fu", "粘": "nian", "贲": "ben", "賁": "ben", "乐": "yue", "樂": "yue",
}

# Readings spelled differently from the table's syllables.
ALIASES = {"lüe": "lue", "nüe": "nue", "lü": "lv", "nü": "nv", "ng": "n", "hm": "m", "hng": "n",
           "yo": "yo", "lo": "luo", "eh": "e", "ê": "e", "shei": "shui", "zhei": "zhe", "kei": "ke",
           "tei": "te", "den": "deng", "fiao": "diao", "cei": "ce", "lüan": "luan", "nün": "nun"}


def plain(reading):
    """Tone marks off, ü kept as ü for the alias table."""
    out = []
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if unicodedata.category(ch) == "Mn":
            if ch == "\u0308" and out and out[-1] == "u":  # u + diaeresis
                out[-1] = "ü"
            continue
        out.append(ch)
    return "".join(out)


def syllable_number(reading, index):
    s = plain(reading)
    s = ALIASES.get(s, s)
    if "ü" in s:
        s = s.replace("ü", "u") if s[0] in "jqxy" else s.replace("ü", "v")
    return index.get(s, 0)


def load_readings(path):
    best = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("U+"):
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            cp = int(code[2:], 16)
            rank = {"kMandarin": 0, "kHanyuPinlu": 1, "kXHC1983": 2, "kHanyuPinyin": 3, "kTGHZ2013": 4}.get(field)
            if rank is None:
                continue
            if field == "kMandarin":
                reading = value.split()[0]
            elif field == "kHanyuPinlu":
                reading = value.split()[0].split("(")[0]
            else:
                reading = value.split()[0].split(":")[1].split(",")[0]
            if cp not in best or rank < best[cp][0]:
                best[cp] = (rank, reading)
    return {cp: r for cp, (_, r) in best.items()}


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/Unihan_Readings.txt.bz2"
    readings = load_readings(src)
    index = {s: i + 1 for i, s in enumerate(SYLLABLES) if s}
    cells = []
    filled = 0
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            n = 0
            symbol_row = 0xA1 <= lead <= 0xA9 or lead == 0xFE
            user_area = (0xAA <= lead <= 0xAF or 0xF8 <= lead <= 0xFD) and trail >= 0xA1
            if trail != 0x7F and not symbol_row and not user_area:
                try:
                    ch = bytes([lead, trail]).decode("gbk")
                except UnicodeDecodeError:
                    ch = ""
                if len(ch) == 1:
                    if ch in OVERRIDES:
                        n = index[OVERRIDES[ch]]
                    elif ord(ch) in readings:
                        n = syllable_number(readings[ord(ch)], index)
            if n:
                filled += 1
            cells.append(n)
    assert len(cells) == 126 * 191
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "pinyin_table.cpp")
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Generated by tools/pinyin/gen_pinyin_table.py from the Unicode Han database; do not edit.\n")
        f.write('#include "app/pinyin_table.h"\n\n')
        f.write("// %d of %d cells have a reading.\n" % (filled, len(cells)))
        f.write("const unsigned short kPinyinCodeTable[kPinyinCells] = {\n")
        for i in range(0, len(cells), 20):
            f.write("    " + ", ".join(str(c) for c in cells[i:i + 20]) + ",\n")
        f.write("};\n\n")
        f.write("const char* const kPinyinSyllables[kPinyinSyllableCount + 1] = {\n    \"\",\n")
        for i in range(0, 405, 10):
            f.write("    " + " ".join('"%s",' % s for s in SYLLABLES[i:i + 10]) + "\n")
        f.write("};\n")
    print("wrote %s: %d cells with a reading" % (os.path.normpath(out), filled))


if __name__ == "__main__":
    main()

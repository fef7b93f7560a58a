// .xlsx archives for the workbook tests and the fuzzer's seeds: a zip maker (entries
// stored and deflated by turns, as Excel mixes them) and the parts of a small workbook.
#pragma once

#include "platform/core/types.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Builds workbook archives in memory, from the text of the XML parts to the finished bytes. Name
// and text pairs, such as those XlsxParts lists, go through MakeZip, which packs each into a
// TZipEntry and passes the lot to ZipOf for the headers and directory. Entries too large to hold
// as text come from a feed instead, and their results can be handed to ZipOf directly. Nothing is
// shared between calls. The cast here is needed where char8_t is a type of its own, since
// std::string does not take it; the UTF-8 bytes stay as they are.
inline std::string XlsxU8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// An archive's entry as it is stored: its bytes, packed or not, and what they unpack to.
struct TZipEntry {
  std::string Name, Data;
  // Both describe the unpacked bytes, while the packed length is simply Data.size(). Size is 32
  // bits wide, so an entry has to stay below 4 GiB.
  uint32_t Size = 0, Crc = 0;
  bool Packed = false;
};

// Deflates what 'feed' hands out piece by piece (an empty piece ends it), so that an
// entry of hundreds of megabytes is never whole in memory.
template <class TFeed>
TZipEntry PackEntry(const std::string& name, TFeed feed) {
  // crc32 with a null buffer returns the starting checksum, which the pieces then extend one after
  // another.
  TZipEntry e{name, std::string(), 0, static_cast<uint32_t>(crc32(0, Z_NULL, 0)), true};
  z_stream z{};
  // Negative window bits give a raw deflate stream with no zlib header or trailer, which is the
  // form a zip entry holds.
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string buf(1 << 16, '\0');
  for (bool more = true; more;) {
    // The piece has to outlive the inner loop, because next_in points straight into it.
    const std::string piece = feed();
    // The empty piece still goes through deflate once, now with Z_FINISH, to flush what zlib holds
    // back and close the stream. The feed is not called again after it.
    more = !piece.empty();
    e.Size += static_cast<uint32_t>(piece.size());
    e.Crc = static_cast<uint32_t>(
        crc32(e.Crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = static_cast<uInt>(piece.size());
    // A completely filled buffer means that more output may be waiting, so deflate runs again.
    // Space left over shows that this piece is used up or, on the last round, that the stream has
    // ended.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf.data());
      z.avail_out = static_cast<uInt>(buf.size());
      ::deflate(&z, more ? Z_NO_FLUSH : Z_FINISH);
      e.Data.append(buf.data(), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return e;
}

inline TZipEntry PackEntry(const std::string& name, const std::string& text, bool packed) {
  if (!packed)
    return {
        name, text, static_cast<uint32_t>(text.size()),
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()))),
        false};
  // The feed hands out the whole text once and then an empty string. An empty text ends the entry
  // on the first call.
  bool given = false;
  return PackEntry(name, [&] {
    if (given) return std::string();
    given = true;
    return text;
  });
}

// An entry of 'head' (not empty), 'blanks' spaces and 'tail', packed.
inline TZipEntry BlanksEntry(const std::string& name, const std::string& head, size_t blanks, const std::string& tail) {
  const std::string megabyte(1 << 20, ' ');
  // The feed's position between calls. An empty head would be taken for the end of the entry, and
  // the blanks and tail would be lost; an empty tail does no harm, as the end is due there anyway.
  enum { head_, blanks_, end_ } at = head_;
  size_t left = blanks;
  return PackEntry(name, [&]() -> std::string {
    switch (at) {
      case head_: at = blanks_; return head;
      case blanks_:
        if (left > 0) {
          // With 2.5 MiB of blanks the calls return 1 MiB, 1 MiB and 0.5 MiB, and the next one
          // moves on to the tail. With no blanks the tail follows the head at once.
          const size_t n = std::min(left, megabyte.size());
          left -= n;
          return n == megabyte.size() ? megabyte : megabyte.substr(0, n);
        }
        at = end_;
        return tail;
      default: return std::string();
    }
  });
}

// Writes each entry's local header and data to 'out' while collecting its directory record in
// 'central', which can only follow once all the data is placed. No entries at all gives just the
// 22-byte end record.
inline std::vector<Byte> ZipOf(const std::vector<TZipEntry>& entries) {
  std::vector<Byte> out, central;
  // Zip numbers are little-endian, so the low byte goes first: 0x04034B50 comes out as 50 4B 03
  // 04. Higher bits are dropped, which limits name lengths and the entry count to 65535.
  auto put16 = [](std::vector<Byte>& v, unsigned x) {
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
  };
  auto put32 = [&](std::vector<Byte>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
  };
  for (const TZipEntry& e : entries) {
    const std::string& name = e.Name;
    // Taken before the header is written, since the directory record must point at the header and
    // not at the data.
    uint32_t offset = static_cast<uint32_t>(out.size());
    put32(out, 0x04034B50);
    put16(out, 20);
    put16(out, 0);
    // Method 8 is deflate and 0 is stored. It has to agree with how Data was made, and the
    // directory record below repeats it.
    put16(out, e.Packed ? 8 : 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, e.Crc);
    // The packed size comes first, then the unpacked one; for a stored entry they are equal.
    put32(out, e.Data.size());
    put32(out, e.Size);
    put16(out, name.size());
    put16(out, 0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), e.Data.begin(), e.Data.end());
    put32(central, 0x02014B50);
    put16(central, 20);
    put16(central, 20);
    put16(central, 0);
    put16(central, e.Packed ? 8 : 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, e.Crc);
    put32(central, e.Data.size());
    put32(central, e.Size);
    put16(central, name.size());
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    central.insert(central.end(), name.begin(), name.end());
  }
  // Where the directory starts. It must be read before 'central' is appended, as the end record
  // leads readers to the directory by this offset.
  uint32_t cdOffset = static_cast<uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  // The count is written twice: entries on this disk and entries in total, the same for an archive
  // in one piece.
  put16(out, entries.size());
  put16(out, entries.size());
  put32(out, central.size());
  put32(out, cdOffset);
  put16(out, 0);
  return out;
}

// A zip archive as Excel writes one: some entries stored, some deflated.
inline std::vector<Byte> MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<TZipEntry> packed;
  int i = 0;
  // Even positions are stored and odd ones deflated, so inserting or moving a part changes how
  // those after it are packed.
  for (const auto& [name, text] : entries) packed.push_back(PackEntry(name, text, (i++ % 2) == 1));
  return ZipOf(packed);
}

// The workbook's sheets mix a chart sheet in between two worksheets, and their sheetId values run
// 1, 3, 2. The second worksheet's target is absolute and contains "..", resolving to
// xl/worksheets/sheet2.xml. Among the shared strings, index 2 is split into two runs with a
// phonetic reading beside them, and index 4 is empty.
inline std::vector<std::pair<std::string, std::string>> XlsxParts() {
  // In the first sheet some positions are implied: the cells after A2 without a reference are B2
  // and C2, and the row without a number is row 3. The dimension says A1:D4 though cells reach
  // AE12. A cell's s counts into cellXfs, not cellStyleXfs: s="1" leads to the custom format 164,
  // under which 45418 is 2024-05-06.
  return {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
      {"_rels/.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
      {"xl/workbook.xml",
       XlsxU8(
           u8R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr/><sheets><sheet name="塔维智能电话本" sheetId="1" r:id="rId1"/><sheet name="Chart" sheetId="3" r:id="rId9"/><sheet name="第二页 &amp; more" sheetId="2" r:id="rId2"/></sheets></workbook>)")},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
          <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
          <Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/../worksheets/sheet2.xml"/>
          <Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.xml"/>
          <Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
          <Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
        </Relationships>)"},
      {"xl/sharedStrings.xml",
       XlsxU8(u8R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="5" uniqueCount="5">
          <si><t>姓名</t></si>
          <si><t xml:space="preserve"> 张三 </t></si>
          <si><r><rPr><b/></rPr><t>王</t></r><r><t>五</t></r><rPh sb="0" eb="1"><t>wang</t></rPh></si>
          <si><t>a &lt;b&gt; &amp; &#20013;&#x6587; line_x000D_
two</t></si>
          <si><t/></si>
        </sst>)")},
      {"xl/styles.xml",
       R"(<styleSheet><numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy/m/d;@"/></numFmts>
          <cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
          <cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"><alignment/></xf><xf numFmtId="49"/></cellXfs></styleSheet>)"},
      {"xl/worksheets/sheet1.xml",
       XlsxU8(
           u8R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:D4"/><sheetData>
          <row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>号码1</t></is></c></row>
          <row r="2" spans="1:4"><c r="A2" t="s"><v>1</v></c><c t="n"><v>13800138000</v></c><c><v>-1.25E2</v></c><c r="E2" t="b"><v>1</v></c></row>
          <row><c r="A3" t="s"><v>2</v></c><c r="C3" s="1"><v>45418</v></c><c r="D3" s="2"><v>45418.5</v></c><c r="F3" t="str"><f>A1</f><v>公式</v></c></row>
          <row r="12"><c r="AB12" t="s"><v>3</v></c><c r="AC12" t="s"><v>4</v></c><c r="AD12"/><c r="AE12" s="3"><v>7</v></c></row>
        </sheetData></worksheet>)")},
      {"xl/worksheets/sheet2.xml",
       R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>)"},
  };
}

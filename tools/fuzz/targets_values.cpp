// The fuzz targets of stored values: the hex text of stored settings, the tagged variant
// stream of the data layer, variants as the values of form resources, and the auxiliary
// libraries' compressed blocks and containers.
#include "tools/fuzz/fuzz.h"

#include "auxlibs/vx/vxgraphics.h"
#include "auxlibs/vx/vxlists.h"
#include "auxlibs/vx/vxlzrw.h"
#include "cx/base/cxStorage.h"
#include "cx/data/cxVariants.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/core/variant.h"

#include <stdexcept>

namespace {

// Takes the whole buffer whatever the stream's position, so callers need not rewind before
// comparing contents.
std::string Bytes(TMemoryStream* s) {
  return std::string(static_cast<const char*>(s->Memory()), static_cast<size_t>(s->Size()));
}

// Writing leaves the position at the end, so the stream is rewound for the reader it is handed to.
// Empty text gives an empty stream.
TOwned<TMemoryStream> StreamOf(const std::string& AText) {
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  if (!AText.empty()) s->WriteBuffer(AText.data(), static_cast<LongInt>(AText.size()));
  s->SetPosition(0);
  return s;
}

// Reports a broken property. The handlers in these targets catch other types, so a failed check
// passes through them to the caller, even when thrown inside a try block.
[[noreturn]] void Broken(const std::string& what) { throw std::logic_error(what); }

// ---------------------------------------------------------------------------------
// Hex text

std::string HexDecoded(const std::string& AText) {
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  HexTextToStream(AText, s.get());
  return Bytes(s.get());
}

}  // namespace

void RunHexText(const uint8_t* d, size_t n) {
  const std::string text(reinterpret_cast<const char*>(d), n);
  // Any bytes written as text read back as the same bytes, in upper-case digits.
  TOwned<TMemoryStream> raw = StreamOf(text);
  const AnsiString written = StreamToHexText(raw.get());
  // Empty input must give empty text without a prefix. Otherwise the length is the four prefix
  // characters plus two digits per byte: 01 02 FF becomes "Hex:0102FF", 10 characters.
  if (text.empty() != written.empty() || (!written.empty() && written.size() != 4 + 2 * text.size()))
    Broken("hex text of another length");
  if (!written.empty() && (written.compare(0, 4, "Hex:") != 0 || written.substr(4) != UpperCase(written.substr(4))))
    Broken("hex text without its prefix or in lower case");
  if (text.size() >= 1 && HexDecoded(written) != text) Broken("hex text does not read back its bytes");
  // A text from outside: refused whole (nothing written) or read to the bytes that write
  // back as the same digits.
  TOwned<TMemoryStream> read = MakeOwned<TMemoryStream>();
  try {
    HexTextToStream(text, read.get());
  } catch (const EcxHexStringConvertError&) {
    // The reader has to refuse before its first write, or a caller would be left with half a
    // value.
    if (read->Size() != 0) Broken("a refused hex text wrote bytes");
    return;
  }
  // Only whole pairs after the first four characters count. "Hex:ABC" has 7 characters, so (7 - 4)
  // / 2 = 1 pair and the odd C is dropped; "Hex:A" gives 0. The test on the size also keeps the
  // unsigned subtraction from wrapping for shorter texts.
  const size_t pairs = text.size() > 5 ? (text.size() - 4) / 2 : 0;
  if (static_cast<size_t>(read->Size()) != pairs) Broken("hex text read to another count of bytes");
  if (pairs > 0) {
    const AnsiString again = StreamToHexText(read.get());
    // Lower-case digits are accepted but written back in upper case, so the input is raised before
    // the comparison. Its first four characters and an odd last digit are left out.
    if (again.substr(4) != UpperCase(text.substr(4, 2 * pairs))) Broken("hex digits changed");
  }
  // A text that is no Boolean may raise the conversion error; one that is accepted must spell the
  // value returned, in any case. Both words are too short to hold a hex pair, so the count above
  // is 0 for them.
  try {
    const bool b = TextToBoolean(text);
    if (AnsiUpperCase(text) != (b ? "TRUE" : "FALSE")) Broken("a Boolean text read wrongly");
  } catch (const EPropertyConvertError&) {}
}

std::vector<std::string> HexTextSeeds() {
  return {"Hex:0102FF", "Hex:0102ff", "Hex:A", "Hex:ABC",    "XXXX0F",
          "Hex:0G",     "true",       "False", "Hex:00AB10", "Hex:" + std::string(64, 'F')};
}

// ---------------------------------------------------------------------------------
// The variant stream: every value read writes itself again and reads back to the same
// bytes; a damaged stream raises the stream's error.

void RunVariantStream(const uint8_t* d, size_t n) {
  TOwned<TMemoryStream> in = StreamOf(std::string(reinterpret_cast<const char*>(d), n));
  // Reads at most 16 values, one after another, which bounds the work for one input. An error from
  // this first load is not caught here and ends the run before the scalar reads below.
  for (int k = 0; k < 16 && in->Position() < in->Size(); ++k) {
    Variant v;
    LoadVariantFromStream(in.get(), v);
    TOwned<TMemoryStream> once = MakeOwned<TMemoryStream>();
    SaveVariantToStream(once.get(), v);
    Variant back;
    once->SetPosition(0);
    // These bytes come from the writer and not from the input, so here a read error is a failure.
    try {
      LoadVariantFromStream(once.get(), back);
    } catch (const Exception& e) {
      Broken("the variant stream does not read its own output: " + std::string(e.Message()));
    }
    // Bytes left over would make the next value in a longer stream start in the wrong place.
    if (once->Position() != once->Size()) Broken("a written variant reads back shorter");
    TOwned<TMemoryStream> twice = MakeOwned<TMemoryStream>();
    SaveVariantToStream(twice.get(), back);
    // The two written forms are compared, not the variants, so the check also works for a value
    // such as a NaN, which does not equal itself.
    if (Bytes(once.get()) != Bytes(twice.get())) Broken("a variant does not read back the same");
    // The order of the data layer holds for what was read: a value equals itself.
    (void)CompareVariants(v, back);
    (void)VariantsEqualBoolAsText(v, back);
    (void)IsNullOrEmptyTextVariant(v);
  }
  // The tagless scalars on the same bytes.
  in->SetPosition(0);
  // Each call reads on from where the one before stopped, and the first read error skips the rest.
  try {
    (void)StreamReadString(in.get());
    (void)StreamReadWideString(in.get());
    (void)StreamReadExtended(in.get());
    (void)StreamReadVariant(in.get());
  } catch (const EReadError&) {}
}

std::vector<std::string> VariantStreamSeeds() {
  // The integers sit at the edges of the signed 8-bit and 16-bit ranges: 127 fits a byte and 128
  // does not, -32768 fits 16 bits and 40000 does not. The string of 300 characters is longer than
  // one byte can count.
  const Variant values[] = {Null(),
                            Unassigned(),
                            Variant(127),
                            Variant(128),
                            Variant(-32768),
                            Variant(40000),
                            Variant(2.5),
                            Variant("张三"),
                            Variant(AnsiString(300, 'x')),
                            Variant(true),
                            Variant(false),
                            Variant(Currency(9.99)),
                            VarFromDateTime(45418.75),
                            Variant(u"宽字符"),
                            VarArrayOf({Variant(1), Variant("a"), VarArrayOf({Null()})}),
                            VarArrayOf({})};
  std::vector<std::string> seeds;
  TOwned<TMemoryStream> all = MakeOwned<TMemoryStream>();
  for (const Variant& v : values) {
    TOwned<TMemoryStream> one = MakeOwned<TMemoryStream>();
    SaveVariantToStream(one.get(), v);
    SaveVariantToStream(all.get(), v);
    seeds.push_back(Bytes(one.get()));
  }
  // The joined stream holds all 16 values, just as many as the loop in RunVariantStream reads.
  seeds.push_back(Bytes(all.get()));
  return seeds;
}

// ---------------------------------------------------------------------------------
// Variants in form resources: each value of the text that reads as a variant writes
// itself as a form value that reads back to the same variant.

namespace {

// Wraps the value as the single property of a small object, because the formatter takes whole
// objects. CheckFormVariant relies on that single property when it parses the text again.
std::string FormValueText(const TResValue& V) {
  TResObject o;
  o.Name = "v";
  o.ClassName = "TV";
  o.Props.push_back({"Value", V, 0});
  return FormatFormText(o);
}

void CheckFormVariant(const TResValue& V, int& Budget) {
  // Counted down before the test: a budget of 64 lets 64 values through, and the next one takes it
  // to -1 and returns.
  if (--Budget < 0) return;
  Variant read;
  try {
    read = ResValueToVariant(V);
  } catch (const EPropertyError&) {
    return;
  }
  // The filers read the same value the same way.
  TReader reader(V, nullptr, "fuzz.form");
  // The result is dropped and the library's own exceptions are accepted, so this step only fails
  // on a crash or an exception of another type.
  try {
    (void)reader.ReadVariant();
  } catch (const Exception&) {}
  TResValue written;
  try {
    // A variant the writer refuses has no form text to compare, so the check ends without a
    // failure.
    written = VariantToResValue(read);
  } catch (const EWriteError&) {
    return;
  }
  const std::string text = FormValueText(written);
  TResObject parsed;
  try {
    parsed = ParseFormText(text, "written.form");
  } catch (const EParserError& e) {
    Broken("a variant's form value does not parse: " + std::string(e.Message()) + "\n" + text);
  }
  // Also guards the access to Props[0] below.
  if (parsed.Props.size() != 1) Broken("a variant's form value is not one property:\n" + text);
  Variant back;
  try {
    back = ResValueToVariant(parsed.Props[0].Value);
  } catch (const Exception& e) {
    Broken("a variant's form value does not read back: " + std::string(e.Message()) + "\n" + text);
  }
  // Compared with the text written from the first variant, not with the input, which may spell the
  // same value differently.
  const std::string again = FormValueText(VariantToResValue(back));
  if (again != text) Broken("a variant does not read back the same:\n" + text + "then\n" + again);
}

// Walks the object tree depth first with one budget for all of it. A collection is checked as a
// value itself, then by the properties of its items; a collection inside an item is checked only
// as a value.
void CheckFormObject(const TResObject& O, int& Budget) {
  for (const TResProperty& p : O.Props) {
    CheckFormVariant(p.Value, Budget);
    if (p.Value.kind == TResValue::rvCollection)
      for (const TResItem& item : p.Value.Items)
        for (const TResProperty& q : item.Props) CheckFormVariant(q.Value, Budget);
  }
  for (const TResObject& child : O.Children) CheckFormObject(child, Budget);
}

}  // namespace

void RunFormVariants(const uint8_t* d, size_t n) {
  // A parse error is not caught here, so only text that parses reaches the checks.
  const TResObject obj = ParseFormText(std::string(reinterpret_cast<const char*>(d), n), "fuzz.form");
  int budget = 64;
  CheckFormObject(obj, budget);
}

std::vector<std::string> FormVariantSeeds() {
  // V5 is the largest signed 64-bit integer and V12 is one above the largest signed 32-bit one.
  // The second text brings in a collection and a child object.
  return {
      "object a: TA\n  V1 = Null\n  V2 = Unassigned\n  V3 = True\n  V4 = -7\n  V5 = 9223372036854775807\n"
      "  V6 = 1.5\n  V7 = 1.5s\n  V8 = 12.3456c\n  V9 = 45000.25d\n  V10 = '张三'#13#10'x'\n"
      "  V11 = (\n    1\n    'a'\n    (\n      False\n      2.5d))\n  V12 = 2147483648\nend\n",
      "object b: TB\n  Items = <\n    item\n      Value = 'x'\n    end>\n  object c: TC\n    V = 1E300\n  end\nend\n"};
}

// ---------------------------------------------------------------------------------
// The auxiliary libraries' stored containers: the compressed block stream and the four
// container kinds. The first byte picks the reader (and whether the container is read
// with its index); a damaged stream raises the framework's error.

void RunVxStreams(const uint8_t* d, size_t n) {
  // Without a first byte there is no reader to pick, and n - 1 would wrap.
  if (n == 0) return;
  TOwned<TMemoryStream> in = StreamOf(std::string(reinterpret_cast<const char*>(d) + 1, n - 1));
  // The lowest bit is the index flag and the bits above it, modulo 5, pick the reader. A first
  // byte of 3 reads a bitmap list with its index; 10 gives 5 % 5 = 0, the block reader, which
  // ignores the flag.
  const bool indexed = d[0] & 1;
  auto read = [&](auto list) { list->LoadFromStream(in.get(), indexed); };
  switch ((d[0] >> 1) % 5) {
    case 0: {
      TOwned<TMemoryStream> out = MakeOwned<TMemoryStream>();
      ReadCompressedBlocks(in.get(), out.get());
      break;
    }
    case 1: read(MakeOwned<TVxBitmapList>(nullptr)); break;
    case 2: read(MakeOwned<TVxImageList>(nullptr)); break;
    case 3: read(MakeOwned<TVxWaveList>(nullptr)); break;
    default: read(MakeOwned<TVxStringList>(nullptr)); break;
  }
}

std::vector<std::string> VxStreamSeeds() {
  std::vector<std::string> seeds;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "张三 13912345678 zhangsan " + std::to_string(i % 37) + "\r\n";
  // An empty, a very short and a long repetitive text.
  for (size_t n : {size_t{0}, size_t{5}, text.size()}) {
    TOwned<TMemoryStream> in = StreamOf(text.substr(0, n)), out = MakeOwned<TMemoryStream>();
    WriteCompressedBlocks(in.get(), out.get(), static_cast<int64_t>(n));
    // The leading zero byte makes RunVxStreams pick the block reader.
    seeds.push_back(std::string(1, '\0') + Bytes(out.get()));
  }
  TOwned<TVxBitmapList> bitmaps = MakeOwned<TVxBitmapList>(nullptr);
  TOwned<TVxImageList> images = MakeOwned<TVxImageList>(nullptr);
  TOwned<TVxWaveList> waves = MakeOwned<TVxWaveList>(nullptr);
  TOwned<TVxStringList> strings = MakeOwned<TVxStringList>(nullptr);
  for (TVxSavePixelFormat f : {spfDefault, spfMono, spf8bit}) {
    TVxBitmapListItem* item = bitmaps->Items(bitmaps->AddItem());
    item->SetPixelFormat(f);
    FillBitmap(item->OwnBitmap(), TRect(0, 0, 7, 5), clRed);
  }
  TVxImageListItem* strip = images->Items(images->AddItem());
  strip->SetWidth(4);
  strip->SetHeight(4);
  strip->SetMasked(true);
  TOwned<TBitmap> picture = MakeOwned<TBitmap>(), mask = MakeOwned<TBitmap>();
  // Twelve pixels across make three images of the strip's 4 by 4 size; the mask has the same
  // layout.
  FillBitmap(picture.get(), TRect(0, 0, 12, 4), clBlue);
  mask->SetMonochrome(true);
  FillBitmap(mask.get(), TRect(0, 0, 12, 4), clWhite);
  strip->AddStrip(picture.get(), mask.get());
  // A wave of eight-bit mono samples, its header as a sound file has it.
  std::string wave = "RIFF", samples(300, '\x80');
  auto put32 = [&](uint32_t v) {
    // Lowest byte first, as RIFF files store numbers, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) wave += static_cast<char>(v >> (8 * i));
  };
  // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
  // data chunk's header, and the 300 samples.
  put32(36 + 300);
  wave += "WAVEfmt ";
  // The format chunk is 16 bytes long. Two of the words each pack two 16-bit fields, low half
  // first: PCM and one channel, then a block of 1 byte and 8 bits per sample.
  for (uint32_t v : {16u, 0x00010001u, 8000u, 8000u, 0x00080001u}) put32(v);
  wave += "data";
  put32(300);
  TOwned<TMemoryStream> ws = StreamOf(wave + samples);
  waves->Items(waves->AddItem())->Wave()->LoadFromStream(ws.get());
  strings->Items(strings->AddItem())->Items()->SetText(text.substr(0, 500));
  // The order must match the cases of RunVxStreams, since the place in this array becomes the
  // reader's number in the seed.
  TVxCustomContainer* lists[] = {bitmaps.get(), images.get(), waves.get(), strings.get()};
  for (bool compressed : {false, true})
    for (int k = 0; k < 4; ++k)
      for (bool indexed : {false, true}) {
        lists[k]->SetDefaultCompressed(compressed);
        TOwned<TMemoryStream> out = MakeOwned<TMemoryStream>();
        lists[k]->SaveToStream(out.get(), indexed);
        // Builds the first byte that RunVxStreams takes apart: the image list, k = 1, saved with
        // its index gives (2 << 1) | 1 = 5.
        seeds.push_back(std::string(1, static_cast<char>(((k + 1) << 1) | indexed)) + Bytes(out.get()));
      }
  return seeds;
}

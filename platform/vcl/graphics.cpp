// Colours, cursors and character sets by name; fonts, pens and brushes with their
// shared GDI handles.
#include "platform/vcl/graphics.h"
#include "platform/vcl/graphics_internal.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Turns colours, cursors and character sets into names and back, and gives fonts, pens and brushes
// their GDI handles through one shared pool. A font, pen or brush object holds a counted pointer
// to a settings record, and objects with equal settings hold the same record. A setter never edits
// that record: it copies the settings, changes the copy, looks up or adds the matching record, and
// then drops the old one. The GDI handle is made on the first Handle() call, kept in the record
// for its other users, and deleted when the last reference goes. Font colour and pen mode stay in
// the objects themselves.
const char* const SNoCanvasHandle = "Canvas does not allow drawing";
const char* const SInvalidBitmap = "Bitmap image is not valid";
const char* const SInvalidIcon = "Icon image is not valid";
const char* const SInvalidMetafile = "Metafile is not valid";
const char* const SChangeIconSize = "Cannot change the size of an icon";
const char* const SScanLine = "Scan line index out of range";
// The dot is part of the text, so the argument is the extension without it.
const char* const SUnknownExtension = "Unknown picture file extension (.%s)";
const char* const SResNotFound = "Resource %s not found";

// ---------------------------------------------------------------------------------
// Names

namespace {

// One value and its name. The tables are searched in order in both directions, so the order of the
// entries decides which name wins when two share a value.
struct TIdent {
  int32_t Value;
  const char* Name;
};

// The first name of a value is the one a value is written with.
const TIdent kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    // Older names, read but never written.
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

// crSize stands after crSizeAll, so if the two have the same value, that value is written as
// crSizeAll while both names can still be read.
const TIdent kCursors[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},     {crSize, "crSize"},
};

const TIdent kCharsets[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},
    {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
    {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},
    {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
    {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"},
    {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},
    {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},
    {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
};

// Finds the first entry with this value. When there is none it returns false and leaves ident as
// it was, which the ...ToString functions use to fall back to a number.
template <size_t N>
bool ToIdent(const TIdent (&table)[N], int32_t value, AnsiString& ident) {
  for (const TIdent& t : table)
    if (t.Value == value) {
      ident = t.Name;
      return true;
    }
  return false;
}

// The reverse search, which ignores case, so "CLRED" finds clRed. On failure value is not written,
// so a caller may read it only after a true result.
template <size_t N>
bool FromIdent(const TIdent (&table)[N], const AnsiString& ident, int32_t& value) {
  for (const TIdent& t : table)
    if (SameText(ident, t.Name)) {
      value = t.Value;
      return true;
    }
  return false;
}

}  // namespace

// A negative colour is a system colour whose index is in the low byte: 0x80000005 as a signed
// value is below zero and asks GetSysColor for index 5. Other values are returned unchanged.
TColor ColorToRGB(TColor Color) {
  if (Color < 0) return static_cast<TColor>(GetSysColor(Color & 0xFF));
  return Color;
}

bool ColorToIdent(int32_t Color, AnsiString& Ident) { return ToIdent(kColors, Color, Ident); }
bool IdentToColor(const AnsiString& Ident, int32_t& Color) { return FromIdent(kColors, Ident, Color); }

AnsiString ColorToString(TColor Color) {
  AnsiString s;
  if (ColorToIdent(Color, s)) return s;
  // The cast makes the digits those of the unsigned bit pattern, so a negative value without a
  // name also gives eight hex digits. A colour 0x00123456 without a name gives "$00123456".
  return "$" + IntToHex(static_cast<uint32_t>(Color), 8);
}

// Names are tried first; other text goes to StrToInt, which is what reads back the "$" form
// ColorToString writes.
TColor StringToColor(const AnsiString& S) {
  int32_t c;
  if (IdentToColor(S, c)) return c;
  return StrToInt(S);
}

void GetColorValues(const TEvent<void(const AnsiString& S)>& Proc) {
  if (!Proc) return;
  // The two older names are left out, so the list offers only names that a colour can be written
  // with.
  for (const TIdent& t : kColors)
    if (std::strcmp(t.Name, "clLtGray") != 0 && std::strcmp(t.Name, "clDkGray") != 0) Proc(t.Name);
}

bool CharsetToIdent(int32_t Charset, AnsiString& Ident) { return ToIdent(kCharsets, Charset, Ident); }
bool IdentToCharset(const AnsiString& Ident, int32_t& Charset) { return FromIdent(kCharsets, Ident, Charset); }

bool CursorToIdent(int32_t Cursor, AnsiString& Ident) { return ToIdent(kCursors, Cursor, Ident); }
bool IdentToCursor(const AnsiString& Ident, int32_t& Cursor) { return FromIdent(kCursors, Ident, Cursor); }

AnsiString CursorToString(TCursor Cursor) {
  AnsiString s;
  if (CursorToIdent(Cursor, s)) return s;
  return IntToStr(Cursor);
}

TCursor StringToCursor(const AnsiString& S) {
  int32_t c;
  if (IdentToCursor(S, c)) return static_cast<TCursor>(c);
  return static_cast<TCursor>(StrToInt(S));
}

void graphics_detail::RegisterIdents() {
  auto reg = [](const auto& table) {
    // Each call passes a list of one entry, because the tables are plain arrays of different
    // lengths rather than the list the function takes.
    for (const TIdent& t : table) RegisterIntegerConsts({{t.Name, t.Value}});
  };
  reg(kColors);
  reg(kCursors);
  reg(kCharsets);
}

// ---------------------------------------------------------------------------------
// Shared handles

enum class TResKind { Font, Pen, Brush };

// The settings of one font, pen or brush together with its GDI handle and the number of objects
// using it. It also serves as a search key: Acquire compares a key with the pooled records and
// copies it when a new record is needed. Once pooled, the settings must not be edited in place,
// since other objects may share them.
struct TGraphicsResource {
  TResKind Kind = TResKind::Font;
  // Counts the objects that hold this record. The value in a key has no meaning, and Acquire sets
  // it to zero in a new record.
  int Refs = 0;
  // Null until a Handle() method first needs it, unless it was adopted. For a record that is not
  // adopted it is no part of the comparison, so a key with no handle still matches a record that
  // has one.
  HGDIOBJ Handle = nullptr;
  bool Adopted = false;  // the handle came from outside; it is part of the identity
  // Fonts
  int Height = 0;
  TFontPitch Pitch = fpDefault;
  uint64_t StyleMask = 0;
  TFontCharset Charset = DEFAULT_CHARSET;
  AnsiString Name;
  // Pens and brushes
  TColor Color = 0;
  int Width = 1;
  TPenStyle PenStyle = psSolid;
  TBrushStyle BrushStyle = bsSolid;
  // Not owned: Release deletes the GDI handle and this record, but not the bitmap. Two brushes
  // match only if they point at the same bitmap object; its contents are not compared.
  TBitmap* Bitmap = nullptr;

  // Compares only the fields that matter to the kind. An adopted record never equals one that is
  // not, even when all the settings agree, because the adopted handle may have properties the
  // settings do not describe.
  bool SameAs(const TGraphicsResource& o) const {
    if (Kind != o.Kind || Adopted != o.Adopted || (Adopted && Handle != o.Handle)) return false;
    switch (Kind) {
      case TResKind::Font:
        return Height == o.Height && Pitch == o.Pitch && StyleMask == o.StyleMask && Charset == o.Charset &&
               Name == o.Name;
      case TResKind::Pen: return Color == o.Color && Width == o.Width && PenStyle == o.PenStyle;
      case TResKind::Brush: return Color == o.Color && BrushStyle == o.BrushStyle && Bitmap == o.Bitmap;
    }
    return false;
  }
};

namespace {

// Lives for the whole program: handles may still be in use while statics go away.
std::vector<std::unique_ptr<TGraphicsResource>>& Resources() {
  // The records are held by pointer so that their addresses stay the same when the vector grows or
  // another record is erased; the graphics objects keep those addresses in resource_.
  static auto* list = new std::vector<std::unique_ptr<TGraphicsResource>>();
  return *list;
}

// Returns the pooled record for key, adding one if needed, and counts one reference that the
// caller must give back with Release. The search is linear over all kinds of resources.
TGraphicsResource* Acquire(const TGraphicsResource& key) {
  auto& list = Resources();
  TGraphicsResource* r = nullptr;
  for (auto& p : list)
    if (p->SameAs(key)) {
      r = p.get();
      break;
    }
  // A handle adopted twice, or adopted from another object, is one resource: two would
  // delete it twice.
  if (!r && key.Adopted)
    for (auto& p : list)
      if (p->Handle == key.Handle) {
        r = p.get();
        break;
      }
  if (!r) {
    list.push_back(std::make_unique<TGraphicsResource>(key));
    r = list.back().get();
    // The key may be a copy of a live record, as it is in Rebind, and would bring that record's
    // count along.
    r->Refs = 0;
    // A handle copied in with the key would belong to another record and be deleted twice; a null
    // one makes Handle() create its own.
    if (!r->Adopted) r->Handle = nullptr;
  }
  ++r->Refs;
  return r;
}

// Gives back one reference; null is accepted. The last one deletes the GDI handle, adopted or made
// here, and then destroys the record, so neither r nor a handle taken from it may be used
// afterwards.
void Release(TGraphicsResource* r) {
  if (!r || --r->Refs > 0) return;
  if (r->Handle) DeleteObject(r->Handle);
  auto& list = Resources();
  list.erase(std::find_if(list.begin(), list.end(), [r](auto& p) { return p.get() == r; }));
}

// A new resource differing from the current one by change(); null when nothing differs.
template <class F>
TGraphicsResource* Rebind(TGraphicsResource*& current, F change) {
  // Working on a copy leaves the other objects that share the current record unaffected by the
  // change.
  TGraphicsResource key = *current;
  key.Adopted = false;
  key.Handle = nullptr;
  change(key);
  // An adopted record is replaced even if change() did nothing. SetHandle relies on this: with a
  // null handle it passes an empty change, which swaps the adopted handle for one to be built from
  // the same settings.
  if (!current->Adopted && key.SameAs(*current)) return nullptr;
  // The new record is acquired before the old one is released, so current points at a live record
  // throughout, even if adding the new one throws.
  TGraphicsResource* r = Acquire(key);
  Release(current);
  current = r;
  return r;
}

TGraphicsResource DefaultFont() {
  TGraphicsResource r;
  r.Kind = TResKind::Font;
  // 8 points at 96 pixels per inch: 8 * 96 / 72 = 10.67, rounded to 11 and negated to -11. A
  // negative height asks GDI for the character height rather than the cell height.
  r.Height = -MulDiv(8, 96, 72);
  r.Name = "MS Sans Serif";
  r.Charset = DEFAULT_CHARSET;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------
// TGraphicsObject

TGraphicsObject::~TGraphicsObject() { Release(resource_); }

// Called once the new state is in place, so a handler that reads the object sees the new values.
void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// Takes over the source's record, adopted handle included, without copying any settings. It
// returns false when both already share one record, which also covers assigning an object to
// itself.
bool TGraphicsObject::Share(TGraphicsObject* Source) {
  if (Source->resource_ == resource_) return false;
  ++Source->resource_->Refs;
  Release(resource_);
  resource_ = Source->resource_;
  return true;
}

// The common path of the setters: Rebind returns null when the settings end up equal, and then
// OnChange is not raised.
template <class F>
void TGraphicsObject::Modify(F change) {
  if (Rebind(resource_, change)) TGraphicsObject::Changed();
}

// ---------------------------------------------------------------------------------
// TFont

TFont::TFont() { resource_ = Acquire(DefaultFont()); }

void TFont::Assign(TPersistent* Source) {
  auto* src = OwnClassOrCast<TFont>(Source);
  if (!src) {
    TGraphicsObject::Assign(Source);
    return;
  }
  // This brings the source's height in pixels as well, which is corrected below if the two
  // resolutions differ. State kept outside the record, such as the colour, has to be copied
  // separately.
  bool changed = Share(src);
  if (color_ != src->color_) {
    color_ = src->color_;
    changed = true;
  }
  // Fonts of different resolutions keep the point size.
  if (pixelsPerInch_ != src->pixelsPerInch_) {
    // The source's size is worked out at its own resolution and turned into a height at this one,
    // whose pixelsPerInch_ is kept. A source of height -11 at 96 has size 8, which at 120 becomes
    // height -13.
    int h = HeightOfSize(src->Size(), pixelsPerInch_);
    if (h != resource_->Height) Rebind(resource_, [h](TGraphicsResource& k) { k.Height = h; });
  }
  if (changed) Changed();
}

namespace {

// A height a font is drawn at: beyond kMaxFontHeight either way, that one, so that what
// is read from a form or set by a caller stays a height the text is drawn and measured at.
int DrawableHeight(int64_t Height) {
  // The parameter is 64 bits wide so that a large intermediate result is clamped before it is
  // narrowed to int.
  return static_cast<int>(std::clamp<int64_t>(Height, -kMaxFontHeight, kMaxFontHeight));
}

}  // namespace

int TFont::HeightOfSize(int Size, int PixelsPerInch) {
  // -MulDiv(Size, PixelsPerInch, 72), halves away from zero, without its overflow.
  const int64_t n = -static_cast<int64_t>(Size) * PixelsPerInch;
  // Division truncates towards zero, so half the divisor is added on the side of the sign first.
  // Size 8 at 96 gives n = -768, then -804 / 72 = -11; size 3 at 108 gives -324, exactly -4.5, and
  // becomes -5.
  return DrawableHeight((n >= 0 ? n + 36 : n - 36) / 72);
}

// Creates the font on first use and keeps it in the shared record, so other fonts with the same
// settings get the same handle. The record owns it: callers must not delete it, and it may be gone
// once this font changes its settings or is destroyed.
HFONT TFont::Handle() {
  if (!resource_->Handle) {
    LOGFONTA lf{};
    lf.lfHeight = resource_->Height;
    TFontStyles st = TFontStyles::FromMask(resource_->StyleMask);
    lf.lfWeight = st.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = st.Contains(fsItalic);
    lf.lfUnderline = st.Contains(fsUnderline);
    lf.lfStrikeOut = st.Contains(fsStrikeOut);
    lf.lfCharSet = resource_->Charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = resource_->Pitch == fpVariable ? VARIABLE_PITCH
                          : resource_->Pitch == fpFixed  ? FIXED_PITCH
                                                         : DEFAULT_PITCH;
    // Only the face passed to GDI is replaced; Name() still returns "Default".
    AnsiString face = SameText(resource_->Name, "Default") ? AnsiString("MS Sans Serif") : resource_->Name;
    // Cut to the field without splitting a double-byte character.
    size_t n = 0;
    while (n < face.size()) {
      // A lead byte is taken together with the byte after it. With 30 bytes copied, a double-byte
      // character would need 32 where 31 fit, so the loop stops at 30. A lead byte that ends the
      // name counts as one.
      size_t step = IsDBCSLeadByte(static_cast<unsigned char>(face[n])) && n + 1 < face.size() ? 2 : 1;
      if (n + step > LF_FACESIZE - 1) break;
      n += step;
    }
    // No terminator is copied; the structure was zeroed and at least its last byte stays zero.
    std::memcpy(lf.lfFaceName, face.data(), n);
    resource_->Handle = CreateFontIndirectA(&lf);
  }
  return static_cast<HFONT>(resource_->Handle);
}

// Adopts a handle made elsewhere, which is then deleted with its record, so the caller gives up
// ownership. The settings are read back from it so that the getters describe it and later changes
// start from them. If GetObjectA returns nothing, the default font's settings stand in.
void TFont::SetHandle(HFONT Value) {
  if (Value == static_cast<HFONT>(resource_->Handle)) return;
  if (!Value) {
    // Leaves an adopted handle for a font built from the same settings. A font that has no adopted
    // handle stays as it is.
    Modify([](TGraphicsResource&) {});
    return;
  }
  TGraphicsResource key = DefaultFont();
  LOGFONTA lf{};
  if (GetObjectA(Value, sizeof lf, &lf)) {
    key.Height = DrawableHeight(lf.lfHeight);
    // strnlen keeps the read within the field even if the face name fills it without a terminator.
    key.Name.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    key.Charset = lf.lfCharSet;
    // The low two bits hold the pitch; the rest of the byte is the font family, which is not kept.
    int pitch = lf.lfPitchAndFamily & 3;
    key.Pitch = pitch == VARIABLE_PITCH ? fpVariable : pitch == FIXED_PITCH ? fpFixed : fpDefault;
    TFontStyles st;
    // Any weight from FW_BOLD up counts as bold and any lighter one as normal. The adopted handle
    // still draws in its real weight until a setting changes and a new font is built.
    if (lf.lfWeight >= FW_BOLD) st.Include(fsBold);
    if (lf.lfItalic) st.Include(fsItalic);
    if (lf.lfUnderline) st.Include(fsUnderline);
    if (lf.lfStrikeOut) st.Include(fsStrikeOut);
    key.StyleMask = st.Mask();
  }
  key.Adopted = true;
  key.Handle = Value;
  TGraphicsResource* r = Acquire(key);
  Release(resource_);
  resource_ = r;
  Changed();
}

// The colour is no part of an HFONT, so it is kept in the object and changing it leaves the shared
// record and its handle alone.
void TFont::SetColor(TColor Value) {
  if (color_ == Value) return;
  color_ = Value;
  Changed();
}

int TFont::Height() const { return resource_->Height; }
void TFont::SetHeight(int Value) {
  const int h = DrawableHeight(Value);
  Modify([h](TGraphicsResource& k) { k.Height = h; });
}
// Rounds to whole points, so several heights can give one size: at 96 pixels per inch both -10
// (7.5) and -11 (8.25) read as 8. A positive height gives a negative size.
int TFont::Size() const { return -MulDiv(resource_->Height, 72, pixelsPerInch_); }
void TFont::SetSize(int Value) { SetHeight(HeightOfSize(Value, pixelsPerInch_)); }
AnsiString TFont::Name() const { return resource_->Name; }
void TFont::SetName(const AnsiString& Value) {
  if (Value.empty()) return;  // a font always has a face
  Modify([&Value](TGraphicsResource& k) { k.Name = Value; });
}
TFontStyles TFont::Style() const { return TFontStyles::FromMask(resource_->StyleMask); }
void TFont::SetStyle(TFontStyles Value) {
  Modify([Value](TGraphicsResource& k) { k.StyleMask = Value.Mask(); });
}
TFontPitch TFont::Pitch() const { return resource_->Pitch; }
void TFont::SetPitch(TFontPitch Value) {
  Modify([Value](TGraphicsResource& k) { k.Pitch = Value; });
}
TFontCharset TFont::Charset() const { return resource_->Charset; }
void TFont::SetCharset(TFontCharset Value) {
  Modify([Value](TGraphicsResource& k) { k.Charset = Value; });
}

void TFont::Publish(TPublisher<TFont>& p) {
  // A stored font writes all it is: the fonts of many owners start other than a new font.
  p.Prop("Charset", &TFont::Charset, &TFont::SetCharset);
  p.Prop("Color", &TFont::Color, &TFont::SetColor);
  p.Prop("Height", &TFont::Height, &TFont::SetHeight);
  p.Prop("Name", &TFont::Name, &TFont::SetName);
  p.Prop("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
  // Size is derived from Height and rounded, so Height is the one stored.
  p.Prop("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  p.Prop("Style", &TFont::Style, &TFont::SetStyle);
}

// ---------------------------------------------------------------------------------
// TPen

TPen::TPen() {
  TGraphicsResource k;
  k.Kind = TResKind::Pen;
  k.Color = clBlack;
  k.Width = 1;
  k.PenStyle = psSolid;
  resource_ = Acquire(k);
}

void TPen::Assign(TPersistent* Source) {
  auto* src = OwnClassOrCast<TPen>(Source);
  if (!src) {
    TGraphicsObject::Assign(Source);
    return;
  }
  bool changed = Share(src);
  if (mode_ != src->mode_) {
    mode_ = src->mode_;
    changed = true;
  }
  if (changed) Changed();
}

HPEN TPen::Handle() {
  if (!resource_->Handle) {
    // Indexed by TPenStyle, so the entries must stay in the order of that enumeration.
    static const int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    resource_->Handle =
        CreatePen(kStyles[resource_->PenStyle], resource_->Width, static_cast<COLORREF>(ColorToRGB(resource_->Color)));
  }
  return static_cast<HPEN>(resource_->Handle);
}

// Adopts the pen as TFont::SetHandle adopts a font: the record now owns the handle, and null
// returns to a pen built from the current settings.
void TPen::SetHandle(HPEN Value) {
  if (Value == static_cast<HPEN>(resource_->Handle)) return;
  if (!Value) {
    Modify([](TGraphicsResource&) {});
    return;
  }
  TGraphicsResource key;
  key.Kind = TResKind::Pen;
  LOGPEN lp{};
  if (GetObjectA(Value, sizeof lp, &lp)) {
    int s = static_cast<int>(lp.lopnStyle) & PS_STYLE_MASK;
    // The style number is used directly as a TPenStyle, which holds only up to PS_INSIDEFRAME;
    // higher styles are recorded as solid.
    key.PenStyle = s <= PS_INSIDEFRAME ? static_cast<TPenStyle>(s) : psSolid;
    // LOGPEN stores the width as a point, of which only X is used.
    key.Width = lp.lopnWidth.X;
    key.Color = static_cast<TColor>(lp.lopnColor);
  }
  key.Adopted = true;
  key.Handle = Value;
  TGraphicsResource* r = Acquire(key);
  Release(resource_);
  resource_ = r;
  Changed();
}

TColor TPen::Color() const { return resource_->Color; }
void TPen::SetColor(TColor Value) {
  // A grid sets the colour of every cell again and again, mostly to what it is: the
  // settings are not copied and compared for that.
  if (!resource_->Adopted && resource_->Color == Value) return;
  Modify([Value](TGraphicsResource& k) { k.Color = Value; });
}
int TPen::Width() const { return resource_->Width; }
void TPen::SetWidth(int Value) {
  // A negative width is ignored and the pen keeps the one it has; zero is passed on.
  if (Value < 0) return;
  Modify([Value](TGraphicsResource& k) { k.Width = Value; });
}
TPenStyle TPen::Style() const { return resource_->PenStyle; }
void TPen::SetStyle(TPenStyle Value) {
  Modify([Value](TGraphicsResource& k) { k.PenStyle = Value; });
}
// The mode is not something an HPEN holds, so it stays in the object and changing it keeps the
// handle.
void TPen::SetMode(TPenMode Value) {
  if (mode_ == Value) return;
  mode_ = Value;
  Changed();
}

void TPen::Publish(TPublisher<TPen>& p) {
  p.Prop("Color", &TPen::Color, &TPen::SetColor).Default(clBlack);
  p.Prop("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
  p.Prop("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
  p.Prop("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

// ---------------------------------------------------------------------------------
// TBrush

namespace {
TGraphicsResource DefaultBrush() {
  TGraphicsResource k;
  k.Kind = TResKind::Brush;
  k.Color = clWhite;
  k.BrushStyle = bsSolid;
  return k;
}
}  // namespace

TBrush::TBrush() { resource_ = Acquire(DefaultBrush()); }

void TBrush::Assign(TPersistent* Source) {
  auto* src = OwnClassOrCast<TBrush>(Source);
  if (!src) {
    TGraphicsObject::Assign(Source);
    return;
  }
  // A brush has no state copied outside the shared record, so sharing it is the whole assignment.
  if (Share(src)) Changed();
}

HBRUSH TBrush::Handle() {
  if (!resource_->Handle) {
    // A bitmap that is set and not empty takes precedence over colour and style. The bitmap object
    // must still exist when the handle is first created here.
    if (resource_->Bitmap && !resource_->Bitmap->Empty()) {
      resource_->Handle = CreatePatternBrush(resource_->Bitmap->Handle());
    } else {
      static const int kHatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
      LOGBRUSH lb{};
      lb.lbColor = static_cast<COLORREF>(ColorToRGB(resource_->Color));
      switch (resource_->BrushStyle) {
        case bsSolid: lb.lbStyle = BS_SOLID; break;
        case bsClear: lb.lbStyle = BS_HOLLOW; break;
        default:
          lb.lbStyle = BS_HATCHED;
          // The hatch styles follow bsHorizontal in the enumeration in the same order as this
          // table: bsHorizontal gives index 0 and bsVertical index 1. A new style must keep the
          // two in step.
          lb.lbHatch = static_cast<ULONG_PTR>(kHatches[resource_->BrushStyle - bsHorizontal]);
          break;
      }
      resource_->Handle = CreateBrushIndirect(&lb);
    }
  }
  return static_cast<HBRUSH>(resource_->Handle);
}

// Adopts the brush and its ownership, as the font and pen versions do. Hollow and hatched brushes
// are recognised; other styles are recorded as solid.
void TBrush::SetHandle(HBRUSH Value) {
  if (Value == static_cast<HBRUSH>(resource_->Handle)) return;
  if (!Value) {
    Modify([](TGraphicsResource&) {});
    return;
  }
  TGraphicsResource key = DefaultBrush();
  LOGBRUSH lb{};
  if (GetObjectA(Value, sizeof lb, &lb)) {
    key.Color = static_cast<TColor>(lb.lbColor);
    if (lb.lbStyle == BS_HOLLOW) key.BrushStyle = bsClear;
    else if (lb.lbStyle == BS_HATCHED && lb.lbHatch <= HS_DIAGCROSS)
      key.BrushStyle = static_cast<TBrushStyle>(bsHorizontal + static_cast<int>(lb.lbHatch));
  }
  key.Adopted = true;
  key.Handle = Value;
  TGraphicsResource* r = Acquire(key);
  Release(resource_);
  resource_ = r;
  Changed();
}

TColor TBrush::Color() const { return resource_->Color; }
void TBrush::SetColor(TColor Value) {
  // The shortcut leaves out two cases that need work even for the same colour: an adopted brush,
  // which must get a record of its own, and a clear brush, which setting a colour turns solid.
  if (!resource_->Adopted && resource_->Color == Value && resource_->BrushStyle != bsClear) return;
  Modify([Value](TGraphicsResource& k) {
    k.Color = Value;
    if (k.BrushStyle == bsClear) k.BrushStyle = bsSolid;
  });
}
TBrushStyle TBrush::Style() const { return resource_->BrushStyle; }
void TBrush::SetStyle(TBrushStyle Value) {
  Modify([Value](TGraphicsResource& k) { k.BrushStyle = Value; });
}
TBitmap* TBrush::Bitmap() const { return resource_->Bitmap; }
void TBrush::SetBitmap(TBitmap* Value) {
  Modify([Value](TGraphicsResource& k) {
    // Colour and style are part of the comparison though the pattern does not use them, so fixed
    // values let brushes with the same bitmap share one record. With a null bitmap the result is
    // the default white solid brush.
    k.Color = clWhite;
    k.BrushStyle = bsSolid;
    k.Bitmap = Value;
  });
}

void TBrush::Publish(TPublisher<TBrush>& p) {
  p.Prop("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite);
  p.Prop("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

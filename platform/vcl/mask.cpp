// The masked edit and the mask routines.
#include "platform/vcl/mask.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

const char* const SMaskErr = "Invalid input value";
const char* const SMaskEditErr = "Invalid input value.  Use escape key to abandon changes";

namespace {

// Mask offsets are 1-based while strings index from 0, so offset 1 reads m[0]. The caller must
// keep offset within 1 to m.size().
char At(const AnsiString& m, int offset) { return m[static_cast<size_t>(offset - 1)]; }
// In some double-byte code pages a trail byte has the same value as "\" or a letter. Testing the
// byte type first keeps such a byte from being read as a mask symbol.
bool SingleAt(const AnsiString& m, int offset) { return ByteType(m, static_cast<size_t>(offset - 1)) == mbSingleByte; }
bool IsInput(TMaskCharType t) { return t == mcMask || t == mcMaskOpt; }
bool IsLiteralType(TMaskCharType t) { return t == mcLiteral || t == mcIntlLiteral; }
bool IsTextType(TMaskCharType t) { return IsInput(t) || IsLiteralType(t); }

// The characters of s from pos: 1 or 2 bytes.
size_t CharLenAt(const AnsiString& s, size_t pos) {
  // A lead byte that stands last in s counts as one byte, so a character taken from pos stays
  // within the string.
  return pos + 1 < s.size() && IsDBCSLeadByte(static_cast<unsigned char>(s[pos])) ? 2 : 1;
}

// First position at or after from where the single-byte character c stands.
size_t FindCharFrom(const AnsiString& s, char c, size_t from) {
  // Steps by whole characters, so a trail byte equal to c is not a match. The start position must
  // itself be the beginning of a character.
  for (size_t i = from; i < s.size(); i += CharLenAt(s, i))
    if (s[i] == c) return i;
  return AnsiString::npos;
}

AnsiString ApplyCase(const AnsiString& s, TMaskDirectives dir) {
  if (dir.Contains(mdUpperCase)) return AnsiUpperCase(s);
  if (dir.Contains(mdLowerCase)) return AnsiLowerCase(s);
  return s;
}

// The literal characters and input places of a mask, in text order.
struct TMaskPlace {
  bool input;
  char literal;  // the character of a literal place
};

std::vector<TMaskPlace> MaskPlaces(const AnsiString& mask) {
  std::vector<TMaskPlace> places;
  // Directives and fields give no place, so the index of a place equals its 0-based edit offset. A
  // double-byte literal gives two places, one for each byte.
  for (int i = 1; i <= static_cast<int>(mask.size()); ++i) {
    TMaskCharType t = MaskGetCharType(mask, i);
    if (IsInput(t)) places.push_back({true, 0});
    else if (t == mcIntlLiteral) places.push_back({false, MaskIntlLiteralToChar(At(mask, i))});
    else if (t == mcLiteral) places.push_back({false, At(mask, i)});
  }
  return places;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Mask routines

TMaskCharType MaskGetCharType(const AnsiString& m, int o) {
  int len = static_cast<int>(m.size());
  if (o < 1 || o > len) return mcNone;
  // Both halves of a double-byte character are literals, so it takes up two text positions.
  if (!SingleAt(m, o)) return mcLiteral;
  // A character after a lone "\" is a literal.
  if (o > 1 && At(m, o - 1) == '\\' && SingleAt(m, o - 1) && !(o > 2 && At(m, o - 2) == '\\' && SingleAt(m, o - 2)))
    return mcLiteral;
  // The escape test looks back two characters: in a mask of two backslashes and "0", the second
  // backslash is the literal and the "0" is still a digit place.
  char c = At(m, o);
  // The fields ";save;blank" stand in the last four characters.
  if (c == MaskFieldSeparator && len >= 4 && o > len - 4) return mcFieldSeparator;
  // This has to come before the switch, or a save field of "0" would count as a digit place. In
  // "0;0;_" (length 5) offsets 2 and 4 are separators, 3 and 5 are fields, and only offset 1 is
  // input.
  if (len >= 4 && o > len - 4 && o > 1 && At(m, o - 1) == MaskFieldSeparator && !(o > 2 && At(m, o - 2) == '\\'))
    return mcField;
  switch (c) {
    case ':':
    case '/': return mcIntlLiteral;
    case '!':
    case '>':
    case '<':
    case '\\': return mcDirective;
    case 'l':
    case 'a':
    case 'c':
    case '9':
    case '#': return mcMaskOpt;
    case 'L':
    case 'A':
    case 'C':
    case '0': return mcMask;
  }
  return mcLiteral;
}

// "!" counts wherever it stands in the mask, while ">" and "<" count only before offset o. Callers
// that only need the direction can therefore pass 1.
TMaskDirectives MaskGetCurrentDirectives(const AnsiString& m, int o) {
  TMaskDirectives r;
  for (int i = 1; i <= static_cast<int>(m.size()); ++i) {
    if (MaskGetCharType(m, i) != mcDirective) continue;
    char c = At(m, i);
    if (c == '!') {
      r.Include(mdReverseDir);
    } else if (c == '>' && i < o) {
      r.Exclude(mdLowerCase);
      // For "<>", the "<" first sets lower case, then the ">" removes it and, seeing "<" just
      // before, leaves upper case unset. Neither is then in force.
      if (!(i > 1 && At(m, i - 1) == '<')) r.Include(mdUpperCase);
    } else if (c == '<' && i < o) {
      r.Exclude(mdUpperCase);
      r.Include(mdLowerCase);
    }
  }
  if (MaskGetCharType(m, o) == mcLiteral) r.Include(mdLiteralChar);
  return r;
}

char MaskIntlLiteralToChar(char c) {
  if (c == ':') return FormatSettings().TimeSeparator;
  if (c == '/') return FormatSettings().DateSeparator;
  return c;
}

int MaskGetFldSeparator(const AnsiString& m) {
  for (int i = 1; i <= static_cast<int>(m.size()); ++i)
    if (MaskGetCharType(m, i) == mcFieldSeparator) return i;
  return -1;
}

bool MaskGetMaskSave(const AnsiString& m) {
  int sep = MaskGetFldSeparator(m);
  // The literals are saved unless the field after the first separator starts with "0". In "00;0;_"
  // the separator is at 3 and offset 4 holds "0", so the result is false; a mask with no fields
  // gives true.
  return !(sep > 0 && sep < static_cast<int>(m.size()) && At(m, sep + 1) == MaskNoSave);
}

char MaskGetMaskBlank(const AnsiString& m) {
  // "00;1" also ends in a separator and one character, but that character is the save field, so
  // the default blank is returned. In "00;1;x" the field before the last separator makes "x" the
  // blank.
  int len = static_cast<int>(m.size());
  // The blank character needs the save field before it.
  if (len >= 4 && MaskGetCharType(m, len - 1) == mcFieldSeparator &&
      (MaskGetCharType(m, len - 2) == mcField || MaskGetCharType(m, len - 3) == mcFieldSeparator))
    return At(m, len);
  return DefaultBlank;
}

// Counts the places up to and including o. With o at the mask's length this is the full text
// length, which ReformatText keeps as maxChars_.
int MaskOffsetToOffset(const AnsiString& m, int o) {
  int n = 0;
  for (int i = 1; i <= std::min(o, static_cast<int>(m.size())); ++i)
    if (IsTextType(MaskGetCharType(m, i))) ++n;
  return n;
}

// Counts down over the text places and skips the rest. In "!00-00", edit offset 0 gives mask
// offset 2, edit offset 2 gives 4 (the "-"), and edit offset 5 gives -1.
int OffsetToMaskOffset(const AnsiString& m, int offset) {
  if (offset < 0) return -1;
  int count = offset;
  for (int i = 1; i <= static_cast<int>(m.size()); ++i)
    if (IsTextType(MaskGetCharType(m, i)) && --count < 0) return i;
  return -1;
}

// An offset outside the text maps to -1 and so is not a literal, which ends the searches in
// GetNextEditChar and GetPriorEditChar.
bool IsLiteralChar(const AnsiString& m, int offset) {
  int o = OffsetToMaskOffset(m, offset);
  return o > 0 && IsLiteralType(MaskGetCharType(m, o));
}

AnsiString MaskDoFormatText(const AnsiString& m, const AnsiString& Value, char Blank) {
  // Mask "00-00" with "12" gives "12-__" from the start; "!00-00" gives "__-12" from the end.
  // Characters beyond the mask's places are not cut off here: "12345" gives "12-345".
  AnsiString r = Value;
  int len = static_cast<int>(m.size());
  if (!MaskGetCurrentDirectives(m, 1).Contains(mdReverseDir)) {
    // From the start: literals go in, free places at the end become blanks.
    size_t off = 0;
    for (int i = 1; i <= len; ++i) {
      TMaskCharType t = MaskGetCharType(m, i);
      if (IsLiteralType(t)) {
        r.insert(std::min(off, r.size()), 1, t == mcIntlLiteral ? MaskIntlLiteralToChar(At(m, i)) : At(m, i));
        ++off;
      } else if (IsInput(t)) {
        if (off >= r.size()) r += Blank;
        ++off;
      }
    }
  } else {
    // From the end: free places at the start become blanks.
    int off = static_cast<int>(r.size());
    // off is the number of value characters not yet matched to a place. Once it reaches 0, further
    // literals and blanks go in at the very front.
    for (int i = len; i >= 1; --i) {
      TMaskCharType t = MaskGetCharType(m, i);
      if (IsLiteralType(t)) {
        r.insert(static_cast<size_t>(std::max(off, 0)), 1,
                 t == mcIntlLiteral ? MaskIntlLiteralToChar(At(m, i)) : At(m, i));
      } else if (IsInput(t)) {
        if (off < 1) r.insert(r.begin(), Blank);
        else --off;
      }
    }
  }
  return r;
}

// Value is split at its own literals. With "00-00", "1-2" becomes "1_-2_", or "_1-_2" when the
// mask has "!". A value without its literals does not spread over the stretches: "1234" finds no
// "-", is cut to "12", and gives "12-__".
AnsiString PadInputLiterals(const AnsiString& m, const AnsiString& Value, char Blank) {
  std::vector<TMaskPlace> places = MaskPlaces(m);
  bool reverse = MaskGetCurrentDirectives(m, 1).Contains(mdReverseDir);
  AnsiString r;
  size_t vi = 0;
  size_t i = 0;
  while (i < places.size()) {
    if (!places[i].input) {
      r += places[i].literal;
      // The mask's literal is written either way; one in the value is only stepped over if it
      // stands here.
      if (vi < Value.size() && Value[vi] == places[i].literal) ++vi;
      ++i;
      continue;
    }
    // A stretch of input places takes the value up to the literal that ends it.
    size_t j = i;
    while (j < places.size() && places[j].input) ++j;
    size_t n = j - i;
    size_t end = j < places.size() ? FindCharFrom(Value, places[j].literal, vi) : AnsiString::npos;
    if (end == AnsiString::npos) end = Value.size();
    AnsiString part = Value.substr(vi, end - vi);
    if (part.size() > n) {
      // Cuts at a character boundary. Two double-byte characters in a stretch of three places keep
      // one character, and the odd place is padded.
      size_t keep = 0;
      while (keep < part.size() && keep + CharLenAt(part, keep) <= n) keep += CharLenAt(part, keep);
      part.resize(keep);
    }
    AnsiString pad(n - part.size(), Blank);
    r += reverse ? pad + part : part + pad;
    // Moves past the whole stretch, so characters that did not fit are dropped and do not run on
    // into the next stretch.
    vi = end;
    i = j;
  }
  return r;
}

AnsiString FormatMaskText(const AnsiString& EditMask, const AnsiString& Value) {
  // A mask that saves its literals expects them in Value already; otherwise Value holds input
  // characters only and the literals are put in.
  if (MaskGetMaskSave(EditMask)) return PadInputLiterals(EditMask, Value, ' ');
  return MaskDoFormatText(EditMask, Value, ' ');
}

// ---------------------------------------------------------------------------------
// TCustomMaskEdit

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TMaskEdit::Publish(TPublisher<TMaskEdit>& p) {
  p.Prop("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(1);
  p.Prop("AutoSize", &TControl::AutoSize, &TCustomEdit::SetAutoSize).Default(1);
  p.Prop("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
  p.Prop("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  PublishControlLook(p, false);
  p.Prop("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
  p.Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomMaskEdit::SetMaxLength).Default(0);
  p.Prop("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(0);
  p.Prop("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(0);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("Text", &TControl::Text, &TControl::SetText);
  p.Event("OnChange", &TCustomEdit::OnChange);
}

void TCustomMaskEdit::SetEditMask(const TEditMask& v) {
  if (v == editMask_) return;
  int s = 0, e = 0;
  // The selection has to be read before ReformatText replaces the text, so that the caret can go
  // back to it below.
  if (HandleAllocated()) GetSel(s, e);
  ReformatText(v);
  maskState_.Exclude(msMasked);
  // ReformatText has set editMask_ and maxChars_ by now; the flag and the length limit are derived
  // from them, so this order matters.
  if (!editMask_.empty()) maskState_.Include(msMasked);
  TCustomEdit::SetMaxLength(IsMasked() && maxChars_ > 0 ? maxChars_ : 0);
  if (HandleAllocated() && GetFocus() == handle_ && !ComponentState().Contains(csDesigning)) SetMaskCursor(s);
}

void TCustomMaskEdit::ReformatText(const AnsiString& NewMask) {
  // The literals and blanks must be taken out while the old mask and blank character are still in
  // place. Going from "00-00" to "(00) 00", "12-34" is reduced to "1234" and then shown as "(12)
  // 34".
  AnsiString old = RemoveEditFormat(EditText());
  editMask_ = NewMask;
  maxChars_ = MaskOffsetToOffset(NewMask, static_cast<int>(NewMask.size()));
  maskSave_ = MaskGetMaskSave(NewMask);
  maskBlank_ = MaskGetMaskBlank(NewMask);
  SetEditText(AddEditFormat(old, true));
}

void TCustomMaskEdit::SetEditText(const AnsiString& v) {
  if (EditText() == v) return;
  // Calls the base version by name because this class's SetTextBuf would format the text again and
  // come back to SetEditText.
  TCustomEdit::SetTextBuf(v);
  CheckCursor();
}

AnsiString TCustomMaskEdit::GetText() {
  if (!IsMasked()) return TCustomEdit::GetText();
  // With "00-00" showing "12-__", this leaves "12". If the literals are saved the result is "12-"
  // and two spaces, so unfilled places are returned as spaces and not as the blank character.
  AnsiString r = RemoveEditFormat(EditText());
  if (maskSave_) r = AddEditFormat(r, false);
  return r;
}

void TCustomMaskEdit::SetTextBuf(const AnsiString& Buffer) {
  if (!IsMasked()) {
    TCustomEdit::SetTextBuf(Buffer);
    return;
  }
  // Mirrors GetText: a mask that saves literals takes text that contains them, any other takes the
  // input characters alone.
  AnsiString t = maskSave_ ? PadInputLiterals(editMask_, Buffer, maskBlank_) : AddEditFormat(Buffer, true);
  SetEditText(t);
}

// Under a mask the length comes from the mask and v is ignored.
void TCustomMaskEdit::SetMaxLength(int v) { TCustomEdit::SetMaxLength(IsMasked() ? maxChars_ : v); }

void TCustomMaskEdit::Clear() {
  // Under a mask the literals and blanks stay on show, for example "__-__" for "00-00".
  if (IsMasked()) SetEditText(AddEditFormat(AnsiString(), true));
  else TCustomEdit::Clear();
}

AnsiString TCustomMaskEdit::RemoveEditFormat(const AnsiString& Value) {
  AnsiString r = Value;
  size_t off = 0;
  for (int i = 1; i <= static_cast<int>(editMask_.size()); ++i) {
    TMaskCharType t = MaskGetCharType(editMask_, i);
    if (IsLiteralType(t)) {
      // off counts input places only, because after the erase the next character already stands at
      // off. "12-34" loses the "-" at 2 and becomes "1234".
      if (off < r.size()) r.erase(off, 1);
    } else if (IsInput(t)) {
      ++off;
    }
  }
  // Blank places are dropped at the free end; a trail byte is never mistaken for one.
  if (MaskGetCurrentDirectives(editMask_, 1).Contains(mdReverseDir)) {
    size_t start = 0;
    while (start < r.size() && r[start] == maskBlank_) ++start;
    r.erase(0, start);
  } else {
    while (!r.empty() && r.back() == maskBlank_ && ByteType(r, r.size() - 1) != mbTrailByte) r.pop_back();
  }
  // Blanks between filled places become spaces and are not removed, since removing them would
  // shift the characters after them: "1_-2_" ends up as "1 2".
  if (maskBlank_ != ' ')
    for (size_t i = 0; i < r.size(); i += CharLenAt(r, i))
      if (r[i] == maskBlank_) r[i] = ' ';
  return r;
}

AnsiString TCustomMaskEdit::AddEditFormat(const AnsiString& Value, bool Active) {
  return MaskDoFormatText(editMask_, Value, Active ? maskBlank_ : ' ');
}

// off runs in step with the edit's text, so Pos is an edit offset, set only on failure. With
// "00-00", "12-3_" fails with Pos 4. Optional places are not checked, and an empty Value passes.
bool TCustomMaskEdit::Validate(const AnsiString& Value, int& Pos) {
  size_t off = 0;
  for (int i = 1; i <= static_cast<int>(editMask_.size()); ++i) {
    TMaskCharType t = MaskGetCharType(editMask_, i);
    if (IsLiteralType(t) || t == mcMaskOpt) {
      ++off;
    } else if (t == mcMask && !Value.empty()) {
      char c = off < Value.size() ? Value[off] : maskBlank_;
      // "C" accepts a typed space, but the blank character itself counts as unfilled even there.
      if (c == maskBlank_ || (c == ' ' && At(editMask_, i) != 'C')) {
        Pos = static_cast<int>(off);
        return false;
      }
      ++off;
    }
  }
  return true;
}

void TCustomMaskEdit::ValidateError() {
  MessageBeep(0);
  throw EDBEditError(SMaskEditErr);
}

void TCustomMaskEdit::ValidateEdit() {
  AnsiString s = EditText();
  int pos = 0;
  if (IsMasked() && Modified() && !Validate(s, pos)) {
    if (!ComponentState().Contains(csDesigning)) {
      // Must be set before SetFocus. CMEnter then keeps the existing oldValue_, so Esc still
      // restores the text from before the edit began and not the rejected text.
      maskState_.Include(msReEnter);
      if (CanFocus()) SetFocus();
    }
    // The caret goes to the failing place first, because ValidateError throws.
    SetMaskCursor(pos);
    ValidateError();
  }
}

void TCustomMaskEdit::Reset() {
  if (Modified()) {
    SetEditText(oldValue_);
    // With the modified flag cleared, ValidateEdit does not check the restored text, so the user
    // can leave the control.
    SetModified(false);
  }
}

// ---------------------------------------------------------------------------------
// The mask's caret

void TCustomMaskEdit::GetSel(int& SelStart, int& SelStop) {
  // The bounds are read through pointers because the message's return value holds only 16 bits for
  // each. They come in ascending order whichever way the selection was made, so the caret's end
  // has to be tracked in caretPos_.
  DWORD s = 0, e = 0;
  SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  SelStart = static_cast<int>(s);
  SelStop = static_cast<int>(e);
}

void TCustomMaskEdit::SetSel(int SelStart, int SelStop) {
  SendMessageA(Handle(), EM_SETSEL, static_cast<WPARAM>(SelStart), SelStop);
}

void TCustomMaskEdit::SetMaskCursor(int Pos) {
  AnsiString t = EditText();
  // A position inside a double-byte character moves back to its lead byte, so both halves are
  // selected together.
  if (Pos >= 1 && Pos < static_cast<int>(t.size()) && ByteType(t, static_cast<size_t>(Pos)) == mbTrailByte) --Pos;
  int start = std::max(Pos, 0);
  if (IsMasked()) {
    int stop = start + 1;
    if (start < static_cast<int>(t.size()) && ByteType(t, static_cast<size_t>(start)) == mbLeadByte) ++stop;
    // Past the last place there is no character to select, so the selection is empty: with five
    // places, Pos 5 gives start and stop 5.
    if (start >= maxChars_) {
      start = maxChars_;
      stop = start;
    }
    // Selected backwards, so the caret stands at the start of the character.
    SetSel(stop, start);
    caretPos_ = start;
  } else {
    start = std::min(start, static_cast<int>(t.size()));
    SetSel(start, start);
  }
}

void TCustomMaskEdit::CheckCursor() {
  if (!HandleAllocated() || !IsMasked()) return;
  int s, e;
  GetSel(s, e);
  // Only an empty selection is turned into a selected character; a range the user has selected is
  // left as it is.
  if (s == e) SetMaskCursor(s);
}

// Returns maxChars_ if only literals follow. In "00-00", offset 2 gives 3.
int TCustomMaskEdit::GetNextEditChar(int Offset) {
  int r = Offset;
  while (r < maxChars_ && IsLiteralChar(editMask_, r)) ++r;
  return r;
}

int TCustomMaskEdit::GetPriorEditChar(int Offset) {
  int r = Offset;
  while (r >= 0 && IsLiteralChar(editMask_, r)) --r;
  // Only literals stood before, so the first input place is used. For "(00)", going back from
  // offset 0 gives 1.
  if (r < 0) r = GetNextEditChar(0);
  return r;
}

void TCustomMaskEdit::CursorInc(int CursorPos, int Incr) {
  int pos = GetNextEditChar(CursorPos + Incr);
  if (IsLiteralChar(editMask_, pos)) pos = CursorPos;
  SetMaskCursor(pos);
}

void TCustomMaskEdit::CursorDec(int CursorPos) {
  int pos = CursorPos - 1;
  AnsiString t = EditText();
  // Steps onto the lead byte before literals are skipped, so the caret does not land inside a
  // double-byte character.
  if (pos > 0 && pos < static_cast<int>(t.size()) && ByteType(t, static_cast<size_t>(pos)) == mbTrailByte) --pos;
  SetMaskCursor(GetPriorEditChar(pos));
}

void TCustomMaskEdit::ArrowKeys(Word CharCode, TShiftState Shift) {
  // Ctrl+arrow is left to the edit; KeyUp puts the mask's caret right afterwards.
  if (Shift.Contains(ssCtrl)) return;
  int s, e;
  GetSel(s, e);
  AnsiString t = EditText();
  if (Shift.Contains(ssShift)) {
    // The edit extends the selection itself; the mask only follows its caret.
    if (CharCode == VK_RIGHT) {
      ++caretPos_;
      // A single selected character has its caret at the start. Selecting it forwards moves the
      // caret to its end before the edit extends it: from 0..1 the selection becomes 0..2 and
      // caretPos_ goes from 0 to 2.
      if (e == s + 1) {
        SetSel(s, e);
        ++caretPos_;
      }
      caretPos_ = std::min(caretPos_, maxChars_);
    } else {
      --caretPos_;
      // The reverse case: with 0..2 and the caret at 2, collapsing to 1 lets the edit extend back
      // to 0..1, the single character with its caret at 0.
      if (e == s + 2 && caretPos_ > s) {
        SetSel(s + 1, s + 1);
        --caretPos_;
      }
      caretPos_ = std::max(caretPos_, 0);
    }
    return;
  }
  if (e - s > 1) {
    // Two selected bytes that form one double-byte character are the normal caret, not a range, so
    // the arrow moves on from it.
    if (e - s == 2 && s < static_cast<int>(t.size()) && ByteType(t, static_cast<size_t>(s)) == mbLeadByte) {
      if (CharCode == VK_LEFT) CursorDec(s);
      else CursorInc(s, 2);
      return;
    }
    // A caret at the end of a range stands after the last selected character. For 1..4 with the
    // caret at 4, the range collapses onto the character at 3.
    if (e == caretPos_) --caretPos_;
    SetMaskCursor(caretPos_);
  } else if (CharCode == VK_LEFT) {
    CursorDec(s);
  } else if (s == e) {
    SetMaskCursor(s);
  } else {
    CursorInc(s, s < static_cast<int>(t.size()) && ByteType(t, static_cast<size_t>(s)) == mbLeadByte ? 2 : 1);
  }
}

void TCustomMaskEdit::HomeEndKeys(Word CharCode, TShiftState Shift) {
  int s, e;
  GetSel(s, e);
  if (CharCode == VK_HOME) {
    if (Shift.Contains(ssShift)) {
      // The caret is at the far end, so the selection turns round its first character: 2..5 with
      // the caret at 5 becomes 0..3.
      if (s != caretPos_ && e != s + 1) e = s + 1;
      SetSel(0, e);
      CheckCursor();
    } else {
      SetMaskCursor(0);
    }
    caretPos_ = 0;
  } else {
    if (Shift.Contains(ssShift)) {
      // The same for End with the caret at the start: 2..5 with the caret at 2 now runs from 4 to
      // the end of the text.
      if (e != caretPos_ && e != s + 1) s = e - 1;
      SetSel(s, maxChars_);
      CheckCursor();
    } else {
      SetMaskCursor(maxChars_);
    }
    caretPos_ = maxChars_;
  }
}

// Works on the string alone and keeps its length, so the positions after the deleted part still
// match the mask.
void TCustomMaskEdit::DeleteSelection(AnsiString& Value, int Offset, int Len) {
  if (Len <= 0) return;
  int mo = OffsetToMaskOffset(editMask_, Offset);
  if (mo < 0) return;
  size_t pos = static_cast<size_t>(Offset);
  size_t end = pos + static_cast<size_t>(Len);
  // Input places become blanks; literals stay.
  for (int i = mo; i <= static_cast<int>(editMask_.size()) && pos < end; ++i) {
    TMaskCharType t = MaskGetCharType(editMask_, i);
    if (IsLiteralType(t)) {
      ++pos;
    } else if (IsInput(t)) {
      if (pos < Value.size()) Value[pos] = maskBlank_;
      ++pos;
    }
  }
}

void TCustomMaskEdit::DeleteKeys(Word CharCode) {
  if (ReadOnly()) return;
  int s, e;
  GetSel(s, e);
  if (e - s <= 1 && CharCode == VK_BACK) {
    int was = s;
    // Backspace moves to the previous input place first and then blanks the character selected
    // there. If the caret did not move, there is nothing before it to delete.
    CursorDec(s);
    GetSel(s, e);
    if (s == was) return;
  }
  if (e - s < 1) return;
  AnsiString str = EditText();
  DeleteSelection(str, s, e - s);
  // The replacement is as long as the selection and includes its literals, so the text after it
  // does not shift.
  AnsiString part = str.substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
  SendMessageA(handle_, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(part.c_str()));
  if (e - s != 1) {
    SetMaskCursor(GetNextEditChar(s));
  } else {
    // The replacement leaves the caret after the blank, so s - 1 selects the place just cleared.
    // Clearing offset 2 leaves the caret at 3, and 2 is selected again.
    GetSel(s, e);
    SetMaskCursor(s - 1);
  }
}

bool TCustomMaskEdit::InputChar(AnsiString& NewChar, int Offset) {
  if (!IsMasked()) return true;
  int mo = OffsetToMaskOffset(editMask_, Offset);
  // An offset past the last place maps to -1 and is refused with a beep, like a character the mask
  // does not allow.
  bool ok = mo >= 0 && DoInputChar(NewChar, mo);
  if (!ok) MessageBeep(0);
  return ok;
}

bool TCustomMaskEdit::DoInputChar(AnsiString& NewChar, int MaskOffset) {
  TMaskCharType t = MaskGetCharType(editMask_, MaskOffset);
  if (IsLiteralType(t)) {
    // On a literal place the typed character is replaced by the literal and accepted, so the key
    // only carries the caret past it.
    NewChar = AnsiString(
        1, t == mcIntlLiteral ? MaskIntlLiteralToChar(At(editMask_, MaskOffset)) : At(editMask_, MaskOffset));
    return true;
  }
  if (!IsInput(t) || NewChar.empty()) return false;
  char m = At(editMask_, MaskOffset);
  TMaskDirectives dir = MaskGetCurrentDirectives(editMask_, MaskOffset);
  if (NewChar.size() == 2) {
    // A double-byte character fills two places of the same kind of letter or character.
    if (!strchr("LlAaCc", m)) return false;
    // The next mask character must be an input place with the same letter, in either case: "Ll"
    // takes a double-byte character, "LA" does not.
    return MaskOffset < static_cast<int>(editMask_.size()) && IsInput(MaskGetCharType(editMask_, MaskOffset + 1)) &&
           toupper(static_cast<unsigned char>(At(editMask_, MaskOffset + 1))) == toupper(static_cast<unsigned char>(m));
  }
  // The character tests need a non-negative value, which a plain char above 127 may not be.
  unsigned char c = static_cast<unsigned char>(NewChar[0]);
  switch (m) {
    case '0':
    case '9': return isdigit(c) != 0;
    case '#': return isdigit(c) || c == ' ' || c == '+' || c == '-';
    case 'C':
    case 'c': NewChar = ApplyCase(NewChar, dir); return true;
    case 'L':
    case 'l':
    case 'A':
    case 'a':
      if (!isalpha(c) && !((m == 'A' || m == 'a') && isdigit(c))) return false;
      NewChar = ApplyCase(NewChar, dir);
      return true;
  }
  return false;
}

bool TCustomMaskEdit::CharKeys(AnsiString Typed) {
  if (Typed == "\x1b") {
    Reset();
    return false;
  }
  if (!EditCanModify() || ReadOnly()) return false;
  // KeyDown has already done the deletion for Backspace.
  if (Typed == "\b") return false;
  if (Typed == "\r") {
    ValidateEdit();
    return false;
  }
  int s, e;
  GetSel(s, e);
  // A selected range is blanked before typing, and the character goes to its first input place.
  // One double-byte character being replaced by another is not treated as a range.
  if (e - s > 1 && !(e - s == 2 && Typed.size() == 2)) {
    DeleteKeys(VK_DELETE);
    GetSel(s, e);
    s = GetNextEditChar(s);
    SetMaskCursor(s);
    GetSel(s, e);
  }
  bool ok = InputChar(Typed, s);
  if (!ok) return false;
  // The typed character takes the place of what stands there.
  int len = static_cast<int>(Typed.size());
  // The selection must cover as many bytes as are typed, or the replacement would change the
  // text's length and shift the literals after it.
  if (e - s != len && s + len <= static_cast<int>(EditText().size())) SetSel(s, s + len);
  SendMessageA(handle_, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Typed.c_str()));
  GetSel(s, e);
  // The increment is 0 because the replacement has already moved the caret past the new character;
  // this only skips literals.
  CursorInc(s, 0);
  return true;
}

// With "00-00" at offset 0, both "1234" and "12-34" give "12-34" and return 5, the offset after
// the last place filled. A refused character uses up its place: "1x34" gives "1_-34".
int TCustomMaskEdit::InputString(AnsiString& Value, const AnsiString& NewValue, int Offset) {
  if (NewValue.empty()) return Offset;
  int mo = OffsetToMaskOffset(editMask_, Offset);
  if (mo < 0) return Offset;
  AnsiString placed;
  size_t ni = 0;
  int pos = Offset;
  for (int i = mo; i <= static_cast<int>(editMask_.size()) && pos < maxChars_ && ni < NewValue.size(); ++i) {
    TMaskCharType t = MaskGetCharType(editMask_, i);
    if (IsLiteralType(t)) {
      AnsiString lit(" ");
      DoInputChar(lit, i);  // gives the literal's character
      placed += lit;
      if (NewValue[ni] == lit[0]) ++ni;  // the pasted text may carry the literal itself
      ++pos;
    } else if (IsInput(t)) {
      size_t n = CharLenAt(NewValue, ni);
      AnsiString ch = NewValue.substr(ni, n);
      ni += n;
      // A double-byte character that does not fit leaves one blank and is used up whole, so its
      // trail byte is not tried as a character of its own.
      if (n == 2 && (pos + 2 > maxChars_ || !DoInputChar(ch, i))) {
        placed += maskBlank_;
        ++pos;
        continue;
      }
      if (!DoInputChar(ch, i)) ch = AnsiString(1, maskBlank_);
      placed += ch;
      pos += static_cast<int>(ch.size());
      // The character filled two places, so its second mask character is skipped too.
      if (ch.size() == 2) ++i;
    }
  }
  AnsiString head = Value.substr(0, static_cast<size_t>(std::min<int>(Offset, static_cast<int>(Value.size()))));
  size_t tailStart = static_cast<size_t>(Offset) + placed.size();
  AnsiString tail = tailStart < Value.size() ? Value.substr(tailStart) : AnsiString();
  // A character cut in half at the end of the pasted part leaves a blank.
  if (!tail.empty() && tailStart > 0 && ByteType(Value, tailStart) == mbTrailByte) tail[0] = maskBlank_;
  Value = head + placed + tail;
  if (static_cast<int>(Value.size()) > maxChars_) Value.resize(static_cast<size_t>(maxChars_));
  return pos;
}

// ---------------------------------------------------------------------------------
// Keys, mouse, clipboard, focus

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  if (!IsMasked() || Key == 0 || Shift.Contains(ssAlt)) return;
  if (Key == VK_LEFT || Key == VK_RIGHT) {
    ArrowKeys(Key, Shift);
    // Clearing Key stops the edit from moving the caret again. With Shift or Ctrl it stays set,
    // because there the edit does the moving.
    if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) Key = 0;
    return;
  }
  if (Key == VK_UP || Key == VK_DOWN) {
    Key = 0;
    return;
  }
  if (Key == VK_HOME || Key == VK_END) {
    HomeEndKeys(Key, Shift);
    Key = 0;
    return;
  }
  if ((Key == VK_DELETE && !Shift.Contains(ssShift)) || Key == VK_BACK) {
    if (EditCanModify()) DeleteKeys(Key);
    Key = 0;
    return;
  }
  CheckCursor();
}

void TCustomMaskEdit::KeyUp(Word& Key, TShiftState Shift) {
  TCustomEdit::KeyUp(Key, Shift);
  // The edit has finished its own Ctrl+arrow move by now, so an empty selection can be turned back
  // into a selected character.
  if (IsMasked() && Key != 0 && (Key == VK_LEFT || Key == VK_RIGHT) && Shift.Contains(ssCtrl)) CheckCursor();
}

void TCustomMaskEdit::KeyPress(char& Key) {
  TCustomEdit::KeyPress(Key);
  if (!IsMasked() || Key == 0) return;
  unsigned char k = static_cast<unsigned char>(Key);
  if (k == 0x03) return;  // copying leaves the text alone
  if (k == 0x16 || k == 0x18) {
    // Pasting and cutting keep to the mask.
    Perform(k == 0x16 ? WM_PASTE : WM_CUT, 0, 0);
    Key = 0;
    return;
  }
  AnsiString typed;
  // Holds the lead byte of a character whose trail byte had not arrived; -1 means none is waiting.
  if (pendingLead_ >= 0) {
    typed = AnsiString(1, static_cast<char>(pendingLead_)) + Key;
    pendingLead_ = -1;
  } else if (IsDBCSLeadByte(k)) {
    MSG m;
    // Takes the trail byte off the queue, so it does not arrive later as a key press of its own.
    if (PeekMessageA(&m, handle_, WM_CHAR, WM_CHAR, PM_REMOVE)) {
      typed = AnsiString(1, Key) + static_cast<char>(m.wParam);
    } else {
      pendingLead_ = k;  // the trail byte comes with the next message
      Key = 0;
      return;
    }
  } else {
    typed = AnsiString(1, Key);
  }
  // The edit must not insert the character itself; CharKeys checks it against the mask and writes
  // it.
  Key = 0;
  CharKeys(typed);
}

void TCustomMaskEdit::WMLButtonDown(TWMMouse& M) {
  TCustomEdit::Dispatch(M);
  btnDownX_ = M.XPos();
}

void TCustomMaskEdit::WMLButtonUp(TWMMouse& M) {
  TCustomEdit::Dispatch(M);
  if (!IsMasked() || !HandleAllocated()) return;
  int s, e;
  GetSel(s, e);
  caretPos_ = s;
  // The selection bounds do not tell its direction, so the mouse does: a release to the right of
  // the press puts the caret at the end.
  if (s != e && M.XPos() > btnDownX_) caretPos_ = e;
  CheckCursor();
}

void TCustomMaskEdit::WMCut(TMessage& M) {
  if (!IsMasked()) {
    TCustomEdit::Dispatch(M);
    return;
  }
  CopyToClipboard();
  // Blanks the selected places and keeps the literals. On a read-only edit it does nothing, so
  // only the copy takes place.
  DeleteKeys(VK_DELETE);
}

void TCustomMaskEdit::WMPaste(TMessage& M) {
  if (!IsMasked() || ReadOnly()) {
    TCustomEdit::Dispatch(M);
    return;
  }
  AnsiString value;
  if (OpenClipboard(handle_)) {
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
      if (auto* p = static_cast<const char*>(GlobalLock(h))) {
        // The text is copied while the block is locked. The block belongs to the clipboard and is
        // therefore not freed here.
        value = p;
        GlobalUnlock(h);
      }
    }
    CloseClipboard();
  }
  int s, e;
  GetSel(s, e);
  AnsiString str = EditText();
  // Blanks the selection first, so a paste shorter than the selection leaves no old characters
  // behind. If no text could be read, the selection is still cleared.
  DeleteSelection(str, s, e - s);
  s = InputString(str, value, s);
  SetEditText(str);
  SetModified(true);
  // Comes after SetEditText, which may place the caret itself through CheckCursor.
  SetMaskCursor(s);
}

void TCustomMaskEdit::CMEnter(TMessage& M) {
  if (IsMasked() && !ComponentState().Contains(csDesigning)) {
    // When focus returns after a failed validation, neither the saved text nor the base class's
    // enter handling is repeated.
    if (!maskState_.Contains(msReEnter)) {
      oldValue_ = EditText();
      TCustomEdit::Dispatch(M);
    }
    maskState_.Exclude(msReEnter);
    CheckCursor();
  } else {
    TCustomEdit::Dispatch(M);
  }
}

void TCustomMaskEdit::CMExit(TMessage& M) {
  if (IsMasked() && !ComponentState().Contains(csDesigning)) {
    // If validation fails this throws, so the base class does not get the exit message.
    ValidateEdit();
    CheckCursor();
  }
  TCustomEdit::Dispatch(M);
}

void TCustomMaskEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENTER: CMEnter(M); break;
    case CM_EXIT: CMExit(M); break;
    case WM_CUT: WMCut(M); break;
    case WM_PASTE: WMPaste(M); break;
    case WM_LBUTTONDOWN: WMLButtonDown(static_cast<TWMMouse&>(M)); break;
    case WM_LBUTTONUP: WMLButtonUp(static_cast<TWMMouse&>(M)); break;
    default: TCustomEdit::Dispatch(M);
  }
}

void RegisterMaskClasses() { RegisterClasses({TMaskEdit::StaticClass()}); }

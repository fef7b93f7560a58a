// The masked edit: an edit whose text follows an edit mask, and the mask routines.
//
// A mask is "mask[;save[;blank]]". Mask characters: L letter, l optional letter, A letter
// or digit, a optional, C any character, c optional, 0 digit, 9 optional digit, # optional
// digit or sign; ":" and "/" are the locale's time and date separators; "\" makes the next
// character a literal; ">" upper case, "<" lower case, "<>" neither, for what follows;
// "!" blanks to the left. Save "0" keeps the literals out of Text; the blank character
// defaults to "_". Mask offsets are 1-based; edit offsets are 0-based byte positions.
#pragma once

#include "platform/vcl/stdctrls.h"

BRI_EXCEPTION(EDBEditError, Exception)

BRI_ENUM(TMaskCharType, mcNone, mcLiteral, mcIntlLiteral, mcDirective, mcMask, mcMaskOpt, mcFieldSeparator, mcField)
BRI_ENUM(TMaskDirective, mdReverseDir, mdUpperCase, mdLowerCase, mdLiteralChar)
using TMaskDirectives = TSet<TMaskDirective>;
BRI_ENUM(TMaskedStateFlag, msMasked, msReEnter, msDBSetText)
using TMaskedState = TSet<TMaskedStateFlag>;
using TEditMask = AnsiString;

constexpr char DefaultBlank = '_';
constexpr char MaskFieldSeparator = ';';
constexpr char MaskNoSave = '0';

TMaskCharType MaskGetCharType(const AnsiString& EditMask, int MaskOffset);
TMaskDirectives MaskGetCurrentDirectives(const AnsiString& EditMask, int MaskOffset);
char MaskIntlLiteralToChar(char IChar);
// Position of the first field separator (1-based), or -1.
int MaskGetFldSeparator(const AnsiString& EditMask);
bool MaskGetMaskSave(const AnsiString& EditMask);
char MaskGetMaskBlank(const AnsiString& EditMask);
// Number of text characters the mask describes up to MaskOffset (inclusive).
int MaskOffsetToOffset(const AnsiString& EditMask, int MaskOffset);
// The mask offset of an edit offset, -1 past the last position.
int OffsetToMaskOffset(const AnsiString& EditMask, int Offset);
bool IsLiteralChar(const AnsiString& EditMask, int Offset);
// Value (input characters only) with the literals put in and the free places blank.
AnsiString MaskDoFormatText(const AnsiString& EditMask, const AnsiString& Value, char Blank);
// Value (with its literals) with each stretch between literals padded to its length.
AnsiString PadInputLiterals(const AnsiString& EditMask, const AnsiString& Value, char Blank);
// The text as a masked edit would show Value (blanks as spaces).
AnsiString FormatMaskText(const AnsiString& EditMask, const AnsiString& Value);

class TCustomMaskEdit : public TCustomEdit {
  BRI_CLASS(TCustomMaskEdit, TCustomEdit)
 public:
  explicit TCustomMaskEdit(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

  TEditMask EditMask() const { return editMask_; }
  void SetEditMask(const TEditMask& v);
  // The text as shown, literals and blank characters included.
  AnsiString EditText() { return TCustomEdit::GetText(); }
  void SetEditText(const AnsiString& v);
  // Text is the input characters (with the literals when the mask saves them).
  AnsiString GetText() override;
  bool IsMasked() const { return !editMask_.empty(); }
  TMaskedState MaskState() const { return maskState_; }
  void SetMaskState(TMaskedState v) { maskState_ = v; }
  void SetMaxLength(int v) override;
  // Raises EDBEditError when a required place is blank.
  virtual void ValidateEdit();
  // Puts back the text from before the edit began (Esc).
  virtual void Reset();
  void Clear() override;

 protected:
  void SetTextBuf(const AnsiString& Buffer) override;
  virtual bool Validate(const AnsiString& Value, int& Pos);
  [[noreturn]] virtual void ValidateError();
  virtual bool EditCanModify() { return true; }
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void CheckCursor();
  void GetSel(int& SelStart, int& SelStop);
  void SetSel(int SelStart, int SelStop);
  // The mask's caret: the character at Pos selected, so typing overwrites it.
  void SetMaskCursor(int Pos);
  int MaxChars() const { return maxChars_; }
  char MaskBlank() const { return maskBlank_; }
  AnsiString RemoveEditFormat(const AnsiString& Value);
  AnsiString AddEditFormat(const AnsiString& Value, bool Active);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMPaste(TMessage& Message);
  void WMLButtonDown(TWMMouse& Message);
  void WMLButtonUp(TWMMouse& Message);

 private:
  void ReformatText(const AnsiString& NewMask);
  int GetNextEditChar(int Offset);
  int GetPriorEditChar(int Offset);
  void CursorInc(int CursorPos, int Incr);
  void CursorDec(int CursorPos);
  void ArrowKeys(Word CharCode, TShiftState Shift);
  void HomeEndKeys(Word CharCode, TShiftState Shift);
  void DeleteKeys(Word CharCode);
  bool CharKeys(AnsiString Typed);
  bool InputChar(AnsiString& NewChar, int Offset);
  bool DoInputChar(AnsiString& NewChar, int MaskOffset);
  int InputString(AnsiString& Value, const AnsiString& NewValue, int Offset);
  void DeleteSelection(AnsiString& Value, int Offset, int Len);

  TEditMask editMask_;
  char maskBlank_ = DefaultBlank;
  int maxChars_ = 0;
  bool maskSave_ = true;
  TMaskedState maskState_;
  int caretPos_ = 0;
  int btnDownX_ = 0;
  AnsiString oldValue_;
  int pendingLead_ = -1;
};

class TMaskEdit : public TCustomMaskEdit {
  BRI_CLASS(TMaskEdit, TCustomMaskEdit)
 public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
  static void Publish(TPublisher<TMaskEdit>& p);
};

extern const char* const SMaskErr;      // "Invalid input value"
extern const char* const SMaskEditErr;  // "Invalid input value.  Use escape key to abandon changes"

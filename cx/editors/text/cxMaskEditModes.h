// The mask modes of a masked editor: the object that interprets the editor's mask,
// takes its editing keys and converts between edit value, edited text and display text.
// One mode per mask kind: the fixed-position standard mask, a regular expression, and a
// regular expression that inserts its forced literals by itself.
#pragma once

#include "cx/editors/text/cxEditConsts.h"
#include "cx/editors/text/cxRegExpr.h"
#include "cx/editors/text/cxStandardMask.h"
#include "platform/vcl/stdctrls.h"

BRI_ENUM(TcxEditMaskKind, emkStandard, emkRegExpr, emkRegExprEx)
using TcxEditMask = AnsiString;

BRI_RESOURCESTRING(cxSMaskEditRegExprError, "Regular expression errors:")

// A mask that does not compile; the message lists the errors, one a line.
class EcxMaskEditError : public Exception {
  BRI_CLASS(EcxMaskEditError, Exception)
 public:
  explicit EcxMaskEditError(const AnsiString& AMessage = AnsiString()) : Exception(AMessage) {}
};

// An empty mask, or one of blanks only, is no mask.
bool cxIsMaskBlank(const AnsiString& AMask);

// The settings of the masked editor's properties that a mode reads.
class IcxMaskEditModeSettings : public IInterface {
 public:
  virtual bool BeepOnError() const = 0;
  virtual bool CaseInsensitive() const = 0;
  virtual bool IgnoreMaskBlank() const = 0;
  virtual TEditCharCase CharCase() const = 0;
};

// What a mode asks of its masked editor and the editor's inner edit. Positions and
// lengths are byte indexes of the text, as the inner edit counts them.
class IcxMaskEditModeHost : public IInterface {
 public:
  // The editor's properties in effect.
  virtual IcxMaskEditModeSettings* GetModeSettings() = 0;
  // False for an inactive in-place editor.
  virtual bool IsModeEditActive() = 0;
  virtual bool HasModeWindow() = 0;
  virtual bool IsModeEditModified() = 0;
  // The properties' display value of the edit value, for the editor's focused state.
  virtual AnsiString GetPreparedDisplayText() = 0;
  // The inner edit's text, which is the editor's display text.
  virtual AnsiString GetInnerText() = 0;
  virtual void SetInnerEditText(const AnsiString& AText) = 0;
  // The inner edit's selection, set without telling the mode.
  virtual int GetModeSelStart() = 0;
  virtual int GetModeSelLength() = 0;
  virtual void SetModeSelStart(int AValue) = 0;
  virtual void SetModeSelLength(int AValue) = 0;
  // The moving end of the selection, where the caret shows.
  virtual int GetCaretCharIndex() = 0;
  // Shift was held with the last key.
  virtual bool IsSelecting() = 0;
  // The editor handles a key or characters as typed, without asking its mode.
  virtual void SendKeyToSelf(Word AKey) = 0;
  virtual void SendTextToSelf(const AnsiString& AText) = 0;
  virtual bool ProcessSpecialInput(char& AChar, int APosition) = 0;
  // The trail byte of the double-byte character whose lead byte is being typed, or 0.
  virtual char GetPendingTrailByte() = 0;
  // The edit value, when editing is allowed.
  virtual void SetEditValueForMode(const AnsiString& AValue) = 0;
};

class TcxMaskEditCustomMode : public TObject {
  BRI_CLASS(TcxMaskEditCustomMode, TObject)
 public:
  TcxMaskEditCustomMode() = default;
  // The virtual constructor: a mode of AClass for an editor, or for properties when the
  // editor is nil.
  static TcxMaskEditCustomMode* Create(TClass AClass, IcxMaskEditModeHost* AEdit, IcxMaskEditModeSettings* AProperties);

  virtual TcxEditMaskKind GetKind() { return emkStandard; }
  virtual void ProcessPastedText() = 0;
  virtual void Compile(const AnsiString& AEditMask) = 0;
  virtual AnsiString GetEmptyText() = 0;
  virtual AnsiString FormatWithMask(const AnsiString& AText) = 0;
  virtual void PrepareSelectAll() = 0;
  virtual bool IsCaretAtStart() = 0;
  virtual bool IsCaretAtEnd() = 0;
  virtual bool IsTextValid(const AnsiString& AText) = 0;
  virtual void AfterMouseAction() = 0;
  virtual void BeforePaste() = 0;
  virtual bool ProcessBackspace() = 0;
  virtual bool ProcessDelete() = 0;
  virtual bool ProcessEnd() = 0;
  virtual bool ProcessHome() = 0;
  virtual bool ProcessLeft() = 0;
  virtual bool ProcessRight() = 0;
  virtual bool ProcessChar(char& AChar) = 0;
  virtual void TextChanged(const AnsiString& AText) = 0;
  virtual void SyncEditValue();
  virtual void UpdateEditValue() = 0;
  virtual AnsiString FormatText(const AnsiString& AText) = 0;

  IcxMaskEditModeSettings* GetEditProperties();
  bool HasActiveEdit() { return edit_ && edit_->IsModeEditActive(); }
  void BeepIfAllowed();
  void SetSelectionStart(int AValue) { edit_->SetModeSelStart(AValue); }
  void SetSelectionLength(int AValue) { edit_->SetModeSelLength(AValue); }

  IcxMaskEditModeHost* Edit() const { return edit_; }
  const AnsiString& EditMask() const { return editMask_; }
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase Value) { charCase_ = Value; }
  int EchoMode() const { return echoMode_; }
  void SetEchoMode(int Value) { echoMode_ = Value; }
  int PastedTextLength() const { return pastedTextLength_; }
  void SetPastedTextLength(int Value) { pastedTextLength_ = Value; }
  bool EditValuePending() const { return editValuePending_; }

 protected:
  // Stores the mask; false when it is blank (no mask).
  bool StoreMask(const AnsiString& AEditMask);
  bool HasWindow() { return edit_ && edit_->HasModeWindow(); }
  AnsiString InnerText() { return edit_ ? edit_->GetInnerText() : AnsiString(); }
  int SelStart() { return edit_->GetModeSelStart(); }
  int SelLength() { return edit_->GetModeSelLength(); }

  bool editValuePending_ = false;

 private:
  TEditCharCase charCase_ = ecNormal;
  int echoMode_ = 0;  // eemNormal
  AnsiString editMask_;
  IcxMaskEditModeSettings* properties_ = nullptr;
  int pastedTextLength_ = 0;
  IcxMaskEditModeHost* edit_ = nullptr;
};

// Overwrite editing in a fixed-position mask; the caret shows as a one-character
// selection and literal positions are skipped.
class TcxMaskEditStandardMode : public TcxMaskEditCustomMode {
  BRI_CLASS(TcxMaskEditStandardMode, TcxMaskEditCustomMode)
 public:
  TcxMaskEditStandardMode() : mask_(new TcxStandardMask()) {}
  ~TcxMaskEditStandardMode() override { mask_->Free(); }

  TcxEditMaskKind GetKind() override { return emkStandard; }
  void ProcessPastedText() override;
  void Compile(const AnsiString& AEditMask) override;
  AnsiString GetEmptyText() override { return mask_->EmptyEditText(); }
  AnsiString FormatWithMask(const AnsiString& AText) override;
  void PrepareSelectAll() override {}
  bool IsCaretAtStart() override;
  bool IsCaretAtEnd() override;
  bool IsTextValid(const AnsiString& AText) override;
  void AfterMouseAction() override;
  void BeforePaste() override;
  bool ProcessBackspace() override;
  bool ProcessDelete() override;
  bool ProcessEnd() override;
  bool ProcessHome() override;
  bool ProcessLeft() override;
  bool ProcessRight() override;
  bool ProcessChar(char& AChar) override;
  void TextChanged(const AnsiString&) override { AfterMouseAction(); }
  void SyncEditValue() override;
  void UpdateEditValue() override;
  AnsiString FormatText(const AnsiString& AText) override;
  virtual char GetBlankChar() { return mask_->BlankChar(); }
  // The blank a deleted character at a 1-based position leaves; #0 leaves it as it was.
  virtual char GetBlankCharAt(int /*APosition*/) { return GetBlankChar(); }

  TcxStandardMask* Mask() const { return mask_; }

 private:
  bool DoLeft(bool AShift);
  bool DoRight(bool AShift);
  // The caret at APosition: one character selected there, none at the end.
  void PutCaret(int APosition);
  int LeadingLiteralCount() const;

  TcxStandardMask* mask_;
  int savedCaret_ = 0;
};

// The text split at the caret: a head the expression has taken and a tail not yet fed;
// every edit after which the text would no longer fit is refused.
class TcxMaskEditRegExprMode : public TcxMaskEditCustomMode {
  BRI_CLASS(TcxMaskEditRegExprMode, TcxMaskEditCustomMode)
 public:
  TcxMaskEditRegExprMode();
  ~TcxMaskEditRegExprMode() override;

  TcxEditMaskKind GetKind() override { return emkRegExpr; }
  void ProcessPastedText() override {}
  void Compile(const AnsiString& AEditMask) override;
  AnsiString GetEmptyText() override { return AnsiString(); }
  AnsiString FormatWithMask(const AnsiString& AText) override;
  void PrepareSelectAll() override;
  bool IsCaretAtStart() override { return SelStart() == 0; }
  bool IsCaretAtEnd() override { return SelStart() == static_cast<int>(InnerText().size()); }
  bool IsTextValid(const AnsiString& AText) override;
  void AfterMouseAction() override { mouseAction_ = true; }
  void BeforePaste() override {}
  bool ProcessBackspace() override;
  bool ProcessDelete() override;
  bool ProcessEnd() override;
  bool ProcessHome() override;
  bool ProcessLeft() override;
  bool ProcessRight() override;
  bool ProcessChar(char& AChar) override;
  void TextChanged(const AnsiString& AText) override;
  void SyncEditValue() override;
  void UpdateEditValue() override {}
  AnsiString FormatText(const AnsiString& AText) override { return AText; }
  virtual void DetachSelection();
  virtual void PutBackSelection();

  TcxRegExpr* RegExpr() const { return regExpr_; }
  // The editor's state was updated: the letter case of the properties again.
  void SetCaseInsensitive(bool Value) { regExpr_->SetCaseInsensitive(Value); }
  const AnsiString& Head() const { return head_; }
  const AnsiString& Tail() const { return tail_; }

 protected:
  virtual void Synchronize();
  bool TailFits();
  void CutTail();
  // The selection goes: the inner edit deletes it when the tail then fits (true), else
  // the key sent deletes it and the tail is cut.
  bool RemoveSelection(Word AKey);
  // The bodies of the keys, after the synchronisation.
  void StepLeft();
  void StepRight();
  void LeftBody();
  void RightBody();
  void HomeBody();
  void EndBody();
  // A caret key: the synchronisation, then the body; the inner edit moves the caret.
  bool SynchronizedMove(void (TcxMaskEditRegExprMode::*ABody)());
  // The typed character, whole when it is a double-byte one, as the text holds it.
  AnsiString TypedChar(char AChar);
  // Feeds the character at byte I of AText; its size in ASize.
  bool FeedCharAt(const AnsiString& AText, size_t I, size_t* ASize = nullptr);
  // A copy of the compiled expression with the properties' letter case; nil when the
  // mode has none.
  TcxRegExpr* CreateCompiledCopy();

  bool selectionAtStart_ = false;
  AnsiString head_;
  TcxRegExpr* regExpr_;
  AnsiString detachedSelection_;
  AnsiString tail_;
  bool mouseAction_ = false;
};

// The regular-expression mode that inserts the literals the mask forces and removes them
// with the character typed before them.
class TcxMaskEditRegExprExMode : public TcxMaskEditRegExprMode {
  BRI_CLASS(TcxMaskEditRegExprExMode, TcxMaskEditRegExprMode)
 public:
  TcxMaskEditRegExprExMode();

  TcxEditMaskKind GetKind() override { return emkRegExprEx; }
  void Compile(const AnsiString& AEditMask) override;
  AnsiString GetEmptyText() override;
  AnsiString FormatWithMask(const AnsiString& AText) override;
  void PrepareSelectAll() override;
  bool IsTextValid(const AnsiString& AText) override;
  void BeforePaste() override { Synchronize(); }
  bool ProcessBackspace() override;
  bool ProcessDelete() override;
  bool ProcessEnd() override;
  bool ProcessHome() override;
  bool ProcessLeft() override;
  bool ProcessRight() override;
  bool ProcessChar(char& AChar) override;
  void TextChanged(const AnsiString& AText) override;
  void UpdateEditValue() override;
  void DetachSelection() override;
  void PutBackSelection() override;

  const AnsiString& AddedLiterals() const { return addedLiterals_; }

 protected:
  void Synchronize() override;

 private:
  void LiteralAdded(TcxRegExprChar AChar) { addedLiterals_ += cxRegExprCharToStr(AChar); }
  void LiteralRemoved() { ++removedLiteralCount_; }
  void CollectLiteral(TcxRegExprChar AChar) { collectedLiterals_ += cxRegExprCharToStr(AChar); }
  void ClearLiterals();
  void StepForward();
  void StepBackward();
  void RefitTail();
  // AutoLiterals on again after the head moved with it off: the literals this fills are
  // in the text already, after the head, so the automaton gives them back and stays at
  // the head's end.
  void ResumeAutoLiterals();
  // At the start of the text: switching AutoLiterals off and on collects the leading
  // forced literals into the added literals.
  bool CollectLeadingLiterals();
  // The selection made again after the leading literals, which become the head.
  void SkipLeadingLiterals();
  TcxRegExpr* CreateLiteralCollector();
  // Deletes the selection; true when it has to be deleted again after the leading
  // literals.
  bool DeleteSelection();
  // The start of Backspace and Delete: true when no more is to be done, the key's answer
  // in AResult.
  // Left or Right with a selection and Shift released: the head moves over it with
  // AutoLiterals off when AMoveHead.
  bool CollapseSelection(bool AMoveHead, void (TcxMaskEditRegExprExMode::*ABody)());
  bool HandledBySelection(bool (TcxMaskEditRegExprExMode::*AKey)(), bool& AResult);

  AnsiString collectedLiterals_;
  int removedLiteralCount_ = 0;
  AnsiString addedLiterals_;
};

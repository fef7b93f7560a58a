/*
 * Implements the behaviour common to the mask modes, and the standard mode, in which each mask
 * position is either a literal or a place for one character. Mask positions and text indexes run
 * in parallel from 0, and the caret is normally shown as a selection of one character. The key
 * methods read text and selection from the host, write the new text back, then use PutCaret and
 * DoRight to rest on a place. They return true where a selecting move is left to the native edit.
 */
#include "cx/editors/text/cxMaskEditModes.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"

#include <algorithm>

// An empty mask is blank too, since all_of holds for an empty range.
bool cxIsMaskBlank(const AnsiString& AMask) {
  return std::all_of(AMask.begin(), AMask.end(),
                     [](char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; });
}

// ---------------------------------------------------------------------------------
// TcxMaskEditCustomMode

TcxMaskEditCustomMode* TcxMaskEditCustomMode::Create(TClass AClass, IcxMaskEditModeHost* AEdit,
                                                     IcxMaskEditModeSettings* AProperties) {
  // A class that is no mode is refused, and what it made freed.
  TObject* instance = AClass->NewInstance(nullptr);
  auto freeRefused = OnFailure([instance] { instance->Free(); });
  auto* mode = As<TcxMaskEditCustomMode>(instance);
  mode->edit_ = AEdit;
  // The settings are kept only when there is no editor. Otherwise GetEditProperties asks the
  // editor each time, so a mode never holds on to settings the editor has since replaced.
  if (!AEdit) mode->properties_ = AProperties;
  IcxMaskEditModeSettings* settings = mode->GetEditProperties();
  if (settings && Is<TcxMaskEditRegExprMode>(mode))
    static_cast<TcxMaskEditRegExprMode*>(mode)->SetCaseInsensitive(settings->CaseInsensitive());
  return mode;
}

IcxMaskEditModeSettings* TcxMaskEditCustomMode::GetEditProperties() {
  return edit_ ? edit_->GetModeSettings() : properties_;
}

void TcxMaskEditCustomMode::BeepIfAllowed() {
  IcxMaskEditModeSettings* settings = GetEditProperties();
  if (settings && settings->BeepOnError()) MessageBeep(0);
}

void TcxMaskEditCustomMode::SyncEditValue() {
  if (!HasActiveEdit()) return;
  // A modified editor is refitted from its own inner text, so typing is not lost; an unmodified
  // one takes the prepared display text again.
  const AnsiString text =
      edit_->IsModeEditModified() ? FormatWithMask(edit_->GetInnerText()) : edit_->GetPreparedDisplayText();
  edit_->SetInnerEditText(text);
}

// The mask is stored even when blank, so EditMask() does not keep an earlier one. The result tells
// the caller whether there is anything to compile.
bool TcxMaskEditCustomMode::StoreMask(const AnsiString& AEditMask) {
  editMask_ = AEditMask;
  return !cxIsMaskBlank(AEditMask);
}

// ---------------------------------------------------------------------------------
// TcxMaskEditStandardMode

void TcxMaskEditStandardMode::Compile(const AnsiString& AEditMask) {
  // A blank mask leaves no positions behind, so nothing of an earlier mask shows.
  if (!StoreMask(AEditMask)) {
    mask_->SetMask(AnsiString());
    return;
  }
  mask_->SetMask(AEditMask);
  // Without an active editor the empty text cannot be shown yet, so UpdateEditValue is left to set
  // it later, once.
  if (!HasActiveEdit()) editValuePending_ = true;
}

AnsiString TcxMaskEditStandardMode::FormatWithMask(const AnsiString& AText) {
  AnsiString text = AText;
  mask_->FitText(text, true);
  return text;
}

AnsiString TcxMaskEditStandardMode::FormatText(const AnsiString& AText) {
  // A mask without positions leaves the text as it is. Otherwise a copy is fitted and then
  // converted by ToEditText, a step FormatWithMask does not take.
  if (mask_->Count() == 0) return AText;
  AnsiString text = AText;
  IcxMaskEditModeSettings* settings = GetEditProperties();
  mask_->FitText(text, !settings || settings->CharCase() == ecNormal);
  mask_->ToEditText(text);
  return text;
}

bool TcxMaskEditStandardMode::IsTextValid(const AnsiString& AText) {
  AnsiString text = AText;
  if (mask_->IsValid(text)) return true;
  IcxMaskEditModeSettings* settings = GetEditProperties();
  // Text the mask rejects still passes if IgnoreMaskBlank is set and it equals what fitting an
  // empty string gives, that is, nothing has been filled in.
  return settings && settings->IgnoreMaskBlank() && AText == FormatWithMask(AnsiString());
}

int TcxMaskEditStandardMode::LeadingLiteralCount() const {
  int n = 0;
  while (n < mask_->Count() && mask_->IsLiteral(n)) ++n;
  return n;
}

// In a text of 5 characters, position 4 selects one character, while position 5 is the end and
// selects none.
void TcxMaskEditStandardMode::PutCaret(int APosition) {
  SetSelectionStart(APosition);
  SetSelectionLength(APosition < static_cast<int>(InnerText().size()) ? 1 : 0);
}

void TcxMaskEditStandardMode::AfterMouseAction() {
  if (!HasWindow() || cxIsMaskBlank(EditMask()) || SelLength() != 0) return;
  if (SelStart() < static_cast<int>(InnerText().size())) SetSelectionLength(1);
}

bool TcxMaskEditStandardMode::IsCaretAtStart() {
  const int start = SelStart();
  // With two leading literals, positions 0 to 2 all count as the start, because no place lies
  // further left.
  if (start > LeadingLiteralCount()) return false;
  return SelLength() <= 1 || start == Edit()->GetCaretCharIndex();
}

bool TcxMaskEditStandardMode::IsCaretAtEnd() { return SelStart() == static_cast<int>(InnerText().size()); }

bool TcxMaskEditStandardMode::ProcessHome() {
  if (Edit()->IsSelecting()) return true;
  PutCaret(0);
  if (mask_->Count() > 0 && mask_->IsLiteral(0)) DoRight(false);
  return false;
}

bool TcxMaskEditStandardMode::ProcessEnd() {
  if (Edit()->IsSelecting()) return true;
  SetSelectionStart(static_cast<int>(InnerText().size()));
  SetSelectionLength(0);
  return false;
}

bool TcxMaskEditStandardMode::ProcessLeft() { return DoLeft(Edit()->IsSelecting()); }
bool TcxMaskEditStandardMode::ProcessRight() { return DoRight(Edit()->IsSelecting()); }

bool TcxMaskEditStandardMode::DoLeft(bool AShift) {
  const int start = SelStart(), length = SelLength();
  const int textLength = static_cast<int>(InnerText().size());
  const int count = std::min(mask_->Count(), textLength);
  // Indexes past the shorter of mask and text are never places, which keeps the scans below within
  // both.
  auto isPlace = [&](int i) { return i < count && !mask_->IsLiteral(i); };
  if (AShift) {
    // A length of 1 is the caret's own character, not a range the user selected, so only that case
    // needs converting before the selection grows.
    if (length != 1) return true;
    // The native selection then grows from after the character.
    SetSelectionStart(start + 1);
    SetSelectionLength(0);
    Edit()->SendKeyToSelf(VK_LEFT);
    Edit()->SendKeyToSelf(VK_LEFT);
    return false;
  }
  if (length >= 2) {
    int target = -1;
    for (int i = start; i <= start + length && i < count; ++i)
      if (isPlace(i)) {
        target = i;
        break;
      }
    // The selection held literals only, so the caret goes to the text end if the selection reached
    // it, else to its start.
    if (target < 0) target = start + length >= textLength ? textLength : start;
    PutCaret(target);
    return false;
  }
  // With places at 0 and 3 and literals at 1 and 2, the caret moves from 3 to 0. If only literals
  // lie to the left, it stays where it is.
  int i = start - 1;
  while (i >= 0 && i < count && mask_->IsLiteral(i)) --i;
  PutCaret(i >= 0 ? i : start);
  return false;
}

bool TcxMaskEditStandardMode::DoRight(bool AShift) {
  const int start = SelStart(), length = SelLength();
  const int textLength = static_cast<int>(InnerText().size());
  const int count = std::min(mask_->Count(), textLength);
  if (AShift) {
    if (length == 1 && start == Edit()->GetCaretCharIndex()) SetSelectionLength(0);
    return true;
  }
  if (length <= 1) {
    // With literals at 1 and 2, the caret moves from 0 to 3. From the text end the next index is
    // out of range, so it stays.
    int i = start + 1;
    while (i < count && mask_->IsLiteral(i)) ++i;
    PutCaret(i <= textLength ? i : start);
    return false;
  }
  if (start + length >= textLength) {
    PutCaret(textLength);
    return false;
  }
  // The caret collapses onto the last place in the selection: for start 2 and length 3 it tries 4,
  // 3 and 2, and falls back to 4.
  int target = start + length - 1;
  for (int i = start + length - 1; i >= start; --i)
    if (i < count && !mask_->IsLiteral(i)) {
      target = i;
      break;
    }
  PutCaret(target);
  return false;
}

bool TcxMaskEditStandardMode::ProcessChar(char& AChar) {
  // A place holds one single-byte character: half a double-byte one never goes in.
  if (IsDBCSLeadByte(static_cast<unsigned char>(AChar)) && Edit()->GetPendingTrailByte() != 0) return false;
  // A second pass happens only after the caret has left a literal; if it could not move, the
  // character is dropped.
  for (;;) {
    AnsiString text = InnerText();
    const int position = SelStart();
    if (text.empty() || position >= static_cast<int>(text.size()) || position >= mask_->Count()) return false;
    if (mask_->IsLiteral(position)) {
      PutCaret(position);
      DoRight(false);
      if (SelStart() == position) return false;
      continue;
    }
    char c = AChar;
    if (!mask_->Items(position)->Accepts(c)) return false;
    // The position is passed counting from 1. A character set to 0 by the call is refused with a
    // beep, and the text stays unchanged.
    if (Edit()->ProcessSpecialInput(c, position + 1)) {
      if (c == 0) {
        BeepIfAllowed();
        return false;
      }
      text[static_cast<size_t>(position)] = c;
      Edit()->SetInnerEditText(text);
      // DoRight steps from the current selection, so the caret is first put back on the character
      // just written.
      PutCaret(position);
      DoRight(false);
    }
    return false;
  }
}

bool TcxMaskEditStandardMode::ProcessDelete() {
  AnsiString text = InnerText();
  const int start = SelStart(), length = SelLength();
  for (int i = start; i < start + length && i < static_cast<int>(text.size()) && i < mask_->Count(); ++i) {
    const char blank = GetBlankCharAt(i + 1);
    // Deleting blanks the places and keeps the literals, so the text keeps its length and stays
    // aligned with the mask.
    if (blank != 0 && !mask_->IsLiteral(i)) text[static_cast<size_t>(i)] = blank;
  }
  Edit()->SetInnerEditText(text);
  PutCaret(start);
  return false;
}

bool TcxMaskEditStandardMode::ProcessBackspace() {
  // With at most one character selected, the caret first steps to the previous place, which is
  // then blanked; a longer selection is blanked where it stands.
  if (SelLength() <= 1) DoLeft(false);
  ProcessDelete();
  return false;
}

void TcxMaskEditStandardMode::BeforePaste() {
  savedCaret_ = SelStart();
  // Selecting as many characters as will be pasted makes the paste overwrite instead of insert,
  // which would shift the text against the mask.
  SetSelectionLength(PastedTextLength());
}

void TcxMaskEditStandardMode::ProcessPastedText() {
  const int textLength = static_cast<int>(InnerText().size());
  // Needs the caret saved by BeforePaste. Caret 2 plus 3 pasted characters gives 5, cut to 4 in a
  // text of 5; the outer max keeps an empty text at 0.
  const int position = std::max(0, std::min(savedCaret_ + PastedTextLength(), textLength - 1));
  PutCaret(position);
  if (position < mask_->Count() && mask_->IsLiteral(position)) DoRight(false);
}

void TcxMaskEditStandardMode::SyncEditValue() {
  TcxMaskEditCustomMode::SyncEditValue();
  // Replacing the text can leave an empty selection, so the one-character caret is restored.
  AfterMouseAction();
}

void TcxMaskEditStandardMode::UpdateEditValue() {
  if (!editValuePending_) return;
  if (Edit()) Edit()->SetEditValueForMode(mask_->EmptyEditText());
  editValuePending_ = false;
}

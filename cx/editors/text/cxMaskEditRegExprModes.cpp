/*
 * Checks editing keys against a compiled regular expression before the inner edit's text changes.
 * The text is split in two: head_ has been fed to the automaton and ends where the caret is, and
 * tail_ holds the rest. A key first synchronises the split with the inner edit, then moves
 * characters between the parts or tries the tail again after the change. In the plain mode an
 * answer of true lets the inner edit carry out the key. The mode with forced literals sends its
 * text changes to the editor itself and answers false, and takes the literals to move or delete
 * from the expression's events.
 */
#include "cx/editors/text/cxMaskEditModes.h"
#include "platform/core/owned.h"

#include "platform/core/encoding.h"
#include "platform/win/messages.h"

#include <vector>

namespace {

// Byte offsets where the characters of S start, and the end.
std::vector<size_t> cxMaskCharBounds(const AnsiString& S) {
  // Always starts with 0 and ends with S.size(), so an empty string gives {0}. Characters of 1, 2
  // and 1 bytes give {0, 1, 3, 4}.
  std::vector<size_t> bounds{0};
  for (size_t i = 0; i < S.size(); bounds.push_back(i)) i += cxMaskCharSize(S, i);
  return bounds;
}

int cxMaskCharCount(const AnsiString& S) { return static_cast<int>(cxMaskCharBounds(S).size()) - 1; }

// The bytes of the first and of the last N characters of S (all of S when it has fewer).
size_t cxMaskFirstCharsBytes(const AnsiString& S, int N) {
  // N is capped at the number of characters but must not be negative, as it becomes an index.
  const std::vector<size_t> bounds = cxMaskCharBounds(S);
  return bounds[static_cast<size_t>(std::min<int>(N, static_cast<int>(bounds.size()) - 1))];
}
size_t cxMaskLastCharsBytes(const AnsiString& S, int N) {
  const std::vector<size_t> bounds = cxMaskCharBounds(S);
  const int count = static_cast<int>(bounds.size()) - 1;
  // With bounds {0, 1, 3, 4} and N = 2 the count is 3, so the answer is 4 - bounds[1] = 3 bytes.
  return S.size() - bounds[static_cast<size_t>(count - std::min(N, count))];
}

// Moves the first N characters of From to the end of To, or the last N of From to the
// front of To.
void cxMaskMoveFront(AnsiString& From, AnsiString& To, int N) {
  // From and To must be different strings. The byte count is taken first, so a double-byte
  // character is never split between them.
  const size_t bytes = cxMaskFirstCharsBytes(From, N);
  To.append(From, 0, bytes);
  From.erase(0, bytes);
}
void cxMaskMoveBack(AnsiString& From, AnsiString& To, int N) {
  const size_t bytes = cxMaskLastCharsBytes(From, N);
  To.insert(0, From, From.size() - bytes, bytes);
  From.resize(From.size() - bytes);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TcxMaskEditRegExprMode

TcxMaskEditRegExprMode::TcxMaskEditRegExprMode() : regExpr_(new TcxRegExpr()) {}

TcxMaskEditRegExprMode::~TcxMaskEditRegExprMode() { regExpr_->Free(); }

void TcxMaskEditRegExprMode::Compile(const AnsiString& AEditMask) {
  // The head and tail of the old mask mean nothing to the new one: the next key takes
  // them from the text again.
  head_.clear();
  tail_.clear();
  // A blank mask is not an error: the compiled expression is dropped, and while nothing is
  // compiled ProcessChar lets characters through.
  if (!StoreMask(AEditMask)) {
    regExpr_->ClearCompiled();
    return;
  }
  // The expression's own exception is turned into the editor's, with one line of message for each
  // error. The mask has been stored by then, even though it did not compile.
  try {
    regExpr_->Compile(AEditMask);
  } catch (const EcxRegExprError& E) {
    AnsiString message = cxGetResourceString(cxSMaskEditRegExprError);
    if (TcxRegExprErrors* errors = E.Errors())
      for (int i = 0; i < errors->Count(); ++i) message += "\r\n" + errors->Items(i)->DisplayText();
    throw EcxMaskEditError(message);
  }
}

AnsiString TcxMaskEditRegExprMode::TypedChar(char AChar) {
  // Head and tail are cut by whole characters, so a lead byte has to be joined with its trail byte
  // before it is fed. Without a pending trail byte the lead byte stands alone.
  AnsiString typed(1, AChar);
  if (IsDBCSLeadByte(static_cast<unsigned char>(AChar)))
    if (const char trail = Edit()->GetPendingTrailByte()) typed += trail;
  return typed;
}

bool TcxMaskEditRegExprMode::FeedCharAt(const AnsiString& AText, size_t I, size_t* ASize) {
  // Feed gets a local character, so a change of letter case does not reach the caller. ProcessChar
  // and FormatWithMask need that change and call Feed themselves.
  size_t size = 1;
  TcxRegExprChar c = cxRegExprCharAt(AText, I, &size);
  if (ASize) *ASize = size;
  return regExpr_->Feed(c);
}

void TcxMaskEditRegExprMode::Synchronize() {
  if (!Edit() || !regExpr_->IsCompiled()) return;
  const AnsiString text = InnerText();
  // The split is rebuilt only when there is none yet for a text that is not empty, or after a
  // mouse action. Otherwise the keys have kept it up to date.
  if (!((head_.empty() && tail_.empty() && !text.empty()) || mouseAction_)) return;
  mouseAction_ = false;
  regExpr_->Restart();
  tail_ = text;
  head_.clear();
  const size_t caret = static_cast<size_t>(std::max(0, Edit()->GetCaretCharIndex()));
  // The caret is a byte index. If it falls inside a double-byte character, that character goes to
  // the head whole: with characters of 1 and 2 bytes and the caret at 2, the head gets 3 bytes.
  for (size_t i = 0, size = 1; i < caret && i < text.size(); i += size) {
    FeedCharAt(text, i, &size);
    cxMaskMoveFront(tail_, head_, 1);
  }
}

// A trial run: the tail is fed from the head's end and the automaton is then stepped back once for
// each character taken. The refused character is not counted, because the break skips ++fed: a
// refusal at the third character means two steps back. An empty tail fits.
bool TcxMaskEditRegExprMode::TailFits() {
  int fed = 0;
  bool fits = true;
  for (size_t i = 0, size = 1; i < tail_.size(); i += size, ++fed)
    if (!FeedCharAt(tail_, i, &size)) {
      fits = false;
      break;
    }
  while (fed-- > 0) regExpr_->StepBack();
  return fits;
}

// Ends the inner edit's text at the selection start and drops the tail. The caret is read before
// the text is replaced and set again afterwards, so a key still to be handled by the inner edit
// acts at the right place.
void TcxMaskEditRegExprMode::CutTail() {
  const AnsiString text = InnerText();
  const int caret = std::min(SelStart(), static_cast<int>(text.size()));
  Edit()->SetInnerEditText(text.substr(0, static_cast<size_t>(caret)));
  SetSelectionStart(caret);
  SetSelectionLength(0);
  tail_.clear();
}

// Takes the selection out of whichever part holds it. With the head "12", the tail "345" and two
// characters selected from 2, "34" leaves the tail and the automaton stays. With the head "1234"
// and the same selection, "34" leaves the head and the automaton goes back two characters. A
// selection that touches the head's end on neither side detaches nothing.
void TcxMaskEditRegExprMode::DetachSelection() {
  const int start = SelStart(), length = SelLength();
  const int headLength = static_cast<int>(head_.size());
  detachedSelection_.clear();
  if (start == headLength) {
    detachedSelection_ = tail_.substr(0, static_cast<size_t>(length));
    tail_.erase(0, detachedSelection_.size());
    selectionAtStart_ = true;
  } else if (start + length == headLength) {
    detachedSelection_ = head_.substr(static_cast<size_t>(start));
    head_.resize(static_cast<size_t>(start));
    for (int i = cxMaskCharCount(detachedSelection_); i > 0; --i) regExpr_->StepBack();
    selectionAtStart_ = false;
  }
}

// Undoes DetachSelection after a refused character. Text from the head has to be fed again, since
// the automaton was stepped back over it; text from the tail had never been fed.
void TcxMaskEditRegExprMode::PutBackSelection() {
  if (selectionAtStart_) {
    tail_.insert(0, detachedSelection_);
  } else {
    for (size_t i = 0, size = 1; i < detachedSelection_.size(); i += size) FeedCharAt(detachedSelection_, i, &size);
    head_ += detachedSelection_;
  }
  detachedSelection_.clear();
}

bool TcxMaskEditRegExprMode::ProcessChar(char& AChar) {
  Synchronize();
  if (!regExpr_->IsCompiled()) return true;
  const bool selected = SelLength() > 0;
  // The character would replace the selection, so it has to be tried as if the selection were
  // gone.
  if (selected) DetachSelection();
  bool result = false;
  const AnsiString typed = TypedChar(AChar);
  TcxRegExprChar c = cxRegExprCharAt(typed, 0);
  if (regExpr_->Feed(c)) {
    // The inner edit shows the character in the mask's letter case.
    if (c < 0x100) AChar = static_cast<char>(c);
    head_ += typed.size() == 1 ? AnsiString(1, AChar) : typed;
    result = true;
    // Without a selection the tail is cut before the inner edit inserts the character: typing 5 in
    // "12|34" leaves "12", then "125". With a selection the editor deletes it and inserts the
    // character here, so that the cut falls after the new character; the answer is then false, or
    // the character would go in twice.
    if (!TailFits()) {
      if (selected) {
        Edit()->SendKeyToSelf(VK_DELETE);
        Edit()->SendTextToSelf(typed.size() == 1 ? AnsiString(1, AChar) : typed);
        result = false;
      }
      CutTail();
    }
  } else if (selected) {
    PutBackSelection();
  }
  detachedSelection_.clear();
  if (!result) BeepIfAllowed();
  return result;
}

bool TcxMaskEditRegExprMode::RemoveSelection(Word AKey) {
  // The detached text is not put back, so the tail is tried directly against what stays before the
  // selection.
  DetachSelection();
  detachedSelection_.clear();
  if (TailFits()) return true;
  Edit()->SendKeyToSelf(AKey);
  CutTail();
  return false;
}

bool TcxMaskEditRegExprMode::ProcessBackspace() {
  Synchronize();
  bool result = false;
  if (SelLength() > 0) {
    result = RemoveSelection(VK_BACK);
  } else if (!head_.empty()) {
    // Automaton and head go back by one character together. A tail that no longer fits is cut
    // while the character is still in the text, and the inner edit then deletes it: "12|3" becomes
    // "12", then "1".
    regExpr_->StepBack();
    head_.resize(head_.size() - cxMaskLastCharsBytes(head_, 1));
    if (!TailFits()) CutTail();
    result = true;
  }
  if (!result) BeepIfAllowed();
  return result;
}

bool TcxMaskEditRegExprMode::ProcessDelete() {
  Synchronize();
  bool result = false;
  if (SelLength() > 0) {
    result = RemoveSelection(VK_DELETE);
  } else if (!tail_.empty()) {
    // The tail is tried without its first character. With the head "12" and the tail "34", if "4"
    // cannot follow "12", the text becomes "123" with the caret at 2, and the inner edit's Delete
    // leaves "12".
    const AnsiString first = tail_.substr(0, cxMaskFirstCharsBytes(tail_, 1));
    tail_.erase(0, first.size());
    if (!TailFits()) {
      // The character goes as the inner edit deletes it, and the text ends there.
      Edit()->SetInnerEditText(head_ + first);
      SetSelectionStart(static_cast<int>(head_.size()));
      SetSelectionLength(0);
      tail_.clear();
    }
    result = true;
  }
  if (!result) BeepIfAllowed();
  return result;
}

// The head must not be empty. The automaton and the split move together, or later characters would
// be tried from the wrong state.
void TcxMaskEditRegExprMode::StepLeft() {
  regExpr_->StepBack();
  cxMaskMoveBack(head_, tail_, 1);
}

// The tail must not be empty, as its first character is read without a check.
void TcxMaskEditRegExprMode::StepRight() {
  FeedCharAt(tail_, 0);
  cxMaskMoveFront(tail_, head_, 1);
}

void TcxMaskEditRegExprMode::LeftBody() {
  if (head_.empty()) return;
  const int start = SelStart(), length = SelLength();
  // Without Shift, Left collapses the selection to its start. If the caret is at the end, the head
  // goes back over the whole selection; if it is at the start, the head ends there already.
  if (length > 0 && !Edit()->IsSelecting()) {
    if (start + length == Edit()->GetCaretCharIndex())
      for (int i = cxMaskCharCount(head_.substr(std::min(head_.size(), static_cast<size_t>(start)))); i > 0; --i)
        StepLeft();
    return;
  }
  StepLeft();
}

void TcxMaskEditRegExprMode::RightBody() {
  if (tail_.empty()) return;
  const int start = SelStart(), length = SelLength();
  // Mirrors LeftBody: the selection collapses to its end, so the head has to move over it only
  // when the caret is at its start.
  if (length > 0 && !Edit()->IsSelecting()) {
    if (start == Edit()->GetCaretCharIndex())
      for (int i = cxMaskCharCount(tail_.substr(0, static_cast<size_t>(length))); i > 0 && !tail_.empty(); --i)
        StepRight();
    return;
  }
  StepRight();
}

void TcxMaskEditRegExprMode::HomeBody() {
  if (head_.empty()) return;
  tail_.insert(0, head_);
  head_.clear();
  // With nothing left in the head, starting again replaces a step back for each character.
  regExpr_->Restart();
}

void TcxMaskEditRegExprMode::EndBody() {
  for (size_t i = 0, size = 1; i < tail_.size(); i += size) FeedCharAt(tail_, i, &size);
  head_ += tail_;
  tail_.clear();
}

bool TcxMaskEditRegExprMode::SynchronizedMove(void (TcxMaskEditRegExprMode::*ABody)()) {
  // Synchronize is virtual, so the derived mode's version runs here too. The answer is true even
  // without a compiled mask, which leaves the caret to the inner edit.
  Synchronize();
  if (regExpr_->IsCompiled()) (this->*ABody)();
  return true;
}

bool TcxMaskEditRegExprMode::ProcessLeft() { return SynchronizedMove(&TcxMaskEditRegExprMode::LeftBody); }
bool TcxMaskEditRegExprMode::ProcessRight() { return SynchronizedMove(&TcxMaskEditRegExprMode::RightBody); }
bool TcxMaskEditRegExprMode::ProcessHome() { return SynchronizedMove(&TcxMaskEditRegExprMode::HomeBody); }
bool TcxMaskEditRegExprMode::ProcessEnd() { return SynchronizedMove(&TcxMaskEditRegExprMode::EndBody); }
// Treated as End: the whole text becomes the head.
void TcxMaskEditRegExprMode::PrepareSelectAll() { SynchronizedMove(&TcxMaskEditRegExprMode::EndBody); }

void TcxMaskEditRegExprMode::TextChanged(const AnsiString& AText) {
  if (regExpr_->IsCompiled()) regExpr_->Restart();
  if (PastedTextLength() > 0 && !AText.empty() && regExpr_->IsCompiled()) {
    // After a paste the head reaches to the end of the pasted text, kept within the text: a
    // selection start of 2 and 3 pasted bytes give 5. Other changes leave the whole text in the
    // tail, with the automaton at its start.
    const size_t end = std::min(AText.size(), static_cast<size_t>(std::max(0, SelStart() + PastedTextLength())));
    head_.clear();
    tail_ = AText;
    for (size_t i = 0, size = 1; i < end; i += size) {
      FeedCharAt(AText, i, &size);
      cxMaskMoveFront(tail_, head_, 1);
    }
  } else {
    head_.clear();
    tail_ = AText;
  }
  // The length counts for one change only; left set, it would make the next change look like a
  // paste.
  SetPastedTextLength(0);
}

void TcxMaskEditRegExprMode::SyncEditValue() {
  TcxMaskEditCustomMode::SyncEditValue();
  if (!Edit()) return;
  const AnsiString text = InnerText();
  // The caret goes to the end of the text, so the whole text is the head and the automaton is fed
  // all of it from the start.
  SetSelectionStart(static_cast<int>(text.size()));
  SetSelectionLength(0);
  head_ = text;
  tail_.clear();
  if (!regExpr_->IsCompiled()) return;
  regExpr_->Restart();
  AnsiString accepted;
  regExpr_->FeedText(head_, accepted);
}

AnsiString TcxMaskEditRegExprMode::FormatWithMask(const AnsiString& AText) {
  if (!regExpr_->IsCompiled()) return AnsiString();
  // Refused characters are left out and the rest is still tried. Feed may change the letter case,
  // so the result takes c rather than the source bytes. The mode's own automaton is used and stays
  // after the accepted text, where the derived mode asks it for the literals that follow.
  regExpr_->Restart();
  AnsiString result;
  for (size_t i = 0, size = 1; i < AText.size(); i += size) {
    TcxRegExprChar c = cxRegExprCharAt(AText, i, &size);
    if (regExpr_->Feed(c)) result += cxRegExprCharToStr(c);
  }
  return result;
}

// The caller frees the copy. If compiling throws, the copy is freed here.
TcxRegExpr* TcxMaskEditRegExprMode::CreateCompiledCopy() {
  if (!regExpr_->IsCompiled()) return nullptr;
  auto* copy = new TcxRegExpr();
  IcxMaskEditModeSettings* settings = GetEditProperties();
  copy->SetCaseInsensitive(settings ? settings->CaseInsensitive() : regExpr_->CaseInsensitive());
  {
    auto undo = OnFailure([&] { copy->Free(); });
    copy->Compile(regExpr_->CompiledSource());
  }
  return copy;
}

// Tried on a copy, so the automaton of the text being edited keeps its place. An empty text is
// valid. With IgnoreMaskBlank an unfinished text passes as long as no character is refused;
// without it the expression must also have reached a final state.
bool TcxMaskEditRegExprMode::IsTextValid(const AnsiString& AText) {
  if (AText.empty()) return true;
  TcxRegExpr* copy = CreateCompiledCopy();
  if (!copy) return false;
  bool valid = true;
  for (size_t i = 0, size = 1; valid && i < AText.size(); i += size) {
    TcxRegExprChar c = cxRegExprCharAt(AText, i, &size);
    valid = copy->Feed(c);
  }
  IcxMaskEditModeSettings* settings = GetEditProperties();
  if (valid && !(settings && settings->IgnoreMaskBlank())) valid = copy->InFinalState();
  copy->Free();
  return valid;
}

// ---------------------------------------------------------------------------------
// TcxMaskEditRegExprExMode

TcxMaskEditRegExprExMode::TcxMaskEditRegExprExMode() {
  // The handlers are connected before AutoLiterals is switched on, and whatever that reports is
  // cleared at the end.
  regExpr_->OnLiteralAdded = TcxRegExprLiteralAddedEvent(this, &TcxMaskEditRegExprExMode::LiteralAdded);
  regExpr_->OnLiteralRemoved = TcxRegExprLiteralRemovedEvent(this, &TcxMaskEditRegExprExMode::LiteralRemoved);
  regExpr_->SetAutoLiterals(true);
  ClearLiterals();
}

// The events add to these two fields from call to call, so they are cleared before a step whose
// literals are to be counted.
void TcxMaskEditRegExprExMode::ClearLiterals() {
  addedLiterals_.clear();
  removedLiteralCount_ = 0;
}

void TcxMaskEditRegExprExMode::Compile(const AnsiString& AEditMask) {
  // Cleared before compiling, not after: literals reported while compiling stay in addedLiterals_,
  // which UpdateEditValue hands to the editor as the edit value.
  ClearLiterals();
  TcxMaskEditRegExprMode::Compile(AEditMask);
  if (!HasActiveEdit()) editValuePending_ = true;
}

void TcxMaskEditRegExprExMode::ResumeAutoLiterals() {
  // Literals reported earlier are kept and only the new ones undone: if the count goes from 1 to
  // 3, the automaton goes back two steps and one literal stays. The steps are made on the
  // automaton itself, one for each character.
  const int before = cxMaskCharCount(addedLiterals_);
  regExpr_->SetAutoLiterals(true);
  const int filled = cxMaskCharCount(addedLiterals_) - before;
  for (int i = 0; i < filled; ++i) regExpr_->Automat()->StepBack();
  addedLiterals_.resize(cxMaskFirstCharsBytes(addedLiterals_, before));
}

// On return the automaton stands after the literals found. The caller has to make them the head,
// as SkipLeadingLiterals does, or step back over them, as ProcessDelete does.
bool TcxMaskEditRegExprExMode::CollectLeadingLiterals() {
  ClearLiterals();
  regExpr_->SetAutoLiterals(false);
  regExpr_->SetAutoLiterals(true);
  return !addedLiterals_.empty();
}

void TcxMaskEditRegExprExMode::StepForward() {
  if (tail_.empty()) return;
  // The literals that the fed character brings are in the tail already and move with it. With the
  // tail "3-45" and a forced "-" after the 3, two characters move and "45" is left.
  ClearLiterals();
  FeedCharAt(tail_, 0);
  cxMaskMoveFront(tail_, head_, 1 + cxMaskCharCount(addedLiterals_));
}

void TcxMaskEditRegExprExMode::StepBackward() {
  if (head_.empty()) return;
  ClearLiterals();
  regExpr_->StepBack();
  // The typed character goes back together with the literals removed with it. In the start state
  // the rest of the head follows, so leading literals do not stay behind.
  cxMaskMoveBack(head_, tail_, removedLiteralCount_ + 1);
  if (regExpr_->InStartState()) cxMaskMoveBack(head_, tail_, cxMaskCharCount(head_));
}

void TcxMaskEditRegExprExMode::Synchronize() {
  if (!HasActiveEdit() || !HasWindow() || !regExpr_->IsCompiled()) return;
  const AnsiString text = InnerText();
  if (head_.empty() && tail_.empty() && !text.empty()) {
    tail_ = text;
    regExpr_->Restart();
    mouseAction_ = true;
  }
  // The head walks from where it is towards the selection start, a typed character with its
  // literals at a time. If the start lies among forced literals, the walk passes it and the caret
  // is moved to a place the automaton can stand at: in "1--2" with both dashes forced, a caret at
  // 2 goes to 0.
  if (mouseAction_) {
    mouseAction_ = false;
    const size_t start = static_cast<size_t>(std::max(0, SelStart()));
    if (head_.size() < start) {
      while (head_.size() < start && !tail_.empty()) {
        StepForward();
        if (head_.size() > start) {
          StepBackward();
          SetSelectionStart(static_cast<int>(head_.size()));
          break;
        }
      }
    } else {
      while (head_.size() > start) {
        StepBackward();
        if (head_.size() < start) {
          SetSelectionStart(static_cast<int>(head_.size()));
          break;
        }
      }
    }
  }
  // The head is taken to the end of the selection, which grows to include literals forced after
  // its last character: "1" selected in "1-2" becomes "1-".
  if (SelLength() > 0) {
    const size_t end = static_cast<size_t>(SelStart() + SelLength());
    while (head_.size() < end && !tail_.empty()) StepForward();
    SetSelectionLength(static_cast<int>(head_.size()) - SelStart());
  }
  ClearLiterals();
}

void TcxMaskEditRegExprExMode::DetachSelection() {
  // The base method steps back once for each detached character, literals included. With
  // AutoLiterals on, one step could take back several.
  regExpr_->SetAutoLiterals(false);
  TcxMaskEditRegExprMode::DetachSelection();
  ResumeAutoLiterals();
}

void TcxMaskEditRegExprExMode::PutBackSelection() {
  regExpr_->SetAutoLiterals(false);
  TcxMaskEditRegExprMode::PutBackSelection();
  ResumeAutoLiterals();
}

// Leading literals cannot be deleted, so the selection shrinks to what follows them. With "(12"
// selected from 0 and "(" forced, the head becomes "(", the selection starts at 1 with length 2,
// and "12" returns to the tail.
void TcxMaskEditRegExprExMode::SkipLeadingLiterals() {
  const int length = SelLength();
  head_ = addedLiterals_;
  ClearLiterals();
  const int skipped = static_cast<int>(head_.size());
  SetSelectionStart(skipped);
  SetSelectionLength(std::max(0, length - skipped));
  // The selected text after the literals goes back before the tail.
  if (detachedSelection_.compare(0, head_.size(), head_) == 0) tail_.insert(0, detachedSelection_.substr(head_.size()));
  else tail_.insert(0, detachedSelection_.substr(std::min(detachedSelection_.size(), head_.size())));
  detachedSelection_.clear();
}

void TcxMaskEditRegExprExMode::RefitTail() {
  // Called once the head and the editor's text have changed. The tail holds its literals already,
  // so it is tried and fed with AutoLiterals off.
  regExpr_->SetAutoLiterals(false);
  if (TailFits()) {
    ClearLiterals();
    int caret = SelStart();
    for (size_t i = 0, size = 1; i < tail_.size(); i += size) {
      FeedCharAt(tail_, i, &size);
      caret += static_cast<int>(size);
    }
    SetSelectionStart(caret);
    SetSelectionLength(0);
    // With the whole text fed, switching on reports the literals forced at its end, which are
    // added to the tail and the editor. The caret then returns by the tail's bytes: from 3 with
    // the tail "45" it goes to 5, a "-" takes it to 6, and 6 - 3 gives 3 again.
    regExpr_->SetAutoLiterals(true);
    const AnsiString added = addedLiterals_;
    tail_ += added;
    Edit()->SendTextToSelf(added);
    regExpr_->SetAutoLiterals(false);
    caret = SelStart();
    for (size_t i = 0, n = static_cast<size_t>(cxMaskCharCount(tail_)); i < n; ++i) regExpr_->StepBack();
    SetSelectionStart(caret - static_cast<int>(tail_.size()));
    SetSelectionLength(0);
  } else {
    CutTail();
  }
  ResumeAutoLiterals();
}

bool TcxMaskEditRegExprExMode::ProcessChar(char& AChar) {
  Synchronize();
  if (!regExpr_->IsCompiled()) return true;
  ClearLiterals();
  const bool selected = SelLength() > 0;
  if (selected) {
    DetachSelection();
    // The second pass finds the selection start after the literals, above 0, so it does not come
    // through here again.
    if (SelStart() == 0 && CollectLeadingLiterals()) {
      SkipLeadingLiterals();
      return ProcessChar(AChar);
    }
  }
  const AnsiString typed = TypedChar(AChar);
  TcxRegExprChar c = cxRegExprCharAt(typed, 0);
  if (regExpr_->Feed(c)) {
    if (c < 0x100) AChar = static_cast<char>(c);
    // Feed has just reported the literals forced after the character. Typing 3 where "-" must
    // follow adds "3-" to the head and sends "3" and "-" to the editor. The answer is false
    // because the text is in place already.
    const AnsiString added = addedLiterals_;
    head_ += typed.size() == 1 ? AnsiString(1, AChar) : typed;
    head_ += added;
    Edit()->SendTextToSelf(typed.size() == 1 ? AnsiString(1, AChar) : typed);
    Edit()->SendTextToSelf(added);
    RefitTail();
  } else {
    if (selected) PutBackSelection();
    BeepIfAllowed();
  }
  detachedSelection_.clear();
  return false;
}

bool TcxMaskEditRegExprExMode::DeleteSelection() {
  DetachSelection();
  if (SelStart() == 0 && CollectLeadingLiterals()) {
    SkipLeadingLiterals();
    return true;
  }
  detachedSelection_.clear();
  // One key deletes the whole selection in the editor, and the tail is then tried against the
  // shortened head.
  Edit()->SendKeyToSelf(VK_BACK);
  RefitTail();
  return false;
}

bool TcxMaskEditRegExprExMode::HandledBySelection(bool (TcxMaskEditRegExprExMode::*AKey)(), bool& AResult) {
  Synchronize();
  AResult = true;
  if (!regExpr_->IsCompiled()) return true;
  ClearLiterals();
  if (SelLength() == 0) return false;
  // DeleteSelection answers true when it has only moved the selection past the leading literals;
  // the key then runs once more and its answer counts. Otherwise the deletion is done and the
  // answer is false.
  AResult = DeleteSelection() && (this->*AKey)();
  return true;
}

bool TcxMaskEditRegExprExMode::ProcessBackspace() {
  bool result = false;
  if (HandledBySelection(&TcxMaskEditRegExprExMode::ProcessBackspace, result)) return result;
  if (head_.empty()) return false;
  regExpr_->StepBack();
  // One step back takes the typed character and the literals inserted after it. For the head "3-"
  // the count is 1, so two characters leave the head and Backspace is sent twice.
  const int count = removedLiteralCount_;
  if (regExpr_->InStartState() && SelStart() == count) {
    // Only forced leading literals lie before the caret: they stay.
    FeedCharAt(head_, 0);
    ClearLiterals();
    BeepIfAllowed();
    return false;
  }
  head_.resize(head_.size() - cxMaskLastCharsBytes(head_, count + 1));
  for (int i = 0; i <= count; ++i) Edit()->SendKeyToSelf(VK_BACK);
  ClearLiterals();
  RefitTail();
  return false;
}

bool TcxMaskEditRegExprExMode::ProcessDelete() {
  bool result = false;
  if (HandledBySelection(&TcxMaskEditRegExprExMode::ProcessDelete, result)) return result;
  if (tail_.empty()) return false;
  // Literals at the start of the text are not deleted. Looking for them moved the automaton, so it
  // is stepped back before the key is refused.
  if (SelStart() == 0 && CollectLeadingLiterals()) {
    for (int i = cxMaskCharCount(addedLiterals_); i > 0; --i) regExpr_->Automat()->StepBack();
    ClearLiterals();
    BeepIfAllowed();
    return false;
  }
  ClearLiterals();
  int fed = 0;
  // Literals forced after the deleted character go with it: for the tail "3-4", fed is 2, Delete
  // is sent twice and "4" remains. A refused first character leaves fed at 0, but one character is
  // still deleted and no step is taken back.
  if (FeedCharAt(tail_, 0)) fed = 1 + cxMaskCharCount(addedLiterals_);
  const int deleted = std::max(1, fed);
  for (int i = 0; i < deleted; ++i) Edit()->SendKeyToSelf(VK_DELETE);
  tail_.erase(0, cxMaskFirstCharsBytes(tail_, deleted));
  for (int i = 0; i < fed; ++i) regExpr_->Automat()->StepBack();
  ClearLiterals();
  RefitTail();
  return false;
}

bool TcxMaskEditRegExprExMode::CollapseSelection(bool AMoveHead, void (TcxMaskEditRegExprExMode::*ABody)()) {
  if (AMoveHead) {
    // The body makes one step for each selected character, and the literals are among them.
    regExpr_->SetAutoLiterals(false);
    (this->*ABody)();
    ClearLiterals();
    ResumeAutoLiterals();
  }
  // The inner edit puts the caret at an end of the selection; the next key finds the
  // head there.
  mouseAction_ = true;
  return true;
}

bool TcxMaskEditRegExprExMode::ProcessLeft() {
  Synchronize();
  if (!regExpr_->IsCompiled()) return true;
  ClearLiterals();
  const int start = SelStart(), length = SelLength();
  if (length > 0 && !Edit()->IsSelecting())
    return CollapseSelection(start + length == Edit()->GetCaretCharIndex(), &TcxMaskEditRegExprExMode::LeftBody);
  if (head_.empty()) return true;
  StepLeft();
  int count = removedLiteralCount_;
  // StepLeft has moved one character already. When the step back reaches the start state and the
  // count covers all the text before the caret, or the whole selection from 0, that character was
  // itself a literal and is taken off the count.
  if (regExpr_->InStartState() && (count == start || (start == 0 && count == length))) --count;
  cxMaskMoveBack(head_, tail_, count);
  // The inner edit moves the caret once more when the answer is true. In "3-|4" the count is 1, so
  // one key is sent and the caret ends at 0.
  for (int i = 0; i < count; ++i) Edit()->SendKeyToSelf(VK_LEFT);
  ClearLiterals();
  return true;
}

bool TcxMaskEditRegExprExMode::ProcessRight() {
  Synchronize();
  if (!regExpr_->IsCompiled()) return true;
  ClearLiterals();
  if (SelLength() > 0 && !Edit()->IsSelecting())
    return CollapseSelection(SelStart() == Edit()->GetCaretCharIndex(), &TcxMaskEditRegExprExMode::RightBody);
  if (tail_.empty()) return true;
  StepRight();
  // Literals after the character are passed with it: from the start of "3-4", one key sent here
  // and the inner edit's own move bring the caret to 2.
  const int count = cxMaskCharCount(addedLiterals_);
  cxMaskMoveFront(tail_, head_, count);
  for (int i = 0; i < count; ++i) Edit()->SendKeyToSelf(VK_RIGHT);
  ClearLiterals();
  return true;
}

bool TcxMaskEditRegExprExMode::ProcessHome() {
  TcxMaskEditRegExprMode::ProcessHome();
  ClearLiterals();
  return true;
}

bool TcxMaskEditRegExprExMode::ProcessEnd() {
  Synchronize();
  if (!regExpr_->IsCompiled()) return true;
  // The tail already holds its literals; with AutoLiterals on they would be filled in and then fed
  // again.
  regExpr_->SetAutoLiterals(false);
  EndBody();
  ClearLiterals();
  ResumeAutoLiterals();
  return true;
}

void TcxMaskEditRegExprExMode::PrepareSelectAll() {
  if (!regExpr_->IsCompiled()) return;
  regExpr_->SetAutoLiterals(false);
  TcxMaskEditRegExprMode::PrepareSelectAll();
  ClearLiterals();
  ResumeAutoLiterals();
}

void TcxMaskEditRegExprExMode::TextChanged(const AnsiString& AText) {
  if (regExpr_->IsCompiled()) {
    // The text is fed as it stands. Only after that does switching AutoLiterals on report the
    // literals forced at its end, which join the head. In an active editor the head is then walked
    // back to the selection start.
    regExpr_->SetAutoLiterals(false);
    regExpr_->Restart();
    AnsiString accepted;
    regExpr_->FeedText(AText, accepted);
    ClearLiterals();
    regExpr_->SetAutoLiterals(true);
    head_ = AText + addedLiterals_;
    tail_.clear();
    if (HasActiveEdit()) {
      mouseAction_ = true;
      Synchronize();
    }
  } else {
    head_.clear();
    tail_ = AText;
  }
  SetPastedTextLength(0);
}

TcxRegExpr* TcxMaskEditRegExprExMode::CreateLiteralCollector() {
  TcxRegExpr* copy = CreateCompiledCopy();
  if (!copy) return nullptr;
  // The copy reports to CollectLiteral, so addedLiterals_ is untouched. Handler and empty list
  // must be in place before AutoLiterals is switched on, which reports the leading literals. The
  // caller frees the copy.
  copy->OnLiteralAdded = TcxRegExprLiteralAddedEvent(this, &TcxMaskEditRegExprExMode::CollectLiteral);
  collectedLiterals_.clear();
  copy->SetAutoLiterals(true);
  return copy;
}

AnsiString TcxMaskEditRegExprExMode::GetEmptyText() {
  TcxRegExpr* copy = CreateLiteralCollector();
  if (!copy) return AnsiString();
  copy->Free();
  return collectedLiterals_;
}

AnsiString TcxMaskEditRegExprExMode::FormatWithMask(const AnsiString& AText) {
  if (!regExpr_->IsCompiled()) return AnsiString();
  // Literals are not filled in while the text is fed, since it may contain them. Those forced at
  // its end are added afterwards: "12" becomes "12-" if a "-" must follow.
  regExpr_->SetAutoLiterals(false);
  ClearLiterals();
  const AnsiString accepted = TcxMaskEditRegExprMode::FormatWithMask(AText);
  regExpr_->SetAutoLiterals(true);
  return accepted + addedLiterals_;
}

bool TcxMaskEditRegExprExMode::IsTextValid(const AnsiString& AText) {
  TcxRegExpr* copy = CreateLiteralCollector();
  if (!copy) return false;
  // A text of just the leading literals counts as empty and is valid without a final state.
  bool valid = AText == collectedLiterals_;
  if (!valid) {
    // Collecting the literals moved the copy past them, so it starts again, with AutoLiterals off
    // because the text brings its own.
    copy->SetAutoLiterals(false);
    copy->Restart();
    valid = true;
    for (size_t i = 0, size = 1; valid && i < AText.size(); i += size) {
      TcxRegExprChar c = cxRegExprCharAt(AText, i, &size);
      valid = copy->Feed(c);
    }
    IcxMaskEditModeSettings* settings = GetEditProperties();
    if (valid && !(settings && settings->IgnoreMaskBlank())) valid = copy->InFinalState();
  }
  copy->Free();
  return valid;
}

void TcxMaskEditRegExprExMode::UpdateEditValue() {
  // Runs once for each compilation that found no active editor; the value is the literals that
  // compiling left in addedLiterals_.
  if (!editValuePending_) return;
  if (Edit()) Edit()->SetEditValueForMode(addedLiterals_);
  editValuePending_ = false;
}

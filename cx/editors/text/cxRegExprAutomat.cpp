// Character classes, states, the parse tree and the automaton of regular-expression masks.
#include "cx/editors/text/cxRegExpr.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"

#include <algorithm>

TcxRegExprChar cxRegExprCharAt(const AnsiString& S, size_t I, size_t* Size) {
  const auto lead = static_cast<unsigned char>(S[I]);
  // A lead byte at the end of the string, or one followed by a byte that cannot be a trail byte,
  // counts as a character of its own.
  if (I + 1 < S.size() && IsDBCSLeadByte(lead) && IsDBCSTrailByte(static_cast<unsigned char>(S[I + 1]))) {
    if (Size) *Size = 2;
    return static_cast<TcxRegExprChar>(lead << 8 | static_cast<unsigned char>(S[I + 1]));
  }
  if (Size) *Size = 1;
  return lead;
}

// Reverses cxRegExprCharAt: a value above 0xFF becomes its two bytes, lead byte first, and a
// smaller one a single byte.
AnsiString cxRegExprCharToStr(TcxRegExprChar C) {
  if (C > 0xFF) return AnsiString{static_cast<char>(C >> 8), static_cast<char>(C & 0xFF)};
  return AnsiString(1, static_cast<char>(C));
}

// ---------------------------------------------------------------------------------
// Character classes

bool TcxRegExprSymbol::Matches(TcxRegExprChar& C, bool CaseInsensitive) {
  // C is both input and output. A match that ignores case rewrites it to the spelling of the mask:
  // with Value 'A' and input 'a' the result is true and C becomes 'A'.
  if (C == Value) return true;
  if (!CaseInsensitive) return false;
  bool same;
  // Plain ASCII is compared directly. Other characters go through AnsiUpperCase as strings, so
  // that both bytes of a double-byte character are converted together.
  if (C < 0x80 && Value < 0x80) same = UpCase(static_cast<char>(C)) == UpCase(static_cast<char>(Value));
  else same = AnsiUpperCase(cxRegExprCharToStr(C)) == AnsiUpperCase(cxRegExprCharToStr(Value));
  if (same) C = Value;
  return same;
}

// The separator is read from the format settings at each match, so a changed setting takes effect
// without building the mask again. The cast keeps a separator above 0x7F from turning negative.
bool TcxRegExprTimeSeparator::Matches(TcxRegExprChar& C, bool) {
  return C == static_cast<unsigned char>(FormatSettings().TimeSeparator);
}

bool TcxRegExprDateSeparator::Matches(TcxRegExprChar& C, bool) {
  return C == static_cast<unsigned char>(FormatSettings().DateSeparator);
}

// Both bounds belong to the range, and the case flag is ignored.
bool TcxRegExprSubrange::Matches(TcxRegExprChar& C, bool) { return Start <= C && C <= Finish; }

TcxRegExprUserEnumeration::~TcxRegExprUserEnumeration() {
  for (TcxRegExprItem* m : members_) m->Free();
}

// Copies the members as well, because each enumeration frees its own in the destructor.
TcxRegExprItem* TcxRegExprUserEnumeration::Duplicate() const {
  auto* d = new TcxRegExprUserEnumeration(Inverse);
  for (TcxRegExprItem* m : members_) d->Add(m->Duplicate());
  return d;
}

// The first member that matches decides, and it may rewrite C on the way. Inverse is not consulted
// here, so the answer concerns the members alone.
bool TcxRegExprUserEnumeration::MatchesMember(TcxRegExprChar& C, bool CaseInsensitive) {
  for (TcxRegExprItem* m : members_)
    if (m->Matches(C, CaseInsensitive)) return true;
  return false;
}

bool TcxRegExprDigit::MatchesMember(TcxRegExprChar& C, bool) { return C >= '0' && C <= '9'; }

bool TcxRegExprIdLetter::MatchesMember(TcxRegExprChar& C, bool) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_';
}

// The zero character counts as white space too.
bool TcxRegExprSpace::MatchesMember(TcxRegExprChar& C, bool) {
  return C == ' ' || C == 0 || C == '\t' || C == '\n' || C == '\f' || C == '\r';
}

// ---------------------------------------------------------------------------------
// States

// Walks from the successors of some states through the block states to the simple
// states behind them, without recursion: each state is visited once per walk, so a
// cycle of block states cannot loop and a state reached on two paths is listed once
// (lists that repeat their states would double at every step).
struct TcxRegExprWalk {
  // Appends to Out the simple states that follow Sources. With C given, only those that accept the
  // character are taken; with a null C, all of them are. The stack, the counter and the marks in
  // the states are shared by all walks, so two walks must never overlap.
  static void Collect(const std::vector<TcxRegExprState*>& Sources, TcxRegExprChar* C, bool CaseInsensitive,
                      TcxRegExprStates* Out) {
    static uint64_t lastMark = 0;
    // A new number makes the marks of earlier walks stale at once, so no state has to be reset.
    const uint64_t mark = ++lastMark;
    // Kept between walks: a walk runs to its end before the next one starts.
    static std::vector<TcxRegExprState*> stack;
    stack.clear();
    auto pushNext = [&](TcxRegExprState* s) {
      const std::vector<TcxRegExprState*>& next = s->next_.List();
      // Pushed in reverse, so that states are popped in the order of their links. The order
      // matters because a match may rewrite C, and the states visited later are tested against the
      // rewritten character.
      for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
    };
    for (TcxRegExprState* source : Sources) {
      // The sources themselves are not collected. A source gets into the result only when a link
      // leads back to it, as in a repetition.
      pushNext(source);
      while (!stack.empty()) {
        TcxRegExprState* s = stack.back();
        stack.pop_back();
        // The mark is checked on popping, not on pushing, so the stack may briefly hold a state
        // twice. Marks also last across sources, which keeps a state shared by two of them from
        // being listed twice.
        if (s->mark_ == mark) continue;
        s->mark_ = mark;
        if (!s->IsSimple()) {
          pushNext(s);
        } else if (!C || static_cast<TcxRegExprSimpleState*>(s)->Matches(*C, CaseInsensitive)) {
          Out->Append(s);
        }
      }
    }
  }
};

// Takes over States and frees it, so the caller must not use that list again. The states
// themselves live on, since lists do not own them, and duplicates are not removed.
void TcxRegExprStates::AppendAll(TcxRegExprStates* States) {
  items_.insert(items_.end(), States->items_.begin(), States->items_.end());
  States->Free();
}

// One final state is enough: the list holds the alternative ways to read the same text, and the
// text is complete if any of them is.
bool TcxRegExprStates::HasFinal() const {
  for (TcxRegExprState* s : items_)
    if (s->IsSimple() && static_cast<TcxRegExprSimpleState*>(s)->Final) return true;
  return false;
}

// An empty result means that no successor accepts C. The caller owns the returned list, even an
// empty one.
TcxRegExprStates* TcxRegExprStates::AdvanceAll(TcxRegExprChar& C, bool CaseInsensitive) const {
  auto* r = new TcxRegExprStates();
  TcxRegExprWalk::Collect(items_, &C, CaseInsensitive, r);
  return r;
}

// Lists every simple state that could take the next character, whichever character that is.
TcxRegExprStates* TcxRegExprStates::ExpandNext() const {
  auto* r = new TcxRegExprStates();
  TcxRegExprWalk::Collect(items_, nullptr, false, r);
  return r;
}

// Tells whether all states stand for one and the same fixed character, and returns it in C. For
// ab|ac the two first states both give 'a', so the answer is true; a digit class among them makes
// it false. C may have been overwritten even when the result is false.
bool TcxRegExprStates::IsSingleLiteral(TcxRegExprChar& C) const {
  if (items_.empty()) return false;
  bool first = true;
  for (TcxRegExprState* s : items_) {
    if (!s->IsSimple()) return false;
    TcxRegExprItem* item = static_cast<TcxRegExprSimpleState*>(s)->Item();
    TcxRegExprChar c;
    // Separators are resolved to their current character, so a time separator and a plain symbol
    // ':' agree while the setting is ':'.
    if (auto* symbol = dynamic_cast<TcxRegExprSymbol*>(item)) c = symbol->Value;
    else if (Is<TcxRegExprTimeSeparator>(item)) c = static_cast<unsigned char>(FormatSettings().TimeSeparator);
    else if (Is<TcxRegExprDateSeparator>(item)) c = static_cast<unsigned char>(FormatSettings().DateSeparator);
    else return false;
    // The comparison is exact: 'a' and 'A' are two different literals, even if matching ignores
    // case.
    if (!first && c != C) return false;
    C = c;
    first = false;
  }
  return true;
}

// A state takes no character unless its class overrides this.
TcxRegExprStates* TcxRegExprState::Advance(TcxRegExprChar&, bool) { return new TcxRegExprStates(); }

TcxRegExprStates* TcxRegExprState::ExpandSimple() {
  auto* r = new TcxRegExprStates();
  r->Append(this);
  return r;
}

// Tests the successors of this state, whereas Advance of a simple state tests the state itself.
TcxRegExprStates* TcxRegExprState::AdvanceNext(TcxRegExprChar& C, bool CaseInsensitive) {
  auto* r = new TcxRegExprStates();
  TcxRegExprWalk::Collect({this}, &C, CaseInsensitive, r);
  return r;
}

TcxRegExprStates* TcxRegExprState::ExpandNext() {
  auto* r = new TcxRegExprStates();
  TcxRegExprWalk::Collect({this}, nullptr, false, r);
  return r;
}

TcxRegExprSimpleState::~TcxRegExprSimpleState() { FreeObject(item_); }

TcxRegExprStates* TcxRegExprSimpleState::Advance(TcxRegExprChar& C, bool CaseInsensitive) {
  auto* r = new TcxRegExprStates();
  if (Matches(C, CaseInsensitive)) r->Append(this);
  return r;
}

// Only the item is copied. The links to the next states and the Final flag are not, so the copy
// has to be linked and marked anew.
TcxRegExprState* TcxRegExprSimpleState::Duplicate() const {
  return new TcxRegExprSimpleState(item_ ? item_->Duplicate() : nullptr);
}

TcxRegExprStates* TcxRegExprSimpleState::ExpandSimple() {
  auto* r = new TcxRegExprStates();
  r->Append(this);
  return r;
}

// ---------------------------------------------------------------------------------
// Parse tree

TcxRegExprParserItem::TcxRegExprParserItem(TcxRegExprQuantifier* AQuantifier)
    : quantifier_(AQuantifier ? AQuantifier : new TcxRegExprSimpleQuantifier()) {}

TcxRegExprParserItem::~TcxRegExprParserItem() { quantifier_->Free(); }

// Null leaves the present quantifier in place. Any other argument becomes the property of this
// item, and the old quantifier is freed.
void TcxRegExprParserItem::ReplaceQuantifier(TcxRegExprQuantifier* AQuantifier) {
  if (!AQuantifier) return;
  quantifier_->Free();
  quantifier_ = AQuantifier;
}

TcxRegExprParserSimpleItem::TcxRegExprParserSimpleItem(TcxRegExprItem* AItem, TcxRegExprQuantifier* AQuantifier)
    : TcxRegExprParserItem(AQuantifier), state_(new TcxRegExprSimpleState(AItem)) {}

TcxRegExprParserSimpleItem::~TcxRegExprParserSimpleItem() { state_->Free(); }

// The copy gets a state of its own without links. The state must have an item here, unlike in the
// Duplicate of the state.
TcxRegExprParserItem* TcxRegExprParserSimpleItem::Duplicate() const {
  return new TcxRegExprParserSimpleItem(state_->Item()->Duplicate(), Quantifier()->Duplicate());
}

AnsiString TcxRegExprParserSimpleItem::Dump() const { return "item --> " + Quantifier()->GetSign() + "\r\n"; }

TcxRegExprParserAlt::~TcxRegExprParserAlt() {
  for (TcxRegExprParserItem* i : items_) i->Free();
}

// The list must not be empty. The old item is handed back without being freed, so the caller has
// to free it or put it elsewhere.
TcxRegExprParserItem* TcxRegExprParserAlt::ReplaceLast(TcxRegExprParserItem* Item) {
  TcxRegExprParserItem* old = items_.back();
  items_.back() = Item;
  return old;
}

// Asks only whether each item can be left out, while AllItemsMayBeEmpty also accepts a group that
// is empty through its contents, such as (a?). An alternative without items passes both tests.
bool TcxRegExprParserAlt::AllItemsAllowNone() const {
  for (TcxRegExprParserItem* i : items_)
    if (!i->AllowsNone()) return false;
  return true;
}

bool TcxRegExprParserAlt::AllItemsMayBeEmpty() const {
  for (TcxRegExprParserItem* i : items_)
    if (!i->MayBeEmpty()) return false;
  return true;
}

TcxRegExprParserAlt* TcxRegExprParserAlt::Duplicate() const {
  auto* d = new TcxRegExprParserAlt();
  for (TcxRegExprParserItem* i : items_) d->Add(i->Duplicate());
  return d;
}

AnsiString TcxRegExprParserAlt::Dump() const {
  AnsiString s = "<Start_Alt>\r\n";
  for (TcxRegExprParserItem* i : items_) s += i->Dump();
  return s + "<Finish_Alt>\r\n";
}

TcxRegExprParserAlts::~TcxRegExprParserAlts() {
  for (TcxRegExprParserAlt* a : items_) a->Free();
}

TcxRegExprParserAlts* TcxRegExprParserAlts::Duplicate() const {
  auto* d = new TcxRegExprParserAlts();
  for (TcxRegExprParserAlt* a : items_) d->Add(a->Duplicate());
  return d;
}

AnsiString TcxRegExprParserAlts::Dump() const {
  AnsiString s;
  for (TcxRegExprParserAlt* a : items_) s += a->Dump();
  return s;
}

TcxRegExprParserBlockItem::TcxRegExprParserBlockItem(TcxRegExprQuantifier* AQuantifier)
    : TcxRegExprParserItem(AQuantifier), alts_(new TcxRegExprParserAlts()) {
  // Block states consume no character: a walk passes through them to the simple states behind.
  entry_ = new TcxRegExprBlockState();
  exit_ = new TcxRegExprBlockState();
}

TcxRegExprParserBlockItem::~TcxRegExprParserBlockItem() {
  alts_->Free();
  exit_->Free();
  entry_->Free();
}

// One alternative that can be empty is enough: (a?|b) may be empty through a?, but (ab?) may not,
// because a is required.
bool TcxRegExprParserBlockItem::MayBeEmpty() const {
  if (AllowsNone()) return true;
  for (int i = 0; i < alts_->Count(); ++i)
    if (alts_->Items(i)->AllItemsMayBeEmpty()) return true;
  return false;
}

TcxRegExprParserItem* TcxRegExprParserBlockItem::Duplicate() const {
  auto* d = new TcxRegExprParserBlockItem(Quantifier()->Duplicate());
  // The constructor has already made an empty list, which must be freed before the copy takes its
  // place. The entry and exit states of the copy are its own new ones.
  d->alts_->Free();
  d->alts_ = alts_->Duplicate();
  d->Measure();
  return d;
}

AnsiString TcxRegExprParserBlockItem::Dump() const {
  return "<Start_Block>\r\n" + alts_->Dump() + "<Finish_Block> --> " + Quantifier()->GetSign() + "\r\n";
}

// Marks the ends of an alternative final, from its last item back to the first one that
// cannot be left out. An item that may be empty only through its contents, such as the
// group in b(a?), is passed as well: otherwise b alone would never be complete.
static void MarkFinalAlt(TcxRegExprParserAlt* Alt) {
  // For ab?c? this marks c, then b, then a, and stops there, since the text may end after any of
  // the three.
  for (int i = Alt->Count() - 1; i >= 0; --i) {
    TcxRegExprParserItem* item = Alt->Items(i);
    item->MarkFinal();
    if (!item->MayBeEmpty()) break;
  }
}

// Any alternative can be the one that ends the text, so the last items of each are marked, through
// nested groups as well.
void TcxRegExprParserBlockItem::MarkFinal() {
  for (int i = 0; i < alts_->Count(); ++i) MarkFinalAlt(alts_->Items(i));
}

// The 2 stands for the entry and exit states, and the height is one more than that of the tallest
// item. A group holding just an empty group gets size 4 and height 2. The figures are not kept up
// to date, so measure again after changing the contents.
void TcxRegExprParserBlockItem::Measure() {
  size_ = 2;
  height_ = 1;
  for (int i = 0; i < alts_->Count(); ++i) {
    TcxRegExprParserAlt* a = alts_->Items(i);
    for (int j = 0; j < a->Count(); ++j) {
      size_ += a->Items(j)->Size();
      height_ = std::max(height_, a->Items(j)->Height() + 1);
    }
  }
}

// ---------------------------------------------------------------------------------
// The automaton

void cxRegExprMarkFinals(TcxRegExprParserAlts* Tree) {
  for (int i = 0; i < Tree->Count(); ++i) MarkFinalAlt(Tree->Items(i));
}

// Takes ownership of ATree. The start state is linked to each item with which an alternative can
// begin: for a?b these are a and b, because the loop goes on past an item that can be left out.
TcxRegExprAutomat::TcxRegExprAutomat(TcxRegExprParserAlts* ATree, TcxRegExpr* AOwner)
    : current_(new TcxRegExprStates()), tree_(ATree), owner_(AOwner), start_(new TcxRegExprSimpleState()) {
  for (int i = 0; i < tree_->Count(); ++i) {
    TcxRegExprParserAlt* alt = tree_->Items(i);
    for (int j = 0; j < alt->Count(); ++j) {
      start_->AddNext(alt->Items(j)->EntryState());
      if (!alt->Items(j)->AllowsNone()) break;
    }
    // If a whole alternative may be empty, the empty text is already complete.
    if (alt->AllItemsMayBeEmpty()) start_->Final = true;
  }
  current_->Append(start_);
}

TcxRegExprAutomat::~TcxRegExprAutomat() {
  ClearHistory();
  current_->Free();
  tree_->Free();
  // The start state is not part of the tree and has to be freed separately.
  start_->Free();
}

void TcxRegExprAutomat::ClearHistory() {
  for (TcxRegExprStates* s : history_) FreeObject(s);
  history_.clear();
}

// The caller becomes the owner of the returned list; null means there is no earlier step.
TcxRegExprStates* TcxRegExprAutomat::PopHistory() {
  if (history_.empty()) return nullptr;
  TcxRegExprStates* s = history_.back();
  history_.pop_back();
  return s;
}

// Moves on by one character, which may come back in C in the case of the mask. A refused character
// leaves the current states and the history as they were. An accepted one puts the old states on
// the history, so StepBack can undo exactly one character at a time.
bool TcxRegExprAutomat::Feed(TcxRegExprChar& C, bool CaseInsensitive) {
  TcxRegExprStates* next = current_->AdvanceAll(C, CaseInsensitive);
  if (next->Count() == 0) {
    next->Free();
    return false;
  }
  PushHistory(current_);
  current_ = next;
  return true;
}

bool TcxRegExprAutomat::StepBack() {
  TcxRegExprStates* previous = PopHistory();
  if (!previous) return false;
  current_->Free();
  current_ = previous;
  return true;
}

// The history is dropped as well, so StepBack cannot go behind a restart.
void TcxRegExprAutomat::Restart() {
  ClearHistory();
  current_->Free();
  current_ = new TcxRegExprStates();
  current_->Append(start_);
}

bool TcxRegExprAutomat::InStartState() const { return current_->Count() > 0 && current_->Items(0) == start_; }

// Adds the characters that leave no choice. After the first digit of a mask such as digit, '-',
// digit, it adds '-' and stops, because a digit is not a single literal. It also stops as soon as
// the text is complete, since the text may then end there.
void TcxRegExprAutomat::FillLiterals() {
  if (current_->HasFinal()) return;
  TcxRegExprStates* candidates = CandidateStates();
  TcxRegExprChar c = 0;
  // Every state of a text that can never be complete could be forced in turn: the
  // count keeps such a loop finite.
  for (int taken = 0; taken <= TcxRegExpr::MaxStates && candidates->IsSingleLiteral(c); ++taken) {
    if (owner_ && owner_->OnLiteralAdded) owner_->OnLiteralAdded(c);
    // The old states go to the history just as for a typed character, so each added literal can be
    // stepped back over singly. Current then takes over the candidates, which is why the return
    // below frees nothing.
    PushHistory(current_);
    current_ = candidates;
    if (current_->HasFinal()) return;
    candidates = CandidateStates();
  }
  candidates->Free();
}

// Undoes FillLiterals from the end of the text. With digit, '-', digit and the text 1-, it removes
// '-' and stops at the digit. A literal that was typed but would also have been added is removed
// too, as the two look the same.
void TcxRegExprAutomat::DropLiterals() {
  TcxRegExprChar c = 0;
  while (current_->IsSingleLiteral(c)) {
    TcxRegExprStates* previous = PopHistory();
    if (!previous) return;
    TcxRegExprStates* candidates = previous->ExpandNext();
    // These are the conditions under which FillLiterals adds a character: one possible literal,
    // and a text that is not yet complete.
    const bool forced = candidates->IsSingleLiteral(c) && !previous->HasFinal();
    candidates->Free();
    if (!forced) {
      // The literal was a choice, so the popped states go back on the history and the current ones
      // stay.
      PushHistory(previous);
      return;
    }
    if (owner_ && owner_->OnLiteralRemoved) owner_->OnLiteralRemoved();
    current_->Free();
    current_ = previous;
  }
}

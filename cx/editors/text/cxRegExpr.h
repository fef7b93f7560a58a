// Regular-expression edit masks: the mask dialect, its compiler and the automaton that
// takes typed text one character at a time.
#pragma once

#include "platform/core/classes.h"
#include "platform/core/exceptions.h"
#include "platform/core/resstr.h"
#include "platform/core/streams.h"

#include <cstdint>
#include <vector>

// One character of the system's text: a single byte, or a double-byte character as
// lead byte * 256 + trail byte (always above 0xFF, so the two never meet).
using TcxRegExprChar = Word;

// The character at byte index I of S, and its size in bytes (1 or 2). A lead byte
// without a trail byte stands alone.
TcxRegExprChar cxRegExprCharAt(const AnsiString& S, size_t I, size_t* Size = nullptr);
// The way back from a character to its bytes; the lexer uses it because lexems and messages hold
// text.
AnsiString cxRegExprCharToStr(TcxRegExprChar C);

// DisplayText puts this and the next string directly before a number, without a space. Of the
// messages below, those with a %s need an argument and the others take none.
BRI_RESOURCESTRING(scxRegExprLine, "Line")
BRI_RESOURCESTRING(scxRegExprChar, "Char")
BRI_RESOURCESTRING(scxRegExprNotAssignedSourceStream, "The source stream is not assigned")
BRI_RESOURCESTRING(scxRegExprEmptySourceStream, "The source stream is empty")
BRI_RESOURCESTRING(scxRegExprMissing, "Missing '%s'")
BRI_RESOURCESTRING(scxRegExprUnnecessary, "Unnecessary '%s'")
BRI_RESOURCESTRING(scxRegExprIllegalSymbol, "Illegal '%s'")
BRI_RESOURCESTRING(scxRegExprIllegalQuantifier, "Illegal quantifier '%s'")
BRI_RESOURCESTRING(scxRegExprNotSupportQuantifier, "The parameter quantifier cannot be applied here")
BRI_RESOURCESTRING(scxRegExprIllegalIntegerValue, "Illegal integer value")
BRI_RESOURCESTRING(scxRegExprTooBigReferenceNumber, "Too big reference number")
BRI_RESOURCESTRING(scxRegExprCantUsePlusQuantifier, "The '+' quantifier cannot be applied here")
BRI_RESOURCESTRING(scxRegExprCantUseStarQuantifier, "The '*' quantifier cannot be applied here")
BRI_RESOURCESTRING(scxRegExprCantCreateEmptyAlt, "The alternative should not be empty")
BRI_RESOURCESTRING(scxRegExprCantCreateEmptyBlock, "The block should not be empty")
BRI_RESOURCESTRING(scxRegExprCantCreateEmptyEnum, "Can't create empty enumeration")
BRI_RESOURCESTRING(scxRegExprSubrangeOrder,
                   "The starting character of the subrange must be less than the finishing one")
BRI_RESOURCESTRING(scxRegExprHexNumberExpected0, "Hexadecimal number expected")
BRI_RESOURCESTRING(scxRegExprHexNumberExpected, "Hexadecimal number expected but '%s' found")
BRI_RESOURCESTRING(scxRegExprSpaceAfterBackslash, "The space character is not allowed after '\\'")
BRI_RESOURCESTRING(scxRegExprParameterQuantifier, "Incorrect parameter quantifier")
BRI_RESOURCESTRING(scxRegExprTooComplex, "The regular expression is too complex")
BRI_RESOURCESTRING(scxRegExprNotCompiled, "Regular expression is not compiled")

// ---------------------------------------------------------------------------------
// Lexems and errors

enum TcxRegExprLexemKind : Byte {
  // A character to be matched as it stands. The same character can be lkSymbol or lkSign: \* gives
  // the first and a bare * the second.
  lkSymbol,
  // An operator or bracket of the mask. Inside braces and brackets this includes ',' and '-',
  // which are plain symbols elsewhere.
  lkSign,
  // A run of decimal digits between braces; digits elsewhere are symbols.
  lkNumber,
  lkAny,
  lkIdLetter,
  // For this and the other negated kinds the parser creates the same class as for the plain kind,
  // with its Inverse flag set.
  lkNotIdLetter,
  lkDigit,
  lkNotDigit,
  lkSpace,
  lkNotSpace,
  // Its text is the single digit, 1 to 9, without the backslash.
  lkReference,
  lkDateSeparator,
  lkTimeSeparator
};

struct TcxLexem {
  // Position of the lexem's first character, counted from 1 in bytes. For an escape it is the
  // position of the backslash.
  int Column = 0;
  TcxRegExprLexemKind Kind = lkSymbol;
  int LineNumber = 0;
  AnsiString Text;
};

// The lexems in mask order. The lexer fills the list completely before the parser reads it by
// index, which lets the parser hold references to its elements.
class TcxLexems : public TObject {
  BRI_CLASS(TcxLexems, TObject)
 public:
  void Add(const TcxLexem& Lexem) { items_.push_back(Lexem); }
  int Count() const { return static_cast<int>(items_.size()); }
  const TcxLexem& Items(int Index) const { return ListItem(items_, Index); }
  void Clear() { items_.clear(); }

 private:
  std::vector<TcxLexem> items_;
};

class TcxRegExprError : public TObject {
  BRI_CLASS(TcxRegExprError, TObject)
 public:
  TcxRegExprError(int ALineNumber, int AColumn, const AnsiString& AText)
      : Column(AColumn), LineNumber(ALineNumber), Text(AText) {}
  // "Line2, Char5: message"; the message alone without a line.
  AnsiString DisplayText() const;

  // Line and column count from 1; a line of 0 means that the error has no position.
  int Column;
  int LineNumber;
  AnsiString Text;
};

// Owns its errors: Clear and the destructor free them, so a pointer from Items lasts only until
// then.
class TcxRegExprErrors : public TObject {
  BRI_CLASS(TcxRegExprErrors, TObject)
 public:
  ~TcxRegExprErrors() override { Clear(); }
  void Append(TcxRegExprError* Error) { items_.push_back(Error); }
  int Count() const { return static_cast<int>(items_.size()); }
  TcxRegExprError* Items(int Index) const { return ListItem(items_, Index); }
  void Clear();

 private:
  std::vector<TcxRegExprError*> items_;
};

// A mask that does not compile. Its message is empty: the errors are in the list of the
// expression that raised it, valid while that expression lives and is not compiled again.
class EcxRegExprError : public Exception {
  BRI_CLASS(EcxRegExprError, Exception)
 public:
  explicit EcxRegExprError(TcxRegExprErrors* AErrors = nullptr) : Exception(AnsiString()), errors_(AErrors) {}
  TcxRegExprErrors* Errors() const { return errors_; }

 private:
  // Not owned, and null when the exception was made without a list.
  TcxRegExprErrors* errors_;
};

// ---------------------------------------------------------------------------------
// Quantifiers

class TcxRegExprQuantifier : public TObject {
  BRI_CLASS(TcxRegExprQuantifier, TObject)
 public:
  // The two flags say all that the linker needs: AllowsNone lets the preceding state link past the
  // item, and AllowsMany adds a link back to its start.
  virtual bool AllowsNone() const = 0;
  virtual bool AllowsMany() const = 0;
  // Returns a new object, because two items cannot share a quantifier that each of them may
  // replace.
  virtual TcxRegExprQuantifier* Duplicate() const = 0;
  virtual AnsiString GetSign() const = 0;
};

// Defines a quantifier class from its two flags and its sign; the objects carry no data.
#define CX_REGEXPR_QUANTIFIER(Name, None, Many, Sign)                       \
  class Name : public TcxRegExprQuantifier {                                \
    BRI_CLASS(Name, TcxRegExprQuantifier)                                   \
   public:                                                                  \
    bool AllowsNone() const override { return None; }                       \
    bool AllowsMany() const override { return Many; }                       \
    TcxRegExprQuantifier* Duplicate() const override { return new Name(); } \
    AnsiString GetSign() const override { return Sign; }                    \
  };
// The quantifier of an item written without one: exactly once, with no sign. The parser recognises
// it by its class, so a sign that follows can replace it in place.
CX_REGEXPR_QUANTIFIER(TcxRegExprSimpleQuantifier, false, false, "")
CX_REGEXPR_QUANTIFIER(TcxRegExprQuestionQuantifier, true, false, "?")
CX_REGEXPR_QUANTIFIER(TcxRegExprStarQuantifier, true, true, "*")
CX_REGEXPR_QUANTIFIER(TcxRegExprPlusQuantifier, false, true, "+")
#undef CX_REGEXPR_QUANTIFIER

// ---------------------------------------------------------------------------------
// Character classes

class TcxRegExprItem : public TObject {
  BRI_CLASS(TcxRegExprItem, TObject)
 public:
  // May rewrite the character (a case-insensitive symbol gives its own letter case).
  virtual bool Matches(TcxRegExprChar& C, bool CaseInsensitive) = 0;
  // Returns a new item with the same settings. Counts and references rely on this to repeat a part
  // of the mask.
  virtual TcxRegExprItem* Duplicate() const = 0;
};

// Matches one given character, of one or two bytes. The value is fixed at compilation.
class TcxRegExprSymbol : public TcxRegExprItem {
  BRI_CLASS(TcxRegExprSymbol, TcxRegExprItem)
 public:
  explicit TcxRegExprSymbol(TcxRegExprChar AValue) : Value(AValue) {}
  bool Matches(TcxRegExprChar& C, bool CaseInsensitive) override;
  TcxRegExprItem* Duplicate() const override { return new TcxRegExprSymbol(Value); }
  TcxRegExprChar Value;
};

// A class of its own, as is the date separator, and without a stored character, so the mask
// records only that a separator belongs here.
class TcxRegExprTimeSeparator : public TcxRegExprItem {
  BRI_CLASS(TcxRegExprTimeSeparator, TcxRegExprItem)
 public:
  bool Matches(TcxRegExprChar& C, bool CaseInsensitive) override;
  TcxRegExprItem* Duplicate() const override { return new TcxRegExprTimeSeparator(); }
};

class TcxRegExprDateSeparator : public TcxRegExprItem {
  BRI_CLASS(TcxRegExprDateSeparator, TcxRegExprItem)
 public:
  bool Matches(TcxRegExprChar& C, bool CaseInsensitive) override;
  TcxRegExprItem* Duplicate() const override { return new TcxRegExprDateSeparator(); }
};

// The parser creates it only with Start less than Finish, comparing character values, so
// single-byte characters come before double-byte ones.
class TcxRegExprSubrange : public TcxRegExprItem {
  BRI_CLASS(TcxRegExprSubrange, TcxRegExprItem)
 public:
  TcxRegExprSubrange(TcxRegExprChar AStart, TcxRegExprChar AFinish) : Start(AStart), Finish(AFinish) {}
  bool Matches(TcxRegExprChar& C, bool CaseInsensitive) override;
  TcxRegExprItem* Duplicate() const override { return new TcxRegExprSubrange(Start, Finish); }
  TcxRegExprChar Start, Finish;
};

// Base of the sets that can be negated. Derived classes answer only whether C is a member, and
// Matches turns the answer round when Inverse is set: for [^a] the character a is a member, so
// true != true refuses it.
class TcxRegExprEnumeration : public TcxRegExprItem {
  BRI_CLASS(TcxRegExprEnumeration, TcxRegExprItem)
 public:
  explicit TcxRegExprEnumeration(bool AInverse) : Inverse(AInverse) {}
  bool Matches(TcxRegExprChar& C, bool CaseInsensitive) override {
    return MatchesMember(C, CaseInsensitive) != Inverse;
  }
  bool Inverse;

 protected:
  virtual bool MatchesMember(TcxRegExprChar& C, bool CaseInsensitive) = 0;
};

class TcxRegExprUserEnumeration : public TcxRegExprEnumeration {
  BRI_CLASS(TcxRegExprUserEnumeration, TcxRegExprEnumeration)
 public:
  explicit TcxRegExprUserEnumeration(bool AInverse) : TcxRegExprEnumeration(AInverse) {}
  ~TcxRegExprUserEnumeration() override;
  // Takes the member over; the caller must not free it or add it to a second set.
  void Add(TcxRegExprItem* Member) { members_.push_back(Member); }
  int Count() const { return static_cast<int>(members_.size()); }
  TcxRegExprItem* Duplicate() const override;

 protected:
  bool MatchesMember(TcxRegExprChar& C, bool CaseInsensitive) override;

 private:
  std::vector<TcxRegExprItem*> members_;
};

// Defines a built-in character class. A copy must carry Inverse along, or a repeated \D would turn
// into \d.
#define CX_REGEXPR_ENUMERATION(Name)                                          \
  class Name : public TcxRegExprEnumeration {                                 \
    BRI_CLASS(Name, TcxRegExprEnumeration)                                    \
   public:                                                                    \
    explicit Name(bool AInverse = false) : TcxRegExprEnumeration(AInverse) {} \
    TcxRegExprItem* Duplicate() const override { return new Name(Inverse); }  \
                                                                              \
   protected:                                                                 \
    bool MatchesMember(TcxRegExprChar& C, bool CaseInsensitive) override;     \
  };
CX_REGEXPR_ENUMERATION(TcxRegExprDigit)
CX_REGEXPR_ENUMERATION(TcxRegExprIdLetter)
CX_REGEXPR_ENUMERATION(TcxRegExprSpace)
#undef CX_REGEXPR_ENUMERATION

class TcxRegExprAll : public TcxRegExprItem {
  BRI_CLASS(TcxRegExprAll, TcxRegExprItem)
 public:
  // Accepts any character, including double-byte ones, and leaves it unchanged.
  bool Matches(TcxRegExprChar&, bool) override { return true; }
  TcxRegExprItem* Duplicate() const override { return new TcxRegExprAll(); }
};

// ---------------------------------------------------------------------------------
// States

class TcxRegExprState;

// A list of states it does not own.
class TcxRegExprStates : public TObject {
  BRI_CLASS(TcxRegExprStates, TObject)
 public:
  void Append(TcxRegExprState* State) { items_.push_back(State); }
  // Because the argument is freed, the caller must pass a list it owns and not use it again.
  void AppendAll(TcxRegExprStates* States);  // frees States
  int Count() const { return static_cast<int>(items_.size()); }
  TcxRegExprState* Items(int Index) const { return ListItem(items_, Index); }
  bool HasFinal() const;
  // The simple states reached from the members by reading C, and those that the next
  // character could reach. A state reached twice in one step is listed once.
  TcxRegExprStates* AdvanceAll(TcxRegExprChar& C, bool CaseInsensitive) const;
  TcxRegExprStates* ExpandNext() const;
  // C is an output of this test, not a character to look for.
  bool IsSingleLiteral(TcxRegExprChar& C) const;
  const std::vector<TcxRegExprState*>& List() const { return items_; }

 private:
  std::vector<TcxRegExprState*> items_;
};

// A node of the graph. Its successors in next_ are not owned: the parse tree holds the states, and
// links may form cycles through * and +.
class TcxRegExprState : public TObject {
  BRI_CLASS(TcxRegExprState, TObject)
 public:
  virtual TcxRegExprStates* Advance(TcxRegExprChar& C, bool CaseInsensitive);
  // The copy has no successors. Links are made only after parsing, when each copy in the tree gets
  // its own.
  virtual TcxRegExprState* Duplicate() const { return new TcxRegExprState(); }
  virtual TcxRegExprStates* ExpandSimple();

  void AddNext(TcxRegExprState* State) { next_.Append(State); }
  void AddNextList(TcxRegExprStates* States) { next_.AppendAll(States); }
  TcxRegExprStates* AdvanceNext(TcxRegExprChar& C, bool CaseInsensitive);
  TcxRegExprStates* ExpandNext();
  const TcxRegExprStates& Next() const { return next_; }
  // A simple state stands for one character; the others only lead on.
  bool IsSimple() const { return simple_; }

 protected:
  // Set in the constructor of the simple state, which spares a class test when lists of states are
  // walked.
  bool simple_ = false;

 private:
  friend class TcxRegExprStates;
  friend struct TcxRegExprWalk;
  TcxRegExprStates next_;
  uint64_t mark_ = 0;  // the step that last reached this state
};

// The only kind of state that consumes a character. Its item decides which ones it takes; without
// an item it matches nothing.
class TcxRegExprSimpleState : public TcxRegExprState {
  BRI_CLASS(TcxRegExprSimpleState, TcxRegExprState)
 public:
  explicit TcxRegExprSimpleState(TcxRegExprItem* AItem = nullptr) : item_(AItem) { simple_ = true; }
  ~TcxRegExprSimpleState() override;
  TcxRegExprStates* Advance(TcxRegExprChar& C, bool CaseInsensitive) override;
  TcxRegExprState* Duplicate() const override;
  TcxRegExprStates* ExpandSimple() override;
  bool Matches(TcxRegExprChar& C, bool CaseInsensitive) { return item_ && item_->Matches(C, CaseInsensitive); }
  void MarkFinal() { Final = true; }
  TcxRegExprItem* Item() const { return item_; }

  // True when the input may end after this state. It starts as false and is set through MarkFinal
  // on the parse tree after linking.
  bool Final = false;

 private:
  TcxRegExprItem* item_;
};

// The entry or exit of a group. It consumes nothing: Advance hands the same character on to its
// successors, so passing through groups costs no input.
class TcxRegExprBlockState : public TcxRegExprState {
  BRI_CLASS(TcxRegExprBlockState, TcxRegExprState)
 public:
  TcxRegExprStates* Advance(TcxRegExprChar& C, bool CaseInsensitive) override {
    return AdvanceNext(C, CaseInsensitive);
  }
  TcxRegExprState* Duplicate() const override { return new TcxRegExprBlockState(); }
  TcxRegExprStates* ExpandSimple() override { return ExpandNext(); }
};

// ---------------------------------------------------------------------------------
// Parse tree

class TcxRegExprParserAlts;

// One element of an alternative: a character or a group, with its quantifier. The parser works on
// these items, and the linker then connects the states they hold.
class TcxRegExprParserItem : public TObject {
  BRI_CLASS(TcxRegExprParserItem, TObject)
 public:
  explicit TcxRegExprParserItem(TcxRegExprQuantifier* AQuantifier = nullptr);
  ~TcxRegExprParserItem() override;
  // Looks at the item's own quantifier only. The item (a?) does not allow none, although it may be
  // empty, which is why MayBeEmpty exists beside it.
  bool AllowsNone() const { return quantifier_->AllowsNone(); }
  bool AllowsMany() const { return quantifier_->AllowsMany(); }
  // Decides whether a new quantifier replaces the present one or needs a group around the item.
  bool HasDefaultQuantifier() const { return Is<TcxRegExprSimpleQuantifier>(quantifier_); }
  void ReplaceQuantifier(TcxRegExprQuantifier* AQuantifier);
  TcxRegExprQuantifier* Quantifier() const { return quantifier_; }

  virtual bool MayBeEmpty() const = 0;
  virtual TcxRegExprParserItem* Duplicate() const = 0;
  virtual AnsiString Dump() const = 0;
  virtual void MarkFinal() = 0;

  // Links into the item lead to its entry, links onward start from its exit. For a single
  // character both are the same state, for a group they are two.
  virtual TcxRegExprState* EntryState() const = 0;
  virtual TcxRegExprState* ExitState() const = 0;
  // The states the item holds, and the depth of its groups: the compiler keeps both
  // bounded.
  virtual int Size() const = 0;
  virtual int Height() const = 0;

 private:
  TcxRegExprQuantifier* quantifier_;
};

// Holds one simple state, so its size is 1, and its height is 0 because it opens no group.
class TcxRegExprParserSimpleItem : public TcxRegExprParserItem {
  BRI_CLASS(TcxRegExprParserSimpleItem, TcxRegExprParserItem)
 public:
  explicit TcxRegExprParserSimpleItem(TcxRegExprItem* AItem, TcxRegExprQuantifier* AQuantifier = nullptr);
  ~TcxRegExprParserSimpleItem() override;
  bool MayBeEmpty() const override { return AllowsNone(); }
  TcxRegExprParserItem* Duplicate() const override;
  AnsiString Dump() const override;
  void MarkFinal() override { state_->MarkFinal(); }
  TcxRegExprState* EntryState() const override { return state_; }
  TcxRegExprState* ExitState() const override { return state_; }
  int Size() const override { return 1; }
  int Height() const override { return 0; }
  TcxRegExprSimpleState* State() const { return state_; }

 private:
  TcxRegExprSimpleState* state_;
};

// A sequence of items matched one after another. Quantifiers apply to its last item, which is why
// items are added only once they are complete.
class TcxRegExprParserAlt : public TObject {
  BRI_CLASS(TcxRegExprParserAlt, TObject)
 public:
  ~TcxRegExprParserAlt() override;
  void Add(TcxRegExprParserItem* Item) { items_.push_back(Item); }
  int Count() const { return static_cast<int>(items_.size()); }
  TcxRegExprParserItem* Items(int Index) const { return ListItem(items_, Index); }
  // Null while there are no items: a quantifier at the start of an alternative has nothing to
  // apply to and is reported.
  TcxRegExprParserItem* Last() const { return items_.empty() ? nullptr : items_.back(); }
  // Puts Item in the place of the last item and hands the last item back.
  TcxRegExprParserItem* ReplaceLast(TcxRegExprParserItem* Item);
  // Looks at the quantifiers of the items only. Nested groups with empty contents need no mention
  // here, as the linker gives them their own link from entry to exit.
  bool AllItemsAllowNone() const;
  bool AllItemsMayBeEmpty() const;
  TcxRegExprParserAlt* Duplicate() const;
  AnsiString Dump() const;

 private:
  std::vector<TcxRegExprParserItem*> items_;
};

// The alternatives separated by '|', for a group or for the whole mask.
class TcxRegExprParserAlts : public TObject {
  BRI_CLASS(TcxRegExprParserAlts, TObject)
 public:
  ~TcxRegExprParserAlts() override;
  void Add(TcxRegExprParserAlt* Alt) { items_.push_back(Alt); }
  int Count() const { return static_cast<int>(items_.size()); }
  TcxRegExprParserAlt* Items(int Index) const { return ListItem(items_, Index); }
  TcxRegExprParserAlts* Duplicate() const;
  AnsiString Dump() const;

 private:
  std::vector<TcxRegExprParserAlt*> items_;
};

// A group, written with parentheses or made by the parser for counts and stacked quantifiers. Only
// the written ones get a reference number.
class TcxRegExprParserBlockItem : public TcxRegExprParserItem {
  BRI_CLASS(TcxRegExprParserBlockItem, TcxRegExprParserItem)
 public:
  explicit TcxRegExprParserBlockItem(TcxRegExprQuantifier* AQuantifier = nullptr);
  ~TcxRegExprParserBlockItem() override;
  bool MayBeEmpty() const override;
  TcxRegExprParserItem* Duplicate() const override;
  AnsiString Dump() const override;
  void MarkFinal() override;
  TcxRegExprState* EntryState() const override { return entry_; }
  TcxRegExprState* ExitState() const override { return exit_; }
  // Returns the stored value, so Measure must be called after the contents change. Otherwise the
  // parser would reserve too little for a copy.
  int Size() const override { return size_; }
  int Height() const override { return height_; }
  TcxRegExprParserAlts* Alts() const { return alts_; }
  // Size and height again, once the contents are complete.
  void Measure();

 private:
  TcxRegExprParserAlts* alts_;
  TcxRegExprBlockState* exit_;
  TcxRegExprBlockState* entry_;
  // The values of an empty group: its entry and exit states, and one level of nesting.
  int size_ = 2;
  int height_ = 1;
};

// ---------------------------------------------------------------------------------
// The automaton

class TcxRegExpr;

// Runs the compiled mask. It holds the set of states that the input so far can have reached, and a
// history of such sets for stepping back.
class TcxRegExprAutomat : public TObject {
  BRI_CLASS(TcxRegExprAutomat, TObject)
 public:
  // Takes the parse tree over.
  TcxRegExprAutomat(TcxRegExprParserAlts* ATree, TcxRegExpr* AOwner);
  ~TcxRegExprAutomat() override;

  bool Feed(TcxRegExprChar& C, bool CaseInsensitive);
  bool StepBack();
  void Restart();
  bool InStartState() const;
  // One final state among the current ones is enough, since the states stand for different ways of
  // reading the same input.
  bool InFinalState() const { return current_->HasFinal(); }
  TcxRegExprStates* CandidateStates() const { return current_->ExpandNext(); }
  void FillLiterals();
  void DropLiterals();
  // The history is a stack, so the set pushed last is the first to come back.
  void PushHistory(TcxRegExprStates* States) { history_.push_back(States); }
  TcxRegExprStates* PopHistory();
  const TcxRegExprStates* Current() const { return current_; }
  int HistoryCount() const { return static_cast<int>(history_.size()); }

 private:
  void ClearHistory();

  TcxRegExprStates* current_;
  TcxRegExprParserAlts* tree_;
  std::vector<TcxRegExprStates*> history_;
  TcxRegExpr* owner_;
  TcxRegExprSimpleState* start_;
};

// ---------------------------------------------------------------------------------
// The expression

using TcxRegExprLiteralAddedEvent = TEvent<void(TcxRegExprChar)>;
using TcxRegExprLiteralRemovedEvent = TEvent<void()>;

// The public face of a mask: Compile builds the automaton, then characters are fed to it and taken
// back. Feeding, stepping back, restarting and the state queries throw while nothing is compiled.
class TcxRegExpr : public TObject {
  BRI_CLASS(TcxRegExpr, TObject)
 public:
  TcxRegExpr();
  ~TcxRegExpr() override;

  void Compile(TStream* Source);
  void Compile(const AnsiString& Source);
  bool IsCompiled() const { return compiled_; }
  // The expression's own copy of the mask text, which stays its property; null unless the last
  // compilation succeeded.
  TStream* CompiledSource() const { return compiled_ ? source_ : nullptr; }
  void ClearCompiled();
  TcxRegExprErrors* ErrorList() const { return errors_; }

  bool Feed(TcxRegExprChar& C);
  // Feeds every character of Text directly; Accepted gets those taken, unchanged.
  void FeedText(const AnsiString& Text, AnsiString& Accepted);
  bool StepBack();
  void Restart();
  bool InStartState() const;
  bool InFinalState() const;

  bool AutoLiterals() const { return autoLiterals_; }
  void SetAutoLiterals(bool Value);
  bool CaseInsensitive() const { return caseInsensitive_; }
  // Needs no new compilation: the flag is passed along with each character, so it applies from the
  // next one fed.
  void SetCaseInsensitive(bool Value) { caseInsensitive_ = Value; }
  // Null until a compilation succeeds. Clearing or compiling again frees it, so the pointer should
  // not be kept.
  TcxRegExprAutomat* Automat() const { return automat_; }

  TcxRegExprLiteralRemovedEvent OnLiteralRemoved;
  TcxRegExprLiteralAddedEvent OnLiteralAdded;

  // How much one mask may build: the states, their links and the nesting of groups.
  static constexpr int MaxStates = 10000;
  // Needed beside MaxStates because optional items link to all later ones up to a required one:
  // 500 optional characters in a row have 500 states but 500 * 499 / 2 = 124750 links.
  static constexpr int MaxLinks = 100000;
  // Parsing and linking call themselves for each nested group, so this also bounds the use of the
  // stack.
  static constexpr int MaxDepth = 400;

 private:
  // The lexer and the parser keep their positions in the private fields below and report errors
  // through AddError.
  friend class TcxRegExprParser;
  friend class TcxRegExprLexer;
  void CheckCompiled() const;
  void AddError(int Line, int Column, const AnsiString& Text);
  [[noreturn]] void RaiseErrors();

  TcxRegExprAutomat* automat_ = nullptr;
  // The written groups in order of their opening parentheses, not owned. Filled and used only
  // while the parser lives.
  std::vector<TcxRegExprParserBlockItem*> groups_;
  int column_ = 0;
  bool caseInsensitive_ = false;
  bool compiled_ = false;
  TcxRegExprErrors* errors_;
  bool firstCompilation_ = true;
  // A byte index into the mask, while lexemIndex_ counts lexems. The lexer advances the first, the
  // parser the second.
  int readIndex_ = 0;
  int lexemIndex_ = 0;
  TcxLexems* lexems_;
  int line_ = 1;
  TMemoryStream* source_;
  bool autoLiterals_ = false;
};

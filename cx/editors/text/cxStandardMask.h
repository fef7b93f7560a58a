// The classic fixed-position edit mask: one mask character per position of the edited
// text, each a literal or a place for one character of a class, with the trailing
// fields that say whether literals belong to the value and which character shows an
// empty place.
#pragma once

#include "platform/core/classes.h"
#include "platform/core/object.h"
#include "platform/core/types.h"

#include <vector>

// The size in bytes (1 or 2) of the character at byte index I of a mask's text.
size_t cxMaskCharSize(const AnsiString& S, size_t I);

class TcxStandardMaskCustomItem : public TObject {
  BRI_CLASS(TcxStandardMaskCustomItem, TObject)
 public:
  // May rewrite the character (case conversion of a place).
  virtual bool Accepts(char& C) = 0;
};

class TcxStandardMaskLiteralItem : public TcxStandardMaskCustomItem {
  BRI_CLASS(TcxStandardMaskLiteralItem, TcxStandardMaskCustomItem)
 public:
  explicit TcxStandardMaskLiteralItem(char ALiteral = 0) : Literal(ALiteral) {}
  bool Accepts(char& C) override { return C == Literal; }

  char Literal;
};

enum TcxStandardMaskCaseConversion : Byte { smccUpperCase, smccLowerCase, smccNone };

// A place for one character of a class.
class TcxStandardMaskManyItem : public TcxStandardMaskCustomItem {
  BRI_CLASS(TcxStandardMaskManyItem, TcxStandardMaskCustomItem)
 public:
  TcxStandardMaskManyItem(TcxStandardMaskCaseConversion ACaseConversion = smccNone, bool AOptional = false)
      : CaseConversion(ACaseConversion), Optional(AOptional) {}
  // Decides on the character as typed, then converts its case either way.
  bool Accepts(char& C) override;

  TcxStandardMaskCaseConversion CaseConversion;
  bool Optional;

 protected:
  virtual bool IsInClass(char C) const = 0;
};

#define CX_STANDARD_MASK_PLACE(Name)                        \
  class Name : public TcxStandardMaskManyItem {             \
    BRI_CLASS(Name, TcxStandardMaskManyItem)                \
   public:                                                  \
    using TcxStandardMaskManyItem::TcxStandardMaskManyItem; \
                                                            \
   protected:                                               \
    bool IsInClass(char C) const override;                  \
  };
CX_STANDARD_MASK_PLACE(TcxStandardMaskAlphaItem)
CX_STANDARD_MASK_PLACE(TcxStandardMaskAlphaNumericItem)
CX_STANDARD_MASK_PLACE(TcxStandardMaskASCIIItem)
CX_STANDARD_MASK_PLACE(TcxStandardMaskNumericItem)
CX_STANDARD_MASK_PLACE(TcxStandardMaskNumericSymbolItem)
#undef CX_STANDARD_MASK_PLACE

class TcxStandardMask : public TObject {
  BRI_CLASS(TcxStandardMask, TObject)
 public:
  TcxStandardMask() = default;
  ~TcxStandardMask() override { Clear(); }

  void SetMask(const AnsiString& Value);
  const AnsiString& Mask() const { return mask_; }

  int Count() const { return static_cast<int>(items_.size()); }
  TcxStandardMaskCustomItem* Items(int Index) const { return ListItem(items_, Index); }
  bool IsLiteral(int Index) const { return Is<TcxStandardMaskLiteralItem>(Items(Index)); }

  AnsiString EmptyDisplayText() const;
  AnsiString EmptyEditText() const;
  void FitText(AnsiString& Text, bool UseRewritten) const;
  bool IsValid(AnsiString& Text) const;
  void ToEditText(AnsiString& Text) const;

  char BlankChar() const { return blankChar_; }
  bool LeadingExclamation() const { return leadingExclamation_; }
  bool SaveLiterals() const { return saveLiterals_; }

 private:
  void Clear();
  void Parse(const AnsiString& Text);

  char blankChar_ = '_';
  std::vector<TcxStandardMaskCustomItem*> items_;
  bool leadingExclamation_ = false;
  bool saveLiterals_ = true;
  AnsiString mask_;
};

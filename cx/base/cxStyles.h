// Named visual styles: a style carries an optional colour, text colour, font and
// bitmap; a styles object maps a view's element indexes to styles and falls back to a
// style sheet; a repository owns styles and sheets at design time. Changes reach every
// styles object that uses a style or a sheet, with the element index.
#pragma once

#include "cx/base/cxClasses.h"
#include "cx/base/cxGraphics.h"

#include <vector>

class TcxCustomStyles;
class TcxCustomStyleSheet;
class TcxStyleRepository;

BRI_ENUM(TcxStyleValue, svBitmap, svColor, svFont, svTextColor)
using TcxStyleValues = TSet<TcxStyleValue>;

// Told by the control base when a control's font changes.
struct IcxFontChangeListener : IInterface {
  virtual void ControlFontChanged(TObject* Sender, TFont* AFont) = 0;
};

// ---------------------------------------------------------------------------------
// Styles

class TcxCustomStyle : public TComponent {
  BRI_CLASS(TcxCustomStyle, TComponent)
 public:
  explicit TcxCustomStyle(TComponent* AOwner);
  ~TcxCustomStyle() override;
  void BeforeDestruction() override;

  TcxStyleRepository* Repository() const { return repository_; }
  void SetRepository(TcxStyleRepository* Value);
  virtual void RestoreDefaults() {}

  // The styles objects that use this style are told of its changes.
  virtual void AddListener(TcxCustomStyles* AListener);
  virtual void RemoveListener(TcxCustomStyles* AListener);
  int ListenerCount() const { return listeners_.Count(); }

  // The repository parents the style in form resources.
  bool HasParent() const override { return repository_ != nullptr; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void ReadState(TComponent* ReaderParent) override;

 protected:
  // Tells every listener, from the last.
  virtual void Changed();

 private:
  TList listeners_;
  TcxStyleRepository* repository_ = nullptr;
};

class TcxStyle : public TcxCustomStyle {
  BRI_CLASS(TcxStyle, TcxCustomStyle)
 public:
  explicit TcxStyle(TComponent* AOwner);
  ~TcxStyle() override;
  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;

  TcxStyleValues AssignedValues() const { return assignedValues_; }
  void SetAssignedValues(TcxStyleValues Value);
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TBitmap* Bitmap() const { return bitmap_; }
  void SetBitmap(TBitmap* Value) { bitmap_->Assign(Value); }
  TFont* Font() const { return font_; }
  void SetFont(TFont* Value) { font_->Assign(Value); }
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor Value);

  static void Publish(TPublisher<TcxStyle>& p);

 private:
  void BitmapChanged(TObject* Sender);
  void FontChanged(TObject* Sender);
  // Stores the colour and keeps Value in AssignedValues unless it is clDefault.
  void SetColorValue(TColor& AField, TColor Value, TcxStyleValue AValue);

  TcxStyleValues assignedValues_;
  TColor color_ = clDefault;
  TColor textColor_ = clDefault;
  TBitmap* bitmap_;
  TFont* font_;
};

// The style's value is assigned (a null style has none).
bool IsStyleValueAssigned(TcxCustomStyle* AStyle, TcxStyleValue AValue);

// ---------------------------------------------------------------------------------
// Styles objects

struct TcxStyleValueItem {
  int Index;
  TcxCustomStyle* Style;
};

class TcxCustomStyles : public TcxInterfacedPersistent {
  BRI_CLASS(TcxCustomStyles, TcxInterfacedPersistent)
 public:
  explicit TcxCustomStyles(TPersistent* AOwner) : TcxInterfacedPersistent(AOwner) {}
  ~TcxCustomStyles() override;
  // Copies only the style sheet link.
  void Assign(TPersistent* Source) override;

  int GetItemCount() const { return static_cast<int>(values_.size()); }
  const TcxStyleValueItem& GetItem(int Position) const;
  // Binary search: true with the record's position, or false with the position where
  // a record for AIndex belongs.
  bool FindValueIndex(int AIndex, int& APosition) const;
  // The own style of the element, else the sheet's (except while the owning component
  // is written to a stream, so inherited values are never stored).
  TcxCustomStyle* GetValue(int AIndex);
  void SetValue(int AIndex, TcxCustomStyle* Value);
  void DeleteValue(int APosition);
  void ClearValues();
  void HandleStyleChanged(TcxCustomStyle* AStyle);
  void HandleStyleRemoved(TcxCustomStyle* AStyle);

  TcxCustomStyleSheet* StyleSheet() const { return styleSheet_; }
  // An invalid or cyclic sheet is ignored.
  void SetStyleSheet(TcxCustomStyleSheet* Value);
  bool IsValidStyleSheet(TcxCustomStyleSheet* AStyleSheet);
  // The sheet whose content this object is (null for a view's own styles).
  TcxCustomStyleSheet* OwningSheet() const { return owningSheet_; }

 protected:
  // Where descendants react to a change of an element's style.
  virtual void StyleChanged(int /*AIndex*/) {}
  virtual void NotifyStyleChanged(int AIndex);
  bool IsDestroying() const { return destroying_; }

 private:
  friend class TcxCustomStyleSheet;
  // Element indexes held by ASheet and every sheet chained behind it, each once.
  static void CollectSheetIndexes(TcxCustomStyleSheet* ASheet, std::vector<int>& AIndexes);

  bool destroying_ = false;
  // Tells the routines calling out whether a handler freed this object.
  TWalkGuard walks_;
  std::vector<TcxStyleValueItem> values_;  // sorted by Index, one per index
  TcxCustomStyleSheet* styleSheet_ = nullptr;
  TcxCustomStyleSheet* owningSheet_ = nullptr;
};

class TcxStyles : public TcxCustomStyles, public IcxFontChangeListener {
  BRI_CLASS(TcxStyles, TcxCustomStyles)
 public:
  explicit TcxStyles(TPersistent* AOwner) : TcxCustomStyles(AOwner) {}

  // The indexed accessors of descendants' element properties.
  TcxStyle* GetStyleValue(int AIndex) { return dynamic_cast<TcxStyle*>(GetValue(AIndex)); }
  void SetStyleValue(int AIndex, TcxStyle* Value) { SetValue(AIndex, Value); }
  // The element style's bitmap when it has a non-empty one; else null.
  TBitmap* GetStyleBitmap(int AIndex);
  // Each value from AStyle where it has it, else from the element's style, else from
  // the defaults of the element.
  void GetViewParams(int AIndex, TObject* AData, TcxCustomStyle* AStyle, TcxViewParameters& AParams);
  void ControlFontChanged(TObject* Sender, TFont* AFont) override;

  bool UsesStyleBitmaps() const { return usesStyleBitmaps_; }

 protected:
  // The base gives only a null bitmap; descendants fill colour, font and text colour.
  virtual void GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams);
  virtual bool LacksOwnFont(int AIndex);
  void SetUsesStyleBitmaps(bool Value) { usesStyleBitmaps_ = Value; }

 private:
  int maxDefaultIndex_ = 0;  // the highest index whose defaults were asked
  bool usesStyleBitmaps_ = false;
};

// ---------------------------------------------------------------------------------
// Style sheets and the repository

class TcxCustomStyleSheet : public TcxComponent {
  BRI_CLASS(TcxCustomStyleSheet, TcxComponent)
 public:
  explicit TcxCustomStyleSheet(TComponent* AOwner);
  ~TcxCustomStyleSheet() override;
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;

  // The styles class the sheet holds; each sheet class pairs with one.
  virtual TClass GetStylesType() { return TcxCustomStyles::StaticClass(); }
  // The content, made with the sheet's styles class on first use.
  TcxCustomStyles* Styles();
  void SetStyles(TcxCustomStyles* Value) { Styles()->Assign(Value); }

  bool BuiltIn() const { return builtIn_; }
  // The stored caption, or Name when there is none.
  AnsiString Caption() const;
  void SetCaption(const AnsiString& Value);

  void AttachStyles(TcxCustomStyles* AStyles);
  void DetachStyles(TcxCustomStyles* AStyles);
  int UserCount() const { return users_.Count(); }
  // An element of the content changed: every user is told, then the links re-synced.
  void StylesValueChanged(int AIndex);

  TcxStyleRepository* Repository() const { return repository_; }
  void SetRepository(TcxStyleRepository* Value);
  bool HasParent() const override { return repository_ != nullptr; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void ReadState(TComponent* ReaderParent) override;

  static void Publish(TPublisher<TcxCustomStyleSheet>& p);

 protected:
  void CollectFakeComponentLinks(TList* AList) override;

 private:
  bool builtIn_;
  AnsiString caption_;
  TcxCustomStyles* styles_ = nullptr;
  TList users_;
  TcxStyleRepository* repository_ = nullptr;
};

class TcxStyleRepository : public TComponent {
  BRI_CLASS(TcxStyleRepository, TComponent)
 public:
  explicit TcxStyleRepository(TComponent* AOwner) : TComponent(AOwner) {}
  ~TcxStyleRepository() override;
  void BeforeDestruction() override;

  virtual TcxCustomStyle* NewStyle(TClass AStyleClass) { return NewStyleOwnedBy(AStyleClass, this); }
  virtual TcxCustomStyle* NewStyleOwnedBy(TClass AStyleClass, TComponent* AOwner);
  virtual TcxCustomStyleSheet* NewStyleSheet(TClass AStyleSheetClass) {
    return NewStyleSheetOwnedBy(AStyleSheetClass, this);
  }
  virtual TcxCustomStyleSheet* NewStyleSheetOwnedBy(TClass AStyleSheetClass, TComponent* AOwner);

  int StyleCount() const { return styles_.Count(); }
  TcxCustomStyle* StyleAt(int Index) const { return static_cast<TcxCustomStyle*>(styles_.Items(Index)); }
  int StyleSheetCount() const { return sheets_.Count(); }
  TcxCustomStyleSheet* StyleSheetAt(int Index) const { return static_cast<TcxCustomStyleSheet*>(sheets_.Items(Index)); }
  void RegisterStyle(TcxCustomStyle* AStyle);
  void UnregisterStyle(TcxCustomStyle* AStyle) { styles_.Remove(AStyle); }
  void RegisterStyleSheet(TcxCustomStyleSheet* AStyleSheet);
  void UnregisterStyleSheet(TcxCustomStyleSheet* AStyleSheet) { sheets_.Remove(AStyleSheet); }
  // Free every style (or sheet), from the last.
  void FreeStyles();
  void FreeStyleSheets();

  // Form resources hold the styles and sheets the root owns inside the repository.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

 private:
  TList styles_;
  TList sheets_;
};

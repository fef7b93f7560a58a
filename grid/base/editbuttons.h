// Settings of the buttons that editors and grid columns show at their right edge, the
// most-recently-used value list of an editor or column, and the special extra row of
// lookup lists. The button controls, their painter and the drop-down lists that use
// these settings come with the editors.
#pragma once

#include "platform/core/stringlist.h"
#include "platform/core/variant.h"
#include "platform/vcl/graphics.h"

class TPopupMenu;

BRI_ENUM(TEditButtonStyleEh, ebsDropDownEh, ebsEllipsisEh, ebsGlyphEh, ebsUpDownEh, ebsPlusEh, ebsMinusEh,
         ebsAltDropDownEh, ebsAltUpDownEh)

using TButtonClickEventEh = TEvent<void(TObject* Sender, bool& Handled)>;
using TButtonDownEventEh = TEvent<void(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)>;

// Default width of flat edit buttons; set at start from the screen font.
extern int FlatButtonWidth;
inline int& FlatEditButtonWidth = FlatButtonWidth;
int ComputeFlatButtonWidth();
// Flat buttons are half again as high as wide (to the nearest, ties to even).
int ButtonHeightFromWidth(int Width, bool Flat);

class TEditButtonEh : public TCollectionItem {
  BRI_CLASS(TEditButtonEh, TCollectionItem)
 public:
  explicit TEditButtonEh(TCollection* ACollection);
  void Assign(TPersistent* Source) override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& v) { hint_ = v; }
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v);
  int ShortCut() const { return shortCut_; }
  void SetShortCut(int v) { shortCut_ = v; }
  TEditButtonStyleEh Style() const { return style_; }
  void SetStyle(TEditButtonStyleEh v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  int Width() const { return width_; }
  void SetWidth(int v);

  TButtonClickEventEh OnClick;
  TButtonDownEventEh OnDown;

  static void Publish(TPublisher<TEditButtonEh>& p);

 protected:
  bool visible_ = false;
  int shortCut_ = 0;

 private:
  bool enabled_ = true;
  AnsiString hint_;
  int numGlyphs_ = 1;
  TEditButtonStyleEh style_ = ebsDropDownEh;
  int width_ = 0;
};

// A button that is shown unless told otherwise, with Alt+Down as its key.
class TVisibleEditButtonEh : public TEditButtonEh {
  BRI_CLASS(TVisibleEditButtonEh, TEditButtonEh)
 public:
  explicit TVisibleEditButtonEh(TCollection* ACollection) : TEditButtonEh(ACollection) {
    visible_ = true;
    shortCut_ = 32808;
  }
  static void Publish(TPublisher<TVisibleEditButtonEh>& p);
};

class TEditButtonsEh : public TCollection {
  BRI_CLASS(TEditButtonsEh, TCollection)
 public:
  TEditButtonsEh(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), owner_(AOwner) {}
  TPersistent* GetOwner() override { return owner_; }
  TEditButtonEh* Items(int i) const { return static_cast<TEditButtonEh*>(TCollection::Items(i)); }
  // Told of each change after the collection's own handling.
  TEvent<void(TObject* Sender)> OnChange;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TPersistent* owner_;
};

class TMRUListEh : public TPersistent {
  BRI_CLASS(TMRUListEh, TPersistent)
 public:
  explicit TMRUListEh(TPersistent* AOwner);
  ~TMRUListEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override { return owner_; }

  bool Active() const { return active_; }
  void SetActive(bool v);
  bool AutoAdd() const { return autoAdd_; }
  void SetAutoAdd(bool v) { autoAdd_ = v; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool v) { caseSensitive_ = v; }
  TStrings* Items() const { return items_; }
  void SetItems(TStrings* v) { items_->Assign(v); }
  int Limit() const { return limit_; }
  void SetLimit(int v);
  int Rows() const { return rows_; }
  void SetRows(int v) { rows_ = v; }
  // Puts the text last, removing an equal older one, and trims to Limit.
  void Add(const AnsiString& S);

  TNotifyEvent OnActiveChanged;
  static void Publish(TPublisher<TMRUListEh>& p);

 private:
  TPersistent* owner_;
  TStringList* items_;
  bool active_ = false, autoAdd_ = true, caseSensitive_ = false;
  int limit_ = 100, rows_ = 7;
};

class TSpecRowEh : public TPersistent {
  BRI_CLASS(TSpecRowEh, TPersistent)
 public:
  explicit TSpecRowEh(TPersistent* AOwner) : owner_(AOwner) {}
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override { return owner_; }

  const AnsiString& CellsText() const { return cellsText_; }
  void SetCellsText(const AnsiString& v);
  // The text of cell i: the i-th ";"-separated part of CellsText, empty when missing.
  AnsiString CellText(int i) const;
  bool ShowIfNotInKeyList() const { return showIfNotInKeyList_; }
  void SetShowIfNotInKeyList(bool v);
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  int ShortCut() const { return shortCut_; }
  void SetShortCut(int v) { shortCut_ = v; }

  TNotifyEvent OnChanged;
  static void Publish(TPublisher<TSpecRowEh>& p);

 private:
  void Changed();
  TPersistent* owner_;
  AnsiString cellsText_;
  bool showIfNotInKeyList_ = true, visible_ = false;
  Variant value_ = Null();
  int shortCut_ = 32814;
};

// The list-shaped pieces that editors and grid columns drop down or keep: the drop-down
// list box (images, grip, hot tracking, incremental search, self-painting items, a
// virtual mode over an external list), its most-recently-used variant with its own
// scroll bar, the most-recently-used value list, the sorted distinct values of a field,
// a data link that forwards data events, and the special extra row of lookup lists.
#pragma once

#include "grid/base/dropdowns.h"
#include "grid/base/poplistitem.h"
#include "platform/core/stringlist.h"
#include "platform/core/variant.h"
#include "platform/data/db.h"
#include "platform/vcl/stdctrls.h"

class TCustomImageList;

using TListGetImageIndexEventEh = TEvent<void(TObject* Sender, int ItemIndex, int& ImageIndex)>;

class TPopupListboxEh : public TCustomListBox {
  BRI_CLASS(TPopupListboxEh, TCustomListBox)
 public:
  explicit TPopupListboxEh(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  bool CanFocus() override { return false; }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TCustomImageList* Images() const { return images_; }
  void AssignImages(TCustomImageList* Value);
  TSizeGripEh* SizeGrip() const { return sizeGrip_; }
  bool UseItemObjects() const { return useItemObjects_; }
  void SetUseItemObjects(bool Value) { useItemObjects_ = Value; }
  // Set at every press and release; an item's mouse-up may clear it. The owner reads it
  // to decide whether a click closes the drop-down.
  bool CloseOnMouseUp() const { return closeOnMouseUp_; }
  void SetCloseOnMouseUp(bool Value) { closeOnMouseUp_ = Value; }
  // The source of a virtual list's texts and objects (not owned).
  TStrings* SecondaryItems() const { return secondaryItems_; }
  void SetSecondaryItems(TStrings* Value);
  int VisibleRows() const { return visibleRows_; }
  const AnsiString& SearchText() const { return searchText_; }
  DWORD LastKeyTime() const { return lastKeyTime_; }
  int HotIndex() const { return hotIndex_; }
  TPoint LastMousePos() const { return lastMousePos_; }
  int FrameWidth() const { return frameWidth_; }
  bool UserSized() const { return userSized_; }
  void SetUserSized(bool Value) { userSized_ = Value; }

  int FontTextHeight();
  int BorderHeight();
  void FitHeightToRows(int Rows);
  void InvalidateItem(int Index);
  // The item's behaviour object when items paint themselves, else null.
  TPopupListboxItemEh* ItemObject(int Index);

  TListGetImageIndexEventEh OnGetImageIndex;

  // ---- What an entry shows and holds, and how the list paints it and its frame
  virtual void SupplyItemText(TWinControl* Control, int Index, AnsiString& Text);
  virtual void SupplyItemObject(TWinControl* Control, int Index, TObject*& Object);
  virtual void DrawListItem(int Index, const TRect& R, TOwnerDrawState State);
  virtual void PaintWindowFrame();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
  void CNDrawItemEh(TMessage& Message);
  // Grows a requested size to at least a scroll bar's width and arrow height.
  void ClampNewSize(int& Width, int& Height);
  virtual void SizeChanged();

 private:
  int RowHeight();
  TCustomImageList* images_ = nullptr;
  TSizeGripEh* sizeGrip_ = nullptr;
  bool useItemObjects_ = false;
  bool closeOnMouseUp_ = false;
  TStrings* secondaryItems_ = nullptr;
  int visibleRows_ = 0;
  AnsiString searchText_;
  DWORD lastKeyTime_ = 0;
  int hotIndex_ = -1;
  TPoint lastMousePos_{-1, -1};
  int frameWidth_ = 2;
  bool userSized_ = false;
};

// The drop-down list of most-recently-used values, with a scroll bar of its own that
// leaves room for the grip.
class TMRUListboxEh : public TPopupListboxEh {
  BRI_CLASS(TMRUListboxEh, TPopupListboxEh)
 public:
  explicit TMRUListboxEh(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  TScrollBar* ScrollBar() const { return scrollBar_; }
  bool Relayouting() const { return relayouting_; }
  void LayoutScrollBar();
  void MoveScrollBar();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void SizeChanged() override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

 private:
  TRect BarRect();
  void BarWndProc(TMessage& Message);
  TScrollBar* scrollBar_;
  TWndMethod barDefProc_;
  bool relayouting_ = false;
};

// The most-recently-used texts of an editor or column, oldest first.
class TMRUListEh : public TPersistent {
  BRI_CLASS(TMRUListEh, TPersistent)
 public:
  explicit TMRUListEh(TPersistent* AOwner);
  ~TMRUListEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override { return owner_; }

  bool Active() const { return active_; }
  void SetActive(bool Value);
  bool AutoAdd() const { return autoAdd_; }
  void SetAutoAdd(bool Value) { autoAdd_ = Value; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool Value) { caseSensitive_ = Value; }
  TStrings* Items() const { return items_; }
  void SetItems(TStrings* Value) { items_->Assign(Value); }
  int Limit() const { return limit_; }
  void SetLimit(int Value);
  int Rows() const { return rows_; }
  virtual void SetRows(int Value) { rows_ = Value; }
  bool StopWhenKeyQueued() const { return stopWhenKeyQueued_; }
  void SetStopWhenKeyQueued(bool Value) { stopWhenKeyQueued_ = Value; }

  // Puts the text last (an equal older one moves there instead); blank texts are ignored.
  void RememberText(const AnsiString& S);
  // Fills Target with the items that start with Typed; false when a key press waiting in
  // the queue cut the search short.
  bool CollectMatches(TStrings* Target, const AnsiString& Typed);
  void TrimToLimit();
  virtual void NotifyCloseUp(bool Accept);
  virtual void NotifyDropDown();

  TEvent<void(TObject* Sender, bool& Accept)> OnFilterItem;
  // When assigned, decides alone whether an item matches the typed text (an editor with
  // a matching rule of its own; it runs the filter event itself).
  TEvent<void(const AnsiString& ItemText, bool& Accept)> OnMatchItem;
  TNotifyEvent OnDropDownNotify;
  TEvent<void(TObject* Sender, bool Accept)> OnCloseUpNotify;
  TNotifyEvent OnActiveChanged;

  // The editor's own state of its list: shown, and the width the user gave it.
  bool DroppedDown = false;
  int DropDownWidth = 0;

  static void Publish(TPublisher<TMRUListEh>& p);

 private:
  bool SameText(const AnsiString& A, const AnsiString& B) const;
  TPersistent* owner_;
  TStringList* items_;
  bool active_ = false, autoAdd_ = true, caseSensitive_ = false, stopWhenKeyQueued_ = true;
  int limit_ = 100, rows_ = 7;
};

// A data link that tells of every data event after handling it.
class TDataLinkEh : public TDataLink {
  BRI_CLASS(TDataLinkEh, TDataLink)
 public:
  TDataLinkEh() = default;
  TEvent<void(TDataEvent Event, NativeInt Info)> OnDataEvent;

 protected:
  void DataEvent(TDataEvent Event, NativeInt Info) override;
};

class TStringListEh : public TStringList {
  BRI_CLASS(TStringListEh, TStringList)
 public:
  TStringListEh() = default;
};

struct IMemTableDataFieldValueListEh : IInterface {
  virtual TStrings* GetValues() = 0;
  virtual void SetFilter(const AnsiString& Filter) = 0;
};

// The sorted distinct values of one field of a data source, walked again only after the
// data changed.
class TDatasetFieldValueListEh : public TObject, public IMemTableDataFieldValueListEh {
  BRI_CLASS(TDatasetFieldValueListEh, TObject)
 public:
  TDatasetFieldValueListEh();
  ~TDatasetFieldValueListEh() override;

  TStrings* GetValues() override { return Values(); }
  void SetFilter(const AnsiString&) override {}
  void ChangeFieldName(const AnsiString& Name);
  void ChangeDataSource(TDataSource* Source);
  const AnsiString& FieldName() const { return fieldName_; }
  TDataSource* DataSource() const { return link_->DataSource(); }
  TStringList* Values();
  bool Obsolete() const { return obsolete_; }
  void RefreshValues();

  virtual void HandleDataEvent(TDataEvent Event, NativeInt Info);

 private:
  TStringList* values_;
  TDataLinkEh* link_;
  AnsiString fieldName_;
  bool obsolete_ = true;
  bool refreshing_ = false;
};

// The special extra row of lookup lists: a row standing for one key value.
class TSpecRowEh : public TPersistent {
  BRI_CLASS(TSpecRowEh, TPersistent)
 public:
  explicit TSpecRowEh(TPersistent* AOwner);
  ~TSpecRowEh() override;
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;
  TPersistent* GetOwner() override { return owner_; }

  const AnsiString& CellsText() const { return cellsText_; }
  void SetCellsText(const AnsiString& Value);
  // The text of cell Index; empty outside the cells.
  AnsiString CellTextByIndex(int Index) const;
  int CellCount() const { return cells_->Count(); }
  TColor Color() const;
  void SetColor(TColor Value);
  bool ColorAssigned() const { return color_.Assigned(); }
  TFont* Font();
  void SetFont(TFont* Value) { font_->Assign(Value); }
  bool FontAssigned() const { return fontAssigned_; }
  int ShortCut() const { return shortCut_; }
  void SetShortCut(int Value) { shortCut_ = Value; }
  bool ShowIfNotInKeyList() const { return showIfNotInKeyList_; }
  void SetShowIfNotInKeyList(bool Value);
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);

  void LockChanges() { lock_.Begin(); }
  // Always reports a change.
  void UnlockChanges();

  TNotifyEvent OnChanged;
  static void Publish(TPublisher<TSpecRowEh>& p);

 private:
  void Changed();
  void FontChanged(TObject* Sender);
  TPersistent* owner_;
  TStringList* cells_;
  TFont* font_;
  AnsiString cellsText_;
  TAssignedValue<TColor> color_{clWindow};
  bool fontAssigned_ = false;
  bool showIfNotInKeyList_ = true, visible_ = false;
  Variant value_ = Null();
  int shortCut_ = 32814;
  TUpdateCounter lock_;
};

// Splits "a; b;\"c;d\"" into cells: quoted cells keep their separators and doubled quotes.
void SplitCellsText(const AnsiString& Text, TStrings* Cells);

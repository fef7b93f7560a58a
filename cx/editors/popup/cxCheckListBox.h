// The check list box: a container hosting an owner-drawn list whose items carry a check
// box each; the states of all items together are the control's edit value in one of the
// check-states formats. Without checks it is a single-selection list bound by text.
#pragma once

#include "cx/data/cxDataUtils.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/text/cxContainer.h"
#include "cx/editors/text/cxListBox.h"
#include "platform/core/stringlist.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/stdctrls.h"

class TcxCustomCheckListBox;
class TcxCustomInnerCheckListBox;

using TcxClickCheckEvent =
    TEvent<void(TObject* Sender, int AIndex, TcxCheckBoxState APrevState, TcxCheckBoxState ANewState)>;
using TcxCheckStatesToEditValueEvent =
    TEvent<void(TObject* Sender, const TcxCheckStates& ACheckStates, Variant& AEditValue)>;
using TcxEditValueToCheckStatesEvent =
    TEvent<void(TObject* Sender, const Variant& AEditValue, TcxCheckStates& ACheckStates)>;

// One row of the list. The text, state, enabled flag and image index are changed through setters
// defined elsewhere, while the tag is plain storage for the program's own use.
class TcxCheckListBoxItem : public TCollectionItem {
  BRI_CLASS(TcxCheckListBoxItem, TCollectionItem)
 public:
  explicit TcxCheckListBoxItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
  void Assign(TPersistent* Source) override;
  AnsiString GetDisplayName();

  // False for every state except cbsChecked, so an item in a third state looks the same as an
  // unchecked one here. Code that must tell them apart has to read State().
  bool Checked() const { return state_ == cbsChecked; }
  // Can only produce the two plain states. It goes through SetState() rather than writing state_,
  // so both ways of changing an item share one path.
  void SetChecked(bool Value) { SetState(Value ? cbsChecked : cbsUnchecked); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  TcxCheckBoxState State() const { return state_; }
  void SetState(TcxCheckBoxState Value);
  int Tag() const { return tag_; }
  // Writes the field directly, so a new tag neither repaints the list nor touches the edit value.
  void SetTag(int Value) { tag_ = Value; }
  AnsiString Text() const { return text_; }
  void SetText(const AnsiString& Value);

  static void Publish(TPublisher<TcxCheckListBoxItem>& p);

 private:
  TcxCustomInnerCheckListBox* ListBox();
  bool enabled_ = true;
  // Image indexes start at 0, so -1 selects no image for a new item.
  int imageIndex_ = -1;
  TcxCheckBoxState state_ = cbsUnchecked;
  int tag_ = 0;
  AnsiString text_;
};

// The collection behind the list. Besides owning the items it implements IcxCheckItems, so code
// that knows only that interface can read the captions and the count without depending on the list
// box.
class TcxCheckListBoxItems : public TOwnedCollection, public IcxCheckItems {
  BRI_CLASS(TcxCheckListBoxItems, TOwnedCollection)
 public:
  explicit TcxCheckListBoxItems(TcxCustomInnerCheckListBox* AOwner);
  // Once a base destructor runs, virtual calls no longer reach this class's overrides. The call
  // therefore has to be made here, while BeforeDestruction() of this class can still be reached.
  ~TcxCheckListBoxItems() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  // The cast is unchecked. It holds because the collection is meant to contain nothing but
  // TcxCheckListBoxItem objects; an item of another class would be read through the wrong type.
  TcxCheckListBoxItem* Items(int Index) { return static_cast<TcxCheckListBoxItem*>(TCollection::Items(Index)); }
  TcxCheckListBoxItem* Add() { return static_cast<TcxCheckListBoxItem*>(TCollection::Add()); }
  // The first item whose text equals AText regardless of case; -1 for none.
  int IndexOf(const AnsiString& AText);
  void CopyTexts(TStrings* AStrings);
  TcxCustomInnerCheckListBox* ListBox() const { return listBox_; }
  // Cuts the link back to the list. ListBox() returns null from then on, so code that can run
  // after this call must test the result before using it.
  void DetachListBox() { listBox_ = nullptr; }

  // IcxCheckItems
  AnsiString GetCaption(int Index) override { return Items(Index)->Text(); }
  int GetCount() override { return Count(); }

  // The lock counts, so each call needs its own UnlockStatesUpdate(). After two locks, the first
  // unlock still leaves StatesUpdateLocked() true; a missing unlock would leave it true for good.
  void LockStatesUpdate() { statesLock_.Begin(); }
  // With ANotify, the last unlock reports a change of the whole list.
  void UnlockStatesUpdate(bool ANotify = true);
  bool StatesUpdateLocked() const { return statesLock_.Locked(); }

 protected:
  // TCollection calls this with the item that changed, or with null when the list as a whole did,
  // for example after an item was added.
  void Update(TCollectionItem* Item) override;

 private:
  TcxCustomInnerCheckListBox* listBox_;
  TUpdateCounter statesLock_;
};

// The window that shows the items and takes the mouse and keyboard input. The items hang on this
// object, not on the container, and the container reaches them through CheckItems().
class TcxCustomInnerCheckListBox : public TcxCustomInnerListBox, public IcxMouseTrackingCaller {
  BRI_CLASS(TcxCustomInnerCheckListBox, TcxCustomInnerListBox)
 public:
  explicit TcxCustomInnerCheckListBox(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomInnerCheckListBox() override;
  void Dispatch(TMessage& Message) override;

  TcxCustomCheckListBox* CheckListBox() const;
  TcxCheckListBoxItems* CheckItems() const { return items_; }
  bool AllowGrayed() const { return allowGrayed_; }
  // Stores the flag alone. Items that already hold a state keep it, even when the flag is switched
  // off.
  void SetAllowGrayed(bool Value) { allowGrayed_ = Value; }
  bool AllowDblClickToggle() const { return allowDblClickToggle_; }
  void SetAllowDblClickToggle(bool Value) { allowDblClickToggle_ = Value; }
  // Made on first use.
  TBitmap* Glyph();
  // Tells whether a bitmap exists without making one. Comparing Glyph() with null cannot answer
  // this, because that call creates the bitmap.
  bool HasGlyph() const { return glyph_ != nullptr; }
  void FreeGlyph();
  int GlyphCount() const { return glyphCount_; }
  void SetGlyphCount(int Value);
  int HotCheckIndex() const { return hotCheck_; }
  int PressedCheckIndex() const { return pressedCheck_; }
  TcxClickCheckEvent OnClickCheck;

  virtual int GetCheckAreaWidth();
  virtual void CalcItemHeight();
  virtual void InvalidateAll();
  virtual void InvalidateItem(int AIndex);
  virtual void DoClickCheck(int AIndex, TcxCheckBoxState APrevState, TcxCheckBoxState ANewState);

  // The corrected glyph size and the check rectangle of an item (empty without checks).
  TSize CheckGlyphSize();
  TRect CheckRect(int AIndex);
  int CheckAt(const TPoint& P);
  void ToggleItemState(int AIndex);
  // Brings the platform's string count to the item count.
  void SyncStringCount();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void Click() override;
  void TrackedMouseLeave() override;

 private:
  void GlyphChanged(TObject* Sender);
  void SetHotAndPressed(int AHot, int APressed);
  void UpdateHotAtCursor();
  int FrameWidth();

  bool allowGrayed_ = false;
  bool allowDblClickToggle_ = true;
  TcxCheckListBoxItems* items_ = nullptr;
  TBitmap* glyph_ = nullptr;
  int glyphCount_ = 6;
  // The three check indexes refer to items by position, and -1 stands for no item. Since they are
  // positions and not pointers, they mean something only while the items keep their order and
  // number.
  int downCheck_ = -1;
  int hotCheck_ = -1;
  int pressedCheck_ = -1;
};

// The container that programs work with. Glyph, grayed and double-click settings, the item index
// and the click event are forwarded to the inner list and stored only there; the edit value, its
// format, the images and the layout settings live in this class.
class TcxCustomCheckListBox : public TcxContainer {
  BRI_CLASS(TcxCustomCheckListBox, TcxContainer)
 public:
  explicit TcxCustomCheckListBox(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomCheckListBox() override;
  // The VCL calls this when a component is being freed. images_ is a plain pointer to a component
  // with a lifetime of its own, so it must not be kept past that moment.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TcxCustomInnerCheckListBox* InnerCheckListBox() const { return innerList_; }
  // This and the other forwarders use innerList_ without testing it. It is null until the inner
  // list has been created, so none of them may be called before that.
  TcxCheckListBoxItems* Items() const { return innerList_->CheckItems(); }
  void SetItems(TcxCheckListBoxItems* Value);
  Variant EditValue() const { return editValue_; }
  virtual void SetEditValue(const Variant& Value);
  TcxCheckStatesValueFormat EditValueFormat() const { return editValueFormat_; }
  void SetEditValueFormat(TcxCheckStatesValueFormat Value);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool Value);
  bool ShowChecks() const { return showChecks_; }
  void SetShowChecks(bool Value);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool Value);
  TBitmap* Glyph() { return innerList_->Glyph(); }
  void SetGlyph(TBitmap* Value);
  int GlyphCount() const { return innerList_->GlyphCount(); }
  void SetGlyphCount(int Value) { innerList_->SetGlyphCount(Value); }
  bool AllowGrayed() const { return innerList_->AllowGrayed(); }
  void SetAllowGrayed(bool Value) { innerList_->SetAllowGrayed(Value); }
  bool AllowDblClickToggle() const { return innerList_->AllowDblClickToggle(); }
  void SetAllowDblClickToggle(bool Value) { innerList_->SetAllowDblClickToggle(Value); }
  int ItemIndex() { return innerList_->ItemIndex(); }
  void SetItemIndex(int Value) { innerList_->SetItemIndex(Value); }
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int Value);
  int ScrollWidth() const { return scrollWidth_; }
  void SetScrollWidth(int Value) { scrollWidth_ = Value; }
  TcxCustomDataBinding* DataBinding() const { return dataBinding_; }
  bool NativeChecks() const { return nativeChecks_; }
  TcxContainerBorderStyle CheckBorderStyle() const { return checkBorderStyle_; }
  bool StatesAreMaster() const { return statesAreMaster_; }

  TcxCheckStatesToEditValueEvent OnCheckStatesToEditValue;
  TcxEditValueToCheckStatesEvent OnEditValueToCheckStates;
  TDrawItemEvent OnDrawItem;
  TNotifyEvent OnEditValueChanged;
  TMeasureItemEvent OnMeasureItem;  // kept, never fired: the height is always calculated
  // Returns a reference to the inner list's own event, so a handler assigned through it and one
  // given to SetOnClickCheck() land in the same place, and the later one replaces the earlier.
  TcxClickCheckEvent& OnClickCheck() { return innerList_->OnClickCheck; }
  void SetOnClickCheck(const TcxClickCheckEvent& Value) { innerList_->OnClickCheck = Value; }

  void Clear() { Items()->Clear(); }
  int CalcItemsWidth();
  virtual int GetHeightForItemCount(int ACount);
  virtual int GetItemWidth(int AIndex);
  virtual bool IsNumericEditValue(const Variant& AValue, bool AAcceptEmpty);
  // The item height the list uses: the font, the checks and the images.
  int ItemHeight();

  // The two directions between the item states and the edit value.
  void StatesToEditValue();
  void EditValueToStates();
  // The items' collection changed (AItem: one item, or null for the whole list).
  void ItemsChanged(TcxCheckListBoxItem* AItem);
  void SortItems();
  // Draws one item into T, the item rectangle after the check area.
  void DrawCheckListItem(int AIndex, const TRect& T, TOwnerDrawState AState);

  void DataChanged() override;
  void UpdateData() override;
  void AlignInnerControl() override;
  TcxContainerStyleValues GetFeatureFlags() override { return TcxContainerStyleValues(); }

  static void Publish(TPublisher<TcxCustomCheckListBox>& p);

 protected:
  // A form's properties are read one at a time, in stored order. Only when the VCL calls this are
  // the items, the value format and the other settings all present together.
  void Loaded() override;
  void CreateHandle() override;
  // Both sizes are passed by reference and can be adjusted here before the new bounds take effect;
  // returning false refuses the resize.
  bool CanResize(int& NewWidth, int& NewHeight) override;
  void WndProc(TMessage& Message) override;
  bool IsInternalControl(TControl* AControl) override;
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) override;
  void FontChanged() override;
  void DoExit() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  virtual void DoEditValueChanged();
  // A derived control can name another inner list class here. It has to be
  // TcxCustomInnerCheckListBox or a descendant, because innerList_ has that type.
  virtual TClass GetInnerCheckListBoxClass() { return TcxCustomInnerCheckListBox::StaticClass(); }

 private:
  friend class TcxCustomInnerCheckListBox;
  void ImagesChanged(TObject* Sender);
  // These three adapters drop the two numeric arguments of the binding's notifications and pass
  // the call on. A dataset change goes to ScrollBarsChanged() and not through DataChanged().
  void BindingDataChange(NativeInt, NativeInt) { DataChanged(); }
  void BindingDataSetChange(NativeInt, NativeInt) { ScrollBarsChanged(); }
  void BindingUpdateData(NativeInt, NativeInt) { UpdateData(); }
  void UpdateCheckLook();
  int IntegralHeightFor(int AHeight);
  // Stores a new value and reports a change when the value differs.
  void ApplyEditValue(const Variant& AValue, bool AStatesAreMaster);

  Variant editValue_;
  TcxCheckStatesValueFormat editValueFormat_ = cvfInteger;
  TCustomImageList* images_ = nullptr;
  // An image list notifies its registered change links when its pictures change; ImagesChanged()
  // has the signature such a link calls.
  TChangeLink* imagesLink_ = nullptr;
  TcxCustomInnerCheckListBox* innerList_ = nullptr;
  bool integralHeight_ = false;
  bool exiting_ = false;
  bool statesAreMaster_ = true;
  bool nativeChecks_ = false;
  TcxContainerBorderStyle checkBorderStyle_ = cbs3D;
  bool showChecks_ = true;
  bool sorted_ = false;
  bool sorting_ = false;
  int tabWidth_ = 0;
  int scrollWidth_ = 0;
  TStringList* sortList_ = nullptr;
  TcxCustomDataBinding* dataBinding_ = nullptr;
};

// Adds no state or behaviour to the base class; it exists to carry its own list of published
// properties.
class TcxCheckListBox : public TcxCustomCheckListBox {
  BRI_CLASS(TcxCheckListBox, TcxCustomCheckListBox)
 public:
  explicit TcxCheckListBox(TComponent* AOwner) : TcxCustomCheckListBox(AOwner) {}
  static void Publish(TPublisher<TcxCheckListBox>& p);
};

// The framed group box with its caption at one of 13 places, and the button group: a
// group box whose items show as child buttons laid out in columns. The concrete group
// (the radio group) supplies the button class and the button metrics.
#pragma once

#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxTextEdit.h"
#include "platform/core/classes.h"
#include "platform/vcl/graphics.h"

#include <array>
#include <vector>

// The order of these values is part of their meaning, because the caption helpers below compare
// them as ranges: three top places, three bottom, three left, three right, then alCenterCenter. A
// value inserted inside a group or moved to another one changes what the helpers answer.
BRI_ENUM(TcxCaptionAlignment, alTopLeft, alTopCenter, alTopRight, alBottomLeft, alBottomCenter, alBottomRight,
         alLeftTop, alLeftCenter, alLeftBottom, alRightTop, alRightCenter, alRightBottom, alCenterCenter)

inline bool IsTopCaption(TcxCaptionAlignment A) { return A <= alTopRight; }
inline bool IsBottomCaption(TcxCaptionAlignment A) { return A >= alBottomLeft && A <= alBottomRight; }
inline bool IsLeftCaption(TcxCaptionAlignment A) { return A >= alLeftTop && A <= alLeftBottom; }
inline bool IsRightCaption(TcxCaptionAlignment A) { return A >= alRightTop && A <= alRightBottom; }
// Covers the left and right groups together, six values in a row. alRightCenter gives true here
// and in IsRightCaption, while alCenterCenter comes after alRightBottom and so gives false in all
// five helpers; code that branches on the side needs a separate case for it.
inline bool IsVerticalCaption(TcxCaptionAlignment A) { return A >= alLeftTop && A <= alRightBottom; }

// Named ahead because the view info and view data below hold or return a group box pointer. The
// control is defined after the properties classes, since its inline GetPropertiesClass needs them
// complete.
class TcxCustomGroupBox;
class TcxCustomButtonGroup;

// The nine numbers the concrete group gives for laying out its buttons.
struct TcxButtonMetrics {
  // The trailing numbers give each field's position, 0 to 8. Every field starts at zero, so a
  // group that keeps the empty GetButtonMetrics lays out its buttons with whatever the caller put
  // in the structure, which for a fresh one is all zeros.
  int CaptionGap = 0;                 // 0
  int AutoHeightWidthCorrection = 0;  // 1
  int WidthAddition = 0;              // 2
  int AutoSizeLeftOffset = 0;         // 3
  int HorizontalOffset = 0;           // 4
  int LayoutWidthCorrection = 0;      // 5
  int ColumnSpacing = 0;              // 6
  int GlyphWidth = 0;                 // 7
  int GlyphHeight = 0;                // 8
};

// ---------------------------------------------------------------------------------
// View infos and view data

class TcxGroupBoxButtonViewInfo : public TcxEditButtonViewInfo {
  BRI_CLASS(TcxGroupBoxButtonViewInfo, TcxEditButtonViewInfo)
 public:
  TcxGroupBoxButtonViewInfo() = default;
  int Column = 0;
  int Row = 0;
};

class TcxGroupBoxViewInfo : public TcxCustomTextEditViewInfo {
  BRI_CLASS(TcxGroupBoxViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxGroupBoxViewInfo();
  ~TcxGroupBoxViewInfo() override;

  TBitmap* CaptionBitmap() const { return captionBitmap_; }
  TcxCanvas* CaptionCanvas() const { return captionCanvas_; }
  TRect CaptionRect;
  // Null until a group box is assigned, so code that can run before that has to test it.
  TcxCustomGroupBox* GroupBox = nullptr;
  bool IsDesigning = false;

  void DrawContent(TcxCanvas* ACanvas) override;
  // ItemViewInfo casts the list entries to this class without a check. An override has to return
  // TcxGroupBoxButtonViewInfo or a class derived from it, or that cast reads Column and Row from
  // an object that lacks them.
  TClass GetButtonViewInfoClass() override { return TcxGroupBoxButtonViewInfo::StaticClass(); }
  TcxGroupBoxButtonViewInfo* ItemViewInfo(int Index) {
    return static_cast<TcxGroupBoxButtonViewInfo*>(ListItem(ButtonViewInfos, Index));
  }

 protected:
  // The frame: themed or by the visible border style, leaving the caption rectangle.
  virtual void DrawFrame(TcxCanvas* ACanvas, const TRect& ACaptionRect);
  void DrawNativeFrame(TcxCanvas* ACanvas, const TRect& ACaptionRect);
  void DrawClassicFrame(TcxCanvas* ACanvas);
  void DrawCaption(TcxCanvas* ACanvas);

 private:
  // Neither pointer has an initializer here, so the constructor has to set both before an accessor
  // or the destructor reads them.
  TBitmap* captionBitmap_;
  TcxCanvas* captionCanvas_;
};

class TcxGroupBoxViewData : public TcxCustomEditViewData {
  BRI_CLASS(TcxGroupBoxViewData, TcxCustomEditViewData)
 public:
  using TcxCustomEditViewData::TcxCustomEditViewData;
  static bool IsNativeStyle(TcxLookAndFeel* ALookAndFeel);

  TColor GetVisibleBorderColor() override;
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void GetClientExtent(TRect& AExtent) override;
  void GetEditClientExtent(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& AExtent) override;
  bool HasShadow() override;

 protected:
  TcxCustomGroupBox* GroupBox();
  // The editors' client extent with the caption side replaced by ACaptionSide(hq).
  TRect CaptionSideExtent(int (*ACaptionSide)(int AHeight, bool AVertical));
};

class TcxButtonGroupViewInfo : public TcxGroupBoxViewInfo {
  BRI_CLASS(TcxButtonGroupViewInfo, TcxGroupBoxViewInfo)
 public:
  TcxButtonGroupViewInfo() = default;
  TcxTextFlags ItemTextFlags = 0;
  TRect ButtonsOffset;
};

class TcxButtonGroupViewData : public TcxGroupBoxViewData {
  BRI_CLASS(TcxButtonGroupViewData, TcxGroupBoxViewData)
 public:
  // Properties of another editor are refused: this view data reads them as its own.
  TcxButtonGroupViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);
  // Static, so it hides the function of the same name in TcxGroupBoxViewData instead of overriding
  // it. The class named at the call decides which test runs: code in the base class that calls
  // IsNativeStyle unqualified gets the base answer even for a button group.
  static bool IsNativeStyle(TcxLookAndFeel* ALookAndFeel);

  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void CalculateButtons(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, const TPoint& P, Byte AButton,
                        TShiftState AShift, bool AIsMouseEvent) override;
  TSize GetEditSize(TcxCanvas* ACanvas, const Variant& AEditValue, const TSize& AConstraint,
                    TcxCustomEditViewInfo* AViewInfo) override;

  // From here to CalculateButtonNativeState come the points where a concrete group adapts the
  // layout. GetButtonMetrics, GetButtonsOffset and CalculateButtonNativeState have neutral
  // defaults, so a group overrides just those it needs.
  virtual void CalculateButtonsBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo);
  virtual void InitializeButtonViewInfos(TcxCustomEditViewInfo* AViewInfo);
  virtual TcxTextFlags GetDrawTextFlags();
  // Without a canvas only the horizontal offset, the layout width correction and the
  // column spacing are given.
  virtual void GetButtonMetrics(TcxCanvas* /*ACanvas*/, TcxButtonMetrics& /*AMetrics*/) {}
  virtual TRect GetButtonsOffset() { return TRect(); }
  // The default leaves the button's view info as it was, so a group without native button states
  // need not override it.
  virtual void CalculateButtonNativeState(TcxCustomEditViewInfo* /*AViewInfo*/,
                                          TcxGroupBoxButtonViewInfo* /*AButtonViewInfo*/) {}

  bool AutoHeight() const { return autoHeight_; }

 protected:
  // The word class in the return type also declares the properties class, which is defined further
  // down, at namespace scope. A separate declaration inside this class would name a nested class
  // instead. Reading the properties as this type relies on the constructor refusing those of
  // another editor.
  class TcxCustomButtonGroupProperties* GroupProperties();
  int ColumnCount();
  int RowCount();

 private:
  // There is a reader but no setter, so outside code can see the value and only this class can
  // change it. It is false in a new view data.
  bool autoHeight_ = false;
};

// ---------------------------------------------------------------------------------
// Styles and properties

class TcxGroupBoxStyleEx : public TcxEditStyleEx {
  BRI_CLASS(TcxGroupBoxStyleEx, TcxEditStyleEx)
 public:
  using TcxEditStyleEx::TcxEditStyleEx;
  // A flat frame stays flat while focused or hot.
  TcxContainerBorderStyle GetVisibleBorderStyle() override;
};

class TcxCustomGroupBoxProperties : public TcxCustomEditProperties {
  BRI_CLASS(TcxCustomGroupBoxProperties, TcxCustomEditProperties)
 public:
  explicit TcxCustomGroupBoxProperties(TPersistent* AOwner) : TcxCustomEditProperties(AOwner) {}
  // The class getters of a properties object belong together: they name the view data, control,
  // style and view info that work as one set and cast to each other's types. A subclass that
  // replaces one has to check that the others still fit it.
  TcxCustomEditViewDataClass GetViewDataClass() override { return EditViewDataClassOf<TcxGroupBoxViewData>(); }
  // Defined out of line because the control class is only declared at this point, and its
  // StaticClass cannot be called until the class is complete.
  TClass GetEditClass() override;
  TcxContainerStyleClass GetStyleExClass() override { return ContainerStyleClassOf<TcxGroupBoxStyleEx>(); }
  TClass GetViewInfoClass() override { return TcxGroupBoxViewInfo::StaticClass(); }
};

// 0 added, 1 deleted, 2 changed.
enum TcxButtonGroupItemChange { bgicAdded, bgicDeleted, bgicChanged };

class TcxButtonGroupItem : public TCollectionItem {
  BRI_CLASS(TcxButtonGroupItem, TCollectionItem)
 public:
  explicit TcxButtonGroupItem(TCollection* ACollection);
  // By the time this body runs, any derived part of the item is already gone. A virtual call made
  // from here reaches BeforeDestruction of this class and not an override in a subclass, so a
  // subclass with its own work at that moment has to start it from its own destructor.
  ~TcxButtonGroupItem() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;

  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  int Tag() const { return tag_; }
  // Stores the number and nothing more: DoChanged is not called, so a new tag neither reports an
  // item change nor leads to a new layout. A tag that comes to affect the display would need to
  // report itself.
  void SetTag(int Value) { tag_ = Value; }

  static void Publish(TPublisher<TcxButtonGroupItem>& p);

 protected:
  void DoChanged(TcxButtonGroupItemChange AKind);

 private:
  AnsiString caption_;
  bool enabled_ = true;
  int tag_ = 0;
};

// Serves two kinds of caller: the owner and the streaming code see an owned collection, while code
// that works with check items reads captions and the count through IcxCheckItems without knowing
// the item class.
class TcxButtonGroupItems : public TOwnedCollection, public IcxCheckItems {
  BRI_CLASS(TcxButtonGroupItems, TOwnedCollection)
 public:
  // AItemClass has to be TcxButtonGroupItem or a descendant, because Items casts each entry to
  // that type without a check.
  TcxButtonGroupItems(TPersistent* AOwner, TClass AItemClass) : TOwnedCollection(AOwner, AItemClass) {}

  // Hides the base method of the same name to give the typed item. The qualifier in the call is
  // needed: without it the method would call itself without end.
  TcxButtonGroupItem* Items(int Index) { return static_cast<TcxButtonGroupItem*>(TCollection::Items(Index)); }
  // IcxCheckItems
  AnsiString GetCaption(int Index) override { return Items(Index)->Caption(); }
  int GetCount() override { return Count(); }

  // The last single change and whether one is being reported.
  int ChangedItemIndex() const { return changedIndex_; }
  TcxButtonGroupItemChange ChangedItemOperation() const { return changedKind_; }
  bool ItemChangedLocked() const { return singleChange_; }
  void ItemChanged(int AIndex, TcxButtonGroupItemChange AKind);

 protected:
  void Update(TCollectionItem* Item) override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

 private:
  void NotifyOwner();
  // Stays at -1 until a change is recorded, so it must not be used as an index before that.
  int changedIndex_ = -1;
  // Starts as bgicChanged, which is also a real kind, so this value alone does not show that a
  // change took place. Read it together with ItemChangedLocked.
  TcxButtonGroupItemChange changedKind_ = bgicChanged;
  bool singleChange_ = false;
};

class TcxCustomButtonGroupProperties : public TcxCustomGroupBoxProperties {
  BRI_CLASS(TcxCustomButtonGroupProperties, TcxCustomGroupBoxProperties)
 public:
  explicit TcxCustomButtonGroupProperties(TPersistent* AOwner);
  ~TcxCustomButtonGroupProperties() override;
  void Assign(TPersistent* Source) override;

  // The view data, control and view info classes are replaced as a set for button groups, while
  // the style class stays the one of the plain group box. The cast in GroupViewInfo depends on the
  // view info class named here.
  TcxCustomEditViewDataClass GetViewDataClass() override { return EditViewDataClassOf<TcxButtonGroupViewData>(); }
  TClass GetEditClass() override;
  TClass GetViewInfoClass() override { return TcxButtonGroupViewInfo::StaticClass(); }

  // The number asked for, 1 unless set. GetColumnCount gives the number in use, which can be
  // lower: with three columns set and two items, at least one column would be empty, so it is not
  // counted. Layout code should use GetColumnCount.
  int Columns() const { return columns_; }
  void SetColumns(int Value);
  TcxButtonGroupItems* Items();
  // Copies the contents into the collection the properties already have. The passed pointer is not
  // kept, so the caller's collection stays the caller's.
  void SetItems(TcxButtonGroupItems* Value) { Items()->Assign(Value); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);

  // No column stays empty: the columns the items fill top to bottom.
  virtual int GetColumnCount();
  int GetRowCount();

 protected:
  // Virtual so that a concrete group can supply its own collection class. A call made while this
  // class's constructor runs would reach this version and not the override.
  virtual TcxButtonGroupItems* CreateItems();

 private:
  int columns_ = 1;
  TcxButtonGroupItems* items_ = nullptr;
  bool wordWrap_ = false;
};

// ---------------------------------------------------------------------------------
// Controls

class TcxCustomGroupBox : public TcxCustomEdit {
  BRI_CLASS(TcxCustomGroupBox, TcxCustomEdit)
 public:
  explicit TcxCustomGroupBox(TComponent* AOwner);
  ~TcxCustomGroupBox() override;

  TcxCaptionAlignment Alignment() const { return alignment_; }
  void SetAlignment(TcxCaptionAlignment Value);
  // The font the caption is drawn in (rotated for vertical captions) and the prepared text.
  TFont* CaptionFont() const { return captionFont_; }
  AnsiString CaptionText() const { return captionText_; }
  bool ParentBackground() const { return parentBackground_; }
  void SetParentBackground(bool Value);

  TcxEditStyle* Style() { return static_cast<TcxEditStyle*>(GetStyle()); }
  // The casts for the disabled, focused and hot styles are unchecked and rely on GetStyleExClass
  // naming TcxGroupBoxStyleEx. A properties class that returns another style class has to derive
  // it from that one. The normal style is treated as a plain TcxEditStyle.
  TcxGroupBoxStyleEx* StyleDisabled() { return static_cast<TcxGroupBoxStyleEx*>(GetStyleDisabled()); }
  TcxGroupBoxStyleEx* StyleFocused() { return static_cast<TcxGroupBoxStyleEx*>(GetStyleFocused()); }
  TcxGroupBoxStyleEx* StyleHot() { return static_cast<TcxGroupBoxStyleEx*>(GetStyleHot()); }

  // The caption's place for the control's size and the given canvas.
  TRect CalculateCaptionRect(TcxCanvas* ACanvas);
  TcxTextFlags GetCaptionDrawFlags();
  void PrepareCaptionCanvas(TcxCanvas* ACanvas);
  virtual void UpdateCaptionFont();
  void UpdateCaptionText();

  bool CanFocusOnClick() override { return false; }
  void ContainerStyleChanged(TObject* Sender) override;
  bool UsesButtonFaceColor() override { return true; }
  void CalculateInnerRect(TRect& R) override;
  TcxCustomContainerStyle* GetStyleForState() override;
  bool KeepsChildTabOrder() override { return true; }
  bool RedrawOnMove() override;
  bool UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent) override;
  // The empty body replaces the base class's placing of an inner control, so a call has no effect
  // here.
  void AlignInnerControl() override {}
  TClass GetPropertiesClass() override { return TcxCustomGroupBoxProperties::StaticClass(); }

 protected:
  void AdjustClientRect(TRect& Rect) override;
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) override;
  bool HasScrollBars() override { return false; }
  void FontChanged() override;
  void TextChanged() override;
  void WndProc(TMessage& Message) override;
  virtual void DialogChar(TMessage& Message);
  bool SelectingFirst() const { return selectingFirst_; }

 private:
  TcxCaptionAlignment alignment_ = alTopLeft;
  TFont* captionFont_ = nullptr;
  AnsiString captionText_;
  // Private and readable through SelectingFirst, so a derived group can react to the flag but
  // cannot set it. The button group's KeepsChildTabOrder returns it.
  bool selectingFirst_ = false;
  bool parentBackground_ = true;
};

class TcxCustomButtonGroup : public TcxCustomGroupBox {
  BRI_CLASS(TcxCustomButtonGroup, TcxCustomGroupBox)
 public:
  explicit TcxCustomButtonGroup(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomButtonGroup() override;

  // The cast is unchecked and holds as long as GetPropertiesClass names
  // TcxCustomButtonGroupProperties or a descendant; a concrete group that overrides it has to keep
  // to that.
  TcxCustomButtonGroupProperties* ActiveProperties() {
    return static_cast<TcxCustomButtonGroupProperties*>(GetEffectiveProperties());
  }
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TWinControl* Buttons(int Index) const { return ListItem(buttons_, Index); }
  int IndexOfButton(TWinControl* AButton) const;

  bool Focused() override;
  void GetTabOrderList(std::vector<TWinControl*>& List) override;
  // The plain group box answers true at all times. Here the answer is true only while the
  // selecting flag is set, so outside that moment the buttons do not count as children with a tab
  // order of their own.
  bool KeepsChildTabOrder() override { return SelectingFirst(); }
  bool UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent) override;
  void HandleKeyDown(Word& Key, TShiftState Shift) override;
  void UpdateInnerEditState(TObject* AProperties) override;
  void ContainerStyleChanged(TObject* Sender) override;
  TClass GetPropertiesClass() override { return TcxCustomButtonGroupProperties::StaticClass(); }

  virtual void UpdateButtonBounds();
  // Pure virtual, so it must not be reached from the constructor or destructor of this class,
  // where no override is in place. Buttons can be created only once the concrete group's own
  // constructor has begun.
  virtual TWinControl* CreateButton() = 0;
  virtual void InitializeButton(TWinControl* AButton);
  void SetButtonCount(int Value);
  virtual void UpdateButtonFonts();
  virtual void SynchronizeButtons();
  // The default recognises no device context as belonging to a button. A group whose buttons paint
  // in ways it must tell apart overrides this.
  virtual bool IsButtonDC(HDC /*ADC*/) { return false; }
  // A button's registration in the list, in item order.
  void AddButton(TWinControl* AButton) { buttons_.push_back(AButton); }
  void RemoveButton(TWinControl* AButton);

  // Where a press from a button lands, moved into the group's coordinates.
  bool MouseDownFromButton() const { return mouseDownFromButton_; }
  // After the editor's own activation, the item under a point of the parent's
  // coordinates gets the press or release at its centre.
  void ActivateByMouse(TShiftState AShift, int X, int Y, TcxCustomEditData*& AEditData) override;

 protected:
  void ReadState(TComponent* ReaderParent) override;
  void CreateHandle() override;
  void CursorChanged() override;
  void WndProc(TMessage& Message) override;
  TcxButtonGroupViewInfo* GroupViewInfo() { return static_cast<TcxButtonGroupViewInfo*>(EditViewInfo()); }

 private:
  // These handlers have the signatures of the child buttons' events, with the button as Sender.
  // They let the group take part in input that the window system sends to the buttons and not to
  // the group.
  void ButtonDragDrop(TObject* Sender, TObject* Source, int X, int Y);
  void ButtonDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  // Key is passed by reference, so a change made here is seen by the button after the handler
  // returns; a key set to 0 counts as handled.
  void ButtonKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void ButtonKeyPress(TObject* Sender, char& Key);
  void ButtonKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  // X and Y arrive relative to the button. For a button at (10, 30) in the group, a press at (3,
  // 4) is the point (13, 34) in the group's coordinates.
  void ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ButtonMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);

  // Plain pointers in item order, so a button's index is also its item's index. AddButton appends
  // without looking for duplicates, so each button must be registered once and in order. Removing
  // an entry does not free the control, and a control that is freed has to leave the list first or
  // a later Buttons call returns a dead pointer.
  std::vector<TWinControl*> buttons_;
  bool mouseDownFromButton_ = false;
};

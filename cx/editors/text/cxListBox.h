// The Windows list box a container hosts as its inner control, drawn owner-drawn and
// wearing the library's scroll bars over its own, and the styled list box built on it
// with its integral height, owner drawing through the container and its data binding.
#pragma once

#include "cx/base/cxScrollBar.h"
#include "cx/data/cxDataUtils.h"
#include "cx/editors/text/cxContainer.h"
#include "platform/vcl/stdctrls.h"

// The binding of the editor framework's containers; it keeps the base's behaviour.
class TcxDataBinding : public TcxCustomDataBinding {
  BRI_CLASS(TcxDataBinding, TcxCustomDataBinding)
 public:
  using TcxCustomDataBinding::TcxCustomDataBinding;
  static TcxCustomDataBinding* Create(TPersistent* AOwner, NativeInt AValue) {
    return new TcxDataBinding(AOwner, AValue);
  }
};

// The list box inside a container: keys, mouse, drag and drop and the popup menu go to
// the container in its coordinates; two library scroll bars lie over the native ones
// on the container's parent.
class TcxCustomInnerListBox : public TListBox, public IcxContainerInnerControl {
  BRI_CLASS(TcxCustomInnerListBox, TListBox)
 public:
  explicit TcxCustomInnerListBox(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomInnerListBox() override;

  TcxContainer* Container() const { return container_; }
  void SetContainer(TcxContainer* Value) { container_ = Value; }
  TcxCanvas* CxCanvas() const { return cxCanvas_; }
  TcxLookAndFeel* LookAndFeel() const { return lookAndFeel_; }
  void SetLookAndFeel(TcxLookAndFeel* Value) { lookAndFeel_->Assign(Value); }
  TcxScrollBar* HorzScrollBarRef() const { return horzScrollBar_; }
  TcxScrollBar* VertScrollBarRef() const { return vertScrollBar_; }
  int ScrollBarsLockCount() const { return scrollBarsLockCount_.Count(); }

  // IcxContainerInnerControl
  TcxContainer* GetControlContainer() override { return container_; }
  TWinControl* GetControl() override { return this; }

  virtual void InvalidateIfCreated();
  virtual void UpdateScrollBars();

  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void Click() override;
  void DblClick() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, int X, int Y) override;
  TPopupMenu* GetPopupMenu() override;
  void DefaultHandler(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  // The library bars scroll the list through its default window procedure.
  void HScrollHandler(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
  void VScrollHandler(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
  // The square between the two bars, in window coordinates of the list box.
  bool GetSizeGripRect(TRect& R);
  void PaintSizeGrip();

 private:
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues);
  void UpdateScrollBar(TcxScrollBar* ABar);
  void DrawItemMessage(TWMDrawItem& Message);
  void LButtonDown(TMessage& Message);

  TcxContainer* container_ = nullptr;
  TcxCanvas* cxCanvas_ = nullptr;
  TcxLookAndFeel* lookAndFeel_ = nullptr;
  TcxScrollBar* horzScrollBar_ = nullptr;
  TcxScrollBar* vertScrollBar_ = nullptr;
  TUpdateCounter scrollBarsLockCount_;
  bool scrollBarsCalculating_ = false;
  bool destroying_ = false;
};

class TcxListBox;

// The list box hosted by TcxListBox.
class TcxInnerListBox : public TcxCustomInnerListBox {
  BRI_CLASS(TcxInnerListBox, TcxCustomInnerListBox)
 public:
  explicit TcxInnerListBox(TComponent* AOwner) : TcxCustomInnerListBox(AOwner) {}
  TcxListBox* GetOwnerListBox();

  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;

 protected:
  void Click() override;
  void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
  void MeasureItem(int Index, int& Height) override;
  void Dispatch(TMessage& Message) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
};

using TcxListBoxDrawItemEvent =
    TEvent<void(TcxListBox* AControl, TcxCanvas* ACanvas, int AIndex, const TRect& ARect, TOwnerDrawState AState)>;
using TcxListBoxMeasureItemEvent = TEvent<void(TcxListBox* AControl, int AIndex, int& Height)>;

// The library's styled list box: a container around a TcxInnerListBox.
class TcxListBox : public TcxContainer {
  BRI_CLASS(TcxListBox, TcxContainer)
 public:
  explicit TcxListBox(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxListBox() override;

  // Made on first use: a constructor cannot ask a descendant for its class.
  TcxInnerListBox* GetInnerListBox() const;
  TcxCustomDataBinding* DataBinding() const { return dataBinding_; }
  void SetParent(TWinControl* AParent) override;

  int Columns() const { return GetInnerListBox()->Columns(); }
  void SetColumns(int Value);
  bool ExtendedSelect() const { return GetInnerListBox()->ExtendedSelect(); }
  void SetExtendedSelect(bool Value) { GetInnerListBox()->SetExtendedSelect(Value); }
  int ItemHeight() const { return GetInnerListBox()->ItemHeight(); }
  void SetItemHeight(int Value) { GetInnerListBox()->SetItemHeight(Value); }
  int GetItemHeight() const { return ItemHeight(); }
  TStrings* Items() const { return GetInnerListBox()->Items(); }
  void SetItems(TStrings* Value);
  TStrings* GetItems() const { return Items(); }
  int ItemIndex() const { return GetInnerListBox()->ItemIndex(); }
  void SetItemIndex(int Value) { GetInnerListBox()->SetItemIndex(Value); }
  int GetItemIndex() const { return ItemIndex(); }
  TListBoxStyle ListStyle() const { return GetInnerListBox()->Style(); }
  void SetListStyle(TListBoxStyle Value) { GetInnerListBox()->SetStyle(Value); }
  bool MultiSelect() const { return GetInnerListBox()->MultiSelect(); }
  void SetMultiSelect(bool Value) { GetInnerListBox()->SetMultiSelect(Value); }
  bool Sorted() const { return GetInnerListBox()->Sorted(); }
  void SetSorted(bool Value) { GetInnerListBox()->SetSorted(Value); }
  bool AutoComplete() const { return GetInnerListBox()->AutoComplete(); }
  void SetAutoComplete(bool Value) { GetInnerListBox()->SetAutoComplete(Value); }
  int ScrollWidth() const { return scrollWidth_; }
  void SetScrollWidth(int Value);
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int Value);
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool Value);
  TLBGetDataEvent OnData() const { return GetInnerListBox()->OnData; }
  void SetOnData(const TLBGetDataEvent& Value) { GetInnerListBox()->OnData = Value; }
  TLBFindDataEvent OnDataFind() const { return GetInnerListBox()->OnDataFind; }
  void SetOnDataFind(const TLBFindDataEvent& Value) { GetInnerListBox()->OnDataFind = Value; }
  TLBGetDataObjectEvent OnDataObject() const { return GetInnerListBox()->OnDataObject; }
  void SetOnDataObject(const TLBGetDataObjectEvent& Value) { GetInnerListBox()->OnDataObject = Value; }

  void Clear() { GetInnerListBox()->Clear(); }
  // A point in the list box's coordinates.
  int ItemAtPos(const TPoint& APos, bool AExisting);

  TcxListBoxDrawItemEvent OnDrawItem;
  TcxListBoxMeasureItemEvent OnMeasureItem;

  virtual bool DoDrawItem(TcxCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect);
  virtual TcxCustomDataBindingClass GetDataBindingClass() { return &TcxDataBinding::Create; }
  virtual TClass GetInnerListBoxClass() { return TcxInnerListBox::StaticClass(); }

  void DataChanged() override;
  void UpdateData() override;
  void AlignInnerControl() override;
  bool CanResize(int& NewWidth, int& NewHeight) override;
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;

  // The height for ARequested that shows whole rows (unchanged when the rule is off).
  int AdjustIntegralHeight(int ARequested);

  static void Publish(TPublisher<TcxListBox>& p);

 protected:
  friend class TcxInnerListBox;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;
  bool IsInternalControl(TControl* AControl) override;
  void Loaded() override;

 private:
  void InnerMeasureItem(TWinControl* Control, int Index, int& Height);
  void DataChangeNotify(NativeInt, NativeInt) { DataChanged(); }
  void DataSetChangeNotify(NativeInt, NativeInt) { ScrollBarsChanged(); }
  void UpdateDataNotify(NativeInt, NativeInt) { UpdateData(); }
  int ItemRowHeight(int AIndex);

  mutable TcxInnerListBox* innerListBox_ = nullptr;
  TcxCustomDataBinding* dataBinding_ = nullptr;
  bool exiting_ = false;
  bool integralHeight_ = false;
  int scrollWidth_ = 0;
  int tabWidth_ = 0;
};

// The customization form of a table view: a tool window over the view with a page that
// lists the view's items; an item dragged out of the list starts the grid's own drag
// and drop for it. Concrete views give the page caption, the rows and the drag hit test.
#pragma once

#include "cx/base/cxPC.h"
#include "cx/editors/text/cxListBox.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

class TcxCustomGridTableCustomizationForm;
class TcxCustomGridTableItemsListBox;

class TcxCustomGridTableItemsInnerListBox : public TcxInnerListBox {
  BRI_CLASS(TcxCustomGridTableItemsInnerListBox, TcxInnerListBox)
 public:
  explicit TcxCustomGridTableItemsInnerListBox(TComponent* AOwner);
  TcxCustomGridTableItemsListBox* GetItemsListBox();
  void UpdateBorderStyle();
  void UpdateItemHeight();
  void InvalidateIfCreated() override;
  int DragItemIndex() const { return dragItemIndex_; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  bool HasBorder() const { return BorderStyle() != bsNone; }
  int dragItemIndex_ = -1;
  TPoint mouseDownPos_;
};

// The list of a view's items on the customization form. The row height, the rows and
// the hit test of a dragged row are the concrete view's; here they are neutral: text
// rows and no drag.
class TcxCustomGridTableItemsListBox : public TcxListBox {
  BRI_CLASS(TcxCustomGridTableItemsListBox, TcxListBox)
 public:
  explicit TcxCustomGridTableItemsListBox(TComponent* AOwner);
  TClass GetInnerListBoxClass() override { return TcxCustomGridTableItemsInnerListBox::StaticClass(); }
  virtual int GetItemHeight();
  // The hit test standing for dragging the row at ItemIndex; null: no drag.
  virtual TcxCustomGridHitTest* GetDragHitTest() { return nullptr; }
  virtual void DrawItem(TcxCanvas* ACanvas, const TRect& R, bool AFocused, int AIndex);
  virtual void RefreshItems();
  TcxCustomGridTableCustomizationForm* GetForm() const;
  TcxCustomGridTableView* GetGridView() const;
};

class TcxCustomGridTableCustomizationForm : public TForm {
  BRI_CLASS(TcxCustomGridTableCustomizationForm, TForm)
 public:
  explicit TcxCustomGridTableCustomizationForm(TcxCustomGridTableController* AController);
  // The controls, once the concrete form can answer for its pages and list.
  virtual void AfterConstruction();
  void BeforeDestruction() override;
  ~TcxCustomGridTableCustomizationForm() override;

  TcxCustomGridTableController* Controller() const { return controller_; }
  TcxCustomGridTableView* GetGridView() const { return controller_ ? controller_->GetTableView() : nullptr; }
  TcxCustomGridTableItemsListBox* ItemsListBox() const { return itemsListBox_; }
  TcxTabSheet* ItemsPage() const { return itemsPage_; }
  TcxPageControl* PageControl() const { return pageControl_; }
  TTimer* VisibilityTimer() const { return visibilityTimer_; }
  int BorderWidth() const { return borderWidth_; }
  int Spacing() const { return spacing_; }

  virtual void CalculateConsts();
  virtual void CreateControls();
  virtual void GetItemsPageClientRect(TRect& R);
  virtual TClass GetItemsListBoxClass() { return TcxCustomGridTableItemsListBox::StaticClass(); }
  // The concrete view's caption; empty here.
  virtual void GetItemsPageCaption(AnsiString& AText) { AText.clear(); }
  virtual bool GetItemsPageVisible();
  virtual void GetContentBounds(TRect& R);
  virtual void GetPageControlBounds(TRect& R) { GetContentBounds(R); }
  virtual void CreatePages();
  virtual void RefreshData();
  void CheckVisibility(TObject* Sender = nullptr);
  TcxTabSheet* CreatePage(const AnsiString& ACaption, bool ATabVisible);
  // The controller lets the form go on its own: it never calls back.
  void DetachController() { controller_ = nullptr; }
  bool IsCheckingVisibility() const { return checkingVisibility_; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void DoShow() override;
  void DoClose(TCloseAction& Action) override;
  void CreatePageControl();
  void CreateItemsListBox();

 private:
  TcxCustomGridTableItemsListBox* itemsListBox_ = nullptr;
  TcxTabSheet* itemsPage_ = nullptr;
  TcxCustomGridTableController* controller_;
  TTimer* visibilityTimer_ = nullptr;
  int borderWidth_ = 0;
  TcxPageControl* pageControl_ = nullptr;
  int spacing_ = 0;
  bool checkingVisibility_ = false;
};

// A row of fifteen record-navigation buttons that an owner control embeds: the button
// settings, the view info that lays them out, paints them through the look-and-feel
// painter, tracks the mouse, repeats Prior and Next while held and shows hints, and a
// notifier that asks its navigators to refresh their enabled states.
#pragma once

#include "cx/base/cxClasses.h"
#include "cx/base/cxGraphics.h"
#include "cx/base/cxLookAndFeels.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/imglist.h"

#include <memory>
#include <vector>

BRI_RESOURCESTRING(cxNavigatorHint_First, "首记录")
BRI_RESOURCESTRING(cxNavigatorHint_PriorPage, "上一页")
BRI_RESOURCESTRING(cxNavigatorHint_Prior, "上一记录")
BRI_RESOURCESTRING(cxNavigatorHint_Next, "下一记录")
BRI_RESOURCESTRING(cxNavigatorHint_NextPage, "下一页")
BRI_RESOURCESTRING(cxNavigatorHint_Last, "尾记录")
BRI_RESOURCESTRING(cxNavigatorHint_Insert, "插入")
BRI_RESOURCESTRING(cxNavigatorHint_Delete, "删除")
BRI_RESOURCESTRING(cxNavigatorHint_Edit, "编辑")
BRI_RESOURCESTRING(cxNavigatorHint_Post, "保存")
BRI_RESOURCESTRING(cxNavigatorHint_Cancel, "取消修改")
BRI_RESOURCESTRING(cxNavigatorHint_Refresh, "刷新")
BRI_RESOURCESTRING(cxNavigatorHint_SaveBookmark, "保存书签")
BRI_RESOURCESTRING(cxNavigatorHint_GotoBookmark, "跳转书签")
BRI_RESOURCESTRING(cxNavigatorHint_Filter, "过滤")

// The buttons' fixed indexes.
constexpr int NBDI_FIRST = 0, NBDI_PRIORPAGE = 1, NBDI_PRIOR = 2, NBDI_NEXT = 3, NBDI_NEXTPAGE = 4, NBDI_LAST = 5,
              NBDI_INSERT = 6, NBDI_DELETE = 7, NBDI_EDIT = 8, NBDI_POST = 9, NBDI_CANCEL = 10, NBDI_REFRESH = 11,
              NBDI_SAVEBOOKMARK = 12, NBDI_GOTOBOOKMARK = 13, NBDI_FILTER = 14;
constexpr int NavigatorButtonCount = 15;

// What an owner is told has changed: a setting without layout effect, the visibility, or
// the enabled state, an image or the images.
constexpr int nctProperties = 0, nctLayout = 1, nctEnabled = 2;

// The press repeat and the hint delay, in milliseconds.
constexpr unsigned cxNavigatorFirstRepeatDelay = 400;
constexpr unsigned cxNavigatorRepeatDelay = 100;
constexpr unsigned cxNavigatorHintDelay = 500;

class TcxCustomNavigatorButtons;
class TcxNavigatorControlNotifier;

// The control that embeds a navigator.
class IcxNavigatorOwner : public IInterface {
 public:
  virtual void NavigatorChanged(int AChangeType) = 0;
  virtual TRect GetNavigatorBounds() = 0;
  virtual TcxCustomNavigatorButtons* GetNavigatorButtons() = 0;
  virtual TCanvas* GetNavigatorCanvas() = 0;
  virtual TWinControl* GetNavigatorControl() = 0;
  virtual bool GetNavigatorFocused() = 0;
  virtual TcxLookAndFeel* GetNavigatorLookAndFeel() = 0;
  virtual TComponent* GetNavigatorOwner() = 0;
  virtual bool GetNavigatorShowHint() = 0;
  virtual bool GetNavigatorTabStop() = 0;
  // Re-read the buttons' enabled states.
  virtual void RefreshNavigatorButtons() = 0;
  // Lay out and repaint.
  virtual void RefreshNavigator() = 0;
};

// The data the buttons act on, asked for each time it is needed.
class IcxNavigatorDataLink : public IInterface {
 public:
  virtual bool CanDelete() = 0;
  virtual bool CanEdit() = 0;
  virtual bool CanInsert() = 0;
  virtual bool IsActive() = 0;
  virtual bool IsBof() = 0;
  virtual bool IsBookmarkAvailable() = 0;
  virtual bool IsEditing() = 0;
  virtual bool IsEof() = 0;
  virtual void ClearBookmark() = 0;
  virtual void DoAction(int AButtonIndex) = 0;
  virtual TcxNavigatorControlNotifier* GetNotifier() = 0;
  virtual bool IsActionSupported(int AButtonIndex) = 0;
};

using TcxNavigatorButtonClickEvent = TEvent<void(TObject* Sender, int AButtonIndex, bool& ADone)>;
using TcxNavigatorGetDataLinkEvent = TEvent<IcxNavigatorDataLink*(int AButtonIndex)>;

class TcxNavigatorButton : public TPersistent {
  BRI_CLASS(TcxNavigatorButton, TPersistent)
 public:
  explicit TcxNavigatorButton(TcxCustomNavigatorButtons* AButtons);

  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  // OnClick when assigned; otherwise the buttons' OnButtonClick and, unless it was done
  // there, the buttons' own action.
  void Click();

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  // Visible was set from outside and is stored.
  bool IsVisibleAssigned() const { return visibleAssigned_; }
  TNotifyEvent OnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent Value);

  int DefaultIndex() const { return defaultIndex_; }
  TcxCustomNavigatorButtons* Buttons() const { return buttons_; }
  IcxNavigatorOwner* Navigator() const;

  // The values the view info uses.
  bool GetInternalEnabled() const;
  AnsiString GetInternalHint() const;
  TCustomImageList* GetInternalImages() const;
  int GetInternalImageIndex() const;

  static void Publish(TPublisher<TcxNavigatorButton>& p);

 private:
  friend class TcxCustomNavigatorButtons;
  void Changed(int AChangeType);
  void Refresh();

  TcxCustomNavigatorButtons* buttons_;
  bool enabled_ = true;
  AnsiString hint_;
  int defaultIndex_ = -1;
  int imageIndex_ = -1;
  bool visible_ = true;
  bool visibleAssigned_ = false;
  TNotifyEvent onClick_;
};

class TcxCustomNavigatorButtons : public TPersistent {
  BRI_CLASS(TcxCustomNavigatorButtons, TPersistent)
 public:
  explicit TcxCustomNavigatorButtons(IcxNavigatorOwner* ANavigator);
  ~TcxCustomNavigatorButtons() override;

  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  virtual void DoButtonClick(int ADefaultIndex);
  virtual bool IsButtonEnabled(int ADefaultIndex);
  virtual AnsiString GetButtonHint(int ADefaultIndex);
  // Answers 2; nothing here asks it, an owner may.
  virtual int GetButtonsQueryValue() { return 2; }
  virtual void ReleaseBookmark() {}

  TcxNavigatorButton* Buttons(int AIndex) const { return ListItem(buttons_, AIndex); }
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  bool ConfirmDelete() const { return confirmDelete_; }
  void SetConfirmDelete(bool Value);
  // ConfirmDelete as the buttons' owner makes them (a grid view's ask nothing): what a
  // form stores of them is what differs from it.
  void StartConfirmDelete(bool Value) {
    confirmDelete_ = Value;
    confirmDeleteAtStart_ = Value;
  }
  bool ConfirmDeleteStored() const { return confirmDelete_ != confirmDeleteAtStart_; }
  // The images' list, nil once it was freed.
  TCustomImageList* Images() const { return imageChangeLink_->Sender(); }
  void SetImages(TCustomImageList* Value);
  TcxNavigatorButtonClickEvent OnButtonClick() const { return onButtonClick_; }
  void SetOnButtonClick(TcxNavigatorButtonClickEvent Value);
  IcxNavigatorOwner* Navigator() const { return navigator_; }

 protected:
  virtual void CreateButtons();
  virtual void DestroyButtons();
  void Changed(int AChangeType);
  void RefreshNavigator();

 private:
  void ImageListChange(TObject* Sender);

  IcxNavigatorOwner* navigator_;
  std::vector<TcxNavigatorButton*> buttons_;
  std::unique_ptr<TChangeLink> imageChangeLink_;
  bool confirmDelete_ = true;
  bool confirmDeleteAtStart_ = true;
  TcxNavigatorButtonClickEvent onButtonClick_;
};

class TcxNavigatorControlButtons : public TcxCustomNavigatorButtons {
  BRI_CLASS(TcxNavigatorControlButtons, TcxCustomNavigatorButtons)
 public:
  explicit TcxNavigatorControlButtons(IcxNavigatorOwner* ANavigator) : TcxCustomNavigatorButtons(ANavigator) {}

  void DoButtonClick(int ADefaultIndex) override;
  bool IsButtonEnabled(int ADefaultIndex) override;
  void ReleaseBookmark() override;

  // Where the data for a button comes from; nil means none.
  TcxNavigatorGetDataLinkEvent OnGetDataLink;
  IcxNavigatorDataLink* GetDataLink(int AButtonIndex) const {
    return OnGetDataLink ? OnGetDataLink(AButtonIndex) : nullptr;
  }

  TcxNavigatorButton* First() const { return Buttons(NBDI_FIRST); }
  TcxNavigatorButton* PriorPage() const { return Buttons(NBDI_PRIORPAGE); }
  TcxNavigatorButton* Prior() const { return Buttons(NBDI_PRIOR); }
  TcxNavigatorButton* Next() const { return Buttons(NBDI_NEXT); }
  TcxNavigatorButton* NextPage() const { return Buttons(NBDI_NEXTPAGE); }
  TcxNavigatorButton* Last() const { return Buttons(NBDI_LAST); }
  TcxNavigatorButton* Insert() const { return Buttons(NBDI_INSERT); }
  TcxNavigatorButton* Delete() const { return Buttons(NBDI_DELETE); }
  TcxNavigatorButton* Edit() const { return Buttons(NBDI_EDIT); }
  TcxNavigatorButton* Post() const { return Buttons(NBDI_POST); }
  TcxNavigatorButton* Cancel() const { return Buttons(NBDI_CANCEL); }
  TcxNavigatorButton* Refresh() const { return Buttons(NBDI_REFRESH); }
  TcxNavigatorButton* SaveBookmark() const { return Buttons(NBDI_SAVEBOOKMARK); }
  TcxNavigatorButton* GotoBookmark() const { return Buttons(NBDI_GOTOBOOKMARK); }
  TcxNavigatorButton* Filter() const { return Buttons(NBDI_FILTER); }

  static void Publish(TPublisher<TcxNavigatorControlButtons>& p);
};

// One laid-out button.
struct TcxNavigatorButtonViewInfo {
  TcxNavigatorButton* Button = nullptr;
  TRect Bounds;
  bool Enabled = false;
  AnsiString Hint;
};

class TcxNavigatorViewInfo : public TObject {
  BRI_CLASS(TcxNavigatorViewInfo, TObject)
 public:
  TcxNavigatorViewInfo(IcxNavigatorOwner* ANavigator, bool AIsInplace);
  ~TcxNavigatorViewInfo() override;

  // The size the buttons need, at least the given one: AWidth and AHeight in and out.
  void CalculateSize(int& AWidth, int& AHeight, bool AIncludeImageHeight = true);
  // Lays the buttons out in the owner's bounds and re-reads their states and hints.
  void Calculate();
  void MakeDirty() { dirty_ = true; }
  bool IsDirty() const { return dirty_; }
  void Paint();
  void CheckButtonsEnabled();

  // In the owner control's client coordinates.
  void MouseDown(int X, int Y);
  void MouseMove(int X, int Y);
  void MouseUp();

  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  const TcxNavigatorButtonViewInfo& Buttons(int AIndex) const { return *ListItem(buttons_, AIndex); }
  // The laid-out button of a navigator button; nil when it is not shown.
  const TcxNavigatorButtonViewInfo* FindButton(TcxNavigatorButton* AButton) const;
  const TcxNavigatorButtonViewInfo* GetButtonAt(int X, int Y) const;
  TcxNavigatorButton* HotButton() const { return hot_ ? hot_->Button : nullptr; }
  TcxNavigatorButton* PressedButton() const { return pressed_ ? pressed_->Button : nullptr; }
  // The focused button, or the first visible one when none is set.
  TcxNavigatorButton* FocusedButton();
  void SetFocusedButton(TcxNavigatorButton* Value);
  TcxButtonState GetButtonState(const TcxNavigatorButtonViewInfo& AButton) const;
  bool Selected() const { return selected_; }
  bool IsInplace() const { return inplace_; }
  bool HintShowing() const { return hintShowing_; }
  THintWindow* HintWindow() const { return hintWindow_; }
  TTimer* ButtonPressTimer() const { return buttonPressTimer_; }
  TTimer* HintTimer() const { return hintTimer_; }

  void ShowHint();
  void HideHint();

 private:
  TcxCustomLookAndFeelPainterClass GetPainter() const;
  void DoCalculate(TRect ABounds, int& AWidth, int& AHeight, bool AIncludeImageHeight);
  void PaintButton(int AIndex);
  void InvalidateButton(const TcxNavigatorButtonViewInfo* AButton);
  void InvalidateRect(const TRect& R);
  void UpdateSelected();
  void ButtonPressTimerHandler(TObject* Sender);
  void HintTimerHandler(TObject* Sender);

  IcxNavigatorOwner* navigator_;
  TTimer* buttonPressTimer_;
  bool dirty_ = true;
  bool inplace_;
  std::vector<std::unique_ptr<TcxNavigatorButtonViewInfo>> buttons_;
  TcxNavigatorButtonViewInfo* hot_ = nullptr;
  TcxNavigatorButtonViewInfo* pressed_ = nullptr;
  TcxNavigatorButton* focused_ = nullptr;
  THintWindow* hintWindow_ = nullptr;
  bool hintShowing_ = false;
  TTimer* hintTimer_;
  bool selected_ = false;
  std::unique_ptr<TcxCanvas> canvas_;
};

// The navigators bound to one data source.
class TcxNavigatorControlNotifier : public TObject {
  BRI_CLASS(TcxNavigatorControlNotifier, TObject)
 public:
  void AddNavigator(IcxNavigatorOwner* ANavigator);
  void RemoveNavigator(IcxNavigatorOwner* ANavigator);
  void RefreshNavigators();
  int NavigatorCount() const { return static_cast<int>(navigators_.size()); }

 private:
  TWalkGuard walks_;
  std::vector<IcxNavigatorOwner*> navigators_;
};

// The images the buttons show by default, 12 by 11 pixels, made on first use.
TCustomImageList* NavigatorImages();

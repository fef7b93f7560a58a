// The tab control: a row or several rows of tabs along one edge, with navigator buttons
// that scroll a single row and open the go dialog, laid out in lines with rotation and
// balancing and drawn entirely by a tab painter chosen by style; its image list wrapper;
// the painter framework every tab painter derives from; and the page control, whose tabs
// stand for tab sheets.
#pragma once

#include "cx/base/cxControls.h"
#include "cx/base/cxPCLayout.h"
#include "cx/base/cxPCPaintersFactory.h"
#include "platform/core/formres.h"
#include "platform/core/stringlist.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/imglist.h"

#include <vector>

class TcxCustomTabControl;
class TcxTabs;
class TcxPCCustomPainter;
class TcxPCGoDialog;
class TcxPageControl;
class TcxTabSheet;

// The tab control's positions are the framework's: tpTop, tpBottom, tpLeft, tpRight.
using TcxTabPosition = TTabPosition;
BRI_ENUM(TcxPCNavigatorPosition, npLeftTop, npLeftBottom, npRightTop, npRightBottom)
BRI_ENUM(TcxPCOption, pcoGoDialog, pcoNoArrows, pcoSort, pcoTopToBottomText)
using TcxPCOptions = TSet<TcxPCOption>;
BRI_ENUM(TcxPCNavigatorButton, nbTopLeft, nbBottomRight, nbGoDialog)
using TcxPCNavigatorButtons = TSet<TcxPCNavigatorButton>;
BRI_ENUM(TcxPCNavigatorButtonState, nbsNormal, nbsPressed, nbsHot, nbsDisabled)

// What changed about a tab, told to the painter's RepaintTab.
using TcxPCTabNotification = int;
constexpr TcxPCTabNotification tnContent = 0, tnEnabled = 1, tnFocus = 2, tnHighlighted = 3, tnHotTab = 4,
                               tnSelectedTab = 5, tnLayout = 6, tnPressedTab = 7, tnSelected = 8, tnFocusMark = 9;

class TcxTab;
using TcxDrawTabEvent = TEvent<void(TcxCustomTabControl* AControl, TcxTab* ATab, bool& DefaultDraw)>;
using TcxDrawTabExEvent = TEvent<void(TcxCustomTabControl* AControl, TcxTab* ATab, TFont* Font)>;
using TcxGetTabImageEvent = TEvent<void(TObject* Sender, int TabIndex, int& ImageIndex)>;
using TcxPageChangingEvent = TEvent<void(TObject* Sender, TcxTabSheet* NewPage, bool& AllowChange)>;

// The painter's metrics of the room for the tabs, for a set of navigator buttons.
struct TcxPCTabsContainerInfo {
  TRect TabsRect;  // the along-line clipping extent of the rows
  int TopRowsExtra = 0;
  int BottomRowsExtra = 0;
  int StacksGap = 0;   // the least distance between the two row stacks
  int LineLength = 0;  // room for tabs along one line
  // Along the line: where the first tab starts; across it: where the top/left and the
  // bottom/right row stacks start.
  TRect RowArea;
};

// Where the content of the tab being drawn goes.
struct TcxPCOutTabImageAndTextData {
  TRect ImageRect;
  TRect TextRect;
  int TabVisibleIndex = -1;
  AnsiString Text;
};

// ---------------------------------------------------------------------------------
// Tabs

class TcxTab : public TPersistent {
  BRI_CLASS(TcxTab, TPersistent)
 public:
  TcxTab(TcxTabs* AOwner, int AIndex);
  ~TcxTab() override;
  void Assign(TPersistent* Source) override;

  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& Value);
  // The caption as shown: accelerator marks dropped, a final "&" shown as "_".
  AnsiString DisplayCaption() const { return displayCaption_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  bool Highlighted() const { return highlighted_; }
  void SetHighlighted(bool Value);
  // The image the control shows for the tab (-1 for none); the tab's own index is
  // RealImageIndex.
  int ImageIndex() const;
  void SetImageIndex(int Value);
  int RealImageIndex() const { return imageIndex_; }
  int Index() const { return index_; }
  bool Selected() const { return selected_; }
  void SetSelected(bool Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  TObject* Data() const { return data_; }
  void SetData(TObject* Value) { data_ = Value; }

  TcxTabs* Tabs() const { return owner_; }
  TcxCustomTabControl* Control() const;
  // The position among the visible tabs; -1 when hidden.
  int VisibleIndex() const;
  // Shown now: visible and, in a single line, within the shown range.
  bool IsShown() const;

  // The layout's results (the tab layout).
  int NormalWidth() const { return normalWidth_; }
  void SetNormalWidth(int Value) { normalWidth_ = Value; }
  int Line() const { return line_; }
  void SetLine(int Value) { line_ = Value; }
  int Row() const { return row_; }
  void SetRow(int Value) { row_ = Value; }
  // Left and top of the normal rectangle.
  TPoint Position() const { return position_; }
  void SetPosition(TPoint Value) { position_ = Value; }
  TRect NormalRect() const;
  // The normal rectangle with the painter's correction.
  TRect FullRect() const;
  // The full rectangle clipped to the rows area of its row; empty when not shown.
  TRect VisibleRect() const;

  // The bitmap of themed drawing and the cached rotated caption (owned, on demand).
  TBitmap* PaintBitmap();
  void FreePaintBitmap();
  TBitmap* RotatedTextBitmap() const { return rotatedTextBitmap_; }
  void SetRotatedTextBitmap(TBitmap* Value);
  void FreeRotatedTextBitmap();

  static void Publish(TPublisher<TcxTab>& p);

 private:
  friend class TcxTabs;
  // Tells the control of a change of the tab when it is shown now or was before.
  void Changed(TcxPCTabNotification AKind, bool AWasShown);

  AnsiString caption_;
  bool enabled_ = true;
  bool highlighted_ = false;
  int imageIndex_;
  int index_;
  TObject* data_ = nullptr;
  TBitmap* paintBitmap_ = nullptr;
  TBitmap* rotatedTextBitmap_ = nullptr;
  int line_ = 0;
  bool selected_ = false;
  TPoint position_;
  int normalWidth_ = 0;
  TRect correction_;
  TcxTabs* owner_;
  bool visible_ = true;
  AnsiString displayCaption_;
  int row_ = 0;
};

// The caption without accelerator marks: "&x" shows x, "&&" one "&", a final "&" "_".
AnsiString cxPCDisplayCaption(const AnsiString& ACaption);

class TcxTabs : public TStrings {
  BRI_CLASS(TcxTabs, TStrings)
 public:
  explicit TcxTabs(TcxCustomTabControl* AParent);
  ~TcxTabs() override;

  void Clear() override;
  void Delete(int Index) override;
  void Insert(int Index, const AnsiString& S) override;
  // The tab object itself moves, keeping all it holds.
  void Move(int CurIndex, int NewIndex) override;

  TcxTab* Tabs(int Index) const;
  TcxTab* operator()(int Index) const { return Tabs(Index); }
  // The tab at a visible index.
  TcxTab* VisibleTabs(int Index) const;
  TcxCustomTabControl* Parent() const { return parent_; }
  int TabNormalHeight = 0;

  // A change of the tab at a visible index (-1: of the whole layout).
  void Changed(int AVisibleIndex, TcxPCTabNotification AKind);

 protected:
  AnsiString Get(int Index) const override;
  int GetCount() const override { return static_cast<int>(items_.size()); }
  TObject* GetObject(int Index) const override;
  void Put(int Index, const AnsiString& S) override;
  void PutObject(int Index, TObject* AObject) override;
  // The tab lists' errors are Exceptions with the operation's name in front.
  [[noreturn]] void Error(const char* Msg, int Data) const override;

 private:
  friend class TcxTab;
  [[noreturn]] void IndexError(const char* AOperation, int AIndex) const;
  void Renumber(int AFrom);
  void StructureChanged();

  std::vector<TcxTab*> items_;
  bool notification_ = false;
  TcxCustomTabControl* parent_;
  bool updating_ = false;
};

// The indexes of the visible tabs, ascending.
class TcxVisibleTabList : public TObject {
  BRI_CLASS(TcxVisibleTabList, TObject)
 public:
  explicit TcxVisibleTabList(TcxCustomTabControl* AParent) : parent_(AParent) {}
  int Count() const { return static_cast<int>(TabIndexes.size()); }
  TcxTab* GetTab(int AVisibleIndex) const;
  bool Find(int ATabIndex, int& APosition) const;
  void Add(int ATabIndex);
  void Remove(int ATabIndex);
  void Rebuild();
  int VisibleIndexOf(int ATabIndex) const;
  std::vector<int> TabIndexes;

 private:
  TcxCustomTabControl* parent_;
};

// ---------------------------------------------------------------------------------
// Images

// The control's images drawn on a background colour and, for vertical text, turned by a
// quarter turn, from a cache of turned images.
class TcxPCImageList : public TObject {
  BRI_CLASS(TcxPCImageList, TObject)
 public:
  explicit TcxPCImageList(TcxCustomTabControl* AControl);
  ~TcxPCImageList() override;

  TCustomImageList* BaseImages() const { return baseImages_; }
  void SetImages(TCustomImageList* Value);
  int Rotation() const { return rotation_; }
  void SetRotation(int Value);
  // The cache made again, then OnChange.
  void Changed();
  TSize GetImageSize() const;
  TSize GetRotatedImageSize() const;
  void Draw(TCanvas* ACanvas, int X, int Y, int AIndex, bool AEnabled, TColor ABackgroundColor);
  TNotifyEvent OnChange;

 private:
  struct TRotatedImage {
    TColor BackgroundColor = clNone;
    bool Enabled = true;
    TBitmap* Bitmap = nullptr;
    bool Valid = false;
  };
  void ImageListChange(TObject* Sender);
  void FreeNotification(TObject* Sender, TComponent* AComponent);
  void RebuildCache();
  void FreeCache();
  void UpdateRotatedImage(int AIndex, bool AEnabled, TColor ABackgroundColor);
  bool PainterIsNative() const;

  TChangeLink* changeLink_;
  TCustomImageList* baseImages_ = nullptr;
  TcxFreeNotificator* freeNotificator_;
  int rotation_ = 0;
  TcxCustomTabControl* control_;
  std::vector<TRotatedImage> cache_;
};

// ---------------------------------------------------------------------------------
// The tab control

class TcxCustomTabControl : public TcxControl {
  BRI_CLASS(TcxCustomTabControl, TcxControl)
 public:
  explicit TcxCustomTabControl(TComponent* AOwner);
  ~TcxCustomTabControl() override;
  void BeforeDestruction() override;

  // Properties
  bool HideTabs() const { return hideTabs_; }
  void SetHideTabs(bool Value);
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool Value);
  int ImageBorder() const { return imageBorder_; }
  void SetImageBorder(int Value);
  TCustomImageList* Images() const;
  void SetImages(TCustomImageList* Value);
  int MaxRotatedTabWidth() const { return maxRotatedTabWidth_; }
  void SetMaxRotatedTabWidth(int Value);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool Value);
  TcxPCNavigatorPosition NavigatorPosition() const { return navigatorPosition_; }
  void SetNavigatorPosition(TcxPCNavigatorPosition Value);
  TcxPCOptions Options() const { return options_; }
  void SetOptions(TcxPCOptions Value);
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool Value);
  bool RaggedRight() const { return raggedRight_; }
  void SetRaggedRight(bool Value);
  bool Rotate() const { return rotate_; }
  void SetRotate(bool Value);
  bool ScrollOpposite() const { return scrollOpposite_; }
  void SetScrollOpposite(bool Value);
  bool ShowFrame() const { return showFrame_; }
  void SetShowFrame(bool Value);
  // 0: the style of the look and feel.
  TcxPCStyleID Style() const { return style_; }
  void SetStyle(TcxPCStyleID Value);
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int Value);
  TcxTabPosition TabPosition() const { return tabPosition_; }
  void SetTabPosition(TcxTabPosition Value);
  TcxTabs* Tabs() const { return tabs_; }
  void SetTabs(TStrings* Value) { tabs_->Assign(Value); }
  SmallInt TabWidth() const { return tabWidth_; }
  void SetTabWidth(SmallInt Value);
  SmallInt TabHeight() const { return tabHeight_; }
  void SetTabHeight(SmallInt Value);

  // State
  TcxPCCustomPainter* Painter() const { return painter_; }
  TcxPCPainterClass PainterClass() const;
  TcxPCImageList* ImageList() const { return imageList_; }
  TcxPCGoDialog* GoDialog() const { return goDialog_; }
  TcxVisibleTabList* VisibleTabList() const { return visibleTabList_; }
  int VisibleTabCount() const { return visibleTabList_->Count(); }
  TcxTab* VisibleTabs(int AVisibleIndex) const { return tabs_->VisibleTabs(AVisibleIndex); }
  int FirstVisibleTab() const { return firstVisibleTab_; }
  int LastVisibleTab() const { return lastVisibleTab_; }
  bool LastTabFullyShown() const { return lastTabFullyShown_; }
  int HotTab() const { return hotTab_; }
  int PressedTab() const { return pressedTab_; }
  // The visible index of the keyboard focus mark; -1 when there is none.
  int FocusedTab() const { return focusedTab_; }
  int SelectedVisibleIndex() const { return selectedVisibleIndex_; }
  bool IsMultiSelect() const { return multiSelect_; }
  int RowCount() const { return rowCount_; }
  int TopRowCount() const { return topRowCount_; }
  int RowHeight() const { return rowHeight_; }
  const TRect& RowsAreaA() const { return rowsAreaA_; }
  const TRect& RowsAreaB() const { return rowsAreaB_; }
  const TcxPCTabsContainerInfo& TabsContainerInfo() const { return tabsContainer_; }
  TcxPCNavigatorButtons NavigatorButtons() const { return navigatorButtons_; }
  TcxPCNavigatorButtonState NavigatorButtonState(TcxPCNavigatorButton AButton) const {
    return navigatorButtonStates_[AButton];
  }
  TcxPCNavigatorButtons HotNavigatorButton() const { return hotNavigatorButton_; }
  TcxPCNavigatorButtons PressedNavigatorButtons() const { return pressedNavigatorButtons_; }
  bool IsMenuActive() const { return menuActive_; }
  TTimer* ScrollTimer() const { return scrollTimer_; }

  // Derived from the position, rotation and options.
  bool IsVerticalText() const;
  bool IsReverseOrder() const;
  // 0 horizontal, 1 bottom to top, 2 top to bottom.
  int TextRotation() const;
  bool TabsAreVertical() const { return tabPosition_ == tpLeft || tabPosition_ == tpRight; }
  int TabExtent(int AVisibleIndex) const;
  // The side of the page the tab's row lies on.
  TcxTabPosition TabSide(int AVisibleIndex) const;
  // 1..12 from the side and the rotation (top 1 2 3, bottom 10 11 12, left 6 4 5,
  // right 9 7 8).
  int TabOrientationCode(int AVisibleIndex) const;
  // A visible index in the shown range.
  bool IsTabInRange(int AVisibleIndex) const;

  int GetTabAtPoint(int X, int Y);
  void ScrollTabs(int Delta);
  bool CanScrollBack() const;
  bool CanScrollForward() const;
  void BeginTabUpdate() { updateLock_.Begin(); }
  void EndTabUpdate() { updateLock_.End(); }
  bool IsUpdating();
  // Hot button and hot tab from where the mouse is (none while the left button is held).
  void UpdateHotTrack();
  void UpdateHotTrack(TShiftState AShift);

  // Hooks
  virtual bool CanUseTab(int /*ATabIndex*/) { return true; }
  virtual int GetTabImageIndex(int ATabIndex);
  // The go dialog's choice.
  virtual void ApplyTabIndex(int AVisibleIndex);
  virtual void TabsChanged(TObject* Sender);
  virtual bool HandleTabKey(Word& Key, TShiftState Shift);
  virtual bool IsPageHost() { return false; }
  virtual bool PaintOnPrintClient() { return true; }

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TcxDrawTabEvent OnDrawTab;
  TcxDrawTabExEvent OnDrawTabEx;
  TcxGetTabImageEvent OnGetImageIndex;

  void Dispatch(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;
  static void Publish(TPublisher<TcxCustomTabControl>& p);

 protected:
  friend class TcxTab;
  friend class TcxTabs;
  friend class TcxPCCustomPainter;

  virtual bool AllowTabChange(int ANewTabIndex);
  virtual void DoTabChanged();
  virtual void RelayoutTabs();

  bool NeedsEraseBackground() override { return false; }
  bool HasScrollBars() override { return false; }
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) override;
  void FocusChanged() override;
  void FontChanged() override;
  void MouseLeave(TControl* AControl) override;
  void Loaded() override;
  void CreateHandle() override;
  void CreateParams(TCreateParams& Params) override;
  void Resize() override;
  void Paint() override;
  void AdjustClientRect(TRect& Rect) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

  // The style the factory finds for the look and feel, applied with Style kept 0.
  void ChooseDefaultStyle();
  // Recomputes the selected visible index, telling the painter of the old and new one.
  void UpdateSelectedVisibleIndex();
  // Moves a visible index kept for a tab (hot, pressed, focus mark, selection), telling
  // the painter of the tab it leaves and of the one it reaches.
  void MoveTabMark(int& AMark, int AVisibleIndex, TcxPCTabNotification AKind);
  void SetFocusedTab(int AVisibleIndex);
  void SetHotTab(int AVisibleIndex);
  void SetPressedTab(int AVisibleIndex);
  void SelectTab(int ATabIndex, TShiftState AShift);
  void RepaintNavigatorButton(TcxPCNavigatorButton AButton);
  void SetNavigatorButtonState(TcxPCNavigatorButton AButton, TcxPCNavigatorButtonState AState);
  void UpdateNavigatorButtons();
  // Presses the navigator arrow: one tab at once, then on the timer.
  void ScrollStep(TcxPCNavigatorButton AArrow);
  void StopScrollTimer();
  void ReleasePressedNavigatorButtons();
  void ShowGoDialog();

  // The tab layout.
  void CalculateTabs();
  void CalculateTabNormalSizes();
  bool PrepareLine(TcxPCNavigatorButtons AButtons);
  TcxPCPlacedLine PlaceLine(int AFirst, int ALast);
  void CalculateSingleLine();
  bool FitSingleLine();
  void CalculateMultiLine();
  void CalculateRowHeight();
  void CalculateRowOrder();
  void CalculatePositionsAndAreas();
  // Row order, positions and areas again, for a new selected row.
  void ReorderRows();
  void MakeTabVisible(int AVisibleIndex);
  void ClearRotatedTextBitmaps();

 private:
  void ScrollTimerTick(TObject* Sender);
  void ImageListChanged(TObject* Sender);
  void ApplyStyle(TcxPCStyleID AStyleID);
  bool WantsTabKey(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void CMDesignHitTest(TMessage& Message);
  void WMPrintClient(TMessage& Message);
  int FindKeyTarget(int AStart, int AStep, bool AWrap) const;
  void ReadClientRect(TReader* Reader, int ASide);

  TUpdateCounter updateLock_;
  int storedClientRect_[4] = {0, 0, 0, 0};  // left, top, right, bottom
  bool clientRectRead_ = false;
  TRect rowsAreaA_;
  TRect rowsAreaB_;
  int firstVisibleTab_ = -1;
  int lastVisibleTab_ = -1;
  TcxPCGoDialog* goDialog_ = nullptr;
  bool hideTabs_ = false;
  bool hotTrack_ = false;
  TcxPCNavigatorButtons hotNavigatorButton_;
  int hotTab_ = -1;
  int imageBorder_ = 0;
  TcxPCImageList* imageList_ = nullptr;
  bool menuActive_ = false;
  bool lastTabFullyShown_ = true;
  int selectedVisibleIndex_ = -1;
  int maxRotatedTabWidth_ = 0;
  bool multiLine_ = false;
  bool multiSelect_ = false;
  TcxPCNavigatorButtons navigatorButtons_;
  TcxPCNavigatorButtonState navigatorButtonStates_[3] = {nbsNormal, nbsNormal, nbsNormal};
  TcxPCNavigatorPosition navigatorPosition_ = npRightTop;
  TcxPCOptions options_;
  bool ownerDraw_ = false;
  TcxPCCustomPainter* painter_ = nullptr;
  TcxPCNavigatorButtons pressedNavigatorButtons_;
  int pressedTab_ = -1;
  bool raggedRight_ = false;
  bool rotate_ = false;
  int rowCount_ = 0;
  int rowHeight_ = 0;
  bool scrollOpposite_ = false;
  bool showFrame_ = false;
  TcxPCStyleID style_ = cxPCDefaultStyle;
  int tabIndex_ = -1;
  TcxTabPosition tabPosition_ = tpTop;
  TcxTabs* tabs_ = nullptr;
  SmallInt tabWidth_ = 0;
  SmallInt tabHeight_ = 0;
  TcxPCTabsContainerInfo tabsContainer_;
  TTimer* scrollTimer_ = nullptr;
  int topRowCount_ = 0;
  int focusedTab_ = -1;
  bool relayouting_ = false;
  TcxVisibleTabList* visibleTabList_ = nullptr;
  // The line being placed (PrepareLine).
  TcxPCLineCursor lineCursor_;
  int streamedTabIndex_ = -1;
};

// ---------------------------------------------------------------------------------
// The painter framework

// The control as the painter sees it.
class TcxPCPainterParentInfo : public TObject {
  BRI_CLASS(TcxPCPainterParentInfo, TObject)
 public:
  explicit TcxPCPainterParentInfo(TcxCustomTabControl* AControl) : control_(AControl) {}
  TcxCustomTabControl* Control() const { return control_; }
  TcxCanvas* Canvas() const;
  TColor Color() const;
  const TRect& RowsAreaA() const;
  const TRect& RowsAreaB() const;
  int Height() const;
  int Width() const;
  bool HideTabs() const;
  TColor HotTrackColor() const;
  int ImageBorder() const;
  int SelectedTab() const;
  bool MultiLine() const;
  TcxPCNavigatorButtons NavigatorButtons() const;
  TcxPCNavigatorButtonState NavigatorButtonState(TcxPCNavigatorButton AButton) const;
  TcxPCNavigatorPosition NavigatorPosition() const;
  bool Rotate() const;
  int RowCount() const;
  bool ShowFrame() const;
  int TabHeight() const;
  TcxTabPosition TabPosition() const;
  int TabWidth() const;
  TColor FontColor() const;
  int TopRowCount() const;
  TcxTab* VisibleTabs(int AVisibleIndex) const;

 private:
  TcxCustomTabControl* control_;
};

// Draws every pixel of a tab control and gives most of its metrics. Descendants declare
// themselves with CX_PC_PAINTER_CLASS and define a TMeta that answers the class-level
// operations.
class TcxPCCustomPainter : public TObject {
  BRI_CLASS(TcxPCCustomPainter, TObject)
 public:
  struct TMeta;
  static TcxPCPainterClass Class();
  virtual TcxPCPainterClass PainterClass() const { return Class(); }

  explicit TcxPCCustomPainter(TcxCustomTabControl* AParent);
  ~TcxPCCustomPainter() override;

  TcxCustomTabControl* Control() const { return control_; }
  TcxPCPainterParentInfo* ParentInfo() const { return parentInfo_; }

  virtual int GetTabNormalHeight() = 0;
  virtual int GetTabNormalWidth(TcxTab* ATab) = 0;
  virtual void GetTabCorrection(int AVisibleIndex, TRect& ACorrection);
  virtual void DrawTabContent(TColor ABackgroundColor);
  virtual void GetDisplayRect(TRect& ARect) = 0;
  virtual void GetPageFrameRect(TRect& ARect) = 0;
  virtual void GetGoDialogButtonBounds(TRect& ARect) = 0;
  virtual void GetGoDialogPopupPosition(TSize ASize, TPoint& APoint) = 0;
  virtual void GetMinTabVisiblePart(TPoint& APoint) = 0;
  virtual int GetMinTabNormalWidth() = 0;
  virtual void GetTabThemePartState(int AVisibleIndex, int& APart, int& AState) = 0;
  virtual void GetTabSpacing(TPoint& ASpacing) { ASpacing = TPoint(0, 0); }
  virtual void GetTabsContainerInfo(TcxPCNavigatorButtons AButtons, TcxPCTabsContainerInfo& AInfo) = 0;
  virtual void DrawContent();
  virtual bool IsNativePainting() { return false; }
  virtual bool GetNavigatorButtonAt(int X, int Y, TcxPCNavigatorButton& AButton) = 0;
  virtual bool TabHitTest(int /*AVisibleIndex*/, int /*X*/, int /*Y*/) { return true; }
  virtual void Paint() { DrawContent(); }
  virtual void DrawNavigatorButtons() = 0;
  virtual void DrawPageFrame() = 0;
  virtual void BeforeDrawTabs() {}
  virtual void DrawTabs() = 0;
  virtual void RepaintNavigatorButton(TcxPCNavigatorButton /*AButton*/, TcxPCNavigatorButtonState /*AOldState*/) {}
  virtual void RepaintTab(int /*AVisibleIndex*/, TcxPCTabNotification /*AKind*/) {}
  virtual void InvalidateTabRows();

  // Services for descendants.
  void SaveClipRegion();
  void RestoreClipRegion();
  bool SetTabClipRect(const TRect& ARect, bool AIntersect);
  void InvalidateRect(const TRect& ARect);
  bool IsTabDrawnByOwner(int AVisibleIndex);
  void ApplyTabFont(int AVisibleIndex, TFont* AFont);
  bool HasTabImage(int AVisibleIndex);
  // The tab's text colour when enabled.
  TColor GetTabTextColor(int AVisibleIndex);
  TcxCanvas* Canvas() const { return parentInfo_->Canvas(); }

 protected:
  TcxPCOutTabImageAndTextData& TabContent() { return tabContent_; }
  // Draws the text into a bitmap as the tab wants it.
  void DrawTextInBitmap(TBitmap* ABitmap, const TRect& ATextRect, int AVisibleIndex, TColor ABackgroundColor);

 private:
  TcxPCPainterParentInfo* parentInfo_;
  TcxCustomTabControl* control_;
  std::vector<HRGN> clipRegions_;
  TcxPCOutTabImageAndTextData tabContent_;
};

// Declares a painter class: its class side TMeta (defined after the class, deriving from
// the base's) and its class reference.
#define CX_PC_PAINTER_CLASS(Cls, Base) \
  BRI_CLASS(Cls, Base)                 \
  struct TMeta;                        \
  static TcxPCPainterClass Class();    \
  TcxPCPainterClass PainterClass() const override { return Class(); }

// The class side's virtual constructor and class type, inside a TMeta.
#define CX_PC_PAINTER_META(Cls)                                    \
  TClass ClassType() const override { return Cls::StaticClass(); } \
  TcxPCCustomPainter* Create(TcxCustomTabControl* AParent) const override { return new Cls(AParent); }

struct TcxPCCustomPainter::TMeta : TcxPCPainterMetaClass {
  TClass ClassType() const override { return TcxPCCustomPainter::StaticClass(); }
  // The base painter is abstract.
  TcxPCCustomPainter* Create(TcxCustomTabControl*) const override { return nullptr; }
};

// The hot-track colour of tabs and navigator glyphs.
TColor cxPCHotTrackColor();

// ---------------------------------------------------------------------------------
// The page control

class TcxPageControl : public TcxCustomTabControl {
  BRI_CLASS(TcxPageControl, TcxCustomTabControl)
 public:
  explicit TcxPageControl(TComponent* AOwner);
  ~TcxPageControl() override;
  void BeforeDestruction() override;

  TcxTabSheet* ActivePage() const { return activePage_; }
  void SetActivePage(TcxTabSheet* Value);
  bool Focusable() const { return focusable_; }
  void SetFocusable(bool Value) { focusable_ = Value; }
  int PageCount() const { return pages_.Count(); }
  TcxTabSheet* Pages(int Index) const { return static_cast<TcxTabSheet*>(pages_.Items(Index)); }
  int ActivePageIndex() const;
  void SetActivePageIndex(int Value);
  TcxTabSheet* FindNextPage(TcxTabSheet* ACurrentPage, bool AGoForward, bool ACheckTabVisible);
  void SelectNextPage(bool AGoForward, bool ACheckTabVisible = true);
  bool CanFocus() override;
  // Without Focusable the Tab key passes the page control by.
  void GetTabOrderList(std::vector<TWinControl*>& List) override;
  TcxPageChangingEvent OnPageChanging;

  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TcxPageControl>& p);

  bool CanUseTab(int ATabIndex) override;
  bool IsPageHost() override { return true; }
  bool PaintOnPrintClient() override { return false; }
  void TabsChanged(TObject* Sender) override;

 protected:
  friend class TcxTabSheet;
  virtual void RestoreActivePage();
  virtual bool AllowPageChange(TcxTabSheet* ANewPage);
  virtual void PageChanged();
  bool AllowTabChange(int ANewTabIndex) override;
  void DoTabChanged() override;
  bool CanFocusOnClick() override;
  void ChangeActivePage(TcxTabSheet* APage);
  void InsertPage(TcxTabSheet* APage);
  void RemovePage(TcxTabSheet* APage);
  void UpdateTab(TcxTabSheet* APage);
  void UpdateTabs();
  void Loaded() override;
  void SetChildOrder(TComponent* Child, int Order) override;
  void ShowControl(TControl* AControl) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void DoAddDockClient(TControl* Client, const TRect& ARect) override;
  void DoRemoveDockClient(TControl* Client) override;

 public:
  void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) override;

 private:
  void CMDockClient(TMessage& Message);
  void CMUnDockClient(TMessage& Message);
  void CMDockNotification(TMessage& Message);
  // The docked control of the page at a point's tab, or null.
  TControl* DockedControlAt(int X, int Y);
  TControl* GetDockClientFromPage(TcxTabSheet* APage);
  // The page a docked client sits on, or null.
  TcxTabSheet* GetPageFromClient(TControl* Client);

  TcxTabSheet* activePage_ = nullptr;
  bool focusable_ = true;
  TList pages_;
  bool addingPage_ = false;
  TcxTabSheet* newDockSheet_ = nullptr;
  TcxTabSheet* undockingPage_ = nullptr;
};

class TcxTabSheet : public TCustomControl {
  BRI_CLASS(TcxTabSheet, TCustomControl)
 public:
  explicit TcxTabSheet(TComponent* AOwner);
  ~TcxTabSheet() override;
  void BeforeDestruction() override;

  bool Highlighted() const { return highlighted_; }
  void SetHighlighted(bool Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  TcxPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TcxPageControl* Value);
  int PageIndex() const;
  void SetPageIndex(int Value);
  TcxTab* Tab() const { return tab_; }
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool Value);
  int TabVisibleIndex() const;
  TNotifyEvent OnHide;
  TNotifyEvent OnShow;

  void ReadState(TComponent* ReaderParent) override;
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TcxTabSheet>& p);

 protected:
  friend class TcxPageControl;
  virtual void DoHide();
  virtual void DoShow();
  virtual void EnabledChanged();
  virtual void ShowingChanged();
  virtual void TextChanged();
  void CreateParams(TCreateParams& Params) override;

 private:
  void WMEraseBkgnd(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  bool NativePainting() const;

  bool highlighted_ = false;
  int imageIndex_ = -1;
  TcxPageControl* pageControl_ = nullptr;
  TcxTab* tab_ = nullptr;
  bool tabVisible_ = true;
};

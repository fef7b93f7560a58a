// The owner-drawn tab control and the page control built on it: tabs of six shapes along
// any side of a card, one or more rows with the selected row in front, a scrolling single
// row with its scroll, close and menu buttons, hot tracking, accelerators, tab dragging,
// and pages that switch with their tabs.
#pragma once

#include "framed/rzcommon.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/imglist.h"

#include <vector>

// Splits a tab strip into plain records, layout, geometry, painting and input, all held together
// by one control. The records sit in a TRzTabDataList; layout gives them rectangles in its own
// coordinates, and geometry turns these into client rectangles, outlines and regions for drawing
// and hit testing. A dirty flag marks the layout as out of date, so a change to a record or
// setting has to raise it before positions can be relied on. Small child controls scroll, close
// and list the tabs. The page control puts a list of page windows beside the records and overrides
// the base hooks to keep the two in step.
class TTimer;
class TReader;
class TWriter;
class TPopupMenu;
class TMenuItem;
class TStringList;
class TStrings;
class TRzCustomTabControl;
class TRzPageControl;

// The enumerators are used further down without the name of their type, as in toLeft or htsTab, so
// a new one must not clash with a name in scope. Three of the types here already share the prefix
// ts.
BRI_ENUM(TRzTabStyle, tsSingleSlant, tsDoubleSlant, tsCutCorner, tsRoundCorners, tsBackSlant, tsSquareCorners)
BRI_ENUM(TRzTabOrientation, toTop, toLeft, toBottom, toRight)
BRI_ENUM(TRzTabSequence, tsStandard, tsReverse)
BRI_ENUM(TRzImagePosition, ipLeft, ipTop, ipRight, ipBottom, ipBack, ipStretch)
BRI_ENUM(TRzHorizontalAlignment, haLeft, haCenter, haRight)
BRI_ENUM(TRzVerticalAlignment, vaTop, vaCenter, vaBottom)
BRI_ENUM(TRzTabHotTrackStyle, htsTab, htsText, htsTabBar)
BRI_ENUM(TRzTabHotTrackColorSource, htcsTabColor, htcsHotTrackColorProp)
BRI_ENUM(TRzTextStyle, tsHotTrack, tsSelected, tsUnselected, tsDisabled)

BRI_EXCEPTION(ERzTabControlError, Exception)

// The library's messages.
extern const char* const sRzIncorrectNumberOfPoints;  // "Incorrect number of points in tab shape"
extern const char* const sRzCacheCapacity;            // "Capacity must be -1 (to cache all regions) or > 0"
extern const char* const sRzSaveDCError;              // "Error saving device context"
extern const char* const sRzCreateRegionError;        // "Error creating region"
// Contains a %d, so it has to be formatted with the rejected index before it is shown.
extern const char* const sRzPageIndexOutOfRange;      // "%d is an invalid PageIndex value. ..."
extern const char* const sRzPageVisible;              // "You cannot change the Visible property of a page"

using TRzTabChangingEvent = TEvent<void(TObject* Sender, int NewIndex, bool& AllowChange)>;
using TRzTabCloseEvent = TEvent<void(TObject* Sender, bool& AllowClose)>;
using TRzGetTextColorEvent =
    TEvent<void(TObject* Sender, int ATabIndex, TRzTextStyle AStyle, TColor& AColor, bool& Handled)>;
using TRzPaintBackgroundEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool& Handled)>;
using TRzPaintCardBackgroundEvent =
    TEvent<void(TObject* Sender, TCanvas* ACanvas, int ARow, const TRect& ARect, bool& Handled)>;
using TRzPaintTabBackgroundEvent =
    TEvent<void(TObject* Sender, TCanvas* ACanvas, int ATabIndex, const TRect& ARect, bool& Handled)>;
using TRzTabDragEvent = TEvent<void(TObject* Sender, int TabIndex, bool& AllowDrag)>;
using TRzTabOrderChangeEvent = TEvent<void(TObject* Sender, int OldIndex, int NewIndex)>;

// ---------------------------------------------------------------------------------
// Tab data

class TRzTabData : public TPersistent {
  BRI_CLASS(TRzTabData, TPersistent)
 public:
  TRzTabData() = default;
  void Assign(TPersistent* Source) override;

  // These are plain public fields. Writing one tells the control nothing, so whoever changes a
  // record also has to ask for a new layout or a repaint.
  AnsiString Caption;
  TColor Color = clBtnFace;
  // Kept apart from ImageIndex, so a disabled tab can have a picture of its own. Both start at -1,
  // which is no position in an image list.
  int DisabledIndex = -1;
  bool Enabled = true;
  AnsiString Hint;
  int ImageIndex = -1;
  TRect RawRect;  // layout coordinates
  bool Visible = true;
  // Counts from 0 while the control's RowCount counts from 1, so with RowCount 1 the row is 0.
  int Row = 0;
};

// Holds its records by pointer and frees a record that is replaced. A record therefore has to come
// from new and must not sit in two lists; use Assign() to copy between lists rather than sharing
// pointers.
class TRzTabDataList : public TPersistent {
  BRI_CLASS(TRzTabDataList, TPersistent)
 public:
  TRzTabDataList() = default;
  ~TRzTabDataList() override;
  void Assign(TPersistent* Source) override;

  virtual int Count() const { return static_cast<int>(items_.size()); }
  // EListError outside the list.
  virtual TRzTabData* Items(int Index) const;
  // Frees the record that was at Index.
  virtual void SetItems(int Index, TRzTabData* Data);
  void Add(TRzTabData* Data);
  void Clear();

 private:
  std::vector<TRzTabData*> items_;
};

// The tab and caption colours; a change repaints the tabs.
class TRzTabColors : public TPersistent {
  BRI_CLASS(TRzTabColors, TPersistent)
 public:
  // Control may be null, which allows a set of colours that belongs to no control, for example as
  // a source for Assign(). Code that reaches for control_ has to allow for that.
  explicit TRzTabColors(TRzCustomTabControl* Control = nullptr) : control_(Control) {}
  void Assign(TPersistent* Source) override;
  TColor HighlightBar() const { return highlightBar_; }
  virtual void SetHighlightBar(TColor v);
  TColor Shadow() const { return shadow_; }
  virtual void SetShadow(TColor v);
  TColor Unselected() const { return unselected_; }
  virtual void SetUnselected(TColor v);
  static void Publish(TPublisher<TRzTabColors>& p);

 private:
  void Changed();
  TRzCustomTabControl* control_;
  TColor highlightBar_ = clHighlight;
  TColor shadow_ = clBtnFace;
  TColor unselected_ = clWindow;
};

// Follows the same pattern as TRzTabColors, with one colour for each of three text states.
// Selected and unselected both start as clBtnText, so they look alike until one is set. The
// hot-track text style has no colour here; the control keeps that one itself.
class TRzTextColors : public TPersistent {
  BRI_CLASS(TRzTextColors, TPersistent)
 public:
  explicit TRzTextColors(TRzCustomTabControl* Control = nullptr) : control_(Control) {}
  void Assign(TPersistent* Source) override;
  TColor Disabled() const { return disabled_; }
  virtual void SetDisabled(TColor v);
  TColor Selected() const { return selected_; }
  virtual void SetSelected(TColor v);
  TColor Unselected() const { return unselected_; }
  virtual void SetUnselected(TColor v);
  static void Publish(TPublisher<TRzTextColors>& p);

 private:
  void Changed();
  TRzCustomTabControl* control_;
  TColor disabled_ = clGrayText;
  TColor selected_ = clBtnText;
  TColor unselected_ = clBtnText;
};

// ---------------------------------------------------------------------------------
// Region cache: the polygon regions of recently drawn tabs, by client rectangle.

class TRzTabRegionCacheItem : public TObject {
  BRI_CLASS(TRzTabRegionCacheItem, TObject)
 public:
  TRzTabRegionCacheItem() = default;
  ~TRzTabRegionCacheItem() override;
  // Both corners at -1 make an empty rectangle outside the client area, so a fresh item does not
  // match the rectangle of a drawn tab.
  TRect TabRect{-1, -1, -1, -1};
  HRGN TabRegion() const { return region_; }
  // A region is a GDI object that has to be deleted exactly once. The handle is private for that
  // reason: it changes through this setter, and TabRegion() merely lends it.
  virtual void SetTabRegion(HRGN Region);

 private:
  HRGN region_ = nullptr;
};

// Looks regions up by rectangle alone. A change of tab shape that leaves the rectangles as they
// were therefore needs Clear(), or the lookup would return the old outline.
class TRzTabRegionCache : public TObject {
  BRI_CLASS(TRzTabRegionCache, TObject)
 public:
  TRzTabRegionCache() = default;
  ~TRzTabRegionCache() override;
  // Being const, it cannot reorder the items, so a hit does not make an entry more recent; the
  // order is that of adding. The handle stays the cache's property and must not be kept across
  // Clear() or a later Add(), which may drop it.
  HRGN Find(const TRect& Rect) const;
  // The cache owns Region from now on, unless an item of that rectangle exists already.
  void Add(const TRect& Rect, HRGN Region);
  void Clear();
  int Capacity() const { return capacity_; }
  // The capacity is either -1, for no limit, or a number above 0; the message sRzCacheCapacity
  // states the same rule. Zero is not a way to switch the cache off.
  void SetCapacity(int Value);
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  // The oldest entries are at the back of the list, so that is the end to cut. A capacity of -1
  // must not be compared as a count, since even an empty list, with 0 entries, is larger than -1.
  void Trim();
  std::vector<TRzTabRegionCacheItem*> items_;  // most recent first
  int capacity_ = 1;
};

// ---------------------------------------------------------------------------------
// The tab control

class TRzTabScroller;
class TRzTabControlCloseButton;
class TRzActiveTabCloseButton;
class TRzTabMenuButton;

class TRzCustomTabControl : public TCustomControl, public TRzAboutProperty {
  BRI_CLASS(TRzCustomTabControl, TCustomControl)
 public:
  explicit TRzCustomTabControl(TComponent* AOwner);
  ~TRzCustomTabControl() override;
  // Runs before the destructors, while the object is still whole and virtual calls still reach the
  // descendant's versions.
  void BeforeDestruction() override;
  void Dispatch(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // --- Model
  TRzTabDataList* TabData() const { return tabs_; }
  // Counts hidden tabs too, because being hidden is just a flag in the record. With 5 records of
  // which 2 are hidden it returns 5, so a loop over the tabs has to test Visible itself.
  int TabCount() const { return tabs_->Count(); }
  bool CanChange(int Index);
  int FirstVisibleTab() const;
  int LastVisibleTab() const;
  int StyleMargin() const;

  // Virtual operations in their order.
  virtual void DoChanging(int NewIndex, bool& AllowChange);
  // Handled comes before Color here, while OnGetTextColor takes the colour first and the flag
  // last. Keep an eye on the order when passing them on.
  virtual void DoGetTextColor(int TabIndex, TRzTextStyle Style, bool& Handled, TColor& Color);
  virtual void InvalidateLayout();
  virtual void DoTabClick();
  virtual void RepaintTabs();
  // Handled travels in and out, so the caller must set it before the call. The three background
  // hooks share this form and differ in what they identify: nothing for the strip, a row for the
  // card, an index for a tab.
  virtual void DoPaintBackground(TCanvas* Canvas, const TRect& Rect, bool& Handled);
  virtual void DoPaintCardBackground(TCanvas* Canvas, int Row, const TRect& Rect, bool& Handled);
  virtual void DoPaintTabBackground(TCanvas* Canvas, int TabIndex, const TRect& Rect, bool& Handled);
  virtual void DrawDragIndicator(const TRect& Rect);
  // Does nothing at this level, like MoveActiveTab(), HideAllTabs() and ShowAllTabs(): the base
  // class knows tab records but no pages. TRzPageControl supplies the real versions.
  virtual void CloseActiveTab() {}
  virtual void MoveActiveTab(int /*NewIndex*/) {}
  virtual bool IsUpdating() { return false; }

  bool AlignTabs() const { return alignTabs_; }
  virtual void SetAlignTabs(bool v);
  bool AllowTabDragging() const { return allowTabDragging_; }
  // Just stores the flag, which then counts from the next time it is read. The setters for the
  // drag indicator's colour and the sorted menu work the same way, so none of the three causes a
  // repaint.
  void SetAllowTabDragging(bool v) { allowTabDragging_ = v; }
  TColor BackgroundColor() const { return backgroundColor_; }
  virtual void SetBackgroundColor(TColor v);
  bool BoldCurrentTab() const { return boldCurrentTab_; }
  virtual void SetBoldCurrentTab(bool v);
  TColor ButtonColor() const { return buttonColor_; }
  virtual void SetButtonColor(TColor v);
  bool LayoutDirty() const { return layoutDirty_; }
  virtual void SetLayoutDirty(bool v);
  bool ShowCard() const { return showCard_; }
  virtual void SetShowCard(bool v);
  bool ShowCardFrame() const { return showCardFrame_; }
  virtual void SetShowCardFrame(bool v);
  bool ShowFullFrame() const { return showFullFrame_; }
  virtual void SetShowFullFrame(bool v);
  bool ShowCloseButton() const { return showCloseButton_; }
  virtual void SetShowCloseButton(bool v);
  bool ShowCloseButtonOnActiveTab() const { return showCloseButtonOnActiveTab_; }
  virtual void SetShowCloseButtonOnActiveTab(bool v);
  bool ShowMenuButton() const { return showMenuButton_; }
  virtual void SetShowMenuButton(bool v);
  bool UseColoredTabs() const { return useColoredTabs_; }
  virtual void SetUseColoredTabs(bool v);
  int CutCornerSize() const { return cutCornerSize_; }
  virtual void SetCutCornerSize(int v);
  TColor FlatColor() const { return flatColor_; }
  virtual void SetFlatColor(TColor v);
  int FlatColorAdjustment() const { return flatColorAdjustment_; }
  virtual void SetFlatColorAdjustment(int v);
  TRzImagePosition ImagePosition() const { return imagePosition_; }
  virtual void SetImagePosition(TRzImagePosition v);
  TRzHorizontalAlignment ImageAlignment() const { return imageAlignment_; }
  virtual void SetImageAlignment(TRzHorizontalAlignment v);
  int ImageMargin() const { return imageMargin_; }
  virtual void SetImageMargin(int v);
  TRzVerticalAlignment ImageAlignmentVertical() const { return imageAlignmentVertical_; }
  virtual void SetImageAlignmentVertical(TRzVerticalAlignment v);
  bool HotTrack() const { return hotTrack_; }
  virtual void SetHotTrack(bool v);
  TColor HotTrackColor() const { return hotTrackColor_; }
  virtual void SetHotTrackColor(TColor v);
  TRzTabHotTrackColorSource HotTrackColorSource() const { return hotTrackColorSource_; }
  virtual void SetHotTrackColorSource(TRzTabHotTrackColorSource v);
  TRzHotTrackColorType HotTrackColorType() const { return hotTrackColorType_; }
  virtual void SetHotTrackColorType(TRzHotTrackColorType v);
  TRzTabHotTrackStyle HotTrackStyle() const { return hotTrackStyle_; }
  virtual void SetHotTrackStyle(TRzTabHotTrackStyle v);
  TCustomImageList* Images() const { return images_; }
  virtual void SetImages(TCustomImageList* v);
  int Margin() const { return margin_; }
  virtual void SetMargin(int v);
  bool MultiLine() const { return multiLine_; }
  virtual void SetMultiLine(bool v);
  bool ParentBackgroundColor() const { return parentBackgroundColor_; }
  virtual void SetParentBackgroundColor(bool v);
  int RowCount() const { return rowCount_; }
  // Stores the number without marking the layout dirty, so a caller that wants the tabs placed
  // anew has to request that separately.
  virtual void SetRowCount(int v) { rowCount_ = v; }
  int RowIndent() const { return rowIndent_; }
  virtual void SetRowIndent(int v);
  int RowOverlap() const { return rowOverlap_; }
  virtual void SetRowOverlap(int v);
  bool ShowFocusRect() const { return showFocusRect_; }
  virtual void SetShowFocusRect(bool v);
  bool ShowShadow() const { return showShadow_; }
  virtual void SetShowShadow(bool v);
  bool SoftCorners() const { return softCorners_; }
  virtual void SetSoftCorners(bool v);
  int TabOverlap() const { return tabOverlap_; }
  virtual void SetTabOverlap(int v);
  TOrientation TextOrientation() const { return textOrientation_; }
  virtual void SetTextOrientation(TOrientation v);
  TRzTabColors* TabColors() const { return tabColors_; }
  virtual void SetTabColors(TRzTabColors* v);
  int TabHeight() const { return tabHeight_; }
  virtual void SetTabHeight(int v);
  bool TabHints() const { return tabHints_; }
  virtual void SetTabHints(bool v);
  int TabIndex() const { return tabIndex_; }
  virtual void SetTabIndex(int v);
  TRzTabOrientation TabOrientation() const { return tabOrientation_; }
  virtual void SetTabOrientation(TRzTabOrientation v);
  int RegionCacheCapacity() const { return regionCacheCapacity_; }
  virtual void SetRegionCacheCapacity(int v);
  TRzTabSequence TabSequence() const { return tabSequence_; }
  virtual void SetTabSequence(TRzTabSequence v);
  TRzTabStyle TabStyle() const { return tabStyle_; }
  virtual void SetTabStyle(TRzTabStyle v);
  int TabWidth() const { return tabWidth_; }
  virtual void SetTabWidth(int v);
  TRzTextColors* TextColors() const { return textColors_; }
  virtual void SetTextColors(TRzTextColors* v);
  TRzHorizontalAlignment TextAlignment() const { return textAlignment_; }
  virtual void SetTextAlignment(TRzHorizontalAlignment v);
  TRzVerticalAlignment TextAlignmentVertical() const { return textAlignmentVertical_; }
  virtual void SetTextAlignmentVertical(TRzVerticalAlignment v);
  bool UseGradients() const { return useGradients_; }
  virtual void SetUseGradients(bool v);
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool v);
  virtual void DoChange();
  // The hint a tab shows while the mouse is over it.
  virtual AnsiString TabHint(int Index) { return tabs_->Items(Index)->Hint; }
  virtual void HideAllTabs() {}
  virtual void ShowAllTabs() {}

  TColor DragIndicatorColor() const { return dragIndicatorColor_; }
  void SetDragIndicatorColor(TColor v) { dragIndicatorColor_ = v; }
  bool SortTabMenu() const { return sortTabMenu_; }
  void SetSortTabMenu(bool v) { sortTabMenu_ = v; }

  // Notifications dispatched by number.
  void DoTabOrderChange(int OldIndex, int NewIndex);
  bool CanDragTab(int TabIndex);
  virtual void DoPageChange();
  bool CanClose();

  // State
  int FixedDimension() const { return fixedDimension_; }
  int FirstShownTab() const { return firstShownTab_; }
  bool ScrollNeeded() const { return scrollNeeded_; }
  int HotTab() const { return hotTab_; }
  bool HotOnlyRepaint() const { return hotOnlyRepaint_; }
  // Starts at 0, which is also the index of the first tab. The value alone therefore does not
  // prove that a tab was pressed, unlike HotTab(), whose starting value of -1 stands outside the
  // list.
  int MouseDownTab() const { return mouseDownTab_; }
  TRect PageRect() const { return pageRect_; }
  TFont* TabFont() const { return tabFont_; }
  TBitmap* BackBuffer() const { return buffer_; }
  TRzTabRegionCache* RegionCache() const { return regionCache_; }
  // This and the three button accessors after it return null as long as the button does not exist,
  // which is the state a control starts in. Test the result before using it.
  TRzTabScroller* Scroller() const { return scroller_; }
  TRzTabControlCloseButton* CloseButton() const { return closeButton_; }
  TRzActiveTabCloseButton* ActiveTabCloseButton() const { return activeCloseButton_; }
  TRzTabMenuButton* MenuButton() const { return menuButton_; }
  bool DragIndicatorShown() const { return dragIndicatorShown_; }
  TRect DragIndicatorRect() const { return dragIndicatorRect_; }
  TTimer* DragScrollTimer() const { return dragScrollTimer_; }
  bool HotTrackTimerRunning() const { return hotTimerRunning_; }

  // --- Layout
  void UpdateLayout();
  void CalcTabLayout();
  bool TabInView(int Tab);
  void ScrollTabs(bool Forward);
  int ScrollOffset() const;
  TSize TextExtent(const AnsiString& Text, bool Horizontal);
  void SplitCaption(const AnsiString& Caption, std::vector<AnsiString>& Lines);
  TSize BaseTextSize(TFont* Font);
  // Follow it with RestoreTabFont(). A device context must not be left holding this font, as GDI
  // cannot properly delete a font that is still selected.
  void SelectTabFont();
  void RestoreTabFont();
  void MoveRowToFront(int Tab);
  // True for the left and right sides, where the strip runs from top to bottom and the length of a
  // tab lies along Y instead of X.
  bool VerticalTabs() const { return tabOrientation_ == toLeft || tabOrientation_ == toRight; }
  bool TextAndTabsAgree() const;
  int TabOverlapFor(int X) const;
  TRect ClientArea();
  int TabAreaThickness() const;
  TRect TabAreaRect() const;
  int TabAreaLength() const;
  int ScrollButtonBase();
  int ScrollButtonLength();
  int ScrollButtonThickness();
  int CloseButtonLength();
  int MenuButtonLength();
  int InViewRoom();

  // --- Geometry
  TPoint LogicalToClient(const TPoint& P) const;
  TRect LogicalRectToClient(const TRect& R) const;
  TRect RawTabRect(int Index) const;
  TRect TabRect(int Index) const;
  TRect CardRect(int Row);
  TRect PageArea();
  std::vector<TPoint> TabShapePoints(int Index) const;
  std::vector<TPoint> TabClientPoints(int Index) const;
  // ClientRect is the same kind of key the region cache uses. A region held by the cache belongs
  // to it, so a caller must not delete the handle it gets.
  HRGN TabRegion(int Index, const TRect& ClientRect);
  int TabAtPos(int X, int Y);

  // --- Interaction
  void CloseTab();
  void CloseTabClick(TObject* Sender);
  void ScrollForwardClick(TObject* Sender);
  void ScrollBackClick(TObject* Sender);
  // Where the drag indicator goes for tab i (client coordinates).
  TRect DragIndicatorRectFor(int Index);

  // --- Buttons
  void PositionButtons();
  // The shared face of the small buttons.
  void PaintButtonFace(TCanvas* Canvas, TRect Rect, bool Enabled, TColor FrameColor, bool Hot, bool Pressed);
  // Worked out anew on every call from the two stored settings, so there is no cached colour to
  // refresh when either of them changes.
  TColor AdjustedFlatColor() const { return ShiftColorLightness(flatColor_, flatColorAdjustment_); }
  // Half is 0 or 1, in the numbering of TRzTabScroller::HalfRect().
  bool ScrollHalfEnabled(int Half);
  // The active-tab close button's place for the selected tab's content rectangle.
  TRect ActiveCloseButtonBounds(const TRect& Content);

  // Events
  TRzTabChangingEvent OnChanging;
  TNotifyEvent OnChange;
  TNotifyEvent OnPageChange;
  TNotifyEvent OnTabClick;
  TRzTabCloseEvent OnClose;
  TRzGetTextColorEvent OnGetTextColor;
  TRzPaintBackgroundEvent OnPaintBackground;
  TRzPaintCardBackgroundEvent OnPaintCardBackground;
  TRzPaintTabBackgroundEvent OnPaintTabBackground;
  TRzTabDragEvent OnTabDragging;
  TRzTabOrderChangeEvent OnTabOrderChange;
  TNotifyEvent OnScrolledTabs;
  TNotifyEvent OnAlignControls;

 protected:
  // The framework calls this before the window exists, and again whenever the window is recreated,
  // so it must not use the handle or assume it runs once.
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  // Narrows the rectangle in which the framework aligns child controls. A change in the strip's
  // thickness changes the result, so the children have to be realigned afterwards.
  void AdjustClientRect(TRect& Rect) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, int X, int Y) override;

  // The message handlers are not virtual. A descendant that wants to treat a message differently
  // has to override Dispatch(); a method of the same name merely hides this one.
  void WMEraseBkgnd(TMessage& M);
  // The answer tells Windows which keys the control wants for itself. Without a claim on the arrow
  // keys, a dialog would use them to move the focus and KeyDown() would not see them.
  void WMGetDlgCode(TMessage& M);
  void WMSize(TMessage& M);
  void WMSetFocus(TMessage& M);
  void WMKillFocus(TMessage& M);
  void WMTimer(TMessage& M);
  void CMColorChanged(TMessage& M);
  void CMParentColorChanged(TMessage& M);
  void CMFontChanged(TMessage& M);
  // The framework offers accelerator characters to the controls of a form whether or not they have
  // the focus, so this must react just to a character that belongs to one of its own tabs.
  void CMDialogChar(TMessage& M);
  // At design time a nonzero result sends the mouse to the control instead of the designer, which
  // is what lets a click switch tabs there.
  void CMDesignHitTest(TMessage& M);

  // Painting
  void PaintTabs();
  void PaintCard(int Row);
  void PaintTab(int Index);
  void PaintTabBackground(int Index, const TRect& Rect);
  void PaintTabContent(int Index, const TRect& Rect);
  TRect TabContentRect(int Index, const TRect& Rect);
  // Origin is a reference, so the call can move it on, and the next line of a split caption can
  // start from there.
  void DrawTabText(const AnsiString& Line, TPoint& Origin, const TRect& Clip, TColor Color, bool Bold);
  void DrawCaption(int Index, TRect& TextRect, TColor Color);
  void DrawHotBar(int Index, bool Hot);
  void BuildTabOutline(int Index);
  void BuildCardOutline(int Row);
  // Takes no arguments: the outline comes to it through commands_, which BuildTabOutline() or
  // BuildCardOutline() has to fill first.
  void DrawOutline();
  void AddCommand(int Code) { commands_.push_back(Code); }
  void AddCommand(int Code, int X, int Y);
  // Unpacks the point, so AddCommand(Code, P) with P at (10, 4) is the same as AddCommand(Code,
  // 10, 4).
  void AddCommand(int Code, const TPoint& P) { AddCommand(Code, P.X, P.Y); }
  void AddShadow(const TPoint& TR, const TPoint& BR, const TPoint& BL);
  bool FocusCuesShown();
  bool AccelCuesShown();

  // Hot tracking
  void ReplaceHint(const AnsiString& Text);
  // Hot tracking has no timer object, in contrast to drag scrolling with its TTimer. The flag
  // hotTimerRunning_ is the record of whether it runs, so starting and stopping must keep that
  // flag true to the facts.
  void StartHotTimer();
  void StopHotTimer();
  void EndHotTracking();
  void InvalidateTabArea();

  bool changeAsked_ = false;

 private:
  friend class TRzTabScroller;
  friend class TRzTabMenuButton;
  friend class TRzActiveTabCloseButton;
  friend class TRzTabControlCloseButton;

  // Layout helpers
  TSize TabContentSize(int Index, const TSize& Base);
  TSize TabSizeFromContent(TSize Content) const;
  // Takes the base size and the two limits as arguments, as CountRows() and PlaceTabs() do. Their
  // results agree if the caller hands the same values to all three; measuring again in between
  // could give a row count that does not fit the placing.
  int TabLength(int Index, const TSize& Base, int MW, int MH, int Avail);
  int CountRows(const TSize& Base, int MW, int MH);
  void PlaceTabs(const TSize& Base, int MW, int MH);
  void JustifyRows();
  void ImagesChange(TObject* Sender);
  void DragScrollTimerExpired(TObject* Sender);
  // Must read exactly the kind of value that WriteFixedDimension() writes, because the two meet in
  // stored form files. Changing one alone makes existing forms unreadable.
  void ReadFixedDimension(TReader* Reader);
  void WriteFixedDimension(TWriter* Writer);
  // The small buttons keep a frame colour of their own, so a new colour in the control does not
  // reach them unless it is passed on.
  void PushFrameColor();
  // Takes the pointer field by reference, so it can fill in a field that is still null. T follows
  // from the field's type, which lets one template serve the different button classes.
  template <class T>
  T* EnsureButton(T*& Button);
  void EraseDragIndicator();

  TRzTabDataList* tabs_;
  TRzTabColors* tabColors_;
  TRzTextColors* textColors_;
  TFont* tabFont_;
  TBitmap* buffer_;
  TChangeLink* imageChangeLink_;
  TRzTabRegionCache* regionCache_;
  std::vector<int> lengths_;
  // Codes and coordinates share this one list of integers. A reader has to know from the code how
  // many numbers follow it; a wrong step would take a coordinate for a code.
  std::vector<int> commands_;
  std::vector<HFONT> fontStack_;
  std::vector<int> savedDCs_;
  TTimer* dragScrollTimer_ = nullptr;
  TRzTabScroller* scroller_ = nullptr;
  TRzTabControlCloseButton* closeButton_ = nullptr;
  TRzActiveTabCloseButton* activeCloseButton_ = nullptr;
  TRzTabMenuButton* menuButton_ = nullptr;

  bool alignTabs_ = false;
  bool allowTabDragging_ = false;
  TColor backgroundColor_ = clBtnFace;
  bool boldCurrentTab_ = false;
  TColor buttonColor_ = clBtnFace;
  int cutCornerSize_ = 6;
  TColor dragIndicatorColor_ = 5263440;
  TColor flatColor_ = clBtnShadow;
  int flatColorAdjustment_ = 0;
  bool hotTrack_ = true;
  TColor hotTrackColor_ = 1350640;
  TRzTabHotTrackColorSource hotTrackColorSource_ = htcsTabColor;
  TRzHotTrackColorType hotTrackColorType_ = htctActual;
  TRzTabHotTrackStyle hotTrackStyle_ = htsTab;
  TRzHorizontalAlignment imageAlignment_ = haCenter;
  TRzVerticalAlignment imageAlignmentVertical_ = vaCenter;
  int imageMargin_ = 2;
  TRzImagePosition imagePosition_ = ipLeft;
  // Starts as null and points to a component that others may free, so it needs a test before use
  // and has to be dropped when Notification() reports that the list is going away.
  TCustomImageList* images_ = nullptr;
  int margin_ = 0;
  bool multiLine_ = false;
  bool parentBackgroundColor_ = true;
  int rowIndent_ = 5;
  int rowOverlap_ = 5;
  bool showCardFrame_ = true;
  bool showCloseButton_ = false;
  bool showCloseButtonOnActiveTab_ = false;
  bool showMenuButton_ = false;
  bool showFocusRect_ = true;
  bool showFullFrame_ = true;
  bool showShadow_ = true;
  bool softCorners_ = false;
  bool sortTabMenu_ = true;
  int tabHeight_ = 0;
  bool tabHints_ = false;
  int tabIndex_ = -1;
  TRzTabOrientation tabOrientation_ = toTop;
  int tabOverlap_ = -1;
  TRzTabSequence tabSequence_ = tsStandard;
  TRzTabStyle tabStyle_ = tsSingleSlant;
  int tabWidth_ = 0;
  TRzHorizontalAlignment textAlignment_ = haCenter;
  TRzVerticalAlignment textAlignmentVertical_ = vaCenter;
  TOrientation textOrientation_ = orHorizontal;
  bool transparent_ = false;
  bool useColoredTabs_ = false;
  bool useGradients_ = true;

  int fixedDimension_ = 0;
  bool showCard_ = true;
  int rowCount_ = 1;
  // The same setting also lives in the cache object as capacity_. Both start at 1, and a change
  // has to go to both to keep them equal.
  int regionCacheCapacity_ = 1;
  int firstShownTab_ = 0;
  bool scrollNeeded_ = false;
  int hotTab_ = -1;
  bool layoutDirty_ = true;
  bool hotOnlyRepaint_ = false;
  int initialTabIndex_ = 0;
  AnsiString savedHint_;
  TRect pageRect_;
  int mouseDownTab_ = 0;
  bool painted_ = false;
  bool destroying_ = false;
  bool hotTimerRunning_ = false;
  // Needed beside savedHint_ because an empty saved hint is a valid one. Without the flag,
  // "nothing saved" and "the hint was empty" would look the same.
  bool hintReplaced_ = false;
  // Starts at 0, a valid tab index, so it says nothing about whether a drag is going on.
  int dragOverTab_ = 0;
  bool dragIndicatorShown_ = false;
  // Has meaning while dragIndicatorShown_ is true. The place has to be remembered, since erasing
  // must hit the spot where the mark was drawn even if the pointer has moved on.
  TRect dragIndicatorRect_;
};

// ---------------------------------------------------------------------------------
// The small buttons of the strip

// The press and hover state the strip's buttons share.
struct TRzTabButtonState {
  // Tracking and Pressed are two flags because they part ways during a drag. Press inside the
  // button and both are true; drag out with the button held and Pressed turns false while Tracking
  // stays; drag back and Pressed returns.
  bool Tracking = false, Pressed = false, Hot = false;
  // CM_MOUSEENTER and CM_MOUSELEAVE set the hot look; false for other messages.
  bool HoverMessage(TControl* Button, const TMessage& M);
  // While held, the pressed look follows whether the pointer is in Area; otherwise a
  // button that is not hot yet checks whether the pointer is over it.
  void Move(TControl* Button, const TRect& Area, int X, int Y);
};

// A single window that acts as two buttons. Position decides which half is meant, so the shared
// press and hover state is completed by two half numbers, one for the press and one for the hover.
class TRzTabScroller : public TCustomControl {
  BRI_CLASS(TRzTabScroller, TCustomControl)
 public:
  explicit TRzTabScroller(TComponent* AOwner);
  ~TRzTabScroller() override;
  void Dispatch(TMessage& Message) override;
  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor v);
  TOrientation Orientation() const { return orientation_; }
  virtual void SetOrientation(TOrientation v);
  int InitialDelay() const { return initialDelay_; }
  // Stores the value and leaves the timer alone, so a repeat that is already running keeps its
  // present interval. The same holds for SetRepeatDelay().
  void SetInitialDelay(int v) { initialDelay_ = v; }
  int RepeatDelay() const { return repeatDelay_; }
  void SetRepeatDelay(int v) { repeatDelay_ = v; }
  bool Pressed() const { return state_.Pressed; }
  // Has meaning together with Pressed(). Its starting value 0 is also the number of the first
  // half, while HotHalf() starts at -1 for neither.
  int PressedHalf() const { return pressedHalf_; }
  bool Hot() const { return state_.Hot; }
  int HotHalf() const { return hotHalf_; }
  TTimer* RepeatTimer() const { return timer_; }
  // The rectangle of half 0 or 1 (for drawing they share the middle line).
  TRect HalfRect(int Half, bool ForDrawing);
  TNotifyEvent OnUpRightClick;
  TNotifyEvent OnDownLeftClick;
  static void Publish(TPublisher<TRzTabScroller>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  int HalfAt(int X, int Y);
  // Has no parameter, so the half to report must already be in the object's state when it is
  // called, both from the first press and from the repeat timer.
  void FireHalf();
  void TimerExpired(TObject* Sender);
  // The scroller keeps no pointer to its tab control as a field, so there is none that could go
  // stale when the button is moved to another parent.
  TRzCustomTabControl* TabControl() const;
  TColor frameColor_ = clBtnShadow;
  TOrientation orientation_ = orHorizontal;
  TRzTabButtonState state_;
  int hotHalf_ = -1, pressedHalf_ = 0;
  TTimer* timer_ = nullptr;
  int initialDelay_ = 400, repeatDelay_ = 100;
};

class TRzTabControlCloseButton : public TCustomControl {
  BRI_CLASS(TRzTabControlCloseButton, TCustomControl)
 public:
  explicit TRzTabControlCloseButton(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor v);
  bool Pressed() const { return state_.Pressed; }
  bool Hot() const { return state_.Hot; }
  TNotifyEvent OnClose;
  static void Publish(TPublisher<TRzTabControlCloseButton>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // What a completed press does.
  virtual void Release();
  TRzCustomTabControl* TabControl() const;
  TColor frameColor_ = clBtnShadow;
  TRzTabButtonState state_;
};

// A graphic control has no window of its own: its parent draws it and passes it the mouse. That is
// why it cannot derive from TRzTabControlCloseButton, which is a windowed control, and repeats its
// members instead.
class TRzActiveTabCloseButton : public TGraphicControl {
  BRI_CLASS(TRzActiveTabCloseButton, TGraphicControl)
 public:
  explicit TRzActiveTabCloseButton(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor v);
  bool Pressed() const { return state_.Pressed; }
  bool Hot() const { return state_.Hot; }
  TNotifyEvent OnClose;
  static void Publish(TPublisher<TRzActiveTabCloseButton>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  TRzCustomTabControl* TabControl() const;
  TColor frameColor_ = clBtnShadow;
  TRzTabButtonState state_;
};

// Takes over the press and hover handling of the close button and changes what is painted and what
// a completed press does. A change to the inherited mouse methods therefore affects this button
// too. OnClose is inherited as well, beside the button's own OnDisplayMenu.
class TRzTabMenuButton : public TRzTabControlCloseButton {
  BRI_CLASS(TRzTabMenuButton, TRzTabControlCloseButton)
 public:
  explicit TRzTabMenuButton(TComponent* AOwner);
  ~TRzTabMenuButton() override;
  TPopupMenu* Menu() const { return menu_; }
  // Fills the menu with the visible tabs (what a release over the button shows).
  void BuildMenu();
  // The popup point in the button's coordinates and whether the menu aligns right.
  TPoint PopupPoint(bool& AlignRight);
  TNotifyEvent OnDisplayMenu;
  static void Publish(TPublisher<TRzTabMenuButton>& p);

 protected:
  void Paint() override;
  void Release() override;

 private:
  // Sender is the sole clue to the chosen tab, so the menu item has to carry its tab. Its place in
  // the menu will not do: with sorting on, tabs named Zoom and Edit appear as Edit, Zoom, and the
  // first entry is tab 1.
  void ItemClick(TObject* Sender);
  TPopupMenu* menu_;
};

// ---------------------------------------------------------------------------------
// Pages

class TRzTabSheet : public TCustomControl {
  BRI_CLASS(TRzTabSheet, TCustomControl)
 public:
  explicit TRzTabSheet(TComponent* AOwner);
  ~TRzTabSheet() override;
  void BeforeDestruction() override;
  void Dispatch(TMessage& Message) override;
  void SetParentComponent(TComponent* Value) override;
  // Tells the streaming system that the page belongs under a parent component.
  // GetParentComponent() names that parent when saving, and SetParentComponent() restores the link
  // when loading.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;

  virtual TColor GetColor() { return Color(); }
  virtual void SetPageColor(TColor v);
  int DisabledIndex() const { return disabledIndex_; }
  virtual void SetDisabledIndex(int v);
  int ImageIndex() const { return imageIndex_; }
  virtual void SetImageIndex(int v);
  TRzPageControl* PageControl() const { return pageControl_; }
  virtual void SetPageControl(TRzPageControl* v);
  // There is no field behind it: the index follows from the page's place in the page control's
  // list. It can change when other pages are added, moved or removed, so do not store it.
  virtual int PageIndex();
  virtual void SetPageIndex(int v);
  bool TabEnabled() const { return tabEnabled_; }
  virtual void SetTabEnabled(bool v);
  virtual int TabIndex();
  bool TabVisible() const { return tabVisible_; }
  virtual void SetTabVisible(bool v);
  virtual bool GetVisible() { return Visible(); }
  // A page's visibility follows its tab; the page control switches it itself.
  [[noreturn]] virtual void SetVisible(bool v);
  // Fills a tab record from the page.
  void AssignTo(TPersistent* Dest) override;

  TRzPaintBackgroundEvent OnPaintBackground;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  static void Publish(TPublisher<TRzTabSheet>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  // The tab shows a caption held in its own record, not the page's text. A new text has to be
  // carried over to that record or the tab keeps the old one.
  void CMTextChanged(TMessage& M);
  void CMShowingChanged(TMessage& M);
  void WMEraseBkgnd(TMessage& M);

 private:
  friend class TRzPageControl;
  void Changed();
  // Null for a page that belongs to no page control, which is how a page starts out. Setters can
  // run in that state, so they have to test it before passing a change on.
  TRzPageControl* pageControl_ = nullptr;
  int disabledIndex_ = -1;
  int imageIndex_ = -1;
  bool tabEnabled_ = true;
  bool tabVisible_ = true;
};

// Adds real page windows to the tab strip. The pages are kept in pages_, while the base class goes
// on working with tab records, so an index from the strip should go through PageForTabIndex()
// before it is used as a page. The active page and the selected tab are stored separately, one
// here and one in the base class, and a change to either must bring the other along.
class TRzPageControl : public TRzCustomTabControl {
  BRI_CLASS(TRzPageControl, TRzCustomTabControl)
 public:
  explicit TRzPageControl(TComponent* AOwner);
  ~TRzPageControl() override;
  void BeforeDestruction() override;
  void Dispatch(TMessage& Message) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The streaming system saves the children in the order in which Proc receives them, and they are
  // created in that order on loading. This order therefore decides the order of the pages in a
  // reloaded form.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

  virtual TRzTabSheet* Pages(int Index) const;
  // Counts pages whose tabs are hidden as well, since TabVisible does not take a page out of the
  // list.
  virtual int PageCount() const { return static_cast<int>(pages_.size()); }
  TRzTabSheet* ActivePage() const { return activePage_; }
  virtual void SetActivePage(TRzTabSheet* v);
  virtual int ActivePageIndex();
  virtual void SetActivePageIndex(int v);
  bool SaveResources() const { return saveResources_; }
  virtual void SetSaveResources(bool v);
  TRzTabSheet* ActivePageDefault() const { return activePageDefault_; }
  // Not virtual, unlike SetActivePage(), so a descendant cannot intercept it.
  void SetActivePageDefault(TRzTabSheet* v);
  bool DblClickUndocks() const { return dblClickUndocks_; }
  void SetDblClickUndocks(bool v) { dblClickUndocks_ = v; }
  bool PageLoading() const { return loading_; }

  void SelectNextPage(bool GoForward);
  TRzTabSheet* FindNextPage(TRzTabSheet* Current, bool GoForward, bool CheckTabVisible);
  TRzTabSheet* PageForTabIndex(int Index);
  int IndexOfPage(TRzTabSheet* Page) const;

  void InvalidateLayout() override;
  void DoChanging(int NewIndex, bool& AllowChange) override;
  void DoPaintCardBackground(TCanvas* Canvas, int Row, const TRect& Rect, bool& Handled) override;
  void CloseActiveTab() override;
  void MoveActiveTab(int NewIndex) override;
  void HideAllTabs() override;
  void ShowAllTabs() override;
  void SetUseColoredTabs(bool v) override;
  void DoChange() override;
  void DoPageChange() override;
  AnsiString TabHint(int Index) override;

  static void Publish(TPublisher<TRzPageControl>& p);

  // Docking (with DockSite on): a control dropped here gets a page of its own; dragging
  // its tab drags it out again, a double click on the tab floats it (DblClickUndocks).
  void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  // InfluenceRect and CanDock are results: the rectangle is where the framework treats the pointer
  // as near enough to dock, and CanDock can turn the control away.
  void GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) override;
  // The control docked in the page under a tab, or null.
  TControl* DockClientOfTab(int X, int Y);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void SetChildOrder(TComponent* Child, int Order) override;
  // The framework calls this when a child must come into view, for instance to receive the focus.
  // A control on a page behind the active one can be seen just after its page has been brought
  // forward.
  void ShowControl(TControl* AControl) override;
  void DoAddDockClient(TControl* Client, const TRect& ARect) override;
  void DoRemoveDockClient(TControl* Client) override;
  // Arrives before the usual dialog treatment of the key, and also when the focus is in a control
  // on a page. That makes it the place to catch page-switching keys.
  void CMDialogKey(TMessage& M);
  // Hides the base method of the same name and does not override it; WMSetFocus() below does the
  // same. The base version runs if it is called by its qualified name or reached through the base
  // Dispatch().
  void CMColorChanged(TMessage& M);
  void WMSetFocus(TMessage& M);
  void CMDockClient(TMessage& M);
  void CMDockNotification(TMessage& M);
  void CMUnDockClient(TMessage& M);
  void WMLButtonDown(TMessage& M);

 private:
  // Pages need this access because InsertPage() and RemovePage() are private. From outside, a page
  // joins or leaves through its own SetPageControl(), which keeps its pointer and this list in
  // agreement.
  friend class TRzTabSheet;
  // The page of a control docked here; null for another control.
  TRzTabSheet* PageOfDockClient(TControl* Client);
  // A member and not a local variable, because docking arrives as separate calls such as
  // CMDockClient() and DoAddDockClient(), which have no parameter for the new page.
  TRzTabSheet* newDockSheet_ = nullptr;
  TRzTabSheet* undockingPage_ = nullptr;
  void InsertPage(TRzTabSheet* Page);
  void RemovePage(TRzTabSheet* Page);
  void MovePage(TRzTabSheet* Page, int NewIndex);
  void ChangeActivePage(TRzTabSheet* Page);

  // The order of this vector is the order of the pages. It holds plain pointers, so a page that is
  // being destroyed has to be taken out first.
  std::vector<TRzTabSheet*> pages_;
  TRzTabSheet* activePage_ = nullptr;
  // A second plain pointer to a page beside activePage_. When that page goes away both have to be
  // checked, since clearing one leaves the other dangling.
  TRzTabSheet* activePageDefault_ = nullptr;
  bool saveResources_ = false;
  bool dblClickUndocks_ = true;
  bool loading_ = false;
};

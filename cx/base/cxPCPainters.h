// The tab painters: classic three-dimensional tabs (themed where the look and feel wants
// the native style), push buttons, flat buttons and flat tabs, on a standard painter
// that measures tabs, lays out their content, and draws navigator buttons and the page
// frame.
#pragma once

#include "cx/base/cxPC.h"

#include <vector>

// clBtnFace made lighter by 20 on each channel, worked out at start-up.
TColor cxPCLightBtnFaceColor();

// Subclasses supply colours, frames and differing metrics through the virtual methods, while the
// base keeps the order of work. GetTabsContainerInfo lays out the navigator and reports the room
// for tabs. DrawTab then clips, lays out the content, draws it and adds the frame. Finished parts
// leave the clip region, and Paint fills the rest.
class TcxPCStandardPainter : public TcxPCCustomPainter {
  CX_PC_PAINTER_CLASS(TcxPCStandardPainter, TcxPCCustomPainter)
 public:
  explicit TcxPCStandardPainter(TcxCustomTabControl* AParent) : TcxPCCustomPainter(AParent) {}

  int GetTabNormalHeight() override;
  int GetTabNormalWidth(TcxTab* ATab) override;
  // The display area is the page frame area unless a painter overrides one of the two; an override
  // of GetPageFrameRect alone moves both.
  void GetDisplayRect(TRect& ARect) override { GetPageFrameRect(ARect); }
  void GetPageFrameRect(TRect& ARect) override;
  void GetGoDialogButtonBounds(TRect& ARect) override;
  void GetGoDialogPopupPosition(TSize ASize, TPoint& APoint) override;
  void GetMinTabVisiblePart(TPoint& APoint) override { APoint = TPoint(4, 4); }
  int GetMinTabNormalWidth() override;
  // The same part and state for each tab; a painter with themed drawing has to override this to
  // tell its tabs apart.
  void GetTabThemePartState(int /*AVisibleIndex*/, int& APart, int& AState) override {
    APart = 1;
    AState = 1;
  }
  void GetTabSpacing(TPoint& ASpacing) override;
  // Must run before buttons are hit-tested, drawn or asked for their bounds, since it fills
  // navigatorButtons_ and navigatorArea_. It has to run again when the size or the button set
  // changes.
  void GetTabsContainerInfo(TcxPCNavigatorButtons AButtons, TcxPCTabsContainerInfo& AInfo) override;
  bool GetNavigatorButtonAt(int X, int Y, TcxPCNavigatorButton& AButton) override;
  void Paint() override;
  void DrawNavigatorButtons() override;
  void DrawPageFrame() override;
  void DrawTabs() override;
  void RepaintNavigatorButton(TcxPCNavigatorButton AButton, TcxPCNavigatorButtonState AOldState) override;
  void RepaintTab(int AVisibleIndex, TcxPCTabNotification AKind) override;

  virtual void DrawTab(int AVisibleIndex);
  // Needs the list from CreateNavigatorButtons and the corner from CalculateNavigatorArea, so it
  // comes last of the three.
  virtual void CalculateNavigatorButtonBounds(TcxPCNavigatorButtons AButtons);
  virtual void CalculateNavigatorArea(TcxPCNavigatorButtons AButtons);
  // Measured along the tab line, also for vertical tabs, where it becomes the height of the area.
  virtual int GetNavigatorAreaWidth(TcxPCNavigatorButtons AButtons);
  // The depth across the line, used for both the area and the buttons, so that a button fills the
  // strip.
  virtual int GetNavigatorButtonHeight() { return 20; }
  virtual int GetNavigatorButtonWidth(TcxPCNavigatorButton AButton);
  virtual int GetMinTabHeight();
  virtual int GetTabFrameWidth();
  virtual int GetMinTabWidth() { return 42; }
  virtual void GetImageOffsets(int AVisibleIndex, TRect& AOffsets);
  // Moves the image alone: Y takes part in its vertical centring, while X is added after the
  // horizontal placing and leaves the text where it is.
  virtual void GetImageExtraOffsets(int /*AVisibleIndex*/, TPoint& AOffsets) { AOffsets = TPoint(0, 0); }
  virtual void GetTextOffsets(int AVisibleIndex, TRect& AOffsets);
  virtual TColor GetBackgroundColor();
  // Used for placing the content only. The normal widths add a fixed 6 of their own, so a larger
  // distance here leaves less room for the caption instead of widening the tab.
  virtual int GetImageTextDistance() { return 6; }
  // X is the space before the content and Y the space after it, both along the text.
  virtual void GetTextMargins(int AVisibleIndex, TPoint& AMargins);
  virtual TColor GetTabColor(int AVisibleIndex) = 0;
  virtual int GetTabStateKind() { return 2; }
  virtual void GetTabDrawRect(int AVisibleIndex, TRect& ARect, bool& AIntersect);
  virtual void GetShortTextMargins(int AVisibleIndex, TPoint& AMargins);
  virtual int GetTabContentHeight();
  virtual void PrepareTabContent(int AVisibleIndex, const TRect& AImageRect, const AnsiString& AText,
                                 const TRect& ATextRect);
  // Decides which row of offsets and margins a tab gets, so overriding it changes the layout as
  // well as the look.
  virtual bool IsTabActive(int AVisibleIndex);
  virtual void DrawNavigatorButton(TcxPCNavigatorButton AButton, const TRect& ARect);
  // Called last in DrawTab, over the finished content and still inside the tab's clip.
  virtual void DrawTabFrame(int AVisibleIndex) = 0;
  virtual void CreateNavigatorButtons(TcxPCNavigatorButtons AButtons);
  // Called only when IsNativePainting is true, and before the content is drawn.
  virtual void DrawNativeTab(int /*AVisibleIndex*/) {}

  // The content layout of a tab: where its image and its (cut) caption go.
  void CalculateTabContent(int AVisibleIndex, TRect& AImageRect, AnsiString& AText, TRect& ATextRect);
  // The caption cut to fit AWidth with the ellipsis when there is room for it; the
  // width of its display form in ADisplayWidth.
  AnsiString CutCaption(const AnsiString& ACaption, int AWidth, int& ADisplayWidth);
  struct TNavigatorButtonInfo {
    TcxPCNavigatorButton Kind;
    // Empty from CreateNavigatorButtons until the bounds are calculated; after that in the
    // control's coordinates.
    TRect Bounds;
  };
  // A reference to the live list, which the next layout clears and refills, so entries must not be
  // held across a call of GetTabsContainerInfo.
  const std::vector<TNavigatorButtonInfo>& NavigatorButtonInfos() const { return navigatorButtons_; }
  const TRect& NavigatorArea() const { return navigatorArea_; }

 protected:
  // Subscript for the metrics table of three rows, so a StandardStyle outside 0 to 2 would read
  // past its end.
  int StyleIndex() const { return PainterClass()->StandardStyle(); }
  bool TabsAreVertical() const { return Control()->TabsAreVertical(); }
  // A change of the selected tab: the tab that grew or shrank takes its rows area along.
  void RepaintSelectedTab(int AVisibleIndex);
  // The focus frame of the enabled TabIndex tab of a focused control, one pixel inside R.
  void DrawTabFocusRect(int AVisibleIndex, const TRect& R);
  // The navigator lies at the far end of the line.
  bool NavigatorAtFarEnd() const;
  // The control rectangle less the navigator strip of AWidth at its end of the line.
  TRect ControlRectLessNavigator(int AWidth) const;
  // AOffset counts from the corner of ARect. ASize is the short side of the arrow, and the long
  // side is 2 * ASize - 1, so size 5 gives 9.
  void DrawGlyph(TcxPCNavigatorButton AButton, const TRect& ARect, TPoint AOffset, int ASize, TColor AColor,
                 bool ADisabled);
  // The glyph of a button: 0 up, 1 down, 2 left, 3 right.
  int GlyphOf(TcxPCNavigatorButton AButton) const;

  // Kept in order along the line, which the calculation of the bounds depends on.
  std::vector<TNavigatorButtonInfo> navigatorButtons_;
  TRect navigatorArea_;
};

// Describes the class without needing a painter object. Nested TMeta types derive in step with the
// painters, so a subclass inherits each answer that it does not override.
struct TcxPCStandardPainter::TMeta : TcxPCCustomPainter::TMeta {
  TClass ClassType() const override { return TcxPCStandardPainter::StaticClass(); }
  bool IsStandardFamily() const override { return true; }
};

// Replaces most of the metrics and drawing steps of the standard painter and adds themed drawing.
// The background rendered for a paint is held in the private handles, so the painter owns device
// resources between the steps of that paint.
class TcxPCTabsPainter : public TcxPCStandardPainter {
  CX_PC_PAINTER_CLASS(TcxPCTabsPainter, TcxPCStandardPainter)
 public:
  explicit TcxPCTabsPainter(TcxCustomTabControl* AParent) : TcxPCStandardPainter(AParent) {}
  ~TcxPCTabsPainter() override;

  void GetTabCorrection(int AVisibleIndex, TRect& ACorrection) override;
  void GetDisplayRect(TRect& ARect) override;
  void GetPageFrameRect(TRect& ARect) override;
  void GetTabThemePartState(int AVisibleIndex, int& APart, int& AState) override;
  void GetTabsContainerInfo(TcxPCNavigatorButtons AButtons, TcxPCTabsContainerInfo& AInfo) override;
  // The answer steers the base class: when true, DrawTab calls DrawNativeTab, and
  // CalculateTabContent leaves its rectangles in the text's own orientation instead of mapping
  // them to the screen.
  bool IsNativePainting() override;
  void Paint() override;
  void DrawPageFrame() override;
  void DrawTabs() override;
  void RepaintTab(int AVisibleIndex, TcxPCTabNotification AKind) override;
  int GetNavigatorButtonHeight() override;
  int GetNavigatorButtonWidth(TcxPCNavigatorButton AButton) override;
  void DrawNavigatorButton(TcxPCNavigatorButton AButton, const TRect& ARect) override;
  void GetImageOffsets(int AVisibleIndex, TRect& AOffsets) override;
  void GetImageExtraOffsets(int AVisibleIndex, TPoint& AOffsets) override;
  void GetTextOffsets(int AVisibleIndex, TRect& AOffsets) override;
  void GetTextMargins(int AVisibleIndex, TPoint& AMargins) override;
  // Equal to the normal margins, so a caption that is too long gains no room and is cut at once.
  void GetShortTextMargins(int AVisibleIndex, TPoint& AMargins) override { GetTextMargins(AVisibleIndex, AMargins); }
  TColor GetTabColor(int AVisibleIndex) override;
  void GetTabDrawRect(int AVisibleIndex, TRect& ARect, bool& AIntersect) override;
  // Three pixels less than the base: a text height of 13 gives 18 instead of 21. The minimum
  // height still applies afterwards in GetTabNormalHeight.
  int GetTabContentHeight() override { return TcxPCStandardPainter::GetTabContentHeight() - 3; }
  void DrawTabFrame(int AVisibleIndex) override;
  void DrawNativeTab(int AVisibleIndex) override;

 private:
  // The page frame's pane and the parent's background, rendered once a paint.
  void RenderBackground();
  void FreeBackground();
  TRect NativeTabRect(int AVisibleIndex);
  HDC memoryDC_ = nullptr;
  // The bitmap that was in the memory DC before. GDI needs it selected back before
  // backgroundBitmap_ can be deleted, so it has to be kept as long as the DC.
  HBITMAP previousBitmap_ = nullptr;
  HBITMAP backgroundBitmap_ = nullptr;
};

struct TcxPCTabsPainter::TMeta : TcxPCStandardPainter::TMeta {
  CX_PC_PAINTER_META(TcxPCTabsPainter)
  TcxPCStyleID GetStyleID() const override { return 1; }
  AnsiString GetStyleName() const override;
  // Row 0 of the metrics table, for those getters that the painter leaves to the base.
  int StandardStyle() const override { return 0; }
  bool MatchesLookAndFeel(TcxLookAndFeel* ALookAndFeel) const override;
  bool IsDefaultForLookAndFeel(TcxLookAndFeel* ALookAndFeel) const override;
};

// Tabs as buttons: selected on release, several may be selected.
class TcxPCButtonedPainter : public TcxPCStandardPainter {
  CX_PC_PAINTER_CLASS(TcxPCButtonedPainter, TcxPCStandardPainter)
 public:
  explicit TcxPCButtonedPainter(TcxCustomTabControl* AParent) : TcxPCStandardPainter(AParent) {}
  TColor GetTabColor(int AVisibleIndex) override;
  // Overrides the plain comparison with TabIndex, because with several tabs selected one index
  // cannot tell which of them look active.
  bool IsTabActive(int AVisibleIndex) override;
  void GetPageFrameRect(TRect& ARect) override;
  void DrawPageFrame() override;

 protected:
  TRect TabFrameRect(int AVisibleIndex);
};

struct TcxPCButtonedPainter::TMeta : TcxPCStandardPainter::TMeta {
  TClass ClassType() const override { return TcxPCButtonedPainter::StaticClass(); }
  // Keeps CalculateTabContent from swapping the top and bottom offsets, so a button has the same
  // content placing on whichever side the tabs lie.
  bool MirrorsContentOffsets() const override { return false; }
  bool SupportsMultiSelect() const override { return true; }
  // Also makes CalculateTabContent shift the content of an active tab by one pixel, which gives
  // the pushed-in look.
  bool SelectsOnRelease() const override { return true; }
};

class TcxPCButtonsPainter : public TcxPCButtonedPainter {
  CX_PC_PAINTER_CLASS(TcxPCButtonsPainter, TcxPCButtonedPainter)
 public:
  explicit TcxPCButtonsPainter(TcxCustomTabControl* AParent) : TcxPCButtonedPainter(AParent) {}
  bool IsTabActive(int AVisibleIndex) override;
  void GetTextMargins(int AVisibleIndex, TPoint& AMargins) override;
  // Both kinds of margins come from one method, so a change to GetTextMargins also covers captions
  // that have to be cut.
  void GetShortTextMargins(int AVisibleIndex, TPoint& AMargins) override { GetTextMargins(AVisibleIndex, AMargins); }
  void DrawTabFrame(int AVisibleIndex) override;
};

struct TcxPCButtonsPainter::TMeta : TcxPCButtonedPainter::TMeta {
  CX_PC_PAINTER_META(TcxPCButtonsPainter)
  TcxPCStyleID GetStyleID() const override { return 2; }
  AnsiString GetStyleName() const override;
  // Row 1 of the metrics table: a minimum height of 20 and 3 pixels between tabs in both
  // directions.
  int StandardStyle() const override { return 1; }
};

class TcxPCFlatButtonsPainter : public TcxPCButtonedPainter {
  CX_PC_PAINTER_CLASS(TcxPCFlatButtonsPainter, TcxPCButtonedPainter)
 public:
  explicit TcxPCFlatButtonsPainter(TcxCustomTabControl* AParent) : TcxPCButtonedPainter(AParent) {}
  // Fixed margins for active and inactive tabs alike, used instead of the values in the metrics
  // table. In a tab 60 wide they leave 55 for image and caption.
  void GetTextMargins(int, TPoint& AMargins) override { AMargins = TPoint(2, 3); }
  void GetShortTextMargins(int, TPoint& AMargins) override { AMargins = TPoint(2, 3); }
  void DrawTabs() override;
  void DrawTabFrame(int AVisibleIndex) override;
};

struct TcxPCFlatButtonsPainter::TMeta : TcxPCButtonedPainter::TMeta {
  CX_PC_PAINTER_META(TcxPCFlatButtonsPainter)
  TcxPCStyleID GetStyleID() const override { return 3; }
  AnsiString GetStyleName() const override;
  // Row 2 of the metrics table, which differs from the push buttons chiefly in its spacing of 10
  // along X.
  int StandardStyle() const override { return 2; }
};

class TcxPCFlatPainter : public TcxPCStandardPainter {
  CX_PC_PAINTER_CLASS(TcxPCFlatPainter, TcxPCStandardPainter)
 public:
  explicit TcxPCFlatPainter(TcxCustomTabControl* AParent) : TcxPCStandardPainter(AParent) {}
  TColor GetTabColor(int AVisibleIndex) override;
  // The base Paint fills the uncovered rest with this colour, so the control's own Color does not
  // show there.
  TColor GetBackgroundColor() override { return clBtnFace; }
  int GetMinTabHeight() override { return 17; }
  int GetTabFrameWidth() override { return 2; }
  void GetTabSpacing(TPoint& ASpacing) override;
  int GetTabNormalHeight() override;
  int GetTabNormalWidth(TcxTab* ATab) override;
  int GetMinTabNormalWidth() override;
  void GetTabCorrection(int AVisibleIndex, TRect& ACorrection) override;
  void GetImageOffsets(int AVisibleIndex, TRect& AOffsets) override;
  void GetTextOffsets(int AVisibleIndex, TRect& AOffsets) override;
  void GetTextMargins(int AVisibleIndex, TPoint& AMargins) override;
  // A caption that is too long is cut against the same room as before, since the short margins
  // equal the normal ones.
  void GetShortTextMargins(int AVisibleIndex, TPoint& AMargins) override { GetTextMargins(AVisibleIndex, AMargins); }
  void GetTabsContainerInfo(TcxPCNavigatorButtons AButtons, TcxPCTabsContainerInfo& AInfo) override;
  void CalculateNavigatorArea(TcxPCNavigatorButtons AButtons) override;
  void CalculateNavigatorButtonBounds(TcxPCNavigatorButtons AButtons) override;
  int GetNavigatorAreaWidth(TcxPCNavigatorButtons AButtons) override;
  // With the 13 of GetNavigatorButtonWidth the buttons are square, so they keep their shape when
  // the tabs turn vertical.
  int GetNavigatorButtonHeight() override { return 13; }
  int GetNavigatorButtonWidth(TcxPCNavigatorButton) override { return 13; }
  void DrawNavigatorButton(TcxPCNavigatorButton AButton, const TRect& ARect) override;
  void GetDisplayRect(TRect& ARect) override;
  void DrawPageFrame() override;
  void DrawTabs() override;
  void DrawTabFrame(int AVisibleIndex) override;
  void RepaintTab(int AVisibleIndex, TcxPCTabNotification AKind) override;

 private:
  // The band of a row: its extent and 3 pixels on both sides across the line, the whole
  // control along it.
  TRect RowBand(int AVisibleIndex);
};

struct TcxPCFlatPainter::TMeta : TcxPCStandardPainter::TMeta {
  CX_PC_PAINTER_META(TcxPCFlatPainter)
  TcxPCStyleID GetStyleID() const override { return 5; }
  AnsiString GetStyleName() const override;
  // Keeps StyleIndex inside the metrics table. The getters that read the table in the base are
  // overridden in TcxPCFlatPainter, so a change to row 0 is aimed at the classic tabs.
  int StandardStyle() const override { return 0; }
  bool MatchesLookAndFeel(TcxLookAndFeel* ALookAndFeel) const override;
};

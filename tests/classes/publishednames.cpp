/*
 * Supplies the expected published names for the grid and framed controls as plain data, one row
 * per class, which the streaming tests compare with each class's property registry. The test's
 * Listed() joins these rows with those of the two sibling tables, splits every string into names
 * and defaults once, and keeps the result for the whole run. From there each name is looked up
 * with GetPropInfo, its default is compared with the declared one, and settable values are
 * changed, written to form text and read back. Rows whose class has a factory and descends from
 * TComponent also decide which components are registered and swept.
 */
#include "tests/classes/publishednames.h"

#include "framed/rzbckgnd.h"
#include "framed/rzbutton.h"
#include "framed/rzcmbobx.h"
#include "framed/rzcommon.h"
#include "framed/rzedit.h"
#include "framed/rzlabel.h"
#include "framed/rzlstbox.h"
#include "framed/rzpanel.h"
#include "framed/rzradchk.h"
#include "framed/rzradgrp.h"
#include "framed/rztabs.h"
#include "grid/base/calculator.h"
#include "grid/base/editbuttons.h"
#include "grid/base/popuplists.h"
#include "grid/base/propfilereh.h"
#include "grid/dbgrid/dbgridcolumns.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehstyle.h"
#include "grid/editors/dbcomboboxeh.h"
#include "grid/editors/dbctrlseh.h"
#include "grid/editors/dbdatetimeeh.h"
#include "grid/editors/dbnumbereh.h"
#include "grid/lookup/dblookupgrideh.h"
#include "grid/services/dbgridehgrouping.h"
#include "grid/services/gridsvcobjects.h"
#include "grid/services/stfilter.h"

namespace classtest {

// Builds a new vector on each call, and the tests call it several times. The Names pointers refer
// to string literals, so they stay valid after the vector that carried them is gone. Keep one row
// per class: ListedFor answers with the first row whose class matches, so names in a second row
// would be missed by ChangeAll and ReadBackListed, though the check of published names would still
// visit them. Row order matters a little too, since a settings class is read back through the
// first swept class in the table that reaches it.
std::vector<TPublishedNames> PublishedNames() {
  // Words are split at blanks and then at the first '=', so each literal that continues on the
  // next line must end in a blank: without it "DataField " and "DataSource" would join into one
  // unknown name. A set takes no blanks inside its brackets, or its tail would be read as another
  // name. "ImageIndex=-1" gives the name ImageIndex and the number -1, "EditActions=[]" gives an
  // empty mask of 0, and a bare "Font" is checked for presence only. Defaults are compared for
  // ordinal kinds alone, and a property that declares none still passes if it has a stored rule.
  return {
      {TEditButtonEh::StaticClass(),
       "Action DropdownMenu Enabled=True Glyph Hint NumGlyphs=1 ShortCut=0 Style=ebsDropDownEh Visible=False "
       "Width=0 OnClick OnDown"},
      {TSpeedButtonEh::StaticClass(), "Active Style=ebsDropDownEh"},
      {TMRUListEh::StaticClass(), "AutoAdd=True Active=False CaseSensitive=False Items Limit=100 Rows=7"},
      {TSpecRowEh::StaticClass(), "CellsText Color Font ShortCut=32814 ShowIfNotInKeyList=True Value Visible=False"},
      {TFormStoragePropertyInterceptor::StaticClass(), "ActiveControl Height Left PixelsPerInch Top Width WindowState"},
      {TEditImageEh::StaticClass(), "Images ImageIndex=-1 Visible=False Width=0 UseImageHeight=True"},
      {TDBDateTimeEditEh::StaticClass(),
       "Alignment AlwaysShowBorder=False AutoSelect=True AutoSize=True BorderStyle=bsSingle DataField "
       "DataSource EditButton EditButtons Flat=False HighlightRequired=False Images MRUList ReadOnly=False "
       "ShowHint=False Tooltips=False Visible Value Kind EditFormat OnCloseUp OnDropDown"},
      {TDBComboBoxEh::StaticClass(),
       "Alignment AlwaysShowBorder=False AutoSelect=True AutoSize=True BorderStyle=bsSingle DataField "
       "DataSource EditButton EditButtons Flat=False HighlightRequired=False Images MRUList ReadOnly=False "
       "ShowHint=False Tooltips=False Visible Text EditMask WordWrap=False CharCase MaxLength DropDownBox "
       "Items KeyItems OnCloseUp OnDropDown OnGetItemImageIndex OnNotInList"},
      {TDBNumberEditEh::StaticClass(),
       "Alignment AlwaysShowBorder=False AutoSelect=True AutoSize=True BorderStyle=bsSingle DataField "
       "DataSource EditButton EditButtons Flat=False HighlightRequired=False Images MRUList ReadOnly=False "
       "ShowHint=False Tooltips=False Visible Value PasswordChar"},
      {TDropDownBoxEh::StaticClass(), "Align=daLeft AutoDrop=False Rows=7 Sizable=False Width=0"},
      {TCalculatorEh::StaticClass(), "BorderStyle ClientHeight ClientWidth Color Font OldCreateOrder PixelsPerInch"},
      {TDBGridColumnEh::StaticClass(),
       "Alignment AlwaysShowEditButton AutoDropDown AutoFitColWidth=True BiDiMode ButtonStyle=cbsAuto "
       "Checkboxes Color DblClickNextVal DisplayFormat DropDownBox DropDownRows=7 DropDownShowTitles "
       "DropDownSizing DropDownSpecRow DropDownWidth=0 EditButtons EditMask EndEllipsis FieldName Font "
       "Footer Footers HideDuplicates=False HighlightRequired ImageList ImeMode ImeName Increment KeyList "
       "Layout LookupDisplayFields MaxWidth=0 MinWidth=0 MRUList NotInKeyListIndex=-1 PickList PopupMenu "
       "ReadOnly ShowImageAndText=False STFilter Tag=0 TextEditing Title ToolTips Visible=True Width "
       "WordWrap OnGetCellParams OnUpdateData OnNotInList OnEditButtonClick OnEditButtonDown "
       "OnCheckDrawRequiredState OnAdvDrawDataCell OnDataHintShow OnHintShowPause OnFillSTFilterListValues "
       "OnGroupGetKeyValue OnGroupGetKeyValueAsText OnDropDownBoxCheckButton OnDropDownBoxDrawColumnCell "
       "OnDropDownBoxGetCellParams OnDropDownBoxSortMarkingChanged OnDropDownBoxTitleBtnClick"},
      {TColumnTitleEh::StaticClass(),
       "Alignment Caption Color EndEllipsis Font Hint ImageIndex=-1 Orientation SortIndex=0 "
       "SortMarker=smNoneEh TitleButton ToolTips"},
      {TColumnFooterEh::StaticClass(),
       "Alignment Color DisplayFormat EndEllipsis=False FieldName Font ToolTips Value ValueType=fvtNon "
       "WordWrap=False"},
      {TDBGridEhSumList::StaticClass(),
       "Active=False ExternalRecalc VirtualRecords OnRecalcAll OnAfterRecalcAll SumListChanged"},
      {TColumnTitleDefValuesEh::StaticClass(),
       "Alignment Color EndEllipsis=False Orientation=tohHorizontal TitleButton=False ToolTips=False"},
      {TColumnFooterDefValuesEh::StaticClass(), "ToolTips=False"},
      {TColumnDropDownBoxEh::StaticClass(),
       "AutoFitColWidths=True ColumnDefValues Columns ListSource Options=[dlgColLinesEh] SortLocal=False "
       "UseMultiTitle=False"},
      {TDBGridEhColumnDefValuesEh::StaticClass(),
       "AlwaysShowEditButton=False AutoDropDown=False DblClickNextVal=False DropDownShowTitles=False "
       "DropDownSizing=False EndEllipsis=False Footer HighlightRequired=False Layout=tlTop Title "
       "ToolTips=False"},
      {TColumnEhPropertyInterceptor::StaticClass(), "Width"},
      {TColumnsEhPropertyInterceptor::StaticClass(), "ColumnsIndex"},
      {THorzDBGridEhScrollBar::StaticClass(), "ExtScrollBar Tracking=True Visible=True SmoothStep=True"},
      {TVertDBGridEhScrollBar::StaticClass(),
       "ExtScrollBar Tracking=True Visible SmoothStep=False VisibleMode=sbAutoShowEh"},
      {TDBGridEh::StaticClass(),
       "Align=alNone Anchors=[akLeft,akTop] BiDiMode Constraints Ctl3D DragCursor DragKind DragMode Enabled "
       "Font ImeMode=imDontCare ImeName ParentBiDiMode ParentCtl3D ParentFont ParentShowHint PopupMenu "
       "ShowHint TabOrder=-1 TabStop=True Visible "
       "AllowedOperations=[alopInsertEh,alopUpdateEh,alopDeleteEh,alopAppendEh] "
       "AllowedSelections=[gstRecordBookmarks,gstRectangle,gstColumns,gstAll] AutoFitColWidths=False "
       "BorderStyle=bsSingle Color=clWindow ColumnDefValues Columns ContraColCount=0 DataGrouping DataSource "
       "DefaultDrawing=True DrawGraphicData=False DrawMemoText=False EditActions=[] "
       "EditButtonsShowOptions=[] EvenRowColor OddRowColor FixedColor=clBtnFace Flat FooterColor FooterFont "
       "FooterRowCount=0 FrozenCols=0 HorzScrollBar VertScrollBar IndicatorTitle MinAutoFitWidth=0 Options "
       "OptionsEh ParentColor=False ReadOnly=False RowDetailPanel RowHeight=0 RowLines=0 TitleHeight=0 "
       "TitleLines=0 RowPanel RowSizingAllowed=False SortLocal=False STFilter SumList TitleFont TitleImages "
       "UseMultiTitle=False VTitleMargin=10 OnActiveGroupingStructChanged OnAdvDrawDataCell OnApplyFilter "
       "OnBuildIndicatorTitleMenu OnCellClick OnTitleClick OnCellMouseClick OnIndicatorTitleMouseDown "
       "OnCheckButton OnCheckRowHaveDetailPanel OnRowDetailPanelHide OnRowDetailPanelShow OnColEnter "
       "OnColExit OnColumnMoved OnColWidthsChanged OnDataGroupGetRowText OnDataHintShow OnHintShowPause "
       "OnDrawColumnCell OnDrawDataCell OnDrawFooterCell OnEditButtonClick OnFillSTFilterListValues "
       "OnGetBtnParams OnGetCellParams OnGetFooterParams OnGetRowHeight OnMoveRecords OnSelectionChanged "
       "OnSortMarkingChanged OnSumListRecalcAll OnSumListAfterRecalcAll OnTitleBtnClick OnContextPopup "
       "OnDblClick OnDragDrop OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp "
       "OnMouseDown OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
      {TGridRowPanelEh::StaticClass(),
       "Active=False NavKeysNavigationType=rpntRowToRowEh TabNavigationType=rpntUpToDownPriorityEh"},
      {TDBGridEhIndicatorTitle::StaticClass(),
       "DropdownMenu ShowDropDownSign=False TitleButton=False UseGlobalMenu=True"},
      {TSTColumnFilterEh::StaticClass(), "DataField KeyField ListField ListSource Visible=True"},
      {TSTDBGridEhFilter::StaticClass(), "Visible=False Local=False InstantApply Location=stflUnderTitleFilterEh"},
      {TGridColumnSpecCellEh::StaticClass(), "Text Color Font"},
      {TDBLookupGridColumnDefValuesEh::StaticClass(), "EndEllipsis=False Title ToolTips=False"},
      {TDBLookupGridColumnEh::StaticClass(), "SpecCell"},
      {TDBGridEhDataGroupLevelEh::StaticClass(),
       "ColumnName Font Color ParentColor=True ParentFont=True SortOrder=soAscEh OnGetKeyValue "
       "OnGetKeyValueAsText OnGetGroupRowText"},
      {TDBGridEhDataGroupsEh::StaticClass(),
       "Active=False Color Font GroupLevels GroupPanelVisible=False ParentColor=True ParentFont=True "
       "DefaultStateExpanded=False"},
      {TRowDetailPanelEh::StaticClass(),
       "Active=False Width=0 Height=120 ActiveControl BevelEdges=[beLeft,beTop,beRight,beBottom] "
       "BevelInner=bvRaised BevelOuter=bvLowered BevelKind=bkNone BevelWidth=1 BorderStyle=bsSingle Color "
       "ParentColor=False"},
      {TRzFrameController::StaticClass(),
       "Color DisabledColor=clBtnFace ReadOnlyColor=clInfoBk ReadOnlyColorOnFocus=False "
       "FlatButtonColor=clBtnFace FlatButtons=True FocusColor=clWindow FrameColor=clBtnShadow "
       "FrameHotColor=clBtnShadow FrameHotStyle=fsFlatBold FrameHotTrack=False "
       "FrameSides=[sdLeft,sdTop,sdRight,sdBottom] FrameStyle=fsFlat FrameVisible=False "
       "FramingPreference=fpXPThemes ParentColor=False RegIniFile About"},
      {TRzRegIniFile::StaticClass(),
       "Path PathType=ptIniFile RegKey=hkeyCurrentUser RegAccess=[keyAllAccess] SpecialFolder=sfNone "
       "FileEncoding=feDefault About"},
      {TRzCheckBox::StaticClass(),
       "Alignment=taRightJustify AutoSize=True WordWrap=False FrameColor=clBtnShadow FillColor=clWindow "
       "FocusColor=clWindow DisabledColor=clBtnFace ReadOnly=False ReadOnlyColor=clInfoBk "
       "ReadOnlyColorOnFocus=False CustomGlyphs CustomGlyphImages UseCustomGlyphs=False "
       "TransparentColor=32896 WinMaskColor=65280 TabOnEnter=False HotTrackStyle=htsInterior FrameController "
       "FrameControllerNotifications Checked About HotTrackColor=1350640 HotTrackColorType=htctActual State "
       "AllowGrayed=False TabStop=True"},
      {TRzRadioButton::StaticClass(),
       "Alignment=taRightJustify AutoSize=True WordWrap=False FrameColor=clBtnShadow FillColor=clWindow "
       "FocusColor=clWindow DisabledColor=clBtnFace ReadOnly=False ReadOnlyColor=clInfoBk "
       "ReadOnlyColorOnFocus=False CustomGlyphs CustomGlyphImages UseCustomGlyphs=False "
       "TransparentColor=32896 WinMaskColor=65280 TabOnEnter=False HotTrackStyle=htsInterior FrameController "
       "FrameControllerNotifications Checked About HotTrackColor=1350640 HotTrackColorType=htctActual "
       "OnDblClick TabStop=False"},
      {TRzLabel::StaticClass(),
       "Angle=0 Rotation=roNone CenterPoint=cpCenter TextStyle=tsNormal LightTextStyle=False "
       "HighlightColor=clBtnHighlight ShadowColor=clBtnShadow ShadowDepth=2 TextMargin=0 "
       "CondenseCaption=ccNone FlyByEnabled=False FlyByColor=clHighlight Blinking=False "
       "BlinkColor=clHighlight BlinkIntervalOn=500 BlinkIntervalOff=500 BorderOuter=fsNone "
       "BorderInner=fsNone BorderSides=[sdLeft,sdTop,sdRight,sdBottom] BorderWidth=0 BorderColor=clBtnFace "
       "BorderHighlight=clBtnHighlight BorderShadow=clBtnShadow BevelWidth=1 FlatColor=clBtnShadow "
       "FlatColorAdjustment=30 Color Layout=tlTop FrameController FrameControllerNotifications OnMouseEnter "
       "OnMouseLeave About Alignment AutoSize Caption Font ShowAccelChar Transparent WordWrap"},
      {TRzURLLabel::StaticClass(),
       "URL Visited=False VisitedColor=8388736 UnvisitedColor=clHighlight Cursor=26000 TextStyle=tsNormal"},
      {TRzEdit::StaticClass(),
       "DisabledColor=clBtnFace FocusColor=clWindow FrameColor=clBtnShadow FrameController "
       "FrameControllerNotifications=65535 FrameHotColor=clBtnShadow FrameHotStyle=fsFlatBold "
       "FrameHotTrack=False FrameSides=[sdLeft,sdTop,sdRight,sdBottom] FrameStyle=fsFlat FrameVisible=False "
       "FramingPreference=fpXPThemes ReadOnlyColor=clInfoBk ReadOnlyColorOnFocus=False TabOnEnter=False "
       "Color OnMouseEnter OnMouseLeave Alignment=taLeftJustify ReadOnly=False Text TextHint "
       "TextHintVisibleOnFocus=False Align Anchors AutoSelect=True AutoSize=True BiDiMode CharCase=ecNormal "
       "Constraints Ctl3D DragCursor DragKind DragMode Enabled Font HideSelection=True ImeMode ImeName "
       "MaxLength=0 OEMConvert ParentBiDiMode ParentColor=False ParentCtl3D ParentFont ParentShowHint "
       "PasswordChar=0 PopupMenu ShowHint TabOrder TabStop=True Visible OnChange OnClick OnContextPopup "
       "OnDblClick OnDragDrop OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp "
       "OnMouseDown OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
      {TRzComboBox::StaticClass(),
       "DisabledColor=clBtnFace FocusColor=clWindow FrameColor=clBtnShadow FrameController "
       "FrameControllerNotifications=65535 FrameHotColor=clBtnShadow FrameHotStyle=fsFlatBold "
       "FrameHotTrack=False FrameSides=[sdLeft,sdTop,sdRight,sdBottom] FrameStyle=fsFlat FrameVisible=False "
       "FramingPreference=fpXPThemes ReadOnlyColor=clInfoBk ReadOnlyColorOnFocus=False TabOnEnter=False "
       "Color OnMouseEnter OnMouseLeave AllowEdit=True AutoComplete=True BeepOnInvalidKey=True "
       "DropDownWidth=0 FlatButtonColor=clBtnFace FlatButtons=False ItemHeight KeepSearchCase=False "
       "ReadOnly=False TextHint Values OnDeleteItem OnMatch OnNotInList OnSelEndCancel OnSelEndOk Align "
       "Anchors AutoCloseUp=False AutoDropDown=False BiDiMode Style=csDropDown CharCase Constraints Ctl3D "
       "DragCursor DragKind DragMode DropDownCount=8 Enabled Font ImeMode ImeName MaxLength=0 ParentBiDiMode "
       "ParentColor ParentCtl3D ParentFont ParentShowHint PopupMenu ShowHint Sorted=False TabOrder TabStop "
       "Text Visible Items ItemIndex=-1 OnChange OnClick OnCloseUp OnContextPopup OnDblClick OnDragDrop "
       "OnDragOver OnDrawItem OnDropDown OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp "
       "OnMeasureItem OnMouseWheel OnMouseWheelUp OnMouseWheelDown OnSelect OnStartDock OnStartDrag"},
      {TRzListBox::StaticClass(),
       "DisabledColor=clBtnFace FocusColor=clWindow FrameColor=clBtnShadow FrameController "
       "FrameControllerNotifications=65535 FrameHotColor=clBtnShadow FrameHotStyle=fsFlatBold "
       "FrameHotTrack=False FrameSides=[sdLeft,sdTop,sdRight,sdBottom] FrameStyle=fsFlat FrameVisible=False "
       "FramingPreference=fpXPThemes TabOnEnter=False Color OnMouseEnter OnMouseLeave BeepOnInvalidKey=True "
       "GroupColor=clInactiveCaptionText GroupColorFromTheme=True GroupFont GroupPrefix HorzScrollBar=False "
       "IncrementalSearch=True OwnerDrawIndent=0 ShowGroups=False ShowItemHints=True UseGradients=True "
       "OnDeleteItems OnDrawItem OnMatch Align Anchors BiDiMode BorderStyle=bsSingle Columns=0 Constraints "
       "Ctl3D DragCursor DragKind DragMode Enabled ExtendedSelect=True Font ImeMode ImeName "
       "IntegralHeight=False ItemHeight Items MultiSelect=False ParentBiDiMode ParentColor ParentCtl3D "
       "ParentFont ParentShowHint PopupMenu ShowHint Sorted=False Style=lbStandard TabOrder TabStop "
       "TabWidth=0 Visible OnClick OnContextPopup OnData OnDataFind OnDataObject OnDblClick OnDragDrop "
       "OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMeasureItem OnMouseDown "
       "OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown OnMouseWheelUp OnStartDock OnStartDrag"},
      {TRzButton::StaticClass(),
       "Alignment=taCenter AlignmentVertical=avCenter AllowAllUp=False Cancel=False Default=False Down=False "
       "DropDownOnEnter=True FrameColor=cl3DDkShadow GroupIndex=0 HighlightColor=clHighlight HotTrack=False "
       "HotTrackColor=1350640 HotTrackColorType=htctActual LightTextStyle=False ModalResult=0 "
       "ShowDownPattern=True ShowFocusRect=True TextHighlightColor=clBtnHighlight "
       "TextShadowColor=clBtnShadow TextShadowDepth=2 TextStyle=tsNormal ThemeAware=True OnMouseEnter "
       "OnMouseLeave Color=clBtnFace Height Width Action Align Anchors BiDiMode Caption Constraints "
       "DragCursor DragKind DragMode Enabled Font HelpContext Hint ParentBiDiMode ParentColor ParentFont "
       "ParentShowHint PopupMenu ShowHint TabOrder TabStop=True Visible OnClick OnContextPopup OnDragDrop "
       "OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseMove "
       "OnMouseUp OnStartDock OnStartDrag"},
      {TRzBitBtn::StaticClass(),
       "Alignment=taCenter AlignmentVertical=avCenter AllowAllUp=False Cancel Default Down=False "
       "DropDownOnEnter=True FrameColor=cl3DDkShadow GroupIndex=0 HighlightColor=clHighlight HotTrack=False "
       "HotTrackColor=1350640 HotTrackColorType=htctActual LightTextStyle=False ModalResult "
       "ShowDownPattern=True ShowFocusRect=True TextHighlightColor=clBtnHighlight "
       "TextShadowColor=clBtnShadow TextShadowDepth=2 TextStyle=tsNormal ThemeAware=True OnMouseEnter "
       "OnMouseLeave Color=clBtnFace Height Width Action Align Anchors BiDiMode Caption Constraints "
       "DragCursor DragKind DragMode Enabled Font HelpContext Hint ParentBiDiMode ParentColor ParentFont "
       "ParentShowHint PopupMenu ShowHint TabOrder TabStop=True Visible OnClick OnContextPopup OnDragDrop "
       "OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseMove "
       "OnMouseUp OnStartDock OnStartDrag Glyph Kind=bkCustom Layout=blGlyphLeft Margin=2 NumGlyphs "
       "Spacing=4 ImageIndex=-1 DisabledIndex=-1 Images"},
      {TRzGroupBox::StaticClass(),
       "BorderOuter BorderInner BorderSides BorderColor=clBtnFace BorderHighlight=clBtnHighlight "
       "BorderShadow=clBtnShadow BorderWidth BevelWidth FlatColor=clBtnShadow FlatColorAdjustment=30 "
       "VisualStyle GradientColorStyle=gcsSystem GradientColorStart=clWhite GradientColorStop=clBtnFace "
       "GradientDirection=gdHorizontalEnd Alignment AlignmentVertical TextMargin=0 TextMarginY=0 "
       "WrapCaption=True FillClientArea=True DotGridVisible=False DotGridColor=clBtnShadow DotGridStyle "
       "DotGridSpacingX=8 DotGridSpacingY=8 Transparent FrameController FrameControllerNotifications "
       "DockCaptionsShown=True OnMouseEnter OnMouseLeave OnPaint GroupStyle=gsFlat BannerHeight=0 "
       "CaptionFont"},
      {TRzRadioGroup::StaticClass(),
       "BorderOuter BorderInner BorderSides BorderColor=clBtnFace BorderHighlight=clBtnHighlight "
       "BorderShadow=clBtnShadow BorderWidth BevelWidth FlatColor=clBtnShadow FlatColorAdjustment=30 "
       "VisualStyle GradientColorStyle=gcsSystem GradientColorStart=clWhite GradientColorStop=clBtnFace "
       "GradientDirection=gdHorizontalEnd Alignment AlignmentVertical TextMargin=0 TextMarginY=0 "
       "WrapCaption=True FillClientArea=True DotGridVisible=False DotGridColor=clBtnShadow DotGridStyle "
       "DotGridSpacingX=8 DotGridSpacingY=8 Transparent FrameController FrameControllerNotifications "
       "DockCaptionsShown=True OnMouseEnter OnMouseLeave OnPaint GroupStyle=gsFlat BannerHeight=0 "
       "CaptionFont Height TabStop=False Transparent=False VisualStyle=vsWinXP Caption Columns=1 "
       "CustomGlyphs CustomGlyphImages ItemFont ItemFrameColor=clBtnShadow ItemHeight "
       "ItemHighlightColor=clHighlight ItemHotTrack=False ItemHotTrackColor=1350640 "
       "ItemHotTrackColorType=htctActual ItemIndex=-1 Items LightTextStyle=False ReadOnly=False "
       "ReadOnlyColor=clInfoBk ReadOnlyColorOnFocus=False SpaceEvenly=False StartXPos=8 StartYPos=2 "
       "TabOnEnter=False TextHighlightColor=clBtnHighlight TextShadowColor=clBtnShadow TextShadowDepth=2 "
       "TextStyle=tsNormal TransparentColor=clOlive UseCustomGlyphs=False VerticalSpacing=3 "
       "WinMaskColor=clLime OnChanging"},
      {TRzPageControl::StaticClass(),
       "AlignTabs=False AllowTabDragging=False BackgroundColor BoldCurrentTab=False ButtonColor=clBtnFace "
       "CutCornerSize=6 DragIndicatorColor=5263440 FlatColor=clBtnShadow FlatColorAdjustment=0 HotTrack=True "
       "HotTrackColor=1350640 HotTrackColorSource=htcsTabColor HotTrackColorType=htctActual "
       "HotTrackStyle=htsTab ImageAlignment=haCenter ImageAlignmentVertical=vaCenter ImageMargin=2 "
       "ImagePosition=ipLeft Images Margin=0 MultiLine=False ParentBackgroundColor=True RowIndent=5 "
       "RowOverlap=5 ShowCardFrame=True ShowCloseButton=False ShowCloseButtonOnActiveTab=False "
       "ShowMenuButton=False ShowFocusRect=True ShowFullFrame=True ShowShadow=True SoftCorners=False "
       "SortTabMenu=True TabColors TabHeight=0 TabHints=False TabIndex=-1 TabOrientation=toTop TabOverlap=-1 "
       "TabSequence=tsStandard TabStyle=tsSingleSlant TabWidth=0 TextAlignment=haCenter "
       "TextAlignmentVertical=vaCenter TextColors TextOrientation=orHorizontal Transparent=False "
       "UseColoredTabs=False UseGradients=True About OnChanging OnChange OnPageChange OnTabClick OnClose "
       "OnGetTextColor OnPaintBackground OnPaintCardBackground OnPaintTabBackground OnTabDragging "
       "OnTabOrderChange OnScrolledTabs OnAlignControls Align Font Color ParentColor Enabled TabStop "
       "PopupMenu DockSite DragKind OnDockDrop OnDockOver OnGetSiteInfo OnUnDock OnStartDock OnEndDock"},
      {TRzTabColors::StaticClass(), "HighlightBar=clHighlight Shadow=clBtnFace Unselected=clWindow"},
      {TRzTextColors::StaticClass(), "Disabled=clGrayText Selected=clBtnText Unselected=clBtnText"},
      {TRzTabSheet::StaticClass(),
       "Color=clBtnFace DisabledIndex=-1 ImageIndex=-1 PageIndex TabEnabled=True TabVisible=True "
       "OnPaintBackground OnShow OnHide Caption Constraints Enabled Font ParentFont ParentShowHint PopupMenu "
       "ShowHint OnResize OnMouseDown OnMouseMove OnMouseUp OnDragDrop OnDragOver OnEndDrag OnStartDrag "
       "OnEnter OnExit"},
      {TRzSeparator::StaticClass(),
       "Orientation=orHorizontal HighlightColor=clHighlight HighlightLocation=hlCenter ShowGradient=True "
       "Color=clWindow Width Height Align Anchors Constraints DragCursor DragMode Enabled ParentColor "
       "ParentShowHint PopupMenu ShowHint Visible OnClick OnDblClick OnMouseDown OnMouseMove OnMouseUp "
       "OnDragDrop OnDragOver OnEndDrag OnStartDrag"},
  };
}

}  // namespace classtest

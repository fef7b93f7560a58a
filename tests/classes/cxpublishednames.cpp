/*
 * Builds one table that pairs control library classes with text naming their members, some of them
 * followed by a value. Each row takes its class from a StaticClass() call and its names from a
 * string literal, so the class is checked by the compiler while the names are plain text that it
 * cannot check. A misspelt or dropped name therefore still compiles. The table covers styles,
 * containers, editors and their properties objects, repository items, lookup grids and grid views.
 * A row can only name a class whose full declaration is included here, so a row for a class from
 * another header needs that include as well.
 */
#include "tests/classes/publishednames.h"

#include "cx/base/cxLookAndFeels.h"
#include "cx/base/cxPC.h"
#include "cx/base/cxScrollBar.h"
#include "cx/base/cxStyles.h"
#include "cx/data/cxCustomDataFilter.h"
#include "cx/data/cxCustomDataSummary.h"
#include "cx/data/cxDBData.h"
#include "cx/data/cxFilter.h"
#include "cx/editors/popup/cxBlobEdit.h"
#include "cx/editors/popup/cxButtons.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCalendar.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCheckListBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxDBEditRepository.h"
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxEditRepositoryItems.h"
#include "cx/editors/popup/cxHyperLinkEdit.h"
#include "cx/editors/popup/cxImage.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxLookupDBGrid.h"
#include "cx/editors/popup/cxLookupGrid.h"
#include "cx/editors/popup/cxMRUEdit.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxButtonEdit.h"
#include "cx/editors/text/cxContainer.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxListBox.h"
#include "cx/editors/text/cxMaskEdit.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxNavigator.h"
#include "cx/editors/text/cxTextEdit.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "cx/gridviews/cxGridCustomView.h"
#include "cx/gridviews/cxGridLevel.h"
#include "cx/gridviews/filter/cxFilterControl.h"

namespace classtest {

// The vector is built anew on every call and returned by value, so no table is kept between calls
// and a caller may change or drop its copy without affecting the next one. The StaticClass() calls
// run inside the function rather than while globals are being initialised, so building the table
// does not depend on the order in which source files set up their statics. Rows come back in the
// order written here, and nothing in the function sorts them, merges them or looks for a class
// listed twice.
std::vector<TPublishedNames> CxPublishedNames() {
  // In each row the class comes first and then one string whose entries are separated by single
  // spaces. Adjacent literals are joined with nothing between them, so every piece but the last
  // must end in a space: without it "ParentShowHint " and "PopupMenu" would become
  // ParentShowHintPopupMenu. A value follows its name after = with no spaces, and sets use bare
  // commas, as in Anchors=[akLeft,akTop], which keeps the entry in one piece. Values belong to
  // their own row: AutoSelect is bare for TcxTextEditProperties, False for TcxMemoProperties and
  // True for TcxSpinEditProperties. Shared names are written out again, as TcxCustomGridTableView
  // repeats TcxCustomGridView's.
  return {
      {TcxCustomStyleSheet::StaticClass(), "Caption FakeComponentLink1 FakeComponentLink2 FakeComponentLink3"},
      {TcxStyle::StaticClass(), "AssignedValues=[] Color Bitmap Font TextColor"},
      {TcxScrollBar::StaticClass(),
       "Align Anchors Constraints Ctl3D DragCursor DragKind DragMode Enabled ParentCtl3D ParentShowHint "
       "PopupMenu ShowHint Visible OnContextPopup OnDragDrop OnDragOver OnEndDock OnEndDrag OnEnter OnExit "
       "OnKeyDown OnKeyPress OnKeyUp OnStartDock OnStartDrag Kind=sbHorizontal LargeChange=1 SmallChange=1 "
       "LookAndFeel Max=100 Min=0 PageSize=0 Position=0 UnlimitedTracking=False OnChange OnScroll"},
      {TcxLookAndFeel::StaticClass(), "AssignedValues=[] Kind NativeStyle"},
      {TcxLookAndFeelController::StaticClass(), "Kind NativeStyle"},
      {TcxTab::StaticClass(), "Caption Enabled=True Highlighted ImageIndex Selected Visible=True"},
      {TcxPageControl::StaticClass(),
       "ActivePage Align=alNone Anchors=[akLeft,akTop] Constraints DragMode=dmManual Enabled=True "
       "Focusable=True Font HideTabs=False HotTrack=False ImageBorder=0 Images LookAndFeel "
       "MaxRotatedTabWidth=0 MultiLine=False NavigatorPosition=npRightTop Options=[] OwnerDraw=False "
       "ParentFont=True ParentShowHint=True PopupMenu RaggedRight=False Rotate=False ScrollOpposite=False "
       "ShowFrame=False ShowHint Style=0 TabHeight=0 TabOrder=-1 TabPosition=tpTop TabWidth=0 Visible=True "
       "BiDiMode DockSite=False DragCursor=-12 DragKind=dkDrag ParentBiDiMode=True OnChange OnContextPopup "
       "OnDragDrop OnDragOver OnDrawTab OnDrawTabEx OnEndDrag OnEnter OnExit OnGetImageIndex OnMouseDown "
       "OnMouseMove OnMouseUp OnPageChanging OnResize OnStartDrag OnDockDrop OnDockOver OnEndDock "
       "OnGetSiteInfo OnStartDock OnUnDock"},
      {TcxTabSheet::StaticClass(),
       "BorderWidth=0 Caption Color=clWindow Constraints DragMode Enabled=True Font Height Left Top Width "
       "Highlighted=False ImageIndex=-1 PageIndex ParentFont=True ParentShowHint=True PopupMenu ShowHint "
       "TabVisible=True Visible OnContextPopup OnDragDrop OnDragOver OnEndDrag OnEnter OnExit OnHide "
       "OnMouseDown OnMouseMove OnMouseUp OnResize OnShow OnStartDrag"},
      {TcxFilterCriteria::StaticClass(), "MaxValueListCount Options PercentWildcard UnderscoreWildcard OnChanged"},
      {TFilterWrapper::StaticClass(), "Filter"},
      {TcxDataFilterCriteria::StaticClass(),
       "MaxValueListCount Options PercentWildcard UnderscoreWildcard OnChanged Active=False OnGetValueList"},
      {TcxDataSummaryItem::StaticClass(), "Format Kind=skNone OnGetText Position=spGroup"},
      {TcxDataGroupSummaryItems::StaticClass(), "BeginText EndText Separator"},
      {TcxDataSummaryGroup::StaticClass(), "Links SummaryItems"},
      {TcxDataSummary::StaticClass(),
       "DefaultGroupSummaryItems FooterSummaryItems Options=[] SummaryGroups OnAfterSummary"},
      {TcxDBDataModeController::StaticClass(),
       "DetailInSQLMode=False GridMode=False GridModeBufferCount=0 SmartRefresh=False SyncMode=True "
       "OnDetailFirst OnDetailIsCurrentQuery"},
      {TcxDBDataSummaryItem::StaticClass(), "Format Kind=skNone OnGetText Position=spGroup FieldName"},
      {TcxEditButton::StaticClass(),
       "Caption Default Enabled=True Glyph Kind=bkDown LeftAlignment=False Stretchable=True Visible=True "
       "Width=0"},
      {TcxEditStyleController::StaticClass(), "Style StyleDisabled StyleFocused StyleHot OnStyleChanged"},
      {TcxEditStyle::StaticClass(),
       "AssignedValues BorderColor BorderStyle ButtonStyle ButtonTransparency Color Edges Font HotTrack "
       "LookAndFeel PopupBorderStyle Shadow StyleController TextColor TextStyle TransparentBorder"},
      {TcxEditStyleEx::StaticClass(), "AssignedValues BorderColor BorderStyle ButtonStyle Color TextColor TextStyle"},
      {TcxContainerStyle::StaticClass(),
       "AssignedValues BorderColor BorderStyle Color Edges Font HotTrack LookAndFeel Shadow StyleController "
       "TextColor TextStyle TransparentBorder"},
      {TcxContainerStyleEx::StaticClass(), "AssignedValues BorderColor BorderStyle Color TextColor TextStyle"},
      {TcxEditAlignment::StaticClass(), "Horz Vert"},
      {TcxTextEditPropertiesValues::StaticClass(),
       "ReadOnly DisplayFormat=False EditFormat=False MaxLength=False MaxValue=False MinValue=False"},
      {TcxTextEditProperties::StaticClass(),
       "Alignment AssignedValues AutoSelect BeepOnError CharCase EchoMode HideSelection ImeMode ImeName "
       "LookupItems LookupItemsSorted MaxLength OEMConvert PasswordChar ReadOnly UseLeftAlignmentOnEditing "
       "ValidateOnEnter OnChange OnEditValueChanged OnNewLookupDisplayText OnValidate"},
      {TcxMaskEditProperties::StaticClass(),
       "Alignment AlwaysShowBlanksAndLiterals=False AssignedValues AutoSelect BeepOnError "
       "CaseInsensitive=True CharCase EchoMode HideSelection IgnoreMaskBlank=False ImeMode ImeName "
       "LookupItems LookupItemsSorted MaskKind=emkStandard EditMask MaxLength OEMConvert PasswordChar "
       "ReadOnly UseLeftAlignmentOnEditing ValidateOnEnter=True OnChange OnEditValueChanged "
       "OnNewLookupDisplayText OnValidate"},
      {TcxTextEdit::StaticClass(),
       "Anchors AutoSize BeepOnEnter=True Constraints DragMode Enabled ParentColor ParentFont ParentShowHint "
       "PopupMenu Properties ShowHint Style StyleDisabled StyleFocused StyleHot TabOrder TabStop Text "
       "Visible DragCursor DragKind ImeMode ImeName OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver "
       "OnEditing OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter "
       "OnMouseLeave OnMouseMove OnMouseUp OnStartDrag OnEndDock OnStartDock"},
      {TcxMaskEdit::StaticClass(),
       "Anchors AutoSize BeepOnEnter=True Constraints DragMode Enabled ParentColor ParentFont ParentShowHint "
       "PopupMenu Properties ShowHint Style StyleDisabled StyleFocused StyleHot TabOrder TabStop Text "
       "Visible DragCursor DragKind ImeMode ImeName OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver "
       "OnEditing OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter "
       "OnMouseLeave OnMouseMove OnMouseUp OnStartDrag OnEndDock OnStartDock"},
      {TcxButtonEdit::StaticClass(),
       "Anchors AutoSize BeepOnEnter=True Constraints DragMode Enabled ParentColor ParentFont ParentShowHint "
       "PopupMenu Properties ShowHint Style StyleDisabled StyleFocused StyleHot TabOrder TabStop Text "
       "Visible DragCursor DragKind ImeMode ImeName OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver "
       "OnEditing OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter "
       "OnMouseLeave OnMouseMove OnMouseUp OnStartDrag OnEndDock OnStartDock"},
      {TcxComboBox::StaticClass(),
       "Anchors AutoSize BeepOnEnter=True Constraints DragMode Enabled ParentColor ParentFont ParentShowHint "
       "PopupMenu Properties ShowHint Style StyleDisabled StyleFocused StyleHot TabOrder TabStop Text "
       "Visible DragCursor DragKind ImeMode ImeName OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver "
       "OnEditing OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter "
       "OnMouseLeave OnMouseMove OnMouseUp OnStartDrag OnEndDock OnStartDock"},
      {TcxPopupEdit::StaticClass(),
       "Anchors AutoSize BeepOnEnter=True Constraints DragMode Enabled ParentColor ParentFont ParentShowHint "
       "PopupMenu Properties ShowHint Style StyleDisabled StyleFocused StyleHot TabOrder TabStop Text "
       "Visible DragCursor DragKind ImeMode ImeName OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver "
       "OnEditing OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter "
       "OnMouseLeave OnMouseMove OnMouseUp OnStartDrag OnEndDock OnStartDock"},
      {TcxMemoProperties::StaticClass(),
       "Alignment AssignedValues AutoSelect=False CharCase HideSelection ImeMode ImeName MaxLength "
       "OEMConvert ReadOnly ScrollBars=ssNone WantReturns=True WantTabs=False WordWrap=True OnChange "
       "OnEditValueChanged OnValidate"},
      {TcxMemo::StaticClass(),
       "Lines Properties Align Anchors Constraints DragCursor DragKind DragMode Enabled ImeMode ImeName "
       "ParentColor ParentFont ParentShowHint PopupMenu ShowHint Style StyleDisabled StyleFocused StyleHot "
       "TabOrder TabStop Visible OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEditing OnEndDock "
       "OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter OnMouseLeave "
       "OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
      {TcxListBox::StaticClass(),
       "Align Anchors Columns Constraints DragMode Enabled ExtendedSelect ItemHeight Items ListStyle "
       "MultiSelect ParentColor ParentFont ParentShowHint PopupMenu ShowHint Sorted Style StyleDisabled "
       "StyleFocused StyleHot TabOrder TabStop Visible AutoComplete BiDiMode DragCursor DragKind ImeMode "
       "ImeName IntegralHeight ParentBiDiMode ScrollWidth TabWidth OnClick OnDblClick OnDragDrop OnDragOver "
       "OnDrawItem OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMeasureItem OnMouseDown "
       "OnMouseMove OnMouseUp OnStartDrag OnContextPopup OnData OnDataFind OnDataObject OnEndDock "
       "OnStartDock"},
      {TcxComboBoxProperties::StaticClass(),
       "Alignment AssignedValues AutoSelect BeepOnError ButtonGlyph CaseInsensitive CharCase "
       "DropDownAutoWidth DropDownListStyle DropDownRows DropDownSizeable DropDownWidth HideSelection "
       "IgnoreMaskBlank ImeMode ImeName ImmediateDropDown ImmediatePost ImmediateUpdateText ItemHeight Items "
       "MaskKind EditMask MaxLength OEMConvert PopupAlignment PostPopupValueOnTab ReadOnly Revertable Sorted "
       "UseLeftAlignmentOnEditing ValidateOnEnter OnChange OnCloseUp OnDrawItem OnEditValueChanged "
       "OnInitPopup OnMeasureItem OnNewLookupDisplayText OnPopup OnValidate"},
      {TcxPopupEditProperties::StaticClass(),
       "Alignment AssignedValues AutoSelect BeepOnError ButtonGlyph CaseInsensitive CharCase EchoMode "
       "HideSelection IgnoreMaskBlank ImeMode ImeName ImmediateDropDown ImmediatePopup LookupItems "
       "LookupItemsSorted MaxLength MaskKind EditMask OEMConvert PasswordChar PopupAlignment PopupAutoSize "
       "PopupClientEdge PopupControl PopupHeight PopupMinHeight PopupMinWidth PopupSizeable "
       "PopupSysPanelStyle PopupWidth ReadOnly UseLeftAlignmentOnEditing ValidateOnEnter OnChange "
       "OnCloseQuery OnCloseUp OnEditValueChanged OnInitPopup OnPopup OnValidate"},
      {TcxButtonEditProperties::StaticClass(),
       "Alignment AssignedValues AutoSelect BeepOnError Buttons CaseInsensitive CharCase ClickKey EchoMode "
       "HideCursor HideSelection IgnoreMaskBlank ImeMode ImeName LookupItems LookupItemsSorted MaskKind "
       "EditMask MaxLength OEMConvert PasswordChar ReadOnly UseLeftAlignmentOnEditing ValidateOnEnter "
       "ViewStyle OnButtonClick OnChange OnEditValueChanged OnNewLookupDisplayText OnValidate"},
      {TcxNavigatorButton::StaticClass(), "Enabled Hint ImageIndex Visible"},
      {TcxNavigatorControlButtons::StaticClass(),
       "ConfirmDelete=True Images First PriorPage Prior Next NextPage Last Insert Delete Edit Post Cancel "
       "Refresh SaveBookmark GotoBookmark Filter"},
      {TcxEditRepositoryTextItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryButtonItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryImageItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryComboBoxItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryMaskItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryPopupItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryCalcItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryDateItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryCurrencyItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositorySpinItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryMemoItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryImageComboBoxItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryBlobItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryCheckBoxItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryTimeItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryMRUItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryHyperLinkItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryRadioGroupItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxEditRepositoryLookupComboBoxItem::StaticClass(), "Name Tag=0 Properties PropertiesEvents"},
      {TcxLookupGridOptions::StaticClass(),
       "AnsiSort=False CaseInsensitive=False ColumnSorting=True GridLines=glBoth RowSelect=True "
       "ShowHeader=True"},
      {TcxLookupDBGridColumn::StaticClass(),
       "Caption Fixed=False HeaderAlignment=taLeftJustify MinWidth=20 Sorting=True SortOrder=soNone "
       "RepositoryItem Width FieldName"},
      {TcxLookupDBGrid::StaticClass(),
       "Align=alNone Anchors=[akLeft,akTop] Color=clWindow Font ParentFont=True Visible=True Columns Options "
       "LookAndFeel DataSource KeyFieldNames"},
      {TcxLookupComboBoxProperties::StaticClass(),
       "Alignment AutoSelect=True AssignedValues ButtonGlyph CharCase=ecNormal ClearKey=0 "
       "DropDownAutoSize=False DropDownHeight=0 DropDownListStyle=lsEditFixedList DropDownRows=8 "
       "DropDownSizeable=False DropDownWidth=0 GridMode=False HideSelection=True ImeMode=imDontCare ImeName "
       "ImmediateDropDown=True ImmediatePost=False IncrementalFiltering=True KeyFieldNames ListColumns "
       "ListFieldNames ListFieldIndex=0 ListOptions ListSource MaxLength OEMConvert=False "
       "PopupAlignment=taLeftJustify PostPopupValueOnTab=False ReadOnly Revertable=False "
       "UseLeftAlignmentOnEditing ValidateOnEnter=True OnChange OnCloseUp OnEditValueChanged OnInitPopup "
       "OnPopup OnNewLookupDisplayText OnSortingChanged OnValidate"},
      {TcxLookupComboBox::StaticClass(),
       "Properties EditValue Anchors=[akLeft,akTop] AutoSize=True BeepOnEnter=True Constraints "
       "DragCursor=-12 DragKind=dkDrag DragMode=dmManual Enabled=True ImeMode=imDontCare ImeName "
       "ParentColor=False ParentFont=True ParentShowHint=True PopupMenu ShowHint Style StyleDisabled "
       "StyleFocused StyleHot TabOrder=-1 TabStop=True Visible=True OnClick OnContextPopup OnDblClick "
       "OnEditing OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseMove OnMouseUp"},
      {TcxCheckBoxProperties::StaticClass(),
       "Alignment AllowGrayed=False AssignedValues Caption DisplayChecked DisplayUnchecked DisplayGrayed "
       "FullFocusRect=False Glyph GlyphCount=6 ImmediatePost=False MultiLine=False "
       "NullStyle=nssGrayedChecked ReadOnly ValueChecked ValueGrayed ValueUnchecked OnChange "
       "OnEditValueChanged"},
      {TcxCheckBox::StaticClass(),
       "Action Anchors AutoSize=True Caption Checked Constraints DragMode Enabled ParentBackground=True "
       "ParentColor=True ParentFont ParentShowHint PopupMenu Properties ShowHint State Style StyleDisabled "
       "StyleFocused StyleHot TabOrder TabStop Visible DragCursor DragKind OnClick OnContextPopup OnDragDrop "
       "OnDragOver OnEditing OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter "
       "OnMouseLeave OnMouseMove OnMouseUp OnStartDrag OnEndDock OnStartDock"},
      {TcxRadioButton::StaticClass(), "LookAndFeel PopupMenu ParentBackground=True"},
      {TcxRadioGroupItem::StaticClass(), "Caption Value Tag=0"},
      {TcxRadioGroupProperties::StaticClass(),
       "AssignedValues Columns=1 DefaultCaption DefaultValue ImmediatePost=False Items ReadOnly "
       "WordWrap=False OnChange OnEditValueChanged"},
      {TcxRadioGroup::StaticClass(),
       "Align Alignment=alTopLeft Anchors Caption Constraints DragMode Enabled ItemIndex=-1 ParentBackground "
       "ParentBiDiMode ParentColor ParentCtl3D ParentFont ParentShowHint PopupMenu Properties ShowHint Style "
       "StyleDisabled StyleFocused StyleHot TabOrder TabStop Visible BiDiMode Ctl3D DragCursor DragKind "
       "OnClick OnContextPopup OnDragDrop OnDragOver OnEditing OnEndDrag OnEnter OnExit OnStartDrag "
       "OnEndDock OnStartDock"},
      {TcxCheckListBoxItem::StaticClass(), "Enabled=True ImageIndex=-1 State=cbsUnchecked Tag=0 Text"},
      {TcxCheckListBox::StaticClass(),
       "Align=alNone AllowDblClickToggle=True AllowGrayed=False Anchors=[akLeft,akTop] AutoComplete=True "
       "BiDiMode ParentBiDiMode=True Columns=0 Constraints DragCursor DragKind DragMode EditValue "
       "EditValueFormat=cvfInteger Enabled Visible ShowHint ParentShowHint TabOrder TabStop Glyph "
       "GlyphCount=6 Images ImeMode=imDontCare ImeName IntegralHeight=False Items ParentColor=False "
       "ParentFont=True PopupMenu ScrollWidth=0 ShowChecks=True Sorted=False Style StyleDisabled "
       "StyleFocused StyleHot TabWidth=0 OnClickCheck OnCheckStatesToEditValue OnEditValueToCheckStates "
       "OnDrawItem OnEditValueChanged OnMeasureItem OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver "
       "OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseMove OnMouseUp "
       "OnStartDock OnStartDrag"},
      {TcxSpinEditPropertiesValues::StaticClass(),
       "ReadOnly DisplayFormat EditFormat MaxLength MaxValue MinValue ValueType"},
      {TcxSpinEditProperties::StaticClass(),
       "AssignedValues CanEdit=True ExceptionOnInvalidInput=False Increment LargeIncrement SpinButtons "
       "UseCtrlIncrement=False ValueType OnGetValue Alignment AutoSelect=True BeepOnError=False "
       "DisplayFormat EchoMode=eemNormal EditFormat HideSelection=True ImeMode=imDontCare ImeName "
       "ImmediatePost=False MaxValue MinValue PasswordChar=0 ReadOnly UseDisplayFormatWhenEditing=False "
       "UseLeftAlignmentOnEditing ValidateOnEnter=True OnChange OnEditValueChanged OnValidate"},
      {TcxSpinEdit::StaticClass(),
       "Properties Value AutoSize=True BeepOnEnter=True Style StyleDisabled StyleFocused StyleHot PopupMenu "
       "OnEditing Anchors Constraints DragCursor DragKind DragMode Enabled ImeMode ImeName ParentColor "
       "ParentFont ParentShowHint ShowHint TabOrder TabStop Visible OnClick OnContextPopup OnDblClick "
       "OnDragDrop OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown "
       "OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
      {TcxTimeEditProperties::StaticClass(),
       "Circular=False ShowDate=False TimeFormat=tfHourMinSec Use24HourFormat=True UseCtrlIncrement=False "
       "UseTimeFormatWhenUnfocused=True AssignedValues Alignment AutoSelect=True BeepOnError=False "
       "HideSelection=True ImeMode ImeName ImmediatePost=False ReadOnly UseLeftAlignmentOnEditing "
       "ValidateOnEnter=True OnChange OnEditValueChanged OnValidate"},
      {TcxTimeEdit::StaticClass(),
       "Properties EditValue Time AutoSize=True BeepOnEnter=True Style StyleDisabled StyleFocused StyleHot "
       "PopupMenu OnEditing Anchors Constraints DragCursor DragKind DragMode Enabled ImeMode ImeName "
       "ParentColor ParentFont ParentShowHint ShowHint TabOrder TabStop Visible OnClick OnContextPopup "
       "OnDblClick OnDragDrop OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp "
       "OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
      {TcxClock::StaticClass(), "Color=clWindow MinuteDotColor=clWindow Time"},
      {TcxDateEditPropertiesValues::StaticClass(),
       "ReadOnly DisplayFormat EditFormat MaxLength MaxValue MinValue DateButtons InputKind"},
      {TcxDateEditProperties::StaticClass(),
       "ArrowsForYear=True DateButtons DateOnError=deNoChange InputKind Kind=ckDate MaxDate MinDate "
       "SaveTime=True ShowTime=True YearsInMonthList=True AssignedValues PostPopupValueOnTab=False Alignment "
       "ButtonGlyph ImeMode ImeName ImmediatePost=False ReadOnly UseLeftAlignmentOnEditing "
       "ValidateOnEnter=True OnChange OnCloseUp OnEditValueChanged OnInitPopup OnPopup OnValidate"},
      {TcxDateEdit::StaticClass(),
       "Properties EditValue Date BiDiMode ParentBiDiMode=True AutoSize=True BeepOnEnter=True Style "
       "StyleDisabled StyleFocused StyleHot PopupMenu OnEditing Anchors Constraints DragCursor DragKind "
       "DragMode Enabled ImeMode ImeName ParentColor ParentFont ParentShowHint ShowHint TabOrder TabStop "
       "Visible OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEndDock OnEndDrag OnEnter OnExit "
       "OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnStartDock "
       "OnStartDrag"},
      {TcxCurrencyEditProperties::StaticClass(),
       "DecimalPlaces Nullable NullString UseThousandSeparator Alignment AssignedValues AutoSelect=True "
       "DisplayFormat EchoMode EditFormat HideSelection=True ImeMode ImeName MaxValue MinValue "
       "PasswordChar=0 ReadOnly UseDisplayFormatWhenEditing=False UseLeftAlignmentOnEditing ValidateOnEnter "
       "OnChange OnEditValueChanged OnValidate"},
      {TcxCurrencyEdit::StaticClass(),
       "Properties EditValue Value BiDiMode ParentBiDiMode=True AutoSize=True BeepOnEnter=True Style "
       "StyleDisabled StyleFocused StyleHot PopupMenu OnEditing Anchors Constraints DragCursor DragKind "
       "DragMode Enabled ImeMode ImeName ParentColor ParentFont ParentShowHint ShowHint TabOrder TabStop "
       "Visible OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEndDock OnEndDrag OnEnter OnExit "
       "OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnStartDock "
       "OnStartDrag"},
      {TcxButtonColors::StaticClass(), "Default Normal Hot Pressed Disabled"},
      {TcxButton::StaticClass(),
       "Colors DropDownMenu Glyph Kind=cxbkStandard Layout=blGlyphLeft LookAndFeel Margin=-1 NumGlyphs=1 "
       "PopupAlignment=paLeft PopupMenu Spacing=4 UseSystemPaint=False OnDropDownMenuPopup OnGetDrawParams "
       "Font WordWrap OnClick Action Anchors BiDiMode Cancel Caption Constraints Default Enabled ModalResult "
       "ParentShowHint ParentBiDiMode ShowHint TabOrder TabStop Visible OnEnter OnExit"},
      {TcxCalcEditProperties::StaticClass(),
       "BeepOnError=True Precision QuickClose=False ScientificFormat=False UseThousandSeparator=False "
       "AssignedValues Alignment AutoSelect=True ButtonGlyph DisplayFormat ImeMode ImeName "
       "ImmediatePost=False ReadOnly UseLeftAlignmentOnEditing ValidateOnEnter=True OnChange OnCloseUp "
       "OnEditValueChanged OnInitPopup OnPopup OnValidate"},
      {TcxCalcEdit::StaticClass(),
       "Properties Value EditValue Style StyleDisabled StyleFocused StyleHot AutoSize BeepOnEnter PopupMenu "
       "ImeMode ImeName"},
      {TcxImageProperties::StaticClass(),
       "Caption Center=True CustomFilter GraphicClassName GraphicTransparency=gtDefault PopupMenuLayout "
       "ShowFocusRect=True Stretch=False OnAssignPicture OnCustomClick OnGetGraphicClass AssignedValues "
       "ImmediatePost ReadOnly OnChange OnEditValueChanged"},
      {TcxImage::StaticClass(),
       "Picture Properties AutoSize=False OnGetGraphicClass Align Style StyleDisabled StyleFocused StyleHot "
       "PopupMenu"},
      {TcxBlobEditProperties::StaticClass(),
       "AlwaysSaveData=True BlobEditKind=bekAuto BlobPaintStyle=bpsIcon ImmediatePopup=True "
       "MemoAutoReplace=False MemoCharCase=ecNormal MemoMaxLength=0 MemoOEMConvert=False "
       "MemoScrollBars=ssNone MemoWantReturns=True MemoWantTabs=True MemoWordWrap=True PictureAutoSize=True "
       "PictureFilter PictureGraphicClassName PictureTransparency=gtDefault ShowExPopupItems=True "
       "ShowPicturePopup=True OnAssignPicture OnGetGraphicClass AssignedValues ImeMode ImeName ImmediatePost "
       "PopupHeight=200 PopupWidth=250 ReadOnly OnButtonClick OnChange OnCloseQuery OnCloseUp "
       "OnEditValueChanged OnInitPopup OnPopup OnValidate"},
      {TcxImageComboBoxItem::StaticClass(), "Description ImageIndex Tag=0 Value"},
      {TcxImageComboBoxProperties::StaticClass(),
       "DefaultDescription DefaultImageIndex=-1 ImageAlign=iaLeft Images Items LargeImages "
       "MultiLineText=False ShowDescriptions=True Alignment AssignedValues ButtonGlyph DropDownRows=8 "
       "ImeMode ImeName ImmediateDropDown=True ImmediatePost ImmediateUpdateText PostPopupValueOnTab "
       "ReadOnly Revertable ValidateOnEnter OnChange OnCloseUp OnEditValueChanged OnInitPopup OnPopup "
       "OnValidate"},
      {TcxImageComboBox::StaticClass(),
       "Properties EditValue AutoSize BeepOnEnter Style StyleDisabled StyleFocused StyleHot PopupMenu"},
      {TcxHyperLinkEditProperties::StaticClass(),
       "AutoComplete=True AutoSelect=False LinkColor=clBlue Prefix SingleClick=False StartKey=16397 "
       "OnStartClick Alignment AssignedValues ImeMode ImeName LookupItems LookupItemsSorted ReadOnly "
       "UseLeftAlignmentOnEditing ValidateOnEnter=False OnChange OnEditValueChanged OnValidate"},
      {TcxHyperLinkEdit::StaticClass(),
       "Properties Style StyleDisabled StyleFocused StyleHot Text AutoSize=True BeepOnEnter=True ImeMode "
       "ImeName PopupMenu OnClick OnContextPopup OnDblClick OnEditing OnEnter OnExit OnKeyDown OnKeyPress "
       "OnKeyUp OnMouseDown OnMouseMove OnMouseUp OnStartDock OnEndDock"},
      {TcxMRUEditProperties::StaticClass(),
       "MaxItemCount=0 ShowEllipsis=True OnButtonClick Alignment AssignedValues AutoSelect=True BeepOnError "
       "ButtonGlyph CaseInsensitive=True CharCase ClickKey=16397 DropDownAutoWidth=True "
       "DropDownListStyle=lsEditList DropDownRows=8 DropDownSizeable DropDownWidth=0 HideSelection=True "
       "IgnoreMaskBlank ImeMode ImeName ImmediateDropDown=True ImmediatePost=False ImmediateUpdateText "
       "ItemHeight=0 LookupItems MaskKind EditMask MaxLength OEMConvert PopupAlignment PostPopupValueOnTab "
       "ReadOnly Revertable UseLeftAlignmentOnEditing ValidateOnEnter=True OnChange OnCloseUp OnDrawItem "
       "OnEditValueChanged OnInitPopup OnMeasureItem OnPopup OnValidate"},
      {TcxFilterControl::StaticClass(),
       "FontBoolOperator FontItem FontCondition FontValue HotTrackOnUnfocused=True LinkComponent LookAndFeel "
       "NullString ShowLevelLines=True WantTabs=False OnApplyFilter Align Anchors Color=clBtnFace "
       "ParentColor=False DragCursor DragKind DragMode Enabled Font HelpContext HelpKeyword HelpType Hint "
       "ParentFont=True ParentShowHint PopupMenu ShowHint TabOrder TabStop Visible OnClick OnContextPopup "
       "OnDragDrop OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown "
       "OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
      {TcxCustomGridView::StaticClass(),
       "DragMode=dmManual PopupMenu Synchronization=True OnDblClick OnDragDrop OnDragOver OnEndDrag "
       "OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown "
       "OnMouseWheelUp OnStartDrag OnGetStoredProperties OnGetStoredPropertyValue OnSetStoredPropertyValue "
       "DataControllerEvents StylesEvents"},
      {TcxCustomGridBackgroundBitmaps::StaticClass(), "Background"},
      {TcxCustomGridOptionsBehavior::StaticClass(), "PostponedSynchronization=True"},
      {TcxCustomGridOptionsView::StaticClass(), "ScrollBars=ssBoth"},
      {TcxCustomGridViewStyles::StaticClass(), "Background StyleSheet"},
      {TcxGridLevel::StaticClass(),
       "Caption GridView MaxDetailHeight=0 Options Styles Visible=True StylesEvents OnGetGridView"},
      {TcxGridDataController::StaticClass(),
       "Filter Options=[dcoAssignGroupingValues,dcoAssignMasterDetailKeys,dcoSaveExpanding] Summary "
       "OnAfterCancel OnAfterDelete OnAfterInsert OnAfterPost OnBeforeCancel OnBeforeDelete OnBeforeInsert "
       "OnBeforePost OnNewRecord OnCompare OnDataChanged OnDetailCollapsing OnDetailCollapsed "
       "OnDetailExpanding OnDetailExpanded OnFilterRecord OnGroupingChanged OnRecordChanged OnSortingChanged"},
      {TcxGridItemDataBinding::StaticClass(), "ValueType"},
      {TcxCustomGridTableItem::StaticClass(),
       "Caption DataBinding PropertiesClassName Properties RepositoryItem Visible PropertiesEvents "
       "StylesEvents Tag=0 OnCustomDrawCell OnGetDataText OnGetDisplayText OnGetProperties "
       "OnGetStoredProperties OnGetStoredPropertyValue OnSetStoredPropertyValue OnUserFiltering"},
      {TcxCustomGridTableItemOptions::StaticClass(),
       "Editing=True Filtering=True FilteringMRUItemsList=True Focusing=True IncSearch=True "
       "ShowEditButtons=isebDefault"},
      {TcxCustomGridTableItemStyles::StaticClass(), "Content OnGetContentStyle"},
      {TcxCustomGridTableOptionsBehavior::StaticClass(),
       "AlwaysShowEditor=False CellHints=False CopyCaptionsToClipboard=True DragDropText=False "
       "DragFocusing=dfNone DragHighlighting=True DragOpening=True DragScrolling=True FocusCellOnTab=False "
       "FocusFirstCellOnNewRecord=False GoToNextCellOnEnter=False ImmediateEditor=True IncSearch=False "
       "IncSearchItem NavigatorHints=False PostponedSynchronization=True"},
      {TcxCustomGridTableOptionsData::StaticClass(),
       "Appending=False CancelOnExit=True Deleting=True DeletingConfirmation=True Editing=True "
       "Inserting=True"},
      {TcxCustomGridTableOptionsSelection::StaticClass(),
       "CellSelect HideFocusRect HideFocusRectOnExit=True HideSelection=False InvertSelect MultiSelect "
       "UnselectFocusedRecordOnExit=True"},
      {TcxCustomGridTableOptionsView::StaticClass(),
       "CellEndEllipsis=False FocusRect=True Navigator=False NavigatorOffset=50 ShowEditButtons=gsebNever "
       "ScrollBars=ssBoth"},
      {TcxCustomGridTableViewStyles::StaticClass(),
       "Background Content ContentEven ContentOdd FilterBox Inactive IncSearch Selection StyleSheet "
       "OnGetContentStyle"},
      {TcxCustomGridTableBackgroundBitmaps::StaticClass(), "Background Content FilterBox"},
      {TcxCustomGridTableView::StaticClass(),
       "DragMode=dmManual PopupMenu Synchronization=True OnDblClick OnDragDrop OnDragOver OnEndDrag "
       "OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown "
       "OnMouseWheelUp OnStartDrag OnGetStoredProperties OnGetStoredPropertyValue OnSetStoredPropertyValue "
       "DataControllerEvents StylesEvents DataController NavigatorButtons NavigatorButtonsEvents "
       "OnCanSelectRecord OnCellClick OnCellDblClick OnCustomDrawCell OnCustomDrawPartBackground OnEditing "
       "OnEditChanged OnEditKeyDown OnEditKeyPress OnEditKeyUp OnEditValueChanged OnFocusedItemChanged "
       "OnFocusedRecordChanged OnGetCellHeight OnGetDragDropText OnInitEdit OnSelectionChanged "
       "OnTopRecordIndexChanged"},
      {TcxFilterControlCriteria::StaticClass(),
       "Options PercentWildcard UnderscoreWildcard MaxValueListCount OnChanged"},
      {TcxDBDataFilterCriteria::StaticClass(),
       "MaxValueListCount Options PercentWildcard UnderscoreWildcard OnChanged Active=False OnGetValueList "
       "AutoDataSetFilter=False IgnoreOrigin=True OnBeforeChange OnFormatFilterTextValue DateTimeFormat "
       "TranslateBetween TranslateIn SupportedLike"},
  };
}

}  // namespace classtest

// Option sets, enumerations and event types of the data-aware grid and its columns.
#pragma once

#include "grid/base/gridseh.h"
#include "platform/core/variant.h"

// Gives the grid and its columns a shared vocabulary: enumerations with a set type where several
// values may hold at once, a small record that classifies a cell, and the signatures of the
// events. Event arguments passed by non-const reference are the answers of a handler: the grid
// fills them with its own values, raises the event and goes on with what the handler left there. A
// flag such as Processed or Handled travels back the same way. Columns, fonts and parameter
// objects are passed as plain pointers.
class TCustomDBGridEh;
class TColumnEh;
class TColCellParamsEh;
class TBMListEh;
class TField;
class TPopupMenu;
class TGridRowPanelEh;

// The 13 options stay below the 16 given to the set type. dgColLines also shapes the title tree:
// with it each leaf gets a line width of 1, and a hidden column a width of -1 to cancel that line.
BRI_ENUM(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
         dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect)
using TDBGridOptions = TSet<TDBGridOption, 16>;

// dghMultiSortMarking decides in TColumnTitleEh::SetSortMarker whether several columns keep
// numbered markers side by side or a new marker removes the others. There are 24 values for a set
// type of 32.
BRI_ENUM(TDBGridEhOption, dghFixed3D, dghFrozen3D, dghFooter3D, dghData3D, dghResizeWholeRightPart, dghHighlightFocus,
         dghClearSelection, dghFitRowHeightToText, dghAutoSortMarking, dghMultiSortMarking, dghEnterAsTab,
         dghTraceColSizing, dghIncSearch, dghPreferIncSearch, dghRowHighlight, dghDblClickOptimizeColWidth,
         dghDialogFind, dghRecordMoving, dghShowRecNo, dghColumnResize, dghColumnMove, dghAutoFitRowHeight, dghHotTrack,
         dghExtendVertLines)
using TDBGridEhOptions = TSet<TDBGridEhOption, 32>;

BRI_ENUM(TDBGridEhAllowedOperation, alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh)
using TDBGridEhAllowedOperations = TSet<TDBGridEhAllowedOperation, 8>;
// gstNon is a value of its own, so a set that holds it differs from an empty set.
BRI_ENUM(TDBGridEhSelectionType, gstRecordBookmarks, gstRectangle, gstColumns, gstAll, gstNon)
using TDBGridEhAllowedSelections = TSet<TDBGridEhSelectionType, 8>;
BRI_ENUM(TDBGridEhEditAction, geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh)
using TDBGridEhEditActions = TSet<TDBGridEhEditAction, 8>;
// Each value is a separate condition, so one set can combine several of them.
BRI_ENUM(TEditButtonsShowOptionEh, sebShowOnlyForCurCellEh, sebShowOnlyForCurRowEh, sebShowOnlyWhenGridActiveEh,
         sebShowOnlyWhenDataEditingEh)
using TEditButtonsShowOptionsEh = TSet<TEditButtonsShowOptionEh, 8>;
// smNoneEh has no picture: images 0 and 1 of GridSortImages belong to smDownEh and smUpEh, so a
// marker's number is not its image index.
BRI_ENUM(TSortMarkerEh, smNoneEh, smDownEh, smUpEh)
BRI_ENUM(TTextOrientationEh, tohHorizontal, tohVertical)
BRI_ENUM(TFooterValueType, fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText)
BRI_ENUM(TColumnButtonStyleEh, cbsAuto, cbsEllipsis, cbsNone, cbsUpDown, cbsDropDown, cbsAltUpDown, cbsAltDropDown)
BRI_ENUM(TScrollBarVisibleModeEh, sbAlwaysShowEh, sbNeverShowEh, sbAutoShowEh)
BRI_ENUM(TColumnKindEh, ckPlain, ckPickList, ckLookup, ckKeyPickList, ckImageList, ckCheckBox, ckGraphic)
BRI_ENUM(TDBLookupGridEhOption, dlgColumnResizeEh, dlgColLinesEh, dlgRowLinesEh, dlgAutoSortMarkingEh,
         dlgMultiSortMarkingEh)
using TDBLookupGridEhOptions = TSet<TDBLookupGridEhOption, 8>;

// A cell as (column part, row part).
struct TCellTypeEh {
  static constexpr int ColPartIndicator = 0, ColPartData = 1;
  // The row parts are not consecutive, since 3 has no name here; code that loops over them or
  // indexes a table with them must allow for the gap.
  static constexpr int RowPartTitle = 0, RowPartFilter = 1, RowPartData = 2, RowPartFooter = 4;
  // A default cell is the indicator part of the title row.
  int ColPart = ColPartIndicator;
  int RowPart = RowPartTitle;
};

using TDBGridEhNotifyEvent = TEvent<void(TCustomDBGridEh* Sender)>;
using TDBGridEhClickEvent = TEvent<void(TColumnEh* Column)>;
using TCheckTitleEhBtnEvent = TEvent<void(TObject* Sender, int ACol, TColumnEh* Column, bool& Enabled)>;
using TTitleEhClickEvent = TEvent<void(TObject* Sender, int ACol, TColumnEh* Column)>;
using TDrawColumnEhCellEvent =
    TEvent<void(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State)>;
using TDrawDataCellEvent = TEvent<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TDrawFooterCellEvent =
    TEvent<void(TObject* Sender, int DataCol, int Row, TColumnEh* Column, const TRect& Rect, TGridDrawState State)>;
using TDBGridEhAdvDrawColumnDataEvent =
    TEvent<void(TCustomDBGridEh* Sender, TGridCoord Cell, TGridCoord AreaCell, TColumnEh* Column, const TRect& ARect,
                TColCellParamsEh* Params, bool& Processed)>;
using TGetBtnEhParamsEvent = TEvent<void(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                                         TSortMarkerEh& SortMarker, bool IsDown)>;
using TGetCellEhParamsEvent =
    TEvent<void(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State)>;
using TGetFooterParamsEvent =
    TEvent<void(TObject* Sender, int DataCol, int Row, TColumnEh* Column, TFont* AFont, TColor& Background,
                TAlignment& Alignment, TGridDrawState State, AnsiString& Text)>;
using TGetDBGridEhRowHeightEvent = TEvent<void(TObject* Sender, int& RowHeight)>;
using TGridMoveRecordsEventEh =
    TEvent<bool(TObject* Sender, TBMListEh* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly)>;
using TDBGridEhRowDetailPanelEvent = TEvent<void(TCustomDBGridEh* Sender, bool& CanDo)>;

// Column events.
using TGetColCellParamsEventEh = TEvent<void(TObject* Sender, bool EditMode, TColCellParamsEh* Params)>;
using TColCellUpdateDataEventEh =
    TEvent<void(TObject* Sender, AnsiString& Text, Variant& Value, bool& UseText, bool& Handled)>;
using TOnColumnCheckDrawRequiredStateEventEh = TEvent<void(TObject* Sender, const AnsiString& Text, bool& DrawState)>;

// The parameters of a data cell's tool tip, in client coordinates of the grid.
struct TDBGridEhDataHintParams {
  TPoint HintPos;
  int HintMaxWidth = 0;
  // clInfoBk is the system's tool-tip background, used unless a handler sets another colour.
  TColor HintColor = clInfoBk;
  // A borrowed pointer: the record has no destructor and does not free the font, so the font must
  // outlive the use of the record.
  TFont* HintFont = nullptr;
  TRect CursorRect;
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  AnsiString HintStr;
};
using TDBGridEhHintShowPauseEvent =
    TEvent<void(TCustomDBGridEh* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos, TColumnEh* Column,
                int& HintPause, bool& Processed)>;
using TDBGridEhDataHintShowEvent =
    TEvent<void(TCustomDBGridEh* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos, TColumnEh* Column,
                TDBGridEhDataHintParams& Params, bool& Processed)>;

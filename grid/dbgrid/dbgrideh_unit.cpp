// The grid unit's process-wide objects, made once at start-up and freed at exit, and
// the registration of the grid's component classes.
#include "grid/dbgrid/dbgridehunit.h"

#include "grid/services/datasetfeatures.h"
#include "grid/services/gridsvcobjects.h"
#include "grid/services/indicatormenu.h"
#include "platform/core/owned.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"
#include "platform/win/winuser.h"

TFont* SortNumberFont = nullptr;
HCURSOR ColumnSelectCursor = nullptr;
HCURSOR RowSelectCursor = nullptr;
HCURSOR MirroredRowSelectCursor = nullptr;
int TitleSelectStripHeight = 7;
int IncSearchStartShortCut = 0;
int IncSearchNextShortCut = 0;
int IncSearchPriorShortCut = 0;
int CopyFromAboveShortCut = 0;
int FindDialogShortCut = 0;
int FilterListShortCut = 0;
// InitDBGridEhUnit assigns this timeout and the two colours below once more, so a changed default
// has to be written in both places.
int IncSearchTimeOutDefault = 1500;
TColor IncSearchBackColor = clYellow;
TColor IncSearchTextColor = clBlack;
TImageList* GridRowStateImages = nullptr;
TImageList* GridSortImages = nullptr;
TColCellParamsEh* SharedColCellParams = nullptr;
bool NoBufferedPaint = false;

namespace {

// Counts the InitDBGridEhUnit calls still open: the first builds the shared objects, and the
// DoneDBGridEhUnit call that brings the count back to zero frees them.
int unitCounter = 0;

// The module's resources are the program's own; any instance finds them.
HINSTANCE ModuleInstance() { return nullptr; }

TOwned<TBitmap> LoadResourceBitmap(const char* Name) {
  auto b = MakeOwned<TBitmap>();
  b->LoadFromResourceName(ModuleInstance(), Name);
  return b;
}

// The loaded bitmap is a temporary that lasts until the end of the statement, so it is still alive
// while AddMasked reads its pixels.
void AddResourceImage(TImageList* List, const char* Name, TColor Transparent) {
  List->AddMasked(LoadResourceBitmap(Name).get(), Transparent);
}

// A TColor keeps red in its lowest byte, so 8421376, or 0x808000, is blue 128, green 128 and red
// 0.
constexpr TColor kTeal = 8421376;
constexpr TColor kFuchsia = 16711935;

}  // namespace

// Bakes the arrow onto a patch of IncSearchBackColor, so it must run again after that colour
// changes. GridRowStateImages has to exist already.
void BuildIncSearchArrowImage() {
  TOwned<TBitmap> arrow = LoadResourceBitmap("DBGARROWEHW");
  auto temp = MakeOwned<TImageList>(arrow->Width(), arrow->Height());
  // A teal background would vanish under the final list's teal transparency.
  const TColor bk = IncSearchBackColor == kTeal ? static_cast<TColor>(0x7F7F00) : IncSearchBackColor;
  temp->SetBkColor(bk);
  // White pixels become transparent here, and the Draw below lets bk show through them.
  temp->AddMasked(arrow.get(), clWhite);
  auto composed = MakeOwned<TBitmap>();
  composed->SetSize(arrow->Width(), arrow->Height());
  composed->Canvas()->Brush()->SetColor(bk);
  composed->Canvas()->FillRect(TRect(0, 0, arrow->Width(), arrow->Height()));
  temp->Draw(composed->Canvas(), 0, 0, 0, true);
  // On the first build the list holds images 0 to 5, so nothing is deleted and the new image gets
  // index 6. A later call finds seven, drops the last and adds its replacement at the same index.
  if (GridRowStateImages->Count() == 7) GridRowStateImages->Delete(6);
  GridRowStateImages->AddMasked(composed.get(), kTeal);
}

namespace {

// A list of images of the size of its first image.
TImageList* NewImageListOf(const char* FirstImage, TColor Transparent) {
  TOwned<TBitmap> first = LoadResourceBitmap(FirstImage);
  auto list = MakeOwned<TImageList>(first->Width(), first->Height());
  list->AddMasked(first.get(), Transparent);
  // Ownership passes to the caller as a raw pointer; until this point an exception would still
  // free the list.
  return list.release();
}

}  // namespace

void BuildGridImageLists() {
  // The order of the calls fixes the image indexes. Adding or removing an image here also shifts
  // the count of seven that BuildIncSearchArrowImage tests for.
  GridRowStateImages = NewImageListOf("DBGARROWEH", clWhite);
  AddResourceImage(GridRowStateImages, "DBEDITEH", clWhite);
  AddResourceImage(GridRowStateImages, "DBINSERTEH", clWhite);
  AddResourceImage(GridRowStateImages, "DBMULTIDOTEH", clWhite);
  AddResourceImage(GridRowStateImages, "DBMULTIARROWEH", clWhite);
  AddResourceImage(GridRowStateImages, "DBGARROWEHW", kTeal);
  BuildIncSearchArrowImage();

  GridSortImages = NewImageListOf("DBSMDOWNEH", kFuchsia);
  AddResourceImage(GridSortImages, "DBSMUPEH", kFuchsia);
  AddResourceImage(GridSortImages, "DROPDOWNEH", clWhite);
  AddResourceImage(GridSortImages, "DBSMDOWNEH_1", kFuchsia);
  AddResourceImage(GridSortImages, "DBSMUPEH_1", kFuchsia);
}

void InitDBGridEhUnit() {
  if (unitCounter++ != 0) return;
  InitPropFilerEhUnit();
  BindColumnPropertyInterceptors();
  InitDatasetFeaturesRegistry();
  InitEditButtonsUnit();
  GlobalGridStyle = new TDBGridEhStyle;
  GlobalGridCenter = new TDBGridEhCenter;

  SortNumberFont = new TFont;
  // A negative font height measures the characters without their internal leading. A marker 10
  // pixels high gives 1 - 10 = -9, so the digits stay just below the marker's height.
  SortNumberFont->SetHeight(1 - LoadResourceBitmap("DBSMDOWNEH")->Height());
  SortNumberFont->SetName("Arial");

  HCURSOR* targets[] = {&ColumnSelectCursor, &RowSelectCursor, &MirroredRowSelectCursor};
  const char* names[] = {"DOWNCUREH", "RIGHTCUREH", "LEFTCUREH"};
  for (int i = 0; i < 3; ++i) {
    *targets[i] = LoadCursorA(ModuleInstance(), names[i]);
    if (!*targets[i]) throw EOutOfResources(SCannotLoadCursor);
  }

  IncSearchStartShortCut = ShortCut(70, {ssCtrl});
  IncSearchNextShortCut = ShortCut(13, {ssCtrl});
  IncSearchPriorShortCut = ShortCut(13, {ssShift, ssCtrl});
  CopyFromAboveShortCut = ShortCut(222, {ssCtrl});
  FindDialogShortCut = ShortCut(70, {ssCtrl});
  FilterListShortCut = ShortCut(84, {ssCtrl});
  IncSearchTimeOutDefault = 1500;
  IncSearchBackColor = clYellow;
  IncSearchTextColor = clBlack;

  // Comes after IncSearchBackColor is set, because the arrow image is composed from that colour.
  BuildGridImageLists();
  SharedColCellParams = new TColCellParamsEh;
  NoBufferedPaint = false;
  RegisterGridServicesClasses();

  CreateFilterPopupItems();
  // A second pointer to the same list, not a copy, so DoneDBGridEhUnit only clears it and frees
  // the list once through GridSortImages.
  FilterSortMarkerImages = GridSortImages;
}

void DoneDBGridEhUnit() {
  // A surplus call finds the counter at zero and leaves, which keeps the count from going negative
  // and spoiling the next start-up.
  if (unitCounter == 0 || --unitCounter != 0) return;
  DoneEditButtonsUnit();
  for (HCURSOR* c : {&ColumnSelectCursor, &RowSelectCursor, &MirroredRowSelectCursor}) {
    if (*c) DestroyCursor(*c);
    *c = nullptr;
  }
  FreeAndNil(GridRowStateImages);
  FreeAndNil(GridSortImages);
  FreeAndNil(SortNumberFont);
  FreeAndNil(GlobalGridStyle);
  FreeAndNil(GlobalGridCenter);
  FreeAndNil(SharedColCellParams);
  FreeIndicatorTitleMenu();
  FreeFilterPopupItems();
  FilterSortMarkerImages = nullptr;
  FreeGridBufferBitmap();
  FreeDatasetFeaturesRegistry();
  DonePropFilerEhUnit();
}

void RegisterDBGridEhClasses() {
  RegisterClasses({TDBGridEh::StaticClass(), TDBGridColumnEh::StaticClass(), TRowDetailPanelControlEh::StaticClass()});
}

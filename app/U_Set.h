// The settings dialog: the displayed fields of fieldset (shown or not, caption, width,
// order), the two options of the settings file and the font of the result grid.
#pragma once

#include "grid/dbgrid/dbgrideh.h"
#include "platform/data/adodb.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"

class TRzBitBtn;
class TRzButton;
class TRzCheckBox;
class TRzPageControl;
class TRzTabSheet;

class Tfrm_set : public TForm {
  BRI_CLASS(Tfrm_set, TForm)
 public:
  explicit Tfrm_set(TComponent* AOwner) : TForm(AOwner) {}

  TRzPageControl* PageControl = nullptr;
  TRzTabSheet* TabSheet1 = nullptr;
  TRzTabSheet* TabSheet2 = nullptr;
  TDBGridEh* DBGrid = nullptr;
  TRzButton* btnsave = nullptr;
  TRzButton* btncancel = nullptr;
  TRzButton* btn_GetWidth = nullptr;
  TRzCheckBox* cb_All = nullptr;
  TRzCheckBox* CB_OptimizeWidth = nullptr;
  TRzBitBtn* btn_grid_font = nullptr;
  TRzButton* btn_OK = nullptr;
  TRzButton* btn_cancel = nullptr;
  TADOQuery* AQ = nullptr;
  TDataSource* ds = nullptr;
  TFontDialog* FontDialog1 = nullptr;

  void FormCreate(TObject* Sender);
  // The 姓名 row is shown and first.
  void btnsaveClick(TObject* Sender);
  // The current row's pending edit is dropped.
  void btncancelClick(TObject* Sender);
  // Every column of the main grid stores its current width.
  void btn_GetWidthClick(TObject* Sender);
  void btn_grid_fontClick(TObject* Sender);
  void CB_OptimizeWidthClick(TObject* Sender);
  // The two options into the program and the settings file.
  void btn_OKClick(TObject* Sender);

  static void Publish(TPublisher<Tfrm_set>& p);

 private:
  // The width column is read-only while widths are fitted to the content.
  void LockWidthColumn(bool Locked);
};

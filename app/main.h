// The main window of the contact book and the state of the program: start-up with its
// storage modes, the search, and the shutdown that enciphers the book again.
#pragma once

#include "app/encrypt.h"
#include "grid/dbgrid/dbgrideh.h"
#include "platform/core/inifiles.h"
#include "platform/core/owned.h"
#include "platform/data/adodb.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"

#include <memory>

class TRzBitBtn;
class TRzComboBox;
class TRzEdit;
class Tfrm_main;

// How the book is kept on disk: 0 enciphered as kvt.dat, 1 plain Callmere.mdb, 9 no data
// file found.
extern int StorageMode;
// The program directory, with its trailing separator.
extern AnsiString AppDir;
// callmere.ini in the program directory; made by the start-up.
extern TIniFile* SettingsIni;
// The key typed into the password dialog; deciphers at start and enciphers at the end.
extern TFileKey FileKey;
// An empty search box lists every contact (settings key Q_All).
extern bool ShowAllWhenEmpty;
// Grid columns take the width of their content rather than the stored widths.
extern bool AutoFitColumns;
// The name of the contact the edit dialog opens, or kNewContact.
extern AnsiString EditTarget;
extern Tfrm_main* frm_main;

// The value of EditTarget that opens a new, empty contact.
extern const char* const kNewContact;  // "新建"

// The messages of the start-up and the search.
extern const char* const SNoDataFile;       // "数据文件(kvt.dat或Callmere.mdb)不存在!"
extern const char* const SCannotConnect;    // "无法连接数据库,可能是解密文件有误!"
// The close could not write the settings file (%s: its name); the book is kept all the same.
extern const char* const SSettingsNotSaved;

// The directory of the program file, ending with its separator.
AnsiString GetAppDir();
// Names the program file whose directory GetAppDir answers; empty: the running
// program's own. Lets one process start the book from several program directories.
void SetProgramFileName(const AnsiString& FileName);

// Doubles every quote character so that user text stays one string literal in a
// statement; "%" and "_" keep their meaning in LIKE.
AnsiString SqlText(const AnsiString& Text);

// A query on the book's connection that lives for one lookup.
using TShortQuery = TOwned<TADOQuery>;
TShortQuery OpenShortQuery(const AnsiString& Sql);

// The program: starts the framework and registers the component classes, sets the
// title and creates the main window, whose creation runs the start-up. Answers false
// when the start-up ended (no data file, password dialog cancelled, no connection) and
// the program is to quit; otherwise Application->Run() runs the book.
bool StartProgram();
// The exit code of the units the start-up began, after the framework's forms are gone
// (DoneVcl); once per StartProgram.
void FinishProgram();

class Tfrm_main : public TForm {
  BRI_CLASS(Tfrm_main, TForm)
 public:
  explicit Tfrm_main(TComponent* AOwner);
  ~Tfrm_main() override;

  TRzComboBox* cb_group = nullptr;
  TRzEdit* edt = nullptr;
  TRzBitBtn* btn_save = nullptr;
  TDBGridEh* DBgrid = nullptr;
  TADOConnection* con1 = nullptr;
  TADOQuery* qry = nullptr;
  TDataSource* ds1 = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TOpenDialog* OpD = nullptr;
  TPopupMenu* PopupMenu = nullptr;
  // The field-bound items of the popup menu.
  TMenuItem *n_xm = nullptr, *n_dw = nullptr, *N_bm = nullptr, *N_zw = nullptr;
  TMenuItem *N_1 = nullptr, *N_2 = nullptr, *N_3 = nullptr, *N_4 = nullptr;
  TMenuItem *n_5 = nullptr, *n_6 = nullptr, *n_7 = nullptr, *n_8 = nullptr;
  TMenuItem *n_email = nullptr, *N_homepage = nullptr, *N_bz = nullptr;
  TMenuItem *N_HM1 = nullptr, *N_HM2 = nullptr, *N_HM3 = nullptr, *N_HM4 = nullptr;
  TMenuItem *N_HM5 = nullptr, *N_HM6 = nullptr, *N_HM7 = nullptr, *N_HM8 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void SysCommandMessage(TMessage& Message);
  void SaveWindowBounds();
  // The settings the close writes: window state and bounds, the group.
  void SaveSettings();

  // The search.
  AnsiString BuildSelectList();
  AnsiString BuildSearchSql(const AnsiString& T);
  void edtChange(TObject* Sender);
  void edtDblClick(TObject* Sender);
  void cb_groupChange(TObject* Sender);
  void LoadGroups();
  void btn_saveClick(TObject* Sender);

  // The result grid.
  void qryAfterOpen(TDataSet* DataSet);
  void SetupGridColumns();
  void SetupMenuCaptions();
  void DBgridDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
  void DBgridDblClick(TObject* Sender);

  // The start-up ran to its end: the shutdown has something to close.
  bool Started() const { return started_; }

  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<Tfrm_main>& p);

 private:
  bool StartUp();
  bool started_ = false;
};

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

#include <exception>
#include <memory>
#include <vector>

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
// Whether the program is ending (the session's end, a logout, the display gone): the long
// commands (the import, the exports, the pinyin conversion) give their work up on it,
// through a TGiveUpWhen for the length of the work, and undo it whole.
bool ProgramEnding();

// The value of EditTarget that opens a new, empty contact.
extern const char* const kNewContact;  // "新建"

// The messages of the start-up and the search.
extern const char* const SNoDataFile;     // "数据文件(kvt.dat或Callmere.mdb)不存在!"
extern const char* const SCannotConnect;  // "无法连接数据库,可能是解密文件有误!"
// A plain copy left beside kvt.dat by an interrupted run is used again.
extern const char* const SRecovered;
// What the last close could not do, as the next start tells it: write kvt.dat, so that
// the book stayed in the plain copy; or delete the plain copy once kvt.dat was written.
extern const char* const SUnwrittenAtClose;
extern const char* const SUndeletedAtClose;
// After either: the plain copy is used again.
extern const char* const SGoesOnWithCopy;
extern const AnsiString SKeptAtClose;  // SUnwrittenAtClose, SGoesOnWithCopy
extern const AnsiString SLeftAtClose;  // SUndeletedAtClose, SGoesOnWithCopy
// The close could not write the settings file (%s: its name); the book is kept all the same.
extern const char* const SSettingsNotSaved;
// Something that is no file holds the settings file's name (%s): the start takes the defaults.
extern const char* const SSettingsRefused;
// What an interrupted run or a power cut can leave, as the start-up tells it.
extern const char* const SUnfinishedEncipher;   // the last shutdown did not finish kvt.dat
extern const char* const SUnfinishedDecipher;   // the last start did not finish Callmere.mdb
extern const char* const SPlainCopyDamaged;     // Callmere.mdb cut, kept aside (%s); kvt.dat opened
extern const char* const SPlainBookDamaged;     // Callmere.mdb cut and nothing else
extern const char* const SEncipheredCopyEmpty;  // kvt.dat empty, kept aside (%s); Callmere.mdb opened
extern const char* const SEncipheredBookEmpty;  // kvt.dat empty and nothing else
extern const char* const SEncipheredBookCut;    // kvt.dat deciphers to a cut database
// After SCannotConnect: the file, why it does not open (one of the reasons below) and
// what was kept.
extern const char* const SCannotOpenWhy;
extern const char* const SBookNotADatabase;   // the connection refused it (%s: its words)
extern const char* const SBookDamaged;        // a page does not read (%s: the check's words)
extern const char* const SBookWithoutTables;  // book or fieldset missing (%s: the error)
extern const char* const SWrongKey;           // kvt.dat deciphers to no database
extern const char* const SDecipherFailed;     // kvt.dat unreadable, the folder not writable (%s)
extern const char* const SFileUnchanged;      // the file that did not open is as it was
extern const char* const SDatUnchanged;       // kvt.dat is as it was
// A plain copy beside kvt.dat that does not open (%s why), kept aside (%s); kvt.dat opened.
extern const char* const SLeftoverUnopened;
// The close could not write kvt.dat (%s, %s why); the book stays in the plain copy (%s).
extern const char* const SEncipherFailed;
// A file the start deciphered (%s) could not be deleted (%s why): the book stays on disk in
// clear text.
extern const char* const SDecipheredUndeleted;
// The close wrote kvt.dat (%s) but could not delete the plain copy, or a file of the
// database engine's beside it (%s, %s why).
extern const char* const SPlainCopyUndeleted;
// A file of the database engine's beside the plain copy (%s) that could not be deleted (%s
// why): contacts stay on disk in clear text.
extern const char* const SPlainFileUndeleted;
// The engine's journal (%s) that the close could not roll back into the book: told as why
// kvt.dat was not written.
extern const char* const SJournalUnsettled;
// Another run holds the book: this one ends and changes nothing.
extern const char* const SBookInUse;
// The disk has no room for the close's kvt.dat (%s needed, %s free, each with its unit).
extern const char* const SDiskTooFullToEncipher;
// The lock file a run holds beside the book.
extern const char* const kBookLockFile;

// The mark a close leaves beside kvt.dat (DatFile) when it could not write it: the plain
// copy beside kvt.dat is then that close's, not a crashed run's.
AnsiString KeptAtCloseMark(const AnsiString& DatFile);
// The mark a close leaves beside the plain copy (DbFile) when it wrote kvt.dat but could
// not delete the copy.
AnsiString UndeletedAtCloseMark(const AnsiString& DbFile);
// The mark of the run that uses the plain copy (DbFile) of an enciphered book: a close that
// can leave neither mark above writes into it which it could not.
AnsiString RunMark(const AnsiString& DbFile);

// Deletes in Dir what a killed export left of a workbook it was writing (a name only the
// export gives), unless another run writes it right now.
void RemoveExportLeftovers(const AnsiString& Dir);
// Deletes the grid exports' workbooks of this run, and those that ended runs left: they
// hold the contacts the grid showed.
void RemoveGridExports();

// The directory of the program file, ending with its separator.
AnsiString GetAppDir();
// Names the program file whose directory GetAppDir answers; empty: the running
// program's own. Lets one process start the book from several program directories.
void SetProgramFileName(const AnsiString& FileName);

// Doubles every quote character so that user text stays one string literal in a
// statement; "%" and "_" keep their meaning in LIKE.
AnsiString SqlText(const AnsiString& Text);

// A name from fieldset as a bracketed identifier, so that no name can change the
// statement it is placed in; empty for a name that cannot be bracketed (empty, or
// holding a bracket or a control character), which the callers leave out.
AnsiString FieldIdent(const AnsiString& Name);

// The contact commands' messages.
extern const char* const SConfirmDelete;    // "确认删除？"
extern const char* const SCopied;           // "已提取到剪贴板!"
extern const char* const SBadEmail;         // "Email格式不合法!"
extern const char* const SNoHomepage;       // "请先设置homepage字段显示状态！"
extern const char* const SConfirmConvert;   // "将进行全部转换，您确认吗？"
extern const char* const SConverted;        // "转换完毕！"
extern const char* const SNoHelp;           // "帮助文件不存在，请重新安装!"
extern const char* const SNoAnnouncer;      // playno is missing from the program directory
extern const char* const SNoDesktopOpener;  // the desktop cannot open addresses or documents
extern const char* const SPasteTooLarge;    // another program's text is past what a paste takes
// The conversion failed: then why (%s: in the user's words) and what was kept (%s: one of
// the two after it; %d the contacts converted).
extern const char* const SConvertFailed;
extern const char* const SConvertFailedWhy;
extern const char* const SConvertKeptRows;
extern const char* const SConvertKeptNone;
// A value quoted in a message (a name, a cell's text), cut to what a reader takes in at a
// glance and ended with "…" where it was cut, never inside a character.
AnsiString QuotedInMessage(const AnsiString& Value);

// A command whose work is stored whole, after which the disk failed on its last step (the
// folder's sync): what the command says when it succeeds (%s), then the disk's reason (%s).
extern const char* const SStoredDiskFailed;
// The disk's reason for such a failure of the connection's last writes (see
// TADOConnection::TakeUnsyncedCommit), in the user's words; empty when none failed so.
AnsiString UnsyncedCommitReason(TADOConnection* Connection);

// A search text longer than the database can search for (%d: its characters), which some
// stored text is long enough to hold.
extern const char* const SSearchTooLong;

// The Excel commands' messages.
extern const char* const SExported;      // "数据已成功导出!"
extern const char* const SExportFailed;  // "导出出错!"
// The grid's workbook could not be written (%s: the disk's reason), or the temporary
// folder is not the user's alone (%s: the folder).
extern const char* const SGridExportUnwritten;
extern const char* const SGridExportFolderShared;
extern const char* const STemplateWritten;     // "模板已成功生成!"
extern const char* const STemplateFailed;      // "生成模板错误!"
extern const char* const SDeleteBeforeImport;  // "导入前是否删除现有记录？"
extern const char* const SConfirmDeleteAll;    // the advice to back up first
extern const char* const SImportFailed;        // "在导入到%s时发生错误，请检查!！"
// What follows it: the file, why (one of the reasons below) and what was kept.
extern const char* const SImportFailedWhy;
extern const char* const SImportUnreadable;     // no workbook, or a damaged one (%s: the reader's words)
extern const char* const SImportTooLarge;       // beyond a workbook's bounds (%s: the reader's words)
extern const char* const SImportOutOfMemory;    // the memory ran out
extern const char* const SImportOtherHeadings;  // row 1 is not the template's (column, wanted, found)
extern const char* const SImportNothing;        // nothing to import, and the book was to be emptied
extern const char* const SImportRowRefused;     // the database refused the row (%s: its words)
extern const char* const SImportRowTooLong;     // a text longer than its column (%s the column, %d its size)
extern const char* const SImportKeptAll;        // the book is as it was
extern const char* const SImportKeptRows;       // the rows before the failing one are stored (%d)
extern const char* const SImportCommitFailed;   // the import could not be written (%s: the disk's reason)
// The software homepage the menu opens.
extern const char* const kHomepageAddress;
// The announcer program in the program directory and its key.
extern const char* const kAnnouncer;     // "playno"
extern const char* const kAnnouncerKey;  // "PXN"
// The rows the pinyin conversion reads and writes at once.
extern const int kConvertPiece;
// A name's pinyin (GetPinyin's Flags, at most 255 characters) as the column Column keeps
// it: cut to the column's size, so that a name whose pinyin is longer than its column
// (fifty numbered symbols, two digits each) is saved with the pinyin that fits rather
// than refused for a column nobody typed.
AnsiString ColumnPinyin(const TField* Column, const AnsiString& Name, int Flags);

// An address with exactly one at sign, neither first nor last, and after it at least
// three characters whose first dot is neither their first nor their last character.
bool IsValidEmail(const AnsiString& Text);
// The first N characters of the text (all of it when shorter).
AnsiString LeftPart(const AnsiString& Text, int N);
// The number as the announcer reads it: a random first value, then each byte of S added
// to the running value mod 255 and XORed with the key's bytes in turn; two upper-case
// hexadecimal digits per value.
AnsiString HexObfuscate(const AnsiString& S, const AnsiString& K);
// The same from a given first value (0 to 255).
AnsiString HexObfuscateFrom(const AnsiString& S, const AnsiString& K, int First);
// The "mailto:" address of an e-mail address: characters that would add header fields,
// parameters or further addresses to it are percent-encoded.
AnsiString MailtoAddress(const AnsiString& Email);
// The web address the homepage command opens for a stored homepage.
AnsiString HomepageAddress(const AnsiString& Value);

// The columns of book that the Excel export, the template and the import exchange, in
// their order.
extern const char* const kExchangeColumns[16];

// Why a write failed, in the user's words: the reasons a user can act on (a full disk, a
// disk that does not read, no permission, a file in use...) as the system or the database
// gave them, in Chinese; any other in the words given.
AnsiString DiskErrorReason(const Exception& E);
// The failure is the disk's or the engine's storage, not a refusal of what was written.
bool IsDiskFailure(const Exception& E);

// A query on the book's connection that lives for one lookup.
using TShortQuery = TOwned<TADOQuery>;
TShortQuery OpenShortQuery(const AnsiString& Sql);

// Starts what the start-up can do beside the display's start (called first; StartProgram
// calls it too).
void BeginStartUp();
// The units of the libraries, in the program's order, once the framework is started
// (InitVcl): their class registrations, hooks and global objects. FinishProgram ends them.
void StartLibraryUnits();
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
  // The command items.
  TMenuItem *N_New = nullptr, *N_del = nullptr, *N6 = nullptr, *N_SendEmail = nullptr, *N10 = nullptr;
  TMenuItem *N_Convert = nullptr, *N_set = nullptr, *N_about = nullptr, *N1 = nullptr, *N_help = nullptr;
  TMenuItem *N_exit = nullptr, *n_imp = nullptr, *Excel1 = nullptr, *Excel2 = nullptr, *N3 = nullptr;
  TMenuItem* Excel3 = nullptr;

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
  // The search statement for the text T. A text longer than the database searches for
  // finds nobody; TooLong then says whether a stored text is long enough to hold it.
  AnsiString BuildSearchSql(const AnsiString& T, bool* TooLong = nullptr);
  // The characters of the longest text stored in a column the search looks in.
  int64_t LongestSearchedText();
  void edtChange(TObject* Sender);
  // The list shown is not yet the whole answer to the search box's text: a large book's
  // pinyin is still being read, and the search runs again once it is.
  bool AnsweredInPart() const { return answeredInPart_; }
  // The searches that make what the search of a typed text reads (the lowered texts of
  // the searched columns) ahead of the first keystroke, each test apart; the start-up
  // queues them for idle time, a piece each, and PrepareSearch runs one.
  std::vector<AnsiString> PreparingSearches();
  void PrepareSearch(const AnsiString& Sql);
  void edtDblClick(TObject* Sender);
  void cb_groupChange(TObject* Sender);
  void LoadGroups();
  // Adds the book's groups after the items there.
  void AddGroups();
  void btn_saveClick(TObject* Sender);

  // The result grid.
  void qryAfterOpen(TDataSet* DataSet);
  void qryBeforeClose(TDataSet* DataSet);
  void SetupGridColumns();
  void SetupMenuCaptions();
  void DBgridDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
  void DBgridDblClick(TObject* Sender);
  void DBgridWndProc(TMessage& Message);

  // The contact commands of the popup menu.
  void N_NewClick(TObject* Sender);
  void N_delClick(TObject* Sender);
  void n_xmClick(TObject* Sender);
  void N6Click(TObject* Sender);
  void N_SendEmailClick(TObject* Sender);
  void N10Click(TObject* Sender);
  void N_HM1Click(TObject* Sender);
  void N_ConvertClick(TObject* Sender);
  void N_setClick(TObject* Sender);
  void N_aboutClick(TObject* Sender);
  void N1Click(TObject* Sender);
  void N_helpClick(TObject* Sender);
  void N_exitClick(TObject* Sender);

  // Excel: the grid, the whole table, the template, the import.
  void CopyGridToClipboard();
  void Excel1Click(TObject* Sender);
  void Excel2Click(TObject* Sender);
  void N3Click(TObject* Sender);
  void Excel3Click(TObject* Sender);
  // The import from a chosen workbook, after the questions (Excel3Click): read whole and
  // checked, then stored, with its messages. Out of memory anywhere in it, it fails whole.
  void ImportFile(const AnsiString& File, bool DeleteFirst);

  // The start-up ran to its end: the shutdown has something to close.
  bool Started() const { return started_; }

  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<Tfrm_main>& p);

 private:
  bool StartUp();
  // The outcome an import has told, or is telling, the user.
  struct TImportTold {
    AnsiString Text;
    bool Shown = false;
  };
  void ImportRows(const AnsiString& File, bool DeleteFirst, TImportTold& Told);
  bool started_ = false;
  // The start told that the settings file's name holds no file.
  bool settingsRefused_ = false;
  TWndMethod gridWndProc_;
  // The search box's text while the grid paints, read once for all its cells: two
  // messages to the box a cell cost more than matching the cell.
  AnsiString paintTyped_;
  bool typedHeld_ = false;
  // The search's own close, which the grid's columns outlive (OwnColumnsFit).
  bool searchClosing_ = false;
  bool answeredInPart_ = false;
  // Whether the statement, answered without the columns still read apart, finds nobody
  // (false when nothing is read apart).
  bool PartFindsNobody(const AnsiString& Sql);
  void AnswerWholeOnceRead(bool InPart);
  bool OwnColumnsFit();
  void DropOwnColumns();
  // The fieldset rows every search reads (the shown fields in show order and in table
  // order, and their captions and widths), kept while nothing is written to the book's
  // database.
  struct TShownField {
    AnsiString Name, DispName;
    bool NameIsText = false;  // the name is a text: a field of that name finds it
    int Width = 0;
    std::exception_ptr WidthError;  // the width does not read as a number
  };
  struct TFieldSetKept {
    std::array<int64_t, 4> Stamp{};
    bool Read[3] = {};
    std::vector<AnsiString> Names[2];
    std::vector<TShownField> Columns;
  } fieldSet_;
  bool FieldSetKept();
  std::vector<AnsiString> ShownFieldNames(bool InShowOrder);
  std::vector<TShownField> ShownColumns();
};

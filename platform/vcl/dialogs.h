// Dialogs: message boxes and message dialogs, the input box, and the common dialogs for
// opening and saving files and for choosing a font. All are modal forms of our own,
// built from the standard controls, so tests drive them through the window manager's
// input and idle handler like any other form.
//
// While a common dialog runs, its form is Screen->ActiveCustomForm() and its controls
// are found by name: "FolderEdit", "UpButton", "FileList", "FileNameEdit", "FilterCombo",
// "ReadOnlyCheck", "OKButton", "CancelButton" (file dialogs); "NameEdit", "NameList",
// "StyleList", "SizeEdit", "SizeList", "StrikeOutCheck", "UnderlineCheck", "ColorCombo",
// "Sample", "OKButton", "CancelButton" (font dialog). Message boxes name their buttons
// after the answer: "OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore" ...
#pragma once

#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"

#include <functional>
#include <vector>

class TStrings;

// ---------------------------------------------------------------------------------
// Message boxes

// The message box of the program: a modal form with the icon of MB_ICON*, the text
// (wrapped, at most two thirds of the screen wide), the buttons of MB_OK ...
// MB_CANCELTRYCONTINUE with the captions of a Chinese system, MB_DEFBUTTONn, Enter, Esc
// and the buttons' accelerators. Answers IDOK, IDCANCEL, IDYES ...
int StandardMessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags);
// Makes StandardMessageBox the handler of Application->MessageBox and registers the
// dialog classes for form resources (InitVcl calls it).
void InstallStandardMessageBox();

// The system's message box function, for code that asks without the application
// object ("a message box without owner"): the same box, through the same handler. A
// null caption is "错误", as the system has it.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
inline int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return MessageBoxA(hWnd, lpText, lpCaption, uType);
}

constexpr UINT MB_CANCELTRYCONTINUE = 0x0006, MB_TYPEMASK = 0x000F, MB_ICONMASK = 0x00F0, MB_DEFBUTTON4 = 0x0300,
               MB_DEFMASK = 0x0F00;
constexpr int IDTRYAGAIN = 10, IDCONTINUE = 11;

// ---------------------------------------------------------------------------------
// Message dialogs

BRI_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
BRI_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp)
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The dialog of MessageDlg, not yet shown: caption "警告", "错误", "信息", "确认" (the
// application title for mtCustom), its icon, the text and the buttons in the order of
// TMsgDlgBtn. The default button is OK, else Yes, else Retry; Esc answers Cancel, else
// No, else OK. The caller shows it with ShowModal and frees it.
TForm* CreateMessageDialog(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
// Shows the dialog over the active form, or the screen (with its top-left at X, Y when
// both are not -1), and answers the button's modal result (mrYes, mrOK ...; mrCancel when closed).
TModalResult MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
TModalResult MessageDlgPos(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                           int Y);
// Tests answer message dialogs without showing them; an empty handler shows them.
using TMessageDlgHandler =
    std::function<TModalResult(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)>;
void SetMessageDlgHandler(TMessageDlgHandler Handler);

// A plain message: the application title as caption, no icon, an OK button. It goes
// through the message box handler, so tests see it as they see every message box.
void ShowMessage(const AnsiString& Msg);
void ShowMessageFmt(const AnsiString& Msg, std::initializer_list<TVarRec> Params);
void ShowMessagePos(const AnsiString& Msg, int X, int Y);

// A modal form asking for one line of text: OK gives true and the text in Value.
bool InputQuery(const AnsiString& ACaption, const AnsiString& APrompt, AnsiString& Value);
AnsiString InputBox(const AnsiString& ACaption, const AnsiString& APrompt, const AnsiString& ADefault);

// ---------------------------------------------------------------------------------
// Common dialogs

class TCommonDialog : public TComponent {
  BRI_CLASS(TCommonDialog, TComponent)
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  // Shows the dialog modally; true when the user confirmed it.
  virtual bool Execute() = 0;
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool v) { ctl3D_ = v; }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int v) { helpContext_ = v; }
  // The form of the dialog while it is shown, else null.
  TForm* Form() const { return form_; }
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;
  static void Publish(TPublisher<TCommonDialog>& p);

 protected:
  // Runs the form modally with OnShow and OnClose around it; true for mrOk.
  bool RunForm(TForm* Form);

 private:
  bool ctl3D_ = true;
  int helpContext_ = 0;
  TForm* form_ = nullptr;
};

BRI_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
         ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware,
         ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
         ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden)
using TOpenOptions = TSet<TOpenOption>;

// Opens files of the host's file system. Names are the system's text (code page 936);
// the folder separator is '/'. The dialog never changes the process's current folder
// (as if ofNoChangeDir were always set), so the program's bare file names keep meaning
// what they meant.
class TOpenDialog : public TCommonDialog {
  BRI_CLASS(TOpenDialog, TCommonDialog)
 public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;
  bool Execute() override;

  AnsiString Title() const { return title_; }
  void SetTitle(const AnsiString& v) { title_ = v; }
  // Pairs of description and masks: "Excel文件|*.xls|所有文件|*.*"; masks of one pair are
  // separated by ';'.
  AnsiString Filter() const { return filter_; }
  void SetFilter(const AnsiString& v) { filter_ = v; }
  // 1-based index of the chosen filter.
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int v) { filterIndex_ = v; }
  // Added, after a dot, to a typed name without extension.
  AnsiString DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const AnsiString& v) { defaultExt_ = v; }
  // The chosen file with its folder; before Execute, the name to propose.
  AnsiString FileName() const { return fileName_; }
  void SetFileName(const AnsiString& v) { fileName_ = v; }
  AnsiString InitialDir() const { return initialDir_; }
  void SetInitialDir(const AnsiString& v) { initialDir_ = v; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions v) { options_ = v; }
  // The chosen files (several with ofAllowMultiSelect), with their folders.
  TStrings* Files() const { return files_; }
  TCloseQueryEvent OnCanClose;
  TNotifyEvent OnFolderChange;
  TNotifyEvent OnTypeChange;
  TNotifyEvent OnSelectionChange;
  static void Publish(TPublisher<TOpenDialog>& p);

 protected:
  virtual bool IsSaveDialog() const { return false; }
  virtual AnsiString DefaultTitle() const;

 private:
  friend class TFileDialogForm;
  AnsiString title_;
  AnsiString filter_;
  int filterIndex_ = 1;
  AnsiString defaultExt_;
  AnsiString fileName_;
  AnsiString initialDir_;
  TOpenOptions options_ = {ofHideReadOnly, ofEnableSizing};
  TStrings* files_;
};

class TSaveDialog : public TOpenDialog {
  BRI_CLASS(TSaveDialog, TOpenDialog)
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

 protected:
  bool IsSaveDialog() const override { return true; }
  AnsiString DefaultTitle() const override;
};

BRI_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel,
         fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize,
         fdScalableOnly, fdApplyButton)
using TFontDialogOptions = TSet<TFontDialogOption>;
BRI_ENUM(TFontDialogDevice, fdScreen, fdPrinter, fdBoth)
using TFDApplyEvent = TEvent<void(TObject* Sender, HWND Wnd)>;

// Chooses a font among Screen->Fonts(): name, size in points, the four styles and,
// with fdEffects, one of the sixteen basic colours. Execute copies the choice into Font
// on OK and leaves it alone on Cancel.
class TFontDialog : public TCommonDialog {
  BRI_CLASS(TFontDialog, TCommonDialog)
 public:
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;
  bool Execute() override;
  TFont* Font() const { return font_; }
  void SetFont(TFont* v) { font_->Assign(v); }
  TFontDialogOptions Options() const { return options_; }
  void SetOptions(TFontDialogOptions v) { options_ = v; }
  TFontDialogDevice Device() const { return device_; }
  void SetDevice(TFontDialogDevice v) { device_ = v; }
  // With fdLimitSize, the sizes the dialog accepts.
  int MinFontSize() const { return minFontSize_; }
  void SetMinFontSize(int v) { minFontSize_ = v; }
  int MaxFontSize() const { return maxFontSize_; }
  void SetMaxFontSize(int v) { maxFontSize_ = v; }
  // The Apply button (fdApplyButton): the choice is in Font already.
  TFDApplyEvent OnApply;
  static void Publish(TPublisher<TFontDialog>& p);

 private:
  TFont* font_;
  TFontDialogOptions options_ = {fdEffects};
  TFontDialogDevice device_ = fdScreen;
  int minFontSize_ = 0;
  int maxFontSize_ = 0;
};

void RegisterDialogClasses();

// The open and save dialogs: a modal form over the host's file system with the folder,
// its entries (folders first, then the files of the chosen filter), the file name and
// the filter.
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/dialogs_internal.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/winuser.h"

#include <algorithm>

using namespace dialogs_detail;

namespace {

// Shows the open and save dialogs as a modal form over the folders of the host. Execute creates
// the form, and Build makes the controls, picks the start folder and calls Navigate, which sets
// dir_ and has FillList read that folder into entries_. The list box mirrors entries_ row by row,
// so the handlers use a list index for both. OK and a double click on a file end in Accept, which
// either takes the typed text as a move or a mask and stays open, or checks the names and writes
// them into the TOpenDialog. Until then the component is left alone, except for the filter index
// set for OnTypeChange.
struct TFilterEntry {
  AnsiString description;
  std::vector<AnsiString> masks;
};

// "Excel文件|*.xls|所有文件|*.*": description and masks in turn; a missing mask part
// takes every file.
std::vector<TFilterEntry> ParseFilter(const AnsiString& filter) {
  // Empty parts are kept, so even positions stay descriptions and odd ones masks: "A||B|*.b" gives
  // A with every file and B with *.b. An empty filter gives one empty part, which is dropped
  // below, and the result is empty.
  std::vector<AnsiString> parts;
  size_t start = 0;
  for (;;) {
    size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
    if (bar == AnsiString::npos) break;
    start = bar + 1;
  }
  std::vector<TFilterEntry> out;
  for (size_t i = 0; i < parts.size(); i += 2) {
    // A bar at the end, as in "Text|*.txt|", leaves one more empty part; without this test it
    // would show as a blank filter. A dropped pair is not counted by FilterIndex.
    if (parts[i].empty() && (i + 1 >= parts.size() || parts[i + 1].empty())) continue;
    TFilterEntry e;
    e.description = parts[i];
    AnsiString masks = i + 1 < parts.size() ? parts[i + 1] : AnsiString("*");
    size_t s = 0;
    for (;;) {
      size_t semi = masks.find(';', s);
      // Blanks around a mask are cut, so "*.xls; *.xlt" gives two usable masks.
      AnsiString m = Trim(masks.substr(s, semi == AnsiString::npos ? AnsiString::npos : semi - s));
      if (!m.empty()) e.masks.push_back(m);
      if (semi == AnsiString::npos) break;
      s = semi + 1;
    }
    // Keeps the rule that an entry has at least one mask, since MatchesAny matches nothing for an
    // empty list.
    if (e.masks.empty()) e.masks.push_back("*");
    out.push_back(e);
  }
  return out;
}

// The first mask that fits decides; the order of the masks does not matter.
bool MatchesAny(const AnsiString& name, const std::vector<AnsiString>& masks) {
  for (const AnsiString& m : masks)
    // "*.*" has always meant every file, with or without an extension.
    if (m == "*.*" || m == "*" || MatchesMask(name, m)) return true;
  return false;
}

// The test for empty comes first because it protects the read of path[0].
bool IsAbsolute(const AnsiString& path) { return !path.empty() && path[0] == PathDelim; }

// An absolute name replaces the folder, so "/data/x.xls" typed while "/home" is shown means just
// that file. An empty name gives the folder itself, with a delimiter at its end.
AnsiString JoinPath(const AnsiString& dir, const AnsiString& name) {
  if (IsAbsolute(name)) return name;
  return IncludeTrailingPathDelimiter(dir) + name;
}

// "a/./b/../c" without the dots, so the folder edit shows a clean path.
AnsiString NormalPath(const AnsiString& path) {
  // Works on the text alone, without asking the file system: "/a/./b/../c" collects a and b, drops
  // b at "..", adds c and gives "/a/c". The result always starts with the delimiter, so a relative
  // path has to be expanded by the caller first.
  std::vector<AnsiString> parts;
  size_t s = 0;
  // s equals the size after a trailing delimiter or for an empty path; substr is still valid there
  // and gives an empty part, which is skipped.
  while (s <= path.size()) {
    size_t slash = path.find(PathDelim, s);
    AnsiString p = path.substr(s, slash == AnsiString::npos ? AnsiString::npos : slash - s);
    if (p == "..") {
      // At the root ".." has nothing to remove and is ignored.
      if (!parts.empty()) parts.pop_back();
    } else if (!p.empty() && p != ".") {
      parts.push_back(p);
    }
    if (slash == AnsiString::npos) break;
    s = slash + 1;
  }
  AnsiString r;
  for (const AnsiString& p : parts) r += AnsiString(1, PathDelim) + p;
  // Nothing left means the root, so the result is never empty and callers may use back().
  return r.empty() ? AnsiString(1, PathDelim) : r;
}

// Names of a multiple selection: "\"a.xls\" \"b.xls\""; a single unquoted name as it is.
std::vector<AnsiString> SplitNames(const AnsiString& text) {
  std::vector<AnsiString> out;
  // Without a leading quote the whole text is one name, so "my file.xls" is not split at the
  // blank.
  if (text.empty() || text[0] != '"') {
    out.push_back(text);
    return out;
  }
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find('"', i);
    if (open == AnsiString::npos) break;
    size_t close = text.find('"', open + 1);
    // A last name without its closing quote runs to the end of the text.
    if (close == AnsiString::npos) {
      out.push_back(text.substr(open + 1));
      break;
    }
    if (close > open + 1) out.push_back(text.substr(open + 1, close - open - 1));
    i = close + 1;
  }
  return out;
}

// Draws into a cell of 16 by 16 pixels at x, y: the tab first, then the body over its lower edge.
// Pen and brush stay changed, so the caller has to set its own again.
void DrawFolderGlyph(TCanvas* c, int x, int y) {
  c->Pen()->SetColor(clOlive);
  c->Brush()->SetColor(static_cast<TColor>(0x80E0F0));
  c->Rectangle(x + 1, y + 3, x + 7, y + 6);
  c->Rectangle(x + 1, y + 5, x + 15, y + 14);
}

// Draws the page with its upper right corner cut off, then the lines of the fold over it. It
// leaves pen and brush changed, like DrawFolderGlyph.
void DrawFileGlyph(TCanvas* c, int x, int y) {
  c->Pen()->SetColor(clGray);
  c->Brush()->SetColor(clWhite);
  TPoint page[5] = {{x + 3, y + 1}, {x + 10, y + 1}, {x + 13, y + 4}, {x + 13, y + 15}, {x + 3, y + 15}};
  c->Polygon(page, 5);
  c->MoveTo(x + 10, y + 1);
  c->LineTo(x + 10, y + 4);
  c->LineTo(x + 13, y + 4);
}

// Each of these texts takes one %s, the name or folder in question.
const char* const SFileNotFound = "%s\n找不到文件。\n请检查文件名是否正确。";
const char* const SPathNotFound = "%s\n路径不存在。\n请检查路径是否正确。";
const char* const SFileExists = "%s 已存在。\n要替换它吗?";
const char* const SCreateFile = "%s\n文件不存在。\n要创建该文件吗?";

}  // namespace

// ---------------------------------------------------------------------------------
// The form

class TFileDialogForm : public TForm {
  BRI_CLASS(TFileDialogForm, TForm)
 public:
  // The form is empty until Build has run; the handlers use dialog_ and most of the controls
  // without testing for null.
  explicit TFileDialogForm(TComponent* AOwner) : TForm(AOwner) {}
  void Build(TOpenDialog* Dialog);

 private:
  // name is the bare name within dir_, without a path; folder decides whether opening the row
  // navigates or accepts.
  struct TEntry {
    AnsiString name;
    bool folder;
  };

  void Navigate(const AnsiString& dir);
  void FillList();
  std::vector<AnsiString> CurrentMasks() const;
  void Message(const AnsiString& fmt, const AnsiString& name) {
    Application->MessageBox(Format(fmt, {name}), Caption(), MB_OK | MB_ICONWARNING);
  }
  // True only after the choice has been stored in dialog_, so the caller has just to set mrOk.
  bool Accept();

  void OKClick(TObject*);
  void UpClick(TObject*);
  void ListClick(TObject*);
  void ListDblClick(TObject*);
  void ListKeyDown(TObject*, Word& Key, TShiftState Shift);
  void FilterChange(TObject*);
  void DrawEntry(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);

  // Not owned: it is the component whose Execute is running, and the form lives no longer than
  // that call.
  TOpenDialog* dialog_ = nullptr;
  bool save_ = false;
  // Always a result of NormalPath, so it is absolute and has no trailing delimiter except at the
  // root; UpClick compares with the root on that ground.
  AnsiString dir_;
  // In the order of the items in filterCombo_, so the combo's ItemIndex is the index here too.
  std::vector<TFilterEntry> filters_;
  std::vector<AnsiString> typedMasks_;  // a mask typed into the name, until the filter changes
  // The rows of list_ in the same order, folders before files.
  std::vector<TEntry> entries_;
  TEdit* folderEdit_ = nullptr;
  TListBox* list_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TComboBox* filterCombo_ = nullptr;
  // Stays null in a save dialog and with ofHideReadOnly, so it is tested before use.
  TCheckBox* readOnly_ = nullptr;
};

// Creates every control before the call of Navigate at the end, because Navigate writes the folder
// edit and FillList reads the filter combo and fills the list.
void TFileDialogForm::Build(TOpenDialog* Dialog) {
  dialog_ = Dialog;
  save_ = Dialog->IsSaveDialog();
  SetBorderStyle(bsDialog);
  SetCaption(Dialog->Title().empty() ? Dialog->DefaultTitle() : Dialog->Title());
  SetMessageFont(Font());
  const int clientW = 460, left = 8, fieldX = 96, buttonW = 80;

  // The control has to exist already, since the label's accelerator moves the focus to it; so each
  // call follows the creation of its field.
  auto label = [&](const char* name, const AnsiString& caption, int y, TWinControl* focus) {
    auto* l = new TLabel(this);
    l->SetName(name);
    l->SetCaption(caption);
    l->SetLeft(left);
    l->SetTop(y + 3);
    l->SetFocusControl(focus);
    l->SetParent(this);
  };
  // A button with mrNone leaves the closing to its OnClick; one with another result, like Cancel,
  // closes the form by itself.
  auto button = [&](const char* name, const AnsiString& caption, int x, int y, TModalResult r) {
    TButton* b = AddButton(this, name, caption, r);
    b->SetBounds(x, y, buttonW, 23);
    return b;
  };

  folderEdit_ = new TEdit(this);
  folderEdit_->SetName("FolderEdit");
  // The width is 460 - 96 - 80 - 16 = 268, so the edit ends at 364 and leaves 8 pixels before the
  // button at 372.
  folderEdit_->SetBounds(fieldX, 8, clientW - fieldX - buttonW - 2 * left, 21);
  folderEdit_->SetParent(this);
  label("FolderLabel", "查找范围(&I):", 8, folderEdit_);
  TButton* up = button("UpButton", "向上(&U)", clientW - left - buttonW, 7, mrNone);
  up->OnClick = TNotifyEvent(this, &TFileDialogForm::UpClick);

  list_ = new TListBox(this);
  list_->SetName("FileList");
  list_->SetBounds(left, 38, clientW - 2 * left, 190);
  list_->SetStyle(lbOwnerDrawFixed);
  // Leaves one pixel above and below the glyph of 16 pixels.
  list_->SetItemHeight(18);
  list_->SetMultiSelect(Dialog->Options().Contains(ofAllowMultiSelect));
  list_->SetParent(this);
  list_->OnClick = TNotifyEvent(this, &TFileDialogForm::ListClick);
  list_->OnDblClick = TNotifyEvent(this, &TFileDialogForm::ListDblClick);
  list_->OnKeyDown = TKeyEvent(this, &TFileDialogForm::ListKeyDown);
  list_->OnDrawItem = TDrawItemEvent(this, &TFileDialogForm::DrawEntry);

  int y = 238;
  nameEdit_ = new TEdit(this);
  nameEdit_->SetName("FileNameEdit");
  nameEdit_->SetBounds(fieldX, y, clientW - fieldX - buttonW - 2 * left, 21);
  nameEdit_->SetParent(this);
  label("FileNameLabel", "文件名(&N):", y, nameEdit_);
  // mrNone matters here: OKClick may only move to a folder or show a message, and the form must
  // then stay open.
  TButton* ok = button("OKButton", save_ ? "保存(&S)" : "打开(&O)", clientW - left - buttonW, y - 1, mrNone);
  ok->SetDefault(true);
  ok->OnClick = TNotifyEvent(this, &TFileDialogForm::OKClick);

  y += 30;
  filterCombo_ = new TComboBox(this);
  filterCombo_->SetName("FilterCombo");
  filterCombo_->SetStyle(csDropDownList);
  filterCombo_->SetBounds(fieldX, y, clientW - fieldX - buttonW - 2 * left, 21);
  filterCombo_->SetParent(this);
  label("FilterLabel", save_ ? "保存类型(&T):" : "文件类型(&T):", y, filterCombo_);
  TButton* cancel = button("CancelButton", "取消", clientW - left - buttonW, y - 1, mrCancel);
  cancel->SetCancel(true);

  y += 30;
  if (!save_ && !Dialog->Options().Contains(ofHideReadOnly)) {
    readOnly_ = new TCheckBox(this);
    readOnly_->SetName("ReadOnlyCheck");
    readOnly_->SetCaption("以只读方式打开(&R)");
    readOnly_->SetBounds(fieldX, y, 200, 17);
    readOnly_->SetChecked(Dialog->Options().Contains(ofReadOnly));
    readOnly_->SetParent(this);
    y += 24;
  }
  // Without the check box y is 298 here and the client height 302; with it, 326.
  SetClientSize(clientW, y + 4);

  filters_ = ParseFilter(Dialog->Filter());
  for (const TFilterEntry& f : filters_) filterCombo_->Items()->Add(f.description);
  if (!filters_.empty()) {
    // FilterIndex counts from 1 and the combo from 0. With two filters an index of 0 selects the
    // first and 9 the second. The test for empty must stay around this, as clamp needs an upper
    // bound not below the lower one.
    int index = std::clamp(Dialog->FilterIndex(), 1, static_cast<int>(filters_.size()));
    filterCombo_->SetItemIndex(index - 1);
  }
  // Connected after the index is set, so FilterChange cannot run while dir_ is still empty.
  filterCombo_->OnChange = TNotifyEvent(this, &TFileDialogForm::FilterChange);

  // The folder: InitialDir, else the proposed file's own, else the current folder.
  AnsiString start;
  AnsiString proposed = Dialog->FileName();
  // A folder that does not exist is passed over for the next choice. ExpandFileName has to come
  // before Navigate, because NormalPath would turn a relative "data" into "/data".
  if (!Dialog->InitialDir().empty() && DirectoryExists(Dialog->InitialDir()))
    start = ExpandFileName(Dialog->InitialDir());
  else if (!ExtractFileDir(proposed).empty() && DirectoryExists(ExtractFileDir(proposed)))
    start = ExpandFileName(ExtractFileDir(proposed));
  else start = GetCurrentDir();
  // Only the bare name is proposed; a folder in FileName serves just to find the start folder.
  nameEdit_->SetText(ExtractFileName(proposed));
  // OnFolderChange fires for the start folder too, before the form is shown.
  Navigate(start);
  SetActiveControl(nameEdit_);
}

std::vector<AnsiString> TFileDialogForm::CurrentMasks() const {
  // A mask typed as the name goes before the chosen filter until FilterChange clears it, so it
  // also survives a change of folder. Without any filter every file is listed.
  if (!typedMasks_.empty()) return typedMasks_;
  int i = filterCombo_->ItemIndex();
  if (i >= 0 && i < static_cast<int>(filters_.size())) return filters_[i].masks;
  return {"*"};
}

void TFileDialogForm::Navigate(const AnsiString& dir) {
  // dir_ is set first because FillList reads it, and the event comes last so that its handler
  // finds the new list in place.
  dir_ = NormalPath(dir);
  folderEdit_->SetText(dir_);
  FillList();
  if (dialog_->OnFolderChange) dialog_->OnFolderChange(dialog_);
}

void TFileDialogForm::FillList() {
  bool hidden = dialog_->Options().Contains(ofForceShowHidden);
  // Names starting with a dot count as hidden; the test for empty protects n[0].
  auto visible = [hidden](const AnsiString& n) { return hidden || n.empty() || n[0] != '.'; };
  entries_.clear();
  // Folders are not matched against the masks, otherwise "*.xls" would leave no way down into
  // them.
  for (const AnsiString& d : ListDirectory(dir_, "", true))
    if (visible(d)) entries_.push_back({d, true});
  std::vector<AnsiString> masks = CurrentMasks();
  for (const AnsiString& f : ListDirectory(dir_, "", false))
    if (visible(f) && MatchesAny(f, masks)) entries_.push_back({f, false});
  // Brackets the refill so that the list is not updated for each name. The names go in just as
  // entries_ holds them, which keeps the indexes equal.
  list_->Items()->BeginUpdate();
  list_->Items()->Clear();
  for (const TEntry& e : entries_) list_->Items()->Add(e.name);
  list_->Items()->EndUpdate();
}

void TFileDialogForm::DrawEntry(TWinControl*, int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* c = list_->Canvas();
  TColor back = State.Contains(odSelected) ? clHighlight : clWindow;
  c->Brush()->SetColor(back);
  c->FillRect(Rect);
  // A row without an entry, such as index -1, gets the plain background only.
  if (Index < 0 || Index >= static_cast<int>(entries_.size())) return;
  int gy = Rect.Top + (Rect.Height() - 16) / 2;
  if (entries_[Index].folder) DrawFolderGlyph(c, Rect.Left + 2, gy);
  else DrawFileGlyph(c, Rect.Left + 2, gy);
  // The glyph has changed the brush. Its colour is put back, and the clear style keeps the text
  // from painting a box behind itself.
  c->Brush()->SetColor(back);
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(State.Contains(odSelected) ? clHighlightText : clWindowText);
  const AnsiString& name = entries_[Index].name;
  c->TextOut(Rect.Left + 22, Rect.Top + (Rect.Height() - c->TextHeight(name)) / 2, name);
  // All rows share this canvas, and the next FillRect needs a solid brush.
  c->Brush()->SetStyle(bsSolid);
}

void TFileDialogForm::ListClick(TObject*) {
  std::vector<AnsiString> files;
  // Folders are left out, so selecting just a folder keeps the typed name, which matters when
  // saving.
  for (int i = 0; i < list_->Items()->Count() && i < static_cast<int>(entries_.size()); ++i)
    if (list_->Selected(i) && !entries_[i].folder) files.push_back(entries_[i].name);
  if (files.size() == 1) {
    nameEdit_->SetText(files[0]);
  } else if (files.size() > 1) {
    AnsiString text;
    // Builds the form that SplitNames takes apart again: two files give "a.xls" "b.xls", each in
    // quotes with a blank between them.
    for (const AnsiString& f : files) text += (text.empty() ? "\"" : " \"") + f + "\"";
    nameEdit_->SetText(text);
  }
  if (dialog_->OnSelectionChange) dialog_->OnSelectionChange(dialog_);
}

void TFileDialogForm::ListDblClick(TObject*) {
  int i = list_->ItemIndex();
  if (i < 0 || i >= static_cast<int>(entries_.size())) return;
  if (entries_[i].folder) {
    Navigate(JoinPath(dir_, entries_[i].name));
  } else {
    // Accept reads the edit, not the list, so the name has to be there first; it replaces the
    // names of a multiple selection.
    nameEdit_->SetText(entries_[i].name);
    if (Accept()) SetModalResult(mrOk);
  }
}

void TFileDialogForm::ListKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == VK_BACK) {
    UpClick(nullptr);
    // Marks the key as handled, so the list does not process it as well.
    Key = 0;
  }
}

void TFileDialogForm::UpClick(TObject*) {
  // From "/a/b" the joined "/a/b/.." is normalized to "/a"; at the root nothing happens and no
  // event fires.
  if (dir_ != AnsiString(1, PathDelim)) Navigate(JoinPath(dir_, ".."));
}

void TFileDialogForm::FilterChange(TObject*) {
  // Has to come before FillList, as CurrentMasks would otherwise still prefer the typed mask.
  typedMasks_.clear();
  FillList();
  if (dialog_->OnTypeChange) {
    // Stored early so that the handler can read the new FilterIndex; without a handler Accept
    // stores it.
    dialog_->filterIndex_ = filterCombo_->ItemIndex() + 1;
    dialog_->OnTypeChange(dialog_);
  }
}

void TFileDialogForm::OKClick(TObject*) {
  // Enter clicks the default button while the focus stays where it was, so the focused control
  // tells what the user meant: a folder to go to, a row to open or a name to accept.
  TWinControl* focus = ActiveControl();
  if (focus == folderEdit_) {
    AnsiString typed = Trim(folderEdit_->Text());
    // A relative text counts from the folder shown, so ".." or "sub" works as well as a full path.
    AnsiString dir = JoinPath(dir_, typed);
    if (DirectoryExists(dir)) Navigate(dir);
    else Message(SPathNotFound, typed);
    return;
  }
  if (focus == list_) {
    int i = list_->ItemIndex();
    // With multiple selection the focused row need not be a selected one, hence the extra test.
    if (i >= 0 && i < static_cast<int>(entries_.size()) && entries_[i].folder && list_->Selected(i)) {
      Navigate(JoinPath(dir_, entries_[i].name));
      return;
    }
  }
  if (Accept()) SetModalResult(mrOk);
}

// Checks the typed name(s) as the dialog's options ask; true when the dialog may close
// with them.
bool TFileDialogForm::Accept() {
  AnsiString text = Trim(nameEdit_->Text());
  // Nothing typed keeps the dialog open without a message.
  if (text.empty()) return false;
  const TOpenOptions opts = dialog_->Options();
  // Without ofAllowMultiSelect the text is one name as it stands, quotes included.
  std::vector<AnsiString> names = opts.Contains(ofAllowMultiSelect) ? SplitNames(text) : std::vector<AnsiString>{text};
  // Only a single name can be a mask or a folder; several names go straight to the file checks.
  if (names.size() == 1) {
    const AnsiString& n = names[0];
    if (n.find_first_of("*?") != AnsiString::npos) {
      // A mask typed as the name lists what it matches.
      typedMasks_ = {ExtractFileName(n)};
      if (!ExtractFileDir(n).empty() && DirectoryExists(JoinPath(dir_, ExtractFileDir(n))))
        Navigate(JoinPath(dir_, ExtractFileDir(n)));
      else FillList();
      nameEdit_->SetText(ExtractFileName(n));
      return false;
    }
    if (DirectoryExists(JoinPath(dir_, n))) {
      Navigate(JoinPath(dir_, n));
      nameEdit_->SetText("");
      return false;
    }
  }

  std::vector<AnsiString> paths;
  bool extDifferent = false;
  // Collects into paths only. The first failed check or refused question returns with the
  // component untouched, whatever the names before it gave.
  for (const AnsiString& n : names) {
    AnsiString path = NormalPath(JoinPath(dir_, n));
    AnsiString ext = ExtractFileExt(ExtractFileName(path));
    if (ext.empty() && !dialog_->DefaultExt().empty()) {
      AnsiString def = dialog_->DefaultExt();
      // DefaultExt may be given with or without its dot: "xls" and ".xls" both turn "report" into
      // "report.xls".
      if (def[0] == '.') def.erase(0, 1);
      if (path.back() != '.') path += ".";
      path += def;
    } else if (!dialog_->DefaultExt().empty() && !SameText(ext, "." + dialog_->DefaultExt())) {
      extDifferent = true;
    }
    AnsiString folder = ExtractFileDir(path);
    // A save dialog checks the folder even without ofPathMustExist, and so does ofFileMustExist,
    // which then reports the missing folder before the missing file.
    if ((save_ || opts.Contains(ofPathMustExist) || opts.Contains(ofFileMustExist)) && !folder.empty() &&
        !DirectoryExists(folder)) {
      Message(SPathNotFound, folder);
      return false;
    }
    bool exists = FileExists(path);
    if (!save_ && opts.Contains(ofFileMustExist) && !exists) {
      Message(SFileNotFound, ExtractFileName(path));
      return false;
    }
    // Only asks; no file is created here. An open dialog with ofFileMustExist has already returned
    // for a missing file and never gets to this question.
    if (!exists && opts.Contains(ofCreatePrompt) &&
        Application->MessageBox(Format(SCreateFile, {ExtractFileName(path)}), Caption(), MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
      return false;
    // The second button, No, is the default, so a hasty Enter does not agree to the replacement.
    if (save_ && exists && opts.Contains(ofOverwritePrompt) &&
        Application->MessageBox(Format(SFileExists, {ExtractFileName(path)}), Caption(),
                                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
      return false;
    paths.push_back(path);
  }

  // The dialog keeps the choice only when OnCanClose lets it close.
  TOpenOptions saved = dialog_->options_;
  AnsiString savedName = dialog_->fileName_;
  int savedIndex = dialog_->filterIndex_;
  std::vector<AnsiString> savedFiles;
  // The strings are copied one by one because the list object itself is cleared and filled again
  // below.
  for (int i = 0; i < dialog_->files_->Count(); ++i) savedFiles.push_back(dialog_->files_->Strings(i));

  dialog_->files_->Clear();
  for (const AnsiString& p : paths) dialog_->files_->Add(p);
  dialog_->fileName_ = paths.front();
  // Without filters the combo has no selection, and FilterIndex keeps the program's value.
  if (filterCombo_->ItemIndex() >= 0) dialog_->filterIndex_ = filterCombo_->ItemIndex() + 1;
  if (extDifferent) dialog_->options_.Include(ofExtensionDifferent);
  else dialog_->options_.Exclude(ofExtensionDifferent);
  // Without the check box ofReadOnly stays as the program set it.
  if (readOnly_) {
    if (readOnly_->Checked()) dialog_->options_.Include(ofReadOnly);
    else dialog_->options_.Exclude(ofReadOnly);
  }
  // Starts as true, so a handler that does not touch it lets the dialog close. It is called after
  // the new values are stored, so it can examine them.
  bool canClose = true;
  if (dialog_->OnCanClose) dialog_->OnCanClose(dialog_, canClose);
  if (!canClose) {
    dialog_->options_ = saved;
    dialog_->fileName_ = savedName;
    dialog_->filterIndex_ = savedIndex;
    dialog_->files_->Clear();
    for (const AnsiString& f : savedFiles) dialog_->files_->Add(f);
  }
  return canClose;
}

// ---------------------------------------------------------------------------------
// TOpenDialog

void TOpenDialog::Publish(TPublisher<TOpenDialog>& p) {
  p.Prop("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  p.Prop("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  p.Prop("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  // This default and that of Options repeat the initial values of the fields in the class; change
  // them together.
  p.Prop("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  p.Prop("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  p.Prop("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
      .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing}.Mask());
  p.Prop("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
  p.Event("OnCanClose", &TOpenDialog::OnCanClose);
  p.Event("OnFolderChange", &TOpenDialog::OnFolderChange);
  p.Event("OnSelectionChange", &TOpenDialog::OnSelectionChange);
  p.Event("OnTypeChange", &TOpenDialog::OnTypeChange);
}

// files_ belongs to the component from here until the destructor, and Accept changes its content
// but never the pointer.
TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), files_(new TStringList) {}

TOpenDialog::~TOpenDialog() {
  // Comes before the list is freed, so whatever it runs still finds files_ alive.
  BeforeDestructionOnce();
  files_->Free();
}

AnsiString TOpenDialog::DefaultTitle() const { return "打开"; }

AnsiString TSaveDialog::DefaultTitle() const { return "另存为"; }

// Each call builds a new form, so only what Accept stored carries over to the next one. On return
// the results are already in the component, and nothing has to be copied from the form.
bool TOpenDialog::Execute() {
  auto form = MakeOwned<TFileDialogForm>(Application);
  form->Build(this);
  PlaceForm(form.get(), -1, -1);
  return RunForm(form.get());
}

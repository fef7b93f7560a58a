#include "platform/excel/excel.h"

#include "platform/core/giveup.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/shell/shellapi.h"
#include "platform/win/winuser.h"

#include <sys/stat.h>
#include <unistd.h>

AnsiString TExcelWorksheet::Name() const { return Sheet().Name(); }

void TExcelWorksheet::SetName(const AnsiString& v) { Sheet().SetName(v); }

TWorksheet& TExcelWorksheet::Sheet() const { return book_->Book().Sheet(index_); }

void TExcelWorksheet::Paste() {
  if (!OpenClipboard(nullptr)) throw EOleError("The clipboard cannot be opened");
  TGlobalBytes text = ShareGlobalMemory(GetClipboardData(CF_TEXT));
  CloseClipboard();
  if (text.Data) text.Size = strnlen(text.Data, text.Size);
  book_->Paste(index_, std::move(text));
}

AnsiString TExcelWorksheet::Cells(int Row, int Column) const { return book_->Cells(index_).Text(Row, Column); }

TExcelWorkbook::TExcelWorkbook(TWorkbook book, AnsiString fileName)
    : book_(std::move(book)), fileName_(std::move(fileName)) {}

TWorkbook& TExcelWorkbook::Book() {
  for (int i = 0; i < book_.SheetCount(); ++i) Cells(i);
  return book_;
}

TWorksheet& TExcelWorkbook::Cells(int Index) {
  TWorksheet& sheet = book_.Sheet(Index);
  auto it = pasted_.find(&sheet);
  if (it != pasted_.end()) {
    const TGlobalBytes text = std::move(it->second);
    pasted_.erase(it);
    sheet.PasteText(std::string_view(text.Data, text.Size), 1, 1);
  }
  return sheet;
}

void TExcelWorkbook::Paste(int Index, TGlobalBytes Text) {
  TWorksheet& sheet = Cells(Index);
  if (sheet.IsEmpty()) pasted_[&sheet] = std::move(Text);
  else sheet.PasteText(std::string_view(Text.Data, Text.Size), 1, 1);
}

namespace {

// The lines of a paste after its first, as a table's rows: TAB-separated items, lines
// ended by CR LF, LF or CR, a final line break adding no row, as TWorksheet::PasteText
// reads them. TAB, CR and LF are never trail bytes of code page 936.
class TPastedRows : public TTableSource {
 public:
  explicit TPastedRows(std::string_view Text) : text_(Text) {}
  // The first line's items.
  std::vector<AnsiString> Headings() {
    std::vector<TTableValue> row;
    std::vector<AnsiString> headings;
    at_ = 0;
    if (Line(row))
      for (const TTableValue& v : row) headings.emplace_back(v.Text, v.Length);
    return headings;
  }
  void Rewind() override {
    at_ = 0;
    std::vector<TTableValue> first;
    Line(first);
  }
  bool NextRow(std::vector<TTableValue>& Row) override { return Line(Row); }

 private:
  bool Line(std::vector<TTableValue>& Row) {
    const size_t n = text_.size();
    if (at_ >= n) return false;
    Row.clear();
    size_t from = at_;
    for (;;) {
      const size_t end = at_ < n ? text_.find_first_of("\t\r\n", at_) : n;
      const size_t stop = end == std::string_view::npos ? n : end;
      Row.push_back({TTableValue::tvText, text_.data() + from, stop - from, 0});
      at_ = stop;
      if (at_ < n && text_[at_] == '\t') {
        from = ++at_;
        continue;
      }
      if (at_ < n) at_ += (text_[at_] == '\r' && at_ + 1 < n && text_[at_ + 1] == '\n') ? 2 : 1;
      return true;
    }
  }

  const std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

void TExcelWorkbook::SaveAs(const AnsiString& File) {
  std::vector<TSheetToWrite> sheets;
  std::vector<std::unique_ptr<TPastedRows>> pastes;
  for (int i = 0; i < book_.SheetCount(); ++i) {
    const TWorksheet& sheet = book_.Sheet(i);
    auto it = pasted_.find(&sheet);
    if (it == pasted_.end()) {
      sheets.push_back({&sheet, AnsiString(), {}, nullptr});
      continue;
    }
    pastes.push_back(std::make_unique<TPastedRows>(std::string_view(it->second.Data, it->second.Size)));
    sheets.push_back({nullptr, sheet.Name(), pastes.back()->Headings(), pastes.back().get()});
  }
  WriteXlsFile(File, sheets);
}

TExcelWorksheet TExcelWorkbook::WorkSheets(int Index) {
  if (Index < 1 || Index > book_.SheetCount()) throw EOleError("Invalid index");
  return TExcelWorksheet(this, Index - 1);
}

TExcelWorksheet TExcelWorkbook::WorkSheets(const AnsiString& Name) {
  for (int i = 0; i < book_.SheetCount(); ++i)
    if (AnsiSameText(book_.Sheet(i).Name(), Name)) return TExcelWorksheet(this, i);
  throw EOleError("Invalid index");
}

TExcelWorkbook* TExcelApplication::WorkBooksAdd(int Template) {
  if (Template != xlWBATWorksheet) throw EOleError("Unsupported workbook template");
  TWorkbook b;
  b.AddSheet("Sheet1");
  books_.push_back(std::make_unique<TExcelWorkbook>(std::move(b)));
  active_ = static_cast<int>(books_.size()) - 1;
  return books_.back().get();
}

TExcelWorkbook* TExcelApplication::WorkBooksOpen(const AnsiString& FileName) {
  TWorkbook b;
  try {
    b = TWorkbook::LoadFromFile(FileName);
  } catch (EWorkbookTooLarge&) {
    // Kept as it is: a caller tells a workbook beyond its bounds from a damaged one.
    throw;
  } catch (Exception& e) {
    throw EOleError(e.Message());
  }
  if (b.SheetCount() == 0) throw EOleError("The workbook has no sheet");
  books_.push_back(std::make_unique<TExcelWorkbook>(std::move(b), FileName));
  active_ = static_cast<int>(books_.size()) - 1;
  return books_.back().get();
}

void TExcelApplication::WorkBooksClose() {
  books_.clear();
  active_ = 0;
}

TExcelWorkbook* TExcelApplication::WorkBooks(int Index) {
  if (Index < 1 || Index > static_cast<int>(books_.size())) throw EOleError("Invalid index");
  return books_[static_cast<size_t>(Index - 1)].get();
}

TExcelWorksheet TExcelApplication::ActiveSheet() {
  if (books_.empty()) throw EOleError("No workbook is open");
  return books_[static_cast<size_t>(active_)]->WorkSheets(1);
}

namespace {

// The workbooks this run showed, each locked for as long as the run lasts: another run's
// start removes what ended runs left, never a workbook a running one just showed.
struct TShownWorkbook {
  AnsiString File;
  std::unique_ptr<TFileLock> Lock;
};
std::vector<TShownWorkbook>& ShownWorkbooks() {
  static std::vector<TShownWorkbook> shown;
  return shown;
}

AnsiString ShownBase(const AnsiString& Caption) { return Caption.empty() ? AnsiString("Book") : Caption; }

// What a shown workbook leaves under its folder: the workbook, and the temporary file of
// one whose writing was cut short.
constexpr const char* kShownMasks[] = {"-*.xls", "-*.xls.partial"};

}  // namespace

void TExcelApplication::SetVisible(bool v) {
  visible_ = v;
  if (!v) return;
  for (size_t i = 0; i < books_.size(); ++i) {
    TExcelWorkbook& b = *books_[i];
    AnsiString file = b.FileName();
    if (file.empty()) {
      // A new workbook holds what the user's grid showed: it goes to a file of its own
      // that only the user can read, in a folder only the user can enter, and goes with
      // the run (RemoveShownWorkbooks).
      const AnsiString base = ShownBase(caption_);
      const AnsiString dir = MakePrivateTempFolder(base);
      // Numbered through the process: an earlier export may still be open on the desktop.
      static int64_t made = 0;
      do file = dir + base + "-" + IntToStr(getpid()) + "-" + IntToStr(++made) + ".xls";
      while (!CreateOwnerOnlyFile(file));
      auto unshown = OnFailure([&] { DeleteFile(file); });
      // The replacement keeps the mode of the file it replaces: the owner's alone.
      b.SaveAs(file);
      // A command given up opens nothing and leaves no workbook of its own (unshown).
      CheckWorkGivenUp();
      auto lock = std::make_unique<TFileLock>();
      lock->Take(file);
      ShownWorkbooks().push_back({file, std::move(lock)});
    }
    ShellExecuteA(nullptr, "open", file.c_str(), nullptr, nullptr, 1);
  }
}

void RemoveShownWorkbooks(const AnsiString& Caption) {
  for (TShownWorkbook& shown : ShownWorkbooks()) {
    DeleteFile(shown.File);
    shown.Lock->Release();
  }
  ShownWorkbooks().clear();
  const AnsiString base = ShownBase(Caption);
  for (const AnsiString& dir : PrivateTempFolders(base))
    for (const char* mask : kShownMasks)
      for (const AnsiString& name : ListDirectory(dir, base + mask, false)) DeleteUnwrittenFile(dir + name);
  // Earlier versions showed them in the shared temporary folder, readable by all: the
  // user's own go too.
  const char* tmp = getenv("TMPDIR");
  const AnsiString shared = IncludeTrailingPathDelimiter(FromHostPath(tmp && *tmp ? tmp : "/tmp"));
  for (const AnsiString& name : ListDirectory(shared, base + "-*-*.xls", false)) {
    struct stat st;
    if (::lstat(HostPath(shared + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      DeleteUnwrittenFile(shared + name);
  }
}

void TExcelApplication::Quit() { WorkBooksClose(); }

TExcelApplication::~TExcelApplication() {
  books_.clear();
  ReturnFreedMemory();
}

TExcelApplication* CreateExcelApplication(const AnsiString& ProgID) {
  if (!SameText(ProgID, "Excel.Application")) throw EOleError("Invalid class string");
  return new TExcelApplication;
}

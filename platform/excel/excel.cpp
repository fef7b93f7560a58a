#include "platform/excel/excel.h"

#include "platform/core/giveup.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/shell/shellapi.h"
#include "platform/win/winuser.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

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

// The workbooks this run shows, each locked for as long as the run lasts: another run's
// start removes what ended runs left, never a workbook a running one shows.
std::vector<std::unique_ptr<TFileLock>>& ShownLocks() {
  static std::vector<std::unique_ptr<TFileLock>> shown;
  return shown;
}

AnsiString ShownBase(const AnsiString& Caption) { return Caption.empty() ? AnsiString("Book") : Caption; }

// What a shown workbook was as the spreadsheet program was given it: its device, inode,
// size and the times of its last write and change. A save into it (a replacement by a
// rename, a write in place, its mode changed to allow one) changes its inode or its
// change time, which no user sets.
using TWrittenAs = std::array<long long, 7>;

TWrittenAs WrittenAs(const struct stat& st) {
  return {static_cast<long long>(st.st_dev),
          static_cast<long long>(st.st_ino),
          st.st_size,
          st.st_mtim.tv_sec,
          st.st_mtim.tv_nsec,
          st.st_ctim.tv_sec,
          st.st_ctim.tv_nsec};
}

// Whether st is a file of this user's that a mark of this program's may name.
bool IsOwnFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid(); }

// The shown workbooks' names, and the temporary file of one whose writing was cut short.
constexpr const char* kShownMask = "-*.xls";
constexpr const char* kPartialMask = "-*.xls.partial";
// Each shown workbook has a mark beside it that says what it was written as, hidden from
// the save dialog the spreadsheet opens in that folder: only a workbook still so goes.
constexpr const char* kMarkEnd = ".shown";
constexpr const char* kMarkHeading = "shown workbook";

AnsiString MarkOf(const AnsiString& Workbook) {
  return ExtractFilePath(Workbook) + "." + ExtractFileName(Workbook) + kMarkEnd;
}

std::string MarkText(const TWrittenAs& Written) {
  std::string text = kMarkHeading;
  for (const long long v : Written) text += " " + std::to_string(v);
  return text + "\n";
}

// Locks the workbook as it stands and marks it as written.
void MarkShown(const AnsiString& Workbook, TFileLock& Lock) {
  Lock.Take(Workbook);
  struct stat st;
  if (::lstat(HostPath(Workbook).c_str(), &st) != 0) {
    const int error = errno;
    RaiseFileError<EFCreateError>(Format(SFCreateError, {Workbook}), error);
  }
  const std::string text = MarkText(WrittenAs(st));
  WriteFileInPlace(MarkOf(Workbook), text.data(), text.size());
}

// What a mark of this program's says; nothing for a file that is none (a user's of that
// name, another user's, a link).
std::optional<TWrittenAs> ReadMark(const AnsiString& Mark) {
  const int fd = ::open(HostPath(Mark).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[256];
  struct stat st;
  const ssize_t n = ::fstat(fd, &st) == 0 && IsOwnFile(st) ? ::read(fd, text, sizeof text - 1) : -1;
  ::close(fd);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  const size_t heading = std::strlen(kMarkHeading);
  if (std::strncmp(text, kMarkHeading, heading) != 0) return std::nullopt;
  TWrittenAs written{};
  char* at = text + heading;
  for (long long& v : written) v = std::strtoll(at, &at, 10);
  // Only the very text a mark is written as.
  if (MarkText(written) != std::string(text, static_cast<size_t>(n))) return std::nullopt;
  return written;
}

enum TRemoval { rmRemoved, rmKept, rmShownElsewhere };

// Removes a workbook that is as it was written and that no running program shows.
TRemoval RemoveUnchanged(const AnsiString& Workbook, const TWrittenAs& Written) {
  const std::string host = HostPath(Workbook);
  const int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return rmKept;
  auto closed = Finally([&] { ::close(fd); });
  struct stat st, named;
  if (::fstat(fd, &st) != 0 || !IsOwnFile(st) || WrittenAs(st) != Written) return rmKept;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return rmShownElsewhere;
  // Still the file under that name.
  if (::lstat(host.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino) return rmKept;
  return ::unlink(host.c_str()) == 0 ? rmRemoved : rmKept;
}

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
      auto unshown = OnFailure([&] {
        DeleteFile(file);
        DeleteFile(MarkOf(file));
      });
      auto lock = std::make_unique<TFileLock>();
      // Marked before it is written, so that what a run killed meanwhile leaves goes.
      MarkShown(file, *lock);
      // The replacement keeps the mode of the file it replaces: the owner's alone.
      b.SaveAs(file);
      // A command given up opens nothing and leaves no workbook of its own (unshown).
      CheckWorkGivenUp();
      // Shown read-only, so that the spreadsheet's Save asks where, as it does for a
      // new workbook: a save into this file would be the user's work in a file that goes.
      if (::chmod(HostPath(file).c_str(), 0400) != 0) {
        const int error = errno;
        RaiseFileError<EFCreateError>(Format(SFCreateError, {file}), error);
      }
      MarkShown(file, *lock);
      ShownLocks().push_back(std::move(lock));
    }
    ShellExecuteA(nullptr, "open", file.c_str(), nullptr, nullptr, 1);
  }
}

void RemoveShownWorkbooks(const AnsiString& Caption) {
  for (const std::unique_ptr<TFileLock>& lock : ShownLocks()) lock->Release();
  ShownLocks().clear();
  const AnsiString base = ShownBase(Caption);
  for (const AnsiString& dir : PrivateTempFolders(base)) {
    const AnsiString markMask = "." + base + kShownMask + kMarkEnd;
    for (const AnsiString& mark : ListDirectory(dir, markMask, false)) {
      const std::optional<TWrittenAs> written = ReadMark(dir + mark);
      if (!written) continue;
      const AnsiString workbook = dir + mark.substr(1, mark.size() - 1 - std::strlen(kMarkEnd));
      // A workbook the user changed is the user's now, and stays without its mark.
      if (RemoveUnchanged(workbook, *written) != rmShownElsewhere) DeleteFile(dir + mark);
    }
    for (const AnsiString& name : ListDirectory(dir, base + kPartialMask, false)) DeleteUnwrittenFile(dir + name);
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

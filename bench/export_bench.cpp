// The contact book exported to an Excel 97-2003 workbook at 1,000,000 contacts (every
// field filled), each round in a fresh process: the whole table (导出全部到Excel, the
// driver's statement the command runs) and the grid with every contact shown
// (导出当前表格到Excel, the menu's own routine on the desktop back end, its clipboard the
// X server's); the most memory held through the export, what stays held after it,
// processor time of the whole process and wall time; each beside a reference in a fresh
// process of its own: the same rows read through SQLite alone and written as the same cell
// records (a LABEL a text, the headings atop every sheet of 65,536 rows) into a compound
// file, with no workbook layer, no data set and no clipboard. The grid's copy is then read
// whole from the desktop's clipboard by another program, beside that program reading the
// same text from xclip. And the whole table's workbook imported back, beside the same rows
// stored through SQLite alone. The grid's export also of a search's few rows, and from a
// cold cache. The session's end in each phase of these commands, beside the close alone;
// and the enciphered book's start after earlier runs left a copy open to all and their
// workbooks, beside the same start with nothing left.
#include "app/encrypt.h"
#include "app/main.h"
#include "bench/book.h"
#include "bench/password.h"
#include "bench/xowner.h"
#include "framed/rzedit.h"
#include "platform/core/encoding.h"
#include "platform/core/giveup.h"
#include "platform/core/idlework.h"
#include "platform/core/sysutils.h"
#include "platform/host/x11_clipboard.h"
#include "platform/vcl/forms.h"
#include "platform/win/sessionend.h"
#include "platform/win/winuser.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string BookDir(int contacts) {
  return (std::filesystem::temp_directory_path() / ("brisquell-export-book-" + std::to_string(contacts))).string() +
         "/";
}

// The book of that size as made, kept for every round.
std::string PristineBook(int contacts) {
  static std::set<int> made;
  const std::string dir = BookDir(contacts);
  if (made.insert(contacts).second || !std::filesystem::exists(dir + "pristine.mdb")) {
    MakeBenchBook(dir, {contacts, 7, true, true, true});
    std::filesystem::rename(dir + "Callmere.mdb", dir + "pristine.mdb");
  }
  return dir + "pristine.mdb";
}

// What a round exports.
enum TExportCase {
  ecTable,      // the whole table, through the driver's statement
  ecGrid,       // the grid as shown, every contact, through the command
  ecImport,     // the whole table's workbook imported back, every contact deleted first
  ecGridAgain,  // the grid's export a second time in the same process, the first's text on the clipboard
};
bool IsGrid(TExportCase Case) { return Case == ecGrid || Case == ecGridAgain; }

const char* const kTableColumns =
    "姓名,号码1,号码2,号码3,号码4,号码5,号码6,号码7,号码8,Email,homepage,备注,单位,部门,职务,分组";
// The grid's columns for a new user's settings, and their captions.
const char* const kGridColumns = "姓名,号码1,号码2,号码3,单位";
const char* const kGridCaptions[] = {"姓名", "手机", "办公电话", "住宅电话", "单位"};

// ---------------------------------------------------------------------------------
// The reference: SQLite's rows written as BIFF8 cell records in a compound file.

class TReferenceWriter {
 public:
  explicit TReferenceWriter(const std::string& File)
      : file_(File), fd_(open((File + ".part").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    if (fd_ < 0) std::abort();
    buf_.reserve(kChunk + 65536);
    buf_.resize(512);  // the header, written last
  }
  ~TReferenceWriter() {
    if (fd_ >= 0) close(fd_);
  }

  // The globals of a workbook of Sheets sheets: BOF, a BOUNDSHEET each (their offsets
  // patched at the end), EOF.
  void Globals(int Sheets) {
    Record(0x0809, {0x00, 0x06, 0x05, 0x00, 0xBB, 0x0D, 0xCC, 0x07, 0, 0, 0, 0, 6, 0, 0, 0});
    for (int i = 0; i < Sheets; ++i) {
      offsets_.push_back(Stream() + 4);
      const std::string name = "S" + std::to_string(i + 1);
      std::vector<Byte> data(8 + name.size(), 0);
      data[6] = static_cast<Byte>(name.size());
      std::copy(name.begin(), name.end(), data.begin() + 8);
      Record(0x0085, data);
    }
    Record(0x000A, {});
  }
  void BeginSheet(int Rows, int Cols) {
    sheets_.push_back(Stream());
    Record(0x0809, {0x00, 0x06, 0x10, 0x00, 0xBB, 0x0D, 0xCC, 0x07, 0, 0, 0, 0, 6, 0, 0, 0});
    std::vector<Byte> dims(14, 0);
    Put32(&dims[4], static_cast<uint32_t>(Rows));
    dims[10] = static_cast<Byte>(Cols);
    Record(0x0200, dims);
  }
  void EndSheet() { Record(0x000A, {}); }
  void Label(int Row, int Col, const char* Text, size_t Length) {
    // UTF-16 units, one byte each when none is above 0xFF.
    size_t units = 0;
    bool high = false;
    for (size_t i = 0; i < Length;) {
      const unsigned char c = static_cast<unsigned char>(Text[i]);
      const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (n > 1 && (n > 2 || c >= 0xC4)) high = true;
      units += n == 4 ? 2 : 1;
      i += n;
    }
    const size_t size = 4 + 9 + units * (high ? 2 : 1);
    const size_t at = buf_.size();
    buf_.resize(at + size);
    Byte* d = &buf_[at];
    Put16(d, 0x0204);
    Put16(d + 2, static_cast<unsigned>(size - 4));
    Put16(d + 4, static_cast<unsigned>(Row));
    Put16(d + 6, static_cast<unsigned>(Col));
    Put16(d + 8, 15);
    Put16(d + 10, static_cast<unsigned>(units));
    d[12] = high;
    d += 13;
    for (size_t i = 0; i < Length;) {
      const unsigned char c = static_cast<unsigned char>(Text[i]);
      uint32_t cp = c;
      size_t n = 1;
      if (c >= 0xF0) cp = c & 7, n = 4;
      else if (c >= 0xE0) cp = c & 15, n = 3;
      else if (c >= 0x80) cp = c & 31, n = 2;
      for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(Text[i + k]) & 63);
      i += n;
      if (!high) {
        *d++ = static_cast<Byte>(cp);
      } else if (cp > 0xFFFF) {
        Put16(d, 0xD800 + ((cp - 0x10000) >> 10));
        Put16(d + 2, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        d += 4;
      } else {
        Put16(d, cp);
        d += 2;
      }
    }
    if (buf_.size() >= kChunk) Flush();
  }

  // The stream's sheets placed, the directory and FAT after it, the header first; synced
  // and renamed into place, as the product makes its file durable.
  void Finish() {
    Flush();
    for (size_t i = 0; i < offsets_.size(); ++i) {
      Byte at[4];
      Put32(at, static_cast<uint32_t>(sheets_[i]));
      if (pwrite(fd_, at, 4, static_cast<off_t>(512 + offsets_[i])) != 4) std::abort();
    }
    uint64_t stream = written_ - 512;
    const uint64_t size = std::max<uint64_t>(stream, 4096);
    const size_t s = (size + 511) / 512;
    size_t f = 1, d = 0;
    for (;;) {
      const size_t nf = (s + 1 + f + d + 127) / 128, nd = nf > 109 ? (nf - 109 + 126) / 127 : 0;
      if (nf == f && nd == d) break;
      f = nf;
      d = nd;
    }
    buf_.assign(s * 512 - stream, 0);
    auto entry = [&](const char16_t* name, Byte type, uint32_t child, uint32_t start, uint32_t bytes) {
      const size_t at = buf_.size();
      buf_.resize(at + 128, 0);
      size_t len = 0;
      for (; name[len]; ++len) Put16(&buf_[at + 2 * len], name[len]);
      Put16(&buf_[at + 64], len ? static_cast<unsigned>((len + 1) * 2) : 0);
      buf_[at + 66] = type;
      buf_[at + 67] = 1;
      Put32(&buf_[at + 68], 0xFFFFFFFF);
      Put32(&buf_[at + 72], 0xFFFFFFFF);
      Put32(&buf_[at + 76], child);
      Put32(&buf_[at + 116], start);
      Put32(&buf_[at + 120], bytes);
    };
    entry(u"Root Entry", 5, 1, 0xFFFFFFFE, 0);
    entry(u"Workbook", 2, 0xFFFFFFFF, 0, static_cast<uint32_t>(size));
    entry(u"", 0, 0xFFFFFFFF, 0, 0);
    entry(u"", 0, 0xFFFFFFFF, 0, 0);
    const size_t fatAt = buf_.size();
    buf_.resize(fatAt + f * 512, 0xFF);
    for (size_t i = 0; i < f * 128; ++i) {
      uint32_t e = 0xFFFFFFFF;
      if (i < s) e = i + 1 < s ? static_cast<uint32_t>(i + 1) : 0xFFFFFFFE;
      else if (i == s) e = 0xFFFFFFFE;
      else if (i <= s + f) e = 0xFFFFFFFD;
      else if (i <= s + f + d) e = 0xFFFFFFFC;
      Put32(&buf_[fatAt + 4 * i], e);
    }
    for (size_t i = 0; i < d; ++i) {
      const size_t at = buf_.size();
      buf_.resize(at + 512);
      for (size_t k = 0; k < 127; ++k) {
        const size_t idx = 109 + i * 127 + k;
        Put32(&buf_[at + 4 * k], idx < f ? static_cast<uint32_t>(s + 1 + idx) : 0xFFFFFFFF);
      }
      Put32(&buf_[at + 508], i + 1 < d ? static_cast<uint32_t>(s + 1 + f + i + 1) : 0xFFFFFFFE);
    }
    Flush();
    std::vector<Byte> header(512, 0);
    const Byte signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), signature, 8);
    Put16(&header[24], 0x3E);
    Put16(&header[26], 3);
    Put16(&header[28], 0xFFFE);
    Put16(&header[30], 9);
    Put16(&header[32], 6);
    Put32(&header[44], static_cast<uint32_t>(f));
    Put32(&header[48], static_cast<uint32_t>(s));
    Put32(&header[56], 4096);
    Put32(&header[60], 0xFFFFFFFE);
    Put32(&header[68], d ? static_cast<uint32_t>(s + 1 + f) : 0xFFFFFFFE);
    Put32(&header[72], static_cast<uint32_t>(d));
    for (size_t i = 0; i < 109; ++i) Put32(&header[76 + 4 * i], i < f ? static_cast<uint32_t>(s + 1 + i) : 0xFFFFFFFF);
    if (pwrite(fd_, header.data(), 512, 0) != 512 || fsync(fd_) != 0) std::abort();
    close(fd_);
    fd_ = -1;
    std::filesystem::rename(file_ + ".part", file_);
  }

 private:
  static constexpr size_t kChunk = size_t(1) << 20;
  static void Put16(Byte* p, unsigned v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
  }
  static void Put32(Byte* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
  }
  uint64_t Stream() const { return written_ + buf_.size() - 512; }
  void Record(unsigned Type, const std::vector<Byte>& Data) {
    const size_t at = buf_.size();
    buf_.resize(at + 4);
    Put16(&buf_[at], Type);
    Put16(&buf_[at + 2], static_cast<unsigned>(Data.size()));
    buf_.insert(buf_.end(), Data.begin(), Data.end());
  }
  void Flush() {
    if (write(fd_, buf_.data(), buf_.size()) != static_cast<ssize_t>(buf_.size())) std::abort();
    written_ += buf_.size();
    buf_.clear();
  }

  std::string file_;
  int fd_;
  std::vector<Byte> buf_;
  uint64_t written_ = 0;
  std::vector<uint64_t> offsets_, sheets_;
};

// The rows shown by a search: their keys in the order shown, none for every row.
using TShownIds = std::vector<int64_t>;

// Columns of the book's rows through SQLite alone, one row at a time: every row in the
// table's order, or those of Ids (when there are some) in theirs, each looked up by its key.
class TRowsRead {
 public:
  TRowsRead(sqlite3* Db, const char* Columns, const TShownIds& Ids) : ids_(Ids) {
    sqlite3_prepare_v2(
        Db, AnsiToUtf8(AnsiString("select ") + Columns + " from book" + (Ids.empty() ? "" : " where id=?")).c_str(), -1,
        &read_, nullptr);
  }
  ~TRowsRead() { sqlite3_finalize(read_); }
  TRowsRead(const TRowsRead&) = delete;
  TRowsRead& operator=(const TRowsRead&) = delete;
  sqlite3_stmt* Row() const { return read_; }
  // The next row's values in Row(); false after the last.
  bool Next() {
    if (ids_.empty()) return sqlite3_step(read_) == SQLITE_ROW;
    sqlite3_reset(read_);
    if (at_ >= ids_.size()) return false;
    sqlite3_bind_int64(read_, 1, ids_[at_++]);
    return sqlite3_step(read_) == SQLITE_ROW;
  }

 private:
  const TShownIds& ids_;
  sqlite3_stmt* read_ = nullptr;
  size_t at_ = 0;
};

// The rows of Columns read from the book through SQLite alone (all, or those of Ids),
// written by the reference writer under Headings, 65,535 rows a sheet.
void ExportThroughSqlite(const std::string& Book, const std::string& File, const char* Columns,
                         const std::vector<std::string>& Headings, const TShownIds& Ids) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(Book.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  int64_t rows = static_cast<int64_t>(Ids.size());
  if (Ids.empty()) {
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from book", -1, &count, nullptr);
    sqlite3_step(count);
    rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
  }
  TRowsRead rowsRead(db, Columns, Ids);
  sqlite3_stmt* read = rowsRead.Row();
  const int cols = sqlite3_column_count(read);
  const int64_t perSheet = 65535;
  const int sheets = static_cast<int>(std::max<int64_t>(1, (rows + perSheet - 1) / perSheet));
  TReferenceWriter out(File);
  out.Globals(sheets);
  int64_t n = 0;
  for (int sheet = 0; sheet < sheets; ++sheet) {
    const int64_t under = std::min(perSheet, rows - n);
    out.BeginSheet(static_cast<int>(under + 1), cols);
    for (int c = 0; c < cols; ++c)
      out.Label(0, c, Headings[static_cast<size_t>(c)].data(), Headings[static_cast<size_t>(c)].size());
    for (int64_t r = 0; r < under && rowsRead.Next(); ++r, ++n)
      for (int c = 0; c < cols; ++c)
        if (sqlite3_column_type(read, c) == SQLITE_TEXT)
          out.Label(static_cast<int>(r + 1), c, reinterpret_cast<const char*>(sqlite3_column_text(read, c)),
                    static_cast<size_t>(sqlite3_column_bytes(read, c)));
    out.EndSheet();
  }
  out.Finish();
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

std::vector<std::string> Headings(TExportCase Case) {
  std::vector<std::string> out;
  if (IsGrid(Case)) {
    for (const char* c : kGridCaptions) out.push_back(AnsiToUtf8(c));
    return out;
  }
  std::stringstream list(AnsiToUtf8(kTableColumns));
  for (std::string c; std::getline(list, c, ',');) out.push_back(c);
  return out;
}

// ---------------------------------------------------------------------------------
// The fresh processes.

// The bytes another program read of the desktop's clipboard (xclip, counted by wc), or -1.
long ReadDesktopClipboard() {
  FILE* p = popen("xclip -o -selection clipboard 2>/dev/null | wc -c", "r");
  if (!p) return -1;
  long bytes = -1;
  if (std::fscanf(p, "%ld", &bytes) != 1) bytes = -1;
  return pclose(p) == 0 ? bytes : -1;
}

// The search whose few rows a narrow export shows (some 50 of a million).
const char* const kNarrowSearch = "567890";

// The file the shown rows' keys go to for the reference, one a line.
std::string ShownIdsFile(const std::string& Dir) { return Dir + "shown.ids"; }

TShownIds ReadShownIds(const std::string& Dir) {
  TShownIds ids;
  std::ifstream in(ShownIdsFile(Dir));
  for (int64_t id; in >> id;) ids.push_back(id);
  return ids;
}

// In a fresh process (--export CASE CONTACTS NARROW DIR FD): the book of DIR started with
// every contact shown, or the few rows of kNarrowSearch when NARROW is 1 (the grid's on the
// desktop back end, the others headless), left until the start's work is done, then
// exported; the keys of the rows shown go to ShownIdsFile after it. Back on FD: the most memory the start held, what was
// held as the export began, the most held through it (the mark of the most set back
// first), what is held after it (kB), and its processor and wall time (ns). After the
// grid's, its copy read whole from the desktop's clipboard by another program: our
// processor and wall time meanwhile (ns), the most we held (kB), the bytes read and those
// of our text as the desktop takes it.
int ExportChild(TExportCase Case, int contacts, bool narrow, const std::string& dir, int fd) {
  if (!(IsGrid(Case) ? StartDesktopBook(dir) : StartHeadlessBook(dir))) return 3;
  frm_main->edt->SetText(narrow ? kNarrowSearch : "");
  Application->ProcessMessages();
  while (frm_main->con1->TableCopy() && frm_main->con1->TableCopy()->ReadingApart(100)) RunAllIdleWork();
  RunAllIdleWork();
  const int shown = frm_main->qry->RecordCount();
  if (IsGrid(Case) && (narrow ? shown == 0 || shown >= contacts : shown != contacts)) return 4;
  // The first export, untimed: the second's figures are the round's.
  if (Case == ecGridAgain) frm_main->Excel1Click(nullptr);
  AnsiString told;
  SetMessageBoxHandler([&](const AnsiString& Text, const AnsiString&, UINT) {
    told = Text;
    return IDOK;
  });
  std::vector<double> figures{static_cast<double>(HighWaterKB()), static_cast<double>(ResidentKB())};
  std::ofstream("/proc/self/clear_refs") << "5";
  const TStopwatch timer;
  if (Case == ecTable) {
    frm_main->con1->Execute(AnsiString("select ") + kTableColumns + " into [excel 8.0;database=" + dir +
                            "out.xls].[塔维智能电话本] from book");
  } else if (IsGrid(Case)) {
    frm_main->Excel1Click(nullptr);
  } else {
    frm_main->ImportFile(dir + "exported.xls", true);
  }
  timer.Tell(figures);
  if (Case == ecImport && told.find(" " + IntToStr(contacts) + " ") == AnsiString::npos) return 6;
  figures.insert(figures.begin() + 2, static_cast<double>(HighWaterKB()));
  figures.insert(figures.begin() + 3, static_cast<double>(ResidentKB()));
  if (IsGrid(Case)) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const TStopwatch reading;
    const long bytes = ReadDesktopClipboard();
    reading.Tell(figures);
    figures.push_back(static_cast<double>(HighWaterKB()));
    figures.push_back(static_cast<double>(bytes));
    if (!OpenClipboard(nullptr)) return 7;
    const TGlobalBytes text = ShareGlobalMemory(GetClipboardData(CF_TEXT));
    CloseClipboard();
    figures.push_back(static_cast<double>(TDesktopText({text.Hold, text.Data, text.Size, false}).Size()));
  }
  SetMessageBoxHandler(nullptr);
  {
    std::ofstream ids(ShownIdsFile(dir));
    if (narrow) {
      const TField* id = frm_main->qry->FieldByName("id");
      for (int i = 0; i < shown; ++i) ids << frm_main->qry->RecordValue(i, id).AsInt64() << '\n';
    }
  }
  if (!TellFigures(fd, figures)) return 5;
  StopHeadlessBook();
  return 0;
}

// The grid's lines as the desktop takes them (UTF-8, each text followed by a TAB, each
// line by a line feed), read through SQLite alone into File: every row, or those of Ids.
void WriteDesktopLines(const std::string& Book, const std::string& File, const TShownIds& Ids) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(Book.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  TRowsRead rows(db, kGridColumns, Ids);
  sqlite3_stmt* read = rows.Row();
  std::ofstream out(File, std::ios::binary);
  for (const std::string& h : Headings(ecGrid)) out << h << '\t';
  out << '\n';
  while (rows.Next()) {
    for (int c = 0; c < sqlite3_column_count(read); ++c) {
      out.write(reinterpret_cast<const char*>(sqlite3_column_text(read, c)), sqlite3_column_bytes(read, c));
      out << '\t';
    }
    out << '\n';
  }
  sqlite3_close(db);
}

// The reference of the desktop's reading: xclip holding the same text (read from a file
// beforehand) serves it once, read by the same program as ours. Its processor time (all of
// xclip's from its taking the clipboard on) and the reading's wall time (ns), and the
// bytes read; none when it could not or read less than the file.
std::vector<double> ReadFromXclip(const std::string& File) {
  const unsigned long before = ClipboardOwner();
  const pid_t pid = SpawnChild(
      "/bin/sh", {"sh", "-c", "exec xclip -i -quiet -loops 1 -selection clipboard \"$0\" >/dev/null", File}, {}, -1);
  if (pid < 0) return {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ClipboardOwner() == before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Its start and its reading of the file are no part of serving the text.
  const double started = std::max(CpuSecondsOfProcess(pid), 0.0);
  const TStopwatch reading;
  const long bytes = ReadDesktopClipboard();
  std::vector<double> wall;
  reading.Tell(wall);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || bytes != static_cast<long>(std::filesystem::file_size(File))) return {};
  return {(CpuSecondsOf(usage) - started) * 1e9, wall[1], static_cast<double>(bytes)};
}

// In a fresh process (--reference CASE CONTACTS NARROW DIR FD): the reference's export, of
// the rows the export showed (their keys read untimed) when NARROW is 1. Back on FD: the
// most memory held (kB), processor and wall time (ns); for the grid the reference of the
// desktop's reading after them (ReadFromXclip).
int ReferenceChild(TExportCase Case, bool narrow, const std::string& dir, int fd) {
  std::vector<double> figures;
  const TShownIds ids = narrow ? ReadShownIds(dir) : TShownIds();
  if (narrow && ids.empty()) return 7;
  if (Case == ecImport) {
    // The rows already in memory, untimed.
    const TExchangedRows rows = ExchangedRows(dir + "pristine.mdb");
    const TStopwatch timer;
    ImportThroughSqlite(dir + "Callmere.mdb", rows);
    timer.Tell(figures);
  } else {
    const TStopwatch timer;
    ExportThroughSqlite(dir + "Callmere.mdb", dir + "reference.xls", IsGrid(Case) ? kGridColumns : kTableColumns,
                        Headings(Case), ids);
    timer.Tell(figures);
  }
  figures.insert(figures.begin(), static_cast<double>(HighWaterKB()));
  if (IsGrid(Case)) {
    WriteDesktopLines(dir + "Callmere.mdb", dir + "lines.txt", ids);
    const std::vector<double> read = ReadFromXclip(dir + "lines.txt");
    if (read.size() != 3) return 6;
    figures.insert(figures.end(), read.begin(), read.end());
  }
  return TellFigures(fd, figures) ? 0 : 5;
}

// Runs this program again with Args, the book's folder and FD appended, its temporary
// folder and the desktop's opener (a program that does nothing) in the book's folder:
// the figures it told, or none when it did not end well.
std::vector<double> RunChild(int contacts, std::vector<std::string> Args) {
  const std::string dir = BookDir(contacts);
  Args.push_back(dir);
  std::filesystem::create_directories(dir + "bin");
  std::ofstream(dir + "bin/xdg-open") << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(dir + "bin/xdg-open", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  return RunFiguresChild("export_bench", std::move(Args),
                         {"TMPDIR=" + dir + "tmp", "PATH=" + dir + "bin:" + (path ? path : "/usr/bin:/bin")});
}

// The workbook the import reads: the whole table's export, made once; false when it could
// not be written.
bool MakeExportedWorkbook(int contacts) {
  // The book made first: its making lays the folder out anew.
  const std::string pristine = PristineBook(contacts);
  const std::string dir = BookDir(contacts);
  if (std::filesystem::exists(dir + "exported.xls")) return true;
  CopyBookFile(pristine, dir + "Callmere.mdb");
  std::filesystem::remove(dir + "out.xls");
  if (RunChild(contacts, {"--export", std::to_string(ecTable), std::to_string(contacts), "0"}).size() != 6)
    return false;
  std::filesystem::rename(dir + "out.xls", dir + "exported.xls");
  return true;
}

// File read whole, so that its pages are in the page cache.
void ReadWhole(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  static std::vector<char> chunk(size_t(1) << 20);
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {}
}

// A round's start: the book as made, an empty temporary folder, no workbook written.
void FreshRound(int contacts) {
  const std::string dir = BookDir(contacts);
  CopyBookFile(PristineBook(contacts), dir + "Callmere.mdb");
  std::filesystem::remove_all(dir + "tmp");
  std::filesystem::create_directories(dir + "tmp");
  std::filesystem::remove(dir + "out.xls");
  std::filesystem::remove(ShownIdsFile(dir));
}

// One export (case, contacts, narrow: the few rows of a search shown, cold: the book, and
// the import's workbook, dropped from the page cache before the start, as the first run of
// the day finds them), each round in a fresh process on the book as made, then the
// reference in one of its own, on the book read whole into the cache before it (a cold
// round's reference is a warm one's: the disk's share shows in the ratio).
// Counters: the memory figures the largest of the rounds, the times their medians.
void BM_Export(benchmark::State& state) {
  const auto Case = static_cast<TExportCase>(state.range(0));
  const int contacts = static_cast<int>(state.range(1));
  const std::string narrow = std::to_string(state.range(2));
  const bool cold = state.range(3) != 0;
  if (IsGrid(Case)) UseBenchXServer();
  const std::string pristine = PristineBook(contacts);
  const std::string dir = BookDir(contacts);
  long started = 0, before = 0, held = 0, after = 0, refHeld = 0, readHeld = 0;
  std::vector<double> cpu, wall, refCpu, refWall, readCpu, readWall, refReadCpu, refReadWall;
  const size_t told = IsGrid(Case) ? 11 : 6, refTold = IsGrid(Case) ? 6 : 3;
  if (Case == ecImport && !MakeExportedWorkbook(contacts)) {
    state.SkipWithError("the workbook to import could not be written");
    return;
  }
  for (auto _ : state) {
    FreshRound(contacts);
    if (cold) {
      EvictFile(dir + "Callmere.mdb");
      if (Case == ecImport) EvictFile(dir + "exported.xls");
    }
    const std::vector<double> f =
        RunChild(contacts, {"--export", std::to_string(Case), std::to_string(contacts), narrow});
    if (Case == ecImport) CopyBookFile(pristine, dir + "Callmere.mdb");
    else if (cold) ReadWhole(dir + "Callmere.mdb");
    const std::vector<double> r =
        RunChild(contacts, {"--reference", std::to_string(Case), std::to_string(contacts), narrow});
    if (f.size() != told || r.size() != refTold) {
      state.SkipWithError("a fresh process did not come to its end");
      return;
    }
    if (IsGrid(Case)) {
      if (f[9] != f[10]) {
        state.SkipWithError("the desktop did not read the clipboard whole");
        return;
      }
      readCpu.push_back(f[6] / 1e6);
      readWall.push_back(f[7] / 1e6);
      readHeld = std::max(readHeld, static_cast<long>(f[8]));
      refReadCpu.push_back(r[3] / 1e6);
      refReadWall.push_back(r[4] / 1e6);
    }
    started = std::max(started, static_cast<long>(f[0]));
    before = std::max(before, static_cast<long>(f[1]));
    held = std::max(held, static_cast<long>(f[2]));
    after = std::max(after, static_cast<long>(f[3]));
    cpu.push_back(f[4] / 1e6);
    wall.push_back(f[5] / 1e6);
    state.SetIterationTime(f[5] / 1e9);
    refHeld = std::max(refHeld, static_cast<long>(r[0]));
    refCpu.push_back(r[1] / 1e6);
    refWall.push_back(r[2] / 1e6);
  }
  state.counters["start_hwm_mb"] = static_cast<double>(started) / 1024.0;
  state.counters["before_mb"] = static_cast<double>(before) / 1024.0;
  state.counters["hwm_mb"] = static_cast<double>(held) / 1024.0;
  state.counters["after_mb"] = static_cast<double>(after) / 1024.0;
  state.counters["ref_hwm_mb"] = static_cast<double>(refHeld) / 1024.0;
  CountTimesBesideReference(state, cpu, wall, refCpu, refWall);
  if (IsGrid(Case)) {
    state.counters["read_hwm_mb"] = static_cast<double>(readHeld) / 1024.0;
    CountTimesBesideReference(state, readCpu, readWall, refReadCpu, refReadWall, "read_");
  }
  state.counters["cores"] = CoresOfThisRun();
}
BENCHMARK(BM_Export)
    ->ArgNames({"case", "contacts", "narrow", "cold"})
    ->Args({ecTable, 1000000, 0, 0})
    ->Args({ecGrid, 1000000, 0, 0})
    ->Args({ecGrid, 1000000, 1, 0})
    ->Args({ecGrid, 1000000, 0, 1})
    ->Args({ecImport, 1000000, 0, 0})
    ->Args({ecImport, 1000000, 0, 1})
    ->Args({ecGridAgain, 1000000, 0, 0})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------
// The session's end in a long command: each phase of the import, the conversion and the
// exports looks for it at every piece of its work.

// The phase the end comes in.
enum TEndPhase {
  epReading,     // the import's reading of the workbook
  epDeleting,    // the import's deletion of every contact before it
  epStoring,     // the import's rows stored
  epConverting,  // the pinyin conversion
  epGridText,    // the grid's export making its text
  epGridBook,    // the grid's export writing its workbook
  epMeasuring,   // the whole table's export measuring its rows
  epWriting,     // the whole table's export writing them
};

// What a look finds the command doing, as the user sees it (the caption, the clipboard)
// or the disk (the workbook being written).
TEndPhase PhaseNow(TEndPhase Asked, const AnsiString& Caption, const std::string& Partial) {
  switch (Asked) {
    case epReading:
    case epDeleting:
    case epStoring: {
      const AnsiString c = frm_main->Caption();
      return c == Caption ? epReading : c == "正在删除原有记录..." ? epDeleting : epStoring;
    }
    case epGridText:
    case epGridBook: return IsClipboardFormatAvailable(CF_TEXT) ? epGridBook : epGridText;
    case epMeasuring:
    case epWriting: return std::filesystem::exists(Partial) ? epWriting : epMeasuring;
    default: return Asked;
  }
}

// The book of Dir started headless with every contact shown, the start's work done.
bool StartEndingBook(const std::string& Dir) {
  if (!StartHeadlessBook(Dir)) return false;
  frm_main->edt->SetText("");
  Application->ProcessMessages();
  while (frm_main->con1->TableCopy() && frm_main->con1->TableCopy()->ReadingApart(100)) RunAllIdleWork();
  RunAllIdleWork();
  SetMessageBoxHandler([](const AnsiString&, const AnsiString&, UINT) { return IDOK; });
  return true;
}

// In a fresh process (--end PHASE CONTACTS DIR FD): the book of DIR started headless, the
// command run, and the session's end asked at the first look 200 ms into the phase. Back on
// FD: the longest time between two looks from the command's start to the end, and within the
// phase (ns); the end to the command's return and to the book's close (ns); the phase the
// end came in; the looks; the processor time of the whole process from the end to the
// command's return and to the book's close (ns); the phases before and after the longest gap.
int EndChild(TEndPhase Phase, const std::string& dir, int fd) {
  if (!StartEndingBook(dir)) return 3;
  using TClock = std::chrono::steady_clock;
  const AnsiString caption = frm_main->Caption();
  const std::string partial = dir + "out.xls.partial";
  TClock::time_point last = TClock::now(), phaseFrom{}, ended{}, lastPartialLook{};
  double endedCpu = 0;
  TClock::duration gap{}, phaseGap{};
  double looks = 0, endedIn = -1;
  TEndPhase now = epReading;
  // Where the longest gap lay: the phase of the look before it (-1: the command's start)
  // and of the look that ended it.
  double gapFrom = -1, gapTo = -1, before = -1;
  SetGiveUpProbe([&] {
    const TClock::time_point t = TClock::now();
    ++looks;
    if (ended != TClock::time_point{}) return;
    // The disk is asked at most once a millisecond.
    if (Phase < epMeasuring || t - lastPartialLook > std::chrono::milliseconds(1)) {
      now = PhaseNow(Phase, caption, partial);
      lastPartialLook = t;
    }
    if (t - last > gap) {
      gap = t - last;
      gapFrom = before;
      gapTo = now;
    }
    before = now;
    if (now == Phase) {
      if (phaseFrom == TClock::time_point{}) phaseFrom = t;
      else phaseGap = std::max(phaseGap, t - last);
    }
    last = t;
    if (now >= Phase && phaseFrom != TClock::time_point{} && t - phaseFrom >= std::chrono::milliseconds(200)) {
      endedIn = now;
      ended = t;
      endedCpu = ProcessCpuSeconds();
      RequestSessionEnd();
    }
  });
  switch (Phase) {
    case epReading:
    case epDeleting:
    case epStoring: frm_main->ImportFile(dir + "exported.xls", true); break;
    case epConverting: frm_main->N_ConvertClick(nullptr); break;
    case epGridText:
    case epGridBook: frm_main->Excel1Click(nullptr); break;
    default:
      try {
        // As the command's own (导出全部到Excel) without its save dialog.
        TGiveUpWhen giveUp(ProgramEnding);
        frm_main->con1->Execute(AnsiString("select ") + kTableColumns + " into [excel 8.0;database=" + dir +
                                "out.xls].[塔维智能电话本] from book");
      } catch (EWorkGivenUp&) {}
  }
  const TClock::time_point returned = TClock::now();
  const double returnedCpu = ProcessCpuSeconds();
  SetGiveUpProbe(nullptr);
  if (ended == TClock::time_point{}) return 6;
  StopHeadlessBook();
  const TClock::time_point closed = TClock::now();
  const double closedCpu = ProcessCpuSeconds();
  auto ns = [](TClock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
  };
  return TellFigures(fd, {ns(gap), ns(phaseGap), ns(returned - ended), ns(closed - ended), endedIn, looks,
                          (returnedCpu - endedCpu) * 1e9, (closedCpu - endedCpu) * 1e9, gapFrom, gapTo})
             ? 0
             : 5;
}

// In a fresh process (--closing CONTACTS DIR FD), the reference of the end's close: the
// book of DIR started as EndChild starts it, then closed at once with no command under way
// (what any end costs, its command aside). Back on FD: its processor and wall time (ns).
int ClosingChild(const std::string& dir, int fd) {
  if (!StartEndingBook(dir)) return 3;
  std::vector<double> figures;
  const TStopwatch timer;
  StopHeadlessBook();
  timer.Tell(figures);
  return TellFigures(fd, figures) ? 0 : 5;
}

// The session's end 200 ms into a phase, each round in a fresh process on the book as made,
// then the close alone in one of its own (the reference). Counters: the longest time
// between two looks for the end before it came (`gap_ms`, the phases of the looks before
// and after it `gap_from` and `gap_to`, -1 the command's start) and within the phase
// (`phase_gap_ms`), the worst of the rounds; the end to the command's return (`undone_ms`,
// `undone_cpu_ms`) and to the book's close (`closed_wall_ms`, `closed_cpu_ms`: the whole
// process's), their medians, beside the close alone (`ref_closed_wall_ms`,
// `ref_closed_cpu_ms`, `x_ref_closed_wall`, `x_ref_closed_cpu`); `ended_in`; `cores`.
void BM_SessionEnd(benchmark::State& state) {
  const auto Phase = static_cast<TEndPhase>(state.range(0));
  const int contacts = static_cast<int>(state.range(1));
  PristineBook(contacts);
  if (Phase <= epStoring && !MakeExportedWorkbook(contacts)) {
    state.SkipWithError("the workbook to import could not be written");
    return;
  }
  double gap = 0, phaseGap = 0, endedIn = -1, gapFrom = -1, gapTo = -1;
  std::vector<double> undone, undoneCpu, closed, closedCpu, refClosed, refClosedCpu;
  for (auto _ : state) {
    FreshRound(contacts);
    const std::vector<double> f = RunChild(contacts, {"--end", std::to_string(Phase), std::to_string(contacts)});
    FreshRound(contacts);
    const std::vector<double> r = RunChild(contacts, {"--closing", std::to_string(contacts)});
    if (f.size() != 10 || r.size() != 2) {
      state.SkipWithError("a fresh process did not come to its end");
      return;
    }
    if (f[0] / 1e6 >= gap) {
      gap = f[0] / 1e6;
      gapFrom = f[8];
      gapTo = f[9];
    }
    phaseGap = std::max(phaseGap, f[1] / 1e6);
    undone.push_back(f[2] / 1e6);
    closed.push_back(f[3] / 1e6);
    endedIn = f[4];
    undoneCpu.push_back(f[6] / 1e6);
    closedCpu.push_back(f[7] / 1e6);
    refClosedCpu.push_back(r[0] / 1e6);
    refClosed.push_back(r[1] / 1e6);
    state.SetIterationTime(f[3] / 1e9);
  }
  state.counters["gap_ms"] = gap;
  state.counters["gap_from"] = gapFrom;
  state.counters["gap_to"] = gapTo;
  state.counters["phase_gap_ms"] = phaseGap;
  state.counters["undone_ms"] = Median(undone);
  state.counters["undone_cpu_ms"] = Median(undoneCpu);
  state.counters["ended_in"] = endedIn;
  CountTimesBesideReference(state, closedCpu, closed, refClosedCpu, refClosed, "closed_");
  state.counters["cores"] = CoresOfThisRun();
}
BENCHMARK(BM_SessionEnd)
    ->ArgNames({"phase", "contacts"})
    ->ArgsProduct({benchmark::CreateDenseRange(epReading, epWriting, 1), {1000000}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------
// The enciphered book's start after earlier runs: a copy a crashed run of an earlier
// version left beside kvt.dat open to every user (0644), which the start narrows to the
// owner's alone, and the grid's workbooks earlier runs left, which it removes; every file
// dropped from the page cache, as the first start of the day finds them.

const TFileKey kKey{1234, 5678, 9012};  // typed as "123456789012"
// Workbooks left in the private folder, and as many of an earlier version's in the shared
// temporary one: each of about the size of a million contacts' grid export.
constexpr int kEarlierWorkbooks = 3;
constexpr size_t kWorkbookBytes = size_t(64) << 20;

std::string KvtDir(int contacts) {
  return (std::filesystem::temp_directory_path() / ("brisquell-export-kvt-" + std::to_string(contacts))).string() + "/";
}

// kvt.dat of the book as made, enciphered once a run.
std::string PristineKvt(int contacts) {
  static std::set<int> made;
  const std::string file = BookDir(contacts) + "pristine.kvt";
  const std::string book = PristineBook(contacts);
  if (made.insert(contacts).second || !std::filesystem::exists(file)) EncipherFile(book, file, kKey);
  return file;
}

// The workbooks earlier runs left where the program looks for them: its private folder
// under $TMPDIR (0600 each), and the shared temporary folder (an earlier version's, 0644).
std::vector<std::string> EarlierWorkbooks(const std::string& Dir) {
  const std::string base = AnsiToUtf8(AnsiString("塔维智能电话本"));
  const std::string own = Dir + "tmp/" + base + "-" + std::to_string(geteuid()) + "/";
  std::vector<std::string> files;
  for (int i = 0; i < kEarlierWorkbooks; ++i) {
    files.push_back(own + base + "-9990" + std::to_string(i) + "-1.xls");
    files.push_back(Dir + "tmp/" + base + "-9991" + std::to_string(i) + "-1.xls");
  }
  return files;
}

// A round's start: kvt.dat and, beside it, the copy a crashed run left (the book as made);
// where Stale, that copy open to all and the earlier runs' workbooks there, else the copy
// already the owner's alone and no workbook. Every file written and dropped from the page
// cache. Book: the copy made anew (a start opens it), else only its mode set again.
void StartRound(int contacts, bool Stale, bool Book) {
  namespace fs = std::filesystem;
  const std::string dir = KvtDir(contacts);
  const std::string kvt = PristineKvt(contacts);
  if (Book || !fs::exists(dir + "kvt.dat")) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    CopyBookFile(kvt, dir + "kvt.dat");
    CopyBookFile(PristineBook(contacts), dir + "Callmere.mdb");
  }
  chmod((dir + "Callmere.mdb").c_str(), Stale ? 0644 : 0600);
  fs::remove_all(dir + "tmp");
  fs::create_directories(dir + "tmp");
  if (Stale) {
    static const std::vector<char> bytes(size_t(1) << 20, 'w');
    for (const std::string& f : EarlierWorkbooks(dir)) {
      fs::create_directories(fs::path(f).parent_path());
      const int fd = open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0) std::abort();
      for (size_t n = 0; n < kWorkbookBytes; n += bytes.size())
        if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
      close(fd);
      chmod(f.c_str(), f.find("-9991") != std::string::npos ? 0644 : 0600);
      EvictFile(f);
    }
    chmod(fs::path(EarlierWorkbooks(dir)[0]).parent_path().c_str(), 0700);
  }
  for (const char* name : {"kvt.dat", "Callmere.mdb"}) EvictFile(dir + name);
}

// Whether the start's work was done: the copy the owner's alone, no workbook left.
bool StartCleanedUp(const std::string& Dir) {
  struct stat st {};
  if (stat((Dir + "Callmere.mdb").c_str(), &st) != 0 || (st.st_mode & 0777) != 0600) return false;
  for (const std::string& f : EarlierWorkbooks(Dir))
    if (std::filesystem::exists(f)) return false;
  return true;
}

// In a fresh process (--start CONTACTS DIR FD): the enciphered book of DIR started headless
// as its entry starts it, its password typed and its messages answered (the recovered
// copy's, as the user answers them: at once), until the list is painted. Back on FD: the processor time of the whole process and the wall time (ns), the
// rows shown. The process then ends without the close (the next round lays the folder out
// anew): a close enciphers a million contacts, which no start waits for.
int StartChild(const std::string& dir, int fd) {
  std::vector<double> figures;
  const TStopwatch timer;
  if (!StartHeadlessBook(dir, [] { AnswerPassword("123456789012", true); })) return 3;
  SetIdleHandler(nullptr);
  UpdateWindow(frm_main->DBgrid->Handle());
  Application->ProcessMessages();
  timer.Tell(figures);
  figures.push_back(frm_main->qry->RecordCount());
  if (!TellFigures(fd, figures)) return 5;
  std::fflush(nullptr);
  _exit(0);
}

// In a fresh process (--steps CONTACTS DIR FD): the start's new steps alone, as it runs
// them: the copy and the engine's files beside it made the owner's alone, the earlier
// runs' workbooks removed. Back on FD: their processor and wall time (ns).
int StepsChild(const std::string& dir, int fd) {
  SetProgramFileName(dir + "callmere");
  std::vector<double> figures;
  const TStopwatch timer;
  RemoveGridExports();
  const AnsiString book = dir + "Callmere.mdb";
  for (const AnsiString& f : {book, book + "-journal", book + "-wal", book + "-shm"}) MakeOwnerOnly(f);
  timer.Tell(figures);
  return TellFigures(fd, figures) ? 0 : 5;
}

// In a fresh process (--steps-ref CONTACTS DIR FD), the steps' reference: the same files
// found and changed by the system's calls alone (each of the folders read, each workbook of
// the user's unlinked, each of the engine's names made 0600 where it is there), with none
// of the program's checks. Back on FD: processor and wall time (ns).
int StepsReferenceChild(const std::string& dir, int fd) {
  const std::string base = AnsiToUtf8(AnsiString("塔维智能电话本"));
  std::vector<double> figures;
  const TStopwatch timer;
  for (const std::string& folder : {dir + "tmp/" + base + "-" + std::to_string(geteuid()) + "/", dir + "tmp/"})
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      struct stat st {};
      if (name.rfind(base + "-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".xls") == 0 &&
          lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
        unlink(e.path().c_str());
    }
  for (const char* side : {"", "-journal", "-wal", "-shm"}) chmod((dir + "Callmere.mdb" + side).c_str(), 0600);
  timer.Tell(figures);
  return TellFigures(fd, figures) ? 0 : 5;
}

// The enciphered book's start after earlier runs, each round in fresh processes, every file
// dropped from the page cache before each: the start with the copy open to all and the
// workbooks left (`start_ms`, `start_cpu_ms`), beside the same start with nothing to narrow
// or remove (`clean_ms`, `clean_cpu_ms`, `x_clean`, `x_clean_cpu`); and the new steps alone
// (`steps_wall_ms`, `steps_cpu_ms`) beside the system's calls alone doing the same
// (`ref_steps_wall_ms`, `ref_steps_cpu_ms`, `x_ref_steps_wall`, `x_ref_steps_cpu`). Medians;
// `cores`.
void BM_StartAfterEarlierRuns(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const std::string dir = KvtDir(contacts);
  std::vector<double> cpu, wall, cleanCpu, cleanWall, stepsCpu, stepsWall, refCpu, refWall;
  auto run = [&](const char* What) {
    const char* path = std::getenv("PATH");
    return RunFiguresChild("export_bench", {What, std::to_string(contacts), dir},
                           {"TMPDIR=" + dir + "tmp", "PATH=" + std::string(path ? path : "/usr/bin:/bin")});
  };
  for (auto _ : state) {
    // Clean first every other round: a machine's speed drifts between minutes.
    const bool even = cpu.size() % 2 == 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool stale = (turn == 0) == even;
      StartRound(contacts, stale, true);
      const std::vector<double> f = run("--start");
      if (f.size() != 3 || f[2] != contacts || (stale && !StartCleanedUp(dir)))
        return state.SkipWithError("a start did not show the book, or left what it should have removed");
      (stale ? cpu : cleanCpu).push_back(f[0] / 1e6);
      (stale ? wall : cleanWall).push_back(f[1] / 1e6);
    }
    for (int turn = 0; turn < 2; ++turn) {
      const bool ours = (turn == 0) == even;
      StartRound(contacts, true, false);
      const std::vector<double> f = run(ours ? "--steps" : "--steps-ref");
      if (f.size() != 2 || !StartCleanedUp(dir)) return state.SkipWithError("the steps left what they should remove");
      (ours ? stepsCpu : refCpu).push_back(f[0] / 1e6);
      (ours ? stepsWall : refWall).push_back(f[1] / 1e6);
    }
    state.SetIterationTime(wall.back() / 1e3);
  }
  state.counters["start_ms"] = Median(wall);
  state.counters["start_cpu_ms"] = Median(cpu);
  state.counters["clean_ms"] = Median(cleanWall);
  state.counters["clean_cpu_ms"] = Median(cleanCpu);
  state.counters["x_clean"] = Median(wall) / Median(cleanWall);
  state.counters["x_clean_cpu"] = Median(cpu) / Median(cleanCpu);
  CountTimesBesideReference(state, stepsCpu, stepsWall, refCpu, refWall, "steps_");
  state.counters["cores"] = CoresOfThisRun();
}
BENCHMARK(BM_StartAfterEarlierRuns)
    ->ArgName("contacts")
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--closing") return ClosingChild(argv[3], std::atoi(argv[4]));
  if (argc == 5 && std::string(argv[1]) == "--start") return StartChild(argv[3], std::atoi(argv[4]));
  if (argc == 5 && std::string(argv[1]) == "--steps") return StepsChild(argv[3], std::atoi(argv[4]));
  if (argc == 5 && std::string(argv[1]) == "--steps-ref") return StepsReferenceChild(argv[3], std::atoi(argv[4]));
  if (argc == 6 && std::string(argv[1]) == "--end")
    return EndChild(static_cast<TEndPhase>(std::atoi(argv[2])), argv[4], std::atoi(argv[5]));
  if (argc == 7 && std::string(argv[1]) == "--export")
    return ExportChild(static_cast<TExportCase>(std::atoi(argv[2])), std::atoi(argv[3]), std::atoi(argv[4]) != 0,
                       argv[5], std::atoi(argv[6]));
  if (argc == 7 && std::string(argv[1]) == "--reference")
    return ReferenceChild(static_cast<TExportCase>(std::atoi(argv[2])), std::atoi(argv[4]) != 0, argv[5],
                          std::atoi(argv[6]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

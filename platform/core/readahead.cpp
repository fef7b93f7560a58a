#include "platform/core/readahead.h"

#include "platform/core/sysutils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <thread>

void ReadHostFileAhead(const char* HostFile) {
  const int fd = ::open(HostFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (off_t(512) << 20)) {
    ::close(fd);
    return;
  }
  // Asked a piece at a time: the system reads at most its read-ahead window (8 MB here,
  // often far less) of one request and drops the rest, which left all but the start of a
  // large book to be read page by page as SQLite met it. The requests wait for the disk's
  // queue (a quarter of a second for a book of 300 MB), so a thread of their own makes
  // them, not the caller.
  const off_t size = st.st_size;
  auto ask = [fd, size] {
    constexpr off_t kPiece = off_t(2) << 20;
    for (off_t at = 0; at < size; at += kPiece) ::posix_fadvise(fd, at, kPiece, POSIX_FADV_WILLNEED);
    ::close(fd);
  };
  if (size <= (off_t(2) << 20)) return ask();
  try {
    std::thread(ask).detach();
  } catch (const std::system_error&) {
    ask();
  }
}

void ReadFileAhead(const AnsiString& FileName) { ReadHostFileAhead(HostPath(FileName).c_str()); }

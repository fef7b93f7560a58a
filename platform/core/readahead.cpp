#include "platform/core/readahead.h"

#include "platform/core/sysutils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void ReadFileAhead(const AnsiString& FileName) {
  const int fd = ::open(HostPath(FileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= (off_t(512) << 20))
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
  ::close(fd);
}

/*
 * Answers from a real open in a forked child when run as root, and from the file's mode bits
 * otherwise; the child's exit status brings the answer back.
 */
#include "tests/support/otheruser.h"

#include "platform/core/sysutils.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testsupport {

bool OthersOpen(const AnsiString& File, int Flags) {
  if (::geteuid() != 0) {
    struct stat st;
    // The group's bit counts along with the others': 0640 passes for reading, 0600 does not.
    const mode_t others = (Flags & O_ACCMODE) == O_RDONLY ? 0044 : 0022;
    return ::lstat(HostPath(File).c_str(), &st) == 0 && (st.st_mode & others) != 0;
  }
  const std::string name = HostPath(ExtractFileName(File));
  const int folder = ::open(HostPath(ExtractFilePath(File)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(folder, 0);
  std::fflush(nullptr);
  // A plain fork: the child only makes system calls, so no lock a thread held can stop it.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The groups go first, since after setuid the child could no longer change them. Exit code 2
    // keeps this failure apart from a refused open, 1.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    ::_exit(::openat(folder, name.c_str(), Flags | O_NOFOLLOW) >= 0 ? 0 : 1);
  }
  ::close(folder);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the child could not become nobody";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport

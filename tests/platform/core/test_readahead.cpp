// Files asked of the disk ahead of their reading.
#include "platform/core/readahead.h"

#include "tests/support/build_kind.h"
#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// The pages of the file in the system's cache.
size_t PagesCached(const std::string& file, size_t bytes) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  void* map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return 0;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in((bytes + page - 1) / page);
  size_t cached = 0;
  if (mincore(map, bytes, in.data()) == 0)
    for (unsigned char c : in) cached += c & 1;
  munmap(map, bytes);
  return cached;
}

// A book larger than the system reads ahead of one request comes into the cache whole
// (it came only as far as the system's read-ahead window, 8 MB or often far less, and
// the rest was read page by page as SQLite met it).
TEST(ReadAhead, AFileLargerThanTheSystemsWindowComesInWhole) {
  testsupport::TTempDir dir;
  const std::string file = dir.HostDir() + "/book.mdb";
  const size_t bytes = size_t(40) << 20;
  const auto writing = std::chrono::steady_clock::now();
  {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string chunk(size_t(1) << 20, 'b');
    for (size_t at = 0; at < bytes; at += chunk.size())
      ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    ASSERT_EQ(fsync(fd), 0);
    // Written back, its pages can be dropped from the cache.
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
  // The wait goes at the disk's pace too: a disk slow to take the file is slow to give it
  // back (beside four copies of the test suites, 5% of it was still to come when a wait
  // paced by the processors' load alone ended).
  const auto wrote =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - writing).count();
  const size_t pages =
      (bytes + static_cast<size_t>(sysconf(_SC_PAGESIZE)) - 1) / static_cast<size_t>(sysconf(_SC_PAGESIZE));
  if (PagesCached(file, bytes) > pages / 2) GTEST_SKIP() << "this file system keeps its files in memory";
  ReadHostFileAhead(file.c_str());
  // The kernel's read-ahead is advice: under memory and disk pressure it may leave a few
  // pages out (66 of 10,240 beside three copies of this test). The fault was the system's
  // window alone, a fifth of this file or less.
  testsupport::PollUntil([&] { return PagesCached(file, bytes) == pages; }, 10000 + 2 * static_cast<int>(wrote));
  EXPECT_GE(PagesCached(file, bytes), pages * 98 / 100) << "pages cached, of " << pages;
}

}  // namespace

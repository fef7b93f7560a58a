/*
 * Makes scratch folders with mkdtemp and deletes them, contents included, from destructors.
 * TTempDir's folder lives as long as the object; RunScratchDir's belongs to a function-local
 * static, so its fate is decided at program exit.
 */
#include "tests/support/tempdir.h"

#include "platform/core/sysutils.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TTempDir::TTempDir() {
  // mkdtemp writes the unique name over the X characters, so this must be a writable array.
  char pattern[] = "/tmp/brisquell-test-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("no scratch folder in /tmp");
  host_ = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(host_, ignored);
}

AnsiString TTempDir::Dir() const { return FromHostPath(host_); }

AnsiString TTempDir::File(const AnsiString& name) const { return Dir() + "/" + name; }

namespace {

class TRunDir {
 public:
  explicit TRunDir(const std::string& Parent) {
    if (const char* given = std::getenv(kRunDirVariable); given && *given) {
      // owner_ stays 0, which getpid() does not return here, so the destructor leaves a given
      // folder alone.
      host_ = given;
      return;
    }
    std::filesystem::create_directories(Parent);
    std::string pattern = Parent + "/run-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder in " + Parent);
    host_ = pattern;
    owner_ = getpid();
  }
  ~TRunDir() {
    // A child forked by a test that ends through the exit routines is not the run.
    if (owner_ != getpid()) return;
    if (!::testing::UnitTest::GetInstance()->Passed()) {
      std::fprintf(stderr, "The files of this run are kept in %s\n", host_.c_str());
      return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(host_, ignored);
  }
  TRunDir(const TRunDir&) = delete;
  TRunDir& operator=(const TRunDir&) = delete;

  std::string host_;
  pid_t owner_ = 0;  // 0: the folder of the run that started this process
};

}  // namespace

const std::string& RunScratchDir(const std::string& Parent) {
  // Built once, even with threads calling together; Parent is ignored after that.
  static TRunDir dir(Parent);
  return dir.host_;
}

}  // namespace testsupport

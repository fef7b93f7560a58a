#include "tests/support/tempdir.h"

#include "platform/core/sysutils.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace testsupport {

TTempDir::TTempDir() {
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

}  // namespace testsupport

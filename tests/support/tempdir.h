// Scratch folders of tests: one a test makes, removed with everything in it when the test
// ends, and the one of a test program's whole run.
#pragma once

#include "platform/core/types.h"

#include <string>

namespace testsupport {

// A scratch folder in /tmp, removed with everything in it when the object ends.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The folder as the host names it (UTF-8) and as the system does (code page 936).
  const std::string& HostDir() const { return host_; }
  AnsiString Dir() const;
  // A file in the folder, as the system names it.
  AnsiString File(const AnsiString& name) const;

 private:
  std::string host_;
};

// The scratch folder of a test program's run, made under Parent at the first call, so that
// two runs of a program at once, or the processes that share its tests, never meet in one.
// Removed when the program ends with no test failed; kept after a failure to be looked
// into. A process that the run starts from its own program and that names the run's
// folder in kRunDirVariable works in that folder and leaves it to the run.
const std::string& RunScratchDir(const std::string& Parent);
inline constexpr const char* kRunDirVariable = "BRISQUELL_TEST_RUN_DIR";

}  // namespace testsupport

// A scratch folder of a test, removed with everything in it when the test ends.
#pragma once

#include "platform/core/types.h"

#include <string>

namespace testsupport {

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

}  // namespace testsupport

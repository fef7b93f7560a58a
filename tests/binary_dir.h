// The build folder the test programs run from, found at run time (the folder above the
// program that holds CMakeCache.txt), so that no absolute path is compiled into the tests
// and the compiler cache serves clones in other folders.
#pragma once

#include <filesystem>
#include <string>

inline const std::string& BinaryDir() {
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec).parent_path();
    for (fs::path d = p; !d.empty(); d = d.parent_path()) {
      if (fs::exists(d / "CMakeCache.txt", ec)) return d.string();
      if (d == d.root_path()) break;
    }
    return fs::current_path(ec).string();
  }();
  return dir;
}

// The build folder the test programs run from, found at run time (the folder above the
// program that holds CMakeCache.txt), and the source folder it was configured from, so
// that no absolute path is compiled into the tests and the compiler cache serves clones
// in other folders.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The source folder, as the build folder's CMakeCache.txt records it.
inline const std::string& SourceDir() {
  static const std::string dir = [] {
    std::ifstream cache(BinaryDir() + "/CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);)
      if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    return std::string();
  }();
  return dir;
}

// Where a test keeps a screenshot named Name: in the folder Sub of the build folder, or of
// $BRISQUELL_ARTIFACTS where a run beside copies of itself sharing one build names a folder
// of its own (two copies wrote one file at once; a replacement another writer holds is
// refused).
inline std::string TestArtifactPath(const std::string& Sub, const char* Name) {
  namespace fs = std::filesystem;
  const char* own = std::getenv("BRISQUELL_ARTIFACTS");
  const fs::path dir = fs::path(own && *own ? own : BinaryDir()) / Sub;
  std::error_code ec;
  fs::create_directories(dir, ec);
  return (dir / Name).string();
}

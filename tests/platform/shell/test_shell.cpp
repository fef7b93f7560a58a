// Opening documents and starting programs.
#include "platform/core/sysutils.h"
#include "platform/shell/shellapi.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>

namespace {

std::vector<std::vector<std::string>> g_spawned;
bool Record(const std::vector<std::string>& argv) {
  g_spawned.push_back(argv);
  return true;
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    g_spawned.clear();
    SetSpawnHook(&Record);
    dir_ = IncludeTrailingPathDelimiter(GetCurrentDir()) + "shell_test/";
    ForceDirectories(dir_);
  }
  // The folder lies in the working directory, which is the source tree when the program
  // is run by hand: left behind, it was once committed with the sources.
  void TearDown() override {
    SetSpawnHook(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(HostPath(dir_), ignored);
  }
  AnsiString dir_;
};

TEST_F(Shell, AddressesOpenInTheDesktopsProgramAndProgramsStartWithTheirArguments) {
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "mailto:zs@example.com", nullptr, nullptr, 1)),
            32);
  ASSERT_EQ(g_spawned.size(), 1u);
  EXPECT_EQ(g_spawned[0], (std::vector<std::string>{"xdg-open", "mailto:zs@example.com"}));

  // A bare program name is found in the working directory and gets its parameters split.
  std::string prog = HostPath(dir_ + "playno");
  std::ofstream(prog) << "#!/bin/sh\n";
  chmod(prog.c_str(), 0755);
  AnsiString cwd = GetCurrentDir();
  SetCurrentDir(dir_);
  intptr_t r = reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "playno", "13800138000 5A3F", nullptr, 0));
  SetCurrentDir(cwd);
  EXPECT_GT(r, 32);
  ASSERT_EQ(g_spawned.size(), 2u);
  EXPECT_EQ(g_spawned[1], (std::vector<std::string>{"./playno", "13800138000", "5A3F"}));

  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "no_such_thing_here", nullptr, nullptr, 1)),
            SE_ERR_FNF);
  EXPECT_EQ(g_spawned.size(), 2u);
}

}  // namespace

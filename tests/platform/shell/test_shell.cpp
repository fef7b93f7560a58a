// Opening documents and starting programs.
#include "platform/core/sysutils.h"
#include "platform/shell/shellapi.h"
#include "platform/win/winuser.h"

#include "tests/support/build_kind.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <signal.h>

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
  }
  void TearDown() override { SetSpawnHook(nullptr); }
  // A folder of the process's own: one named after the test in the working directory was
  // shared by copies of the test run at once from one build, and one copy's end removed
  // it under the program another copy had started, which then wrote nothing.
  const testsupport::TTempDir temp_;
  const AnsiString dir_ = temp_.Dir() + "/";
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

// The contact book ignores broken pipes (a write to a lost display or session log must
// fail, not kill it); an ignored signal stays ignored across exec, and the programs it
// started inherited that: a pipeline of theirs whose reader ended never did.
TEST_F(Shell, AProgramStartedFindsBrokenPipesAtTheirDefault) {
  SetSpawnHook(nullptr);
  struct sigaction before {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  const std::string out = HostPath(dir_ + "ignored.txt");
  const std::string prog = HostPath(dir_ + "report");
  std::ofstream(prog) << "#!/bin/sh\ngrep SigIgn /proc/self/status > \"$1.part\" && mv \"$1.part\" \"$1\"\n";
  chmod(prog.c_str(), 0755);
  const intptr_t r = reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", prog.c_str(), out.c_str(), nullptr, 0));
  sigaction(SIGPIPE, &before, nullptr);
  ASSERT_GT(r, 32);
  std::string line;
  ASSERT_TRUE(testsupport::PollUntil([&] { return std::filesystem::exists(out); }, 10000));
  std::getline(std::ifstream(out) >> std::ws, line);
  // SigIgn:\t<hex mask>; SIGPIPE is bit 13, counted from 1.
  const unsigned long long mask = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << line;
}

}  // namespace

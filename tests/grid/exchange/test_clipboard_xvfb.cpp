// The copied text on the desktop's clipboard, read by another X client (run under Xvfb by
// CTest with BRISQUELL_SDL_SMOKE set), and text another client copied pasted into a grid.
#include "exchange_fixture.h"

#include "platform/host/host.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace exchangetest {
namespace {

class ClipboardXvfb : public ExchangeTest {
 protected:
  void SetUp() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) GTEST_SKIP() << "runs under Xvfb (BRISQUELL_SDL_SMOKE)";
    if (!*BRISQUELL_XCLIP) GTEST_SKIP() << "xclip is not installed";
    ASSERT_TRUE(UseDisplayBackend("sdl")) << DisplayBackendError();
    UseManualClock(false);
    ResetWindowManager();
    RegisterStandardControlClasses();
    InitVcl();
    Prepare();
  }
  void TearDown() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE") || !*BRISQUELL_XCLIP) return;
    ExchangeTest::TearDown();
    UseDisplayBackend("headless");
    UseManualClock(true);
  }
  // Runs xclip with the arguments, its output into a file, while our message loop
  // answers the X server; the output once it ended.
  std::string RunXclip(std::vector<std::string> Args, const std::string& Input = std::string()) {
    const std::string in = dir.HostDir() + "/xclip.in", out = dir.HostDir() + "/xclip.out";
    std::ofstream(in, std::ios::binary) << Input;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Args.insert(Args.begin(), BRISQUELL_XCLIP);
    std::vector<char*> argv;
    for (std::string& a : Args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    EXPECT_EQ(posix_spawn(&pid, BRISQUELL_XCLIP, &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    if (!testsupport::PumpUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, 5000)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "xclip did not end";
    }
    std::ifstream o(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(o), {});
  }
};

TEST_F(ClipboardXvfb, AnotherClientReadsTheCopiedText) {
  TDBGridEh* g = LettersGrid({{"张三", "a\tb", "c1"}, {"李四", "b2", "c2"}});
  CopyGridSelection(g, true);
  // The desktop has Unix line ends.
  EXPECT_EQ(RunXclip({"-o", "-selection", "clipboard"}), AnsiToUtf8("张三\t\"a\tb\"\tc1\n李四\tb2\tc2"));
}

TEST_F(ClipboardXvfb, TextAnotherClientCopiedPastesIntoTheGrid) {
  TDBGridEh* g = LettersGrid({{"a1", "b1", "c1"}});
  TDataSet* data = g->DataSource()->DataSet();
  g->SetCurrentColumnIndex(0);
  // xclip stays as the selection's owner in the background, serving requests.
  RunXclip({"-i", "-selection", "clipboard"}, AnsiToUtf8("王五\t赵六\n"));
  testsupport::PumpUntil(
      [] { return OpenClipboard(nullptr) && (CloseClipboard(), IsClipboardFormatAvailable(CF_UNICODETEXT)); }, 5000);
  PasteToGrid(g, false);
  EXPECT_EQ(Records(data)[0], AnsiString("王五|赵六|c1"));
}

}  // namespace
}  // namespace exchangetest

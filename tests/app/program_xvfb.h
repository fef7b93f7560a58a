// The real program (the one CTest names in BRISQUELL_CALLMERE) started in a program
// directory of the test's own on an X server of the test's own, and used there as a user
// does: its windows read by their titles, its popup menu through the server's pointer and
// keys.
#pragma once

#include "app_fixture.h"

#include "tests/support/build_kind.h"
#include "tests/support/x11/xserver.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace apptest {

inline const char* const kMainCaption = "塔维智能电话本";

class ProgramXvfbTest : public AppTest {
 protected:
  static std::string Program() {
    const char* p = std::getenv("BRISQUELL_CALLMERE");
    return p ? p : "";
  }
  void SetUp() override {
    if (Program().empty()) GTEST_SKIP() << "runs with the program named in BRISQUELL_CALLMERE (CTest's)";
    AppTest::SetUp();
  }
  void TearDown() override {
    Stop();
    AppTest::TearDown();
  }

  // A book of the starter's schema at File, its rows written by Fill in one transaction,
  // then enciphered into kvt.dat beside it with the key of Key1234, the plain file gone.
  static void MakeEncipheredBook(const AnsiString& File, const std::function<void(TADOConnection&)>& Fill) {
    testsupport::CreateDatabase(File, StarterDatabaseSchema());
    auto* con = new TADOConnection(nullptr);
    con->SetConnectionString("Data Source=" + File);
    con->Open();
    con->BeginTrans();
    Fill(*con);
    con->CommitTrans();
    con->Free();
    EncipherFile(File, ExtractFilePath(File) + "kvt.dat", Key1234());
    DeleteFile(File);
  }
  // The program put into the program directory, as a user's installation has it.
  void PlaceProgram() {
    namespace fs = std::filesystem;
    const std::string dir = HostPath(Dir());
    std::error_code linked;
    fs::create_hard_link(Program(), dir + "callmere", linked);
    if (linked) fs::copy_file(Program(), dir + "callmere");
  }
  // A server of the test's own, with the arguments after the screen's; a connection of
  // the test's to it.
  void StartServer(const std::vector<std::string>& More = {}) {
    std::vector<std::string> args = {"-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    args.insert(args.end(), More.begin(), More.end());
    server_.emplace(args);
    ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start";
    x_.emplace(server_->Display());
    ASSERT_TRUE(x_->Connected());
  }
  // The program started on the server, its words kept in callmere.log, or sent to
  // LogFd where one is given. The desktop's opener it finds opens nothing; it leaves
  // opener/xdg-open.called behind once asked.
  virtual void Launch() { Launch(-1); }
  void Launch(int LogFd) {
    namespace fs = std::filesystem;
    const std::string opener = HostPath(Dir()) + "opener/";
    fs::create_directories(opener);
    std::ofstream(opener + "xdg-open") << "#!/bin/sh\ntouch \"$0.called\"\nexit 0\n";
    fs::permissions(opener + "xdg-open", fs::perms::owner_all);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
          std::strncmp(*e, "PATH=", 5) != 0)
        env.push_back(*e);
    const char* path = std::getenv("PATH");
    env.push_back("PATH=" + opener + ":" + (path ? path : "/usr/bin:/bin"));
    env.push_back("DISPLAY=" + server_->Display());
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string program = HostPath(Dir()) + "callmere", log = HostPath(Dir()) + "callmere.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (LogFd >= 0) posix_spawn_file_actions_adddup2(&actions, LogFd, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  // The server started (with More arguments) and the program with it, its password asked.
  void AskedThePassword(const std::vector<std::string>& More = {}) {
    ASSERT_NO_FATAL_FAILURE(StartServer(More));
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(HasKeyboard("Password")) << Shown();
  }
  // The book opened: the password typed into its dialog (the key of Key1234), the main
  // window shown with the keyboard.
  void Open(const std::vector<std::string>& More = {}) {
    ASSERT_NO_FATAL_FAILURE(AskedThePassword(More));
    x_->TapText("123456780012");
    x_->Tap("Return");
    ASSERT_TRUE(HasKeyboard(kMainCaption)) << Shown();
  }
  std::string Log() {
    std::ifstream in(HostPath(Dir()) + "callmere.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A window of that title (the program's text) is shown and takes the keys.
  bool HasKeyboard(const char* Title, int ms = 20000) {
    return testsupport::PollUntil(
        [&] {
          const unsigned long w = x_->Titled(AnsiToUtf8(Title));
          return w && x_->Focus() == w;
        },
        ms);
  }
  // A window of the program's other than the main one has the keys, and not the one that
  // had them before. Between two windows the keys may rest on the root window (no window
  // manager runs here), where a key typed is lost: that is no window of the program's.
  unsigned long NewWindowWithKeyboard(unsigned long Before) {
    unsigned long found = 0;
    testsupport::PollUntil(
        [&] {
          const unsigned long f = x_->Focus();
          found = 0;
          if (f <= 1 || f == Before || f == x_->Titled(AnsiToUtf8(kMainCaption))) return false;
          for (const TXTopWindow& w : x_->Windows())
            if (w.Window == f && !w.Popup) found = f;
          return found != 0;
        },
        20000);
    return found;
  }
  // What the server shows, for a failure's words.
  std::string Shown() {
    std::string shown = "windows:";
    for (const TXTopWindow& w : x_->Windows())
      shown += " [" + std::to_string(w.Window) + (w.Popup ? " popup" : "") + " '" + w.Title + "']";
    return shown + "; focus " + std::to_string(x_->Focus()) + "\n" + Log();
  }
  // The popup menu, opened with the right button over the grid, and an item chosen with
  // the keys: Keys from its end (negative: from its start) and, for a submenu, Sub keys up
  // from its first item (wrapping to its end). Each menu is awaited before its keys: a new
  // popup window where the menu opens (the first at the click's point), as a user sees it.
  // Any popup window stood for the menu before, and the grid's hint is one: the keys could
  // go before the menu was up (once, on a busy machine, a box came instead of the grid's
  // export: by the menu's order 语音报号's, one Down too few).
  void Command(int Keys, int Sub = 0, bool Submenu = false) {
    TXRect main;
    mainWindow_ = x_->Titled(AnsiToUtf8(kMainCaption), &main);
    ASSERT_NE(mainWindow_, 0u);
    const int x = main.x + main.w / 2, y = main.y + main.h / 2;
    std::vector<unsigned long> shown = PopupWindows();
    x_->Click(x, y, 3);
    ASSERT_TRUE(NewPopup(shown, [&](const TXRect& r) {
      return r.x <= x && x <= r.x + r.w && r.y <= y && y <= r.y + r.h;
    })) << "no popup menu";
    for (int i = 0; i < std::abs(Keys); ++i) x_->Tap(Keys > 0 ? "Up" : "Down");
    if (Sub || Submenu) {
      shown = PopupWindows();
      x_->Tap("Right");
      ASSERT_TRUE(NewPopup(shown, [](const TXRect&) { return true; })) << "no submenu";
      for (int i = 0; i < Sub; ++i) x_->Tap("Up");
    }
    x_->Tap("Return");
  }
  std::vector<unsigned long> PopupWindows() {
    std::vector<unsigned long> popups;
    for (const TXTopWindow& w : x_->Windows())
      if (w.Popup) popups.push_back(w.Window);
    return popups;
  }
  // A popup window not among Before has come where Where says.
  bool NewPopup(const std::vector<unsigned long>& Before, const std::function<bool(const TXRect&)>& Where) {
    return testsupport::PollUntil(
        [&] {
          for (const TXTopWindow& w : x_->Windows())
            if (w.Popup && std::find(Before.begin(), Before.end(), w.Window) == Before.end() && Where(w.Where))
              return true;
          return false;
        },
        20000);
  }
  // The program ended by itself, in good order (status 0); told, not held to a figure: how
  // long it took after Since (the end's moment).
  void AwaitExitSince(std::chrono::steady_clock::time_point Since) {
    int status = 0;
    ASSERT_TRUE(testsupport::PollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 60000))
        << "the program did not end\n"
        << Log();
    pid_ = -1;
    std::cout << "[ ended    ] "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Since).count()
              << " ms after the end came\n";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << Log();
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << Log();
  }
  virtual void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    x_.reset();
    server_.reset();
  }

  std::optional<TXvfb> server_;
  std::optional<TXClient> x_;
  pid_t pid_ = -1;
  unsigned long mainWindow_ = 0;
};

}  // namespace apptest

// The contact book used through its popup menu as a user uses it: a right click and the
// item, or its shortcut. The desktop's opener is a recording stand-in on the path, and
// message boxes are recorded and answered from a queue.
#pragma once

#include "app_fixture.h"

#include "platform/vcl/menus.h"
#include "tests/support/build_kind.h"
#include "tests/support/environment.h"

#include <deque>

namespace apptest {

class MenuTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bin_ = Dir() + "bin/";
    std::filesystem::create_directories(HostPath(bin_));
    // The desktop's opener, recording its arguments one per line.
    WriteScript(bin_ + "xdg-open", Dir() + "opened");
    const char* path = std::getenv("PATH");
    setenv("PATH", (HostPath(bin_) + ":" + (path ? path : "")).c_str(), 1);
    // The grid's workbooks go to the desktop's runtime folder: one of the test's own.
    const std::string run = HostPath(Dir() + "xdg-runtime");
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    AnswerBoxes();
  }
  // A program that writes its arguments, one per line, into Record.
  static void WriteScript(const AnsiString& Program, const AnsiString& Record) {
    const std::string rec = HostPath(Record);
    std::ofstream(HostPath(Program)) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << rec
                                     << ".part'\nmv '" << rec << ".part' '" << rec << "'\n";
    std::filesystem::permissions(HostPath(Program), std::filesystem::perms::owner_all);
  }
  // The arguments a stand-in recorded (it runs in the background), then forgets them.
  std::vector<std::string> Recorded(const AnsiString& Record) {
    const std::string file = HostPath(Record);
    testsupport::PollUntil([&] { return std::filesystem::exists(file); }, 5000);
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::filesystem::remove(file);
    return lines;
  }
  std::vector<std::string> Opened() { return Recorded(Dir() + "opened"); }

  // Message boxes are recorded with their caption and flags and answered from the queue
  // (OK when it is empty).
  struct TBox {
    AnsiString Text, Caption;
    UINT Flags;
  };
  void AnswerBoxes() {
    SetMessageBoxHandler([this](const AnsiString& text, const AnsiString& caption, UINT flags) {
      messages.push_back(text);
      boxes.push_back({text, caption, flags});
      if (answers.empty()) return IDOK;
      const int a = answers.front();
      answers.pop_front();
      return a;
    });
  }
  bool StartBook() {
    if (!Start()) return false;
    AnswerBoxes();
    return true;
  }

  // A right click on the grid, then a click on each item of the path (submenus first);
  // the further steps run in the loops of what the command opens.
  void Choose(std::vector<TMenuItem*> path, std::vector<std::function<void()>> then = {}) {
    std::vector<std::function<void()>> steps;
    for (TMenuItem* item : path)
      steps.push_back([item] {
        TRect r;
        ASSERT_TRUE(GetPopupItemScreenRect(item, r)) << item->Name() << " is not shown";
        Click(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
      });
    steps.insert(steps.end(), then.begin(), then.end());
    Script(std::move(steps));
    const TPoint p =
        frm_main->DBgrid->ClientToScreen(TPoint(frm_main->DBgrid->Width() / 2, frm_main->DBgrid->Height() - 20));
    Click(p, VK_RBUTTON);
    Pump();
    SetIdleHandler(nullptr);
    EXPECT_TRUE(PopupMenuWindows().empty());
  }
  // A shortcut typed into the main window (with Ctrl unless it is a function key).
  void Shortcut(int vk, std::vector<std::function<void()>> then = {}) {
    Script(std::move(then));
    frm_main->edt->SetFocus();
    if (vk >= VK_F1 && vk <= VK_F12) Key(vk);
    else KeyWith(VK_CONTROL, vk);
    Pump();
    SetIdleHandler(nullptr);
  }

  std::vector<TBox> boxes;
  std::deque<int> answers;
  AnsiString bin_;
  // Put back once the fixture ends, after the program's close, which still removes the
  // grid's workbooks from the test's own runtime folder.
  testsupport::TEnvironment path_{"PATH"}, runtime_{"XDG_RUNTIME_DIR"};
  // Answers the open or save dialog that is up with a file name.
  static void AnswerFileDialog(const AnsiString& FileName) {
    TCustomForm* f = Screen->ActiveCustomForm();
    ASSERT_NE(f, nullptr);
    auto* name = static_cast<TControl*>(f->FindComponent("FileNameEdit"));
    ASSERT_NE(name, nullptr) << "no file dialog is up";
    name->SetText(FileName);
    Click(CentreOf(static_cast<TControl*>(f->FindComponent("OKButton"))));
  }
};

}  // namespace apptest

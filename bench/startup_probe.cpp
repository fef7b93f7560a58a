// startup_probe <program dir> [password]: the contact book started as a fresh process,
// headless, as its entry starts it: the main window shown with the first search painted.
// Then one byte goes to the descriptor named by BRISQUELL_PROBE_FD (the start-up
// benchmark's clock stops there) and the book is closed as the user closes it (which
// enciphers it again in enciphered mode).
#include "app/main.h"
#include "platform/host/host.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace {

// The twelve digits typed into the password dialog whenever its loop waits.
void AnswerPassword(const std::string& digits) {
  auto steps = std::make_shared<std::deque<std::function<void()>>>();
  for (size_t i = 0; i + 4 <= digits.size(); i += 4) {
    std::u16string group(digits.begin() + static_cast<long>(i), digits.begin() + static_cast<long>(i) + 4);
    steps->push_back([group] { InjectText(group); });
  }
  steps->push_back([] {
    InjectKey(VK_RETURN, true);
    InjectKey(VK_RETURN, false);
  });
  SetIdleHandler([steps] {
    if (steps->empty()) return false;
    auto step = steps->front();
    steps->pop_front();
    step();
    return true;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  SetProgramFileName(std::string(argv[1]) + "/callmere");
  if (!UseDisplayBackend("headless")) return 3;
  if (argc > 2) AnswerPassword(argv[2]);
  if (!StartProgram()) return 4;
  SetIdleHandler(nullptr);
  frm_main->Show();
  Application->ProcessMessages();
  UpdateWindow(frm_main->DBgrid->Handle());
  if (const char* fd = std::getenv("BRISQUELL_PROBE_FD")) {
    const char done = frm_main->qry->RecordCount() > 0 ? 'r' : '0';
    if (write(std::atoi(fd), &done, 1) != 1) return 5;
  }
  frm_main->Close();
  DoneVcl();
  FinishProgram();
  return 0;
}

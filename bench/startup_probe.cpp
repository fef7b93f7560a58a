// startup_probe <program dir> [password]: the contact book started as a fresh process,
// as its entry starts it (headless, or on the desktop back end when BRISQUELL_PROBE_BACKEND
// names it): the main window shown with the first search painted and presented. Then one
// byte goes to the descriptor named by BRISQUELL_PROBE_FD (the start-up benchmark's clock
// stops there), followed by the processor time of all the process's threads so far, and
// the book is closed as the user closes it (which enciphers it again in enciphered mode).
// With BRISQUELL_PROBE_KEYS=N, N keys are then typed into the search box, each searched
// and painted, the idle work done between them as a user's pauses let it run; then 'k'
// goes to the descriptor, followed by the processor time so far and the most memory the
// process held (VmHWM, kB).
// With BRISQUELL_PROBE_RUN set, the first search's report also names the list's place on
// the screen (left, top, width and height of the grid's client area), and the program
// then runs its message loop as the program does, until the desktop asks it to end.
// With BRISQUELL_PROBE_TITLE naming a column's field (UTF-8) as well, the report then
// names that column's title on the screen (left, top, right, bottom); the desktop's ask
// to end is heard as the program hears it (the book closed as the user closes it), and as
// the window closes 'o' goes to the descriptor, followed by the rows listed, the list's
// sort on that field (0 none, 1 ascending, 2 descending, 3 another) and its order's hash
// (OrderHash of the ids).
// The start-up benchmarks' reference, a bare window, is bare_window, a program of its own.
#include "app/main.h"
#include "bench/figures.h"
#include "bench/password.h"
#include "bench/probe_report.h"
#include "framed/rzedit.h"
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/host/host.h"
#include "platform/win/input.h"
#include "platform/win/sessionend.h"
#include "platform/win/winuser.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Keys as a user types them into the search box: a number's first digits, a name's
// initials, each taken back again, so that the results grow and shrink between every
// row and a few.
void TypeKeys(int Count) {
  static const char16_t kCycle[] = u"138\b\b\bzh\b\b";
  frm_main->edt->SetFocus();
  for (int i = 0; i < Count; ++i) {
    const char16_t key = kCycle[static_cast<size_t>(i) % (std::size(kCycle) - 1)];
    if (key == u'\b') {
      InjectKey(VK_BACK, true);
      InjectKey(VK_BACK, false);
    } else {
      InjectText(std::u16string(1, key));
    }
    Application->ProcessMessages();
    UpdateWindow(frm_main->DBgrid->Handle());
    Application->ProcessMessages();
    RunAllIdleWork();
  }
}

// The list's sort on Field and its order, told as the window closes (the book is closed
// there, its records with it).
void TellOrderAtClose(const AnsiString& Field) {
  const TCloseEvent closing = frm_main->OnClose;
  frm_main->OnClose = [closing, Field](TObject* Sender, TCloseAction& Action) {
    TADOQuery* q = frm_main->qry;
    const AnsiString sort = WideToAnsi(q->Sort());
    const int sorted = sort.empty() ? 0 : sort == "[" + Field + "]" ? 1 : sort == "[" + Field + "] DESC" ? 2 : 3;
    const TField* id = q->FieldByName("id");
    const auto rows = static_cast<size_t>(q->RecordCount());
    std::string told = " " + std::to_string(rows) + " " + std::to_string(sorted);
    for (const double h : OrderHash(rows, [&](size_t i) { return q->RecordValue(static_cast<int>(i), id).AsInt64(); }))
      told += " " + std::to_string(static_cast<long>(h));
    ReportToProbe('o', told);
    if (closing) closing(Sender, Action);
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  SetProgramFileName(std::string(argv[1]) + "/callmere");
  const char* backend = std::getenv("BRISQUELL_PROBE_BACKEND");
  PrepareDisplayBackend(backend ? backend : "headless");
  BeginStartUp();
  if (!UseDisplayBackend(backend ? backend : "headless", [](const std::string&) {})) return 3;
  if (argc > 2) AnswerPassword(argv[2]);
  if (!StartProgram()) return 4;
  SetIdleHandler(nullptr);
  frm_main->Show();
  Application->ProcessMessages();
  UpdateWindow(frm_main->DBgrid->Handle());
  // The queue drained: what was painted goes to the display.
  Application->ProcessMessages();
  const bool run = std::getenv("BRISQUELL_PROBE_RUN") != nullptr;
  const char* title = run ? std::getenv("BRISQUELL_PROBE_TITLE") : nullptr;
  std::string place;
  if (run) {
    TDBGridEh* grid = frm_main->DBgrid;
    const TPoint at = grid->ClientToScreen(TPoint(0, 0));
    for (int v : {at.X, at.Y, grid->ClientWidth(), grid->ClientHeight()}) place += " " + std::to_string(v);
    if (TColumnEh* column = title ? grid->ColumnByFieldName(Utf8ToAnsi(title)) : nullptr) {
      const TRect r = grid->CellRect(column->Index() + grid->IndicatorOffset(), 0);
      const TPoint from = grid->ClientToScreen(TPoint(r.Left, r.Top));
      const TPoint to = grid->ClientToScreen(TPoint(r.Right, r.Bottom));
      for (int v : {from.X, from.Y, to.X, to.Y}) place += " " + std::to_string(v);
      CatchSessionEndSignals();
      TellOrderAtClose(Utf8ToAnsi(title));
    }
  }
  if (!ReportToProbe(frm_main->qry->RecordCount() > 0 ? 'r' : '0', place)) return 5;
  if (run) {
    Application->Run();
    DoneVcl();
    FinishProgram();
    EndDisplayBackend();
    return 0;
  }
  if (const char* keys = std::getenv("BRISQUELL_PROBE_KEYS")) {
    TypeKeys(std::atoi(keys));
    // The keys end where they began: the box empty, every row shown.
    if (!ReportToProbe(frm_main->edt->Text().empty() && frm_main->qry->RecordCount() > 0 ? 'k' : '0',
                       " " + std::to_string(HighWaterKB())))
      return 5;
  }
  frm_main->Close();
  DoneVcl();
  FinishProgram();
  EndDisplayBackend();
  return 0;
}

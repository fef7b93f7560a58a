// The session's end (a signal, the display gone) asked for while the application runs, in
// each loop it may be in: every loop ends, modal ones as cancelled, and the main window
// closes once, after they have returned, as the user's close would. Before, a signal
// killed the program where it stood and a lost display ended it inside Xlib: the main
// window's close never ran.
#include "stdctrls_fixture.h"

#include "platform/vcl/dialogs.h"
#include "platform/vcl/menus.h"
#include "platform/win/sessionend.h"

#include <csignal>
#include <functional>

namespace stdtest {
namespace {

class SessionEnd : public StdTest {
 public:  // the cases' steps are made outside the test's body
  void SetUp() override {
    StdTest::SetUp();
    MakeMain();
  }
  // The next case's program: a fresh application, no end asked.
  void Fresh() {
    testsupport::EndHeadlessFramework();
    ResetSessionEnd();
    ASSERT_TRUE(testsupport::StartHeadlessFramework());
    MakeMain();
  }
  void MakeMain() {
    closes_ = 0;
    main_ = NewForm(20, 20, 500, 400);
    Application->SetMainForm(main_);
    main_->OnClose = [this](TObject*, TCloseAction&) {
      ++closes_;
      closedWithModal_ = Application->ModalLevel();
      closedEnabled_ = IsWindowEnabled(main_->Handle()) != 0;
      if (onClose_) onClose_();
    };
  }
  void TearDown() override {
    ResetSessionEnd();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    StdTest::TearDown();
  }
  // The application runs until its loop ends; each step runs when a loop has nothing to do.
  void Run(std::vector<std::function<void()>> Steps) {
    Script(std::move(Steps));
    Application->Run();
    SetIdleHandler(nullptr);
  }
  // A button on the main window whose click runs Action, and the step that clicks it.
  std::function<void()> ClickRunning(std::function<void()> Action) {
    auto* button = Add<TButton>(main_, 10, 10, 75, 25);
    button->OnClick = [Action](TObject*) { Action(); };
    return [button] { Click(CentreOf(button)); };
  }

  TForm* main_ = nullptr;
  int closes_ = 0, closedWithModal_ = -1;
  bool closedEnabled_ = false;
  std::function<void()> onClose_;
};

// Each loop the end may find the program in; Answer: what the loop answered.
TEST_F(SessionEnd, EndsEveryLoopAndClosesTheMainWindowOnceAfterThem) {
  struct TWay {
    const char* Name;
    // The steps, given where the loop's answer goes.
    std::function<std::vector<std::function<void()>>(SessionEnd* T, int* Answer)> Arrange;
    int Answer;
  };
  const auto request = [] { RequestSessionEnd(); };
  const TWay ways[] = {
      {"idle", [request](SessionEnd*, int*) -> std::vector<std::function<void()>> { return {request}; }, -1},
      {"idle, by the signal itself",
       [](SessionEnd*, int*) -> std::vector<std::function<void()>> {
         CatchSessionEndSignals();
         return {[] { std::raise(SIGTERM); }};
       },
       -1},
      {"a modal form",
       [request](SessionEnd* T, int* Answer) -> std::vector<std::function<void()>> {
         return {T->ClickRunning([Answer] {
                   TOwned<TForm> dialog(NewForm(60, 60, 200, 100));
                   *Answer = dialog->ShowModal();
                 }),
                 request};
       },
       mrCancel},
      {"a message box with OK and Cancel",
       [request](SessionEnd* T, int* Answer) -> std::vector<std::function<void()>> {
         return {T->ClickRunning([Answer] { *Answer = StandardMessageBox("?", "", MB_OKCANCEL); }), request};
       },
       IDCANCEL},
      {"a message box with Yes and No",
       [request](SessionEnd* T, int* Answer) -> std::vector<std::function<void()>> {
         return {T->ClickRunning([Answer] { *Answer = StandardMessageBox("?", "", MB_YESNO); }), request};
       },
       IDCANCEL},
      {"a message box over a modal form",
       [request](SessionEnd* T, int* Answer) -> std::vector<std::function<void()>> {
         return {T->ClickRunning([Answer] {
                   TOwned<TForm> dialog(NewForm(60, 60, 200, 100));
                   auto* button = Add<TButton>(dialog.get(), 10, 10, 75, 25);
                   button->OnClick = [Answer](TObject*) { *Answer = StandardMessageBox("?", "", MB_OKCANCEL); };
                   dialog->OnShow = [button](TObject*) { PostMessageA(button->Handle(), BM_CLICK, 0, 0); };
                   // The dialog opened after the box was ended: answered at once.
                   if (dialog->ShowModal() != mrCancel) *Answer = -2;
                 }),
                 request};
       },
       IDCANCEL},
      {"a popup menu",
       [request](SessionEnd* T, int* Answer) -> std::
                                                 vector<std::function<void()>> {
                                                   auto* menu = new TPopupMenu(T->main_);
                                                   menu->Items()->Add(
                                                       NewItem("A", 0, false, true, TNotifyEvent(), 0, "A"));
                                                   return {T->ClickRunning([menu, Answer] {
                                                             menu->Popup(100, 100);
                                                             *Answer = 0;
                                                           }),
                                                           request};
                                                 },
       0},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    ASSERT_NO_FATAL_FAILURE(Fresh());
    int answer = -1;
    main_->Show();
    Run(way.Arrange(this, &answer));
    EXPECT_EQ(answer, way.Answer);
    EXPECT_EQ(closes_, 1);
    EXPECT_EQ(closedWithModal_, 0) << "the main window closed inside a modal loop";
    EXPECT_TRUE(closedEnabled_);
    EXPECT_TRUE(Application->Terminated());
  }
}

// Asked again while the main window closes (a second signal), or asked while the user's
// close runs: the main window closes once all the same, and what the close still shows
// is answered at once, never waited for.
TEST_F(SessionEnd, ASecondEndOrAnEndDuringTheUsersCloseClosesOnce) {
  for (const bool byUser : {false, true}) {
    SCOPED_TRACE(byUser ? "during the user's close" : "a second end");
    ASSERT_NO_FATAL_FAILURE(Fresh());
    int shown = 0, answer = -1;
    onClose_ = [&] {
      RequestSessionEnd();
      TOwned<TForm> box(NewForm(60, 60, 200, 100));
      box->OnShow = [&](TObject*) { ++shown; };
      answer = box->ShowModal();
    };
    main_->Show();
    Run({byUser ? std::function<void()>([this] { main_->Close(); }) : [] { RequestSessionEnd(); }});
    EXPECT_EQ(closes_, 1);
    EXPECT_EQ(shown, 0) << "a window waited for a user at the end";
    EXPECT_EQ(answer, mrCancel);
    onClose_ = nullptr;
  }
}

}  // namespace
}  // namespace stdtest

// Subclassing a form's window with the window-procedure component, the theme manager,
// and WM_PRINTCLIENT with the device context's state kept.
#include "auxlibs/vx/vxclass.h"
#include "auxlibs/vx/vxhtmlentities.h"
#include "auxlibs/vx/vxprintclient.h"
#include "auxlibs/vx/vxwndproc.h"
#include "platform/core/owned.h"
#include "vx_fixture.h"

#include <cstring>

namespace {

using vxtest::VxTest;

// Sees the window's messages before the form does.
class TSpyHook : public TVxWndProcComponent {
  BRI_CLASS(TSpyHook, TVxWndProcComponent)
 public:
  explicit TSpyHook(TComponent* AOwner) : TVxWndProcComponent(AOwner) {}
  // Answers true for one message only, WM_USER + 7, and records all it is shown, so a test can
  // tell a message that was consumed from one that was merely seen.
  bool ApplicationHook(TMessage& Message) override {
    AppSeen.push_back(Message.Msg);
    return Message.Msg == WM_USER + 7;
  }
  std::vector<UINT> Seen, AppSeen;

 protected:
  // Records before calling the inherited procedure, so a message that is swallowed there, or that
  // ends the hook, is still in Seen.
  void WindowProcedure(TMessage& Message) override {
    Seen.push_back(Message.Msg);
    TVxWndProcComponent::WindowProcedure(Message);
  }
};

class VxWndProc : public VxTest {
 protected:
  // SendMessageA returns only after the window has handled the text, so the caption and Seen can
  // be checked on the next line.
  static void SetText(HWND h, const char* text) { SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }
};

TEST_F(VxWndProc, AComponentWithoutAWindowNeverInstalls) {
  TOwned<TSpyHook> lone(new TSpyHook(nullptr));
  EXPECT_FALSE(lone->HookedWindow());
  EXPECT_FALSE(lone->InstallHook());
  TForm* mdi = NewForm();
  mdi->SetFormStyle(fsMDIForm);
  auto* hook = new TSpyHook(mdi);
  EXPECT_EQ(hook->MDIKind(), 2);
  EXPECT_FALSE(hook->InstallHook()) << "the MDI client window comes with the form's window";
  // The frame is the form's own window, so the hook no longer depends on the client window and the
  // same component now installs.
  hook->SetHookMDIFrame(true);
  EXPECT_TRUE(hook->InstallHook());
}

TEST_F(VxWndProc, AnMDIParentsClientWindowIsHookedUnlessTheFrameIsAsked) {
  TForm* mdi = NewForm();
  mdi->SetFormStyle(fsMDIForm);
  mdi->HandleNeeded();
  auto* hook = new TSpyHook(mdi);
  ASSERT_NE(mdi->ClientHandle(), nullptr);
  EXPECT_EQ(hook->HookedWindow(), mdi->ClientHandle());
  ASSERT_TRUE(hook->InstallHook());
  // A plain query to the client window. The text that follows goes to the frame, and the exact
  // comparison of Seen proves that it did not pass through the hook.
  SendMessageA(mdi->ClientHandle(), WM_MDIGETACTIVE, 0, 0);
  SetText(mdi->Handle(), "frame");
  EXPECT_EQ(hook->Seen, (std::vector<UINT>{WM_MDIGETACTIVE})) << "the client's messages, not the frame's";
  hook->RemoveHook();
  hook->SetHookMDIFrame(true);
  EXPECT_EQ(hook->HookedWindow(), mdi->Handle());
}

TEST_F(VxWndProc, TheHookSeesTheFormsMessagesFirstAndSwallowsThemAfterDestroy) {
  TForm* form = NewForm();
  auto* hook = new TSpyHook(form);
  EXPECT_EQ(hook->MDIKind(), 0);
  ASSERT_TRUE(hook->InstallHook());
  EXPECT_FALSE(hook->InstallHook()) << "installed already";
  const HWND h = form->Handle();
  SetText(h, "first");
  EXPECT_EQ(form->Caption(), "first");
  EXPECT_EQ(hook->Seen, (std::vector<UINT>{WM_SETTEXT}));

  // The message is sent by hand and the window itself is not destroyed, so its handle stays usable
  // and the hook's behaviour after WM_DESTROY can be tried with further texts.
  SendMessageA(h, WM_DESTROY, 0, 0);
  EXPECT_TRUE(hook->Destroying());
  SetText(h, "second");
  EXPECT_EQ(form->Caption(), "first") << "swallowed after WM_DESTROY";
  hook->RemoveHook();
  SetText(h, "third");
  EXPECT_EQ(form->Caption(), "third");
  EXPECT_EQ(hook->Seen.back(), static_cast<UINT>(WM_SETTEXT)) << "seen before the removal only";
  // The first text, WM_DESTROY and the swallowed second text; the third came after RemoveHook.
  EXPECT_EQ(hook->Seen.size(), 3u);

  // Loaded installs, as for a component read from a form resource.
  hook->Loaded();
  EXPECT_TRUE(hook->Installed());
  hook->Deactivate();
  EXPECT_FALSE(hook->Installed());
}

TEST_F(VxWndProc, TheWindowEndsThroughTheFrameworkWhileHooked) {
  TForm* form = NewForm();
  auto* hook = new TSpyHook(form);
  ASSERT_TRUE(hook->InstallHook());
  // A real destruction, unlike the hand-sent WM_DESTROY of the test before. Though the hook
  // swallows messages after WM_DESTROY, WM_NCDESTROY has to get through, or the form would keep a
  // handle to a window that is gone.
  DestroyWindow(form->Handle());
  EXPECT_FALSE(form->HandleAllocated()) << "WM_NCDESTROY reached the form";
  EXPECT_FALSE(hook->Installed());
  // Seen is read while the form still exists, since the form owns the hook.
  EXPECT_EQ(hook->Seen.front(), static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(hook->Seen.back(), static_cast<UINT>(WM_NCDESTROY));
  form->Free();
}

TEST_F(VxWndProc, AnMDIChildLetsGoAtDestroy) {
  TForm* frame = NewForm();
  frame->SetFormStyle(fsMDIForm);
  frame->HandleNeeded();
  Application->SetMainForm(frame);
  // Runs on every way out, including an ASSERT that leaves the test early, so the application
  // never keeps this frame as its main form for the next test.
  auto forget = Finally([] { Application->SetMainForm(nullptr); });
  TForm* form = NewForm();
  form->SetFormStyle(fsMDIChild);
  auto* hook = new TSpyHook(form);
  EXPECT_EQ(hook->MDIKind(), 1);
  ASSERT_TRUE(hook->InstallHook());
  const HWND h = form->Handle();
  // On a plain form the hook stays installed after this message and swallows what follows. On an
  // MDI child it removes itself instead, so the text sent next reaches the form.
  SendMessageA(h, WM_DESTROY, 0, 0);
  EXPECT_FALSE(hook->Installed()) << "the previous procedure is back before the next message";
  SetText(h, "after");
  EXPECT_EQ(form->Caption(), "after");
}

TEST_F(VxWndProc, TheApplicationHookConsumesWhatItAnswers) {
  TForm* form = NewForm();
  auto* hook = new TSpyHook(form);
  // Asked for before InstallHook, which then hooks the application along with the window;
  // RemoveHook takes both away.
  hook->SetHookApplication(true);
  ASSERT_TRUE(hook->InstallHook());
  EXPECT_TRUE(hook->ApplicationHooked());
  SendMessageA(Application->Handle(), WM_USER + 7, 0, 0);
  EXPECT_EQ(hook->AppSeen, (std::vector<UINT>{WM_USER + 7}));
  hook->RemoveHook();
  EXPECT_FALSE(hook->ApplicationHooked());
  SendMessageA(Application->Handle(), WM_USER + 7, 0, 0);
  EXPECT_EQ(hook->AppSeen.size(), 1u);
}

TEST_F(VxWndProc, AThemeManagerOnAFormPassesEveryMessageOn) {
  // Themes are switched on, then the library is bound, then the component classes are set up. The
  // fixture's TearDown undoes these steps in the opposite order.
  SetThemesEnabled(true);
  BindUxThemeLibrary();
  VxClassInit();
  TForm* form = NewForm();
  auto* manager = new TVxXPThemeManager(form);
  ASSERT_TRUE(manager->InstallHook());
  SetText(form->Handle(), "still heard");
  EXPECT_EQ(form->Caption(), "still heard");
  // A theme change re-applies theme use: off, then on again.
  SetThemeAppProperties(0);
  // With the properties at 0 beforehand, the two flags found afterwards can only have been set by
  // the handling of this message. The web content flag is not among them; TearDown restores it.
  SendMessageA(form->Handle(), WM_THEMECHANGED, 0, 0);
  EXPECT_TRUE(VxApplication->ThemesInUse());
  EXPECT_EQ(GetThemeAppProperties(), STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS);

  // The global theme manager has no owner and so never installs.
  StartVxThemeManager();
  EXPECT_FALSE(VxThemeManager->InstallHook());
  FinishVxThemeManager();
  EXPECT_FALSE(VxThemeManager);
}

// ---------------------------------------------------------------------------------

// Leaves its own state on the device context it paints, and may raise.
class TMessyControl : public TCustomControl {
  BRI_CLASS(TMessyControl, TCustomControl)
 public:
  explicit TMessyControl(TComponent* AOwner) : TCustomControl(AOwner) {}
  bool Raise = false;

 protected:
  // Changes the window origin, the text colour and the selected brush, the three things TDCState
  // compares. The exception comes last, so the context is already altered when it leaves.
  void Paint() override {
    HDC dc = Canvas()->Handle();
    SetWindowOrgEx(dc, 7, 9, nullptr);
    SetTextColor(dc, RGB(1, 2, 3));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    if (Raise) throw Exception("paint failed");
  }
};

struct TDCState {
  POINT Origin;
  COLORREF Text;
  HGDIOBJ Brush;
  // The brush is compared by handle, which suffices because a stock object keeps the same handle.
  bool operator==(const TDCState& o) const {
    return Origin.X == o.Origin.X && Origin.Y == o.Origin.Y && Text == o.Text && Brush == o.Brush;
  }
};

TDCState StateOf(HDC dc) {
  TDCState s{};
  GetWindowOrgEx(dc, &s.Origin);
  s.Text = GetTextColor(dc);
  s.Brush = GetCurrentObject(dc, OBJ_BRUSH);
  return s;
}

class VxPrintClient : public VxTest {
 protected:
  void SetUp() override {
    VxTest::SetUp();
    form = NewForm();
    control = new TMessyControl(form);
    control->SetParent(form);
    control->SetBounds(0, 0, 40, 30);
    ShowActive(form);
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(GetDC(nullptr), 40, 30);
    // The bitmap selected before is kept because TearDown must select it again: a bitmap cannot be
    // deleted properly while a context holds it.
    old = SelectObject(dc, bitmap);
    // Collects what the paint handler raises, so that a test can check the text. The handler
    // captures this fixture, and the base TearDown clears it before the fixture goes.
    Application->OnException = [this](TObject*, Exception* e) { reported.push_back(e->Message()); };
  }
  void TearDown() override {
    // Called for every test, also when the replacement was never started or the test has finished
    // it already, so it must bear being called twice.
    FinishVxPrintClient();
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    VxTest::TearDown();
  }
  // Sends the context in WPARAM, as WM_PRINTCLIENT requires, and returns its state after the
  // handler has run, for comparison with a state taken earlier.
  TDCState Print() {
    SendMessageA(control->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    return StateOf(dc);
  }
  TForm* form = nullptr;
  TMessyControl* control = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  std::vector<AnsiString> reported;
};

TEST_F(VxPrintClient, PrintingTheClientAreaLeavesTheContextAsItWas) {
  const TDCState before = StateOf(dc);
  StartVxPrintClient();
  EXPECT_EQ(Print(), before);
  control->Raise = true;
  EXPECT_EQ(Print(), before) << "also when the handler raises";
  EXPECT_EQ(reported, (std::vector<AnsiString>{"paint failed"}));

  // Without the replacement a handler that raises leaves its state on the context.
  FinishVxPrintClient();
  // Raise is still true from above, so the paint handler changes the context and then leaves by
  // the exception.
  EXPECT_FALSE(Print() == before);
}

TEST_F(VxPrintClient, AClassWithoutTheEntryIsLeftAlone) {
  TMessageHandlerProc saved = SavedPrintClientHandler;
  TDynamicTable empty;
  PatchPrintClientHandler(empty);
  RestorePrintClientHandler(empty);
  EXPECT_TRUE(empty.Handlers.empty());
  EXPECT_EQ(SavedPrintClientHandler, saved);
  // A table that has an entry, but for another message. Its null handler must stay null, which
  // shows that patching looks for the message and does not just take the first slot.
  TDynamicTable other{{WM_PAINT}, {nullptr}};
  PatchPrintClientHandler(other);
  EXPECT_EQ(other.Handlers[0], nullptr);
}

TEST(VxHtmlEntities, TheTableRunsFromNbspToUcirc) {
  EXPECT_STREQ(VxHtmlEntities[0].Name, "nbsp");
  EXPECT_STREQ(VxHtmlEntities[0].Text, " ");
  EXPECT_STREQ(VxHtmlEntities[5].Name, "iexcl");
  // Read as unsigned because plain char may be signed, in which case 161 would compare as -95.
  EXPECT_EQ(static_cast<unsigned char>(VxHtmlEntities[5].Text[0]), 161);
  EXPECT_STREQ(VxHtmlEntities[kVxHtmlEntityCount - 1].Name, "ucirc");
  EXPECT_EQ(static_cast<unsigned char>(VxHtmlEntities[kVxHtmlEntityCount - 1].Text[0]), 251);
}

}  // namespace

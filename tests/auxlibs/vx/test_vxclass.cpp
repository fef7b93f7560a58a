// The application object: the timer pool on the hand-driven clock, global timers and
// their slots, theme use with and without a visual style, the instance check and the
// log file name.
#include "auxlibs/vx/vxclass.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "vx_fixture.h"

#include <memory>

namespace {

using vxtest::VxTest;

class VxTimers : public VxTest {
 protected:
  void SetUp() override {
    VxTest::SetUp();
    // Creates VxApplication and its timer pool, after the base set-up has prepared the platform.
    VxClassInit();
  }
  // Milliseconds since the test's start, for firing times.
  DWORD Elapsed() const { return GetTickCount() - start_; }
  // Called before timers are made, so the recorded times count from their creation.
  void StartClock() { start_ = GetTickCount(); }
  DWORD start_ = 0;
};

TEST_F(VxTimers, GlobalTimersFireOnThePoolsTicks) {
  std::vector<DWORD> a, b, c;
  StartClock();
  // The flags after the interval choose a global timer, served by the shared pool, and whether it
  // starts enabled.
  TOwned<TVxTimer> t120(new TVxTimer(120, true, true, [&](TObject*) { a.push_back(Elapsed()); }));
  TOwned<TVxTimer> t700(new TVxTimer(700, true, true, [&](TObject*) { b.push_back(Elapsed()); }));
  TOwned<TVxTimer> off(new TVxTimer(100, true, false, [&](TObject*) { c.push_back(Elapsed()); }));
  EXPECT_EQ(t120->Ident(), kGlobalTimerBase + 1);
  EXPECT_EQ(t700->Ident(), kGlobalTimerBase + 2);
  TVxTimerPool* pool = VxApplication->TimerPool();
  EXPECT_EQ(pool->MinInterval(), 50);
  EXPECT_TRUE(pool->Active());
  EXPECT_TRUE(pool->WindowHandle()) << "one hidden window serves them all";
  // At a tick of 50, the interval of 150 fires nine times up to 1350, and 700 fires twice, the
  // second time exactly at the end.
  RunFor(1400);
  EXPECT_EQ(a, (std::vector<DWORD>{150, 300, 450, 600, 750, 900, 1050, 1200, 1350})) << "120 is rounded up to 150";
  EXPECT_EQ(b, (std::vector<DWORD>{700, 1400}));
  EXPECT_TRUE(c.empty()) << "a timer made disabled does not fire";

  // A non-multiple of the tick leaves a running item's interval as it was.
  TVxTimerItem* item = VxApplication->FindTimerItem(t700->Ident());
  t700->ChangeInterval(120);
  // Creation rounds 120 up, but a change to 120 on a running item is dropped. 200 is a multiple of
  // 50 and is taken.
  EXPECT_EQ(item->Interval(), 700);
  t700->ChangeInterval(200);
  EXPECT_EQ(item->Interval(), 200);

  t120.reset();
  t700.reset();
  // The disabled timer holds an item in the pool as well, so it too must go before the pool is
  // empty and stops.
  off.reset();
  EXPECT_EQ(pool->Count(), 0);
  EXPECT_FALSE(pool->Active()) << "the window timer stops with the last item";
}

TEST_F(VxTimers, TwoHundredFiftySlotsAndTheLowestFreeOneIsReused) {
  std::vector<TOwned<TVxTimer>> timers;
  // Disabled timers take slots like enabled ones, so the pool can be filled without anything
  // firing.
  for (int i = 0; i < kGlobalTimerSlots; ++i) timers.emplace_back(new TVxTimer(50, true, false, nullptr));
  EXPECT_EQ(timers.back()->Ident(), kGlobalTimerBase + kGlobalTimerSlots);
  try {
    // The constructor raises, so the destructor never runs. The count checked below shows that
    // nothing was left half-registered.
    TVxTimer extra(50, true, false, nullptr);
    FAIL();
  } catch (EOutOfResources& e) {
    EXPECT_EQ(e.Message(), "Not enough timers available");
  }
  EXPECT_EQ(VxApplication->TimerPool()->Count(), kGlobalTimerSlots) << "the failed timer took no slot";
  timers[7].reset();
  // Index 3 had the identifier base + 4, since identifiers start at base + 1. Of the free slots it
  // is the lower, so the next timer gets it.
  timers[3].reset();
  EXPECT_EQ(VxApplication->TimerPool()->Count(), kGlobalTimerSlots - 2);
  TOwned<TVxTimer> again(new TVxTimer(50, true, false, nullptr));
  EXPECT_EQ(again->Ident(), kGlobalTimerBase + 4);
  VxApplication->RemoveGlobalTimer(kGlobalTimerBase);  // not a global identifier: ignored
  EXPECT_EQ(VxApplication->TimerPool()->Count(), kGlobalTimerSlots - 1);
}

TEST_F(VxTimers, CallLimitsCountersAndThePoolsOwnEvent) {
  // A pool apart from the application's, with its own tick of 50, so items can be added under
  // identifiers chosen here.
  TOwned<TVxTimerPool> pool(new TVxTimerPool(nullptr, 50));
  std::vector<std::pair<Word, int>> fired;
  pool->OnTimer = [&](TObject* sender, Word ident, int counter) {
    EXPECT_EQ(sender, pool.get());
    fired.emplace_back(ident, counter);
  };
  // The result is the item's index. With no handler of its own, the item's firings go to the
  // pool's OnTimer.
  EXPECT_EQ(pool->AddTimer(7, 100, nullptr), 0);
  TVxTimerItem* item = pool->FindItem(7);
  ASSERT_TRUE(item);
  // An interval of 100 on a tick of 50 makes two ticks for each firing.
  EXPECT_EQ(item->TicksPerFiring(), 2);
  item->SetCallLimit(3);
  // Time enough for ten firings, but the limit stops the item after three and disables it.
  RunFor(1000);
  EXPECT_EQ(fired, (std::vector<std::pair<Word, int>>{{7, 1}, {7, 2}, {7, 3}}));
  EXPECT_FALSE(item->Enabled());
  item->ChangeEnabled(true);
  EXPECT_EQ(item->Counter(), 0) << "enabling again resets the counter";
  RunFor(1000);
  // With the counter back at 0 the limit allows three more firings, six in total.
  EXPECT_EQ(fired.size(), 6u);
  item->SetCallLimit(0);
  item->ChangeEnabled(true);
  EXPECT_FALSE(item->Enabled()) << "a call limit of 0 keeps it off";

  item->ChangeInterval(120);
  EXPECT_EQ(item->Interval(), 100);
  try {
    // An identifier may be used once in a pool. The number in the message is the identifier, not a
    // list position.
    pool->AddTimer(7, 100, nullptr);
    FAIL();
  } catch (Exception& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (7)");
  }
  // 120 is no multiple of 50 and 30 is below the tick. The pool itself refuses such intervals,
  // while TVxTimer rounds 120 up before adding.
  for (Word bad : {Word(120), Word(30)}) {
    try {
      pool->AddTimer(8, bad, nullptr);
      FAIL() << bad;
    } catch (Exception& e) {
      EXPECT_EQ(e.Message(), "Interval not compatible with MinInterval property!");
    }
  }
  pool->SetMinInterval(10);
  EXPECT_EQ(pool->MinInterval(), 50) << "set only while read from a form resource";
  TList list;
  try {
    // The list is valid here, so the missing owner alone must be enough to refuse the item.
    TVxTimerItem orphan(nullptr, 1, &list);
    FAIL();
  } catch (EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "TVxTimerItem: Invalid Owner or List");
  }
}

TEST_F(VxTimers, AHandlerThatRaisesIsReportedAndThePoolGoesOn) {
  std::vector<AnsiString> reported;
  // An exception from a timer handler ends up here and must not escape into the pump.
  Application->OnException = [&](TObject*, Exception* e) { reported.push_back(e->Message()); };
  int calls = 0;
  TOwned<TVxTimer> t(new TVxTimer(50, true, true, [&](TObject*) {
    ++calls;
    throw Exception("boom");
  }));
  // Three ticks of 50. The handler raises each time, yet neither the timer nor the pool is
  // switched off.
  RunFor(150);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(reported, (std::vector<AnsiString>{"boom", "boom", "boom"}));
}

TEST_F(VxTimers, ALocalTimerOwnsAFrameworkTimer) {
  std::vector<DWORD> fired;
  StartClock();
  TOwned<TVxTimer> t(new TVxTimer(120, false, true, [&](TObject*) { fired.push_back(Elapsed()); }));
  // A local timer takes no slot in the pool and so has no identifier.
  EXPECT_EQ(t->Ident(), 0);
  // Small steps, 250 milliseconds in all, so each firing is recorded at its due time; one long
  // jump would show a single later time.
  for (int i = 0; i < 25; ++i) {
    AdvanceClock(10);
    Pump();
  }
  EXPECT_EQ(fired, (std::vector<DWORD>{120, 240})) << "its own period, not the pool's";
  EXPECT_EQ(VxApplication->TimerPool()->Count(), 0);
}

// ---------------------------------------------------------------------------------

// Records the theme messages a control or form sees.
template <class Base>
class TThemeSpyOf : public Base {
 public:
  explicit TThemeSpyOf(TComponent* AOwner) : Base(AOwner) {}
  void Dispatch(TMessage& Message) override {
    // Notes the system's message and the library's own in order of arrival, then passes each
    // message on to the base class as usual.
    if (Message.Msg == WM_THEMECHANGED || Message.Msg == VXM_THEMECHANGED) Heard.push_back(Message.Msg);
    Base::Dispatch(Message);
  }
  std::vector<UINT> Heard;
};
using TThemeSpy = TThemeSpyOf<TCustomControl>;
using TSpyForm = TThemeSpyOf<TForm>;

// A form with a control inside a control. The two depths tell a broadcast to the form's direct
// children from a walk through all controls.
class VxThemes : public VxTest {
 protected:
  void SetUp() override {
    VxTest::SetUp();
    // Owned by Application, and the controls by the form, so the tests do not delete them.
    form = new TSpyForm(Application);
    form->SetBounds(100, 100, 300, 200);
    outer = new TThemeSpy(form);
    outer->SetParent(form);
    outer->SetBounds(10, 10, 200, 100);
    inner = new TThemeSpy(form);
    inner->SetParent(outer);
    inner->SetBounds(5, 5, 50, 50);
    // Theme changes are announced to visible forms only, so the form has to be showing.
    ShowActive(form);
  }
  void Start(bool VisualStyle) {
    // The style and the library binding are settled first, so the application object is created
    // with both already in place.
    SetThemesEnabled(VisualStyle);
    BindUxThemeLibrary();
    VxClassInit();
    // Comes last, so that messages sent during the start do not count.
    Clear();
  }
  void Clear() {
    form->Heard.clear();
    outer->Heard.clear();
    inner->Heard.clear();
  }
  TSpyForm* form = nullptr;
  TThemeSpy* outer = nullptr;
  TThemeSpy* inner = nullptr;
};

TEST_F(VxThemes, SwitchingWithAVisualStyleTellsEveryVisibleForm) {
  Start(true);
  EXPECT_TRUE(VxApplication->ThemesAvailable());
  EXPECT_TRUE(VxApplication->ThemesInUse());
  VxApplication->SetThemeUse(false);
  EXPECT_FALSE(VxApplication->ThemesInUse());
  // Switching off clears the program's theme properties; the system's style stays active, as
  // IsThemeActive below confirms.
  EXPECT_EQ(GetThemeAppProperties(), 0u);
  EXPECT_FALSE(ThemesEnabled()) << "the program's controls draw the classic look";
  EXPECT_TRUE(IsThemeActive());
  EXPECT_EQ(outer->Heard, (std::vector<UINT>{VXM_THEMECHANGED, WM_THEMECHANGED}))
      << "the library's broadcast to the form's children, then the walk";
  // This control sits inside outer, so the broadcast to the form's direct children does not reach
  // it and it hears only the walk.
  EXPECT_EQ(inner->Heard, (std::vector<UINT>{WM_THEMECHANGED}));
  EXPECT_EQ(form->Heard, (std::vector<UINT>{WM_THEMECHANGED}));

  Clear();
  VxApplication->SetThemeUse(true);
  EXPECT_TRUE(VxApplication->ThemesInUse());
  EXPECT_EQ(GetThemeAppProperties(), STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS);
  EXPECT_TRUE(ThemesEnabled());
  EXPECT_EQ(form->Heard.size(), 1u);

  // Library-only switching leaves the program's theme properties and the forms alone.
  Clear();
  // From here on a switch concerns the library's controls alone: they still get the message from
  // the walk, while the form gets none.
  VxApplication->SetLibraryThemesOnly(true);
  VxApplication->SetThemeUse(false);
  EXPECT_EQ(GetThemeAppProperties(), STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS);
  EXPECT_TRUE(form->Heard.empty());
  EXPECT_EQ(inner->Heard, (std::vector<UINT>{WM_THEMECHANGED}));

  // Hidden forms hear nothing.
  Clear();
  form->Hide();
  VxApplication->SetThemeUse(true);
  EXPECT_TRUE(outer->Heard.empty());
}

TEST_F(VxThemes, WithoutAVisualStyleOrTheLibraryThemesCannotBeSwitchedOn) {
  Start(false);
  EXPECT_FALSE(VxApplication->ThemesAvailable());
  EXPECT_FALSE(VxApplication->ThemesInUse());
  // Neither refreshing nor asking for themes may turn them on while no visual style is active, and
  // no message may go out.
  VxApplication->RefreshThemeUse();
  VxApplication->SetThemeUse(true);
  EXPECT_FALSE(VxApplication->ThemesInUse());
  EXPECT_TRUE(form->Heard.empty());
  EXPECT_TRUE(outer->Heard.empty());

  // The application object is taken down before the library disappears, because Start binds and
  // creates everything again.
  VxClassDone();
  UnregisterModule("UxTheme.dll");
  Start(true);
  EXPECT_FALSE(ThemeLibraryLoaded);
  // Switches both ways, so the second call is not skipped as a request for the value already set.
  VxApplication->SetThemeUse(false);
  VxApplication->SetThemeUse(true);
  EXPECT_FALSE(VxApplication->ThemesInUse()) << "a missing library leaves theme use off";
  EXPECT_TRUE(form->Heard.empty()) << "and sends nothing";
  EXPECT_TRUE(outer->Heard.empty());
  EXPECT_TRUE(ThemesEnabled()) << "the program's theme properties are untouched";
}

// ---------------------------------------------------------------------------------

TEST_F(VxTest, TheApplicationObjectsSettings) {
  VxClassInit();
  EXPECT_EQ(VxApplication->Options(), 0x36);
  EXPECT_EQ(VxApplication->LogPathKind(), ppProgram);
  EXPECT_EQ(VxApplication->LogMaxSize(), 0xFFFFFFFFu);
  // By default the log takes the program's file name with the extension .LOG and lies in the
  // program's directory.
  EXPECT_EQ(VxApplication->LogFileName(), AppDirectory() + ChangeFileExt(ExtractFileName(ParamStr0()), ".LOG"));
  EXPECT_GT(VxApplication->PerformanceFrequency(), 0);
  EXPECT_FALSE(VxApplication->IniCtrl()->Owner());
  // A fixed path adds no directory, so the name comes back as given, with .LOG added only when it
  // has no extension.
  VxApplication->SetLogPathKind(ppFixed);
  VxApplication->SetLogFileName("trace");
  EXPECT_EQ(VxApplication->LogFileName(), "trace.LOG");
  VxApplication->SetLogFileName("run.txt");
  EXPECT_EQ(VxApplication->LogFileName(), "run.txt");

  HBITMAP checks = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECKBOXES));
  BITMAP bm{};
  // The size is copied into bm, so the bitmap can be deleted before the values are used.
  GetObjectA(checks, sizeof bm, &bm);
  DeleteObject(checks);
  // The system bitmap is a sheet of check boxes, four across and three down, so one box is a
  // quarter of its width and a third of its height.
  EXPECT_EQ(VxApplication->CheckWidth(), bm.bmWidth / 4);
  EXPECT_EQ(VxApplication->CheckHeight(), bm.bmHeight / 3);
  EXPECT_GT(VxApplication->CheckWidth(), 0);

  // A second object of the same program file finds the instance mutex held.
  TOwned<TVxApplication> second(new TVxApplication(Application));
  // The first object still holds the mutex, so a second one in the same process is enough to play
  // a second instance.
  EXPECT_TRUE(second->PrevInstance());
  EXPECT_FALSE(second->Owner()) << "made without an owner whatever is given";
}

}  // namespace

// The contact book on a real X server, used as its users use it: the pointer and the keys
// come from the X server (XTEST), through the desktop back end into the window manager.
// CTest runs these with and without a window manager.
#include "xvfb_fixture.h"

#include <algorithm>
#include <memory>

namespace apptest {
namespace {

// Brightness of a 0xAARRGGBB pixel.
int Luma(uint32_t p) { return (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000; }

class DesktopXvfb : public XvfbTest {
 protected:
  // The X window of the main window (the one with our caption).
  static unsigned long MainXWindow() { return XWindowOf(SdlBackend().SdlWindow(frm_main->Handle())); }
  // The bounds the book saved for its window.
  TRect SavedBounds() {
    TIniFile ini(IniFile());
    return TRect(ini.ReadInteger("Book", "Left", 0), ini.ReadInteger("Book", "Top", 0),
                 ini.ReadInteger("Book", "Left", 0) + ini.ReadInteger("Book", "Width", 0),
                 ini.ReadInteger("Book", "Top", 0) + ini.ReadInteger("Book", "Height", 0));
  }
};

TEST_F(DesktopXvfb, GroupBoxOpensWithAClickAndTakesTheClickedItem) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  WaitShown();
  TRzComboBox* cb = frm_main->cb_group;
  ASSERT_EQ(cb->Items()->Count(), 4);
  ClickAt(CentreOnScreen(cb));
  ASSERT_TRUE(PumpUntil([&] { return cb->DroppedDown(); }, 5000)) << "a click opens the list";
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(cb->Handle(), &info));
  ASSERT_TRUE(IsWindowVisible(info.hwndList));
  RECT list;
  GetWindowRect(info.hwndList, &list);
  // The second row: the first group after "全部" (rows of 21 pixels under a 1-pixel border).
  const AnsiString second = cb->Items()->Strings(1);
  ClickAt(TPoint(list.Left + 20, list.Top + 1 + 21 + 10));
  ASSERT_TRUE(PumpUntil([&] { return !cb->DroppedDown(); }, 5000)) << "a click on an item closes the list";
  EXPECT_EQ(cb->ItemIndex(), 1);
  EXPECT_EQ(cb->Text(), second);
  EXPECT_EQ(Names().size(), 1u) << "the result shows the chosen group";

  // The box keeps the keyboard and the wheel: a wheel notch down and an arrow key up.
  EXPECT_EQ(XFocusWindow(), MainXWindow()) << "the list gave the keyboard back";
  ASSERT_TRUE(XPointerTo(CentreOnScreen(cb).X, CentreOnScreen(cb).Y));
  XButton(5, true);
  XButton(5, false);
  EXPECT_TRUE(PumpUntil([&] { return cb->ItemIndex() == 2; }, 5000)) << "the wheel moves to the next group";
  PressKey("Up");
  EXPECT_TRUE(PumpUntil([&] { return cb->ItemIndex() == 1; }, 5000));
  EXPECT_EQ(cb->Text(), second);
}

TEST_F(DesktopXvfb, KeysStillReachTheSearchBoxAfterAHint) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  WaitShown();
  TRzEdit* edt = frm_main->edt;
  ASSERT_EQ(GetFocus(), edt->Handle());
  const unsigned long typing = XFocusWindow();
  ASSERT_EQ(typing, MainXWindow());
  // The pointer rests on the search box until its hint shows, then leaves the window.
  ASSERT_TRUE(XPointerTo(CentreOnScreen(edt).X, CentreOnScreen(edt).Y));
  THintWindow* hint = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    hint = Application->HintWindow();
    return hint && hint->HandleAllocated() && IsWindowVisible(hint->Handle());
  }));
  Settle();
  EXPECT_EQ(XFocusWindow(), typing) << "the hint took the keyboard";
  XPointerTo(1200, 1000);
  Application->CancelHint();
  Settle();
  EXPECT_EQ(XFocusWindow(), typing) << "the keyboard went nowhere with the hint";
  for (const char* k : {"1", "3", "8"}) PressKey(k);
  EXPECT_TRUE(PumpUntil([&] { return edt->Text() == "138"; }, 5000)) << "typed: " << edt->Text();
  EXPECT_EQ(Names(), std::vector<AnsiString>{"张三"});
}

// The window opens where the settings file says and, left alone, is saved there again:
// the next start finds it at the same place.
TEST_F(DesktopXvfb, WindowLeftInPlaceStaysInPlace) {
  MakeDatabase();
  WriteIni("[Book]\nLeft=100\nTop=120\nWidth=600\nHeight=450\n");
  for (int run = 0; run < 2; ++run) {
    if (run) RestartOnDesktop();
    ASSERT_TRUE(Start());
    WaitShown();
    Settle(500);
    EXPECT_EQ(frm_main->BoundsRect(), TRect(100, 120, 700, 570)) << "run " << run;
    // The desktop shows the window where the window manager places ours.
    int x = 0, y = 0;
    SDL_GetWindowPosition(SdlBackend().SdlWindow(frm_main->Handle()), &x, &y);
    EXPECT_EQ(TPoint(x, y), DesktopOrigin(frm_main)) << "run " << run;
    frm_main->Close();
    TIniFile ini(IniFile());
    EXPECT_EQ(ini.ReadInteger("Book", "Left", 0), 100) << "run " << run;
    EXPECT_EQ(ini.ReadInteger("Book", "Top", 0), 120) << "run " << run;
  }
}

// Without a window manager the keyboard was lost after every dialog: when one closed, the
// X input focus went to no window and a click on the main window did not bring it back,
// so after "姓名不能为空！" the name could not be typed. The window that had the focus
// gets it back, and a click gives a window the focus.
TEST_F(DesktopXvfb, TheKeyboardComesBackAfterEachDialogAndWithAClick) {
  MakeDatabase();
  RealMessageBoxes();
  ASSERT_TRUE(Start());
  WaitShown();
  Tfrm_edit* edit = nullptr;
  unsigned long focusAfterBox = 0;
  RunSteps({
      {[&] { return (edit = Up<Tfrm_edit>()) && ShownOnDesktop(edit); }, [&] { Press(edit->btn_ok); }},
      {[] { return ShownBox(); }, [] { Tap("Return"); }},
      // The box gone, the edit dialog has the keyboard again; the user clicks into the
      // name box and types.
      {[&] { return !ShownBox() && GetActiveWindow() == edit->Handle(); },
       [&] {
         focusAfterBox = XFocusWindow();
         Press(edit->DBEdt_name);
       }},
      {[&] { return GetFocus() == edit->DBEdt_name->Handle(); },
       [] {
         Tap("a");
         Tap("b");
       }},
      {[&] { return edit->DBEdt_name->Text() == "ab"; }, [&] { Press(edit->btn_cancel); }},
  });
  ASSERT_TRUE(PumpUntil([] { return HasKeyboard(frm_main); }));
  TapWith("Control_L", "n");
  EXPECT_TRUE(PumpUntil([&] { return Steps().empty() && !Up<Tfrm_edit>(); }, 20000));
  StopSteps();
  EXPECT_EQ(messages, std::vector<AnsiString>{"姓名不能为空！"});
  EXPECT_NE(focusAfterBox, 0ul) << "the closed box left the keyboard with no window";
  EXPECT_TRUE(PumpUntil([&] { return XFocusWindow() == MainXWindow(); }, 5000))
      << "nor did the main window get it back";
  for (const char* k : {"1", "3", "8"}) PressKey(k);
  EXPECT_TRUE(PumpUntil([&] { return frm_main->edt->Text() == "138"; }, 5000)) << "typed: " << frm_main->edt->Text();

  // The keyboard gone to no window: a click on the search box brings it back.
  XFocusNowhere();
  // A window manager may hand the focus back itself before the click: all that counts
  // then is that the keyboard is back.
  if (!std::getenv("BRISQUELL_WM")) {
    ASSERT_TRUE(PumpUntil([&] { return XFocusWindow() != MainXWindow(); }, 5000));
  }
  ClickAt(CentreOnScreen(frm_main->edt));
  EXPECT_TRUE(PumpUntil([&] { return XFocusWindow() == MainXWindow(); }, 5000));
  PressKey("9");
  EXPECT_TRUE(PumpUntil([&] { return frm_main->edt->Text().find('9') != AnsiString::npos; }, 5000))
      << "typed: " << frm_main->edt->Text();
}

// Under a window manager the caption's maximise button saved the maximised bounds as the
// window's own; after a restart the window was neither maximised nor on the screen.
TEST_F(DesktopXvfb, AMaximisedWindowKeepsItsRestoredBoundsAndStartsMaximised) {
  const bool managed = std::getenv("BRISQUELL_WM") != nullptr;
  MakeDatabase();
  WriteIni("[Book]\nLeft=100\nTop=120\nWidth=600\nHeight=450\n");
  // The window's pixels cover more than its restored size: the maximise has reached the screen.
  auto screenMaximized = [&] {
    int w = 0, h = 0;
    SDL_GetWindowSize(SdlBackend().SdlWindow(frm_main->Handle()), &w, &h);
    return w > 600 && h > 450;
  };
  auto desktopMaximized = [&] {
    const std::vector<std::string> state = XAtomsOf(MainXWindow(), "_NET_WM_STATE");
    auto has = [&](const char* a) { return std::find(state.begin(), state.end(), a) != state.end(); };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
  };
  ASSERT_TRUE(Start());
  WaitShown();
  // Without a window manager there is no caption button: the system command does it.
  if (managed) XAskMaximize(MainXWindow());
  else PostMessageA(frm_main->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(PumpUntil([&] { return frm_main->WindowState() == wsMaximized; }));
  ASSERT_TRUE(PumpUntil(screenMaximized));
  EXPECT_EQ(SavedBounds(), TRect(100, 120, 700, 570)) << "the bounds kept for the restore";
  frm_main->Close();
  EXPECT_TRUE(TIniFile(IniFile()).ReadBool("Book", "wsMaximized", false));
  EXPECT_EQ(SavedBounds(), TRect(100, 120, 700, 570));

  RestartOnDesktop();
  ASSERT_TRUE(Start());
  WaitShown();
  EXPECT_EQ(frm_main->WindowState(), wsMaximized);
  if (managed) {
    EXPECT_TRUE(PumpUntil(desktopMaximized)) << "the desktop shows it maximised";
  }
  EXPECT_TRUE(PumpUntil(screenMaximized));
  // On the screen, all of it.
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(SdlBackend().SdlWindow(frm_main->Handle()), &x, &y);
  SDL_GetWindowSize(SdlBackend().SdlWindow(frm_main->Handle()), &w, &h);
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + w, 1280);
  EXPECT_LE(y + h, 1024);
  frm_main->Close();
  EXPECT_EQ(SavedBounds(), TRect(100, 120, 700, 570));
}

// SDL takes a maximise it asks for as made at once: the desktop's word on the window from
// before the maximise reached it came as a restore, and the book started restored.
TEST_F(DesktopXvfb, ARestoreToldBeforeTheMaximiseIsMadeLeavesTheWindowMaximised) {
  if (std::getenv("BRISQUELL_WM")) GTEST_SKIP() << "the window manager's own word could come first";
  MakeDatabase();
  WriteIni("[Book]\nLeft=100\nTop=120\nWidth=600\nHeight=450\nwsMaximized=1\n");
  ASSERT_TRUE(Start());
  // The desktop's stale word comes right after the maximise; waiting for the first paint
  // first let more than the desktop's second pass on a loaded machine, and the restore
  // was then the user's.
  ASSERT_TRUE(frm_main && SdlBackend().SdlWindow(frm_main->Handle()));
  ASSERT_EQ(frm_main->WindowState(), wsMaximized);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  e.window.windowID = SDL_GetWindowID(SdlBackend().SdlWindow(frm_main->Handle()));
  SDL_PushEvent(&e);
  ASSERT_TRUE(PumpUntil([] { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0; }));
  Application->ProcessMessages();
  EXPECT_EQ(frm_main->WindowState(), wsMaximized);
  frm_main->Close();
  EXPECT_TRUE(TIniFile(IniFile()).ReadBool("Book", "wsMaximized", false));
}

// A window manager maximising may move the window before it says so (and before its
// new size comes): the place it was moved to on the way became the bounds kept for the
// restore, and the book came back at the screen's corner, half off it.
TEST_F(DesktopXvfb, AMoveOnTheWayToTheMaximiseIsNoRestoredBounds) {
  if (!std::getenv("BRISQUELL_WM")) GTEST_SKIP() << "without a window manager nothing moves or maximises the window";
  MakeDatabase();
  WriteIni("[Book]\nLeft=100\nTop=120\nWidth=600\nHeight=450\n");
  ASSERT_TRUE(Start());
  WaitShown();
  // The move first, from the desktop's side, to the screen's corner as a maximise puts it.
  ASSERT_TRUE(XMoveTo(MainXWindow(), 0, 0));
  ASSERT_TRUE(PumpUntil([&] { return frm_main->Left() != 100 || frm_main->Top() != 120; }));
  // Then the desktop says it maximised the window.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MAXIMIZED;
  e.window.windowID = SDL_GetWindowID(SdlBackend().SdlWindow(frm_main->Handle()));
  SDL_PushEvent(&e);
  ASSERT_TRUE(PumpUntil([&] { return frm_main->WindowState() == wsMaximized; }));
  frm_main->Close();
  EXPECT_TRUE(TIniFile(IniFile()).ReadBool("Book", "wsMaximized", false));
  EXPECT_EQ(SavedBounds(), TRect(100, 120, 700, 570)) << "the bounds kept for the restore";
}

// The width of the ink of the caption the window manager shows for a window of ours: 0
// when it cannot be told.
int CaptionInkWidth(unsigned long x) {
  int lx = 0, ly = 0, lw = 0, lh = 0;
  if (!XTitleLabel(x, lx, ly, lw, lh)) return 0;
  std::vector<uint32_t> px;
  if (!GrabXScreen(lx, ly, lw, lh, px)) return 0;
  int left = lw, right = -1;
  for (int j = 0; j < lh; ++j)
    for (int i = 0; i < lw; ++i)
      if (std::abs(Luma(px[static_cast<size_t>(j * lw + i)]) - Luma(px[static_cast<size_t>(j * lw)])) > 60) {
        left = std::min(left, i);
        right = std::max(right, i);
      }
  return right < 0 ? 0 : right - left + 1;
}

// The caption an import (and the pinyin conversion) names each contact in was a present of
// the whole window of its own, row by row: 10,000 contacts took 15 s on the screen instead
// of one. The caption still changes row by row; the screen takes it at most once a frame.
TEST_F(DesktopXvfb, ACaptionChangedRowByRowIsPresentedAtMostOnceAFrame) {
  constexpr int kRows = 3000;
  std::vector<AnsiString> rows;
  for (int i = 0; i < kRows; ++i)
    rows.push_back("insert into book (姓名, 号码1) values ('联系人" + IntToStr(i) + "', '138" + IntToStr(10000000 + i) +
                   "')");
  MakeDatabase({}, rows);
  ASSERT_TRUE(Start());
  WaitShown();
  const AnsiString caption = frm_main->Caption();
  const AnsiString file = Dir() + "all.xls";
  frm_main->con1->Execute(
      "select 姓名,号码1,号码2,号码3,号码4,号码5,号码6,号码7,号码8,Email,homepage,备注,单位,部门,职务,分组 "
      "into [excel 8.0;database=" +
      file + "].[塔维智能电话本] from book");
  const HWND main = frm_main->Handle();
  struct TCase {
    const char* What;
    std::function<void()> Run;
    AnsiString Closing;  // a part of the message the work ends with
  };
  const TCase cases[] = {
      {"import", [&] { frm_main->ImportFile(file, true); }, "导入 " + IntToStr(kRows) + " 条"},
      {"pinyin conversion", [&] { frm_main->N_ConvertClick(nullptr); }, "转换完毕"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Settle();
    messages.clear();
    const int before = SdlBackend().PresentCount(main);
    const auto t0 = std::chrono::steady_clock::now();
    c.Run();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    const int presents = SdlBackend().PresentCount(main) - before;
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find(c.Closing), AnsiString::npos) << AnsiToUtf8(messages.back());
    EXPECT_LE(presents, ms / 16 + 1) << kRows << " rows in " << ms << " ms";
    // The caption the window ends with reaches the desktop.
    EXPECT_TRUE(PumpUntil([&] { return SDL_GetWindowTitle(SdlBackend().SdlWindow(main)) == AnsiToUtf8(caption); }))
        << SDL_GetWindowTitle(SdlBackend().SdlWindow(main));
  }
  EXPECT_EQ(frm_main->qry->RecordCount(), kRows);
}

// 拼音转换 names each contact in the caption while no message loop runs, and nothing of it
// reached the screen until it ended: without a window manager the caption was shown
// nowhere, under one only the desktop's title bar moved, and what was uncovered meanwhile
// (the question box just answered, a window of another program taken away) stayed as it
// was. While the conversion runs its caption changes on the screen, and both places show
// the window again; while an import runs, its caption changes too.
TEST_F(DesktopXvfb, TheConversionShowsItsCaptionAndWhatWasUncoveredWhileItRuns) {
  const bool managed = std::getenv("BRISQUELL_WM") != nullptr;
  // Enough contacts for a conversion of many frames in every build (a third of a second
  // here, seconds under the sanitizers).
  MakeDatabase({}, {"insert into book (姓名, 号码1) with recursive n(i) as (select 1 union all select i + 1 from n "
                    "where i < 40000) select '联系人' || i, '138' || (10000000 + i) from n"});
  ASSERT_TRUE(Start());
  WaitShown();
  const HWND main = frm_main->Handle();
  // Where the caption is on the screen: the window manager's title label, or our own
  // caption above the client area where none draws one.
  TXRect caption;
  RECT wr;
  GetWindowRect(main, &wr);
  if (managed) {
    ASSERT_TRUE(XTitleLabel(MainXWindow(), caption.x, caption.y, caption.w, caption.h));
  } else {
    caption = TXRect{wr.Left, wr.Top, wr.Width(), frm_main->ClientToScreen(TPoint(0, 0)).Y - wr.Top};
  }
  ASSERT_GT(caption.w * caption.h, 0);
  // The other program's window, over the grid's lower left corner (away from the box).
  const TPoint grid = OnScreen(frm_main->DBgrid, 0, frm_main->DBgrid->Height());
  const TXRect cover{grid.X + 10, grid.Y - 90, 120, 60};
  constexpr uint32_t kMagenta = 0xFF00FF;
  unsigned long other = XCover(cover, kMagenta);
  ASSERT_NE(other, 0ul);
  ASSERT_TRUE(PumpUntil([&] {
    std::vector<uint32_t> px;
    return GrabXScreen(cover.x, cover.y, cover.w, cover.h, px) && px[0] == (0xFF000000u | kMagenta);
  }));
  auto shownAt = [](HWND h) {
    int x = 0, y = 0, w = 0, hh = 0;
    SDL_GetWindowPosition(SdlBackend().SdlWindow(h), &x, &y);
    SDL_GetWindowSize(SdlBackend().SdlWindow(h), &w, &hh);
    return TRect(x, y, x + w, y + hh);
  };
  std::unique_ptr<TXScreenWatch> watch;
  // Under a window manager the title bar is its drawing, on its own time: beside copies of
  // this test it redrew once while the import ran. What the book owes it is the word of
  // each new caption while the work runs, counted as the desktop is told.
  std::unique_ptr<TXPropertyChanges> titles;
  int told = 0;
  auto captionChanges = [&] { return managed ? told : static_cast<int>(watch->Seen(0).size()) - 1; };
  TXRect box;
  // The window's own pixels at a place, as the work ends.
  std::vector<std::vector<uint32_t>> own;
  auto ownAt = [&](const TXRect& r) {
    const TSurface* s = GetWindowSurface(main);
    std::vector<uint32_t> px;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) px.push_back(s->Row(y - wr.Top)[x - wr.Left] | 0xFF000000u);
    return px;
  };
  SetMessageBoxHandler([&](const AnsiString& text, const AnsiString& title, UINT flags) {
    messages.push_back(text);
    if (messages.size() == 1) {
      const int answer = StandardMessageBox(text, title, flags);
      // The work starts now: the other program's window goes meanwhile.
      XUncover(other);
      other = 0;
      return answer;
    }
    // The work is done: what was seen meanwhile is all there is to judge.
    if (watch) watch->Stop();
    if (titles) told = titles->Count();
    own = {ownAt(box), ownAt(cover)};
    return IDOK;
  });
  RunSteps({{[] { return ShownBox() != nullptr; },
             [&] {
               TRect r;
               IntersectRect(r, shownAt(ShownBox()->Handle()), shownAt(main));
               box = TXRect{r.Left, r.Top, r.Width(), r.Height()};
               watch = std::make_unique<TXScreenWatch>(std::vector<TXRect>{caption, box, cover});
               if (managed) titles = std::make_unique<TXPropertyChanges>(MainXWindow(), "_NET_WM_NAME");
               Tap("Return");
             }}});
  frm_main->N_ConvertClick(nullptr);
  StopSteps();
  XUncover(other);
  ASSERT_EQ(messages, (std::vector<AnsiString>{"将进行全部转换，您确认吗？", "转换完毕！"}));
  ASSERT_TRUE(watch);
  ASSERT_GT(box.w * box.h, 0);
  EXPECT_GE(captionChanges(), 3) << "the caption changed " << captionChanges() << " times while the work ran";
  const char* const places[] = {"the box's place", "the other program's window's place"};
  for (size_t i = 0; i < 2; ++i) {
    const auto& seen = watch->Seen(i + 1);
    EXPECT_TRUE(
        std::any_of(seen.begin(), seen.end(), [&](const TXScreenWatch::TSeen& s) { return s.Pixels == own[i]; }))
        << places[i] << " showed " << seen.size() << " pictures while the work ran, none of them the window's";
  }

  // The import names each row it adds as well (a part of the book written out and read in
  // again).
  const AnsiString file = Dir() + "part.xls";
  frm_main->con1->Execute(
      "select 姓名,号码1,号码2,号码3,号码4,号码5,号码6,号码7,号码8,Email,homepage,备注,单位,部门,职务,分组 "
      "into [excel 8.0;database=" +
      file + "].[塔维智能电话本] from book where id <= 5000");
  SetMessageBoxHandler([&](const AnsiString& text, const AnsiString&, UINT) {
    messages.push_back(text);
    watch->Stop();
    if (titles) told = titles->Count();
    return IDOK;
  });
  messages.clear();
  Settle();
  watch = std::make_unique<TXScreenWatch>(std::vector<TXRect>{caption});
  if (managed) titles = std::make_unique<TXPropertyChanges>(MainXWindow(), "_NET_WM_NAME");
  frm_main->ImportFile(file, true);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("导入 5000 条"), AnsiString::npos) << AnsiToUtf8(messages[0]);
  EXPECT_GE(captionChanges(), 3) << "the caption changed " << captionChanges() << " times while the import ran";
}

// Message boxes were windows like any other to the desktop, and so narrow that a window
// manager's title bar cut their caption short ("Bri..", or ".."). They are dialogs,
// without minimise and maximise, and wide enough for their caption. Under openbox they
// and the edit dialog offered minimise all the same, which took the main window along.
TEST_F(DesktopXvfb, MessageBoxesAreDialogsOfTheDesktopWithTheirCaptionWhole) {
  const bool managed = std::getenv("BRISQUELL_WM") != nullptr;
  MakeDatabase();
  RealMessageBoxes();
  ASSERT_TRUE(Start());
  WaitShown();
  // The caption the boxes bear, as the window manager shows it with room to spare.
  int whole = 0;
  if (managed) {
    const AnsiString caption = frm_main->Caption();
    int before = 0;
    ASSERT_TRUE(PumpUntil([&] { return (before = CaptionInkWidth(MainXWindow())) > 0; }));
    frm_main->SetCaption(Application->Title());
    ASSERT_TRUE(PumpUntil([&] {
      const int now = CaptionInkWidth(MainXWindow());
      const bool same = now == whole;
      whole = now;
      return now > 0 && now != before && same;
    }));
    frm_main->SetCaption(caption);
  }
  // What the desktop was told of a window and what the window manager offers for it.
  struct TSeen {
    std::vector<std::string> Type, Actions;
  };
  auto see = [&](TCustomForm* f, TSeen& seen) {
    const unsigned long x = XWindowOf(SdlBackend().SdlWindow(f->Handle()));
    seen.Type = XAtomsOf(x, "_NET_WM_WINDOW_TYPE");
    seen.Actions = XAtomsOf(x, "_NET_WM_ALLOWED_ACTIONS");
    return !managed || !seen.Actions.empty();
  };
  TSeen box, edit;
  int shown = 0;
  RunSteps({{[&] {
               TCustomForm* f = ShownBox();
               return f && see(f, box) &&
                      (!managed || (shown = CaptionInkWidth(XWindowOf(SdlBackend().SdlWindow(f->Handle())))) > 0);
             },
             [] { Tap("Return"); }}});
  frm_main->N6Click(nullptr);  // "已提取到剪贴板!"
  EXPECT_TRUE(Steps().empty());
  Tfrm_edit* e = nullptr;
  RunSteps({{[&] { return (e = Up<Tfrm_edit>()) && ShownOnDesktop(e) && see(e, edit); },
             [&] { e->SetModalResult(mrCancel); }}});
  ASSERT_TRUE(PumpUntil([] { return HasKeyboard(frm_main); }));
  TapWith("Control_L", "n");
  EXPECT_TRUE(PumpUntil([&] { return Steps().empty() && !Up<Tfrm_edit>(); }, 20000));
  StopSteps();
  EXPECT_EQ(messages, std::vector<AnsiString>{SCopied});
  // Openbox takes the first type it knows; it offers minimise to any dialog.
  const std::vector<std::string> dialog =
      managed && std::string(std::getenv("BRISQUELL_WM")) == "openbox"
          ? std::vector<std::string>{"_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_DIALOG"}
          : std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"};
  for (const auto& [what, seen] : {std::pair<const char*, TSeen&>{"message box", box}, {"edit dialog", edit}}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(seen.Type, dialog);
    if (!managed) continue;
    auto has = [&](const char* a) {
      return std::find(seen.Actions.begin(), seen.Actions.end(), a) != seen.Actions.end();
    };
    EXPECT_TRUE(has("_NET_WM_ACTION_CLOSE"));
    EXPECT_TRUE(has("_NET_WM_ACTION_MOVE"));
    EXPECT_FALSE(has("_NET_WM_ACTION_MINIMIZE"));
    EXPECT_FALSE(has("_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(has("_NET_WM_ACTION_MAXIMIZE_VERT"));
  }
  if (managed) {
    EXPECT_GE(shown, whole - 1) << "the caption is cut";
  }
}

}  // namespace
}  // namespace apptest

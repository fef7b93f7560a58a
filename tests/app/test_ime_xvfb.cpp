// Chinese typed as its users type it: keys from the X server through a real input method
// daemon (fcitx5 with its pinyin engine, started by ime_xvfb.sh) into the contact book on
// the desktop back end. The pinyin being typed shows at the caret, Space commits the
// first candidate, the candidates stand inside the dialog typed in.
#include "ime_pixels.h"
#include "xvfb_fixture.h"

#include "platform/win/imm.h"
#include "tests/support/build_kind.h"

#include <cstdlib>

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;

class ImeXvfb : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (const char* why = std::getenv("BRISQUELL_IME_SKIP")) GTEST_SKIP() << why;
    if (!std::getenv("BRISQUELL_IME")) GTEST_SKIP() << "runs with an input method daemon (ime_xvfb.sh)";
  }
  static AnsiString Composition(TWinControl* box) {
    HIMC imc = ImmGetContext(box->Handle());
    char text[64] = {};
    ImmGetCompositionStringA(imc, GCS_COMPSTR, text, sizeof text - 1);
    ImmReleaseContext(box->Handle(), imc);
    return text;
  }
  static void Keys(const char* letters) {
    for (const char* p = letters; *p; ++p) {
      const char key[2] = {*p, 0};
      XKey(key, true);
      XKey(key, false);
    }
  }
  // The longest run of the text colour within a pixel row of a box as the X server shows
  // it (client coordinates): the composition's underline.
  static TInkRun UnderlineOnScreen(TWinControl* box) {
    const TPoint o = box->ClientToScreen(TPoint(0, 0));
    TSurface* s = Grab(TRect(o.X, o.Y, o.X + box->ClientWidth(), o.Y + box->ClientHeight()));
    if (!s) return TInkRun();
    const COLORREF c = ColorToRGB(box->Font()->Color());
    const uint32_t ink = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    const TInkRun run = LongestInkRun(s->width, s->height, [&](int x, int y) { return s->Row(y)[x] == ink; });
    DestroySurface(s);
    return run;
  }
  // Whether the input method's candidate list (a window not ours) stands just below the
  // box's caret.
  static bool CandidatesAtCaret(TWinControl* box, const std::vector<HWND>& windows) {
    const POINT caret = CaretOnScreen(box);
    for (const TXRect& r : XForeignPopups(OurXWindows(windows)))
      if (std::abs(r.x - caret.X) <= 40 && r.y >= caret.Y && r.y <= caret.Y + box->ClientHeight() + 40) return true;
    return false;
  }
  // Where the caret and the windows not ours stand, for a failure's message.
  static std::string CaretAndPopups(TWinControl* box, const std::vector<HWND>& windows) {
    const POINT caret = CaretOnScreen(box);
    std::string text = "caret at " + std::to_string(caret.X) + "," + std::to_string(caret.Y) + "; popups:";
    for (const TXRect& r : XForeignPopups(OurXWindows(windows)))
      text += " " + std::to_string(r.w) + "x" + std::to_string(r.h) + " at " + std::to_string(r.x) + "," +
              std::to_string(r.y);
    return text;
  }
  static POINT CaretOnScreen(TWinControl* box) {
    POINT caret;
    GetCaretPos(&caret);
    ClientToScreen(box->Handle(), &caret);
    return caret;
  }
  static std::vector<unsigned long> OurXWindows(const std::vector<HWND>& windows) {
    std::vector<unsigned long> ours;
    for (HWND h : windows) ours.push_back(XWindowOf(SdlBackend().SdlWindow(h)));
    return ours;
  }
  // The composition as the screen shows it: underlined over its width, up to the caret.
  static bool ShownAtCaret(TWinControl* box, const AnsiString& comp) {
    POINT caret;
    GetCaretPos(&caret);
    const TInkRun run = UnderlineOnScreen(box);
    return run.Width() == TextWidthIn(box->Handle(), comp) && run.x1 == caret.X;
  }
};

TEST_F(ImeXvfb, PinyinTypedIntoTheSearchBoxAndTheEditDialog) {
  MakeDatabase({kContacts[1], kContacts[2], kContacts[3], {"张伟", "13611112222"}});
  ASSERT_TRUE(Start());
  WaitShown();
  TRzEdit* edt = frm_main->edt;
  ASSERT_EQ(GetFocus(), edt->Handle());
  ASSERT_EQ(Names().size(), 4u);

  // A key the daemon answers later than the desktop library waits for (a busy machine)
  // passes as plain text; rounds go on until one composes.
  bool composing = false;
  const auto ready = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(20000));
  while (!composing && std::chrono::steady_clock::now() < ready) {
    edt->Clear();
    Keys("z");
    composing = PumpUntil([&] { return Composition(edt) == "z" || edt->Text() == "z"; }) && Composition(edt) == "z";
    if (composing && !edt->Text().empty()) {
      // A key of an earlier round came as plain text after the box was cleared; the
      // composition made now goes, and the round starts again.
      PressKey("Escape");
      PumpUntil([&] { return Composition(edt).empty(); });
      composing = false;
    }
  }
  ASSERT_TRUE(composing) << "the input method takes no keys: typed '" << edt->Text() << "'";
  Keys("hang");
  ASSERT_TRUE(PumpUntil([&] { return Composition(edt) == "zhang"; }))
      << "composing: '" << Composition(edt) << "', typed: '" << edt->Text() << "'";
  EXPECT_EQ(edt->Text(), "");
  EXPECT_TRUE(PumpUntil([&] { return ShownAtCaret(edt, "zhang"); })) << "the pinyin shows at the caret, underlined";
  // The first composition after the start: its candidates stood at the main window's lower
  // left corner (the caret's place reached the input method only once a dialog had been
  // opened).
  EXPECT_TRUE(PumpUntil([&] { return CandidatesAtCaret(edt, {frm_main->Handle()}); }))
      << "the candidates stand beside the search box's caret; " << CaretAndPopups(edt, {frm_main->Handle()});
  PressKey("space");
  ASSERT_TRUE(PumpUntil([&] { return edt->Text() == "张"; })) << "typed: '" << edt->Text() << "'";
  EXPECT_TRUE(PumpUntil([&] { return Names() == TNames{"张伟"}; })) << "the search narrows";
  EXPECT_EQ(Composition(edt), "");

  // A new contact through Ctrl+N: 张三 typed into the name box and saved. The steps run in
  // the dialog's modal loop, each until it comes true.
  Tfrm_edit* e = nullptr;
  bool opened = false, failed = false;
  size_t step = 0;
  auto clickOn = [](TControl* c) {
    const TPoint p = CentreOnScreen(c);
    XPointerTo(p.X, p.Y);
    XButton(1, true);
    XButton(1, false);
    return true;
  };
  std::vector<std::function<bool()>> steps = {
      [&] {
        e = Up<Tfrm_edit>();
        opened = e && SdlBackend().PresentCount(e->Handle()) > 0;
        return opened;
      },
      [&] { return clickOn(e->DBEdt_name); },
      [&] { return GetFocus() == e->DBEdt_name->Handle(); },
      [&] {
        Keys("zhang");
        return true;
      },
      [&] { return Composition(e->DBEdt_name) == "zhang" && ShownAtCaret(e->DBEdt_name, "zhang"); },
      [&] {
        // The candidate list stands inside the dialog, below the name box's caret.
        const TRect dialog = e->BoundsRect();
        const POINT caret = CaretOnScreen(e->DBEdt_name);
        for (const TXRect& r : XForeignPopups(OurXWindows({frm_main->Handle(), e->Handle()})))
          if (r.x >= dialog.Left && r.x < dialog.Right && r.y >= caret.Y && r.y < dialog.Bottom) return true;
        return false;
      },
      [&] {
        XKey("space", true);
        XKey("space", false);
        return true;
      },
      [&] { return e->DBEdt_name->Text() == "张"; },
      [&] {
        Keys("san");
        return true;
      },
      [&] { return Composition(e->DBEdt_name) == "san"; },
      [&] {
        XKey("space", true);
        XKey("space", false);
        return true;
      },
      [&] { return e->DBEdt_name->Text() == "张三"; },
      [&] { return clickOn(e->btn_ok); },
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(8000));
  SetIdleHandler([&] {
    if (failed || step >= steps.size()) return false;
    if (steps[step]()) {
      ++step;
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(8000));
    } else if (std::chrono::steady_clock::now() > deadline) {
      failed = true;
      if (e) e->SetModalResult(mrCancel);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
  });
  XKey("Control_L", true);
  XKey("n", true);
  XKey("n", false);
  XKey("Control_L", false);
  const bool closed = PumpUntil([&] { return failed || (opened && !Up<Tfrm_edit>()); }, 60000);
  SetIdleHandler(nullptr);
  ASSERT_TRUE(closed);
  ASSERT_FALSE(failed) << "step " << step << " did not come true; name box: '"
                       << (e ? e->DBEdt_name->Text() : AnsiString()) << "', composing: '"
                       << (e ? Composition(e->DBEdt_name) : AnsiString()) << "'";
  EXPECT_EQ(messages, TNames{});
  EXPECT_EQ(Row("张三", "py,fullpy"), (TNames{"ZS", "ZHANGSAN"}));
  EXPECT_TRUE(PumpUntil([&] { return Names() == (TNames{"张三", "张伟"}); })) << "the search ran again";
}

}  // namespace
}  // namespace apptest

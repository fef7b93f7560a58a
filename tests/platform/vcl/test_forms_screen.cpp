// Forms on the screen they open on: inside its work area in every position mode, modal or
// not, made no larger than it, and what a form made smaller holds reached by scrolling.
#include "stdctrls_fixture.h"

#include "platform/vcl/dialogs.h"
#include "platform/win/display.h"

#include <functional>

namespace stdtest {
namespace {

using FormsOnScreen = StdTest;

bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

TRect ClientOnScreen(TCustomForm* Form) {
  const TPoint o = Form->ClientToScreen(TPoint(0, 0));
  return TRect(o.X, o.Y, o.X + Form->ClientWidth(), o.Y + Form->ClientHeight());
}

bool InView(TControl* Control) { return Inside(ScreenRect(Control), ClientOnScreen(GetParentForm(Control))); }

bool Scrolls(TCustomForm* Form) { return GetWindowLongA(Form->Handle(), GWL_STYLE) & WS_VSCROLL; }

// A dialog of 600 x 560 with a field at its top left and 确定 at its bottom right, shown in
// each position mode, modal and not, on screens of each size and on screens smaller than
// it in one direction only: it lies inside the work area, no larger than it, and where it
// was made smaller 确定 is reached by the focus (by code and by Tab), by the scroll bar
// (its messages, a click in its track) and by the wheel, and the field by the way back.
// A dialog that fits keeps its size and has no scroll bar. Before, a form larger than the
// screen kept its size, and one placed by its design position lay wherever that was.
TEST_F(FormsOnScreen, EveryFormLiesInsideTheWorkAreaWithWhatItHoldsReachable) {
  const struct { int Width, Height; } screens[] = {{640, 480}, {800, 600}, {1024, 768}, {1024, 400}, {500, 768}};
  const TPosition positions[] = {poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter};
  for (const auto& screen : screens)
    for (const TPosition position : positions)
      for (const bool modal : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << screen.Width << "x" << screen.Height << ", position " << position << (modal ? ", modal" : ""));
        SetScreenSize(screen.Width, screen.Height);
        const TRect work = Screen->WorkAreaRect();
        // The owner lies at the screen's bottom right, the design position beyond it.
        TForm* owner = NewForm(work.Right - 200, work.Bottom - 150, 300, 200);
        ShowActive(owner);
        TForm* f = new TForm(owner);
        f->SetBorderStyle(bsDialog);
        f->SetBounds(work.Right - 100, work.Bottom - 100, 600, 560);
        f->SetPosition(position);
        auto* field = Add<TEdit>(f, 8, 8, 120, 24, "field");
        auto* ok = Add<TButton>(f, 490, 480, 80, 30, "ok");
        ok->SetModalResult(mrOk);
        const bool larger = 600 > work.Width() || 560 > work.Height();
        auto check = [&] {
          EXPECT_TRUE(Inside(f->BoundsRect(), work)) << "beyond the work area";
          EXPECT_EQ(f->Width() == 600 && f->Height() == 560, !larger);
          EXPECT_EQ(Scrolls(f) || (GetWindowLongA(f->Handle(), GWL_STYLE) & WS_HSCROLL), larger);
          if (!larger) return;
          field->SetFocus();
          for (int i = 0; i < 2 && !ok->Focused(); ++i) {
            Key(VK_TAB);
            Pump();
          }
          EXPECT_TRUE(ok->Focused());
          EXPECT_TRUE(InView(ok)) << "确定 out of view with the focus, by Tab";
          field->SetFocus();
          EXPECT_TRUE(InView(field));
          ok->SetFocus();
          EXPECT_TRUE(InView(ok)) << "by code";
          for (const int bar : {WM_VSCROLL, WM_HSCROLL}) SendMessageA(f->Handle(), bar, SB_TOP, 0);
          EXPECT_TRUE(InView(field));
          for (const int bar : {WM_VSCROLL, WM_HSCROLL}) SendMessageA(f->Handle(), bar, SB_BOTTOM, 0);
          EXPECT_TRUE(InView(ok)) << "by the scroll bars";
          for (const int bar : {WM_VSCROLL, WM_HSCROLL}) SendMessageA(f->Handle(), bar, SB_TOP, 0);
          if (Scrolls(f)) {
            // The wheel over the form, and the track of its bar above the down arrow.
            const TRect client = ClientOnScreen(f);
            const int before = GetScrollPos(f->Handle(), SB_VERT);
            MoveTo(TPoint(client.Left + 200, client.Top + 200));
            SendMessageA(f->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                         MAKELPARAM(client.Left + 200, client.Top + 200));
            EXPECT_GT(GetScrollPos(f->Handle(), SB_VERT), before) << "the wheel";
            for (int i = 0; i < 10 && GetScrollPos(f->Handle(), SB_VERT) < 480 + 30 - f->ClientHeight(); ++i) {
              Click(TPoint(client.Right + GetSystemMetrics(SM_CXVSCROLL) / 2,
                           client.Bottom - GetSystemMetrics(SM_CYVSCROLL) - 2));
              Pump();
            }
          }
          if (GetWindowLongA(f->Handle(), GWL_STYLE) & WS_HSCROLL) SendMessageA(f->Handle(), WM_HSCROLL, SB_BOTTOM, 0);
          EXPECT_TRUE(InView(ok)) << "by clicks in the bar's track";
        };
        if (modal) {
          Script({[&] {
            check();
            ok->SetFocus();
            Click(CentreOf(ok));
          }});
          EXPECT_EQ(f->ShowModal(), mrOk) << "确定 clicked";
          SetIdleHandler(nullptr);
        } else {
          f->Show();
          Pump();
          check();
        }
        owner->Free();
        if (HasFailure()) return;
      }
}

// A borderless form (a drop-down) stays where its owner put it, even off the screen; a
// form inside another window lies where that window shows it.
TEST_F(FormsOnScreen, BorderlessAndParentedFormsKeepTheirPlace) {
  SetScreenSize(640, 480);
  TForm* host = NewForm(0, 0, 400, 300);
  ShowActive(host);
  TForm* dropDown = new TForm(host);
  dropDown->SetBorderStyle(bsNone);
  dropDown->SetBounds(600, 420, 200, 150);
  dropDown->Show();
  Pump();
  EXPECT_EQ(dropDown->BoundsRect(), TRect(600, 420, 800, 570));
  TForm* inner = new TForm(host);
  inner->SetParent(host);
  inner->SetBounds(300, 250, 700, 500);
  inner->Show();
  Pump();
  EXPECT_EQ(inner->BoundsRect(), TRect(300, 250, 1000, 750));
  host->Free();
}

// Two screens: a dialog centred on its owner on the second screen, larger than it, lies
// inside the second screen's work area, not the first's.
TEST_F(FormsOnScreen, ADialogFitsTheScreenItOpensOnOfSeveral) {
  const TRect second(1024, 0, 1024 + 640, 480), secondWork(1024, 0, 1024 + 640, 450);
  SetMonitors({TMonitorConfig{RECT(0, 0, 1024, 768), RECT(0, 0, 1024, 728)}, TMonitorConfig{second, secondWork}});
  TForm* owner = NewForm(1100, 100, 400, 300);
  ShowActive(owner);
  TForm* f = new TForm(owner);
  f->SetBorderStyle(bsDialog);
  f->SetBounds(0, 0, 600, 560);
  f->SetPosition(poOwnerFormCenter);
  Add<TButton>(f, 490, 480, 80, 30, "ok");
  f->Show();
  Pump();
  EXPECT_TRUE(Inside(f->BoundsRect(), secondWork))
      << f->Left() << "," << f->Top() << " " << f->Width() << "x" << f->Height();
  EXPECT_TRUE(Scrolls(f));
  owner->Free();
}

// The framework's message boxes on each screen, a short text and one many screens long:
// inside the work area, their buttons inside them.
TEST_F(FormsOnScreen, MessageBoxesLieInsideTheWorkAreaOfEachScreen) {
  AnsiString lines;
  for (int i = 0; i < 300; ++i) lines += "张三 第 " + IntToStr(i) + " 行\r\n";
  for (const TPoint size : {TPoint(640, 480), TPoint(800, 600), TPoint(1024, 768), TPoint(320, 240)})
    for (const AnsiString& text : {AnsiString("确认删除？"), lines}) {
      SCOPED_TRACE(::testing::Message() << size.X << "x" << size.Y << (text.size() > 100 ? ", long" : ""));
      SetScreenSize(size.X, size.Y);
      const TRect work = Screen->WorkAreaRect();
      TRect box, ok, cancel;
      Script({[&] {
                TCustomForm* up = Screen->ActiveCustomForm();
                box = up->BoundsRect();
                for (int i = 0; i < up->ComponentCount(); ++i)
                  if (auto* b = dynamic_cast<TButton*>(up->Components(i)))
                    (b->Name() == "OK" ? ok : cancel) = ScreenRect(b);
              },
              [] { Key(VK_RETURN); }});
      EXPECT_EQ(StandardMessageBox(text, "", MB_OKCANCEL | MB_ICONWARNING), IDOK);
      SetIdleHandler(nullptr);
      EXPECT_TRUE(Inside(box, work));
      EXPECT_TRUE(Inside(ok, box));
      EXPECT_TRUE(Inside(cancel, box));
    }
}

}  // namespace
}  // namespace stdtest

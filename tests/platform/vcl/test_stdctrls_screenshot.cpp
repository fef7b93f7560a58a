// A dialog of standard controls rendered headless: each control's pixels stand inside
// its bounds and the form's face shows everywhere else.
#include "stdctrls_fixture.h"

#include "platform/gdi/gdi.h"
#include "tests/support/binary_dir.h"

namespace stdtest {
namespace {

std::string ShotPath(const char* name) { return TestArtifactPath("tests/platform/vcl", name); }

TEST_F(StdTest, ScreenshotOfADialogOfStandardControls) {
  TForm* f = NewForm(120, 80, 360, 220);
  f->SetBorderStyle(bsDialog);
  f->SetCaption("Login");
  f->Font()->SetName("Arial");
  f->Font()->SetSize(9);
  auto* label = new TLabel(f);
  label->SetParent(f);
  label->SetCaption("&User name:");
  label->SetLeft(16);
  label->SetTop(20);
  auto* user = Add<TEdit>(f, 110, 16, 200, 21);
  user->SetText("zhang");
  label->SetFocusControl(user);
  auto* pass = Add<TEdit>(f, 110, 48, 200, 21);
  pass->SetPasswordChar('*');
  pass->SetText("secret");
  auto* remember = Add<TCheckBox>(f, 110, 80, 150, 17);
  remember->SetCaption("Remember me");
  remember->SetChecked(true);
  auto* ok = Add<TButton>(f, 150, 130, 75, 25);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  auto* cancel = Add<TButton>(f, 235, 130, 75, 25);
  cancel->SetCaption("Cancel");
  ShowActive(f);
  ok->SetFocus();  // no caret to catch
  Pump();
  ASSERT_TRUE(HeadlessBackend().SaveScreenPng(ShotPath("stdctrls_dialog.png")));

  TShot shot;
  TColor face = ColorToRGB(clBtnFace);
  // Each windowed control's window is where its bounds say.
  for (TWinControl* c : std::vector<TWinControl*>{user, pass, remember, ok, cancel}) {
    TPoint o = f->ClientToScreen(TPoint(c->Left(), c->Top()));
    RECT r;
    GetWindowRect(c->Handle(), &r);
    EXPECT_EQ(TRect(r), TRect(o.X, o.Y, o.X + c->Width(), o.Y + c->Height())) << c->ClassName();
  }
  // The label measured itself and its text lies inside its bounds.
  EXPECT_GT(label->Width(), 30);
  EXPECT_GT(label->Height(), 8);
  TRect lr = ScreenRect(label);
  TRect around(lr.Left - 8, lr.Top - 8, lr.Right + 8, lr.Bottom + 8);
  TRect ink = shot.InkBox(around, [&](int x, int y) { return shot.Dark(x, y); });
  ASSERT_FALSE(ink.Width() == 0);
  EXPECT_GE(ink.Left, lr.Left);
  EXPECT_GE(ink.Top, lr.Top);
  EXPECT_LE(ink.Right, lr.Right);
  EXPECT_LE(ink.Bottom, lr.Bottom);
  // The accelerator's underline is under the first letter.
  EXPECT_LT(ink.Left, lr.Left + 3);

  // Edits: a sunken frame, a window-coloured inside, text from the left.
  for (TEdit* e : {user, pass}) {
    TRect r = ScreenRect(e);
    EXPECT_NE(shot.At(r.Left, r.Top), face) << "frame";
    EXPECT_EQ(shot.At(r.Right - 6, (r.Top + r.Bottom) / 2), ColorToRGB(clWindow));
    TRect text = shot.InkBox(TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2),
                             [&](int x, int y) { return shot.Dark(x, y); });
    EXPECT_GT(text.Width(), 10);
    EXPECT_LT(text.Left, r.Left + 8);
  }
  // Buttons: the caption centred on the face; the default one framed in black.
  for (TButton* b : {ok, cancel}) {
    TRect r = ScreenRect(b);
    TRect text = shot.InkBox(TRect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3),
                             [&](int x, int y) { return shot.Dark(x, y); });
    ASSERT_GT(text.Width(), 5) << b->Caption();
    EXPECT_LE(std::abs((text.Left + text.Right) - (r.Left + r.Right)), 4) << b->Caption();
    EXPECT_EQ(shot.At(r.Left + 6, r.Top + 6), face);
  }
  EXPECT_EQ(shot.At(ScreenRect(ok).Left, ScreenRect(ok).Top + 10), clBlack);
  EXPECT_NE(shot.At(ScreenRect(cancel).Left, ScreenRect(cancel).Top + 10), clBlack);
  // The check box: a box with a mark at the left, its caption after it.
  TRect cr = ScreenRect(remember);
  TRect mark =
      shot.InkBox(TRect(cr.Left, cr.Top, cr.Left + 16, cr.Bottom), [&](int x, int y) { return shot.Dark(x, y); });
  EXPECT_GT(mark.Width(), 4);
  TRect caption =
      shot.InkBox(TRect(cr.Left + 16, cr.Top, cr.Right, cr.Bottom), [&](int x, int y) { return shot.Dark(x, y); });
  EXPECT_GT(caption.Width(), 40);

  // Outside the controls the form's face is untouched.
  TPoint o = f->ClientToScreen(TPoint(0, 0));
  std::vector<TRect> taken;
  for (int i = 0; i < f->ControlCount(); ++i) taken.push_back(ScreenRect(f->Controls(i)));
  int stray = 0;
  for (int y = o.Y; y < o.Y + f->ClientHeight(); ++y)
    for (int x = o.X; x < o.X + f->ClientWidth(); ++x) {
      bool inside = false;
      for (const TRect& t : taken) inside = inside || (x >= t.Left && x < t.Right && y >= t.Top && y < t.Bottom);
      if (!inside && shot.At(x, y) != face) ++stray;
    }
  EXPECT_EQ(stray, 0);
}

}  // namespace
}  // namespace stdtest

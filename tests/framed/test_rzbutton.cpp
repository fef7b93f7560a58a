// Buttons and bitmap buttons: clicks, modal results, dialog keys, groups, kinds and glyphs.
#include "framed_fixture.h"

#include "framed/rzlabel.h"
#include "framed/rzpanel.h"
#include "framed/rzradchk.h"
#include "platform/core/formres.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/imglist.h"

#include <climits>
#include <functional>
#include <initializer_list>

namespace framedtest {
namespace {

// Drives push buttons and bitmap buttons with injected mouse and key input and through their
// setters, then checks click counts, modal results, group state, glyph choice and painted pixels.
// A test builds its own form, puts controls on it and shows it before it sends input or reads the
// screen. Injected input waits until Pump runs, so expectations come after a Pump. In the modal
// tests the steps are queued with Script before ShowModal, which does not return until the form
// closes. Handlers write to locals of the test, and the order of those entries is what proves the
// order of events.
TEST_F(FramedTest, ButtonInAModalFormClosesItWithItsResultAfterOnClick) {
  TForm* f = NewForm();
  auto* ok = Add<TRzBitBtn>(f, 10, 10, 75, 25);
  ok->SetKind(bkOK);
  ok->SetHotTrack(true);
  auto* apply = Add<TRzButton>(f, 100, 10, 75, 25);
  std::vector<TModalResult> seen;
  ok->OnClick = [&](TObject*) { seen.push_back(f->ModalResult()); };
  // A handler may take the result back: the dialog stays open.
  apply->OnClick = [&](TObject*) {
    seen.push_back(f->ModalResult());
    f->SetModalResult(mrNone);
  };
  // The second click can land only if the dialog is still open after the first, so a form closed
  // by apply would fail here. The log then holds mrNone from apply, which is given no result of
  // its own, and mrOk from the kind set on ok.
  Script({[&] { Click(CentreOf(apply)); }, [&] { Click(CentreOf(ok)); }});
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_EQ(seen, (std::vector<TModalResult>{mrNone, mrOk})) << "the form had the result before OnClick ran";
  EXPECT_FALSE(f->Visible());
}

TEST_F(FramedTest, ButtonClicksOnlyWhenReleasedOverIt) {
  TForm* f = NewForm();
  auto* b = Add<TRzButton>(f, 10, 10, 75, 25);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  ShowActive(f);
  // The button is 75 wide, so client x 100 lies 25 pixels past its right edge, while y 12 stays
  // level with its middle.
  TPoint in = CentreOf(b), out = b->ClientToScreen(TPoint(100, 12));
  InjectMouseMove(in.X, in.Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  EXPECT_TRUE(b->PressedLook());
  InjectMouseMove(out.X, out.Y);
  Pump();
  // Dragging off while the mouse button is held drops the pressed look, and the release out there
  // must not click.
  EXPECT_FALSE(b->PressedLook());
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(clicks, 0);
  // The pointer still rests at the outside point, so this press does not belong to the button even
  // though the release lands on it.
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseMove(in.X, in.Y);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(clicks, 0) << "the press began outside";
  // The pointer is inside again from the last step. Press, leave, return and release are queued
  // together and handled in that order by one Pump, so the button must remember its press across
  // the excursion.
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseMove(out.X, out.Y);
  InjectMouseMove(in.X, in.Y);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(clicks, 1) << "back inside before the release";
}

TEST_F(FramedTest, ButtonEnterAndEscapeClickDefaultAndCancelButtons) {
  TForm* f = NewForm();
  auto* edit = Add<TEdit>(f, 10, 10, 100, 21);
  auto* ok = Add<TRzButton>(f, 10, 50, 75, 25);
  auto* cancel = Add<TRzButton>(f, 100, 50, 75, 25);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  std::vector<std::string> log;
  ok->OnClick = [&](TObject*) { log.push_back("ok"); };
  cancel->OnClick = [&](TObject*) { log.push_back("cancel"); };
  // With the edit focused neither button is the active one, so Enter has to find the button marked
  // Default and Escape the one marked Cancel.
  f->SetActiveControl(edit);
  // The first two steps must leave the dialog open, so that the plain Enter closes it. Ctrl+Escape
  // taken for Escape would end it with mrCancel instead.
  Script({[] { KeyWith(VK_SHIFT, VK_RETURN); }, [] { KeyWith(VK_CONTROL, VK_ESCAPE); }, [] { Key(VK_RETURN); }});
  EXPECT_EQ(f->ShowModal(), mrOk);
  // The same form is shown modally again, so this second result has to come from the Escape of
  // this run.
  Script({[] { Key(VK_ESCAPE); }});
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel"})) << "with a shift key held neither fires";
  // The focused button is the active one, not the default button.
  Script({[&] { cancel->SetFocus(); }, [] { Key(VK_RETURN); }});
  // Enter goes to the focused cancel button although ok still has Default set, so focus outranks
  // the default role.
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_TRUE(cancel->Active());
  EXPECT_FALSE(ok->Active());
}

TEST_F(FramedTest, ButtonAcceleratorAndSpaceClick) {
  TForm* f = NewForm();
  auto* edit = Add<TEdit>(f, 10, 10, 100, 21);
  auto* b = Add<TRzButton>(f, 10, 50, 75, 25);
  b->SetCaption("&Save");
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  ShowActive(f);
  edit->SetFocus();
  // The ampersand made S the accelerator, and Alt+S must reach the button while the edit has the
  // focus. Space acts on the focused control, which is why the focus moves to the button before
  // the second click.
  KeyWith(VK_MENU, 'S');
  Pump();
  EXPECT_EQ(clicks, 1);
  b->SetFocus();
  Key(VK_SPACE);
  Pump();
  EXPECT_EQ(clicks, 2);
}

TEST_F(FramedTest, ButtonGroupsStayDownAndReleaseEachOther) {
  TForm* f = NewForm();
  auto* a = Add<TRzButton>(f, 10, 10, 75, 25);
  auto* b = Add<TRzButton>(f, 100, 10, 75, 25);
  auto* loose = Add<TRzButton>(f, 190, 10, 75, 25);
  loose->SetDown(true);
  EXPECT_FALSE(loose->Down()) << "a button outside a group never stays down";
  // Sharing a group index is what ties a and b together; loose keeps its initial index and so
  // refused SetDown above.
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  ShowActive(f);
  Click(CentreOf(a));
  Pump();
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(a->State(), 3);
  Click(CentreOf(a));
  Pump();
  EXPECT_TRUE(a->Down()) << "AllowAllUp off: the second click leaves it down";
  Click(CentreOf(b));
  Pump();
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down()) << "one of a group is down at a time";
  // The setting is made on b alone and read back from a. After it, clicking the button that is
  // already down releases it, where the same click on a earlier changed nothing.
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp()) << "the group shares AllowAllUp";
  Click(CentreOf(b));
  Pump();
  EXPECT_FALSE(b->Down());
}

TEST_F(FramedTest, ButtonCaptionEffectsAndDisabledText) {
  TForm* f = NewForm();
  f->SetColor(clBtnFace);
  auto* b = Add<TRzButton>(f, 10, 10, 120, 40);
  b->SetCaption("WWW");
  b->Font()->SetName("Arial");
  b->Font()->SetSize(12);
  b->SetTextStyle(tsShadow);
  b->SetTextShadowColor(clRed);
  ShowActive(f);
  TShot shot;
  TRect r = ScreenRect(b);
  // Taking 6 pixels off each side turns the 120 x 40 button into a 108 x 28 search area, so edge
  // lines cannot be counted as ink.
  r = TRect(r.Left + 6, r.Top + 6, r.Right - 6, r.Bottom - 6);  // inside the edges
  TRect red = shot.InkBox(r, [&](int x, int y) { return shot.At(x, y) == clRed; });
  TRect ink = shot.InkBox(r, [&](int x, int y) { return shot.At(x, y) == ColorToRGB(clBtnText); });
  ASSERT_FALSE(IsRectEmpty(red));
  // Right and bottom edges are compared because the shadow sticks out there. On the left and top
  // the caption may cover part of it, which would spoil the measure.
  EXPECT_EQ(red.Right - ink.Right, 2) << "the shadow lies 2 pixels right";
  EXPECT_EQ(red.Bottom - ink.Bottom, 2) << "and 2 pixels down";
  // A disabled button on a face close to grey text writes in the dark shadow colour.
  b->SetTextStyle(tsNormal);
  // The face takes the very colour of grey text, so a caption written in plain grey would vanish.
  b->SetColor(clGrayText);
  b->SetEnabled(false);
  Pump();
  // A second shot is needed, since the first still holds the screen from before the button was
  // disabled.
  TShot shot2;
  TRect dark = shot2.InkBox(r, [&](int x, int y) { return shot2.At(x, y) == ColorToRGB(cl3DDkShadow); });
  EXPECT_FALSE(IsRectEmpty(dark));
}

// The standard kinds' glyphs are drawn when first looked for, not at the library's start:
// each is there as a resource, its normal image in its ink and its disabled one in gray on
// the transparent olive.
TEST_F(FramedTest, EveryStandardKindsGlyphIsThereWhenFirstLookedFor) {
  // A row gives the kind, its resource name and the ink its normal image must contain. bkCustom
  // has no row.
  const struct {
    TBitBtnKind Kind;
    const char* Name;
    TColor Ink;
  } kKinds[] = {{bkOK, "RZCOMMON_OK", clGreen},        {bkCancel, "RZCOMMON_CANCEL", clMaroon},
                {bkHelp, "RZCOMMON_HELP", clNavy},     {bkYes, "RZCOMMON_YES", clGreen},
                {bkNo, "RZCOMMON_NO", clMaroon},       {bkClose, "RZCOMMON_CLOSE", clMaroon},
                {bkAbort, "RZCOMMON_ABORT", clMaroon}, {bkRetry, "RZCOMMON_RETRY", clNavy},
                {bkIgnore, "RZCOMMON_IGNORE", clNavy}, {bkAll, "RZCOMMON_ALL", clGreen}};
  for (const auto& k : kKinds) {
    const unsigned char* data = nullptr;
    size_t size = 0;
    // The resource is asked for before this loop calls KindGlyph for the kind, so the lookup
    // itself has to bring the glyph into being.
    ASSERT_TRUE(FindResourceData("BITMAP", k.Name, data, size)) << k.Name;
    auto bmp = MakeOwned<TBitmap>();
    bmp->LoadFromResourceName(nullptr, k.Name);
    // 32 x 16 holds two 16 x 16 images side by side: columns 0 to 15 are the normal one, 16 to 31
    // the disabled one.
    ASSERT_EQ(bmp->Width(), 32) << k.Name;
    ASSERT_EQ(bmp->Height(), 16) << k.Name;
    EXPECT_EQ(bmp->Canvas()->Pixels(0, 15), clOlive) << k.Name;
    // Counts the drawn pixels of the image that starts at column x0. For the help glyph anything
    // but olive counts, whatever the ink passed in, because blended pixels match no single colour.
    auto drawn = [&](int x0, TColor ink) {
      int n = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = x0; x < x0 + 16; ++x) {
          const TColor p = bmp->Canvas()->Pixels(x, y);
          // The help glyph's text is smoothed into the olive.
          n += k.Kind == bkHelp ? p != clOlive : p == ink;
        }
      return n;
    };
    EXPECT_GT(drawn(0, k.Ink), 0) << k.Name;
    EXPECT_GT(drawn(16, clGray), 0) << k.Name;
    EXPECT_EQ(KindGlyph(k.Kind)->Width(), 32) << k.Name;
  }
}

TEST_F(FramedTest, BitBtnKindsSetCaptionRolesResultAndGlyph) {
  TForm* f = NewForm();
  auto* b = Add<TRzBitBtn>(f, 10, 10, 75, 25);
  b->SetKind(bkOK);
  EXPECT_EQ(b->Caption(), "OK");
  EXPECT_TRUE(b->Default());
  EXPECT_FALSE(b->Cancel());
  EXPECT_EQ(b->ModalResult(), mrOk);
  EXPECT_EQ(b->Glyph()->Width(), 32);
  EXPECT_EQ(b->Glyph()->Height(), 16);
  EXPECT_EQ(b->NumGlyphs(), 2);
  b->SetKind(bkCustom);
  EXPECT_EQ(b->Caption(), "OK") << "custom keeps what the kind set";
  EXPECT_EQ(b->Glyph()->Width(), 32);

  auto* yes = Add<TRzBitBtn>(f, 100, 10, 75, 25);
  yes->SetKind(bkYes);
  // Stored answers whether the form writer should write the property. While the kind is a standard
  // one, the kind alone restores the result on loading.
  const TPropInfo* mr = GetPropInfo(yes->ClassType(), "ModalResult");
  EXPECT_FALSE(mr->Stored(yes)) << "a standard kind stores no result of its own";
  // A result of its own no longer fits bkYes, so the button turns custom. From then on the kind
  // supplies nothing on loading, and both the result and the glyph must be written.
  yes->SetModalResult(mrCancel);
  EXPECT_EQ(yes->Kind(), bkCustom);
  EXPECT_TRUE(mr->Stored(yes));
  EXPECT_TRUE(GetPropInfo(yes->ClassType(), "Glyph")->Stored(yes));

  // Glyph widths decide the number of images.
  struct Case {
    int w, h, num;
  };
  auto* g = Add<TRzBitBtn>(f, 200, 10, 75, 25);
  g->SetNumGlyphs(3);
  // The order matters, as a case may lean on the count left by the one before. 64 / 16 gives 4
  // images; 80 / 16 would be 5, which falls back to 1. 30 is no multiple of 16, so the count
  // stays: 1 after the 80 wide bitmap, 3 after the 48 wide one.
  for (Case c : {Case{64, 16, 4}, Case{80, 16, 1}, Case{30, 16, 1}, Case{48, 16, 3}, Case{30, 16, 3}}) {
    TBitmap* bmp = new TBitmap;
    bmp->SetSize(c.w, c.h);
    g->SetGlyph(bmp);
    // The bitmap stays the test's own and is freed straight after SetGlyph, so the button may not
    // rely on the caller's object.
    bmp->Free();
    EXPECT_EQ(g->NumGlyphs(), c.num) << c.w << " x " << c.h;
  }
  g->SetMargin(-2);
  EXPECT_EQ(g->Margin(), 2) << "below -1 is ignored";
}

// A value cast from a number that names no member of its enumeration is refused by every
// setter whose value indexes a table (captions, results, glyphs, alignment and state
// flags), and the control keeps what it had and paints. Before, the tables were read
// past their ends.
TEST_F(FramedTest, EnumerationSettersRefuseValuesOutsideTheirEnumeration) {
  TForm* f = NewForm();
  auto* bitBtn = Add<TRzBitBtn>(f, 10, 10, 75, 25);
  auto* button = Add<TRzButton>(f, 10, 40, 75, 25);
  auto* edit = Add<TRzEdit>(f, 10, 70, 100, 24);
  auto* check = Add<TRzCheckBox>(f, 10, 100, 100, 20);
  auto* label = Add<TRzLabel>(f, 10, 130, 100, 20);
  auto* panel = Add<TRzPanel>(f, 120, 10, 100, 60);
  for (TControl* c : std::initializer_list<TControl*>{bitBtn, button, check, label, panel}) c->SetText("Abc");
  ShowActive(f);
  // The members field is the number of enumerators, so 0 to members - 1 are valid and members
  // itself is the first bad value. KindCaption and KindGlyph are functions without state, hence
  // their get returns a constant and for them only the throw counts.
  const struct {
    const char* setter;
    int members;
    std::function<void(int)> set;
    std::function<int()> get;
  } kSetters[] = {
      {"TRzBitBtn.Kind", 11, [&](int v) { bitBtn->SetKind(static_cast<TBitBtnKind>(v)); },
       [&] { return static_cast<int>(bitBtn->Kind()); }},
      {"KindCaption", 11, [](int v) { KindCaption(static_cast<TBitBtnKind>(v)); }, [] { return 0; }},
      {"KindGlyph", 11, [](int v) { KindGlyph(static_cast<TBitBtnKind>(v)); }, [] { return 0; }},
      {"TRzButton.Alignment", 3, [&](int v) { button->SetAlignment(static_cast<TAlignment>(v)); },
       [&] { return static_cast<int>(button->Alignment()); }},
      {"TRzEdit.Alignment", 3, [&](int v) { edit->SetAlignment(static_cast<TAlignment>(v)); },
       [&] { return static_cast<int>(edit->Alignment()); }},
      {"TRzCheckBox.State", 3, [&](int v) { check->SetState(static_cast<TCheckBoxState>(v)); },
       [&] { return static_cast<int>(check->State()); }},
      {"TRzLabel.Alignment", 3, [&](int v) { label->SetAlignment(static_cast<TAlignment>(v)); },
       [&] { return static_cast<int>(label->Alignment()); }},
      {"TRzPanel.Alignment", 3, [&](int v) { panel->SetAlignment(static_cast<TAlignment>(v)); },
       [&] { return static_cast<int>(panel->Alignment()); }},
  };
  for (const auto& s : kSetters) {
    // Valid values run first, with a Pump after each so that the control can paint with it. The
    // last one stays as the value to be kept: an alignment enters the bad values holding 2.
    for (int v = 0; v < s.members; ++v) {
      s.set(v);
      Pump();
    }
    const int kept = s.get();
    // For a setter with three members the bad values are -1, 3, 42 and both ends of int, so a
    // check of one bound alone would fail. The value is read back after each refusal, not just at
    // the end.
    for (int bad : {-1, s.members, 42, INT_MIN, INT_MAX}) {
      EXPECT_THROW(s.set(bad), ERangeError) << s.setter << " " << bad;
      EXPECT_EQ(s.get(), kept) << s.setter << " " << bad;
    }
  }
  // What was refused left nothing half-set: every control paints and makes its window.
  for (TWinControl* c : std::initializer_list<TWinControl*>{bitBtn, button, edit, check, panel}) c->RecreateWnd();
  // The label is not among the recreated windows; repainting the form covers it along with the
  // rest.
  f->Repaint();
  Pump();
}

TEST_F(FramedTest, BitBtnStoredCaptionWinsOverTheKindsWhenLoading) {
  auto* form = new TForm(Application);
  // b1 has its Caption before its Kind, so a kind that simply wrote its own caption on loading
  // would replace 'Accept' with 'OK'. b2 has no caption and must take the one of its kind.
  ReadComponentFromText(form,
                        "object H: TForm\n"
                        "  object b1: TRzBitBtn\n"
                        "    Caption = 'Accept'\n"
                        "    Kind = bkOK\n"
                        "  end\n"
                        "  object b2: TRzBitBtn\n"
                        "    Kind = bkCancel\n"
                        "  end\n"
                        "end\n",
                        "kinds.form");
  auto* b1 = static_cast<TRzBitBtn*>(form->FindComponent("b1"));
  auto* b2 = static_cast<TRzBitBtn*>(form->FindComponent("b2"));
  ASSERT_TRUE(b1 && b2);
  EXPECT_EQ(b1->Caption(), "Accept");
  EXPECT_EQ(b1->Kind(), bkOK);
  EXPECT_EQ(b2->Caption(), "Cancel");
  EXPECT_TRUE(b2->Cancel());
  // Writing the form back shows the other half of the rule: a caption that differs from the kind's
  // is written, one that equals it is left out.
  std::string text = WriteComponentToText(form);
  EXPECT_NE(text.find("Caption = 'Accept'"), std::string::npos) << text;
  EXPECT_EQ(text.find("Caption = 'Cancel'"), std::string::npos) << "the kind's caption is not stored";
}

TEST_F(FramedTest, BitBtnGlyphPlacement) {
  TForm* f = NewForm();
  auto* b = Add<TRzBitBtn>(f, 10, 10, 74, 41);
  b->SetCaption("Save");
  TBitmap* bmp = new TBitmap;
  bmp->SetSize(32, 16);
  b->SetGlyph(bmp);
  bmp->Free();
  b->SetLayout(blGlyphTop);
  b->SetMargin(-1);
  b->Canvas()->SetFont(b->Font());
  // The text area is the 74 x 41 button less 5 pixels on each side: 74 - 5 = 69 and 41 - 5 = 36.
  TRect calc(5, 5, 69, 36);
  // DT_CALCRECT draws nothing and shrinks calc to the text. The canvas needed the button's font
  // first, or the height would be measured in another one.
  DrawTextString(b->Canvas(), "Save", calc, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
  int h = calc.Height();
  // Glyph height 16, text height h and a gap of 4 are centred in 41. With h = 14 that is (41 - 34)
  // / 2 = 3 in whole numbers, so the glyph starts at 3 and the caption at 5 + 3 + 16 = 24.
  int offset = (41 - (16 + h + 4)) / 2;
  TRect glyph, caption;
  b->GetGlyphRect(glyph);
  b->GetCaptionRect(caption);
  EXPECT_EQ(glyph.Top, offset);
  EXPECT_EQ(glyph.Height(), 16);
  EXPECT_EQ(caption.Top, 5 + offset + 16);
  EXPECT_EQ(caption.Height(), h);
  // Margins put the glyph beside the caption; right-to-left puts a left glyph on the right.
  b->SetLayout(blGlyphLeft);
  b->SetMargin(2);
  b->GetGlyphRect(glyph);
  b->GetCaptionRect(caption);
  EXPECT_EQ(glyph.Left, 5 + 2);
  // The 32 x 16 bitmap counts as two images, so the glyph takes 16 columns: 5 + 2 + 16 + 4 puts
  // the caption at 27.
  EXPECT_EQ(caption.Left, 5 + 2 + 16 + 4);
  SysLocale.MiddleEast = true;
  b->SetBiDiMode(bdRightToLeft);
  b->GetGlyphRect(glyph);
  // The flag is global to the program, so it is put back as soon as the rectangle has been taken,
  // before an expectation or a later test can meet it.
  SysLocale.MiddleEast = false;
  EXPECT_EQ(glyph.Right, 69 - 2);

  // A standard kind draws its glyph, in the glyph's own size, even with an image list set.
  auto* images = new TImageList(f);
  // 24 differs from the 16 of the kind's glyph, so the size reported tells which of the two
  // sources was used.
  images->SetWidth(24);
  images->SetHeight(24);
  auto* ok = Add<TRzBitBtn>(f, 100, 10, 75, 30);
  ok->SetKind(bkOK);
  ok->SetImages(images);
  ok->SetImageIndex(0);
  TPoint size;
  ok->GetGlyphSize(size);
  EXPECT_EQ(size, TPoint(16, 16));
  // Turning custom keeps the glyph of the kind, yet the image list now takes precedence.
  ok->SetKind(bkCustom);
  ok->SetDefault(false);
  ok->GetGlyphSize(size);
  EXPECT_EQ(size, TPoint(24, 24));
}

TEST_F(FramedTest, BitBtnDrawsTheImageForItsState) {
  TForm* f = NewForm();
  auto* b = Add<TRzBitBtn>(f, 10, 10, 80, 30);
  TBitmap* bmp = new TBitmap;
  bmp->SetSize(32, 16);
  bmp->Canvas()->Brush()->SetColor(clRed);
  bmp->Canvas()->FillRect(TRect(0, 0, 16, 16));
  bmp->Canvas()->Brush()->SetColor(clBlue);
  bmp->Canvas()->FillRect(TRect(16, 0, 32, 16));
  // Lime occurs nowhere in the bitmap, so neither the red nor the blue half can be taken for
  // transparent background.
  bmp->SetTransparentColor(clLime);
  b->SetGlyph(bmp);
  bmp->Free();
  ShowActive(f);
  TRect g;
  b->GetGlyphRect(g);
  // The middle of the 16 x 16 glyph, in screen coordinates. The same point is read again after
  // disabling, so the colour change comes from the image chosen.
  TPoint p = b->ClientToScreen(TPoint(g.Left + 8, g.Top + 8));
  EXPECT_EQ(TShot().At(p.X, p.Y), clRed) << "enabled: the first image";
  b->SetEnabled(false);
  Pump();
  EXPECT_EQ(TShot().At(p.X, p.Y), clBlue) << "disabled: the second image";
}

}  // namespace
}  // namespace framedtest

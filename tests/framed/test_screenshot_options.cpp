// A settings-like window of check boxes, radio buttons, panels, group boxes, a radio
// group, labels and a separator, read from a form resource and shown headless in the
// classic, hot-tracking and visual-style looks.
#include "framed_fixture.h"

#include "framed/rzbckgnd.h"
#include "framed/rzlabel.h"
#include "framed/rzpanel.h"
#include "framed/rzradchk.h"
#include "framed/rzradgrp.h"
#include "platform/core/formres.h"

namespace framedtest {
namespace {

const char* const kForm = reinterpret_cast<const char*>(
    u8R"(object W: TForm
  Caption = '设置'
  Color = clBtnFace
  Font.Name = '宋体'
  Font.Height = -12
  object chk_classic: TRzCheckBox
    Left = 12
    Top = 12
    Caption = '自动保存'
    Checked = True
  end
  object chk_hot: TRzCheckBox
    Left = 12
    Top = 36
    Caption = '启动时最小化'
    AllowGrayed = True
    State = cbGrayed
    HotTrack = True
    FrameColor = clNavy
  end
  object rb_classic: TRzRadioButton
    Left = 160
    Top = 12
    Caption = '按号码'
    Checked = True
  end
  object rb_hot: TRzRadioButton
    Left = 160
    Top = 36
    Caption = '按姓名'
    HotTrack = True
    FrameColor = clNavy
    Checked = True
  end
  object pnl: TRzPanel
    Left = 300
    Top = 12
    Width = 120
    Height = 60
    BorderOuter = fsFlatRounded
    VisualStyle = vsGradient
    GradientColorStyle = gcsCustom
    GradientColorStart = clWhite
    GradientColorStop = clSilver
    DotGridVisible = True
    DotGridColor = clNavy
  end
  object grp_flat: TRzGroupBox
    Left = 12
    Top = 70
    Width = 130
    Height = 80
    Caption = '分组'
  end
  object grp_std: TRzGroupBox
    Left = 150
    Top = 70
    Width = 130
    Height = 80
    Caption = '选项'
    GroupStyle = gsStandard
    CheckBoxVisible = True
  end
  object grp_banner: TRzGroupBox
    Left = 290
    Top = 80
    Width = 130
    Height = 70
    Caption = '标题'
    GroupStyle = gsBanner
    GradientColorStyle = gcsCustom
    GradientColorStart = clWhite
    GradientColorStop = clNavy
  end
  object rg: TRzRadioGroup
    Left = 12
    Top = 160
    Width = 270
    Height = 70
    Caption = '查找方式'
    Columns = 2
    Items.Strings = ('号码' '拼音首字母' '全拼' '姓名')
    ItemIndex = 1
  end
  object lbl: TRzLabel
    Left = 300
    Top = 160
    Caption = '塔维智能电话本'
    BorderOuter = fsFlat
    TextStyle = tsRaised
  end
  object url: TRzURLLabel
    Left = 300
    Top = 190
    Caption = 'http://example.org'
  end
  object sep: TRzSeparator
    Left = 12
    Top = 240
    Width = 410
    HighlightColor = clNavy
  end
end
)");

template <class C>
C* Find(TForm* f, const char* name) {
  auto* c = dynamic_cast<C*>(f->FindComponent(name));
  EXPECT_TRUE(c) << name;
  return c;
}

// The screen colour at a point of a control's client area.
TColor At(TControl* c, int x, int y) {
  TPoint p = c->ClientToScreen(TPoint(x, y));
  return TShot().At(p.X, p.Y);
}

TColor GlyphAt(TRzCustomGlyphButton* b, int x, int y) {
  TRect g = b->GlyphRect();
  return At(b, g.Left + x, g.Top + y);
}

TEST_F(FramedTest, ScreenshotOfOptionControlsInEachLook) {
  auto* w = new TForm(Application);
  ReadComponentFromText(w, kForm, "options.form");
  w->SetBounds(40, 40, 440, 290);
  auto* chkClassic = Find<TRzCheckBox>(w, "chk_classic");
  auto* chkHot = Find<TRzCheckBox>(w, "chk_hot");
  auto* rbClassic = Find<TRzRadioButton>(w, "rb_classic");
  auto* rbHot = Find<TRzRadioButton>(w, "rb_hot");
  auto* pnl = Find<TRzPanel>(w, "pnl");
  auto* grpFlat = Find<TRzGroupBox>(w, "grp_flat");
  auto* grpStd = Find<TRzGroupBox>(w, "grp_std");
  auto* grpBanner = Find<TRzGroupBox>(w, "grp_banner");
  auto* rg = Find<TRzRadioGroup>(w, "rg");
  auto* sep = Find<TRzSeparator>(w, "sep");
  ASSERT_TRUE(chkClassic && chkHot && rbClassic && rbHot && pnl && grpFlat && grpStd && grpBanner && rg && sep);
  EXPECT_FALSE(rbClassic->Checked()) << "its sibling, checked later, took the check";
  EXPECT_EQ(rg->ItemIndex(), 1);
  ShowActive(w);
  ASSERT_TRUE(HeadlessBackend().SaveScreenPng(ShotPath("options_classic.png")));
  TColor face = ColorToRGB(clBtnFace);

  // The classic check box: a sunken square, white inside, the mark dark.
  EXPECT_EQ(GlyphAt(chkClassic, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(GlyphAt(chkClassic, 2, 2), ColorToRGB(clWindow));
  TShot shot;
  TPoint g0 = chkClassic->ClientToScreen(chkClassic->GlyphRect().TopLeft());
  EXPECT_FALSE(IsRectEmpty(shot.InkBox(TRect(g0.X + 2, g0.Y + 2, g0.X + 11, g0.Y + 11), [&](int x, int y) {
    return shot.Dark(x, y);
  }))) << "the check mark";
  // The hot-tracking look: a navy outline, the grayed square in the highlight colour.
  EXPECT_EQ(GlyphAt(chkHot, 0, 0), clNavy);
  EXPECT_EQ(GlyphAt(chkHot, 1, 1), ColorToRGB(clWindow));
  EXPECT_EQ(GlyphAt(chkHot, 6, 6), ColorToRGB(clHighlight));
  // Round glyphs: the corner shows the form, the dot the highlight colour.
  EXPECT_EQ(GlyphAt(rbHot, 0, 0), face);
  EXPECT_EQ(GlyphAt(rbHot, 6, 0), clNavy);
  EXPECT_EQ(GlyphAt(rbHot, 6, 6), ColorToRGB(clHighlight));
  EXPECT_EQ(GlyphAt(rbClassic, 0, 0), face) << "the classic circle leaves its corners to the form";

  // The panel: cut corners, a gradient from white at the top to silver at the bottom and
  // a navy dot every eight pixels.
  EXPECT_EQ(At(pnl, 0, 0), face) << "a cut corner";
  TColor flat = ShiftColorLightness(clBtnShadow, 30);
  EXPECT_EQ(At(pnl, 0, 30), flat);
  EXPECT_EQ(At(pnl, 1, 1), flat) << "the corner pixel in the shifted flat colour";
  TColor top = At(pnl, 60, 3), bottom = At(pnl, 60, 56);
  EXPECT_GT(top & 0xFF, bottom & 0xFF) << "lighter at the top";
  EXPECT_LE(std::abs(static_cast<int>(bottom & 0xFF) - 0xC0), 4) << "silver at the bottom";
  EXPECT_EQ(At(pnl, 2 + 8 - 1, 2 + 8 - 1), clNavy) << "the first dot";
  EXPECT_EQ(At(pnl, 2 + 16 - 1, 2 + 24 - 1), clNavy);
  EXPECT_NE(At(pnl, 2 + 8, 2 + 8 - 1), clNavy);

  // The flat group box: a shadow line shifted by 30 with cut corners, its top through the
  // middle of the caption row, the caption 8 pixels in.
  int f = grpFlat->CaptionRect().Height() / 2 - 1;
  EXPECT_EQ(At(grpFlat, 0, f + 10), flat);
  EXPECT_EQ(At(grpFlat, 0, f), face) << "the corner is cut";
  EXPECT_EQ(At(grpFlat, 1, f + 1), flat);
  EXPECT_EQ(grpFlat->CaptionRect().Left, 8);
  EXPECT_EQ(At(grpFlat, 50, grpFlat->Height() - 1), flat);
  // The standard box: the etched frame with its caption check box, checked.
  EXPECT_EQ(At(grpStd, 0, f + 10), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(grpStd, 1, f + 10), ColorToRGB(clBtnHighlight));
  EXPECT_TRUE(grpStd->CheckBoxChecked());
  // The banner: a gradient from white at the top to navy at the bottom inside a box.
  TRect banner = grpBanner->CaptionRect();
  EXPECT_EQ(At(grpBanner, 0, banner.Top + 5), flat);
  TColor upper = At(grpBanner, banner.Right - 3, banner.Top + 1),
         lower = At(grpBanner, banner.Right - 3, banner.Bottom - 2);
  EXPECT_GT(upper & 0xFF, lower & 0xFF);
  EXPECT_GT((lower >> 16) & 0xFF, lower & 0xFF) << "blue at the bottom";
  // The radio group: two columns, the second item checked.
  EXPECT_EQ(rg->Buttons(2)->Left(), rg->Buttons(0)->Left() + rg->Buttons(0)->Width() + 4);
  EXPECT_TRUE(rg->Buttons(1)->Checked());
  // The separator: navy in the middle, the form's colour at the ends.
  EXPECT_LT(At(sep, 205, 0) & 0xFF, At(sep, 1, 0) & 0xFF);

  // The visual style: check boxes and group boxes take its look.
  SetThemesEnabled(true);
  RedrawWindow(w->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  Pump();
  ASSERT_TRUE(HeadlessBackend().SaveScreenPng(ShotPath("options_themed.png")));
  EXPECT_EQ(GlyphAt(chkClassic, 0, 0), static_cast<TColor>(RGB(28, 81, 128))) << "the style's outline";
  EXPECT_EQ(GlyphAt(chkHot, 0, 0), static_cast<TColor>(RGB(28, 81, 128)));
  EXPECT_EQ(At(grpFlat, 0, f + 10), static_cast<TColor>(RGB(208, 208, 191))) << "the style's group frame";
  EXPECT_EQ(GlyphAt(rg->Buttons(0), 6, 0), static_cast<TColor>(RGB(28, 81, 128))) << "the group's buttons too";
}

}  // namespace
}  // namespace framedtest

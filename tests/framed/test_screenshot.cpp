// A window of one of each framed control, read from a form resource and shown headless.
#include "framed_fixture.h"

#include "platform/core/formres.h"

namespace framedtest {
namespace {

const char* const kForm = reinterpret_cast<const char*>(
    u8R"(object W: TForm
  Caption = '塔维智能电话本'
  Color = clBtnFace
  Font.Name = '宋体'
  Font.Height = -12
  object cb_group: TRzComboBox
    Left = 12
    Top = 23
    Width = 160
    Height = 29
    Style = csDropDownList
    FlatButtons = True
    BeepOnInvalidKey = False
    Items.Strings = ('全部' '家人' '同事')
    ItemIndex = 0
  end
  object edt: TRzEdit
    Left = 179
    Top = 15
    Width = 300
    Height = 41
    Alignment = taRightJustify
    CharCase = ecLowerCase
    Color = clSilver
    FrameHotStyle = fsBump
    FrameHotTrack = True
    FrameStyle = fsStatus
    FrameVisible = True
  end
  object btn_save: TRzBitBtn
    Left = 488
    Top = 15
    Width = 74
    Height = 41
    Caption = '保存'
    HotTrack = True
    Kind = bkOK
  end
  object btn_close: TRzButton
    Left = 488
    Top = 70
    Width = 74
    Height = 25
    Caption = '关闭'
    Cancel = True
    ModalResult = 2
  end
  object lst: TRzListBox
    Left = 12
    Top = 70
    Width = 200
    Height = 110
    FrameVisible = True
    FrameColor = clNavy
    Items.Strings = ('//家人' '张三' '李四' '//同事' '王五')
    ShowGroups = True
  end
end
)");

TEST_F(FramedTest, ScreenshotOfAWindowOfFramedControls) {
  auto* w = new TForm(Application);
  ReadComponentFromText(w, kForm, "framed.form");
  w->SetBounds(60, 60, 590, 230);
  auto* edt = static_cast<TRzEdit*>(w->FindComponent("edt"));
  auto* group = static_cast<TRzComboBox*>(w->FindComponent("cb_group"));
  auto* save = static_cast<TRzBitBtn*>(w->FindComponent("btn_save"));
  auto* close = static_cast<TRzButton*>(w->FindComponent("btn_close"));
  auto* list = static_cast<TRzListBox*>(w->FindComponent("lst"));
  ASSERT_TRUE(edt && group && save && close && list);
  EXPECT_EQ(group->Text(), "全部");
  EXPECT_EQ(save->Caption(), "保存") << "the stored caption wins over the kind's";
  EXPECT_EQ(close->ModalResult(), mrCancel);
  ShowActive(w);
  group->SetFocus();
  Pump();
  ASSERT_TRUE(HeadlessBackend().SaveScreenPng(ShotPath("framed_window.png")));

  // The search box: status frame in shades of its silver face, silver inside (on its
  // middle row: its height follows its font's line).
  TColor silver = ColorToRGB(clSilver);
  const int mid = edt->Height() / 2;
  EXPECT_EQ(WindowPixel(edt, 0, mid), ShadeColor(clSilver, 50));
  EXPECT_EQ(WindowPixel(edt, edt->Width() - 1, mid), TintColor(clSilver, 100));
  EXPECT_EQ(WindowPixel(edt, 1, mid), silver);
  EXPECT_EQ(WindowPixel(edt, 8, mid), silver);
  // The list box: a flat navy frame, and a header band without its prefix.
  EXPECT_EQ(WindowPixel(list, 0, 50), clNavy);
  EXPECT_EQ(WindowPixel(list, list->Width() - 1, 50), clNavy);
  // The hot-track button has the cut-corner rim: its corner shows the form.
  EXPECT_EQ(WindowPixel(save, 0, 0), ColorToRGB(clBtnFace));
  EXPECT_EQ(WindowPixel(save, 1, 1), ShadeColor(clBtnFace, 20));
  // Each control stands where its bounds say.
  for (TWinControl* c : std::vector<TWinControl*>{edt, group, save, close, list}) {
    TPoint o = w->ClientToScreen(TPoint(c->Left(), c->Top()));
    EXPECT_EQ(ScreenRect(c), TRect(o.X, o.Y, o.X + c->Width(), o.Y + c->Height())) << c->Name();
  }
  // Typing Chinese into the group box selects by the whole character.
  Type(u8"同");
  Pump();
  EXPECT_EQ(group->Text(), "同事");
}

}  // namespace
}  // namespace framedtest

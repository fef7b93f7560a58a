// Message boxes and message dialogs answered through their buttons and keys, the input
// box, and the open, save and font dialogs driven as a user drives them.
#include "platform/core/encoding.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/stdctrls.h"
#include "test_menus_fixture.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <fstream>

using namespace vcltest;

namespace {

// Reaches into whatever dialog is up by the names of its components. The helpers are static, so
// the steps of a script can use them without capturing the test.
class DialogTest : public VclTest {
 protected:
  // The modal form that is up now.
  static TCustomForm* Up() { return Screen->ActiveCustomForm(); }
  // Null when no form is up, when it has no component of that name, or when the component is not a
  // T. A caller that uses the result straight away relies on none of these being so.
  template <class T = TControl>
  static T* Part(const char* name) {
    TCustomForm* f = Up();
    return f ? dynamic_cast<T*>(f->FindComponent(name)) : nullptr;
  }
  // The assertion leaves only this helper, so a missing control is reported and the script goes on
  // to its next step.
  static void ClickOn(TControl* c) {
    ASSERT_NE(c, nullptr);
    Click(c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2)));
  }
  // A button that is missing is left out, which makes the list shorter than the one expected and
  // fails the comparison.
  static std::vector<AnsiString> Captions(const std::vector<const char*>& names) {
    std::vector<AnsiString> r;
    for (const char* n : names)
      if (auto* b = Part<TButton>(n)) r.push_back(b->Caption());
    return r;
  }
};

// ---------------------------------------------------------------------------------
// Message boxes

struct BoxCase {
  // Buttons and default button only; the warning icon is added when the box is shown.
  UINT flags;
  std::vector<const char*> buttons;  // names, left to right
  std::vector<const char*> captions;
  std::vector<int> keys;  // pressed in turn; 0 clicks the button named by clickName
  // Read only for a 0 in keys, so it is null in the rows that use none.
  const char* clickName;
  int result;
};

TEST_F(DialogTest, MessageBoxAnswersWithTheButtonChosen) {
  // Each row is one box. With MB_YESNOCANCEL and MB_DEFBUTTON2, for example, Enter answers with
  // the second button and the result is IDNO.
  const BoxCase cases[] = {
      {MB_OK, {"OK"}, {"确定"}, {VK_RETURN}, nullptr, IDOK},
      {MB_OK, {"OK"}, {"确定"}, {VK_ESCAPE}, nullptr, IDOK},  // Esc answers the only button
      {MB_OKCANCEL, {"OK", "Cancel"}, {"确定", "取消"}, {VK_RETURN}, nullptr, IDOK},
      {MB_OKCANCEL, {"OK", "Cancel"}, {"确定", "取消"}, {VK_ESCAPE}, nullptr, IDCANCEL},
      {MB_OKCANCEL, {"OK", "Cancel"}, {"确定", "取消"}, {0}, "Cancel", IDCANCEL},
      {MB_YESNO, {"Yes", "No"}, {"是(&Y)", "否(&N)"}, {VK_RETURN}, nullptr, IDYES},
      {MB_YESNO, {"Yes", "No"}, {"是(&Y)", "否(&N)"}, {'N'}, nullptr, IDNO},
      // No Cancel button: Esc does nothing, the box waits for a button.
      {MB_YESNO, {"Yes", "No"}, {"是(&Y)", "否(&N)"}, {VK_ESCAPE, 0}, "No", IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON2,
       {"Yes", "No", "Cancel"},
       {"是(&Y)", "否(&N)", "取消"},
       {VK_RETURN},
       nullptr,
       IDNO},
      {MB_YESNOCANCEL, {"Yes", "No", "Cancel"}, {"是(&Y)", "否(&N)", "取消"}, {VK_ESCAPE}, nullptr, IDCANCEL},
      {MB_RETRYCANCEL, {"Retry", "Cancel"}, {"重试(&R)", "取消"}, {VK_RETURN}, nullptr, IDRETRY},
      {MB_RETRYCANCEL, {"Retry", "Cancel"}, {"重试(&R)", "取消"}, {VK_ESCAPE}, nullptr, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
       {"Abort", "Retry", "Ignore"},
       {"中止(&A)", "重试(&R)", "忽略(&I)"},
       {VK_RETURN},
       nullptr,
       IDIGNORE},
      {MB_ABORTRETRYIGNORE,
       {"Abort", "Retry", "Ignore"},
       {"中止(&A)", "重试(&R)", "忽略(&I)"},
       {'A'},
       nullptr,
       IDABORT},
      {MB_ABORTRETRYIGNORE, {"Abort", "Retry", "Ignore"}, {"中止(&A)", "重试(&R)", "忽略(&I)"}, {0}, "Retry", IDRETRY},
  };
  ShowForm();
  for (const BoxCase& c : cases) {
    std::string what = "flags " + std::to_string(c.flags) + " keys " + std::to_string(c.keys.size());
    // Filled by the first step while the box is up and compared after it has closed, since its
    // controls cannot be read then.
    AnsiString caption, text;
    std::vector<AnsiString> captions;
    std::vector<std::function<void()>> steps;
    // Has to come before the keys, the last of which closes the box.
    steps.push_back([&] {
      ASSERT_NE(Up(), nullptr);
      caption = Up()->Caption();
      if (auto* l = Part<TLabel>("Message")) text = l->Caption();
      captions = Captions(c.buttons);
    });
    for (int k : c.keys)
      steps.push_back([k, &c] {
        // The key is captured by value, because the loop variable is gone by the time the step
        // runs. The case is captured by reference, as the table outlives the call.
        if (k) Key(k);
        else ClickOn(Part(c.clickName));
      });
    // Set up before the box is shown: MessageBox does not return until one of the steps has
    // answered it.
    Script(steps);
    // No button has this value, so a box that never closed fails the comparison of results as
    // well.
    int r = -1;
    try {
      r = Application->MessageBox("确认删除？", "提示!", c.flags | MB_ICONWARNING);
    } catch (EMessageLoopStalled&) {
      ADD_FAILURE() << what << ": the box did not close";
      // The form on top is looked up again on each turn, so a stack of modal forms is taken down
      // one by one. Without this, a box left open would get in the way of the rows that follow.
      for (TCustomForm* f = Up(); f && f->FormState().Contains(fsModal); f = Up()) EndModal(f, mrCancel);
    }
    // The steps refer to locals of this turn of the loop and must not be run after it.
    SetIdleHandler(nullptr);
    EXPECT_EQ(r, c.result) << what;
    EXPECT_EQ(caption, "提示!") << what;
    EXPECT_EQ(text, "确认删除？") << what;
    // The expected captions are plain pointers; turning them into strings compares the text and
    // not the addresses.
    EXPECT_EQ(captions, std::vector<AnsiString>(c.captions.begin(), c.captions.end())) << what;
  }
}

TEST_F(DialogTest, MessageBoxWrapsLongTextBesideItsIconAndBeeps) {
  AnsiString longText;
  // Sixty copies of the phrase without a line break, so the box has to wrap the text itself.
  for (int i = 0; i < 60; ++i) longText += "您选择了导入前删除现有记录，";
  TRect box, label, icon, ok;
  // The counter runs on from earlier messages, so only the difference is tested.
  int beeps = GetMessageBeepCount();
  Script({[&] {
            // This rectangle is in screen coordinates, while the three below it are relative to
            // the form. That is why only the width of the box is used with them.
            GetWindowRect(Up()->Handle(), &box);
            label = Part("Message")->BoundsRect();
            icon = Part("Image")->BoundsRect();
            ok = Part("OK")->BoundsRect();
            EXPECT_TRUE(HeadlessBackend().SaveScreenPng(ShotPath("dialogs_message_box.png")));
            TScreenShot shot;
            // The warning icon is yellow inside.
            TPoint mid = Part("Image")->ClientToScreen(TPoint(16, 24));
            // The point read is (11, 24) within the image.
            EXPECT_EQ(shot.At(mid.X - 5, mid.Y), clYellow);
          },
          [] { Key(VK_RETURN); }});
  EXPECT_EQ(StandardMessageBox(longText, "", MB_OK | MB_ICONWARNING), IDOK);
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
  // Two thirds of the screen and 40 pixels more: on a screen 1200 wide, at most 840.
  EXPECT_LE(box.Width(), Screen->Width() * 2 / 3 + 40);
  // More than one and a half times the icon's height, so 48 for an icon of 32.
  EXPECT_GT(label.Height(), 3 * icon.Height() / 2) << "the text wraps onto several lines";
  EXPECT_GE(label.Left, icon.Right);
  EXPECT_GT(ok.Top, label.Bottom);
  // The button's middle is measured within the form and half the width over the whole window, so a
  // few pixels of difference are let through.
  EXPECT_NEAR((ok.Left + ok.Right) / 2, box.Width() / 2, 8) << "the buttons are centred";
}

// A box of a text many screens long (a name of 32,767 characters quoted whole) stood taller
// than the screen, its text and its OK button off it. The box stays on the work area, its
// text cut with "…" where the room ends, its buttons on the screen.
TEST_F(DialogTest, NoMessageBoxIsLargerThanTheScreenAndItsButtonsAreOnIt) {
  // Two bytes for each character, which the loop below fills in pairs; hence the step of 2.
  AnsiString lines, words, name(2 * 32767, '\0');
  for (size_t i = 0; i < name.size(); i += 2) {
    name[i] = static_cast<char>(0xD5);  // 张
    name[i + 1] = static_cast<char>(0xC5);
  }
  for (int i = 0; i < 3000; ++i) lines += "第 " + IntToStr(i) + " 行\r\n";
  for (int i = 0; i < 20000; ++i) words += "word ";
  // The cases break the text in different ways: at no space, at line ends, at spaces, and with no
  // place to break at all. In the fifth the caption is the long part, so its text must come
  // through whole.
  const struct {
    const char* what;
    AnsiString text, caption;
    bool cut;
  } cases[] = {
      {"a name of 32,767 characters", "无法导入“" + name + "”。", "", true},
      {"3,000 short lines", lines, "", true},
      {"20,000 words", words, "", true},
      {"132,000 digits without a break", AnsiString(132000, '7'), "", true},
      {"a caption as long as a screen", "确认删除？", AnsiString(2000, 'C'), false},
      {"a text that fits", "确认删除？", "", false},
  };
  const TRect work = Screen->WorkAreaRect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRect box, ok, cancel;
    AnsiString shown;
    // All three rectangles come from GetWindowRect and so are in screen coordinates. They can be
    // compared with each other and with the work area.
    Script({[&] {
              GetWindowRect(Up()->Handle(), &box);
              GetWindowRect(Part<TWinControl>("OK")->Handle(), &ok);
              GetWindowRect(Part<TWinControl>("Cancel")->Handle(), &cancel);
              shown = Part("Message")->Caption();
            },
            [] { Key(VK_RETURN); }});
    // The box is answered with Enter, which also shows that the default button still works at the
    // largest size.
    EXPECT_EQ(StandardMessageBox(c.text, c.caption, MB_OKCANCEL | MB_ICONWARNING), IDOK);
    SetIdleHandler(nullptr);
    EXPECT_GE(box.Left, work.Left);
    EXPECT_GE(box.Top, work.Top);
    EXPECT_LE(box.Right, work.Right);
    EXPECT_LE(box.Bottom, work.Bottom);
    // The box has just been found to lie in the work area, so buttons within the box are on the
    // screen too.
    for (const TRect& b : {ok, cancel}) {
      EXPECT_GE(b.Left, box.Left);
      EXPECT_LE(b.Right, box.Right);
      EXPECT_GE(b.Top, box.Top);
      EXPECT_LE(b.Bottom, box.Bottom);
    }
    if (c.cut) {
      // Guards the subtractions below: sizes are unsigned, and a text shorter than 2 would wrap
      // round to a huge count.
      ASSERT_GT(shown.size(), 2u);
      // The sign takes two bytes in these strings, so the last two are compared as one.
      EXPECT_EQ(shown.substr(shown.size() - 2), "…");
      // Everything before the sign must be the beginning of the text, byte for byte; only the end
      // may be lost.
      EXPECT_EQ(shown.substr(0, shown.size() - 2), c.text.substr(0, shown.size() - 2)) << "the text's start, whole";
      // Without a lower limit, a box showing a word and the sign would pass.
      EXPECT_GT(shown.size(), 200u) << "as much as the screen holds";
    } else {
      EXPECT_EQ(shown, c.text);
    }
  }
}

TEST_F(DialogTest, MessageDialogsHaveTheirCaptionsAndButtons) {
  // One row for each kind of dialog: its type and buttons, the key that answers it, and the
  // caption and result expected.
  struct {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    int key;
    const char* caption;
    TModalResult result;
  } cases[] = {
      {mtWarning, mbOKCancel, VK_RETURN, "警告", mrOk},
      {mtError, TMsgDlgButtons{mbYes, mbNo, mbAll}, 'A', "错误", mrAll},
      {mtError, TMsgDlgButtons{mbYes, mbNo, mbAll}, VK_ESCAPE, "错误", mrNo},  // No stands in for Cancel
      {mtConfirmation, mbOKCancel, VK_ESCAPE, "确认", mrCancel},
      {mtInformation, TMsgDlgButtons{mbOK}, VK_ESCAPE, "信息", mrOk},
      {mtCustom, mbYesNoCancel, VK_RETURN, "Brisquell test", mrYes},
  };
  // The custom type has no caption of its own and shows the application's title, so the title is
  // set before the dialogs are made.
  Application->SetTitle("Brisquell test");
  ShowForm();
  for (auto& c : cases) {
    AnsiString caption;
    // The caption is read in a step of its own, before the key closes the dialog.
    Script({[&] { caption = Up()->Caption(); }, [&] { Key(c.key); }});
    EXPECT_EQ(MessageDlg("Delete record?", c.type, c.buttons, 0), c.result) << c.caption;
    SetIdleHandler(nullptr);
    EXPECT_EQ(caption, c.caption);
  }
}

TEST_F(DialogTest, TestsCanAnswerMessagesWithoutShowingThem) {
  std::vector<std::string> seen;
  // Stands in for the box and answers OK. Each call is kept as caption, text and flags in UTF-8,
  // separated by bars.
  SetMessageBoxHandler([&](const AnsiString& text, const AnsiString& caption, UINT flags) {
    seen.push_back(AnsiToUtf8(caption + "|" + text) + "|" + std::to_string(flags));
    return IDOK;
  });
  // Answers message dialogs apart from boxes: Cancel where that button is offered, otherwise OK.
  // The MessageDlg call below therefore leaves no entry in seen.
  SetMessageDlgHandler(
      [](const AnsiString&, TMsgDlgType, TMsgDlgButtons b, int) { return b.Contains(mbCancel) ? mrCancel : mrOk; });
  Application->SetTitle("电话本");
  ShowMessage("已提取到剪贴板!");
  ShowMessageFmt("已成功导入 %d 条记录！", {3});
  EXPECT_EQ(MessageDlg("Clear selected cells?", mtConfirmation, mbOKCancel, 0), mrCancel);
  EXPECT_EQ(MessageBoxA(nullptr, "确认删除？", "提示!", MB_OKCANCEL | MB_ICONWARNING), IDOK);
  // With a null caption the box takes the default one, which is the caption in the last entry
  // expected.
  MessageBoxA(nullptr, "x", nullptr, MB_OK);
  SetMessageDlgHandler(nullptr);
  // Both ShowMessage calls pass the title as caption and flags of 0. The 49 is MB_OKCANCEL, 1,
  // plus MB_ICONWARNING, 48.
  EXPECT_EQ(seen,
            (std::vector<std::string>{Utf8(u8"电话本|已提取到剪贴板!|0"), Utf8(u8"电话本|已成功导入 3 条记录！|0"),
                                      Utf8(u8"提示!|确认删除？|49"), Utf8(u8"错误|x|0")}));
}

TEST_F(DialogTest, InputQueryGivesTheTypedTextOnOKOnly) {
  // Goes in as the text first shown and comes back as the answer. After Escape it must still hold
  // the name accepted before.
  AnsiString value = "旧值";
  Script({[] { InjectText(u"新的名字"); }, [] { Key(VK_RETURN); }});
  EXPECT_TRUE(InputQuery("输入", "姓名:", value));
  EXPECT_EQ(value, "新的名字") << "the old text was selected and typed over";
  Script({[] { InjectText(u"丢弃"); }, [] { Key(VK_ESCAPE); }});
  EXPECT_FALSE(InputQuery("输入", "姓名:", value));
  EXPECT_EQ(value, "新的名字");
  SetIdleHandler(nullptr);
}

// ---------------------------------------------------------------------------------
// File dialogs

class FileDialogTest : public DialogTest {
 protected:
  // Makes a file of one byte, closed at the end of the statement. The name may contain a folder,
  // but that folder has to exist already.
  void Touch(const AnsiString& name) { std::ofstream(HostPath(dir + "/" + name)) << "x"; }
  static std::vector<AnsiString> ListedFiles() {
    std::vector<AnsiString> r;
    auto* list = Part<TListBox>("FileList");
    // Testing the pointer in the condition gives an empty list when no file dialog is up.
    for (int i = 0; list && i < list->Items()->Count(); ++i) r.push_back(list->Items()->Strings(i));
    return r;
  }
  // Types a name into the file name edit, over what it holds.
  static void TypeName(const WideString& name) {
    auto* edit = Part<TEdit>("FileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    // Injected text goes in at the selection, so selecting everything makes it replace the old
    // name.
    edit->SelectAll();
    InjectText(name);
  }
  testsupport::TTempDir tmp;
  // Members are set up in the order they are declared. This one reads tmp and so has to stay below
  // it.
  AnsiString dir = tmp.Dir();
};

TEST_F(FileDialogTest, OpenDialogListsFoldersThenTheFilesOfTheFilter) {
  Touch("通讯录.xls");
  Touch("备份.XLS");
  Touch("说明.txt");
  // The name begins with a dot; neither of the lists expected below contains it.
  Touch(".隐藏.xls");
  ASSERT_TRUE(CreateDir(dir + "/子目录"));
  Touch("子目录/内部.xls");
  auto* dlg = new TOpenDialog(Application);
  dlg->SetTitle("选择导入文件(建议生成模板后将您的信息复制过来),遇空行停止");
  // Name and pattern in turn, separated by bars. The filters are counted from 1, so the second one
  // is FilterIndex 2 at the end.
  dlg->SetFilter("Excel文件|*.xls|所有文件|*.*");
  dlg->SetInitialDir(dir);
  // Makes the dialog refuse a name that is not there. It reports it through the message handler
  // below and stays open for the next step.
  dlg->SetOptions(dlg->Options() + TOpenOptions{ofFileMustExist});
  std::vector<AnsiString> excel, all, inner;
  AnsiString caption;
  std::vector<AnsiString> messages;
  SetMessageBoxHandler([&](const AnsiString& text, const AnsiString&, UINT) {
    messages.push_back(text);
    return IDOK;
  });
  ShowForm();
  // One visit to the dialog: read the list, change the filter, type a missing name, enter the
  // folder, read again, and choose the file there. Each later step needs the dialog still open.
  Script({[&] {
            caption = Up()->Caption();
            excel = ListedFiles();
          },
          [] {
            auto* combo = Part<TComboBox>("FilterCombo");
            combo->SetFocus();
            Key(VK_DOWN);  // the second filter
          },
          [&] { all = ListedFiles(); }, [] { TypeName(u"没有这个.xls"); }, [] { Key(VK_RETURN); },
          [] {
            // Into the folder by a double click on it.
            auto* list = Part<TListBox>("FileList");
            // Folders are listed before files, so item 0 is the only folder.
            TRect r = list->ItemRect(0);
            TPoint p = list->ClientToScreen(TPoint(r.Left + 30, (r.Top + r.Bottom) / 2));
            // Two clicks at one point with no other input between them make the double click.
            Click(p);
            Click(p);
          },
          [&] { inner = ListedFiles(); }, [] { TypeName(u"内部.xls"); }, [] { Key(VK_RETURN); }});
  ASSERT_TRUE(dlg->Execute());
  SetIdleHandler(nullptr);
  EXPECT_EQ(caption, "选择导入文件(建议生成模板后将您的信息复制过来),遇空行停止");
  // The pattern also takes the name ending in capitals, and the folder is listed though it does
  // not match.
  EXPECT_EQ(excel, (std::vector<AnsiString>{"子目录", "备份.XLS", "通讯录.xls"}));
  EXPECT_EQ(all, (std::vector<AnsiString>{"子目录", "备份.XLS", "说明.txt", "通讯录.xls"}));
  EXPECT_EQ(inner, (std::vector<AnsiString>{"内部.xls"})) << "the second filter stays chosen";
  // Exactly one message, for the missing name; the file chosen in the end raised none.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("没有这个.xls"), AnsiString::npos);
  // The path includes the folder entered by the double click, not only the folder the dialog began
  // in.
  EXPECT_EQ(dlg->FileName(), dir + "/子目录/内部.xls");
  EXPECT_EQ(dlg->FilterIndex(), 2);
  ASSERT_EQ(dlg->Files()->Count(), 1);
  EXPECT_EQ(dlg->Files()->Strings(0), dlg->FileName());
  EXPECT_EQ(GetCurrentDir(), ExpandFileName(".")) << "the dialog leaves the current folder alone";
}

TEST_F(FileDialogTest, SaveDialogAddsTheDefaultExtensionAndAsksBeforeReplacing) {
  Touch("已有.XLS");
  auto* dlg = new TSaveDialog(Application);
  dlg->SetTitle("导出为...");
  dlg->SetFilter("Excel文件|*.xls");
  // Added as written here to a name typed without one, so the first run below gives a name ending
  // in ".XLS".
  dlg->SetDefaultExt("XLS");
  dlg->SetInitialDir(dir);
  dlg->SetOptions(dlg->Options() + TOpenOptions{ofOverwritePrompt});
  std::vector<AnsiString> asked;
  // One answer for each question expected, taken from the front. The list must not run out while
  // questions still come.
  std::vector<int> answers = {IDNO, IDYES};
  SetMessageBoxHandler([&](const AnsiString& text, const AnsiString& caption, UINT flags) {
    asked.push_back(caption + "|" + text);
    // The mask leaves only the button part of the flags, so the icon may be anything.
    EXPECT_EQ(flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  ShowForm();
  bool openAfterNo = false;

  // A new name gets the extension.
  Script({[] { TypeName(u"导出"); }, [] { Key(VK_RETURN); }});
  // No file of this name exists yet, so nothing is asked and asked stays empty.
  ASSERT_TRUE(dlg->Execute());
  EXPECT_EQ(dlg->FileName(), dir + "/导出.XLS");
  EXPECT_TRUE(asked.empty());

  // An existing one is asked about: No keeps the dialog open, Yes takes the file.
  Script({[] { TypeName(u"已有"); }, [] { Key(VK_RETURN); }, [&] { openAfterNo = dlg->Form() != nullptr; },
          [] { Key(VK_RETURN); }});
  // The first Enter meets IDNO and the dialog stays up, as the third step records. The second
  // Enter asks again, meets IDYES and closes it, which makes two questions.
  ASSERT_TRUE(dlg->Execute());
  SetIdleHandler(nullptr);
  EXPECT_TRUE(openAfterNo);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "导出为...|已有.XLS 已存在。\n要替换它吗?");
  EXPECT_EQ(dlg->FileName(), dir + "/已有.XLS");

  // Cancel keeps the last choice.
  Script({[] { TypeName(u"别的"); }, [] { Key(VK_ESCAPE); }});
  // A false result must not touch FileName, though another name had been typed.
  EXPECT_FALSE(dlg->Execute());
  SetIdleHandler(nullptr);
  EXPECT_EQ(dlg->FileName(), dir + "/已有.XLS");
}

TEST_F(FileDialogTest, MultipleSelectionGivesEveryFileAndOnCanCloseMayRefuse) {
  for (const char* n : {"一.xls", "二.xls", "三.xls"}) Touch(n);
  auto* dlg = new TOpenDialog(Application);
  dlg->SetInitialDir(dir);
  dlg->SetOptions(dlg->Options() + TOpenOptions{ofAllowMultiSelect});
  int asked = 0;
  // The first question gives 1 > 1, which refuses; the second gives 2 > 1, which lets the dialog
  // close.
  dlg->OnCanClose = TCloseQueryEvent([&](TObject*, bool& can) { can = ++asked > 1; });
  AnsiString typed;
  auto clickItem = [](int i, bool ctrl) {
    auto* list = Part<TListBox>("FileList");
    TRect r = list->ItemRect(i);
    // Ctrl is held only round this one click, which adds the item to the selection instead of
    // replacing it.
    if (ctrl) InjectKey(VK_CONTROL, true);
    Click(list->ClientToScreen(TPoint(r.Left + 30, (r.Top + r.Bottom) / 2)));
    if (ctrl) InjectKey(VK_CONTROL, false);
  };
  ShowForm();
  // The first and third items are selected, the name edit is read, and OK is pressed twice because
  // the first press is refused.
  Script({[&] { clickItem(0, false); }, [&] { clickItem(2, true); },
          [&] { typed = Part<TEdit>("FileNameEdit")->Text(); }, [] { ClickOn(Part("OKButton")); },
          [] { ClickOn(Part("OKButton")); }});
  ASSERT_TRUE(dlg->Execute());
  SetIdleHandler(nullptr);
  // Listed in byte order of their names: 二 (B6FE), 三 (C8FD), 一 (D2BB).
  EXPECT_EQ(typed, "\"二.xls\" \"一.xls\"");
  EXPECT_EQ(asked, 2) << "the first OK was refused";
  ASSERT_EQ(dlg->Files()->Count(), 2);
  EXPECT_EQ(dlg->Files()->Strings(0), dir + "/二.xls");
  EXPECT_EQ(dlg->Files()->Strings(1), dir + "/一.xls");
  // With several files chosen, FileName is the first of them.
  EXPECT_EQ(dlg->FileName(), dlg->Files()->Strings(0));
}

// ---------------------------------------------------------------------------------
// The font dialog

TEST_F(DialogTest, FontDialogGivesTheChosenFontAndCancelKeepsTheOld) {
  TStrings* fonts = Screen->Fonts();
  // The dialog starts from the first font and the script picks the last. With only one font the
  // test could not tell a change.
  ASSERT_GT(fonts->Count(), 1);
  AnsiString chosen = fonts->Strings(fonts->Count() - 1);
  auto* dlg = new TFontDialog(Application);
  dlg->Font()->SetName(fonts->Strings(0));
  dlg->Font()->SetSize(9);
  dlg->Font()->SetColor(clBlack);
  std::vector<AnsiString> messages;
  // Catches the message about the size so that it does not open a box of its own over the font
  // dialog.
  SetMessageBoxHandler([&](const AnsiString& text, const AnsiString&, UINT) {
    messages.push_back(text);
    return IDOK;
  });
  ShowForm();
  AnsiString sampleName;
  // One visit that changes each setting through its own control. The size is tried first with a
  // value out of range, and the dialog has to survive that for the later steps to work.
  Script({[&] {
            auto* list = Part<TListBox>("NameList");
            list->SetFocus();
            Key(VK_END);  // the last font
          },
          [] {
            auto* styles = Part<TListBox>("StyleList");
            TRect r = styles->ItemRect(2);  // bold
            Click(styles->ClientToScreen(TPoint(r.Left + 10, (r.Top + r.Bottom) / 2)));
          },
          [] {
            auto* size = Part<TEdit>("SizeEdit");
            size->SetFocus();
            size->SelectAll();
            InjectText(u"0");
          },
          [] { Key(VK_RETURN); },  // refused: sizes start at 1
          [] {
            auto* size = Part<TEdit>("SizeEdit");
            // The refused Enter left the focus in this edit, so it is only selected again before
            // typing.
            size->SelectAll();
            InjectText(u"14");
          },
          [] { ClickOn(Part("UnderlineCheck")); },
          [] {
            auto* colors = Part<TComboBox>("ColorCombo");
            colors->SetFocus();
            // Home goes to the first colour whatever was chosen before, and nine steps down reach
            // the tenth, index 9.
            Key(VK_HOME);
            for (int i = 0; i < 9; ++i) Key(VK_DOWN);  // 红色
          },
          [&] { sampleName = Part("Sample")->Font()->Name(); }, [] { Key(VK_RETURN); }});
  // The sample's font was read one step before Enter, while the dialog still existed.
  ASSERT_TRUE(dlg->Execute());
  SetIdleHandler(nullptr);
  EXPECT_EQ(messages, std::vector<AnsiString>{"大小必须介于 1 和 1638 磅之间。"});
  EXPECT_EQ(sampleName, chosen) << "the sample shows the choice";
  EXPECT_EQ(dlg->Font()->Name(), chosen);
  EXPECT_EQ(dlg->Font()->Size(), 14);
  // Bold comes from the style list and underline from its check box; the dialog joins the two.
  EXPECT_EQ(dlg->Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(dlg->Font()->Color(), clRed);

  Script({[] { ClickOn(Part("StrikeOutCheck")); }, [] { Key(VK_ESCAPE); }});
  // The strike-out box was ticked before Escape. The font must come out with its former style and
  // size.
  EXPECT_FALSE(dlg->Execute());
  SetIdleHandler(nullptr);
  EXPECT_EQ(dlg->Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(dlg->Font()->Size(), 14);
}

// Before: the colour box's open list drew no colours, only its names: its list named its
// own window in the owner-draw structure, and the form found no control for it.
TEST_F(DialogTest, FontDialogsColourListDrawsTheColoursWhenOpen) {
  auto* dlg = new TFontDialog(Application);
  dlg->Font()->SetColor(clBlack);
  ShowForm();
  // The colours the open list shows first, past the selected black; each swatch has them
  // inside a frame.
  const TColor shown[] = {clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal};
  std::vector<int> found;
  bool opened = false;
  Script({[] { ClickOn(Part("ColorCombo")); },
          [&] {
            auto* colors = Part<TComboBox>("ColorCombo");
            opened = colors->DroppedDown();
            // Only the open list is searched, so the same colours elsewhere on the screen do not
            // count.
            const TRect list = ListRectOf(colors);
            // Gives one count per colour of shown, in the same order, so found can be matched by
            // index at the end.
            auto count = [&](const testsupport::TScreenShot& s) {
              std::vector<int> n;
              for (TColor c : shown) {
                int k = 0;
                // Each comparison adds 1 or 0, so k ends as the number of pixels of exactly this
                // colour.
                for (TColor p : s.Pixels(list)) k += p == c;
                n.push_back(k);
              }
              return n;
            };
            // The shot asked for has at least 20 pixels of each colour. Counting again on the shot
            // returned lets the checks at the end name the colour that falls short.
            found = count(testsupport::ShotWhen([&](const testsupport::TScreenShot& s) {
              const std::vector<int> n = count(s);
              return std::all_of(n.begin(), n.end(), [](int k) { return k >= 20; });
            }));
          },
          [] { Key(VK_ESCAPE); }, [] { Key(VK_ESCAPE); }});
  // The first Escape closes the open list and the second the dialog itself, which therefore ends
  // without a choice.
  EXPECT_FALSE(dlg->Execute());
  SetIdleHandler(nullptr);
  EXPECT_TRUE(opened);
  // If the step never got as far as counting, found is empty. The loop below would then check
  // nothing and pass.
  ASSERT_EQ(found.size(), std::size(shown));
  for (size_t i = 0; i < found.size(); ++i) EXPECT_GE(found[i], 20) << "colour " << i << " is drawn in the list";
}

}  // namespace

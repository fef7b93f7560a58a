// What the contact book copied, as the other programs of the desktop ask for it (run under
// Xvfb by CTest, the server's request limit lowered to 4 MB): its targets and its time, a
// text of none to three characters and one past the request limit, several targets asked
// at once (MULTIPLE), the primary selection left to whoever holds it, and a transfer under
// way that another program's copy or the user's next copy must not cut. And what the user
// pastes once another program copied.
#include "xvfb_fixture.h"

#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/host/x11_clipboard.h"
#include "tests/support/x11/xprogram.h"
#include "tests/support/x11/xselection.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace apptest {
namespace {

// A UTF-8 text, as the desktop takes it (the test's own literals are the program's code page).
std::string U8(const char8_t* Text) { return reinterpret_cast<const char*>(Text); }

class ClipboardPeersXvfb : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    limit_ = TX11Clipboard([] {}).PropertyLimit();
    if (limit_ > (size_t(4) << 20))
      GTEST_SKIP() << "the server takes " << limit_ << " bytes a request; CTest lowers it";
    // One contact, whose fields are texts of none to three characters; its remark is past
    // the request limit (each 记 three bytes on the desktop).
    const AnsiString remark =
        "replace(hex(zeroblob(" + IntToStr(static_cast<int>(limit_ / 3 + 1000)) + ")), '00', '记')";
    MakeDatabase({{"欧阳锋", "", "", ""}},
                 {"update book set 单位='东方', 部门='R', 备注='a' || " + remark, "update fieldset set IFDisp=1"});
    ASSERT_TRUE(Start());
    Search(u8"");
    ASSERT_EQ(frm_main->qry->RecordCount(), 1);
    for (size_t i = 0; i < limit_ / 3 + 1000; ++i) remark_ += U8(u8"记");
    remark_ = "a" + remark_;
  }
  // The wait for another program's answer, with the machine's load.
  static int Wait() { return testsupport::Patience(20000); }
  size_t limit_ = 0;
  std::string remark_;  // the remark as the desktop takes it
};

// Each copy of the 提取 menu answered as X programs ask: the text by each of its names,
// TARGETS, TIMESTAMP and all of them at once by MULTIPLE; the primary selection stays
// with the program that holds it.
TEST_F(ClipboardPeersXvfb, EachCopyIsAnsweredAsTheDesktopAsks) {
  TXRequestor reader, holder;
  ASSERT_TRUE(reader.Connected() && holder.Connected());
  // Another program holds the primary selection (text selected there).
  ASSERT_TRUE(holder.Take("PRIMARY", Wait()));
  struct TCase {
    const char* What;
    TMenuItem* Item;
    std::string Text;  // UTF-8
  };
  const TCase cases[] = {
      {"no character (号码2)", frm_main->N_2, ""},
      {"one (部门)", frm_main->N_bm, "R"},
      {"two (单位)", frm_main->n_dw, U8(u8"东方")},
      {"three (姓名)", frm_main->n_xm, U8(u8"欧阳锋")},
      {"past the request limit (备注)", frm_main->N_bz, remark_},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Item->Click();
    ASSERT_NE(reader.Owner("CLIPBOARD"), 0u);
    for (const char* name : {"UTF8_STRING", "TEXT", "text/plain;charset=utf-8"}) {
      SCOPED_TRACE(name);
      const TXSelectionAnswer text = reader.Ask("CLIPBOARD", name, Wait());
      ASSERT_TRUE(text.Answered);
      EXPECT_EQ(text.Incremental, c.Text.size() > limit_);
      EXPECT_EQ(text.Format, 8);
      EXPECT_EQ(text.Bytes.size(), c.Text.size());
      EXPECT_TRUE(text.Bytes == c.Text) << text.Bytes.substr(0, 100);
    }
    const TXSelectionAnswer targets = reader.Ask("CLIPBOARD", "TARGETS", Wait());
    ASSERT_TRUE(targets.Answered);
    EXPECT_EQ(targets.Type, "ATOM");
    for (const char* t : {"TARGETS", "TIMESTAMP", "UTF8_STRING", "MULTIPLE"})
      EXPECT_NE(std::find(targets.Atoms.begin(), targets.Atoms.end(), t), targets.Atoms.end()) << t;
    const TXSelectionAnswer stamp = reader.Ask("CLIPBOARD", "TIMESTAMP", Wait());
    ASSERT_TRUE(stamp.Answered);
    EXPECT_EQ(stamp.Type, "INTEGER");
    ASSERT_EQ(stamp.Numbers.size(), 1u);
    EXPECT_NE(stamp.Numbers[0], 0);
    // Several at once: each answered as alone, a target we do not have refused alone.
    const std::vector<TXSelectionAnswer> several =
        reader.AskMultiple("CLIPBOARD", {"TIMESTAMP", "UTF8_STRING", "image/png", "TARGETS"}, Wait());
    ASSERT_EQ(several.size(), 4u);
    EXPECT_TRUE(several[0].Answered && several[0].Numbers == stamp.Numbers) << "TIMESTAMP";
    EXPECT_TRUE(several[1].Answered) << "UTF8_STRING";
    if (c.Text.size() <= limit_) EXPECT_TRUE(several[1].Bytes == c.Text);
    else EXPECT_EQ(several[1].Type, "INCR") << "announced; its pieces follow as alone";
    EXPECT_FALSE(several[2].Answered) << "image/png";
    EXPECT_TRUE(several[3].Answered && several[3].Atoms == targets.Atoms) << "TARGETS";
    // The text is still there whole after the MULTIPLE's own transfer was left undone.
    EXPECT_EQ(reader.Ask("CLIPBOARD", "UTF8_STRING", Wait()).Bytes.size(), c.Text.size());
    // The copy took the clipboard only: the primary selection is still the other program's.
    EXPECT_NE(holder.Owner("PRIMARY"), reader.Owner("CLIPBOARD"));
    EXPECT_NE(holder.Owner("PRIMARY"), 0u);
  }
}

// A reader halfway through the incremental transfer of a text past the request limit is
// served to the end of the text it began, whatever comes meanwhile: another program taking
// the clipboard, the user copying again; a reader after that reads the new owner's text.
TEST_F(ClipboardPeersXvfb, ATransferUnderWayOutlivesANewOwnerAndANewCopy) {
  TXRequestor reader, other;
  ASSERT_TRUE(reader.Connected() && other.Connected());
  struct TCase {
    const char* What;
    std::function<void()> Meanwhile;
    std::string After;  // what a reader then gets; "-": the other program owns the clipboard
  };
  const TCase cases[] = {
      {"another program takes the clipboard", [&] { ASSERT_TRUE(other.Take("CLIPBOARD", Wait())); }, "-"},
      {"the user copies the name", [&] { frm_main->n_xm->Click(); }, U8(u8"欧阳锋")},
      {"the user copies the same remark again", [&] { frm_main->N_bz->Click(); }, remark_},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    frm_main->N_bz->Click();
    const unsigned long ours = reader.Owner("CLIPBOARD");
    ASSERT_TRUE(reader.BeginIncremental("CLIPBOARD", "UTF8_STRING", 1, Wait()));
    ASSERT_NO_FATAL_FAILURE(c.Meanwhile());
    const TXSelectionAnswer text = reader.FinishIncremental(Wait());
    EXPECT_TRUE(text.Answered);
    EXPECT_EQ(text.Bytes.size(), remark_.size());
    EXPECT_TRUE(text.Bytes == remark_);
    if (c.After == "-") {
      EXPECT_NE(reader.Owner("CLIPBOARD"), ours) << "the program took the clipboard back";
    } else {
      const TXSelectionAnswer after = TXRequestor().Ask("CLIPBOARD", "UTF8_STRING", Wait());
      EXPECT_TRUE(after.Answered);
      EXPECT_TRUE(after.Bytes == c.After) << after.Bytes.size();
    }
  }
}

// Ctrl+V in the search box and a double-click on a label of the edit dialog paste another
// program's text, read then. Once another program took the clipboard with nothing the book
// can read, Ctrl+V pasted the book's OWN earlier copy, which no program held any more; now
// it pastes nothing, and a text past what a paste takes is refused with a word to the user.
// The book's own copy pastes while it owns the clipboard.
TEST_F(ClipboardPeersXvfb, APasteReadsAnotherProgramsTextThenOrNothing) {
  TX11Clipboard* desktop = SdlBackend().DesktopClipboardOnX();
  ASSERT_NE(desktop, nullptr);
  desktop->SetReadSizeLimit(1000);
  auto limit = Finally([&] { desktop->SetReadSizeLimit(size_t(256) << 20); });
  ASSERT_TRUE(PumpUntil([] { return HasKeyboard(frm_main); }, 10000));
  struct TCase {
    const char* What;
    std::optional<TXCopy> Other;  // none: the book's own copy
    AnsiString Pasted;
    bool Told;
  };
  const TCase cases[] = {
      {"the book's own copy", std::nullopt, "欧阳锋", false},
      {"another program's name", TXCopy{U8(u8"黄药师")}, "黄药师", false},
      {"an image alone", TXCopy{"\x89PNG", {"image/png"}}, "", false},
      {"a text past what a paste takes", TXCopy{std::string(1001, '9')}, "", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    frm_main->n_xm->Click();
    ASSERT_TRUE(desktop->Owns());
    std::optional<TXCopier> other;
    if (c.Other) other.emplace(*c.Other);
    ASSERT_TRUE(PumpUntil([&] { return desktop->Owns() == !c.Other; }, 10000));
    frm_main->edt->Clear();
    frm_main->edt->SetFocus();
    messages.clear();
    // A key after the paste: once it is in, the paste was made.
    TapWith("Control_L", "v");
    Tap("1");
    EXPECT_TRUE(PumpUntil(
        [&] {
          RunAllIdleWork();
          return frm_main->edt->Text() == c.Pasted + "1" && messages.size() == (c.Told ? 1u : 0u);
        },
        10000))
        << frm_main->edt->Text().substr(0, 40);
    if (c.Told) {
      EXPECT_EQ(messages, std::vector<AnsiString>{SPasteTooLarge});
    }
    if (other) {
      EXPECT_EQ(TXRequestor().Owner("CLIPBOARD"), other->Window()) << "the paste took the clipboard";
    }
  }
  // The edit dialog's labels paste into their fields (a double-click on 姓名's).
  TXCopier other({U8(u8"洪七公")});
  ASSERT_TRUE(PumpUntil([&] { return !desktop->Owns(); }, 10000));
  RunSteps({{[] { return Up<Tfrm_edit>() != nullptr; },
             [] {
               Tfrm_edit* e = Up<Tfrm_edit>();
               e->DBEdt_name->SetText("");
               e->lbl_nameDblClick(nullptr);
               EXPECT_EQ(e->DBEdt_name->Text(), "洪七公");
               e->SetModalResult(mrCancel);
             }}});
  frm_main->N_NewClick(nullptr);
  StopSteps();
}

}  // namespace
}  // namespace apptest

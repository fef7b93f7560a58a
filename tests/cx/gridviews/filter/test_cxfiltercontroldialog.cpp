// The filter builder's window: its caption, the place it keeps for the process, apply,
// OK and Cancel, and opening and saving .flt files.
#include "tests/cx/gridviews/filter/filter_fixture.h"

#include "cx/gridviews/filter/cxFilterControlDialog.h"

#include <fstream>

namespace {

using namespace filtertest;

// Exercises the modal filter dialog from within: steps handed to Script run while Show is
// blocking, so they must be queued first, and each script has to end in a click that closes the
// dialog. Show returns true after OK and false after Cancel, even when Apply was used in between.
// SetUp resets the stored bounds, which outlive a dialog, so no test inherits the position left by
// another. Dlg() looks up the active form afresh on each call and gives null if that form is
// something else.
struct FilterDialog : FilterBuilderTest {
  void SetUp() override {
    FilterBuilderTest::SetUp();
    FilterControlDialogBounds() = TcxFilterControlDialogBounds{};
  }
  static TfmFilterControlDialog* Dlg() { return dynamic_cast<TfmFilterControlDialog*>(Screen->ActiveForm()); }
  bool Show() { return ShowFilterControlDialog(link, nullptr, clDefault, dir.File(""), {}, {}); }
};

TEST_F(FilterDialog, OpensCentredFirstThenWhereItWasLeft) {
  TRect first;
  Script({[&] {
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_EQ(Dlg()->Caption(), "过滤生成器 - [未命名.flt]");
    EXPECT_EQ(Dlg()->Width(), 526);
    EXPECT_EQ(Dlg()->Height(), 363);
    const TRect work = Screen->WorkAreaRect();
    // Centring is relative to the work area's own origin: with Left 0 and a width of 1920, the
    // dialog lands at (1920 - 526) / 2 = 697.
    EXPECT_EQ(Dlg()->Left(), work.Left + (work.Width() - 526) / 2);
    EXPECT_EQ(Dlg()->Top(), work.Top + (work.Height() - 363) / 2);
    EXPECT_EQ(Dlg()->btOpen->Caption(), "打开");
    EXPECT_EQ(Dlg()->btSave->Caption(), "另存");
    EXPECT_EQ(Dlg()->btApply->Caption(), "应用");
    // The size differs from the default 526 by 363, so the second Show can match only by restoring
    // these bounds, which Cancel must keep too.
    Dlg()->SetBounds(30, 40, 600, 400);
    Click(CentreOf(Dlg()->btCancel));
  }});
  EXPECT_FALSE(Show());
  Script({[&] {
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_EQ(Dlg()->Left(), 30);
    EXPECT_EQ(Dlg()->Top(), 40);
    EXPECT_EQ(Dlg()->Width(), 600);
    EXPECT_EQ(Dlg()->Height(), 400);
    Click(CentreOf(Dlg()->btCancel));
  }});
  EXPECT_FALSE(Show());
}

TEST_F(FilterDialog, StandsOnTheActiveForm) {
  ShowActive(form);
  Script({[&] {
    EXPECT_EQ(GetWindow(Dlg()->Handle(), GW_OWNER), form->Handle());
    Click(CentreOf(Dlg()->btCancel));
  }});
  Show();
}

TEST_F(FilterDialog, ApplyStaysAppliedAfterCancelAndOkApplies) {
  controller->Filter()->SetActive(true);
  // Captures nothing because Dlg() is static, so the same lambda serves each new dialog. The item
  // is picked before the operator and value, and list entries are found by text, not by fixed
  // index.
  auto addGroupCondition = [] {
    TcxCustomFilterControl* c = Dlg()->FilterControl();
    c->AddCondition(nullptr);
    c->ActivatePart(fhtItem, false);
    c->ListCloseUp(c->ListItems()->IndexOf("分组"));
    c->ActivatePart(fhtOperator, false);
    c->ListCloseUp(c->ListItems()->IndexOf("等于"));
    c->EnterFocusedValue(Variant("家人"), "家人");
  };
  Script({[&] {
    ASSERT_NE(Dlg(), nullptr);
    addGroupCondition();
    Click(CentreOf(Dlg()->btCancel));
  }});
  EXPECT_FALSE(Show());
  EXPECT_EQ(Names().size(), 8u) << "Cancel alone changes nothing";

  Script({[&] {
            addGroupCondition();
            Click(CentreOf(Dlg()->btApply));
          },
          [&] {
            // Checked in a second step, after the Apply click, while the dialog is still open.
            EXPECT_EQ(Names(), (std::set<AnsiString>{"张伟", "赵六"})) << "applied while the dialog stays";
            Click(CentreOf(Dlg()->btCancel));
          }});
  EXPECT_FALSE(Show());
  EXPECT_EQ(Names(), (std::set<AnsiString>{"张伟", "赵六"})) << "Cancel after Apply keeps what was applied";

  Script({[&] {
    TcxCustomFilterControl* c = Dlg()->FilterControl();
    // One condition gives two rows; more would mean the cancelled condition had survived.
    ASSERT_EQ(c->RowCount(), 2) << "the dialog opens on the link's filter";
    c->Clear();
    Click(CentreOf(Dlg()->btOk));
  }});
  EXPECT_TRUE(Show());
  EXPECT_EQ(Names().size(), 8u);
}

TEST_F(FilterDialog, OpenAndSaveNameTheFileAndABadFileKeepsTheCaption) {
  const AnsiString file = dir.File("家人.flt");
  const AnsiString bad = dir.File("坏.flt");
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // OpenFile reads it.
  std::ofstream(bad, std::ios::binary) << "not a filter";
  Script({[&] {
    TcxCustomFilterControl* c = Dlg()->FilterControl();
    c->AddCondition(nullptr);
    Dlg()->SaveFile(file);
    EXPECT_EQ(Dlg()->Caption(), "过滤生成器 - [" + file + "]");
    // Emptied so that the two rows expected next can come only from the file.
    c->Clear();
    Dlg()->OpenFile(file);
    EXPECT_EQ(c->RowCount(), 2);
    // The failed load must leave both the caption and the rows of the previous file in place.
    EXPECT_THROW(Dlg()->OpenFile(bad), Exception);
    EXPECT_EQ(Dlg()->Caption(), "过滤生成器 - [" + file + "]");
    EXPECT_EQ(c->RowCount(), 2);
    Click(CentreOf(Dlg()->btCancel));
  }});
  EXPECT_FALSE(Show());
  EXPECT_TRUE(controller->Filter()->IsEmpty()) << "a loaded filter is not applied without Apply or OK";
}

}  // namespace

// The two-condition dialog for one column: when a filter fits it, what it shows, and what
// confirming writes.
#include "tests/cx/gridviews/filter/filter_fixture.h"

#include "cx/gridviews/filter/cxFilterDialog.h"
#include "platform/core/owned.h"

namespace {

using namespace filtertest;

// Drives a modal dialog from a script. A test queues its steps with Script and then calls Show,
// which comes back once the dialog has closed; the steps run in between and reach the open dialog
// through Dlg. What a confirmed dialog wrote is then read from the controller's filter, either as
// items under its root or as the set of names that pass once the filter is active. Some tests open
// the dialog more than once, so a later round starts from the filter the earlier one left.
struct OneItemDialog : FilterBuilderTest {
  // Null when the active form is something else, which is how a step notices that the dialog is
  // not there.
  static TcxFilterDialog* Dlg() { return dynamic_cast<TcxFilterDialog*>(Screen->ActiveForm()); }
  // The combo box's own change and click events run the dialog's handlers.
  static void Choose(TcxComboBox* c, const AnsiString& ACaption) {
    c->SetItemIndex(c->Properties()->Items()->IndexOf(ACaption));
  }
  // A dash means that nothing is selected. It keeps that state apart from the second operator's
  // blank entry, whose caption is the empty string.
  static AnsiString Chosen(TcxComboBox* c) {
    return c->ItemIndex() < 0 ? AnsiString("-") : c->Properties()->Items()->Strings(c->ItemIndex());
  }
  // True after OK, false after Cancel. No look and feel is passed here; the test that needs one
  // calls ShowFilterDialog itself.
  bool Show(int AItem) {
    return ShowFilterDialog(controller->Filter(), controller->GetItem(AItem), &properties, nullptr,
                            controller->GetItemValueTypeClass(AItem), link->Captions[AItem]);
  }
  std::string Text() { return controller->Filter()->GetFilterText(); }
  // Lent to the dialog as the column's editor properties; the last test checks that the dialog did
  // not change them.
  TcxTextEditProperties properties{nullptr};
};

// The same pair of conditions on one column fits when it sits in an or group, but not directly
// under the root or in a not-and group.
TEST_F(OneItemDialog, TellsWhichFiltersItCanShow) {
  TcxFilterCriteria* f = controller->Filter();
  TObject* a = controller->GetItem(0);
  TObject* b = controller->GetItem(1);
  struct Case {
    const char* what;
    std::function<void()> make;
    bool complex;
  };
  const Case cases[] = {
      {"empty", [] {}, false},
      {"two columns under an and root",
       [&] {
         f->AddItemTo(nullptr, a, foLike, Variant("张%"), "张%");
         f->AddItemTo(nullptr, b, foEqual, Variant("同事"), "同事");
       },
       false},
      {"one column twice in an or group",
       [&] {
         // Two rows of the dialog are stored in this shape: a child group holding one column,
         // joined by the chosen operator.
         TcxFilterCriteriaItemList* l = f->Root()->AddItemList(fboOr);
         f->AddItemTo(l, a, foEqual, Variant("张三"), "张三");
         f->AddItemTo(l, a, foEqual, Variant("李四"), "李四");
       },
       false},
      {"one column twice under the root",
       [&] {
         f->AddItemTo(nullptr, a, foEqual, Variant("张三"), "张三");
         f->AddItemTo(nullptr, a, foEqual, Variant("李四"), "李四");
       },
       true},
      {"an or root", [&] { f->Root()->SetBoolOperatorKind(fboOr); }, true},
      {"a range", [&] { f->AddItemTo(nullptr, a, foToday, Null(), ""); }, true},
      {"a group of two columns",
       [&] {
         // The dialog does offer "and"; what makes this group complex is that it mixes two
         // columns.
         TcxFilterCriteriaItemList* l = f->Root()->AddItemList(fboAnd);
         f->AddItemTo(l, a, foEqual, Variant("张三"), "张三");
         f->AddItemTo(l, b, foEqual, Variant("同事"), "同事");
       },
       true},
      {"a not-and group",
       [&] {
         TcxFilterCriteriaItemList* l = f->Root()->AddItemList(fboNotAnd);
         f->AddItemTo(l, a, foEqual, Variant("张三"), "张三");
         f->AddItemTo(l, a, foEqual, Variant("李四"), "李四");
       },
       true},
  };
  for (const Case& c : cases) {
    // Conditions left from the previous case would otherwise count towards this one.
    f->Clear();
    c.make();
    EXPECT_EQ(IsComplexFilter(f), c.complex) << c.what;
  }
}

TEST_F(OneItemDialog, StartsOnLikeForTextAndWritesOneOrTwoConditions) {
  // A condition on column 1, while the dialog is opened for column 0, shows whether confirming
  // disturbs other columns.
  controller->Filter()->AddItemTo(nullptr, controller->GetItem(1), foEqual, Variant("同事"), "同事");
  // An or root is one the dialog cannot show, so this also checks that confirming turns it into an
  // and root.
  controller->Filter()->Root()->SetBoolOperatorKind(fboOr);
  Script({[&] {
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_EQ(Dlg()->Caption(), "定制过滤");
    EXPECT_EQ(Dlg()->lblColumnCaption->Caption(), "姓名 ");
    EXPECT_EQ(Chosen(Dlg()->cbOperator1), "相似");
    EXPECT_EQ(Chosen(Dlg()->cbOperator2), "");
    EXPECT_EQ(Dlg()->cbOperator1->Properties()->Items()->Count(), 10) << "operators 1 to 10 only";
    EXPECT_TRUE(Dlg()->lblSingle->Visible());
    EXPECT_EQ(Dlg()->lblSingle->Caption(), "使用 _ 表示任何单个字符");
    EXPECT_EQ(Dlg()->lblSeries->Caption(), "使用 % 表示任意字符");
    Dlg()->Edit1()->SetText("张%");
    Click(CentreOf(Dlg()->btnOK));
  }});
  EXPECT_TRUE(Show(0));
  EXPECT_EQ(controller->Filter()->Root()->BoolOperatorKind(), fboAnd) << "the root becomes and";
  EXPECT_EQ(controller->Filter()->Root()->GetCount(), 2) << "the other column's condition survives";
  controller->Filter()->SetActive(true);
  // The pattern 张% alone also matches 张伟, 张丽 and 张强. The surviving 同事 condition is joined to it by
  // and, which leaves these two.
  EXPECT_EQ(Names(), (std::set<AnsiString>{"张三", "张敏"}));

  // Opened again it shows the condition; a second row makes a group.
  Script({[&] {
            EXPECT_EQ(Chosen(Dlg()->cbOperator1), "相似");
            EXPECT_EQ(Dlg()->Edit1()->Text(), "张%");
            Dlg()->rbOr->SetChecked(true);
            // The second operator through its combo box: a click drops the list, keys choose.
            Click(CentreOf(Dlg()->cbOperator2));
          },
          [&] {
            // The keys go in a step of their own because the list has to be dropped down before
            // they can choose from it.
            ASSERT_TRUE(Dlg()->cbOperator2->HasPopupWindow());
            Key(VK_DOWN);
            Key(VK_RETURN);
          },
          [&] {
            EXPECT_FALSE(Dlg()->cbOperator2->HasPopupWindow());
            EXPECT_EQ(Chosen(Dlg()->cbOperator2), "等于");
            Dlg()->Edit2()->SetText("李四");
            Click(CentreOf(Dlg()->btnOK));
          }});
  EXPECT_TRUE(Show(0));
  // The filter is now (相似 张% or 等于 李四) and 同事. 李四 is added, and the and root still keeps out the
  // other names that start with 张.
  EXPECT_EQ(Names(), (std::set<AnsiString>{"李四", "张三", "张敏"}));
  EXPECT_FALSE(IsComplexFilter(controller->Filter()));

  // Equal hides the hints and takes the wildcards out of the value; Cancel keeps all.
  Script({[&] {
    EXPECT_TRUE(Dlg()->rbOr->Checked());
    EXPECT_EQ(Chosen(Dlg()->cbOperator2), "等于");
    // Both operators are edited before Cancel, so the unchanged names afterwards show that nothing
    // reached the filter.
    Choose(Dlg()->cbOperator2, "");
    Choose(Dlg()->cbOperator1, "等于");
    EXPECT_FALSE(Dlg()->lblSingle->Visible());
    EXPECT_EQ(Dlg()->Edit1()->Text(), "张");
    Click(CentreOf(Dlg()->btnCancel));
  }});
  EXPECT_FALSE(Show(0));
  EXPECT_EQ(Names(), (std::set<AnsiString>{"李四", "张三", "张敏"}));
}

TEST_F(OneItemDialog, BlankTestsStoreNullAndWrongValuesKeepTheDialogOpen) {
  bool refused = false;
  // Takes the place of the message box: it notes whether the text was the invalid value message
  // and answers OK, so the script can go on.
  SetMessageBoxHandler([&](const AnsiString& AText, const AnsiString&, UINT) {
    refused = AText == "输入值非法.";
    return IDOK;
  });
  Script({[&] {
            Choose(Dlg()->cbOperator1, "大于");
            EXPECT_EQ(Chosen(Dlg()->cbOperator1), "大于");
            // Column 3 refuses this text for its value type, while 30 is accepted in the next
            // step.
            Dlg()->Edit1()->SetText("abc");
            Click(CentreOf(Dlg()->btnOK));
          },
          [&] {
            ASSERT_NE(Dlg(), nullptr) << "still open";
            EXPECT_TRUE(refused);
            Dlg()->Edit1()->SetText("30");
            // Before: stray text in the unused second row blocked the dialog.
            Dlg()->Edit2()->SetText("abc");
            Click(CentreOf(Dlg()->btnOK));
          }});
  EXPECT_TRUE(Show(3));
  controller->Filter()->SetActive(true);
  EXPECT_EQ(Names(), (std::set<AnsiString>{"李四", "张敏", "张丽", "张强"}));

  Script({[&] {
    // No value is typed, since this operator carries its own.
    Choose(Dlg()->cbOperator1, "为空");
    Click(CentreOf(Dlg()->btnOK));
  }});
  EXPECT_TRUE(Show(2));
  TcxFilterCriteriaItem* blank = controller->Filter()->FindItemByItemLink(controller->GetItem(2));
  ASSERT_NE(blank, nullptr);
  // A blank test has no operator kind of its own. It is stored as equality with Null, and its
  // display value is a word instead of an empty text.
  EXPECT_EQ(blank->OperatorKind(), foEqual);
  EXPECT_TRUE(VarIsNull(blank->Value()));
  EXPECT_EQ(blank->DisplayValue(), "空");
}

// The and/or choice was the platform's radio buttons, which never took the dialog's look
// and feel.
TEST_F(OneItemDialog, TheAndOrButtonsTakeTheDialogsLookAndFeelAndAClick) {
  // Declared before the dialog opens and released at the end of the test, so it outlives the
  // buttons that refer to it.
  TOwned<TcxLookAndFeel> look(new TcxLookAndFeel(nullptr));
  look->SetKind(lfUltraFlat);
  look->SetNativeStyle(false);
  Script({[&] {
            ASSERT_NE(Dlg(), nullptr);
            for (TcxRadioButton* b : {Dlg()->rbAnd, Dlg()->rbOr}) {
              // The buttons must follow this very object as their master, not merely hold equal
              // settings.
              EXPECT_EQ(b->LookAndFeel()->MasterLookAndFeel(), look.get()) << b->Name();
              EXPECT_EQ(b->LookAndFeel()->Kind(), lfUltraFlat) << b->Name();
              EXPECT_FALSE(b->LookAndFeel()->NativeStyle()) << b->Name();
            }
            EXPECT_TRUE(Dlg()->rbAnd->Checked());
            Dlg()->Edit1()->SetText("张%");
            // The second row needs an operator, because without one its text is ignored.
            Choose(Dlg()->cbOperator2, "相似");
            Dlg()->Edit2()->SetText("李%");
            Click(CentreOf(Dlg()->rbOr));
          },
          [&] {
            // Checked in the step after the click, once the click has been handled. Checking one
            // button must also clear the other.
            EXPECT_TRUE(Dlg()->rbOr->Checked());
            EXPECT_FALSE(Dlg()->rbAnd->Checked());
            Click(CentreOf(Dlg()->btnOK));
          }});
  EXPECT_TRUE(ShowFilterDialog(controller->Filter(), controller->GetItem(0), &properties, look.get(),
                               controller->GetItemValueTypeClass(0), link->Captions[0]));
  controller->Filter()->SetActive(true);
  // Nothing limits column 1 in this test, so 张% or 李% lets through the names that the first test
  // kept out.
  EXPECT_EQ(Names(), (std::set<AnsiString>{"张三", "张伟", "李四", "张敏", "张丽", "张强"}));
}

TEST_F(OneItemDialog, NothingShowsWithoutCriteriaOrHelper) {
  // No script is queued in this test: the calls must return by themselves, without a dialog that
  // someone has to close.
  EXPECT_FALSE(ShowFilterDialog(nullptr, controller->GetItem(0), &properties, nullptr, nullptr, "姓名"));
  TcxCustomEditProperties plain(nullptr);
  EXPECT_FALSE(ShowFilterDialog(controller->Filter(), controller->GetItem(0), &plain, nullptr, nullptr, "姓名"));
}

TEST_F(OneItemDialog, OnlyPatternsAcceptTheWildcardCharacters) {
  // Before: the wildcards were never added, so an editor that limits its characters
  // refused them even under Like.
  auto accepts = [](TWinControl* AEdit, char ch) {
    // An editor that is not a text edit counts as refusing the character.
    auto* edit = dynamic_cast<TcxCustomTextEdit*>(AEdit);
    // A plain char may be signed, so without the cast a character above 127 would become a
    // negative position.
    return edit && edit->ActiveProperties()->ValidChars().test(static_cast<unsigned char>(ch));
  };
  Script({[&] {
    ASSERT_NE(Dlg(), nullptr);
    ASSERT_EQ(Chosen(Dlg()->cbOperator1), "相似");
    EXPECT_TRUE(accepts(Dlg()->Edit1(), '%') && accepts(Dlg()->Edit1(), '_'));
    // The second editor follows its own operator, independently of the first one.
    Choose(Dlg()->cbOperator2, "不相似");
    EXPECT_TRUE(accepts(Dlg()->Edit2(), '%'));
    Choose(Dlg()->cbOperator1, "等于");
    Choose(Dlg()->cbOperator2, "等于");
    // Both operators were switched from patterns to 等于 while the dialog was open, so characters
    // added earlier must be taken away again.
    for (TWinControl* e : {Dlg()->Edit1(), Dlg()->Edit2()})
      EXPECT_FALSE(accepts(e, '%') || accepts(e, '_')) << "outside a pattern";
    Click(CentreOf(Dlg()->btnCancel));
  }});
  EXPECT_FALSE(Show(0));
  EXPECT_FALSE(properties.ValidChars().test('%')) << "the column's own properties are left alone";
}

}  // namespace

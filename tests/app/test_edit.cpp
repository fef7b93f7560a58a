// Saving a typed number through the selection and edit dialogs, and the edit dialog itself.
#include "app_fixture.h"
#include "failing_writes.h"

#include "platform/vcl/clipbrd.h"

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;
const char* const kNumber = "13700000000";

class EditTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // No 张三 yet: the flow saves it.
    MakeDatabase({kContacts[1], kContacts[2], kContacts[3]});
  }
  // Types the number nobody has and presses the save button; the steps answer the dialogs.
  void SaveNumber(std::vector<std::function<void()>> steps) {
    Search(u8"13700000000");
    ASSERT_TRUE(frm_main->btn_save->Visible());
    Script(std::move(steps));
    Click(CentreOf(frm_main->btn_save));
    Pump();
    SetIdleHandler(nullptr);
    EXPECT_EQ(Up<Tfrm_sele>(), nullptr);
    EXPECT_EQ(Up<Tfrm_edit>(), nullptr);
  }
};

TEST_F(EditTest, ANumberSavedIntoANewContactGetsItsPinyin) {
  ASSERT_TRUE(Start());
  Tfrm_edit* e = nullptr;
  SaveNumber({
      [&] {
        Tfrm_sele* s = Up<Tfrm_sele>();
        ASSERT_NE(s, nullptr);
        TStrings* items = s->ListBox->Items();
        EXPECT_EQ((TNames{items->Strings(0), items->Strings(1), items->Strings(2), items->Strings(3)}),
                  (TNames{"新建", "李四", "O'Neil", "王五"}))
            << "names in the order of their full pinyin";
        EXPECT_EQ(s->ListBox->ItemIndex(), 0);
        EXPECT_EQ(s->ActiveControl(), s->ListBox);
        Click(CentreOf(s->btn_ok1));
      },
      [&] {
        e = Up<Tfrm_edit>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->qry1->State(), dsInsert);
        EXPECT_EQ(e->lbl_1->Caption(), "手机") << "labels from fieldset";
        EXPECT_EQ(e->DBCBB_group->Items()->Count(), 2) << "the groups in use, without 全部";
        EXPECT_EQ(ClipboardText(), kNumber);
        Click(CentreOf(e->btn_ok));
      },
      [&] {
        EXPECT_EQ(messages, (TNames{SNameEmpty}));
        EXPECT_TRUE(e->Visible());
        e->DBEdt_name->SetFocus();
        Type(u8"张三");
      },
      [&] { DoubleClick(e->lbl_3); },
      [&] {
        EXPECT_EQ(e->RzDBEdt_3->Text(), kNumber) << "the label pasted the typed number";
        Click(CentreOf(e->btn_ok));
      },
  });
  EXPECT_EQ(Row("张三", "py,fullpy,号码3"), (TNames{"ZS", "ZHANGSAN", kNumber}));
  EXPECT_EQ(Names(), (TNames{"张三"})) << "the search ran again";
  EXPECT_FALSE(frm_main->btn_save->Visible());
  EXPECT_EQ(EditTarget, kNewContact);
}

TEST_F(EditTest, ADuplicateNameIsRefusedAndNothingIsStored) {
  ASSERT_TRUE(Start());
  Tfrm_edit* e = nullptr;
  SaveNumber({
      [&] { Click(CentreOf(Up<Tfrm_sele>()->btn_ok1)); },
      [&] {
        e = Up<Tfrm_edit>();
        e->DBEdt_name->SetFocus();
        Type(u8"李四");
      },
      [&] { DoubleClick(e->lbl_2); },
      [&] { Click(CentreOf(e->btn_ok)); },
      [&] {
        EXPECT_EQ(messages, (TNames{SCannotSave}));
        ASSERT_TRUE(e->Visible()) << "the dialog stays open";
        EXPECT_EQ(e->qry1->State(), dsInsert) << "with the record still being edited";
        Key(VK_ESCAPE);
      },
  });
  EXPECT_EQ(Count("姓名='李四'"), 1);
  EXPECT_EQ(Count("号码2='13700000000'"), 0);
  EXPECT_TRUE(frm_main->btn_save->Visible());
}

TEST_F(EditTest, ANumberSavedIntoAChosenContact) {
  ASSERT_TRUE(Start());
  Tfrm_edit* e = nullptr;
  SaveNumber({
      [&] { Key(VK_DOWN); },
      [&] {
        EXPECT_EQ(Up<Tfrm_sele>()->ListBox->ItemIndex(), 1);
        Click(CentreOf(Up<Tfrm_sele>()->btn_ok1));
      },
      [&] {
        e = Up<Tfrm_edit>();
        EXPECT_EQ(e->qry1->State(), dsEdit);
        EXPECT_EQ(e->DBEdt_name->Text(), "李四");
        DoubleClick(e->lbl_2);
      },
      [&] { Click(CentreOf(e->btn_ok)); },
  });
  EXPECT_EQ(EditTarget, "李四");
  EXPECT_EQ(Row("李四", "号码1,号码2,py"), (TNames{"13900001111", kNumber, "LS"}));
  EXPECT_EQ(Names(), (TNames{"李四"}));
}

TEST_F(EditTest, SelectionNeedsAChoiceAndCancelLeavesTheTarget) {
  ASSERT_TRUE(Start());
  EditTarget = "王五";
  SaveNumber({
      [&] {
        Tfrm_sele* s = Up<Tfrm_sele>();
        s->ListBox->SetItemIndex(-1);
        Click(CentreOf(s->btn_ok1));
      },
      [&] {
        Tfrm_sele* s = Up<Tfrm_sele>();
        ASSERT_NE(s, nullptr) << "still open";
        EXPECT_EQ(messages, (TNames{SChooseFirst}));
        EXPECT_EQ(s->ListBox->ItemIndex(), 0);
        Click(CentreOf(s->btn_cancel1));
      },
  });
  EXPECT_EQ(EditTarget, "王五");
  EXPECT_TRUE(frm_main->btn_save->Visible()) << "the search ran again and still finds nothing";
}

TEST_F(EditTest, EditDialogOpensByNameMovesOnWithEnterAndNamesItsLabelsFromFieldset) {
  Execute({"update fieldset set DispName='' where Field_Name in ('单位', '号码2')",
           "update fieldset set DispName='住址' where Field_Name='备注'",
           "delete from fieldset where Field_Name='职务'"});
  ASSERT_TRUE(Start());
  EditTarget = "O'Neil";
  Tfrm_edit* e = TCustomForm::Create<Tfrm_edit>(nullptr);
  EXPECT_EQ(e->qry1->State(), dsEdit) << "a name with a quote opens";
  EXPECT_EQ(e->qry1->FieldByName("号码1")->AsString(), "555");
  EXPECT_EQ(e->lbl_dw->Caption(), "") << "an empty caption blanks the label";
  EXPECT_EQ(e->lbl_2->Caption(), "号码2") << "but not a number's";
  EXPECT_EQ(e->lbl_note->Caption(), "住址");
  EXPECT_EQ(e->lbl_zw->Caption(), "职务") << "a field without a row keeps its design caption";
  EXPECT_EQ(e->Label2->Caption(), "分组");
  // The tab order of the design: the buttons before the homepage and the group.
  EXPECT_EQ(e->RzDBMemo1->TabOrder(), 13);
  EXPECT_EQ(e->btn_ok->TabOrder(), 14);
  EXPECT_EQ(e->btn_cancel->TabOrder(), 15);
  EXPECT_EQ(e->RzDBEdit_Homepage->TabOrder(), 16);
  EXPECT_EQ(e->DBCBB_group->TabOrder(), 17);
  Script({
      [&] {
        e->DBEdt_name->SetFocus();
        Key(VK_RETURN);
      },
      [&] {
        EXPECT_EQ(e->ActiveControl(), e->RzDBEdt_dw);
        e->RzDBEdt_8->SetFocus();
        Key(VK_RETURN);
      },
      [&] {
        EXPECT_EQ(e->ActiveControl(), e->RzDBEdt_email);
        e->RzDBMemo1->SetFocus();
        Key(VK_RETURN);
      },
      [&] {
        EXPECT_EQ(e->ActiveControl(), e->RzDBMemo1);
        EXPECT_EQ(e->RzDBMemo1->Text(), "\r\n") << "Enter starts a new line in the remarks";
        Click(CentreOf(e->btn_cancel));
      },
  });
  EXPECT_EQ(e->ShowModal(), mrCancel);
  e->Free();
  EXPECT_EQ(Row("O'Neil", "备注"), (TNames{""})) << "cancelled: nothing stored";
  // A contact deleted meanwhile: the dialog starts a new one.
  EditTarget = "无此人";
  e = TCustomForm::Create<Tfrm_edit>(nullptr);
  EXPECT_EQ(e->qry1->State(), dsInsert);
  e->Free();
  EXPECT_TRUE(messages.empty());
}

// A remark made only of digits is stored as typed, in a book made now and in one made by
// the earlier mkdb (remarks in a MEMO column), which the start-up repairs.
TEST_F(AppTest, RemarksOfDigitsAreStoredAsTyped) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "earlier book" : "new book");
    ClearDir();
    Restart();
    std::string schema = StarterDatabaseSchema();
    // The earlier mkdb declared the remarks MEMO.
    const std::string now = " 备注 LONGTEXT ";
    if (earlier) schema.replace(schema.find(now), now.size(), " 备注 MEMO ");
    MakeDatabase(kContacts, {}, schema);
    ASSERT_TRUE(Start());
    for (const AnsiString& remark : {AnsiString("0755"), AnsiString("62220212345678901234"), AnsiString(400, '9')}) {
      EditTarget = "李四";
      Tfrm_edit* e = TCustomForm::Create<Tfrm_edit>(nullptr);
      Script({
          [&] {
            e->RzDBMemo1->SetFocus();
            e->RzDBMemo1->SelectAll();
            InjectText(AnsiToWide(remark));
          },
          [&] { Click(CentreOf(e->btn_ok)); },
      });
      EXPECT_EQ(e->ShowModal(), mrOk);
      e->Free();
      EXPECT_EQ(Row("李四", "备注"), (TNames{remark})) << remark.size() << " digits";
    }
    EXPECT_TRUE(messages.empty());
  }
}

AnsiString Repeated(const char* piece, int n) {
  AnsiString s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// Each box takes no more than its column keeps (a double-byte character two bytes of its
// length), however the text comes: the group box took any length, and the save it made
// was refused as a duplicate name.
TEST_F(EditTest, TheBoxesTakeWhatTheirColumnsKeepHoweverTheTextComes) {
  ASSERT_TRUE(Start());
  EditTarget = kNewContact;
  Tfrm_edit* e = TCustomForm::Create<Tfrm_edit>(nullptr);
  struct TBox {
    const char* Column;
    TWinControl* Box;
    TLabel* Label;  // pastes into the box on a double click; null: typed
    int Bytes;      // the most it takes; 0: no limit
  };
  const TBox boxes[] = {
      {"姓名", e->DBEdt_name, e->lbl_name, 50},
      {"单位", e->RzDBEdt_dw, e->lbl_dw, 100},
      {"号码8", e->RzDBEdt_8, e->lbl_8, 50},
      {"Email", e->RzDBEdt_email, e->lbl_Email, 100},
      {"Homepage", e->RzDBEdit_Homepage, e->Label1, 255},
      {"分组", e->DBCBB_group, nullptr, 50},
      {"备注", e->RzDBMemo1, e->lbl_note, 0},
  };
  EXPECT_EQ(e->DBCBB_group->MaxLength(), 50);
  EXPECT_EQ(e->RzDBMemo1->MaxLength(), 0) << "a long text";
  std::vector<std::function<void()>> steps;
  for (const TBox& b : boxes) {
    // One character more than fits (and a byte before them where the length is odd).
    const int chars = b.Bytes ? b.Bytes / 2 + 1 : 3000;
    const AnsiString text = (b.Bytes % 2 ? "a" : "") + Repeated("张", chars);
    steps.push_back([&, b, text] {
      b.Box->SetFocus();
      if (b.Label) {
        Clipboard()->SetAsText(text);
        DoubleClick(b.Label);
      } else {
        InjectText(AnsiToWide(text));
      }
    });
    steps.push_back([&, b, text] {
      const AnsiString shown = b.Box->Text();
      EXPECT_EQ(shown, b.Bytes ? text.substr(0, text.size() - 2) : text) << b.Column;
    });
  }
  steps.push_back([&] { Click(CentreOf(e->btn_ok)); });
  Script(std::move(steps));
  EXPECT_EQ(e->ShowModal(), mrOk);
  e->Free();
  EXPECT_TRUE(messages.empty());
  const AnsiString name = Repeated("张", 25);
  EXPECT_EQ(Row(name, "单位,号码8,Email,Homepage,分组"),
            (TNames{Repeated("张", 50), Repeated("张", 25), Repeated("张", 50), "a" + Repeated("张", 127),
                    Repeated("张", 25)}));
  EXPECT_EQ(Row(name, "备注"), (TNames{Repeated("张", 3000)}));
}

// A name of fifty numbered symbols, which the book keeps, has initials of a hundred
// digits, twice what their column keeps: its save was refused, as a duplicate name,
// although nobody typed the initials. They are kept cut to their column.
TEST_F(EditTest, ANameWhosePinyinIsLongerThanItsColumnSavesWithThePinyinCut) {
  const AnsiString name = Repeated("⑩", 50);
  Execute({"insert into book (姓名) values ('" + name + "')"});
  ASSERT_TRUE(Start());
  EditTarget = name;
  Tfrm_edit* e = TCustomForm::Create<Tfrm_edit>(nullptr);
  Script({
      [&] {
        e->RzDBEdt_1->SetFocus();
        InjectText(u"123");
      },
      [&] { Click(CentreOf(e->btn_ok)); },
  });
  EXPECT_EQ(e->ShowModal(), mrOk);
  e->Free();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Row(name, "号码1,py,fullpy"), (TNames{"123", Repeated("10", 25), Repeated("10", 50)}));
}

// A number stored before, longer than its column: the contact opens with it whole, saves
// its other fields, and a change that leaves the number too long is refused naming it.
TEST_F(EditTest, ATextStoredLongerThanItsColumnIsKeptWholeAndAChangeOfItIsRefusedByName) {
  const AnsiString number = Repeated("8", 80);
  // Written past the book's connection, as another program did.
  testsupport::InsertRows(DbFile(), "insert into book (姓名, 号码1) values (?, ?)", 1,
                          [&](int, std::vector<Variant>& values) {
                            values = {Variant("老友"), Variant(number)};
                          });
  ASSERT_TRUE(Start());
  EditTarget = "老友";
  Tfrm_edit* e = TCustomForm::Create<Tfrm_edit>(nullptr);
  EXPECT_EQ(e->RzDBEdt_1->Text(), number);
  Script({
      [&] {
        e->RzDBEdt_2->SetFocus();
        InjectText(u"222");
      },
      [&] { Click(CentreOf(e->btn_ok)); },
  });
  EXPECT_EQ(e->ShowModal(), mrOk);
  e->Free();
  EXPECT_EQ(Row("老友", "号码1,号码2"), (TNames{number, "222"}));

  e = TCustomForm::Create<Tfrm_edit>(nullptr);
  Script({
      [&] {
        e->RzDBEdt_1->SetFocus();
        Key(VK_END);
        Key(VK_BACK);
      },
      [&] { Click(CentreOf(e->btn_ok)); },
      [&] {
        EXPECT_EQ(messages, (TNames{Format(SCannotSaveTooLong, {AnsiString("号码1"), 50})}));
        EXPECT_TRUE(e->Visible()) << "the dialog stays open";
        Click(CentreOf(e->btn_cancel));
      },
  });
  EXPECT_EQ(e->ShowModal(), mrCancel);
  e->Free();
  EXPECT_EQ(Row("老友", "号码1"), (TNames{number}));
}

// A full or failing disk under the dialog's save was told as a duplicate name, and the user
// renamed a contact the book had never refused.
TEST_F(EditTest, ASaveTheDiskRefusesSaysWhyAndIsKeptForTheNextTry) {
  for (const bool enciphered : {false, true})
    for (const TDiskFault& fault : kDiskFaults)
      for (const bool existing : {false, true}) {
        SCOPED_TRACE(std::string(enciphered ? "enciphered, " : "plain, ") + fault.What +
                     (existing ? ", a contact changed" : ", a new contact"));
        Restart();
        ClearDir();
        MakeDatabase({kContacts[1], kContacts[2], kContacts[3]});
        if (enciphered) {
          EncipherBook(Key1234());
          ASSERT_TRUE(StartWithPassword(u"1234", u"5678", u"0012"));
        } else {
          ASSERT_TRUE(Start());
        }
        EditTarget = existing ? AnsiString("李四") : AnsiString(kNewContact);
        Tfrm_edit* e = TCustomForm::Create<Tfrm_edit>(nullptr);
        Script({
            [&] {
              e->DBEdt_name->SetFocus();
              if (!existing) Type(u8"张三");
            },
            [&] {
              e->RzDBEdt_2->SetFocus();
              InjectText(u"222");
            },
            [&] {
              FailDatabaseWrites("Callmere.mdb", fault.Code);
              Click(CentreOf(e->btn_ok));
            },
            [&] {
              StopFailingDatabaseWrites();
              EXPECT_EQ(messages, (TNames{Format(SCannotSaveDisk, {AnsiString(fault.Why)})}));
              ASSERT_TRUE(e->Visible()) << "the dialog stays open";
              EXPECT_EQ(e->qry1->State(), existing ? dsEdit : dsInsert) << "with what was typed";
              EXPECT_EQ(Row(existing ? "李四" : "张三", "号码2"), existing ? TNames{""} : TNames{})
                  << "the book holds what it held";
              Click(CentreOf(e->btn_ok));
            },
        });
        EXPECT_EQ(e->ShowModal(), mrOk) << "the next try, with the disk back, saves";
        e->Free();
        EXPECT_EQ(Row(existing ? "李四" : "张三", "号码2"), (TNames{"222"}));
        EXPECT_EQ(Count("1=1"), existing ? 3 : 4);
        messages.clear();
      }
}

}  // namespace
}  // namespace apptest

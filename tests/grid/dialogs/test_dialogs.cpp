// The custom filter dialog and the find-text dialog, driven as a user would on a grid
// over a real table: the dialog opens from the filter drop-down, reads the column's
// filter back into its rows, combines two conditions and filters the grid; the find
// dialog searches forward, backward, in one column or all, the whole cell or a part.
#include "tests/support/grid/filter_fixture.h"

#include "grid/dialogs/finddlg.h"
#include "grid/dialogs/griddialogs.h"
#include "grid/dialogs/simplefilterdlg.h"
#include "grid/editors/dbcheckboxeh.h"
#include "grid/editors/dbcomboboxeh.h"
#include "grid/services/filteritems.h"
#include "grid/services/memtablequery.h"
#include "grid/services/stfilter.h"
#include "tests/support/grid/grid_access.h"

namespace dbgridtest {
namespace {

class Dialogs : public TitleFilter {
 protected:
  void SetUp() override {
    TitleFilter::SetUp();
    InitGridDialogs();
  }
  void TearDown() override {
    if (CustomFilterForm) CustomFilterForm->Free();
    if (FindDialogForm) FindDialogForm->Free();
    TitleFilter::TearDown();
  }
  // Chooses an operator of a row by its caption.
  static void ChooseOperator(TComboBox* Box, const char* Caption) {
    const int i = Box->Items()->IndexOf(Caption);
    ASSERT_GE(i, 0) << Caption;
    Box->SetItemIndex(i);
  }
  static AnsiString Operator(TComboBox* Box) { return Box->ItemIndex() < 0 ? "(none)" : Box->Text(); }
  TDBGridEhSimpleFilterDialog* Dlg() { return CustomFilterForm; }
  AnsiString CurrentName() { return qry->FieldByName("姓名")->AsString(); }
};

TEST_F(Dialogs, TheCustomFilterDialogOpensFromTheDropDownAndCombinesTwoConditions) {
  OpenPeople();
  grid->STFilter()->SetVisible(true);
  grid->STFilter()->SetLocation(stflInTitleFilterEh);
  Pump();
  ClickFilterButton("姓名");
  ASSERT_TRUE(TDBGridEhTestAccess::FilterListShown(grid));
  const std::vector<AnsiString> texts = ListTexts();
  const int custom = static_cast<int>(std::find(texts.begin(), texts.end(), "(Custom...)") - texts.begin());
  ASSERT_LT(custom, static_cast<int>(texts.size()));
  // Row 1 "begins with 张", Or, row 2 "equals Tom", then OK.
  Script({[&] {
    ASSERT_TRUE(Dlg() && Dlg()->Visible());
    EXPECT_EQ(Dlg()->Caption(), "Custom filter");
    EXPECT_EQ(Dlg()->ComboBox1->Items()->Count(), 19) << "a text column offers every operator";
    ChooseOperator(Dlg()->ComboBox1, "begins with");
    Dlg()->DBComboBoxEh1->SetText("张");
    Dlg()->rbOr->SetChecked(true);
    ChooseOperator(Dlg()->ComboBox2, "equals");
    Dlg()->DBComboBoxEh2->SetText("Tom");
    Click(CentreOf(Dlg()->bOk));
  }});
  Click(ListEntry(custom));
  Pump();
  EXPECT_FALSE(Dlg()->Visible());
  EXPECT_EQ(Filter("姓名")->FilterText(), "~'张%' OR ='Tom'");
  grid->ApplyFilter();
  EXPECT_EQ(Shown(), (Names{"张三", "张伟", "Tom"}));

  // Opened again, it reads the filter back; Cancel keeps the filter.
  Script({[&] {
    EXPECT_EQ(Operator(Dlg()->ComboBox1), "begins with");
    EXPECT_EQ(Dlg()->DBComboBoxEh1->Text(), "张");
    EXPECT_TRUE(Dlg()->rbOr->Checked());
    EXPECT_EQ(Operator(Dlg()->ComboBox2), "equals");
    EXPECT_EQ(Dlg()->DBComboBoxEh2->Text(), "Tom");
    Click(CentreOf(Dlg()->bCancel));
  }});
  EXPECT_FALSE(ShowCustomFilterDialog(Col("姓名")));
  EXPECT_EQ(Filter("姓名")->FilterText(), "~'张%' OR ='Tom'");
}

// Each stored filter opens as operator and value, and each choice is written back as a
// text the filter language reads to the intended expression.
TEST_F(Dialogs, TheDialogReadsAndWritesTheFilterLanguage) {
  OpenPeople();
  Script({[&] { Click(CentreOf(Dlg()->bCancel)); }});
  ShowCustomFilterDialog(Col("姓名"));
  ASSERT_TRUE(Dlg());
  const struct {
    const char* field;
    const char* text;
    const char* op1;
    const char* value1;
  } loads[] = {
      {"姓名", "~ 'ab%'", "begins with", "ab"},
      {"姓名", "!~ 'ab%'", "does not begin with", "ab"},
      {"姓名", "~ '%ab'", "ends with", "ab"},
      {"姓名", "~ '%ab%'", "contains", "ab"},
      {"姓名", "~ '%%ab'", "like", "%%ab"},
      {"姓名", "~ 'a_b'", "like", "a_b"},
      {"姓名", "=Null", "is blank", ""},
      {"姓名", "<>Null", "is not blank", ""},
      {"姓名", "in ('a','b,c')", "in list", "a,'b,c'"},
      {"年龄", "< 5", "is less than", "5"},
      {"年龄", ">= 5", "is greate than or equall to", "5"},
      {"年龄", "!in (1,2)", "not in list", "1,2"},
  };
  for (const auto& c : loads) {
    Filter(c.field)->SetFilterText(c.text);
    Dlg()->Column = Col(c.field);
    Dlg()->Prepare();
    EXPECT_EQ(Operator(Dlg()->ComboBox1), c.op1) << c.text;
    EXPECT_EQ(Dlg()->DBComboBoxEh1->Text(), c.value1) << c.text;
    EXPECT_EQ(Operator(Dlg()->ComboBox2), "") << c.text << ": the empty second row";
  }
  // A number column offers no text operators; a like filter there selects nothing.
  Dlg()->Column = Col("年龄");
  Dlg()->Prepare();
  EXPECT_EQ(Dlg()->ComboBox1->Items()->Count(), 11);

  const struct {
    const char* field;
    const char* op;
    const char* value;
    Names expected;
  } saves[] = {
      {"姓名", "equals", "O'Brien", {"O'Brien"}},
      {"姓名", "contains", "Tom AND Jerry", {}},
      {"姓名", "contains", "'", {"O'Brien"}},
      {"姓名", "does not contain", "张", {"李四", "Tom", "O'Brien", "王五"}},
      {"姓名", "equals", " (Tom)", {}},
      {"姓名", "is blank", "ignored", {}},
      {"姓名", "in list", "Tom,李四", {"Tom", "李四"}},
      {"年龄", "is greate than", "30", {"Tom", "王五"}},
      {"年龄", "is not blank", "", {"张三", "李四", "Tom", "王五", "张伟"}},
  };
  for (const auto& c : saves) {
    Dlg()->Column = Col(c.field);
    Dlg()->Prepare();
    ChooseOperator(Dlg()->ComboBox1, c.op);
    Dlg()->DBComboBoxEh1->SetText(c.value);
    Dlg()->ComboBox2->SetItemIndex(0);
    Dlg()->DBComboBoxEh2->SetText("");
    grid->ClearFilter();
    Dlg()->SaveExpression();
    grid->ApplyFilter();
    EXPECT_EQ(Shown(), c.expected) << c.op << " " << c.value << " -> " << Filter(c.field)->FilterText();
    EXPECT_EQ(Filter(c.field)->Expression.Conjunction, 0) << "one condition";
  }
  // A rejected text keeps the dialog open with the input and the filter as it was.
  Filter("年龄")->SetFilterText("> 1");
  Dlg()->Column = Col("年龄");
  Dlg()->Prepare();
  ChooseOperator(Dlg()->ComboBox1, "equals");
  Dlg()->DBComboBoxEh1->SetText("abc");
  bool canClose = true;
  Dlg()->SetModalResult(mrOk);
  EXPECT_THROW(Dlg()->FormCloseQuery(Dlg(), canClose), Exception);
  EXPECT_FALSE(canClose);
  EXPECT_EQ(Filter("年龄")->FilterText(), "> 1");
  EXPECT_EQ(Dlg()->DBComboBoxEh1->Text(), "abc");
}

// The value boxes offer the column's own value list: its filter's list source, else the
// grid's in-memory table (which the dialog never asked before).
TEST_F(Dialogs, TheValueBoxesOfferTheColumnsOwnValues) {
  OpenPeople();
  Script({[&] { Click(CentreOf(Dlg()->bCancel)); }});
  ShowCustomFilterDialog(Col("姓名"));
  ASSERT_TRUE(Dlg());
  auto offered = [&](TDBComboBoxEh* Box) {
    Names n;
    for (int i = 0; i < Box->Items()->Count(); ++i) n.insert(Box->Items()->Strings(i));
    return n;
  };
  Dlg()->Column = Col("分组");
  Dlg()->Prepare();
  EXPECT_TRUE(offered(Dlg()->DBComboBoxEh1).empty()) << "a query offers no values of its own";

  Filter("分组")->SetListSource(ListOf("select gname from groups"));
  Filter("分组")->SetListField("gname");
  Dlg()->Prepare();
  EXPECT_EQ(offered(Dlg()->DBComboBoxEh1), (Names{"同事", "朋友", "家人"}));
  EXPECT_EQ(offered(Dlg()->DBComboBoxEh2), (Names{"同事", "朋友", "家人"}));
  EXPECT_EQ(Dlg()->DBComboBoxEh1->Text(), "");
  // Another list source: the column forgets its list and reads the new one.
  Filter("分组")->SetListSource(nullptr);
  EXPECT_EQ(Col("分组")->GetSTFilterValueList(), nullptr);

  // A grid over an in-memory table: the table's values of the column's field.
  auto mq = MakeOwned<TADOMemQueryEh>(nullptr);
  mq->SetConnection(con1);
  mq->SQL()->SetText("select id, 姓名, 号码1, 分组, 年龄 from book order by id");
  mq->Open();
  auto ms = MakeOwned<TDataSource>(nullptr);
  ms->SetDataSet(mq.get());
  grid->SetDataSource(ms.get());
  Dlg()->Column = Col("分组");
  Dlg()->Prepare();
  EXPECT_EQ(offered(Dlg()->DBComboBoxEh1), (Names{"", "同事", "朋友", "家人"}));
  Dlg()->Column = Col("年龄");
  Dlg()->Prepare();
  EXPECT_EQ(offered(Dlg()->DBComboBoxEh2), (Names{"", "25", "28", "30", "35", "41"}));
  // A changed record is in the next list.
  mq->First();
  mq->Edit();
  mq->FieldByName("年龄")->SetAsInteger(77);
  mq->Post();
  Dlg()->Prepare();
  EXPECT_EQ(offered(Dlg()->DBComboBoxEh1).count("77"), 1u);
  grid->SetDataSource(source);
}

TEST_F(Dialogs, TheFindDialogSearchesForwardBackwardInAColumnOrAll) {
  OpenPeople();
  TDBGridEhOptions o = grid->OptionsEh();
  o.Include(dghDialogFind);
  grid->SetOptionsEh(o);
  ShowGridFindDialog(grid, "", "", nullptr, false);
  TDBGridEhFindDlg* d = FindDialogForm;
  ASSERT_TRUE(d && d->Visible());
  EXPECT_EQ(d->Caption(), "Find text");
  EXPECT_FALSE(d->dbcTreeFindRange->Visible()) << "no tree: no tree range";
  // "Find in" lists the visible columns and "<All>", the current column chosen.
  TStrings* in = d->cbFindIn->Items();
  ASSERT_EQ(in->Count(), 6);
  EXPECT_EQ(in->Strings(5), "<All>");
  EXPECT_EQ(d->cbFindIn->ItemIndex(), grid->GetCurrentColumnIndex());

  auto find = [&](const char* text, const char* column, int match, const char* direction) {
    d->cbText->SetText(text);
    d->cbFindIn->SetItemIndex(in->IndexOf(column));
    d->cbMatchinType->SetItemIndex(match);
    d->cbFindDirection->SetText(direction);
    Click(CentreOf(d->bFind));
    Pump();
    return CurrentName();
  };
  // Part of a cell, in all columns, downward from the first record's first cell.
  EXPECT_EQ(find("0000", "<All>", 0, "Down"), "张三");
  EXPECT_EQ(find("0000", "<All>", 0, "Down"), "李四");
  EXPECT_EQ(find("0000", "<All>", 0, "Down"), "O'Brien");
  // Upward.
  EXPECT_EQ(find("0000", "<All>", 0, "Up"), "李四");
  // One column: the number column does not hold 张.
  qry->First();
  EXPECT_EQ(find("张", "号码1", 0, "Down"), "张三") << "nothing found: the record stays";
  EXPECT_EQ(find("张", "姓名", 0, "Down"), "张伟");
  // Whole cell, letter case ignored: tom is Tom, but om is not a whole cell.
  qry->First();
  EXPECT_EQ(find("tom", "姓名", 1, "Down"), "Tom");
  qry->First();
  EXPECT_EQ(find("om", "姓名", 1, "Down"), "张三");
  // From the beginning of the cell.
  qry->First();
  EXPECT_EQ(find("139", "号码1", 2, "Down"), "王五");
  // Match Case.
  d->cbCharCase->SetChecked(true);
  qry->First();
  EXPECT_EQ(find("tom", "<All>", 0, "Down"), "张三");
  d->cbCharCase->SetChecked(false);
  // Ctrl with "Find next" while "All" is chosen searches upward.
  qry->Last();
  d->cbText->SetText("13");
  d->cbFindIn->SetItemIndex(in->IndexOf("号码1"));
  d->cbFindDirection->SetText("All");
  InjectKey(VK_CONTROL, true);
  Click(CentreOf(d->bFind));
  InjectKey(VK_CONTROL, false);
  Pump();
  EXPECT_EQ(CurrentName(), "王五");
  // Texts searched are kept in the text box's list.
  EXPECT_GE(d->cbText->Items()->IndexOf("0000"), 0);
  // Esc closes the dialog shown without waiting.
  d->SetFocus();
  Pump();
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(d->Visible());
}

}  // namespace
}  // namespace dbgridtest

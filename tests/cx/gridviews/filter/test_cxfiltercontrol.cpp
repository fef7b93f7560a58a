// The filter builder driven as a user drives it, on a real data set: rows built with keys
// and the mouse, applied to the data, saved as .flt files and loaded into a fresh builder.
#include "tests/cx/gridviews/filter/filter_fixture.h"

#include "cx/gridviews/filter/cxFilterControlStrs.h"

#include "platform/core/formres.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/win/input.h"

#include <fstream>
#include <iterator>

namespace {

using namespace filtertest;

// The rows as a user reads them: indent, group operators, items, operators and values.
std::string Describe(TcxCustomFilterControl* c) {
  // Builds one line of text for each row, so a check compares the whole tree at once. A level 1
  // condition on 姓名 with Like and no value yet reads "  姓名 相似 [Null]" and a line break.
  std::string s;
  for (int i = 0; i < c->RowCount(); ++i) {
    TcxCustomRowViewInfo* row = c->Rows(i);
    // Two spaces a level: the root is level 0 and starts at the margin, a condition inside a group
    // under the root is level 2 and gets four.
    s += std::string(2 * row->Level(), ' ');
    if (auto* g = dynamic_cast<TcxGroupViewInfo*>(row)) {
      AnsiString op;
      GetFilterBoolOperatorText(g->BoolOperator(), op);
      s += op + " " + g->Caption();
    } else if (auto* cond = dynamic_cast<TcxConditionViewInfo*>(row)) {
      s += cond->ItemText() + " " + cond->OperatorText();
      // An operator that takes no value prints nothing after its name, as in "年龄 今天".
      if (cond->HasValues())
        for (int k = 0; k < cond->Values()->Count(); ++k) {
          TcxValueInfo* v = cond->Values()->Values(k);
          // Null is spelled out so that it differs from an empty text: a value never entered reads
          // [Null], one entered as "" reads [].
          s += " [" + (VarIsNull(v->Value) ? AnsiString("Null") : VarToStr(v->Value)) + "]";
        }
    }
    s += "\n";
  }
  return s;
}

// Read in binary, so that two files compare byte for byte with no line ends translated. A file
// that cannot be opened reads as an empty string and raises nothing.
std::string FileBytes(const AnsiString& AFileName) {
  std::ifstream in(AFileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the bytes are on disk before the caller loads the file.
void WriteBytes(const AnsiString& AFileName, const std::string& ABytes) {
  std::ofstream(AFileName, std::ios::binary) << ABytes;
}

using FilterBuilder = FilterBuilderTest;

TEST_F(FilterBuilder, AUserBuildsAppliesSavesAndReloadsANestedFilter) {
  ShowActive(form);
  control->SetFocus();
  Pump();
  EXPECT_EQ(Describe(control), "并且 <根>\n") << "a new builder: the root alone";

  // 姓名 starts with 张: the add-condition button, then the pattern typed into the value.
  Click(At(control, control->ViewInfo()->AddConditionRect()));
  Pump();
  ASSERT_EQ(control->RowCount(), 2);
  EXPECT_EQ(control->FocusedInfo().HitTest, fhtItem);
  EXPECT_EQ(Describe(control), "并且 <根>\n  姓名 相似 [Null]\n") << "a text item starts on Like";
  // A new condition has its item part focused; the first Right goes to the operator, the second to
  // the value.
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Pump();
  EXPECT_EQ(control->FocusedInfo().HitTest, fhtValue);
  // The first Enter opens the editor on the focused value. The Enter after the typing takes the
  // text and closes it, which the part going back to 0 shows.
  Key(VK_RETURN);
  Pump();
  ASSERT_NE(control->ValueEditor(), nullptr);
  EXPECT_TRUE(Is<TcxTextEdit>(control->ValueEditor())) << "the text helper's editor";
  Type(u8"张%");
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(control->ActivePart(), 0);

  // A group from the row menu of the condition's button.
  std::vector<AnsiString> items;
  ChooseFromRowMenu(control, control->Rows(1), "添加组(&G)", &items);
  EXPECT_EQ(items, (std::vector<AnsiString>{"添加条件(&C)", "添加组(&G)", "-", "删除行(&R)"}));
  EXPECT_EQ(control->ActivePart(), 0);
  // Four rows: the root, the first condition, the group, and the condition a new group brings with
  // it.
  ASSERT_EQ(control->RowCount(), 4);
  EXPECT_EQ(control->FocusedRow(), control->Rows(3)) << "the group's first condition";

  // 分组 = 同事: the item list, the operator list, then the value.
  Key(VK_RETURN);
  // Choosing an item moves the focus on to the operator but opens no list there, hence the Enter
  // before the next choice. Choosing the operator moves it on to the value in the same way.
  ChooseByMouse(control, "分组");
  EXPECT_EQ(control->FocusedInfo().HitTest, fhtOperator);
  EXPECT_EQ(control->ActivePart(), 0);
  Key(VK_RETURN);
  ChooseByKeys(control, "等于");
  EXPECT_EQ(control->FocusedInfo().HitTest, fhtValue);
  Key(VK_RETURN);
  Type(u8"同事");
  Key(VK_RETURN);
  Pump();

  // The group joins with or: a click on its operator word.
  auto* group = dynamic_cast<TcxGroupViewInfo*>(control->Rows(2));
  // This pointer is compared with the new row's parent after the Insert below, so adding a row
  // must keep the existing row objects.
  ASSERT_NE(group, nullptr);
  Click(At(control, group->BoolOperatorRect()));
  Pump();
  // The four ways to join a group: and, or, and the negation of each.
  EXPECT_EQ(control->ListItems()->Count(), 4);
  ChooseByMouse(control, "或者");

  // 单位 contains 银行: Insert on a row of the group adds into the group.
  control->SelectRow(control->Rows(3));
  Key(VK_INSERT);
  Pump();
  ASSERT_EQ(control->RowCount(), 5);
  EXPECT_EQ(control->Rows(4)->Parent(), group);
  // Space opens the item list as Enter does. A text item starts on Like, so one Right then passes
  // over the operator to the value.
  Key(VK_SPACE);
  ChooseByKeys(control, "单位");
  Key(VK_RIGHT);
  Key(VK_RETURN);
  Type(u8"%银行%");
  Key(VK_RETURN);
  Pump();

  EXPECT_EQ(Describe(control),
            "并且 <根>\n"
            "  姓名 相似 [张%]\n"
            "  或者 使用下面的条件\n"
            "    分组 等于 [同事]\n"
            "    单位 相似 [%银行%]\n");

  // Switched on before applying, because Names() reads the rows the controller lets through.
  controller->Filter()->SetActive(true);
  control->ApplyFilter();
  // 张% keeps 张三, 张伟, 张敏, 张丽 and 张强. Of these 张三 and 张敏 are in 同事, and 张三 and 张丽 work at a 银行; 张伟
  // and 张强 meet neither half of the group and drop out.
  EXPECT_EQ(Names(), (std::set<AnsiString>{"张三", "张敏", "张丽"}));
  AnsiString text;
  control->GetFilterText(text);
  EXPECT_FALSE(text.empty());

  const AnsiString file = dir.File("同事.flt");
  control->SaveToFile(file);
  TcxFilterControl* fresh = Add<TcxFilterControl>(form, 0, 0, 620, 320);
  fresh->SetLinkComponent(link);
  // Linking reads the link's criteria into the rows, and this builder was linked while they still
  // held the applied filter. They are cleared and the link is taken off and set again, so that
  // what is compared later can come only from the file.
  controller->Filter()->Clear();
  fresh->SetLinkComponent(nullptr);
  fresh->SetLinkComponent(link);
  EXPECT_EQ(Describe(fresh), "并且 <根>\n");
  fresh->LoadFromFile(file);
  // The first builder still shows its rows although the link's filter was cleared: the rows are
  // its own copy until they are read again.
  EXPECT_EQ(Describe(fresh), Describe(control));
  fresh->ApplyFilter();
  EXPECT_EQ(Names(), (std::set<AnsiString>{"张三", "张敏", "张丽"}));
}

// Criteria made on the link's filter, read into a builder, saved, loaded into another.
TEST_F(FilterBuilder, FiltersRoundTripThroughFltFiles) {
  // The same object the link hands to the builder, so conditions added here reach the rows at the
  // next linking. These criteria take the controller's item objects as links; a builder's own
  // criteria are given FilterItemLinkOfID with the index instead.
  TcxFilterCriteria* f = controller->Filter();
  TObject* name = controller->GetItem(0);
  TObject* group = controller->GetItem(1);
  TObject* age = controller->GetItem(3);
  // make fills the cleared filter, and rows is the text Describe must give both for the builder
  // linked to it and for the one that loads the file.
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string rows;
  };
  // Some cases come back in another form than they were made: equality with Null shows as the
  // operator 为空 without a value, and a pair or an array shows one bracket for each element.
  const Case cases[] = {
      {"one equal", [&] { f->AddItemTo(nullptr, group, foEqual, Variant("同事"), "同事"); },
       "并且 <根>\n  分组 等于 [同事]\n"},
      {"a null test", [&] { f->AddItemTo(nullptr, group, foEqual, Null(), "空"); }, "并且 <根>\n  分组 为空\n"},
      {"a range",
       [&] {
         Variant v;
         MakeVariantPair(Variant(5), Variant(10), v);
         f->AddItemTo(nullptr, age, foBetween, v, "5;10");
       },
       "并且 <根>\n  年龄 在...之间 [5] [10]\n"},
      {"a list",
       [&] {
         Variant v;
         MakeVariantArray1(Variant("同事"), v);
         AppendToVariantArray(v, Variant("朋友"));
         AppendToVariantArray(v, Variant("家人"));
         f->AddItemTo(nullptr, group, foNotInList, v, "同事;朋友;家人");
       },
       "并且 <根>\n  分组 不包含 [同事] [朋友] [家人]\n"},
      {"nested groups",
       [&] {
         // The root's own operator is changed too, so the file has to carry it as well as those of
         // the sub-lists.
         f->Root()->SetBoolOperatorKind(fboNotOr);
         f->AddItemTo(nullptr, name, foLike, Variant("张%"), "张%");
         TcxFilterCriteriaItemList* l = f->Root()->AddItemList(fboAnd);
         f->AddItemTo(l, age, foGreater, Variant(30), "30");
         TcxFilterCriteriaItemList* inner = l->AddItemList(fboOr);
         f->AddItemTo(inner, group, foNotEqual, Variant("朋友"), "朋友");
         // A sub-list left empty on purpose: it must come through the file as a group row with
         // nothing under it.
         l->AddItemList(fboNotAnd);
       },
       "非或者 <根>\n  姓名 相似 [张%]\n  并且 使用下面的条件\n    年龄 大于 [30]\n    或者 使用下面的条件\n"
       "      分组 不等于 [朋友]\n    非并且 使用下面的条件\n"},
      {"a date range without values", [&] { f->AddItemTo(nullptr, age, foToday, Null(), ""); },
       "并且 <根>\n  年龄 今天\n"},
  };
  for (const Case& c : cases) {
    // Clear has to set the root's operator back to And as well: the nested case leaves it on
    // NotOr, and the case after it expects 并且.
    f->Clear();
    c.make();
    // Taking the link off and setting it again is what makes the builder read the criteria just
    // made.
    control->SetLinkComponent(nullptr);
    control->SetLinkComponent(link);
    EXPECT_EQ(Describe(control), c.rows) << c.what;
    const AnsiString file = dir.File("round.flt");
    control->SaveToFile(file);
    TOwned<TcxFilterControl> other(new TcxFilterControl(nullptr));
    // The link has to be there before the load, as the file's items are looked up in it.
    other->SetLinkComponent(link);
    other->LoadFromFile(file);
    EXPECT_EQ(Describe(other.get()), c.rows) << c.what;
    const AnsiString again = dir.File("again.flt");
    other->SaveToFile(again);
    // Compares also what Describe does not print, such as the display texts stored with the
    // values.
    EXPECT_EQ(FileBytes(again), FileBytes(file)) << c.what << ": the same bytes once more";
  }
}

// A load that fails must leave the rows as they were, whether the bytes cannot be read or they are
// well formed but name an item the link does not have. Each failure is followed by a comparison
// with the rows taken before.
TEST_F(FilterBuilder, ADamagedOrForeignFltFileLeavesTheFilterAsItWas) {
  controller->Filter()->AddItemTo(nullptr, controller->GetItem(1), foEqual, Variant("同事"), "同事");
  control->SetLinkComponent(nullptr);
  control->SetLinkComponent(link);
  const std::string before = Describe(control);
  const AnsiString good = dir.File("good.flt");
  control->SaveToFile(good);
  const std::string bytes = FileBytes(good);

  TOwned<TcxFilterControl> other(new TcxFilterControl(nullptr));
  other->SetLinkComponent(link);
  // The link lists four items, 0 to 3, so 9 has no match. The condition goes straight into the
  // criteria and is saved from there, past the rows, which offer only the link's items.
  other->Criteria()->AddItemTo(nullptr, FilterItemLinkOfID(9), foEqual, Variant(1), "1");
  const AnsiString foreign = dir.File("foreign.flt");
  // The temporary stream is destroyed at the end of the statement, which closes the file before it
  // is loaded below.
  other->Criteria()->SaveToStream(TOwned<TFileStream>(new TFileStream(foreign, fmCreate)).get());

  // Half of a good file, eight bytes of their own, a good start followed by a thousand filler
  // bytes, and an empty file. The length 8 is passed because the literal holds zero bytes: without
  // it the string would end after the first four.
  const std::string damaged[] = {bytes.substr(0, bytes.size() / 2), std::string("\xFF\xFF\xFF\xFF\x00\x10\x00\x00", 8),
                                 bytes.substr(0, 5) + std::string(1000, '\x7F'), std::string()};
  for (const std::string& d : damaged) {
    const AnsiString file = dir.File("bad.flt");
    WriteBytes(file, d);
    EXPECT_THROW(control->LoadFromFile(file), Exception) << d.size() << " bytes";
    EXPECT_EQ(Describe(control), before) << "rows unchanged";
  }
  // Caught by hand instead of with EXPECT_THROW, since the message is checked too. ADD_FAILURE is
  // reached only when the load raises nothing.
  try {
    control->LoadFromFile(foreign);
    ADD_FAILURE() << "an item the link lacks";
  } catch (const EcxFilterControlError& e) {
    EXPECT_EQ(e.Message(), "不能从源建立过滤");
  }
  EXPECT_EQ(Describe(control), before);
  EXPECT_THROW(control->LoadFromFile(dir.File("missing.flt")), Exception);
  EXPECT_EQ(Describe(control), before);

  // The file is the good one, so the refusal can come only from the missing link.
  TOwned<TcxFilterControl> unlinked(new TcxFilterControl(nullptr));
  EXPECT_THROW(unlinked->LoadFromFile(good), EcxFilterControlError) << "no link, no items";
}

// Before: an incomplete row made Apply replace the user's edits with the stale tree and
// Save write the stale tree while the caller took it as saved.
TEST_F(FilterBuilder, IncompleteRowsAreRefusedNotSilentlyDropped) {
  ShowActive(form);
  control->AddCondition(nullptr);
  const AnsiString file = dir.File("kept.flt");
  control->SaveToFile(file);
  // The bytes of a save that succeeded, under the name the refused save uses again. They stay
  // equal only if the rows are checked before the file is opened for writing.
  const std::string saved = FileBytes(file);
  link->Captions[0] = "";  // an item without a caption gives an incomplete row
  control->AddCondition(nullptr);
  ASSERT_FALSE(control->AllRowsComplete());
  const std::string rows = Describe(control);
  EXPECT_THROW(control->SaveToFile(file), EcxFilterControlError);
  EXPECT_EQ(FileBytes(file), saved) << "the old file stays whole";
  try {
    // ApplyFilter has to raise before it reloads the rows, or the check of the rows below would
    // find the incomplete one gone.
    control->ApplyFilter();
    ADD_FAILURE() << "applying incomplete rows";
  } catch (const EcxFilterControlError& e) {
    EXPECT_EQ(e.Message(), "条件行不完整，不能建立过滤");
  }
  EXPECT_EQ(Describe(control), rows) << "the user's rows stay";
}

TEST_F(FilterBuilder, CriteriaFromRowsOrderRangesAndMarkBlanks) {
  ShowActive(form);
  control->AddCondition(nullptr);  // 姓名 相似
  // Adding a condition focuses its row, so the part set here and the value entered next belong to
  // the row just added. The same holds for the conditions that follow.
  control->SetFocusedPart(fhtValue, 0);
  control->EnterFocusedValue(Variant(""), "");
  control->AddCondition(nullptr);
  auto* equal = Condition(control, 2);
  equal->SetOperator(fcoEqual);
  control->SetFocusedPart(fhtValue, 0);
  control->EnterFocusedValue(Variant(""), "");
  control->AddCondition(nullptr);
  auto* range = Condition(control, 3);
  range->SetItemIndex(3);
  range->SetOperator(fcoBetween);
  // Gives the row the number of values its operator needs. A range needs two, and value 1 is
  // focused further down.
  range->AdjustValueCount(true);
  control->SetFocusedPart(fhtValue, 0);
  // The bounds are entered as texts and the larger one first. They must be ordered as numbers: as
  // texts "10" sorts before "5" and the pair would stay 10;5.
  control->EnterFocusedValue(Variant("10"), "10");
  control->SetFocusedPart(fhtValue, 1);
  control->EnterFocusedValue(Variant("5"), "5");
  control->AddGroup();
  control->DeleteRow();  // the group's condition goes, and the group it leaves empty

  control->BuildCriteria();
  TcxFilterCriteriaItemList* root = control->Criteria()->Root();
  // Three entries for the three conditions: the group added and emptied above left no sub-list
  // behind. That is also why the casts below may take each entry for a condition.
  ASSERT_EQ(root->GetCount(), 3);
  auto* like = static_cast<TcxFilterCriteriaItem*>(root->GetItem(0));
  EXPECT_EQ(like->DisplayValue(), "空") << "Like with an empty text";
  auto* eq = static_cast<TcxFilterCriteriaItem*>(root->GetItem(1));
  EXPECT_EQ(eq->DisplayValue(), "") << "Equal with an empty text keeps it";
  auto* between = static_cast<TcxFilterCriteriaItem*>(root->GetItem(2));
  EXPECT_EQ(between->DisplayValue(), "5;10");
  EXPECT_EQ(between->Value()[0].AsInteger(), 5);
  EXPECT_EQ(between->Value()[1].AsInteger(), 10);

  // Reads the rows back from the criteria just built, so the range now shows its bounds in order
  // and the empty texts read [] and not [Null].
  control->LoadRows();
  EXPECT_EQ(Describe(control), "并且 <根>\n  姓名 相似 []\n  姓名 等于 []\n  年龄 在...之间 [5] [10]\n");

  // An empty group gives an empty sub-list.
  control->AddGroup();
  control->DeleteRow();
  control->SelectRow(control->Root());
  // Entry 1 of the root's menu adds a group, after entry 0, which adds a condition. With four rows
  // before it, the group becomes row 4 and its condition row 5.
  control->RowMenuClick(1);
  auto* g = dynamic_cast<TcxGroupViewInfo*>(control->Rows(4));
  ASSERT_NE(g, nullptr);
  control->SelectRow(control->Rows(5));
  control->DeleteFocused();
  EXPECT_EQ(control->RowCount(), 4) << "the emptied group went with its only condition";
}

TEST_F(FilterBuilder, OperatorChangesKeepOrDropValuesAndDeletesTidyGroups) {
  ShowActive(form);
  control->SetFocus();
  control->AddCondition(nullptr);
  auto* c = Condition(control, 1);
  c->SetItemIndex(3);
  EXPECT_EQ(c->Operator(), fcoEqual) << "a number starts on the first operator it has";
  control->SetFocusedPart(fhtValue, 0);
  control->EnterFocusedValue(Variant("7"), "7");
  control->SetFocusedPart(fhtOperator);
  // Opens the operator list without mouse or keys; Choose then closes it with the index of the
  // caption it looked up.
  control->ActivatePart(fhtOperator, false);
  Choose(control, "在...之间");
  // Going from one value to two keeps the 7 as the first bound and adds a Null. Going back to 等于
  // below drops the second value and keeps the first.
  EXPECT_EQ(Describe(control), "并且 <根>\n  年龄 在...之间 [7] [Null]\n");
  control->SetFocusedPart(fhtOperator);
  control->ActivatePart(fhtOperator, false);
  Choose(control, "等于");
  EXPECT_EQ(Describe(control), "并且 <根>\n  年龄 等于 [7]\n");
  control->SetFocusedPart(fhtOperator);
  control->ActivatePart(fhtOperator, false);
  Choose(control, "包含");
  // A list operator takes as many values as are added. The new one has index 1 and is Null until a
  // value is entered.
  control->AddValue();
  control->SetFocusedPart(fhtValue, 1);
  control->EnterFocusedValue(Variant("8"), "8");
  EXPECT_EQ(Describe(control), "并且 <根>\n  年龄 包含 [7] [8]\n");
  // The focus is still on value 1, the 8 just entered, so this takes away that value and leaves
  // the row. With one value left, the same keys delete the whole condition.
  KeyWith(VK_CONTROL, VK_DELETE);
  Pump();
  EXPECT_EQ(Describe(control), "并且 <根>\n  年龄 包含 [7]\n") << "Ctrl+Delete on a second value";
  KeyWith(VK_CONTROL, VK_DELETE);
  Pump();
  EXPECT_EQ(Describe(control), "并且 <根>\n") << "on the single value the row goes";

  // A condition in a group in a group: deleting it removes both groups.
  control->AddGroup();
  control->AddGroup();
  // The second group goes into the first, where the focus was: root, group, its condition, inner
  // group, its condition.
  ASSERT_EQ(control->RowCount(), 5);
  // Deleting the outer group's own condition leaves that group in place, because the inner group
  // still fills it.
  control->SelectRow(control->Rows(2));
  control->DeleteRow();
  ASSERT_EQ(Describe(control), "并且 <根>\n  并且 使用下面的条件\n    并且 使用下面的条件\n      姓名 相似 [Null]\n");
  // Row 3 is now the one condition left. Without it the inner group is empty and goes, which
  // empties the outer one in turn, and the focus ends on the root.
  control->SelectRow(control->Rows(3));
  control->DeleteRow();
  EXPECT_EQ(Describe(control), "并且 <根>\n");
  EXPECT_EQ(control->FocusedRow(), control->Root());
  control->DeleteRow();
  EXPECT_EQ(control->RowCount(), 1) << "the root always stays";
}

// A text that does not convert to the item's type raises when the edit ends; the editor stays
// visible for another try and the row keeps its old value.
TEST_F(FilterBuilder, AWrongValueKeepsTheEditorOpenAndTheRowUnchanged) {
  // Item 3 is 年龄, a number, so a text such as "abc" can be refused.
  FocusNewConditionValue(3);
  Type(u8"7");  // a typed character opens the editor with it
  Pump();
  ASSERT_NE(control->ValueEditor(), nullptr);
  EXPECT_TRUE(Is<TcxTextEdit>(control->ValueEditor()));
  EXPECT_EQ(control->ValueEditor()->Text(), "7");
  control->ValueEditor()->SetText("abc");
  EXPECT_THROW(control->EndValueEdit(true), EcxFilterControlError);
  EXPECT_TRUE(control->ValueRejected());
  EXPECT_TRUE(control->ValueEditor()->Visible());
  EXPECT_EQ(Describe(control), "并且 <根>\n  年龄 等于 [Null]\n");
  control->ValueEditor()->SetText("42");
  // The same editor takes a good value after the refusal, and that clears the rejected mark.
  control->EndValueEdit(true);
  EXPECT_FALSE(control->ValueRejected());
  EXPECT_EQ(Describe(control), "并且 <根>\n  年龄 等于 [42]\n");

  control->ActivatePart(fhtValue, false);
  ASSERT_NE(control->ValueEditor(), nullptr);
  FreeAndNil(control);  // with its editor open: freed once, by the edit list
}

// A character typed on a value that had text went in before the text: "7" typed on 42
// gave 742.
TEST_F(FilterBuilder, ACharacterTypedOnAValueReplacesIt) {
  FocusNewConditionValue(3);
  Type(u8"42");
  // Enter stores 42 and closes the editor but leaves the value focused, so the next character
  // starts a new edit on a value that already has text.
  Key(VK_RETURN);
  Pump();
  ASSERT_EQ(Describe(control), "并且 <根>\n  年龄 等于 [42]\n");
  Type(u8"7");
  Pump();
  ASSERT_NE(control->ValueEditor(), nullptr);
  EXPECT_EQ(control->ValueEditor()->Text(), "7");
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(Describe(control), "并且 <根>\n  年龄 等于 [7]\n");
}

// Ctrl+Delete typed into the open value editor takes its row, and with it the editor: the
// editor was freed inside its own key handling and then written to.
TEST_F(FilterBuilder, CtrlDeleteInTheOpenValueEditorTakesTheRowAndItsEditor) {
  ShowActive(form);
  control->SetFocus();
  control->AddCondition(nullptr);
  control->SetFocusedPart(fhtValue, 0);
  Pump();
  Type(u8"张");
  Pump();
  ASSERT_NE(control->ValueEditor(), nullptr);
  // The editor itself must have the keyboard here. If the builder had it, Ctrl+Delete would take
  // the ordinary path and the case would not be met.
  ASSERT_TRUE(control->ValueEditor()->Focused());
  KeyWith(VK_CONTROL, VK_DELETE);
  Pump();
  EXPECT_EQ(Describe(control), "并且 <根>\n");
  EXPECT_EQ(control->ValueEditor(), nullptr);
  // One more key after the editor is gone: it has to reach the builder without touching the freed
  // control.
  Key(VK_RIGHT);
  Pump();
}

// Before: a list closed without a chosen entry raised a list index error; a freed link
// was asked again.
TEST_F(FilterBuilder, TheRootsMenuClearsAndOffersDeletingOnlyWithRows) {
  ShowActive(form);
  std::vector<AnsiString> items;
  ChooseFromRowMenu(control, control->Root(), "添加条件(&C)", &items);
  EXPECT_EQ(items, (std::vector<AnsiString>{"添加条件(&C)", "添加组(&G)"})) << "nothing to clear yet";
  ASSERT_EQ(control->RowCount(), 2);
  // ChooseFromRowMenu appends the captions to the list, so those of the first menu have to go.
  items.clear();
  ChooseFromRowMenu(control, control->Root(), "清除(&A)", &items);
  // With a row under the root the menu grows by a separator, whose caption is "-", and by the
  // entry that clears. Other rows have 删除行 in that place.
  EXPECT_EQ(items, (std::vector<AnsiString>{"添加条件(&C)", "添加组(&G)", "-", "清除(&A)"}));
  EXPECT_EQ(Describe(control), "并且 <根>\n");
}

TEST_F(FilterBuilder, AListClosedEmptyAndAFreedLinkAreHarmless) {
  control->AddCondition(nullptr);
  control->ActivatePart(fhtItem, false);
  // -1 stands for a list closed with nothing chosen; the row must keep its item, operator and
  // value.
  EXPECT_NO_THROW(control->ListCloseUp(-1));
  EXPECT_EQ(Describe(control), "并且 <根>\n  姓名 相似 [Null]\n");
  // Also sets the fixture's pointer to null, so TearDown does not free the link a second time. The
  // builder must notice the link's end by itself, and its rows go with the items they named.
  FreeAndNil(link);
  EXPECT_EQ(control->LinkComponent(), nullptr);
  EXPECT_FALSE(control->HasItems());
  EXPECT_EQ(Describe(control), "并且 <根>\n");
  control->AddCondition(nullptr);
  EXPECT_EQ(control->RowCount(), 1) << "nothing is added without items";
}

TEST_F(FilterBuilder, RowsAreLaidOutByLevelAndHitTestedByPart) {
  ShowActive(form);
  // Gives five rows: root, group, condition, inner group at level 2, and that group's condition.
  // The list operator and the added value put two values and an add-value button on the last row.
  control->AddGroup();
  control->AddGroup();
  control->SetFocusedPart(fhtOperator);
  control->ActivatePart(fhtOperator, false);
  Choose(control, "包含");
  control->AddValue();
  Pump();
  const int rh = control->ViewInfo()->RowHeight();
  ASSERT_GT(rh, 0);
  TcxCustomRowViewInfo* root = control->Rows(0);
  TcxCustomRowViewInfo* deep = control->Rows(3);
  ASSERT_EQ(deep->Level(), 2);
  ASSERT_NE(Condition(control, 4), nullptr);
  // The indent is one row height a level plus a margin of 4: with rows 20 high, a level 2 button
  // starts at 44.
  EXPECT_EQ(deep->ButtonRect().Left, 2 * rh + 4);
  EXPECT_GT(root->ButtonRect().Width(), deep->ButtonRect().Width()) << "the root's button is measured on its caption";
  // Holds while the view is not scrolled, which is so because the five rows fit into the control's
  // height.
  for (int i = 0; i < control->RowCount(); ++i) EXPECT_EQ(control->Rows(i)->Bounds().Top, i * rh);

  auto* list = Condition(control, 4);
  ASSERT_EQ(list->Values()->Count(), 2);
  struct Case {
    TRect r;
    TcxFilterControlHitTest part;
    int value;
  };
  // One rectangle for each kind of part. The value index is -1 except on a value, where it tells
  // which one was hit.
  const Case cases[] = {{deep->ButtonRect(), fhtRowButton, -1},
                        {list->ItemRect(), fhtItem, -1},
                        {list->OperatorRect(), fhtOperator, -1},
                        {list->Values()->Values(1)->ValueRect, fhtValue, 1},
                        {list->Values()->AddButtonRect(), fhtAddValue, -1},
                        {control->ViewInfo()->AddConditionRect(), fhtAddCondition, -1},
                        {dynamic_cast<TcxGroupViewInfo*>(control->Rows(1))->BoolOperatorRect(), fhtBoolOperator, -1}};
  for (const Case& c : cases) {
    TcxFilterControlHitInfo info;
    // The hit test is called directly with the centre of the rectangle in the control's own
    // coordinates; no mouse is moved.
    control->ViewInfo()->GetHitInfo(TShiftState{}, TPoint{(c.r.Left + c.r.Right) / 2, (c.r.Top + c.r.Bottom) / 2},
                                    info);
    EXPECT_EQ(info.HitTest, c.part);
    EXPECT_EQ(info.ValueIndex, c.value);
  }
}

TEST_F(FilterBuilder, ArrowsAndTabsWalkThePartsOfTheRows) {
  ShowActive(form);
  // Makes Tab walk the parts instead of leaving the builder for the form's next control.
  control->SetWantTabs(true);
  control->SetFocus();
  control->AddCondition(nullptr);
  // The walk starts from the root: adding the condition had moved the focus to the new row.
  control->SelectRow(control->Root());
  Pump();
  struct Step {
    int key;
    int modifier;
    int row;
    TcxFilterControlHitTest part;
  };
  // Each step goes on from where the last one ended. Down on the last row reaches the
  // add-condition button while row 1 stays the focused row, and Up from there returns to the item,
  // not to the value it came from. Shift+Tab on row 1's first part goes back to the root's
  // operator word, and Tab steps from there into row 1 again.
  const Step steps[] = {{VK_DOWN, 0, 1, fhtItem},
                        {VK_RIGHT, 0, 1, fhtOperator},
                        {VK_RIGHT, 0, 1, fhtValue},
                        {VK_DOWN, 0, 1, fhtAddCondition},
                        {VK_UP, 0, 1, fhtItem},
                        {VK_LEFT, 0, 1, fhtRowButton},
                        {VK_TAB, VK_SHIFT, 0, fhtBoolOperator},
                        {VK_TAB, 0, 1, fhtRowButton},
                        {VK_TAB, 0, 1, fhtItem}};
  for (const Step& s : steps) {
    if (s.modifier) KeyWith(s.modifier, s.key);
    else Key(s.key);
    Pump();
    EXPECT_EQ(control->IndexOfRow(control->FocusedRow()), s.row) << s.key;
    EXPECT_EQ(control->FocusedInfo().HitTest, s.part) << s.key;
  }
}

}  // namespace

namespace {

using namespace filtertest;

TEST_F(FilterBuilderTest, ManyRowsScrollToTheFocusedOneAndByTheBar) {
  ShowActive(form);
  // Too low for the thirteen rows that follow, so the view has to scroll.
  control->SetBounds(0, 0, 300, 150);
  for (int i = 0; i < 12; ++i) control->AddCondition(nullptr);
  Pump();
  const int rh = control->ViewInfo()->RowHeight();
  EXPECT_GT(control->TopRow(), 0) << "the new row is in view";
  EXPECT_LE(control->ViewInfo()->AddConditionRect().Bottom, control->ClientHeight() + rh);
  const int top = control->TopRow();
  int pos = 0;
  // The position is passed by reference: Scroll writes back the top row it settled on. The calls
  // below pass the assignment itself, which sets pos and hands it over in one go.
  control->Scroll(sbVertical, scLineUp, pos);
  EXPECT_EQ(control->TopRow(), top - 1);
  EXPECT_EQ(pos, top - 1);
  control->Scroll(sbVertical, scTrack, pos = 0);
  EXPECT_EQ(control->TopRow(), 0);
  control->Scroll(sbVertical, scTrack, pos = 1000);
  // The add-condition button takes one line below the rows, hence the + 1. With 13 rows and 7
  // whole lines in sight the top stops at 7: rows 7 to 12 and the button's line.
  EXPECT_EQ(control->TopRow(), control->RowCount() - control->ClientHeight() / rh + 1) << "clamped";
  control->SelectRow(control->Root());
  EXPECT_EQ(control->TopRow(), 0) << "focusing the root brings it back";
}

// The fonts of the words take name and height from the control's font, while a colour of their own
// stays. As long as they differ in nothing else they are not stored; a changed colour makes that
// font stored.
TEST_F(FilterBuilderTest, WordFontsFollowTheControlsFontButKeepTheirColours) {
  EXPECT_FALSE(control->IsFontStored(1));
  control->Font()->SetName("Arial");
  control->Font()->SetHeight(-16);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(control->GetFont(i)->Name(), "Arial");
    EXPECT_EQ(control->GetFont(i)->Height(), -16);
    EXPECT_FALSE(control->IsFontStored(i));
  }
  EXPECT_EQ(control->FontItem()->Color(), clGreen);
  EXPECT_EQ(control->FontValue()->Style(), TFontStyles{});
  // This is the font with index 1, as the check that follows shows.
  control->FontItem()->SetColor(clPurple);
  EXPECT_TRUE(control->IsFontStored(1));
}

}  // namespace

namespace {

using namespace filtertest;

TEST_F(FilterBuilderTest, StoresOnlyWhatDiffersFromTheDefaults) {
  TOwned<TcxFilterControl> c(new TcxFilterControl(nullptr));
  c->SetName("FilterControl1");
  std::string text = WriteComponentToText(c.get());
  // A plain search for the name, so any stored sub-property, such as FontItem.Color, would be
  // found as well.
  for (const char* p : {"FontItem", "NullString", "ShowLevelLines", "WantTabs", "HotTrackOnUnfocused"})
    EXPECT_EQ(text.find(p), std::string::npos) << p;
  c->FontItem()->SetColor(clPurple);
  c->SetNullString("(无)");
  c->SetShowLevelLines(false);
  text = WriteComponentToText(c.get());
  for (const char* p : {"FontItem.Color", "NullString", "ShowLevelLines = False"})
    EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
  // Read into a new builder, which has the defaults, so the three values can come only from the
  // text.
  TOwned<TcxFilterControl> back(new TcxFilterControl(nullptr));
  ReadComponentFromText(back.get(), text, "FilterControl1");
  EXPECT_EQ(back->FontItem()->Color(), clPurple);
  EXPECT_EQ(back->NullString(), "(无)");
  EXPECT_FALSE(back->ShowLevelLines());
}

}  // namespace

namespace {

using namespace filtertest;

// A link whose criteria are the builder's own.
class TSelfLink : public TBookLink {
  BRI_CLASS(TSelfLink, TBookLink)
 public:
  TcxFilterCriteria* GetFilterCriteria() override { return Own; }
  // Not freed here: it belongs to the builder it was taken from. It is set before the link is
  // given to that builder, as linking asks for the criteria.
  TcxFilterCriteria* Own = nullptr;
};

struct TApplyCounter : TObject {
  int count = 0;
  bool fail = false;
  void Applied(TObject*) {
    // Counted before raising, so a call that fails is counted too.
    ++count;
    if (fail) throw EAbort("handler failed");
  }
};

TEST_F(FilterBuilderTest, ApplyingFiresTheEventAndResynchronisesEvenWhenItFails) {
  TApplyCounter counter;
  control->OnApplyFilter = TNotifyEvent(&counter, &TApplyCounter::Applied);
  // Starts with some text, so that the check proves GetFilterText empties it when there are no
  // conditions.
  AnsiString text = "x";
  control->GetFilterText(text);
  EXPECT_EQ(text, "") << "no conditions, no text";
  control->AddCondition(nullptr);
  control->ApplyFilter();
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(controller->Filter()->Root()->GetCount(), 1) << "the link's criteria took the rows";
  counter.fail = true;
  control->AddCondition(nullptr);
  // The handler runs after the link's criteria took the rows: they hold both conditions although
  // it raised, and the error still reaches the caller.
  EXPECT_THROW(control->ApplyFilter(), EAbort);
  EXPECT_EQ(controller->Filter()->Root()->GetCount(), 2);
  EXPECT_EQ(control->RowCount(), 3) << "rows reloaded from the link's criteria";

  // Declared before the builder, so the builder is destroyed first and its link is still there
  // when it goes.
  TOwned<TSelfLink> self(new TSelfLink());
  TOwned<TcxFilterControl> own(new TcxFilterControl(nullptr));
  self->Own = own->Criteria();
  own->SetLinkComponent(self.get());
  own->OnApplyFilter = TNotifyEvent(&counter, &TApplyCounter::Applied);
  counter.fail = false;
  own->AddCondition(nullptr);
  // Here the criteria built from the rows and those they are handed to are one object, so applying
  // must not clear the target before copying: the condition has to be there once afterwards.
  own->ApplyFilter();
  // One successful call, the one that raised, and this one.
  EXPECT_EQ(counter.count, 3);
  EXPECT_EQ(own->Criteria()->Root()->GetCount(), 1);
  EXPECT_EQ(own->RowCount(), 2);
}

TEST_F(FilterBuilderTest, ChangingTheItemResetsOperatorAndValues) {
  control->AddCondition(nullptr);
  auto* c = dynamic_cast<TcxConditionViewInfo*>(control->Rows(1));
  c->SetItemIndex(3);
  c->SetOperator(fcoBetween);
  c->AdjustValueCount(true);
  control->SetFocusedPart(fhtValue, 0);
  control->EnterFocusedValue(Variant("5"), "5");
  control->SetFocusedPart(fhtItem);
  control->ActivatePart(fhtItem, false);
  EXPECT_EQ(control->ListItems()->Count(), 4);
  // The same call the open list makes on a choice. 单位 is a text, so the number's range gives way
  // to Like with a single Null, and the focus moves on to the operator.
  control->ListCloseUp(control->ListItems()->IndexOf("单位"));
  EXPECT_EQ(c->ItemText(), "单位");
  EXPECT_EQ(c->Operator(), fcoLike);
  ASSERT_EQ(c->Values()->Count(), 1);
  EXPECT_TRUE(VarIsNull(c->Values()->Values(0)->Value));
  EXPECT_EQ(control->FocusedInfo().HitTest, fhtOperator);
}

}  // namespace

namespace {

using namespace filtertest;

// Before: a file's equality on an array raised while the rows were half loaded, and a
// range of three bounds was saved as something else than it showed.
TEST_F(FilterBuilderTest, OddConditionsFromAFileLoadWholeAndShowWhatTheySave) {
  TOwned<TcxFilterControl> c(new TcxFilterControl(nullptr));
  c->SetLinkComponent(link);
  TcxFilterCriteria* f = c->Criteria();
  // Three values whose shape does not suit their operator: an array for an equality, three bounds
  // for a range, and one bound for the negated range. They go straight into the criteria, as
  // entering them in rows would not give such shapes.
  f->AddItemTo(nullptr, FilterItemLinkOfID(0), foEqual, VarArrayOf({Variant("a"), Variant("b")}), "a;b");
  f->AddItemTo(nullptr, FilterItemLinkOfID(3), foBetween, VarArrayOf({Variant(1), Variant(2), Variant(3)}), "1;2;3");
  f->AddItemTo(nullptr, FilterItemLinkOfID(3), foNotBetween, Variant(4), "4");
  TOwned<TMemoryStream> m(new TMemoryStream());
  f->SaveToStream(m.get());
  // Saving leaves the position at the end of the stream; without going back the load would find
  // nothing to read.
  m->SetPosition(0);
  c->LoadFromStream(m.get());
  ASSERT_EQ(c->RowCount(), 4);
  EXPECT_EQ(dynamic_cast<TcxConditionViewInfo*>(c->Rows(1))->ShownValueText(0), "a;b");
  // The row shows two bounds for a range, whatever the file held: the third is dropped here, and
  // the missing one is added on the row after.
  EXPECT_EQ(dynamic_cast<TcxConditionViewInfo*>(c->Rows(2))->Values()->Count(), 2);
  EXPECT_EQ(dynamic_cast<TcxConditionViewInfo*>(c->Rows(3))->Values()->Count(), 2);
}

}  // namespace

namespace {

using namespace filtertest;

TEST_F(FilterBuilderTest, TheMouseOverAButtonMakesItHotAndTheCursorAHand) {
  ShowActive(form);
  control->AddCondition(nullptr);
  control->SelectRow(control->Root());
  Pump();
  const TPoint p = At(control, control->ViewInfo()->AddConditionRect());
  // The mouse is moved on the screen, so the builder learns of it through the message loop; the
  // state can be checked only after the Pump.
  InjectMouseMove(p.X, p.Y);
  Pump();
  EXPECT_EQ(control->HotInfo().HitTest, fhtAddCondition);
  EXPECT_EQ(control->ViewInfo()->AddConditionState(), cxbsHot);
  EXPECT_EQ(control->Cursor(), crHandPoint);
  // Near the lower right corner, past the two rows and the button below them, so no part is hit
  // and the hot state has to be undone.
  const TPoint empty = control->ClientToScreen(TPoint{control->ClientWidth() - 5, control->ClientHeight() - 5});
  InjectMouseMove(empty.X, empty.Y);
  Pump();
  EXPECT_EQ(control->HotInfo().HitTest, fhtNone);
  EXPECT_EQ(control->ViewInfo()->AddConditionState(), cxbsNormal);
  EXPECT_EQ(control->Cursor(), crDefault);
}

}  // namespace

TEST_F(FilterBuilder, EscapeLeavesTheRowAndSpaceChoosesInTheLists) {
  ShowActive(form);
  control->SetFocus();
  control->AddCondition(nullptr);
  control->SetFocusedPart(fhtValue, 0);
  control->EnterFocusedValue("张%", "张%");
  control->SetFocusedPart(fhtOperator);
  Pump();
  // On a focused operator Space drops its list down; the second Space, with the list open, chooses
  // the entry.
  Key(VK_SPACE);
  Pump();
  ASSERT_TRUE(control->Combo()->HasPopupWindow());
  // One entry up from 相似 is 大于等于, and the value stays because both operators take one.
  Key(VK_UP);
  Key(VK_SPACE);
  Pump();
  EXPECT_EQ(Describe(control), "并且 <根>\n  姓名 大于等于 [张%]\n") << "Space chooses as Enter does";

  control->SetFocusedPart(fhtItem);
  Key(VK_RETURN);
  Pump();
  ASSERT_TRUE(control->Combo()->HasPopupWindow());
  // Escape closes the list with nothing chosen, so item, operator and value stay, and the focus
  // returns from the combo box to the builder.
  Key(VK_ESCAPE);
  Pump();
  // Before, the item list closed on the row's own item turned its operator back to Like.
  EXPECT_EQ(Describe(control), "并且 <根>\n  姓名 大于等于 [张%]\n");
  EXPECT_FALSE(control->Combo()->Visible());
  EXPECT_EQ(control->ActivePart(), 0);
  EXPECT_TRUE(control->Focused()) << "the builder has the focus back";
}

namespace {

using namespace filtertest;

TEST_F(FilterBuilderTest, AClickOnAValueOpensItsEditorOnTheValue) {
  ShowActive(form);
  control->AddCondition(nullptr);
  auto* cond = dynamic_cast<TcxConditionViewInfo*>(control->Rows(1));
  ASSERT_NE(cond, nullptr);
  cond->SetOperator(fcoEqual);
  const AnsiString value = "一个名字很长很长很长的分组";
  control->SetFocusedPart(fhtValue, 0);
  control->EnterFocusedValue(Variant(value), value);
  // Takes the focus off the value, so the click has to both focus it and open its editor.
  control->SetFocusedPart(fhtItem);
  // Lays the rows out now: the value's rectangle is read directly below, with no Pump before it to
  // bring it up to date.
  control->ViewInfo()->Calculate();
  const TRect r = cond->Values()->Values(0)->ValueRect;
  Click(control->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
  Pump();
  auto* edit = dynamic_cast<TcxCustomTextEdit*>(control->ValueEditor());
  ASSERT_NE(edit, nullptr) << "the click opened the value's editor";
  EXPECT_EQ(edit->Text(), value);
  EXPECT_EQ(edit->SelLength(), 0) << "the press puts the caret, nothing is selected";
}

}  // namespace

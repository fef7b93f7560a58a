// A filter builder on a form, linked to a data-set controller over a small contact book in
// SQLite: the link lists 姓名, 分组 and 单位 (texts) and 年龄 (a number) as items whose
// integers are their indexes, and hands the controller's filter as its criteria.
#pragma once

#include "cx/data/cxDBData.h"
#include "cx/gridviews/filter/cxFilterControl.h"

#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/data/adodb.h"
#include "platform/vcl/menus.h"
#include "tests/support/data/database.h"
#include "tests/support/gui/headless.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace filtertest {

class TBookItem : public TObject {
  BRI_CLASS(TBookItem, TObject)
 public:
  explicit TBookItem(const char* AName = "") : Name(AName) {}
  AnsiString Name;
};

class TBookController : public TcxDBDataController {
  BRI_CLASS(TBookController, TcxDBDataController)
 public:
  explicit TBookController(TComponent* AOwner = nullptr) : TcxDBDataController(AOwner) {}
  ~TBookController() override {
    for (TBookItem* i : items) i->Free();
  }
  static TBookController* New() { return Create<TBookController>(nullptr); }
  TObject* GetItem(int AIndex) override { return items.at(static_cast<size_t>(AIndex)); }
  int GetItemID(TObject* AItem) override {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == AItem) return static_cast<int>(i);
    return -1;
  }
  void AddColumn(const char* AFieldName) {
    items.push_back(new TBookItem(AFieldName));
    AddItem(items.back());
    ChangeFieldName(static_cast<int>(items.size()) - 1, AFieldName);
  }
  std::vector<TBookItem*> items;
};

// The link a grid view would be: items, their editors and types, and the filter.
class TBookLink : public TComponent, public IcxFilterControl {
  BRI_CLASS(TBookLink, TComponent)
 public:
  explicit TBookLink(TComponent* AOwner = nullptr)
      : TComponent(AOwner), properties_(new TcxTextEditProperties(nullptr)) {}
  ~TBookLink() override { properties_->Free(); }
  void GetItemCaption(int AIndex, AnsiString& ACaption) override { ACaption = Captions.at(AIndex); }
  int GetItemCount() override { return static_cast<int>(Captions.size()); }
  TcxFilterCriteria* GetFilterCriteria() override { return Controller ? Controller->Filter() : nullptr; }
  TObject* GetItemLink(int AIndex) override { return FilterItemLinkOfID(AIndex); }
  void GetItemFieldName(int AIndex, AnsiString& AName) override { AName = Captions.at(AIndex); }
  TcxCustomEditProperties* GetItemProperties(int AIndex) override {
    auto it = Properties.find(AIndex);
    return it != Properties.end() ? it->second : properties_;
  }
  TcxValueTypeClass GetItemValueType(int AIndex) override {
    if (auto it = ValueTypes.find(AIndex); it != ValueTypes.end()) return it->second;
    return Controller ? Controller->GetItemValueTypeClass(AIndex) : TcxStringValueType::Class();
  }

  std::vector<AnsiString> Captions{"姓名", "分组", "单位", "年龄"};
  // Items with an editor other than the text editor, and items the controller lacks.
  std::map<int, TcxCustomEditProperties*> Properties;
  std::map<int, TcxValueTypeClass> ValueTypes;
  TBookController* Controller = nullptr;

 private:
  TcxTextEditProperties* properties_;
};

inline const char* const kBookSchema =
    "CREATE TABLE people (id INTEGER PRIMARY KEY, 姓名 VARCHAR(20), 分组 VARCHAR(20), 单位 VARCHAR(40), 年龄 INTEGER);"
    "INSERT INTO people VALUES (1, '张三', '同事', '华夏银行', 30), (2, '张伟', '家人', '第一中学', 28),"
    " (3, '李四', '同事', '建设银行', 41), (4, '张敏', '同事', '电力公司', 35), (5, '王五', '朋友', '招商银行', 25),"
    " (6, '张丽', '朋友', '工商银行', 33), (7, '赵六', '家人', NULL, NULL), (8, '张强', '朋友', '电视台', 50)";

class FilterBuilderTest : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
    db = testsupport::OpenScratchQuery(dir.File("book.mdb"), kBookSchema,
                                       "select id, 姓名, 分组, 单位, 年龄 from people order by id");
    controller = TBookController::New();
    for (const char* f : {"姓名", "分组", "单位", "年龄"}) controller->AddColumn(f);
    controller->SetDataSource(db.Source);
    link = new TBookLink();
    link->Controller = controller;
    form = NewForm(100, 100, 640, 360);
    control = NewControl();
  }
  void TearDown() override {
    FreeObject(form);
    FreeObject(link);
    FreeObject(controller);
    FreeObject(db.Source);
    FreeObject(db.Query);
    FreeObject(db.Connection);
    FinishRegisteredUnits();
    THeadlessTest::TearDown();
  }
  TcxFilterControl* NewControl() {
    auto* c = Add<TcxFilterControl>(form, 0, 0, 620, 320);
    c->SetLinkComponent(link);
    return c;
  }
  // The names of the records the controller's filter lets through.
  std::set<AnsiString> Names() {
    std::set<AnsiString> r;
    for (int row = 0; row < controller->GetRowCount(); ++row)
      r.insert(VarToStr(controller->GetValue(controller->GetRowInfo(row).RecordIndex, 0)));
    return r;
  }
  // The centre of a rectangle of the control, on the screen.
  TPoint At(TcxCustomFilterControl* c, const TRect& r) {
    return c->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  }
  // The entry of the open list with this caption, chosen.
  void Choose(TcxCustomFilterControl* c, const AnsiString& ACaption) {
    ASSERT_NE(c->ActivePart(), 0) << "a list is open";
    const int i = c->ListItems()->IndexOf(ACaption);
    ASSERT_GE(i, 0) << ACaption;
    c->ListCloseUp(i);
  }
  // The entry with the caption, chosen in the builder's dropped-down combo box by the
  // arrow keys and Enter.
  void ChooseByKeys(TcxCustomFilterControl* c, const AnsiString& ACaption) {
    Pump();
    ASSERT_TRUE(c->Combo()->HasPopupWindow()) << "the list drops down at once";
    const int target = c->ListItems()->IndexOf(ACaption);
    ASSERT_GE(target, 0) << ACaption;
    int at = c->Combo()->ItemIndex();
    for (; at < target; ++at) Key(VK_DOWN);
    for (; at > target; --at) Key(VK_UP);
    Key(VK_RETURN);
    Pump();
    EXPECT_FALSE(c->Combo()->Visible()) << "the combo box hides after the choice";
  }
  // The same with a click on the entry in the dropped-down list.
  void ChooseByMouse(TcxCustomFilterControl* c, const AnsiString& ACaption) {
    Pump();
    ASSERT_TRUE(c->Combo()->HasPopupWindow()) << "the list drops down at once";
    const int target = c->ListItems()->IndexOf(ACaption);
    ASSERT_GE(target, 0) << ACaption;
    auto* list = dynamic_cast<TCustomListBox*>(c->Combo()->GetLookupDataIntf()->GetListControl());
    ASSERT_NE(list, nullptr);
    const TRect item = list->ItemRect(target);
    ASSERT_TRUE(item.Top >= 0 && item.Bottom <= list->ClientHeight()) << ACaption << " is in sight";
    Click(list->ClientToScreen(TPoint{(item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2}));
    Pump();
    EXPECT_FALSE(c->Combo()->Visible()) << "the combo box hides after the choice";
  }
  // Clicks a row's button; the menu's loop then chooses the item with the caption, and
  // the visible captions are kept.
  void ChooseFromRowMenu(TcxCustomFilterControl* c, TcxCustomRowViewInfo* ARow, const AnsiString& ACaption,
                         std::vector<AnsiString>* AItems = nullptr) {
    Script({[=] {
      TPopupMenu* menu = ActivePopupMenu();
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(c->ActivePart(), TcxCustomFilterControl::apRowMenu);
      for (int i = 0; i < menu->Items()->Count(); ++i)
        if (AItems && menu->Items()->Items(i)->Visible()) AItems->push_back(menu->Items()->Items(i)->Caption());
      for (int i = 0; i < menu->Items()->Count(); ++i) {
        TMenuItem* item = menu->Items()->Items(i);
        if (item->Caption() != ACaption) continue;
        TRect r;
        ASSERT_TRUE(GetPopupItemScreenRect(item, r));
        Click(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        return;
      }
      ADD_FAILURE() << "no item " << ACaption;
      menu->CloseMenu();
    }});
    Click(At(c, ARow->ButtonRect()));
    Pump();
  }
  // Pumps until the test holds, a bounded number of rounds.
  static bool Soon(const std::function<bool()>& ATest) {
    for (int round = 0; round < 50; ++round) {
      Pump();
      if (ATest()) return true;
    }
    return false;
  }
  TcxConditionViewInfo* Condition(TcxCustomFilterControl* c, int ARow) {
    return dynamic_cast<TcxConditionViewInfo*>(c->Rows(ARow));
  }
  // The form shown and the builder focused, a new condition on the item, its value the
  // focused part.
  void FocusNewConditionValue(int AItemIndex) {
    ShowActive(form);
    control->SetFocus();
    control->AddCondition(nullptr);
    Condition(control, control->RowCount() - 1)->SetItemIndex(AItemIndex);
    control->SetFocusedPart(fhtValue, 0);
    Pump();
  }

  testsupport::TTempDir dir;
  testsupport::TOpenedQuery db;
  TBookController* controller = nullptr;
  TBookLink* link = nullptr;
  TForm* form = nullptr;
  TcxFilterControl* control = nullptr;
};

}  // namespace filtertest

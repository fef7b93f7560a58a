// Menus: the item tree, shortcuts reaching their items through the focused control and
// its form, and the popup menu's own window driven by keyboard and mouse.
#include "platform/core/formres.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls.h"
#include "test_menus_fixture.h"

#include <map>

using namespace vcltest;

namespace {

// A focusable control that counts the keys that reach it.
class TKeyBox : public TCustomControl {
  BRI_CLASS(TKeyBox, TCustomControl)
 public:
  explicit TKeyBox(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
  int keys = 0;

 protected:
  // Ctrl and Shift send key messages of their own. Counting them would turn a Ctrl+N that no item
  // takes into two keys, where the shortcut tests expect exactly one.
  void KeyDown(Word& Key, TShiftState Shift) override {
    if (Key != VK_CONTROL && Key != VK_SHIFT) ++keys;
    TCustomControl::KeyDown(Key, Shift);
  }
};

// Counts the clicks of the items it is the handler of, and checks that no menu is shown
// when one runs.
struct TClicks {
  // Keyed by the item's component name, not its caption. Reading a name that was never clicked
  // adds an entry of 0, which leaves Total() unchanged.
  std::map<AnsiString, int> count;
  // Holds one entry for each click, so comparing it with a one-element vector proves at once which
  // item ran, that it ran once and that no other did.
  std::vector<AnsiString> order;
  // Once set it stays set; a test that runs several menus in a row assigns a fresh TClicks before
  // each run.
  bool menuShownDuringClick = false;
  void Click(TObject* Sender) {
    // The cast is unchecked, so Click may only be bound to events whose sender is a TMenuItem.
    AnsiString name = static_cast<TMenuItem*>(Sender)->Name();
    ++count[name];
    order.push_back(name);
    if (ActivePopupMenu() || !PopupMenuWindows().empty()) menuShownDuringClick = true;
  }
  int Total() const {
    int n = 0;
    for (auto& kv : count) n += kv.second;
    return n;
  }
};

// Gives TNotifyEvent an object and a method to bind to, and passes the click on to the plain
// TClicks struct. It borrows the pointer and does not own it, so the struct has to outlive every
// click.
class TClickSink : public TObject {
  BRI_CLASS(TClickSink, TObject)
 public:
  explicit TClickSink(TClicks* c) : clicks(c) {}
  void Click(TObject* Sender) { clicks->Click(Sender); }
  TClicks* clicks;
};

class MenuTest : public VclTest {
 protected:
  void TearDown() override {
    if (sink) sink->Free();
    VclTest::TearDown();
  }
  // Makes an enabled, unchecked item whose clicks land in `clicks`. The one sink is created on
  // first use and shared by the items made here, and the item's name is what later identifies it.
  // The item has no parent yet: once added it is freed with its menu, otherwise the test has to
  // free it.
  TMenuItem* Item(const AnsiString& caption, const AnsiString& name, TShortCut sc = scNone) {
    if (!sink) sink = new TClickSink(&clicks);
    return NewItem(caption, sc, false, true, TNotifyEvent(sink, &TClickSink::Click), 0, name);
  }

  // The sink keeps the address of this member. Resetting with `clicks = TClicks()` changes the
  // contents and not the address, so existing items go on counting into it.
  TClicks clicks;
  TClickSink* sink = nullptr;
};

// ---------------------------------------------------------------------------------
// Shortcuts

struct ShortcutCase {
  const char* what;
  // Runs after the menu is built and before the key is pressed; null when the menu is used as
  // built.
  std::function<void(TPopupMenu*)> setup;
  Word key;
  bool ctrl;
  const char* runs;  // the item expected to run, "" for none
};
// GoogleTest finds this by overload and prints the case's description with a failure; without it
// the parameter would be shown as raw bytes.
void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.what; }

// Serves both TEST_P and TEST_F tests. The latter have no parameter, so Build and Press must not
// call GetParam().
class ShortcutTest : public MenuTest, public ::testing::WithParamInterface<ShortcutCase> {
 protected:
  // The main window: a focused control on a form whose popup menu holds the commands.
  void Build() {
    form = ShowForm();
    box = new TKeyBox(form);
    box->SetBounds(10, 10, 100, 20);
    box->SetParent(form);
    menu = new TPopupMenu(form);
    menu->Items()->Add(Item("新增", "N_New", ShortCut('N', {ssCtrl})));
    menu->Items()->Add(Item("删除", "N_del", ShortCut(VK_DELETE, {ssCtrl})));
    menu->Items()->Add(NewLine());
    // This item has no shortcut itself; its child has Ctrl+E. That lets the cases check that the
    // search goes down into submenus, and that disabling the parent shuts off a child which is
    // itself still enabled.
    TMenuItem* get = Item("提取", "N_get");
    get->Add(Item("姓名", "n_xm", ShortCut('E', {ssCtrl})));
    menu->Items()->Add(get);
    menu->Items()->Add(Item("帮助", "N_help", ShortCut(VK_F1, {})));
    // Two items share Ctrl+R, so a case can disable the first and see whether the search goes on
    // to the second.
    menu->Items()->Add(Item("再次", "N_again", ShortCut('R', {ssCtrl})));
    menu->Items()->Add(Item("再次二", "N_again2", ShortCut('R', {ssCtrl})));
    // The menu belongs to the form and the box has none, so a key pressed in the box has to travel
    // from the focused control up to its form to find an item.
    form->SetPopupMenu(menu);
    box->SetFocus();
    Pump();
  }
  void Press(Word key, bool ctrl) {
    if (ctrl) CtrlKey(key);
    else Key(key);
    Pump();
  }
  TForm* form = nullptr;
  TKeyBox* box = nullptr;
  TPopupMenu* menu = nullptr;
};

TEST_P(ShortcutTest, ReachesTheEnabledItemWhileTheFormIsActive) {
  const ShortcutCase& c = GetParam();
  Build();
  // If the focus were elsewhere, the box would count no keys in any case, and the check that a
  // shortcut does not reach the control would pass for the wrong reason.
  ASSERT_EQ(GetFocus(), box->Handle());
  if (c.setup) c.setup(menu);
  Press(c.key, c.ctrl);
  if (*c.runs) {
    // The total is checked beside the named count because two items can match: if both Ctrl+R
    // items ran, the count of the expected one would still be 1 but the total would be 2.
    EXPECT_EQ(clicks.Total(), 1) << c.what;
    EXPECT_EQ(clicks.count[c.runs], 1) << c.what;
    EXPECT_EQ(box->keys, 0) << c.what << ": a shortcut is not also a key of the control";
  } else {
    EXPECT_EQ(clicks.Total(), 0) << c.what;
    EXPECT_EQ(box->keys, 1) << c.what << ": an unused key goes on to the control";
  }
}

// Captions are used to find the items to change, names to say which should run. Each case gets a
// freshly built menu, so a setup that disables or hides an item does not carry over into the next
// case.
INSTANTIATE_TEST_SUITE_P(
    Menus, ShortcutTest,
    ::testing::Values(
        ShortcutCase{"Ctrl+N", nullptr, 'N', true, "N_New"},
        ShortcutCase{"Ctrl+Del", nullptr, VK_DELETE, true, "N_del"},
        ShortcutCase{"F1", nullptr, VK_F1, false, "N_help"},
        ShortcutCase{"item of a submenu", nullptr, 'E', true, "n_xm"},
        ShortcutCase{"N without Ctrl", nullptr, 'N', false, ""},
        ShortcutCase{"disabled item", [](TPopupMenu* m) { m->Items()->Find("新增")->SetEnabled(false); }, 'N', true,
                     ""},
        ShortcutCase{"hidden item", [](TPopupMenu* m) { m->Items()->Find("新增")->SetVisible(false); }, 'N', true, ""},
        ShortcutCase{"disabled parent", [](TPopupMenu* m) { m->Items()->Find("提取")->SetEnabled(false); }, 'E', true,
                     ""},
        ShortcutCase{"a disabled item does not hide a later one",
                     [](TPopupMenu* m) { m->Items()->Find("再次")->SetEnabled(false); }, 'R', true, "N_again2"}));

TEST_F(ShortcutTest, DoesNotReachTheMenuWhileAModalFormIsUp) {
  Build();
  TForm* dialog = new TForm(Application);
  dialog->SetBounds(150, 150, 200, 100);
  // ShowModal does not return until the dialog ends, so both steps have to be queued beforehand:
  // the first presses the shortcut inside the modal loop, the second ends the loop. Without the
  // second the test would hang.
  Script({[] { CtrlKey('N'); }, [dialog] { EndModal(dialog, mrOk); }});
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // Takes the script's hook out once the modal loop is over, so that the pumping below runs no
  // scripted step.
  SetIdleHandler(nullptr);
  EXPECT_EQ(clicks.Total(), 0);
  // Back on the main window the shortcut works again.
  Pump();
  box->SetFocus();
  Press('N', true);
  EXPECT_EQ(clicks.count["N_New"], 1);
  dialog->Free();
}

TEST_F(ShortcutTest, DoesNotReachTheMenuWhileAnotherFormIsActive) {
  Build();
  TForm* other = ShowForm(500, 100, 200, 100);
  // Makes sure the second form really took the activation; otherwise the key press below would
  // test the same situation as the parameterised cases.
  ASSERT_EQ(GetActiveWindow(), other->Handle());
  Press('N', true);
  EXPECT_EQ(clicks.Total(), 0);
  SetActiveWindow(form->Handle());
  box->SetFocus();
  Pump();
  Press('N', true);
  // A total of 1 after two presses also shows that the first press was dropped, not held back
  // until the form became active again.
  EXPECT_EQ(clicks.Total(), 1);
}

TEST_F(MenuTest, ActionGivesItsShortcutAndRunsThroughTheItem) {
  TForm* form = ShowForm();
  auto* list = new TActionList(form);
  auto* action = new TAction(form);
  action->SetActionList(list);
  action->SetCaption("设置");
  action->SetShortCut(ShortCut('S', {ssCtrl}));
  int executed = 0;
  action->OnExecute = TNotifyEvent([&](TObject*) { ++executed; });
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(form);
  menu->Items()->Add(item);
  // The item is made with neither caption nor shortcut, so the values checked next can only have
  // come from the action.
  item->SetAction(action);
  EXPECT_EQ(item->Caption(), "设置");
  EXPECT_EQ(item->ShortCut(), ShortCut('S', {ssCtrl}));
  form->SetPopupMenu(menu);
  form->SetFocus();
  Pump();
  CtrlKey('S');
  Pump();
  EXPECT_EQ(executed, 1);
  // The action's state follows into the item.
  action->SetEnabled(false);
  // Only the action was changed after the two were linked, so the item must have been told of it.
  EXPECT_FALSE(item->Enabled());
}

// ---------------------------------------------------------------------------------
// The item tree

TEST(MenuItems, HotkeysAndCaptions) {
  // A doubled ampersand stands for a literal one and a single one marks the next character. In
  // "&&&Tom" the first two give "&" and the third marks T, so the hotkey is 'T' and the stripped
  // text "&Tom". Hotkeys come back in upper case ("e&xit" gives 'X'). An ampersand at the end, or
  // before a Chinese character, gives no hotkey but is still stripped.
  struct {
    const char* caption;
    char hotkey;
    const char* stripped;
  } cases[] = {
      {"&File", 'F', "File"},  {"e&xit", 'X', "exit"}, {"是(&Y)", 'Y', "是(Y)"},     {"A && B", 0, "A & B"},
      {"&&&Tom", 'T', "&Tom"}, {"新增", 0, "新增"},    {"trailing&", 0, "trailing"}, {"&提取", 0, "提取"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(GetHotkey(c.caption), c.hotkey) << c.caption;
    EXPECT_EQ(StripHotkey(c.caption), c.stripped) << c.caption;
  }
}

TEST_F(MenuTest, RadioItemsOfAGroupExcludeEachOtherAndAutoCheckToggles) {
  auto* menu = new TPopupMenu(Application);
  TMenuItem* a = Item("a", "a");
  TMenuItem* b = Item("b", "b");
  TMenuItem* other = Item("c", "c");
  for (TMenuItem* i : {a, b, other}) {
    i->SetRadioItem(true);
    menu->Items()->Add(i);
  }
  // This item is given its group and checked before the other two, so that checking them
  // afterwards would clear it if groups were ignored.
  other->SetGroupIndex(2);
  other->SetChecked(true);
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(other->Checked()) << "another group is not touched";

  TMenuItem* toggle = Item("t", "t");
  toggle->SetAutoCheck(true);
  menu->Items()->Add(toggle);
  // Click() flips the check mark and also runs the handler, so two clicks leave the item unchecked
  // again with a count of 2. The disabled click further down must change neither.
  toggle->Click();
  EXPECT_TRUE(toggle->Checked());
  toggle->Click();
  EXPECT_FALSE(toggle->Checked());
  EXPECT_EQ(clicks.count["t"], 2);
  toggle->SetEnabled(false);
  toggle->Click();
  EXPECT_EQ(clicks.count["t"], 2) << "a disabled item does not run";
  menu->Free();
}

TEST_F(MenuTest, ItemsInsertDeleteAndFreeTheirSubItems) {
  auto* menu = new TPopupMenu(Application);
  TMenuItem* sub = Item("sub", "sub");
  TMenuItem* child = Item("child", "child");
  sub->Add(child);
  menu->Items()->Add(Item("one", "one"));
  // Inserting at 0 puts sub before "one", giving [sub, one]; SetMenuIndex(1) later turns that into
  // [one, sub].
  menu->Items()->Insert(0, sub);
  EXPECT_EQ(sub->MenuIndex(), 0);
  EXPECT_EQ(child->GetParentMenu(), menu);
  // The lookup by command id starts at the menu and has to find an item one level down.
  EXPECT_EQ(menu->FindItem(child->Command()), child);
  EXPECT_THROW(menu->Items()->Add(child), EMenuError) << "an item has one parent";
  EXPECT_THROW(child->Add(sub), EMenuError) << "an item cannot hold its own parent";
  sub->SetMenuIndex(1);
  EXPECT_EQ(menu->Items()->Items(1), sub);
  // Remove only detaches: sub stays alive with its child still inside, and both lose their menu.
  // From here the test has to free sub itself, since freeing the menu no longer reaches it.
  menu->Items()->Remove(sub);
  EXPECT_EQ(sub->Parent(), nullptr);
  EXPECT_EQ(child->GetParentMenu(), nullptr);
  sub->Free();  // frees child with it
  EXPECT_EQ(menu->Items()->Count(), 1);
  menu->Free();
}

// The menu of a form resource: items are children of the menu and of their items.
class TMenuForm : public TForm {
  BRI_CLASS(TMenuForm, TForm)
 public:
  explicit TMenuForm(TComponent* AOwner) : TForm(AOwner) {}
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* N_New = nullptr;
  TMenuItem* n_xm = nullptr;
  int clicks = 0;
  void N_NewClick(TObject*) { ++clicks; }
  // Ties the names used in the resource text to members of the class, so they have to match that
  // text exactly. n_xm is a field of the form although its object sits two levels down, inside a
  // menu item. The resource's other items, N4 and N_get, have no field and must still be read.
  static void Publish(TPublisher<TMenuForm>& p) {
    p.Field("PopupMenu1", &TMenuForm::PopupMenu1);
    p.Field("N_New", &TMenuForm::N_New);
    p.Field("n_xm", &TMenuForm::n_xm);
    p.Method("N_NewClick", &TMenuForm::N_NewClick);
  }
};

TEST_F(MenuTest, ReadFromAFormResource) {
  RegisterClasses({TMenuForm::StaticClass()});
  auto* form = new TMenuForm(Application);
  ReadComponentFromText(form, Utf8(u8R"(object MenuForm: TMenuForm
  PopupMenu = PopupMenu1
  object PopupMenu1: TPopupMenu
    AutoHotkeys = maManual
    object N_New: TMenuItem
      Caption = '新增'
      ShortCut = 16462
      OnClick = N_NewClick
    end
    object N4: TMenuItem
      Caption = '-'
    end
    object N_get: TMenuItem
      Caption = '提取'
      Hint = '将相关字段提取到剪贴板'
      object n_xm: TMenuItem
        Tag = 3
        Caption = '姓名'
      end
    end
  end
end
)"),
                        "MenuForm");
  // The checks that follow dereference this pointer, so the test has to stop here if the field was
  // not filled in.
  ASSERT_NE(form->PopupMenu1, nullptr);
  TMenuItem* root = form->PopupMenu1->Items();
  ASSERT_EQ(root->Count(), 3);
  EXPECT_EQ(root->Items(0), form->N_New);
  // The resource stores the shortcut as a number: 16462 is 16384 (0x4000, the Ctrl bit) plus 78,
  // the code of 'N'.
  EXPECT_EQ(form->N_New->ShortCut(), ShortCut('N', {ssCtrl}));
  EXPECT_EQ(ShortCutToText(form->N_New->ShortCut()), "Ctrl+N");
  EXPECT_TRUE(root->Items(1)->IsLine());
  EXPECT_EQ(root->Items(2)->Hint(), "将相关字段提取到剪贴板");
  EXPECT_EQ(form->n_xm->Parent(), root->Items(2));
  EXPECT_EQ(form->n_xm->Tag(), 3);
  EXPECT_EQ(form->PopupMenu1->AutoHotkeys(), maManual);
  // The resource names PopupMenu1 in the form's property before the object itself appears, so the
  // reference can only be resolved once the menu has been read.
  EXPECT_EQ(form->PopupMenu(), form->PopupMenu1);
  form->N_New->Click();
  EXPECT_EQ(form->clicks, 1);

  form->Free();
}

// A form writes the components it owns that have no parent (its menus, timers, action
// lists) before its controls; menu items go inside their menu and parent items.
TEST_F(MenuTest, WrittenAsChildrenOfTheMenuAndOfTheirItems) {
  // The form owns everything made below, menu items included, while the items' parents are the
  // menu or another item. A writer that listed whatever the form owns would write the items a
  // second time at the top level.
  auto* module = new TForm(Application);
  auto* menu = new TPopupMenu(module);
  menu->SetName("PopupMenu1");
  auto* get = new TMenuItem(module);
  get->SetName("N_get");
  get->SetCaption("提取");
  auto* xm = new TMenuItem(module);
  xm->SetName("n_xm");
  xm->SetCaption("姓名");
  auto* help = new TMenuItem(module);
  help->SetName("N_help");
  help->SetShortCut(ShortCut(VK_F1, {}));
  menu->Items()->Add(get);
  get->Add(xm);
  menu->Items()->Add(help);
  auto* timer = new TTimer(module);
  timer->SetName("Timer1");
  auto* edit = new TEdit(module);
  edit->SetName("Edit1");
  edit->SetParent(module);

  std::string text = WriteComponentToText(module);
  // Each item once, inside its parent, in menu order; the controls last.
  auto at = [&](const char* s) { return text.find(s); };
  ASSERT_NE(at("object n_xm: TMenuItem"), std::string::npos) << text;
  ASSERT_NE(at("object Timer1: TTimer"), std::string::npos) << text;
  EXPECT_LT(at("object N_help"), at("object Edit1: TEdit"));
  EXPECT_LT(at("object Timer1"), at("object Edit1: TEdit"));
  EXPECT_LT(at("object PopupMenu1"), at("object N_get"));
  EXPECT_LT(at("object N_get"), at("object n_xm"));
  EXPECT_LT(at("object n_xm"), at("object N_help"));
  // Searches again from one character past the first match; a second match would mean that the
  // item was written both under its parent and under its owner.
  EXPECT_EQ(text.find("object n_xm", at("object n_xm") + 1), std::string::npos) << text;

  auto* copy = new TForm(Application);
  ReadComponentFromText(copy, text, "copy");
  // The cast gives null both when no component has that name and when it came back as another
  // class, so the one check below covers both.
  auto* menu2 = dynamic_cast<TPopupMenu*>(copy->FindComponent("PopupMenu1"));
  ASSERT_NE(menu2, nullptr);
  ASSERT_EQ(menu2->Items()->Count(), 2);
  EXPECT_EQ(menu2->Items()->Items(0)->Items(0)->Caption(), "姓名");
  EXPECT_EQ(menu2->Items()->Items(1)->ShortCut(), ShortCut(VK_F1, {}));
  EXPECT_NE(dynamic_cast<TTimer*>(copy->FindComponent("Timer1")), nullptr);
  copy->Free();
  module->Free();
}

// ---------------------------------------------------------------------------------
// The popup menu on the screen

class PopupTest : public MenuTest {
 protected:
  // &Alpha, separator, Beta (disabled), &Gamma (Ctrl+G), &Sub > [Sub One, Sub Two], Delta.
  void Build() {
    // Resulting indexes: Alpha 0, separator 1, Beta 2, Gamma 3, Sub 4, Delta 5. The
    // hidden-separator test inserts by these numbers, so a change of order here has to be carried
    // over there.
    form = ShowForm(50, 50, 600, 500);
    menu = new TPopupMenu(form);
    menu->Items()->Add(Item("&Alpha", "Alpha", ShortCut('A', {ssCtrl})));
    menu->Items()->Add(NewLine());
    TMenuItem* beta = Item("Beta", "Beta");
    beta->SetEnabled(false);
    menu->Items()->Add(beta);
    menu->Items()->Add(Item("&Gamma", "Gamma", ShortCut('G', {ssCtrl})));
    // A submenu's item is told (OnClick) when its submenu opens.
    TMenuItem* sub = NewItem("&Sub", scNone, false, true, TNotifyEvent([this](TObject*) { ++subOpened; }), 0, "Sub");
    // Sub has its own counting handler and not the shared sink, so opening the submenu raises
    // subOpened and never shows up in clicks.order.
    sub->Add(Item("Sub One", "SubOne"));
    sub->Add(Item("Sub Two", "SubTwo", ShortCut(VK_DELETE, {ssCtrl})));
    sub->SetHint("opens more");
    menu->Items()->Add(sub);
    menu->Items()->Add(Item("Delta", "Delta"));
    menu->OnClose = TNotifyEvent([this](TObject*) { ++closes; });
  }
  // Searches depth first, an item before its children, starting from the root when `in` is null.
  // The result is null when the name is gone, for instance after the item was freed or taken out.
  TMenuItem* Find(const char* name, TMenuItem* in = nullptr) {
    if (!in) in = menu->Items();
    for (int i = 0; i < in->Count(); ++i) {
      if (in->Items(i)->Name() == name) return in->Items(i);
      if (TMenuItem* r = Find(name, in->Items(i))) return r;
    }
    return nullptr;
  }
  // Only useful from a step that runs while the menu is open, since an item has no screen
  // rectangle otherwise.
  TPoint At(const char* name) {
    TRect r;
    EXPECT_TRUE(GetPopupItemScreenRect(Find(name), r)) << name << " is not shown";
    return Centre(r);
  }
  // Shows the menu at (200, 150) and runs the steps in its loop; the chosen item runs
  // when the messages are pumped afterwards.
  void Run(std::vector<std::function<void()>> steps) {
    // Popup() returns only when the menu has closed, so the steps are queued first and between
    // them must close it, by choosing an item, pressing Esc or clicking outside. The chosen
    // command has not run when Popup() returns; without the Pump at the end, callers would check
    // the clicks too early.
    Script(std::move(steps));
    menu->Popup(200, 150);
    SetIdleHandler(nullptr);
    EXPECT_TRUE(PopupMenuWindows().empty());
    Pump();
  }
  TForm* form = nullptr;
  TPopupMenu* menu = nullptr;
  int closes = 0;
  int subOpened = 0;
};

struct KeyRun {
  std::vector<int> keys;
  const char* runs;
};

TEST_F(PopupTest, KeyboardNavigationRunsTheRightItemOnceAfterClosing) {
  // The shortcut texts do not make keys of the open menu: Ctrl+G is not 'G' here.
  const KeyRun cases[] = {
      {{VK_DOWN, VK_DOWN, VK_RETURN}, "Gamma"},  // skips the separator and disabled Beta
      {{VK_UP, VK_RETURN}, "Delta"},             // Up from nothing takes the last
      {{VK_DOWN, VK_UP, VK_RETURN}, "Delta"},    // and wraps
      {{VK_END, VK_UP, VK_RETURN, VK_RETURN}, "SubOne"},
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, "SubTwo"},
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, "SubOne"},  // Enter opens a submenu
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, "Delta"},
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_DOWN, VK_RETURN}, "Delta"},
      {{'G'}, "Gamma"},              // the accelerator letter runs its item
      {{'S', VK_RETURN}, "SubOne"},  // opens the submenu on its first item
      {{'D'}, "Delta"},              // a caption without '&' answers to its first letter
      {{'B', VK_ESCAPE}, ""},        // but not a disabled one
      {{VK_ESCAPE}, ""},
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, ""},
  };
  Build();
  // The same menu is opened again for each case, so this also checks that no highlight is left
  // from the run before. Example: End goes to Delta, Up to Sub, Enter opens the submenu with Sub
  // One highlighted, and a second Enter runs it.
  for (const KeyRun& c : cases) {
    clicks = TClicks();
    std::vector<std::function<void()>> steps;
    for (int k : c.keys) steps.push_back([k] { Key(k); });
    Run(steps);
    std::string what = "case running '" + std::string(c.runs) + "'";
    if (*c.runs) {
      EXPECT_EQ(clicks.order, std::vector<AnsiString>{c.runs}) << what;
    } else {
      EXPECT_TRUE(clicks.order.empty()) << what;
    }
    EXPECT_FALSE(clicks.menuShownDuringClick) << what;
  }
}

TEST_F(PopupTest, EscClosesOneLevelAtATime) {
  Build();
  std::vector<size_t> levels;
  auto count = [&] { levels.push_back(PopupMenuWindows().size()); };
  Run({[] { Key('S'); }, count, [] { Key(VK_ESCAPE); }, count, [] { Key(VK_ESCAPE); }});
  // Two windows after 'S', one after the first Esc. The second Esc closes the menu and ends the
  // loop, so there is no third count; `closes` shows that OnClose came once, for the whole menu
  // and not for the submenu.
  EXPECT_EQ(levels, (std::vector<size_t>{2, 1}));
  EXPECT_TRUE(clicks.order.empty());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(subOpened, 1);
}

TEST_F(PopupTest, MouseClickRunsTheItemUnderIt) {
  Build();
  // At() is called inside the step and not before Run, because the item's place is known only
  // while the menu is up.
  Run({[&] { Click(At("Gamma")); }});
  EXPECT_EQ(clicks.order, std::vector<AnsiString>{"Gamma"});
  EXPECT_FALSE(clicks.menuShownDuringClick);
}

TEST_F(PopupTest, AFailingCommandIsReportedByTheDefaultHandler) {
  Build();
  Find("Gamma")->OnClick = TNotifyEvent([](TObject*) { throw EDatabaseError("Field 'homepage' not found"); });
  std::vector<AnsiString> boxes;
  // Has to be installed before Run, because the failing command runs in the Pump at the end of
  // Run.
  SetMessageBoxHandler([&](const AnsiString& text, const AnsiString&, UINT flags) {
    boxes.push_back(text);
    EXPECT_EQ(flags & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    return IDOK;
  });
  Run({[] { Key('G'); }});
  // The default handler adds a full stop to the exception's message.
  EXPECT_EQ(boxes, std::vector<AnsiString>{"Field 'homepage' not found."});
}

TEST_F(PopupTest, HoveringASubmenuItemOpensItAfterTheDelay) {
  Build();
  std::vector<size_t> levels;
  auto count = [&] { levels.push_back(PopupMenuWindows().size()); };
  Run({[&] { InjectMouseMove(At("Sub").X, At("Sub").Y); }, count, [] { AdvanceClock(200); }, count,
       [] { AdvanceClock(250); }, count, [&] { Click(At("SubTwo")); }});
  // The clock stands at 0, then 200, then 450 after the mouse move. The submenu must still be
  // closed at 200 and be open at 450, so a delay anywhere between the two passes.
  EXPECT_EQ(levels, (std::vector<size_t>{1, 1, 2}));
  EXPECT_EQ(clicks.order, std::vector<AnsiString>{"SubTwo"});
}

TEST_F(PopupTest, DisabledItemsAndSeparatorsKeepTheMenuOpenAndAClickOutsideClosesIt) {
  Build();
  std::vector<size_t> levels;
  auto count = [&] { levels.push_back(PopupMenuWindows().size()); };
  TRect line;
  Run({[&] { Click(At("Beta")); }, count,
       [&] {
         // The separator lies between Alpha and Beta.
         TRect a, b;
         GetPopupItemScreenRect(Find("Alpha"), a);
         GetPopupItemScreenRect(Find("Beta"), b);
         // Takes the middle between Alpha's bottom edge and Beta's top edge, which falls on the
         // separator. The later click at (5, 5) is far outside, as the menu opens at (200, 150).
         Click(TPoint((a.Left + a.Right) / 2, (a.Bottom + b.Top) / 2));
       },
       count, [] { Click(TPoint(5, 5)); }});
  EXPECT_EQ(levels, (std::vector<size_t>{1, 1}));
  EXPECT_TRUE(clicks.order.empty());
  EXPECT_EQ(closes, 1);
}

TEST_F(PopupTest, OnPopupRunsBeforeTheMenuIsShownAndHintsFollowTheHighlight) {
  Build();
  // Beta is disabled when built. The keys go Delta, Sub (where the hint is read), Alpha and then
  // Down, which stops on Beta only if this handler ran before the menu was shown; otherwise it
  // would go on to Gamma.
  menu->OnPopup = TNotifyEvent([this](TObject*) { Find("Beta")->SetEnabled(true); });
  AnsiString hintWhileOnSub;
  Run({[] { Key(VK_END); }, [] { Key(VK_UP); }, [&] { hintWhileOnSub = Application->Hint(); }, [] { Key(VK_HOME); },
       [] { Key(VK_DOWN); }, [] { Key(VK_RETURN); }});
  EXPECT_EQ(hintWhileOnSub, "opens more");
  EXPECT_EQ(Application->Hint(), "") << "the hint goes with the menu";
  EXPECT_EQ(clicks.order, std::vector<AnsiString>{"Beta"});
}

TEST_F(PopupTest, RightClickOnAControlPopsUpItsMenuAtTheMouse) {
  Build();
  auto* box = new TKeyBox(form);
  box->SetBounds(20, 20, 200, 100);
  box->SetParent(form);
  box->SetPopupMenu(menu);
  Pump();
  TPoint at = box->ClientToScreen(TPoint(50, 40));
  TRect shown;
  // The popup opens from within the Pump after the right click and holds it until the menu closes,
  // so the click on Delta has to be queued before the mouse events.
  Script({[&] {
    ASSERT_EQ(PopupMenuWindows().size(), 1u);
    GetWindowRect(PopupMenuWindows()[0], &shown);
    Click(At("Delta"));
  }});
  InjectMouseMove(at.X, at.Y);
  InjectMouseButton(VK_RBUTTON, true);
  InjectMouseButton(VK_RBUTTON, false);
  Pump();
  SetIdleHandler(nullptr);
  // Runs the chosen command, which waits in the message queue after the menu has closed.
  Pump();
  EXPECT_EQ(shown.Left, at.X);
  EXPECT_EQ(shown.Top, at.Y);
  EXPECT_EQ(menu->PopupComponent(), box);
  EXPECT_EQ(clicks.order, std::vector<AnsiString>{"Delta"});
}

TEST_F(PopupTest, HiddenItemsLeaveNoDoubleOrDanglingSeparators) {
  Build();
  // Alpha hidden: the separator would lead; a second separator after Gamma would follow
  // another one once Sub is hidden, and one at the end would dangle.
  Find("Alpha")->SetVisible(false);
  TMenuItem* line2 = NewLine();
  menu->Items()->Insert(4, line2);  // after Gamma
  Find("Sub")->SetVisible(false);
  TMenuItem* line3 = NewLine();
  menu->Items()->Insert(5, line3);  // then two separators in a row
  TMenuItem* last = NewLine();
  menu->Items()->Add(last);
  std::vector<bool> shown;
  Run({[&] {
         TRect r;
         for (TMenuItem* i : {menu->Items()->Items(1), line2, line3, last})
           shown.push_back(GetPopupItemScreenRect(i, r));
       },
       [] { Key(VK_ESCAPE); }});
  // The order is now Alpha (hidden), separator, Beta, Gamma, line2, line3, Sub (hidden), Delta,
  // last. The first separator would lead, line3 would follow line2 directly and last would end the
  // menu, so only line2 stays.
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false, false}));
  menu->SetAutoLineReduction(maManual);
  shown.clear();
  Run({[&] {
         TRect r;
         for (TMenuItem* i : {menu->Items()->Items(1), line2, line3, last})
           shown.push_back(GetPopupItemScreenRect(i, r));
       },
       [] { Key(VK_ESCAPE); }});
  EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true}));
}

TEST_F(PopupTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheirHandlers) {
  Build();
  menu->SetOwnerDraw(true);
  TMenuItem* gamma = Find("Gamma");
  std::vector<std::pair<TRect, bool>> drawn;
  // The width passed in is a proposal that the handler may only raise here, while the height is
  // replaced outright. The checks below expect exactly 40 for the height but only at least 300 for
  // the window's width.
  gamma->OnMeasureItem = TMenuMeasureItemEvent([](TObject*, TCanvas*, int& w, int& h) {
    w = std::max(w, 300);
    h = 40;
  });
  gamma->OnDrawItem = TMenuDrawItemEvent([&](TObject*, TCanvas* c, TRect r, bool selected) {
    drawn.emplace_back(r, selected);
    c->Brush()->SetColor(clLime);
    c->FillRect(r);
  });
  TRect r, window;
  TColor inside = 0;
  // Two Downs highlight Alpha and then Gamma, past the separator and the disabled Beta. Gamma is
  // therefore drawn first plain and last selected, which the front and back of `drawn` show.
  Run({[] { Key(VK_DOWN); }, [] { Key(VK_DOWN); },
       [&] {
         GetPopupItemScreenRect(gamma, r);
         GetWindowRect(PopupMenuWindows()[0], &window);
         inside = TScreenShot().At(r.Left + 5, r.Top + 5);
       },
       [] { Key(VK_ESCAPE); }});
  EXPECT_EQ(r.Height(), 40);
  EXPECT_GE(window.Width(), 300);
  EXPECT_EQ(inside, clLime);
  ASSERT_FALSE(drawn.empty());
  EXPECT_FALSE(drawn.front().second);
  EXPECT_TRUE(drawn.back().second) << "drawn again when highlighted";
}

// Items the menu's own handlers, or anything run while it is open, take out or free: the
// open menu skips them and runs what is left. The tracker kept raw item pointers and read
// the freed items (on measuring, drawing, keys and clicks) before.
TEST_F(PopupTest, ItemsFreedWhileItIsOpenAreSkipped) {
  using TStep = std::function<void()>;
  const TNotifyEvent freeSender([](TObject* s) { static_cast<TMenuItem*>(s)->Free(); });
  auto key = [](int vk) -> TStep { return [vk] { Key(vk); }; };
  // Looks the item up when the step runs, not when the table is made, because each case builds a
  // new menu with new items.
  auto freeNow = [this](const char* name) -> TStep { return [this, name] { Find(name)->Free(); }; };
  auto freeOn = [this](const char* name) { return TNotifyEvent([this, name](TObject*) { Find(name)->Free(); }); };
  std::vector<size_t> levels;
  TStep count = [&] { levels.push_back(PopupMenuWindows().size()); };
  TPoint gammaAt;
  // Set only by the case that removes Gamma without freeing it. The item then has no menu to free
  // it, so the loop does so after the run.
  TMenuItem* takenOut = nullptr;
  struct Case {
    const char* what;
    std::function<void()> arm;  // before the menu shows
    std::vector<TStep> steps;
    const char* runs;            // "" for none
    std::vector<size_t> levels;  // what the count steps saw
  };
  // The table is filled before the first Build, while `menu` is still null, so every Find has to
  // sit inside a lambda. The highlight is expected to keep its place when its item goes: with Sub
  // freed by its own OnClick, Down moves to Delta, and with Delta freed, Down from Sub wraps round
  // to Alpha.
  const Case cases[] = {
      {"a submenu's OnClick frees its own item",
       [&] { Find("Sub")->OnClick = freeSender; },
       {key('S'), count, key(VK_DOWN), key(VK_RETURN)},
       "Delta",
       {1}},
      {"a submenu's OnClick frees a sibling",
       [&] { Find("Sub")->OnClick = freeOn("Delta"); },
       {key('S'), count, key(VK_ESCAPE), key(VK_DOWN), key(VK_RETURN)},
       "Alpha",
       {2}},
      {"a submenu's OnClick empties its submenu",
       [&] { Find("Sub")->OnClick = TNotifyEvent([this](TObject*) { Find("Sub")->Clear(); }); },
       {key('S'), count, key(VK_DOWN), key(VK_RETURN)},
       "Delta",
       {1}},
      {"a submenu's OnClick rebuilds the menu: the old items went, the menu closes",
       [&] {
         Find("Sub")->OnClick = TNotifyEvent([this](TObject*) {
           // The handler's own item, which holds this closure, goes with the items.
           auto* t = this;
           // Clear destroys the closure along with its captured `this`; the copy in t is on the
           // stack and can still be used to add the new item.
           t->menu->Items()->Clear();
           t->menu->Items()->Add(t->Item("&Omega", "Omega"));
         });
       },
       {key('S'), key(VK_RETURN)},
       "",
       {}},
      {"a submenu's OnClick frees the whole menu",
       [&] {
         Find("Sub")->OnClick = TNotifyEvent([this](TObject*) {
           TPopupMenu* m = menu;
           // The field is cleared before the menu is freed so that nothing finds a dead pointer
           // through it, and the closure, which goes with the menu, is not used after the Free.
           // The steps of this case must not call Find, as there is no menu left to search.
           menu = nullptr;
           m->Free();
         });
       },
       {key('S'), key(VK_RETURN)},
       "",
       {}},
      {"OnMeasureItem frees its own item",
       [&] {
         menu->SetOwnerDraw(true);
         // With Gamma gone before it is ever shown, three Downs give Alpha, Sub, Delta; with Gamma
         // still there they would end on Sub.
         Find("Gamma")->OnMeasureItem =
             TMenuMeasureItemEvent([](TObject* s, TCanvas*, int&, int&) { static_cast<TMenuItem*>(s)->Free(); });
       },
       {key(VK_DOWN), key(VK_DOWN), key(VK_DOWN), key(VK_RETURN)},
       "Delta",
       {}},
      {"OnMeasureItem frees an item measured after it",
       [&] {
         menu->SetOwnerDraw(true);
         // Delta is freed while the items are being measured, so Up from nothing has to take Sub
         // as the last one. The first Enter then opens the submenu and the second runs Sub One.
         Find("Alpha")->OnMeasureItem =
             TMenuMeasureItemEvent([this](TObject*, TCanvas*, int&, int&) { Find("Delta")->Free(); });
       },
       {key(VK_UP), key(VK_RETURN), count, key(VK_RETURN)},
       "SubOne",
       {2}},
      {"a submenu item's OnMeasureItem frees the whole submenu",
       [&] {
         menu->SetOwnerDraw(true);
         // The submenu's items are measured when it opens, and the first one takes away the parent
         // they all hang on. No second window may stay, hence the count of 1.
         Find("SubOne")->OnMeasureItem =
             TMenuMeasureItemEvent([this](TObject*, TCanvas*, int&, int&) { Find("Sub")->Free(); });
       },
       {key('S'), count, key(VK_DOWN), key(VK_RETURN)},
       "Delta",
       {1}},
      {"OnDrawItem frees an item drawn after it",
       [&] {
         menu->SetOwnerDraw(true);
         Find("Alpha")->OnDrawItem = TMenuDrawItemEvent([this](TObject*, TCanvas*, TRect, bool) {
           // Alpha is drawn more than once, and after the first time Gamma is no longer found.
           if (TMenuItem* g = Find("Gamma")) g->Free();
         });
       },
       {key(VK_DOWN), key(VK_DOWN), key(VK_DOWN), key(VK_RETURN)},
       "Delta",
       {}},
      {"OnAdvancedDrawItem frees its own item as it is highlighted",
       [&] {
         menu->SetOwnerDraw(true);
         Find("Gamma")->OnAdvancedDrawItem =
             TAdvancedMenuDrawItemEvent([](TObject* s, TCanvas*, TRect, TOwnerDrawState state) {
               // Frees the item only when it is drawn highlighted, so Gamma is there until the
               // second Down reaches it. The Enter after that must run nothing; two more Downs go
               // on to Sub and Delta.
               if (state.Contains(odSelected)) static_cast<TMenuItem*>(s)->Free();
             });
       },
       {key(VK_DOWN), key(VK_DOWN), key(VK_RETURN), key(VK_DOWN), key(VK_DOWN), key(VK_RETURN)},
       "Delta",
       {}},
      {"the highlighted item freed while the menu waits, then Enter",
       nullptr,
       {key(VK_DOWN), key(VK_DOWN), freeNow("Gamma"), key(VK_RETURN), key(VK_DOWN), key(VK_DOWN), key(VK_RETURN)},
       "Delta",
       {}},
      {"an item freed while the menu waits, then a click where it was",
       nullptr,
       {[&] { gammaAt = At("Gamma"); }, freeNow("Gamma"), [&] { Click(gammaAt); }, count, key(VK_ESCAPE)},
       "",
       {1}},
      {"an item taken out (not freed) while the menu waits, then a click where it was",
       nullptr,
       {[&] {
          // The place and the pointer are both taken before Remove: afterwards the item is neither
          // on the screen nor reachable through Find.
          gammaAt = At("Gamma");
          takenOut = Find("Gamma");
          menu->Items()->Remove(takenOut);
        },
        [&] { Click(gammaAt); }, count, key(VK_ESCAPE)},
       "",
       {1}},
      {"an open submenu's item freed while the menu waits",
       nullptr,
       {key('S'), count, freeNow("Sub"), count, key(VK_DOWN), key(VK_RETURN)},
       "Delta",
       {2, 1}},
  };
  for (const Case& c : cases) {
    // Frees the previous case's form, and with it whatever that case left of its menu, before
    // Build makes new ones. It is null only before the first case.
    if (form) form->Free();
    Build();
    clicks = TClicks();
    levels.clear();
    // Has to come after Build, since it puts its handlers on the new items.
    if (c.arm) c.arm();
    Run(c.steps);
    if (*c.runs) {
      EXPECT_EQ(clicks.order, std::vector<AnsiString>{c.runs}) << c.what;
    } else {
      EXPECT_TRUE(clicks.order.empty()) << c.what;
    }
    EXPECT_EQ(levels, c.levels) << c.what;
    FreeAndNil(takenOut);
  }
}

TEST_F(PopupTest, StaysInsideTheWorkAreaFlippingUpAndLeft) {
  Build();
  TRect work = Screen->WorkAreaRect();
  struct {
    TPoint at;
    TPopupAlignment align;
  } cases[] = {{{work.Right - 5, work.Bottom - 5}, paLeft},
               {{work.Left + 5, work.Bottom - 5}, paRight},
               {{300, 200}, paRight},
               {{300, 200}, paCenter}};
  for (auto& c : cases) {
    menu->SetAlignment(c.align);
    TRect r;
    // Run is not used here because it opens the menu at a fixed point, while these cases need
    // their own.
    Script({[&] {
              ASSERT_EQ(PopupMenuWindows().size(), 1u);
              GetWindowRect(PopupMenuWindows()[0], &r);
            },
            [] { Key(VK_ESCAPE); }});
    menu->Popup(c.at.X, c.at.Y);
    SetIdleHandler(nullptr);
    EXPECT_GE(r.Left, work.Left);
    EXPECT_GE(r.Top, work.Top);
    EXPECT_LE(r.Right, work.Right);
    EXPECT_LE(r.Bottom, work.Bottom);
    // The limits 400 and 100 in these checks only tell the cases apart: the points near the work
    // area's edges from the one at (300, 200). Near the bottom the menu's lower edge must lie on
    // the point, otherwise its upper edge.
    EXPECT_EQ(c.at.Y > 400 ? r.Bottom : r.Top, c.at.Y) << "flipped up near the bottom";
    if (c.align == paLeft && c.at.X > 400) {
      EXPECT_EQ(r.Right, c.at.X) << "flipped left";
    } else if (c.align == paRight && c.at.X > 100) {
      // The case close to the left edge is left out here: a right-aligned menu has no room there,
      // so only the work area checks apply to it.
      EXPECT_EQ(r.Right, c.at.X);
    } else if (c.align == paCenter) {
      EXPECT_EQ((r.Left + r.Right) / 2, c.at.X);
    }
  }
}

TEST_F(PopupTest, ScreenshotOfAnOpenMenuWithItsSubmenu) {
  Build();
  Find("Delta")->SetChecked(true);
  // Gives Delta a much longer shortcut text than Alpha and Gamma, which is what the alignment
  // checks below need.
  Find("Delta")->SetShortCut(ShortCut(VK_DELETE, {ssCtrl, ssShift}));
  // Gamma shows image 0 of the menu's images: a red square on a transparent ground.
  auto* images = new TImageList(form);
  TBitmap* glyph = new TBitmap;
  glyph->SetSize(16, 16);
  glyph->Canvas()->Brush()->SetColor(clFuchsia);
  glyph->Canvas()->FillRect(TRect(0, 0, 16, 16));
  glyph->Canvas()->Brush()->SetColor(clRed);
  // Leaves a border of four fuchsia pixels round the red square; the masking check below reads a
  // pixel of that border.
  glyph->Canvas()->FillRect(TRect(4, 4, 12, 12));
  images->AddMasked(glyph, clFuchsia);
  // The list has to work from its own copy of the image, since the bitmap is gone before the menu
  // is drawn.
  glyph->Free();
  menu->SetImages(images);
  Find("Gamma")->SetImageIndex(0);
  TRect alpha, gamma, sub, delta, one, two, parent, child;
  Run({[] { Key('S'); },
       [&] {
         ASSERT_EQ(PopupMenuWindows().size(), 2u);
         GetWindowRect(PopupMenuWindows()[0], &parent);
         GetWindowRect(PopupMenuWindows()[1], &child);
         GetPopupItemScreenRect(Find("Alpha"), alpha);
         GetPopupItemScreenRect(Find("Gamma"), gamma);
         GetPopupItemScreenRect(Find("Sub"), sub);
         GetPopupItemScreenRect(Find("Delta"), delta);
         GetPopupItemScreenRect(Find("SubOne"), one);
         GetPopupItemScreenRect(Find("SubTwo"), two);
         EXPECT_TRUE(HeadlessBackend().SaveScreenPng(ShotPath("menus_popup.png")));

         // The menu opens at the point; the submenu beside its item, to the right.
         EXPECT_EQ(parent.Left, 200);
         EXPECT_EQ(parent.Top, 150);
         // The submenu may overlap its parent by up to four pixels. Its top edge is expected three
         // pixels above that of its item, give or take one.
         EXPECT_GE(child.Left, parent.Right - 4);
         EXPECT_LE(std::abs(child.Top + 3 - sub.Top), 1);
         // Items stack downwards in menu order, the separator between Alpha and Beta.
         EXPECT_LT(alpha.Bottom, gamma.Top);
         // Comparing with Top + 1 allows neighbouring items to touch. Alpha and Gamma have the
         // separator and Beta between them, so there the comparison is strict.
         EXPECT_LT(gamma.Bottom, sub.Top + 1);
         TScreenShot shot;
         // The open submenu's item and the first item of the submenu are highlighted.
         TColor hl = ColorToRGB(clHighlight);
         // Samples two pixels in from the corner, where the background shows and no text or image
         // is drawn.
         EXPECT_EQ(shot.At(sub.Left + 2, sub.Top + 2), hl);
         EXPECT_EQ(shot.At(one.Left + 2, one.Top + 2), hl);
         EXPECT_EQ(shot.At(gamma.Left + 2, gamma.Top + 2), ColorToRGB(clMenu));
         // The image sits in the gutter left of the caption, centred on the item.
         int redAt = -1;
         // Walks along the middle row and stops at the first red pixel. If there is none, redAt
         // stays -1 and the next check fails.
         for (int x = gamma.Left; x < gamma.Left + 30 && redAt < 0; ++x)
           if (shot.At(x, (gamma.Top + gamma.Bottom) / 2) == clRed) redAt = x;
         EXPECT_GE(redAt, gamma.Left + 2);
         // This pixel belongs to the image's fuchsia border, so it has to show the menu's own
         // colour.
         EXPECT_EQ(shot.At(redAt - 1, (gamma.Top + gamma.Bottom) / 2), ColorToRGB(clMenu)) << "masked";

         // Shortcut texts end at one right edge short of the arrow column, whatever their
         // length: "Ctrl+A", "Ctrl+G" and the longer "Shift+Ctrl+Del" of Delta.
         auto dark = [&](int x, int y) { return shot.Dark(x, y, 0x60); };
         int alphaRight = shot.RightmostInk(alpha, dark), gammaRight = shot.RightmostInk(gamma, dark);
         int deltaRight = shot.RightmostInk(delta, dark);
         // Ink in the right half shows that the shortcut text was measured and not just the
         // caption.
         EXPECT_GT(alphaRight, alpha.Left + alpha.Width() / 2);
         EXPECT_LE(std::abs(alphaRight - gammaRight), 2);
         EXPECT_LE(std::abs(alphaRight - deltaRight), 2);
         EXPECT_LE(alphaRight, alpha.Right - 12) << "room for the arrow column";
         // The long shortcut starts further left than the short ones: right-aligned, not
         // left-aligned in a column.
         auto leftmostAfterGap = [&](const TRect& r) {
           int x = shot.RightmostInk(r, dark);
           // Walk left over the shortcut text to the blank gap before it.
           int blank = 0;
           // Goes left column by column and stops after six blank ones in a row; narrower gaps
           // between letters reset the count. If the text starts at column 100, x ends at 93 with
           // blank at 6, and the result is 99, the column just before the text. That offset is the
           // same for both rows compared, so it cancels out.
           while (x > r.Left && blank < 6) {
             bool any = false;
             for (int y = r.Top; y < r.Bottom; ++y) any = any || dark(x, y);
             blank = any ? 0 : blank + 1;
             --x;
           }
           return x + blank;
         };
         EXPECT_LT(leftmostAfterGap(delta) + 20, leftmostAfterGap(alpha));
         // The arrow of the highlighted submenu item sits in that column.
         int arrow = shot.RightmostInk(TRect(sub.Right - 16, sub.Top, sub.Right, sub.Bottom),
                                       [&](int x, int y) { return shot.Light(x, y); });
         EXPECT_GT(arrow, alphaRight);
         // In the submenu too: "Ctrl+Del" ends near the right.
         EXPECT_GT(shot.RightmostInk(two, dark), two.Right - 30);
       },
       [] { Key(VK_ESCAPE); }, [] { Key(VK_ESCAPE); }});
  // Opening a submenu and leaving with Esc must not run any command.
  EXPECT_TRUE(clicks.order.empty());
}

}  // namespace

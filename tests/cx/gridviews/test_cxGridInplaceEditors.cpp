// Every kind of popup and special editor in a table view cell, driven from the keyboard
// as a user edits: opened by Enter, F2, a typed key and a click, changed by its own keys,
// posted; and new records made by Insert with and without an open editor.
#include "cx/editors/popup/cxBlobEdit.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxHyperLinkEdit.h"
#include "cx/editors/popup/cxImage.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxMRUEdit.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxMaskEdit.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxTextEdit.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"
#include "tests/cx/gridviews/tableview_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tabletest;

namespace {

enum TWay { wayEnter, wayF2, wayKey, wayClick };
const char* const kWays[] = {"Enter", "F2", "a typed key", "a click"};

// One key, a key with a modifier held, or typed text.
struct TStroke {
  int Modifier, Vk;
  const char8_t* Text;
};
TStroke K(int AVk, int AModifier = 0) { return {AModifier, AVk, nullptr}; }
TStroke T(const char8_t* AText) { return {0, 0, AText}; }
const TStroke kAltDown = K(VK_DOWN, VK_MENU);

enum TKindId {
  kCheckBox,
  kSpin,
  kTime,
  kRadioGroup,
  kCombo,
  kDate,
  kCurrency,
  kCalc,
  kImageCombo,
  kLookupCombo,
  kMRU,
  kHyperLink,
  kBlob,
  kImage,
  kText,
  kMemo,
  kMask
};
const char* const kKindNames[] = {"check box", "spin",      "time", "radio group", "combo (immediate popup)",
                                  "date",      "currency",  "calc", "image combo", "lookup combo",
                                  "MRU",       "hyperlink", "BLOB", "image",       "text",
                                  "memo",      "mask"};

// An 8 x 8 bitmap as the image editor keeps it.
Variant PictureBytes() {
  TOwned<TPicture> p(new TPicture);
  p->Bitmap()->SetSize(8, 8);
  return SavePicture(p.get());
}

Variant Time(int AHour, int AMinute, int ASecond = 0) {
  return VarFromDateTime(EncodeTime(AHour, AMinute, ASecond, 0));
}
Variant Day(int AYear, int AMonth, int ADay) { return VarFromDateTime(EncodeDate(AYear, AMonth, ADay)); }

// A view of three records with one column of an editor kind, row 1 focused, in a grid on
// an active form.
class InplaceEditors : public TTableViewTest {
 protected:
  void TearDown() override {
    FreeAndNil(form);
    FreeAndNil(listSource);
    FreeAndNil(listData);
    TTableViewTest::TearDown();
  }

  // With edit buttons always shown a press opens the editor at once; otherwise the release
  // does.
  void Build(TKindId AKind, bool ANavigator = false, bool AButtons = false, const Variant& AValue = Unassigned()) {
    FreeAndNil(form);
    view = NewView();
    view->TableOptionsView()->SetNavigator(ANavigator);
    item = view->Add("v", ValueType(AKind));
    item->SetPropertiesClass(PropertiesClass(AKind));
    if (AButtons) item->Options()->SetShowEditButtons(isebAlways);
    Setup(AKind, item->Properties());
    Data()->SetRecordCount(3);
    for (int r = 0; r < 3; ++r) Data()->SetValue(r, 0, VarIsEmpty(AValue) ? Start(AKind) : AValue);
    Host(view);
    controller = view->GetTableController();
    controller->SetFocusedItem(item);
    Data()->ChangeFocusedRowIndex(1);
    Pump();
  }

  static TcxValueTypeClass ValueType(TKindId AKind) {
    switch (AKind) {
      case kCheckBox: return TcxBooleanValueType::Class();
      case kSpin:
      case kRadioGroup:
      case kImageCombo:
      case kLookupCombo: return TcxIntegerValueType::Class();
      case kTime:
      case kDate: return TcxDateTimeValueType::Class();
      case kCurrency: return TcxCurrencyValueType::Class();
      case kCalc: return TcxFloatValueType::Class();
      default: return TcxStringValueType::Class();
    }
  }
  static TClass PropertiesClass(TKindId AKind) {
    switch (AKind) {
      case kCheckBox: return TcxCheckBoxProperties::StaticClass();
      case kSpin: return TcxSpinEditProperties::StaticClass();
      case kTime: return TcxTimeEditProperties::StaticClass();
      case kRadioGroup: return TcxRadioGroupProperties::StaticClass();
      case kCombo: return TcxComboBoxProperties::StaticClass();
      case kDate: return TcxDateEditProperties::StaticClass();
      case kCurrency: return TcxCurrencyEditProperties::StaticClass();
      case kCalc: return TcxCalcEditProperties::StaticClass();
      case kImageCombo: return TcxImageComboBoxProperties::StaticClass();
      case kLookupCombo: return TcxLookupComboBoxProperties::StaticClass();
      case kMRU: return TcxMRUEditProperties::StaticClass();
      case kHyperLink: return TcxHyperLinkEditProperties::StaticClass();
      case kBlob: return TcxBlobEditProperties::StaticClass();
      case kImage: return TcxImageProperties::StaticClass();
      case kText: return TcxTextEditProperties::StaticClass();
      case kMemo: return TcxMemoProperties::StaticClass();
      case kMask: return TcxMaskEditProperties::StaticClass();
    }
    return nullptr;
  }
  static Variant Start(TKindId AKind) {
    switch (AKind) {
      case kCheckBox: return Variant(false);
      case kSpin: return Variant(5);
      case kTime: return Time(10, 0);
      case kRadioGroup: return Variant(20);
      case kCombo: return Variant("b");
      case kDate: return Day(2024, 1, 10);
      case kCurrency:
      case kCalc: return Variant(1.5);
      case kImageCombo:
      case kLookupCombo: return Variant(2);
      case kImage: return PictureBytes();
      default: return Variant("old");
    }
  }
  // Lists of three: values 10, 20, 30 or 1, 2, 3 shown as r1.., i1.., a, b, c.
  void Setup(TKindId AKind, TcxCustomEditProperties* AProperties) {
    switch (AKind) {
      case kRadioGroup: {
        auto* p = static_cast<TcxRadioGroupProperties*>(AProperties);
        p->SetColumns(3);
        for (int i = 1; i <= 3; ++i) {
          TcxRadioGroupItem* it = p->Items()->Add();
          it->SetCaption("r" + IntToStr(i));
          it->SetValue(Variant(i * 10));
        }
        break;
      }
      case kCombo: {
        auto* p = static_cast<TcxComboBoxProperties*>(AProperties);
        for (const char* text : {"a", "b", "c"}) p->Items()->Add(text);
        p->SetImmediatePopup(true);
        break;
      }
      case kImageCombo: {
        auto* p = static_cast<TcxImageComboBoxProperties*>(AProperties);
        for (int i = 1; i <= 3; ++i) {
          TcxImageComboBoxItem* it = p->Items()->Add();
          it->SetDescription("i" + IntToStr(i));
          it->SetValue(Variant(i));
        }
        break;
      }
      case kLookupCombo: {
        auto* p = static_cast<TcxLookupComboBoxProperties*>(AProperties);
        p->SetListSource(ListSource());
        p->SetKeyFieldNames("ID");
        p->SetListFieldNames("Name");
        break;
      }
      case kBlob: static_cast<TcxBlobEditProperties*>(AProperties)->SetBlobEditKind(bekMemo); break;
      case kMask: {
        auto* p = static_cast<TcxMaskEditProperties*>(AProperties);
        p->SetMaskKind(emkRegExpr);
        p->SetEditMask("\\d*");
        break;
      }
      default: break;
    }
  }
  TDataSource* ListSource() {
    if (listSource) return listSource;
    listData = new TClientDataSet(nullptr);
    listData->FieldDefs()->Add("ID", ftInteger, 0);
    listData->FieldDefs()->Add("Name", ftString, 20);
    listData->CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
      listData->Append();
      listData->FieldByName("ID")->SetValue(Variant(i));
      listData->FieldByName("Name")->SetValue(Variant(AnsiString(1, static_cast<char>('a' + i - 1))));
      listData->Post();
    }
    listSource = new TDataSource(nullptr);
    listSource->SetDataSet(listData);
    return listSource;
  }

  TcxCustomEdit* Edit() { return controller->EditingController()->Edit(); }
  TcxCustomDataController* Data() { return view->DataController(); }
  bool EditorHasFocus() {
    TcxCustomEdit* e = Edit();
    const HWND focus = GetFocus();
    return e && e->HandleAllocated() && focus && (focus == e->Handle() || IsChild(e->Handle(), focus));
  }
  bool PopupShown() {
    auto* e = dynamic_cast<TcxCustomDropDownEdit*>(Edit());
    return e && e->HasPopupWindow();
  }
  TPoint CellCentre(int ARow) {
    TcxCustomGridRecordsViewInfo* records = controller->GetViewInfo()->RecordsViewInfo();
    const TRect r = records->FindCell(view->GetTableViewData()->GetRecord(ARow), item)->Bounds();
    return view->GetSite()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  // The screen point of the gap after the first ACount characters of the focused cell's
  // value, as its editor opened by Enter shows it; the editor is closed again.
  TPoint GapAfter(int ACount) {
    Strokes({K(VK_RETURN)});
    TWinControl* inner = Edit()->InnerControl();
    const LRESULT pos = SendMessage(inner->Handle(), EM_POSFROMCHAR, ACount, 0);
    const TPoint p =
        inner->ClientToScreen(TPoint(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)) + 2));
    Strokes({K(VK_ESCAPE)});
    EXPECT_FALSE(item->IsEditing());
    return p;
  }
  void ClickNavigator(int AButton) {
    const TcxNavigatorButtonViewInfo* button =
        controller->GetViewInfo()->NavigatorViewInfo()->FindButton(view->NavigatorButtons()->Buttons(AButton));
    const TRect r = button->Bounds;
    Click(view->GetSite()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
    Pump();
  }

  // A typed key opens the editor with the first stroke of the case.
  void Open(TWay AWay) {
    switch (AWay) {
      case wayEnter: Key(VK_RETURN); break;
      case wayF2: Key(VK_F2); break;
      case wayKey: return;
      case wayClick:
        Wait(1000);
        Click(CellCentre(Data()->GetFocusedRowIndex()));
        break;
    }
    Pump();
  }
  static void Queue(const TStroke& AStroke) {
    if (AStroke.Text) Type(AStroke.Text);
    else if (AStroke.Modifier) KeyWith(AStroke.Modifier, AStroke.Vk);
    else Key(AStroke.Vk);
  }
  static void Strokes(const std::vector<TStroke>& AStrokes) {
    for (const TStroke& s : AStrokes) {
      Queue(s);
      Pump();
    }
  }
  // A popup with a message loop of its own: the strokes wait for it.
  static void ScriptStrokes(const std::vector<TStroke>& AStrokes) {
    std::vector<std::function<void()>> steps;
    for (const TStroke& s : AStrokes) steps.push_back([s] { Queue(s); });
    Script(steps);
  }
  static bool Same(const Variant& A, const Variant& B) {
    return VarIsNull(A) || VarIsNull(B) ? VarIsNull(A) && VarIsNull(B) : VarToStr(A) == VarToStr(B);
  }

  TcxCustomGridTableController* controller = nullptr;
  TTestItem* item = nullptr;
  TClientDataSet* listData = nullptr;
  TDataSource* listSource = nullptr;
};

// Before, a cell whose value is no text never started editing (Space, arrows, spins and
// popups changed nothing), and Enter and F2 skipped the in-place activation (no focused
// radio button for the arrows, no list dropped at once); text cells edited already.
TEST_F(InplaceEditors, EveryEditorKindOpensChangesAndPostsFromTheKeyboard) {
  struct TCase {
    TKindId Kind;
    TWay Way;
    std::vector<TStroke> Keys;
    Variant Posted;
  };
  // clang-format off
  const std::vector<TCase> cases = {
      {kCheckBox, wayEnter, {K(VK_SPACE)}, Variant(true)},
      {kCheckBox, wayF2, {K(VK_SPACE), K(VK_SPACE), K(VK_SPACE)}, Variant(true)},
      // The space that opens the editor toggles it.
      {kCheckBox, wayKey, {T(u8" ")}, Variant(true)},
      {kCheckBox, wayClick, {}, Variant(true)},
      {kSpin, wayEnter, {K(VK_UP), K(VK_UP)}, Variant(7)},
      {kSpin, wayF2, {K(VK_UP)}, Variant(6)},
      {kSpin, wayKey, {T(u8"7"), K(VK_UP)}, Variant(8)},
      {kSpin, wayClick, {K(VK_DOWN)}, Variant(4)},
      {kTime, wayEnter, {K(VK_UP)}, Time(11, 0)},
      {kTime, wayF2, {K(VK_UP), K(VK_UP)}, Time(12, 0)},
      {kTime, wayKey, {T(u8"12"), K(VK_UP)}, Time(12, 1)},
      // The click lands after the text: Up steps the seconds there.
      {kTime, wayClick, {K(VK_UP)}, Time(10, 0, 1)},
      // Item 1 (20) has the focus, whichever way the editor opened.
      {kRadioGroup, wayEnter, {K(VK_RIGHT)}, Variant(30)},
      {kRadioGroup, wayF2, {K(VK_LEFT)}, Variant(10)},
      {kRadioGroup, wayKey, {T(u8" "), K(VK_RIGHT)}, Variant(30)},
      {kRadioGroup, wayClick, {K(VK_LEFT)}, Variant(10)},
      {kCombo, wayEnter, {K(VK_DOWN), K(VK_RETURN)}, Variant("c")},
      {kCombo, wayF2, {K(VK_UP), K(VK_RETURN)}, Variant("a")},
      {kCombo, wayKey, {T(u8"a"), K(VK_RETURN)}, Variant("a")},
      {kCombo, wayClick, {K(VK_DOWN), K(VK_RETURN)}, Variant("c")},
      {kDate, wayEnter, {kAltDown, K(VK_RIGHT), K(VK_RETURN)}, Day(2024, 1, 11)},
      {kDate, wayF2, {kAltDown, K(VK_DOWN), K(VK_RETURN)}, Day(2024, 1, 17)},
      {kDate, wayKey, {T(u8"2024-2-3")}, Day(2024, 2, 3)},
      {kDate, wayClick, {kAltDown, K(VK_LEFT), K(VK_RETURN)}, Day(2024, 1, 9)},
      // The value is selected: typing replaces it. A click puts the caret where it lands,
      // here after the value.
      {kCurrency, wayEnter, {T(u8"3")}, Variant(3)},
      {kCurrency, wayF2, {T(u8"2.25")}, Variant(2.25)},
      {kCurrency, wayKey, {T(u8"23")}, Variant(23)},
      {kCurrency, wayClick, {T(u8"5")}, Variant(1.55)},
      {kCalc, wayEnter, {kAltDown, T(u8"2*3="), K(VK_RETURN)}, Variant(6)},
      {kCalc, wayF2, {kAltDown, T(u8"2+3"), K(VK_RETURN)}, Variant(5)},
      {kCalc, wayKey, {T(u8"4"), kAltDown, T(u8"-1"), K(VK_RETURN)}, Variant(3)},
      {kCalc, wayClick, {kAltDown, T(u8"9"), K(VK_RETURN)}, Variant(9)},
      {kImageCombo, wayEnter, {kAltDown, K(VK_DOWN), K(VK_RETURN)}, Variant(3)},
      {kImageCombo, wayF2, {kAltDown, K(VK_UP), K(VK_RETURN)}, Variant(1)},
      {kImageCombo, wayKey, {T(u8"i3"), K(VK_RETURN)}, Variant(3)},
      {kImageCombo, wayClick, {kAltDown, K(VK_DOWN), K(VK_RETURN)}, Variant(3)},
      {kLookupCombo, wayEnter, {kAltDown, K(VK_DOWN), K(VK_RETURN)}, Variant(3)},
      {kLookupCombo, wayF2, {kAltDown, K(VK_UP), K(VK_RETURN)}, Variant(1)},
      {kLookupCombo, wayKey, {T(u8"c"), K(VK_RETURN)}, Variant(3)},
      {kLookupCombo, wayClick, {kAltDown, K(VK_DOWN), K(VK_RETURN)}, Variant(3)},
      {kMRU, wayEnter, {T(u8"x")}, Variant("x")},
      {kMRU, wayF2, {T(u8"y")}, Variant("y")},
      {kMRU, wayKey, {T(u8"nx")}, Variant("nx")},
      {kMRU, wayClick, {T(u8"x")}, Variant("oldx")},
      // The hyperlink selects nothing on entering; posting puts its prefix before the link.
      {kHyperLink, wayEnter, {K(VK_END), T(u8"x")}, Variant("http://oldx")},
      {kHyperLink, wayF2, {K(VK_END), T(u8"x")}, Variant("http://oldx")},
      {kHyperLink, wayKey, {T(u8"n")}, Variant("http://nold")},
      {kHyperLink, wayClick, {T(u8"x")}, Variant("http://oldx")},
      // The memo pops up as the editor opens; Ctrl+Enter keeps its text.
      {kBlob, wayEnter, {K(VK_END, VK_CONTROL), T(u8"!"), K(VK_RETURN, VK_CONTROL)}, Variant("old!")},
      {kBlob, wayF2, {K(VK_END, VK_CONTROL), T(u8"!"), K(VK_RETURN, VK_CONTROL)}, Variant("old!")},
      {kBlob, wayKey, {T(u8"n"), K(VK_END, VK_CONTROL), T(u8"!"), K(VK_RETURN, VK_CONTROL)}, Variant("nold!")},
      {kBlob, wayClick, {K(VK_END, VK_CONTROL), T(u8"!"), K(VK_RETURN, VK_CONTROL)}, Variant("old!")},
      // Shift+Delete and Ctrl+X cut the picture.
      {kImage, wayEnter, {K(VK_DELETE, VK_SHIFT)}, Null()},
      {kImage, wayF2, {K(VK_DELETE, VK_SHIFT)}, Null()},
      {kImage, wayKey, {K('X', VK_CONTROL)}, Null()},
      {kImage, wayClick, {K(VK_DELETE, VK_SHIFT)}, Null()},
  };
  // clang-format on
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << kKindNames[c.Kind] << " opened by " << kWays[c.Way]);
    ASSERT_FALSE(Same(c.Posted, Start(c.Kind))) << "each case changes the value";
    Build(c.Kind);
    const bool modal = c.Kind == kBlob;
    if (modal) ScriptStrokes(c.Keys);
    Open(c.Way);
    if (c.Way != wayKey) {
      EXPECT_TRUE(item->IsEditing());
      EXPECT_TRUE(EditorHasFocus());
      // The combo drops its list as it opens, by any way.
      EXPECT_EQ(PopupShown(), c.Kind == kCombo);
    }
    if (!modal) Strokes(c.Keys);
    EXPECT_FALSE(PopupShown());
    // Enter closes the editor with its value, Down leaves the record and posts it.
    Strokes({K(VK_RETURN), K(VK_DOWN)});
    EXPECT_FALSE(item->IsEditing());
    EXPECT_FALSE(Data()->IsEditing());
    EXPECT_EQ(Data()->GetFocusedRowIndex(), 2);
    const Variant posted = Data()->GetValue(1, 0);
    EXPECT_TRUE(Same(posted, c.Posted)) << VarToStr(posted).substr(0, 40) << " posted, " << VarToStr(c.Posted)
                                        << " expected";
    EXPECT_TRUE(Same(Data()->GetValue(0, 0), Start(c.Kind))) << "the record above kept its value";
  }
}

// Before, the click that opened a text cell's editor never reached its inner edit: the
// caret stayed at the start of the value wherever the click landed.
TEST_F(InplaceEditors, AClickPutsTheCaretWhereItLands) {
  struct TCase {
    TKindId Kind;
    Variant Value;
    int At;  // the click lands in the gap after this many characters
    const char8_t* Typed;
    Variant Posted;
  };
  const std::vector<TCase> cases = {
      {kText, Variant("abcdef"), 2, u8"X", Variant("abXcdef")},
      {kText, Variant("abcdef"), 0, u8"X", Variant("Xabcdef")},
      {kText, Variant("abcdef"), 6, u8"X", Variant("abcdefX")},
      {kMemo, Variant("abcdef"), 2, u8"X", Variant("abXcdef")},
      {kMask, Variant("123456"), 2, u8"9", Variant("1293456")},
      {kSpin, Variant(1234), 2, u8"9", Variant(12934)},
      {kDate, Day(2024, 1, 10), 5, u8"1", Day(2024, 11, 10)},
  };
  for (const TCase& c : cases)
    for (bool onPress : {false, true})
      for (bool warm : {false, true}) {
        SCOPED_TRACE(testing::Message() << kKindNames[c.Kind] << " at " << c.At << ", opened by the "
                                        << (onPress ? "press" : "release") << (warm ? ", warm" : ", cold"));
        Build(c.Kind, false, onPress, c.Value);
        const TPoint gap = GapAfter(c.At);
        // Cold: a fresh view whose editor the click makes.
        if (!warm) Build(c.Kind, false, onPress, c.Value);
        Wait(1000);
        Click(gap);
        Pump();
        ASSERT_TRUE(item->IsEditing());
        // A memo keeps Enter for its lines: Ctrl+Enter closes it.
        Strokes({T(c.Typed), c.Kind == kMemo ? K(VK_RETURN, VK_CONTROL) : K(VK_RETURN), K(VK_DOWN)});
        const Variant posted = Data()->GetValue(1, 0);
        EXPECT_TRUE(Same(posted, c.Posted)) << VarToStr(posted) << " posted, " << VarToStr(c.Posted) << " expected";
      }
}

// Before, the press that opened the editor went to the editor's frame, not to its inner
// edit: dragging on from it selected nothing.
TEST_F(InplaceEditors, APressThatOpensTheEditorSelectsAsItDrags) {
  for (TKindId kind : {kText, kMemo, kSpin})
    for (bool warm : {false, true}) {
      SCOPED_TRACE(testing::Message() << kKindNames[kind] << (warm ? ", warm" : ", cold"));
      const Variant value = kind == kSpin ? Variant(123456) : Variant("abcdef");
      Build(kind, false, true, value);
      const TPoint from = GapAfter(1), to = GapAfter(4);
      if (!warm) Build(kind, false, true, value);
      Drag(from, to);
      ASSERT_TRUE(item->IsEditing());
      Strokes({T(u8"9"), kind == kMemo ? K(VK_RETURN, VK_CONTROL) : K(VK_RETURN), K(VK_DOWN)});
      EXPECT_EQ(VarToStr(Data()->GetValue(1, 0)), kind == kSpin ? "1956" : "a9ef");
    }
}

// An editor closes with its value when its view stops being the grid's focused view or
// the focus goes to another control; its view's site never takes the focus on the way.
// Before, the site took it back from the editor even when another view had just become the
// focused one, and so briefly made its own view the focused one again.
TEST_F(InplaceEditors, AnEditorClosesWhenTheFocusLeavesItsView) {
  enum TWayOut { otherViewFocused, focusedViewSet, otherLevelActive, otherControlFocused, otherControlClicked };
  const char* const ways[] = {"the other view focused", "the grid's focused view set", "the other level made active",
                              "another control focused", "a click on another control"};
  for (TKindId kind : {kText, kCheckBox})
    for (TWayOut way : {otherViewFocused, focusedViewSet, otherLevelActive, otherControlFocused, otherControlClicked}) {
      SCOPED_TRACE(testing::Message() << kKindNames[kind] << ", " << ways[way]);
      Build(kind);
      TTestTableView* other = AddLevelView();
      // Right of the grid.
      TEdit* box = Add<TEdit>(form, 412, 10, 24, 20);
      Pump();
      int siteEntered = 0;
      view->GetSite()->OnEnter = [&](TObject*) { ++siteEntered; };
      Strokes({K(VK_RETURN), kind == kText ? T(u8"x") : K(VK_SPACE)});
      ASSERT_TRUE(item->IsEditing());
      ASSERT_TRUE(EditorHasFocus());
      switch (way) {
        case otherViewFocused: other->SetFocused(true); break;
        case focusedViewSet: grid->SetFocusedView(other); break;
        case otherLevelActive: grid->SetActiveLevel(other->Level()); break;
        case otherControlFocused: box->SetFocus(); break;
        case otherControlClicked: Click(CentreOf(box)); break;
      }
      Pump();
      EXPECT_FALSE(item->IsEditing());
      EXPECT_TRUE(Same(Data()->GetValue(1, 0), kind == kText ? Variant("x") : Variant(true)));
      EXPECT_EQ(siteEntered, 0);
      const bool toOtherView = way <= otherLevelActive;
      EXPECT_EQ(view->IsFocusedView(), !toOtherView);
      EXPECT_EQ(other->IsFocusedView(), toOtherView);
      TWinControl* focus = toOtherView ? static_cast<TWinControl*>(other->GetSite()) : box;
      EXPECT_EQ(GetFocus(), focus->Handle());
    }
}

// Before, closing the editor of an untouched new record sent the focus to the form: the
// site lost it and cancelled the record (Insert, Enter, Enter left no new record), and an
// Insert with an editor open added none.
TEST_F(InplaceEditors, ANewRecordStaysUntilEscLeavesIt) {
  enum TInsert { byKey, byKeyInEditor, byNavigatorInEditor };
  const char* const inserts[] = {"Insert", "Insert in an open editor", "the navigator's Insert with an editor open"};
  for (TKindId kind : {kCheckBox, kSpin, kTime, kRadioGroup, kDate, kCurrency, kCalc, kImageCombo, kLookupCombo, kMRU,
                       kHyperLink, kImage})
    for (TInsert insert : {byKey, byKeyInEditor, byNavigatorInEditor})
      for (bool byEsc : {false, true}) {
        // Editors without text hand the grid only navigation keys: Insert stays theirs.
        const bool textual = kind != kCheckBox && kind != kRadioGroup && kind != kImage;
        if (insert == byKeyInEditor && !textual) continue;
        SCOPED_TRACE(testing::Message() << kKindNames[kind] << ", " << inserts[insert] << ", left by "
                                        << (byEsc ? "Esc" : "Enter"));
        Build(kind, true);
        if (insert != byKey) {
          Strokes({K(VK_RETURN)});
          ASSERT_TRUE(item->IsEditing());
        }
        if (insert == byNavigatorInEditor) ClickNavigator(NBDI_INSERT);
        else Strokes({K(VK_INSERT)});
        EXPECT_EQ(Data()->GetRowCount(), 4);
        EXPECT_EQ(Data()->GetFocusedRowIndex(), 1);
        EXPECT_TRUE(Data()->GetEditState() & dceInsert) << "inserting";
        if (!item->IsEditing()) Strokes({K(VK_RETURN)});
        ASSERT_TRUE(item->IsEditing());
        EXPECT_TRUE(EditorHasFocus());
        Strokes({K(byEsc ? VK_ESCAPE : VK_RETURN)});
        EXPECT_FALSE(item->IsEditing());
        if (byEsc && kind == kRadioGroup) {
          // Entering a group on no value focuses its first button, which selects it: the
          // first Esc takes that back, the second reaches the grid.
          EXPECT_EQ(Data()->GetRowCount(), 4);
          Strokes({K(VK_ESCAPE)});
        }
        if (byEsc) {
          // An Esc on an untouched editor goes on to the grid, which cancels the record.
          EXPECT_EQ(Data()->GetRowCount(), 3);
          EXPECT_FALSE(Data()->IsEditing());
        } else {
          EXPECT_EQ(Data()->GetRowCount(), 4);
          EXPECT_TRUE(Data()->GetEditState() & dceInsert) << "still inserting";
          EXPECT_TRUE(view->GetSite()->Focused()) << "the site took the focus back";
        }
        EXPECT_EQ(Data()->GetFocusedRowIndex(), 1);
      }
}

// A value typed into a new record is posted with it.
TEST_F(InplaceEditors, ANewRecordTakesTheTypedValue) {
  struct TCase {
    TKindId Kind;
    std::vector<TStroke> Keys;
    Variant Posted;
  };
  const std::vector<TCase> cases = {
      {kCheckBox, {T(u8" ")}, Variant(true)},      {kSpin, {T(u8"7"), K(VK_UP)}, Variant(8)},
      {kDate, {T(u8"2024-2-3")}, Day(2024, 2, 3)}, {kCurrency, {T(u8"23")}, Variant(23)},
      {kMRU, {T(u8"new")}, Variant("new")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(kKindNames[c.Kind]);
    Build(c.Kind);
    Strokes({K(VK_INSERT)});
    Strokes(c.Keys);
    Strokes({K(VK_RETURN), K(VK_DOWN)});
    EXPECT_FALSE(Data()->IsEditing());
    ASSERT_EQ(Data()->GetRowCount(), 4);
    const Variant posted = Data()->GetValue(1, 0);
    EXPECT_TRUE(Same(posted, c.Posted)) << VarToStr(posted) << " posted";
    EXPECT_TRUE(Same(Data()->GetValue(2, 0), Start(c.Kind))) << "the record it was inserted before";
  }
}

}  // namespace

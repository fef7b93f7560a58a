// The values of the filter builder's rows as their editors show them: drawn and measured
// by the editors' view data, rows as tall as the value editor, laid out again when the
// regional formats change, and the value editor that follows the row's item.
#include "tests/cx/gridviews/filter/filter_fixture.h"

#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/text/cxDropDownEdit.h"

#include "platform/core/locale.h"
#include "platform/shell/kernel.h"
#include "tests/support/pixels.h"

#include <functional>

namespace {

using namespace filtertest;

// Follows filter values from the row that holds them to what the user sees and edits. SetUp adds
// five items with different editor properties to the link, beside those the base fixture already
// gave it, and AddEqual makes a focused row for one of them. The tests then check the value's view
// info, its pixels, and which editors the control keeps in its edit list. The fixture owns the
// properties while the form's builder uses them, so the form has to be freed before them.
struct FilterValues : FilterBuilderTest {
  void SetUp() override {
    FilterBuilderTest::SetUp();
    date = new TcxDateEditProperties(nullptr);
    check = new TcxCheckBoxProperties(nullptr);
    // The stored value differs from the display text, so a test can tell whether a row shows the
    // value or its text.
    check->SetValueChecked(Variant(AnsiString("Y")));
    check->SetValueUnchecked(Variant(AnsiString("N")));
    check->SetDisplayChecked(u"在职");
    check->SetDisplayUnchecked(u"离职");
    combo = new TcxComboBoxProperties(nullptr);
    for (const char* city : {"北京", "上海", "广州"}) combo->Items()->Add(city);
    spin = new TcxSpinEditProperties(nullptr);
    radio = new TcxRadioGroupProperties(nullptr);
    for (const char* kind : {"同事", "家人", "朋友"}) {
      TcxRadioGroupItem* item = radio->Items()->Add();
      item->SetCaption(kind);
      item->SetValue(Variant(AnsiString(kind)));
    }
    AddItem("生日", date, TcxDateTimeValueType::Class());
    AddItem("在职", check, TcxStringValueType::Class());
    AddItem("城市", combo, TcxStringValueType::Class());
    AddItem("编号", spin, TcxIntegerValueType::Class());
    AddItem("类别", radio, TcxStringValueType::Class());
  }
  void TearDown() override {
    FreeObject(form);
    // The base TearDown runs later and must not find a pointer to the freed form.
    form = nullptr;
    // Frees whatever the pointers hold now: a test that replaces properties has to leave here the
    // objects still to be freed, or null.
    for (TcxCustomEditProperties* p :
         {static_cast<TcxCustomEditProperties*>(date), static_cast<TcxCustomEditProperties*>(check),
          static_cast<TcxCustomEditProperties*>(combo), static_cast<TcxCustomEditProperties*>(spin),
          static_cast<TcxCustomEditProperties*>(radio)})
      FreeObject(p);
    FilterBuilderTest::TearDown();
  }
  void AddItem(const char* ACaption, TcxCustomEditProperties* AProperties, TcxValueTypeClass AType) {
    // The caption count before the push is the new item's index. Properties and value types are
    // stored under that same number, so the three stay in step.
    const int index = static_cast<int>(link->Captions.size());
    link->Captions.push_back(ACaption);
    link->Properties[index] = AProperties;
    link->ValueTypes[index] = AType;
  }
  // Gives -1 for an unknown caption. Callers pass the result on unchecked, so the caption has to
  // be one of the link's.
  int ItemIndex(const char* ACaption) {
    for (size_t i = 0; i < link->Captions.size(); ++i)
      if (link->Captions[i] == ACaption) return static_cast<int>(i);
    return -1;
  }
  // A new condition "ACaption = AValue", its value focused.
  TcxConditionViewInfo* AddEqual(const char* ACaption, const Variant& AValue, const AnsiString& AText) {
    control->AddCondition(nullptr);
    TcxConditionViewInfo* cond = Condition(control, control->RowCount() - 1);
    cond->SetItemIndex(ItemIndex(ACaption));
    cond->SetOperator(fcoEqual);
    // Order matters: the operator decides how many values the row has, value 0 must exist before
    // it can be focused, and the value is entered last because a change of item empties it.
    cond->AdjustValueCount(true);
    control->SetFocusedPart(fhtValue, 0);
    control->EnterFocusedValue(AValue, AText);
    return cond;
  }
  COLORREF Pixel(int x, int y) { return testsupport::WindowPixel(control->Handle(), x, y); }
  // Counts the pixels that the predicate accepts. Right and Bottom are exclusive, so the most it
  // can return is width times height.
  int Count(const TRect& r, const std::function<bool(COLORREF)>& AInk) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (AInk(Pixel(x, y))) ++n;
    return n;
  }
  TcxDateEditProperties* date = nullptr;
  TcxCheckBoxProperties* check = nullptr;
  TcxComboBoxProperties* combo = nullptr;
  TcxSpinEditProperties* spin = nullptr;
  TcxRadioGroupProperties* radio = nullptr;
};

// Before, values were plain text in the row's colour: no editor background, no button.
TEST_F(FilterValues, AFocusedValueShowsItsEditorsLookAndButton) {
  ShowActive(form);
  control->SetFocus();
  const COLORREF window = ColorToRGB(clWindow), face = ColorToRGB(clBtnFace);
  struct Case {
    const char* item;
    Variant value;
    // The text entered along with the value, and the text the view info must then show; they
    // differ for Null, which shows a placeholder.
    AnsiString text, shown;
    bool button;
  } cases[] = {
      {"生日", Variant(EncodeDate(2024, 3, 15)), "2024-3-15", "2024-3-15", true},
      {"在职", Variant(AnsiString("Y")), "在职", "在职", true},
      {"城市", Variant(AnsiString("上海")), "上海", "上海", true},
      // A Null value has the default text editor's look, whatever the item's editor.
      {"生日", Null(), "", "<空>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item + AnsiString(" ") + c.shown);
    TcxConditionViewInfo* cond = AddEqual(c.item, c.value, c.text);
    TcxValueInfo* v = cond->Values()->Values(0);
    auto* shown = dynamic_cast<TcxCustomTextEditViewInfo*>(v->EditViewInfo);
    ASSERT_NE(shown, nullptr) << "the editor's view info";
    EXPECT_EQ(shown->Text, c.shown);
    EXPECT_GE(v->ValueRect.Width(), control->ViewInfo()->MinValueWidth()) << "a focused value is wide";
    // A reference, not a copy: after the focus moves away below, the same name gives the narrower
    // rectangle of the new layout.
    const TRect& r = v->ValueRect;
    // A strip ten pixels wide at the right end, kept off the border. In a value 20 pixels high it
    // has 10 * 14 = 140 pixels, of which more than 20 in the button face colour count as a button.
    const TRect right{r.Right - 12, r.Top + 3, r.Right - 2, r.Bottom - 3};
    // A third of the area leaves room for text, border and button: at 100 by 20 pixels, more than
    // 666 must have the window colour. Waiting here also lets the two counts below read a finished
    // picture.
    EXPECT_TRUE(Soon([&] { return Count(r, [&](COLORREF p) { return p == window; }) > r.Width() * r.Height() / 3; }))
        << "the focused value on the editor's window colour";
    EXPECT_EQ(Count(right, [&](COLORREF p) { return p == face; }) > 20, c.button) << "the drop-down button";
    EXPECT_GT(Count(r, [](COLORREF p) { return GetBValue(p) > 150 && GetRValue(p) < 120 && GetGValue(p) < 120; }), 0)
        << "the text in FontValue's colour";

    control->SetFocusedPart(fhtItem);
    EXPECT_TRUE(Soon([&] { return Count(r, [&](COLORREF p) { return p == window; }) == 0; }))
        << "unfocused, on the builder's colour";
    EXPECT_LT(v->ValueRect.Width(), control->ViewInfo()->MinValueWidth()) << "as wide as its text";
  }
}

// Before, a value kept its hot look when the mouse went on to another word of its row.
TEST_F(FilterValues, AValueUnderTheMouseShowsItsEditorsLook) {
  ShowActive(form);
  TcxConditionViewInfo* cond = AddEqual("城市", Variant(AnsiString("上海")), "上海");
  // Takes the focus off the value, so that the editor's look can come only from the mouse.
  control->SetFocusedPart(fhtItem);
  const COLORREF window = ColorToRGB(clWindow);
  // A copy, because the rectangle widens while the value is hot and the old width is needed for
  // the last check.
  const TRect plain = cond->Values()->Values(0)->ValueRect;
  MoveTo(At(control, plain));
  EXPECT_TRUE(Soon([&] {
    // Read again at each attempt, since the rectangle grows once the value becomes hot.
    const TRect& r = cond->Values()->Values(0)->ValueRect;
    return Count(r, [&](COLORREF p) { return p == window; }) > r.Width() * r.Height() / 3;
  })) << "hot: on the editor's window colour";
  EXPECT_EQ(control->HotInfo().HitTest, fhtValue);
  EXPECT_GE(cond->Values()->Values(0)->ValueRect.Width(), control->ViewInfo()->MinValueWidth());
  // The mouse stays in the row and goes to another word, so leaving the value, not the row, has to
  // end the hot look.
  MoveTo(At(control, cond->ItemRect()));
  EXPECT_TRUE(
      Soon([&] { return Count(cond->Values()->Values(0)->ValueRect, [&](COLORREF p) { return p == window; }) == 0; }));
  EXPECT_EQ(cond->Values()->Values(0)->ValueRect.Width(), plain.Width());
}

TEST_F(FilterValues, RowsAreThreeHalvesOfTheValueEditorsHeight) {
  control->AddCondition(nullptr);
  // This is the info of a value that is Null, not a null pointer; it is used again after each new
  // layout.
  TcxValueInfo* null = Condition(control, 1)->Values()->Values(0);
  int previous = 0;
  for (int size : {8, 14, 22}) {
    SCOPED_TRACE(size);
    control->FontValue()->SetSize(size);  // lays the builder out again
    const int editor = null->ValueRect.Height();
    EXPECT_GT(editor, previous) << "the value editor grows with FontValue";
    const int words = control->ViewInfo()->Canvas()->GetFontHeight(control->Font());
    // The taller of value editor and words counts, since the words use the builder's own font and
    // do not grow with FontValue. MulDiv rounds: an editor 21 high gives 63 / 2 = 31.5 and so 32,
    // where plain integer division would give 31.
    EXPECT_EQ(control->ViewInfo()->RowHeight(), MulDiv(std::max(editor, words), 3, 2));
    EXPECT_GE(null->ValueRect.Top, Condition(control, 1)->Bounds().Top) << "the value fits in its row";
    EXPECT_LE(null->ValueRect.Bottom, Condition(control, 1)->Bounds().Bottom);
    previous = editor;
  }
}

// Before, the builder kept the old formats until something else laid it out.
TEST_F(FilterValues, ARegionalFormatChangeShowsDatesInTheNewFormat) {
  ShowActive(form);
  TcxConditionViewInfo* cond = AddEqual("生日", Variant(EncodeDate(2024, 3, 15)), "2024-3-15");
  control->SetFocusedPart(fhtItem);
  // Looks the view info up at each call, so no pointer to it is held across the new layout.
  auto shown = [&] { return dynamic_cast<TcxCustomTextEditViewInfo*>(cond->Values()->Values(0)->EditViewInfo)->Text; };
  EXPECT_EQ(shown(), "2024-3-15");
  ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, "dd.MM.yyyy"));
  ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, "."));
  // Runs at the end of the scope. The settings are put back first and the message sent after, so
  // that the format controller picks up the restored formats for the tests that follow.
  auto restore = Finally([] {
    ResetRegionalSettings();
    SendMessage(GetFormatController()->Window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("intl"));
  });
  // SendMessage returns after the message is handled, so the new text can be checked at once
  // without Soon. "intl" is the name under which Windows announces regional changes.
  SendMessage(GetFormatController()->Window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("intl"));
  EXPECT_EQ(shown(), "15.03.2024");
  // The value stands 8 pixels behind the operator, so the row was laid out as well, not just given
  // a new text.
  EXPECT_EQ(cond->Values()->Values(0)->ValueRect.Left, cond->OperatorRect().Right + 8);
}

// Before, the editor of the old item stayed cached and, when the item changed under an
// open editor, the control kept a reference to the editor the edit list freed.
TEST_F(FilterValues, AChangedItemEditsItsValueInItsOwnEditor) {
  ShowActive(form);
  control->SetFocus();
  // Compares the exact class, so an editor of a derived class does not count as cached.
  auto cached = [&](TClass AEditClass) {
    for (int i = 0; i < control->EditList()->Count(); ++i)
      if (control->EditList()->Edits(i)->ClassType() == AEditClass) return true;
    return false;
  };
  TcxConditionViewInfo* cond = AddEqual("编号", Null(), "");
  control->ShowValueEditor(0, 0);
  ASSERT_TRUE(Is<TcxSpinEdit>(control->ValueEditor()));
  TcxCustomContainerStyle* style = static_cast<TcxSpinEdit*>(control->ValueEditor())->Styles()->GetNormalStyle();
  EXPECT_EQ(style->Color(), clWindow) << "the value style on the window colour";
  EXPECT_EQ(style->Font()->Color(), clBlue) << "in FontValue";
  Type(u8"5");
  Key(VK_RETURN);
  Pump();
  // The typed text reached the row's value when Return closed the edit; the editor itself stays
  // cached for the next one.
  EXPECT_EQ(VarToStr(cond->Values()->Values(0)->Value), "5");
  EXPECT_TRUE(cached(TcxSpinEdit::StaticClass()));

  // The item list: the spin editor leaves, the combo box of the new item edits.
  control->SetFocusedPart(fhtItem);
  control->ActivatePart(fhtItem, false);
  Choose(control, "城市");
  EXPECT_FALSE(cached(TcxSpinEdit::StaticClass()));
  control->SetFocusedPart(fhtValue, 0);
  control->ShowValueEditor(0, 0);
  auto* box = dynamic_cast<TcxComboBox*>(control->ValueEditor());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Properties()->Items()->CommaText(), "北京,上海,广州");

  // The item changed under the open editor: closed unread and freed, never reached.
  cond->SetItemIndex(ItemIndex("生日"));
  EXPECT_EQ(control->ValueEditor(), nullptr);
  EXPECT_EQ(control->ActivePart(), 0);
  EXPECT_FALSE(cached(TcxComboBox::StaticClass()));
  // Nothing is taken over from the discarded editor: the row starts with an empty value for its
  // new item.
  EXPECT_TRUE(VarIsNull(cond->Values()->Values(0)->Value));
  control->SetFocusedPart(fhtValue, 0);
  control->ShowValueEditor(0, 0);
  EXPECT_TRUE(Is<TcxCustomDateEdit>(control->ValueEditor()));
  control->EndValueEdit(false);

  // The link replaced the item's properties: the next edit takes the new editor kind.
  auto* numbers = new TcxSpinEditProperties(nullptr);
  // The link gets the new properties before the old ones are freed, so its entry for this item
  // never points to a freed object.
  link->Properties[ItemIndex("生日")] = numbers;
  FreeObject(date);
  date = nullptr;
  spin->Free();
  // The fixture's pointers are brought in line with what exists: date is null and spin holds the
  // new object, so TearDown frees each object once.
  spin = numbers;
  // The row's item index has not changed, so it is on opening the edit that the control has to
  // notice the other properties and drop the cached date editor.
  control->ShowValueEditor(0, 0);
  EXPECT_TRUE(Is<TcxSpinEdit>(control->ValueEditor()));
  EXPECT_FALSE(cached(TcxDateEdit::StaticClass()));
  EXPECT_TRUE(Is<TcxSpinEditProperties>(cond->EditorProperties()));
  control->EndValueEdit(false);
  control->ViewInfo()->Calculate();
}

// Before, a cached drop-down editor kept the edit data of a deleted row and read it as
// its own on the next use.
TEST_F(FilterValues, ADeletedRowTakesTheEditorHoldingItsEditDataAlong) {
  ShowActive(form);
  control->SetFocus();
  auto cachedCombo = [&] {
    for (int i = 0; i < control->EditList()->Count(); ++i)
      if (Is<TcxComboBox>(control->EditList()->Edits(i))) return true;
    return false;
  };
  TcxConditionViewInfo* first = AddEqual("城市", Null(), "");
  control->ShowValueEditor(0, 0);
  ASSERT_TRUE(Is<TcxComboBox>(control->ValueEditor()));
  ASSERT_NE(first->EditData(), nullptr) << "the drop-down editor made the row's edit data";
  control->EndValueEdit(false);
  // Editing a row with another kind of editor leaves the combo box idle but still cached, holding
  // the edit data of the first row. That is the state the deletion has to deal with.
  AddEqual("姓名", Null(), "");
  control->ShowValueEditor(0, 0);
  control->EndValueEdit(false);
  EXPECT_TRUE(cachedCombo());

  control->SelectRow(first);
  control->DeleteRow();
  EXPECT_FALSE(cachedCombo()) << "the editor went with the data";
  // A new row for the same item must get a working drop-down editor of its own after the old one
  // went; Escape closes it without trouble.
  TcxConditionViewInfo* other = AddEqual("城市", Null(), "");
  control->ShowValueEditor(0, 0);
  ASSERT_TRUE(Is<TcxComboBox>(control->ValueEditor()));
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(control->ValueEditor(), nullptr);

  // Cleared while its editor is open: the editor closes with its row.
  control->SelectRow(other);
  control->SetFocusedPart(fhtValue, 0);
  control->ShowValueEditor(0, 0);
  ASSERT_NE(control->ValueEditor(), nullptr);
  // Here the row goes while its editor is open, so the control has to end the edit as well as drop
  // the editor from its list.
  control->Clear();
  EXPECT_EQ(control->ValueEditor(), nullptr);
  EXPECT_EQ(control->ActivePart(), 0);
  EXPECT_FALSE(cachedCombo());
}

TEST_F(FilterValues, ARadioGroupItemIsChosenFromAListOfItsCaptions) {
  ShowActive(form);
  control->SetFocus();
  TcxConditionViewInfo* cond = AddEqual("类别", Null(), "");
  control->ShowValueEditor(0, 0);
  auto* box = dynamic_cast<TcxComboBox*>(control->ValueEditor());
  ASSERT_NE(box, nullptr) << "a combo box, not the text editor";
  EXPECT_EQ(box->Properties()->Items()->CommaText(), "同事,家人,朋友");
  EXPECT_EQ(box->Properties()->DropDownListStyle(), lsFixedList);
  // Indexes start at 0, so 1 is the second caption. Return then stores the item's value, which
  // SetUp made equal to its caption.
  box->SetEditLookupItemIndex(1);
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(control->ValueEditor(), nullptr);
  EXPECT_EQ(VarToStr(cond->Values()->Values(0)->Value), "家人");
  EXPECT_EQ(cond->Values()->Values(0)->ValueText, "家人");
  // The row's view info must follow the new value too, not only the stored value and its text.
  EXPECT_EQ(dynamic_cast<TcxCustomTextEditViewInfo*>(cond->Values()->Values(0)->EditViewInfo)->Text, "家人");
}

}  // namespace

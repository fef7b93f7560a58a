// The image combo box mapping values to items, showing an item's image and description.
#include "cx/editors/popup/cxImageComboBox.h"

#include "platform/core/owned.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using popuptest::TEditorsTest;

// An image list of n 12 x 12 squares, image i in colours[i].
TImageList* Squares(TComponent* AOwner, std::initializer_list<TColor> colours) {
  // The list belongs to AOwner, so a caller passing the form need not free it. The size is set
  // before the first image is added because every bitmap below is drawn to the same 12 x 12.
  auto* images = new TImageList(AOwner);
  images->SetWidth(12);
  images->SetHeight(12);
  for (TColor c : colours) {
    TOwned<TBitmap> b(new TBitmap);
    b->SetSize(12, 12);
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect(TRect(0, 0, 12, 12));
    images->Add(b.get(), nullptr);
  }
  return images;
}

// Gives each test a combo box whose four items cover the awkward cases of value lookup: a value
// held twice and an item with no value at all. The tests refer to the items by position, so their
// order matters.
class ImageComboBox : public TEditorsTest {
 protected:
  // Items "One" (value 1), "Two" (value 2), "Again" (value 1), "None" (no value).
  TcxImageComboBox* NewCombo() {
    auto* c = AddEdit<TcxImageComboBox>(form, 20, 20, 200, 24);
    c->GetStyle()->LookAndFeel()->SetKind(lfStandard);
    TcxImageComboBoxItems* items = c->Properties()->Items();
    const char* texts[] = {"One", "Two", "Again", "None"};
    // The last 0 only fills the array. The loop stops short of assigning it, so "None" keeps an
    // unset value, which is what the Null lookups in the tests below match.
    const int values[] = {1, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
      TcxImageComboBoxItem* item = items->Add();
      item->SetDescription(texts[i]);
      if (i < 3) item->SetValue(values[i]);
    }
    Pump();
    return c;
  }
  // Reads the text the editor would display for its current value, which GetDisplayText hands back
  // through its parameter.
  static AnsiString Shown(TcxImageComboBox* c) {
    AnsiString text;
    c->GetDisplayText(text);
    return text;
  }
};

TEST_F(ImageComboBox, NewItemsTakeTheirPositionAsImage) {
  TOwned<TcxImageComboBoxProperties> p(new TcxImageComboBoxProperties(nullptr));
  p->SetImages(Squares(form, {clRed, clLime, clBlue}));
  // Four items meet three images: items 0 to 2 take images 0 to 2, while item 3 finds no image 3
  // and gets -1.
  for (int i = 0; i < 4; ++i) p->Items()->Add();
  EXPECT_EQ(p->Items()->Items(0)->ImageIndex(), 0);
  EXPECT_EQ(p->Items()->Items(2)->ImageIndex(), 2);
  EXPECT_EQ(p->Items()->Items(3)->ImageIndex(), -1);
  EXPECT_EQ(p->DropDownListStyle(), lsFixedList);
  // A freed image list is forgotten.
  p->Images()->Free();
  EXPECT_EQ(p->Images(), nullptr);
}

TEST_F(ImageComboBox, ValuesMapToItems) {
  TcxImageComboBox* c = NewCombo();
  TcxImageComboBoxProperties* p = c->Properties();
  p->SetDefaultDescription("nothing");
  // No image list is set in this test, so 7 is only a number to be handed back. It differs from
  // the items' -1, which shows whether the default or an item answered.
  p->SetDefaultImageIndex(7);
  struct Case {
    // The string "2" must find the item holding the integer 2. Null is not an unknown value here:
    // it finds "None" instead of falling back to the default description as 9 does.
    Variant value;
    const char* text;
    int image;
  } cases[] = {{Variant(1), "One", -1},
               {Variant(2), "Two", -1},
               {Variant("2"), "Two", -1},
               {Variant(9), "nothing", 7},
               {Null(), "None", -1}};
  p->Items()->Items(0)->SetImageIndex(-1);
  for (const auto& c2 : cases) {
    AnsiString text;
    // Starts at 0, which no case expects, so a call that leaves the parameter untouched fails.
    int image = 0;
    p->GetImageComboBoxDisplayValue(c2.value, text, image);
    EXPECT_EQ(text, c2.text) << VarToStr(c2.value);
    EXPECT_EQ(image, c2.image) << VarToStr(c2.value);
  }
  // Two items with one value: the first is chosen.
  EXPECT_EQ(p->ItemIndexOfValue(1), 0);
  // With descriptions off, value 2 still has its item but yields no text, and searching for that
  // item's text finds nothing.
  p->SetShowDescriptions(false);
  AnsiString text;
  p->GetDisplayText(Variant(2), text);
  EXPECT_EQ(text, "");
  EXPECT_FALSE(p->FindLookupText("Two"));
}

TEST_F(ImageComboBox, TheEditorSelectsByValue) {
  TcxImageComboBox* c = NewCombo();
  c->SetEditValueProp(2);
  EXPECT_EQ(c->ItemIndex(), 1);
  EXPECT_EQ(Shown(c), "Two");
  // Items 0 and 2 both hold 1, and the editor must settle on the first, as ItemIndexOfValue does.
  c->SetEditValueProp(1);
  EXPECT_EQ(c->ItemIndex(), 0);
  EXPECT_EQ(Shown(c), "One");
  // Choosing an item gives its value; one without a value gives Null.
  c->SetItemIndex(1);
  EXPECT_EQ(c->EditValue().AsInteger(), 2);
  c->SetItemIndex(3);
  EXPECT_TRUE(VarIsNull(c->EditValue()));
}

TEST_F(ImageComboBox, ShowsTheImageBeforeTheDescription) {
  TcxImageComboBox* c = NewCombo();
  c->Properties()->SetImages(Squares(form, {clRed, clLime}));
  // The items were added before the image list was set, so item 1 is given its image explicitly.
  // Red for the image and blue for the text let the screenshot tell the two apart by colour.
  c->Properties()->Items()->Items(1)->SetImageIndex(0);
  c->GetStyle()->SetTextColor(clBlue);
  c->SetEditValueProp(2);
  const TRect r = testsupport::ScreenRect(c);
  // Text is smoothed: its ink is any strongly blue pixel.
  auto inkOf = [&](const testsupport::TScreenShot& s, TColor colour) {
    return s.InkBox(r, [&](int x, int y) {
      const TColor c = s.At(x, y);
      if (colour != clBlue) return c == ColorToRGB(colour);
      // A TColor holds blue in bits 16 to 23, green in 8 to 15 and red in 0 to 7. Pure blue,
      // 0xFF0000, passes; white, 0xFFFFFF, has high blue too but fails on red and green.
      return ((c >> 16) & 0xFF) > 0x80 && (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60;
    });
  };
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) {
    return !IsRectEmpty(inkOf(s, clRed)) && !IsRectEmpty(inkOf(s, clBlue));
  });
  const TRect image = inkOf(shot, clRed), text = inkOf(shot, clBlue);
  // Both boxes are checked before they are measured, since the comparisons below mean nothing for
  // an empty rectangle.
  ASSERT_FALSE(IsRectEmpty(image));
  ASSERT_FALSE(IsRectEmpty(text));
  EXPECT_EQ(image.Width(), 12);
  EXPECT_LT(image.Right, text.Left);
  // Without descriptions only the image shows, centred.
  c->Properties()->SetShowDescriptions(false);
  auto centred = ShotWhen([&](const testsupport::TScreenShot& s) { return IsRectEmpty(inkOf(s, clBlue)); });
  EXPECT_TRUE(IsRectEmpty(inkOf(centred, clBlue)));
  const TRect alone = inkOf(centred, clRed);
  ASSERT_FALSE(IsRectEmpty(alone));
  // A 12 pixel square centred in the 200 pixel editor starts near 94, or somewhat less once the
  // drop-down button takes its share. More than 40 therefore rules out the place at the left edge.
  EXPECT_GT(alone.Left - r.Left, 40);
}

TEST_F(ImageComboBox, TheListIsWideEnoughForItsWidestItem) {
  TcxImageComboBox* c = NewCombo();
  // The editor is made far narrower than the description, so a list that merely took the editor's
  // width would fail.
  c->SetWidth(60);
  c->Properties()->SetImages(Squares(form, {clRed}));
  c->Properties()->Items()->Items(0)->SetDescription("A description far wider than the editor");
  c->SetFocus();
  Pump();
  c->DropDown();
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  // Read while the pop-up is still open, before CloseUp ends it.
  const int width = c->PopupWindow()->Width();
  c->CloseUp(false);
  Pump();
  TcxCanvas* screen = GetScreenCanvas();
  screen->SetFont(c->GetStyle()->GetResolvedFont());
  // The text is measured in the editor's own resolved font. To it are added the 12 pixels of one
  // image and 8 more as the least room around them.
  EXPECT_GE(width, screen->GetTextWidth("A description far wider than the editor") + 12 + 8);
}

TEST_F(ImageComboBox, MultiLineItemsWrapInTheWidthTheScrollBarLeaves) {
  auto* c = AddEdit<TcxImageComboBox>(form, 20, 20, 150, 24);
  c->GetStyle()->LookAndFeel()->SetKind(lfStandard);
  c->Properties()->SetMultiLineText(true);
  // Two rows for four items force a scroll bar, and the sizeable pop-up supplies the grip that
  // dragGrip pulls.
  c->Properties()->SetDropDownRows(2);
  c->Properties()->SetDropDownSizeable(true);
  for (const char* text : {"one two three four five six seven eight nine ten eleven twelve",
                           "a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h",
                           "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu", "short"})
    c->Properties()->Items()->Add()->SetDescription(text);
  c->SetFocus();
  Pump();
  c->DropDown();
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  auto* list = dynamic_cast<TcxImageComboBoxListBox*>(c->GetLookupData()->List());
  ASSERT_NE(list, nullptr);
  // The height of item i's text wrapped in a list of the given client width.
  auto wrapped = [&](int i, int clientWidth) {
    const AnsiString text = c->Properties()->Items()->Items(i)->Description();
    // The text gets 2 pixels less than the client width, and the result 2 more than the text's
    // height. DT_CALCRECT draws nothing: with DT_WORDBREAK it keeps the width and moves Bottom
    // down to fit the lines.
    RECT r = TRect(0, 0, clientWidth - 2, 0);
    list->Canvas()->SetFont(list->Font());
    DrawTextA(list->Canvas()->Handle(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    return r.Bottom - r.Top + 2;
  };
  auto heights = [&] {
    std::vector<int> h;
    // Asks the list box for the height it holds for each item, so heights left over from an
    // earlier width show up against the freshly measured ones.
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<int>(list->Perform(LB_GETITEMHEIGHT, i, 0)));
    return h;
  };
  auto expected = [&](int clientWidth) {
    std::vector<int> h;
    for (int i = 0; i < 4; ++i) h.push_back(wrapped(i, clientWidth));
    return h;
  };
  // More items than rows: the bar shows and the texts wrap in what it leaves.
  const int narrow = list->ClientWidth();
  ASSERT_LT(narrow, list->Width());
  // If both widths wrapped every text alike, the height checks below would pass even without a new
  // measurement.
  ASSERT_NE(expected(narrow), expected(list->Width())) << "the bar's width must change a wrap";
  EXPECT_EQ(heights(), expected(narrow));
  // Sized by its grip tall enough for every item, the list loses the bar: before, the
  // items kept the heights of the narrower width and showed gaps.
  TcxCustomEditPopupWindow* popup = c->PopupWindow();
  auto dragGrip = [&](int dy) {
    // The grip is looked up anew for each drag because the previous one moved it. A dy of 300 goes
    // through 150 first, so the pop-up sees a move on the way as well as the final one.
    const TRect grip = popup->GetViewInfo()->SizeGripRect;
    const TPoint g = popup->ClientToScreen(TPoint((grip.Left + grip.Right) / 2, (grip.Top + grip.Bottom) / 2));
    MoveTo(g);
    Press();
    MoveTo(TPoint(g.X, g.Y + dy / 2));
    MoveTo(TPoint(g.X, g.Y + dy));
    Release();
  };
  dragGrip(300);
  ASSERT_EQ(list->ClientWidth(), list->Width()) << "the bar went";
  EXPECT_EQ(heights(), expected(list->Width()));
  // Sized back, the bar comes again and the texts wrap narrower once more.
  dragGrip(-list->Height() / 2);
  ASSERT_LT(list->ClientWidth(), list->Width()) << "the bar came";
  EXPECT_EQ(heights(), expected(list->ClientWidth()));
  c->CloseUp(false);
  Pump();
}

TEST_F(ImageComboBox, RegisteredAtStartUp) {
  // The test registers nothing itself. An index of 0 or more means the class was already in the
  // registry.
  EXPECT_GE(GetEditPropertiesRegistry()->IndexOfClass(TcxImageComboBoxProperties::StaticClass()), 0);
}

}  // namespace

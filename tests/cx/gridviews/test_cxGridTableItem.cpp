// Table items: identity, widths, captions, stored layout, options, styles and the editor
// properties through which cells are shown and measured.
#include "cx/editors/popup/cxRadioGroup.h"
#include "tests/cx/gridviews/tableview_fixture.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {

using TableItem = TTableViewTest;

TEST_F(TableItem, OutsideAViewAnItemHasNoBindingAndTheDefaultWidth) {
  // The item gets an owner but no view, so everything that comes from the view has to answer with
  // a fallback: no binding, index -1 and not visible.
  auto* item = new TTestItem(owner);
  EXPECT_EQ(item->DataBinding(), nullptr);
  EXPECT_EQ(item->Index(), -1);
  EXPECT_FALSE(item->Visible());
  EXPECT_EQ(item->MinWidth(), 20);
  // Was a nil dereference: the default width came from a binding that does not exist yet.
  EXPECT_EQ(item->Width(), 64);
  // Joining the view is what creates the data binding and makes the item visible. The width must
  // stay the same across that step.
  item->SetParentComponent(view);
  EXPECT_NE(item->DataBinding(), nullptr);
  EXPECT_TRUE(item->Visible());
  EXPECT_EQ(item->Width(), 64);
}

TEST_F(TableItem, WidthStaysAtLeastTheMinimum) {
  name = view->Add("Name");
  struct Case {
    int minWidth, width, expected;
  };
  // The cases cover a width below the minimum (10 becomes 20), a width above it (50 stays) and a
  // negative width with a zero minimum (-5 becomes 0).
  for (const Case& c : {Case{20, 10, 20}, Case{20, 50, 50}, Case{0, -5, 0}}) {
    // The minimum goes first, so the width is checked against this case's minimum and not the one
    // left by the previous case.
    name->SetMinWidth(c.minWidth);
    name->SetWidth(c.width);
    EXPECT_EQ(name->Width(), c.expected) << c.minWidth << " " << c.width;
  }
  name->SetWidth(30);
  // Raising the minimum above the current width must lift the width with it, here from 30 to 80,
  // without another SetWidth.
  name->SetMinWidth(80);
  EXPECT_EQ(name->Width(), 80);
  // A negative minimum is held at 0.
  name->SetMinWidth(-3);
  EXPECT_EQ(name->MinWidth(), 0);
}

TEST_F(TableItem, CaptionIsAssignedOnlyByAChange) {
  name = view->Add("");
  EXPECT_FALSE(name->IsCaptionAssigned());  // "" is the default caption
  name->SetCaption("Name");
  EXPECT_TRUE(name->IsCaptionAssigned());
  // Whether a caption is assigned is a state of its own and not a comparison with the default
  // text. Going from Name back to an empty caption is a change, so it stays assigned until
  // RestoreDefaults clears it.
  name->SetCaption("");
  EXPECT_TRUE(name->IsCaptionAssigned());
  EXPECT_EQ(name->Caption(), "");
  name->RestoreDefaults();
  EXPECT_FALSE(name->IsCaptionAssigned());
}

TEST_F(TableItem, TheOnlyVisibleItemCannotHide) {
  name = view->Add("Name");
  EXPECT_FALSE(name->CanHide());
  // With a second visible item the view would not be left empty, so the first one may hide.
  city = view->Add("City");
  EXPECT_TRUE(name->CanHide());
  // Hiding also depends on the view allowing items to be moved: the answer turns false although
  // two items are visible.
  view->OptionsCustomize()->SetAllowItemMoving(false);
  EXPECT_FALSE(name->CanHide());
}

TEST_F(TableItem, CapabilitiesNeedTheEditorTheViewAndTheItem) {
  name = view->Add("Name");
  EXPECT_TRUE(name->CanSort());
  EXPECT_TRUE(name->CanGroup());
  EXPECT_TRUE(name->CanFilter(true));
  // Each case pairs a switch with the capability it governs. The lambda asks the item afresh on
  // each call, so one case can check the answer with the switch off and on.
  struct Case {
    const char* what;
    std::function<void(bool)> set;
    std::function<bool()> can;
  };
  const Case cases[] = {
      {"view sorting", [&](bool v) { view->OptionsCustomize()->SetAllowItemSorting(v); },
       [&] { return name->CanSort(); }},
      {"item sorting", [&](bool v) { name->Options()->SetAllowSorting(v); }, [&] { return name->CanSort(); }},
      {"view grouping", [&](bool v) { view->OptionsCustomize()->SetAllowItemGrouping(v); },
       [&] { return name->CanGroup(); }},
      {"item filtering", [&](bool v) { name->Options()->SetFiltering(v); }, [&] { return name->CanFilter(false); }},
      {"view filtering", [&](bool v) { view->OptionsCustomize()->SetAllowItemFiltering(v); },
       [&] { return name->CanFilter(true); }},
  };
  for (const Case& c : cases) {
    c.set(false);
    EXPECT_FALSE(c.can()) << c.what;
    // Switching back on restores the state for the next case, so a failure points at one switch.
    c.set(true);
    EXPECT_TRUE(c.can()) << c.what;
  }
  // Filtering off takes the item out of the view's filterable items.
  name->Options()->SetFiltering(false);
  // The view has one item, so taking it out leaves a count of 0.
  EXPECT_EQ(view->GetFilterableItemCount(), 0);
}

// A radio group column answered no feature: it could not be filtered, sorted or grouped.
TEST_F(TableItem, ARadioGroupColumnFiltersSortsGroupsAndMeasures) {
  name = view->Add("Relation");
  // Choosing the class creates the item's own properties object of that class, which is what the
  // cast on the next line relies on.
  name->SetPropertiesClass(TcxRadioGroupProperties::StaticClass());
  auto* radio = static_cast<TcxRadioGroupProperties*>(name->Properties());
  ASSERT_NE(radio, nullptr);
  // The captions are what the cells display, while the data holds values, which is why sorting by
  // display text matters for this editor.
  for (const char* caption : {"同事", "家人"}) radio->Items()->Add()->SetCaption(caption);
  EXPECT_TRUE(name->CanFilter(true));
  EXPECT_TRUE(name->CanSort());
  EXPECT_TRUE(name->CanGroup());
  EXPECT_TRUE(name->SupportsFeature2()) << "its cells are measured through the editor";
  EXPECT_TRUE(name->IsSortedByDisplayText(true)) << "sorted by caption, not by value";
  EXPECT_EQ(view->GetFilterableItemCount(), 1);
}

TEST_F(TableItem, FocusingOffPassesTheFocusOn) {
  name = view->Add("Name");
  city = view->Add("City");
  view->GetTableController()->SetFocusedItem(name);
  // Taking away the focused item's right to focus must not leave the focus on it. It moves to
  // city, and once city is closed as well no item is left and the focused item is null.
  name->Options()->SetFocusing(false);
  EXPECT_EQ(view->GetTableController()->FocusedItem(), city);
  city->Options()->SetFocusing(false);
  EXPECT_EQ(view->GetTableController()->FocusedItem(), nullptr);
}

TEST_F(TableItem, EditingOffClosesTheEditor) {
  name = view->Add("Name");
  // A record has to exist and be focused, and the view has to be hosted, before the item can be
  // put into editing.
  view->DataController()->SetRecordCount(1);
  view->DataController()->ChangeFocusedRowIndex(0);
  Host(view);
  name->SetEditing(true);
  ASSERT_TRUE(name->IsEditing());
  name->Options()->SetEditing(false);
  EXPECT_FALSE(name->IsEditing());
}

TEST_F(TableItem, OptionsAssignFromItemOptionsOnly) {
  name = view->Add("Name");
  city = view->Add("City");
  city->Options()->SetIncSearch(false);
  city->Options()->SetSortByDisplayText(2);
  // The copy is one-way and takes the values as they are, so both settings changed on city must
  // show up on name.
  name->Options()->Assign(city->Options());
  EXPECT_FALSE(name->Options()->IncSearch());
  EXPECT_EQ(name->Options()->SortByDisplayText(), 2);
  TcxCustomGridTableItemCustomOptions bare(name);
  // Options of the base class accept a source of a derived class and take what they know.
  EXPECT_NO_THROW(bare.Assign(city->Options()));
  // Filtering settings are no item options, so the assignment must throw instead of passing
  // silently.
  EXPECT_ANY_THROW(name->Options()->Assign(view->Filtering()));
}

TEST_F(TableItem, ContentParamsComeFromTheEventTheItemStyleThenTheView) {
  name = view->Add("Name");
  view->DataController()->SetRecordCount(2);
  TcxCustomGridRecord* row0 = view->GetTableViewData()->GetRecord(0);
  // Three styles with three different colours, so the resulting colour tells which source supplied
  // it.
  TOwned<TcxStyle> own(new TcxStyle(nullptr)), odd(new TcxStyle(nullptr)), picked(new TcxStyle(nullptr));
  own->SetColor(clRed);
  odd->SetColor(clYellow);
  picked->SetColor(clLime);
  TcxViewParameters p;
  name->Styles()->GetContentParams(row0, p);
  // With no style set anywhere the colour comes from the standard painter.
  EXPECT_EQ(p.Color, TcxStandardLookAndFeelPainter::Class()->DefaultContentColor());
  view->TableStyles()->SetContentOdd(odd.get());
  // Record 1 has an odd index, so the view's odd style applies to it; record 0 would not show it.
  name->Styles()->GetContentParams(view->GetTableViewData()->GetRecord(1), p);
  EXPECT_EQ(p.Color, clYellow);
  name->Styles()->SetContent(own.get());
  name->Styles()->GetContentParams(row0, p);
  EXPECT_EQ(p.Color, clRed);
  struct Handler : TObject {
    TcxStyle* style = nullptr;
    void Get(TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem*, TcxStyle*& AStyle) {
      AStyle = style;
    }
  } handler;
  // The style is handed to the handler through a member, since the event has a fixed signature and
  // returns its choice through AStyle.
  handler.style = picked.get();
  name->Styles()->SetOnGetContentStyle(TcxGridGetCellStyleEvent(&handler, &Handler::Get));
  name->Styles()->GetContentParams(row0, p);
  EXPECT_EQ(p.Color, clLime);
  // No record: the event is not asked.
  name->Styles()->GetContentParams(nullptr, p);
  // Without a record the next source in line answers, the item's own style, so the colour is red
  // again and not the lime of the handler.
  EXPECT_EQ(p.Color, clRed);
}

// ---------------------------------------------------------------------------------
// Stored layout of an item

TEST_F(TableItem, StoredPropertiesNamesAndValues) {
  name = view->Add("Name");
  city = view->Add("City");
  view->DataController()->SetRecordCount(1);
  // City becomes the first and sole sorted item, so its sort index is 0 although its position is
  // 1. The two numbers differ, which keeps them from being mixed up unnoticed.
  city->SetSortOrder(soDescending);
  TOwned<TStringList> names(new TStringList);
  city->GetProperties(names.get());
  // The order of the names is part of the expectation, and a string list's text ends each line,
  // the last one included, with a line break.
  EXPECT_EQ(names->Text(), "AlignmentHorz\r\nIndex\r\nVisible\r\nSortOrder\r\nSortIndex\r\n");
  Variant v;
  city->GetPropertyValue("Index", v);
  EXPECT_EQ(v.AsInteger(), 1);
  city->GetPropertyValue("SortOrder", v);
  EXPECT_EQ(v.AsInteger(), soDescending);
  city->GetPropertyValue("SortIndex", v);
  EXPECT_EQ(v.AsInteger(), 0);
  // Named by ID when the view has a storing name.
  EXPECT_EQ(city->GetObjectName(), city->Name());
  view->SetStoringName("Contacts");
  EXPECT_EQ(city->GetObjectName(), "1");
}

TEST_F(TableItem, DamagedStoredValuesAreRefusedAndChangeNothing) {
  name = view->Add("Name");
  city = view->Add("City");
  struct Case {
    const char* name;
    Variant value;
  };
  // Stored values can be damaged, so each of these lies outside what its property takes:
  // TAlignment has three members and 200 is none of them, and the word maybe is no boolean.
  const Case cases[] = {{"SortOrder", Variant(7)},
                        {"AlignmentHorz", Variant(200)},
                        {"SortIndex", Variant(-9)},
                        {"Visible", Variant("maybe")}};
  for (const Case& c : cases) {
    EXPECT_ANY_THROW(city->SetPropertyValue(c.name, c.value)) << c.name;
  }
  EXPECT_EQ(city->SortOrder(), soNone);
  // A valid alignment would give the item its own properties, so a refused one must fail before
  // they are created.
  EXPECT_EQ(city->Properties(), nullptr);
  EXPECT_TRUE(city->Visible());
}

TEST_F(TableItem, AlignmentFromStorageGivesOwnPropertiesAndLeavesTheDefaultEditorAlone) {
  name = view->Add("Name");
  // At first the item shares the default editor's properties object. Writing the alignment there
  // would realign every other item that uses the same editor.
  ASSERT_EQ(name->GetProperties(), textItem->Properties());
  name->SetPropertyValue("AlignmentHorz", Variant(static_cast<Byte>(taRightJustify)));
  ASSERT_NE(name->Properties(), nullptr);
  // The new properties are of the same class as the default editor's, so the cells keep their
  // editor and differ only in alignment.
  EXPECT_TRUE(Is<TTextProperties>(name->Properties()));
  EXPECT_EQ(name->GetProperties(), name->Properties());
  EXPECT_EQ(name->Properties()->Alignment()->Horz(), taRightJustify);
  EXPECT_NE(textItem->Properties()->Alignment()->Horz(), taRightJustify);
}

TEST_F(TableItem, SortOrderWithItsCurrentValueStillReachesTheData) {
  name = view->Add("Name");
  view->DataController()->SetRecordCount(3);
  // The values are c, b and a, so ascending order reverses them.
  for (int i = 0; i < 3; ++i) view->DataController()->SetValue(i, 0, Variant(AnsiString(1, char('c' - i))));
  name->SetSortOrder(soAscending);
  view->DataController()->SetValue(0, 0, Variant("z"));
  name->SetSortOrder(soAscending);  // sorts again
  // Ascending order of a, b and z puts z in the last row, index 2.
  EXPECT_EQ(view->GetTableViewData()->GetRecord(2)->GetDisplayText(0), "z");
}

// ---------------------------------------------------------------------------------
// Editor properties

TEST_F(TableItem, EffectivePropertiesFollowTheRepositoryItemOwnPropertiesAndTheValueType) {
  name = view->Add("Name");
  EXPECT_EQ(name->GetProperties(), textItem->Properties());
  EXPECT_EQ(name->DefaultRepositoryItem(), textItem);
  // The default editor is chosen by value type, so changing the type to integer switches the item
  // to the number editor as long as nothing more specific is set.
  name->DataBinding()->SetValueTypeClass(TcxIntegerValueType::Class());
  EXPECT_EQ(name->GetProperties(), numberItem->Properties());

  name->SetPropertiesClass(TTextProperties::StaticClass());
  EXPECT_EQ(name->GetProperties(), name->Properties());
  auto* repo = new TTextRepositoryItem(owner);
  // A repository item outranks the item's own properties without discarding them: once it is
  // removed the same own properties are in force again.
  name->SetRepositoryItem(repo);
  EXPECT_EQ(name->GetProperties(), repo->Properties());
  name->SetRepositoryItem(nullptr);
  EXPECT_EQ(name->GetProperties(), name->Properties());

  name->SetRepositoryItem(repo);
  // Freeing the repository item must clear the item's reference to it; otherwise the effective
  // properties would be read through a dangling pointer.
  repo->Free();
  EXPECT_EQ(name->RepositoryItem(), nullptr);
  EXPECT_EQ(name->GetProperties(), name->Properties());
}

TEST_F(TableItem, LosingTheDefaultEditorLooksTheDefaultUpAgain) {
  name = view->Add("Name");
  ASSERT_EQ(name->DefaultRepositoryItem(), textItem);
  auto* fallback = new TTextRepositoryItem(owner);
  // The replacement is registered for the same value type before the current default is freed, so
  // the new lookup has something to find.
  GetEditDataRegisteredRepositoryItems()->RegisterItemByValueType(TcxStringValueType::Class(), -2, fallback);
  textItem->Free();
  // The fixture's pointer is cleared because the object it named no longer exists.
  textItem = nullptr;
  EXPECT_EQ(name->DefaultRepositoryItem(), fallback);
  EXPECT_EQ(name->GetProperties(), fallback->Properties());
}

TEST_F(TableItem, UnregisteredPropertiesClassNameGivesNoOwnProperties) {
  name = view->Add("Name");
  name->SetPropertiesClassName("TNoSuchProperties");
  // An unknown class name does not throw. It leaves the properties null, and the name reads back
  // empty instead of repeating the unknown text.
  EXPECT_EQ(name->Properties(), nullptr);
  EXPECT_EQ(name->PropertiesClassName(), "");
}

TEST_F(TableItem, SortByDisplayTextFollowsTheOptionThenTheHandlerThenTheEditor) {
  name = view->Add("Name");
  EXPECT_FALSE(name->IsSortedByDisplayText(true));
  struct Handler : TObject {
    // The body is empty on purpose: having a handler at all is enough to sort by display text,
    // whatever it writes.
    void Text(TcxCustomGridTableItem*, int, AnsiString&) {}
  } handler;
  name->SetOnGetDataText(TcxGridGetDataTextEvent(&handler, &Handler::Text));
  EXPECT_TRUE(name->IsSortedByDisplayText(false));
  // Setting 2 turns sorting by display text off although a handler is attached; setting 1 below
  // turns it on although the handler is gone. The option is therefore looked at first.
  name->Options()->SetSortByDisplayText(2);
  EXPECT_FALSE(name->IsSortedByDisplayText(true));
  name->Options()->SetSortByDisplayText(1);
  name->SetOnGetDataText(TcxGridGetDataTextEvent());
  EXPECT_TRUE(name->IsSortedByDisplayText(false));
}

TEST_F(TableItem, BestFitMeasuresEveryRowAndKeepsToTheCap) {
  name = view->Add("Name");
  view->DataController()->SetRecordCount(3);
  view->DataController()->SetValue(0, 0, Variant("a"));
  // The longest text stands in the middle row, so measuring just the first or the last row would
  // miss it.
  view->DataController()->SetValue(1, 0, Variant("a much longer text than the others"));
  view->DataController()->SetValue(2, 0, Variant("ab"));
  TcxCanvas* canvas = view->Painter()->GetCanvas();
  canvas->SetFont(view->TableStyles()->GetGridView()->Painter()->GetCanvas()->Font());
  const int fit = name->GetBestFitWidth();
  // The fit has to be wider than the bare text, since a cell needs some room around it.
  EXPECT_GT(fit, canvas->GetTextWidth("a much longer text than the others"));
  // Only the first row counted: a narrower fit.
  view->TableOptionsBehavior()->SetBestFitMaxRecordCount(1);
  EXPECT_LT(name->GetBestFitWidth(), fit);
  // Zero lifts the limit on measured rows, so the fit is the full one again before the width cap
  // is tried.
  view->TableOptionsBehavior()->SetBestFitMaxRecordCount(0);
  name->SetBestFitMaxWidth(100);
  name->ApplyBestFit();
  // The smaller of the two wins: a fit of 230 is cut to 100, while a fit of 80 would stay.
  EXPECT_EQ(name->Width(), std::min(fit, 100));
}

}  // namespace

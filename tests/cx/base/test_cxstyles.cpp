// Styles, styles objects, style sheets and the repository: values resolved through the
// sheet chain, notices with element indexes, sheets that are refused, view parameters
// with their defaults, and styles kept in form resources.
#include "cx/base/cxStyles.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/vcl/controls.h"
#include "tests/support/gui/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A view's styles: remembers each notice and gives defaults per element.
class TTestStyles : public TcxStyles {
  BRI_CLASS(TTestStyles, TcxStyles)
 public:
  explicit TTestStyles(TPersistent* AOwner) : TcxStyles(AOwner) {}
  // Element indexes in the order the notices arrived. Tests clear it before the step they measure,
  // so what it then holds comes from that step alone.
  std::vector<int> Notices;
  // Borrowed, not owned: the test that sets it holds the font. Null means the defaults carry no
  // font.
  TFont* DefaultFont = nullptr;
  // Counts the requests for defaults, so a test can tell an element resolved from styles alone
  // from one that fell through to the defaults.
  int DefaultAsks = 0;
  using TcxStyles::SetUsesStyleBitmaps;

 protected:
  void StyleChanged(int AIndex) override { Notices.push_back(AIndex); }
  // The base runs first and the colours and font are then overwritten, so the bitmap stays as the
  // base left it.
  void GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams) override {
    TcxStyles::GetDefaultViewParams(AIndex, AData, AParams);
    ++DefaultAsks;
    AParams.Color = clWindow;
    AParams.TextColor = clWindowText;
    AParams.Font = DefaultFont;
  }
};

// Names TTestStyles as its contents' class, the class of the fixture's own styles object, which is
// what lets SetStyleSheet accept it.
class TTestStyleSheet : public TcxCustomStyleSheet {
  BRI_CLASS(TTestStyleSheet, TcxCustomStyleSheet)
 public:
  explicit TTestStyleSheet(TComponent* AOwner) : TcxCustomStyleSheet(AOwner) {}
  TClass GetStylesType() override { return TTestStyles::StaticClass(); }
  // The cast is unchecked: it relies on Styles() being an object of the class that GetStylesType
  // names.
  TTestStyles* TestStyles() { return static_cast<TTestStyles*>(Styles()); }
};

// Names plain TcxStyles instead of TTestStyles, which is the mismatch the refusal test needs.
class TOtherStyleSheet : public TcxCustomStyleSheet {
  BRI_CLASS(TOtherStyleSheet, TcxCustomStyleSheet)
 public:
  explicit TOtherStyleSheet(TComponent* AOwner) : TcxCustomStyleSheet(AOwner) {}
  TClass GetStylesType() override { return TcxStyles::StaticClass(); }
};

// A repository with styles, and a view that owns its styles object.
struct Fixture {
  // Root owner of the repository and the view, which is why those two are raw pointers that the
  // fixture does not free itself.
  TOwned<TComponent> form{new TComponent(nullptr)};
  TcxStyleRepository* repo = new TcxStyleRepository(form.get());
  // Without an argument the style gets clDefault, which counts as no colour assigned, so such a
  // style adds no colour to a lookup.
  TcxStyle* NewStyle(TColor color = clDefault) {
    auto* s = static_cast<TcxStyle*>(repo->NewStyle(TcxStyle::StaticClass()));
    s->SetColor(color);
    return s;
  }
  TTestStyleSheet* NewSheet() {
    return static_cast<TTestStyleSheet*>(repo->NewStyleSheet(TTestStyleSheet::StaticClass()));
  }
  TComponent* view = new TComponent(form.get());
  // Declared last and so destroyed first, while the styles and sheets it may still be attached to
  // exist. Moving it above form would reverse that.
  TOwned<TTestStyles> styles{new TTestStyles(view)};
};

TEST(Styles, SettingAnElementNotifiesOnceAndNilRemovesItsRecord) {
  Fixture f;
  TcxStyle* s = f.NewStyle(clRed);
  f.styles->SetValue(5, s);
  // The same pointer again must add neither a notice nor a second listener, so Notices stays {5}
  // and the listener count stays 1.
  f.styles->SetValue(5, s);
  EXPECT_EQ(f.styles->Notices, std::vector<int>{5});
  EXPECT_EQ(s->ListenerCount(), 1);
  // Clearing the element is a change of its own, hence the second 5. The record goes and the
  // styles object stops listening to s.
  f.styles->SetValue(5, nullptr);
  EXPECT_EQ(f.styles->Notices, (std::vector<int>{5, 5}));
  EXPECT_EQ(f.styles->GetItemCount(), 0);
  EXPECT_EQ(s->ListenerCount(), 0);
  f.styles->SetValue(7, nullptr);  // no record, no style: nothing
  EXPECT_EQ(f.styles->Notices.size(), 2u);
}

TEST(Styles, ValuesStaySortedByElementIndex) {
  Fixture f;
  TcxStyle* s = f.NewStyle();
  // Written out of order on purpose, so the sorted result has to come from where each record is
  // inserted.
  for (int i : {9, 2, 30, 5, 0}) f.styles->SetValue(i, s);
  std::vector<int> order;
  for (int i = 0; i < f.styles->GetItemCount(); ++i) order.push_back(f.styles->GetItem(i).Index);
  EXPECT_EQ(order, (std::vector<int>{0, 2, 5, 9, 30}));
  int position = -1;
  // The records are 0, 2, 5, 9, 30. Three of them lie below 6, so a miss reports position 3, the
  // slot now held by 9, and an insertion there keeps the order.
  EXPECT_FALSE(f.styles->FindValueIndex(6, position));
  EXPECT_EQ(position, 3) << "where a record for 6 belongs";
  EXPECT_TRUE(f.styles->FindValueIndex(30, position));
  EXPECT_EQ(position, 4);
}

TEST(Styles, AStyleChangeReachesEveryElementThatHoldsIt) {
  Fixture f;
  TcxStyle* s = f.NewStyle();
  TcxStyle* other = f.NewStyle();
  f.styles->SetValue(1, s);
  f.styles->SetValue(4, other);
  f.styles->SetValue(6, s);
  f.styles->Notices.clear();
  // Elements 1 and 6 hold s and element 4 holds the other style, so one change of s gives two
  // notices, in index order.
  s->SetTextColor(clBlue);
  EXPECT_EQ(f.styles->Notices, (std::vector<int>{1, 6}));
  f.styles->Notices.clear();
  s->SetTextColor(clBlue);  // unchanged
  // The font is changed through its own object and not through a setter of the style, and it still
  // has to reach the elements. The unchanged colour above adds nothing, so the two notices are the
  // font's.
  s->Font()->SetSize(20);
  EXPECT_EQ(f.styles->Notices, (std::vector<int>{1, 6}));
}

TEST(Styles, FreeingAStyleRemovesItFromEveryStylesObjectThatUsesIt) {
  Fixture f;
  TOwned<TTestStyles> second(new TTestStyles(f.view));
  TcxStyle* s = f.NewStyle(clRed);
  f.styles->SetValue(3, s);
  second->SetValue(8, s);
  f.styles->Notices.clear();
  second->Notices.clear();
  // The style is freed while two styles objects still point at it. Each must drop its record and
  // report the element that held it, 3 in one and 8 in the other, or GetValue would return a
  // dangling pointer.
  s->Free();
  EXPECT_EQ(f.styles->Notices, std::vector<int>{3});
  EXPECT_EQ(second->Notices, std::vector<int>{8});
  EXPECT_EQ(f.styles->GetValue(3), nullptr);
  EXPECT_EQ(f.repo->StyleCount(), 0) << "the style left its repository";
}

TEST(Styles, AssignedValuesFollowTheWrites) {
  Fixture f;
  TcxStyle* s = f.NewStyle(clRed);
  EXPECT_TRUE(s->AssignedValues().Contains(svColor));
  s->SetColor(clDefault);
  EXPECT_FALSE(s->AssignedValues().Contains(svColor)) << "clDefault is no colour of its own";
  // The bitmap counts as assigned by its contents: 4 by 4 sets svBitmap, and going back to 0 by 0
  // takes it out again.
  s->Bitmap()->SetSize(4, 4);
  EXPECT_TRUE(s->AssignedValues().Contains(svBitmap));
  s->Bitmap()->SetSize(0, 0);
  EXPECT_FALSE(s->AssignedValues().Contains(svBitmap));
  s->Font()->SetName("Arial");
  EXPECT_TRUE(IsStyleValueAssigned(s, svFont));
  // A null style is valid input here and answers false, so callers can pass an element's style
  // without testing it first.
  EXPECT_FALSE(IsStyleValueAssigned(nullptr, svFont));

  TcxStyle* copy = f.NewStyle();
  s->SetTextColor(clGreen);
  // By now the colour and the bitmap of s have been taken back, while its font and text colour
  // have been written. The copy must end with that same set, although copying a value can itself
  // mark it as assigned.
  copy->Assign(s);
  EXPECT_EQ(copy->AssignedValues(), s->AssignedValues()) << "the source's set, whatever the writes did";
  EXPECT_EQ(copy->TextColor(), clGreen);
  // Restoring empties the set and resets the values too: the green text colour becomes clDefault.
  copy->RestoreDefaults();
  EXPECT_TRUE(copy->AssignedValues().Empty());
  EXPECT_EQ(copy->TextColor(), clDefault);
}

// ---------------------------------------------------------------------------------
// Style sheets

TEST(StyleSheets, AnElementWithoutItsOwnStyleFallsBackToTheSheetChain) {
  Fixture f;
  TcxStyle* fromSheet = f.NewStyle(clRed);
  TcxStyle* fromDeeper = f.NewStyle(clBlue);
  TcxStyle* own = f.NewStyle(clGreen);
  TTestStyleSheet* sheet = f.NewSheet();
  TTestStyleSheet* deeper = f.NewSheet();
  sheet->Styles()->SetValue(5, fromSheet);
  deeper->Styles()->SetValue(5, fromDeeper);
  deeper->Styles()->SetValue(9, fromDeeper);
  // Links the sheets, so a lookup goes from the element's own record to sheet and then to deeper.
  // Element 5 stops at sheet, 9 is found in deeper, and 1 is found nowhere and gives null.
  sheet->Styles()->SetStyleSheet(deeper);

  f.styles->SetStyleSheet(sheet);
  EXPECT_EQ(f.styles->GetValue(5), fromSheet);
  EXPECT_EQ(f.styles->GetValue(9), fromDeeper) << "through the chain";
  EXPECT_EQ(f.styles->GetValue(1), nullptr);
  f.styles->SetValue(5, own);
  EXPECT_EQ(f.styles->GetValue(5), own);
  // Setting what the sheet already answers changes nothing.
  f.styles->Notices.clear();
  f.styles->SetValue(9, fromDeeper);
  EXPECT_TRUE(f.styles->Notices.empty());
  // The one record is element 5. Had 9 been stored as well, the count would be 2 and a later
  // change of element 9 in the sheets would be hidden by the stored copy.
  EXPECT_EQ(f.styles->GetItemCount(), 1);

  TcxViewParameters p;
  // No explicit style is given, so the colour comes from the element's resolved style, here two
  // sheets away.
  f.styles->GetViewParams(9, nullptr, nullptr, p);
  EXPECT_EQ(p.Color, clBlue);
}

TEST(StyleSheets, WhileTheOwnerIsWrittenOnlyOwnValuesCount) {
  Fixture f;
  TcxStyle* s = f.NewStyle(clRed);
  TTestStyleSheet* sheet = f.NewSheet();
  sheet->Styles()->SetValue(5, s);
  f.styles->SetStyleSheet(sheet);
  // The view owns the styles object, and its writing state cuts GetValue off from the sheet.
  // Otherwise saving the view would turn inherited styles into its own.
  f.view->SetState(csWriting, true);
  EXPECT_EQ(f.styles->GetValue(5), nullptr) << "inherited values are never stored";
  // The sheet stayed attached throughout, so the inherited style is back as soon as the state is
  // cleared.
  f.view->SetState(csWriting, false);
  EXPECT_EQ(f.styles->GetValue(5), s);
}

TEST(StyleSheets, ChangesInASheetReachItsUsersAndAttachingNotifiesItsIndexes) {
  Fixture f;
  TcxStyle* s = f.NewStyle(clRed);
  TTestStyleSheet* sheet = f.NewSheet();
  TTestStyleSheet* deeper = f.NewSheet();
  deeper->Styles()->SetValue(2, s);
  sheet->Styles()->SetValue(7, s);
  sheet->Styles()->SetStyleSheet(deeper);
  // Attached after both sheets are filled, so the notices come from attaching alone: the nearer
  // sheet's 7 first, then 2 from the one behind it.
  f.styles->SetStyleSheet(sheet);
  // Each index of the sheet and of the sheets behind it, once.
  EXPECT_EQ(f.styles->Notices, (std::vector<int>{7, 2}));
  EXPECT_EQ(sheet->UserCount(), 1);

  f.styles->Notices.clear();
  // The deeper sheet took s first and the nearer one second. Telling from the last therefore gives
  // 7 before 2.
  s->SetColor(clBlue);
  // The style's own listeners are the two sheets' contents, told from the last; each
  // passes the notice to its users.
  EXPECT_EQ(f.styles->Notices, (std::vector<int>{7, 2}));
  f.styles->Notices.clear();
  // The new element sits two sheets away: deeper tells sheet, its user, and sheet tells f.styles.
  deeper->Styles()->SetValue(4, s);
  EXPECT_EQ(f.styles->Notices, std::vector<int>{4}) << "chains of sheets pass notices on";

  f.styles->Notices.clear();
  // Detaching takes away each inherited element, so each is reported: 7 from the nearer sheet,
  // then 2 and 4 in index order from the deeper one.
  f.styles->SetStyleSheet(nullptr);
  EXPECT_EQ(f.styles->Notices, (std::vector<int>{7, 2, 4}));
  EXPECT_EQ(sheet->UserCount(), 0);
}

TEST(StyleSheets, ASheetOfAnotherStylesClassOrOneThatLeadsBackIsRefused) {
  Fixture f;
  TOtherStyleSheet* other = static_cast<TOtherStyleSheet*>(f.repo->NewStyleSheet(TOtherStyleSheet::StaticClass()));
  // The refusal is quiet: nothing is thrown, and the link simply stays null.
  f.styles->SetStyleSheet(other);
  EXPECT_EQ(f.styles->StyleSheet(), nullptr) << "the sheet holds another styles class";

  TTestStyleSheet* a = f.NewSheet();
  TTestStyleSheet* b = f.NewSheet();
  a->Styles()->SetStyleSheet(b);
  // With a already falling back to b, this would make the ring a, b, a, and a lookup of an element
  // that neither sheet holds would never end.
  b->Styles()->SetStyleSheet(a);
  EXPECT_EQ(b->Styles()->StyleSheet(), nullptr) << "the chain would lead back to b";
  // A refused sheet does not clear the link: a keeps b, which it had before.
  a->Styles()->SetStyleSheet(a);
  EXPECT_EQ(a->Styles()->StyleSheet(), b) << "a sheet cannot fall back to itself";
}

TEST(StyleSheets, FreeingASheetDetachesItsUsers) {
  Fixture f;
  TcxStyle* s = f.NewStyle(clRed);
  TTestStyleSheet* sheet = f.NewSheet();
  sheet->Styles()->SetValue(3, s);
  TOwned<TTestStyles> second(new TTestStyles(f.view));
  f.styles->SetStyleSheet(sheet);
  second->SetStyleSheet(sheet);
  f.styles->Notices.clear();
  // Freed with two users attached. Both links must become null, and element 3, which the sheet had
  // answered, is reported as changed.
  sheet->Free();
  EXPECT_EQ(f.styles->StyleSheet(), nullptr);
  EXPECT_EQ(second->StyleSheet(), nullptr);
  EXPECT_EQ(f.styles->Notices, std::vector<int>{3});
  EXPECT_EQ(f.repo->StyleSheetCount(), 0);
  EXPECT_EQ(s->ListenerCount(), 0) << "the sheet's content let go of its style";
}

TEST(StyleSheets, ACaptionEqualToTheNameIsNotKept) {
  Fixture f;
  TTestStyleSheet* sheet = f.NewSheet();
  sheet->SetName("GridSheet");
  // With no caption set, the name is shown.
  EXPECT_EQ(sheet->Caption(), "GridSheet");
  sheet->SetCaption("Blue look");
  EXPECT_EQ(sheet->Caption(), "Blue look");
  // The comparison ignores case, so this text counts as the name and the caption is dropped.
  // Caption then answers with the name's own spelling, not the one passed in.
  sheet->SetCaption("gridSHEET");
  EXPECT_EQ(sheet->Caption(), "GridSheet");
  const TPropInfo* caption = GetPropInfo(sheet->ClassType(), "Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_FALSE(caption->Stored(sheet)) << "a caption equal to the name is not stored";
}

TEST(StyleSheets, FakeLinksShowTheOwnersOfStylesFromOtherModules) {
  Fixture f;
  TOwned<TComponent> module(new TComponent(nullptr));
  // Listed in the repository but owned by a component outside the form, which is what makes it a
  // style from another module.
  auto* foreign = static_cast<TcxStyle*>(f.repo->NewStyleOwnedBy(TcxStyle::StaticClass(), module.get()));
  TcxStyle* local = f.NewStyle();
  f.form->SetDesigning(true);
  TTestStyleSheet* sheet = f.NewSheet();
  sheet->Styles()->SetValue(1, local);
  sheet->Styles()->SetValue(2, foreign);
  // The local style belongs to the repository and needs no link. Only the foreign one does, so its
  // owner takes the first link and the second stays null.
  EXPECT_EQ(sheet->FakeComponentLink1(), module.get());
  EXPECT_EQ(sheet->FakeComponentLink2(), nullptr);
  // The links follow the contents: with the last foreign style gone, the first link is empty
  // again.
  sheet->Styles()->SetValue(2, nullptr);
  EXPECT_EQ(sheet->FakeComponentLink1(), nullptr);
  foreign->Free();
}

// ---------------------------------------------------------------------------------
// View parameters

TEST(ViewParams, AnExplicitStyleFirstThenTheElementsThenTheDefaults) {
  Fixture f;
  TOwned<TFont> defaultFont(new TFont);
  f.styles->DefaultFont = defaultFont.get();
  TcxStyle* element = f.NewStyle(clRed);
  element->Font()->SetSize(15);
  TcxStyle* given = f.NewStyle();
  given->SetTextColor(clBlue);
  f.styles->SetValue(2, element);

  TcxViewParameters p;
  // Each value is settled separately: the text colour comes from the given style, while the colour
  // and the font, which it lacks, come from the element's.
  f.styles->GetViewParams(2, nullptr, given, p);
  EXPECT_EQ(p.Color, clRed);
  EXPECT_EQ(p.Font, element->Font());
  EXPECT_EQ(p.TextColor, clBlue);
  // A missing bitmap does not count as a gap while bitmaps are off, or the defaults would have
  // been asked for here.
  EXPECT_EQ(p.Bitmap, nullptr);
  EXPECT_EQ(f.styles->DefaultAsks, 0) << "everything was there: no defaults asked";

  // Element 3 has no style, no sheet is attached and none is given, so all three values are the
  // defaults.
  f.styles->GetViewParams(3, nullptr, nullptr, p);
  EXPECT_EQ(p.Color, clWindow);
  EXPECT_EQ(p.TextColor, clWindowText);
  EXPECT_EQ(p.Font, defaultFont.get());

  // Bitmaps count only for views that draw them.
  element->Bitmap()->SetSize(8, 8);
  f.styles->GetViewParams(2, nullptr, given, p);
  EXPECT_EQ(p.Bitmap, nullptr);
  // The element's bitmap was assigned before the previous call, which still gave null. This switch
  // alone makes it appear.
  f.styles->SetUsesStyleBitmaps(true);
  f.styles->GetViewParams(2, nullptr, given, p);
  EXPECT_EQ(p.Bitmap, element->Bitmap());
  EXPECT_EQ(f.styles->GetStyleBitmap(2), element->Bitmap());
  EXPECT_EQ(f.styles->GetStyleBitmap(3), nullptr);
}

TEST(ViewParams, AControlFontChangeReachesTheElementsThatUseItAsTheirDefault) {
  Fixture f;
  TOwned<TFont> controlFont(new TFont), otherFont(new TFont);
  f.styles->DefaultFont = controlFont.get();
  TcxStyle* withFont = f.NewStyle();
  withFont->Font()->SetSize(30);
  f.styles->SetValue(1, withFont);
  TcxViewParameters p;
  f.styles->GetViewParams(3, nullptr, nullptr, p);  // elements 0..3 have been asked
  f.styles->Notices.clear();
  IcxFontChangeListener* listener = f.styles.get();
  // Elements 0 to 3 are checked against the changed font. Element 1 takes its font from its style
  // and is skipped, which leaves 0, 2 and 3.
  listener->ControlFontChanged(nullptr, controlFont.get());
  EXPECT_EQ(f.styles->Notices, (std::vector<int>{0, 2, 3})) << "element 1 has a font of its own";
  f.styles->Notices.clear();
  // No element has this font as its default, so none is told.
  listener->ControlFontChanged(nullptr, otherFont.get());
  EXPECT_TRUE(f.styles->Notices.empty());
}

// ---------------------------------------------------------------------------------
// Repository and form resources

TEST(Repository, MakesStylesAndSheetsAndFreesThemFromTheLast) {
  Fixture f;
  TcxStyle* a = f.NewStyle();
  TcxStyle* b = f.NewStyle();
  f.NewSheet();
  ASSERT_EQ(f.repo->StyleCount(), 2);
  EXPECT_EQ(f.repo->StyleAt(1), b);
  EXPECT_EQ(a->Owner(), f.repo) << "NewStyle: owned by the repository";
  EXPECT_EQ(a->GetParentComponent(), f.repo);
  f.repo->RegisterStyle(a);
  EXPECT_EQ(f.repo->StyleCount(), 2) << "registered once";
  // Leaving the list does not free the style: it is still used below and freed at the end of the
  // test.
  a->SetRepository(nullptr);
  EXPECT_EQ(f.repo->StyleCount(), 1);
  EXPECT_FALSE(a->HasParent());
  // The view is a plain component, not a repository, so it cannot become a style's parent.
  EXPECT_THROW(a->SetParentComponent(f.view), EInvalidCast);
  f.repo->FreeStyleSheets();
  EXPECT_EQ(f.repo->StyleSheetCount(), 0);
  a->Free();
}

// A root that stores its components without parents, as a data module does.
class TTestModule : public TComponent {
  BRI_CLASS(TTestModule, TComponent)
 public:
  explicit TTestModule(TComponent* AOwner) : TComponent(AOwner) {}
  // Components with a parent are skipped because the parent hands them out itself. Without the
  // test, a style owned by the root would be stored twice, once here and once inside its
  // repository.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent*) override {
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) Proc(Components(i));
  }
};

class StylesInForms : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    // The reader finds classes by name, so they are registered before any text is read. TcxStyle
    // is not listed because the units' start-up registers it.
    RegisterClasses({TcxStyleRepository::StaticClass(), TTestStyleSheet::StaticClass()});
    StartRegisteredUnits();
  }
  void TearDown() override {
    FinishRegisteredUnits();
    THeadlessTest::TearDown();
  }
};

TEST_F(StylesInForms, StylesAndSheetsAreKeptInsideTheirRepository) {
  TOwned<TTestModule> root(new TTestModule(nullptr));
  root->SetName("Module");
  auto* repo = new TcxStyleRepository(root.get());
  repo->SetName("Repo");
  // Owned by the root yet parented by the repository, the case that separates owner from parent
  // when the form is stored.
  auto* s = static_cast<TcxStyle*>(repo->NewStyleOwnedBy(TcxStyle::StaticClass(), root.get()));
  s->SetName("Red");
  s->SetColor(clRed);
  auto* sheet = static_cast<TTestStyleSheet*>(repo->NewStyleSheetOwnedBy(TTestStyleSheet::StaticClass(), root.get()));
  sheet->SetName("Sheet");
  sheet->SetCaption("Warm");
  sheet->TestStyles()->SetValue(4, s);
  const std::string text = WriteComponentToText(root.get());
  EXPECT_NE(text.find("BuiltIn = False"), std::string::npos) << text;
  // The one style has just its colour assigned, so the word must not appear anywhere in the text.
  EXPECT_EQ(text.find("TextColor"), std::string::npos) << "unassigned values are not stored";

  TOwned<TTestModule> copy(new TTestModule(nullptr));
  ReadComponentFromText(copy.get(), text, "styles");
  auto* repo2 = dynamic_cast<TcxStyleRepository*>(copy->FindComponent("Repo"));
  ASSERT_NE(repo2, nullptr);
  ASSERT_EQ(repo2->StyleCount(), 1) << "the style was read as the repository's child";
  auto* red = dynamic_cast<TcxStyle*>(repo2->StyleAt(0));
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->Color(), clRed);
  // The whole set is compared, so reading must not mark anything beyond the stored colour as
  // assigned.
  EXPECT_EQ(red->AssignedValues(), TcxStyleValues{svColor});
  ASSERT_EQ(repo2->StyleSheetCount(), 1);
  // The caption differs from the name "Sheet", so it was stored and comes back.
  EXPECT_EQ(repo2->StyleSheetAt(0)->Caption(), "Warm");
  EXPECT_FALSE(repo2->StyleSheetAt(0)->BuiltIn());
}

// ---------------------------------------------------------------------------------
// Start-up of the core and styles units

class CxStartUp : public testsupport::THeadlessTest {};

TEST_F(CxStartUp, TheLibraryJoinsTheVisualClassGroupAndRegistersTheStyleClass) {
  const std::vector<std::string> names = RegisteredUnitNames();
  // Gives a unit's position in the registered list; a name that is not there gives names.size(),
  // one past the last position.
  auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  ASSERT_LT(at("cxClasses"), at("cxStyles"));
  StartRegisteredUnits();
  // This fixture does not start the units in SetUp, so the test finishes them itself, through a
  // guard that runs however the scope is left.
  auto done = Finally([] { FinishRegisteredUnits(); });
  EXPECT_EQ(ClassGroupOf(TcxComponent::StaticClass()), ClassGroupOf(TCanvas::StaticClass()));
  EXPECT_EQ(ClassGroupOf(TcxStyleRepository::StaticClass()), TControl::StaticClass());
  EXPECT_EQ(ClassGroupOf(TcxCustomStyleSheet::StaticClass()), TControl::StaticClass());
  EXPECT_EQ(GetClass("TcxStyle"), TcxStyle::StaticClass());
}

}  // namespace

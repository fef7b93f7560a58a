// The hyperlink editor: the link text with its prefix, opened through the desktop by key,
// double click or single click (the opener observed, never run), and its link look.
#include "cx/editors/popup/cxHyperLinkEdit.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/shell/shellapi.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using popuptest::TEditorsTest;

// One entry for each open request, holding its argument list. It lives outside the fixture because
// the spawn hook is a plain function pointer and can carry no object.
std::vector<std::vector<std::string>> g_opened;
bool RecordOpen(const std::vector<std::string>& argv) {
  g_opened.push_back(argv);
  // Reports success without starting a process, so the editor goes on as if the link had been
  // opened.
  return true;
}

// Gives the hyperlink properties a component to live in, since the stream functions write and read
// whole components. GetPropertiesClass decides which kind of properties the item creates.
class HyperLinkItem : public TcxEditRepositoryItem {
  BRI_CLASS(HyperLinkItem, TcxEditRepositoryItem)
 public:
  explicit HyperLinkItem(TComponent* AOwner) : TcxEditRepositoryItem(AOwner) {}
  TClass GetPropertiesClass() override { return TcxHyperLinkEditProperties::StaticClass(); }
};

class HyperLink : public TEditorsTest {
 protected:
  void SetUp() override {
    TEditorsTest::SetUp();
    g_opened.clear();
    // The hook is shared by the whole process: it is set for every test here and taken out again
    // in TearDown, so that it does not reach tests of other fixtures.
    SetSpawnHook(&RecordOpen);
  }
  void TearDown() override {
    SetSpawnHook(nullptr);
    TEditorsTest::TearDown();
  }
  TcxHyperLinkEdit* NewEdit(const char* text) {
    auto* e = AddEdit<TcxHyperLinkEdit>(form, 20, 20, 200, 24);
    e->SetText(text);
    Pump();
    return e;
  }
  // The link the desktop was asked to open, or "" when none was.
  static std::string Opened() {
    if (g_opened.empty()) return std::string();
    // The request must be the opener and one argument, the link. EXPECT is used because ASSERT
    // returns without a value and would not compile in a function that returns a string.
    EXPECT_EQ(g_opened.back().size(), 2u);
    EXPECT_EQ(g_opened.back().front(), "xdg-open");
    return g_opened.back().back();
  }

 public:
  // Public because the tests are derived classes that write &HyperLink::StartClicked, and C++
  // refuses a pointer to a protected member named through the base.
  void StartClicked(TObject*) { ++startClicks; }
  int startClicks = 0;
};

TEST(HyperLinkText, PrefixGoesBeforeATrimmedTextWithoutIt) {
  TOwned<TcxHyperLinkEditProperties> p(new TcxHyperLinkEditProperties(nullptr));
  EXPECT_EQ(p->Prefix(), "http://");
  // Blanks are trimmed only when the prefix is added. A text that already starts with the prefix,
  // a blank text and any text with an empty prefix come back unchanged, blanks included.
  struct Case {
    const char* prefix;
    const char* text;
    const char* link;
  } cases[] = {
      {"http://", "  www.example.com  ", "http://www.example.com"},
      {"http://", "  http://example.com  ", "  http://example.com  "},
      {"http://", "HTTP://example.com", "http://HTTP://example.com"},  // the test is case-sensitive
      {"http://", "   ", "   "},
      {"", "  example  ", "  example  "},
      {"mailto:", "me@example.com", "mailto:me@example.com"},
  };
  for (const auto& c : cases) {
    p->SetPrefix(c.prefix);
    EXPECT_EQ(p->GetLinkText(c.text), c.link) << c.prefix << "|" << c.text;
  }
}

TEST_F(HyperLink, StartKeyOpensTheLink) {
  TcxHyperLinkEdit* e = NewEdit("  www.example.com ");
  e->SetFocus();
  Pump();
  // The start key is not set in this test, so Ctrl+Enter has to work by default.
  KeyWith(VK_CONTROL, VK_RETURN);
  Pump();
  EXPECT_EQ(Opened(), "http://www.example.com");
  // No start key: the key opens nothing.
  g_opened.clear();
  e->Properties()->SetStartKey(0);
  KeyWith(VK_CONTROL, VK_RETURN);
  Pump();
  EXPECT_TRUE(g_opened.empty());
}

TEST_F(HyperLink, HandlerOrBlankTextOpensNothing) {
  TcxHyperLinkEdit* e = NewEdit("www.example.com");
  e->Properties()->OnStartClick = TNotifyEvent(this, &HyperLink::StartClicked);
  // A handler takes the place of opening: it runs once, StartLink answers false and nothing
  // reaches the hook.
  EXPECT_FALSE(e->StartLink());
  EXPECT_EQ(startClicks, 1);
  EXPECT_TRUE(g_opened.empty());
  // The handler is removed so that the blank text alone can be what stops the second attempt.
  e->Properties()->OnStartClick = nullptr;
  e->SetText("   ");
  EXPECT_FALSE(e->StartLink());
  EXPECT_TRUE(g_opened.empty());
}

TEST_F(HyperLink, ProgramNamesAreOpenedNeverStarted) {
  // Before, a text naming a program with an empty prefix started that program.
  TcxHyperLinkEdit* e = NewEdit("ls");
  e->Properties()->SetPrefix("");
  EXPECT_TRUE(e->StartLink());
  // The name travels as an argument of the opener and is not itself the program started.
  EXPECT_EQ(Opened(), "ls");
  e->SetText("-rf");
  e->StartLink();
  // A leading dash would read as an option to the opener; with ./ in front it is an ordinary
  // relative path.
  EXPECT_EQ(Opened(), "./-rf");
}

TEST_F(HyperLink, DoubleClickOrSingleClick) {
  TcxHyperLinkEdit* e = NewEdit("example.com");
  const TPoint at = CentreOf(e);
  // Lets the double-click time run out, so that the click below cannot pair with an earlier one.
  // The second click further down follows without a wait and makes the double click.
  Wait(1000);
  Click(at);
  Pump();
  EXPECT_TRUE(g_opened.empty());
  EXPECT_NE(e->Cursor(), crHandPoint);
  Click(at);
  Pump();
  EXPECT_EQ(Opened(), "http://example.com");
  // Single click: the mouse-up opens, the cursor is a hand while over the editor.
  g_opened.clear();
  e->Properties()->SetSingleClick(true);
  // The pointer leaves first and then comes back, so the hand is checked after a real entry. The
  // offset of 300 by 200 from the centre is well outside an editor of 200 x 24.
  MoveTo(TPoint(at.X + 300, at.Y + 200));
  MoveTo(at);
  EXPECT_EQ(e->Cursor(), crHandPoint);
  Wait(1000);
  Click(at);
  Pump();
  // Exactly one entry: the press and the release of a single click must not each open the link.
  EXPECT_EQ(g_opened.size(), 1u);
  MoveTo(TPoint(at.X + 300, at.Y + 200));
  EXPECT_NE(e->Cursor(), crHandPoint);
}

TEST_F(HyperLink, InACellTheActivatingClickShowsTheHandAndOpens) {
  TOwned<TcxInplaceEditList> list(new TcxInplaceEditList);
  TOwned<TcxHyperLinkEditProperties> column(new TcxHyperLinkEditProperties(nullptr));
  column->SetSingleClick(true);
  auto* e = static_cast<TcxCustomHyperLinkEdit*>(list->GetEdit(column.get()));
  ASSERT_TRUE(e->InPlace());
  e->SetParent(form);
  e->SetBounds(20, 60, 160, 24);
  e->SetEditValueProp(Variant("example.com"));
  TcxCustomEditData* data = nullptr;
  // In the form's coordinates; the editor spans 20 to 180 and 60 to 84, so the point lies 20
  // across and 10 down inside it.
  const TPoint inParent{40, 70};
  Wait(1000);
  e->ActivateByMouse(TShiftState{ssLeft}, inParent.X, inParent.Y, data);
  EXPECT_EQ(e->Cursor(), crHandPoint);
  EXPECT_EQ(Screen->Cursor(), crHandPoint) << "the hand shows before the mouse moves";
  // The first call carries ssLeft and stands for the press, this one carries no button and stands
  // for the release, which opens the link.
  e->ActivateByMouse(TShiftState{}, inParent.X, inParent.Y, data);
  Pump();
  EXPECT_EQ(Opened(), "http://example.com") << "the activating click opens the link";
  // The screen's cursor is global and would stay a hand for the tests that follow.
  Screen->SetCursor(crDefault);
  // The editor came from the list, so it is taken off the form before the list goes out of scope.
  e->SetParent(nullptr);
}

TEST_F(HyperLink, ValidationPutsThePrefixInFront) {
  for (bool autoComplete : {true, false}) {
    TcxHyperLinkEdit* e = NewEdit("");
    e->Properties()->SetAutoComplete(autoComplete);
    e->SetFocus();
    Pump();
    Type(u8"example.com");
    Pump();
    e->ValidateEdit();
    // With completion on, validation changes the stored value and not just the link that is
    // opened; with it off, the typed text stays as it is.
    EXPECT_EQ(VarToStr(e->EditValue()), autoComplete ? "http://example.com" : "example.com");
    e->Free();
  }
}

TEST_F(HyperLink, EmptyPrefixSurvivesAStream) {
  TOwned<HyperLinkItem> item(new HyperLinkItem(nullptr));
  item->SetName("Link");
  auto* p = As<TcxHyperLinkEditProperties>(item->Properties());
  EXPECT_EQ(WriteComponentToText(item.get()).find("Prefix"), std::string::npos);
  p->SetPrefix("");
  const std::string text = WriteComponentToText(item.get());
  EXPECT_NE(text.find("Prefix"), std::string::npos) << text;
  TOwned<HyperLinkItem> copy(new HyperLinkItem(nullptr));
  ReadComponentFromText(copy.get(), text, "link");
  // The copy started with the default prefix, so an empty one here can only have come from the
  // text.
  EXPECT_EQ(As<TcxHyperLinkEditProperties>(copy->Properties())->Prefix(), "");
}

TEST_F(HyperLink, DrawnUnderlinedInTheLinkColour) {
  TcxHyperLinkEdit* e = NewEdit("WWWWWWWW");
  e->Properties()->SetLinkColor(clRed);
  const TRect r = testsupport::ScreenRect(e);
  // Counts the exact link colour over the whole row, gaps included, so it is a total and not an
  // unbroken run.
  auto reds = [&](const testsupport::TScreenShot& s, int y) {
    int n = 0;
    for (int x = r.Left; x < r.Right; ++x) n += s.At(x, y) == ColorToRGB(clRed);
    return n;
  };
  // The underline: a row of red longer than the letters' strokes give.
  auto underlined = [&](const testsupport::TScreenShot& s) {
    for (int y = r.Top; y < r.Bottom; ++y)
      if (reds(s, y) > 40) return true;
    return false;
  };
  auto shot = ShotWhen(underlined);
  EXPECT_TRUE(underlined(shot));
}

// A grid cell without an editor draws the link underlined in the link colour, or in the
// selection's text colour when selected.
TEST_F(HyperLink, ACellDrawsTheLinkLook) {
  for (bool selected : {false, true}) {
    TOwned<TcxHyperLinkEditProperties> props(new TcxHyperLinkEditProperties(nullptr));
    props->SetLinkColor(clRed);
    TOwned<TcxContainerStyles> styles(
        new TcxContainerStyles(nullptr, props->GetStyleClass(), props->GetStyleExClass(), true));
    auto* style = static_cast<TcxCustomEditStyle*>(styles->GetNormalStyle());
    style->SetColor(clWhite);
    style->LookAndFeel()->SetKind(lfStandard);
    TOwned<TcxCustomEditViewData> data(props->CreateViewData(style, true));
    data->Selected = selected;
    data->SelectionBackColor = clNavy;
    data->SelectionTextColor = clLime;
    TOwned<TcxCustomEditViewInfo> vi(As<TcxCustomEditViewInfo>(props->GetViewInfoClass()->NewInstance(nullptr)));
    TOwned<TBitmap> bmp(new TBitmap);
    bmp->SetSize(200, 20);
    TOwned<TcxCanvas> canvas(new TcxCanvas(bmp->Canvas()));
    // The order matters: Calculate lays the view info out for the cell, PrepareDisplayText then
    // gives it the text, and Paint draws from both. The point -1, -1 lies outside the cell.
    data->Calculate(canvas.get(), TRect(0, 0, 200, 20), TPoint{-1, -1}, 0, TShiftState(), vi.get(), false);
    Variant display;
    props->PrepareDisplayValue(Variant("WWWWWWWW"), display, false);
    data->PrepareDisplayText(canvas.get(), display, vi.get());
    vi->Paint(canvas.get());
    // When selected, the link's red gives way, so the expected colour is taken from the view info
    // once it has been painted.
    const TColor ink = ColorToRGB(selected ? vi->TextColor : clRed);
    int longest = 0;
    for (int y = 0; y < 20; ++y) {
      int run = 0;
      for (int x = 0; x < 200; ++x) run += bmp->Canvas()->Pixels(x, y) == ink;
      longest = std::max(longest, run);
    }
    EXPECT_GT(longest, 40) << "an underline in the link's colour, selected " << selected;
  }
}

TEST_F(HyperLink, RegisteredAtStartUp) {
  TcxRegisteredClasses* r = GetEditPropertiesRegistry();
  const int i = r->IndexOfClass(TcxHyperLinkEditProperties::StaticClass());
  // Stops here when the class is missing, since a negative index must not be used to read the
  // description.
  ASSERT_GE(i, 0);
  EXPECT_EQ(r->Descriptions(i), "HyperLink|Represents a text editor with hyperlink functionality");
}

}  // namespace

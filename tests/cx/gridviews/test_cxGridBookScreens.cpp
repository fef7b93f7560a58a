// The contact book's table view as a user sees it: grouped by city, filtered with the
// filter box showing the filter, and the filter popup open over it; on the headless screen
// and on a real X server (under Xvfb, with BRISQUELL_SDL_SMOKE set).
#include "tableview_fixture.h"

#include "cx/editors/text/cxTextEdit.h"
#include "cx/gridviews/cxGridPopups.h"
#include "platform/host/host.h"
#include "platform/host/sdl.h"
#include "platform/vcl/forms.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"
#include "tests/support/gui/screen.h"
#include "tests/support/x11/xgrab.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using tabletest::TTableViewTest;

constexpr TColor kBookCell = 0x00C0F0F0;        // light yellow
constexpr TColor kBookBackground = 0x00C0E0C0;  // light green
constexpr TColor kBookBox = 0x00F0D0B0;         // light blue

// The age column's filter button, where a concrete view's header has one.
class TBookFilterButton : public TObject, public IcxGridFilterPopupOwner {
  BRI_CLASS(TBookFilterButton, TObject)
 public:
  explicit TBookFilterButton(TcxCustomGridTableItem* AItem) : item_(AItem) {}
  bool ClosePopupWhenSetNil() override { return true; }
  void GetOwnerBounds(TRect& R) override { R = TRect(300, 10, 400, 30); }
  void PopupClosed() override {}
  TcxCustomGridTableItem* GetItem() override { return item_; }

 private:
  TcxCustomGridTableItem* item_;
};

// A point of the screen and the colour it must show.
struct TBookProbe {
  const char* what;
  TPoint at;
  TColor colour;
};

// The scene: the book grouped by city with every group open, filtered to the age of 20
// through the age column's popup, which is then open again.
class BookScene : public TTableViewTest {
 protected:
  void TearDown() override {
    if (popup) popup->ClosePopupQuery(false);
    FreeAndNil(popup);
    FreeAndNil(button);
    TTableViewTest::TearDown();
  }
  void Build() {
    LoadContacts(view);
    name->SetPropertiesClass(TcxTextEditProperties::StaticClass());
    auto style = [&](TColor AColor) {
      auto* s = new TcxStyle(owner);
      s->SetColor(AColor);
      s->SetTextColor(clBlack);
      return s;
    };
    view->TableStyles()->SetContent(style(kBookCell));
    view->Styles()->SetBackground(style(kBookBackground));
    view->TableStyles()->SetFilterBox(style(kBookBox));
    view->DataController()->SetOptions(view->DataController()->GetOptions() + dcoGroupsAlwaysExpanded);
    city->SetGroupIndex(0);
    Host(view, 420, 320);
    // The form's activation comes first: arriving later, it would close the popup.
    WaitActive();
    button = new TBookFilterButton(age);
    popup = new TcxGridFilterPopup(view);
    popup->SetOwner(button);
    popup->TakeOwnerFont();
    popup->ApplyFilterValue(popup->DisplayTexts()->IndexOf("#20"));
    // Open without a loop of its own and without taking the focus: the test looks while
    // it stands, and the X server's late activation of the form cannot close it.
    popup->SetOwnMessageLoop(false);
    popup->SetCaptureFocus(false);
    popup->Popup();
    Pump();
  }
  virtual void WaitActive() { Pump(); }
  TcxCustomGridTableViewInfo* Info() { return view->GetTableController()->GetViewInfo(); }
  TPoint OnScreen(const TRect& R, int dx, int dy) {
    return view->GetSite()->ClientToScreen(TPoint(R.Left + dx, R.Top + dy));
  }
  std::vector<TBookProbe> Probes() {
    std::vector<TBookProbe> out;
    TcxCustomGridRecordsViewInfo* records = Info()->RecordsViewInfo();
    TcxCustomGridTableViewData* data = view->GetTableViewData();
    // The first row is a group; the first data row below it shows its cells.
    const TRect area = records->Bounds();
    out.push_back({"the group row's strip", OnScreen(area, 3, 3), kBookBackground});
    for (int i = 0; i < records->VisibleCount(); ++i)
      if (TcxGridTableDataCellViewInfo* cell = records->FindCell(data->GetRecord(i), name)) {
        if (cell->GridRecord()->IsFocused()) continue;
        out.push_back({"a data cell", OnScreen(cell->Bounds(), cell->Bounds().Width() - 4, 2), kBookCell});
        break;
      }
    const TRect box = Info()->FilterViewInfo()->Bounds();
    out.push_back({"the filter box", OnScreen(box, box.Width() / 2, 2), kBookBox});
    TcxInnerListBox* list = popup->ListBox()->GetInnerListBox();
    const int separator = popup->ValueList()->SeparatorIndex();
    if (separator >= 0) {
      const TRect row = list->ItemRect(separator);
      const TPoint p = list->ClientToScreen(TPoint(row.Left + 30, (row.Top + row.Bottom - 3) / 2));
      out.push_back({"the popup's separator", p, ColorToRGB(clBtnShadow)});
      out.push_back({"the popup's separator, second line", TPoint(p.X, p.Y + 2), ColorToRGB(clBtnShadow)});
    }
    // The focused entry is the chosen value; this one is plain.
    const TRect last = list->ItemRect(popup->DisplayTexts()->IndexOf("(全部显示)"));
    out.push_back(
        {"a popup entry's free end", list->ClientToScreen(TPoint(last.Right - 3, last.Top + 2)), ColorToRGB(clWindow)});
    return out;
  }
  // The filter box's text area, a popup entry and a data cell, where text must show.
  // Data cells used to show no text at all: their editor never had the value.
  std::vector<TRect> InkAreas() {
    TRect text;
    Info()->FilterViewInfo()->GetTextAreaBounds(text);
    const TPoint tl = view->GetSite()->ClientToScreen(text.TopLeft());
    TcxInnerListBox* list = popup->ListBox()->GetInnerListBox();
    const TRect entry = list->ItemRect(popup->DisplayTexts()->IndexOf("(定制过滤...)"));
    const TPoint el = list->ClientToScreen(entry.TopLeft());
    std::vector<TRect> out{TRect(tl.X, tl.Y, tl.X + text.Width(), tl.Y + text.Height()),
                           TRect(el.X, el.Y, el.X + entry.Width(), el.Y + entry.Height())};
    TcxCustomGridRecordsViewInfo* records = Info()->RecordsViewInfo();
    for (int i = 0; i < records->VisibleCount(); ++i)
      if (TcxGridTableDataCellViewInfo* cell = records->FindCell(view->GetTableViewData()->GetRecord(i), name)) {
        if (cell->GridRecord()->IsFocused()) continue;
        const TRect& r = cell->Bounds();
        const TPoint cl = view->GetSite()->ClientToScreen(r.TopLeft());
        out.push_back(TRect(cl.X, cl.Y, cl.X + r.Width(), cl.Y + r.Height()));
        break;
      }
    return out;
  }
  template <class F>
  static bool Matches(const std::vector<TBookProbe>& AProbes, const std::vector<TRect>& AInk, F AColourAt) {
    for (const TBookProbe& p : AProbes)
      if (AColourAt(p.at.X, p.at.Y) != p.colour) return false;
    for (const TRect& r : AInk)
      if (DarkPixels(r, AColourAt) < 10) return false;
    return true;
  }
  template <class F>
  static int DarkPixels(const TRect& R, F AColourAt) {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) {
        const TColor c = AColourAt(x, y);
        if ((GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000 < 0x60) ++n;
      }
    return n;
  }
  template <class F>
  void Check(F AColourAt) {
    for (const TBookProbe& p : Probes())
      EXPECT_EQ(AColourAt(p.at.X, p.at.Y), p.colour) << p.what << " at " << p.at.X << "," << p.at.Y;
    for (const TRect& r : InkAreas()) EXPECT_GE(DarkPixels(r, AColourAt), 10) << "text at " << r.Left << "," << r.Top;
  }

  TBookFilterButton* button = nullptr;
  TcxGridFilterPopup* popup = nullptr;
};

class BookScreens : public BookScene {};

TEST_F(BookScreens, GroupsTheFilterBoxAndTheOpenPopupShowOnTheScreen) {
  Build();
  ASSERT_TRUE(popup->Visible());
  EXPECT_EQ(popup->ListBox()->ItemIndex(), popup->GetFocusedValueIndex()) << "the list opens on the chosen age";
  ASSERT_TRUE(Info()->FilterViewInfo()->GetVisible());
  EXPECT_NE(Info()->FilterViewInfo()->Text().find("20"), AnsiString::npos) << Info()->FilterViewInfo()->Text();
  // Ids 2, 62, 122 ...: every one of them lives in the same city.
  EXPECT_EQ(view->DataController()->GetRowCount(), (tabletest::kContacts - 2) / 60 + 1 + 1);
  const std::vector<TBookProbe> probes = Probes();
  ASSERT_EQ(probes.size(), 6u) << "every part of the scene has its probe";
  const std::vector<TRect> ink = InkAreas();
  testsupport::TScreenShot shot = testsupport::ShotWhen([&](const testsupport::TScreenShot& s) {
    return Matches(probes, ink, [&s](int x, int y) { return s.At(x, y); });
  });
  Check([&shot](int x, int y) { return shot.At(x, y); });
}

// The same scene on an X server through the desktop back end with the real clock.
class BookXvfb : public BookScene {
 protected:
  void SetUp() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) GTEST_SKIP() << "runs under Xvfb (BRISQUELL_SDL_SMOKE)";
    BookScene::SetUp();
    DoneVcl();
    ResetWindowManager();
    UseManualClock(false);
    ASSERT_TRUE(UseDisplayBackend("sdl")) << DisplayBackendError();
    RegisterStandardControlClasses();
    InitVcl();
  }
  void TearDown() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) return;
    BookScene::TearDown();
    UseDisplayBackend("headless");
    UseManualClock(true);
  }
  // The real clock: the form is active once the X server has given its window the
  // keyboard and the form has heard of it.
  void WaitActive() override {
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
          return XFocusWindow() == XWindowOf(SdlBackend().SdlWindow(form->Handle())) &&
                 Screen->ActiveCustomForm() == form;
        },
        5000))
        << "the desktop did not activate the form";
  }
};

TEST_F(BookXvfb, GroupsTheFilterBoxAndTheOpenPopupShowOnTheXServer) {
  Build();
  ASSERT_TRUE(popup->Visible());
  const std::vector<TBookProbe> probes = Probes();
  const std::vector<TRect> ink = InkAreas();
  TRect area;
  UnionRect(area, testsupport::ScreenRect(form), testsupport::ScreenRect(popup));
  std::vector<uint32_t> pixels;
  auto colourAt = [&](int x, int y) -> TColor {
    if (x < area.Left || y < area.Top || x >= area.Right || y >= area.Bottom) return clNone;
    const uint32_t p = pixels[static_cast<size_t>(y - area.Top) * static_cast<size_t>(area.Width()) +
                              static_cast<size_t>(x - area.Left)];
    return static_cast<TColor>(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  };
  // Polled to a deadline: a loaded machine takes longer, an idle one is not kept waiting.
  bool grabbed = true;
  testsupport::PumpUntil(
      [&] {
        grabbed = GrabXScreen(area.Left, area.Top, area.Width(), area.Height(), pixels);
        return !grabbed || Matches(probes, ink, colourAt);
      },
      5000);
  ASSERT_TRUE(grabbed) << area.Left << "," << area.Top << " " << area.Width() << "x" << area.Height();
  Check(colourAt);
}

}  // namespace

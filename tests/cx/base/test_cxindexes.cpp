// Every indexed accessor of the library base called with -1, its count and one past: the
// list index error, or the answer its contract gives outside the list.
#include "cx/base/cxClasses.h"
#include "cx/base/cxPC.h"
#include "cx/base/cxPCPaintersFactory.h"
#include "cx/base/cxStyles.h"
#include "cxpc_fixture.h"
#include "platform/core/owned.h"
#include "tests/support/indexes.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CheckOutsideIndexes;
using testsupport::RaisedAt;

// Gives the index test a suite name of its own while keeping the set-up of TTabsTest; it adds no
// state.
class CxIndexes : public cxtest::TTabsTest {};

// The tab painters' registry raised std::out_of_range, which a caller catching the
// framework's errors missed.
TEST_F(CxIndexes, EveryAccessorRefusesAnIndexOutsideItsList) {
  // One entry makes the count 1, so the first refused index differs from 0. A check that only
  // recognised an empty list would let index 1 through and fail here.
  TOwned<TcxObjectList> objects(new TcxObjectList);
  objects->Add(new TObject);
  TOwned<TcxRegisteredClassList> pairs(new TcxRegisteredClassList);
  pairs->RegisterPair(TObject::StaticClass(), TPersistent::StaticClass());
  TOwned<TcxRegisteredClasses> classes(new TcxRegisteredClasses);
  classes->AddClass(TPersistent::StaticClass(), "persistent");
  TOwned<TcxAutoWidthObject> widths(new TcxAutoWidthObject(2));
  widths->NewItem();
  // Nothing is added to this list, so it covers the other case, where the count itself is the
  // lowest index tried after -1.
  TOwned<TcxMRUItems> recent(new TcxMRUItems);
  // The registry is fetched, not created, so it must not go into a TOwned. Its count is read when
  // its row runs and not assumed here.
  TcxPCPaintersFactory* painters = GetPCPaintersFactory();

  auto* repository = new TcxStyleRepository(form);
  auto* style = static_cast<TcxStyle*>(repository->NewStyle(TcxStyle::StaticClass()));
  repository->NewStyleSheet(TcxCustomStyleSheet::StaticClass());
  TOwned<TcxStyles> styles(new TcxStyles(nullptr));
  // The style is stored under 3 and not 0. The rows below ask GetItemCount for the limit, so they
  // do not depend on how a value at 3 is counted.
  styles->SetValue(3, style);

  TcxCustomTabControl* tabs = NewTabs({"one", "two", "three"});
  // Hiding the middle tab separates the two counts: index 2 is still valid among the three tabs
  // but is already one past the two visible ones. A visible-tab accessor that checked against the
  // full list would be caught there.
  tabs->Tabs()->Tabs(1)->SetVisible(false);
  Pump();
  auto* pages = new TcxPageControl(form);
  pages->SetParent(form);
  auto* page = new TcxTabSheet(form);
  page->SetPageControl(pages);

  // The tab list's own error, with the operation's name.
  auto tabError = [&](const char* AOperation, const std::function<void(int)>& ACall) {
    // The copy capture is needed: ACall refers to a temporary std::function that is gone once
    // tabError returns, while the returned check runs later.
    return [=](int i) {
      // The whole text is compared, so for GetTab at -1 it must read "TcxTabs.GetTab: Tab's index
      // (-1) out of bounds".
      EXPECT_EQ(RaisedAt<Exception>(ACall, i),
                AnsiString("TcxTabs.") + AOperation + ": Tab's index (" + IntToStr(i) + ") out of bounds");
    };
  };
  // The visible tabs' own error, with the last valid index.
  auto visibleError = [&](const std::function<void(int)>& ACall) {
    return [=](int i) {
      const AnsiString text = RaisedAt<Exception>(ACall, i);
      // Only the refused index in its parentheses is looked for, such as "(-1)"; the rest of the
      // wording may change without breaking this check.
      EXPECT_NE(text.find("(" + IntToStr(i) + ")"), AnsiString::npos) << text;
    };
  };
  auto visibleCount = [&] { return tabs->VisibleTabCount(); };

  // A row holds a name, a count, an access that must raise the list index error and, where the
  // contract differs, a check of its own. Such rows pass nullptr as the access. Counts are
  // functions so that each is asked when needed, and the lambdas refer to locals of this test.
  CheckOutsideIndexes({
      {"object list Items", [&] { return objects->Count(); }, [&](int i) { objects->Items(i); }},
      {"registered pairs Items", [&] { return pairs->Count(); }, [&](int i) { pairs->Items(i); }},
      {"registered classes Items", [&] { return classes->Count(); }, [&](int i) { classes->Items(i); }},
      {"registered classes Descriptions", [&] { return classes->Count(); }, [&](int i) { classes->Descriptions(i); }},
      {"auto width Items", [&] { return widths->Count(); }, [&](int i) { widths->Items(i); }},
      {"recently used Items", [&] { return recent->Count(); }, [&](int i) { recent->Items(i); }},
      {"recently used DeleteItem", [&] { return recent->Count(); }, [&](int i) { recent->DeleteItem(i); }},
      {"tab painters Items", [&] { return painters->Count(); }, [&](int i) { painters->Items(i); }},
      {"style repository StyleAt", [&] { return repository->StyleCount(); }, [&](int i) { repository->StyleAt(i); }},
      {"style repository StyleSheetAt", [&] { return repository->StyleSheetCount(); },
       [&](int i) { repository->StyleSheetAt(i); }},
      {"styles GetItem", [&] { return styles->GetItemCount(); }, [&](int i) { styles->GetItem(i); }},
      {"styles DeleteValue", [&] { return styles->GetItemCount(); }, [&](int i) { styles->DeleteValue(i); }},
      {"page control Pages", [&] { return pages->PageCount(); }, [&](int i) { pages->Pages(i); }},
      {"tabs Tabs", [&] { return tabs->Tabs()->Count(); }, nullptr,
       tabError("GetTab", [&](int i) { tabs->Tabs()->Tabs(i); })},
      {"tabs Strings", [&] { return tabs->Tabs()->Count(); }, nullptr,
       tabError("Get", [&](int i) { tabs->Tabs()->Strings(i); })},
      {"tabs VisibleTabs", visibleCount, nullptr, visibleError([&](int i) { tabs->Tabs()->VisibleTabs(i); })},
      {"tab control VisibleTabs", visibleCount, nullptr, visibleError([&](int i) { tabs->VisibleTabs(i); })},
      {"visible tab list GetTab", visibleCount, nullptr,
       visibleError([&](int i) { tabs->VisibleTabList()->GetTab(i); })},
      {"tab control TabExtent", visibleCount, nullptr, visibleError([&](int i) { tabs->TabExtent(i); })},
      {"tab control TabSide", visibleCount, nullptr, visibleError([&](int i) { tabs->TabSide(i); })},
      {"tab painter parent VisibleTabs", visibleCount, nullptr,
       visibleError([&](int i) { tabs->Painter()->ParentInfo()->VisibleTabs(i); })},
      // Asked whether a tab is in the shown range, an index outside the tabs is not.
      {"tab control IsTabInRange", visibleCount, nullptr, [&](int i) { EXPECT_FALSE(tabs->IsTabInRange(i)); }},
  });
}

}  // namespace

// Look and feel: values inherited from a master and from the root, listeners told of each
// real change, controllers that set the root, and system colour changes passed on from
// the palette listener, the painters' caches first.
#include "cx/base/cxLookAndFeels.h"
#include "cx/base/dxOffice11.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "tests/support/gui/headless.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using Changes = std::vector<std::pair<std::string, uint64_t>>;

// Records every notice as (name, changed values).
class TRecorder : public TObject, public IcxLookAndFeelListener {
 public:
  // Keeps a reference to the log, so the log has to be declared before the recorder and outlive
  // it.
  TRecorder(std::string name, Changes& log) : name_(std::move(name)), log_(log) {}
  TObject* GetListenerObject() override { return this; }
  void MasterChanged(TcxLookAndFeel*, TcxLookAndFeelValues c) override {
    log_.push_back({name_, c.Mask()});
    // Runs after the notice is logged, so a test can change the listener list from inside a notice
    // and still find that notice recorded.
    if (OnChanged) OnChanged();
  }
  // Logged under a name of its own with mask 0, so that the end of a look and feel cannot be
  // mistaken for a change of values.
  void MasterDestroying(TcxLookAndFeel*) override { log_.push_back({name_ + " destroying", 0}); }
  std::function<void()> OnChanged;

 private:
  std::string name_;
  Changes& log_;
};

// Bits of the mask in a notice. A change of both values at once arrives as one notice with 1 | 2 =
// 3.
constexpr uint64_t kKind = 1, kNative = 2;

class LookAndFeel : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
    // The root exists only between the start and the finish of the units, so it is fetched after
    // the start, and the pointer must not be used once the units are finished.
    root = GetRootLookAndFeel();
  }
  void TearDown() override {
    FinishRegisteredUnits();
    // Takes back the colours a test has set, so that the next one starts from the usual ones. The
    // units are finished by then and no longer react to it.
    ResetSysColors();
    THeadlessTest::TearDown();
  }
  // A look and feel whose notices go to the log under its name.
  TcxLookAndFeel* New(const char* name) {
    auto* l = new TcxLookAndFeel(nullptr);
    owned.emplace_back(l);
    // Connected after construction, so the log holds only what happens to a finished object. The
    // name is kept as a pointer, which is enough for the string literals used here.
    l->OnChanged = [this, name](TcxLookAndFeel*, TcxLookAndFeelValues c) { log.push_back({name, c.Mask()}); };
    return l;
  }
  TcxLookAndFeel* root = nullptr;
  Changes log;
  // Holds what New made until the fixture goes, which is after TearDown has finished the units, so
  // these objects outlive the root. It is declared after log and therefore destroyed first, while
  // a late notice could still be written there.
  std::vector<TOwned<TcxLookAndFeel>> owned;
};

TEST_F(LookAndFeel, ANewObjectFollowsTheRoot) {
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->IsRoot());
  EXPECT_EQ(root->EffectiveMaster(), nullptr);
  TcxLookAndFeel* a = New("a");
  EXPECT_EQ(a->EffectiveMaster(), root);
  EXPECT_EQ(a->GetKind(), lfUltraFlat);
  EXPECT_FALSE(a->GetNativeStyle());
  root->SetKind(lfFlat);
  EXPECT_EQ(log, (Changes{{"a", kKind}}));
  EXPECT_EQ(a->GetKind(), lfFlat);
  // Following the root does not copy its value: a answers lfFlat but still has nothing assigned.
  EXPECT_TRUE(a->AssignedValues().Empty());
  root->Reset();
}

TEST_F(LookAndFeel, AnAssignedKindIgnoresTheMastersKindButFollowsItsNativeStyle) {
  TcxLookAndFeel* master = New("master");
  TcxLookAndFeel* a = New("a");
  a->SetMasterLookAndFeel(master);
  a->SetKind(lfStandard);
  EXPECT_EQ(a->AssignedValues(), TcxLookAndFeelValues{lfvKind});
  log.clear();
  master->SetKind(lfOffice11);
  EXPECT_EQ(log, (Changes{{"master", kKind}})) << "a keeps its own kind";
  EXPECT_EQ(a->GetKind(), lfStandard);
  log.clear();
  master->SetNativeStyle(true);
  EXPECT_EQ(log, (Changes{{"a", kNative}, {"master", kNative}})) << "listeners before the own event";
  EXPECT_TRUE(a->GetNativeStyle());
  log.clear();
  master->SetNativeStyle(true);
  EXPECT_TRUE(log.empty()) << "no change, no notice";
}

TEST_F(LookAndFeel, RemovingTheAssignedKindNotifiesOnlyWhenTheMastersKindDiffers) {
  TcxLookAndFeel* a = New("a");
  // Assigning a value equal to the inherited one leaves the effective kind as it was, so there is
  // no notice, neither now nor when the assignment is taken away.
  a->SetKind(lfUltraFlat);  // the root's kind already
  EXPECT_TRUE(log.empty());
  a->SetAssignedValues({});
  EXPECT_TRUE(log.empty()) << "the effective kind did not change";
  a->SetKind(lfFlat);
  log.clear();
  a->SetAssignedValues({});
  EXPECT_EQ(log, (Changes{{"a", kKind}}));
  EXPECT_EQ(a->GetKind(), lfUltraFlat);
}

TEST_F(LookAndFeel, FreeingAMasterMovesItsListenersToTheRootWithOnlyRealDifferences) {
  root->SetKind(lfStandard);
  // Not made with New, because the test frees it itself and the fixture must not own it as well.
  auto* master = new TcxLookAndFeel(nullptr);
  TcxLookAndFeel* same = New("same");
  TcxLookAndFeel* differs = New("differs");
  master->SetKind(lfStandard);
  master->SetNativeStyle(true);
  same->SetMasterLookAndFeel(master);
  // Gives this object a native style of its own. When the master goes, its effective values stay
  // lfStandard and true, so it hears nothing; the other one inherited true and falls back to the
  // root's false.
  same->SetNativeStyle(true);
  differs->SetMasterLookAndFeel(master);
  EXPECT_EQ(master->ListenerCount(), 2);
  log.clear();
  master->Free();
  EXPECT_EQ(log, (Changes{{"differs", kNative}})) << "the kind is the root's too";
  EXPECT_EQ(same->EffectiveMaster(), root);
  // MasterLookAndFeel gives the master that was set, now null, while EffectiveMaster gives the
  // root in its place.
  EXPECT_EQ(differs->MasterLookAndFeel(), nullptr);
  EXPECT_FALSE(differs->GetNativeStyle());
  root->Reset();
}

TEST_F(LookAndFeel, SettingTheMasterToItselfOrOnTheRootChangesNothing) {
  TcxLookAndFeel* a = New("a");
  // Neither this nor a master for the root may take effect: each would close a circle in which
  // looking up an inherited value never ends.
  a->SetMasterLookAndFeel(a);
  EXPECT_EQ(a->EffectiveMaster(), root);
  root->SetMasterLookAndFeel(a);
  EXPECT_EQ(root->EffectiveMaster(), nullptr);
  EXPECT_EQ(a->ListenerCount(), 0);
  const int rootListeners = root->ListenerCount();
  // The root is already the effective master, so naming it outright must not enter a in its
  // listener list a second time.
  a->SetMasterLookAndFeel(root);  // already the effective master
  EXPECT_EQ(root->ListenerCount(), rootListeners);
  EXPECT_TRUE(log.empty());
}

TEST_F(LookAndFeel, AListenerThatLeavesWhileToldDoesNotMakeTheNextOneMissed) {
  TcxLookAndFeel* a = New("a");
  Changes heard;
  TRecorder first("first", heard), second("second", heard), third("third", heard);
  a->AttachListener(&first);
  a->AttachListener(&second);
  a->AttachListener(&third);
  a->AttachListener(&second);  // once only
  EXPECT_EQ(a->ListenerCount(), 3);
  // Leaves the list during the very notice that is running. The second listener then moves into
  // the first one's place, and a plain forward loop would step over it; the log must still show
  // all three, each once.
  first.OnChanged = [&] { a->DetachListener(&first); };
  a->SetKind(lfFlat);
  EXPECT_EQ(heard, (Changes{{"first", kKind}, {"second", kKind}, {"third", kKind}}));
  EXPECT_EQ(a->ListenerCount(), 2);
  heard.clear();
  a->DetachListener(&second);
  a->DetachListener(&third);
  a->DetachListener(&third);  // not in the list: nothing
  // Frees a while the recorders are still alive. One that was still attached would log its
  // destroying entry, so the empty log shows that all of them are out.
  owned.clear();
  EXPECT_TRUE(heard.empty()) << "detached listeners hear nothing of the object going";
}

TEST_F(LookAndFeel, AssignCopiesTheOwnValuesAndTheMaster) {
  TcxLookAndFeel* master = New("master");
  master->SetKind(lfOffice11);
  TcxLookAndFeel* source = New("source");
  source->SetMasterLookAndFeel(master);
  source->SetNativeStyle(true);
  TcxLookAndFeel* copy = New("copy");
  copy->Assign(source);
  EXPECT_EQ(copy->MasterLookAndFeel(), master);
  // Only the native style is the copy's own. The kind lfOffice11 comes through the shared master
  // and must not turn into an assigned value.
  EXPECT_EQ(copy->AssignedValues(), TcxLookAndFeelValues{lfvNativeStyle});
  EXPECT_EQ(copy->GetKind(), lfOffice11);
  EXPECT_TRUE(copy->GetNativeStyle());
  // With the master in place already, only the real difference is told, once.
  TcxLookAndFeel* second = New("second");
  second->SetMasterLookAndFeel(master);
  log.clear();
  second->Assign(source);
  EXPECT_EQ(log, (Changes{{"second", kNative}}));
}

TEST_F(LookAndFeel, ControllersSetTheRootAndTheLastOneGoingResetsIt) {
  // The form owns both controllers and would free them if they were still there at the end;
  // freeing one early takes it off the form's list.
  TOwned<TComponent> form(new TComponent(nullptr));
  auto* c1 = new TcxLookAndFeelController(form.get());
  auto* c2 = new TcxLookAndFeelController(form.get());
  TcxLookAndFeel* a = New("a");
  c1->SetKind(lfOffice11);
  c2->SetNativeStyle(true);
  EXPECT_EQ(root->GetKind(), lfOffice11);
  // Set through c1 and read through c2: a controller keeps no values of its own but passes reads
  // and writes to the root.
  EXPECT_EQ(c2->Kind(), lfOffice11);
  EXPECT_TRUE(a->GetNativeStyle());
  // Only the root takes controllers as listeners.
  a->AttachListener(c1);
  EXPECT_EQ(a->ListenerCount(), 0);
  c1->Free();
  EXPECT_EQ(root->GetKind(), lfOffice11) << "one controller is left";
  log.clear();
  c2->Free();
  EXPECT_EQ(root->GetKind(), lfUltraFlat);
  EXPECT_FALSE(root->GetNativeStyle());
  EXPECT_TRUE(root->AssignedValues().Empty());
  // The reset takes back kind and native style in one step, so a gets a single notice with both
  // bits and not two.
  EXPECT_EQ(log, (Changes{{"a", kKind | kNative}}));
}

TEST_F(LookAndFeel, ThePainterFollowsTheKindAndNativeStyleOnlyWhereThemesAreOn) {
  TcxLookAndFeel* a = New("a");
  const std::pair<TcxLookAndFeelKind, TcxCustomLookAndFeelPainterClass> table[] = {
      {lfFlat, TcxFlatLookAndFeelPainter::Class()},
      {lfStandard, TcxStandardLookAndFeelPainter::Class()},
      {lfUltraFlat, TcxUltraFlatLookAndFeelPainter::Class()},
      {lfOffice11, TcxOffice11LookAndFeelPainter::Class()}};
  for (const auto& [kind, painter] : table) {
    a->SetKind(kind);
    EXPECT_EQ(a->GetPainter(), painter) << GetEnumName(EnumInfo<TcxLookAndFeelKind>(), kind);
    EXPECT_EQ(a->GetPainterForObjectType(tokScrollBar), painter);
  }
  a->SetNativeStyle(true);
  // The loop leaves a at its last kind, lfOffice11, so that is the painter expected here and again
  // once the native style is off.
  EXPECT_EQ(a->GetPainter(), TcxOffice11LookAndFeelPainter::Class()) << "no themes: the kind's painter";
  SetThemesEnabled(true);
  EXPECT_EQ(a->GetPainter(), TcxWinXPLookAndFeelPainter::Class());
  EXPECT_EQ(a->GetPainterForObjectType(tokScrollBar), TcxWinXPLookAndFeelPainter::Class());
  a->SetNativeStyle(false);
  EXPECT_EQ(a->GetPainter(), TcxOffice11LookAndFeelPainter::Class());
  // The switch is not a property of a, so it has to be put back by hand.
  SetThemesEnabled(false);
}

TEST_F(LookAndFeel, TheStartedUnitHoldsTheRootThePaletteListenerAndTheOffice11Colours) {
  ASSERT_NE(PaletteListener(), nullptr);
  EXPECT_TRUE(IsWindow(PaletteListener()->Handle()));
  EXPECT_EQ(Office11RefCount(), 1);
  EXPECT_NE(Office11ExpandButtonPlusBitmap, nullptr);
  // Taken before the units finish, since the listener cannot be asked for its handle afterwards;
  // the window itself must be gone too.
  const HWND window = PaletteListener()->Handle();
  // TearDown will finish the units once more, so a second call has to find nothing left to do.
  FinishRegisteredUnits();
  EXPECT_EQ(GetRootLookAndFeel(), nullptr);
  EXPECT_EQ(PaletteListener(), nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Office11RefCount(), 0);
  // Without a root a controller reads the defaults and drops writes.
  TOwned<TcxLookAndFeelController> c(new TcxLookAndFeelController(nullptr));
  c->SetKind(lfFlat);
  EXPECT_EQ(c->Kind(), lfUltraFlat);
  EXPECT_FALSE(c->NativeStyle());
}

TEST_F(LookAndFeel, ASystemColourChangeRefreshesOffice11ThenTellsPrimaryThenOtherNotifiers) {
  TcxLookAndFeel* a = New("a");
  std::vector<std::string> order;
  // The argument chooses the list: true puts the notifier among the primary ones, which are all
  // told before the others.
  TOwned<TcxSystemPaletteChangedNotifier> primary(new TcxSystemPaletteChangedNotifier(true));
  TOwned<TcxSystemPaletteChangedNotifier> second(new TcxSystemPaletteChangedNotifier(false));
  const int face = COLOR_BTNFACE;
  const COLORREF green = RGB(0, 128, 0);
  primary->OnSystemPaletteChanged = [&] {
    // Compares the Office 11 colour at the moment of the call. If the colours were refreshed only
    // later, the entry would be the shorter text and the final comparison would fail.
    order.push_back(Office11FaceColor == static_cast<TColor>(green) ? "primary, fresh colours" : "primary");
  };
  second->OnSystemPaletteChanged = [&] { order.push_back("secondary"); };
  // Replaces the logging handler set by New. A palette change reaches a look and feel as a native
  // style change, though its native style has not been touched.
  a->OnChanged = [&](TcxLookAndFeel*, TcxLookAndFeelValues c) {
    order.push_back(c == TcxLookAndFeelValues{lfvNativeStyle} ? "look and feel" : "?");
  };
  // Only sets the colour; the notifiers are expected to run on the message sent next, once for the
  // whole sequence.
  SetSysColors(1, &face, &green);
  SendMessageA(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  // The secondary list runs from its last entry: the later notifier before the look and
  // feel, which hears it from its own notifier and again through the root.
  EXPECT_EQ(order, (std::vector<std::string>{"primary, fresh colours", "secondary", "look and feel", "look and feel"}));
}

}  // namespace

namespace {

// Needs no fixture: the units are registered before the tests run, and the order can be read
// without starting them.
TEST(CxUnitOrder, ThemesThenControlsThenLookAndFeelThenPaintersThenStyles) {
  const std::vector<std::string> names = RegisteredUnitNames();
  // Position in the list. An unknown name is reported by itself, as its position past the end
  // could otherwise satisfy a comparison.
  auto at = [&](const char* n) {
    auto it = std::find(names.begin(), names.end(), n);
    EXPECT_NE(it, names.end()) << n;
    return it - names.begin();
  };
  // Each comparison takes up where the last one ended, so together they fix the order of the whole
  // chain, while other units may stand in between.
  EXPECT_LT(at("cxClasses"), at("dxUxTheme"));
  EXPECT_LT(at("dxUxTheme"), at("dxThemeManager"));
  EXPECT_LT(at("dxThemeManager"), at("cxControls"));
  EXPECT_LT(at("cxControls"), at("cxLookAndFeels"));
  EXPECT_LT(at("cxLookAndFeels"), at("cxLookAndFeelPainters"));
  EXPECT_LT(at("cxLookAndFeelPainters"), at("cxStyles"));
}

}  // namespace

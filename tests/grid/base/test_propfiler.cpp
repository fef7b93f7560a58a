// Stored layouts read back through interceptors: a form's bounds scaled from the stored
// resolution, a maximised form keeping its restored bounds, centring given up for a
// stored position, and the registry's binding rules.
#include "grid/base/propfilereh.h"
#include "grid_fixture.h"

#include "platform/core/owned.h"
#include "platform/core/variant.h"

namespace gridtest {
namespace {

// Reads "name=value" lines into a form through the interceptor bound to its class, then checks the
// form's bounds, state, position and active control. Each test starts with the unit initialised
// and a form at (50, 60), 300 wide and 200 high. Two tests also bind interceptors of their own to
// see how the registry chooses one. The registry is shared beyond a single read, so those tests
// bind the form interceptor again before they end.
class PropFiler : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    InitPropFilerEhUnit();
  }
  // The form goes while the unit is still initialised, and the unit is closed before the base
  // fixture, the reverse of SetUp.
  void TearDown() override {
    FreeObject(form);
    DonePropFilerEhUnit();
    THeadlessTest::TearDown();
  }
  // The result is false when no interceptor is bound for the form or the bound one declines the
  // values.
  bool Read(std::initializer_list<const char*> lines) {
    TOwned<TStringList> values(new TStringList);
    for (const char* l : lines) values->Add(l);
    return ReadPropertiesIntercepted(form, values.get(), form);
  }
  // Made while the fixture is constructed, so before SetUp runs.
  TForm* form = NewForm(50, 60, 300, 200);
};

TEST_F(PropFiler, BoundsStoredAtAnotherResolutionAreScaledToTheScreen) {
  // The scale is 96/120, or 0.8: left 250 becomes 200, top 125 becomes 100, width 625 becomes 500
  // and height 500 becomes 400. The right and bottom edges are then 700 and 500.
  ASSERT_TRUE(Read({"PixelsPerInch=120", "Left=250", "Top=125", "Width=625", "Height=500"}));
  EXPECT_EQ(TRect(200, 100, 700, 500), form->BoundsRect());
}

TEST_F(PropFiler, AStoredResolutionOfZeroKeepsTheBoundsAsStored) {
  // No scale can be formed from zero, so the sizes are used unchanged: 250 + 625 is 875 and 125 +
  // 500 is 625.
  ASSERT_TRUE(Read({"PixelsPerInch=0", "Left=250", "Top=125", "Width=625", "Height=500"}));
  EXPECT_EQ(TRect(250, 125, 875, 625), form->BoundsRect());
}

TEST_F(PropFiler, MissingValuesKeepTheFormsOwn) {
  ASSERT_TRUE(Read({"Width=333"}));
  EXPECT_EQ(TRect(50, 60, 383, 260), form->BoundsRect());
}

TEST_F(PropFiler, AMaximisedLayoutRestoresToTheStoredBounds) {
  form->Show();
  Pump();
  ASSERT_TRUE(Read({"WindowState=wsMaximized", "Left=20", "Top=30", "Width=250", "Height=150"}));
  Pump();
  EXPECT_EQ(wsMaximized, form->WindowState());
  WINDOWPLACEMENT wp{};
  // Windows requires the length to be set before the call. The normal position it returns is the
  // restored rectangle, which can be read while the form is still maximised.
  wp.length = sizeof wp;
  GetWindowPlacement(form->Handle(), &wp);
  EXPECT_EQ(TRect(20, 30, 270, 180), TRect(wp.rcNormalPosition));
  form->SetWindowState(wsNormal);
  Pump();
  EXPECT_EQ(TRect(20, 30, 270, 180), form->BoundsRect());
}

TEST_F(PropFiler, AStoredPositionEndsCentring) {
  form->SetPosition(poScreenCenter);
  ASSERT_TRUE(Read({"Width=200"}));
  EXPECT_EQ(poScreenCenter, form->Position());
  // Left or Top decides the matter: the width read above left the form centred, while a stored top
  // alone ends centring.
  ASSERT_TRUE(Read({"Top=10"}));
  EXPECT_EQ(poDesigned, form->Position());
}

TEST_F(PropFiler, TheStoredActiveControlIsNamedWithoutTakingTheFocus) {
  auto* a = Add<TEdit>(form, 0, 0, 80, 20, "first");
  auto* b = Add<TEdit>(form, 0, 30, 80, 20, "second");
  ShowActive(form);
  a->SetFocus();
  Pump();
  ASSERT_TRUE(Read({"ActiveControl=second"}));
  EXPECT_EQ(b, form->ActiveControl());
  EXPECT_EQ(a->Handle(), GetFocus());
}

// An interceptor that takes no values.
class TDecliningInterceptor : public TStoragePropertyInterceptor {
  BRI_CLASS(TDecliningInterceptor, TStoragePropertyInterceptor)
 public:
  TDecliningInterceptor() = default;
  // Returning false makes the whole read return false and leaves the form as it was, so Left stays
  // 50 below.
  bool WantsInterception() override { return false; }
};

TEST_F(PropFiler, BindingReplacesAndUnbindingNeedsTheExactPair) {
  const TClass forms = TCustomForm::StaticClass();
  const int n = PropertyInterceptorCount();
  BindPropertyInterceptor(forms, TDecliningInterceptor::StaticClass());
  EXPECT_EQ(n, PropertyInterceptorCount());
  // The binding was made for TCustomForm, and the lookup for its descendant TForm finds it.
  EXPECT_EQ(TDecliningInterceptor::StaticClass(), FindPropertyInterceptor(TForm::StaticClass()));
  EXPECT_FALSE(Read({"Left=5"}));
  EXPECT_EQ(50, form->Left());

  // The declining interceptor is the one bound now, so this pair does not match and nothing is
  // removed.
  UnbindPropertyInterceptor(forms, TFormStoragePropertyInterceptor::StaticClass());
  EXPECT_EQ(n, PropertyInterceptorCount());
  BindPropertyInterceptor(forms, TFormStoragePropertyInterceptor::StaticClass());
  UnbindPropertyInterceptor(forms, TFormStoragePropertyInterceptor::StaticClass());
  EXPECT_EQ(n - 1, PropertyInterceptorCount());
  EXPECT_FALSE(Read({"Left=5"}));
  BindPropertyInterceptor(forms, TFormStoragePropertyInterceptor::StaticClass());
}

// An interceptor with a variant property, to see the stored text arrive in it.
class TVariantInterceptor : public TStoragePropertyInterceptor {
  BRI_CLASS(TVariantInterceptor, TStoragePropertyInterceptor)
 public:
  TVariantInterceptor() = default;
  Variant Key() { return key; }
  void SetKey(const Variant& v) { key = v; }
  // The test never holds the interceptor object itself, so the value is copied to a static member
  // that outlives it.
  void ApplyReadValues() override { last = key; }
  static void Publish(TPublisher<TVariantInterceptor>& p) {
    p.Prop("Key", &TVariantInterceptor::Key, &TVariantInterceptor::SetKey);
  }
  Variant key;
  static inline Variant last;
};

// A stored text reaches a variant property as text, blanks kept inside its quotes.
TEST_F(PropFiler, AVariantPropertyReceivesTheStoredText) {
  BindPropertyInterceptor(TCustomForm::StaticClass(), TVariantInterceptor::StaticClass());
  EXPECT_TRUE(Read({"Key='two words '"}));
  EXPECT_EQ(VarType(TVariantInterceptor::last), varString);
  EXPECT_EQ(VarToStr(TVariantInterceptor::last), "two words ");
  BindPropertyInterceptor(TCustomForm::StaticClass(), TFormStoragePropertyInterceptor::StaticClass());
}

// A name the interceptor does not publish raises an error instead of being skipped.
TEST_F(PropFiler, AnUnknownStoredNameIsAnError) { EXPECT_THROW(Read({"Colour=1"}), EPropertyError); }

}  // namespace
}  // namespace gridtest

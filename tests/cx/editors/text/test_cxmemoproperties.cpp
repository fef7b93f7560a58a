// The memo's settings: its defaults, the one-line display text, copying and the
// registration at start-up after the text editor's.
#include "cx/editors/text/cxMemo.h"
#include "platform/core/owned.h"
#include "tests/cx/editors/text/editunits.h"

#include <gtest/gtest.h>

namespace {

// Checks settings objects by themselves, with no memo or form built. They are made without an
// owner and held by TOwned, which frees them when the test ends. The registration test reads the
// shared registry instead.
class CxMemoProperties : public TEditUnitsTest {};

TEST_F(CxMemoProperties, AMemoWrapsWantsReturnsAndStartsAtTheTop) {
  TOwned<TcxMemoProperties> p(new TcxMemoProperties(nullptr));
  EXPECT_EQ(p->ScrollBars(), ssNone);
  EXPECT_TRUE(p->WantReturns());
  EXPECT_FALSE(p->WantTabs());
  EXPECT_TRUE(p->WordWrap());
  EXPECT_FALSE(p->AutoSelect());
  EXPECT_EQ(p->Alignment()->Vert(), taTopJustify);
  EXPECT_TRUE(p->IsMultiLine());
  EXPECT_FALSE(p->HandlesTabKey());
  p->SetWantTabs(true);
  EXPECT_TRUE(p->HandlesTabKey());
  int changes = 0;
  // The counter is attached after SetWantTabs, so that change is not in the count. The next two
  // calls set values already held, and ssBoth is the first real change.
  p->OnPropertiesChanged = [&](TObject*) { ++changes; };
  p->SetWordWrap(true);
  p->SetScrollBars(ssNone);
  EXPECT_EQ(changes, 0) << "an unchanged value reports nothing";
  p->SetScrollBars(ssBoth);
  EXPECT_EQ(changes, 1);

  TOwned<TcxMemoProperties> copy(new TcxMemoProperties(nullptr));
  // Both values checked on the copy differ from the defaults, so an Assign that copied nothing
  // would fail here.
  copy->Assign(p.get());
  EXPECT_EQ(copy->ScrollBars(), ssBoth);
  EXPECT_TRUE(copy->WantTabs());
}

TEST_F(CxMemoProperties, OutsideTheMemoOnlyTheFirstLineShowsAtMost250Characters) {
  TOwned<TcxMemoProperties> p(new TcxMemoProperties(nullptr));
  AnsiString text;
  p->GetDisplayText(Variant(AnsiString("first\r\nsecond")), text);
  EXPECT_EQ(text, "first");
  // A lone line feed ends the first line just as a return and line feed do.
  p->GetDisplayText(Variant(AnsiString("one\ntwo")), text);
  EXPECT_EQ(text, "one");
  const AnsiString longLine(300, 'x');
  p->GetDisplayText(Variant(longLine + "\r\nnext"), text);
  EXPECT_EQ(text.size(), 250u);
  EXPECT_EQ(p->GetFullDisplayText(Variant(AnsiString("first\r\nsecond"))), "first\r\nsecond");
  // A double-byte character across the 250th byte is left out whole.
  const AnsiString wide = AnsiString(249, 'a') + "中文";
  // 249 bytes and the two of the first wide character make 251, one over the limit, so the result
  // stops at 249.
  p->GetDisplayText(Variant(wide), text);
  EXPECT_EQ(text, AnsiString(249, 'a'));
}

TEST_F(CxMemoProperties, ABlobProviderMakesTheValueNoText) {
  class TBlobProvider : public TcxCustomEditDefaultValuesProvider {
   public:
    TBlobProvider() : TcxCustomEditDefaultValuesProvider(nullptr) {}
    bool IsBlob() override { return true; }
  };
  TOwned<TcxMemoProperties> p(new TcxMemoProperties(nullptr));
  EXPECT_TRUE(p->HasTextualValue(false));
  TOwned<TBlobProvider> provider(new TBlobProvider);
  p->SetDefaultValuesProvider(provider.get());
  EXPECT_FALSE(p->HasTextualValue(false));
  // The provider is declared last and so freed first; the settings must let go of it before that.
  p->SetDefaultValuesProvider(nullptr);
}

TEST_F(CxMemoProperties, TheMemoIsRegisteredAfterTheTextEditor) {
  TcxRegisteredClasses* registry = GetEditPropertiesRegistry();
  const int text = registry->IndexOfClass(TcxTextEditProperties::StaticClass());
  const int memo = registry->IndexOfClass(TcxMemoProperties::StaticClass());
  // Stops the test if the memo is not registered, since the index is used below to fetch the
  // description.
  ASSERT_GE(memo, 0);
  EXPECT_LT(text, memo);
  EXPECT_EQ(registry->Descriptions(memo), "Memo|Represents an edit control that allows editing memo data");
}

}  // namespace

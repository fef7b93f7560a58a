// Interface references: lists that own nothing, identity across interfaces, Supports.
#include "platform/core/classes.h"
#include "platform/core/owned.h"

#include <gtest/gtest.h>

namespace {

struct IHearsColour : IInterface {
  virtual void ColourChanged(int Colour) = 0;
};
struct IHearsFont : IInterface {
  virtual void FontChanged() = 0;
};

// Joins a speaker's list at birth and leaves it before it goes, as listeners do.
class TListener : public TInterfacedPersistent, public IHearsColour, public IHearsFont {
  BRI_CLASS(TListener, TInterfacedPersistent)
 public:
  explicit TListener(IInterfaceList* Speaker = nullptr) : speaker_(Speaker) {
    if (speaker_) speaker_->Add(static_cast<IHearsColour*>(this));
  }
  ~TListener() override {
    if (speaker_) speaker_->Remove(static_cast<IHearsFont*>(this));
  }
  void ColourChanged(int Colour) override { Heard = Colour; }
  void FontChanged() override { ++Fonts; }
  int Heard = 0;
  int Fonts = 0;

 private:
  IInterfaceList* speaker_;
};

TEST(InterfaceList, FindsAnObjectThroughAnyOfItsInterfacesAndOwnsNothing) {
  TOwned<TInterfaceList> list(new TInterfaceList);
  TOwned<TListener> a(new TListener(list.get()));
  TOwned<TListener> b(new TListener(list.get()));
  ASSERT_EQ(list->Count(), 2);
  // Added as one interface, found as another and as the persistent's own.
  EXPECT_EQ(list->IndexOf(static_cast<IHearsFont*>(b.get())), 1);
  EXPECT_EQ(list->IndexOf(static_cast<TInterfacedPersistent*>(a.get())), 0);
  EXPECT_EQ(InterfaceIdentity(static_cast<IHearsFont*>(a.get())),
            InterfaceIdentity(static_cast<IHearsColour*>(a.get())));

  for (int i = 0; i < list->Count(); ++i) list->ItemAs<IHearsColour>(i)->ColourChanged(7);
  EXPECT_EQ(a->Heard, 7);
  EXPECT_EQ(b->Heard, 7);
  EXPECT_EQ(Supports<IHearsFont>(list->Items(1)), static_cast<IHearsFont*>(b.get()));

  // A listener that goes leaves the list; the list never frees one.
  a.reset();
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->First(), list->Last());
  list->Clear();
  b->FontChanged();
  EXPECT_EQ(b->Fonts, 1) << "clearing the list must not have freed the listener";
  EXPECT_EQ(list->Remove(static_cast<IHearsFont*>(b.get())), -1);
  EXPECT_THROW(list->Items(0), EListError);
}

}  // namespace

// Container and editor styles: values resolved from the own settings, the controller
// chain and the defaults; controller cycles, controller destruction, state styles that
// forward to the normal style, and the editor styles' button values.
#include "cx/editors/text/cxContainer.h"
#include "cx/editors/text/cxEdit.h"
#include "platform/core/owned.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

// Checks how container and editor styles resolve their values. Most tests build a style set with a
// normal style and its state styles, attach the normal style to a controller where needed, set
// values at different levels and read back what comes through. A read takes the style's own value
// first, then what the controllers up the chain give, then a default; some values set through a
// state style are stored in the normal style instead. Change notices run the other way, from a
// controller to the sets that listen to it.
class ContainerStyles : public TEditUnitsTest {
 protected:
  // A controller of plain container styles, owned by the test.
  TcxStyleController* NewController() {
    auto* c = new TcxStyleController(nullptr);
    // Ownership passes to owned_ here. Callers get a bare pointer and must not free it, or the
    // controller would be destroyed twice.
    owned_.emplace_back(c);
    return c;
  }
  // Destroyed with the fixture, after the locals of the test body, so a style set declared in a
  // test goes away while its controllers still exist.
  std::vector<TOwned<TObject>> owned_;
};

TEST_F(ContainerStyles, ValuesComeFromTheStyleTheControllerChainOrTheDefault) {
  TcxStyleController* outer = NewController();
  TcxStyleController* inner = NewController();
  // Builds the chain: inner's own style hangs on outer, so once normal is attached to inner a
  // lookup can go normal, inner, outer.
  inner->Style()->SetStyleController(outer);
  TOwned<TcxContainerStyles> styles(new TcxContainerStyles(nullptr, ContainerStyleClassOf<TcxContainerStyle>(),
                                                           ContainerStyleClassOf<TcxContainerStyleEx>()));
  TcxCustomContainerStyle* normal = styles->GetNormalStyle();
  TcxCustomContainerStyle* focused = styles->GetFocusedStyle();
  normal->SetStyleController(inner);
  EXPECT_EQ(normal->StyleController(), inner);
  EXPECT_EQ(focused->StyleController(), inner) << "a state style reports its master's";

  // Neither controller has a border colour yet, so the lookup falls through both.
  EXPECT_EQ(normal->BorderColor(), clWindowFrame) << "the default";
  outer->Style()->SetBorderColor(clRed);
  EXPECT_EQ(normal->BorderColor(), clRed) << "two controllers up";
  inner->Style()->SetBorderColor(clBlue);
  EXPECT_EQ(normal->BorderColor(), clBlue);
  // From here the style's own value hides both blue and red.
  normal->SetBorderColor(clLime);
  EXPECT_EQ(normal->BorderColor(), clLime);
  EXPECT_TRUE(normal->IsValueAssigned(csvBorderColor));

  // A state style looks in the same state of the controllers, then at its master.
  EXPECT_EQ(focused->BorderColor(), clLime);
  // The focused style has no colour of its own and neither has inner's focused style, so outer's
  // yellow is found. It wins over the master's lime, although the master belongs to the same set.
  outer->Styles()->GetFocusedStyle()->SetBorderColor(clYellow);
  EXPECT_EQ(focused->BorderColor(), clYellow);
  // Unlike the focused style, the disabled one does not take the master's lime here; its own
  // default comes first.
  EXPECT_EQ(styles->GetDisabledStyle()->BorderColor(), clBtnShadow) << "the disabled state's default";
  EXPECT_EQ(styles->GetDisabledStyle()->Color(), clBtnFace);
  EXPECT_FALSE(normal->IsValueAssigned(csvButtonStyle)) << "the container styles have ten values";
  // 12 is the last index of the editor styles, which have 13 values. A plain container style has
  // to answer false for it.
  EXPECT_FALSE(normal->IsValueAssigned(12));
}

TEST_F(ContainerStyles, StateStylesForwardTheSharedValuesToTheNormalStyle) {
  TOwned<TcxContainerStyles> styles(new TcxContainerStyles(nullptr, ContainerStyleClassOf<TcxContainerStyle>(),
                                                           ContainerStyleClassOf<TcxContainerStyleEx>()));
  TcxCustomContainerStyle* normal = styles->GetNormalStyle();
  TcxCustomContainerStyle* hot = styles->GetHotStyle();
  // These setters are called on the hot style but store in the normal one, so a caller who means
  // to change one state changes the value the states share.
  hot->SetEdges({bLeft, bTop});
  hot->SetHotTrack(false);
  hot->SetShadow(true);
  hot->SetTransparentBorder(false);
  TOwned<TFont> font(new TFont);
  font->SetSize(14);
  hot->SetFont(font.get());
  EXPECT_EQ(normal->Edges(), (TcxBorders{bLeft, bTop}));
  EXPECT_FALSE(normal->HotTrack());
  EXPECT_TRUE(normal->Shadow());
  EXPECT_FALSE(normal->TransparentBorder());
  EXPECT_EQ(normal->Font()->Size(), 14);
  EXPECT_EQ(hot->AssignedValues(), TcxContainerStyleValues()) << "nothing landed in the hot style";
  // Colours stay per state.
  hot->SetColor(clAqua);
  EXPECT_NE(normal->Color(), clAqua);
  EXPECT_EQ(hot->Color(), clAqua);
}

TEST_F(ContainerStyles, AControllerThatLeadsBackIsRefused) {
  TcxStyleController* a = NewController();
  TcxStyleController* b = NewController();
  a->Style()->SetStyleController(b);
  b->Style()->SetStyleController(a);
  EXPECT_EQ(b->Style()->StyleController(), nullptr) << "a -> b -> a is refused silently";
  // A refused assignment leaves the earlier controller in place: a still reports b, not nullptr.
  a->Style()->SetStyleController(a);
  EXPECT_EQ(a->Style()->StyleController(), b) << "nor a controller of itself";
}

TEST_F(ContainerStyles, DestroyingAControllerMovesItsListenersToTheDefault) {
  // Without this check the later comparisons with the default controller would also pass when both
  // sides are null.
  ASSERT_NE(GetDefaultContainerStyleController(), nullptr);
  // Not made by NewController, because this test frees the controller itself and owned_ would free
  // it a second time.
  auto* c = new TcxStyleController(nullptr);
  TOwned<TcxContainerStyles> styles(new TcxContainerStyles(nullptr, ContainerStyleClassOf<TcxContainerStyle>(),
                                                           ContainerStyleClassOf<TcxContainerStyleEx>()));
  TcxCustomContainerStyle* normal = styles->GetNormalStyle();
  // StyleController reports only a controller set explicitly, while ActiveStyleController falls
  // back to the default one.
  EXPECT_EQ(normal->ActiveStyleController(), GetDefaultContainerStyleController()) << "attached at creation";
  normal->SetStyleController(c);
  c->Style()->SetColor(clMaroon);
  EXPECT_EQ(normal->Color(), clMaroon);
  // The whole set counts as one listener; its state styles add no entries of their own.
  EXPECT_EQ(c->ListenerCount(), 1);
  // From here c dangles, so only the style is asked. The maroon came from the controller and was
  // never stored in the style, so it has to disappear too.
  c->Free();
  EXPECT_EQ(normal->StyleController(), nullptr);
  EXPECT_EQ(normal->ActiveStyleController(), GetDefaultContainerStyleController());
  EXPECT_NE(normal->Color(), clMaroon);
}

TEST_F(ContainerStyles, ControllerChangesReachTheListenersOnce) {
  TcxStyleController* c = NewController();
  TOwned<TcxContainerStyles> styles(new TcxContainerStyles(nullptr, ContainerStyleClassOf<TcxContainerStyle>(),
                                                           ContainerStyleClassOf<TcxContainerStyleEx>()));
  int heard = 0;
  styles->SetOnChanged([&](TObject*) { ++heard; });
  styles->GetNormalStyle()->SetStyleController(c);
  // Attaching the controller may raise a notice itself, so the count starts again before the
  // change under test.
  heard = 0;
  int told = 0;
  c->OnStyleChanged = [&](TObject* Sender) {
    EXPECT_EQ(Sender, c);
    ++told;
  };
  // One change in the controller's style has to raise the controller's own event once and the
  // listening set's event once.
  c->Style()->SetTextColor(clPurple);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(styles->GetNormalStyle()->TextColor(), clPurple);
  // A bracket makes one notice of many changes.
  TcxCustomContainerStyle* normal = styles->GetNormalStyle();
  heard = 0;
  normal->BeginUpdate();
  normal->SetColor(clRed);
  normal->SetBorderStyle(cbsSingle);
  normal->SetShadow(true);
  normal->EndUpdate();
  EXPECT_EQ(heard, 1);
  normal->SetColor(clRed);
  EXPECT_EQ(heard, 1) << "an equal assigned value is no change";
  // The handlers hold references to heard and told. Those locals die before styles, and c outlives
  // the whole test body, so both handlers are taken off first.
  c->OnStyleChanged = nullptr;
  styles->SetOnChanged(nullptr);
}

TEST_F(ContainerStyles, DefaultBorderStylesFollowTheLookAndTheHotTracking) {
  TOwned<TcxContainerStyles> styles(new TcxContainerStyles(nullptr, ContainerStyleClassOf<TcxContainerStyle>(),
                                                           ContainerStyleClassOf<TcxContainerStyleEx>()));
  TcxCustomContainerStyle* normal = styles->GetNormalStyle();
  // No border style is assigned yet, so the normal style derives it from the kind of its look.
  // This loop has to come before the next one, which assigns border styles and so hides the
  // derived ones.
  const std::pair<TcxLookAndFeelKind, TcxContainerBorderStyle> kinds[] = {
      {lfFlat, cbsFlat}, {lfStandard, cbs3D}, {lfUltraFlat, cbsUltraFlat}, {lfOffice11, cbsOffice11}};
  for (const auto& [kind, border] : kinds) {
    normal->LookAndFeel()->SetKind(kind);
    EXPECT_EQ(normal->BorderStyle(), border) << kind;
  }
  // Pairs of the master's border and the one its focused and hot styles show with hot tracking on.
  // None becomes flat, single becomes thick and flat becomes 3D; the other four stay as they are.
  const std::pair<TcxContainerBorderStyle, TcxContainerBorderStyle> hot[] = {
      {cbsNone, cbsFlat}, {cbsSingle, cbsThick},        {cbsThick, cbsThick},      {cbsFlat, cbs3D},
      {cbs3D, cbs3D},     {cbsUltraFlat, cbsUltraFlat}, {cbsOffice11, cbsOffice11}};
  for (const auto& [master, focused] : hot) {
    normal->SetBorderStyle(master);
    normal->SetHotTrack(true);
    EXPECT_EQ(styles->GetFocusedStyle()->BorderStyle(), focused) << master;
    EXPECT_EQ(styles->GetHotStyle()->BorderStyle(), focused) << master;
    // Hot tracking does not touch the disabled style, which keeps the master's border.
    EXPECT_EQ(styles->GetDisabledStyle()->BorderStyle(), master) << master;
    // With hot tracking off the step up is gone: a cbsSingle master gives cbsSingle again instead
    // of cbsThick.
    normal->SetHotTrack(false);
    EXPECT_EQ(styles->GetFocusedStyle()->BorderStyle(), master) << master;
  }
}

TEST_F(ContainerStyles, ValueNames) {
  TOwned<TcxContainerStyles> styles(
      new TcxContainerStyles(nullptr, ContainerStyleClassOf<TcxEditStyle>(), ContainerStyleClassOf<TcxEditStyleEx>()));
  TcxCustomContainerStyle* normal = styles->GetNormalStyle();
  AnsiString name;
  // The editor styles add three values to the container's ten, so the valid indices run from 0 to
  // 12 and 13 has no name.
  EXPECT_EQ(normal->GetValueCount(), 13);
  ASSERT_TRUE(normal->GetValueName(0, name));
  EXPECT_EQ(name, "BorderColor");
  ASSERT_TRUE(normal->GetValueName(9, name));
  EXPECT_EQ(name, "TransparentBorder");
  ASSERT_TRUE(normal->GetValueName(12, name));
  EXPECT_EQ(name, "PopupBorderStyle");
  EXPECT_FALSE(normal->GetValueName(13, name));
  TOwned<TcxContainerStyles> plain(new TcxContainerStyles(nullptr, ContainerStyleClassOf<TcxContainerStyle>(),
                                                          ContainerStyleClassOf<TcxContainerStyleEx>()));
  EXPECT_FALSE(plain->GetNormalStyle()->GetValueName(10, name));
}

TEST_F(ContainerStyles, EditorButtonValuesFallBackToTheNormalStyle) {
  TOwned<TcxContainerStyles> styles(
      new TcxContainerStyles(nullptr, ContainerStyleClassOf<TcxEditStyle>(), ContainerStyleClassOf<TcxEditStyleEx>()));
  // The casts hold only because this set was built with the editor style classes; a set of plain
  // container styles must not be cast this way.
  auto* normal = static_cast<TcxCustomEditStyle*>(styles->GetNormalStyle());
  auto* focused = static_cast<TcxCustomEditStyle*>(styles->GetFocusedStyle());
  EXPECT_EQ(normal->ButtonStyle(), btsDefault);
  normal->SetButtonStyle(btsUltraFlat);
  EXPECT_EQ(focused->ButtonStyle(), btsUltraFlat) << "not assigned in the focused style";
  focused->SetButtonStyle(bts3D);
  EXPECT_EQ(focused->ButtonStyle(), bts3D);
  EXPECT_EQ(normal->ButtonStyle(), btsUltraFlat) << "the button style is per state";
  focused->SetButtonTransparency(ebtHideInactive);
  EXPECT_EQ(normal->ButtonTransparency(), ebtHideInactive) << "transparency lives in the master";
  focused->SetPopupBorderStyle(epbsFrame3D);
  EXPECT_EQ(normal->PopupBorderStyle(), epbsFrame3D);
  EXPECT_TRUE(normal->IsValueAssigned(csvButtonTransparency));
  // The value was set through the focused style, but its assigned mark is in the normal style too.
  EXPECT_FALSE(focused->AssignedValues().Contains(csvButtonTransparency));
  EXPECT_TRUE(normal->PopupFlag());
  // This setter on the focused style and PopupFlag on the normal one meet in the same stored
  // value.
  focused->SetButtonTransparencyFlag(false);
  EXPECT_FALSE(normal->PopupFlag());

  // Assign copies the button values with the container's.
  TOwned<TcxContainerStyles> copy(
      new TcxContainerStyles(nullptr, ContainerStyleClassOf<TcxEditStyle>(), ContainerStyleClassOf<TcxEditStyleEx>()));
  // Copied after the changes above, so the copy has to show the values set through the focused
  // style as well as the normal style's own.
  copy->AssignNormalStyle(normal);
  auto* copied = static_cast<TcxCustomEditStyle*>(copy->GetNormalStyle());
  EXPECT_EQ(copied->ButtonStyle(), btsUltraFlat);
  EXPECT_EQ(copied->ButtonTransparency(), ebtHideInactive);
  EXPECT_FALSE(copied->PopupFlag());
}

TEST_F(ContainerStyles, TheEditStyleControllerSharesEditorStyles) {
  TOwned<TcxEditStyleController> c(new TcxEditStyleController(nullptr));
  // The controller has to hold editor styles itself, or it would have no button values to hand on.
  ASSERT_TRUE(Is<TcxEditStyle>(c->Style()));
  ASSERT_TRUE(Is<TcxEditStyleEx>(c->StyleFocused()));
  TOwned<TcxContainerStyles> styles(
      new TcxContainerStyles(nullptr, ContainerStyleClassOf<TcxEditStyle>(), ContainerStyleClassOf<TcxEditStyleEx>()));
  auto* normal = static_cast<TcxCustomEditStyle*>(styles->GetNormalStyle());
  normal->SetStyleController(c.get());
  // Only the normal style is attached to the controller, yet the set's hot style finds this value
  // by looking in the controller's hot style.
  c->StyleHot()->SetButtonStyle(btsHotFlat);
  EXPECT_EQ(static_cast<TcxCustomEditStyle*>(styles->GetHotStyle())->ButtonStyle(), btsHotFlat);
  EXPECT_EQ(normal->StyleController(), c.get());
  normal->SetStyleController(nullptr);
}

}  // namespace

// Settings objects: captions and gradients with their colour tables, fills, bevels and
// their extents, alpha and bitmap effects, the summaries a property inspector shows, and
// the control-state table.
#include "auxlibs/vx/vxcfcsettings.h"
#include "auxlibs/vx/vxeffecttext.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"

#include <gtest/gtest.h>

namespace {

using BS = TVxBevelStyle;

// Counts the notifications of a settings object.
template <class T>
struct TWatched {
  TOwned<T> obj = MakeOwned<T>();
  int changes = 0;
  TWatched() {
    // The handler captures this, so a TWatched has to stay where it was built. It is attached
    // after construction, so changes start from zero for the finished object.
    obj->OnChange = [this](TObject*) { ++changes; };
  }
  // Lets a test write fx->SetAngle() for the object and fx.changes for the counter.
  T* operator->() { return obj.get(); }
};

TEST(VxCaption, AnglesPositionsAndCopies) {
  TWatched<TVxFxCaption> fx;
  fx->SetAngle(360);
  EXPECT_EQ(fx->Angle(), 0);
  EXPECT_EQ(fx.changes, 0) << "360 is 0, which it already was";
  fx->SetAngle(45);
  fx->SetPosition(3, 4);
  EXPECT_EQ(fx.changes, 1) << "setting the position tells nobody";
  EXPECT_EQ(fx->PosY(), 4);

  TOwned<TVxFxCaption> copy = MakeOwned<TVxFxCaption>();
  // Set to a value the source does not have, so that finding it after Assign shows it was left
  // alone.
  copy->SetOrientation(toBottomRight);
  fx->SetStyle(tdExtrude);
  fx->SetLightColor(clRed);
  copy->Assign(fx.obj.get());
  EXPECT_EQ(copy->Orientation(), toBottomRight) << "Orientation is not copied";
  EXPECT_EQ(copy->Angle(), 45);
  EXPECT_EQ(copy->PosX(), 3);
  EXPECT_EQ(copy->LightColor(), clRed);
}

TEST(VxCaption, Summaries) {
  // Indexed by the style's value, so the order must follow the enumeration from tdNone to
  // tdExtrudeEnh.
  const char* styles[] = {"{Disabled}",      "{sunken}",        "{raised}",     "{sunken shadow}",
                          "{raised shadow}", "{PColor sunken}", "{}",           "{shadow}",
                          "{outline}",       "{extrude}",       "{extrude enh}"};
  TOwned<TVxFxCaption> fx = MakeOwned<TVxFxCaption>();
  for (int s = tdNone; s <= tdExtrudeEnh; ++s) {
    fx->SetStyle(static_cast<TVxThreeDStyle>(s));
    EXPECT_EQ(fx->SummaryText(), styles[s]);
  }
  fx->SetStyle(tdSunken);
  fx->SetAngle(45);
  EXPECT_EQ(fx->SummaryText(), "{sunken, rot: 45°}");
  // "{Disabled}" needs both no style and no angle; with an angle the style part is just left
  // empty.
  fx->SetStyle(tdNone);
  EXPECT_EQ(fx->SummaryText(), "{ rot: 45°}");
  TOwned<TVxGradient> g = MakeOwned<TVxGradient>();
  EXPECT_EQ(g->SummaryText(), "vertical, Col: 16, 2 col mode");
  g->SetTwoColors(false);
  g->SetStyle(gstTopRightDiagonal);
  EXPECT_EQ(g->SummaryText(), "top right diag, Col: 16, mult. col mode");
}

TEST(VxGradient, ColourTables) {
  TWatched<TVxGradient> g;
  ASSERT_EQ(g->Colors().size(), 16u);
  EXPECT_EQ(g->Colors().front(), clBlue);
  EXPECT_EQ(g->Colors().back(), clBlack);
  // Entry i lies i / 15 of the way, not i / 16, so that the last of the 16 entries is exactly the
  // end colour. At 8 that is 255 - 136 = 119.
  EXPECT_EQ(g->Colors()[8], RGB(0, 0, 119)) << "255 - MulDiv(255, 8, 15)";

  g->SetTwoColors(false);
  EXPECT_TRUE(g->Colors().empty()) << "no user colours, no table";
  g->SetColorList({clRed, clLime, clBlue});
  // Neighbouring ramps share a colour that is stored once: red to lime takes 5 entries, lime to
  // blue adds 4. Lime is therefore at 4 and blue at 8.
  ASSERT_EQ(g->Colors().size(), 9u) << "16 div 3 = 5 steps, then 4 more";
  EXPECT_EQ(g->Colors()[0], clRed);
  EXPECT_EQ(g->Colors()[4], clLime);
  EXPECT_EQ(g->Colors()[8], clBlue);

  // A single step would divide by zero: it holds the start colour.
  std::vector<TColor> table;
  ColorRamp(clRed, clBlue, 1, true, table);
  EXPECT_EQ(table, std::vector<TColor>{clRed});
  // The count is held between 2 and 236, as the next checks show, which keeps the ramp's divisor
  // above zero.
  g->SetColorCount(1);
  EXPECT_EQ(g->ColorCount(), 2);
  g->SetColorCount(250);
  EXPECT_EQ(g->ColorCount(), 236);

  EXPECT_EQ(g->Palette(), nullptr);
  g->SetPaletteRealize(true);
  EXPECT_NE(g->Palette(), nullptr);
  g->SetPaletteRealize(false);
  EXPECT_EQ(g->Palette(), nullptr);
  // One third of the way with the fractions dropped: 255 / 3 = 85, 100 / 3 = 33 and 10 / 3 = 3.
  EXPECT_EQ(BlendColor(RGB(0, 0, 0), RGB(255, 100, 10), 1, 3), RGB(85, 33, 3));
}

TEST(VxGradient, TheColourListInAFormResourceReplacesTheOneThere) {
  TOwned<TVxGradient> g = MakeOwned<TVxGradient>();
  // The numbers are colours with red in the low byte: 255 is clRed, 65280 clLime and 16711680
  // clBlue.
  const std::string text = "TwoColors = False\nColorList = (255 65280 16711680)";
  ReadPropertiesFromText(g.get(), nullptr, text, "g");
  // Read a second time on purpose: a reader that appended would end with six colours.
  ReadPropertiesFromText(g.get(), nullptr, text, "g");
  EXPECT_EQ(g->ColorList(), (std::vector<TColor>{clRed, clLime, clBlue}));
  EXPECT_EQ(g->Colors().size(), 9u);
}

TEST(VxBevel, ExtentsAndShadows) {
  TWatched<TVxBevel> b;
  b->SetBorderWidth(2);
  b->SetBorderInnerWidth(1);
  // Outer border 2 plus inner border 1; with no bevel style set, the bevel widths add nothing.
  EXPECT_EQ(b->Extent(), 3);
  b->SetStyleOuter(BS::bvFrameRaised);
  EXPECT_EQ(b->Extent(), 5) << "3 + outer width 1 + 1 for the frame";
  b->SetStyleInner(BS::bvLowered);
  // A plain inner bevel adds its width of 1, without the extra pixel a frame takes.
  EXPECT_EQ(b->Extent(), 6);

  b->SetStyleOuter(BS::bvShadow);
  EXPECT_EQ(b->StyleInner(), BS::bvShadow) << "a shadow is on both sides";
  EXPECT_EQ(b->Extent(), 2) << "inner width and inner border";
  EXPECT_EQ(b->ShadowExtent(), 3);
  b->SetStyleInner(BS::bvRaised);
  EXPECT_EQ(b->StyleOuter(), BS::bvNone) << "or on neither";

  // The earlier changes are already counted, so the test compares with this value instead of zero.
  const int before = b.changes;
  b->SetStandardStyle(lsRaised);
  EXPECT_EQ(b.changes, before) << "the standard style does not count in custom mode";
  b->SetMode(bmStandard);
  // The 2 belongs to the raised style and the 1 matches the inner border set above. A single line
  // takes 1 instead of 2, and an edge without sides leaves just the inner 1.
  EXPECT_EQ(b->Extent(), 2 + 1);
  b->SetStandardStyle(lsSingle);
  EXPECT_EQ(b->Extent(), 1 + 1);
  b->SetMode(bmEdge);
  EXPECT_EQ(b->Extent(), 3);
  b->SetBorderSides({});
  EXPECT_EQ(b->Extent(), 1);
  b->SetMode(bmWindows);
  EXPECT_EQ(b->Extent(), 3);
  EXPECT_EQ(b->SummaryText(), "{Windows style}");
  TOwned<TVxBevel> copy = MakeOwned<TVxBevel>();
  copy->Assign(b.obj.get());
  EXPECT_EQ(copy->Extent(), 3);
}

TEST(VxFill, PlacementChangesCountOnlyForAnUntiledBitmap) {
  TWatched<TVxFillObject> f;
  EXPECT_EQ(f->Style(), sfNone);
  EXPECT_EQ(f->SummaryText(), "{Disabled}");
  // With style sfNone there is no bitmap to place, so the new alignment is kept without a
  // notification.
  f->SetAlignment(agCenter);
  EXPECT_EQ(f.changes, 0);
  f->SetStyle(sfBitmap);
  // Placement begins to count from here, as a bitmap that is not tiled depends on its offset. The
  // counter is read afterwards to leave out these two setup changes.
  f->SetTileMode(tmNone);
  const int before = f.changes;
  f->SetOffsetX(4);
  EXPECT_EQ(f.changes, before + 1);
  f->Brush()->SetColor(clRed);
  EXPECT_EQ(f.changes, before + 2) << "the brush tells its owner";

  TOwned<TVxFillObject> copy = MakeOwned<TVxFillObject>();
  copy->Assign(f.obj.get());
  EXPECT_EQ(copy->Brush()->Color(), clRed);
  EXPECT_EQ(copy->Style(), sfBitmap);
  EXPECT_EQ(copy->OffsetX(), 0) << "placement is not copied";
}

TEST(VxEffects, AlphaAndBitmapEffects) {
  TWatched<TVxBitmapEffectObject> e;
  // The alpha object belongs to the effect; this is a plain pointer to it, not a second owner.
  TVxAlphaObject* alpha = e->AlphaBlend();
  EXPECT_EQ(alpha->SummaryText(), "{Disabled}");
  // Choosing a fill style is what enables the alpha effect. The notification climbs from the fill
  // to the alpha object and on to the effect object that is being watched.
  alpha->FillObject()->SetStyle(sfGradient);
  EXPECT_EQ(alpha->SummaryText(), "{Enabled (grad), strength: 0.600}");
  EXPECT_GT(e.changes, 0) << "a change deep inside reaches the effect's owner";
  e->SetFlipVertical(true);
  e->SetBrightness(-20);
  EXPECT_EQ(e->SummaryText(), "{alpha,FV,B}");
  e->SetBuffered(true);
  EXPECT_NE(e->Buffer(), nullptr);
  e->SetBuffered(false);
  EXPECT_EQ(e->Buffer(), nullptr);

  // The overlay follows its image list, a copy included, and forgets a list that goes.
  TOwned<TVxImageList> list = MakeOwned<TVxImageList>(nullptr);
  TVxImageListItem* item = list->Items(list->AddItem());
  TOwned<TBitmap> strip = MakeOwned<TBitmap>();
  FillBitmap(strip.get(), TRect(0, 0, 32, 16), clRed);
  alpha->SetImageList(list.get());
  // The item has no images yet, so there is nothing to load.
  EXPECT_TRUE(alpha->FillObject()->ListBitmap()->Empty());
  item->AddStrip(strip.get());
  // The strip is 32 wide and holds two images; the overlay takes one of them, hence 16.
  EXPECT_EQ(alpha->FillObject()->ListBitmap()->Width(), 16) << "reloaded when the list changed";
  TOwned<TVxAlphaObject> copy = MakeOwned<TVxAlphaObject>();
  copy->Assign(alpha);
  EXPECT_EQ(copy->ImageList(), list.get());
  // Assign registers the copy with the list as well. Without its own link the copy would keep a
  // dangling pointer once the list is destroyed below.
  EXPECT_EQ(list->LinkCount(), 2);
  list.reset();
  EXPECT_EQ(alpha->ImageList(), nullptr);
  EXPECT_EQ(copy->ImageList(), nullptr);
  copy->SetImageList(nullptr);  // nothing left to unregister from
}

TEST(VxSettingsObjects, SmallObjectsAndTheStateTable) {
  TOwned<TVxCtlSettings> s = MakeOwned<TVxCtlSettings>();
  EXPECT_EQ(s->SummaryText(), "Transp.: False, CtlXP: True");
  TOwned<TVxColorObject> c = MakeOwned<TVxColorObject>();
  EXPECT_EQ(c->SummaryText(), "clBtnFace");
  c->SetColor(0x123456);
  // A colour with a name shows the name; others appear as eight hex digits after a dollar sign.
  EXPECT_EQ(c->SummaryText(), "$00123456");

  StartVxStates();
  // A reference to the shared table, so its entries must not be used after FinishVxStates empties
  // it.
  const auto& states = VxStateList();
  ASSERT_EQ(states.size(), 8u);
  EXPECT_EQ(states[0].Name, "Disabled");
  EXPECT_EQ(states[4].Name, "Hot");
  EXPECT_EQ(states[4].Conditions[1], 1) << "Hot needs the mouse above";
  FinishVxStates();
  EXPECT_TRUE(VxStateList().empty());
}

TEST(VxEffectText, EffectSpaceAndTurnedBounds) {
  TOwned<TVx3DCaption> c = MakeOwned<TVx3DCaption>();
  c->SetLightDepth(2);
  c->SetShadowDepth(3);
  // Extra pixels by style value: the light depth 2 alone, both depths 2 + 3 = 5, or the shadow
  // depth 3 alone. They are added at the right and bottom, so the top-left corner stays put.
  const int grow[] = {0, 2, 2, 5, 5, 5, 5, 3, 3, 3, 3};
  for (int s = tdNone; s <= tdExtrudeEnh; ++s) {
    c->SetStyle(static_cast<TVxThreeDStyle>(s));
    TRect r(10, 10, 20, 20);
    AdjustRectForEffect(c.get(), r);
    EXPECT_EQ(r, TRect(10, 10, 20 + grow[s], 20 + grow[s])) << s;
  }
  TRect r(5, 5, 105, 25);
  RotatedBounds(r, 90);
  EXPECT_EQ(r, TRect(0, 0, 20, 100));
  r = TRect(5, 5, 105, 25);
  RotatedBounds(r, 0);
  EXPECT_EQ(r, TRect(5, 5, 105, 25)) << "not moved to the origin";
  RotatedBounds(r, 45);
  // The unturned 100 x 20 rectangle needs (100 + 20) x 0.7071 = 84.85 pixels each way at 45
  // degrees, cut to 84, and unlike the turn by 0 the result starts at the origin.
  EXPECT_EQ(r, TRect(0, 0, 84, 84));
}

}  // namespace

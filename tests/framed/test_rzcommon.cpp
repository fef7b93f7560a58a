// Colour maths, gradients, borders and the frame controller.
#include "framed_fixture.h"

#include "framed/rzlabel.h"
#include "framed/rzradchk.h"
#include "framed/rztabs.h"
#include "platform/core/formres.h"
#include "platform/vcl/extctrls.h"

#include <functional>
#include <string>
#include <vector>

namespace framedtest {
namespace {

// Packs red into the low byte and blue into the third, so Rgb(210, 70, 0) is 0x0046D2. The parts
// are not masked, so each must lie in 0 to 255 or it spills into its neighbour.
TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

TEST(RzColour, HslConversionsAndShades) {
  struct Hsl {
    TColor c;
    int h, s, l;
  };
  for (Hsl t : {Hsl{clWhite, 0, 0, 240}, Hsl{clRed, 0, 240, 120}, Hsl{clGray, 0, 0, 120}}) {
    Byte h, s, l;
    RgbToHsl(t.c, h, s, l);
    // The bytes are widened to int so that a failure prints numbers instead of characters, and the
    // array compares all three parts in one check.
    EXPECT_EQ((std::array<int, 3>{h, s, l}), (std::array<int, 3>{t.h, t.s, t.l})) << std::hex << t.c;
  }
  EXPECT_EQ(HslToRgb(0, 0, 0), clBlack);
  EXPECT_EQ(HslToRgb(0, 240, 120), clRed);
  // Over 240 the hue 160 would be exactly two thirds of the circle, pure blue. Over 239 it lands a
  // little further: 160 * 6 / 239 is about 4.017, and the excess of 0.017 times 255 leaves a red
  // of 4.
  EXPECT_EQ(HslToRgb(160, 240, 120), Rgb(4, 0, 255)) << "the hue is divided by 239";
  EXPECT_EQ(TintColor(clWhite, 50), clWhite);
  EXPECT_EQ(ShadeColor(clBlack, 50), clBlack);
  // A shift of 0 has to hand back the system colour itself, not the RGB value it currently stands
  // for.
  EXPECT_EQ(ShiftColorLightness(clBtnFace, 0), clBtnFace) << "unresolved";
  EXPECT_EQ(ShiftColorLightness(clGray, -10), ShadeColor(clGray, 10));
  EXPECT_TRUE(ColorsNearlyEqual(0x336699, 0x336699));
  EXPECT_FALSE(ColorsNearlyEqual(clBlack, clWhite));
  EXPECT_EQ(BlendByAlpha(clWhite, clBlack, 255), clWhite);
  EXPECT_EQ(BlendByAlpha(clWhite, clBlack, 0), clBlack);
  // 0x0000FF xor 0xFFFFFF is 0xFFFF00, which in this byte order is full green and blue.
  EXPECT_EQ(XorColors(clRed, clWhite), Rgb(0, 255, 255));
}

TEST(RzText, StripAcceleratorsAndVersionTests) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A single ampersand is dropped and a doubled one becomes one. A trailing ampersand has no
  // character to mark and stays.
  for (Case c : {Case{"&Save", "Save"}, Case{"a&&b", "a&b"}, Case{"end&", "end&"}, Case{"", ""}, Case{"x", "x"}})
    EXPECT_EQ(StripAccelerators(c.in), c.out) << c.in;
  EXPECT_TRUE(OsVersionAtLeast(osrWin98, VER_PLATFORM_WIN32_NT, 5, 1));
  // Windows 7 is 6.1, so the minor number 0 of 10.0 is below the one asked for. The case passes
  // only if the major number decides first.
  EXPECT_TRUE(OsVersionAtLeast(osrWin7, VER_PLATFORM_WIN32_NT, 10, 0));
  // The platform counts as well as the number: 4.90 on the Windows 9x line is not at least Windows
  // 2000. Two lines down the exact test turns 5.2 away, because XP is 5.1.
  EXPECT_FALSE(OsVersionAtLeast(osrWin2000, VER_PLATFORM_WIN32_WINDOWS, 4, 90));
  EXPECT_TRUE(OsVersionIs(osrWinMe, VER_PLATFORM_WIN32_WINDOWS, 4, 90));
  EXPECT_FALSE(OsVersionIs(osrWinXP, VER_PLATFORM_WIN32_NT, 5, 2));
  EXPECT_TRUE(OsVersionAtLeast(osrWinVista)) << "the host stands in for NT 6.1";
}

// A bitmap to draw on, read back as RGB colours.
struct TPad {
  TBitmap* bmp = new TBitmap;
  // The whole bitmap is filled first, so a pixel that still has the fill colour shows that the
  // drawing under test left it alone.
  TPad(int w, int h, TColor fill = clWhite) {
    bmp->SetSize(w, h);
    bmp->Canvas()->Brush()->SetColor(fill);
    bmp->Canvas()->FillRect(TRect(0, 0, w, h));
  }
  // The pad owns its bitmap, so colours have to be read through At before the scope of the pad
  // ends.
  ~TPad() { bmp->Free(); }
  TCanvas* C() { return bmp->Canvas(); }
  TColor At(int x, int y) { return bmp->Canvas()->Pixels(x, y); }
};

// Gives the colour k steps of n along the way, worked out for each channel in 16.16 fixed point.
// Mix(stop, start, 3, 4) takes red from 210 down by 3 * 52.5 to 52.5, cut to 52, and the full
// result is Rgb(52, 17, 157).
TColor Mix(TColor from, TColor to, int k, int n) {
  auto ch = [&](int shift) {
    int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
    // The step is divided out and truncated before it is multiplied by k. The gradient checks
    // compare for equality, so changing the order of the arithmetic could move an expected channel
    // by one.
    int step = ((b << 16) - (a << 16)) / n;
    return ((a << 16) + k * step) >> 16;
  };
  return Rgb(ch(0), ch(8), ch(16));
}

TEST(RzGradient, BandsPutStartAndStopWhereTheyBelong) {
  const TColor start = Rgb(0, 0, 210), stop = Rgb(210, 70, 0);
  {
    // The seven rows are the colour bands. The width of 20 is more than two 8-pixel strips, so x =
    // 13 lies in the second strip and x = 19 in the third.
    TPad p(20, 7);
    DrawGradient(p.C(), TRect(0, 0, 20, 7), gdHorizontalEnd, start, stop, 1);
    EXPECT_EQ(p.At(0, 6), stop);
    EXPECT_EQ(p.At(19, 6), stop) << "the 8-pixel strip is copied across";
    // Stop is step 0 on row 6 and each row upwards adds one step, so row 0 is step 6 of 7: Rgb(30,
    // 10, 180). Start itself would be step 7, which has no row.
    EXPECT_EQ(p.At(0, 0), Mix(stop, start, 6, 7)) << "one step short of Start";
    EXPECT_EQ(p.At(13, 0), p.At(0, 0));
  }
  {
    TPad p(10, 7);
    DrawGradient(p.C(), TRect(0, 0, 10, 7), gdHorizontalCenter, start, stop, 1);
    EXPECT_EQ(p.At(3, 3), stop) << "the first pass begins with Stop on row 3";
    EXPECT_EQ(p.At(3, 6), start) << "the second with Start on row 6";
    // Rows 3 up to 0 are steps 0 to 3 of 4, so the top row stops short of Start while the bottom
    // row has it exactly. The two halves are not mirror images.
    EXPECT_EQ(p.At(3, 0), Mix(stop, start, 3, 4));
  }
  {
    TPad p(30, 12);
    DrawGradient(p.C(), TRect(0, 0, 30, 12), gdVerticalEnd, start, stop, 1);
    EXPECT_EQ(p.At(29, 0), stop);
    EXPECT_EQ(p.At(29, 11), stop) << "the 8-pixel row is copied down";
    // Here the 30 columns are the bands, counted from the right. Column 0 is step 29 of 30, and
    // its red is 210 - 29 * 7 = 7.
    EXPECT_EQ(p.At(0, 5), Mix(stop, start, 29, 30));
  }
  {
    // The yellow ground makes the flat green fill visible, and that green is in turn the ground on
    // which the empty rectangle must leave no red or blue.
    TPad p(10, 10, clYellow);
    DrawGradient(p.C(), TRect(0, 0, 10, 10), gdHorizontalEnd, clGreen, clGreen, 1);
    EXPECT_EQ(p.At(0, 0), clGreen) << "equal colours give a flat fill";
    EXPECT_EQ(p.At(9, 9), clGreen);
    DrawGradient(p.C(), TRect(2, 2, 2, 9), gdHorizontalEnd, clRed, clBlue, 1);
    EXPECT_EQ(p.At(2, 5), clGreen) << "no width, nothing drawn";
  }
  {
    TPad p(40, 40);
    DrawGradient(p.C(), TRect(0, 0, 40, 40), gdSquareBox, start, stop, 1);
    // Adds up the red and blue differences and leaves green out. Start and Stop are 420 apart by
    // this measure, so the limit of 45 allows roughly a tenth of the range.
    auto dist = [](TColor a, TColor b) {
      return std::abs((a & 0xFF) - (b & 0xFF)) + std::abs(((a >> 16) & 0xFF) - ((b >> 16) & 0xFF));
    };
    EXPECT_LT(dist(p.At(0, 0), start), 45) << "the box runs to Start on the outer edge";
    EXPECT_EQ(p.At(39, 39), p.At(0, 0));
    EXPECT_EQ(p.At(19, 19), stop) << "and has Stop in the centre";
    EXPECT_EQ(p.At(20, 20), p.At(19, 19)) << "mirrored";
  }
  {
    TPad p(40, 20);
    DrawGradient(p.C(), TRect(0, 0, 40, 20), gdDiagonalUp, start, stop, 1);
    auto dist = [](TColor a, TColor b) {
      return std::abs((a & 0xFF) - (b & 0xFF)) + std::abs(((a >> 16) & 0xFF) - ((b >> 16) & 0xFF));
    };
    EXPECT_LT(dist(p.At(0, 19), start), 30) << "Start at the lower left";
    EXPECT_LT(dist(p.At(39, 0), stop), 30) << "Stop at the upper right";
  }
}

TEST(RzBorders, SidesBevelsAndFrames) {
  {
    TPad p(10, 10);
    // With no sides given, nothing is drawn and the rectangle comes back unshrunk. This differs
    // from clNone on all sides, which draws nothing but still takes a pixel from each edge.
    EXPECT_EQ(PaintSides(p.C(), TRect(0, 0, 10, 10), clRed, clRed, {}), TRect(0, 0, 10, 10));
    EXPECT_EQ(p.At(0, 0), clWhite);
    EXPECT_EQ(PaintSides(p.C(), TRect(0, 0, 10, 10), clNone, clNone, sdAllSides), TRect(1, 1, 9, 9));
    EXPECT_EQ(p.At(0, 0), clWhite) << "clNone draws nothing but still shrinks";
    // Three rings cover columns 0 to 2 on the left and 7 to 9 on the right. Pixels 2 and 7 are
    // thus the innermost bevel pixels, and 3 is the first one inside.
    EXPECT_EQ(PaintBevel(p.C(), TRect(0, 0, 10, 10), clRed, clBlue, 3, sdAllSides), TRect(3, 3, 7, 7));
    EXPECT_EQ(p.At(2, 5), clRed);
    EXPECT_EQ(p.At(7, 5), clBlue);
    EXPECT_EQ(p.At(3, 5), clWhite);
  }
  {
    TPad p(10, 10);
    EXPECT_EQ(PaintBorder(p.C(), TRect(0, 0, 10, 10), fsGroove), TRect(2, 2, 8, 8));
    TColor sh = ColorToRGB(clBtnShadow), hi = ColorToRGB(clBtnHighlight);
    EXPECT_EQ(p.At(0, 4), sh) << "a shadow frame at (0,0)-(9,9)";
    EXPECT_EQ(p.At(8, 4), sh);
    EXPECT_EQ(p.At(1, 4), hi) << "over a highlight frame at (1,1)-(10,10)";
    EXPECT_EQ(p.At(9, 4), hi);
  }
  {
    TPad p(10, 10);
    // With only the top side asked for, the groove is two lines, one on row 0 and one on row 1.
    // The pixels checked are at opposite ends of them.
    PaintBorderSides(p.C(), TRect(0, 0, 10, 10), fsGroove, {sdTop});
    EXPECT_EQ(p.At(9, 0), ColorToRGB(clBtnShadow)) << "the upper-left colour at (Right - 1, Top)";
    EXPECT_EQ(p.At(0, 1), ColorToRGB(clBtnHighlight)) << "the lower-right colour at (Left, Top + 1)";
  }
  {
    TPad a(12, 12), b(12, 12);
    PaintColorBorder(a.C(), TRect(0, 0, 12, 12), clSilver, fsFlatRounded);
    PaintColorBorder(b.C(), TRect(0, 0, 12, 12), clSilver, fsBump);
    // Through PaintColorBorder both styles have to give the same picture, so every pixel is
    // compared. ASSERT ends the test at the first difference instead of reporting up to 144.
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
  }
  {
    // The black ground tells the untouched inside from the rings. Right and bottom are not among
    // the sides, so (19, 5) on the outer ring and (18, 8) on the second still show the window
    // colour.
    TPad p(20, 10, clBlack);
    PaintControlFrame(p.C(), 20, 10, fsFlat, clWindow, clRed, {sdLeft, sdTop});
    EXPECT_EQ(p.At(0, 5), clRed);
    EXPECT_EQ(p.At(19, 5), ColorToRGB(clWindow)) << "the outer rings take the colour first";
    EXPECT_EQ(p.At(18, 8), ColorToRGB(clWindow));
    EXPECT_EQ(p.At(5, 5), clBlack);
  }
  {
    TPad p(10, 10);
    TRect out;
    // With no styles and zero widths the border takes no room, so the rectangle handed back
    // through the last argument must equal the one passed in.
    PaintLayeredBorder(p.C(), TRect(1, 2, 9, 8), fsNone, fsNone, 0, sdAllSides, 1, clRed, clWhite, clGray, clGray, 0,
                       clWhite, clWhite, false, false, out);
    EXPECT_EQ(out, TRect(1, 2, 9, 8));
  }
  {
    // The centre row of an even-height glyph is one above the middle.
    TPad p(11, 10);
    PaintDirectionArrow(p.C(), TRect(0, 0, 11, 10), 0, 0, false, true);
    // The base of the up arrow is at cy + 1 = 5, its bottom edge left out.
    EXPECT_EQ(p.At(5, 4), clBlack);
    EXPECT_EQ(p.At(5, 5), clWhite);
    TPad q(8, 8);
    EXPECT_EQ(PaintFocusDots(q.C(), TRect(0, 0, 8, 8)), TRect(1, 1, 7, 7));
    // The dots alternate: of the pixels checked, those where x + y is odd are black, and (0, 2)
    // keeps the white ground.
    EXPECT_EQ(q.At(0, 1), clBlack);
    EXPECT_EQ(q.At(0, 2), clWhite);
    EXPECT_EQ(q.At(1, 0), clBlack);
  }
}

// A control that takes what a controller offers through the interface.
class TClientProbe : public TControl, public IFrameControllerClient {
  BRI_CLASS(TClientProbe, TControl)
 public:
  explicit TClientProbe(TComponent* AOwner) : TControl(AOwner) {}
  int changed = 0;
  // Counting the calls lets the tests tell one combined push from several single ones.
  void FrameControllerChanged() override { ++changed; }
};

TEST_F(FramedTest, FrameControllerPushesToLinkedControls) {
  TForm* f = NewForm();
  auto* fc = new TRzFrameController(f);
  auto* e = Add<TRzEdit>(f, 10, 10, 100, 24);
  auto* quiet = Add<TRzEdit>(f, 10, 50, 100, 24);
  // The mask has to be emptied before the control is linked, because linking itself pushes the
  // controller's values.
  quiet->SetFrameControllerNotifications({});
  auto* client = new TClientProbe(f);
  fc->SetFrameStyle(fsGroove);
  e->SetFrameController(fc);
  quiet->SetFrameController(fc);
  fc->LinkControl(client);
  EXPECT_EQ(e->FrameStyle(), fsGroove) << "linking pushes everything";
  EXPECT_EQ(quiet->FrameStyle(), fsFlat) << "no notifications, nothing taken";
  EXPECT_EQ(client->changed, 1) << "an interface client is asked whatever the mask";
  EXPECT_TRUE(e->FrameVisible() == fc->FrameVisible());

  // Colour: the focus colour moves along but only the colour is pushed.
  fc->SetColor(clYellow);
  EXPECT_EQ(fc->FocusColor(), clYellow);
  EXPECT_EQ(e->NormalColor(), clYellow);
  // Gives the edit a focus colour that differs from the controller's. It survives the frame colour
  // push, since that carries one property, and is overwritten by the full push further down.
  e->SetFocusColor(clAqua);
  fc->SetFrameColor(clRed);
  EXPECT_EQ(e->FrameColor(), clRed);
  EXPECT_EQ(e->FocusColor(), clAqua) << "no full push yet";
  // One call came from linking, one from SetColor and one from SetFrameColor.
  EXPECT_EQ(client->changed, 3);

  // Held pushes come out as one full push.
  fc->HoldPushes();
  fc->SetFrameHotStyle(fsBump);
  fc->SetFrameSides({sdLeft});
  fc->SetReadOnlyColor(clGray);
  // The edit still has its earlier hot style and the client count stands still, so none of the
  // three setters got through during the hold.
  EXPECT_EQ(e->FrameHotStyle(), fsFlatBold);
  EXPECT_EQ(client->changed, 3);
  fc->ReleasePushes();
  EXPECT_EQ(client->changed, 4);
  EXPECT_EQ(e->FrameHotStyle(), fsBump);
  EXPECT_EQ(e->FrameSides(), TSides{sdLeft});
  EXPECT_EQ(e->FocusColor(), clYellow);
  fc->ReleasePushes();
  EXPECT_EQ(fc->UpdateCount(), 0) << "an unmatched release pushes and stays at 0";
  EXPECT_EQ(client->changed, 5);

  // A controller's storage rule: supplied properties are not written, others where they
  // differ from their default.
  EXPECT_FALSE(GetPropInfo(e->ClassType(), "FrameStyle")->Stored(e));
  // This edit takes nothing from the controller, and its style is still the default, so there is
  // nothing to write. Once the style is set to fsGroove it differs from the default and is stored,
  // even though the edit is linked.
  EXPECT_FALSE(GetPropInfo(quiet->ClassType(), "FrameStyle")->Stored(quiet));
  quiet->SetFrameStyle(fsGroove);
  EXPECT_TRUE(GetPropInfo(quiet->ClassType(), "FrameStyle")->Stored(quiet));

  // Assigning another controller copies the values and pushes once.
  auto* other = new TRzFrameController(f);
  other->SetFrameStyle(fsRaised);
  other->SetFocusColor(clLime);
  // Two properties differ on the other controller, yet the count may rise by only one.
  int before = client->changed;
  fc->Assign(other);
  EXPECT_EQ(client->changed, before + 1);
  EXPECT_EQ(e->FrameStyle(), fsRaised);
  EXPECT_EQ(e->FocusColor(), clLime);

  // The list goes when the last control leaves, and comes back with the next.
  fc->UnlinkControl(client);
  quiet->SetFrameController(nullptr);
  e->SetFrameController(nullptr);
  // The list is a null pointer, not an empty vector, when no control is linked, so callers must
  // test it before use.
  EXPECT_EQ(fc->LinkedControls(), nullptr);
  e->SetFrameController(fc);
  ASSERT_NE(fc->LinkedControls(), nullptr);
  EXPECT_EQ(fc->LinkedControls()->size(), 1u);
  // A controller that goes clears the control's reference.
  fc->Free();
  EXPECT_EQ(e->FrameController(), nullptr);
}

// Any control linked by LinkControl leaves the controller's links when it is freed, by
// whatever end: freed alone, with its owner, with its parent, at the end of its scope;
// and a controller freed first leaves nothing behind in the control. Before, a control
// that is not a framed one stayed linked once freed, and the next push wrote into it.
TEST_F(FramedTest, AControlLinkedFromOutsideLeavesTheControllerWhenFreed) {
  // A control of the kind made, or one that ends with the scope it is linked in.
  auto scoped = []<class C>(TRzFrameController* fc, TWinControl* parent) {
    C c(nullptr);
    c.SetParent(parent);
    fc->LinkControl(&c);
    ASSERT_EQ(fc->LinkedControls()->size(), 2u);
  };
  const struct {
    const char* kind;
    TControl* (*make)(TComponent*);
    std::function<void(TRzFrameController*, TWinControl*)> inScope;
  } kKinds[] = {
      {"an edit", [](TComponent* o) -> TControl* { return new TEdit(o); },
       [&](TRzFrameController* fc, TWinControl* p) { scoped.operator()<TEdit>(fc, p); }},
      {"a label", [](TComponent* o) -> TControl* { return new TLabel(o); },
       [&](TRzFrameController* fc, TWinControl* p) { scoped.operator()<TLabel>(fc, p); }},
      {"a framed edit", [](TComponent* o) -> TControl* { return new TRzEdit(o); },
       [&](TRzFrameController* fc, TWinControl* p) { scoped.operator()<TRzEdit>(fc, p); }},
      {"a controller's client", [](TComponent* o) -> TControl* { return new TClientProbe(o); },
       [&](TRzFrameController* fc, TWinControl* p) { scoped.operator()<TClientProbe>(fc, p); }},
  };
  enum TEnd { eFree, eOwnerFreed, eParentFreed, eScopeEnds, eControllerFirst };
  for (const auto& k : kKinds)
    for (TEnd end : {eFree, eOwnerFreed, eParentFreed, eScopeEnds, eControllerFirst}) {
      SCOPED_TRACE(std::string(k.kind) + " end " + std::to_string(end));
      TForm* f = NewForm();
      auto* fc = new TRzFrameController(f);
      // The keeper stays linked throughout, so the list never becomes null, and it shows that
      // later pushes still reach the controls that remain.
      auto* keeper = new TEdit(f);
      keeper->SetParent(f);
      fc->LinkControl(keeper);
      auto* owner = new TComponent(nullptr);
      auto* parent = new TPanel(f);
      parent->SetParent(f);
      if (end == eScopeEnds) {
        k.inScope(fc, parent);
      } else {
        // Only the owner case gives the control an owner. Otherwise nothing but the tested end may
        // free it, or it would be freed twice.
        TControl* c = k.make(end == eOwnerFreed ? owner : nullptr);
        c->SetParent(parent);
        fc->LinkControl(c);
        ASSERT_EQ(fc->LinkedControls()->size(), 2u);
        switch (end) {
          case eFree: c->Free(); break;
          case eOwnerFreed: FreeAndNil(owner); break;
          // The control has no owner here. It goes because a parent window frees the controls it
          // contains.
          case eParentFreed: FreeAndNil(parent); break;
          case eControllerFirst:
            // Sets fc to null, which also skips the checks on the list below. The control is freed
            // afterwards and must no longer turn to its controller.
            FreeAndNil(fc);
            c->Free();
            break;
          default: break;
        }
      }
      if (fc) {
        ASSERT_NE(fc->LinkedControls(), nullptr);
        EXPECT_EQ(*fc->LinkedControls(), std::vector<TControl*>{keeper});
        fc->SetFrameStyle(fsGroove);  // pushes to every linked control
        fc->SetColor(clYellow);
        EXPECT_EQ(keeper->Color(), clYellow);
      }
      // This owner belongs to no form, so it has to be freed by hand. In the owner case FreeAndNil
      // has already set it to null.
      FreeObject(owner);
      f->Free();
    }
}

TEST_F(FramedTest, BlinkingListSwitchesStateOnItsFirstTick) {
  auto* list = new TRzBlinkingControlsList;
  TForm* f = NewForm();
  auto* probe = new TClientProbe(f);
  std::vector<std::pair<UINT, WPARAM>> seen;
  // Replaces the probe's message handling. It answers 1 to the question whether it is blinking,
  // and records both messages so that their order can be checked.
  probe->WindowProc = [&](TMessage& m) {
    if (m.Msg == RZ_ISBLINKING) m.Result = 1;
    if (m.Msg == RZ_ISBLINKING || m.Msg == RZ_BLINK) seen.emplace_back(m.Msg, m.WParam);
  };
  list->Add(probe);
  EXPECT_EQ(list->BlinkState(), 1);
  // The test clock has to move before the messages are pumped, or no tick would be due.
  AdvanceClock(500);
  Pump();
  EXPECT_EQ(list->BlinkState(), 0);
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{RZ_ISBLINKING, 0}, {RZ_BLINK, 0}}));
  list->Remove(probe);
  // Removing a control that is no longer in the list must leave the count at 0.
  list->Remove(probe);
  EXPECT_EQ(list->Count(), 0);
  // Hands the list to the global pointer, through which it is then freed. It must be empty by now,
  // or it would be kept.
  BlinkingControls = list;
  FreeBlinkingListIfEmpty();
  EXPECT_EQ(BlinkingControls, nullptr);
}

TEST_F(FramedTest, FrameControllerReadsLegacyPropertiesFromOldResources) {
  auto* form = new TForm(Application);
  ReadComponentFromText(form,
                        "object K: TForm\n"
                        "  object fc: TRzFrameController\n"
                        "    FrameFlat = True\n"
                        "    FrameFocusStyle = fsRaised\n"
                        "  end\n"
                        "  object e: TRzEdit\n"
                        "    FrameController = fc\n"
                        "  end\n"
                        "end\n",
                        "fc.form");
  auto* fc = static_cast<TRzFrameController*>(form->FindComponent("fc"));
  auto* e = static_cast<TRzEdit*>(form->FindComponent("e"));
  ASSERT_TRUE(fc && e);
  EXPECT_TRUE(fc->FrameHotTrack());
  EXPECT_EQ(fc->FrameStyle(), fsStatus);
  // FrameFlat alone sets several properties, so the result depends on the order in the resource:
  // the focus style is read second and has the last word on the hot style.
  EXPECT_EQ(fc->FrameHotStyle(), fsRaised) << "the focus style came after the flat flag";
  EXPECT_EQ(e->FrameController(), fc);
  EXPECT_EQ(e->FrameStyle(), fsStatus);
  EXPECT_TRUE(e->FrameHotTrack());
}

// The design-time About placeholder: published where the library shows it, never stored,
// and a value written to it changes nothing.
TEST_F(FramedTest, AboutIsPublishedNeverStoredAndWithoutEffect) {
  TForm* f = NewForm();
  const std::vector<TComponent*> components{new TRzFrameController(f), new TRzRegIniFile(f), new TRzCheckBox(f),
                                            new TRzRadioButton(f),     new TRzLabel(f),      new TRzPageControl(f)};
  for (TComponent* c : components) {
    const TPropInfo* about = GetPropInfo(c->ClassType(), "About");
    ASSERT_NE(about, nullptr) << c->ClassName();
    // Stored is itself a callable that may be unset, so it is checked before the next line calls
    // it.
    ASSERT_TRUE(about->Stored) << c->ClassName();
    EXPECT_FALSE(about->Stored(c)) << c->ClassName();
    TPropValue v;
    v.Kind = about->Kind;
    v.Str = "Version 1";
    about->Set(c, v);
    EXPECT_EQ(about->Get(c).Str, "") << c->ClassName();
  }
}

}  // namespace
}  // namespace framedtest

// One of each editor read from a form resource, bound to the staff table and painted
// headless: frames, buttons, the check glyph and the focused state, pixel by pixel.
#include "editors_fixture.h"
#include "tests/support/binary_dir.h"

#include "platform/core/formres.h"
#include "platform/host/headless.h"

#include <fstream>
#include <sstream>

namespace editorstest {
namespace {

// The form class the resource is read into. Its pointers start null and are filled by the reader,
// which matches component names with the names given in Publish; a renamed component needs the
// same change here.
class TEditorsForm : public TForm {
  BRI_CLASS(TEditorsForm, TForm)
 public:
  explicit TEditorsForm(TComponent* AOwner) : TForm(AOwner) {}
  TDataSource* ds = nullptr;
  TDBEditEh* edtName = nullptr;
  TDBDateTimeEditEh* dtBirth = nullptr;
  TDBComboBoxEh* cbDept = nullptr;
  TDBNumberEditEh* neSalary = nullptr;
  TDBCheckBoxEh* chkActive = nullptr;
  static void Publish(TPublisher<TEditorsForm>& p) {
    p.Field("ds", &TEditorsForm::ds);
    p.Field("edtName", &TEditorsForm::edtName);
    p.Field("dtBirth", &TEditorsForm::dtBirth);
    p.Field("cbDept", &TEditorsForm::cbDept);
    p.Field("neSalary", &TEditorsForm::neSalary);
    p.Field("chkActive", &TEditorsForm::chkActive);
  }
};

class EditorsForm : public EditorsTest {
 protected:
  // Builds the form in a fixed order: the component classes are registered before the text is
  // read, and the data source gets the fixture's query after reading, because ds is null until
  // then. The form is shown last, with its editors already bound.
  TEditorsForm* Load() {
    RegisterDataClasses();
    OpenStaff();
    const std::string file = SourceDir() + "/tests/grid/editors/editors.form";
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto* f = new TEditorsForm(Application);
    form = f;
    ReadComponentFromText(f, text.str(), file);
    f->ds->SetDataSet(qry);
    ShowActive(f);
    return f;
  }
  // A pixel of the screen now.
  static TColor At(int x, int y) { return testsupport::TScreenShot().At(x, y); }
  static TColor Sys(int index) { return static_cast<TColor>(GetSysColor(index)); }
  // Pixels of colour C in a screen rectangle.
  static int Count(const TRect& r, TColor c) {
    testsupport::TScreenShot shot;
    int n = 0;
    // Right and Bottom are exclusive, so a rectangle from 10 to 13 covers the three columns 10, 11
    // and 12.
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (shot.At(x, y) == c) ++n;
    return n;
  }
  // Moves a rectangle from the control's client coordinates to screen coordinates. It arrives by
  // value, so the caller's rectangle is unchanged.
  static TRect ScreenOf(TControl* c, TRect r) {
    const TPoint o = c->ClientToScreen(TPoint(0, 0));
    OffsetRect(&r, o.X, o.Y);
    return r;
  }
};

TEST_F(EditorsForm, EachEditorShowsItsFieldInAFrameWithItsButtons) {
  TEditorsForm* f = Load();
  EXPECT_EQ(f->edtName->EditText(), "张三");
  EXPECT_EQ(f->dtBirth->EditText(), "2024-02-29");
  EXPECT_EQ(f->cbDept->EditText(), "二部");
  EXPECT_EQ(f->neSalary->EditText(), "1,234.50");
  EXPECT_EQ(f->chkActive->State(), cbChecked);
  Pump();
  // The picture is for a person to look at; no check reads it.
  HeadlessBackend().SaveWindowPng(f->Handle(), TestArtifactPath("tests/grid/editors", "editors.png"));

  // Every edit stands in a sunken frame around a window-coloured client area.
  for (TCustomDBEditEh* e : std::initializer_list<TCustomDBEditEh*>{f->edtName, f->dtBirth, f->cbDept, f->neSalary}) {
    const TRect w = testsupport::ScreenRect(e);
    // The frame is probed at half height, away from the corners where its light and dark sides
    // meet. From the left come the shadow line and the darker line inside it; the outermost line
    // on the right is light.
    const int midY = (w.Top + w.Bottom) / 2;
    EXPECT_EQ(At(w.Left, midY), Sys(COLOR_BTNSHADOW)) << e->Name();
    EXPECT_EQ(At(w.Left + 1, midY), Sys(COLOR_3DDKSHADOW)) << e->Name();
    EXPECT_EQ(At(w.Right - 1, midY), Sys(COLOR_BTNHIGHLIGHT)) << e->Name();
    // The lowest client row at the left edge is taken as background, clear of the text.
    const TPoint c = e->ClientToScreen(TPoint(0, e->ClientHeight() - 1));
    EXPECT_EQ(At(c.X, c.Y), Sys(COLOR_WINDOW)) << e->Name();
  }

  // The drop-down buttons: raised faces with a dark arrow in the middle, standing at
  // the right of the text area.
  for (TCustomDBEditEh* e : std::initializer_list<TCustomDBEditEh*>{f->dtBirth, f->cbDept, f->neSalary}) {
    TEditButtonControlEh* b = e->ButtonControl(0);
    ASSERT_TRUE(b->Visible()) << e->Name();
    // Left and Width are in the editor's client coordinates, so this equality means the button
    // ends exactly at the right edge of the client area, with no gap.
    EXPECT_EQ(b->Left() + b->Width(), e->ClientWidth()) << e->Name();
    const TRect br = ScreenOf(b, TRect(0, 0, b->Width(), b->Height()));
    EXPECT_EQ(At(br.Left + 2, br.Top + 2), Sys(COLOR_BTNFACE)) << e->Name();
    EXPECT_EQ(At(br.Left, br.Top), Sys(COLOR_BTNHIGHLIGHT)) << "the raised edge, " << e->Name();
    EXPECT_EQ(At(br.Right - 1, br.Bottom - 1), Sys(COLOR_3DDKSHADOW)) << e->Name();
    // Cutting 3 pixels from each side keeps the raised edge out of the count, so the black pixels
    // found belong to the arrow.
    const TRect middle(br.Left + 3, br.Top + 3, br.Right - 3, br.Bottom - 3);
    EXPECT_GE(Count(middle, clBlack), 4) << "the arrow, " << e->Name();
  }
  // The name editor's ellipsis button: three dots, no arrow.
  TEditButtonControlEh* dots = f->edtName->ButtonControl(1);
  ASSERT_TRUE(dots->Visible());
  EXPECT_EQ(f->edtName->ButtonControl(0)->Width(), 0) << "its main button is hidden";
  const TRect dr = ScreenOf(dots, TRect(0, 0, dots->Width(), dots->Height()));
  EXPECT_GE(Count(dr, clBlack), 3);

  // The number stands right-aligned next to its button while not focused.
  testsupport::TScreenShot shot;
  const TPoint nc = f->neSalary->ClientToScreen(TPoint(0, 0));
  // The searched area stops where the button begins, so its arrow cannot pass for a digit, and 2
  // rows are cut at top and bottom. The rightmost dark pixel must then lie within about 8 pixels
  // of the button.
  const int ink = shot.RightmostInk(
      TRect(nc.X, nc.Y + 2, nc.X + f->neSalary->ButtonControl(0)->Left(), nc.Y + f->neSalary->ClientHeight() - 2),
      [&](int x, int y) { return shot.Dark(x, y); });
  EXPECT_GT(ink, nc.X + f->neSalary->ButtonControl(0)->Left() - 8);

  // The check box: a white box with a dark check mark, left of its caption.
  TRect g, t;
  // PartRects fills g with the glyph's rectangle and t with the caption's, both in client
  // coordinates, so they are moved to the screen before pixels are counted.
  f->chkActive->PartRects(g, t);
  const TRect gs = ScreenOf(f->chkActive, g);
  EXPECT_GE(Count(TRect(gs.Left + 3, gs.Top + 3, gs.Right - 3, gs.Bottom - 3), clBlack), 6);
  EXPECT_GT(Count(TRect(gs.Left + 2, gs.Top + 2, gs.Right - 2, gs.Bottom - 2), clWhite), 20);
}

TEST_F(EditorsForm, TheFocusedEditorShowsItsSelectionAndTheCheckBoxItsFocusFrame) {
  TEditorsForm* f = Load();
  // Counts highlight-coloured pixels in the editor's client area. A selection gives far more than
  // 50, and an editor without the focus must show none, so moving the focus has to repaint both
  // editors.
  auto selected = [&](TCustomDBEditEh* e) {
    const TPoint o = e->ClientToScreen(TPoint(0, 0));
    return Count(TRect(o.X, o.Y, o.X + e->ClientWidth(), o.Y + e->ClientHeight()), Sys(COLOR_HIGHLIGHT));
  };
  Focus(f->edtName);
  EXPECT_GT(selected(f->edtName), 50) << "entered with its text selected";
  EXPECT_EQ(selected(f->dtBirth), 0);
  Focus(f->dtBirth);
  EXPECT_EQ(selected(f->edtName), 0);
  EXPECT_GT(selected(f->dtBirth), 50);

  // The check box's focus frame: a dotted line just above its caption.
  TRect g, t;
  f->chkActive->PartRects(g, t);
  // Counts dark pixels in the single row above the caption, across the caption's width.
  // DT_CALCRECT measures the text into m without drawing, which needs the check box's own font on
  // the canvas. With a height of 17 and a text 13 high, top is 8 - 6 = 2, so row 1 is read.
  auto frameInk = [&] {
    RECT m = t;
    TCanvas* c = f->Canvas();
    c->SetFont(f->chkActive->Font());
    const AnsiString s = f->chkActive->Caption();
    DrawTextA(c->Handle(), s.c_str(), static_cast<int>(s.size()), &m, DT_CALCRECT | DT_SINGLELINE);
    const int top = f->chkActive->Height() / 2 - (m.Bottom - m.Top) / 2;
    const TRect line = ScreenOf(f->chkActive, TRect(t.Left, top - 1, t.Left + (m.Right - m.Left), top));
    return testsupport::TScreenShot().DarkCount(line);
  };
  EXPECT_EQ(frameInk(), 0);
  Focus(f->chkActive);
  // The line is dotted, so a few dark pixels are enough and a full row is not expected.
  EXPECT_GT(frameInk(), 3);
  // The glyph is hot while focused: pressing Space shows it pressed (grey inside).
  const TRect gs = ScreenOf(f->chkActive, g);
  // The white count before the key press is the baseline; the pressed glyph must lose more than
  // half of it.
  const int whiteBefore = Count(TRect(gs.Left + 2, gs.Top + 2, gs.Right - 2, gs.Bottom - 2), clWhite);
  // Key down and key up are sent apart because the pressed look exists just between them. The
  // release completes the toggle, which unchecks the box and puts the record into edit state.
  InjectKey(VK_SPACE, true);
  Pump();
  EXPECT_LT(Count(TRect(gs.Left + 2, gs.Top + 2, gs.Right - 2, gs.Bottom - 2), clWhite), whiteBefore / 2);
  InjectKey(VK_SPACE, false);
  Pump();
  EXPECT_EQ(f->chkActive->State(), cbUnchecked);
  EXPECT_EQ(qry->State(), dsEdit);
  qry->Cancel();
}

}  // namespace
}  // namespace editorstest

namespace editorstest {
namespace {

// Writes a form with three unbound editors to text and reads that text into a second form, so both
// the stored properties and their effect after loading are checked.
TEST_F(EditorsForm, UnboundValuesFormatsAndMasksGoThroughAFormResource) {
  ShowForm();
  auto* dt = new TDBDateTimeEditEh(form);
  // The names are needed for the way back: FindComponent looks the copies up by them.
  dt->SetName("dt");
  dt->SetParent(form);
  dt->SetEditFormat("DD.MM.YY");
  dt->SetValue(VarFromDateTime(EncodeDate(2026, 3, 1)));
  auto* ne = new TDBNumberEditEh(form);
  ne->SetName("ne");
  ne->SetParent(form);
  ne->SetValue(Variant(12.5));
  ne->SetIncrement(0.5);
  auto* ed = new TDBEditEh(form);
  ed->SetName("ed");
  ed->SetParent(form);
  ed->SetEditMask("000;1;_");
  ed->SetText("123");
  const std::string text = WriteComponentToText(form);
  for (const char* part : {"EditFormat = 'DD.MM.YY'", "EditMask = '000;1;_'", "Increment = 0.5", "Text = '123'"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // EditFormat alone has to carry the information: after reading, setting the format makes the
  // kind dtkCustomEh again.
  EXPECT_EQ(text.find("Kind ="), std::string::npos) << "a custom format stores no kind";

  // The copy is a plain TForm without published fields, so its editors are looked up by name. The
  // dynamic_cast gives null for a missing or differently typed component, hence the assertion
  // before the first use.
  auto* copy = new TForm(Application);
  ReadComponentFromText(copy, text, "copy.form");
  auto* dt2 = dynamic_cast<TDBDateTimeEditEh*>(copy->FindComponent("dt"));
  auto* ne2 = dynamic_cast<TDBNumberEditEh*>(copy->FindComponent("ne"));
  auto* ed2 = dynamic_cast<TDBEditEh*>(copy->FindComponent("ed"));
  ASSERT_TRUE(dt2 && ne2 && ed2);
  EXPECT_EQ(dt2->Kind(), dtkCustomEh);
  EXPECT_EQ(dt2->EditText(), "01.03.26");
  // The text shows a two-digit year, but the value is stored as a date of its own, so 2026 comes
  // back in full.
  EXPECT_EQ(dt2->Value().AsDateTime(), EncodeDate(2026, 3, 1));
  EXPECT_EQ(ne2->Value().AsDouble(), 12.5);
  // 0.5 and 12.5 are exact in binary, so these comparisons need no tolerance after the trip
  // through text.
  EXPECT_EQ(ne2->Increment(), 0.5L);
  EXPECT_EQ(ed2->EditMask(), "000;1;_");
  EXPECT_EQ(ed2->Text(), "123");
  // The copy is not the form the fixture holds, so the test frees it itself.
  copy->Free();
}

}  // namespace
}  // namespace editorstest

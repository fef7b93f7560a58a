// Chinese typed through an input method: what is being composed shows at the caret of the
// search box, the edit dialog's boxes and the settings grid's cell editor, underlined;
// the committed text lands there; keys during a composition are the input method's, and a
// click on another box ends the composition.
#include "ime_pixels.h"
#include "menu_fixture.h"

#include "app/U_Set.h"
#include "grid/base/inplaceedit.h"
#include "platform/win/imm.h"
#include "tests/support/pixels.h"

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;

class ImeTest : public MenuTest {
 protected:
  // The longest run of the text colour within one pixel row of a control's client area.
  static TInkRun InkRun(HWND h, COLORREF ink) {
    RECT rc;
    GetClientRect(h, &rc);
    return LongestInkRun(rc.Right, rc.Bottom, [&](int x, int y) { return testsupport::WindowPixel(h, x, y) == ink; });
  }
  // The composition shows in the focused box: underlined over its own width, ending at
  // the caret; the box's text is still what it was.
  static void ExpectCompositionAtCaret(TWinControl* box, const AnsiString& comp, const AnsiString& text) {
    ASSERT_EQ(GetFocus(), box->Handle());
    EXPECT_EQ(box->Text(), text);
    Pump();
    RedrawWindow(box->Handle(), nullptr, nullptr, RDW_UPDATENOW);
    POINT caret;
    GetCaretPos(&caret);
    HideCaret(box->Handle());
    const TInkRun run = InkRun(box->Handle(), ColorToRGB(box->Font()->Color()));
    ShowCaret(box->Handle());
    EXPECT_EQ(run.Width(), TextWidthIn(box->Handle(), comp)) << "underlined under the whole composition";
    EXPECT_EQ(run.x1, caret.X) << "ending at the caret";
    EXPECT_GT(run.y, caret.Y);
  }
  static TDBGridEh* SettingsGrid() { return Up<Tfrm_set>()->DBGrid; }
};

TEST_F(ImeTest, TheSearchBoxShowsTheCompositionAtItsCaretAndSearchesForTheCommittedText) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  TRzEdit* edt = frm_main->edt;
  Search(u8"");
  const TNames all = Names();
  InjectComposition(u"zhang", 5);
  Pump();
  ExpectCompositionAtCaret(edt, "zhang", "");
  EXPECT_EQ(Names(), all) << "no search while composing";
  InjectText(u"张");
  Pump();
  EXPECT_EQ(edt->Text(), "张");
  EXPECT_EQ(Names(), TNames{"张三"});
  EXPECT_LT(InkRun(edt->Handle(), ColorToRGB(edt->Font()->Color())).Width(), TextWidthIn(edt->Handle(), "zhang"))
      << "the composition is gone";
}

// Before, text committed while the read-only result grid had the keyboard went nowhere.
TEST_F(ImeTest, TextComposedOrTypedOnTheResultGridGoesToTheSearchBox) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  TRzEdit* edt = frm_main->edt;
  Search(u8"138");
  Click(CentreOf(frm_main->DBgrid));
  Pump();
  ASSERT_EQ(GetFocus(), frm_main->DBgrid->Handle());
  InjectComposition(u"li", 2);
  Pump();
  ExpectCompositionAtCaret(edt, "li", "138");
  InjectText(u"李");
  Pump();
  EXPECT_EQ(edt->Text(), "李") << "a new search in place of the old one";
  EXPECT_EQ(Names(), TNames{"李四"});
  Click(CentreOf(frm_main->DBgrid));
  Pump();
  ASSERT_EQ(GetFocus(), frm_main->DBgrid->Handle());
  Type(u8"555");
  Pump();
  EXPECT_EQ(edt->Text(), "555");
  EXPECT_EQ(Names(), TNames{"O'Neil"});
}

TEST_F(ImeTest, TheEditDialogsBoxesTakeCompositionsAndAClickElsewhereEndsOne) {
  MakeDatabase({kContacts[1]});
  ASSERT_TRUE(StartBook());
  Tfrm_edit* e = nullptr;
  int cancels = 0;
  Shortcut('N', {[&] {
                   e = Up<Tfrm_edit>();
                   ASSERT_NE(e, nullptr);
                   e->DBEdt_name->SetFocus();
                   InjectComposition(u"zhang", 5);
                   // Backspace and Escape go to the input method: Escape would cancel the
                   // dialog, Backspace is the input method's to shorten the composition.
                   InjectKey(VK_BACK, true);
                   InjectComposition(u"zhan", 4);
                   InjectKey(VK_BACK, false);
                 },
                 [&] {
                   ExpectCompositionAtCaret(e->DBEdt_name, "zhan", "");
                   InjectKey(VK_ESCAPE, true);
                   InjectCompositionEnd();
                   InjectKey(VK_ESCAPE, false);
                 },
                 [&] {
                   ASSERT_TRUE(e->Visible()) << "Escape ended the composition, not the dialog";
                   EXPECT_EQ(e->DBEdt_name->Text(), "");
                   InjectComposition(u"zhang", 5);
                 },
                 [&] {
                   cancels = HeadlessBackend().CompositionCancelCount();
                   Click(CentreOf(e->RzDBEdt_dw));
                 },
                 [&] {
                   // Before, the composition went on in the box clicked, and Space put 张 there.
                   ASSERT_EQ(GetFocus(), e->RzDBEdt_dw->Handle());
                   EXPECT_EQ(HeadlessBackend().CompositionCancelCount(), cancels + 1) << "the input method dropped it";
                   InjectCompositionEnd();  // what the input method says to that
                   InjectKey(VK_SPACE, true);
                   InjectKey(VK_SPACE, false);
                 },
                 [&] {
                   EXPECT_EQ(e->RzDBEdt_dw->Text(), " ") << "a plain Space, nothing of the composition";
                   Key(VK_BACK);
                   Click(CentreOf(e->DBEdt_name));
                 },
                 [&] {
                   InjectComposition(u"zhangsan", 8);
                   InjectText(u"张三");
                 },
                 [&] {
                   EXPECT_EQ(e->DBEdt_name->Text(), "张三");
                   Click(CentreOf(e->btn_ok));
                 }});
  EXPECT_EQ(Up<Tfrm_edit>(), nullptr);
  EXPECT_EQ(messages, TNames{});
  EXPECT_EQ(Row("张三", "py,fullpy,单位"), (TNames{"ZS", "ZHANGSAN", ""}));
}

TEST_F(ImeTest, ACompositionStartedOnASettingsGridCellGoesOnInTheCellEditor) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  Search(u8"");
  Shortcut('S', {[&] {
                   TDBGridEh* g = SettingsGrid();
                   const TRect r = g->CellRect(2 + g->IndicatorOffset(), 1 + g->GetTopDataOffset());
                   Click(g->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
                 },
                 [&] {
                   // Before, the candidates stood where the last caret had been.
                   TDBGridEh* g = SettingsGrid();
                   ASSERT_EQ(GetFocus(), g->Handle());
                   ASSERT_FALSE(g->EditorMode());
                   const TRect cell = g->CellRect(g->Col(), g->Row());
                   const TPoint at = g->ClientToScreen(cell.TopLeft());
                   EXPECT_EQ(HeadlessBackend().CompositionWindow(), g->Handle());
                   EXPECT_EQ(HeadlessBackend().CompositionPlace(), Bounds(at.X, at.Y, cell.Width(), cell.Height()))
                       << "the candidates go beside the current cell";
                   InjectComposition(u"yidong", 6);
                 },
                 [&] {
                   TDBGridEh* g = SettingsGrid();
                   ASSERT_TRUE(g->EditorMode()) << "the composition opened the editor";
                   TInplaceEdit* ed = g->InplaceEditor();
                   const AnsiString before = ed->Text();
                   ExpectCompositionAtCaret(ed, "yidong", before);
                   InjectText(u"移动");
                 },
                 [&] {
                   EXPECT_EQ(SettingsGrid()->InplaceEditor()->Text(), "移动");
                   Key(VK_RETURN);
                   Key(VK_DOWN);
                 },
                 [&] {
                   TADOQuery* aq = Up<Tfrm_set>()->AQ;
                   ASSERT_TRUE(aq->Locate("Field_Name", Variant(AnsiString("号码1")), TLocateOptions()));
                   EXPECT_EQ(aq->FieldByName("DispName")->AsString(), "移动");
                   Click(CentreOf(Up<Tfrm_set>()->btn_cancel));
                 }});
  EXPECT_EQ(Up<Tfrm_set>(), nullptr);
}

}  // namespace
}  // namespace apptest

// The edit control: value flow between field and text, keys, buttons, the list of
// recently used values, hints, painting and the in-place mode.
#include "editors_fixture.h"

#include "platform/core/formres.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"

namespace editorstest {
namespace {

using EditControl = EditorsTest;

TEST_F(EditControl, ShowsEditsPostsCancelsAndFollowsTheRecord) {
  OpenStaff();
  auto* e = Editor<TDBEditEh>("姓名");
  EXPECT_EQ(e->EditText(), "张三");
  EXPECT_TRUE(e->InnerReadOnly()) << "not editable until editing begins";

  Focus(e);
  // Because everything is selected on entry, the first character typed replaces the old text
  // instead of being added to it.
  EXPECT_EQ(e->SelLength(), static_cast<int>(e->EditText().size())) << "entered with everything selected";
  Type(u8"王五");
  Pump();
  EXPECT_EQ(e->EditText(), "王五");
  // Typing is what puts the dataset into edit state; the editor had been read-only until then.
  EXPECT_EQ(qry->State(), dsEdit);
  Focus(Elsewhere());
  EXPECT_EQ(qry->FieldByName("姓名")->AsString(), "王五") << "leaving writes the field";
  // Leaving has written the field only. Post is what takes the record to the table, where Stored
  // reads it with a separate query.
  qry->Post();
  EXPECT_EQ(Stored("姓名", 1).AsString(), "王五");

  qry->Next();
  EXPECT_EQ(e->EditText(), "李四");

  // Esc takes a change back and selects the field's text again.
  Focus(e);
  Type(u8"X");
  Pump();
  EXPECT_EQ(e->EditText(), "X");
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(e->EditText(), "李四");
  EXPECT_EQ(e->SelLength(), static_cast<int>(e->EditText().size()));
  // After Esc the editor counts as unchanged, so leaving it has nothing to write. The Cancel below
  // ends the edit of the record itself.
  EXPECT_FALSE(e->Modified());
  qry->Cancel();
  EXPECT_EQ(Stored("姓名", 2).AsString(), "李四");
}

TEST_F(EditControl, TextAndValueWritesCommitAtOnce) {
  OpenStaff();
  auto* e = Editor<TDBEditEh>("状态");
  // A write from code needs no focus and no call of Edit: it puts the dataset into edit state and
  // writes the field by itself.
  e->SetText("Cherry");
  EXPECT_EQ(qry->State(), dsEdit);
  EXPECT_EQ(qry->FieldByName("状态")->AsString(), "Cherry");
  EXPECT_EQ(e->Value().AsString(), "Cherry");

  // Inside OnUpdateData a Text write is the value being posted: it is not committed again.
  struct THandler : TObject {
    TCustomDBEditEh* editor = nullptr;
    int calls = 0;
    // SetText commits at once everywhere else, so committing from in here would call this handler
    // again, and again from there. Handled tells the editor that the handler has seen to the
    // field, which is why the field still holds "Cherry" afterwards.
    void Update(TObject*, bool& Handled) {
      ++calls;
      editor->SetText("Durian");
      Handled = true;
    }
  } h;
  h.editor = e;
  e->OnUpdateData = TUpdateDataEventEh(&h, &THandler::Update);
  e->SetText("Elder");
  EXPECT_EQ(h.calls, 1);
  EXPECT_EQ(e->EditText(), "Durian");
  EXPECT_EQ(qry->FieldByName("状态")->AsString(), "Cherry") << "the handler wrote nothing itself";
  qry->Cancel();
}

TEST_F(EditControl, ACommitThatFailsKeepsTheUserInTheControl) {
  OpenStaff();
  auto* e = Editor<TDBEditEh>("姓名");
  struct TRefuse : TObject {
    // Every attempt to commit fails here, as it would when a field refuses its value.
    void Update(TObject*, bool&) { throw Exception("refused"); }
  } refuse;
  e->OnUpdateData = TUpdateDataEventEh(&refuse, &TRefuse::Update);
  Focus(e);
  Type(u8"Q");
  Pump();
  // The framework reports the error; the focus stays.
  Focus(Elsewhere());
  // The error arrives through the message box handler of the fixture, with a full stop added to
  // the exception's text. The list holds exactly one entry, so the failure is reported once.
  EXPECT_EQ(shownErrors, std::vector<AnsiString>{"refused."});
  EXPECT_TRUE(e->Focused());
  EXPECT_EQ(e->SelLength(), 1) << "all of the text selected";
  qry->Cancel();
}

TEST_F(EditControl, UnboundKeepsItsOwnValueAndStoresIt) {
  ShowForm();
  // Owned by the form, so that the form stores it.
  auto* e = new TDBEditEh(form);
  e->SetName("Free");
  e->SetParent(form);
  EXPECT_TRUE(e->IsUnbound());
  Focus(e);
  Type(u8"abc");
  Pump();
  Focus(Elsewhere());
  EXPECT_EQ(e->DataLink()->UnboundValue.AsString(), "abc");
  EXPECT_EQ(e->Value().AsString(), "abc");
  // With no field behind it, the value has nowhere to live but the form, so it is written there as
  // the Text property. Once the editor is bound, the field is the source and the property is left
  // out.
  const std::string text = WriteComponentToText(form);
  EXPECT_NE(text.find("Text = 'abc'"), std::string::npos) << text;

  OpenStaff();
  e->SetDataSource(source);
  e->SetDataField("姓名");
  EXPECT_EQ(WriteComponentToText(form).find("Text = "), std::string::npos) << "a bound editor stores no text";
}

TEST_F(EditControl, ButtonsStandInnermostFirstWithTheirWidths) {
  ShowForm();
  auto* e = Editor<TDBEditEh>(nullptr, 10, 10, 200, 21);
  e->EditButton()->SetVisible(true);
  auto* b1 = static_cast<TEditButtonEh*>(e->EditButtons()->Add());
  auto* b2 = static_cast<TEditButtonEh*>(e->EditButtons()->Add());
  // Only this button has a width of its own; the other two take the width of a scroll bar.
  b2->SetWidth(20);
  Pump();
  const int cw = e->ClientWidth();
  const int sb = GetSystemMetrics(SM_CXVSCROLL);
  // Pair 0 is the main button, and the extra ones follow in the order of the collection, from left
  // to right.
  ASSERT_EQ(e->ButtonPairCount(), 3);
  EXPECT_EQ(e->ButtonControl(2)->Left(), cw - 20) << "the last extra button touches the edge";
  EXPECT_EQ(e->ButtonControl(1)->Left(), cw - 20 - sb);
  EXPECT_EQ(e->ButtonControl(0)->Left(), cw - 20 - 2 * sb) << "the main button is innermost";
  // With a scroll bar 17 pixels wide, for instance, the strip is 20 + 2 * 17 = 54 pixels.
  EXPECT_EQ(e->ButtonStripWidth(), 20 + 2 * sb);

  // Flat without themes: flat widths and a one-pixel line on each button's inner side.
  e->SetFlat(true);
  b1->SetVisible(false);
  Pump();
  EXPECT_EQ(e->ButtonControl(0)->Width(), FlatButtonWidth);
  EXPECT_EQ(e->ButtonControl(1)->Width(), 0) << "an invisible button takes no room";
  EXPECT_FALSE(e->ButtonLine(1)->Visible());
  EXPECT_TRUE(e->ButtonLine(0)->Visible());
  EXPECT_EQ(e->ButtonLine(0)->Width(), 1);
  EXPECT_EQ(e->ButtonLine(0)->Left() + 1, e->ButtonControl(0)->Left());
  // The second extra button keeps its 20 pixels and the main one has the flat width, each with one
  // more pixel for its line. The hidden button adds neither width nor line.
  EXPECT_EQ(e->ButtonStripWidth(), 20 + 1 + FlatButtonWidth + 1);

  // The text stops where the buttons begin.
  RECT r{};
  // EM_GETRECT gives the rectangle the edit lays its text out in, in client coordinates, so its
  // right edge can be compared with the client width directly.
  SendMessageA(e->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.Right, cw - e->ButtonStripWidth());
}

TEST_F(EditControl, AButtonsShortCutActsAsAPressAndAClick) {
  ShowForm();
  auto* e = Editor<TDBEditEh>();
  auto* extra = static_cast<TEditButtonEh*>(e->EditButtons()->Add());
  extra->SetShortCut(ShortCut(VK_F4, {}));
  struct TLog : TObject {
    std::vector<std::string> calls;
    // Records the order of the events and whether the press was on the top part, so that a key
    // press can be compared with a real one.
    void Down(TObject*, bool Top, bool&, bool&) { calls.push_back(Top ? "down top" : "down"); }
    void Click(TObject*, bool&) { calls.push_back("click"); }
  } log;
  extra->OnDown = TButtonDownEventEh(&log, &TLog::Down);
  extra->OnClick = TButtonClickEventEh(&log, &TLog::Click);
  Focus(e);
  Key(VK_F4);
  Pump();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"down", "click"}));

  // A click on a button does not move the caret of the text.
  e->SetText("abcdef");
  e->SetSelStart(2);
  // Index 1 is the extra button; index 0 belongs to the main button even though that one is not
  // shown here.
  Click(e->ButtonControl(1)->ClientToScreen(TPoint(2, 2)));
  Pump();
  EXPECT_EQ(e->SelStart(), 2);
  // Two calls came from F4 and two more from the mouse: a press and a click each time.
  EXPECT_EQ(log.calls.size(), 4u);
}

TEST_F(EditControl, RecentValuesDropDownWhileTyping) {
  ShowForm();
  auto* e = Editor<TDBEditEh>();
  e->MRUList()->SetActive(true);
  for (const char* s : {"apple", "apricot", "banana"}) e->MRUList()->Items()->Add(s);
  Focus(e);
  Type(u8"ap");
  Pump();
  ASSERT_TRUE(e->MRUList()->DroppedDown);
  TPopupListboxEh* l = e->MRUListControl();
  // Only "apple" and "apricot" begin with "ap"; "banana" is filtered out.
  EXPECT_EQ(l->Items()->Count(), 2);
  EXPECT_TRUE(IsWindowVisible(l->Handle()));
  // Aligned with the text's formatting rectangle, as wide as it.
  RECT fr{};
  SendMessageA(e->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
  EXPECT_EQ(l->Width(), fr.Right - fr.Left);

  Key(VK_DOWN);
  Key(VK_DOWN);
  Pump();
  EXPECT_TRUE(e->Focused()) << "the list moves while the edit keeps the focus";
  // The first Down lands on item 0 and the second on item 1, "apricot". Enter then puts that item
  // into the text and closes the list.
  EXPECT_EQ(l->ItemIndex(), 1);
  Key(VK_RETURN);
  Pump();
  EXPECT_FALSE(e->MRUList()->DroppedDown);
  EXPECT_EQ(e->Text(), "apricot");

  // Emptying the text closes the list; Backspace in an empty editor shows everything.
  e->SelectAll();
  Type(u8"b");
  Pump();
  EXPECT_TRUE(e->MRUList()->DroppedDown);
  // This Backspace removes the last character, which closes the list. The next one finds the text
  // already empty and opens the list unfiltered, with all three entries.
  Key(VK_BACK);
  Pump();
  EXPECT_FALSE(e->MRUList()->DroppedDown);
  Key(VK_BACK);
  Pump();
  EXPECT_TRUE(e->MRUList()->DroppedDown);
  EXPECT_EQ(l->Items()->Count(), 3);
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(e->MRUList()->DroppedDown);
  EXPECT_EQ(e->Text(), "");

  // Leaving remembers what was typed.
  Type(u8"cherry");
  Pump();
  EXPECT_FALSE(e->MRUList()->DroppedDown) << "no entry begins with it";
  Focus(Elsewhere());
  // The new entry goes to the end, after the three that were there.
  EXPECT_EQ(e->MRUList()->Items()->IndexOf("cherry"), 3);
}

TEST_F(EditControl, TooltipsShowATextTooLongForTheControl) {
  ShowForm();
  auto* e = Editor<TDBEditEh>(nullptr, 10, 10, 60, 21);
  e->SetTooltips(true);
  e->SetText("short");
  EXPECT_FALSE(e->TextExceedsArea());
  e->SetText("a text far too long for sixty pixels");
  EXPECT_TRUE(e->TextExceedsArea());
  THintInfo info;
  info.HintControl = e;
  // The hint record travels by pointer and is filled in by the editor. A result of 0 lets the hint
  // appear, 1 holds it back.
  EXPECT_EQ(e->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.HintStr, e->Text());
  // The tip belongs just below the control, at its left edge.
  EXPECT_EQ(info.HintPos, e->ClientToScreen(TPoint(0, e->Height())));
  EXPECT_EQ(info.HintWindowClass, TToolTipsWindow::StaticClass());
  EXPECT_EQ(info.HintData, e->Font());
  // A fitting text shows the normal hint only when ShowHint is on.
  e->SetText("short");
  THintInfo plain;
  EXPECT_EQ(e->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&plain)), 1);
  e->SetShowHint(true);
  EXPECT_EQ(e->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&plain)), 0);
}

// A host that lets everything through and remembers its last press.
class THost : public TCustomControl, public IInplaceEditHolderEh {
  BRI_CLASS(THost, TCustomControl)
 public:
  explicit THost(TComponent* AOwner) : TCustomControl(AOwner) {}
  // The flag is read on each call, so a test can change the answer while an editor is already in
  // the host.
  bool HolderAllowsEdit(TWinControl*) override { return allowEdit; }
  // Hands out a press only once: the time is set to 0 after it has been read, so a second call
  // gets the same position but no time.
  bool HolderMouseDownInfo(TPoint& Pos, LONG& Time) override {
    Pos = press;
    Time = pressTime;
    pressTime = 0;
    return false;
  }
  void HolderWndProc(TWinControl*, TMessage&) override {}
  // The key is only noted and not changed. Under the VCL convention setting it to 0 would swallow
  // it, and the editor would then not act on it.
  void HolderKeyDown(TWinControl*, Word& Key, TShiftState) override { keys.push_back(Key); }
  void HolderKeyPress(TWinControl*, char&) override {}
  void HolderKeyUp(TWinControl*, Word&, TShiftState) override {}
  bool allowEdit = true;
  TPoint press;
  LONG pressTime = 0;
  std::vector<Word> keys;
};

TEST_F(EditControl, InPlaceInAHostThatPreviewsItsKeys) {
  ShowForm();
  auto* host = Add<THost>(form, 10, 40, 300, 150);
  auto* e = Editor<TDBEditEh>();
  auto* plain = Editor<TDBEditEh>(nullptr, 10, 220, 100, 21);
  // The refusal comes as an exception, and it must leave the editor as it was, neither in in-place
  // mode nor holding a pointer to the refused control.
  EXPECT_THROW(e->SetInplaceEditHolder(plain), Exception);
  EXPECT_FALSE(e->InplaceMode()) << "a refused host is not kept";
  EXPECT_EQ(e->InplaceEditHolder(), nullptr);

  // The editor becomes a child of the host first, so the rectangle given to PlaceAt counts from
  // the host's client area and not from the form's.
  e->SetParent(host);
  e->SetInplaceEditHolder(host);
  ASSERT_TRUE(e->InplaceMode());
  e->PlaceAt(TRect(5, 5, 105, 26));
  Pump();
  EXPECT_TRUE(e->Visible());
  EXPECT_EQ(e->Left(), 5);
  e->SetFocus();
  Pump();
  Key(VK_HOME);
  Pump();
  EXPECT_EQ(host->keys, std::vector<Word>{VK_HOME});
  // A host that refuses editing keeps the text read-only.
  host->allowEdit = false;
  e->SetText("x");
  // The host's flag is a plain member, and changing it tells the editor nothing; the editor has to
  // be made to ask again.
  e->RefreshReadOnlyState();
  EXPECT_TRUE(e->InnerReadOnly());
  e->HideInPlace();
  Pump();
  EXPECT_FALSE(e->Visible());
  EXPECT_TRUE(host->Focused()) << "the host takes the focus back";
}

TEST_F(EditControl, PaintsRightAlignedTextAndTheMissingRequiredValue) {
  OpenStaff();
  auto* e = Editor<TDBEditEh>("工资", 10, 10, 200, 24);
  e->SetAlignment(taRightJustify);
  e->SetHighlightRequired(true);
  // The column itself allows Null, so the field is made required here. Without that the empty
  // salary further down would not count as missing.
  qry->FieldByName("工资")->SetRequired(true);
  Pump();
  // Finds the rightmost dark pixel of the control on the screen. Three rows are cut off at the top
  // and the bottom to keep the border out of the search.
  auto inkRight = [&] {
    testsupport::TScreenShot shot;
    const TRect r = testsupport::ScreenRect(e);
    return shot.RightmostInk(TRect(r.Left, r.Top + 3, r.Right, r.Bottom - 3),
                             [&](int x, int y) { return shot.Dark(x, y); });
  };
  const int right = inkRight();
  const TRect sr = testsupport::ScreenRect(e);
  // The control is 200 pixels wide and the text short, so ink more than 150 pixels from the left
  // edge can come only from right alignment.
  EXPECT_GT(right, sr.Left + 150) << "unfocused, the text is painted at the right";

  // A required Null field of a record being edited: a red dotted line under the text.
  qry->Edit();
  qry->FieldByName("工资")->Clear();
  Pump();
  // The screenshot shows what has really been painted, so a repaint is asked for and the messages
  // are run before it is taken.
  e->Invalidate();
  Pump();
  testsupport::TScreenShot shot;
  const TPoint origin = e->ClientToScreen(TPoint(0, 0));
  // The line is looked for in the lowest row of the client area, leaving out a few pixels at both
  // ends.
  const int y = origin.Y + e->ClientHeight() - 1;
  int red = 0;
  for (int x = origin.X + 2; x < origin.X + e->ClientWidth() - 3; ++x)
    if (shot.At(x, y) == clRed) ++red;
  EXPECT_GT(red, 40);
  EXPECT_LT(red, e->ClientWidth() - 20) << "dotted, not solid";
  // Cancel brings the salary back and returns the dataset to browse state, so the reason for the
  // line is gone.
  qry->Cancel();
  Pump();
  e->Invalidate();
  Pump();
  testsupport::TScreenShot after;
  EXPECT_NE(after.At(origin.X + 10, y), clRed) << "in browse state there is no line";
}

}  // namespace
}  // namespace editorstest

namespace editorstest {
namespace {

TEST_F(EditControl, TheImageAtTheLeftFollowsANumericValue) {
  ShowForm();
  auto* images = new TImageList(form);
  images->SetWidth(16);
  images->SetHeight(16);
  auto strip = MakeOwned<TBitmap>();
  strip->SetWidth(48);
  // Three images of 16 pixels side by side. The image list cuts a wide bitmap into pieces of its
  // own width, giving index 0 red, 1 lime and 2 blue.
  strip->SetHeight(16);
  const TColor colours[] = {clRed, clLime, clBlue};
  for (int i = 0; i < 3; ++i) {
    strip->Canvas()->Brush()->SetColor(colours[i]);
    strip->Canvas()->FillRect(TRect(i * 16, 0, i * 16 + 16, 16));
  }
  images->Add(strip.get(), nullptr);
  auto* e = Editor<TDBNumberEditEh>(nullptr, 10, 10, 150, 24);
  e->SetImages(images);
  Pump();
  // The 16 pixels of the image and 4 more to separate it from the text.
  EXPECT_EQ(e->ImageWidth(), 20);
  RECT fr{};
  SendMessageA(e->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
  EXPECT_EQ(fr.Left, 20) << "the text starts right of the image";
  // Repaints the editor and reads one pixel at x = 10, halfway down, which lies inside the image
  // and left of the text that begins at 20.
  auto imageColour = [&] {
    e->Invalidate();
    Pump();
    const TPoint p = e->ClientToScreen(TPoint(10, e->ClientHeight() / 2));
    return testsupport::TScreenShot().At(p.X, p.Y);
  };
  e->SetValue(Variant(1.0));
  EXPECT_EQ(imageColour(), clLime);
  e->SetValue(Variant(2.5));
  // Rounding halves up would give 3, an index past the last of the three images.
  EXPECT_EQ(imageColour(), clBlue) << "2.5 rounds to the even 2";
  struct TPick : TObject {
    // The index comes in by reference, so the handler has the last word: the value is still 2.5,
    // which showed blue, and now image 0 is drawn.
    void Index(TObject*, int& I) { I = 0; }
  } pick;
  e->SetOnGetImageIndex(TGetImageIndexEventEh(&pick, &TPick::Index));
  EXPECT_EQ(imageColour(), clRed);
}

}  // namespace
}  // namespace editorstest

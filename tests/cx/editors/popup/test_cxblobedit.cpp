// The BLOB editor: the texts and icons of values by kind and paint style, and its popup
// with OK and Cancel (or Close) for a memo and a picture.
#include "cx/editors/popup/cxBlobEdit.h"

#include "cx/base/cxClasses.h"
#include "platform/core/idlework.h"
#include "platform/core/owned.h"
#include "platform/vcl/imglist.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

using popuptest::TEditorsTest;

// Paints a solid red bitmap and returns the string SavePicture makes of it, the form in which the
// picture tests give the editor its value. The picture object is freed at the return, so the bytes
// are all that outlives the call.
AnsiString RedBitmapBytes(int w, int h) {
  TOwned<TPicture> p(new TPicture);
  p->Bitmap()->SetSize(w, h);
  p->Bitmap()->Canvas()->Brush()->SetColor(clRed);
  p->Bitmap()->Canvas()->FillRect(TRect(0, 0, w, h));
  return VarToStr(SavePicture(p.get()));
}

// One properties object goes through all the steps, so each expectation rests on the kind and
// paint style set last before it, and moving a step changes what the later ones mean.
TEST(BlobText, ByKindAndPaintStyle) {
  TOwned<TcxBlobEditProperties> p(new TcxBlobEditProperties(nullptr));
  // No provider: the automatic kind is a plain BLOB, and it stays.
  EXPECT_EQ(p->ResolveBlobEditKind(), bekBlob);
  EXPECT_EQ(p->BlobEditKind(), bekBlob);
  EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkEllipsis);
  p->SetBlobEditKind(bekMemo);
  EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkDown);
  p->SetBlobPaintStyle(bpsDefault);
  // With the default paint style the text names the kind and tells by its case whether there is
  // data: lower case for Null, upper case for a value. The picture kind below follows the same
  // rule.
  EXPECT_EQ(GetBlobText(Null(), p.get(), false), "(memo)");
  EXPECT_EQ(GetBlobText(Variant("x"), p.get(), false), "(MEMO)");
  // The last argument asks for the whole text, which wins over the "(MEMO)" that the default paint
  // style gives for a value.
  EXPECT_EQ(GetBlobText(Variant("all of it"), p.get(), true), "all of it");
  p->SetBlobPaintStyle(bpsText);
  // Line breaks at the start are dropped, and each later control character becomes one space. The
  // tab between "first" and "line" gives one space, while the CR and LF before "second" give two.
  EXPECT_EQ(GetBlobText(Variant("\r\n\r\nfirst\tline\r\nsecond"), p.get(), false), "first line  second");
  // A long text is cut to its first 80 characters, so 100 come back as 80 with no mark of the cut.
  EXPECT_EQ(GetBlobText(Variant(AnsiString(100, 'a')), p.get(), false), AnsiString(80, 'a'));
  p->SetBlobEditKind(bekPict);
  p->SetBlobPaintStyle(bpsDefault);
  EXPECT_EQ(GetBlobText(Null(), p.get(), false), "(picture)");
  EXPECT_EQ(GetBlobText(Variant("data"), p.get(), false), "(PICTURE)");
  AnsiString text;
  p->GetDisplayText(Variant("data"), text);
  EXPECT_EQ(text, "(PICTURE)");
  p->SetBlobEditKind(bekOle);
  p->GetDisplayText(Variant("data"), text);
  EXPECT_EQ(text, "OLE");
  // The variable still holds "OLE" from the call before, so this also proves that an empty value
  // overwrites the text instead of leaving it alone.
  p->GetDisplayText(Null(), text);
  EXPECT_EQ(text, "");
}

// The icons stand in pairs, one pair for each kind, with the empty icon first and the filled one
// after it: a memo has 2 and 3, and an OLE value with data has 7. An empty string counts as no
// data, as Null does, so the memo holding "" gets 2.
TEST(BlobView, IconsByKindAndData) {
  struct Case {
    TcxBlobEditKind kind;
    Variant value;
    int icon;
  } cases[] = {{bekBlob, Null(), 0},       {bekBlob, Variant("x"), 1}, {bekMemo, Variant(""), 2},
               {bekMemo, Variant("x"), 3}, {bekPict, Null(), 4},       {bekOle, Variant("x"), 7}};
  for (const auto& c : cases) {
    TOwned<TcxBlobEditProperties> p(new TcxBlobEditProperties(nullptr));
    p->SetBlobEditKind(c.kind);
    // CreateViewData is declared with a more general result, hence the cast. The view data belongs
    // to the caller, and being declared after the properties it is freed before them.
    TOwned<TcxBlobEditViewData> data(static_cast<TcxBlobEditViewData*>(p->CreateViewData(nullptr, true)));
    TcxBlobEditViewInfo vi;
    data->PrepareDisplayText(nullptr, c.value, &vi);
    EXPECT_EQ(vi.IconIndex, c.icon) << static_cast<int>(c.kind);
  }
}

class BlobEdit : public TEditorsTest {
 protected:
  // Makes a focused editor of the given kind on the shown form. The form, or the form's own owner,
  // owns it, so a test may leave it there. The queue is emptied before the return, so the focus
  // has arrived by the time a test opens the popup or sends keys.
  TcxCustomBlobEdit* NewEdit(TcxBlobEditKind kind, const Variant& value) {
    auto* e = AddEdit<TcxCustomBlobEdit>(form, 20, 20, 200, 24);
    e->GetStyle()->LookAndFeel()->SetKind(lfStandard);
    e->Properties()->SetBlobEditKind(kind);
    e->SetEditValueProp(value);
    e->SetFocus();
    Pump();
    return e;
  }
};

// The script is set before DropDown because its steps act on the popup while it is open. What
// follows Pump looks at the editor once the popup has closed, so the two halves see different
// states of the same control.
TEST_F(BlobEdit, MemoPopupSavesWithOK) {
  TcxCustomBlobEdit* e = NewEdit(bekMemo, Variant("hello"));
  Script({[&] {
            ASSERT_TRUE(e->HasPopupWindow());
            ASSERT_NE(e->PopupMemo(), nullptr);
            EXPECT_EQ(e->PopupMemo()->Lines()->Text(), "hello");
            ASSERT_NE(e->OKButton(), nullptr);
            EXPECT_EQ(e->OKButton()->Caption(), "&OK");
            EXPECT_EQ(e->CancelButton()->Caption(), "&Cancel");
            // OK starts disabled, as nothing has been changed yet; the edit made at the end of
            // this step is what enables it for the next one.
            EXPECT_FALSE(e->OKButton()->Enabled());
            EXPECT_EQ(e->OKButton()->Parent(), e->PopupWindow());
            EXPECT_LT(e->OKButton()->Left(), e->CancelButton()->Left());
            // Ctrl+End puts the caret behind "hello", so the typed text is appended and the saved
            // value is "hello world" wherever the caret stood when the popup opened.
            KeyWith(VK_CONTROL, VK_END);
            Type(u8" world");
          },
          [&] {
            EXPECT_TRUE(e->OKButton()->Enabled());
            Click(CentreOf(e->OKButton()));
          }});
  e->DropDown();
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
  EXPECT_EQ(VarToStr(e->EditValue()), "hello world");
  // The memo lives as long as its popup, and the accessor gives null afterwards. Code that keeps
  // the pointer over the closing would hold a freed control.
  EXPECT_EQ(e->PopupMemo(), nullptr);
}

// The memo is changed to "keep!" before Escape, so a popup that saved on this key would show it in
// the value.
TEST_F(BlobEdit, EscapeNeverSaves) {
  TcxCustomBlobEdit* e = NewEdit(bekMemo, Variant("keep"));
  Script({[&] {
            KeyWith(VK_CONTROL, VK_END);
            Type(u8"!");
          },
          [&] { Key(VK_ESCAPE); }});
  e->DropDown();
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
  EXPECT_EQ(VarToStr(e->EditValue()), "keep");
}

// Each key that closes the popup, pressed in the memo and in the picture: the popup's
// editor was freed inside its own key handling, which then wrote into it.
TEST_F(BlobEdit, EveryClosingKeyClosesThePopupFromInsideItsEditor) {
  // A Modifier of 0 means the key is pressed alone. Saves tells whether closing with that key
  // writes the memo's text back to the editor, which of these keys Escape alone does not do.
  struct TCase {
    const char* Name;
    int Modifier, Key;
    bool Saves;
  } cases[] = {{"Escape", 0, VK_ESCAPE, false},
               {"F4", 0, VK_F4, true},
               {"Alt+Up", VK_MENU, VK_UP, true},
               {"Alt+Down", VK_MENU, VK_DOWN, true},
               // In the memo this came without its Ctrl before: the popup's loop peeked
               // past it and the key state ran ahead to the end of the queue.
               {"Ctrl+Enter", VK_CONTROL, VK_RETURN, true}};
  for (TcxBlobEditKind kind : {bekMemo, bekPict}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Name << (kind == bekMemo ? " in the memo" : " in the picture"));
      const Variant start = kind == bekMemo ? Variant("keep") : Variant(RedBitmapBytes(8, 8));
      TcxCustomBlobEdit* e = NewEdit(kind, start);
      // The picture is left as it was, so its rounds check the closing and the clean-up, while the
      // memo's rounds also tell by the added "!" whether the edit was saved.
      Script({[&] {
                if (kind != bekMemo) return;
                KeyWith(VK_CONTROL, VK_END);
                Type(u8"!");
              },
              [&] {
                if (c.Modifier) KeyWith(c.Modifier, c.Key);
                else Key(c.Key);
              }});
      // An exception out of the key handling may leave the popup open. It is recorded as a failure
      // and the popup is cancelled, so that the remaining keys still get their round.
      try {
        e->DropDown();
        Pump();
      } catch (Exception& error) {
        ADD_FAILURE() << error.Message();
        e->ClosePopupWith(mrCancel);
      }
      EXPECT_FALSE(e->HasPopupWindow());
      if (kind == bekMemo) {
        EXPECT_EQ(VarToStr(e->EditValue()), c.Saves ? "keep!" : "keep");
      }
      EXPECT_EQ(e->PopupMemo(), nullptr);
      EXPECT_EQ(e->PopupImage(), nullptr);
      // Closing from inside the popup's editor puts off freeing that editor until the application
      // is idle. The idle work is run by hand here, so the count of released components must be
      // back at 0 before the next round.
      RunAllIdleWork();
      EXPECT_EQ(cxReleasedComponentCount(), 0) << "the released editor is freed once idle";
      // The next round puts its editor at the same place on the same form, so this one must be
      // gone first.
      e->Free();
    }
  }
}

TEST_F(BlobEdit, ATypedCharacterReplacesTheMemo) {
  TcxCustomBlobEdit* e = NewEdit(bekMemo, Variant("old text"));
  e->Properties()->SetMemoAutoReplace(true);
  Script({[&] {
            ASSERT_NE(e->PopupMemo(), nullptr);
            // The character that opened the popup, as the editor forwards it.
            e->PopupWindow()->SendCharToFocused('Z');
            // The text is read in the same step as the call, so the character must have replaced
            // "old text" by the time SendCharToFocused returns, and the change must have enabled
            // OK as typing does.
            EXPECT_EQ(e->PopupMemo()->Text(), "Z");
            EXPECT_TRUE(e->OKButton()->Enabled());
          },
          [&] { Click(CentreOf(e->OKButton())); }});
  e->DropDown();
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
  EXPECT_EQ(VarToStr(e->EditValue()), "Z");
}

TEST_F(BlobEdit, TheOpenPopupFollowsFontAndColour) {
  TcxCustomBlobEdit* e = NewEdit(bekMemo, Variant("Wg"));
  const int size = e->GetStyle()->GetResolvedFont()->Size();
  // The height of the box around the dark pixels in the memo. The lowest byte of a colour is its
  // red part, which is full in both white and yellow, so the same test finds black letters before
  // and after the colour change.
  auto inkHeight = [&](const testsupport::TScreenShot& s) {
    const TRect r = testsupport::ScreenRect(e->PopupMemo());
    return s.InkBox(r, [&](int x, int y) { return (s.At(x, y) & 0xFF) < 0x60; }).Height();
  };
  int before = 0;
  Script({[&] {
            ASSERT_NE(e->PopupMemo(), nullptr);
            // Waits for some ink before measuring, as a memo not painted yet would give 0 and make
            // any later height count as growth.
            before = inkHeight(ShotWhen([&](const testsupport::TScreenShot& s) { return inkHeight(s) > 0; }));
            // Before, the open popup kept the font and colour it was made with.
            e->GetStyle()->Font()->SetSize(size * 2);
            e->GetStyle()->SetColor(clYellow);
            EXPECT_EQ(e->PopupMemo()->GetStyle()->Font()->Size(), size * 2);
            EXPECT_EQ(e->PopupMemo()->GetStyle()->Color(), clYellow);
            EXPECT_EQ(e->CancelButton()->Font()->Size(), size * 2);
            EXPECT_EQ(e->OKButton()->Font()->Size(), size * 2);
            const TRect r = testsupport::ScreenRect(e->PopupMemo());
            // Four pixels in from the bottom right corner lies clear of the frame and of the short
            // text at the top left, so the background shows there.
            const TPoint corner(r.Right - 4, r.Bottom - 4);
            auto shot = ShotWhen([&](const testsupport::TScreenShot& s) {
              return s.At(corner.X, corner.Y) == ColorToRGB(clYellow) && inkHeight(s) > before;
            });
            EXPECT_EQ(shot.At(corner.X, corner.Y), ColorToRGB(clYellow));
            EXPECT_GT(inkHeight(shot), before);
          },
          [&] { Key(VK_ESCAPE); }});
  e->DropDown();
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
  // The value stays 0 if the script's first step never ran, which would otherwise let the test
  // pass without having looked at an open popup.
  EXPECT_GT(before, 0);
}

// A read-only editor has no OK button at all, not a disabled one, so code that handles the popup's
// buttons must allow for null. The remaining button is the cancel button under another caption.
TEST_F(BlobEdit, ReadOnlyShowsOnlyClose) {
  TcxCustomBlobEdit* e = NewEdit(bekMemo, Variant("fixed"));
  e->Properties()->SetReadOnly(true);
  Script({[&] {
    ASSERT_NE(e->CancelButton(), nullptr);
    EXPECT_EQ(e->CancelButton()->Caption(), "&Close");
    EXPECT_EQ(e->OKButton(), nullptr);
    Click(CentreOf(e->CancelButton()));
  }});
  e->DropDown();
  Pump();
  EXPECT_EQ(VarToStr(e->EditValue()), "fixed");
}

TEST_F(BlobEdit, PicturePopupSavesWithOK) {
  const AnsiString bytes = RedBitmapBytes(30, 20);
  TcxCustomBlobEdit* e = NewEdit(bekPict, Variant(bytes));
  Script({[&] {
            ASSERT_NE(e->PopupImage(), nullptr);
            // A width of 30 shows that the popup's image was loaded from the bytes in the editor's
            // value, not merely created.
            EXPECT_EQ(e->PopupImage()->Picture()->Width(), 30);
            EXPECT_FALSE(e->PopupImage()->Properties()->ShowFocusRect());
            EXPECT_TRUE(e->PopupImage()->Properties()->Stretch());
            ASSERT_NE(e->OKButton(), nullptr);
            EXPECT_FALSE(e->OKButton()->Enabled());
            // Deleting the picture is a change the OK button saves.
            e->PopupImage()->RunCommand(icDelete);
          },
          [&] {
            EXPECT_TRUE(e->OKButton()->Enabled());
            Click(CentreOf(e->OKButton()));
          }});
  e->DropDown();
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
  // A deleted picture is saved as Null, not as an empty string.
  EXPECT_TRUE(VarIsNull(e->EditValue()));
}

TEST_F(BlobEdit, PictureWithoutPopupMenuHasNoCommands) {
  TcxCustomBlobEdit* e = NewEdit(bekPict, Variant(RedBitmapBytes(8, 8)));
  e->Properties()->SetShowPicturePopup(false);
  Script({[&] {
    ASSERT_NE(e->PopupImage(), nullptr);
    EXPECT_TRUE(e->PopupImage()->Properties()->PopupMenuLayout()->MenuItems().Empty());
    Key(VK_ESCAPE);
  }});
  e->DropDown();
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
}

TEST_F(BlobEdit, ShowsTheKindsTextOrNothing) {
  TcxCustomBlobEdit* e = NewEdit(bekMemo, Variant("some text"));
  e->Properties()->SetBlobPaintStyle(bpsDefault);
  e->UpdateMouseStateAtCursor();
  const TRect text = e->EditViewInfo()->ClientRect;
  const TPoint o = e->ClientToScreen(TPoint(0, 0));
  TRect r = text;
  // Moves the text rectangle to screen coordinates and draws it in by 3 pixels at the left and
  // right and 2 at the top and bottom, so that the dark lines of a frame do not count as text.
  OffsetRect(r, o.X + 3, o.Y + 2);
  r.Right -= 6;
  r.Bottom -= 4;
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.DarkCount(r) > 10; });
  EXPECT_GT(shot.DarkCount(r), 10);
  // As an icon there is no text where the text stood (the icon sits in the middle).
  e->Properties()->SetBlobPaintStyle(bpsIcon);
  r.Right = r.Left + 60;
  auto icon = ShotWhen([&](const testsupport::TScreenShot& s) { return s.DarkCount(r) == 0; });
  EXPECT_EQ(icon.DarkCount(r), 0);
}

TEST_F(BlobEdit, IconsShowTheKindAndWhetherThereIsData) {
  TcxCustomBlobEdit* e = NewEdit(bekMemo, Variant("some text"));
  e->Properties()->SetBlobPaintStyle(bpsIcon);
  Pump();
  auto* vi = static_cast<TcxBlobEditViewInfo*>(e->EditViewInfo());
  ASSERT_EQ(vi->IconIndex, 3);
  // The cases below give their points from the icon's top left corner. It is read once, so the
  // icon has to stay in place when the value changes.
  const TPoint o = e->ClientToScreen(vi->IconRect.TopLeft());
  const TColor background = ColorToRGB(vi->BackgroundColor);
  const TColor grey = TColor(RGB(128, 128, 128));
  // Before, the icons were missing and the editor showed its bare background.
  struct Case {
    Variant value;
    TPoint at;
    TColor colour;
  } cases[] = {
      {Variant("some text"), TPoint(5, 5), clBlack},     // the first text line of the page
      {Variant("some text"), TPoint(3, 8), clBlack},     // the page's edge
      {Variant("some text"), TPoint(8, 8), clWhite},     // the page between the lines
      {Variant("some text"), TPoint(0, 0), background},  // olive is the mask
      {Null(), TPoint(5, 5), grey},                      // an empty memo is grey
      {Null(), TPoint(17, 15), background},
  };
  for (const Case& c : cases) {
    e->SetEditValueProp(c.value);
    const TPoint p(o.X + c.at.X, o.Y + c.at.Y);
    auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(p.X, p.Y) == ColorToRGB(c.colour); });
    EXPECT_EQ(shot.At(p.X, p.Y), ColorToRGB(c.colour)) << VarToStr(c.value) << " at " << c.at.X << "," << c.at.Y;
  }
  ASSERT_NE(GetBlobEditImages(), nullptr);
  // Four kinds with an empty and a filled icon each make 8. A further kind needs its pair here, or
  // the icon index runs past the list.
  EXPECT_EQ(GetBlobEditImages()->Count(), 8);
}

// Nothing here registers the class; it has to be in the registry once the library's units have
// started, which the fixture sees to. An index of 0 or more means it was found.
TEST_F(BlobEdit, RegisteredAtStartUp) {
  EXPECT_GE(GetEditPropertiesRegistry()->IndexOfClass(TcxBlobEditProperties::StaticClass()), 0);
}

}  // namespace

// A modal form that ends itself with Release, from each of its own events: its loop ends,
// ShowModal answers, the other windows take input again, and the form is freed only once
// ShowModal has returned.
#include "stdctrls_fixture.h"

#include <functional>

namespace stdtest {
namespace {

using ModalRelease = StdTest;

// Whether the form is still one of the screen's (it leaves them as it is freed).
bool Listed(TCustomForm* Form) {
  // Only the pointers are compared and Form is never dereferenced, so the question can also be
  // asked about a form that is already freed.
  for (int i = 0; i < Screen->CustomFormCount(); ++i)
    if (Screen->CustomForms(i) == Form) return true;
  return false;
}

// Before: the form was freed inside its own ShowModal, whose loop then read it (a use
// after free; in the plain build the loop never ended and the main window stayed disabled).
TEST_F(ModalRelease, AFormReleasedFromItsOwnEventsEndsItsLoopAndGoesAfterIt) {
  // One row of the table: Name labels a failure, Arrange runs before ShowModal and hands back the
  // steps to play while it loops, and Result is what ShowModal has to answer.
  struct TWay {
    const char* Name;
    // Sets the form up to release itself; answers the steps the user takes meanwhile.
    std::function<std::vector<std::function<void()>>(TForm* Form, TButton* Button, TEdit* Edit)> Arrange;
    // Stays mrCancel unless a handler set a result of its own before the release.
    TModalResult Result;
  };
  // The message is posted, so the step returns at once and the close is handled later from the
  // message queue. The handle is read when the step runs, not when the row is arranged.
  const auto close = [](TForm* Form) { return [Form] { PostMessageA(Form->Handle(), WM_CLOSE, 0, 0); }; };
  const TWay
      ways[] =
          {
              {"a button's OnClick",
               [](TForm* Form, TButton* Button, TEdit*) -> std::vector<std::function<void()>> {
                 // Form is captured by value, because Arrange has long returned when the click
                 // comes.
                 Button->OnClick = [Form](TObject*) { Form->Release(); };
                 return {[Button] { Click(CentreOf(Button)); }};
               },
               mrCancel},
              {"a button's OnClick after a modal result was set",
               [](TForm* Form, TButton* Button, TEdit*) -> std::vector<std::function<void()>> {
                 // The result is set before Release, and the row expects mrOk: releasing must not
                 // replace a result already chosen.
                 Button->OnClick = [Form](TObject*) {
                   Form->SetModalResult(mrOk);
                   Form->Release();
                 };
                 return {[Button] { Click(CentreOf(Button)); }};
               },
               mrOk},
              {"an edit's OnKeyDown",
               [](TForm* Form, TButton*, TEdit* Edit) -> std::vector<std::function<void()>> {
                 Edit->OnKeyDown = [Form](TObject*, Word&, TShiftState) { Form->Release(); };
                 // The edit takes the focus in a step of its own first, so that the key goes to
                 // it.
                 return {[Edit] { Edit->SetFocus(); }, [] { Key('A'); }};
               },
               mrCancel},
              {"the form's OnKeyDown",
               [](TForm* Form, TButton*, TEdit* Edit) -> std::vector<std::function<void()>> {
                 // With KeyPreview the form sees the key before the focused edit does; without it
                 // the form's handler would not run.
                 Form->SetKeyPreview(true);
                 Form->OnKeyDown = [Form](TObject*, Word&, TShiftState) { Form->Release(); };
                 return {[Edit] { Edit->SetFocus(); }, [] { Key(VK_F5); }};
               },
               mrCancel},
              {"OnShow",
               [](TForm* Form, TButton*, TEdit*) -> std::vector<std::function<void()>> {
                 Form->OnShow = [Form](TObject*) { Form->Release(); };
                 // No steps are needed, since showing the form raises the event by itself.
                 return {};
               },
               mrCancel},
              {"OnActivate",
               [](TForm* Form, TButton*, TEdit*) -> std::vector<std::function<void()>> {
                 Form->OnActivate = [Form](TObject*) { Form->Release(); };
                 return {};
               },
               mrCancel},
              {"OnCloseQuery that lets it close",
               [close](TForm* Form, TButton*, TEdit*) -> std::vector<std::function<void()>> {
                 Form->OnCloseQuery = [Form](TObject*, bool&) { Form->Release(); };
                 return {close(Form)};
               },
               mrCancel},
              {"OnCloseQuery that refuses to close",
               [close](TForm* Form, TButton*, TEdit*) -> std::vector<std::function<void()>> {
                 // The close is refused, yet the loop must still end with mrCancel, so it is the
                 // release that ends it and not the close.
                 Form->OnCloseQuery = [Form](TObject*, bool& CanClose) {
                   Form->Release();
                   CanClose = false;
                 };
                 return {close(Form)};
               },
               mrCancel},
              {"Release and then Close",
               [](TForm* Form, TButton* Button, TEdit*) -> std::vector<std::function<void()>> {
                 Button->OnClick = [Form](TObject*) {
                   Form->Release();
                   Form->Close();
                 };
                 return {[Button] { Click(CentreOf(Button)); }};
               },
               mrCancel},
              {"Release twice",
               [](TForm* Form, TButton* Button,
                  TEdit*) -> std::
                              vector<std::function<void()>> {
                                Button->OnClick = [Form](TObject*) {
                                  // The second call meets a release already pending; the row
                                  // expects the same outcome as for one.
                                  Form->Release();
                                  Form->Release();
                                };
                                return {[Button] { Click(CentreOf(Button)); }};
                              },
               mrCancel},
              {"caFree from OnClose",
               [close](TForm* Form, TButton*,
                       TEdit*) -> std::
                                   vector<std::function<void()>> {
                                     // Release is not called here: the close action alone asks for
                                     // the form to be freed, and the same checks apply.
                                     Form->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
                                     return {close(Form)};
                                   },
               mrCancel},
          };
  // Stays open through all the ways, as the window that each modal loop disables and has to give
  // back enabled and active.
  TForm* main = NewForm(20, 20, 500, 400);
  ShowActive(main);
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    TForm* f = NewForm(60, 60, 300, 200);
    auto* button = Add<TButton>(f, 10, 10, 75, 25);
    auto* edit = Add<TEdit>(f, 10, 50, 120, 21);
    // Has to come before ShowModal, which does not return until the loop has ended.
    Script(way.Arrange(f, button, edit));
    EXPECT_EQ(f->ShowModal(), way.Result);
    // The steps hold raw pointers to the form and its controls, so the handler goes before the
    // Pump below, in which the form is freed.
    SetIdleHandler(nullptr);
    // An ASSERT, because the next check reads f, which would dangle if the form were already gone.
    // Nothing may pump messages between ShowModal and here, or the pending release would be
    // carried out too early.
    ASSERT_TRUE(Listed(f)) << "the form lives until ShowModal has returned";
    EXPECT_FALSE(f->Visible());
    EXPECT_TRUE(IsWindowEnabled(main->Handle())) << "the other windows take input again";
    EXPECT_EQ(Application->ModalLevel(), 0);
    Pump();
    // From here f is only an address to compare with.
    EXPECT_FALSE(Listed(f)) << "the release frees the form after ShowModal";
    EXPECT_EQ(GetActiveWindow(), main->Handle());
  }
}

}  // namespace
}  // namespace stdtest

// Every indexed accessor of the editor framework called with -1, its count and one past:
// the list index error, or the answer its contract gives outside the list.
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxEditPaintUtils.h"
#include "cx/editors/text/cxNavigator.h"
#include "cx/editors/text/cxRegExpr.h"
#include "cx/editors/text/cxStandardMask.h"
#include "cx/editors/text/cxTextEdit.h"
#include "editunits.h"
#include "navigator_fixture.h"
#include "platform/core/owned.h"
#include "tests/support/indexes.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CheckOutsideIndexes;
using testsupport::TIndexedAccessor;

class CxIndexes : public TEditFormTest {};

// The navigator's buttons were read from outside their list of fifteen (-1, 15, 16), as
// were the laid-out buttons, the in-place editors, the brush cache, the masks' and the
// expressions' lists.
TEST_F(CxIndexes, EveryAccessorRefusesAnIndexOutsideItsList) {
  auto* host = new navtest::TNavigatorHost(form);
  host->SetParent(form);
  host->SetBounds(10, 10, 300, 30);
  host->ViewInfo()->Calculate();
  TcxNavigatorControlButtons* buttons = host->Buttons();
  TcxNavigatorViewInfo* laidOut = host->ViewInfo();

  TOwned<TcxInplaceEditList> inplace(new TcxInplaceEditList);
  TOwned<TcxTextEditProperties> textProperties(new TcxTextEditProperties(nullptr));
  inplace->GetEdit(textProperties.get());

  TOwned<TcxSolidBrushCache> brushes(new TcxSolidBrushCache);
  brushes->GetSolidBrush(clRed);
  brushes->GetSolidBrush(clBlue);

  TOwned<TcxStandardMask> mask(new TcxStandardMask);
  mask->SetMask("(999) 000-0000");

  TOwned<TcxLexems> lexems(new TcxLexems);
  lexems->Add(TcxLexem{});
  TOwned<TcxRegExprErrors> errors(new TcxRegExprErrors);
  errors->Append(new TcxRegExprError(1, 1, "x"));
  TOwned<TcxRegExprStates> states(new TcxRegExprStates);
  auto* alt = new TcxRegExprParserAlt;
  alt->Add(new TcxRegExprParserBlockItem);
  TOwned<TcxRegExprParserAlts> alts(new TcxRegExprParserAlts);
  alts->Add(alt);

  auto* repository = new TcxEditRepository(form);
  repository->CreateItem(TcxEditRepositoryItem::StaticClass());

  auto* combo = new TcxComboBox(form);
  combo->SetParent(form);
  combo->SetBounds(10, 60, 150, 21);
  combo->Properties()->Items()->Add("one");
  combo->Properties()->Items()->Add("two");
  combo->Properties()->Buttons()->Add();
  TcxCustomTextEditLookupData* lookup = combo->LookupData();
  lookup->SetCurrentKey(1);
  Pump();

  TcxCustomContainerStyle* style = combo->GetStyle();
  auto* controller = new TcxEditStyleController(form);
  style->SetStyleController(controller);

  CheckOutsideIndexes({
      {"navigator Buttons", [&] { return buttons->ButtonCount(); }, [&](int i) { buttons->Buttons(i); }},
      {"navigator view info Buttons", [&] { return laidOut->ButtonCount(); }, [&](int i) { laidOut->Buttons(i); }},
      // A button's hint for its fixed index: no button, no hint.
      {"navigator GetButtonHint", [&] { return buttons->ButtonCount(); }, nullptr,
       [&](int i) { EXPECT_EQ(buttons->GetButtonHint(i), ""); }},
      {"in-place editors Edits", [&] { return inplace->Count(); }, [&](int i) { inplace->Edits(i); }},
      {"brush cache Colors", [&] { return brushes->Depth(); }, [&](int i) { brushes->Colors(i); }},
      {"brush cache Counts", [&] { return brushes->Depth(); }, [&](int i) { brushes->Counts(i); }},
      {"standard mask Items", [&] { return mask->Count(); }, [&](int i) { mask->Items(i); }},
      {"standard mask IsLiteral", [&] { return mask->Count(); }, [&](int i) { mask->IsLiteral(i); }},
      {"lexems Items", [&] { return lexems->Count(); }, [&](int i) { lexems->Items(i); }},
      {"expression errors Items", [&] { return errors->Count(); }, [&](int i) { errors->Items(i); }},
      {"automaton states Items", [&] { return states->Count(); }, [&](int i) { states->Items(i); }},
      {"parser alternative Items", [&] { return alt->Count(); }, [&](int i) { alt->Items(i); }},
      {"parser alternatives Items", [&] { return alts->Count(); }, [&](int i) { alts->Items(i); }},
      {"edit repository Items", [&] { return repository->Count(); }, [&](int i) { repository->Items(i); }},
      {"edit buttons Items", [&] { return combo->Properties()->Buttons()->Count(); },
       [&](int i) { combo->Properties()->Buttons()->Items(i); }},
      {"style controller Listeners", [&] { return controller->ListenerCount(); },
       [&](int i) { controller->Listeners(i); }},
      // The style values answer False beyond their names and assignments.
      {"style GetValueName", [&] { return style->GetValueCount(); }, nullptr,
       [&](int i) {
         AnsiString name = "kept";
         EXPECT_FALSE(style->GetValueName(i, name));
         EXPECT_EQ(name, "kept");
       }},
      {"style IsValueAssigned", [&] { return style->GetValueCount(); }, nullptr,
       [&](int i) { EXPECT_FALSE(style->IsValueAssigned(i)); }},
      // The lookup data's items: no text outside them; a key outside them is ignored.
      {"lookup data GetItemText", [&] { return lookup->GetItemCount(); }, nullptr,
       [&](int i) { EXPECT_EQ(lookup->GetItemText(i), ""); }},
      {"lookup data SetCurrentKey", [&] { return lookup->GetItemCount(); }, nullptr,
       [&](int i) {
         if (i == -1) return;  // -1 is no item: a key of its own
         lookup->SetCurrentKey(i);
         EXPECT_EQ(lookup->CurrentKey(), 1);
       }},
  });
}

}  // namespace

#include "tests/classes/cxclasses.h"

#include "cx/base/cxLookAndFeels.h"
#include "cx/base/cxPC.h"
#include "cx/base/cxScrollBar.h"
#include "cx/base/cxStyles.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCalendar.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCheckListBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxHyperLinkEdit.h"
#include "cx/editors/popup/cxImage.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxLookupDBGrid.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxButtonEdit.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxListBox.h"
#include "cx/editors/text/cxMaskEdit.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxTextEdit.h"
#include "cx/gridviews/filter/cxFilterControl.h"

namespace classtest {

std::vector<TClass> UnregisteredCxClasses() {
  return {TcxTextEdit::StaticClass(),
          TcxMaskEdit::StaticClass(),
          TcxMemo::StaticClass(),
          TcxButtonEdit::StaticClass(),
          TcxComboBox::StaticClass(),
          TcxPopupEdit::StaticClass(),
          TcxCheckBox::StaticClass(),
          TcxImage::StaticClass(),
          TcxDateEdit::StaticClass(),
          TcxSpinEdit::StaticClass(),
          TcxLookupComboBox::StaticClass(),
          TcxCalcEdit::StaticClass(),
          TcxRadioGroup::StaticClass(),
          TcxTimeEdit::StaticClass(),
          TcxCheckListBox::StaticClass(),
          TcxImageComboBox::StaticClass(),
          TcxCurrencyEdit::StaticClass(),
          TcxHyperLinkEdit::StaticClass(),
          TcxListBox::StaticClass(),
          TcxPageControl::StaticClass(),
          TcxTabSheet::StaticClass(),
          TcxEditStyleController::StaticClass(),
          TcxEditRepository::StaticClass(),
          TcxStyleRepository::StaticClass(),
          TcxLookAndFeelController::StaticClass(),
          TcxScrollBar::StaticClass(),
          TcxFilterControl::StaticClass(),
          TcxLookupDBGrid::StaticClass(),
          TcxClock::StaticClass()};
}

}  // namespace classtest

// The repository item of every editor kind: an item makes its editor's properties and
// publishes them typed as that class, so that forms name the item's settings directly.
#pragma once

#include "cx/editors/popup/cxBlobEdit.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxHyperLinkEdit.h"
#include "cx/editors/popup/cxImage.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxMRUEdit.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxButtonEdit.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxMaskEdit.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxTextEdit.h"

// The layer every item class shares: the properties class it makes and the typed access.
template <class TProperties>
class TcxEditRepositoryItemOf : public TcxEditRepositoryItem {
 public:
  explicit TcxEditRepositoryItemOf(TComponent* AOwner) : TcxEditRepositoryItem(AOwner) {}
  // The base learns from this which class of properties the item holds. The unchecked cast in
  // Properties() is valid only while the object the base keeps is of this class, so the two must
  // go on using the same template argument.
  TClass GetPropertiesClass() override { return TProperties::StaticClass(); }
  // The item keeps its own object: a setter copies the settings into it.
  TProperties* Properties() { return static_cast<TProperties*>(TcxEditRepositoryItem::Properties()); }
  // Adds nothing but the parameter type: the compiler refuses a properties object of another
  // editor kind before the untyped base setter sees it.
  void SetProperties(TProperties* Value) { TcxEditRepositoryItem::SetProperties(Value); }
};

// Each expansion is a real class, not an alias, because every item needs its own name for
// BRI_CLASS and its own Publish. For the text item, Cls::Properties resolves to the typed accessor
// that hides the base one, so the published object has the type TcxTextEditProperties. The second
// argument must hold no top-level comma, which the preprocessor would take for a third argument.
#define CX_EDIT_REPOSITORY_ITEM(Cls, TProperties)                                         \
  class Cls : public TcxEditRepositoryItemOf<TProperties> {                               \
    BRI_CLASS(Cls, TcxEditRepositoryItemOf<TProperties>)                                  \
   public:                                                                                \
    explicit Cls(TComponent* AOwner) : TcxEditRepositoryItemOf<TProperties>(AOwner) {}    \
    static void Publish(TPublisher<Cls>& p) { p.Object("Properties", &Cls::Properties); } \
  };

// A further kind needs one line here and the include of its properties class. An item that needs
// more members than a constructor and Publish has to be written out, as the image combo box item
// below is.
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryTextItem, TcxTextEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryButtonItem, TcxButtonEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryComboBoxItem, TcxComboBoxProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryMaskItem, TcxMaskEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryPopupItem, TcxPopupEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryCalcItem, TcxCalcEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryDateItem, TcxDateEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryCurrencyItem, TcxCurrencyEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositorySpinItem, TcxSpinEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryMemoItem, TcxMemoProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryCheckBoxItem, TcxCheckBoxProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryTimeItem, TcxTimeEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryImageItem, TcxImageProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryBlobItem, TcxBlobEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryMRUItem, TcxMRUEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryHyperLinkItem, TcxHyperLinkEditProperties)
CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryRadioGroupItem, TcxRadioGroupProperties)

// Lets go of an image list of its properties that is being freed.
class TcxEditRepositoryImageComboBoxItem : public TcxEditRepositoryItemOf<TcxImageComboBoxProperties> {
  // Names the direct base again, so it has to change together with the base list above.
  BRI_CLASS(TcxEditRepositoryImageComboBoxItem, TcxEditRepositoryItemOf<TcxImageComboBoxProperties>)
 public:
  explicit TcxEditRepositoryImageComboBoxItem(TComponent* AOwner)
      : TcxEditRepositoryItemOf<TcxImageComboBoxProperties>(AOwner) {}
  // This override is why the class is not made by the macro, which leaves no room for further
  // members.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  static void Publish(TPublisher<TcxEditRepositoryImageComboBoxItem>& p) {
    // Uses the same published name as the macro does, so this item reads like the others in a
    // form.
    p.Object("Properties", &TcxEditRepositoryImageComboBoxItem::Properties);
  }
};

// The most-recently-used editor: a combo box whose list remembers the texts entered, the
// latest first, with an ellipsis button that fires an event of its own.
#pragma once

#include "cx/editors/text/cxDropDownEdit.h"

class TcxCustomMRUEditProperties : public TcxCustomComboBoxProperties {
  BRI_CLASS(TcxCustomMRUEditProperties, TcxCustomComboBoxProperties)
 public:
  explicit TcxCustomMRUEditProperties(TPersistent* AOwner);
  void Assign(TPersistent* Source) override;
  TClass GetEditClass() override;
  // The list learned in a cell stays with the column's properties.
  void AssignRuntimeState(TcxCustomEditProperties* ASource) override;

  int MaxItemCount() const { return maxItemCount_; }
  void SetMaxItemCount(int Value);
  bool ShowEllipsis() const { return showEllipsis_; }
  void SetShowEllipsis(bool Value);
  // Drops the oldest texts beyond MaxItemCount (0 keeps all).
  void TrimItems();

  // The ellipsis button's own event (Sender: the editor).
  TNotifyEvent OnButtonClick;

 private:
  int maxItemCount_ = 0;
  bool showEllipsis_ = true;
};

class TcxMRUEditProperties : public TcxCustomMRUEditProperties {
  BRI_CLASS(TcxMRUEditProperties, TcxCustomMRUEditProperties)
 public:
  explicit TcxMRUEditProperties(TPersistent* AOwner) : TcxCustomMRUEditProperties(AOwner) {}
  static void Publish(TPublisher<TcxMRUEditProperties>& p);
};

class TcxCustomMRUEdit : public TcxCustomComboBox {
  BRI_CLASS(TcxCustomMRUEdit, TcxCustomComboBox)
 public:
  explicit TcxCustomMRUEdit(TComponent* AOwner) : TcxCustomComboBox(AOwner) {}
  TcxCustomMRUEditProperties* ActiveProperties() {
    return static_cast<TcxCustomMRUEditProperties*>(GetEffectiveProperties());
  }
  TcxCustomMRUEditProperties* Properties() {
    return static_cast<TcxCustomMRUEditProperties*>(TcxCustomEdit::Properties());
  }
  void SetProperties(TcxMRUEditProperties* Value) { Properties()->Assign(Value); }

  // Puts a text at the top of the list (moving it there when it is listed).
  void AddMRUItem(const AnsiString& AText);
  AnsiString EntryText() const { return entryText_; }

  void BeginUserAction() override;
  void ValidateEdit() override;
  void DoButtonClick(int AButtonVisibleIndex) override;
  void UpdateInnerEditState(TObject* AProperties) override;
  TClass GetPropertiesClass() override { return TcxMRUEditProperties::StaticClass(); }

 protected:
  void DoEnter() override;

 private:
  AnsiString entryText_;
};

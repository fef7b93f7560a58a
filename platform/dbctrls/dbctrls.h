// Data-aware edits: an edit, a memo and a combo box that show a field of the current
// record and write it back through a field data link.
#pragma once

#include "platform/data/db.h"
#include "platform/vcl/mask.h"

// What every control that shows one field has, written once: its field data link, the
// properties that reach through it, letting go of a data source that is freed, and the
// link handed out on CM_GETDATALINK. TBase is the control made data-aware; the control
// binds the link's events to its own handlers.
template <class TBase>
class TDataAwareControl : public TBase {
 public:
  explicit TDataAwareControl(TComponent* AOwner) : TBase(AOwner), link_(new TFieldDataLink) {
    this->controlStyle_.Include(csReplicatable);
    link_->SetControl(this);
  }
  ~TDataAwareControl() override {
    this->BeforeDestructionOnce();
    link_->Free();
  }
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == CM_GETDATALINK) Message.Result = reinterpret_cast<LRESULT>(link_);
    else TBase::Dispatch(Message);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TBase::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == DataSource()) SetDataSource(nullptr);
  }

  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* v) {
    if (!link_->DataSourceFixed()) link_->SetDataSource(v);
    if (v) v->FreeNotification(this);
  }
  AnsiString DataField() const { return link_->FieldName(); }
  void SetDataField(const AnsiString& v) { link_->SetFieldName(v); }
  TField* Field() const { return link_->Field(); }
  // The link's read-only state; the edit window's own stays with the base control.
  bool ReadOnly() const { return link_->ReadOnly(); }
  void SetReadOnly(bool v) { link_->SetReadOnly(v); }
  TFieldDataLink* DataLink() const { return link_; }

 protected:
  TFieldDataLink* const link_;
};

class TDBEdit : public TDataAwareControl<TCustomMaskEdit> {
  BRI_CLASS(TDBEdit, TDataAwareControl<TCustomMaskEdit>)
 public:
  explicit TDBEdit(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  void SetDataField(const AnsiString& v);
  static void Publish(TPublisher<TDBEdit>& p);

 protected:
  void Loaded() override;
  void Change() override;
  bool EditCanModify() override;
  void Reset() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;

 private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void ActiveChange(TObject* Sender);
  void ResetMaxLength();
  void SetFocused(bool v);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  bool focused_ = false;
  TAlignment alignment_ = taLeftJustify;
};

class TDBMemo : public TDataAwareControl<TCustomMemo> {
  BRI_CLASS(TDBMemo, TDataAwareControl<TCustomMemo>)
 public:
  explicit TDBMemo(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TDBMemo>& p);

 protected:
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;

 private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void SetFocused(bool v);
  bool focused_ = false;
  bool loading_ = false;
};

class TDBComboBox : public TDataAwareControl<TCustomComboBox> {
  BRI_CLASS(TDBComboBox, TDataAwareControl<TCustomComboBox>)
 public:
  explicit TDBComboBox(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TDBComboBox>& p);

 protected:
  void CreateWnd() override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;

 private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  AnsiString GetComboText();
  void SetComboText(const AnsiString& v);
  void SetEditReadOnly();
  bool setting_ = false;
};

// Registers the classes for form resources and gives field data links the way to focus
// their controls.
void RegisterDBCtrlsClasses();

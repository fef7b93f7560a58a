// Data-aware edits: an edit, a memo and a combo box that show a field of the current
// record and write it back through a field data link.
#pragma once

#include "platform/vcl/mask.h"

class TDataSource;
class TField;
class TFieldDataLink;

class TDBEdit : public TCustomMaskEdit {
  BRI_CLASS(TDBEdit, TCustomMaskEdit)
 public:
  explicit TDBEdit(TComponent* AOwner);
  ~TDBEdit() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* v);
  AnsiString DataField() const;
  void SetDataField(const AnsiString& v);
  TField* Field() const;
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  TFieldDataLink* DataLink() const { return link_; }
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
  TFieldDataLink* link_;
  bool focused_ = false;
  TAlignment alignment_ = taLeftJustify;
};

class TDBMemo : public TCustomMemo {
  BRI_CLASS(TDBMemo, TCustomMemo)
 public:
  explicit TDBMemo(TComponent* AOwner);
  ~TDBMemo() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* v);
  AnsiString DataField() const;
  void SetDataField(const AnsiString& v);
  TField* Field() const;
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  TFieldDataLink* DataLink() const { return link_; }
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
  TFieldDataLink* link_;
  bool focused_ = false;
  bool loading_ = false;
};

class TDBComboBox : public TCustomComboBox {
  BRI_CLASS(TDBComboBox, TCustomComboBox)
 public:
  explicit TDBComboBox(TComponent* AOwner);
  ~TDBComboBox() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* v);
  AnsiString DataField() const;
  void SetDataField(const AnsiString& v);
  TField* Field() const;
  bool ReadOnly() const;
  void SetReadOnly(bool v);
  TFieldDataLink* DataLink() const { return link_; }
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
  TFieldDataLink* link_;
  bool setting_ = false;
};

// Registers the classes for form resources and gives field data links the way to focus
// their controls.
void RegisterDBCtrlsClasses();

// The data-aware check box: it shows and edits one field (or keeps its own value when
// unbound) and paints itself with the shared button-face painter. A field value counts
// as checked or unchecked when it matches a text of a ';'-separated list; anything else
// shows the grayed state.
#pragma once

#include "grid/base/toolctrls.h"
#include "grid/editors/fielddatalinkeh.h"
#include "platform/vcl/stdctrls.h"

class TControlCanvas;
class TBasicAction;

// True when Text equals an item of the ';'-separated List (trimmed, without case), or
// is empty while List ends with ';'.
bool CheckBoxListMatch(const AnsiString& List, const AnsiString& Text);

class TCustomDBCheckBoxEh : public TButtonControl {
  BRI_CLASS(TCustomDBCheckBoxEh, TButtonControl)
 public:
  explicit TCustomDBCheckBoxEh(TComponent* AOwner);
  ~TCustomDBCheckBoxEh() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Click() override;
  bool ExecuteAction(TBasicAction* Action);
  bool UpdateAction(TBasicAction* Action);

  bool GetChecked() override { return state_ == cbChecked; }
  void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState Value);
  const AnsiString& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const AnsiString& Value);
  const AnsiString& ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const AnsiString& Value);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool Value) { allowGrayed_ = Value; }
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  bool AlwaysShowBorder() const { return alwaysShowBorder_; }
  void SetAlwaysShowBorder(bool Value);
  bool ReadOnly() const { return dataLink_->ReadOnly(); }
  void SetReadOnly(bool Value) { dataLink_->SetReadOnly(Value); }
  AnsiString DataField() const { return dataLink_->FieldName(); }
  void SetDataField(const AnsiString& Value) { dataLink_->SetFieldName(Value); }
  TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TField* Field() const { return dataLink_->Field(); }
  TFieldDataLinkEh* DataLink() const { return dataLink_; }
  bool Modified() const { return modified_; }
  bool Hot() const { return hot_; }
  bool SpaceHeld() const { return spaceHeld_; }

  TUpdateDataEventEh OnUpdateData;

  // ---- Painting: the box, its check mark and its caption
  virtual void PaintControl(HDC DC);
  virtual void PaintParts(TCheckBoxState State, bool Focused, bool Pressed, bool Hot);
  virtual void PaintCheckGlyph(const TRect& R, TCheckBoxState State, bool Pressed, bool Hot, bool Focused);
  virtual void PaintCaption(const TRect& R, bool Focused, bool Pressed, bool Hot);

  // ---- The state: toggled, applied and written to the field
  virtual bool IsUnbound();
  virtual void ToggleState();
  virtual void ApplyState(TCheckBoxState Value);
  virtual void WriteStateToLink();
  virtual void CommitState(TObject* Sender);

  // The state the link's value shows.
  TCheckBoxState StateFromLink();
  // The rectangles of the glyph and the caption.
  void PartRects(TRect& Glyph, TRect& Caption);

  static void Publish(TPublisher<TCustomDBCheckBoxEh>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintWindow(HDC DC) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;

 private:
  void ReloadState(TObject* Sender);
  bool UsesDefaultBooleanTexts() const;
  TCanvas* PaintCanvas();
  void CMExit(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMCancelMode(TMessage& Message);
  void CNCommand(TWMCommand& Message);
  void WMPaint(TWMPaint& Message);

  TFieldDataLinkEh* dataLink_;
  TControlCanvas* canvas_;
  TCheckBoxState state_ = cbUnchecked;
  AnsiString valueChecked_;
  AnsiString valueUnchecked_;
  TLeftRight alignment_ = lrRightJustify;
  bool allowGrayed_ = false;
  bool flat_ = false;
  bool alwaysShowBorder_ = false;
  bool modified_ = false;
  bool hot_ = false;
  bool spaceHeld_ = false;
  bool posting_ = false;
};

class TDBCheckBoxEh : public TCustomDBCheckBoxEh {
  BRI_CLASS(TDBCheckBoxEh, TCustomDBCheckBoxEh)
 public:
  explicit TDBCheckBoxEh(TComponent* AOwner) : TCustomDBCheckBoxEh(AOwner) {}
};

// A four-function calculator control laid out by its own form resource, and its
// drop-down form that number editors and grid cells open to compute a value and hand it
// back. One display text, one stored operand, one pending operator, 15 digits.
#pragma once

#include "grid/base/dropdowns.h"
#include "grid/base/editbuttons.h"
#include "platform/core/variant.h"
#include "platform/vcl/controls.h"

class TPanel;
class TLabel;

// A drop-down that holds a value of its own (the calculator).
struct IDropDownValueEh : IInterface {
  virtual bool CanEnterClose() = 0;
  virtual bool GetFlatLook() = 0;
  virtual Variant GetDropValue() = 0;
  virtual void SetFlatLook(bool Value) = 0;
  virtual void SetDropValue(const Variant& Value) = 0;
};

BRI_ENUM(TCalcStateEh, csFreshEh, csEnteringEh, csErrorEh)

class TCalculatorEh : public TCustomControl {
  BRI_CLASS(TCalculatorEh, TCustomControl)
 public:
  explicit TCalculatorEh(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  // With AutoSize the size is always the design client size plus the borders.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // ---- published
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  int DesignClientHeight() const { return designClientHeight_; }
  void SetDesignClientHeight(int Value);
  int DesignClientWidth() const { return designClientWidth_; }
  void SetDesignClientWidth(int Value);
  bool OldCreateOrder() const { return false; }
  void SetOldCreateOrder(bool) {}
  int PixelsPerInch() const;
  void SetPixelsPerInch(int Value);
  int TextHeight() const { return designTextHeight_; }
  void SetTextHeight(int Value) { designTextHeight_ = Value; }
  void SpeedButtonClick(TObject* Sender);

  // ---- state
  long double Operand() const { return operand_; }
  char Operator() const { return operator_; }
  TCalcStateEh Status() const { return status_; }
  AnsiString DisplayText() const;
  // The display read as a number (an error reads as 0).
  long double DisplayValue() const;
  TLabel* TextBox() const { return TextBox_; }
  TPanel* Panel() const { return Panel1_; }
  TSpeedButtonEh* EqualButton() const { return spEqual_; }
  // The button whose key is Key, or null.
  TSpeedButtonEh* ButtonOfKey(char Key);

  // ---- The border around the keys, and a key typed or clicked
  virtual int BorderExtent();
  virtual void HandleCalculatorKey(char Key);

  static void Publish(TPublisher<TCalculatorEh>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyPress(char& Key) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  bool CanAutoSize(int& NewWidth, int& NewHeight) override;
  // Twice the border of a drop-down around the design client size.
  virtual int ExtraBorder() { return 0; }
  void ShowValue(long double Value);
  void Clear();
  void Error();
  void UpdateEqualButton();

  TPanel* Panel1_ = nullptr;
  TLabel* TextBox_ = nullptr;
  TSpeedButtonEh* spEqual_ = nullptr;

 private:
  void LoadLayout();
  void SetDisplay(const AnsiString& Text);
  TBorderStyle borderStyle_ = bsNone;
  long double operand_ = 0;
  char operator_ = '=';
  TCalcStateEh status_ = csFreshEh;
  int pixelsPerInch_ = 0;
  int designTextHeight_ = 0;
  int designClientWidth_ = 0, designClientHeight_ = 0;
  bool scaleClientSize_ = false;
};

// The calculator as a drop-down: it never takes the focus and asks its owner to close it.
class TPopupCalculatorEh : public TCalculatorEh, public IDropDownValueEh {
  BRI_CLASS(TPopupCalculatorEh, TCalculatorEh)
 public:
  explicit TPopupCalculatorEh(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  bool CanFocus() override { return false; }

  bool Flat() const { return flat_; }
  int BorderWidthEh() const { return borderWidth_; }

  // ---- IDropDownValueEh
  bool CanEnterClose() override;
  bool GetFlatLook() override { return flat_; }
  Variant GetDropValue() override;
  void SetFlatLook(bool Value) override;
  void SetDropValue(const Variant& Value) override;

  void HandleCalculatorKey(char Key) override;
  virtual void PaintWindowFrame();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  int ExtraBorder() override { return 2 * borderWidth_; }

 private:
  IDropDownOwnerEh* DropDownOwner();
  bool flat_ = true;
  int borderWidth_ = 2;
};

// Registers the calculator's classes for its form resource (once).
void RegisterCalculatorClasses();

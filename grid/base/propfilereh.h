// Reading a stored layout back through a substitute object: for a target class the
// registry names an interceptor class whose object receives the stored property values
// in place of the target and applies them in its own way. Forms are intercepted here
// (stored bounds scaled to the screen, a maximised form keeping its restored bounds);
// the grid binds interceptors for its columns at its own start.
#pragma once

#include "platform/core/stringlist.h"
#include "platform/vcl/forms.h"

class TStoragePropertyInterceptor : public TPersistent {
  BRI_CLASS(TStoragePropertyInterceptor, TPersistent)
 public:
  TStoragePropertyInterceptor() = default;
  // The virtual constructor's work: stores the target (not owned).
  virtual void Create(TObject* ATarget) { target_ = ATarget; }
  virtual bool WantsInterception() { return true; }
  // Runs after the stored values were written into the interceptor.
  virtual void ApplyReadValues() {}
  TObject* Target() const { return target_; }

  // An interceptor of the class, made for the target.
  static TStoragePropertyInterceptor* NewInterceptor(TClass InterceptorClass, TObject* ATarget);

 private:
  TObject* target_ = nullptr;
};

class TFormStoragePropertyInterceptor : public TStoragePropertyInterceptor {
  BRI_CLASS(TFormStoragePropertyInterceptor, TStoragePropertyInterceptor)
 public:
  TFormStoragePropertyInterceptor() = default;
  void Create(TObject* ATarget) override;
  void ApplyReadValues() override;

  // Readers answer the form's current normal bounds (0 without a form); writers keep
  // the stored values.
  int Left();
  void SetLeft(int Value);
  int Top();
  void SetTop(int Value);
  int Width();
  void SetWidth(int Value) { width_ = Value; }
  int Height();
  void SetHeight(int Value) { height_ = Value; }
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* Value) { activeControl_ = Value; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int Value) { pixelsPerInch_ = Value; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState Value) { windowState_ = Value; }
  bool PositionRead() const { return positionRead_; }

  static void Publish(TPublisher<TFormStoragePropertyInterceptor>& p);

 private:
  TCustomForm* Form() const { return dynamic_cast<TCustomForm*>(Target()); }
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int pixelsPerInch_ = 96;
  TWindowState windowState_ = wsNormal;
  TWinControl* activeControl_ = nullptr;
  bool positionRead_ = false;
};

// The bounds a form returns to when restored (its own bounds while it is normal).
TRect FormNormalPlacement(TCustomForm* Form);

void BindPropertyInterceptor(TClass TargetClass, TClass InterceptorClass);
void UnbindPropertyInterceptor(TClass TargetClass, TClass InterceptorClass);
// The interceptor class registered for the target's class or, failing that, for its
// nearest registered ancestor; null when none.
TClass FindPropertyInterceptor(TClass TargetClass);
int PropertyInterceptorCount();

// Reads stored "Name=Value" lines into the target through its interceptor: made with
// the target, asked whether it wants the values, given them by name, told to apply
// them. Values are read by the property's kind (numbers and identifiers, enumeration
// names, texts, component names under Root). False when the target's class has no
// interceptor or the interceptor declines; an unknown name raises EPropertyError.
bool ReadPropertiesIntercepted(TObject* Target, TStrings* Values, TComponent* Root = nullptr);

void InitPropFilerEhUnit();
void DonePropFilerEhUnit();

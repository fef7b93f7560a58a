#include "grid/base/propfilereh.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/variant.h"
#include "platform/win/winuser.h"

#include <memory>
#include <vector>

namespace {

// Counts nested unit starts, so that the registry lives until the last user has shut down.
int unitCounter = 0;
// Entry i of one list belongs to entry i of the other; made at the first binding.
std::unique_ptr<std::vector<TClass>> InterceptorTargets;
std::unique_ptr<std::vector<TClass>> InterceptorClasses;

TPropValue ParseStoredValue(const TPropInfo* Info, const AnsiString& Text, TComponent* Root) {
  TPropValue v;
  v.Kind = Info->Kind;
  const AnsiString t = Trim(Text);
  switch (Info->Kind) {
    case tkInteger:
    case tkInt64:
    case tkChar: {
      int64_t n = 0;
      // Identifiers are tried first; text that is not one is parsed as a number.
      if (!IdentToInt(t, n)) n = StrToInt64(t);
      v.Ord = n;
      break;
    }
    case tkEnumeration: {
      const int n = GetEnumValue(Info->Enum, t);
      if (n < 0) throw EPropertyError("Invalid property value");
      v.Ord = n;
      break;
    }
    case tkFloat: v.Float = StrToFloat(t); break;
    case tkClass:
      if (!Info->IsReference) throw EPropertyError("Invalid property value");
      // Empty text, or a missing Root, gives a null reference rather than an error.
      v.Obj = t.empty() || !Root ? nullptr : Root->FindComponent(t);
      break;
    default: {
      // A text may come quoted so that it keeps its blanks.
      AnsiString s = t;
      // Trimming took only the blanks outside the quotes: '  a ' in quotes yields the text with
      // its blanks. The length check keeps a lone quote from counting as both the opening and the
      // closing one.
      if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = AnsiDequotedStr(s, '\'');
      v.Str = s;
      if (Info->Kind == tkVariant) v.Var = Variant(s);
      break;
    }
  }
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Registry

void UnbindPropertyInterceptor(TClass TargetClass, TClass InterceptorClass) {
  if (!InterceptorTargets) return;
  // Walks backwards because erasing shifts the later entries down; both lists lose the same index
  // and so stay paired.
  for (int i = static_cast<int>(InterceptorTargets->size()) - 1; i >= 0; --i) {
    const auto at = static_cast<size_t>(i);
    if ((*InterceptorTargets)[at] == TargetClass && (*InterceptorClasses)[at] == InterceptorClass) {
      InterceptorTargets->erase(InterceptorTargets->begin() + i);
      InterceptorClasses->erase(InterceptorClasses->begin() + i);
    }
  }
}

void BindPropertyInterceptor(TClass TargetClass, TClass InterceptorClass) {
  if (!InterceptorTargets) {
    InterceptorTargets = std::make_unique<std::vector<TClass>>();
    InterceptorClasses = std::make_unique<std::vector<TClass>>();
  }
  // The old interceptors are collected first, since unbinding erases from the lists being scanned.
  // A target class thus has at most one interceptor, and the latest binding wins.
  std::vector<TClass> bound;
  for (size_t i = 0; i < InterceptorTargets->size(); ++i)
    if ((*InterceptorTargets)[i] == TargetClass) bound.push_back((*InterceptorClasses)[i]);
  for (TClass c : bound) UnbindPropertyInterceptor(TargetClass, c);
  InterceptorTargets->push_back(TargetClass);
  InterceptorClasses->push_back(InterceptorClass);
}

TClass FindPropertyInterceptor(TClass TargetClass) {
  if (!InterceptorTargets) return nullptr;
  // Classes form the outer loop, so a nearer ancestor wins whatever the order of registration.
  for (TClass c = TargetClass; c; c = c->Parent)
    for (size_t i = 0; i < InterceptorTargets->size(); ++i)
      if ((*InterceptorTargets)[i] == c) return (*InterceptorClasses)[i];
  return nullptr;
}

int PropertyInterceptorCount() { return InterceptorTargets ? static_cast<int>(InterceptorTargets->size()) : 0; }

TStoragePropertyInterceptor* TStoragePropertyInterceptor::NewInterceptor(TClass InterceptorClass, TObject* ATarget) {
  // Owned until the cast and Create have succeeded, so an exception in either frees the instance;
  // after release the caller owns it.
  TOwned<TObject> o(InterceptorClass->NewInstance(nullptr));
  auto* i = dynamic_cast<TStoragePropertyInterceptor*>(o.get());
  if (!i) throw EInvalidCast(AnsiString(InterceptorClass->Name) + " is not a property interceptor");
  i->Create(ATarget);
  o.release();
  return i;
}

bool ReadPropertiesIntercepted(TObject* Target, TStrings* Values, TComponent* Root) {
  TClass cls = Target ? FindPropertyInterceptor(Target->ClassType()) : nullptr;
  if (!cls) return false;
  TOwned<TStoragePropertyInterceptor> interceptor(TStoragePropertyInterceptor::NewInterceptor(cls, Target));
  if (!interceptor->WantsInterception()) return false;
  for (int i = 0; i < Values->Count(); ++i) {
    const AnsiString name = Trim(Values->Names(i));
    if (name.empty()) continue;
    // Names are looked up in the interceptor's class, not the target's. For a form, an unknown
    // name raises before anything has reached the form, because the setters merely store.
    const TPropInfo* info = GetPropInfo(cls, name);
    if (!info || !info->HasSetter()) throw EPropertyError("Property " + name + " does not exist");
    info->Set(interceptor.get(), ParseStoredValue(info, Values->ValueFromIndex(i), Root));
  }
  interceptor->ApplyReadValues();
  return true;
}

// ---------------------------------------------------------------------------------
// Forms

TRect FormNormalPlacement(TCustomForm* Form) {
  // A maximised or minimised window reports its restored bounds through Windows; without a handle
  // the form's own bounds have to do.
  if (Form->WindowState() != wsNormal && Form->HandleAllocated()) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(Form->Handle(), &wp);
    return wp.rcNormalPosition;
  }
  return TRect(Form->Left(), Form->Top(), Form->Left() + Form->Width(), Form->Top() + Form->Height());
}

void TFormStoragePropertyInterceptor::Create(TObject* ATarget) {
  TStoragePropertyInterceptor::Create(ATarget);
  TCustomForm* f = Form();
  if (!f) return;
  // Preloads the present state, so a property absent from the stored lines still has a value when
  // all are applied.
  const TRect r = FormNormalPlacement(f);
  top_ = r.Top;
  left_ = r.Left;
  height_ = r.Height();
  width_ = r.Width();
  pixelsPerInch_ = f->PixelsPerInch();
  windowState_ = f->WindowState();
  activeControl_ = f->ActiveControl();
}

int TFormStoragePropertyInterceptor::Left() {
  TCustomForm* f = Form();
  // Reads the live form, so a value given to SetLeft does not show here until ApplyReadValues has
  // run.
  return f ? FormNormalPlacement(f).Left : 0;
}

int TFormStoragePropertyInterceptor::Top() {
  TCustomForm* f = Form();
  return f ? FormNormalPlacement(f).Top : 0;
}

int TFormStoragePropertyInterceptor::Width() {
  TCustomForm* f = Form();
  return f ? FormNormalPlacement(f).Width() : 0;
}

int TFormStoragePropertyInterceptor::Height() {
  TCustomForm* f = Form();
  return f ? FormNormalPlacement(f).Height() : 0;
}

void TFormStoragePropertyInterceptor::SetLeft(int Value) {
  left_ = Value;
  positionRead_ = true;
}

void TFormStoragePropertyInterceptor::SetTop(int Value) {
  top_ = Value;
  positionRead_ = true;
}

void TFormStoragePropertyInterceptor::ApplyReadValues() {
  // A layout stored without a resolution (0 or less) keeps its bounds as they are:
  // scaling by it would place the form at -1 with a size of -1.
  if (pixelsPerInch_ > 0) {
    const int screen = Screen ? Screen->PixelsPerInch() : 96;
    // For example, a height of 600 stored at 96 becomes 900 on a screen of 144.
    height_ = MulDiv(height_, screen, pixelsPerInch_);
    left_ = MulDiv(left_, screen, pixelsPerInch_);
    top_ = MulDiv(top_, screen, pixelsPerInch_);
    width_ = MulDiv(width_, screen, pixelsPerInch_);
  }
  TCustomForm* f = Form();
  if (!f) return;
  // The state goes first, because the choice below between placement and plain bounds depends on
  // it.
  f->SetWindowState(windowState_);
  f->SetActiveControlKeepFocus(activeControl_);
  if (f->WindowState() != wsNormal && f->HandleAllocated()) {
    WINDOWPLACEMENT wp{};
    wp.length = 44;
    // Fetches the current placement so that the show state and flags are written back unchanged
    // and only the restored rectangle differs.
    GetWindowPlacement(f->Handle(), &wp);
    wp.rcNormalPosition = TRect(left_, top_, left_ + width_, top_ + height_);
    SetWindowPlacement(f->Handle(), &wp);
  } else {
    f->SetBounds(left_, top_, width_, height_);
  }
  // A centring position would override the bounds just restored, so it is switched off once a
  // stored Left or Top was read, except at design time.
  if ((f->Position() == poScreenCenter || f->Position() == poDesktopCenter) &&
      !f->ComponentState().Contains(csDesigning) && positionRead_)
    f->SetPosition(poDesigned);
}

void TFormStoragePropertyInterceptor::Publish(TPublisher<TFormStoragePropertyInterceptor>& p) {
  using C = TFormStoragePropertyInterceptor;
  // Published as a reference, so the stored text is resolved as a component name. The order of
  // stored lines does not matter, as the setters only keep values.
  p.Reference("ActiveControl", &C::ActiveControl, &C::SetActiveControl);
  p.Prop("Height", &C::Height, &C::SetHeight);
  p.Prop("Left", &C::Left, &C::SetLeft);
  p.Prop("PixelsPerInch", &C::PixelsPerInch, &C::SetPixelsPerInch);
  p.Prop("Top", &C::Top, &C::SetTop);
  p.Prop("Width", &C::Width, &C::SetWidth);
  p.Prop("WindowState", &C::WindowState, &C::SetWindowState);
}

// ---------------------------------------------------------------------------------
// Unit

void InitPropFilerEhUnit() {
  if (unitCounter++ != 0) return;
  BindPropertyInterceptor(TCustomForm::StaticClass(), TFormStoragePropertyInterceptor::StaticClass());
}

void DonePropFilerEhUnit() {
  // An unmatched call at zero does nothing. The last matching one drops all bindings, including
  // those made elsewhere.
  if (unitCounter == 0 || --unitCounter != 0) return;
  InterceptorTargets.reset();
  InterceptorClasses.reset();
}

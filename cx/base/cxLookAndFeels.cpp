/*
 * Keeps look-and-feel objects in a tree under one root and carries changes down it, and relays
 * system colour changes from a hidden window. A setter marks its value as assigned and, if the
 * resolved value differs from the cached one, refreshes the cache and tells the listeners; a look
 * and feel below subtracts what it assigns itself and passes the rest on. Colour changes arrive
 * through notifiers registered with one shared, reference-counted listener. Both broadcasts run
 * under a walk guard, since a subscriber may free objects, the sender included. The root has to
 * exist before others can attach to it.
 */
#include "cx/base/cxLookAndFeels.h"

#include "cx/base/dxOffice11.h"
#include "platform/core/units.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

namespace {

TcxLookAndFeel* g_root = nullptr;
TcxSystemPaletteChangedListener* g_paletteListener = nullptr;
int g_paletteListenerRefs = 0;

// False once the listener is gone: a notifier told may free notifiers, the last of them
// the listener.
bool FireFromLast(TWalkGuard& AWalks, const TList& AList) {
  return WalkNotified(
      AWalks, AList, [](void* n) { static_cast<TcxSystemPaletteChangedNotifier*>(n)->FireChanged(); }, woLastToFirst);
}

}  // namespace

// ---------------------------------------------------------------------------------
// System colour changes

TcxSystemPaletteChangedNotifier::TcxSystemPaletteChangedNotifier(bool AIsPrimary) : isPrimary_(AIsPrimary) {
  AcquirePaletteListener();
  g_paletteListener->RegisterNotifier(this, isPrimary_);
}

TcxSystemPaletteChangedNotifier::~TcxSystemPaletteChangedNotifier() {
  // Leaves the list before giving up the reference, because the release below deletes the listener
  // when this was the last notifier.
  if (g_paletteListener) g_paletteListener->UnregisterNotifier(this, isPrimary_);
  ReleasePaletteListener();
}

void TcxSystemPaletteChangedNotifier::FireChanged() {
  if (OnSystemPaletteChanged) OnSystemPaletteChanged();
}

TcxSystemPaletteChangedListener::TcxSystemPaletteChangedListener() {
  AddOffice11Ref();
  window_ = AllocateHWnd(TWndMethod(this, &TcxSystemPaletteChangedListener::WndProc));
}

TcxSystemPaletteChangedListener::~TcxSystemPaletteChangedListener() {
  primary_.Clear();
  secondary_.Clear();
  DeallocateHWnd(window_);
  ReleaseOffice11Ref();
}

void TcxSystemPaletteChangedListener::RegisterNotifier(TcxSystemPaletteChangedNotifier* ANotifier, bool AIsPrimary) {
  (AIsPrimary ? primary_ : secondary_).Add(ANotifier);
}

void TcxSystemPaletteChangedListener::UnregisterNotifier(TcxSystemPaletteChangedNotifier* ANotifier, bool AIsPrimary) {
  TList& list = AIsPrimary ? primary_ : secondary_;
  // A walk in progress is told while the entry is still in the list; after the removal the
  // positions have shifted.
  walks_.Left(list, ANotifier);
  list.Remove(ANotifier);
}

void TcxSystemPaletteChangedListener::BroadcastChange() {
  // The Office 2003 colours come first, so that subscribers find them already refreshed. The
  // secondary list belongs to this object, so it is walked only if the first walk reports that the
  // listener still exists.
  RefreshOffice11Colors();
  if (FireFromLast(walks_, primary_)) FireFromLast(walks_, secondary_);
}

void TcxSystemPaletteChangedListener::WndProc(TMessage& Message) {
  // The message is answered whatever a subscriber does.
  struct TAnswer {
    // The handle is copied because the broadcast may free the listener, and the answer must then
    // not read window_ from it.
    HWND Window;
    TMessage& Message;
    ~TAnswer() { Message.Result = DefWindowProcA(Window, Message.Msg, Message.WParam, Message.LParam); }
  } answer{window_, Message};
  if (Message.Msg == WM_SYSCOLORCHANGE) BroadcastChange();
}

void AcquirePaletteListener() {
  if (g_paletteListenerRefs++ == 0) g_paletteListener = new TcxSystemPaletteChangedListener;
}

// Pairs with AcquirePaletteListener: two notifiers take the count from 0 to 2, and the listener
// goes when it falls back from 1 to 0. A release at zero is ignored, so the count cannot turn
// negative.
void ReleasePaletteListener() {
  if (g_paletteListenerRefs == 0) return;
  if (--g_paletteListenerRefs == 0) FreeAndNil(g_paletteListener);
}

TcxSystemPaletteChangedListener* PaletteListener() { return g_paletteListener; }

// ---------------------------------------------------------------------------------
// TcxLookAndFeel

TcxLookAndFeel::TcxLookAndFeel(TPersistent* AOwner)
    : TcxInterfacedPersistent(AOwner), paletteNotifier_(new TcxSystemPaletteChangedNotifier(false)) {
  paletteNotifier_->OnSystemPaletteChanged = [this] { SystemPaletteChanged(); };
  // Without a root, as when the root itself is built, the field defaults stand. Otherwise the new
  // object listens to the root, and its cached values are filled directly since nobody listens to
  // it yet.
  if (g_root) {
    g_root->AttachListener(this);
    currentKind_ = ResolveKind();
    currentNativeStyle_ = ResolveNativeStyle();
  }
}

TcxLookAndFeel::~TcxLookAndFeel() {
  // Goes first, so that no colour change can call back into a half-destroyed object.
  FreeAndNil(paletteNotifier_);
  // While this is set, DetachListener leaves the entries in place and NotifyChanged is silent. A
  // look and feel told calls SetMasterLookAndFeel(nullptr), which attaches it to the root; when
  // this object is the root, the entry is still present and is not added twice.
  destroying_ = true;
  // Listening objects move to the root; the list keeps its entries meanwhile, and one
  // freed meanwhile is not told.
  WalkNotified(walks_, listeners_, [this](IInterface* i) {
    if (auto* l = dynamic_cast<IcxLookAndFeelListener*>(i)) l->MasterDestroying(this);
  });
  destroying_ = false;
  listeners_.Clear();
  if (TcxLookAndFeel* m = EffectiveMaster()) m->DetachListener(this);
  if (isRoot_ && g_root == this) g_root = nullptr;
}

void TcxLookAndFeel::MakeRoot() {
  isRoot_ = true;
  g_root = this;
}

void TcxLookAndFeel::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxLookAndFeel*>(Source);
  if (!source) {
    TcxInterfacedPersistent::Assign(Source);
    return;
  }
  SaveCurrentValues();
  kind_ = source->kind_;
  nativeStyle_ = source->nativeStyle_;
  assignedValues_ = source->assignedValues_;
  SetMasterLookAndFeel(source->EffectiveMaster());
  NotifyDifferences();
}

void TcxLookAndFeel::SetAssignedValues(TcxLookAndFeelValues Value) {
  if (assignedValues_ == Value) return;
  SaveCurrentValues();
  // The stored kind_ and nativeStyle_ stay untouched: with lfFlat stored and a master at
  // lfOffice11, taking lfvKind out yields lfOffice11, and putting it back yields lfFlat again.
  assignedValues_ = Value;
  NotifyDifferences();
}

void TcxLookAndFeel::SetKind(TcxLookAndFeelKind Value) {
  const TcxLookAndFeelKind old = currentKind_;
  // Assigned even when the value equals the inherited one: nothing is announced then, but later
  // changes of the master's kind no longer have an effect here.
  assignedValues_.Include(lfvKind);
  kind_ = Value;
  if (ResolveKind() != old) NotifyChanged({lfvKind});
}

void TcxLookAndFeel::SetNativeStyle(bool Value) {
  const bool old = currentNativeStyle_;
  assignedValues_.Include(lfvNativeStyle);
  nativeStyle_ = Value;
  if (ResolveNativeStyle() != old) NotifyChanged({lfvNativeStyle});
}

namespace {

TcxCustomLookAndFeelPainterClass PainterOfKind(TcxLookAndFeelKind AKind) {
  switch (AKind) {
    case lfFlat: return TcxFlatLookAndFeelPainter::Class();
    case lfStandard: return TcxStandardLookAndFeelPainter::Class();
    case lfOffice11: return TcxOffice11LookAndFeelPainter::Class();
    default: return TcxUltraFlatLookAndFeelPainter::Class();
  }
}

}  // namespace

TcxCustomLookAndFeelPainterClass TcxLookAndFeel::GetPainter() const {
  if (currentNativeStyle_ && ThemesAvailableForTypes({})) return TcxWinXPLookAndFeelPainter::Class();
  return PainterOfKind(currentKind_);
}

TcxCustomLookAndFeelPainterClass TcxLookAndFeel::GetPainterForObjectType(TdxThemedObjectKind AObjectKind) const {
  if (currentNativeStyle_ && ThemedDrawingAvailable(AObjectKind)) return TcxWinXPLookAndFeelPainter::Class();
  return PainterOfKind(currentKind_);
}

TcxLookAndFeel* TcxLookAndFeel::EffectiveMaster() const {
  if (isRoot_) return nullptr;
  return master_ ? master_ : g_root;
}

void TcxLookAndFeel::SetMasterLookAndFeel(TcxLookAndFeel* Value) {
  // A root has no master, and an object as its own master would inherit from itself. Below,
  // detaching comes before master_ changes because EffectiveMaster() reads it.
  if (isRoot_ || Value == this || Value == EffectiveMaster()) return;
  SaveCurrentValues();
  if (TcxLookAndFeel* m = EffectiveMaster()) m->DetachListener(this);
  master_ = Value;
  if (TcxLookAndFeel* m = EffectiveMaster()) m->AttachListener(this);
  NotifyDifferences();
}

void TcxLookAndFeel::AttachListener(IcxLookAndFeelListener* AListener) {
  if (!AListener) return;
  // Controllers are accepted by the root alone, where controllerCount_ counts them; attaching the
  // same listener again changes nothing, which keeps that count right.
  const bool controller = Is<TcxLookAndFeelController>(AListener->GetListenerObject());
  if (controller && !isRoot_) return;
  if (listeners_.IndexOf(AListener) >= 0) return;
  listeners_.Add(AListener);
  if (controller) ++controllerCount_;
}

void TcxLookAndFeel::DetachListener(IcxLookAndFeelListener* AListener) {
  const int i = AListener ? listeners_.IndexOf(AListener) : -1;
  if (i < 0) return;
  walks_.Left(listeners_, listeners_.Items(i));
  if (destroying_) return;
  listeners_.Delete(i);
  // When the last controller leaves, the root forgets its assigned values: with two controllers
  // the count goes 2, 1, 0, and Reset brings back lfUltraFlat and no native style.
  if (isRoot_ && Is<TcxLookAndFeelController>(AListener->GetListenerObject()) && --controllerCount_ == 0) Reset();
}

TcxLookAndFeelKind TcxLookAndFeel::ResolveKind() const {
  return assignedValues_.Contains(lfvKind) ? kind_ : MasterKind();
}

bool TcxLookAndFeel::ResolveNativeStyle() const {
  return assignedValues_.Contains(lfvNativeStyle) ? nativeStyle_ : MasterNativeStyle();
}

TcxLookAndFeelKind TcxLookAndFeel::MasterKind() const {
  const TcxLookAndFeel* m = EffectiveMaster();
  // Reads the cached value of the master rather than resolving up the chain, so a master must
  // refresh its cache before it tells its listeners, as NotifyChanged does.
  return m ? m->GetKind() : lfUltraFlat;
}

bool TcxLookAndFeel::MasterNativeStyle() const {
  const TcxLookAndFeel* m = EffectiveMaster();
  return m ? m->GetNativeStyle() : false;
}

void TcxLookAndFeel::MasterValuesChanged(TcxLookAndFeel*, TcxLookAndFeelValues AChangedValues) {
  // With both values changed above and lfvKind assigned here, lfvNativeStyle alone goes on; with
  // both assigned the set is empty and nothing happens.
  NotifyChanged(AChangedValues - assignedValues_);
}

void TcxLookAndFeel::NotifyChanged(TcxLookAndFeelValues AChangedValues) {
  if (AChangedValues.Empty() || destroying_) return;
  currentKind_ = ResolveKind();
  currentNativeStyle_ = ResolveNativeStyle();
  // A listener told may leave, free others, or free this look and feel.
  if (!WalkNotified(walks_, listeners_, [&](IInterface* i) {
        if (auto* l = dynamic_cast<IcxLookAndFeelListener*>(i)) l->MasterChanged(this, AChangedValues);
      }))
    return;
  if (OnChanged) OnChanged(this, AChangedValues);
}

void TcxLookAndFeel::SaveCurrentValues() {
  savedKind_ = currentKind_;
  savedNativeStyle_ = currentNativeStyle_;
}

void TcxLookAndFeel::NotifyDifferences() {
  TcxLookAndFeelValues changed;
  if (ResolveKind() != savedKind_) changed.Include(lfvKind);
  if (ResolveNativeStyle() != savedNativeStyle_) changed.Include(lfvNativeStyle);
  NotifyChanged(changed);
}

void TcxLookAndFeel::Publish(TPublisher<TcxLookAndFeel>& p) {
  p.Prop("AssignedValues", &TcxLookAndFeel::AssignedValues, &TcxLookAndFeel::SetAssignedValues).Stored(true);
  // Written only when assigned, because reading Kind back goes through SetKind, which would turn
  // an inherited value into an assigned one.
  p.Prop("Kind", &TcxLookAndFeel::Kind, &TcxLookAndFeel::SetKind).Stored([](TObject* o) {
    return static_cast<TcxLookAndFeel*>(o)->AssignedValues().Contains(lfvKind);
  });
  p.Prop("NativeStyle", &TcxLookAndFeel::NativeStyle, &TcxLookAndFeel::SetNativeStyle).Stored([](TObject* o) {
    return static_cast<TcxLookAndFeel*>(o)->AssignedValues().Contains(lfvNativeStyle);
  });
}

TcxLookAndFeel* GetRootLookAndFeel() { return g_root; }

// ---------------------------------------------------------------------------------
// TcxLookAndFeelController

TcxLookAndFeelController::TcxLookAndFeelController(TComponent* AOwner) : TComponent(AOwner) {
  if (g_root) g_root->AttachListener(this);
}

TcxLookAndFeelController::~TcxLookAndFeelController() {
  BeforeDestructionOnce();
  if (g_root) g_root->DetachListener(this);
}

TcxLookAndFeelKind TcxLookAndFeelController::Kind() const { return g_root ? g_root->Kind() : lfUltraFlat; }

void TcxLookAndFeelController::SetKind(TcxLookAndFeelKind Value) {
  if (g_root) g_root->SetKind(Value);
}

bool TcxLookAndFeelController::NativeStyle() const { return g_root ? g_root->NativeStyle() : false; }

void TcxLookAndFeelController::SetNativeStyle(bool Value) {
  if (g_root) g_root->SetNativeStyle(Value);
}

void TcxLookAndFeelController::Publish(TPublisher<TcxLookAndFeelController>& p) {
  p.Prop("Kind", &TcxLookAndFeelController::Kind, &TcxLookAndFeelController::SetKind).Default(lfUltraFlat);
  p.Prop("NativeStyle", &TcxLookAndFeelController::NativeStyle, &TcxLookAndFeelController::SetNativeStyle)
      .Default(false);
}

// ---------------------------------------------------------------------------------
// Start-up

void CreateRootLookAndFeel() {
  // Built at start-up while g_root is still null, so the constructor attaches it to nothing;
  // MakeRoot makes it known afterwards.
  auto* root = new TcxLookAndFeel(nullptr);
  root->MakeRoot();
}

namespace {

void InitCxLookAndFeels() {
  GroupDescendentsWith(TcxLookAndFeelController::StaticClass(), TForm::StaticClass());
  CreateRootLookAndFeel();
}

void DoneCxLookAndFeels() {
  TcxLookAndFeel* root = g_root;
  // A local pointer is cleared here, so g_root stays set while the destructor walks the listeners,
  // which look it up through EffectiveMaster(). The destructor clears g_root at its end.
  FreeAndNil(root);
  g_root = nullptr;
}

BRI_REGISTER_UNIT({5}, {"cxLookAndFeels", &InitCxLookAndFeels, &DoneCxLookAndFeels});

}  // namespace

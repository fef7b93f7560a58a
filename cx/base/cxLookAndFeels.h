// How a control of the library is drawn: a look-and-feel object whose kind and native
// style are assigned locally or inherited from a master and, in the end, from one root
// object made at start-up; a controller component that sets the root's values; and one
// hidden window that hears system colour changes and passes them on, the painters'
// caches first.
#pragma once

#include "cx/base/cxClasses.h"
#include "cx/base/cxLookAndFeelPainters.h"
#include "cx/base/dxThemeManager.h"
#include "platform/vcl/vclmsg.h"

BRI_ENUM(TcxLookAndFeelValue, lfvKind, lfvNativeStyle)
using TcxLookAndFeelValues = TSet<TcxLookAndFeelValue>;

class TcxLookAndFeel;

struct IcxLookAndFeelListener : IInterface {
  virtual TObject* GetListenerObject() = 0;
  virtual void MasterChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) = 0;
  virtual void MasterDestroying(TcxLookAndFeel* Sender) = 0;
};

// ---------------------------------------------------------------------------------
// System colour changes

// Told of every system colour change; primary notifiers (the painters' caches) before
// the others.
class TcxSystemPaletteChangedNotifier : public TObject {
  BRI_CLASS(TcxSystemPaletteChangedNotifier, TObject)
 public:
  explicit TcxSystemPaletteChangedNotifier(bool AIsPrimary = false);
  ~TcxSystemPaletteChangedNotifier() override;
  bool IsPrimary() const { return isPrimary_; }
  TEvent<void()> OnSystemPaletteChanged;
  virtual void FireChanged();

 private:
  bool isPrimary_;
};

// The one hidden window that hears WM_SYSCOLORCHANGE; it lives while any notifier does
// and holds a reference to the Office 2003 colours.
class TcxSystemPaletteChangedListener : public TObject {
  BRI_CLASS(TcxSystemPaletteChangedListener, TObject)
 public:
  TcxSystemPaletteChangedListener();
  ~TcxSystemPaletteChangedListener() override;
  HWND Handle() const { return window_; }
  void RegisterNotifier(TcxSystemPaletteChangedNotifier* ANotifier, bool AIsPrimary);
  void UnregisterNotifier(TcxSystemPaletteChangedNotifier* ANotifier, bool AIsPrimary);
  // The Office 2003 colours again, then every primary notifier and every other one,
  // each list from its last entry.
  void BroadcastChange();

 private:
  void WndProc(TMessage& Message);
  HWND window_;
  TWalkGuard walks_;
  TList primary_;
  TList secondary_;
};

void AcquirePaletteListener();
void ReleasePaletteListener();
// The listener while any notifier lives; null otherwise.
TcxSystemPaletteChangedListener* PaletteListener();

// ---------------------------------------------------------------------------------
// Look and feel

using TcxLookAndFeelChangedEvent = TEvent<void(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues)>;

class TcxLookAndFeel : public TcxInterfacedPersistent, public IcxLookAndFeelListener {
  BRI_CLASS(TcxLookAndFeel, TcxInterfacedPersistent)
 public:
  explicit TcxLookAndFeel(TPersistent* AOwner);
  ~TcxLookAndFeel() override;
  void Assign(TPersistent* Source) override;
  void Reset() { SetAssignedValues({}); }

  TcxLookAndFeelValues AssignedValues() const { return assignedValues_; }
  void SetAssignedValues(TcxLookAndFeelValues Value);
  // The effective values.
  TcxLookAndFeelKind GetKind() const { return currentKind_; }
  bool GetNativeStyle() const { return currentNativeStyle_; }
  TcxLookAndFeelKind Kind() const { return GetKind(); }
  // The painter that draws: the themed one where native style is wanted and themes are
  // on, else the painter of the kind.
  TcxCustomLookAndFeelPainterClass GetPainter() const;
  // The same for one kind of themed element.
  TcxCustomLookAndFeelPainterClass GetPainterForObjectType(TdxThemedObjectKind AObjectKind) const;
  void SetKind(TcxLookAndFeelKind Value);
  bool NativeStyle() const { return GetNativeStyle(); }
  void SetNativeStyle(bool Value);

  TcxLookAndFeel* MasterLookAndFeel() const { return master_; }
  void SetMasterLookAndFeel(TcxLookAndFeel* Value);
  // Null for the root; else the master, or the root when there is none.
  TcxLookAndFeel* EffectiveMaster() const;
  bool IsRoot() const { return isRoot_; }

  void AttachListener(IcxLookAndFeelListener* AListener);
  void DetachListener(IcxLookAndFeelListener* AListener);
  int ListenerCount() const { return listeners_.Count(); }

  TcxLookAndFeelChangedEvent OnChanged;

  static void Publish(TPublisher<TcxLookAndFeel>& p);

  // IcxLookAndFeelListener
  TObject* GetListenerObject() override { return this; }
  void MasterChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) override {
    MasterValuesChanged(Sender, AChangedValues);
  }
  void MasterDestroying(TcxLookAndFeel*) override { SetMasterLookAndFeel(nullptr); }

 protected:
  virtual TcxLookAndFeelKind ResolveKind() const;
  virtual bool ResolveNativeStyle() const;
  virtual void SystemPaletteChanged() { NotifyChanged({lfvNativeStyle}); }
  void MasterValuesChanged(TcxLookAndFeel* AMaster, TcxLookAndFeelValues AChangedValues);
  TcxLookAndFeelKind MasterKind() const;
  bool MasterNativeStyle() const;
  void NotifyChanged(TcxLookAndFeelValues AChangedValues);
  void SaveCurrentValues();
  void NotifyDifferences();

 private:
  friend void CreateRootLookAndFeel();
  void MakeRoot();

  TcxLookAndFeelValues assignedValues_;
  TcxLookAndFeelKind kind_ = lfUltraFlat;
  bool nativeStyle_ = false;
  TcxLookAndFeelKind currentKind_ = lfUltraFlat;
  bool currentNativeStyle_ = false;
  TcxLookAndFeelKind savedKind_ = lfUltraFlat;
  bool savedNativeStyle_ = false;
  TWalkGuard walks_;
  TInterfaceList listeners_;
  bool destroying_ = false;
  bool isRoot_ = false;
  int controllerCount_ = 0;
  TcxLookAndFeel* master_ = nullptr;
  TcxSystemPaletteChangedNotifier* paletteNotifier_;
};

// The look and feel every other one falls back to; null before start-up and after exit.
TcxLookAndFeel* GetRootLookAndFeel();

// Sets the root's values from a form.
class TcxLookAndFeelController : public TComponent, public IcxLookAndFeelListener {
  BRI_CLASS(TcxLookAndFeelController, TComponent)
 public:
  explicit TcxLookAndFeelController(TComponent* AOwner);
  ~TcxLookAndFeelController() override;

  // lfUltraFlat and false without a root; writes are dropped then.
  TcxLookAndFeelKind Kind() const;
  void SetKind(TcxLookAndFeelKind Value);
  bool NativeStyle() const;
  void SetNativeStyle(bool Value);

  static void Publish(TPublisher<TcxLookAndFeelController>& p);

  // IcxLookAndFeelListener
  TObject* GetListenerObject() override { return this; }
  void MasterChanged(TcxLookAndFeel*, TcxLookAndFeelValues) override {}
  // A form designer would be told the form changed; there is none here.
  void MasterDestroying(TcxLookAndFeel*) override {}
};

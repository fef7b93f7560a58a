// What every grid view shares: the grid cursors, the change objects the grid control
// queues, what a drag hovering over a place would open, the cell mouse states and two
// measuring helpers, the renaming of a view's sub-components, and the class references
// of classes that are made with arguments.
#pragma once

#include "cx/base/cxControls.h"
#include "cx/base/cxLookAndFeelPainters.h"

#include <functional>

class TcxCustomGrid;

// ---------------------------------------------------------------------------------
// Class references of classes made with arguments: a class reference is the class's
// virtual constructor answering the base type; cxClassRef<TKindClass, TMyClass> names it.

template <class F>
struct TcxClassFactory;
template <class B, class... A>
struct TcxClassFactory<B* (*)(A...)> {
  template <class C>
  static B* Create(A... Args) {
    return new C(Args...);
  }
};
template <class F, class C>
inline constexpr F cxClassRef = &TcxClassFactory<F>::template Create<C>;

// ---------------------------------------------------------------------------------
// Cursors: placeholders until the unit's start-up gives them the library's cursors.

inline TCursor crcxGridHorzSize = 4001;
inline TCursor crcxGridVertSize = 4002;
inline TCursor crcxGridRemove = 4003;
inline TCursor crcxGridNoDrop = 4004;
inline TCursor crcxGridDrag = 4005;
inline TCursor crcxGridMultiDrag = 4006;
inline TCursor crcxGridSelectRow = 4007;

// ---------------------------------------------------------------------------------
// Cells

// A cell's mouse state.
BRI_ENUM(TcxGridCellState, gcsNormal, gcsHot, gcsPressed)

// The two-pixel text offset on each side of a cell's text area.
void GetCellTextAreaSize(TSize& AExtent);
TcxButtonState ButtonStateOfCellState(TcxGridCellState AState);

// ---------------------------------------------------------------------------------
// Changes: what a view asks of its grid control, queued while the control is locked.

class TcxCustomGridChange : public TObject {
  BRI_CLASS(TcxCustomGridChange, TObject)
 public:
  TcxCustomGridChange() = default;

  // Set just before execution; null for a view without grid control.
  TcxCustomGrid* Control() const { return control_; }
  void SetControl(TcxCustomGrid* Value) { control_ = Value; }

  virtual void Execute() = 0;
  // Whether AChange, queued too, makes this one superfluous.
  virtual bool IsCompatibleWith(TcxCustomGridChange* /*AChange*/) { return false; }
  virtual bool CanSkipDuplicate() { return true; }
  virtual bool IsEqual(TcxCustomGridChange* AChange) { return AChange->ClassType() == ClassType(); }
  // False: the change runs at once even while the control is locked.
  virtual bool IsLockable() { return true; }

 private:
  TcxCustomGrid* control_ = nullptr;
};

// What a drag hovering over a place would open once it stayed there long enough.
class TcxCustomGridDragOpenInfo : public TObject {
  BRI_CLASS(TcxCustomGridDragOpenInfo, TObject)
 public:
  TcxCustomGridDragOpenInfo() = default;
  virtual bool Equals(TcxCustomGridDragOpenInfo* AInfo) { return AInfo->ClassType() == ClassType(); }
  virtual void Run() = 0;
};

// ---------------------------------------------------------------------------------
// Renaming

using TcxGetComponent = std::function<TComponent*(int AIndex)>;

// The sub-components of AOwner among the AGetItem(0 .. ACount - 1) whose names begin with
// AOldName (case-insensitively, and are longer) take ANewName in its place; a name the
// component framework refuses is left as it was.
void RenameComponentsWithPrefix(TComponent* AOwner, const AnsiString& ANewName, const TcxGetComponent& AGetItem,
                                int ACount, const AnsiString& AOldName);

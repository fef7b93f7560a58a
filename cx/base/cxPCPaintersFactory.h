// The registry of tab painter classes by style id, and what a tab painter class answers
// about itself: its style, whether it suits a look and feel, and how its tabs behave.
#pragma once

#include "platform/core/classes.h"

#include <vector>

class TcxCustomTabControl;
class TcxPCCustomPainter;
class TcxLookAndFeel;

// -1 .. 2147483647; 0 asks for the style that suits the control's look and feel.
using TcxPCStyleID = int;
constexpr TcxPCStyleID cxPCDefaultStyle = 0;

// The class side of a tab painter class: its virtual constructor and its class-level
// operations. There is one such object per painter class; a painter class is a pointer
// to it, compared with ==.
class TcxPCPainterMetaClass {
 public:
  virtual ~TcxPCPainterMetaClass() = default;
  virtual TClass ClassType() const = 0;
  virtual TcxPCCustomPainter* Create(TcxCustomTabControl* AParent) const = 0;
  AnsiString ClassName() const;
  bool InheritsFrom(TClass AClass) const;

  // 0 tabs, 1 buttons, 2 flat buttons: the row of the standard metric tables.
  virtual int StandardStyle() const { return 0; }
  virtual TcxPCStyleID GetStyleID() const { return -1; }
  virtual AnsiString GetStyleName() const { return ""; }
  virtual bool MatchesLookAndFeel(TcxLookAndFeel* /*ALookAndFeel*/) const { return false; }
  virtual bool IsDefaultForLookAndFeel(TcxLookAndFeel* /*ALookAndFeel*/) const { return false; }
  // Content offsets swap for tabs that face up from below.
  virtual bool MirrorsContentOffsets() const { return true; }
  // TcxTab.Selected may hold several tabs.
  virtual bool SupportsMultiSelect() const { return false; }
  // Rows are reordered around the selected row.
  virtual bool MovesSelectedRow() const { return true; }
  virtual bool IsStandardFamily() const { return false; }
  // Tabs are pressed on mouse down and selected on release; arrow keys move a focus mark.
  virtual bool SelectsOnRelease() const { return false; }
};
using TcxPCPainterClass = const TcxPCPainterMetaClass*;

class TcxPCPaintersFactory : public TObject {
  BRI_CLASS(TcxPCPaintersFactory, TObject)
 public:
  int Count() const { return static_cast<int>(classes_.size()); }
  TcxPCPainterClass Items(int Index) const { return ListItem(classes_, Index); }
  // The first registered class of that style id; null when none.
  TcxPCPainterClass GetPainterClass(TcxPCStyleID AStyleID) const;
  TcxPCCustomPainter* GetPainterInstance(TcxPCPainterClass APainterClass, TcxCustomTabControl* AParent) const;
  void ReleasePainterInstance(TcxPCCustomPainter* APainter) const;
  // The last registered class that matches the look and feel gives its style; -1 when
  // none does.
  TcxPCStyleID GetStyleIDByLookAndFeel(TcxLookAndFeel* ALookAndFeel) const;
  // The last registered class that is the look and feel's default, else the first class.
  TcxPCStyleID GetDefaultStyleID(TcxLookAndFeel* ALookAndFeel) const;

 private:
  friend void RegisterPCPainterClass(TcxPCPainterClass APainterClass);
  friend void UnregisterPCPainterClass(TcxPCPainterClass APainterClass);
  std::vector<TcxPCPainterClass> classes_;
};

// The one factory; null while no class is registered.
TcxPCPaintersFactory* GetPCPaintersFactory();
// Makes the factory when there is none; a class already registered is not added again.
void RegisterPCPainterClass(TcxPCPainterClass APainterClass);
// Frees the factory with its last class.
void UnregisterPCPainterClass(TcxPCPainterClass APainterClass);

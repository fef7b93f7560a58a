/*
 * Keeps the registered painter classes in one ordered list, which exists from the first
 * registration until the last class leaves or the unit is finalised. A style id leads through
 * GetPainterClass to a class, and GetPainterInstance turns that class into a painter for a
 * control. Lookups by style id run from the front of the list and those by look and feel from the
 * back, so registration order decides between competing classes.
 */
#include "cx/base/cxPCPaintersFactory.h"

#include "cx/base/cxPC.h"
#include "cx/base/cxPCConsts.h"
#include "platform/core/units.h"

#include <algorithm>

namespace {

TcxPCPaintersFactory* g_pcPaintersFactory = nullptr;

// Clearing the pointer as well lets a later UnregisterPCPainterClass return early.
void DoneCxPCPaintersFactory() { FreeAndNil(g_pcPaintersFactory); }

}  // namespace

BRI_REGISTER_UNIT({12, 0}, {"cxPCPaintersFactory", nullptr, &DoneCxPCPaintersFactory});

AnsiString TcxPCPainterMetaClass::ClassName() const { return ClassType()->ClassName(); }

bool TcxPCPainterMetaClass::InheritsFrom(TClass AClass) const { return ClassType()->InheritsFrom(AClass); }

TcxPCPaintersFactory* GetPCPaintersFactory() { return g_pcPaintersFactory; }

void RegisterPCPainterClass(TcxPCPainterClass APainterClass) {
  if (!g_pcPaintersFactory) g_pcPaintersFactory = new TcxPCPaintersFactory;
  auto& classes = g_pcPaintersFactory->classes_;
  if (std::find(classes.begin(), classes.end(), APainterClass) == classes.end()) classes.push_back(APainterClass);
}

void UnregisterPCPainterClass(TcxPCPainterClass APainterClass) {
  if (!g_pcPaintersFactory) return;
  auto& classes = g_pcPaintersFactory->classes_;
  classes.erase(std::remove(classes.begin(), classes.end(), APainterClass), classes.end());
  // The reference classes points into the factory, so it must not be used after this line.
  if (classes.empty()) FreeAndNil(g_pcPaintersFactory);
}

TcxPCPainterClass TcxPCPaintersFactory::GetPainterClass(TcxPCStyleID AStyleID) const {
  for (TcxPCPainterClass c : classes_)
    if (c->GetStyleID() == AStyleID) return c;
  return nullptr;
}

TcxPCCustomPainter* TcxPCPaintersFactory::GetPainterInstance(TcxPCPainterClass APainterClass,
                                                             TcxCustomTabControl* AParent) const {
  if (!APainterClass) cxPCError("TcxPCPaintersFactory", "GetPainterInstance", cxPCText(&scxPCPainterClassIsNil));
  return APainterClass->Create(AParent);
}

void TcxPCPaintersFactory::ReleasePainterInstance(TcxPCCustomPainter* APainter) const { FreeObject(APainter); }

TcxPCStyleID TcxPCPaintersFactory::GetStyleIDByLookAndFeel(TcxLookAndFeel* ALookAndFeel) const {
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it)
    if ((*it)->MatchesLookAndFeel(ALookAndFeel)) return (*it)->GetStyleID();
  return -1;
}

TcxPCStyleID TcxPCPaintersFactory::GetDefaultStyleID(TcxLookAndFeel* ALookAndFeel) const {
  // This check has to come first, since the fallback below calls front(), which needs a non-empty
  // list.
  if (classes_.empty()) cxPCError("TcxPCPaintersFactory", "GetDefaultStyleID", cxPCText(&scxPCNoRegisteredStyles));
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it)
    if ((*it)->IsDefaultForLookAndFeel(ALookAndFeel)) return (*it)->GetStyleID();
  return classes_.front()->GetStyleID();
}

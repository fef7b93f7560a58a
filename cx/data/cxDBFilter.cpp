/*
 * Replaces a filter's null test by its SQL form when the data set's upper-cased class name
 * contains QUERY, and leaves other operator classes as they are. The adapter is looked up in a
 * list that the unit's initialization creates, so a lookup before that, or after finalization,
 * gives nullptr.
 */
#include "cx/data/cxDBFilter.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"

namespace {

TcxDBAdapterList* gFilterOperatorAdapters = nullptr;

// Operator classes are virtual constructors: the class they make is seen on an instance,
// which keeps nothing but its condition.
template <class T>
bool MakesA(TcxFilterOperatorClass AClass) {
  // The probe lives only for this test and is freed on return, whatever the answer.
  TOwned<TcxFilterOperator> probe(AClass(nullptr));
  return Is<T>(probe.get());
}

}  // namespace

void TcxDBFilterOperatorAdapter::AdaptOperatorClass(TDataSet* ADataSet, TcxFilterOperatorClass& AOperatorClass) {
  if (!ADataSet || !AOperatorClass || !MakesA<TcxFilterNullOperator>(AOperatorClass)) return;
  if (AnsiUpperCase(ADataSet->ClassName()).find(AnsiUpperCase("Query")) == AnsiString::npos) return;
  // The class has passed the null test by now; this second test picks the negated form.
  AOperatorClass = MakesA<TcxFilterNotNullOperator>(AOperatorClass) ? &TcxFilterSQLNotNullOperator::Create
                                                                    : &TcxFilterSQLNullOperator::Create;
}

TcxDBFilterOperatorAdapter* GetFilterOperatorAdapter(TDataSet* ADataSet) {
  if (!ADataSet || !gFilterOperatorAdapters) return nullptr;
  return dynamic_cast<TcxDBFilterOperatorAdapter*>(gFilterOperatorAdapters->FindAdapterItem(ADataSet->ClassType()));
}

TcxDBAdapterList* FilterOperatorAdapters() { return gFilterOperatorAdapters; }

void cxDBFilterInitialization() {
  cxCreateAdapterList(gFilterOperatorAdapters, TcxDBFilterOperatorAdapter::StaticClass());
}

void cxDBFilterFinalization() { FreeAndNil(gFilterOperatorAdapters); }

BRI_REGISTER_UNIT({11}, {"cxDBFilter", &cxDBFilterInitialization, &cxDBFilterFinalization});

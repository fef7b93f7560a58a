/*
 * Connects sorting and date literals of ADO data sets to the SQL feature adapters. Both adapters
 * send ApplySorting through one helper, which either sets the data set's Sort text from the grid's
 * markers or falls back to the shared SQL sorting. InitGridLibADOUnit has to run before the
 * adapters can be found for a data set.
 */
#include "grid/services/gridlibado.h"

#include "platform/core/encoding.h"
#include "platform/data/adodb.h"

namespace {

// Both ADO adapters sort the same way; only their statement property differs.
void ApplyADOSorting(TSQLDatasetFeaturesEh* Self, IDBGridEhHost* Grid, TDataSet* DataSet, bool IsReopen) {
  if (!Grid || !Grid->HostDBGrid()) return;
  if (Grid->HostSortLocal()) {
    // With local sorting on, a data set that is not an ADO one is left as it is; the statement is
    // not touched either.
    if (auto* ado = dynamic_cast<TCustomADODataSet*>(DataSet)) ApplyADOLocalSort(Grid, ado);
    return;
  }
  // The qualified name switches off virtual dispatch; a plain call would land in the adapter's
  // override and come back here without end.
  Self->TSQLDatasetFeaturesEh::ApplySorting(Grid, DataSet, IsReopen);
}

}  // namespace

AnsiString BuildADOSortText(IDBGridEhHost* Grid) {
  AnsiString text;
  for (int i = 0; i < Grid->HostSortMarkedCount(); ++i) {
    IColumnEhHost* c = Grid->HostSortMarkedAt(i);
    text += BracketedFieldName(c->HostFieldName());
    text += c->HostSortMarker() == 2 ? " DESC, " : ", ";
  }
  // Each column leaves a trailing ", " to cut off. Without marked columns the text stays empty,
  // and the test keeps size() - 2 from wrapping around.
  if (!text.empty()) text.erase(text.size() - 2);
  return text;
}

void ApplyADOLocalSort(IDBGridEhHost* Grid, TCustomADODataSet* DataSet) {
  DataSet->SetSort(AnsiToWide(BuildADOSortText(Grid)));
}

AnsiString GetSQLDialect(TDataSet*) { return "MSACCESS"; }

void ADODateToSQLText(TDataSet* DataSet, const Variant& Value, AnsiString& Text) {
  FormatSQLDateLiteral(GetSQLDialect(DataSet), Value, Text);
}

TADOSQLDatasetFeaturesEh::TADOSQLDatasetFeaturesEh() {
  DateToSQLText = ADODateToSQLText;
  LocalLikeSupported = true;
}

void TADOSQLDatasetFeaturesEh::ApplySorting(IDBGridEhHost* Grid, TDataSet* DataSet, bool IsReopen) {
  ApplyADOSorting(this, Grid, DataSet, IsReopen);
}

TADOCommandTextDatasetFeaturesEh::TADOCommandTextDatasetFeaturesEh() {
  DateToSQLText = ADODateToSQLText;
  LocalLikeSupported = true;
}

void TADOCommandTextDatasetFeaturesEh::ApplySorting(IDBGridEhHost* Grid, TDataSet* DataSet, bool IsReopen) {
  ApplyADOSorting(this, Grid, DataSet, IsReopen);
}

void InitGridLibADOUnit() {
  RegisterDatasetFeatures(TADOSQLDatasetFeaturesEh::StaticClass(), TADOQuery::StaticClass());
  RegisterDatasetFeatures(TADOCommandTextDatasetFeaturesEh::StaticClass(), TCustomADODataSet::StaticClass());
}

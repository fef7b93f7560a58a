/*
 * Fetches message texts by identifier through one function that asks an installed loader or, with
 * none, copies the text built into the constant. cxGetResourceString takes the same path and
 * returns the result by value.
 */
#include "cx/data/cxDataConsts.h"

TcxResourceStringLoader cxDataResourceStringLoader = nullptr;

void GetResourceString(const TcxResourceString& ResString, AnsiString& Text) {
  // The loader replaces the built-in text completely. It is not given that text as a starting
  // value in Text, so a loader that writes nothing leaves what the caller had there, or an empty
  // string through cxGetResourceString.
  if (cxDataResourceStringLoader) cxDataResourceStringLoader(ResString, Text);
  else Text = ResString.Text;
}

AnsiString cxGetResourceString(const TcxResourceString& ResString) {
  AnsiString text;
  GetResourceString(ResString, text);
  return text;
}

const TcxResourceString cxSDataRecordIndexError = {"cxSDataRecordIndexError", "RecordIndex out of range"};
const TcxResourceString cxSDataItemIndexError = {"cxSDataItemIndexError", "ItemIndex out of range"};
const TcxResourceString cxSDataRowIndexError = {"cxSDataRowIndexError", "RowIndex out of range"};
const TcxResourceString cxSDataItemExistError = {"cxSDataItemExistError", "Item already exists"};
const TcxResourceString cxSDataProviderModeError = {"cxSDataProviderModeError",
                                                    "This operation is not supported in provider mode"};
const TcxResourceString cxSDataInvalidStreamFormat = {"cxSDataInvalidStreamFormat", "Invalid stream format"};
const TcxResourceString cxSDBKeyFieldNotFound = {"cxSDBKeyFieldNotFound", "Key Field not found"};
const TcxResourceString cxSDBNotInGridMode = {"cxSDBNotInGridMode", "DataController not in GridMode"};
const TcxResourceString cxSDBDetailFilterControllerNotFound = {"cxSDBDetailFilterControllerNotFound",
                                                               "DetailFilterController not found"};
const TcxResourceString cxSDataPatternError = {"cxSDataPatternError", "!"};

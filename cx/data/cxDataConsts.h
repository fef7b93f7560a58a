// The data layer's own texts and the one getter through which every one of them is
// fetched, so that a translating loader installed later replaces them all.
#pragma once

#include "platform/core/types.h"

// A library text with its identity.
struct TcxResourceString {
  const char* Identifier;
  const char* Text;
};

// The loader the getter asks when one is installed (the editor framework's start-up
// points it at the translating loader); unset at first.
using TcxResourceStringLoader = void (*)(const TcxResourceString& ResString, AnsiString& Text);
extern TcxResourceStringLoader cxDataResourceStringLoader;

void GetResourceString(const TcxResourceString& ResString, AnsiString& Text);
AnsiString cxGetResourceString(const TcxResourceString& ResString);

extern const TcxResourceString cxSDataRecordIndexError;     // "RecordIndex out of range"
extern const TcxResourceString cxSDataItemIndexError;       // "ItemIndex out of range"
extern const TcxResourceString cxSDataRowIndexError;        // "RowIndex out of range"
extern const TcxResourceString cxSDataItemExistError;       // "Item already exists"
extern const TcxResourceString cxSDataProviderModeError;    // "This operation is not supported in provider mode"
extern const TcxResourceString cxSDataInvalidStreamFormat;  // "Invalid stream format"
extern const TcxResourceString cxSDBKeyFieldNotFound;       // "Key Field not found"
extern const TcxResourceString cxSDBNotInGridMode;          // "DataController not in GridMode"
extern const TcxResourceString cxSDBDetailFilterControllerNotFound;  // "DetailFilterController not found"
extern const TcxResourceString cxSDataPatternError;                  // "!"

/*
 * Holds the component pack's global state and the functions that set it up and take it down. Each
 * start function fills globals that the finish function of the same name empties again, so the
 * values are there only between the two calls. The caption strings, the critical section, the
 * palette and the object lists do not depend on one another here.
 */
#include "auxlibs/cn/cnconsts.h"

#include "platform/shell/modules.h"
#include "platform/vcl/forms.h"

#include <vector>

AnsiString SCnInformation;
AnsiString SCnWarning;
AnsiString SCnError;
AnsiString SCnEnabled;
AnsiString SCnDisabled;
AnsiString SCnMsgDlgOK;
AnsiString SCnMsgDlgCancel;
AnsiString SCnUnknownError;
AnsiString SCnErrorCode;

CRITICAL_SECTION CnGlobalSection;
bool CnGlobalSectionReady = false;
HPALETTE CnGreyPalette = nullptr;

const char* const CnCapitalDigits[10] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
const char* const CnCapitalPlaceUnits[4] = {"", "拾", "佰", "仟"};
const char* const CnCapitalGroupUnits[3] = {"元", "万", "亿"};
LONG_PTR CnAppExStyle = 0;
TSetLayeredWindowAttributes CnSetLayeredWindowAttributes = nullptr;

TObjectList* CnObjectListA = nullptr;
TObjectList* CnObjectListB = nullptr;
TList* CnOnDemandObjects = nullptr;

namespace {

AnsiString* const kConsts[] = {&SCnInformation, &SCnWarning,      &SCnError,        &SCnEnabled,  &SCnDisabled,
                               &SCnMsgDlgOK,    &SCnMsgDlgCancel, &SCnUnknownError, &SCnErrorCode};

}  // namespace

void StartCnConsts() {
  const char* const texts[] = {"提示",     "警告",     "错误",     "有效",      "禁用",
                               "确认(&O)", "取消(&C)", "未知错误", "错误代码："};
  // Captions and texts are matched by position and the loop runs to the length of kConsts, so a
  // new caption needs an entry at the same index in both arrays.
  for (size_t i = 0; i < std::size(kConsts); ++i) *kConsts[i] = texts[i];
}

void FinishCnConsts() {
  for (AnsiString* s : kConsts) s->clear();
}

void StartCnCriticalSection() {
  InitializeCriticalSection(&CnGlobalSection);
  CnGlobalSectionReady = true;
}

void FinishCnCriticalSection() {
  // Without a start, or on a second call, there is no section to delete.
  if (!CnGlobalSectionReady) return;
  DeleteCriticalSection(&CnGlobalSection);
  CnGlobalSectionReady = false;
}

void StartCnGreyPalette() {
  // LOGPALETTE already contains one entry, so 255 more make room for 256.
  std::vector<unsigned char> buffer(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    const BYTE v = static_cast<BYTE>(i);
    lp->palPalEntry[i] = PALETTEENTRY{v, v, v, 0};
  }
  CnGreyPalette = CreatePalette(lp);
}

void FinishCnGreyPalette() {
  if (CnGreyPalette) DeleteObject(CnGreyPalette);
  CnGreyPalette = nullptr;
}

void StartCnCapitals() {
  CnAppExStyle = Application ? GetWindowLongA(Application->Handle(), GWL_EXSTYLE) : 0;
  // GetModuleHandleA adds no reference to the library, so the finish function only clears the
  // pointer.
  HMODULE user = GetModuleHandleA("User32.dll");
  CnSetLayeredWindowAttributes =
      user ? reinterpret_cast<TSetLayeredWindowAttributes>(GetProcAddress(user, "SetLayeredWindowAttributes"))
           : nullptr;
}

void FinishCnCapitals() {
  CnAppExStyle = 0;
  CnSetLayeredWindowAttributes = nullptr;
}

void StartCnObjectLists() {
  CnObjectListA = new TObjectList(true);
  CnObjectListB = new TObjectList(true);
}

void FinishCnObjectLists() {
  if (CnOnDemandObjects) {
    // Backwards, so that an object leaving the list while it is freed does not shift those still
    // to come.
    for (int i = CnOnDemandObjects->Count() - 1; i >= 0; --i)
      FreeObject(static_cast<TObject*>(CnOnDemandObjects->Items(i)));
    FreeAndNil(CnOnDemandObjects);
  }
  FreeAndNil(CnObjectListA);
  FreeAndNil(CnObjectListB);
}

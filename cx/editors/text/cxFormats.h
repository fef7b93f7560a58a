// The locale's date, time and currency formats as the editors need them, kept by one
// process-wide controller that tells its listeners when the regional settings or the
// clock change.
#pragma once

#include "platform/core/classes.h"
#include "platform/core/windef.h"
#include "platform/vcl/vclmsg.h"

#include <vector>

enum TcxDateTimePartKind : Byte {
  dpLiteral,
  dpYear,
  dpMonth,
  dpDay,
  dpHour,
  dpMinute,
  dpSecond,
  dpMillisecond,
  dpAmPm,
  dpDateSeparator,
  dpTimeSeparator
};

struct TcxDateTimeFormatItem {
  TcxDateTimePartKind Kind = dpLiteral;
  AnsiString Data;
};

struct TcxDateTimeFormatInfo {
  bool HasItemOfKind[dpTimeSeparator + 1] = {};
  std::vector<TcxDateTimeFormatItem> Items;
};

struct TcxFormatPartPosition {
  TcxDateTimePartKind Kind = dpLiteral;
  int Start = 0;  // 1-based position in the displayed text
  int Length = 0;
  Byte AmPmStyle = 0;  // 0 "A/P", 1 "AM/PM", 2 the locale's strings
};

struct IcxFormatSettingsListener : IInterface {
  virtual void FormatSettingsChanged() = 0;
};
struct IcxSystemTimeListener : IInterface {
  virtual void SystemTimeChanged() = 0;
};

class TcxFormatController : public TObject {
  BRI_CLASS(TcxFormatController, TObject)
 public:
  TcxFormatController();
  ~TcxFormatController() override;

  virtual void HandleMessage(TMessage& Message);
  virtual void AddListener(IcxFormatSettingsListener* Listener);
  virtual void RemoveListener(IcxFormatSettingsListener* Listener);

  static bool FindFormatItemAtPos(const TcxDateTimeFormatInfo& Info, int Pos, TcxFormatPartPosition& Part);
  static int GetFormatTextLength(const TcxDateTimeFormatInfo& Info);
  void Refresh();

  // The hidden window, there while listeners are.
  HWND Window() const { return window_; }
  int ListenerCount() const { return static_cast<int>(listeners_.size()); }

  // Read directly by the date, time and currency editors and the filter control. A set
  // flag keeps its value from being computed again.
  bool AssignedCurrencyFormat = false;
  bool AssignedRegExprDateEditMask = false;
  bool AssignedRegExprDateTimeEditMask = false;
  bool AssignedStandardDateEditMask = false;
  bool AssignedStandardDateTimeEditMask = false;
  bool AssignedStartOfWeek = false;
  AnsiString CurrencyDisplayFormat;
  AnsiString DateEditFormatText;
  AnsiString DateMaskFromFormat;
  TcxDateTimeFormatInfo ShortDateItems;
  TcxDateTimeFormatInfo DateTimeItems;

 private:
  TWalkGuard walks_;
  std::vector<IcxFormatSettingsListener*> listeners_;

 public:
  AnsiString DateEditDisplayFormat;
  AnsiString DateTimeEditDisplayFormat;
  AnsiString DateMaskRegExpr;
  AnsiString DateTimeMaskRegExpr;
  AnsiString DateMaskStandard;
  AnsiString DateTimeMaskStandard;
  Byte FirstDayOfWeek = 0;  // 0 Sunday .. 6 Saturday
  TcxDateTimeFormatInfo LongTimeItems;
  bool UsePlatformDateConversion = false;

 private:
  template <class F>
  void Notify(F Tell);
  HWND window_ = nullptr;
};

// The controller; the first call makes it.
TcxFormatController* GetFormatController();
// The unit's exit code: frees the controller.
void cxFormatsFinalization();

// What the controller computes, from a format string or a description.
enum TcxFormatMaskVariant { fmvDate, fmvDateTime, fmvTime };
// False when the format cannot be read (an era letter): the description is then empty.
bool cxParseDateTimeFormat(const AnsiString& Format, TcxDateTimeFormatInfo& Info);
AnsiString cxStandardMask(const TcxDateTimeFormatInfo& Info, TcxFormatMaskVariant Variant);
AnsiString cxRegExprDateMask(const TcxDateTimeFormatInfo& Info);
AnsiString cxRegExprTimeMask(const TcxDateTimeFormatInfo& Info);
AnsiString cxEditDisplayFormat(const TcxDateTimeFormatInfo& Info);
AnsiString cxCurrencyDisplayFormat();
AnsiString cxDateEditFormatText(const AnsiString& ShortDateFormat);

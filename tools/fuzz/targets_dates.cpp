// The fuzz targets of dates typed into the date editors and of the locale's date and time
// formats that the editors turn into masks.
#include "tools/fuzz/fuzz.h"

#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxDateUtils.h"
#include "cx/editors/text/cxFormats.h"
#include "cx/editors/text/cxRegExpr.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <stdexcept>

namespace {

[[noreturn]] void Broken(const std::string& what) { throw std::logic_error(what); }

// The input cut at NULs into at most Count texts.
std::vector<std::string> Pieces(const uint8_t* d, size_t n, size_t Count) {
  std::vector<std::string> p(1);
  for (size_t i = 0; i < n; ++i) {
    if (d[i] == 0 && p.size() < Count) p.emplace_back();
    else p.back() += static_cast<char>(d[i]);
  }
  p.resize(Count);
  return p;
}

// The locale of the run: set from the input, given back afterwards, and told to the
// format controller both times.
class TLocaleOfRun {
 public:
  TLocaleOfRun() : saved_(FormatSettings()), savedPlatform_(GetFormatController()->UsePlatformDateConversion) {}
  ~TLocaleOfRun() {
    FormatSettings() = saved_;
    GetFormatController()->UsePlatformDateConversion = savedPlatform_;
    GetFormatController()->Refresh();
    BuildTimeEditMasks();
  }

 private:
  TFormatSettings saved_;
  bool savedPlatform_;
};

// A date typed, read by the smart conversion, answers a date in range or none at all.
void CheckDate(bool AConverted, TDateTime ADate, const char* AWhat) {
  if (!AConverted) {
    if (ADate != NullDate) Broken(std::string(AWhat) + ": a refused text left a date");
    return;
  }
  if (!(ADate > -2147483648.0 && ADate < 2147483647.0)) Broken(std::string(AWhat) + ": a date out of range");
}

}  // namespace

// The first byte picks the conversion (the platform's or the locale's) and the date
// separator; the rest is the typed text.
void RunSmartDates(const uint8_t* d, size_t n) {
  if (n == 0) return;
  StartFuzzFramework();
  TLocaleOfRun locale;
  static const char separators[] = {'-', '/', '.', ' '};
  FormatSettings().DateSeparator = separators[(d[0] >> 1) & 3];
  GetFormatController()->UsePlatformDateConversion = (d[0] & 1) != 0;
  const AnsiString text(reinterpret_cast<const char*>(d + 1), n - 1);
  TDateTime date = 0;
  const bool smart = SmartTextToDate(text, date);
  CheckDate(smart, date, "smart text");
  if (smart) {
    Word year, month, day;
    DecodeDate(date, year, month, day);
    if (year > 9999 || day == 0) Broken("a smart date past the year 9999");
    // What the editor shows of a date reads back as that day.
    AnsiString shown;
    DateTimeToEditText(false, false, shown, static_cast<TDateTime>(DateTimeDayNumber(date)));
    TDateTime again = 0;
    if (!shown.empty()) {
      if (!SmartTextToDate(shown, again)) Broken("the text of a date does not read back: " + shown);
      if (DateTimeDayNumber(again) != DateTimeDayNumber(date))
        Broken("the text of a date reads as another day: " + shown);
    }
  }
  for (bool locale : {false, true}) {
    date = 0;
    const bool converted = TextToDateTimeOrNull(text, locale, date);
    CheckDate(converted, date, "text to date");
  }
  date = 0;
  if (SmartDateWordToDate(text, date)) (void)DateTimeToLocaleText(date);
}

std::vector<std::string> SmartDateSeeds() {
  auto seed = [](char AMode, const char* AText) { return std::string(1, AMode) + AText; };
  return {seed(0, "today+3"),    seed(1, "today + 3"),          seed(0, "Monday"),
          seed(4, "15.03.2024"), seed(1, "2024-3-15 10:11:12"), seed(0, "nowhere"),
          seed(0, "eom-12"),     seed(0, " yesterday"),         seed(2, "2024/02/30"),
          seed(0, "99999-1-1"),  seed(0, "seventh+9999")};
}

// Pieces: the short date format, the long time format, the date and time separators,
// the morning and afternoon designators.
void RunDateMasks(const uint8_t* d, size_t n) {
  StartFuzzFramework();
  std::vector<std::string> p = Pieces(d, n, 5);
  // The system keeps at most 80 characters of a locale's date or time format.
  for (std::string& piece : p) piece.resize(std::min<size_t>(piece.size(), 80));
  TLocaleOfRun locale;
  TFormatSettings& fs = FormatSettings();
  fs.ShortDateFormat = p[0];
  fs.LongTimeFormat = p[1];
  fs.DateSeparator = p[2].size() > 0 ? p[2][0] : '-';
  fs.TimeSeparator = p[2].size() > 1 ? p[2][1] : ':';
  fs.TimeAMString = p[3];
  fs.TimePMString = p[4];
  TcxFormatController* formats = GetFormatController();
  formats->Refresh();
  BuildTimeEditMasks();
  // The descriptions and what is read of them.
  for (const TcxDateTimeFormatInfo* info :
       {&formats->ShortDateItems, &formats->DateTimeItems, &formats->LongTimeItems}) {
    const int length = TcxFormatController::GetFormatTextLength(*info);
    for (int pos = 1; pos <= std::min(length, 64); ++pos) {
      TcxFormatPartPosition part;
      if (!TcxFormatController::FindFormatItemAtPos(*info, pos, part))
        Broken("a position of the format text without its item");
    }
  }
  const TDateTime when = EncodeDate(2024, 3, 15) + EncodeTime(13, 4, 5, 6);
  (void)FormatDateTime(formats->DateEditDisplayFormat, when);
  (void)FormatDateTime(formats->DateTimeEditDisplayFormat, when);
  // Each editor takes the mask the locale gives it, or none when that mask cannot be
  // compiled; a mask it takes shows its texts.
  // A format that names itself ("c" in a short date format) is expanded three levels
  // deep, as the formats are read: 80 characters give a text of tens of thousands, which
  // no editor is made for here, to keep a run short.
  if (TcxFormatController::GetFormatTextLength(formats->DateTimeItems) > 1024) return;
  // A locale never makes an editor raise: an editor made, or told of the change, with a
  // mask that raises cannot be shown at all.
  for (TcxCalendarKind kind : {ckDate, ckDateTime}) {
    for (TcxInputKind input : {ikStandard, ikMask, ikRegExpr}) try {
        TOwned<TcxDateEditProperties> props(new TcxDateEditProperties(nullptr));
        props->SetKind(kind);
        props->SetInputKind(input);
        Variant shown;
        props->PrepareDisplayValue(Variant(when), shown, true);
        props->PrepareDisplayValue(Null(), shown, false);
        Variant typed(shown);
        AnsiString error;
        bool failed = false;
        props->ValidateDisplayValue(typed, error, nullptr, failed);
      } catch (const Exception& e) {
        Broken("a date editor of kind " + std::to_string(kind) + " and input " + std::to_string(input) +
               " raised: " + std::string(e.Message()));
      }
  }
  for (TcxTimeEditTimeFormat format : {tfHourMinSec, tfHourMin, tfHour}) try {
      TOwned<TcxTimeEditProperties> props(new TcxTimeEditProperties(nullptr));
      props->SetTimeFormat(format);
      props->SetUse24HourFormat(false);
      Variant shown;
      props->PrepareDisplayValue(Variant(when), shown, true);
    } catch (const Exception& e) {
      Broken("a time editor raised: " + std::string(e.Message()));
    }
}

std::vector<std::string> DateMaskSeeds() {
  auto seed = [](std::initializer_list<std::string> pieces) {
    std::string s;
    for (const std::string& p : pieces) s += p + '\0';
    s.pop_back();
    return s;
  };
  return {seed({"yyyy-M-d", "H:mm:ss", "-:", "上午", "下午"}), seed({"dd/MM/yy", "hh:nn:ss AMPM", "/:", "AM", "PM"}),
          seed({"yyyy'年'M'月'd'日'", "h'时'nn'分' am/pm", ".", "", ""}), seed({"d. MMMM yyyy", "t", " .", "a", "p"}),
          seed({"ddddd tt c", "hh:mm a/p", "//", "x", "yz"})};
}

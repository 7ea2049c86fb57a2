/*
 * Turns a query's settings into profile entries and back, and does the date arithmetic behind its
 * time window. ReadSettings fills the members from the profile, with ParseDateText for the start
 * time, and SaveSettings writes them out through FormatDateText, so those two have to agree on one
 * text form. The end time is not stored: UpdateEndTime derives it through AddHours from the start
 * and the length, and has to run again after either changes. Calendar dates are handled as day
 * counts from 1970-01-01, which makes adding hours and finding weekdays plain integer work.
 */
#include "velmora/dialogs/QueryAction.h"

#include "pemrin/UserDataProtection.h"
#include "platform/mfc/Afx.h"
#include "velmora/StringManager.h"
#include "velmora/resources/ProductionQueryResource.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <ctime>

namespace {

// The section name, the key names and the number format are all string resources. Changing one of
// the key or section strings means values stored under the old one are no longer found.
const CString& QueryKey(UINT id) { return velmora::ResourceString(id); }

CString QueryReadText(CWinApp& app, UINT key, const wchar_t* missing = L"")
{
  return app.GetProfileString(QueryKey(IDS_QI_SECTION), QueryKey(key), missing);
}

// A missing key gives `held` back: the value the record had.
int QueryReadInt(CWinApp& app, UINT key, int held)
{
  // The profile call works in unsigned values; the cast brings negatives back. A held -1 goes in
  // as 4294967295 and comes out as -1 when the key is missing.
  return static_cast<int>(app.GetProfileInt(QueryKey(IDS_QI_SECTION), QueryKey(key), held));
}

bool QueryReadFlag(CWinApp& app, UINT key, bool held)
{
  // Any nonzero stored number counts as set, so a 2 reads as true although only 0 and 1 are
  // written.
  return QueryReadInt(app, key, held ? 1 : 0) != 0;
}

void QueryWriteText(CWinApp& app, UINT key, const CString& value)
{
  app.WriteProfileString(QueryKey(IDS_QI_SECTION), QueryKey(key), value);
}

void QueryWriteInt(CWinApp& app, UINT key, int value)
{
  app.WriteProfileInt(QueryKey(IDS_QI_SECTION), QueryKey(key), value);
}

CString QueryNumberText(double value)
{
  CString text;
  text.Format(QueryKey(IDS_QI_NUMBER_FORMAT), value);
  return text;
}

// A stored number as far as it reads, 0 when the text holds none; what the C library reads as no
// finite number ("nan", "inf", beyond a double) holds none either.
double QueryDecimal(const CString& text)
{
  // Conversion stops at the first character that does not belong to a number: "0.5 m" gives 0.5,
  // "abc" gives 0, and "1e999" becomes infinity, which the next line turns into 0.
  const double value = std::wcstod(static_cast<LPCWSTR>(text), nullptr);
  return std::isfinite(value) ? value : 0.0;
}

// Civil date <-> days since 1970-01-01 (proleptic Gregorian).
std::int64_t QueryDaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
  // Years are counted from 1 March, so a leap day falls at the end of its year and does not shift
  // the months after it. January and February therefore belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted by 399 to round down; yoe then
  // stays within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, from 0. For 1 January the month counts as 10, giving (153 * 10 +
  // 2) / 5 + 1 - 1 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 moves day 0 to 1970-01-01. That date gives era 4
  // and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Exact inverse of QueryDaysFromCivil, through the same March-based years. For z = 0, era is 4,
// yoe 369, doy 306 and mp 10, which yields day 1, month 1 and, after the January correction, year
// 1970.
void QueryCivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The divisions take out the leap days passed so far, so that dividing by 365 does not run into
  // the next year near the end of a leap year or of the era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

bool QueryIsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table directly, so callers must have checked that it is 1 to 12.
int QueryDaysInMonth(int y, int m)
{
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && QueryIsLeap(y) ? 29 : days[m - 1];
}

// The automation date range: years 100 to 9999.
bool QueryIsValidTime(const SYSTEMTIME& t)
{
  // The month range is tested before the day because QueryDaysInMonth relies on it. Weekday and
  // milliseconds are not examined.
  return t.wYear >= 100 && t.wYear <= 9999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
         t.wDay <= QueryDaysInMonth(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

// Days since 1899-12-30 of the automation date epoch.
constexpr std::int64_t kQueryOleEpoch = -25569;

// Year and day are only there to make a complete date. An empty result means the runtime gave no
// name, and ParseDateText skips such a month.
CString QueryMonthName(int month)
{
  std::tm tm{};
  tm.tm_year = 100;
  tm.tm_mon = month - 1;
  tm.tm_mday = 1;
  wchar_t name[64] = {};
  if (std::wcsftime(name, 64, L"%B", &tm) == 0)
    return CString();
  return CString(name);
}

// Reads at most maxDigits digits and leaves p on the first character not taken; false means there
// was no digit. With a limit of 2, "123" gives 12 and leaves "3" for the caller to refuse. The
// small limits used here also keep value from overflowing.
bool QueryReadNumber(const wchar_t*& p, int maxDigits, int& value)
{
  int digits = 0;
  value = 0;
  while (digits < maxDigits && std::iswdigit(*p)) {
    value = value * 10 + (*p - L'0');
    ++p;
    ++digits;
  }
  return digits > 0;
}

void QuerySkipBlanks(const wchar_t*& p)
{
  while (*p == L' ' || *p == L'\t')
    ++p;
}

} // namespace

CQueryAction::CQueryAction()
{
  // Until the profile supplies one, a query starts at today's midnight.
  ::GetLocalTime(&m_startTime);
  m_startTime.wHour = m_startTime.wMinute = m_startTime.wSecond = m_startTime.wMilliseconds = 0;
  // With the default length of 24 hours, the end becomes the following midnight.
  UpdateEndTime();
}

CQueryAction::~CQueryAction() = default;

CString CQueryAction::FormatDateText(const SYSTEMTIME& time)
{
  std::tm tm{};
  // The C library counts years from 1900 and months from 0, while SYSTEMTIME holds the full year
  // and months from 1.
  tm.tm_year = time.wYear - 1900;
  tm.tm_mon = time.wMonth - 1;
  tm.tm_mday = time.wDay;
  tm.tm_hour = time.wHour;
  tm.tm_min = time.wMinute;
  tm.tm_sec = time.wSecond;
  tm.tm_wday = time.wDayOfWeek;
  wchar_t text[128] = {};
  if (std::wcsftime(text, 128, velmora::ResourceString(IDS_QI_DATE_PATTERN), &tm) == 0)
    return CString();
  return CString(text);
}

bool CQueryAction::ParseDateText(const CString& text, SYSTEMTIME& time)
{
  const wchar_t* p = text;
  QuerySkipBlanks(p);
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!QueryReadNumber(p, 2, day))
    return false;
  QuerySkipBlanks(p);
  // The month by its full name in the runtime's locale, the one the text was written with.
  int month = 0;
  for (int m = 1; m <= 12 && month == 0; ++m) {
    const CString name = QueryMonthName(m);
    const int length = name.GetLength();
    // Case is ignored, but a blank must follow the name, so a month whose name merely begins the
    // word in the text is not taken.
    if (length > 0 && ::_wcsnicmp(p, name, static_cast<size_t>(length)) == 0 &&
        (p[length] == L' ' || p[length] == L'\t')) {
      month = m;
      p += length;
    }
  }
  if (month == 0)
    return false;
  QuerySkipBlanks(p);
  if (!QueryReadNumber(p, 4, year))
    return false;
  QuerySkipBlanks(p);
  // The operands run strictly left to right, each one moving p past what it accepted; the first
  // mismatch ends the reading.
  if (!QueryReadNumber(p, 2, hour) || *p++ != L':' || !QueryReadNumber(p, 2, minute) || *p++ != L':' ||
      !QueryReadNumber(p, 2, second))
    return false;
  QuerySkipBlanks(p);
  if (*p != L'\0')
    return false;
  SYSTEMTIME parsed{};
  parsed.wYear = static_cast<WORD>(year);
  parsed.wMonth = static_cast<WORD>(month);
  parsed.wDay = static_cast<WORD>(day);
  parsed.wHour = static_cast<WORD>(hour);
  parsed.wMinute = static_cast<WORD>(minute);
  parsed.wSecond = static_cast<WORD>(second);
  // Refuses dates that have the right form but do not exist, such as 31 April, before any day
  // arithmetic uses them. Until this passes, the caller's time has not been touched.
  if (!QueryIsValidTime(parsed))
    return false;
  const std::int64_t days = QueryDaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // SYSTEMTIME counts Sunday as 0. Adding 11 keeps the sum positive for days before 1970: day 0
  // gives 4, Thursday, and day -1 gives 10 % 7 = 3, Wednesday.
  parsed.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
  time = parsed;
  return true;
}

SYSTEMTIME CQueryAction::AddHours(const SYSTEMTIME& start, int hours)
{
  SYSTEMTIME result{};
  if (!QueryIsValidTime(start))
    return result;
  // The automation date of the start, the hours added as a fraction of a day, and the sum turned
  // back to the nearest whole second.
  const double startDate =
      static_cast<double>(QueryDaysFromCivil(start.wYear, start.wMonth, start.wDay) - kQueryOleEpoch) +
      (start.wHour * 3600.0 + start.wMinute * 60.0 + start.wSecond) / 86400.0;
  const double endDate = startDate + hours / 24.0;
  // Fractions such as 1/24 have no exact binary form, so the sum can land just beside a whole
  // second. Without rounding, the clock time could come out one second short.
  const double seconds = std::round(endDate * 86400.0);
  // Rounding down, not toward zero, keeps the second of the day nonnegative before 1899-12-30.
  // Noon on that day minus 24 hours is -43200 seconds: day -1 and second 43200, so noon on the
  // 29th.
  std::int64_t wholeDays = static_cast<std::int64_t>(std::floor(seconds / 86400.0));
  std::int64_t secondOfDay = static_cast<std::int64_t>(seconds) - wholeDays * 86400;
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  QueryCivilFromDays(wholeDays + kQueryOleEpoch, y, m, d);
  // The sum can leave the accepted year range even though the start was inside it; the result is
  // then still all zero.
  if (y < 100 || y > 9999)
    return result;
  result.wYear = static_cast<WORD>(y);
  result.wMonth = static_cast<WORD>(m);
  result.wDay = static_cast<WORD>(d);
  result.wHour = static_cast<WORD>(secondOfDay / 3600);
  result.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
  result.wSecond = static_cast<WORD>(secondOfDay % 60);
  result.wDayOfWeek = static_cast<WORD>((((wholeDays + kQueryOleEpoch) % 7) + 11) % 7);
  return result;
}

void CQueryAction::UpdateEndTime() { m_endTime = AddHours(m_startTime, m_timeLength); }

bool CQueryAction::ReadSettings()
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return true;
  // A missing text key replaces the held value with the default, as do the data source and the
  // authentication switch. The interval, the length and the later flags keep what the object held.
  m_workDirectory = QueryReadText(*app, IDS_QI_WORK_DIRECTORY);
  m_dataSource = QueryReadInt(*app, IDS_QI_DATA_SOURCE, kDatabase);
  m_positionLogsDirectory = QueryReadText(*app, IDS_QI_POSITION_LOGS_DIRECTORY);
  m_dbServer = QueryReadText(*app, IDS_QI_DB_SERVER);
  m_windowsAuthentication = QueryReadInt(*app, IDS_QI_DB_WINDOWS_AUTHENTICATION, 0) != 0;
  m_dbLogin = QueryReadText(*app, IDS_QI_DB_LOGIN);
  // The protected form; a value in no protected form is a password written in the clear before.
  const CString stored = QueryReadText(*app, IDS_QI_DB_PASSWORD);
  CString password;
  switch (CUserDataProtection::Unprotect(stored, QueryKey(IDS_QI_DB_PASSWORD), password)) {
  case CUserDataProtection::Result::Ok:
    m_dbPassword = password;
    break;
  case CUserDataProtection::Result::NotProtected:
    // The next SaveSettings that can protect it replaces this clear value in the profile.
    m_dbPassword = stored;
    break;
  case CUserDataProtection::Result::Refused:
    // Protected for someone else, or altered: nothing usable.
    m_dbPassword.Empty();
    break;
  }
  m_dbDatabase = QueryReadText(*app, IDS_QI_DB_DATABASE);
  // The result is ignored on purpose of the default: text that does not parse leaves the held
  // start time in place.
  ParseDateText(QueryReadText(*app, IDS_QI_START_DATETIME), m_startTime);
  m_timeInterval = QueryReadInt(*app, IDS_QI_TIME_INTERVAL, m_timeInterval);
  m_timeLength = QueryReadInt(*app, IDS_QI_TIME_LENGTH, m_timeLength);
  // Has to come after both the start time and the length have been read.
  UpdateEndTime();
  m_rehandleTolerance = QueryDecimal(QueryReadText(*app, IDS_QI_REHANDLE_TOLERANCE, L"0.5"));
  m_swellFactor = QueryDecimal(QueryReadText(*app, IDS_QI_SWELL_FACTOR, L"0.0"));
  m_recalculateTravel = QueryReadFlag(*app, IDS_QI_RECALCULATE_TRAVEL, m_recalculateTravel);
  m_useGridNameAsDirectory = QueryReadFlag(*app, IDS_QI_GRID_NAME_DIRECTORY, m_useGridNameAsDirectory);
  m_updateStartModel = QueryReadFlag(*app, IDS_QI_UPDATE_START_MODEL, m_updateStartModel);
  m_updateStartDate = QueryReadFlag(*app, IDS_QI_UPDATE_START_DATE, m_updateStartDate);
  m_createReports = QueryReadFlag(*app, IDS_QI_CREATE_REPORTS, m_createReports);
  // Unsigned 32-bit values: -1 stored by hand is 4294967295.
  m_objectiveDozer = static_cast<double>(
      app->GetProfileInt(QueryKey(IDS_QI_SECTION), QueryKey(IDS_QI_OBJECTIVE_DOZER), 0));
  m_objectiveGrid = static_cast<double>(
      app->GetProfileInt(QueryKey(IDS_QI_SECTION), QueryKey(IDS_QI_OBJECTIVE_GRID), 0));
  m_objectiveDozerOn = QueryReadFlag(*app, IDS_QI_OBJECTIVE_DOZER_ON, m_objectiveDozerOn);
  m_objectiveGridOn = QueryReadFlag(*app, IDS_QI_OBJECTIVE_GRID_ON, m_objectiveGridOn);
  m_progressiveOn = QueryReadFlag(*app, IDS_QI_PROGRESSIVE_ON, m_progressiveOn);
  return true;
}

// The grid names and the trajectory file are not stored, so ReadSettings leaves them as they are.
bool CQueryAction::SaveSettings()
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return true;
  QueryWriteText(*app, IDS_QI_WORK_DIRECTORY, m_workDirectory);
  QueryWriteInt(*app, IDS_QI_DATA_SOURCE, m_dataSource);
  QueryWriteText(*app, IDS_QI_POSITION_LOGS_DIRECTORY, m_positionLogsDirectory);
  QueryWriteText(*app, IDS_QI_DB_SERVER, m_dbServer);
  QueryWriteInt(*app, IDS_QI_DB_WINDOWS_AUTHENTICATION, m_windowsAuthentication ? 1 : 0);
  QueryWriteText(*app, IDS_QI_DB_LOGIN, m_dbLogin);
  // Never in the clear: without a key to protect it the stored value stays as it was.
  CString protectedPassword;
  if (CUserDataProtection::Protect(m_dbPassword, QueryKey(IDS_QI_DB_PASSWORD), protectedPassword))
    QueryWriteText(*app, IDS_QI_DB_PASSWORD, protectedPassword);
  QueryWriteText(*app, IDS_QI_DB_DATABASE, m_dbDatabase);
  QueryWriteText(*app, IDS_QI_START_DATETIME, FormatDateText(m_startTime));
  QueryWriteInt(*app, IDS_QI_TIME_INTERVAL, m_timeInterval);
  QueryWriteInt(*app, IDS_QI_TIME_LENGTH, m_timeLength);
  QueryWriteText(*app, IDS_QI_REHANDLE_TOLERANCE, QueryNumberText(m_rehandleTolerance));
  QueryWriteText(*app, IDS_QI_SWELL_FACTOR, QueryNumberText(m_swellFactor));
  QueryWriteInt(*app, IDS_QI_RECALCULATE_TRAVEL, m_recalculateTravel ? 1 : 0);
  QueryWriteInt(*app, IDS_QI_GRID_NAME_DIRECTORY, m_useGridNameAsDirectory ? 1 : 0);
  QueryWriteInt(*app, IDS_QI_UPDATE_START_MODEL, m_updateStartModel ? 1 : 0);
  QueryWriteInt(*app, IDS_QI_UPDATE_START_DATE, m_updateStartDate ? 1 : 0);
  QueryWriteInt(*app, IDS_QI_CREATE_REPORTS, m_createReports ? 1 : 0);
  QueryWriteInt(*app, IDS_QI_OBJECTIVE_DOZER_ON, m_objectiveDozerOn ? 1 : 0);
  QueryWriteInt(*app, IDS_QI_OBJECTIVE_GRID_ON, m_objectiveGridOn ? 1 : 0);
  QueryWriteInt(*app, IDS_QI_PROGRESSIVE_ON, m_progressiveOn ? 1 : 0);
  return true;
}

// The members stay unchanged, so a later SaveSettings on this object writes the old start time
// back over this one. If the start or the length was changed directly, UpdateEndTime must run
// first.
bool CQueryAction::SaveStartTime()
{
  if (CWinApp* app = AfxGetApp())
    QueryWriteText(*app, IDS_QI_START_DATETIME, FormatDateText(m_endTime));
  return true;
}

void CQueryAction::CopyFrom(const CQueryAction& other)
{
  // Without this test, a copy onto itself would clear the grid names before reading them.
  if (&other == this)
    return;
  m_gridNames.clear();
  for (const CString& name : other.m_gridNames)
    m_gridNames.push_back(name);
  // Members are copied one by one, so a newly added one has to be listed here too.
  m_workDirectory = other.m_workDirectory;
  m_dataSource = other.m_dataSource;
  m_trajectoryFile = other.m_trajectoryFile;
  m_positionLogsDirectory = other.m_positionLogsDirectory;
  m_dbServer = other.m_dbServer;
  m_windowsAuthentication = other.m_windowsAuthentication;
  m_dbLogin = other.m_dbLogin;
  m_dbPassword = other.m_dbPassword;
  m_dbDatabase = other.m_dbDatabase;
  m_startTime = other.m_startTime;
  m_timeInterval = other.m_timeInterval;
  m_timeLength = other.m_timeLength;
  m_rehandleTolerance = other.m_rehandleTolerance;
  m_swellFactor = other.m_swellFactor;
  m_recalculateTravel = other.m_recalculateTravel;
  m_useGridNameAsDirectory = other.m_useGridNameAsDirectory;
  m_updateStartModel = other.m_updateStartModel;
  m_updateStartDate = other.m_updateStartDate;
  m_createReports = other.m_createReports;
  m_objectiveDozer = other.m_objectiveDozer;
  m_objectiveDozerOn = other.m_objectiveDozerOn;
  m_objectiveGrid = other.m_objectiveGrid;
  m_objectiveGridOn = other.m_objectiveGridOn;
  m_progressiveOn = other.m_progressiveOn;
  UpdateEndTime();
}

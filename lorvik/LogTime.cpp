#include "lorvik/LogTime.h"

#include "lorvik/GeneratedImpl.h"
#include "platform/base/WinTime.h"

namespace Lorvik {
namespace {

using namespace detail;

// The current schema version, made when the library is loaded.
const CBigInteger kCurrentMajor(1);
const CBigInteger kCurrentMinor(0);

std::function<CDateTime()>& Clock()
{
  static std::function<CDateTime()> clock;
  return clock;
}

constexpr CParentElementInfo kLogTimeInfo = Element(L"LogTime");
constexpr CElementInfo kLogTimeElements[] = {kEndOfElements};
constexpr CAttributeInfo kLogTimeAttributes[] = {DateTimeAttribute(L"Time", 1, true),
                                                 DateTimeAttribute(L"LocalTime", 2, true), kEndOfAttributes};

constexpr CParentElementInfo kSchemaVersionInfo = Element(L"SchemaVersion");
constexpr CElementInfo kSchemaVersionElements[] = {kEndOfElements};
constexpr CAttributeInfo kSchemaVersionAttributes[] = {StringAttribute(L"Id", 1), IntegerAttribute(L"Major", 2),
                                                       IntegerAttribute(L"Minor", 3), kEndOfAttributes};

} // namespace

CDateTime CurrentUTCDateTime()
{
  if (Clock()) {
    CDateTime now = Clock()();
    now.SetUTC(true);
    return now;
  }
  SYSTEMTIME st;
  GetSystemTime(&st);
  return CDateTime(st, true);
}

CDateTime UTCToLocalDateTime(const CDateTime& utc)
{
  const SYSTEMTIME st = utc.ToSystemTime();
  SYSTEMTIME local{};
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &st, &local))
    throw CLtInvalidValueException(L"The time cannot be converted to local time");
  CDateTime result(local, false);
  result.SetFields(result.Year(), result.Month(), result.Day(), result.Hour(), result.Minute(), result.Second(),
                   utc.Nanoseconds());
  return result;
}

void SetUTCClock(std::function<CDateTime()> clock)
{
  Clock() = std::move(clock);
}

// ---- CLogTime ----

LORVIK_DEFINE_CLASS(CLogTime, LogTime)

void CLogTime::Cleanup() {}

void CLogTime::Init()
{
  Cleanup();
  m_Time = CDateTime(CDateTime::Kind::DateTime);
  m_TimeValid = false;
  m_LocalTime = CDateTime(CDateTime::Kind::DateTime);
  m_LocalTimeValid = false;
}

void CLogTime::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 1:
    return PropOptDateTime(read, value, m_Time, m_TimeValid);
  case 2:
    return PropOptDateTime(read, value, m_LocalTime, m_LocalTimeValid);
  default:
    ThrowUnknownPropertyIndex();
  }
}

CSmartPtr<CLogTime> CLogTime::CreateLogTime(const CDateTime& utc)
{
  CSmartPtr<CLogTime> time = CreateInstance(L"LogTime");
  time->SetTime(utc);
  time->SetLocalTime(UTCToLocalDateTime(utc));
  return time;
}

CSmartPtr<CLogTime> CLogTime::CreateCurrentTime()
{
  return CreateLogTime(CurrentUTCDateTime());
}

bool operator==(const CLogTime& a, const CLogTime& b)
{
  return a.GetTime() == b.GetTime();
}

bool operator==(const CLogTime& a, const CDateTime& b)
{
  return a.GetTime() == b;
}

bool operator>(const CLogTime& a, const CLogTime& b)
{
  return a.GetTime() > b.GetTime();
}

bool operator<(const CLogTime& a, const CLogTime& b)
{
  return a.GetTime() < b.GetTime();
}

// ---- CSchemaVersion ----

LORVIK_DEFINE_CLASS(CSchemaVersion, SchemaVersion)

void CSchemaVersion::Cleanup() {}

void CSchemaVersion::Init()
{
  Cleanup();
  m_Id.clear();
  m_Major = CBigInteger(0);
  m_Minor = CBigInteger(0);
}

void CSchemaVersion::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 1:
    return PropString(read, value, m_Id);
  case 2:
    return PropInteger(read, value, m_Major);
  case 3:
    return PropInteger(read, value, m_Minor);
  default:
    ThrowUnknownPropertyIndex();
  }
}

CSmartPtr<CSchemaVersion> CSchemaVersion::CreateCurrentSchemaVersion()
{
  CSmartPtr<CSchemaVersion> version = CreateInstance(L"SchemaVersion");
  version->SetCurrentVersion();
  return version;
}

void CSchemaVersion::SetCurrentVersion()
{
  m_Major = kCurrentMajor;
  m_Minor = kCurrentMinor;
}

bool CSchemaVersion::IsCurrentVersion() const
{
  return m_Major == kCurrentMajor && m_Minor == kCurrentMinor;
}

} // namespace Lorvik

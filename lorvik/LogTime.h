// Time stamps of the chat log (UTC and the recording machine's local time) and the schema
// version, with the clock they read.
#pragma once

#include "lorvik/Generated.h"

#include <functional>

struct SYSTEMTIME;

namespace Lorvik {

// The system clock's current UTC time, marked as UTC.
CDateTime CurrentUTCDateTime();
// A UTC date-time as local calendar time of the current time zone (no zone mark).
CDateTime UTCToLocalDateTime(const CDateTime& utc);
// Replaces the clock `CurrentUTCDateTime` reads (an empty function restores the system clock);
// for runs that must give the same time stamps every time.
void SetUTCClock(std::function<CDateTime()> clock);

class CLogTime : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CLogTime)
  LORVIK_OPT_DATETIME(Time)
  LORVIK_OPT_DATETIME(LocalTime)
public:
  static CSmartPtr<CLogTime> CreateLogTime(const CDateTime& utc);
  static CSmartPtr<CLogTime> CreateCurrentTime();
};

bool operator==(const CLogTime& a, const CLogTime& b);
bool operator==(const CLogTime& a, const CDateTime& b);
bool operator>(const CLogTime& a, const CLogTime& b);
bool operator<(const CLogTime& a, const CLogTime& b);

class CSchemaVersion : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CSchemaVersion)
  LORVIK_STRING(Id)
  LORVIK_INTEGER(Major)
  LORVIK_INTEGER(Minor)
public:
  static CSmartPtr<CSchemaVersion> CreateCurrentSchemaVersion();
  void SetCurrentVersion();
  bool IsCurrentVersion() const;
};

} // namespace Lorvik

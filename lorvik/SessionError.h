// Errors of the log, its projects and sessions, and crash reports.
#pragma once

#include "lorvik/LogTime.h"

namespace Lorvik {

class CSessionError : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CSessionError)
  LORVIK_OPT_ENUM(Type, SessionErrorType)
  LORVIK_OPT_ENUM(Severity, SessionErrorSeverity)
  LORVIK_CHILD(Time, CLogTime)
  LORVIK_STRING(Error)
public:
  // A new error stamped now, in no list yet.
  static CSmartPtr<CSessionError> CreateSessionError(const std::wstring& text, CEnumerations::SessionErrorType type,
                                                     CEnumerations::SessionErrorSeverity severity);
};

class CCrashReport : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CCrashReport)
  LORVIK_CHILD(Time, CLogTime)
  LORVIK_STRING(Report)
};

LORVIK_COLLECTION_CLASS(CSessionErrorCol, CSessionError, ClassSessionError)
LORVIK_COLLECTION_CLASS(CCrashReportCol, CCrashReport, ClassCrashReport)

} // namespace Lorvik

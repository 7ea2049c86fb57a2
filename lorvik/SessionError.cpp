#include "lorvik/SessionError.h"

#include "lorvik/GeneratedImpl.h"

namespace Lorvik {
namespace {

using namespace detail;

constexpr CParentElementInfo kSessionErrorInfo = Element(L"SessionError");
constexpr CElementInfo kSessionErrorElements[] = {ClassChild(L"Time", 3, ClassLogTime), TextChild(L"Error", 4),
                                                  kEndOfElements};
constexpr CAttributeInfo kSessionErrorAttributes[] = {
    EnumAttribute(L"Type", 1, true, LORVIK_ENUM_METADATA(SessionErrorType)),
    EnumAttribute(L"Severity", 2, true, LORVIK_ENUM_METADATA(SessionErrorSeverity)), kEndOfAttributes};

constexpr CParentElementInfo kCrashReportInfo = Element(L"CrashReport");
constexpr CElementInfo kCrashReportElements[] = {ClassChild(L"Time", 1, ClassLogTime), TextChild(L"Report", 2),
                                                 kEndOfElements};
constexpr CAttributeInfo kCrashReportAttributes[] = {kEndOfAttributes};

} // namespace

LORVIK_DEFINE_CLASS(CSessionError, SessionError)

void CSessionError::Cleanup()
{
  m_Time = nullptr;
}

void CSessionError::Init()
{
  Cleanup();
  m_Type = {};
  m_TypeValid = false;
  m_Severity = {};
  m_SeverityValid = false;
  m_Time = Make<CLogTime>(ClassLogTime, L"Time");
  m_Error.clear();
}

void CSessionError::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 1:
    return PropOptEnum(read, value, m_Type, m_TypeValid);
  case 2:
    return PropOptEnum(read, value, m_Severity, m_SeverityValid);
  case 3:
    return PropChild(read, value, m_Time, this, &CSessionError::SetTime);
  case 4:
    return PropString(read, value, m_Error);
  default:
    ThrowUnknownPropertyIndex();
  }
}

CSmartPtr<CSessionError> CSessionError::CreateSessionError(const std::wstring& text,
                                                           CEnumerations::SessionErrorType type,
                                                           CEnumerations::SessionErrorSeverity severity)
{
  CSmartPtr<CSessionError> error = CreateInstance(L"SessionError");
  error->SetTime(CLogTime::CreateCurrentTime());
  error->SetType(type);
  error->SetSeverity(severity);
  error->SetError(text);
  return error;
}

LORVIK_DEFINE_CLASS(CCrashReport, CrashReport)

void CCrashReport::Cleanup()
{
  m_Time = nullptr;
}

void CCrashReport::Init()
{
  Cleanup();
  m_Time = Make<CLogTime>(ClassLogTime, L"Time");
  m_Report.clear();
}

void CCrashReport::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 1:
    return PropChild(read, value, m_Time, this, &CCrashReport::SetTime);
  case 2:
    return PropString(read, value, m_Report);
  default:
    ThrowUnknownPropertyIndex();
  }
}

} // namespace Lorvik

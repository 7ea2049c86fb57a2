#include "velmora/RasStateRecord.h"

#include "platform/base/WinError.h"

#include <map>

namespace {

struct StateName {
  DWORD state;
  const wchar_t* name;
};

constexpr StateName kStateNames[] = {
    {0, L"Open Port"},
    {1, L"Port Opened"},
    {2, L"Connect Device"},
    {3, L"Device Connected"},
    {4, L"All Devices Connected"},
    {5, L"Authenticate"},
    {6, L"Auth Notify"},
    {7, L"Auth Retry"},
    {8, L"Auth Callback"},
    {9, L"Auth Change Password"},
    {10, L"Auth Project"},
    {11, L"AuthLinkSpeed"},
    {12, L"Auth Ack"},
    {13, L"ReAuthenticate"},
    {14, L"Authenticated"},
    {15, L"Prepare For Callback"},
    {16, L"Wait For Modem Reset"},
    {17, L"Wait For Callback"},
    {18, L"Projected"},
    {19, L"Start Authentication"},
    {20, L"Callback Complete"},
    {21, L"Logon Network"},
    {22, L"SubEntry Connected"},
    {23, L"SubEntry Disconnected"},
    {0x1000, L"Interactive"},
    {0x1001, L"Retry Authentication"},
    {0x1002, L"Callback Set By Caller"},
    {0x1003, L"Password Expired"},
    {0x1004, L"Invoke EapUI"},
    {0x2000, L"Connected"},
    {0x2001, L"Disconnected"},
};

struct Log {
  qelv_util::CriticalSectionWrapper lock;
  std::map<HRASCONN, RasStateRecords> records;
};

Log& TheLog()
{
  static Log log;
  return log;
}

} // namespace

CString RasStateName(DWORD state)
{
  for (const auto& known : kStateNames)
    if (known.state == state)
      return known.name;
  return CString();
}

RasStateRecord::RasStateRecord(UINT message_, RASCONNSTATE state_, DWORD error_, DWORD extendedError_)
    : message(message_), state(state_), error(error_), extendedError(extendedError_), stateName(RasStateName(state_))
{
  if (error >= 600) {
    wchar_t text[1024] = {};
    if (::RasGetErrorStringW(error, text, 1024) == 0)
      errorText = text;
  } else if (error != 0) {
    wchar_t text[1024] = {};
    if (::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, text, 1024, nullptr) > 0)
      errorText = text;
  }
}

namespace RasStateLog {

qelv_util::CriticalSectionWrapper& Lock()
{
  return TheLog().lock;
}

void Append(HRASCONN connection, const RasStateRecord& record)
{
  qelv_util::AutoCriticalSection guard(Lock());
  TheLog().records[connection].push_back(record);
}

RasStateRecords Copy(HRASCONN connection)
{
  qelv_util::AutoCriticalSection guard(Lock());
  const auto it = TheLog().records.find(connection);
  return it == TheLog().records.end() ? RasStateRecords() : it->second;
}

void Erase(HRASCONN connection)
{
  qelv_util::AutoCriticalSection guard(Lock());
  TheLog().records.erase(connection);
}

} // namespace RasStateLog

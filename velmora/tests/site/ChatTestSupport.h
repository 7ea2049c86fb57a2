// What the chat history tests share: chat entries at fixed minutes of one morning and the header
// the history writes for such an entry (in the local time the control shows).
#pragma once

#include "lorvik/LogTime.h"
#include "velmora/site/ChatLogEditCtrl.h"

namespace velmora::test {

inline Lorvik::CDateTime ChatAt(int minute)
{
  SYSTEMTIME t{};
  t.wYear = 2021;
  t.wMonth = 3;
  t.wDay = 5;
  t.wHour = 9;
  t.wMinute = static_cast<WORD>(minute);
  return Lorvik::CDateTime(t, true);
}

inline CString ChatHeader(const wchar_t* name, int minute)
{
  SYSTEMTIME utc = ChatAt(minute).ToSystemTime(), local{};
  ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  return CChatLogEditCtrl::HeaderText(name, local);
}

} // namespace velmora::test

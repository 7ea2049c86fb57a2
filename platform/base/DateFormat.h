// The user's date and time formats: a calendar record as the short date or the time of day the
// user's locale writes them. The locale is the environment's (LC_ALL, LC_TIME, LANG, as the C
// library reads them; the C locale when none is set or it is not installed): every locale id
// (LOCALE_NEUTRAL, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, a language's) stands for it, as a
// single-user desktop has one.
//
// Both return the characters written including the terminating null, or with `size` 0 the size
// needed; 0 with ERROR_INSUFFICIENT_BUFFER when the buffer is too small, ERROR_INVALID_PARAMETER
// for an invalid record or a picture format (only the locale's own formats are offered). A null
// record takes the current local time.
#pragma once

#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

#define LOCALE_NEUTRAL 0x0000u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u

#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u
#define TIME_NOSECONDS 0x00000002u

// The short date (DATE_SHORTDATE, the default; the locales give no long date, DATE_LONGDATE is
// refused).
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size);
// The time of day; TIME_NOSECONDS leaves the seconds out.
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size);

// Epoch time: unsigned 64-bit milliseconds since 1970-01-01 00:00:00 UTC, the time stamp of
// sensor data, logs and site messages, to and from the calendar record.
#pragma once

#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

// Milliseconds from the epoch to a UTC calendar time. 0 for a record that is not a valid date
// or lies before the epoch.
ULONGLONG _systime2javatime(const SYSTEMTIME* st);
// The UTC calendar time of an epoch time, written to out and returned; out is zeroed when the
// time lies beyond the calendar's range.
SYSTEMTIME* _javatime2systemtime(ULONGLONG ms, SYSTEMTIME* out);
// The current epoch time.
ULONGLONG _currentjavatime();
// Sets the computer's clock (UTC). 1 on success, 0 on failure (for example without the privilege
// to set the clock); both outcomes are written to the debug output.
int _setsystime(const SYSTEMTIME* st);

// OLE automation dates (DATE: days since 1899-12-30, the fraction the time of day) to and from
// calendar records, as the automation library converts them. Before 1899-12-30 the whole part
// counts days back and the fraction still counts forward from midnight in its absolute value
// (-1.25 is 1899-12-29 06:00). Valid dates run from 0100-01-01 to 9999-12-31.
#pragma once

#include "platform/base/WinTime.h"
#include "platform/com/Variant.h"

// Seconds are rounded to the nearest second (milliseconds come out 0). FALSE outside the range.
BOOL VariantTimeToSystemTime(DATE date, LPSYSTEMTIME st);
// Ignores wDayOfWeek and wMilliseconds. FALSE for a field out of its range or a year below 100.
BOOL SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* date);

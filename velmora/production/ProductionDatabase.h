// What the dozer production knows about the site production database beside the position query:
// the connection string made from a query, the three lookup tables (activities, delays,
// operators) and the activity timeline that turns the run's position records into each
// machine's spans of activity, delay and unaccounted time for the production report.
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CQueryAction;
struct tDozerData;

// One span of a machine's time.
struct ActivityInterval {
  std::int32_t activityId = 0;
  std::int32_t delayId = 0;     // 0: no delay; any other value marks the span as a delay
  std::int32_t operatorId = -1; // -1 in spans no position record filled
  std::int64_t start = 0;       // milliseconds since 1970 of the local time
  std::int64_t end = 0;
  bool unaccounted = true; // a span without position data
};

using ActivityIntervalList = std::vector<ActivityInterval>;
// Ordered dictionaries: id -> description.
using ProductionNameMap = std::map<std::int32_t, CString>;
// Machine description -> its spans in time order (owned).
using MachineIntervalMap = std::map<CString, std::unique_ptr<ActivityIntervalList>>;

// The database's lookup tables.
struct ProductionLookupTables {
  ProductionNameMap activities;
  ProductionNameMap delays;
  ProductionNameMap operators;
};

// A connection-string value as written into the string: as it stands when it holds no ';',
// quote or blank at either end; otherwise in double quotes, or single quotes when it holds a
// double quote, or double quotes with each inner double quote doubled when it holds both. So
// no value can add an attribute of its own.
CString QuoteProductionConnectionValue(const CString& value);

// The connection string of the production database (the position query builds the same one):
// "Provider='SQLOLEDB';Server=..;" then "Trusted_Connection=yes;" or "UID=..;PWD=..;", then
// "Database=..;APP=Velmora;" and "WSID=..;" with the computer name when it can be had. It holds
// the password: never log or show it.
CString BuildProductionConnectionString(const CQueryAction& query);

// The same string with the password's value masked, for messages and logs.
CString MaskProductionConnectionString(const CString& connectionString);

// Reads dbo.tActivities, dbo.tDelays and dbo.tOperators (id, description) into `tables`. Rows
// read before a failure stay; false on the first failure, whose description is dropped (the
// report then shows its fallback names).
bool ReadProductionLookupTables(const CString& connectionString, ProductionLookupTables& tables);

// Whether the stretch from `a` to `b` (milliseconds) is at least `seconds` long, by the
// difference taken as an unsigned 64-bit number and truncated to whole seconds.
bool IsLongStretch(std::int64_t a, std::int64_t b, int seconds);

// Builds each machine's spans over [start, end] (milliseconds) from the position records, in
// array order, joining records less than `timeIntervalSeconds` apart with equal activity, delay
// and operator ids. `intervals` gets one list per description of `machines` (machines sharing
// a description share one list); records of machines not in `machines` are skipped.
void BuildActivityTimeline(const ProductionNameMap& machines, const std::vector<tDozerData>& positions,
                           std::int64_t start, std::int64_t end, int timeIntervalSeconds,
                           MachineIntervalMap& intervals);

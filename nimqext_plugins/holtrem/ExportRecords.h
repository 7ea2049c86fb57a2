// The generic export's work on one recorded machine state, apart from the database and the file:
// the run statistics, the screening of a record by the required and excluded filter flags and
// the areas, and the row of texts of the selected fields.
#pragma once

#include "nimbrel/Records.h"
#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <vector>

class CQuantityUnits;

namespace gen_exp {

class ExportFieldList;

// What a run has seen and done; all zero (and no machine) at its start.
struct ExportStatistics {
  std::int64_t lastRecordTime = 0; // of the current machine's last exported record, ms; 0: none
  int totalMachines = 0;
  int exportedMachines = 0;
  int totalRecords = 0;
  int exportedRecords = 0;
  int droppedRecords = 0;
  std::uint32_t missingFlags[2] = {0, 0};  // required bits that dropped records lacked, per word
  std::uint32_t excludedFlags[2] = {0, 0}; // excluded bits that dropped records carried, per word
  bool filteredByArea = false;
  int lastMachine = -1;         // index of the last machine seen
  int lastExportedMachine = -1; // index of the last machine with an exported record
};

// The query's filters as the screening reads them.
struct RecordFilters {
  std::uint32_t required[2] = {0, 0};
  std::uint32_t excluded[2] = {0, 0};
  // The areas a record's primary point must lie in; null: no area test.
  const std::vector<nimq_ext::AreaPolygon>* areas = nullptr;
};

enum class Screening {
  Exported,
  MissingRequiredFlags,
  HasExcludedFlags,
  OutsideAreas,
};

// Counts the record (and its machine when it differs from the last one seen, which also forgets
// the time base), then tests it: required flags first, excluded flags, then the areas. A record
// that fails adds its reason to the statistics and counts as dropped.
Screening ScreenRecord(ExportStatistics& stats, const RecordFilters& filters, int machine,
                       const Nimbrel::cQueryResult& record);
// After a record was written: it counts as exported, and its machine too when it is not the last
// exported one.
void CountExported(ExportStatistics& stats, int machine);

// The record's primary point: the coordinate at its primary index, the raw sensor position for
// index -1; an unset point (GEO_UNSET) for any other index outside its coordinates.
geo_nee PrimaryPointOf(const Nimbrel::cQueryResult& record);

// The first row of `rows` with `id`'s name; empty for id 0 or an id no row has.
template <class Row> const wchar_t* NameOfId(const std::vector<Row>& rows, std::uint32_t id)
{
  if (id != 0)
    for (const Row& row : rows)
      if (row.GetId() == id)
        return row.GetName();
  return L"";
}

// The catalogue texts of one record, owned by the query's lists.
struct RecordNames {
  const wchar_t* machineName = L"";
  const wchar_t* machineType = L"";
  const wchar_t* operatorName = L"";
  const wchar_t* activityName = L"";
  const wchar_t* materialName = L"";
  const wchar_t* delayName = L"";
};

// The record's date and time of day in the user's short date (at most 128 characters) and time
// (at most 32) formats: local calendar time, or UTC calendar time with `utc`. Empty when the time
// cannot be converted.
CString RecordDateText(std::int64_t seconds, bool utc);
CString RecordTimeText(std::int64_t seconds, bool utc);

struct RowOptions {
  bool utc = false;
  const CQuantityUnits* units = nullptr; // null: angle, grade and ordinate texts are empty
};

// The texts of the selected fields of a record that passed the screening, in selection order,
// into `row` (one text per selected field; the strings of the last row are reused). Moves the
// machine's time base to the record.
void BuildExportRow(const ExportFieldList& fields, const std::vector<int>& selected,
                    const RowOptions& options, const RecordNames& names, ExportStatistics& stats,
                    const Nimbrel::cQueryResult& record, std::vector<CString>& row);

// A field name as the attribute name of the XML file: every character an XML name cannot hold
// there (a blank, a bracket ...) becomes '_', and so does a first character that may not start
// one. The host's flag names ("RTK fixed") are no XML names as they are.
CString XmlFieldName(const CString& name);

} // namespace gen_exp

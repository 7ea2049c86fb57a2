/*
 * Screens records against flag and area filters, and turns a record into one text per selected
 * field. Both steps share ExportStatistics: ScreenRecord clears lastRecordTime when the machine
 * changes, and BuildExportRow measures the time delta from it, so a record must be screened before
 * its row is built. CountExported keeps separate tallies for what was exported. Dates, angles and
 * ordinates go through small helpers that write into the row's strings, and XmlFieldName makes a
 * field name usable as an XML name.
 */
#include "nimqext_plugins/holtrem/ExportRecords.h"

#include "nimqext/AreaFilter.h"
#include "nimqext/Flags.h"
#include "nimqext_plugins/holtrem/ExportFieldList.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/DateFormat.h"
#include "platform/base/WinTime.h"

#include <cstdio>
#include <ctime>
#include <cwchar>

namespace gen_exp {

namespace {

// Seconds from 1601-01-01 (where the platform's file times start) to 1970-01-01.
constexpr std::int64_t kSeconds1601To1970 = 11644473600LL;
// The last second a calendar record holds, since 1970: 30827-12-31 23:59:59 UTC.
constexpr std::int64_t kLastCalendarSecond = 910670515199LL;
// The buffer every angle and grade text goes through.
constexpr int kQuantityChars = 65;
constexpr int kGradeDecimals = 6;
constexpr int kDateChars = 128;
constexpr int kTimeChars = 32;

// The calendar record of `seconds` since 1970 UTC: UTC, or the local zone's at that time.
bool CalendarOf(std::int64_t seconds, bool utc, SYSTEMTIME& calendar)
{
  std::int64_t shifted = seconds;
  if (!utc) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // The cast back catches a time_t too narrow for the value.
    if (static_cast<std::int64_t>(t) != seconds || !localtime_r(&t, &local))
      return false;
    // The offset is the one in force at that instant, daylight saving included: 1714550400 (08:00
    // UTC) at two hours east becomes 1714557600 and reads as 10:00.
    shifted += local.tm_gmtoff;
  }
  // The lower bound keeps the sum below non-negative before it turns unsigned; the upper one keeps
  // the file time within 63 bits.
  if (shifted < -kSeconds1601To1970 || shifted > kLastCalendarSecond)
    return false;
  // File times count 100-nanosecond steps, hence ten million per second.
  const FILETIME fileTime =
      platform::U64ToFileTime(static_cast<ULONGLONG>(shifted + kSeconds1601To1970) * 10000000ULL);
  return FileTimeToSystemTime(&fileTime, &calendar) != FALSE;
}

// The texts below are written into the row's own strings, whose buffers the next record reuses.
void Grade(const CQuantityUnits* units, double slope, CString& out)
{
  // Zeroed, so that without a unit system the text comes out empty.
  wchar_t buffer[kQuantityChars] = {};
  if (units)
    units->FormatGradeForEdit(slope, kGradeDecimals, buffer, kQuantityChars);
  out = buffer;
}

void Angle(const CQuantityUnits* units, double bearing, CString& out)
{
  wchar_t buffer[kQuantityChars] = {};
  if (units)
    units->FormatAngleForEdit(bearing, buffer, kQuantityChars);
  out = buffer;
}

// Ordinate 0, 1, 2: the unit system's first, second and third (without the axis letter, in the
// edit form).
void Ordinate(const CQuantityUnits* units, const geo_nee& point, int axis, CString& out)
{
  // The string may still hold the previous record's text, so it must be cleared here too.
  if (!units)
    out.Empty();
  else if (axis == 0)
    units->FormatXOrdinate(point, out, 0, 0);
  else if (axis == 1)
    units->FormatYOrdinate(point, out, 0, 0);
  else
    units->FormatZOrdinate(point, out, 0, 0);
}

// The date (`date`) or the time of day of `seconds` into `out`; empty when it cannot be converted.
void CalendarText(std::int64_t seconds, bool utc, bool date, CString& out)
{
  // Both formats follow the user's locale, so the same record can read differently between users.
  SYSTEMTIME calendar{};
  wchar_t text[kDateChars] = {};
  const bool written =
      CalendarOf(seconds, utc, calendar) &&
      (date ? GetDateFormatW(LOCALE_USER_DEFAULT, 0, &calendar, nullptr, text, kDateChars)
            : GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &calendar, nullptr, text, kTimeChars)) > 0;
  out = written ? text : L"";
}

geo_nee NeeOf(const Nimbrel::cCoordinate& c)
{
  return geo_nee{c.northing, c.easting, c.elevation};
}

bool OutsideAreas(const std::vector<nimq_ext::AreaPolygon>& areas, const geo_nee& point)
{
  // The host's test reads a record's primary coordinate: a record of the one point.
  Nimbrel::cQueryResult probe;
  // Easting goes first here, the reverse of the order in NeeOf; swapping the two would test a
  // mirrored point.
  probe.coordinates.emplace_back(point.east, point.north, point.elev);
  probe.primaryIndex = 0;
  return nimq_ext::FilteredByPolyLines(areas, probe);
}

} // namespace

Screening ScreenRecord(ExportStatistics& stats, const RecordFilters& filters, int machine,
                       const Nimbrel::cQueryResult& record)
{
  // Only neighbouring records are compared, so records must arrive grouped by machine: 1, 1, 2, 1
  // would count three machines if lastMachine starts as something else.
  if (machine != stats.lastMachine) {
    ++stats.totalMachines;
    // Zero marks "no earlier row", which gives the machine's first row a delta of 0.
    stats.lastRecordTime = 0;
    stats.lastMachine = machine;
  }
  // Counted before the tests, so totalRecords less droppedRecords is the number of records that
  // passed.
  ++stats.totalRecords;
  const std::uint32_t words[2] = {record.veskFlags, record.logFlags};
  // Required bits the record lacks: required 0x6 against a word of 0x2 leaves 0x4.
  const std::uint32_t missing[2] = {filters.required[0] & ~words[0], filters.required[1] & ~words[1]};
  if (missing[0] != 0 || missing[1] != 0) {
    // The bits gather over the run, telling which flags cost records. The first failed test
    // returns, so a record dropped here adds nothing to the excluded flags or the area mark.
    stats.missingFlags[0] |= missing[0];
    stats.missingFlags[1] |= missing[1];
    ++stats.droppedRecords;
    return Screening::MissingRequiredFlags;
  }
  const std::uint32_t carried[2] = {filters.excluded[0] & words[0], filters.excluded[1] & words[1]};
  if (carried[0] != 0 || carried[1] != 0) {
    stats.excludedFlags[0] |= carried[0];
    stats.excludedFlags[1] |= carried[1];
    ++stats.droppedRecords;
    return Screening::HasExcludedFlags;
  }
  // A null area list switches this test off.
  if (filters.areas && OutsideAreas(*filters.areas, PrimaryPointOf(record))) {
    stats.filteredByArea = true;
    ++stats.droppedRecords;
    return Screening::OutsideAreas;
  }
  return Screening::Exported;
}

void CountExported(ExportStatistics& stats, int machine)
{
  // Tracked apart from lastMachine, so a machine whose records were all dropped is in
  // totalMachines but not here.
  if (machine != stats.lastExportedMachine) {
    ++stats.exportedMachines;
    stats.lastExportedMachine = machine;
  }
  ++stats.exportedRecords;
}

geo_nee PrimaryPointOf(const Nimbrel::cQueryResult& record)
{
  // Index -1 selects the sensor position; any other index outside the coordinates, such as 2 with
  // two of them, gives an unset point.
  if (record.primaryIndex == -1)
    return NeeOf(record.sensorPosition);
  if (record.primaryIndex < 0 || static_cast<std::size_t>(record.primaryIndex) >= record.coordinates.size())
    return geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  return NeeOf(record.coordinates[static_cast<std::size_t>(record.primaryIndex)]);
}

CString RecordDateText(std::int64_t seconds, bool utc)
{
  CString text;
  CalendarText(seconds, utc, true, text);
  return text;
}

CString RecordTimeText(std::int64_t seconds, bool utc)
{
  CString text;
  CalendarText(seconds, utc, false, text);
  return text;
}

void BuildExportRow(const ExportFieldList& fields, const std::vector<int>& selected,
                    const RowOptions& options, const RecordNames& names, ExportStatistics& stats,
                    const Nimbrel::cQueryResult& record, std::vector<CString>& row)
{
  // One text per selected entry, in selection order. Every branch below must assign its text, or
  // the previous record's value would stay in the column.
  row.resize(selected.size());
  if (stats.lastRecordTime == 0)
    stats.lastRecordTime = record.time;
  // Whole seconds, rounded down also before 1970.
  const std::int64_t seconds = record.time / 1000 - (record.time % 1000 < 0 ? 1 : 0);
  // Times are in milliseconds: 30000 followed by 95000 gives 65.000. Dropped records do not move
  // lastRecordTime, so the delta can span them.
  const double delta = static_cast<double>(record.time - stats.lastRecordTime) / 1000.0;
  // Moved on before the loop and whether or not the delta is selected, so the next row measures
  // from this one.
  stats.lastRecordTime = record.time;
  const CQuantityUnits* units = options.units;
  const geo_nee sensor = NeeOf(record.sensorPosition);
  const geo_nee primary = PrimaryPointOf(record);
  for (std::size_t i = 0; i < selected.size(); ++i) {
    CString& text = row[i];
    // An index outside the list yields the first field, so a stale selection prints the date.
    const ExportField& field = fields.GetField(selected[i]);
    if (field.kind == FieldKind::Flag) {
      const nimq_ext::FilterFlag& flag = nimq_ext::g_flags[static_cast<std::size_t>(field.number)];
      // Two choices suffice because Rebuild admits flags of the status and positioning words only.
      const std::uint32_t word = flag.word == nimq_ext::kFlagWordStatus ? record.veskFlags : record.logFlags;
      text = (flag.bit & word) != 0 ? L"1" : L"0";
      continue;
    }
    switch (field.number) {
    case kFieldDate:
      CalendarText(seconds, options.utc, true, text);
      break;
    case kFieldTime:
      CalendarText(seconds, options.utc, false, text);
      break;
    case kFieldTimeDelta: {
      wchar_t delta3[64];
      // 64 characters are ample: a 64-bit count of milliseconds takes at most 21 in this form.
      std::swprintf(delta3, 64, L"%.3f", delta);
      text = delta3;
      break;
    }
    case kFieldMachineName:
      text = names.machineName;
      break;
    case kFieldMachineType:
      text = names.machineType;
      break;
    case kFieldOperatorName:
      text = names.operatorName;
      break;
    case kFieldActivityName:
      text = names.activityName;
      break;
    case kFieldMaterialName:
      text = names.materialName;
      break;
    case kFieldDelayName:
      text = names.delayName;
      break;
    case kFieldHeading:
      Angle(units, record.heading, text);
      break;
    case kFieldRoll:
      Grade(units, record.roll, text);
      break;
    case kFieldPitch:
      Grade(units, record.pitch, text);
      break;
    case kFieldYaw:
      Grade(units, record.yaw, text);
      break;
    case kFieldRawSensorX:
    case kFieldRawSensorY:
    case kFieldRawSensorZ:
      // The three enumerators must stay consecutive, since the difference is the axis: Y less X is
      // 1.
      Ordinate(units, sensor, field.number - kFieldRawSensorX, text);
      break;
    case kFieldPrimaryPoiX:
    case kFieldPrimaryPoiY:
    case kFieldPrimaryPoiZ:
      Ordinate(units, primary, field.number - kFieldPrimaryPoiX, text);
      break;
    case kFieldAngle1:
      Grade(units, record.angle1, text);
      break;
    case kFieldAngle2:
      Grade(units, record.angle2, text);
      break;
    case kFieldAngle3:
      Grade(units, record.angle3, text);
      break;
    case kFieldAngle4:
      Grade(units, record.angle4, text);
      break;
    // Takes kFieldAngle5 and any number without a case, so a new fixed field needs its own case
    // above.
    default:
      Grade(units, record.angle5, text);
      break;
    }
  }
}

// Each disallowed character becomes one '_', so "Time Delta (s)" turns into "Time_Delta__s_" and
// "1st" into "_st". Different names can therefore end up equal.
CString XmlFieldName(const CString& name)
{
  // Letters (any beyond Latin-1's signs taken as such), digits, '-', '.' and '_'; a name starts
  // with a letter or '_'.
  const auto letter = [](wchar_t c) {
    // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented
    // letters.
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
  };
  const auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  CString xml;
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = name[i];
    const bool allowed = letter(c) || c == L'_' || (i > 0 && (digit(c) || c == L'-' || c == L'.'));
    xml += allowed ? c : L'_';
  }
  // An XML name cannot be empty.
  return xml.IsEmpty() ? CString(L"_") : xml;
}

} // namespace gen_exp

/*
 * Fills an Excel workbook with a dozer run's results through late-bound automation. Open copies
 * the template to a work file and starts Excel, PrepareSheets makes one sheet per grid and per
 * dozer, the write methods fill them, and Close saves the workbook and moves it over the report
 * path. Sheets are found by position, so PrepareSheets has to come before the writers and before
 * CreateActivitySheets, which notes the sheet count. The helpers throw AutomationFailure on a
 * failed call; each sheet step catches it and returns false, leaving what was already written.
 */
#include "velmora/production/ProductionReport.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/File.h"
#include "platform/base/Module.h"
#include "platform/base/Path.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleDate.h"
#include "platform/mfc/Afx.h"
#include "platform/sheet/Spreadsheet.h"
#include "velmora/dialogs/MineInfo.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/DozerData.h"
#include "velmora/production/DozerPushGrid.h"
#include "zentha/EpochTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// Excel's own alignment values. None of them is 0, which lets SetCell take 0 as "leave the
// alignment alone".
constexpr LONG kCentre = -4108;
constexpr LONG kLeft = -4131;
constexpr LONG kRight = -4152;
constexpr LONG kTotalsColour = 16382374;
const wchar_t* const kDateTimeFormat = L"hh:mm:ss DD MMM YY";

// An automation call that failed inside a sheet step: the step ends and returns false.
struct AutomationFailure {
  HRESULT code;
};

// Lets a step make a long row of automation calls and stop at the first failure without testing
// each result.
void Check(HRESULT hr)
{
  if (FAILED(hr))
    throw AutomationFailure{hr};
}

// One reference to an automation object, released when it goes.
class Object {
public:
  Object() = default;
  // Takes over the caller's reference without adding one, so the caller must not release it as
  // well.
  explicit Object(IDispatch* owned) : m_p(owned) {}
  Object(Object&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  // Swaps rather than releases: the reference held before goes when the moved-from object is
  // destroyed.
  Object& operator=(Object&& o) noexcept
  {
    std::swap(m_p, o.m_p);
    return *this;
  }
  ~Object()
  {
    if (m_p)
      m_p->Release();
  }
  IDispatch* get() const { return m_p; }
  // Hands the reference to the caller, who must release it. Open uses this to move objects into
  // the report's members.
  IDispatch* release() { return std::exchange(m_p, nullptr); }

private:
  IDispatch* m_p = nullptr;
};

// The object an automation result holds (its own reference); a result that is no object fails.
Object TakeObject(VARIANT& result)
{
  if (result.vt != VT_DISPATCH || !result.pdispVal) {
    VariantClear(&result);
    throw AutomationFailure{DISP_E_TYPEMISMATCH};
  }
  IDispatch* p = result.pdispVal;
  // Emptying the variant moves its reference into the Object; otherwise the variant's destructor
  // would release it a second time.
  result.vt = VT_EMPTY;
  result.pdispVal = nullptr;
  return Object(p);
}

// A property, or a method that may be read as one (Item, Range), whose value is an object.
Object Get(IDispatch* object, const wchar_t* name, std::initializer_list<_variant_t> args = {})
{
  _variant_t result;
  Check(platform::com::GetProperty(object, name, &result, args));
  return TakeObject(result);
}

// A method whose result is an object.
Object CallForObject(IDispatch* object, const wchar_t* name, std::initializer_list<_variant_t> args)
{
  _variant_t result;
  Check(platform::com::CallMethod(object, name, &result, args));
  return TakeObject(result);
}

_variant_t GetValue(IDispatch* object, const wchar_t* name)
{
  _variant_t result;
  Check(platform::com::GetProperty(object, name, &result));
  return result;
}

void Put(IDispatch* object, const wchar_t* name, const _variant_t& value)
{
  Check(platform::com::PutProperty(object, name, value));
}

// The result is received and dropped; if it is an object, the variant releases it.
void Call(IDispatch* object, const wchar_t* name, std::initializer_list<_variant_t> args = {})
{
  _variant_t result;
  Check(platform::com::CallMethod(object, name, &result, args));
}

// The address may name one cell, a block such as "C15:F15" or a list such as "C5,C6"; a value or
// format put on the range then applies to all of its cells.
Object Range(IDispatch* sheet, const CString& address)
{
  return Get(sheet, L"Range", {_variant_t(address)});
}

CString Address(const wchar_t* column, int row)
{
  CString text;
  text.Format(L"%s%d", column, row);
  return text;
}

// Writes a cell's value, and its number format and alignment when given.
void SetCell(IDispatch* sheet, const CString& address, const _variant_t& value,
             const wchar_t* format = nullptr, LONG align = 0)
{
  Object range = Range(sheet, address);
  Put(range.get(), L"Value", value);
  // Set after the value, since Excel may choose a date format by itself when a date is written
  // into a cell with the General format.
  if (format)
    Put(range.get(), L"NumberFormat", _variant_t(format));
  if (align)
    Put(range.get(), L"HorizontalAlignment", _variant_t(static_cast<int>(align)));
}

void Align(IDispatch* sheet, const CString& address, LONG align)
{
  Object range = Range(sheet, address);
  Put(range.get(), L"HorizontalAlignment", _variant_t(static_cast<int>(align)));
}

// The totals row in bold on the totals colour, A to K.
void MarkTotals(IDispatch* sheet, int row)
{
  CString address;
  address.Format(L"A%d:K%d", row, row);
  Object range = Range(sheet, address);
  Object font = Get(range.get(), L"Font");
  Put(font.get(), L"Bold", _variant_t(true));
  Object interior = Get(range.get(), L"Interior");
  Put(interior.get(), L"Color", _variant_t(static_cast<int>(kTotalsColour)));
}

// Counts in days, so it serves for durations as well as for moments: 3600 seconds are passed as
// 3600 / 86400, which a time format shows as one hour.
_variant_t Date(double days)
{
  return _variant_t(days, VT_DATE);
}

// The conversion ignores the milliseconds of the time, so the value is good to whole seconds.
double DateOf(const SYSTEMTIME& time)
{
  DATE date = 0;
  SystemTimeToVariantTime(&time, &date);
  return date;
}

double Now()
{
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return DateOf(now);
}

// The date value of epoch milliseconds of a local time.
double DateOfMilliseconds(std::int64_t ms)
{
  SYSTEMTIME time{};
  _javatime2systemtime(static_cast<ULONGLONG>(ms), &time);
  return DateOf(time);
}

// `form` must hold exactly one %s: "(%s/hr)" with "bcm" gives "(bcm/hr)".
CString UnitText(const wchar_t* form, const CString& unit)
{
  CString text;
  text.Format(form, static_cast<const wchar_t*>(unit));
  return text;
}

bool PivotGrid(CDozerPushGrid* grid)
{
  return grid && grid->InPivotMode();
}

// Folds a dozer's records for several grids into one for WriteDozerSheets. A field that is to
// appear on the dozer sheets has to be added here too, or it would stay at its initial value
// there.
tCalcData& operator+=(tCalcData& sum, const tCalcData& r)
{
  sum.moveSamples += r.moveSamples;
  sum.productionMoveSeconds += r.productionMoveSeconds;
  sum.otherMoveSeconds += r.otherMoveSeconds;
  sum.productionMoveDistance += r.productionMoveDistance;
  sum.otherMoveDistance += r.otherMoveDistance;
  sum.runStarts += r.runStarts;
  sum.cutPivotSide += r.cutPivotSide;
  sum.cutOtherSide += r.cutOtherSide;
  sum.fillPivotSide += r.fillPivotSide;
  sum.fillOtherSide += r.fillOtherSide;
  sum.staticSeconds += r.staticSeconds;
  return sum;
}

// The volume headings of a grid or dozer sheet: the captions in `captionRows`, the unit row,
// and the distance and rate units.
void WriteVolumeHeadings(IDispatch* sheet, std::initializer_list<int> captionRows, int unitRow, bool pivot,
                         const CString& volume, const CString& distance)
{
  static const wchar_t* const kPivotCaptions[] = {L"CUT BEFORE", L"FILL BEFORE", L"CUT AFTER", L"FILL AFTER"};
  static const wchar_t* const kPlainCaptions[] = {L"CUT VOLUME", L"FILL VOLUME"};
  static const wchar_t* const kColumns[] = {L"C", L"D", L"E", L"F"};
  // A pivot table uses columns C to F, a plain one only C and D. The captions stand in the order
  // in which WritePeriodRows lays out the volumes, with the pivot side as "before", so the two
  // must change together.
  const int count = pivot ? 4 : 2;
  for (int row : captionRows)
    for (int c = 0; c < count; ++c)
      SetCell(sheet, Address(kColumns[c], row), _variant_t(pivot ? kPivotCaptions[c] : kPlainCaptions[c]));
  CString units;
  // One write fills the whole unit row: with unit row 15 the address is "C15:F15" for a pivot
  // table and "C15:D15" for a plain one.
  units.Format(L"C%d:%s%d", unitRow, pivot ? L"F" : L"D", unitRow);
  SetCell(sheet, units, _variant_t(UnitText(L"(%s)", volume)));
  SetCell(sheet, Address(L"H", unitRow), _variant_t(UnitText(L"(%s)", distance)));
  units.Format(L"J%d:K%d", unitRow, unitRow);
  SetCell(sheet, units, _variant_t(UnitText(L"(%s/hr)", volume)));
}

} // namespace

// The units object is borrowed and not released here. The shared instance stands in for null, so
// the write methods use m_units without a test.
ProductionReport::ProductionReport(CQuantityUnits* units)
    : m_units(units ? units : CQuantityUnits::Instance()),
      m_applicationProgId(platform::sheet::kApplicationProgId)
{
}

// Closes, and so saves, a workbook that is still open. After an explicit Close this call finds no
// handles and no work path, and does nothing.
ProductionReport::~ProductionReport()
{
  Close();
  MachineIntervals.clear();
  MachineNames.clear();
  DelayNames.clear();
  ActivityNames.clear();
  OperatorNames.clear();
}

// Drops the references from the innermost object outwards, without closing the workbook or telling
// Excel to quit; a caller that wants Excel to end must call Quit first.
void ProductionReport::Release()
{
  for (IDispatch** p : {&m_worksheets, &m_workbook, &m_workbooks, &m_application}) {
    if (*p)
      (*p)->Release();
    *p = nullptr;
  }
}

void ProductionReport::LoadDatabaseActivities(const std::vector<CDozerData*>& dozers,
                                              const std::vector<tDozerData>& positions,
                                              const CQueryAction& query, const CMineInfo& mine)
{
  ProductionLookupTables tables;
  // A failed lookup keeps what it read: the sheets fall back to "Activity %d" and "Delay %d".
  ReadProductionLookupTables(BuildProductionConnectionString(query), tables);
  LoadActivities(dozers, positions, query, mine, std::move(tables));
}

// The machine names must be in place before the timeline is built, because records of machines not
// listed there are skipped. Null dozers are passed over, and of two dozers with the same number
// the later one's description is kept.
void ProductionReport::LoadActivities(const std::vector<CDozerData*>& dozers,
                                      const std::vector<tDozerData>& positions, const CQueryAction& query,
                                      const CMineInfo& mine, ProductionLookupTables tables)
{
  for (const CDozerData* dozer : dozers)
    if (dozer)
      MachineNames[dozer->Dimensions().number] = dozer->Dimensions().description;
  for (auto& [id, text] : tables.activities)
    ActivityNames[id] = text;
  for (auto& [id, text] : tables.delays)
    DelayNames[id] = text;
  for (auto& [id, text] : tables.operators)
    OperatorNames[id] = text;
  const auto start = static_cast<std::int64_t>(_systime2javatime(&query.m_startTime));
  const auto end = static_cast<std::int64_t>(_systime2javatime(&query.m_endTime));
  // The mine's interval is in seconds and decides when a silence between records becomes a gap. It
  // is a different setting from the query's interval, which is the length of a report period in
  // minutes.
  BuildActivityTimeline(MachineNames, positions, start, end, mine.m_timeInterval, MachineIntervals);
}

CString ProductionReport::VolumeUnitText(int volumeUnit)
{
  switch (volumeUnit) {
  case 0:
    return L"bcm";
  case 1:
    return L"bcy";
  default:
    return L"b??";
  }
}

CString ProductionReport::DistanceUnitText(int distanceUnit)
{
  switch (distanceUnit) {
  case 0:
    return L"metres";
  case 1:
    return L"US feet";
  case 2:
    return L"feet";
  default:
    return L"???";
  }
}

// Rounds up, so a shorter last period still gets a row: 4 hours in steps of 90 minutes give (240 +
// 89) / 90 = 3. The test for an interval below 1 also keeps the division from having a zero
// divisor.
int ProductionReport::PeriodCount(int intervalMinutes, int lengthHours)
{
  if (intervalMinutes < 1)
    return 0;
  return (60 * lengthHours + intervalMinutes - 1) / intervalMinutes;
}

double ProductionReport::RoundValue(double value)
{
  return std::trunc(value + 0.5);
}

// --- The workbook ---

bool ProductionReport::Open(const CString& reportPath, const CString& templateName)
{
  CString folder = m_programFolder;
  if (folder.IsEmpty()) {
    wchar_t module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    // A length equal to the buffer size means that the path was cut off, so it counts as a
    // failure.
    if (length == 0 || length >= MAX_PATH)
      return false;
    folder = module;
    // Takes the later of the two kinds of separator and keeps it in the folder, because the
    // template name is appended directly. A program folder set beforehand must end in a separator
    // for the same reason.
    const int slash = std::max(folder.ReverseFind(L'/'), folder.ReverseFind(L'\\'));
    folder = folder.Left(slash + 1);
  }
  // The workbook is filled in a copy of the template beside the report, which replaces an
  // earlier report of the same name only once the run has written and saved it (see Close): a
  // run that fails part way leaves the earlier report as it was. A read-only report is never
  // replaced.
  const DWORD earlier = GetFileAttributesW(reportPath);
  if (earlier != INVALID_FILE_ATTRIBUTES && (earlier & FILE_ATTRIBUTE_READONLY))
    return false;
  const int separator = std::max(reportPath.ReverseFind(L'/'), reportPath.ReverseFind(L'\\'));
  const CString reportFolder = separator >= 0 ? reportPath.Left(separator + 1) : CString(L".");
  wchar_t work[MAX_PATH] = {};
  // Creates an empty file under a unique name, which the template copy then overwrites; from here
  // on, a failure has to remove it. Being in the report's own folder, it can replace the report by
  // a simple rename in Close.
  if (GetTempFileNameW(reportFolder, L"rep", 0, work) == 0)
    return false;
  m_reportPath = reportPath;
  m_workPath = work;
  if (!CopyFileW(folder + templateName, m_workPath, FALSE)) {
    DropWorkCopy();
    return false;
  }
  // CopyFileW carries the template's attributes over, so a read-only template would give a
  // read-only work file that Excel could not save.
  const DWORD attributes = GetFileAttributesW(m_workPath);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !SetFileAttributesW(m_workPath, attributes & ~FILE_ATTRIBUTE_READONLY)) {
    DropWorkCopy();
    return false;
  }

  CLSID clsid{};
  IUnknown* unknown = nullptr;
  // Excel runs as a process of its own. If the class is unknown, the start fails or the interface
  // is refused, m_application stays null, and the single test below covers all three.
  if (SUCCEEDED(CLSIDFromProgID(m_applicationProgId, &clsid)) &&
      SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(IUnknown),
                                 reinterpret_cast<void**>(&unknown)))) {
    unknown->QueryInterface(&m_application);
    unknown->Release();
  }
  if (!m_application) {
    DropWorkCopy();
    AfxMessageBox(L"Unable to start Excel", MB_ICONERROR);
    return false;
  }
  try {
    m_workbooks = Get(m_application, L"Workbooks").release();
    // The second argument is UpdateLinks; 0 opens the workbook without updating its links to other
    // files.
    m_workbook = CallForObject(m_workbooks, L"Open", {_variant_t(m_workPath), _variant_t(0)}).release();
    m_worksheets = Get(m_workbook, L"Worksheets").release();
  } catch (const AutomationFailure&) {
    for (IDispatch** p : {&m_worksheets, &m_workbook}) {
      if (*p)
        (*p)->Release();
      *p = nullptr;
    }
    // Quit needs the application reference, so Release comes after it. The work file is deleted
    // last, when Excel has been told to let go of it.
    platform::com::CallMethod(m_application, L"Quit");
    Release();
    DropWorkCopy();
    return false;
  }
  return true;
}

// Clearing the path as well as deleting the file tells Close that there is nothing left to move
// into place.
void ProductionReport::DropWorkCopy()
{
  if (!m_workPath.IsEmpty())
    DeleteFileW(m_workPath);
  m_workPath.Empty();
}

// May be called more than once: each handle is set to null as it goes, and the work path is empty
// at the end.
void ProductionReport::Close()
{
  // Each handle goes as soon as its last call is made: the sheets, then the workbook closed with
  // its changes saved, then the workbook collection, then the application.
  const auto release = [](IDispatch*& p) {
    p->Release();
    p = nullptr;
  };
  if (m_worksheets) {
    _variant_t count;
    platform::com::GetProperty(m_worksheets, L"Count", &count);
    release(m_worksheets);
  }
  // True when the workbook failed to close with its changes or the run was abandoned. In both
  // cases the work file is dropped, an earlier report stays and the message is shown.
  bool unsaved = false;
  if (m_workbook) {
    // An abandoned run's workbook is closed without saving.
    unsaved = FAILED(platform::com::CallMethod(m_workbook, L"Close", nullptr, {_variant_t(!m_abandoned)})) ||
              m_abandoned;
    release(m_workbook);
  }
  if (m_workbooks) {
    _variant_t count;
    platform::com::GetProperty(m_workbooks, L"Count", &count);
    platform::com::CallMethod(m_workbooks, L"Close");
    release(m_workbooks);
  }
  // Excel is told to quit before the work file is moved below, since a file it still held open
  // could not be renamed.
  if (m_application) {
    platform::com::CallMethod(m_application, L"Quit");
    release(m_application);
  }
  if (m_workPath.IsEmpty())
    return;
  // The saved copy becomes the report; one that is not saved whole goes, and an earlier report
  // stays as it was rather than turn into a copy of the template, which would read as a report
  // of nothing.
  if (!unsaved && !MoveFileExW(m_workPath, m_reportPath, MOVEFILE_REPLACE_EXISTING))
    unsaved = true;
  if (unsaved) {
    DropWorkCopy();
    CString text;
    text.Format(L"Unable to save Report File: %s", m_reportPath.GetString());
    AfxMessageBox(text, MB_ICONERROR);
  }
  // After a successful move the work file no longer exists under this name, so the path must not
  // be used again.
  m_workPath.Empty();
}

// Sets the sheet order the writers count on: grids at positions 1 to g, dozers at g + 1 to g + d.
// It must run while the sheets are still blank, because a copy takes the contents along. The
// entries of both vectors must not be null.
bool ProductionReport::PrepareSheets(const std::vector<CDozerPushGrid*>& grids,
                                     const std::vector<CDozerData*>& dozers)
{
  if (!m_worksheets)
    return false;
  try {
    Object dozerSheet = Get(m_worksheets, L"Item", {_variant_t(L"Dozer")});
    Object gridSheet = Get(m_worksheets, L"Item", {_variant_t(L"Grid")});
    const int d = static_cast<int>(dozers.size());
    const int g = static_cast<int>(grids.size());
    // Each copy goes right after the first dozer sheet (position 3 with the template's grid
    // sheet before it), so copying from the last dozer down leaves them in dozer order.
    for (int k = d - 1; k >= 1; --k) {
      // The first argument, Before, is left out so that the second, After, applies. With three
      // dozers, the third is copied to position 3, then the second takes position 3 and pushes the
      // third to 4.
      Call(dozerSheet.get(), L"Copy", {vtMissing, _variant_t(dozerSheet.get())});
      Object copy = Get(m_worksheets, L"Item", {_variant_t(3)});
      Put(copy.get(), L"Name", _variant_t(dozers[static_cast<std::size_t>(k)]->Dimensions().description));
    }
    if (d > 0)
      Put(dozerSheet.get(), L"Name", _variant_t(dozers[0]->Dimensions().description));
    // Grid copies go in front of the first dozer sheet, the first at position 2, the next at 3,
    // hence i + 1. They have to wait until the dozer copies are made, because those count on a
    // single grid sheet standing before the dozer sheet.
    for (int i = 1; i < g; ++i) {
      Call(gridSheet.get(), L"Copy", {_variant_t(dozerSheet.get())});
      Object copy = Get(m_worksheets, L"Item", {_variant_t(i + 1)});
      Put(copy.get(), L"Name", _variant_t(grids[static_cast<std::size_t>(i)]->Name()));
    }
    if (g > 0)
      Put(gridSheet.get(), L"Name", _variant_t(grids[0]->Name()));
  } catch (const AutomationFailure&) {
    return false;
  }
  return true;
}

// Writes the period end times in column A of the same rows that WritePeriodRows fills, so both
// must get the same `firstRow` and the same number of periods.
void ProductionReport::WriteSheetHeader(const CQueryAction& query, IDispatch* sheet, int firstRow)
{
  const double start = DateOf(query.m_startTime);
  const int P = query.m_timeInterval;
  const int H = query.m_timeLength;
  const int N = PeriodCount(P, H);
  for (int f = 0; f < N; ++f) {
    // The last period ends with the run, even when it is shorter than the others: 4 hours in steps
    // of 90 minutes end at 1:30, 3:00 and 4:00 after the start. The divisors turn minutes and
    // hours into days.
    const double end = f == N - 1 ? start + H / 24.0 : start + (f + 1) * P / 1440.0;
    SetCell(sheet, Address(L"A", firstRow + f), Date(end), L"DD MMM hh:mm", kCentre);
  }
  SetCell(sheet, L"C5", Date(start), kDateTimeFormat);
  SetCell(sheet, L"F5", Date(start + H / 24.0), kDateTimeFormat);
  SetCell(sheet, L"I5", Date(P / 1440.0), L"hh:mm:ss");
  SetCell(sheet, L"C6", Date(Now()), kDateTimeFormat);
  Align(sheet, L"C5,C6,F5,I5,I6", kCentre);
}

void ProductionReport::WritePeriodRows(IDispatch* sheet, const std::vector<tCalcData>& records, int firstRow,
                                       bool pivot)
{
  const auto volume = [this](double cubicMetres) { return m_units->CubicMetresToVolume(cubicMetres); };
  // The factor from a volume to a volume per hour: 1800 seconds give 2. A period without any
  // recorded time gets a rate of 0 instead of a division by zero.
  const auto rate = [](std::int64_t seconds) {
    return seconds == 0 ? 0.0 : 3600.0 / static_cast<double>(seconds);
  };
  // Columns C to F of a record, converted and unrounded.
  const auto volumes = [&](const tCalcData& t) {
    // A plain table takes its two columns from the other side, where a grid without a pivot line
    // books all of its volume. The two spare places stay 0 so that the totals loop can add four
    // values in either case.
    return pivot ? std::array<double, 4>{volume(t.cutPivotSide), volume(t.fillPivotSide),
                                         volume(t.cutOtherSide), volume(t.fillOtherSide)}
                 : std::array<double, 4>{volume(t.cutOtherSide), volume(t.fillOtherSide), 0.0, 0.0};
  };
  static const wchar_t* const kVolumeColumns[] = {L"C", L"D", L"E", L"F"};
  const int volumeColumns = pivot ? 4 : 2;
  // J and K of a row from its converted volumes.
  const auto rates = [&](const std::array<double, 4>& v, double r) {
    // With a pivot line, J is the net cut on the pivot side and K the net fill on the other side.
    // Cut 500 and fill 100 before, cut 50 and fill 350 after, in 1800 seconds, give J = 400 * 2 =
    // 800 and K = 300 * 2 = 600.
    return pivot ? std::pair<double, double>{(v[0] - v[1]) * r, (v[3] - v[2]) * r}
                 : std::pair<double, double>{v[0] * r, v[1] * r};
  };
  const auto writeRow = [&](int row, std::int64_t seconds, const std::array<double, 4>& v, std::int64_t runs,
                            double distance, std::int64_t samples) {
    // The brackets let the hours run past 24: 90,000 seconds show as 25:00:00.
    SetCell(sheet, Address(L"B", row), Date(static_cast<double>(seconds) / 86400.0), L"[h]:mm:ss");
    for (int c = 0; c < volumeColumns; ++c)
      SetCell(sheet, Address(kVolumeColumns[c], row), _variant_t(RoundValue(v[static_cast<std::size_t>(c)])));
    SetCell(sheet, Address(L"G", row), _variant_t(static_cast<double>(runs)));
    SetCell(sheet, Address(L"H", row), _variant_t(RoundValue(distance)));
    SetCell(sheet, Address(L"I", row), _variant_t(static_cast<double>(samples)));
    const auto [j, k] = rates(v, rate(seconds));
    SetCell(sheet, Address(L"J", row), _variant_t(RoundValue(j)));
    SetCell(sheet, Address(L"K", row), _variant_t(RoundValue(k)));
  };

  // The totals sum the converted values before rounding.
  std::int64_t seconds = 0, runs = 0, samples = 0;
  double distance = 0.0;
  std::array<double, 4> v{};
  for (std::size_t j = 0; j < records.size(); ++j) {
    const tCalcData& t = records[j];
    // Standing time counts as well, so the hourly rates are spread over moving and static time
    // together.
    const std::int64_t s = t.productionMoveSeconds + t.otherMoveSeconds + t.staticSeconds;
    const auto row = volumes(t);
    const double d = m_units->MetresToHDistance(t.productionMoveDistance + t.otherMoveDistance);
    writeRow(firstRow + static_cast<int>(j), s, row, t.runStarts, d, t.moveSamples);
    // Rounded cells need not add up to the total: three periods of 0.4 each show 0, while their
    // total of 1.2 shows 1.
    seconds += s;
    runs += t.runStarts;
    samples += t.moveSamples;
    distance += d;
    for (std::size_t c = 0; c < 4; ++c)
      v[c] += row[c];
  }
  // Leaves one blank row under the periods: three records from row 16 fill rows 16 to 18, and the
  // total stands in row 20.
  const int totals = firstRow + static_cast<int>(records.size()) + 1;
  SetCell(sheet, Address(L"A", totals), _variant_t(L"TOTAL"), nullptr, kCentre);
  // The total's rates come from the summed volumes over the summed time, not from adding the rates
  // of the periods.
  writeRow(totals, seconds, v, runs, distance, samples);
  MarkTotals(sheet, totals);
}

bool ProductionReport::WriteGridSheets(const std::vector<CDozerPushGrid*>& grids, const CQueryAction& query)
{
  if (!m_worksheets)
    return false;
  try {
    const CString volume = VolumeUnitText(m_units->Volume());
    const CString distance = DistanceUnitText(m_units->HorizontalDistance());
    const int N = PeriodCount(query.m_timeInterval, query.m_timeLength);
    for (std::size_t a = 0; a < grids.size(); ++a) {
      CDozerPushGrid* grid = grids[a];
      // Sheet positions start at 1, and PrepareSheets put the grids first, in the order of this
      // vector.
      Object sheet = Get(m_worksheets, L"Item", {_variant_t(static_cast<int>(a) + 1)});
      IDispatch* s = sheet.get();
      SetCell(s, L"C4", _variant_t(grid->Name()));
      CString swell;
      swell.Format(L"%.2f", grid->SwellPercentage());
      SetCell(s, L"I6", _variant_t(swell), L"0.00");
      CString model;
      // The work directory is joined to the name without a separator, so it has to end in one.
      model.Format(L"%s%s.gd3", static_cast<const wchar_t*>(query.m_workDirectory),
                   static_cast<const wchar_t*>(grid->Name()));
      SetCell(s, L"C7", _variant_t(model));
      WriteSheetHeader(query, s, 16);
      SetCell(s, L"C10", _variant_t(UnitText(L"Model Comparison Volume(%s)", volume)));
      const bool pivot = PivotGrid(grid);
      // Row 11 heads the comparison volumes in row 12, and row 14 heads the period table, which
      // starts at row 16 below the units in row 15.
      WriteVolumeHeadings(s, {11, 14}, 15, pivot, volume, distance);
      // Row 12 shows the grid's own totals; they are not summed from the period rows below.
      const PushVolumes& totals = grid->Totals();
      const auto rounded = [&](double v) { return _variant_t(RoundValue(m_units->CubicMetresToVolume(v))); };
      if (pivot) {
        SetCell(s, L"C12", rounded(totals.cutPivotSide));
        SetCell(s, L"D12", rounded(totals.fillPivotSide));
        SetCell(s, L"E12", rounded(totals.cutOtherSide));
        SetCell(s, L"F12", rounded(totals.fillOtherSide));
        Align(s, L"C11:F12", kCentre);
      } else {
        SetCell(s, L"C12", rounded(totals.cutOtherSide));
        SetCell(s, L"D12", rounded(totals.fillOtherSide));
        Align(s, L"C11:D12", kCentre);
      }
      // Each period's second record: the dozers' sums with the grid's own volume change.
      std::vector<tCalcData> records;
      const CalcDataTable& periods = grid->PeriodRecords();
      // Periods without a stored record are written as zeros, so the table has as many rows as
      // WriteSheetHeader wrote end times. The column test guards the read of column 1.
      for (int j = 0; j < N; ++j)
        records.push_back(j < periods.rowCount && periods.columnCount > 1 ? *GridCellAt(periods, j, 1)
                                                                          : tCalcData{});
      WritePeriodRows(s, records, 16, pivot);
    }
  } catch (const AutomationFailure&) {
    return false;
  }
  return true;
}

bool ProductionReport::WriteDozerSheets(const std::vector<CDozerPushGrid*>& grids,
                                        const std::vector<CDozerData*>& dozers, const CQueryAction& query)
{
  if (!m_worksheets)
    return false;
  try {
    const CString volume = VolumeUnitText(m_units->Volume());
    const CString distance = DistanceUnitText(m_units->HorizontalDistance());
    const int N = PeriodCount(query.m_timeInterval, query.m_timeLength);
    // One grid with a pivot line gives every dozer sheet four volume columns, since a dozer's row
    // sums its work on all grids. Volume from plain grids then appears under the "after" captions.
    bool pivot = false;
    for (CDozerPushGrid* grid : grids)
      pivot = pivot || PivotGrid(grid);
    const int g = static_cast<int>(grids.size());
    for (std::size_t I = 0; I < dozers.size(); ++I) {
      const CDozerData& dozer = *dozers[I];
      // Dozer sheets follow the g grid sheets: with two grids, the first dozer is on sheet 3.
      Object sheet = Get(m_worksheets, L"Item", {_variant_t(g + static_cast<int>(I) + 1)});
      IDispatch* s = sheet.get();
      SetCell(s, L"C4", _variant_t(dozer.Dimensions().description));
      WriteSheetHeader(query, s, 10);
      WriteVolumeHeadings(s, {8}, 9, pivot, volume, distance);
      const CalcDataTable& table = dozer.CalcData();
      // Starts with a zero record per period, so missing rows of the dozer's table print as zeros.
      // The lower bound of 0 keeps a negative count from turning into an enormous vector size.
      std::vector<tCalcData> records(static_cast<std::size_t>(std::max(N, 0)));
      // The table has one row per period and one column per grid; both loops also stop at its real
      // size, so a smaller table is not read past its end.
      for (int j = 0; j < N && j < table.rowCount; ++j)
        for (int k = 0; k < g && k < table.columnCount; ++k)
          records[static_cast<std::size_t>(j)] += *GridCellAt(table, j, k);
      WritePeriodRows(s, records, 10, pivot);
    }
  } catch (const AutomationFailure&) {
    return false;
  }
  return true;
}

bool ProductionReport::CreateActivitySheets()
{
  if (!m_worksheets)
    return false;
  try {
    Object activities = Get(m_worksheets, L"Item", {_variant_t(L"Activities")});
    // Taken before any copy is made, so it is also the position of the activities sheet, which has
    // to be the last one. WriteActivitySheets finds its sheets from this number.
    m_sheetCount = static_cast<int>(static_cast<long>(GetValue(m_worksheets, L"Count")));
    // From the highest id down, each copy right after the last sheet's place, so that the sheets
    // stand in ascending id order with the template's own sheet taking the lowest.
    for (auto it = MachineNames.rbegin(); it != MachineNames.rend(); ++it) {
      CString name;
      name.Format(L"Dozer %s Activities", static_cast<const wchar_t*>(it->second));
      // The last step of the reversed walk is the lowest id, which takes the template sheet
      // itself. With ids 3, 5 and 9 and a count of 4, 9 is copied to position 5, 5 then takes
      // position 5 and pushes 9 to 6, and 3 stays at 4. Renaming the template last keeps it in
      // place as the source of the copies.
      if (std::next(it) != MachineNames.rend()) {
        Call(activities.get(), L"Copy", {vtMissing, _variant_t(activities.get())});
        Object copy = Get(m_worksheets, L"Item", {_variant_t(m_sheetCount + 1)});
        Put(copy.get(), L"Name", _variant_t(name));
      } else {
        Put(activities.get(), L"Name", _variant_t(name));
      }
    }
  } catch (const AutomationFailure&) {
    return false;
  }
  return true;
}

// The order of the tests matters. A gap carries the ids of the span before it, so `unaccounted` is
// asked first, and a delay is named ahead of the activity it interrupts. An id without a name is
// shown by its number.
CString ProductionReport::SpanName(const ActivityInterval& span) const
{
  CString text;
  if (span.unaccounted)
    return L"Unaccounted time";
  if (span.delayId != 0) {
    const auto it = DelayNames.find(span.delayId);
    if (it != DelayNames.end())
      return it->second;
    text.Format(L"Delay %d", span.delayId);
    return text;
  }
  const auto it = ActivityNames.find(span.activityId);
  if (it != ActivityNames.end())
    return it->second;
  text.Format(L"Activity %d", span.activityId);
  return text;
}

// Depends on CreateActivitySheets having set the sheet count and made the sheets.
bool ProductionReport::WriteActivitySheets(const CQueryAction& query, const CMineInfo& mine)
{
  if (!m_worksheets)
    return false;
  try {
    int k = 0;
    for (const auto& [id, description] : MachineNames) {
      // The map runs in ascending id order, the same order in which the sheets stand, so counting
      // up from the first activity sheet pairs each machine with its own.
      Object sheet = Get(m_worksheets, L"Item", {_variant_t(m_sheetCount + k)});
      ++k;
      IDispatch* s = sheet.get();
      SetCell(s, L"C3", _variant_t(mine.MineName()));
      SetCell(s, L"C4", _variant_t(description));
      SetCell(s, L"C5", Date(DateOf(query.m_startTime)), kDateTimeFormat, kLeft);
      SetCell(s, L"F5", Date(DateOf(query.m_endTime)), kDateTimeFormat, kLeft);
      SetCell(s, L"C6", Date(Now()), kDateTimeFormat, kLeft);
      // Stands in for a machine without a list, whose sheet then gets its heading and a total of
      // zero.
      static const ActivityIntervalList kNone;
      const auto found = MachineIntervals.find(description);
      const ActivityIntervalList& spans =
          found != MachineIntervals.end() && found->second ? *found->second : kNone;
      std::int64_t totalMs = 0;
      for (std::size_t n = 0; n < spans.size(); ++n) {
        const ActivityInterval& span = spans[n];
        const int row = 10 + static_cast<int>(n);
        SetCell(s, Address(L"A", row), _variant_t(SpanName(span)));
        // Spans without a record have operator id -1; an id that is not among the names leaves the
        // cell blank.
        const auto op = OperatorNames.find(span.operatorId);
        SetCell(s, Address(L"C", row), _variant_t(op != OperatorNames.end() ? op->second : CString()),
                nullptr, kLeft);
        SetCell(s, Address(L"G", row), Date(DateOfMilliseconds(span.start)), L"hh:mm", kRight);
        SetCell(s, Address(L"I", row), Date(DateOfMilliseconds(span.end)), L"hh:mm", kRight);
        const std::int64_t d = (span.end - span.start) / 1000;
        // 86,399 seconds is one second short of a day; from a full day on, the format shows days
        // too, because hh alone would drop them.
        SetCell(s, Address(L"K", row), Date(static_cast<double>(d) / 86400.0),
                d > 86399 ? L"dd:hh:mm" : L"hh:mm", kRight);
        // Summed in milliseconds and cut to seconds once, so the fractions of the single spans are
        // not lost: two spans of 1500 ms count as 1 second each but as 3 in the total.
        totalMs += span.end - span.start;
      }
      // The spans start at row 10, so this leaves one blank row: two spans fill rows 10 and 11,
      // and the total stands in row 13.
      const int totals = static_cast<int>(spans.size()) + 11;
      SetCell(s, Address(L"A", totals), _variant_t(L"TOTAL"), nullptr, kCentre);
      const std::int64_t t = totalMs / 1000;
      if (t > 86399) {
        CString text;
        // A total of a day or more is written as text: 100,000 seconds are 27 whole hours and 46
        // minutes over, shown as "1D 03:46".
        text.Format(L"%dD %02d:%02d", static_cast<int>((t / 3600) / 24), static_cast<int>((t / 3600) % 24),
                    static_cast<int>((t / 60) % 60));
        SetCell(s, Address(L"K", totals), _variant_t(text), nullptr, kRight);
      } else {
        SetCell(s, Address(L"K", totals), Date(static_cast<double>(t) / 86400.0), L"hh:mm", kRight);
      }
      MarkTotals(s, totals);
      Object setup = Get(s, L"PageSetup");
      CString area;
      // Ends the printed area at the totals row, so it grows with the number of spans.
      area.Format(L"A1:K%d", totals);
      Put(setup.get(), L"PrintArea", _variant_t(area));
    }
  } catch (const AutomationFailure&) {
    return false;
  }
  return true;
}

// Meant for a workbook whose activities sheet is still under its template name. Once
// CreateActivitySheets has renamed it for a machine, the lookup by name fails and the result is
// false.
bool ProductionReport::DeleteActivitiesSheet()
{
  if (!m_worksheets || !m_application)
    return false;
  try {
    // Excel asks for confirmation before it deletes a sheet, which would hold up the automation
    // call; the alerts are off for the deletion and on again after it.
    Put(m_application, L"DisplayAlerts", _variant_t(0));
    Object sheet = Get(m_worksheets, L"Item", {_variant_t(L"Activities")});
    Call(sheet.get(), L"Delete");
    Put(m_application, L"DisplayAlerts", _variant_t(1));
  } catch (const AutomationFailure&) {
    return false;
  }
  return true;
}

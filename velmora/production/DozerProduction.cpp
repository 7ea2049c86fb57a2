/*
 * Replays the recorded positions of dozers against copies of project grids to work out the cut and
 * fill of each period of a run. Calculate drives it: it loads and sorts positions, then for each
 * period selects, classifies and applies them to the push grids, and finally scales the dozers'
 * volumes, writes reports and grid files and leaves the results pending. It may run on the calling
 * thread or on a worker made by StartCalculation, which talks to the registered windows through
 * sent messages. Results enter the project through TakeResultsIntoProject, which lets one caller
 * win. A worker must be reaped or cancelled before another can start.
 */
#include "velmora/production/DozerProduction.h"

#include "dovrel/implement/Implement.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/base/File.h"
#include "platform/base/Thread.h"
#include "platform/com/Com.h"
#include "platform/db/Ado.h"
#include "project/QJ3File.h"
#include "rigvane/graders/MiningDozer.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "velmora/ProgressBar.h"
#include "velmora/QJ3Doc.h"
#include "velmora/VelmoraApp.h"
#include "velmora/dialogs/MineInfo.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/AdoQueryObjects.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/production/ProductionDatabase.h"
#include "velmora/production/ProductionReport.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "zentha/EnvironmentNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <limits>
#include <string_view>

namespace dozerproduction {

namespace {

// Windows gives the same id for the same string during a session, so sender and receiver agree
// without a shared constant.
UINT Registered(const wchar_t* name)
{
  return ::RegisterWindowMessageW(name);
}

} // namespace

UINT CancelledMessage()
{
  // The static makes the registration happen on the first call; later calls, from whichever
  // thread, reuse the id.
  static const UINT id = Registered(L"VelmoraDozerProductionCancelled");
  return id;
}
UINT CompletedMessage()
{
  static const UINT id = Registered(L"VelmoraDozerProductionCompleted");
  return id;
}
UINT ProgressUpdatedMessage()
{
  static const UINT id = Registered(L"VelmoraDozerProductionProgressUpdated");
  return id;
}
UINT LumbrakdMessage()
{
  static const UINT id = Registered(L"VelmoraDozerProductionLumbrakd");
  return id;
}
UINT PositionUpdatedMessage()
{
  static const UINT id = Registered(L"VelmoraDozerProductionPositionUpdated");
  return id;
}

// Zero or a negative time lapse falls back to 11000 ms, while 30 gives 30000. The value is widened
// before the multiplication, so a large number of seconds does not overflow an int.
std::int64_t GapLimitMs(int timeLapseSeconds)
{
  return timeLapseSeconds > 0 ? std::int64_t{timeLapseSeconds} * 1000 : 11000;
}

// Rounds up, so that a remainder shorter than the interval still gets a period: 8 hours at 50
// minutes is (480 + 49) / 50 = 10, the last period covering 30 minutes. Calculate sizes the
// per-period tables with this, so it must agree with the number of passes of its loop.
int PeriodCount(int hours, int minutes)
{
  if (hours < 1 || minutes < 1)
    return 0;
  return (60 * hours + minutes - 1) / minutes;
}

// Milliseconds since 1 January 1970 with no zone applied. A field out of range gives -1, and dates
// before 1970 come out negative as well; Calculate takes a negative start as invalid.
std::int64_t LocalMilliseconds(const SYSTEMTIME& t)
{
  if (t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 || t.wYear < 1601 || t.wHour > 23 ||
      t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999)
    return -1;
  // Days from 1970-01-01 of a proleptic Gregorian date.
  const int y = t.wYear - (t.wMonth <= 2 ? 1 : 0);
  // The year is counted from March, which puts the leap day at its end, and split into 400-year
  // blocks of 146097 days. For 1 January 1970, y is 1969, era 4, yoe 369, doy 306 and doe 135080,
  // so days is 584388 + 135080 - 719468 = 0.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int m = t.wMonth;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.wDay - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = std::int64_t{era} * 146097 + doe - 719468;
  return ((days * 24 + t.wHour) * 60 + t.wMinute) * 60000 + std::int64_t{t.wSecond} * 1000 + t.wMilliseconds;
}

// Links each machine's positions through previousIndex and nextIndex, rebuilds their flags, and
// returns how many count as moved. The positions must already be in time order, since neighbours
// are found by their order in the vector. The indices refer to this vector and lose their meaning
// once it is refilled or reordered.
int ClassifyPositions(std::vector<tDozerData>& positions, const std::vector<int>& machineIds,
                      std::int64_t gapLimitMs)
{
  using namespace dozerflag;
  int moved = 0;
  std::vector<int> list;
  for (const int id : machineIds) {
    list.clear();
    for (std::size_t k = 0; k < positions.size(); ++k)
      if (positions[k].machineId == id)
        list.push_back(static_cast<int>(k));
    // Every position of the machine first points to itself, so a machine with a single position
    // shows no elapsed time and no distance to later readers of the link.
    for (const int k : list)
      positions[static_cast<std::size_t>(k)].previousIndex = k;
    if (list.size() < 2)
      continue;
    tDozerData& first = positions[static_cast<std::size_t>(list[0])];
    // The blade bit is the one flag that survives from loading; the others are worked out anew.
    // The first position has no predecessor, so it can be neither moved nor swept.
    first.flags = (first.flags & kBladeRaised) | kRunStart | (first.delayId != 0 ? kDelay : 0);
    for (std::size_t n = 1; n < list.size(); ++n) {
      tDozerData& p = positions[static_cast<std::size_t>(list[n - 1])];
      tDozerData& c = positions[static_cast<std::size_t>(list[n])];
      c.previousIndex = list[n - 1];
      // The last position of a machine names itself as its next, so the index stays within the
      // vector.
      c.nextIndex = n + 1 < list.size() ? list[n + 1] : list[n];
      std::uint32_t f = c.flags & kBladeRaised;
      if (c.delayId != 0)
        f |= kDelay;
      if (((p.flags & kBladeRaised) != 0) != ((f & kBladeRaised) != 0))
        f |= kStateChanged;
      // A previous position that is no valid place is measured from the current one.
      if ((p.statusBits & kPositionPlaceBits) == 0) {
        // Taking over the current place makes the distance 0, so the jump from an unknown place is
        // not counted as movement.
        p.easting = c.easting;
        p.northing = c.northing;
        p.elevation = c.elevation;
      }
      const double d = std::hypot(c.easting - p.easting, c.northing - p.northing);
      const std::int64_t dt = c.time - p.time;
      // A step exactly as long as the limit is still continuous; with 11000 ms, 11000 passes and
      // 11001 is a gap.
      f |= dt > gapLimitMs ? kGap : kContinuous;
      // The distance is horizontal only, so a change of height alone is not movement. The
      // threshold keeps small jitter in the coordinates of a standing machine from counting.
      if (d > 0.05 && (c.statusBits & kPositionValid) != 0)
        f |= kMoved;
      // The state starts from the blade bit and is inverted when a moving position follows a
      // change of that bit or a gap. For example, a bit that is clear now but was set before turns
      // the state true and gives kRunStart, kPush and kProduction; a bit that has just been set
      // turns it false and gives kPushVolumes, or kPush if a delay is recorded.
      bool state = (f & kBladeRaised) != 0;
      if (f & kMoved) {
        if (f & (kStateChanged | kGap)) {
          state = !state;
          if ((f & kBladeRaised) == 0)
            f |= kRunStart;
        }
        if (state)
          f |= kPush;
        else
          f |= (f & (kDelay | kNoTime)) ? kPush : kPushVolumes;
        // A moved position gets exactly one of these two. ApplyPosition reads kSwept to choose the
        // swept footprint, so ground between two positions that lie a gap apart is not swept.
        f |= (f & kContinuous) ? kSwept : kMoveAfterGap;
        ++moved;
      }
      if (state)
        f |= kProduction;
      // The blade bit is carried over in f, and the next pass reads it from here as the previous
      // state.
      c.flags = f;
    }
  }
  return moved;
}

// The interval is open at t0 and closed at t1, so a position on the border of two periods belongs
// to the earlier one and is not counted twice. A position exactly at the start of the run falls in
// no period. The records are copied, so flags set during a period do not reach the full list.
void SelectPeriodPositions(const std::vector<tDozerData>& all, std::int64_t t0, std::int64_t t1,
                           std::vector<tDozerData>& period)
{
  period.clear();
  for (const tDozerData& r : all)
    if (r.time > t0 && r.time <= t1)
      period.push_back(r);
}

// Scales the dozers' shares so that, for each period and kind of volume, they add up to the change
// of the grid. If two dozers have cuts of 30 and 10 but the grid changed by 20, the factor is 20 /
// 40 and they become 15 and 5.
void NormaliseDozerVolumes(CDozerPushGrid& grid, int gridIndex, const std::vector<CDozerData*>& dozers)
{
  const CalcDataTable& periods = grid.PeriodRecords();
  for (int i = 0; i < periods.rowCount; ++i) {
    const tCalcData& change = *GridCellAt(periods, i, 1);
    // The sums are complete before any cell is scaled, because the cells are changed in place and
    // a running sum would mix old and new values.
    double sums[4] = {};
    for (CDozerData* dozer : dozers) {
      const tCalcData& r = dozer->Cell(i, gridIndex);
      sums[0] += r.cutPivotSide;
      sums[1] += r.cutOtherSide;
      sums[2] += r.fillPivotSide;
      sums[3] += r.fillOtherSide;
    }
    const double changes[4] = {change.cutPivotSide, change.cutOtherSide, change.fillPivotSide,
                               change.fillOtherSide};
    for (CDozerData* dozer : dozers) {
      tCalcData& r = dozer->Cell(i, gridIndex);
      double* volumes[4] = {&r.cutPivotSide, &r.cutOtherSide, &r.fillPivotSide, &r.fillOtherSide};
      // A kind with a zero sum is left as it is, which also avoids a division by zero.
      for (int kind = 0; kind < 4; ++kind)
        if (sums[kind] != 0.0)
          *volumes[kind] *= changes[kind] / sums[kind];
    }
  }
}

// Replaces an earlier end stamp rather than adding a second, so repeated runs on a result do not
// lengthen its name. "Pit_5_2024_01_31_06_00" loses its last five runs and keeps "Pit_5" before
// the new stamp.
CString ResultName(const CString& gridName, const SYSTEMTIME& end)
{
  std::wstring base(gridName.GetString());
  // Strip one earlier stamp: five runs of digits, each led by an underscore, at the end.
  std::size_t at = base.size();
  int runs = 0;
  // Walks backwards one run at a time. The test for digits == 0 comes before the look at the
  // character in front, which would otherwise read before the start of the string.
  while (runs < 5) {
    std::size_t digits = at;
    while (digits > 0 && std::iswdigit(base[digits - 1]))
      --digits;
    if (digits == at || digits == 0 || base[digits - 1] != L'_')
      break;
    at = digits - 1;
    ++runs;
  }
  // With fewer than five runs nothing is cut, so an ordinary name such as "Bench_12_3" keeps its
  // numbers.
  if (runs == 5)
    base.resize(at);
  CString name(base.c_str());
  name.AppendFormat(L"_%04d_%02d_%02d_%02d_%02d", end.wYear, end.wMonth, end.wDay, end.wHour, end.wMinute);
  return name;
}

namespace {

// A grid's name, read from the project, as one component of a path in the work directory: no
// separator, drive or other character a file name cannot hold, and no "." or ".." naming the
// folder or its parent; an ordinary name stays as it is.
CString GridFileName(const CString& gridName)
{
  // The characters no file name holds on either system, fixed here rather than read from the
  // string table, which a program without the desktop's resources lacks.
  constexpr std::wstring_view kUnsafe = L"\\/:*?\"<>|";
  // Each bad character is replaced one for one, so "North/South" becomes "North_South". Two names
  // that differ only in such characters end up as the same file name.
  CString name = gridName;
  for (int i = 0; i < name.GetLength(); ++i)
    if (kUnsafe.find(name[i]) != std::wstring_view::npos)
      name.SetAt(i, L'_');
  if (name == L"." || name == L"..")
    name.Replace(L'.', L'_');
  return name;
}

} // namespace

// Builds the text of the folder, ending in a separator so that callers can append a file name
// directly: "C:\Work" with grid "Pit" gives "C:\Work\Pit\". It does not touch the disk; callers
// create the grid's folder themselves.
CString ResultsFolder(const CString& workDirectory, const CString* gridName)
{
  // Separators added match the folder's own: '/' for a path of this system, '\\' otherwise.
  const wchar_t separator = !workDirectory.IsEmpty() && workDirectory[0] == L'/' ? L'/' : L'\\';
  CString folder = workDirectory;
  const wchar_t last = folder.IsEmpty() ? 0 : folder[folder.GetLength() - 1];
  if (last != L'\\' && last != L'/')
    folder += separator;
  if (gridName) {
    folder += GridFileName(*gridName);
    folder += separator;
  }
  return folder;
}

} // namespace dozerproduction

using namespace dozerproduction;

// --- CInterestedViews ---

void CInterestedViews::AddView(HWND hWnd)
{
  // 0xFFFF is the broadcast handle: sending to it would reach every top-level window of the system
  // and block on each.
  if (!hWnd || reinterpret_cast<std::uintptr_t>(hWnd) == 0xFFFF)
    return;
  std::lock_guard lock(m_lock);
  // A window is held once, so registering it again neither doubles its messages nor resets its
  // list of changed cells.
  for (const ViewInfo& v : m_views)
    if (v.hWnd == hWnd)
      return;
  ViewInfo info;
  info.hWnd = hWnd;
  m_views.push_back(std::move(info));
}

void CInterestedViews::RemoveView(HWND hWnd)
{
  std::lock_guard lock(m_lock);
  std::erase_if(m_views, [hWnd](const ViewInfo& v) { return v.hWnd == hWnd; });
}

// Sends are synchronous: the caller waits until each window has handled the message. This matters
// to the worker, because a window thread that waits for it must keep answering sent messages, as
// CancelAndWait does.
void CInterestedViews::NotifyViews(UINT message, WPARAM wParam)
{
  // The handles are copied and the lock released before sending. A handler may call
  // FindChangedCells or ClearNotified on another thread, and these need the same lock, so holding
  // it here would deadlock.
  std::vector<HWND> handles;
  {
    std::lock_guard lock(m_lock);
    for (ViewInfo& v : m_views) {
      handles.push_back(v.hWnd);
      v.notified = true;
    }
  }
  for (HWND h : handles)
    ::SendMessageW(h, message, wParam, 0);
}

// Moves the changed cells of the grid into a separate list for each view, so one view can empty
// its own without taking cells from the others. The grid gives its cells up even when no view is
// registered. The result says whether there were changes, not whether anyone received them.
bool CInterestedViews::PushChangedCells(CDozerPushGrid& grid)
{
  const std::vector<std::pair<int, int>> cells = grid.TakeChangedCells();
  if (cells.empty())
    return false;
  std::lock_guard lock(m_lock);
  for (ViewInfo& v : m_views) {
    if (!v.changed)
      v.changed = std::make_unique<CGridCellDirtyList>();
    // The list has a lock of its own because a view works on it after FindChangedCells has
    // released m_lock. The order is m_lock first, then the list's lock; taking them the other way
    // round could deadlock.
    CSingleLock listLock(&v.changed->m_lock, TRUE);
    for (const auto& [i, j] : cells)
      v.changed->m_cells.Add(CGridCellDirty{&grid, i, j});
  }
  return true;
}

// Returns null for an unregistered window or one that has had no changes yet. The list still
// belongs to the view's entry: it keeps its address when other views are added, but is gone after
// RemoveView.
CGridCellDirtyList* CInterestedViews::FindChangedCells(HWND hWnd)
{
  std::lock_guard lock(m_lock);
  for (ViewInfo& v : m_views)
    if (v.hWnd == hWnd)
      return v.changed.get();
  return nullptr;
}

void CInterestedViews::ClearNotified(HWND hWnd)
{
  std::lock_guard lock(m_lock);
  for (ViewInfo& v : m_views)
    if (v.hWnd == hWnd)
      v.notified = false;
  // The time is stamped even when the window is not registered.
  m_lastCaughtUp = ::GetTickCount();
}

bool CInterestedViews::IsNotified(HWND hWnd)
{
  std::lock_guard lock(m_lock);
  for (const ViewInfo& v : m_views)
    if (v.hWnd == hWnd)
      return v.notified;
  return false;
}

int CInterestedViews::Count()
{
  std::lock_guard lock(m_lock);
  return static_cast<int>(m_views.size());
}

// --- CDozerProduction ---

void CDozerProduction::DeleteArrayObjects(CDozerPushGridArray& grids)
{
  grids.DeleteAll();
}

void CDozerProduction::DeleteArrayObjects(CDozerDataArray& dozers)
{
  dozers.DeleteAll();
}

CDozerProduction::CDozerProduction()
{
  m_allPositions.reserve(1024);
  m_periodPositions.reserve(256);
  // The pause goes through a replaceable function, so slow motion and HoldTheEnd can be run
  // without really sleeping.
  m_pauseFor = [](int ms) { ::Sleep(static_cast<DWORD>(ms)); };
  m_colours.Load();
  // A test of the running program slows the run down to watch it and stop it part-way:
  // VELMORA_PRODUCTION_SLOW_MOTION_MS shows every position and pauses that long after each.
  if (const auto pause = qelv_util::EnvironmentNumber("VELMORA_PRODUCTION_SLOW_MOTION_MS", 1, 60000)) {
    m_showPositions = true;
    m_slowMotion = true;
    m_pause = static_cast<int>(*pause);
  }
  if (const char* hold = std::getenv("VELMORA_PRODUCTION_HOLD_END"))
    m_holdEndFile = hold;
}

CDozerProduction::~CDozerProduction()
{
  // The worker uses the members of this object, so it must have ended before any of them is
  // destroyed.
  CancelAndWait();
  delete m_pProgressBar;
}

CString CDozerProduction::ResultsFolderText()
{
  std::lock_guard lock(m_textLock);
  return m_resultsFolder;
}

CString CDozerProduction::Status()
{
  std::lock_guard lock(m_textLock);
  return m_status;
}

void CDozerProduction::SetResultsFolder(const CString& folder)
{
  std::lock_guard lock(m_textLock);
  m_resultsFolder = folder;
}

// A document's project takes precedence; m_pProject serves a run that has no document.
CQJ3File* CDozerProduction::Project() const
{
  return m_pDocument ? m_pDocument->Project() : m_pProject;
}

// Makes a push grid from each project grid of this name. The check for duplicates looks at grids
// added by earlier calls. True does not mean that a grid was added: a name the project lacks adds
// nothing, and Calculate then reports that there is no grid to process.
bool CDozerProduction::AddProductionGrid(const CString& name, CQJ3File& project, const CQueryAction& query)
{
  if (name.IsEmpty())
    return false;
  for (CDozerPushGrid* grid : m_pushGrids)
    if (grid->Name() == name) {
      CString text;
      text.Format(L"Production Grid '%s' already exists", name.GetString());
      AfxMessageBox(text, MB_ICONERROR);
      return false;
    }
  for (std::uint16_t g = 0; g < project.NumberOfGrids(); ++g) {
    CGeoZGrid* source = project.Grid(g);
    if (!source || source->Name() != name)
      continue;
    CDozerPushGrid* push = CDozerPushGrid::CreateFromGrid(*source, nullptr);
    if (!push)
      continue;
    push->SetSwellPercentage(query.m_swellFactor);
    push->SetType(geogrid_DozerProductivity);
    m_pushGrids.push_back(push);
  }
  return true;
}

void CDozerProduction::SetStatus(const CString& text, int total)
{
  {
    // The inner block ends the lock before the views are notified, since a handler that asks for
    // Status needs the same lock.
    std::lock_guard lock(m_textLock);
    m_status = text;
    m_progressLabel = text;
  }
  m_progressTotal = total;
  // With -1 in both, the first SetStep of the new phase differs from the stored values and is
  // reported, even at 0 percent.
  m_progressStep = -1;
  m_progressPercent = -1;
  m_views.NotifyViews(ProgressUpdatedMessage(), 0);
}

// Views hear of a step only when the whole percentage changes. With 5000 rows, steps 1 to 49 give
// 0 percent and send one message between them, and step 50 sends the next. This matters because
// each message makes the worker wait.
void CDozerProduction::SetStep(int step)
{
  if (step == m_progressStep)
    return;
  m_progressStep = step;
  // Widened before multiplying by 100, so a large row count cannot overflow. A total of zero
  // counts as 0 percent.
  const int percent = m_progressTotal > 0 ? static_cast<int>(std::int64_t{step} * 100 / m_progressTotal) : 0;
  if (percent != m_progressPercent.exchange(percent))
    m_views.NotifyViews(ProgressUpdatedMessage(), 0);
}

void CDozerProduction::UpdateProgressBar()
{
  if (!m_pProgressBar)
    return;
  const CString label = Status();
  // The text is set only when it differs, which spares needless redrawing; the -1 that marks a
  // fresh phase is shown as 0.
  if (m_pProgressBar->Label() != label)
    m_pProgressBar->SetText(label);
  m_pProgressBar->SetPos(std::max(0, m_progressPercent.load()));
}

void CDozerProduction::DeleteProgressBar()
{
  delete m_pProgressBar;
  m_pProgressBar = nullptr;
}

// An id matches either the database id or the number in the dimensions, and the first dozer that
// fits is returned. Null means that no dozer of the run fits; callers skip such a position.
CDozerData* CDozerProduction::FindDozer(int machineId) const
{
  for (CDozerData* d : m_dozers)
    if (d->Current().machineId == machineId || d->Dimensions().number == machineId)
      return d;
  return nullptr;
}

// Rebuilds the dozers of the run in the order of the ids. False means that the user declined
// default dimensions or that a virtual machine could not be made; dozers made before that stay in
// the list until the next call clears it.
bool CDozerProduction::CreateDozers(const std::vector<int>& machineIds, double rehandleTolerance)
{
  m_dozers.DeleteAll();
  const CAppSettings* settings = m_pSettings;
  if (!settings)
    if (CMyVelmoraApp* app = GetTheApp())
      settings = app->Settings();
  for (const int id : machineIds) {
    auto dozer = std::make_unique<CDozerData>(id);
    dozer->Current().machineId = id;
    dozer->Previous().machineId = id;
    // With no settings at all the dimensions cannot be looked up, so the user is asked for each
    // dozer just as when the lookup fails.
    if (!settings || !dozer->LoadDimensions(rehandleTolerance, *settings)) {
      CString text;
      text.Format(L"No dimension info for dozer database id %d.\nAssuming default dimensions. Do you wish to "
                  L"proceed?",
                  id);
      if (AfxMessageBox(text, MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    }
    std::unique_ptr<CMachine> machine = CreateDozerMachine(*dozer);
    if (!machine)
      return false;
    dozer->SetVirtualMachine(std::move(machine));
    // Ownership passes to the array here; until then an early return frees the dozer by itself.
    m_dozers.push_back(dozer.release());
  }
  return true;
}

std::unique_ptr<CMachine> CDozerProduction::CreateDozerMachine(const CDozerData& dozer)
{
  XMLMachine header;
  header.Type = CMiningDozer::StaticIdentifier();
  header.Name = dozer.Dimensions().description;
  std::unique_ptr<CVirtualMachine> machine(CMachineFactory::Instance()->CreateVirtualMachine(header));
  if (!machine)
    return nullptr;
  // The blade of the wrapped machine: the one the virtual machine draws and answers design
  // questions with (its own base part keeps a stand-in implement nothing reads).
  if (CImplement* blade = machine->Machine()->Implement()) {
    // Dimensions hold half the width, while the implement takes the full one.
    blade->SetWidth(2.0 * dozer.HalfWidth());
    blade->ChangeSensorOffset(2.0, 0.0, dozer.HalfWidth());
  }
  return machine;
}

namespace {

constexpr double kUnixEpochDate = 25569.0;  // 1 January 1970 as an automation date
constexpr double kEarliestDate = -657435.0; // the earliest automation date

// Local milliseconds as UTC and back, through the system's conversion at the zone's offset on
// that date (summer time or not, as it was then; unconverted when it fails).
std::int64_t LocalToUtc(std::int64_t local)
{
  // A FILETIME counts units of 100 nanoseconds from 1601, so milliseconds are multiplied by 10000
  // and moved by the distance between the two epochs. The way back subtracts first and then
  // divides.
  const ULONGLONG ticks = static_cast<ULONGLONG>(local) * 10000 + platform::kFileTimeUnixEpoch;
  FILETIME in{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, out{};
  SYSTEMTIME wall{}, utc{};
  if (!::FileTimeToSystemTime(&in, &wall) || !::TzSpecificLocalTimeToSystemTime(nullptr, &wall, &utc) ||
      !::SystemTimeToFileTime(&utc, &out))
    return local;
  const ULONGLONG u = (ULONGLONG{out.dwHighDateTime} << 32) | out.dwLowDateTime;
  return static_cast<std::int64_t>((u - platform::kFileTimeUnixEpoch) / 10000);
}

std::int64_t UtcToLocal(std::int64_t utc)
{
  // Times before 1970 are passed through unchanged. A row without a date arrives here as a large
  // negative number and keeps it.
  if (utc < 0)
    return utc;
  const ULONGLONG ticks = static_cast<ULONGLONG>(utc) * 10000 + platform::kFileTimeUnixEpoch;
  FILETIME in{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, out{};
  SYSTEMTIME universal{}, wall{};
  if (!::FileTimeToSystemTime(&in, &universal) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &wall) || !::SystemTimeToFileTime(&wall, &out))
    return utc;
  const ULONGLONG u = (ULONGLONG{out.dwHighDateTime} << 32) | out.dwLowDateTime;
  return static_cast<std::int64_t>((u - platform::kFileTimeUnixEpoch) / 10000);
}

double MillisecondsToDate(std::int64_t ms)
{
  // An automation date counts days with the time as a fraction: 43200000 ms is half a day and
  // gives 25569.5.
  return static_cast<double>(ms) / 86400000.0 + kUnixEpochDate;
}

std::int64_t DateToMilliseconds(double date)
{
  // Rounded, not truncated: a fraction of a day is seldom exact in a double, and truncation could
  // lose a millisecond.
  return static_cast<std::int64_t>(std::llround((date - kUnixEpochDate) * 86400000.0));
}

// A failed database call: its HRESULT.
struct CThrowHR {
  HRESULT hr;
};

// Turns a missing COM interface into the same exception as a failed call, so that
// LoadMachinePositions has one way out for both.
void Check(bool present)
{
  if (!present)
    throw CThrowHR{E_POINTER};
}

// The value as a double; `none` for a value that is no number (a NULL included).
double AsDouble(const _variant_t& v, double none = 0.0)
{
  _variant_t d;
  return SUCCEEDED(::VariantChangeType(&d, &v, 0, VT_R8)) ? d.dblVal : none;
}

// A coordinate: NaN for a value that is no number, so that the row, which names no place, is not
// taken as a position at 0.
double AsCoordinate(const _variant_t& v)
{
  return AsDouble(v, std::numeric_limits<double>::quiet_NaN());
}

// NULL and values that are no number become 0, which ClassifyPositions reads as no delay when it
// is the delay id.
std::int32_t AsInt(const _variant_t& v)
{
  _variant_t d;
  return SUCCEEDED(::VariantChangeType(&d, &v, 0, VT_I4)) ? d.lVal : 0;
}

} // namespace

// Fills m_allPositions for the run and creates a dozer for each machine found. Start and end are
// local milliseconds. False covers a failed query, an empty result and a failure to create the
// dozers, and ends the run.
bool CDozerProduction::LoadMachinePositions(const CQueryAction& query, std::int64_t start, std::int64_t end)
{
  m_allPositions.clear();
  m_allPositions.reserve(1024);
  // A position source replaces everything below, so it must itself deliver the positions in time
  // order and create the dozers.
  if (m_positionSource)
    return m_positionSource(*this, query, start, end);
  std::vector<int> machineIds;
  bool complete = false;
  {
    // The block ends the life of the database objects before CreateDozers, which may wait on a
    // message box.
    CAdoQueryObjects ado;
    try {
      // The inner try turns COM errors into CThrowHR, so the outer catch handles both kinds and a
      // failure at any stage leaves complete false.
      try {
        Check(ado.connection && ado.command && ado.recordset);
        ado.connection->Open(_bstr_t(BuildProductionConnectionString(query).GetString()), L"", L"", -1);
        ado.command->PutCommandText(L"spGetMachinePositions");
        ado.command->PutCommandType(adCmdStoredProc);
        ParametersPtr parameters = ado.command->GetParameters();
        Check(static_cast<bool>(parameters));
        parameters->Append(
            ado.command->CreateParameter(L"machineid", adInteger, adParamInput, 4, _variant_t(0L)));
        parameters->Append(
            ado.command->CreateParameter(L"startdate", adDBTimeStamp, adParamInput, 8,
                                         _variant_t(MillisecondsToDate(LocalToUtc(start)), VT_DATE)));
        parameters->Append(
            ado.command->CreateParameter(L"enddate", adDBTimeStamp, adParamInput, 8,
                                         _variant_t(MillisecondsToDate(LocalToUtc(end)), VT_DATE)));
        ado.command->PutRefActiveConnection(ado.connection);
        // A static cursor on the client side knows its row count, which the progress total needs;
        // other cursor kinds may report -1.
        ado.recordset->PutCursorLocation(adUseClient);
        ado.recordset->Open(_variant_t(static_cast<IDispatch*>(ado.command.GetInterfacePtr())), vtMissing,
                            adOpenStatic, adLockBatchOptimistic, adCmdStoredProc);
        const LONG count = ado.recordset->GetRecordCount();
        if (count > 0) {
          SetStatus(L"Loading Trajectory Data", count);
          ado.recordset->MoveFirst();
          // A cancel stops between rows and still counts as complete, but the period loop of
          // Calculate then does not run, so a partial load is not computed.
          for (int row = 0; !ado.recordset->GetadoEOF() && !m_cancel; ++row) {
            SetStep(row + 1);
            FieldsPtr fields = ado.recordset->GetFields();
            Check(static_cast<bool>(fields));
            auto column = [&](long c) { return fields->GetItem(_variant_t(c))->GetValue(); };
            tDozerData r;
            r.machineId = AsInt(column(0));
            const _variant_t when = column(1);
            // A value that is no date becomes the earliest one. Its time is negative, and as a run
            // starts at 0 or later, SelectPeriodPositions never picks it.
            const double date = when.vt == VT_DATE ? when.date : kEarliestDate;
            r.time = UtcToLocal(DateToMilliseconds(date));
            r.easting = r.loadedEasting = AsCoordinate(column(2));
            r.northing = r.loadedNorthing = AsCoordinate(column(3));
            r.elevation = r.loadedElevation = AsCoordinate(column(4));
            const _variant_t state = column(5);
            // The column may arrive as a boolean or as a number; other values count as off through
            // AsInt.
            const bool on = state.vt == VT_BOOL ? state.boolVal != VARIANT_FALSE : AsInt(state) != 0;
            r.flags = on ? dozerflag::kBladeRaised : 0;
            r.statusBits = on ? kPositionStateBit : 0;
            r.state = on ? 1 : 0;
            // Every row of the query is a recorded, valid position of its machine.
            r.statusBits |= kPositionValid;
            r.roll = AsDouble(column(6));
            r.pitch = AsDouble(column(7));
            r.heading = AsDouble(column(9));
            r.delayId = AsInt(column(10));
            r.activityId = AsInt(column(11));
            r.operatorId = AsInt(column(12));
            (void)column(13);
            // Rows without a full place are dropped, and a machine is listed only with its first
            // usable row, so no dozer is made for a machine that has no positions.
            if (std::isfinite(r.easting) && std::isfinite(r.northing) && std::isfinite(r.elevation)) {
              m_allPositions.push_back(r);
              if (std::find(machineIds.begin(), machineIds.end(), r.machineId) == machineIds.end())
                machineIds.push_back(r.machineId);
            }
            ado.recordset->MoveNext();
          }
        }
        complete = true;
      } catch (const _com_error& error) {
        throw CThrowHR{error.Error()};
      }
    } catch (const CThrowHR&) {
      complete = false;
    }
  }
  if (!complete || m_allPositions.empty())
    return false;
  // The per-machine links and the time differences depend on this order. Rows with the same time
  // and machine keep the order of the query.
  std::stable_sort(m_allPositions.begin(), m_allPositions.end(),
                   [](const tDozerData& a, const tDozerData& b) {
                     return a.time != b.time ? a.time < b.time : a.machineId < b.machineId;
                   });
  return CreateDozers(machineIds, query.m_rehandleTolerance);
}

int CDozerProduction::ClassifyPositions(const CMineInfo& mine)
{
  std::vector<int> ids;
  for (CDozerData* d : m_dozers)
    ids.push_back(d->Current().machineId);
  return dozerproduction::ClassifyPositions(m_periodPositions, ids, GapLimitMs(mine.m_timeLapse));
}

// A continuous move is applied along the swept footprint; standing still or moving after a gap
// uses just the body at the current place. Dozer.Current must already hold the classified
// position, and the body footprint must be up to date.
void CDozerProduction::ApplyPosition(CDozerData& dozer, int period)
{
  const bool swept = (dozer.Current().flags & dozerflag::kSwept) != 0;
  if (swept)
    dozer.UpdateSweptFootprint();
  for (std::size_t j = 0; j < m_pushGrids.size(); ++j) {
    CDozerPushGrid& grid = *m_pushGrids[j];
    const bool touches = swept ? dozer.SweptFootprintTouches(grid) : dozer.BodyFootprintTouches(grid);
    if (!touches)
      continue;
    // Set on the dozer's own copy; ProcessPeriod writes it back to the period list.
    dozer.Current().flags |= dozerflag::kTouched;
    dozer.ApplyToPushGrid(grid, period, swept, static_cast<int>(j));
    if (m_views.PushChangedCells(grid))
      m_views.NotifyViews(LumbrakdMessage(), 0);
  }
}

// Runs one period: opens it on all grids, applies the positions in time order, then adds the
// dozers' shares and closes it. A cancel leaves before the closing steps, so the period stays
// open.
void CDozerProduction::ProcessPeriod(int period)
{
  for (CDozerPushGrid* grid : m_pushGrids)
    grid->StartPeriod();
  for (std::size_t n = 0; n < m_periodPositions.size(); ++n) {
    if (m_cancel)
      break;
    tDozerData& k = m_periodPositions[n];
    m_currentTime = k.time;
    // The cast turns a negative index into a huge one, so a single comparison catches both ends.
    // Such a position then serves as its own predecessor, with no distance or time.
    const std::size_t pi = static_cast<std::size_t>(k.previousIndex);
    const tDozerData p = pi < m_periodPositions.size() ? m_periodPositions[pi] : k;
    CDozerData* dozer = FindDozer(k.machineId);
    if (!dozer)
      continue;
    // Both positions are set before the footprints are worked out.
    dozer->Current() = k;
    dozer->Previous() = p;
    dozer->UpdateBodyFootprint();
    ApplyPosition(*dozer, period);
    const double dx = k.easting - p.easting, dy = k.northing - p.northing, dz = k.elevation - p.elevation;
    // Positions less than 2.0 from their predecessor, measured in three dimensions, are not
    // announced, which limits the number of sends and pauses.
    if (m_showPositions && std::sqrt(dx * dx + dy * dy + dz * dz) >= 2.0) {
      m_views.NotifyViews(PositionUpdatedMessage(), 0);
      if (m_slowMotion && m_pause > 0 && m_pauseFor)
        m_pauseFor(m_pause);
    }
    // Brings kTouched back into the list; without it AccumulateDozerTimes would see no pushing.
    k = dozer->Current();
  }
  if (m_cancel)
    return;
  for (std::size_t j = 0; j < m_pushGrids.size(); ++j) {
    for (CDozerData* dozer : m_dozers)
      m_pushGrids[j]->AddDozerPeriod(period, dozer->Cell(period, static_cast<int>(j)));
    m_pushGrids[j]->ClosePeriod(period);
  }
}

// Puts the time since the previous position into one category per position. It relies on kTouched
// and so must follow ProcessPeriod. Touching a grid comes before a gap: a moved position that
// touched counts as pushing even after one. With a limit of 11000, an untouched move of 4000 ms is
// travel and adds distance, while one of 20000 ms goes to movingAfterGapMs and adds none.
void CDozerProduction::AccumulateDozerTimes()
{
  using namespace dozerflag;
  for (const tDozerData& k : m_periodPositions) {
    CDozerData* dozer = FindDozer(k.machineId);
    if (!dozer || (k.flags & kProcessed))
      continue;
    const std::size_t pi = static_cast<std::size_t>(k.previousIndex);
    const tDozerData& p = pi < m_periodPositions.size() ? m_periodPositions[pi] : k;
    const std::int64_t dt = k.time - p.time;
    const bool touched = (k.flags & kTouched) != 0, moved = (k.flags & kMoved) != 0;
    if (touched && moved)
      dozer->pushingMovingMs += dt;
    else if (touched)
      dozer->pushingStationaryMs += dt;
    else if (moved && (k.flags & kGap))
      dozer->movingAfterGapMs += dt;
    else if (moved) {
      dozer->travellingMs += dt;
      const double dx = k.easting - p.easting, dy = k.northing - p.northing, dz = k.elevation - p.elevation;
      dozer->travelledDistance += std::sqrt(dx * dx + dy * dy + dz * dz);
    } else
      dozer->stationaryMs += dt;
  }
}

void CDozerProduction::WriteProductionGrids(const CQueryAction& query)
{
  for (CDozerPushGrid* grid : m_pushGrids) {
    const CString name = grid->Name();
    const CString folder =
        ResultsFolder(query.m_workDirectory, query.m_useGridNameAsDirectory ? &name : nullptr);
    // The result is not checked, since the folder often exists already; a folder that really is
    // missing shows up when Write fails.
    if (query.m_useGridNameAsDirectory)
      ::CreateDirectoryW(folder, nullptr);
    const CString result = ResultName(name, query.m_endTime);
    // Must be set before the grids go into the project, where the copy takes this name.
    grid->SetResultName(result);
    const CString path = folder + GridFileName(result) + L".gd3";
    // A failed file is reported and the loop goes on, so the other grids are still written.
    if (!grid->Write(path, 1024)) {
      CString text;
      text.Format(L"Unable to create Grid File: %s", path.GetString());
      AfxMessageBox(text, MB_ICONERROR);
    }
  }
}

// With replace, the contents of each project grid of the same name are overwritten; otherwise a
// copy is added under the result name. Without a project nothing happens.
void CDozerProduction::AddGridsToProject(bool replace)
{
  CQJ3File* project = Project();
  if (!project)
    return;
  for (CDozerPushGrid* push : m_pushGrids) {
    if (replace) {
      for (std::uint16_t g = 0; g < project->NumberOfGrids(); ++g) {
        CGeoZGrid* grid = project->Grid(g);
        if (!grid || grid->Name() != push->Name())
          continue;
        // The assignment brings the push grid's productivity type with it, so the type of the
        // project's grid is kept and put back.
        const geogrid_GridType kind = grid->GetType();
        *grid = *push;
        grid->SetType(kind);
      }
    } else {
      const CString result = push->ResultName();
      // Earlier results of the same name go first, so a repeated run replaces its grid. Counting
      // down keeps the unvisited indices valid after a removal, and g is an int because an
      // unsigned index would never drop below 0.
      for (int g = project->NumberOfGrids() - 1; g >= 0; --g) {
        CGeoZGrid* grid = project->Grid(static_cast<std::uint16_t>(g));
        if (grid && grid->Name() == result)
          project->RemoveGrid(static_cast<std::uint16_t>(g));
      }
      auto* copy = new CGeoZGrid(*push);
      copy->SetName(result);
      project->AddSurface(geosurf_Grid, copy, 0xFFFF, 256, 0, 0, nullptr);
    }
    project->SetModifiedFlag(TRUE);
    if (m_pDocument)
      m_pDocument->SetModifiedFlag(TRUE);
  }
}

// Runs the whole calculation and returns true once it has reached its end, even when cancelled;
// false means that it stopped before the first period. It may be called directly or by the worker,
// and the difference decides who takes the results into the project.
bool CDozerProduction::Calculate(CQueryAction& query, const CMineInfo& mine)
{
  if (m_pushGrids.empty()) {
    AfxMessageBox(L"No Grid to process", MB_ICONERROR);
    return false;
  }
  m_views.NotifyViews(LumbrakdMessage(), 1);
  // The start is in milliseconds, the interval in minutes and the length in hours. 12 hours at 50
  // minutes gives N = 15, with the last period cut to 20 minutes.
  const std::int64_t S = LocalMilliseconds(query.m_startTime);
  const std::int64_t P = std::int64_t{query.m_timeInterval} * 60000;
  const std::int64_t E = S + std::int64_t{query.m_timeLength} * 60 * 60000;
  const int N = PeriodCount(query.m_timeLength, query.m_timeInterval);
  if (S < 0 || N < 1)
    return false; // no valid start or no period: nothing to replay
  if (query.m_dataSource == CQueryAction::kTrajectoryFile) {
    AfxMessageBox(L"Unable to load binary machine position data", MB_ICONERROR);
    return false;
  }
  if (query.m_dataSource == CQueryAction::kPositionLogs) {
    AfxMessageBox(L"Unable to load data from Machine Position Logs", MB_ICONERROR);
    return false;
  }
  if (!LoadMachinePositions(query, S, E))
    return false;

  SetStatus(L"Calculating Volumes", N);
  // Grids and dozers get room for N periods before the loop, which uses its index without a
  // further check.
  for (CDozerPushGrid* grid : m_pushGrids)
    grid->PrepareRun(N);
  for (CDozerData* dozer : m_dozers)
    dozer->ResetCalcData(static_cast<int>(m_pushGrids.size()), N);

  int index = 0;
  for (std::int64_t t0 = S; t0 < E && !m_cancel; t0 += P, ++index) {
    // Cuts the last period at the end of the run when the interval does not divide the length
    // evenly.
    const std::int64_t t1 = std::min(t0 + P, E);
    SelectPeriodPositions(m_allPositions, t0, t1, m_periodPositions);
    // A period in which no machine moved is skipped altogether: its grids are not opened or
    // closed, and no times are added.
    if (ClassifyPositions(mine) > 0) {
      ProcessPeriod(index);
      AccumulateDozerTimes();
    }
    m_periodPositions.clear();
    SetStep(index + 1);
  }
  HoldTheEnd();

  // The report workbook takes the activities of the run from the database before the positions go.
  const bool database = query.m_dataSource == CQueryAction::kDatabase;
  auto report = std::make_unique<ProductionReport>();
  if (query.m_createReports && database)
    report->LoadDatabaseActivities(m_dozers, m_allPositions, query, mine);
  for (std::size_t j = 0; j < m_pushGrids.size(); ++j) {
    m_pushGrids[j]->ComputeTotals();
    m_allPositions.clear();
    m_periodPositions.clear();
    NormaliseDozerVolumes(*m_pushGrids[j], static_cast<int>(j), m_dozers);
  }
  m_views.NotifyViews(LumbrakdMessage(), 0);

  // Read once, so that a stop arriving during the closing steps cannot have some of them treat the
  // run as complete and others as cancelled.
  const bool cancelled = m_cancel;
  // Only a run that went through its window moves the next query on to its end: a stopped one
  // leaves hours it never computed, which the next query must take again.
  if (query.m_updateStartDate && !cancelled)
    query.SaveStartTime();
  if (!cancelled) {
    // The report covers all grids but has one place, so with folders per grid it goes into that of
    // the first.
    const CString first = m_pushGrids.front()->Name();
    const CString folder =
        ResultsFolder(query.m_workDirectory, query.m_useGridNameAsDirectory ? &first : nullptr);
    if (query.m_useGridNameAsDirectory)
      ::CreateDirectoryW(folder, nullptr);
    SetResultsFolder(folder);
    if (query.m_createReports) {
      const SYSTEMTIME& t = query.m_endTime;
      CString name;
      name.Format(L"Report_Ending_%04d_%02d_%02d_%02d_%02d_%02d.xls", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
      // The report replaces an earlier one of the period only when every sheet is written: a
      // step that fails abandons the workbook, which keeps the earlier report and says so.
      if (report->Open(folder + name, L"Dozer_Template.xls")) {
        // The steps are chained, so the first failure skips the rest and leads to Abandon.
        bool written = report->PrepareSheets(m_pushGrids, m_dozers) &&
                       report->WriteGridSheets(m_pushGrids, query) &&
                       report->WriteDozerSheets(m_pushGrids, m_dozers, query);
        if (written)
          written = database ? report->CreateActivitySheets() && report->WriteActivitySheets(query, mine)
                             : report->DeleteActivitiesSheet();
        if (!written)
          report->Abandon();
      }
    }
  }
  report.reset();
  if (!cancelled) {
    // Writing comes first because it sets the result names that AddGridsToProject uses. The
    // pending flag is set last, since another thread may take the results as soon as it sees it,
    // and needs m_replaceStartModel by then.
    WriteProductionGrids(query);
    m_replaceStartModel = query.m_updateStartModel;
    m_resultsPending = true;
    // A run on the calling thread with no view listening takes its grids into the project before
    // it says it is finished. The worker never does: the window thread reads the project
    // meanwhile, and takes the grids as it reaps the ended worker.
    if (m_views.Count() == 0 && !OnWorker())
      TakeResultsIntoProject();
  }
  // Set before the views are told, so a handler that asks ReapFinishedWorker learns that the run
  // is over.
  m_finished = true;
  // The views take the grids into the project on the window thread as they hear the end (this
  // thread waits in the send); a view that went meanwhile leaves them to the reaping.
  m_views.NotifyViews(CompletedMessage(), cancelled ? 0 : 1);
  // Does nothing if a view took the results during the send, as the pending flag is then already
  // cleared.
  if (!OnWorker())
    TakeResultsIntoProject();
  return true;
}

void CDozerProduction::HoldTheEnd()
{
  if (m_holdEndFile.empty() || !m_pauseFor)
    return;
  // Bounded, so that a test that never lets the run end leaves no worker behind for long.
  constexpr int kLookMs = 20, kMostMs = 120000;
  // With an error code, exists does not throw; a failed look counts as no file, and the wait goes
  // on until its limit of 6000 looks.
  std::error_code error;
  for (int waited = 0; waited < kMostMs && !m_cancel && !std::filesystem::exists(m_holdEndFile, error);
       waited += kLookMs)
    m_pauseFor(kLookMs);
}

// The exchange tests and clears the flag in one step, so when a view, the reaping and the run
// itself all try, only one adds the grids.
bool CDozerProduction::TakeResultsIntoProject()
{
  if (!m_resultsPending.exchange(false))
    return false;
  AddGridsToProject(m_replaceStartModel);
  return true;
}

// --- The worker ---

namespace {

// Carries the three pointers to the new thread. Query and mine are borrowed: whoever starts the
// run must keep them alive until the worker has ended.
struct WorkerArgument {
  CDozerProduction* production;
  CQueryAction* query;
  CMineInfo* mine;
};

} // namespace

UINT CDozerProduction::WorkerEntry(LPVOID argument)
{
  // Takes over the argument, so it is freed on every way out.
  std::unique_ptr<WorkerArgument> run(static_cast<WorkerArgument*>(argument));
  if (run->production->m_workerStarting)
    run->production->m_workerStarting();
  // COM is set up per thread, and the database objects are created on this one.
  if (::CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK)
    return 0;
  const bool result = run->production->Calculate(*run->query, *run->mine);
  ::CoUninitialize();
  return result ? 1 : 0;
}

// Returns false when an argument is missing, a worker is still held or the thread cannot be made.
// A worker that has ended but was not reaped counts as held, so ReapFinishedWorker has to run
// between two calculations.
bool CDozerProduction::StartCalculation(CQueryAction* query, CMineInfo* mine)
{
  if (!query || !mine)
    return false;
  std::lock_guard lock(m_lock);
  if (m_pWorker)
    return false;
  // The worker makes the dozers' virtual machines: the factory is made here, on the window
  // thread, so the worker never races another thread making it.
  CMachineFactory::Instance();
  // The last run's stop is cleared here, before the worker exists: Stop is offered from now on,
  // and a stop given before the worker reaches its run must stop that run.
  m_cancel = false;
  m_finished = false;
  m_colours.Load();
  SetResultsFolder(L"Not Completed");
  if (!m_pProgressBar)
    m_pProgressBar = new CProgressBar(L"Dozer Production", 45, 100);
  UpdateProgressBar();
  auto* argument = new WorkerArgument{this, query, mine};
  // Created suspended so that automatic deletion can be turned off and m_pWorker set before it
  // runs. Otherwise a short run could delete its own thread object, and OnWorker could give a
  // wrong answer.
  CWinThread* worker =
      AfxBeginThread(&CDozerProduction::WorkerEntry, argument, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!worker) {
    // No thread took over the argument, so it is freed here, and the finished flag is put back.
    delete argument;
    m_finished = true;
    return false;
  }
  worker->m_bAutoDelete = FALSE;
  worker->SetThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
  m_pWorker = worker;
  worker->ResumeThread();
  return true;
}

bool CDozerProduction::OnWorker() const
{
  // Set before the worker is resumed and cleared only once it has ended.
  return m_pWorker && m_pWorker->m_nThreadID == ::GetCurrentThreadId();
}

// Tells whether a run is still going, and with reap set also clears away a worker that has ended.
// It does not block, so it can be called repeatedly from the window thread.
bool CDozerProduction::ReapFinishedWorker(bool reap)
{
  if (reap && m_pWorker) {
    DWORD code = STILL_ACTIVE;
    // WorkerEntry ends with 0 or 1, so its exit code cannot be mistaken for STILL_ACTIVE, which is
    // 259.
    if (::GetExitCodeThread(m_pWorker->m_hThread, &code) && code != STILL_ACTIVE) {
      ::WaitForSingleObject(m_pWorker->m_hThread, INFINITE); // ended: returns at once
      delete m_pWorker;
      m_pWorker = nullptr;
      // The grids of a run no view took: into the project here, on the window thread, as an undo
      // step of their own, as the views make them, so that Undo or Redo of another change does
      // not take them out again.
      if (TakeResultsIntoProject() && m_pDocument)
        m_pDocument->PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
    }
  }
  return m_pWorker && !m_finished;
}

// Stops the run and returns only when the thread has gone. Cancelling is a request: the worker
// sees it between rows, positions or periods, so the wait lasts until it reaches such a point.
void CDozerProduction::CancelAndWait()
{
  if (!m_pWorker)
    return;
  m_cancel = true;
  // The worker may be inside a synchronous send to a window of this thread: handle sent
  // messages while waiting, so that it can always reach its end.
  const HANDLE thread = m_pWorker->m_hThread;
  for (;;) {
    // Wakes for the end of the thread or for a sent message. A failed wait also leaves the loop,
    // which would otherwise spin forever.
    const DWORD woke = ::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED)
      break;
    // Peeking delivers waiting sent messages to their windows as a side effect; posted messages
    // stay in the queue for the normal message loop.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  // Automatic deletion was turned off at the start, so the thread object is deleted here, after
  // the wait on its handle.
  delete m_pWorker;
  m_pWorker = nullptr;
  // A run that had finished before the stop keeps its grids, which no view took.
  TakeResultsIntoProject();
}

// CDozerProduction works out how much material a fleet of dozers moved over a time range: it
// replays the machines' recorded positions period by period over the production grids, lets each
// blade cut and fill them, and ends with per-period and total cut and fill per grid and per dozer,
// dozer working times, one GD3 grid file per production grid and the result grids in the
// project. The calculation runs on a worker thread; the project's plan views follow it through
// five registered window messages, sent synchronously, and redraw only the cells that changed.
//
// The steps of the calculation that need no thread (classification, periods, normalisation,
// result names) are free functions here so that they can be checked on plain records.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/production/DozerData.h"
#include "velmora/production/DozerProductionColors.h"
#include "velmora/production/GridCellDirty.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDozerPushGrid;
class CMineInfo;
class CProgressBar;
class CQJ3Doc;
class CQJ3File;
class CQueryAction;
class CWinThread;
class CAppSettings;

// Motion flags the classification sets besides those of the blade model.
namespace dozerflag {
inline constexpr std::uint32_t kStateChanged = 0x4; // exactly one of this and the previous is 0x2
inline constexpr std::uint32_t kGap = 0x10;         // the step from the previous exceeds the gap limit
inline constexpr std::uint32_t kMoveAfterGap = 0x400;
} // namespace dozerflag

// A status bit of a position: it is a valid position, so the motion test may count it as moved.
inline constexpr std::uint32_t kPositionValid = 0x80000;
// Any of these on the previous position keeps its own place for the distance.
inline constexpr std::uint32_t kPositionPlaceBits = 0xE0000;
// The state column of a loaded position was true.
inline constexpr std::uint32_t kPositionStateBit = 0x8000;

namespace dozerproduction {

// The five messages, registered by name once per process.
UINT CancelledMessage();
UINT CompletedMessage();
UINT ProgressUpdatedMessage();
UINT LumbrakdMessage();
UINT PositionUpdatedMessage();

// The gap limit: the mine's time lapse (seconds) in milliseconds when above 0, else 11000 ms.
std::int64_t GapLimitMs(int timeLapseSeconds);
// The number of periods of a run of `hours` with periods of `minutes`: the last may be shorter.
// 0 for a period length or a run length below 1.
int PeriodCount(int hours, int minutes);
// A SYSTEMTIME as milliseconds since 1970 in the same (local) clock; -1 for no valid date.
std::int64_t LocalMilliseconds(const SYSTEMTIME& time);

// Classifies the positions of one period (in time order) for every machine id listed, setting
// the motion flags, previous and next indexes; returns the number of moved positions.
int ClassifyPositions(std::vector<tDozerData>& positions, const std::vector<int>& machineIds,
                      std::int64_t gapLimitMs);

// Every loaded position with t0 < time <= t1, in order.
void SelectPeriodPositions(const std::vector<tDozerData>& all, std::int64_t t0, std::int64_t t1,
                           std::vector<tDozerData>& period);

// Shares each period's change of grid `gridIndex` among the dozers in proportion to what each
// blade did: every dozer volume of a kind is scaled by the grid's change of that kind over the
// dozers' sum of it; a kind whose sum is 0 is left as it is.
void NormaliseDozerVolumes(CDozerPushGrid& grid, int gridIndex, const std::vector<CDozerData*>& dozers);

// The result name of a grid: the grid's name without an earlier run's stamp (five runs of
// digits, each led by an underscore) followed by `end` as "_%Y_%m_%d_%H_%M".
CString ResultName(const CString& gridName, const SYSTEMTIME& end);

// The work directory with a trailing separator, plus `gridName` (as one folder name of its own) and
// a separator when given; the separators added are '/' for a folder of this system ("/..."), else
// backslashes.
CString ResultsFolder(const CString& workDirectory, const CString* gridName);

} // namespace dozerproduction

// An array of owned pointers: its destructor deletes every element.
template <class T> class COwnedPointerArray : public std::vector<T*> {
public:
  COwnedPointerArray() = default;
  COwnedPointerArray(const COwnedPointerArray&) = delete;
  COwnedPointerArray& operator=(const COwnedPointerArray&) = delete;
  ~COwnedPointerArray() { DeleteAll(); }
  void DeleteAll()
  {
    for (T* item : *this)
      delete item;
    this->clear();
  }
};
using CDozerPushGridArray = COwnedPointerArray<CDozerPushGrid>;
using CDozerDataArray = COwnedPointerArray<CDozerData>;

// The windows told of a production's progress and changes, with each one's pending cells.
class CInterestedViews {
public:
  struct ViewInfo {
    HWND hWnd = nullptr;
    bool notified = false;
    std::unique_ptr<CGridCellDirtyList> changed;
  };

  explicit CInterestedViews(CDozerPushGridArray* grids = nullptr) : m_grids(grids) {}
  CInterestedViews(const CInterestedViews&) = delete;
  CInterestedViews& operator=(const CInterestedViews&) = delete;

  // Ignores 0 and 0xFFFF and a handle already listed.
  void AddView(HWND hWnd);
  void RemoveView(HWND hWnd);
  // Sends `message` (wparam, lparam 0) to every view, in list order, outside the lock.
  void NotifyViews(UINT message, WPARAM wParam);
  // Hands the grid's changed cells to every view's list; false when it had none.
  bool PushChangedCells(CDozerPushGrid& grid);
  CGridCellDirtyList* FindChangedCells(HWND hWnd);
  void ClearNotified(HWND hWnd);
  bool IsNotified(HWND hWnd);
  DWORD LastCaughtUp() const { return m_lastCaughtUp.load(); }
  int Count();

private:
  CDozerPushGridArray* m_grids;
  std::mutex m_lock;
  std::vector<ViewInfo> m_views;
  std::atomic<DWORD> m_lastCaughtUp{0};
};

class CDozerProduction {
public:
  CDozerProduction();
  virtual ~CDozerProduction();
  CDozerProduction(const CDozerProduction&) = delete;
  CDozerProduction& operator=(const CDozerProduction&) = delete;

  // Defined where the elements' types are complete.
  static void DeleteArrayObjects(CDozerPushGridArray& grids);
  static void DeleteArrayObjects(CDozerDataArray& dozers);

  // Push grids made from every project grid of the name; false for an empty or taken name.
  bool AddProductionGrid(const CString& name, CQJ3File& project, const CQueryAction& query);
  // Starts the worker over the query and the mine settings (both alive until it ends); false
  // when a worker object still exists.
  bool StartCalculation(CQueryAction* query, CMineInfo* mine);
  // With `reap`, deletes a worker whose thread has ended and takes the grids its run left into the
  // project, an undo step of the document's; true while a worker runs unfinished.
  bool ReapFinishedWorker(bool reap);
  // Sets cancel, then waits for the worker while handling the messages it sends this thread; the
  // grids of a run that had finished go into the project.
  void CancelAndWait();
  void UpdateProgressBar();
  // Deletes the progress bar (its pane shows "Ready" again); the next start makes a new one. The
  // plan view does so when the run completes.
  void DeleteProgressBar();

  // The calculation, on the calling thread; the worker runs it. True when it ran to its end. A
  // stop (m_cancel) already set stops it; StartCalculation clears the last run's.
  bool Calculate(CQueryAction& query, const CMineInfo& mine);
  // Puts a finished run's grids into the project, once (nothing when none wait); true when it
  // did. The views that hear the run's end call it on the window thread, which reads the project
  // meanwhile, and so does the reaping of the ended worker; a run on the calling thread does so
  // itself when no view listens.
  bool TakeResultsIntoProject();

  // --- Steps of the calculation ---
  // Waits, after the last position, until the hold file of a watching test exists (or the run is
  // cancelled); returns at once when no hold is set.
  void HoldTheEnd();
  // Loads the positions of [start, end] (local milliseconds) and creates their dozers: through
  // the position source when one is set, else from the site database.
  bool LoadMachinePositions(const CQueryAction& query, std::int64_t start, std::int64_t end);
  using PositionSource =
      std::function<bool(CDozerProduction&, const CQueryAction&, std::int64_t start, std::int64_t end)>;
  PositionSource m_positionSource;
  // One dozer per machine id, with its dimensions from the settings; false when one has none
  // and the user declines the defaults.
  bool CreateDozers(const std::vector<int>& machineIds, double rehandleTolerance);
  // The dozer's virtual machine: a mining dozer named by its dimension record, its blade as wide
  // as the dozer's and its sensor 2 m above the blade's right end; null when none can be made.
  static std::unique_ptr<CMachine> CreateDozerMachine(const CDozerData& dozer);
  int ClassifyPositions(const CMineInfo& mine);
  void ProcessPeriod(int period);
  void AccumulateDozerTimes();
  void WriteProductionGrids(const CQueryAction& query);
  void AddGridsToProject(bool replace);
  void SetStatus(const CString& text, int total);
  void SetStep(int step);

  // --- State read and written by the document, the views and the results dialog ---
  CDozerProductionColors m_colours;
  CDozerPushGridArray m_pushGrids;
  CDozerDataArray m_dozers;
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_finished{true};
  // A finished run's grids wait for the project, to replace the start model's or as new ones.
  std::atomic<bool> m_resultsPending{false};
  bool m_replaceStartModel = false;
  std::atomic<std::int64_t> m_currentTime{0};
  CQJ3Doc* m_pDocument = nullptr;
  CQJ3File* m_pProject = nullptr; // the project the results go to when there is no document
  CInterestedViews m_views{&m_pushGrids};
  std::vector<tDozerData> m_allPositions;
  std::vector<tDozerData> m_periodPositions;
  bool m_slowMotion = false;
  int m_pause = 10;
  // Whether every position that moved 2 m or more is shown (PositionUpdated sent).
  bool m_showPositions = false;
  // The slow motion's pause of the worker (milliseconds): a sleep, replaced by tests.
  std::function<void(int)> m_pauseFor;
  // Called by the worker as it starts, before its run begins (a test holds it there); empty: none.
  std::function<void()> m_workerStarting;
  // A test of the running program that watches the run's last positions holds its end until this
  // file exists (VELMORA_PRODUCTION_HOLD_END); empty: no hold.
  std::string m_holdEndFile;
  // The settings the dozers' dimensions come from (the application's when null).
  const CAppSettings* m_pSettings = nullptr;

  CString ResultsFolderText();
  CString Status();
  int ProgressPercent() const { return m_progressPercent.load(); }
  CProgressBar* ProgressBar() const { return m_pProgressBar; }
  CWinThread* Worker() const { return m_pWorker; }

protected:
  CQJ3File* Project() const;
  void SetResultsFolder(const CString& folder);

private:
  static UINT WorkerEntry(LPVOID argument);
  // Whether the calling thread is the worker's.
  bool OnWorker() const;
  void ApplyPosition(CDozerData& dozer, int period);
  CDozerData* FindDozer(int machineId) const;

  std::mutex m_lock;     // the start of the worker
  std::mutex m_textLock; // the status and the results folder, read by the UI thread
  CWinThread* m_pWorker = nullptr;
  CString m_status;
  CString m_progressLabel;
  int m_progressTotal = 0;
  int m_progressStep = -1;
  std::atomic<int> m_progressPercent{-1};
  CProgressBar* m_pProgressBar = nullptr;
  CString m_resultsFolder;
};

// CAutoTopoSurvey: records the ground a working machine passes over as survey points (or as the
// vertices of one polyline) in the site's design file, without operator action. The machine hands
// it every valid position event (DoSurvey, on the machine's event thread): the survey takes a shot
// (the machine's topo points with the time, the navigation details and the codes) and appends it
// to the active one of two buffers; a storage thread filters the shots (by distance, elevation
// change or time) and writes the kept ones, so the event thread never waits for the file.
//
// Threads and locks: s_topoLock (one re-entrant lock for every survey of the process) guards the
// run state, the buffers and the storage thread pointer against DoSurvey, Stop, Pause, Resume and
// the setters that change a running survey's inputs. The storage thread does not take it: it reads
// only the inactive buffer, which nobody else touches while the thread exists, and works under the
// design file's own lock, inside which m_filterLock guards the filter state (last position, next
// time, first shot pending) that Start also sets. Lock order: s_topoLock, then the design file,
// then m_filterLock. At most one storage thread exists per survey; it is a joined thread (never
// auto-deleted): Stop waits for it.
#pragma once

#include "dovrel/implement/NavigationDetails.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CMachine;
class CQJ3File;
class CWinThread;

enum AutoTopoSurveyType : std::int32_t {
  TopoSurveyNone = 0,
  TopoSurveyPoints = 1,
  TopoSurveyPolyline = 2,
};

enum AutoTopoSurveyMode : std::int32_t {
  TopoModeNone = 0,
  TopoModeDistance = 1,
  TopoModeElevation = 2,
  TopoModeTime = 3,
};

// One shot: the machine's topo points at one moment and what is written with them.
struct TopoItem {
  std::uint64_t time = 0; // ms since 1970
  std::vector<CGeoPoint> points;
  std::uint32_t flags = 0;
  CString description;
  std::uint16_t layer = 0;
  CString extendedCodeFormat;
  std::vector<CString> extendedCodes;
  CNavigationDetails navigationDetails;
};

// Told of every point the survey stores, and of the end of a run. No implementation lies in this
// system; a field application may supply one.
class ICutSheetLogging {
public:
  virtual void LogTopoPoint(const TopoItem& shot, CString pointName, CString layerName) = 0;
  virtual void EndTopoLog() = 0;

protected:
  ~ICutSheetLogging() = default;
};

class CAutoTopoSurvey {
public:
  // The layer value meaning that no layer is configured.
  static constexpr int kNoLayer = 0xFFFF;
  // Shots waiting in the active buffer beyond this are dropped.
  static constexpr std::size_t kMaxWaitingShots = 100;
  // Flags of every stored point, and the sensor and code bits added to them.
  static constexpr std::uint32_t kTopoFlags = 0x80009;
  static constexpr std::uint32_t kTotalStationFlag = 0x20000;
  static constexpr std::uint32_t kGnssFlag = 0x10000;
  static constexpr std::uint32_t kExtendedCodesFlag = 0x200;
  static constexpr std::uint32_t kCodeFormatFlag = 0x400;
  // Flag of a deleted point, which the filters pass over.
  static constexpr std::uint32_t kDeletedFlag = 0x20;
  // The source code written with every automatic topo point.
  static constexpr std::uint8_t kAutoTopoSource = 6;
  // How long a storage thread stays after its batch, so shots arriving meanwhile collect.
  static constexpr DWORD kDefaultStoreLingerMs = 1000;

  CAutoTopoSurvey();
  virtual ~CAutoTopoSurvey();
  // One survey belongs to one machine; it is never copied.
  CAutoTopoSurvey(const CAutoTopoSurvey&) = delete;
  CAutoTopoSurvey& operator=(const CAutoTopoSurvey&) = delete;

  bool Start();
  void Stop();
  void Pause();
  void Resume();
  bool IsRunning() const { return m_runState.load() == kRunning; }
  bool IsActive() const { return m_runState.load() != kStopped; }
  bool IsPaused() const { return m_runState.load() == kPaused; }

  void SetSurvey(AutoTopoSurveyType type, AutoTopoSurveyMode mode);
  void SetSurveyType(AutoTopoSurveyType type) { m_type.store(type); }
  AutoTopoSurveyType GetSurveyType() const { return m_type.load(); }
  void SetSurveyMode(AutoTopoSurveyMode mode) { m_mode.store(mode); }
  void SetPositionCheck(bool on);
  void SetCheckAllPoints(bool on) { m_checkAllPoints.store(on); }
  void SetNamePoints(bool on) { m_namePoints.store(on); }
  void SetMinimunDistance(double metres) { m_minimumDistance.store(metres); }
  void SetMinimumElevation(double metres) { m_minimumElevation.store(metres); }
  void SetElevationOffset(double metres);
  void SetInterval(std::uint32_t seconds) { m_interval.store(seconds); }
  void SetPointsDescription(const CString& description);
  const CString& GetPointsDescription() const { return m_pointsDescription; }
  void SetExtendedCodeFormat(const CString& format);
  void SetExtendedCodes(std::vector<CString>* codes);
  void SetLayer(int layer);
  int GetLayer() const { return m_layer.load(); }
  void SetPolyline(int polyline) { m_polyline.store(polyline); }
  void SetSite(CQJ3File* site);
  void SetCSLogInstance(ICutSheetLogging* logger);
  std::uint32_t GetNumStoredTopoPoints() const { return m_storedCount.load(); }

  bool TakeShot(TopoItem& item);
  void Survey(TopoItem& item, bool force);

  // Seams of the time filter and the storage thread: the clock of the shot times (ms since 1970;
  // the system clock by default) and how long a storage thread stays after its batch (INFINITE
  // keeps it until Stop or EndStoreLinger). Set before the survey starts.
  void SetClock(std::function<std::uint64_t()> now);
  void SetStoreLinger(DWORD milliseconds) { m_storeLingerMs.store(milliseconds); }
  // Ends the stay of the storage thread that exists now (a test hands over its batch this way).
  void EndStoreLinger();
  // Shots waiting in the active buffer, and whether a storage thread is still running.
  std::size_t WaitingShots() const;
  bool StoreThreadRunning() const;

private:
  friend class CMachine;
  enum RunState : std::int32_t { kStopped = 0, kRunning = 1, kPaused = 2 };

  void SetMachine(CMachine* machine);
  void DoSurvey();
  void Store(const TopoItem& item);
  bool StartKeepingCount(bool keepCount);
  void JoinStoreThread();
  static UINT StoreThreadProc(LPVOID survey);
  static int AutoTopoFilter(std::uint32_t point, void* survey);

  // Filters (storage thread, under the design file's lock and m_filterLock).
  bool SurveyPointsByDistance(const geo_nee& p);
  bool SurveyPointsByElevation(const geo_nee& p);
  bool SurveyPointsByTime(std::uint64_t now);
  bool SurveyPolylineByDistance(const geo_nee& p);
  std::uint16_t Layer() const { return static_cast<std::uint16_t>(m_layer.load()); }
  std::uint16_t Polyline() const { return static_cast<std::uint16_t>(m_polyline.load()); }

  static CCriticalSection s_topoLock;

  CMachine* m_machine = nullptr;
  std::atomic<AutoTopoSurveyType> m_type{TopoSurveyNone};
  std::atomic<AutoTopoSurveyMode> m_mode{TopoModeNone};
  bool m_positionCheck = true; // under s_topoLock
  CString m_checkText;         // under s_topoLock
  std::atomic<bool> m_checkAllPoints{false};
  std::atomic<double> m_minimumDistance{1.0};
  std::atomic<double> m_minimumElevation{0.1};
  double m_elevationOffset = 0.0; // under s_topoLock
  std::uint64_t m_nextTime = 0;   // under m_filterLock
  std::atomic<std::uint32_t> m_interval{1000};
  geo_nee m_lastPosition{0.0, 0.0, 0.0}; // under m_filterLock
  std::atomic<int> m_polyline{0};
  std::atomic<bool> m_namePoints{true};
  CString m_pointsDescription; // under s_topoLock
  std::atomic<int> m_layer{0};
  CString m_extendedCodeFormat;         // under s_topoLock
  std::vector<CString> m_extendedCodes; // under s_topoLock
  CQJ3File* m_site = nullptr;           // changed only while stopped, under s_topoLock
  std::atomic<ICutSheetLogging*> m_logger{nullptr};
  std::atomic<std::uint32_t> m_storedCount{0};
  std::atomic<std::int32_t> m_runState{kStopped};
  bool m_firstShotPending = false;     // under m_filterLock
  CWinThread* m_storeThread = nullptr; // under s_topoLock
  std::vector<TopoItem> m_buffers[2];  // the active one under s_topoLock
  int m_activeBuffer = 0;              // under s_topoLock

  std::mutex m_filterLock;
  std::function<std::uint64_t()> m_now;
  std::atomic<DWORD> m_storeLingerMs{kDefaultStoreLingerMs};
  HANDLE m_lingerEnd = nullptr; // manual reset: set by Stop and EndStoreLinger
};

// QueryObject: the parameters and the run of one host query. The host's pages fill the
// connection, the selection and the period; a plug-in derives from it, adds its own parameters
// and overrides the hooks through which the host hands it the recorded machine states of a run.
//
// Run order: Execute starts the run on the object's run thread (which enters COM) and returns;
// the thread connects the query library to the site, calls OnExecute_Init once; for each
// selected machine OnExecute_PreServerExecute, OnExecute_PreProcessResults, OnExecute_ProcessResult
// per result in time order, OnExecute_PostProcessResults; then OnExecute_Done once, also after a
// cancelled or failed run. Hooks of one object never overlap, and pages touch the object only
// while no run is going (WaitForRun). Every override ends by calling the host's version.
#pragma once

#include "nimbrel/Records.h"
#include "platform/base/String.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Nimbrel {
class cTarvelloServer;
class cTarvelloQuery;
} // namespace Nimbrel

namespace nimq_ext {

class MXMLElement;
class RunThread;

// Connection states (m_connectionState).
enum ConnectionState : int {
  kNotConnected = 0,
  kConnectedToServer = 1,
  kConnectedToDatabase = 2,
  kConnectedToSite = 3,
};

// Run states (m_runState).
enum RunState : int {
  kRunIdle = 0,
  kRunRunning = 1,
  kRunCancelled = 2, // cancelled by the user
};

// One closed area of the area filter, grid coordinates (easting, northing).
struct AreaPolygon {
  std::vector<Nimbrel::cCoordinate> vertices;
};

class QueryObject {
public:
  QueryObject();
  QueryObject(const QueryObject&) = delete;
  QueryObject& operator=(const QueryObject&) = delete;
  // Cancels and joins a run that is still going, then disconnects.
  virtual ~QueryObject();

  // The host's pages' values under `element` (connection without the password, selection,
  // period, filters); false when a required value is missing or unreadable.
  virtual bool Serialise(MXMLElement* element, bool load);
  virtual bool ConnectToServer();
  virtual bool ConnectToDatabase();
  virtual bool ConnectToSite();
  // Reads the selected site's catalogues (machines, operators, activities, delays, materials).
  virtual bool Configure();
  // Starts the run; false (with m_errorCode set) when it cannot start.
  virtual bool Execute();
  // Ends the run: from another thread it cancels the query (run state kRunCancelled); from a hook
  // on the run thread it ends the run after that hook without marking a user's cancel, so that the
  // plug-in's own error code stands.
  virtual bool Abort();
  virtual bool Disconnect();
  virtual CString TranslateErrorCode(unsigned code);
  virtual void OnExecute_Init();
  virtual void OnExecute_PreServerExecute(int machine);
  virtual void OnExecute_PreProcessResults(int machine);
  virtual void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                                       const Nimbrel::cQueryResult& result);
  virtual void OnExecute_PostProcessResults(int machine);
  virtual void OnExecute_Done();

  // ---- run control (host) ----
  bool IsRunning() const;
  // True when no run is going once this returns (at most `limit`).
  bool WaitForRun(std::chrono::milliseconds limit);
  // A user's cancel stays in m_runState (kRunCancelled) after the run, for the results page; the
  // wizard puts it back to idle before the next Execute (a plug-in refuses to run otherwise).
  // Nothing changes while a run goes.
  void ClearCancelledState();
  // Cancels a going run (as Abort from another thread does) and waits for its thread to end. A
  // subclass's destructor calls it first, so that no hook runs on a half-destroyed object; the
  // host's destructor does it again for subclasses that do not.
  void EndRun();
  // Results handed to the hooks in the current or last run, and the machine being read.
  std::uint64_t ResultsDelivered() const { return m_resultsDelivered.load(); }
  int CurrentMachine() const { return m_currentMachine.load(); }

  // For tests: called on the run thread with each machine's query before it runs (to give it a
  // source of machines of the test's own). Set only while no run goes.
  using QuerySetUp = std::function<void(Nimbrel::cTarvelloQuery&)>;
  void SetQuerySetUpForTests(QuerySetUp setUp) { m_querySetUp = std::move(setUp); }

  // ---- selection (host pages) ----
  // Selects the machines of the site's list (m_machines) with these ids, in this order, and
  // fills m_machineNames; ids the list does not hold are left out.
  void SelectMachines(const std::vector<std::uint32_t>& ids);

  // ---- connection (host pages) ----
  std::wstring m_serverAddress;
  int m_authType = 0; // Nimbrel::TV_AuthType
  std::wstring m_userName;
  std::wstring m_password; // kept in memory only: never saved, never logged
  std::wstring m_databaseName;
  std::uint32_t m_siteId = 0;
  std::wstring m_siteName;
  std::unique_ptr<Nimbrel::cTarvelloServer> m_server;

  // ---- the site's catalogues (Configure) ----
  std::vector<Nimbrel::cMachine> m_machines;
  std::vector<Nimbrel::cOperator> m_operators;
  std::vector<Nimbrel::cActivity> m_activities;
  std::vector<Nimbrel::cDelay> m_delays;
  std::vector<Nimbrel::cMaterial> m_materials;

  // ---- selection and filters (host pages) ----
  std::vector<Nimbrel::cMachine> m_selectedMachines;
  std::vector<std::wstring> m_machineNames; // of the selected machines, indexed by the hooks' int
  std::vector<std::uint32_t> m_selectedOperatorIds;
  std::vector<std::uint32_t> m_selectedActivityIds;
  std::vector<std::uint32_t> m_selectedDelayIds;
  std::vector<std::uint32_t> m_selectedMaterialIds;
  // Filter-flag pairs: bits that must be set and bits that must be clear, per word (first word:
  // the machine's status flags, second: its positioning flags).
  std::uint32_t m_requiredFlags[2] = {0, 0};
  std::uint32_t m_excludedFlags[2] = {0, 0};
  bool m_filterByArea = false;
  std::vector<AreaPolygon> m_areas;
  // The period, seconds since 1970-01-01 UTC; 0: not set.
  std::int64_t m_startTime = 0;
  std::int64_t m_endTime = 0;

  // ---- state ----
  int m_connectionState = kNotConnected;
  std::atomic<int> m_runState{kRunIdle};
  std::atomic<unsigned> m_errorCode{0};
  float m_elapsedTime = 0; // seconds, of the last run

private:
  friend class RunThread;
  // A loaded query's machine ids, chosen from the site's list once Configure has read it.
  void ApplyPendingMachineSelection();
  std::vector<std::uint32_t> m_pendingMachineIds;
  bool m_hasPendingMachines = false;
  QuerySetUp m_querySetUp;
  std::unique_ptr<RunThread> m_run;
  std::atomic<std::uint64_t> m_resultsDelivered{0};
  std::atomic<int> m_currentMachine{-1};
};

} // namespace nimq_ext

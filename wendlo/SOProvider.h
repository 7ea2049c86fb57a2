// CSOProvider: the worker behind one import. On a thread of its own it lets the parser plug-in
// loader read the outside file into interchange data, then converts the kinds of objects the
// user asked for into the target design project (layers, points, polylines, TIN surfaces, the
// profiles of its roads, the control points of a localization), and
// reports stages, progress, one summary line per step and the final result to the caller's
// callback. The thread belongs to the provider: Terminate and the destructor stop it and wait for
// it, so no report arrives after they return.
#pragma once

#include "orbisk/ieObjects/IEResult.h"
#include "platform/base/String.h"
#include "wendlo/ImportMessage.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CGeoRoad;
class CIEAlignment;
class CIECrossSectionSet;
class CIEData;
class CIEDataset;
class CIEHorizontalAlignment;
class IIEAlignmentPart;
class CIEVerticalAlignment;
class CIEParsersLoader;
class CQJ3File;
struct TIECommonDefinitions;
struct TIEJobOptions;

class CSOProvider {
public:
  // The available virtual memory in bytes (the system's figure by default).
  using MemoryQuery = std::function<std::uint64_t()>;
  // Below this the points step ends with -15.
  static constexpr std::uint64_t kMinimumFreeMemory = 1024 * 1024;

  // Into a design project, or into one road; nothing is owned, the callback may be null.
  CSOProvider(CQJ3File* file, TIEJobOptions* options, TIECommonDefinitions* definitions,
              CIEParsersLoader* loader, ImportCallback* callback);
  CSOProvider(CGeoRoad* road, TIEJobOptions* options, TIECommonDefinitions* definitions,
              CIEParsersLoader* loader, ImportCallback* callback);
  CSOProvider(const CSOProvider&) = delete;
  CSOProvider& operator=(const CSOProvider&) = delete;
  // Stops a running worker and waits for it (without a report).
  virtual ~CSOProvider();

  // Starts the worker thread; false (with kind 129, code 9 or 49) when it cannot start.
  bool Start();
  // A cancel request: during the conversion the remaining elements are left and kind 1 code 38
  // is reported (always before the worker's final messages; once the work is over a cancel
  // does nothing); during the read the stop request of this import's data is raised (never the
  // process-wide flag, which would stop every other import too) and the conversion will not
  // start.
  void Cancel();
  // Stops a running worker: raises the cancel and its data's stop request, waits for the thread
  // to end and reports kind 64.
  void Terminate();
  bool IsRunning() const { return m_running.load(); }
  // 0 idle, 1 converting, 2 reading.
  int Stage() const { return m_stage.load(); }
  EIEResult ReadResult() const { return m_readResult; }
  // The polyline numbers the conversion created in the target file.
  const std::vector<std::uint16_t>& CreatedPolylines() const { return m_createdPolylines; }

  void SetMemoryQuery(MemoryQuery query) { m_memory = std::move(query); }

  // The worker's work, on the calling thread: read, convert, report. Public for the thread and
  // the tests.
  void Run();
  // The conversion of read data into the target; the overall result.
  EIEResult Convert(CIEData& data);

  // The step result rule: how the overall result takes a step's result.
  static EIEResult CombineResults(EIEResult overall, EIEResult step);
  // The final message code of an overall result.
  static std::uint32_t FinalMessageCode(EIEResult result);
  // The line that tells what the reader refused of the file and whether the file ended early;
  // empty when nothing was refused and the file was whole.
  static CString RefusalLine(int points, int faces, bool endedEarly);

private:
  void Report(std::uint32_t flags, std::uint32_t code, const CString& text = CString(), std::int32_t low = 0,
              std::int32_t high = 0, std::int32_t position = 0);
  void Progress(std::int32_t position);
  // One step's summary line (none, or kind 16 then an error line); a result of 17 with nothing
  // imported and the flag set becomes -1.
  void Summary(int count, const wchar_t* singular, const wchar_t* plural, EIEResult& result, bool showNothing);
  // Pumps the thread's pending messages; true when the conversion is to stop.
  bool PumpAndCheckCancel();
  // Raises the stop request of the data being read, if any.
  void RequestReadStop();
  bool Wants(int dataType) const;
  std::uint16_t LayerByName(const CString& name, std::uint8_t colorIndex);

  EIEResult ConvertLayers(CIEData& data);
  EIEResult ConvertPoints(CIEDataset& dataset);
  EIEResult ConvertLines(CIEDataset& dataset);
  EIEResult ConvertSurfaces(CIEDataset& dataset);
  EIEResult ConvertLocalization(CIEData& data);
  EIEResult ConvertVerticalAlignments(CIEData& data);

  // Alignment parts and roads (SOProviderRoads.cpp).
  // Horizontal alignments, profiles and cross-section sets, each kind when it is asked for.
  EIEResult ConvertAlignmentParts(CIEData& data);
  // One alignment-part step over the parts of a kind: its range, each part through `convert`
  // (true when the part was taken, with its index), the progress, a look at the cancel request
  // every tenth part and the summary line.
  EIEResult ConvertParts(CIEData& data, int partType, std::uint32_t code, const wchar_t* singular,
                         const wchar_t* plural, const std::function<bool(const IIEAlignmentPart&, int)>& convert);
  // A step without a target: its error line and -12.
  EIEResult NoTarget(const wchar_t* singular, const wchar_t* plural);
  EIEResult ConvertHorizontalAlignments(CIEData& data);
  EIEResult ConvertCrossSectionSets(CIEData& data);
  // The dataset's alignments: each a road of its own, or an irregular line of the first road.
  EIEResult ConvertRoads(CIEData& data, CIEDataset& dataset);
  // A named road for an alignment: in a project a new road added to it, else the target road
  // (once); null for an unnamed alignment or when no road can be had.
  CGeoRoad* RoadFor(const CString& name, double stationInterval);
  // The roads profiles, cross sections and irregular lines go to: the target road, else the roads
  // this import made for its alignments, else the project's roads; null past the end.
  CGeoRoad* RoadAt(int index) const;
  int NumberOfRoads() const;
  // The road a cross-section set goes to, named after the set.
  CGeoRoad* RoadForSet(const CString& name);
  // The point of beginning from a horizontal alignment: its start chainage and the position of
  // its start point, or of its first element's start.
  void SetPointOfBeginning(const CIEHorizontalAlignment& alignment, CGeoRoad& road);
  // The horizontal elements, in order, continuing from the road's end.
  void ConvertHorizontalElements(const CIEHorizontalAlignment& alignment, CGeoRoad& road);
  // A profile's long sections, or else its vertical elements.
  void ConvertProfile(const CIEVerticalAlignment& profile, CGeoRoad& road);
  // A cross-section set's cross sections as templates applied at their stations.
  void ConvertTemplates(CIEData& data, const CIECrossSectionSet& set, CGeoRoad& road);
  // An alignment as a 3D feature line of the road.
  void ConvertIrregularLine(const CIEAlignment& alignment, CGeoRoad& road);

  CQJ3File* m_pFile = nullptr;
  CGeoRoad* m_pRoad = nullptr;
  TIEJobOptions* m_pOptions;
  TIECommonDefinitions* m_pDefinitions;
  CIEParsersLoader* m_pLoader;
  ImportCallback* m_pCallback;
  EIEResult m_readResult = IER_NO_DATA;
  std::vector<std::uint16_t> m_createdPolylines;
  std::atomic<bool> m_cancel{false};
  std::atomic<int> m_stage{0};
  std::atomic<bool> m_running{false};
  // Held by Cancel while it looks at the stage and reports, and by the worker as it leaves its
  // work: a cancel's report either comes before the worker's final messages or not at all.
  std::mutex m_endLock;
  // The data being read, while it exists; a cancel from another thread raises its stop request.
  std::mutex m_dataLock;
  CIEData* m_pData = nullptr;
  std::thread m_worker;
  MemoryQuery m_memory;
  // The target road has been filled by an alignment (a road target takes one).
  bool m_targetRoadTaken = false;
  // The roads this import added to the project for its alignments, in order.
  std::vector<CGeoRoad*> m_createdRoads;
  // The name of the first road template of the last cross-section set, cut at "#".
  CString m_templateBaseName;
};

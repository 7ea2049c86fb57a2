// The dozer production's report workbook: a copy of the template workbook beside the program,
// filled through the spreadsheet application's automation interface by name with one sheet per
// production grid, one per dozer and, when the positions came from the production database, one
// activity sheet per dozer. The object owns the application, its workbook collection, the
// workbook and its worksheets for one calculation, and the dictionaries the database side fills.
//
// The analysis is handed in as plain arguments: its push grids and dozers in its own order,
// every position record of the run sorted by time, the query and the mine settings. All of it
// runs on the calculation's worker thread, one call at a time.
#pragma once

#include "platform/base/String.h"
#include "velmora/production/ProductionDatabase.h"

#include <cstdint>
#include <vector>

class CDozerData;
class CDozerPushGrid;
class CMineInfo;
class CQuantityUnits;
class CQueryAction;
struct IDispatch;
struct tDozerData;
struct tCalcData;

class ProductionReport {
public:
  // `units` gives the volume and distance units (null: the application's unit system).
  explicit ProductionReport(CQuantityUnits* units = nullptr);
  // Saves and closes the workbook and ends the application when they were opened; the saved
  // copy then replaces the report. A workbook that cannot be saved, or whose run was abandoned,
  // is deleted with "Unable to save Report File: <path>", and an earlier report stays as it was.
  ~ProductionReport();
  ProductionReport(const ProductionReport&) = delete;
  ProductionReport& operator=(const ProductionReport&) = delete;

  // Fills MachineNames from the dozers, the three lookup tables from the production database
  // (a failure keeps the rows read so far, silently) and MachineIntervals from the positions
  // over the query's period, joined by the mine's TimeInterval.
  void LoadDatabaseActivities(const std::vector<CDozerData*>& dozers,
                              const std::vector<tDozerData>& positions, const CQueryAction& query,
                              const CMineInfo& mine);
  // The dictionaries from already read tables (LoadDatabaseActivities without the database).
  void LoadActivities(const std::vector<CDozerData*>& dozers, const std::vector<tDozerData>& positions,
                      const CQueryAction& query, const CMineInfo& mine, ProductionLookupTables tables);

  // Copies the template (in the program's folder) to a temporary file beside `reportPath` and
  // opens it in the application; the copy becomes the report only when it is saved at the end.
  // False, with no message, when the copy fails or an earlier report at `reportPath` is
  // read-only; "Unable to start Excel" when the application cannot be made. An earlier report
  // stays as it was on every failure.
  bool Open(const CString& reportPath, const CString& templateName);
  // The run could not write its sheets: the workbook is closed unsaved at the end and the
  // report is not replaced.
  void Abandon() { m_abandoned = true; }
  // Copies and names the grid and dozer sheets.
  bool PrepareSheets(const std::vector<CDozerPushGrid*>& grids, const std::vector<CDozerData*>& dozers);
  bool WriteGridSheets(const std::vector<CDozerPushGrid*>& grids, const CQueryAction& query);
  bool WriteDozerSheets(const std::vector<CDozerPushGrid*>& grids, const std::vector<CDozerData*>& dozers,
                        const CQueryAction& query);
  // One activity sheet per entry of MachineNames, in ascending id order at the workbook's end.
  bool CreateActivitySheets();
  bool WriteActivitySheets(const CQueryAction& query, const CMineInfo& mine);
  // Deletes the "Activities" sheet without the application asking.
  bool DeleteActivitiesSheet();

  // The program's folder (with its trailing separator) the template is taken from; by default
  // the running program's. For tests.
  void SetProgramFolder(const CString& folder) { m_programFolder = folder; }
  // The ProgID the application is made from (by default the spreadsheet program's). For tests.
  void SetApplicationProgId(const CString& progId) { m_applicationProgId = progId; }

  // --- Texts and numbers of the sheets ---
  static CString VolumeUnitText(int volumeUnit);
  static CString DistanceUnitText(int distanceUnit);
  // N = (60 H + P - 1) / P periods of P minutes over H hours (0 for P below 1).
  static int PeriodCount(int intervalMinutes, int lengthHours);
  // Rounded by adding 0.5 and truncating toward zero.
  static double RoundValue(double value);

  ProductionNameMap MachineNames;
  MachineIntervalMap MachineIntervals;
  ProductionNameMap DelayNames;
  ProductionNameMap ActivityNames;
  ProductionNameMap OperatorNames;

private:
  // These throw on a failed automation call; the public steps catch it and return false.
  void WriteSheetHeader(const CQueryAction& query, IDispatch* sheet, int firstRow);
  // Period rows from `firstRow` on, then the totals a row further down.
  void WritePeriodRows(IDispatch* sheet, const std::vector<tCalcData>& records, int firstRow, bool pivot);
  // The text of column A of an activity sheet's span row.
  CString SpanName(const ActivityInterval& span) const;
  // Saves and closes the workbook, ends the application and releases every handle; then the
  // saved copy replaces the report, or goes.
  void Close();
  // Deletes the copy of the template, of a run that failed.
  void DropWorkCopy();
  void Release();

  CQuantityUnits* m_units = nullptr;
  CString m_programFolder;
  CString m_applicationProgId;
  CString m_reportPath; // the report the filled workbook replaces
  CString m_workPath;   // the copy of the template Open made beside it, filled and saved
  bool m_abandoned = false;
  IDispatch* m_application = nullptr;
  IDispatch* m_workbooks = nullptr;
  IDispatch* m_workbook = nullptr;
  IDispatch* m_worksheets = nullptr;
  int m_sheetCount = 0;
};

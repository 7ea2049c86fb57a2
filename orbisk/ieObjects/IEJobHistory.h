// The job history of total-station field data: the units, job information, backsight and
// occupied station in force when each raw record was measured, the raw records themselves
// (through their job-history part) and the tables of the file they were read from. The history
// owns every raw record and every context record; a raw record only points at its context.
#pragma once

#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/IEResult.h"
#include "orbisk/ieObjects/IEUnits.h"
#include "platform/brastel/QelvArray.h"

class CIECodesDataInterface;
class CIEDataDictionary;
class CIETSRawData;
class CIEXMLParser;

// The kind of raw record that carries a job-history part; -1 for a record made without one.
enum EIEJobHistoryDataType : int {
  eJHNone = -1,
  eJHResectionStation = 0,
  eJHStakeoutPoint = 1,
  eJHStakeoutLine = 2,
  eJHSurveyedPoint = 3,
};

// The units set in the field application.
class CIEJobHistoryUnits {
public:
  IE_DECLARE_ALLOCATION
  CIEJobHistoryUnits() = default;
  CIEJobHistoryUnits(const CIEJobHistoryUnits&) = default;
  CIEJobHistoryUnits& operator=(const CIEJobHistoryUnits&) = default;
  virtual ~CIEJobHistoryUnits() = default;

  void SetDistanceUnits(EDIST_UNITS units) { m_eDistance = units; }
  EDIST_UNITS GetDistanceUnits() const { return m_eDistance; }
  void SetAngleUnits(EANGLE_UNITS units) { m_eAngle = units; }
  EANGLE_UNITS GetAngleUnits() const { return m_eAngle; }
  void SetPressureUnits(EPRESSURE_UNITS units) { m_ePressure = units; }
  EPRESSURE_UNITS GetPressureUnits() const { return m_ePressure; }
  void SetTemperatureUnits(ETEMPERATURE_UNITS units) { m_eTemperature = units; }
  ETEMPERATURE_UNITS GetTemperatureUnits() const { return m_eTemperature; }

private:
  EDIST_UNITS m_eDistance = DIST_METERS;
  EANGLE_UNITS m_eAngle = ANGLE_DEGREES;
  EPRESSURE_UNITS m_ePressure = PRESSURE_MMHG;
  ETEMPERATURE_UNITS m_eTemperature = TEMPERATURE_CELSIUS;
};

// Job information and instrument parameters; the numbers are kept as the file writes them.
class CIECommonJobHistoryRecord {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  CIECommonJobHistoryRecord() = default;
  CIECommonJobHistoryRecord(const CIECommonJobHistoryRecord&) = default;
  CIECommonJobHistoryRecord& operator=(const CIECommonJobHistoryRecord&) = default;
  virtual ~CIECommonJobHistoryRecord() = default;

  void SetJobName(const Text& name) { m_sJobName = name; }
  const Text& GetJobName() const { return m_sJobName; }
  void SetApplicationName(const Text& name) { m_sApplicationName = name; }
  const Text& GetApplicationName() const { return m_sApplicationName; }
  void SetVersionName(const Text& name) { m_sVersionName = name; }
  const Text& GetVersionName() const { return m_sVersionName; }
  void SetSurveyorName(const Text& name) { m_sSurveyorName = name; }
  const Text& GetSurveyorName() const { return m_sSurveyorName; }
  void SetTemperature(double value) { m_dTemperature = value; }
  double GetTemperature() const { return m_dTemperature; }
  void SetPressure(double value) { m_dPressure = value; }
  double GetPressure() const { return m_dPressure; }
  void SetInstrHeight(double value) { m_dInstrHeight = value; }
  double GetInstrHeight() const { return m_dInstrHeight; }

private:
  Text m_sJobName;
  Text m_sApplicationName;
  Text m_sVersionName;
  Text m_sSurveyorName;
  double m_dTemperature = 0.0;
  double m_dPressure = 0.0;
  double m_dInstrHeight = 0.0;
};

// The backsight in force: its station and the calculated and measured angles (decimal degrees).
class CIEBackSightJobHistoryRecord {
public:
  IE_DECLARE_ALLOCATION
  CIEBackSightJobHistoryRecord() = default;
  CIEBackSightJobHistoryRecord(const CIEBackSightJobHistoryRecord&) = default;
  CIEBackSightJobHistoryRecord& operator=(const CIEBackSightJobHistoryRecord&) = default;
  virtual ~CIEBackSightJobHistoryRecord() = default;

  void SetBSStation(const CIEStation& station) { m_Station = station; }
  const CIEStation& GetBSStation() const { return m_Station; }
  void SetBSAngleCalc(double angle) { m_dAngleCalc = angle; }
  double GetBSAngleCalc() const { return m_dAngleCalc; }
  void SetBSAngleMeas(double angle) { m_dAngleMeas = angle; }
  double GetBSAngleMeas() const { return m_dAngleMeas; }

private:
  CIEStation m_Station{2, CS_DEFAULT};
  double m_dAngleCalc = 0.0;
  double m_dAngleMeas = 0.0;
};

// The job-history part of a raw record: its kind and the context records current when it was
// read. Records set through the setters belong to the history and are shared by many raw
// records; records that copyJHData hands to a copy belong to that copy, which frees them.
class CIEJobHistoryInterface : public IIETimeInterface {
public:
  IE_DECLARE_ALLOCATION
  // Frees only the copies this part was given by copyJHData.
  ~CIEJobHistoryInterface() override;
  // Records with a job-history part are duplicated by clone, never copied.
  CIEJobHistoryInterface(const CIEJobHistoryInterface&) = delete;
  CIEJobHistoryInterface& operator=(const CIEJobHistoryInterface&) = delete;

  // Gives the target its own copies of the records set here; records not set here leave the
  // target's as they are, and the target keeps its own kind. A null target: nothing.
  virtual void copyJHData(CIEJobHistoryInterface* target) const;
  virtual EIEJobHistoryDataType GetJHDataType() const { return m_eDataType; }
  virtual const CIECommonJobHistoryRecord* GetCommonJHRecord() const { return m_pCommon; }
  // The setters share the record: its owner stays the history.
  virtual void SetCommonJHRecord(CIECommonJobHistoryRecord* record);
  virtual const CIEJobHistoryUnits* GetJHUnits() const { return m_pUnits; }
  virtual void SetJHUnits(CIEJobHistoryUnits* units);
  virtual const CIEBackSightJobHistoryRecord* GetJHBackSight() const { return m_pBackSight; }
  virtual void SetJHBackSight(CIEBackSightJobHistoryRecord* record);
  virtual const CIEStation* GetJHOccupation() const { return m_pOccupation; }
  virtual void SetJHOccupation(CIEStation* occupation);

protected:
  explicit CIEJobHistoryInterface(EIEJobHistoryDataType type) : m_eDataType(type) {}

private:
  // Which of the four records this part owns (given by copyJHData).
  enum EOwned : unsigned { OWN_COMMON = 1, OWN_UNITS = 2, OWN_BACKSIGHT = 4, OWN_OCCUPATION = 8 };
  template <class T> void Share(T*& held, T* record, EOwned flag);
  template <class T> void Own(T*& held, T* record, EOwned flag);

  EIEJobHistoryDataType m_eDataType;
  CIECommonJobHistoryRecord* m_pCommon = nullptr;
  CIEJobHistoryUnits* m_pUnits = nullptr;
  CIEBackSightJobHistoryRecord* m_pBackSight = nullptr;
  CIEStation* m_pOccupation = nullptr;
  unsigned m_nOwned = 0;
};

// One token of a table's content: the tag name (a text token takes the name of the latest tag
// before it), the attribute text of a start tag and the text of a text token.
struct TIEJobHistoryXMLTag {
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  TIEJobHistoryXMLTag() = default;
  TIEJobHistoryXMLTag(const Text& name, const Text& attributes, const Text& text)
      : m_sName(name), m_sAttributes(attributes), m_sText(text)
  {
  }
  TIEJobHistoryXMLTag(const TIEJobHistoryXMLTag&) = default;
  TIEJobHistoryXMLTag& operator=(const TIEJobHistoryXMLTag&) = default;
  virtual ~TIEJobHistoryXMLTag() = default;

  Text m_sName;
  Text m_sAttributes;
  Text m_sText;
};

// One table of a job-history file: its date, its type and every token of its content.
struct TIEJobHistoryTable {
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  TIEJobHistoryTable() = default;
  TIEJobHistoryTable(const TIEJobHistoryTable&) = default;
  TIEJobHistoryTable& operator=(const TIEJobHistoryTable&) = default;
  virtual ~TIEJobHistoryTable() = default;

  Text m_sDate;
  Text m_sType;
  qelv_templ::CQelvArray<TIEJobHistoryXMLTag> m_Entries;
};

// The raw records of a job history and their context records, each list in file order. A
// job-history XML file loads into it table by table.
class CIEJobHistory {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  // The dictionary is not owned and may be null; one the history makes for codes it reads is
  // its own.
  explicit CIEJobHistory(CIEDataDictionary* dictionary);
  // Two histories would own the same records: a history is never copied.
  CIEJobHistory(const CIEJobHistory&) = delete;
  CIEJobHistory& operator=(const CIEJobHistory&) = delete;
  virtual ~CIEJobHistory();

  // Each appends and takes ownership; the current records stay as they are.
  void AddJHElement(CIEJobHistoryInterface* element) { m_Elements.Add(element); }
  void AddCommonJHRecord(CIECommonJobHistoryRecord* record) { m_CommonRecords.Add(record); }
  void AddUnitsJHRecord(CIEJobHistoryUnits* record) { m_UnitsRecords.Add(record); }
  void AddBackSightJHRecord(CIEBackSightJobHistoryRecord* record) { m_BackSightRecords.Add(record); }
  void AddOccupationJHRecord(CIEStation* record) { m_OccupationRecords.Add(record); }

  int GetNumberOfJHElements() const { return m_Elements.GetSize(); }
  int GetNumberOfCommonJHRecords() const { return m_CommonRecords.GetSize(); }
  int GetNumberOfUnitsJHRecords() const { return m_UnitsRecords.GetSize(); }
  int GetNumberOfBackSightJHRecords() const { return m_BackSightRecords.GetSize(); }
  int GetNumberOfOccupationJHRecords() const { return m_OccupationRecords.GetSize(); }

  // Null at or past the count; std::out_of_range for a negative index.
  const CIEJobHistoryInterface* GetJHElementAt(int index) const;
  const CIECommonJobHistoryRecord* GetCommonJHRecordAt(int index) const;
  const CIEJobHistoryUnits* GetUnitsJHRecordAt(int index) const;
  const CIEBackSightJobHistoryRecord* GetBackSightJHRecordAt(int index) const;
  const CIEStation* GetOccupationJHRecordAt(int index) const;

  // Each destroys every object of its array and empties it; the matching current record is
  // cleared with it, so that no later load reaches a freed record.
  void DeleteJHElements();
  void DeleteCommonJHRecords();
  void DeleteUnitsJHRecords();
  void DeleteBackSightJHRecords();
  void DeleteOccupationJHRecords();

  const qelv_templ::CQelvArray<TIEJobHistoryTable>& GetJHTables() const { return m_Tables; }
  CIEDataDictionary* GetDataDictionary() const { return m_pDictionary; }

  // Reads a job-history file: its tables, then each table in order into context and raw
  // records. -13 when the file cannot be opened, -8 for a file that is not a job history or a
  // resection or survey table before any point table (the records are then deleted again), -18
  // without a parser; else the result of the last resection or survey table, or 17. The tables
  // of an earlier load are cleared first.
  EIEResult ParseAndLoadJHData(const Text& path) const;
  // The table pass: every table after the start tag; -8 when a table lacks its date, type or
  // content, or the start tag is missing.
  EIEResult ParseJHDataToTables(CIEXMLParser* parser) const;
  void LoadJobInfo(CIEXMLParser* parser, const TIEJobHistoryTable& table) const;
  void LoadJobUnits(CIEXMLParser* parser, const TIEJobHistoryTable& table) const;
  // Into the current common record, made when there is none yet.
  void LoadInstrumentParams(CIEXMLParser* parser, const TIEJobHistoryTable& table) const;
  void LoadBackSightInfo(CIEXMLParser* parser, const TIEJobHistoryTable& table) const;
  void LoadOccupationInfo(CIEXMLParser* parser, const TIEJobHistoryTable& table) const;
  EIEResult LoadResection(CIEXMLParser* parser, const TIEJobHistoryTable& table, int pointTableIndex) const;
  void LoadStakeout(CIEXMLParser* parser, const TIEJobHistoryTable& table) const;
  void LoadStakeoutData(CIEXMLParser* parser, const TIEJobHistoryTable& table,
                        EIEJobHistoryDataType kind) const;
  EIEResult LoadTSSurvey(CIEXMLParser* parser, const TIEJobHistoryTable& table, int pointTableIndex) const;
  void LoadSurveyPoint(CIEXMLParser* parser, const TIEJobHistoryTable& rawTable,
                       const TIEJobHistoryTable& pointTable, int measType) const;
  // A new observation the caller owns.
  CIETSRawData* LoadTSRawRecord(CIEXMLParser* parser, const TIEJobHistoryXMLTag& entry) const;
  void LoadCodes(CIEXMLParser* parser, const TIEJobHistoryTable& table, CIECodesDataInterface* codes) const;

  // Month/day/year hour:minute:second in UTC, as local time; 0 for a text of another form.
  CTime GetLocalTimeFromString(const Text& date) const;
  int ConvertShotType(const Text& text) const;
  int ConvertMeasType(const Text& text) const;
  EANGLE_UNITS AngleUnitsFromStringToEnum(const Text& text) const;
  EDIST_UNITS DistanceUnitsFromStringToEnum(const Text& text) const;
  EPRESSURE_UNITS PressureUnitsFromStringToEnum(const Text& text) const;
  ETEMPERATURE_UNITS TemperatureUnitsFromStringToEnum(const Text& text) const;

protected:
  // Opens the file for the load.
  virtual EIEResult OpenParser(const Text& path, CIEXMLParser*& parser) const;
  // The four current records given to a raw record read now.
  void ShareCurrentRecords(CIEJobHistoryInterface* record) const;

  // Filled by the loading operations, which are const on the history.
  mutable qelv_templ::CQelvArray<CIEJobHistoryInterface*> m_Elements;
  mutable qelv_templ::CQelvArray<TIEJobHistoryTable> m_Tables;
  mutable qelv_templ::CQelvArray<CIECommonJobHistoryRecord*> m_CommonRecords;
  mutable CIECommonJobHistoryRecord* m_pCurrentCommon = nullptr;
  mutable qelv_templ::CQelvArray<CIEJobHistoryUnits*> m_UnitsRecords;
  mutable CIEJobHistoryUnits* m_pCurrentUnits = nullptr;
  mutable qelv_templ::CQelvArray<CIEBackSightJobHistoryRecord*> m_BackSightRecords;
  mutable CIEBackSightJobHistoryRecord* m_pCurrentBackSight = nullptr;
  mutable qelv_templ::CQelvArray<CIEStation*> m_OccupationRecords;
  mutable CIEStation* m_pCurrentOccupation = nullptr;
  mutable CIEDataDictionary* m_pDictionary;
  mutable bool m_bOwnsDictionary = false;
};

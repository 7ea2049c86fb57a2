// The interchange data: what travels between a file parser and the suite. It holds the run's
// settings, the job information of the file, its named datasets and the shared dictionaries
// (codes, road templates, layers, alignment parts) and localization, all owned, with the list
// of files an export created. The file-type enumerations and their default extensions live
// here too.
#pragma once

#include "orbisk/ieObjects/IEJobInfo.h"
#include "orbisk/ieObjects/IESettings.h"

#include <atomic>

class CIEAlignmentPartsDictionary;
class CIECodeDescription;
class CIEDataDictionary;
class CIEDataset;
class CIEDrawDictionary;
class CIELocalization;
class CIERoadTemplate;
class CIERoadTemplatesDictionary;
class IIEAlignmentPart;

// The numeric import format types; values not named here are the format plug-ins'.
enum EImportType : int {
  IMPORT_SHAPEFILE = 1,
  IMPORT_DXF = 4,
  IMPORT_DWG = 5,
  IMPORT_DGN = 6,
  IMPORT_LANDXML = 18,
  IMPORT_DBF = 33,
  IMPORT_KOF = 48,
  IMPORT_SBG_ROAD = 65,
  IMPORT_SBG_PXY = 66,
  IMPORT_DC_RAW = 69,
  IMPORT_CARLSON_ROAD = 70,
  IMPORT_CARLSON_LOCALIZATION = 71,
};

// The numeric export format types, numbered independently of the import types.
enum EExportType : int {
  EXPORT_TEXT = 0,
  EXPORT_SHAPEFILE = 1,
  EXPORT_DWG = 5,
  EXPORT_DGN = 6,
  EXPORT_DBF = 42,
  EXPORT_LN3 = 71,
};

class CIEData {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  // The cancel request of the running import: set on the user's thread, polled by parsers.
  static std::atomic<bool> m_bStopProcess;

  // The stop request of this data's own import: raised by the import that reads into it (from any
  // thread), so that cancelling one import does not stop another running at the same time.
  void RequestStop() { m_bStopRequested.store(true); }
  void ClearStopRequest() { m_bStopRequested.store(false); }
  // Whether the read into this data is to stop: its own request or the process-wide flag.
  bool IsStopRequested() const { return m_bStopRequested.load() || m_bStopProcess.load(); }
  // The same for a reader that may not have its data yet: without data only the process-wide flag.
  static bool IsStopRequested(const CIEData* data) { return data ? data->IsStopRequested() : m_bStopProcess.load(); }

  // A copy of the settings; default job information; nothing else.
  explicit CIEData(const TIESettings& settings);
  CIEData(const CIEData&) = delete;
  CIEData& operator=(const CIEData&) = delete;
  // The datasets in order, then the five owned dictionaries and the localization.
  virtual ~CIEData();

  void SetSettings(const TIESettings& settings) { m_Settings = settings; }
  const TIESettings& GetSettings() const { return m_Settings; }
  TIESettings GetCopyOfSettings() const { return m_Settings; }
  void SetJobInfo(const TIEJobInfo& info) { m_JobInfo = info; }
  const TIEJobInfo& GetJobInfo() const { return m_JobInfo; }
  TIEJobInfo GetCopyOfJobInfo() const { return m_JobInfo; }

  // Appends and takes ownership; null is kept as an empty entry.
  void AddDataset(CIEDataset* dataset);
  int GetNumberOfDatasets() const { return m_Datasets.GetSize(); }
  // Null at or beyond the count.
  CIEDataset* GetDatasetAt(int index);
  const CIEDataset* GetDatasetAt(int index) const;
  // Changes nothing for an index outside the datasets.
  void SetCurDataset(int index);
  int GetCurDatasetID() const { return m_nCurDataset; }
  // The dataset at the current index (back to 0 when it is past the end). Without datasets it
  // makes one named "STOPGAP", unless asked not to (null then).
  CIEDataset* GetCurDataset(bool doNotCreate);
  // One new dataset per code the source uses (its objects with that code, each with only it),
  // in the data dictionary's order, then one named like the source with its uncoded objects.
  // The source is only read.
  void DivideAndAddDatasets(const CIEDataset* source);
  int GetNumberOfObjectsInAllDatasets() const;

  // Each destroys what it held (unless it is the same object) and takes the new one; null is
  // ignored.
  void AttachIEDataDictionary(CIEDataDictionary* dictionary);
  void AttachIERoadTemplatesDictionary(CIERoadTemplatesDictionary* dictionary);
  void AttachIELocalization(CIELocalization* localization);
  void AttachIELayars(CIEDrawDictionary* dictionary);
  void AttachIEAlignmentPartsDictionary(CIEAlignmentPartsDictionary* dictionary);

  // Made empty when none is held; never null.
  CIEDataDictionary* GetIEDataDictionary();
  CIEDrawDictionary* GetIEDrawDictionary();
  CIEAlignmentPartsDictionary* GetIEAlignmentPartsDictionary();
  // What is held, possibly null.
  CIEDataDictionary* GetIEDataDictionaryWithoutCreation() const { return m_pDataDictionary; }
  CIEAlignmentPartsDictionary* GetIEAlignmentPartsDictionaryWithoutCreation() const
  {
    return m_pAlignmentParts;
  }
  CIERoadTemplatesDictionary* GetIERoadTemplatesDictionary() { return m_pRoadTemplates; }
  const CIERoadTemplatesDictionary* GetIERoadTemplatesDictionary() const { return m_pRoadTemplates; }
  CIELocalization* GetIELocalization() const { return m_pLocalization; }

  // Each makes the dictionary when needed and takes the item only when the dictionary holds
  // none of its name (alignment parts: of its kind and name); true when it was taken. An item
  // not taken stays the caller's.
  bool AddCodeToIEDataDictionary(CIECodeDescription* description);
  bool AddIERoadTemplateToDictionary(CIERoadTemplate* roadTemplate);
  bool AddIEAlignmentPartToDictionary(IIEAlignmentPart* part);

  // Appends the path unless it is listed already.
  void AddFileNameToExported(const Text& path);
  qelv_templ::CQelvArray<Text>& GetCreatedFileNames() { return m_CreatedFiles; }

  // What a reader of a file read but refused to take, and whether the file ended before its
  // end: the import's finishing message counts them. Points without three finite coordinates
  // within a site's bound or without numbers at all, faces naming a point refused or never read.
  struct TRefusals {
    int points = 0;
    int faces = 0;
    bool endedEarly = false;
    bool Any() const { return points > 0 || faces > 0 || endedEarly; }
  };
  void SetRefusals(const TRefusals& refusals) { m_Refusals = refusals; }
  const TRefusals& GetRefusals() const { return m_Refusals; }

  // The default extension with its dot, empty for a type without one.
  static Text GetExtForExportType(EExportType type);
  static Text GetExtForImportType(EImportType type);

private:
  TIESettings m_Settings;
  TIEJobInfo m_JobInfo;
  qelv_templ::CQelvArray<CIEDataset*> m_Datasets;
  int m_nCurDataset = 0;
  CIEDataDictionary* m_pDataDictionary = nullptr;
  CIERoadTemplatesDictionary* m_pRoadTemplates = nullptr;
  CIELocalization* m_pLocalization = nullptr;
  CIEDrawDictionary* m_pDrawDictionary = nullptr;
  CIEAlignmentPartsDictionary* m_pAlignmentParts = nullptr;
  qelv_templ::CQelvArray<Text> m_CreatedFiles;
  TRefusals m_Refusals;
  std::atomic<bool> m_bStopRequested{false};
};

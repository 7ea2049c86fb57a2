// The framework that runs importers and exporters. Parser plug-ins export factories that make
// an importer or exporter for a numeric format type; the static job functions make the object,
// run it once on the caller's thread or on a worker thread, destroy it and announce the end by
// posting the registered message "IMPORT_DATA_FINISHED" or "EXPORT_DATA_FINISHED" (lParam the
// result) to the settings' notification window, or to every top-level window when none is set.
// An import leaves the interchange data with its caller; an export destroys it.
#pragma once

#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEResult.h"

class CWinThread;
class IImporter;
class IExporter;

// The factories a parser plug-in exports as MakeImporter and MakeExporter; null for a type the
// plug-in does not handle. The object made belongs to the framework.
using TMakeImporter = IImporter* (*)(CIEData* data, const qelv_text::CQelvStringT<wchar_t>& path,
                                     EImportType type);
using TMakeExporter = IExporter* (*)(CIEData* data, const qelv_text::CQelvStringT<wchar_t>& path,
                                     EExportType type);

class IImporter {
public:
  using Text = qelv_text::CQelvStringT<wchar_t>;
  using TextList = qelv_templ::CQelvArray<Text>;
  // The one type whose importer is given a cross-section layer and asked for the layers.
  static constexpr EImportType kLayeredRoadType = IMPORT_SBG_ROAD;

  // Runs an import on the calling thread (the layer name goes to a layered road importer);
  // posts the finish message as well. -18 without data, -11 when the factory makes nothing.
  static EIEResult ImportInTheSameThread(CIEData* data, const Text& path, EImportType type,
                                         TMakeImporter factory, const Text& layerName);
  // Runs an import on a new worker thread; the caller owns the returned thread object (it does
  // not delete itself) and deletes it after the thread ended. Null when no thread can start.
  static CWinThread* StartImportInSeparateThread(CIEData* data, const Text& path, EImportType type,
                                                 TMakeImporter factory);
  // The cross-section layers of a layered road file; empty for every other type or without
  // data, and then the factory is not called.
  static TextList CheckForMultipleXSectionLayers(CIEData* data, const Text& path, EImportType type,
                                                 TMakeImporter factory);

  virtual ~IImporter() = default;

protected:
  IImporter() = default;
  IImporter(const IImporter&) = default;
  IImporter& operator=(const IImporter&) = default;

  virtual EIEResult Import() = 0;
  // A copy of the layers found so far.
  virtual TextList CheckForMultipleXSectLayers() { return m_arrXSectLayerNames; }
  // An empty name is refused.
  virtual bool SetCurrXSectLayerName(Text name);

  Text m_strCurrXSectLayerName;
  TextList m_arrXSectLayerNames;

private:
  friend struct IEJobAccess;
  static UINT ImportFunction(LPVOID job);
};

// The base of concrete importers: the data to fill and the file to read.
class CImporterImpl : public IImporter {
protected:
  CImporterImpl(CIEData* data, const Text& fileName) : m_pData(data), m_strFileName(fileName) {}
  CImporterImpl(const CImporterImpl&) = default;
  CImporterImpl& operator=(const CImporterImpl&) = default;

  CIEData* m_pData;
  Text m_strFileName;
};

class IExporter {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  // Runs an export on the calling thread and destroys the data afterwards. With one file, no
  // objects in the first dataset or neither points nor lines selected, one exporter writes the
  // path; otherwise the path is a folder and each dataset is written to a file named after it
  // (a dataset whose name is no file name is skipped with 3). A stop deletes the files created.
  static EIEResult ExportInTheSameThread(CIEData* data, const Text& path, EExportType type,
                                         TMakeExporter factory);
  // The same on a new worker thread; the caller owns the returned thread object.
  static CWinThread* StartExportInSeparateThread(CIEData* data, const Text& path, EExportType type,
                                                 TMakeExporter factory);

  virtual ~IExporter() = default;

protected:
  IExporter() = default;
  virtual EIEResult Export() = 0;

private:
  friend struct IEJobAccess;
  static UINT ExportFunction(LPVOID job);
};

// The base of step-wise exporters: Export runs SingleStep until it answers that no step
// follows, stopping with -14 as soon as a stop is requested; -10 when no step ever ran.
class CExporterImpl : public IExporter {
public:
  IE_DECLARE_ALLOCATION

protected:
  CExporterImpl(CIEData* data, const Text& fileName) : m_pData(data), m_strFileName(fileName) {}
  CExporterImpl(const CExporterImpl&) = default;
  CExporterImpl& operator=(const CExporterImpl&) = default;

  EIEResult Export() override;
  virtual int GetNumberOfSteps() = 0;
  // Runs the next step; true while another follows.
  virtual bool SingleStep() = 0;
  virtual EIEResult GetIEResult() const { return m_eResult; }

  CIEData* m_pData;
  Text m_strFileName;
  int m_nCurrentStep = -2;
  EIEResult m_eResult = IER_OK;
};

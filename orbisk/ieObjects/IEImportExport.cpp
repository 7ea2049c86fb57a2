#include "orbisk/ieObjects/IEImportExport.h"

#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "platform/base/File.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/WinThread.h"

#include <memory>

namespace {
struct TImportJob {
  qelv_text::CQelvStringT<wchar_t> path;
  EImportType type;
  CIEData* data;
  TMakeImporter factory;
  qelv_text::CQelvStringT<wchar_t> layerName;
};

struct TExportJob {
  qelv_text::CQelvStringT<wchar_t> path;
  EExportType type;
  CIEData* data;
  TMakeExporter factory;
};

// Registered anew for every post, so that any window registering the name receives it.
void PostFinished(const CIEData& data, const wchar_t* name, EIEResult result)
{
  const UINT message = RegisterWindowMessageW(name);
  HWND target = data.GetSettings().m_hNotifyWnd;
  PostMessageW(target ? target : HWND_BROADCAST, message, 0, static_cast<LPARAM>(result));
}

// A worker thread made suspended, which does not delete itself, then started.
CWinThread* StartWorker(AFX_THREADPROC procedure, void* job)
{
  CWinThread* thread = AfxBeginThread(procedure, job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!thread)
    return nullptr;
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  return thread;
}

// After a stop: every file the export created goes; failures are ignored.
void DeleteCreatedFiles(CIEData& data)
{
  for (const qelv_text::CQelvStringT<wchar_t>& path : data.GetCreatedFileNames())
    if (!path.IsEmpty())
      DeleteFileW(path.GetString());
}
} // namespace

// The job functions reach the protected operations of the objects the factories make.
struct IEJobAccess {
  static EIEResult Import(IImporter& importer) { return importer.Import(); }
  static bool SetLayer(IImporter& importer, const qelv_text::CQelvStringT<wchar_t>& name)
  {
    return importer.SetCurrXSectLayerName(name);
  }
  static IImporter::TextList Layers(IImporter& importer) { return importer.CheckForMultipleXSectLayers(); }
  static EIEResult Export(IExporter& exporter) { return exporter.Export(); }
};

// ---- IImporter ----

bool IImporter::SetCurrXSectLayerName(Text name)
{
  if (name.IsEmpty())
    return false;
  m_strCurrXSectLayerName = name;
  return true;
}

UINT IImporter::ImportFunction(LPVOID parameter)
{
  std::unique_ptr<TImportJob> job(static_cast<TImportJob*>(parameter));
  if (!job->data)
    return static_cast<UINT>(IER_NO_DATA);
  EIEResult result = IER_FORMAT_NOT_SUPPORTED;
  if (std::unique_ptr<IImporter> importer{job->factory ? job->factory(job->data, job->path, job->type)
                                                       : nullptr}) {
    if (job->type == kLayeredRoadType)
      IEJobAccess::SetLayer(*importer, job->layerName);
    result = IEJobAccess::Import(*importer);
  }
  PostFinished(*job->data, L"IMPORT_DATA_FINISHED", result);
  return static_cast<UINT>(result);
}

EIEResult IImporter::ImportInTheSameThread(CIEData* data, const Text& path, EImportType type,
                                           TMakeImporter factory, const Text& layerName)
{
  return static_cast<EIEResult>(ImportFunction(new TImportJob{path, type, data, factory, layerName}));
}

CWinThread* IImporter::StartImportInSeparateThread(CIEData* data, const Text& path, EImportType type,
                                                   TMakeImporter factory)
{
  auto* job = new TImportJob{path, type, data, factory, Text()};
  CWinThread* thread = StartWorker(&IImporter::ImportFunction, job);
  if (!thread)
    delete job;
  return thread;
}

IImporter::TextList IImporter::CheckForMultipleXSectionLayers(CIEData* data, const Text& path,
                                                              EImportType type, TMakeImporter factory)
{
  if (type != kLayeredRoadType || !data || !factory)
    return {};
  std::unique_ptr<IImporter> importer(factory(data, path, type));
  return importer ? IEJobAccess::Layers(*importer) : TextList();
}

// ---- IExporter ----

namespace {
EIEResult RunExporter(const TExportJob& job, const qelv_text::CQelvStringT<wchar_t>& path)
{
  std::unique_ptr<IExporter> exporter(job.factory ? job.factory(job.data, path, job.type) : nullptr);
  return exporter ? IEJobAccess::Export(*exporter) : IER_FORMAT_NOT_SUPPORTED;
}

bool WritesOneFile(CIEData& data)
{
  const TIESettings& settings = data.GetSettings();
  const CIEDataset* first = data.GetNumberOfDatasets() > 0 ? data.GetDatasetAt(0) : nullptr;
  return settings.m_bOneFile || !first ||
         first->GetNumberOfElements(IE_ALL_OBJECTS_TOO, IIEStateInterface::STATE_ANY, false, false) == 0 ||
         (!settings.HasDataType(IE_DATA_POINTS) && !settings.HasDataType(IE_DATA_LINES));
}
} // namespace

UINT IExporter::ExportFunction(LPVOID parameter)
{
  std::unique_ptr<TExportJob> job(static_cast<TExportJob*>(parameter));
  if (!job->data)
    return static_cast<UINT>(IER_NO_DATA);
  CIEData& data = *job->data;
  EIEResult result = IER_NO_OBJECTS;
  if (WritesOneFile(data)) {
    result = RunExporter(*job, job->path);
    if (result == IER_STOPPED)
      DeleteCreatedFiles(data);
  } else {
    for (int i = 0; i < data.GetNumberOfDatasets(); ++i) {
      const CIEDataset* dataset = data.GetDatasetAt(i);
      if (!dataset)
        continue;
      if (!IEUtils::IsValidFileName(dataset->GetName())) {
        result = IER_INVALID_DATASET_NAME;
        continue;
      }
      const Text file = IEUtils::CreateFileName(job->path, dataset->GetName(), true) +
                        CIEData::GetExtForExportType(job->type);
      data.SetCurDataset(i);
      const EIEResult written = RunExporter(*job, file);
      if (result < 0 && (written > 0 || written == IER_STOPPED))
        result = written;
      if (result == IER_STOPPED) {
        DeleteCreatedFiles(data);
        break;
      }
    }
  }
  PostFinished(data, L"EXPORT_DATA_FINISHED", result);
  delete job->data;
  return static_cast<UINT>(result);
}

EIEResult IExporter::ExportInTheSameThread(CIEData* data, const Text& path, EExportType type,
                                           TMakeExporter factory)
{
  return static_cast<EIEResult>(ExportFunction(new TExportJob{path, type, data, factory}));
}

CWinThread* IExporter::StartExportInSeparateThread(CIEData* data, const Text& path, EExportType type,
                                                   TMakeExporter factory)
{
  auto* job = new TExportJob{path, type, data, factory};
  CWinThread* thread = StartWorker(&IExporter::ExportFunction, job);
  if (!thread)
    delete job;
  return thread;
}

// ---- CExporterImpl ----

EIEResult CExporterImpl::Export()
{
  while (SingleStep())
    if (CIEData::m_bStopProcess)
      return IER_STOPPED;
  if (CIEData::m_bStopProcess)
    return IER_STOPPED;
  return m_nCurrentStep < 0 ? IER_FILE_OPEN_FAILED : m_eResult;
}

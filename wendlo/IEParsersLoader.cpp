#include "wendlo/IEParsersLoader.h"

#include "platform/base/Module.h"
#include "platform/base/WinError.h"
#include "platform/brastel/Brastel.h"
#include "wendlo/ImportDialogs.h"

#include <string>
#include <vector>

namespace {

// Why a plug-in did not load, from the loading operation's error code.
const char* LoadFailureReason(DWORD error)
{
  switch (error) {
  case ERROR_MOD_NOT_FOUND:
    return "the library file was not found";
  case ERROR_PROC_NOT_FOUND:
    return "the library has no such entry";
  default:
    return "the file is not a loadable library";
  }
}

} // namespace

CIEParsersLoader::CIEParsersLoader() : CIEParsersLoader(ProgramFolder()) {}

CIEParsersLoader::CIEParsersLoader(const Text& pluginFolder) : m_strFolder(pluginFolder)
{
  while (m_strFolder.GetLength() > 1 && (m_strFolder.Right(1) == L"/" || m_strFolder.Right(1) == L"\\"))
    m_strFolder.Truncate(m_strFolder.GetLength() - 1);
}

CIEParsersLoader::~CIEParsersLoader()
{
  Unload();
}

CIEParsersLoader::Text CIEParsersLoader::ProgramFolder()
{
  std::vector<wchar_t> path(4096, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size())
    return Text();
  Text folder(path.data());
  const int separator = std::max(folder.ReverseFind(L'\\'), folder.ReverseFind(L'/'));
  return separator < 0 ? Text() : folder.Left(separator);
}

CIEParsersLoader::Text CIEParsersLoader::ImportLibraryName(EImportType type)
{
  switch (static_cast<int>(type)) {
  case 1:
  case 33:
    return L"Quendal";
  case 5:
    return L"Yarlow";
  case 6:
    return L"Skellan";
  case 22:
  case 23:
  case 54:
    return L"OrvanFormatParsers";
  default:
    return L"Ravenda";
  }
}

CIEParsersLoader::Text CIEParsersLoader::ExportLibraryName(EExportType type)
{
  switch (static_cast<int>(type)) {
  case 1:
  case 42:
    return L"Quendal.dll";
  case 5:
    return L"Yarlow.dll";
  case 6:
    return L"Skellan.dll";
  case 28:
  case 29:
  case 71:
    return L"OrvanFormatParsers.dll";
  default:
    return L"Tovrik.dll";
  }
}

void CIEParsersLoader::Unload()
{
  m_pMakeImporter = nullptr;
  m_pMakeExporter = nullptr;
  qelv_load::Release(&m_hModule);
}

bool CIEParsersLoader::Load(const Text& library, const char* entry, FARPROC& factory)
{
  factory = nullptr;
  const std::string name = CStringA(library).GetString();
  // Only an absolute folder is searched; a bare or relative name would reach the platform's
  // library search and the current folder.
  if (m_strFolder.IsEmpty() || (m_strFolder[0] != L'/' && m_strFolder[0] != L'\\')) {
    qelv_err_log(__FILE__, __LINE__, ("parser plug-in " + name + ": no absolute plug-in folder").c_str());
    return false;
  }
  const Text path = m_strFolder + L"/" + library;
  ::SetLastError(0);
  if (qelv_load::LoadAndResolve(path.GetString(), entry, &m_hModule, &factory))
    return true;
  const std::string reason = LoadFailureReason(::GetLastError());
  qelv_err_log(__FILE__, __LINE__,
               ("parser plug-in " + name + " (" + entry + "): " + reason).c_str());
  return false;
}

bool CIEParsersLoader::PrepareImporter(EImportType type)
{
  const Text library = ImportLibraryName(type);
  if (m_pMakeImporter) {
    if (m_strLoadedLibrary == library)
      return true;
    m_pMakeImporter = nullptr;
  }
  if (m_hModule) {
    // Both sides share the module: the other side's factory goes with it.
    m_pMakeExporter = nullptr;
    qelv_load::Release(&m_hModule);
  }
  FARPROC factory = nullptr;
  if (!Load(library, "MakeImporter", factory))
    return false;
  m_pMakeImporter = platform::FunctionAs<TMakeImporter>(factory);
  m_strLoadedLibrary = library;
  return true;
}

bool CIEParsersLoader::PrepareExporter(EExportType type)
{
  const Text library = ExportLibraryName(type);
  if (m_pMakeExporter) {
    if (m_strLoadedLibrary == library)
      return true;
    m_pMakeExporter = nullptr;
  }
  if (m_hModule) {
    m_pMakeImporter = nullptr;
    qelv_load::Release(&m_hModule);
  }
  FARPROC factory = nullptr;
  if (!Load(library, "MakeExporter", factory))
    return false;
  m_pMakeExporter = platform::FunctionAs<TMakeExporter>(factory);
  m_strLoadedLibrary = library;
  return true;
}

EIEResult CIEParsersLoader::ImportInTheSameThread(CIEData* data, const Text& path, EImportType type)
{
  if (!PrepareImporter(type))
    return IER_FORMAT_NOT_SUPPORTED;
  return IImporter::ImportInTheSameThread(data, path, type, m_pMakeImporter, m_strChosenLayer);
}

CWinThread* CIEParsersLoader::StartImportInSeparateThread(CIEData* data, const Text& path, EImportType type)
{
  if (!PrepareImporter(type))
    return nullptr;
  return IImporter::StartImportInSeparateThread(data, path, type, m_pMakeImporter);
}

EIEResult CIEParsersLoader::ExportInTheSameThread(CIEData* data, const Text& path, EExportType type)
{
  if (!PrepareExporter(type))
    return IER_FORMAT_NOT_SUPPORTED;
  return IExporter::ExportInTheSameThread(data, path, type, m_pMakeExporter);
}

CWinThread* CIEParsersLoader::StartExportInSeparateThread(CIEData* data, const Text& path, EExportType type)
{
  if (!PrepareExporter(type))
    return nullptr;
  return IExporter::StartExportInSeparateThread(data, path, type, m_pMakeExporter);
}

bool CIEParsersLoader::ChooseXSectionLayer(CIEData* data, const Text& path, EImportType type)
{
  if (!PrepareImporter(type))
    return false;
  const TextList layers = IImporter::CheckForMultipleXSectionLayers(data, path, type, m_pMakeImporter);
  if (layers.GetSize() < 2)
    return true;
  m_strChosenLayer = ChooseLayer(layers);
  return true;
}

CIEParsersLoader::Text CIEParsersLoader::ChooseLayer(const TextList& layers)
{
  CImportXSectionLayerChoiceDlg dialog(nullptr);
  for (int i = 0; i < layers.GetSize(); ++i)
    dialog.m_layerNames.push_back(layers[i]);
  dialog.SetResultText(layers[0]);
  dialog.DoModal();
  return dialog.ResultText();
}

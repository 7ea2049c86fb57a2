/*
 * Sets up one import and starts it, into a project or into a road. Prepare builds the definitions,
 * options and loader, and ReadFromFile hands plain pointers to them to a provider, which does the
 * work. They must therefore outlive the provider, and Cleanup has to run before the object can
 * import again. A failed setup reaches the callback as a message flagged importmsg_NotStarted.
 */
#include "wendlo/IEImport.h"

#include "orbisk/ieObjects/IEUtils.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/WinApp.h"
#include "wendlo/IEJobRecords.h"
#include "wendlo/IEParsersLoader.h"
#include "wendlo/SOProvider.h"

#include <cwchar>
#include <new>

namespace {

int DisplayHorizontalUnit()
{
  const CQuantityUnits* units = CQuantityUnits::Instance();
  return units ? static_cast<int>(units->HorizontalDistance()) : 0;
}

void SendFailure(ImportCallback* callback, std::uint32_t code)
{
  if (!callback)
    return;
  ImportMessage message;
  message.flags = importmsg_NotStarted;
  message.code = code;
  callback->Invoke(message);
}

bool HasBit(unsigned long types, int n)
{
  return (types & IEUtils::ConvertToFlag(static_cast<DWORD>(n))) != 0;
}

} // namespace

CIEImport::CIEImport() = default;

CIEImport::~CIEImport()
{
  Cleanup();
}

void CIEImport::SetPluginFolder(const wchar_t* folder)
{
  // A null folder returns to the loader's default construction in Prepare.
  m_pluginFolder.reset();
  if (!folder)
    return;
  const std::size_t length = std::wcslen(folder);
  m_pluginFolder = std::make_unique<wchar_t[]>(length + 1);
  std::wmemcpy(m_pluginFolder.get(), folder, length + 1);
}

bool CIEImport::Prepare(ImportCallback* callback, const wchar_t* path, EImportType type, unsigned long dataTypes,
                        bool intoRoad)
{
  m_pDefinitions = std::make_unique<TIECommonDefinitions>();
  m_pDefinitions->m_nFormatCode = intoRoad ? 74 : TIECommonDefinitions::FormatCodeFor(type);
  TIESettings& settings = m_pDefinitions->m_Settings;
  settings.RemoveAllDataTypes();
  // The types are added in this order whatever the bits' order: with 1 and 2 both asked for, 2 is
  // added first.
  static const int kOrder[] = {2, 1, 5, 6, 7, 8, 3, 12};
  for (const int n : kOrder)
    if (HasBit(dataTypes, n))
      settings.AddDataType(static_cast<EIEDataType>(n));
  m_pDefinitions->m_strFilePath = path ? path : L"";
  m_pDefinitions->m_eImportType = type;
  if (!intoRoad && type == IMPORT_DXF) {
    const int unit = (m_displayUnit ? m_displayUnit : &DisplayHorizontalUnit)();
    // Only units 0 to 3 are passed on; a 5, for instance, becomes DIST_NOT_SET.
    m_pDefinitions->m_nDistUnits = unit >= 0 && unit <= 3 ? unit : DIST_NOT_SET;
  }

  m_pOptions = std::make_unique<TIEJobOptions>();
  m_pOptions->m_nDirection = 1;
  m_pOptions->m_nJobKind = 5;
  m_pOptions->m_nJobMode = 0;
  for (int i = 0; i <= 9; ++i)
    m_pOptions->m_bFirstFlags[i] = false;
  // A road import leaves these three flags alone, while the alignment, profile and cross section
  // flags below apply to both targets.
  if (!intoRoad) {
    if (HasBit(dataTypes, 2))
      m_pOptions->m_bSecondFlags[TIEJobOptions::SECOND_POINTS] = true;
    if (HasBit(dataTypes, 1))
      m_pOptions->m_bSecondFlags[TIEJobOptions::SECOND_LINEWORK] = true;
    if (HasBit(dataTypes, 12))
      m_pOptions->m_bSecondFlags[TIEJobOptions::SECOND_CONTROL_POINTS] = true;
  }
  if (HasBit(dataTypes, 5))
    m_pOptions->m_bFirstFlags[TIEJobOptions::FIRST_HORIZONTAL_ALIGNMENTS] = true;
  if (HasBit(dataTypes, 6))
    m_pOptions->m_bFirstFlags[TIEJobOptions::FIRST_VERTICAL_PROFILES] = true;
  if (HasBit(dataTypes, 7))
    m_pOptions->m_bFirstFlags[TIEJobOptions::FIRST_CROSS_SECTIONS] = true;

  m_pLoader = m_pluginFolder ? std::make_unique<CIEParsersLoader>(CIEParsersLoader::Text(m_pluginFolder.get()))
                             : std::make_unique<CIEParsersLoader>();
  // Only a road import shows the message box, but both kinds notify the callback.
  if (!m_pLoader->PrepareImporter(type)) {
    if (intoRoad)
      AfxMessageBox(L"failed to create make importer", MB_OK);
    SendFailure(callback, importcode_PluginLoadFailed);
    return false;
  }
  return true;
}

bool CIEImport::ReadFromFile(ImportCallback* callback, CQJ3File* project, const wchar_t* path, EImportType type,
                             unsigned long dataTypes)
{
  // Checked before Prepare, which would otherwise replace the records an existing provider points
  // to. The refusal sends no message.
  if (m_pProvider)
    return false;
  if (!Prepare(callback, path, type, dataTypes, false))
    return false;
  // The nothrow form gives null when memory runs out, so the failure can be reported through the
  // callback.
  m_pProvider.reset(new (std::nothrow)
                        CSOProvider(project, m_pOptions.get(), m_pDefinitions.get(), m_pLoader.get(), callback));
  if (!m_pProvider) {
    SendFailure(callback, importcode_OutOfMemory);
    return false;
  }
  // The provider is kept even when Start returns false, so another attempt needs Cleanup first.
  return m_pProvider->Start();
}

bool CIEImport::ReadFromFile(ImportCallback* callback, CGeoRoad* road, const wchar_t* path, EImportType type,
                             unsigned long dataTypes)
{
  // The same guard as for a project: one provider at a time, whichever target it has.
  if (m_pProvider)
    return false;
  if (!Prepare(callback, path, type, dataTypes, true))
    return false;
  m_pProvider.reset(new (std::nothrow)
                        CSOProvider(road, m_pOptions.get(), m_pDefinitions.get(), m_pLoader.get(), callback));
  if (!m_pProvider) {
    SendFailure(callback, importcode_OutOfMemory);
    return false;
  }
  return m_pProvider->Start();
}

void CIEImport::Cleanup()
{
  // A running import is terminated first, so the provider is not destroyed in the middle of its
  // work.
  if (m_pProvider && m_pProvider->IsRunning())
    m_pProvider->Terminate();
  // The provider goes first: its worker may still hold the loader and the records.
  m_pProvider.reset();
  m_pDefinitions.reset();
  m_pOptions.reset();
  m_pLoader.reset();
}

/*
 * Starts an import whose driver is a member of the returned reader, so the caller must keep that
 * reader while the import runs.
 */
#include "velmora/IEImportReader.h"

#include "ravenda/RavendaExports.h"

#include <mutex>

std::unique_ptr<CIEImportReader> CIEImportReader::Start(ImportCallback& callback, CQJ3File& file,
                                                        const CString& path, EImportType type,
                                                        unsigned long dataTypes)
{
  auto reader = std::make_unique<CIEImportReader>();
  if (!reader->m_import.ReadFromFile(&callback, &file, path, type, dataTypes)) {
    reader->m_import.Cleanup();
    return nullptr;
  }
  return reader;
}

void RegisterParserPluginOnce()
{
  // Simultaneous callers wait here until the first registration has finished.
  static std::once_flag once;
  std::call_once(once, [] { RegisterMakeImporterExplicitLoading(); });
}

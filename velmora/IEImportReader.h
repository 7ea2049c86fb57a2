// The background-import reader over the import library's driver: it starts a CIEImport into the
// import file and stops it (waiting for its worker) when the document stops the import. Also
// the once-only registration of the parser plug-in that every file import command makes.
#pragma once

#include "orbisk/ieObjects/IEData.h"
#include "velmora/BackgroundImport.h"
#include "wendlo/IEImport.h"

#include <memory>

class CIEImportReader : public IImportReader {
public:
  // Starts the import of `path` (import type, data-type bits) into `file`; null when it did not
  // start, after the driver reported why through the callback.
  static std::unique_ptr<CIEImportReader> Start(ImportCallback& callback, CQJ3File& file, const CString& path,
                                                EImportType type, unsigned long dataTypes);
  // Stops a running import and frees what it made.
  void Stop() override { m_import.Cleanup(); }

private:
  CIEImport m_import;
};

// Calls the parser plug-in's registration entry the first time; nothing afterwards.
void RegisterParserPluginOnce();

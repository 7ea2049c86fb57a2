// CIEImport: the entry through which the program imports an outside survey or design file into
// a project (or into one road). ReadFromFile prepares the import (the common definitions, the
// options record and the parser plug-in loader), checks that the plug-in of the type loads, and
// starts the conversion worker; progress and the outcome arrive through the callback. Cleanup
// stops a running import, waits for its worker and frees what ReadFromFile made; the destructor
// cleans up as well. One object serves one import and is not copied.
#pragma once

#include "orbisk/ieObjects/IEData.h"
#include "wendlo/ImportMessage.h"

#include <memory>

class CGeoRoad;
class CIEParsersLoader;
class CQJ3File;
class CSOProvider;
struct TIECommonDefinitions;
struct TIEJobOptions;

class CIEImport {
public:
  CIEImport();
  CIEImport(const CIEImport&) = delete;
  CIEImport& operator=(const CIEImport&) = delete;
  ~CIEImport();

  // `dataTypes` holds bit n for data type n (1 linework, 2 points, 3 TIN surfaces, 5 horizontal
  // alignments, 6 vertical profiles, 7 cross sections, 8 alignments, 12 control points; other
  // bits are ignored). True when the import runs.
  bool ReadFromFile(ImportCallback* callback, CQJ3File* project, const wchar_t* path, EImportType type,
                    unsigned long dataTypes);
  bool ReadFromFile(ImportCallback* callback, CGeoRoad* road, const wchar_t* path, EImportType type,
                    unsigned long dataTypes);
  void Cleanup();

  // What ReadFromFile made (for the tests): null before and after Cleanup.
  const TIECommonDefinitions* Definitions() const { return m_pDefinitions.get(); }
  const TIEJobOptions* Options() const { return m_pOptions.get(); }
  const CIEParsersLoader* Loader() const { return m_pLoader.get(); }
  CSOProvider* Provider() const { return m_pProvider.get(); }

  // The folder the plug-ins are loaded from (by default the program's); for the tests.
  void SetPluginFolder(const wchar_t* folder);
  // The user's horizontal display unit, read for DXF imports (the unit system's by default).
  void SetDisplayUnitQuery(int (*query)()) { m_displayUnit = query; }

private:
  bool Prepare(ImportCallback* callback, const wchar_t* path, EImportType type, unsigned long dataTypes,
               bool intoRoad);

  std::unique_ptr<CSOProvider> m_pProvider;
  std::unique_ptr<TIECommonDefinitions> m_pDefinitions;
  std::unique_ptr<TIEJobOptions> m_pOptions;
  std::unique_ptr<CIEParsersLoader> m_pLoader;
  std::unique_ptr<wchar_t[]> m_pluginFolder;
  int (*m_displayUnit)() = nullptr;
};

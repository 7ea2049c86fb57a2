// CIEParsersLoader: finds the parser plug-in library that serves an import or export type, loads
// it, resolves its factory ("MakeImporter" or "MakeExporter"), keeps it loaded while further
// requests go to the same library, and runs the framework's import and export jobs with that
// factory. One loader serves one import; its destructor unloads the library.
//
// Plug-ins are loaded only from one folder, given by its absolute path (by default the running
// program's folder): never from the current folder or a search path, so a library planted
// elsewhere is never picked up. A library that is missing, that is no loadable library or that
// lacks the factory leaves the factory null and writes one line to the diagnostic log naming the
// library and the reason.
#pragma once

#include "orbisk/ieObjects/IEImportExport.h"
#include "platform/base/String.h"

class CIEParsersLoader {
public:
  using Text = qelv_text::CQelvStringT<wchar_t>;
  using TextList = qelv_templ::CQelvArray<Text>;

  // Plug-ins from the running program's folder.
  CIEParsersLoader();
  // Plug-ins from `pluginFolder` (an absolute path; a relative one finds nothing).
  explicit CIEParsersLoader(const Text& pluginFolder);
  CIEParsersLoader(const CIEParsersLoader&) = delete;
  CIEParsersLoader& operator=(const CIEParsersLoader&) = delete;
  virtual ~CIEParsersLoader();

  // The plug-in library of a type, without extension for imports and with ".dll" for exports;
  // types outside the tables go to the default library of their side.
  static Text ImportLibraryName(EImportType type);
  static Text ExportLibraryName(EExportType type);
  // The folder of the running program, without its final separator.
  static Text ProgramFolder();

  bool PrepareImporter(EImportType type);
  bool PrepareExporter(EExportType type);
  // -11 without a factory.
  EIEResult ImportInTheSameThread(CIEData* data, const Text& path, EImportType type);
  // Null without a factory; the caller owns the thread object.
  CWinThread* StartImportInSeparateThread(CIEData* data, const Text& path, EImportType type);
  EIEResult ExportInTheSameThread(CIEData* data, const Text& path, EExportType type);
  CWinThread* StartExportInSeparateThread(CIEData* data, const Text& path, EExportType type);
  // Asks the importer for the file's cross-section layers and, with two or more, lets the user
  // pick one (ChooseLayer). False without an importer factory.
  bool ChooseXSectionLayer(CIEData* data, const Text& path, EImportType type);

  const Text& ChosenXSectionLayer() const { return m_strChosenLayer; }
  const CString& LoadedLibraryName() const { return m_strLoadedLibrary; }
  bool IsLoaded() const { return m_hModule != nullptr; }
  const Text& PluginFolder() const { return m_strFolder; }

protected:
  // The user's choice among two or more layers: the layer choice dialog, modal and without an
  // owner, preset to the first layer. Empty means all layers.
  virtual Text ChooseLayer(const TextList& layers);

private:
  // Loads `library` from the plug-in folder and resolves `entry`; logs why when it fails.
  bool Load(const Text& library, const char* entry, FARPROC& factory);
  void Unload();

  HMODULE m_hModule = nullptr;
  TMakeExporter m_pMakeExporter = nullptr;
  TMakeImporter m_pMakeImporter = nullptr;
  CString m_strLoadedLibrary;
  Text m_strChosenLayer;
  Text m_strFolder;
};

// CAppSettings: the user's preferences that belong to no project, kept in the registry under
// HKEY_CURRENT_USER: list layouts, the text-file export format, paths, print and map options,
// the name this program shows to the site service, the site servers used before, the dozer
// dimension records, the largest grade change drawn as continuous, the grid-surface legends
// and the extended version information. The application object owns the one instance.
//
// The main key is "Software\Halvex\Orvan\Velmora"; the grid legends live in the sub-key
// "GridSurfaceSettings" of the grid key. Value names are string-table texts.
#pragma once

#include "platform/base/Registry.h"
#include "platform/base/String.h"
#include "velmora/AppVersionInfo.h"
#include "velmora/SettingsRecords.h"
#include "velmora/cameras/CameraLoginSetting.h"

#include <vector>

class CAppSettings {
public:
  CAppSettings();

  // Reads everything from the main key. On a key that does not hold
  // "UsingUpdatedRegistryFormat" yet, the values of the older layout are moved first and
  // nothing else is read in that run. True.
  bool Read(HKEY mainKey);
  void Write(HKEY mainKey);

  // Dozer list.
  bool GetDozer(size_t position, DozerDimensions& out) const;
  bool FindDozerDimensions(int number, DozerDimensions& out) const;
  void AddDozer(DozerDimensions& out);
  void UpdateDozer(DozerDimensions& record);
  bool RemoveDozer(const DozerDimensions& record);
  // Stores the record as it is: it replaces the listed record with its number, or is appended
  // with that number when none has it (a dozer saved after its removal comes back whole).
  void StoreDozer(const DozerDimensions& record);
  int NextDozerNumber() const;
  const std::vector<DozerDimensions>& Dozers() const { return m_dozers; }

  // The remote-view password handed to remote views of site clients: a setting whose
  // default is string 1461. It is kept only in memory and never logged.
  const CString& RemoteViewPassword() const;
  // An empty password restores the default.
  void SetRemoteViewPassword(const CString& password) { m_remoteViewPassword = password; }

  // The site cameras' login, stored protected for the user (never logged or shown).
  velmora::cameras::CameraLogin cameraLogin = velmora::cameras::DefaultCameraLogin();

  PointListLayout pointList;
  AlignmentTableLayout alignmentTable;
  ProfileTableLayout profileTable;
  TextFileFormat textFileFormat;
  CString textFileEditor;
  bool textFileEditorActive = true;
  CString lastFD3Path;
  CString lastGeoidPath;
  CString textFileDir;
  CString printTitleCompany;
  CString printTitleComment;
  int32_t printFontSize = 12;
  int32_t mapFontSize = 8;
  COLORREF mapBackgroundColor = 0;
  VeskConnectionsLayout connectionsLayout;
  CString localMachineName;
  std::vector<DozerDimensions> m_dozers;
  std::vector<DozerDimensions> m_removedDozers;
  std::vector<CString> siteServerNames;
  double maxGradeChange = 0.0;
  GridSurfaceSettings gridSurface;
  CAppVersionInfo versionInfo;

private:
  // Moves the values of the older layout; true when it ran.
  bool MoveFromOlderLayout(HKEY mainKey);
  bool ReadDozer(HKEY mainKey, DozerDimensions& dozer) const;
  CString DozerKeyName(const DozerDimensions& dozer) const;

  CString m_remoteViewPassword; // empty: the default
};

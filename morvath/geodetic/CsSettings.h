// Process-wide settings of the geodetic library layer: the log and the path settings.
//
// The log writes through the "Morvath" POCO logger; level 1 is an error, 2 a warning, 3 a notice,
// anything higher a debug line. The path settings hold the catalogue folder (where the catalogue
// files are read), the user folder (where user datums and projections are stored) and the
// machine-control data folder (where snake-grid data files are found).
#pragma once

#include <mutex>
#include <string>

namespace qelv::csx {

void Log(int level, const std::wstring& text);

class CCsPathSettings {
public:
  static CCsPathSettings& Instance();

  void SetCatalogueFolder(const std::wstring& folder);
  void SetUserFolder(const std::wstring& folder);
  // flag 1: the folder is the one files are looked up in; flag 0: the folder new files go to.
  void SetDataFolder(const std::wstring& folder, int flag);
  std::wstring CatalogueFolder() const;
  std::wstring UserFolder() const;
  std::wstring DataFolder() const;

private:
  CCsPathSettings() = default;
  mutable std::mutex m_lock;
  std::wstring m_catalogue;
  std::wstring m_user;
  std::wstring m_dataLookup;
  std::wstring m_dataOutput;
};

} // namespace qelv::csx

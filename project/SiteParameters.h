// CSiteParameters: the process-wide settings and working set of the program and of every library
// that runs a machine or shows design data. It owns the design project the program has open, the
// working cut/fill TIN, grids, point file and linework file with their iterators, holds the site's
// localization (the project's coordinate transformation) and carries the per-user settings kept in
// the site-parameters file's records "SiteParameters" and "TopoParameters".
//
// The program derives its own object from the site file at start-up and installs it as the
// singleton; a library used without that start-up gets a plain instance from Instance(). Most
// members are public data that the subsystems using them read and write without locking; the
// localization pointer, the firmware identifiers and the Bluetooth device list are guarded by the
// object's lock.
#pragma once

#include "platform/base/String.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

class CQJ3File;
class CGeoCutFillTIN;
class CGeoCutFillTINIterator;
class CGeoZGrid;
class CGeoZGridIterator;
class CGeoTINIterator;
class CGeoPlaneIterator;
class CGeoRoadIterator;
class CGeoSurfaceIterator;
class CPointFile;
class CLN3File;
class CXMLSiteFile;
namespace jp_Calvoro {
class CStdTransform;
}

// A remembered Bluetooth device.
struct BTDeviceInfo {
  CString name;
  CString address;

  bool operator==(const BTDeviceInfo&) const = default;
};

// A firmware identifier reported by a connected device: the device's identifier first, then its
// firmware version.
struct FirmwareVersionInfo {
  CString device;
  CString version;

  bool operator==(const FirmwareVersionInfo&) const = default;
};

// The design one bowl of an agricultural scraper works to: a Z-grid with a TIN behind it for the
// cells the grid leaves empty, or, without a grid, a list of planes tried in order. None of the
// iterators is owned.
struct ScraperDesignSet {
  CGeoZGridIterator* grid = nullptr;
  CGeoTINIterator* tin = nullptr;
  std::vector<CGeoPlaneIterator*> planes;
};

class CSiteParameters {
public:
  // The installed instance; a parameterless one is made and installed when there is none.
  static CSiteParameters* Instance();
  static void DestroyInstance();

  CSiteParameters();
  virtual ~CSiteParameters();
  CSiteParameters(const CSiteParameters&) = delete;
  CSiteParameters& operator=(const CSiteParameters&) = delete;

  // Whether the profile machine runs reversed; subclasses that know their machine answer.
  virtual bool IsProfileMachineReversed() { return false; }

  // --- Localization (under the lock) ---
  jp_Calvoro::CStdTransform* Localization() const;
  void SetLocalization(jp_Calvoro::CStdTransform& localization);
  bool LocalizationIsCalibrated() const;

  // --- Complex slope references: name to (bucket, laser) ---
  // True and both values when the name is known; the references are untouched otherwise.
  bool GetComplexSlopeReference(const CString& name, int& bucket, int& laser) const;
  void SetComplexSlopeReference(const CString& name, int bucket, int laser);
  void RemoveComplexSlopeReference(const CString& name);

  // --- Bluetooth devices and firmware identifiers (under the lock) ---
  void SetBTDeviceInfo(const std::vector<BTDeviceInfo>& devices);
  // An empty filter makes `devices` a copy of the whole list; otherwise the entries whose name
  // equals the filter exactly are appended to it.
  void GetBTDeviceInfo(std::vector<BTDeviceInfo>& devices, const CString& nameFilter) const;
  void AddFirmwareID(const FirmwareVersionInfo& info);
  // As GetBTDeviceInfo, the filter compared with the device identifier.
  void GetFirmwareIDs(std::vector<FirmwareVersionInfo>& ids, const CString& deviceFilter) const;

  CString GetFilePath() const { return m_strFilePath; }
  // The settings are saved through BuildXML by the program; this form saves nothing.
  bool SaveParameters(const CString& path);

  // --- Flags ---
  bool IgnoreRadioPlatformRestriction() const { return m_bIgnoreRadioPlatformRestriction; }
  void SetIgnoreRadioPlatformRestriction(bool value) { m_bIgnoreRadioPlatformRestriction = value; }
  bool CANPortsSwapped() const { return m_bCANPortsSwapped; }
  void SwapCANPorts() { m_bCANPortsSwapped = true; }
  bool AllowMLB() const { return m_bAllowMLB; }
  void SetAllowMLB() { m_bAllowMLB = true; }
  bool AllowEbriskLPS() const { return m_bAllowEbriskLPS; }
  void SetAllowEbriskLPS() { m_bAllowEbriskLPS = true; }
  bool AllowRusmaneCAN() const { return m_bAllowRusmaneCAN; }
  void SetAllowRusmaneCAN() { m_bAllowRusmaneCAN = true; }
  bool AlwaysAuto() const { return m_bAlwaysAuto; }
  void SetAlwaysAuto() { m_bAlwaysAuto = true; }
  bool Slew() const { return m_bSlew; }
  void SetSlew() { m_bSlew = true; }
  bool KelvrunHasGyro() const { return m_bKelvrunHasGyro; }
  void SetKelvrunHasGyro() { m_bKelvrunHasGyro = true; }

  // --- Control flag: whether the machines' position and 2D passes run in full and compute
  // control data. Set unless the program clears it; read by the machines' event threads. ---
  bool ControlFlag() const { return m_bControlFlag.load(); }
  void SetControlFlag(bool on) { m_bControlFlag.store(on); }

  // --- Owned working objects (made at construction, destroyed with the object) ---
  CQJ3File* m_pProject = nullptr;
  CGeoCutFillTIN* m_pCutFillTIN = nullptr;
  CGeoZGrid* m_pGrid1 = nullptr;
  CGeoZGrid* m_pGrid2 = nullptr;
  CGeoCutFillTINIterator* m_pCutFillTINIterator = nullptr;
  CGeoZGridIterator* m_pGridIterator = nullptr;
  CGeoRoadIterator* m_pRoadIterator = nullptr;
  CPointFile* m_pPointFile = nullptr;
  CLN3File* m_pLN3File = nullptr;
  // The surface iterators of the working surfaces; not owned.
  CGeoSurfaceIterator* m_pSurfaceIterators = nullptr;
  // The agricultural scrapers' designs, one for the front bowl and one for the rear; set by the
  // program that loads them, read by the bowls on every position event.
  ScraperDesignSet m_scraperFrontDesign;
  ScraperDesignSet m_scraperRearDesign;

  // --- Settings of the site file ---
  unsigned m_nCaptionString = 20272; // string id of the libraries' message-box title
  CString m_strLastMachineFile;
  CString m_strLastProjectFile;
  CString m_strCurrentResourceFile;
  double m_dLightBarZoneWidth = 0.06096;
  double m_dDefaultContourInterval = 0.6096;
  double m_dDefaultStationInterval = 15.24;
  double m_dDefaultPlaneGridInterval = 15.24;
  double m_dLastPolylineOffset = 0.0;
  CString m_strSiteServerName;
  int m_nSiteServerPort = 0;
  int m_nSiteConnectionTimeout = 0;
  // Whether the "SiteParameters" record was read in full.
  bool m_bSiteRecordRead = false;
  bool m_bTopoLoggingActive = false;
  int m_nTopoLoggingMethod = 0;
  int m_nTopoTimeInterval = 10;
  double m_dTopoMinDistance = 1.0;
  double m_dTopoElevationOffset = 0.0;
  CString m_strTopoLayer;
  // The layer the last point saved from a machine went to (by name); the next one is offered there.
  CString m_strLastPointLayer;
  // Name to (bucket, laser), in name order.
  std::map<CString, std::pair<int, int>> m_complexSlopeReferences;
  // Distance constants of the machine side: one foot and a hundred feet.
  double m_dFoot = 0.3048;
  double m_dHundredFeet = 30.48;
  double m_dCentimetre = 0.01;
  double m_dTenFeet = 3.048;

  // The process's instance, made by the first Instance() of any thread (the machine's threads and
  // the UI thread all ask for it).
  static std::atomic<CSiteParameters*> m_singleton;
  static std::mutex m_singletonLock;

protected:
  // Reads the settings of the site file (its unit records make the unit system).
  explicit CSiteParameters(CXMLSiteFile& siteFile);
  // Writes the settings and the unit records into the site file; saving it is the caller's.
  void BuildXML(CXMLSiteFile& siteFile);

private:
  // The working objects and the localization, for both constructions.
  void CreateWorkingObjects();

  CString m_strFilePath;
  jp_Calvoro::CStdTransform* m_pLocalization = nullptr;
  std::vector<BTDeviceInfo> m_btDevices;
  std::vector<FirmwareVersionInfo> m_firmwareIDs;
  bool m_bIgnoreRadioPlatformRestriction = false;
  bool m_bCANPortsSwapped = false;
  bool m_bAllowMLB = false;
  bool m_bAllowEbriskLPS = false;
  bool m_bAllowRusmaneCAN = false;
  bool m_bAlwaysAuto = false;
  bool m_bSlew = false;
  bool m_bKelvrunHasGyro = false;
  std::atomic<bool> m_bControlFlag{true};
  mutable std::mutex m_lock;
};

// The site's control project: its coordinate transformation (site calibration) with the
// calibration points, the laser transmitter stations set up on the site and the GPS almanac,
// stored in a GC3 file and bound to the site-parameters file, which names the site's GC3 file.
// One process-wide instance serves the program; local instances look into other GC3 files.
//
// GC3 format notes
// ----------------
// The GC3 file shares the design files' header prefix and 10-byte directory entries
// (DesignFile.h) but not their chunk chains: each block is one fixed structure or a chain of
// single records, each record beginning with a 14-byte link prefix (uint16 block type, uint32
// record size = the directory's size field, int32 next record, int32 previous record; -2 none).
// Header, 270 bytes: prefix with signature "Halvex GC3", version 2.6 written, flags (0x200 WGS84
// system used, 0x400 projection used, 0x800 geoid used); uint16 33 at 96 and the seed-point name
// (66 bytes) at 98; uint32 stored value at 164; uint16 directory count at 168, written 10; ten
// entries at 170. Blocks, written in this order one behind the other:
//   5  coordinate-system structure, 544 bytes (projection identifier, geoid file name, grid-to-
//      ground scale factor and elevation, datum name, snake-grid data file name), always;
//   2  default rotation and default scale (float64 each), 16 bytes, always;
//   3  almanac records of 96 bytes, satellites 1 to 32 in ascending order, when there are any;
//   1  calibration points of 278 bytes (186-byte 8-bit-text records in version 1.0 files);
//   4  transmitter stations of 228 bytes.
// Versions compare as decimal numbers (DesignFile.h): files before 2.05 switch the WGS84 system
// on whatever their flag says and mark every calibration point's WGS84 position valid; from
// 2.05 on the flag and the stored point flags hold, so files written here come back as written.
#pragma once

#include "platform/base/String.h"
#include "project/Almanac.h"
#include "project/SorvikTransmitterParams.h"

#include <cstdint>
#include <set>
#include <vector>

class CRedUruvoformation;
class CXMLSiteFile;
namespace designfile {
class ByteSource;
}

enum project_Error : std::int32_t {
  project_NoError = 0,
  // The file does not open for reading, or a block is shorter than its recorded size, or a block
  // or chain does not fit the file.
  project_ReadError = 1,
  // The file cannot be created, or a write does not write its full length.
  project_CreateError = 2,
  // The transformation refused a calibration point read from the file.
  project_PointRefused = 3,
};

inline constexpr std::uint32_t project_WGS84Used = 0x200;
inline constexpr std::uint32_t project_ProjectionUsed = 0x400;
inline constexpr std::uint32_t project_GeoidUsed = 0x800;

// The stored project name (32 characters at most) into a buffer of 33; 0 when the file does not
// open or its header fails the check.
int project_GetInternalName(const wchar_t* path, wchar_t* name);

class CProject {
public:
  // The process-wide project, made without a transformation when there is none yet.
  static CProject* Instance();
  // The process-wide project, made from the site file on `transformation` when there is none yet
  // (an existing one is returned unchanged).
  static CProject* Instance(CRedUruvoformation* transformation, CXMLSiteFile& siteFile);
  static void DestroyInstance();
  // A further project on `transformation`, ended with DestroyLocalInstance.
  static CProject* LocalInstance(CRedUruvoformation* transformation);
  static void DestroyLocalInstance(CProject* project);

  explicit CProject(CRedUruvoformation* transformation = nullptr);
  // Creates the data root when missing and reads the GC3 file that the site file's "Project"
  // record names there; a failed read leaves the project as far as it got.
  CProject(CRedUruvoformation* transformation, CXMLSiteFile& siteFile);
  CProject(const CProject& other) = default;
  CProject& operator=(const CProject& other) = default;
  virtual ~CProject() = default;

  // 1 read, 0 failed (the reason in *error where the format names one). The transformation is
  // reset first, whatever follows.
  int Read(const wchar_t* path, project_Error* error);
  // The same from bytes in memory (the file path stays as it was).
  int ReadFromMemory(const std::uint8_t* data, std::size_t size, project_Error* error);
  // 1 written, 0 failed (error 2). The file is replaced only when every write succeeded: a
  // failed write leaves an earlier file as it was.
  int Write(const wchar_t* path, project_Error* error);

  const CString& Name() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  const CString& FilePath() const { return m_filePath; }
  void ResetFilePath() { m_filePath.Empty(); }
  const CString& SeedPointName() const { return m_seedPointName; }
  std::uint32_t StoredValue() const { return m_storedValue; }
  CRedUruvoformation* Trans() const { return m_transformation; }
  CRedUruvoformation* Transformation() const { return m_transformation; }
  std::vector<CSorvikTransmitterParams>& SorvikStationData() { return m_stations; }
  void SetSorvikStationData(const std::vector<CSorvikTransmitterParams>& stations) { m_stations = stations; }
  int GetAlmanac(gps_Almanac& almanac) const
  {
    almanac = m_almanac;
    return 1;
  }
  void SetAlmanac(const gps_Almanac& almanac) { m_almanac = almanac; }
  // True when no calibration point has this name, letter case aside.
  bool IsControlPointNameUnique(const CString& name) const;
  // Records the file name of the project's path in the site file's "Project" record.
  void BuildXML(CXMLSiteFile& siteFile) const;

  static CProject* m_singleton;
  static std::set<CProject*> m_locals;

private:
  int ReadFrom(designfile::ByteSource& in, project_Error* error, const wchar_t* path);

  CString m_name;
  CString m_filePath;
  CString m_seedPointName;
  std::uint32_t m_storedValue = 0;
  CRedUruvoformation* m_transformation = nullptr;
  std::vector<CSorvikTransmitterParams> m_stations;
  gps_Almanac m_almanac;
};

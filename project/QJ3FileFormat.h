// The QJ3 project file: its header and the quick readers that answer from a file without loading
// the project.
//
// Format notes
// ------------
// A QJ3 file is the design-file container of DesignFile.h: an 1822-byte header, then blocks kept
// as chains of 18-byte-headed chunks. The header holds the prefix (signature "Halvex QJ3", version
// 2.31 as written), the seed-point name, the transformation's default rotation and scale, the
// current-surface ids, a kept value, a 30-entry directory at offset 192 and the record count of
// every block; fields introduced by later versions follow, each absent (and defaulted) in files
// older than its version.
//
// The directory holds 30 entries while up to 34 block types can be written. Every stored file and
// reader relies on the 1822-byte header and its 30 entries, so the writer keeps them: a project
// whose blocks would need a 31st entry is refused by `Write` (the earlier file is left intact).
//
// Surfaces: a TIN stores its vertices as grid coordinates about its centre, its triangles with
// the neighbour across each edge (block 14) and its break lines (block 18); a reader rebuilds the
// mesh's edges from the triangles and the neighbours they name, leaves deleted triangles out, and
// the stored constrained edges become the TIN's break lines again.
// Planes store their perimeter about the point on the surface. A road (and the profiles, held by
// a road of templates alone) keeps the road format's element chains just before its record. The
// cells of every grid form one index chain (24) and one data chain (25) of the 20-byte cell
// records as the grid stores them; the grid record keeps, beside the grid's geometry and times:
// base value (190), colour offset (182), colour interval (336), the two tolerances (352, 174),
// the eleven band colours (360), the user byte (492), the four type-7 values (498) and the three
// 13-entry colour lists (548, 600, 652); the other height-grid places are written as zero. A
// grid type without a flag bit (5 and 7) reads back as the default type. Surface descriptions
// and the entry colours the records carry are read back.
//
// The writer writes every byte the layouts leave undefined as zero. Texts live in five string
// blocks of 4, 8, 16, 32 and 64 characters chosen by length; records refer to strings,
// coordinates and attributes by (block type, chunk, slot).
#pragma once

#include "project/DesignFile.h"

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "tessam/GeoSurfaceImpl.h"

#include <cstdint>

#include <vector>

class CRedUruvoformation;
class CSorvikTransmitterParams;

inline constexpr std::size_t qj3def_HeaderSize = 1822;
inline constexpr std::size_t qj3def_DirectoryCapacity = 30;
inline constexpr std::uint16_t qj3def_BlockTypes = 37; // types 1 to 36
// The geoid and snake-grid file names the header holds, in UTF-16 units: a longer name cannot be
// saved, and is refused where it is chosen.
inline constexpr std::size_t qj3def_ReferenceFileChars = 64;

struct qj3def_FileHeader {
  designfile_HeaderPrefix prefix;
  char16_t seedName[33] = {};
  double rotation = 0.0;
  double scale = 0.0;
  std::uint16_t currentTin = 0xFFFF;
  std::uint16_t currentAlignment = 0xFFFF;
  double keptValue = 0.0;
  std::uint16_t directoryCount = qj3def_DirectoryCapacity;
  std::vector<designfile_DirEntry> directory; // at most 30 entries
  std::uint32_t counts[qj3def_BlockTypes] = {}; // record count by block type
  std::uint16_t currentPlane = 0xFFFF;
  char16_t description[257] = {};
  std::uint16_t currentSurface = 0xFFFF;
  std::uint16_t currentGrid = 0xFFFF;
  char16_t projection[65] = {};
  char16_t geoid[65] = {};
  double gridGroundScale = 1.0;
  char16_t projection2[65] = {};
  char16_t tarvelloId[33] = {};
  char16_t ownerId[33] = {};
  double gridGroundElevation = 0.0;
  std::uint16_t currentGround = 0xFFFF;
  std::uint16_t currentPattern = 0xFFFF;
  char16_t snakeGrid[65] = {};
  std::uint32_t templateCount = 0;

  std::uint32_t Count(std::uint16_t type) const { return type < qj3def_BlockTypes ? counts[type] : 0; }
  std::uint64_t Version() const
  {
    return designfile_VersionCode(prefix.majorVersion, prefix.minorVersion);
  }
};

// Encodes the whole header, 1822 bytes, with the 30-entry directory given.
void qj3def_EncodeHeader(designfile::Encoder& out, const qj3def_FileHeader& header);
// Reads a header from the source's position, checking the signature and filling the fields that
// the file's version does not carry with their defaults. False on any short read or refusal.
bool qj3def_DecodeHeader(designfile::ByteSource& in, const char* signature, qj3def_FileHeader& out);

// The project name from the header of a file of the given signature (at most 32 characters and a
// zero; `name` holds 33). 1 on success, 0 when the file cannot be read or has another signature.
int qj3def_ReadInternalName(const wchar_t* path, const char* signature, wchar_t* name);

// Reads the header of an open file from its current position.
int qjfile_ReadHeader(HANDLE file, const char* signature, qj3def_FileHeader* out);

struct qjfile_LayerInfo {
  wchar_t name[65] = {};
  wchar_t secondText[65] = {};
  COLORREF color = 0;
  std::uint16_t state = 0;
  double avoidanceProximity = 0.0;
};

struct qjfile_SurfaceInfo {
  wchar_t name[33] = {};
  wchar_t description[65] = {};
  std::uint16_t layer = 0xFFFF;
  geosurf_SurfaceType kind = geosurf_None;
  std::uint64_t creationTime = 0;
};

// The project name (at most 32 characters and a zero; `name` holds 33). 1 on success.
int qjfile_GetInternalName(const wchar_t* path, wchar_t* name);
// One entry per layer record, in file order. 1 on success; the vector is emptied first.
int qjfile_GetLayerInfo(const wchar_t* path, std::vector<qjfile_LayerInfo>& layers);
// One entry per surface record: the TINs, then the planes, the alignments and the grids. 1 on
// success; the vector is emptied first.
int qjfile_GetSurfaceInfo(const wchar_t* path, std::vector<qjfile_SurfaceInfo>& surfaces);
// The projection name, second projection text and geoid file name from the header; with a
// transformation, its grid-to-ground defaults and calibration points; with a station vector, the
// transmitter stations. 1 on success.
int qjfile_GetControlInfo(const wchar_t* path, CString& projection, CString& projection2, CString& geoid,
                          CRedUruvoformation* transformation, std::vector<CSorvikTransmitterParams>* stations);

// The reader of drawing-exchange (DXF) files, ASCII or binary: the HEADER's version and code page, the LAYER
// table and, from the ENTITIES section, POINT, TEXT, MTEXT, LINE, LWPOLYLINE, POLYLINE with its
// VERTEX records, and 3DFACE. Other sections and entities (blocks and their inserts, circles,
// arcs, dimensions, hatches, polygon meshes) are skipped.
//
// Input is untrusted: every line, count, number and name is bounded (DxfLimits), numbers must be
// finite, and anything malformed ends the read with an error and an empty drawing, never a
// fault. DWG files are recognised by their first bytes and refused.
#pragma once

#include "platform/farthen/DxfDrawing.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace farthen {

// What a read takes from the drawing (bits; 0x0F is everything).
inline constexpr unsigned kReadPoints = 0x01;
inline constexpr unsigned kReadFaces = 0x02;
inline constexpr unsigned kReadLinework = 0x04;
inline constexpr unsigned kReadLabels = 0x08;
inline constexpr unsigned kReadAll = 0x0F;

enum class DxfStatus {
  Ok,
  CannotOpen,      // the file could not be opened or read
  DwgNotSupported, // a DWG drawing: only DXF is read
  BinaryDxf,       // not given any more: binary DXF files are read as their ASCII form
  Malformed,       // not a well-formed ASCII DXF file (see the message)
  TooLarge,        // beyond one of the limits
  Cancelled,       // the progress callback asked to stop
};

struct DxfLimits {
  std::size_t maxFileBytes = std::size_t(1) << 31; // 2 GiB
  std::size_t maxLineChars = 4096;
  std::size_t maxLayers = 4096;
  std::size_t maxRecordGroups = 4 * 65535 + 256; // an LWPOLYLINE of the most vertices and its extras
  std::size_t maxEntities = 20'000'000;
  std::size_t maxPolylineVertices = 65535; // a project polyline holds at most this many
  std::size_t maxTextChars = 4096;
  double maxAbsCoordinate = 1e12;
};

struct DxfReadResult {
  DxfStatus status = DxfStatus::Ok;
  std::size_t line = 0; // 1-based line of the fault, 0 when none
  std::string message;  // what was wrong, for the user
  bool ok() const { return status == DxfStatus::Ok; }
};

// Progress of a read: percentage 0 to 100; returns false to stop the read.
using DxfProgress = bool (*)(double percent, void* context);

class DxfReader {
public:
  explicit DxfReader(DxfLimits limits = DxfLimits()) : m_limits(limits) {}

  // Reads the bytes of a whole file into `out` (cleared first; left empty on failure).
  DxfReadResult Read(const char* data, std::size_t size, unsigned what, DxfDrawing& out,
                     DxfProgress progress = nullptr, void* context = nullptr) const;
  // Reads a file from disk (the path as the file layer takes it).
  DxfReadResult ReadFile(const wchar_t* path, unsigned what, DxfDrawing& out, DxfProgress progress = nullptr,
                         void* context = nullptr) const;

  // The message shown for a status, in the program's words.
  static std::string StatusText(DxfStatus status);

private:
  DxfLimits m_limits;
};

} // namespace farthen

// CDxfFile: the import library's reader of DXF drawings, over the system's one DXF tokenizer
// (ASCII and binary files). It reads the layer table and the entities POINT, LINE, POLYLINE with
// VERTEX and SEQEND, 3DFACE and TEXT, entity by entity under the caller's control, or collects
// every point and 3D face of the ENTITIES section on a background thread that reports through
// callbacks. Values are taken by their group codes. Coordinates are in the user's display units
// and converted to metres: X becomes easting, Y northing and Z elevation.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CQuantityUnits;
namespace farthen {
class DxfGroupReader;
struct DxfGroup;
} // namespace farthen

enum dxffile_Error : int {
  dxffile_OpenFailed = 0,  // the file failed to open
  dxffile_ReadFailed = 1,  // a read failure, or the end of the file inside the entities
  dxffile_OutOfMemory = 2, // out of memory
  dxffile_Stopped = 3,     // stopped
};

enum DXF_ENTITY : int {
  DXF_ENTITY_LINE = 0,
  DXF_ENTITY_POINT = 1,
  DXF_ENTITY_TEXT = 6,
  DXF_ENTITY_SEQEND = 16,
  DXF_ENTITY_POLYLINE = 17,
  DXF_ENTITY_VERTEX = 18,
  DXF_ENTITY_3DFACE = 20,
  DXF_ENTITY_ENDSEC = 30,
  DXF_ENTITY_SEQEND_CLOSED = 31, // a SEQEND that closes a closed polyline
  DXF_ENTITY_NONE = -1,
};

// The end of the file met by the entity-by-entity reading (and a read failure).
class FGETS_EXCEPTION {
public:
  virtual ~FGETS_EXCEPTION() = default;
};

// The entity records GetEntity copies (points in metres).
struct dxf_line {
  geo_nee start;
  geo_nee end;
};
struct dxf_point {
  geo_nee point;
};
struct dxf_vertex {
  geo_nee point;
  double unused; // not set by the reader
};
struct dxf_3dface {
  geo_nee corner[3];
};
struct dxf_text {
  geo_nee point;
  float height;   // metres
  float rotation; // radians
  wchar_t text[65];
};

class CDxfFile {
public:
  struct dxf_layer {
    CString name;
    DWORD colour = 0; // 0x00BBGGRR
    int on = 1;
  };
  using CountCallback = void (*)(int count, void* user);
  using ErrorCallback = void (*)(dxffile_Error error, void* user);
  using EndCallback = void (*)(void* user);

  // Entity records are at most this many characters of text.
  static constexpr int kTextChars = 64;
  // The arrays of the background reading grow by this many entries.
  static constexpr int kGrowth = 500;

  CDxfFile();
  CDxfFile(const CDxfFile&) = delete;
  CDxfFile& operator=(const CDxfFile&) = delete;
  virtual ~CDxfFile();

  // For the background reading: keeps the callbacks and opens the file; 0 and error 0 when it
  // cannot be opened.
  int Open(const wchar_t* path, CQuantityUnits* units, dxffile_Error* error, CountCallback count,
           ErrorCallback onError, EndCallback onEnd, void* user);
  // For entity-by-entity reading: opens the file and reads the layer table; 0 and error 0 when
  // it cannot be opened. A drawing without a TABLES section has no layers and is read from its
  // start.
  int Open(const wchar_t* path, CQuantityUnits* units, dxffile_Error* error);

  // Positions the reader after the start of the ENTITIES section; 1.
  int StartLoad(dxffile_Error* error, int flag);
  // Reads the next entity; 0 at ENDSEC, else 1. Throws FGETS_EXCEPTION at the end of the file
  // or when the file cannot be read.
  int LoadNextEntity();
  int EntityType() const { return m_entityType; }
  // When `type` is the current entity's: copies its record (when `record` is given, of the
  // entity's record type), its layer name and colour; 1. Else 0.
  int GetEntity(int type, void* record, CString* layer, DWORD* colour) const;

  int NumberOfLayers() const { return static_cast<int>(m_layers.size()); }
  int GetNthLayer(int n, CString* name, int* on, DWORD* colour) const;
  // Case-blind; -1 when absent.
  int LayerIndexByName(const wchar_t* name) const;

  // Clears the stop flag and starts the background reading; whether it runs.
  int StartLoading();
  // Raises the stop flag, waits for the thread and closes.
  void StopLoading();
  // Raises the stop flag only: the thread ends at its next entity.
  void RequestStop() { m_stop.store(true); }

  const geo_nee* Points() const { return m_points.data(); }
  int NumberOfPoints() const { return m_nPoints; }
  // Three corners per face.
  const geo_nee* Triangles() const { return m_triangles.data(); }
  int NumberOfTriangles() const { return m_nTriangles; }
  // The faces the triangle array has room for (it grows in steps of kGrowth).
  int TriangleCapacity() const { return static_cast<int>(m_triangles.capacity() / 3); }

  // Stops and waits for a running background reading, then closes the file and frees the arrays.
  void Close();

protected:
  // The next group; throws FGETS_EXCEPTION at the end of the file or on a read failure.
  void ReadGroup(farthen::DxfGroup& group);
  // Moves after the start of the named section ("0 SECTION", "2 name", names compared
  // case-blind); 1 when found, else 0 with the reader back at the start of the file.
  int SeekTo(const wchar_t* section);
  // Reads to the next entity whose name is in the entity map (case-sensitive) and returns its
  // type; throws at the end of the file.
  int SeekEntity();

private:
  struct Entity;
  static unsigned LoadingThread(void* self);
  void Load();
  void ReadLayerTable();
  bool Reopen();
  void CloseFile();
  void FreeArrays();
  double East(double x) const;
  double North(double y) const;
  double Elevation(double z) const;
  DWORD ColourOf(int number, const CString& layer) const;
  // The groups of the current entity up to the next group 0, whose name is kept.
  void ReadEntityGroups(Entity& entity);

  std::unique_ptr<farthen::DxfGroupReader> m_file;
  CString m_path;
  CQuantityUnits* m_units = nullptr;
  std::vector<dxf_layer> m_layers;
  // The name of the group 0 that ended the last entity read, when it has not been handled.
  std::string m_pending;
  bool m_hasPending = false;

  int m_entityType = DXF_ENTITY_NONE;
  CString m_entityLayer;
  DWORD m_entityColour = 0;
  union {
    dxf_line line;
    dxf_point point;
    dxf_vertex vertex;
    dxf_3dface face;
    dxf_text text;
  } m_record{};
  int m_polylineFlags = 0;

  std::vector<geo_nee> m_points;
  int m_nPoints = 0;
  std::vector<geo_nee> m_triangles;
  int m_nTriangles = 0;

  HANDLE m_thread = nullptr;
  std::atomic<bool> m_stop{true};
  CountCallback m_countCallback = nullptr;
  ErrorCallback m_errorCallback = nullptr;
  EndCallback m_endCallback = nullptr;
  void* m_user = nullptr;
  dxffile_Error m_lastError = dxffile_OpenFailed;
};

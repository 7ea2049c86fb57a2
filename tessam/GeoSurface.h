// The surface handle: owns at most one design surface (TIN, plane, road, cut/fill TIN or
// elevation grid) and lets the rest of the system hold a surface without caring what kind it is.
// It recognises a design file by its header (never by its extension), reads and writes each
// kind's own file, keeps the display colours (pushing them into the child), converts planes and
// roads to TINs, samples itself into an elevation grid and remembers, under an optional registry
// key, the file of the surface it held last ("Last used").
//
// Copies: a copy (copy constructor or assignment) owns a child of its own, made as Copy makes
// it, so two handles never own one child. Set takes the given child without releasing the one
// held before; Set(nullptr, geosurf_None) detaches a child the caller owns elsewhere.
//
// The handle has no lock of its own: the child carries one, the surface iterator has its own,
// and replacing a child while an iterator evaluates it is the caller's to prevent.
#pragma once

#include "tessam/GeoSurfaceImpl.h"

#include <cstdint>

class CGeo7PTrans;
class CGeoPoint;
class CGeoPlane;
class CGeoRoad;
class CGeoTIN;
class CGeoZGrid;
class CGeoSurfaceIterator;
class CProgressCtrl;
class CWnd;
struct geo_nee;

// A drawing host's callback: its data and a value; the result tells whether to go on.
using geosurf_DrawCallback = int (*)(void* data, double value);

// Errors of Read and Write; numbered as the concrete readers' own error codes.
enum geosurf_Error : std::int32_t {
  geosurf_NoError = 0,
  geosurf_ReadError = 2,
  geosurf_CreateError = 3,
  geosurf_OutOfMemory = 4,
};

// Kind of a design file by its header: 1 and the kind when a header reader accepts it (name up to
// 32 characters, description up to 64, either pointer may be null), 0 and geosurf_None otherwise.
int geosurf_GetNameAndType(const wchar_t* path, CString* name, CString* description, geosurf_SurfaceType& type);

class CGeoSurface {
public:
  // Size of the "Last used" registry value: 261 UTF-16 units.
  static constexpr unsigned kLastUsedBytes = 522;
  static constexpr std::uint32_t kDefaultColor = 0xFFFFFF;

  CGeoSurface();
  // Restores the surface last used under the key (HKEY_LOCAL_MACHINE); an empty key remembers
  // nothing.
  explicit CGeoSurface(const CString& registryKey);
  CGeoSurface(CGeoSurfaceImpl* child, geosurf_SurfaceType type);
  CGeoSurface(const CGeoSurface& other);
  CGeoSurface& operator=(const CGeoSurface& other);
  // Records "Last used" when there is a key and a child, then resets.
  virtual ~CGeoSurface();

  // Makes this handle an independent copy of source: settings, key and a new child of the same
  // class assigned from the source's child.
  void Copy(const CGeoSurface& source);
  void Reset();
  // Takes child (the previous child is neither reset nor released); a TIN or a plane gives its
  // colours to the handle.
  void Set(CGeoSurfaceImpl* child, geosurf_SurfaceType type);

  // --- Forwarding to the child ---
  geosurf_SurfaceType Type() const;
  CGeoSurfaceImpl* Child() const { return m_child; }
  CString Name() const;
  CString Description() const;
  CString FilePath() const;
  void SetName(const CString& name);
  void SetDescription(const CString& description);
  void SetFilePath(const CString& path);
  void ResetName();
  void ResetDescription();
  void ResetFilePath();
  void GridTransform(CGeo7PTrans& transformation);
  CString FileExtension() const;
  int IsAUsefulSurface() const;
  bool CanBeIsolated() const;
  void SetModifiedFlag(int modified);
  int IsModified() const;
  void ClearSelection();
  bool IsolateSurfaceRegion(geo_nee& seed, double maxDeflection, double extensionDistance, double radius,
                            double extensionGrade);
  void StopSurfaceIsolation();
  bool SurfaceIsIsolated() const;
  // The handle draws no surface of any kind into a site window: the views that show surfaces
  // draw each kind themselves. Nothing is drawn and the callback is never called.
  void DrawSurface(CWnd* siteWindow, std::uint32_t color, double scale, geosurf_DrawCallback callback, void* data,
                   double tolerance) const;

  // --- Display settings ---
  void SetRegKey(const CString& key) { m_regKey = key; }
  const CString& RegKey() const { return m_regKey; }
  void SetSurfaceVisible(int visible) { m_visible = visible; }
  int SurfaceIsVisible() const { return m_visible; }
  std::uint32_t PlanColor() const { return m_planColor; }
  std::uint32_t ProfileColor() const { return m_profileColor; }
  std::uint32_t ContourColor() const { return m_contourColor; }
  std::uint32_t PerimeterColor() const { return m_perimeterColor; }
  void SetPlanColor(std::uint32_t color);
  void SetProfileColor(std::uint32_t color);
  void SetContourColor(std::uint32_t color);
  void SetPerimeterColor(std::uint32_t color);

  // --- Extents (GEO_UNSET where the kind has none) ---
  double MinEasting() const;
  double MinNorthing() const;
  double MaxEasting() const;
  double MaxNorthing() const;
  double MinElevation() const;
  double MaxElevation() const;

  // --- Files ---
  int Read(const wchar_t* path, geosurf_Error* error);
  int Write(const wchar_t* path, geosurf_Error* error);

  // --- Conversions and derived surfaces ---
  static bool ConvertRoadToTin(CGeoRoad* road, CGeoTIN* tin);
  static bool ConvertPlaneToTin(CGeoPlane* plane, CGeoTIN* tin);
  void SetRoadAsTIN(CGeoRoad* road, CGeoTIN* tin, double tolerance, CProgressCtrl* progress);
  void CreateDummySurfaceAroundRoad(CGeoRoad* road, CGeoTIN* tin, double tolerance, CProgressCtrl* progress);
  void CreateGridSurface(CGeoZGrid* grid, double interval, CProgressCtrl* progress);
  void DefaultPositionOnSurface(CGeoPoint& point, CGeoSurfaceIterator* iterator);

private:
  void WriteLastUsed() const;
  void CopySettings(const CGeoSurface& other);

  CString m_empty;
  CGeoSurfaceImpl* m_child = nullptr;
  int m_visible = 1;
  std::uint32_t m_planColor = kDefaultColor;
  std::uint32_t m_profileColor = kDefaultColor;
  std::uint32_t m_contourColor = kDefaultColor;
  std::uint32_t m_perimeterColor = kDefaultColor;
  CString m_regKey;
};

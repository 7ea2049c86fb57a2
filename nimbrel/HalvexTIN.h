// HalvexTIN: a triangulated surface handed across the library's interface in plain types (wide C
// strings, int, double), so that callers need none of the geometry library's headers. It is empty
// or owns one TIN. The TIN query takes one as its design boundary and hands its as-built TIN over
// in one; callers build, read, write and inspect them.
//
// A copy is deep: the copy owns a TIN of its own with the same content, so two objects never own
// one TIN. One thread at a time uses an object (the TIN itself locks its own tables).
#pragma once

#include <memory>

class CGeoTIN;

namespace Nimbrel {

// The out-parameter of the file and data operations.
enum halvextin_Error {
  halvextin_NoError = 0,
  halvextin_Failed = 1,      // no TIN to work on, or the geometry library refused the data
  halvextin_ReadFailed = 2,  // reading the TN3 file failed
  halvextin_WriteFailed = 3, // no TIN, or writing the TN3 file failed
  halvextin_OutOfMemory = 4, // an allocation failed
};

class HalvexTIN {
public:
  HalvexTIN();
  // Takes the TIN over (null: an empty object).
  explicit HalvexTIN(std::unique_ptr<CGeoTIN> tin);
  HalvexTIN(const HalvexTIN& other);
  HalvexTIN& operator=(const HalvexTIN& other);
  virtual ~HalvexTIN();

  // Called with 0 ... 100 while ReadTN3, WriteTN3, SetTINData and ConsolidateTIN work; does
  // nothing here. A caller derives to show progress.
  virtual void OnProgress(double percent);

  // Deletes the held TIN; the object becomes empty.
  void Reset();

  // Discards the held TIN and reads the TN3 file; on failure the object is left empty (error 2).
  int ReadTN3(const wchar_t* path, halvextin_Error& error);
  // Writes the held TIN as a TN3 file; error 3 without a TIN or when the write fails.
  int WriteTN3(const wchar_t* path, halvextin_Error& error);
  // Discards the held TIN and makes one of the given data: pointCount (easting, northing,
  // elevation) triples, triangleCount point-index triples (a triangle with a repeated index is
  // dropped), lineCount point-index pairs kept as break lines. On failure the object is empty.
  int SetTINData(const wchar_t* name, int pointCount, const double* points, int triangleCount,
                 const int* triangles, int lineCount, const int* lines, halvextin_Error& error);
  // Rebuilds the TIN from its live triangles, merging points within the tolerance, keeps the
  // break lines and drops the boundary segments the TIN derives itself; the TIN is unchanged
  // when it fails.
  int ConsolidateTIN(double tolerance, halvextin_Error& error);

  // All four set to the unset value 2e-308 first; with a TIN, its extents.
  void GetExtents(double& minEasting, double& minNorthing, double& maxEasting, double& maxNorthing);
  int NumberOfPoints();
  int NumberOfTriangles();
  int NumberOfLines();
  // Easting before northing. 0, outputs untouched, without a TIN or for an index it refuses.
  int GetNthPoint(int n, double& easting, double& northing, double& elevation);
  // The three corner point indexes; 0 without a TIN, out of range or for a deleted triangle.
  int GetNthTriangle(int n, int& a, int& b, int& c);
  int GetNthLine(int n, int& from, int& to);
  // The TIN's own name text, valid while the TIN lives unchanged; an empty text without a TIN.
  const wchar_t* Name();

  // The held TIN, for the library's queries (null when empty); it stays this object's.
  CGeoTIN* TIN() const { return m_tin.get(); }

private:
  // Discards the held TIN and holds a new empty one; false (error 4, object empty) when memory
  // runs out.
  bool StartAfresh(halvextin_Error& error);

  std::unique_ptr<CGeoTIN> m_tin;
};

} // namespace Nimbrel

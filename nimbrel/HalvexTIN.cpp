/*
 * Builds, reads, writes, rebuilds and inspects one triangulated surface, which is either held or
 * absent. ReadTN3 and SetTINData go through StartAfresh, so the old surface is gone before the new
 * data is looked at, and a failure they report leaves the object empty. ConsolidateTIN works the
 * other way: it fills a second TIN and puts it in place only on success. The library's error codes
 * are reduced to halvextin_Error, and its progress calls come back to the object through
 * ReportProgress.
 */
#include "nimbrel/HalvexTIN.h"

#include "tessam/GeoTIN.h"

#include <new>
#include <vector>

namespace Nimbrel {

namespace {

// The progress function the geometry library calls: the object's OnProgress, and always go on.
int ReportProgress(void* userData, double percent)
{
  // The cast from void* is valid only because the methods below pass this as a HalvexTIN*; a
  // pointer of another type must not be passed as userData.
  static_cast<HalvexTIN*>(userData)->OnProgress(percent);
  return 1;
}

// A new empty TIN, or null when memory runs out.
std::unique_ptr<CGeoTIN> NewTIN()
{
  try {
    return std::unique_ptr<CGeoTIN>(new CGeoTIN);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Only running out of memory keeps its own code; every other library error becomes
// halvextin_Failed.
halvextin_Error FailureOf(geotin_Error error)
{
  return error == geotin_OutOfMemory ? halvextin_OutOfMemory : halvextin_Failed;
}

CString TextOf(const wchar_t* text)
{
  return CString(text ? text : L"");
}

} // namespace

HalvexTIN::HalvexTIN() = default;

HalvexTIN::HalvexTIN(std::unique_ptr<CGeoTIN> tin) : m_tin(std::move(tin)) {}

// Unlike NewTIN, the copy does not catch std::bad_alloc, so a failed allocation reaches the caller
// as an exception.
HalvexTIN::HalvexTIN(const HalvexTIN& other)
{
  if (other.m_tin)
    m_tin = std::make_unique<CGeoTIN>(*other.m_tin);
}

HalvexTIN& HalvexTIN::operator=(const HalvexTIN& other)
{
  if (this == &other)
    return *this;
  // The copy is made before the held TIN goes, so a failed copy leaves this object as it was.
  std::unique_ptr<CGeoTIN> copy = other.m_tin ? std::make_unique<CGeoTIN>(*other.m_tin) : nullptr;
  Reset();
  m_tin = std::move(copy);
  return *this;
}

HalvexTIN::~HalvexTIN()
{
  Reset();
}

void HalvexTIN::OnProgress(double) {}

void HalvexTIN::Reset()
{
  if (!m_tin)
    return;
  m_tin->Reset();
  m_tin.reset();
}

// On true the error is already halvextin_NoError, so the callers set it again only when a later
// step fails.
bool HalvexTIN::StartAfresh(halvextin_Error& error)
{
  Reset();
  m_tin = NewTIN();
  error = m_tin ? halvextin_NoError : halvextin_OutOfMemory;
  return m_tin != nullptr;
}

int HalvexTIN::ReadTN3(const wchar_t* path, halvextin_Error& error)
{
  if (!StartAfresh(error))
    return 0;
  geotin_Error tinError = geotin_NoError;
  // A null path gives 0 without calling the library and takes the same failure route as an
  // unreadable file; the earlier TIN is gone in both cases.
  const int result = path ? m_tin->Read(path, &tinError, &ReportProgress, this) : 0;
  if (result)
    return result;
  error = halvextin_ReadFailed;
  Reset();
  return 0;
}

int HalvexTIN::WriteTN3(const wchar_t* path, halvextin_Error& error)
{
  error = halvextin_NoError;
  geotin_Error tinError = geotin_NoError;
  if (m_tin && path && m_tin->Write(path, &tinError, &ReportProgress, this))
    return 1;
  error = halvextin_WriteFailed;
  return 0;
}

int HalvexTIN::SetTINData(const wchar_t* name, int pointCount, const double* points, int triangleCount,
                          const int* triangles, int lineCount, const int* lines, halvextin_Error& error)
{
  if (!StartAfresh(error))
    return 0;
  // The counts are checked before the casts below, since -1 would become 4294967295 as an unsigned
  // count.
  if (pointCount < 0 || triangleCount < 0 || lineCount < 0) {
    error = halvextin_Failed;
    Reset();
    return 0;
  }
  geotin_Error tinError = geotin_NoError;
  int result = 0;
  try {
    result = m_tin->SetTINData(points, static_cast<std::uint32_t>(pointCount), triangles,
                               static_cast<std::uint32_t>(triangleCount), lines,
                               static_cast<std::uint32_t>(lineCount), &ReportProgress, this, &tinError);
  } catch (const std::bad_alloc&) {
    // The exception leaves result at 0, so it joins the library's own failures in the branch below
    // and comes out as halvextin_OutOfMemory.
    tinError = geotin_OutOfMemory;
  }
  if (!result) {
    error = FailureOf(tinError);
    Reset();
    return 0;
  }
  m_tin->SetName(TextOf(name));
  return result;
}

int HalvexTIN::ConsolidateTIN(double tolerance, halvextin_Error& error)
{
  error = halvextin_NoError;
  if (!m_tin) {
    error = halvextin_Failed;
    return 0;
  }
  // The new TIN is built beside the held one, which is only read until the final move, so each
  // early return keeps the old content.
  std::unique_ptr<CGeoTIN> rebuilt = NewTIN();
  if (!rebuilt) {
    error = halvextin_OutOfMemory;
    return 0;
  }
  geotin_Error tinError = geotin_NoError;
  int result = 0;
  try {
    // The corners of the live triangles, three a triangle, in triangle order.
    std::vector<geo_nee> corners;
    const std::uint32_t triangleCount = m_tin->NumberOfTriangles();
    // The reserve counts live triangles only, while the loop must run over all records, because
    // deleted ones keep their places in the index range.
    corners.reserve(3 * static_cast<std::size_t>(m_tin->NumberOfActiveTriangles()));
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
      const geotin_Triangle* triangle = m_tin->NthTriangle(t);
      if ((triangle->flags & GEOTIN_TRI_DELETED) || triangle->point[0] == GEOTIN_NONE)
        continue;
      geo_nee corner[3];
      // Corners go in only when all three positions are read, so the list length stays a multiple
      // of three and the division below is exact: 5 records with 1 deleted and 4 readable give 12
      // corners and 4 triangles.
      if (m_tin->GetNEE(triangle->point[0], corner[0]) && m_tin->GetNEE(triangle->point[1], corner[1]) &&
          m_tin->GetNEE(triangle->point[2], corner[2]))
        corners.insert(corners.end(), corner, corner + 3);
    }
    result = rebuilt->CreateTriangles(static_cast<std::uint32_t>(corners.size() / 3), corners.data(),
                                      &ReportProgress, this, &tinError, tolerance);
    // The break lines and other given lines; the hole and region boundaries the TIN derives again.
    const std::uint32_t segmentCount = m_tin->NumberOfLineSegments();
    for (std::uint32_t s = 0; s < segmentCount; ++s) {
      const geotin_LineSegment segment = *m_tin->NthSegment(s);
      if (segment.marker == geotin_HoleBoundary || segment.marker == geotin_RegionBoundary)
        continue;
      geo_nee from{}, to{};
      // A line with an end whose position cannot be read is left out; the rebuild goes on without
      // it.
      if (!m_tin->GetNEE(segment.point0, from) || !m_tin->GetNEE(segment.point1, to))
        continue;
      // Point indexes of the held TIN do not carry over to the rebuilt one, so a line's ends are
      // matched by position. The tolerance is the one given to CreateTriangles, so that the ends
      // meet the merged corners.
      const std::uint32_t a = rebuilt->AddUniquePoint(from, tolerance);
      const std::uint32_t b = rebuilt->AddUniquePoint(to, tolerance);
      rebuilt->AddSegment(a, b, segment.marker);
    }
    rebuilt->SetName(m_tin->Name());
  } catch (const std::bad_alloc&) {
    // The held TIN has not been touched: it is replaced only below, once the new one is whole.
    result = 0;
    tinError = geotin_OutOfMemory;
  }
  if (!result) {
    error = FailureOf(tinError);
    return 0;
  }
  // The new TIN takes the old one's place whole (the same content a copy into it would give,
  // without a copy that could run out of memory half-way).
  m_tin = std::move(rebuilt);
  return result;
}

void HalvexTIN::GetExtents(double& minEasting, double& minNorthing, double& maxEasting, double& maxNorthing)
{
  minEasting = minNorthing = maxEasting = maxNorthing = GEO_UNSET;
  if (!m_tin)
    return;
  minEasting = m_tin->MinEasting();
  minNorthing = m_tin->MinNorthing();
  maxEasting = m_tin->MaxEasting();
  maxNorthing = m_tin->MaxNorthing();
}

int HalvexTIN::NumberOfPoints()
{
  return m_tin ? static_cast<int>(m_tin->NumberOfPoints()) : 0;
}

// Deleted triangles are included, so this is the limit for n in GetNthTriangle and can exceed the
// number of live ones. A caller looping from 0 to the count less 1 must skip the indexes that
// return 0.
int HalvexTIN::NumberOfTriangles()
{
  return m_tin ? static_cast<int>(m_tin->NumberOfTriangles()) : 0;
}

// Counts every segment the TIN holds, hole and region boundaries among them, so it can be more
// than the break lines given to SetTINData.
int HalvexTIN::NumberOfLines()
{
  return m_tin ? static_cast<int>(m_tin->NumberOfLineSegments()) : 0;
}

int HalvexTIN::GetNthPoint(int n, double& easting, double& northing, double& elevation)
{
  geo_nee point{};
  // A negative n turns into a very large index, -1 into 4294967295, and is left to GetNEE to
  // refuse. Reading into a local point keeps the caller's variables untouched on failure.
  if (!m_tin || !m_tin->GetNEE(static_cast<std::uint32_t>(n), point))
    return 0;
  easting = point.east;
  northing = point.north;
  elevation = point.elev;
  return 1;
}

int HalvexTIN::GetNthTriangle(int n, int& a, int& b, int& c)
{
  std::uint32_t e0, e1, e2, p0, p1, p2;
  if (!m_tin || !m_tin->GetTriangle(static_cast<std::uint32_t>(n), e0, e1, e2, p0, p1, p2))
    return 0;
  a = static_cast<int>(p0);
  b = static_cast<int>(p1);
  c = static_cast<int>(p2);
  return 1;
}

int HalvexTIN::GetNthLine(int n, int& from, int& to)
{
  std::uint32_t p0, p1;
  if (!m_tin || !m_tin->GetSegment(static_cast<std::uint32_t>(n), p0, p1))
    return 0;
  from = static_cast<int>(p0);
  to = static_cast<int>(p1);
  return 1;
}

// The text belongs to the held TIN, so Reset, ReadTN3, SetTINData, an assignment from another
// object or a successful ConsolidateTIN ends its life; a caller that needs it longer must copy it.
const wchar_t* HalvexTIN::Name()
{
  return m_tin ? m_tin->StoredName().GetString() : L"";
}

} // namespace Nimbrel

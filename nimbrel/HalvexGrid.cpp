/*
 * Puts plain-typed calls in front of one sparse elevation grid of the geometry library and gives
 * defined answers when there is no grid. The constructors allocate the grid, and running out of
 * memory there leaves a null pointer instead of an exception, so the operations test the pointer
 * before they use it. Without a grid the bool operations return false, the elevation and frame
 * queries GEO_UNSET and the dimensions 0. Content arrives cell by cell, from a file, by assignment
 * or by taking over a whole grid.
 */
#include "nimbrel/HalvexGrid.h"

#include "tessam/GeoZGrid.h"

#include <cfloat>
#include <new>

namespace Nimbrel {

namespace {

// With from null the new grid is empty, otherwise it is a copy of from. Only std::bad_alloc
// becomes a null result; another exception passes through.
std::unique_ptr<CGeoZGrid> NewGrid(const CGeoZGrid* from = nullptr)
{
  try {
    return std::unique_ptr<CGeoZGrid>(from ? new CGeoZGrid(*from) : new CGeoZGrid);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

} // namespace

HalvexGrid::HalvexGrid() : m_grid(NewGrid()) {}

HalvexGrid::HalvexGrid(double originX, double originY, double orientation, double interval,
                       unsigned short dimensionX, unsigned short dimensionY)
    : m_grid(NewGrid())
{
  SetGrid(originX, originY, orientation, interval, dimensionX, dimensionY);
}

HalvexGrid::HalvexGrid(const HalvexGrid& other) : m_grid(NewGrid(other.m_grid.get())) {}

HalvexGrid& HalvexGrid::operator=(const HalvexGrid& other)
{
  if (this == &other || !other.m_grid)
    return *this;
  // Assigning into the held grid keeps the same CGeoZGrid object, so a pointer from Grid() still
  // points to a live grid afterwards.
  if (m_grid)
    *m_grid = *other.m_grid;
  else
    m_grid = NewGrid(other.m_grid.get());
  return *this;
}

HalvexGrid::~HalvexGrid() = default;

bool HalvexGrid::SetGrid(double originX, double originY, double orientation, double interval,
                         unsigned short dimensionX, unsigned short dimensionY)
{
  return m_grid && m_grid->SetGrid(originX, originY, orientation, interval, dimensionX, dimensionY, 1.0, 0.0);
}

bool HalvexGrid::SetCellData(unsigned short column, unsigned short row, const float* elevation,
                             const unsigned* flags, const unsigned* passCount, const std::uint64_t* time,
                             const float* elevationChange)
{
  return m_grid && m_grid->SetValue(column, row, elevation, flags, passCount, time, elevationChange);
}

bool HalvexGrid::GetCellData(unsigned short column, unsigned short row, float* elevation, unsigned* flags,
                             unsigned* passCount, std::uint64_t* time, float* elevationChange)
{
  // The empty-cell values first: a cell beyond the grid gets them too.
  if (elevation)
    *elevation = FLT_MAX;
  if (flags)
    *flags = 0;
  if (passCount)
    *passCount = 0;
  if (time)
    *time = 0;
  if (elevationChange)
    *elevationChange = FLT_MAX;
  return m_grid && m_grid->GetValue(column, row, elevation, flags, passCount, time, elevationChange);
}

double HalvexGrid::GetCellElevation(unsigned short column, unsigned short row)
{
  return m_grid ? m_grid->GridElevation(column, row) : GEO_UNSET;
}

double HalvexGrid::MinElevation()
{
  return m_grid ? m_grid->MinElevation() : GEO_UNSET;
}

double HalvexGrid::MaxElevation()
{
  return m_grid ? m_grid->MaxElevation() : GEO_UNSET;
}

double HalvexGrid::OriginX()
{
  return m_grid ? m_grid->OriginX() : GEO_UNSET;
}

double HalvexGrid::OriginY()
{
  return m_grid ? m_grid->OriginY() : GEO_UNSET;
}

double HalvexGrid::Orientation()
{
  return m_grid ? m_grid->Orientation() : GEO_UNSET;
}

double HalvexGrid::Interval()
{
  return m_grid ? m_grid->Interval() : GEO_UNSET;
}

unsigned short HalvexGrid::DimensionX()
{
  // The cast keeps the low 16 bits: 65541 columns would read as 5.
  return m_grid ? static_cast<unsigned short>(m_grid->DimensionX()) : 0;
}

unsigned short HalvexGrid::DimensionY()
{
  return m_grid ? static_cast<unsigned short>(m_grid->DimensionY()) : 0;
}

void HalvexGrid::SetName(const wchar_t* name)
{
  if (m_grid)
    m_grid->SetName(CString(name ? name : L""));
}

const CString& HalvexGrid::Name()
{
  // Name returns a reference, so the empty name must outlive the call; one static string serves
  // the objects without a grid.
  static const CString none;
  return m_grid ? m_grid->StoredName() : none;
}

bool HalvexGrid::Write(const wchar_t* path)
{
  return m_grid && path && m_grid->Write(path, 1024);
}

bool HalvexGrid::Read(const wchar_t* path)
{
  return m_grid && path && m_grid->Read(path);
}

void HalvexGrid::Reset()
{
  if (m_grid)
    m_grid->Empty();
}

void HalvexGrid::ReplaceGrid(std::unique_ptr<CGeoZGrid> grid)
{
  // The move deletes the held grid, which ends the life of pointers taken from Grid() before.
  if (grid)
    m_grid = std::move(grid);
}

} // namespace Nimbrel

/*
 * Hands new surfaces to the project and prepares the transforms, names and unit factors that
 * commands work with. The four add functions differ only in the CQJ3File members they pass to one
 * template, which adds the object and then makes it current. The transform setters likewise share
 * one helper and fill in just the shift or the scale. No state is kept between calls.
 */
#include "velmora/commands/CommandSupport.h"

#include "morvath/Geo7PTrans.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/WinTime.h"
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"

#include <cmath>
#include <memory>

namespace velmora::commands {

namespace {

// Adds the surface with the arguments every command uses and makes the last of its kind current.
template <typename Surface>
bool AddCurrent(CQJ3File& project, Surface* surface, int (CQJ3File::*add)(Surface*, std::uint16_t, std::uint16_t,
                                                                           std::uint64_t, std::uint16_t,
                                                                           const wchar_t*),
                std::uint16_t (CQJ3File::*count)() const, void (CQJ3File::*setCurrent)(std::uint16_t))
{
  // Holding the object here frees it on the early return, so callers never delete what they
  // passed, whatever the result. A null pointer counts as a failed add.
  std::unique_ptr<Surface> owned(surface);
  if (!owned || !(project.*add)(owned.get(), kNoLayer, kVisibleSurface, 0, 0, nullptr))
    return false;
  // Ownership is let go only after the add succeeded; otherwise the object would be deleted while
  // the project still holds it.
  owned.release();
  (project.*setCurrent)(static_cast<std::uint16_t>((project.*count)() - 1));
  return true;
}

void SetAboutOrigin(CGeo7PTrans& transformation, double east, double north, double elevation, double scale)
{
  const geo_nee origin{0.0, 0.0, 0.0};
  transformation.Set(origin, 0.0, 0.0, 0.0, east, north, elevation, scale, 0.0, 0.0);
}

} // namespace

bool AddCurrentTin(CQJ3File& project, CGeoTIN* tin)
{
  return AddCurrent(project, tin, &CQJ3File::AddTin, &CQJ3File::NumberOfTins, &CQJ3File::SetCurrentTinIndex);
}

bool AddCurrentPlane(CQJ3File& project, CGeoPlane* plane)
{
  return AddCurrent(project, plane, &CQJ3File::AddPlane, &CQJ3File::NumberOfPlanes,
                    &CQJ3File::SetCurrentPlaneIndex);
}

bool AddCurrentGrid(CQJ3File& project, CGeoZGrid* grid)
{
  return AddCurrent(project, grid, &CQJ3File::AddGrid, &CQJ3File::NumberOfGrids, &CQJ3File::SetCurrentGridIndex);
}

bool AddCurrentAlignment(CQJ3File& project, CGeoRoad* road)
{
  return AddCurrent(project, road, &CQJ3File::AddAlignment, &CQJ3File::NumberOfAlignments,
                    &CQJ3File::SetCurrentAlignmentIndex);
}

CString LocalTimeSurfaceName(const CQuantityUnits& units)
{
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Zero-filled, so the name is an empty string if the formatter writes nothing.
  wchar_t text[128] = {};
  units.FormatSystemTime(now, text, 128);
  return CString(text);
}

void SetElevationShift(CGeo7PTrans& transformation, double d)
{
  SetAboutOrigin(transformation, 0.0, 0.0, d, 1.0);
}

void SetUniformScale(CGeo7PTrans& transformation, double f)
{
  SetAboutOrigin(transformation, 0.0, 0.0, 0.0, f);
}

void SetTranslation(CGeo7PTrans& transformation, double east, double north, double elevation)
{
  SetAboutOrigin(transformation, east, north, elevation, 1.0);
}

double FeetMetersFactor(double metresPerDisplayUnit, double metresPerTargetUnit)
{
  // Written as a negated comparison so that NaN is caught along with zero and negative sizes; the
  // factor 1.0 then leaves coordinates as they are.
  if (!(metresPerDisplayUnit > 0.0) || !(metresPerTargetUnit > 0.0))
    return 1.0;
  // With 0.3048 metres per display unit and a target of 1 metre, the quotient 3.28083989...
  // becomes 32808399 after scaling and rounding, and so 3.2808399.
  return std::round(metresPerTargetUnit / metresPerDisplayUnit * 1e7) / 1e7;
}

} // namespace velmora::commands

// Pieces the project document's command families share: handing a new surface to the project the
// way every command does, the name a generated surface gets, the seven-parameter transforms of
// the transform commands and the feet/metres factor they are given.
#pragma once

#include "platform/base/String.h"

#include <cstdint>

class CGeo7PTrans;
class CGeoPlane;
class CGeoRoad;
class CGeoTIN;
class CGeoZGrid;
class CQJ3File;
class CQuantityUnits;

namespace velmora::commands {

// Entry arguments of a surface a command made: no layer, visible, created now, a fresh id.
inline constexpr std::uint16_t kNoLayer = 0xFFFF;
inline constexpr std::uint16_t kVisibleSurface = 0x100;
inline constexpr std::uint16_t kHiddenSurface = 0x200;
inline constexpr std::uint16_t kNoIndex = 0xFFFF;

// Each hands the object to the project (which owns it from then on, also when adding fails) and
// makes it the current one of its kind; true when it was added.
bool AddCurrentTin(CQJ3File& project, CGeoTIN* tin);
bool AddCurrentPlane(CQJ3File& project, CGeoPlane* plane);
bool AddCurrentGrid(CQJ3File& project, CGeoZGrid* grid);
bool AddCurrentAlignment(CQJ3File& project, CGeoRoad* road);

// The name of a surface generated now: the local date and time as the unit system writes them.
CString LocalTimeSurfaceName(const CQuantityUnits& units);

// The transforms the transform commands apply, about the origin (0, 0, 0) with no rotation.
// A vertical shift of d (scale 1).
void SetElevationShift(CGeo7PTrans& transformation, double d);
// A scale of f on all three axes, no shift.
void SetUniformScale(CGeo7PTrans& transformation, double f);
// A shift of (east, north, elevation), scale 1.
void SetTranslation(CGeo7PTrans& transformation, double east, double north, double elevation);

// The feet/metres conversion factor from the current display distance unit to a target unit:
// (metres per target unit) / (metres per display unit) as the conversion page shows it, rounded
// to seven decimals, so that the numbers the coordinates show become the same numbers in the
// target unit (3.2808399 from international feet to metres).
double FeetMetersFactor(double metresPerDisplayUnit, double metresPerTargetUnit);

} // namespace velmora::commands

// The two points of interest a haul truck keeps in its machine file: "FrontRightBumper", the
// truck's front right bumper seen from the antenna (Ahead, Right, Above), and "Primary", the
// antenna seen from the truck's reference point with Above negated. Both trucks read and write
// them alike: every record is written at index 0 with StringID 0, and one that cannot be modified
// is removed with every namesake and created anew.
#pragma once

#include "tessam/GeoPoint.h"

class CImplement;
class CXMLMachineFile;

namespace truck_points {

inline constexpr const wchar_t* kFrontRightBumper = L"FrontRightBumper";
inline constexpr const wchar_t* kPrimary = L"Primary";

// Writes one point record (StringID 0) at index 0, or anew after removing every namesake.
void WriteOffset(CXMLMachineFile& file, const wchar_t* name, double above, double ahead, double right);

// The bumper point (northing ahead, easting right, elevation above) from the file; `bumper` is
// left as it is when the file has no such record (false).
bool ReadBumper(CXMLMachineFile& file, CGeoPoint& bumper);
void WriteBumper(CXMLMachineFile& file, const CGeoPoint& bumper);

// Reads "Primary": when the file has it the implement's sensor offset becomes (above -Above,
// ahead Ahead, right Right). Answers the reference point in the machine frame: (northing -Ahead,
// easting -Right, elevation Above), or the antenna itself (0, 0, 0) without the record.
CGeoPoint ReadPrimary(CXMLMachineFile& file, CImplement& implement);
// Writes "Primary" from the implement's sensor offset, Above negated.
void WritePrimary(CXMLMachineFile& file, CImplement& implement);

} // namespace truck_points

// What a position query does with one sample and the machine of its client: the sample fed into
// the machine as the site service would report it, and the positions of the wanted points read
// back from the machine.
#pragma once

#include "nimbrel/Records.h"

#include <array>
#include <cstdint>
#include <vector>

class CMachine;
struct VARIANT;

namespace Nimbrel {

// The identity of the stored machine object a row was logged with.
using cObjectGuid = std::array<std::uint8_t, 16>;

// The 16 bytes of a "HostObjectGuid" value; false for a database NULL (the row has no object).
// The data layer hands a unique-identifier column over as its text form ("xxxxxxxx-xxxx-xxxx-
// xxxx-xxxxxxxxxxxx", braces allowed), whose 32 hex digits are the 16 bytes in order. Any other
// value throws _com_error (DISP_E_TYPEMISMATCH), as a column that does not convert does.
bool ObjectGuidOf(const VARIANT& value, cObjectGuid& guid);

// Passes the sample's time, flags, catalogue ids, sensor position, attitude and implement
// angles to the machine's UpdateFromVeskMachineData.
void FeedSample(CMachine& machine, const cQueryResult& sample);

// Fills `coordinates`, `pointsOfInterest` and `primaryIndex` of the sample from the machine:
// - nothing requested and the machine offers no point: its primary point, index 0;
// - else each requested point (every offered point when none is requested) that the machine
//   offers (group and name exact), in the list's order; a point the machine lacks is left out.
//   `primaryIndex` is the index of the one whose name is the primary point's (case-blind), or -1.
void FillPositions(cQueryResult& sample, CMachine& machine, const std::vector<cPointOfInterest>& requested,
                   const std::vector<cPointOfInterest>& offered);

// The points a simulation sample holds, chosen by name (exact, case-sensitive) among the
// machine's named points, in its order: those named "Implement Left" or "Implement Right";
// when there are none, those named "Primary".
std::vector<cPointOfInterest> SimulationPoints(CMachine& machine);

// Fills `coordinates`, `pointsOfInterest` and `primaryIndex` of a simulation sample from the
// chosen points: the implement's two edges (index -1), or its one point (index 0). False, with
// the sample untouched, for any other choice: none, more than two, or two that are not one left
// and one right edge (two left edges of different implements are no implement's width).
bool FillSimulationPositions(cQueryResult& sample, CMachine& machine, const std::vector<cPointOfInterest>& chosen);

} // namespace Nimbrel

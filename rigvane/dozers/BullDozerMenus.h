// What the dozer's cab menu hands to its neighbours and its tests: the offsets of its five command
// ids from the menu base, the outcome a valve-calibration page reports when it ends, the writing
// of that outcome to the receiver and the dated copy of the machine file kept after a valve
// calibration ("FOPDT" folder under the machine-control data folder).
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <climits>
#include <optional>

class CGPS;

namespace dozer_menus {

// Command ids, as offsets from the dozer's menu base.
enum MenuOffset : unsigned {
  kBladeCalibration = 0, // the "Blade calibration" node
  kElevationValves = 1,  // the elevation valve calibration's end
  kSlopeValves = 2,      // the slope valve calibration's end
  kBladeWear = 3,        // "Blade wear..."
  kWorkingWindow = 4,    // "Working Window"
  kMenuIdCount = 5,
};

// String and bitmap ids of the entries.
inline constexpr UINT kBladeCalibrationText = 13141;
inline constexpr UINT kBladeCalibrationIcon = 13042;
inline constexpr UINT kBladeWearText = 14899;
inline constexpr UINT kBladeWearIcon = 13027;
inline constexpr UINT kWorkingWindowText = 14293;
inline constexpr UINT kWorkingWindowIcon = 13320;

// A measured value a calibration did not produce.
inline constexpr int kNotMeasured = INT_MAX;

// What a valve-calibration page reports when it ends: whether the calibration completed, whether
// the user asked for its values to be applied, and the measured gains and offsets (for the
// elevation valves: lower and raise; for the slope valve: the gain in gains[0], the raise and
// lower offsets).
struct ValveCalibrationOutcome {
  bool completed = false;
  bool apply = false;
  int gains[2] = {kNotMeasured, kNotMeasured};
  int offsets[2] = {kNotMeasured, kNotMeasured};
};

// A page that ends a valve calibration; the dozer's cab-menu slots for base+1 and base+2 hold one.
class IValveCalibrationPage {
public:
  virtual ~IValveCalibrationPage() = default;
  virtual ValveCalibrationOutcome Outcome() const = 0;
};

// Steps 1 and 2 of a finished valve calibration: an incomplete one is stopped on the receiver;
// with OK (1) and the apply flag, the measured pairs are written (a pair with a value not measured
// is left unwritten; the other axis keeps the receiver's current values).
void ApplyValveCalibration(CGPS& gps, bool slope, const ValveCalibrationOutcome& outcome, int result);

// The UTC date of an archive name.
struct ArchiveDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
ArchiveDate TodayUtc();

// The highest counter an archive name takes.
inline constexpr int kLastArchiveCounter = 9999;

// Copies `machineFile` into the folder "FOPDT" under `dataFolder` (made when missing) as
// "<machine name>_<yymmdd>_<counter>.mx3", the counter the first from 0 whose name is free; the
// copy never overwrites. Paths are joined by the platform's rules. Ends without a copy when the
// machine name is not a plain file name, when the folder cannot be made, after the last counter,
// or at the first failure other than a taken name. The copy's path, or nothing.
std::optional<CString> ArchiveMachineFile(const CString& machineFile, const CString& machineName,
                                          const CString& dataFolder, const ArchiveDate& date,
                                          int lastCounter = kLastArchiveCounter);

} // namespace dozer_menus

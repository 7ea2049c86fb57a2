// What a dozer's options page offers: the position inputs, control interfaces and third choices
// by the position sensor and its mount point, and the 46 triples that exclude each other, in the
// order the page is filled. The dozer's GetOptionsPage fills a new CDozerOptionsDlg from here.
#pragma once

#include "pemrin/SensorMountPoint.h"
#include "platform/base/String.h"

#include <array>

class CMachineOptionsDlg;

namespace dozer_options {

// (position input, control interface, third choice); an empty text takes no part.
struct ExcludedTriple {
  const wchar_t* positionInput;
  const wchar_t* controlInterface;
  const wchar_t* thirdChoice;
};

inline constexpr std::size_t kExcludedTriples = 46;
const std::array<ExcludedTriple, kExcludedTriples>& ExcludedTriples();

// True for the total station's identifier (alone or combined with a receiver's).
bool IsTotalStation(const CString& sensorId);

// Fills `page`'s three lists for a position sensor `sensorId` on `mountPoint` (the table's
// entries, then the further choices the triples name: "Vendrak" as position input; "Kordel",
// "Orvan Squared", "Cat CAN", "Farnook CAT" as control interfaces; "Kordel", "Orvan Squared",
// "DO1", "Vendrak", "Farnook CAT" as third choices, each shown by its identifier), then records
// the excluding triples.
void Fill(CMachineOptionsDlg& page, const CString& sensorId, SensorMountPoint mountPoint);

} // namespace dozer_options

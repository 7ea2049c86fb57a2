// The tilt-sensor list of the options pages whose sensor input may be the sensor hub: "?" (no
// sensor, node 0) first, then the hub's tilt sensors ("acs360" and "acs80") that are present or
// carry the inclinometer record's node, labelled "Name(NN)" or "NN", then the record's node as a
// plain number when no hub sensor carried it. And the hub's connection those pages make first.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>

class CXMLMachineFile;
class VU21ComboBox;

namespace tilt_sensors {

// The item data of "?" and the node an unset record holds.
inline constexpr DWORD kNoNode = 0;
inline constexpr DWORD kNullNode = 0xFFFFFFFFu;
// The hub's ports a new sensor-hub record gets.
inline constexpr int kHubControlPort = 3000;
inline constexpr int kHubDataPort = 3001;

// True for a node that names a sensor (neither 0 nor -1).
bool NamesNode(DWORD node);

// Whether the listed hub sensor at `node` takes the selection; `noted` is the node selected
// before the refill (kNoNode with none), `chosenYet` whether an earlier sensor took it.
using TakesSelection = std::function<bool(DWORD node, DWORD noted, bool chosenYet)>;

// Refills `list` (nothing without its window): hub sensors only when `fromHub`. The record's node
// as a plain number takes the selection always when `plainNumberTakesSelection`, else only when no
// hub sensor took it. Selects the chosen item ("?" by default) and answers its index (-1 without
// a window).
int Fill(VU21ComboBox& list, bool fromHub, DWORD recordNode, const TakesSelection& takes,
         bool plainNumberTakesSelection);

// The file's sensor-hub record, made with the control box's address and the two ports (and added
// to the file) when it has none; the hub's sensor factory is pointed at it.
void ConnectHub(CXMLMachineFile* file);

} // namespace tilt_sensors

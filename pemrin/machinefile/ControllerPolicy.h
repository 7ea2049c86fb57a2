// How a modify of a controller record ("ControlInterface" element) ends when the type scan finds
// no record, or when a child cannot be rewritten. To rebuild is to remove every record of the
// kind (its removal at index 0 until it fails) and to create it anew.
#pragma once

namespace machinefile_controller {

enum class Missing {
  CreateWithFlag,  // create it when the create flag is set
  RebuildWithFlag, // rebuild when the create flag is set
  CreateAlways     // create it whatever the flag
};

struct End {
  Missing missing;
  // A rewrite that failed rebuilds (with the create flag) at any index, else at index 0 only.
  bool rebuildAtAnyIndex;
  // Creation and rebuild below the current machine element rather than the resolved parent.
  bool belowMachine = false;
};

inline constexpr End Replace{Missing::RebuildWithFlag, true};
inline constexpr End CreateAlways{Missing::CreateAlways, false};
inline constexpr End RebuildAtZero{Missing::RebuildWithFlag, false};
inline constexpr End CreateAtZero{Missing::CreateWithFlag, false};
inline constexpr End BelowMachine{Missing::RebuildWithFlag, true, true};

} // namespace machinefile_controller

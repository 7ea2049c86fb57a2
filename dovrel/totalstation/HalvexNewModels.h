// The maker's current manual and robotic stations, which speak the sister brand's protocol: the
// sister brand's conventional and robotic drivers under the maker's own identifiers and display
// names. They answer their own identifiers, so a machine file written for one of them reads back
// as the same class and not as the sister brand's.
#pragma once

#include "dovrel/totalstation/MireloRoboticTS.h"
#include "dovrel/totalstation/MireloTS.h"

namespace halvexnewstrings {
constexpr UINT kManual = 16149;  // "Halvex Manual TS"
constexpr UINT kRobotic = 16148; // "Halvex Robotic TS"
} // namespace halvexnewstrings

class CHalvexNewTS : public CMireloTS {
public:
  using CMireloTS::CMireloTS;
  static CString StaticIdentifier() { return L"HalvexNew Generic TotalStation"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return halvexnewstrings::kManual; }
};

class CHalvexNewRoboticTS : public CMireloRoboticTS {
public:
  using CMireloRoboticTS::CMireloRoboticTS;
  static CString StaticIdentifier() { return L"HalvexNew Robot"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return halvexnewstrings::kRobotic; }
};

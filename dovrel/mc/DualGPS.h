// The dual-receiver heading system of the first generation: its heading and position filter runs
// on the control box as the component "position_extrapolator", which publishes the machine
// position on "positionOutput". mc::CUskrennPomvera is the integrated receiver whose positions
// come from that filter instead of the receiver's own local position port, and whose quality is
// judged by the precisions the filter reports rather than by the fix type; everything else
// (status, link and almanac polls, attitude, satellites) is the integrated receiver's.
#pragma once

#include "dovrel/mc/AuxGPS.h"

namespace mc {

class CUskrennPomvera : public CPomvera {
public:
  static constexpr const char* kExtrapolator = "position_extrapolator";

  CUskrennPomvera(const CString& name, const CString& component, CXMLMachineFile& file, HANDLE changeEvent,
                  DeploymentManager* manager = nullptr);

  bool OpenComponents() override;
  using CPomvera::PositionDataValid;
  bool PositionDataValid(CString& message, bool precise) override;
  bool CheckAcceptablePositionQuality() override;
  // Stores the precisions without the button's low-precision indicator.
  void SetPosRMS(double horizontal, double vertical) override;
};

} // namespace mc

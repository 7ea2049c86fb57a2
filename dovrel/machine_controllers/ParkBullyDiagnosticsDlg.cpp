/*
 * Builds the page's link by taking the shared settings link and adding a reader for the machine
 * values and send counts, then passes it to the base page together with the control ids of the
 * twelve bytes.
 */
#include "dovrel/machine_controllers/ParkBullyDiagnosticsDlg.h"

#include "dovrel/machine_controllers/ParkBully.h"

namespace {

ParkBullyPageLink LinkTo(CParkBully* c)
{
  ParkBullyPageLink link = ParkBullySettingsLink(c);
  link.values = [c](ParkBullyPageValues& v) {
    c->GetDiagnosticData(v.frontLegAngle, v.frontError, v.rearLegAngle, v.rearError, v.velocity, v.stopped,
                         v.reversing);
    c->GetPacketCounts(v.sent[0], v.sent[1], v.sent[2]);
  };
  return link;
}

// The eight elevation bytes, then the four steering bytes the frame sends.
std::vector<UINT> ByteIds()
{
  // Order matters: index i shows content byte i, so the steering ids must land on 8 to 11.
  std::vector<UINT> ids(std::begin(CParkBullyPage::kElevationByteIds),
                        std::end(CParkBullyPage::kElevationByteIds));
  ids.insert(ids.end(), std::begin(CParkBullyPage::kSteeringByteIds),
             std::end(CParkBullyPage::kSteeringByteIds));
  return ids;
}

} // namespace

CParkBullyDiagnosticsDlg::CParkBullyDiagnosticsDlg(CParkBully* controller, VU21GenericDlg* owner)
    : CParkBullyPage(IDD, owner, LinkTo(controller), ByteIds())
{
}

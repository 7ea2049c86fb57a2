/*
 * Feeds the page from the controller at each refresh. The base page gets its settings, values and
 * raw bytes through the link built here, while RefreshMore adds the received frame counts, the
 * slopes and the two northings. Everything is read through the controller's own getters, so the
 * page keeps no machine state of its own.
 */
#include "dovrel/machine_controllers/GandZLDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/machine_controllers/GandZL.h"
#include "pemrin/QuantityUnits.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"

namespace {

ParkBullyPageLink LinkTo(CGandZL* c)
{
  // The lambda keeps the bare pointer, so the controller must outlive the page. The slopes and
  // received counts fetched here are dropped; RefreshMore shows them.
  ParkBullyPageLink link = ParkBullySettingsLink(c);
  link.values = [c](ParkBullyPageValues& v) {
    double slope1 = 0.0, slope2 = 0.0;
    c->GetDiagnosticData(v.frontLegAngle, v.frontError, v.rearLegAngle, v.rearError, slope1, slope2,
                         v.velocity, v.stopped, v.reversing);
    int received151 = 0, received150 = 0;
    c->GetPacketCounts(v.sent[0], v.sent[1], v.sent[2], received151, received150);
  };
  return link;
}

// The elevation bytes, the four steering bytes the frame sends, four unshown, the two received.
std::vector<UINT> ByteIds()
{
  std::vector<UINT> ids(std::begin(CParkBullyPage::kElevationByteIds),
                        std::end(CParkBullyPage::kElevationByteIds));
  ids.insert(ids.end(), std::begin(CParkBullyPage::kSteeringByteIds),
             std::end(CParkBullyPage::kSteeringByteIds));
  // The zeros keep the position: identifier i shows byte i of the contents, so the received frames
  // must start at entry 16.
  ids.insert(ids.end(), 4, 0u);
  ids.insert(ids.end(), std::begin(CGandZLDiagnosticsDlg::kReceivedByteIds),
             std::end(CGandZLDiagnosticsDlg::kReceivedByteIds));
  return ids;
}

} // namespace

CGandZLDiagnosticsDlg::CGandZLDiagnosticsDlg(CGandZL* controller, VU21GenericDlg* owner)
    : CParkBullyPage(IDD, owner, LinkTo(controller), ByteIds()), m_controller(controller)
{
}

void CGandZLDiagnosticsDlg::RefreshMore(const std::vector<BYTE>&)
{
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  CString text;
  int sent[3], received[2];
  m_controller->GetPacketCounts(sent[0], sent[1], sent[2], received[0], received[1]);
  text.Format(L"%d", received[0]);
  controller_menus::ShowChanged(*this, kReceived151, text);
  text.Format(L"%d", received[1]);
  controller_menus::ShowChanged(*this, kReceived150, text);

  double legs[4], slopes[2], velocity;
  bool stopped = false, reversing = false;
  m_controller->GetDiagnosticData(legs[0], legs[1], legs[2], legs[3], slopes[0], slopes[1], velocity, stopped,
                                  reversing);
  const UINT slopeIds[2] = {kSlope1, kSlope2};
  // A slope not received yet is GEO_UNSET and shows as an empty field.
  for (int i = 0; i < 2; ++i)
    controller_menus::ShowChanged(
        *this, slopeIds[i],
        slopes[i] == GEO_UNSET ? CString() : CString(units->FormatGrade(slopes[i], 2, buffer, -1)));

  CImplement* implement = m_controller->Implement();
  if (!implement)
    return;
  const wchar_t* names[2] = {L"Left Elevation", L"Right Elevation"};
  const UINT northIds[2] = {kLeftElevationNorth, kRightElevationNorth};
  // When GetPOI finds no such point, the field keeps the text it had.
  for (int i = 0; i < 2; ++i) {
    CGeoPoint point;
    if (implement->GetPOI(names[i], point, true))
      controller_menus::ShowChanged(*this, northIds[i],
                                    units->FormatHDistance(point.Northing(), 3, buffer, -1));
  }
}

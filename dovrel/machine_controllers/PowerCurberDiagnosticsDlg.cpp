/*
 * Decodes one snapshot of the controller's six frames for display and passes edited settings back
 * through the shared edit helpers. The snapshot is a run of 8-byte blocks, and the decoder finds
 * each word by block offset plus position in the frame. The frames carry scaled integers without
 * their multipliers, so the controller's current multipliers are read at each refresh to undo the
 * scaling. Most words are high byte first, but not all, so the reader function matters for each
 * field.
 */
#include "dovrel/machine_controllers/PowerCurberDiagnosticsDlg.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/PowerCurber.h"
#include "pemrin/QuantityUnits.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The frame blocks of the contents.
constexpr int kControlRear = 0;
// A block's offset divided by 8 is its index in kFirstByte, so both must keep the same order.
constexpr int kControlFront = 8;
constexpr int kElevationThickness = 16;
constexpr int kError = 24;
constexpr int kInfo = 32;
constexpr int kStationing = 40;

// A word divided by its multiplier; no value when the multiplier is 0.
double Scaled(double word, int multiplier)
{
  // The word arrives as a double, so the division keeps fractions: 7 with multiplier 2 gives 3.5.
  return multiplier == 0 ? GEO_UNSET : word / multiplier;
}

} // namespace

CPowerCurberDiagnosticsDlg::CPowerCurberDiagnosticsDlg(CPowerCurber* controller, VU21GenericDlg* owner)
    : CPowerCurberPage(IDD, owner), m_controller(controller)
{
}

CPowerCurberDiagnosticsDlg::~CPowerCurberDiagnosticsDlg() = default;

std::wstring CPowerCurberDiagnosticsDlg::TabName()
{
  CString name;
  name.LoadString(IDS_TAB);
  return name.GetString();
}

void CPowerCurberDiagnosticsDlg::LoadSettings()
{
  if (m_controller)
    power_curber_page::LoadEdits(*this, *m_controller);
}

void CPowerCurberDiagnosticsDlg::ApplySetting(UINT id)
{
  if (m_controller)
    power_curber_page::ApplyEdit(*this, *m_controller, id);
}

void CPowerCurberDiagnosticsDlg::Refresh()
{
  if (!m_controller || !GetSafeHwnd())
    return;
  using controller_values::GetInt16BE;
  using controller_values::GetUInt16BE;
  std::vector<unsigned char> bytes;
  m_controller->GetPacketContents(bytes);
  // The fixed offsets below reach into the sixth block, so shorter contents leave the page as it
  // was.
  if (bytes.size() < CMoba::kContentsBytes)
    return;
  CString text;
  for (int frame = 0; frame < 6; ++frame)
    for (int i = 0; i < 8; ++i) {
      text.Format(L"%02x", bytes[8 * frame + i]);
      // Needs eight consecutive ids per frame: byte 3 of frame 2 is bytes[19] and goes to control
      // 15865 + 3 = 15868.
      controller_menus::ShowChanged(*this, kFirstByte[frame] + i, text);
    }

  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  // Scaled's "no value" must be caught before formatting, or the marker itself would appear as a
  // distance.
  auto vdistance = [&](UINT id, double value) {
    controller_menus::ShowChanged(*this, id,
                                  value == GEO_UNSET ? CString() : CString(units->FormatVDistance(value, 3, buffer, -1)));
  };
  auto hdistance = [&](UINT id, double value) {
    controller_menus::ShowChanged(*this, id,
                                  value == GEO_UNSET ? CString() : CString(units->FormatHDistance(value, 3, buffer, -1)));
  };
  // Slope words hold the tangent times 10000, with sign: -300 gives atan(-0.03), about -0.03 rad.
  auto angle = [&](UINT id, int word) {
    controller_menus::ShowChanged(*this, id, units->FormatHAngle(std::atan(word / 10000.0), buffer, -1));
  };
  const unsigned char* b = bytes.data();
  const int elevationFront = m_controller->ElevationMultiplierFront();
  const int elevationRear = m_controller->ElevationMultiplierRear();
  const int crossTrackFront = m_controller->CrossTrackMultiplierFront();
  const int crossTrackRear = m_controller->CrossTrackMultiplierRear();
  vdistance(kFrontElevation, Scaled(GetInt16BE(b + kControlFront + 1), elevationFront));
  vdistance(kRearElevation, Scaled(GetInt16BE(b + kControlRear + 1), elevationRear));
  // Thickness shares the rear elevation multiplier and is read unsigned, unlike the elevations:
  // bytes FF 9C are 65436 here but -100 there.
  vdistance(kThickness, Scaled(GetUInt16BE(b + kElevationThickness + 1), elevationRear));
  // These words are distances, so the cross-track multipliers undo their scaling, not the steering
  // multipliers.
  hdistance(kFrontSteering, Scaled(GetInt16BE(b + kControlFront + 5), crossTrackFront));
  hdistance(kRearSteering, Scaled(GetInt16BE(b + kControlRear + 5), crossTrackRear));
  const bool paver = m_controller->PaverMode();
  // The word at offset 3 of both control frames changes meaning with the mode, so the same two
  // controls show either a distance or an angle.
  if (paver) {
    vdistance(kFrontSecond, Scaled(GetInt16BE(b + kControlFront + 3), elevationFront));
    vdistance(kRearSecond, Scaled(GetInt16BE(b + kControlRear + 3), elevationRear));
  } else {
    angle(kFrontSecond, GetInt16BE(b + kControlFront + 3));
    angle(kRearSecond, GetInt16BE(b + kControlRear + 3));
  }
  CheckDlgButton(kPaverMode, paver ? BST_CHECKED : BST_UNCHECKED);
  // The main slope is written low byte first.
  angle(kMainSlope, controller_values::GetInt16(b + kElevationThickness + 3));
  text.Format(L"%u", static_cast<unsigned>(GetUInt16BE(b + kError + 1)));
  controller_menus::ShowChanged(*this, kErrorWord, text);
  text.Format(L"%u", static_cast<unsigned>(GetUInt16BE(b + kInfo + 1)));
  controller_menus::ShowChanged(*this, kInfoWord, text);
  float single = 0.0f;
  // The four bytes are the bit pattern of a float, so they are copied, not converted: 0x42C80000
  // becomes 100.0, which is shown as station 1.0 after the division by 100.
  const std::uint32_t bits = static_cast<std::uint32_t>(controller_values::GetInt32(b + kStationing + 1));
  std::memcpy(&single, &bits, sizeof single);
  controller_menus::ShowChanged(*this, kStation, units->FormatStationing(single / 100.0, 3, buffer, -1));

  int counts[6];
  m_controller->GetPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
  for (int i = 0; i < 6; ++i) {
    text.Format(L"%d", counts[i]);
    controller_menus::ShowChanged(*this, kCounts[i], text);
  }
}

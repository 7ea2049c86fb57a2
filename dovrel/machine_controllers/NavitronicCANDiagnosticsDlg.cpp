/*
 * Shows the raw bytes, decoded fields and packet counters of either the steering or the
 * levelling-only controller on one diagnostics page. Data is pulled: a timer started in
 * OnInitDialog calls Refresh, which copies the kept bytes from whichever controller is set,
 * decodes them at fixed offsets and hands each value to a helper. The helpers for distances,
 * integers and slopes redraw a field only if its value changed. DoDataExchange ties the control
 * arrays to the dialog's items, and their indexes must agree with the order of the value arrays in
 * Refresh.
 */
#include "dovrel/machine_controllers/NavitronicCANDiagnosticsDlg.h"

#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/NavitronicCAN.h"
#include "dovrel/machine_controllers/Niveltronic3D.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <climits>
#include <cmath>

using controller_values::GetInt16;
using controller_values::GetInt32;
using controller_values::GetUInt16;

namespace {

// Where each frame's eight bytes start in the kept bytes, and where the four single hex fields
// keep their bytes (after the 56, so each field has its own last-shown byte).
constexpr int kHexSlots = 56;
// Placeholder for a counter the controller does not supply; in levelling-only mode that is slot 1,
// the steering frame, whose control is hidden.
constexpr int kNoCount = 0x7FFFFFFF;

} // namespace

BEGIN_MESSAGE_MAP(CNavitronicCANDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CNavitronicCANDiagnosticsDlg::CNavitronicCANDiagnosticsDlg(CNavitronicCAN* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_navitronic(controller)
{
}

CNavitronicCANDiagnosticsDlg::CNavitronicCANDiagnosticsDlg(CNiveltronic3D* controller, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_niveltronic(controller)
{
}

CNavitronicCANDiagnosticsDlg::~CNavitronicCANDiagnosticsDlg() = default;

std::wstring CNavitronicCANDiagnosticsDlg::TabName()
{
  CString name;
  name.LoadString(NiveltronicMode() ? CNiveltronic3D::IDS_NIVELTRONIC_3D
                                    : CNavitronicCAN::IDS_NAVITRONIC_CAN);
  return name.GetString();
}

void CNavitronicCANDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  // The eight controls of a frame need consecutive identifiers. The index equals the byte's place
  // in the kept bytes: byte 2 of frame 3 is m_bytes[26].
  for (int frame = 0; frame < kFrames; ++frame)
    for (int i = 0; i < 8; ++i)
      DDX_DescriptionControl(pDX, static_cast<int>(kFirstByteIds[frame] + i), m_bytes[8 * frame + i]);
  for (int i = 0; i < 4; ++i)
    DDX_DescriptionControl(pDX, static_cast<int>(kHexIds[i]), m_hex[i]);
  for (int i = 0; i < kDistances; ++i)
    DDX_HorizontalDistanceControl(pDX, static_cast<int>(kDistanceIds[i]), m_distances[i]);
  for (int i = 0; i < kIntegers; ++i)
    DDX_IntegerControl(pDX, static_cast<int>(kIntegerIds[i]), m_integers[i]);
  for (int i = 0; i < kSlopes; ++i)
    DDX_PercentGradeControl(pDX, static_cast<int>(kSlopeIds[i]), m_slopes[i]);
  for (int i = 0; i < kFrames; ++i)
    DDX_IntegerControl(pDX, static_cast<int>(kCountIds[i]), m_counts[i]);
  for (int i = 0; i < kChecks; ++i)
    DDX_V21CheckBoxControl(pDX, static_cast<int>(kCheckIds[i]), m_checks[i]);
}

BOOL CNavitronicCANDiagnosticsDlg::OnInitDialog()
{
  // The base call comes first because hiding needs the dialog's controls to exist.
  VU21TabDialog::OnInitDialog();
  if (NiveltronicMode()) {
    auto hide = [this](UINT id) {
      if (CWnd* item = GetDlgItem(static_cast<int>(id)))
        item->ShowWindow(SW_HIDE);
    };
    // Frame 1 is the steering frame, which the levelling-only controller does not have; its bytes,
    // its counter and the listed extra fields disappear.
    for (int i = 0; i < 8; ++i)
      hide(kFirstByteIds[1] + i);
    hide(kCountIds[1]);
    for (UINT id : kNiveltronicHidden)
      hide(id);
  }
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  UpdateData(FALSE);
  return TRUE;
}

void CNavitronicCANDiagnosticsDlg::OnDestroy()
{
  // Stopped before the base class handles the destruction, while the window that owns the timer
  // still exists.
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CNavitronicCANDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CNavitronicCANDiagnosticsDlg::ShowDistance(int index, double metres)
{
  CHorizontalDistanceEdit& edit = m_distances[index];
  // Exact comparison is enough here, since the same bytes always decode to the same double;
  // skipping equal values spares a redraw on each tick.
  if (edit.m_value == metres)
    return;
  edit.m_value = metres;
  edit.Refresh();
}

void CNavitronicCANDiagnosticsDlg::ShowInteger(int index, int value)
{
  CIntegerEdit& edit = m_integers[index];
  if (edit.Value() == value)
    return;
  edit.SetValue(value);
  edit.Refresh();
}

void CNavitronicCANDiagnosticsDlg::ShowSlope(int index, double radians)
{
  CPercentGradeEdit& edit = m_slopes[index];
  // The value is kept in radians; the control is a percent-grade field, so callers must not pass a
  // percentage.
  if (edit.m_value == radians)
    return;
  edit.m_value = radians;
  edit.Refresh();
}

void CNavitronicCANDiagnosticsDlg::Refresh()
{
  if ((!m_navitronic && !m_niveltronic) || !GetSafeHwnd())
    return;
  // The buffer must hold 60 bytes: 56 copied from the controller and four more for the single hex
  // fields.
  BYTE* b = m_currentBytes;
  if (m_navitronic)
    m_navitronic->GetPacketContents(b);
  else
    m_niveltronic->GetPacketContents(b);
  // The offsets follow the core's Block order, eight bytes each: four frames sent, then three
  // received. A change to that enum has to be repeated here.
  const BYTE* elevation = b;
  const BYTE* steering = b + 8;
  const BYTE* stationing = b + 16;
  const BYTE* status = b + 24;
  const BYTE* extensions = b + 32;
  const BYTE* slopes = b + 40;
  const BYTE* controller = b + 48;

  for (int i = 0; i < 8 * kFrames; ++i)
    SetHex(m_bytes[i], i, true);
  // Copied into slots 56 to 59 although they also appear among the 56 bytes, in the order of the
  // four hex controls.
  const BYTE singles[4] = {status[0], status[2], controller[0], controller[2]};
  for (int i = 0; i < 4; ++i) {
    b[kHexSlots + i] = singles[i];
    SetHex(m_hex[i], kHexSlots + i, true);
  }

  // Undoes the scaling of the core's setters, so sent fields read in the model's units again: a
  // raw elevation of -125 shows 0.0125 and a stationing of 12345 shows 1234.5. A straight line
  // appears as radius 0. The last four are single signed bytes: 0xF6 is -10 and shows -0.01.
  const double distances[kDistances] = {GetInt16(elevation) / -10000.0,
                                        GetInt16(elevation + 2) / -10000.0,
                                        GetInt16(elevation + 6) * 1.0,
                                        GetInt16(steering) / 1000.0,
                                        GetInt16(steering + 2) / 1000.0,
                                        GetInt16(steering + 4) / 1000.0,
                                        GetInt32(stationing + 2) / 10.0,
                                        GetInt16(status + 3) / 100.0,
                                        GetInt16(status + 5) / 100.0,
                                        GetUInt16(extensions) / 1000.0,
                                        GetUInt16(extensions + 2) / 1000.0,
                                        GetInt16(slopes + 4) / 10000.0,
                                        GetInt16(slopes + 6) / 10000.0,
                                        static_cast<signed char>(controller[3]) / 1000.0,
                                        static_cast<signed char>(controller[4]) / 1000.0,
                                        static_cast<signed char>(controller[5]) / 1000.0,
                                        static_cast<signed char>(controller[6]) / 1000.0};
  for (int i = 0; i < kDistances; ++i)
    ShowDistance(i, distances[i]);

  // These go out undecoded: the velocity stays in its frame scaling, so 0.05 appears as 300, and
  // the error and status codes appear as numbers.
  const int integers[kIntegers] = {GetUInt16(elevation + 4), GetInt16(stationing), status[1], controller[1],
                                   controller[7]};
  for (int i = 0; i < kIntegers; ++i)
    ShowInteger(i, integers[i]);

  // The received slopes are turned from grade to radians without the offsets the core adds, so
  // they can differ from the slope sensors' values by exactly that offset.
  const double slopeValues[kSlopes] = {
      GetInt16(steering + 6) / 1000.0, -std::atan(GetInt16(extensions + 4) / 10000.0),
      -std::atan(GetInt16(extensions + 6) / 1000.0), -std::atan(GetInt16(slopes) / 10000.0),
      -std::atan(GetInt16(slopes + 2) / 10000.0)};
  for (int i = 0; i < kSlopes; ++i)
    ShowSlope(i, slopeValues[i]);

  // Preset because the levelling-only controller fills six of the seven and skips index 1; the
  // other indexes keep the same frame in both modes.
  int counts[kFrames] = {kNoCount, kNoCount, kNoCount, kNoCount, kNoCount, kNoCount, kNoCount};
  if (m_navitronic)
    m_navitronic->GetPacketCounts(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5],
                                  counts[6]);
  else
    m_niveltronic->GetPacketCounts(counts[0], counts[2], counts[3], counts[4], counts[5], counts[6]);
  for (int i = 0; i < kFrames; ++i)
    SetCount(m_counts[i], counts[i]);

  const BYTE bits = controller[2];
  const BYTE mode = status[2];
  // Bits 0x10 and 0x40 are the ones GetTableExtension requires for left and right. The last three
  // checks come from the mode byte sent: mounting 2 sends 1, which matches mask 0x77 and sets the
  // first of them alone.
  const bool checks[kChecks] = {
      (bits & 0x01) != 0, (bits & 0x02) != 0, (bits & 0x04) != 0, (bits & 0x08) != 0, (bits & 0x10) != 0,
      (bits & 0x20) != 0, (bits & 0x40) != 0, (mode & 0x77) != 0, (mode & 0x08) != 0, (mode & 0x80) != 0};
  // Compared with the control's own state rather than a remembered one, so a box that was changed
  // in between is put back on the next tick.
  for (int i = 0; i < kChecks; ++i)
    if (m_checks[i].GetSafeHwnd() && (m_checks[i].GetCheck() == BST_CHECKED) != checks[i])
      m_checks[i].SetCheck(checks[i] ? BST_CHECKED : BST_UNCHECKED);
}

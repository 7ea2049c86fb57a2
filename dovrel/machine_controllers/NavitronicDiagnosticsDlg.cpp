/*
 * Polls the controller's source from a window timer and paints one snapshot of its values on the
 * page. DoDataExchange ties the control ids to the edit and check box members; Refresh fills those
 * members and ends with UpdateData(FALSE), which runs DoDataExchange again to bring them to the
 * screen. StatusText and ErrorText turn the raw codes into words. All values of a tick come from a
 * single NavitronicDiagnostics, so the page holds no link to the controller beyond the source.
 */
#include "dovrel/machine_controllers/NavitronicDiagnosticsDlg.h"

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <utility>

namespace {

// Pads to at least two digits: 5 gives "0x05". A header still at its initial 0x7FFFFFFF is not cut
// and reads "0x7fffffff".
CString Hex(int value)
{
  CString text;
  text.Format(L"0x%02x", value);
  return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CNavitronicDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CNavitronicDiagnosticsDlg::CNavitronicDiagnosticsDlg(Source source, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_source(std::move(source))
{
}

CNavitronicDiagnosticsDlg::~CNavitronicDiagnosticsDlg() = default;

// The bound 9 is the number of texts and must grow with the table. Status 8 gives the last text;
// 9, -1 and the initial 0x7FFFFFFF give "Unknown".
CString CNavitronicDiagnosticsDlg::StatusText(int status)
{
  static constexpr const wchar_t* kTexts[] = {
      L"No Error",
      L"Verbindungsfehler Navitronic\u00A9 mit Niveltronic",
      L"Error Width-Control MIN LH",
      L"Error Width-Control MAX LH",
      L"Error Width-Control MIN RH",
      L"Error Width-Control MAX RH",
      L"Error linkage Navitronic\u00A9 <--> EXTERNAL 3DSystem",
      L"Error width sensor LH",
      L"Error width sensor RH",
  };
  return status >= 0 && status < 9 ? CString(kTexts[status]) : CString(L"Unknown");
}

CString CNavitronicDiagnosticsDlg::ErrorText(int code)
{
  // Codes 9, 12, 14 and 15 have no text.
  static constexpr const wchar_t* kTexts[] = {
      L"No Error",    L"PRISMA",          L"3D FATAL",   L"ELEV STOP", L"SCREED STOP",    L"Z + W STOP",
      L"STEER. STOP", L"Z + S STOP",      L"W + S STOP", nullptr,      L"PZGPS ERROR",    L"GPS ERROR",
      nullptr,        L"ELEVATION ERROR", nullptr,       nullptr,      L"STEERING ERROR",
  };
  // The range is tested before the table is read, and the null test catches the gaps inside it: 16
  // is the last code with a text, while 12 and 17 both end as "Unknown", one by its null entry,
  // the other by the size.
  if (code < 0 || code >= static_cast<int>(std::size(kTexts)) || !kTexts[code])
    return L"Unknown";
  return kTexts[code];
}

void CNavitronicDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  if (!m_bound) {
    // The first elevation field is a slope or a distance edit by the sensor mode at binding.
    NavitronicDiagnostics d;
    // Without a source, or when it has nothing to show yet, the field becomes a distance. The
    // choice is made once, on the first pass, so that later exchanges do not give the same control
    // id to the other edit member.
    m_firstFieldIsSlope = m_source && m_source(d) && d.singleSensor;
    m_bound = true;
  }
  const std::pair<UINT, CIntegerEdit*> integers[] = {
      {kStatusCount, &m_statusCount},      {kStatusByte, &m_statusByte},
      {kCyclicCount, &m_cyclicCount},      {kVelocity, &m_velocity},
      {kErrorCode, &m_errorCode},          {kSingleCount, &m_singleCount},
      {kSteeringOffset, &m_steeringOffset}};
  for (const auto& [id, edit] : integers)
    DDX_IntegerControl(pDX, static_cast<int>(id), *edit);
  const std::pair<UINT, CDescriptionEdit*> texts[] = {{kStatusHeader, &m_statusHeader},
                                                      {kStatusText, &m_statusText},
                                                      {kCyclicHeader, &m_cyclicHeader},
                                                      {kErrorText, &m_errorText},
                                                      {kSingleHeader, &m_singleHeader}};
  for (const auto& [id, edit] : texts)
    DDX_DescriptionControl(pDX, static_cast<int>(id), *edit);
  const std::pair<UINT, CPercentGradeEdit*> slopes[] = {
      {kCrossSlope, &m_crossSlope}, {kLeftMainSlope, &m_leftMainSlope}, {kRightMainSlope, &m_rightMainSlope}};
  for (const auto& [id, edit] : slopes)
    DDX_PercentGradeControl(pDX, static_cast<int>(id), *edit);
  const std::pair<UINT, CHorizontalDistanceEdit*> distances[] = {
      {kLeftExtension, &m_leftExtension},
      {kByte10, &m_byte10},
      {kRightExtension, &m_rightExtension},
      {kByte11, &m_byte11},
      {kRightElevation, &m_rightElevation},
      {kRadius, &m_radius},
      {kCrossTrack, &m_crossTrack},
      {kLeftTableExtension, &m_leftTableExtension},
      {kRightTableExtension, &m_rightTableExtension},
      {kStationing, &m_stationing},
      {kLeftDistance, &m_leftDistance},
      {kRightDistance, &m_rightDistance}};
  for (const auto& [id, edit] : distances)
    DDX_HorizontalDistanceControl(pDX, static_cast<int>(id), *edit);
  // Both edits stand for the one control kFirstField, so exactly one of them may be bound; the
  // other never gets a window from here.
  if (m_firstFieldIsSlope)
    DDX_PercentGradeControl(pDX, static_cast<int>(kFirstField), m_firstSlope);
  else
    DDX_HorizontalDistanceControl(pDX, static_cast<int>(kFirstField), m_firstDistance);
  for (int i = 0; i < 7; ++i)
    DDX_V21CheckBoxControl(pDX, static_cast<int>(kExtensionBits[i]), m_extensionBits[i]);
  for (int i = 0; i < 3; ++i)
    DDX_V21CheckBoxControl(pDX, static_cast<int>(kModeBits[i]), m_modeBits[i]);
}

BOOL CNavitronicDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // Needs the window, hence after the base call. The first values arrive with the first tick, one
  // period later.
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  UpdateData(FALSE);
  return TRUE;
}

void CNavitronicDiagnosticsDlg::OnDestroy()
{
  // Stopped while the window handle is still valid, so no further tick is asked for during
  // teardown.
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CNavitronicDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CNavitronicDiagnosticsDlg::Refresh()
{
  NavitronicDiagnostics d;
  // The source is asked last, only once there is a window to show the values. When it returns
  // false, everything on the page keeps its previous contents.
  if (!m_source || !GetSafeHwnd() || !m_source(d))
    return;
  m_statusCount.SetValue(d.statusPackets);
  m_statusHeader.SetValue(Hex(d.statusHeader));
  // Assigning m_value changes the member alone; the control follows at the UpdateData at the end,
  // so a value set after that call would show one tick late.
  m_crossSlope.m_value = d.crossSlope;
  m_leftMainSlope.m_value = d.leftMainSlope;
  m_leftExtension.m_value = d.leftExtension;
  m_byte10.m_value = d.statusByte10;
  m_rightMainSlope.m_value = d.rightMainSlope;
  m_rightExtension.m_value = d.rightExtension;
  m_byte11.m_value = d.statusByte11;
  m_statusByte.SetValue(d.statusByte);
  m_statusText.SetValue(StatusText(d.statusByte));

  m_cyclicCount.SetValue(d.cyclicPackets);
  m_cyclicHeader.SetValue(Hex(d.cyclicHeader));
  m_velocity.SetValue(d.velocityRaw);
  // Each sensor mode has its own recorded value, a slope or a distance, and fills only the edit of
  // its kind. The captions below follow the same flag on every tick.
  if (d.singleSensor)
    m_firstSlope.m_value = d.firstFieldSingle;
  else
    m_firstDistance.m_value = d.firstFieldTwo;
  m_rightElevation.m_value = d.rightElevation;
  m_radius.m_value = d.radius;
  m_crossTrack.m_value = d.crossTrack;
  m_leftTableExtension.m_value = d.leftTableExtension;
  m_rightTableExtension.m_value = d.rightTableExtension;
  m_errorCode.SetValue(d.errorCode);
  m_errorText.SetValue(ErrorText(d.errorCode));
  SetDlgItemText(kFirstCaption, d.singleSensor ? L"XSlope" : L"Elev. L");
  SetDlgItemText(kSecondCaption, d.singleSensor ? L"Elev." : L"Elev. R");

  m_singleCount.SetValue(d.singlePackets);
  m_singleHeader.SetValue(Hex(d.singleHeader));
  m_steeringOffset.SetValue(d.steeringOffset);
  m_stationing.m_value = d.stationing;
  m_leftDistance.m_value = d.leftDistance;
  m_rightDistance.m_value = d.rightDistance;

  // Box i shows bit i of the state: 0x05 checks boxes 0 and 2. The initial 0x7FFFFFFF has to be
  // excluded, since its low seven bits are all set and would check every box before a packet came.
  for (int i = 0; i < 7; ++i)
    if (m_extensionBits[i].GetSafeHwnd())
      m_extensionBits[i].SetCheck(
          d.extensionState != 0x7FFFFFFF && (d.extensionState >> i) & 1 ? BST_CHECKED : BST_UNCHECKED);
  // The mask 0x77 leaves out bits 3 and 7, which have boxes of their own: 0x88 gives false, true,
  // true and 0x01 gives true, false, false. Here too the initial 0x7FFFFFFF would otherwise set
  // all three.
  const bool mode[3] = {d.sensorMode != 0x7FFFFFFF && (d.sensorMode & 0x77) != 0,
                        d.sensorMode != 0x7FFFFFFF && (d.sensorMode & 0x08) != 0,
                        d.sensorMode != 0x7FFFFFFF && (d.sensorMode & 0x80) != 0};
  for (int i = 0; i < 3; ++i)
    if (m_modeBits[i].GetSafeHwnd())
      m_modeBits[i].SetCheck(mode[i] ? BST_CHECKED : BST_UNCHECKED);
  // Must stay last: it carries the members assigned above to their controls.
  UpdateData(FALSE);
}

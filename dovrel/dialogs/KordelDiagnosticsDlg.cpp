#include "dovrel/dialogs/KordelDiagnosticsDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/dialogs/ValveDialogParts.h"
#include "dovrel/kordel/Kordel.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "zentha/GeoTypes.h"

namespace {

// Every check box of the page, the nine switch boxes first (they only display).
constexpr std::array<UINT, 29> kCheckIds{15195, 15193, 15194, 15192, 15223, 15220, 15222, 15219, 15218, 15202,
                                         15168, 15224, 15166, 15227, 15228, 15188, 15189, 15203, 15204, 15205,
                                         15206, 15171, 15172, 15213, 15214, 15182, 15183, 15184, 15181};
constexpr std::size_t kDisplayOnlyChecks = 9;

// A status bit and the check box that shows it.
struct BitBox {
  unsigned bit;
  UINT check;
};
constexpr BitBox kStatusBoxes[] = {{1, 15202},  {0, 15168},  {2, 15224},  {12, 15166}, {16, 15227}, {17, 15228},
                                   {18, 15188}, {19, 15189}, {20, 15203}, {22, 15204}, {21, 15205}, {23, 15206},
                                   {24, 15171}, {25, 15172}, {30, 15213}, {31, 15214}, {13, 15181}};
constexpr BitBox kIMUBoxes[] = {{1, 15182}, {0, 15183}, {2, 15184}};

bool Bit(DWORD flags, unsigned bit)
{
  return ((flags >> bit) & 1u) != 0;
}

CString Hex(DWORD value)
{
  CString text;
  text.Format(L"0x%08x", static_cast<unsigned>(value));
  return text;
}

} // namespace

const std::array<CKordelDiagnosticsDlg::SwitchRow, CKordelDiagnosticsDlg::kSwitchCount>
    CKordelDiagnosticsDlg::kSwitches{{
        {3, 15641, 15640, 15192},  // auto left
        {4, 15758, 15757, 15219},  // auto right
        {6, 15661, 15660, 15195},  // raise left
        {7, 15779, 15777, 15223},  // raise right
        {8, 15656, 15655, 15193},  // lower left
        {9, 15773, 15772, 15220},  // lower right
        {11, 15659, 15658, 15194}, // momentary left
        {10, 15776, 15775, 15222}, // momentary right
        {5, 15755, 15754, 15218},  // reverse
    }};

BEGIN_MESSAGE_MAP(CKordelDiagnosticsDlg, VU21TabDialog)
ON_WM_DESTROY()
ON_BN_CLICKED(CKordelDiagnosticsDlg::kClear, &CKordelDiagnosticsDlg::OnButtonClearOnOff)
ON_BN_CLICKED(CKordelDiagnosticsDlg::kUpdateOffsets, &CKordelDiagnosticsDlg::OnButtonUpdateOffsets)
ON_MESSAGE(CKordelDiagnosticsDlg::kNewDataMessage, &CKordelDiagnosticsDlg::OnUpdate)
END_MESSAGE_MAP()

CKordelDiagnosticsDlg::CKordelDiagnosticsDlg(CKordel* driver, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_driver(driver)
{
  for (CIntegerEdit* edit : {&m_updates, &m_sends, &m_elevationSent, &m_slopeSent, &m_imuWord})
    edit->m_value = valvedlg::kEmpty;
  for (CIntegerEdit& edit : m_switchCounts)
    edit.m_value = 0;
  for (CGradeEdit* edit : {&m_crossSlope, &m_crossOffset, &m_mainSlope, &m_mainOffset, &m_perpCross, &m_imuRoll,
                           &m_imuValue2})
    edit->m_value = GEO_UNSET;
  for (CBearingEdit* edit : {&m_rotation, &m_rotationOffset, &m_imuValue3})
    edit->m_value = GEO_UNSET;
  for (CVerticalDistanceEdit& edit : m_distances)
    edit.m_value = GEO_UNSET;
  m_imuValue4.m_value = GEO_UNSET;
}

CKordelDiagnosticsDlg::~CKordelDiagnosticsDlg()
{
  delete m_clear;
  delete m_updateOffsets;
}

std::wstring CKordelDiagnosticsDlg::TabName()
{
  if (!m_driver)
    return {};
  return sensordlg::Text(m_driver->StringID()).GetString();
}

void CKordelDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  for (std::size_t i = 0; i < kSwitchCount; ++i) {
    DDX_IntegerControl(pDX, static_cast<int>(kSwitches[i].on), m_switchCounts[2 * i]);
    DDX_IntegerControl(pDX, static_cast<int>(kSwitches[i].off), m_switchCounts[2 * i + 1]);
  }
  DDX_IntegerControl(pDX, kUpdates, m_updates);
  DDX_IntegerControl(pDX, kSends, m_sends);
  DDX_IntegerControl(pDX, kElevationSent, m_elevationSent);
  DDX_IntegerControl(pDX, kSlopeSent, m_slopeSent);
  DDX_IntegerControl(pDX, 15548, m_imuWord);
  DDX_RealControl(pDX, 15917, m_imuValue4);
  DDX_GradeControl(pDX, kCrossSlope, m_crossSlope);
  DDX_GradeControl(pDX, kCrossOffset, m_crossOffset);
  DDX_GradeControl(pDX, kMainSlope, m_mainSlope);
  DDX_GradeControl(pDX, kMainOffset, m_mainOffset);
  DDX_GradeControl(pDX, 15727, m_perpCross);
  DDX_GradeControl(pDX, 15611, m_imuRoll);
  DDX_GradeControl(pDX, 15612, m_imuValue2);
  DDX_BearingControl(pDX, kRotation, m_rotation);
  DDX_BearingControl(pDX, kRotationOffset, m_rotationOffset);
  DDX_BearingControl(pDX, 15615, m_imuValue3);
  for (std::size_t i = 0; i < m_distances.size(); ++i)
    DDX_VerticalDistanceControl(pDX, static_cast<int>(kLeftElevation + i), m_distances[i]);
  for (std::size_t i = 0; i < kCheckIds.size(); ++i)
    DDX_V21CheckBoxControl(pDX, static_cast<int>(kCheckIds[i]), m_checks[i]);
  DDX_DescriptionControl(pDX, kMode, m_mode);
  DDX_DescriptionControl(pDX, kStatus, m_status);
  DDX_DescriptionControl(pDX, kIMUStatus, m_imuStatus);
}

BOOL CKordelDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  m_clear = sensordlg::MakeTextButton(this, kClear, L"Clear");
  m_updateOffsets = sensordlg::MakeTextButton(this, kUpdateOffsets, L"Update Offsets");
  for (std::size_t i = 0; i < kDisplayOnlyChecks; ++i)
    if (CWnd* box = GetDlgItem(static_cast<int>(kCheckIds[i])))
      box->EnableWindow(FALSE);
  ClearCounts();
  OnUpdate(0, 0);
  std::lock_guard hold(m_lock);
  m_post = m_hWnd;
  return TRUE;
}

bool CKordelDiagnosticsDlg::Ready() const
{
  std::lock_guard hold(m_lock);
  return m_post != nullptr;
}

VU21BitmapButton* CKordelDiagnosticsDlg::Button(UINT id) const
{
  if (id == kClear)
    return m_clear;
  return id == kUpdateOffsets ? m_updateOffsets : nullptr;
}

int CKordelDiagnosticsDlg::DecodeWord(unsigned short word)
{
  return word > 0x3FFF ? static_cast<int>(word) - 0x8000 : static_cast<int>(word);
}

void CKordelDiagnosticsDlg::Update(const kordel_SensorData& data, DWORD valveControlMode)
{
  std::lock_guard hold(m_lock);
  if (!m_post)
    return;
  ++m_snapshot.updates;
  m_snapshot.data = data;
  m_snapshot.mode = valveControlMode;
  for (std::size_t i = 0; i < kSwitchCount; ++i) {
    Counts& counts = m_snapshot.counts[i];
    ++(Bit(data.flags, kSwitches[i].bit) ? counts.on : counts.off);
  }
  if (m_pending)
    return;
  m_pending = ::PostMessage(m_post, kNewDataMessage, 0, 0) != FALSE;
}

void CKordelDiagnosticsDlg::NewSendControlDataA(unsigned short elevationWord, unsigned short slopeWord)
{
  std::lock_guard hold(m_lock);
  ++m_snapshot.sends;
  m_snapshot.elevationWord = elevationWord;
  m_snapshot.slopeWord = slopeWord;
}

CKordelDiagnosticsDlg::Snapshot CKordelDiagnosticsDlg::Take()
{
  std::lock_guard hold(m_lock);
  m_pending = false;
  return m_snapshot;
}

void CKordelDiagnosticsDlg::ShowSwitches(const Snapshot& s)
{
  for (std::size_t i = 0; i < kSwitchCount; ++i) {
    m_switchCounts[2 * i].m_value = s.counts[i].on;
    m_switchCounts[2 * i + 1].m_value = s.counts[i].off;
    const bool on = s.updates > 0 && Bit(s.data.flags, kSwitches[i].bit);
    CheckDlgButton(static_cast<int>(kSwitches[i].check), on ? BST_CHECKED : BST_UNCHECKED);
  }
}

void CKordelDiagnosticsDlg::ShowValues(const Snapshot& s)
{
  const kordel_SensorData& d = s.data;
  const DWORD flags = d.flags;
  SetDlgItemText(kLeftLabel, Bit(flags, 16) ? L"L Sonic" : Bit(flags, 18) ? L"L Laser" : L"2D Left");
  SetDlgItemText(kRightLabel, Bit(flags, 17) ? L"R Sonic" : Bit(flags, 19) ? L"R Laser" : L"2D Right");
  m_distances[0].m_value = d.leftElevation;
  m_distances[3].m_value = d.rightElevation;
  m_crossSlope.m_value = Bit(flags, 0) ? d.crossSlope : GEO_UNSET;
  m_mainSlope.m_value = Bit(flags, 1) ? d.mainSlope : GEO_UNSET;
  m_rotation.m_value = Bit(flags, 2) ? d.rotation : GEO_UNSET;
  m_perpCross.m_value = d.perpCrossSlope;
  m_imuRoll.m_value = d.imuRoll;
  m_imuValue2.m_value = d.imuValue2;
  m_imuValue3.m_value = d.imuValue3;
  m_imuValue4.m_value = d.imuValue4;
  m_imuWord.m_value = d.imuWord2;
  m_elevationSent.m_value = DecodeWord(s.elevationWord);
  m_slopeSent.m_value = DecodeWord(s.slopeWord);
  m_sends.m_value = s.sends;
}

void CKordelDiagnosticsDlg::ShowStatus(const Snapshot& s)
{
  for (const BitBox& box : kStatusBoxes)
    CheckDlgButton(static_cast<int>(box.check), Bit(s.data.flags, box.bit) ? BST_CHECKED : BST_UNCHECKED);
  for (const BitBox& box : kIMUBoxes)
    CheckDlgButton(static_cast<int>(box.check), Bit(s.data.imuStatus, box.bit) ? BST_CHECKED : BST_UNCHECKED);
  m_mode.SetValue(Hex(s.mode));
  m_status.SetValue(Hex(s.data.flags));
  m_imuStatus.SetValue(Hex(s.data.imuStatus));
  CString serial;
  serial.Format(L"%u", static_cast<unsigned>(m_driver ? m_driver->AssemblySerialNumber() : 0));
  SetDlgItemText(kSerial, serial);
}

LRESULT CKordelDiagnosticsDlg::OnUpdate(WPARAM, LPARAM)
{
  const Snapshot s = Take();
  m_updates.m_value = s.updates;
  ShowSwitches(s);
  ShowValues(s);
  ShowStatus(s);
  UpdateData(FALSE);
  return 0;
}

void CKordelDiagnosticsDlg::ClearCounts()
{
  for (CIntegerEdit& edit : m_switchCounts)
    edit.m_value = 0;
  {
    std::lock_guard hold(m_lock);
    m_snapshot.counts.fill(Counts{});
    m_snapshot.sends = 0;
  }
  m_sends.m_value = 0;
}

void CKordelDiagnosticsDlg::OnButtonClearOnOff()
{
  ClearCounts();
  UpdateData(FALSE);
}

void CKordelDiagnosticsDlg::OnButtonUpdateOffsets()
{
  if (!m_driver)
    return;
  m_crossOffset.m_value = m_driver->CrossfallSensorOffset(false);
  m_mainOffset.m_value = m_driver->MainfallSensorOffset(false);
  m_rotationOffset.m_value = m_driver->RotationSensorOffset(false);
  m_distances[1].m_value = m_driver->ElevationOffset(SMP_IMPLEMENT_LEFT);
  m_distances[2].m_value = m_driver->ElevationSetpoint(SMP_IMPLEMENT_LEFT);
  m_distances[4].m_value = m_driver->ElevationOffset(SMP_IMPLEMENT_RIGHT);
  m_distances[5].m_value = m_driver->ElevationSetpoint(SMP_IMPLEMENT_RIGHT);
  UpdateData(FALSE);
}

void CKordelDiagnosticsDlg::OnDestroy()
{
  {
    std::lock_guard hold(m_lock);
    m_post = nullptr;
    m_pending = false;
  }
  delete m_clear;
  m_clear = nullptr;
  delete m_updateOffsets;
  m_updateOffsets = nullptr;
  VU21TabDialog::OnDestroy();
}

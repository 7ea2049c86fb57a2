/*
 * Carries a drill rig's options between the machine file and the wizard page. OnSetActive fills
 * the combos and check boxes from the stored parameters and the drill record; OnKillActive reads
 * them back, writes them and may call ConnectHub. Both finish in CRigvanePage and not in
 * CMachineOptionsDlg, so any handling in the class between is bypassed. OnWizardNext uses the two
 * neighbour pages that CDrillMachine::GetSetupPages hands over to decide whether the swing-boom
 * page is jumped.
 */
#include "rigvane/drills/DrillOptionsDlg.h"

#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/setup/PageFlipper.h"

namespace drill_options_dlg {

constexpr const wchar_t* kHublen = L"Hublen";
constexpr const wchar_t* kDO1 = L"DO1";
constexpr const wchar_t* kNone = L"None";
constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr WORD kSecondaryBoomFlag = 0x0002;
constexpr WORD kSwingFlag = 0x0004;

CString Or(const CString& value, const wchar_t* fallback)
{
  return value.IsEmpty() ? CString(fallback) : value;
}

} // namespace drill_options_dlg

IMPLEMENT_DYNCREATE(CDrillOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CDrillOptionsDlg, CMachineOptionsDlg)
ON_CBN_SELENDOK(CMachineOptionsDlg::kControlInterface, &CDrillOptionsDlg::OnSelectControlType)
END_MESSAGE_MAP()

CDrillOptionsDlg::CDrillOptionsDlg()
    : CMachineOptionsDlg(IDD), m_connectHub([](const CString& address, std::uint16_t tcp, std::uint16_t udp) {
        // The default target is the process-wide sensor factory; SetHubConnector replaces it, and
        // an empty function turns the hand-over off because ConnectHub tests it first.
        vendrak::CSensorFactory::Instance().UpdateParameters(address.GetString(), tcp, udp);
      })
{
}

CDrillOptionsDlg::~CDrillOptionsDlg() = default;

void CDrillOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  DDX_Control(dx, static_cast<int>(kSecondaryBoom), m_secondaryBoom);
  DDX_Control(dx, static_cast<int>(kSwingBoom), m_swingBoom);
}

BOOL CDrillOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  SetDlgItemText(static_cast<int>(kPositionLabel), L"Position Input :");
  SetDlgItemText(static_cast<int>(kSensorLabel), L"Sensor Input :");
  SetDlgItemText(static_cast<int>(kControlLabel), L"Control Output :");
  SetDlgItemText(static_cast<int>(kSecondaryBoom), L"Machine has secondary boom");
  SetDlgItemText(static_cast<int>(kSwingBoom), L"Machine has swing boom");
  return TRUE;
}

BOOL CDrillOptionsDlg::OnSetActive()
{
  using namespace drill_options_dlg;
  if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent()))
    sheet->SetTitle(L"Drill Options");
  XMLMachine parameters;
  if (!m_xml || !m_xml->ExtractMachineParameters(parameters))
    InitChoicesFromXML(parameters);
  XMLDrill drill;
  const bool hasDrill = m_xml && m_xml->ExtractRecord(drill, 0);
  const CString position = Or(parameters.CurrentPositionInput, kHublen);
  const CString sensor = Or(parameters.CurrentSensorInput, kDO1);
  const CString control = Or(parameters.CurrentControlType, kNone);
  FillCombos(position, control, sensor);
  SaveSelections();
  // A combo without entries leaves its choice as it was, so a choice can still be empty after
  // SaveSelections; it then takes the value the combos were filled with.
  if (m_positionInput.IsEmpty())
    m_positionInput = position;
  if (m_controlType.IsEmpty())
    m_controlType = control;
  if (m_sensorInput.IsEmpty())
    m_sensorInput = sensor;
  // A stored value that matches no entry leaves a combo at index -1, so the first entry is shown
  // instead. This comes after SaveSelections, so the wizard's choice follows only at the next
  // save, at the latest in OnKillActive.
  for (VU21ComboBox* combo : {&m_positionCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);
  // Without a drill record both boxes start unchecked.
  const WORD flags = hasDrill ? drill.Flags : 0;
  m_secondaryBoom.SetCheck((flags & kSecondaryBoomFlag) ? BST_CHECKED : BST_UNCHECKED);
  m_swingBoom.SetCheck((flags & kSwingFlag) ? BST_CHECKED : BST_UNCHECKED);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

void CDrillOptionsDlg::OnSelectControlType()
{
  SaveSelections();
}

void CDrillOptionsDlg::ConnectHub()
{
  XMLVendrak hub;
  // The defaults go in before the record is read, so a file without a hub record still yields a
  // usable address and ports.
  hub.IpAddr = machine_network::ControlBoxAddress();
  hub.TcpPort = kHubTcpPort;
  hub.UdpPort = kHubUdpPort;
  if (m_xml)
    m_xml->ExtractRecord(hub, 0);
  if (m_connectHub)
    m_connectHub(hub.IpAddr, static_cast<std::uint16_t>(hub.TcpPort),
                 static_cast<std::uint16_t>(hub.UdpPort));
}

BOOL CDrillOptionsDlg::OnKillActive()
{
  using namespace drill_options_dlg;
  UpdateData(TRUE);
  // The selections into the wizard's choices; a combo without entries keeps the choice it had.
  SaveSelections();
  WriteChoicesToParameters();
  // The DO1 test matters only for the position input: a sensor input of Vendrak already differs
  // from DO1, while a Vendrak position input with DO1 as sensor input must not reach the hub.
  if (m_sensorInput != kDO1 && (m_sensorInput == kVendrak || m_positionInput == kVendrak))
    ConnectHub();
  XMLDrill drill;
  if (m_xml && m_xml->ExtractRecord(drill, 0)) {
    // Only the two boom bits are cleared and set again; the record's other flags survive. With
    // flags 0x0007 and just the swing box checked, the mask leaves 0x0001 and the result is
    // 0x0005.
    WORD flags = drill.Flags & static_cast<WORD>(~(kSecondaryBoomFlag | kSwingFlag));
    if (m_secondaryBoom.GetCheck() == BST_CHECKED)
      flags |= kSecondaryBoomFlag;
    if (m_swingBoom.GetCheck() == BST_CHECKED)
      flags |= kSwingFlag;
    drill.Flags = flags;
    m_xml->ModifyRecord(drill, false);
  }
  // The position input's comms defaults; the sensor hub was handled above.
  SetCommsDefaults();
  return CRigvanePage::OnKillActive();
}

LRESULT CDrillOptionsDlg::OnWizardNext()
{
  // Cleared first so that only neighbours set during the base call count. If the page list is not
  // rebuilt there, both stay null and no jump is changed, where old pointers could name pages that
  // are gone.
  m_beforeSwing = nullptr;
  m_afterSwing = nullptr;
  const LRESULT result = CMachineOptionsDlg::OnWizardNext();
  if (result != 0 && m_beforeSwing && m_afterSwing && m_wizard) {
    if (m_swingBoom.GetCheck() == BST_CHECKED)
      m_wizard->RemoveJump(m_beforeSwing, m_afterSwing);
    else
      m_wizard->AddJump(m_beforeSwing, m_afterSwing);
  }
  return result;
}

LRESULT CDrillOptionsDlg::OnWizardBack()
{
  // The wizard does the page change itself, so the base class's Back handling is not called.
  if (m_wizard)
    m_wizard->PreviousPage(this);
  return 1;
}

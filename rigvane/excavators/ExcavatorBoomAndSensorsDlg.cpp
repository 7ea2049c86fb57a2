#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

#include <cstdint>
#include <vector>

namespace excavator_sensors {

void ClearToNone(VU21ComboBox& combo)
{
  combo.ResetContent();
  combo.AddString(L"?", 0, 0);
}

void AddHubEntry(VU21ComboBox& combo, int node, bool select)
{
  CString text;
  text.Format(L"%02i %s", node, CRigvanePage::SensorPlacements(static_cast<DWORD>(node), false).GetString());
  const int index = combo.AddString(text, 0, static_cast<DWORD>(node));
  if (select)
    combo.SetCurSel(index);
}

void AddStoredEntry(VU21ComboBox& combo, long node)
{
  if (node == 0 || node == -1)
    return;
  const CString role = CRigvanePage::SensorPlacements(static_cast<DWORD>(node), false);
  CString text;
  DWORD data = static_cast<DWORD>(node) | kNotOnHub;
  if (node < 0) {
    // The id's 32 bits read as unsigned, as the record holds them.
    text.Format(L"*%02i %s", static_cast<int>(static_cast<std::uint32_t>(node) % 100u), role.GetString());
  } else if (node < 1000) {
    text.Format(L"%02i %s", static_cast<int>(node % 1000), role.GetString());
    data = static_cast<DWORD>(node);
  } else {
    text.Format(L"%03i %s", static_cast<int>(node % 1000), role.GetString());
  }
  const int index = combo.AddString(text, 0, data);
  if (combo.GetCurSel() < 0)
    combo.SetCurSel(index);
}

DWORD SelectedNode(VU21ComboBox& combo)
{
  const int selection = combo.GetSafeHwnd() ? combo.GetCurSel() : -1;
  return selection < 0 ? 0 : static_cast<DWORD>(combo.GetItemData(selection)) & kDataMask;
}

void FillFromHub(vendrak::CSensorFactory& factory, const CString& sensorInput, DWORD nodeId,
                 XMLInclinometer& record)
{
  if (nodeId == 0) {
    record.NodeID = 0;
    return;
  }
  if (sensorInput != L"Vendrak")
    return;
  vendrak::CInclinometerSensor* sensor =
      nodeId <= 0xFF ? factory.GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(nodeId)) : nullptr;
  if (!sensor) {
    record.NodeID = nodeId;
    return;
  }
  FillFromSensor(*sensor, record);
}

void FillFromSensor(vendrak::CInclinometerSensor& sensor, XMLInclinometer& record)
{
  sensor.SyncConfig();
  record.Name = CString(CA2W(sensor.GetName().c_str(), CP_THREAD_ACP));
  record.Type = CString(CA2W(sensor.GetType().c_str(), CP_THREAD_ACP));
  record.NodeID = sensor.GetNodeID() & 0xFFu;
  record.SerialNumber = sensor.GetSerialNumber();
  record.FilterLevel = sensor.GetFilterLevel();
  record.Orientation = sensor.GetOrientation();
  record.Termination = 0;
}

VU21BitmapButton* ConfigureButtonOver(CWnd* parent, UINT id)
{
  auto* button = new VU21BitmapButton(parent, id, L"CONFIGURE", L"CONFIGURE", false);
  if (CWnd* control = parent->GetDlgItem(static_cast<int>(id))) {
    control->ShowWindow(SW_HIDE);
    control->EnableWindow(FALSE);
  }
  return button;
}

} // namespace excavator_sensors

namespace {

using namespace excavator_sensors;

constexpr double kUnset = 2e-308;

Poco::Logger& Log()
{
  return Poco::Logger::get("Rigvane.Excavator");
}

// The node id of a stored inclinometer as the lists show it (-1: none).
long StoredNode(const XMLInclinometer& record)
{
  return static_cast<long>(static_cast<std::int32_t>(record.NodeID));
}

} // namespace

BEGIN_MESSAGE_MAP(CExcavatorBoomAndSensorsDlg, CRigvanePage)
ON_BN_CLICKED(CExcavatorBoomAndSensorsDlg::kSecondaryBoom, &CExcavatorBoomAndSensorsDlg::OnSecondaryBoom)
ON_CBN_SELENDOK(CExcavatorBoomAndSensorsDlg::kBodyCombo, &CExcavatorBoomAndSensorsDlg::OnBodySelected)
ON_CBN_SELENDOK(CExcavatorBoomAndSensorsDlg::kBoomCombo, &CExcavatorBoomAndSensorsDlg::OnBoomSelected)
ON_CBN_SELENDOK(CExcavatorBoomAndSensorsDlg::kSecondaryCombo,
                &CExcavatorBoomAndSensorsDlg::OnSecondarySelected)
ON_CBN_DROPDOWN(CExcavatorBoomAndSensorsDlg::kBodyCombo, &CExcavatorBoomAndSensorsDlg::OnDropDown)
ON_CBN_DROPDOWN(CExcavatorBoomAndSensorsDlg::kBoomCombo, &CExcavatorBoomAndSensorsDlg::OnDropDown)
ON_CBN_DROPDOWN(CExcavatorBoomAndSensorsDlg::kSecondaryCombo, &CExcavatorBoomAndSensorsDlg::OnDropDown)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorBoomAndSensorsDlg::CExcavatorBoomAndSensorsDlg() : CRigvanePage(IDD) {}

CExcavatorBoomAndSensorsDlg::~CExcavatorBoomAndSensorsDlg()
{
  DeleteButtons();
}

vendrak::CSensorFactory& CExcavatorBoomAndSensorsDlg::Factory() const
{
  return m_factory ? *m_factory : vendrak::CSensorFactory::Instance();
}

VU21ComboBox& CExcavatorBoomAndSensorsDlg::Combo(UINT id)
{
  return id == kBoomCombo ? m_boom : id == kSecondaryCombo ? m_secondary : m_body;
}

VU21BitmapButton* CExcavatorBoomAndSensorsDlg::ConfigureButton(UINT id) const
{
  return id == kBoomConfigure ? m_configure[1] : id == kSecondaryConfigure ? m_configure[2] : m_configure[0];
}

void CExcavatorBoomAndSensorsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kBoomLength, m_boomLength);
  DDX_LengthControl(dx, kSecondaryLength, m_secondaryLength);
  DDX_Control(dx, kSecondaryBoom, m_secondaryCheck);
  DDX_Control(dx, kBodyCombo, m_body);
  DDX_Control(dx, kBoomCombo, m_boom);
  DDX_Control(dx, kSecondaryCombo, m_secondary);
}

BOOL CExcavatorBoomAndSensorsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(
      *this, {{14618, 13905}, {14619, 13906}, {14622, 13907}, {14225, 13180}, {kSecondaryBoom, 13895}});
  gnss_page::SetSheetTitle(*this, kTitle);
  LoadPicture(kBitmap);
  DeleteButtons();
  m_configure = {ConfigureButtonOver(this, kBodyConfigure), ConfigureButtonOver(this, kBoomConfigure),
                 ConfigureButtonOver(this, kSecondaryConfigure)};
  return TRUE;
}

void CExcavatorBoomAndSensorsDlg::LoadPicture(int bitmapId)
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  m_bitmapId = bitmapId;
  SetupPagePicture(*this, kPicture, bitmapId, m_memDC, m_bitmap, m_oldBitmap, m_pictureRect);
  InvalidateRect(&m_pictureRect);
}

void CExcavatorBoomAndSensorsDlg::OnPaint()
{
  CPaintDC dc(this);
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

BOOL CExcavatorBoomAndSensorsDlg::OnSetActive()
{
  m_excavator = XMLExcavator();
  if (m_xml)
    m_xml->ExtractRecord(m_excavator);
  SetSensorPlacement(kBody, m_excavator.BodySensor.NodeID);
  SetSensorPlacement(kBoom, m_excavator.BoomSensor.NodeID);
  SetSensorPlacement(kSecondary, m_excavator.SecondaryBoomSensor.NodeID);
  SetSensorPlacement(kStick, m_excavator.StickSensor.NodeID);
  SetSensorPlacement(kAttachment, m_excavator.BucketSensor.NodeID);
  for (const XMLExcavatorAttachment& attachment : m_excavator.Attachments)
    if (attachment.Name == m_excavator.CurrentBucket) {
      SetSensorPlacement(kTiltBucket, attachment.TiltSensor.NodeID);
      break;
    }
  m_boomLength.m_value = m_excavator.BoomLength;
  m_secondaryLength.m_value = m_excavator.SecondaryBoomLength;
  UpdateData(FALSE);
  m_secondaryCheck.SetCheck((m_excavator.Flags & kSecondaryFlag) ? BST_CHECKED : BST_UNCHECKED);
  ApplySecondaryBoom();
  FillSensorCombos(true);
  return CRigvanePage::OnSetActive();
}

void CExcavatorBoomAndSensorsDlg::FillSensorCombos(bool fromRecord)
{
  struct Role {
    VU21ComboBox& combo;
    long stored;
    DWORD noted = 0;
    bool onHub = false;
  };
  Role roles[] = {{m_body, StoredNode(m_excavator.BodySensor)},
                  {m_boom, StoredNode(m_excavator.BoomSensor)},
                  {m_secondary, StoredNode(m_excavator.SecondaryBoomSensor)}};
  for (Role& role : roles) {
    role.noted = SelectedNode(role.combo);
    ClearToNone(role.combo);
  }
  if (m_sensorInput == L"Vendrak") {
    std::vector<vendrak::SensorInfo> sensors;
    Factory().GetAttitudeSensorInfoList(sensors);
    for (const vendrak::SensorInfo& sensor : sensors) {
      const int node = sensor.nodeId;
      if (node == 0)
        continue;
      for (Role& role : roles) {
        const bool stored = role.stored == node;
        if (!sensor.enabled && !stored)
          continue;
        role.onHub = role.onHub || stored;
        AddHubEntry(role.combo, node, fromRecord ? stored : role.noted == static_cast<DWORD>(node));
      }
    }
  }
  for (Role& role : roles) {
    if (!role.onHub)
      AddStoredEntry(role.combo, role.stored);
    if (role.combo.GetCurSel() < 0)
      role.combo.SetCurSel(0);
  }
  m_secondary.EnableWindow(m_secondaryCheck.GetCheck() == BST_CHECKED ? TRUE : FALSE);
  ShowConfigureButtons();
}

void CExcavatorBoomAndSensorsDlg::ShowConfigureButtons()
{
  const std::pair<UINT, VU21ComboBox*> pairs[] = {
      {kBodyConfigure, &m_body}, {kBoomConfigure, &m_boom}, {kSecondaryConfigure, &m_secondary}};
  for (const auto& [id, combo] : pairs)
    if (CWnd* button = GetDlgItem(static_cast<int>(id)))
      button->ShowWindow(combo->GetCurSel() > 0 ? SW_SHOW : SW_HIDE);
}

void CExcavatorBoomAndSensorsDlg::ApplySecondaryBoom()
{
  UpdateData(TRUE);
  const bool checked = m_secondaryCheck.GetCheck() == BST_CHECKED;
  LoadPicture(checked ? kSecondaryBitmap : kBitmap);
  for (UINT id : {kSecondaryLength, 14622u, kSecondaryCombo})
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
      control->EnableWindow(checked ? TRUE : FALSE);
}

void CExcavatorBoomAndSensorsDlg::OnSecondaryBoom()
{
  ApplySecondaryBoom();
}

void CExcavatorBoomAndSensorsDlg::Selected(UINT comboId, UINT placement)
{
  SetSensorPlacement(placement, SelectedNode(Combo(comboId)));
  FillSensorCombos(false);
}

void CExcavatorBoomAndSensorsDlg::OnBodySelected()
{
  Selected(kBodyCombo, kBody);
}
void CExcavatorBoomAndSensorsDlg::OnBoomSelected()
{
  Selected(kBoomCombo, kBoom);
}
void CExcavatorBoomAndSensorsDlg::OnSecondarySelected()
{
  Selected(kSecondaryCombo, kSecondary);
}
void CExcavatorBoomAndSensorsDlg::OnDropDown()
{
  FillSensorCombos(false);
}

LRESULT CExcavatorBoomAndSensorsDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (m_boomLength.m_value == kUnset) {
    V21MessageBoxB(kCaption, kIncomplete, MB_ICONSTOP, this);
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

LRESULT CExcavatorBoomAndSensorsDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CExcavatorBoomAndSensorsDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    XMLExcavator excavator;
    m_xml->ExtractRecord(excavator);
    excavator.BoomLength = m_boomLength.m_value;
    excavator.SecondaryBoomLength = m_secondaryLength.m_value;
    const std::pair<VU21ComboBox*, std::pair<const wchar_t*, XMLInclinometer*>> roles[] = {
        {&m_body, {L"body", &excavator.BodySensor}},
        {&m_boom, {L"boom", &excavator.BoomSensor}},
        {&m_secondary, {L"secondary_boom", &excavator.SecondaryBoomSensor}}};
    for (const auto& [combo, role] : roles)
      if (combo->GetSafeHwnd() && combo->GetCurSel() >= 0)
        StoreInclinometer(role.first, SelectedNode(*combo), *role.second);
    if (m_secondaryCheck.GetCheck() == BST_CHECKED)
      excavator.Flags = static_cast<WORD>(excavator.Flags | kSecondaryFlag);
    else
      excavator.Flags = static_cast<WORD>(excavator.Flags & ~kSecondaryFlag);
    if (!m_xml->ModifyRecord(excavator, true))
      Log().error("The frame/sensors page could not write the excavator record");
  }
  return CRigvanePage::OnKillActive();
}

void CExcavatorBoomAndSensorsDlg::StoreInclinometer(const CString&, DWORD nodeId, XMLInclinometer& record)
{
  FillFromHub(Factory(), m_sensorInput, nodeId, record);
}

void CExcavatorBoomAndSensorsDlg::DeleteButtons()
{
  for (VU21BitmapButton*& button : m_configure) {
    delete button;
    button = nullptr;
  }
}

void CExcavatorBoomAndSensorsDlg::OnDestroy()
{
  DeleteButtons();
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  CRigvanePage::OnDestroy();
}

#include "rigvane/smallmachines/SnowGroomerBoomDlg.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

#include <cstdint>
#include <vector>

namespace snowgroomer_boom_page {

using namespace snowgroomer_boom;

constexpr double kUnset = 2e-308;
constexpr const wchar_t* kHubInput = L"Vendrak";

Poco::Logger& Log() { return Poco::Logger::get("Rigvane.SnowGroomer"); }

// The selected entry's data (bit 30 cleared), 0 without a selection.
DWORD NotedData(VU21ComboBox& list)
{
  const int selection = list.GetSafeHwnd() ? list.GetCurSel() : -1;
  return selection < 0 ? 0 : static_cast<DWORD>(list.GetItemData(selection)) & ~kNotOnHub;
}

// True when the list has a sensor entry selected (neither "?" nor no selection).
bool SensorChosen(VU21ComboBox& list) { return list.GetSafeHwnd() && list.GetCurSel() > 0; }

// A label: the text of string `textId` followed by `suffix`.
void SetLabel(CWnd& page, int labelId, UINT textId, const wchar_t* suffix)
{
  CString text;
  text.LoadString(textId);
  page.SetDlgItemText(labelId, text + suffix);
}

// Appends the entry of a stored node the hub does not report: a negative node marked and shown
// with "*" and its unsigned value's last two digits, one of 1000 and more marked and shown with
// its last three, the others plain.
int AddStoredEntry(VU21ComboBox& list, DWORD node)
{
  const CString placement = CRigvanePage::SensorPlacements(node, false);
  CString text;
  DWORD data = node | kNotOnHub;
  if (static_cast<std::int32_t>(node) < 0)
    text.Format(L"*%02i %s", static_cast<int>(node % 100), placement.GetString());
  else if (node >= 1000)
    text.Format(L"%03i %s", static_cast<int>(node % 1000), placement.GetString());
  else {
    text.Format(L"%02i %s", static_cast<int>(node), placement.GetString());
    data = node;
  }
  return list.AddString(text, 0, data);
}

void ShowControl(CWnd& page, UINT id, bool show)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace snowgroomer_boom_page

using namespace snowgroomer_boom;
using namespace snowgroomer_boom_page;

BEGIN_MESSAGE_MAP(CSnowGroomerBoomDlg, CRigvanePage)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_CBN_SELENDOK(CSnowGroomerBoomDlg::kBodyList, &CSnowGroomerBoomDlg::OnBodySensorSelected)
ON_CBN_SELENDOK(CSnowGroomerBoomDlg::kBoomList, &CSnowGroomerBoomDlg::OnBoomSensorSelected)
ON_CBN_SELENDOK(CSnowGroomerBoomDlg::kBladeList, &CSnowGroomerBoomDlg::OnBladeSensorSelected)
ON_BN_CLICKED(CSnowGroomerBoomDlg::kBodyConfigure, &CSnowGroomerBoomDlg::ConfigureBodySensor)
ON_BN_CLICKED(CSnowGroomerBoomDlg::kBoomConfigure, &CSnowGroomerBoomDlg::ConfigureBoomSensor)
ON_BN_CLICKED(CSnowGroomerBoomDlg::kBladeConfigure, &CSnowGroomerBoomDlg::ConfigureBladeSensor)
// The blade list does not refill when it opens.
ON_CBN_DROPDOWN(CSnowGroomerBoomDlg::kBodyList, &CSnowGroomerBoomDlg::OnDropDown)
ON_CBN_DROPDOWN(CSnowGroomerBoomDlg::kBoomList, &CSnowGroomerBoomDlg::OnDropDown)
END_MESSAGE_MAP()

CSnowGroomerBoomDlg::CSnowGroomerBoomDlg() : CRigvanePage(IDD) {}

CSnowGroomerBoomDlg::~CSnowGroomerBoomDlg()
{
  DeleteButtons();
}

vendrak::CSensorFactory& CSnowGroomerBoomDlg::Factory() const
{
  return m_factory ? *m_factory : vendrak::CSensorFactory::Instance();
}

VU21ComboBox& CSnowGroomerBoomDlg::List(UINT id)
{
  return id == kBoomList ? m_boom : id == kBladeList ? m_blade : m_body;
}

void CSnowGroomerBoomDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_V21ComboControl(dx, kBodyList, m_body);
  DDX_V21ComboControl(dx, kBoomList, m_boom);
  DDX_V21ComboControl(dx, kBladeList, m_blade);
  DDX_LengthControl(dx, kBoomLength, m_boomLength);
  DDX_LengthControl(dx, kPivotHeight, m_pivotHeight);
  DDX_LengthControl(dx, kPivotAhead, m_pivotAhead);
}

BOOL CSnowGroomerBoomDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  SetLabel(*this, 14183, 13174, L"");
  SetLabel(*this, 14194, 13182, L"");
  SetLabel(*this, 14213, 13140, L":");
  SetLabel(*this, 14522, 13759, L"(1)");
  SetLabel(*this, 14188, 13179, L"(2)");
  SetLabel(*this, 14489, 13717, L"");
  gnss_page::SetSheetTitle(*this, kTitle);
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  SetupPagePicture(*this, kPicture, kBitmap, m_memDC, m_bitmap, m_oldBitmap, m_pictureRect);
  DeleteButtons();
  for (std::size_t i = 0; i < m_configure.size(); ++i) {
    const UINT id = kBodyConfigure + static_cast<UINT>(i);
    m_configure[i] = new VU21BitmapButton(this, id, L"CONFIGURE", L"CONFIGURE", false);
    ShowControl(*this, id, false);
  }
  return TRUE;
}

void CSnowGroomerBoomDlg::OnPaint()
{
  CPaintDC dc(this);
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

void CSnowGroomerBoomDlg::ReloadRecord()
{
  m_groomer = XMLSnowGroomer();
  if (m_xml)
    m_xml->ExtractRecord(m_groomer);
}

BOOL CSnowGroomerBoomDlg::OnSetActive()
{
  ReloadRecord();
  SetSensorPlacement(kBodyPlacement, m_groomer.BodySensor.NodeID);
  SetSensorPlacement(kBoomPlacement, m_groomer.BoomSensor.NodeID);
  SetSensorPlacement(kBladePlacement, m_groomer.BladeSensor.NodeID);
  m_boomLength.m_value = m_groomer.BoomLength;
  m_pivotHeight.m_value = m_groomer.BoomPivotHeight;
  m_pivotAhead.m_value = m_groomer.BoomPivotAhead;
  UpdateData(FALSE);
  FillSensorLists(true);
  for (UINT id : {kBodyList, kBoomList, kBladeList, 14183u, 14194u, 14213u})
    ShowControl(*this, id, true);
  OnBodySensorSelected();
  OnBoomSensorSelected();
  OnBladeSensorSelected();
  return CRigvanePage::OnSetActive();
}

void CSnowGroomerBoomDlg::FillSensorLists(bool fromRecord)
{
  struct Placement {
    VU21ComboBox& list;
    UINT button;
    DWORD noted = 0;
    DWORD stored = 0;
    bool found = false;
    int chosen = 0;
  };
  Placement placements[] = {{m_body, kBodyConfigure}, {m_boom, kBoomConfigure}, {m_blade, kBladeConfigure}};
  for (Placement& p : placements) {
    p.noted = NotedData(p.list);
    excavator_sensors::ClearToNone(p.list);
  }
  ReloadRecord();
  placements[0].stored = m_groomer.BodySensor.NodeID;
  placements[1].stored = m_groomer.BoomSensor.NodeID;
  placements[2].stored = m_groomer.BladeSensor.NodeID;

  if (m_sensorInput == kHubInput) {
    std::vector<vendrak::SensorInfo> sensors;
    Factory().GetAttitudeSensorInfoList(sensors);
    for (const vendrak::SensorInfo& sensor : sensors) {
      const DWORD node = sensor.nodeId;
      if (node == 0)
        continue;
      CString text;
      text.Format(L"%02i %s", static_cast<int>(node), SensorPlacements(node, false).GetString());
      for (Placement& p : placements) {
        const bool stored = p.stored == node;
        p.found = p.found || stored;
        if (!sensor.enabled && !stored)
          continue;
        const int index = p.list.AddString(text, 0, node | kOnHub);
        if (fromRecord ? stored : (p.noted & 0xFFu) == node)
          p.chosen = index;
      }
    }
  }
  for (Placement& p : placements) {
    if (!p.found && p.stored != 0 && p.stored != 0xFFFFFFFFu) {
      const int index = AddStoredEntry(p.list, p.stored);
      if (p.chosen == 0)
        p.chosen = index;
    }
    p.list.SetCurSel(p.chosen);
    ShowControl(*this, p.button, p.chosen != 0);
  }
}

void CSnowGroomerBoomDlg::Selected(VU21ComboBox& list, UINT placement, UINT button)
{
  const int selection = list.GetSafeHwnd() ? list.GetCurSel() : -1;
  // The placement map holds plain nodes, as activation puts them, so that the lists' texts
  // name the placement of a hub sensor after it was chosen too.
  SetSensorPlacement(placement, selection < 0 ? 0 : PlainNode(static_cast<DWORD>(list.GetItemData(selection))));
  ShowControl(*this, button, selection > 0);
}

void CSnowGroomerBoomDlg::OnBodySensorSelected() { Selected(m_body, kBodyPlacement, kBodyConfigure); }
void CSnowGroomerBoomDlg::OnBoomSensorSelected() { Selected(m_boom, kBoomPlacement, kBoomConfigure); }
void CSnowGroomerBoomDlg::OnBladeSensorSelected() { Selected(m_blade, kBladePlacement, kBladeConfigure); }

void CSnowGroomerBoomDlg::Configure(VU21ComboBox& list)
{
  if (SensorChosen(list))
    FillSensorLists(false);
}

void CSnowGroomerBoomDlg::ConfigureBodySensor() { Configure(m_body); }
void CSnowGroomerBoomDlg::ConfigureBoomSensor() { Configure(m_boom); }
void CSnowGroomerBoomDlg::ConfigureBladeSensor() { Configure(m_blade); }
void CSnowGroomerBoomDlg::OnDropDown() { FillSensorLists(false); }

LRESULT CSnowGroomerBoomDlg::OnWizardNext()
{
  UpdateData(TRUE);
  for (const CLengthEdit* field : {&m_boomLength, &m_pivotHeight, &m_pivotAhead})
    if (field->m_value == kUnset) {
      V21MessageBoxB(kCaption, kIncomplete, MB_ICONSTOP, this);
      return -1;
    }
  return CRigvanePage::OnWizardNext();
}

LRESULT CSnowGroomerBoomDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CSnowGroomerBoomDlg::OnKillActive()
{
  UpdateData(TRUE);
  ReloadRecord();
  const std::pair<VU21ComboBox*, std::pair<const wchar_t*, XMLInclinometer*>> placements[] = {
      {&m_body, {L"body", &m_groomer.BodySensor}},
      {&m_boom, {L"boom", &m_groomer.BoomSensor}},
      {&m_blade, {L"blade", &m_groomer.BladeSensor}}};
  m_groomer.DO1Used = false;
  for (const auto& [list, placement] : placements) {
    const int selection = list->GetSafeHwnd() ? list->GetCurSel() : 0;
    m_groomer.DO1Used = m_groomer.DO1Used || selection != 0;
    if (selection >= 0)
      ReadSensorConfig(placement.first, static_cast<DWORD>(list->GetItemData(selection)), *placement.second);
  }
  m_groomer.BoomLength = m_boomLength.m_value;
  m_groomer.BoomPivotHeight = m_pivotHeight.m_value;
  m_groomer.BoomPivotAhead = m_pivotAhead.m_value;
  if (m_xml && !m_xml->ModifyRecord(m_groomer, false) && !m_xml->CreateRecord(m_groomer))
    Log().error("The boom and sensors page could not write the snow groomer record");
  return CRigvanePage::OnKillActive();
}

void CSnowGroomerBoomDlg::ReadSensorConfig(const CString&, DWORD data, XMLInclinometer& record)
{
  if (data == 0) {
    record.NodeID = 0;
    return;
  }
  if (m_sensorInput != kHubInput)
    return;
  vendrak::CInclinometerSensor* sensor = Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(data & 0xFFu));
  if (!sensor) {
    // The node without its list marks, the form the refill compares.
    record.NodeID = PlainNode(data);
    return;
  }
  sensor->SyncConfig();
  record.Name = CString(CA2W(sensor->GetName().c_str(), CP_THREAD_ACP));
  record.Type = CString(CA2W(sensor->GetType().c_str(), CP_THREAD_ACP));
  record.NodeID = sensor->GetNodeID() & 0xFFu;
  record.SerialNumber = sensor->GetSerialNumber();
  record.FilterLevel = sensor->GetFilterLevel();
  record.Orientation = sensor->GetOrientation();
  record.Termination = 0;
}

void CSnowGroomerBoomDlg::DeleteButtons()
{
  for (VU21BitmapButton*& button : m_configure) {
    delete button;
    button = nullptr;
  }
}

void CSnowGroomerBoomDlg::OnDestroy()
{
  DeleteButtons();
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  CRigvanePage::OnDestroy();
}

/*
 * Assigns tilt sensors to the drill's body, boom and optional secondary boom, and records the boom
 * lengths. OnSetActive loads m_drill, passes the recorded node numbers on as sensor placements and
 * fills the three lists. Choosing a sensor or opening a list fills them all again with the
 * selections carried over. The configure buttons work on m_drill, whereas OnKillActive reads the
 * record from the file again and puts the lengths and selected sensors into that copy.
 */
#include "rigvane/drills/DrillBoomAndSensorsDlg.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/drills/DrillAntennaPages.h"
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"

#include <Poco/Logger.h>

namespace drill_boom_sensors_dlg {

using namespace excavator_sensors;

constexpr double kUnset = 2e-308;
constexpr UINT kIncomplete = 13651; // "Measurement information is not complete !"
constexpr WORD kSecondaryBoomFlag = 0x0002;
constexpr int kBitmap = 13146, kSecondaryBitmap = 13156;
// The placement of the drill head's own tilt sensor.
constexpr UINT kHeadPlacement = 13183;

// The step through a 32-bit signed type gives the same result whether long has 32 or 64 bits:
// 0xFFFFFFFF becomes -1 either way and so matches no sensor's node.
long RecordedNode(const XMLInclinometer& config)
{
  return static_cast<long>(static_cast<std::int32_t>(config.NodeID));
}

void ShowItem(CWnd& page, UINT id, bool shown)
{
  if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

} // namespace drill_boom_sensors_dlg

BEGIN_MESSAGE_MAP(CDrillBoomAndSensorsDlg, CRigvanePage)
ON_CBN_SELENDOK(CDrillBoomAndSensorsDlg::kBodyList, &CDrillBoomAndSensorsDlg::OnBodySelected)
ON_CBN_SELENDOK(CDrillBoomAndSensorsDlg::kBoomList, &CDrillBoomAndSensorsDlg::OnBoomSelected)
ON_CBN_SELENDOK(CDrillBoomAndSensorsDlg::kSecondaryList, &CDrillBoomAndSensorsDlg::OnSecondarySelected)
ON_CBN_DROPDOWN(CDrillBoomAndSensorsDlg::kBodyList, &CDrillBoomAndSensorsDlg::OnDropDown)
ON_CBN_DROPDOWN(CDrillBoomAndSensorsDlg::kBoomList, &CDrillBoomAndSensorsDlg::OnDropDown)
ON_CBN_DROPDOWN(CDrillBoomAndSensorsDlg::kSecondaryList, &CDrillBoomAndSensorsDlg::OnDropDown)
ON_BN_CLICKED(CDrillBoomAndSensorsDlg::kBodyConfigure, &CDrillBoomAndSensorsDlg::OnBodyConfigure)
ON_BN_CLICKED(CDrillBoomAndSensorsDlg::kBoomConfigure, &CDrillBoomAndSensorsDlg::OnBoomConfigure)
ON_BN_CLICKED(CDrillBoomAndSensorsDlg::kSecondaryConfigure, &CDrillBoomAndSensorsDlg::OnSecondaryConfigure)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDrillBoomAndSensorsDlg::CDrillBoomAndSensorsDlg() : CRigvanePage(IDD), m_drill(DrillPagesRecord()) {}

// Repeats the clean-up of OnDestroy for a page whose window never came to that point.
CDrillBoomAndSensorsDlg::~CDrillBoomAndSensorsDlg()
{
  DeleteButtons();
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
}

vendrak::CSensorFactory& CDrillBoomAndSensorsDlg::Factory() const
{
  return m_factory ? *m_factory : vendrak::CSensorFactory::Instance();
}

VU21ComboBox& CDrillBoomAndSensorsDlg::List(UINT id)
{
  // An id other than the boom's or the secondary's yields the body list.
  return id == kBoomList ? m_boom : id == kSecondaryList ? m_secondary : m_body;
}

bool CDrillBoomAndSensorsDlg::HasSecondaryBoom() const
{
  // Tests one bit and ignores the rest: Flags 0x0003 gives true, 0x0001 gives false.
  return (m_drill.Flags & drill_boom_sensors_dlg::kSecondaryBoomFlag) != 0;
}

void CDrillBoomAndSensorsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kBoomLength, m_boomLength);
  DDX_LengthControl(dx, kSecondaryLength, m_secondaryLength);
  DDX_V21ComboControl(dx, kBoomList, m_boom);
  DDX_V21ComboControl(dx, kSecondaryList, m_secondary);
  DDX_V21ComboControl(dx, kBodyList, m_body);
}

BOOL CDrillBoomAndSensorsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kBoomLengthLabel), L"Boom length (1)");
  SetDlgItemText(static_cast<int>(kBoomListLabel), L"Sensor ID (boom)");
  SetDlgItemText(static_cast<int>(kBodyListLabel), L"Sensor ID (body)");
  SetDlgItemText(static_cast<int>(kSecondaryListLabel), L"Sensor (secondary)");
  SetDlgItemText(static_cast<int>(kSecondaryLengthLabel), L"Secondary (2)");
  if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent()))
    sheet->SetTitle(L"Drill Frame/Sensors");
  // The window can be created more than once for one page object, so buttons from an earlier round
  // are freed before the pointers are overwritten.
  DeleteButtons();
  for (std::size_t i = 0; i < m_configure.size(); ++i) {
    const UINT id = i == 0 ? kBodyConfigure : i == 1 ? kBoomConfigure : kSecondaryConfigure;
    m_configure[i] = new VU21BitmapButton(this, id, L"CONFIGURE", L"CONFIGURE", false);
    // Hidden until FillSensorLists finds a real sensor selected for the mount.
    drill_boom_sensors_dlg::ShowItem(*this, id, false);
  }
  return TRUE;
}

BOOL CDrillBoomAndSensorsDlg::OnSetActive()
{
  using namespace drill_boom_sensors_dlg;
  m_drill = ReadDrillPagesRecord(m_xml);
  SetSensorPlacement(kBody, m_drill.BodySensor.NodeID);
  SetSensorPlacement(kBoom, m_drill.BoomSensor.NodeID);
  SetSensorPlacement(kSecondary, m_drill.SecondaryBoomSensor.NodeID);
  SetSensorPlacement(kHeadPlacement, m_drill.HeadSensor.NodeID);
  // Of the drill heads, only one whose name equals CurrentHead passes on its tilt sensor. With no
  // match the kTiltBucket placement is not touched here.
  for (const XMLDrillHead& head : m_drill.Heads)
    if (head.Name == m_drill.CurrentHead)
      SetSensorPlacement(kTiltBucket, head.TiltSensor.NodeID);
  m_boomLength.m_value = m_drill.BoomLength;
  m_secondaryLength.m_value = m_drill.SecondaryBoomLength;
  const bool secondary = HasSecondaryBoom();
  // The picture depends on the secondary boom flag, which may differ from the last visit, so it is
  // dropped and loaded again on each activation.
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  SetupPagePicture(*this, kPicture, secondary ? kSecondaryBitmap : kBitmap, m_memDC, m_bitmap, m_oldBitmap,
                   m_pictureRect);
  for (UINT id : {kSecondaryLength, kSecondaryLengthLabel, kSecondaryList, kSecondaryListLabel})
    ShowItem(*this, id, secondary);
  InvalidateRect(&m_pictureRect, FALSE);
  UpdateData(FALSE);
  FillSensorLists(true);
  return CRigvanePage::OnSetActive();
}

// Rebuilds the three lists in one pass over the sensors. With initial true the selection comes
// from the drill record; with false it is the node each list had selected before the call.
void CDrillBoomAndSensorsDlg::FillSensorLists(bool initial)
{
  using namespace drill_boom_sensors_dlg;
  struct Mount {
    VU21ComboBox& list;
    long recorded;
    UINT configure;
    // The node selected before the list was cleared.
    DWORD remembered = 0;
    // Set once the recorded node turns up among the sensors; otherwise the mount gets a stored
    // entry below.
    bool found = false;
  };
  Mount mounts[] = {{m_body, RecordedNode(m_drill.BodySensor), kBodyConfigure},
                    {m_boom, RecordedNode(m_drill.BoomSensor), kBoomConfigure},
                    {m_secondary, RecordedNode(m_drill.SecondaryBoomSensor), kSecondaryConfigure}};
  for (Mount& mount : mounts) {
    if (!mount.list.GetSafeHwnd())
      return;
    // Has to be read before ClearToNone, which empties the list and loses the selection.
    mount.remembered = SelectedNode(mount.list);
    ClearToNone(mount.list);
    mount.list.SetCurSel(-1);
  }
  // For another sensor input no sensors are enumerated, and the lists hold only the none entry and
  // what AddStoredEntry contributes.
  if (m_sensorInput == L"Vendrak") {
    std::vector<vendrak::SensorInfo> sensors;
    Factory().GetAttitudeSensorInfoList(sensors);
    for (const vendrak::SensorInfo& sensor : sensors) {
      const int node = sensor.nodeId;
      // Node 0 stands for no sensor, as in FillTiltSensorConfig, so it is not offered as one.
      if (node == 0)
        continue;
      for (Mount& mount : mounts) {
        const bool recorded = mount.recorded == node;
        mount.found = mount.found || recorded;
        // An online sensor is offered to every mount, an offline one only where it is recorded.
        if (!sensor.online && !recorded)
          continue;
        // Suppose node 5 is recorded for the body and is offline: only the body list gets it. If 7
        // was selected on a refill but has gone offline and is not recorded, it is not listed, and
        // without another selection the mount falls back to index 0 below.
        AddHubEntry(mount.list, node, initial ? recorded : mount.remembered == static_cast<DWORD>(node));
      }
    }
  }
  for (Mount& mount : mounts)
    if (!mount.found)
      AddStoredEntry(mount.list, mount.recorded);
  const bool secondary = HasSecondaryBoom();
  for (Mount& mount : mounts) {
    const bool isSecondary = &mount.list == &m_secondary;
    // Index 0 is the none entry, the fallback for a mount in use.
    if (mount.list.GetCurSel() < 0 && (!isSecondary || secondary))
      mount.list.SetCurSel(0);
    // No selection at all, which differs from none: OnKillActive skips a list at -1, so the
    // secondary sensor in the record is kept while the drill has no secondary boom.
    if (isSecondary && !secondary)
      mount.list.SetCurSel(-1);
    // Only an index above 0 is a sensor that can be configured.
    ShowItem(*this, mount.configure, mount.list.GetCurSel() > 0 && (!isSecondary || secondary));
  }
}

// The new placement is passed on before the refill, and the refill keeps the choice because it
// reads the list's selected node first.
void CDrillBoomAndSensorsDlg::Selected(VU21ComboBox& list, UINT placement)
{
  SetSensorPlacement(placement, excavator_sensors::SelectedNode(list));
  FillSensorLists(false);
}

void CDrillBoomAndSensorsDlg::OnBodySelected()
{
  Selected(m_body, excavator_sensors::kBody);
}
void CDrillBoomAndSensorsDlg::OnBoomSelected()
{
  Selected(m_boom, excavator_sensors::kBoom);
}
void CDrillBoomAndSensorsDlg::OnSecondarySelected()
{
  Selected(m_secondary, excavator_sensors::kSecondary);
}
// Opening a list refreshes all three, so sensors that came online since the page was shown appear
// without leaving it.
void CDrillBoomAndSensorsDlg::OnDropDown()
{
  FillSensorLists(false);
}

// Fills config from the live sensor where there is one. Node 0 clears only the node number and
// leaves the other fields as they were.
void CDrillBoomAndSensorsDlg::FillTiltSensorConfig(const CString&, DWORD node, XMLInclinometer& config)
{
  if (node == 0) {
    config.NodeID = 0;
    return;
  }
  // For another sensor input a chosen node other than 0 leaves the recorded configuration
  // unchanged.
  if (m_sensorInput != L"Vendrak")
    return;
  // The look-up uses the low byte alone, so 0x105 would search for node 5.
  vendrak::CInclinometerSensor* sensor =
      Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(node & 0xFF));
  if (!sensor) {
    // A sensor that cannot be found, for instance a stored entry, still gets its node number
    // recorded; name, type and the rest stay as read from the file.
    config.NodeID = node;
    return;
  }
  config.Name = platform::FromUtf8(sensor->GetName());
  config.Type = platform::FromUtf8(sensor->GetType());
  config.NodeID = sensor->GetNodeID() & 0xFFu;
  config.SerialNumber = sensor->GetSerialNumber();
  config.FilterLevel = sensor->GetFilterLevel();
  config.Orientation = sensor->GetOrientation();
  config.Termination = 0;
}

bool CDrillBoomAndSensorsDlg::ConfigureSensor(const CString&, DWORD, double&, double&, XMLInclinometer&)
{
  return false;
}

// pitch, roll and config are references into m_drill, which is why writing m_drill is enough to
// store what ConfigureSensor changed.
void CDrillBoomAndSensorsDlg::Configure(VU21ComboBox& list, const wchar_t* component, double& pitch,
                                        double& roll, XMLInclinometer& config)
{
  // Leaves for no selection (-1) and for the none entry (0), neither of which has a sensor behind
  // it.
  if (!list.GetSafeHwnd() || list.GetCurSel() <= 0)
    return;
  const DWORD data = static_cast<DWORD>(list.GetItemData(list.GetCurSel()));
  if (ConfigureSensor(component, data, pitch, roll, config) && m_xml)
    m_xml->ModifyRecord(m_drill, false);
}

void CDrillBoomAndSensorsDlg::OnBodyConfigure()
{
  Configure(m_body, L"body", m_drill.BodySensorPitchOffset, m_drill.BodySensorRollOffset, m_drill.BodySensor);
}

void CDrillBoomAndSensorsDlg::OnBoomConfigure()
{
  Configure(m_boom, L"boom", m_drill.BoomSensorPitchOffset, m_drill.BoomSensorRollOffset, m_drill.BoomSensor);
}

void CDrillBoomAndSensorsDlg::OnSecondaryConfigure()
{
  Configure(m_secondary, L"secondary_boom", m_drill.SecondaryBoomSensorPitchOffset,
            m_drill.SecondaryBoomSensorRollOffset, m_drill.SecondaryBoomSensor);
}

LRESULT CDrillBoomAndSensorsDlg::OnWizardNext()
{
  UpdateData(TRUE);
  // Only the boom length is demanded; an empty secondary length does not hold the operator on the
  // page.
  if (m_boomLength.m_value == drill_boom_sensors_dlg::kUnset) {
    V21MessageBoxB(0, drill_boom_sensors_dlg::kIncomplete, MB_OK | MB_ICONERROR, this);
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

LRESULT CDrillBoomAndSensorsDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CDrillBoomAndSensorsDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    XMLDrill drill;
    // Read afresh instead of using m_drill. Configuration changes are not lost by this, because
    // Configure writes them to the file at once.
    const bool found = m_xml->ExtractRecord(drill, 0);
    if (!found)
      drill = DrillPagesRecord();
    // Also into a record made now: the lengths typed are the user's.
    drill.BoomLength = m_boomLength.m_value;
    // Written even when the edit is hidden; it then still holds the length loaded in OnSetActive,
    // so the recorded value is retained.
    drill.SecondaryBoomLength = m_secondaryLength.m_value;
    // Pairs each list with its component name and with the sensor inside the local record, so the
    // loop below writes straight into drill.
    const std::pair<VU21ComboBox*, std::pair<const wchar_t*, XMLInclinometer*>> mounts[] = {
        {&m_body, {L"body", &drill.BodySensor}},
        {&m_boom, {L"boom", &drill.BoomSensor}},
        {&m_secondary, {L"secondary_boom", &drill.SecondaryBoomSensor}}};
    for (const auto& [list, mount] : mounts)
      if (list->GetSafeHwnd() && list->GetCurSel() >= 0)
        FillTiltSensorConfig(mount.first, excavator_sensors::SelectedNode(*list), *mount.second);
    if (!(found ? m_xml->ModifyRecord(drill, false) : m_xml->CreateRecord(drill)))
      Poco::Logger::get("Rigvane.Drill").error("The frame/sensors page could not write the drill record");
  }
  return CRigvanePage::OnKillActive();
}

void CDrillBoomAndSensorsDlg::OnPaint()
{
  CPaintDC dc(this);
  // A non-null m_oldBitmap serves as the sign that a picture is loaded. The paint DC above is
  // created regardless, because it validates the update region.
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

// The page owns these buttons. Setting the pointers to null makes a second call harmless, and
// there can be one: OnInitDialog, OnDestroy and the destructor all come here.
void CDrillBoomAndSensorsDlg::DeleteButtons()
{
  for (VU21BitmapButton*& button : m_configure) {
    delete button;
    button = nullptr;
  }
}

void CDrillBoomAndSensorsDlg::OnDestroy()
{
  DeleteButtons();
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  CRigvanePage::OnDestroy();
}

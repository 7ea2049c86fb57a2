/*
 * Two setup-wizard pages that work on the excavator record of the machine file held in `m_xml`. On
 * activation each page reads the record. The stick page keeps its copy in `m_excavator`, shows the
 * length from it and builds the sensor list from it and the hub, while the frame-sensors page
 * passes the stored nodes to the wizard's placement map. On leaving, each page reads the record
 * afresh and writes it back, so what the file holds by then is the base of the write. A sensor
 * choice reaches the placement map at once, but the stick's node reaches the record only when its
 * page is left.
 */
#include "rigvane/excavators/ExcavatorStickPages.h"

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

namespace excavator_stick_pages {

namespace {

// `OnWizardNext` compares the length with this by exact equality, so it has to be the very value
// the length edit holds when empty.
constexpr double kUnset = 2e-308;
constexpr UINT kIncompleteCaption = 13616, kIncomplete = 13651;
constexpr UINT kBodySensorText = 13905;

Poco::Logger& Log()
{
  return Poco::Logger::get("Rigvane.Excavator");
}

// The cast through 32 bits gives the ID the sign of the hub's `int` node ids whatever the width of
// `long`: 0xFFFFFFFF comes out as -1 and still compares equal to a hub node of -1.
long StoredNode(const XMLInclinometer& record)
{
  return static_cast<long>(static_cast<std::int32_t>(record.NodeID));
}

// Entry 0 of the list is the "none" entry, so only a selection above 0 is a node. A combo without
// a window, or one with no selection (-1), hides the button as well.
void ShowConfigureFor(CWnd& page, UINT configureId, VU21ComboBox& combo)
{
  if (CWnd* button = page.GetDlgItem(static_cast<int>(configureId)))
    button->ShowWindow(combo.GetSafeHwnd() && combo.GetCurSel() > 0 ? SW_SHOW : SW_HIDE);
}

// Where each stored inclinometer sits, for the placement map: body, boom, secondary boom, stick,
// attachment and the current attachment's tilt sensor.
void RecordPlacements(const XMLExcavator& excavator)
{
  using namespace excavator_sensors;
  CRigvanePage::SetSensorPlacement(kBody, excavator.BodySensor.NodeID);
  CRigvanePage::SetSensorPlacement(kBoom, excavator.BoomSensor.NodeID);
  CRigvanePage::SetSensorPlacement(kSecondary, excavator.SecondaryBoomSensor.NodeID);
  CRigvanePage::SetSensorPlacement(kStick, excavator.StickSensor.NodeID);
  CRigvanePage::SetSensorPlacement(kAttachment, excavator.BucketSensor.NodeID);
  // The first attachment with the current bucket's name decides. When no name matches, the tilt
  // placement is not touched and keeps what an earlier call put there.
  for (const XMLExcavatorAttachment& attachment : excavator.Attachments)
    if (attachment.Name == excavator.CurrentBucket) {
      CRigvanePage::SetSensorPlacement(kTiltBucket, attachment.TiltSensor.NodeID);
      break;
    }
}

} // namespace

} // namespace excavator_stick_pages

using namespace excavator_stick_pages;

// ---- The stick page ----

IMPLEMENT_DYNCREATE(CExcavatorStickDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CExcavatorStickDlg, CRigvanePage)
ON_CBN_SELENDOK(CExcavatorStickDlg::kSensor, &CExcavatorStickDlg::OnSensorChosen)
ON_CBN_DROPDOWN(CExcavatorStickDlg::kSensor, &CExcavatorStickDlg::OnDropDown)
ON_BN_CLICKED(CExcavatorStickDlg::kConfigure, &CExcavatorStickDlg::OnConfigure)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorStickDlg::CExcavatorStickDlg() : CRigvanePage(IDD) {}

CExcavatorStickDlg::~CExcavatorStickDlg()
{
  delete m_configure;
}

// Falls back to the process's factory at the moment of the call, not at construction. Both callers
// check for the "Vendrak" input first, so that other inputs do not bring the instance into being.
vendrak::CSensorFactory& CExcavatorStickDlg::Factory() const
{
  return m_factory ? *m_factory : vendrak::CSensorFactory::Instance();
}

void CExcavatorStickDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kLength, m_length);
  DDX_Control(dx, kSensor, m_sensor);
}

BOOL CExcavatorStickDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetSheetTitle(*this, kTitle);
  m_picture.Load(*this);
  // `delete` on null does nothing, so this serves the first initialisation and a repeated one
  // alike.
  delete m_configure;
  m_configure = excavator_sensors::ConfigureButtonOver(this, kConfigure);
  return TRUE;
}

BOOL CExcavatorStickDlg::OnSetActive()
{
  gnss_page::SetSheetTitle(*this, kTitle);
  // Reset first, so that nothing from an earlier visit survives when there is no machine file or
  // no record to extract. The length must be set before `UpdateData(FALSE)` shows it, and
  // `FillSensorList` needs the record already loaded.
  m_excavator = XMLExcavator();
  if (m_xml)
    m_xml->ExtractRecord(m_excavator);
  m_length.m_value = m_excavator.StickLength;
  UpdateData(FALSE);
  FillSensorList(true);
  return CRigvanePage::OnSetActive();
}

void CExcavatorStickDlg::FillSensorList(bool fromRecord)
{
  using namespace excavator_sensors;
  const long stored = StoredNode(m_excavator.StickSensor);
  // Read before the list is cleared, since clearing drops the selection that a refill from the
  // drop-down has to restore.
  const DWORD noted = SelectedNode(m_sensor);
  ClearToNone(m_sensor);
  bool onHub = false;
  if (m_sensorInput == L"Vendrak") {
    std::vector<vendrak::SensorInfo> sensors;
    Factory().GetAttitudeSensorInfoList(sensors);
    for (const vendrak::SensorInfo& sensor : sensors) {
      const int node = sensor.nodeId;
      const bool own = stored == node;
      // Node 0 stands for "no sensor" and is never listed. A disabled sensor is left out unless it
      // is the stick's own: with node 12 stored, a disabled 12 stays in the list and a disabled 15
      // does not.
      if (node == 0 || (!sensor.enabled && !own))
        continue;
      onHub = onHub || own;
      AddHubEntry(m_sensor, node, fromRecord ? own : noted == static_cast<DWORD>(node));
    }
  }
  // Reached for a stored node the hub did not report, and for every input other than the hub's,
  // where `onHub` stays false.
  if (!onHub)
    AddStoredEntry(m_sensor, stored);
  // If the node to select is no longer among the entries, the list falls back to the "none" entry,
  // so the page does not stay without a selection.
  if (m_sensor.GetCurSel() < 0)
    m_sensor.SetCurSel(0);
  ShowConfigure();
}

void CExcavatorStickDlg::ShowConfigure()
{
  ShowConfigureFor(*this, kConfigure, m_sensor);
}

void CExcavatorStickDlg::OnSensorChosen()
{
  SetSensorPlacement(excavator_sensors::kStick, excavator_sensors::SelectedNode(m_sensor));
  ShowConfigure();
}

void CExcavatorStickDlg::OnDropDown()
{
  // Asks the hub again each time the list opens. `false` keeps the choice made on the page, which
  // the record does not hold yet.
  FillSensorList(false);
}

void CExcavatorStickDlg::OnConfigure()
{
  // The sensor's configuration is not this page's: the record is read and nothing changes.
  XMLExcavator excavator;
  if (m_xml)
    m_xml->ExtractRecord(excavator);
}

LRESULT CExcavatorStickDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (m_length.m_value == kUnset) {
    V21MessageBoxB(kIncompleteCaption, kIncomplete, MB_ICONSTOP, this);
    // Returning -1 keeps an MFC wizard on the current page.
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

BOOL CExcavatorStickDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    // Read again rather than taken from `m_excavator`, which is as old as the page's activation.
    // Only the length and the stick sensor are altered in it.
    XMLExcavator excavator;
    m_xml->ExtractRecord(excavator);
    excavator.StickLength = m_length.m_value;
    if (m_sensor.GetSafeHwnd() && m_sensor.GetCurSel() >= 0) {
      // Only a hub input with a node chosen asks the hub: the process's factory is not made for
      // any other input.
      const DWORD node = excavator_sensors::SelectedNode(m_sensor);
      // "None" clears the node alone and leaves the rest of the stick's sensor record. A node
      // chosen under an input other than the hub's leaves the whole sensor record as read.
      if (node == 0)
        excavator.StickSensor.NodeID = 0;
      else if (m_sensorInput == L"Vendrak")
        excavator_sensors::FillFromHub(Factory(), m_sensorInput, node, excavator.StickSensor);
    }
    // A failed write is only logged; the page is left all the same.
    if (!m_xml->ModifyRecord(excavator, true))
      Log().error("The stick page could not write the excavator record");
  }
  return CRigvanePage::OnKillActive();
}

void CExcavatorStickDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CExcavatorStickDlg::OnDestroy()
{
  m_picture.Release();
  delete m_configure;
  // Set to null because the destructor deletes the pointer again.
  m_configure = nullptr;
  CRigvanePage::OnDestroy();
}

// ---- The frame-sensors page ----

IMPLEMENT_DYNCREATE(CExcavatorKomatsuDO1BodyDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CExcavatorKomatsuDO1BodyDlg, CRigvanePage)
ON_CBN_SELENDOK(CExcavatorKomatsuDO1BodyDlg::kSensor, &CExcavatorKomatsuDO1BodyDlg::OnSensorChosen)
ON_BN_CLICKED(CExcavatorKomatsuDO1BodyDlg::kConfigure, &CExcavatorKomatsuDO1BodyDlg::OnConfigure)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorKomatsuDO1BodyDlg::CExcavatorKomatsuDO1BodyDlg() : CRigvanePage(IDD) {}

CExcavatorKomatsuDO1BodyDlg::~CExcavatorKomatsuDO1BodyDlg()
{
  delete m_configure;
}

void CExcavatorKomatsuDO1BodyDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, kSensor, m_sensor);
}

BOOL CExcavatorKomatsuDO1BodyDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kSensorLabel, kBodySensorText}});
  gnss_page::SetSheetTitle(*this, kTitle);
  m_picture.Load(*this);
  delete m_configure;
  m_configure = excavator_sensors::ConfigureButtonOver(this, kConfigure);
  return TRUE;
}

BOOL CExcavatorKomatsuDO1BodyDlg::OnSetActive()
{
  gnss_page::SetSheetTitle(*this, kTitle);
  XMLExcavator excavator;
  if (m_xml)
    m_xml->ExtractRecord(excavator);
  // Runs without a machine file too; the placements then come from a default record.
  RecordPlacements(excavator);
  return CRigvanePage::OnSetActive();
}

void CExcavatorKomatsuDO1BodyDlg::OnSensorChosen()
{
  // Changes the placement map only; `OnKillActive` does not take the selection into the record.
  SetSensorPlacement(excavator_sensors::kBody, excavator_sensors::SelectedNode(m_sensor));
  ShowConfigureFor(*this, kConfigure, m_sensor);
}

void CExcavatorKomatsuDO1BodyDlg::OnConfigure() {}

BOOL CExcavatorKomatsuDO1BodyDlg::OnKillActive()
{
  if (m_xml) {
    XMLExcavator excavator;
    m_xml->ExtractRecord(excavator);
    // Written back as read (created when the file has none).
    if (!m_xml->ModifyRecord(excavator, true))
      Log().error("The frame-sensors page could not write the excavator record");
  }
  return CRigvanePage::OnKillActive();
}

void CExcavatorKomatsuDO1BodyDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CExcavatorKomatsuDO1BodyDlg::OnDestroy()
{
  m_picture.Release();
  delete m_configure;
  m_configure = nullptr;
  CRigvanePage::OnDestroy();
}

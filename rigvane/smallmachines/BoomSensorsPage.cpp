/*
 * Runs the wizard page on which an operator picks the body, boom and tool tilt sensors and enters
 * the machine's measurements. Activation loads the record, registers the stored nodes as
 * placements, fills the length fields and the three lists, then runs the selection handlers.
 * Opening the body or boom list refills all three with the selections noted beforehand. Leaving
 * the page reloads the record, puts the chosen sensors and lengths into it and hands it to
 * WriteRecord. List entries carry a node plus mark bits, so code that stores or compares a node
 * strips the marks first.
 */
#include "rigvane/smallmachines/BoomSensorsPage.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <cstdint>
#include <vector>

namespace boom_sensors_page {

using namespace boom_sensors;

// Value of a length field that has not been filled in; OnWizardNext tests for it by exact
// equality, so it must be passed through unchanged.
constexpr double kUnset = 2e-308;
constexpr const wchar_t* kHubInput = L"Vendrak";

// The selected entry's data (bit 30 cleared), 0 without a selection.
DWORD NotedData(VU21ComboBox& list)
{
  // A list that has no window yet counts as having no selection.
  const int selection = list.GetSafeHwnd() ? list.GetCurSel() : -1;
  return selection < 0 ? 0 : static_cast<DWORD>(list.GetItemData(selection)) & ~kNotOnHub;
}

// True when the list has a sensor entry selected (neither "?" nor no selection).
bool SensorChosen(VU21ComboBox& list) { return list.GetSafeHwnd() && list.GetCurSel() > 0; }

// Appends the entry of a stored node the hub does not report: a negative node marked and shown
// with "*" and its unsigned value's last two digits, one of 1000 and more marked and shown with
// its last three, the others plain.
int AddStoredEntry(VU21ComboBox& list, DWORD node)
{
  const CString placement = CRigvanePage::SensorPlacements(node, false);
  CString text;
  // The mark is set on the full node, so the entry keeps the digits its text drops: node 1234
  // shows as 234 but carries 0x40000000 | 1234.
  DWORD data = node | kNotOnHub;
  // The sign test comes first because a negative node, read as unsigned, is also above 1000. Node
  // 0x80000005 is 2147483653 unsigned and shows as *53.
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

} // namespace boom_sensors_page

using namespace boom_sensors;
using namespace boom_sensors_page;

// The handlers named here that are virtual are called through the object, so a machine's page
// replaces one by overriding it, without a map entry of its own.
BEGIN_MESSAGE_MAP(CBoomSensorsPage, CRigvanePage)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_CBN_SELENDOK(CBoomSensorsPage::kBodyList, &CBoomSensorsPage::OnBodySensorSelected)
ON_CBN_SELENDOK(CBoomSensorsPage::kBoomList, &CBoomSensorsPage::OnBoomSensorSelected)
ON_CBN_SELENDOK(CBoomSensorsPage::kToolList, &CBoomSensorsPage::OnToolSensorSelected)
ON_BN_CLICKED(CBoomSensorsPage::kBodyConfigure, &CBoomSensorsPage::ConfigureBodySensor)
ON_BN_CLICKED(CBoomSensorsPage::kBoomConfigure, &CBoomSensorsPage::ConfigureBoomSensor)
ON_BN_CLICKED(CBoomSensorsPage::kToolConfigure, &CBoomSensorsPage::ConfigureToolSensor)
// The tool's list does not refill when it opens.
ON_CBN_DROPDOWN(CBoomSensorsPage::kBodyList, &CBoomSensorsPage::OnDropDown)
ON_CBN_DROPDOWN(CBoomSensorsPage::kBoomList, &CBoomSensorsPage::OnDropDown)
END_MESSAGE_MAP()

CBoomSensorsPage::CBoomSensorsPage(UINT templateId, UINT titleId, int bitmapId, std::array<UINT, 3> placements,
                                   const wchar_t* toolName)
    : CRigvanePage(templateId), m_titleId(titleId), m_bitmapId(bitmapId), m_placements(placements),
      m_toolName(toolName)
{
}

// After OnDestroy the button pointers are null and this does nothing; it frees them when the page
// goes without that message.
CBoomSensorsPage::~CBoomSensorsPage()
{
  DeleteButtons();
}

vendrak::CSensorFactory& CBoomSensorsPage::Factory() const
{
  return m_factory ? *m_factory : vendrak::CSensorFactory::Instance();
}

// An id other than the boom's or the tool's yields the body list.
VU21ComboBox& CBoomSensorsPage::List(UINT id)
{
  return id == kBoomList ? m_boom : id == kToolList ? m_tool : m_body;
}

void CBoomSensorsPage::ShowControl(UINT id, bool show)
{
  // A dialog template may lack the control; it is then skipped.
  if (CWnd* control = GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CBoomSensorsPage::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_V21ComboControl(dx, kBodyList, m_body);
  DDX_V21ComboControl(dx, kBoomList, m_boom);
  DDX_V21ComboControl(dx, kToolList, m_tool);
}

BOOL CBoomSensorsPage::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetSheetTitle(*this, m_titleId);
  // Releases what an earlier initialisation left before the picture members are filled again.
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  SetupPagePicture(*this, kPicture, m_bitmapId, m_memDC, m_bitmap, m_oldBitmap, m_pictureRect);
  DeleteButtons();
  for (std::size_t i = 0; i < m_configure.size(); ++i) {
    // The button ids are consecutive and in slot order, which ConfigureButton relies on too: 13169
    // + 2 is the tool's 13171.
    const UINT id = kBodyConfigure + static_cast<UINT>(i);
    m_configure[i] = new VU21BitmapButton(this, id, L"CONFIGURE", L"CONFIGURE", false);
    ShowControl(id, false);
  }
  return TRUE;
}

void CBoomSensorsPage::OnPaint()
{
  // Constructed even without a picture, because it validates the update region; otherwise Windows
  // would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

BOOL CBoomSensorsPage::OnSetActive()
{
  ReloadRecord();
  // The placements must be set before the lists are filled, since the entry texts are built from
  // them.
  for (Slot slot : {kBodySlot, kBoomSlot, kToolSlot})
    SetSensorPlacement(Placement(slot), SensorRecord(slot).NodeID);
  PlaceMore();
  for (const Measure& measure : Measures())
    measure.field->m_value = *measure.value;
  UpdateData(FALSE);
  FillSensorLists(true);
  for (UINT id : {kBodyList, kBoomList, kToolList, kBodyLabel, kBoomLabel, kToolLabel})
    ShowControl(id, true);
  // Run as if the user had just chosen, so that placements and configure buttons match what the
  // refill selected.
  OnBodySensorSelected();
  OnBoomSensorSelected();
  OnToolSensorSelected();
  return CRigvanePage::OnSetActive();
}

std::array<CBoomSensorsPage::Refill, 3> CBoomSensorsPage::StartRefill()
{
  std::array<Refill, 3> lists{Refill{&m_body, kBodySlot}, Refill{&m_boom, kBoomSlot}, Refill{&m_tool, kToolSlot}};
  for (Refill& r : lists) {
    // The selection has to be noted before the list is cleared, which discards the entries' data.
    r.noted = NotedData(*r.list);
    excavator_sensors::ClearToNone(*r.list);
  }
  ReloadRecord();
  for (Refill& r : lists)
    r.stored = SensorRecord(r.slot).NodeID;
  return lists;
}

void CBoomSensorsPage::Offer(std::array<Refill, 3>& lists, DWORD node, bool listed, const CString& text, DWORD data,
                             bool fromRecord)
{
  for (Refill& r : lists) {
    // The comparison uses the whole stored node, so only one that equals the hub's node counts as
    // found.
    const bool stored = r.stored == node;
    r.found = r.found || stored;
    // A disabled sensor is still offered where it is stored: if node 5 is disabled and only the
    // body stores it, only the body list gets the entry.
    if (!listed && !stored)
      continue;
    const int index = r.list->AddString(text, 0, data);
    // The low byte drops the hub mark: noted data 0x20000005 matches node 5.
    if (fromRecord ? stored : (r.noted & 0xFFu) == node)
      r.chosen = index;
  }
}

void CBoomSensorsPage::FillSensorLists(bool fromRecord)
{
  std::array<Refill, 3> lists = StartRefill();
  // With another sensor input the hub is not asked, and the lists offer just "?" and their stored
  // nodes.
  if (m_sensorInput == kHubInput) {
    std::vector<vendrak::SensorInfo> sensors;
    Factory().GetAttitudeSensorInfoList(sensors);
    for (const vendrak::SensorInfo& sensor : sensors) {
      const DWORD node = sensor.nodeId;
      // Node 0 stands for no sensor in the records, so it cannot be offered as one.
      if (node == 0)
        continue;
      CString text;
      text.Format(L"%02i %s", static_cast<int>(node), SensorPlacements(node, false).GetString());
      Offer(lists, node, sensor.enabled, text, node | kOnHub, fromRecord);
    }
  }
  for (Refill& r : lists) {
    // Neither 0 nor 0xFFFFFFFF gets an entry, so a record holding one of them leaves the list on
    // "?".
    if (!r.found && r.stored != 0 && r.stored != 0xFFFFFFFFu) {
      const int index = AddStoredEntry(*r.list, r.stored);
      // A hub entry already picked keeps the selection. With node 7 noted and an unreported node 9
      // stored, 9 is added but 7 stays selected.
      if (r.chosen == 0)
        r.chosen = index;
    }
    r.list->SetCurSel(r.chosen);
    ShowControl(ConfigureButton(r.slot), r.chosen != 0);
  }
}

// Places the node without its marks, so data 0x20000007 registers node 7, and no selection
// registers 0.
void CBoomSensorsPage::PlaceChoice(Slot slot)
{
  VU21ComboBox& list = slot == kBodySlot ? m_body : slot == kBoomSlot ? m_boom : m_tool;
  const int selection = list.GetSafeHwnd() ? list.GetCurSel() : -1;
  // The placement map holds plain nodes, as activation puts them, so that the lists' texts
  // name the placement of a hub sensor after it was chosen too.
  SetSensorPlacement(Placement(slot),
                     selection < 0 ? 0 : PlainNode(static_cast<DWORD>(list.GetItemData(selection))));
  ShowControl(ConfigureButton(slot), selection > 0);
}

void CBoomSensorsPage::OnBodySensorSelected() { PlaceChoice(kBodySlot); }
void CBoomSensorsPage::OnBoomSensorSelected() { PlaceChoice(kBoomSlot); }
void CBoomSensorsPage::OnToolSensorSelected() { PlaceChoice(kToolSlot); }

void CBoomSensorsPage::Configure(VU21ComboBox& list)
{
  if (SensorChosen(list))
    FillSensorLists(false);
}

void CBoomSensorsPage::ConfigureBodySensor() { Configure(m_body); }
void CBoomSensorsPage::ConfigureBoomSensor() { Configure(m_boom); }
void CBoomSensorsPage::ConfigureToolSensor() { Configure(m_tool); }
// Refilling on opening brings in sensors the hub has reported since, and placement names changed
// by choices in the other lists.
void CBoomSensorsPage::OnDropDown() { FillSensorLists(false); }

LRESULT CBoomSensorsPage::OnWizardNext()
{
  // Moves the typed text into the fields' values, which the check below reads.
  UpdateData(TRUE);
  for (const Measure& measure : Measures())
    if (measure.field->m_value == kUnset) {
      V21MessageBoxB(kCaption, kIncomplete, MB_ICONSTOP, this);
      // Returning -1 keeps the wizard on this page.
      return -1;
    }
  return CRigvanePage::OnWizardNext();
}

LRESULT CBoomSensorsPage::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CBoomSensorsPage::OnKillActive()
{
  UpdateData(TRUE);
  // Must precede the assignments below, which a later reload would overwrite. Values this page
  // does not set go back as they were read.
  ReloadRecord();
  const std::pair<VU21ComboBox*, std::pair<const wchar_t*, Slot>> placed[] = {
      {&m_body, {L"body", kBodySlot}}, {&m_boom, {L"boom", kBoomSlot}}, {&m_tool, {m_toolName, kToolSlot}}};
  bool anySensor = false;
  for (const auto& [list, placement] : placed) {
    const int selection = list->GetSafeHwnd() ? list->GetCurSel() : 0;
    anySensor = anySensor || selection != 0;
    // A list without a selection leaves its sensor as the reloaded record has it.
    if (selection >= 0)
      ReadSensorConfig(placement.first, static_cast<DWORD>(list->GetItemData(selection)),
                       SensorRecord(placement.second));
  }
  for (const Measure& measure : Measures())
    *measure.value = measure.field->m_value;
  WriteRecord(anySensor);
  return CRigvanePage::OnKillActive();
}

void CBoomSensorsPage::ReadSensorConfig(const CString&, DWORD data, XMLInclinometer& record)
{
  // Tested before the input kind, so choosing no sensor clears the node whatever the input is; the
  // record's other fields stay.
  if (data == 0) {
    record.NodeID = 0;
    return;
  }
  // Without the hub there is nothing to look up, and the record keeps its stored sensor.
  if (m_sensorInput != kHubInput)
    return;
  vendrak::CInclinometerSensor* sensor =
      Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(data & 0xFFu));
  if (!sensor) {
    // The node without its list marks, the form the refill compares.
    record.NodeID = PlainNode(data);
    return;
  }
  // Comes before the getters so that the record takes the values as they stand after the
  // synchronisation.
  sensor->SyncConfig();
  record.Name = CString(CA2W(sensor->GetName().c_str(), CP_THREAD_ACP));
  record.Type = CString(CA2W(sensor->GetType().c_str(), CP_THREAD_ACP));
  record.NodeID = sensor->GetNodeID() & 0xFFu;
  record.SerialNumber = sensor->GetSerialNumber();
  record.FilterLevel = sensor->GetFilterLevel();
  record.Orientation = sensor->GetOrientation();
  record.Termination = 0;
}

// Resetting each pointer lets initialisation, OnDestroy and the destructor all call this without a
// double delete.
void CBoomSensorsPage::DeleteButtons()
{
  for (VU21BitmapButton*& button : m_configure) {
    delete button;
    button = nullptr;
  }
}

void CBoomSensorsPage::OnDestroy()
{
  DeleteButtons();
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  CRigvanePage::OnDestroy();
}

/*
 * Three wizard pages move values between the machine file behind m_xml and their controls. For the
 * two measurement pages, OnSetActive reads the records, or falls back to defaults, into the edits'
 * m_value and ShowPage pushes them to the screen; OnKillActive pulls them back with
 * UpdateData(TRUE) and writes only if Incomplete() finds no empty edit. The options page works on
 * choices instead: ApplySensorInput turns the selected sensor input into visible or hidden
 * tilt-sensor controls, and OnConfigure changes a copy of the inclinometer record that
 * OnKillActive later writes. Without a machine file the pages still show defaults but store
 * nothing.
 */
#include "rigvane/haul/LightTruckPages.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/haul/TruckPointRecords.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/setup/TiltSensorList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// One name serves three fields of the receiver: its record name, its antenna's name and the place
// it is mounted on. ReadCab looks the record up by it, so a changed value would no longer find
// records already stored.
constexpr const wchar_t* kCab = L"Cab";
constexpr const wchar_t* kGeneric = L"Generic";
constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr const wchar_t* kBrelnik = L"Brelnik";

// Captions.
constexpr UINT kBelowText = 13058;  // "Below (1)"
constexpr UINT kRightText = 13723;  // "Right (2)"
constexpr UINT kAheadText = 13717;  // "Ahead (3)"
constexpr UINT kWidthText = 13078;  // "Width (4)"
constexpr UINT kHeightText = 13507; // "Height (5)"
constexpr UINT kLengthText = 13588; // "Length (6)"
constexpr UINT kAntennaText = 13098;
constexpr UINT kDimensionsTab = 13352;
constexpr UINT kImageTab = 13515;
constexpr UINT kPositionInputText = 13771; // "Position Input :"
constexpr UINT kSensorInputText = 13909;   // "Sensor Input :"
// The tilt sensor's caption: its string id gives another text in the library's table.
constexpr const wchar_t* kSensorIdText = L"Sensor ID (body)";

// The antenna catalogue's filter pairs (required, excluded), the catalogue's own bits.
constexpr std::pair<WORD, WORD> kNMEAAntennas{256, 144};
// Read as bits, 400 is 256 + 128 + 16 and 144 is 128 + 16. An entry with bit 256 can therefore
// appear only under the first pair, which requires that bit, and never under this one, which
// excludes it.
constexpr std::pair<WORD, WORD> kOtherAntennas{0, 400};

bool Unset(const CLengthEdit& edit)
{
  // GEO_UNSET is the marker for "no value", so a measurement of 0 counts as filled in. The
  // comparison is exact, which works because the marker is assigned and never calculated.
  return edit.m_value == GEO_UNSET;
}

void Show(CWnd* window, bool show)
{
  // Both a null pointer and a window not yet created are passed over, so callers can hand in the
  // result of GetDlgItem or the CONFIGURE button before it exists.
  if (window && window->GetSafeHwnd())
    window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The vertical offset of the catalogue's antenna of that identifier (the default one for none).
double VOffsetOf(const std::wstring& identifier)
{
  // The unique_ptr takes over the created antenna, which is needed just for this one reading. If
  // the catalogue returns none, the offset counts as 0.
  std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(identifier));
  return antenna ? antenna->VOffset() : 0.0;
}

// The file's receiver record "Cab" of that type; false when it has none.
bool ReadCab(CXMLMachineFile& file, const CString& type, XMLGPS& record)
{
  // Clearing first keeps values of an earlier read out of the result. Name and Type are the key of
  // the lookup and must be set before it; when it fails, CLightTruckDlg::OnKillActive goes on to
  // build a new record from the same object.
  record = XMLGPS();
  record.Name = kCab;
  record.Type = type;
  return file.ExtractRecord(record, 0);
}

} // namespace

// ---- What both measurement pages share ----

BEGIN_MESSAGE_MAP(CLightTruckMeasurePage, CRigvanePage)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_NOTIFY(TCN_SELCHANGING, CLightTruckMeasurePage::kTabs, &CLightTruckMeasurePage::OnTabChanging)
ON_NOTIFY(TCN_SELCHANGE, CLightTruckMeasurePage::kTabs, &CLightTruckMeasurePage::OnTabChanged)
END_MESSAGE_MAP()

CLightTruckMeasurePage::CLightTruckMeasurePage(UINT templateId, UINT titleId, UINT bitmapId)
    : CRigvanePage(templateId), m_titleId(titleId), m_bitmapId(bitmapId)
{
  // Starting as unset makes Incomplete() true until a page has loaded its values, so zeros nobody
  // measured can't reach the file.
  for (CLengthEdit* edit : {&m_below, &m_right, &m_ahead})
    edit->m_value = GEO_UNSET;
}

void CLightTruckMeasurePage::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kBelow, m_below);
  DDX_LengthControl(dx, kRight, m_right);
  DDX_LengthControl(dx, kAhead, m_ahead);
  DDX_Control(dx, kTabs, m_tabs);
}

BOOL CLightTruckMeasurePage::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kBelowLabel, kBelowText}, {kRightLabel, kRightText}, {kAheadLabel, kAheadText}});
  // m_oldBitmap doubles as the sign that the picture was loaded: OnPaint and PictureLoaded both
  // test it for null.
  SetupPagePicture(*this, static_cast<int>(kPicture), static_cast<int>(m_bitmapId), m_memDC, m_bitmap, m_oldBitmap,
                   m_pictureRect);
  m_tabs.InsertItem(0, gnss_page::Text(kDimensionsTab));
  m_tabs.InsertItem(1, gnss_page::Text(kImageTab));
  return TRUE;
}

// The caller must have set the edits' m_value before this, since UpdateData(FALSE) copies the
// members to the controls and overwrites whatever they showed.
void CLightTruckMeasurePage::ShowPage()
{
  if (m_tabs.GetSafeHwnd())
    m_tabs.SetCurSel(0);
  gnss_page::SetSheetTitle(*this, m_titleId);
  UpdateData(FALSE);
}

// Virtual, so that the check in OnWizardNext also covers the edits a derived page adds:
// CLightTruckDimsDlg extends it from three values to six.
bool CLightTruckMeasurePage::Incomplete() const
{
  return Unset(m_below) || Unset(m_right) || Unset(m_ahead);
}

LRESULT CLightTruckMeasurePage::OnWizardNext()
{
  // The typed text has to reach the members first; otherwise the check would judge the values from
  // the last exchange.
  UpdateData(TRUE);
  if (Incomplete()) {
    V21MessageBoxB(kIncompleteCaption, kIncompleteText, MB_ICONSTOP, this);
    // For a wizard page, -1 keeps the sheet where it is, so the user can fill in the empty edit.
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

// Unlike Next, this makes no check for empty edits. Going back with one empty loses just this
// page's changes, because OnKillActive then leaves the file as it was.
LRESULT CLightTruckMeasurePage::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

void CLightTruckMeasurePage::OnPaint()
{
  // The paint DC is needed even when there is no picture: its construction validates the update
  // region, and without that Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

void CLightTruckMeasurePage::OnDestroy()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  CRigvanePage::OnDestroy();
}

// A result of 0 lets the tab change go ahead; a nonzero one would hold the old tab.
void CLightTruckMeasurePage::OnTabChanging(NMHDR*, LRESULT* result)
{
  // The change about to happen repaints the page at once.
  Invalidate(TRUE);
  *result = 0;
}

void CLightTruckMeasurePage::OnTabChanged(NMHDR*, LRESULT* result)
{
  *result = 0;
}

// ---- Reference point ----

CLightTruckDlg::CLightTruckDlg() : CLightTruckMeasurePage(IDD, kTitle, kBitmap), m_receiverType(CGPS::StaticIdentifier())
{
}

void CLightTruckDlg::DoDataExchange(CDataExchange* dx)
{
  CLightTruckMeasurePage::DoDataExchange(dx);
  DDX_V21ComboControl(dx, kAntenna, m_antenna);
}

std::pair<WORD, WORD> CLightTruckDlg::AntennaFilter(const CString& receiverType)
{
  // The choice hangs on the receiver type alone, so m_receiverType must be set before the page
  // becomes active. Until then it holds the identifier of CGPS from the constructor.
  return receiverType == CGenericNMEAGPS::StaticIdentifier() ? kNMEAAntennas : kOtherAntennas;
}

BOOL CLightTruckDlg::OnInitDialog()
{
  CLightTruckMeasurePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kAntennaLabel, kAntennaText}});
  return TRUE;
}

// Turns the stored antenna position into the measurements shown. The antenna has to be settled
// before Below is worked out, because its vertical offset is part of that value.
BOOL CLightTruckDlg::OnSetActive()
{
  XMLGPS receiver;
  std::wstring antennaType;
  if (m_xml && ReadCab(*m_xml, m_receiverType, receiver))
    antennaType = receiver.Antenna.Type.GetString();

  // A record without an antenna model stands for the catalogue's default one. Below is shown
  // for the model the list selects, the one leaving stores, so that a page left unchanged
  // writes back what it read.
  CAntennaFactory* catalogue = CAntennaFactory::Instance();
  if (antennaType.empty())
    antennaType = catalogue->DefaultIdentifier();
  const auto [required, excluded] = AntennaFilter(m_receiverType);
  if (m_antenna.GetSafeHwnd()) {
    catalogue->PopulateCombo(m_antenna, antennaType, required, excluded);
    // The stored model may be missing from the filtered list. The first entry then stands in for
    // it, and its offset is the one used below.
    if (m_antenna.GetCurSel() < 0 && m_antenna.GetCount() > 0)
      m_antenna.SetCurSel(0);
    // The item data holds the catalogue index. The position in the list can't replace it, as the
    // filter leaves entries out.
    if (m_antenna.GetCurSel() >= 0)
      antennaType = catalogue->Identifier(static_cast<UINT>(m_antenna.GetItemData(m_antenna.GetCurSel())));
  }

  XMLOffset3D primary;
  primary.Name = truck_points::kPrimary;
  // With no file or no stored point the defaults apply, and they pass through the same change of
  // sign: 0.305 ahead and 0.61 right appear as -0.305 and -0.61.
  if (!m_xml || !m_xml->ExtractRecord(primary, 0)) {
    primary.Above = kDefaultAbove;
    primary.Ahead = kDefaultAhead;
    primary.Right = kDefaultRight;
  }
  // The record sees the antenna from the point and the page sees the point from the antenna, hence
  // the minus signs. With Above -1.5 and an offset of 0.1, Below shows 1.5 - 0.1 = 1.4.
  m_below.m_value = -primary.Above - VOffsetOf(antennaType);
  m_ahead.m_value = -primary.Ahead;
  m_right.m_value = -primary.Right;
  ShowPage();
  return CRigvanePage::OnSetActive();
}

BOOL CLightTruckDlg::OnKillActive()
{
  UpdateData(TRUE);
  // An empty edit holds no measurement: nothing is written until every value is there.
  if (m_xml && !Incomplete()) {
    XMLGPS receiver;
    // An existing record is changed in place, so fields not set here keep their stored values. The
    // default communication settings go only into a new one and don't overwrite the user's.
    if (!ReadCab(*m_xml, m_receiverType, receiver)) {
      receiver.Antenna.Name = kCab;
      receiver.Comms = m_primaryCommsDefault;
      receiver.AuxComms = m_secondaryCommsDefault;
    }
    receiver.MountedOn = kCab;
    const int item = m_antenna.GetSafeHwnd() ? m_antenna.GetCurSel() : -1;
    const std::wstring chosen =
        item >= 0 ? CAntennaFactory::Instance()->Identifier(static_cast<UINT>(m_antenna.GetItemData(item)))
                  : std::wstring();
    receiver.Antenna.Type = chosen.c_str();
    // Done for a record read from the file too, so the name of a second antenna stored there is
    // dropped when the page is left.
    receiver.SecondAntenna.Name.Empty();

    // The exact reverse of OnSetActive: Below 1.4 with an offset of 0.1 gives -(1.4 + 0.1) = -1.5
    // again. The offset is that of the model now selected, so choosing one with 0.15 and leaving
    // Below alone stores -1.55. Change the two formulas only together.
    truck_points::WriteOffset(*m_xml, truck_points::kPrimary, -(m_below.m_value + VOffsetOf(chosen)),
                              -m_ahead.m_value, -m_right.m_value);
    record_store::ModifyOrCreate(*m_xml, receiver, record_store::Replace::RemoveEvery);
  }
  return CRigvanePage::OnKillActive();
}

// ---- Dimensions ----

CLightTruckDimsDlg::CLightTruckDimsDlg() : CLightTruckMeasurePage(IDD, kTitle, kBitmap)
{
  // The base constructor has already marked its own three edits; these are the ones this page
  // adds.
  for (CLengthEdit* edit : {&m_width, &m_height, &m_length})
    edit->m_value = GEO_UNSET;
}

void CLightTruckDimsDlg::DoDataExchange(CDataExchange* dx)
{
  CLightTruckMeasurePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kWidth, m_width);
  DDX_LengthControl(dx, kHeight, m_height);
  DDX_LengthControl(dx, kLength, m_length);
}

bool CLightTruckDimsDlg::Incomplete() const
{
  return CLightTruckMeasurePage::Incomplete() || Unset(m_width) || Unset(m_height) || Unset(m_length);
}

BOOL CLightTruckDimsDlg::OnInitDialog()
{
  CLightTruckMeasurePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kWidthLabel, kWidthText}, {kHeightLabel, kHeightText}, {kLengthLabel, kLengthText}});
  return TRUE;
}

BOOL CLightTruckDimsDlg::OnSetActive()
{
  // CGeoPoint takes its values as ahead, right, above, read back below as Northing, Easting and
  // Elevation. The defaults go in first so that they stand when there is no file.
  CGeoPoint bumper(kDefaultAhead, kDefaultRight, kDefaultAbove);
  XMLVehicleDimensions dimensions;
  if (m_xml)
    truck_points::ReadBumper(*m_xml, bumper);
  // Bumper and body are separate records with separate fallbacks, so a file holding only one of
  // them gets defaults just for the other.
  if (!m_xml || !m_xml->ExtractRecord(dimensions, 0)) {
    dimensions.Length = 5.044;
    dimensions.Width = 1.644;
    dimensions.Height = 1.69;
  }
  // Unlike on the reference-point page, these values are shown with the sign they are stored with,
  // and no antenna offset enters into them.
  m_below.m_value = bumper.Elevation();
  m_ahead.m_value = bumper.Northing();
  m_right.m_value = bumper.Easting();
  m_width.m_value = dimensions.Width;
  m_height.m_value = dimensions.Height;
  m_length.m_value = dimensions.Length;
  ShowPage();
  return CRigvanePage::OnSetActive();
}

BOOL CLightTruckDimsDlg::OnKillActive()
{
  UpdateData(TRUE);
  // An empty edit holds no measurement: nothing is written until every value is there.
  if (m_xml && !Incomplete()) {
    XMLVehicleDimensions dimensions;
    dimensions.Length = m_length.m_value;
    dimensions.Width = m_width.m_value;
    dimensions.Height = m_height.m_value;
    record_store::ModifyOrCreate(*m_xml, dimensions, record_store::Replace::RemoveEvery);
    // The order must match the reading in OnSetActive: ahead, right, below. Swapping two of them
    // would compile and silently exchange the measurements.
    truck_points::WriteBumper(*m_xml, CGeoPoint(m_ahead.m_value, m_right.m_value, m_below.m_value));
  }
  return CRigvanePage::OnKillActive();
}

// ---- Options ----

IMPLEMENT_DYNCREATE(CLightTruckOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CLightTruckOptionsDlg, CMachineOptionsDlg)
ON_CBN_SELENDOK(CMachineOptionsDlg::kAuxiliarySystem, &CLightTruckOptionsDlg::OnSensorInputChosen)
ON_CBN_SELENDOK(CLightTruckOptionsDlg::kTiltSensor, &CLightTruckOptionsDlg::OnTiltSensorChosen)
ON_BN_CLICKED(CLightTruckOptionsDlg::kConfigure, &CLightTruckOptionsDlg::OnConfigure)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLightTruckOptionsDlg::CLightTruckOptionsDlg() : CMachineOptionsDlg(IDD) {}

// Defined here because the header only declares VU21BitmapButton, and the unique_ptr needs the
// complete type to delete the button.
CLightTruckOptionsDlg::~CLightTruckOptionsDlg() = default;

// The first argument of an entry is the caption shown, the second the identifier that the code
// compares and the file stores. Captions can change freely; a changed identifier would no longer
// match existing files or the tests in ApplySensorInput.
void CLightTruckOptionsDlg::FillChoices(CMachineOptionsDlg& page)
{
  using gnss_page::Text;
  page.AddPositionInput(Text(13645), L"Hublen");
  page.AddPositionInput(Text(13643), L"Dostrel");
  page.AddPositionInput(Text(13644), L"Dostrel-UHF/SS");
  page.AddPositionInput(Text(13319), kGeneric);
  page.AddAuxiliarySystem(Text(13993), kVendrak);
  page.AddAuxiliarySystem(Text(13707), L"None");
  page.AddControlInterface(Text(13707), L"None", false, false, false);
  page.AddValidCombination(L"Dostrel-UHF/SS", L"", kVendrak);
  page.AddValidCombination(L"Dostrel-UHF/SS", L"", L"Kordel");
  page.AddValidCombination(kVendrak, L"", L"Kordel");
  page.AddValidCombination(L"Dostrel", L"", L"Kordel");
  page.AddValidCombination(L"Hublen", L"", kVendrak);
}

void CLightTruckOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  DDX_V21ComboControl(dx, static_cast<int>(kTiltSensor), m_tiltSensor);
}

BOOL CLightTruckOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  gnss_page::SetLabels(*this, {{kPositionInputLabel, kPositionInputText}, {kSensorInputLabel, kSensorInputText}});
  SetDlgItemText(static_cast<int>(kTiltSensorLabel), kSensorIdText);
  // FillChoices offers a single control interface, so there is nothing to choose and both label
  // and list stay hidden.
  Show(GetDlgItem(static_cast<int>(kControlInterfaceLabel)), false);
  Show(&m_controlCombo, false);
  m_configure.reset(gnss_page::TextButton(this, kConfigure, L"CONFIGURE"));
  gnss_page::SetSheetTitle(*this, kTitle);
  FillCombos(L"", L"", L"");
  return TRUE;
}

void CLightTruckOptionsDlg::OnDestroy()
{
  // The page owns the button and destroys it here, before the base class handles the destruction
  // of the page.
  m_configure.reset();
  CMachineOptionsDlg::OnDestroy();
}

BOOL CLightTruckOptionsDlg::OnSetActive()
{
  gnss_page::SetSheetTitle(*this, kTitle);
  XMLMachine parameters;
  if (m_xml)
    m_xml->ExtractMachineParameters(parameters);
  InitChoicesFromXML(parameters);
  const CString position = m_positionInput.IsEmpty() ? CString(kGeneric) : m_positionInput;
  const CString sensor = m_sensorInput.IsEmpty() ? CString(kBrelnik) : m_sensorInput;
  FillCombos(position, m_controlType, sensor);
  SaveSelections();

  // The choices the page started from, for ReloadRequired.
  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = position;
  // As with the position input, only an empty value is filled in; one already stored is kept when
  // the page is activated again.
  if (m_storedControlType.IsEmpty())
    m_storedControlType = m_controlType;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = sensor;
  for (VU21ComboBox* combo : {&m_positionCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);

  XMLTiltOffset tilt;
  tilt.Name = L"TiltSensor";
  // Zeroed first, so that a file without the tilt record gives 0 and not the offsets of an earlier
  // visit.
  m_pitchOffset = m_rollOffset = 0.0;
  if (m_xml && m_xml->ExtractRecord(tilt, 0)) {
    m_pitchOffset = tilt.Pitch;
    m_rollOffset = tilt.Roll;
  }
  m_inclinometer = XMLInclinometer();
  if (m_xml)
    m_xml->ExtractRecord(m_inclinometer, 0);
  // Remembers the node as the file has it. OnKillActive compares against it to tell whether
  // CONFIGURE changed anything.
  m_loadedNode = m_inclinometer.NodeID;

  // Must come after the inclinometer record is read, because filling the sensor list looks for
  // that record's node.
  ApplySensorInput();
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

CString CLightTruckOptionsDlg::SelectedSensorInput()
{
  if (m_auxiliaryCombo.GetSafeHwnd() && m_auxiliaryCombo.GetCurSel() >= 0) {
    const DWORD_PTR index = m_auxiliaryCombo.GetItemData(m_auxiliaryCombo.GetCurSel());
    // The item data is an index into m_auxiliarySystems. The bound also catches the -1 a combo box
    // returns on failure, which is a huge number as an unsigned value; m_sensorInput is then
    // returned.
    if (index < m_auxiliarySystems.size())
      return m_auxiliarySystems[index].identifier;
  }
  return m_sensorInput;
}

void CLightTruckOptionsDlg::OnSensorInputChosen()
{
  SaveSelections();
  ApplySensorInput();
}

void CLightTruckOptionsDlg::ApplySensorInput()
{
  // Takes over what the list really selects, which can differ from the file's value when
  // OnSetActive had to fall back to the first entry.
  m_sensorInput = SelectedSensorInput();
  if (m_sensorInput == kVendrak)
    tilt_sensors::ConnectHub(m_xml);
  if (m_sensorInput == kVendrak || m_sensorInput == kBrelnik) {
    ShowTiltSensor(true);
    FillTiltSensors(true);
  } else {
    // The button is hidden here along with the list. In the other branch its state is left to
    // FillTiltSensors, as it depends on the selected item.
    ShowConfigure(false);
    ShowTiltSensor(false);
  }
}

void CLightTruckOptionsDlg::ShowConfigure(bool show)
{
  Show(m_configure.get(), show);
}

void CLightTruckOptionsDlg::ShowTiltSensor(bool show)
{
  Show(&m_tiltSensor, show);
  Show(GetDlgItem(static_cast<int>(kTiltSensorLabel)), show);
}

void CLightTruckOptionsDlg::FillTiltSensors(bool preferStored)
{
  const DWORD recordNode = m_inclinometer.NodeID;
  // The last hub sensor of the wanted node takes the selection: the record's, or the one selected
  // before (compared as one byte); the record's node as a plain number takes it always.
  const int chosen = tilt_sensors::Fill(
      m_tiltSensor, SelectedSensorInput() == kVendrak, recordNode,
      [&](DWORD node, DWORD noted, bool) {
        // The byte comparison ignores higher bits: a noted value of 261 matches node 5, since 261
        // - 256 = 5. The comparison with the record's node uses the full number, so there 261 and
        // 5 differ.
        return preferStored ? node == recordNode
                            : static_cast<std::uint8_t>(node) == static_cast<std::uint8_t>(noted);
      },
      true);
  // Item 0 counts as no sensor to configure, so the button appears from item 1 on. A negative
  // result leaves the button as it was.
  if (chosen >= 0)
    ShowConfigure(chosen > 0);
}

void CLightTruckOptionsDlg::OnTiltSensorChosen()
{
  ShowConfigure(m_tiltSensor.GetCurSel() > 0);
}

void CLightTruckOptionsDlg::OnConfigure()
{
  const int item = m_tiltSensor.GetCurSel();
  // Covers both no selection (-1) and item 0, matching the rule by which the button is shown.
  if (item <= 0)
    return;
  const DWORD node = static_cast<DWORD>(m_tiltSensor.GetItemData(item));
  // The record is read afresh so that its other fields are those of the file, and then just the
  // node is replaced. Nothing is written yet; that waits for OnKillActive.
  m_inclinometer = XMLInclinometer();
  if (m_xml)
    m_xml->ExtractRecord(m_inclinometer, 0);
  m_inclinometer.NodeID = node;
  FillTiltSensors(false);
}

BOOL CLightTruckOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  StoreSelections();
  if (m_xml) {
    XMLMachine parameters;
    // The parameters are read, changed in two fields and written back, so the other machine
    // settings in the file survive.
    m_xml->ExtractMachineParameters(parameters);
    parameters.CurrentPositionInput = m_positionInput;
    parameters.CurrentSensorInput = m_sensorInput;
    m_xml->ModifyMachineParameters(parameters);
    // The node CONFIGURE chose reaches the file: the truck writes its own copy of the record
    // with the file and would otherwise put the old node back.
    if (m_inclinometer.NodeID != m_loadedNode) {
      m_xml->ModifyRecord(m_inclinometer, true);
      // Moves the baseline to what was just written. With node 3 loaded and 7 chosen, the first
      // leave writes 7; a second leave finds 7 on both sides and writes nothing.
      m_loadedNode = m_inclinometer.NodeID;
    }
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CLightTruckOptionsDlg::OnWizardNext()
{
  StoreSelections();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CLightTruckOptionsDlg::OnWizardBack()
{
  // Calls CRigvanePage directly, passing over CMachineOptionsDlg, and does not store the
  // selections itself as OnWizardNext does; on this way out that is left to OnKillActive.
  return CRigvanePage::OnWizardBack();
}

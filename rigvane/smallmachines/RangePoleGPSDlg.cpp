/*
 * Moves a range pole's receiver and dimension records between the wizard's XML file and the
 * controls of a tabbed page. Activating the page runs Load, which fills the controls; leaving it
 * runs Save, which reads both records again before overwriting the fields it sets. The chosen port
 * lives in the page's m_port rather than in the combo: Load sets it, a choice in the port list
 * changes it and Save writes it. Antenna objects are made afresh from the combo's item data
 * whenever a picture, a measuring point or a port rule depends on them.
 */
#include "rigvane/smallmachines/RangePoleGPSDlg.h"

#include "dovrel/gnss/AntennaCatalogue.h"
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dialogs/ImageTab.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/smallmachines/RangePolePageSupport.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>

using namespace rangepole_pages;

namespace {
constexpr UINT kAntennaText = 13105, kHeightText = 13102, kMeasuredToText = 13688, kConnectionText = 13296;
constexpr UINT kBaseText = 13131, kRimText = 13863, kSlantText = 14456;
// The handheld whose port list follows the antenna.
constexpr int kDaisyHandheld = 7;
constexpr BYTE kDaisyPort = 7;
constexpr DWORD kFastBaud = 115200;
constexpr int kFirstPort = 1, kLastPort = 20, kLastRestrictedPort = 9;

struct Suitability {
  WORD required, excluded;
};

// Picks the masks by exact, case-sensitive match of the identifier; anything unlisted gets the
// last pair. All three pairs require bit 2, and the first also requires 256 (258 = 256 + 2), a bit
// the last pair excludes (384 = 256 + 128), so no antenna can satisfy both.
Suitability SuitabilityOf(const CString& identifier)
{
  if (identifier == L"GenericNMEAGPS" || identifier == L"BuildInGPSSSensor")
    return {258, 128};
  if (identifier == L"pzGPS")
    return {10, 0};
  return {2, 384};
}

// The record of the pole's receiver, its connection preset to a serial cable on port 1 before it
// is read; found tells whether the file holds it.
XMLGPS ReadReceiver(CXMLMachineFile* file, const CString& name, const CString& type, bool& found)
{
  XMLGPS record;
  record.Name = name;
  record.Type = type;
  record.Comms.ConnectionType = L"Serial Cable";
  record.Comms.ComPortNum = 1;
  record.Comms.DataBits = 8;
  record.Comms.StopBits = 0;
  record.Comms.Parity = 0;
  found = file && file->ExtractRecord(record, 0);
  return record;
}
} // namespace

// ---- The Dimensions tab ----

BEGIN_MESSAGE_MAP(CRangePoleGPSDlgDimensionsTab, VU21TabDialog)
ON_CBN_SELENDOK(CRangePoleGPSDlgDimensionsTab::kAntenna, &CRangePoleGPSDlgDimensionsTab::OnAntennaChanged)
ON_CBN_SELENDOK(CRangePoleGPSDlgDimensionsTab::kMeasuredTo, &CRangePoleGPSDlgDimensionsTab::OnMeasuredToChanged)
ON_CBN_SELENDOK(CRangePoleGPSDlgDimensionsTab::kConnection, &CRangePoleGPSDlgDimensionsTab::OnConnectionChanged)
END_MESSAGE_MAP()

CRangePoleGPSDlgDimensionsTab::CRangePoleGPSDlgDimensionsTab(CRangePoleGPSDlg* page)
    : VU21TabDialog(IDD, nullptr, page), m_page(page)
{
  // Until Load runs, the height counts as missing in OnWizardNext rather than as zero.
  m_height.m_value = GEO_UNSET;
}

CRangePoleGPSDlgDimensionsTab::~CRangePoleGPSDlgDimensionsTab() = default;

void CRangePoleGPSDlgDimensionsTab::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_V21ComboControl(pDX, kAntenna, m_antenna);
  DDX_LengthControl(pDX, kHeight, m_height);
  DDX_V21ComboControl(pDX, kMeasuredTo, m_measuredTo);
  DDX_V21ComboControl(pDX, kConnection, m_connection);
}

BOOL CRangePoleGPSDlgDimensionsTab::OnInitDialog()
{
  // Units go in first, because the base class's OnInitDialog runs the data exchange that hands the
  // height to its control.
  m_height.SetUnits(CQuantityUnits::Instance());
  VU21TabDialog::OnInitDialog();
  gnss_page::SetLabels(*this, {{kAntennaLabel, kAntennaText},
                               {kHeightLabel, kHeightText},
                               {kMeasuredToLabel, kMeasuredToText},
                               {kConnectionLabel, kConnectionText}});
  // Base has to stay at index 0 and the other point at index 1: Load, Save and ShowPicture work
  // with these positions, not with the texts.
  m_measuredTo.AddString(Text(kBaseText), 0, 0);
  m_measuredTo.AddString(Text(kRimText), 0, 1);
  return TRUE;
}

// Builds a new antenna on each call from the type number kept as the combo entry's item data; the
// caller owns it. Null means nothing is selected or the factory made none, so callers test it
// before use.
std::unique_ptr<CGNSSAntenna> CRangePoleGPSDlgDimensionsTab::SelectedAntenna()
{
  const int index = m_antenna.GetCurSel();
  if (index < 0)
    return nullptr;
  return std::unique_ptr<CGNSSAntenna>(
      CAntennaFactory::Instance()->CreateAntenna(static_cast<UINT>(m_antenna.GetItemData(index))));
}

void CRangePoleGPSDlgDimensionsTab::Load()
{
  CXMLMachineFile* file = CRigvanePage::m_xml;
  XMLRangePoleDimensions dimensions;
  if (file)
    file->ExtractRecord(dimensions, 0);
  bool found = false;
  XMLGPS record = ReadReceiver(file, m_page->m_sensorName, m_page->m_sensorIdentifier, found);
  if (!found) {
    record.Comms = CRigvanePage::m_primaryCommsDefault;
    record.AuxComms = CRigvanePage::m_secondaryCommsDefault;
  }

  std::wstring type;
  // The record can hold two antennas; the one carrying the sensor's name decides the type to
  // preselect, the first taking precedence.
  if (record.Antenna.Name == m_page->m_sensorName)
    type = record.Antenna.Type.GetString();
  else if (record.SecondAntenna.Name == m_page->m_sensorName)
    type = record.SecondAntenna.Type.GetString();
  else if (std::unique_ptr<CGNSSAntenna> fallback{CAntennaFactory::Instance()->CreateAntenna(std::wstring())})
    type = fallback->Identifier();

  const Suitability bits = SuitabilityOf(m_page->m_sensorIdentifier);
  CAntennaFactory::Instance()->PopulateCombo(m_antenna, type, bits.required, bits.excluded);
  // If the stored type is not among the suitable antennas, the first one is chosen, so that
  // SelectedAntenna has an entry to build from unless the list is empty.
  if (m_antenna.GetCurSel() < 0 && m_antenna.GetCount() > 0)
    m_antenna.SetCurSel(0);

  m_measuredTo.SetCurSel(dimensions.MeasureToBase == 1 ? 0 : 1);
  m_height.m_value = dimensions.Height;
  // The port and the measured-to selection must both be set before OnAntennaChanged, which reads
  // them through RefreshPorts and ShowPicture.
  m_page->m_port = record.Comms.ComPortNum;

  OnAntennaChanged();
  UpdateData(FALSE);
  RefreshMeasuredTo();
  RefreshPorts(m_page->m_port);
}

void CRangePoleGPSDlgDimensionsTab::ShowPicture()
{
  std::unique_ptr<CGNSSAntenna> antenna = SelectedAntenna();
  if (!antenna || !m_page->Image())
    return;
  const bool pz = m_page->m_sensorIdentifier == L"pzGPS";
  // Index 0, the base, takes the vertical-height picture; anything else, no selection included,
  // takes the slant one.
  const UINT picture =
      m_measuredTo.GetCurSel() != 0 ? antenna->SlantHeightBitmapID(pz) : antenna->VertHeightBitmapID(pz);
  m_page->Image()->SetBitmap(picture);
}

void CRangePoleGPSDlgDimensionsTab::ShowConnection(bool show)
{
  m_connection.ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (CWnd* label = GetDlgItem(static_cast<int>(kConnectionLabel)))
    label->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CRangePoleGPSDlgDimensionsTab::OnAntennaChanged()
{
  ShowPicture();
  RefreshMeasuredTo();
  std::unique_ptr<CGNSSAntenna> antenna = SelectedAntenna();
  if (antenna && antenna->Identifier() == CAntennaInternalGPS::StaticIdentifier())
    ShowConnection(false);
  if (_handheldVersion() == kDaisyHandheld)
    RefreshPorts(m_page->m_port);
}

void CRangePoleGPSDlgDimensionsTab::OnMeasuredToChanged()
{
  ShowPicture();
}

void CRangePoleGPSDlgDimensionsTab::OnConnectionChanged()
{
  // Every choice takes its entry's port, the first one's too: a user who goes back to the entry
  // the page opened on gets that port, not the one chosen in between.
  const int index = m_connection.GetCurSel();
  if (index >= 0)
    m_page->m_port = static_cast<BYTE>(m_connection.GetItemData(index));
}

void CRangePoleGPSDlgDimensionsTab::RefreshMeasuredTo()
{
  std::unique_ptr<CGNSSAntenna> antenna = SelectedAntenna();
  if (!antenna)
    return;
  const BOOL enable = antenna->VOffsetBase() != antenna->VOffset() ? TRUE : FALSE;
  m_measuredTo.EnableWindow(enable);
  if (CWnd* label = GetDlgItem(static_cast<int>(kMeasuredToLabel)))
    label->EnableWindow(enable);
  if (antenna->CanMeasureSlant()) {
    // The second entry is swapped to read rim or slant point for this antenna. Deleting it can
    // drop the selection, so the index is kept and put back; the list stays at two entries in the
    // same positions.
    const int selected = m_measuredTo.GetCurSel();
    m_measuredTo.DeleteString(m_measuredTo.GetCount() - 1);
    m_measuredTo.AddString(Text(antenna->HasRimToMeasureTo() ? kRimText : kSlantText), 0, 1);
    m_measuredTo.SetCurSel(selected);
  } else {
    m_measuredTo.SetCurSel(0);
  }
  m_measuredTo.Invalidate();
}

void CRangePoleGPSDlgDimensionsTab::RefreshPorts(int port)
{
  std::unique_ptr<CGNSSAntenna> antenna = SelectedAntenna();
  if (!antenna)
    return;
  if (antenna->Identifier() == CAntennaInternalGPS::StaticIdentifier()) {
    ShowConnection(false);
    return;
  }
  ShowConnection(true);
  // The previous antenna's rules are cleared first, or its restriction would carry over to this
  // one.
  m_connection.ResetIgnoredPorts();
  m_connection.ResetAllowedPorts();
  int only = -1;
  // With only = 3, port 3 is allowed, 1, 2 and 4 to 9 are ignored, and 10 to 20 get no rule here.
  // The rules are set before Initialise, which fills the list.
  if (antenna->HasComPortRestriction(only)) {
    for (int p = kFirstPort; p <= kLastRestrictedPort; ++p) {
      if (p == only)
        m_connection.AllowPort(p);
      else
        m_connection.IgnorePort(p);
    }
  }
  m_connection.Initialise(kFirstPort, kLastPort, port);
  m_page->m_connectionIndex = m_connection.GetCurSel();
  if (m_connection.GetCount() == 1)
    m_connection.SetCurSel(0);
}

void CRangePoleGPSDlgDimensionsTab::Save()
{
  UpdateData(TRUE);
  CXMLMachineFile* file = CRigvanePage::m_xml;
  if (!file)
    return;
  XMLGPS record;
  record.Type = m_page->m_sensorIdentifier;
  record.Name = m_page->m_sensorName;
  record.Radio.GSMModemPIN.Empty();
  record.Radio.GSMModemNumber.Empty();
  // The stored record is read first so that fields this page does not set survive the rewrite; for
  // a pole not in the file the defaults fill both connections.
  if (!file->ExtractRecord(record, 0)) {
    record.Comms = CRigvanePage::m_primaryCommsDefault;
    record.AuxComms = CRigvanePage::m_secondaryCommsDefault;
  }
  record.MountedOn = kMountedOn;
  record.Antenna.Name = m_page->m_sensorName;
  const int index = m_antenna.GetCurSel();
  if (index >= 0)
    record.Antenna.Type =
        CAntennaFactory::Instance()->Identifier(static_cast<UINT>(m_antenna.GetItemData(index))).c_str();

  XMLComms& c = record.Comms;
  c.ConnectionType = L"Serial Cable";
  c.ComPortNum = m_page->m_port;
  // The type starts as serial cable; port 7 on the daisy handheld and port 0 then override it, and
  // no port can meet both tests.
  if (_handheldVersion() == kDaisyHandheld && m_page->m_port == kDaisyPort) {
    c.ConnectionType = L"Serial Daisy";
    c.DaisyPort = 0;
  }
  if (m_page->m_port == 0)
    c.ConnectionType = L"Bluetooth";
  c.DataBits = 8;
  c.StopBits = 0;
  c.Parity = 0;
  // Adds 115200 only if it is missing, in the first zero entry: {9600, 0, 0} becomes {9600,
  // 115200, 0}. A table without a zero entry is left as it is.
  if (std::find(c.BaudRate.begin(), c.BaudRate.end(), kFastBaud) == c.BaudRate.end()) {
    auto freeEntry = std::find(c.BaudRate.begin(), c.BaudRate.end(), 0u);
    if (freeEntry != c.BaudRate.end())
      *freeEntry = kFastBaud;
  }
  record_store::ModifyOrCreate(*file, record, record_store::Replace::RemoveEvery);

  XMLRangePoleDimensions dimensions;
  file->ExtractRecord(dimensions, 0);
  // An emptied height is no height: Next refuses it, and Back (which saves the page too) keeps
  // the stored one rather than writing the no-value marker, which reads again as a pole of no
  // height.
  if (m_height.m_value != GEO_UNSET)
    dimensions.Height = m_height.m_value;
  // The inverse of Load: index 0 is stored as 1 and index 1 as 0; no selection counts as base.
  dimensions.MeasureToBase = m_measuredTo.GetCurSel() == 1 ? 0 : 1;
  record_store::ModifyOrCreate(*file, dimensions, record_store::Replace::RemoveEvery);
}

// ---- The page ----

BEGIN_MESSAGE_MAP(CRangePoleGPSDlg, CRigvanePage)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRangePoleGPSDlg::CRangePoleGPSDlg() : CRigvanePage(IDD) {}

CRangePoleGPSDlg::~CRangePoleGPSDlg() = default;

void CRangePoleGPSDlg::DoDataExchange(CDataExchange* pDX)
{
  CRigvanePage::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

BOOL CRangePoleGPSDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  m_dimensions = std::make_unique<CRangePoleGPSDlgDimensionsTab>(this);
  m_image = std::make_unique<CImageTab>(nullptr, this);
  AddPageTabs(m_tabs, *m_dimensions, *m_image);
  return TRUE;
}

BOOL CRangePoleGPSDlg::OnSetActive()
{
  if (m_dimensions)
    m_dimensions->Load();
  m_tabs.SetActiveTab(0);
  return CRigvanePage::OnSetActive();
}

BOOL CRangePoleGPSDlg::OnKillActive()
{
  if (m_dimensions)
    m_dimensions->Save();
  return CRigvanePage::OnKillActive();
}

LRESULT CRangePoleGPSDlg::OnWizardNext()
{
  if (m_dimensions) {
    // Pulls the typed text into m_value, since the test below would otherwise see the height from
    // the last exchange. Returning -1 keeps the wizard on this page.
    m_dimensions->UpdateData(TRUE);
    if (m_dimensions->HeightEdit().m_value == GEO_UNSET) {
      V21MessageBoxB(kWizardTitle, kIncomplete, MB_ICONERROR, this);
      return -1;
    }
  }
  return CRigvanePage::OnWizardNext();
}

void CRangePoleGPSDlg::OnDestroy()
{
  // The tabs are the page's children: they go with it.
  DestroyPageTab(m_dimensions.get());
  DestroyPageTab(m_image.get());
  CRigvanePage::OnDestroy();
  m_dimensions.reset();
  m_image.reset();
}

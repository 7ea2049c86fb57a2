/*
 * Edits the pole's total station model, height, prism constant, reflector type and port in a
 * tabbed wizard page. Activating the page has the Dimensions tab load the machine file's records,
 * and leaving it has the tab save them. Stations are created briefly from the selected model, just
 * to ask what it supports, to test a constant or to fetch default link settings. Next checks the
 * input before the wizard moves on. The link first loaded is compared with the link last saved to
 * decide whether a reload is needed.
 */
#include "rigvane/smallmachines/RangePolePrismDlg.h"

#include "dovrel/sensor/PositionSensorFactory.h"
#include "dovrel/totalstation/TotalStation.h"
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

using namespace rangepole_pages;

namespace {
constexpr UINT kVerticalHeightText = 14271; // "1. Vert. prism height"
constexpr UINT kTipDistanceText = 13746;    // "1. Dist. from center of prism to pole tip :"
constexpr UINT kConstantText = 13788;       // "Prism constant"
constexpr UINT kConnectionText = 13296;     // "Connection (Frellon)"
constexpr UINT kComText = 13745;            // "COM1 :"
constexpr UINT kSerialPortText = 13934;     // "(Serial port)"
constexpr int kFirstPort = 1, kLastPort = 9;
} // namespace

// ---- The Dimensions tab ----

BEGIN_MESSAGE_MAP(CRangePolePrismDlgDimensionsTab, VU21TabDialog)
ON_CBN_SELENDOK(CRangePolePrismDlgDimensionsTab::kInstrument, &CRangePolePrismDlgDimensionsTab::OnInstrumentChanged)
END_MESSAGE_MAP()

CRangePolePrismDlgDimensionsTab::CRangePolePrismDlgDimensionsTab(CRangePolePrismDlg* page)
    : VU21TabDialog(IDD, nullptr, page), m_page(page)
{
  // Start as "no value", the marker that Next checks for.
  m_height.m_value = GEO_UNSET;
  m_constant.m_value = GEO_UNSET;
}

CRangePolePrismDlgDimensionsTab::~CRangePolePrismDlgDimensionsTab() = default;

void CRangePolePrismDlgDimensionsTab::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_V21ComboControl(pDX, kInstrument, m_instrument);
  DDX_LengthControl(pDX, kHeight, m_height);
  DDX_LengthControlmm(pDX, kConstant, m_constant);
  DDX_V21ComboControl(pDX, kPort, m_port);
  DDX_V21ComboControl(pDX, kReflector, m_reflector);
}

BOOL CRangePolePrismDlgDimensionsTab::OnInitDialog()
{
  // Units are set before the base call, because MFC runs the first data exchange there and the
  // length fields need them for it.
  m_height.SetUnits(CQuantityUnits::Instance());
  m_constant.SetUnits(CQuantityUnits::Instance());
  VU21TabDialog::OnInitDialog();
  // The height's label is the tip distance: the vertical height text is replaced at once.
  gnss_page::SetLabels(*this, {{kHeightLabel, kVerticalHeightText},
                               {kHeightLabel, kTipDistanceText},
                               {kConstantLabel, kConstantText},
                               {kPortLabel, kConnectionText},
                               {kComLabel, kComText}});
  // Stays hidden until OnInstrumentChanged finds a model whose reflector type can be changed.
  m_reflector.ShowWindow(SW_HIDE);
  FillReflectorCombo(m_reflector);
  return TRUE;
}

// The item data is the factory's index of the model, so the list order need not match the
// factory's. With no selection the name is "Unknown".
CString CRangePolePrismDlgDimensionsTab::SelectedModel()
{
  const int index = m_instrument.GetCurSel();
  if (index < 0)
    return L"Unknown";
  return CPositionSensorFactory::Instance()->TotalStationIdentifier(static_cast<UINT>(m_instrument.GetItemData(index)));
}

// The caller owns the station, which is built from the combo's choice and not from the file. It
// may be null, so callers test it.
std::unique_ptr<CTotalStation> CRangePolePrismDlgDimensionsTab::SelectedStation(const CString& name)
{
  return std::unique_ptr<CTotalStation>(
      CPositionSensorFactory::Instance()->CreateTotalStation(name, SelectedModel(), nullptr));
}

void CRangePolePrismDlgDimensionsTab::Load()
{
  CXMLMachineFile* file = CRigvanePage::m_xml;
  bool found = false;
  const XMLTotalStation record = ReadPoleStation(file, found);
  // Remembered so that Save can tell a changed model from an unchanged one. Each activation
  // refreshes it, so coming back with the same model does not reset the serial settings chosen on
  // the next page.
  m_instrumentType = record.Type;
  // The link as the wizard first found it, kept over Back and Next (see ReloadRequired).
  if (!m_loadedTaken) {
    m_loadedComms = record.Comms;
    m_loadedTaken = true;
  }
  m_currentComms = record.Comms;

  XMLRangePoleDimensions dimensions;
  if (file)
    file->ExtractRecord(dimensions, 0);
  m_height.m_value = dimensions.Height;
  m_constant.m_value = record.PrismConstant;

  CPositionSensorFactory::Instance()->PopulateTotalStationCombo(m_instrument, record.Type);
  // Covers a stored model that is not in the list, so that a model is selected whenever there is
  // one.
  if (m_instrument.GetCurSel() < 0 && m_instrument.GetCount() > 0)
    m_instrument.SetCurSel(0);
  m_instrument.EnableWindow(m_instrument.GetCount() > 1 ? TRUE : FALSE);

  // Always leaves an entry selected, which Save relies on. A stored type 2, for example, selects
  // the third entry and is saved as 3.
  SelectReflector(m_reflector, record.ReflectorType);
  OnInstrumentChanged();

  m_port.AddPortDescription(1, std::wstring(Text(kSerialPortText)));
  m_port.Initialise(kFirstPort, kLastPort, record.Comms.ComPortNum);
  UpdateData(FALSE);
}

// Asks a temporary station what the model allows. The constant with its label and the note replace
// each other, and with no station the note is shown.
void CRangePolePrismDlgDimensionsTab::OnInstrumentChanged()
{
  std::unique_ptr<CTotalStation> station = SelectedStation();
  const bool changeable = station && station->CanChangePrismConstant();
  ShowItem(*this, kConstant, changeable);
  ShowItem(*this, kConstantLabel, changeable);
  ShowItem(*this, kNote, !changeable);
  ShowItem(*this, kReflector, station && station->CanChangeReflectorType());
  station.reset();
  UpdateData(TRUE);
}

// Writes the tab to three records: the pole dimensions, the position sensor and the total station.
// The edit fields are read first, and without a machine file nothing is stored.
void CRangePolePrismDlgDimensionsTab::Save()
{
  UpdateData(TRUE);
  CXMLMachineFile* file = CRigvanePage::m_xml;
  if (!file)
    return;
  const CString model = SelectedModel();
  bool found = false;
  XMLTotalStation record = ReadPoleStation(file, found);
  // Starts from a fresh record when the file has none, and creates it at once so that the later
  // steps find it.
  if (!found) {
    record = XMLTotalStation();
    record.Name = kPoleName;
    record.Type = model;
    record.MountedOn = kMountedOn;
    file->CreateRecord(record);
  }

  XMLRangePoleDimensions dimensions;
  // Read before it is changed, so that the other fields of the record survive the write.
  file->ExtractRecord(dimensions, 0);
  // An emptied height is no height: Next refuses it, and Back (which saves the page too) keeps
  // the stored one rather than writing the no-value marker, which reads again as a pole of no
  // height.
  if (m_height.m_value != GEO_UNSET)
    dimensions.Height = m_height.m_value;
  record_store::ModifyOrCreate(*file, dimensions, record_store::Replace::RemoveEvery);

  record.Type = model;
  record.MountedOn = kMountedOn;
  record.PrismConstant = m_constant.m_value;
  record.ReflectorType = static_cast<int>(m_reflector.GetCurSelItemData());
  // Without a selected port, the stored number stays.
  const int port = m_port.GetCurSel();
  if (port >= 0)
    record.Comms.ComPortNum = static_cast<BYTE>(m_port.GetItemData(port));

  // Only a changed model gets default link settings; otherwise they would overwrite what the user
  // chose on the connection page.
  if (model != m_instrumentType) {
    if (std::unique_ptr<CTotalStation> station = SelectedStation(kPoleName)) {
      record.Comms.ConnectionType = L"Serial Cable";
      unsigned long rates[16] = {};
      int count = 0;
      // The current values are passed in as starting points, so a setting the station leaves
      // untouched keeps its stored value.
      unsigned char index = record.Comms.BaudRateIndex, dataBits = record.Comms.DataBits;
      unsigned char parity = record.Comms.Parity, stopBits = record.Comms.StopBits;
      station->GetDefaultConnectionSettings(rates, count, &index, &dataBits, &parity, &stopBits);
      // The old rate table is replaced only when the station reports rates, and the copy stops at
      // the size of the record's table.
      if (count > 0) {
        record.Comms.BaudRate = {};
        for (int i = 0; i < count && i < static_cast<int>(record.Comms.BaudRate.size()); ++i)
          record.Comms.BaudRate[i] = rates[i];
      }
      record.Comms.BaudRateIndex = index;
      record.Comms.DataBits = dataBits;
      record.Comms.Parity = parity;
      record.Comms.StopBits = stopBits;
    }
  }

  // The position sensor of the same name has to carry the same model. If it cannot be modified,
  // the type is emptied before the removal call, and none is created here.
  XMLPositionSensor sensor;
  sensor.Name = kPoleName;
  sensor.Type = record.Type;
  if (!file->ModifyRecord(sensor, 0)) {
    sensor.Type.Empty();
    record_store::RemoveEvery(*file, sensor);
  }
  // Taken last: a new model's default link is a change the running station must be reloaded for.
  m_currentComms = record.Comms;
  record_store::ModifyOrCreate(*file, record, record_store::Replace::RemoveEvery);
}

// ---- The page ----

BEGIN_MESSAGE_MAP(CRangePolePrismDlg, CRigvanePage)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRangePolePrismDlg::CRangePolePrismDlg() : CRigvanePage(IDD) {}

CRangePolePrismDlg::~CRangePolePrismDlg() = default;

void CRangePolePrismDlg::DoDataExchange(CDataExchange* pDX)
{
  CRigvanePage::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

// The tabs are created here and owned by the page until OnDestroy. Other methods test for null
// because the page object can exist without them.
BOOL CRangePolePrismDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  m_dimensions = std::make_unique<CRangePolePrismDlgDimensionsTab>(this);
  m_image = std::make_unique<CImageTab>(nullptr, this);
  AddPageTabs(m_tabs, *m_dimensions, *m_image);
  m_image->SetBitmap(kPicture);
  UpdateData(FALSE);
  return TRUE;
}

BOOL CRangePolePrismDlg::OnSetActive()
{
  if (m_dimensions)
    m_dimensions->Load();
  m_tabs.SetActiveTab(0);
  return CRigvanePage::OnSetActive();
}

BOOL CRangePolePrismDlg::OnKillActive()
{
  if (m_dimensions) {
    // Save comes first, since it updates the current link that the next line compares.
    m_dimensions->Save();
    m_reloadRequired = !(m_dimensions->LoadedComms() == m_dimensions->CurrentComms());
  }
  return CRigvanePage::OnKillActive();
}

// Refuses to go on while the height or the constant is missing, or when the selected model rejects
// the constant. Returning -1 keeps the wizard on this page.
LRESULT CRangePolePrismDlg::OnWizardNext()
{
  if (!m_dimensions)
    return CRigvanePage::OnWizardNext();
  m_dimensions->UpdateData(TRUE);
  const double constant = m_dimensions->ConstantEdit().m_value;
  if (m_dimensions->HeightEdit().m_value == GEO_UNSET || constant == GEO_UNSET) {
    V21MessageBoxB(kWizardTitle, kIncomplete, MB_ICONERROR, this);
    return -1;
  }
  std::unique_ptr<CTotalStation> station = m_dimensions->SelectedStation();
  // The constant is tried on a temporary station, so the model itself judges the range. Just the
  // out-of-range answer refuses; other results, or no station, let the wizard go on.
  const bool refused = station && station->SetPrismConstant(constant, true) == SENSOR_PRISM_CONSTANT_OUT_OF_RANGE;
  station.reset();
  if (refused) {
    V21MessageBox(Text(kWizardTitle), OffsetRangeMessage(kOffsetRange, false), MB_ICONERROR, this);
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

void CRangePolePrismDlg::OnDestroy()
{
  // The tabs are the page's children: they go with it.
  DestroyPageTab(m_dimensions.get());
  // Both windows are destroyed before the base handler runs, and the objects are freed only after
  // it, so no tab object goes while its window still exists.
  DestroyPageTab(m_image.get());
  CRigvanePage::OnDestroy();
  m_dimensions.reset();
  m_image.reset();
}

#include "dovrel/gnss/GPSStatusDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/gnss/BuiltInGPSSensor.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/radio/GNSSRadio.h"
#include "morvath/StdTransform.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "project/SiteParameters.h"
#include "zentha/PlatformInfo.h"

#include <cmath>
#include <utility>

using sensordlg::MakeTextButton;
using sensordlg::Text;

namespace {

constexpr double kUnset = 2e-308;
// The application title the receiver's connecting dialog is given.
constexpr UINT IDS_APP_TITLE = 15005;

// Fix flags.
constexpr WORD kFixPosition = 0x02;
constexpr WORD kFixDifferential = 0x04;
constexpr WORD kFixRTK = 0x08;
constexpr WORD kFixInitialized = 0x10;
constexpr WORD kFixLaser = 0x20;

void ShowItem(CWnd& page, UINT id, bool show)
{
  if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

namespace gpsstatus {

CString FixText(WORD fix, int correctionAge, bool acceptable)
{
  if (!(fix & kFixPosition))
    return L"Waiting for satellites...";
  if (fix & kFixRTK) {
    if (!(fix & kFixInitialized))
      return L"Initializing...";
    return (fix & kFixLaser) ? L"Initialized + pzGPS !" : L"Initialized !";
  }
  if (fix & kFixDifferential)
    return L"DGPS";
  CString text = L"Waiting for corrections...";
  if (correctionAge < 10)
    text = L"Waiting to initialize...";
  if (acceptable)
    text = L"Autonomous";
  return text;
}

CString RadioLinkText(int correctionType, int correctionAge, double quality)
{
  const wchar_t* name = L"???";
  switch (correctionType) {
  case 0: name = L"CMR"; break;
  case 1: name = L"RTCM2.x"; break;
  case 3: name = L"RTCM3.x"; break;
  case 6: name = L"RTCM3.2 MSM3"; break;
  case 7: name = L"RTCM3.2 MSM4"; break;
  case 8: name = L"RTCM3.2 MSM5"; break;
  default: break;
  }
  CString text;
  text.Format(L"%s,age=%is,%.0f%c", name, correctionAge, quality, L'%');
  return text;
}

bool ConnectThroughDialog(CGPS& gps, CWnd* parent, bool openFlag, bool* simulationChosen)
{
  gps.OpenComms(openFlag);
  CConnectingToSensorDlg* connecting = gps.ConnectionDialog(Text(IDS_APP_TITLE), parent);
  if (connecting)
    connecting->SetNoSimulation(true);
  const INT_PTR result = connecting ? connecting->DoModal() : IDCANCEL;
  if (result == IDOK)
    return true;
  gps.CloseComms();
  if (simulationChosen)
    *simulationChosen = connecting && connecting->SimulationChosen();
  return false;
}

} // namespace gpsstatus

// ---------------------------------------------------------------------------------------------
// The pages' common part

BEGIN_MESSAGE_MAP(CGPSStatusPage, VU21TabDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGPSStatusPage::CGPSStatusPage(UINT templateId, CGPS* gps, VU21GenericDlg* owner)
    : VU21TabDialog(templateId, owner), m_pGPS(gps)
{
}

CGPSStatusPage::~CGPSStatusPage() = default;

int CGPSStatusPage::OnSetActive()
{
  if (m_pGPS && !m_attached) {
    m_pGPS->Attach(this);
    m_attached = true;
  }
  return 1;
}

int CGPSStatusPage::OnKillActive()
{
  if (m_pGPS && m_attached)
    m_pGPS->Detach(this);
  m_attached = false;
  return 1;
}

void CGPSStatusPage::OnDestroy()
{
  OnKillActive();
  VU21TabDialog::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// Fix page

BEGIN_MESSAGE_MAP(CGPSStatusFixDlg, CGPSStatusPage)
ON_MESSAGE(PSM_NEW_POSITION_FAST, &CGPSStatusFixDlg::OnReceiverState)
ON_MESSAGE(PSM_NEW_POSITION_SLOW, &CGPSStatusFixDlg::OnReceiverState)
ON_MESSAGE(PSM_GNSS_NO_POSITION, &CGPSStatusFixDlg::OnReceiverState)
END_MESSAGE_MAP()

CGPSStatusFixDlg::CGPSStatusFixDlg(CGPS* gps, VU21GenericDlg* owner) : CGPSStatusPage(IDD, gps, owner)
{
  m_horzRMS.m_value = kUnset;
  m_vertRMS.m_value = kUnset;
}

CGPSStatusFixDlg::~CGPSStatusFixDlg() = default;

void CGPSStatusFixDlg::DoDataExchange(CDataExchange* pDX)
{
  CGPSStatusPage::DoDataExchange(pDX);
  static constexpr UINT ids[7] = {kTotal, kGPS, kGLO, kGAL, kBEI, kQZSS, kSBAS};
  for (size_t i = 0; i < m_counts.size(); ++i)
    DDX_DescriptionControl(pDX, static_cast<int>(ids[i]), m_counts[i]);
  DDX_HorizontalDistanceControl(pDX, kHorzRMS, m_horzRMS);
  DDX_VerticalDistanceControl(pDX, kVertRMS, m_vertRMS);
}

BOOL CGPSStatusFixDlg::OnInitDialog()
{
  CGPSStatusPage::OnInitDialog();
  m_strInitializing = L"Initializing...";
  m_strInitialized = L"Initialized !";
  m_strWaitingCorrections = L"Waiting for corrections...";
  m_strWaitingSatellites = L"Waiting for satellites...";
  m_strAutonomous = L"Autonomous";
  for (CDescriptionEdit& edit : m_counts)
    edit.SetUnits(CQuantityUnits::Instance());
  m_horzRMS.SetUnits(CQuantityUnits::Instance());
  m_vertRMS.SetUnits(CQuantityUnits::Instance());
  SetDlgItemText(kStatus, L"Status :");
  SetDlgItemText(kTotalLabel, L"Total sats used (tracked)");
  SetDlgItemText(kGPSLabel, L"GPS");
  SetDlgItemText(kGLOLabel, L"GLO");
  SetDlgItemText(kGALLabel, L"GAL");
  SetDlgItemText(kBEILabel, L"BEI");
  SetDlgItemText(kQZSSLabel, L"QZSS");
  SetDlgItemText(kSBASLabel, L"SBAS");
  SetDlgItemText(kHorzLabel, L"Horz. RMS");
  SetDlgItemText(kVertLabel, L"Vert. RMS");
  UpdateData(FALSE);
  const COLORREF back = VU21GenericDlg::GetBkColor();
  // GPS, GLONASS, Galileo, BeiDou, QZSS, SBAS (the total keeps the normal colours).
  const COLORREF colours[6] = {gpsstatus::kGPSColour,     gpsstatus::kGLONASSColour, gpsstatus::kGalileoColour,
                               gpsstatus::kBeiDouColour, gpsstatus::kQZSSColour,    gpsstatus::kSBASColour};
  for (size_t i = 0; i < 6; ++i)
    m_counts[i + 1].OverrideColor(colours[i], back, true);
  ShowItem(*this, kSBAS, false);
  ShowItem(*this, kSBASLabel, false);
  return TRUE;
}

void CGPSStatusFixDlg::ShowOption(UINT edit, UINT label, bool show)
{
  ShowItem(*this, edit, show);
  ShowItem(*this, label, show);
}

int CGPSStatusFixDlg::OnSetActive()
{
  CGPSStatusPage::OnSetActive();
  const DWORD options = m_pGPS ? m_pGPS->OptionsEnabled() : 0;
  ShowOption(kGAL, kGALLabel, (options & gpsstatus::kGalileoOption) != 0);
  ShowOption(kQZSS, kQZSSLabel, (options & gpsstatus::kQZSSOption) != 0);
  ShowOption(kBEI, kBEILabel, (options & gpsstatus::kBeiDouOption) != 0);
  return 1;
}

LRESULT CGPSStatusFixDlg::OnReceiverState(WPARAM, LPARAM)
{
  ShowState();
  return 0;
}

void CGPSStatusFixDlg::ShowState()
{
  if (!m_pGPS || !m_hWnd)
    return;
  CGPS& gps = *m_pGPS;
  SetDlgItemText(kStatus,
                 gpsstatus::FixText(gps.PosFix(), gps.LinkCorrectionAge(), gps.CheckAcceptablePositionQuality()));

  // Used and tracked of total, GPS, GLONASS, Galileo, BeiDou, QZSS, SBAS.
  int used[7], tracked[7];
  used[1] = gps.PosNumberOfGPSSVs(), tracked[1] = gps.TrackNumberOfGPSSVs();
  used[2] = gps.PosNumberOfGLOSVs(), tracked[2] = gps.TrackNumberOfGLOSVs();
  used[3] = gps.PosNumberOfGalileoSVs(), tracked[3] = gps.TrackNumberOfGalileoSVs();
  used[4] = gps.PosNumberOfBeidouSVs(), tracked[4] = gps.TrackNumberOfBeidouSVs();
  used[5] = gps.PosNumberOfQZSSSVs(), tracked[5] = gps.TrackNumberOfQZSSSVs();
  used[6] = gps.PosNumberOfSBASSVs(), tracked[6] = gps.TrackNumberOfSBASSVs();
  used[0] = tracked[0] = 0;
  for (int i = 1; i < 7; ++i) {
    used[0] += used[i];
    tracked[0] += tracked[i];
  }
  static const wchar_t* const simulated[7] = {L"16(18)", L"9(10)", L"5(6)", L"5(6)", L"3(4)", L"2(3)", L"1(2)"};
  const bool simulator = gps.Simulator();
  for (size_t i = 0; i < m_counts.size(); ++i) {
    CString text;
    if (simulator)
      text = simulated[i];
    else
      text.Format(L"%i(%i)", used[i], tracked[i]);
    m_counts[i].SetValue(text);
    m_counts[i].Refresh();
  }

  m_horzRMS.m_value = gps.PosHorzRMS();
  m_vertRMS.m_value = gps.PosVertRMS();
  // One slow handheld keeps its RMS fields still while the dialog settles after opening.
  const bool quiet = _handheldVersion() == kSlowHandheld &&
                     (m_dwOpenTick == kNotOpened || ::GetTickCount() - m_dwOpenTick < kRMSQuietMs);
  if (!quiet) {
    m_horzRMS.Refresh();
    m_vertRMS.Refresh();
  }
}

// ---------------------------------------------------------------------------------------------
// Position page

BEGIN_MESSAGE_MAP(CGPSStatusPositioningDlg, CGPSStatusPage)
ON_MESSAGE(PSM_NEW_POSITION_FAST, &CGPSStatusPositioningDlg::OnPositionUpdate)
ON_MESSAGE(PSM_NEW_POSITION_SLOW, &CGPSStatusPositioningDlg::OnPositionUpdate)
ON_BN_CLICKED(CGPSStatusPositioningDlg::kLogging, &CGPSStatusPositioningDlg::OnLogging)
END_MESSAGE_MAP()

CGPSStatusPositioningDlg::CGPSStatusPositioningDlg(CGPS* gps, VU21GenericDlg* owner) : CGPSStatusPage(IDD, gps, owner)
{
  m_latitude.m_value = kUnset;
  m_longitude.m_value = kUnset;
  m_height.m_value = kUnset;
  m_northing.m_value = kUnset;
  m_easting.m_value = kUnset;
  m_elevation.m_value = kUnset;
  m_distanceToBase.m_value = kUnset;
  m_point.SetGrid(kUnset, kUnset, kUnset);
}

CGPSStatusPositioningDlg::~CGPSStatusPositioningDlg() = default;

void CGPSStatusPositioningDlg::DoDataExchange(CDataExchange* pDX)
{
  CGPSStatusPage::DoDataExchange(pDX);
  DDX_LatitudeControl(pDX, kLatitude, m_latitude);
  DDX_LongitudeControl(pDX, kLongitude, m_longitude);
  DDX_VerticalDistanceControl(pDX, kHeight, m_height);
  DDX_HorizontalDistanceControl(pDX, kNorthing, m_northing);
  DDX_HorizontalDistanceControl(pDX, kEasting, m_easting);
  DDX_VerticalDistanceControl(pDX, kElevation, m_elevation);
  DDX_HorizontalDistanceControl(pDX, kDistanceToBase, m_distanceToBase);
  DDX_Control(pDX, kNorthLabel, m_northLabel);
  DDX_Control(pDX, kEastLabel, m_eastLabel);
  DDX_Control(pDX, kElevLabel, m_elevLabel);
  DDX_CoordinateControl(pDX, kCoordinate, m_coordinate);
}

BOOL CGPSStatusPositioningDlg::OnInitDialog()
{
  CGPSStatusPage::OnInitDialog();
  SetDlgItemText(kLatLabel, L"Lat.");
  SetDlgItemText(kLonLabel, L"Lon.");
  SetDlgItemText(kHeightLabel, L"Height");
  SetDlgItemText(kNorthLabel, L"Northing");
  SetDlgItemText(kEastLabel, L"Easting");
  SetDlgItemText(kElevLabel, L"Elevation");
  SetDlgItemText(kBaseLabel, L"Dist. to base");
  UpdateData(FALSE);
  m_coordinate.Initialise(&m_point, &m_northing, &m_easting, &m_elevation, &m_northLabel, &m_eastLabel, &m_elevLabel,
                          CQuantityUnits::Instance(), false, 0, coordedit_Words);
  CheckDlgButton(kLogging, CPositionSensor::IsAsciiLogging() ? BST_CHECKED : BST_UNCHECKED);
  ShowPosition();
  return TRUE;
}

int CGPSStatusPositioningDlg::OnSetActive()
{
  CGPSStatusPage::OnSetActive();
  ShowPosition();
  return 1;
}

LRESULT CGPSStatusPositioningDlg::OnPositionUpdate(WPARAM, LPARAM)
{
  ShowPosition();
  return 0;
}

void CGPSStatusPositioningDlg::ShowPosition()
{
  if (!m_pGPS || !m_hWnd)
    return;
  // The page shows the live position: WGS84 while the receiver has a position, the grid position
  // through the site localization while that is calibrated, otherwise empty fields.
  geo_llh wgs84{kUnset, kUnset, kUnset};
  geo_nee grid{kUnset, kUnset, kUnset};
  if (m_pGPS->PosFix() & kFixPosition) {
    m_pGPS->GetWGS84(wgs84);
    CSiteParameters* site = CSiteParameters::Instance();
    jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr;
    if (localization && localization->IsCalibrated() && !localization->Forward(wgs84, grid))
      grid = geo_nee{kUnset, kUnset, kUnset};
  }
  m_latitude.m_value = wgs84.lat;
  m_longitude.m_value = wgs84.lon;
  m_height.m_value = wgs84.height;
  m_point.SetGrid(grid);
  const double base = (m_pGPS->PosFix() & kFixPosition) ? m_pGPS->PosDistanceToBase() : kUnset;
  m_distanceToBase.m_value = base;
  m_latitude.Refresh();
  m_longitude.Refresh();
  m_height.Refresh();
  m_distanceToBase.Refresh();
  m_coordinate.Refresh();
}

void CGPSStatusPositioningDlg::OnLogging()
{
  if (IsDlgButtonChecked(kLogging) == BST_CHECKED) {
    CPositionSensor::EnableAsciiLogging(true);
    CPositionSensor::EnableFileLogging();
  } else {
    CPositionSensor::EnableAsciiLogging(false);
    CPositionSensor::CloseAsciiLogFile();
  }
}

// ---------------------------------------------------------------------------------------------
// Info page

BEGIN_MESSAGE_MAP(CGPSStatusInfoDlg, CGPSStatusPage)
ON_MESSAGE(PSM_RADIO_LINK_MESSAGE, &CGPSStatusInfoDlg::OnRadioLink)
ON_BN_CLICKED(CGPSStatusInfoDlg::kResetReceiver, &CGPSStatusInfoDlg::OnResetReceiver)
ON_BN_CLICKED(CGPSStatusInfoDlg::kResetRTK, &CGPSStatusInfoDlg::OnResetRTK)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGPSStatusInfoDlg::CGPSStatusInfoDlg(CGPS* gps, VU21GenericDlg* owner) : CGPSStatusPage(IDD, gps, owner) {}

CGPSStatusInfoDlg::~CGPSStatusInfoDlg()
{
  sensordlg::DeleteButtons(m_buttons);
}

void CGPSStatusInfoDlg::DoDataExchange(CDataExchange* pDX)
{
  CGPSStatusPage::DoDataExchange(pDX);
  DDX_Control(pDX, kBattery, m_battery);
}

VU21BitmapButton* CGPSStatusInfoDlg::Button(UINT id) const
{
  return sensordlg::FindButton(m_buttons, id);
}

void CGPSStatusInfoDlg::Show(UINT id, bool show)
{
  sensordlg::ShowControl(*this, m_buttons, id, show);
}

BOOL CGPSStatusInfoDlg::OnInitDialog()
{
  CGPSStatusPage::OnInitDialog();
  SetDlgItemText(kIdLabel, L"Receiver ID");
  SetDlgItemText(kFirmwareLabel, L"Firmware");
  SetDlgItemText(kBatteryLabel, L"Battery");
  SetDlgItemText(kRadioLabel, L"Radio link");
  SetDlgItemText(kBaseLabel, L"Dist. to base");
  m_buttons[0] = MakeTextButton(this, kResetReceiver, L"Reset receiver");
  m_buttons[1] = MakeTextButton(this, kResetRTK, L"Reset RTK");
  for (UINT id : {kRadioLabel, kRadio, kBaseLabel, kDistanceToBase, kBatteryLabel, kBattery, kResetRTK})
    Show(id, false);
  m_battery.SetRange(0, 100);
  if (m_pGPS) {
    if (m_pGPS->ReceiverHasInternalBatteries()) {
      Show(kBatteryLabel, true);
      Show(kBattery, true);
    }
    if (m_pGPS->UsesDifferentialCorrections() && !m_pGPS->UsesSatelliteBasedDifferentialCorrections()) {
      Show(kRadioLabel, true);
      Show(kRadio, true);
      Show(kResetRTK, true);
    }
    if (m_pGPS->CommsConnected()) {
      SetDlgItemText(kId, m_pGPS->ReceiverID());
      SetDlgItemText(kFirmware, m_pGPS->ReceiverFirmware());
      m_battery.SetPos(m_pGPS->BatteryPercentageRemaining());
    }
  }
  OnRadioLink(0, 0);
  UpdateData(FALSE);
  return TRUE;
}

LRESULT CGPSStatusInfoDlg::OnRadioLink(WPARAM, LPARAM)
{
  if (m_pGPS)
    SetDlgItemText(kRadio, gpsstatus::RadioLinkText(m_pGPS->LinkCorrectionType(), m_pGPS->LinkCorrectionAge(),
                                                    m_pGPS->LinkQuality()));
  return 0;
}

void CGPSStatusInfoDlg::OnResetReceiver()
{
  if (!m_pGPS)
    return;
  if (V21MessageBox(L"",
                    L"A reset will force the receiver to lose track of all satellites. It may take several minutes "
                    L"to recompute positions. Continue ?",
                    MB_OKCANCEL | MB_ICONEXCLAMATION, this) != IDOK)
    return;
  m_pGPS->ClearNVRam();
  BeginWaitCursor();
  // The receiver restarts after clearing its memory: it is reopened once it is back.
  ::Sleep(m_resetPauseMs);
  m_pGPS->CloseComms();
  gpsstatus::ConnectThroughDialog(*m_pGPS, this, true);
  EndWaitCursor();
}

void CGPSStatusInfoDlg::OnResetRTK()
{
  if (!m_pGPS)
    return;
  BeginWaitCursor();
  if (m_pGPS->ResetRTKEngine())
    _successbeep();
  EndWaitCursor();
}

void CGPSStatusInfoDlg::OnDestroy()
{
  sensordlg::DeleteButtons(m_buttons);
  CGPSStatusPage::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// Advanced page

BEGIN_MESSAGE_MAP(CGPSStatusAdvanceDlg, CGPSStatusPage)
ON_BN_CLICKED(CGPSStatusAdvanceDlg::kCoop, &CGPSStatusAdvanceDlg::OnCoop)
ON_BN_CLICKED(CGPSStatusAdvanceDlg::kMultipath, &CGPSStatusAdvanceDlg::OnMultipath)
ON_BN_CLICKED(CGPSStatusAdvanceDlg::kGlonass, &CGPSStatusAdvanceDlg::OnGlonass)
ON_BN_CLICKED(CGPSStatusAdvanceDlg::kGalileo, &CGPSStatusAdvanceDlg::OnGalileo)
ON_BN_CLICKED(CGPSStatusAdvanceDlg::kQZSS, &CGPSStatusAdvanceDlg::OnQZSS)
ON_BN_CLICKED(CGPSStatusAdvanceDlg::kBeidou, &CGPSStatusAdvanceDlg::OnBeidou)
ON_BN_CLICKED(CGPSStatusAdvanceDlg::kLogRaw, &CGPSStatusAdvanceDlg::OnLogRaw)
ON_BN_CLICKED(CGPSStatusAdvanceDlg::kDownload, &CGPSStatusAdvanceDlg::OnDownload)
ON_CBN_SELENDOK(CGPSStatusAdvanceDlg::kManufacturer, &CGPSStatusAdvanceDlg::OnManufacturer)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGPSStatusAdvanceDlg::CGPSStatusAdvanceDlg(CGPS* gps, VU21GenericDlg* owner) : CGPSStatusPage(IDD, gps, owner)
{
}

CGPSStatusAdvanceDlg::~CGPSStatusAdvanceDlg()
{
  delete m_pDownload;
  for (CString* code : m_codes)
    delete code;
}

void CGPSStatusAdvanceDlg::DoDataExchange(CDataExchange* pDX)
{
  CGPSStatusPage::DoDataExchange(pDX);
  DDX_Control(pDX, kManufacturer, m_manufacturer);
}

BOOL CGPSStatusAdvanceDlg::OnInitDialog()
{
  CGPSStatusPage::OnInitDialog();
  SetDlgItemText(kCoop, L"Use co-op tracking");
  SetDlgItemText(kMultipath, L"Use multipath reduction");
  SetDlgItemText(kGlonass, L"Use GLONASS sats");
  SetDlgItemText(kGalileo, L"Use Galileo sats");
  SetDlgItemText(kQZSS, L"Use QZSS sats");
  SetDlgItemText(kBeidou, L"Use BeiDou sats");
  SetDlgItemText(kManufacturerLabel, L"Base manufacturer:");
  SetDlgItemText(kLogRaw, L"Log raw data");
  m_pDownload = MakeTextButton(this, kDownload, L"Download");
  m_pDownload->ShowWindow(SW_HIDE);
  for (UINT id : {kCoop, kMultipath, kLogRaw})
    ShowItem(*this, id, false);
  ShowItem(*this, kGlonass, true);
  const DWORD options = m_pGPS ? m_pGPS->OptionsEnabled() : 0;
  ShowItem(*this, kGalileo, (options & gpsstatus::kGalileoOption) != 0);
  ShowItem(*this, kQZSS, (options & gpsstatus::kQZSSOption) != 0);
  ShowItem(*this, kBeidou, (options & gpsstatus::kBeiDouOption) != 0);

  // The base makers the receiver is told of, with the receiver's codes for them.
  static const wchar_t* const entries[][2] = {
      {L"Automatic", L""}, {L"Halvex", L"QELV"}, {L"Mirelo", L"KELT"}, {L"Other", L"OTHER"}, {L"Unknown", L"UNKNOWN"},
  };
  m_manufacturer.ResetContent();
  for (const auto& entry : entries) {
    const int index = m_manufacturer.AddString(entry[0]);
    auto* code = new CString(entry[1]);
    m_codes.push_back(code);
    m_manufacturer.SetItemDataPtr(index, code);
  }
  // The entry of the maker the receiver keeps, "Automatic" when no entry has its code.
  int selected = 0;
  if (m_pGPS) {
    const CString kept = m_pGPS->ReferenceStationManufacturer();
    for (size_t i = 0; i < m_codes.size(); ++i)
      if (*m_codes[i] == kept) {
        selected = static_cast<int>(i);
        break;
      }
  }
  m_manufacturer.SetCurSel(selected);
  // Each switch starts from the receiver's own setting.
  if (m_pGPS) {
    const std::pair<UINT, bool> switches[] = {
        {kCoop, m_pGPS->RoverCoopTracking()}, {kMultipath, m_pGPS->RoverMultipath()},
        {kGlonass, m_pGPS->RoverGlonass()},   {kGalileo, m_pGPS->RoverGalileo()},
        {kQZSS, m_pGPS->RoverQZSS()},         {kBeidou, m_pGPS->RoverBeidou()},
    };
    for (const auto& [id, on] : switches)
      CheckDlgButton(static_cast<int>(id), on ? BST_CHECKED : BST_UNCHECKED);
  }
  if (m_pGPS && m_pGPS->IsAnAuxiliaryOstrevelSlave()) {
    ShowItem(*this, kManufacturerLabel, false);
    ShowItem(*this, kManufacturer, false);
  }
  return TRUE;
}

bool CGPSStatusAdvanceDlg::Checked(UINT id) const
{
  return IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
}

void CGPSStatusAdvanceDlg::MarkChanged()
{
  auto* status = dynamic_cast<CGPSStatusMainDlg*>(m_pOwner);
  if (!status || !status->ParentDlg())
    return;
  if (auto* adjust = dynamic_cast<CSensorAdjustDlg*>(status->ParentDlg()))
    adjust->SetChanged(true);
}

void CGPSStatusAdvanceDlg::OnCoop()
{
  SwitchTracking(kCoop);
}

void CGPSStatusAdvanceDlg::OnMultipath()
{
  SwitchTracking(kMultipath);
}

void CGPSStatusAdvanceDlg::OnGlonass()
{
  SwitchTracking(kGlonass);
}

void CGPSStatusAdvanceDlg::OnGalileo()
{
  SwitchTracking(kGalileo);
}

void CGPSStatusAdvanceDlg::OnQZSS()
{
  SwitchTracking(kQZSS);
}

void CGPSStatusAdvanceDlg::OnBeidou()
{
  SwitchTracking(kBeidou);
}

void CGPSStatusAdvanceDlg::SwitchTracking(UINT id)
{
  UpdateData(TRUE);
  if (m_pGPS) {
    CGPS& gps = *m_pGPS;
    const bool on = Checked(id);
    // The receiver is told, and keeps the operator's choice, which the machine file stores and
    // configuration sends again, also when the receiver did not take it now.
    switch (id) {
    case kCoop:
      gps.SetCoopTracking(on);
      gps.KeepRoverCoopTracking(on);
      break;
    case kMultipath:
      gps.SetMPReduction(on);
      gps.KeepRoverMultipath(on);
      break;
    case kGlonass:
      gps.SetGlonass(on);
      gps.KeepRoverGlonass(on);
      break;
    case kGalileo:
      gps.SetGalileo(on);
      gps.KeepRoverGalileo(on);
      break;
    case kQZSS:
      gps.SetQZSS(on);
      gps.KeepRoverQZSS(on);
      break;
    case kBeidou:
      gps.SetBeidou(on);
      gps.KeepRoverBeidou(on);
      break;
    default: break;
    }
  }
  MarkChanged();
}

void CGPSStatusAdvanceDlg::OnManufacturer()
{
  UpdateData(TRUE);
  const int selected = m_manufacturer.GetCurSel();
  if (selected < 0)
    return;
  const auto* code = static_cast<const CString*>(m_manufacturer.GetItemDataPtr(selected));
  if (m_pGPS && code)
    m_pGPS->SetReferenceStationManufacturer(*code);
  MarkChanged();
}

void CGPSStatusAdvanceDlg::OnLogRaw()
{
  UpdateData(TRUE);
  if (!m_pGPS)
    return;
  if (Checked(kLogRaw)) {
    m_pGPS->SetAFRMPeriod(3600);
    m_pGPS->SetAFRMPhase(0);
    m_pGPS->SetAFRMCounter(0);
    m_pGPS->EnableAFRMAutoRemoveOldFiles();
    m_pGPS->EnableAFRMMode();
  } else {
    m_pGPS->DisableAFRMMode();
  }
}

void CGPSStatusAdvanceDlg::OnDownload()
{
  UpdateData(TRUE);
}

void CGPSStatusAdvanceDlg::OnDestroy()
{
  delete m_pDownload;
  m_pDownload = nullptr;
  CGPSStatusPage::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// The dialog

BEGIN_MESSAGE_MAP(CGPSStatusMainDlg, CSensorStatusDlg)
ON_BN_CLICKED(CGPSStatusMainDlg::kOk, &CGPSStatusMainDlg::OnBnClickedButtonOk)
ON_BN_CLICKED(CGPSStatusMainDlg::kCancel, &CGPSStatusMainDlg::OnBnClickedButtonCancel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGPSStatusMainDlg::CGPSStatusMainDlg(CGPS* gps, CImplement* implement, CWnd* parent, UINT flags)
    : CSensorStatusDlg(implement, IDD, parent, flags), m_pParentDlg(parent), m_pGPS(gps)
{
}

CGPSStatusMainDlg::~CGPSStatusMainDlg()
{
  DeletePages();
}

CString CGPSStatusMainDlg::InfoButtonString()
{
  return L"GPS info...";
}

bool CGPSStatusMainDlg::HasSixPages(CGPS& gps)
{
  // The receiver behind the network sensor hub, which answers the base identifier with its own
  // sub-identifier, gets three pages too once that receiver exists.
  const CString id = gps.Identifier();
  return id != CGenericNMEAGPS::StaticIdentifier() && id != CBuiltInGPSSensor::StaticIdentifier();
}

void CGPSStatusMainDlg::DoDataExchange(CDataExchange* pDX)
{
  CSensorStatusDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

void CGPSStatusMainDlg::SetupRadioInformation()
{
  gpsstatus::SetupRadioInformation(m_pGPS);
}

void gpsstatus::SetupRadioInformation(CGPS* gps)
{
  if (!gps || gps->Identifier() != CGenericNMEAGPS::StaticIdentifier() || !gps->CommsConnected())
    return;
  CGNSSRadio* radio = gps->Radio();
  if (!radio)
    return;
  switch (gps->ReceiverType()) {
  case 4: case 6: case 10: case 12: case 13: case 15: case 19:
    radio->SetGNSSType(static_cast<GNSSRAD_GNSSType>(4));
    break;
  case 5:
    radio->SetGNSSType(static_cast<GNSSRAD_GNSSType>(5));
    break;
  default:
    radio->SetGNSSType(static_cast<GNSSRAD_GNSSType>(2));
    break;
  }
  if (!gps->RoverSettingsStored())
    return;
  // Where the receiver takes its corrections; a value the receiver does not report keeps the
  // radio's own.
  int port = radio->GNSSPort();
  int baudRate = static_cast<int>(radio->GNSSBaudRate());
  int type = GPS_CORRECTION_NONE;
  if (gps->GetRTKRover(port, baudRate, type)) {
    radio->SetCorrectionType(static_cast<gps_CorrectionType>(type));
    // Without a correction input there is no port or rate to take over.
    if (type != GPS_CORRECTION_NONE) {
      radio->SetGNSSPort(port);
      radio->SetGNSSBaudRate(static_cast<DWORD>(baudRate));
    }
  }
  // The radio now holds the receiver's side of the link, a link without RTK corrections as well.
  radio->AllowNoRTKCorrectionType(true);
}

BOOL CGPSStatusMainDlg::OnInitDialog()
{
  CSensorStatusDlg::OnInitDialog();
  SetupRadioInformation();
  const bool six = m_pGPS && HasSixPages(*m_pGPS);
  if (six) {
    m_pInfoPage = new CGPSStatusInfoDlg(m_pGPS, this);
    m_pPlanningPage = new CGPSStatusPlanningDlg(m_pGPS, this);
    m_pAdvancedPage = new CGPSStatusAdvanceDlg(m_pGPS, this);
  }
  m_pFixPage = new CGPSStatusFixDlg(m_pGPS, this);
  m_pPositionPage = new CGPSStatusPositioningDlg(m_pGPS, this);
  m_pSatellitesPage = new CGPSStatusSatellitesDlg(m_pGPS, this);
  m_tabs.AddDialogToTab(m_pFixPage, L"Fix");
  m_tabs.AddDialogToTab(m_pPositionPage, L"Position");
  m_tabs.AddDialogToTab(m_pSatellitesPage, L"Satellites");
  if (six) {
    m_tabs.AddDialogToTab(m_pInfoPage, L"Info");
    m_tabs.AddDialogToTab(m_pPlanningPage, L"Planning");
    m_tabs.AddDialogToTab(m_pAdvancedPage, L"Advanced");
  }
  m_tabs.Initialize(2, 0, 2, 2);
  SetOKCancelButtons(kOk, kCancel);
  UpdateData(FALSE);
  m_pFixPage->SetOpenTick(::GetTickCount());
  return TRUE;
}

void CGPSStatusMainDlg::TakeMaskChange()
{
  UpdateData(TRUE);
  if (m_pSatellitesPage && m_pSatellitesPage->MaskChanged())
    m_changed = true;
}

void CGPSStatusMainDlg::OnBnClickedButtonOk()
{
  TakeMaskChange();
  OnOK();
}

void CGPSStatusMainDlg::OnBnClickedButtonCancel()
{
  TakeMaskChange();
  OnCancel();
}

void CGPSStatusMainDlg::DeletePages()
{
  VU21TabDialog* pages[] = {m_pFixPage, m_pPositionPage, m_pSatellitesPage,
                            m_pInfoPage, m_pPlanningPage, m_pAdvancedPage};
  for (VU21TabDialog* page : pages) {
    if (!page)
      continue;
    if (m_pGPS)
      m_pGPS->Detach(page);
    if (page->m_hWnd)
      page->DestroyWindow();
    delete page;
  }
  m_pFixPage = nullptr;
  m_pPositionPage = nullptr;
  m_pSatellitesPage = nullptr;
  m_pInfoPage = nullptr;
  m_pPlanningPage = nullptr;
  m_pAdvancedPage = nullptr;
}

void CGPSStatusMainDlg::OnDestroy()
{
  DeletePages();
  CSensorStatusDlg::OnDestroy();
}

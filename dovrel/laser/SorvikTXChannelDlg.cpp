/*
 * Runs the dialog for one transmitter channel directly on the project's station list. Fill loads
 * the controls from the station on the channel, TransmitterChosen follows the operator's choice,
 * and Apply writes the controls back into the list. Resection and the benchmark check both go
 * through Apply first, so they work on what the screen shows. m_bUploadNeeded carries the need to
 * send the setup from Apply and Resected to the benchmark check, which calls Upload before it
 * measures. Since edits reach the list before OK, Cancel has to put the whole saved list back.
 */
#include "dovrel/laser/SorvikTXChannelDlg.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/laser/SorvikHeightCheckDlg.h"
#include "dovrel/laser/SorvikTXStationResectDlg.h"
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#include "dovrel/laser/SorvikTXSetupDlg.h"
#include "dovrel/laser/SorvikTxShared.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/QuantityUnits.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "project/QJ3File.h"
#include "zentha/Ellipsoid.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace {

// Marks a height or coordinate that has no value; it is compared exactly, so it must be assigned
// and never computed.
constexpr double kUnset = GEO_UNSET;
// The checks the operator is asked to make before a resection: at least three measurements
// about this far from the transmitter, and the receiver within this angle of it.
constexpr double kResectionDistance = 5.0;
// Six degrees in radians, about 0.1047, the unit handed to FormatBearing.
constexpr double kResectionAngle = 6.0 * 3.14159265358979323846 / 180.0;
constexpr UINT IDS_RESECTION_CHECKS = 15165;

CString Loaded(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

CString HorizontalDistance(double metres)
{
  wchar_t text[64] = {};
  CQuantityUnits::Instance()->FormatHDistance(metres, 3, text, 64);
  return text;
}

// Returns the item data of the selected entry, not its position in the list, and `none` when
// nothing is selected.
int SelectedData(CComboBox& combo, int none)
{
  const int item = combo.GetCurSel();
  return item == CB_ERR ? none : static_cast<int>(combo.GetItemData(item));
}

} // namespace

BEGIN_MESSAGE_MAP(CSorvikTXChannelDlg, VU21GenericDlg)
ON_BN_CLICKED(CSorvikTXChannelDlg::kOk, &CSorvikTXChannelDlg::OnOK)
ON_BN_CLICKED(CSorvikTXChannelDlg::kCancel, &CSorvikTXChannelDlg::OnCancel)
ON_BN_CLICKED(CSorvikTXChannelDlg::kResection, &CSorvikTXChannelDlg::OnResection)
ON_BN_CLICKED(CSorvikTXChannelDlg::kBenchmark, &CSorvikTXChannelDlg::OnBenchmarkCheck)
ON_CBN_SELENDOK(CSorvikTXChannelDlg::kTransmitter, &CSorvikTXChannelDlg::OnTransmitterChosen)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvikTXChannelDlg::CSorvikTXChannelDlg(CpzGPS* receiver, CSorvikTXSetupDlg* parent)
    : VU21GenericDlg(IDD, parent), m_pReceiver(receiver), m_pSetup(parent)
{
  // Until Fill finds a station or the operator types a height, the value stays unset, and OnOK
  // refuses it for a chosen transmitter.
  m_height.m_value = kUnset;
}

CSorvikTXChannelDlg::~CSorvikTXChannelDlg()
{
  delete m_pResection;
  delete m_pBenchmark;
}

std::vector<CSorvikTransmitterParams>& CSorvikTXChannelDlg::Stations()
{
  // Without a station list the callers get the member m_none, so they can hold a reference in any
  // case; as long as it is empty, their index checks against size() fail and nothing is read.
  std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations();
  return stations ? *stations : m_none;
}

void CSorvikTXChannelDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTransmitter, m_transmitter);
  DDX_Control(pDX, kControlPoint, m_controlPoint);
  DDX_Control(pDX, kMeasuredTo, m_measuredTo);
  DDX_Control(pDX, kType, m_type);
  DDX_VerticalDistanceControl(pDX, kHeight, m_height);
}

BOOL CSorvikTXChannelDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kTransmitterLabel, L"Transmitter");
  SetDlgItemText(kControlPointLabel, L"Control point");
  SetDlgItemText(kHeightLabel, L"TX height :");
  SetDlgItemText(kMeasuredToLabel, L"Measured to :");
  SetDlgItemText(kTypeLabel, L"Type:");
  CString channel;
  channel.Format(L"Channel (%d)", m_nChannel);
  SetDlgItemText(kTransmitterLabel, channel);
  SetOKCancelButtons(kOk, kCancel);
  m_pResection = sorvik_ui::TextButton(this, kResection, L"Resection...");
  m_pBenchmark = sorvik_ui::TextButton(this, kBenchmark, L"Benchmark check...");
  sorvik_ui::FillMeasuredToCombo(m_measuredTo);
  sorvik_ui::FillTypeCombo(m_type);
  // Nothing has been sent from this dialog yet, so the first benchmark check uploads even if no
  // control was touched.
  m_bUploadNeeded = true;
  Fill();
  return TRUE;
}

// Reloads the controls from the list, on opening and again after a resection.
void CSorvikTXChannelDlg::Fill()
{
  std::vector<CSorvikTransmitterParams>& stations = Stations();
  sorvik_ui::FillTransmitterCombo(m_transmitter, stations);
  m_nStationIndex = sorvik_ui::StationOnChannel(stations, m_nChannel);
  // Entry 0 stands for no transmitter, so station i sits at entry i + 1: station 2 selects entry
  // 3, and an index of -1 selects entry 0.
  m_transmitter.SetCurSel(m_nStationIndex + 1);
  // SetCurSel sends no notification, so the handler's work is called directly; it reads the
  // selection back and must follow the line above.
  TransmitterChosen();
  sorvik_ui::FillControlPointCombo(m_controlPoint);
  if (m_nStationIndex >= 0 && static_cast<std::size_t>(m_nStationIndex) < stations.size()) {
    const CSorvikTransmitterParams& station = stations[static_cast<std::size_t>(m_nStationIndex)];
    sorvik_ui::SelectControlPointAt(m_controlPoint, sorvik_ui::StationPosition(station));
    m_height.m_value = station.m_measuredHeight;
    m_measuredTo.SetCurSel(station.m_slantHeight ? 1 : 0);
    m_type.SetCurSel(static_cast<int>(station.m_type));
  }
  UpdateData(FALSE);
}

void CSorvikTXChannelDlg::OnTransmitterChosen()
{
  TransmitterChosen();
}

// Brings the controls and the list in line with the selected transmitter. The newly chosen station
// is not marked as set up here; that waits for Apply.
void CSorvikTXChannelDlg::TransmitterChosen()
{
  std::vector<CSorvikTransmitterParams>& stations = Stations();
  const int entry = m_transmitter.GetCurSel();
  // Undoes the offset of Fill: entry 3 is station 2, while entry 0 and an empty selection both
  // give -1.
  m_nStationIndex = entry == CB_ERR ? -1 : entry - 1;
  const bool chosen = m_nStationIndex >= 0 && static_cast<std::size_t>(m_nStationIndex) < stations.size();
  m_controlPoint.EnableWindow(entry > 0);
  for (UINT id :
       {kControlPointLabel, kMeasuredToLabel, kTypeLabel, kHeightLabel, kMeasuredTo, kType, kHeight})
    if (CWnd* item = GetDlgItem(static_cast<int>(id)))
      item->EnableWindow(chosen);
  for (VU21BitmapButton* b : {m_pResection, m_pBenchmark})
    if (b && b->GetSafeHwnd())
      b->ShowWindow(chosen ? SW_SHOW : SW_HIDE);

  // The station that held the channel in the list before this choice, which may differ from the
  // selected one.
  const int current = sorvik_ui::StationOnChannel(stations, m_nChannel);
  if (chosen) {
    // A transmitter already working on another channel brings its point and height along.
    const CSorvikTransmitterParams& station = stations[static_cast<std::size_t>(m_nStationIndex)];
    // If this dialog is for channel 2 and the chosen station works on channel 3, the pass for 3
    // copies its point, height and way of measuring into the controls. A station has a single
    // m_channel, so Apply then moves it to channel 2.
    for (int other = 1; other <= 4; ++other) {
      if (other == m_nChannel || sorvik_ui::StationOnChannel(stations, other) != m_nStationIndex)
        continue;
      // The calibration point's index doubles as the combo position, here and in Apply, so the
      // combo must list the points in calibration order. An index outside the combo leaves the
      // selection alone.
      const int point = sorvik_ui::CalibrationPointAt(sorvik_ui::StationPosition(station));
      if (point >= 0 && point < m_controlPoint.GetCount())
        m_controlPoint.SetCurSel(point);
      m_height.m_value = station.m_measuredHeight;
      m_measuredTo.SetCurSel(station.m_slantHeight ? 1 : 0);
    }
    UpdateData(FALSE);
  }
  // The displaced station is released at once, also when entry 0 was chosen, so that two stations
  // do not claim the channel; only Cancel brings it back.
  if (current >= 0 && current != m_nStationIndex)
    stations[static_cast<std::size_t>(current)].m_stationSetUp = 0;
}

// Works on a copy of the station and stores it in the last step, so a declined question leaves the
// list as it was. True does not always mean something was stored: with no transmitter chosen there
// is nothing to do, and OK may still close the dialog.
bool CSorvikTXChannelDlg::Apply()
{
  UpdateData(TRUE);
  if (m_nChannel > 4)
    return false;
  std::vector<CSorvikTransmitterParams>& stations = Stations();
  const int entry = m_transmitter.GetCurSel();
  if (entry <= 0 || static_cast<std::size_t>(entry - 1) >= stations.size())
    return true;
  const std::size_t index = static_cast<std::size_t>(entry - 1);
  CSorvikTransmitterParams station = stations[index];
  station.m_type =
      static_cast<sorvik_TransmitterType>(SelectedData(m_type, static_cast<int>(station.m_type)));
  // Item data 0 means a vertical height, anything else a slant height; an empty selection counts
  // as slant.
  const int measuredTo = SelectedData(m_measuredTo, 1) ? 1 : 0;
  const double height = m_height.m_value;
  if (measuredTo == 1) {
    // The shortest slant that can reach the mark is the hypotenuse of its height and its offset.
    // With 0.3 and 0.4 the limit is 0.5, so 0.45 asks the operator to confirm and 0.55 passes
    // without a question.
    const double slantMinimum = std::sqrt(station.MarkAboveBase() * station.MarkAboveBase() +
                                          station.MarkOffsetfromCenter() * station.MarkOffsetfromCenter());
    if (slantMinimum > height) {
      CString question;
      question.Format(L"Please confirm measured slant height of %s to mark? ",
                      static_cast<const wchar_t*>(HorizontalDistance(height)));
      if (sorvik_ui::Message(this, question, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return false;
    }
  }
  station.m_stationSetUp = 1;
  station.m_channel = m_nChannel;
  const int point = m_controlPoint.GetCurSel();
  // Without a selected control point the station keeps its stored position, height and way of
  // measuring.
  if (point != CB_ERR) {
    const geo_llh position = sorvik_ui::CalibrationPointPosition(point);
    // Only a real difference is written and raises the upload flag, so applying unchanged controls
    // again causes no new upload.
    if (!llh_equal(position, sorvik_ui::StationPosition(station)) || height != station.m_measuredHeight ||
        measuredTo != (station.m_slantHeight ? 1 : 0)) {
      m_bUploadNeeded = true;
      sorvik_ui::SetPosition(station, position);
      station.m_measuredHeight = height;
      station.m_slantHeight = measuredTo;
    }
  }
  stations[index] = station;
  return true;
}

// Checks the input before Apply touches the list. Having no transmitter is allowed, but a chosen
// one needs both a control point and a height. Nothing is sent to the receiver here.
void CSorvikTXChannelDlg::OnOK()
{
  UpdateData(TRUE);
  const int entry = m_transmitter.GetCurSel();
  if (entry > 0 && (m_controlPoint.GetCurSel() == CB_ERR || m_height.m_value == kUnset)) {
    sorvik_ui::Message(this, L"Null value not allowed", MB_ICONSTOP);
    return;
  }
  if (!sorvik_ui::SiteCalibrated()) {
    sorvik_ui::Message(this, L"Project has not been localized!", MB_ICONSTOP);
    return;
  }
  if (Apply())
    EndDialog(IDOK);
}

// Replaces the whole list, because choosing a transmitter may also have released a different
// station.
void CSorvikTXChannelDlg::OnCancel()
{
  if (CQJ3File* project = sorvik_ui::Project())
    project->SetSorvikStationData(m_savedStations);
  EndDialog(IDCANCEL);
}

bool CSorvikTXChannelDlg::Upload()
{
  if (!m_pReceiver)
    return false;
  // A simulated receiver needs no setup; this counts as success and leaves m_bUploadNeeded raised.
  if (m_pReceiver->Simulator())
    return true;
  if (!m_pReceiver->CommsConnected()) {
    m_pReceiver->OpenComms(true);
    CConnectingToSensorDlg* connecting = m_pReceiver->ConnectionDialog(L"", this);
    if (!connecting || connecting->DoModal() != IDOK) {
      // If the connection dialog ends without OK, only a choice of simulation lets the upload go
      // on; otherwise the link opened above is closed again.
      if (!connecting || !connecting->SimulationChosen()) {
        m_pReceiver->CloseComms();
        return false;
      }
    }
  }
  bool configured = false;
  bool restored = false;
  {
    // The inner block ends the wait cursor before any message box appears.
    VU21WaitCursor wait;
    restored =
        sorvik_ui::ConfigureReceiver(*m_pReceiver, m_pSetup && m_pSetup->m_bUploadTransmitters, configured);
  }
  if (!configured) {
    sorvik_ui::Message(this, L"Failed to upload!", MB_ICONSTOP);
    return false;
  }
  if (m_pSetup) {
    // The setup dialog need not send the transmitters again, but its Cancel must now upload the
    // restored list, which m_bReceiverChanged tells it.
    m_pSetup->m_bUploadTransmitters = false;
    m_pSetup->m_bReceiverChanged = true;
  }
  m_bUploadNeeded = false;
  return restored;
}

// Stores the controls first, so that Resected can find the station by its channel afterwards.
// Cancelling a later step leaves that stored state in the list.
void CSorvikTXChannelDlg::OnResection()
{
  if (!sorvik_ui::SiteCalibrated()) {
    sorvik_ui::Message(this, L"Project has not been localized!", MB_ICONSTOP);
    return;
  }
  UpdateData(TRUE);
  // A zero slant height lies below the minimum in Apply and would raise its question, so zero is
  // taken as a vertical height.
  if (m_height.m_value == 0.0 && SelectedData(m_measuredTo, 1) == 1) {
    m_measuredTo.SetCurSel(0);
    UpdateData(FALSE);
  }
  if (!Apply())
    return;
  // The calibration point the resection builds: a new one, or the channel's earlier result.
  morvath_CalibrationPoint record{};
  CString name;
  // The name is the key by which a later resection finds its earlier point: channel 2 gives "TX-2
  // (Resected)". Changing the format would orphan points already stored.
  name.Format(L"TX-%i (Resected)", m_nChannel);
  // wcsncpy adds no terminator when the source fills all 32 characters, hence the explicit one
  // after it.
  std::wcsncpy(record.name, name, 32);
  record.name[32] = L'\0';
  record.wgs84 = {kUnset, kUnset, kUnset};
  record.local = record.alternate = record.projected = {kUnset, kUnset, kUnset};
  record.hResidual = record.vResidual = kUnset;
  record.flags = 0;
  jp_Calvoro::CStdTransform* calibration = CSiteParameters::Instance()->Localization();
  int earlier = -1;
  // An earlier result replaces the fresh record completely, flags included, and its index tells
  // Resected which point to replace or delete.
  for (int i = 0; calibration && i < calibration->NumberOfPoints(); ++i) {
    const morvath_CalibrationPoint* point = calibration->NthPoint(i);
    if (point && std::wcscmp(point->name, record.name) == 0) {
      record = *point;
      earlier = i;
      break;
    }
  }
  CString format = Loaded(IDS_RESECTION_CHECKS);
  wchar_t angle[64] = {};
  CQuantityUnits::Instance()->FormatBearing(kResectionAngle, angle, 64, 4);
  CString question;
  // The loaded text must take two string arguments, the distance first and then the angle.
  question.Format(format, static_cast<const wchar_t*>(HorizontalDistance(kResectionDistance)), angle);
  if (sorvik_ui::Message(this, question, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
    return;
  CSorvikTXStationResectDlg resection(&record, m_nChannel, m_pReceiver, this);
  if (resection.DoModal() != IDOK)
    return;
  Resected(record, earlier);
}

void CSorvikTXChannelDlg::Resected(morvath_CalibrationPoint& record, int earlier)
{
  std::vector<CSorvikTransmitterParams>& stations = Stations();
  const int index = sorvik_ui::StationOnChannel(stations, m_nChannel);
  const bool onChannel = index >= 0 && static_cast<std::size_t>(index) < stations.size();
  CSorvikTransmitterParams station = onChannel ? stations[static_cast<std::size_t>(index)] : CSorvikTransmitterParams{};
  // The receiver finds the optical centre; the station stands on the base below it.
  if (record.wgs84.height != kUnset)
    record.wgs84.height -= station.MarkAboveBase() + station.OpticalCenterAboveMark();
  jp_Calvoro::CStdTransform* calibration = CSiteParameters::Instance()->Localization();
  if (calibration && record.wgs84.lat != kUnset && record.wgs84.lon != kUnset && record.wgs84.height != kUnset) {
    CGeoPoint point;
    // The grid position comes from the lowered height, so this has to follow the subtraction
    // above.
    point.SetTransformation(*calibration);
    point.SetWGS84(record.wgs84);
    point.GetGrid(record.local);
  }
  const unsigned count = CSorvikTXStationResectDlg::CountInFlags(record.flags);
  morvath_Error error{};
  if (count < 3) {
    if (calibration && earlier >= 0)
      calibration->DeleteNthPoint(earlier, &error);
    station.m_stationSetUp = 0;
    station.m_positionFromResection = 0;
    station.m_resectionQuality = 0;
    station.m_measuredHeight = 0.0;
    station.m_slantHeight = 1;
    sorvik_ui::ClearPosition(station);
  } else {
    // Stays -1 when there is no site calibration; the station then takes the record's own WGS84
    // position.
    int at = earlier;
    if (calibration) {
      if (earlier >= 0) {
        calibration->SetNthPoint(earlier, &record, &error);
      } else {
        calibration->AddPoint(&record, &error);
        // Relies on AddPoint appending: with four points before, the new one has index 4.
        at = calibration->NumberOfPoints() - 1;
      }
    }
    // The record already lies at the base, so the height must be zero or it would count twice. An
    // optical centre at 101.50 with 0.20 and 0.10 subtracted puts the station at 101.20.
    station.m_measuredHeight = 0.0;
    // The station stands on the point where the site calibration puts it, so that the channel
    // finds its control point again.
    sorvik_ui::SetPosition(station, at >= 0 ? sorvik_ui::CalibrationPointPosition(at) : record.wgs84);
    station.m_stationSetUp = 1;
    station.m_positionFromResection = 1;
    station.m_resectionQuality = static_cast<std::int32_t>(count);
    station.m_slantHeight = 0;
  }
  if (onChannel)
    stations[static_cast<std::size_t>(index)] = station;
  // Raised by hand, because after Fill the controls match the station and Apply would see no
  // change.
  m_bUploadNeeded = true;
  // Must come before Apply, which would otherwise write the old point and height from the controls
  // over the result.
  Fill();
  Apply();
}

void CSorvikTXChannelDlg::OnBenchmarkCheck()
{
  if (!sorvik_ui::SiteCalibrated()) {
    sorvik_ui::Message(this, L"Project has not been localized!", MB_ICONSTOP);
    return;
  }
  if (m_controlPoint.GetCurSel() == CB_ERR) {
    sorvik_ui::Message(this, L"Transmitter needs a height and location first !", MB_ICONSTOP);
    return;
  }
  // Apply runs first because it may raise m_bUploadNeeded; a failed upload keeps the height check
  // from opening.
  if (Apply() && (!m_bUploadNeeded || Upload())) {
    CSorvikHeightCheckDlg check(sorvik_ui::Stations(), m_nChannel, m_pReceiver, this);
    check.DoModal();
  }
}

void CSorvikTXChannelDlg::OnDestroy()
{
  // The buttons go while the dialog's window still exists, and the null pointers make the
  // destructor's deletes harmless.
  delete m_pResection;
  m_pResection = nullptr;
  delete m_pBenchmark;
  m_pBenchmark = nullptr;
  VU21GenericDlg::OnDestroy();
}

/*
 * Runs a wizard that measures a transmitter's tilt on its four faces and sends the resulting
 * two-axis level adjustment to it. Launch copies the chosen station and builds four face pages and
 * a results page on shared storage: each face page writes its mean angle into one slot, and the
 * results page turns the slots into axes. On a face page Next configures the receiver, and
 * incoming positions then drive the measurement until it moves the wizard on by itself. While a
 * face is measured the project holds a one-station list, which is put back when the page loses
 * activation and again when Launch ends.
 */
#include "dovrel/laser/SorvikTXCalibrationWizard.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/laser/SorvikTXSetupDlg.h"
#include "dovrel/laser/SorvikTxShared.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/InputPanel.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/QuantityUnits.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "project/QJ3File.h"
#include "zentha/PlatformInfo.h"

#include <optional>


namespace {

// Marks an angle edit or a beam angle that holds no value. It is compared exactly, so store it
// unchanged and never compute with it; zero cannot serve, since it is a real reading of a level
// transmitter.
constexpr double kUnset = 2e-308;
constexpr int kUnsetInt = 0x7FFFFFFF;
// The results page is the page after the four faces.
constexpr int kResultsIndex = 4;
constexpr int kLastFaceIndex = 3;

const wchar_t* const kNoData = L"No pzGPS data ! Check transmitter/receiver !";
const wchar_t* const kOutOfRange = L"Angle must be within +/- 1\u00b0. Adjust receiver height !";
const wchar_t* const kSendFailed = L"Failed to send adjustments to pzGPS transmitter!";

struct FaceText {
  UINT picture;
  const wchar_t* instruction;
};
constexpr FaceText kFaces[4] = {
    {15075, L"Turn front face of pzGPS transmitter to receiver..."},
    {15077, L"Turn pzGPS transmitter 90\u00b0ccw, to point right face to receiver..."},
    {15074, L"Turn back face of pzGPS transmitter to receiver..."},
    {15076, L"Turn pzGPS transmitter 90\u00b0ccw, to point left face to receiver..."},
};

// The transmitter channel each face is measured on (the fourth face comes back to the first).
constexpr int kFaceChannel[4] = {1, 2, 3, 1};

// Clamps to the range of the face tables, so a bad face number picks the nearest entry instead of
// reading past the arrays: -1 gives 0 and 7 gives 3.
int FaceIndex(int face)
{
  return face < 0 ? 0 : face > kLastFaceIndex ? kLastFaceIndex : face;
}

// Calls `command` until it succeeds, at most `tries` times.
template <class Command> bool UntilDone(int tries, Command command)
{
  // Retries follow each other at once, without a pause. A `tries` of zero or less returns false
  // without calling the command.
  for (int i = 0; i < tries; ++i)
    if (command())
      return true;
  return false;
}

// An emptied angle edit counts as no tilt.
double Entered(const CVerticalAngleEdit& edit)
{
  return edit.m_value == kUnset ? 0.0 : edit.m_value;
}

// Sets the value even before the control has a window; the refresh is then left out, because there
// is nothing to redraw yet. Works for the angle and the integer edits alike.
template <class Edit, class Value> void ShowValue(Edit& edit, Value value)
{
  edit.m_value = value;
  if (edit.GetSafeHwnd())
    edit.Refresh();
}

} // namespace

namespace sorvik_wizard {

// Tells whether `port` is listed as a Bluetooth port for this handheld model. Zero pads the
// shorter rows and never matches, so port 0 gives false even for a listed model. For example model
// 9 with port 9 matches the third entry, while model 5 with port 8 finds its row but no port. An
// unlisted model gives false.
bool HandheldBluetoothPort(int model, int port)
{
  struct Ports {
    int model;
    int ports[3];
  };
  static constexpr Ports kPorts[] = {
      {5, {6, 7, 0}}, {6, {8, 9, 0}}, {7, {8, 9, 0}},  {8, {8, 9, 0}},
      {9, {7, 8, 9}}, {10, {8, 9, 0}}, {13, {4, 6, 0}}, {18, {8, 9, 0}},
  };
  for (const Ports& entry : kPorts)
    if (entry.model == model)
      for (int p : entry.ports)
        if (p != 0 && p == port)
          return true;
  return false;
}

// Called on each tick of the Bluetooth timer. The taskbar is shown for as long as ticks find the
// device window; once the passkey window is up it is activated and the polling ends, so later
// ticks do not activate it again. `window` must be the one that set the timer, since the timer is
// killed on it.
void WatchBluetoothWindows(CWnd& window)
{
  if (CSIP::IsBluetoothDeviceWindowVisible())
    CSIP::ShowTaskbar(true);
  if (CSIP::IsPasskeyWindowVisible()) {
    CSIP::Activate(0, 0, &window);
    window.KillTimer(kBluetoothTimer);
  }
}

} // namespace sorvik_wizard

// --- Face page ---

BEGIN_MESSAGE_MAP(CSorvikTXCalibrationDlg, CWizardPage)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_MESSAGE(PSM_NEW_POSITION_FAST, &CSorvikTXCalibrationDlg::OnNewPosition)
END_MESSAGE_MAP()

CSorvikTXCalibrationDlg::CSorvikTXCalibrationDlg(CpzGPS* receiver, CSorvikTXSetupDlg* setup)
    : CWizardPage(IDD, nullptr), m_pReceiver(receiver), m_pSetup(setup)
{
  m_angle.m_value = kUnset;
  m_timeToGo.m_value = kUnsetInt;
}

// Covers a page that goes while still attached; OnDestroy clears the flag, so the receiver is not
// asked to detach the same page twice.
CSorvikTXCalibrationDlg::~CSorvikTXCalibrationDlg()
{
  if (m_bAttached && m_pReceiver)
    m_pReceiver->Detach(this);
}

const wchar_t* CSorvikTXCalibrationDlg::Instruction(int face)
{
  return kFaces[FaceIndex(face)].instruction;
}

UINT CSorvikTXCalibrationDlg::Picture(int face)
{
  return kFaces[FaceIndex(face)].picture;
}

void CSorvikTXCalibrationDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_VerticalAngleControl(pDX, kAngle, m_angle);
  DDX_IntegerControl(pDX, kTimeToGo, m_timeToGo);
}

DWORD CSorvikTXCalibrationDlg::Now() const
{
  // The measurement is timed on the receiver's clock, the one its positions come on.
  return m_pReceiver ? m_pReceiver->Clock().TickCount() : CSensorClock::System().TickCount();
}

BOOL CSorvikTXCalibrationDlg::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  if (m_pSheet) {
    CString title;
    title.Format(L"Calibrate face %i", m_nFace + 1);
    m_pSheet->SetTitle(title);
  }
  SetDlgItemText(kAngleLabel, L"Angle :");
  SetDlgItemText(kTimeLabel, L"Time to go (secs) :");
  // The placeholder control gives the place of the picture. Its rectangle comes in screen
  // coordinates and is converted because OnPaint draws in client coordinates.
  if (CWnd* frame = GetDlgItem(kPicture)) {
    frame->GetWindowRect(&m_frame);
    ScreenToClient(&m_frame);
  }
  // If the bitmap fails to load, the size keeps its earlier value, and OnPaint draws nothing while
  // either dimension is zero.
  if (m_picture.LoadBitmap(Picture(m_nFace))) {
    BITMAP info{};
    m_picture.GetBitmap(&info);
    m_pictureSize = CSize(info.bmWidth, info.bmHeight);
  }
  SetDlgItemText(kInstruction, Instruction(m_nFace));
  if (m_pReceiver) {
    // From here the receiver reports to this page, whether or not a measurement runs;
    // OnNewPosition sorts that out by asking the measurement.
    m_pReceiver->Attach(this);
    m_bAttached = true;
  }
  return TRUE;
}

void CSorvikTXCalibrationDlg::ShowEmpty()
{
  ShowValue(m_angle, kUnset);
  ShowValue(m_timeToGo, kUnsetInt);
}

// Takes the copy of the station list that OnKillActive puts back, so it has to happen before a
// measurement can replace the list. Stopping the measurement and emptying the edits makes a face
// that is visited again start afresh, with Next needed to measure it.
BOOL CSorvikTXCalibrationDlg::OnSetActive()
{
  if (const std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations())
    m_savedStations = *stations;
  if (m_pSheet)
    m_pSheet->SetWizardButtons(m_nFace > 0 ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_NEXT);
  m_measurement.Stop();
  SetDlgItemText(kAngleLabel, L"Angle :");
  ShowEmpty();
  SetDlgItemText(kInstruction, Instruction(m_nFace));
  return CWizardPage::OnSetActive();
}

BOOL CSorvikTXCalibrationDlg::OnKillActive()
{
  // The station list a measurement put into the project lives only while its page is active.
  if (CQJ3File* project = sorvik_ui::Project())
    project->SetSorvikStationData(m_savedStations);
  return CWizardPage::OnKillActive();
}

// Moves the sheet itself and returns -1 so that the default page step does not follow as well. On
// the first face nothing moves.
LRESULT CSorvikTXCalibrationDlg::OnWizardBack()
{
  if (m_pSheet && m_nFace > 0)
    m_pSheet->SetActivePage(m_nFace - 1);
  return -1;
}

BOOL CSorvikTXCalibrationDlg::OnWizardFinish()
{
  return CWizardPage::OnWizardFinish();
}

// Puts the receiver on this face's channel and starts fast positioning. Needs a non-null
// m_pReceiver, which OnWizardNext has checked. Returns false without touching the receiver when
// there are no settings or no station, and otherwise when configuring or starting still fails
// after the allowed tries.
bool CSorvikTXCalibrationDlg::StartReceiver()
{
  CSorvikReceiverParams* own = m_pReceiverSettings ? m_pReceiverSettings : m_pReceiver->ReceiverParams();
  if (!own || !m_pStation)
    return false;
  // Settings and station are changed in copies, so the calibration channel does not get into the
  // receiver's own settings or the station that the wizard may store at the end.
  CSorvikReceiverParams settings(*own);
  const int channel = kFaceChannel[FaceIndex(m_nFace)];
  CSorvikTransmitterParams station(*m_pStation);
  if (m_pSetup)
    m_pSetup->m_bUploadTransmitters = true;
  settings.m_nTransmitter = static_cast<short>(channel);
  station.m_channel = channel;
  // The receiver hears only the transmitter being calibrated, on this face's channel.
  if (CQJ3File* project = sorvik_ui::Project())
    project->SetSorvikStationData({station});

  double first = 0.0, second = 0.0;
  sorvik_ui::StationGeoidSlopes(first, second);
  CpzGPS& receiver = *m_pReceiver;
  // The result is ignored on purpose of going on: a failed stop does not prevent the configuration
  // below from being tried.
  UntilDone(sorvik_wizard::kReceiverTries, [&] { return receiver.StopFastPositioning(); });
  // Set before the configuration is tried, so that even a failed or partial attempt makes Launch
  // ask the setup dialog to send everything again.
  m_bConfiguredReceiver = true;
  // The transmitters go with the configuration (the setup's upload flag, raised above).
  if (!UntilDone(sorvik_wizard::kReceiverTries,
                 [&] { return receiver.SetSorvikRover(&settings, second, first, true, false); }))
    return false;
  return UntilDone(sorvik_wizard::kReceiverTries, [&] { return receiver.StartFastPositioning(); });
}

// Starts the measurement of this face instead of turning the page. A press during a running
// measurement, or without a receiver, does nothing.
LRESULT CSorvikTXCalibrationDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (m_measurement.Measuring() || !m_pReceiver)
    return -1;
  // An unconnected receiver is opened first, unless it is simulated. If the connection dialog does
  // not end with OK the port is closed again, and the method goes on just when the user chose
  // simulation there.
  if (!m_pReceiver->CommsConnected() && !m_pReceiver->Simulator()) {
    m_pReceiver->OpenComms(true);
    CConnectingToSensorDlg* connecting = m_pReceiver->ConnectionDialog(L"", this);
    if (!connecting || connecting->DoModal() != IDOK) {
      m_pReceiver->CloseComms();
      if (!connecting || !connecting->SimulationChosen())
        return -1;
    }
  }
  bool started = false;
  {
    VU21WaitCursor wait;
    started = StartReceiver();
  }
  if (started)
    m_measurement.Start(Now());
  // Either way the page stays: a started measurement moves the wizard on when it is complete.
  return -1;
}

// Common end of a measurement that failed. The measurement is stopped before the message box
// opens, so positions that arrive while the box is up find it idle and cannot raise a second
// message.
void CSorvikTXCalibrationDlg::Stopped(const wchar_t* message)
{
  m_measurement.Stop();
  sorvik_ui::Message(this, message, MB_ICONSTOP);
  SetDlgItemText(kAngleLabel, L"Angle :");
  ShowEmpty();
}

// Feeds one beam angle to the measurement and acts on the outcome. A failure stops the
// measurement, an angle too high or too low just changes the label and leaves the last numbers
// standing, and completion turns the page.
LRESULT CSorvikTXCalibrationDlg::OnNewPosition(WPARAM, LPARAM)
{
  using Outcome = sorvik_level::FaceMeasurement::Outcome;
  // Positions also come in while nothing is measured. Rewriting the instruction here replaces the
  // "Measuring..." text left behind by a measurement that was stopped or cancelled.
  if (!m_measurement.Measuring()) {
    SetDlgItemText(kInstruction, Instruction(m_nFace));
    return 0;
  }
  const DWORD now = Now();
  const double angle = m_pReceiver ? m_pReceiver->BeamAngle() : kUnset;
  switch (m_measurement.Add(angle, now)) {
  case Outcome::NoData:
    Stopped(kNoData);
    return 0;
  case Outcome::OutOfRange:
    Stopped(kOutOfRange);
    return 0;
  case Outcome::TooHigh:
    SetDlgItemText(kAngleLabel, L"Angle (too high) :");
    return 0;
  case Outcome::TooLow:
    SetDlgItemText(kAngleLabel, L"Angle (too low) :");
    return 0;
  case Outcome::Complete:
    // Store the mean before turning the page: activating the results page after the last face
    // computes the axes from the four slots at once. From face index 3 the step leads to page 4,
    // the results page.
    if (m_pResult)
      *m_pResult = m_measurement.Mean();
    if (m_pSheet)
      m_pSheet->SetActivePage(m_nFace + 1);
    return 0;
  case Outcome::Measuring:
  case Outcome::Idle:
    break;
  }
  // A position without an angle can arrive while the measurement goes on. The stored mean then
  // stays as it was, and the angle edit is shown empty below.
  if (angle != kUnset) {
    SetDlgItemText(kAngleLabel, L"Angle :");
    if (m_pResult)
      *m_pResult = m_measurement.Mean();
  }
  ShowValue(m_angle, angle);
  ShowValue(m_timeToGo, m_measurement.SecondsLeft(now));
  m_angle.RedrawWindow();
  m_timeToGo.RedrawWindow();
  SetDlgItemText(kInstruction, L"Measuring...");
  return 0;
}

// During a measurement the first Cancel just ends that measurement and keeps the wizard open; a
// further one, with nothing running, closes it.
void CSorvikTXCalibrationDlg::OnCancel()
{
  if (!m_measurement.Measuring()) {
    CWizardPage::OnCancel();
    return;
  }
  m_measurement.Stop();
  ShowEmpty();
}

void CSorvikTXCalibrationDlg::OnPaint()
{
  // Must be constructed even when there is no picture: it validates the update region, and without
  // that Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_pictureSize.cx || !m_pictureSize.cy)
    return;
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(&m_picture);
  // Own size on a normal display, stretched into the frame on a high-resolution one.
  const bool highResolution = _checkForHighResolution() > 1.0;
  const int w = highResolution ? m_frame.Width() : m_pictureSize.cx;
  const int h = highResolution ? m_frame.Height() : m_pictureSize.cy;
  ::TransparentBlt(dc.m_hDC, m_frame.left, m_frame.top, w, h, memory.m_hDC, 0, 0, m_pictureSize.cx,
                   m_pictureSize.cy, RGB(0, 0, 255));
  // The page's bitmap has to leave the memory DC before the DC goes, since a bitmap still selected
  // into a DC cannot be deleted.
  memory.SelectObject(old);
}

void CSorvikTXCalibrationDlg::OnDestroy()
{
  if (m_bAttached && m_pReceiver)
    m_pReceiver->Detach(this);
  m_bAttached = false;
  CWizardPage::OnDestroy();
}

// --- Results page ---

BEGIN_MESSAGE_MAP(CSorvikCalibrationResultsDlg, CWizardPage)
ON_BN_CLICKED(CSorvikCalibrationResultsDlg::kReadCurrent, &CSorvikCalibrationResultsDlg::OnReadCurrent)
ON_BN_CLICKED(CSorvikCalibrationResultsDlg::kReadFactory, &CSorvikCalibrationResultsDlg::OnReadFactory)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvikCalibrationResultsDlg::CSorvikCalibrationResultsDlg()
    : CWizardPage(IDD, nullptr), m_nHandheldModel(_handheldVersion())
{
  m_axis1.m_value = m_axis2.m_value = kUnset;
}

// Deletes the buttons if the window never got as far as OnDestroy; that handler nulls both
// pointers, which makes these deletes harmless after it.
CSorvikCalibrationResultsDlg::~CSorvikCalibrationResultsDlg()
{
  delete m_pCurrent;
  delete m_pFactory;
}

void CSorvikCalibrationResultsDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_VerticalAngleControl(pDX, kAxis1, m_axis1);
  DDX_VerticalAngleControl(pDX, kAxis2, m_axis2);
}

// Computes both axes from the four face means, taking a face without a slot as 0. It overwrites
// the edits, so values typed or read from the transmitter are lost when the page is activated
// again.
void CSorvikCalibrationResultsDlg::ShowAxes()
{
  auto face = [this](int i) { return m_faces[static_cast<std::size_t>(i)] ? *m_faces[static_cast<std::size_t>(i)] : 0.0; };
  const sorvik_level::Axes axes = sorvik_level::AxesFromFaces(face(0), face(1), face(2), face(3));
  ShowValue(m_axis1, axes.axis1);
  ShowValue(m_axis2, axes.axis2);
}

BOOL CSorvikCalibrationResultsDlg::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  SetDlgItemText(kHeading, L"Adjustments :");
  SetDlgItemText(kAxis1Label, L"Axis (1) :");
  SetDlgItemText(kAxis2Label, L"Axis (2) :");
  m_pCurrent = sorvik_ui::TextButton(this, kReadCurrent, L"Current");
  m_pFactory = sorvik_ui::TextButton(this, kReadFactory, L"Factory");
  ShowAxes();
  return TRUE;
}

BOOL CSorvikCalibrationResultsDlg::OnSetActive()
{
  ShowAxes();
  if (m_pSheet)
    m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return CWizardPage::OnSetActive();
}

LRESULT CSorvikCalibrationResultsDlg::OnWizardBack()
{
  if (m_pSheet)
    m_pSheet->SetActivePage(kLastFaceIndex);
  return -1;
}

bool CSorvikCalibrationResultsDlg::BluetoothPort(int port) const
{
  return sorvik_wizard::HandheldBluetoothPort(m_nHandheldModel, port);
}

// Reads the current or the factory adjustment into the wizard's station copy and shows it. Does
// nothing without a receiver or a station.
void CSorvikCalibrationResultsDlg::ReadAdjustment(bool factory)
{
  UpdateData(TRUE);
  if (!m_pReceiver || !m_pStation)
    return;
  bool read = false;
  {
    VU21WaitCursor wait;
    if (BluetoothPort(m_nPort))
      SetTimer(sorvik_wizard::kBluetoothTimer, sorvik_wizard::kBluetoothTimerMs, nullptr);
    read = sorvik_level::ReadAdjustment(*m_pReceiver, *m_pStation, m_nPort, factory, m_waits);
  }
  if (!read) {
    sorvik_ui::Message(this, kSendFailed, MB_ICONSTOP);
    return;
  }
  _successbeep();
  // The values read take the place of the measured axes in the edits. OnWizardFinish works from
  // the edits, so pressing Finish now judges and uploads these values.
  const double* adjustment = factory ? m_pStation->m_factoryLevelAdjustment : m_pStation->m_currentLevelAdjustment;
  ShowValue(m_axis1, adjustment[0]);
  ShowValue(m_axis2, adjustment[1]);
}

void CSorvikCalibrationResultsDlg::OnReadCurrent()
{
  ReadAdjustment(false);
}

void CSorvikCalibrationResultsDlg::OnReadFactory()
{
  ReadAdjustment(true);
}

// Returning TRUE ends the wizard, FALSE keeps the page open for another try. Angles within
// tolerance finish without contacting the transmitter; otherwise the user must confirm and the
// upload must succeed.
BOOL CSorvikCalibrationResultsDlg::OnWizardFinish()
{
  UpdateData(TRUE);
  // Taken from the edits rather than from the face means, so corrections typed by the user count.
  // The upload gets arc seconds, while the tolerance check works on the angles as entered.
  const int axis1 = sorvik_level::ArcSeconds(Entered(m_axis1));
  const int axis2 = sorvik_level::ArcSeconds(Entered(m_axis2));
  if (sorvik_level::WithinTolerance(Entered(m_axis1), Entered(m_axis2))) {
    sorvik_ui::Message(this, L"Transmitter is within tolerance and does not need adjustment ! Press OK to continue.",
                       MB_ICONINFORMATION);
    return TRUE;
  }
  if (sorvik_ui::Message(this, L"Connect to pzGPS transmitter then press OK to upload adjustment data.",
                         MB_OKCANCEL | MB_ICONWARNING) != IDOK)
    return FALSE;
  if (!m_pReceiver || !m_pStation) {
    sorvik_ui::Message(this, kSendFailed, MB_ICONSTOP);
    return FALSE;
  }
  bool sent = false;
  {
    // Held in an optional so that the wait cursor can be ended early, before the upload, when the
    // port is a Bluetooth one.
    std::optional<VU21WaitCursor> wait(std::in_place);
    // The transmitter takes the receiver's serial port.
    if (m_pReceiver->CommsConnected() && !m_pReceiver->Simulator())
      m_pReceiver->CloseComms();
    if (BluetoothPort(m_nPort)) {
      // The pairing windows the timer watches must stay usable.
      SetTimer(sorvik_wizard::kBluetoothTimer, sorvik_wizard::kBluetoothTimerMs, nullptr);
      wait.reset();
    }
    sent = sorvik_level::UploadAdjustment(*m_pReceiver, *m_pStation, axis1, axis2, m_waits);
  }
  if (!sent) {
    sorvik_ui::Message(this, kSendFailed, MB_ICONSTOP);
    return FALSE;
  }
  sorvik_ui::Message(this,
                     L"Adjustments sent to pzGPS transmitter successfully! Power on pzGPS transmitter in normal mode.",
                     MB_ICONINFORMATION);
  return TRUE;
}

void CSorvikCalibrationResultsDlg::OnTimer(UINT_PTR id)
{
  if (id != sorvik_wizard::kBluetoothTimer) {
    CWizardPage::OnTimer(id);
    return;
  }
  sorvik_wizard::WatchBluetoothWindows(*this);
}

void CSorvikCalibrationResultsDlg::OnDestroy()
{
  // The timer may still be running if no passkey window ever appeared, and killing one that is not
  // running does no harm.
  KillTimer(sorvik_wizard::kBluetoothTimer);
  delete m_pCurrent;
  m_pCurrent = nullptr;
  delete m_pFactory;
  m_pFactory = nullptr;
  CWizardPage::OnDestroy();
}

// --- Launcher ---

CSorvikTXCalibrationWizard::CSorvikTXCalibrationWizard(CpzGPS* receiver, CSorvikTXSetupDlg* setup, CWnd* parent)
    : m_pReceiver(receiver), m_pSetup(setup), m_pParent(parent)
{
}

CSorvikTXCalibrationWizard::~CSorvikTXCalibrationWizard() = default;

// Gives null for a face outside 0 to 3, and also before Launch has built the pages and after it
// has released them.
CSorvikTXCalibrationDlg* CSorvikTXCalibrationWizard::FacePage(int face) const
{
  return face >= 0 && face < 4 ? m_pFaces[static_cast<std::size_t>(face)].get() : nullptr;
}

// Runs the wizard modally for the station in `row`. False means it was not shown: no project, a
// bad row, a station without a position, or the question declined. True means it was shown, even
// if the user then cancelled.
bool CSorvikTXCalibrationWizard::Launch(int row, int port)
{
  CQJ3File* project = sorvik_ui::Project();
  std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations();
  if (!project || !stations || row < 0 || static_cast<std::size_t>(row) >= stations->size())
    return false;
  // Copied because the face pages replace the project's list while the wizard runs; both the
  // restore at the end and the calibrated station come from this copy.
  const std::vector<CSorvikTransmitterParams> savedStations = *stations;
  m_station = savedStations[static_cast<std::size_t>(row)];
  if (!sorvik_ui::HasPosition(m_station)) {
    sorvik_ui::Message(m_pParent, L"Transmitter needs a height and location first !", MB_ICONSTOP);
    return false;
  }
  CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t distance[66] = {};
  // The buffer is one character longer than the length passed and starts zeroed, so the text stays
  // terminated.
  units->FormatHDistance(units->HorizontalDistance() == 0 ? 30.0 : 30.48, 1, distance, 65);
  CString check;
  check.LoadString(15164);
  CString question;
  question.Format(check, distance);
  if (sorvik_ui::Message(m_pParent, question, MB_OKCANCEL) != IDOK)
    return false;

  m_pSheet = std::make_unique<CWizardSheet>();
  m_pSheet->Construct(L"", m_pParent);
  CSorvikReceiverParams* receiverSettings = m_pSetup ? m_pSetup->ReceiverSettings() : nullptr;
  for (int face = 0; face < 4; ++face) {
    auto page = std::make_unique<CSorvikTXCalibrationDlg>(m_pReceiver, m_pSetup);
    page->m_nFace = face;
    // The pages get pointers into this object: the result slots, the station copy and the sheet.
    // These must stay in place until the modal loop has ended.
    page->m_pResult = &m_faces[static_cast<std::size_t>(face)];
    page->m_pReceiverSettings = receiverSettings;
    page->m_pStation = &m_station;
    page->m_pSheet = m_pSheet.get();
    page->m_psp.dwFlags &= ~PSP_HASHELP;
    // The order of adding matters, because the pages navigate by index: faces at 0 to 3, then the
    // results page at 4. The sheet is handed a plain pointer, and ownership stays with m_pFaces.
    m_pSheet->AddPage(page.get());
    m_pFaces[static_cast<std::size_t>(face)] = std::move(page);
  }
  m_pResults = std::make_unique<CSorvikCalibrationResultsDlg>();
  for (int face = 0; face < 4; ++face)
    m_pResults->m_faces[static_cast<std::size_t>(face)] = &m_faces[static_cast<std::size_t>(face)];
  m_pResults->m_pReceiver = m_pReceiver;
  m_pResults->m_pUnits = units;
  m_pResults->m_pStation = &m_station;
  m_pResults->m_pSheet = m_pSheet.get();
  m_pResults->m_nPort = port;
  m_pResults->m_waits = m_waits;
  m_pResults->m_psp.dwFlags &= ~PSP_HASHELP;
  m_pSheet->AddPage(m_pResults.get());
  m_pSheet->SetWizardMode();
  m_pSheet->m_psh.dwFlags |= PSH_NOAPPLYNOW;
  m_pSheet->m_psh.dwFlags &= ~(PSH_HASHELP | PSH_WIZARDCONTEXTHELP);
  const bool finished = m_pSheet->DoModal() == ID_WIZFINISH;

  // A face that configured the receiver left it with the calibrated station alone on a
  // calibration channel: the setup dialog sends the whole setup again on OK, and the restored
  // one on Cancel.
  bool receiverConfigured = false;
  // One configured face is enough. The flags live in the pages, so they must be read before the
  // pages are released below.
  for (const auto& page : m_pFaces)
    receiverConfigured = receiverConfigured || page->m_bConfiguredReceiver;
  if (m_pSetup && (finished || receiverConfigured)) {
    m_pSetup->m_bUploadTransmitters = true;
    m_pSetup->m_bStationChanged = true;
    m_pSetup->m_bReceiverChanged = true;
  }
  // Whatever the pages put into the project goes. A finished wizard stores the station copy,
  // which holds what the results page read and the time of an upload; a cancelled one stores
  // nothing of it.
  std::vector<CSorvikTransmitterParams> restored = savedStations;
  if (finished)
    restored[static_cast<std::size_t>(row)] = m_station;
  project->SetSorvikStationData(restored);

  // The sheet goes first because it refers to the pages by plain pointers, and the pages are
  // released after it.
  m_pSheet.reset();
  m_pResults.reset();
  for (auto& page : m_pFaces)
    page.reset();
  return true;
}

/*
 * Shows the receiver's blade, body and frame readings on three diagnostic pages and keeps them
 * current. The shared base attaches the page to the receiver when the dialog opens, answers each
 * position message by fetching the records and handing them to the page's Refresh, and detaches on
 * destruction. A page's Fill only moves record values into edit members, apart from a few texts it
 * sets directly; the members reach the screen through UpdateData at start-up and through each
 * edit's own Refresh afterwards. A page opened without a connection skips its first fill and is
 * filled by later position messages.
 */
#include "dovrel/razoriv/RazorivDiagnosticsPages.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/Implement.h"
#include "morvath/StdTransform.h"
#include "pemrin/BitmapButton.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "project/SiteParameters.h"

#include <cstdio>

namespace {

constexpr double kUnset = 2e-308;

// String-table texts of the pages.
constexpr UINT IDS_ORVAN = 15269;
constexpr UINT IDS_ORVAN_BODY = 15270;
constexpr UINT IDS_GRAVENOR = 16109;
constexpr UINT IDS_GRAVENOR_BODY = 16110;
constexpr UINT IDS_YALBRIN_FRAME = 16152;
constexpr UINT IDS_DL_LOGGING = 15260;
constexpr UINT IDS_LOG_STARTED = 15481;
constexpr UINT IDS_LOGGING_FAILED = 15482;
constexpr UINT IDS_START = 15847;
constexpr UINT IDS_STOP = 15863;

// The system status texts as the system's service staff know them, spelling included.
constexpr const wchar_t* kSystemStatus[] = {
    L"System Booting (0)",
    L"Calibration (1)",
    L"Ready (2)",
    L"System Inaccurate (3)",
    L"Reset Required (4)",
    L"IMU Not Connected (5)",
    L"GPS Antenna Not Connected (6)",
    L"IMU and GPS Anetnna Not Connected (7)",
    L"KF Initializing (8)",
    L"Heading Initializing (9)",
    L"Low Precision (10)",
    L"Machine ECU Disconnected (11)",
    L"Blade Heading Initializing (12)",
    L"IMU Orientation Incorrect  (13)",
    L"??? (14)",
    L"IMU Bad Bahaviour (15)",
};

// The position in the table is the code, and the number in each text repeats it: code 4 gives
// "Fixed (4)". A text inserted in the middle would shift the meaning of those after it.
constexpr const wchar_t* kSolution[] = {
    L"No Solution (0)", L"Standalone (1)", L"CODE_DIFF (2)", L"Float (3)", L"Fixed (4)", L"FIXED_POS (5)",
};

// These codes come from the `First` member of the body record. The same member of the blade record
// holds a solution code, so the two tables are not interchangeable.
constexpr const wchar_t* kControllerStatus[] = {
    L"Controller OK (0)",
    L"Razoriv Bad (1)",
    L"Out of Working Window (2)",
    L"Out of Design (3)",
    L"In Valve Calibration Mode (4)",
};

// The table size is deduced from the array, so a longer table needs no change here. A code outside
// it gives null, which ShowText takes as "leave the control alone": with six solution texts, 5 is
// the last code that has one.
template <std::size_t N> const wchar_t* TextOf(const wchar_t* const (&table)[N], int code)
{
  return code >= 0 && static_cast<std::size_t>(code) < N ? table[code] : nullptr;
}

CString Loaded(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The fourth to sixth values of a blade or body record, as plain reals.
void ExchangeValues(CDataExchange* pDX, CRealEdit (&values)[3])
{
  DDX_RealControl(pDX, CRazorivDiagnosticsDlg::kValue4, values[0]);
  DDX_RealControl(pDX, CRazorivDiagnosticsDlg::kValue5, values[1]);
  DDX_RealControl(pDX, CRazorivDiagnosticsDlg::kValue6, values[2]);
}

// The first three entries of `Values` travel through SetShared instead, so the three edits here
// start at index 3.
void SetValues(CRealEdit (&edits)[3], const jgps_DozerNav& nav)
{
  for (int i = 0; i < 3; ++i)
    edits[i].m_value = nav.Values[3 + i];
}

} // namespace

// --- The shared base ---

BEGIN_MESSAGE_MAP(CRazorivPage, VU21TabDialog)
ON_MESSAGE(PSM_NEW_POSITION_FAST, &CRazorivPage::On10HzPositionUpdate)
ON_MESSAGE(PSM_GNSS_NO_POSITION, &CRazorivPage::On10HzPositionUpdate)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRazorivPage::CRazorivPage(UINT templateId, CGPS* receiver, VU21GenericDlg* parent)
    : VU21TabDialog(templateId, parent), m_pReceiver(receiver)
{
}

CRazorivPage::~CRazorivPage() = default;

const wchar_t* CRazorivPage::SystemStatusText(int code)
{
  return TextOf(kSystemStatus, code);
}
const wchar_t* CRazorivPage::SolutionText(int solution)
{
  return TextOf(kSolution, solution);
}
const wchar_t* CRazorivPage::ControllerStatusText(int status)
{
  return TextOf(kControllerStatus, status);
}

BOOL CRazorivPage::OnInitDialog()
{
  // The base class runs first so that the dialog is set up before StartUp works with its controls.
  // UpdateData(FALSE) has to come last, because it carries to the controls the values StartUp has
  // just put into the members.
  VU21TabDialog::OnInitDialog();
  if (m_pReceiver) {
    m_pReceiver->Attach(this);
    m_attached = true;
  }
  StartUp();
  UpdateData(FALSE);
  return TRUE;
}

LRESULT CRazorivPage::On10HzPositionUpdate(WPARAM, LPARAM)
{
  // The message parameters are not used; the records are fetched from the receiver each time. The
  // message for a lost position leads here too, so the pages go on updating without a fix. The
  // null test is needed because Records does not make one.
  if (m_pReceiver)
    Refresh(Records());
  return 0;
}

void CRazorivPage::OnDestroy()
{
  // Pairs with the Attach in OnInitDialog and runs while the window still exists. The flag ensures
  // that only a page that attached is detached, and only once.
  if (m_attached && m_pReceiver)
    m_pReceiver->Detach(this);
  m_attached = false;
  VU21TabDialog::OnDestroy();
}

void CRazorivPage::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_IntegerControl(pDX, kTimeTag, m_timeTag);
  DDX_GradeControl(pDX, kCross, m_cross);
  DDX_GradeControl(pDX, kMain, m_main);
  DDX_BearingControl(pDX, kHeading, m_heading);
  DDX_IntegerControl(pDX, kCount, m_count);
  DDX_IntegerControl(pDX, kFirmware, m_firmware);
  DDX_IntegerControl(pDX, kBoard, m_board);
}

// Changes members only. A caller must follow it with RefreshShared, or with UpdateData(FALSE) as
// OnInitDialog does, before anything appears on screen.
void CRazorivPage::SetShared(std::uint32_t timeTag, double cross, double main, double heading, int count)
{
  m_timeTag.m_value = static_cast<int>(timeTag);
  m_cross.m_value = cross;
  m_main.m_value = main;
  m_heading.m_value = heading;
  m_count.m_value = count;
}

// The firmware and board numbers are not in this list: the StartUp methods read them once and the
// UpdateData that follows shows them.
void CRazorivPage::RefreshShared()
{
  for (CQuantityEdit* edit :
       std::initializer_list<CQuantityEdit*>{&m_timeTag, &m_cross, &m_main, &m_heading, &m_count})
    edit->Refresh();
}

void CRazorivPage::ShowText(int id, const wchar_t* text)
{
  // Null means a code without a text; the control then keeps the last text it was given.
  if (text)
    SetDlgItemText(id, text);
}

bool CRazorivPage::Connected() const
{
  return m_pReceiver && m_pReceiver->CommsConnected();
}

// Needs a receiver. The callers see to that: On10HzPositionUpdate tests the pointer, and each
// StartUp returns early unless Connected() holds.
GPSBladeValues CRazorivPage::Records() const
{
  return m_pReceiver->BladeValues();
}

std::wstring CRazorivPage::NameFor(UINT mastless, UINT other) const
{
  // The mode is asked on each call, so the name returned follows the receiver's current mode.
  // Without a receiver the `other` text is used.
  const bool inMastless = m_pReceiver && m_pReceiver->MastlessMode();
  return Loaded(inMastless ? mastless : other).GetString();
}

// --- The Razoriv page ---

BEGIN_MESSAGE_MAP(CRazorivDiagnosticsDlg, CRazorivPage)
ON_BN_CLICKED(CRazorivDiagnosticsDlg::kLogging, &CRazorivDiagnosticsDlg::OnButtonLogging)
END_MESSAGE_MAP()

CRazorivDiagnosticsDlg::CRazorivDiagnosticsDlg(CGPS* receiver, VU21GenericDlg* parent)
    : CRazorivPage(IDD, receiver, parent)
{
}

CRazorivDiagnosticsDlg::~CRazorivDiagnosticsDlg() = default;

std::wstring CRazorivDiagnosticsDlg::TabName()
{
  return NameFor(IDS_GRAVENOR, IDS_ORVAN);
}

// Only stores the three numbers; they reach the edits at the next Fill, so the method can be
// called before the window exists.
void CRazorivDiagnosticsDlg::SetDesiredAPC(double a, double b, double c)
{
  m_desired[0] = a;
  m_desired[1] = b;
  m_desired[2] = c;
}

void CRazorivDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  CRazorivPage::DoDataExchange(pDX);
  DDX_HorizontalDistanceControl(pDX, kPositionX, m_position[0]);
  DDX_HorizontalDistanceControl(pDX, kPositionY, m_position[1]);
  DDX_HorizontalDistanceControl(pDX, kPositionZ, m_position[2]);
  ExchangeValues(pDX, m_values);
  DDX_BearingControl(pDX, kSiteRotation, m_siteRotation);
  DDX_HorizontalDistanceControl(pDX, kDesiredA, m_desiredA);
  DDX_HorizontalDistanceControl(pDX, kDesiredB, m_desiredB);
  DDX_VerticalDistanceControl(pDX, kDesiredC, m_desiredC);
  DDX_HorizontalDistanceControl(pDX, kMidNorth, m_midNorth);
  DDX_HorizontalDistanceControl(pDX, kMidEast, m_midEast);
  DDX_VerticalDistanceControl(pDX, kMidElevation, m_midElevation);
  DDX_BearingControl(pDX, kMachineHeading, m_machineHeading);
  DDX_BearingControl(pDX, kBladeAngle, m_bladeAngle);
}

void CRazorivDiagnosticsDlg::SetLoggingCaption(UINT id)
{
  // The button exists only once StartUp has created it, hence the double test of pointer and
  // window. The -1 colours are the value StartUp calls kDefault.
  if (m_pLogging && m_pLogging->GetSafeHwnd())
    m_pLogging->Update(Loaded(id), static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                       static_cast<COLORREF>(-1), nullptr, static_cast<COLORREF>(-1), TRUE);
}

void CRazorivDiagnosticsDlg::ShowLoggingState()
{
  // Running takes precedence over an earlier failure. When neither holds, the text is left alone,
  // so the one OnButtonLogging sets after a stop survives the regular refreshes.
  if (m_pReceiver && m_pReceiver->IsRazorivLogging())
    SetDlgItemText(kLoggingState, Loaded(IDS_LOG_STARTED));
  else if (m_bLoggingFailed)
    SetDlgItemText(kLoggingState, Loaded(IDS_LOGGING_FAILED));
}

void CRazorivDiagnosticsDlg::StartUp()
{
  constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
  // Created before the connection test, so the button is there on an unconnected page too. It
  // starts with the "start" caption and is switched below if the receiver is already logging, as
  // when the page is opened during a log.
  m_pLogging = std::make_unique<VU21BitmapButton>(this, kLogging, Loaded(IDS_START), kDefault, kDefault,
                                                  kDefault, nullptr, kDefault, 0, false);
  // SWP_NOMOVE and SWP_NOSIZE make the four zeros irrelevant: only the stacking order changes,
  // putting the button on top.
  if (m_pLogging->GetSafeHwnd())
    m_pLogging->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (m_pReceiver && m_pReceiver->IsRazorivLogging())
    SetLoggingCaption(IDS_STOP);
  ShowLoggingState();
  if (!Connected())
    return;
  const GPSBladeValues values = Records();
  Fill(values);
  m_firmware.m_value = m_pReceiver->GetIMUFirmwareVersion();
  m_board.m_value = m_pReceiver->GetIMUPCBVersion();
}

void CRazorivDiagnosticsDlg::Fill(const GPSBladeValues& values)
{
  const jgps_DozerNav& blade = values.Blade;
  SetShared(blade.TimeTag, blade.Values[0], blade.Values[1], blade.Values[2], values.DNCount);
  m_position[0].m_value = blade.Vector.x;
  m_position[1].m_value = blade.Vector.y;
  m_position[2].m_value = blade.Vector.z;
  SetValues(m_values, blade);
  ShowText(kSolution, SolutionText(blade.First));
  ShowText(kStatus, SystemStatusText(blade.Second));
  // The blade record carries no status word of its own: the word shown is the blade IMU's, as
  // the receiver's control status message last reported it.
  wchar_t word[8];
  // At least four upper-case hexadecimal digits, padded with zeros: a status of 31 shows as
  // "001F". The text goes straight to the control and needs no refresh afterwards.
  std::swprintf(word, 8, L"%04X", static_cast<unsigned>(values.IMUStatus));
  SetDlgItemText(kStatusWord, word);
  // Both the site and its localization may be absent; the edit then keeps the rotation it last
  // had.
  if (CSiteParameters* site = CSiteParameters::Instance())
    if (jp_Calvoro::CStdTransform* localization = site->Localization())
      m_siteRotation.m_value = localization->HorizontalRotation();
  m_desiredA.m_value = m_desired[0];
  m_desiredB.m_value = m_desired[1];
  m_desiredC.m_value = m_desired[2];
  // Without an implement neither the midpoint nor the machine heading is updated. With one whose
  // MidEdge fails, the midpoint keeps its old values but the heading is still set.
  if (m_pImplement) {
    CGeoPoint mid;
    if (m_pImplement->MidEdge(mid, false)) {
      geo_nee point{};
      mid.GetGrid(point);
      // The offset belongs to the coordinates before the transformation, so it must be added
      // first. Transform changes the point in place, and where it rotates, the same shift added
      // afterwards would point in another direction.
      if (!m_pImplement->IsBestFitElevationControl())
        point.east += m_pImplement->ElevControlOffsetFromMidPoint();
      m_pImplement->Trans().Transform(point);
      m_midNorth.m_value = point.north;
      m_midEast.m_value = point.east;
      m_midElevation.m_value = point.elev;
    }
    m_machineHeading.m_value = m_dMachineHeading;
  }
}

void CRazorivDiagnosticsDlg::Refresh(const GPSBladeValues& values)
{
  Fill(values);
  // Set here and not in Fill, so the blade angle first appears with a position message and not
  // when the page opens.
  m_bladeAngle.m_value = m_dBladeAngle;
  RefreshShared();
  // An edit that Fill changes must also be listed here or in RefreshShared; otherwise its member
  // changes while the screen keeps the old number.
  for (CQuantityEdit* edit : std::initializer_list<CQuantityEdit*>{
           &m_position[0], &m_position[1], &m_position[2], &m_values[0], &m_values[1], &m_values[2],
           &m_siteRotation, &m_desiredA, &m_desiredB, &m_desiredC, &m_midNorth, &m_midEast, &m_midElevation,
           &m_machineHeading, &m_bladeAngle})
    edit->Refresh();
  ShowLoggingState();
}

void CRazorivDiagnosticsDlg::OnButtonLogging()
{
  if (!m_pReceiver)
    return;
  // The receiver, not the page, is asked whether a log is running, so a click toggles the real
  // state even if logging began before this page was opened.
  if (m_pReceiver->IsRazorivLogging()) {
    m_pReceiver->StopRazorivLogging();
    SetLoggingCaption(IDS_START);
    SetDlgItemText(kLoggingState, Loaded(IDS_DL_LOGGING));
    // Without this reset, ShowLoggingState would bring back the text of an earlier failure at the
    // next update.
    m_bLoggingFailed = false;
    return;
  }
  m_bLoggingFailed = !m_pReceiver->StartRazorivLogging();
  // After a failure the button keeps its "start" caption, and the next click tries again. The flag
  // lets ShowLoggingState repeat the failure text on each refresh.
  if (m_bLoggingFailed) {
    SetDlgItemText(kLoggingState, Loaded(IDS_LOGGING_FAILED));
  } else {
    SetLoggingCaption(IDS_STOP);
    SetDlgItemText(kLoggingState, Loaded(IDS_LOG_STARTED));
  }
}

// --- The body page ---

CRazorivBodyDiagnosticsDlg::CRazorivBodyDiagnosticsDlg(CGPS* receiver, VU21GenericDlg* parent)
    : CRazorivPage(IDD, receiver, parent)
{
}

CRazorivBodyDiagnosticsDlg::~CRazorivBodyDiagnosticsDlg() = default;

std::wstring CRazorivBodyDiagnosticsDlg::TabName()
{
  return NameFor(IDS_GRAVENOR_BODY, IDS_ORVAN_BODY);
}

void CRazorivBodyDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  // The order must match `shown` in StartUp: both begin with the second output, so index 0 is
  // kVAVO2 and p2, and index 8 is kVAVO10 and p10.
  static constexpr int kVAVOIds[9] = {kVAVO2, kVAVO3, kVAVO4, kVAVO5, kVAVO6,
                                      kVAVO7, kVAVO8, kVAVO9, kVAVO10};
  CRazorivPage::DoDataExchange(pDX);
  DDX_HorizontalDistanceControl(pDX, kPositionX, m_positionX);
  DDX_HorizontalDistanceControl(pDX, kPositionY, m_positionY);
  DDX_VerticalDistanceControl(pDX, kPositionZ, m_positionZ);
  ExchangeValues(pDX, m_values);
  DDX_GradeControl(pDX, kValue7, m_value7);
  DDX_GradeControl(pDX, kValue8, m_value8);
  DDX_BearingControl(pDX, kValue9, m_value9);
  DDX_IntegerControl(pDX, kStatusByte, m_statusByte);
  DDX_IntegerControl(pDX, kVAVOResult, m_vavoResult);
  for (int i = 0; i < 9; ++i)
    DDX_IntegerControl(pDX, kVAVOIds[i], m_vavo[i]);
}

void CRazorivBodyDiagnosticsDlg::StartUp()
{
  if (!Connected())
    return;
  Fill(Records());
  m_firmware.m_value = m_pReceiver->GetBodyIMUFirmwareVersion();
  m_board.m_value = m_pReceiver->GetBodyIMUPCBVersion();
  // The hydraulics controller's outputs; the first is not shown.
  int p1 = 0, p2 = 0, p3 = 255, p4 = 255, p5 = 255, p7 = 0, p8 = 0, p9 = 0, p10 = 0;
  bool p6 = false;
  // The outputs are passed by name into initialised variables, so the edits get defined values
  // even where the call writes nothing. Whether it succeeded is shown beside them as 1 or 0.
  const bool result = m_pReceiver->GetVAVOData(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10);
  m_vavoResult.m_value = result ? 1 : 0;
  // Index i holds output i + 2, and the one boolean among them, p6, is shown as 1 or 0.
  const int shown[9] = {p2, p3, p4, p5, p6 ? 1 : 0, p7, p8, p9, p10};
  for (int i = 0; i < 9; ++i)
    m_vavo[i].m_value = shown[i];
}

void CRazorivBodyDiagnosticsDlg::Fill(const GPSBladeValues& values)
{
  const jgps_DozerNav& body = values.Body;
  // `DnCount` serves the body and frame pages, `DNCount` the blade page. They are separate members
  // whose names differ only in the case of one letter.
  SetShared(body.TimeTag, body.Values[0], body.Values[1], body.Values[2], values.DnCount);
  m_positionX.m_value = body.Vector.x;
  m_positionY.m_value = body.Vector.y;
  m_positionZ.m_value = body.Vector.z;
  SetValues(m_values, body);
  // The same three `Frame` values are the cross, main and heading figures of the frame page.
  m_value7.m_value = body.Frame[0];
  m_value8.m_value = body.Frame[1];
  m_value9.m_value = body.Frame[2];
  m_statusByte.m_value = body.Second;
  ShowText(kControllerStatus, ControllerStatusText(body.First));
}

void CRazorivBodyDiagnosticsDlg::Refresh(const GPSBladeValues& values)
{
  Fill(values);
  RefreshShared();
  // The hydraulics outputs and their result are left out because Fill does not set them: StartUp
  // reads them once, so they show the state at the time the page was opened.
  for (CQuantityEdit* edit : std::initializer_list<CQuantityEdit*>{
           &m_positionX, &m_positionY, &m_positionZ, &m_values[0], &m_values[1], &m_values[2], &m_value7,
           &m_value8, &m_value9, &m_statusByte})
    edit->Refresh();
}

// --- The frame page ---

CRazorivFrameDiagnosticsDlg::CRazorivFrameDiagnosticsDlg(CGPS* receiver, VU21GenericDlg* parent)
    : CRazorivPage(IDD, receiver, parent)
{
}

CRazorivFrameDiagnosticsDlg::~CRazorivFrameDiagnosticsDlg() = default;

std::wstring CRazorivFrameDiagnosticsDlg::TabName()
{
  // Unlike the other two pages, this one has a single name, whatever mode the receiver is in.
  return Loaded(IDS_YALBRIN_FRAME).GetString();
}

void CRazorivFrameDiagnosticsDlg::StartUp()
{
  if (!Connected())
    return;
  Fill(Records());
  m_firmware.m_value = m_pReceiver->GetFrameIMUFirmwareVersion();
  m_board.m_value = m_pReceiver->GetFrameIMUPCBVersion();
}

void CRazorivFrameDiagnosticsDlg::Fill(const GPSBladeValues& values)
{
  // The frame readings travel inside the body record, so the time tag and count shown are the
  // body's; only the three angles come from `Frame` instead of `Values`.
  const jgps_DozerNav& body = values.Body;
  SetShared(body.TimeTag, body.Frame[0], body.Frame[1], body.Frame[2], values.DnCount);
  // The frame IMU reports no status of its own: the system's is the blade record's.
  ShowText(kStatus, SystemStatusText(values.Blade.Second));
}

void CRazorivFrameDiagnosticsDlg::Refresh(const GPSBladeValues& values)
{
  Fill(values);
  // Enough on its own, since Fill sets only shared edits here and ShowText writes the status
  // directly to its control.
  RefreshShared();
}

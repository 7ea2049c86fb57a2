/*
 * Polls the simulator link and copies its last stored packets into edit controls. OnInitDialog
 * starts a timer, each of its messages ends in Tick, and Tick asks the link for a copy of the
 * surface data and then of the pose data. Raw bytes, texts and grids go straight to their windows,
 * while numbers and On/Off states are put in the controls first and reach the screen through
 * UpdateData(FALSE) and DoDataExchange. The controls have to be attached during OnInitDialog,
 * before the first Tick writes to them.
 */
#include "rigvane/dozers/CDOTSDiagnosticsDlg.h"

#include "platform/mfc/DataExchange.h"
#include "rigvane/dozers/DOTS.h"

namespace {

const wchar_t* OnOff(bool on)
{
  return on ? L"On" : L"Off";
}

} // namespace

// Without these entries the timer and destroy messages would not reach OnTimer and OnDestroy, and
// the page would stay as it looked when opened.
BEGIN_MESSAGE_MAP(CCDOTSDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCDOTSDiagnosticsDlg::CCDOTSDiagnosticsDlg(CDOTS* link, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_link(link)
{
}

CCDOTSDiagnosticsDlg::~CCDOTSDiagnosticsDlg() = default;

std::wstring CCDOTSDiagnosticsDlg::TabName()
{
  CString name;
  name.LoadString(kTabNameString);
  return name.GetString();
}

// The bytes 0x0A and 0xFF become "0A FF ", with the blank kept after the last byte too; no bytes
// give an empty text.
CString CCDOTSDiagnosticsDlg::HexText(const std::vector<unsigned char>& bytes)
{
  CString text;
  // Each byte adds exactly three characters, so one allocation holds the whole text: 112 bytes
  // need 336 characters.
  text.Preallocate(static_cast<int>(bytes.size() * 3));
  for (unsigned char b : bytes)
    text.AppendFormat(L"%02X ", static_cast<unsigned>(b));
  return text;
}

// The values 1.5 and -2 become "1.50000000 -2.00000000 ". All values follow each other on one
// line; the grid's rows are not marked.
CString CCDOTSDiagnosticsDlg::GridText(const std::vector<float>& values)
{
  CString text;
  for (float v : values)
    text.AppendFormat(L"%.8f ", static_cast<double>(v));
  return text;
}

// Runs for each UpdateData call. The first pass attaches the controls to their windows; later
// passes with FALSE show the values Tick has set. The kind of exchange must match the quantity,
// since it decides how a distance, an angle or a bearing is formatted.
void CCDOTSDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_IntegerControl(pDX, kSurfaceCount, m_surfaceCount);
  DDX_Control(pDX, kSurfaceRaw, m_surfaceRaw);
  DDX_Control(pDX, kText1, m_text1);
  DDX_Control(pDX, kText2, m_text2);
  DDX_IntegerControl(pDX, kSurfaceFlag, m_surfaceFlag);
  DDX_HorizontalDistanceControl(pDX, kValue1, m_value1);
  DDX_HorizontalDistanceControl(pDX, kValue2, m_value2);
  DDX_VerticalDistanceControl(pDX, kValue3, m_value3);
  DDX_VerticalAngleControl(pDX, kValue4, m_value4);
  DDX_VerticalAngleControl(pDX, kValue5, m_value5);
  DDX_VerticalAngleControl(pDX, kValue6, m_value6);
  DDX_IntegerControl(pDX, kDimension1, m_dimension1);
  DDX_IntegerControl(pDX, kDimension2, m_dimension2);
  DDX_HorizontalDistanceControl(pDX, kFurther1, m_further1);
  DDX_HorizontalDistanceControl(pDX, kFurther2, m_further2);
  DDX_Control(pDX, kGrid1, m_grid1);
  DDX_Control(pDX, kGrid2, m_grid2);
  DDX_IntegerControl(pDX, kPoseCount, m_poseCount);
  DDX_Control(pDX, kPoseRaw, m_poseRaw);
  DDX_HorizontalDistanceControl(pDX, kImplementEasting, m_implementEasting);
  DDX_HorizontalDistanceControl(pDX, kImplementNorthing, m_implementNorthing);
  DDX_VerticalDistanceControl(pDX, kImplementElevation, m_implementElevation);
  DDX_BearingControl(pDX, kImplementHeading, m_implementHeading);
  DDX_VerticalAngleControl(pDX, kImplementMainSlope, m_implementMainSlope);
  DDX_VerticalAngleControl(pDX, kImplementCrossSlope, m_implementCrossSlope);
  DDX_HorizontalDistanceControl(pDX, kBodyEasting, m_bodyEasting);
  DDX_HorizontalDistanceControl(pDX, kBodyNorthing, m_bodyNorthing);
  DDX_VerticalDistanceControl(pDX, kBodyElevation, m_bodyElevation);
  DDX_BearingControl(pDX, kBodyHeading, m_bodyHeading);
  DDX_VerticalAngleControl(pDX, kBodyMainSlope, m_bodyMainSlope);
  DDX_VerticalAngleControl(pDX, kBodyCrossSlope, m_bodyCrossSlope);
  DDX_DescriptionControl(pDX, kAuto, m_auto);
  DDX_DescriptionControl(pDX, kRaise, m_raise);
  DDX_DescriptionControl(pDX, kLower, m_lower);
}

BOOL CCDOTSDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // The packet already stored when the page opens does not have its grids formatted.
  m_lastShownCount = m_link ? m_link->Packet0x0001Count() : 0;
  // The first Tick comes one period later, from the message loop, when the controls are already
  // attached.
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  UpdateData(FALSE);
  return TRUE;
}

void CCDOTSDiagnosticsDlg::OnDestroy()
{
  // The timer is stopped while the window still exists, before the base class handles the message.
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CCDOTSDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Tick();
}

void CCDOTSDiagnosticsDlg::Tick()
{
  if (!m_link)
    return;
  // Until a first surface packet has arrived the surface controls are left untouched.
  if (m_link->Packet0x0001Count() > 0) {
    int count = 0;
    std::vector<unsigned char> raw;
    CString text1, text2;
    bool flag = false;
    float values[6] = {};
    unsigned long dimension1 = 0, dimension2 = 0;
    float further1 = 0.0f, further2 = 0.0f;
    std::vector<float> grid1, grid2;
    // One locked call returns the count together with the fields, so both belong to the same
    // packet even if another arrives after the test above. The link appends to the vectors, which
    // is why they start empty on each tick.
    m_link->Get0x0001Data(count, raw, text1, text2, flag, values[0], values[1], values[2], values[3],
                          values[4], values[5], dimension1, dimension2, further1, further2, grid1, grid2);
    m_surfaceRaw.SetWindowText(HexText(raw));
    m_text1.SetWindowText(text1);
    m_text2.SetWindowText(text2);
    m_surfaceCount.m_value = count;
    m_surfaceFlag.m_value = flag ? 1 : 0;
    m_value1.m_value = values[0];
    m_value2.m_value = values[1];
    m_value3.m_value = values[2];
    m_value4.m_value = values[3];
    m_value5.m_value = values[4];
    m_value6.m_value = values[5];
    m_dimension1.m_value = static_cast<int>(dimension1);
    m_dimension2.m_value = static_cast<int>(dimension2);
    m_further1.m_value = further1;
    m_further2.m_value = further2;
    // Formatting the grids is the costly part, so it is tied to a changed count. A cleared grid
    // alone leaves the count as it was, and the old text stays on the page.
    if (count != m_lastShownCount) {
      m_grid1.SetWindowText(GridText(grid1));
      m_grid2.SetWindowText(GridText(grid2));
      m_lastShownCount = count;
    }
  }

  int count = 0;
  std::vector<unsigned char> raw;
  // The order is that of the call below: implement easting, northing, elevation, heading, main
  // slope and cross slope in 0 to 5, and the same six for the body in 6 to 11.
  double pose[12] = {};
  bool autoOn = false, raise = false, lower = false;
  m_link->Get0x0003Data(count, raw, pose[0], pose[1], pose[2], pose[3], pose[4], pose[5], pose[6], pose[7],
                        pose[8], pose[9], pose[10], pose[11], autoOn, raise, lower);
  m_poseRaw.SetWindowText(HexText(raw));
  m_poseCount.m_value = count;
  m_implementEasting.m_value = pose[0];
  m_implementNorthing.m_value = pose[1];
  m_implementElevation.m_value = pose[2];
  m_implementHeading.m_value = pose[3];
  m_implementMainSlope.m_value = pose[4];
  m_implementCrossSlope.m_value = pose[5];
  m_bodyEasting.m_value = pose[6];
  m_bodyNorthing.m_value = pose[7];
  m_bodyElevation.m_value = pose[8];
  m_bodyHeading.m_value = pose[9];
  m_bodyMainSlope.m_value = pose[10];
  m_bodyCrossSlope.m_value = pose[11];
  m_auto.SetValue(OnOff(autoOn));
  m_raise.SetValue(OnOff(raise));
  m_lower.SetValue(OnOff(lower));
  // Shows everything set through m_value and SetValue above; the texts set by SetWindowText are
  // already on the screen.
  UpdateData(FALSE);
}

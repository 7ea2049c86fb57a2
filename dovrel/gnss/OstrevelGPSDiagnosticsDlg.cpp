/*
 * Shows a receiver's dual-antenna vector and attitude on a tab page. OnInitDialog fills the
 * labels, attaches the page to the receiver and reads the vector once. From then on each fast
 * position message reaches OnNewPosition, which refreshes the attitude fields alone.
 * DoDataExchange ties the edit members to their controls, and OnDestroy ends the attachment. The
 * page does not own the receiver, which therefore has to outlive the page's window.
 */
#include "dovrel/gnss/OstrevelGPSDiagnosticsDlg.h"

#include "dovrel/gnss/GPS.h"
#include "platform/mfc/DataExchange.h"
#include "zentha/Geodesy.h"

namespace {

constexpr UINT IDS_OSTREVEL = 15385;
constexpr UINT IDS_STATUS = 15856;
constexpr UINT IDS_SETTINGS = 15813;

// Label controls and the string each shows.
constexpr struct {
  int label;
  UINT text;
} kLabels[] = {
    {16121, 15386}, {16123, 15388}, {16122, 15387}, {16124, 15389}, {16125, 15390}, {16126, 15392},
    {16119, 15144}, {16120, 15145}, {16129, 15143}, {16036, 15218}, {16128, 16038}, {16127, 16037},
};

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

BEGIN_MESSAGE_MAP(COstrevelGPSDiagnosticsDlg, VU21TabDialog)
ON_MESSAGE(PSM_NEW_POSITION_FAST, &COstrevelGPSDiagnosticsDlg::OnNewPosition)
ON_WM_DESTROY()
END_MESSAGE_MAP()

COstrevelGPSDiagnosticsDlg::COstrevelGPSDiagnosticsDlg(CGPS* receiver, VU21GenericDlg* parent)
    : VU21TabDialog(kTemplate, parent), m_pReceiver(receiver)
{
}

COstrevelGPSDiagnosticsDlg::~COstrevelGPSDiagnosticsDlg() = default;

std::wstring COstrevelGPSDiagnosticsDlg::TabName()
{
  return Text(IDS_OSTREVEL).GetString();
}

void COstrevelGPSDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_BearingControl(pDX, 15585, m_vectorDirection);
  DDX_GradeControl(pDX, 15587, m_vectorGradient);
  DDX_HorizontalDistanceControl(pDX, 15586, m_vectorLength);
  DDX_HorizontalDistanceControl(pDX, 15588, m_vectorX);
  DDX_HorizontalDistanceControl(pDX, 15589, m_vectorY);
  DDX_VerticalDistanceControl(pDX, 15590, m_vectorZ);
  DDX_GradeControl(pDX, 15580, m_calculatedPitch);
  DDX_GradeControl(pDX, 15581, m_calculatedRoll);
  DDX_BearingControl(pDX, 15578, m_calculatedHeading);
  DDX_IntegerControl(pDX, 15579, m_iterations);
  DDX_GradeControl(pDX, 15583, m_rawPitch);
  DDX_BearingControl(pDX, 15582, m_rawHeading);
}

BOOL COstrevelGPSDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  for (const auto& entry : kLabels)
    SetDlgItemText(entry.label, Text(entry.text));
  SetDlgItemText(16292, Text(IDS_STATUS));
  SetDlgItemText(16274, Text(IDS_SETTINGS));
  // A null receiver is allowed and leaves just the labels. One that is not connected is attached
  // all the same, so the attitude starts to fill once it connects, while the vector, read nowhere
  // else, keeps its initial values.
  if (m_pReceiver) {
    m_pReceiver->Attach(this);
    if (m_pReceiver->CommsConnected()) {
      const geo_vector vector = m_pReceiver->GetDualAntennaVector();
      m_vectorDirection.m_value = geo_vector_direction(vector);
      m_vectorGradient.m_value = geo_vector_gradient(vector);
      m_vectorLength.m_value = geo_vector_len(vector);
      m_vectorX.m_value = vector.x;
      m_vectorY.m_value = vector.y;
      m_vectorZ.m_value = vector.z;
    }
  }
  // The base's initialisation ran before the vector was read, so the values have to be carried to
  // the controls now.
  UpdateData(FALSE);
  return TRUE;
}

LRESULT COstrevelGPSDiagnosticsDlg::OnNewPosition(WPARAM, LPARAM)
{
  if (!m_pReceiver || !m_pReceiver->CommsConnected())
    return 0;
  // The figures now held go in as starting values, so anything the receiver leaves untouched is
  // written back unchanged.
  double rawHeading = m_rawHeading.m_value;
  double rawPitch = m_rawPitch.m_value;
  double calcHeading = m_calculatedHeading.m_value;
  double calcPitch = m_calculatedPitch.m_value;
  double calcRoll = m_calculatedRoll.m_value;
  int iterations = m_iterations.Value();
  m_pReceiver->GetDualAntennaCalcs(rawHeading, rawPitch, calcHeading, calcPitch, calcRoll, iterations);
  m_rawHeading.m_value = rawHeading;
  m_rawPitch.m_value = rawPitch;
  m_calculatedHeading.m_value = calcHeading;
  m_calculatedPitch.m_value = calcPitch;
  m_calculatedRoll.m_value = calcRoll;
  m_iterations.SetValue(iterations);
  // The six edits are of three different classes, so the list has to name their common base type.
  // The vector's edits are left out because their values do not change after opening.
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{&m_calculatedPitch, &m_calculatedHeading, &m_calculatedRoll,
                                                          &m_rawPitch, &m_rawHeading, &m_iterations})
    edit->Refresh();
  return 0;
}

void COstrevelGPSDiagnosticsDlg::OnDestroy()
{
  // Detached while the window still exists and before the base's handling, so that the receiver
  // does not keep a page whose window is gone.
  if (m_pReceiver)
    m_pReceiver->Detach(this);
  VU21TabDialog::OnDestroy();
}

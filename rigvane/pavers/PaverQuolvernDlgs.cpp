/*
 * Runs two windows of one paver system: a setup page that edits four sonic sensor offsets, and a
 * diagnostics tab that polls live readings. The setup page copies the paver record into its edits
 * on activation and back into the machine file on leaving, with the same sign change both ways, so
 * a round trip keeps the stored values. Next is refused while an offset is still unset. The tab
 * has no file access; a timer drives it, and each tick fetches the readings of one side and passes
 * them through a compare-and-refresh step.
 */
#include "rigvane/pavers/PaverQuolvernDlgs.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLGuidanceRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/pavers/DualPaver.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <algorithm>
#include <climits>

namespace paver_quolvern {

constexpr const wchar_t* kLabelTexts[4] = {L"1: Ahead", L"2: Left", L"3: Ahead", L"4: Right"};
constexpr const wchar_t* kBehindTexts[2] = {L"1: Behind", L"3: Behind"};

// Negation is its own inverse, so this serves both loading and saving: 1.5 becomes -1.5 and then
// 1.5 again. The unset marker must pass unchanged, because -2e-308 no longer equals kUnset and the
// completeness check in OnWizardNext would take it for a real distance.
double Reversed(double value)
{
  return value == CQuolvernSonicDlg::kUnset ? value : -value;
}

} // namespace paver_quolvern

IMPLEMENT_DYNCREATE(CQuolvernSonicDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CQuolvernSonicDlg, CRigvanePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CQuolvernSonicDlg::CQuolvernSonicDlg() : CRigvanePage(IDD)
{
  for (CLengthEdit& edit : m_edits)
    edit.m_value = kUnset;
}

CQuolvernSonicDlg::~CQuolvernSonicDlg()
{
  ReleasePicture();
}

void CQuolvernSonicDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  // This order fixes the meaning of each index in m_edits: 0 and 2 are the along-track distances,
  // 1 and 3 the sideways ones. OnSetActive and OnKillActive use the same indices, so all three
  // must change together.
  const UINT ids[4] = {kLeftAhead, kLeftRight, kRightAhead, kRightRight};
  for (size_t i = 0; i < m_edits.size(); ++i)
    DDX_LengthControl(dx, static_cast<int>(ids[i]), m_edits[i]);
}

BOOL CQuolvernSonicDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  // Even indices are the along-track labels, so i = 2 takes kBehindTexts[1], "3: Behind". The
  // texts are set just once per window while AlongShown reads the flag at each call, so
  // m_distancesBehind has to be final before the window is made.
  for (size_t i = 0; i < kLabels.size(); ++i)
    SetDlgItemText(static_cast<int>(kLabels[i]), m_distancesBehind && i % 2 == 0 ? paver_quolvern::kBehindTexts[i / 2]
                                                                                 : paver_quolvern::kLabelTexts[i]);
  // The picture members are about to be filled again, so whatever an earlier window of this page
  // left in them is released first.
  ReleasePicture();
  SetupPagePicture(*this, static_cast<int>(kPictureFrame), static_cast<int>(m_pictureId), m_memDC, m_bitmap,
                   m_oldBitmap, m_pictureRect);
  gnss_page::SetSheetTitle(*this, m_titleId);
  return TRUE;
}

double CQuolvernSonicDlg::AlongShown(double value) const
{
  return m_distancesBehind ? paver_quolvern::Reversed(value) : value;
}

void CQuolvernSonicDlg::ReleasePicture()
{
  // Called from OnInitDialog, OnDestroy and the destructor, so it also runs when no picture is
  // loaded.
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
}

void CQuolvernSonicDlg::OnPaint()
{
  // The paint DC is made even without a picture: its constructor validates the update region, and
  // without that Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (m_bitmap.m_hObject)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

void CQuolvernSonicDlg::OnDestroy()
{
  ReleasePicture();
  CRigvanePage::OnDestroy();
}

BOOL CQuolvernSonicDlg::OnSetActive()
{
  // Without a machine file the edits show the defaults of a fresh record.
  XMLPaver paver;
  if (m_xml)
    m_xml->ExtractRecord(paver, 0);
  m_edits[0].m_value = AlongShown(paver.LeftSonicOffset.Ahead);
  m_edits[1].m_value = paver.LeftSonicOffset.Right;
  m_edits[2].m_value = AlongShown(paver.RightSonicOffset.Ahead);
  // The right sensor's sideways offset is stored with the opposite sign to the one shown: a stored
  // -2.5 is shown as 2.5. The left one is shown as stored.
  m_edits[3].m_value = paver_quolvern::Reversed(paver.RightSonicOffset.Right);
  if (m_hWnd)
    UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

// Overwrites just the arrow settings, the increment and the extents; the other fields, such as the
// deadband, keep what the caller's record holds. Units other than feet and inches take the last
// branch, where the extents span 0.06 / 0.002 = 30 increments.
void CQuolvernSonicDlg::SonicGradeIndicator(XMLGradeIndicator& record, int unit)
{
  record.SetPointArrowsLeftEnabled = true;
  record.SetPointArrowsRightEnabled = true;
  record.ArrowStyle = true;
  if (unit == length_Feet) {
    record.SetPointIncrement = 0.0003048;
    record.Extents = 0.006096;
  } else if (unit == length_Inches || unit == length_FeetInches) {
    record.SetPointIncrement = 0.000254000508001016;
    record.Extents = 0.05080010160020321;
  } else {
    record.SetPointIncrement = 0.002;
    record.Extents = 0.06;
  }
}

BOOL CQuolvernSonicDlg::OnKillActive()
{
  if (m_hWnd)
    UpdateData(TRUE);
  if (m_xml) {
    XMLPaver paver;
    // The record is read again before the four offsets are replaced, so that its other fields go
    // back to the file as they were.
    m_xml->ExtractRecord(paver, 0);
    paver.LeftSonicOffset.Ahead = AlongShown(m_edits[0].m_value);
    paver.LeftSonicOffset.Right = m_edits[1].m_value;
    paver.RightSonicOffset.Ahead = AlongShown(m_edits[2].m_value);
    paver.RightSonicOffset.Right = paver_quolvern::Reversed(m_edits[3].m_value);
    m_xml->ModifyRecord(paver, true);

    if (m_newMachine) {
      XMLGradeIndicator indicator;
      // These values go in before the extract, so what the file holds takes precedence over them.
      // SonicGradeIndicator runs after it, so its increment and extents take precedence over the
      // file.
      indicator.LeftLateralOffset = kUnset;
      indicator.RightLateralOffset = kUnset;
      indicator.Extents = 0.9144;
      indicator.Deadband = 0.06096;
      indicator.SetPointIncrement = 0.01524;
      indicator.SetPointSteeringIncrement = 0.01;
      m_xml->ExtractRecord(indicator, 0);
      SonicGradeIndicator(indicator, static_cast<int>(CQuantityUnits::Instance()->Length()));
      m_xml->ModifyRecord(indicator, true);
      XMLMachine parameters;
      if (m_xml->ExtractMachineParameters(parameters)) {
        // OR adds the sonic bit and keeps the other texts already switched on; leaving the page a
        // second time changes nothing more.
        parameters.PlanViewTextLeft |= kLeftSonicText;
        parameters.PlanViewTextRight |= kRightSonicText;
        m_xml->ModifyMachineParameters(parameters);
      }
    }
  }
  return CRigvanePage::OnKillActive();
}

LRESULT CQuolvernSonicDlg::OnWizardNext()
{
  if (m_hWnd)
    UpdateData(TRUE);
  // The exact comparison works because the marker is assigned and never calculated. A distance of
  // 0 counts as entered. Returning -1 keeps the wizard on this page.
  if (std::any_of(m_edits.begin(), m_edits.end(), [](const CLengthEdit& e) { return e.m_value == kUnset; })) {
    V21MessageBoxB(0, kIncomplete, MB_OK | MB_ICONERROR, this);
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

LRESULT CQuolvernSonicDlg::OnWizardBack()
{
  CRigvanePage::OnWizardBack();
  return 1;
}

// ======================================================================================
// Diagnostics tab
// ======================================================================================

BEGIN_MESSAGE_MAP(CQuolvernDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CQuolvernDiagnosticsDlg::CQuolvernDiagnosticsDlg(CDualPaver* paver, bool left, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent, parent), m_paver(paver), m_left(left)
{
  for (CVerticalDistanceEdit& edit : m_distances)
    edit.m_value = 0.0;
  m_separate.m_value = 0.0;
  m_firstCounter.m_value = 0;
  m_secondCounter.m_value = 0;
}

CQuolvernDiagnosticsDlg::~CQuolvernDiagnosticsDlg() = default;

UINT CQuolvernDiagnosticsDlg::DistanceControl(int index)
{
  // The control ids have a gap after index 31, so one base is not enough: 15425 + 32 would give
  // 15457, while distance 32 sits at 15467.
  return index < 32 ? kFirstDistance + static_cast<UINT>(index) : kLaterDistance + static_cast<UINT>(index - 32);
}

std::wstring CQuolvernDiagnosticsDlg::TabName()
{
  return m_left ? L"Quolvern(L)" : L"Quolvern(R)";
}

void CQuolvernDiagnosticsDlg::DoDataExchange(CDataExchange* dx)
{
  VU21TabDialog::DoDataExchange(dx);
  for (int i = 0; i < kDistances; ++i)
    DDX_VerticalDistanceControl(dx, static_cast<int>(DistanceControl(i)), m_distances[static_cast<size_t>(i)]);
  DDX_VerticalDistanceControl(dx, static_cast<int>(kSeparateDistance), m_separate);
  DDX_IntegerControl(dx, static_cast<int>(kFirstCounter), m_firstCounter);
  DDX_IntegerControl(dx, static_cast<int>(kSecondCounter), m_secondCounter);
}

BOOL CQuolvernDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // With no callback given, the timer arrives as WM_TIMER in OnTimer. It belongs to this window,
  // and OnDestroy stops it while the window still exists.
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  UpdateData(FALSE);
  return TRUE;
}

void CQuolvernDiagnosticsDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CQuolvernDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Tick();
}

template <class Edit, class Value> void CQuolvernDiagnosticsDlg::Show(Edit& edit, Value value)
{
  // The edits start at 0, so a first reading of 0 causes no refresh. A change from 0 to 1.25
  // causes one, and further ticks at 1.25 none. The value is stored and counted even when the edit
  // has no window.
  if (edit.m_value == value)
    return;
  edit.m_value = value;
  if (edit.GetSafeHwnd())
    edit.Refresh();
  ++m_refreshes;
}

void CQuolvernDiagnosticsDlg::Tick()
{
  if (!m_paver)
    return;
  // The locals are preset at each tick, so a reading the paver does not fill in shows as 0,
  // INT_MAX or unset rather than as the value of the previous tick.
  double values[kDistances] = {};
  int first = INT_MAX, second = INT_MAX;
  double separate = kUnsetDistance;
  m_paver->GetQuolvernDiagnosticsData(m_left, values, first, second, separate);
  for (int i = 0; i < kDistances; ++i)
    Show(m_distances[static_cast<size_t>(i)], values[i]);
  Show(m_separate, separate);
  Show(m_firstCounter, first);
  Show(m_secondCounter, second);
}

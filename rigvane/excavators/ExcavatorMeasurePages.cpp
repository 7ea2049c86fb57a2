/*
 * Lets the user view and edit measured excavator dimensions and position tolerances held in the
 * machine file. Pages copy values from a record into edit controls, and on saving read the record
 * again, replace their own fields and write it back, so the other fields survive. The two-offset
 * pages share one load, check and save path and differ only in which fields they show and store.
 * The dogbone page instead hangs on the wizard's events: activation loads, Next checks and leaving
 * saves. Its calibration dialog keeps the angle to itself.
 */
#include "rigvane/excavators/ExcavatorMeasurePages.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

#include <numbers>

namespace excavator_measure_pages {

namespace {

// Stands for a value that has not been entered. It is tested with ==, so it must pass through
// edits and records unchanged.
constexpr double kUnset = 2e-308;
constexpr UINT kIncompleteCaption = 13616, kIncomplete = 13651, kNullValue = 13713;
constexpr UINT kCalibrateText = 13202;
constexpr UINT kDifferenceLabel = 14434, kDiffText = 14031;

Poco::Logger& Log()
{
  return Poco::Logger::get("Rigvane.Excavator");
}

void Show(CWnd& page, UINT id, bool shown)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// Flips the sign but lets the unset mark through: negated, it would no longer equal kUnset, and
// the completeness check would take it for a real length.
double Negated(double value)
{
  return value == kUnset ? kUnset : -value;
}

// With no file or no record the caller gets a default-built record; only found tells that apart
// from one that was read.
XMLExcavator ReadExcavator(CXMLMachineFile* file, bool* found = nullptr)
{
  XMLExcavator excavator;
  const bool read = file && file->ExtractRecord(excavator);
  if (found)
    *found = read;
  return excavator;
}

// The total-station record the precisions page edits: the first named "Body", of any type.
XMLTotalStation BodyStation(CXMLMachineFile* file, bool* found)
{
  XMLTotalStation station;
  station.Name = L"Body";
  station.Type = L"";
  *found = file && file->ExtractRecord(station);
  // A failed search starts over from a fresh record that carries just the name, which SavePage can
  // then hand to CreateRecord.
  if (!*found) {
    station = XMLTotalStation();
    station.Name = L"Body";
  }
  return station;
}

} // namespace

} // namespace excavator_measure_pages

namespace excavator_pages {

// Fills only the edits' values; the caller has to run UpdateData(FALSE) to bring them to the
// screen. StoreDogbone relies on the same order.
void ShowDogbone(const XMLExcavator& excavator, std::array<CLengthEdit, 4>& lengths,
                 CSignedAngleDegreesEdit& difference)
{
  const double values[] = {excavator.DogboneLen1, excavator.DogboneLen2, excavator.DogboneLen3,
                           excavator.DogboneLen4};
  for (std::size_t i = 0; i < lengths.size(); ++i)
    lengths[i].m_value = values[i];
  difference.m_value = excavator.DogboneA2;
}

void StoreDogbone(const std::array<CLengthEdit, 4>& lengths, const CSignedAngleDegreesEdit& difference,
                  XMLExcavator& excavator)
{
  excavator.DogboneLen1 = lengths[0].m_value;
  excavator.DogboneLen2 = lengths[1].m_value;
  excavator.DogboneLen3 = lengths[2].m_value;
  excavator.DogboneLen4 = lengths[3].m_value;
  excavator.DogboneA2 = difference.m_value;
}

} // namespace excavator_pages

using namespace excavator_measure_pages;

// ---- The two-offset pages ----

IMPLEMENT_DYNAMIC(CExcavatorTwoOffsetsPage, CRigvanePage)

CExcavatorTwoOffsetsPage::CExcavatorTwoOffsetsPage(int titleId, int bitmapId)
    : CRigvanePageBase(IDD, titleId, kPicture, bitmapId)
{
}

void CExcavatorTwoOffsetsPage::DoPageDataExchange(CDataExchange* dx)
{
  DDX_LengthControl(dx, kAhead, m_ahead);
  DDX_LengthControl(dx, kRight, m_right);
}

void CExcavatorTwoOffsetsPage::InitPage()
{
  // The leading :: picks the helper above; a bare Show would find the page's own method for the
  // record.
  for (UINT id : {kHiddenAhead, kHiddenRight, kStepLabels[2], kStepLabels[3]})
    ::Show(*this, id, false);
}

void CExcavatorTwoOffsetsPage::LoadPage()
{
  Show(ReadExcavator(m_xml));
}

// Also pulls the typed text into the edits, so the values it judges are the current ones.
bool CExcavatorTwoOffsetsPage::IsIncomplete()
{
  UpdateData(TRUE);
  return m_ahead.m_value == kUnset || m_right.m_value == kUnset;
}

// Stores what the last data exchange left in the edits. Reading the record anew keeps the fields
// that this page does not show.
void CExcavatorTwoOffsetsPage::SavePage()
{
  if (!m_xml)
    return;
  XMLExcavator excavator = ReadExcavator(m_xml);
  Store(excavator);
  // Modified, or created when the file has no excavator record yet.
  if (!m_xml->ModifyRecord(excavator, true))
    Log().error("A measurement page could not write the excavator record");
}

IMPLEMENT_DYNCREATE(CExcavatorIMUMounts, CExcavatorTwoOffsetsPage)

CExcavatorIMUMounts::CExcavatorIMUMounts() : CExcavatorTwoOffsetsPage(kTitle, kBitmap) {}

// The page shows the offsets with the opposite sign: a stored -0.35 appears as 0.35, and Store
// turns it back.
void CExcavatorIMUMounts::Show(const XMLExcavator& excavator)
{
  m_ahead.m_value = Negated(excavator.IMUOffsetAhead);
  m_right.m_value = Negated(excavator.IMUOffsetRight);
}

void CExcavatorIMUMounts::Store(XMLExcavator& excavator)
{
  excavator.IMUOffsetAhead = Negated(m_ahead.m_value);
  excavator.IMUOffsetRight = Negated(m_right.m_value);
}

IMPLEMENT_DYNCREATE(CExcavatorLPSAntennaOffsets, CExcavatorTwoOffsetsPage)

CExcavatorLPSAntennaOffsets::CExcavatorLPSAntennaOffsets() : CExcavatorTwoOffsetsPage(kTitle, kBitmap) {}

// The two values place the boom pivot relative to the centre of rotation, whatever the class name
// suggests. CExcavator::ResetReferencePoints builds the pivot from the same fields.
void CExcavatorLPSAntennaOffsets::Show(const XMLExcavator& excavator)
{
  m_ahead.m_value = excavator.BoomPivotAheadOfCenterOfRotation;
  m_right.m_value = excavator.BoomPivotRightOfCenterOfRotation;
}

void CExcavatorLPSAntennaOffsets::Store(XMLExcavator& excavator)
{
  excavator.BoomPivotAheadOfCenterOfRotation = m_ahead.m_value;
  excavator.BoomPivotRightOfCenterOfRotation = m_right.m_value;
}

// ---- The precisions page ----

IMPLEMENT_DYNCREATE(CExcavatorLPSPrecision, CRigvanePage)

CExcavatorLPSPrecision::CExcavatorLPSPrecision() : CRigvanePageBase(IDD, kTitle, -1, -1) {}

void CExcavatorLPSPrecision::DoPageDataExchange(CDataExchange* dx)
{
  DDX_LengthControl(dx, kHorizontal, m_horizontal);
  DDX_LengthControl(dx, kVertical, m_vertical);
}

void CExcavatorLPSPrecision::InitPage()
{
  gnss_page::SetLabels(*this, {{14596, 13641}, {14597, 13642}, {14304, 13742}});
  for (UINT id : {14598u, 14599u, 14305u})
    if (CWnd* label = GetDlgItem(static_cast<int>(id)))
      label->SetWindowText(L"");
  for (UINT id : {13953u, 13954u})
    ::Show(*this, id, false);
}

void CExcavatorLPSPrecision::LoadPage()
{
  bool found = false;
  const XMLTotalStation station = BodyStation(m_xml, &found);
  m_horizontal.m_value = station.MaxRovingHRMS;
  m_vertical.m_value = station.MaxRovingVRMS;
}

bool CExcavatorLPSPrecision::IsIncomplete()
{
  UpdateData(TRUE);
  return m_horizontal.m_value == kUnset || m_vertical.m_value == kUnset;
}

// A missing record is created first, with only its name set, and the precisions then go in through
// ModifyRecord. If creation fails, nothing more is written.
void CExcavatorLPSPrecision::SavePage()
{
  if (!m_xml)
    return;
  bool found = false;
  XMLTotalStation station = BodyStation(m_xml, &found);
  if (!found && !m_xml->CreateRecord(station)) {
    Log().error("The precisions page could not create the total-station record");
    return;
  }
  station.MaxRovingHRMS = m_horizontal.m_value;
  station.MaxRovingVRMS = m_vertical.m_value;
  if (!m_xml->ModifyRecord(station, false))
    Log().error("The precisions page could not write the total-station record");
}

// ---- The dogbone page ----

IMPLEMENT_DYNCREATE(CExcavatorDogboneDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CExcavatorDogboneDlg, CRigvanePage)
ON_BN_CLICKED(CExcavatorDogboneDlg::kCalibrate, &CExcavatorDogboneDlg::OnCalibrate)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorDogboneDlg::CExcavatorDogboneDlg() : CRigvanePage(IDD) {}

CExcavatorDogboneDlg::~CExcavatorDogboneDlg()
{
  delete m_calibrate;
}

void CExcavatorDogboneDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  for (std::size_t i = 0; i < m_lengths.size(); ++i)
    DDX_LengthControl(dx, static_cast<int>(kLengths[i]), m_lengths[i]);
  DDX_SignedDegreesControl(dx, kDifference, m_difference);
}

BOOL CExcavatorDogboneDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kDifferenceLabel, kDiffText}});
  m_picture.Load(*this);
  // Frees the button of an earlier initialisation before the pointer is overwritten; on the first
  // run it deletes null, which does nothing.
  delete m_calibrate;
  // The calibration's button stays hidden: what it measures is stored nowhere.
  m_calibrate = gnss_page::TextButton(this, kCalibrate, gnss_page::Text(kCalibrateText));
  ::Show(*this, kCalibrate, false);
  return TRUE;
}

// Reloads from the file at each activation, so edits that OnKillActive did not manage to store are
// replaced here.
BOOL CExcavatorDogboneDlg::OnSetActive()
{
  gnss_page::SetSheetTitle(*this, kTitle);
  excavator_pages::ShowDogbone(ReadExcavator(m_xml), m_lengths, m_difference);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

// Returning -1 keeps the wizard on this page. Only the four lengths are required; an unset angle
// difference passes, and CExcavator::DogboneCalibratedOK then reports a dogbone machine as not
// calibrated.
LRESULT CExcavatorDogboneDlg::OnWizardNext()
{
  UpdateData(TRUE);
  for (const CLengthEdit& length : m_lengths)
    if (length.m_value == kUnset) {
      V21MessageBoxB(kIncompleteCaption, kIncomplete, MB_ICONSTOP, this);
      return -1;
    }
  return CRigvanePage::OnWizardNext();
}

// Makes no completeness check of its own, so leaving the page other than by Next can store lengths
// that are still unset.
BOOL CExcavatorDogboneDlg::OnKillActive()
{
  UpdateData(TRUE);
  bool found = false;
  XMLExcavator excavator = ReadExcavator(m_xml, &found);
  // Only an existing record takes the values: this page makes none.
  if (found) {
    excavator_pages::StoreDogbone(m_lengths, m_difference, excavator);
    if (!m_xml->ModifyRecord(excavator, false))
      Log().error("The dogbone page could not write the excavator record");
  }
  return CRigvanePage::OnKillActive();
}

void CExcavatorDogboneDlg::Calibrate()
{
  CExcavatorDogboneCalDlg dialog(this);
  dialog.DoModal();
}

void CExcavatorDogboneDlg::OnCalibrate()
{
  Calibrate();
}

void CExcavatorDogboneDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CExcavatorDogboneDlg::OnDestroy()
{
  m_picture.Release();
  delete m_calibrate;
  // The destructor deletes this pointer too, so it must be null once the button is gone.
  m_calibrate = nullptr;
  CRigvanePage::OnDestroy();
}

// ---- The dogbone calibration ----

IMPLEMENT_DYNCREATE(CExcavatorDogboneCalDlg, VU21GenericDlg)

BEGIN_MESSAGE_MAP(CExcavatorDogboneCalDlg, VU21GenericDlg)
ON_BN_CLICKED(CExcavatorDogboneCalDlg::kOk, &CExcavatorDogboneCalDlg::OnOK)
ON_BN_CLICKED(CExcavatorDogboneCalDlg::kCancel, &CExcavatorDogboneCalDlg::OnCancel)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorDogboneCalDlg::CExcavatorDogboneCalDlg(CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_angle(std::numbers::pi / 2.0)
{
}

CExcavatorDogboneCalDlg::~CExcavatorDogboneCalDlg() = default;

void CExcavatorDogboneCalDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_SignedDegreesControl(dx, kAngle, m_angleEdit);
}

BOOL CExcavatorDogboneCalDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  CString title = gnss_page::Text(kTitle);
  SetTitle(kTitleBand, title);
  m_picture.Load(*this);
  SetOKCancelButtons(kOk, kCancel);
  m_angleEdit.m_value = m_angle;
  UpdateData(FALSE);
  return TRUE;
}

// On an unset angle the base-class OnOK is not reached, so the dialog stays open and m_angle keeps
// its value.
void CExcavatorDogboneCalDlg::OnOK()
{
  UpdateData(TRUE);
  if (m_angleEdit.m_value == kUnset) {
    V21MessageBoxB(kIncompleteCaption, kNullValue, MB_ICONSTOP, this);
    return;
  }
  m_angle = m_angleEdit.m_value;
  VU21GenericDlg::OnOK();
}

void CExcavatorDogboneCalDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CExcavatorDogboneCalDlg::OnDestroy()
{
  m_picture.Release();
  VU21GenericDlg::OnDestroy();
}

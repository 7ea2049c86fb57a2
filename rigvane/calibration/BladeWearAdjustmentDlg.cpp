/*
 * Lets the operator correct the worn-edge distance of up to two wear sets and carries the result
 * into the antenna offsets. OnInitDialog copies the sets out of the implement; typing and leaving
 * an edit both lead to CheckRows, which moves accepted values into those copies. The implement is
 * written in OnOK alone, after a last check of every row, so cancelling leaves it as it was. The
 * shown values tell the operator's changes from the dialog's own, and the updating flag keeps the
 * edit handlers quiet while the dialog works on the edits.
 */
#include "rigvane/calibration/BladeWearAdjustmentDlg.h"

#include "dovrel/implement/Implement.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "zentha/GeoTypes.h"

namespace bladewear {

constexpr UINT kTitleText = 14783;          // "Blade Measurement"
constexpr UINT kSlopeText = 13994;          // "Slope"
constexpr UINT kRightText = 14784;          // "Right (1)"
constexpr UINT kLeftText = 14412;           // "Left (2)"
constexpr UINT kInvalidMeasurement = 13533; // "Invalid Measurement"

} // namespace bladewear

using namespace bladewear;
using gnss_page::Text;

struct CBladeWearAdjustmentDlg::Private {
  CMachine* m_pMachine = nullptr;
  std::vector<CString> names;
  std::vector<Row> m_wearSets;
  CLengthEdit edits[kMaxRows];
  // What each edit was last given by the dialog: a change to another value is the operator's.
  double shown[kMaxRows] = {GEO_UNSET, GEO_UNSET};
  // Set while the dialog itself reads or writes the edits. Both edit handlers return at once while
  // it is set, so a check cannot start another one.
  bool updating = false;
  implcal::CCalibrationPicture picture;
};

BEGIN_MESSAGE_MAP(CBladeWearAdjustmentDlg, VU21GenericDlg)
  ON_BN_CLICKED(CBladeWearAdjustmentDlg::kOk, &CBladeWearAdjustmentDlg::OnOK)
  ON_BN_CLICKED(CBladeWearAdjustmentDlg::kCancel, &CBladeWearAdjustmentDlg::OnCancel)
  ON_EN_CHANGE(CBladeWearAdjustmentDlg::kEdits[0], &CBladeWearAdjustmentDlg::OnChangeMeasurement)
  ON_EN_CHANGE(CBladeWearAdjustmentDlg::kEdits[1], &CBladeWearAdjustmentDlg::OnChangeMeasurement)
  ON_EN_KILLFOCUS(CBladeWearAdjustmentDlg::kEdits[0], &CBladeWearAdjustmentDlg::OnMeasurementEntered)
  ON_EN_KILLFOCUS(CBladeWearAdjustmentDlg::kEdits[1], &CBladeWearAdjustmentDlg::OnMeasurementEntered)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CBladeWearAdjustmentDlg::CBladeWearAdjustmentDlg(CMachine* machine, CWnd* parent, int)
    : VU21GenericDlg(IDD, parent), m_p(std::make_unique<Private>())
{
  m_p->m_pMachine = machine;
}

CBladeWearAdjustmentDlg::~CBladeWearAdjustmentDlg() = default;

const std::vector<CBladeWearAdjustmentDlg::Row>& CBladeWearAdjustmentDlg::Rows() const { return m_p->m_wearSets; }

// The single-edge picture is for exactly one row; no rows at all gives the two-edge picture as
// well.
UINT CBladeWearAdjustmentDlg::PictureId() const { return m_p->m_wearSets.size() == 1 ? kOnePicture : kTwoPicture; }

void CBladeWearAdjustmentDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  const size_t rows = m_p->m_wearSets.size();
  for (size_t i = 0; i < kMaxRows; ++i) {
    DDX_LengthControl(dx, static_cast<int>(kEdits[i]), m_p->edits[i]);
    // Edits past the last row are still exchanged but hidden together with their labels. One row
    // is labelled as the slope; with two, row 0 is the right edge and row 1 the left.
    const bool shown = i < rows;
    if (!dx->m_bSaveAndValidate) {
      CString label;
      if (shown)
        label = Text(rows == 1 ? kSlopeText : (i == 0 ? kRightText : kLeftText));
      SetDlgItemText(static_cast<int>(kLabels[i]), label);
    }
    for (UINT id : {kLabels[i], kEdits[i]})
      if (CWnd* item = GetDlgItem(static_cast<int>(id)))
        item->ShowWindow(shown ? SW_SHOW : SW_HIDE);
  }
}

BOOL CBladeWearAdjustmentDlg::OnInitDialog()
{
  // Units and values are set before the base class initialises the dialog, so that a data exchange
  // finds them ready. GEO_UNSET marks an edit that has no row.
  for (CLengthEdit& edit : m_p->edits) {
    edit.SetUnits(CQuantityUnits::Instance());
    edit.SetPositiveOnly(true);
    edit.m_value = GEO_UNSET;
  }
  CImplement* implement = m_p->m_pMachine ? m_p->m_pMachine->Implement() : nullptr;
  if (implement) {
    m_p->names = implement->AdvancedWearDataNames();
    for (const CString& name : m_p->names) {
      // Only names that have data use up a row: if the first of three names has none, the second
      // and third are shown.
      if (m_p->m_wearSets.size() == kMaxRows)
        break;
      if (implement->AdvancedWearDataExists(name))
        m_p->m_wearSets.push_back({name, std::make_shared<CBladeWear>(implement->AdvancedWearData(name))});
    }
  }
  for (size_t i = 0; i < m_p->m_wearSets.size(); ++i) {
    const CBladeWear& wear = *m_p->m_wearSets[i].wear;
    // An unmeasured set (current distance 0) shows the new edge's distance as a starting point.
    // The same number goes into shown, so leaving it untouched does not turn it into a
    // measurement: the set's current distance stays 0.
    m_p->edits[i].m_value = wear.CurrentSlopeDistance() != 0 ? wear.CurrentSlopeDistance() : wear.InitialSlopeDistance();
    m_p->shown[i] = m_p->edits[i].m_value;
  }
  m_p->updating = true;
  VU21GenericDlg::OnInitDialog();
  CString title = Text(kTitleText);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  UpdateData(FALSE);
  m_p->updating = false;

  // The pictures come with the program's resource library; without one none is drawn.
  m_p->picture.Initialise(*this, kPictureFrame);
  m_p->picture.Load(PictureId());
  return TRUE;
}

bool CBladeWearAdjustmentDlg::CheckRows(bool typedToo)
{
  bool allTaken = true;
  m_p->updating = true;
  UpdateData(TRUE);
  // Read before any message box opens, since a box would take the focus from the edit.
  const HWND focus = ::GetFocus();
  for (size_t i = 0; i < m_p->m_wearSets.size(); ++i) {
    CLengthEdit& edit = m_p->edits[i];
    // A value still being typed is checked once it is entered (the edit loses the focus or OK).
    if (!typedToo && edit.m_hWnd && edit.m_hWnd == focus)
      continue;
    // An emptied field is no measurement: the row keeps its value.
    if (edit.m_value == GEO_UNSET || edit.m_value == m_p->shown[i])
      continue;
    CBladeWear& wear = *m_p->m_wearSets[i].wear;
    // The wear set does the range check and stays unchanged on failure. With a chord of 1.0 and a
    // sagitta of 0.1 the arc's diameter is 2.6, so 2.0 is taken and 3.0 rejected.
    if (wear.SetCurrentSlopeDistance(edit.m_value)) {
      m_p->shown[i] = edit.m_value;
      continue;
    }
    allTaken = false;
    // The updating flag is still set here, so the edit losing its focus to the box does not report
    // the same value twice.
    V21MessageBoxB(0, kInvalidMeasurement, MB_ICONERROR, this);
    // The rejected value is dropped: the edit shows the wear set's value again.
    edit.m_value = wear.CurrentSlopeDistance() != 0 ? wear.CurrentSlopeDistance() : wear.InitialSlopeDistance();
    // Shown has to follow the restored value, or the next check would take it for a new entry by
    // the operator.
    m_p->shown[i] = edit.m_value;
    edit.Refresh();
  }
  m_p->updating = false;
  return allTaken;
}

void CBladeWearAdjustmentDlg::OnChangeMeasurement()
{
  // Passes false so that half-typed numbers, such as the 1 of 1.25, are not judged while the edit
  // has the focus.
  if (!m_p->updating && m_hWnd)
    CheckRows(false);
}

void CBladeWearAdjustmentDlg::OnMeasurementEntered()
{
  if (!m_p->updating && m_hWnd)
    CheckRows(true);
}

void CBladeWearAdjustmentDlg::OnOK()
{
  // A measurement typed but not yet checked is checked now; a rejected one keeps the dialog open.
  if (!CheckRows(true))
    return;
  CImplement* implement = m_p->m_pMachine ? m_p->m_pMachine->Implement() : nullptr;
  if (implement) {
    // The whole offset list is read, changed and written back once; offsets whose name matches no
    // row return as they were.
    std::vector<XMLOffset3D> offsets;
    implement->GetAntennaOffsets(offsets);
    for (const Row& row : m_p->m_wearSets) {
      const CBladeWear& wear = *row.wear;
      implement->SetAdvanceWearData(row.name, wear.Values());
      for (XMLOffset3D& offset : offsets) {
        if (offset.Name != row.name)
          continue;
        // The edge lies below the bolts, so its vertical distance adds to the sensor's height: 2.0
        // above the bolts and 0.5 down to the edge give 2.5. The horizontal distance is
        // subtracted: 0.3 ahead less 0.2 gives 0.1. For an unmeasured set these are the new edge's
        // lengths.
        offset.Above = wear.Value(CBladeWear::kAbove) + wear.VerticalToEdge();
        offset.Ahead = wear.Value(CBladeWear::kAhead) - wear.HorizontalToEdge();
      }
    }
    implement->SetAntennaOffsets(offsets);
  }
  // Reached without an implement too; the dialog then closes with nothing stored.
  EndDialog(IDOK);
}

void CBladeWearAdjustmentDlg::OnCancel() { EndDialog(IDCANCEL); }

void CBladeWearAdjustmentDlg::OnPaint()
{
  CPaintDC dc(this);
  m_p->picture.Paint(dc);
}

void CBladeWearAdjustmentDlg::OnDestroy()
{
  m_p->picture.Release();
  VU21GenericDlg::OnDestroy();
}

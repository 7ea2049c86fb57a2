#include "rigvane/handover/LPSHandoverTSRuleDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/handover/HandoverSupport.h"

using namespace handover;

namespace {

// The edits keep their parsers protected; these name them for reading a typed text.
struct HorizontalParser : CHorizontalDistanceEdit {
  using CHorizontalDistanceEdit::FormatForEdit;
  using CHorizontalDistanceEdit::ParseDistance;
};
struct VerticalParser : CVerticalDistanceEdit {
  using CVerticalDistanceEdit::FormatForEdit;
  using CVerticalDistanceEdit::ParseVDistance;
};

CString TextOf(CWnd& edit)
{
  CString text;
  if (edit.m_hWnd)
    edit.GetWindowText(text);
  text.Trim();
  return text;
}

// Whether `text` is what a distance edit shows for `tolerance`: its display form, or the typing
// form it writes on taking the focus. The edit writes both itself (the display form also on
// leaving it, after reading its own text back), so such a text is no typing: it keeps the
// tolerance as it is, not the decimals it shows.
template <class Forms, class Edit>
bool ShowsAsGiven(Edit& edit, const CString& text, double tolerance, const wchar_t* display)
{
  const double held = edit.m_value;
  edit.m_value = tolerance;
  wchar_t form[CQuantityEdit::kFormSize] = {};
  CString typingForm = (edit.*(&Forms::FormatForEdit))(form, CQuantityEdit::kFormSize);
  edit.m_value = held;
  typingForm.Trim();
  CString shown = display;
  shown.Trim();
  return text == typingForm || text == shown;
}

} // namespace

BEGIN_MESSAGE_MAP(CLPSHandoverTSRuleDlg, VU21TabDialog)
ON_EN_CHANGE(CLPSHandoverTSRuleDlg::kHorizontal, &CLPSHandoverTSRuleDlg::OnHorizontalChange)
ON_EN_CHANGE(CLPSHandoverTSRuleDlg::kElevation, &CLPSHandoverTSRuleDlg::OnElevationChange)
ON_EN_CHANGE(CLPSHandoverTSRuleDlg::kPrismSeparation, &CLPSHandoverTSRuleDlg::OnPrismSeparationChange)
ON_CBN_SELCHANGE(CLPSHandoverTSRuleDlg::kMode, &CLPSHandoverTSRuleDlg::OnModeChange)
END_MESSAGE_MAP()

CLPSHandoverTSRuleDlg::CLPSHandoverTSRuleDlg(VU21GenericDlg* parent) : VU21TabDialog(IDD, parent, parent) {}

CLPSHandoverTSRuleDlg::~CLPSHandoverTSRuleDlg() = default;

void CLPSHandoverTSRuleDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  const UINT labels[] = {kElevationLabel, kHorizontalLabel, kModeLabel, kPrismSeparationLabel};
  for (size_t i = 0; i < m_labels.size(); ++i)
    DDX_Control(pDX, static_cast<int>(labels[i]), m_labels[i]);
  DDX_HorizontalDistanceControl(pDX, kHorizontal, m_horizontal);
  DDX_VerticalDistanceControl(pDX, kElevation, m_elevation);
  DDX_V21ComboControl(pDX, kMode, m_mode);
  DDX_HorizontalDistanceControl(pDX, kPrismSeparation, m_prismSeparation);
}

BOOL CLPSHandoverTSRuleDlg::OnInitDialog()
{
  m_showing = true;
  m_horizontal.m_value = m_horizontalTolerance;
  m_elevation.m_value = m_elevationTolerance;
  m_prismSeparation.m_value = m_prismSeparationTolerance;
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kElevationLabel, Text(text::kElevationTolerance));
  SetDlgItemText(kHorizontalLabel, Text(text::kHorizontalTolerance));
  SetDlgItemText(kModeLabel, Text(text::kHandoverElevation));
  SetDlgItemText(kPrismSeparationLabel, Text(text::kPrismSeparationTolerance));
  m_mode.ResetContent();
  m_mode.AddString(Text(text::kTransition), 0, 0);
  m_mode.AddString(Text(text::kHoldAndApply), 0, 0);
  m_mode.SetCurSel(m_transitionMode ? 0 : 1);
  m_showing = false;
  ShowValues();
  return TRUE;
}

void CLPSHandoverTSRuleDlg::ShowValues()
{
  m_showing = true;
  m_horizontal.m_value = m_horizontalTolerance;
  m_elevation.m_value = m_elevationTolerance;
  m_prismSeparation.m_value = m_prismSeparationTolerance;
  m_horizontal.Refresh();
  m_elevation.Refresh();
  m_prismSeparation.Refresh();
  m_showing = false;
}

double CLPSHandoverTSRuleDlg::Typed(CHorizontalDistanceEdit& edit, double tolerance)
{
  const CString text = TextOf(edit);
  if (text.IsEmpty())
    return kNoValue;
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  wchar_t display[CQuantityEdit::kTextLimit + 1] = {};
  units.FormatHDistance(tolerance, units.HDistPrecision(), display, -1);
  if (ShowsAsGiven<HorizontalParser>(edit, text, tolerance, display))
    return tolerance;
  return (edit.*(&HorizontalParser::ParseDistance))(text.GetString());
}

double CLPSHandoverTSRuleDlg::Typed(CVerticalDistanceEdit& edit, double tolerance)
{
  const CString text = TextOf(edit);
  if (text.IsEmpty())
    return kNoValue;
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  wchar_t display[CQuantityEdit::kTextLimit + 1] = {};
  units.FormatVDistance(tolerance, units.VDistPrecision(), display, -1);
  if (ShowsAsGiven<VerticalParser>(edit, text, tolerance, display))
    return tolerance;
  return (edit.*(&VerticalParser::ParseVDistance))(text.GetString());
}

// A tolerance takes the field's value as it is typed, so the side pages judge by it at the
// owner's next tick; a text the field shows for the tolerance keeps it.
void CLPSHandoverTSRuleDlg::OnHorizontalChange()
{
  if (!m_showing)
    m_horizontalTolerance = m_horizontal.m_value = Typed(m_horizontal, m_horizontalTolerance);
}

void CLPSHandoverTSRuleDlg::OnElevationChange()
{
  if (!m_showing)
    m_elevationTolerance = m_elevation.m_value = Typed(m_elevation, m_elevationTolerance);
}

void CLPSHandoverTSRuleDlg::OnPrismSeparationChange()
{
  if (!m_showing)
    m_prismSeparationTolerance = m_prismSeparation.m_value =
        Typed(m_prismSeparation, m_prismSeparationTolerance);
}

void CLPSHandoverTSRuleDlg::OnModeChange()
{
  m_transitionMode = m_mode.GetCurSel() == 0;
}

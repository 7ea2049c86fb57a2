#include "rigvane/calibration/BladeWearDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr UINT kTitleText = 13154; // "Blade Wear"
// Positions in m_values.
constexpr int kSlope = 2, kHorizontal = 3, kVertical = 4, kOffset = 5;
// The lengths that can only be positive: the second and the wear.
constexpr int kPositiveOnly[] = {1, 6};

bool HasMinus(CWnd& edit)
{
  if (!edit.GetSafeHwnd())
    return false;
  CString text;
  edit.GetWindowText(text);
  return text.Find(L'-') >= 0;
}

} // namespace

using gnss_page::Text;

BEGIN_MESSAGE_MAP(CBladeWearDlg, VU21GenericDlg)
  ON_BN_CLICKED(CBladeWearDlg::kOk, &CBladeWearDlg::OnOK)
  ON_BN_CLICKED(CBladeWearDlg::kCancel, &CBladeWearDlg::OnCancel)
  ON_EN_CHANGE(CBladeWearDlg::kEdits[0], &CBladeWearDlg::OnChangeValue)
  ON_EN_CHANGE(CBladeWearDlg::kEdits[1], &CBladeWearDlg::OnChangeValue)
  ON_EN_CHANGE(CBladeWearDlg::kEdits[2], &CBladeWearDlg::OnChangeValue)
  ON_EN_CHANGE(CBladeWearDlg::kEdits[3], &CBladeWearDlg::OnChangeValue)
  ON_EN_CHANGE(CBladeWearDlg::kEdits[4], &CBladeWearDlg::OnChangeValue)
  ON_EN_CHANGE(CBladeWearDlg::kEdits[5], &CBladeWearDlg::OnChangeValue)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CBladeWearDlg::CBladeWearDlg(double value, CString name, bool secondPicture, bool flag, CWnd* parent, int)
    : VU21GenericDlg(IDD, parent), m_value(value), m_name(std::move(name)), m_flag(flag),
      m_secondPicture(secondPicture), m_picture(std::make_unique<implcal::CCalibrationPicture>())
{
}

CBladeWearDlg::~CBladeWearDlg() = default;

void CBladeWearDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  for (int i = 0; i < kCount; ++i) {
    if (!dx->m_bSaveAndValidate)
      m_edits[i].m_value = m_values[i];
    DDX_LengthControl(dx, static_cast<int>(kEdits[i]), m_edits[i]);
    if (!dx->m_bSaveAndValidate)
      continue;
    // A negative length where only positive ones make sense is not taken, nor what is typed on
    // the way to one (a lone minus sign reads as 0).
    const bool positiveOnly = std::find(std::begin(kPositiveOnly), std::end(kPositiveOnly), i) != std::end(kPositiveOnly);
    if (positiveOnly && (std::signbit(m_edits[i].m_value) || HasMinus(m_edits[i])))
      continue;
    m_values[i] = m_edits[i].m_value;
  }
}

BOOL CBladeWearDlg::OnInitDialog()
{
  for (CLengthEdit& edit : m_edits)
    edit.SetUnits(CQuantityUnits::Instance());
  for (int i : kPositiveOnly)
    m_edits[i].SetPositiveOnly(true);
  m_updating = true;
  VU21GenericDlg::OnInitDialog();
  CString title = Text(kTitleText);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  for (UINT label : kLabels)
    SetDlgItemText(static_cast<int>(label), Text(label));
  UpdateData(FALSE);
  // An offset of 0 is entered by hand; otherwise it follows from the other three lengths.
  const bool offsetEntered = m_values[kOffset] == 0;
  m_edits[kOffset].SetReadOnly(!offsetEntered);
  for (int i : {kHorizontal, kSlope, kVertical})
    m_edits[i].SetReadOnly(offsetEntered);
  m_updating = false;

  // The pictures come with the program's resource library; without one none is drawn.
  m_picture->Initialise(*this, kPictureFrame);
  m_picture->Load(PictureId());
  return TRUE;
}

void CBladeWearDlg::OnChangeValue()
{
  if (m_updating || !m_hWnd)
    return;
  m_updating = true;
  UpdateData(TRUE);
  // Every value is shown again but the one being typed, whose text stays as typed.
  const HWND focus = ::GetFocus();
  for (int i = 0; i < kCount; ++i) {
    if (m_edits[i].m_hWnd && m_edits[i].m_hWnd == focus)
      continue;
    m_edits[i].m_value = m_values[i];
    m_edits[i].Refresh();
  }
  m_updating = false;
}

void CBladeWearDlg::OnOK() {}

void CBladeWearDlg::OnCancel()
{
  // The opener reads the values after the dialog: a value still being typed counts.
  m_updating = true;
  UpdateData(TRUE);
  m_updating = false;
  EndDialog(IDCANCEL);
}

void CBladeWearDlg::OnPaint()
{
  CPaintDC dc(this);
  m_picture->Paint(dc);
}

void CBladeWearDlg::OnDestroy()
{
  m_picture->Release();
  VU21GenericDlg::OnDestroy();
}

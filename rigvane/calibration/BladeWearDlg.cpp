#include "rigvane/calibration/BladeWearDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "zentha/DrawingHelpers.h"

namespace {

constexpr UINT kTitleText = 13154; // "Blade Wear"
constexpr COLORREF kTransparent = RGB(0, 0, 255);
// Positions in m_values.
constexpr int kSlope = 2, kHorizontal = 3, kVertical = 4, kOffset = 5;
// The lengths that can only be positive: the second and the wear.
constexpr int kPositiveOnly[] = {1, 6};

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
      m_secondPicture(secondPicture)
{
}

CBladeWearDlg::~CBladeWearDlg() { ReleasePicture(); }

void CBladeWearDlg::ReleasePicture()
{
  if (m_memDC.m_hDC) {
    if (m_previous)
      ::SelectObject(m_memDC.m_hDC, m_previous);
    m_memDC.DeleteDC();
  }
  m_previous = nullptr;
  if (m_picture.m_hObject)
    m_picture.DeleteObject();
  m_pictureLoaded = false;
}

void CBladeWearDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  for (int i = 0; i < kCount; ++i) {
    if (!dx->m_bSaveAndValidate)
      m_edits[i].m_value = m_values[i];
    DDX_LengthControl(dx, static_cast<int>(kEdits[i]), m_edits[i]);
    if (dx->m_bSaveAndValidate)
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

  if (CWnd* frame = GetDlgItem(static_cast<int>(kPictureFrame))) {
    frame->GetWindowRect(&m_pictureRect);
    ScreenToClient(&m_pictureRect);
  }
  CClientDC dc(this);
  // The pictures come with the program's resource library; without one none is drawn.
  if (m_memDC.CreateCompatibleDC(&dc) && m_picture.LoadBitmap(PictureId())) {
    m_previous = ::SelectObject(m_memDC.m_hDC, m_picture.m_hObject);
    m_pictureLoaded = true;
  }
  return TRUE;
}

void CBladeWearDlg::OnChangeValue()
{
  if (m_updating || !m_hWnd)
    return;
  m_updating = true;
  UpdateData(TRUE);
  UpdateData(FALSE);
  m_updating = false;
}

void CBladeWearDlg::OnOK() {}

void CBladeWearDlg::OnCancel() { EndDialog(IDCANCEL); }

void CBladeWearDlg::OnPaint()
{
  CPaintDC dc(this);
  if (!m_pictureLoaded)
    return;
  BITMAP info{};
  m_picture.GetBitmap(&info);
  _transparentblt(dc.GetSafeHdc(), m_pictureRect.left, m_pictureRect.top, info.bmWidth, info.bmHeight,
                  m_memDC.GetSafeHdc(), 0, 0, info.bmWidth, info.bmHeight, kTransparent);
}

void CBladeWearDlg::OnDestroy()
{
  ReleasePicture();
  VU21GenericDlg::OnDestroy();
}

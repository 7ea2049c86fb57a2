#include "rigvane/dozers/PitchingRodLengthDlg.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/RigvanePage.h"

namespace {

constexpr const wchar_t* kTextLabel = L"Please enter the Pitch Rod Length";
constexpr const wchar_t* kLengthLabelText = L"Pitch Rod Length:";
constexpr const wchar_t* kTitleText = L"Blade Pitch Rod Calibration";

} // namespace

BEGIN_MESSAGE_MAP(CPitchingRodLengthDlg, VU21GenericDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_BN_CLICKED(CPitchingRodLengthDlg::kOk, &CPitchingRodLengthDlg::OnOK)
ON_BN_CLICKED(CPitchingRodLengthDlg::kCancel, &CPitchingRodLengthDlg::OnCancel)
END_MESSAGE_MAP()

CPitchingRodLengthDlg::CPitchingRodLengthDlg(CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId)
{
}

CPitchingRodLengthDlg::~CPitchingRodLengthDlg()
{
  ReleasePicture();
}

double CPitchingRodLengthDlg::PresetLength(XMLVodozori& record, CGPS* gps)
{
  if (record.PitchingRodLength == kUnset && gps) {
    double length = kUnset;
    gps->GetVodozoriPitchingRodDefaultLength(length);
    record.PitchingRodLength = length;
  }
  return record.PitchingRodLength;
}

bool CPitchingRodLengthDlg::Apply(INT_PTR result, XMLVodozori& record, CGPS* gps,
                                  const std::function<bool()>& save) const
{
  if (result != IDOK)
    return false;
  record.PitchingRodLength = m_length;
  if (gps) {
    gps->SetVodozoriPitchingRodLength(m_length);
    if (save)
      save();
  }
  return true;
}

void CPitchingRodLengthDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_HorizontalDistanceControl(pDX, static_cast<int>(kLength), m_lengthEdit);
}

BOOL CPitchingRodLengthDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(static_cast<int>(kText), kTextLabel);
  SetDlgItemText(static_cast<int>(kLengthLabel), kLengthLabelText);
  SetOKCancelButtons(kOk, kCancel);
  CString title = kTitleText;
  SetTitle(kTitle, title);
  ReleasePicture();
  SetupPagePicture(*this, static_cast<int>(kPictureFrame), static_cast<int>(PictureId()), m_memDC, m_bitmap,
                   m_oldBitmap, m_pictureRect);
  m_lengthEdit.m_value = m_length;
  if (CWnd* ok = GetDlgItem(static_cast<int>(kOk)))
    ok->SetFocus();
  UpdateData(FALSE);
  return FALSE;
}

void CPitchingRodLengthDlg::OnOK()
{
  UpdateData(TRUE);
  if (m_lengthEdit.m_value == kUnset) {
    V21MessageBoxB(0, kNullValue, MB_OK | MB_ICONERROR, this);
    return;
  }
  m_length = m_lengthEdit.m_value;
  EndDialog(IDOK);
}

void CPitchingRodLengthDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CPitchingRodLengthDlg::OnPaint()
{
  CPaintDC dc(this);
  if (PictureLoaded())
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

void CPitchingRodLengthDlg::ReleasePicture()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
}

void CPitchingRodLengthDlg::OnDestroy()
{
  ReleasePicture();
  VU21GenericDlg::OnDestroy();
}

/*
 * Runs one modal entry form whose public members carry the values in and out. OnInitDialog copies
 * those members into the edit controls and loads the picture; OnOK reads the controls back, tests
 * them, and only then writes the members and closes. The memory DC and the bitmap are shared by
 * loading, painting and releasing, so OnPaint has a picture to draw only between SetupPagePicture
 * and ReleasePicture.
 */
#include "rigvane/curbers/CurberMoldDimensionsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/RigvanePage.h"

BEGIN_MESSAGE_MAP(CCurberMoldDimensionsDlg, VU21GenericDlg)
ON_BN_CLICKED(CCurberMoldDimensionsDlg::kOk, &CCurberMoldDimensionsDlg::OnOK)
ON_BN_CLICKED(CCurberMoldDimensionsDlg::kCancel, &CCurberMoldDimensionsDlg::OnCancel)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCurberMoldDimensionsDlg::CCurberMoldDimensionsDlg(CWnd* parent) : VU21GenericDlg(IDD, parent) {}

CCurberMoldDimensionsDlg::~CCurberMoldDimensionsDlg()
{
  ReleasePicture();
}

void CCurberMoldDimensionsDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_LengthControl(dx, kLeft, m_leftEdit);
  DDX_LengthControl(dx, kAhead, m_aheadEdit);
  DDX_LengthControl(dx, kBelow, m_belowEdit);
  DDX_LengthControl(dx, kLength, m_lengthEdit);
  DDX_LengthControl(dx, kWidth, m_widthEdit);
  DDX_NameControl(dx, kName, m_nameEdit);
}

void CCurberMoldDimensionsDlg::ReleasePicture()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
}

BOOL CCurberMoldDimensionsDlg::OnInitDialog()
{
  // Units and values are in place before the base initialisation and the closing UpdateData(FALSE)
  // bring the edits to the screen.
  for (CLengthEdit* edit : {&m_leftEdit, &m_aheadEdit, &m_belowEdit, &m_lengthEdit, &m_widthEdit})
    edit->SetUnits(CQuantityUnits::Instance());
  m_aheadEdit.m_value = m_ahead;
  m_leftEdit.m_value = m_left;
  m_belowEdit.m_value = m_below;
  m_lengthEdit.m_value = m_length;
  m_widthEdit.m_value = m_width;
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(static_cast<int>(kNameLabel), L"Mold Name:");
  SetDlgItemText(static_cast<int>(kBelowLabel), L"Below (1)");
  SetDlgItemText(static_cast<int>(kLeftLabel), L"Left (2)");
  SetDlgItemText(static_cast<int>(kAheadLabel), L"Ahead (3)");
  SetDlgItemText(static_cast<int>(kLengthLabel), L"Length (4)");
  SetDlgItemText(static_cast<int>(kWidthLabel), L"Width :");
  m_nameEdit.SetValue(m_name);
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Mold Offsets";
  SetTitle(kTitle, title);
  // SetupPagePicture fills the same DC, bitmap and old-bitmap members again, so whatever they
  // still hold is let go first.
  ReleasePicture();
  SetupPagePicture(*this, static_cast<int>(kPicture), static_cast<int>(m_bitmapId), m_memDC, m_bitmap, m_oldBitmap,
                   m_pictureRect);
  UpdateData(FALSE);
  return TRUE;
}

void CCurberMoldDimensionsDlg::OnPaint()
{
  VU21GenericDlg::OnPaint();
  // A client DC draws on top of what the base class has just painted; drawing before the base call
  // could be painted over.
  CClientDC dc(this);
  PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

void CCurberMoldDimensionsDlg::OnOK()
{
  UpdateData(TRUE);
  // A null Value() becomes an empty string here, which the test below then refuses.
  const CString name = m_nameEdit.Value() ? CString(m_nameEdit.Value()) : CString();
  // GEO_UNSET marks an empty field, so a typed 0 counts as entered. The width is not tested and is
  // stored as GEO_UNSET when left empty.
  const bool incomplete = name.IsEmpty() || m_aheadEdit.m_value == GEO_UNSET || m_belowEdit.m_value == GEO_UNSET ||
                          m_leftEdit.m_value == GEO_UNSET || m_lengthEdit.m_value == GEO_UNSET;
  if (incomplete) {
    // Returning without EndDialog keeps the form open with its entries, and the members still hold
    // what the caller put there.
    V21MessageBox(L"", L"Measurement information is not complete !", MB_OK | MB_ICONERROR, this);
    return;
  }
  m_name = name;
  m_ahead = m_aheadEdit.m_value;
  m_left = m_leftEdit.m_value;
  m_below = m_belowEdit.m_value;
  m_length = m_lengthEdit.m_value;
  m_width = m_widthEdit.m_value;
  ReleasePicture();
  EndDialog(IDOK);
}

void CCurberMoldDimensionsDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CCurberMoldDimensionsDlg::OnDestroy()
{
  ReleasePicture();
  VU21GenericDlg::OnDestroy();
}

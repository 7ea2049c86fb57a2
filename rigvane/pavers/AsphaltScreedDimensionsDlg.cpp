/*
 * Moves one screed's values from the public members into the controls and back, and links the two
 * length edits while the operator types. OnInitDialog fills the controls, OnWidthUpdate halves a
 * changed width into the second edit, and OnOK checks the input before it writes to the members.
 * m_showing marks the moments when the code itself fills the edits, so that these updates are not
 * taken for typing.
 */
#include "rigvane/pavers/AsphaltScreedDimensionsDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace asphalt_screed_dimensions {
namespace {

// Stands for an empty dimension. The header writes the same literal as the default of its
// dimensions, so the two must stay equal. Comparing with == works because the value is assigned,
// not calculated; 0.0 counts as a real length.
constexpr double kUnset = 2e-308;

} // namespace
} // namespace asphalt_screed_dimensions

using namespace asphalt_screed_dimensions;

BEGIN_MESSAGE_MAP(CAsphaltScreedDimensionsDlg, VU21GenericDlg)
ON_BN_CLICKED(CAsphaltScreedDimensionsDlg::kOk, &CAsphaltScreedDimensionsDlg::OnOK)
ON_BN_CLICKED(CAsphaltScreedDimensionsDlg::kCancel, &CAsphaltScreedDimensionsDlg::OnCancel)
ON_EN_UPDATE(CAsphaltScreedDimensionsDlg::kWidth, &CAsphaltScreedDimensionsDlg::OnWidthUpdate)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAsphaltScreedDimensionsDlg::CAsphaltScreedDimensionsDlg(CWnd* owner, UINT centreControlId, CString title,
                                                         CString nameLabel, CString widthLabel,
                                                         CString secondLabel, int pictureId)
    : VU21GenericDlg(IDD, owner, centreControlId), m_title(title), m_nameLabel(nameLabel),
      m_widthLabel(widthLabel), m_secondLabel(secondLabel), m_pictureId(pictureId)
{
  DefaultTexts(m_title, m_nameLabel, m_widthLabel, m_secondLabel);
}

void CAsphaltScreedDimensionsDlg::DefaultTexts(CString& title, CString& nameLabel, CString& widthLabel,
                                               CString& secondLabel)
{
  // The title alone decides: with an empty one, labels that the caller did pass are overwritten
  // too, and with a title given an empty label stays empty.
  if (!title.IsEmpty())
    return;
  title = sensordlg::Text(14076);       // "Asphalt Paver Screeds"
  nameLabel = sensordlg::Text(13890);   // "Screed Name:"
  widthLabel = sensordlg::Text(14862);  // "Width"
  secondLabel = sensordlg::Text(13568); // "Left"
}

CAsphaltScreedDimensionsDlg::~CAsphaltScreedDimensionsDlg() = default;

void CAsphaltScreedDimensionsDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  // The name goes back into the member only on an accepted OK.
  if (!dx->m_bSaveAndValidate)
    SetDlgItemText(kName, m_name);
  DDX_LengthControl(dx, kWidth, m_widthEdit);
  DDX_HorizontalDistanceControl(dx, kSecond, m_secondEdit);
}

BOOL CAsphaltScreedDimensionsDlg::OnInitDialog()
{
  m_showing = true;
  // The units come before the base class call, whose data exchange already shows the lengths.
  m_widthEdit.SetUnits(CQuantityUnits::Instance());
  m_secondEdit.SetUnits(CQuantityUnits::Instance());
  m_widthEdit.m_value = m_widthSeen = m_dWidth;
  m_secondEdit.m_value = m_dSecond;
  VU21GenericDlg::OnInitDialog();

  SetDlgItemText(kNameLabel, m_nameLabel);
  SetDlgItemText(kSecondLabel, m_secondLabel);
  // The colon is added here because the screed list uses the same label, without it, as a column
  // heading.
  SetDlgItemText(kWidthLabel, m_widthLabel + L":");

  m_picture.Load(*this, MAKEINTRESOURCE(m_pictureId));
  if (CWnd* place = GetDlgItem(kPicture)) {
    CRect where;
    place->GetWindowRect(&where);
    // GetWindowRect gives screen coordinates, while OnPaint draws in client coordinates.
    ScreenToClient(&where);
    m_picturePos = where.TopLeft();
  }

  SetOKCancelButtons(kOk, kCancel);
  SetTitle(kTitle, m_title);
  UpdateData(FALSE);
  m_showing = false;
  return TRUE;
}

// A second dimension that holds a value follows a changed width at half of it. The edit's own
// display (the dialog filling it, the typing form on taking the focus) changes no width.
void CAsphaltScreedDimensionsDlg::OnWidthUpdate()
{
  if (m_showing || !m_widthEdit.GetSafeHwnd())
    return;
  CString text;
  m_widthEdit.GetWindowText(text);
  const double width = CQuantityUnits::Instance()->ParseLength(text.GetString());
  // Text that gives no length, or the width already seen, leaves the second dimension alone. Going
  // from 5.0 to 6.0 passes and sets it to 3.0.
  if (width == kUnset || width == m_widthSeen)
    return;
  m_widthSeen = width;
  if (m_secondEdit.m_value == kUnset || !m_secondEdit.GetSafeHwnd())
    return;
  m_secondEdit.m_value = width / 2;
  m_showing = true;
  m_secondEdit.Refresh();
  m_showing = false;
}

void CAsphaltScreedDimensionsDlg::OnOK()
{
  UpdateData(TRUE);
  CString name;
  GetDlgItemText(kName, name);
  if (m_widthEdit.m_value == kUnset || name.IsEmpty()) {
    V21MessageBox(L"", L"Measurement information is not complete !", MB_ICONSTOP, this);
    return;
  }
  m_name = name;
  // The width is stored first because the next line halves m_dWidth when the second edit is empty.
  m_dWidth = m_widthEdit.m_value;
  m_dSecond = m_secondEdit.m_value != kUnset ? m_secondEdit.m_value : m_dWidth / 2;
  EndDialog(IDOK);
}

void CAsphaltScreedDimensionsDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CAsphaltScreedDimensionsDlg::OnPaint()
{
  // CPaintDC also validates the update region; without it Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  m_picture.DrawTransparent(dc, m_picturePos, kTransparent);
}

void CAsphaltScreedDimensionsDlg::OnDestroy()
{
  m_picture.Release();
  VU21GenericDlg::OnDestroy();
}

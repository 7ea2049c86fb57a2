#include "project/EditRoadTemplateDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "project/DesignDialogIds.h"
#include "project/ProjectStrings.h"
#include "project/EditSurfaceProfileElementDlg.h"
#include "project/SiteParameters.h"

#include <cstring>

namespace {

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);

} // namespace

BEGIN_MESSAGE_MAP(CEditRoadTemplateDlg, VU21GenericDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_DESIGN_OK, &CEditRoadTemplateDlg::OnOK)
ON_BN_CLICKED(IDC_DESIGN_CANCEL, &CEditRoadTemplateDlg::OnCancel)
ON_BN_CLICKED(IDC_TEMPLATE_ADD, &CEditRoadTemplateDlg::OnAdd)
ON_BN_CLICKED(IDC_DESIGN_EDIT, &CEditRoadTemplateDlg::OnEdit)
ON_BN_CLICKED(IDC_DESIGN_DELETE, &CEditRoadTemplateDlg::OnDelete)
END_MESSAGE_MAP()

CEditRoadTemplateDlg::CEditRoadTemplateDlg(CGeoTemplate* pTemplate, CWnd* parent)
    : VU21GenericDlg(IDD_EDIT_ROAD_TEMPLATE, parent), m_pTemplate(pTemplate), m_original(*pTemplate)
{
  m_name.SetMaxLen(32);
}

CEditRoadTemplateDlg::~CEditRoadTemplateDlg()
{
  delete m_addButton;
  delete m_editButton;
  delete m_deleteButton;
}

BOOL CEditRoadTemplateDlg::OnInitDialog()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  m_name.SetUnits(units);
  VU21GenericDlg::OnInitDialog();

  if (CWnd* place = GetDlgItem(IDC_TEMPLATE_PREVIEW)) {
    place->GetWindowRect(&m_preview);
    ScreenToClient(&m_preview);
  }
  CClientDC dc(this);
  m_memDC.CreateCompatibleDC(&dc);
  m_memBitmap.CreateCompatibleBitmap(&dc, m_preview.Width(), m_preview.Height());
  m_memDC.SelectObject(&m_memBitmap);
  m_font.CreatePointFont(100, _V21DefaultFont(), &dc);
  m_memDC.SelectObject(&m_font);

  SetOKCancelButtons(IDC_DESIGN_OK, IDC_DESIGN_CANCEL);
  m_addButton = new VU21BitmapButton(this, IDC_TEMPLATE_ADD, ProjectString(20341), kDefault, kDefault, kDefault, nullptr,
                                     kDefault, 0, false);
  m_editButton = new VU21BitmapButton(this, IDC_DESIGN_EDIT, ProjectString(20332), kDefault, kDefault, kDefault, nullptr,
                                      kDefault, 0, false);
  m_deleteButton = new VU21BitmapButton(this, IDC_DESIGN_DELETE, ProjectString(20333), kDefault, kDefault, kDefault, nullptr,
                                        kDefault, 0, false);
  CString title = ProjectString(20340);
  SetTitle(IDC_DESIGN_TITLE, title);
  m_name.SetValue(m_pTemplate->Name());
  m_name.Refresh();

  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CRect client;
  m_list.GetClientRect(&client);
  const int third = client.Width() / 3 - ::GetSystemMetrics(SM_CXVSCROLL);
  m_list.InsertColumn(0, ProjectString(20342), LVCFMT_LEFT, third);
  m_list.InsertColumn(1, ProjectString(20343), LVCFMT_LEFT, third);
  m_list.InsertColumn(2, ProjectString(20344), LVCFMT_LEFT, client.Width() - 2 * third);
  RefreshList(0);
  return TRUE;
}

void CEditRoadTemplateDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_NameControl(pDX, IDC_DESIGN_NAME, m_name);
  DDX_Control(pDX, IDC_DESIGN_LIST, m_list);
}

void CEditRoadTemplateDlg::RefreshList(int row)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  m_list.DeleteAllItems();
  wchar_t text[65];
  for (int i = 0; i < m_pTemplate->NumberElements(); ++i) {
    geotemp_ElementType type{};
    double startH = 0, startV = 0, dH = 0, dV = 0, angle = 0;
    m_pTemplate->GetElement(i, type, startH, startV, dH, dV, angle, nullptr);
    m_list.InsertItem(i, units->FormatHDistance(dH, units->HDistPrecision(), text, 65));
    m_list.SetItemText(i, 1, units->FormatVDistance(-dV, units->VDistPrecision(), text, 65));
    m_list.SetItemText(i, 2, units->FormatGrade(angle, units->GradePrecision(), text, 65));
  }
  if (row >= 0 && row < m_list.GetItemCount()) {
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(row);
    m_list.EnsureVisible(row, FALSE);
  }
  CClientDC dc(this);
  m_pTemplate->DrawSection(m_preview, &dc, &m_memDC, 0x00FF00, 0xFFFFFF, true, true, true, 3);
  InvalidateRect(&m_preview, FALSE);
}

void CEditRoadTemplateDlg::OnAdd()
{
  rd3def_TemplateElement element;
  std::memset(&element, 0, sizeof element);
  element.type = geotemp_Grade;
  CEditSurfaceProfileElementDlg dlg(&element, this);
  if (dlg.DoModal() != IDOK)
    return;
  m_pTemplate->AddElement(element);
  RefreshList(m_pTemplate->NumberElements() - 1);
}

void CEditRoadTemplateDlg::OnEdit()
{
  const int row = m_list.GetSelectionMark();
  rd3def_TemplateElement element;
  if (row < 0 || !m_pTemplate->GetElement(row, element))
    return;
  CEditSurfaceProfileElementDlg dlg(&element, this);
  if (dlg.DoModal() != IDOK)
    return;
  m_pTemplate->SetElement(row, element);
  RefreshList(row);
}

void CEditRoadTemplateDlg::OnDelete()
{
  // The highlighted element: the selection mark stays on the row clicked last even when a right
  // click below the rows has left none highlighted.
  int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || row >= m_pTemplate->NumberElements())
    return;
  m_pTemplate->DeleteElement(row);
  if (row >= m_pTemplate->NumberElements())
    --row;
  RefreshList(row);
}

void CEditRoadTemplateDlg::OnOK()
{
  UpdateData(TRUE);
  const CString name(m_name.Value());
  if (name.IsEmpty() || m_pTemplate->NumberElements() < 1) {
    V21MessageBoxB(CSiteParameters::Instance()->m_nCaptionString, 20328, MB_OK | MB_ICONERROR, this);
    return;
  }
  m_pTemplate->SetName(name);
  EndDialog(IDOK);
}

void CEditRoadTemplateDlg::OnCancel()
{
  *m_pTemplate = m_original;
  EndDialog(IDCANCEL);
}

void CEditRoadTemplateDlg::OnPaint()
{
  CPaintDC dc(this);
  if (m_memDC.GetSafeHdc())
    dc.BitBlt(m_preview.left, m_preview.top, m_preview.Width(), m_preview.Height(), &m_memDC, 0, 0, SRCCOPY);
  if (m_list.m_hWnd)
    m_list.SetFocus();
}

void CEditRoadTemplateDlg::OnDestroy()
{
  // The template's preview lives in this dialog's memory surface: a template given its own
  // content anew lets its preview go while the surface still exists.
  const CGeoTemplate kept(*m_pTemplate);
  *m_pTemplate = kept;
  m_memDC.DeleteDC();
  VU21GenericDlg::OnDestroy();
}

#include "project/EditSurfaceProfileElementDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "project/DesignDialogIds.h"
#include "project/ProjectStrings.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace {

constexpr double kUnset = 2e-308;

bool Set(double v)
{
  return v != kUnset;
}

} // namespace

BEGIN_MESSAGE_MAP(CEditSurfaceProfileElementDlg, VU21GenericDlg)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_DESIGN_OK, &CEditSurfaceProfileElementDlg::OnOK)
ON_BN_CLICKED(IDC_DESIGN_CANCEL, &CEditSurfaceProfileElementDlg::OnCancel)
ON_EN_CHANGE(IDC_ELEMENT_HDIST, &CEditSurfaceProfileElementDlg::OnChangeHDist)
ON_EN_CHANGE(IDC_ELEMENT_VDIST, &CEditSurfaceProfileElementDlg::OnChangeVDist)
ON_EN_CHANGE(IDC_ELEMENT_SLOPE, &CEditSurfaceProfileElementDlg::OnChangeSlopeDist)
ON_EN_CHANGE(IDC_ELEMENT_GRADE, &CEditSurfaceProfileElementDlg::OnChangeGrade)
END_MESSAGE_MAP()

CEditSurfaceProfileElementDlg::CEditSurfaceProfileElementDlg(rd3def_TemplateElement* element, CWnd* parent)
    : VU21GenericDlg(IDD_EDIT_PROFILE_ELEMENT, parent), m_pElement(element), m_original(*element)
{
  m_name.SetMaxLen(32);
}

std::vector<int>& CEditSurfaceProfileElementDlg::History()
{
  static std::vector<int> history;
  return history;
}

void CEditSurfaceProfileElementDlg::Complete(Values& v, int older, int newer)
{
  const auto pair = [&](int a, int b) {
    return (older == a && newer == b) || (older == b && newer == a);
  };
  if (pair(field_HDist, field_Grade) && Set(v.hdist) && Set(v.grade)) {
    v.vdist = std::tan(v.grade) * v.hdist;
    v.slopeDist = v.hdist / std::cos(v.grade);
  } else if (pair(field_HDist, field_VDist) && Set(v.hdist) && Set(v.vdist)) {
    v.grade = std::atan2(v.vdist, v.hdist);
    v.slopeDist = v.hdist / std::cos(v.grade);
  } else if (pair(field_VDist, field_Grade) && Set(v.vdist) && Set(v.grade)) {
    v.hdist = v.vdist / std::tan(v.grade);
    v.slopeDist = v.hdist / std::cos(v.grade);
  } else if (pair(field_SlopeDist, field_Grade) && Set(v.slopeDist) && Set(v.grade)) {
    v.hdist = std::cos(v.grade) * v.slopeDist;
    v.vdist = std::sin(v.grade) * v.slopeDist;
  } else if (pair(field_HDist, field_SlopeDist) && Set(v.hdist) && Set(v.slopeDist)) {
    v.grade = std::acos(v.hdist / v.slopeDist);
    v.vdist = std::sin(v.grade) * v.slopeDist;
  } else if (pair(field_VDist, field_SlopeDist) && Set(v.vdist) && Set(v.slopeDist)) {
    v.grade = std::asin(v.vdist / v.slopeDist);
    v.hdist = std::cos(v.grade) * v.slopeDist;
  }
  // A pair that makes no slope (a slope distance shorter than a leg or zero, a flat grade with a
  // vertical distance) gives no other two: they are left unset, which OK refuses.
  double* const fields[] = {&v.hdist, &v.vdist, &v.slopeDist, &v.grade};
  if (std::any_of(std::begin(fields), std::end(fields), [](const double* f) { return !std::isfinite(*f); }))
    for (int field = 0; field < 4; ++field)
      if (field != older && field != newer)
        *fields[field] = kUnset;
}

BOOL CEditSurfaceProfileElementDlg::OnInitDialog()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{&m_name, &m_hdist, &m_vdist, &m_slopeDist, &m_grade})
    edit->SetUnits(units);
  m_updating = true; // the exchange's texts are no typing
  VU21GenericDlg::OnInitDialog();
  const std::pair<int, UINT> labels[] = {{IDC_DESIGN_NAME_LABEL, 20345},
                                         {IDC_ELEMENT_HDIST_LABEL, 20346},
                                         {IDC_ELEMENT_VDIST_LABEL, 20349},
                                         {IDC_ELEMENT_GRADE_LABEL, 20348},
                                         {IDC_ELEMENT_SLOPE_LABEL, 20347}};
  for (const auto& [id, text] : labels)
    SetDlgItemText(id, ProjectString(text));
  m_picture.LoadBitmap(IDB_PROFILE_ELEMENT);
  SetOKCancelButtons(IDC_DESIGN_OK, IDC_DESIGN_CANCEL);
  CString title = ProjectString(20350);
  SetTitle(IDC_DESIGN_TITLE, title);
  m_name.SetValue(geotemp_ElementName(*m_pElement));

  std::vector<int>& history = History();
  switch (m_pElement->type) {
  case geotemp_Grade:
    m_grade.m_value = m_pElement->params[0];
    m_hdist.m_value = m_pElement->params[1];
    history.push_back(field_Grade);
    history.push_back(field_HDist);
    break;
  case geotemp_HVDist:
  case geotemp_OffsetFromCL:
    m_hdist.m_value = m_pElement->params[0];
    m_vdist.m_value = m_pElement->params[1];
    history.push_back(field_VDist);
    history.push_back(field_HDist);
    break;
  default:
    break;
  }
  m_updating = false;
  Recompute(-1);
  m_name.Refresh();
  return TRUE;
}

void CEditSurfaceProfileElementDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_NameControl(pDX, IDC_DESIGN_NAME, m_name);
  DDX_HorizontalDistanceControl(pDX, IDC_ELEMENT_HDIST, m_hdist);
  DDX_VerticalDistanceControl(pDX, IDC_ELEMENT_VDIST, m_vdist);
  DDX_HorizontalDistanceControl(pDX, IDC_ELEMENT_SLOPE, m_slopeDist);
  DDX_GradeControl(pDX, IDC_ELEMENT_GRADE, m_grade);
}

void CEditSurfaceProfileElementDlg::OnFieldChanged(int field)
{
  if (m_updating || !m_hdist.m_hWnd || !m_vdist.m_hWnd || !m_slopeDist.m_hWnd || !m_grade.m_hWnd)
    return;
  // The edit the user types in reads its text back; the others keep their values.
  m_updating = true;
  UpdateData(TRUE);
  m_updating = false;
  History().push_back(field);
  Recompute(field);
}

void CEditSurfaceProfileElementDlg::Recompute(int typing)
{
  std::vector<int>& history = History();
  std::vector<int> merged;
  for (int code : history)
    if (merged.empty() || merged.back() != code)
      merged.push_back(code);
  if (merged.size() > 2)
    merged.erase(merged.begin(), merged.end() - 2);
  history = merged;
  if (history.size() == 2) {
    Values v{m_hdist.m_value, m_vdist.m_value, m_slopeDist.m_value, m_grade.m_value};
    Complete(v, history[0], history[1]);
    m_hdist.m_value = v.hdist;
    m_vdist.m_value = v.vdist;
    m_slopeDist.m_value = v.slopeDist;
    m_grade.m_value = v.grade;
  }
  ShowValues(typing);
}

void CEditSurfaceProfileElementDlg::ShowValues(int typing)
{
  if (!m_hWnd)
    return;
  // Showing a value changes the edit's text, which must not count as typing.
  m_updating = true;
  CQuantityEdit* edits[] = {&m_hdist, &m_vdist, &m_slopeDist, &m_grade};
  for (int field = 0; field < 4; ++field)
    if (field != typing && edits[field]->m_hWnd)
      edits[field]->Refresh();
  m_updating = false;
}

void CEditSurfaceProfileElementDlg::OnOK()
{
  m_updating = true;
  UpdateData(TRUE);
  m_updating = false;
  if (!Set(m_hdist.m_value) || !Set(m_grade.m_value)) {
    V21MessageBoxB(20329, 20328, MB_OK | MB_ICONERROR, this);
    return;
  }
  geotemp_SetElementName(*m_pElement, CString(m_name.Value()));
  if (m_grade.m_value == std::numbers::pi / 2 || m_grade.m_value == -std::numbers::pi / 2) {
    m_pElement->type = geotemp_HVDist;
    m_pElement->params[0] = m_hdist.m_value;
    m_pElement->params[1] = m_vdist.m_value;
  } else {
    m_pElement->type = geotemp_Grade;
    m_pElement->params[0] = m_grade.m_value;
    m_pElement->params[1] = m_hdist.m_value;
  }
  EndDialog(IDOK);
}

void CEditSurfaceProfileElementDlg::OnCancel()
{
  *m_pElement = m_original;
  EndDialog(IDCANCEL);
}

void CEditSurfaceProfileElementDlg::OnPaint()
{
  CPaintDC dc(this);
  CWnd* place = GetDlgItem(IDC_ELEMENT_PICTURE);
  if (!place || !m_picture.m_hObject)
    return;
  CRect rect;
  place->GetWindowRect(&rect);
  ScreenToClient(&rect);
  BITMAP info{};
  m_picture.GetBitmap(&info);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* old = mem.SelectObject(&m_picture);
  // Blue is the picture's transparent colour.
  dc.TransparentBlt(rect.left, rect.top, info.bmWidth, info.bmHeight, &mem, 0, 0, info.bmWidth, info.bmHeight,
                    0xFF0000);
  mem.SelectObject(old);
}

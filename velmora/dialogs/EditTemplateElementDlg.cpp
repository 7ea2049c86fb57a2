/*
 * Edits one template element in three stages: the position in the template decides which types are
 * offered, the chosen type decides which fields are visible, and OK packs those fields into a
 * record of three doubles for the template. ApplyType keeps m_shownType in step with the list, and
 * OnOK relies on it to pick the checks and the record layout. The input members only fill the
 * edits at opening; the result goes straight into the template.
 */
#include "velmora/dialogs/EditTemplateElementDlg.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/StringManager.h"
#include "velmora/resources/RoadTemplatesResource.h"
#include "zentha/GeoTypes.h"

#include <initializer_list>

namespace {

struct TypeEntry {
  geotemp_ElementType type;
  UINT name;
};
// Each type that TypesFor can return needs a row here, or TypeName gives 0 as its string id.
constexpr TypeEntry kTypeNames[] = {
    {geotemp_OffsetFromCL, IDS_RT_OFFSET_FROM_CL}, {geotemp_Grade, IDS_RT_GRADE},
    {geotemp_HVDist, IDS_RT_HV_DIST},             {geotemp_Curb, IDS_RT_CURB},
    {geotemp_SideSlope, IDS_RT_SIDE_SLOPE},
};

UINT TypeName(geotemp_ElementType type)
{
  for (const TypeEntry& e : kTypeNames)
    if (e.type == type)
      return e.name;
  return 0;
}

// The label and control ids of the value fields, each shown only for some types.
constexpr int kValueFields[] = {
    IDC_TEL_HDIST_LABEL, IDC_TEL_HDIST, IDC_TEL_VDIST_LABEL, IDC_TEL_VDIST, IDC_TEL_GRADE_LABEL,
    IDC_TEL_GRADE,       IDC_TEL_DITCH_LABEL, IDC_TEL_DITCH, IDC_TEL_CUT_LABEL, IDC_TEL_CUT,
    IDC_TEL_FILL_LABEL,  IDC_TEL_FILL, IDC_TEL_CURB_LABEL, IDC_TEL_CURB,
};

// Returns label and control ids together. An id added here must also be in kValueFields, or it
// stays visible after a change to a type that does not use it.
std::vector<int> FieldsOf(geotemp_ElementType type)
{
  switch (type) {
  case geotemp_Grade:
    return {IDC_TEL_HDIST_LABEL, IDC_TEL_HDIST, IDC_TEL_GRADE_LABEL, IDC_TEL_GRADE};
  case geotemp_HVDist:
  case geotemp_OffsetFromCL:
    return {IDC_TEL_HDIST_LABEL, IDC_TEL_HDIST, IDC_TEL_VDIST_LABEL, IDC_TEL_VDIST};
  case geotemp_SideSlope:
    return {IDC_TEL_DITCH_LABEL, IDC_TEL_DITCH, IDC_TEL_CUT_LABEL, IDC_TEL_CUT, IDC_TEL_FILL_LABEL, IDC_TEL_FILL};
  case geotemp_Curb:
    return {IDC_TEL_HDIST_LABEL, IDC_TEL_HDIST, IDC_TEL_VDIST_LABEL, IDC_TEL_VDIST, IDC_TEL_CURB_LABEL, IDC_TEL_CURB};
  default:
    return {};
  }
}

// An exact comparison works because GEO_UNSET is a stored mark, not a computed result. A typed 0
// counts as given.
bool Empty(double value)
{
  return value == GEO_UNSET;
}

} // namespace

BEGIN_MESSAGE_MAP(CEditTemplateElementDlg, CDialog)
ON_CBN_SELCHANGE(IDC_TEL_TYPE, &CEditTemplateElementDlg::OnTypeChanged)
END_MESSAGE_MAP()

CEditTemplateElementDlg::CEditTemplateElementDlg(CGeoRoad* road, CQuantityUnits* units, CGeoTemplate* tmpl,
                                                 int index, CWnd* parent)
    : CDialog(IDD_TEMPLATE_ELEMENT, parent), m_startOffset(GEO_UNSET), m_grade(GEO_UNSET), m_hDist(GEO_UNSET),
      m_vDist(GEO_UNSET), m_ditchWidth(GEO_UNSET), m_cutSlope(GEO_UNSET), m_fillSlope(GEO_UNSET), m_road(road),
      m_units(units), m_template(tmpl), m_index(index)
{
  m_nameEdit.SetMaxLen(32);
}

CEditTemplateElementDlg::~CEditTemplateElementDlg() = default;

// With 4 elements, index 0 gets the offset but no side slope, index 3 or -1 the side slope but no
// offset, and index 1 only grade, step and curb. With count 0, or index 0 of a single element, all
// five are offered.
std::vector<geotemp_ElementType> CEditTemplateElementDlg::TypesFor(int count, int index)
{
  std::vector<geotemp_ElementType> types;
  // An offset from the centre line only starts a template; a side slope only closes it.
  if (count == 0 || index == 0)
    types.push_back(geotemp_OffsetFromCL);
  types.push_back(geotemp_Grade);
  types.push_back(geotemp_HVDist);
  types.push_back(geotemp_Curb);
  if (count == 0 || index < 0 || index == count - 1)
    types.push_back(geotemp_SideSlope);
  return types;
}

void CEditTemplateElementDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TEL_TYPE, m_typeList);
  DDX_NameControl(pDX, IDC_TEL_NAME, m_nameEdit);
  DDX_HorizontalDistanceControl(pDX, IDC_TEL_OFFSET, m_offsetEdit);
  DDX_HorizontalDistanceControl(pDX, IDC_TEL_HDIST, m_hDistEdit);
  DDX_VerticalDistanceControl(pDX, IDC_TEL_VDIST, m_vDistEdit);
  DDX_GradeControl(pDX, IDC_TEL_GRADE, m_gradeEdit);
  DDX_HorizontalDistanceControl(pDX, IDC_TEL_DITCH, m_ditchEdit);
  DDX_GradeControl(pDX, IDC_TEL_CUT, m_cutEdit);
  DDX_GradeControl(pDX, IDC_TEL_FILL, m_fillEdit);
  DDX_GradeControl(pDX, IDC_TEL_CURB, m_curbGradeEdit);
}

BOOL CEditTemplateElementDlg::OnInitDialog()
{
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{&m_offsetEdit, &m_hDistEdit, &m_vDistEdit,
                                                                    &m_gradeEdit, &m_ditchEdit, &m_cutEdit,
                                                                    &m_fillEdit, &m_curbGradeEdit})
    edit->SetUnits(m_units);
  m_nameEdit.SetUnits(m_units);
  // The grade goes to both grade fields: the type chosen says which one is read back.
  m_gradeEdit.m_value = m_grade;
  m_curbGradeEdit.m_value = m_grade;
  m_hDistEdit.m_value = m_hDist;
  m_vDistEdit.m_value = m_vDist;
  m_offsetEdit.m_value = m_startOffset;
  m_ditchEdit.m_value = m_ditchWidth;
  m_cutEdit.m_value = m_cutSlope;
  m_fillEdit.m_value = m_fillSlope;
  m_nameEdit.SetValue(m_featureName);
  CDialog::OnInitDialog();

  m_offered = TypesFor(m_template ? m_template->NumberElements() : 0, m_index);
  int selection = -1;
  for (geotemp_ElementType type : m_offered) {
    const int row = m_typeList.AddString(velmora::ResourceString(TypeName(type)));
    // The type travels with the row as item data, so ApplyType needs neither the row's position
    // nor its text to find it.
    m_typeList.SetItemData(row, static_cast<DWORD_PTR>(type));
    if (type == m_type)
      selection = row;
  }
  // An element of a type the list does not offer (one made elsewhere) opens with none chosen.
  m_typeList.SetCurSel(selection);
  // SetCurSel sends no CBN_SELCHANGE, so the fields have to be matched to the first selection by
  // hand.
  ApplyType();
  return TRUE;
}

void CEditTemplateElementDlg::OnTypeChanged()
{
  ApplyType();
}

// Hides all value fields before showing the type's own, since types share fields such as the
// horizontal distance. Hiding does not clear a field: a value typed under one type is still there
// under the next, and OnOK reads only what the shown type uses.
void CEditTemplateElementDlg::ApplyType()
{
  const int row = m_typeList.GetCurSel();
  m_shownType = row < 0 ? geotemp_None : static_cast<geotemp_ElementType>(m_typeList.GetItemData(row));
  for (int id : kValueFields)
    if (CWnd* field = GetDlgItem(id))
      field->ShowWindow(SW_HIDE);
  for (int id : FieldsOf(m_shownType))
    if (CWnd* field = GetDlgItem(id))
      field->ShowWindow(SW_SHOW);
}

// The callers drop the result and return, which keeps the dialog open with the entries as typed.
bool CEditTemplateElementDlg::Refuse(UINT text)
{
  AfxMessageBox(velmora::ResourceString(text), MB_ICONSTOP);
  return false;
}

void CEditTemplateElementDlg::OnOK()
{
  if (!UpdateData(TRUE) || !m_template)
    return;
  const double h = m_hDistEdit.m_value;
  const double v = m_vDistEdit.m_value;
  // The meaning of each slot depends on the type; a slot the type does not use stays 0.
  double record[3] = {0.0, 0.0, 0.0};
  switch (m_shownType) {
  case geotemp_Grade:
    // Emptiness is tested before the range, so a missing distance is reported as incomplete and
    // not as too small.
    if (Empty(m_gradeEdit.m_value) || Empty(h))
      return void(Refuse(IDS_RT_ELEMENT_NOT_COMPLETE));
    if (!(h > 0.0))
      return void(Refuse(IDS_RT_HDIST_ABOVE_ZERO));
    // Grade first, then distance, unlike the step and the curb, which begin with the distance. A
    // grade of 0.02 over 5 m becomes {0.02, 5, 0}. All slots are doubles, so the compiler would
    // not notice a swap.
    record[0] = m_gradeEdit.m_value;
    record[1] = h;
    break;
  case geotemp_HVDist:
  case geotemp_OffsetFromCL:
    if (Empty(v) || Empty(h))
      return void(Refuse(IDS_RT_ELEMENT_NOT_COMPLETE));
    if (!(h > 0.0))
      return void(Refuse(IDS_RT_HDIST_ABOVE_ZERO));
    // Only the horizontal part must be above 0; the vertical one may be 0 or negative, for a level
    // or falling step.
    record[0] = h;
    record[1] = v;
    break;
  case geotemp_SideSlope:
    if (Empty(m_cutEdit.m_value) || Empty(m_fillEdit.m_value) || Empty(m_ditchEdit.m_value))
      return void(Refuse(IDS_RT_ELEMENT_NOT_COMPLETE));
    // A slope may start right at the shoulder: no ditch is a width of 0.
    if (m_ditchEdit.m_value < 0.0)
      return void(Refuse(IDS_RT_HDIST_ABOVE_ZERO));
    // Order is cut, fill, ditch width, which differs from the order of the fields in FieldsOf.
    record[0] = m_cutEdit.m_value;
    record[1] = m_fillEdit.m_value;
    record[2] = m_ditchEdit.m_value;
    break;
  case geotemp_Curb:
    if (Empty(v) || Empty(h) || Empty(m_curbGradeEdit.m_value))
      return void(Refuse(IDS_RT_ELEMENT_NOT_COMPLETE));
    if (!(h > 0.0))
      return void(Refuse(IDS_RT_HDIST_ABOVE_ZERO));
    // The first two slots match those of the step; the curb's own grade field fills the third.
    record[0] = h;
    record[1] = v;
    record[2] = m_curbGradeEdit.m_value;
    break;
  default:
    // No type chosen: the template never takes an element without a type of its own list and
    // the record of that type.
    return void(Refuse(IDS_RT_ELEMENT_NOT_COMPLETE));
  }

  const CString name = m_nameEdit.Value() ? CString(m_nameEdit.Value()) : CString();
  if (m_index < 0) {
    // The name is set by index, so the element has to be added first: with 3 elements before, the
    // count is then 4 and the new one has index 3.
    m_template->AddElement(m_shownType, record);
    m_template->SetElementFeatureName(m_template->NumberElements() - 1, name);
  } else {
    // Type and record are replaced together, so an element may change its type without keeping
    // values of the old one.
    m_template->SetNthElement(m_index, m_shownType, record);
    m_template->SetElementFeatureName(m_index, name);
  }
  // Only type and name are copied back to the members; the numeric inputs keep what they held at
  // opening, and the new values are in the template.
  m_type = m_shownType;
  m_featureName = name;
  CDialog::OnOK();
}

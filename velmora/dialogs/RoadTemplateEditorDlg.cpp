/*
 * Edits one road template through a list box in which line i stands for element i. Opening the
 * dialog loads the name and the list. Add, Edit and Delete change the template itself and then
 * rebuild the whole list from it, so no second copy of the elements has to be kept in step. OK
 * checks the elements and the name, stores the name and hands the template to the road; a refused
 * check or a failed write leaves the dialog open. Cancel skips only that last step: element
 * changes already made stay in the template.
 */
#include "velmora/dialogs/RoadTemplateEditorDlg.h"

#include "pemrin/QuantityUnits.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/EditTemplateElementDlg.h"
#include "velmora/resources/RoadTemplatesResource.h"
#include "zentha/GeoTypes.h"

namespace {

// Returns a CString rather than the local buffer, so the text outlives this call. ElementLine
// relies on that: the temporaries whose GetString() it passes to Format live until the end of that
// statement.
CString HDist(const CQuantityUnits& units, double value, int decimals)
{
  wchar_t text[65] = {};
  units.FormatHDistance(value, decimals, text, 65);
  return text;
}

CString VDist(const CQuantityUnits& units, double value, int decimals)
{
  wchar_t text[65] = {};
  units.FormatVDistance(value, decimals, text, 65);
  return text;
}

CString Grade(const CQuantityUnits& units, double value)
{
  wchar_t text[65] = {};
  units.FormatGrade(value, 3, text, 65);
  return text;
}

} // namespace

// A list box sends the double-click notification only when it has the LBS_NOTIFY style, so the
// dialog resource must keep that style for OnElementDoubleClick to run.
BEGIN_MESSAGE_MAP(CRoadTemplateEditorDlg, CDialog)
ON_BN_CLICKED(IDC_RTE_ADD, &CRoadTemplateEditorDlg::OnAdd)
ON_BN_CLICKED(IDC_RTE_EDIT, &CRoadTemplateEditorDlg::OnEdit)
ON_BN_CLICKED(IDC_RTE_DELETE, &CRoadTemplateEditorDlg::OnDelete)
ON_LBN_DBLCLK(IDC_RTE_ELEMENTS, &CRoadTemplateEditorDlg::OnElementDoubleClick)
END_MESSAGE_MAP()

CRoadTemplateEditorDlg::CRoadTemplateEditorDlg(CGeoRoad* road, CQuantityUnits* units, CGeoTemplate* tmpl, int index,
                                               CWnd* parent)
    : CDialog(IDD_TEMPLATE_EDITOR, parent), m_road(road), m_units(units), m_template(tmpl), m_index(index)
{
  m_name.SetMaxLen(32);
}

CRoadTemplateEditorDlg::~CRoadTemplateEditorDlg() = default;

// Builds the line by element type. The common format takes five strings in this order: label,
// first value, separator, second value, feature name. The side slope format takes three and the
// marker format two. Format does not check its arguments, so the resource texts must keep those
// counts and that order.
CString CRoadTemplateEditorDlg::ElementLine(const CGeoTemplate& tmpl, int i, const CQuantityUnits& units)
{
  // geotemp_None has no case of its own in the switch, so an element that leaves this value
  // unchanged gets the marker line.
  geotemp_ElementType type = geotemp_None;
  double startH = 0.0, startV = 0.0, dH = 0.0, dV = 0.0, angle = 0.0;
  rd3def_TemplateElement record{};
  tmpl.GetElement(i, type, startH, startV, dH, dV, angle, &record);
  CString feature;
  tmpl.GetElementFeatureName(i, feature);
  const int precision = units.HDistPrecision();
  const CString& format = velmora::ResourceString(IDS_RT_LINE_FORMAT);
  CString line;
  switch (type) {
  case geotemp_Grade:
    line.Format(format, velmora::ResourceString(IDS_RT_GRADE).GetString(), HDist(units, dH, precision).GetString(),
                L" @ ", Grade(units, angle).GetString(), feature.GetString());
    break;
  case geotemp_HVDist:
    line.Format(format, velmora::ResourceString(IDS_RT_HV_DIST).GetString(),
                HDist(units, dH, precision).GetString(), L", ", VDist(units, dV, precision).GetString(),
                feature.GetString());
    break;
  case geotemp_OffsetFromCL:
    // Offsets from the centre line are shown with three decimals whatever the horizontal precision
    // of the units is.
    line.Format(format, velmora::ResourceString(IDS_RT_LINE_OFFSET).GetString(), HDist(units, dH, 3).GetString(),
                L", ", VDist(units, dV, 3).GetString(), feature.GetString());
    break;
  case geotemp_Curb:
    // A curb stands at its own distances from the centre line.
    line.Format(format, velmora::ResourceString(IDS_RT_CURB).GetString(), HDist(units, startH, precision).GetString(),
                L", ", VDist(units, startV, precision).GetString(), feature.GetString());
    break;
  case geotemp_SideSlope:
    // params[0] is the cut slope and params[1] the fill slope, the same slots OnEdit reads. The
    // feature name is not part of this line.
    line.Format(velmora::ResourceString(IDS_RT_SLOPE_LINE_FORMAT), velmora::ResourceString(IDS_RT_LINE_SLOPE).GetString(),
                Grade(units, record.params[0]).GetString(), Grade(units, record.params[1]).GetString());
    break;
  case geotemp_NamedFeature:
    // A named point of a template made elsewhere: where it stands.
    line.Format(format, velmora::ResourceString(IDS_RT_LINE_POINT).GetString(),
                HDist(units, startH, precision).GetString(), L", ", VDist(units, startV, precision).GetString(),
                feature.GetString());
    break;
  default:
    // Any other element keeps its line, so that lines and element indices stay one to one.
    line.Format(velmora::ResourceString(IDS_RT_MARKER_LINE_FORMAT), velmora::ResourceString(IDS_RT_LINE_FEATURE).GetString(),
                feature.GetString());
    break;
  }
  return line;
}

// Runs first from CDialog::OnInitDialog, where DDX_Control attaches m_elements to its window, and
// again from UpdateData(TRUE) in OnOK.
void CRoadTemplateEditorDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_NameControl(pDX, IDC_RTE_NAME, m_name);
  DDX_Control(pDX, IDC_RTE_ELEMENTS, m_elements);
}

BOOL CRoadTemplateEditorDlg::OnInitDialog()
{
  // The units and the name go in before the base call because that call runs DoDataExchange with
  // them. FillElements has to wait until after it, since m_elements has no window before then.
  m_name.SetUnits(m_units);
  if (m_template)
    m_name.SetValue(m_template->Name());
  CDialog::OnInitDialog();
  FillElements(0);
  return TRUE;
}

void CRoadTemplateEditorDlg::FillElements(int line)
{
  // Emptying the list also drops its selection, so a line outside 0 to count - 1 leaves nothing
  // selected.
  m_elements.ResetContent();
  const int count = m_template ? m_template->NumberElements() : 0;
  for (int i = 0; i < count; ++i)
    m_elements.AddString(ElementLine(*m_template, i, *m_units));
  if (line >= 0 && line < count)
    m_elements.SetCurSel(line);
  // A side slope closes the template: nothing follows it.
  const bool closed = count > 0 && m_template->NthElementType(count - 1) == geotemp_SideSlope;
  // Decided again on each refill, so deleting a closing side slope enables Add at once.
  if (CWnd* add = GetDlgItem(IDC_RTE_ADD))
    add->EnableWindow(!closed);
}

void CRoadTemplateEditorDlg::OnAdd()
{
  if (!m_template)
    return;
  CEditTemplateElementDlg dialog(m_road, m_units, m_template, -1, this);
  geotemp_ElementType type = geotemp_None;
  double offset = GEO_UNSET, a = GEO_UNSET, b = GEO_UNSET, c = GEO_UNSET;
  // Only the suggested type and start offset are used. The other three values are dropped, and the
  // grade and distances open as GEO_UNSET for the user to fill in.
  m_template->NextLikelyElement(type, offset, a, b, c);
  dialog.m_type = type;
  dialog.m_startOffset = offset;
  dialog.m_grade = GEO_UNSET;
  dialog.m_hDist = GEO_UNSET;
  dialog.m_vDist = GEO_UNSET;
  if (dialog.DoModal() != IDOK)
    return;
  // The new element is taken to be the last one, so its line is selected.
  FillElements(m_template->NumberElements() - 1);
}

void CRoadTemplateEditorDlg::OnEdit()
{
  const int i = m_elements.GetCurSel();
  // GetCurSel gives -1 when no line is selected, so this test also covers Edit, or a double click,
  // without a selection.
  if (!m_template || i < 0 || i >= m_template->NumberElements())
    return;
  CEditTemplateElementDlg dialog(m_road, m_units, m_template, i, this);
  const geotemp_ElementType type = m_template->NthElementType(i);
  double startH = GEO_UNSET, startV = GEO_UNSET, dH = GEO_UNSET, dV = GEO_UNSET, angle = GEO_UNSET;
  rd3def_TemplateElement record{};
  // Two reads of the same element: this one fetches the raw record for the side slope parameters,
  // the next one the computed start, extent and angle.
  m_template->GetElement(i, record);
  geotemp_ElementType kind = type;
  m_template->GetElement(i, kind, startH, startV, dH, dV, angle, nullptr);
  dialog.m_type = type;
  dialog.m_startOffset = startH;
  dialog.m_grade = angle;
  dialog.m_hDist = dH;
  dialog.m_vDist = dV;
  if (type == geotemp_Curb) {
    // The curb's own distances, not its extent after the element before it.
    dialog.m_hDist = startH;
    dialog.m_vDist = startV;
  }
  if (type == geotemp_SideSlope) {
    dialog.m_cutSlope = record.params[0];
    dialog.m_fillSlope = record.params[1];
    dialog.m_ditchWidth = record.params[2];
  }
  m_template->GetElementFeatureName(i, dialog.m_featureName);
  if (dialog.DoModal() != IDOK)
    return;
  FillElements(i);
}

void CRoadTemplateEditorDlg::OnElementDoubleClick()
{
  OnEdit();
}

void CRoadTemplateEditorDlg::OnDelete()
{
  const int i = m_elements.GetCurSel();
  if (!m_template || i < 0 || i >= m_template->NumberElements())
    return;
  m_template->DeleteNthElement(i);
  FillElements(i < m_template->NumberElements() ? i : i - 1);
}

void CRoadTemplateEditorDlg::OnOK()
{
  if (!UpdateData(TRUE) || !m_template)
    return;
  if (m_template->NumberElements() == 0) {
    AfxMessageBox(velmora::ResourceString(IDS_RT_NO_ELEMENTS), MB_ICONSTOP);
    return;
  }
  // Value() may be null, which counts as an empty name and is refused below.
  const CString name = m_name.Value() ? CString(m_name.Value()) : CString();
  if (name.IsEmpty()) {
    AfxMessageBox(velmora::ResourceString(IDS_RT_NAME_NOT_VALID), MB_ICONSTOP);
    return;
  }
  m_template->SetName(name);
  // A result of 0 means failure, and a missing road counts as one. A negative index appends the
  // template; any other index replaces the template at that place.
  const int written = !m_road ? 0 : m_index < 0 ? m_road->AddTemplate(m_template) : m_road->SetNthTemplate(m_index, m_template);
  if (!written) {
    AfxMessageBox(velmora::ResourceString(IDS_RT_ADD_FAILED), MB_ICONEXCLAMATION);
    return;
  }
  CDialog::OnOK();
}

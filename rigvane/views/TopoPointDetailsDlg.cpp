/*
 * Collects the layer, the description and the drilling attributes of a point, and publishes them
 * in the public members when OK is accepted. BuildAttributes turns the machine's state into rows
 * once, at opening; the list holds no texts of its own and asks for each cell through
 * OnGetdispinfoListDetails, which formats the row by CellText. Edits go into the row's stored
 * text, followed by a redraw of that row. The stored numbers do not depend on the display units,
 * which enter only in CellText and in the depth entry. OnOK finally derives the codes and texts
 * from the same rows.
 */
#include "rigvane/views/TopoPointDetailsDlg.h"

#include "dovrel/implement/DrillHead.h"
#include "pemrin/EnglishKeypad.h"
#include "pemrin/ListCtrlIds.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoNavIterator.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <cwchar>

namespace {

// Numbers kept in the rows' texts carry 12 decimals.
constexpr int kStoredDecimals = 12;
// A quarter turn in radians, added to the feeder line's grade to give the dip.
constexpr double kQuarterTurn = 1.5707963267948966;
// The colour index of a layer made from the dialog.
constexpr std::uint8_t kNewLayerColour = 6;
// The layer combo's list flags: the new-layer item first.
constexpr std::uint16_t kLayerListFlags = 32;
constexpr int kBearingDecimals = 4;
constexpr int kDegreeDecimals = 2;
constexpr int kCellChars = 128;
constexpr int kListFontPoints = 18;
constexpr const wchar_t* kComboChoices[] = {L"Option 1", L"Option 2", L"Option 3",
                                            L"Option 4", L"Option 5", L"Option 6"};

CString LoadText(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

CString StoredNumber(double value)
{
  CString text;
  text.Format(L"%0.*f", kStoredDecimals, value);
  return text;
}

// The text as a whole number, or nothing when it does not parse (trailing blanks allowed).
bool ParseNumber(const CString& text, double& value)
{
  // An empty text is the only case that leaves value untouched; the depth entry relies on this to
  // start from GEO_UNSET.
  if (text.IsEmpty())
    return false;
  const wchar_t* begin = text.GetString();
  wchar_t* end = nullptr;
  value = std::wcstod(begin, &end);
  // Rejects texts without a leading number as well as "inf" and "nan", which wcstod accepts.
  if (end == begin || !std::isfinite(value))
    return false;
  while (*end == L' ')
    ++end;
  // The number must reach the end of the text: "12.5  " gives 12.5, while "12.5 m" fails.
  return *end == L'\0';
}

} // namespace

BEGIN_MESSAGE_MAP(CTopoPointDetailsDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CTopoPointDetailsDlg::kOk, &CTopoPointDetailsDlg::OnOK)
ON_BN_CLICKED(CTopoPointDetailsDlg::kCancel, &CTopoPointDetailsDlg::OnCancel)
ON_CBN_SELENDOK(CTopoPointDetailsDlg::kLayer, &CTopoPointDetailsDlg::OnSelendokLayer)
ON_NOTIFY(NM_CLICK, CTopoPointDetailsDlg::kList, &CTopoPointDetailsDlg::OnClickListDetails)
ON_NOTIFY(LVN_GETDISPINFOW, CTopoPointDetailsDlg::kList, &CTopoPointDetailsDlg::OnGetdispinfoListDetails)
ON_NOTIFY(LVN_KEYDOWN, CTopoPointDetailsDlg::kList, &CTopoPointDetailsDlg::OnKeydownListDetails)
ON_MESSAGE(V21LM_GETCOMBOLIST, &CTopoPointDetailsDlg::OnPopulateComboData)
ON_MESSAGE(V21LM_ENDEDIT, &CTopoPointDetailsDlg::OnChangeDetails)
END_MESSAGE_MAP()

CTopoPointDetailsDlg::CTopoPointDetailsDlg(CMachine* machine, CWnd* parent, unsigned value)
    : CTopoPointDetailsDlg(machine, IDD, parent, value)
{
}

CTopoPointDetailsDlg::CTopoPointDetailsDlg(CMachine* machine, UINT templateId, CWnd* parent, unsigned value)
    : VU21GenericDlg(templateId, parent, value), m_machine(machine)
{
  // Without site parameters the project stays null until SetProject supplies one.
  if (CSiteParameters* site = CSiteParameters::Instance())
    m_project = site->m_pProject;
}

CString CTopoPointDetailsDlg::AttributeCodes(const std::vector<Attribute>& rows)
{
  CString codes;
  for (const Attribute& row : rows) {
    CString group;
    // Id 5 with code 0 gives "%0500" and id 4 with code 4 gives "%0404". Two digits is a minimum
    // width, so a code above 255 would lengthen its group.
    group.Format(L"%c%02i%02X", L'%', row.id, static_cast<unsigned>(row.code));
    codes += group;
  }
  return codes;
}

CString CTopoPointDetailsDlg::AttributeName(int id)
{
  switch (id) {
  case kHoleId:
    return LoadText(IDS_HOLE_ID);
  case kPatternId:
    return LoadText(IDS_PATTERN);
  case kSurfaceId:
    return LoadText(IDS_SURFACE);
  case kDirectionId:
    return LoadText(IDS_DIRECTION);
  case kDipAngleId:
    return LoadText(IDS_DIP_ANGLE);
  case kHoleDepthId:
    return LoadText(IDS_HOLE_DEPTH);
  default:
    return CString();
  }
}

CString CTopoPointDetailsDlg::CellText(const Attribute& row, int column)
{
  if (column == 0)
    return AttributeName(row.id);
  if (column != 1)
    return CString();
  // Only depth, direction and dip hold numbers; the other rows show their text as stored.
  if (row.id != kHoleDepthId && row.id != kDirectionId && row.id != kDipAngleId)
    return row.text;
  double value = 0.0;
  // A blank number, such as the depth of a machine without a drill head, ends here and shows an
  // empty cell.
  if (!ParseNumber(row.text, value))
    return CString();
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[kCellChars] = {};
  if (row.id == kHoleDepthId)
    units->FormatVDistance(value, units->QuantityPrecision(type_VerticalDistance), buffer, kCellChars);
  else if (row.id == kDirectionId)
    units->FormatBearing(value, buffer, kCellChars, kBearingDecimals);
  else
    units->FormatDegreesGrade(value, kDegreeDecimals, buffer, kCellChars);
  return CString(buffer);
}

std::vector<CTopoPointDetailsDlg::Attribute> CTopoPointDetailsDlg::BuildAttributes(CMachine* machine)
{
  std::vector<Attribute> rows;
  if (!machine || !machine->CanDoGridPatterns())
    return rows;
  CString hole, pattern, surface;
  if (CGeoNavIterator* navigation = machine->PrimaryNavigationIterator()) {
    hole = navigation->TargetDescription();
    pattern = navigation->PatternReference();
    surface = navigation->SurfaceReference();
  }
  Attribute direction(kDirectionId, 4, CString());
  Attribute dip(kDipAngleId, 4, CString());
  Attribute depth(kHoleDepthId, 0, CString());
  // Another implement, or none, leaves the three numbers blank, but their rows are still listed.
  if (auto* drill = dynamic_cast<CDrillHead*>(machine->Implement())) {
    CGeoLine& line = drill->Feeder();
    direction.text = StoredNumber(line.GridAzimuth());
    // A grade of -1.5707963267948966 gives a dip of 0, and a grade of 0 gives 1.570796326795 as
    // stored.
    dip.text = StoredNumber(line.GeoidGrade() + kQuarterTurn);
    geo_nee start{}, tip{};
    line.StartPt().GetGrid(start);
    drill->DrillTip().GetGrid(tip);
    double holeDepth = geo_slope_dist(start, tip);
    // Written as a negation so that a NaN distance, like zero, also falls back to the distance to
    // the surface intersection.
    if (!(holeDepth > 0.0))
      holeDepth = drill->GetSurfaceIntersectAtPPOI().GridSlopeDistance();
    depth.text = StoredNumber(holeDepth);
  }
  // This order is the order of the list rows, of the code groups and of the texts handed out after
  // OK.
  rows.emplace_back(kHoleId, 0, hole);
  rows.emplace_back(kPatternId, 4, pattern);
  rows.emplace_back(kSurfaceId, 4, surface);
  rows.push_back(direction);
  rows.push_back(dip);
  rows.push_back(depth);
  return rows;
}

void CTopoPointDetailsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_LayerControl(pDX, kLayer, m_layerCombo);
  DDX_PointDescriptionControl(pDX, kDescription, m_descriptionCombo);
  DDX_Control(pDX, kList, m_list);
}

bool CTopoPointDetailsDlg::LayerFixedBySite() const
{
  CSiteParameters* site = CSiteParameters::Instance();
  // Holds only while topo logging is active and a topo layer is named; the dialog then shows the
  // layer but disables the combo.
  return site && site->m_bTopoLoggingActive && !site->m_strTopoLayer.IsEmpty();
}

void CTopoPointDetailsDlg::FillLayers(std::int16_t layer)
{
  // A preset of -1 is passed on as 65535; the casts back to 16 signed bits elsewhere turn that
  // into -1 again.
  m_layerCombo.Initialise(m_project, static_cast<std::uint16_t>(layer), kLayerListFlags);
  m_previousLayer = layer;
}

BOOL CTopoPointDetailsDlg::OnInitDialog()
{
  // Comes first because MFC's own OnInitDialog runs the data exchange that attaches the combos and
  // the list used below.
  VU21GenericDlg::OnInitDialog();
  if (CWnd* label = GetDlgItem(kLayerLabel))
    label->SetWindowText(LoadText(IDS_LAYER));
  if (CWnd* label = GetDlgItem(kDescriptionLabel))
    label->SetWindowText(LoadText(IDS_DESCRIPTION));
  CString title = LoadText(IDS_TITLE);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);

  m_descriptionCombo.Initialise(m_project, m_description, false, false);
  FillLayers(m_layer);
  m_layerCombo.EnableWindow(!LayerFixedBySite());

  m_attributes = BuildAttributes(m_machine);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  CRect area;
  m_list.GetClientRect(&area);
  m_list.InsertColumn(0, L"", LVCFMT_LEFT, area.Width() / 3);
  // The second column takes the remainder, so no pixel is lost to rounding: a width of 100 splits
  // into 33 and 67.
  m_list.InsertColumn(1, L"", LVCFMT_LEFT, area.Width() - area.Width() / 3);
  m_listFont.DeleteObject();
  // CreatePointFont counts in tenths of a point, so 18 points are passed as 180. The font is a
  // member because the list uses it without owning it.
  m_listFont.CreatePointFont(kListFontPoints * 10, L"MS Sans Serif");
  m_list.SetFont(&m_listFont);
  m_list.SetComboColumn(1, true);
  // Passes just the number of rows; the cell texts are fetched when the list paints.
  m_list.SetItemCountEx(static_cast<int>(m_attributes.size()), LVSICF_NOINVALIDATEALL);
  m_list.InitialiseItemList(nullptr, nullptr);
  const bool rows = !m_attributes.empty();
  m_list.ShowWindow(rows ? SW_SHOW : SW_HIDE);
  if (!rows)
    if (CWnd* label = GetDlgItem(kListLabel))
      label->SetWindowText(L"");
  return TRUE;
}

void CTopoPointDetailsDlg::OnOK()
{
  const auto layer = static_cast<std::int16_t>(m_layerCombo.GetCurLayer());
  // A negative layer means nothing valid is chosen: the dialog reports it and stays open, with no
  // output member changed yet.
  if (layer < 0) {
    V21MessageBoxB(0, IDS_NO_LAYER, MB_ICONERROR, this);
    return;
  }
  m_layer = layer;
  m_description = m_descriptionCombo.GetCurDescription();
  // Codes and texts come from the same rows in the same order, so the text at index n belongs to
  // group n. Clearing the texts first keeps a second run from appending to the first.
  m_attributeCodes = AttributeCodes(m_attributes);
  m_attributeTexts.clear();
  for (const Attribute& row : m_attributes)
    m_attributeTexts.push_back(row.text);
  EndDialog(IDOK);
}

void CTopoPointDetailsDlg::OnCancel()
{
  // Layer, description, codes and texts keep their earlier values, though edits already made to
  // m_attributes remain there.
  EndDialog(IDCANCEL);
}

void CTopoPointDetailsDlg::OnDestroy()
{
  m_listFont.DeleteObject();
  VU21GenericDlg::OnDestroy();
}

bool CTopoPointDetailsDlg::AskLayerName(CString& name)
{
  CEnglishKeypad keypad(0, this);
  keypad.m_text = name;
  if (keypad.DoModal() != IDOK)
    return false;
  // Reached only after OK, so a cancelled keypad leaves the caller's name as it was.
  name = keypad.m_text;
  return true;
}

bool CTopoPointDetailsDlg::AskHoleDepth(double& metres)
{
  return CQuantityUnits::Instance()->EditFloatQuantity(metres, type_VerticalDistance);
}

void CTopoPointDetailsDlg::OnSelendokComboLayer()
{
  // An ordinary layer is just remembered, so that a later, abandoned new-layer choice can return
  // to it.
  if (static_cast<std::int16_t>(m_layerCombo.GetCurLayer()) != CLayerCombo::kNewLayer) {
    m_previousLayer = static_cast<std::int16_t>(m_layerCombo.GetCurLayer());
    return;
  }
  CString name;
  for (;;) {
    if (!AskLayerName(name)) {
      // Refilling takes the selection off the new-layer item and back to the last real layer.
      FillLayers(m_previousLayer);
      return;
    }
    name.Trim();
    // A name of blanks only is empty after Trim, so the user is told and asked again until a name
    // is given or the keypad is cancelled.
    if (!name.IsEmpty())
      break;
    V21MessageBoxB(0, IDS_NULL_VALUE, MB_ICONERROR, this);
  }
  if (!m_project) {
    FillLayers(m_previousLayer);
    return;
  }
  const std::uint16_t layer = m_project->CreateNewLayer(name, kNewLayerColour, nullptr, nullptr);
  // Refilling puts the created layer in the list, selects it and makes it the one a later cancel
  // returns to.
  FillLayers(static_cast<std::int16_t>(layer));
}

void CTopoPointDetailsDlg::OnClickListDetails(NMHDR* header, LRESULT* result)
{
  *result = 0;
  auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
  const int row = click->iItem;
  if (click->iSubItem != 1 || row < 0 || row >= static_cast<int>(m_attributes.size()))
    return;
  // Cells of the combo column are edited by the list itself.
  if (m_list.IsComboSubItem(row, 1))
    return;
  Attribute& attribute = m_attributes[static_cast<std::size_t>(row)];
  // Of the cells the list does not edit itself, only the hole depth opens an entry.
  if (attribute.id != kHoleDepthId)
    return;
  double metres = GEO_UNSET;
  ParseNumber(attribute.text, metres);
  if (!AskHoleDepth(metres))
    return;
  // An entry left at GEO_UNSET clears the cell; 12.5 is stored as "12.500000000000".
  attribute.text = metres == GEO_UNSET ? CString() : StoredNumber(metres);
  m_list.RedrawItems(row, row);
}

void CTopoPointDetailsDlg::OnGetdispinfoListDetails(NMHDR* header, LRESULT* result)
{
  *result = 0;
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  const int row = info->item.iItem;
  if (row < 0 || row >= static_cast<int>(m_attributes.size()))
    return;
  if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
    const CString text = CellText(m_attributes[static_cast<std::size_t>(row)], info->item.iSubItem);
    // wcsncpy adds no terminator when it cuts a text, hence the explicit one. A buffer of 10 gets
    // at most 9 characters and the terminator at index 9.
    std::wcsncpy(info->item.pszText, text.GetString(), static_cast<std::size_t>(info->item.cchTextMax - 1));
    info->item.pszText[info->item.cchTextMax - 1] = L'\0';
  }
}

void CTopoPointDetailsDlg::OnKeydownListDetails(NMHDR*, LRESULT* result)
{
  *result = 1;
}

LRESULT CTopoPointDetailsDlg::OnPopulateComboData(WPARAM column, LPARAM param)
{
  auto* choices = reinterpret_cast<CStringList*>(param);
  CWnd* focus = CWnd::GetFocus();
  // The request names a column but not its list, so the focus decides: it must be on this list or
  // on a window inside it, such as an open cell editor.
  const bool inList = focus && (focus->m_hWnd == m_list.m_hWnd || ::IsChild(m_list.m_hWnd, focus->m_hWnd));
  if (!choices || column != 1 || !inList)
    return 0;
  for (const wchar_t* choice : kComboChoices)
    choices->AddTail(choice);
  return 0;
}

LRESULT CTopoPointDetailsDlg::OnChangeDetails(WPARAM, LPARAM param)
{
  auto* info = reinterpret_cast<NMLVDISPINFO*>(param);
  if (!info)
    return 0;
  const int row = info->item.iItem;
  if (row < 0 || row >= static_cast<int>(m_attributes.size()) || info->item.iSubItem != 1 ||
      !info->item.pszText)
    return 0;
  // The text is kept as typed, without a check; in a numeric row CellText shows it blank if it
  // does not parse.
  m_attributes[static_cast<std::size_t>(row)].text = info->item.pszText;
  m_list.RedrawItems(row, row);
  return 0;
}

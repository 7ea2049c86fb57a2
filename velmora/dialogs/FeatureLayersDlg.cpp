/*
 * Edits the project's layers straight from a check box list in which row i stands for layer i, so
 * a row number serves as a layer index. Handlers that alter names, colours or the number of layers
 * change the project first, then call Fill to rebuild the rows and Select to restore the
 * highlight. While m_filling is set, boxes ticked by the rebuild are not taken for clicks. A
 * refused name reaches OnKillActive through m_refused, and a posted message reopens its editor.
 * OnInitDialog records names and states, which OnOK compares with the project's to help settle
 * m_bChanged.
 */
#include "velmora/dialogs/FeatureLayersDlg.h"

#include "pemrin/ColorDlg.h"
#include "project/QJ3File.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/AvoidanceLayersDlg.h"
#include "velmora/dialogs/ChangeLayersDlg.h"
#include "velmora/dialogs/FeaturePointLabelsDlg.h"
#include "velmora/resources/LayersResource.h"
#include "velmora/resources/SiteTransfersResource.h"

#include <algorithm>
#include <vector>

namespace {

// Posted to the page to start a name edit again once the list has finished ending the last one.
constexpr UINT kEditAgain = WM_APP + 0x132;
// The list's check box images: 1 unchecked, 2 checked.
constexpr UINT kUnchecked = 1;
constexpr UINT kChecked = 2;
// The colour of a new layer (white).
constexpr std::uint8_t kNewLayerColour = 6;

// A null name becomes an empty string, and longer text is cut to the length the project keeps, so
// both sides of a comparison are in stored form.
CString FirstChars(const wchar_t* text)
{
  return CString(text ? text : L"").Left(static_cast<int>(qjfile_LayerTextChars));
}

// A hidden layer keeps nothing selected, as hiding the selected layers leaves none: a cut or a
// delete would otherwise take objects the user cannot see. Control points are on no layer: they
// stay selected, marked and listed.
void ClearSelectionOfHiddenLayer(CQJ3File& project, std::uint16_t layer)
{
  // `listed` refers to the project's own array, so its indexes are copied out before the clearing
  // calls can touch it. The control points are then selected again one by one, starting from an
  // empty selection.
  const CWordArray& listed = project.Selection(qjfile_MainSelection)->controlPoints;
  std::vector<WORD> controlPoints;
  for (INT_PTR k = 0; k < listed.GetSize(); ++k)
    controlPoints.push_back(listed[k]);
  project.ClearSelection(layer, qjfile_MainSelection);
  project.ClearControlPointSelection();
  for (const WORD i : controlPoints)
    project.SelectControlPoint(i);
}

} // namespace

BEGIN_MESSAGE_MAP(CFeatureLayersDlg, CPropertyPage)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LY_LIST, &CFeatureLayersDlg::OnItemChanged)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_LY_LIST, &CFeatureLayersDlg::OnListCustomDraw)
ON_NOTIFY(NM_CLICK, IDC_LY_LIST, &CFeatureLayersDlg::OnListClick)
ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_LY_LIST, &CFeatureLayersDlg::OnBeginLabelEdit)
ON_NOTIFY(LVN_ENDLABELEDIT, IDC_LY_LIST, &CFeatureLayersDlg::OnEndLabelEdit)
ON_MESSAGE(kEditAgain, &CFeatureLayersDlg::OnEditAgain)
ON_BN_CLICKED(IDC_LY_NEW, &CFeatureLayersDlg::OnNewLayer)
ON_BN_CLICKED(IDC_LY_DELETE, &CFeatureLayersDlg::OnDeleteLayer)
ON_BN_CLICKED(IDC_LY_SET_COLOR, &CFeatureLayersDlg::OnSetColor)
ON_BN_CLICKED(IDC_LY_POINT_LABELS, &CFeatureLayersDlg::OnPointLabels)
ON_BN_CLICKED(IDC_LY_AVOIDANCE, &CFeatureLayersDlg::OnAvoidance)
ON_BN_CLICKED(IDC_LY_SHOW_ALL, &CFeatureLayersDlg::OnShowAll)
ON_BN_CLICKED(IDC_LY_SHOW_NONE, &CFeatureLayersDlg::OnShowNone)
END_MESSAGE_MAP()

CFeatureLayersDlg::CFeatureLayersDlg() : CPropertyPage(IDD_FEATURE_LAYERS) {}

CFeatureLayersDlg::~CFeatureLayersDlg() = default;

// The layer itself is skipped, so it may keep its name or change only its case: "ridge" to "Ridge"
// is free. An empty name is compared like any other, so a rename to nothing is refused while
// another layer is unnamed.
bool CFeatureLayersDlg::NameIsFree(const CQJ3File& project, std::uint16_t layer, const CString& name)
{
  // The project keeps only the first characters of a name: those are what must differ.
  const CString kept = FirstChars(name);
  for (std::uint16_t other = 0; other < project.NumberOfLayers(); ++other)
    if (other != layer && kept.CompareNoCase(project.LayerName(other)) == 0)
      return false;
  return true;
}

void CFeatureLayersDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LY_LIST, m_list);
}

BOOL CFeatureLayersDlg::OnInitDialog()
{
  // The base call runs DoDataExchange, which binds m_list; the list cannot be used before it.
  CPropertyPage::OnInitDialog();
  CRect client;
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, velmora::ResourceString(IDS_SELECT_NAME), LVCFMT_LEFT, client.Width());
  // The check box style has to be on before Fill, which sets the check box images of the rows.
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  Fill();
  m_opening.clear();
  if (m_pQJ3File) {
    const int chosen = m_pQJ3File->DefaultLayer();
    // A project without layers has no row to highlight, and the selection then stays empty.
    if (chosen < m_list.GetItemCount()) {
      m_list.SetItemState(chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_list.SetSelectionMark(chosen);
    }
    // The names are cut in the same way as in OnOK, so a long name does not count as a change by
    // itself.
    for (std::uint16_t layer = 0; layer < m_pQJ3File->NumberOfLayers(); ++layer)
      m_opening.push_back({FirstChars(m_pQJ3File->LayerName(layer)), m_pQJ3File->LayerState(layer)});
  }
  m_list.SetFocus();
  EnableLayerButtons();
  m_bChanged = false;
  return FALSE; // the focus is on the list
}

// Deleting the rows also drops the highlight, so callers that need it follow with Select. The flag
// spans the whole rebuild because the list sends LVN_ITEMCHANGED from inside these calls: a fresh
// row starts with an unchecked box, and OnItemChanged would take that for the user hiding the
// layer.
void CFeatureLayersDlg::Fill()
{
  m_filling = true;
  m_list.DeleteAllItems();
  if (m_pQJ3File) {
    for (std::uint16_t layer = 0; layer < m_pQJ3File->NumberOfLayers(); ++layer) {
      const int row = m_list.InsertItem(layer, m_pQJ3File->LayerName(layer));
      m_list.SetItemState(row,
                          INDEXTOSTATEIMAGEMASK(m_pQJ3File->LayerIsVisible(layer) ? kChecked : kUnchecked),
                          LVIS_STATEIMAGEMASK);
    }
  }
  m_filling = false;
}

// A row out of range, such as -1 when nothing was marked, leaves the selection alone but still
// moves the focus to the list.
void CFeatureLayersDlg::Select(int row)
{
  if (row >= 0 && row < m_list.GetItemCount()) {
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(row);
    m_list.EnsureVisible(row, FALSE);
  }
  m_list.SetFocus();
}

int CFeatureLayersDlg::SelectedRow() const
{
  return m_list.GetNextItem(-1, LVNI_SELECTED);
}

// The buttons follow whether the list has rows, not whether one is highlighted, so their handlers
// check the highlighted row themselves.
void CFeatureLayersDlg::EnableLayerButtons()
{
  const bool any = m_list.GetItemCount() > 0;
  if (CWnd* button = GetDlgItem(IDC_LY_SET_COLOR))
    button->EnableWindow(any);
  if (CWnd* button = GetDlgItem(IDC_LY_POINT_LABELS))
    button->EnableWindow(any);
}

void CFeatureLayersDlg::EditLater(int row)
{
  PostMessage(kEditAgain, static_cast<WPARAM>(row), 0);
}

LRESULT CFeatureLayersDlg::OnEditAgain(WPARAM item, LPARAM)
{
  // The row is checked again because the message arrives later than it was posted, when the list
  // may have changed.
  const int row = static_cast<int>(item);
  if (row >= 0 && row < m_list.GetItemCount()) {
    // EditLabel needs the list to have the focus, so this comes first.
    m_list.SetFocus();
    m_list.EditLabel(row);
  }
  return 0;
}

void CFeatureLayersDlg::OnItemChanged(NMHDR* header, LRESULT* result)
{
  *result = 0;
  const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
  if (m_filling || !m_pQJ3File || !(change->uChanged & LVIF_STATE) || change->iItem < 0 ||
      change->iItem >= m_pQJ3File->NumberOfLayers())
    return;
  // The image index sits in bits 12 to 15 of the item state: 0x2000 shifted right by 12 gives 2,
  // checked.
  const UINT before = (change->uOldState & LVIS_STATEIMAGEMASK) >> 12;
  const UINT after = (change->uNewState & LVIS_STATEIMAGEMASK) >> 12;
  // Highlighting or focusing a row is reported as a state change too, but leaves the image index
  // as it was and ends here.
  if (before == after || (after != kChecked && after != kUnchecked))
    return;
  const auto layer = static_cast<std::uint16_t>(change->iItem);
  const std::uint16_t state = m_pQJ3File->LayerState(layer);
  // Only the visibility bit is switched; the label bits and the rest of the state pass through.
  // m_bChanged is left to OnOK, so a box cleared and ticked again counts as no change.
  m_pQJ3File->SetLayerState(layer, after == kChecked
                                       ? static_cast<std::uint16_t>(state | qjfile_LayerVisible)
                                       : static_cast<std::uint16_t>(state & ~qjfile_LayerVisible));
  if (after != kChecked)
    ClearSelectionOfHiddenLayer(*m_pQJ3File, layer);
}

void CFeatureLayersDlg::DrawRowInLayerColour(NMHDR* header, LRESULT* result, const CQJ3File* project,
                                             bool layerInItemData)
{
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  *result = CDRF_DODEFAULT;
  // The list asks once for the whole control and gets CDRF_NOTIFYITEMDRAW in answer; without that
  // it would not ask again for each row, where the colours are set.
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *result = CDRF_NOTIFYITEMDRAW;
  } else if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && project) {
    const DWORD_PTR layer =
        layerInItemData ? static_cast<DWORD_PTR>(draw->nmcd.lItemlParam) : draw->nmcd.dwItemSpec;
    // Indexes past the last layer keep the default colours. Item data of -1 becomes a huge
    // unsigned number and is caught here as well.
    if (layer < project->NumberOfLayers()) {
      draw->clrText = CChangeLayersDlg::TextColour(project->LayerColor(static_cast<std::uint16_t>(layer)));
      draw->clrTextBk = RGB(255, 255, 255);
    }
  }
}

void CFeatureLayersDlg::OnListCustomDraw(NMHDR* header, LRESULT* result)
{
  // Row i is layer i.
  DrawRowInLayerColour(header, result, m_pQJ3File, false);
}

void CFeatureLayersDlg::OnListClick(NMHDR*, LRESULT* result)
{
  EnableLayerButtons();
  *result = 0;
}

void CFeatureLayersDlg::OnBeginLabelEdit(NMHDR* header, LRESULT* result)
{
  // Remembers the row for OnEndLabelEdit; the FALSE below lets the edit begin.
  m_editItem = reinterpret_cast<NMLVDISPINFO*>(header)->item.iItem;
  *result = FALSE;
}

void CFeatureLayersDlg::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
  *result = FALSE; // the list is filled again from the project instead
  const auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  const int row = m_editItem >= 0 ? m_editItem : info->item.iItem;
  // Reset before the early returns, so that no later edit can pick up this row.
  m_editItem = -1;
  // An edit given up with Escape hands no text: the layer keeps its name.
  if (!m_pQJ3File || !info->item.pszText || row < 0 || row >= m_pQJ3File->NumberOfLayers())
    return;
  const auto layer = static_cast<std::uint16_t>(row);
  // A text file with a layer column gives a name back without the blanks at its ends: a typed
  // name is taken without them, so that one of blanks only is no name and one that differs from
  // another only by them is refused. A name handed back as the layer has it stays as it is.
  CString name(info->item.pszText);
  if (name != CString(m_pQJ3File->LayerName(layer)))
    name.Trim();
  if (!NameIsFree(*m_pQJ3File, layer, name)) {
    // Tells OnKillActive, which may be waiting for this edit to end, that the name was not taken.
    // The project still holds the old name at this point.
    m_refused = true;
    AfxMessageBox(velmora::ResourceString(IDS_LY_NAME_EXISTS), MB_ICONSTOP);
    Select(row);
    EditLater(row);
    return;
  }
  m_pQJ3File->SetLayerName(layer, name);
  Fill();
  m_bChanged = true;
  Select(row);
}

void CFeatureLayersDlg::OnNewLayer()
{
  if (!m_pQJ3File)
    return;
  // The layer starts without a name and its editor is opened straight away. If it is left unnamed,
  // OnKillActive will not let the page go.
  m_pQJ3File->CreateNewLayer(CString(), kNewLayerColour, nullptr, nullptr);
  Fill();
  EnableLayerButtons();
  // The last row is taken as the new layer, which relies on CreateNewLayer adding at the end.
  const int last = m_list.GetItemCount() - 1;
  Select(last);
  if (last >= 0)
    m_list.EditLabel(last);
}

void CFeatureLayersDlg::OnDeleteLayer()
{
  const int row = SelectedRow();
  if (!m_pQJ3File || row < 0 || row >= m_pQJ3File->NumberOfLayers())
    return;
  if (AfxMessageBox(velmora::ResourceString(IDS_LY_DELETE_LAYER_ASK), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  m_pQJ3File->DeleteLayer(static_cast<std::uint16_t>(row));
  Fill();
  EnableLayerButtons();
  const int count = m_list.GetItemCount();
  // The highlight stays at the same position, or moves to the new last row: deleting row 4 of rows
  // 0 to 4 leaves four rows, and min(4, 3) selects row 3.
  if (count > 0)
    Select(std::min(row, count - 1));
  else
    m_list.SetSelectionMark(-1);
  m_bChanged = true;
}

void CFeatureLayersDlg::OnSetColor()
{
  const int row = SelectedRow();
  if (!m_pQJ3File || row < 0 || row >= m_pQJ3File->NumberOfLayers()) {
    m_list.SetFocus();
    return;
  }
  const auto layer = static_cast<std::uint16_t>(row);
  VU21ColorDlg dialog(m_pQJ3File->LayerColorIdx(layer), VU21ColorDlg::Neither, false, this);
  dialog.SetColorPalette(m_pQJ3File->GetColorPalette());
  if (dialog.DoModal() == IDOK) {
    m_pQJ3File->SetLayerColor(layer, dialog.GetColorIndex());
    // Rebuilt so that the row is drawn again in its new colour; the highlight is then put back.
    Fill();
    Select(row);
    m_bChanged = true;
  }
  m_list.SetFocus();
}

void CFeatureLayersDlg::OnPointLabels()
{
  const int row = SelectedRow();
  if (!m_pQJ3File || row < 0 || row >= m_pQJ3File->NumberOfLayers()) {
    m_list.SetFocus();
    return;
  }
  const auto layer = static_cast<std::uint16_t>(row);
  CFeaturePointLabelsDlg dialog(this);
  dialog.m_pQJ3File = m_pQJ3File;
  dialog.SetLabelBits(m_pQJ3File->LayerState(layer));
  // ApplyTo returns true only when it recalculated cuts and fills. Other label changes lie in the
  // layer states, where OnOK finds them by comparison.
  if (dialog.DoModal() == IDOK && dialog.ApplyTo(*m_pQJ3File, layer))
    m_bChanged = true;
  m_list.SetFocus();
}

void CFeatureLayersDlg::OnAvoidance()
{
  if (!m_pQJ3File)
    return;
  const int row = m_list.GetSelectionMark();
  CAvoidanceLayersDlg dialog(m_pQJ3File, this);
  if (dialog.DoModal() != IDOK)
    return;
  Fill();
  Select(row);
  m_bChanged = true;
}

void CFeatureLayersDlg::SetAllVisible(bool visible)
{
  if (!m_pQJ3File)
    return;
  // The marked row is read before Fill deletes the rows, so that it can be selected again
  // afterwards.
  const int row = m_list.GetSelectionMark();
  for (std::uint16_t layer = 0; layer < m_pQJ3File->NumberOfLayers(); ++layer) {
    const std::uint16_t state = m_pQJ3File->LayerState(layer);
    m_pQJ3File->SetLayerState(layer, visible ? static_cast<std::uint16_t>(state | qjfile_LayerVisible)
                                             : static_cast<std::uint16_t>(state & ~qjfile_LayerVisible));
    if (!visible)
      ClearSelectionOfHiddenLayer(*m_pQJ3File, layer);
  }
  Fill();
  Select(row);
  m_bChanged = true;
}

void CFeatureLayersDlg::OnShowAll()
{
  SetAllVisible(true);
}

void CFeatureLayersDlg::OnShowNone()
{
  SetAllVisible(false);
}

BOOL CFeatureLayersDlg::OnKillActive()
{
  // A name still being edited is taken first, as typed: the editor ends on Enter at once, while
  // the focus leaving it ends it only after this check.
  if (CEdit* editor = m_list.GetEditControl()) {
    // SendMessage returns only after the list has ended the edit and OnEndLabelEdit has run, so
    // the flag, cleared here, then tells how this very edit went.
    m_refused = false;
    editor->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    if (m_refused)
      return FALSE;
  }
  if (m_pQJ3File) {
    // Stops at the first layer whose name is null or empty, selects it and has its editor opened.
    // Returning FALSE keeps the page active.
    for (std::uint16_t layer = 0; layer < m_pQJ3File->NumberOfLayers(); ++layer) {
      const wchar_t* name = m_pQJ3File->LayerName(layer);
      if (name && *name)
        continue;
      AfxMessageBox(velmora::ResourceString(IDS_LY_ALL_LAYERS_NAMED), MB_ICONSTOP);
      Select(layer);
      EditLater(layer);
      return FALSE;
    }
  }
  return CPropertyPage::OnKillActive();
}

void CFeatureLayersDlg::OnOK()
{
  if (m_pQJ3File) {
    // A different count settles the matter, and it also keeps the loop below from reading
    // m_opening with indexes that do not match it.
    if (m_opening.size() != m_pQJ3File->NumberOfLayers()) {
      m_bChanged = true;
    } else {
      for (std::uint16_t layer = 0; layer < m_opening.size(); ++layer)
        if (m_opening[layer].name != FirstChars(m_pQJ3File->LayerName(layer)) ||
            m_opening[layer].state != m_pQJ3File->LayerState(layer))
          m_bChanged = true;
    }
    // Done on every OK, whether or not a change was found.
    m_pQJ3File->RebuildSortedPointList(1);
  }
  CPropertyPage::OnOK();
}

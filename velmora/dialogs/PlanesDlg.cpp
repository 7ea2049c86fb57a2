/*
 * Lists the planes of a project and edits the one shown in the panel beside the list. List row,
 * surface entry and plane share one index, and m_shownRow tells which plane the panel holds, which
 * can differ from the selected row while a click is handled. Geometry and name reach the plane
 * through Apply, whereas the layer and visibility boxes write at once. m_filling marks changes
 * made by the program and m_typing those made by keys, and together they decide whether an edit's
 * change enables the Apply button.
 */
#include "velmora/dialogs/PlanesDlg.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPlane.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/PlanesResource.h"
#include "velmora/resources/SurfaceListsResource.h"
#include "zentha/GeoTypes.h"

#include <initializer_list>

BEGIN_MESSAGE_MAP(CPlanesDlg, CDialog)
ON_BN_CLICKED(IDC_PL_NEW, &CPlanesDlg::OnNew)
ON_BN_CLICKED(IDC_PL_COPY, &CPlanesDlg::OnCopy)
ON_BN_CLICKED(IDC_PL_DELETE, &CPlanesDlg::OnDelete)
ON_BN_CLICKED(IDC_PL_APPLY, &CPlanesDlg::OnApply)
ON_NOTIFY(NM_CLICK, IDC_PL_LIST, &CPlanesDlg::OnListClick)
ON_NOTIFY(NM_RCLICK, IDC_PL_LIST, &CPlanesDlg::OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_PL_LIST, &CPlanesDlg::OnListDoubleClick)
ON_NOTIFY(LVN_KEYDOWN, IDC_PL_LIST, &CPlanesDlg::OnListKeyDown)
ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_PL_LIST, &CPlanesDlg::OnBeginLabelEdit)
ON_NOTIFY(LVN_ENDLABELEDIT, IDC_PL_LIST, &CPlanesDlg::OnEndLabelEdit)
ON_CBN_SELENDOK(IDC_PL_LAYER, &CPlanesDlg::OnLayerChosen)
ON_CBN_SELENDOK(IDC_PL_VISIBLE, &CPlanesDlg::OnVisibilityChosen)
ON_EN_CHANGE(IDC_PL_NAME, &CPlanesDlg::OnPanelChanged)
ON_EN_CHANGE(IDC_PL_FIRST, &CPlanesDlg::OnPanelChanged)
ON_EN_CHANGE(IDC_PL_SECOND, &CPlanesDlg::OnPanelChanged)
ON_EN_CHANGE(IDC_PL_ELEVATION, &CPlanesDlg::OnPanelChanged)
ON_EN_CHANGE(IDC_PL_ORIENTATION, &CPlanesDlg::OnPanelChanged)
ON_EN_CHANGE(IDC_PL_MAINFALL, &CPlanesDlg::OnPanelChanged)
ON_EN_CHANGE(IDC_PL_CROSSFALL, &CPlanesDlg::OnPanelChanged)
END_MESSAGE_MAP()

CPlanesDlg::CPlanesDlg(CQJ3File* project, CWnd* parent)
    : CDialog(IDD_PLANES, parent), CSurfaceListDlgBase(project, geosurf_Plane), m_defaultGridInterval(15.24),
      m_pUnits(CQuantityUnits::Instance())
{
  // No plane is current and the point is unset until the dialog is filled.
  m_currentIndex = kNoPlane;
  m_point.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
}

CPlanesDlg::~CPlanesDlg() = default;

CGeoPlane* CPlanesDlg::PlaneOf(int row) const
{
  CQJ3Surface* entry = Entry(row);
  // Gives null for a row without an entry, and also for an entry whose child is not a CGeoPlane.
  return entry ? dynamic_cast<CGeoPlane*>(entry->Child()) : nullptr;
}

void CPlanesDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PL_LIST, m_list);
  DDX_DescriptionControl(pDX, IDC_PL_NAME, m_name);
  DDX_LayerControl(pDX, IDC_PL_LAYER, m_layer);
  DDX_Control(pDX, IDC_PL_VISIBLE, m_visible);
  DDX_Control(pDX, IDC_PL_FIRST_LABEL, m_firstLabel);
  DDX_Control(pDX, IDC_PL_SECOND_LABEL, m_secondLabel);
  DDX_Control(pDX, IDC_PL_ELEVATION_LABEL, m_elevationLabel);
  // The edits before the entry control, which then takes their values into the point.
  DDX_HorizontalDistanceControl(pDX, IDC_PL_FIRST, m_first);
  DDX_HorizontalDistanceControl(pDX, IDC_PL_SECOND, m_second);
  DDX_VerticalDistanceControl(pDX, IDC_PL_ELEVATION, m_elevation);
  DDX_CoordinateControl(pDX, IDC_PL_POINT_ENTRY, m_pointEntry);
  DDX_BearingControl(pDX, IDC_PL_ORIENTATION, m_orientation);
  DDX_GradeControl(pDX, IDC_PL_MAINFALL, m_mainfall);
  DDX_GradeControl(pDX, IDC_PL_CROSSFALL, m_crossfall);
}

BOOL CPlanesDlg::OnInitDialog()
{
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{&m_name, &m_first, &m_second, &m_elevation, &m_orientation,
                                                         &m_mainfall, &m_crossfall})
    edit->SetUnits(m_pUnits);
  // Filling the edits sends change notifications; the flag keeps them from enabling Apply until
  // initialisation ends.
  m_filling = true;
  CDialog::OnInitDialog();
  CRect client;
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, L"", LVCFMT_LEFT, client.Width());
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The edits and labels must be attached by the exchange in the base call before the entry
  // control is tied to them.
  m_pointEntry.Initialise(&m_point, &m_first, &m_second, &m_elevation, &m_firstLabel, &m_secondLabel,
                          &m_elevationLabel, m_pUnits, false, 0, coordedit_Words);

  const CQJ3Surface* current = Entry(m_currentIndex);
  m_layer.Initialise(Project(), current ? current->Layer() : surflist_NoLayer, layercombo_NoLayer);
  const struct {
    UINT text;
    std::uint16_t flags;
  } visibilities[] = {{IDS_SL_YES, surflist_Visible}, {IDS_SL_NO, surflist_Hidden}, {IDS_SL_AS_PER_LAYER, surflist_AsPerLayer}};
  // Each choice carries its flag as item data, so later code compares flags and does not depend on
  // the texts or their order.
  for (const auto& v : visibilities)
    m_visible.SetItemData(m_visible.AddString(velmora::ResourceString(v.text)), v.flags);

  FillList();
  // An index past the end moves to the last row: with 3 planes, 5 becomes 2.
  if (RowCount() > 0 && m_currentIndex >= RowCount())
    m_currentIndex = RowCount() - 1;
  EnableApply(false);
  ShowRow(IsRow(m_currentIndex) ? m_currentIndex : -1);
  m_shownRow = IsRow(m_currentIndex) ? m_currentIndex : -1;
  m_filling = false;
  return FALSE; // the focus is where showing the row put it
}

void CPlanesDlg::FillList()
{
  m_list.DeleteAllItems();
  // Rows are inserted in entry order, so that a list row can be used directly as an entry index.
  for (int row = 0; row < RowCount(); ++row)
    m_list.InsertItem(row, Entry(row)->Name());
  const BOOL any = RowCount() > 0 ? TRUE : FALSE;
  GetDlgItem(IDC_PL_COPY)->EnableWindow(any);
  GetDlgItem(IDC_PL_DELETE)->EnableWindow(any);
}

void CPlanesDlg::SelectRow(int row)
{
  // Sets selection, focus and selection mark together, then gives the list the keyboard focus. A
  // label edit in progress would end with that, so callers start theirs afterwards.
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(row);
  m_list.SetFocus();
}

void CPlanesDlg::EnableApply(bool enable)
{
  GetDlgItem(IDC_PL_APPLY)->EnableWindow(enable ? TRUE : FALSE);
}

void CPlanesDlg::ShowRow(int row, bool select)
{
  // The earlier state is restored at the end, so a call from OnInitDialog does not clear the flag
  // that is still needed there.
  const bool wasFilling = m_filling;
  m_filling = true;
  const bool isRow = IsRow(row);
  if (isRow) {
    if (select)
      SelectRow(row);
    const CQJ3Surface& entry = *Entry(row);
    // Relies on every valid row holding a plane, since the pointer is used without a test.
    CGeoPlane& plane = *PlaneOf(row);
    m_name.SetValue(entry.Name());
    m_layer.Initialise(Project(), entry.Layer(), layercombo_NoLayer);
    // Flags that match none of the choices show the first one, without changing the entry.
    int choice = 0;
    for (int i = 0; i < m_visible.GetCount(); ++i)
      if (m_visible.GetItemData(i) == entry.Flags()) {
        choice = i;
        break;
      }
    m_visible.SetCurSel(choice);
    m_point.SetGrid(plane.PointOnSurface());
    m_orientation.m_value = plane.MainfallOrientation();
    m_mainfall.m_value = plane.Mainfall();
    m_crossfall.m_value = plane.Crossfall();
  } else {
    m_name.SetValue(L"");
    m_point.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
    m_orientation.m_value = GEO_UNSET;
    m_mainfall.m_value = GEO_UNSET;
    m_crossfall.m_value = GEO_UNSET;
  }
  // A shown plane can be edited again after an empty panel disabled its edits.
  for (int id : {IDC_PL_NAME, IDC_PL_ORIENTATION, IDC_PL_MAINFALL, IDC_PL_CROSSFALL})
    GetDlgItem(id)->EnableWindow(isRow ? TRUE : FALSE);
  // The values above sit only in the members until this exchange puts them into the edits, still
  // under m_filling.
  UpdateData(FALSE);
  m_filling = wasFilling;
}

bool CPlanesDlg::CheckName()
{
  CString name;
  // Reads the window's text directly, so the check also works before any exchange, as when a row
  // is clicked.
  GetDlgItemText(IDC_PL_NAME, name);
  UINT refusal = 0;
  if (name.IsEmpty()) {
    refusal = IDS_PL_NAME_EMPTY;
  } else {
    // The shown row is left out, or an unchanged name would count as its own duplicate. The
    // comparison is with the list's texts and is case-sensitive.
    for (int row = 0; row < m_list.GetItemCount(); ++row)
      if (row != m_shownRow && m_list.GetItemText(row, 0) == name) {
        refusal = IDS_PL_NAME_DUPLICATE;
        break;
      }
  }
  if (!refusal)
    return true;
  AfxMessageBox(velmora::ResourceString(refusal), MB_OK | MB_ICONEXCLAMATION);
  GetDlgItem(IDC_PL_NAME)->SetFocus();
  return false;
}

bool CPlanesDlg::Apply()
{
  // A caller that must write into a given row sets m_applyTarget first and resets it to -1
  // afterwards; -1 means the row is worked out from the selection.
  const int target = m_applyTarget == -1 ? PanelRow(SelectedRow()) : m_applyTarget;
  if (!IsRow(target))
    return m_applyFailed = false, true; // nothing to write into
  UpdateData(TRUE);
  // All values and the name are checked before the first write, so a refusal leaves both entry and
  // plane unchanged.
  const geo_nee point = m_point.Grid();
  if (point.north == GEO_UNSET || point.east == GEO_UNSET || point.elev == GEO_UNSET ||
      m_orientation.m_value == GEO_UNSET || m_mainfall.m_value == GEO_UNSET || m_crossfall.m_value == GEO_UNSET) {
    velmora::dialogs::RefuseNullValue();
    m_applyFailed = true;
    return false;
  }
  if (!CheckName()) {
    m_applyFailed = true;
    return false;
  }
  CString name;
  GetDlgItemText(IDC_PL_NAME, name);
  // The name is kept in three places, the entry, the list row and the plane, and all are updated
  // here.
  Entry(target)->SetName(name);
  m_list.SetItemText(target, 0, name);
  SelectRow(target);
  CGeoPlane& plane = *PlaneOf(target);
  plane.SetName(name);
  plane.SetSlopingPlane(point, m_orientation.m_value, m_mainfall.m_value, m_crossfall.m_value);
  // The edits show what was written, without that counting as a change.
  ShowRow(target, false);
  EnableApply(false);
  m_applyFailed = false;
  return true;
}

void CPlanesDlg::OnApply()
{
  Apply();
}

void CPlanesDlg::OnListClick(NMHDR*, LRESULT* result)
{
  *result = 0;
  // The list has already moved its selection when the notification arrives, so this is the new row
  // while m_shownRow is still the one being left. A click beside the rows may leave nothing
  // selected and is ignored.
  const int clicked = SelectedRow();
  if (!IsRow(clicked))
    return;
  if (IsRow(m_shownRow)) {
    // A bad name stops the move: the selection goes back to the row whose name is still in the
    // panel.
    if (!CheckName()) {
      m_list.SetItemState(m_shownRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_list.SetSelectionMark(m_shownRow);
      return;
    }
    // Unapplied changes go into the plane being left; a null value is reported and the click
    // goes on, leaving that plane as it was.
    m_applyTarget = m_shownRow;
    // On success this selects the row being left again; the ShowRow at the end returns the
    // selection to the clicked one.
    Apply();
    m_applyTarget = -1;
  }
  m_shownRow = clicked;
  EnableApply(false);
  ShowRow(clicked);
}

void CPlanesDlg::OnListDoubleClick(NMHDR*, LRESULT* result)
{
  *result = 0;
  OnOK();
}

void CPlanesDlg::OnListKeyDown(NMHDR* header, LRESULT* result)
{
  *result = 1;
  const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
  if (key->wVKey != VK_UP && key->wVKey != VK_DOWN)
    return;
  // At either end the target is no row, for example Down on row 4 of 5 gives 5, and the panel
  // stays as it is.
  const int from = SelectedRow();
  const int to = key->wVKey == VK_DOWN ? from + 1 : from - 1;
  if (!IsRow(from) || !IsRow(to))
    return;
  // The list moves its own selection to the same row after this notification; the panel drops
  // what was not applied and shows that row.
  m_shownRow = to;
  EnableApply(false);
  // Selecting here as well would move twice: Down on row 2 would select 3 and the list would then
  // go on to 4.
  ShowRow(to, false);
}

void CPlanesDlg::OnBeginLabelEdit(NMHDR* header, LRESULT* result)
{
  // Kept because OnEndLabelEdit takes the row from this member and not from its own notification.
  m_renamedRow = reinterpret_cast<const NMLVDISPINFO*>(header)->item.iItem;
  *result = FALSE;
}

void CPlanesDlg::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
  *result = FALSE; // the rows are rebuilt here
  const auto* info = reinterpret_cast<const NMLVDISPINFO*>(header);
  const int row = m_renamedRow;
  // Cleared before any return, so a cancelled edit leaves no row behind for the next one.
  m_renamedRow = -1;
  if (!info->item.pszText || !IsRow(row))
    return; // cancelled: the name stays
  Entry(row)->SetName(CString(info->item.pszText));
  FillList();
  m_shownRow = row;
  ShowRow(row);
}

// The layer and visibility boxes are part of the panel: their choice goes to the plane it shows.
void CPlanesDlg::OnLayerChosen()
{
  if (CQJ3Surface* entry = Entry(PanelRow(SelectedRow())))
    entry->SetLayer(m_layer.GetCurLayer());
}

void CPlanesDlg::OnVisibilityChosen()
{
  CQJ3Surface* entry = Entry(PanelRow(SelectedRow()));
  const int choice = m_visible.GetCurSel();
  // A negative choice means nothing is selected in the box, and the entry keeps its flags.
  if (entry && choice >= 0)
    entry->SetFlags(static_cast<std::uint16_t>(m_visible.GetItemData(choice)));
}

BOOL CPlanesDlg::PreTranslateMessage(MSG* msg)
{
  const int id = ::GetDlgCtrlID(msg->hwnd);
  const bool panelEdit = ::GetParent(msg->hwnd) == m_hWnd &&
                         (id == IDC_PL_NAME || id == IDC_PL_FIRST || id == IDC_PL_SECOND || id == IDC_PL_ELEVATION ||
                          id == IDC_PL_ORIENTATION || id == IDC_PL_MAINFALL || id == IDC_PL_CROSSFALL);
  const WPARAM key = msg->wParam;
  // Set before the message is dispatched, because the edit's change notification arrives during
  // that dispatch. Tab, Enter and Escape are left out as they do not edit; Delete is tested as a
  // key press because it produces no character. Any other message sets the flag back to false.
  m_typing = panelEdit && ((msg->message == WM_CHAR && key != L'\t' && key != L'\r' && key != 0x1B) ||
                           (msg->message == WM_KEYDOWN && (key == VK_DELETE || key == VK_BACK)));
  return CDialog::PreTranslateMessage(msg);
}

void CPlanesDlg::OnPanelChanged()
{
  if (!m_filling && m_typing)
    EnableApply(true);
}

void CPlanesDlg::OnNew()
{
  auto* plane = new CGeoPlane;
  // A new plane starts level through the origin, with the default grid spacing and no grid
  // orientation, so Apply finds no null value in it.
  plane->SetSlopingPlane(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0);
  plane->SetGridInterval(m_defaultGridInterval, GEO_UNSET);
  const int row = AppendEntry(plane, 0);
  FillList();
  SelectRow(row);
  EnableApply(false);
  ShowRow(row);
  // Comes after the last focus change, since a label edit ends when its box loses the focus.
  m_list.EditLabel(row);
  m_shownRow = row;
}

void CPlanesDlg::OnCopy()
{
  // Without a selected plane there is nothing to copy and no entry is added.
  const CGeoPlane* source = PlaneOf(SelectedRow());
  if (!source)
    return;
  auto* plane = new CGeoPlane;
  *plane = *source;
  const int row = AppendEntry(plane, 0);
  FillList();
  SelectRow(row);
  m_list.EditLabel(row);
  m_shownRow = row;
}

void CPlanesDlg::OnDelete()
{
  const int row = SelectedRow();
  if (!IsRow(row))
    return;
  if (AfxMessageBox(velmora::ResourceString(IDS_PL_CONFIRM_DELETE), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  DeleteEntries({row});
  FillList();
  if (RowCount() > 0) {
    // The row that moved up takes the selection, or the new last one: of 4 planes, deleting row 1
    // selects 1 and deleting row 3 selects 2.
    const int next = row < RowCount() ? row : RowCount() - 1;
    m_list.EnsureVisible(next, FALSE);
    SelectRow(next);
    m_currentIndex = next;
    m_shownRow = next;
  } else {
    m_currentIndex = kNoPlane;
    m_shownRow = -1;
  }
  EnableApply(false);
  // With no plane left this receives -1, which empties the panel and disables the edits it covers.
  ShowRow(m_shownRow);
}

void CPlanesDlg::OnOK()
{
  UpdateData(TRUE);
  const int row = SelectedRow();
  // With no row selected the dialog still closes with IDOK, and kNoPlane tells the opener that no
  // plane was chosen.
  if (!IsRow(row)) {
    m_currentIndex = kNoPlane;
    EndDialog(IDOK);
    return;
  }
  m_applyTarget = PanelRow(row);
  const bool applied = Apply();
  // Reset before the result is looked at, so a refused OK does not tie the next Apply to this row.
  m_applyTarget = -1;
  if (!applied)
    return;
  // Reached only when Apply succeeded; after a refusal the dialog stays open with the current
  // index unchanged.
  m_currentIndex = row;
  EndDialog(IDOK);
}

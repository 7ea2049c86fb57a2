/*
 * Holds the pages' controls and copies the chosen parts of the source into the target. On Next,
 * OnWizardNext calls the page's Apply and moves on only if it returns true; the surface, pattern,
 * line and point pages first empty their part of the target, so a page can be applied again after
 * Back. List pages keep choices as record numbers, which stay fixed while sorting moves the rows,
 * and CQJ3WizardRowChoice keeps those choices and the highlighted rows in step. Recipients, import
 * options and the output path are kept in the shared wizard object.
 */
#include "project/wizard/QJ3WizardPages.h"

#include "project/LayerCombo.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/wizard/QJ3Wizard.h"
#include "project/wizard/QJ3WizardIds.h"
#include "project/wizard/QJ3WizardRoute.h"
#include "pemrin/ControlFonts.h"
#include "platform/mfc/WaitCursor.h"
#include "zentha/Paths.h"

#include <algorithm>

// --- Common navigation ---

BOOL CQJ3WizardPage::OnSetActive()
{
  m_wizard->SetButtonsFor(m_page);
  return CWizardPage::OnSetActive();
}

LRESULT CQJ3WizardPage::OnWizardNext()
{
  // Apply has to come before MoveNext, because the route looks at the target's content to pick the
  // next page. When Apply returns false the sheet stays where it is.
  if (Apply())
    m_wizard->MoveNext(m_page);
  return -1; // the page moved the sheet itself (or stays)
}

// Back does not call Apply, so what was changed on this page since its last Next has not reached
// the target.
LRESULT CQJ3WizardPage::OnWizardBack()
{
  m_wizard->MoveBack(m_page);
  return -1;
}

// --- Chosen rows of the virtual lists ---

namespace {

bool Contains(const std::vector<int>& list, int value)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A page's virtual list: full-row selection, the control set's context menu, a 9-point font of
// the dialog face, one "Name" column as wide as the list less 5 pixels, and small icons cut from a
// strip (square, as high as the strip, black the transparent colour).
void SetUpNameList(CWnd& page, int listId, VU21ListCtrl& list, CFont& font, CImageList& icons, UINT strip)
{
  // The list must be attached to its control before the calls below, which all work on the
  // control's window.
  list.SubclassDlgItem(listId, &page);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The font is created once; a font object that already has a handle is used as it is.
  if (!font.m_hObject)
    font.CreatePointFont(90, _V21DialogFont());
  // The control keeps only the handles of the font and of the image list, so both are passed in by
  // reference from the page and must live as long as the list.
  list.SetFont(&font);
  list.InitialiseContextMenu(0xFFFFFFFF, nullptr);
  CRect client;
  list.GetClientRect(&client);
  list.InsertColumn(0, L"Name", LVCFMT_LEFT, client.Width() - 5);
  CBitmap bitmap;
  if (strip == 0 || !bitmap.LoadBitmap(strip))
    return;
  BITMAP info{};
  bitmap.GetBitmap(&info);
  // The strip's height gives both sides of an icon: a strip 64 pixels wide and 16 high yields four
  // icons of 16 by 16, numbered 0 to 3 from the left.
  icons.Create(info.bmHeight, info.bmHeight, ILC_COLOR32 | ILC_MASK, 0, 4);
  icons.Add(&bitmap, RGB(0, 0, 0));
  list.SetImageList(&icons, LVSIL_SMALL);
}

// Answers the list's request for a row's text and icon.
void FillDispInfo(NMHDR* header, const CString& text, int icon)
{
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  // The list says in the mask which parts it wants, and the buffer belongs to the list. wcsncpy
  // does not end a text that fills the buffer, so the last place is set to zero: with cchTextMax
  // 4, "Lanes" becomes "Lan".
  if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
    wcsncpy(info->item.pszText, text.GetString(), static_cast<std::size_t>(info->item.cchTextMax - 1));
    info->item.pszText[info->item.cchTextMax - 1] = L'\0';
  }
  if (info->item.mask & LVIF_IMAGE)
    info->item.iImage = icon;
}

} // namespace

// Without Ctrl the choice is emptied first, so the clicked record is not found and becomes the
// only one, even if it was chosen before. With Ctrl the record is toggled: {2, 5} and a click on
// record 5 leaves {2}. A row without a record changes nothing.
void CQJ3WizardRowChoice::Click(int row)
{
  const int record = m_record(row);
  if (record < 0)
    return;
  if (!m_list.IsCtrlSelectActive())
    m_chosen.clear();
  const auto at = std::find(m_chosen.begin(), m_chosen.end(), record);
  if (at == m_chosen.end())
    m_chosen.push_back(record);
  else
    m_chosen.erase(at);
  // The highlight is set from the choice after each change, whatever the control itself did with
  // the click.
  Show();
}

// Replaces the whole choice by the records of the rows from first to last, or just empties it when
// select is false. The rows are positions on screen, so after a sort the same range gives other
// records.
void CQJ3WizardRowChoice::Range(const VU21ListCtrl::SELECTION_RANGE& range, bool select)
{
  m_chosen.clear();
  // The range is cut to the rows that exist: first -1 and last 9 in a list of four rows takes rows
  // 0 to 3.
  if (select)
    for (int row = std::max(range.first, 0); row <= range.last && row < m_list.GetItemCount(); ++row) {
      const int record = m_record(row);
      if (record >= 0 && !Contains(m_chosen, record))
        m_chosen.push_back(record);
    }
  Show();
}

// Adds the highlighted rows to the choice and removes nothing. A caller that wants rows without
// highlight dropped must do that itself, as the recipients page does.
void CQJ3WizardRowChoice::TakeSelection()
{
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const int record = m_record(row);
    if (record >= 0 && (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) && !Contains(m_chosen, record))
      m_chosen.push_back(record);
  }
}

// The state mask names only LVIS_SELECTED, so the focus mark of a row is left alone. A row whose
// record is -1 ends up without highlight, since negative records are never put into the choice.
void CQJ3WizardRowChoice::Show()
{
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    m_list.SetItemState(row, Contains(m_chosen, m_record(row)) ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

// --- Surface and Patterns ---

BEGIN_MESSAGE_MAP(CQJ3WizardListDlg, CQJ3WizardPage)
ON_NOTIFY(LVN_GETDISPINFO, IDC_QJ3WIZ_SURFACES, &CQJ3WizardListDlg::OnGetDispInfo)
ON_NOTIFY(LVN_GETDISPINFO, IDC_QJ3WIZ_PATTERNS, &CQJ3WizardListDlg::OnGetDispInfo)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_QJ3WIZ_SURFACES, &CQJ3WizardListDlg::OnColumnClick)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_QJ3WIZ_PATTERNS, &CQJ3WizardListDlg::OnColumnClick)
ON_MESSAGE(V21LM_CELLCLICKED, &CQJ3WizardListDlg::OnCellClicked)
ON_MESSAGE(V21LM_SELECTRANGE, &CQJ3WizardListDlg::OnSelectRange)
ON_MESSAGE(V21LM_SHIFTSELECT, &CQJ3WizardListDlg::OnShiftSelect)
END_MESSAGE_MAP()

CQJ3WizardListDlg::CQJ3WizardListDlg(UINT templateId, int page, int listId)
    : CQJ3WizardPage(templateId, page), m_listId(listId)
{
}

BOOL CQJ3WizardListDlg::OnInitDialog()
{
  CQJ3WizardPage::OnInitDialog();
  SetDlgItemText(IDC_QJ3WIZ_CAPTION, Caption());
  SetUpNameList(*this, m_listId, m_list, m_font, m_icons, IconStrip());
  const int rows = RowCount();
  // The list is virtual: it is told only the number of rows and asks for texts and icons through
  // OnGetDispInfo.
  m_list.SetItemCountEx(rows);
  m_list.InitialiseItemListEx(&CQJ3WizardListDlg::SortText, &QJ3WizardCompareRows, nullptr);
  m_chosen.clear();
  // No sort has happened yet, so a row number can be stored as a record number here.
  if (m_wizard->m_flags & qj3wiz_SelectAll) {
    for (int row = 0; row < rows; ++row)
      m_chosen.push_back(row);
  } else if (rows > 0) {
    // Without a current entry in the source the first row is chosen. The focus and the scroll
    // position follow it, so that in a long list the chosen row can be seen at once. An empty list
    // starts with no choice.
    const int current = CurrentRow() >= 0 ? CurrentRow() : 0;
    m_chosen.push_back(current);
    m_list.SetItemState(current, LVIS_FOCUSED, LVIS_FOCUSED);
    m_list.EnsureVisible(current, FALSE);
  }
  m_choice.Show();
  return TRUE;
}

// Gives the list the text to sort a record by. It is static, so the page comes in as the pointer
// that OnColumnClick hands to SortItemList; a null page or a record out of range gives an empty
// text.
CString CQJ3WizardListDlg::SortText(const void* page, int record, int)
{
  const auto* self = static_cast<const CQJ3WizardListDlg*>(page);
  return self && record >= 0 && record < self->RowCount() ? self->RowText(record) : CString();
}

void CQJ3WizardListDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  // The control asks by row, while the source is indexed by record. After a sort, row 0 may show
  // record 3, and it is the text of record 3 that must be returned.
  const int record = m_list.GetItemIndex(reinterpret_cast<NMLVDISPINFO*>(header)->item.iItem);
  if (record >= 0 && record < RowCount())
    FillDispInfo(header, RowText(record), RowIcon(record));
  *result = 0;
}

void CQJ3WizardListDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  // The selection belongs to the records, not to the rows the sort moves them to.
  m_choice.TakeSelection();
  // The first column has iSubItem 0 and is passed as 1. Show must follow the sort, because the
  // highlight has to move to the rows where the chosen records now are.
  m_list.SortItemList(this, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem + 1, INT_MAX);
  m_choice.Show();
  m_list.Invalidate();
  *result = 0;
}

LRESULT CQJ3WizardListDlg::OnCellClicked(WPARAM, LPARAM record)
{
  m_choice.Click(reinterpret_cast<const VU21ListCtrl::CLICK_RECORD*>(record)->row);
  return 0;
}

LRESULT CQJ3WizardListDlg::OnSelectRange(WPARAM, LPARAM record)
{
  // The message carries a pointer to the list's own range record, which also says whether the
  // range is being selected or cleared.
  const auto* range = reinterpret_cast<const VU21ListCtrl::SELECTION_RANGE*>(record);
  m_choice.Range(*range, range->select);
  return 0;
}

LRESULT CQJ3WizardListDlg::OnShiftSelect(WPARAM, LPARAM record)
{
  // A shift selection chooses its whole range.
  m_choice.Range(*reinterpret_cast<const VU21ListCtrl::SELECTION_RANGE*>(record), true);
  return 0;
}

// Returns indexes into the source in ascending order, so entries are copied to the target in the
// source's order whatever the sort or the order of the clicks. Choosing 4, then 1, gives 1, 4.
std::vector<int> CQJ3WizardListDlg::ChosenRows()
{
  const int count = RowCount();
  std::vector<int> rows;
  if (m_wizard->m_flags & (qj3wiz_SelectAll | qj3wiz_SelectSelected)) {
    for (int row = 0; row < count; ++row)
      rows.push_back(row);
    return rows;
  }
  // Highlights the control may have set without a message to this page are added to the choice;
  // this needs the list's window to exist.
  if (m_list.m_hWnd)
    m_choice.TakeSelection();
  for (int record : m_chosen)
    if (record >= 0 && record < count)
      rows.push_back(record);
  std::sort(rows.begin(), rows.end());
  return rows;
}

CQJ3WizardSurfaceDlg::CQJ3WizardSurfaceDlg()
    : CQJ3WizardListDlg(IDD_QJ3WIZ_SURFACE, qj3wiz_Surface, IDC_QJ3WIZ_SURFACES)
{
}

int CQJ3WizardSurfaceDlg::RowCount() const
{
  return static_cast<int>(m_wizard->m_source->Surfaces().size());
}

CString CQJ3WizardSurfaceDlg::RowText(int row) const
{
  return m_wizard->m_source->Surfaces()[static_cast<std::size_t>(row)]->Name();
}

// Each number is the position of an icon in the strip that IconStrip names, so the cases and the
// picture must be changed together. Any other type gets -1, which is no icon.
int CQJ3WizardSurfaceDlg::RowIcon(int row) const
{
  switch (m_wizard->m_source->Surfaces()[static_cast<std::size_t>(row)]->Type()) {
  case geosurf_Road: return 0;
  case geosurf_Plane: return 1;
  case geosurf_TIN: return 2;
  case geosurf_Grid: return 3;
  default: return -1;
  }
}

UINT CQJ3WizardSurfaceDlg::IconStrip() const
{
  return IDB_QJ3WIZ_SURFACES;
}

// Finds the current surface by comparing pointers, since the source hands out the object and not
// its index. Returns -1 when none matches.
int CQJ3WizardSurfaceDlg::CurrentRow() const
{
  const auto& surfaces = m_wizard->m_source->Surfaces();
  const CQJ3Surface* current = m_wizard->m_source->CurrentSurface();
  for (std::size_t i = 0; i < surfaces.size(); ++i)
    if (surfaces[i] == current)
      return static_cast<int>(i);
  return -1;
}

namespace {

// The target's layer for what sits on `layer` of the source: the one of the same name, made when
// missing as the copied points' and lines' layers are; a layer number the source does not have
// stays as it is.
std::uint16_t TargetLayer(const CQJ3File& source, CQJ3File& target, std::uint16_t layer)
{
  // Numbers below the layer count are matched by name, because the same name may have a different
  // number in each project: source layer 2 "Kerb" becomes 5 if the target's "Kerb" is layer 5. A
  // new layer takes the source layer's colour.
  if (layer >= source.NumberOfLayers())
    return layer;
  const wchar_t* name = source.LayerName(layer);
  const std::uint16_t found = target.NamedLayerIndex(name);
  return found != qjfile_None16
             ? found
             : target.CreateNewLayer(CString(name), source.LayerColorIdx(layer), nullptr, nullptr);
}

} // namespace

bool CQJ3WizardSurfaceDlg::Apply()
{
  CQJ3File& source = *m_wizard->m_source;
  CQJ3File& target = *m_wizard->m_target;
  // Entries are removed from the last to the first, so that a removal does not shift the indexes
  // still to be visited.
  for (int entry = static_cast<int>(target.Surfaces().size()) - 1; entry >= 0; --entry)
    target.RemoveSurface(static_cast<std::uint16_t>(entry));
  // This is the source's index of its current surface, compared below with the chosen source rows.
  // In the target the same surface can have another index: choosing rows 1 and 3 with 3 current
  // makes target entry 1 current.
  const int current = CurrentRow();
  for (int row : ChosenRows()) {
    const CQJ3Surface& from = *source.Surfaces()[static_cast<std::size_t>(row)];
    // A surface the target does not take is passed over and the others are still copied. The
    // back() below is the new copy only because of this check.
    if (!target.AddSurfaceCopy(from))
      continue;
    // The copy keeps the source's layer number: it goes onto the target's layer of that name.
    target.Surfaces().back()->SetLayer(TargetLayer(source, target, from.Layer()));
    if (row == current) // the entry just added (any kind) becomes the current surface
      target.SetCurrentSurfaceIndex(static_cast<std::uint16_t>(target.Surfaces().size() - 1), geosurf_None);
  }
  // If the source's current surface was not among those copied, the first copy becomes current. A
  // target without surfaces is left without one.
  if (!target.Surfaces().empty() && !target.CurrentSurface())
    target.SetCurrentSurfaceIndex(0, geosurf_None);
  return true;
}

CQJ3WizardPatternsDlg::CQJ3WizardPatternsDlg()
    : CQJ3WizardListDlg(IDD_QJ3WIZ_PATTERNS, qj3wiz_Patterns, IDC_QJ3WIZ_PATTERNS)
{
}

const wchar_t* CQJ3WizardPatternsDlg::Caption() const
{
  // The caption is loaded on first use. The returned pointer refers to m_caption, so it stays
  // valid as long as the page does.
  if (m_caption.IsEmpty())
    const_cast<CString&>(m_caption).LoadString(IDS_QJ3WIZ_PATTERNS);
  return m_caption;
}

int CQJ3WizardPatternsDlg::RowCount() const
{
  return m_wizard->m_source->NumberOfPatterns();
}

CString CQJ3WizardPatternsDlg::RowText(int row) const
{
  return m_wizard->m_source->Pattern(static_cast<std::uint16_t>(row))->Name();
}

// An index at or above the number of patterns means there is no current one: with three patterns,
// 3 or more gives -1, and OnInitDialog then falls back to the first row.
int CQJ3WizardPatternsDlg::CurrentRow() const
{
  const std::uint16_t current = m_wizard->m_source->CurrentPatternIndex();
  return current < m_wizard->m_source->NumberOfPatterns() ? current : -1;
}

bool CQJ3WizardPatternsDlg::Apply()
{
  CQJ3File& source = *m_wizard->m_source;
  CQJ3File& target = *m_wizard->m_target;
  // With no patterns p starts at -1 and the loop does not run; p has to be signed for that.
  for (int p = target.NumberOfPatterns() - 1; p >= 0; --p)
    target.RemovePattern(static_cast<std::uint16_t>(p));
  const int current = CurrentRow();
  for (int row : ChosenRows()) {
    const CQJ3HolePattern& from = *source.Pattern(static_cast<std::uint16_t>(row));
    if (!target.AddPattern(&from, TargetLayer(source, target, from.Layer()), from.Flags(),
                           from.CreationTime(), 0))
      continue;
    if (row == current)
      target.SetCurrentPatternIndex(static_cast<std::uint16_t>(target.NumberOfPatterns() - 1));
  }
  // A current index past the end, for instance when the current pattern was not copied, is brought
  // back to the first pattern.
  if (target.NumberOfPatterns() > 0 && target.CurrentPatternIndex() >= target.NumberOfPatterns())
    target.SetCurrentPatternIndex(0);
  return true;
}

// --- Lines and Points ---

namespace {

// The values are offsets from a page's first radio button and, plus one, indexes into its Text
// table. The button ids, the texts and this order must therefore stay in step: choice_Selected is
// the third button and Text(3).
enum Choice { choice_None = 0, choice_All, choice_Selected, choice_ByLayer };

} // namespace

BEGIN_MESSAGE_MAP(CQJ3WizardChoiceDlg, CQJ3WizardPage)
ON_CONTROL_RANGE(BN_CLICKED, IDC_QJ3WIZ_POINTS_NONE, IDC_QJ3WIZ_POINTS_NONE + 3, &CQJ3WizardChoiceDlg::OnChoice)
ON_CONTROL_RANGE(BN_CLICKED, IDC_QJ3WIZ_LINES_NONE, IDC_QJ3WIZ_LINES_NONE + 3, &CQJ3WizardChoiceDlg::OnChoice)
END_MESSAGE_MAP()

CQJ3WizardChoiceDlg::CQJ3WizardChoiceDlg(UINT templateId, int page, int firstRadio)
    : CQJ3WizardPage(templateId, page), m_firstRadio(firstRadio)
{
}

// Sets the starting choice, the labels and which choices are possible. A choice for which the
// source has nothing to offer, no selected items or no layers in the combo, is disabled.
BOOL CQJ3WizardChoiceDlg::OnInitDialog()
{
  const std::uint32_t flags = static_cast<std::uint32_t>(m_wizard->m_flags);
  // The choice is set before the base call, whose data exchange passes it to the radio buttons.
  // qj3wiz_SelectAll wins when both flags are set.
  m_choice = (flags & qj3wiz_SelectAll) ? choice_All : (flags & qj3wiz_SelectSelected) ? choice_Selected : choice_None;
  CQJ3WizardPage::OnInitDialog();
  SetDlgItemText(IDC_QJ3WIZ_CAPTION, Text(0));
  for (int i = 0; i < 4; ++i)
    SetDlgItemText(m_firstRadio + i, Text(i + 1));
  CQJ3File& source = *m_wizard->m_source;
  m_layers.SubclassDlgItem(IDC_QJ3WIZ_LAYER, this);
  m_layers.Initialise(&source, source.DefaultLayer(), layercombo_VisibleOnly);
  if (SelectedInSource() == 0)
    GetDlgItem(m_firstRadio + choice_Selected)->EnableWindow(FALSE);
  if (m_layers.GetCount() == 0)
    GetDlgItem(m_firstRadio + choice_ByLayer)->EnableWindow(FALSE);
  // This comes last because it reads whether the "by layer" button is enabled, which is decided
  // just above.
  EnableLayers();
  return TRUE;
}

void CQJ3WizardChoiceDlg::DoDataExchange(CDataExchange* pDX)
{
  CQJ3WizardPage::DoDataExchange(pDX);
  DDX_Radio(pDX, m_firstRadio, m_choice);
}

// The button's offset from the first one is the choice: the first id plus 2 gives choice_Selected.
// m_choice is updated on each click, so Apply can use it without a data exchange.
void CQJ3WizardChoiceDlg::OnChoice(UINT id)
{
  m_choice = static_cast<int>(id) - m_firstRadio;
  EnableLayers();
}

// The layer combo is usable only while "by layer" is both chosen and enabled.
void CQJ3WizardChoiceDlg::EnableLayers()
{
  if (CWnd* layers = GetDlgItem(IDC_QJ3WIZ_LAYER))
    layers->EnableWindow(m_choice == choice_ByLayer && ::IsWindowEnabled(GetDlgItem(m_firstRadio + choice_ByLayer)->m_hWnd));
}

CQJ3WizardLinesDlg::CQJ3WizardLinesDlg() : CQJ3WizardChoiceDlg(IDD_QJ3WIZ_LINES, qj3wiz_Lines, IDC_QJ3WIZ_LINES_NONE) {}

const wchar_t* CQJ3WizardLinesDlg::Text(int i) const
{
  static const wchar_t* const texts[] = {L"Linework(s)", L"None", L"All polylines", L"Selected polylines only",
                                         L"Polylines by layer"};
  return texts[i];
}

std::uint32_t CQJ3WizardLinesDlg::SelectedInSource() const
{
  return m_wizard->m_source->TotalNumberSelectedPLines();
}

bool CQJ3WizardLinesDlg::Apply()
{
  CQJ3File& source = *m_wizard->m_source;
  CQJ3File& target = *m_wizard->m_target;
  // The target's lines are deleted for every choice, so "None" also takes back what an earlier
  // Next had copied.
  target.DeletePLines(qjfile_AllLayers, true);
  switch (m_choice) {
  case choice_All:
    target.CopyPolylines(source, nullptr, qjfile_AllLayers, qjfile_AllLayers);
    break;
  case choice_Selected:
    target.CopySelectedPLines(source, nullptr);
    break;
  case choice_ByLayer:
    target.CopyPolylinesByLayer(source, m_layers.GetCurLayer(), nullptr, 0xFFFF);
    break;
  default:
    break;
  }
  return true;
}

CQJ3WizardPointsDlg::CQJ3WizardPointsDlg()
    : CQJ3WizardChoiceDlg(IDD_QJ3WIZ_POINTS, qj3wiz_Points, IDC_QJ3WIZ_POINTS_NONE)
{
}

const wchar_t* CQJ3WizardPointsDlg::Text(int i) const
{
  static const wchar_t* const texts[] = {L"Point(s)", L"None", L"All points", L"Selected points only",
                                         L"Points by layer"};
  return texts[i];
}

std::uint32_t CQJ3WizardPointsDlg::SelectedInSource() const
{
  return m_wizard->m_source->TotalNumberSelectedPoints();
}

bool CQJ3WizardPointsDlg::Apply()
{
  CQJ3File& source = *m_wizard->m_source;
  CQJ3File& target = *m_wizard->m_target;
  // As with the lines, the points are deleted first, and with "None" the target ends up without
  // points.
  target.DeletePoints(qjfile_AllLayers, true);
  switch (m_choice) {
  case choice_All:
    target.CopyPoints(source, nullptr, qjfile_AllLayers, 0, qjfile_AllLayers);
    break;
  case choice_Selected:
    target.CopySelectedPoints(source, nullptr);
    break;
  // Differs from "All points" only in the last argument, the combo's layer in place of all layers.
  case choice_ByLayer:
    target.CopyPoints(source, nullptr, qjfile_AllLayers, 0, m_layers.GetCurLayer());
    break;
  default:
    break;
  }
  return true;
}

// --- Control, recipients and flags ---

BEGIN_MESSAGE_MAP(CQJ3WizardControlDlg, CQJ3WizardPage)
ON_BN_CLICKED(IDC_QJ3WIZ_LOCALISATION, &CQJ3WizardControlDlg::OnLocalisation)
END_MESSAGE_MAP()

CQJ3WizardControlDlg::CQJ3WizardControlDlg() : CQJ3WizardPage(IDD_QJ3WIZ_CONTROL, qj3wiz_Control) {}

BOOL CQJ3WizardControlDlg::OnInitDialog()
{
  // Set before the base call, so that the first data exchange shows it in the check box.
  m_localisation = (m_wizard->m_flags & qj3wiz_SelectAll) ? 1 : 0;
  CQJ3WizardPage::OnInitDialog();
  SetDlgItemText(IDC_QJ3WIZ_CAPTION, L"Control data");
  SetDlgItemText(IDC_QJ3WIZ_LOCALISATION, L"Entire Localization, Control points, pzGPS transmitter data");
  SetDlgItemText(IDC_QJ3WIZ_CAUTION, L"Caution : This will overwrite the existing localization!");
  SetDlgItemText(IDC_QJ3WIZ_CONNECTION, L"Tarvello connection details");
  CQJ3File& source = *m_wizard->m_source;
  auto& transformation = source.Transformation();
  // The localization can be chosen if the source has at least one control point or uses a
  // projection; either is enough.
  GetDlgItem(IDC_QJ3WIZ_LOCALISATION)
      ->EnableWindow(transformation.NumberOfPoints() > 0 || transformation.IsProjectionUsed());
  CString siteId, first, second, server;
  std::int32_t port = 0, interval = 0;
  // Several values are fetched, but only the server decides here: the box is enabled when the call
  // succeeds and the server's name is not empty.
  const bool connection = source.GetTarvelloConnectionParams(siteId, first, second, server, port, interval, 0);
  GetDlgItem(IDC_QJ3WIZ_CONNECTION)->EnableWindow(connection && !server.IsEmpty());
  // The caution is shown or hidden by the box's state, so it is brought in line once at the start,
  // before there has been a click.
  OnLocalisation();
  return TRUE;
}

void CQJ3WizardControlDlg::DoDataExchange(CDataExchange* pDX)
{
  CQJ3WizardPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_QJ3WIZ_LOCALISATION, m_localisation);
  DDX_Check(pDX, IDC_QJ3WIZ_CONNECTION, m_connection);
}

void CQJ3WizardControlDlg::OnLocalisation()
{
  GetDlgItem(IDC_QJ3WIZ_CAUTION)->ShowWindow(IsDlgButtonChecked(IDC_QJ3WIZ_LOCALISATION) ? SW_SHOW : SW_HIDE);
}

bool CQJ3WizardControlDlg::Apply()
{
  // The check boxes have no other path into m_localisation and m_connection in this page's code,
  // so they are read from the controls first.
  UpdateData(TRUE);
  CQJ3File& source = *m_wizard->m_source;
  CQJ3File& target = *m_wizard->m_target;
  // The earlier copy is cleared before the box is looked at; a user who comes back and unticks the
  // localization thus gets a target without it.
  target.Transformation().ResetAll();
  target.SetSorvikStationData({});
  if (m_localisation) {
    target.Transformation() = source.Transformation();
    target.SetSorvikStationData(source.SorvikStationData());
  }
  if (m_connection)
    target.ImportData(&source, qjfile_ImportSiteConnection);
  return true;
}

BEGIN_MESSAGE_MAP(CQJ3WizardTarvelloDlg, CQJ3WizardPage)
ON_BN_CLICKED(IDC_QJ3WIZ_OFFLINE, &CQJ3WizardTarvelloDlg::OnOffline)
ON_NOTIFY(LVN_GETDISPINFO, IDC_QJ3WIZ_RECIPIENTS, &CQJ3WizardTarvelloDlg::OnGetDispInfo)
ON_MESSAGE(V21LM_CELLCLICKED, &CQJ3WizardTarvelloDlg::OnCellClicked)
ON_MESSAGE(V21LM_SELECTRANGE, &CQJ3WizardTarvelloDlg::OnSelectRange)
ON_MESSAGE(V21LM_SHIFTSELECT, &CQJ3WizardTarvelloDlg::OnShiftSelect)
END_MESSAGE_MAP()

CQJ3WizardTarvelloDlg::CQJ3WizardTarvelloDlg() : CQJ3WizardPage(IDD_QJ3WIZ_TARVELLO, qj3wiz_Tarvello) {}

BOOL CQJ3WizardTarvelloDlg::OnInitDialog()
{
  CQJ3WizardPage::OnInitDialog();
  SetDlgItemText(IDC_QJ3WIZ_TO, L"To:");
  SetDlgItemText(IDC_QJ3WIZ_DESCRIPTION, L"Description:");
  SetDlgItemText(IDC_QJ3WIZ_OFFLINE, L"Show offline clients");
  CheckDlgButton(IDC_QJ3WIZ_OFFLINE, BST_UNCHECKED);
  // The description is held to 255 characters.
  m_messageEdit.SetMaxLen(255);
  m_messageEdit.SubclassDlgItem(IDC_QJ3WIZ_MESSAGE, this);
  m_messageEdit.SendMessage(EM_LIMITTEXT, 255, 0);
  SetUpNameList(*this, IDC_QJ3WIZ_RECIPIENTS, m_list, m_font, m_icons, IDB_QJ3WIZ_RECIPIENTS);
  // The choice works directly on the wizard's list of recipients, so it is already up to date
  // there after each click. It must exist before FillList, which calls Show on it. It stores
  // indexes into m_recipients, not rows or records.
  m_choice = std::make_unique<CQJ3WizardRowChoice>(m_list, m_wizard->m_chosenRecipients,
                                                   [this](int row) { return RecipientOf(row); });
  FillList();
  return TRUE;
}

// Takes two steps, from row to record through the list's sort order and from record to recipient
// through m_rows. If recipient 1 of four is offline and hidden, m_rows is {0, 2, 3} and record 1
// means recipient 2. Returns -1 when either step fails.
int CQJ3WizardTarvelloDlg::RecipientOf(int row) const
{
  const int record = m_list.GetItemIndex(row);
  return record >= 0 && record < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(record)] : -1;
}

CString CQJ3WizardTarvelloDlg::SortText(const void* page, int record, int)
{
  const auto* self = static_cast<const CQJ3WizardTarvelloDlg*>(page);
  if (!self || record < 0 || record >= static_cast<int>(self->m_rows.size()))
    return CString();
  return self->m_wizard->m_recipients[static_cast<std::size_t>(self->m_rows[static_cast<std::size_t>(record)])].name;
}

// Rebuilds the list for the state of the offline box. m_rows is filled before the control is told
// the new count, since the callbacks for text and sorting look up records in it.
void CQJ3WizardTarvelloDlg::FillList()
{
  const bool all = IsDlgButtonChecked(IDC_QJ3WIZ_OFFLINE) != 0;
  const auto& recipients = m_wizard->m_recipients;
  m_rows.clear();
  for (std::size_t i = 0; i < recipients.size(); ++i)
    if (all || !recipients[i].offline)
      m_rows.push_back(static_cast<int>(i));
  m_list.SetItemCountEx(static_cast<int>(m_rows.size()));
  m_list.InitialiseItemListEx(&CQJ3WizardTarvelloDlg::SortText, &QJ3WizardCompareRows, nullptr);
  m_choice->Show();
  m_list.Invalidate();
}

void CQJ3WizardTarvelloDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  const int recipient = RecipientOf(reinterpret_cast<NMLVDISPINFO*>(header)->item.iItem);
  if (recipient >= 0) {
    const QJ3WizardRecipient& r = m_wizard->m_recipients[static_cast<std::size_t>(recipient)];
    // The second icon needs both a non-zero kind and the offline mark; every other recipient gets
    // the first.
    FillDispInfo(header, r.name, (r.kind != 0 && r.offline) ? 1 : 0);
  }
  *result = 0;
}

// Switches off "set current" and "overwrite project" when a recipient that does not accept import
// options has just been added. Recipients already in `before` are passed over, so a later click
// elsewhere does not clear the options again on their account.
void CQJ3WizardTarvelloDlg::CheckNewlyChosen(const std::vector<int>& before)
{
  for (int recipient : m_wizard->m_chosenRecipients)
    if (!Contains(before, recipient) &&
        !m_wizard->m_recipients[static_cast<std::size_t>(recipient)].acceptsImportOptions) {
      m_wizard->m_setCurrent = 0;
      m_wizard->m_overwriteProject = 0;
    }
}

LRESULT CQJ3WizardTarvelloDlg::OnCellClicked(WPARAM, LPARAM record)
{
  // This must be a copy: Click changes the wizard's list in place, and the comparison needs its
  // earlier state.
  const std::vector<int> before = m_wizard->m_chosenRecipients;
  m_choice->Click(reinterpret_cast<const VU21ListCtrl::CLICK_RECORD*>(record)->row);
  CheckNewlyChosen(before);
  return 0;
}

LRESULT CQJ3WizardTarvelloDlg::OnSelectRange(WPARAM, LPARAM record)
{
  const std::vector<int> before = m_wizard->m_chosenRecipients;
  const auto* range = reinterpret_cast<const VU21ListCtrl::SELECTION_RANGE*>(record);
  m_choice->Range(*range, range->select);
  CheckNewlyChosen(before);
  return 0;
}

LRESULT CQJ3WizardTarvelloDlg::OnShiftSelect(WPARAM, LPARAM record)
{
  const std::vector<int> before = m_wizard->m_chosenRecipients;
  m_choice->Range(*reinterpret_cast<const VU21ListCtrl::SELECTION_RANGE*>(record), true);
  CheckNewlyChosen(before);
  return 0;
}

void CQJ3WizardTarvelloDlg::TakeSelection()
{
  // Rows shown unselected drop their recipients; offline recipients that are not shown keep
  // their choice.
  auto& chosen = m_wizard->m_chosenRecipients;
  // Taken before the rows without highlight are removed, so that a recipient that stays chosen
  // does not count as new.
  const std::vector<int> before = chosen;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const int recipient = RecipientOf(row);
    if (!(m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
      chosen.erase(std::remove(chosen.begin(), chosen.end(), recipient), chosen.end());
  }
  // Adds the highlighted rows once the others are gone; after both steps the shown rows and the
  // choice agree.
  m_choice->TakeSelection();
  CheckNewlyChosen(before);
}

void CQJ3WizardTarvelloDlg::OnOffline()
{
  // The highlights must be read while m_rows still describes the rows on screen. After FillList
  // the same row can stand for another recipient: with {0, 2} shown, row 1 is recipient 2, and
  // with {0, 1, 2} it is recipient 1.
  TakeSelection();
  FillList();
}

bool CQJ3WizardTarvelloDlg::Apply()
{
  TakeSelection();
  // Without a recipient the page reports it and stays; the message and the target are not touched.
  if (m_wizard->m_chosenRecipients.empty()) {
    AfxMessageBox(L"Invalid selection!", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  GetDlgItemText(IDC_QJ3WIZ_MESSAGE, m_wizard->m_message);
  m_wizard->m_target->SetDescription(m_wizard->m_message);
  m_wizard->m_target->SetModifiedFlag(1);
  return true;
}

BEGIN_MESSAGE_MAP(CQJ3WizardFlagsDlg, CQJ3WizardPage)
ON_BN_CLICKED(IDC_QJ3WIZ_SET_CURRENT, &CQJ3WizardFlagsDlg::OnSetCurrent)
END_MESSAGE_MAP()

namespace {

// The boxes that are hidden, shown and enabled as a group. IDC_QJ3WIZ_SET_CURRENT is left out
// because it controls whether they are enabled.
constexpr int kOptionBoxes[] = {IDC_QJ3WIZ_OVERWRITE_PROJECT, IDC_QJ3WIZ_OVERWRITE_SURFACES, IDC_QJ3WIZ_REPLACE_LINES,
                                IDC_QJ3WIZ_REPLACE_POINTS};

} // namespace

CQJ3WizardFlagsDlg::CQJ3WizardFlagsDlg() : CQJ3WizardPage(IDD_QJ3WIZ_FLAGS, qj3wiz_Flags) {}

BOOL CQJ3WizardFlagsDlg::OnInitDialog()
{
  CQJ3WizardPage::OnInitDialog();
  const std::uint32_t flags = static_cast<std::uint32_t>(m_wizard->m_flags);
  SetDlgItemText(IDC_QJ3WIZ_OVERWRITE_PROJECT, L"Overwrite project w. same name");
  SetDlgItemText(IDC_QJ3WIZ_OVERWRITE_SURFACES, L"Overwrite surface w. same name");
  SetDlgItemText(IDC_QJ3WIZ_REPLACE_LINES, L"Replace all lines in layer w. same name");
  SetDlgItemText(IDC_QJ3WIZ_REPLACE_POINTS, L"Replace all points in layer w. same name");
  SetDlgItemText(IDC_QJ3WIZ_SET_CURRENT, (flags & qj3wiz_OfferCurrent)
                                             ? L"Set as current active project"
                                             : L"Import into recipients current active project");
  EnableOptions();
  return TRUE;
}

// Hides all boxes and then shows those that apply, on each activation, because the user may have
// gone back and changed the target's content. An export shows none of them.
BOOL CQJ3WizardFlagsDlg::OnSetActive()
{
  for (int id : kOptionBoxes)
    GetDlgItem(id)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_QJ3WIZ_SET_CURRENT)->ShowWindow(SW_HIDE);
  const std::uint32_t flags = static_cast<std::uint32_t>(m_wizard->m_flags);
  if (!(flags & qj3wiz_Export)) {
    const QJ3WizardContent content = CQJ3WizardRoute::ContentOf(*m_wizard->m_target);
    auto show = [this](int id, bool on) {
      if (on)
        GetDlgItem(id)->ShowWindow(SW_SHOW);
    };
    show(IDC_QJ3WIZ_SET_CURRENT, (flags & qj3wiz_AddTarvello) != 0);
    // Overwriting a whole project is offered with qj3wiz_OfferCurrent; otherwise there is one box
    // for each kind of content present. A target with two surfaces, no polylines and five points
    // shows the surface and point boxes.
    if (flags & qj3wiz_OfferCurrent) {
      show(IDC_QJ3WIZ_OVERWRITE_PROJECT, true);
    } else {
      show(IDC_QJ3WIZ_OVERWRITE_SURFACES, content.surfaces > 0);
      show(IDC_QJ3WIZ_REPLACE_LINES, content.polylines > 0);
      show(IDC_QJ3WIZ_REPLACE_POINTS, content.points > 0);
    }
  }
  return CQJ3WizardPage::OnSetActive();
}

void CQJ3WizardFlagsDlg::DoDataExchange(CDataExchange* pDX)
{
  CQJ3WizardPage::DoDataExchange(pDX);
  const int ids[5] = {IDC_QJ3WIZ_SET_CURRENT, IDC_QJ3WIZ_OVERWRITE_PROJECT, IDC_QJ3WIZ_OVERWRITE_SURFACES,
                      IDC_QJ3WIZ_REPLACE_LINES, IDC_QJ3WIZ_REPLACE_POINTS};
  for (int i = 0; i < 5; ++i)
    DDX_V21CheckBoxControl(pDX, ids[i], m_boxes[i]);
  // The values are exchanged directly with the wizard's members, so a member that CheckNewlyChosen
  // cleared is what the next exchange to the screen shows.
  DDX_Check(pDX, IDC_QJ3WIZ_OVERWRITE_PROJECT, m_wizard->m_overwriteProject);
  DDX_Check(pDX, IDC_QJ3WIZ_OVERWRITE_SURFACES, m_wizard->m_overwriteSurfaces);
  DDX_Check(pDX, IDC_QJ3WIZ_REPLACE_LINES, m_wizard->m_replaceLines);
  DDX_Check(pDX, IDC_QJ3WIZ_REPLACE_POINTS, m_wizard->m_replacePoints);
  DDX_Check(pDX, IDC_QJ3WIZ_SET_CURRENT, m_wizard->m_setCurrent);
}

void CQJ3WizardFlagsDlg::OnSetCurrent()
{
  EnableOptions();
}

void CQJ3WizardFlagsDlg::EnableOptions()
{
  const bool recipients = (m_wizard->m_flags & qj3wiz_AddTarvello) != 0;
  // Without the recipients page the options are always enabled. With it they follow the "set
  // current" box, so unticking that box greys them but does not untick them.
  const bool enable = !recipients || IsDlgButtonChecked(IDC_QJ3WIZ_SET_CURRENT);
  for (int id : kOptionBoxes)
    GetDlgItem(id)->EnableWindow(enable);
}

// --- Summary ---

CQJ3WizardSummaryDlg::CQJ3WizardSummaryDlg() : CQJ3WizardPage(IDD_QJ3WIZ_SUMMARY, qj3wiz_Summary) {}

BOOL CQJ3WizardSummaryDlg::OnInitDialog()
{
  CQJ3WizardPage::OnInitDialog();
  const std::uint32_t flags = static_cast<std::uint32_t>(m_wizard->m_flags);
  // qj3wiz_AddTarvello is tested first, so a run that also has qj3wiz_Export set is headed
  // "Send:".
  SetDlgItemText(IDC_QJ3WIZ_SUMMARY_CAPTION, (flags & qj3wiz_AddTarvello) ? L"Send:"
                                             : (flags & qj3wiz_Export)    ? L"Export:"
                                                                          : L"Import:");
  // These controls are hidden but still used: the name and folder fields hold the texts that
  // OnWizardFinish reads back. A control the dialog does not have is skipped.
  for (int id : {IDC_QJ3WIZ_SUMMARY_TO, IDC_QJ3WIZ_SUMMARY_NAME_LABEL, IDC_QJ3WIZ_NAME, IDC_QJ3WIZ_FOLDER,
                 IDC_QJ3WIZ_SUMMARY_COMBO, IDC_QJ3WIZ_SUMMARY_BUTTON})
    if (CWnd* control = GetDlgItem(id))
      control->ShowWindow(SW_HIDE);
  SetDlgItemText(IDC_QJ3WIZ_NAME, m_wizard->m_source->Name());
  SetDlgItemText(IDC_QJ3WIZ_FOLDER, _halvexOrvanPath());
  return TRUE;
}

BOOL CQJ3WizardSummaryDlg::OnSetActive()
{
  {
    CWaitCursor wait;
    // The text is made anew on each activation, since the target may have changed after a Back. It
    // stays in m_summary, where SummaryText finds it once the sheet has closed; the inner block
    // ends the wait cursor before the text is shown.
    m_summary = QJ3WizardSummary(*m_wizard->m_target);
  }
  SetDlgItemText(IDC_QJ3WIZ_SUMMARY_TEXT, m_summary);
  return CQJ3WizardPage::OnSetActive();
}

BOOL CQJ3WizardSummaryDlg::OnWizardFinish()
{
  CString text;
  GetDlgItemText(IDC_QJ3WIZ_NAME, text);
  // The target's name and the output path are both made from this one result, so that they agree.
  // The path is only stored for the caller; nothing is saved here.
  const CString name = QJ3WizardProjectName(text);
  m_wizard->m_target->SetName(name);
  m_wizard->m_target->SetModifiedFlag(1);
  CString folder;
  GetDlgItemText(IDC_QJ3WIZ_FOLDER, folder);
  m_wizard->m_outputPath = QJ3WizardOutputPath(folder, name);
  return CQJ3WizardPage::OnWizardFinish();
}

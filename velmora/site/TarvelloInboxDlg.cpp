/*
 * Lists the design files in the in-box folder, previews the selected one and opens, saves, deletes
 * or merges it. LoadEntries fills m_entries, whose order stays put while the list control sorts
 * its rows over it; m_selected is an index into m_entries, so EntryOfRow and RowOfEntry translate
 * between the two. A new selection runs SelectRow, then ShowEntry, which reads the file into
 * m_preview, then UpdatePreview, which redraws it and sets the buttons. Merge takes its data from
 * m_preview and not from the disk, and m_previewPath tells which file that data came from.
 */
#include "velmora/site/TarvelloInboxDlg.h"

#include "pemrin/ProgressCtrl.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/planwnd/QJ3WndB.h"
#include "velmora/QJ3Doc.h"
#include "velmora/resources/SiteChatResource.h"
#include "zentha/Paths.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace {

struct Column {
  const wchar_t* caption;
  int width;
};
// The position in this table is the column number that arrives as iSubItem, so the order has to
// agree with the kInbox column constants and with InboxCellText. Moving an entry here alone would
// put texts under the wrong captions.
constexpr Column kColumns[] = {{L"From", 130},      {L"Received", 130}, {L"Description", 280}, {L"Layer", 200},
                               {L"Points", 80},     {L"Lines", 80},     {L"Surfaces", 200}};

} // namespace

BEGIN_MESSAGE_MAP(CTarvelloInboxDlg, CDialog)
ON_NOTIFY(LVN_GETDISPINFOW, IDC_INBOX_LIST, &CTarvelloInboxDlg::OnGetDispInfo)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_INBOX_LIST, &CTarvelloInboxDlg::OnItemChanged)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_INBOX_LIST, &CTarvelloInboxDlg::OnColumnClick)
ON_MESSAGE(V21LM_GETCOMBOLIST, &CTarvelloInboxDlg::OnComboChoices)
ON_MESSAGE(V21LM_ENDEDIT, &CTarvelloInboxDlg::OnComboEndEdit)
ON_BN_CLICKED(IDC_INBOX_OPEN, &CTarvelloInboxDlg::OnOpen)
ON_BN_CLICKED(IDC_INBOX_SAVE_AS, &CTarvelloInboxDlg::OnSaveAs)
ON_BN_CLICKED(IDC_INBOX_DELETE, &CTarvelloInboxDlg::OnDelete)
ON_BN_CLICKED(IDC_INBOX_IMPORT_ALL, &CTarvelloInboxDlg::OnImportAll)
ON_BN_CLICKED(IDC_INBOX_POINTS_ONLY, &CTarvelloInboxDlg::OnPointsOnly)
ON_BN_CLICKED(IDC_INBOX_LINES_ONLY, &CTarvelloInboxDlg::OnLinesOnly)
ON_BN_CLICKED(IDC_INBOX_SURFACE_ONLY, &CTarvelloInboxDlg::OnSurfaceOnly)
ON_BN_CLICKED(IDC_INBOX_CONTROL_ONLY, &CTarvelloInboxDlg::OnControlOnly)
END_MESSAGE_MAP()

CTarvelloInboxDlg::CTarvelloInboxDlg(CQJ3Doc* document, const CString& inboxFolder, CWnd* parent)
    : CDialog(IDD_TARVELLO_INBOX, parent), m_document(document),
      m_folder(inboxFolder.IsEmpty() ? DefaultFolder() : inboxFolder)
{
}

CTarvelloInboxDlg::~CTarvelloInboxDlg() = default;

CString CTarvelloInboxDlg::DefaultFolder()
{
  return CString(_halvexOrvanPath()) + L"\\Inbox";
}

int CTarvelloInboxDlg::Ask(const CString& text)
{
  return AfxMessageBox(text, MB_OKCANCEL);
}

BOOL CTarvelloInboxDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_INBOX_LIST, this);
  m_progress.SubclassDlgItem(IDC_INBOX_PROGRESS, this);
  if (CWnd* placeholder = GetDlgItem(IDC_INBOX_PREVIEW)) {
    // The hidden placeholder only supplies the place of the preview. Its rectangle comes in screen
    // coordinates, while Create wants those of the dialog, and it is shrunk by 2 on each side: 300
    // by 200 becomes 296 by 196.
    placeholder->GetWindowRect(&m_previewRect);
    ScreenToClient(&m_previewRect);
    m_previewRect.DeflateRect(2, 2);
    placeholder->ShowWindow(SW_HIDE);
  }
  // Must exist before the first ShowEntry or UpdatePreview, as UpdatePreview uses it without a
  // test.
  m_preview = std::make_unique<CQJ3File>();
  m_previewWnd = std::make_unique<CQJ3WndB>();
  m_previewWnd->SetContext(CQuantityUnits::Instance(), this, 0);
  m_previewWnd->SetMapBkColor(0);
  m_previewWnd->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, m_previewRect, this, IDC_INBOX_PREVIEW);
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
    m_list.InsertColumn(i, kColumns[i].caption, LVCFMT_LEFT, kColumns[i].width);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // The choices for these two columns are supplied by OnComboChoices, and the pick comes back
  // through OnComboEndEdit.
  m_list.SetComboColumn(kInboxLayer, true);
  m_list.SetComboColumn(kInboxSurfaces, true);
  m_selected = -1;
  LoadEntries();
  // LoadEntries sets m_selected before it highlights the row, so SelectRow sees no change and
  // reads nothing; the first file has to be shown here. UpdatePreview runs for an empty list too,
  // because it also sets the buttons.
  if (!m_entries.empty())
    ShowEntry();
  UpdatePreview();
  // FALSE, since LoadEntries has already given the focus to the list; TRUE would let the dialog
  // move it to its first control.
  return FALSE;
}

void CTarvelloInboxDlg::PostNcDestroy()
{
  // The preview window has had its own destruction by now (a child's comes after the dialog's
  // WM_DESTROY), which ends its drawing thread; then the window object and the project go.
  m_previewWnd.reset();
  m_preview.reset();
  CDialog::PostNcDestroy();
}

// Callback of the list's sort; data is the dialog passed to SortItemList, and item is an index
// into m_entries. An index out of range yields an empty text.
CString CTarvelloInboxDlg::SortText(const void* data, int item, int column)
{
  const auto* self = static_cast<const CTarvelloInboxDlg*>(data);
  if (!self || item < 0 || item >= static_cast<int>(self->m_entries.size()))
    return CString();
  // The list's columns are 1-based here.
  return InboxSortText(self->m_entries[static_cast<size_t>(item)], column - 1);
}

int CTarvelloInboxDlg::CompareTexts(int column, const CString* a, const CString* b)
{
  return CompareInboxSortTexts(column - 1, *a, *b);
}

void CTarvelloInboxDlg::LoadEntries()
{
  m_entries = LoadInboxEntries(m_folder);
  // The list holds no texts of its own, only a count, and asks for each cell through
  // OnGetDispInfo. The count must therefore match m_entries before the rows are sorted or drawn.
  m_list.SetItemCountEx(static_cast<int>(m_entries.size()));
  m_list.InitialiseItemListEx(&CTarvelloInboxDlg::SortText, &CTarvelloInboxDlg::CompareTexts, nullptr);
  // Newest first: the sort column is signed by its direction (1-based); no second key.
  m_list.SortItemList(this, -(kInboxReceived + 1), INT_MAX);
  // Index -1 addresses all rows, so this clears the whole selection.
  m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (m_selected >= static_cast<int>(m_entries.size()))
    m_selected = -1;
  // Row 0 after the sort is the newest file, which need not be entry 0: if the newest of three
  // files is entry 2, m_selected becomes 2.
  if (!m_entries.empty() && m_selected < 0)
    m_selected = EntryOfRow(0);
  const int row = RowOfEntry(m_selected);
  if (row >= 0) {
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(row);
  }
  m_list.SetFocus();
  m_list.Invalidate();
}

// Gives -1 for a row without a valid entry, so callers can test the result instead of checking the
// row first.
int CTarvelloInboxDlg::EntryOfRow(int row) const
{
  const int entry = m_list.GetItemIndex(row);
  return entry >= 0 && entry < static_cast<int>(m_entries.size()) ? entry : -1;
}

int CTarvelloInboxDlg::RowOfEntry(int entry) const
{
  // The list only translates from row to entry, so the way back is a search through the rows. A
  // negative entry ends the loop at once and gives -1.
  for (int row = 0; entry >= 0 && row < static_cast<int>(m_entries.size()); ++row)
    if (m_list.GetItemIndex(row) == entry)
      return row;
  return -1;
}

const InboxEntry* CTarvelloInboxDlg::SelectedEntry() const
{
  return m_selected >= 0 && m_selected < static_cast<int>(m_entries.size()) ? &m_entries[static_cast<size_t>(m_selected)]
                                                                             : nullptr;
}

// m_selected outlives the highlight, because OnItemChanged ignores a row that loses its selection.
// The buttons act through this method, so that nothing happens to a file that is no longer marked
// in the list.
const InboxEntry* CTarvelloInboxDlg::HighlightedEntry() const
{
  const int row = RowOfEntry(m_selected);
  return row >= 0 && (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) ? SelectedEntry() : nullptr;
}

void CTarvelloInboxDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  const int entry = EntryOfRow(info->item.iItem);
  if ((info->item.mask & LVIF_TEXT) && entry >= 0 && info->item.pszText && info->item.cchTextMax > 0) {
    const CString text = InboxCellText(m_entries[static_cast<size_t>(entry)], info->item.iSubItem);
    // wcsncpy writes no terminator when it cuts the text, so one character is held back for it: a
    // buffer of 260 takes 259 characters and the zero.
    wcsncpy(info->item.pszText, text, static_cast<size_t>(info->item.cchTextMax - 1));
    info->item.pszText[info->item.cchTextMax - 1] = 0;
  }
  *result = 0;
}

void CTarvelloInboxDlg::OnItemChanged(NMHDR* header, LRESULT* result)
{
  const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
  *result = 0;
  // Lets through only a change from unselected to selected. Changes to all rows at once arrive
  // with a negative index and are dropped as well.
  if (change->iItem < 0 || !(change->uNewState & LVIS_SELECTED) || (change->uOldState & LVIS_SELECTED))
    return;
  SelectRow(change->iItem);
}

void CTarvelloInboxDlg::SelectRow(int row)
{
  const int entry = EntryOfRow(row);
  // Selecting the same entry again would only read its file a second time. This also lets other
  // methods restore the highlight without a reload, as long as m_selected is set first.
  if (entry < 0 || entry == m_selected)
    return;
  m_selected = entry;
  ShowEntry();
  UpdatePreview();
}

void CTarvelloInboxDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  const auto* click = reinterpret_cast<NMLISTVIEW*>(header);
  m_list.SortItemList(this, click->iSubItem + 1, INT_MAX);
  // The highlight stays with the row number and not with the file, so after sorting it is cleared
  // and set on the row where the entry is now, say from row 0 to row 6 for entry 4.
  const int row = RowOfEntry(m_selected);
  m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row >= 0)
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.Invalidate();
  *result = 0;
}

void CTarvelloInboxDlg::ShowEntry()
{
  const InboxEntry* entry = SelectedEntry();
  if (!entry || !entry->readable || !m_preview)
    return;
  CWaitCursor wait;
  qjfile_Error error{};
  if (m_preview->Read(entry->path, &error, &m_progress)) {
    // Set only after a successful read, which is what lets Merge rely on a matching path.
    m_previewPath = entry->path;
    // Turns every layer on through bit 0x1 and leaves the other state bits alone; ShowLayers uses
    // the same bit.
    for (int layer = 0; layer < m_preview->NumberOfLayers(); ++layer)
      m_preview->SetLayerState(static_cast<uint16_t>(layer),
                               static_cast<uint16_t>(m_preview->LayerState(static_cast<uint16_t>(layer)) | 0x1));
    if (!m_preview->Surfaces().empty()) {
      m_preview->SetCurrentSurfaceIndex(0, geosurf_None);
      if (CQJ3Surface* surface = m_preview->Surface(0))
        surface->SetFlags(0x100);
    }
  } else {
    // A file that no longer reads (gone or changed since the list was read) shows nothing: the
    // file shown before must not be previewed, or merged, in its name. The read leaves the
    // preview as it was when the file does not open.
    m_preview->Reset();
    m_previewPath.Empty();
  }
  m_progress.SetPos(0);
}

void CTarvelloInboxDlg::ShowLayers()
{
  const InboxEntry* entry = SelectedEntry();
  for (int layer = 0; entry && layer < m_preview->NumberOfLayers(); ++layer) {
    const auto index = static_cast<uint16_t>(layer);
    const uint16_t state = m_preview->LayerState(index);
    // The value -2 stands for all layers, any other for one index. With selectedLayer 2, a layer 1
    // in state 0x5 goes to 0x4, while layer 2 has the bit set.
    const bool shown = entry->selectedLayer == -2 || entry->selectedLayer == layer;
    m_preview->SetLayerState(index, static_cast<uint16_t>(shown ? state | 0x1 : state & ~0x1));
  }
}

void CTarvelloInboxDlg::UpdatePreview()
{
  SPlaneExtents extents;
  m_preview->GetVisibleExtents(extents, 0xFFFFFFFF);
  const double eastRange = extents.maxEast - extents.minEast, northRange = extents.maxNorth - extents.minNorth;
  // Without a positive extent both ways there is nothing to divide by, so the last centre and
  // scale stay in use.
  if (eastRange > 0 && northRange > 0) {
    m_centreEast = (extents.maxEast + extents.minEast) / 2;
    m_centreNorth = (extents.maxNorth + extents.minNorth) / 2;
    // The tighter direction decides, with a tenth left as margin: a window of 400 by 300 over 200
    // by 100 gives min(2, 3) * 0.9 = 1.8.
    m_scale = 0.9 * std::min(m_previewRect.Width() / eastRange, m_previewRect.Height() / northRange);
  } else if (m_scale == 0.0) {
    // Reached only if no drawing has set a scale yet.
    m_scale = 20.0;
  }
  if (m_previewWnd && m_previewWnd->m_hWnd) {
    const CQJ3Surface* current = m_preview->CurrentSurface();
    // The preview window takes the surface by its position in the list, so the current one is
    // looked up by pointer; 0xFFFF is passed when there is none.
    uint16_t entry = 0xFFFF;
    for (size_t i = 0; current && i < m_preview->Surfaces().size(); ++i)
      if (m_preview->Surfaces()[i] == current)
        entry = static_cast<uint16_t>(i);
    m_previewWnd->SetProject(m_preview.get(), entry);
    m_previewWnd->SetView(m_centreEast, m_centreNorth, 0.0, m_scale, (std::uint64_t{0x102} << 32) | 0x2000A886u);
  }
  const InboxEntry* selected = SelectedEntry();
  // The selected entry may be null, which the && keeps away from ControlInformationInUse.
  const InboxButtons b = InboxButtonRules(selected, !m_entries.empty(), m_document != nullptr,
                                          selected && ControlInformationInUse(*selected));
  const std::pair<int, bool> states[] = {
      {IDC_INBOX_OPEN, b.open},           {IDC_INBOX_SAVE_AS, b.saveAs},          {IDC_INBOX_DELETE, b.remove},
      {IDC_INBOX_IMPORT_ALL, b.importAll}, {IDC_INBOX_POINTS_ONLY, b.pointsOnly}, {IDC_INBOX_LINES_ONLY, b.linesOnly},
      {IDC_INBOX_SURFACE_ONLY, b.surfaceOnly}, {IDC_INBOX_CONTROL_ONLY, b.controlOnly}};
  for (const auto& [id, on] : states)
    if (CWnd* button = GetDlgItem(id))
      button->EnableWindow(on);
}

LRESULT CTarvelloInboxDlg::OnComboChoices(WPARAM column, LPARAM list)
{
  CWnd* focus = GetFocus();
  const InboxEntry* entry = SelectedEntry();
  // Gives no choices unless the focus is on the dialog or one of its children.
  if (!entry || !list || !focus || (focus != this && !IsChild(focus)))
    return 0;
  auto* choices = reinterpret_cast<CStringList*>(list);
  if (column == kInboxLayer) {
    // This extra first line moves each layer name one place down, which OnComboEndEdit takes off
    // again. The surface names have no such line and keep their index.
    choices->AddTail(L"<All layers>");
    for (const CString& name : entry->layerNames)
      choices->AddTail(name);
  } else if (column == kInboxSurfaces) {
    for (const CString& name : entry->surfaceNames)
      choices->AddTail(name);
  }
  return 0;
}

LRESULT CTarvelloInboxDlg::OnComboEndEdit(WPARAM, LPARAM info)
{
  const auto* edit = reinterpret_cast<const NMLVDISPINFOW*>(info);
  if (!edit || m_selected < 0 || m_selected >= static_cast<int>(m_entries.size()))
    return 0;
  InboxEntry& entry = m_entries[static_cast<size_t>(m_selected)];
  const int chosen = static_cast<int>(edit->item.lParam);
  if (edit->item.iSubItem == kInboxLayer) {
    // Choice 0 is the line for all layers and is stored as -2, as is a negative choice; choice 3
    // is layer index 2.
    entry.selectedLayer = static_cast<int16_t>(chosen <= 0 ? -2 : chosen - 1);
    ShowLayers();
  } else if (edit->item.iSubItem == kInboxSurfaces && chosen >= 0) {
    entry.selectedSurface = static_cast<int16_t>(chosen);
    // The entry keeps the choice in any case, but the preview changes only if it has a surface at
    // that index.
    if (chosen < static_cast<int>(m_preview->Surfaces().size())) {
      m_preview->SetCurrentSurfaceIndex(static_cast<uint16_t>(chosen), geosurf_None);
      if (CQJ3Surface* surface = m_preview->Surface(static_cast<uint16_t>(chosen)))
        surface->SetFlags(0x100);
    }
  }
  m_list.Invalidate();
  UpdatePreview();
  return 0;
}

void CTarvelloInboxDlg::Merge(InboxMerge merge)
{
  const InboxEntry* entry = HighlightedEntry();
  if (!entry || !entry->readable || !m_document || !m_document->Project())
    return;
  // A file that no longer reads has nothing to merge: its empty preview would pass for a merge,
  // and Control only would replace the project's control data with none.
  if (m_previewPath != entry->path) {
    CString text;
    text.Format(L"Unable to read the in-box file %s", entry->path.GetString());
    AfxMessageBox(text, MB_ICONERROR);
    return;
  }
  if (Ask(InboxMergeQuestion(merge)) != IDOK)
    return;
  {
    CWaitCursor wait;
    // The entry's layer choice goes along, so the merge can follow what was picked in the Layer
    // column.
    MergeInboxPreview(merge, *m_preview, *m_document->Project(), entry->selectedLayer);
  }
  // The merge may bring surfaces: the views look theirs up again, as after an undo.
  m_document->UpdateAllViews(nullptr, 0x7C000);
  // Pushed after the merge has changed the project, and not reached when the user declines or the
  // file is refused.
  m_document->PushUndoState(IDS_UNDO_IMPORT_INBOX, IDS_REDO_IMPORT_INBOX);
}

void CTarvelloInboxDlg::OnOpen()
{
  const InboxEntry* entry = HighlightedEntry();
  if (!entry || !entry->readable)
    return;
  if (Ask(L"This will close the in-box list and open the file as a new document. Press 'OK' to continue...") != IDOK)
    return;
  // A copy of the path, so that opening the document does not depend on an entry inside m_entries.
  const CString path = entry->path;
  if (CWinApp* app = AfxGetApp())
    app->OpenDocumentFile(path);
  EndDialog(IDOK);
}

void CTarvelloInboxDlg::OnSaveAs()
{
  const InboxEntry* entry = HighlightedEntry();
  if (!entry || !entry->readable)
    return;
  CFileDialog dialog(FALSE, L"QJ3", entry->internalName, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING,
                     L"Halvex QJ3 files (*.qj3)|*.qj3||", this);
  if (dialog.DoModal() != IDOK)
    return;
  const CString target = dialog.GetPathName();
  BOOL copied = FALSE;
  {
    CWaitCursor wait;
    // FALSE lets the copy replace an existing file, as the dialog has already asked about that.
    // The received file itself is copied, so layer and surface choices made in the preview have no
    // effect on it.
    copied = ::CopyFileW(entry->path, target, FALSE);
  }
  // A copy that did not happen (the received file gone since the list was read, the target
  // read-only or its disk full) must not pass for a saved file.
  if (!copied) {
    CString text;
    text.Format(L"Unable to save the in-box file as %s", target.GetString());
    AfxMessageBox(text, MB_ICONERROR);
  }
}

void CTarvelloInboxDlg::OnDelete()
{
  // Taken before the deletion, because the row is needed afterwards to keep the place in the list.
  const int row = RowOfEntry(m_selected);
  if (!HighlightedEntry() || row < 0)
    return;
  if (Ask(L"Are you sure you want to delete this file from the in-box?") != IDOK)
    return;
  const CString path = SelectedEntry()->path;
  // A file that stays (read-only, held open, a folder that refuses) must not pass for deleted; one
  // already gone since the list was read just leaves the list, as the delete would have.
  if (!::DeleteFileW(path)) {
    // Read directly after the failed call, before another one can replace the error code.
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      CString text;
      text.Format(L"Unable to delete the in-box file %s", path.GetString());
      AfxMessageBox(text, MB_ICONERROR);
    }
  }
  // The old index may mean another file once the folder has been read again, so it must not
  // survive into LoadEntries.
  m_selected = -1;
  LoadEntries();
  if (!m_entries.empty()) {
    // Keeps the highlight at the same height. Deleting row 4 of five leaves four files, and min(4,
    // 3) marks row 3; deleting row 1 marks the file that moved up into row 1.
    const int keep = std::min(row, static_cast<int>(m_entries.size()) - 1);
    m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // Set before the row is highlighted, so the list's notification finds no change; ShowEntry
    // below then does the one read that is needed.
    m_selected = EntryOfRow(keep);
    m_list.SetItemState(keep, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(keep);
    ShowEntry();
  } else {
    // With the last file gone, the preview and its path are emptied together, so the deleted file
    // is neither shown nor taken as loaded.
    m_preview->Reset();
    m_previewPath.Empty();
  }
  UpdatePreview();
}

/*
 * Shows one road's templates in an owner-data list that stores no cell text: the list asks
 * OnGetDispInfo for each cell and SortText for each sort key, and both read the template from
 * m_road. Rows follow the sort order while the road, m_selection and m_current work with template
 * indices, so a row goes through GetItemIndex before it reaches the road. The handlers that change
 * m_road end in Refill, which rebuilds the rows in the remembered order. DrawPreview renders a
 * section into m_memDC, and OnPaint only copies it to the page.
 */
#include "velmora/dialogs/RoadTemplatesDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/FrameIds.h"
#include "platform/mfc/WaitCursor.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/ExportFailure.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/RoadTemplateEditorDlg.h"
#include "velmora/dialogs/SortedListSupport.h"
#include "velmora/resources/RoadTemplatesResource.h"
#include "velmora/resources/VelmoraResource.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

constexpr COLORREF kSectionColour = RGB(0, 175, 0);
constexpr COLORREF kPreviewBack = RGB(255, 255, 255);

// The file's name without its folder and extension: the road written takes it as its name.
CString FileTitleOf(const CString& path)
{
  // "C:\jobs\Main.St.rd3" becomes "Main.St.rd3" after the folder is cut and "Main.St" after the
  // last dot. ReverseFind gives -1 for a missing separator, so the larger of the two positions is
  // the last separator of either kind.
  CString title = path;
  const int slash = std::max(title.ReverseFind(L'/'), title.ReverseFind(L'\\'));
  if (slash >= 0)
    title = title.Mid(slash + 1);
  // A dot in first place is kept, as cutting there would leave an empty name: ".rd3" stays ".rd3".
  const int dot = title.ReverseFind(L'.');
  if (dot > 0)
    title = title.Left(dot);
  return title;
}

} // namespace

BEGIN_MESSAGE_MAP(CRoadTemplatesDlg, CPropertyPage)
ON_BN_CLICKED(IDC_RTL_NEW, &CRoadTemplatesDlg::OnNew)
ON_BN_CLICKED(IDC_RTL_EDIT, &CRoadTemplatesDlg::OnEdit)
ON_BN_CLICKED(IDC_RTL_DELETE, &CRoadTemplatesDlg::OnDelete)
ON_BN_CLICKED(IDC_RTL_IMPORT, &CRoadTemplatesDlg::OnImport)
ON_BN_CLICKED(IDC_RTL_EXPORT, &CRoadTemplatesDlg::OnExport)
ON_BN_CLICKED(IDC_RTL_COPY, &CRoadTemplatesDlg::OnCopy)
ON_WM_PAINT()
ON_NOTIFY(LVN_GETDISPINFOW, IDC_RTL_LIST, &CRoadTemplatesDlg::OnGetDispInfo)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_RTL_LIST, &CRoadTemplatesDlg::OnItemChanged)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_RTL_LIST, &CRoadTemplatesDlg::OnColumnClick)
ON_NOTIFY(NM_CLICK, IDC_RTL_LIST, &CRoadTemplatesDlg::OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_RTL_LIST, &CRoadTemplatesDlg::OnListDoubleClick)
END_MESSAGE_MAP()

CRoadTemplatesDlg::CRoadTemplatesDlg(UINT templateId, UINT copyText)
    : CPropertyPage(templateId), m_copyText(copyText)
{
}

CRoadTemplatesDlg::~CRoadTemplatesDlg() = default;

CString CRoadTemplatesDlg::CellText(const CGeoTemplate& t, int column, const CQuantityUnits& units)
{
  wchar_t text[65] = {};
  CString cell;
  switch (column) {
  case 1:
    return t.Name();
  case 2:
    cell.Format(L"%d", t.NumberElements());
    return cell;
  case 3:
    return units.FormatHDistance(t.HOffsetShoulder(), units.HDistPrecision(), text, 65);
  case 4:
    return units.FormatVDistance(t.VOffsetShoulder(), units.HDistPrecision(), text, 65);
  default:
    return cell;
  }
}

// Keys come from the stored values with twelve decimals, not from the cell text, so two offsets
// that look alike after display rounding still sort apart.
CString CRoadTemplatesDlg::SortKey(const CGeoTemplate& t, int column)
{
  CString key;
  switch (column) {
  case 1:
    return t.Name();
  case 2:
    key.Format(L"%i", t.NumberElements());
    break;
  case 3:
    key.Format(L"%0.12lf", t.HOffsetShoulder());
    break;
  case 4:
    key.Format(L"%0.12lf", t.VOffsetShoulder());
    break;
  default:
    break;
  }
  return key;
}

int CRoadTemplatesDlg::CompareKeys(int column, const CString* a, const CString* b)
{
  // The sign of a sort column only tells the direction, so -3 compares the same keys as 3.
  switch (std::abs(column)) {
  case 1:
    return a->CompareNoCase(*b);
  case 2:
    return velmora::dialogs::CompareIntegerKeys(*a, *b);
  case 3:
  case 4:
    return velmora::dialogs::CompareNumberKeys(*a, *b);
  default:
    return a->Compare(*b);
  }
}

CString CRoadTemplatesDlg::SortText(const void* data, int item, int column)
{
  // The callback is static, so the page comes in as `data`: the `this` that Refill and
  // OnColumnClick hand over. `item` is a template index, and a template that cannot be read gets
  // an empty key.
  const auto* self = static_cast<const CRoadTemplatesDlg*>(data);
  CGeoTemplate t;
  if (!self || !self->m_road || !self->m_road->GetNthTemplate(item, &t))
    return CString();
  return SortKey(t, column);
}

void CRoadTemplatesDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RTL_LIST, m_list);
}

BOOL CRoadTemplatesDlg::OnInitDialog()
{
  // The base call runs DoDataExchange, which attaches m_list; the list calls below need that
  // window.
  CPropertyPage::OnInitDialog();
  if (CWnd* place = GetDlgItem(IDC_RTL_PREVIEW)) {
    // Kept in the page's client coordinates, the ones that both the section drawing and OnPaint's
    // copy use.
    place->GetWindowRect(&m_previewRect);
    ScreenToClient(&m_previewRect);
  }
  CClientDC dc(this);
  m_memDC.CreateCompatibleDC(&dc);

  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  CRect client;
  m_list.GetClientRect(&client);
  // The name column takes what three columns of 80 and a vertical scroll bar leave: with a client
  // width of 500 and a bar of 17 it gets 243.
  m_list.InsertColumn(0, velmora::ResourceString(IDS_RT_COLUMN_NAME), LVCFMT_LEFT,
                      client.Width() - ::GetSystemMetrics(SM_CXVSCROLL) - 240);
  m_list.InsertColumn(1, velmora::ResourceString(IDS_RT_COLUMN_ELEMENTS), LVCFMT_LEFT, 80);
  m_list.InsertColumn(2, velmora::ResourceString(IDS_RT_COLUMN_HDIST), LVCFMT_LEFT, 80);
  m_list.InsertColumn(3, velmora::ResourceString(IDS_RT_COLUMN_VDIST), LVCFMT_LEFT, 80);

  // Without another road there is nothing to copy into, so the button is hidden.
  if (CWnd* copy = GetDlgItem(IDC_RTL_COPY)) {
    if (m_otherRoad) {
      copy->SetWindowText(velmora::ResourceString(m_copyText));
      copy->ShowWindow(SW_SHOW);
    } else {
      copy->ShowWindow(SW_HIDE);
    }
  }
  return TRUE;
}

BOOL CRoadTemplatesDlg::OnSetActive()
{
  // The other page may have copied into this road meanwhile.
  m_selection.Clear();
  // Indices kept from before may no longer fit the road, so no template is current either.
  Refill(-1);
  return CPropertyPage::OnSetActive();
}

void CRoadTemplatesDlg::Refill(int current)
{
  // `current` is a template index, or -1 for none, and need not be the row where the template ends
  // up. A page without a road gets an empty list.
  m_current = current;
  velmora::dialogs::RefillSorted(m_list, m_road ? m_road->NumberTemplates() : 0, &CRoadTemplatesDlg::SortText,
                                 &CRoadTemplatesDlg::CompareKeys, this, m_sortColumn, current);
}

void CRoadTemplatesDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  *result = 0;
  // The request names a row and a 0-based sub-item, while the road wants a template index and
  // CellText a 1-based column: sub-item 2 asks for column 3, the horizontal offset.
  CGeoTemplate t;
  if (m_road && m_units && m_road->GetNthTemplate(m_list.GetItemIndex(info->item.iItem), &t))
    velmora::dialogs::FillDispInfo(*info, CellText(t, info->item.iSubItem + 1, *m_units));
}

void CRoadTemplatesDlg::OnItemChanged(NMHDR* header, LRESULT* result)
{
  *result = 0;
  // The result is used as a template index; a negative one leaves the preview with an empty
  // template.
  const int selected = m_selection.Apply(*reinterpret_cast<NMLISTVIEW*>(header), m_list, m_current);
  DrawPreview(selected, true);
}

void CRoadTemplatesDlg::OnListClick(NMHDR*, LRESULT* result)
{
  *result = 0;
  // A click on a row that is already selected changes no item state, so the preview is drawn from
  // here as well. With several rows selected the topmost one is shown.
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0)
    DrawPreview(m_list.GetItemIndex(row), false);
}

void CRoadTemplatesDlg::OnListDoubleClick(NMHDR*, LRESULT* result)
{
  *result = 0;
  // OnEdit looks for a selected row itself, so a double click with none selected does nothing.
  OnEdit();
}

void CRoadTemplatesDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  *result = 0;
  // The signed column that comes back is kept, so that the next Refill restores both column and
  // direction.
  m_sortColumn = velmora::dialogs::SortByClick(m_list, this, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem,
                                               m_sortColumn, m_current);
}

void CRoadTemplatesDlg::DrawPreview(int index, bool takeStatusFont)
{
  // m_preview is replaced before the checks below, so PreviewTemplate() follows the selection even
  // when there is no context or area to draw in.
  m_preview = CGeoTemplate();
  if (index >= 0 && m_road)
    m_road->GetNthTemplate(index, &m_preview);
  if (!m_memDC.GetSafeHdc() || m_previewRect.IsRectEmpty())
    return;
  // Selecting the status bar's font makes the section's texts match it. The font stays the status
  // bar's, and it remains selected for later calls that pass false.
  if (takeStatusFont) {
    CWnd* main = AfxGetMainWnd();
    CWnd* status = main ? main->GetDescendantWindow(AFX_IDW_STATUS_BAR) : nullptr;
    if (CFont* font = status ? status->GetFont() : nullptr)
      m_memDC.SelectObject(font);
  }
  CClientDC dc(this);
  // Right side, feature names, element points and the pen of one pixel: every option on.
  m_preview.DrawSection(m_previewRect, &dc, &m_memDC, kSectionColour, kPreviewBack, true, true, true, 1);
  // No background erase is asked for: OnPaint's copy covers the whole rectangle, and erasing first
  // would only flicker.
  InvalidateRect(&m_previewRect, FALSE);
}

void CRoadTemplatesDlg::OnPaint()
{
  // The paint context is made even when there is nothing to copy, because it validates the update
  // region; otherwise Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (m_memDC.GetSafeHdc() && m_preview.PreviewBitmap())
    dc.BitBlt(m_previewRect.left, m_previewRect.top, m_previewRect.Width(), m_previewRect.Height(), &m_memDC, 0, 0,
              SRCCOPY);
}

void CRoadTemplatesDlg::OnNew()
{
  if (!m_road)
    return;
  m_selection.Clear();
  CGeoTemplate fresh;
  // The index -1 marks a template that the road does not hold yet.
  CRoadTemplateEditorDlg editor(m_road, m_units, &fresh, -1, this);
  if (editor.DoModal() != IDOK)
    return;
  // A new template is expected at the end of the road: when four become five, index 4 turns
  // current.
  Refill(m_road->NumberTemplates() - 1);
}

void CRoadTemplatesDlg::OnEdit()
{
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (!m_road || row < 0)
    return;
  const int index = m_list.GetItemIndex(row);
  // The editor works on a copy and also gets the road and the index. Nothing here writes the copy
  // back, so storing it is the editor's part.
  CGeoTemplate copy;
  if (!m_road->GetNthTemplate(index, &copy))
    return;
  CRoadTemplateEditorDlg editor(m_road, m_units, &copy, index, this);
  if (editor.DoModal() != IDOK)
    return;
  // The template keeps its index, but its row may move when the edit changed the value sorted by;
  // the refill scrolls to the new row.
  Refill(index);
}

void CRoadTemplatesDlg::OnDelete()
{
  if (!m_road || m_selection.Empty())
    return;
  // Each deletion moves the later templates down by one. With 1 and 3 selected, deleting 1 first
  // would put the old 3 at index 2; from the highest down, the indices still to come stay right.
  for (int index : m_selection.HighestFirst()) {
    if (m_road->DeleteNthTemplate(index))
      CListSelectionOrder::AdjustAfterDelete(m_current, index);
  }
  // The indices held here now name removed or shifted templates.
  m_selection.Clear();
  Refill(-1);
}

bool CRoadTemplatesDlg::AskImportPath(CString& path)
{
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     velmora::ResourceString(IDS_RD3_SAVE_FILTER), this);
  if (dialog.DoModal() != IDOK)
    return false;
  // `path` is written only after OK, so a cancelled dialog leaves the caller's string alone.
  path = dialog.GetPathName();
  return true;
}

bool CRoadTemplatesDlg::AskExportPath(CString& path)
{
  // The road's name is proposed as the file name, and "RD3" is added when the user types no
  // extension.
  const CString name = m_road ? m_road->Name() : CString();
  CFileDialog dialog(FALSE, L"RD3", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     velmora::ResourceString(IDS_RD3_SAVE_FILTER), this);
  if (dialog.DoModal() != IDOK)
    return false;
  path = dialog.GetPathName();
  return true;
}

void CRoadTemplatesDlg::OnImport()
{
  CString path;
  if (!AskImportPath(path))
    return;
  ImportFile(path);
}

void CRoadTemplatesDlg::ImportFile(const CString& path)
{
  if (!m_road)
    return;
  {
    CWaitCursor wait;
    // The file is read into a road of its own, and its templates are then appended to this one.
    // Names are not compared here, unlike in OnCopy.
    CGeoRoad file;
    georoad_Error error{};
    // A file that cannot be read adds nothing, silently.
    if (file.Read(path, &error)) {
      CGeoTemplate t;
      for (int i = 0; i < file.NumberTemplates(); ++i)
        if (file.GetNthTemplate(i, &t))
          m_road->AddTemplate(&t);
    }
  }
  // The last template becomes current even when nothing was added; for a road without templates
  // the index is -1, none.
  Refill(m_road->NumberTemplates() - 1);
}

void CRoadTemplatesDlg::OnExport()
{
  if (!m_road || m_selection.Empty())
    return;
  CString path;
  if (AskExportPath(path))
    ExportFile(path);
  // The focus returns to the list after a cancelled dialog too.
  m_list.SetFocus();
}

void CRoadTemplatesDlg::ExportFile(const CString& path)
{
  if (!m_road || m_selection.Empty())
    return;
  CGeoRoad out;
  CGeoTemplate t;
  // Templates go into the file in the order they were selected, not in the order of the rows.
  for (int index : m_selection.Indices())
    if (m_road->GetNthTemplate(index, &t))
      out.AddTemplate(&t);
  out.SetName(FileTitleOf(path));
  georoad_Error error{};
  // The writer replaces the file only when it is whole: a failure leaves no file to check, so it
  // is said.
  if (!out.Write(path, &error))
    velmora::SayExportFailed(path, L"RD3", error);
}

void CRoadTemplatesDlg::OnCopy()
{
  if (!m_road || !m_otherRoad || m_selection.Empty())
    return;
  // One question covers the whole copy. It comes before the names are compared, so it appears even
  // when none match.
  if (AfxMessageBox(velmora::ResourceString(IDS_RT_OVERWRITE_SAME_NAMES), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  {
    CWaitCursor wait;
    // Names as they stand (case counts); of repeated names the last template answers.
    std::map<std::wstring, int> byName;
    CGeoTemplate t;
    // Built once, before anything is copied. The indices stay valid during the loop below, since a
    // match is replaced in place and the others are added.
    for (int i = 0; i < m_otherRoad->NumberTemplates(); ++i)
      if (m_otherRoad->GetNthTemplate(i, &t))
        byName[std::wstring(t.Name().GetString())] = i;
    for (int index : m_selection.Indices()) {
      if (!m_road->GetNthTemplate(index, &t))
        continue;
      const auto found = byName.find(std::wstring(t.Name().GetString()));
      if (found != byName.end())
        m_otherRoad->SetNthTemplate(found->second, &t);
      else
        m_otherRoad->AddTemplate(&t);
    }
  }
  // This page's own road is unchanged, so no refill is needed; the page showing the other road
  // refills in its OnSetActive.
  m_list.SetFocus();
}

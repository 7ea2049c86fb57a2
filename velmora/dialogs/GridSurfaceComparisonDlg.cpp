/*
 * Keeps a list of grid pairs with their cut and fill results, shows them in a virtual list
 * control, and exports them as XML beside a copied workbook. Two numberings run side by side: a
 * record is an index into m_comparisons, a row is its place in the sorted list, and RowOf and
 * RecordOf translate between them. m_selected is always a record. The methods that change records
 * finish with Refresh, which sorts again and restores the selection, and where the selection or
 * the order may change, UpdateButtons follows. Most methods check for a missing window, so pairs
 * can be added before the page is created.
 */
#include "velmora/dialogs/GridSurfaceComparisonDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/base/Shell.h"
#include "platform/mfc/WaitCursor.h"
#include "platform/xml/XmlStreamWriter.h"
#include "velmora/StringManager.h"
#include "velmora/resources/GridSurfacesResource.h"
#include "zentha/Paths.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>

namespace {

constexpr int kTextLength = 65;
constexpr const wchar_t* kTemplateName = L"GridComparisonsReport.xls";

struct Column {
  UINT header;
  int width;
};
// The position in this array is the list column, so its order must match the column numbers in
// CellText and ColumnValue.
constexpr Column kColumns[] = {{IDS_GCMP_FROM, 120},     {IDS_GCMP_TO, 120},        {IDS_GCMP_CUT_AREA, 80},
                               {IDS_GCMP_CUT_VOLUME, 80}, {IDS_GCMP_FILL_AREA, 80}, {IDS_GCMP_FILL_VOLUME, 80}};

// The values of a record by list column 2..5: cut area, cut volume, fill area, fill volume.
double ColumnValue(const CGeoSurfaceComparison& c, int column)
{
  switch (column) {
  case 2:
    return c.areaBelow;
  case 3:
    return c.volumeBelow;
  case 4:
    return c.areaAbove;
  case 5:
    return c.volumeAbove;
  default:
    return 0.0;
  }
}

// Takes the later of the two separators, so paths that mix both kinds work; without a separator
// the whole text is the name.
CString FileNameOnly(const CString& path)
{
  const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  return slash < 0 ? path : path.Mid(slash + 1);
}

// A message with one placeholder simply ignores the second argument, which is why it may be left
// out.
void Tell(UINT id, const CString& first, const CString& second = CString())
{
  CString text;
  text.Format(velmora::ResourceString(id), first.GetString(), second.GetString());
  AfxMessageBox(text, MB_OK);
}

} // namespace

BEGIN_MESSAGE_MAP(CGridSurfaceComparisonDlg, VU21TabDialog)
ON_BN_CLICKED(IDC_GCMP_CALCULATE, &CGridSurfaceComparisonDlg::OnCalculate)
ON_BN_CLICKED(IDC_GCMP_EXPORT, &CGridSurfaceComparisonDlg::OnExport)
ON_BN_CLICKED(IDC_GCMP_MOVE_UP, &CGridSurfaceComparisonDlg::OnMoveUp)
ON_BN_CLICKED(IDC_GCMP_MOVE_DOWN, &CGridSurfaceComparisonDlg::OnMoveDown)
ON_BN_CLICKED(IDC_GCMP_SWAP, &CGridSurfaceComparisonDlg::OnSwap)
ON_BN_CLICKED(IDC_GCMP_CLEAR_ALL, &CGridSurfaceComparisonDlg::OnClearAll)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_GCMP_LIST, &CGridSurfaceComparisonDlg::OnItemChanged)
ON_NOTIFY(LVN_GETDISPINFO, IDC_GCMP_LIST, &CGridSurfaceComparisonDlg::OnGetDispInfo)
END_MESSAGE_MAP()

CGridSurfaceComparisonDlg::CGridSurfaceComparisonDlg(VU21GenericDlg* owner, CWnd* parent)
    : VU21TabDialog(IDD_GRID_COMPARISON, owner, parent)
{
  // Gives SwellFactor a valid result, 1.0, even before the edit has a window.
  m_swellEdit.m_value = 1.0;
  m_swellEdit.SetPrecision(3);
}

CGridSurfaceComparisonDlg::~CGridSurfaceComparisonDlg() = default;

std::wstring CGridSurfaceComparisonDlg::TabName()
{
  return velmora::ResourceString(IDS_GCMP_TAB_NAME).GetString();
}

// The base call runs DoDataExchange, which attaches m_list and m_progress to their controls;
// columns, styles and range can be set only after it. Refresh then shows any pairs added before
// the window existed.
BOOL CGridSurfaceComparisonDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  for (int i = 0; i < 6; ++i)
    m_list.InsertColumn(i, velmora::ResourceString(kColumns[i].header), LVCFMT_LEFT, kColumns[i].width);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_progress.SetRange(0, 100);
  m_sortKey = -1;
  Refresh();
  UpdateButtons();
  m_swellEdit.m_value = 1.0;
  m_swellEdit.Refresh();
  return TRUE;
}

void CGridSurfaceComparisonDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GCMP_LIST, m_list);
  DDX_Control(pDX, IDC_GCMP_PROGRESS, m_progress);
  DDX_RealControl(pDX, IDC_GCMP_SWELL, m_swellEdit);
}

// ----- Records --------------------------------------------------------------------------------------

void CGridSurfaceComparisonDlg::AddComparison(std::uint16_t fromKey, CGeoZGrid* from, std::uint16_t toKey,
                                              CGeoZGrid* to)
{
  // With 3 to 7 listed, both 3 to 7 and 7 to 3 are ignored. The return comes before m_grids is
  // touched, so a repeated pair cannot replace a stored grid pointer either.
  for (const CGeoSurfaceComparison& c : m_comparisons)
    if ((c.firstSurfaceId == fromKey && c.secondSurfaceId == toKey) ||
        (c.firstSurfaceId == toKey && c.secondSurfaceId == fromKey))
      return;
  CGeoSurfaceComparison record;
  record.firstSurfaceId = fromKey;
  record.secondSurfaceId = toKey;
  m_comparisons.push_back(record);
  m_grids.emplace(fromKey, from); // a key already known keeps its grid
  m_grids.emplace(toKey, to);
  // The record just added guarantees that index 0 exists.
  if (m_selected < 0)
    m_selected = 0;
  Refresh();
  UpdateButtons();
}

// m_grids holds plain pointers that GridName and Calculate dereference, so a grid has to be
// removed here before it is destroyed. Removing one key drops the pairs that use it on either
// side, while the partner grids stay known.
void CGridSurfaceComparisonDlg::RemoveGrid(std::uint16_t key)
{
  if (key == kAllGrids) {
    m_comparisons.clear();
    m_grids.clear();
  } else {
    m_comparisons.erase(std::remove_if(m_comparisons.begin(), m_comparisons.end(),
                                       [key](const CGeoSurfaceComparison& c) {
                                         return c.firstSurfaceId == key || c.secondSurfaceId == key;
                                       }),
                        m_comparisons.end());
    m_grids.erase(key);
  }
  // Erasing shifts the indices of later records, so the old selection could point at a different
  // pair.
  m_selected = -1;
  Refresh();
  UpdateButtons();
}

// Static so that it can be passed as a plain callback; page is the dialog pointer that Calculate
// supplies. The percentage is cut to an integer to suit the bar's range of 0 to 100.
bool CGridSurfaceComparisonDlg::Progress(void* page, double percent)
{
  auto* self = static_cast<CGridSurfaceComparisonDlg*>(page);
  if (self && self->m_progress.m_hWnd)
    self->m_progress.SetPos(static_cast<int>(percent));
  return true;
}

// Each pair is computed into its own record, in list order. The range test is written as a
// negation so that NaN, for which both comparisons are false, is refused as well.
bool CGridSurfaceComparisonDlg::Calculate(double swell)
{
  // Both limits are allowed; an empty edit holds the unset value and is refused here too.
  if (!(swell >= kMinSwell && swell <= kMaxSwell))
    return false;
  CWaitCursor wait;
  for (CGeoSurfaceComparison& record : m_comparisons) {
    const auto from = m_grids.find(record.firstSurfaceId);
    const auto to = m_grids.find(record.secondSurfaceId);
    // A pair whose key is unknown or whose grid is null is skipped, and the remaining pairs are
    // still computed.
    if (from == m_grids.end() || to == m_grids.end() || !from->second || !to->second)
      continue;
    from->second->CalcVolumeDifferences(to->second, record, swell, &CGridSurfaceComparisonDlg::Progress, this);
  }
  if (m_progress.m_hWnd)
    m_progress.SetPos(0);
  // New areas and volumes can change the sort order, so the list is sorted again and not just
  // redrawn.
  Refresh();
  return true;
}

void CGridSurfaceComparisonDlg::SwapSelected()
{
  if (m_selected < 0 || m_selected >= static_cast<int>(m_comparisons.size()))
    return;
  CGeoSurfaceComparison& record = m_comparisons[static_cast<std::size_t>(m_selected)];
  // Cut 40 and fill 10 become cut 10 and fill 40 when the direction turns.
  std::swap(record.firstSurfaceId, record.secondSurfaceId);
  std::swap(record.areaBelow, record.areaAbove);
  std::swap(record.volumeBelow, record.volumeAbove);
  // The swell factor scaled the old fill volume, which is now the cut: exchanging the values
  // alone would leave the net volume of the old direction and the swell on the wrong side. The
  // row is computed again for its new direction whenever the factor in the edit is valid and
  // the grids are comparable; otherwise it keeps the exchanged values with the net volume's sign
  // turned.
  record.netVolume = -record.netVolume;
  // The ids are already exchanged here, so from is the grid that used to be To. The null callback
  // leaves the progress bar untouched.
  const auto from = m_grids.find(record.firstSurfaceId);
  const auto to = m_grids.find(record.secondSurfaceId);
  const double swell = SwellFactor();
  if (swell >= kMinSwell && swell <= kMaxSwell && from != m_grids.end() && to != m_grids.end() && from->second &&
      to->second)
    from->second->CalcVolumeDifferences(to->second, record, swell, nullptr, nullptr);
  Refresh();
  UpdateButtons();
}

void CGridSurfaceComparisonDlg::MoveSelected(int step)
{
  // A step of -1 from record 0 gives target -1 and is refused, as is a step past the last record.
  // The selection moves along with the record, and the new order is also the order in which
  // ReportData writes the pairs.
  const int target = m_selected + step;
  if (m_selected < 0 || target < 0 || target >= static_cast<int>(m_comparisons.size()))
    return;
  std::swap(m_comparisons[static_cast<std::size_t>(m_selected)], m_comparisons[static_cast<std::size_t>(target)]);
  m_selected = target;
  Refresh();
  UpdateButtons();
}

// An index out of range clears m_selected to -1. Otherwise the record is translated to its row,
// because sorting may have placed it elsewhere in the list.
void CGridSurfaceComparisonDlg::Select(int record)
{
  m_selected = record >= 0 && record < static_cast<int>(m_comparisons.size()) ? record : -1;
  if (m_list.m_hWnd && m_selected >= 0) {
    const int row = RowOf(m_selected);
    if (row >= 0)
      m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  UpdateButtons();
}

// UpdateData runs DoDataExchange, which copies the typed text into m_value. Without a window the
// stored value is returned as it is.
double CGridSurfaceComparisonDlg::SwellFactor()
{
  if (m_hWnd && m_swellEdit.m_hWnd)
    UpdateData(TRUE);
  return m_swellEdit.m_value;
}

// ----- Texts ----------------------------------------------------------------------------------------

CString CGridSurfaceComparisonDlg::GridName(std::uint16_t key) const
{
  const auto at = m_grids.find(key);
  return at != m_grids.end() && at->second ? at->second->Name() : CString();
}

// Works on list columns 0 to 5 and formats areas and volumes through the unit system, so the text
// depends on the display units; SortText does not.
CString CGridSurfaceComparisonDlg::CellText(int record, int column) const
{
  if (record < 0 || record >= static_cast<int>(m_comparisons.size()))
    return CString();
  const CGeoSurfaceComparison& c = m_comparisons[static_cast<std::size_t>(record)];
  if (column == 0)
    return GridName(c.firstSurfaceId);
  if (column == 1)
    return GridName(c.secondSurfaceId);
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[kTextLength] = {};
  if (column == 2 || column == 4)
    return units->FormatArea(ColumnValue(c, column), 2, buffer, kTextLength);
  if (column == 3 || column == 5)
    return units->FormatVolume(ColumnValue(c, column), 2, buffer, kTextLength);
  return CString();
}

// Columns count from 1 here, one more than in CellText: column 3 is the cut area, which
// ColumnValue knows as 2. Numbers are written without unit conversion or unit text so that
// CompareSortTexts can parse them back.
CString CGridSurfaceComparisonDlg::SortText(int record, int column) const
{
  if (record < 0 || record >= static_cast<int>(m_comparisons.size()))
    return CString();
  const CGeoSurfaceComparison& c = m_comparisons[static_cast<std::size_t>(record)];
  if (column == 1)
    return GridName(c.firstSurfaceId);
  if (column == 2)
    return GridName(c.secondSurfaceId);
  CString text;
  if (column >= 3 && column <= 6)
    text.Format(L"%0.3f", ColumnValue(c, column - 1));
  return text;
}

CString CGridSurfaceComparisonDlg::SortTextOf(const void* page, int item, int column)
{
  return page ? static_cast<const CGridSurfaceComparisonDlg*>(page)->SortText(item, column) : CString();
}

// Columns 1 and 2 hold names and compare as text; the rest compare as numbers. "12.500" against
// "3.250" gives 9250 after scaling, hence 1, whereas a text comparison would put "12.500" first.
// The column's sign is dropped and plays no part in the result.
int CGridSurfaceComparisonDlg::CompareSortTexts(int column, const CString* a, const CString* b)
{
  if (!a || !b)
    return 0;
  if (std::abs(column) <= 2)
    return std::wcscmp(a->GetString(), b->GetString());
  const double d = std::trunc((std::wcstod(a->GetString(), nullptr) - std::wcstod(b->GetString(), nullptr)) * 1000.0);
  return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

// ----- The list -------------------------------------------------------------------------------------

int CGridSurfaceComparisonDlg::RowOf(int record) const
{
  // Before the list window exists, records and rows count the same.
  return m_list.m_hWnd ? m_list.GetListIndex(record) : record;
}

int CGridSurfaceComparisonDlg::RecordOf(int row) const
{
  return m_list.m_hWnd ? m_list.GetItemIndex(row) : row;
}

void CGridSurfaceComparisonDlg::Refresh()
{
  if (!m_list.m_hWnd)
    return;
  const int n = static_cast<int>(m_comparisons.size());
  // The flag suppresses the list's own full repaint; the Invalidate further down redraws once,
  // after sorting.
  m_list.SetItemCountEx(n, LVSICF_NOINVALIDATEALL);
  // Installing the callbacks resets the list's own sort, so every refresh sorts the same way.
  m_list.InitialiseItemListEx(&CGridSurfaceComparisonDlg::SortTextOf, &CGridSurfaceComparisonDlg::CompareSortTexts,
                              nullptr);
  if (n > 0)
    m_list.SortItemList(this, m_sortKey, INT_MAX);
  m_list.Invalidate();
  // m_selected names a record, so the highlight has to be set again on whichever row that record
  // now occupies.
  if (m_selected >= 0) {
    const int row = RowOf(m_selected);
    if (row >= 0)
      m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

void CGridSurfaceComparisonDlg::UpdateButtons()
{
  if (!m_hWnd)
    return;
  const bool selected = m_selected >= 0;
  // Up and Down depend on the visible row, not the record index: with three rows, row 0 disables
  // Up and row 2 disables Down.
  const int row = selected ? RowOf(m_selected) : -1;
  const int rows = static_cast<int>(m_comparisons.size());
  auto enable = [this](int id, bool on) {
    if (CWnd* button = GetDlgItem(id))
      button->EnableWindow(on ? TRUE : FALSE);
  };
  enable(IDC_GCMP_SWAP, selected);
  enable(IDC_GCMP_CLEAR_ALL, selected);
  enable(IDC_GCMP_CALCULATE, selected);
  enable(IDC_GCMP_EXPORT, selected);
  enable(IDC_GCMP_MOVE_UP, selected && row > 0);
  enable(IDC_GCMP_MOVE_DOWN, selected && row >= 0 && row < rows - 1);
}

void CGridSurfaceComparisonDlg::OnItemChanged(NMHDR* header, LRESULT* result)
{
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (!(change->uChanged & LVIF_STATE))
    return;
  const int record = change->iItem < 0 ? -1 : RecordOf(change->iItem);
  // Moving from one row to another arrives as two changes: the loss of the old selection sets
  // m_selected to -1, then the gain sets the new record. A change that leaves the row selected,
  // such as one of focus, alters nothing.
  if (change->uOldState & LVIS_SELECTED) {
    if (!(change->uNewState & LVIS_SELECTED))
      m_selected = -1;
  } else if ((change->uNewState & LVIS_SELECTED) && record >= 0) {
    m_selected = record;
  }
  UpdateButtons();
}

void CGridSurfaceComparisonDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  *result = 0;
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  // The list asks for text on demand and supplies the buffer; requests for other item data are
  // left unanswered.
  if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0)
    return;
  const CString text = CellText(RecordOf(info->item.iItem), info->item.iSubItem);
  // wcsncpy adds no terminator when the text fills the space, so the last character is set
  // explicitly: a buffer of 10 holds at most 9 characters of text.
  wcsncpy(info->item.pszText, text.GetString(), static_cast<std::size_t>(info->item.cchTextMax - 1));
  info->item.pszText[info->item.cchTextMax - 1] = L'\0';
}

// ----- Buttons --------------------------------------------------------------------------------------

void CGridSurfaceComparisonDlg::OnCalculate()
{
  Calculate(SwellFactor());
}

void CGridSurfaceComparisonDlg::OnMoveUp()
{
  MoveSelected(-1);
}

void CGridSurfaceComparisonDlg::OnMoveDown()
{
  MoveSelected(1);
}

void CGridSurfaceComparisonDlg::OnSwap()
{
  SwapSelected();
}

void CGridSurfaceComparisonDlg::OnClearAll()
{
  RemoveGrid(kAllGrids);
}

void CGridSurfaceComparisonDlg::OnExport()
{
  // The overwrite prompt matters because ExportTo copies over an existing workbook without asking.
  CFileDialog save(FALSE, L"xls", nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER,
                   velmora::ResourceString(IDS_GCMP_XLS_FILTER), this);
  if (save.DoModal() != IDOK)
    return;
  ExportTo(save.GetPathName());
}

// ----- The report -----------------------------------------------------------------------------------

CString CGridSurfaceComparisonDlg::TemplatePath()
{
  CString folder = _halvexExePath();
  // An empty folder stays empty, which leaves the bare template name, relative to the current
  // directory.
  if (!folder.IsEmpty() && folder.Right(1) != L"/" && folder.Right(1) != L"\\")
    folder += L"/";
  return folder + kTemplateName;
}

CString CGridSurfaceComparisonDlg::DataFileOf(const CString& workbook)
{
  // The dot counts only after the last separator: "out/report.xls" gives "out/report.xml", while
  // "v1.2/report" keeps its folder name and gives "v1.2/report.xml". With neither present both are
  // -1 and the name is kept whole.
  const int slash = std::max(workbook.ReverseFind(L'/'), workbook.ReverseFind(L'\\'));
  const int dot = workbook.ReverseFind(L'.');
  const CString stem = dot > slash ? workbook.Left(dot) : workbook;
  return stem + L".xml";
}

std::string CGridSurfaceComparisonDlg::ReportNumber(double value)
{
  // Cut toward zero to three decimals; adding 0.0 turns a negative zero into zero, which would
  // otherwise print as "-0". Printed with three decimals and the trailing zeros dropped, a value
  // keeps its whole part however large (nine significant digits would turn 1234567890.5 into an
  // exponent and lose units).
  const double cut = std::trunc(value * 1000.0) / 1000.0 + 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", cut);
  std::string out = text;
  // Stripping stops at the point, so zeros of the whole part survive: "100.000" becomes "100." and
  // then "100", and "2.500" becomes "2.5". An input of -0.0004 is cut to zero and comes out as
  // "0".
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0')
      out.pop_back();
    if (!out.empty() && out.back() == '.')
      out.pop_back();
  }
  if (out == "-0")
    out = "0";
  return out;
}

std::string CGridSurfaceComparisonDlg::ReportData() const
{
  platform::xml::XmlStreamWriter::Format format;
  // The writer's own declaration is off because the return statement puts one in front by hand.
  format.declaration = false;
  format.indentUnit = "    ";
  format.newline = "\r\n";
  platform::xml::XmlStreamWriter writer(format);
  writer.StartElement("GridComparisonsReport");
  for (const CGeoSurfaceComparison& c : m_comparisons) {
    writer.StartElement("Comparison");
    // Names are converted to UTF-8 to match the encoding that declaration states. The numbers
    // below are the record's own values, not converted to display units as in CellText.
    writer.Attribute("from", platform::ToUtf8(GridName(c.firstSurfaceId)));
    writer.Attribute("to", platform::ToUtf8(GridName(c.secondSurfaceId)));
    writer.Attribute("commonArea", ReportNumber(c.comparedArea));
    writer.Attribute("cutArea", ReportNumber(c.areaBelow));
    writer.Attribute("cutVolume", ReportNumber(c.volumeBelow));
    writer.Attribute("fillArea", ReportNumber(c.areaAbove));
    writer.Attribute("fillVolume", ReportNumber(c.volumeAbove));
    writer.Attribute("totalVolume", ReportNumber(c.netVolume));
    writer.EndElement();
  }
  writer.EndElement();
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + writer.Take() + "\r\n";
}

// The order is template, workbook copy, data file, then opening; the data file must be in place
// before the shell opens the workbook. Failures before the opening step leave whatever has been
// copied so far.
bool CGridSurfaceComparisonDlg::ExportTo(const CString& workbook)
{
  CWaitCursor wait;
  const CString source = TemplatePath();
  const CString data = DataFileOf(workbook);
  if (::GetFileAttributesW(source) == INVALID_FILE_ATTRIBUTES) {
    Tell(IDS_GCMP_NO_TEMPLATE, source);
    return false;
  }
  if (!::CopyFileW(source, workbook, FALSE)) {
    Tell(IDS_GCMP_TEMPLATE_COPY, source, workbook);
    return false;
  }
  const DWORD attributes = ::GetFileAttributesW(workbook);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    Tell(IDS_GCMP_NO_ATTRIBUTES, workbook);
    return false;
  }
  // CopyFileW carries the file attributes over, so a read-only template produces a read-only
  // workbook; the flag is cleared and the other attributes are kept.
  if ((attributes & FILE_ATTRIBUTE_READONLY) &&
      !::SetFileAttributesW(workbook, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
    Tell(IDS_GCMP_READ_ONLY, workbook);
    return false;
  }
  // Answering No returns false with no further message.
  if (::GetFileAttributesW(data) != INVALID_FILE_ATTRIBUTES) {
    CString question;
    question.Format(velmora::ResourceString(IDS_GCMP_DATA_EXISTS), FileNameOnly(data).GetString());
    if (AfxMessageBox(question, MB_YESNO) != IDYES)
      return false; // the copied workbook stays
  }
  if (!platform::WriteFileAtomically(std::wstring(data.GetString()), ReportData())) {
    Tell(IDS_GCMP_DATA_OPEN, FileNameOnly(data));
    return false;
  }
  const HINSTANCE opened = ::ShellExecuteW(m_hWnd, L"open", workbook, nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW reports success with a value above 32. When the opening fails, both the workbook
  // and the data file are deleted again.
  if (reinterpret_cast<INT_PTR>(opened) <= 32) {
    Tell(IDS_GCMP_SHELL_OPEN, workbook);
    ::DeleteFileW(workbook);
    ::DeleteFileW(data);
    return false;
  }
  return true;
}

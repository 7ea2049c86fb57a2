// The alignment table's two outputs: the text file ("Save as text file") and the printed table.
#include "velmora/views/AlignmentTableView.h"

#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Print.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/AppSettings.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/AlignmentTableResource.h"
#include "velmora/resources/CoordCalculatorResource.h"
#include "velmora/resources/PlanViewEditResource.h"
#include "velmora/resources/ProfileViewResource.h"
#include "velmora/views/PrintedTablePages.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Null when the application object is of another class, so callers need a fallback for each
// setting they read.
CAppSettings* AlignmentTableSettings()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  return app ? app->Settings() : nullptr;
}

// The table prints in the map font size, or in size 8 without settings. OnBeginPrinting, OnPrint
// and the title block all take it from here, which keeps the measured and the drawn text the same
// size.
int AlignmentTableFontSize()
{
  const CAppSettings* settings = AlignmentTableSettings();
  return settings ? settings->mapFontSize : 8;
}

// Appends one formatted field of the export.
void AppendFormatted(CString& out, const wchar_t* format, const CString& value)
{
  // The format must hold exactly one %s conversion, since one string is passed. A width in it is a
  // minimum: a longer value is written whole and pushes the rest of its line to the right.
  CString field;
  field.Format(format, value.GetString());
  out += field;
}

} // namespace

// ----- Text export ----------------------------------------------------------------------------

bool CAlignmentTableView::WriteTextExport(const CString& path) const
{
  // The whole export is built in memory with plain line feeds and written in one go at the end.
  // Without an alignment the road name is empty and RowCount is 0, so only the header lines and
  // headings come out.
  CWaitCursor wait;
  CQJ3Doc* doc = GetDocument();
  CGeoRoad* road = Road();
  CString text;
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  wchar_t when[128] = {};
  Units()->FormatSystemTime(now, when, 128);
  CString field;
  field.Format(L"%s: %s\n", velmora::ResourceString(IDS_CC_RUNTIME).GetString(), when);
  text += field;
  field.Format(L"%s: %s\n", velmora::ResourceString(IDS_CC_FILE_NAME).GetString(),
               doc ? doc->GetPathName().GetString() : L"");
  text += field;
  AppendFormatted(text, L"%s: ", velmora::ResourceString(IDS_PROFILE_ROAD_NAME));
  AppendFormatted(text, L"%s\n\n", road ? road->Name() : CString());
  // The export's headings are fixed: the cells below them follow the coordinate order.
  static const wchar_t* const headingFormats[kColumns] = {L"%s ",    L"     %7s  ", L"%s ",    L"  %s   ",
                                                          L"  %s   ", L"  %s   ",    L"%15s ",  L"%15s ",
                                                          L"  %9s ", L"  %s\n"};
  for (int c = 0; c < kColumns; ++c)
    AppendFormatted(text, headingFormats[c], ExportHeading(c));
  // One format for each column, in column order; the last carries the line feed that ends the row.
  // Adding a column means extending this table and the headings' table alike.
  static const wchar_t* const cellFormats[kColumns] = {L"%12s ", L"%14s ", L"%6s ",  L"%12s ", L"%15s ",
                                                       L"%15s ", L"%15s ", L"%15s ", L"%12s ", L"%12s \n"};
  for (int row = 0; row < RowCount(); ++row)
    for (int c = 0; c < kColumns; ++c)
      AppendFormatted(text, cellFormats[c], CellText(row, c));
  // Done once on the finished text, so the formats above must use \n alone; a \r\n in one of them
  // would become \r\r\n.
  text.Replace(L"\n", L"\r\n");
  // Written in the narrow encoding, whole or not at all.
  const CStringA narrow(text);
  // The length is passed explicitly, and a failure comes back as false for SaveAsTextFile to
  // report.
  return platform::WriteFileAtomically(
      std::wstring(path.GetString()),
      std::string_view(narrow.GetString(), static_cast<std::size_t>(narrow.GetLength())));
}

void CAlignmentTableView::SaveAsTextFile()
{
  CQJ3Doc* doc = GetDocument();
  if (!doc || !Road())
    return;
  // Through UTF-8: the wide forms of std::filesystem::path take no letter beyond ASCII.
  const std::filesystem::path project(platform::PathToUtf8(doc->GetPathName().GetString()));
  // The project's file name without its extension is the proposed name; a project without a path
  // gives an empty proposal.
  const CString proposed(platform::PathFromUtf8(project.stem().string()).c_str());
  // Kept in a local of its own because the dialog stores only a pointer to the text: the string
  // has to live until DoModal returns.
  const std::wstring folder = platform::PathFromUtf8(project.parent_path().string());
  const CString filter = velmora::ResourceString(IDS_AT_TABLE_FILTER);
  CFileDialog dialog(FALSE, L"txt", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
  if (!folder.empty())
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK)
    return;
  const CString path = dialog.GetPathName();
  if (!WriteTextExport(path)) {
    CString message;
    message.Format(velmora::ResourceString(IDS_AT_EXPORT_FAILED).GetString(), path.GetString());
    AfxMessageBox(message, MB_ICONEXCLAMATION);
  }
}

void CAlignmentTableView::OnSaveAsTextFile()
{
  SaveAsTextFile();
}

// ----- Printing -------------------------------------------------------------------------------

void CAlignmentTableView::OnDraw(CDC*)
{
  // The screen is the list's own painting; pages come from OnPrint.
}

// Shortens what CellText returned to fit the printed columns. The type keeps only its first word,
// the direction only its first letter, and other values get two trailing spaces that hold
// right-aligned text off the cell's border.
CString CAlignmentTableView::PrintedCellText(const CString& shown, int column)
{
  if (column == 1) {
    const int blank = shown.Find(L' ');
    return blank >= 0 ? shown.Left(blank) : shown;
  }
  if (column == 2)
    return shown.Left(1);
  return shown + L"  ";
}

// The direction column is about a tenth as wide as the others, so only the last three characters
// of its heading are printed.
CString CAlignmentTableView::PrintedHeading(int column, int coords)
{
  const CString heading = ColumnHeading(column, coords);
  return column == 2 ? heading.Right(3) : heading;
}

BOOL CAlignmentTableView::OnPreparePrinting(CPrintInfo* pInfo)
{
  // The real count comes from the page's size once the printer is known (OnBeginPrinting); a
  // count fixed here from a guessed number of rows a page lost rows or printed blank pages.
  if (pInfo)
    pInfo->SetMaxPage(static_cast<UINT>(velmora::views::PrintPageCount(RowCount(), 60)));
  const BOOL prepared = DoPreparePrinting(pInfo);
  if (!prepared && pInfo && pInfo->m_bPreview)
    AfxMessageBox(velmora::ResourceString(IDS_PV_PRINTER_SETUP_PROBLEM), MB_ICONEXCLAMATION);
  return prepared;
}

namespace {

// Positions and sizes in tenths of a millimetre, the unit of the low-metric mapping: left = 20 is
// a margin of 2 mm.
struct AlignmentTablePrintLayout {
  int left = 20;
  int right = 0;
  int widths[CAlignmentTableView::kColumns] = {};
  int rowHeight = 1;
  int perPage = 1;
};

// The table's measures on a DC in the low-metric mapping with the print font selected.
AlignmentTablePrintLayout MeasureAlignmentTable(CDC* pDC)
{
  // On paper 210 mm wide, usable is 2060 and unit 206. The direction column gets 20 and each of
  // the other nine 206 + 186 / 9 = 226, together 2054. The remaining 6 units lie before right,
  // which is 2080, and the row is closed there.
  AlignmentTablePrintLayout layout;
  const int paper = pDC->GetDeviceCaps(HORZSIZE);
  const int usable = paper * 10 - 40;
  const int unit = usable / 10;
  for (int c = 0; c < CAlignmentTableView::kColumns; ++c)
    layout.widths[c] = c == 2 ? unit / 10 : unit + (unit - unit / 10) / 9;
  layout.right = paper * 10 - 20;
  layout.rowHeight = velmora::views::PrintRowHeight(*pDC);
  // Depends on the row height, which comes from the font now selected, so measuring with another
  // font would give another number of rows.
  layout.perPage =
      velmora::views::PrintRowsPerPage(velmora::views::PrintMapHeight(*pDC, 20), layout.rowHeight);
  return layout;
}

} // namespace

void CAlignmentTableView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
  // Uses the same font and the same measuring function as OnPrint; if the two differed, the page
  // count set here would not match the rows each page takes.
  const AlignmentTablePrintLayout layout = velmora::views::MeasureInPrintFont(
      *pDC, AlignmentTableFontSize(), L"MS Sans Serif", [](CDC& dc) { return MeasureAlignmentTable(&dc); });
  if (pInfo)
    pInfo->SetMaxPage(static_cast<UINT>(velmora::views::PrintPageCount(RowCount(), layout.perPage)));
}

void CAlignmentTableView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
  CFont font;
  CFont* old = velmora::views::BeginPrintedTablePage(*pDC, font, AlignmentTableFontSize(), L"MS Sans Serif");
  // Measured again for each page rather than stored, as this DC already has the print font
  // selected.
  const AlignmentTablePrintLayout layout = MeasureAlignmentTable(pDC);
  const int h = layout.rowHeight;

  // The heading row, its top 2 mm below the page's top, closed on the right.
  int top = -20;
  std::vector<velmora::views::PrintedCell> cells;
  for (int c = 0; c < kColumns; ++c)
    cells.push_back({layout.widths[c], PrintedHeading(c, Coords()), DT_CENTER});
  velmora::views::PrintTableRow(*pDC, layout.left, top, h, cells, layout.right, true);

  // Pages count from 1 and rows from 0: with 40 rows a page, page 2 starts at row 40 and ends at
  // row 79 or at the last row. Without print info the first page is drawn.
  const int page = pInfo ? static_cast<int>(pInfo->m_nCurPage) : 1;
  const int first = (page - 1) * layout.perPage;
  for (int k = 0; k < layout.perPage && first + k < RowCount(); ++k) {
    const int row = first + k;
    // Heights grow upwards in the low-metric mapping, so moving down the page means subtracting.
    top -= h;
    cells.clear();
    for (int c = 0; c < kColumns; ++c) {
      const UINT align = c == 1 || c == 2 ? DT_CENTER : DT_RIGHT;
      cells.push_back({layout.widths[c], PrintedCellText(CellText(row, c), c), align});
    }
    velmora::views::PrintTableRow(*pDC, layout.left, top, h, cells, layout.right);
  }

  // The title block is filled from whatever is there: a missing document, project, alignment or
  // settings object leaves its string empty.
  CPrintTitleBlock block(pDC);
  const CAppSettings* settings = AlignmentTableSettings();
  CQJ3Doc* doc = GetDocument();
  CGeoRoad* road = Road();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  const CString roadLine = velmora::ResourceString(IDS_PROFILE_ROAD_NAME) + L": " + (road ? road->Name() : CString());
  const CString projectName = project ? project->Name() : CString();
  const CString path = doc ? doc->GetPathName() : CString();
  block.SetStrings(settings ? settings->printTitleCompany.GetString() : L"", roadLine, projectName, path);
  if (settings)
    block.SetCommentString(settings->printTitleComment);
  block.SetCurrentPageNum(static_cast<unsigned short>(page), 1);
  block.SetMaxPageNum(static_cast<unsigned short>(pInfo ? pInfo->GetMaxPage() : 1));
  block.SetMargins(20);
  block.SetFontSize(static_cast<unsigned short>(AlignmentTableFontSize()));
  block.PrintTitleBlock(0);
  // The old font goes back first, because GDI doesn't delete a font properly while it is selected
  // into a DC.
  pDC->SelectObject(old);
  font.DeleteObject();
  CCellTableView::OnPrint(pDC, pInfo);
}

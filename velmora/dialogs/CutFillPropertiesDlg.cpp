/*
 * Shows the volumes, area, extremes and ratio of a cut/fill surface and lets the user save or
 * print them. OnInitDialog turns the surface into finished text lines once, and the controls, the
 * saved report and the printed page all use those same strings, so they agree with each other.
 * Saving goes from ReportText to WriteReport; printing goes from OnPrint through PrintPage, which
 * handles the print job, to DrawPage, which lays out the page.
 */
#include "velmora/dialogs/CutFillPropertiesDlg.h"

#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/AtomicFile.h"
#include "platform/gui/GdiPrint.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Print.h"
#include "tessam/GeoCutFillTIN.h"
#include "velmora/AppSettings.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/CutFillOptionsResource.h"
#include "velmora/resources/GridPagesResource.h"
#include "velmora/views/CutFillDoc.h"

#include <cmath>

BEGIN_MESSAGE_MAP(CCutFillPropertiesDlg, CDialog)
ON_BN_CLICKED(IDC_CFP_SAVE, &CCutFillPropertiesDlg::OnSave)
ON_BN_CLICKED(IDC_CFP_PRINT, &CCutFillPropertiesDlg::OnPrint)
END_MESSAGE_MAP()

namespace {

// Zero counts as fill, since only a value above zero is cut.
const CString& CutOrFill(double value)
{
  return velmora::ResourceString(value > 0 ? IDS_GC_CUT : IDS_GC_FILL);
}

} // namespace

// A null `units` selects the shared instance, so m_units can be used without a check elsewhere;
// `doc` and `tin` may stay null and are tested where they are used.
CCutFillPropertiesDlg::CCutFillPropertiesDlg(C3DCutFillDoc* doc, CQuantityUnits* units, const CGeoCutFillTIN* tin,
                                             CWnd* parent)
    : CDialog(IDD_CUTFILL_PROPERTIES, parent), m_doc(doc), m_units(units ? units : CQuantityUnits::Instance()),
      m_tin(tin)
{
}

CCutFillPropertiesDlg::~CCutFillPropertiesDlg() = default;

CCutFillPropertiesDlg::Figures CCutFillPropertiesDlg::BuildFigures(const CGeoCutFillTIN& tin,
                                                                   const CQuantityUnits& units)
{
  // Both buffers are reused from figure to figure, which works because each Format call copies the
  // text into its own string before the next value overwrites it.
  wchar_t a[64] = {}, b[64] = {};
  Figures f;
  const double balanced = tin.BalancedVolume();
  // The number is shown without its sign and the word in brackets carries it: a balanced volume of
  // -25 appears as 25 with the fill word.
  units.FormatVolume(std::fabs(balanced), 3, a, 64);
  f.balanced.Format(L"Total balanced volume : %s (%s)", a, CutOrFill(balanced).GetString());
  units.FormatVolume(tin.CutVolume(), 3, a, 64);
  f.cut.Format(L"Total cut volume : %s", a);
  const double absFill = std::fabs(tin.FillVolume());
  units.FormatVolume(absFill, 3, a, 64);
  f.fill.Format(L"Total fill volume : %s", a);
  units.FormatArea(tin.Area(), 3, a, 64);
  f.area.Format(L"Total area : %s", a);
  // The elevation range of a cut/fill surface is the range of its cut/fill values.
  const double greatest = tin.MaxElevation();
  const double least = tin.MinElevation();
  units.FormatVDistance(std::fabs(greatest), 3, a, 64);
  units.FormatVDistance(std::fabs(least), 3, b, 64);
  f.extremes.Format(L"Cut/fill : %s (%s) - %s (%s)", a, CutOrFill(greatest).GetString(), b,
                    CutOrFill(least).GetString());
  // A fill of 0.0001 or less gives a ratio of 0.00 instead of a division by almost nothing. A cut
  // of 150 against a fill of 100 gives 1.50.
  f.ratio.Format(L"Effective cut-fill ratio : %0.2f", absFill > 0.0001 ? tin.CutVolume() / absFill : 0.0);
  return f;
}

CString CCutFillPropertiesDlg::ReportText(const Figures& figures, const CString& runtime, const CString& path)
{
  CString text, line;
  // Lines end in a bare LF here, because WriteReport expands each LF to CR LF; a CR added at this
  // point would be doubled in the file.
  line.Format(L"%s: %s\n", L"Runtime", runtime.GetString());
  text += line;
  line.Format(L"%s: %s\n\n", L"File name", path.GetString());
  text += line;
  for (const CString* figure : figures.InOrder()) {
    line.Format(L"%s\n", figure->GetString());
    text += line;
  }
  return text;
}

bool CCutFillPropertiesDlg::WriteReport(const CString& path, const CString& text)
{
  // A text file of the system's own kind: lines end in CR LF, in the narrow encoding.
  CString crlf = text;
  crlf.Replace(L"\n", L"\r\n");
  const CStringA narrow(crlf);
  return platform::WriteFileAtomically(
      std::wstring(path.GetString()),
      std::string_view(narrow.GetString(), static_cast<std::size_t>(narrow.GetLength())));
}

BOOL CCutFillPropertiesDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  // Without a surface the figures keep their initial state and no calculation is made.
  if (m_tin)
    m_figures = BuildFigures(*m_tin, *m_units);
  const std::pair<int, const CString*> shown[] = {
      {IDC_CFP_AREA, &m_figures.area},         {IDC_CFP_CUT, &m_figures.cut},
      {IDC_CFP_FILL, &m_figures.fill},         {IDC_CFP_BALANCED, &m_figures.balanced},
      {IDC_CFP_EXTREMES, &m_figures.extremes}, {IDC_CFP_RATIO, &m_figures.ratio},
  };
  for (const auto& [id, text] : shown)
    SetDlgItemText(id, *text);
  return TRUE;
}

void CCutFillPropertiesDlg::OnSave()
{
  CFileDialog dialog(FALSE, L"txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     velmora::ResourceString(IDS_CFP_TEXT_FILTER), this);
  if (RunFileDialog(dialog) != IDOK)
    return;
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  wchar_t when[128] = {};
  m_units->FormatSystemTime(now, when, 128);
  const CString path = dialog.GetPathName();
  // The time and path go into the report's heading, while the figures are those built when the
  // dialog opened.
  if (!WriteReport(path, ReportText(m_figures, when, path))) {
    // A report that could not be written says so rather than leave the user to find no file.
    CString message;
    message.Format(velmora::ResourceString(IDS_CFP_SAVE_FAILED).GetString(), path.GetString());
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
  }
}

INT_PTR CCutFillPropertiesDlg::RunFileDialog(CFileDialog& dialog)
{
  return dialog.DoModal();
}

void CCutFillPropertiesDlg::OnPrint()
{
  // One page: no page range, selection or print to file to choose.
  CPrintDialog dialog(FALSE, PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_RETURNDC, this);
  const CString title = m_doc ? m_doc->GetTitle() : CString(L"Untitled");
  dialog.m_strOutput = m_printOutput.IsEmpty() ? platform::mfc::DefaultPrintOutput(title) : m_printOutput;
  if (dialog.DoModal() != IDOK || !dialog.GetPrinterDC())
    return;
  PrintPage(dialog.GetPrinterDC(), dialog.GetPathName(), dialog.GetCopies());
}

bool CCutFillPropertiesDlg::PrintPage(HDC handle, const CString& output, int copies)
{
  const CAppSettings* settings = nullptr;
  // If the application object is missing or of another class, settings stays null; the font size
  // then falls back to 8 and DrawPage prints empty title strings.
  if (auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp()))
    settings = app->Settings();
  const int mapFontSize = settings ? settings->mapFontSize : 8;
  CDC dc;
  dc.Attach(handle);
  // Units are now tenths of a millimetre with y growing upwards, so positions down the page are
  // negative. The mode must be set before the font is created, as CreatePointFont converts the
  // size through this context.
  dc.SetMapMode(MM_LOMETRIC);
  dc.SelectStockObject(BLACK_PEN);
  dc.SelectStockObject(NULL_BRUSH);
  CFont font;
  // The size is given in tenths of a point, so 8 points are passed as 80.
  font.CreatePointFont(mapFontSize * 10, L"MS Sans Serif", &dc);
  CFont* previousFont = dc.SelectObject(&font);
  DOCINFOW info{sizeof(DOCINFOW), L" ", output.GetString(), nullptr, 0};
  const bool started = ::StartDocW(handle, &info) > 0;
  bool ok = started;
  // The printer makes no copies itself: the page is printed once a copy.
  for (int copy = 0; ok && copy < copies; ++copy) {
    ok = ::StartPage(handle) > 0;
    if (!ok)
      break;
    DrawPage(dc, settings, mapFontSize);
    ok = ::EndPage(handle) > 0;
  }
  if (started && ok)
    ok = ::EndDoc(handle) > 0;
  else if (started)
    ::AbortDoc(handle); // nothing half printed is left
  // The font must be out of the context before it is deleted, and Detach keeps the destructor of
  // `dc` from deleting a handle that the caller passed in.
  dc.SelectObject(previousFont);
  font.DeleteObject();
  dc.Detach();
  return ok;
}

void CCutFillPropertiesDlg::DrawPage(CDC& dc, const CAppSettings* settings, int mapFontSize) const
{
  CPrintTitleBlock block(&dc);
  block.SetMargins(100);
  CRect map;
  block.GetMapRect(map);
  TEXTMETRIC metrics{};
  dc.GetTextMetrics(&metrics);
  // Multiplying before dividing keeps the integer arithmetic from reducing 7/5 to 1: a text height
  // of 40 gives a line of 56. The metrics are those of the font PrintPage selected.
  const int lineHeight = metrics.tmHeight * 7 / 5;
  int y = -120;
  for (const CString* figure : m_figures.InOrder()) {
    // The bottom is smaller than the top because y grows upwards. With a line height of 56 the
    // first line runs from -120 to -176, and the next starts at -176.
    CRect line(120, y, map.Width() + 100, y - lineHeight);
    dc.DrawText(*figure, &line, DT_SINGLELINE | DT_BOTTOM | DT_LEFT);
    y -= lineHeight;
  }
  block.SetStrings(settings ? settings->printTitleCompany.GetString() : L"", L"", L"",
                   m_doc ? m_doc->GetPathName().GetString() : L"");
  block.SetCommentString(settings ? settings->printTitleComment.GetString() : L"");
  block.SetFontSize(static_cast<unsigned short>(mapFontSize));
  // The block is printed last, after its strings, comment and font size have been set.
  block.PrintTitleBlock(0);
}

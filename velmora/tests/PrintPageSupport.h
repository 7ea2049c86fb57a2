// What the printout tests measure on the platform's PDF printer: the pages a PDF holds, the rows
// a page of the title block's map area holds, and a page to draw or measure on.
#pragma once

#include "pemrin/PrintTitleBlock.h"
#include "platform/gui/GdiPrint.h"
#include "platform/mfc/Dc.h"
#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

namespace velmora::test {

// The pages of a PDF file.
inline int PdfPageCount(const std::filesystem::path& pdf)
{
  std::ifstream in(pdf, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

// The rows of 7/5 of the 8-point print font's height in the map area of a title block with the
// given margins, on a PDF printer DC in the low-metric mapping (`scratch` is the DC's file).
inline int TitleBlockRowsOfAPage(const std::filesystem::path& scratch, unsigned short margins)
{
  HDC dc = platform::gui::CreatePdfDC(CString(scratch.wstring().c_str()));
  CDC printer;
  printer.Attach(dc);
  printer.SetMapMode(MM_LOMETRIC);
  CFont font;
  font.CreatePointFont(80, L"MS Sans Serif", &printer);
  CFont* old = printer.SelectObject(&font);
  TEXTMETRIC tm{};
  printer.GetTextMetrics(&tm);
  const int h = static_cast<int>(tm.tmHeight) * 7 / 5;
  CPrintTitleBlock block(&printer);
  block.SetMargins(margins);
  CRect map;
  block.GetMapRect(map);
  printer.SelectObject(old);
  printer.Detach();
  ::DeleteDC(dc);
  return std::abs(map.top - map.bottom) / h;
}

// One page of a PDF file on the platform's printer, open as a CDC for a test to draw or measure
// on; the page and the file are ended when it goes.
class PdfPage {
public:
  PdfPage(const std::filesystem::path& pdf, double widthMm, double heightMm, int dpi)
      : m_hdc(platform::gui::CreatePdfDC(pdf.wstring().c_str(), widthMm, heightMm, dpi))
  {
    DOCINFO doc{sizeof(DOCINFO), L"Page", nullptr, nullptr, 0};
    m_open = m_hdc && ::StartDoc(m_hdc, &doc) > 0 && ::StartPage(m_hdc) > 0;
    if (m_hdc)
      m_dc.Attach(m_hdc);
  }
  ~PdfPage()
  {
    if (!m_hdc)
      return;
    m_dc.Detach();
    if (m_open) {
      ::EndPage(m_hdc);
      ::EndDoc(m_hdc);
    }
    ::DeleteDC(m_hdc);
  }
  PdfPage(const PdfPage&) = delete;
  PdfPage& operator=(const PdfPage&) = delete;

  bool Open() const { return m_open; }
  HDC Handle() const { return m_hdc; }
  CDC& Dc() { return m_dc; }

private:
  HDC m_hdc = nullptr;
  bool m_open = false;
  CDC m_dc;
};

// A PdfPage in a private temporary folder, removed with it. Without the folder there is no page
// (none is written where the test runs) and Open() says so.
class ScratchPdfPage {
public:
  ScratchPdfPage(double widthMm, double heightMm, int dpi) : m_folder("pdf-page")
  {
    if (m_folder.Made())
      m_page.emplace(m_folder.Path() / "page.pdf", widthMm, heightMm, dpi);
  }

  bool Open() const { return m_page && m_page->Open(); }
  HDC Handle() const { return m_page ? m_page->Handle() : nullptr; }
  // Only for a page that is open.
  CDC& Dc() { return m_page->Dc(); }

private:
  testsupport::TempFolder m_folder;
  std::optional<PdfPage> m_page;
};

} // namespace velmora::test

// What the table printout tests measure on the platform's PDF printer: the pages a PDF holds
// and the rows a page of the title block's map area holds.
#pragma once

#include "pemrin/PrintTitleBlock.h"
#include "platform/gui/GdiPrint.h"
#include "platform/mfc/Dc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

} // namespace velmora::test

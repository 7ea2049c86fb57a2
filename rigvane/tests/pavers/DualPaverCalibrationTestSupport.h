// What the dual-calibration tests share: the pages of a calibration sheet described one by one
// ("<what> <its settings>"), each page's own place in the sheet, its sheet and its help flag
// checked on the way, and the pictures the pages show.
#pragma once

#include "platform/gui/PropSheet.h"
#include "rigvane/pavers/DualPaverCalibration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace dualcaltest {

inline std::string Narrow(const CString& text)
{
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i)
    out += static_cast<char>(text[i]);
  return out;
}

inline std::string PointFlags(const CImplementCalibrateEdgeDlg& page)
{
  return std::to_string(page.m_kind) + "/" + std::to_string(page.m_measurementIndex) + " " +
         std::to_string(page.m_bitmapId) + (page.m_twoDimensional ? " h" : "") +
         (page.m_skippable ? " o" : "");
}

// A page as "<what> <its settings>", the settings that differ between the sheets.
inline std::string Describe(CPropertyPage* page)
{
  if (dynamic_cast<CImplementCalibrateIntroDlg*>(page))
    return "intro";
  if (auto* choose = dynamic_cast<CImplementCalibrateChooseTSDlg*>(page))
    return std::string("choose ") + (choose->m_useNames ? "names " : "channels ") +
           Narrow(choose->m_currentName) + " " + std::to_string(choose->m_stations.size());
  if (auto* station = dynamic_cast<CImplementCalibrateEdgeTSDlg*>(page))
    return "station " + PointFlags(*station);
  if (auto* typed = dynamic_cast<CImplementCalibrateEdgeGPSDlg*>(page))
    return "typed " + PointFlags(*typed);
  if (auto* heading = dynamic_cast<CImplementCalibrateEdgeGPS2Dlg*>(page))
    return "heading " + PointFlags(*heading);
  if (auto* read = dynamic_cast<CImplementCalibrateReadSensorDlg*>(page))
    return "read " + std::to_string(read->m_kind) + " " + std::to_string(read->m_bitmapId);
  if (auto* tracks = dynamic_cast<CImplementCalibrateTrackResultsDlg*>(page))
    return "tracks " + std::to_string(tracks->m_bitmapId) + (tracks->m_fourTracks ? " four" : " two");
  if (auto* result = dynamic_cast<CImplementCalibrateResultDlg*>(page))
    return "result " + std::to_string(result->m_kind);
  return "other";
}

// The page's own idea of its place in the sheet and of its sheet.
inline int PageIndex(CPropertyPage* page)
{
  if (dynamic_cast<CImplementCalibrateIntroDlg*>(page))
    return 0;
  if (auto* p = dynamic_cast<CImplementCalibrateChooseTSDlg*>(page))
    return p->m_pageIndex;
  if (auto* p = dynamic_cast<CImplementCalibrateEdgeDlg*>(page))
    return p->m_pageIndex;
  if (auto* p = dynamic_cast<CImplementCalibrateReadSensorDlg*>(page))
    return p->m_pageIndex;
  if (auto* p = dynamic_cast<CImplementCalibrateTrackResultsDlg*>(page))
    return p->m_pageIndex;
  if (auto* p = dynamic_cast<CImplementCalibrateResultDlg*>(page))
    return p->m_pageIndex;
  return -1;
}

inline CPropertySheet* PageSheet(CPropertyPage* page)
{
  if (auto* p = dynamic_cast<CImplementCalibrateIntroDlg*>(page))
    return p->m_sheet;
  if (auto* p = dynamic_cast<CImplementCalibrateChooseTSDlg*>(page))
    return p->m_sheet;
  if (auto* p = dynamic_cast<CImplementCalibrateEdgeDlg*>(page))
    return p->m_sheet;
  if (auto* p = dynamic_cast<CImplementCalibrateReadSensorDlg*>(page))
    return p->m_sheet;
  if (auto* p = dynamic_cast<CImplementCalibrateTrackResultsDlg*>(page))
    return p->m_sheet;
  if (auto* p = dynamic_cast<CImplementCalibrateResultDlg*>(page))
    return p->m_sheet;
  return nullptr;
}

// The picture a page shows (0 for the pages without one).
inline UINT PagePicture(CPropertyPage* page)
{
  int id = 0;
  if (auto* point = dynamic_cast<CImplementCalibrateEdgeDlg*>(page))
    id = point->m_bitmapId;
  else if (auto* read = dynamic_cast<CImplementCalibrateReadSensorDlg*>(page))
    id = read->m_bitmapId;
  else if (auto* tracks = dynamic_cast<CImplementCalibrateTrackResultsDlg*>(page))
    id = tracks->m_bitmapId;
  return static_cast<UINT>(id);
}

// The pictures the sheet's pages show.
inline std::set<UINT> SheetPictures(CImplementCalibrateWizard& sheet)
{
  std::set<UINT> pictures;
  for (int i = 0; i < sheet.GetPageCount(); ++i)
    if (const UINT id = PagePicture(sheet.GetPage(i)))
      pictures.insert(id);
  return pictures;
}

// The sheet's pages described in order; each page's place, sheet and help flag checked.
inline std::vector<std::string> Pages(CImplementCalibrateWizard& sheet)
{
  std::vector<std::string> pages;
  for (int i = 0; i < sheet.GetPageCount(); ++i) {
    CPropertyPage* page = sheet.GetPage(i);
    pages.push_back(Describe(page));
    EXPECT_EQ(PageIndex(page), i) << pages.back();
    EXPECT_EQ(PageSheet(page), &sheet) << pages.back();
    EXPECT_EQ(page->m_psp.dwFlags & PSP_HASHELP, 0u) << pages.back();
  }
  return pages;
}

} // namespace dualcaltest

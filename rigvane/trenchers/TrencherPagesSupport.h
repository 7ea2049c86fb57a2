// What the trencher's setup pages share: the edits' empty value, the rule for tiny values, the
// first implement record, storing a record whatever the file holds, and the page's picture.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "rigvane/setup/RigvanePage.h"

#include <cmath>

namespace trencher_pages {

// The unit edits' "no value".
inline constexpr double kUnset = 2e-308;
// Bounds the removal of a kind of record before it is created anew.
inline constexpr int kMaxRecordsOfAKind = 64;

// A value whose magnitude is below 1e-10 is kept as exactly 0.
inline double Tidy(double value) { return std::fabs(value) < 1e-10 ? 0.0 : value; }

// The first implement record (an empty name selects it by position); false when the file has
// none, and `implement` is then a fresh record.
inline bool ReadFirstImplement(CXMLMachineFile& file, XMLImplement& implement)
{
  implement = XMLImplement{};
  implement.Name = L"";
  return file.ExtractRecord(implement);
}

// Rewrites the record in place; when that fails, removes every record of its kind and appends it.
template <class Record> bool StoreRecord(CXMLMachineFile& file, const Record& record)
{
  if (file.ModifyRecord(record, false))
    return true;
  for (int i = 0; i < kMaxRecordsOfAKind && file.RemoveRecord(record); ++i) {
  }
  return file.CreateRecord(record);
}

// A page's picture in the area of its placeholder control, pure blue left transparent; the
// bitmap chosen may change from one activation to the next.
class PagePicture {
public:
  PagePicture() = default;
  PagePicture(const PagePicture&) = delete;
  PagePicture& operator=(const PagePicture&) = delete;
  ~PagePicture() { Release(); }

  // Loads `bitmapId` unless it is the one shown already, and repaints the page.
  void Show(CWnd& page, int placeholderId, int bitmapId)
  {
    if (bitmapId == m_bitmapId && m_oldBitmap)
      return;
    m_bitmapId = bitmapId;
    Release();
    SetupPagePicture(page, placeholderId, bitmapId, m_memDC, m_bitmap, m_oldBitmap, m_rect);
    if (page.GetSafeHwnd())
      page.Invalidate();
  }
  void Paint(CDC& dc)
  {
    if (m_oldBitmap)
      PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_rect);
  }
  void Release() { ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap); }
  bool Loaded() const { return m_oldBitmap != nullptr; }
  int BitmapId() const { return m_bitmapId; }

private:
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_rect{};
  int m_bitmapId = -1;
};

} // namespace trencher_pages

/*
 * Draws the value of one compactor quantity per store object and decides which quantity's
 * out-of-limits text is on show. The factory turns a quantity code into a store, which copies
 * display settings from the record only when the quantity has units. A render starts from the
 * valid flag and value left by the last Store call: numbers go through one right-aligned text
 * helper, while direction blits a picture. Fonts and pictures are made during a render, kept, and
 * released in the destructors. The closing functions work only on the limit and shown flags across
 * the map and rely on its ascending key order.
 */
#include "pemvis/AsphaltCompactorStorage.h"

#include "pemvis/AsphaltCompactorStrings.h"
#include "platform/gui/ResourceDialog.h"
#include "platform/mfc/Afx.h"
#include "zentha/DrawingHelpers.h"

#include <cstdlib>
#include <utility>

namespace {

// DT_VCENTER takes effect only together with DT_SINGLELINE.
constexpr UINT kRightAligned = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_WORDBREAK;
// Pixels of exactly this colour are left out by the transparent blit, so the button's face shows
// through them.
constexpr COLORREF kPictureKey = RGB(128, 128, 0);

void DrawRight(CDC& dc, const CString& text, const CRect& rect)
{
  // DrawText takes a non-const rectangle, so it gets a copy and the caller's stays as it was.
  CRect box = rect;
  dc.DrawText(text, &box, kRightAligned);
}

} // namespace

// ----- Quantities with units ----------------------------------------------------------------------

template <int N> StorageBaseQuantity<N, 1, 1>::StorageBaseQuantity(const XMLAsphaltCompactor& record)
{
  // The record holds every quantity with units from construction on; one read from a damaged
  // file without it keeps a record without units, which draws "?".
  auto it = record.quantities.find(static_cast<AsphaltCompactorQuantity>(N));
  if (it != record.quantities.end())
    m_display = it->second;
}

// Defined here because the header only forward-declares CFont, and the unique_ptr needs the
// complete type to delete it. Render selects the font out again before it returns, so it is not in
// a device context when it is deleted.
template <int N> StorageBaseQuantity<N, 1, 1>::~StorageBaseQuantity()
{
  if (m_unitFont)
    m_unitFont->DeleteObject();
}

template <int N> CString StorageBaseQuantity<N, 1, 1>::Text() const
{
  // The this-> is required: valid and value sit in a base class that depends on N, where an
  // unqualified name is not looked up.
  if (!this->valid)
    return L"?";
  using Traits = AsphaltCompactorQuantityTraits<N>;
  using Units = typename Traits::Units;
  double converted = 0.0;
  if (!Traits::convert(static_cast<Units>(m_display.inputUnits), static_cast<Units>(m_display.displayUnits),
                       this->value, converted))
    return L"?";
  return Traits::format(static_cast<Units>(m_display.displayUnits), converted, N == ACQ_AMPLITUDE ? 2 : 1);
}

template <int N> void StorageBaseQuantity<N, 1, 1>::Render(CDC& dc, const CRect& rect)
{
  const CString text = Text();
  // The split keeps the space with the unit. For a text such as "12.5 Hz" the space is at 4,
  // giving "12.5" and " Hz", so the measured unit width already includes the gap. A text without a
  // space, such as "?", is drawn whole.
  const int space = text.Find(L' ');
  if (space < 0) {
    DrawRight(dc, text, rect);
    return;
  }
  if (!m_unitFont) {
    // Half the current font's point size, in the current font's face and style.
    m_unitFont = std::make_unique<CFont>();
    TEXTMETRIC large{};
    dc.GetTextMetrics(&large);
    const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
    // Height without internal leading is the character height, here turned from pixels into
    // points. 40 pixels at 96 dpi are 30 points; the half, 15 points, comes back as 20 pixels. The
    // negative lfHeight below tells GDI to match character height, not cell height.
    const int points = platform::gui::DialogMulDiv(large.tmHeight - large.tmInternalLeading, 72, dpi);
    LOGFONT logFont{};
    if (CFont* current = dc.GetCurrentFont())
      current->GetLogFont(&logFont);
    logFont.lfHeight = -platform::gui::DialogMulDiv(points / 2, dpi, 72);
    m_unitFont->CreateFontIndirect(&logFont);
    if (CFont* previous = dc.SelectObject(m_unitFont.get())) {
      TEXTMETRIC small{};
      dc.GetTextMetrics(&small);
      // With a large font of height 48 and leading 8, and a small one of height 24 and leading 4,
      // this is 24 / 2 + 8 - 4 = 16.
      m_unitOffset =
          std::abs((large.tmHeight - small.tmHeight) / 2 + large.tmInternalLeading - small.tmInternalLeading);
      // The value font must be back before the drawing below, which selects the unit font anew and
      // remembers what it replaced.
      dc.SelectObject(previous);
    }
  }
  const CString valuePart = text.Left(space);
  const CString unitPart = text.Mid(space);
  CFont* previous = dc.SelectObject(m_unitFont.get());
  // If the unit font cannot be selected, value and unit are drawn together in the current font.
  if (!previous) {
    DrawRight(dc, text, rect);
    return;
  }
  // Must be measured while the unit font is selected. The width is then taken off the value's box:
  // with a right edge at 200 and a unit 30 wide, the value ends at 170.
  const CSize unitSize = dc.GetTextExtent(unitPart);
  CRect unitBox = rect;
  unitBox.top += m_unitOffset;
  DrawRight(dc, unitPart, unitBox);
  dc.SelectObject(previous);
  CRect valueBox = rect;
  valueBox.right -= unitSize.cx;
  DrawRight(dc, valuePart, valueBox);
}

// The member definitions above are visible only in this file, and the header declares these
// instantiations extern. A further quantity with units needs a line in both places, or other files
// fail to link.
template class StorageBaseQuantity<1, 1, 1>;
template class StorageBaseQuantity<2, 1, 1>;
template class StorageBaseQuantity<3, 1, 1>;
template class StorageBaseQuantity<4, 1, 1>;
template class StorageBaseQuantity<5, 1, 1>;

// ----- Direction ----------------------------------------------------------------------------------

struct StorageBaseQuantity<6, 0, 0>::Pictures {
  // Each picture stays selected into its own memory device context for the life of the store, so a
  // render only has to blit.
  struct One {
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr; // set when the picture was found and selected
    CSize size{0, 0};
  };
  One forward;
  One reverse;
};

StorageBaseQuantity<6, 0, 0>::StorageBaseQuantity(const XMLAsphaltCompactor&) {}

StorageBaseQuantity<6, 0, 0>::~StorageBaseQuantity()
{
  if (!m_pictures)
    return;
  // The order matters: GDI does not delete a bitmap that is still selected into a device context,
  // so the previous bitmap goes back first, then the context goes, then the picture.
  for (Pictures::One* p : {&m_pictures->forward, &m_pictures->reverse}) {
    if (p->previous)
      p->dc.SelectObject(p->previous);
    if (p->dc.GetSafeHdc())
      p->dc.DeleteDC();
    p->bitmap.DeleteObject();
  }
}

UINT StorageBaseQuantity<6, 0, 0>::PictureID() const
{
  if (!valid)
    return 0;
  return value ? IDB_COMPACTOR_DIRECTION_FORWARD : IDB_COMPACTOR_DIRECTION_REVERSE;
}

void StorageBaseQuantity<6, 0, 0>::Render(CDC& dc, const CRect& rect)
{
  // Both pictures are loaded together, even if the first render only draws "?". Since m_pictures
  // is then set, a picture that failed to load is not tried again.
  if (!m_pictures) {
    m_pictures = std::make_unique<Pictures>();
    const std::pair<Pictures::One*, UINT> load[] = {{&m_pictures->forward, IDB_COMPACTOR_DIRECTION_FORWARD},
                                                    {&m_pictures->reverse, IDB_COMPACTOR_DIRECTION_REVERSE}};
    for (const auto& [p, id] : load) {
      p->dc.CreateCompatibleDC(&dc);
      if (p->bitmap.LoadBitmap(id)) {
        BITMAP bm{};
        p->bitmap.GetBitmap(&bm);
        p->size = CSize(bm.bmWidth, bm.bmHeight);
        p->previous = p->dc.SelectObject(&p->bitmap);
      }
    }
  }
  const UINT id = PictureID();
  if (id == 0) {
    DrawRight(dc, L"?", rect);
    return;
  }
  const Pictures::One& p = id == IDB_COMPACTOR_DIRECTION_FORWARD ? m_pictures->forward : m_pictures->reverse;
  // A picture found nowhere has no size and draws nothing.
  if (!p.previous || p.size.cx <= 0 || p.size.cy <= 0)
    return;
  // Centres the picture: 40 pixels in a width of 100 start 30 from the left. One larger than the
  // rectangle gets a negative offset and overhangs both sides.
  const int x = rect.left + (rect.Width() - p.size.cx) / 2;
  const int y = rect.top + (rect.Height() - p.size.cy) / 2;
  _transparentblt(dc.GetSafeHdc(), x, y, p.size.cx, p.size.cy, p.dc.GetSafeHdc(), 0, 0, p.size.cx, p.size.cy,
                  kPictureKey);
}

// ----- Pass count ---------------------------------------------------------------------------------

CString StorageBaseQuantity<7, 0, 0>::Text() const
{
  return valid ? AsphaltCompactorQuantityTraits<ACQ_PASS_COUNT>::format(value) : CString(L"?");
}

void StorageBaseQuantity<7, 0, 0>::Render(CDC& dc, const CRect& rect)
{
  DrawRight(dc, Text(), rect);
}

// ----- The stores together ------------------------------------------------------------------------

std::unique_ptr<StorageBase> MakeCompactorStorage(AsphaltCompactorQuantity q,
                                                  const XMLAsphaltCompactor& record)
{
  // The template argument must be a compile-time constant, hence one case per quantity. The casts
  // in CompactorStorageText mirror this mapping, so both switches must change together.
  switch (q) {
  case ACQ_STIFFNESS:
    return std::make_unique<Storage<1>>(record);
  case ACQ_TEMPERATURE:
    return std::make_unique<Storage<2>>(record);
  case ACQ_SPEED:
    return std::make_unique<Storage<3>>(record);
  case ACQ_FREQUENCY:
    return std::make_unique<Storage<4>>(record);
  case ACQ_AMPLITUDE:
    return std::make_unique<Storage<5>>(record);
  case ACQ_DIRECTION:
    return std::make_unique<Storage<6>>(record);
  case ACQ_PASS_COUNT:
    return std::make_unique<Storage<7>>(record);
  case ACQ_NONE:
    break;
  }
  return nullptr;
}

// The casts are unchecked: q must be the quantity the store was made for, as it is for entries of
// a CompactorStorageMap filled under their own keys.
CString CompactorStorageText(AsphaltCompactorQuantity q, const StorageBase& store)
{
  switch (q) {
  case ACQ_STIFFNESS:
    return static_cast<const Storage<1>&>(store).Text();
  case ACQ_TEMPERATURE:
    return static_cast<const Storage<2>&>(store).Text();
  case ACQ_SPEED:
    return static_cast<const Storage<3>&>(store).Text();
  case ACQ_FREQUENCY:
    return static_cast<const Storage<4>&>(store).Text();
  case ACQ_AMPLITUDE:
    return static_cast<const Storage<5>&>(store).Text();
  case ACQ_PASS_COUNT:
    return static_cast<const Storage<7>&>(store).Text();
  case ACQ_DIRECTION:
  case ACQ_NONE:
    break;
  }
  return CString();
}

bool CompactorAllInBounds(const CompactorStorageMap& stores)
{
  // Entries are dereferenced without a null test here and below, so a null result of
  // MakeCompactorStorage must not be put into the map.
  for (const auto& [q, store] : stores)
    if (!store->InBounds())
      return false;
  return true;
}

AsphaltCompactorQuantity CompactorLastErrorDisplayed(const CompactorStorageMap& stores)
{
  for (const auto& [q, store] : stores)
    if (store->errorShown)
      return q;
  return ACQ_NONE;
}

// Candidates are the shown quantity plus those out of limits, in ascending order. With 2 and 5 out
// and 3 shown but back within limits, the list is 2, 3, 5 and the text moves to 5. On the next
// call 3 is no candidate any more, and 5 wraps round to 2. If at most one flag is set on entry, at
// most one is set on return.
void CompactorCycleErrorMessage(CompactorStorageMap& stores)
{
  AsphaltCompactorQuantity current = ACQ_NONE;
  std::vector<std::pair<AsphaltCompactorQuantity, bool>> candidates;
  for (const auto& [q, store] : stores) {
    if (store->errorShown) {
      current = q;
      candidates.emplace_back(q, store->InBounds());
    } else if (!store->InBounds()) {
      candidates.emplace_back(q, false);
    }
  }
  if (current == ACQ_NONE) {
    if (!candidates.empty())
      stores.at(candidates.front().first)->errorShown = true;
    return;
  }
  if (candidates.size() == 1) {
    // A lone out-of-limits quantity stays shown; one back within its limits is cleared.
    stores.at(candidates.front().first)->errorShown = !candidates.front().second;
    return;
  }
  stores.at(current)->errorShown = false;
  size_t at = 0;
  while (at < candidates.size() && candidates[at].first != current)
    ++at;
  // At least two candidates exist here, so the next one is a different quantity from the one just
  // cleared.
  const size_t next = at + 1 < candidates.size() ? at + 1 : 0;
  stores.at(candidates[next].first)->errorShown = true;
}

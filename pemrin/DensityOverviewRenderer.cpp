/*
 * Draws a column of label and value entries on a rounded panel, keeping the making of the texts
 * apart from the drawing. SetXML must come first: until it has built the displays the overlay is
 * empty, the setters find nothing to write to and Render draws nothing. After that the setters
 * store incoming values and flags, and Render commits them to text in one step, then measures,
 * frames and draws from those texts. One Render may run at a time, because committed texts and
 * cached heights are read outside m_lock.
 */
#include "pemrin/DensityOverviewRenderer.h"

#include "pemrin/ControlFonts.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>

// ---- displays ----

int OverviewDisplay::MeasuredHeight(OverviewContext& context)
{
  // -1 marks a height not yet measured. Render's framing pass, its drawing pass and DrawEntry all
  // ask here, so for one area they work with the same height.
  if (context.area == m_lastArea && m_lastHeight != -1)
    return m_lastHeight;
  m_lastHeight = EntryHeight(context);
  m_lastArea = context.area;
  return m_lastHeight;
}

TextOverviewDisplay::TextOverviewDisplay(const XMLAsphaltCompactorQuantity& settings)
    : m_label(settings.displayName)
{
  m_settings = settings;
}

int TextOverviewDisplay::EntryHeight(OverviewContext& context)
{
  // Kept for the display's whole life, even when MeasuredHeight asks again for a new area: a
  // single line in one font has the same height whatever the area or the later value text.
  if (m_heightKnown)
    return m_height;
  CFont* old = context.dc->SelectObject(context.valueFont);
  const int measured = context.dc->GetTextExtent(m_value).cy;
  context.dc->SelectObject(old);
  // The value row is at least 30 high: a text 22 high gives 20 + 30 = 50, one 36 high gives 20 +
  // 36 = 56.
  m_height = m_labelHeight + std::max(m_minValueHeight, measured);
  m_heightKnown = true;
  return m_height;
}

void TextOverviewDisplay::DrawEntry(OverviewContext& context, int y)
{
  CDC& dc = *context.dc;
  const CRect& a = context.area;
  // Set anew for each entry, since the one before may have left the colour red.
  dc.SetTextColor(_complementarycolor(context.panel));
  // Holds the font the caller had selected. The later switch to the value font ignores its result,
  // so this one is still there to restore at the end.
  CFont* old = dc.SelectObject(context.labelFont);
  CRect label(a.left + context.leftInset, a.top + y, a.right - context.rightInset, a.top + y + m_labelHeight);
  dc.DrawText(m_label, -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  if (!m_inBounds)
    dc.SetTextColor(RGB(255, 0, 0));
  dc.SelectObject(context.valueFont);
  CRect value(a.left + context.leftInset + m_valueIndent, a.top + y + m_labelHeight, a.right - context.rightInset,
              a.top + y + MeasuredHeight(context));
  dc.DrawText(m_value, -1, &value, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  dc.SelectObject(old);
}

template <int N>
OverviewDisplayQuantity<N>::OverviewDisplayQuantity()
    : TextOverviewDisplay(AsphaltCompactorQuantityTraits<N>::displayName())
{
  m_value = L"?";
}

template <int N>
OverviewDisplayQuantity<N>::OverviewDisplayQuantity(const XMLAsphaltCompactorQuantity& settings)
    : TextOverviewDisplay(settings)
{
  // A start text is needed because the first commit leaves the text alone when the units of the
  // settings do not convert.
  m_value = L"?";
}

// Runs inside Commit, with the new value already in m_displayed. The branch is chosen at compile
// time, so quantities without units need no Units or convert in their traits. The value is reached
// through this-> because its base class depends on N.
template <int N> void OverviewDisplayQuantity<N>::OnCommitted()
{
  using Traits = AsphaltCompactorQuantityTraits<N>;
  if constexpr (N >= ACQ_STIFFNESS && N <= ACQ_AMPLITUDE) {
    using Units = typename Traits::Units;
    const auto from = static_cast<Units>(m_settings.inputUnits);
    const auto to = static_cast<Units>(m_settings.displayUnits);
    double shown = 0;
    // Units that do not convert leave the text as it was.
    if (!Traits::convert(from, to, this->m_displayed, shown))
      return;
    m_value = m_valid ? Traits::format(to, shown, 1) : CString(L"?");
  } else {
    m_value = m_valid ? Traits::format(this->m_displayed) : CString(L"?");
  }
}

// ---- renderer ----

CDensityOverviewRenderer::CDensityOverviewRenderer()
{
  // Sizes are in tenths of a point: 120 is 12 point, 140 is 14 point.
  m_labelFont.CreatePointFont(120, _V21DefaultFont());
  m_valueFont.CreatePointFont(140, _V21DefaultFont());
}

CDensityOverviewRenderer::~CDensityOverviewRenderer()
{
  // m_all owns the displays; m_displays points to the same objects and must not delete them.
  for (OverviewDisplay* d : m_all)
    delete d;
}

namespace {

template <int N> OverviewDisplay* MakeDisplay(const XMLAsphaltCompactor& record)
{
  OverviewDisplay* display = nullptr;
  if constexpr (N <= ACQ_AMPLITUDE) {
    const auto found = record.quantities.find(static_cast<AsphaltCompactorQuantity>(N));
    display = found != record.quantities.end() ? new OverviewDisplayQuantity<N>(found->second)
                                               : new OverviewDisplayQuantity<N>();
  } else {
    display = new OverviewDisplayQuantity<N>();
  }
  // Called after construction, so that the virtual OnCommitted of the finished object makes the
  // first text.
  display->Commit();
  return display;
}

} // namespace

// New displays start invalid and with zero values, so whatever the setters stored before is lost
// and must be set again after this call.
void CDensityOverviewRenderer::SetXML(const XMLAsphaltCompactor& record)
{
  std::unique_lock<std::shared_mutex> displays(m_displaysLock);
  std::lock_guard<std::mutex> guard(m_lock);
  m_overlay.clear();
  for (const auto& entry : record.overlayEntries)
    m_overlay.push_back(AsphaltCompactorQuantityFactory::XmlEntryToEnum(entry));
  // The overlay may hold only quantities that get a display below: operator[] in the last loop
  // would add a null pointer for another key and then dereference it, and at() in Render would
  // throw.
  m_overlay.remove(ACQ_NONE);
  for (OverviewDisplay* d : m_all)
    delete d;
  m_all.clear();
  m_displays.clear();
  // N must be a compile-time constant, hence the written-out list. Its order matters: made[0] is
  // filed under quantity 1, made[6] under quantity 7, and Display relies on that match.
  OverviewDisplay* made[] = {MakeDisplay<1>(record), MakeDisplay<2>(record), MakeDisplay<3>(record),
                             MakeDisplay<4>(record), MakeDisplay<5>(record), MakeDisplay<6>(record),
                             MakeDisplay<7>(record)};
  for (int n = 0; n < 7; ++n) {
    m_displays[static_cast<AsphaltCompactorQuantity>(n + 1)] = made[n];
    m_all.push_back(made[n]);
  }
  for (OverviewDisplay* d : m_all)
    d->m_shown = false;
  for (AsphaltCompactorQuantity q : m_overlay)
    m_displays[q]->m_shown = true;
}

bool CDensityOverviewRenderer::NeedsData(AsphaltCompactorQuantity quantity) const
{
  std::shared_lock<std::shared_mutex> displays(m_displaysLock);
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_displays.find(quantity);
  return found != m_displays.end() && found->second->m_shown;
}

// The caller holds both locks. The cast is unchecked and holds because SetXML files under key N
// the object that MakeDisplay<N> built.
template <int N> OverviewDisplayQuantity<N>* CDensityOverviewRenderer::Display() const
{
  const auto found = m_displays.find(static_cast<AsphaltCompactorQuantity>(N));
  return found == m_displays.end() ? nullptr : static_cast<OverviewDisplayQuantity<N>*>(found->second);
}

template <int N>
void CDensityOverviewRenderer::SetQuantityValue(typename OverviewValue<N>::type value, bool inBounds)
{
  std::shared_lock<std::shared_mutex> displays(m_displaysLock);
  std::lock_guard<std::mutex> guard(m_lock);
  if (auto* d = Display<N>()) {
    // The number waits for the next Commit, but m_inBounds is read directly while drawing, outside
    // m_lock, which is why it is atomic.
    d->m_incoming = value;
    d->m_inBounds = inBounds;
  }
}

template <int N> void CDensityOverviewRenderer::SetQuantityValid(bool valid)
{
  std::shared_lock<std::shared_mutex> displays(m_displaysLock);
  std::lock_guard<std::mutex> guard(m_lock);
  // The stored number is kept, so a quantity that turns valid again shows its last value at the
  // next Commit.
  if (auto* d = Display<N>())
    d->m_valid = valid;
}

template <int N> void CDensityOverviewRenderer::SetQuantitySupported(bool supported)
{
  std::shared_lock<std::shared_mutex> displays(m_displaysLock);
  std::lock_guard<std::mutex> guard(m_lock);
  if (auto* d = Display<N>())
    d->m_supported = supported;
}

void CDensityOverviewRenderer::Render(CDC& dc, const CRect& rect)
{
  // The displays stay while the panel is drawn; values are taken in one short step.
  std::shared_lock<std::shared_mutex> displays(m_displaysLock);
  std::list<AsphaltCompactorQuantity> overlay;
  {
    // Held for the commits and the copy of the order, not for the drawing, so a setter never waits
    // for GDI work.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_overlay.empty())
      return;
    for (OverviewDisplay* d : m_all)
      d->Commit();
    overlay = m_overlay;
  }
  const CRect bounds = m_bounds;
  const bool useBounds = bounds.left || bounds.top || bounds.right || bounds.bottom;
  const CRect source = useBounds ? bounds : rect;
  OverviewContext context;
  context.dc = &dc;
  // The panel column is 140 wide whatever the width of the source; the height is taken over and
  // limits how many entries fit.
  context.area = CRect(source.left, source.top, source.left + 140, source.bottom);
  context.labelFont = &m_labelFont;
  context.valueFont = &m_valueFont;
  const int height = context.area.Height();

  // Finds the bottom of the last entry that fits. With height 130 and entries 50 high, y goes 7,
  // 62, 117; a third would need 117 + 50 + 10 = 177, so the loop stops. Taking off the last gap
  // gives 112, and the frame ends 5 below, at 117.
  int y = context.topMargin;
  for (AsphaltCompactorQuantity q : overlay) {
    const int h = m_displays.at(q)->MeasuredHeight(context);
    if (height < y + h + context.bottomMargin)
      break;
    y += h + context.gap;
  }
  y -= context.gap;

  CPen pen(PS_SOLID, 1, _complementarycolor(context.panel));
  CBrush brush(context.panel);
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  const CRect& a = context.area;
  dc.RoundRect(a.left + context.leftInset - 5, a.top + context.topMargin - 5, a.right - context.rightInset + 5,
               a.top + y + 5, 20, 20);
  // Both old objects go back before pen and brush are destroyed, as GDI objects must not be
  // deleted while selected.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
  const int oldMode = dc.SetBkMode(TRANSPARENT);

  y = context.topMargin;
  for (AsphaltCompactorQuantity q : overlay) {
    OverviewDisplay* display = m_displays.at(q);
    const int h = display->MeasuredHeight(context);
    // Must stay the same test as in the measuring loop, or entries and frame would disagree. The
    // first entry that does not fit ends the list, even if a later one is smaller.
    if (height < y + h + context.bottomMargin)
      break;
    display->DrawEntry(context, y);
    y += h + context.gap;
  }
  dc.SetBkMode(oldMode);
}

#define PEMRIN_OVERVIEW_QUANTITY(N)                                                                              \
  template class OverviewDisplayQuantity<N>;                                                                     \
  template void CDensityOverviewRenderer::SetQuantityValue<N>(OverviewValue<N>::type, bool);                     \
  template void CDensityOverviewRenderer::SetQuantityValid<N>(bool);                                             \
  template void CDensityOverviewRenderer::SetQuantitySupported<N>(bool);
// The templates are defined in this source file and declared extern in the header, so a new
// quantity needs a line in both lists and an element in SetXML.
PEMRIN_OVERVIEW_QUANTITY(1)
PEMRIN_OVERVIEW_QUANTITY(2)
PEMRIN_OVERVIEW_QUANTITY(3)
PEMRIN_OVERVIEW_QUANTITY(4)
PEMRIN_OVERVIEW_QUANTITY(5)
PEMRIN_OVERVIEW_QUANTITY(6)
PEMRIN_OVERVIEW_QUANTITY(7)
#undef PEMRIN_OVERVIEW_QUANTITY

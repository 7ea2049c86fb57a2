// The compaction overview: a dark rounded panel beside the density bar listing the label and
// current value of each compactor quantity that the machine file puts on the overlay. The
// compactor's data thread pushes values; the screen's thread draws the panel on request.
#pragma once

#include "pemrin/AsphaltCompactorQuantity.h"
#include "pemrin/XMLAsphaltCompactorFile.h"

#include "platform/mfc/Afx.h"

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <shared_mutex>

// What the entries of one panel draw with.
struct OverviewContext {
  CDC* dc = nullptr;
  CRect area;
  CFont* labelFont = nullptr;
  CFont* valueFont = nullptr;
  COLORREF panel = RGB(16, 16, 16);
  int topMargin = 7;
  int gap = 5;
  int bottomMargin = 10;
  int leftInset = 10;
  int rightInset = 15;
};

// A value as it comes in and as it is shown.
template <class T> class DisplayStorage {
public:
  virtual ~DisplayStorage() = default;
  virtual void OnCommitted() {}
  void CommitValue()
  {
    m_displayed = m_incoming;
    OnCommitted();
  }
  T m_incoming{};
  T m_displayed{};
};

class OverviewDisplay {
public:
  virtual ~OverviewDisplay() = default;
  virtual void DrawEntry(OverviewContext& context, int y) = 0;
  virtual int EntryHeight(OverviewContext& context) = 0;
  // Shows the incoming value.
  virtual void Commit() = 0;
  // The entry's height for the context's area, measured once per area.
  int MeasuredHeight(OverviewContext& context);

  bool m_shown = false;
  XMLAsphaltCompactorQuantity m_settings;

private:
  CRect m_lastArea;
  int m_lastHeight = -1;
};

// A label over a right-aligned value text, the value red while out of bounds.
class TextOverviewDisplay : public OverviewDisplay {
public:
  explicit TextOverviewDisplay(const CString& label) : m_label(label) {}
  explicit TextOverviewDisplay(const XMLAsphaltCompactorQuantity& settings);
  void DrawEntry(OverviewContext& context, int y) override;
  int EntryHeight(OverviewContext& context) override;

  CString m_label;
  CString m_value;
  int m_labelHeight = 20;
  int m_minValueHeight = 30;
  int m_valueIndent = 5;
  std::atomic<bool> m_inBounds{true};

private:
  bool m_heightKnown = false;
  int m_height = -1;
};

// The value type of each quantity: numbers for 1 to 5, the direction, the pass count.
template <int N> struct OverviewValue {
  using type = double;
};
template <> struct OverviewValue<ACQ_DIRECTION> {
  using type = bool;
};
template <> struct OverviewValue<ACQ_PASS_COUNT> {
  using type = unsigned int;
};

template <int N>
class OverviewDisplayQuantity : public TextOverviewDisplay, public DisplayStorage<typename OverviewValue<N>::type> {
public:
  OverviewDisplayQuantity();
  explicit OverviewDisplayQuantity(const XMLAsphaltCompactorQuantity& settings);
  void OnCommitted() override;
  void Commit() override { this->CommitValue(); }

  bool m_valid = false;
  bool m_supported = false;
};

class CDensityOverviewRenderer {
public:
  CDensityOverviewRenderer();
  virtual ~CDensityOverviewRenderer();
  CDensityOverviewRenderer(const CDensityOverviewRenderer&) = delete;
  CDensityOverviewRenderer& operator=(const CDensityOverviewRenderer&) = delete;

  // Replaces every display by those of the record; waits for a Render that is drawing.
  void SetXML(const XMLAsphaltCompactor& record);
  // The drawing area; all zero: the rectangle passed to Render.
  void SetBounds(const CRect& bounds) { m_bounds = bounds; }
  bool NeedsData(AsphaltCompactorQuantity quantity) const;
  void Render(CDC& dc, const CRect& rect);

  // The data setters of quantity N (nothing when it has no display); nothing is drawn.
  template <int N> void SetQuantityValue(typename OverviewValue<N>::type value, bool inBounds);
  template <int N> void SetQuantityValid(bool valid);
  template <int N> void SetQuantitySupported(bool supported);

private:
  template <int N> OverviewDisplayQuantity<N>* Display() const;

  CFont m_labelFont;
  CFont m_valueFont;
  // Held shared while displays are used (a Render for all its drawing), exclusively by SetXML
  // when it replaces them; taken before m_lock.
  mutable std::shared_mutex m_displaysLock;
  // Guards the overlay order, the shown flags and the values, briefly.
  mutable std::mutex m_lock;
  std::list<AsphaltCompactorQuantity> m_overlay;
  std::map<AsphaltCompactorQuantity, OverviewDisplay*> m_displays;
  std::list<OverviewDisplay*> m_all;
  CRect m_bounds{0, 0, 0, 0};
};

#define PEMRIN_OVERVIEW_QUANTITY(N)                                                                              \
  extern template class OverviewDisplayQuantity<N>;                                                              \
  extern template void CDensityOverviewRenderer::SetQuantityValue<N>(OverviewValue<N>::type, bool);              \
  extern template void CDensityOverviewRenderer::SetQuantityValid<N>(bool);                                      \
  extern template void CDensityOverviewRenderer::SetQuantitySupported<N>(bool);
PEMRIN_OVERVIEW_QUANTITY(1)
PEMRIN_OVERVIEW_QUANTITY(2)
PEMRIN_OVERVIEW_QUANTITY(3)
PEMRIN_OVERVIEW_QUANTITY(4)
PEMRIN_OVERVIEW_QUANTITY(5)
PEMRIN_OVERVIEW_QUANTITY(6)
PEMRIN_OVERVIEW_QUANTITY(7)
#undef PEMRIN_OVERVIEW_QUANTITY

/*
 * Draws history curves, in two classes with a scale, into a button's face bitmap. Samples enter
 * named sets through UpdateDataSet or UpdateCutFill; Draw stores the centre value and renders at
 * once or on a low-priority thread. Rendering runs from BeginRender through DrawCurves to
 * EndRender with the bitmap locked throughout. m_lock guards the sets and pens and is taken again
 * while held, so it must allow re-entry by its own thread. Samples carry no time: the distance
 * from the newest one, times the sample interval, gives the age.
 */
#include "tessam/controls/TimeLineGraphButton.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "platform/base/Thread.h"
#include "platform/mfc/MessageMap.h"
#include "tessam/GeoPoint.h"
#include "tessam/TessamStrings.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>

namespace {

// The caption of a graph button: four blanks, so that no text is drawn over the graph.
constexpr const wchar_t* kBlankCaption = L"    ";
constexpr COLORREF kDefaultColour = 0xFFFFFFFF;
// A history sample is accepted after 1.5 sample intervals.
constexpr double kSampleSpacing = 1.5;
// The scale ticks drawn at most (a span far larger than its step would otherwise draw for ever).
constexpr int kMaxTicks = 1000;
constexpr int kTickLength = 10;
constexpr COLORREF kTickColour = RGB(255, 255, 255);
// The volume-rate scale's step, in display volume units per hour.
constexpr double kRateStep = 50.0;

// A double converted to int32 with truncation, held to the int32 range (NaN gives 0).
std::int32_t ToInt32(double v)
{
  if (!(v == v))
    return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The row of a scale tick: the nearest pixel, so that a tick a rounding error above a row
// boundary is not drawn one row off.
int TickRow(double rows)
{
  return ToInt32(std::round(rows));
}

// A value relative to its set's base as a stored sample, held to the 16-bit range.
std::int16_t ToSample(std::int64_t relative)
{
  // With base 10000 the value 40000 is stored exactly, as 30000; a relative value of 40000 is held
  // at 32767.
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(relative, INT16_MIN, INT16_MAX));
}

} // namespace

// ----- CTimeLineGraphButton -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTimeLineGraphButton, VU21BitmapButton)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTimeLineGraphButton::CTimeLineGraphButton(CWnd* parent, UINT id, CQuantityUnits* units, std::uint32_t sampleInterval,
                                           std::uint32_t timeSpan, std::int32_t valueRange, COLORREF face,
                                           COLORREF background, COLORREF border)
    : VU21BitmapButton(parent, id, kBlankCaption, face, background, border, nullptr, kDefaultColour, 1, false),
      m_units(units), m_sampleInterval(sampleInterval ? sampleInterval : 1), m_valueRange(valueRange),
      m_tickCount([] { return ::GetTickCount(); })
{
  m_font.CreatePointFont(_wtoi(TessamString(IDS_TESSAM_GRAPH_FONT_SIZE)), TessamString(IDS_TESSAM_GRAPH_FONT_FACE));
  ComputeScale(timeSpan);
  m_lastSampleTick = m_tickCount();
  m_renderEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_stopEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
  // The events must exist first, because the thread copies their handles when it starts. It
  // receives this object before the derived constructors have run, so it must do nothing but wait
  // until Draw signals m_renderEvent.
  m_thread = ::CreateThread(nullptr, 0, DrawingThreadMain, this, 0, nullptr);
  if (m_thread)
    ::SetThreadPriority(m_thread, THREAD_PRIORITY_LOWEST);
}

CTimeLineGraphButton::~CTimeLineGraphButton()
{
  StopDrawingThread();
}

// Leaves null handles behind, so the repeated calls from the chain of destructors do nothing. The
// caller must not hold m_lock or the bitmap lock: a render in progress needs both to finish, and
// the wait has no time limit.
void CTimeLineGraphButton::StopDrawingThread()
{
  // The raised priority lets the thread finish its frame sooner. The events are closed only after
  // the wait, since the thread is still using them until then.
  if (m_thread) {
    ::SetEvent(m_stopEvent);
    ::SetThreadPriority(m_thread, THREAD_PRIORITY_ABOVE_NORMAL);
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    m_thread = nullptr;
  }
  for (HANDLE* event : {&m_renderEvent, &m_stopEvent})
    if (*event) {
      ::CloseHandle(*event);
      *event = nullptr;
    }
}

DWORD CTimeLineGraphButton::DrawingThreadMain(LPVOID self)
{
  auto* button = static_cast<CTimeLineGraphButton*>(self);
  // The stop event first: when both are set, stopping wins.
  const HANDLE events[2] = {button->m_stopEvent, button->m_renderEvent};
  // Anything but the render event ends the loop, a failed wait included.
  while (::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
    button->Render();
  return 0;
}

int CTimeLineGraphButton::ClientWidth() const
{
  if (!m_hWnd)
    return 0;
  CRect r;
  GetClientRect(&r);
  return r.Width();
}

int CTimeLineGraphButton::ClientHeight() const
{
  if (!m_hWnd)
    return 0;
  CRect r;
  GetClientRect(&r);
  return r.Height();
}

void CTimeLineGraphButton::ComputeScale(std::uint32_t timeSpan)
{
  // A button without room (no window) still gets one pixel and one sample, so that no step
  // divides by zero.
  const int width = std::max(ClientWidth() - 2, 1);
  const int height = std::max(ClientHeight() - 2, 1);
  // A client width of 302, a span of 60000 ms and 1000 ms between samples give 200 ms per pixel,
  // 60 visible samples and room for 72. The 2 pixels taken off the height match the drawing height
  // in DrawCurves.
  m_msPerPixel = static_cast<double>(timeSpan) / width;
  m_unitsPerPixel = static_cast<double>(m_valueRange) / height;
  const double visible = std::trunc(width * m_msPerPixel / m_sampleInterval);
  m_visibleCount = static_cast<std::uint32_t>(std::clamp(visible, 1.0, 1e7));
  // Capacity = visible count x 1.2, truncated (in integers, so that 60 gives exactly 72).
  m_capacity = std::max<std::uint32_t>(static_cast<std::uint32_t>(std::uint64_t{m_visibleCount} * 6 / 5), 1);
}

void CTimeLineGraphButton::UpdateTimeSpan(std::uint32_t timeSpan)
{
  CSingleLock lock(&m_lock, TRUE);
  ComputeScale(timeSpan);
  // Append takes a set's capacity from the size of its vector, so a new scale needs new vectors;
  // the old samples are dropped.
  for (auto& [name, set] : m_dataSets) {
    set.samples.assign(m_capacity, 0);
    set.count = 0;
  }
}

void CTimeLineGraphButton::AddNamedDataSet(const wchar_t* name, std::int32_t base, int penStyle, int penWidth,
                                           COLORREF penColour)
{
  if (!name)
    return;
  // The lock also keeps a pen from being replaced while DrawCurves has it selected. Adding a name
  // again swaps its pen and empties its history.
  CSingleLock lock(&m_lock, TRUE);
  m_pens[name] = std::make_unique<CPen>(penStyle, penWidth, penColour);
  DataSet set;
  set.base = base;
  set.samples.assign(m_capacity, 0);
  m_dataSets[name] = std::move(set);
}

// The result points into m_dataSets, so callers hold m_lock for as long as they use it.
CTimeLineGraphButton::DataSet* CTimeLineGraphButton::Find(const wchar_t* name)
{
  if (!name)
    return nullptr;
  const auto it = m_dataSets.find(name);
  return it == m_dataSets.end() ? nullptr : &it->second;
}

// Shifts only when the set is full, not at each sample. With capacity 72 and 59 to keep, the 73rd
// sample moves the newest 59 to the front and becomes the 60th; the next 12 fit without a move.
// Callers hold m_lock.
void CTimeLineGraphButton::Append(DataSet& set, std::int32_t value, std::uint32_t keep)
{
  const auto capacity = static_cast<std::int32_t>(set.samples.size());
  if (set.count >= capacity) {
    // Keeping at most capacity - 1 leaves a place for the new sample; at capacity 1 nothing is
    // kept.
    const std::int32_t kept = std::min(static_cast<std::int32_t>(keep), capacity - 1);
    std::copy(set.samples.end() - kept, set.samples.end(), set.samples.begin());
    set.count = std::max(kept, 0);
  }
  if (set.count < capacity)
    set.samples[static_cast<std::size_t>(set.count++)] = ToSample(std::int64_t{value} - set.base);
}

void CTimeLineGraphButton::UpdateDataSet(const wchar_t* name, std::int32_t value)
{
  CSingleLock lock(&m_lock, TRUE);
  if (DataSet* set = Find(name))
    Append(*set, value, m_visibleCount - 1);
}

void CTimeLineGraphButton::Draw(std::int32_t centreValue, std::uint32_t flags)
{
  {
    CSingleLock lock(&m_lock, TRUE);
    // Stored before either path below starts a render. The block releases the lock first, so that
    // a render on the thread need not wait for this one.
    m_centreValue = centreValue;
  }
  if (flags & kDrawOnThread)
    ::PulseEvent(m_renderEvent);
  else
    Render();
}

// Takes a reference so that the read happens under the lock; a value parameter would be read
// before it.
std::int32_t CTimeLineGraphButton::Locked(const std::int32_t& value)
{
  CSingleLock lock(&m_lock, TRUE);
  return value;
}

double CTimeLineGraphButton::Locked(const double& value)
{
  CSingleLock lock(&m_lock, TRUE);
  return value;
}

void CTimeLineGraphButton::Reset()
{
  CSingleLock lock(&m_lock, TRUE);
  // Only the counts go to zero; ValueAt checks against them, so the old samples are out of reach.
  for (auto& [name, set] : m_dataSets)
    set.count = 0;
}

std::int32_t CTimeLineGraphButton::ValueAt(const wchar_t* name, std::uint32_t age)
{
  CSingleLock lock(&m_lock, TRUE);
  const DataSet* set = Find(name);
  if (!set)
    return kNoValue;
  // The newest sample has index count - 1. At 1000 ms between samples, an age of 2500 gives 2, the
  // third newest. The constructor turns an interval of 0 into 1, which keeps the divisor above
  // zero.
  const std::uint32_t i = age / m_sampleInterval;
  if (i >= static_cast<std::uint32_t>(set->count))
    return kNoValue;
  return set->samples[static_cast<std::size_t>(set->count) - 1 - i] + set->base;
}

std::int32_t CTimeLineGraphButton::GetYAxisValue(const wchar_t* name, std::uint32_t age)
{
  return ValueAt(name, age);
}

std::int32_t CTimeLineGraphButton::SampleCount(const wchar_t* name)
{
  CSingleLock lock(&m_lock, TRUE);
  const DataSet* set = Find(name);
  return set ? set->count : 0;
}

std::uint32_t CTimeLineGraphButton::Pixels2Milliseconds(int pixels) const
{
  return static_cast<std::uint32_t>(pixels * m_msPerPixel);
}

int CTimeLineGraphButton::Milliseconds2Pixels(std::uint32_t milliseconds) const
{
  // At 200 ms per pixel, 500 ms gives 2: the part of a pixel is cut off. A time span of 0 leaves
  // no scale and gives 0.
  return m_msPerPixel > 0 ? static_cast<int>(static_cast<std::uint32_t>(milliseconds / m_msPerPixel)) : 0;
}

std::int32_t CTimeLineGraphButton::Pixels2YValue(int pixels) const
{
  return ToInt32(pixels * m_unitsPerPixel);
}

int CTimeLineGraphButton::YValue2Pixels(std::int32_t value) const
{
  return m_unitsPerPixel != 0 ? ToInt32(value / m_unitsPerPixel) : 0;
}

void CTimeLineGraphButton::SetTickSource(std::function<DWORD()> tickCount)
{
  m_tickCount = std::move(tickCount);
  // Marks from two clocks cannot be compared, so the spacing restarts. An empty function would
  // throw on this call.
  m_lastSampleTick = m_tickCount();
}

bool CTimeLineGraphButton::AcceptSample()
{
  // The unsigned difference stays right when the tick count wraps. At an interval of 1000 ms, 1499
  // is refused and 1500 accepted. Success moves the mark, so a caller must ask only once per
  // sample.
  const DWORD now = m_tickCount();
  if (now - m_lastSampleTick < kSampleSpacing * m_sampleInterval)
    return false;
  m_lastSampleTick = now;
  return true;
}

void CTimeLineGraphButton::OnPaint()
{
  Default();
}

// ----- Rendering ------------------------------------------------------------------------------

bool CTimeLineGraphButton::BeginRender(Canvas& canvas, int frameInset)
{
  // On true the bitmap stays locked until EndRender; on false it is already unlocked and EndRender
  // must not be called.
  LockBitmap();
  CBitmap* face = Bitmap();
  if (!face->m_hObject) {
    UnlockBitmap();
    return false;
  }
  canvas.width = ClientWidth();
  canvas.height = ClientHeight();
  canvas.dc = ::CreateCompatibleDC(nullptr);
  if (!canvas.dc) {
    UnlockBitmap();
    return false;
  }
  BITMAP bm{};
  face->GetBitmap(&bm);
  // The previous objects are kept because EndRender must put them back before deleting the DC; a
  // bitmap can be selected into only one DC at a time.
  canvas.oldBitmap = ::SelectObject(canvas.dc, face->m_hObject);
  canvas.oldPen = ::SelectObject(canvas.dc, ::GetStockObject(NULL_PEN));
  canvas.oldBrush = ::SelectObject(canvas.dc, ::GetStockObject(NULL_BRUSH));
  canvas.oldFont = ::SelectObject(canvas.dc, m_font.m_hObject ? m_font.m_hObject : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(canvas.dc, TRANSPARENT);

  const RECT all{0, 0, bm.bmWidth, bm.bmHeight};
  HBRUSH fill = ::CreateSolidBrush(BackgroundColor());
  ::FillRect(canvas.dc, &all, fill);
  ::DeleteObject(fill);
  // The stock pen and brush go back in before these are deleted, since a GDI object must not be
  // deleted while selected.
  HPEN framePen = ::CreatePen(PS_SOLID, 1, _complementarycolor(FaceColor()));
  HBRUSH frameBrush = ::CreateSolidBrush(FaceColor());
  ::SelectObject(canvas.dc, framePen);
  ::SelectObject(canvas.dc, frameBrush);
  ::RoundRect(canvas.dc, 0, 0, canvas.width - frameInset, canvas.height - frameInset, Radius(), Radius());
  ::SelectObject(canvas.dc, ::GetStockObject(NULL_PEN));
  ::SelectObject(canvas.dc, ::GetStockObject(NULL_BRUSH));
  ::DeleteObject(framePen);
  ::DeleteObject(frameBrush);
  return true;
}

// Takes the bitmap out of the DC before unlocking it, then asks for a repaint without erasing the
// background. The rendered event is set last, once the frame is complete.
void CTimeLineGraphButton::EndRender(Canvas& canvas)
{
  ::SelectObject(canvas.dc, canvas.oldFont);
  ::SelectObject(canvas.dc, canvas.oldBrush);
  ::SelectObject(canvas.dc, canvas.oldPen);
  ::SelectObject(canvas.dc, canvas.oldBitmap);
  ::DeleteDC(canvas.dc);
  canvas.dc = nullptr;
  UnlockBitmap();
  if (m_hWnd)
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  if (m_renderedEvent)
    ::SetEvent(m_renderedEvent);
}

// x0 is the column of the newest sample, and direction is the way older ones go: 1 to the right,
// -1 to the left. With 152 rows the middle is 75; at 20 units per pixel a value 200 above the
// centre lands on row 65, as rows count downwards. The value callback runs with m_lock held.
void CTimeLineGraphButton::DrawCurves(Canvas& canvas, int x0, int direction, std::int32_t centre,
                                      const std::function<std::int32_t(const wchar_t*, std::uint32_t)>& value)
{
  CSingleLock lock(&m_lock, TRUE);
  if (m_msPerPixel <= 0 || m_unitsPerPixel == 0)
    return;
  const int middle = (canvas.height - 2) / 2;
  for (const auto& [name, set] : m_dataSets) {
    const auto pen = m_pens.find(name);
    if (pen == m_pens.end() || !pen->second->m_hObject)
      continue;
    ::SelectObject(canvas.dc, pen->second->m_hObject);
    for (std::uint32_t k = 0; k < m_visibleCount; ++k) {
      const std::uint32_t age = k * m_sampleInterval;
      const std::int32_t v = value(name.c_str(), age);
      // The ages only grow, so the first missing value means the history has ended.
      if (v == kNoValue)
        break;
      const int x = x0 + direction * static_cast<int>(age / m_msPerPixel);
      const int y = middle - ToInt32((static_cast<double>(v) - centre) / m_unitsPerPixel);
      if (k == 0)
        ::MoveToEx(canvas.dc, x, y, nullptr);
      else
        ::LineTo(canvas.dc, x, y);
    }
    ::SelectObject(canvas.dc, ::GetStockObject(NULL_PEN));
  }
}

void CTimeLineGraphButton::DrawTick(Canvas& canvas, int y, const wchar_t* label)
{
  HPEN tickPen = ::CreatePen(PS_SOLID, 1, kTickColour);
  ::SelectObject(canvas.dc, tickPen);
  ::MoveToEx(canvas.dc, 0, y, nullptr);
  ::LineTo(canvas.dc, kTickLength, y);
  ::SelectObject(canvas.dc, ::GetStockObject(NULL_PEN));
  ::DeleteObject(tickPen);
  ::SetTextColor(canvas.dc, _complementarycolor(FaceColor()));
  // The box is centred on the tick's row and starts 3 pixels beyond its end, so the text stands
  // level with the mark.
  RECT box{13, y - 20, 110, y + 20};
  ::DrawTextW(canvas.dc, label, -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

void CTimeLineGraphButton::DrawScale(Canvas& canvas, double low, double high, double step, double rowsPerValue,
                                     const std::function<CString(double)>& label)
{
  // Written as a negation so that NaN is refused as well.
  if (!(step > 0) || !std::isfinite(step))
    return;
  // Ticks lie on whole multiples of step, each computed from first so that rounding errors do not
  // add up. From 12.3 to 21 in steps of 5 they are 10, 15 and 20; with 20 rows per value, 15 lands
  // on row 120.
  const double first = step * std::trunc(low / step);
  for (int n = 0; n < kMaxTicks && first + n * step <= high; ++n) {
    const double tick = first + n * step;
    DrawTick(canvas, TickRow((high - tick) * rowsPerValue), label(tick));
  }
}

void CTimeLineGraphButton::Render()
{
  Canvas canvas;
  if (!BeginRender(canvas, 2))
    return;
  DrawCurves(canvas, 0, 1, Locked(m_centreValue),
             [this](const wchar_t* name, std::uint32_t age) { return GetYAxisValue(name, age); });
  EndRender(canvas);
}

// ----- CTimeDistGraphButton -------------------------------------------------------------------

CTimeDistGraphButton::CTimeDistGraphButton(CWnd* parent, UINT id, CQuantityUnits* units, std::uint32_t sampleInterval,
                                           std::uint32_t timeSpan, std::int32_t valueRange, COLORREF face,
                                           COLORREF background, COLORREF border)
    : CTimeLineGraphButton(parent, id, units, sampleInterval, timeSpan, valueRange, face, background, border)
{
}

CTimeDistGraphButton::~CTimeDistGraphButton()
{
  // Render must not run on a partly destroyed object, so the thread ends here, before the base
  // destructor runs.
  StopDrawingThread();
}

void CTimeDistGraphButton::Draw(std::int32_t centreValue, std::uint32_t flags)
{
  {
    CSingleLock lock(&m_lock, TRUE);
    // Stored before the base Draw, which may render at once; this class's Render reads this copy
    // and not m_centreValue.
    m_centreMillimetres = centreValue;
  }
  CTimeLineGraphButton::Draw(centreValue, flags);
}

std::int32_t CTimeDistGraphButton::GetDistValue(const wchar_t* name, std::uint32_t age)
{
  return ValueAt(name, age);
}

void CTimeDistGraphButton::Render()
{
  Canvas canvas;
  if (!BeginRender(canvas, 2))
    return;
  const std::int32_t centre = Locked(m_centreMillimetres);
  DrawCurves(canvas, 0, 1, centre,
             [this](const wchar_t* name, std::uint32_t age) { return GetDistValue(name, age); });
  const double unitsPerPixel = Locked(m_unitsPerPixel);
  if (m_units && unitsPerPixel > 0) {
    // Stored values are thousandths of a metre. 152 rows at 20 units per pixel span 3 m; a centre
    // of 12000 gives 10.5 to 13.5, and the tick for 12 lands on row 75, where DrawCurves puts the
    // centre.
    const double span = (canvas.height - 2) * unitsPerPixel / 1000.0;
    const double low = centre / 1000.0 - span / 2;
    const double high = low + span;
    // The step: 0.01 display units, or the largest of 0.1, 1, 10, 100 that the span exceeds.
    const double spanShown = m_units->MetresToVDistance(span);
    // The comparison is strict: a span of 3 display units gives a step of 1, a span of exactly 1
    // gives 0.1.
    double stepShown = 0.01;
    for (double candidate : {0.1, 1.0, 10.0, 100.0})
      if (spanShown > candidate)
        stepShown = candidate;
    DrawScale(canvas, low, high, m_units->VDistanceToMetres(stepShown), 1000.0 / unitsPerPixel,
              [this](double tick) {
                wchar_t label[64] = {};
                m_units->FormatVDistance(tick, m_units->DistancePrecision(), label, 63);
                return CString(label);
              });
  }
  EndRender(canvas);
}

// ----- CTimeVolRateGraphButton ----------------------------------------------------------------

CTimeVolRateGraphButton::CTimeVolRateGraphButton(CWnd* parent, UINT id, CQuantityUnits* units,
                                                 std::uint32_t sampleInterval, std::uint32_t timeSpan,
                                                 std::int32_t valueRange, COLORREF face, COLORREF background,
                                                 COLORREF border)
    : CTimeLineGraphButton(parent, id, units, sampleInterval, timeSpan, valueRange, face, background, border)
{
}

CTimeVolRateGraphButton::~CTimeVolRateGraphButton()
{
  StopDrawingThread();
}

std::int32_t CTimeVolRateGraphButton::GetRateValue(const wchar_t* name, std::uint32_t age)
{
  return ValueAt(name, age);
}

void CTimeVolRateGraphButton::Render()
{
  Canvas canvas;
  if (!BeginRender(canvas, 3))
    return;
  const std::int32_t centre = Locked(m_centreValue);
  // Runs the other way from the base class: the newest sample is at the right edge and older ones
  // go left.
  DrawCurves(canvas, canvas.width - 2, -1, centre,
             [this](const wchar_t* name, std::uint32_t age) { return GetRateValue(name, age); });
  const double unitsPerPixel = Locked(m_unitsPerPixel);
  if (m_units && unitsPerPixel > 0) {
    // Values are used here without the division by 1000. 152 rows at 2 units per pixel span 300; a
    // centre of 200 gives 50 to 350, and the tick for 200 lands on row 75.
    const double span = (canvas.height - 2) * unitsPerPixel;
    const double low = centre - span / 2;
    const double high = low + span;
    DrawScale(canvas, low, high, m_units->VolumeToCubicMetres(kRateStep), 1.0 / unitsPerPixel,
              [this](double tick) {
                wchar_t volume[64] = {};
                m_units->FormatVolume(tick, 0, volume, 59);
                return CString(volume) + L"/hr";
              });
  }
  EndRender(canvas);
}

// ----- History buttons ------------------------------------------------------------------------

CElevationHistoryButton::CElevationHistoryButton(CQuantityUnits* units, CWnd* parent, UINT id,
                                                 std::uint32_t sampleInterval, std::uint32_t timeSpan,
                                                 std::int32_t valueRange, COLORREF face, COLORREF background,
                                                 COLORREF border)
    : CTimeDistGraphButton(parent, id, units, sampleInterval, timeSpan, valueRange, face, background, border)
{
  // COLORREF keeps blue in its high colour byte, so this pen is blue; the second curve's 0x0000FF
  // is red.
  AddNamedDataSet(L"Default", 0, PS_SOLID, 2, 0xFF0000);
}

CElevationHistoryButton::~CElevationHistoryButton()
{
  StopDrawingThread();
}

LRESULT CElevationHistoryButton::OnCommsOpened(std::uint32_t, std::int32_t)
{
  // Without times of their own, readings from both sides of a break would join into one curve, so
  // opening and closing each start an empty history.
  Reset();
  return 0;
}

LRESULT CElevationHistoryButton::OnCommsClosed(std::uint32_t, std::int32_t)
{
  Reset();
  return 0;
}

LRESULT CElevationHistoryButton::OnPositionUpdate(std::uint32_t, std::int32_t)
{
  // AcceptSample comes first and starts a new interval on success, so an update without a 3D grid
  // position still uses up its turn.
  if (!AcceptSample() || !m_positionSource)
    return 0;
  CGeoPoint position = m_positionSource();
  if (position.Ok3DGrid())
    UpdateDataSet(L"Default", ToInt32(position.Elevation() * 1000.0));
  return 0;
}

CCutFillHistoryButton::CCutFillHistoryButton(CQuantityUnits* units, CGeoSurfaceIterator* surface, CWnd* parent,
                                             UINT id, std::uint32_t sampleInterval, std::uint32_t timeSpan,
                                             std::int32_t valueRange, COLORREF face, COLORREF background,
                                             COLORREF border)
    : CElevationHistoryButton(units, parent, id, sampleInterval, timeSpan, valueRange, face, background, border),
      m_surface(surface)
{
  AddNamedDataSet(L"SorvikData", 0, PS_SOLID, 2, 0x0000FF);
}

CCutFillHistoryButton::~CCutFillHistoryButton()
{
  StopDrawingThread();
}

void CCutFillHistoryButton::UpdateCutFill(double cutFill, double secondCutFill)
{
  if (!AcceptSample())
    return;
  // One lock covers both sets, so a render cannot fall between the two new samples.
  CSingleLock lock(&m_lock, TRUE);
  const std::int32_t centre = m_centreMillimetres;
  DataSet* first = Find(L"Default");
  if (!first)
    return;
  // A shift keeps a full visible count here, limited so that one place stays free: 60 of 72, or 0
  // of 1.
  const std::uint32_t keep = std::min(m_visibleCount, m_capacity - 1);
  Append(*first, ToInt32(std::int64_t{ToInt32(1000.0 * cutFill)} - centre), keep);
  DataSet* second = Find(L"SorvikData");
  if (!second)
    return;
  // An unset second value empties that curve, because a set without times cannot hold a gap; it
  // starts again with the next value given.
  if (secondCutFill == GEO_UNSET)
    second->count = 0;
  else
    Append(*second, ToInt32(std::int64_t{ToInt32(1000.0 * secondCutFill)} - centre), keep);
}

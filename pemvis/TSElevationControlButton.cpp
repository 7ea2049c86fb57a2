/*
 * Turns the total station's stored state into a face colour, a warning text and a drawn tile.
 * Setters change the state under the base's lock. RenderButton then works from one copy of it:
 * DecideTSFace gives the colour and switches the warning, TSWarningTextID picks the text, and
 * either that text or DrawContent's pictures and values are drawn. The pictures are loaded once in
 * the constructor and stay selected in their own memory DCs until the destructor. The value texts
 * come from the GNSS buttons' formatting functions.
 */
#include "pemvis/TSElevationControlButton.h"

#include "pemrin/QuantityUnits.h"
#include "pemvis/GPSButtonState.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/PemvisStrings.h"
#include "pemvis/TSButtonStrings.h"
#include "zentha/DrawingHelpers.h"

#include <utility>

namespace {

// Compared with == as a marker, so it must stay the same literal as the defaults of setCut and cut
// in TSOwnState. A cut of exactly 0 counts as set.
constexpr double kUnset = 2e-308;
constexpr COLORREF kWhiteKey = RGB(255, 255, 255);
constexpr COLORREF kArrowKey = RGB(128, 128, 0);
constexpr DWORD kTextTurn = 2000;
constexpr DWORD kWarningCycle = 4000;

} // namespace

// ----- Decisions ----------------------------------------------------------------------------------

bool TSRenderThrottled(DWORD last, DWORD now)
{
  // Unsigned subtraction stays right when the tick count wraps: last 0xFFFFFFF0 and now 0x10 give
  // 32, which is put off. A difference of 109 is put off and 110 renders, in step with
  // RenderInterval.
  return now - last <= 109;
}

// DR mode waives comms, tracking and the radio link, but demands an initialised system and a valid
// heading instead. Position data, secondary sensors, instrument level and controller count in both
// modes. Faults are tested first, so low precisions colour the face only when no fault stands.
TSFaceDecision DecideTSFace(const TSButtonState& s)
{
  const SensorButtonState& b = s.base;
  const TSOwnState& o = s.own;
  const bool dr = o.drMode;
  if ((!b.comms && !dr) || (!o.tracking && !dr) || !o.positionDataValid || !b.secondarySensorsOnline ||
      (!o.radioLink && !dr) || !o.instrumentLevel || !b.controllerConnected ||
      (dr && (!o.initialised || !o.headingValid)))
    return {TSColourCase::Fault, SENSOR_COLOR_FAULT, true};
  if (o.lowPrecisions)
    return {TSColourCase::LowPrecision, SENSOR_COLOR_LOW_PRECISION, true};
  // The warning can be raised while the colour stays that of a good face, so callers must not
  // infer one from the other.
  return {TSColourCase::Normal, SENSOR_COLOR_OK, o.cut == kUnset || !b.withinDesignArea};
}

// The first matching row wins, so the order of the tests is the priority of the texts.
UINT TSWarningTextID(const TSButtonState& s)
{
  const SensorButtonState& b = s.base;
  const TSOwnState& o = s.own;
  // Stricter than the face's waiver: DR mode excuses lost comms or radio link here only once the
  // heading is valid. In DR mode without comms or heading, the text is therefore the radio one,
  // not the request to rotate.
  const bool drHeading = o.drMode && o.headingValid;
  if (!b.comms && !drHeading)
    return IDS_TS_LPS_RADIO_NOT_CONNECTED;
  if (!o.radioLink && !drHeading)
    return IDS_TS_NOT_CONNECTED;
  if (!b.controllerConnected)
    return IDS_GPS_CONTROLLER_NOT_CONNECTED;
  if (!o.instrumentLevel)
    return IDS_TS_TILT_OVER;
  if (!o.positionDataValid)
    return IDS_TS_NO_POSITION_DATA;
  if (o.drMode && !o.initialised)
    return IDS_SYSTEM_INITIALIZING;
  // Reached only with comms and radio link both up, because an invalid heading leaves drHeading
  // false and the first two rows would have returned.
  if (o.drMode && !o.headingValid)
    return IDS_GPS_ROTATE_TO_INITIALIZE_HEADING;
  if (!b.secondarySensorsOnline)
    return IDS_GPS_SLOPE_SENSOR_OFFLINE;
  if (o.lowPrecisions)
    return IDS_GPS_LOW_PRECISIONS;
  if (o.cut == kUnset || !b.withinDesignArea)
    return IDS_GPS_OUT_OF_DESIGN_AREA;
  return 0;
}

CString TSSetCutText(const CQuantityUnits& units, double setCut)
{
  return GPSSetCutText(units, setCut);
}

CString TSCutText(const CQuantityUnits& units, double cut, bool warning, bool lowPrecisions)
{
  // The GNSS rules of the kinds that show the unsigned cut unless a warning stands without low
  // precisions.
  GPSButtonState s;
  // Only these two fields are filled in; the rest of the GNSS state keeps its defaults.
  s.cut = cut;
  s.lowPrecisions = lowPrecisions;
  return GPSCutText(GPSButtonKind::Autonomous, units, s, warning);
}

CString TSSlopeText(const CQuantityUnits& units, double slopeOffset)
{
  return GPSSlopeText(units, slopeOffset);
}

CString TSNameText(const CString& name)
{
  // A name shorter than five characters comes back whole.
  return name.Left(5);
}

// ----- The button ---------------------------------------------------------------------------------

struct CTSElevationControlButton::Picture {
  CDC dc;
  CBitmap bitmap;
  CBitmap* previous = nullptr; // set when the picture was found and selected
  CSize size{0, 0};
};

CTSElevationControlButton::CTSElevationControlButton(CWnd* parent, UINT id) : CSensorButton(parent, id)
{
  const bool large = IsLarge();
  const bool wide = IsWide();
  m_station = large ? IDB_TS_STATION_LARGE : IDB_TS_STATION_SMALL;
  m_prism = large ? IDB_TS_PRISM_LARGE : IDB_TS_PRISM_SMALL;
  m_cross = large ? IDB_GPS_CROSS_LARGE : IDB_GPS_CROSS_SMALL;
  m_upArrow = wide ? IDB_GPS_UP_ARROW_WIDE : IDB_GPS_UP_ARROW_SMALL;
  m_downArrow = wide ? IDB_GPS_DOWN_ARROW_WIDE : IDB_GPS_DOWN_ARROW_SMALL;
  for (UINT picture :
       {m_station, m_prism, m_cross, static_cast<UINT>(IDB_GPS_NO_RELATIVE_POSITION), m_upArrow, m_downArrow})
    LoadPicture(picture);
}

CTSElevationControlButton::~CTSElevationControlButton()
{
  for (auto& [id, p] : m_pictures) {
    // GDI does not delete a bitmap properly while it is selected in a DC, so the DC's first bitmap
    // goes back before the DC and the picture are deleted.
    if (p->previous)
      p->dc.SelectObject(p->previous);
    if (p->dc.GetSafeHdc())
      p->dc.DeleteDC();
    p->bitmap.DeleteObject();
  }
}

void CTSElevationControlButton::LoadPicture(UINT id)
{
  auto p = std::make_unique<Picture>();
  HDC screen = ::GetDC(GetSafeHwnd());
  p->dc.CreateCompatibleDC(CDC::FromHandle(screen));
  // On failure the entry is still stored, with previous null and size zero. SizeOf then reports
  // (0, 0) and Draw skips it.
  if (p->bitmap.LoadBitmap(id)) {
    BITMAP bm{};
    p->bitmap.GetBitmap(&bm);
    p->size = CSize(bm.bmWidth, bm.bmHeight);
    p->previous = p->dc.SelectObject(&p->bitmap);
  }
  ::ReleaseDC(GetSafeHwnd(), screen);
  m_pictures[id] = std::move(p);
}

// A picture found nowhere measures (0, 0): it takes no place in the row.
CSize CTSElevationControlButton::SizeOf(UINT id) const
{
  auto it = m_pictures.find(id);
  return it != m_pictures.end() && it->second->previous ? it->second->size : CSize(0, 0);
}

void CTSElevationControlButton::Draw(CDC& dc, UINT id, int x, int y, int w, int h, COLORREF key)
{
  const CSize size = SizeOf(id);
  // Also protects the at() below: an id missing from the map measures (0, 0) and returns here.
  if (size.cx <= 0 || size.cy <= 0 || w <= 0 || h <= 0)
    return;
  // The whole source picture is stretched to w by h, which lets one cross fit both the station and
  // the prism.
  _transparentblt(dc.GetSafeHdc(), x, y, w, h, m_pictures.at(id)->dc.GetSafeHdc(), 0, 0, size.cx, size.cy,
                  key);
}

// ----- Setters ------------------------------------------------------------------------------------

template <class Change> void CTSElevationControlButton::Store(Change change, bool post)
{
  // The render is requested only after the lock is released. There is no comparison with the old
  // value, so storing an equal one still requests a render.
  m_stateLock.Lock();
  change(m_own);
  m_stateLock.Unlock();
  if (post)
    RequestRender();
}

void CTSElevationControlButton::UpdateSetCut(double setCut, double cut)
{
  Store(
      [&](TSOwnState& o) {
        // Both values go in under one lock, so a render cannot pair a new set cut with an old cut.
        o.setCut = setCut;
        o.cut = cut;
      },
      true);
}

void CTSElevationControlButton::UpdatePositionDataValid(bool valid)
{
  Store([&](TSOwnState& o) { o.positionDataValid = valid; }, true);
}

void CTSElevationControlButton::UpdateInstrumentIsLevel(bool level)
{
  Store([&](TSOwnState& o) { o.instrumentLevel = level; }, true);
}

void CTSElevationControlButton::UpdateTracking(bool tracking)
{
  Store(
      [&](TSOwnState& o) {
        o.tracking = tracking;
        // The atomic copy lets IsTracking answer without the lock. Writing it inside the lock
        // keeps both copies in the same order when setters race.
        m_tracking.store(tracking);
      },
      true);
}

void CTSElevationControlButton::UpdateSupposedlyTracking(bool tracking)
{
  Store([&](TSOwnState& o) { o.supposedlyTracking = tracking; }, false);
}

void CTSElevationControlButton::UpdateRadioLink(bool link)
{
  Store(
      [&](TSOwnState& o) {
        o.radioLink = link;
        m_radioLink.store(link);
      },
      true);
}

void CTSElevationControlButton::UpdateLowPrecisions(bool low)
{
  Store([&](TSOwnState& o) { o.lowPrecisions = low; }, true);
}

void CTSElevationControlButton::UpdateInitialisedState(bool initialised)
{
  Store([&](TSOwnState& o) { o.initialised = initialised; }, true);
}

void CTSElevationControlButton::UpdateHeadingValid(bool valid)
{
  Store([&](TSOwnState& o) { o.headingValid = valid; }, true);
}

void CTSElevationControlButton::SetName(CString name)
{
  Store([&](TSOwnState& o) { o.name = name; }, true);
}

void CTSElevationControlButton::EnableDRmode(bool enable)
{
  // Also kept under the lock, so that a render's copy is whole.
  m_drMode.store(enable);
  // No render is requested, so the new mode shows at the next render that something else causes.
  Store([&](TSOwnState& o) { o.drMode = enable; }, false);
}

TSButtonState CTSElevationControlButton::TSState() const
{
  m_stateLock.Lock();
  TSButtonState s{m_state, m_own};
  m_stateLock.Unlock();
  s.base.large = IsLarge();
  s.base.wide = IsWide();
  return s;
}

// ----- Rendering ----------------------------------------------------------------------------------

void CTSElevationControlButton::RenderButton()
{
  // Shared by the three callbacks below: the first fills own, the second fills base and decides,
  // and the third draws from the result.
  TSButtonState s;
  RenderCycle([&] { s.own = m_own; },
              [&](const SensorButtonState& base, DWORD now) {
                s.base = base;
                const TSFaceDecision face = DecideTSFace(s);
                if (face.colourCase == TSColourCase::Normal) {
                  // The start stays: a warning arising here shows its text after the next restart.
                  m_warning.on = face.warning;
                } else {
                  // The start is stamped only when the warning switches on. Stamping it at each
                  // faulty render would keep the text up and never give the values a turn.
                  if (!m_warning.on)
                    m_warning.start = now;
                  m_warning.on = true;
                }
                return face.colour;
              },
              [&](CDC& dc, const SensorButtonState& base, DWORD now) {
                // Cleared before the text turn can return early, so the recorded values and arrow
                // never linger from an earlier render.
                m_drawnValues.clear();
                m_lastArrow = 0;
                if (base.displayAuto && base.large)
                  DrawAutoBadge(dc, SensorAutoBadgeFor(base, false));
                m_lastWarningID = TSWarningTextID(s);
                m_lastShowedWarning =
                    (m_warning.on || s.own.lowPrecisions) && now - m_warning.start < kTextTurn && base.large;
                if (m_lastShowedWarning) {
                  CRect box(15, 0, Rect().Width() - 2, Rect().Height());
                  CFont* old = base.wide ? dc.SelectObject(&m_largeFont) : nullptr;
                  dc.DrawText(PemvisString(m_lastWarningID), &box,
                              base.wide ? DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOCLIP
                                        : DT_LEFT | DT_TOP | DT_WORDBREAK);
                  if (old)
                    dc.SelectObject(old);
                  return;
                }
                DrawContent(dc, s, m_warning.on);
                // With start at 1000, the text shows up to 2999 and the values from 3000. The
                // first render past 5000 still draws the values, then restarts the cycle, so the
                // text returns with the next render.
                if (m_warning.on && now - m_warning.start > kWarningCycle)
                  m_warning.start = now;
              });
}

void CTSElevationControlButton::DrawValue(CDC& dc, const CString& text, int left, int top, int right,
                                          int bottom)
{
  if (text.IsEmpty())
    return;
  m_drawnValues.push_back(text);
  CRect box(left, top, right, bottom);
  dc.DrawText(text, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

void CTSElevationControlButton::DrawContent(CDC& dc, const TSButtonState& s, bool warning)
{
  const SensorButtonState& b = s.base;
  const TSOwnState& o = s.own;
  const int w = Rect().Width();
  const int h = Rect().Height();
  if (b.siteClientActive && b.large) {
    // This button never shows the mail icon.
    SensorButtonState noMail = b;
    noMail.siteClientMail = false;
    DrawSiteIcon(dc, noMail);
  }
  const CSize station = SizeOf(m_station);
  const CSize prism = SizeOf(m_prism);
  int x = 2;
  // The prism and the crosses share this y, centred for the station alone: height 80 and a station
  // 40 high give 20.
  const int y = (h - station.cy) / 2;
  Draw(dc, m_station, x, y, station.cx, station.cy, kWhiteKey);
  // DR mode is not consulted for the crosses, so they can stand over the pictures while the face
  // colour shows no fault.
  m_lastStationCross = !b.comms || !o.radioLink;
  if (m_lastStationCross)
    Draw(dc, m_cross, x, y, station.cx, station.cy, kWhiteKey);
  x += station.cx;
  Draw(dc, m_prism, x, y, prism.cx, prism.cy, kWhiteKey);
  m_lastPrismCross = !o.tracking;
  if (m_lastPrismCross)
    Draw(dc, m_cross, x, y, prism.cx, prism.cy, kWhiteKey);
  if (!b.relativePositionValid)
    Draw(dc, IDB_GPS_NO_RELATIVE_POSITION, x, y, prism.cx, prism.cy, kWhiteKey);
  x += prism.cx;
  if (!b.large)
    return;

  const CQuantityUnits& units = *CQuantityUnits::Instance();
  const CString setCut = TSSetCutText(units, o.setCut);
  const CString cut = TSCutText(units, o.cut, warning, o.lowPrecisions);
  // A cut of exactly 0 gets the up arrow.
  const UINT arrow = cut.IsEmpty() ? 0 : (o.cut >= 0 ? m_upArrow : m_downArrow);
  // The up arrow's size serves both directions, and x advances by it even when no arrow is drawn,
  // so the cut text keeps its place.
  const CSize arrowSize = SizeOf(m_upArrow);
  m_lastArrow = arrow;
  if (b.wide) {
    CFont* old = dc.SelectObject(&m_largeFont);
    DrawValue(dc, setCut, x, 0, w, h);
    // The cut's half begins 20 pixels right of the middle: at width 260, x is 150.
    x = w / 2 + 20;
    if (arrow)
      Draw(dc, arrow, x, 0, arrowSize.cx, arrowSize.cy, kArrowKey);
    x += arrowSize.cx;
    DrawValue(dc, cut, x, 0, w, h);
    dc.SelectObject(old);
    return;
  }
  CFont* old = dc.SelectObject(&m_statusFont);
  DrawValue(dc, setCut, x, 0, w, h / 2);
  if (arrow)
    Draw(dc, arrow, x, h / 2, arrowSize.cx, arrowSize.cy, kArrowKey);
  x += arrowSize.cx;
  DrawValue(dc, cut, x, h / 2, w, h);
  // The return value is dropped on purpose: old must keep the DC's original font for the restore
  // at the end.
  dc.SelectObject(&m_smallFont);
  DrawValue(dc, TSSlopeText(units, b.slopeOffset), w - 66, 0, w, h / 2);
  DrawValue(dc, TSNameText(o.name), 10, 0, 50, 20);
  dc.SelectObject(old);
}

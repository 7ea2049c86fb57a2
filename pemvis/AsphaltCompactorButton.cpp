/*
 * Decides and draws the face of a compactor tile from the base's GNSS state, the compaction
 * sensor's flag and the stores of measured quantities. The compactor's own data is changed under
 * m_compactorLock. A render copies the GNSS state under the base's lock, then the compactor data
 * under its own, passes both to the plain decision functions and draws from the result; the field
 * values alone are read from the stores again while drawing. The warning's start time drives both
 * the change between text and picture and the step to the next out-of-limits quantity.
 */
#include "pemvis/AsphaltCompactorButton.h"

#include "pemrin/ControlFonts.h"
#include "pemvis/AsphaltCompactorStrings.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/PemvisStrings.h"

#include <algorithm>
#include <utility>

namespace {

// Width of the site-client strip at the right edge of a large face.
constexpr int kSiteStrip = 60;
// The warning turn: the text for 2 s from the warning start; a normal face more than 4 s after it
// starts the next turn and moves the error display on.
constexpr DWORD kTextTurn = 2000;
constexpr DWORD kWarningCycle = 4000;

bool Lacks(const GPSButtonState& s, unsigned short bit)
{
  return (s.positionFix & bit) == 0;
}

} // namespace

// ----- Decisions ----------------------------------------------------------------------------------

std::vector<AsphaltCompactorQuantity> CompactorDisplayList(const XMLAsphaltCompactor& record, size_t maxItems)
{
  std::vector<AsphaltCompactorQuantity> list;
  for (const auto& entry : record.buttonEntries) {
    const AsphaltCompactorQuantity q = AsphaltCompactorQuantityFactory::XmlEntryToEnum(entry);
    // Entries are filtered before the list is cut, so a dropped entry uses up no place: with
    // maxItems 2, entries mapping to ACQ_NONE, ACQ_STIFFNESS and ACQ_PASS_COUNT keep the last two.
    // Duplicates stay in the list.
    if (q != ACQ_NONE)
      list.push_back(q);
  }
  if (list.size() > maxItems)
    list.resize(maxItems);
  return list;
}

GPSFaceDecision DecideCompactorFace(const GPSButtonState& s, bool compactionSensorOnline, bool errorDisplayed,
                                    COLORREF normal)
{
  GPSFaceDecision face;
  // The order of the tests is the priority: a fault stays red even when precisions are low as
  // well, and low precisions win over the localization limits. The avoidance area and razorivReady
  // have no part in the colour, only in the text.
  if (!s.comms || s.configuringGPS || !s.positionAcceptable || !s.secondarySensorsOnline ||
      !s.dogboneCalibrated || !s.controllerConnected || !s.komatsuConnected || errorDisplayed ||
      !compactionSensorOnline) {
    face = {GPSColourCase::Fault, GPS_RED, true};
  } else if (s.lowPrecisions) {
    face = {GPSColourCase::LowPrecision, GPS_AMBER, true};
  } else if (!s.withinLocalizationLimits) {
    face = {GPSColourCase::OutsideLimits, GPS_ORANGE, true};
  } else {
    face = {GPSColourCase::Normal, normal, false};
  }
  return face;
}

// The first condition that applies wins, so moving a test changes which text is seen when several
// hold. The order is separate from that of DecideCompactorFace: with low precisions outside the
// localization limits, the face is amber while the text names the limits.
UINT CompactorWarningTextID(const GPSButtonState& s, CompactorPositionSensorType type, UINT errorTextID,
                            bool compactionSensorOnline)
{
  using Type = CompactorPositionSensorType;
  if (!s.comms)
    return IDS_GPS_RECEIVER_NOT_CONNECTED;
  if (s.withinAvoidanceArea)
    return IDS_GPS_AVOIDANCE_AREA;
  if (!s.controllerConnected)
    return IDS_GPS_CONTROLLER_NOT_CONNECTED;
  if (!s.komatsuConnected)
    return IDS_GPS_KOMATSU_NOT_CONNECTED;
  if (!s.secondarySensorsOnline)
    return IDS_GPS_SLOPE_SENSOR_OFFLINE;
  if (!s.dogboneCalibrated)
    return IDS_GPS_DOGBONE_NOT_CALIBRATED;
  if (s.configuringGPS)
    return IDS_GPS_CONFIGURING;
  if (Lacks(s, GPSFIX_SATELLITES))
    return IDS_GPS_WAITING_SATELLITES;
  // While the radio link bit is missing, the correction age picks the text: an age of 9 still
  // gives the initializing wait, 10 gives the radio link wait.
  if (type == Type::RtkReceiver && Lacks(s, GPSFIX_RADIO_LINK))
    return s.linkCorrectionAge < 10 ? IDS_GPS_WAITING_TO_INITIALIZE : IDS_GPS_WAITING_RADIO_LINK;
  if (type == Type::RtkReceiver && Lacks(s, GPSFIX_INITIALISED))
    return IDS_GPS_INITIALIZING;
  if (type == Type::RadioCorrectedReceiver && Lacks(s, GPSFIX_CORRECTIONS))
    return IDS_GPS_WAITING_RADIO_LINK;
  // Missing corrections give an SBAS receiver a text only when its position is not acceptable
  // either.
  if (type == Type::SbasReceiver && Lacks(s, GPSFIX_CORRECTIONS) && !s.positionAcceptable)
    return IDS_GPS_WAITING_CORRECTIONS;
  // The quantity's text yields to the receiver conditions above, but comes before the sensor's own
  // offline text below.
  if (errorTextID != 0)
    return errorTextID;
  if (!s.withinLocalizationLimits)
    return IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS;
  if (!s.razorivReady)
    return IDS_COMPACTOR_ORVAN_NOT_READY;
  if (s.lowPrecisions)
    return IDS_GPS_LOW_PRECISIONS;
  if (!compactionSensorOnline)
    return IDS_COMPACTOR_SENSOR_NOT_CONNECTED;
  return 0;
}

// ----- The button ---------------------------------------------------------------------------------

CAsphaltCompactorButton::CAsphaltCompactorButton(CWnd* parent, UINT id)
    : CGPSElevationControlButton(nullptr, parent, id)
{
  // The device context is needed only to turn the point size into pixels: 380 tenths are 38
  // points, about 51 pixels at 96 dpi. With no window yet the handle is null, and GetDC then gives
  // the screen's context.
  HDC screen = ::GetDC(GetSafeHwnd());
  m_valueFont.CreatePointFont(FONT_SIZE, _V21DefaultFont(), CDC::FromHandle(screen));
  ::ReleaseDC(GetSafeHwnd(), screen);
}

CAsphaltCompactorButton::~CAsphaltCompactorButton()
{
  m_compactorLock.Lock();
  m_stores.clear();
  m_compactorLock.Unlock();
  m_valueFont.DeleteObject();
}

void CAsphaltCompactorButton::SetXML(const XMLAsphaltCompactor& record)
{
  // List and stores change under one lock, so that a render cannot copy the new list while the
  // stores are half rebuilt. No render is requested here.
  m_compactorLock.Lock();
  m_displayList = CompactorDisplayList(record, MAX_DISPLAY_ITEMS);
  m_stores.clear();
  for (int q = ACQ_STIFFNESS; q <= ACQ_PASS_COUNT; ++q) {
    const auto quantity = static_cast<AsphaltCompactorQuantity>(q);
    // Looping over the quantities instead of the list gives a quantity listed twice a single
    // store.
    if (std::find(m_displayList.begin(), m_displayList.end(), quantity) != m_displayList.end())
      m_stores.emplace(quantity, MakeCompactorStorage(quantity, record));
  }
  m_compactorLock.Unlock();
}

bool CAsphaltCompactorButton::NeedsData(AsphaltCompactorQuantity q) const
{
  // The answer can be outdated once the lock is released; StoreAndPost looks the store up again
  // for that reason.
  m_compactorLock.Lock();
  const bool needs = m_stores.count(q) != 0;
  m_compactorLock.Unlock();
  return needs;
}

void CAsphaltCompactorButton::SetCompactionSensorOnline(bool online)
{
  m_compactorLock.Lock();
  m_compactionSensorOnline = online;
  m_compactorLock.Unlock();
  // Requested after the unlock, as in StoreAndPost, so the compactor lock is not held during the
  // call.
  RequestRender();
}

void CAsphaltCompactorButton::SetPositionSensorType(PositionSensorType type)
{
  m_compactorLock.Lock();
  m_positionSensorType = type;
  m_compactorLock.Unlock();
}

std::vector<AsphaltCompactorQuantity> CAsphaltCompactorButton::DisplayList() const
{
  m_compactorLock.Lock();
  auto list = m_displayList;
  m_compactorLock.Unlock();
  return list;
}

CString CAsphaltCompactorButton::FieldText(AsphaltCompactorQuantity q) const
{
  CString text;
  m_compactorLock.Lock();
  auto it = m_stores.find(q);
  // The store is used inside the lock because SetXML may destroy it at any moment outside.
  if (it != m_stores.end())
    text = CompactorStorageText(q, *it->second);
  m_compactorLock.Unlock();
  return text;
}

UINT CAsphaltCompactorButton::DirectionPicture() const
{
  UINT id = 0;
  m_compactorLock.Lock();
  auto it = m_stores.find(ACQ_DIRECTION);
  // The cast is unchecked and relies on the store kept under ACQ_DIRECTION being a Storage<6>.
  if (it != m_stores.end())
    id = static_cast<const Storage<6>&>(*it->second).PictureID();
  m_compactorLock.Unlock();
  return id;
}

AsphaltCompactorQuantity CAsphaltCompactorButton::ErrorDisplayed() const
{
  m_compactorLock.Lock();
  const AsphaltCompactorQuantity q = LastErrorDisplayed();
  m_compactorLock.Unlock();
  return q;
}

// Takes no lock, like the two helpers below: the caller must hold m_compactorLock, as RenderButton
// does.
bool CAsphaltCompactorButton::AllInBounds() const
{
  return CompactorAllInBounds(m_stores);
}

AsphaltCompactorQuantity CAsphaltCompactorButton::LastErrorDisplayed() const
{
  return CompactorLastErrorDisplayed(m_stores);
}

void CAsphaltCompactorButton::CycleErrorMessage()
{
  CompactorCycleErrorMessage(m_stores);
}

// ----- Rendering ----------------------------------------------------------------------------------

void CAsphaltCompactorButton::RenderButton()
{
  // These copies carry the state from one step of RenderCycle to the next, so colour, text and
  // picture of one face agree even if a setter runs in between.
  GPSButtonState s;
  std::vector<AsphaltCompactorQuantity> list;
  PositionSensorType type = PositionSensorType::RtkReceiver;
  bool online = true;
  UINT errorText = 0;
  RenderCycle(
      [&] {
        // Under the base's state lock: the receiver icon the stored flags choose (as Update
        // would, without its render request) and the GNSS state.
        m_receiverIcon =
            SelectGPSReceiverIcon(m_largePictures, m_gps.mastlessNotSet, m_gps.mastless, m_gps.ebriskInLine);
        m_renderIcon = m_receiverIcon;
        s = GPSState();
      },
      [&](const SensorButtonState& base, DWORD now) {
        s.large = base.large;
        s.wide = base.wide;
        if (!s.positionAcceptable)
          s.cut = GEO_UNSET;
        // The error display moves on when asked, or when what is shown no longer matches the
        // limits.
        m_compactorLock.Lock();
        online = m_compactionSensorOnline;
        list = m_displayList;
        type = m_positionSensorType;
        // Reading the request also clears it, so one request moves the display a single step.
        bool request = std::exchange(m_cycleRequest, false);
        bool noError = LastErrorDisplayed() == ACQ_NONE;
        // A quantity going out of limits while none is shown gives false against true, and all
        // being back while one is shown gives true against false; both force a step. If the shown
        // one recovers while another is still out, the two agree, and the display waits for the
        // next turn.
        if (AllInBounds() != noError)
          request = true;
        if (request) {
          CycleErrorMessage();
          // Read again because the step may have ended the error display or started it.
          noError = LastErrorDisplayed() == ACQ_NONE;
        }
        if (!noError)
          errorText = m_stores.at(LastErrorDisplayed())->OutOfBoundsMessageID();
        m_compactorLock.Unlock();
        unsigned char r = 0;
        unsigned char g = 0;
        unsigned char b = 0;
        NormalButtonColor(r, g, b);
        const GPSFaceDecision face = DecideCompactorFace(s, online, !noError, RGB(r, g, b));
        ApplyGPSWarning(face, now, m_warning.on, m_warning.start);
        return face.colour;
      },
      [&](CDC& dc, const SensorButtonState& base, DWORD now) {
        if (base.displayAuto && s.large)
          DrawAutoBadge(dc, SensorAutoBadgeFor(base, false));
        m_lastWarning = CompactorWarningTextID(s, type, errorText, online);
        // With a start of 10000 the text shows up to 11999 and the picture from 12000. The
        // unsigned difference stays right when the counter wraps. Small faces keep the picture
        // throughout.
        m_lastShowedWarning = m_warning.on && now - m_warning.start < kTextTurn && s.large;
        if (m_lastShowedWarning) {
          DrawCompactorWarning(dc, PemvisString(m_lastWarning), s.wide);
          return;
        }
        DrawCompactorPicture(dc, s, base, now, list, type);
        // With a start of 10000 the next turn begins at the first render from 14001 on. The new
        // start and the request are set together, so the step to the next quantity is made by the
        // following render, before it chooses its text.
        if (m_warning.on && now - m_warning.start > kWarningCycle) {
          m_warning.start = now;
          m_compactorLock.Lock();
          m_cycleRequest = true;
          m_compactorLock.Unlock();
        }
      });
}

void CAsphaltCompactorButton::DrawCompactorWarning(CDC& dc, const CString& text, bool wide)
{
  CRect box(15, 0, Rect().Width(), Rect().Height());
  // DT_VCENTER works only with DT_SINGLELINE, so the wrapped text of a narrower face starts at the
  // top instead.
  const UINT format =
      wide ? DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOCLIP : DT_LEFT | DT_TOP | DT_WORDBREAK;
  dc.DrawText(text, &box, format);
}

void CAsphaltCompactorButton::DrawCompactorPicture(CDC& dc, const GPSButtonState& s,
                                                   const SensorButtonState& base, DWORD now,
                                                   const std::vector<AsphaltCompactorQuantity>& list,
                                                   PositionSensorType type)
{
  if (s.siteClientActive && s.large)
    DrawSiteColumn(dc, base, kSiteStrip);
  // Receiver icon with its overlays, then the radio icon (an SBAS receiver has no radio link, but
  // its place stays).
  const bool radio = type != PositionSensorType::SbasReceiver;
  int x = DrawReceiverAndRadio(dc, s, now, true, radio);
  // Adding the width of the radio icon that was not drawn starts the fields at the same place for
  // each receiver type.
  if (!radio)
    x += PictureSizeOf(m_radioIcon).cx;
  // The quantity fields share the width up to the site strip equally.
  m_fieldRects.clear();
  CFont* oldFont = dc.SelectObject(&m_valueFont);
  // The strip's width is taken off even when no site column is drawn, so the fields keep their
  // size when a site client comes or goes.
  const int available = Rect().Width() - x - kSiteStrip;
  const int n = static_cast<int>(list.size());
  // Also guards the divisions by n below.
  if (n > 0) {
    m_compactorLock.Lock();
    for (AsphaltCompactorQuantity q : list) {
      // With x at 100, 400 pixels available and two quantities, the fields span 100 to 290 and 300
      // to 490: a step of 200 with a gap of 10.
      const CRect field(x, 0, x + available / n - 10, Rect().Height());
      m_fieldRects.push_back(field);
      // The list is a copy from earlier in the render, and SetXML may have replaced the stores
      // since. A quantity without a store then leaves its field blank, though its rectangle is
      // recorded.
      auto it = m_stores.find(q);
      if (it != m_stores.end())
        it->second->Render(dc, field);
      x += available / n;
    }
    m_compactorLock.Unlock();
  }
  // The old font goes back in because GDI should not delete a font that is still selected, and the
  // destructor deletes m_valueFont.
  if (oldFont)
    dc.SelectObject(oldFont);
}

/*
 * Stores what the GNSS position source reports and draws the elevation status button from it.
 * Setters write into m_gps under m_stateLock, and some also request a render. RenderButton then
 * works in three steps handed to RenderCycle: copy the state, decide colour and warning, draw. The
 * drawing methods take the copy rather than m_gps, along with a few members set earlier in the
 * same render, such as m_warning and m_renderIcon. Other kinds of button change the result by
 * overriding Kind, NormalButtonColor and the Draw methods called along the way.
 */
#include "pemvis/GPSElevationControlButton.h"

#include "morvath/RedUruvoformation.h"
#include "pemrin/QuantityUnits.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/PemvisStrings.h"
#include "zentha/DrawingHelpers.h"

namespace {

// White pixels of the receiver, radio and cross pictures are left out when drawn; the arrows use a
// different key colour.
constexpr COLORREF kWhiteKey = RGB(255, 255, 255);

// What the transformation answers at this render; without one, nothing to warn of.
GPSTransformationState AskTransformation(CRedUruvoformation* t)
{
  GPSTransformationState answers;
  if (!t)
    return answers;
  answers.calibrated = t->IsCalibrated() != 0;
  answers.geoidNamed = !t->GetGeoidFileName().IsEmpty();
  answers.geoidSet = t->IsGeoidSet() != 0;
  answers.projectionNamed = !t->ProjectionName().IsEmpty();
  answers.projectionSet = t->IsProjectionSet() != 0;
  return answers;
}

} // namespace

// One loaded bitmap, kept selected in a memory DC of its own so that drawing is a plain blit from
// that DC.
struct CGPSElevationControlButton::Picture {
  CDC dc;
  CBitmap bitmap;
  // Set only once the bitmap has been loaded and selected, so it doubles as the mark of a usable
  // picture (see HasPicture).
  CBitmap* previous = nullptr;
  CSize size{0, 0};
};

CGPSElevationControlButton::CGPSElevationControlButton(CRedUruvoformation* transformation, CWnd* parent,
                                                       UINT id)
    : CSensorButton(parent, id), m_largePictures(IsLarge()), m_transformation(transformation)
{
  // The size is taken once, at construction. Update goes on choosing icons by m_largePictures, so
  // its choice matches the pictures loaded here.
  const bool large = m_largePictures;
  const bool wide = IsWide();
  // The arrows go by the wide layout, the other pictures by the large size.
  m_upArrow = wide ? IDB_GPS_UP_ARROW_WIDE : IDB_GPS_UP_ARROW_SMALL;
  m_downArrow = wide ? IDB_GPS_DOWN_ARROW_WIDE : IDB_GPS_DOWN_ARROW_SMALL;
  m_radioIcon = large ? IDB_GPS_RADIO_LARGE : IDB_GPS_RADIO_SMALL;
  m_cross = large ? IDB_GPS_CROSS_LARGE : IDB_GPS_CROSS_SMALL;
  const UINT receiver = large ? IDB_GPS_RECEIVER_LARGE : IDB_GPS_RECEIVER_SMALL;
  // Includes each icon that SelectGPSReceiverIcon can return for this size. An id that was never
  // loaded draws nothing and has zero width, so a new icon has to be added here or loaded by the
  // derived button.
  const UINT pictures[] = {m_upArrow,
                           m_downArrow,
                           receiver,
                           m_radioIcon,
                           m_cross,
                           IDB_GPS_NO_RELATIVE_POSITION,
                           IDB_GPS_EBRISK_RECEIVER,
                           IDB_GPS_MASTLESS_NOT_SET,
                           IDB_GPS_MASTLESS};
  for (UINT picture : pictures)
    LoadPicture(picture);
  m_receiverIcon = receiver;
}

CGPSElevationControlButton::~CGPSElevationControlButton()
{
  for (auto& [id, p] : m_pictures) {
    if (p->dc.GetSafeHdc()) {
      // GDI does not delete a bitmap that is still selected into a DC, so the earlier one is put
      // back before the DC and the bitmap go.
      if (p->previous)
        p->dc.SelectObject(p->previous);
      p->dc.DeleteDC();
    }
    p->bitmap.DeleteObject();
  }
}

// ----- Pictures -----------------------------------------------------------------------------------

void CGPSElevationControlButton::LoadPicture(UINT id)
{
  // Loading an id again does nothing, so a derived button may name pictures that are already
  // present.
  if (m_pictures.count(id))
    return;
  auto p = std::make_unique<Picture>();
  // Without a window the handle is null and GetDC gives the DC of the whole screen. The release
  // below has to use the same handle.
  HDC screen = ::GetDC(GetSafeHwnd());
  p->dc.CreateCompatibleDC(CDC::FromHandle(screen));
  if (p->bitmap.LoadBitmap(id)) {
    BITMAP bm{};
    p->bitmap.GetBitmap(&bm);
    p->size = CSize(bm.bmWidth, bm.bmHeight);
    p->previous = p->dc.SelectObject(&p->bitmap);
  }
  ::ReleaseDC(GetSafeHwnd(), screen);
  // Stored even when the bitmap was not found: the id is then not tried again, and HasPicture
  // answers false for it.
  m_pictures.emplace(id, std::move(p));
}

bool CGPSElevationControlButton::HasPicture(UINT id) const
{
  auto it = m_pictures.find(id);
  return it != m_pictures.end() && it->second->previous;
}

CSize CGPSElevationControlButton::PictureSizeOf(UINT id) const
{
  // A missing picture measures 0 by 0, so layouts that add its width simply do not move.
  return HasPicture(id) ? m_pictures.at(id)->size : CSize(0, 0);
}

void CGPSElevationControlButton::DrawPictureAt(CDC& dc, UINT id, int x, int y, COLORREF key)
{
  const CSize size = PictureSizeOf(id);
  DrawPictureStretched(dc, id, x, y, size.cx, size.cy, key);
}

void CGPSElevationControlButton::DrawPictureStretched(CDC& dc, UINT id, int x, int y, int w, int h,
                                                      COLORREF key)
{
  // DrawPictureAt passes a size of 0 for a missing picture and ends here as well.
  if (!HasPicture(id) || w <= 0 || h <= 0)
    return;
  const Picture& p = *m_pictures.at(id);
  _transparentblt(dc.GetSafeHdc(), x, y, w, h, p.dc.GetSafeHdc(), 0, 0, p.size.cx, p.size.cy, key);
}

void CGPSElevationControlButton::DrawPictureBottom(CDC& dc, UINT id, int x, int y, int rows, COLORREF key)
{
  if (!HasPicture(id) || rows <= 0)
    return;
  const Picture& p = *m_pictures.at(id);
  // Never more rows than the picture has. Example: 10 rows of a picture 40 high are read from
  // source row 30 down and drawn with their top at y.
  const int h = std::min(rows, static_cast<int>(p.size.cy));
  _transparentblt(dc.GetSafeHdc(), x, y, p.size.cx, h, p.dc.GetSafeHdc(), 0, p.size.cy - h, p.size.cx, h,
                  key);
}

// ----- Setters ------------------------------------------------------------------------------------

namespace {

// Stores under the button's lock.
template <class Store> void Locked(CCriticalSection& lock, Store store)
{
  // The store must return normally, because Unlock runs only after it; keep it to plain
  // assignments.
  lock.Lock();
  store();
  lock.Unlock();
}

} // namespace

// Both values go in under one lock, so a render cannot pair a new set cut with an old cut. No
// render is requested; the values appear with the next one.
void CGPSElevationControlButton::UpdateSetCut(double setCut, double cut)
{
  Locked(m_stateLock, [&] {
    m_gps.setCut = setCut;
    m_gps.cut = cut;
  });
}

void CGPSElevationControlButton::UpdateNEZ(const geo_nee& nez)
{
  // Setting all three coordinates has a wider effect: the wide layout shows them in place of the
  // cut, and the cut and design area no longer raise the normal-case warning.
  Locked(m_stateLock, [&] { m_gps.nez = nez; });
}

void CGPSElevationControlButton::UpdatePositionDataValid(bool valid)
{
  Locked(m_stateLock, [&] { m_gps.positionDataValid = valid; });
}

void CGPSElevationControlButton::UpdateHasEbriskInLine(bool inLine)
{
  Locked(m_stateLock, [&] { m_gps.ebriskInLine = inLine; });
}

void CGPSElevationControlButton::UpdateHasMastless(bool hasMastless, bool mastlessSet)
{
  // At most one of the two flags ends up true, and without a mastless receiver both are cleared.
  // The icon itself changes only at the next Update.
  Locked(m_stateLock, [&] {
    m_gps.mastless = hasMastless && mastlessSet;
    m_gps.mastlessNotSet = hasMastless && !mastlessSet;
  });
}

void CGPSElevationControlButton::UpdateLowPrecisions(bool low)
{
  // Low precision can change the face colour, so a render is requested at once, even when the
  // value is the same as before.
  Locked(m_stateLock, [&] { m_gps.lowPrecisions = low; });
  RequestRender();
}

void CGPSElevationControlButton::UpdateConfiguringGPS(bool configuring)
{
  Locked(m_stateLock, [&] { m_gps.configuringGPS = configuring; });
  RequestRender();
}

void CGPSElevationControlButton::UpdatePosFix(unsigned short fix, bool acceptable)
{
  bool changed = false;
  Locked(m_stateLock, [&] {
    // Compared before the new code is stored and within the same lock. Only a changed fix code
    // requests a render; a change of `acceptable` alone is stored and takes effect with the next
    // render.
    changed = m_gps.positionFix != fix;
    m_gps.positionFix = fix;
    m_gps.positionAcceptable = acceptable;
  });
  if (changed)
    RequestRender();
}

void CGPSElevationControlButton::UpdateLinkCorrectionAge(int age)
{
  // Used at the next render for the radio icon's blinking and cross and for the choice between the
  // two waiting texts.
  Locked(m_stateLock, [&] { m_gps.linkCorrectionAge = age; });
}

void CGPSElevationControlButton::UpdateRazorivReady(bool ready)
{
  Locked(m_stateLock, [&] { m_gps.razorivReady = ready; });
}

void CGPSElevationControlButton::UpdateRazorivBodyReady(bool ready)
{
  Locked(m_stateLock, [&] { m_gps.razorivBodyReady = ready; });
}

void CGPSElevationControlButton::UpdateWithinLocalizationLimits(bool within)
{
  Locked(m_stateLock, [&] { m_gps.withinLocalizationLimits = within; });
}

void CGPSElevationControlButton::UpdateImplementAttitude(double azimuth, double inclination, double third,
                                                         double fourth)
{
  // Stored together, so that a copy does not mix angles of two reports.
  Locked(m_stateLock, [&] {
    m_gps.inclination = inclination;
    m_gps.thirdAttitude = third;
    m_gps.azimuth = azimuth;
    m_gps.fourthAttitude = fourth;
  });
}

void CGPSElevationControlButton::UpdateHaulCount(int count)
{
  // GPS_NO_HAUL_COUNT stands for "no count"; 0 is a real count.
  Locked(m_stateLock, [&] { m_gps.haulCount = count; });
}

void CGPSElevationControlButton::UpdateInitialisedState(bool initialised)
{
  Locked(m_stateLock, [&] { m_gps.initialised = initialised; });
  RequestRender();
}

void CGPSElevationControlButton::UpdateHeadingValid(bool valid)
{
  Locked(m_stateLock, [&] { m_gps.headingValid = valid; });
  RequestRender();
}

void CGPSElevationControlButton::SetReceiverIcon(UINT id)
{
  // The next render copies the id and draws from that copy, so a change during a render does not
  // mix two icons.
  Locked(m_stateLock, [&] { m_receiverIcon = id; });
}

UINT CGPSElevationControlButton::ReceiverIcon() const
{
  m_stateLock.Lock();
  const UINT id = m_receiverIcon;
  m_stateLock.Unlock();
  return id;
}

void CGPSElevationControlButton::Update()
{
  m_stateLock.Lock();
  // The three flags are read under one lock, so the choice rests on a combination that was really
  // stored.
  const UINT icon =
      SelectGPSReceiverIcon(m_largePictures, m_gps.mastlessNotSet, m_gps.mastless, m_gps.ebriskInLine);
  m_stateLock.Unlock();
  SetReceiverIcon(icon);
  RequestRender();
}

void CGPSElevationControlButton::NormalButtonColor(unsigned char& red, unsigned char& green,
                                                   unsigned char& blue)
{
  // Overrides supply another normal colour here; it is used only when no fault, precision or
  // limits case applies.
  SplitColour(GPS_GREEN, red, green, blue);
}

void CGPSElevationControlButton::SplitColour(COLORREF colour, unsigned char& red, unsigned char& green,
                                             unsigned char& blue)
{
  red = GetRValue(colour);
  green = GetGValue(colour);
  blue = GetBValue(colour);
}

GPSButtonState CGPSElevationControlButton::GPSState() const
{
  // Both halves are copied under the same lock, so they belong to one moment; the merge afterwards
  // needs no lock.
  m_stateLock.Lock();
  const SensorButtonState base = m_state;
  const GPSButtonState own = m_gps;
  m_stateLock.Unlock();
  // The cut is not hidden here for a position that is not accepted, and the transformation answers
  // are not asked for; both happen only in RenderButton.
  GPSButtonState s = RenderState(base, own);
  s.large = IsLarge();
  s.wide = IsWide();
  return s;
}

GPSButtonState CGPSElevationControlButton::RenderState(const SensorButtonState& base,
                                                       const GPSButtonState& own) const
{
  // Starts from the button's own part and overwrites the shared fields from the sensor button. A
  // new shared field needs a line here, or it keeps the value it has in m_gps.
  GPSButtonState s = own;
  s.comms = base.comms;
  s.displayAuto = base.displayAuto;
  s.autoOn = base.autoOn;
  s.autoBad = base.autoBad;
  s.withinDesignArea = base.withinDesignArea;
  s.withinAvoidanceArea = base.avoidance;
  s.dogboneCalibrated = base.dogboneCalibrated;
  s.secondarySensorsOnline = base.secondarySensorsOnline;
  s.controllerConnected = base.controllerConnected;
  s.komatsuConnected = base.komatsuExcavatorConnected;
  s.liebherrConnected = base.liebherrConnected;
  s.slopeOffset = base.slopeOffset;
  s.siteClientActive = base.siteClientActive;
  s.siteClientConnected = base.siteClientConnected;
  s.siteClientMail = base.siteClientMail;
  s.relativePositionValid = base.relativePositionValid;
  s.large = base.large;
  s.wide = base.wide;
  // Only key 0 is passed on; when it is missing the value counts as unset rather than 0.
  auto custom = base.customFloatValues.find(0);
  s.customValue0 = custom != base.customFloatValues.end() ? custom->second : GEO_UNSET;
  return s;
}

// ----- Rendering ----------------------------------------------------------------------------------

void CGPSElevationControlButton::RenderButton()
{
  // Declared outside the callbacks because they share them: the first fills `own` and the icon,
  // the second builds `s` from `own`, the third draws `s`. The code relies on that order.
  GPSButtonState own;
  UINT receiverIcon = 0;
  GPSButtonState s;
  RenderCycle(
      [&] {
        own = m_gps;
        receiverIcon = m_receiverIcon;
      },
      [&](const SensorButtonState& base, DWORD now) {
        // The cut is hidden before anything is decided, so colour, warning text and values agree
        // on whether there is one.
        s = GPSRenderCopy(Kind(), RenderState(base, own));
        s.transformation = AskTransformation(m_transformation);
        unsigned char r = 0;
        unsigned char g = 0;
        unsigned char b = 0;
        // Virtual, so a derived button can bring its own normal colour into the decision.
        NormalButtonColor(r, g, b);
        const GPSFaceDecision face = DecideGPSFace(Kind(), s, RGB(r, g, b));
        // Has to follow the face decision and precede the drawing: the turn of the text and the
        // visibility of the cut both read m_warning.
        ApplyGPSWarning(face, now, m_warning.on, m_warning.start);
        m_renderColour = face.colour;
        return face.colour;
      },
      [&](CDC& dc, const SensorButtonState& base, DWORD now) {
        m_renderIcon = receiverIcon;
        m_drawnValues.clear();
        // The face goes first, since it would otherwise paint over the badge and the picture.
        DrawFace(dc, s, m_renderColour);
        DrawBadge(dc, s, base);
        // The warning text in turn with the picture; a small button never shows it.
        const bool textTurn = m_warning.ShowsText(now);
        // Worked out in every render that draws, even when the text is not shown this time.
        m_lastWarningID = GPSWarningTextID(Kind(), s);
        m_lastShowedWarning = textTurn && s.large;
        // In its turn the text replaces icons and values completely, so m_drawnValues stays empty
        // for that render unless DrawWarning adds to it.
        if (m_lastShowedWarning) {
          DrawWarning(dc, PemvisString(m_lastWarningID), s);
          return;
        }
        DrawNormalPicture(dc, s, base, now);
      });
}

void CGPSElevationControlButton::DrawBadge(CDC& dc, const GPSButtonState& s, const SensorButtonState& base)
{
  if (s.large || s.wide)
    DrawAutoBadge(dc, SensorAutoBadgeFor(base, true));
}

void CGPSElevationControlButton::DrawWarning(CDC& dc, const CString& text, const GPSButtonState& s)
{
  // The left margin of 15 and the 2 pixels kept free at right and bottom turn a 200 by 60 button
  // into a box from 15 to 198 across and 0 to 58 down. The wide form centres one line; the other
  // wraps words from the top left.
  CRect box(15, 0, Rect().Width() - 2, Rect().Height() - 2);
  const UINT format =
      s.wide ? DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP : DT_LEFT | DT_TOP | DT_WORDBREAK;
  dc.DrawText(text, &box, format);
}

void CGPSElevationControlButton::DrawNormalPicture(CDC& dc, const GPSButtonState& s,
                                                   const SensorButtonState& base, DWORD now)
{
  if (s.siteClientActive && s.large)
    DrawSiteIcon(dc, base);
  // The return value is the x where the values begin, so the icons have to be drawn before them.
  const int x = DrawReceiverAndRadio(dc, s, now, true, true);
  if (s.large)
    DrawValues(dc, s, x);
}

int CGPSElevationControlButton::DrawReceiverAndRadio(CDC& dc, const GPSButtonState& s, DWORD now,
                                                     bool relativeOverlay, bool radio)
{
  const int h = Rect().Height();
  const UINT icon = m_renderIcon;
  const CSize iconSize = PictureSizeOf(icon);
  // x walks to the right as pictures are placed. Example: a 30 pixel receiver and a 20 pixel radio
  // icon give 2, then 32, and return 57; without the radio the result is 37.
  int x = 2;
  const int iconY = (h - iconSize.cy) / 2;
  DrawPictureAt(dc, icon, x, iconY, kWhiteKey);
  // The cross is stretched to the receiver icon's size, so it fits whichever icon was chosen.
  if (!s.comms || (s.positionFix & GPSFIX_SATELLITES) == 0)
    DrawPictureStretched(dc, m_cross, x, iconY, iconSize.cx, iconSize.cy, kWhiteKey);
  if (relativeOverlay && !s.relativePositionValid)
    DrawPictureStretched(dc, IDB_GPS_NO_RELATIVE_POSITION, x, iconY, iconSize.cx, iconSize.cy, kWhiteKey);
  x += iconSize.cx;
  if (!radio)
    return x + 5;
  const CSize radioSize = PictureSizeOf(m_radioIcon);
  const int radioY = (h - radioSize.cy) / 2;
  // Moves m_blinkStart as well as deciding, so it is called once per render.
  const GPSRadioIcon decision = DecideGPSRadioIcon(s.comms, s.linkCorrectionAge, now, m_blinkStart);
  if (decision.draw)
    DrawPictureAt(dc, m_radioIcon, x, radioY, kWhiteKey);
  if (decision.cross)
    DrawPictureStretched(dc, m_cross, x, radioY, radioSize.cx, radioSize.cy, kWhiteKey);
  // The radio icon's width counts even while blinking hides it; otherwise the values would jump
  // sideways.
  return x + radioSize.cx + 5;
}

void CGPSElevationControlButton::DrawSiteColumn(CDC& dc, const SensorButtonState& base, int column)
{
  const SensorSiteIcon icon = SensorSiteIconFor(base);
  if (icon == SensorSiteIcon::None)
    return;
  const int w = Rect().Width();
  const int h = Rect().Height();
  const UINT id =
      icon == SensorSiteIcon::Connected ? IDB_SENSOR_SITE_CONNECTED : IDB_SENSOR_SITE_DISCONNECTED;
  const CSize size = PictureSize(id);
  // Centred in a column at the right edge. Example: width 200, column 40, icon 24 gives 160 + 8 =
  // 168. The mail icon is centred in the same way, with its top at half height.
  DrawPicture(dc, id, w - column + (column - size.cx) / 2, 0);
  if (base.siteClientMail) {
    const CSize mail = PictureSize(IDB_SENSOR_SITE_MAIL);
    DrawPicture(dc, IDB_SENSOR_SITE_MAIL, w - column + (column - mail.cx) / 2, h / 2);
  }
}

void CGPSElevationControlButton::DrawFamilyPicture(CDC& dc, const GPSButtonState& s,
                                                   const SensorButtonState& base, DWORD now, int column,
                                                   bool radio)
{
  if (s.siteClientActive && s.large)
    DrawSiteColumn(dc, base, column);
  // `radio` false also drops the relative-position overlay, not just the radio icon.
  const int x = DrawReceiverAndRadio(dc, s, now, radio, radio);
  if (s.large)
    DrawValues(dc, s, x);
}

int CGPSElevationControlButton::ArrowWidth() const
{
  // Measured on the up arrow for both directions, so the text beside it keeps its place when the
  // cut changes sign.
  return PictureSizeOf(m_upArrow).cx;
}

void CGPSElevationControlButton::DrawArrow(CDC& dc, double cut, int x, int y)
{
  // A cut of exactly 0 gets the up arrow.
  DrawPictureAt(dc, cut >= 0 ? m_upArrow : m_downArrow, x, y, V21_TRANSPARENT_COLOR);
}

void CGPSElevationControlButton::DrawValue(CDC& dc, const CString& text, int left, int top, int right,
                                           int bottom)
{
  // Empty means that a rule hid the value: it is neither drawn nor recorded in m_drawnValues,
  // which lists the texts in drawing order.
  if (text.IsEmpty())
    return;
  m_drawnValues.push_back(text);
  CRect box(left, top, right, bottom);
  dc.DrawText(text, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

void CGPSElevationControlButton::DrawCoordinates(CDC& dc, const GPSButtonState& s, int x)
{
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  const int w = Rect().Width();
  const int h = Rect().Height();
  CString north;
  CString east;
  CString elevation;
  units.FormatXOrdinate(s.nez, north, 1, 1);
  units.FormatYOrdinate(s.nez, east, 1, 1);
  units.FormatZOrdinate(s.nez, elevation, 1, 1);
  DrawValue(dc, north, x, 0, w, h / 2);
  DrawValue(dc, east, x, h / 2, w, h);
  // Shares the upper half with north, starting 20 pixels right of the middle of the space left.
  // Example: x 60 and width 300 give 60 + 120 + 20 = 200. East has the lower half to itself.
  DrawValue(dc, elevation, x + (w - x) / 2 + 20, 0, w, h / 2);
}

void CGPSElevationControlButton::DrawWideValues(CDC& dc, const GPSButtonState& s, int x, const CString& first,
                                                const CString& cut, bool arrow)
{
  const int w = Rect().Width();
  const int h = Rect().Height();
  CFont* old = dc.SelectObject(&m_largeFont);
  // The coordinates take the whole value area: neither the first text nor the cut is drawn then.
  if (s.AllNEZSet()) {
    DrawCoordinates(dc, s, x);
  } else {
    DrawValue(dc, first, x, 0, w, h);
    // Starts again from the middle of the button, wherever the first text ends: a width of 300
    // puts the arrow at 170.
    x = w / 2 + 20;
    if (arrow)
      DrawArrow(dc, s.cut, x, 0);
    // Added whether or not the arrow was drawn, so the cut stays in place.
    x += ArrowWidth();
    DrawValue(dc, cut, x, 0, w, h);
  }
  dc.SelectObject(old);
}

void CGPSElevationControlButton::DrawNarrowValues(CDC& dc, const GPSButtonState& s, int x, const CString& cut,
                                                  bool arrow, bool slope)
{
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  const int w = Rect().Width();
  const int h = Rect().Height();
  CFont* old = dc.SelectObject(&m_statusFont);
  // The set cut takes the upper half; arrow and cut share the lower one.
  DrawValue(dc, GPSSetCutText(units, s.setCut), x, 0, w, h / 2);
  if (arrow)
    DrawArrow(dc, s.cut, x, h / 2);
  x += ArrowWidth();
  DrawValue(dc, cut, x, h / 2, w, h);
  if (slope) {
    // `old` still holds the font from before the first selection, so the single restore at the end
    // undoes both.
    dc.SelectObject(&m_smallFont);
    // The slope takes the last 66 pixels of the upper half, beside the set cut.
    DrawValue(dc, GPSSlopeText(units, s.slopeOffset), w - 66, 0, w, h / 2);
  }
  dc.SelectObject(old);
}

void CGPSElevationControlButton::DrawSetCutValues(CDC& dc, const GPSButtonState& s, int x, bool wideArrow,
                                                  bool narrowArrow, bool slope)
{
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  // Uses the flag that this render has just set, the same one DrawValues reads for the arrow.
  const CString cut = GPSCutText(Kind(), units, s, m_warning.on);
  if (s.wide)
    DrawWideValues(dc, s, x, GPSSetCutText(units, s.setCut), cut, wideArrow);
  else
    DrawNarrowValues(dc, s, x, cut, narrowArrow, slope);
}

void CGPSElevationControlButton::DrawValues(CDC& dc, const GPSButtonState& s, int x)
{
  const bool warning = m_warning.on;
  const bool razoriv = s.razorivReady && s.razorivBodyReady;
  // In the wide layout a warning removes the arrow; the narrow one keeps it under low precision.
  // Example: an amber face with a valid cut and both razoriv flags set shows the cut in either
  // layout, but the arrow only in the narrow one.
  DrawSetCutValues(dc, s, x, s.CutValid() && !warning && razoriv,
                   s.CutValid() && (!warning || s.lowPrecisions) && razoriv, true);
}

// CGPSElevationControlButton: the status tile of a GNSS elevation source. A receiver driver
// pushes receiver and machine status into it from its own threads; each render turns that into
// one picture: a face colour, the receiver icon with its overlays, the radio-link icon showing
// the correction age, the set cut and the cut/fill with an up or down arrow (or the grid
// coordinates), the slope offset, the site-client icons and the AUTO badge, and, while something
// is wrong, a warning text in turn with the picture.
//
// The decisions (colour, warning, texts, icons) are the functions of GPSButtonState.h, made from a
// copy of the state taken under the base's lock; the drawing follows them. The GNSS family
// (GPSButtonFamily.h) shares this class's state, setters and render frame.
#pragma once

#include "pemvis/GPSButtonState.h"
#include "pemvis/SensorButton.h"

#include <map>
#include <memory>
#include <vector>

class CRedUruvoformation;

class CGPSElevationControlButton : public CSensorButton {
public:
  // `transformation` (not owned, may be null) is asked for its localization, geoid and projection
  // state at every render.
  CGPSElevationControlButton(CRedUruvoformation* transformation, CWnd* parent, UINT id);
  ~CGPSElevationControlButton() override;

  // Chooses the receiver icon from the stored flags, then requests a render.
  void Update() override;
  bool IsElevation() override { return true; }
  bool IsSlope() override { return false; }
  // The face colour of the state without warnings.
  virtual void NormalButtonColor(unsigned char& red, unsigned char& green, unsigned char& blue);

  // Setters for the driver's threads; each stores under the state lock. Those marked "posts"
  // request a render themselves; the others wait for the driver's next Update.
  void UpdateSetCut(double setCut, double cut);
  void UpdateNEZ(const geo_nee& nez);
  void UpdatePositionDataValid(bool valid);
  void UpdateHasEbriskInLine(bool inLine);
  void UpdateHasMastless(bool hasMastless, bool mastlessSet);
  void UpdateLowPrecisions(bool low);          // posts
  void UpdateConfiguringGPS(bool configuring); // posts
  // Posts only when the fix code changes; the acceptable flag is stored either way.
  void UpdatePosFix(unsigned short fix, bool acceptable);
  void UpdateLinkCorrectionAge(int age);
  void UpdateRazorivReady(bool ready);
  void UpdateRazorivBodyReady(bool ready);
  void UpdateWithinLocalizationLimits(bool within);
  void UpdateImplementAttitude(double azimuth, double inclination, double third, double fourth);
  void UpdateHaulCount(int count);
  void UpdateInitialisedState(bool initialised); // posts
  void UpdateHeadingValid(bool valid);           // posts

  // A copy of the GNSS state with the base's flags, as a render would take it (without the
  // transformation's answers).
  GPSButtonState GPSState() const;
  // The receiver icon the last Update chose.
  UINT ReceiverIcon() const;
  // The warning text id and whether it showed, as the last render decided (window's thread).
  UINT LastWarningTextID() const { return m_lastWarningID; }
  bool LastRenderShowedWarning() const { return m_lastShowedWarning; }
  // The value texts the last render drew, in drawing order (window's thread).
  const std::vector<CString>& LastValueTexts() const { return m_drawnValues; }

protected:
  // Which decision tables the render uses.
  virtual GPSButtonKind Kind() const { return GPSButtonKind::Elevation; }
  void RenderButton() override;

  // Steps of the render that members draw otherwise. `s` is the render's copy; `now` its tick.
  virtual void DrawFace(CDC&, const GPSButtonState&, COLORREF) {}
  virtual void DrawBadge(CDC& dc, const GPSButtonState& s, const SensorButtonState& base);
  virtual void DrawWarning(CDC& dc, const CString& text, const GPSButtonState& s);
  virtual void DrawNormalPicture(CDC& dc, const GPSButtonState& s, const SensorButtonState& base, DWORD now);
  virtual void DrawValues(CDC& dc, const GPSButtonState& s, int x);

  // The left part of the picture: receiver icon and its overlays, and with `radio` the radio
  // icon; returns x after them.
  int DrawReceiverAndRadio(CDC& dc, const GPSButtonState& s, DWORD now, bool relativeOverlay, bool radio);
  // The site-client icons in a column of width `column` at the right edge (family members).
  void DrawSiteColumn(CDC& dc, const SensorButtonState& base, int column);
  // A family member's picture: the site column, the receiver icon and, with `radio`, the
  // no-relative-position overlay and the radio icon, then the values on a large button.
  void DrawFamilyPicture(CDC& dc, const GPSButtonState& s, const SensorButtonState& base, DWORD now,
                         int column, bool radio);
  // The up (cut >= 0) or down arrow at (x, y) in its own size.
  void DrawArrow(CDC& dc, double cut, int x, int y);
  int ArrowWidth() const;
  // Text drawn as one line, left-aligned and vertically centred, without clipping.
  void DrawValue(CDC& dc, const CString& text, int left, int top, int right, int bottom);
  // The three grid coordinate texts of a wide button.
  void DrawCoordinates(CDC& dc, const GPSButtonState& s, int x);
  // The wide layout in the large font: the coordinates when all three are set, else `first` (the
  // set cut or the haul text), then from the middle the arrow (with `arrow`) and `cut`.
  void DrawWideValues(CDC& dc, const GPSButtonState& s, int x, const CString& first, const CString& cut,
                      bool arrow);
  // The narrow layout in the status font: the set cut over the arrow (with `arrow`) and the cut,
  // and with `slope` the slope offset at the top right in the small font.
  void DrawNarrowValues(CDC& dc, const GPSButtonState& s, int x, const CString& cut, bool arrow, bool slope);
  // The set cut and the cut of the kind's rules in the wide or narrow layout, the arrow where
  // `wideArrow` or `narrowArrow` allows it.
  void DrawSetCutValues(CDC& dc, const GPSButtonState& s, int x, bool wideArrow, bool narrowArrow,
                        bool slope);

  // Pictures, each loaded once along the resource chain into a context of its own; an id found
  // nowhere draws nothing and measures (0, 0).
  void LoadPicture(UINT id);
  CSize PictureSizeOf(UINT id) const;
  bool HasPicture(UINT id) const;
  // Copies the picture at its own size, or stretched to w x h, leaving out `key`.
  void DrawPictureAt(CDC& dc, UINT id, int x, int y, COLORREF key);
  void DrawPictureStretched(CDC& dc, UINT id, int x, int y, int w, int h, COLORREF key);
  // The lowest `rows` rows of the picture at (x, y).
  void DrawPictureBottom(CDC& dc, UINT id, int x, int y, int rows, COLORREF key);

  // Chooses the current receiver icon (under the state lock) and records it.
  void SetReceiverIcon(UINT id);
  static void SplitColour(COLORREF colour, unsigned char& red, unsigned char& green, unsigned char& blue);

  // Own state, under m_stateLock (the base's flags live in m_state).
  GPSButtonState m_gps;
  UINT m_receiverIcon = 0; // under m_stateLock

  // The size of the pictures, chosen by the large flag at construction (SetSize does not reload
  // them).
  const bool m_largePictures;
  UINT m_renderIcon = 0; // the receiver icon of the running render (window's thread)
  UINT m_upArrow;
  UINT m_downArrow;
  UINT m_radioIcon;
  UINT m_cross;

private:
  struct Picture;
  GPSButtonState RenderState(const SensorButtonState& base, const GPSButtonState& own) const;

  CRedUruvoformation* m_transformation;
  std::map<UINT, std::unique_ptr<Picture>> m_pictures;
  DWORD m_blinkStart = 0; // window's thread
  UINT m_lastWarningID = 0;
  bool m_lastShowedWarning = false;
  COLORREF m_renderColour = 0;
  std::vector<CString> m_drawnValues;
};

// CSensorButton: the status tile of one sensor on the guidance screen, and CNoSensorButton, the
// tile of a place without a sensor.
//
// A sensor pushes its state into its button from its own threads: every setter stores under the
// button's state lock and, where it changes what the face shows, posts WM_SENSORBUTTON_UPDATE to
// the button's window. The window's thread then runs the subclass's RenderButton, which follows
// the render cycle of RenderCycle: at most one face redraw per 150 ms (a request that falls inside
// the window is drawn at the window's end, never lost), drawing from a copy of the state taken
// under the lock. The base keeps the pictures (AUTO, blank and auto-bad badges, site icons) and
// fonts the subclasses share, each made once at construction.
//
// What a subclass decides (face colour, warning, texts, pictures) is best kept a plain function
// of the SensorButtonState copy, so that it can be checked without a window.
#pragma once

#include "pemrin/BitmapButton.h"
#include "pemrin/SensorMountPoint.h"

#include <atomic>
#include <functional>
#include <map>

// The render request a setter posts to the button's window (both parameters 0).
constexpr UINT WM_SENSORBUTTON_UPDATE = 0x82B2;

// State colours of the sensor buttons' faces.
constexpr COLORREF SENSOR_COLOR_FAULT = RGB(255, 0, 0);       // no communication, part missing
constexpr COLORREF SENSOR_COLOR_OK = RGB(153, 255, 0);        // working normally
constexpr COLORREF SENSOR_COLOR_LOW_PRECISION = RGB(255, 200, 0);
constexpr COLORREF SENSOR_COLOR_OUTSIDE_LIMITS = RGB(255, 128, 0);

// Bitmap ids of the shared pictures (looked up along the application's resource chain).
constexpr UINT IDB_SENSOR_AUTO = 19503;       // 41 x 17, black pill with a yellow AUTO
constexpr UINT IDB_SENSOR_AUTO_BLANK = 19523; // the same pill without the word
constexpr UINT IDB_SENSOR_AUTO_BAD = 19537;
constexpr UINT IDB_SENSOR_SITE_MAIL = 19520;
constexpr UINT IDB_SENSOR_SITE_DISCONNECTED = 19521;
constexpr UINT IDB_SENSOR_SITE_CONNECTED = 19522;

// The throttle of the render cycle: at most one face redraw per this many milliseconds.
constexpr DWORD SENSOR_RENDER_INTERVAL = 150;

// Every member of a sensor button's state that a render may read, copied under the state lock.
struct SensorButtonState {
  bool active = false;
  bool simulator = false;
  bool comms = false;
  bool large = false;
  bool wide = false;
  bool withinDesignArea = false;
  bool mode2D = false;
  bool displayAuto = false;
  bool autoOn = false;
  bool autoBad = false;
  bool avoidance = false;
  bool dogboneCalibrated = true;
  bool secondarySensorsOnline = true;
  bool controllerConnected = true;
  bool komatsuExcavatorConnected = true;
  bool liebherrConnected = true;
  double slopeOffset = 0.0;
  bool relativePositionValid = true;
  bool siteClientActive = false;
  bool siteClientConnected = false;
  bool siteClientMail = false;
  bool yalbrin = false;
  std::map<UINT, double> customFloatValues;
};

// The warning text's turns with the content, kept by each render on the window's thread: about
// 2 s of text, then about 2 s of content, for as long as the warning condition lasts.
struct SensorWarning {
  bool on = false;
  DWORD start = 0; // tick count at which the current text turn began

  // Step 5: a render found the condition (or not). A new condition starts a text turn at `now`.
  void Note(bool condition, DWORD now);
  // Step 6: whether the face shows the warning text at `now`. A content render more than
  // 4000 ms after the turn began starts the next text turn at `now`.
  bool ShowsText(DWORD now);
};

// Which automatic-control badge a button shows (none when the display-auto flag is clear).
enum class SensorAutoBadge { None, AutoBad, Auto, Blank };
// `testAutoBad`: the buttons that show the auto-bad badge (GNSS elevation, Hobrisk, slope).
SensorAutoBadge SensorAutoBadgeFor(const SensorButtonState& state, bool testAutoBad);

// Which site icon a button shows: none unless the site client is active.
enum class SensorSiteIcon { None, Connected, Disconnected };
SensorSiteIcon SensorSiteIconFor(const SensorButtonState& state);

// Whether a render at `now` after the last one at `last` falls inside the throttle window (only
// when last < now < last + 150, in unsigned 32-bit arithmetic, so after a wrap it never does).
bool SensorRenderThrottled(DWORD last, DWORD now);

class CSensorButton : public VU21BitmapButton {
public:
  // Makes the button over the parent's dialog item `id` (the item is hidden); without such an
  // item no window is made, and setters only store.
  CSensorButton(CWnd* parent, UINT id);
  ~CSensorButton() override;
  CSensorButton(const CSensorButton&) = delete;
  CSensorButton& operator=(const CSensorButton&) = delete;

  // Moves the button onto the rebuilt dialog's item `id` (allow-lock on); state, flags and
  // drawing resources stay.
  virtual void ReCreate(CWnd* parent, UINT id);
  // Requests a render.
  virtual void Update();
  virtual void SetActive(bool active);
  virtual bool Active();
  virtual void UpdateSimulator(bool simulator);
  virtual void UpdateCommsStatus(bool comms);
  virtual void SetWithinDesignArea(bool within);
  virtual void UpdateWithinAvoidanceArea(bool within);
  virtual void UpdateDogboneCalibrated(bool calibrated);
  virtual void UpdateSecondarySensorsOnline(bool online);
  virtual void UpdateControllerConnected(bool connected);
  virtual void UpdateKomatsuExcavatorConnected(bool connected);
  virtual void UpdateLiebherrConnected(bool connected);
  virtual void UpdateSlopeOffset(double offset);
  // Large flag := !small; no render, the wide flag is not recomputed.
  virtual void SetSize(bool small);
  virtual bool IsElevation() = 0;
  virtual bool IsSlope() = 0;
  virtual void Set2DMode(bool mode2D);
  virtual bool Is2DMode();
  virtual void UpdateSiteClientActive(bool active);
  virtual void UpdateSiteClientConnected(bool connected);
  virtual void UpdateSiteClientMail(bool mail);
  // Posts a render only when the value changes.
  virtual void UpdateRelativePositionValid(bool valid);

  // Whether the automatic-control badge shows; never posts a render.
  void UpdateDisplayAuto(bool display);
  // Post a render only when the value changes.
  void UpdateAuto(bool on);
  void UpdateAutoBad(bool bad);
  void UpdateCustomFloatValue(UINT key, double value);
  void SetIsYalbrin(bool yalbrin);

  bool IsLarge() const { return m_large.load(); }
  bool IsWide() const { return m_wide.load(); }
  bool IsRendering() const { return m_rendering.load(); }
  // A copy of the whole state, taken under the state lock.
  SensorButtonState State() const;

  // The millisecond clock of the render cycle (GetTickCount unless a test gives another). Set it
  // before the button's first render.
  void SetTickSource(std::function<DWORD()> ticks);
  // Renders that drew the face (those the throttle let through).
  unsigned RenderCount() const { return m_renderCount.load(); }

  // Which sensor of the machine the button stands for and where it sits: the machine sets both
  // after the sensor made the button, and later finds the sensor behind a tapped button by them.
  // The identifier is "2DSensor", a slope sensor's name such as "ImplementCrossSlope", or the
  // mount-point name a position sensor was made for. Read and set on the user-interface thread.
  const CString& Identifier() const { return m_identifier; }
  void SetIdentifier(const CString& identifier) { m_identifier = identifier; }
  SensorMountPoint MountPoint() const { return m_mountPoint; }
  void SetMountPoint(SensorMountPoint mountPoint) { m_mountPoint = mountPoint; }

protected:
  // Posts WM_SENSORBUTTON_UPDATE; a request made while a render runs is posted when that render
  // ends (the running render may have copied the state before the change it announces).
  virtual void RequestRender();
  // The base invalidates the window; every sensor button overrides it with RenderCycle.
  virtual void RenderButton();

  // The render cycle. Step 1, the throttle: a render inside 150 ms of the last one is put off to
  // the window's end (one timer, never more). Step 2 sets the rendering flag. Step 3 copies the
  // state under the lock, with `copyMore` copying the subclass's own members under it too.
  // Step 4 selects the face bitmap and m_captionFont into a memory context; step 5 fills the
  // background and draws the face in the colour `faceColor` decides; step 6 is `content`;
  // step 7 invalidates the window and releases everything. `faceColor` and `content` get the
  // render's tick count and the state copy.
  using CopyHook = std::function<void()>;
  using ColorHook = std::function<COLORREF(const SensorButtonState&, DWORD now)>;
  using ContentHook = std::function<void(CDC& dc, const SensorButtonState&, DWORD now)>;
  void RenderCycle(const CopyHook& copyMore, const ColorHook& faceColor, const ContentHook& content);

  // The clock's tick count now.
  DWORD TickNow() const;
  // The render cycle's throttle: whether a render at `now` after the last at `last` is put off,
  // and the window's length (150 ms and SensorRenderThrottled unless a button has its own).
  virtual bool RenderThrottled(DWORD last, DWORD now) const { return SensorRenderThrottled(last, now); }
  virtual DWORD RenderInterval() const { return SENSOR_RENDER_INTERVAL; }

  // Step 6 helpers at the base's places: the badge at (W - w - 7, H - h - 7) and the site icon
  // at (W - w - 7, 0) (with the mail icon over it), each with its transparent colour.
  void DrawAutoBadge(CDC& dc, SensorAutoBadge badge);
  void DrawSiteIcon(CDC& dc, const SensorButtonState& state);
  // A picture's size; (0, 0) when it was found nowhere.
  CSize PictureSize(UINT bitmapId) const;
  // Copies a shared picture with its transparent colour; nothing when it was found nowhere.
  void DrawPicture(CDC& dc, UINT bitmapId, int x, int y);
  // The warning text in its rectangle (x from 15 to W - 2, full height), word-wrapped.
  void DrawWarningText(CDC& dc, const CString& text);

  // String ids of the Razoriv body sensor's status texts.
  UINT RazorivNotReadyID() const { return 19583; }
  UINT RazorivBodyNotReadyID() const { return 19583; }
  UINT RazorivNotConnectedID() const { return 19584; }
  UINT RazorivInitializingID() const { return 19582; }

  afx_msg LRESULT OnUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // Guards every state member; a critical section, so a holder may take it again.
  mutable CCriticalSection m_stateLock;
  SensorButtonState m_state;   // under m_stateLock
  SensorWarning m_warning;     // the window's thread only
  DWORD m_lastRenderTick = 0;  // the window's thread only

  CFont m_captionFont; // the caption font: the common button face at its largest size
  CFont m_largeFont;  // 40 pt, the common default face
  CFont m_smallFont;  // 14 pt, the common button face
  CFont m_statusFont; // the largest button size, the common default face

private:
  struct Picture;
  // Stores under the lock; posts a render when `post`.
  template <class Store> void StoreAndPost(Store store, bool post);
  void PostRender();
  void RememberWindow();
  void MakeResources();
  const Picture* FindPicture(UINT bitmapId) const;

  std::atomic<bool> m_rendering{false};
  std::atomic<bool> m_large{false};
  std::atomic<bool> m_wide{false};
  std::atomic<HWND> m_window{nullptr}; // where setters post; changes with ReCreate
  std::atomic<unsigned> m_renderCount{0};
  std::atomic<bool> m_requestedWhileRendering{false};
  bool m_deferred = false; // a put-off render waits on its timer (window's thread)
  std::function<DWORD()> m_ticks;
  Picture* m_pictures = nullptr; // six, made at construction
  CString m_identifier;                          // user-interface thread
  SensorMountPoint m_mountPoint = SMP_BODY_MIDDLE; // user-interface thread
};

// The tile of a place without a sensor: it keeps the red face with the blank caption that the
// base drew at construction.
class CNoSensorButton : public CSensorButton {
public:
  CNoSensorButton(CWnd* parent, UINT id) : CSensorButton(parent, id) {}
  bool IsElevation() override { return false; }
  bool IsSlope() override { return false; }
  // Only the default painting of the window.
  virtual LRESULT OnUpdate(WPARAM wParam, LPARAM lParam);

protected:
  DECLARE_MESSAGE_MAP()
};

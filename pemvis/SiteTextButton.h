// CSiteTextButton: a see-through text panel over a corner or edge of a machine's plan or guidance
// view. It writes a configurable list of guidance lines (label, colon, value in the user's units)
// one under the other; its face is the transparency key of the bitmap button, so only the text
// shows. Before each render the panel clears its navigation values and asks the virtual hook
// GetNavigationValuesFromMachine, which a machine view's panel overrides, for the current ones.
//
// Setters may be called from any thread; each stores under the panel's lock. Renders run on the
// window's thread after a posted WM_SITETEXT_UPDATE, at most one per 150 ms: a request inside
// that window is not lost but rendered when the window ends.
#pragma once

#include "pemrin/BitmapButton.h"
#include "pemvis/SiteTextItems.h"

#include <atomic>
#include <functional>
#include <vector>

// The private message that asks the panel to render.
constexpr UINT WM_SITETEXT_UPDATE = 0x82B3;

// The corner or edge the panel sits in: 0 top left, 2 top right, 3 bottom left, 5 bottom right;
// any other value is centred. Positions 3, 4 and 5 list their items in reverse.
using ButtonPosition = int;

class CSiteTextButton : public VU21BitmapButton {
public:
  CSiteTextButton(CWnd* parent, UINT id, COLORREF textColor, ButtonPosition position);
  ~CSiteTextButton() override;

  virtual void ReCreate(CWnd* parent, UINT id);
  // Asks for a render.
  virtual void Update();
  using VU21BitmapButton::Update;
  // The panel's drawing: the caption is not shown; the face, background and pen colours and the
  // text colour are resolved (-1: the defaults) and kept in the button.
  void Update(LPCWSTR text, COLORREF face, COLORREF background, COLORREF border, HFONT font,
              COLORREF textColor, BOOL redraw) override;

  // Replaces the item at `index`, or appends one when the index is past the end. A size of
  // SITETEXT_NONE stands for 150; the key colour RGB(128, 128, 0) for the panel's text colour;
  // an empty face for the common button face.
  void SetSiteTextItems(int index, SiteTextItemID id, int size, COLORREF colour, const CString& face);
  // Removes every item and makes the next render draw (an empty face).
  void SetDefaultSiteTextItems();

  void SetTrackingStatus(int status);
  void SetBatteryLowStatus(bool low);
  void SetTiltOverStatus(bool tiltOver);
  void SetSlaughterCount(int count);
  void SetEquipmentHeight(double height);
  void SetExtraVSurfOffset(double offset);
  void SetMaxRMSValues(double horizontal, double vertical);
  void DisplayTotalstationInformation(bool show);
  void DisplayLowPrecisionWarning(bool show);
  void DisplayLowQualityPositionWarning(bool show);
  void DisplayDaylightInformation(bool show);
  void DisplayBothCutFills(bool show);
  void SetUsepzGPS(bool use);
  void SetCustomMsg(const CString& message);
  void SetTextColor(COLORREF color);

  ButtonPosition GetPosition() const { return m_position; }
  // The extent and the text of the point-name or station line of the last render.
  CRect GetIDTextExtent(CString* text);
  CRect GetTopItemTextExtent();
  CRect GetBottomItemTextExtent();

  // One configured line.
  struct Item {
    SiteTextItemID id = 0;
    int size = 150;
    COLORREF colour = static_cast<COLORREF>(-1);
    CString face;
    int sizeClass = 2;
  };
  std::vector<Item> Items();

  // The tick count the throttle reads; tests set their own clock.
  void SetTickSource(std::function<DWORD()> tick);
  // Renders drawn (not dropped) so far.
  int RenderCount() const { return m_renders.load(); }

protected:
  virtual void RequestRender();
  virtual void RenderButton();
  // Fills the navigation values; called with the panel's lock held. The panel itself supplies
  // none.
  virtual void GetNavigationValuesFromMachine() {}

  // The text of one line, made under the lock.
  CString FormatSiteTextString(SiteTextItemID id);
  void ResetNavigationValues();
  // The layout-refresh flag that the next Update consumes: a hook that sees the panel's layout
  // change (a warning appearing, another text) raises it; both are called with m_lock held.
  void RequestLayoutRefresh() { m_redraw = true; }
  bool LayoutRefreshRequested() const { return m_redraw; }
  void AddOnTrackingMessage() {}

  afx_msg LRESULT OnUpdate(WPARAM, LPARAM);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

  // The values the hook fills, and the panel's flags and sensor states; under m_lock.
  SiteTextValues m_values;
  CCriticalSection m_lock;

private:
  void CreateFonts();
  void DeleteFonts();
  void Render(bool throttled);
  void DrawLines(CDC& dc, const std::vector<Item>& items, const SiteTextValues& values, HFONT font,
                 COLORREF textColor);

  ButtonPosition m_position;
  bool m_redraw = false;
  std::vector<Item> m_items;
  CString m_summary;
  CString m_idText;
  CRect m_idExtent;
  CRect m_topExtent;
  CRect m_bottomExtent;
  COLORREF m_textColor;
  std::atomic<bool> m_rendering{false};
  std::atomic<int> m_renders{0};
  DWORD m_lastRender = 0;
  bool m_deferred = false;
  std::function<DWORD()> m_tick;
  static constexpr int kSizeClasses[5] = {100, 125, 150, 200, 250};
  CFont m_textFonts[5];
  CFont m_arrowFonts[5];
};

// CSectionViewButton: the machine section view (as CSectionWnd draws it) on the face of a
// touch-screen bitmap button, with a scale bar, a fixed table of 30 text slots and child buttons
// composed over the picture. It draws on its own low-priority thread (CViewDrawingThread) into
// the button's face bitmap under the bitmap lock; unlike the window it draws the section of the
// previous update (copy first, then calculate).
//
// The multi-surface button (CMultiSectionViewButton) replaces CopySectionData, CalcSectionData
// and RenderSectionData.
#pragma once

#include "pemrin/BitmapButton.h"
#include "rigvane/views/SectionViewCore.h"
#include "rigvane/views/ViewDrawingThread.h"
#include "rigvane/views/ViewTexts.h"

#include "tessam/GeoDefs.h"

#include <array>
#include <vector>


// The number of text slots of a section view button.
constexpr int SECTION_BUTTON_TEXT_SLOTS = 30;

// The scale bar's label: the length of 100 pixels at `scale` pixels per metre in the current
// horizontal distance unit, 0 decimals above 10 m, 1 above 1 m, else 2.
CString SectionScaleBarText(double scale);

class CSectionViewButton : public VU21BitmapButton, public CSectionViewCore {
public:
  CSectionViewButton(CWnd* parent, UINT id, COLORREF colour);
  // The same on another clock and throttle period (tests).
  CSectionViewButton(CWnd* parent, UINT id, COLORREF colour, ViewClock clock, std::uint64_t periodMs);
  ~CSectionViewButton() override;

  void SetView(CMachine* machine, CGeoPoint& point, double unread, double heading, double scale,
               std::uint64_t flags);
  // The view point is the machine's primary point of interest moved `sideShift` metres across
  // its frame; a heading of 2e-308 takes the machine's drawing bearing.
  void SetView(CMachine* machine, double scale, double sideShift, double unread, double heading,
               std::uint64_t flags);
  void SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4);
  // Takes the first free slot (placed without vertical placement); -1 when all 30 are used.
  int SetText(CString* text, int x, int y, HFONT font, COLORREF colour, UINT format);
  CString GetText(int index);
  bool GetTextRect(int index, CRect& rect);
  void RemoveAllText();
  void LockUpdateText() { m_textLock.lock(); }
  void UnlockUpdateText() { m_textLock.unlock(); }
  void AddButton(VU21BitmapButton* button) override;
  void RemoveAllButtons() override;
  // Pixels divided by the requested scale.
  double PixelsToMeters(int pixels);
  // A scale that fits the height between the point and the surface into a quarter of the button.
  double CalcMaxViewOfSectionWnd(CGeoPoint& point);
  void ShowScaleBar(bool show) { m_showScaleBar = show; }
  // Stops the drawing thread and frees the drawing objects; the destructor calls it.
  virtual void Destroy();

  virtual void CopySectionData();
  virtual void CalcSectionData(geo_nee& left, geo_nee& right);
  virtual void RenderSectionData(CDC* dc);

  const CViewDrawingThread& DrawingThread() const { return m_thread; }
  // The face's size in pixels.
  int FaceWidth();
  int FaceHeight();
  COLORREF SectionBackground() const override { return m_viewBackground; }

protected:
  virtual void RenderView();
  void DrawFrame();

private:
  void MakePens(COLORREF colour);
  void DrawFace(CDC& dc, int width, int height);
  void DrawScaleBar(CDC& dc, double scale);
  void ComposeChildButtons(CDC& dc);

  COLORREF m_viewBackground;
  CPen m_complement1;
  CFont m_font;
  CFont m_scaleFont;
  std::atomic<bool> m_showScaleBar{false};
  std::recursive_mutex m_textLock;
  std::array<view_text, SECTION_BUTTON_TEXT_SLOTS> m_slots{};
  int m_textCount = 0;
  std::mutex m_childLock;
  std::vector<VU21BitmapButton*> m_children;
  CViewDrawingThread m_thread; // last: it starts at construction and stops first
};

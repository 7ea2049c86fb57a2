// The caller-placed texts of the machine views (section windows and buttons, the text window):
// the text record, its placement from an anchor and a DrawText format, and the drawing of a list
// of them in the complement of the view's background.
//
// A record points at the caller's CString and does not copy it: the caller keeps the string
// alive until the texts are removed, and a changed string shows at the next drawing.
#pragma once

#include "platform/mfc/Afx.h"

#include <mutex>
#include <vector>

class VU21BitmapButton;

struct view_text {
  CRect rect;               // window pixels
  CString* text = nullptr;  // the caller's string; a free slot while null
  HFONT font = nullptr;     // not owned
  COLORREF colour = 0;      // stored; texts are drawn in the complement of the background
  UINT format = 0;          // DrawText format, also used for placement
};

// The rectangle of a text anchored at (x, y): 100 pixels wide ending at x with DT_RIGHT, centred
// on x with DT_CENTER (x - 100 to x + 100), else starting at x. With `placeVertically`, 20 pixels
// high ending at y with DT_BOTTOM, from y - 20 to y + 20 with DT_VCENTER, else from y; without
// it always from y to y + 20.
CRect PlaceViewText(int x, int y, UINT format, bool placeVertically);

// Draws every record with a text, in order, each with its own font (the DC's current one when
// it has none) and `colour`, transparent background, in its rectangle with its format. The DC's
// font, text colour and background mode are restored.
void DrawViewTexts(CDC& dc, const view_text* texts, size_t count, COLORREF colour);
inline void DrawViewTexts(CDC& dc, const std::vector<view_text>& texts, COLORREF colour)
{
  DrawViewTexts(dc, texts.data(), texts.size(), colour);
}

// The growable text list of the section and text windows, under its own (re-entrant) lock, so
// that a caller can change several texts between two drawings.
class CViewTextList {
public:
  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }
  // Appends and returns the new index.
  int Append(const view_text& text);
  void Clear();
  // A copy of record `index`; false out of range.
  bool Get(int index, view_text& out);
  // DrawViewTexts of every record, under the lock.
  void Draw(CDC& dc, COLORREF colour);

private:
  std::recursive_mutex m_lock;
  std::vector<view_text> m_texts;
};

// The child buttons of a machine view (not owned), under their own lock.
class CViewButtonList {
public:
  // Appends and raises the button to the top of the z-order without moving or sizing it.
  void Add(VU21BitmapButton* button);
  void Clear();

private:
  std::mutex m_lock;
  std::vector<VU21BitmapButton*> m_buttons;
};

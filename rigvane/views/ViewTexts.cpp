/*
 * Places and draws texts supplied by callers and keeps the lists of texts and child buttons that
 * go with them. PlaceViewText yields the rectangle a record carries; CViewTextList::Draw later
 * passes the records to DrawViewTexts while holding the list's lock.
 */
#include "rigvane/views/ViewTexts.h"

#include "pemrin/BitmapButton.h"

CRect PlaceViewText(int x, int y, UINT format, bool placeVertically)
{
  CRect rect;
  // DT_LEFT and DT_TOP are zero and cannot be tested, so they are the fall-through cases. If both
  // DT_RIGHT and DT_CENTER are set, DT_RIGHT decides the right edge.
  rect.left = (format & (DT_RIGHT | DT_CENTER)) ? x - 100 : x;
  rect.right = (format & DT_RIGHT) ? x : x + 100;
  if (placeVertically) {
    rect.top = (format & (DT_BOTTOM | DT_VCENTER)) ? y - 20 : y;
    rect.bottom = (format & DT_BOTTOM) ? y : y + 20;
  } else {
    rect.top = y;
    rect.bottom = y + 20;
  }
  return rect;
}

void DrawViewTexts(CDC& dc, const view_text* texts, size_t count, COLORREF colour)
{
  HDC hdc = dc.GetSafeHdc();
  HGDIOBJ oldFont = ::GetCurrentObject(hdc, OBJ_FONT);
  const COLORREF oldColour = dc.SetTextColor(colour);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  for (size_t i = 0; i < count; ++i) {
    const view_text& t = texts[i];
    if (!t.text)
      continue;
    // A text without a font of its own takes the DC's font, not the last text's.
    ::SelectObject(hdc, t.font ? t.font : oldFont);
    dc.SetTextColor(colour);
    // DrawText may change its rectangle, so it gets a copy and the record stays as placed.
    CRect rect = t.rect;
    dc.DrawText(*t.text, &rect, t.format);
  }
  ::SelectObject(hdc, oldFont);
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
}

int CViewTextList::Append(const view_text& text)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_texts.push_back(text);
  return static_cast<int>(m_texts.size()) - 1;
}

void CViewTextList::Clear()
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_texts.clear();
}

bool CViewTextList::Get(int index, view_text& out)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (index < 0 || index >= static_cast<int>(m_texts.size()))
    return false;
  out = m_texts[static_cast<size_t>(index)];
  return true;
}

void CViewTextList::Draw(CDC& dc, COLORREF colour)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  DrawViewTexts(dc, m_texts, colour);
}

void CViewButtonList::Add(VU21BitmapButton* button)
{
  if (!button)
    return;
  {
    // The lock ends before SetWindowPos, which sends messages to the button; a handler that used
    // this list would otherwise block on it.
    std::lock_guard<std::mutex> guard(m_lock);
    m_buttons.push_back(button);
  }
  if (::IsWindow(button->GetSafeHwnd()))
    button->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CViewButtonList::Clear()
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_buttons.clear();
}

/*
 * Draws list items with an optional icon in front of the text, keeping an image index per item
 * beside the strings the list box itself holds. AddString appends to both together, so DrawItem
 * can look up an image by item index. SetImageList supplies the height and icon width that
 * MeasureItem and DrawItem use later.
 */
#include "pemrin/IconListBox.h"

CIconListBox::CIconListBox() = default;
CIconListBox::~CIconListBox() = default;

void CIconListBox::SetImageList(CImageList* images)
{
  m_pImages = images;
  // Dropping the image list keeps the last measured sizes; DrawItem then starts the text at the
  // left edge.
  if (!images)
    return;
  int cx = 0;
  int cy = 0;
  if (images->GetImageCount() > 0 && ImageList_GetIconSize(images->GetSafeHandle(), &cx, &cy)) {
    m_itemHeight = cy;
    m_iconWidth = cx;
  }
  // Before the window exists there is nothing to resize, and MeasureItem hands over the stored
  // height at creation.
  if (m_hWnd)
    SetItemHeight(0, static_cast<UINT>(m_itemHeight));
}

int CIconListBox::AddString(LPCWSTR text)
{
  return AddString(text, -1);
}

int CIconListBox::AddString(LPCWSTR text, int image)
{
  const int result = CListBox::AddString(text);
  // A negative result is a list box error, so no image entry is added for a string that was not
  // stored.
  if (result >= 0)
    m_images.push_back(image);
  return result;
}

void CIconListBox::SetItemImage(int index, int image)
{
  if (index < 0 || index >= static_cast<int>(m_images.size()))
    return;
  m_images[static_cast<size_t>(index)] = image;
  if (!m_hWnd)
    return;
  Invalidate(TRUE);
  UpdateWindow();
}

void CIconListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
  lpMIS->itemHeight = static_cast<UINT>(m_itemHeight);
}

void CIconListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  const CRect item(lpDIS->rcItem);
  // An item id of -1 means an empty list, where only the focus rectangle can be drawn.
  if (lpDIS->itemID == static_cast<UINT>(-1)) {
    if (lpDIS->itemAction & ODA_FOCUS)
      dc->DrawFocusRect(&item);
    return;
  }
  // The selection colour leaves the icon column out: an item from 0 to 100 with 16-pixel icons is
  // filled from 16 to 100.
  CRect fill = item;
  if (m_pImages)
    fill.left += m_iconWidth;
  CRect text = fill;
  text.top += 2;
  const bool selected = (lpDIS->itemState & ODS_SELECTED) != 0;
  const bool disabled = (lpDIS->itemState & ODS_DISABLED) != 0;
  if (selected && (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
    dc->FillSolidRect(&fill, ::GetSysColor(COLOR_HIGHLIGHT));
  else if (!selected && (lpDIS->itemAction & ODA_SELECT))
    dc->FillSolidRect(&fill, ::GetSysColor(COLOR_WINDOW));
  if (lpDIS->itemAction & ODA_FOCUS)
    dc->DrawFocusRect(&item);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(::GetSysColor(selected   ? COLOR_HIGHLIGHTTEXT
                                                           : disabled ? COLOR_GRAYTEXT
                                                                      : COLOR_WINDOWTEXT));
  // Items added another way than through this class have no image entry.
  const size_t index = lpDIS->itemID;
  const int image = index < m_images.size() ? m_images[index] : -1;
  if (m_pImages && image != -1)
    m_pImages->Draw(dc, image, item.TopLeft(), ILD_NORMAL);
  UINT format = DT_SINGLELINE | DT_VCENTER;
  if (GetStyle() & LBS_USETABSTOPS)
    format |= DT_EXPANDTABS;
  CString label;
  GetText(static_cast<int>(lpDIS->itemID), label);
  // The measuring pass moves the right edge to the end of the text, so the second call does not
  // clip a long label at the item's width.
  dc->DrawText(label, &text, format | DT_CALCRECT);
  dc->DrawText(label, &text, format);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
}

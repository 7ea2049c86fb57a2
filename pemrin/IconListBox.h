// CIconListBox: an owner-drawn list box (LBS_OWNERDRAWFIXED with LBS_HASSTRINGS) that shows an
// icon of an image list before each item's text. The image list sets the item height and the
// icon width; items added through this class carry an image index (-1: no icon).
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/CommonControls.h"

#include <vector>

class CIconListBox : public CListBox {
public:
  CIconListBox();
  ~CIconListBox() override;

  // Not owned. Its image 0 gives the item height and the icon width.
  void SetImageList(CImageList* images);
  int AddString(LPCWSTR text);
  int AddString(LPCWSTR text, int image);
  // Changes the image of an item added through this class and redraws the list at once.
  void SetItemImage(int index, int image);

  int ItemHeight() const { return m_itemHeight; }
  int IconWidth() const { return m_iconWidth; }

  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

private:
  CImageList* m_pImages = nullptr;
  int m_itemHeight = 16;
  int m_iconWidth = 16;
  std::vector<int> m_images;
};

// VU21Menu: the control set's context and pop-up menu. Its items are drawn by the menu itself in
// its own font, each with an optional small bitmap, and a supervisor can lock them: a locked item
// is hidden from operators (it measures 0 x 0) and shown red in supervisor mode.
//
// An owner-drawn item carries its text as item data (a null-terminated wide string); an item
// without item data (a separator) draws nothing.
#pragma once

#include "platform/mfc/GdiObject.h"
#include "platform/mfc/Menu.h"

#include <map>
#include <memory>
#include <vector>

class CQuantityUnits;

class VU21Menu : public CMenu {
public:
  // Copies the description of `font`, or with none of the system's menu font, and makes the
  // menu font from it. No menu handle yet.
  explicit VU21Menu(CFont* font);
  ~VU21Menu() override;

  // Makes the menu font again from `font` (or the system's menu font).
  void SetFont(CFont* font);
  CFont* GetFont() { return &m_font; }

  // Appends an item with the owner-draw bit of `flags` inverted. Asked for MF_OWNERDRAW, the
  // item becomes owner-drawn with the menu's own copy of `text` (callers may pass temporaries);
  // asked without it (a separator, say), it is owner-drawn with the caller's pointer. A
  // `bitmapId` other than 0 loads that bitmap resource as the item's picture.
  BOOL AppendMenuW(UINT flags, UINT id, LPCWSTR text, UINT bitmapId);

  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  // Deletes the item bitmaps and the copied texts, then the menu handle.
  BOOL DestroyMenu();

  // The font size in tenths of a point that the last MeasureItem computed.
  int FontSize() const { return m_fontSize; }

private:
  void MakeFont(CFont* font);
  // Locked for the current user: neither supervisor mode nor the menu lockdown is on.
  bool HiddenByLock(UINT id) const;
  void DeleteBitmaps();

  CQuantityUnits* m_units;
  LOGFONTW m_logFont{};
  CFont m_font;
  int m_fontSize = 0;
  std::map<UINT, std::unique_ptr<CBitmap>> m_bitmaps;
  std::vector<std::unique_ptr<CString>> m_texts;
};

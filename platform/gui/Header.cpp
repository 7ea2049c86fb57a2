// The "SysHeader32" class as a list view uses it: the column titles as buttons; a click
// reports the column to the list view.
#include "platform/gui/ListViewInternal.h"

#include <algorithm>
#include <vector>

namespace platform::gui::ctl {
namespace {

// Keeps no copy of the columns: each query fetches them from the parent list view by message, and
// width changes and clicks go back the same way. Only the pointer state and the image list handle
// live here.
class Header : public Control {
public:
  explicit Header(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override
  {
    switch (msg) {
    case HDM_GETITEMCOUNT:
      return static_cast<LRESULT>(Columns().size());
    case HDM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      int i = static_cast<int>(wParam);
      // ItemRect indexes the columns without a check, so the range has to be tested before calling
      // it.
      if (!r || i < 0 || i >= static_cast<int>(Columns().size()))
        return FALSE;
      *r = ItemRect(i);
      return TRUE;
    }
    case HDM_GETITEMW: {
      auto* hdi = reinterpret_cast<HDITEMW*>(lParam);
      const int i = static_cast<int>(wParam);
      if (!hdi || i < 0 || i >= static_cast<int>(Columns().size()))
        return FALSE;
      const ListColumn& col = Columns()[static_cast<size_t>(i)];
      if (hdi->mask & HDI_WIDTH)
        hdi->cxy = col.width;
      if (hdi->mask & HDI_FORMAT)
        hdi->fmt = col.fmt;
      if (hdi->mask & HDI_IMAGE)
        hdi->iImage = col.image;
      // Columns are laid out in index order, so position and index are the same.
      if (hdi->mask & HDI_ORDER)
        hdi->iOrder = i;
      if ((hdi->mask & HDI_TEXT) && hdi->pszText && hdi->cchTextMax > 0) {
        // cchTextMax counts the terminator: a buffer of 10 receives at most 9 characters, and
        // longer titles are cut.
        const size_t n = std::min(col.text.size(), static_cast<size_t>(hdi->cchTextMax - 1));
        col.text.copy(hdi->pszText, n);
        hdi->pszText[n] = L'\0';
      }
      return TRUE;
    }
    case HDM_SETITEMW:
      return SendMessageW(Parent(), kHeaderSetItem, wParam, lParam);
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = m_images;
      m_images = reinterpret_cast<HIMAGELIST>(lParam);
      Redraw();
      // The previous list goes back to the caller and is not destroyed here.
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(m_images);
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(Hwnd(), &p);
        // The m_sizing test keeps the sizing cursor during a drag even when the pointer has
        // strayed from the divider.
        if (DividerAt(p) >= 0 || m_sizing >= 0) {
          SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
          return TRUE;
        }
      }
      return Control::Proc(msg, wParam, lParam);
    case WM_MOUSEMOVE:
      if (m_sizing >= 0) {
        // m_grab keeps the divider from jumping to the pointer. Pressing at 198 on a divider at
        // 200 stores 2; moving to 238 with the column's left edge at 120 gives 238 + 2 - 120 =
        // 120. Dragging past the left edge stops at width 0.
        int width = std::max(0, static_cast<int>(PointOf(lParam).x + m_grab - ItemRect(m_sizing).left));
        SendMessageW(Parent(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(m_sizing),
                     MAKELPARAM(static_cast<WORD>(width), 0));
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: // a quick second click on a title is a click as well
      // A press on a divider between titles resizes the column to its left.
      m_sizing = DividerAt(PointOf(lParam));
      if (m_sizing >= 0) {
        m_grab = ItemRect(m_sizing).right - PointOf(lParam).x;
        // Capture keeps the moves and the release coming here when the pointer leaves the header.
        SetCapture(Hwnd());
        return 0;
      }
      m_pressed = ItemAt(PointOf(lParam));
      if (m_pressed >= 0) {
        SetCapture(Hwnd());
        Redraw();
      }
      return 0;
    case WM_LBUTTONUP: {
      if (m_sizing >= 0) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure
        // before it returns.
        m_sizing = -1;
        ReleaseCapture();
        return 0;
      }
      // Saved first because both the next line and the capture change reset m_pressed, while the
      // click test below still needs it.
      int was = m_pressed;
      m_pressed = -1;
      if (GetCapture() == Hwnd())
        ReleaseCapture();
      Redraw();
      // A press counts as a click only when released over the same title, so sliding off cancels
      // it.
      if (was >= 0 && ItemAt(PointOf(lParam)) == was && (Style() & HDS_BUTTONS))
        SendMessageW(Parent(), kHeaderColumnClick, static_cast<WPARAM>(was), 0);
      return 0;
    }
    // Also covers capture taken by another window: the press or drag ends without a click, and a
    // width already sent to the list view stays.
    case WM_CAPTURECHANGED:
      m_pressed = -1;
      m_sizing = -1;
      Redraw();
      return 0;
    default:
      return Control::Proc(msg, wParam, lParam);
    }
  }

  void Paint(HDC dc) override
  {
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    FillSolid(dc, rc, GetSysColor(COLOR_BTNFACE));
    const std::vector<ListColumn>& cols = Columns();
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
      RECT r = ItemRect(i);
      RECT e = r;
      DrawEdge(dc, &e, i == m_pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT);
      RECT t{r.left + 5, r.top, r.right - 5, r.bottom};
      if (i == m_pressed)
        OffsetRect(&t, 1, 1);
      const ListColumn& col = cols[static_cast<size_t>(i)];
      int fmt = col.fmt & LVCFMT_JUSTIFYMASK;
      UINT align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
      // Must come before DrawLabel because it narrows t to make room for the image, and after the
      // pressed offset so that the image shifts with the text.
      RECT image = PlaceImage(col, t);
      DrawLabel(dc, Font(), col.text, t, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS,
                !Enabled(), GetSysColor(COLOR_BTNTEXT));
      if (!IsRectEmpty(&image)) {
        const int saved = SaveDC(dc);
        // Keeps an image wider than its column off the edge lines and the neighbouring title;
        // RestoreDC then lifts the clip for the next column.
        IntersectClipRect(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        ImageList_Draw(m_images, col.image, dc, image.left, image.top, ILD_TRANSPARENT);
        RestoreDC(dc, saved);
      }
    }
    // The strip right of the last title is drawn as one blank raised button.
    int right = cols.empty() ? 0 : ItemRect(static_cast<int>(cols.size()) - 1).right;
    if (right < rc.right) {
      RECT rest{right, 0, rc.right, rc.bottom};
      DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
    }
  }

private:
  const std::vector<ListColumn>& Columns() const
  {
    // Stands in when the parent answers null, so callers can always loop over the result.
    static const std::vector<ListColumn> none;
    auto* cols =
        reinterpret_cast<const std::vector<ListColumn>*>(SendMessageW(Parent(), kHeaderGetColumns, 0, 0));
    return cols ? *cols : none;
  }
  // Needs a valid index. The left edge is the sum of the widths before it: with widths 100, 80 and
  // 50, item 2 spans 180 to 230.
  RECT ItemRect(int i) const
  {
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    int x = 0;
    const std::vector<ListColumn>& cols = Columns();
    for (int c = 0; c < i; ++c)
      x += cols[static_cast<size_t>(c)].width;
    return RECT{x, 0, x + cols[static_cast<size_t>(i)].width, rc.bottom};
  }
  int ItemAt(POINT p) const
  {
    for (int i = 0; i < static_cast<int>(Columns().size()); ++i)
      if (Contains(ItemRect(i), p))
        return i;
    return -1;
  }

  // A divider can be grabbed within 3 pixels on either side; where two such zones overlap, the
  // lower index wins.
  int DividerAt(POINT p) const
  {
    for (int i = 0; i < static_cast<int>(Columns().size()); ++i) {
      int right = ItemRect(i).right;
      if (p.x >= right - 3 && p.x <= right + 3)
        return i;
    }
    return -1;
  }

  // Where an item's image goes (empty when it has none), taking its room from the text
  // rectangle: on the right of the text with HDF_BITMAP_ON_RIGHT, else on its left.
  RECT PlaceImage(const ListColumn& col, RECT& text) const
  {
    int cx = 0, cy = 0;
    if (!(col.fmt & HDF_IMAGE) || !m_images || col.image < 0 || !ImageList_GetIconSize(m_images, &cx, &cy) ||
        col.image >= ImageList_GetImageCount(m_images))
      return RECT{0, 0, 0, 0};
    constexpr int kGap = 6;
    const int top = (text.top + text.bottom - cy) / 2;
    if (col.fmt & HDF_BITMAP_ON_RIGHT) {
      // The image follows the text but never passes the right edge. With text from 5 to 95 and a
      // 16-pixel image, a 40-pixel title puts it at 51 and ends the text at 45; a 120-pixel title
      // puts it at 79, and the text is cut at 73.
      const int after = std::min<int>(text.left + TextWidth(Font(), col.text) + kGap, text.right - cx);
      text.right = std::max<int>(text.left, after - kGap);
      return RECT{after, top, after + cx, top + cy};
    }
    RECT image{text.left, top, text.left + cx, top + cy};
    text.left += cx + kGap;
    return image;
  }

  HIMAGELIST m_images = nullptr;
  int m_pressed = -1;
  // Index of the column being resized, or -1 when no drag is under way.
  int m_sizing = -1;
  int m_grab = 0; // the pointer's distance from the divider when the drag began
};

} // namespace

void RegisterHeaderClass()
{
  // CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which Proc therefore handles
  // together with WM_LBUTTONDOWN.
  RegisterControlClass(WC_HEADERW, &ControlProc<Header>, CS_DBLCLKS);
}

} // namespace platform::gui::ctl

// The common controls: list view ("SysListView32") with its header ("SysHeader32"), tab
// control ("SysTabControl32"), progress bar ("msctls_progress32"), spin button
// ("msctls_updown32"), slider ("msctls_trackbar32"), tree view ("SysTreeView32"), rich edit
// ("RichEdit20W"), date-time picker ("SysDateTimePick32"), tooltips ("tooltips_class32")
// and image lists. The classes exist when the layer loads; InitCommonControls(Ex) is kept for
// the callers that make it and does nothing more.
#pragma once

#include "platform/base/WinTime.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Gdi.h"

// ---------------------------------------------------------------------------------------------
// General
// ---------------------------------------------------------------------------------------------
#define ICC_LISTVIEW_CLASSES 0x00000001u
// One bit per control family, so a caller ORs several into dwICC.
#define ICC_TREEVIEW_CLASSES 0x00000002u
#define ICC_BAR_CLASSES 0x00000004u
#define ICC_TAB_CLASSES 0x00000008u
#define ICC_UPDOWN_CLASS 0x00000010u
#define ICC_PROGRESS_CLASS 0x00000020u
#define ICC_HOTKEY_CLASS 0x00000040u
#define ICC_ANIMATE_CLASS 0x00000080u
// The sum of the eight single bits 0x01 to 0x80, from ICC_LISTVIEW_CLASSES up to
// ICC_ANIMATE_CLASS. The date, extended combo, rebar and standard classes lie above it and have to
// be ORed in separately.
#define ICC_WIN95_CLASSES 0x000000FFu
#define ICC_DATE_CLASSES 0x00000100u
#define ICC_USEREX_CLASSES 0x00000200u
#define ICC_COOL_CLASSES 0x00000400u
#define ICC_STANDARD_CLASSES 0x00004000u

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

// Messages shared by several controls start at 0x2000, clear of the list view (0x1000), tree view
// (0x1100), header (0x1200) and tab (0x1300) ranges below.
#define CCM_FIRST 0x2000
#define CCM_SETBKCOLOR (CCM_FIRST + 1)
#define CCM_SETUNICODEFORMAT (CCM_FIRST + 5)
#define CCM_GETUNICODEFORMAT (CCM_FIRST + 6)

// A real COLORREF is 0x00BBGGRR with a zero top byte, so these two values with 0xFF on top cannot
// collide with a colour. Compare against them before splitting a value into red, green and blue.
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// Notification codes count down from zero in unsigned arithmetic, because the code member of NMHDR
// is a UINT. NM_CLICK is 0u - 2, which wraps to 0xFFFFFFFE. Keep the u suffix: with a signed base,
// comparisons and switch labels would mix signed and unsigned values.
#define NM_FIRST 0u
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)

// Custom drawing
#define CDDS_PREPAINT 0x00000001u
#define CDDS_POSTPAINT 0x00000002u
#define CDDS_PREERASE 0x00000003u
// The low stage values are numbers, not independent bits: 3 is also 1 | 2. Compare a whole stage
// with ==, since testing CDDS_PREPAINT with & would match the pre-erase stage too.
#define CDDS_POSTERASE 0x00000004u
#define CDDS_ITEM 0x00010000u
// 0x00010001. A list view cell adds CDDS_SUBITEM to this, giving 0x00030001, so a handler that
// wants single cells compares dwDrawStage with CDDS_ITEMPREPAINT | CDDS_SUBITEM.
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_SUBITEM 0x00020000u
// The CDRF_ values are what the owner returns from NM_CUSTOMDRAW. Zero asks for ordinary drawing
// and no further calls, so a handler that wants to see the items has to answer the control's
// CDDS_PREPAINT with CDRF_NOTIFYITEMDRAW.
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_DOERASE 0x00000008
#define CDRF_SKIPPOSTPAINT 0x00000100
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// Same value as CDRF_NOTIFYITEMDRAW; the stage being answered tells them apart. Returned for
// CDDS_PREPAINT it asks for item calls, returned for CDDS_ITEMPREPAINT it asks for calls per
// subitem.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTERASE 0x00000040
#define CDIS_SELECTED 0x0001u
#define CDIS_GRAYED 0x0002u
#define CDIS_DISABLED 0x0004u
#define CDIS_CHECKED 0x0008u
#define CDIS_FOCUS 0x0010u
#define CDIS_DEFAULT 0x0020u
#define CDIS_HOT 0x0040u

// The common head of custom draw notifications. dwDrawStage decides which other members mean
// something: dwItemSpec, uItemState (CDIS_ bits) and lItemlParam describe an item and are of use
// in stages that carry CDDS_ITEM. For a list view dwItemSpec is the row index.
struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

// nmcd has to stay the first member: the handler gets one LPARAM and casts it to NMHDR,
// NMCUSTOMDRAW or this type, which works because all three begin at the same address. The handler
// answers partly through the structure, by writing clrText and clrTextBk before it returns.
struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  // Column of the cell being drawn, to be read in stages that carry CDDS_SUBITEM.
  int iSubItem;
  DWORD dwItemType;
  COLORREF clrFace;
  int iIconEffect;
  int iIconPhase;
  int iPartId;
  int iStateId;
  RECT rcText;
  UINT uAlign;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;

// ---------------------------------------------------------------------------------------------
// Image lists
// ---------------------------------------------------------------------------------------------
struct IMAGELIST_;
using HIMAGELIST = IMAGELIST_*;
// Bit 0 is separate from the colour depth and is ORed with one of the ILC_COLOR values, as in
// ILC_COLOR32 | ILC_MASK = 0x21.
#define ILC_MASK 0x00000001u
#define ILC_COLOR 0x00000000u
#define ILC_COLORDDB 0x000000FEu
// From here to ILC_COLOR32 the value is the depth in bits per pixel itself: 0x18 is 24 and 0x20 is
// 32. They are alternatives, so combine no two of them: ILC_COLOR8 | ILC_COLOR16 would read as 24.
#define ILC_COLOR4 0x00000004u
#define ILC_COLOR8 0x00000008u
#define ILC_COLOR16 0x00000010u
#define ILC_COLOR24 0x00000018u
#define ILC_COLOR32 0x00000020u
#define ILD_NORMAL 0x00000000u
#define ILD_TRANSPARENT 0x00000001u
#define ILD_MASK 0x00000010u
#define ILD_SELECTED 0x00000004u
#define ILD_FOCUS 0x00000002u
// Another name for the same bit as ILD_SELECTED, so drawing cannot distinguish the two.
#define ILD_BLEND50 0x00000004u

// cx and cy are the size of one image, not of a strip. The handle returned belongs to the caller
// until ImageList_Destroy, unless it is given to a control that takes it over (see
// LVS_SHAREIMAGELISTS).
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the images of a bitmap as wide as several images; the index of the first, or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// Pixels of `maskColor` become transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// An index of -1 appends the icon instead of replacing one, and the result is the index used, or
// -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon)
{
  return ImageList_ReplaceIcon(list, -1, icon);
}
// Later images move down by one, so indexes stored in items (iImage) that lie above the removed
// one then point at the wrong picture. An index of -1 removes all images.
BOOL ImageList_Remove(HIMAGELIST list, int index);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

// ---------------------------------------------------------------------------------------------
// List view
// ---------------------------------------------------------------------------------------------
#define WC_LISTVIEWW L"SysListView32"
#define WC_LISTVIEW WC_LISTVIEWW
#define WC_HEADERW L"SysHeader32"
#define WC_HEADER WC_HEADERW

#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view is a two-bit number, not a set of flags. LVS_LIST (3) contains the bits of both
// LVS_REPORT (1) and LVS_SMALLICON (2), so test (style & LVS_TYPEMASK) == LVS_REPORT; style &
// LVS_REPORT alone is also true for a list-mode control.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
// Decides who owns the image lists. Without this style the list view destroys its lists along with
// itself, so a list used by two controls, or destroyed by its creator, needs the style to avoid
// being freed twice.
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
// The control keeps no row contents: the owner sets the row count with LVM_SETITEMCOUNT and
// supplies text and images when LVN_GETDISPINFO asks for them.
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_ALIGNTOP 0x0000
#define LVS_ALIGNLEFT 0x0800
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// Extended styles are a separate set of bits from the LVS_ window styles and travel through
// LVM_SETEXTENDEDLISTVIEWSTYLE. Passed as a window style, 0x00000001 would mean LVS_REPORT.
#define LVS_EX_GRIDLINES 0x00000001u
#define LVS_EX_SUBITEMIMAGES 0x00000002u
#define LVS_EX_CHECKBOXES 0x00000004u
#define LVS_EX_TRACKSELECT 0x00000008u
#define LVS_EX_HEADERDRAGDROP 0x00000010u
#define LVS_EX_FULLROWSELECT 0x00000020u
#define LVS_EX_ONECLICKACTIVATE 0x00000040u
#define LVS_EX_TWOCLICKACTIVATE 0x00000080u
#define LVS_EX_LABELTIP 0x00004000u
#define LVS_EX_DOUBLEBUFFER 0x00010000u

// DTM_FIRST has the same base, so a number identifies a message only together with the window
// class: 0x1001 is LVM_SETBKCOLOR for a list view and DTM_GETSYSTEMTIME for a date-time picker.
// Sending to the wrong handle runs a different command instead of failing.
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
// Rows below the deleted one move up by one index. When deleting several rows, go from the highest
// index to the lowest: deleting 2 and then 5 in ascending order would remove the row that was at
// 6.
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETCALLBACKMASK (LVM_FIRST + 10)
#define LVM_SETCALLBACKMASK (LVM_FIRST + 11)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_SETITEMPOSITION (LVM_FIRST + 15)
#define LVM_GETITEMPOSITION (LVM_FIRST + 16)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_ARRANGE (LVM_FIRST + 22)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETVIEWRECT (LVM_FIRST + 34)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_GETORIGIN (LVM_FIRST + 41)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
// Flags of LVM_SETITEMCOUNT for a list whose rows the owner supplies.
#define LVSICF_NOINVALIDATEALL 0x00000001
#define LVSICF_NOSCROLL 0x00000002
// The comparison function (PFNLVCOMPARE) gets the lParam values of two rows, not their indexes,
// and the caller's own value as third argument. Rows therefore need an lParam that leads to their
// data, and indexes kept from before the sort are stale.
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_GETITEMSPACING (LVM_FIRST + 51)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_FINDITEMW (LVM_FIRST + 83)
#define LVM_GETSTRINGWIDTHW (LVM_FIRST + 87)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_SETCOLUMNW (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#define LVM_EDITLABELW (LVM_FIRST + 118)
// Offset 14 belongs between LVM_GETNEXTITEM and LVM_SETITEMPOSITION by number; the list is not
// strictly ordered, so search all of it before assigning an offset.
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_CANCELEDITLABEL (LVM_FIRST + 179)
#define LVM_GETITEM LVM_GETITEMW
#define LVM_SETITEM LVM_SETITEMW
#define LVM_INSERTITEM LVM_INSERTITEMW
#define LVM_FINDITEM LVM_FINDITEMW
#define LVM_GETCOLUMN LVM_GETCOLUMNW
#define LVM_SETCOLUMN LVM_SETCOLUMNW
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT LVM_SETITEMTEXTW
#define LVM_EDITLABEL LVM_EDITLABELW
#define LVM_GETSTRINGWIDTH LVM_GETSTRINGWIDTHW

// Passed as wParam of LVM_SETIMAGELIST to say which of the three lists is meant. LVSIL_STATE is
// the one indexed by the state image bits of an item, not by iImage.
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// The LVIF_ bits in LVITEMW::mask say which members are valid. On a set, members without their bit
// are ignored; on a get, they are not filled in, so a forgotten bit leaves the old contents of the
// structure.
#define LVIF_TEXT 0x00000001u
#define LVIF_IMAGE 0x00000002u
#define LVIF_PARAM 0x00000004u
#define LVIF_STATE 0x00000008u
#define LVIF_INDENT 0x00000010u
#define LVIF_NORECOMPUTE 0x00000800u
#define LVIF_DI_SETITEM 0x00001000u

#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_CUT 0x0004u
#define LVIS_DROPHILITED 0x0008u
#define LVIS_OVERLAYMASK 0x0F00u
// Bits 12 to 15 hold a state image number from 0 to 15 rather than flags, with 0 meaning no state
// image.
#define LVIS_STATEIMAGEMASK 0xF000u
// Moves a one-based state image number into LVIS_STATEIMAGEMASK. With LVS_EX_CHECKBOXES, image 1
// is the empty box and 2 the ticked one, so ticked is 2 << 12 = 0x2000. A number above 15 would
// spill past the mask.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)

// A marker, not an address: all bits are set and it must not be dereferenced. Code that reads
// pszText has to compare with it first, then fetch the text through LVN_GETDISPINFO.
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1)))
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKW
// Negative values are free for markers because real image indexes start at 0: -1 asks the owner
// for the image on each display, -2 means the item has none.
#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)

// The state filters use the same values as the matching LVIS_ bits, while the directions start at
// 0x0100, so one of each kind can be ORed together. Zero places no condition on the row.
#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVNI_CUT 0x0004u
#define LVNI_DROPHILITED 0x0008u
#define LVNI_ABOVE 0x0100u
#define LVNI_BELOW 0x0200u
#define LVNI_TOLEFT 0x0400u
#define LVNI_TORIGHT 0x0800u

#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEMSTATEICON 0x0008u
// Comes to 0x000E. It includes 0x0008, which LVHT_ABOVE also uses, so a nonzero flags &
// LVHT_ONITEM does not prove that an item was hit; check iItem as well, which is -1 on a miss.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVHT_ABOVE 0x0008u
#define LVHT_BELOW 0x0010u
#define LVHT_TORIGHT 0x0020u
#define LVHT_TOLEFT 0x0040u

// The requested part is passed inside the output rectangle: the caller stores one of these in
// RECT::left before LVM_GETITEMRECT, and the answer overwrites it. Set it again for each call when
// looping over rows.
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCF_IMAGE 0x0010u
#define LVCF_ORDER 0x0020u
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003
// Column widths are not negative, so these two can be passed in place of a width: -1 fits the
// widest cell text, -2 takes the header text into account too.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

#define LVFI_PARAM 0x0001u
#define LVFI_STRING 0x0002u
#define LVFI_PARTIAL 0x0008u
#define LVFI_WRAP 0x0020u

// Each control counts down from its own base, so the ranges stay apart: list view from -100,
// header -300, tree view -400, tooltips -520, tab -550, spin button -721, date-time picker -740.
// LVN_ITEMCHANGED is 0u - 101u, or 0xFFFFFF9B.
#define LVN_FIRST (0u - 100u)
// Sent before the change, and a TRUE result refuses it; LVN_ITEMCHANGED comes after and its result
// has no effect.
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
// Announces the range of rows about to be requested from an LVS_OWNERDATA list, so that the owner
// can load them in one go. It is a hint: LVN_GETDISPINFO may still ask for rows outside it.
#define LVN_ODCACHEHINT (LVN_FIRST - 13)
#define LVN_ODSTATECHANGED (LVN_FIRST - 15)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_BEGINLABELEDITW (LVN_FIRST - 75)
#define LVN_ENDLABELEDITW (LVN_FIRST - 76)
#define LVN_GETDISPINFOW (LVN_FIRST - 77)
#define LVN_SETDISPINFOW (LVN_FIRST - 78)
#define LVN_ODFINDITEMW (LVN_FIRST - 79)
#define LVN_BEGINLABELEDIT LVN_BEGINLABELEDITW
#define LVN_ENDLABELEDIT LVN_ENDLABELEDITW
#define LVN_GETDISPINFO LVN_GETDISPINFOW
#define LVN_SETDISPINFO LVN_SETDISPINFOW
#define LVN_ODFINDITEM LVN_ODFINDITEMW

#define LVKF_ALT 0x0001u
#define LVKF_CONTROL 0x0002u
#define LVKF_SHIFT 0x0004u

// One structure for setting, inserting, reading and display requests; mask selects the members in
// use. Clear it before filling, so that unused members hold no leftovers.
struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  // Says which bits of state are meant. To deselect a row, set stateMask to LVIS_SELECTED and
  // state to 0; with stateMask 0 nothing changes.
  UINT stateMask;
  LPWSTR pszText;
  // Size of the pszText buffer in characters, terminator included, when text is being read. It
  // does not limit the text when an item is set.
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
};
using LVITEM = LVITEMW;
using LPLVITEMW = LVITEMW*;
using LPLVITEM = LVITEMW*;

struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  // Ties the column to a subitem number of the rows. It is separate from iOrder, the position on
  // screen, so dragging a column does not change which text it shows.
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
};
using LVCOLUMN = LVCOLUMNW;
using LPLVCOLUMNW = LVCOLUMNW*;
using LPLVCOLUMN = LVCOLUMNW*;

// pt goes in, in client coordinates; the other members come back. LVM_HITTEST finds the row, while
// LVM_SUBITEMHITTEST is needed for iSubItem.
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
  int iGroup;
};
using LPLVHITTESTINFO = LVHITTESTINFO*;

struct LVFINDINFOW {
  UINT flags;
  LPCWSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};
using LVFINDINFO = LVFINDINFOW;

// For LVN_ITEMCHANGED, uChanged holds LVIF_ bits and the two state members LVIS_ bits. A row has
// just become selected when uChanged has LVIF_STATE, uNewState has LVIS_SELECTED and uOldState
// does not; without the last test a mere focus change on a selected row counts as well. iItem is
// -1 when the change applies to all rows.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
using NM_LISTVIEW = NMLISTVIEW;

// Repeats the members of NMLISTVIEW in the same order and adds uKeyFlags (LVKF_ bits) at the end,
// so a handler may read either type from the same pointer as long as it leaves uKeyFlags alone in
// the shorter one.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

struct NMLVDISPINFOW {
  NMHDR hdr;
  // item.mask names what is being asked for. Fill just those members, and write no more than
  // item.cchTextMax characters if copying into item.pszText.
  LVITEMW item;
};
using NMLVDISPINFO = NMLVDISPINFOW;
using LV_DISPINFO = NMLVDISPINFOW;

#pragma pack(push, 1)
// Packed to one byte, so flags follows directly after the two bytes of wVKey, with no padding and
// off its natural alignment. Read it through the structure; a plain UINT* to it would be
// misaligned.
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)
using LPNMLVKEYDOWN = NMLVKEYDOWN*;
using LV_KEYDOWN = NMLVKEYDOWN;

struct NMLVCACHEHINT {
  NMHDR hdr;
  int iFrom;
  int iTo;
};

struct NMLVFINDITEMW {
  NMHDR hdr;
  int iStart;
  LVFINDINFOW lvfi;
};

using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

// Convenience forms of the list view messages.
#define ListView_GetItemCount(h) static_cast<int>(SendMessageW((h), LVM_GETITEMCOUNT, 0, 0))
// wParam is 0, which makes the message replace the whole extended style: bits missing from s are
// switched off. To add one style, OR it with the value from LVM_GETEXTENDEDLISTVIEWSTYLE first.
#define ListView_SetExtendedListViewStyle(h, s) SendMessageW((h), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (s))
// The search starts after row i, so -1 begins at the top; the cast to WPARAM turns it into all
// ones. Walking the selection means passing -1 with LVNI_SELECTED, then each result in turn, until
// -1 comes back.
#define ListView_GetNextItem(h, i, f)                                                                        \
  static_cast<int>(SendMessageW((h), LVM_GETNEXTITEM, static_cast<WPARAM>(i), MAKELPARAM((f), 0)))

// ---------------------------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------------------------
#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HIDDEN 0x0008
#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_SETIMAGELIST (HDM_FIRST + 8)
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
#define HDM_GETITEMW (HDM_FIRST + 11)
#define HDM_SETITEMW (HDM_FIRST + 12)
#define HDM_GETITEM HDM_GETITEMW
#define HDM_SETITEM HDM_SETITEMW

// What an HDITEM carries (mask).
#define HDI_WIDTH 0x0001u
// The same bit as HDI_WIDTH, since both refer to the single member cxy.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002u
#define HDI_FORMAT 0x0004u
#define HDI_LPARAM 0x0008u
#define HDI_BITMAP 0x0010u
#define HDI_IMAGE 0x0020u
#define HDI_ORDER 0x0080u

// An item's format: text alignment, and an image of the header's image list beside the text
// (HDF_IMAGE), on its right with HDF_BITMAP_ON_RIGHT.
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_JUSTIFYMASK 0x0003
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000

// Check mask before using a member, as with LVITEMW. To alter one part of fmt, read it with
// HDI_FORMAT, change the bits and write it back; a set replaces the whole value, text alignment
// and HDF_STRING included.
struct HDITEMW {
  UINT mask;
  int cxy;
  LPWSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
  UINT state;
};
using HDITEM = HDITEMW;
using LPHDITEMW = HDITEMW*;
using LPHDITEM = HDITEMW*;
#define HDN_FIRST (0u - 300u)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)
#define HDN_ITEMCLICK HDN_ITEMCLICKW

// ---------------------------------------------------------------------------------------------
// Tab control
// ---------------------------------------------------------------------------------------------
#define WC_TABCONTROLW L"SysTabControl32"
#define WC_TABCONTROL WC_TABCONTROLW
#define TCS_SCROLLOPPOSITE 0x0001
#define TCS_BOTTOM 0x0002
// The same bit as TCS_BOTTOM: it means the right edge when TCS_VERTICAL is set and the bottom edge
// when it is not.
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
// TCS_TABS, TCS_SINGLELINE and TCS_RIGHTJUSTIFY are zero and name defaults. They cannot be tested
// with &; test that the opposite bit is absent, such as TCS_BUTTONS.
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_RIGHTJUSTIFY 0x0000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_RAGGEDRIGHT 0x0800
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000

#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
// Changing the tab from code sends neither TCN_SELCHANGING nor TCN_SELCHANGE, so the caller has to
// switch the page contents itself afterwards.
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMEXTRA (TCM_FIRST + 14)
// Converts between the window and page rectangles in place. wParam TRUE goes from the wanted page
// area to the window that holds it, FALSE from the window to the page area.
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_SETPADDING (TCM_FIRST + 43)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_SETMINTABWIDTH (TCM_FIRST + 49)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCM_GETITEM TCM_GETITEMW
#define TCM_SETITEM TCM_SETITEMW
#define TCM_INSERTITEM TCM_INSERTITEMW

#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_RTLREADING 0x0004u
#define TCIF_PARAM 0x0008u
#define TCIF_STATE 0x0010u
#define TCIS_BUTTONPRESSED 0x0001u
#define TCIS_HIGHLIGHTED 0x0002u

#define TCHT_NOWHERE 0x0001u
#define TCHT_ONITEMICON 0x0002u
#define TCHT_ONITEMLABEL 0x0004u
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

#define TCN_FIRST (0u - 550u)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Arrives while the old tab is still current, and a TRUE result keeps it. TCN_SELCHANGE follows
// when the new one is current, so save the old page in the first and show the new page in the
// second.
#define TCN_SELCHANGING (TCN_FIRST - 2)

struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using TCITEM = TCITEMW;
using LPTCITEMW = TCITEMW*;
using LPTCITEM = TCITEMW*;

// Holds no item index: the tab found is the result of TCM_HITTEST, -1 for none, and flags says
// which part of it was hit.
struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};
using LPTCHITTESTINFO = TCHITTESTINFO*;

#pragma pack(push, 1)
// Same one-byte packing and layout as NMLVKEYDOWN, so flags sits unaligned after wVKey here too.
struct NMTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)

// ---------------------------------------------------------------------------------------------
// Progress bar
// ---------------------------------------------------------------------------------------------
#define PROGRESS_CLASSW L"msctls_progress32"
#define PROGRESS_CLASS PROGRESS_CLASSW
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
#define PBS_MARQUEE 0x08
// The control messages built on WM_USER overlap between classes: WM_USER + 1 is PBM_SETRANGE here,
// TBM_GETRANGEMIN for a slider and TTM_ACTIVATE for a tooltip. The window handle must belong to
// the right class.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
// Takes the limits as two full integers in wParam and lParam. PBM_SETRANGE packs both into the
// 16-bit halves of lParam, so a maximum of 100000 would be cut to 34464 there.
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETMARQUEE (WM_USER + 10)
#define PBM_GETSTEP (WM_USER + 13)
#define PBM_GETBKCOLOR (WM_USER + 14)
#define PBM_GETBARCOLOR (WM_USER + 15)
#define PBM_SETSTATE (WM_USER + 16)
#define PBM_GETSTATE (WM_USER + 17)
// Uses the shared number 0x2001, not the WM_USER series of the other progress bar messages.
#define PBM_SETBKCOLOR CCM_SETBKCOLOR

struct PBRANGE {
  int iLow;
  int iHigh;
};
using PPBRANGE = PBRANGE*;

// ---------------------------------------------------------------------------------------------
// Spin button
// ---------------------------------------------------------------------------------------------
#define UPDOWN_CLASSW L"msctls_updown32"
#define UPDOWN_CLASS UPDOWN_CLASSW
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
#define UDS_HOTTRACK 0x0100
// The 16-bit messages carry position and limits as signed words, so they stay within -32767 to
// 32767; larger values need the forms ending in 32.
#define UD_MAXVAL 0x7FFF
#define UD_MINVAL (-UD_MAXVAL)

// lParam holds the maximum in its low word and the minimum in its high word, the reverse of
// TBM_SETRANGE and PBM_SETRANGE. UDM_SETRANGE32 takes the minimum in wParam and the maximum in
// lParam.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

#define UDN_FIRST (0u - 721u)
#define UDN_DELTAPOS (UDN_FIRST - 1)

// One step of the acceleration table: after the arrow has been held for nSec seconds, each tick
// moves by nInc. The table is given in ascending order of nSec.
struct UDACCEL {
  UINT nSec;
  UINT nInc;
};
using LPUDACCEL = UDACCEL*;

// Sent with UDN_DELTAPOS before the position changes: iPos is the current value and iDelta the
// proposed step, so the new value would be iPos + iDelta. A nonzero result refuses the step, and
// the handler may alter iDelta.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;
using NM_UPDOWN = NMUPDOWN;

// ---------------------------------------------------------------------------------------------
// Slider
// ---------------------------------------------------------------------------------------------
#define TRACKBAR_CLASSW L"msctls_trackbar32"
#define TRACKBAR_CLASS TRACKBAR_CLASSW
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
// Shares its bit with TBS_TOP; TBS_VERT decides which of the two is meant. The opposite sides,
// TBS_BOTTOM and TBS_RIGHT, are zero and so cannot be tested with &.
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080
#define TBS_TOOLTIPS 0x0100
#define TBS_REVERSED 0x0200
#define TBS_DOWNISLEFT 0x0400

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
// wParam says whether to redraw and lParam is the position; swapping them moves the thumb to 0 or
// 1.
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_SETSEL (WM_USER + 10)
#define TBM_SETSELSTART (WM_USER + 11)
#define TBM_SETSELEND (WM_USER + 12)
#define TBM_GETPTICS (WM_USER + 14)
#define TBM_GETTICPOS (WM_USER + 15)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_GETSELSTART (WM_USER + 17)
#define TBM_GETSELEND (WM_USER + 18)
#define TBM_CLEARSEL (WM_USER + 19)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)
#define TBM_SETTHUMBLENGTH (WM_USER + 27)
#define TBM_GETTHUMBLENGTH (WM_USER + 28)
#define TBM_SETBUDDY (WM_USER + 32)
#define TBM_GETBUDDY (WM_USER + 33)
#define TBM_SETPOSNOTIFY (WM_USER + 34)

// These arrive in the low word of wParam with WM_HSCROLL or WM_VSCROLL, not through WM_NOTIFY. The
// high word carries a position for TB_THUMBPOSITION and TB_THUMBTRACK; for the other codes ask
// with TBM_GETPOS.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---------------------------------------------------------------------------------------------
// Tree view
// ---------------------------------------------------------------------------------------------
#define WC_TREEVIEWW L"SysTreeView32"
#define WC_TREEVIEW WC_TREEVIEWW
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_FULLROWSELECT 0x1000

struct TREEITEM_;
using HTREEITEM = TREEITEM_*;
// The four TVI_ values are markers and must not be dereferenced. The negative int is sign-extended
// to pointer width, so TVI_ROOT ends in FFFF0000 and TVI_FIRST, TVI_LAST and TVI_SORT in FFFF0001
// to FFFF0003 on both 32 and 64 bits.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))

#define TV_FIRST 0x1100
#define TVM_INSERTITEMW (TV_FIRST + 50)
// Removes the item together with its children; TVI_ROOT empties the tree. Each item removed is
// reported by TVN_DELETEITEM, which is the place to free what its lParam points to.
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_SETBKCOLOR (TV_FIRST + 29)
#define TVM_SETTEXTCOLOR (TV_FIRST + 30)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
#define TVM_INSERTITEM TVM_INSERTITEMW
#define TVM_GETITEM TVM_GETITEMW
#define TVM_SETITEM TVM_SETITEMW

#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
// Equals TVE_COLLAPSE | TVE_EXPAND, so compare actions with == rather than testing a bit.
#define TVE_TOGGLE 0x0003u

// Numbers, not flags. TVM_GETNEXTITEM takes one to say where to go from an item; TVM_SELECTITEM
// takes TVGN_CARET, TVGN_DROPHILITE or TVGN_FIRSTVISIBLE to say what to set.
#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_FIRSTVISIBLE 0x0005u
#define TVGN_NEXTVISIBLE 0x0006u
#define TVGN_PREVIOUSVISIBLE 0x0007u
#define TVGN_DROPHILITE 0x0008u
#define TVGN_CARET 0x0009u
#define TVGN_LASTVISIBLE 0x000Au

#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u

#define TVIS_SELECTED 0x0002u
#define TVIS_CUT 0x0004u
#define TVIS_DROPHILITED 0x0008u
#define TVIS_BOLD 0x0010u
#define TVIS_EXPANDED 0x0020u
// Stays set after the item is collapsed again, unlike TVIS_EXPANDED, which makes it usable for
// telling whether children were filled in on an earlier expansion.
#define TVIS_EXPANDEDONCE 0x0040u
// The same four bits as LVIS_STATEIMAGEMASK, so INDEXTOSTATEIMAGEMASK serves for tree items as
// well.
#define TVIS_STATEIMAGEMASK 0xF000u

#define TVC_UNKNOWN 0x0000u
#define TVC_BYMOUSE 0x0001u
#define TVC_BYKEYBOARD 0x0002u

#define TVHT_NOWHERE 0x0001u
#define TVHT_ONITEMICON 0x0002u
#define TVHT_ONITEMLABEL 0x0004u
// Comes to 0x0046. The indent, the expand button and the space to the right of the label are left
// out, so a click on the button does not count as a click on the item.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | 0x0040u)
#define TVHT_ONITEMINDENT 0x0008u
#define TVHT_ONITEMBUTTON 0x0010u
#define TVHT_ONITEMRIGHT 0x0020u

#define TVN_FIRST (0u - 400u)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_DELETEITEMW (TVN_FIRST - 58)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_SELCHANGING TVN_SELCHANGINGW
#define TVN_SELCHANGED TVN_SELCHANGEDW
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGW
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDW
#define TVN_DELETEITEM TVN_DELETEITEMW

struct TVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  // Nonzero shows the expand button even if no child exists yet, which lets the owner add children
  // on TVN_ITEMEXPANDING.
  int cChildren;
  LPARAM lParam;
};
using TVITEM = TVITEMW;
using LPTVITEMW = TVITEMW*;
using LPTVITEM = TVITEMW*;

// hInsertAfter takes a sibling's handle or one of TVI_FIRST, TVI_LAST and TVI_SORT; hParent takes
// TVI_ROOT or null for a top-level item.
struct TVINSERTSTRUCTW {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMW item;
};
using TVINSERTSTRUCT = TVINSERTSTRUCTW;
using LPTVINSERTSTRUCTW = TVINSERTSTRUCTW*;

struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};
using LPTVHITTESTINFO = TVHITTESTINFO*;

// The notification decides what is valid. In a selection change, action is a TVC_ cause and both
// items are used; in an expansion, action is a TVE_ value and itemNew is the item; for
// TVN_DELETEITEM the item is in itemOld.
struct NMTREEVIEWW {
  NMHDR hdr;
  UINT action;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
};
using NMTREEVIEW = NMTREEVIEWW;
using LPNMTREEVIEWW = NMTREEVIEWW*;
using LPNMTREEVIEW = NMTREEVIEWW*;

// ---------------------------------------------------------------------------------------------
// Date-time picker
// ---------------------------------------------------------------------------------------------
#define DATETIMEPICK_CLASSW L"SysDateTimePick32"
#define DATETIMEPICK_CLASS DATETIMEPICK_CLASSW
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
// Contains the DTS_UPDOWN bit (0x0009 = 0x0008 | 0x0001), so a time picker also tests true for
// DTS_UPDOWN. Compare style & 0x0009 as a whole to recognise it.
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020

#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMATW (DTM_FIRST + 50)
#define DTM_SETFORMAT DTM_SETFORMATW
#define GDT_ERROR (-1)
#define GDT_VALID 0
// Means that no date is chosen, which is possible when the control has DTS_SHOWNONE.
#define GDT_NONE 1
// The range messages use an array of two SYSTEMTIME values, the minimum at index 0 and the maximum
// at index 1; these bits say which entries are in use.
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

#define DTN_FIRST (0u - 740u)
#define DTN_DATETIMECHANGE (DTN_FIRST - 6)

// Look at dwFlags before st: with GDT_NONE the box is unticked and st holds no usable date. The
// header member is called nmhdr here, not hdr as in the other notifications.
struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;
  SYSTEMTIME st;
};
using LPNMDATETIMECHANGE = NMDATETIMECHANGE*;

// ---------------------------------------------------------------------------------------------
// Tooltips
// ---------------------------------------------------------------------------------------------
#define TOOLTIPS_CLASSW L"tooltips_class32"
#define TOOLTIPS_CLASS TOOLTIPS_CLASSW
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_NOANIMATE 0x10
#define TTS_NOFADE 0x20
#define TTS_BALLOON 0x40

// Changes the meaning of uId from a number chosen by the owner to the window handle of the tool,
// whose whole area then shows the tip and whose rect is ignored.
#define TTF_IDISHWND 0x0001u
#define TTF_CENTERTIP 0x0002u
#define TTF_RTLREADING 0x0004u
// Lets the tooltip watch the tool's mouse messages itself. Without it the owner has to pass them
// on with TTM_RELAYEVENT or the tip does not appear.
#define TTF_SUBCLASS 0x0010u
#define TTF_TRACK 0x0020u
#define TTF_ABSOLUTE 0x0080u
#define TTF_TRANSPARENT 0x0100u

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_TRACKACTIVATE (WM_USER + 17)
#define TTM_TRACKPOSITION (WM_USER + 18)
#define TTM_SETTIPBKCOLOR (WM_USER + 19)
#define TTM_SETTIPTEXTCOLOR (WM_USER + 20)
// Also what permits several lines: until a width is set, the text is shown on one line and line
// breaks in it have no effect.
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)
#define TTM_ADDTOOL TTM_ADDTOOLW
#define TTM_DELTOOL TTM_DELTOOLW
#define TTM_GETTEXT TTM_GETTEXTW
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTW

#define TTN_FIRST (0u - 520u)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_NEEDTEXTW TTN_GETDISPINFOW
#define TTN_GETDISPINFO TTN_GETDISPINFOW
#define TTN_NEEDTEXT TTN_NEEDTEXTW
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)

// hwnd and uId together identify a tool, so TTM_DELTOOL and TTM_UPDATETIPTEXT need the same pair
// that TTM_ADDTOOL was given. Set cbSize before each use.
struct TTTOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
using TOOLINFOW = TTTOOLINFOW;
using TOOLINFO = TTTOOLINFOW;
using TTTOOLINFO = TTTOOLINFOW;
using LPTOOLINFO = TTTOOLINFOW*;

// The text request of a tool (TTN_GETDISPINFO / TTN_NEEDTEXT): point lpszText at the text
// or fill szText.
struct NMTTDISPINFOW {
  NMHDR hdr;
  // The text must outlive the handler, since it is read after the return: use static or member
  // storage, not a local buffer.
  LPWSTR lpszText;
  // Room for 79 characters and the terminator; longer text has to go through lpszText.
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using NMTTDISPINFO = NMTTDISPINFOW;
using TOOLTIPTEXTW = NMTTDISPINFOW;
using TOOLTIPTEXT = NMTTDISPINFOW;
using LPNMTTDISPINFOW = NMTTDISPINFOW*;

// ---------------------------------------------------------------------------------------------
// Rich edit (read-only display: plain text and a subset of RTF, colours and bold)
// ---------------------------------------------------------------------------------------------
#define RICHEDIT_CLASSW L"RichEdit20W"
#define RICHEDIT_CLASS RICHEDIT_CLASSW
#define MSFTEDIT_CLASS L"RICHEDIT50W"

#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_HIDESELECTION (WM_USER + 63)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_STREAMIN (WM_USER + 73)
#define EM_STREAMOUT (WM_USER + 74)
#define EM_GETTEXTRANGE (WM_USER + 75)
#define EM_SETOPTIONS (WM_USER + 77)
#define EM_GETTEXTLENGTHEX (WM_USER + 95)
#define EM_SETTEXTEX (WM_USER + 97)

#define SCF_DEFAULT 0x0000u
#define SCF_SELECTION 0x0001u
#define SCF_WORD 0x0002u
#define SCF_ALL 0x0004u

// A format change takes two words: CFM_ bits in dwMask choose what to touch, CFE_ bits in
// dwEffects give the new value. Bold goes on with CFM_BOLD and CFE_BOLD, and off with CFM_BOLD and
// dwEffects 0.
#define CFM_BOLD 0x00000001u
#define CFM_ITALIC 0x00000002u
#define CFM_UNDERLINE 0x00000004u
#define CFM_STRIKEOUT 0x00000008u
#define CFM_PROTECTED 0x00000010u
#define CFM_SIZE 0x80000000u
#define CFM_COLOR 0x40000000u
#define CFM_FACE 0x20000000u
#define CFE_BOLD 0x00000001u
#define CFE_ITALIC 0x00000002u
#define CFE_UNDERLINE 0x00000004u
// The same bit as CFM_COLOR, but in dwEffects. While it is set there, the system text colour is
// used and crTextColor is ignored, so clear it when setting a colour.
#define CFE_AUTOCOLOR 0x40000000u

// The stream format for EM_STREAMIN and EM_STREAMOUT. SF_UNICODE modifies SF_TEXT (together
// 0x0011), and SFF_SELECTION limits the operation to the selection instead of the whole text.
#define SF_TEXT 0x0001u
#define SF_RTF 0x0002u
#define SF_UNICODE 0x0010u
#define SFF_SELECTION 0x8000u

// Notifications are off until their bit is set with EM_SETEVENTMASK, which replaces the whole
// mask; combine with EM_GETEVENTMASK to keep the others.
#define ENM_CHANGE 0x00000001u
#define ENM_SELCHANGE 0x00080000u

// Begins with the same members as CHARFORMATW, and cbSize tells the receiver which of the two it
// got. Set it to the size of the type actually used, or the extra members are misread or ignored.
struct CHARFORMAT2W {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  // In twips, 20 to the point: a 10-point font is 200.
  LONG yHeight;
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  WCHAR szFaceName[LF_FACESIZE];
  WORD wWeight;
  SHORT sSpacing;
  COLORREF crBackColor;
  LCID lcid;
  DWORD dwReserved;
  SHORT sStyle;
  WORD wKerning;
  BYTE bUnderlineType;
  BYTE bAnimation;
  BYTE bRevAuthor;
  BYTE bUnderlineColor;
};
struct CHARFORMATW {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  WCHAR szFaceName[LF_FACESIZE];
};
using CHARFORMAT = CHARFORMATW;
using CHARFORMAT2 = CHARFORMAT2W;

// cpMax is one past the last character, so 0 and 5 cover the characters 0 to 4. Equal values are a
// bare caret, and 0 with -1 selects everything.
struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;
};

using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done);
// The control calls pfnCallback repeatedly, handing dwCookie back as its first argument. For
// reading in, the callback stores the number of bytes it supplied in *done and returns 0; zero
// bytes end the stream. A nonzero return stops it and is left in dwError, so check that after the
// message.
struct EDITSTREAM {
  DWORD_PTR dwCookie;
  DWORD dwError;
  EDITSTREAMCALLBACK pfnCallback;
};

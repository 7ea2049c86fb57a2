// Icons and cursors as objects: made from bitmaps (colour and mask), from icon and cursor
// resources and files, or the system's own; drawn with their mask or their alpha channel.
//
// Behaviour in brief:
// - An icon holds its pixels itself: GetIconInfo hands out new bitmaps that the caller
//   deletes, and the caller's bitmaps given to CreateIconIndirect stay the caller's.
// - A 32-bit colour image with any non-zero alpha is an alpha icon and is drawn with
//   AlphaBlend; any other is drawn with the mask (SRCAND), then the colour (SRCINVERT), so
//   a set mask bit over a non-black colour inverts the screen.
// - LoadIcon and LoadCursor (and LoadImage with LR_SHARED) give shared handles: the same
//   handle for the same resource, which DestroyIcon leaves alive (answering TRUE).
// - A null module names the system icons (IDI_*) and cursors (IDC_*); for LoadIcon and
//   LoadImage any other name with a null module is looked up in the program, as the
//   resource layer does everywhere (LoadCursor keeps to the system cursors).
// - Icon and cursor resources and files are checked against their bounds; a malformed one
//   gives null with ERROR_INVALID_DATA.
#pragma once

#include "platform/gui/Gdi.h"
#include "platform/gui/WinUser.h"

#include <cstdint>
#include <vector>

#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402
#endif

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;

#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_SHIELD MAKEINTRESOURCE(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

#define DI_MASK 0x0001u
#define DI_IMAGE 0x0002u
#define DI_NORMAL 0x0003u
#define DI_COMPAT 0x0004u
#define DI_DEFAULTSIZE 0x0008u
#define DI_NOMIRROR 0x0010u

// With a colour bitmap the icon takes its size from it and the mask (1 = transparent) from
// hbmMask; without one, hbmMask is twice as high: the AND mask above the XOR image.
HICON CreateIconIndirect(PICONINFO info);
// Monochrome planes of word-aligned rows (1 = transparent in `andBits`, 1 = white in `xorBits`);
// 32-bit colour `xorBits` (one plane) make a colour icon.
HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits,
                 const BYTE* xorBits);
HCURSOR CreateCursor(HINSTANCE instance, int xHotspot, int yHotspot, int width, int height,
                     const void* andPlane, const void* xorPlane);
BOOL GetIconInfo(HICON icon, PICONINFO info);
HICON CopyIcon(HICON icon);
inline HCURSOR CopyCursor(HCURSOR cursor)
{
  return CopyIcon(cursor);
}
BOOL DestroyIcon(HICON icon);

// One image of an icon or cursor resource (a DIB with its mask, or a PNG); a cursor's data
// starts with its hot spot (two WORDs). cx, cy 0: the image's own size (LR_DEFAULTSIZE: the
// system size); otherwise the image is stretched to that size.
HICON CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL icon, DWORD version, int cx, int cy, UINT flags);
HICON CreateIconFromResource(PBYTE bits, DWORD size, BOOL icon, DWORD version);

// The icon of the module's RT_GROUP_ICON resource at the system size (SM_CXICON), or a
// system icon (IDI_*) with a null module; shared.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
inline HICON LoadIcon(HINSTANCE instance, LPCWSTR name)
{
  return LoadIconW(instance, name);
}

// DrawIconEx: cx, cy 0 draw at the icon's size (DI_DEFAULTSIZE: at the system size); a brush
// fills the rectangle before the icon is drawn on it. DI_MASK or DI_IMAGE alone copy that part.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH background, UINT flags);
// At the system icon size, as DrawIconEx with DI_NORMAL | DI_DEFAULTSIZE.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// A copy of an icon or cursor (cx, cy 0: same size; otherwise stretched). Bitmaps are not
// served here (null).
HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags);

// The image list's image as a new icon (the caller destroys it); null for a bad index.
struct IMAGELIST_;
HICON ImageList_GetIcon(IMAGELIST_* list, int index, UINT flags);

namespace platform::gui {

// Whether a handle is a live icon or cursor made by this layer (system cursors included).
bool IsIconHandle(HICON icon);
// The icon's size; false for a handle that is none.
bool GetIconSize(HICON icon, SIZE& size);
// The icon's pixels, top-down, as 0xAARRGGBB with straight alpha, stretched to cx x cy
// (0: its own size): masked pixels have alpha 0. False for a handle that is no icon.
bool GetIconPixels(HICON icon, int cx, int cy, std::vector<std::uint32_t>& pixels);
// Makes an alpha icon of straight 0xAARRGGBB pixels (top-down); a pixel with alpha 0 is masked.
HICON CreateIconFromPixels(int width, int height, const std::uint32_t* pixels, bool isIcon, POINT hotspot);

// LoadImage's icon and cursor part (IMAGE_ICON / IMAGE_CURSOR, resources or LR_LOADFROMFILE).
HANDLE LoadIconImage(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
// The cursor resource loader the window manager uses for LoadCursor with a module.
HCURSOR LoadModuleCursor(HINSTANCE instance, LPCWSTR name);

} // namespace platform::gui

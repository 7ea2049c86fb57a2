// The fixed-size type definitions are header-only; these checks pin the sizes the
// system's file and wire formats rely on.
#include "platform/base/WinTypes.h"

static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(UINT) == 4 && sizeof(ULONG) == 4);
static_assert(sizeof(WORD) == 2 && sizeof(SHORT) == 2 && sizeof(BYTE) == 1);
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*) && sizeof(LRESULT) == sizeof(void*));
static_assert(sizeof(HRESULT) == 4 && sizeof(COLORREF) == 4 && sizeof(BOOL) == 4);
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(RECT) == 16 && sizeof(POINT) == 8);

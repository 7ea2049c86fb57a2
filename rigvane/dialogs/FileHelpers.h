// What the machine file dialogs (copy files, save to a removable drive, machine logs) share:
// whether a name stays inside the folder it is joined to, a copy that replaces a file of the same
// name in one step, a file's size and time from an open handle, the local time text of an epoch
// time, the text of a virtual list's cell and their text buttons.
#pragma once

#include "platform/base/String.h"

#include <cstdint>

class CWnd;
class VU21BitmapButton;
struct LVITEMW;

// Whether `name` is one plain file name: not empty, not "." or "..", and without a path
// separator, a drive colon or a NUL, so that a folder, a backslash and the name name a file
// inside that folder.
bool dlgfile_IsPlainName(const CString& name);

// Copies `from` over `to`: the copy is written beside `to` and replaces it only once complete,
// so a failed copy (a full or pulled drive, an unreadable source) leaves an earlier file of that
// name as it was. A read-only `to` is not replaced. The source is read up to the size it had
// when it was opened. True when `to` holds the copy.
bool dlgfile_CopyReplacing(const CString& from, const CString& to);

// The size in bytes and the last-write time (ms since 1970-01-01 UTC) of a file opened for
// reading with shared read; false when it cannot be opened so.
bool dlgfile_SizeAndTime(const CString& path, std::uint64_t& size, std::uint64_t& modified);

// An epoch time (ms since 1970-01-01 UTC) in local time as the short date, a blank and the
// time ("%x %X"), or in another strftime `format`.
CString dlgfile_LocalTimeText(std::uint64_t ms, const wchar_t* format = L"%x %X");

// Copies a cell's text into the list's request, cut to the room it gives.
void dlgfile_SetDispInfoText(const CString& text, LVITEMW& item);

// A text button of the control set in default colours over the template control `id`.
VU21BitmapButton* dlgfile_TextButton(CWnd* parent, UINT id, const wchar_t* text);

// The thread's last error, errno mapping, system message texts and FormatMessage.
#include "platform/base/WinError.h"

#include "platform/base/CodePage.h"
#include "platform/base/Heap.h"
#include "platform/base/String.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Keeps one error code per thread and turns error codes into text. A failed C library call goes
// through SetLastErrorFromErrno, which maps errno to a Win32 code and stores it for GetLastError.
// FormatMessageW and FormatMessageA share one template: SourceText picks the message,
// platform::FormatMessageSlots or platform::FormatMessageVa fills in the arguments, and the result
// goes to the caller's buffer or to a new heap block. The template's own failure paths return 0
// and leave the reason in the same per-thread code, so a caller must read it before another call
// on that thread overwrites it.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// One row of a message table, used for both the Win32 codes and the HRESULTs. The tables are
// scanned from the top and the first matching id wins, so a second row with the same id would
// never be reached.
struct MessageText {
  DWORD id;
  // Points to a string literal, so it stays valid for the whole run and is not freed. It is stored
  // without a line ending, which SourceText appends, and it may hold inserts such as %1 that the
  // formatter sees later.
  const char* text;
};

// English system texts, as Windows words them (each ends with CR LF, as there).
constexpr MessageText kSystemMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_BAD_ENVIRONMENT, "The environment is incorrect."},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_ACCESS, "The access code is invalid."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_CRC, "Data error (cyclic redundancy check)."},
    {ERROR_SEEK, "The drive cannot locate a specific area or track on the disk."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
     "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_BAD_NETPATH, "The network path was not found."},
    {ERROR_DEV_NOT_EXIST, "The specified network resource or device is no longer available."},
    {ERROR_NETNAME_DELETED, "The specified network name is no longer available."},
    {ERROR_BAD_NET_NAME, "The network name cannot be found."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_CANNOT_MAKE, "The directory or file cannot be created."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_OPEN_FAILED, "The system cannot open the device or file specified."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_WAIT_NO_CHILDREN, "There are no child processes to wait for."},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_SEEK_ON_DEVICE, "The file pointer cannot be set on the specified device or file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BAD_ARGUMENTS, "One or more arguments are not correct."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_LOCK_FAILED, "Unable to lock a region of a file."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_PIPE_BUSY, "All pipe instances are busy."},
    {ERROR_NO_DATA, "The pipe is being closed."},
    {ERROR_PIPE_NOT_CONNECTED, "No process is on the other end of the pipe."},
    {ERROR_MORE_DATA, "More data is available."},
    {WAIT_TIMEOUT, "The wait operation timed out."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller."},
    {ERROR_TOO_MANY_POSTS, "Too many posts were made to a semaphore."},
    {ERROR_PARTIAL_COPY, "Only part of a ReadProcessMemory or WriteProcessMemory request was completed."},
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2."},
    {ERROR_INVALID_ADDRESS, "Attempt to access invalid address."},
    {ERROR_ARITHMETIC_OVERFLOW, "Arithmetic result exceeded 32 bits."},
    {ERROR_PIPE_CONNECTED, "There is a process on other end of the pipe."},
    {ERROR_ABANDONED_WAIT_0, "One or more threads exited while holding a synchronization object."},
    {ERROR_ELEVATION_REQUIRED, "The requested operation requires elevation."},
    {ERROR_OPERATION_ABORTED,
     "The I/O operation has been aborted because of either a thread exit or an application request."},
    {ERROR_IO_INCOMPLETE, "Overlapped I/O event is not in a signaled state."},
    {ERROR_IO_PENDING, "Overlapped I/O operation is in progress."},
    {ERROR_NOACCESS, "Invalid access to memory location."},
    {ERROR_INVALID_FLAGS, "Invalid flags."},
    {ERROR_BADDB, "The configuration registry database is corrupt."},
    {ERROR_BADKEY, "The configuration registry key is invalid."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_KEY_HAS_CHILDREN,
     "Cannot create a symbolic link in a registry key that already has subkeys or values."},
    {ERROR_PROCESS_ABORTED, "The process terminated unexpectedly."},
    {ERROR_NO_UNICODE_TRANSLATION,
     "No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_DLL_INIT_FAILED, "A dynamic link library (DLL) initialization routine failed."},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error."},
    {ERROR_POSSIBLE_DEADLOCK, "A potential deadlock condition has been detected."},
    {ERROR_DEVICE_NOT_CONNECTED, "The device is not connected."},
    {ERROR_NOT_FOUND, "Element not found."},
    {ERROR_BAD_DEVICE, "The specified device name is invalid."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_CONNECTION_REFUSED, "The remote computer refused the network connection."},
    {ERROR_GRACEFUL_DISCONNECT, "The network connection was gracefully closed."},
    {ERROR_ADDRESS_ALREADY_ASSOCIATED,
     "The network transport endpoint was already associated with an address."},
    {ERROR_NETWORK_UNREACHABLE, "The network location cannot be reached."},
    {ERROR_HOST_UNREACHABLE, "The network location cannot be reached."},
    {ERROR_PORT_UNREACHABLE,
     "No service is operating at the destination network endpoint on the remote system."},
    {ERROR_CONNECTION_ABORTED, "The network connection was aborted by the local system."},
    {ERROR_PRIVILEGE_NOT_HELD, "A required privilege is not held by the client."},
    {ERROR_INTERNAL_ERROR, "An internal error occurred."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {ERROR_INVALID_MENU_HANDLE, "Invalid menu handle."},
    {ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class."},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist."},
    {ERROR_INVALID_INDEX, "Invalid index."},
    {ERROR_NO_SYSTEM_RESOURCES, "Insufficient system resources exist to complete the requested service."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file."},
    {ERROR_RESOURCE_LANG_NOT_FOUND, "The specified resource language ID cannot be found in the image file."},
    {ERROR_NOT_ENOUGH_QUOTA, "Not enough quota is available to process this command."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system."},
    {ERROR_NOT_CONNECTED, "This network connection does not exist."},
    {ERROR_INVALID_STATE,
     "The group or resource is not in the correct state to perform the requested operation."},
};

// HRESULTs of their own facility (Win32-facility HRESULTs use the Win32 texts).
constexpr MessageText kHresultMessages[] = {
    {0x8000FFFFu, "Catastrophic failure"},
    {0x80004001u, "Not implemented"},
    {0x80004002u, "No such interface supported"},
    {0x80004003u, "Invalid pointer"},
    {0x80004004u, "Operation aborted"},
    {0x80004005u, "Unspecified error"},
    {0x8000000Au, "The data necessary to complete this operation is not yet available."},
    {0x8000000Bu, "The operation attempted to access data outside the valid range"},
};

// Looks a code up in both tables and returns the bare text, or null when neither has it. Sets no
// error itself; SourceText turns the null into ERROR_MR_MID_NOT_FOUND.
const char* FindSystemText(DWORD id)
{
  // Compared with the full 32-bit id, before the code below may cut it down to its low 16 bits.
  for (const MessageText& m : kHresultMessages)
    if (m.id == id)
      return m.text;
  // A Win32 error carried in an HRESULT reads as the error itself.
  if ((id & 0xFFFF0000u) == 0x80070000u)
    id &= 0xFFFFu;
  // By now 0x80070005 has become 5 and finds "Access is denied.", the same row a plain 5 finds. An
  // HRESULT of another facility keeps its high bits and matches nothing here.
  for (const MessageText& m : kSystemMessages)
    if (m.id == id)
      return m.text;
  // A null here also covers valid Win32 codes that have no row in the table, so a new error
  // constant needs a row before FormatMessage can describe it.
  return nullptr;
}

// Fetches the unformatted message into text, in the caller's character type. The flags are tried
// in a fixed order: a caller's string wins over the system tables, and a module is considered
// last. With both the module and the system flag set, only the system tables are searched. On
// failure the last error is set and text is left as it was.
template <class Ch> bool SourceText(DWORD flags, LPCVOID source, DWORD id, std::basic_string<Ch>& text)
{
  if (flags & FORMAT_MESSAGE_FROM_STRING) {
    // The string flag makes the source pointer mandatory; without this check the assignment below
    // would read through null.
    if (!source) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    // The source must be NUL-terminated and made of the same character type as the FormatMessage
    // variant called, because the cast cannot check either. The message id plays no part on this
    // path.
    text = static_cast<const Ch*>(source);
    return true;
  }
  if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
    if (const char* found = FindSystemText(id)) {
      // Copies char by char into Ch, which widens correctly for wchar_t only because the table
      // texts are plain ASCII. A text with other characters would need a real conversion here.
      text.assign(found, found + std::strlen(found));
      // The line ending is added before formatting, so it counts towards the returned length and
      // also passes through the formatter's line break handling.
      text += Ch('\r');
      text += Ch('\n');
      return true;
    }
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return false;
  }
  // A module's message table: modules of this system carry none.
  SetLastError((flags & FORMAT_MESSAGE_FROM_HMODULE) ? ERROR_RESOURCE_TYPE_NOT_FOUND
                                                     : ERROR_INVALID_PARAMETER);
  return false;
}

// Common body of both FormatMessage variants. Returns the number of characters written without the
// terminator, or 0 on failure. For id 5 from the system tables the text is 17 characters plus CR
// LF, so the result is 19 and the buffer must hold 20. An empty message also gives 0, and this
// function sets no error of its own in that case.
template <class Ch>
DWORD FormatMessageT(DWORD flags, LPCVOID source, DWORD id, Ch* buffer, DWORD size, va_list* arguments)
{
  std::basic_string<Ch> text;
  // SourceText has already set the last error, so returning 0 is enough.
  if (!SourceText(flags, source, id, text))
    return 0;
  platform::MessageOptions options;
  // The low bits of the flags hold a line width, so they are compared as a whole: only the value
  // with every mask bit set turns the option on. Any other width, such as 80, leaves it off and is
  // not passed on.
  options.ignoreLineBreaks = (flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == FORMAT_MESSAGE_MAX_WIDTH_MASK;
  // Worth setting when the caller has no arguments, since a few system texts, such as the one for
  // ERROR_BAD_EXE_FORMAT, contain inserts.
  options.ignoreInserts = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
  std::basic_string<Ch> out;
  bool ok = false;
  // The same parameter has two meanings: with this flag it is the start of an array of argument
  // slots, without it a pointer to a va_list. A wrong flag would make the formatter read the
  // caller's memory in the wrong layout.
  if (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY)
    ok = platform::FormatMessageSlots(text.c_str(), reinterpret_cast<const platform::FormatSlot*>(arguments),
                                      128, out, options);
  else
    ok = platform::FormatMessageVa(text.c_str(), arguments, out, options);
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Needed in both output modes, because in allocate mode the pointer is where the address of the
  // new block is stored.
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // In this mode the buffer argument is really the address of a Ch pointer, and size is the least
  // number of characters to allocate, not a limit.
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // With 19 characters of output, a size of 0 allocates 20 and a size of 64 allocates 64. The
    // explicit size_t is needed because the two operands have different types and std::max could
    // not deduce one.
    const std::size_t chars = std::max<std::size_t>(out.size() + 1, size);
    // Fixed memory makes the returned handle the address itself, so it can be written to without
    // locking. The block passes to the caller, who releases it with LocalFree; this works because
    // LocalFree below forwards to GlobalFree, so the allocator here and the release there must
    // change together.
    Ch* block = static_cast<Ch*>(GlobalAlloc(GMEM_FIXED, chars * sizeof(Ch)));
    if (!block) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::copy(out.begin(), out.end(), block);
    // The copy does not include the terminator, so it is written separately; the extra character
    // in the allocation is reserved for it.
    block[out.size()] = 0;
    *reinterpret_cast<Ch**>(buffer) = block;
    return static_cast<DWORD>(out.size());
  }
  // The terminator counts, so 19 characters do not fit in a size of 19. Nothing is written on this
  // path: the caller gets no shortened text and must retry with a larger buffer or use allocate
  // mode.
  if (out.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(out.begin(), out.end(), buffer);
  buffer[out.size()] = 0;
  return static_cast<DWORD>(out.size());
}

} // namespace

// Reads the calling thread's own value; an error set on another thread is not visible here.
// Reading does not clear it.
DWORD GetLastError()
{
  return t_lastError;
}

// Overwrites the previous code unconditionally, including with ERROR_SUCCESS.
void SetLastError(DWORD error)
{
  t_lastError = error;
}

namespace platform {

// Pure mapping without side effects: the last error is untouched. Several errno values share one
// result, so the original errno cannot be recovered from it, and code that must tell them apart
// has to test errno first.
DWORD ErrorFromErrno(int err)
{
  switch (err) {
  case 0:
    return ERROR_SUCCESS;
  // ENOENT does not say whether the file or a parent directory is missing, so both read as a
  // missing file; ERROR_PATH_NOT_FOUND comes only from ENOTDIR.
  case ENOENT:
    return ERROR_FILE_NOT_FOUND;
  case ENOTDIR:
    return ERROR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
    return ERROR_ACCESS_DENIED;
  case EBADF:
    return ERROR_INVALID_HANDLE;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  case EINVAL:
  // No such process counts as a bad parameter, as Windows reports for an unknown process id.
  case ESRCH:
    return ERROR_INVALID_PARAMETER;
  // Gives ERROR_ALREADY_EXISTS, not ERROR_FILE_EXISTS, so callers that compare codes must test for
  // the former.
  case EEXIST:
    return ERROR_ALREADY_EXISTS;
  case ENOTEMPTY:
    return ERROR_DIR_NOT_EMPTY;
  case ENOSPC:
  case EDQUOT:
    return ERROR_DISK_FULL;
  case EMFILE:
  case ENFILE:
    return ERROR_TOO_MANY_OPEN_FILES;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  case EPIPE:
    return ERROR_BROKEN_PIPE;
  // On Linux EWOULDBLOCK has the same value, so adding a case for it would not compile. Any call
  // that would block, not just a file lock, ends up as a lock violation here.
  case EAGAIN:
    return ERROR_LOCK_VIOLATION;
  case EBUSY:
    return ERROR_BUSY;
  case ETXTBSY:
    return ERROR_SHARING_VIOLATION;
  case EXDEV:
    return ERROR_NOT_SAME_DEVICE;
  case ENODEV:
  case ENXIO:
    return ERROR_DEV_NOT_EXIST;
  case EIO:
    return ERROR_IO_DEVICE;
  // This is ERROR_TIMEOUT, a different code from the WAIT_TIMEOUT and ERROR_SEM_TIMEOUT that also
  // have texts above.
  case ETIMEDOUT:
    return ERROR_TIMEOUT;
  case ECANCELED:
  // An interrupted call becomes indistinguishable from a cancelled one, so a caller that wants to
  // retry on EINTR must do so before mapping.
  case EINTR:
    return ERROR_OPERATION_ABORTED;
  case ENOSYS:
    return ERROR_CALL_NOT_IMPLEMENTED;
  case EOPNOTSUPP:
    return ERROR_NOT_SUPPORTED;
  case EFBIG:
    return ERROR_FILE_TOO_LARGE;
  case ELOOP:
    return ERROR_CANT_RESOLVE_FILENAME;
  case ESPIPE:
    return ERROR_SEEK_ON_DEVICE;
  case ECHILD:
    return ERROR_WAIT_NO_CHILDREN;
  case EDEADLK:
    return ERROR_POSSIBLE_DEADLOCK;
  case ENOEXEC:
    return ERROR_BAD_EXE_FORMAT;
  // exec reports E2BIG when the arguments and environment together are too large, hence the
  // environment error.
  case E2BIG:
    return ERROR_BAD_ENVIRONMENT;
  case ERANGE:
    return ERROR_INSUFFICIENT_BUFFER;
  case EFAULT:
    return ERROR_NOACCESS;
  case EILSEQ:
    return ERROR_NO_UNICODE_TRANSLATION;
  case ECONNREFUSED:
    return ERROR_CONNECTION_REFUSED;
  case ECONNRESET:
    return ERROR_NETNAME_DELETED;
  case ECONNABORTED:
    return ERROR_CONNECTION_ABORTED;
  case ENETUNREACH:
    return ERROR_NETWORK_UNREACHABLE;
  case EHOSTUNREACH:
    return ERROR_HOST_UNREACHABLE;
  case ENOTCONN:
    return ERROR_NOT_CONNECTED;
  case EADDRINUSE:
    return ERROR_ADDRESS_ALREADY_ASSOCIATED;
  // Unlisted values still give a nonzero code, so an unknown failure never looks like success.
  default:
    return ERROR_GEN_FAILURE;
  }
}

// Returns the mapped code as well as storing it, so a caller can branch on it without a further
// GetLastError. Use this overload when errno was saved before cleanup calls that might change it.
DWORD SetLastErrorFromErrno(int err)
{
  const DWORD code = ErrorFromErrno(err);
  SetLastError(code);
  return code;
}

// Call it directly after the failing function: errno is read only here, and any library call in
// between may have replaced it.
DWORD SetLastErrorFromErrno()
{
  return SetLastErrorFromErrno(errno);
}

} // namespace platform

// The unnamed fourth parameter, the language id, is accepted and ignored, because the tables hold
// English texts only. The size is in wchar_t units, not bytes.
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD, LPWSTR lpBuffer, DWORD nSize,
                     va_list* Arguments)
{
  return FormatMessageT<wchar_t>(dwFlags, lpSource, dwMessageId, lpBuffer, nSize, Arguments);
}

// Source string and output are both char here, and the system texts need no code page conversion
// because they are ASCII.
DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize,
                     va_list* Arguments)
{
  return FormatMessageT<char>(dwFlags, lpSource, dwMessageId, lpBuffer, nSize, Arguments);
}

// Local and global memory are one heap here (as on 32/64-bit Windows): the buffers handed
// out for LocalFree (FormatMessage, CommandLineToArgvW) are fixed global blocks. The heap
// layer may define its own LocalFree, which then takes the place of this one.
__attribute__((weak)) HLOCAL LocalFree(HLOCAL mem)
{
  // The result is passed on unchanged, so callers see GlobalFree's convention: null on success,
  // the handle itself on failure.
  return GlobalFree(mem);
}

// File mappings and views, and the system figures that govern them.
//
// - A mapping over a file handle maps that file; one over INVALID_HANDLE_VALUE is backed
//   by anonymous memory (the paging file on Windows).
// - Named mappings backed by memory are shared by every process of the same user: the name
//   (without a "Local\" or "Global\" prefix) selects a POSIX shared-memory object
//   "/velmora-<uid>-<name with unsafe characters escaped>". Creating an existing name
//   opens it and reports ERROR_ALREADY_EXISTS, as on Windows. The object is removed when
//   the last process holding a handle closes it. A named mapping over a file is known by
//   its name inside this process only.
// - Views start at multiples of the allocation granularity (64 KB); other offsets fail
//   with ERROR_MAPPED_ALIGNMENT. A view keeps its mapping (and file) alive until unmapped.
// - A file mapping larger than its file extends the file (read-write mappings only).
#pragma once

#include "platform/base/Heap.h"
#include "platform/base/WinTypes.h"

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

constexpr DWORD SEC_IMAGE = 0x01000000;
constexpr DWORD SEC_RESERVE = 0x04000000;
constexpr DWORD SEC_COMMIT = 0x08000000;
constexpr DWORD SEC_NOCACHE = 0x10000000;

constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_EXECUTE = 0x0020;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

#ifndef ERROR_MAPPED_ALIGNMENT
#define ERROR_MAPPED_ALIGNMENT 1132
#endif
#ifndef ERROR_FILE_INVALID
#define ERROR_FILE_INVALID 1006
#endif

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name);
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);
HANDLE OpenFileMappingW(DWORD access, BOOL inheritHandle, LPCWSTR name);
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
LPVOID MapViewOfFileEx(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes,
                       LPVOID baseAddress);
// Accepts any address inside a view, as Windows does.
BOOL UnmapViewOfFile(LPCVOID address);
BOOL FlushViewOfFile(LPCVOID address, SIZE_T bytes);

inline HANDLE CreateFileMapping(HANDLE f, LPSECURITY_ATTRIBUTES s, DWORD p, DWORD h, DWORD l, LPCWSTR n)
{
  return CreateFileMappingW(f, s, p, h, l, n);
}
inline HANDLE OpenFileMapping(DWORD a, BOOL i, LPCWSTR n)
{
  return OpenFileMappingW(a, i, n);
}

constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM = 5;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

// Page size of the machine, allocation granularity 65536, processors available to us.
void GetSystemInfo(LPSYSTEM_INFO info);
inline void GetNativeSystemInfo(LPSYSTEM_INFO info)
{
  GetSystemInfo(info);
}

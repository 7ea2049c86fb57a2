// CLinkCE: copies files between the PC and a handheld controller through the handheld remote
// API, and lists a folder of the device. The library "rapi.dll" is loaded when the object is
// made and each operation looks its functions up by name, so the system runs without it (the
// transfer then fails). Every operation reports failure by its result only.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/rapi/Rapi.h"

#include <vector>

class CWnd;

class CLinkCE {
public:
  // The most bytes moved per read and write.
  static constexpr int kMaxBuffer = 65536;
  // How long Init waits for the device.
  static constexpr DWORD kConnectWait = 2000;

  CLinkCE();
  CLinkCE(const CLinkCE&) = default;
  CLinkCE& operator=(const CLinkCE&) = default;
  virtual ~CLinkCE();

  // 1 when a device is connected within `wait` milliseconds. The buffer size becomes the
  // requested size, at most kMaxBuffer.
  int Init(int bufferSize, DWORD wait = kConnectWait);
  int BufferSize() const { return m_bufferSize; }
  // Copies a PC file to the device (1 on success); the progress control, when given, gets the
  // range 0 to the size and the position after each block.
  int PC2CE(const wchar_t* pcPath, const wchar_t* devicePath, CWnd* progress);
  // Copies a device file to the PC (1 on success). The PC file is replaced as one step: a failed
  // copy leaves the earlier file as it was.
  int CE2PC(const wchar_t* devicePath, const wchar_t* pcPath, CWnd* progress);
  // The device files matching the pattern, named with the pattern's folder; 1 on success.
  int CEFolderContents(const wchar_t* pattern, std::vector<CE_FIND_DATA>& files);

private:
  template <class F> F Function(const char* name) const;

  int m_bufferSize = kMaxBuffer;
  HMODULE m_library = nullptr;
};

// The thread that brings the main window forward when a second copy of the program signals
// the named bring-forward event.
#pragma once

#include "velmora/KernelWrappers.h"

#include "platform/base/WinTypes.h"

#include <memory>

class SetForegroundThread : public qelv_util::WaitKillStopThread {
public:
  static constexpr DWORD kWaitMs = 100;
  SetForegroundThread(std::shared_ptr<qelv_util::EventWrapper>* foregroundEvent, HWND mainWindow,
                      DWORD waitMs = kWaitMs);

  int ExtraWaitHandleCount() const override { return 1; }
  bool AddExtraWaitHandles(HANDLE* handles, unsigned firstIndex) override;
  // Index 2 (the event) makes the main window the foreground window.
  int OnWaitResult(DWORD result) override;

private:
  std::shared_ptr<qelv_util::EventWrapper>* m_event;
  HWND m_mainWindow;
};

#include "velmora/SetForegroundThread.h"

#include "platform/gui/WinUser.h"

SetForegroundThread::SetForegroundThread(std::shared_ptr<qelv_util::EventWrapper>* foregroundEvent,
                                         HWND mainWindow, DWORD waitMs)
    : WaitKillStopThread(waitMs), m_event(foregroundEvent), m_mainWindow(mainWindow)
{
}

bool SetForegroundThread::AddExtraWaitHandles(HANDLE* handles, unsigned firstIndex)
{
  handles[firstIndex] = m_event && *m_event ? (*m_event)->Handle() : nullptr;
  return true;
}

int SetForegroundThread::OnWaitResult(DWORD result)
{
  if (result == WAIT_OBJECT_0 + 2)
    ::SetForegroundWindow(m_mainWindow);
  return 0;
}

// The end of a thread object its owner made with auto-delete off: waited for without a time-out
// (the owner has told it to stop), then deleted.
#pragma once

#include "platform/base/Sync.h"
#include "platform/mfc/WinThread.h"

inline void JoinAndDelete(CWinThread* thread)
{
  if (!thread)
    return;
  ::WaitForSingleObject(thread->m_hThread, INFINITE);
  delete thread;
}

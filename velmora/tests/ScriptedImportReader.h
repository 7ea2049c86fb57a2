// A background-import reader for the tests, on its own thread, and a message pump that waits
// for a condition.
#pragma once

#include "project/QJ3File.h"
#include "velmora/BackgroundImport.h"

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::test {

// A reader on its own thread: fills the import file, reports its script, and when asked to hold
// waits until it is stopped, then reports that it stopped.
class ScriptedReader : public IImportReader {
public:
  ScriptedReader(ImportCallback& callback, CQJ3File& file, std::function<void(CQJ3File&)> fill,
                 std::vector<ImportMessage> script, bool hold = false)
  {
    std::promise<void> done;
    m_done = done.get_future().share();
    m_thread = std::thread([this, &callback, &file, fill, script, hold, done = std::move(done)]() mutable {
      if (fill)
        fill(file);
      for (const ImportMessage& m : script)
        callback.Invoke(m);
      if (hold) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stop; });
        ImportMessage stopped;
        stopped.flags = importmsg_Stopped;
        callback.Invoke(stopped);
      }
      done.set_value();
    });
  }
  ~ScriptedReader() override { Stop(); }
  void Stop() override
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
      m_thread.join();
  }
  std::shared_future<void> Done() const { return m_done; }

private:
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::shared_future<void> m_done;
};

inline ImportMessage Message(std::uint32_t flags, std::uint32_t code = 0)
{
  ImportMessage m;
  m.flags = flags;
  m.code = code;
  return m;
}

// Dispatches the thread's messages until `done` holds; false when it does not within the bound.
template <class Pred> bool PumpUntil(Pred done, DWORD boundMs = 10000)
{
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
    if (done())
      return true;
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= boundMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, boundMs - spent, QS_ALLINPUT);
  }
}

} // namespace velmora::test

// What the query host's logger writes while a test's capture lives, in place of its channel.
#pragma once

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace nimqtest {

// Swaps the channel of the "NimqExt" logger for one that keeps message texts in memory, and puts
// the former channel back on destruction. Logging calls append to the list while Texts and Has
// read copies of it, so a test may look while other threads still log. Captures that overlap must
// end in reverse order, or the logger is left with the wrong channel.
class HostLogCapture {
public:
  HostLogCapture() : m_log(Poco::Logger::get("NimqExt")), m_previous(m_log.getChannel())
  {
    m_log.setChannel(m_kept);
  }
  ~HostLogCapture() { m_log.setChannel(m_previous); }
  std::vector<std::string> Texts() const { return m_kept->Texts(); }
  bool Has(const std::string& part) const
  {
    const auto texts = m_kept->Texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
  }

private:
  class Kept : public Poco::Channel {
  public:
    void log(const Poco::Message& message) override
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_texts.push_back(message.getText());
    }
    std::vector<std::string> Texts() const
    {
      // Copied under the lock, so a caller's loop is undisturbed by later messages.
      std::lock_guard<std::mutex> hold(m_lock);
      return m_texts;
    }

  private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_texts;
  };
  Poco::Logger& m_log;
  Poco::AutoPtr<Kept> m_kept{new Kept};
  Poco::AutoPtr<Poco::Channel> m_previous;
};

} // namespace nimqtest

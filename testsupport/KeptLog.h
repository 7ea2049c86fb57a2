// What one named logger writes while a test's KeptLog lives, in place of its channel (put back
// when it goes). Messages may come from any thread. Header-only: a test program that includes it
// links POCO's Foundation already, through the library under test.
#pragma once

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class KeptLog {
public:
  explicit KeptLog(const std::string& logger) : m_log(Poco::Logger::get(logger)), m_previous(m_log.getChannel())
  {
    m_log.setChannel(m_kept);
  }
  ~KeptLog() { m_log.setChannel(m_previous); }
  KeptLog(const KeptLog&) = delete;
  KeptLog& operator=(const KeptLog&) = delete;

  // The messages' texts, oldest first.
  std::vector<std::string> Texts() const { return m_kept->Texts(); }
  // Whether a message holds `part`.
  bool Has(const std::string& part) const
  {
    const std::vector<std::string> texts = Texts();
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

} // namespace testsupport

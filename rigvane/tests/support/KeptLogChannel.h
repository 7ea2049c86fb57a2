// A log channel that keeps the texts of the messages logged to it, for tests that wait on a
// warning (a thread slow to stop, for instance).
#pragma once

#include <Poco/Channel.h>
#include <Poco/Message.h>

#include <mutex>
#include <string>
#include <vector>

namespace rigvanetest {

class KeptLogChannel : public Poco::Channel {
public:
  void log(const Poco::Message& message) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_texts.push_back(message.getText());
  }
  std::vector<std::string> Texts()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_texts;
  }

private:
  std::mutex m_lock;
  std::vector<std::string> m_texts;
};

} // namespace rigvanetest

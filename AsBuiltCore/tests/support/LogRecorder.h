// Records the lines of named loggers while it lives (priority and text), for tests of what the
// as-built code reports.
#pragma once

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace asbuilt_test {

// Swaps a shared sink channel into the named loggers for its lifetime, so whatever code under test
// logs through them lands in one list. The constructor saves each logger's channel and level by
// position, and the destructor puts them back by the same index. Logging threads append and tests
// query under one mutex.
class LogRecorder {
public:
  struct Line {
    std::string logger;
    std::string text;
    int priority;
  };

  explicit LogRecorder(std::vector<std::string> names) : m_names(std::move(names)), m_channel(new Sink(*this))
  {
    for (const auto& name : m_names) {
      auto& logger = Poco::Logger::get(name);
      m_saved.push_back({logger.getChannel(), logger.getLevel()});
      logger.setChannel(m_channel);
      // Poco numbers priorities upward as they get less urgent, so trace (8) lets every standard
      // priority through.
      logger.setLevel(Poco::Message::PRIO_TRACE);
    }
  }
  ~LogRecorder()
  {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
      auto& logger = Poco::Logger::get(m_names[i]);
      logger.setChannel(m_saved[i].first);
      logger.setLevel(m_saved[i].second);
    }
  }
  // The sink holds a reference to this very object, so a copy would share a channel that still
  // writes into the original.
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  // Returns a copy, so the caller can walk it without the lock while other threads keep logging.
  std::vector<Line> Lines() const
  {
    std::lock_guard lock(m_lock);
    return m_lines;
  }
  // Lines whose text is exactly text.
  std::size_t Count(const std::string& text) const
  {
    std::lock_guard lock(m_lock);
    return std::count_if(m_lines.begin(), m_lines.end(), [&](const Line& line) { return line.text == text; });
  }
  bool Has(const std::string& text, int priority) const
  {
    std::lock_guard lock(m_lock);
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [&](const Line& line) { return line.text == text && line.priority == priority; });
  }

private:
  class Sink : public Poco::Channel {
  public:
    explicit Sink(LogRecorder& owner) : m_owner(owner) {}
    void log(const Poco::Message& message) override
    {
      std::lock_guard lock(m_owner.m_lock);
      // The message source is the logger's name, which tells apart lines from loggers sharing this
      // sink.
      m_owner.m_lines.push_back({message.getSource(), message.getText(), int(message.getPriority())});
    }

  private:
    LogRecorder& m_owner;
  };

  std::vector<std::string> m_names;
  Poco::AutoPtr<Poco::Channel> m_channel;
  std::vector<std::pair<Poco::AutoPtr<Poco::Channel>, int>> m_saved;
  mutable std::mutex m_lock;
  std::vector<Line> m_lines;
};

} // namespace asbuilt_test

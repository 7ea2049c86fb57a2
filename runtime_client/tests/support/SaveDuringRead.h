// A REST client that lets a test run work, such as a save of properties, while a GET of one path
// is under way: the runtime answers the GET first, the work runs, and only then does the caller
// get the answer, as when a refresh's reply arrives after a save's.
#pragma once

#include "runtime_client/RestClient.h"

#include <functional>
#include <string>
#include <utility>

namespace rctest {

class SaveDuringRead : public rest::IClient {
public:
  explicit SaveDuringRead(rest::IClient& inner) : m_inner(inner) {}

  // The next GET of `path` runs `work` between the runtime's answer and its return.
  void Between(std::string path, std::function<void()> work)
  {
    m_path = std::move(path);
    m_work = std::move(work);
  }

  rest::Response Get(const std::string& path) override
  {
    rest::Response response = m_inner.Get(path);
    if (path == m_path && m_work)
      std::exchange(m_work, nullptr)();
    return response;
  }
  rest::Response Put(const std::string& path, const std::string& body) override { return m_inner.Put(path, body); }
  rest::Response Post(const std::string& path, const std::string& body) override
  {
    return m_inner.Post(path, body);
  }
  rest::Response Delete(const std::string& path) override { return m_inner.Delete(path); }

private:
  rest::IClient& m_inner;
  std::string m_path;
  std::function<void()> m_work;
};

} // namespace rctest

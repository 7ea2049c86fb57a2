// A REST client for the fuzz targets that answers every request with one reply body, so that
// readers of the runtime's replies get the fuzzer's bytes.
#pragma once

#include "runtime_client/RestClient.h"

#include <exception>
#include <stdexcept>
#include <string>

#include <json/value.h>

namespace rcfuzz {

class FuzzClient : public rest::IClient {
public:
  explicit FuzzClient(std::string body, int status = 200) : m_body(std::move(body)), m_status(status) {}
  rest::Response Get(const std::string&) override { return Reply(); }
  rest::Response Put(const std::string&, const std::string&) override { return Reply(); }
  rest::Response Post(const std::string&, const std::string&) override { return Reply(); }
  rest::Response Delete(const std::string&) override { return Reply(); }

private:
  rest::Response Reply() const { return rest::Response(m_status, m_body, {}); }
  std::string m_body;
  int m_status;
};

// Runs `call`; the exceptions the runtime client documents (the standard ones it raises and the
// JSON library's) end it quietly, anything else escapes and fails the fuzz run.
template <class Call> void Documented(Call call)
{
  try {
    call();
  } catch (const Json::Exception&) {
  } catch (const std::runtime_error&) {
  } catch (const std::logic_error&) {
  }
}

} // namespace rcfuzz

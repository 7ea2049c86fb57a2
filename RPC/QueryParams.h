// The texts that travel with a call: '&'-separated key=value pairs, without escaping. The far end
// puts a numeric "status" into its response text; callers take exactly 200 as success.
#pragma once

#include <cstdint>
#include <string>

namespace rpc {

class QueryParams {
public:
  static constexpr std::uint32_t kMaxParams = 50;

  // Throws "too many params" for more than 50 parameters (50 '&' or more).
  explicit QueryParams(const std::string& text);

  // The value of the first parameter whose key is exactly key; false leaves value untouched.
  bool GetValue(const char* key, std::string& value) const;
  // "status" read as a decimal integer (leading blanks, a sign, digits; the rest ignored).
  bool GetStatus(int& status) const;

private:
  std::string m_text;
  std::uint32_t m_ends[kMaxParams] = {};
  std::uint32_t m_count = 0;
};

// The text with the value of its api_token parameter replaced by "***", for log lines.
std::string MaskAccessToken(const std::string& text);

} // namespace rpc

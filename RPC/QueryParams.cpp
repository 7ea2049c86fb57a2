#include "RPC/QueryParams.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace rpc {

QueryParams::QueryParams(const std::string& text) : m_text(text)
{
  for (std::size_t i = 0; i <= m_text.size(); ++i) {
    if (i < m_text.size() && m_text[i] != '&')
      continue;
    if (m_count == kMaxParams)
      throw std::runtime_error("too many params");
    m_ends[m_count++] = static_cast<std::uint32_t>(i);
  }
}

bool QueryParams::GetValue(const char* key, std::string& value) const
{
  const std::size_t keyLength = std::strlen(key);
  std::size_t start = 0;
  for (std::uint32_t i = 0; i < m_count; ++i) {
    const std::size_t end = m_ends[i];
    if (end > start) {
      const std::size_t equals = m_text.find('=', start);
      if (equals < end && equals - start == keyLength && m_text.compare(start, keyLength, key) == 0) {
        value.assign(m_text, equals + 1, end - equals - 1);
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

bool QueryParams::GetStatus(int& status) const
{
  std::string value;
  if (!GetValue("status", value))
    return false;
  int parsed = 0;
  if (std::sscanf(value.c_str(), "%d", &parsed) != 1)
    return false;
  status = parsed;
  return true;
}

std::string MaskAccessToken(const std::string& text)
{
  static const std::string kKey = "api_token=";
  std::string masked = text;
  std::size_t at = 0;
  while ((at = masked.find(kKey, at)) != std::string::npos) {
    if (at == 0 || masked[at - 1] == '&') {
      const std::size_t valueStart = at + kKey.size();
      const std::size_t valueEnd = std::min(masked.find('&', valueStart), masked.size());
      masked.replace(valueStart, valueEnd - valueStart, "***");
      at = valueStart + 3;
    } else {
      at += kKey.size();
    }
  }
  return masked;
}

} // namespace rpc

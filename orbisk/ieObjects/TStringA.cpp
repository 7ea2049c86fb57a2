/*
 * Builds an 8-bit text in a byte vector whose last element stays a zero byte: appended text goes
 * in just before that byte, prepended text at the front, and a null pointer adds nothing.
 */
#include "orbisk/ieObjects/TStringA.h"

#include "orbisk/ieObjects/IEUtils.h"

#include <algorithm>
#include <cstring>

namespace IEUtils {

TStringA::TStringA() : m_bytes(1, '\0') {}

void TStringA::Add(const char* text)
{
  if (!text)
    return;
  m_bytes.insert(m_bytes.end() - 1, text, text + std::strlen(text));
}

void TStringA::Add(const qelv_text::CQelvStringT<wchar_t>& text)
{
  char* ansi = AllocateMBCString(text);
  Add(ansi);
  DeAllocMBCString(ansi);
}

void TStringA::AddLeft(char c) { m_bytes.insert(m_bytes.begin(), c); }

void TStringA::AddLeft(const char* text)
{
  if (!text)
    return;
  m_bytes.insert(m_bytes.begin(), text, text + std::strlen(text));
}

int TStringA::Extract(TStringA& target, int n)
{
  const int count = std::max(0, std::min(n, length()));
  if (&target == this)
    return count;
  // With "abcdef" and n = 4, `target` becomes "abcd" with a zero byte of its own, "ef" stays here
  // with the old one, and 4 is returned.
  target.m_bytes.assign(m_bytes.begin(), m_bytes.begin() + count);
  target.m_bytes.push_back('\0');
  m_bytes.erase(m_bytes.begin(), m_bytes.begin() + count);
  return count;
}

void TStringA::FillWith(int wanted, char c)
{
  if (length() < wanted)
    m_bytes.insert(m_bytes.end() - 1, static_cast<std::size_t>(wanted - length()), c);
}

} // namespace IEUtils

#include "dovrel/compass/CompassSentence.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Splits at every separator; runs of separators give no empty tokens.
std::vector<std::string_view> Tokens(std::string_view line)
{
  constexpr std::string_view kSeparators = "$,*\r\n";
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  while (start < line.size()) {
    start = line.find_first_not_of(kSeparators, start);
    if (start == std::string_view::npos)
      break;
    std::size_t end = line.find_first_of(kSeparators, start);
    if (end == std::string_view::npos)
      end = line.size();
    tokens.push_back(line.substr(start, end - start));
    start = end;
  }
  return tokens;
}

// A whole token as a finite decimal number (an optional sign, digits, a point, an exponent).
bool Number(std::string_view token, double& value)
{
  if (!token.empty() && token.front() == '+')
    token.remove_prefix(1);
  if (token.empty())
    return false;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  return error == std::errc() && end == token.data() + token.size() && std::isfinite(value);
}

bool Hex(std::string_view token, unsigned& value)
{
  if (token.empty())
    return false;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, 16);
  return error == std::errc() && end == token.data() + token.size();
}

} // namespace

unsigned char CompassChecksum(std::string_view text)
{
  unsigned char sum = 0;
  for (std::size_t i = 1; i < text.size(); ++i)
    sum ^= static_cast<unsigned char>(text[i]);
  return sum;
}

std::string FrameCompassCommand(std::string_view command)
{
  char check[8];
  std::snprintf(check, sizeof check, "*%02X\r\n", static_cast<unsigned>(CompassChecksum(command)));
  return std::string(command) + check;
}

bool ParseCompassSentence(std::string_view line, CompassReading& reading)
{
  const std::vector<std::string_view> tokens = Tokens(line);
  if (tokens.size() != 9 || tokens[0] != "PTNTCCD")
    return false;
  double fields[5];
  for (int i = 0; i < 5; ++i)
    if (!Number(tokens[static_cast<std::size_t>(i) + 1], fields[i]))
      return false;
  unsigned declared = 0;
  if (!Hex(tokens[8], declared))
    return false;
  const std::size_t star = line.find('*');
  if (star == std::string_view::npos || line.empty())
    return false;
  // The characters from the second of the line up to the first "*".
  unsigned char sum = 0;
  for (std::size_t i = 1; i < star; ++i)
    sum ^= static_cast<unsigned char>(line[i]);
  if (sum != declared)
    return false;
  constexpr double kScale = 1.0 / 32768.0;
  reading.pitchSlope = fields[0] * kScale;
  reading.rollSlope = fields[1] * kScale;
  reading.magX = fields[2];
  reading.magY = fields[3];
  reading.magZ = fields[4];
  return true;
}

std::vector<std::string> CompassLineReader::Take(std::string_view bytes)
{
  std::vector<std::string> lines;
  for (const char byte : bytes) {
    // Every sentence starts with "$": bytes held before one are noise, and one that follows an
    // over-long line without its line feed ends the skip.
    if (byte == '$') {
      m_skipping = false;
      m_line.assign(1, byte);
      continue;
    }
    if (m_skipping) {
      m_skipping = byte != '\n';
      continue;
    }
    m_line.push_back(byte);
    if (byte == '\n') {
      lines.push_back(std::move(m_line));
      m_line.clear();
    } else if (m_line.size() >= m_limit) {
      // Its line feed would make it longer than the limit.
      m_line.clear();
      m_skipping = true;
      ++m_dropped;
    }
  }
  return lines;
}

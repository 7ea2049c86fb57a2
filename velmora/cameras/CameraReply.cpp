#include "velmora/cameras/CameraReply.h"

#include "velmora/cameras/CameraNames.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace velmora::cameras {

namespace {

// The tokens of a line delimited by any of "=", carriage return and line feed, leading ones
// skipped: the first two, empty when the line has fewer.
std::pair<std::wstring, std::wstring> TwoTokens(std::wstring_view line)
{
  static constexpr wchar_t kDelimiters[] = L"=\r\n";
  std::wstring tokens[2];
  std::size_t at = 0;
  for (std::wstring& token : tokens) {
    at = line.find_first_not_of(kDelimiters, at);
    if (at == std::wstring_view::npos)
      break;
    const std::size_t end = line.find_first_of(kDelimiters, at);
    token =
        std::wstring(line.substr(at, end == std::wstring_view::npos ? std::wstring_view::npos : end - at));
    if (end == std::wstring_view::npos)
      break;
    at = end;
  }
  return {tokens[0], tokens[1]};
}

bool EqualsNoCase(const CString& a, const wchar_t* b)
{
  return a.CompareNoCase(b) == 0;
}

} // namespace

bool CameraReply::Parse(const CString& reply)
{
  m_pairs.clear();
  const std::wstring_view text(reply.GetString(),
                               static_cast<std::size_t>(std::min(reply.GetLength(), kMaxText)));
  if (text.empty())
    return false;
  constexpr std::size_t npos = std::wstring_view::npos;
  std::size_t at = 0;
  // Each mark's next place is looked for again only once the lines have passed it: a reply of
  // many lines without one is read once, not once a line.
  std::size_t eq = text.find(L'='), lf = text.find(L'\n'), cr = text.find(L'\r');
  const auto next = [&](std::size_t& place, wchar_t mark) {
    if (place != npos && place < at)
      place = text.find(mark, at);
  };
  while (at < text.size() && m_pairs.size() < kMaxPairs) {
    next(eq, L'=');
    next(lf, L'\n');
    next(cr, L'\r');
    std::size_t lineEnd = npos;
    if (lf != npos && cr != npos)
      lineEnd = std::max(lf, cr);
    else
      lineEnd = lf != npos ? lf : cr;
    if (eq != npos && eq > 0 && (lineEnd == npos || eq < lineEnd)) {
      const auto [key, value] = TwoTokens(text.substr(at, lineEnd == npos ? npos : lineEnd - at));
      if (!key.empty() && !value.empty())
        m_pairs.emplace_back(CString(key.c_str()), CString(value.c_str()));
    }
    if (lineEnd == npos)
      break;
    at = lineEnd + 1;
  }
  return !m_pairs.empty();
}

const CString& CameraReply::Value(const CString& key) const
{
  for (const auto& [k, v] : m_pairs)
    if (k.CompareNoCase(key) == 0)
      return v;
  return m_empty;
}

bool ImageSizeFromReply(const CameraReply& reply, int& width, int& height)
{
  if (reply.Count() != 3)
    return false;
  const int w = EqualsNoCase(reply.Value(L"Image.I0.Appearance.SquarePixelEnabled"), L"yes") ? 640 : 704;
  const int h = EqualsNoCase(reply.Value(L"ImageSource.I0.Video.DetectedType"), L"NTSC") ? 480 : 576;
  const CString& resolution = reply.Value(L"Image.I0.Appearance.Resolution");
  int divisor = 0;
  for (const wchar_t* full : {L"4CIF", L"2CIFEXP", L"2CIF"})
    if (EqualsNoCase(resolution, full))
      divisor = 1;
  if (EqualsNoCase(resolution, L"CIF"))
    divisor = 2;
  if (EqualsNoCase(resolution, L"QCIF"))
    divisor = 4;
  if (divisor == 0)
    return false;
  width = w / divisor;
  height = h / divisor;
  return true;
}

bool PresetsFromReplies(const CameraReply& presets, const CameraReply& home, std::vector<CString>& names,
                        int& homeIndex)
{
  if (presets.Count() == 0 || home.Count() != 1)
    return false;
  const CString& homeNumber = home.Pairs().front().second;
  names.clear();
  homeIndex = -1;
  static constexpr wchar_t kPrefix[] = L"presetposno";
  constexpr int kPrefixLength = 11;
  constexpr int kMaxNumber = 30;
  for (std::size_t i = 0; i < presets.Count(); ++i) {
    const auto& [key, value] = presets.Pairs()[i];
    if (homeIndex < 0) {
      if (key.GetLength() <= kPrefixLength || key.Left(kPrefixLength) != kPrefix)
        return false;
      const CString number = key.Mid(kPrefixLength);
      if (number.GetLength() > kMaxNumber)
        return false;
      if (number.CompareNoCase(homeNumber) == 0)
        homeIndex = static_cast<int>(i);
    }
    names.push_back(DecodePresetName(value));
  }
  return true;
}

bool ZoomLevelFromValue(const CString& value, int& level)
{
  const int n = value.GetLength();
  if (n == 0 || n > 9)
    return false;
  for (int i = 0; i < n; ++i)
    if (!std::iswdigit(value[i]))
      return false;
  const long v = std::wcstol(value.GetString(), nullptr, 10);
  // The inverse of the value sent for a level, whose 1 stands for level 0: 4999 is level 49.
  level = std::clamp(static_cast<int>(static_cast<double>(v - 1) / 9998.0 * 100.0), 0, 100);
  return true;
}

int ZoomValueForLevel(int level)
{
  return static_cast<int>(static_cast<double>(level) / 100.0 * 9998.0) + 1;
}

int SteppedZoomLevel(int level, int direction)
{
  struct Step {
    int below;
    int step;
  };
  static constexpr Step kIn[] = {{8, 1}, {14, 2}, {20, 3}, {40, 5}};
  static constexpr Step kOut[] = {{9, 1}, {16, 2}, {23, 3}, {45, 5}};
  const bool in = direction > 0;
  int step = 10;
  for (const Step& s : in ? kIn : kOut)
    if (level < s.below) {
      step = s.step;
      break;
    }
  return std::clamp(in ? level + step : level - step, 0, 100);
}

} // namespace velmora::cameras

// Fuzz target for the readers of a site camera's replies: any bytes (the ANSI text a camera
// sends, split at the first NUL into a first and a second reply) go through the key=value
// parser, the image size, the preset list with its home reply and the zoom value, and the
// names that go back to the camera or into a file name.
//
// What must hold: every pair has a non-empty key and value holding no "=" or line end, the
// pairs are within their bound and the parse's result says whether there are any; an image size
// is one of the sizes the resolutions give; a preset list has one name per pair and a home index
// inside it or -1; a zoom level is 0 to 100; a preset name comes back from its encoding, which
// holds nothing that starts another parameter; a file-name part is never empty, holds no
// separator and no "..".
//
// Built by `make fuzz` (build-fuzz/bin/camerareply_fuzz); seeded with the replies in
// fuzz/seeds/camerareply/.
#include "platform/base/CodePage.h"
#include "velmora/cameras/CameraNames.h"
#include "velmora/cameras/CameraReply.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using velmora::cameras::CameraReply;

namespace {

void CameraFuzzCheck(bool holds)
{
  if (!holds)
    std::abort();
}

CString CameraFuzzText(const std::uint8_t* data, std::size_t size)
{
  const std::wstring wide = platform::FromAnsi(reinterpret_cast<const char*>(data), size);
  return CString(wide.c_str());
}

void CameraFuzzReply(const CameraReply& reply, bool parsed)
{
  CameraFuzzCheck(parsed == (reply.Count() > 0));
  CameraFuzzCheck(reply.Count() <= CameraReply::kMaxPairs);
  for (const auto& pair : reply.Pairs()) {
    const CString& key = pair.first;
    const CString& value = pair.second;
    CameraFuzzCheck(!key.IsEmpty() && !value.IsEmpty());
    CameraFuzzCheck(key.FindOneOf(L"=\r\n") < 0 && value.FindOneOf(L"=\r\n") < 0);
    // The first pair of a key (without case) is the one Value gives.
    const auto first = std::find_if(reply.Pairs().begin(), reply.Pairs().end(),
                                    [&](const auto& p) { return p.first.CompareNoCase(key) == 0; });
    CameraFuzzCheck(reply.Value(key) == first->second);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // Each part is read as far as a NUL; a NUL ends the text an ANSI reply block holds.
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t firstSize = nul ? static_cast<std::size_t>(nul - data) : size;
  const CString first = CameraFuzzText(data, firstSize);
  const CString second = nul ? CameraFuzzText(nul + 1, size - firstSize - 1) : CString();

  CameraReply a, b;
  CameraFuzzReply(a, a.Parse(first));
  CameraFuzzReply(b, b.Parse(second));

  int width = -1, height = -1;
  if (velmora::cameras::ImageSizeFromReply(a, width, height)) {
    const int widths[] = {640, 704, 320, 352, 160, 176};
    const int heights[] = {480, 576, 240, 288, 120, 144};
    CameraFuzzCheck(std::find(std::begin(widths), std::end(widths), width) != std::end(widths));
    CameraFuzzCheck(std::find(std::begin(heights), std::end(heights), height) != std::end(heights));
  } else {
    CameraFuzzCheck(width == -1 && height == -1);
  }

  std::vector<CString> names;
  int home = 7;
  if (velmora::cameras::PresetsFromReplies(a, b, names, home)) {
    CameraFuzzCheck(names.size() == a.Count());
    CameraFuzzCheck(home >= -1 && home < static_cast<int>(names.size()));
  }

  int level = -1;
  if (velmora::cameras::ZoomLevelFromValue(a.Value(L"zoom"), level))
    CameraFuzzCheck(level >= 0 && level <= 100);
  if (velmora::cameras::ZoomLevelFromValue(first, level))
    CameraFuzzCheck(level >= 0 && level <= 100);

  const CString encoded = velmora::cameras::EncodePresetName(first);
  CameraFuzzCheck(encoded.FindOneOf(L"&= #?\r\n") < 0);
  CameraFuzzCheck(velmora::cameras::DecodePresetName(encoded) == first);

  const CString part = velmora::cameras::SafeFileNamePart(first);
  CameraFuzzCheck(!part.IsEmpty() && part.GetLength() <= velmora::cameras::kMaxFileNamePart);
  CameraFuzzCheck(part.Find(L"..") < 0 && part.FindOneOf(L"/\\") < 0 && part[0] != L'.');
  return 0;
}

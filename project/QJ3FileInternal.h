// Helpers shared by the project object's source files.
#pragma once

#include "platform/base/WinTime.h"

#include "zentha/Conversions.h"

#include <cstddef>
#include <cstdint>

class CProgressCtrl;

namespace qjfile_detail {

// 100-nanosecond ticks from 1601 (the FILETIME epoch) to 1970.
inline constexpr std::uint64_t kEpochFileTime = 116444736000000000ull;

// Copies at most `chars` characters of `text` (null: none) and a terminator into `field`, which
// holds chars + 1.
void CopyField(wchar_t* field, std::size_t chars, const wchar_t* text);
// Milliseconds since 1970 as a FILETIME; 0 gives the current time.
FILETIME FileTimeFromJava(std::uint64_t ms);
// False (and `ms` untouched) for a time before 1970.
bool JavaFromFileTime(const FILETIME& ft, std::uint64_t& ms);
std::uint64_t NowJava();
// Moves the control (when given) to done × 100 / total.
void SetProgress(CProgressCtrl* progress, std::uint64_t done, std::uint64_t total);

// An id for a new surface entry, drill pattern or region: the given one when it is neither 0
// (which reads back as "assign one") nor 0xFFFF (the "none" of the current ids, which would make
// it current in a project without one) and not taken; otherwise one drawn until it is none of
// these. With `count` items holding every id already, the draw cannot avoid a clash and one draw
// is kept.
template <class Taken> std::uint16_t UnusedId(std::uint16_t given, std::size_t count, Taken taken)
{
  constexpr std::uint16_t kNone = 0xFFFF;
  if (given != 0 && given != kNone && !taken(given))
    return given;
  if (count >= 0xFFFE)
    return _random_uint16();
  for (;;) {
    const std::uint16_t id = _random_uint16();
    if (id != 0 && id != kNone && !taken(id))
      return id;
  }
}

} // namespace qjfile_detail

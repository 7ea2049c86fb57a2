// The readings a peer or a file can hold that are no number. A reader must refuse each one as
// a value, so the tests of every reader walk the same three.
#pragma once

#include <array>
#include <limits>

namespace testsupport {

template <class T>
inline constexpr std::array<T, 3> kNoNumbers{std::numeric_limits<T>::quiet_NaN(),
                                             std::numeric_limits<T>::infinity(),
                                             -std::numeric_limits<T>::infinity()};

} // namespace testsupport

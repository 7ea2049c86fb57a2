// The growable array the geometry, surface and design-file code keep their index and point
// lists in. It is the standard vector under the library's own name, so that lists can be
// handed between the libraries with one spelling.
#pragma once

#include <memory>
#include <vector>

namespace qelv_lib {

template <class T, class Allocator = std::allocator<T>> class tlVector : public std::vector<T, Allocator> {
public:
  using std::vector<T, Allocator>::vector;
};

} // namespace qelv_lib

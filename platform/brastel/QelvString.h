// The outside utility library's text type: the framework's string with its value semantics,
// searching, trimming and editing, 8-bit construction in the ANSI code page and formatting
// through the platform's Windows-semantics formatter. Comparisons answer 0 when equal.
#pragma once

#include "platform/base/String.h"

namespace qelv_text {

template <class XCHAR> class CQelvStringT : public CStringT<XCHAR> {
public:
  using Base = CStringT<XCHAR>;
  using Base::Base;
  CQelvStringT() = default;
  CQelvStringT(const Base& other) : Base(other) {}
  CQelvStringT(Base&& other) noexcept : Base(std::move(other)) {}
};

} // namespace qelv_text

// cOleDate: the date form the site database's parameters and columns use (an automation date,
// days since 1899-12-30), made from and turned back into seconds since 1970-01-01 UTC. No
// local-time correction is applied either way.
#pragma once

#include "platform/com/Variant.h"

#include <cstdint>

namespace Nimbrel {

class cOleDate {
public:
  // The value that marks an invalid date.
  static constexpr double kInvalid = -657435.0;

  cOleDate() = default;
  // A VT_DATE as it is; any other value converted to a date; invalid when that fails.
  explicit cOleDate(const VARIANT& value);
  // UTC seconds broken down as UTC; invalid when the breakdown or the conversion fails.
  explicit cOleDate(std::int64_t utcSeconds);

  _variant_t ToVariant() const;
  // Seconds since 1970-01-01 UTC; -1 when the date cannot be converted.
  std::int64_t ToTime64() const;
  double Value() const { return date; }

  double date = kInvalid;
};

} // namespace Nimbrel

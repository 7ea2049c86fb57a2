// CThrowHR: an HRESULT holder that throws itself when a failure code is assigned, so a run of
// COM calls reads as plain assignments (`hr = rs->raw_MoveNext();`).
#pragma once

#include "platform/com/ComError.h"

namespace Nimbrel {

class CThrowHR {
public:
  CThrowHR() = default;
  CThrowHR(const CThrowHR& other) = default;
  CThrowHR& operator=(const CThrowHR& other) = default;
  virtual ~CThrowHR() = default;

  // Stores the code; a negative one throws a copy of this object carrying it.
  CThrowHR& operator=(HRESULT code)
  {
    hr = code;
    if (FAILED(code))
      throw CThrowHR(*this);
    return *this;
  }

  HRESULT hr = 0;
};

} // namespace Nimbrel

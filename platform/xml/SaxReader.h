// Internal: the SAX reader class.
#pragma once

#include "platform/xml/Sax.h"

namespace platform::xml {

class SaxReader {
public:
  // CoCreateInstance entry point.
  static HRESULT Create(REFIID iid, void** object);
};

} // namespace platform::xml

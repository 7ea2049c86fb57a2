// One browse of the ODBC driver manager (SQLBrowseConnectW), kept apart from the window layer's
// headers: the driver manager's own type header declares Windows names of its own, and its wide
// characters are UTF-16 units while the layer's are 32-bit.
#pragma once

#include <string>

namespace velmora::odbc {

struct BrowseAnswer {
  bool ran = false;        // the handles were made and the browse was called
  int lastReturnCode = 0;  // the last return code of the calls made
  std::u16string output;   // the driver's answer, at most `outputLength` units
};

// Allocates an environment (ODBC version 3) and a connection, sets the driver's
// integrated-security attribute (1203) when asked (a refusal is ignored), browses with
// `connection` into an answer of at most `outputLength` units, then disconnects and frees both.
BrowseAnswer BrowseConnect(const std::u16string& connection, bool integratedSecurity, int outputLength);

} // namespace velmora::odbc

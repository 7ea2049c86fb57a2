// A UDP port for a program under test to bind by its number, which no test of this or any other
// test program running beside is handed while this one may still be about to bind it.
//
// A port the system hands out for a bind to port 0 and that is closed again can be handed once
// more to any other process's bind to port 0 before the program under test binds it. These
// ports come from below the system's range for such binds instead, where only a bind by number
// takes them. Among tests a port is held by a TCP socket bound to the same number (TCP and UDP
// ports are apart, so it stands in no program's way), kept open until this process ends; a
// process keeps at most 64 of them and then hands its own out again, oldest first, once nothing
// of this process has the UDP port bound.
#pragma once

#include <cstdint>

namespace testsupport {

std::uint16_t FreeUdpPort();

} // namespace testsupport

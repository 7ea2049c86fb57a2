// Devices on a receiver's serial ports that the driver reaches through the receiver's pipes, for
// ReceiverSimulator::AttachPortPeer. Each is written from what the driver sends them:
//   RadioPeer        a radio modem: "++++" (and "ATO", "LINK ..." lines) answered "OK"
//   BeamSensorPeer   the beam sensor of the laser-augmented receiver: "%NSP>" lines, answered
//                    with its identification for "P" and "@00" for the others
//   SecondReceiver   a second receiver: tagged command lines answered "RE" with the tag
#pragma once

#include <cstdio>
#include <string>

namespace gnsstest {

struct RadioPeer {
  std::string Answer = "OK\r\n";
  std::string operator()(const std::string& bytes) const
  {
    if (bytes.find("++++") != std::string::npos || bytes.find("ATO") != std::string::npos ||
        bytes.find("LINK") != std::string::npos)
      return Answer;
    return std::string();
  }
};

struct BeamSensorPeer {
  std::string Identification = "PZS-2000 V1.4";
  std::string operator()(const std::string& bytes) const
  {
    if (bytes.find("%NSP>R%P,") != std::string::npos)
      return "%NSP>R%P," + Identification + ",@D7\r\n";
    if (bytes.find("%NSP>") != std::string::npos)
      return "@00\r\n";
    return std::string();
  }
};

struct SecondReceiver {
  std::string operator()(const std::string& bytes) const
  {
    std::string out;
    for (std::size_t at = bytes.find('%'); at != std::string::npos; at = bytes.find('%', at + 5)) {
      if (at + 4 >= bytes.size() || bytes[at + 4] != '%')
        break;
      const std::string tag = bytes.substr(at, 5);
      char header[8];
      std::snprintf(header, sizeof header, "RE%03X", static_cast<unsigned>(tag.size()));
      out += header + tag;
    }
    return out;
  }
};

} // namespace gnsstest

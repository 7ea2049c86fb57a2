// A stand-in for the geo-service program that feeds the built-in GNSS sensor: it sends the
// sensor's 24-byte position records (latitude and longitude in degrees, height in metres, each a
// little-endian double) to 127.0.0.1 until it is ended.
//
// It takes its settings from "GeoService.ini" in its own folder, as the sensor starts it without
// arguments -- lines "key=value": port (10001), latitude, longitude, height, period_ms (20),
// records_per_datagram (1). Each start appends "started <pid>" to "GeoService.log" there, and
// every datagram sent adds one to the count in "GeoService.sent".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

std::map<std::string, std::string> ReadSettings(const std::filesystem::path& file)
{
  std::map<std::string, std::string> settings;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const auto equals = line.find('=');
    if (equals != std::string::npos)
      settings[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return settings;
}

double Number(const std::map<std::string, std::string>& settings, const std::string& key, double fallback)
{
  const auto found = settings.find(key);
  return found == settings.end() ? fallback : std::stod(found->second);
}

void PutDouble(unsigned char* out, double value)
{
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

} // namespace

int main(int, char** argv)
{
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    self = std::filesystem::absolute(argv[0]);
  const std::filesystem::path folder = self.parent_path();
  const auto settings = ReadSettings(folder / "GeoService.ini");
  {
    std::ofstream log(folder / "GeoService.log", std::ios::app);
    log << "started " << ::getpid() << std::endl;
  }

  const int port = static_cast<int>(Number(settings, "port", 10001));
  const int perDatagram = static_cast<int>(Number(settings, "records_per_datagram", 1));
  const auto period = std::chrono::milliseconds(static_cast<int>(Number(settings, "period_ms", 20)));
  unsigned char record[24];
  PutDouble(record, Number(settings, "latitude", 0.0));
  PutDouble(record + 8, Number(settings, "longitude", 0.0));
  PutDouble(record + 16, Number(settings, "height", 0.0));
  std::string datagram;
  for (int i = 0; i < perDatagram; ++i)
    datagram.append(reinterpret_cast<const char*>(record), sizeof record);

  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0)
    return 1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (long sent = 1;; ++sent) {
    ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    {
      std::ofstream count(folder / "GeoService.sent", std::ios::trunc);
      count << sent << std::endl;
    }
    std::this_thread::sleep_for(period);
  }
}

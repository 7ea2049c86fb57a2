// The LandXML surface file the LandXML benchmarks read, and libxml2's SAX pass over it as their
// reference, shared by the token reader's and the importer's benchmarks.
#pragma once

#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace landxmlbench {

// A pretty-printed LandXML 1.2 surface of about `megabytes`, as producers write them, in the
// temporary folder under a name made of `prefix` and the process id.
inline std::filesystem::path WriteSurface(std::size_t megabytes, const std::string& prefix)
{
  const auto path = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + ".xml");
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
         "<Units><Metric linearUnit=\"meter\"/></Units>\r\n"
         "<Surfaces>\r\n<Surface name=\"Bench\">\r\n<Definition surfType=\"TIN\">\r\n<Pnts>\r\n";
  // A grid of points 2 m apart, two faces to a cell, as a surveyed ground is triangulated. A
  // point line is about 50 bytes and its two face lines about 50: 100 bytes per point.
  const std::size_t side = std::max<std::size_t>(2, static_cast<std::size_t>(std::sqrt(megabytes * 10'000.0)));
  char line[128];
  for (std::size_t i = 0; i < side * side; ++i) {
    const int n = std::snprintf(line, sizeof line, "<P id=\"%zu\">%.3f %.3f %.3f</P>\r\n", i + 1,
                                6650000.0 + 2.0 * static_cast<double>(i % side),
                                600000.0 + 2.0 * static_cast<double>(i / side), 100.0 + static_cast<double>(i % 97) / 10.0);
    out.write(line, n);
  }
  out << "</Pnts>\r\n<Faces>\r\n";
  for (std::size_t r = 0; r + 1 < side; ++r)
    for (std::size_t c = 0; c + 1 < side; ++c) {
      const std::size_t a = r * side + c + 1;
      const int n = std::snprintf(line, sizeof line, "<F>%zu %zu %zu</F>\r\n<F>%zu %zu %zu</F>\r\n", a, a + 1,
                                  a + side, a + 1, a + side + 1, a + side);
      out.write(line, n);
    }
  out << "</Faces>\r\n</Definition>\r\n</Surface>\r\n</Surfaces>\r\n</LandXML>\r\n";
  return path;
}

// Seconds of `Clock` that libxml2's SAX parser takes over the file with no callbacks.
template <class Clock> double LibXmlSeconds(const std::filesystem::path& path)
{
  xmlSAXHandler handler{};
  const auto start = Clock::now();
  xmlSAXUserParseFile(&handler, nullptr, path.c_str());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace landxmlbench

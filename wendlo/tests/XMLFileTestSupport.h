// Shared fixture of the LandXML reader tests: a scratch folder that is the process's temporary
// folder (so "LandXML.log" lands there), documents written into it, and LandXML builders.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "testsupport/FuzzSeeds.h"
#include "wendlo/XMLFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace xmlfiletest {

inline const char* kMetric = "<Units><Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\" "
                             "angularUnit=\"radians\" directionUnit=\"radians\"/></Units>\n";

// A LandXML 1.2 document: declaration, namespace on the root, the units and the body.
inline std::string Doc(const std::string& body, const std::string& units = kMetric)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\" date=\"2026-01-01\" "
         "time=\"00:00:00\">\n" +
         units + body + "</LandXML>\n";
}

// A straight alignment from (north 1000, east 2000) east for 100 m, with a level profile at 100 m.
inline std::string StraightAlignment(const std::string& name, const std::string& extra = "",
                                     const std::string& profile = "<Profile><ProfAlign name=\"P\"><PVI>0 100</PVI>"
                                                                  "<PVI>100 100</PVI></ProfAlign></Profile>\n")
{
  return "<Alignments><Alignment name=\"" + name +
         "\" length=\"100\" staStart=\"0\">\n<CoordGeom><Line><Start>1000 2000</Start><End>1000 2100</End></Line>"
         "</CoordGeom>\n" +
         profile + extra + "</Alignment></Alignments>\n";
}

class Fixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : leaf)
      if (c == '/')
        c = '_';
    dir_ = std::filesystem::temp_directory_path() / ("wendlo-xml-" + std::to_string(::getpid())) / leaf;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old ? old : "";
    hadTmp_ = old != nullptr;
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override
  {
    if (hadTmp_)
      ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Writes the document and leaves it as a fuzz seed.
  CString Write(const std::string& name, const std::string& content)
  {
    std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << content;
    testsupport::LeaveFuzzSeed("wendlo-xmlfile", name, content);
    return CString(p.wstring().c_str());
  }

  // The user's (and the session's) folder below the temporary folder.
  std::filesystem::path LogPath() const
  {
    return dir_ / ("velmora-" + std::to_string(::getuid()) + platform::SessionSuffix()) / "LandXML.log";
  }

  std::string Log() const
  {
    std::ifstream in(LogPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};

// Marks every alignment and cross-section surface layer of the reader's lists for import.
inline void MarkAll(CXMLFile& reader)
{
  for (INT_PTR i = 0; i < reader.m_alignmentInfo.GetSize(); ++i)
    reader.m_alignmentInfo[i].m_import = 1;
  for (INT_PTR i = 0; i < reader.m_xSectSurfInfo.GetSize(); ++i)
    reader.m_xSectSurfInfo[i].m_import = 1;
}

// Query, mark everything, read into a project.
inline xmlfile_Error QueryAndRead(CXMLFile& reader, CQJ3File& project, const CString& path)
{
  reader.SetFilename(path.GetString());
  CArray<CXMLAlignmentInfo> a;
  CArray<CXMLCrossSectSurfInfo> s;
  reader.QueryDocumentForAlignments(a, s);
  MarkAll(reader);
  return reader.ReadAlignments(&project);
}

} // namespace xmlfiletest

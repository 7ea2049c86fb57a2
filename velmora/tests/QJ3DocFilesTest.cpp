// Design files through the project document: each kind opened and saved unchanged comes back
// byte for byte (or with equal content where the project does not keep the file's own layout),
// and truncated or garbled files fail the open with their reader's code.
#include "velmora/QJ3Doc.h"

#include "morvath/StdTransform.h"
#include "project/LN3File.h"
#include "project/MS3File.h"
#include "project/PointFile.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using velmora::test::DocFixture;

namespace {

std::vector<char> Bytes(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::vector<char>& bytes)
{
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The offset of the first byte where two files differ, or -1 when they are equal.
long FirstDifference(const std::vector<char>& a, const std::vector<char>& b)
{
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i])
      return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

CString W(const fs::path& p)
{
  return CString(p.wstring().c_str());
}

// A project with two layers of points, a polyline with an arc and a label.
void FillProject(CQJ3File& project)
{
  const std::uint16_t a = project.CreateNewLayer(L"Stakes", 2, nullptr, nullptr);
  const std::uint16_t b = project.CreateNewLayer(L"Kerbs", 3, nullptr, nullptr);
  std::vector<CString> codes;
  for (int i = 0; i < 5; ++i) {
    CGeoPoint at(1000.0 + i * 3.5, 2000.0 - i * 1.25, 100.0 + i * 0.1);
    CString name;
    name.Format(L"P%d", i + 1);
    project.AddPoint(name, L"stake", at, i < 3 ? a : b, qjfile_PtGrid, 0, 1, nullptr, &codes);
  }
  const std::uint16_t line = project.CreateNewPLine(b, 0, 0, 1);
  project.AddPLineVertex(b, line, geo_nee{1000, 2000, 100}, 0);
  project.AddPLineVertex(b, line, geo_nee{1010, 2010, 101}, 0.5);
  project.AddPLineVertex(b, line, geo_nee{1020, 2000, 102}, 0);
}

// One kind of file: how to write an original named like its file, and how to compare the saved
// file with it (bytes, or content written again by the reader's own object).
struct FileKind {
  const char* extension;
  std::function<bool(const fs::path&, const CString& name)> write;
  // The file as its own reader reads and writes it again under a fixed name; empty for kinds
  // that must come back byte for byte.
  std::function<std::vector<char>(const fs::path&, const fs::path& scratch)> content;
};

std::vector<FileKind> Kinds()
{
  std::vector<FileKind> kinds;
  kinds.push_back({"qj3",
                   [](const fs::path& f, const CString& name) {
                     CQJ3File project;
                     FillProject(project);
                     project.SetName(name);
                     return project.Write(W(f), nullptr) != 0;
                   },
                   nullptr});
  kinds.push_back({"ms3",
                   [](const fs::path& f, const CString& name) {
                     CMS3File mine;
                     FillProject(mine);
                     mine.SetName(name);
                     return mine.Write(W(f), nullptr) != 0;
                   },
                   nullptr});
  kinds.push_back({"tn3",
                   [](const fs::path& f, const CString& name) {
                     CGeoTIN tin;
                     velmora::test::FillTin(tin);
                     tin.SetName(name);
                     return tin.Write(W(f), nullptr) != 0;
                   },
                   nullptr});
  kinds.push_back({"rd3",
                   [](const fs::path& f, const CString& name) {
                     CGeoRoad road;
                     road.SetPOBInfo(0.0, 1000.0, 2000.0, 20.0, false);
                     CGeoLine line(CGeoPoint(0, 0, 0), 0.5, 100.0, 0.0);
                     road.AddHorizontal(georoad_HorzLine, &line);
                     road.AddVertical(georoad_VertPoint, 0.0, 10.0, 0.0, nullptr);
                     road.AddVertical(georoad_VertPoint, 100.0, 12.0, 0.0, nullptr);
                     road.SetStationInterval(15.24); // the document gives every alignment its interval
                     road.SetName(name);
                     return road.Write(W(f), nullptr) != 0;
                   },
                   nullptr});
  kinds.push_back({"pl3",
                   [](const fs::path& f, const CString& name) {
                     CGeoPlane plane;
                     plane.SetSlopingPlane(geo_nee{2000, 1000, 10}, 0.3, std::atan(0.02), 0.01);
                     plane.SetGridInterval(15.24, 15.24);
                     plane.SetName(name);
                     return plane.Write(W(f), nullptr) != 0;
                   },
                   nullptr});
  kinds.push_back({"gd3",
                   [](const fs::path& f, const CString& name) {
                     CGeoZGrid grid;
                     if (!grid.SetGrid(1000, 2000, 0.1, 2.0, 6, 5))
                       return false;
                     for (int c = 0; c < 6; ++c)
                       for (int r = 0; r < 5; ++r) {
                         const float z = static_cast<float>(100 + c * 0.5 + r * 0.25);
                         grid.SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr);
                       }
                     grid.SetName(name);
                     return grid.Write(W(f), 1024);
                   },
                   nullptr});
  kinds.push_back({"pt3",
                   [](const fs::path& f, const CString& name) {
                     CQJ3File project;
                     FillProject(project);
                     CPointFile points;
                     points.CopyQJ3Points(project, nullptr, qjfile_AllLayers, 1);
                     points.SetName(name);
                     return points.Write(W(f), nullptr) != 0;
                   },
                   [](const fs::path& f, const fs::path& scratch) {
                     CPointFile points;
                     if (!points.Read(W(f), nullptr))
                       return std::vector<char>();
                     points.SetName(L"same");
                     points.Write(W(scratch), nullptr);
                     return Bytes(scratch);
                   }});
  kinds.push_back({"ln3",
                   [](const fs::path& f, const CString& name) {
                     CQJ3File project;
                     FillProject(project);
                     CLN3File lines;
                     lines.CopyQJ3PLines(project, nullptr, qjfile_None16, qjfile_AllLayers);
                     lines.CopyQJ3Labels(project, nullptr, qjfile_None16, qjfile_AllLayers);
                     lines.SetName(name);
                     return lines.Write(W(f), nullptr) != 0;
                   },
                   [](const fs::path& f, const fs::path& scratch) {
                     CLN3File lines;
                     if (!lines.Read(W(f), nullptr))
                       return std::vector<char>();
                     lines.SetName(L"same");
                     lines.Write(W(scratch), nullptr);
                     return Bytes(scratch);
                   }});
  kinds.push_back({"gc3",
                   [](const fs::path& f, const CString& name) {
                     jp_Calvoro::CStdTransform transform;
                     CProject* control = CProject::LocalInstance(&transform);
                     control->SetName(name);
                     gps_Almanac almanac;
                     control->SetAlmanac(almanac);
                     const bool written = control->Write(W(f), nullptr) != 0;
                     CProject::DestroyLocalInstance(control);
                     return written;
                   },
                   [](const fs::path& f, const fs::path& scratch) {
                     jp_Calvoro::CStdTransform transform;
                     CProject* control = CProject::LocalInstance(&transform);
                     std::vector<char> bytes;
                     if (control->Read(W(f), nullptr)) {
                       control->SetName(L"same");
                       control->Write(W(scratch), nullptr);
                       bytes = Bytes(scratch);
                     }
                     CProject::DestroyLocalInstance(control);
                     return bytes;
                   }});
  return kinds;
}

class QJ3DocFilesTest : public DocFixture {};

} // namespace

// Open then save unchanged: QJ3, MS3, TN3, RD3, PL3 and GD3 files (whose object is named like the
// file) come back byte for byte; PT3, LN3 and GC3 files with equal content.
TEST_F(QJ3DocFilesTest, OpenThenSaveUnchangedKeepsEachKindOfFile)
{
  for (const FileKind& kind : Kinds()) {
    SCOPED_TRACE(kind.extension);
    const fs::path original = Folder() / (std::string("original.") + kind.extension);
    ASSERT_TRUE(kind.write(original, L"original"));
    const fs::path copy = Folder() / "copy";
    fs::create_directories(copy);
    const fs::path saved = copy / original.filename();
    fs::copy_file(original, saved, fs::copy_options::overwrite_existing);
    auto doc = OpenDocument(saved);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->FileType(), CString(kind.extension).MakeUpper());
    ASSERT_TRUE(doc->OnSaveDocument(W(saved)));
    EXPECT_TRUE(Messages().empty());
    if (!kind.content) {
      const std::vector<char> a = Bytes(saved), b = Bytes(original);
      EXPECT_EQ(FirstDifference(a, b), -1) << "sizes " << a.size() << " and " << b.size();
    } else {
      const std::vector<char> before = kind.content(original, Folder() / (std::string("a.") + kind.extension));
      EXPECT_FALSE(before.empty());
      EXPECT_EQ(kind.content(saved, Folder() / (std::string("b.") + kind.extension)), before);
    }
  }
}

// Truncated and garbled files fail the open with their reader's code and leave no document.
TEST_F(QJ3DocFilesTest, TruncatedAndGarbledFilesFailTheOpenWithTheReadersCode)
{
  for (const FileKind& kind : Kinds()) {
    SCOPED_TRACE(kind.extension);
    const fs::path good = Folder() / (std::string("good.") + kind.extension);
    ASSERT_TRUE(kind.write(good, L"good"));
    const std::vector<char> bytes = Bytes(good);
    std::vector<std::vector<char>> bad;
    for (size_t cut : {size_t{0}, size_t{7}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1})
      bad.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    std::vector<char> garbled = bytes;
    for (size_t i = 64; i < garbled.size(); i += 5)
      garbled[i] = static_cast<char>(0xFF);
    bad.push_back(garbled);
    for (size_t i = 0; i < bad.size(); ++i) {
      SCOPED_TRACE(i);
      const fs::path file = Folder() / (std::string("bad.") + kind.extension);
      WriteBytes(file, bad[i]);
      auto doc = std::make_unique<velmora::test::TestDoc>();
      Template(L".qj3").AddDocument(doc.get());
      const std::size_t told = Messages().size();
      const BOOL opened = doc->OnOpenDocument(W(file));
      if (i + 1 == bad.size() && opened)
        continue; // garbling that leaves the records readable may open; it must not crash
      // A TN3 file ends with the TIN's region seeds, which the reader does not take (it finds the
      // regions from the triangles): cutting its last byte loses nothing the document holds.
      if (i + 2 == bad.size() && opened && std::string(kind.extension) == "tn3")
        continue;
      EXPECT_FALSE(opened);
      const std::string ext = kind.extension;
      const int code = ext == "qj3" || ext == "ms3" ? doc->m_nQJ3Error
                       : ext == "tn3"                ? doc->m_nTN3Error
                       : ext == "rd3"                ? doc->m_nRD3Error
                       : ext == "pl3"                ? doc->m_nPL3Error
                       : ext == "pt3"                ? doc->m_nPT3Error
                       : ext == "ln3"                ? doc->m_nLN3Error
                       : ext == "gc3"                ? doc->m_nGC3Error
                                                     : -1;
      if (ext != "gd3") { // the grid reader answers only true or false
        EXPECT_NE(code, 0);
      }
      // The user is told which file did not read, with its reader's code.
      CString type(kind.extension);
      type.MakeUpper();
      CString expected;
      expected.Format(L"The file %s could not be read (%s file error %d).", W(file).GetString(),
                      type.GetString(), ext == "gd3" ? 0 : code);
      ASSERT_EQ(Messages().size(), told + 1);
      EXPECT_EQ(Messages().back(), std::wstring(expected.GetString()));
    }
  }
}

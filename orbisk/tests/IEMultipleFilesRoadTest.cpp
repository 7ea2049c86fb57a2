// The multiple-file road importer and exporter through a small test format: a road of three
// parts written into a folder and read back through real files, part-only imports, the
// cross-section set that is kept once, and the exporter's steps.
#include "orbisk/ieObjects/IEMultipleFilesRoad.h"
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEFileText.h"
#include "orbisk/ieObjects/IEMessageBox.h"
#include "orbisk/ieObjects/IESettings.h"
#include "platform/base/Path.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

using Text = qelv_text::CQelvStringT<wchar_t>;
namespace fs = std::filesystem;

namespace {
// Each file holds the part's name on one line and its element count on the next.
bool ReadNameAndCount(CFile& file, Text& name, int& count)
{
  Text number;
  // The handle test comes first, so ReadLine is not called on a file that was not opened. A
  // missing count line fails just like a missing name.
  if (file.m_hFile == CFile::hFileNull || !IEUtils::ReadLine(file, name, false, true) ||
      !IEUtils::ReadLine(file, number, false, true))
    return false;
  count = IEUtils::StringToInt(number);
  return count >= 0;
}

// Supplies the extensions and readers that the base uses to assemble a road. Each Read method has
// three outcomes: true with the part untouched when there is no file, false when the file is open
// but its two lines cannot be read, and true with a newly made part, which passes to the caller
// through the reference.
class TestRoadImporter : public IIEMultipleFilesRoadImporter {
public:
  TestRoadImporter(CIEData* data, const Text& path) : IIEMultipleFilesRoadImporter(data, path) {}

protected:
  Text GetHALFileExt() override { return Text(L".hal"); }
  Text GetVALFileExt() override { return Text(L".val"); }
  Text GetXSectFileExt() override { return Text(L".xsc"); }
  bool ReadHAL(CIEHorizontalAlignment*& part) override
  {
    Text name;
    int count = 0;
    if (m_fileHAL.m_hFile == CFile::hFileNull)
      return true; // no file, no part
    // The part is made after both lines are read, so the failing return leaves nothing allocated
    // and the caller's pointer unchanged.
    if (!ReadNameAndCount(m_fileHAL, name, count))
      return false;
    part = new CIEHorizontalAlignment;
    part->SetName(name);
    for (int i = 0; i < count; ++i)
      part->AddSegment(new CIELine2D);
    return true;
  }
  bool ReadVAL(CIEVerticalAlignment*& part) override
  {
    Text name;
    int count = 0;
    if (m_fileVAL.m_hFile == CFile::hFileNull)
      return true;
    if (!ReadNameAndCount(m_fileVAL, name, count))
      return false;
    part = new CIEVerticalAlignment;
    part->SetName(name);
    for (int i = 0; i < count; ++i)
      part->AddLongSection(new CIELongSection(CIELongSection::LS_PARABOLIC));
    return true;
  }
  bool ReadXSect(CIECrossSectionSet*& part) override
  {
    Text name;
    int count = 0;
    if (m_fileXSect.m_hFile == CFile::hFileNull)
      return true;
    if (!ReadNameAndCount(m_fileXSect, name, count))
      return false;
    part = new CIECrossSectionSet(false);
    // A blank first line falls back to the layer name held by the base; the sets these tests write
    // have names and keep them.
    part->SetName(name.IsEmpty() ? m_strCurrXSectLayerName : name);
    for (int i = 0; i < count; ++i)
      part->AddCrossSection(new CIECrossSection(nullptr));
    return true;
  }
  TextList ReadXSectLayerNames() override
  {
    TextList layers;
    Text name;
    int count = 0;
    // No separate handle test is needed, since ReadNameAndCount does it. The list holds one name
    // at most and stays empty when the file cannot be read.
    if (ReadNameAndCount(m_fileXSect, name, count))
      layers.Add(name);
    return layers;
  }
};

// Bytes each exported file carries after its name and count (a large file for a write cut short).
std::size_t g_exportPadding = 0;

// Each Export method lets the base open the file for the part, then writes to the stream member of
// the same kind. The order in the && matters: the stream is read after the open call, and a failed
// open skips the write and makes the method return false.
class TestRoadExporter : public IIEMultipleFilesRoadExporter {
public:
  TestRoadExporter(CIEData* data, const Text& path) : IIEMultipleFilesRoadExporter(data, path) {}

protected:
  bool Write(std::FILE* stream, const Text& name, int count)
  {
    // The padding follows as a third line, which the importer above does not read, so it changes a
    // file's size but not what is imported from it.
    const std::string padding(g_exportPadding, ' ');
    // The wide name becomes UTF-8 bytes for fprintf. A positive result tells that the stream took
    // the text; stdio may still hold it in a buffer, so a write error can surface later, at a
    // flush or close.
    return stream && std::fprintf(stream, "%s\r\n%d\r\n%s", platform::PathToUtf8(name.GetString()).c_str(),
                                  count, padding.c_str()) > 0;
  }
  bool ExportHAL(const CIEHorizontalAlignment* part) override
  {
    return OpenHALFile(part, Text(L".hal")) &&
           Write(m_pHALFile, part->GetName(), part->GetNumberOfSegments());
  }
  bool ExportVAL(const CIEVerticalAlignment* part) override
  {
    return OpenVALFile(part, Text(L".val")) &&
           Write(m_pVALFile, part->GetName(), part->GetNumberOfLongSections());
  }
  bool ExportXSect(const CIECrossSectionSet* part, const CIEVerticalAlignment*) override
  {
    return OpenXSectFile(part, Text(L".xsc")) &&
           Write(m_pXSectFile, part->GetName(), part->GetNumberOfCrossSections());
  }
};

// The type argument is ignored, so the tests can pass 99 or a real enumerator and get the same
// importer.
IImporter* MakeRoadImporter(CIEData* data, const Text& path, EImportType)
{
  return new TestRoadImporter(data, path);
}

IExporter* MakeRoadExporter(CIEData* data, const Text& path, EExportType)
{
  return new TestRoadExporter(data, path);
}

TIESettings Settings(std::initializer_list<EIEDataType> types)
{
  TIESettings settings;
  settings.m_bOneFile = true;
  for (EIEDataType type : types)
    settings.AddDataType(type);
  return settings;
}

// A road of three named parts, the parts in the data's dictionary.
void AddRoad(CIEData& data, const wchar_t* name, bool withHorizontal)
{
  CIEAlignmentPartsDictionary* parts = data.GetIEAlignmentPartsDictionary();
  auto* alignment = new CIEAlignment;
  alignment->SetName(Text(name));
  if (withHorizontal) {
    auto* horizontal = new CIEHorizontalAlignment;
    horizontal->SetName(Text(L"H of ") + name);
    // Two segments here, one long section and three cross-sections below: the counts differ, so
    // parts mixed up on the way would show.
    horizontal->AddSegment(new CIELine2D);
    horizontal->AddSegment(new CIELine2D);
    parts->AddAlignmentPart(horizontal);
    alignment->SetAlignmentPart(horizontal);
  }
  auto* vertical = new CIEVerticalAlignment;
  vertical->SetName(Text(L"V of ") + name);
  vertical->AddLongSection(new CIELongSection(CIELongSection::LS_PARABOLIC));
  auto* sections = new CIECrossSectionSet(false);
  sections->SetName(Text(L"X of ") + name);
  for (int i = 0; i < 3; ++i)
    sections->AddCrossSection(new CIECrossSection(nullptr));
  // The same pointers go to the dictionary and to the alignment, so a part can be reached both by
  // its kind and through its road.
  parts->AddAlignmentPart(vertical);
  parts->AddAlignmentPart(sections);
  alignment->SetAlignmentPart(vertical);
  alignment->SetAlignmentPart(sections);
  data.GetCurDataset(false)->Add(alignment);
}

class MultipleFilesRoadTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A static flag shared by all CIEData objects, so a stop left set by an earlier test would
    // reach this one.
    CIEData::m_bStopProcess = false;
    // The process id keeps parallel runs apart and the test name keeps the tests of one run apart,
    // which matters because they compare the folder's whole content.
    m_folder = fs::temp_directory_path() / ("orbisk-road-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }
  Text InFolder(const char* name) const { return Text((m_folder / name).wstring().c_str()); }
  // Exports road A, with its three parts, into the folder.
  EIEResult ExportRoadA(const TIESettings& settings) const
  {
    // Made with new and handed to the export for good: no test here uses or deletes such data
    // afterwards. Imports instead get the address of a data object on the test's stack.
    auto* data = new CIEData(settings);
    AddRoad(*data, L"A", true);
    return IExporter::ExportInTheSameThread(data, Text(m_folder.wstring().c_str()),
                                            static_cast<EExportType>(99), &MakeRoadExporter);
  }
  std::set<std::string> Files() const
  {
    // The set makes comparisons independent of directory order, and since no entry is filtered
    // out, a leftover temporary file would make them fail.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder))
      names.insert(entry.path().filename().string());
    return names;
  }
  fs::path m_folder;
};
} // namespace

TEST_F(MultipleFilesRoadTest, AThreePartRoadRoundTripsThroughItsFiles)
{
  auto* out = new CIEData(Settings({IE_DATA_ROADS}));
  AddRoad(*out, L"A", true);
  AddRoad(*out, L"B", false);
  EXPECT_EQ(IExporter::ExportInTheSameThread(out, Text(m_folder.wstring().c_str()),
                                             static_cast<EExportType>(99), &MakeRoadExporter),
            IER_OK);
  // Whole roads name their files after the road, not after its parts. B gets two files because it
  // was made without a horizontal part.
  EXPECT_EQ(Files(), (std::set<std::string>{"A.hal", "A.val", "A.xsc", "B.val", "B.xsc"}));

  CIEData in(Settings({IE_DATA_ROADS}));
  // The given file's extension is replaced by each part's.
  EXPECT_EQ(IImporter::ImportInTheSameThread(&in, InFolder("A.anything"), static_cast<EImportType>(99),
                                             &MakeRoadImporter, Text()),
            IER_OK);
  ASSERT_EQ(in.GetNumberOfDatasets(), 1);
  EXPECT_EQ(in.GetDatasetAt(0)->GetName(), Text(L"Import dataset"));
  const CIEAlignment* road = in.GetDatasetAt(0)->GetAlignmentAt(0);
  ASSERT_NE(road, nullptr);
  // The road takes the name of its horizontal part, not that of the file, which is A.
  EXPECT_EQ(road->GetName(), Text(L"H of A"));
  const auto* horizontal =
      static_cast<const CIEHorizontalAlignment*>(road->GetAlignmentPart(IIEAlignmentPart::PART_HORIZONTAL));
  const auto* vertical =
      static_cast<const CIEVerticalAlignment*>(road->GetAlignmentPart(IIEAlignmentPart::PART_VERTICAL));
  const auto* sections =
      static_cast<const CIECrossSectionSet*>(road->GetAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS));
  ASSERT_TRUE(horizontal && vertical && sections);
  EXPECT_EQ(horizontal->GetNumberOfSegments(), 2);
  EXPECT_EQ(vertical->GetName(), Text(L"V of A"));
  EXPECT_EQ(vertical->GetNumberOfLongSections(), 1);
  EXPECT_EQ(sections->GetName(), Text(L"X of A"));
  EXPECT_EQ(sections->GetNumberOfCrossSections(), 3);
}

TEST_F(MultipleFilesRoadTest, ACrossSectionSetImportedTwiceStaysOnePart)
{
  ASSERT_EQ(ExportRoadA(Settings({IE_DATA_ROADS})), IER_OK);
  CIEData in(Settings({IE_DATA_ROADS}));
  in.AddDataset(new CIEDataset(Text(L"mine")));
  // Both passes read the same three files. If nothing were recognised as already present, the
  // dictionary would end with two parts of each kind; the counts below show that this holds for
  // horizontals and verticals but not for the cross-section set.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(IImporter::ImportInTheSameThread(&in, InFolder("A.hal"), static_cast<EImportType>(99),
                                               &MakeRoadImporter, Text()),
              IER_OK);
  CIEAlignmentPartsDictionary* parts = in.GetIEAlignmentPartsDictionary();
  EXPECT_EQ(parts->GetNumberOfElements(IIEAlignmentPart::PART_CROSS_SECTIONS), 1);
  EXPECT_EQ(parts->GetNumberOfElements(IIEAlignmentPart::PART_HORIZONTAL), 2);
  EXPECT_EQ(parts->GetNumberOfElements(IIEAlignmentPart::PART_VERTICAL), 2);
  EXPECT_EQ(in.GetNumberOfDatasets(), 1); // the data's own dataset takes the roads
  EXPECT_EQ(in.GetDatasetAt(0)->GetNumberOfAlignments(), 2);
}

TEST_F(MultipleFilesRoadTest, PartImportsOpenThePathItselfAndMissingFilesFail)
{
  auto* out = new CIEData(Settings({IE_DATA_ROADS}));
  AddRoad(*out, L"A", true);
  ASSERT_EQ(IExporter::ExportInTheSameThread(out, Text(m_folder.wstring().c_str()),
                                             static_cast<EExportType>(99), &MakeRoadExporter),
            IER_OK);
  // The new name has neither the stem nor the extension of the road's files, so the import below
  // finds it by opening the given path unchanged.
  fs::rename(m_folder / "A.val", m_folder / "profile.txt");
  CIEData vertical(Settings({IE_DATA_VERTICAL_ALIGNMENTS}));
  EXPECT_EQ(IImporter::ImportInTheSameThread(&vertical, InFolder("profile.txt"), static_cast<EImportType>(99),
                                             &MakeRoadImporter, Text()),
            IER_OK);
  EXPECT_EQ(vertical.GetIEAlignmentPartsDictionary()->GetNumberOfElements(IIEAlignmentPart::PART_VERTICAL),
            1);
  EXPECT_EQ(vertical.GetNumberOfDatasets(), 0); // a part alone makes no alignment

  // The Read methods report success for a file that is not open, so the failure here comes from
  // the base when none of the three files exists.
  CIEData none(Settings({IE_DATA_ROADS}));
  EXPECT_EQ(IImporter::ImportInTheSameThread(&none, InFolder("missing.hal"), static_cast<EImportType>(99),
                                             &MakeRoadImporter, Text()),
            IER_FILE_OPEN_FAILED);

  // A cross-section file that cannot be read gives -8; the parts read before stay.
  fs::resize_file(m_folder / "A.xsc", 0);
  // A.val was renamed above, so this road has a good .hal, no .val and an empty .xsc. The result
  // is a format error, not an open error: the absent file is tolerated, the empty one is not.
  CIEData broken(Settings({IE_DATA_ROADS}));
  EXPECT_EQ(IImporter::ImportInTheSameThread(&broken, InFolder("A.hal"), static_cast<EImportType>(99),
                                             &MakeRoadImporter, Text()),
            IER_INCORRECT_FORMAT);
  EXPECT_EQ(broken.GetIEAlignmentPartsDictionary()->GetNumberOfElements(IIEAlignmentPart::PART_HORIZONTAL),
            1);

  // The road added here has a set named X of unused; the empty result shows that the names do not
  // come from the data.
  CIEData layers(Settings({IE_DATA_ROADS}));
  AddRoad(layers, L"unused", true);
  EXPECT_EQ(IImporter::CheckForMultipleXSectionLayers(&layers, InFolder("A.hal"), IMPORT_SBG_ROAD,
                                                      &MakeRoadImporter)
                .GetSize(),
            0); // the emptied cross-section file names no layer
}

TEST_F(MultipleFilesRoadTest, ExportStepsFollowTheSelectedKind)
{
  auto* empty = new CIEData(Settings({IE_DATA_ROADS}));
  EXPECT_EQ(IExporter::ExportInTheSameThread(empty, Text(m_folder.wstring().c_str()),
                                             static_cast<EExportType>(99), &MakeRoadExporter),
            IER_OK); // one step, nothing written
  EXPECT_TRUE(Files().empty());

  // Selecting one kind writes that kind alone: the horizontal and vertical parts of both roads are
  // skipped, and the files are named after the sets instead of the roads.
  auto* parts = new CIEData(Settings({IE_DATA_CROSS_SECTIONS}));
  AddRoad(*parts, L"A", true);
  AddRoad(*parts, L"B", true);
  EXPECT_EQ(IExporter::ExportInTheSameThread(parts, Text(m_folder.wstring().c_str()),
                                             static_cast<EExportType>(99), &MakeRoadExporter),
            IER_OK);
  EXPECT_EQ(Files(), (std::set<std::string>{"X of A.xsc", "X of B.xsc"}));
}

// Exports cut short (files may not grow past 4 KiB meanwhile) fail and leave the files an earlier
// export wrote whole, with no partial temporary beside them.
TEST_F(MultipleFilesRoadTest, AnExportCutShortLeavesTheEarlierFilesWhole)
{
  ASSERT_EQ(ExportRoadA(Settings({IE_DATA_ROADS})), IER_OK);
  const std::set<std::string> names = {"A.hal", "A.val", "A.xsc"};
  ASSERT_EQ(Files(), names);
  std::map<std::string, std::string> earlier;
  for (const std::string& name : names)
    earlier[name] = testsupport::ReadAll(m_folder / name);

  TIESettings settings = Settings({IE_DATA_ROADS});
  settings.m_hNotifyWnd = reinterpret_cast<HWND>(1); // the overwrite question goes to the callback
  settings.m_pOverwriteMessageBox = new CIEMessageBox(Text(L"%s"), Text(), MB_YESNO, 0, false, false);
  // Answers yes each time, so the second export cannot fail merely because overwriting was
  // refused.
  settings.m_pOverwriteMessageBox->SetCallback(
      [](HWND, const Text&, const Text&, unsigned, int, bool, bool) { return IDYES; });
  // Makes the horizontal file 8011 bytes: 6 for its name, 1 for the count, 4 for two line breaks
  // and 8000 spaces, well over the 4096 allowed.
  g_exportPadding = 8000;
  EIEResult result;
  {
    testsupport::FileSizeLimit limit(4096);
    result = ExportRoadA(settings);
  }
  // The padding is a global, so it is put back at once; otherwise tests run later in this process
  // would write padded files too.
  g_exportPadding = 0;
  EXPECT_NE(result, IER_OK);
  EXPECT_EQ(Files(), names);
  for (const std::string& name : names)
    EXPECT_EQ(testsupport::ReadAll(m_folder / name), earlier[name]) << name;
}

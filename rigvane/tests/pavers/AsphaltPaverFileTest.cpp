// The asphalt paver's machine file saved by the paver, read back by a new paver and saved again:
// the table's antenna offsets stay where they were and the text is the same, whatever version
// the program names itself by; a file of version 10 converts once and is saved in the current
// form.
#include "rigvane/tests/pavers/AsphaltPaverTestSupport.h"

#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

using namespace asphalttest;

// Runs with the program's version text set as a test chooses, restored afterwards.
class AsphaltPaverFile : public ::testing::Test {
protected:
  void SetUp() override { m_version = _halvexApplicationVersion(); }
  void TearDown() override { _setHalvexApplicationVersion(m_version.c_str()); }

  // The six offsets the table keeps, as the calibration gives them.
  static std::array<double, 6> Offsets(TestAsphaltPaver& paver)
  {
    std::array<double, 6> o{};
    paver.AsphaltTable()->GetDualCalibrationOffsets(o[0], o[1], o[2], o[3], o[4], o[5]);
    return o;
  }

  // A paver made of the text, as the factory makes one of a file read from disk.
  struct Read {
    explicit Read(const CString& text)
    {
      EXPECT_TRUE(file.ReadFromString(text));
      XMLMachine header;
      EXPECT_TRUE(file.ExtractHeader(header, 0));
      paver = std::make_unique<TestAsphaltPaver>(L"Paver 3", file);
      paver->UpdateParametersFromXML(file);
    }
    CString Save()
    {
      paver->BuildXML(file);
      return file.WriteToStringW(false);
    }
    CXMLMachineFile file;
    std::unique_ptr<TestAsphaltPaver> paver;
  };

  std::wstring m_version;
};

// The text with its header's "CreatedBy" replaced.
CString WrittenBy(CString text, const wchar_t* createdBy)
{
  const int start = text.Find(L"<CreatedBy>");
  const int end = text.Find(L"</CreatedBy>");
  if (start < 0 || end < start)
    return text;
  return text.Left(start) + L"<CreatedBy>" + createdBy + text.Mid(end);
}

TEST_F(AsphaltPaverFile, SavedReadAndSavedAgainKeepsTheTablesOffsets)
{
  for (const wchar_t* version : {L"1.0.0.0", L"12.10.300", L"Rigvane: 12.10.300 (build host)"}) {
    SCOPED_TRACE(CStringA(version).GetString());
    _setHalvexApplicationVersion(version);
    MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Kordel"));
    made.paver->StoreOffsets(0.3, 0.2, 0.1, 0.3, 0.2, -0.1);
    const std::array<double, 6> stored = Offsets(*made.paver);
    made.paver->BuildXML(*made.file);
    const CString saved = made.file->WriteToStringW(false);
    ASSERT_NE(saved.Find(CString(L"<CreatedBy>") + version + L"</CreatedBy>"), -1);

    // The first save of the test's file places the records it lacked differently from a save of
    // a file read back, so the text is compared from the second save on.
    Read again(saved);
    EXPECT_FALSE(again.paver->AsphaltTable()->LegacyOffsets());
    EXPECT_EQ(Offsets(*again.paver), stored);
    const CString resaved = again.Save();
    Read third(resaved);
    EXPECT_FALSE(third.paver->AsphaltTable()->LegacyOffsets());
    EXPECT_EQ(Offsets(*third.paver), stored);
    EXPECT_EQ(third.Save(), resaved);
  }
}

TEST_F(AsphaltPaverFile, AVersionTenFileConvertsOnceAndIsSavedInTheCurrentForm)
{
  _setHalvexApplicationVersion(L"12.10.300");
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Kordel"));
  made.paver->StoreOffsets(0.3, 0.2, 0.1, 0.3, 0.2, -0.1);
  const std::array<double, 6> stored = Offsets(*made.paver);
  made.paver->BuildXML(*made.file);
  const CString old = WrittenBy(made.file->WriteToStringW(false), L"10.2.1");

  Read first(old);
  ASSERT_TRUE(first.paver->AsphaltTable()->LegacyOffsets());
  // Both right offsets were stored from the edges of the 3 m table: half the width inwards.
  const double half = first.paver->AsphaltTable()->Width() / 2;
  std::array<double, 6> converted = Offsets(*first.paver);
  EXPECT_NEAR(converted[2], stored[2] - half, 1e-12);
  EXPECT_NEAR(converted[5], stored[5] + half, 1e-12);
  const CString saved = first.Save();

  Read second(saved);
  EXPECT_FALSE(second.paver->AsphaltTable()->LegacyOffsets());
  EXPECT_EQ(Offsets(*second.paver), converted);
  EXPECT_EQ(second.Save(), saved);
}

} // namespace

#include "velmora/cameras/CameraCaptures.h"

#include "platform/base/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using velmora::cameras::CaptureFilePath;
using velmora::cameras::CaptureName;
using velmora::cameras::CheckPresetName;
using velmora::cameras::PresetNameCheck;

namespace {

// A folder of the test's own, gone at its end.
struct CaptureFolder {
  CaptureFolder()
  {
    static int n = 0;
    root = std::filesystem::temp_directory_path() /
           ("camera-captures-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::create_directories(root);
  }
  ~CaptureFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  CString Text(const std::string& below = "") const { return CString((root / below).wstring().c_str()); }
  void Touch(const std::string& name) const { std::ofstream(root / name) << "x"; }
  std::filesystem::path root;
};

std::tm At(int year, int month, int day, int hour, int minute, int second)
{
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

std::filesystem::path Native(const CString& path)
{
  return platform::MapPath(path.GetString());
}

} // namespace

TEST(CameraCaptures, TheNextFreeNameOfTheSecond)
{
  const std::tm when = At(2024, 3, 1, 10, 0, 0);
  struct Case {
    std::vector<std::string> existing;
    const wchar_t* camera;
    const wchar_t* extension;
    std::string name;
  };
  const Case cases[] = {
      {{}, L"Gate", L".jpg", "Gate--2024_03_01--10_00_00.jpg"},
      {{"Gate--2024_03_01--10_00_00.jpg", "Gate--2024_03_01--10_00_00[1].jpg"},
       L"Gate",
       L".jpg",
       "Gate--2024_03_01--10_00_00[2].jpg"},
      {{"Gate--2024_03_01--10_00_00.jpg"}, L"Gate", L".asf", "Gate--2024_03_01--10_00_00.asf"},
      {{}, L"../../outside", L".jpg", "__._outside--2024_03_01--10_00_00.jpg"},
      {{}, L"Yard/East", L".jpg", "Yard_East--2024_03_01--10_00_00.jpg"},
  };
  for (const Case& c : cases) {
    CaptureFolder own;
    for (const std::string& name : c.existing)
      own.Touch(name);
    CString path;
    ASSERT_EQ(CaptureFilePath(own.Text(), L"", c.extension, c.camera, when, path), CaptureName::Ok) << c.name;
    EXPECT_EQ(Native(path), own.root / c.name);
    EXPECT_EQ(Native(path).parent_path(), own.root) << "inside the folder";
  }
}

TEST(CameraCaptures, ThirtyOneNumberedNamesThenNone)
{
  CaptureFolder folder;
  folder.Touch("Gate--2024_03_01--10_00_00.jpg");
  for (int n = 1; n <= 30; ++n)
    folder.Touch("Gate--2024_03_01--10_00_00[" + std::to_string(n) + "].jpg");
  CString path;
  ASSERT_EQ(CaptureFilePath(folder.Text(), L"", L".jpg", L"Gate", At(2024, 3, 1, 10, 0, 0), path),
            CaptureName::Ok);
  EXPECT_EQ(Native(path).filename(), "Gate--2024_03_01--10_00_00[31].jpg");
  folder.Touch("Gate--2024_03_01--10_00_00[31].jpg");
  CString none = L"untouched";
  EXPECT_EQ(CaptureFilePath(folder.Text(), L"", L".jpg", L"Gate", At(2024, 3, 1, 10, 0, 0), none),
            CaptureName::NoFreeName);
  EXPECT_EQ(none, L"untouched");
}

TEST(CameraCaptures, TheFirstFolderThatIsThereOrCanBeMade)
{
  CaptureFolder folder;
  folder.Touch("a file");
  const std::tm when = At(2025, 12, 31, 23, 59, 58);
  struct Case {
    const char* what;
    CString configured;
    CString fallback;
    CaptureName result;
    std::filesystem::path in;
  };
  const Case cases[] = {
      {"configured", folder.Text("shots"), folder.Text("default"), CaptureName::Ok, folder.root / "shots"},
      {"made with its parents", folder.Text("new/deep/shots"), L"", CaptureName::Ok,
       folder.root / "new/deep/shots"},
      {"empty configured", L"", folder.Text("default"), CaptureName::Ok, folder.root / "default"},
      {"configured cannot be made", folder.Text("a file/below"), folder.Text("default"), CaptureName::Ok,
       folder.root / "default"},
      {"neither", L"", L"", CaptureName::NoFolder, {}},
      {"neither can be made", folder.Text("a file/x"), folder.Text("a file/y"), CaptureName::NoFolder, {}},
  };
  for (const Case& c : cases) {
    CString path;
    EXPECT_EQ(CaptureFilePath(c.configured, c.fallback, L".jpg", L"Pit", when, path), c.result) << c.what;
    if (c.result == CaptureName::Ok)
      EXPECT_EQ(Native(path), c.in / "Pit--2025_12_31--23_59_58.jpg") << c.what;
    else
      EXPECT_TRUE(path.IsEmpty()) << c.what;
  }
}

TEST(CameraCaptures, PresetNameCheck)
{
  struct Case {
    CString name;
    PresetNameCheck result;
  };
  const Case cases[] = {
      {L"Gate", PresetNameCheck::Ok},
      {L"Yard East-2_b", PresetNameCheck::Ok},
      {L"abcdefghij ABCDEFGHIJ 0123-_xy", PresetNameCheck::Ok}, // 30 characters
      {L"abcdefghij ABCDEFGHIJ 0123-_xyz", PresetNameCheck::BadLength},
      {L"", PresetNameCheck::BadLength},
      {L"    ", PresetNameCheck::BadLength},
      {L"  Gate  ", PresetNameCheck::Ok},
      {L"Gate.2", PresetNameCheck::BadCharacter},
      {L"Gate/2", PresetNameCheck::BadCharacter},
      {L"a&home=yes", PresetNameCheck::BadCharacter},
      {L"tab\tname", PresetNameCheck::BadCharacter},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckPresetName(c.name), c.result) << CStringA(c.name).GetString();
}

// The laser-augmented receiver's settings page: made over the receiver's own beam-receiver
// settings and captioned after its mount, replaced on every request, and, when the configuration
// dialog that held it ends with OK, the receiver is reconfigured and the design file written back.
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/laser/SorvikReceiverDlgs.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "platform/base/Path.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A receiver whose reconfigurations are recorded instead of sent.
class SorvikReceiverPageBindingGPS : public CpzGPS {
public:
  SorvikReceiverPageBindingGPS(const CString& name, CXMLMachineFile& file)
      : CGPS(name, file, nullptr, &CpzGPS::CreateButton), CpzGPS(name, file, nullptr)
  {
  }
  ~SorvikReceiverPageBindingGPS() override
  {
    StopUpdateThreads();
    CloseComms();
  }
  void EndSorvikReceiverConfiguration(bool viaPipe) override { ends.push_back(viaPipe); }
  std::vector<bool> ends;
};

std::unique_ptr<CXMLMachineFile> SorvikReceiverPageBindingFile(const CString& mount)
{
  XMLGPS record;
  record.Name = mount;
  return gnsstest::MachineFileWith(record);
}

// The site's design file saved to a folder of the test's while it lives.
class SorvikReceiverPageBindingDesign {
public:
  SorvikReceiverPageBindingDesign()
      : folder_(std::filesystem::temp_directory_path() / ("sorvik_page_" + std::to_string(::getpid())))
  {
    std::filesystem::create_directories(folder_);
    project_ = CSiteParameters::Instance()->m_pProject;
    previous_ = project_->FilePath();
    path_ = folder_ / "design.qj3";
    project_->SetFilePath(CString(platform::PathFromUtf8(path_.string()).c_str()));
  }
  ~SorvikReceiverPageBindingDesign()
  {
    if (previous_.IsEmpty())
      project_->ResetFilePath();
    else
      project_->SetFilePath(previous_);
    std::filesystem::remove_all(folder_);
  }
  bool Written() const { return std::filesystem::exists(path_); }

private:
  std::filesystem::path folder_, path_;
  CQJ3File* project_ = nullptr;
  CString previous_;
};

} // namespace

TEST(SorvikReceiverPageBinding, ThePageEditsTheReceiversOwnSettingsUnderItsMountsCaption)
{
  const struct {
    const wchar_t* mount;
    const wchar_t* caption;
  } cases[] = {{L"Implement Left", L"Left"}, {L"Implement Right", L"Right"}, {L"Mold", L"Rear"},
               {L"Body", L"Front"},          {L"Implement Middle", L""},    {L"body", L""}};
  for (const auto& c : cases) {
    auto file = SorvikReceiverPageBindingFile(c.mount);
    SorvikReceiverPageBindingGPS gps(c.mount, *file);
    CSorvikReceiverPage* page = gps.GetSorvikReceiverPage(nullptr);
    ASSERT_NE(page, nullptr) << CStringA(c.mount).GetString();
    EXPECT_EQ(page->Settings(), gps.ReceiverParams()) << CStringA(c.mount).GetString();
    EXPECT_EQ(page->PageName(), std::wstring(c.caption)) << CStringA(c.mount).GetString();
    EXPECT_EQ(gps.SorvikReceiverPage(), page);
  }
}

TEST(SorvikReceiverPageBinding, EveryRequestReplacesThePage)
{
  auto file = SorvikReceiverPageBindingFile(L"Body");
  SorvikReceiverPageBindingGPS gps(L"Body", *file);
  gps.GetSorvikReceiverPage(nullptr);
  CSorvikReceiverPage* again = gps.GetSorvikReceiverPage(nullptr);
  // The first page is gone (the leak checker watches); the receiver keeps the second.
  EXPECT_EQ(gps.SorvikReceiverPage(), again);
  EXPECT_EQ(again->PageName(), L"Front");
}

TEST(SorvikReceiverPageBinding, OKReconfiguresTheReceiverAndWritesTheDesignFileBack)
{
  SorvikReceiverPageBindingDesign design;
  auto file = SorvikReceiverPageBindingFile(L"Mold");
  SorvikReceiverPageBindingGPS gps(L"Mold", *file);
  gps.GetSorvikReceiverPage(nullptr);
  gps.SorvikReceiverPageFinished(1);
  EXPECT_EQ(gps.ends, std::vector<bool>{true});
  EXPECT_TRUE(design.Written());
  EXPECT_EQ(gps.SorvikReceiverPage(), nullptr);
}

TEST(SorvikReceiverPageBinding, AnyOtherEndLeavesReceiverAndDesignFileAsTheyAre)
{
  SorvikReceiverPageBindingDesign design;
  auto file = SorvikReceiverPageBindingFile(L"Mold");
  SorvikReceiverPageBindingGPS gps(L"Mold", *file);
  for (int result : {2, 0, -1}) {
    gps.GetSorvikReceiverPage(nullptr);
    gps.SorvikReceiverPageFinished(result);
    EXPECT_EQ(gps.SorvikReceiverPage(), nullptr) << result;
  }
  EXPECT_TRUE(gps.ends.empty());
  EXPECT_FALSE(design.Written());
  // An OK for a page the receiver no longer holds confirms nothing.
  gps.SorvikReceiverPageFinished(1);
  EXPECT_TRUE(gps.ends.empty());
  EXPECT_FALSE(design.Written());
}

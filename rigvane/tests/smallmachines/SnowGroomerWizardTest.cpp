// The snow groomer's setup run modally, as the cab runs it, through the pages the groomer hands
// out for its receivers on the body's left and right: the first page, the right and left antenna
// pages, the boom and sensors page, precisions, communications and radio, then the completed page.
// The steps type into each page with real keys inside the sheet's own loop. Finish keeps what was
// typed in the file and a groomer the factory makes from it takes it; Cancel after every page was
// filled leaves the file byte-identical.
#include "rigvane/smallmachines/SnowGroomer.h"

#include "dovrel/implements/SnowPlough.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/smallmachines/SnowGroomerBoomDlg.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace groomer_wizard_test {

constexpr const wchar_t* kName = L"Groomer 2";

class SnowGroomerWizardRun : public setuptest::SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    file = MachineFile(CSnowGroomer::StaticIdentifier(), kName);
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.CurrentSensorType = L"GPS";
    header.CurrentMountPoint = L"Body Left and Right";
    header.CurrentPositionInput = L"Generic";
    header.CurrentControlType = L"None";
    header.CurrentSensorInput = L"None";
    ASSERT_TRUE(file->ModifyHeader(header, 0));
    path = (dataFolder / "Groomer 2.mx3").wstring().c_str();
    ASSERT_TRUE(file->WriteToFile(path, true));
    file = std::make_unique<CXMLMachineFile>();
    ASSERT_TRUE(file->ReadFromFile(path));
  }
  std::string Bytes() const
  {
    std::ifstream in(std::filesystem::path(std::wstring(path.GetString())), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  HWND PageWindow() const { return ActivePage() ? ActivePage()->m_hWnd : nullptr; }
  // The edit emptied and `text` typed into it with real keys.
  void Enter(UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(PageWindow(), static_cast<int>(id));
    ASSERT_NE(edit, nullptr) << id;
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
  }
  template <typename Page> Page* On() { return dynamic_cast<Page*>(ActivePage()); }
  // One step per page from the first to the completed page, each page checked for its kind and
  // filled; a page of another kind cancels the run, which the test then sees.
  std::vector<std::function<void()>> Steps()
  {
    const auto expect = [this](bool right, const char* what) {
      if (!right) {
        missed.push_back(what);
        PressCancel();
      }
      return right;
    };
    return {
        [=, this] {
          if (expect(dynamic_cast<CNameAndTypeDlg*>(ActivePage()) != nullptr, "first"))
            PressNext();
        },
        [=, this] {
          auto* page = On<CGPSImplementDlg>();
          if (expect(page && page->m_antennaName == CSnowPlough::kRightAntenna, "right antenna")) {
            Enter(CGPSImplementDlg::kHeight, L"2.4");
            Enter(CGPSImplementDlg::kInside, L"0.3");
            Enter(CGPSImplementDlg::kBehind, L"0.6");
            Enter(CGPSImplementDlg::kToRearFront, L"3.5");
            PressNext();
          }
        },
        [=, this] {
          auto* page = On<CGPSImplementDlg>();
          if (expect(page && page->m_antennaName == CSnowPlough::kLeftAntenna, "left antenna")) {
            Enter(CGPSImplementDlg::kInside, L"0.35");
            Enter(CGPSImplementDlg::kBehind, L"0.55");
            PressNext();
          }
        },
        [=, this] {
          if (expect(On<CSnowGroomerBoomDlg>() != nullptr, "boom")) {
            Enter(CSnowGroomerBoomDlg::kPivotHeight, L"0.9");
            Enter(CSnowGroomerBoomDlg::kBoomLength, L"1.4");
            Enter(CSnowGroomerBoomDlg::kPivotAhead, L"2.2");
            PressNext();
          }
        },
        [=, this] {
          if (expect(On<CGPSPrecisionsDlg>() != nullptr, "precisions"))
            PressNext();
        },
        [=, this] {
          if (expect(On<CGPSCommsDlg>() != nullptr, "comms"))
            PressNext();
        },
        [=, this] {
          if (expect(On<CGNSSRadioDlg>() != nullptr, "radio"))
            PressNext();
        },
    };
  }
  // Runs the modal sheet through `steps`; the file is written, as the cab writes it, only when
  // the wizard's answer keeps what the pages wrote.
  int Run(std::vector<std::function<void()>> steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const int answer = wizard->RunWizard();
    EXPECT_FALSE(script.GaveUp()) << "the script's steps left the wizard open";
    if (answer == IDOK || answer == ID_WIZFINISH) {
      EXPECT_TRUE(file->WriteToFile(path, true));
    }
    return answer;
  }

  CString path;
  std::vector<std::string> missed;
};

TEST_F(SnowGroomerWizardRun, FinishKeepsWhatWasTypedAndTheFactoryMakesTheGroomerFromIt)
{
  StartWizard(kName, false);
  std::vector<std::function<void()>> steps = Steps();
  steps.push_back([this] {
    if (!dynamic_cast<CCompletedDlg*>(ActivePage()))
      missed.push_back("completed");
    PressFinish();
  });
  ASSERT_EQ(Run(steps), ID_WIZFINISH);
  EXPECT_TRUE(missed.empty()) << missed.front();
  CloseWizard();

  CXMLMachineFile written;
  ASSERT_TRUE(written.ReadFromFile(path));
  XMLMachine header;
  ASSERT_TRUE(written.ExtractHeader(header, 0)) << "the machine's element is current from here on";
  EXPECT_EQ(header.CurrentMountPoint, CString(L"Body Left and Right"));
  XMLImplement blade;
  blade.Name = CSnowGroomer::kBladeName;
  blade.Type = CSnowPlough::StaticIdentifier();
  ASSERT_TRUE(written.ExtractRecord(blade, 0));
  const auto point = [&](const wchar_t* name) -> const XMLOffset3D* {
    for (const XMLOffset3D& p : blade.PointsOfInterest)
      if (p.Name == name)
        return &p;
    return nullptr;
  };
  const XMLOffset3D* right = point(CSnowPlough::kRightAntenna);
  const XMLOffset3D* left = point(CSnowPlough::kLeftAntenna);
  ASSERT_TRUE(right && left) << "each antenna is a point of the blade's record";
  // The height typed to the antenna's mount, with the receiver antenna's own height on top.
  EXPECT_GT(right->Above, 2.4);
  EXPECT_LT(right->Above, 2.45);
  EXPECT_DOUBLE_EQ(right->Right, 0.3);
  EXPECT_DOUBLE_EQ(right->Ahead, 0.6);
  EXPECT_DOUBLE_EQ(left->Right, 0.35);
  EXPECT_DOUBLE_EQ(left->Ahead, 0.55);
  double toFront = 0.0;
  EXPECT_TRUE(written.ExtractDoubleElement(L"ToFront", toFront));
  EXPECT_DOUBLE_EQ(toFront, 3.5);
  XMLSnowGroomer record;
  ASSERT_TRUE(written.ExtractRecord(record, 0));
  EXPECT_DOUBLE_EQ(record.BoomPivotHeight, 0.9);
  EXPECT_DOUBLE_EQ(record.BoomLength, 1.4);
  EXPECT_DOUBLE_EQ(record.BoomPivotAhead, 2.2);

  // The factory makes the groomer from the file, and it takes the typed geometry.
  std::unique_ptr<CMachine> made(CMachineFactory::Instance()->CreateMachine(kName, &written));
  auto* groomer = dynamic_cast<CSnowGroomer*>(made.get());
  ASSERT_NE(groomer, nullptr);
  EXPECT_DOUBLE_EQ(groomer->GroomerRecord().BoomLength, 1.4);
  EXPECT_DOUBLE_EQ(groomer->GroomerRecord().BoomPivotAhead, 2.2);
  EXPECT_DOUBLE_EQ(groomer->ToFront(), 3.5);
}

TEST_F(SnowGroomerWizardRun, CancelAfterEveryPageWasFilledLeavesTheFileByteIdentical)
{
  const std::string before = Bytes();
  ASSERT_FALSE(before.empty());
  StartWizard(kName, false);
  std::vector<std::function<void()>> steps = Steps();
  steps.push_back([] { PressCancel(); });
  EXPECT_EQ(Run(steps), IDCANCEL);
  EXPECT_TRUE(missed.empty()) << missed.front();
  CloseWizard();
  EXPECT_EQ(Bytes(), before);
}

} // namespace groomer_wizard_test

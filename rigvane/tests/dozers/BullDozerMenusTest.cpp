// The dozer's cab menu, options page and setup pages: the calibration node and its entries by
// blade, control type, receiver and mode; the requests and ends of its five ids with the dialogs
// they open; the end of a valve calibration with the dated machine-file copies; the copies' names,
// counter and stops; and the setup pages by position sensor, mount point and position input.
#include "rigvane/dozers/BullDozerMenus.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "platform/mfc/Wnd.h"
#include "rigvane/calibration/BladeWearAdjustmentDlg.h"
#include "rigvane/dialogs/WorkingWindowsDlg.h"
#include "rigvane/dozers/DozerOptionsDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "rigvane/tests/dozers/BullDozerTestSupport.h"
#include "rigvane/tests/dozers/DozerPageKinds.h"
#include "testsupport/TempFolder.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace dozertest;
using namespace dozer_menus;
namespace fs = std::filesystem;

// A receiver whose elevation valve control the test decides.
class ValveReceiver : public CGPS {
public:
  // The answer about valves is fixed for the receiver's life, so a case that needs another answer
  // makes a new dozer through Make.
  ValveReceiver(CXMLMachineFile& file, HANDLE event, bool valves)
      : CGPS(L"Implement Middle", file, event), m_valves(valves)
  {
  }
  bool HasElevationValveControl() override { return m_valves; }

private:
  bool m_valves;
};

// A valve-calibration page that reports the outcome the test gives.
class OutcomePage : public CWnd, public IValveCalibrationPage {
public:
  explicit OutcomePage(ValveCalibrationOutcome outcome) : m_outcome(outcome) {}
  // Hands back a copy of what the test stored, so an end request meets a finished calibration
  // without one being run.
  ValveCalibrationOutcome Outcome() const override { return m_outcome; }

private:
  ValveCalibrationOutcome m_outcome;
};

// The dozer with its cab-menu dialog slots reachable.
class MenuDozer : public DozerUnderTest {
public:
  using DozerUnderTest::DozerUnderTest;
  // Indexed by offset from the menu base, not by command id. Returning a reference lets a test
  // look at the owned dialog and also put in a page of its own.
  std::unique_ptr<CWnd>& Slot(unsigned offset) { return m_cabMenuDialogs[offset]; }
};

struct MenuCase {
  const char* label;
  // True gives the blade record a wear adjustment set.
  bool wear;
  const wchar_t* controlType;
  // What the ValveReceiver answers when asked about elevation valve control.
  bool valves;
  bool twoD;
  // Order counts: the test compares them with the node's children index by index.
  std::vector<unsigned> children; // offsets from the base
  // Not derivable from the children: "wear in 2D" shows no entry yet ends 4 above the base.
  int next;                       // offset of the next free id from the base
};

// Gives each test a temporary folder as the data path and puts the previous path back afterwards.
// Tests call Make or MakeSaved first, because the dozer is null until then, and build the menu
// before they use its base id.
class BullDozerMenusTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_temp.Made());
    m_previousData = _halvexOrvanPath();
    _setHalvexOrvanPath(m_temp.Path().wstring().c_str());
  }
  void TearDown() override
  {
    // The dozer goes while the data path still names the temporary folder and while the file it
    // was made from still exists.
    dozer.reset();
    _setHalvexOrvanPath(m_previousData.c_str());
  }
  // Writes the machine file, makes the dozer from it and then swaps the receiver. It may be called
  // again within a test: file and dozer are both replaced, so a mode set on the previous dozer
  // does not carry over.
  void Make(const wchar_t* controlType, bool wear, bool valves)
  {
    DozerFileSpec spec;
    spec.controlType = controlType;
    file = DozerFile(spec);
    if (wear) {
      XMLImplement blade;
      blade.Name = L"Blade";
      blade.Type = L"Rotating Blade";
      BladeWearAdjustment2D set;
      set.Name = L"Implement Middle";
      set.Values = {0.3, 0.1, 0.2, 0.1, 0.05, 0.25, 0.0};
      // The map key and the set's own Name are the same string, the mount that the ValveReceiver
      // is also made for.
      blade.WearAdjustments[set.Name] = set;
      ASSERT_TRUE(file->CreateRecord(blade));
    }
    dozer = std::make_unique<MenuDozer>(L"Dozer 7", *file);
    dozer->UpdateParametersFromXML(*file);
    // Comes after the file is read, so that the receiver with the test's valve answer is the one
    // in place when the menu is built.
    dozer->UseReceiver(new ValveReceiver(*file, nullptr, valves));
  }
  // The dozer's node in the menu, or null.
  const MenuTree* Node(const std::vector<MenuTree>& menus) const
  {
    // Searches the top level only and matches id and icon together. The pointer leads into the
    // caller's vector and is good only while that vector stays unchanged.
    for (const MenuTree& item : menus)
      if (item.commandId == dozer->CabMenuBaseId() && item.bitmapId == kBladeCalibrationIcon)
        return &item;
    return nullptr;
  }
  fs::path Folder() const { return m_temp.Path(); }
  fs::path MachineFile() const { return Folder() / "Dozer 7.mx3"; }
  // A Kordel dozer with valves, saved once to MachineFile() (which its saves write from now on).
  void MakeSaved()
  {
    Make(L"Kordel", false, true);
    // Leaves a file on disk that the calibration tests can delete, see written again, or find
    // copied.
    ASSERT_TRUE(dozer->SaveXML(CString(MachineFile().wstring().c_str()), false));
  }
  // The menu base after the dozer's control menu was built.
  unsigned MenuBase()
  {
    // The tree itself is dropped; the call is made because building the menu settles the base id
    // that the requests are then counted from.
    std::vector<MenuTree> menus;
    dozer->GetControlMenuIDs(1000, menus);
    return dozer->CabMenuBaseId();
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<MenuDozer> dozer;

private:
  testsupport::TempFolder m_temp{"dozer-menus"};
  std::wstring m_previousData;
};

// Read down the table: the wear entry needs a wear set, the working window needs Kordel together
// with valves, and 2D mode takes both away. Each row gets a fresh dozer and is checked for its
// entries and for the ids it uses up.
TEST_F(BullDozerMenusTest, TheCalibrationNodeOffersWearAndWorkingWindowByBladeControlReceiverAndMode)
{
  const MenuCase cases[] = {
      {"plain blade, no Kordel", false, L"None", true, false, {}, 1},
      {"wear", true, L"None", true, false, {kBladeWear}, 5},
      {"wear in 2D", true, L"None", true, true, {}, 4},
      {"Kordel with valves", false, L"Kordel", true, false, {kWorkingWindow}, 6},
      {"Kordel without valves", false, L"Kordel", false, false, {}, 1},
      {"Kordel with valves in 2D", false, L"Kordel", true, true, {}, 1},
      {"both", true, L"Kordel", true, false, {kBladeWear, kWorkingWindow}, 6},
      {"both in 2D", true, L"Kordel", true, true, {}, 4},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.label);
    Make(c.controlType, c.wear, c.valves);
    // The mode has to be set before the menu is built, since the entries depend on it. The second
    // argument is the opposite of the first in every row.
    dozer->Set2DMode(c.twoD, !c.twoD);
    std::vector<MenuTree> menus;
    const int next = dozer->GetControlMenuIDs(1000, menus);
    const int base = static_cast<int>(dozer->CabMenuBaseId());
    // The base may lie above the 1000 passed in, so everything below is measured from the base
    // rather than from 1000.
    EXPECT_GE(base, 1000);
    // The returned value is the next free id: with a base of 1000, the row "both" has to return
    // 1006.
    EXPECT_EQ(next - base, c.next);
    const MenuTree* node = Node(menus);
    if (c.children.empty()) {
      EXPECT_EQ(node, nullptr) << "a node without children is dropped";
      // There is no node to look into, and the checks below would dereference null.
      continue;
    }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text, CString(L"Blade calibration"));
    // Fatal on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(node->children.size(), c.children.size());
    for (size_t i = 0; i < c.children.size(); ++i) {
      const MenuTree& child = node->children[i];
      EXPECT_EQ(child.commandId, static_cast<UINT>(base) + c.children[i]);
      EXPECT_TRUE(child.children.empty());
      if (c.children[i] == kBladeWear) {
        EXPECT_EQ(child.text, CString(L"Blade wear..."));
        EXPECT_EQ(child.bitmapId, kBladeWearIcon);
      } else {
        EXPECT_EQ(child.text, CString(L"Working Window"));
        EXPECT_EQ(child.bitmapId, kWorkingWindowIcon);
      }
    }
  }
}

// Runs on a dozer that has both entries, so wear and working window can each be requested, opened
// and ended in turn.
TEST_F(BullDozerMenusTest, TheFiveIdsAreHandledAndTheEntriesOpenAndEndTheirDialogs)
{
  Make(L"Kordel", true, true);
  std::vector<MenuTree> menus;
  dozer->GetControlMenuIDs(1000, menus);
  const unsigned base = dozer->CabMenuBaseId();
  for (unsigned offset : {kBladeCalibration, kElevationValves, kSlopeValves}) {
    // Declared inside the loop so that each id starts from null and a window from an earlier pass
    // cannot hide or fake a result.
    CWnd* opened = nullptr;
    unsigned result = 0;
    EXPECT_TRUE(dozer->MenuRequest(base + offset, &opened, nullptr, 0, result)) << offset;
    EXPECT_EQ(opened, nullptr) << "no window for " << offset;
  }
  CWnd* opened = nullptr;
  unsigned result = 0;
  // kMenuIdCount is the first offset past the dozer's own ids, so both the request and the end
  // must decline it.
  EXPECT_FALSE(dozer->MenuRequest(base + kMenuIdCount, &opened, nullptr, 0, result));
  // Starts as true, so the false expected after the cancelled wear dialog must have been written
  // by a call.
  bool save = true;
  EXPECT_FALSE(dozer->EndMenuRequest(base + kMenuIdCount, IDOK, save));

  ASSERT_TRUE(dozer->MenuRequest(base + kBladeWear, &opened, nullptr, 0, result));
  EXPECT_NE(dynamic_cast<CBladeWearAdjustmentDlg*>(opened), nullptr);
  EXPECT_EQ(dozer->Slot(kBladeWear).get(), opened) << "the dozer owns what it opened";
  EXPECT_TRUE(dozer->EndMenuRequest(base + kBladeWear, IDCANCEL, save));
  EXPECT_FALSE(save) << "a cancelled wear dialog changed nothing";
  EXPECT_EQ(dozer->Slot(kBladeWear), nullptr) << "the end deletes the dialog";

  // The wear dialog was deleted with its slot, so the old pointer is dropped before the next
  // request fills it.
  opened = nullptr;
  ASSERT_TRUE(dozer->MenuRequest(base + kWorkingWindow, &opened, nullptr, 0, result));
  auto* windows = dynamic_cast<CWorkingWindowsDlg*>(opened);
  ASSERT_NE(windows, nullptr);
  EXPECT_TRUE(windows->Reduced());
  EXPECT_TRUE(dozer->EndMenuRequest(base + kWorkingWindow, IDOK, save));
  EXPECT_EQ(dozer->Slot(kWorkingWindow), nullptr);
}

// Cancel runs first. The end is accepted with either result; what differs is whether the machine
// file is written again.
TEST_F(BullDozerMenusTest, TheBladeCalibrationsEndSavesOnlyOnOK)
{
  // An ASSERT inside a helper leaves just the helper; this wrapper also ends the test when the
  // dozer could not be saved.
  ASSERT_NO_FATAL_FAILURE(MakeSaved());
  const fs::path machineFile = MachineFile();
  const unsigned base = MenuBase();
  for (int result : {IDCANCEL, IDOK}) {
    // With the file gone, its presence after the end proves a save. In the second pass nothing is
    // left to delete, which fs::remove reports as false without throwing.
    fs::remove(machineFile);
    bool save = false;
    EXPECT_TRUE(dozer->EndMenuRequest(base + kBladeCalibration, result, save));
    EXPECT_EQ(fs::exists(machineFile), result == IDOK) << "result " << result;
  }
}

TEST_F(BullDozerMenusTest, AValveCalibrationsEndArchivesTheMachineFileWithCountersZeroAndOne)
{
  ASSERT_NO_FATAL_FAILURE(MakeSaved());
  const fs::path machineFile = MachineFile();
  const unsigned base = MenuBase();

  bool save = false;
  // The slot is still empty here: the end is accepted, but no archive folder may appear.
  EXPECT_TRUE(dozer->EndMenuRequest(base + kElevationValves, IDOK, save));
  EXPECT_FALSE(fs::exists(Folder() / "FOPDT")) << "no page open: nothing changes";

  // Both calibrations archive under the same name stem, so the elevation valves take counter 0000
  // and the slope valves move on to 0001.
  for (unsigned offset : {kElevationValves, kSlopeValves}) {
    ValveCalibrationOutcome outcome;
    outcome.completed = true;
    // Fills the slot as an open page would; the end is then expected to read the outcome and empty
    // the slot.
    dozer->Slot(offset) = std::make_unique<OutcomePage>(outcome);
    EXPECT_TRUE(dozer->EndMenuRequest(base + offset, IDOK, save));
    EXPECT_EQ(dozer->Slot(offset), nullptr) << "the page is closed";
  }
  const ArchiveDate today = TodayUtc();
  wchar_t stem[64] = {};
  // Two digits each for year, month and day: 4 March 2026 gives "Dozer 7_260304_".
  swprintf(stem, 64, L"Dozer 7_%02d%02d%02d_", today.year % 100, today.month, today.day);
  for (const wchar_t* counter : {L"0000", L"0001"}) {
    const fs::path copy = Folder() / "FOPDT" / (std::wstring(stem) + counter + L".mx3");
    EXPECT_TRUE(fs::exists(copy)) << copy;
    // Compares sizes, not contents, which is enough to notice an empty or cut-off copy.
    EXPECT_EQ(fs::file_size(copy), fs::file_size(machineFile));
  }
}

TEST_F(BullDozerMenusTest, ArchiveNamesCountUpOnlyPastTakenNamesAndStopOtherwise)
{
  const fs::path source = Folder() / "source.mx3";
  // The stream is a temporary, so the text is flushed and the file closed by the end of this
  // statement, before anything copies it.
  std::ofstream(source) << "<HalvexMachinery/>";
  const CString data(Folder().wstring().c_str());
  const CString from(source.wstring().c_str());
  // A fixed date makes the expected names literal, whatever day the test runs.
  const ArchiveDate date{2026, 3, 4};

  const auto first = ArchiveMachineFile(from, L"Rig", data, date);
  ASSERT_TRUE(first);
  EXPECT_EQ(fs::path(first->GetString()), Folder() / "FOPDT" / "Rig_260304_0000.mx3");
  const auto second = ArchiveMachineFile(from, L"Rig", data, date);
  ASSERT_TRUE(second);
  EXPECT_EQ(fs::path(second->GetString()).filename(), "Rig_260304_0001.mx3");

  // The last argument is the highest counter allowed. 0000 and 0001 are taken by now, so a limit
  // of 1 leaves no free name.
  EXPECT_FALSE(ArchiveMachineFile(from, L"Rig", data, date, 1)) << "past the last counter";
  // The name "Other" is still free, so the refusal can come only from the source, and the next
  // check makes sure that no target was left behind.
  EXPECT_FALSE(
      ArchiveMachineFile(CString((Folder() / "missing.mx3").wstring().c_str()), L"Other", data, date))
      << "a missing source ends at once";
  EXPECT_FALSE(fs::exists(Folder() / "FOPDT" / "Other_260304_0000.mx3"));
  // Names that hold a separator, are empty or are ".." must be refused. The source exists here, so
  // the name is what decides.
  for (const wchar_t* name : {L"..\\Rig", L"a/b", L"", L".."})
    EXPECT_FALSE(ArchiveMachineFile(from, name, data, date)) << CStringA(name).GetString();
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Folder() / "FOPDT"))
    ++files;
  // Two copies succeeded. Counting the folder also catches a file that a refused call left there
  // under an unexpected name.
  EXPECT_EQ(files, 2);
}

// ---- Setup pages ----

std::string Kind(CRigvanePage* page) { return dozerpagestest::PageKind(page); }

// Adds a list of setup pages that the test owns through raw pointers and must delete itself.
class BullDozerPagesTest : public BullDozerMenusTest {
protected:
  void TearDown() override
  {
    for (CRigvanePage* page : pages)
      delete page;
    pages.clear();
    // The position input is static in CRigvanePage, so a value set by one test would otherwise
    // reach the next. Pages go first, then the shared state, then the dozer.
    CRigvanePage::ResetSharedState();
    BullDozerMenusTest::TearDown();
  }
  std::vector<std::string> Kinds()
  {
    // Keeps the order of the pages, so comparing the result checks their sequence as well as their
    // kinds.
    std::vector<std::string> kinds;
    for (CRigvanePage* page : pages)
      kinds.push_back(Kind(page));
    return kinds;
  }
  std::vector<CRigvanePage*> pages;
};

// One dozer serves all rows, because sensor and mount are arguments of GetSetupPages and the
// position input is shared page state.
TEST_F(BullDozerPagesTest, ThePagesFollowThePositionSensorAndThePositionInput)
{
  using Kinds_ = std::vector<std::string>;
  const CString gps = CGPS::StaticIdentifier(), pz = CpzGPS::StaticIdentifier();
  const CString sbas = CHalvexSBASGPS::StaticIdentifier(),
                code = CHalvexCodeDifferentialGPS::StaticIdentifier();
  const CString station = CTotalStation::StaticIdentifier();
  // Neighbouring rows differ in one respect where possible: with Dostrel, passing the options page
  // removes "comms", while Generic keeps it even then. SBAS has no "radio", and the total station
  // rows change their second page with the position input.
  const struct {
    CString sensor;
    const wchar_t* positionInput;
    bool withOptions;
    Kinds_ kinds;
  } cases[] = {
      {gps, L"Dostrel", false, {"implement", "comms", "precisions", "radio"}},
      {gps, L"Dostrel", true, {"implement", "precisions", "radio"}},
      {gps, L"Generic", true, {"implement", "comms", "precisions", "radio"}},
      {code, L"Dostrel", true, {"implement", "precisions", "radio"}},
      {sbas, L"Generic", true, {"implement", "comms", "precisions"}},
      {sbas, L"Dostrel", true, {"implement", "precisions"}},
      {pz, L"Dostrel", true, {"implement", "precisions", "radio", "laser"}},
      {station, L"Kordel", true, {"implement", "station radio"}},
      {station, L"Vendrak", true, {"implement", "box station"}},
      {station, L"Dostrel-SLR4", true, {"implement", "box station"}},
      {station, L"Hublen-SLR4", true, {"implement", "box station"}},
  };
  Make(L"Kordel", false, true);
  CDozerOptionsDlg options;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensor).GetString() << " / "
                                    << CStringA(c.positionInput).GetString()
                                    << (c.withOptions ? " with options" : ""));
    // Must be set before the pages are requested, since the expected list depends on it.
    CRigvanePage::m_positionInput = c.positionInput;
    pages.push_back(new CGPSCommsDlg()); // the list is emptied first (the caller's pages stay its own)
    CRigvanePage* callers = pages.back();
    dozer->GetSetupPages(pages, c.sensor, SMP_IMPLEMENT_MIDDLE, c.withOptions ? &options : nullptr);
    // The call took this page out of the list without deleting it, so the saved pointer is the one
    // way left to free it.
    delete callers;
    EXPECT_EQ(Kinds(), c.kinds);
    auto* implement = dynamic_cast<CGPSImplementDlg*>(pages.front());
    ASSERT_NE(implement, nullptr);
    EXPECT_EQ(implement->m_gpsName, CString(L"Implement Middle"));
    EXPECT_EQ(implement->m_gpsType, c.sensor);
    EXPECT_EQ(implement->m_implementName, CString(L"Blade"));
    EXPECT_EQ(implement->m_implementType, CString(L"Rotating Blade"));
    EXPECT_EQ(implement->m_antennaName, CString(L"Implement Middle"));
    // The SBAS and code differential receivers share the picture and title of the plain GPS; pz
    // and the total station have their own.
    EXPECT_EQ(implement->m_bitmapID, c.sensor == pz ? 13145u : c.sensor == station ? 13144u : 13140u);
    EXPECT_EQ(implement->m_titleID, c.sensor == pz ? 13198u : c.sensor == station ? 13197u : 13196u);
    EXPECT_EQ(implement->m_totalStation, c.sensor == station);
    // Which of these pages exist varies by row, so each is checked if its cast succeeds; the kinds
    // compared above already tell whether one is absent.
    for (CRigvanePage* page : pages) {
      if (auto* radio = dynamic_cast<CGNSSRadioDlg*>(page)) {
        EXPECT_EQ(radio->m_gpsName, CString(L"Implement Middle"));
        EXPECT_EQ(radio->m_implementName, CString(L"Blade"));
      }
      if (auto* lps = dynamic_cast<CLPSCommsDlg*>(page)) {
        EXPECT_EQ(lps->m_primaryName, CString(L"Implement Middle"));
        EXPECT_EQ(lps->m_titleId, 14177);
        EXPECT_TRUE(lps->m_singleStation);
      }
      if (auto* box = dynamic_cast<mc::CLPSCommsDlg*>(page)) {
        EXPECT_EQ(box->m_mount, CString(L"Blade"));
      }
    }
    for (CRigvanePage* page : pages)
      delete page;
    // TearDown deletes whatever the list still holds, so pointers left in it after the loop above
    // would be deleted twice.
    pages.clear();
  }
}

TEST_F(BullDozerPagesTest, TheLeftAndRightMountGetsOneImplementPagePerSide)
{
  Make(L"Kordel", false, true);
  dozer->GetSetupPages(pages, CGPS::StaticIdentifier(), SMP_IMPLEMENT_LEFT_AND_RIGHT, nullptr);
  ASSERT_GE(pages.size(), 2u);
  auto* left = dynamic_cast<CGPSImplementDlg*>(pages[0]);
  auto* right = dynamic_cast<CGPSImplementDlg*>(pages[1]);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  // Both pages carry the name of the combined mount; the antenna name and the picture tell the
  // sides apart.
  EXPECT_EQ(left->m_gpsName, CString(L"Implement Left and Right"));
  EXPECT_EQ(left->m_antennaName, CString(L"Implement Left"));
  EXPECT_EQ(left->m_bitmapID, 13141u);
  EXPECT_EQ(right->m_gpsName, CString(L"Implement Left and Right"));
  EXPECT_EQ(right->m_antennaName, CString(L"Implement Right"));
  EXPECT_EQ(right->m_bitmapID, 13142u);
  EXPECT_EQ(right->m_titleID, 13196u);
  EXPECT_EQ(Kind(pages[2]), "comms");
}

TEST_F(BullDozerPagesTest, TheOptionsPageAndTheJohnDeerePages)
{
  Make(L"Kordel", false, true);
  // The caller owns the returned options page, hence the unique_ptr.
  std::unique_ptr<CMachineOptionsDlg> options(
      dozer->GetOptionsPage(CGPS::StaticIdentifier(), SMP_IMPLEMENT_MIDDLE));
  auto* dozerOptions = dynamic_cast<CDozerOptionsDlg*>(options.get());
  ASSERT_NE(dozerOptions, nullptr);
  EXPECT_EQ(dozerOptions->m_implementName, CString(L"Blade"));
  EXPECT_EQ(dozerOptions->m_titleId, CDozerOptionsDlg::kDefaultTitle);
  EXPECT_EQ(dozerOptions->PositionInputs().front().identifier, CString(L"Dostrel"));

  // The third argument becomes the receiver name on the pages, while the implement name still
  // comes from the dozer's blade. Neither an implement page nor a comms page is expected here.
  dozer->GetVAVOSetupPages(pages, L"unused", L"Body Front and Rear", L"GPS");
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"precisions", "radio"}));
  // The static casts rest on the order of kinds compared just above: precisions first, radio
  // second.
  EXPECT_EQ(static_cast<CGPSPrecisionsDlg*>(pages[0])->m_gpsName, CString(L"Body Front and Rear"));
  EXPECT_EQ(static_cast<CGNSSRadioDlg*>(pages[1])->m_implementName, CString(L"Blade"));
}

} // namespace

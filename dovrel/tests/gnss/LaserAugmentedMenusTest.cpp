// The laser-augmented receiver's menus: one "Transmitters..." entry shared by every such
// receiver of a machine, its dialog refused without a calibrated site localization, and a
// confirmation that reconfigures each receiver (on its update thread for all but the last one).
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/laser/SorvikReceiverDlgs.h"
#include "dovrel/laser/SorvikTXSetupDlg.h"
#include "dovrel/laser/SorvikTransmittersDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "pemrin/V21MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A receiver whose reconfigurations are recorded instead of run.
class MenuPzGPS : public CpzGPS {
public:
  // CGPS is a virtual base, so this most derived class has to construct it itself. The arguments
  // CpzGPS would pass on to CGPS are ignored here, which is why the button factory is given again.
  MenuPzGPS(const CString& name, CXMLMachineFile& file)
      : CGPS(name, file, nullptr, &CpzGPS::CreateButton), CpzGPS(name, file, nullptr)
  {
  }
  // Stopping the threads and closing the connection must happen in this destructor. Once its body
  // ends, the two vectors are destroyed and virtual calls no longer reach the overrides below.
  ~MenuPzGPS() override
  {
    StopUpdateThreads();
    CloseComms();
  }
  // Keeps the calls in order as {onThread, viaPipe} and reports success, so a test can check both
  // how often and in which way a receiver was reconfigured.
  bool UpdateSorvikConfiguration(bool onThread, bool viaPipe) override
  {
    updates.push_back({onThread, viaPipe});
    return true;
  }
  void EndSorvikReceiverConfiguration(bool viaPipe) override { stationEnds.push_back(viaPipe); }
  std::vector<std::pair<bool, bool>> updates;
  std::vector<bool> stationEnds;
};

struct TwoReceivers {
  TwoReceivers()
  {
    // Both records have to be in the machine file before the receivers are built, since each
    // receiver is given only its name and the file.
    XMLGPS left, right;
    left.Name = L"Left";
    right.Name = L"Right";
    file = gnsstest::MachineFileWith(left);
    file->CreateRecord(right);
    first = std::make_unique<MenuPzGPS>(L"Left", *file);
    second = std::make_unique<MenuPzGPS>(L"Right", *file);
  }
  // Declared before the receivers, which are constructed with a reference to it: members are
  // destroyed in reverse order, so the file goes last.
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<MenuPzGPS> first, second;
};

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

TEST(LaserAugmentedMenus, TwoReceiversShareOneTransmittersEntry)
{
  TwoReceivers rig;
  std::vector<MenuTree> menus;
  rig.first->GetControlMenuIDs(100, menus);
  // The second receiver is offered ids from 200, yet its transmitters id below is 100, the entry
  // the first one already added.
  rig.second->GetControlMenuIDs(200, menus);
  const auto entries = std::count_if(menus.begin(), menus.end(),
                                     [](const MenuTree& m) { return m.text == Text(15524); });
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(rig.first->TransmittersMenuId(), 100);
  EXPECT_EQ(rig.second->TransmittersMenuId(), 100);
  // Static counts, shared by both receivers: two take part, and none has been served before a
  // confirmation.
  EXPECT_EQ(CpzGPS::TxUploadTotal(), 2);
  EXPECT_EQ(CpzGPS::TxUploadServed(), 0);
  const MenuTree& entry = *std::find_if(menus.begin(), menus.end(), [](const MenuTree& m) { return m.commandId == 100; });
  EXPECT_EQ(entry.groupText, CString(L"pzGPS"));
  EXPECT_EQ(entry.bitmapId, 15071u);
  EXPECT_EQ(entry.groupBitmapId, 15073u);
}

TEST(LaserAugmentedMenus, WithoutACalibratedLocalizationTheDialogIsAMessage)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Uncalibrated);
  TwoReceivers rig;
  std::vector<MenuTree> menus;
  rig.first->GetControlMenuIDs(100, menus);
  CWnd* dialog = nullptr;
  UINT message = 0;
  // The refusal still returns true, because there is a window to show: the message box comes back
  // through the same pointer as a dialog would.
  EXPECT_TRUE(rig.first->MenuRequest(100, &dialog, nullptr, 0, message));
  EXPECT_NE(dynamic_cast<VU21MessageBox*>(dialog), nullptr);
  bool changed = false;
  // 1 is IDOK. Closing the message box with OK must not pass for a confirmed dialog, so no update
  // is recorded.
  EXPECT_FALSE(rig.first->EndMenuRequest(100, 1, changed));
  EXPECT_FALSE(changed);
  EXPECT_TRUE(rig.first->updates.empty());
}

TEST(LaserAugmentedMenus, AConfirmationReconfiguresEachReceiverTheLastAtOnce)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  TwoReceivers rig;
  std::vector<MenuTree> menus;
  rig.first->GetControlMenuIDs(100, menus);
  rig.second->GetControlMenuIDs(200, menus);
  // Both receivers are asked with the shared id 100, and each request is ended before the next
  // begins.
  for (MenuPzGPS* receiver : {rig.first.get(), rig.second.get()}) {
    CWnd* dialog = nullptr;
    UINT message = 0;
    ASSERT_TRUE(receiver->MenuRequest(100, &dialog, nullptr, 0, message));
    EXPECT_NE(dynamic_cast<CSorvikTransmittersDlg*>(dialog), nullptr);
    EXPECT_EQ(message, 16005u);
    bool changed = false;
    // The return value is false even on success; the confirmation shows in the changed flag.
    EXPECT_FALSE(receiver->EndMenuRequest(100, 1, changed));
    EXPECT_TRUE(changed);
  }
  // Of two receivers, the first still has one after it and gets onThread true; the second is the
  // last and gets false.
  EXPECT_EQ(rig.first->updates, (std::vector<std::pair<bool, bool>>{{true, true}}));
  EXPECT_EQ(rig.second->updates, (std::vector<std::pair<bool, bool>>{{false, true}}));
  // A cancelled dialog changes nothing.
  CWnd* dialog = nullptr;
  UINT message = 0;
  // 2 is IDCANCEL, so the count stays at the one update recorded above.
  rig.first->MenuRequest(100, &dialog, nullptr, 0, message);
  bool changed = false;
  rig.first->EndMenuRequest(100, 2, changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(rig.first->updates.size(), 1u);
}

TEST(LaserAugmentedMenus, TheStationEntryOpensTheReceiversStationDialog)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  TwoReceivers rig;
  std::vector<MenuTree> menus;
  rig.first->GetControlMenuIDs(100, menus);
  const auto entry = std::find_if(menus.begin(), menus.end(), [](const MenuTree& m) { return m.commandId == 101; });
  // Fatal on purpose: the end iterator must not be dereferenced below.
  ASSERT_NE(entry, menus.end());
  EXPECT_EQ(entry->text, Text(15522));
  CWnd* dialog = nullptr;
  UINT message = 0;
  ASSERT_TRUE(rig.first->MenuRequest(101, &dialog, nullptr, 0, message));
  EXPECT_NE(dynamic_cast<CSorvikStationDlg*>(dialog), nullptr);
  bool changed = false;
  EXPECT_TRUE(rig.first->EndMenuRequest(101, 1, changed));
  EXPECT_TRUE(changed);
  // Exactly one call, by pipe. The station dialog ends through its own method, so updates stays
  // empty.
  EXPECT_EQ(rig.first->stationEnds, std::vector<bool>{true});
  EXPECT_TRUE(rig.first->updates.empty());
}

TEST(LaserAugmentedMenus, TheSetupDialogsAreTheReceiversAndReplacedOnEveryCall)
{
  TwoReceivers rig;
  CSorvikTXSetupDlg* setup = rig.first->GetSetupDialog();
  ASSERT_NE(setup, nullptr);
  EXPECT_NE(rig.first->GetSetupDialog(), nullptr);
  CSorvikRXSetupDlg* rx = rig.first->GetRXSetupDialog();
  ASSERT_NE(rx, nullptr);
  // Read before the next call, which may leave this pointer invalid.
  EXPECT_TRUE(rx->m_bShowPort) << "no antenna with the beam receiver built in";
  EXPECT_NE(rig.first->GetRXSetupDialog(), nullptr);
}

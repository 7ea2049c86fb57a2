// The machine's audible-guidance shortcut: which button it takes from the shortcut bar, the
// image it shows for the guidance's state, and a press that switches the guidance and saves the
// machine file. The sound goes to a recording device (or to none, where the guidance cannot
// start).
#include "rigvane/tests/support/MachineMenusTestSupport.h"

#include "pemrin/AppShortcutMgr.h"
#include "pemrin/AudibleGuidance.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/GenericDlg.h"
#include "platform/audio/StreamSink.h"

#include <gtest/gtest.h>

using namespace menutest;

namespace {

// A wave-out device that never opens.
class MachineShortcutsNoDevice : public platform::audio::StreamSink {
public:
  const char* Name() const override { return "none"; }
  std::unique_ptr<platform::audio::OutputStream> Open(const platform::audio::StreamFormat&) override
  {
    return nullptr;
  }
};

// The pixels of a bitmap.
std::vector<BYTE> MachineShortcutsBits(const CBitmap& bitmap)
{
  // An empty result stands for a bitmap without a handle or one that cannot be queried, so a
  // caller that compares two results must rule out empty ones first.
  BITMAP info{};
  if (!bitmap.m_hObject || !const_cast<CBitmap&>(bitmap).GetBitmap(&info))
    return {};
  // The row size includes the padding, so the buffer holds the whole bitmap: at 48 by 48 pixels
  // and 32 bits a pixel, 192 bytes a row and 9216 in all.
  std::vector<BYTE> bits(static_cast<size_t>(info.bmWidthBytes) * info.bmHeight);
  bitmap.GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
  return bits;
}

std::vector<BYTE> MachineShortcutsResourceBits(const wchar_t* name)
{
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(name))
    return {};
  return MachineShortcutsBits(bitmap);
}

// Gives each test its own machine, bar and three buttons, with the sound going to a device of the
// test. The sink and the reporter are shared by the whole process, so both are changed here and
// put back at the end.
class MachineShortcutsFixture : public testing::Test {
protected:
  // The sink is exchanged before the old reporter is destroyed: the reporter made at the next use
  // then finds the test's device.
  explicit MachineShortcutsFixture(bool withDevice = true)
  {
    if (withDevice)
      m_oldSink = platform::audio::UseStreamSink(std::make_unique<platform::audio::RecordingStreamSink>(8.0));
    else
      m_oldSink = platform::audio::UseStreamSink(std::make_unique<MachineShortcutsNoDevice>());
    // A reporter of this test's device.
    CAudioReporter::DestroyInstance();
    for (int i = 0; i < 3; ++i) {
      CRect rect(0, 0, 48, 48);
      m_buttons.push_back(std::make_unique<VU21BitmapButton>(nullptr, rect));
    }
    // Borrowed pointers in the form the machine takes; m_buttons keeps the ownership.
    for (auto& button : m_buttons)
      buttons.push_back(button.get());
  }
  // The order matters. The machine goes first because it keeps a pointer to its button, and
  // m_buttons, declared last, would otherwise be destroyed before it. The reporter made on the
  // test's device goes before the former sink returns.
  ~MachineShortcutsFixture() override
  {
    machine.reset();
    CAudioReporter::DestroyInstance();
    platform::audio::UseStreamSink(std::move(m_oldSink));
  }

  // Fetched through the reporter at each call, since a kept reference would not survive
  // DestroyInstance.
  CAudibleGuidance& Guidance() { return *CAudioReporter::Instance()->AudibleGuidance(); }
  // Compares pixels, not names. The check for empty keeps a missing resource from matching a
  // button whose bitmap cannot be read.
  bool Shows(VU21BitmapButton* button, const wchar_t* image)
  {
    const std::vector<BYTE> expected = MachineShortcutsResourceBits(image);
    return !expected.empty() && MachineShortcutsBits(*button->Bitmap()) == expected;
  }

  // Declared before the machine, which is built on it, and so destroyed after it.
  std::unique_ptr<CXMLMachineFile> file = rigvanetest::PlainMachineFile();
  std::unique_ptr<MenuMachine> machine = std::make_unique<MenuMachine>(L"Test", *file);
  CAppShortcutMgr bar{nullptr, 0, 0, 10, 10, 10, 10, true, true, true};
  std::vector<VU21BitmapButton*> buttons;

private:
  std::unique_ptr<platform::audio::StreamSink> m_oldSink;
  std::vector<std::unique_ptr<VU21BitmapButton>> m_buttons;
};

// The other tests tell on from off by these pixels alone; if the two images were equal, Shows
// would accept either state.
TEST(MachineShortcutsImages, BothGuidanceImagesAreResourcesAndDiffer)
{
  const std::vector<BYTE> on = MachineShortcutsResourceBits(L"AGENABLED");
  const std::vector<BYTE> off = MachineShortcutsResourceBits(L"AGDISABLED");
  ASSERT_FALSE(on.empty());
  ASSERT_FALSE(off.empty());
  EXPECT_NE(on, off);
}

TEST_F(MachineShortcutsFixture, TakesTheNextButtonAndListsTheShortcut)
{
  // Starting at 1 shows that the index decides which button is taken, not simply the first; it
  // then moves on by one, to 2.
  int next = 1;
  machine->GetShortcutButtons(bar, buttons, next);
  EXPECT_EQ(2, next);
  EXPECT_EQ(buttons[1], machine->AudibleGuidanceButton());
  ASSERT_EQ(1u, bar.size());
  EXPECT_EQ(buttons[1], bar[0].m_pButton);
  EXPECT_EQ("Audible Guidance", MenuNarrow(bar[0].m_strDescription));
  EXPECT_EQ("Enable/Disable Audible Guidance", MenuNarrow(bar[0].m_strKey));
  EXPECT_TRUE(bar[0].m_bVisible);
  EXPECT_TRUE(bar[0].m_bListed);
  // The guidance starts switched off.
  EXPECT_TRUE(Shows(buttons[1], L"AGDISABLED"));

  // Switched on before the bar is built: the button shows it.
  Guidance().Enable(true);
  // Enabling can fail without a device, so this makes sure that the image below is checked against
  // a guidance that really runs.
  ASSERT_TRUE(Guidance().Enabled());
  next = 0;
  machine->GetShortcutButtons(bar, buttons, next);
  EXPECT_TRUE(Shows(buttons[0], L"AGENABLED"));
  Guidance().Enable(false);
}

TEST_F(MachineShortcutsFixture, TakesNoButtonWhenNoneIsLeftOrTheMachineHasNoGuidance)
{
  // With three buttons the last index is 2, so 3 means that none is left.
  int next = 3;
  machine->GetShortcutButtons(bar, buttons, next);
  EXPECT_EQ(3, next);
  EXPECT_TRUE(bar.empty());
  EXPECT_EQ(nullptr, machine->AudibleGuidanceButton());

  // Now buttons are free again, so only the missing guidance can be the reason that none is taken.
  machine->audibleGuidance = false;
  next = 0;
  machine->GetShortcutButtons(bar, buttons, next);
  EXPECT_EQ(0, next);
  EXPECT_TRUE(bar.empty());
}

TEST_F(MachineShortcutsFixture, ShowsAndEnablesTheButtonItTakes)
{
  rigvanetest::MachineWindows windows;
  CWnd* host = windows.Make();
  CRect rect(0, 0, 48, 48);
  VU21BitmapButton button(host, rect);
  ASSERT_TRUE(button.GetSafeHwnd());
  // Hidden and disabled beforehand, so the checks below pass only if the machine changes both.
  button.ShowWindow(SW_HIDE);
  button.EnableWindow(FALSE);
  std::vector<VU21BitmapButton*> one{&button};
  int next = 0;
  machine->GetShortcutButtons(bar, one, next);
  // Reads the button's own style bit; IsWindowVisible would also depend on whether the host window
  // is shown.
  EXPECT_NE(0u, button.GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(button.IsWindowEnabled());
  machine.reset(); // the machine forgets the button before it goes
}

TEST_F(MachineShortcutsFixture, PressingTwiceRestoresTheStateAndSavesTwice)
{
  int next = 0;
  machine->GetShortcutButtons(bar, buttons, next);
  VU21BitmapButton* button = machine->AudibleGuidanceButton();
  ASSERT_NE(nullptr, button);
  ASSERT_FALSE(Guidance().Enabled());

  // The outputs start at values that differ from the expected ones (7, true, open menu), which
  // proves that the call writes them.
  unsigned dialogId = 7;
  bool flag = true;
  MachineShortcutAction action = MachineShortcutOpenMenu;
  EXPECT_TRUE(machine->OnMachineShortcutButton(button, dialogId, flag, action));
  EXPECT_EQ(0u, dialogId);
  EXPECT_FALSE(flag);
  EXPECT_EQ(MachineShortcutNothing, action);
  EXPECT_TRUE(Guidance().Enabled());
  EXPECT_TRUE(Shows(button, L"AGENABLED"));
  EXPECT_EQ(1, machine->saves.load());

  EXPECT_TRUE(machine->OnMachineShortcutButton(button, dialogId, flag, action));
  EXPECT_FALSE(Guidance().Enabled());
  EXPECT_TRUE(Shows(button, L"AGDISABLED"));
  EXPECT_EQ(2, machine->saves.load());
}

TEST_F(MachineShortcutsFixture, OtherButtonsOnlyClearTheOutputs)
{
  int next = 0;
  machine->GetShortcutButtons(bar, buttons, next);
  unsigned dialogId = 7;
  bool flag = true;
  MachineShortcutAction action = MachineShortcutOpenDialog;
  EXPECT_FALSE(machine->OnMachineShortcutButton(buttons[2], dialogId, flag, action));
  // A null button counts as not the machine's own: it is refused like buttons[2], while the
  // machine holds buttons[0].
  EXPECT_FALSE(machine->OnMachineShortcutButton(nullptr, dialogId, flag, action));
  EXPECT_EQ(0u, dialogId);
  EXPECT_FALSE(flag);
  EXPECT_EQ(MachineShortcutNothing, action);
  EXPECT_FALSE(Guidance().Enabled());
  EXPECT_EQ(0, machine->saves.load());

  // A machine that cannot do audible guidance ignores even its own button.
  machine->audibleGuidance = false;
  EXPECT_FALSE(machine->OnMachineShortcutButton(buttons[0], dialogId, flag, action));
  EXPECT_FALSE(Guidance().Enabled());
  EXPECT_EQ(0, machine->saves.load());
}

class MachineShortcutsWithoutDevice : public MachineShortcutsFixture {
protected:
  MachineShortcutsWithoutDevice() : MachineShortcutsFixture(false) {}
};

// The press is still handled and saved when the guidance cannot start. The image follows the state
// actually reached, not the one asked for.
TEST_F(MachineShortcutsWithoutDevice, ThePressSavesButTheGuidanceStaysOffAndSaysSo)
{
  int next = 0;
  machine->GetShortcutButtons(bar, buttons, next);
  VU21BitmapButton* button = machine->AudibleGuidanceButton();
  unsigned dialogId = 0;
  bool flag = false;
  MachineShortcutAction action = MachineShortcutNothing;
  EXPECT_TRUE(machine->OnMachineShortcutButton(button, dialogId, flag, action));
  EXPECT_FALSE(Guidance().Enabled());
  EXPECT_TRUE(Shows(button, L"AGDISABLED"));
  EXPECT_EQ(1, machine->saves.load());
}

TEST_F(MachineShortcutsFixture, BaseHasNoShortcutDialogOrMenuAndDeletesADialogItIsGiven)
{
  // The bar's address serves only as a pointer that is not null, to show that the call resets it;
  // it must never be used as a dialog.
  VU21GenericDlg* dialog = reinterpret_cast<VU21GenericDlg*>(&bar);
  machine->GetShortcutDialog(buttons[0], &dialog);
  EXPECT_EQ(nullptr, dialog);
  std::vector<MenuTree> menu;
  EXPECT_EQ(0, machine->GetShortcutMenuIDs(buttons[0], 40, menu));
  EXPECT_TRUE(menu.empty());
  // Ending without a dialog must be accepted too.
  machine->EndShortcutDialog(nullptr, 0);

  // The dialog the host hands back is the machine's to delete.
  struct CountedDialog : VU21GenericDlg {
    // The count lives outside the dialog, because it is read after the dialog is gone.
    explicit CountedDialog(int& deleted) : m_deleted(deleted) {}
    ~CountedDialog() override { ++m_deleted; }
    int& m_deleted;
  };
  int deleted = 0;
  machine->EndShortcutDialog(new CountedDialog(deleted), IDOK);
  EXPECT_EQ(1, deleted);
}

} // namespace

// The blade height adjustment and advanced option dialogs run modally with real clicks and keys,
// and the image tab in a tabbed dialog switched by clicks on its tabs.
#include "rigvane/dialogs/AntennaHeightAdjustmentDlg.h"
#include "rigvane/setup/DialogCheckBox.h"
#include "rigvane/dialogs/ImageTab.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/ResourceDialog.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <memory>

namespace smallsetupdialogstest {

using sorviktxtest::ClickCentre;
using sorviktxtest::Press;

// Tests two small modal dialogs and an image page inside a tabbed host. The modal ones are driven
// by steps given to script before DoModal, whose last step has to close the dialog. The image page
// lives in CTabHost, a modeless window that ImageTabTest opens, clicks directly and takes down
// itself, so no script is needed there. Both fixtures share the base that supplies the input
// helpers.
class SmallSetupDialogsTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // With metres as the unit, a typed -0.125 is stored as -0.125 and the expected results need no
    // conversion.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  static std::wstring ItemText(CWnd& dlg, UINT id) { return Text(Item(dlg, id)); }
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
};

// Each case opens with 0.3. An accepted entry replaces it, zero and negative ones included; an
// emptied field raises one box and leaves the dialog open until the second step cancels it, with
// 0.3 untouched.
TEST_F(SmallSetupDialogsTest, BladeHeightAdjustmentRefusesAnEmptyFieldAndTakesZero)
{
  const struct {
    const wchar_t* typed; // nullptr: the field is emptied
    bool accepted;
    double result;
  } cases[] = {{L"0", true, 0.0}, {L"-0.125", true, -0.125}, {nullptr, false, 0.3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : L"(empty)");
    boxes.clear();
    CAntennaHeightAdjustmentDlg dlg(0.3);
    bool stayedOpen = false;
    std::wstring shown, title, instruction;
    script.Run({[&] {
                  HWND edit = Item(dlg, CAntennaHeightAdjustmentDlg::kAdjustment);
                  shown = Text(edit);
                  instruction = ItemText(dlg, CAntennaHeightAdjustmentDlg::kInstruction);
                  // The click gives the edit the focus, then the whole text is selected, so the
                  // keys replace the old 0.3 instead of being inserted into it. For the empty case
                  // a single Delete removes the selection.
                  ClickCentre(edit);
                  ::SendMessageW(edit, EM_SETSEL, 0, -1);
                  if (c.typed)
                    Type(c.typed);
                  else
                    dlgtest::Key(VK_DELETE);
                  Press(dlg.m_hWnd, CAntennaHeightAdjustmentDlg::kOk);
                },
                [&] {
                  stayedOpen = ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd);
                  if (stayedOpen)
                    Press(dlg.m_hWnd, CAntennaHeightAdjustmentDlg::kCancel);
                }});
    const INT_PTR result = dlg.DoModal();
    // Searched for rather than compared, so extra decimals or a unit in the display do no harm.
    EXPECT_NE(shown.find(L"0.3"), std::wstring::npos) << "the edit shows the given adjustment";
    EXPECT_EQ(instruction, L"Please enter the Blade Height Adjustment and press OK, then check the Blade Height");
    if (c.accepted) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_TRUE(stayedOpen);
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"Null value not allowed");
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
    }
    EXPECT_DOUBLE_EQ(dlg.m_adjustment, c.result) << "Cancel leaves the adjustment as given";
  }
}

// The four cases pair both opening states with a click and with none, so the result must follow
// the box: a click turns 0 into 1 and 1 into 0, and OK alone changes nothing.
TEST_F(SmallSetupDialogsTest, AdvancedOptionTakesTheBoxStateOnOk)
{
  const struct {
    int before;
    bool click;
    int after;
  } cases[] = {{0, true, 1}, {1, true, 0}, {1, false, 1}, {0, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << (c.click ? " clicked" : ""));
    CDialogCheckBox dlg;
    // Set before DoModal, because the box takes its opening state from this member.
    dlg.m_advanced = c.before;
    bool shownTicked = false;
    script.Run({[&] {
      HWND box = Item(dlg, CDialogCheckBox::kAdvanced);
      shownTicked = ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (c.click)
        ClickCentre(box);
      ClickCentre(Item(dlg, IDOK));
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shownTicked, c.before == 1);
    EXPECT_EQ(dlg.m_advanced, c.after);
  }
}

// A dialog with a tab control holding an image tab and a second, plain tab.
class CTabHost : public VU21GenericDlg {
public:
  static constexpr UINT kTabs = 100;
  CTabHost() : image(this, this)
  {
    m_template.style = WS_POPUP | WS_VISIBLE | WS_CAPTION;
    m_template.rect = {0, 0, 400, 320};
  }
  // Returns with the window open instead of waiting for it to close, so whoever creates the host
  // must also destroy it.
  BOOL Create() { return CreateFromTemplate(m_template, nullptr); }
  // The tab control has to exist before pages are added, and Initialize comes after both. The
  // order of adding sets the tab numbers: Image is 0 and Dimensions is 1, as ClickTab counts them.
  BOOL OnInitDialog() override
  {
    VU21GenericDlg::OnInitDialog();
    tabs.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(4, 4, 380, 300), this, kTabs);
    tabs.AddDialogToTab(&image, L"Image");
    tabs.AddDialogToTab(&other, L"Dimensions");
    tabs.Initialize(2, 0, 2, 2);
    return TRUE;
  }
  // The inherited OnOK and OnCancel would call EndDialog, which is meant for modal dialogs; empty
  // overrides keep Enter and Esc from closing the host.
  void OnOK() override {}
  void OnCancel() override {}

  VU21TabbedDialogs tabs;
  CImageTab image;
  CImageTab other;

private:
  platform::gui::DialogTemplate m_template;
};

class ImageTabTest : public dialogtest::DialogsFixture {
protected:
  // The windows go first, pages before the host, and pending messages are handled while the C++
  // objects still exist; only then is the host freed. The test on host covers a run in which Open
  // never made one.
  void TearDown() override
  {
    if (host && host->m_hWnd) {
      for (CImageTab* tab : {&host->image, &host->other})
        if (tab->m_hWnd)
          tab->DestroyWindow();
      host->DestroyWindow();
    }
    dlgtest::Pump();
    host.reset();
    DialogsFixture::TearDown();
  }
  void Open(UINT bitmap)
  {
    host = std::make_unique<CTabHost>();
    // The id is given before the window exists, so the first activation of the page already finds
    // it.
    host->image.SetBitmap(bitmap);
    ASSERT_TRUE(host->Create());
    host->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // GetItemRect gives the tab's rectangle in the tab control's client coordinates, so the click
  // goes to that window and not to the host.
  void ClickTab(int tab)
  {
    CRect r;
    ASSERT_TRUE(host->tabs.GetItemRect(tab, &r));
    dlgtest::Click(host->tabs.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  }
  std::unique_ptr<CTabHost> host;
};

// Loading happens on activation and only for a changed id. Leaving and returning with the first id
// keeps the count; setting the second id while the other tab is up changes nothing until the
// return, which adds exactly one load.
TEST_F(ImageTabTest, TheTabLoadsItsBitmapOnlyWhenTheIdIsNew)
{
  // Two bitmaps of the sensor library's resources, which the machine library's resource chain
  // reaches.
  constexpr UINT kFirst = 15048;
  constexpr UINT kSecond = 15045;
  CBitmap probe;
  // Proves that the resource can be reached at all, so a later failure points at the page and not
  // at a missing bitmap.
  ASSERT_TRUE(probe.LoadBitmap(kFirst));
  Open(kFirst);
  EXPECT_EQ(host->image.LoadedBitmap(), kFirst) << "the first tab shown loads its bitmap";
  EXPECT_FALSE(::IsWindowVisible(Item(host->image, CImageTab::kPicture))) << "the placeholder is hidden";
  // Later counts are compared with this one, so the test does not depend on how many loads the
  // opening took.
  const int loads = host->image.Loads();
  ClickTab(1);
  ClickTab(0);
  EXPECT_EQ(host->image.Loads(), loads) << "the same id is not loaded again";
  ClickTab(1);
  host->image.SetBitmap(kSecond);
  EXPECT_EQ(host->image.LoadedBitmap(), kFirst) << "a new id waits for the next activation";
  ClickTab(0);
  EXPECT_EQ(host->image.LoadedBitmap(), kSecond);
  EXPECT_EQ(host->image.Loads(), loads + 1);
}

} // namespace smallsetupdialogstest

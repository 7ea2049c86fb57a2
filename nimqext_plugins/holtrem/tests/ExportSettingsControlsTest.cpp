// The settings page's controls on a window made from the plug-in's own template, on the window
// layer's headless screen, driven as the user drives them: the check boxes of the field list
// toggled from the keyboard, All and None clicked, Browse answered with files of offered and
// unknown extensions; what Reset and Load show and what Save takes back into the query object.
#include "nimqext_plugins/holtrem/ExportSettingsControls.h"

#include "HoltremTestSupport.h"
#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/tests/PluginPages.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"
#include "platform/mfc/WinApp.h"
#include "testsupport/HostedDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace gen_exp;
using plugintest::ItemTextOf;

namespace {

// The page's controls on the template, its links and the list's notices wired as the page wires
// them; it notes the state of the Execute buttons after each change.
class CSettingsDlg : public plugintest::CPageInFrame<IDD_EXPORT_SETTINGS> {
public:
  // The base call comes first because it runs the data exchange, which ties the members of the
  // controls object to the windows of the template; Initialise then has real windows to work on.
  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    controls.Initialise();
    return TRUE;
  }
  ExportSettingsControls controls;
  // Null until Page() sets it, so nothing that happens while the window is being made can reach a
  // query object. Until then OnCommand passes button clicks on to the base class.
  HoltremQueryObject* object = nullptr;
  // Gets one entry for each handled button and one for each change notice of the list. A single
  // action may therefore add several entries, which is why the tests look at the last one.
  std::vector<bool> executeStates;
  std::function<void(CSettingsDlg&)> onInit; // the host's hook, of this class

protected:
  void DoDataExchange(CDataExchange* pDX) override { controls.Exchange(pDX); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
  {
    // The handlers need a query object, as Browse is given it by reference; without one the click
    // takes the default path.
    if (HIWORD(wParam) == BN_CLICKED && object) {
      switch (LOWORD(wParam)) {
      case IDC_SELECT_ALL:
        controls.SetAllTicked(true);
        break;
      case IDC_SELECT_NONE:
        controls.SetAllTicked(false);
        break;
      case IDC_BROWSE:
        // When Browse returns false the click still counts as handled, but no state is noted.
        if (!controls.Browse(*this, this, *object))
          return TRUE;
        break;
      default:
        return CDialog::OnCommand(wParam, lParam);
      }
      // Noted after the whole change. Notices sent while the items are being ticked may add
      // entries of their own before this one, so back() is the state that All or None left behind.
      executeStates.push_back(controls.ExecuteEnabled());
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
  {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The identifier is checked as well as the code, so notices of other controls are not taken
    // for ticks. The notice goes on to the base class either way.
    if (header->idFrom == IDC_FIELD_LIST && header->code == LVN_ITEMCHANGED) {
      controls.ItemChanged();
      executeStates.push_back(controls.ExecuteEnabled());
    }
    return CDialog::OnNotify(wParam, lParam, result);
  }
};

class ExportSettingsControlsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The headless display is set up before a test opens its page, so the page is made on it. The
    // message box hook stores the text and answers OK, which lets a refused file be checked
    // without anybody to close a box.
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      messages.emplace_back(text);
      return IDOK;
    });
  }
  // The hook captures this fixture, so it must be taken out before the fixture goes; a later
  // message box would otherwise write to a destroyed vector.
  void TearDown() override { platform::mfc::SetMessageBoxHook({}); }

  // A function that returns a value cannot use ASSERT_NE, so a failed open is only recorded here.
  // Each test repeats the check as an assertion before it goes on. The object is attached after
  // the window has been opened.
  CSettingsDlg* Page()
  {
    CSettingsDlg* page = dialogs.Open({});
    EXPECT_NE(page->m_hWnd, nullptr);
    page->object = &object;
    return page;
  }
  void Click(CSettingsDlg& page, int id)
  {
    // SendMessage returns after the handler has run, so a test can check the result on its next
    // line.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
  }
  // The space bar on a list item: its check box toggles.
  void Toggle(CSettingsDlg& page, int item)
  {
    CListCtrl& list = page.controls.m_fields;
    // The key acts on the item with the focus, so the focus and the selection are moved to the
    // wanted item before the space bar is sent.
    list.SetItemState(item, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  }
  // The save dialog answering `answer`.
  void Answer(CSettingsDlg& page, const wchar_t* answer)
  {
    // The lambda keeps the pointer and not a copy of the text, so the answer must live until the
    // click; the tests pass literals. Each request is copied for later checks, and true stands for
    // a dialog closed with a file chosen.
    page.controls.m_chooseFile = [this, answer](const SaveFileRequest& request, CString& chosen) {
      requests.push_back(request);
      chosen = answer;
      return true;
    };
  }
  bool Enabled(CSettingsDlg& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  bool Checked(CSettingsDlg& page, int id) { return page.IsDlgButtonChecked(id) == BST_CHECKED; }

  testsupport::HostedDialogs<CSettingsDlg> dialogs{plugintest::PumpPageMessages};
  HoltremQueryObject object;
  std::vector<std::wstring> messages;
  std::vector<SaveFileRequest> requests;
};

} // namespace

TEST_F(ExportSettingsControlsTest, ResetListsTheFieldsUntickedWithNothingChosen)
{
  CSettingsDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  ExportSettingsControls& c = page->controls;
  // The one column spans the list (as it was made, before a scroll bar took a part of it).
  CRect client;
  c.m_fields.GetClientRect(&client);
  EXPECT_EQ(c.m_fields.GetColumnWidth(0), client.Width());
  object.m_excludedFlags[1] = 0x80000; // RTK fixed is not offered
  c.Reset(*page, object);
  // The full list has 32 fields. RTK fixed is the last of them, number 31, so excluding it leaves
  // items 0 to 30 with their usual numbers.
  ASSERT_EQ(c.m_fields.GetItemCount(), 31);
  EXPECT_STREQ(c.m_fields.GetItemText(0, 0).GetString(), L"Date");
  EXPECT_STREQ(c.m_fields.GetItemText(23, 0).GetString(), L"Angle5");
  EXPECT_STREQ(c.m_fields.GetItemText(30, 0).GetString(), L"Heading from two antennas");
  EXPECT_EQ(c.TickedCount(), 0);
  for (int item = 0; item < 31; ++item)
    EXPECT_FALSE(c.Ticked(item)) << item;
  EXPECT_EQ(c.m_formatIndex, -1);
  EXPECT_EQ(ItemTextOf(*page, IDC_TARGET_FILE), L"");
  EXPECT_EQ(ItemTextOf(*page, IDC_FORMAT_DESCRIPTION), L"");
  EXPECT_FALSE(Checked(*page, IDC_EXPORT_HEADINGS));
  EXPECT_FALSE(Checked(*page, IDC_EXPORT_UTC));
  EXPECT_TRUE(Enabled(*page, IDC_EXPORT_HEADINGS)) << "no format: the box is offered";
  EXPECT_FALSE(c.ExecuteEnabled());
}

TEST_F(ExportSettingsControlsTest, TickingFieldsAndAllOrNoneDecideExecuteWithAFormat)
{
  CSettingsDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  ExportSettingsControls& c = page->controls;
  c.Reset(*page, object);
  // Drops the states noted while the page was opened and reset, so that what follows comes from
  // this test's own actions.
  page->executeStates.clear();

  Toggle(*page, 2);
  Toggle(*page, 5);
  EXPECT_EQ(c.TickedCount(), 2);
  // Execute needs both a ticked field and a format. The test meets the first condition alone, then
  // both, then the second alone.
  EXPECT_FALSE(c.ExecuteEnabled()) << "no format chosen yet";
  Answer(*page, L"/home/op/out.CSV");
  Click(*page, IDC_BROWSE);
  EXPECT_EQ(c.m_formatIndex, kFormatCsv) << "extensions compared ignoring case";
  EXPECT_TRUE(c.ExecuteEnabled());
  Toggle(*page, 2);
  Toggle(*page, 5);
  EXPECT_EQ(c.TickedCount(), 0);
  EXPECT_FALSE(c.ExecuteEnabled());

  Click(*page, IDC_SELECT_ALL);
  EXPECT_EQ(c.TickedCount(), 32);
  EXPECT_TRUE(page->executeStates.back()) << "the state after All";
  Toggle(*page, 31);
  EXPECT_EQ(c.TickedCount(), 31);
  Click(*page, IDC_SELECT_NONE);
  EXPECT_EQ(c.TickedCount(), 0);
  EXPECT_FALSE(page->executeStates.back());

  // Saving into a fresh object shows that the values come from the controls and not from the
  // object the page was working with.
  HoltremQueryObject target;
  Click(*page, IDC_SELECT_ALL);
  Toggle(*page, 0);
  c.Save(*page, target);
  // All ticks 32 fields and the toggle clears number 0, so 31 numbers remain, running from 1 to
  // 31.
  ASSERT_EQ(target.m_selectedFields.size(), 31u);
  EXPECT_EQ(target.m_selectedFields.front(), 1);
  EXPECT_EQ(target.m_selectedFields.back(), 31);
}

TEST_F(ExportSettingsControlsTest, BrowseTakesAFileOfAnOfferedExtensionAndRefusesAnother)
{
  CSettingsDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  ExportSettingsControls& c = page->controls;
  c.Reset(*page, object);

  // The cases run in order on one page and each starts from the state the one before it left.
  struct BrowseCase {
    const wchar_t* chosen;
    int format;           // after the answer
    const wchar_t* shown; // the path box after the answer
    bool headingsOffered;
    const wchar_t* defaultExtension; // what the dialog was asked for: the first format's, then the file's
    bool refused;
  };
  // After run.xml is taken the next dialog is asked for xml. The refused run.doc changes neither
  // format nor path, so the case after it still starts from txt and /data/run.txt.
  const BrowseCase cases[] = {
      {L"/data/run.xml", kFormatXml, L"/data/run.xml", false, L"csv", false},
      {L"/data/run.txt", kFormatTxt, L"/data/run.txt", true, L"xml", false},
      {L"/data/run.doc", kFormatTxt, L"/data/run.txt", true, L"txt", true},
      {L"/data/noextension", kFormatTxt, L"/data/run.txt", true, L"txt", true},
      {L"/data/run.csv", kFormatCsv, L"/data/run.csv", true, L"txt", false},
  };
  for (const BrowseCase& c2 : cases) {
    // Both lists are emptied for each case, so the counts below belong to one click.
    messages.clear();
    requests.clear();
    Answer(*page, c2.chosen);
    Click(*page, IDC_BROWSE);
    ASSERT_EQ(requests.size(), 1u) << c2.chosen;
    EXPECT_STREQ(requests[0].filter.GetString(),
                 L"Csv files (*.csv)|*.csv|Text files (*.txt)|*.txt|Xml files (*.xml)|*.xml|")
        << c2.chosen;
    EXPECT_STREQ(requests[0].defaultExtension.GetString(), c2.defaultExtension) << c2.chosen;
    EXPECT_EQ(c.m_formatIndex, c2.format) << c2.chosen;
    EXPECT_EQ(ItemTextOf(*page, IDC_TARGET_FILE), c2.shown) << c2.chosen;
    EXPECT_EQ(ItemTextOf(*page, IDC_FORMAT_DESCRIPTION),
              std::wstring(object.m_formats[static_cast<std::size_t>(c2.format)]->Description().GetString()))
        << c2.chosen;
    // XML is the format that takes the headings box away; going on to txt enables it again.
    EXPECT_EQ(Enabled(*page, IDC_EXPORT_HEADINGS), c2.headingsOffered) << c2.chosen;
    if (c2.refused) {
      ASSERT_EQ(messages.size(), 1u) << c2.chosen;
      EXPECT_EQ(messages[0], L"The selected file name extension is of an unsupported format.\r\n"
                             L"Please select one of the provided format extentsions.");
    } else {
      EXPECT_TRUE(messages.empty()) << c2.chosen;
    }
  }
  // The list was emptied at the start of the last case, so this is the request made for run.csv,
  // at a time when the page still showed run.txt.
  EXPECT_STREQ(requests[0].initialName.GetString(), L"/data/run.txt") << "the current path";
}

TEST_F(ExportSettingsControlsTest, LoadShowsTheObjectAndSaveTakesItBack)
{
  object.m_formatIndex = kFormatXml;
  object.m_fileName = L"/home/op/\u00e9t\u00e9.xml";
  object.m_exportHeadings = true;
  object.m_exportUtc = true;
  // Out of order and with one number past the end, 99, to show that Load sorts nothing out by
  // position and that Save later writes list order.
  object.m_selectedFields = {31, 0, 4, 99};
  CSettingsDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  ExportSettingsControls& c = page->controls;
  c.Load(*page, object);
  EXPECT_EQ(ItemTextOf(*page, IDC_TARGET_FILE), L"/home/op/\u00e9t\u00e9.xml");
  EXPECT_EQ(ItemTextOf(*page, IDC_FORMAT_DESCRIPTION),
            std::wstring(object.m_formats[2]->Description().GetString()));
  EXPECT_TRUE(Checked(*page, IDC_EXPORT_HEADINGS)) << "the mark stays while the box is disabled";
  EXPECT_FALSE(Enabled(*page, IDC_EXPORT_HEADINGS));
  EXPECT_TRUE(Checked(*page, IDC_EXPORT_UTC));
  EXPECT_EQ(c.TickedCount(), 3) << "a number beyond the list ticks nothing";
  EXPECT_TRUE(c.Ticked(0) && c.Ticked(4) && c.Ticked(31));
  EXPECT_TRUE(c.ExecuteEnabled());

  HoltremQueryObject target;
  // The box is changed on the page alone; the loaded object keeps its true, so a false in the
  // target must have come from the control.
  page->CheckDlgButton(IDC_EXPORT_UTC, BST_UNCHECKED);
  c.Save(*page, target);
  EXPECT_EQ(target.m_formatIndex, kFormatXml);
  EXPECT_STREQ(target.m_fileName.GetString(), object.m_fileName.GetString());
  EXPECT_TRUE(target.m_exportHeadings);
  EXPECT_FALSE(target.m_exportUtc);
  EXPECT_EQ(target.m_selectedFields, (std::vector<int>{0, 4, 31})) << "in list order";

  // A query without a format shows no file and clear boxes, but its fields ticked.
  object.m_formatIndex = -1;
  c.Load(*page, object);
  // The object still holds its file name and both options as true. The missing format alone makes
  // the page show them as empty.
  EXPECT_EQ(ItemTextOf(*page, IDC_TARGET_FILE), L"");
  EXPECT_FALSE(Checked(*page, IDC_EXPORT_HEADINGS));
  EXPECT_TRUE(Enabled(*page, IDC_EXPORT_HEADINGS));
  EXPECT_EQ(c.TickedCount(), 3);
  // Three fields are ticked, yet without a format Execute stays off.
  EXPECT_FALSE(c.ExecuteEnabled());
}

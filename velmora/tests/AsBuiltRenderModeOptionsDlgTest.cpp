// The as-built render-mode options, opened from the program's own template on a headless screen
// over a client-view project, and driven by real clicks and keys.
#include "velmora/AsBuiltRenderModeOptionsDlg.h"

#include "AsBuiltClientView/AsBuiltIOServiceThread.h"
#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientViewOrvan/RenderCacheConfigureorvan.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ColorDlgIds.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/VelmoraResource.h"
#include "zentha/ColorPalette.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace asbuilt_client_view;
using asbuilt_client_view_orvan::RenderCacheConfigureorvan;

namespace platform::gui {
// Declared by hand here, so the parameter lists must match the platform library's definitions or
// the test program does not link.
void UseHeadlessDisplay(int width, int height);
void ComposeScreen();
} // namespace platform::gui

namespace {

// Empties the message queue three times over, so that messages which turn up after the queue first
// ran dry are handled too before a test looks at the result.
void Pump()
{
  MSG m;
  for (int round = 0; round < 3; ++round)
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A message consumed here, such as a dialog's navigation key, must not be dispatched as well
      // or it would act twice.
      if (AfxPreTranslateMessage(&m))
        continue;
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
}

constexpr std::uint32_t kHght = 0x68676874, kPass = 0x70617373;

// SetUp builds the stack from the worker up to the configure object but no dialog. Most tests then
// call Open for a modeless dialog and drive it with Click and Type. The tests that need DoModal
// prepare the configure object themselves, because DoModal creates the window on its own.
class AsBuiltOptions : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    // Metres, and edits that are typed into rather than opening their keypad.
    auto& units = *CQuantityUnits::Instance();
    // The units object is shared by the whole process, so its settings are kept here and put back
    // in TearDown; otherwise later tests would run with this fixture's units.
    savedPopUps = units.PopUpsEnabled();
    savedVertical = units.VerticalDistance();
    units.EnablePopUps(0);
    units.SetVerticalDistance(vdist_Meters);
    // Stands in for the message box: the text is recorded and the answer is IDOK, so a report
    // never blocks a test and a question counts as confirmed.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      messages.push_back(text);
      return IDOK;
    });
    // The process id keeps test programs running side by side out of one another's folder. Tests
    // within one process reuse the name, which works because TearDown removes the folder.
    folder = std::filesystem::temp_directory_path() / ("asbuilt_options_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    thread = std::make_unique<AsBuiltIOServiceThread>(worker);
    view = std::make_unique<ClientView>(worker, folder.wstring() + L"/", nullptr);
    cache = std::make_shared<RenderCache>(view->surfaceManager, worker, 64, 4, nullptr);
    project = view->OpenProject(L"job7", true);
    // The layer's cells carry a 32-bit real at offset 0 and a 16-bit integer at offset 4. With
    // these two elements the dialog offers exactly two modes, Cut/Fill and pass count.
    const OwnedCellDescription::CellElement elements[] = {{asbuilt_core::kReal32, 1, 0, kHght},
                                                          {asbuilt_core::kUInt16, 1, 4, kPass}};
    {
      // The worker thread is already running at this point, so the project's fields are filled
      // under its lock.
      std::lock_guard lock(project->lock);
      project->layerSettings[{L"site", 2}] = {"", 0.5};
      project->siteLayers[L"site"] = {0.5, OwnedCellDescription::Copy(elements, 2, 8), 3};
      project->chosenLayer = L"site";
      project->defaultLayerName = "mnit\t\tjob7\t\tpad\t\tthgh";
    }
    configure = std::make_unique<RenderCacheConfigureorvan>(*cache, 4);
  }
  void TearDown() override
  {
    // A test may have closed the dialog with OK or Cancel, or never opened one, so both the object
    // and its window are checked first.
    if (dialog && dialog->m_hWnd)
      dialog->DestroyWindow();
    dialog.reset();
    // Whatever the closing dialog left in the queue is handled while the message box hook is still
    // in place.
    Pump();
    platform::mfc::SetMessageBoxHook(nullptr);
    platform::gui::ResetInputState();
    CQuantityUnits::Instance()->EnablePopUps(savedPopUps);
    CQuantityUnits::Instance()->SetVerticalDistance(savedVertical);
    // The order matters from here on. The configure object refers to the cache and goes first, the
    // cache is shut down while the worker still runs, and the thread is stopped before the
    // project, cache and view are released. The view goes last because the cache was built on its
    // surface manager.
    configure.reset();
    cache->Shutdown();
    thread->Stop();
    project.reset();
    cache.reset();
    view.reset();
    // With an error code the removal does not throw, so a file that cannot be deleted leaves the
    // test's result alone.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  // The project attached, the mode chosen, and the dialog open.
  void Open(int mode, bool withProject = true, const std::function<void()>& beforeDialog = {})
  {
    // Without a project the mode argument is ignored, and the configure object stays as SetUp made
    // it.
    if (withProject) {
      configure->SetProject(project, [] {});
      configure->Refresh();
      configure->SetRenderMode(mode);
    }
    // Runs after the mode has been applied and before the dialog exists. A setting changed here is
    // therefore first met by the dialog, not by Refresh or SetRenderMode.
    if (beforeDialog)
      beforeDialog();
    dialog = std::make_unique<CAsBuiltRenderModeOptionsDlg>(*configure, *CQuantityUnits::Instance());
    // ASSERT_TRUE returns from the function it stands in, which is why Open returns void.
    ASSERT_TRUE(dialog->Create(IDD_ASBUILT_OPTIONS));
    dialog->ShowWindow(SW_SHOW);
    Pump();
  }
  HWND Item(int id) { return ::GetDlgItem(dialog->m_hWnd, id); }
  void ClickAt(HWND window)
  {
    RECT r{};
    ::GetWindowRect(window, &r);
    // The click goes in at screen coordinates and finds its window by position, so the control has
    // to be visible and uncovered for the test to reach it.
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Pump();
  }
  void Click(int id) { ClickAt(Item(id)); }
  // A click on a control of the active (modal) window, handled by that window's own loop.
  static void PressInActiveWindow(int id)
  {
    // The active window is looked up when the script step runs, not when the script is written
    // down, since the modal window does not exist before then.
    RECT r{};
    ::GetWindowRect(::GetDlgItem(::GetActiveWindow(), id), &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A click on a quantity edit opens its keypad, so the edit takes the focus directly.
  void Type(int id, const wchar_t* text)
  {
    ::SetFocus(Item(id));
    // The focus change is handled before the text is selected, so nothing the edit does on gaining
    // the focus can undo the selection.
    Pump();
    ::SendMessageW(Item(id), EM_SETSEL, 0, -1);
    // With the whole text selected, the first character replaces the old value and the rest are
    // appended to it.
    for (const wchar_t* c = text; *c; ++c)
      platform::gui::InjectChar(*c);
    Pump();
  }
  // Buttons are counted from the top. The entry must exist, since it is dereferenced here without
  // the null check that Shown makes.
  VU21BitmapButton& Button(int k) { return *dialog->colourButtons[std::size_t(k)]; }
  CString Label(int k)
  {
    CString text;
    Button(k).GetWindowText(text);
    return text;
  }
  int Shown()
  {
    int shown = 0;
    for (VU21BitmapButton* button : dialog->colourButtons)
      shown += button && button->IsWindowVisible();
    return shown;
  }
  COLORREF Face(int k)
  {
    // Reads near the left edge at half height, to get the button's colour rather than its label.
    // The point is taken in client coordinates and converted, because the pixel is read from the
    // screen.
    POINT p{4, Button(k).Rect().Height() / 2};
    ::ClientToScreen(Button(k).m_hWnd, &p);
    platform::gui::ComposeScreen();
    HDC screen = ::GetDC(nullptr);
    const COLORREF c = ::GetPixel(screen, p.x, p.y);
    ::ReleaseDC(nullptr, screen);
    return c;
  }
  // Expected labels are built with the same unit settings and precision that the units object
  // holds, so the tests fix the heights shown and not the number format.
  CString Height(double value)
  {
    wchar_t buffer[128];
    auto& units = *CQuantityUnits::Instance();
    return units.FormatVDistance(value, units.VDistPrecision(), buffer, 128);
  }
  // Returns a reference into the project's configuration, so tests can both seed settings and read
  // them back. A snapshot has to be copied into a value first. Looking up a missing key adds it as
  // null.
  Json::Value& Stored() { return project->GetConfig()["RenderCache"]; }

  std::filesystem::path folder;
  // Members are destroyed in reverse order, so the worker outlives the thread, view and cache that
  // were given a reference to it, even if TearDown did not get to release them.
  boost::asio::io_context worker;
  std::unique_ptr<AsBuiltIOServiceThread> thread;
  std::unique_ptr<ClientView> view;
  std::shared_ptr<RenderCache> cache;
  std::shared_ptr<ClientView::Project> project;
  std::unique_ptr<RenderCacheConfigureorvan> configure;
  std::unique_ptr<CAsBuiltRenderModeOptionsDlg> dialog;
  std::vector<std::wstring> messages;
  int savedPopUps = 0;
  units_VerticalDistance savedVertical = vdist_Meters;
};

} // namespace

// Seven colours have six edges, an interval apart and centred on zero here. With the stored
// interval of 0.2 they are -0.5, -0.3, -0.1, 0.1, 0.3 and 0.5. The outer two bands are open-ended,
// and button k shows colour 6 - k of the list.
TEST_F(AsBuiltOptions, CutFillButtonsShowTheBandsFromTheTopDown)
{
  Open(asbuilt_client_view_orvan::kCutFill);
  ASSERT_EQ(Shown(), 7);
  EXPECT_EQ(Label(0), L"> " + Height(0.5));
  EXPECT_EQ(Label(1), Height(0.3) + L" .. " + Height(0.5));
  EXPECT_EQ(Label(3), Height(-0.1) + L" .. " + Height(0.1));
  EXPECT_EQ(Label(6), L"< " + Height(-0.5));
  EXPECT_EQ(Face(0), RGB(0xFF, 0, 0));    // the last colour on top
  EXPECT_EQ(Face(6), RGB(0, 0, 0xFF));    // the first at the bottom
  EXPECT_TRUE(::IsWindowVisible(Item(IDC_ASBUILT_INTERVAL)));
  // Two radios: Cut/Fill and pass count.
  EXPECT_TRUE(::IsWindowVisible(Item(IDC_ASBUILT_MODE_FIRST + 1)));
  EXPECT_FALSE(::IsWindowVisible(Item(IDC_ASBUILT_MODE_FIRST + 2)));
  EXPECT_TRUE(messages.empty()) << (messages.empty() ? std::wstring() : messages[0]);
}

// This mode runs the other way from Cut/Fill: button k stands for k passes and shows colour k of
// the list, and the last one also covers higher counts. Zero passes cannot be edited, so its
// button is disabled and has the plain button face.
TEST_F(AsBuiltOptions, PassCountButtonsCountUpAndLeavePassZeroAlone)
{
  Open(asbuilt_client_view_orvan::kPassCount);
  ASSERT_EQ(Shown(), 7);
  EXPECT_EQ(Label(0), L"0");
  EXPECT_EQ(Label(5), L"5");
  EXPECT_EQ(Label(6), L"6 +");
  EXPECT_FALSE(Button(0).IsWindowEnabled());
  EXPECT_EQ(Face(0), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Face(1), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_FALSE(::IsWindowVisible(Item(IDC_ASBUILT_INTERVAL)));
}

// Cut/Fill changes by two colours at a time, so the seven at the start go to 9, 11 and 13, and a
// further step is refused.
TEST_F(AsBuiltOptions, AddAndRemoveKeepToTheirLimits)
{
  Open(asbuilt_client_view_orvan::kCutFill);
  Click(IDC_ASBUILT_ADD);
  Click(IDC_ASBUILT_ADD); // 11
  EXPECT_EQ(dialog->colours.size(), 11u);
  RECT star{};
  ::GetWindowRect(Item(IDC_ASBUILT_RESTORE), &star);
  const RECT opened = star;
  Click(IDC_ASBUILT_ADD); // 13
  EXPECT_EQ(dialog->colours.size(), 13u);
  Click(IDC_ASBUILT_ADD); // 15 would be too many
  EXPECT_EQ(dialog->colours.size(), 13u);
  ::GetWindowRect(Item(IDC_ASBUILT_RESTORE), &star);
  EXPECT_GT(star.top, opened.top); // back on the row where "*" stood when the dialog opened
  // Five steps of two take 13 colours down to 3, the fewest this mode allows; the next click must
  // change nothing.
  for (int i = 0; i < 5; ++i)
    Click(IDC_ASBUILT_REMOVE);
  EXPECT_EQ(dialog->colours.size(), 3u);
  Click(IDC_ASBUILT_REMOVE);
  EXPECT_EQ(dialog->colours.size(), 3u);

  dialog.reset();
  // Pass count has a lower limit of its own: with two colours stored, Remove already has no
  // effect.
  Stored()["RenderModeConfigs"]["PassCount"]["Colors"] = "000000FF,FFFFFFFF";
  Open(asbuilt_client_view_orvan::kPassCount);
  Click(IDC_ASBUILT_REMOVE);
  EXPECT_EQ(dialog->colours.size(), 2u);
}

// The top edge lies two and a half intervals above zero with seven colours, so an interval of 1
// moves it from 0.5 to 2.5.
TEST_F(AsBuiltOptions, TypingTheIntervalRelabelsTheButtons)
{
  Open(asbuilt_client_view_orvan::kCutFill);
  Type(IDC_ASBUILT_INTERVAL, L"1");
  EXPECT_EQ(dialog->interval, 1.0);
  EXPECT_EQ(Label(0), L"> " + Height(2.5));
}

TEST_F(AsBuiltOptions, OkStoresOpaqueColoursAndRefreshesCancelChangesNothing)
{
  // Colours are stored as red, green, blue and alpha in hex. The second one has alpha 40, which
  // shows whether OK rewrites it as opaque.
  Stored()["RenderModeConfigs"]["PassCount"]["Colors"] = "000000FF,FF00FF40,00FF00FF";
  Open(asbuilt_client_view_orvan::kPassCount);
  // Both are copies taken before the edit. References would change along with the settings, and
  // the comparisons after Cancel would prove nothing.
  const Json::Value before = Stored();
  const Json::Value applied = configure->modeDocuments[asbuilt_client_view_orvan::kPassCount];
  Click(IDC_ASBUILT_ADD);
  Click(IDCANCEL);
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(configure->modeDocuments[asbuilt_client_view_orvan::kPassCount], applied); // nothing re-applied

  dialog.reset();
  Open(asbuilt_client_view_orvan::kPassCount);
  Click(IDOK);
  EXPECT_EQ(Stored()["RenderModeConfigs"]["PassCount"]["Colors"].asString(), "000000FF,FF00FFFF,00FF00FF");
  // The document applied to the view has the opaque colour as well, so OK did more than write the
  // configuration: the mode was applied again.
  EXPECT_EQ(configure->modeDocuments[asbuilt_client_view_orvan::kPassCount]["expr"]["color_map"][1]["color"].asString(),
            "FF00FFFF");
}

TEST_F(AsBuiltOptions, WithoutAProjectTheDialogReportsAndCloses)
{
  Open(0, false);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Critical: No project supplied with rc configure");
}

TEST_F(AsBuiltOptions, StoredSettingsOfTheWrongTypeAreACriticalError)
{
  // The text goes in through the callback, after SetRenderMode, so that the dialog is the one that
  // meets a string where it expects a number.
  Open(asbuilt_client_view_orvan::kCutFill, true, [&] { Stored()["RenderModeConfigs"]["CutFill"]["Interval"] = "wide"; });
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], L"Critical: Json parse error: Expected value as type real for key: Interval");
}

TEST_F(AsBuiltOptions, RestoringDefaultsKeepsTheTypedOffsetAndInterval)
{
  Open(asbuilt_client_view_orvan::kCutFill);
  // Makes the list differ from the default seven colours, so that the restore has something to
  // undo.
  Click(IDC_ASBUILT_ADD);
  ASSERT_EQ(dialog->colours.size(), 9u);
  Type(IDC_ASBUILT_INTERVAL, L"1");
  Click(IDC_ASBUILT_RESTORE);
  // The restore asks first. The hook's IDOK is the confirmation, and the exact count shows that
  // nothing else was reported.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Restore this render modes colours to their default values?");
  EXPECT_EQ(dialog->colours.size(), 7u);
  EXPECT_EQ(dialog->interval, 1.0);
  EXPECT_EQ(Label(0), L"> " + Height(2.5));
}

// An even number of colours still changes in twos. From 12 the next step would be 14, past the
// limit of 13, so Add does nothing.
TEST_F(AsBuiltOptions, TwelveRampColoursTakeNoMoreAndTheSmallButtonsFollowTheLastColour)
{
  Stored()["RenderModeConfigs"]["CutFill"]["Colors"] =
      "000001FF,000002FF,000003FF,000004FF,000005FF,000006FF,000007FF,000008FF,000009FF,00000AFF,00000BFF,00000CFF";
  Open(asbuilt_client_view_orvan::kCutFill);
  ASSERT_EQ(Shown(), 12);
  auto top = [&](HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return r.top;
  };
  // "*", "+" and "-" stand on the row of the first colour button not in use.
  EXPECT_EQ(top(Item(IDC_ASBUILT_ADD)), top(Button(12).m_hWnd));
  EXPECT_EQ(top(Item(IDC_ASBUILT_RESTORE)), top(Button(12).m_hWnd));
  Click(IDC_ASBUILT_ADD);
  EXPECT_EQ(dialog->colours.size(), 12u);
  Click(IDC_ASBUILT_REMOVE);
  ASSERT_EQ(dialog->colours.size(), 10u);
  // Remove takes one colour from each end: 01 and 0C are gone, and the list now runs from 02 to
  // 0B.
  EXPECT_EQ(dialog->colours.front(), RGB(0, 0, 2));
  EXPECT_EQ(dialog->colours.back(), RGB(0, 0, 0x0B));
  EXPECT_EQ(top(Item(IDC_ASBUILT_REMOVE)), top(Button(10).m_hWnd));
}

TEST_F(AsBuiltOptions, AColourButtonOpensThePickerForItsBand)
{
  Open(asbuilt_client_view_orvan::kCutFill);
  // The picker is modal: its cell and its OK are clicked while its own loop runs.
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  // The script is set up before the click, because the click does not return until the picker has
  // closed.
  script.Run({[] { PressInActiveWindow(10202 + 3); }, [] { PressInActiveWindow(IDC_COLOR_OK); }});
  Click(IDC_ASBUILT_COLOUR_FIRST + 1); // the second band from the top: the list's sixth colour
  EXPECT_FALSE(script.GaveUp());
  const COLORREF picked = qelv_util::ColorPalette()[3];
  ASSERT_EQ(dialog->colours.size(), 7u);
  EXPECT_EQ(dialog->colours[5], picked);
  EXPECT_EQ(Face(1), picked);
  EXPECT_EQ(Face(0), RGB(0xFF, 0, 0));
  Click(IDOK);
  const std::string colours = Stored()["RenderModeConfigs"]["CutFill"]["Colors"].asString();
  // An entry is eight hex digits and a comma, nine characters, so the sixth colour starts at 5 * 9
  // = 45.
  EXPECT_EQ(colours.substr(5 * 9, 8), std::string(CStringA(CAsBuiltRenderModeOptionsDlg::ColorToHex(picked))));
}

// The dialog keeps a working copy for both modes. Leaving Cut/Fill and coming back must show the
// typed interval again, while the stored value is still 0.2.
TEST_F(AsBuiltOptions, SwitchingModesKeepsTheEditsOfEachUntilOk)
{
  Open(asbuilt_client_view_orvan::kCutFill);
  Type(IDC_ASBUILT_INTERVAL, L"1");
  Click(IDC_ASBUILT_MODE_FIRST + 1); // pass count
  EXPECT_EQ(dialog->currentMode, asbuilt_client_view_orvan::kPassCount);
  EXPECT_FALSE(::IsWindowVisible(Item(IDC_ASBUILT_INTERVAL)));
  Click(IDC_ASBUILT_ADD);
  EXPECT_EQ(Shown(), 8);
  Click(IDC_ASBUILT_MODE_FIRST); // back to cut/fill
  EXPECT_EQ(dialog->interval, 1.0);
  EXPECT_EQ(Label(0), L"> " + Height(2.5));
  // Nothing is stored before OK, then both modes' edits are.
  EXPECT_EQ(Stored()["RenderModeConfigs"]["CutFill"]["Interval"].asDouble(), 0.2);
  Click(IDOK);
  EXPECT_EQ(Stored()["RenderModeConfigs"]["CutFill"]["Interval"].asDouble(), 1.0);
  // An added pass-count colour repeats the last one, hence the two equal entries at the end.
  EXPECT_EQ(Stored()["RenderModeConfigs"]["PassCount"]["Colors"].asString(),
            "000000FF,FFFFFFFF,FFFF80FF,FFFF00FF,80FF80FF,00FF40FF,008000FF,008000FF");
  // The dialog does not choose the view's mode.
  EXPECT_EQ(configure->renderMode, asbuilt_client_view_orvan::kCutFill);
}

// Backspace on the fully selected text leaves the edit empty. Once the focus moves on, the last
// valid interval stays in force and is written back into the edit. The text is compared only with
// the empty string, as its format depends on the units.
TEST_F(AsBuiltOptions, AnEmptiedIntervalComesBackWhenTheEditLosesTheFocus)
{
  Open(asbuilt_client_view_orvan::kCutFill);
  ::SetFocus(Item(IDC_ASBUILT_INTERVAL));
  Pump();
  ::SendMessageW(Item(IDC_ASBUILT_INTERVAL), EM_SETSEL, 0, -1);
  platform::gui::InjectKeyPress(VK_BACK);
  Pump();
  ::SetFocus(Item(IDC_ASBUILT_OFFSET));
  Pump();
  EXPECT_EQ(dialog->interval, 0.2);
  EXPECT_EQ(Label(0), L"> " + Height(0.5));
  wchar_t text[64] = {};
  ::GetWindowTextW(Item(IDC_ASBUILT_INTERVAL), text, 64);
  EXPECT_NE(std::wstring(text), L"");
}

TEST_F(AsBuiltOptions, OkAfterTheViewLetGoOfItsProjectStoresNothing)
{
  Open(asbuilt_client_view_orvan::kCutFill);
  Click(IDC_ASBUILT_ADD);
  const Json::Value before = Stored();
  // Takes the project away from the configure object while the dialog is open. The fixture still
  // holds the project, so its settings can be compared afterwards.
  configure->SetProject(nullptr, [] {});
  Click(IDOK);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Critical: No project supplied with rc configure");
  EXPECT_EQ(Stored(), before);
}

// Stiffness and temperature have no display text and nothing the dialog can edit: they get no
// radio, and a view showing one of them gets the dialog's critical error, never an exception.
TEST_F(AsBuiltOptions, StiffnessAndTemperatureGetNoRadioAndCannotBeEdited)
{
  constexpr std::uint32_t kDsty = 0x64737479, kTemp = 0x74656D70;
  const OwnedCellDescription::CellElement elements[] = {{asbuilt_core::kReal32, 1, 0, kHght},
                                                        {asbuilt_core::kUInt16, 1, 4, kPass},
                                                        {asbuilt_core::kUInt16, 1, 6, kDsty},
                                                        {asbuilt_core::kUInt16, 1, 8, kTemp}};
  {
    // The layer is replaced before Open, so that Refresh works out the available modes from four
    // elements instead of two.
    std::lock_guard lock(project->lock);
    project->siteLayers[L"site"] = {0.5, OwnedCellDescription::Copy(elements, 4, 12), 3};
  }
  Open(asbuilt_client_view_orvan::kCutFill);
  // The configure object lists five modes, but only 1 and 2 become radios; the list of radios must
  // therefore not be used as an index into the available modes.
  EXPECT_EQ(configure->availableModes, (std::vector<int>{0, 1, 2, 4, 5}));
  EXPECT_EQ(dialog->radioModes, (std::vector<int>{1, 2}));
  EXPECT_FALSE(::IsWindowVisible(Item(IDC_ASBUILT_MODE_FIRST + 2)));
  CString text;
  ::GetWindowTextW(Item(IDC_ASBUILT_MODE_FIRST + 1), text.GetBuffer(64), 64);
  // Recomputes the string's length after the text was written straight into its buffer; until then
  // the comparison below would not be reliable.
  text.ReleaseBuffer();
  EXPECT_EQ(text, L"Number of Passes");
  EXPECT_TRUE(messages.empty());

  dialog.reset();
  configure->SetRenderMode(asbuilt_client_view_orvan::kTemperature);
  // Built by hand because Open would call ShowWindow and so spoil the visibility check at the end.
  dialog = std::make_unique<CAsBuiltRenderModeOptionsDlg>(*configure, *CQuantityUnits::Instance());
  ASSERT_TRUE(dialog->Create(IDD_ASBUILT_OPTIONS));
  Pump();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Critical: Unsupported render mode");
  EXPECT_FALSE(dialog->IsWindowVisible());
}

// As the plan view runs it: modal, ended by its own buttons or by its critical error.
TEST_F(AsBuiltOptions, RunModallyItEndsWithOkOrWithItsCriticalError)
{
  configure->SetProject(project, [] {});
  configure->Refresh();
  configure->SetRenderMode(asbuilt_client_view_orvan::kPassCount);
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[] { PressInActiveWindow(IDC_ASBUILT_ADD); }, [] { PressInActiveWindow(IDOK); }});
    CAsBuiltRenderModeOptionsDlg modal(*configure, *CQuantityUnits::Instance());
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
  }
  EXPECT_EQ(Stored()["RenderModeConfigs"]["PassCount"]["Colors"].asString(),
            "000000FF,FFFFFFFF,FFFF80FF,FFFF00FF,80FF80FF,00FF40FF,008000FF,008000FF");

  // This configure object never receives a project, so the dialog ends itself with IDCANCEL and
  // needs no script to close it.
  RenderCacheConfigureorvan alone(*cache, 4);
  CAsBuiltRenderModeOptionsDlg modal(alone, *CQuantityUnits::Instance());
  EXPECT_EQ(modal.DoModal(), IDCANCEL);
  // One message in total also shows that the first, successful run reported nothing.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Critical: No project supplied with rc configure");
}

TEST_F(AsBuiltOptions, MoreThanTenOfferedModesAreACriticalError)
{
  configure->SetProject(project, [] {});
  configure->Refresh();
  // Filled in after Refresh, so nothing works the list out again. The loop adds eleven entries
  // that could have a radio, alternating Cut/Fill and pass count, one more than the ten allowed.
  configure->availableModes = {0};
  for (int i = 0; i < 11; ++i)
    configure->availableModes.push_back(i % 2 ? asbuilt_client_view_orvan::kPassCount : asbuilt_client_view_orvan::kCutFill);
  CAsBuiltRenderModeOptionsDlg modal(*configure, *CQuantityUnits::Instance());
  EXPECT_EQ(modal.DoModal(), IDCANCEL);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Critical: Too many render modes to configure");
}

// The dialog needs some mode to edit, so it falls back to the first radio. That choice is its own
// and must not be carried over to the view.
TEST_F(AsBuiltOptions, AViewShowingNothingOpensOnTheFirstOfferedMode)
{
  Open(asbuilt_client_view_orvan::kNone);
  EXPECT_EQ(dialog->currentMode, asbuilt_client_view_orvan::kCutFill);
  EXPECT_EQ(::IsDlgButtonChecked(dialog->m_hWnd, IDC_ASBUILT_MODE_FIRST), BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(dialog->m_hWnd, IDC_ASBUILT_MODE_FIRST + 1), BST_UNCHECKED);
  EXPECT_EQ(Shown(), 7);
  EXPECT_EQ(configure->renderMode, asbuilt_client_view_orvan::kNone); // the view's mode stays
}

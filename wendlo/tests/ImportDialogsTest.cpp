// The import dialogs on the headless screen, run modally as the import runs them, with their
// answers given through the dialog's controls and commands.
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/mfc/WinApp.h"
#include "testsupport/ModalScript.h"
#include "wendlo/ImportDialogs.h"
#include "wendlo/resources/WendloResource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ModalScript;

// Runs the import dialogs modally and checks what they show, what they return and which message
// boxes they raise. While a test runs, a hook stands in for the message box: it records the box
// and replies from a queue that the test fills. Each test sets up a dialog, hands RunModal steps
// that work its controls and post commands, and checks the results once DoModal has returned.
// Values that live in the dialog's windows are copied out inside a step, because those windows are
// gone by then.
class ImportDialogs : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
      boxes.emplace_back(text ? text : L"");
      captions.emplace_back(caption ? caption : L"");
      types.push_back(type);
      // With nothing queued the box is answered with OK, so a test needs to queue answers only
      // where the choice matters.
      if (answers.empty())
        return IDOK;
      const int answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
  }
  void TearDown() override
  {
    // The hook holds this fixture's address, so it has to go before the fixture is destroyed.
    platform::mfc::SetMessageBoxHook(nullptr);
    DialogFixture::TearDown();
  }
  // Runs the dialog modally with the steps.
  template <class Dlg> INT_PTR RunModal(Dlg& dialog, std::initializer_list<std::function<void()>> steps)
  {
    // The script has to be started first, since DoModal does not return until the dialog closes.
    ModalScript script(500, ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = dialog.DoModal();
    EXPECT_FALSE(script.GaveUp()) << "the dialog needed cancelling";
    return result;
  }
  // Posted rather than sent, so the step returns before the dialog handles the command and is not
  // held up by a message box the command opens.
  static void Command(CWnd& dialog, int id) { ::PostMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  // The hook adds one entry to each of boxes, captions and types per box, so an index means the
  // same box in all three.
  std::vector<std::wstring> boxes;
  std::vector<std::wstring> captions;
  std::vector<UINT> types;
  // Used up from the front: {IDNO, IDYES} answers No to the first box and Yes to the second.
  std::vector<int> answers;
};

} // namespace

TEST_F(ImportDialogs, LayerChoiceListsAllLayersThenEachAndTakesTheChosenOne)
{
  CImportXSectionLayerChoiceDlg dialog(nullptr);
  dialog.m_layerNames = {L"A", L"B"};
  dialog.SetResultText(L"A");
  std::vector<std::wstring> items;
  std::wstring caption;
  RunModal(dialog, {[&] {
             items = dlgtest::ComboItems(dialog.m_combo);
             CString text;
             dialog.GetWindowText(text);
             caption = text.GetString();
             // Index 0 is the all-layers entry, so 2 picks L"B", which differs from the preset
             // L"A".
             dialog.m_combo.SetCurSel(2);
             Command(dialog, IDOK);
           }});
  EXPECT_EQ(items, (std::vector<std::wstring>{L"<All Layers>", L"A", L"B"}));
  EXPECT_EQ(caption, L"Active Layer");
  EXPECT_STREQ(dialog.ResultText(), L"B");
}

TEST_F(ImportDialogs, LayerChoiceOkUnchangedMeansAllLayersAndEscapeKeepsThePreset)
{
  {
    CImportXSectionLayerChoiceDlg dialog(nullptr);
    dialog.m_layerNames = {L"A", L"B"};
    dialog.SetResultText(L"A");
    RunModal(dialog, {[&] { Command(dialog, IDOK); }});
    // Empty stands for all layers; the preset L"A" does not survive an OK with the list untouched.
    EXPECT_STREQ(dialog.ResultText(), L"");
  }
  {
    CImportXSectionLayerChoiceDlg dialog(nullptr);
    dialog.m_layerNames = {L"A", L"B"};
    dialog.SetResultText(L"A");
    RunModal(dialog, {[&] {
               // The selection moves to L"B" first, which shows that a changed choice is dropped
               // on Escape.
               dialog.m_combo.SetCurSel(2);
               dlgtest::Key(VK_ESCAPE);
             }});
    EXPECT_STREQ(dialog.ResultText(), L"A");
  }
}

TEST_F(ImportDialogs, NewNumberRefusesEmptyAndNegativeAndTakesZero)
{
  wchar_t old[] = L"P 1";
  CPointFileImportNewNameDlg dialog(L"Import", nullptr);
  dialog.SetOldPointName(old);
  dialog.SetNewPointNumber(7);
  std::wstring message;
  bool openAfterRefusals = false;
  const INT_PTR result = RunModal(dialog, {[&] {
                                             CString text;
                                             dialog.GetDlgItemText(IDC_NEW_NAME_MESSAGE, text);
                                             message = text.GetString();
                                             dialog.SetDlgItemText(IDC_NEW_NAME_NUMBER, L"-1");
                                             Command(dialog, IDC_NEW_NAME_OK);
                                           },
                                           [&] {
                                             dialog.SetDlgItemText(IDC_NEW_NAME_NUMBER, L"");
                                             Command(dialog, IDC_NEW_NAME_OK);
                                           },
                                           [&] {
                                             // Read in the third step, after the commands for "-1"
                                             // and for the empty text, so it shows that neither
                                             // closed the dialog.
                                             openAfterRefusals = ::IsWindow(dialog.m_hWnd) != FALSE;
                                             dialog.SetDlgItemText(IDC_NEW_NAME_NUMBER, L"0");
                                             Command(dialog, IDC_NEW_NAME_OK);
                                           }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(openAfterRefusals);
  EXPECT_EQ(dialog.GetNewPointNumber(), 0);
  EXPECT_EQ(message, L"This name contains invalid characters.\nPlease enter a new Pt. Number.\nClick 'OK All' to "
                     L"accept default numbers.");
  // Stops the test here if the count is wrong, as the lines below index into the vectors.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], L"Null value not allowed");
  EXPECT_EQ(boxes[1], L"Null value not allowed");
  EXPECT_EQ(captions[0], L"Import");
  EXPECT_EQ(types[0] & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
}

TEST_F(ImportDialogs, NewNameSkipAndCancelAskFirst)
{
  const struct {
    const char* what;
    int command;
    std::vector<int> answers;
    INT_PTR result;
    std::size_t questions;
    const wchar_t* question;
  } cases[] = {
      {"Skip: No then Yes", IDC_NEW_NAME_SKIP, {IDNO, IDYES}, kNewNameSkip, 2, L"Skip importing this point ?"},
      {"Cancel: Yes", IDC_NEW_NAME_CANCEL, {IDYES}, IDCANCEL, 1, L"Cancel import ?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture; without this the second would count 3 boxes instead of 1.
    boxes.clear();
    answers = c.answers;
    CPointFileImportNewNameDlg dialog(L"Import", nullptr);
    dialog.m_bNameMode = true;
    const INT_PTR result = RunModal(dialog, {[&] { Command(dialog, c.command); }, [&] {
                                               // After No to the skip question the dialog is still
                                               // open and is asked again; after Yes to cancelling
                                               // it is gone, and the step does nothing.
                                               if (::IsWindow(dialog.m_hWnd))
                                                 Command(dialog, c.command);
                                             }});
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(boxes.size(), c.questions);
    EXPECT_EQ(boxes.back(), c.question);
  }
}

TEST_F(ImportDialogs, NewNameOkAllTakesTheTypedName)
{
  CPointFileImportNewNameDlg dialog(L"Import", nullptr);
  dialog.m_bNameMode = true;
  dialog.SetNewPointName(L"CP1");
  std::wstring label;
  bool numberHidden = false;
  const INT_PTR result = RunModal(dialog, {[&] {
    CString text;
    dialog.GetDlgItemText(IDC_NEW_NAME_LABEL, text);
    label = text.GetString();
    numberHidden = !::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, IDC_NEW_NAME_NUMBER));
    // Differs from the preset L"CP1", so the check on the name can pass only if the typed text was
    // read back.
    dialog.SetDlgItemText(IDC_NEW_NAME_TEXT, L"CP2");
    Command(dialog, IDC_NEW_NAME_OK_ALL);
  }});
  EXPECT_EQ(result, kNewNameOkAll);
  EXPECT_EQ(dialog.GetNewPointName(), CString(L"CP2"));
  EXPECT_EQ(label, L"New Ctl Pt. name");
  EXPECT_TRUE(numberHidden);
}

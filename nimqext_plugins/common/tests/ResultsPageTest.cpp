// The results page's filling, on a page made from a template of the tests' own on the window
// layer's headless screen.
#include "nimqext_plugins/common/ResultsPage.h"

#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"
#include "platform/mfc/Dialog.h"
#include "testsupport/HostedDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::gui {
// Declared by hand, so the parameter types must match the definition in platform::gui; a mismatch
// shows only when the tests are linked.
void UseHeadlessDisplay(int width, int height);
}

namespace nimq_frame_test {
namespace {

// A modeless dialog on the tests' template. The onInit hook lets its opener act while the dialog
// is being initialised.
class CResultsDlg : public CDialog {
public:
  CResultsDlg() : CDialog(IDD_FRAME_RESULTS) {}
  BOOL Create() { return CDialog::Create(IDD_FRAME_RESULTS, nullptr); }
  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    // Calling an empty std::function throws, so a dialog opened without a hook skips the call. The
    // hook runs after the base class has initialised the dialog.
    if (onInit)
      onInit(*this);
    return TRUE;
  }
  std::function<void(CResultsDlg&)> onInit;

protected:
  // MFC's own OnOK and OnCancel end a modal dialog; with these empty ones neither Enter nor Escape
  // closes this modeless page.
  void OnOK() override {}
  void OnCancel() override {}
};

void Pump()
{
  MSG m;
  // Stops as soon as the queue is empty. The cap of 200 keeps a window that goes on producing
  // messages from holding the test forever.
  for (int n = 0; n < 200 && ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

// A report's query object: its own text for its write-failure code.
class ReportObject : public nimq_ext::QueryObject {
public:
  CString TranslateErrorCode(unsigned code) override
  {
    // Only code 18 is the report's own. Others go to the base class, which the last check with
    // code 13 relies on.
    if (code == 18)
      return L"Failed to write to target file.";
    return nimq_ext::QueryObject::TranslateErrorCode(code);
  }
};

// The controls a success must reveal, the duration among them. Shown() reports their visibility in
// this order.
const std::vector<int> kExportControls = {IDC_RESULT_GROUP, IDC_RESULT_LABEL,   IDC_RESULT_FILE,
                                          IDC_RESULT_OPEN,  IDC_RESULT_EXPLORE, IDC_RESULT_DURATION};

class ResultsPage : public ::testing::Test {
protected:
  // Runs before the test body, so the headless screen is in place when Page() opens the first
  // dialog.
  void SetUp() override { platform::gui::UseHeadlessDisplay(800, 600); }

  CResultsDlg* Page()
  {
    CResultsDlg* page = dialogs.Open({});
    // An ASSERT needs a function returning void, so this only records the failure; callers assert
    // the handle again before they use the page.
    EXPECT_NE(page->m_hWnd, nullptr);
    return page;
  }
  static std::wstring ItemText(CWnd& page, int id)
  {
    CString text;
    page.GetDlgItemText(id, text);
    return Text(text);
  }
  static std::vector<bool> Shown(CWnd& page)
  {
    std::vector<bool> shown;
    // IsWindowVisible is true only when the parent windows are visible too, so a true here also
    // means the page itself is shown.
    for (int id : kExportControls)
      shown.push_back(page.GetDlgItem(id)->IsWindowVisible() != FALSE);
    return shown;
  }
  RunOutcome Fill(CWnd& page)
  {
    ResultsPageControls controls;
    controls.status = IDC_RESULT_STATUS;
    controls.fileName = IDC_RESULT_FILE;
    controls.shownOnSuccess = kExportControls;
    controls.duration = IDC_RESULT_DURATION;
    controls.durationLabelId = IDS_DURATION_LABEL;
    return ShowRunResults(page, controls, object, L"/home/op/grading.csv",
                          {IDS_RUN_CANCELLED, IDS_RUN_SUCCEEDED});
  }

  testsupport::HostedDialogs<CResultsDlg> dialogs{Pump};
  ReportObject object;
};

TEST_F(ResultsPage, SuccessShowsTheFileTheExportControlsAndTheDuration)
{
  CResultsDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  // All are hidden at the start, so the all-true result at the end can only come from Fill().
  EXPECT_EQ(Shown(*page), std::vector<bool>(kExportControls.size(), false));
  // 3723.4 s is 3600 + 2 * 60 + 3.4, hence 1h, 2m, 3s with the fraction dropped.
  object.m_elapsedTime = 3723.4f;
  EXPECT_EQ(Fill(*page), RunOutcome::Succeeded);
  EXPECT_EQ(ItemText(*page, IDC_RESULT_STATUS), L"Query completed successfully.");
  EXPECT_EQ(ItemText(*page, IDC_RESULT_FILE), L"/home/op/grading.csv");
  EXPECT_EQ(ItemText(*page, IDC_RESULT_DURATION), L"Query duration: 1h, 2m, 3s");
  EXPECT_EQ(Shown(*page), std::vector<bool>(kExportControls.size(), true));
}

TEST_F(ResultsPage, CancelOrErrorChangesOnlyTheStatusLine)
{
  struct Case {
    const char* name;
    int runState;
    unsigned code;
    const wchar_t* status;
    RunOutcome outcome;
  };
  // The second case carries both a cancel and error code 18: the cancel decides the status and the
  // outcome.
  const Case cases[] = {
      {"cancelled", nimq_ext::kRunCancelled, 0, L"Query was cancelled at user's request.",
       RunOutcome::Cancelled},
      {"cancelled after a failure", nimq_ext::kRunCancelled, 18, L"Query was cancelled at user's request.",
       RunOutcome::Cancelled},
      {"plug-in's code", nimq_ext::kRunIdle, 18, L"Failed to write to target file.", RunOutcome::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CResultsDlg* page = Page();
    ASSERT_NE(page->m_hWnd, nullptr);
    // A marker text: finding it again after Fill() shows that the file name was not written.
    page->SetDlgItemText(IDC_RESULT_FILE, L"earlier");
    // The object is shared by the cases, so each one sets the state, the code and the time anew.
    object.m_runState = c.runState;
    object.m_errorCode = c.code;
    // A time above zero, so an empty duration below means that it was left out, not that there was
    // nothing to tell.
    object.m_elapsedTime = 5.0f;
    EXPECT_EQ(Fill(*page), c.outcome);
    EXPECT_EQ(ItemText(*page, IDC_RESULT_STATUS), c.status);
    EXPECT_EQ(ItemText(*page, IDC_RESULT_FILE), L"earlier");
    EXPECT_EQ(ItemText(*page, IDC_RESULT_DURATION), L"");
    EXPECT_EQ(Shown(*page), std::vector<bool>(kExportControls.size(), false));
  }
  // A host code reads the host's text.
  CResultsDlg* page = Page();
  object.m_runState = nimq_ext::kRunIdle;
  object.m_errorCode = 13;
  EXPECT_EQ(Fill(*page), RunOutcome::Failed);
  // The qualified call passes over ReportObject's override and gets the base class's text. The
  // check after it rules out a match of two empty texts.
  EXPECT_EQ(ItemText(*page, IDC_RESULT_STATUS), Text(object.nimq_ext::QueryObject::TranslateErrorCode(13)));
  EXPECT_FALSE(ItemText(*page, IDC_RESULT_STATUS).empty());
}

} // namespace
} // namespace nimq_frame_test

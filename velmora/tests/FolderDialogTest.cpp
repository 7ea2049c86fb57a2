// The folder browser object on a headless screen: it is attached to the browser's window while
// the browser runs (again on a second run), hears the selection changes, returns the chosen
// folder's list and path or nothing on Cancel, and a name that does not validate keeps the
// browser open unless the subclass says otherwise.
#include "velmora/dialogs/FolderDialog.h"

#include "platform/gui/Input.h"
#include "testsupport/ModalScript.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform::gui {
// Declared by hand here, so the signature has to be kept in step with the definition the tests
// link against.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using velmora::test::DocFixture;

namespace fs = std::filesystem;

// Selects `start` when the browser is ready and keeps what it hears.
class RecordingFolderDialog : public CFolderDialog {
public:
  using CFolderDialog::CFolderDialog;
  // Left empty, the browser keeps whatever folder it selects by itself.
  CString start;
  // The answer OnValidateFailed gives the browser: 1 keeps it open for another name, 0 lets it
  // close without a choice.
  int validateAnswer = 1;
  // Copied while the browser is up, because the object's own handle is null again once
  // BrowseForFolder has returned.
  HWND attachedAtStart = nullptr;
  std::vector<std::wstring> selections;
  std::vector<std::wstring> refused;

protected:
  void OnInitialized() override
  {
    attachedAtStart = m_hWnd;
    // TRUE in wParam tells the browser that lParam is a path string; with FALSE it would be read
    // as an item ID list.
    if (!start.IsEmpty())
      SendMessage(BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(start)));
  }
  // The list is turned into path text at once, so nothing here depends on the pointer after the
  // callback returns.
  void OnSelChanged(LPCITEMIDLIST pidl) override { selections.emplace_back(PathFromIdList(pidl).GetString()); }
  int OnValidateFailed(LPCTSTR typed) override
  {
    // A std::wstring must not be built from a null pointer, so a null name is recorded as empty
    // text.
    refused.emplace_back(typed ? typed : L"");
    return validateAnswer;
  }
};

class FolderBrowser : public DocFixture {
protected:
  void SetUp() override
  {
    // The base goes first because the folders made below lie in the Folder() it provides.
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    fs::create_directories(Folder() / "alpha" / "inner");
    fs::create_directories(Folder() / "beta");
  }
  void TearDown() override
  {
    // Input is reset before and after a test, so a key injected by one test is not still pending
    // in the next.
    platform::gui::ResetInputState();
    DocFixture::TearDown();
  }
  // Runs `steps` while the browser is up; the script cancels a browser still up at the end.
  LPITEMIDLIST Browse(CFolderDialog& dialog, UINT flags, const std::vector<std::function<void()>>& steps,
                      const wchar_t* title = L"Choose the query folder")
  {
    // The script has to be set up before BrowseForFolder, which returns only when the browser
    // closes; the steps run inside that modal call. The caller owns the returned list and hands it
    // to FreeIdList.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    LPITEMIDLIST chosen = dialog.BrowseForFolder(title, flags);
    EXPECT_FALSE(script.GaveUp());
    return chosen;
  }
  static void Press(int key) { platform::gui::InjectKeyPress(key); }
  static std::wstring TextOf(HWND window, int id)
  {
    wchar_t text[MAX_PATH] = {};
    ::GetDlgItemTextW(window, id, text, MAX_PATH);
    return text;
  }
  CString Path(const char* name) const { return Wide(Folder() / name); }
};

} // namespace

TEST_F(FolderBrowser, EnterReturnsTheSelectedFolderAndTheObjectIsAttachedToEachRunsWindow)
{
  RecordingFolderDialog dialog(nullptr);
  // The two handles are checked for null but not against each other, since Windows may give a new
  // window the value of a destroyed one.
  std::vector<HWND> during;
  std::wstring title;
  const CString folders[] = {Path("alpha"), Path("beta")};
  for (const CString& folder : folders) {
    dialog.start = folder;
    // The same object serves both runs; without clearing, the check of the last selection could
    // pass on an entry from the run before.
    dialog.selections.clear();
    LPITEMIDLIST chosen = Browse(dialog, BIF_RETURNONLYFSDIRS,
                                 {[&] {
                                   during.push_back(dialog.GetSafeHwnd());
                                   EXPECT_EQ(dialog.GetSafeHwnd(), ::GetActiveWindow()) << "attached to the browser";
                                   title = TextOf(::GetActiveWindow(), platform::gui::kFolderTitleId);
                                   Press(VK_RETURN);
                                 }});
    // The lines below use the list, so a null result ends the test here.
    ASSERT_NE(chosen, nullptr) << folder.GetString();
    EXPECT_EQ(CFolderDialog::PathFromIdList(chosen), folder);
    // The display name is the last part of the path, for example "beta" for the second folder.
    EXPECT_EQ(dialog.DisplayName(), CString(fs::path(folder.GetString()).filename().wstring().c_str()));
    CFolderDialog::FreeIdList(chosen);
    EXPECT_EQ(dialog.attachedAtStart, during.back()) << "attached before the first notification";
    ASSERT_FALSE(dialog.selections.empty()) << "the selection changes are heard";
    EXPECT_EQ(dialog.selections.back(), std::wstring(folder.GetString()));
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << "the closed browser's window is let go";
  }
  EXPECT_EQ(title, L"Choose the query folder");
  ASSERT_EQ(during.size(), 2u);
  EXPECT_NE(during[0], nullptr);
  EXPECT_NE(during[1], nullptr);
}

TEST_F(FolderBrowser, CancelReturnsNoListAndLeavesTheCallersValue)
{
  CFolderDialog dialog(nullptr);
  // Stands for a setting the caller already holds; it is replaced only when a list comes back.
  CString value = L"C:\\Work\\";
  LPITEMIDLIST chosen = Browse(dialog, BIF_RETURNONLYFSDIRS, {[&] { Press(VK_ESCAPE); }});
  EXPECT_EQ(chosen, nullptr);
  if (chosen)
    value = CFolderDialog::PathFromIdList(chosen);
  EXPECT_EQ(value, CString(L"C:\\Work\\"));
  EXPECT_TRUE(dialog.DisplayName().IsEmpty());
  EXPECT_TRUE(CFolderDialog::PathFromIdList(nullptr).IsEmpty()) << "no list has no path";
  // Freeing a null list has to be accepted, so that callers can free the result without testing
  // for Cancel first.
  CFolderDialog::FreeIdList(nullptr);
}

TEST_F(FolderBrowser, ANameThatDoesNotValidateKeepsTheBrowserOpenUnlessTheSubclassClosesIt)
{
  struct Case {
    int answer;
    bool chosen; // a second, valid name is then taken
  };
  // With answer 1, "no-such" is refused, the browser stays up and "inner" is then taken. With
  // answer 0, the refusal closes the browser and the result is null.
  for (const Case c : {Case{1, true}, Case{0, false}}) {
    RecordingFolderDialog dialog(nullptr);
    dialog.start = Path("alpha");
    dialog.validateAnswer = c.answer;
    // Starts false and is set only by the second step, so it also reads false if the browser has
    // closed before that step runs.
    bool openAfterRefusal = false;
    LPITEMIDLIST chosen = Browse(dialog, BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE,
                                 {[&] {
                                    ::SetDlgItemTextW(::GetActiveWindow(), platform::gui::kFolderNameEditId, L"no-such");
                                    ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
                                  },
                                  [&] {
                                    // Both tests are needed: the object must still be attached,
                                    // and the handle must still name a living window.
                                    openAfterRefusal = dialog.GetSafeHwnd() != nullptr &&
                                                       ::IsWindow(dialog.GetSafeHwnd());
                                    if (openAfterRefusal) {
                                      ::SetDlgItemTextW(::GetActiveWindow(), platform::gui::kFolderNameEditId, L"inner");
                                      ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
                                    }
                                  }});
    // One refusal in both cases: the later "inner" is valid and must not reach OnValidateFailed.
    ASSERT_EQ(dialog.refused.size(), 1u) << c.answer;
    EXPECT_EQ(dialog.refused[0], L"no-such");
    EXPECT_EQ(openAfterRefusal, c.chosen) << c.answer;
    EXPECT_EQ(chosen != nullptr, c.chosen) << c.answer;
    if (chosen) {
      // The typed "inner" is resolved below the selected folder "alpha", not below the folder that
      // holds both.
      EXPECT_EQ(CFolderDialog::PathFromIdList(chosen), Wide(Folder() / "alpha" / "inner"));
    }
    CFolderDialog::FreeIdList(chosen);
  }
}

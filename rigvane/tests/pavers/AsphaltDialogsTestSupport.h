// What the asphalt paver's dialog tests share: the cab dialogs' fixture (headless screen, message
// boxes answered by the test, typed entry), the site's current alignment for one test, and
// helpers that press, type into and read the controls of a dialog the dialog under test opened
// (the active window).
#pragma once

#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/tests/dialogs/CabDialogsTestSupport.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"

#include <memory>
#include <string>

namespace asphaltdlgtest {

// The site's project for one test, holding a straight road with a formation template ("EP"
// 3.5 m either side) as the current alignment; the old project comes back however the test ends.
class SiteAlignment {
public:
  explicit SiteAlignment(const wchar_t* name = L"Main Street")
  {
    site->m_pProject = project.get();
    auto* road = new CGeoRoad;
    roadtest::StraightRoad(*road);
    road->SetName(name);
    EXPECT_NE(project->AddAlignment(road, 0, 0, 0, 0), 0);
    project->SetCurrentAlignmentIndex(0);
  }
  ~SiteAlignment() { site->m_pProject = previous; }
  SiteAlignment(const SiteAlignment&) = delete;
  SiteAlignment& operator=(const SiteAlignment&) = delete;

private:
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* previous = site->m_pProject;
  std::unique_ptr<CQJ3File> project = std::make_unique<CQJ3File>();
};

class AsphaltDialogsFixture : public cabdlgtest::CabDialogsFixture {
protected:
  // The visible child of `dialog` with control id `id` (a button made at run time lies over its
  // hidden template control and carries the same id).
  static HWND VisibleItem(HWND dialog, UINT id)
  {
    for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (::GetDlgCtrlID(w) == static_cast<int>(id) && ::IsWindowVisible(w))
        return w;
    return nullptr;
  }
  static void Press(HWND dialog, UINT id)
  {
    HWND button = VisibleItem(dialog, id);
    ASSERT_NE(button, nullptr) << "no visible control " << id;
    ClickWindow(button);
  }
  // The dialog opened over `below` (the active window), or null while `below` is still active.
  static HWND Opened(HWND below)
  {
    HWND active = ::GetActiveWindow();
    return active == below ? nullptr : active;
  }
  // Replaces the text of the edit `id` of `dialog` by typing it.
  static void TypeIn(HWND dialog, UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(dialog, static_cast<int>(id));
    ASSERT_NE(edit, nullptr) << id;
    ::SetFocus(edit);
    dlgtest::Pump();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
    dlgtest::Pump();
  }
  static std::wstring ItemText(HWND dialog, UINT id)
  {
    return Text(::GetDlgItem(dialog, static_cast<int>(id)));
  }
  static bool Checked(HWND dialog, UINT id)
  {
    return ::IsDlgButtonChecked(dialog, static_cast<int>(id)) != 0;
  }
  // Whether a shown quantity starts with `digits` (the unit follows while the edit has no focus).
  static bool Shows(const std::wstring& shown, const wchar_t* digits) { return shown.rfind(digits, 0) == 0; }
};

} // namespace asphaltdlgtest

// What the slope dialog tests share: metres and percent, a current project with a file, a
// machine whose bucket stands at the positions the test lists, an observation step that ends
// with OK or Cancel as the test says and counts its calls, and input helpers for the dialog that
// is up.
#pragma once

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/EditTestSupport.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/dialogs/SlopeElementDlg.h"
#include "rigvane/machine/Machine.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <numbers>
#include <string>
#include <vector>

namespace slopetest {

inline constexpr double kUnset = 2e-308;
inline constexpr double kPi = std::numbers::pi;

// The grade angle of a percentage.
inline double Percent(double p)
{
  return std::atan(p / 100.0);
}

// A template element record of `type` with its first two values.
inline rd3def_TemplateElement Element(std::uint16_t type, double first, double second)
{
  rd3def_TemplateElement e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.params[0] = first;
  e.params[1] = second;
  return e;
}

inline CGeoPoint Grid(double north, double east, double elevation)
{
  CGeoPoint p;
  p.SetGrid(north, east, elevation);
  return p;
}

// A machine whose primary point of interest is the next of `positions` each time it is read
// (the last one again when the list runs out; none when it is empty).
class BucketMachine : public CMachine {
public:
  BucketMachine() = default;
  ~BucketMachine() override { ShutDownEventThread(false); }

  CString Identifier() const override { return L"Bucket Machine"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*) override
  {
    pages.clear();
  }
  bool StartSimulator() override { return false; }
  bool PrimaryPointOfInterest(CGeoPoint& point, bool grid) override
  {
    grids.push_back(grid);
    if (positions.empty())
      return false;
    point = positions.front();
    if (positions.size() > 1)
      positions.pop_front();
    return true;
  }
  using CMachine::PrimaryPointOfInterest;

  std::deque<CGeoPoint> positions;
  std::vector<bool> grids; // the grid flag of each read
};

// The excavator's observation step as a test answers it: OK unless the next of `cancels` says
// otherwise; each call's record as it was handed over is kept.
struct Observer {
  SlopeObserver Step()
  {
    return [this](SlopeObservation& observation, CWnd*) {
      seen.push_back(observation);
      if (!cancels.empty()) {
        const bool cancel = cancels.front();
        cancels.pop_front();
        if (cancel)
          return false;
      }
      return true;
    };
  }
  std::deque<bool> cancels;
  std::vector<SlopeObservation> seen;
};

class SlopeDialogsFixture : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits* u = CQuantityUnits::Instance();
    u->SetHorizontalDistance(hdist_Meters);
    u->SetVerticalDistance(vdist_Meters);
    u->SetGrade(grade_Percent);
    u->SetDistancePrecision(prec_3dp);
    u->SetGradePrecision(prec_1dp);
    CSiteParameters* site = CSiteParameters::Instance();
    ASSERT_NE(site->m_pProject, nullptr);
    m_previousPath = site->m_pProject->FilePath();
    site->m_pProject->SetFilePath(L"/nonexistent/slopes/Site.qj3");
    CEditSlopeElementDlg::EditHistory().clear();
    answer = IDOK;
  }
  void TearDown() override
  {
    CSiteParameters* site = CSiteParameters::Instance();
    for (const CString& name : references)
      site->RemoveComplexSlopeReference(name);
    site->m_pProject->SetFilePath(m_previousPath);
    CEditSlopeElementDlg::EditHistory().clear();
    DialogsFixture::TearDown();
  }
  static void NoProject() { CSiteParameters::Instance()->m_pProject->SetFilePath(CString()); }
  // The texts of the message boxes shown, in order.
  std::vector<std::wstring> Shown() const
  {
    std::vector<std::wstring> texts;
    for (const auto& box : boxes)
      texts.push_back(box.text);
    return texts;
  }
  // Control `id` of the dialog that is up: the visible one (a touch button stands over a hidden
  // template control of the same id).
  static HWND Up(UINT id)
  {
    const HWND dialog = edittest::Active();
    const HWND visible = sorviktxtest::VisibleItem(dialog, id);
    return visible ? visible : ::GetDlgItem(dialog, static_cast<int>(id));
  }
  static std::wstring UpText(UINT id) { return edittest::Text(Up(id)); }
  // Queues a click on control `id` of the dialog that is up.
  static void Click(UINT id) { edittest::Press(Up(id)); }
  // Clicks control `id` of the dialog that is up, selects its text and types `text` over it.
  static void TypeInto(UINT id, const std::wstring& text)
  {
    edittest::Press(Up(id));
    dlgtest::Pump();
    ::SendMessageW(Up(id), EM_SETSEL, 0, -1);
    edittest::Type(text);
  }

  // Names whose complex-slope reference the test may leave behind.
  std::vector<CString> references{L"Complex Slope"};
  BucketMachine machine;
  Observer observer;

private:
  CString m_previousPath;
};

} // namespace slopetest

// The parameter dialogs of the polyline conversions and offsets on the program's own templates,
// with typed values: what OK accepts and what it refuses with "Null value not allowed".
#include "velmora/dialogs/LineOffsetsDlg.h"
#include "velmora/dialogs/PolyFromRoadDlg.h"
#include "velmora/dialogs/PolylineToAlignmentDlg.h"

#include "project/QJ3File.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"

namespace {

struct Typed {
  int id;
  const wchar_t* text;
};

class PolylineParameters : public velmora::test::PolylineDialogFixture {
protected:
  // Types the values, presses OK and, when the dialog is still up, Cancel; whether OK closed it
  // and whether a refusal was shown (with the stop icon).
  template <class Dialog> bool Accepts(Dialog& dialog, const std::vector<Typed>& values, const char* what)
  {
    messages.clear();
    icons.clear();
    std::vector<std::function<void()>> steps;
    for (const Typed& t : values)
      steps.push_back([t] { TypeInto(t.id, t.text); });
    steps.push_back([] { Press(IDOK); });
    steps.push_back([this] {
      if (!messages.empty())
        Press(IDCANCEL);
    });
    const INT_PTR result = RunModal(dialog, steps);
    EXPECT_TRUE(result == IDOK || result == IDCANCEL) << what;
    if (result == IDOK) {
      EXPECT_TRUE(messages.empty()) << what;
    } else {
      EXPECT_EQ(messages, std::vector<std::wstring>{L"Null value not allowed"}) << what;
      EXPECT_EQ(icons, std::vector<UINT>{MB_ICONSTOP}) << what;
    }
    return result == IDOK;
  }
  static void TypeInto(int id, const wchar_t* text) { velmora::test::TypeInto(id, text); }

  CQuantityUnits* units = CQuantityUnits::Instance();
};

} // namespace

// The new alignment needs a name and a tolerance of 0 or more.
TEST_F(PolylineParameters, AlignmentNeedsANameAndATolerance)
{
  const struct {
    const wchar_t *name, *tolerance;
    bool accepted;
    double value;
  } cases[] = {
      {L"Haul", L"0", true, 0.0}, {L"Haul", L"0.25", true, 0.25}, {L"Haul", L"-0.1", false, 0},
      {L"", L"0.25", false, 0},   {L"Haul", L"", false, 0},
  };
  for (const auto& c : cases) {
    CPolylineToAlignmentDlg dialog(units);
    const std::string what =
        CStringA(c.name).GetString() + std::string(" / ") + CStringA(c.tolerance).GetString();
    EXPECT_EQ(Accepts(dialog, {{IDC_PA_NAME, c.name}, {IDC_PA_TOLERANCE, c.tolerance}}, what.c_str()),
              c.accepted)
        << what;
    if (c.accepted) {
      EXPECT_STREQ(dialog.m_name.Value(), c.name);
      EXPECT_DOUBLE_EQ(dialog.m_tolerance.m_value, c.value);
    }
  }
}

// The opener's last tolerance is what the dialog starts from and gives back untouched.
TEST_F(PolylineParameters, AlignmentToleranceStartsFromTheOpenersValue)
{
  CPolylineToAlignmentDlg dialog(units);
  dialog.m_tolerance.m_value = 0.03048;
  EXPECT_TRUE(Accepts(dialog, {{IDC_PA_NAME, L"Road"}}, "tolerance kept"));
  EXPECT_EQ(dialog.m_tolerance.m_value, 0.03048);
}

// Offsets of any sign and 0 are accepted; an empty one is refused.
TEST_F(PolylineParameters, OffsetsTakeAnySignButNotEmpty)
{
  const struct {
    const wchar_t *horizontal, *vertical;
    bool accepted;
    double h, v;
  } cases[] = {
      {L"0", L"0", true, 0, 0},       {L"-2.5", L"1.25", true, -2.5, 1.25},
      {L"3", L"-0.5", true, 3, -0.5}, {L"", L"0", false, 0, 0},
      {L"0", L"", false, 0, 0},
  };
  for (const auto& c : cases) {
    CLineOffsetsDlg dialog(units);
    const std::string what =
        CStringA(c.horizontal).GetString() + std::string(" / ") + CStringA(c.vertical).GetString();
    EXPECT_EQ(
        Accepts(dialog, {{IDC_LO_HORIZONTAL, c.horizontal}, {IDC_LO_VERTICAL, c.vertical}}, what.c_str()),
        c.accepted)
        << what;
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(dialog.m_horizontal.m_value, c.h) << what;
      EXPECT_DOUBLE_EQ(dialog.m_vertical.m_value, c.v) << what;
    }
  }
  CLineOffsetsDlg untouched(units);
  EXPECT_TRUE(Accepts(untouched, {}, "both start at 0"));
  EXPECT_EQ(untouched.m_horizontal.m_value, 0.0);
  EXPECT_EQ(untouched.m_vertical.m_value, 0.0);
}

// The separation must be above 0 and a layer chosen; the given layer is preselected and the one
// chosen comes back.
TEST_F(PolylineParameters, GeneratedPolylinesNeedASeparationAboveZeroAndALayer)
{
  CQJ3File project;
  project.CreateNewLayer(CString(L"Base"), 1, nullptr, nullptr);
  const std::uint16_t kerb = project.CreateNewLayer(CString(L"Kerb"), 2, nullptr, nullptr);
  const struct {
    const wchar_t* separation;
    bool accepted;
  } cases[] = {{L"0", false}, {L"-0.01", false}, {L"", false}, {L"0.01", true}};
  for (const auto& c : cases) {
    CPolyFromRoadDlg dialog(&project, units);
    dialog.m_layer = kerb;
    EXPECT_EQ(Accepts(dialog, {{IDC_PR_SEPARATION, c.separation}}, CStringA(c.separation).GetString()),
              c.accepted);
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(dialog.m_separation.m_value, 0.01);
      EXPECT_EQ(dialog.m_layer, kerb);
    }
  }
  // A project without layers gives a list without a choice.
  CQJ3File empty;
  CPolyFromRoadDlg none(&empty, units);
  EXPECT_FALSE(Accepts(none, {{IDC_PR_SEPARATION, L"0.01"}}, "no layer"));
  // A list whose choice was taken away.
  CPolyFromRoadDlg cleared(&project, units);
  messages.clear();
  const INT_PTR result =
      RunModal(cleared, {[] { TypeInto(IDC_PR_SEPARATION, L"0.01"); },
                         [] { ::SendMessageW(Item(IDC_PR_LAYER), CB_SETCURSEL, WPARAM(-1), 0); },
                         [] { Press(IDOK); }, [] { Press(IDCANCEL); }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(messages, std::vector<std::wstring>{L"Null value not allowed"});
}

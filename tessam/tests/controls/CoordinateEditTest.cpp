// The coordinate edit on a dialog of the headless screen: rows ordered and labelled by the unit
// system, values typed into the quantity edits reaching the point, the elevation row by the
// dimension, and the observe button.
#include "tessam/controls/CoordinateEdit.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/tests/EditTestSupport.h"
#include "tessam/GeoPoint.h"
#include "tessam/tests/data/TessamTestIds.h"

#include <string>

using namespace edittest;

namespace {

// Tests of a CCoordinateEdit that works on three quantity edits and their labels, all members of
// one dialog. A test sets the coordinate order or dimension on the shared unit system first and
// then opens the dialog, whose onInit hook hands the fixture's m_point and the controls to the
// coordinate edit and refreshes it. From there the checks go two ways: from the point to the texts
// and labels shown, and from typed text through UpdateData(TRUE) back to the point.
class CCoordinatesDlg : public dlgtest::CHookedDlg<CCoordinatesDlg> {
public:
  CCoordinatesDlg() : CHookedDlg(IDD_COORDINATES) {}

  CCoordinateEdit coord;
  CHorizontalDistanceEdit first;
  CHorizontalDistanceEdit second;
  CVerticalDistanceEdit elevation;
  CStatic firstLabel;
  CStatic secondLabel;
  CStatic elevationLabel;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    CHookedDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FIRST_LABEL, firstLabel);
    DDX_Control(pDX, IDC_SECOND_LABEL, secondLabel);
    DDX_Control(pDX, IDC_ELEVATION_LABEL, elevationLabel);
    DDX_HorizontalDistanceControl(pDX, IDC_FIRST, first);
    DDX_HorizontalDistanceControl(pDX, IDC_SECOND, second);
    DDX_VerticalDistanceControl(pDX, IDC_ELEVATION, elevation);
    // Comes last because it works on the same three edits: on a save their own exchanges have
    // already run when this one does.
    DDX_CoordinateControl(pDX, IDC_COORD, coord);
  }
  // The stock MFC handlers would end the dialog on Enter or Escape; the empty ones keep it open
  // while a test sends keys.
  void OnOK() override {}
  void OnCancel() override {}
};

// Filled by position, so the field order matters to callers: {false} leaves out the elevation
// edit, and {true, true} adds the observe button while the labels stay words.
struct Rows {
  bool elevationEdit = true;
  bool observe = false;
  coordedit_LabelType labels = coordedit_Words;
};

class CoordinateEdit : public EditFixture {
protected:
  void TearDown() override
  {
    // The dialogs go before the base fixture does, and the pump between lets messages left by
    // their destruction be handled.
    dlgtest::DestroyDialogs(m_coordinates);
    Pump();
    EditFixture::TearDown();
  }

  // The dialog bound to m_point, its edits showing the point.
  CCoordinatesDlg* OpenCoordinates(const Rows& rows = {})
  {
    auto* d = new CCoordinatesDlg;
    // Listed before Create, so that TearDown also gets a dialog whose creation failed.
    m_coordinates.push_back(d);
    // The options are copied because the hook stays in the dialog, which outlives the caller's
    // temporary.
    d->onInit = [this, rows](CCoordinatesDlg& dlg) {
      dlg.coord.Initialise(&m_point, &dlg.first, &dlg.second, rows.elevationEdit ? &dlg.elevation : nullptr,
                           &dlg.firstLabel, &dlg.secondLabel, &dlg.elevationLabel, &Units(), rows.observe,
                           IDC_OBSERVE, rows.labels);
      dlg.coord.Refresh();
    };
    if (!d->Create()) {
      // A fatal assertion needs a function returning void, so this one records the failure and
      // returns the dialog without a window.
      ADD_FAILURE() << "the coordinate dialog was not created";
      return d;
    }
    d->ShowWindow(SW_SHOW);
    d->SetActiveWindow();
    // The focus starts outside the three quantity edits, so that a later click really moves it
    // into one.
    d->GetDlgItem(IDC_OTHER_EDIT)->SetFocus();
    Pump();
    return d;
  }

  // Three different values, so the text of a row tells which ordinate it holds: 1000 is the
  // northing, 2000 the easting.
  CGeoPoint m_point{1000.0, 2000.0, 30.0};
  std::vector<CCoordinatesDlg*> m_coordinates;
};

} // namespace

TEST_F(CoordinateEdit, RowsFollowTheCoordinateOrder)
{
  struct Case {
    units_Coords order;
    coordedit_LabelType labels;
    const wchar_t* first;
    const wchar_t* second;
    const wchar_t* elevation;
    const wchar_t* firstShown;
  };
  // The first row's value shows which ordinate leads. coords_XYZ puts the easting there
  // (2000.000m), coords_XYZSouthAzimuth the northing (1000.000m), though both label the row X.
  const Case cases[] = {
      {coords_NEE, coordedit_Words, L"North", L"East", L"Elev", L"1000.000m"},
      {coords_NEE, coordedit_Letters, L"N", L"E", L"Z", L"1000.000m"},
      {coords_NEE, coordedit_Differences, L"dN", L"dE", L"dZ", L"1000.000m"},
      {coords_ENE, coordedit_Words, L"East", L"North", L"Elev", L"2000.000m"},
      {coords_ENE, coordedit_Letters, L"E", L"N", L"Z", L"2000.000m"},
      {coords_ENE, coordedit_Differences, L"dE", L"dN", L"dZ", L"2000.000m"},
      {coords_XYZ, coordedit_Words, L"X", L"Y", L"Z", L"2000.000m"},
      {coords_XYZ, coordedit_Letters, L"X", L"Y", L"Z", L"2000.000m"},
      {coords_XYZ, coordedit_Differences, L"dX", L"dY", L"dZ", L"2000.000m"},
      {coords_XYZSouthAzimuth, coordedit_Words, L"X", L"Y", L"Z", L"1000.000m"},
      {coords_XYZSouthAzimuth, coordedit_Differences, L"dX", L"dY", L"dZ", L"1000.000m"},
      // An unknown label type leaves the template's texts for north/east orders.
      {coords_NEE, static_cast<coordedit_LabelType>(7), L"", L"", L"", L"1000.000m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << ", labels " << c.labels);
    Units().SetCoords(c.order);
    CCoordinatesDlg* d = OpenCoordinates({true, false, c.labels});
    EXPECT_EQ(Text(d->firstLabel), c.first);
    EXPECT_EQ(Text(d->secondLabel), c.second);
    EXPECT_EQ(Text(d->elevationLabel), c.elevation);
    EXPECT_EQ(Text(d->first), c.firstShown);
    EXPECT_EQ(Text(d->elevation), L"30.000m");
    EXPECT_FALSE(d->coord.IsWindowVisible()) << "the anchor edit is hidden";
    d->DestroyWindow();
  }
}

TEST_F(CoordinateEdit, TypedValuesReachThePointInTheUnitOrder)
{
  struct Case {
    units_Coords order;
    double north;
    double east;
  };
  // The same keys are typed for each order: 123.5 in the first row, 456.25 in the second. With
  // coords_ENE the first row is the easting, so the northing becomes 456.25.
  const Case cases[] = {
      {coords_NEE, 123.5, 456.25},
      {coords_ENE, 456.25, 123.5},
      {coords_XYZ, 456.25, 123.5},
      {coords_XYZSouthAzimuth, 123.5, 456.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order);
    Units().SetCoords(c.order);
    // Puts back what the previous case changed. coords_ENE and coords_XYZ expect the same result,
    // so without this the second would pass even if nothing were saved.
    m_point.SetGrid(1000.0, 2000.0, 30.0);
    CCoordinatesDlg* d = OpenCoordinates();
    // Each edit takes the focus by a click, as a user moves between them.
    ClickOn(d->first);
    Type(L"123.5");
    ClickOn(d->second);
    Type(L"456.25");
    ClickOn(d->elevation);
    Type(L"-2.5");
    // Takes the focus off the elevation edit before the save, as the earlier clicks did for the
    // other two.
    ClickOn(*d->GetDlgItem(IDC_OTHER_EDIT));
    ASSERT_TRUE(d->UpdateData(TRUE));
    // Exact comparison of doubles works here because 123.5, 456.25 and -2.5 have exact binary
    // forms.
    EXPECT_EQ(m_point.Northing(), c.north);
    EXPECT_EQ(m_point.Easting(), c.east);
    EXPECT_EQ(m_point.Elevation(), -2.5);
    d->DestroyWindow();
  }
}

TEST_F(CoordinateEdit, TwoDimensionsHideTheElevationRow)
{
  Units().SetDimension(dimension_2D);
  CCoordinatesDlg* d = OpenCoordinates();
  EXPECT_FALSE(d->elevation.IsWindowVisible());
  EXPECT_FALSE(d->elevationLabel.IsWindowVisible());
  EXPECT_TRUE(d->first.IsWindowVisible());
  // Saving still takes the hidden edit's value.
  d->elevation.m_value = 12.0;
  ASSERT_TRUE(d->UpdateData(TRUE));
  EXPECT_EQ(m_point.Elevation(), 12.0);

  // The first dialog stays open; the new dimension is checked on a second one bound to the same
  // point.
  Units().SetDimension(dimension_3D);
  CCoordinatesDlg* shown = OpenCoordinates();
  EXPECT_TRUE(shown->elevation.IsWindowVisible());
  EXPECT_TRUE(shown->elevationLabel.IsWindowVisible());
}

TEST_F(CoordinateEdit, WithoutAnElevationEditThePointKeepsItsElevation)
{
  // The coordinate edit gets a null elevation edit but still its label. No order is set here, so
  // the test relies on the fixture's units putting the northing first.
  CCoordinatesDlg* d = OpenCoordinates({false});
  ClickOn(d->first);
  Type(L"5");
  ClickOn(*d->GetDlgItem(IDC_OTHER_EDIT));
  ASSERT_TRUE(d->UpdateData(TRUE));
  EXPECT_EQ(m_point.Northing(), 5.0);
  EXPECT_EQ(m_point.Easting(), 2000.0);
  EXPECT_EQ(m_point.Elevation(), 30.0);
}

TEST_F(CoordinateEdit, ObserveButtonOnlyWhenAsked)
{
  CCoordinatesDlg* without = OpenCoordinates();
  EXPECT_EQ(without->coord.ObserveButton(), nullptr);
  // Must be harmless while ObserveButton() is null.
  without->coord.EnableObserveButton(0); // nothing to do
  without->DestroyWindow();

  CCoordinatesDlg* d = OpenCoordinates({true, true});
  VU21BitmapButton* button = d->coord.ObserveButton();
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->m_hWnd);
  EXPECT_EQ(Text(*button), L"Obs...");
  EXPECT_EQ(button->GetDlgCtrlID(), IDC_OBSERVE);
  EXPECT_TRUE(button->IsWindowVisible());
  // The caption is drawn in the button-text colour while enabled, in grey while disabled.
  d->coord.EnableObserveButton(0);
  // Lets the button repaint in its new state before its pixels are counted.
  Pump();
  EXPECT_FALSE(button->IsWindowEnabled());
  const int greyCaption = DarkPixels(button->m_hWnd);
  d->coord.EnableObserveButton(1);
  Pump();
  EXPECT_TRUE(button->IsWindowEnabled());
  // The disabled caption is the baseline; the margin of 10 pixels keeps a tiny drawing difference
  // from passing as the darker text.
  EXPECT_GT(DarkPixels(button->m_hWnd), greyCaption + 10);
}

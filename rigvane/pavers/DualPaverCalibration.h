// The dual paver's calibration sheets while one of its two commands runs: the sheet ("Range
// Pole" measured with the machine's own sensors, or "Totalstation" measured with a station) and
// every page its Setup virtual made, owned here and freed with it. The Setup virtuals of the
// paver classes build their pages through the Add operations, which clear each page's help flag,
// give it the sheet and number it by its place in the sheet.
#pragma once

#include "rigvane/calibration/ImplementCalibrateChooseTSDlg.h"
#include "rigvane/calibration/ImplementCalibrateEdgeDlg.h"
#include "rigvane/calibration/ImplementCalibrateIntroDlg.h"
#include "rigvane/calibration/ImplementCalibrateReadSensorDlg.h"
#include "rigvane/calibration/ImplementCalibrateResultDlg.h"
#include "rigvane/calibration/ImplementCalibrateTrackResultsDlg.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"
#include "rigvane/pavers/DualPaver.h"

#include <array>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// The pictures of a sheet's pages (bitmap ids).
struct DualCalibrationPictures {
  UINT left = 0;
  UINT right = 0;
  UINT heading = 0;
  UINT tracks = 0;
};

struct CDualPaver::DualCalibration {
  // Where a point page's point comes from.
  enum class Point {
    Typed,   // typed in (CImplementCalibrateEdgeGPSDlg)
    Heading, // observed with the first sensor (CImplementCalibrateEdgeGPS2Dlg)
    Station, // measured with the sheet's station (CImplementCalibrateEdgeTSDlg)
  };
  static constexpr int kTrackSlots = 4;

  // The pages come first: members go in the reverse order, so the sheet, which shows them, goes
  // before them.
  std::unique_ptr<CImplementCalibrateIntroDlg> m_dualCalIntroPage;
  std::unique_ptr<CImplementCalibrateChooseTSDlg> m_chooseTSPage;
  std::unique_ptr<CImplementCalibrateEdgeTSDlg> m_leftEdgeTSPage;
  std::unique_ptr<CImplementCalibrateEdgeTSDlg> m_rightEdgeTSPage;
  std::unique_ptr<CImplementCalibrateReadSensorDlg> m_leftReadSensorPage;
  std::unique_ptr<CImplementCalibrateReadSensorDlg> m_rightReadSensorPage;
  // By the sheet's point slot: left edge, right edge, heading reference, tracks 1 to 4.
  std::array<std::unique_ptr<CImplementCalibrateEdgeDlg>, 7> m_dualCalPointPages;
  std::unique_ptr<CImplementCalibrateTrackResultsDlg> m_trackResultsPage;
  std::unique_ptr<CImplementCalibrateResultDlg> m_firstResultPage;
  std::unique_ptr<CImplementCalibrateResultDlg> m_secondResultPage;
  std::unique_ptr<CImplementCalibrateWizard> m_dualCalWizard;
  std::unique_ptr<CImplementCalibrateTSWizard> m_dualCalTSWizard;

  // The sheet that is open (the station sheet when there is one).
  CImplementCalibrateWizard* Sheet() const
  {
    return m_dualCalTSWizard ? static_cast<CImplementCalibrateWizard*>(m_dualCalTSWizard.get())
                             : m_dualCalWizard.get();
  }
  // The place the next page takes in the sheet.
  int NextIndex() const { return Sheet() ? Sheet()->GetPageCount() : 0; }

  // Puts `page` into `slot` and at the end of the sheet, its help flag cleared and the sheet given.
  template <class Page> Page* Add(std::unique_ptr<Page>& slot, std::unique_ptr<Page> page)
  {
    page->m_psp.dwFlags &= ~static_cast<DWORD>(PSP_HASHELP);
    if constexpr (std::is_same_v<Page, CImplementCalibrateChooseTSDlg>)
      page->m_sheet = m_dualCalTSWizard.get();
    else
      page->m_sheet = Sheet();
    if (CImplementCalibrateWizard* sheet = Sheet())
      sheet->AddPage(page.get());
    slot = std::move(page);
    return slot.get();
  }

  void AddIntro() { Add(m_dualCalIntroPage, std::make_unique<CImplementCalibrateIntroDlg>()); }
  // The station choice of the "Totalstation" sheet, by name on a long-range link (`byName`).
  void AddChooseStation(const std::vector<CTotalStation*>& stations, const CString& current, bool byName)
  {
    Add(m_chooseTSPage, std::make_unique<CImplementCalibrateChooseTSDlg>(stations, current, NextIndex()))
        ->m_useNames = byName;
  }
  // A point page of `kind` for point slot `slot` (its place in m_dualCalPointPages).
  CImplementCalibrateEdgeDlg* AddPoint(Point source, int kind, int slot, UINT picture, bool horizontalOnly,
                                       bool optional)
  {
    const int bitmap = static_cast<int>(picture);
    std::unique_ptr<CImplementCalibrateEdgeDlg> page;
    if (source == Point::Typed)
      page = std::make_unique<CImplementCalibrateEdgeGPSDlg>(kind, slot, bitmap, NextIndex());
    else if (source == Point::Heading)
      page = std::make_unique<CImplementCalibrateEdgeGPS2Dlg>(kind, slot, bitmap, NextIndex());
    else
      page = std::make_unique<CImplementCalibrateEdgeTSDlg>(kind, slot, bitmap, NextIndex());
    page->m_twoDimensional = horizontalOnly;
    page->m_skippable = optional;
    return Add(m_dualCalPointPages.at(static_cast<size_t>(slot)), std::move(page));
  }
  // Tracks 1 to `count`: horizontal only and optional, with the tracks' picture.
  void AddTracks(Point source, int count, UINT picture)
  {
    for (int track = 0; track < count && track < kTrackSlots; ++track)
      AddPoint(source, implpoint_Track1 + track, implcal_Track1 + track, picture, true, true);
  }
  // An edge measured with the sheet's station into the station sheet's own edge page: optional.
  void AddStationEdge(std::unique_ptr<CImplementCalibrateEdgeTSDlg>& slot, int kind, int point, UINT picture)
  {
    auto page =
        std::make_unique<CImplementCalibrateEdgeTSDlg>(kind, point, static_cast<int>(picture), NextIndex());
    page->m_skippable = true;
    Add(slot, std::move(page));
  }
  void AddReadSensors(UINT left, UINT right)
  {
    Add(m_leftReadSensorPage, std::make_unique<CImplementCalibrateReadSensorDlg>(
                                  implsensor_Left, static_cast<int>(left), NextIndex()));
    Add(m_rightReadSensorPage, std::make_unique<CImplementCalibrateReadSensorDlg>(
                                   implsensor_Right, static_cast<int>(right), NextIndex()));
  }
  void AddTrackResults(UINT picture, bool fourTrack)
  {
    Add(m_trackResultsPage,
        std::make_unique<CImplementCalibrateTrackResultsDlg>(static_cast<int>(picture), NextIndex()))
        ->m_fourTracks = fourTrack;
  }
  // The results of side 1 and side 2.
  void AddSideResults()
  {
    Add(m_firstResultPage, std::make_unique<CImplementCalibrateResultDlg>(implresult_Left, NextIndex()));
    Add(m_secondResultPage, std::make_unique<CImplementCalibrateResultDlg>(implresult_Right, NextIndex()));
  }
};

// CAsphaltCompactorButton: the status tile of an asphalt compactor. It is a GNSS elevation button
// (the compactor's receiver creates it and pushes receiver status through the inherited
// updaters); the compactor machine pushes the compaction sensor's state and up to two measured
// quantities, each kept by a store (AsphaltCompactorStorage.h). The face keeps the receiver and
// radio icons on the left and shows the quantities where a GNSS button shows set and cut; while a
// shown quantity is out of its limits the face is red and the warning text names it, moving on
// through the out-of-limits quantities once every warning turn.
//
// The decisions (colour, warning text, display list, error display) are the plain functions below
// and those of AsphaltCompactorStorage.h; the drawing follows them. The button arms no
// receiver-silence timer: nothing would mark the data stale, as for the GNSS button.
#pragma once

#include "pemvis/AsphaltCompactorStorage.h"
#include "pemvis/GPSElevationControlButton.h"

#include <atomic>
#include <vector>

// The display list of a compactor record: its button entries mapped to quantities, disabled
// entries and those naming no quantity dropped, cut to the first `maxItems`.
std::vector<AsphaltCompactorQuantity> CompactorDisplayList(const XMLAsphaltCompactor& record,
                                                           size_t maxItems);

// How the receiver's fix is judged.
enum class CompactorPositionSensorType { RtkReceiver = 0, RadioCorrectedReceiver = 1, SbasReceiver = 2 };

// The face colour and warning of a render copy: red for the receiver's faults, an out-of-limits
// quantity shown (`errorDisplayed`) or the compaction sensor offline; amber for low precisions;
// orange outside the localization limits; else `normal` without warning.
GPSFaceDecision DecideCompactorFace(const GPSButtonState& s, bool compactionSensorOnline, bool errorDisplayed,
                                    COLORREF normal);
// The warning text's id (first entry of the compactor's list that applies; 0 for none).
// `errorTextID` is the shown quantity's out-of-limits text, 0 when none is shown.
UINT CompactorWarningTextID(const GPSButtonState& s, CompactorPositionSensorType type, UINT errorTextID,
                            bool compactionSensorOnline);

class CAsphaltCompactorButton : public CGPSElevationControlButton {
public:
  using PositionSensorType = CompactorPositionSensorType;
  static constexpr int MAX_DISPLAY_ITEMS = 2;
  static constexpr int FONT_SIZE = 380; // tenths of a point

  // A GNSS button without a site transformation.
  CAsphaltCompactorButton(CWnd* parent, UINT id);
  ~CAsphaltCompactorButton() override;

  // Rebuilds the display list and the stores: values and error states start anew.
  void SetXML(const XMLAsphaltCompactor& record);
  // Whether the machine should compute and push quantity `q`: only shown quantities take data.
  bool NeedsData(AsphaltCompactorQuantity q) const;
  // Posts a render.
  void SetCompactionSensorOnline(bool online);
  // No render request.
  void SetPositionSensorType(PositionSensorType type);

  // Per-quantity setters for the machine's threads; each stores under the compactor lock and then
  // posts a render, and does nothing for a quantity that is not shown.
  template <int Q> void SetDataValid(bool valid)
  {
    StoreAndPost<Q>([&](Storage<Q>& s) { s.dataValid = valid; });
  }
  template <int Q> void SetSupported(bool supported)
  {
    StoreAndPost<Q>([&](Storage<Q>& s) { s.supported = supported; });
  }
  template <int Q> void SetValue(typename StorageValueType<Q>::type value, bool inBounds)
  {
    StoreAndPost<Q>([&](Storage<Q>& s) { s.Store(value, inBounds); });
  }

  // What tests and diagnostics read.
  std::vector<AsphaltCompactorQuantity> DisplayList() const;
  // The text the store of `q` draws ("" for direction and for a quantity not shown).
  CString FieldText(AsphaltCompactorQuantity q) const;
  // The picture the direction store draws; 0 when it draws "?" or is not shown.
  UINT DirectionPicture() const;
  // The quantity whose out-of-limits text is shown; ACQ_NONE when none is.
  AsphaltCompactorQuantity ErrorDisplayed() const;
  // The quantity rectangles of the last normal face, in display-list order (window's thread).
  const std::vector<CRect>& LastFieldRects() const { return m_fieldRects; }
  // The warning text id the last render chose and whether it drew it (window's thread).
  UINT LastCompactorWarningID() const { return m_lastWarning; }
  bool LastRenderShowedCompactorWarning() const { return m_lastShowedWarning; }

protected:
  void RenderButton() override;

private:
  template <int Q, class Change> void StoreAndPost(Change change)
  {
    bool held = false;
    m_compactorLock.Lock();
    auto it = m_stores.find(static_cast<AsphaltCompactorQuantity>(Q));
    if (it != m_stores.end()) {
      change(static_cast<Storage<Q>&>(*it->second));
      held = true;
    }
    m_compactorLock.Unlock();
    if (held)
      RequestRender();
  }
  bool AllInBounds() const;
  AsphaltCompactorQuantity LastErrorDisplayed() const;
  void CycleErrorMessage();
  void DrawCompactorWarning(CDC& dc, const CString& text, bool wide);
  void DrawCompactorPicture(CDC& dc, const GPSButtonState& s, const SensorButtonState& base, DWORD now,
                            const std::vector<AsphaltCompactorQuantity>& list, PositionSensorType type);

  // Guards the fields below and the stores; never held together with the base's state lock.
  mutable CCriticalSection m_compactorLock;
  CFont m_valueFont; // FONT_SIZE in the common default face
  bool m_cycleRequest = false;
  bool m_compactionSensorOnline = true;
  std::vector<AsphaltCompactorQuantity> m_displayList;
  CompactorStorageMap m_stores;
  PositionSensorType m_positionSensorType = PositionSensorType::RtkReceiver;

  // Window's thread.
  std::vector<CRect> m_fieldRects;
  UINT m_lastWarning = 0;
  bool m_lastShowedWarning = false;
};

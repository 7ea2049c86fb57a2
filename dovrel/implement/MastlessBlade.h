// CMastlessBlade: a dozer blade without a GNSS mast. The machine's antennas sit on the body
// ("Body" and "Body Rear"); the mastless dozer's model works out the two corners of the cutting
// edge and hands them over with SetLeftRightEdge, from which the blade takes its width, its frame
// (origin at the middle of the edge, heading square to it, cross slope along it) and its three
// points of interest. Everything else is the dozer blade's.
#pragma once

#include "dovrel/implement/DozerBlade.h"

class CMastlessBlade : public CDozerBlade {
public:
  static constexpr const wchar_t* kBody = L"Body";
  static constexpr const wchar_t* kBodyRear = L"Body Rear";
  // A width closer than this to the one the points were built for keeps the points.
  static constexpr double kWidthChange = 0.001;

  CMastlessBlade(CString name, CXMLMachineFile& file);
  ~CMastlessBlade() override;

  // "Body" sets the primary offset, "Body Rear" the auxiliary one; no element gives the
  // primary (3.0, 3.0, -1.0); a single element of another name is the primary and clears the
  // auxiliary offset.
  void SetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  // "Body", and "Body Rear" when the auxiliary offset is set.
  void GetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  // Width, frame and (when the width changed) points from the corners (grid).
  void SetLeftRightEdge(CGeoPoint& left, CGeoPoint& right) override;

protected:
  // The edge points from the width and the blade wear at each end.
  void SetupPOIs() override;

private:
  // The width the points were last built for: each blade keeps its own.
  double m_lastWidth = 0.0;
};

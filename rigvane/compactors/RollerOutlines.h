// The outlines of a two-drum roller, fixed shapes of a reference roller with a 2.1154 m drum and
// drum centres 3.4058 m apart, fitted to a machine's first drum (plan: its width and sensor
// offsets) and its body length (profile). Both the asphalt roller and the dual-drum roller are
// drawn from them.
#pragma once

#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"

#include <array>
#include <vector>

class CImplement;

namespace roller_outlines {

enum Outline : int {
  kPlanFirstDrum,
  kPlanSecondDrum,
  kPlanFrame,
  kProfileFirstDrum,
  kProfileSecondDrum,
  kProfileFrontBody,
  kProfileRearBody,
  kCount
};

// The seven outlines in the machine frame for `drum` and `bodyLength`.
std::array<std::vector<CGeoPoint>, kCount> Build(CImplement& drum, double bodyLength);

} // namespace roller_outlines

namespace roller_outlines {

using Outlines = std::array<std::vector<CGeoPoint>, kCount>;

// The roller's views, drawn by `machine` from copies of its outlines and frames: in plan the drums
// (propulsion brush) and the frame (body brush), the cross-hair at the primary point under render
// flag bit 1; in profile the drums, the two bodies and the ±20-unit cross (always, or under that
// flag with `crossOnlyWithFlag`); in section `drum` seen along the machine, half its width high.
void DrawPlan(CMachine& machine, CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view,
              Outlines& outlines, CGeo7PTrans& body);
void DrawProfile(CMachine& machine, CDC* dc, COLORREF background, CGeo7PTrans& viewTrans, Outlines& outlines,
                 CGeo7PTrans& body, bool crossOnlyWithFlag);
void DrawSection(CMachine& machine, CDC* dc, COLORREF background, CGeo7PTrans& viewTrans, CImplement& drum,
                 CGeo7PTrans& drumFrame, bool localisationMissing);

} // namespace roller_outlines

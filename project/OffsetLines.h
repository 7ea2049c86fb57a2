// What the sideways offsets of polylines (of a project and of a linework file) share: whether
// the lines meeting at a vertex run on in one line, and where their parallels meet.
#pragma once

class CGeoLine;
class CGeoPoint;

namespace designfile {

// True when r continues q in one line (or turns back along it) within 0.001: the lines overlap.
bool LinesOverlap(CGeoLine& q, CGeoLine& r);
// The meeting point of the parallels of q and r at `offset` (to the right of each line's
// direction), each reaching 1e10 m either way; false when they do not meet in one point.
bool ParallelsMeet(CGeoLine& q, CGeoLine& r, double offset, CGeoPoint& out);

} // namespace designfile

// The one bridge from the geometry's progress reports to a progress bar control. Geometry code
// reports progress through geotin_ProgressCallback; where a caller hands it a bar instead, it
// passes the bar through these calls, which alone know the control (the geometry sources need no
// framework header). Every call accepts a null bar and then does nothing.
#pragma once

class CProgressCtrl;

// A geotin_ProgressCallback whose user data is a CProgressCtrl* (or null): the bar is set to the
// percentage reached; it never asks to stop.
int geo_ProgressToBar(void* bar, double percent);

void geo_SetBarRange(CProgressCtrl* bar, int low, int high);
void geo_SetBarPos(CProgressCtrl* bar, int pos);
void geo_StepBar(CProgressCtrl* bar);
// Sets the position and repaints the bar at once (for loops that keep the message loop waiting).
void geo_ShowBarPos(CProgressCtrl* bar, int pos);

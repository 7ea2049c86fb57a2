/*
 * Forwards positions and ranges to a progress control; the callback goes through geo_SetBarPos and
 * so shares its null check.
 */
#include "tessam/ProgressBar.h"

#include "platform/mfc/Controls.h"

int geo_ProgressToBar(void* bar, double percent)
{
  // The cast drops the fraction: 99.9 shows as 99.
  geo_SetBarPos(static_cast<CProgressCtrl*>(bar), static_cast<int>(percent));
  return 1;
}

void geo_SetBarRange(CProgressCtrl* bar, int low, int high)
{
  if (bar)
    bar->SetRange32(low, high);
}

void geo_SetBarPos(CProgressCtrl* bar, int pos)
{
  if (bar)
    bar->SetPos(pos);
}

void geo_StepBar(CProgressCtrl* bar)
{
  if (bar)
    bar->StepIt();
}

void geo_ShowBarPos(CProgressCtrl* bar, int pos)
{
  if (!bar)
    return;
  bar->SetPos(pos);
  bar->UpdateWindow();
}

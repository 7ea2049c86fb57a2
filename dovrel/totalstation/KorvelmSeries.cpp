/*
 * Decides from the handheld's model number which port number its built-in radio answers on.
 */
#include "dovrel/totalstation/KorvelmSeries.h"

#include "zentha/PlatformInfo.h"

namespace seriesmodel {

int HandheldRadioPort()
{
  return _handheldVersion() == 6 ? 2 : 3;
}

bool OnHandheldRadioPort(int port)
{
  return _handheldCanHaveInBuildRS1Radio() && port == HandheldRadioPort();
}

} // namespace seriesmodel

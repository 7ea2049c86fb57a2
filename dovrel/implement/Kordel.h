// The control-box driver CKordel lives with its packet layer in dovrel/kordel/; the tuning
// dialogs include it through this header.
#pragma once

#include "dovrel/kordel/Kordel.h"

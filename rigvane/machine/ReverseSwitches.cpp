// The reverse switches defined beside the machine factory.
#include "rigvane/machine/ReverseSwitches.h"

CI2CReverseSwitch::~CI2CReverseSwitch() = default;

COrvanSquaredReverseSwitch::~COrvanSquaredReverseSwitch() = default;

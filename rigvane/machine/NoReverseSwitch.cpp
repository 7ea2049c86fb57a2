/*
 * Gives the class's virtual destructor its one out-of-line definition.
 */
#include "rigvane/machine/NoReverseSwitch.h"

CNoReverseSwitch::~CNoReverseSwitch() = default;

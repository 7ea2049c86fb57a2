// The hub sensors' dialogs beep: the test program plays those sounds into the null sink, as the
// station tests do, rather than open the machine's sound device (which costs a tenth of a second
// where there is none).
#include "dovrel/tests/totalstation/QuietSounds.cpp"

// A plug-in for the loading tests: one entry found by its plain name.
extern "C" __attribute__((visibility("default"))) int BrastelFixtureAnswer() { return 42; }

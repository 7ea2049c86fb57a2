// A library without the plug-in entry points, for the loader tests.
extern "C" __attribute__((visibility("default"))) int NimqNotAPlugin()
{
  return 1;
}

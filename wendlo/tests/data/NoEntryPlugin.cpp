// A library under a parser plug-in's name that lacks the factory entry.
extern "C" int NotTheFactory()
{
  return 1;
}

// The operating system's library entry: the filter keeps no state, so there
// is nothing to set up or tear down.
#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif

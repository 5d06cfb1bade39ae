// What the compiler may call in the Windows stub beyond KERNEL32 and the
// block copies msvcrt.dll gives (memcpy, memmove, memset, memcmp): the stub
// links neither the C runtime's startup nor the C++ runtime, so the one
// C++ runtime function it could need is here.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// A pure virtual function was called: nothing sensible can follow.
extern "C" void __cxa_pure_virtual() { ExitProcess(3); }

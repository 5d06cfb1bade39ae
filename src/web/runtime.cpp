// The one runtime function the web program needs from a C++ library: the
// handler of a pure virtual call, which a constructor of an abstract base
// (the console, the file services) leaves in its vtable. Nothing sensible
// can follow such a call, so the module traps.
extern "C" void __cxa_pure_virtual() { __builtin_trap(); }

// The few functions the compiler asks of the C++ runtime, for the static
// viewer, which links none: the viewer and its terminal console use no
// heap, no exceptions, no RTTI and no guarded statics, so this is all.
#include <stddef.h>
#include <stdlib.h>

// The deleting destructor of a class with a virtual destructor refers to
// operator delete. Nothing in the viewer is made with new, so none is
// ever called.
void operator delete(void*) noexcept { abort(); }
void operator delete(void*, size_t) noexcept { abort(); }

// A call of a pure virtual function: only a broken object can make it.
extern "C" void __cxa_pure_virtual() { abort(); }

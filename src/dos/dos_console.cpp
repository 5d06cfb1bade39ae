// The BIOS and DOS services behind the console, as real-mode software
// interrupts. The program runs in one segment (CS = DS = ES = SS), so a
// pointer's value is the offset DOS expects in DX.
#include "dos/dos_console.h"

namespace selfdoc {
namespace {

uint16_t offsetOf(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace

bool DosConsole::readKey(Key& key) {
    uint16_t ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
    key.scanCode = static_cast<uint8_t>(ax >> 8);
    key.character = static_cast<uint8_t>(ax);
    return true;
}

void DosConsole::printString(const char* text) {
    uint16_t ax = 0x0900;
    asm volatile("int $0x21" : "+a"(ax) : "d"(offsetOf(text)) : "cc", "memory");
}

void DosConsole::terminate() {
    asm volatile("int $0x20" : : : "memory");
    __builtin_unreachable();
}

}  // namespace selfdoc

/*
 * Repeats WriteFile until the bytes are all out or a call fails.
 */
#include "windows/handle_sink.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace selfdoc {

bool HandleSink::deliver(const char* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        DWORD written = 0;
        if (!WriteFile(handle_, bytes + done, static_cast<DWORD>(length - done), &written,
                       nullptr)) {
            // Taken before another Windows call can replace it.
            error_ = GetLastError();
            return false;
        }
        // After a short write of 1000 from 4096, the next pass sends 3096.
        done += written;
    }
    return true;
}

}  // namespace selfdoc

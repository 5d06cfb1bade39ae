// A pipe whose reading end is closed, with SIGPIPE ignored while it lives,
// so that a write to it fails with EPIPE instead of ending the test.
#pragma once

#include <signal.h>
#include <unistd.h>

namespace selfdoc::testing {

class PipeWithoutReader {
public:
    PipeWithoutReader() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous_);
        int ends[2];
        if (pipe(ends) == 0) {
            close(ends[0]);
            writeEnd_ = ends[1];
        }
    }
    ~PipeWithoutReader() {
        closeWriteEnd();
        sigaction(SIGPIPE, &previous_, nullptr);
    }
    PipeWithoutReader(const PipeWithoutReader&) = delete;
    PipeWithoutReader& operator=(const PipeWithoutReader&) = delete;

    // The writing end; -1 when the pipe could not be made or was closed.
    int writeEnd() const { return writeEnd_; }
    void closeWriteEnd() {
        if (writeEnd_ >= 0) close(writeEnd_);
        writeEnd_ = -1;
    }

private:
    struct sigaction previous_ {};
    int writeEnd_ = -1;
};

}  // namespace selfdoc::testing

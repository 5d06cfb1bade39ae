// A print job on a POSIX system: the write-out's text goes to the print
// spooler (lp) through a pipe. The spooler gets a time limit for the whole
// job, so that one that never answers cannot freeze the viewer: after it,
// the spooler is ended and the job fails. Fixed storage only.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

namespace selfdoc {

class PrintJob {
public:
    // From the start of a job to the spooler's exit.
    static constexpr int TIME_LIMIT_MS = 10000;

    PrintJob() = default;
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    ~PrintJob();

    // Each answers nothing on success, else the reason it failed.

    // Starts lp for printer 1 (the default destination) or 2 (the second
    // one lpstat lists).
    const char* start(int printer);
    const char* write(const uint8_t* bytes, size_t length);
    // Ends the text and waits, within the time limit, for the spooler to
    // take the job.
    const char* finish();

    bool active() const { return input_ >= 0; }
    // The descriptor the text goes to while the job is active.
    int handle() const { return input_; }

private:
    pid_t spooler_ = -1;
    int input_ = -1;
    long deadline_ = 0;  // milliseconds of the monotonic clock
};

}  // namespace selfdoc

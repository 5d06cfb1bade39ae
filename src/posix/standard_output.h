// Standard output for the hosted command-line programs (selfdoc,
// dosreplay): std::cout writes through it, and it keeps the reason of the
// first write that failed, so that the program can report it and fail
// instead of ending with status 0 (a full disk, a closed descriptor).
#pragma once

#include <streambuf>

namespace selfdoc {

class StandardOutput : public std::streambuf {
public:
    // Makes std::cout write through this buffer, to descriptor 1.
    StandardOutput();
    ~StandardOutput() override;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // Writes out what is buffered; answers the errno of the first write
    // that failed, or 0 when every one succeeded.
    int finish();

protected:
    int overflow(int character) override;
    int sync() override;

private:
    bool drain();

    std::streambuf* previous_;
    int error_ = 0;
    char buffer_[8192];
};

}  // namespace selfdoc

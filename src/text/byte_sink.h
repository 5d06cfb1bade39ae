// Where a unit that answers bytes puts them: the terminal renderer, the
// plain text of a document. The caller chooses the place: a fixed buffer,
// one that a file descriptor or a Windows handle drains (buffered_sink.h),
// or a string in hosted code. Needs no library: the viewer stubs build it
// without the C++ one.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace selfdoc {

class ByteSink {
public:
    void append(const char* bytes, size_t length) { write(bytes, length); }
    // A NUL-terminated text, without its NUL.
    void append(const char* text);
    void append(char byte) { write(&byte, 1); }
    // In decimal, without leading zeros.
    void appendNumber(uint32_t value);

protected:
    ~ByteSink() = default;
    virtual void write(const char* bytes, size_t length) = 0;
};

// Up to N bytes in place. Bytes beyond them are dropped, and overflowed()
// says so.
template <size_t N>
class FixedBytes final : public ByteSink {
public:
    const char* data() const { return bytes_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool overflowed() const { return overflowed_; }
    void clear() {
        size_ = 0;
        overflowed_ = false;
    }

protected:
    void write(const char* bytes, size_t length) override {
        for (size_t i = 0; i < length; ++i) {
            if (size_ == N) {
                overflowed_ = true;
                return;
            }
            bytes_[size_++] = bytes[i];
        }
    }

private:
    char bytes_[N];
    size_t size_ = 0;
    bool overflowed_ = false;
};

}  // namespace selfdoc

// A byte sink that collects into a string, for hosted code: the tool and
// the tests.
#pragma once

#include <string>

#include "text/byte_sink.h"

namespace selfdoc {

class StringSink final : public ByteSink {
public:
    std::string bytes;

protected:
    void write(const char* data, size_t length) override { bytes.append(data, length); }
};

}  // namespace selfdoc

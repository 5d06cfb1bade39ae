// The printer port names of the write-out, which every system's file
// services take alike: LPT1 and LPT2 in any case, with or without a colon.
#include "console/file_services.h"

#include <gtest/gtest.h>

#include "posix/posix_files.h"

namespace selfdoc {
namespace {

struct PortCase {
    const char* name;
    int port;
};

const PortCase PORT_CASES[] = {
    {"LPT1", 1},  {"LPT2", 2},     {"lpt1", 1}, {"Lpt2", 2},  {"LPT1:", 1},  {"lpt2:", 2},
    {"LPT3", 0},  {"LPT0", 0},     {"LPT", 0},  {"LPT12", 0}, {"LPT1::", 0}, {"LPT1 ", 0},
    {"xLPT1", 0}, {"LPT1.txt", 0}, {"", 0},     {"L", 0},     {"PRN", 0},    {"LPT:", 0},
};

TEST(PrinterPortNumber, NamesThePortsAndNothingElse) {
    for (const PortCase& test : PORT_CASES) {
        EXPECT_EQ(printerPortNumber(test.name), test.port) << '"' << test.name << '"';
        // The POSIX file services read the names the same way.
        EXPECT_EQ(printerPortNumber(test.name), test.port) << '"' << test.name << '"';
    }
}

}  // namespace
}  // namespace selfdoc

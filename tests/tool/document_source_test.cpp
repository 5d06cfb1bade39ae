// Every command reads its DOCUMENT exactly once, so that a pipe or a FIFO
// (`selfdoc build --dos <(make-text) -o P.EXE`) gives the whole document:
// what a command makes of one is what it makes of a regular file with the
// same text. A command that opened its DOCUMENT twice would find a pipe
// empty the second time, and wait for a FIFO's next writer for ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/file_contents.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::FifoFeeder;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::readAll;
using testing::runProgram;

// Longer than any correct run takes; a run that waits for a second writer
// is stopped then and fails.
constexpr int TIMEOUT_SECONDS = 30;

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// What a command made of a document: its exit status, its output with the
// document's name replaced by "DOCUMENT", and the file it wrote.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    std::string written;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& outcome) {
    return os << "status " << outcome.status << ", " << outcome.out.size() << " bytes out, "
              << outcome.written.size() << " bytes written, errors: " << outcome.err;
}

struct Command {
    const char* name;
    std::vector<std::string> words;    // the command and options before DOCUMENT
    std::vector<std::string> options;  // after it
    bool writesOutput = false;         // takes -o OUTPUT
};

const std::vector<Command>& commands() {
    static const std::vector<Command> all = [] {
        std::vector<Command> list = {
            {"build", {"build"}, {"--banner", "Piped"}, true},
            {"view", {"view"}, {"--banner", "Piped"}},
            {"replay", {"replay"}, {"--banner", "Piped", "--keys", "PgDn F1 Down", "--cursor"}},
            {"check", {"check"}, {}},
        };
        if (SELFDOC_HAS_DOS)
            list.push_back({"build --dos", {"build", "--dos"}, {"--banner", "Piped"}, true});
        return list;
    }();
    return all;
}

class DocumentSourceTest : public ::testing::Test {
protected:
    // Runs `command` on `document`, which ProgramOptions' input or a FIFO
    // feeder may be supplying.
    Outcome run(const Command& command, const std::string& document,
                const ProgramOptions& options = {}) {
        std::vector<std::string> arguments = {SELFDOC_BINARY};
        arguments.insert(arguments.end(), command.words.begin(), command.words.end());
        arguments.push_back(document);
        arguments.insert(arguments.end(), command.options.begin(), command.options.end());
        // An 8.3 name, which the DOS target wants.
        const fs::path output = dir_ / ("OUT" + std::to_string(++runs_) + ".EXE");
        if (command.writesOutput) arguments.insert(arguments.end(), {"-o", output.string()});
        ProgramOptions bounded = options;
        bounded.timeoutSeconds = TIMEOUT_SECONDS;
        const ProgramResult result = runProgram(arguments, bounded);
        EXPECT_FALSE(result.timedOut) << command.name << " still ran after " << TIMEOUT_SECONDS
                                      << " s: it waits for more of " << document;
        Outcome outcome{result.status, result.out, result.err,
                        command.writesOutput ? readAll(output) : ""};
        replaceAll(outcome.out, output.string(), "OUTPUT");
        replaceAll(outcome.err, output.string(), "OUTPUT");
        replaceAll(outcome.out, document, "DOCUMENT");
        replaceAll(outcome.err, document, "DOCUMENT");
        return outcome;
    }

    // Runs every command on a regular file holding the text, and then as
    // `fromSource` runs it on the text from elsewhere: both must agree.
    void expectSameAsFromAFile(const std::function<Outcome(const Command&)>& fromSource) {
        const fs::path file = dir_ / "document.txt";
        testing::writeAll(file, text_);
        for (const Command& command : commands()) {
            SCOPED_TRACE(command.name);
            const Outcome fromFile = run(command, file.string());
            ASSERT_EQ(fromFile.status, 0) << fromFile;
            EXPECT_EQ(fromSource(command), fromFile);
        }
    }

    testing::TempFolder folder_{"source"};
    const fs::path dir_ = folder_.path();
    const std::string text_ = readAll(std::string(SELFDOC_FIXTURES) + "/long.txt");
    int runs_ = 0;
};

TEST_F(DocumentSourceTest, PipeOnStandardInputGivesTheWholeDocument) {
    expectSameAsFromAFile([&](const Command& command) {
        return run(command, "/dev/stdin", ProgramOptions{"", text_, 0});
    });
}

TEST_F(DocumentSourceTest, FifoGivesTheWholeDocument) {
    expectSameAsFromAFile([&](const Command& command) {
        const fs::path fifo = dir_ / ("fifo-" + std::to_string(runs_));
        FifoFeeder feeder(fifo, text_, TIMEOUT_SECONDS);
        const Outcome outcome = run(command, fifo.string());
        EXPECT_TRUE(feeder.delivered()) << "the command never read the FIFO";
        return outcome;
    });
}

}  // namespace
}  // namespace selfdoc

// selfdoc: builds, views, checks and replays self-displaying documents.
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "posix/standard_output.h"
#include "tool/command_line.h"
#include "tool/commands.h"

namespace {

using namespace selfdoc::tool;

const char MAIN_HELP[] =
    "usage: selfdoc COMMAND [ARGUMENTS]\n"
    "\n"
    "Turns a plain text document into a self-displaying document and shows it in a\n"
    "full-screen 80 x 25 colour text viewer.\n"
    "\n"
    "Commands:\n"
    "  view DOCUMENT [--banner TEXT] ...    show the document in this terminal\n"
    "  build DOCUMENT -o OUTPUT [--dos] ... write a standalone program that shows it\n"
    "  check DOCUMENT... [--encoding ENC]   lint documents and summarise each\n"
    "  replay DOCUMENT [--keys SCRIPT] ...  run the viewer on a screen in memory and\n"
    "                                       print the screen\n"
    "  convert DOCUMENT -o OUTPUT ...       write a Markdown document in the markup\n"
    "  verify PROGRAM...                    say whether built programs are whole\n"
    "\n"
    "A DOCUMENT named NAME.md or NAME.markdown is Markdown (--from says otherwise).\n"
    "\n"
    "A DOCUMENT of - is standard input; -- ends the options.\n"
    "\n"
    "  selfdoc help COMMAND     explains a command, as selfdoc COMMAND --help does\n"
    "  selfdoc --version        prints the version\n"
    "\n"
    "Exit status: 0 success, 1 a document problem, 2 a usage error.\n";

const char HELP_HELP[] =
    "usage: selfdoc help COMMAND\n"
    "\n"
    "Explains COMMAND (view, build, check, replay, convert, verify or help), as\n"
    "selfdoc COMMAND --help does. Without COMMAND it lists the commands, as\n"
    "selfdoc --help does.\n";

// One row of the dispatch table: the word typed after selfdoc, and the function that takes the
// remaining arguments and answers the process's exit status.
struct Command {
    const char* name;
    int (*run)(Arguments&);
};

// Neither help nor --version has a row: runCommand answers both before it searches here. A command
// added here is found by name at once, but MAIN_HELP and HELP_HELP list the commands by hand.
constexpr Command COMMANDS[] = {
    {"replay", runReplay}, {"view", runView},       {"build", runBuild},
    {"check", runCheck},   {"convert", runConvert}, {"verify", runVerify},
};

// The command named `name`, or a usage error.
const Command& findCommand(const std::string& name) {
    for (const Command& command : COMMANDS)
        if (name == command.name) return command;
    // The throw is caught at the end of runCommand, so an unknown name ends as a message and
    // EXIT_USAGE, both for "selfdoc foo" and for "selfdoc help foo".
    throw UsageError{"unknown command '" + name + "' (see selfdoc --help)"};
}

int runCommand(int argc, char** argv) {
    // Without a command the help is an error's explanation, so it goes to standard error with a
    // usage status; help that was asked for goes to standard output with success.
    if (argc < 2) {
        std::cerr << MAIN_HELP;
        return EXIT_USAGE;
    }
    const std::string name = argv[1];
    // A bare "help" has to be caught here: the branch for "help" below reads argv[2] as a string,
    // which needs argc to be at least 3.
    if (name == "--help" || name == "-h" || (name == "help" && argc == 2)) {
        std::cout << MAIN_HELP;
        return EXIT_OK;
    }
    if (name == "--version") {
        std::cout << "selfdoc " SELFDOC_VERSION "\n";
        return EXIT_OK;
    }
    try {
        if (name == "help") {
            const std::string asked = argv[2];
            if (asked == "help" || asked == "--help" || asked == "-h") {
                if (argc > 3) throw UsageError{"help: give one COMMAND (see selfdoc --help)"};
                std::cout << HELP_HELP;
                return EXIT_OK;
            }
            if (argc > 3) throw UsageError{"help: give one COMMAND (see selfdoc --help)"};
            const Command& command = findCommand(argv[2]);
            // The command explains itself: "selfdoc help build" runs runBuild with --help as its
            // single argument, so each help text stays beside its command.
            Arguments arguments(command.name, {"--help"});
            return command.run(arguments);
        }
        const Command& command = findCommand(name);
        Arguments arguments(name, argc, argv, 2);
        return command.run(arguments);
    } catch (const UsageError& error) {
        reportError(error.message);
        return EXIT_USAGE;
    }
}

}  // namespace

int main(int argc, char** argv) {
    selfdoc::StandardOutput output;
    // Starts as a failure, because an exception leaves the assignment in the try undone and this
    // value is then the exit status.
    int status = EXIT_DOCUMENT;
    try {
        status = runCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        reportError("out of memory");
    } catch (const std::exception& error) {
        reportError(std::string("unexpected failure: ") + error.what());
    } catch (...) {
        reportError("unexpected failure");
    }
    // A report or screen that did not reach standard output is a failure.
    if (const int error = output.finish()) {
        reportError(std::string("cannot write to standard output: ") + std::strerror(error));
        // Replaces success alone, so a usage error or a document problem keeps the status it
        // already had.
        if (status == EXIT_OK) status = EXIT_DOCUMENT;
    }
    return status;
}

#include "tool/output_names.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace selfdoc::tool {
namespace {

// A character DOS allows in a file name, as MS-DOS and FreeDOS take them.
bool isDosNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// DOS starts a program only by an 8.3 name, NAME.EXE with a NAME of 1 to 8
// characters DOS allows, in either case.
bool isDosProgramName(const std::string& fileName) {
    const size_t dot = fileName.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8) return false;
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == "EXE" &&
           std::all_of(fileName.begin(), fileName.begin() + static_cast<long>(dot),
                       isDosNameCharacter);
}

// An 8.3 name for `fileName`: its first part, in the characters DOS
// allows, capitals, at most 8 of them, and .EXE.
std::string dosProgramNameFor(const std::string& fileName) {
    std::string name;
    for (const char c : fileName.substr(0, fileName.find('.'))) {
        if (name.size() == 8) break;
        if (isDosNameCharacter(c))
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return (name.empty() ? "DOCUMENT" : name) + ".EXE";
}

bool endsWithCaseBlind(const std::string& name, const std::string& ending) {
    if (name.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), name.end() - static_cast<long>(ending.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

}  // namespace

std::optional<std::string> dosNameProblem(const std::string& fileName) {
    if (isDosProgramName(fileName)) return std::nullopt;
    return "not an 8.3 name ending in .EXE, so DOS cannot start it; name it such as " +
           dosProgramNameFor(fileName);
}

std::optional<std::string> webNameProblem(const std::string& fileName) {
    if (endsWithCaseBlind(fileName, ".html") || endsWithCaseBlind(fileName, ".htm"))
        return std::nullopt;
    return "not a name ending in .html or .htm, so a browser opening the file may show its "
           "source instead of the page; name it such as " +
           fileName.substr(0, fileName.find('.')) + ".html";
}

std::optional<std::string> windowsNameProblem(const std::string& fileName) {
    if (endsWithCaseBlind(fileName, ".exe")) return std::nullopt;
    return "not a name ending in .exe, so Windows does not start it as a program; name it such "
           "as " +
           fileName.substr(0, fileName.find('.')) + ".exe";
}

}  // namespace selfdoc::tool

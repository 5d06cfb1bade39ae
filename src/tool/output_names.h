// The file names a target's programs must have to start where they run:
// each target's rule for OUTPUT, which build warns about.
#pragma once

#include <optional>
#include <string>

namespace selfdoc::tool {

// Why a program named `fileName` (OUTPUT without its folder) would not
// start, with a name that would; nothing when the name suits. The text
// follows "OUTPUT: warning: ".
using OutputNameRule = std::optional<std::string> (*)(const std::string& fileName);

// DOS starts a program only by an 8.3 name ending in .EXE.
std::optional<std::string> dosNameProblem(const std::string& fileName);
// A browser opens a file as a page by its ending, .html or .htm.
std::optional<std::string> webNameProblem(const std::string& fileName);
// Windows starts a program only by a name ending in .exe.
std::optional<std::string> windowsNameProblem(const std::string& fileName);

}  // namespace selfdoc::tool

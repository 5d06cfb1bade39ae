/*
 * Turns a name typed for DOS into a host path in two stages. The first is pure text work: it
 * splits the name into parts, applies the dot parts and recognises devices, and the result travels
 * in a DosName. The second walks the host's folders with that result, one part at a time, matching
 * entries whatever their case. A parse error stops the second stage before it touches the disk.
 * Apart from the constant device table nothing is shared between calls.
 */
#include "dos_names.h"

#include <string.h>

#include <system_error>

namespace selfdoc::dosreplay {
namespace {

namespace fs = std::filesystem;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Characters DOS refuses in a name, beside the control characters.
bool isRefused(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // refused as control characters.
    return static_cast<unsigned char>(c) < 0x20 || strchr("\"*+,:;<=>?[]|", c) != nullptr;
}

// Changes ASCII letters only, so the result does not depend on the locale and other bytes keep
// their value.
std::string upperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct KnownDevice {
    const char* name;
    Device device;
    const char* own;  // the name the device goes by
};

// PRN shares LPT1's device and own name, so canonicalName answers "C:/LPT1" for both.
const KnownDevice DEVICES[] = {
    {"LPT1", Device::lpt1, "LPT1"},       {"LPT2", Device::lpt2, "LPT2"},
    {"LPT3", Device::lpt3, "LPT3"},       {"PRN", Device::lpt1, "LPT1"},
    {"NUL", Device::nul, "NUL"},          {"CON", Device::unmodelled, "CON"},
    {"AUX", Device::unmodelled, "AUX"},   {"COM1", Device::unmodelled, "COM1"},
    {"COM2", Device::unmodelled, "COM2"}, {"COM3", Device::unmodelled, "COM3"},
    {"COM4", Device::unmodelled, "COM4"}, {"CLOCK$", Device::unmodelled, "CLOCK$"},
};

// A part of a name other than "." and "..": its characters and its one dot.
bool isGoodPart(const std::string& part) {
    for (char c : part)
        if (isRefused(c)) return false;
    const size_t dot = part.find('.');
    // A dot in front is refused, as in ".TXT", and so is a second one, as in "A.B.C".
    return dot != 0 && (dot == std::string::npos || part.find('.', dot + 1) == std::string::npos);
}

}  // namespace

// "c:/sub/../Prn.txt" loses its drive, pushes "sub", pops it at "..", and ends with parts
// {"PRN.TXT"}, typed {"Prn.txt"} and the device lpt1. After an error the parts read so far remain,
// so ok() has to be asked first.
DosName parseDosName(std::string_view name) {
    DosName parsed;
    if (name.size() >= 2 && name[1] == ':') {
        if (upperCase(std::string(1, name[0])) != "C") {
            parsed.error = DOS_INVALID_DRIVE;
            return parsed;
        }
        name.remove_prefix(2);
    }
    size_t at = 0;
    while (at < name.size()) {
        if (isSeparator(name[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        std::string part(name.substr(at, end - at));
        at = end;
        if (part == ".") continue;
        if (part == "..") {
            if (parsed.parts.empty()) {
                parsed.error = DOS_PATH_NOT_FOUND;
                return parsed;
            }
            // Both lists grow and shrink together; folderOf indexes typed by a count taken from
            // parts.
            parsed.parts.pop_back();
            parsed.typed.pop_back();
            continue;
        }
        // "NAME." is NAME: the extension is empty.
        if (part.size() > 1 && part.back() == '.') part.pop_back();
        if (!isGoodPart(part)) {
            parsed.error = DOS_PATH_NOT_FOUND;
            return parsed;
        }
        parsed.parts.push_back(upperCase(part));
        parsed.typed.push_back(part);
    }
    parsed.endsInSeparator = !name.empty() && isSeparator(name.back());
    if (!parsed.parts.empty() && !parsed.endsInSeparator) {
        const std::string& last = parsed.parts.back();
        // The extension is cut before comparing, so "NUL.TXT" is NUL. With no dot, find gives npos
        // and substr keeps the whole part.
        const std::string base = last.substr(0, last.find('.'));
        for (const KnownDevice& known : DEVICES)
            if (base == known.name) {
                parsed.device = known.device;
                parsed.deviceName = known.own;
            }
    }
    return parsed;
}

std::string canonicalName(const DosName& name) {
    if (name.device != Device::none) return "C:/" + name.deviceName;
    std::string text = "C:\\";
    for (size_t i = 0; i < name.parts.size(); ++i) text += (i == 0 ? "" : "\\") + name.parts[i];
    return text;
}

std::string dosProgramName(const fs::path& program, const fs::path& root) {
    std::error_code error;
    const fs::path full = fs::weakly_canonical(fs::absolute(program, error), error);
    const fs::path base = fs::weakly_canonical(fs::absolute(root, error), error);
    const fs::path below = full.lexically_relative(base);
    // An empty relative path means the two have no common base, and a leading ".." means the
    // program lies outside the root.
    if (error || below.empty() || *below.begin() == "..")
        return upperCase("A:\\" + program.filename().string());
    std::string name = "C:";
    for (const fs::path& part : below) name += "\\" + part.string();
    return upperCase(name);
}

fs::path findCaseBlind(const fs::path& folder, const std::string& name) {
    std::error_code error;
    if (fs::exists(folder / name, error)) return folder / name;
    const std::string wanted = upperCase(name);
    fs::path found;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path candidate = entry->path();
        if (upperCase(candidate.filename().string()) == wanted &&
            (found.empty() || candidate < found))
            found = candidate;
    }
    return found;
}

namespace {

// The host folder of the first `count` parts, each an existing folder.
HostPlace folderOf(const DosName& name, size_t count, const fs::path& root) {
    HostPlace place{0, root};
    for (size_t i = 0; i < count; ++i) {
        // The typed spelling is looked up, so a folder of exactly that case wins over its case
        // variants.
        const fs::path next = findCaseBlind(place.path, name.typed[i]);
        std::error_code error;
        if (next.empty() || !fs::is_directory(next, error)) return {DOS_PATH_NOT_FOUND, {}};
        place.path = next;
    }
    return place;
}

}  // namespace

// For "sub\new.txt" only "sub" must exist; the path of a missing last part still comes back with
// error 0. The device is not considered here.
HostPlace hostPlace(const DosName& name, const fs::path& root) {
    if (!name.ok()) return {name.error == DOS_INVALID_DRIVE ? DOS_PATH_NOT_FOUND : name.error, {}};
    if (name.parts.empty() || name.endsInSeparator) return {DOS_PATH_NOT_FOUND, {}};
    HostPlace place = folderOf(name, name.parts.size() - 1, root);
    if (place.error != 0) return place;
    const fs::path existing = findCaseBlind(place.path, name.typed.back());
    place.path = existing.empty() ? place.path / name.typed.back() : existing;
    return place;
}

HostPlace hostFolder(std::string_view folder, const fs::path& root) {
    const DosName name = parseDosName(folder);
    if (!name.ok()) return {name.error == DOS_INVALID_DRIVE ? DOS_PATH_NOT_FOUND : name.error, {}};
    return folderOf(name, name.parts.size(), root);
}

}  // namespace selfdoc::dosreplay

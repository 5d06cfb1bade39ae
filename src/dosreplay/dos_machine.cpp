#include "dos_machine.h"

#include <unicorn/unicorn.h>

#include <cerrno>
#include <cstdio>
#include <map>

#include "authoring/mz_writer.h"
#include "document/little_endian.h"

namespace selfdoc::dosreplay {
namespace {

// Where the program segment prefix goes; the program's whole segment, and
// nothing else, is mapped, so that any access outside it stops the run.
constexpr uint16_t PSP_SEGMENT = 0x1000;
constexpr uint64_t SEGMENT_BASE = uint64_t{PSP_SEGMENT} * 16;
constexpr uint32_t SEGMENT_BYTES = 0x10000;
constexpr uint32_t PSP_BYTES = 0x100;
constexpr uint16_t LOAD_SEGMENT = PSP_SEGMENT + PSP_BYTES / 16;
// DOS hands out handles from 5 up; 0 to 4 are the standard devices.
constexpr uint16_t FIRST_HANDLE = 5;
constexpr uint16_t MAX_HANDLES = 20;
constexpr uint32_t MAX_NAME = 128;
constexpr uint32_t CARRY = 0x0001;
constexpr uint32_t DIRECTION = 0x0400;
// DOS error codes.
constexpr uint16_t FILE_NOT_FOUND = 2;
constexpr uint16_t PATH_NOT_FOUND = 3;
constexpr uint16_t TOO_MANY_FILES = 4;
constexpr uint16_t ACCESS_DENIED = 5;
constexpr uint16_t INVALID_HANDLE = 6;

std::string hex(uint32_t value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

uint16_t word(std::span<const uint8_t> bytes, size_t at) {
    return readLittleEndian16(bytes.data() + at);
}

class Machine {
public:
    Machine(const RunOptions& options, RunResult& result) : options_(options), result_(result) {}
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    ~Machine() {
        for (auto& [handle, file] : files_) std::fclose(file);
        if (uc_ != nullptr) uc_close(uc_);
    }

    void run(std::span<const uint8_t> program) {
        if (!load(program)) return;
        const uint64_t start = uint64_t{reg(UC_X86_REG_CS)} * 16 + reg(UC_X86_REG_IP);
        const uc_err error =
            uc_emu_start(uc_, start, UINT64_MAX, 1000ull * options_.timeoutMilliseconds, 0);
        if (!stopped_) {
            size_t timedOut = 0;
            uc_query(uc_, UC_QUERY_TIMEOUT, &timedOut);
            if (timedOut != 0)
                fail("the program ran for " + std::to_string(options_.timeoutMilliseconds) +
                     " ms without waiting for a key or ending");
            else if (error != UC_ERR_OK)
                fail(std::string("the processor stopped: ") + uc_strerror(error));
            else
                fail("the program left its code");
        }
        measureStack();
    }

private:
    bool load(std::span<const uint8_t> program) {
        if (std::optional<std::string> wrong = checkDosExecutable(program)) {
            result_.error = "not an executable this harness runs: " + *wrong;
            return false;
        }
        const uint32_t headerBytes = uint32_t{word(program, 0x08)} * 16;
        const uint32_t pages = word(program, 0x04);
        const uint32_t lastPage = word(program, 0x02);
        const uint32_t fileSize = (lastPage == 0 ? pages : pages - 1) * 512 + lastPage;
        const std::span<const uint8_t> module =
            program.subspan(headerBytes, fileSize - headerBytes);
        moduleEnd_ = PSP_BYTES + static_cast<uint32_t>(module.size());

        if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc_) != UC_ERR_OK) {
            uc_ = nullptr;
            result_.error = "cannot start the emulator";
            return false;
        }
        std::vector<uint8_t> memory(SEGMENT_BYTES, options_.fill);
        std::fill(memory.begin(), memory.begin() + PSP_BYTES, 0);
        memory[0x00] = 0xCD;  // INT 20h, where a return to offset 0 ends the program
        memory[0x01] = 0x20;
        const uint16_t memoryTop = PSP_SEGMENT + SEGMENT_BYTES / 16;
        memory[0x02] = static_cast<uint8_t>(memoryTop);
        memory[0x03] = static_cast<uint8_t>(memoryTop >> 8);
        memory[0x80] = 0;  // empty command tail
        memory[0x81] = 0x0D;
        std::copy(module.begin(), module.end(), memory.begin() + PSP_BYTES);
        if (uc_mem_map(uc_, SEGMENT_BASE, SEGMENT_BYTES, UC_PROT_ALL) != UC_ERR_OK ||
            uc_mem_write(uc_, SEGMENT_BASE, memory.data(), memory.size()) != UC_ERR_OK ||
            uc_hook_add(uc_, &hook_, UC_HOOK_INTR, reinterpret_cast<void*>(&Machine::onInterrupt),
                        this, 1, 0) != UC_ERR_OK) {
            result_.error = "cannot set up the emulated memory";
            return false;
        }

        // The registers DOS sets for an .EXE: segments relative to the load
        // segment, DS and ES at the prefix. The other registers hold what
        // they happen to hold: here upper halves that are not zero and the
        // direction flag set, which the program must not rely on.
        setReg(UC_X86_REG_CS, static_cast<uint16_t>(word(program, 0x16) + LOAD_SEGMENT));
        setReg(UC_X86_REG_IP, word(program, 0x14));
        setReg(UC_X86_REG_SS, static_cast<uint16_t>(word(program, 0x0E) + LOAD_SEGMENT));
        setReg32(UC_X86_REG_ESP, 0x5A5A0000u | word(program, 0x10));
        setReg(UC_X86_REG_DS, PSP_SEGMENT);
        setReg(UC_X86_REG_ES, PSP_SEGMENT);
        const int scratch[] = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,
                               UC_X86_REG_ESI, UC_X86_REG_EDI, UC_X86_REG_EBP};
        for (int id : scratch) setReg32(id, 0xA5A50000u);
        setReg32(UC_X86_REG_EFLAGS, 0x0202 | DIRECTION);
        return true;
    }

    static void onInterrupt(uc_engine*, uint32_t number, void* machine) {
        static_cast<Machine*>(machine)->interrupt(number);
    }

    void interrupt(uint32_t number) {
        if (stopped_) return;
        switch (number) {
            case 0x10:
                video();
                return;
            case 0x16:
                keyboard();
                return;
            case 0x20:
                end(RunEnd::terminated);
                return;
            case 0x21:
                dos();
                return;
            default:
                fail("interrupt " + hex(number, 2) +
                     "h, which a DOS program of this kind never calls");
        }
    }

    void video() {
        const uint16_t ax = reg(UC_X86_REG_AX), bx = reg(UC_X86_REG_BX);
        const uint16_t cx = reg(UC_X86_REG_CX), dx = reg(UC_X86_REG_DX);
        const auto high = [](uint16_t value) { return static_cast<uint8_t>(value >> 8); };
        const auto low = [](uint16_t value) { return static_cast<uint8_t>(value); };
        const uint8_t function = high(ax);
        const bool paged =
            function == 0x02 || function == 0x03 || function == 0x09 || function == 0x0E;
        if (paged && high(bx) != 0) {
            fail("INT 10h function " + hex(function, 2) + "h on display page " + hex(high(bx), 2) +
                 "h");
            return;
        }
        ScreenBuffer& screen = result_.screen;
        switch (function) {
            case 0x02:
                screen.setCursor(high(dx), low(dx));
                return;
            case 0x03: {
                const CursorPosition at = screen.getCursor();
                setReg(UC_X86_REG_DX, static_cast<uint16_t>(at.row << 8 | at.column));
                setReg(UC_X86_REG_CX, 0x0607);  // the cursor's shape: scan lines 6 to 7
                setReg(UC_X86_REG_AX, 0);
                return;
            }
            case 0x06:
                screen.scrollUp(low(ax), high(cx), low(cx), high(dx), low(dx), high(bx));
                return;
            case 0x07:
                screen.scrollDown(low(ax), high(cx), low(cx), high(dx), low(dx), high(bx));
                return;
            case 0x09:
                screen.writeCell(low(ax), low(bx), cx);
                return;
            case 0x0E:
                screen.teletype(low(ax));
                return;
            default:
                fail("INT 10h function " + hex(function, 2) +
                     "h, which this harness does not serve");
        }
    }

    void keyboard() {
        const uint8_t function = static_cast<uint8_t>(reg(UC_X86_REG_AX) >> 8);
        if (function != 0x00) {
            fail("INT 16h function " + hex(function, 2) + "h, which this harness does not serve");
            return;
        }
        if (options_.onKeyWait) options_.onKeyWait(result_.screen, result_.keysRead);
        if (result_.keysRead >= options_.keys.size()) {
            end(RunEnd::keysRanOut);
            return;
        }
        const Key key = options_.keys[result_.keysRead++];
        setReg(UC_X86_REG_AX, static_cast<uint16_t>(key.scanCode << 8 | key.character));
    }

    void dos() {
        if (reg(UC_X86_REG_DS) != PSP_SEGMENT) {
            fail("INT 21h with DS = " + hex(reg(UC_X86_REG_DS), 4) +
                 "h, not the program's segment " + hex(PSP_SEGMENT, 4) + "h");
            return;
        }
        const uint8_t function = static_cast<uint8_t>(reg(UC_X86_REG_AX) >> 8);
        switch (function) {
            case 0x09:
                printString();
                return;
            case 0x3C:
                createFile();
                return;
            case 0x3D:
                openFile();
                return;
            case 0x3E:
                closeFile();
                return;
            case 0x40:
                writeFile();
                return;
            default:
                fail("INT 21h function " + hex(function, 2) +
                     "h, which this harness does not serve");
        }
    }

    void printString() {
        std::string text;
        for (uint32_t at = reg(UC_X86_REG_DX);; ++at) {
            if (at >= SEGMENT_BYTES) {
                fail("INT 21h function 09h: no \"$\" ends the text before the end of the segment");
                return;
            }
            uint8_t byte;
            uc_mem_read(uc_, SEGMENT_BASE + at, &byte, 1);
            text.push_back(static_cast<char>(byte));
            if (byte == '$') break;
        }
        result_.screen.printString(text.c_str());
        setReg(UC_X86_REG_AX, static_cast<uint16_t>(0x0900 | '$'));
    }

    // The NUL-terminated name at DS:DX, or false after failing the run.
    bool readName(std::string& name) {
        for (uint32_t at = reg(UC_X86_REG_DX); name.size() < MAX_NAME; ++at) {
            if (at >= SEGMENT_BYTES) break;
            uint8_t byte;
            uc_mem_read(uc_, SEGMENT_BASE + at, &byte, 1);
            if (byte == 0) return true;
            name.push_back(static_cast<char>(byte));
        }
        fail("a file name at DS:DX without a NUL within " + std::to_string(MAX_NAME) + " bytes");
        return false;
    }

    void createFile() {
        if (reg(UC_X86_REG_CX) != 0) {
            fail("INT 21h function 3Ch with attribute " + hex(reg(UC_X86_REG_CX), 4) + "h, not 0");
            return;
        }
        std::string name;
        if (!readName(name)) return;
        if (name.empty()) return answerError(PATH_NOT_FOUND);
        openNamed(name, "wb", PATH_NOT_FOUND);
    }

    void openFile() {
        const uint8_t access = static_cast<uint8_t>(reg(UC_X86_REG_AX));
        if (access != 0x02) {
            fail("INT 21h function 3Dh with access code " + hex(access, 2) + "h, not 02h");
            return;
        }
        std::string name;
        if (!readName(name)) return;
        if (name.empty()) return answerError(FILE_NOT_FOUND);
        openNamed(name, "r+b", FILE_NOT_FOUND);
    }

    void openNamed(const std::string& name, const char* mode, uint16_t missing) {
        if (files_.size() >= MAX_HANDLES) return answerError(TOO_MANY_FILES);
        std::FILE* file = std::fopen((options_.directory / name).c_str(), mode);
        if (file == nullptr) {
            const int error = errno;
            if (error == ENOENT) {
                std::error_code ignored;
                const bool folderThere = std::filesystem::is_directory(
                    (options_.directory / name).parent_path(), ignored);
                return answerError(folderThere ? missing : PATH_NOT_FOUND);
            }
            if (error == ENOTDIR) return answerError(PATH_NOT_FOUND);
            if (error == EMFILE || error == ENFILE) return answerError(TOO_MANY_FILES);
            return answerError(ACCESS_DENIED);
        }
        uint16_t handle = FIRST_HANDLE;
        while (files_.count(handle) != 0) ++handle;
        files_[handle] = file;
        answer(handle);
    }

    void writeFile() {
        const uint16_t handle = reg(UC_X86_REG_BX);
        const uint16_t count = reg(UC_X86_REG_CX);
        const uint32_t from = reg(UC_X86_REG_DX);
        const auto file = files_.find(handle);
        if (file == files_.end()) return answerError(INVALID_HANDLE);
        if (from + count > SEGMENT_BYTES) {
            fail("INT 21h function 40h: " + std::to_string(count) + " bytes from " + hex(from, 4) +
                 "h run past the end of the segment");
            return;
        }
        std::vector<uint8_t> bytes(count);
        uc_mem_read(uc_, SEGMENT_BASE + from, bytes.data(), bytes.size());
        const uint64_t room = options_.diskFree - diskUsed_;
        const size_t stored = static_cast<size_t>(std::min<uint64_t>(count, room));
        const size_t written = std::fwrite(bytes.data(), 1, stored, file->second);
        diskUsed_ += written;
        if (written != stored) return answerError(ACCESS_DENIED);
        answer(static_cast<uint16_t>(written));
    }

    void closeFile() {
        const auto file = files_.find(reg(UC_X86_REG_BX));
        if (file == files_.end()) return answerError(INVALID_HANDLE);
        const bool closed = std::fclose(file->second) == 0;
        files_.erase(file);
        if (!closed) return answerError(ACCESS_DENIED);
        answer(reg(UC_X86_REG_AX));
    }

    void answer(uint16_t ax) {
        setReg(UC_X86_REG_AX, ax);
        setReg32(UC_X86_REG_EFLAGS, reg32(UC_X86_REG_EFLAGS) & ~CARRY);
    }

    void answerError(uint16_t code) {
        setReg(UC_X86_REG_AX, code);
        setReg32(UC_X86_REG_EFLAGS, reg32(UC_X86_REG_EFLAGS) | CARRY);
    }

    void end(RunEnd how) {
        result_.end = how;
        stopped_ = true;
        uc_emu_stop(uc_);
    }

    void fail(const std::string& message) {
        if (result_.error.empty())
            result_.error = message + " (at " + hex(reg(UC_X86_REG_CS), 4) + ":" +
                            hex(reg(UC_X86_REG_IP), 4) + ")";
        end(RunEnd::failed);
    }

    void measureStack() {
        std::vector<uint8_t> memory(SEGMENT_BYTES);
        if (uc_ == nullptr ||
            uc_mem_read(uc_, SEGMENT_BASE, memory.data(), memory.size()) != UC_ERR_OK)
            return;
        for (uint32_t at = moduleEnd_; at < SEGMENT_BYTES; ++at)
            if (memory[at] != options_.fill) {
                result_.stackDepth = SEGMENT_BYTES - at;
                return;
            }
    }

    uint16_t reg(int id) {
        uint16_t value = 0;
        uc_reg_read(uc_, id, &value);
        return value;
    }
    uint32_t reg32(int id) {
        uint32_t value = 0;
        uc_reg_read(uc_, id, &value);
        return value;
    }
    void setReg(int id, uint16_t value) { uc_reg_write(uc_, id, &value); }
    void setReg32(int id, uint32_t value) { uc_reg_write(uc_, id, &value); }

    const RunOptions& options_;
    RunResult& result_;
    uc_engine* uc_ = nullptr;
    uc_hook hook_ = 0;
    bool stopped_ = false;
    uint32_t moduleEnd_ = 0;
    uint64_t diskUsed_ = 0;
    std::map<uint16_t, std::FILE*> files_;
};

}  // namespace

RunResult runExecutable(std::span<const uint8_t> program, const RunOptions& options) {
    RunResult result;
    Machine machine(options, result);
    machine.run(program);
    return result;
}

}  // namespace selfdoc::dosreplay

/*
 * Runs one DOS .EXE in the Unicorn emulator and plays the BIOS and DOS around it. runExecutable
 * makes a Machine, whose load builds the memory and registers and hooks interrupts, and whose run
 * starts the processor. Interrupts then arrive at onInterrupt and go by number to video, keyboard
 * or dos, which read the registers, act on the screen, the key list or DosFiles, and write the
 * answer back into registers and flags. A run is stopped through end or fail, and its outcome
 * gathers in the RunResult.
 */
#include "dos_machine.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <optional>

#include "authoring/mz_writer.h"
#include "document/little_endian.h"
#include "dos_files.h"
#include "dos_names.h"

namespace selfdoc::dosreplay {
namespace {

// Where the program segment prefix goes; the program's whole segment and
// its environment block below it, and nothing else, are mapped, so that any
// access outside them stops the run.
constexpr uint16_t PSP_SEGMENT = 0x1000;
// Linear address 10000h; the segment reaches to 1FFFFh.
constexpr uint64_t SEGMENT_BASE = uint64_t{PSP_SEGMENT} * 16;
constexpr uint32_t SEGMENT_BYTES = 0x10000;
constexpr uint32_t PSP_BYTES = 0x100;
// 1010h, so the module's first byte lies at offset 100h of the program segment, right after the
// prefix.
constexpr uint16_t LOAD_SEGMENT = PSP_SEGMENT + PSP_BYTES / 16;
// The environment block: read-only, one page (the engine maps no less).
constexpr uint16_t ENVIRONMENT_SEGMENT = 0x0F00;
// Linear address F000h: the one page ends exactly where the program's segment begins.
constexpr uint64_t ENVIRONMENT_BASE = uint64_t{ENVIRONMENT_SEGMENT} * 16;
constexpr uint32_t ENVIRONMENT_BYTES = 0x1000;
constexpr uint32_t PSP_ENVIRONMENT = 0x2C;  // where the prefix names its segment
// Counts the NUL as well, so the longest name accepted has 127 characters.
constexpr uint32_t MAX_NAME = 128;
// Function 60h's answer fills at most this buffer, its NUL included.
constexpr uint32_t CANONICAL_BUFFER = 128;
constexpr uint32_t CARRY = 0x0001;
constexpr uint32_t DIRECTION = 0x0400;

// The digits are a minimum width: 9 in two digits gives "09", while a larger value is shown whole.
// Eight digits and a NUL fit the buffer.
std::string hex(uint32_t value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

uint16_t word(std::span<const uint8_t> bytes, size_t at) {
    return readLittleEndian16(bytes.data() + at);
}

// One emulated PC for one program. It keeps references to the options and the result, so both have
// to outlive it.
class Machine {
public:
    Machine(const RunOptions& options, RunResult& result)
        : options_(options), result_(result), files_(options.directory, options.diskFree) {}
    // Not copyable: it owns the engine handle, and the interrupt hook holds this object's address.
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    ~Machine() {
        if (uc_ != nullptr) uc_close(uc_);
    }

    // When load fails it has already put its reason in the result, and there is no run to judge or
    // measure.
    void run(std::span<const uint8_t> program) {
        if (!load(program)) return;
        const uint64_t start = uint64_t{reg(UC_X86_REG_CS)} * 16 + reg(UC_X86_REG_IP);
        // The end address is one the program cannot reach, so only a stop, an error or the timeout
        // ends the run. The engine takes microseconds: 2000 ms become 2000000, computed in 64
        // bits. The last 0 sets no limit on instructions.
        const uc_err error =
            uc_emu_start(uc_, start, UINT64_MAX, 1000ull * options_.timeoutMilliseconds, 0);
        // Unless end or fail stopped the run, the engine returned by itself. The timeout is asked
        // for first, because uc_emu_start does not report it as an error and it would otherwise
        // pass for the program leaving its code.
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
        // Reads the emulated memory back, so it has to come while the engine is still open.
        measureStack();
    }

private:
    // Checks the file, lays out the memory, then sets the registers; a false return leaves the
    // reason in the result. The header words are used only after checkDosExecutable has accepted
    // the file.
    bool load(std::span<const uint8_t> program) {
        if (std::optional<std::string> wrong = checkDosExecutable(program)) {
            result_.error = "not an executable this harness runs: " + *wrong;
            return false;
        }
        const uint32_t headerBytes = uint32_t{word(program, 0x08)} * 16;
        const uint32_t pages = word(program, 0x04);
        const uint32_t lastPage = word(program, 0x02);
        // The header counts 512-byte pages, the last one perhaps partly used, and 0 there means a
        // full page. With 3 pages and 100 bytes in the last, the size is 2 * 512 + 100 = 1124;
        // with 0 it is 1536. Bytes of the file past this size are not loaded.
        const uint32_t fileSize = (lastPage == 0 ? pages : pages - 1) * 512 + lastPage;
        const std::span<const uint8_t> module =
            program.subspan(headerBytes, fileSize - headerBytes);
        // An offset in the program's segment, prefix included; measureStack starts its search
        // here.
        moduleEnd_ = PSP_BYTES + static_cast<uint32_t>(module.size());

        if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc_) != UC_ERR_OK) {
            // The destructor closes whatever is not null, so a handle that was never opened must
            // not stay here.
            uc_ = nullptr;
            result_.error = "cannot start the emulator";
            return false;
        }
        // Everything gets the fill byte first; the prefix and the module then cover their parts.
        // What stays filled above the module lets measureStack see later which bytes the program
        // touched.
        std::vector<uint8_t> memory(SEGMENT_BYTES, options_.fill);
        std::fill(memory.begin(), memory.begin() + PSP_BYTES, 0);
        memory[0x00] = 0xCD;  // INT 20h, where a return to offset 0 ends the program
        memory[0x01] = 0x20;
        // 2000h, the first paragraph after the program's segment; the prefix holds it low byte
        // first.
        const uint16_t memoryTop = PSP_SEGMENT + SEGMENT_BYTES / 16;
        memory[0x02] = static_cast<uint8_t>(memoryTop);
        memory[0x03] = static_cast<uint8_t>(memoryTop >> 8);
        memory[PSP_ENVIRONMENT] = static_cast<uint8_t>(ENVIRONMENT_SEGMENT);
        memory[PSP_ENVIRONMENT + 1] = static_cast<uint8_t>(ENVIRONMENT_SEGMENT >> 8);
        memory[0x80] = 0;  // empty command tail
        memory[0x81] = 0x0D;
        std::copy(module.begin(), module.end(), memory.begin() + PSP_BYTES);
        const std::vector<uint8_t> environment = environmentBlock();
        if (environment.size() > ENVIRONMENT_BYTES) {
            result_.error = "the program's name is too long for its environment block";
            return false;
        }
        // The chain stops at the first call that fails, and the destructor closes the engine. The
        // environment becomes read-only once filled, so a program writing there stops with an
        // error. The hook's range 1 to 0, with its start above its end, stands for all addresses,
        // and the object's address goes along for onInterrupt.
        if (uc_mem_map(uc_, SEGMENT_BASE, SEGMENT_BYTES, UC_PROT_ALL) != UC_ERR_OK ||
            uc_mem_write(uc_, SEGMENT_BASE, memory.data(), memory.size()) != UC_ERR_OK ||
            uc_mem_map(uc_, ENVIRONMENT_BASE, ENVIRONMENT_BYTES, UC_PROT_ALL) != UC_ERR_OK ||
            uc_mem_write(uc_, ENVIRONMENT_BASE, environment.data(), environment.size()) !=
                UC_ERR_OK ||
            uc_mem_protect(uc_, ENVIRONMENT_BASE, ENVIRONMENT_BYTES, UC_PROT_READ) != UC_ERR_OK ||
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
        // SP is the header's value, while ESP as a whole is not: code that addresses the stack
        // through ESP without clearing the upper half leaves the mapped memory.
        setReg32(UC_X86_REG_ESP, 0x5A5A0000u | word(program, 0x10));
        setReg(UC_X86_REG_DS, PSP_SEGMENT);
        setReg(UC_X86_REG_ES, PSP_SEGMENT);
        const int scratch[] = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,
                               UC_X86_REG_ESI, UC_X86_REG_EDI, UC_X86_REG_EBP};
        for (int id : scratch) setReg32(id, 0xA5A50000u);
        // 0202h is the interrupt flag and the bit an x86 always keeps set; the carry flag starts
        // clear.
        setReg32(UC_X86_REG_EFLAGS, 0x0202 | DIRECTION);
        return true;
    }

    // Two variables, the end of the list, a count of one string and the
    // program's full name, as DOS 3 and later lay it out.
    std::vector<uint8_t> environmentBlock() const {
        // The NULs are appended as single characters, since a string literal holding them would be
        // cut at the first one. The count of one is a 16-bit word, low byte first, hence '\1'
        // before '\0'.
        const std::string text = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\" +
                                 '\0' + '\0' + '\1' + '\0' + options_.programName + '\0';
        return {text.begin(), text.end()};
    }

    // The engine takes a plain function pointer, so this static function turns the user data given
    // to uc_hook_add back into the object.
    static void onInterrupt(uc_engine*, uint32_t number, void* machine) {
        static_cast<Machine*>(machine)->interrupt(number);
    }

    void interrupt(uint32_t number) {
        // After end or fail nothing more may change the result, even if another interrupt arrives
        // before the engine has halted.
        if (stopped_) return;
        switch (number) {
            case 0x10:
                video();
                return;
            case 0x16:
                keyboard();
                return;
            // The one way to end normally, called directly or reached by a jump to offset 0, where
            // the prefix holds this instruction.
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
        // These functions take the display page in BH, and only page 0 exists here. Functions 06h
        // and 07h are left out because their BH is the fill attribute.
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
                // Row in DH and column in DL: row 24, column 79 gives 184Fh.
                setReg(UC_X86_REG_DX, static_cast<uint16_t>(at.row << 8 | at.column));
                setReg(UC_X86_REG_CX, 0x0607);  // the cursor's shape: scan lines 6 to 7
                setReg(UC_X86_REG_AX, 0);
                return;
            }
            case 0x06:
                // AL holds the number of lines, CX the top left corner and DX the bottom right
                // one, each with the row in its high byte, and BH the fill attribute.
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
        // Called before the key list is checked, so the observer also sees the screen at the wait
        // for which no key is left. The count is that of keys already taken, 0 at the first wait.
        if (options_.onKeyWait) options_.onKeyWait(result_.screen, result_.keysRead);
        // With no keys left the run ends here instead of waiting for ever; that is an ending of
        // its own, not a failure.
        if (result_.keysRead >= options_.keys.size()) {
            end(RunEnd::keysRanOut);
            return;
        }
        const Key key = options_.keys[result_.keysRead++];
        // Scan code in AH and character in AL: Enter, 1Ch and 0Dh, gives 1C0Dh.
        setReg(UC_X86_REG_AX, static_cast<uint16_t>(key.scanCode << 8 | key.character));
    }

    void dos() {
        const uint8_t function = static_cast<uint8_t>(reg(UC_X86_REG_AX) >> 8);
        // Function 60h also reads the program's name in the environment.
        const uint16_t ds = reg(UC_X86_REG_DS);
        // printString and writeFile read from the program's segment without looking at DS again,
        // so they rely on this check.
        if (ds != PSP_SEGMENT && !(function == 0x60 && ds == ENVIRONMENT_SEGMENT)) {
            fail("INT 21h function " + hex(function, 2) + "h with DS = " + hex(ds, 4) +
                 "h, not the program's segment " + hex(PSP_SEGMENT, 4) + "h");
            return;
        }
        if ((function == 0x5A || function == 0x60) && options_.dosVersion < 3) {
            fail("INT 21h function " + hex(function, 2) + "h, which DOS " +
                 std::to_string(options_.dosVersion) + " does not have");
            return;
        }
        switch (function) {
            case 0x09:
                printString();
                return;
            case 0x30:
                // The major version goes in AL and the minor one in AH: 5 is answered as 0005h,
                // DOS 5.0.
                setReg(UC_X86_REG_AX, options_.dosVersion);  // minor version 0
                setReg(UC_X86_REG_BX, 0xFF00);               // MS-DOS, no serial number
                setReg(UC_X86_REG_CX, 0);
                return;
            case 0x3C:
                // Files are created without attributes here, so another value stops the run
                // instead of being ignored.
                if (reg(UC_X86_REG_CX) != 0)
                    return fail("INT 21h function 3Ch with attribute " +
                                hex(reg(UC_X86_REG_CX), 4) + "h, not 0");
                return withName(UC_X86_REG_DS, UC_X86_REG_DX,
                                [&](const std::string& name) { return files_.create(name); });
            case 0x3D:
                return openFile();
            case 0x3E:
                return respond(files_.close(reg(UC_X86_REG_BX)));
            case 0x40:
                return writeFile();
            case 0x41:
                return withName(UC_X86_REG_DS, UC_X86_REG_DX,
                                [&](const std::string& name) { return files_.remove(name); });
            case 0x44:
                return deviceInformation();
            case 0x56:
                return renameFile();
            case 0x5A:
                return createUnique();
            case 0x60:
                return trueName();
            default:
                fail("INT 21h function " + hex(function, 2) +
                     "h, which this harness does not serve");
        }
    }

    void printString() {
        std::string text;
        // The position has 32 bits, so it runs on to 10000h and is caught below, where a 16-bit
        // offset would wrap to 0 and search the segment again.
        for (uint32_t at = reg(UC_X86_REG_DX);; ++at) {
            if (at >= SEGMENT_BYTES) {
                fail("INT 21h function 09h: no \"$\" ends the text before the end of the segment");
                return;
            }
            uint8_t byte;
            uc_mem_read(uc_, SEGMENT_BASE + at, &byte, 1);
            // The "$" is stored before the loop ends, so the text handed to the screen still has
            // its terminator.
            text.push_back(static_cast<char>(byte));
            if (byte == '$') break;
        }
        result_.screen.printString(text.c_str());
        // DOS leaves the "$" in AL after this function, so AX becomes 0924h.
        setReg(UC_X86_REG_AX, static_cast<uint16_t>(0x0900 | '$'));
    }

    // Where segment:offset lies in the mapped memory, or nothing; for
    // `length` bytes from there.
    std::optional<uint64_t> address(uint16_t segment, uint32_t offset, uint32_t length) {
        // The sum is taken in 32 bits: two bytes from FFFFh end at 10001h and are refused instead
        // of wrapping. Segments are compared by value, so 1001h gets nothing although it points
        // into the same memory.
        if (segment == PSP_SEGMENT && offset + length <= SEGMENT_BYTES)
            return SEGMENT_BASE + offset;
        if (segment == ENVIRONMENT_SEGMENT && offset + length <= ENVIRONMENT_BYTES)
            return ENVIRONMENT_BASE + offset;
        return std::nullopt;
    }

    // The NUL-terminated name at the segment and offset registers, or
    // nothing after failing the run.
    std::optional<std::string> readName(int segmentRegister, int offsetRegister) {
        const uint16_t segment = reg(segmentRegister);
        const uint16_t offset = reg(offsetRegister);
        std::string name;
        // Reads at most 128 bytes, the NUL among them. Leaving the mapped memory and finding no
        // NUL in time end in the same failure below.
        for (uint32_t at = offset; name.size() < MAX_NAME; ++at) {
            const std::optional<uint64_t> where = address(segment, at, 1);
            if (!where) break;
            uint8_t byte;
            uc_mem_read(uc_, *where, &byte, 1);
            if (byte == 0) return name;
            name.push_back(static_cast<char>(byte));
        }
        fail("a file name at " + hex(segment, 4) + ":" + hex(offset, 4) + " without a NUL within " +
             std::to_string(MAX_NAME) + " bytes of its memory");
        return std::nullopt;
    }

    // Writes `text` and a NUL at ES:DI of the program's segment, within
    // `room` bytes; false after failing the run.
    bool writeName(const std::string& text, int offsetRegister, uint32_t room) {
        const std::optional<uint64_t> where = address(reg(UC_X86_REG_ES), reg(offsetRegister),
                                                      static_cast<uint32_t>(text.size() + 1));
        // address also accepts the environment segment, which is only for reading, so ES is tested
        // on its own. The NUL counts towards the room.
        if (reg(UC_X86_REG_ES) != PSP_SEGMENT || !where || text.size() + 1 > room) {
            fail("no room for the answer \"" + text + "\" at " + hex(reg(UC_X86_REG_ES), 4) + ":" +
                 hex(reg(offsetRegister), 4));
            return false;
        }
        uc_mem_write(uc_, *where, text.c_str(), text.size() + 1);
        return true;
    }

    // Runs the service only when the name could be read; otherwise readName has already failed the
    // run and no answer is given.
    template <typename Service>
    void withName(int segmentRegister, int offsetRegister, Service service) {
        if (const std::optional<std::string> name = readName(segmentRegister, offsetRegister))
            respond(service(*name));
    }

    void openFile() {
        const uint8_t access = static_cast<uint8_t>(reg(UC_X86_REG_AX));
        // The whole of AL is compared, so sharing bits in its upper half stop the run as well.
        if (access > 0x02) {
            fail("INT 21h function 3Dh with access code " + hex(access, 2) +
                 "h, not 00h, 01h or 02h");
            return;
        }
        withName(UC_X86_REG_DS, UC_X86_REG_DX,
                 [&](const std::string& name) { return files_.open(name, access); });
    }

    void writeFile() {
        const uint16_t count = reg(UC_X86_REG_CX);
        const uint32_t from = reg(UC_X86_REG_DX);
        // With 32-bit sums, 10h bytes from FFF0h end exactly at 10000h and pass, while 11h bytes
        // are refused.
        if (from + count > SEGMENT_BYTES) {
            fail("INT 21h function 40h: " + std::to_string(count) + " bytes from " + hex(from, 4) +
                 "h run past the end of the segment");
            return;
        }
        std::vector<uint8_t> bytes(count);
        uc_mem_read(uc_, SEGMENT_BASE + from, bytes.data(), bytes.size());
        respond(files_.write(reg(UC_X86_REG_BX), bytes));
    }

    void deviceInformation() {
        const uint8_t subfunction = static_cast<uint8_t>(reg(UC_X86_REG_AX));
        if (subfunction != 0x00) {
            fail("INT 21h function 44h subfunction " + hex(subfunction, 2) +
                 "h, which this harness does not serve");
            return;
        }
        const DosAnswer information = files_.deviceInformation(reg(UC_X86_REG_BX));
        // The information word belongs in DX; respond then puts the same value in AX and clears
        // the carry flag. On an error DX stays as it was.
        if (information.error == 0) setReg(UC_X86_REG_DX, information.value);
        respond(information);
    }

    void renameFile() {
        const std::optional<std::string> from = readName(UC_X86_REG_DS, UC_X86_REG_DX);
        // The run has already failed, so the second name is not read.
        if (!from) return;
        if (const std::optional<std::string> to = readName(UC_X86_REG_ES, UC_X86_REG_DI))
            respond(files_.rename(*from, *to));
    }

    // 5Ah: the made-up name goes after the folder at DS:DX, after a "\"
    // when the folder does not end in one.
    void createUnique() {
        if (reg(UC_X86_REG_CX) != 0) {
            fail("INT 21h function 5Ah with attribute " + hex(reg(UC_X86_REG_CX), 4) + "h, not 0");
            return;
        }
        const std::optional<std::string> folder = readName(UC_X86_REG_DS, UC_X86_REG_DX);
        if (!folder) return;
        std::string made;
        const DosAnswer answered = files_.createUnique(*folder, made);
        if (answered.error == 0) {
            // With "C:\TMP" at 0200h, the tail "\5D3A0001" goes to 0206h, over the folder's NUL,
            // and takes 10 bytes with its own NUL. An empty folder gets no separator, which would
            // turn the name into one in the root.
            const bool separated =
                folder->empty() || folder->back() == '\\' || folder->back() == '/';
            const std::string tail = (separated ? "" : "\\") + made;
            const uint32_t at = reg(UC_X86_REG_DX) + static_cast<uint32_t>(folder->size());
            const std::optional<uint64_t> where =
                address(PSP_SEGMENT, at, static_cast<uint32_t>(tail.size() + 1));
            if (!where) {
                fail("INT 21h function 5Ah: no room for the made-up name after the folder");
                return;
            }
            uc_mem_write(uc_, *where, tail.c_str(), tail.size() + 1);
        }
        respond(answered);
    }

    // 60h: the canonical name of DS:SI at ES:DI; only the name's form is
    // read, its folders need not exist.
    void trueName() {
        const std::optional<std::string> name = readName(UC_X86_REG_DS, UC_X86_REG_SI);
        if (!name) return;
        const DosName parsed = parseDosName(*name);
        // A malformed name is an error the program gets to see with the carry flag set, not a
        // reason to stop the run.
        if (!parsed.ok()) return respond(DosAnswer{parsed.error, 0, {}});
        const std::string canonical = canonicalName(parsed);
        // The longest answer has 127 characters and a NUL; a longer one counts as a path not
        // found, and nothing is written at ES:DI.
        if (canonical.size() + 1 > CANONICAL_BUFFER)
            return respond(DosAnswer{DOS_PATH_NOT_FOUND, 0, {}});
        // The empty answer means success, with AX 0 and the carry flag clear.
        if (writeName(canonical, UC_X86_REG_DI, CANONICAL_BUFFER)) respond(DosAnswer{});
    }

    void respond(const DosAnswer& answered) {
        // Comes first, because an answer with a stop reason has error 0 and would otherwise pass
        // for a success.
        if (!answered.stop.empty()) return fail(answered.stop);
        if (answered.error != 0) return answerError(answered.error);
        answer(answered.value);
    }

    void answer(uint16_t ax) {
        setReg(UC_X86_REG_AX, ax);
        // The live flags are changed directly: no handler runs inside the emulated PC whose IRET
        // would restore the old ones. The other flags keep their values.
        setReg32(UC_X86_REG_EFLAGS, reg32(UC_X86_REG_EFLAGS) & ~CARRY);
    }

    void answerError(uint16_t code) {
        setReg(UC_X86_REG_AX, code);
        setReg32(UC_X86_REG_EFLAGS, reg32(UC_X86_REG_EFLAGS) | CARRY);
    }

    // stopped_ tells run that this ending was decided here, and makes interrupt ignore whatever
    // still arrives.
    void end(RunEnd how) {
        result_.end = how;
        stopped_ = true;
        uc_emu_stop(uc_);
    }

    void fail(const std::string& message) {
        // The first message is kept, since later failures may only follow from it. CS:IP is read
        // from the engine, so this works only while the engine is open; load writes its errors
        // straight to the result.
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
        // The stack grows down from above, so the lowest changed byte marks its deepest reach: a
        // first change at FF00h gives a depth of 100h. Data the program stores above its module
        // counts too, and a byte that happens to equal the fill is not noticed. If nothing
        // changed, the depth keeps its initial value.
        for (uint32_t at = moduleEnd_; at < SEGMENT_BYTES; ++at)
            if (memory[at] != options_.fill) {
                result_.stackDepth = SEGMENT_BYTES - at;
                return;
            }
    }

    // Takes only 16-bit register names: the engine writes as many bytes as the register has, and a
    // 32-bit one would run past the variable. The same split holds for setReg and setReg32.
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
    DosFiles files_;
};

}  // namespace

RunResult runExecutable(std::span<const uint8_t> program, const RunOptions& options) {
    RunResult result;
    // Declared after the result it refers to, so it is destroyed first; that closes the engine and
    // flushes files the program left open before the caller goes on.
    Machine machine(options, result);
    machine.run(program);
    return result;
}

}  // namespace selfdoc::dosreplay

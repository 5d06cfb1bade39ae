# The BIOS video services of the DOS console (dos/dos_console.h), in
# 16-bit code: the compiled code would spend a size prefix on nearly every
# instruction of these, the most called functions of the program.
#
# They follow the compiled code's calling convention (-mregparm=3 -mrtd,
# src/dos/CMakeLists.txt): the first three arguments in AL/AX, DL/DX and
# CX/ECX (only their low bytes or words are meant), the rest in 32-bit
# stack slots above the 32-bit return address, popped by the callee; a
# 32-bit return (retl). EAX, ECX, EDX, ESI and EDI are the caller's to lose
# (-fcall-used-esi/edi); EBX and EBP are kept. The BIOS keeps every
# register but AX (and CX and DX where it answers in them).

    .code16
    .section .text.dosvideo, "ax"

# void dosSetCursor(uint8_t row, uint8_t column): INT 10h AH=02h, page 0.
    .globl  dosSetCursor
dosSetCursor:
    movb    %al, %dh
    push    %bx
    xorb    %bh, %bh
    movb    $0x02, %ah
    int     $0x10
    pop     %bx
    retl

# uint16_t dosGetCursor(): INT 10h AH=03h, page 0; the row in the high
# byte, the column in the low one.
    .globl  dosGetCursor
dosGetCursor:
    push    %bx
    xorb    %bh, %bh
    movb    $0x03, %ah
    int     $0x10
    pop     %bx
    movw    %dx, %ax
    retl

# void dosTeletype(uint8_t character): INT 10h AH=0Eh, page 0.
    .globl  dosTeletype
dosTeletype:
    push    %bx
    xorw    %bx, %bx
    movb    $0x0E, %ah
    int     $0x10
    pop     %bx
    retl

# void dosScroll(uint16_t serviceAndLines, uint16_t bottomRight,
#                uint16_t topLeft, uint8_t fill): INT 10h AH=06h (up) or
# 07h (down) with AL lines, DH:DL and CH:CL the window's corners and BH the
# fill attribute. Some BIOSes lose BP in these services, so it is kept.
    .globl  dosScroll
dosScroll:
    push    %bx
    push    %bp
    movb    8(%esp), %bh            # fill (2 words pushed, 4-byte return)
    int     $0x10
    pop     %bp
    pop     %bx
    retl    $4

# void dosWriteCell(uint8_t character, uint8_t attribute, uint16_t count):
# INT 10h AH=09h, page 0; the cursor does not move.
    .globl  dosWriteCell
dosWriteCell:
    push    %bx
    movb    %dl, %bl
    xorb    %bh, %bh
    movb    $0x09, %ah
    int     $0x10
    pop     %bx
    retl

# void dosWriteCellRun(uint8_t row, uint8_t column, const uint8_t* bytes,
#                      uint8_t count, uint8_t attribute):
# for each byte, the cursor to (row, column + i) and one cell written.
    .globl  dosWriteCellRun
dosWriteCellRun:
    push    %bx
    movb    %al, %dh                # DH:DL = row:column
    movw    %cx, %si                # the bytes, read with lodsb
    movzbw  6(%esp), %di            # count (a word pushed, 4-byte return)
    movb    10(%esp), %bl           # attribute
    xorb    %bh, %bh                # page 0
    movw    $1, %cx                 # one cell per write
    testw   %di, %di
    jz      2f
1:  movb    $0x02, %ah
    int     $0x10
    lodsb
    movb    $0x09, %ah
    int     $0x10
    incb    %dl
    decw    %di
    jnz     1b
2:  pop     %bx
    retl    $8

    .section .note.GNU-stack, "", @progbits

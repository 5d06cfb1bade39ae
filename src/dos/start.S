# The start of the DOS program's image, at offset 0x100 of its segment
# (the program segment prefix lies below it). DOS enters at 0x100 with
# CS = DS = ES = SS and SP = 0xFFFE.
#
# The image opens with a call to the entry that runs the viewer and the
# INT 20h that ends the program when it returns; then seven lines of spaces
# closed by 0x1A, which the viewer never reads: once the program runs, the
# memory they take holds its zeroed storage (dos.ld).

    .section .start, "ax"
    .code16
    .globl _start
_start:
    call    runEntry
    int     $0x20
    .globl  dosSpaceLines, dosSpaceLinesEnd
dosSpaceLines:                     # 36, 33, 48, 47, 53, 33 and 47 spaces
    .fill   36, 1, 0x20
    .byte   0x0D, 0x0A
    .fill   33, 1, 0x20
    .byte   0x0D, 0x0A
    .fill   48, 1, 0x20
    .byte   0x0D, 0x0A
    .fill   47, 1, 0x20
    .byte   0x0D, 0x0A
    .fill   53, 1, 0x20
    .byte   0x0D, 0x0A
    .fill   33, 1, 0x20
    .byte   0x0D, 0x0A
    .fill   47, 1, 0x20
    .byte   0x0D, 0x0A
    .byte   0x1A
dosSpaceLinesEnd:
    .if dosSpaceLinesEnd - dosSpaceLines != 312
    .error "the space lines must take 312 bytes"
    .endif

# The compiled code is 32-bit code with size prefixes: it pushes 32-bit
# return addresses and addresses memory through 32-bit registers, so the
# upper half of ESP must be clear. It also expects DS = ES (DOS gives all
# four segment registers the program segment prefix's segment: the MZ
# header's CS and SS, 0xFFF0 above the load segment, are that segment) and
# the direction flag clear, as the C calling convention does, and its
# zeroed storage cleared: the space lines' spaces become its zeros.
runEntry:
    cld
    movzwl  %sp, %esp
    movw    $dosZeroedStart, %di
    movw    $dosZeroedSize, %cx
    xorb    %al, %al
    rep stosb
    calll   dosMain
    ret

# The header line (80 bytes), filled in by the builder; it is the last
# thing before the document image.
    .section .headertext, "aw"
    .globl  dosHeaderText
dosHeaderText:
    .fill   80, 1, 0

    .section .note.GNU-stack, "", @progbits

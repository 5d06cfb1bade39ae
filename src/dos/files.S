# The DOS file services of the write-out (dos/dos_console.h), in 16-bit
# code, as the video services are (video.S), and with the same calling
# convention: arguments in AX, DX and CX, a 32-bit return (retl), EBX and
# EBP kept, the rest the caller's to lose. DOS keeps every register it does
# not answer in.
#
# A file is never written in place: the text goes to a new file that DOS
# names (function 5Ah) in the target's folder, and only once every byte is
# written and that file closed is the old one deleted (41h) and the new one
# renamed to its name (56h). On any failure the new file is deleted and the
# old one stays whole; only a rename that fails once the old one is gone
# leaves the new one, under DOS's name, so that the text is kept. A character device (IOCTL 4400h: bit 7 of DX) is
# written in place: created (3Ch) or, when that fails, opened (3Dh). The
# program's own file is refused: the canonical name of the target (function
# 60h) is compared with that of the name after the environment block.
# Before DOS 3.0 none of these functions exist, and a file is written in
# place as on a device.

# What dosLastError holds beside DOS's codes; errorTexts words both.
#define DOS_ERROR_DISK_FULL 0xFFFF
#define DOS_ERROR_OWN_FILE 0xFFFE
# The segment word of the environment block in the program segment prefix.
#define PSP_ENVIRONMENT 0x2C
# Room for two canonical names of 128 bytes; the temporary file's path
# (the folder of a 64-character name, ".\" and DOS's 12-character name)
# takes the same room.
#define NAME_ROOM 128

    .code16
    .section .text.dosfiles, "ax"

# INT 21h, with the code of a failure (carry set) kept in dosLastError.
dosCall:
    int     $0x21
    jnc     1f
# Keeps AX as the code of a failure and sets the carry.
failWith:
    movw    %ax, dosLastError
    stc
1:  ret

# Copies the folder of the name at DX (up to its last "\", "/" or ":",
# nothing when it has none) to DI, and ".\" after it, NUL-terminated; DI
# ends on the NUL. The ".\" keeps a name without a folder in the current
# one: DOS takes an empty folder as the root.
folderOf:
    movw    %dx, %si
    movw    %di, %cx                # the folder's end so far
1:  lodsb
    stosb
    cmpb    $'\\', %al
    je      2f
    cmpb    $'/', %al
    je      2f
    cmpb    $':', %al
    jne     3f
2:  movw    %di, %cx
3:  testb   %al, %al
    jnz     1b
    movw    %cx, %di
    movw    $0x5C2E, %ax            # ".\"
    stosw
    movb    $0, (%di)
    ret

# int16_t dosCreateFile(const char* name): the handle to write the text of
# `name` to, or -1 with the reason in dosLastError.
    .globl  dosCreateFile
dosCreateFile:
    push    %bx
    subw    $2 * NAME_ROOM, %sp
    xchgw   %ax, %dx                # DX = the name from here on
    movw    %dx, dosReplaced
    movb    $0x30, %ah              # DOS version: AL major
    int     $0x21
    cmpb    $3, %al
    jb      inPlace
    # This program's own file? Both names canonical, side by side.
    movw    %dx, %si
    movw    %sp, %di
    movb    $0x60, %ah
    int     $0x21
    jc      notOwn
    push    %ds
    movw    PSP_ENVIRONMENT, %ds
    xorw    %si, %si
1:  lodsb                           # to the two NULs that end the variables
    orb     (%si), %al
    jnz     1b
    lodsb                           # the second NUL
    lodsw                           # the count of strings after the block
    subw    $-NAME_ROOM, %di
    movb    $0x60, %ah
    int     $0x21
    pop     %ds
    jc      notOwn
    movw    %sp, %si
2:  cmpsb
    jne     notOwn
    cmpb    $0, -1(%si)
    jne     2b
    movw    $DOS_ERROR_OWN_FILE, %ax
    call    failWith
    jmp     created
notOwn:
    # A character device? Opened for reading only to ask.
    movw    $0x3D00, %ax
    int     $0x21
    jc      replace                 # nothing of that name: a new file
    xchgw   %ax, %bx
    push    %dx
    movw    $0x4400, %ax
    int     $0x21                   # DX = the device information
    movb    $0x3E, %ah
    int     $0x21
    testb   %dl, %dl                # bit 7: a character device
    pop     %dx
    jns     replace
inPlace:
    xorw    %cx, %cx                # attribute 0: a normal file
    movw    %cx, dosReplaced
    movb    $0x3C, %ah
    call    dosCall
    jnc     created
    movw    $0x3D02, %ax            # opened for writing from its first byte;
    int     $0x21                   # if that fails too, the create's reason
    jmp     created                 # is the one to show
replace:
    movw    %sp, %di
    call    folderOf
    movw    %sp, %dx
    xorw    %cx, %cx
    movb    $0x5A, %ah              # DOS adds the name at DI
    call    dosCall
    jc      created
    movw    %di, %si
    movw    $dosTemporaryName, %di
    movw    $13, %cx
    rep movsb
    movw    %cx, dosLastError       # no failure yet: the writes and the close report theirs
created:
    jnc     1f
    sbbw    %ax, %ax
1:  addw    $2 * NAME_ROOM, %sp
    pop     %bx
    retl

# bool dosWriteFile(int16_t handle, const uint8_t* bytes, uint16_t length):
# true when every byte was written; else false with the reason in
# dosLastError, DOS_ERROR_DISK_FULL when DOS stored fewer bytes.
    .globl  dosWriteFile
dosWriteFile:
    push    %bx
    xchgw   %ax, %bx
    movb    $0x40, %ah
    call    dosCall
    jc      1f
    cmpw    %ax, %cx
    je      1f
    movw    $DOS_ERROR_DISK_FULL, %ax
    call    failWith
1:  sbbw    %ax, %ax
    incw    %ax
    pop     %bx
    retl

# bool dosCloseFile(int16_t handle): closes the handle; for a file, puts
# the new file in the old one's place when every write and the close
# succeeded, else deletes it. True when the text is in place.
    .globl  dosCloseFile
dosCloseFile:
    push    %bx
    subw    $NAME_ROOM, %sp
    xchgw   %ax, %bx
    movb    $0x3E, %ah
    call    dosCall
    sbbw    %bx, %bx                # nonzero: failed
    movw    dosReplaced, %dx
    testw   %dx, %dx
    jz      closed                  # written in place
    movw    %sp, %di
    call    folderOf
    movw    $dosTemporaryName, %si
    movw    $13, %cx
    rep movsb
    orw     dosLastError, %bx       # a write failed?
    jnz     discard
    movb    $0x41, %ah              # the old file goes (CX = 0)
    call    dosCall
    jnc     1f
    cmpw    $2, dosLastError        # there was none
    jne     discard
    incw    %cx
1:  movw    %dx, %di                # ES:DI = the name
    movw    %sp, %dx                # DS:DX = the new file
    movb    $0x56, %ah
    call    dosCall
    jnc     closed
    incw    %bx                     # failed; with the old file gone the
    jcxz    closed                  # text stays in the new one
discard:
    movw    %sp, %dx
    movb    $0x41, %ah
    int     $0x21                   # the failure to report stays the first one
    movb    $1, %bl
closed:
    negw    %bx                     # carry: failed
    sbbw    %ax, %ax
    incw    %ax
    addw    $NAME_ROOM, %sp
    pop     %bx
    retl

# const char* dosLastFileError(): dosLastError in words where it is a
# common one, else "DOS error N".
    .globl  dosLastFileError
dosLastFileError:
    movw    $errorTexts, %si
1:  lodsb                           # an entry's code, 0 after the last
    cbtw
    cmpw    dosLastError, %ax
    je      3f
    testb   %al, %al
    jz      4f
2:  lodsb                           # past the entry's text
    testb   %al, %al
    jnz     2b
    jmp     1b
3:  xchgw   %si, %ax
    retl
4:  movw    $errorNumber, %di
    movw    dosLastError, %ax
    call    decimal
    movb    $0, (%di)
    movw    $errorText, %ax
    retl

# Writes AX in decimal at DI, DI ending after it.
decimal:
    xorw    %dx, %dx
    movw    $10, %cx
    divw    %cx
    push    %dx
    testw   %ax, %ax
    jz      1f
    call    decimal                 # the higher digits first
1:  pop     %ax
    addb    $'0', %al
    stosb
    ret

    .section .rodata.dosfiles, "a"
# Each code (a byte, sign-extended) and its text.
errorTexts:
    .byte   DOS_ERROR_DISK_FULL & 0xFF
    .asciz  "Disk full"
    .byte   DOS_ERROR_OWN_FILE & 0xFF
    .asciz  "that is this program's own file"
    .byte   2
    .asciz  "File not found"
    .byte   3
    .asciz  "Path not found"
    .byte   5
    .asciz  "Access denied"
    .byte   0

    .section .data.dosfiles, "aw"
# "DOS error " and room for five digits and the NUL.
errorText:
    .ascii  "DOS error "
errorNumber:
    .skip   6

    .section .bss.dosfiles, "aw", @nobits
# The DOS code of the last failed file service, or one of the two above.
    .globl  dosLastError
dosLastError:
    .skip   2
# The name of the file being replaced; 0 when writing in place.
dosReplaced:
    .skip   2
# The name DOS gave the new file in the target's folder, NUL-terminated.
dosTemporaryName:
    .skip   13

    .section .note.GNU-stack, "", @progbits

/* The DOS program's flat image: one segment, origin 0x100 (the program
   segment prefix below it), code and initialised data in the file. The
   header line comes last, directly before the document image that the
   builder appends at dosDocumentImage. The zeroed storage takes no bytes of
   the file: it lies over the space lines, which nothing reads once the
   program runs, and the startup clears it before dosMain. Nothing else runs
   before dosMain: all fixed storage is constant-initialised, and the link
   fails otherwise. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .image : {
        KEEP(*(.start))
        *(.text .text.*)
        *(.rodata .rodata.*)
        /* Start-up constructors: there must be none (see the ASSERT). */
        dosConstructorsStart = .;
        KEEP(*(.preinit_array .preinit_array.* .init_array .init_array.* .ctors .ctors.*))
        dosConstructorsEnd = .;
        *(.data .data.*)
        KEEP(*(.headertext))
    }
    dosDocumentImage = .;

    .zeroed ALIGN(dosSpaceLines, 4) (NOLOAD) : {
        dosZeroedStart = .;
        *(.bss .bss.* COMMON)
        dosZeroedEnd = .;
    }
    dosZeroedSize = dosZeroedEnd - dosZeroedStart;

    ASSERT(_start == 0x100, "the image must start at offset 0x100")
    ASSERT(dosHeaderText + 80 == dosDocumentImage,
           "the header line must be the image's last 80 bytes")
    ASSERT(dosZeroedEnd <= dosSpaceLinesEnd,
           "the zeroed storage must fit over the 312 bytes of space lines")
    ASSERT(dosConstructorsEnd == dosConstructorsStart,
           "the DOS program runs no start-up constructors: make the fixed storage that needs one constinit")

    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*)
    }
}

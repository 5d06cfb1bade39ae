/* The DOS program's flat image: one segment, origin 0x100 (the program
   segment prefix below it), everything in the file. Uninitialised data is
   laid out as zeros inside the image rather than left to the loader, and
   the header line comes last, directly before the document image that the
   builder appends at dosDocumentImage. Nothing runs before dosMain: all
   fixed storage is constant-initialised, and the link fails otherwise. */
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
        *(.bss .bss.* COMMON)
        KEEP(*(.headertext))
    }
    dosDocumentImage = .;

    ASSERT(_start == 0x100, "the image must start at offset 0x100")
    ASSERT(dosHeaderText + 80 == dosDocumentImage,
           "the header line must be the image's last 80 bytes")
    ASSERT(dosConstructorsEnd == dosConstructorsStart,
           "the DOS program runs no start-up constructors: make the fixed storage that needs one constinit")

    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*)
    }
}

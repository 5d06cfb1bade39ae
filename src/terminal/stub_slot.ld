/* The document slot (section .slot) after everything else the program
   loads, in a segment of its own: the file's last loaded bytes, so that
   `selfdoc build` can end the file after the document, and the segment's
   memory the whole slot, which the loader fills with zeros past the file.
   Its address is on a page of its own past .bss, at the offset within the
   page that the file has reached after .data (_edata), so that the
   segment follows the data in the file without a gap. */
SECTIONS
{
  .slot ALIGN(CONSTANT (MAXPAGESIZE)) + (_edata & (CONSTANT (MAXPAGESIZE) - 1)) : { KEEP(*(.slot)) }
}
INSERT AFTER .bss;

/* The document slot (section .slot) as the program's last section, so
   that `selfdoc build` can end the file after the document: the section's
   raw data then ends there, and the loader fills the rest of its virtual
   size with zeros. */
SECTIONS
{
  .slot BLOCK(__section_alignment__) : { KEEP(*(.slot)) }
}
INSERT AFTER .reloc;

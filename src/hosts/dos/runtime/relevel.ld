/* A small-model MZ .EXE: the header, then the code of one segment (at most 64 KiB, CS:0
 * at its start), then the initialised data of the data segment, which the stack and the
 * heap share (DS = SS = ES). Addresses in both segments start at 0. The build fails
 * when the program outgrows its model. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The stack at the top of the data segment, and the least heap the program needs: room
 * for a record of 32767 bytes and what the run holds beside it. */
STACK_SIZE = 8K;
HEAP_MINIMUM = 40K;
SEGMENT_SIZE = 64K;

SECTIONS
{
    .header 0 : AT(0)
    {
        SHORT(0x5A4D)                                   /* "MZ" */
        SHORT(image_size % 512)                         /* bytes in the last page */
        SHORT((image_size + 511) / 512)                 /* pages of the file */
        SHORT(0)                                        /* no relocations */
        SHORT(2)                                        /* header paragraphs */
        SHORT((SEGMENT_SIZE - data_file_size) / 16)     /* least memory beyond the image */
        SHORT(0xFFFF)                                   /* most memory (given back at start) */
        SHORT(code_paragraphs)                          /* SS, from the image's start */
        SHORT(SEGMENT_SIZE - 16)                        /* SP */
        SHORT(0)                                        /* checksum */
        SHORT(_start)                                   /* IP */
        SHORT(0)                                        /* CS */
        SHORT(0x1C)                                     /* relocation table */
        SHORT(0)                                        /* overlay */
        . = 32;
    }

    .text 0 : AT(32)
    {
        *(.start)
        *(.text .text.*)
        . = ALIGN(16);
    }
    code_size = SIZEOF(.text);
    code_paragraphs = code_size / 16;

    /* Offset 0 of the data segment holds nothing, so that no object's address is null. */
    .data 0 : AT(32 + code_size)
    {
        . = 16;
        *(.rodata .rodata.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
        *(.data .data.*)
        . = ALIGN(16);
    }
    data_file_size = SIZEOF(.data);
    image_size = 32 + code_size + data_file_size;

    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    __heap_start = __bss_end;
    __heap_end = SEGMENT_SIZE - STACK_SIZE;

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors) }

    ASSERT(code_size <= SEGMENT_SIZE, "the code outgrows its 64 KiB segment (small model)")
    ASSERT(__heap_end - __heap_start >= HEAP_MINIMUM,
           "the data, the heap and the stack outgrow their 64 KiB segment (small model)")
}

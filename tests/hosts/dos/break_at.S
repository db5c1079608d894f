/* BREAKAT <R|W><count><C|B>: stays resident and breaks into the program run after it at a
 * set point, as a key typed then would. It counts the program's INT 21h calls: R the
 * reads of standard input (AH=3Fh, handle 0), W the writes to a file (AH=40h, a handle
 * above 4). At the count-th one, before the call goes on, it types C: a Ctrl-C (03h, scan
 * 2Eh) into the BIOS keyboard buffer; or B: a Ctrl-Break as the BIOS keyboard handler
 * makes one (the buffer emptied, the break flag set, INT 1Bh, then the empty word 0000h
 * in the buffer). Once only. A .COM program: CS = DS = ES = SS = the PSP. */
        .code16
        .text
        .globl _start
_start:
        jmp     install

old21:  .word   0, 0
service: .byte  0x3F
action: .byte   'C'
count:  .word   1
fired:  .byte   0

/* The BIOS keyboard buffer, in the BIOS data area: head, tail, and its bounds. */
        .set    kb_head, 0x1A
        .set    kb_tail, 0x1C
        .set    kb_start, 0x80
        .set    kb_end, 0x82

int21:
        pushf
        cmpb    $0, %cs:fired
        jne     chain
        cmpb    %cs:service, %ah
        jne     chain
        cmpb    $0x3F, %ah
        jne     a_write
        cmpw    $0, %bx
        jne     chain
        jmp     counted
a_write:
        cmpw    $4, %bx
        jbe     chain
counted:
        decw    %cs:count
        jnz     chain
        movb    $1, %cs:fired
        pushw   %ds
        pushw   %ax
        pushw   %bx
        movw    $0x40, %ax
        movw    %ax, %ds
        cli
        cmpb    $'B', %cs:action
        jne     stuff_c
        /* Ctrl-Break: the buffer emptied, the BIOS break flag, INT 1Bh, then 0000h. */
        movw    kb_head, %bx
        movw    %bx, kb_tail
        orb     $0x80, 0x71
        int     $0x1B
        cli
        xorw    %ax, %ax
        jmp     stuff
stuff_c:
        movw    $0x2E03, %ax
stuff:
        movw    kb_tail, %bx
        movw    %ax, (%bx)
        addw    $2, %bx
        cmpw    kb_end, %bx
        jb      1f
        movw    kb_start, %bx
1:      movw    %bx, kb_tail
        sti
        popw    %bx
        popw    %ax
        popw    %ds
chain:
        popf
        ljmp    *%cs:old21

resident_end:

install:
        /* The command tail: a letter, a decimal count, a letter. */
        movw    $0x81, %si
        cld
skip:   lodsb
        cmpb    $' ', %al
        je      skip
        cmpb    $'W', %al
        jne     1f
        movb    $0x40, service
1:      xorw    %cx, %cx
digits: lodsb
        cmpb    $'0', %al
        jb      2f
        cmpb    $'9', %al
        ja      2f
        subb    $'0', %al
        xorb    %ah, %ah
        movw    %ax, %bx
        movw    %cx, %ax
        movw    $10, %dx
        mulw    %dx
        addw    %bx, %ax
        movw    %ax, %cx
        jmp     digits
2:      movw    %cx, count
        movb    %al, action
        /* Hook INT 21h and stay resident up to resident_end. */
        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, old21
        movw    %es, old21+2
        movw    $0x2521, %ax
        movw    $int21, %dx
        int     $0x21
        movw    $(resident_end - _start + 0x100 + 15), %dx
        shrw    $4, %dx
        movw    $0x3100, %ax
        int     $0x21

/* VIDMODE <mode> | VIDMODE L: sets the video mode given in decimal through the video BIOS
 * (INT 10h AH=00h); L sets mode 3 with the 8x8 font (AX=1112h), 80x50 on a VGA. A .COM
 * program: CS = DS = ES = SS = the PSP. */
        .code16
        .text
        .globl _start
_start:
        movw    $0x81, %si
        cld
skip:   lodsb
        cmpb    $' ', %al
        je      skip
        cmpb    $'L', %al
        je      fifty_rows
        xorw    %cx, %cx
digits: cmpb    $'0', %al
        jb      set
        cmpb    $'9', %al
        ja      set
        subb    $'0', %al
        xorb    %ah, %ah
        movw    %ax, %bx
        movw    %cx, %ax
        movw    $10, %dx
        mulw    %dx
        addw    %bx, %ax
        movw    %ax, %cx
        lodsb
        jmp     digits
set:    movb    %cl, %al
        xorb    %ah, %ah
        int     $0x10
        jmp     done
fifty_rows:
        movw    $0x0003, %ax
        int     $0x10
        movw    $0x1112, %ax
        xorb    %bl, %bl
        int     $0x10
done:   movw    $0x4C00, %ax
        int     $0x21

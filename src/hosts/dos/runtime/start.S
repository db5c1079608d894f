/* The start of the DOS program and the few pieces of it that must be assembly: the CPU
 * check, the start-up of a small-model .EXE (code in one segment, data and stack in
 * another: DS = SS = ES), the interrupt handlers the host hooks, and the jump that brings
 * an end of the run back to where it is caught.
 *
 * The MZ header (see relevel.ld) starts the program at _start with SS:SP on the top of
 * the data segment and DS = ES = the PSP. */

        .section .start, "ax"
        .code16

        .globl _start
_start:
        /* The CPU check runs first and uses nothing an 8086 or a 286 lacks. On an 8086
         * bits 12-15 of FLAGS always read as 1; on a 286 in real mode they always read
         * as 0; a 386 keeps what is written to bits 12-14. */
        mov     %ss, %ax
        mov     %ax, %ds                /* the data segment, for the message */
        pushf                           /* FLAGS as DOS gave them, put back after it */
        pushf
        pop     %ax
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      .Lnot_386
        mov     $0x7000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        test    $0x7000, %ax
        jz      .Lnot_386
        popf                            /* interrupts enabled again, NT and IOPL clear */
        jmp     dos_start_386
.Lnot_386:
        popf
        mov     $cpu_message, %dx
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4C01, %ax
        int     $0x21

        /* From here on a 386: the build checks that nothing above needs more than an
         * 8086 (scripts/dos.mk). */
        .globl dos_start_386
dos_start_386:
        .code16gcc
        /* 32-bit registers from here on: their upper halves start clear. */
        movw    %es, %bx                /* the PSP */
        movw    %ss, %ax
        movw    %ax, %es
        movw    %ax, %cs:dos_data_segment
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        /* The BSS, cleared. */
        cld
        movl    $__bss_start, %edi
        movl    $__bss_end, %ecx
        subl    %edi, %ecx
        xorb    %al, %al
        rep stosb
        movw    %bx, dos_psp_segment
        /* Give back the memory beyond the data segment (AH=4Ah on the PSP's block):
         * the program keeps the PSP, its code and its 64 KiB data segment. */
        movw    %ss, %ax
        subw    %bx, %ax
        addw    $0x1000, %ax
        movw    %ax, dos_kept_paragraphs
        pushw   %es
        movw    %bx, %es
        movw    %ax, %bx
        movb    $0x4A, %ah
        int     $0x21
        popw    %es
        jnc     .Lmemory_kept
        movw    $memory_message, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C08, %ax
        int     $0x21
.Lmemory_kept:
        /* Static constructors. */
        movl    $__init_array_start, %esi
.Lnext_constructor:
        cmpl    $__init_array_end, %esi
        jae     .Lconstructed
        call    *(%esi)
        addl    $4, %esi
        jmp     .Lnext_constructor
.Lconstructed:
        call    dos_main
        movb    $0x4C, %ah
        int     $0x21

        .text
        .code16gcc

/* The data segment, for the handlers that DOS or the BIOS enter with another DS. */
        .globl dos_data_segment
dos_data_segment:
        .word   0

        .section .text.dos_critical_stub, "ax"
/* INT 24h: notes the device error code (the low byte of DI) and answers with
 * dos_critical_answer (3, Fail). It runs on DOS's stack and calls nothing; the host
 * hands the code over once the service has returned. */
        .globl dos_critical_stub
dos_critical_stub:
        pushw   %ds
        movw    %cs:dos_data_segment, %ds
        movw    %di, dos_critical_code
        movb    $1, dos_critical_noted
        movb    dos_critical_answer, %al
        popw    %ds
        iretw

        .section .text.dos_break_stub, "ax"
/* INT 23h (DOS's Ctrl-C) and INT 1Bh (the BIOS's Ctrl-Break): the break is noted, to be
 * taken between records or at the next key; DOS and the BIOS go on as if nothing
 * happened. */
        .globl dos_break_stub
dos_break_stub:
        pushw   %ds
        movw    %cs:dos_data_segment, %ds
        movb    $1, dos_break_noted
        popw    %ds
        iretw

        .section .text.dos_divide_stub, "ax"
/* INT 0, the divide error: the run goes on in the error trap (dos_divide_error), never
 * back to the instruction that failed. */
        .globl dos_divide_stub
dos_divide_stub:
        movw    %cs:dos_data_segment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movzwl  %sp, %esp
        sti
        call    dos_divide_error

        .section .text.dos_save_point, "ax"
/* int dos_save_point(DosJumpPoint*): keeps the registers a call must keep and where it
 * returns to; gives 0. dos_jump_back(DosJumpPoint*, value) returns from that call once
 * more, giving value. */
        .globl dos_save_point
dos_save_point:
        movl    4(%esp), %eax
        movl    %ebx, 0(%eax)
        movl    %esi, 4(%eax)
        movl    %edi, 8(%eax)
        movl    %ebp, 12(%eax)
        leal    4(%esp), %ecx
        movl    %ecx, 16(%eax)
        movl    (%esp), %ecx
        movl    %ecx, 20(%eax)
        xorl    %eax, %eax
        ret

        .section .text.dos_jump_back, "ax"
        .globl dos_jump_back
dos_jump_back:
        movl    4(%esp), %edx
        movl    8(%esp), %eax
        movl    0(%edx), %ebx
        movl    4(%edx), %esi
        movl    8(%edx), %edi
        movl    12(%edx), %ebp
        movl    16(%edx), %esp
        pushl   20(%edx)
        ret

        .section .rodata
cpu_message:
        .ascii  "RELEVEL needs a 386 or later processor.\r\n$"
memory_message:
        .ascii  "RELEVEL: not enough memory.\r\n$"

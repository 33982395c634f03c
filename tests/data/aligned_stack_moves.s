# What tests/check-stack-moves must catch: aligned 32-byte moves to and from
# the stack (rsp- and rbp-relative), beside aligned moves it must let pass
# (to memory off the stack, and of 16 bytes). Assembled as it is, the check
# finds the two stack moves; assembled with -muse-unaligned-vector-move, none.
	.text
	.globl	spill
spill:
	pushq	%rbp
	movq	%rsp, %rbp
	subq	$96, %rsp
	vmovapd	%ymm0, 32(%rsp)
	vmovdqa	-64(%rbp), %ymm1
	vmovaps	%ymm2, (%rdi)
	vmovapd	%xmm3, 16(%rsp)
	addq	$96, %rsp
	popq	%rbp
	ret

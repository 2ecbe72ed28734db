# The whole program of every fixture: the reader only looks at headers and resources.
	.text
	.globl	_start
_start:
	ret

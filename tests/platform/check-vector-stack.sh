#!/usr/bin/env bash
# 64-bit Windows keeps the stack aligned to 16 bytes only, and mingw-w64's GCC does not realign it for
# 32- and 64-byte vector registers: an aligned move of an AVX or AVX-512 register to or from the stack
# (a spilled __m256 or __m512) faults at random. The module must hold none.
#
# Usage: check-vector-stack.sh OBJDUMP MODULE
set -euo pipefail

found=$("$1" -d --no-show-raw-insn "$2" |
    grep -E 'vmov(aps|apd|dqa|dqa32|dqa64)[[:space:]]+([^,]*%[yz]mm[0-9]+,[^,]*\(%r[sb]p[,)]|[^,]*\(%r[sb]p[,)][^,]*,%[yz]mm[0-9]+)' || true)
if [ -n "$found" ]; then
    echo "aligned 32/64-byte vector moves on the stack:" >&2
    head -20 <<<"$found" >&2
    exit 1
fi

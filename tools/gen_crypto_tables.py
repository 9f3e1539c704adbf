#!/usr/bin/env python3
# Writes src/foundation/ge_crypto_tables.h: the initial subkeys and S-boxes of the block cipher, which are
# the fractional hexadecimal digits of pi. Run from the project folder; the output is committed.
import sys

# pi = 16 atan(1/5) - 4 atan(1/239) in fixed point, with guard bits beyond the 1042 words needed.
N = 1042*8 + 16  # hexadecimal digits
bits = N*4 + 64
one = 1 << bits


def arctan_inv(x):
    total = 0; term = one // x; x2 = x*x; k = 1; sign = 1
    while term:
        total += sign * (term // k)
        term //= x2; k += 2; sign = -sign
    return total


pi = 4*(4*arctan_inv(5) - arctan_inv(239))
frac = pi - (3 << bits)
words = []
for i in range(1042):
    frac <<= 32
    w = frac >> bits
    frac &= one - 1
    words.append(w)
out = []
out.append("// The initial subkeys and S-boxes of the cipher: the fractional hexadecimal digits of pi, in order,")
out.append("// 18 subkey words followed by the four S-boxes of 256 words each.")
out.append("// Written by tools/gen_crypto_tables.py, which computes pi by Machin's formula; do not edit by hand.")
out.append("#pragma once\n\n#include \"foundation/ge_types.h\"\n")
def emit(name, ws):
    out.append("inline constexpr uint32 %s[%d] = {" % (name, len(ws)))
    for i in range(0, len(ws), 6):
        out.append("  " + ", ".join("0x%08X" % w for w in ws[i:i+6]) + ",")
    out.append("};\n")
emit("BLOCKCIPHER_INITIAL_P", words[:18])
out.append("inline constexpr uint32 BLOCKCIPHER_INITIAL_S[4][256] = {")
for b in range(4):
    ws = words[18+256*b:18+256*(b+1)]
    out.append("  {")
    for i in range(0, 256, 6):
        out.append("    " + ", ".join("0x%08X" % w for w in ws[i:i+6]) + ",")
    out.append("  },")
out.append("};")
open(sys.argv[1] if len(sys.argv) > 1 else "src/foundation/ge_crypto_tables.h", "w").write("\n".join(out) + "\n")

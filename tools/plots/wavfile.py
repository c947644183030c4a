"""WAV files as the plots and the format tests write and read them, with the standard library only.

write_wav writes 32-bit float samples; read_wav reads 32- or 64-bit float or 16-bit PCM (plain or
extensible). The samples are interleaved, as a sequence of floats (an array that NumPy takes as it is).
"""

import array
import struct
import sys


def write_wav(path, samples, rate, channels=1):
    """Writes the interleaved samples as 32-bit float."""
    data = array.array("f", samples)
    if sys.byteorder != "little":
        data.byteswap()
    body = data.tobytes()
    fmt = struct.pack("<HHIIHHH", 3, channels, rate, rate * channels * 4, channels * 4, 32, 0)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(body)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(body)) + body)


def read_wav(path):
    """(samples, channels, rate, encoding): the interleaved samples (16-bit PCM scaled to -1..1) and
    "float32", "float64" or "pcm16"."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise ValueError(path + " is not a WAV file")
    at, fmt, data = 12, None, None
    while at + 8 <= len(raw):
        chunk, size = raw[at:at + 4], struct.unpack("<I", raw[at + 4:at + 8])[0]
        body = raw[at + 8:at + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            data = body
        at += 8 + size + (size & 1)
    if fmt is None or data is None:
        raise ValueError(path + " has no fmt or data chunk")
    code, channels, rate, bits = fmt[0], fmt[1], fmt[2], fmt[5]
    if code == 0xFFFE:
        code = 3 if bits in (32, 64) else 1
    if code == 3 and bits in (32, 64):
        samples = array.array("f" if bits == 32 else "d")
        encoding = "float32" if bits == 32 else "float64"
    elif code == 1 and bits == 16:
        samples = array.array("h")
        encoding = "pcm16"
    else:
        raise ValueError("%s: format %d with %d bits is not read here" % (path, code, bits))
    samples.frombytes(data[:len(data) // samples.itemsize * samples.itemsize])
    if sys.byteorder != "little":
        samples.byteswap()
    if encoding == "pcm16":
        samples = array.array("d", (s / 32768.0 for s in samples))
    return samples, channels, rate, encoding


def read_first_channel(path):
    """The first channel's samples of a WAV file."""
    samples, channels, _, _ = read_wav(path)
    return samples[::channels]

"""Writes a file's bytes as a C++ array and the function that hands them out, for the browser build.

    embed_array.py SYMBOL INPUT OUTPUT
"""
import sys

symbol, source, output = sys.argv[1:4]
data = open(source, "rb").read()
rows = ",\n".join(",".join(str(b) for b in data[i:i + 32]) for i in range(0, len(data), 32))
with open(output, "w") as out:
    out.write(f"""// generated: the bytes of {source}
#include <cstdint>
#include <span>
alignas(16) static const std::uint8_t kBytes[{len(data) + 1}] = {{
{rows}{"," if data else ""}0}};
std::span<const std::uint8_t> {symbol}() {{ return {{kBytes, {len(data)}}}; }}
""")

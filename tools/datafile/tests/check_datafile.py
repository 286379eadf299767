#!/usr/bin/env python3
"""Independent check of a data file written by the tests' sample game.

Reads the file with the struct module only and verifies the container, the
string table, the header, object 0's event lists, room 0's instances and the
extension package.
Prints what differs and exits 1, or exits 0 when everything matches.
"""
import struct
import sys

ORDER = ["GEN8", "OPTN", "EXTN", "SOND", "AGRP", "SPRT", "BGND", "PATH", "SCPT", "SHDR", "FONT",
         "TMLN", "OBJT", "ROOM", "DAFL", "TPAG", "CODE", "VARI", "FUNC", "STRG", "TXTR", "AUDO"]

problems = []


def check(cond, what):
    if not cond:
        problems.append(what)


def main(path):
    data = open(path, "rb").read()

    def u32(at):
        return struct.unpack_from("<I", data, at)[0]

    def i32(at):
        return struct.unpack_from("<i", data, at)[0]

    def f32(at):
        return struct.unpack_from("<f", data, at)[0]

    def text(ref):
        n = u32(ref - 4)
        check(data[ref + n] == 0, "text at %d not terminated" % ref)
        return data[ref:ref + n].decode("utf-8")

    def lst(at):
        return [u32(at + 4 + 4 * i) for i in range(u32(at))]

    check(data[:4] == b"FORM", "magic")
    check(u32(4) == len(data) - 8, "FORM length %d for size %d" % (u32(4), len(data)))
    chunks = {}
    tags = []
    at = 8
    while at + 8 <= len(data):
        tag = data[at:at + 4].decode("ascii")
        length = u32(at + 4)
        tags.append(tag)
        chunks[tag] = (at + 8, length)
        at += 8 + length
    check(at == len(data), "chunks end at %d, file at %d" % (at, len(data)))
    check(tags == ORDER, "chunk order %s" % tags)

    strg, strg_len = chunks["STRG"]
    for entry in lst(strg):
        check(strg <= entry < strg + strg_len, "STRG entry %d outside the chunk" % entry)
        text(entry + 4)

    gen8 = chunks["GEN8"][0]
    check(text(u32(gen8 + 4)) == "Sample", "game name")
    check(data[gen8 + 1] == 15, "format version")
    check(i32(gen8 + 60) == 320 and i32(gen8 + 64) == 240, "window size")
    check(lst(gen8 + 128) == [0], "room order")

    obj = lst(chunks["OBJT"][0])[0]
    check(text(u32(obj)) == "oPlayer", "object name")
    table = obj + 80
    check(u32(table) == 12, "event table count")
    code_names = [text(u32(rec)) for rec in lst(chunks["CODE"][0])]
    step = lst(u32(table + 4 + 4 * 3))
    check(len(step) == 1 and u32(step[0]) == 0, "one step event, subtype 0")
    action = lst(step[0] + 4)[0]
    check(code_names[i32(action + 32)] == "ksc_Object_oPlayer_Step_0", "step event code")
    alarm = lst(u32(table + 4 + 4 * 2))
    check([u32(e) for e in alarm] == [4], "alarm 4")

    room = lst(chunks["ROOM"][0])[0]
    check(text(u32(room)) == "rmFirst", "room name")
    inst = lst(u32(room + 48))
    check(len(inst) == 2, "two instances")
    got = [struct.unpack_from("<iiiii", data, r) + (f32(r + 32),) for r in inst]
    check(got == [(16, 32, 0, 100001, -1, 0.0), (48, 64, 0, 100002, 7, 45.0)], "instances %s" % got)

    extn = lst(chunks["EXTN"][0])
    check(len(extn) == 2 and extn[0] == 0, "extension package slots %s" % extn)
    package = extn[1]
    check([text(u32(package)), u32(package + 4), text(u32(package + 8))] == ["pkSample", 0, "third"],
          "package texts")
    files = lst(package + 12)
    check(len(files) == 1, "one extension file")
    f = files[0]
    check([text(u32(f)), u32(f + 4), text(u32(f + 8)), i32(f + 12)] == ["libsample.so", 0, "sample_init", 1],
          "extension file")
    functions = lst(f + 16)
    check(len(functions) == 2 and functions[1] == 0, "function slots %s" % functions)
    fn = functions[0]
    got = [text(u32(fn)), i32(fn + 4), i32(fn + 8), i32(fn + 12), text(u32(fn + 16)), lst(fn + 20)]
    check(got == ["sample_add", 3, 11, 1, "ext_add", [1, 2]], "extension function %s" % got)

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

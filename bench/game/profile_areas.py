#!/usr/bin/env python3
"""Where kilnrun's main thread goes, by area, from `perf script -F pid,tid,time,ip,sym,dso` of a
`perf record --call-graph dwarf` run (on stdin).

Only the main thread's samples inside the main loop's frames (Run_Frame) count: start-up, the
room's creation and llvmpipe's own threads do not. Each sample goes to the area of the innermost
function of its call stack that names one (a built-in function called by the interpreter is
the built-in's; the interpreter's own loop is interpretation; a helper such as malloc belongs
to whoever called it). Prints each area's samples, its share, its milliseconds a frame (the
main thread's time, not the frame's: the main thread also waits for llvmpipe's threads) and
the functions that take most of it.

  profile_areas.py FRAMES [HZ] < script.txt
FRAMES: the frames the run played; HZ: perf's sampling frequency (default 999).
"""
import collections
import re
import sys

# (area, pattern of a function name), tried in order on each frame from the innermost out.
AREAS = [
    ("room_width/room_height reads", r"G_Room|Room_CurrentFields|RoomFields_"),
    ("collision queries and the grid", r"InstanceGrid_|F_PlaceMeeting|Command_PlaceMeeting|Command_InstancePlace|"
     r"Command_ListCandidates|HandleCollision|F_Collision|Command_Collision"),
    ("drawing", r"DrawRoom|DrawTheRoom|GraphicsFlush|GR_|Graphics_|GLDevice|End_Frame|StartFrame|EndFrame|"
     r"Sprite_Draw|TPE_Draw|roomdraw|CFont|Surface_"),
    ("instance creation", r"F_InstanceCreate|Command_CreateInstance|AddInstance|LinkByDepth|CInstance::CInstance|"
     r"InstanceList_InsertByDepth|MakeIndex"),
    ("instance deletion", r"Room_DeleteDestroyedInstances|F_InstanceDestroy|Command_Destroy|DeleteInstance"),
    ("depth re-sort", r"InstanceList_ReSort|UpdateActiveLists|SortByKey"),
    ("alarms", r"HandleAlarm"),
    ("motion", r"HandleInstanceMovement"),
    ("built-in variables", r"::[GS]_[A-Z]\w*(<|$)|^[GS]_[A-Z]\w*(<|$)|CInstance::(Set|Update|Get)|"
     r"MarkBoundingBoxDirty"),
    ("other built-in functions", r"(^|::)F_[A-Z]"),
    ("event dispatch", r"PerformEvent|PerformInstanceEvent|ForEachListed|PerformListed|Code_ExecuteOrReport|"
     r"::Execute$|RunBytecode|HandleStep"),
    ("script interpretation", r"VM_|Code_|Variable_|DynValue"),
    ("window and input", r"Window_|OSWindow|ProcessMessages|Hooks_Input|Input_"),
    ("the step's own walks (animation)", r"^DoAStep$|UpdateStep|InstanceList_ForEachMember"),
]
DRAWING_LIBRARIES = re.compile(r"swrast|gallium|llvmpipe|libGL|libglapi|libLLVM|libX11|libxcb")
COMPILED = [(area, re.compile(pattern)) for area, pattern in AREAS]
OTHER = "other (kernel, allocator, frame start)"


def samples(lines):
    """Yields (pid, tid, [(function, library), ...] innermost first)."""
    head, stack = None, []
    for line in lines:
        if not line.strip():
            if head:
                yield head[0], head[1], stack
            head, stack = None, []
        elif not line[0].isspace() or re.match(r"^\s*\d+/\d+\s", line):
            ids = line.split()[0].split("/")
            head, stack = (ids[0], ids[1]), []
        else:
            text = line.strip().split(" ", 1)
            if len(text) < 2:
                continue
            symbol = text[1]
            library = ""
            if symbol.endswith(")") and " (" in symbol:
                symbol, library = symbol[:symbol.rfind(" (")], symbol[symbol.rfind(" (") + 2:-1]
            stack.append((symbol, library))
    if head:
        yield head[0], head[1], stack


def short(symbol):
    """The function's name without the unity build's anonymous namespaces, and cut short."""
    symbol = re.sub(r"\(anonymous namespace\)::(unity_[0-9a-f]+::)?", "", symbol)
    return symbol[:60]


def area_of(stack):
    for symbol, library in stack:
        for area, pattern in COMPILED:
            if pattern.search(symbol):
                return area, symbol
        if DRAWING_LIBRARIES.search(library):
            return "drawing", stack[0][0]
    return OTHER, stack[0][0] if stack else "?"


def main():
    frames = int(sys.argv[1])
    hz = float(sys.argv[2]) if len(sys.argv) > 2 else 999.0
    by_area = collections.Counter()
    leaves = collections.defaultdict(collections.Counter)
    total = 0
    for pid, tid, stack in samples(sys.stdin):
        if pid != tid or not any(symbol == "Run_Frame" for symbol, _ in stack):
            continue
        total += 1
        area, _ = area_of(stack)
        by_area[area] += 1
        leaves[area][short(stack[0][0])] += 1
    if total == 0:
        sys.exit("no samples of the main thread in Run_Frame")
    per_frame = 1000.0 / hz / frames
    print(f"main thread in the frames: {total} samples, {total * per_frame:.1f} ms a frame over {frames} frames")
    print(f"| area | samples | share | ms a frame | largest functions (own samples) |")
    print(f"| --- | --- | --- | --- | --- |")
    for area, count in by_area.most_common():
        top = ", ".join(f"{name} {n}" for name, n in leaves[area].most_common(4))
        print(f"| {area} | {count} | {100.0 * count / total:.1f} % | {count * per_frame:.2f} | {top} |")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# The many-peers load of reliable UDP (bench/net/EchoLoad.cpp): the echo game played by kilnrun
# -headless on one core and the peers of echo_load on another, for each kilnrun named, runs
# alternated. For each run: how many distinct datagrams had reached the game as data events 10 s
# after the peers stopped (from the game's status line, logged every 6 steps), how many arrived
# twice, its longest frame and its frames over 100 ms, and the peers' own counts.
#
#   bench/net/echo_load.py [--peers 200] [--rate 100] [--seconds 30] [--runs 1]
#                          [--game-core 4] [--peer-core 5] NAME=KILNRUN ...
# KW_ECHO_LOAD: the echo_load program (default build-test/bench/net/echo_load).
import argparse, os, shutil, socket, subprocess, sys, tempfile, time

root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
tool = os.environ.get("KW_ECHO_LOAD", os.path.join(root, "build-test", "bench", "net", "echo_load"))
ap = argparse.ArgumentParser()
ap.add_argument("--peers", type=int, default=200)
ap.add_argument("--rate", type=int, default=100)
ap.add_argument("--seconds", type=float, default=30)
ap.add_argument("--runs", type=int, default=1)
ap.add_argument("--game-core", default="4")
ap.add_argument("--peer-core", default="5")
ap.add_argument("runners", nargs="+")
args = ap.parse_args()
work = tempfile.mkdtemp(prefix="kw_echo_load_")
game = os.path.join(work, "echo.win")
subprocess.run([tool, "--write-game", game], check=True)


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def status(folder):
    path = os.path.join(folder, "game.log")
    lines = [l for l in open(path, errors="replace").read().splitlines() if l.startswith("@ status ")] \
        if os.path.exists(path) else []
    return lines[-1].split()[2:] if lines else None


def play(kilnrun):
    folder = os.path.join(work, "run")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    port = free_port()
    env = dict(os.environ, KW_GAME_PORT=str(port), XDG_DATA_HOME=folder + "/data", XDG_CONFIG_HOME=folder + "/config",
               ALSOFT_DRIVERS="null")
    log = folder + "/game.log"
    runner = subprocess.Popen(["taskset", "-c", args.game_core, kilnrun, "-headless", "-game", game, "-output", log,
                               "-debugoutput", log], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    while status(folder) is None:  # the game's socket is open once it has stepped
        if runner.poll() is not None:
            sys.exit("%s ended before its first status:\n%s" % (kilnrun, open(log).read()[-2000:]))
        time.sleep(0.05)
    peers = subprocess.Popen(["taskset", "-c", args.peer_core, tool, "--peers", str(args.peers), str(args.rate),
                              str(args.seconds), str(port)], stdout=subprocess.PIPE, text=True)
    line = peers.stdout.readline()
    if not line.startswith("stopped"):
        sys.exit("the peers did not stop: " + line)
    stopped = time.monotonic()
    time.sleep(max(0.0, stopped + 10.0 - time.monotonic()))
    at10 = status(folder)
    counts = peers.stdout.read().split()
    peers.wait()
    final = status(folder)
    runner.terminate()
    runner.wait(120)
    lines = open(log, errors="replace").read().splitlines()
    peer = dict(zip(counts[0::2], counts[1::2]))
    peer["already_received_lines"] = sum(1 for l in lines if l.startswith("Already received"))
    return at10, final, peer


expected = args.peers * int(args.rate * args.seconds)
print("%d peers x %d a second for %g s: %d datagrams" % (args.peers, args.rate, args.seconds, expected))
for run in range(args.runs):
    for named in args.runners:
        name, _, kilnrun = named.partition("=")
        at10, final, peer = play(kilnrun)
        print("%-10s run %d: at +10 s distinct %s repeated %s longest_ms %s over100 %s | at +12 s: %s | peers: %s" %
              (name, run + 1, at10[0], at10[1], at10[2], at10[3], " ".join(final),
               " ".join("%s %s" % kv for kv in peer.items())))
        sys.stdout.flush()
shutil.rmtree(work, ignore_errors=True)

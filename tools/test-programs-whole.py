#!/usr/bin/env python3
"""Runs every test program whole, in one process (ctest runs each suite in a process of its
own): once in the default order and once shuffled per seed. A test that passes in its suite but
fails here depends on what ran before it in the same process.

    tools/test-programs-whole.py [--build build-test] [--seeds 1,12345,777] [-j 4] [REGEX]

REGEX picks the programs by name. Each run's output goes to <build>/whole-runs/; the failing
tests are listed at the end. Without a DISPLAY an Xvfb of its own is started.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HANG_SECONDS = 60 * 60  # one program run whole; only stops a hang


def programs(build):
    """The GoogleTest programs ctest knows: {path: (environment, working directory)}."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True, capture_output=True, text=True)
    found = {}
    for test in json.loads(listing.stdout).get("tests", []):
        command = test.get("command") or []
        if not command or not any(a.startswith("--gtest_filter=") for a in command):
            continue
        environment, directory = {}, os.path.dirname(command[0])
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                environment = dict(entry.split("=", 1) for entry in prop["value"])
            elif prop["name"] == "WORKING_DIRECTORY":
                directory = prop["value"]
        found.setdefault(command[0], (environment, directory))
    return found


def start_display():
    """An Xvfb of our own on a free display number; (process, name)."""
    for n in range(121, 160):
        if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
            continue
        server = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        give_up = time.monotonic() + 300
        while not os.path.exists("/tmp/.X11-unix/X%d" % n) and time.monotonic() < give_up:
            if server.poll() is not None:
                break
            time.sleep(0.1)
        if server.poll() is None:
            return server, ":%d" % n
    return None, None


def run(path, environment, directory, order, seed, logs):
    name = os.path.basename(path)
    arguments = [path]
    if order == "shuffled":
        arguments += ["--gtest_shuffle", "--gtest_random_seed=%d" % seed]
    log = os.path.join(logs, "%s-%s.log" % (name, order if order == "default" else "seed%d" % seed))
    env = dict(os.environ)
    env.update(environment)
    started = time.monotonic()
    with open(log, "w") as out:
        try:
            code = subprocess.run(arguments, cwd=directory, env=env, stdout=out, stderr=subprocess.STDOUT,
                                  timeout=HANG_SECONDS).returncode
        except subprocess.TimeoutExpired:
            code = "hung"
    with open(log, errors="replace") as text:
        failed = sorted(set(re.findall(r"^\[  FAILED  \] (\S+\.\S+?)(?:,| \(|$)", text.read(), re.M)))
    return name, order, seed, code, failed, time.monotonic() - started, log


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build-test"))
    parser.add_argument("--seeds", default="1,12345,777")
    parser.add_argument("-j", "--jobs", type=int, default=int(os.environ.get("KW_JOBS", os.cpu_count() or 2)))
    parser.add_argument("pattern", nargs="?", default="")
    args = parser.parse_args()
    seeds = [int(s) for s in args.seeds.split(",") if s]
    found = {p: v for p, v in programs(args.build).items() if re.search(args.pattern, os.path.basename(p))}
    logs = os.path.join(args.build, "whole-runs")
    os.makedirs(logs, exist_ok=True)

    server = None
    if not os.environ.get("DISPLAY"):
        server, name = start_display()
        if name:
            os.environ["DISPLAY"] = name
    try:
        jobs = [(p, env, d, "default", 0) for p, (env, d) in sorted(found.items())]
        jobs += [(p, env, d, "shuffled", s) for p, (env, d) in sorted(found.items()) for s in seeds]
        results = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            for result in pool.map(lambda job: run(*job, logs), jobs):
                name, order, seed, code, failed, seconds, log = result
                label = order if order == "default" else "seed %d" % seed
                verdict = "passed" if code == 0 else "FAILED (exit %s)" % code
                print("%-40s %-11s %7.1f s  %s" % (name, label, seconds, verdict), flush=True)
                for test in failed:
                    print("    %s" % test)
                if code != 0:
                    print("    log: %s" % log)
                results.append(result)
    finally:
        if server is not None:
            server.terminate()
            server.wait()
    bad = sum(1 for r in results if r[3] != 0)
    print("whole-program runs: %d passed, %d failed" % (len(results) - bad, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

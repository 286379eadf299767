#!/usr/bin/env python3
"""Reads GoogleTest's JSON reports that the test processes of a ctest run left in a folder
(one per ctest test: a suite of one program, in one mode) and prints how many tests ran and
failed, and the slowest single tests.

    test_report.py RESULTS_DIR [COUNT]
"""
import glob
import json
import os
import sys


def main():
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    times = []
    ran = failed = 0
    reports = sorted(glob.glob(os.path.join(folder, "*.json")))
    for path in reports:
        entry = os.path.basename(path)[:-len(".json")]
        try:
            with open(path, encoding="utf-8") as f:
                report = json.load(f)
        except (OSError, ValueError) as e:
            print(f"unreadable test report {path}: {e}")
            continue
        for suite in report.get("testsuites", []):
            # The report is named for its ctest test: [mode.]program.suite, "/" written "_".
            name = suite.get("name", "")
            program = entry[:-len(name)] if entry.endswith(name.replace("/", "_")) else entry + "."
            for test in suite.get("testsuite", []):
                if test.get("result") == "SKIPPED" or test.get("status") == "NOTRUN":
                    continue
                ran += 1
                if test.get("failures"):
                    failed += 1
                seconds = float(str(test.get("time", "0s")).rstrip("s") or 0)
                times.append((seconds, f"{program}{name}.{test['name']}"))
    if not ran:
        return
    print(f"{ran} tests ran in {len(reports)} test processes, {failed} failed.")
    print(f"The {count} slowest tests (seconds):")
    for seconds, name in sorted(times, reverse=True)[:count]:
        print(f"{seconds:9.2f}  {name}")


if __name__ == "__main__":
    main()

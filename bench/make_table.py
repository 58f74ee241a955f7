#!/usr/bin/env python3
"""Turns the JSON lines of a benchmark run into the table of docs/PERFORMANCE.md.

    make_table.py --figures FILE --out FILE [--build TEXT] [--notes FILE] [--strict]

The table file holds the machine (CPU model, cores, memory, kernel), the
date, one row per figure and then the notes file, if given. A line that is
no figure record is shown as an unreadable row. With --strict the exit
status is 1 when a figure has no value (a benchmark that failed or wrote an
empty figure); rows of programs that were not built or not run do not count.
"""
import argparse
import datetime
import json
import math
import os
import platform
import sys

FIELDS = ("benchmark", "figure", "value", "unit", "reference", "reference_what", "ratio", "target", "met")
NOT_MEASURED = ("not built", "not run")


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo", encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    memory = "unknown"
    try:
        with open("/proc/meminfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("MemTotal:"):
                    memory = "%.1f GiB" % (int(line.split()[1]) / 1024 / 1024)
                    break
    except (OSError, ValueError, IndexError):
        pass
    try:
        load = "%.1f" % os.getloadavg()[0]
    except OSError:
        load = "unknown"
    return model, os.cpu_count() or 0, memory, platform.release(), load


def number(value):
    if value is None:
        return ""
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        return str(value)
    magnitude = abs(value)
    if magnitude >= 100 or value == int(value):
        return "%.0f" % value
    if magnitude >= 10:
        return "%.1f" % value
    if magnitude >= 1:
        return "%.2f" % value
    return "%.3g" % value


def cell(text):
    text = "" if text is None else str(text)
    return text.replace("|", "\\|").replace("\n", " ")


def read_figures(path):
    rows = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            try:
                record = json.loads(line)
                if not isinstance(record, dict) or "benchmark" not in record or "figure" not in record:
                    raise ValueError("not a figure record")
            except ValueError as error:
                record = {"benchmark": "?", "figure": "unreadable line %d: %s" % (n, error), "value": None}
            rows.append({key: record.get(key) for key in FIELDS})
    return rows


def met_text(met):
    if met is True:
        return "yes"
    if met is False:
        return "**no**"
    return ""


def write_table(rows, out, build, notes):
    model, cores, memory, kernel, load = machine()
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    lines = [
        "# Performance",
        "",
        "Written by `bench/run.sh` (do not edit by hand; the notes below the table",
        "come from bench/NOTES.md).",
        "",
        "- Machine: %s, %d cores, %s memory, Linux %s" % (model, cores, memory, kernel),
        "- Date: %s; load average at the end of the run: %s" % (now, load),
        "- Build: %s" % build,
        "",
        "| benchmark | figure | value | unit | reference | ratio | target | met |",
        "| --- | --- | --- | --- | --- | --- | --- | --- |",
    ]
    for r in rows:
        reference = number(r["reference"])
        if r["reference_what"]:
            reference = (reference + " (" + r["reference_what"] + ")").strip()
        lines.append("| " + " | ".join(cell(c) for c in (
            r["benchmark"], r["figure"], number(r["value"]), r["unit"], reference, number(r["ratio"]),
            r["target"], met_text(r["met"]))) + " |")
    text = "\n".join(lines) + "\n"
    if notes:
        with open(notes, encoding="utf-8") as f:
            text += "\n" + f.read()
    # Written beside and renamed over: a reader never sees half a table.
    folder = os.path.dirname(os.path.abspath(out))
    os.makedirs(folder, exist_ok=True)
    partial = out + ".writing"
    with open(partial, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(partial, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--figures", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--build", default="unknown")
    parser.add_argument("--notes")
    parser.add_argument("--strict", action="store_true")
    args = parser.parse_args()
    try:
        rows = read_figures(args.figures)
        write_table(rows, args.out, args.build, args.notes)
    except OSError as error:
        print("make_table.py: %s" % error, file=sys.stderr)
        return 2
    print("wrote %s (%d figures)" % (args.out, len(rows)))
    empty = [r for r in rows
             if not isinstance(r["value"], (int, float)) and not str(r["figure"]).startswith(NOT_MEASURED)]
    for r in empty:
        print("no value: %s: %s" % (r["benchmark"], r["figure"]), file=sys.stderr)
    return 1 if args.strict and empty else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Whole-song conversion beside a plain SMF read and write, in one run.

For every song of the corpus's "songs" folder, then every band song (the
General MIDI files of the build's VEXA_BAND_SONGS folder), this times, one
song after the other so that both see the same machine load:

  - mido (Debian's python3-mido) reading the file's bytes and writing them
    back, both in memory (the median of repeated runs);
  - bench_convert's "Empty/<song>" (every channel with notes converted with
    ";Empty") and "Recommended/<song>" (the channels the program switches on,
    with their recommended scripts), "Band/Empty/<song>" and
    "Band/Recommended/<song>" for a band song.

It prints each song's times and ratios (conversion / mido) and the median
ratio over the corpus and over the band songs for both cases. Times are
processor times (the benchmark's CPU time, Python's process time), which a
busy machine inflates far less than the time on the clock.

A shared or virtual machine still has stretches in which every processor
time comes out slower, by up to half again, for seconds at a time; a song's
plain read and its conversion timed in two different stretches give a ratio
that says nothing about the program. So the songs are timed in rounds
(three by default): a round times, song after song, the plain read and
write and then the conversions, back to back, and each of a song's three
times kept is its fastest over the rounds. The rounds of one song lie a
whole pass over the songs apart, and a stretch that slows one of them is
left out on both sides.

    tools/mido_ratio.py [--bench build/test/tools/bench_convert]
                        [--corpus tests/corpus/songs] [--band <folder>]
                        [--min-time 0.5] [--rounds 3]

"--band none" leaves the band songs out.
"""
import argparse
import io
import json
import os
import statistics
import subprocess
import sys
import time

try:
    import mido
except ImportError:  # pragma: no cover - told to the user
    sys.exit("mido_ratio.py needs python3-mido (apt-get install python3-mido)")

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def mido_seconds(data, min_time):
    """Median time of one in-memory read and write of the bytes."""
    times = []
    spent = 0.0
    while spent < min_time or len(times) < 5:
        start = time.process_time()
        song = mido.MidiFile(file=io.BytesIO(data))
        out = io.BytesIO()
        song.save(file=out)
        took = time.process_time() - start
        times.append(took)
        spent += took
    return statistics.median(times)


def bench_seconds(bench, prefix, name, min_time):
    """The benchmark's processor time per conversion of the song, in seconds."""
    pattern = "^" + prefix + "(Empty|Recommended)/" + name.replace(".", "\\.") + "$"
    result = subprocess.run(
        [bench, "--benchmark_filter=" + pattern, "--benchmark_format=json",
         "--benchmark_min_time=%g" % min_time],
        check=True, capture_output=True, text=True)
    report = json.loads(result.stdout)
    times = {}
    for b in report["benchmarks"]:
        kind = b["name"].split("/")[-2]
        if b.get("error_occurred"):
            times[kind] = None
            print("  %s: %s" % (b["name"], b.get("error_message", "failed")), file=sys.stderr)
            continue
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        times[kind] = b["cpu_time"] * scale
    return times


def band_folder(bench):
    """The band songs' folder the benchmark program was built with (its
    build's CMakeCache.txt), else the package's folder."""
    cache = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(bench))), "CMakeCache.txt")
    try:
        with open(cache, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("VEXA_BAND_SONGS:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return "/usr/share/games/openttd/baseset/openmsx"


def measure(bench, folder, prefix, min_time, rounds):
    """Times and prints every song of the folder; the ratios of both cases.
    A round passes over every song, so that the rounds of one song lie a
    whole pass apart; each time kept is the song's fastest over the rounds."""
    songs = sorted(f for f in os.listdir(folder) if f.endswith(".mid"))
    ratios = {"Empty": [], "Recommended": []}
    if not songs:
        print("no songs in %s" % folder)
        return ratios
    data = {}
    for name in songs:
        with open(os.path.join(folder, name), "rb") as f:
            data[name] = f.read()
        try:
            mido_seconds(data[name], 0.0)
        except Exception as error:  # a song mido cannot read has no ratio
            print("%-28s mido cannot read it: %s" % (name, error))
            del data[name]
    plain = {}
    times = {}
    for _ in range(rounds):
        for name in data:
            t = mido_seconds(data[name], min_time)
            plain[name] = min(plain.get(name, t), t)
            kept = times.setdefault(name, {})
            for kind, t in bench_seconds(bench, prefix, name, min_time).items():
                if kind in kept and (kept[kind] is None or t is None):
                    kept[kind] = None  # a conversion that failed once has no time
                else:
                    kept[kind] = t if kind not in kept else min(kept[kind], t)
    print("%-28s %10s %10s %10s %8s %8s" % (prefix + "song", "mido ms", "empty ms", "recomm ms", "(a)", "(b)"))
    for name in data:
        cells = []
        for kind in ("Empty", "Recommended"):
            t = times[name].get(kind)
            if t is None:
                cells.append(("-", "-"))
                continue
            ratios[kind].append(t / plain[name])
            cells.append(("%.3f" % (t * 1e3), "%.2fx" % (t / plain[name])))
        print("%-28s %10.3f %10s %10s %8s %8s" % (name, plain[name] * 1e3, cells[0][0], cells[1][0], cells[0][1],
                                                  cells[1][1]))
    return ratios


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bench", default=os.path.join(SOURCE, "build", "test", "tools", "bench_convert"))
    parser.add_argument("--corpus", default=os.path.join(SOURCE, "tests", "corpus", "songs"))
    parser.add_argument("--band", default=None,
                        help="folder of the band songs (default: the build's VEXA_BAND_SONGS; none: leave them out)")
    parser.add_argument("--min-time", type=float, default=0.5,
                        help="seconds each measurement runs at least (default 0.5)")
    parser.add_argument("--rounds", type=int, default=3,
                        help="rounds timed per song, the fastest of each kept (default 3)")
    args = parser.parse_args()
    if args.rounds < 1:
        sys.exit("--rounds takes a whole number of at least 1")
    if not os.access(args.bench, os.X_OK):
        sys.exit("no benchmark program at %s (build the target bench_convert)" % args.bench)

    if args.band is None:
        args.band = band_folder(args.bench)
    if not any(f.endswith(".mid") for f in os.listdir(args.corpus)):
        sys.exit("no songs in %s" % args.corpus)
    if args.band != "none" and not os.path.isdir(args.band):
        sys.exit("no band songs at %s (--band none leaves them out)" % args.band)
    print("load average at start: %.2f %.2f %.2f" % os.getloadavg())
    sets = [("the corpus", measure(args.bench, args.corpus, "", args.min_time, args.rounds))]
    if args.band != "none":
        sets.append(("the band songs", measure(args.bench, args.band, "Band/", args.min_time, args.rounds)))
    print("load average at end: %.2f %.2f %.2f" % os.getloadavg())
    for where, ratios in sets:
        for kind, label in (("Empty", "(a) every channel, \";Empty\""), ("Recommended", "(b) recommended scripts")):
            if ratios[kind]:
                print("median ratio over %s %s: %.2fx over %d songs" % (where, label, statistics.median(ratios[kind]),
                                                                      len(ratios[kind])))
            else:
                print("median ratio over %s %s: no song measured" % (where, label))

if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A first start of the player on a large data pack, up to the moment "GameMain.main" runs.

The real path: tvshell (headless, --no-render) boots a game packed by tvpack from N files of
T bytes in all, extracts every record into an empty data directory and starts the scripts, whose
GameMain.main logs the frame it runs in. Measured per run, from outside the player:

- frames: the frame GameMain.main runs in, against 6 + floor(records / 12): frames 1 to 3 are
  the digest fetch, the one-frame wait before the pack fetch and the pack fetch; the extraction
  waits one frame after every 12 files; the manifest load takes two.
- time: wall seconds from starting the process until the line of GameMain.main arrives,
  beside a lean tar (`--no-same-owner --no-same-permissions -m -b 2048 -xf`) of the same files
  from an uncompressed archive, timed the same way (process start to exit), once as it is and
  once followed by a flush of the files to the disk (`sync -f`), which the player does before it
  stores the digest. A second start on
  the extracted directory (the digests match, nothing is extracted) shows the player's own
  start-up in that figure.
- peak memory: the player's resident high-water mark (VmHWM) when GameMain.main has run,
  beside the bound of 64 MB plus the largest file. With --before, a second player (another
  build, e.g. one from before a change) runs the same boots for comparison.

The runs of each case rotate their order and each starts with no dirty pages left by the one
before (a sync, not timed); each prints its figures, then the medians.

  bench/shell/compare_boot.py [BUILD_DIR] [--runs N] [--before OTHER_BUILD_DIR]

Needs tvshell, tvpack and tv_extract_bench built in BUILD_DIR (default: build).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MB = 1 << 20
MARKER = re.compile(r"boot bench: GameMain\.main at frame (\d+)")
GAME_MAIN = """-- Logs the frame it runs in, which the boot bench reads.
GameMain = {}
function GameMain.main()
    LuaHelper.Log("boot bench: GameMain.main at frame " .. Time.frameCount)
end
return GameMain
"""
# (label, files, total bytes, largest file)
CASES = [
    ("2000 files / 200 MB", 2000, 200 * 1000 * 1000, 16 * MB),
    ("200 files / 20 MB", 200, 20 * 1000 * 1000, 4 * MB),
]


def tool(build, path):
    full = os.path.join(build, path)
    if not os.access(full, os.X_OK):
        sys.exit(f"missing {full}: build tvshell, tvpack and tv_extract_bench first")
    return full


def vm_hwm_kb(pid):
    """The resident high-water mark of a running process, or None once it has exited."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def boot(tvshell, pack, data_root, frames, fresh=True):
    """(frame of GameMain.main, seconds until it ran, VmHWM in bytes then)."""
    if fresh:
        shutil.rmtree(data_root, ignore_errors=True)
    command = [tvshell, "run", "--content", pack, "--data-root", data_root, "--no-render",
               "--frames", str(frames)]
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    found = None
    lines = []
    try:
        for line in child.stdout:
            lines.append(line)
            match = MARKER.search(line)
            if match and found is None:
                seconds = time.perf_counter() - start
                # The boot is over; what follows are empty frames, so the mark read now is the
                # boot's (it only ever grows).
                found = (int(match.group(1)), seconds, vm_hwm_kb(child.pid))
    finally:
        child.stdout.close()
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0 or found is None:
        sys.exit(f"{' '.join(command)} exited {child.returncode} without GameMain.main:\n"
                 + "".join(lines[-20:]))
    # A player that ended before its mark could be read: the mark of its whole run.
    peak_kb = found[2] if found[2] is not None else usage.ru_maxrss
    return found[0], found[1], peak_kb * 1024


def lean_tar(archive, target, flush):
    """Seconds to extract; with flush, until the files are on the disk as well (the player
    flushes them before it stores the digest, so that a stored digest means a whole extraction)."""
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    start = time.perf_counter()
    subprocess.run(["tar", "--no-same-owner", "--no-same-permissions", "-m", "-b", "2048", "-xf",
                    archive, "-C", target], check=True)
    if flush:
        subprocess.run(["sync", "-f", target], check=True)
    return time.perf_counter() - start


def record_count(pack):
    with open(pack, "rb") as stream:
        return int.from_bytes(stream.read(4), "little", signed=True)


def run_case(args, work, label, files, total, largest):
    source = os.path.join(work, "src")
    content = os.path.join(work, "pack")
    subprocess.run([tool(args.build, "bench/shell/tv_extract_bench"), "make", "--files", str(files),
                    "--total", str(total), "--largest", str(largest), "--out", source], check=True)
    os.makedirs(os.path.join(source, "lua"))
    with open(os.path.join(source, "lua", "GameMain.lua"), "w") as script:
        script.write(GAME_MAIN)
    subprocess.run([tool(args.build, "tools/tvpack/tvpack"), "build", "--src", source, "--out", content,
                    "--build-id", "1", "--patch-id", "0"], check=True, stdout=subprocess.DEVNULL)
    archive = os.path.join(work, "files.tar")
    subprocess.run(["tar", "-cf", archive, "-C", os.path.join(source, "files"), "."], check=True)
    shutil.rmtree(source)
    os.sync()

    records = record_count(os.path.join(content, "data.tavrekosh"))
    expected = 6 + records // 12
    bound = 64 * MB + largest
    players = [("ours", tool(args.build, "tools/tvshell/tvshell"))]
    if args.before:
        players.append(("before", tool(args.before, "tools/tvshell/tvshell")))
    turns = [name for name, _ in players] + ["tar", "tar+flush"]
    results = {name: [] for name in turns + ["again"]}
    print(f"{label}: {records} records (largest file {largest / MB:.0f} MB), "
          f"GameMain.main expected in frame 6 + {records} // 12 = {expected}")
    for run in range(args.runs):
        for turn in turns[run % len(turns):] + turns[:run % len(turns)]:
            os.sync()
            if turn.startswith("tar"):
                results[turn].append(lean_tar(archive, os.path.join(work, turn), turn == "tar+flush"))
                continue
            player = dict(players)[turn]
            data_root = os.path.join(work, "data-" + turn)
            results[turn].append(boot(player, content, data_root, expected + 30))
            if turn == "ours":
                results["again"].append(boot(player, content, data_root, 30, fresh=False))
        ours = results["ours"][-1]
        tar, flushed = results["tar"][-1], results["tar+flush"][-1]
        line = (f"  run {run + 1}: frame {ours[0]}, {ours[1]:.3f} s, lean tar {tar:.3f} s "
                f"(ratio {ours[1] / tar:.2f}), flushed {flushed:.3f} s (ratio {ours[1] / flushed:.2f}); "
                f"peak {ours[2] / MB:.1f} MB, bound "
                f"{bound / MB:.0f} MB (ratio {ours[2] / bound:.2f}); second start "
                f"{results['again'][-1][1]:.3f} s")
        if args.before:
            before = results["before"][-1]
            line += f"; before: {before[1]:.3f} s, peak {before[2] / MB:.1f} MB"
        print(line)
        if ours[0] != expected:
            print(f"  GameMain.main ran in frame {ours[0]}, not {expected}", file=sys.stderr)
            sys.exit(1)

    # The same files with the same bytes; the pack also holds the Lua and manifest bundles.
    extracted = os.path.join(work, "data-ours", "Game", "1")
    subprocess.run(["diff", "-rq", "-x", "lua.vexab", "-x", "PublishAssets", "-x", "fileInfoMD5.tavrekoshinfo",
                    os.path.join(work, "tar"), extracted], check=True)

    ours_time = statistics.median(r[1] for r in results["ours"])
    ours_peak = statistics.median(r[2] for r in results["ours"])
    tar_time = statistics.median(results["tar"])
    flushed_time = statistics.median(results["tar+flush"])
    again_time = statistics.median(r[1] for r in results["again"])
    print(f"  median: ours {ours_time:.3f} s | lean tar {tar_time:.3f} s | ratio {ours_time / tar_time:.2f}"
          f" | lean tar and flush {flushed_time:.3f} s | ratio {ours_time / flushed_time:.2f}"
          f" | second start (nothing extracted) {again_time:.3f} s")
    print(f"  median: peak ours {ours_peak / MB:.1f} MB | bound 64 MB + largest file {bound / MB:.0f} MB"
          f" | ratio {ours_peak / bound:.2f}")
    if args.before:
        before_time = statistics.median(r[1] for r in results["before"])
        before_peak = statistics.median(r[2] for r in results["before"])
        print(f"  median: before {before_time:.3f} s, peak {before_peak / MB:.1f} MB"
              f" (ratio to the bound {before_peak / bound:.2f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--before", help="another build directory whose tvshell runs the same boots")
    args = parser.parse_args()
    for label, files, total, largest in CASES:
        with tempfile.TemporaryDirectory(prefix="tv-boot-bench.") as work:
            run_case(args, work, label, files, total, largest)


if __name__ == "__main__":
    main()

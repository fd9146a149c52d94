#!/usr/bin/env python3
"""Runs the networking benchmarks, ours beside their baselines in one run, and prints the ratios.

  python3 bench/net/compare.py [BUILD_DIR]

- TCP echo, unpaced: 1,000,000 x 32-byte messages, Network.SendTcp/Update against a plain asio
  client batching the same frames into the same 10,240-byte windows; ours >= 0.50 of it. Per
  message both sides cut the frame and call the handler registered for its command id: ours
  through the decoder (one reused message object) and Network's handler table, the baseline with
  the payload's bytes through a table of std::function handlers; our decoder that makes a new
  message object per message is printed beside it. When an
  Update has handled nothing and the window has no room, our loop waits for the I/O thread
  (Network.WaitForTraffic) as the plain client's threads block in their reads and writes; the
  loop that calls Update again at once is printed beside it.
- Buffer pool, 64-byte buffers from 4 threads: taken and released on the same thread, and taken
  on one thread and released on another; ours <= 3x new[]/delete[] doing the same.
- Paced like a game (one Update per frame at 60 fps, loopback echo): messages and bytes per frame
  the windows let through, and the round trip of one 32-byte request (p50, p99), against the
  plain asio client paced the same way. Reported, no target.

The unpaced benchmarks run five times each and the medians are compared; the paced ones are held
to the clock and run once (about 6 s).
"""
import io
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import medians  # noqa: E402


def run(binary, *args):
    out = subprocess.run([binary, "--benchmark_format=json", *args],
                         check=True, capture_output=True, text=True).stdout
    return out


def by_name(runs):
    return {name.split("/")[0]: run for name, run in runs.items()}


def line(label, ours, base, unit, fmt="8.2f"):
    ratio = f"{ours / base:5.2f}" if base else "    -"
    print(f"  {label:<32} ours {ours:{fmt}} {unit:<8} baseline {base:{fmt}} {unit:<8} ratio {ratio}")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    bench = os.path.join(build, "bench", "net")
    repeated = by_name(medians.read(io.StringIO(run(os.path.join(bench, "net_bench"),
                                                    "--benchmark_repetitions=5",
                                                    "--benchmark_report_aggregates_only=true"))))
    paced = by_name(medians.read(io.StringIO(run(os.path.join(bench, "net_paced_bench"))), None))
    ok = True

    ours = repeated["BM_NetworkEcho"]["items_per_second"] / 1e6
    busy = repeated["BM_NetworkEchoBusyLoop"]["items_per_second"] / 1e6
    fresh = repeated["BM_NetworkEchoNewObjects"]["items_per_second"] / 1e6
    base = repeated["BM_PlainAsioEcho"]["items_per_second"] / 1e6
    print("TCP echo, 1,000,000 x 32-byte messages, unpaced (target: ratio >= 0.50):")
    line("messages per second", ours, base, "M/s")
    ok &= ours / base >= 0.5
    # The same loop calling Update again at once when idle, instead of waiting like the
    # baseline's blocking threads: shown, not held to the target.
    line("  Update in a busy loop", busy, base, "M/s")
    line("  a new message object each", fresh, base, "M/s")

    print("Buffer pool, 64-byte buffers, 4 threads (target: ratio <= 3.00):")
    # Processor time per buffer: what the threads pay, whatever else the machine runs.
    ours = repeated["BM_PoolGetDispose64"]["cpu_time"]
    base = repeated["BM_NewDelete64"]["cpu_time"]
    line("same thread, per buffer", ours, base, "ns")
    ok &= ours / base <= 3.0
    ours = repeated["BM_PoolCrossThread64"]["cpu_ns_per_buffer"]
    base = repeated["BM_NewDeleteCrossThread64"]["cpu_ns_per_buffer"]
    line("released on another thread", ours, base, "ns")
    ok &= ours / base <= 3.0

    print("Paced at 60 fps, one Update per frame, loopback echo:")
    ours, base = paced["BM_PacedNetworkCapacity"], paced["BM_PacedAsioCapacity"]
    for key, label, unit in (("msgs_per_frame", "messages per frame", "msgs"),
                             ("min_msgs_per_frame", "fewest in one frame", "msgs"),
                             ("bytes_per_frame", "bytes per frame (with lengths)", "B"),
                             ("msgs_per_second", "messages per second", "msgs/s")):
        line(label, ours[key], base[key], unit, "8.1f")
    ours, base = paced["BM_PacedNetworkLatency"], paced["BM_PacedAsioLatency"]
    for key, label in (("rtt_p50_ms", "32-byte round trip, p50"), ("rtt_p99_ms", "32-byte round trip, p99")):
        line(label, ours[key], base[key], "ms")

    print("all targets met" if ok else "TARGET MISSED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

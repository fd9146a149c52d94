#!/usr/bin/env python3
"""Runs the networking benchmarks side by side in one process run and prints the ratios.

  python3 bench/net/compare.py [path/to/net_bench]

Each side runs five times; the medians are compared.
Targets: the library reaches at least 50% of the plain asio client's messages per second,
and a pooled 64-byte buffer costs at most 3x a new/delete of the same array (4 threads).
"""
import json
import subprocess
import sys


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build-net/bench/net/net_bench"
    # Loopback throughput swings with whatever else the machine runs: each side is measured
    # five times in the one run and the medians are compared.
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    runs = {b["name"].split("/")[0]: b for b in json.loads(out)["benchmarks"]
            if b.get("aggregate_name") == "median"}

    ours = runs["BM_NetworkEcho"]["items_per_second"]
    plain = runs["BM_PlainAsioEcho"]["items_per_second"]
    throughput = ours / plain
    print(f"TCP echo, 1,000,000 x 32-byte messages:")
    print(f"  Network.SendTcp/Update  {ours / 1e6:8.2f} M msg/s")
    print(f"  plain asio baseline     {plain / 1e6:8.2f} M msg/s")
    print(f"  ratio                   {throughput:8.2f}  (target >= 0.50)  {'ok' if throughput >= 0.5 else 'BELOW TARGET'}")

    # CPU time per operation per thread: what each of the 4 threads pays.
    pool = runs["BM_PoolGetDispose64"]["cpu_time"]
    alloc = runs["BM_NewDelete64"]["cpu_time"]
    cost = pool / alloc
    print(f"Buffer pool, 64 bytes, 4 threads:")
    print(f"  GetFromPool/Dispose     {pool:8.2f} ns")
    print(f"  new[]/delete[]          {alloc:8.2f} ns")
    print(f"  ratio                   {cost:8.2f}  (target <= 3.00)  {'ok' if cost <= 3.0 else 'ABOVE TARGET'}")
    return 0 if throughput >= 0.5 and cost <= 3.0 else 1


if __name__ == "__main__":
    sys.exit(main())

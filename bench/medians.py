"""Reads the JSON report of a Google Benchmark run for the comparison scripts beside it."""
import json

_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def read(stream, aggregate="median"):
    """The runs by name: the given aggregate of each, or every run when aggregate is None."""
    return {b["run_name"]: b for b in json.load(stream)["benchmarks"]
            if aggregate is None or b.get("aggregate_name") == aggregate}


def real_time(run, unit="us"):
    return run["real_time"] * _SECONDS[run["time_unit"]] / _SECONDS[unit]


def times(stream, unit="us", aggregate="median"):
    """A lookup from run name to its real time in unit."""
    runs = read(stream, aggregate)
    return lambda name: real_time(runs[name], unit)

"""Stitching benchmark: qlstitch against OpenCV's Stitcher on the same generated
photographs, alternating the two, each run a full stitch ending in a saved JPEG of
the same size. Prints wall time, peak memory (the child's peak resident set) and the
ratios qlstitch / OpenCV.

Run it through bench/run, which builds the programs first.
"""
import argparse
import os
import statistics
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TIME_TARGET = 0.25
MEMORY_TARGET = 0.5
QUALITY = 90  # qlstitch's default; OpenCV is told the same


def parse_size(text):
    width, _, height = text.partition("x")
    return int(width), int(height)


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="1000x750,2000x1500,4000x3000",
                        help="photo sizes, comma-separated WIDTHxHEIGHT (default %(default)s)")
    parser.add_argument("--photos", type=int, default=6, help="photos per row (default 6)")
    parser.add_argument("--repeats", type=int, default=3, help="runs of each tool per size")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="the build tree holding Panoquilt/bin (default build/)")
    parser.add_argument("--work", default=None,
                        help="folder for photos and panoramas (default BUILD/bench)")
    parser.add_argument("--qlstitch-args", default="",
                        help="extra qlstitch options, e.g. '--preview-size 800'")
    options = parser.parse_args()
    options.sizes = [parse_size(s) for s in options.sizes.split(",") if s]
    options.work = options.work or os.path.join(options.build, "bench")
    return options


class Run:
    def __init__(self, seconds, peak_kb, status, stdout, stderr):
        self.seconds = seconds
        self.peak_mb = peak_kb / 1024.0
        self.status = status
        self.stdout = stdout
        self.stderr = stderr


def run_child(options, command):
    """Runs one fresh child through the meter and returns its wall time and peak RSS."""
    meter = os.path.join(options.build, "bench", "bin", "qlbenchmeasure")
    report = os.path.join(options.work, "measure.txt")
    if os.path.exists(report):
        os.unlink(report)
    child = subprocess.run([meter, report] + command, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL)
    try:
        with open(report) as f:
            seconds, peak_kb, status = f.read().split()
        os.unlink(report)
    except (OSError, ValueError):
        return Run(0, 0, child.returncode, child.stdout, child.stderr)
    return Run(float(seconds), int(peak_kb), int(status), child.stdout, child.stderr)


def jpeg_size(path):
    """Width and height from the first start-of-frame marker."""
    with open(path, "rb") as f:
        data = f.read()
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            raise ValueError(f"{path}: not a JPEG stream")
        marker = data[i + 1]
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", data[i + 5:i + 9])
            return width, height
        i += 2 + length
    raise ValueError(f"{path}: no frame header")


def make_photos(options, width, height):
    folder = os.path.join(options.work, f"photos-{width}x{height}-{options.photos}")
    photos = [os.path.join(folder, f"pan-{i + 1:02d}.jpg") for i in range(options.photos)]
    if not all(os.path.exists(p) for p in photos):
        generator = os.path.join(options.build, "bench", "bin", "qlbenchphotos")
        print(f"rendering {options.photos} photos of {width}x{height} ...", flush=True)
        subprocess.run([generator, folder, str(width), str(height), str(options.photos)],
                       check=True)
    return photos


def fail(tool, run):
    sys.exit(f"stitch_bench: {tool} failed (status {run.status}): {run.stderr.strip()}")


def bench_size(options, width, height):
    photos = make_photos(options, width, height)
    qlstitch = os.path.join(options.build, "Panoquilt", "bin", "qlstitch")
    ql_out = os.path.join(options.work, f"qlstitch-{width}x{height}.jpg")
    cv_out = os.path.join(options.work, f"opencv-{width}x{height}.jpg")
    ql_command = [qlstitch, "--quiet", "--quality", str(QUALITY), "-o", ql_out]
    ql_command += options.qlstitch_args.split() + photos

    ql_runs, cv_runs = [], []
    native = "?"
    out_size = None
    for repeat in range(options.repeats):
        # Alternate which tool goes first, so neither always meets a warmer cache.
        order = ("ql", "cv") if repeat % 2 == 0 else ("cv", "ql")
        if out_size is None:
            order = ("ql", "cv")  # OpenCV's output size comes from qlstitch's
        for tool in order:
            if tool == "ql":
                run = run_child(options, ql_command)
                if run.status != 0:
                    fail("qlstitch", run)
                out_size = jpeg_size(ql_out)
                ql_runs.append(run)
            else:
                run = run_child(options, [sys.executable, os.path.join(HERE, "opencv_stitch.py"), cv_out,
                                 str(out_size[0]), str(out_size[1]), str(QUALITY)] + photos)
                if run.status != 0:
                    fail("OpenCV", run)
                native = run.stdout.strip() or native
                cv_runs.append(run)
        print(f"  {width}x{height} run {repeat + 1}: qlstitch {ql_runs[-1].seconds:.2f} s "
              f"{ql_runs[-1].peak_mb:.0f} MB, OpenCV {cv_runs[-1].seconds:.2f} s "
              f"{cv_runs[-1].peak_mb:.0f} MB", flush=True)
    return {
        "size": f"{options.photos} x {width}x{height}",
        "output": f"{out_size[0]}x{out_size[1]}",
        "native": native,
        "ql_time": statistics.median(r.seconds for r in ql_runs),
        "cv_time": statistics.median(r.seconds for r in cv_runs),
        "ql_mem": max(r.peak_mb for r in ql_runs),
        "cv_mem": max(r.peak_mb for r in cv_runs),
    }


def print_table(rows):
    header = ("photos", "output", "OpenCV own", "qlstitch s", "OpenCV s", "time ratio",
              "qlstitch MB", "OpenCV MB", "memory ratio")
    lines = []
    for r in rows:
        time_ratio = r["ql_time"] / r["cv_time"]
        mem_ratio = r["ql_mem"] / r["cv_mem"]
        lines.append((r["size"], r["output"], r["native"], f"{r['ql_time']:.2f}",
                      f"{r['cv_time']:.2f}",
                      f"{time_ratio:.3f} " + ("ok" if time_ratio <= TIME_TARGET else "OVER"),
                      f"{r['ql_mem']:.0f}", f"{r['cv_mem']:.0f}",
                      f"{mem_ratio:.3f} " + ("ok" if mem_ratio <= MEMORY_TARGET else "OVER")))
    widths = [max(len(h), *(len(line[i]) for line in lines)) for i, h in enumerate(header)]
    print()
    print("  ".join(h.ljust(w) for h, w in zip(header, widths)))
    print("  ".join("-" * w for w in widths))
    for line in lines:
        print("  ".join(c.ljust(w) for c, w in zip(line, widths)))
    print(f"\ntime: median of the runs; memory: largest peak resident set of the runs. "
          f"Targets: time ratio <= {TIME_TARGET}, memory ratio <= {MEMORY_TARGET}.")


def main():
    options = arguments()
    os.makedirs(options.work, exist_ok=True)
    # Asked of a child: the driver itself needs nothing of OpenCV.
    version = subprocess.run([sys.executable, "-c", "import cv2; print(cv2.__version__)"],
                             capture_output=True, text=True, check=True).stdout.strip()
    print(f"OpenCV {version}, {os.cpu_count()} cores, {options.repeats} runs per size",
          flush=True)
    rows = [bench_size(options, w, h) for w, h in options.sizes]
    print_table(rows)


if __name__ == "__main__":
    main()

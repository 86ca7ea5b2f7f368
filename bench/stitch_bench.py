"""Stitching benchmark: qlstitch against OpenCV's Stitcher and against two floors on the
same generated photographs, alternating them, each run a full stitch ending in a saved
JPEG of the same size. Both floors (qlbenchfloor) only decode the photos on all cores and
encode a picture of the panorama's size with qlstitch's encoder settings. The compute
floor decodes into one reused row buffer per thread and encodes in bands on all cores,
timed from within: no stitcher can do less, and qlstitch's target is read against it.
The fresh-memory floor keeps every photo whole in fresh pages and encodes on one thread,
timed as a whole process, as a stitcher that holds its photos would be. Prints wall time,
qlstitch's processor time per output megapixel, peak memory (the child's peak resident
set) and the ratios of qlstitch to the floors and to OpenCV, for rows of one count at
several photo sizes, rows of several counts, a ring, rendered rows of small portrait photos
and the real photographs' rows beside the project (../shared/photos), whose joints are the
ones the seam planner works on.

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
FLOOR_TARGET = 2.0
MEMORY_TARGET = 0.5
LINEAR_TARGET = 1.25  # processor time per output megapixel, most photos against fewest
QUALITY = 90  # qlstitch's default; OpenCV is told the same
# The real photographs' rows, left to right as their folder's README orders them, each with
# the options it is stitched with.
REAL_ROWS = [
    ("glacier point", "row_glacierpoint",
     ["IMG_0491.JPG", "IMG_0490.JPG", "IMG_0489.JPG", "IMG_0488.JPG"], []),
    ("sunset", "row_sunset", [f"sun{i}.jpg" for i in range(1, 6)], []),
    # Resized after shooting: its focal-plane tags are stale, its lens about 25.6 mm.
    ("tunnel view", "row_tunnelview", ["IMG_0675.JPG", "IMG_0676.JPG", "IMG_0677.JPG"],
     ["--focal-35mm", "25.6"]),
]


def parse_size(text):
    width, _, height = text.partition("x")
    return int(width), int(height)


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="1000x750,2000x1500,4000x3000,6000x4000",
                        help="photo sizes, comma-separated WIDTHxHEIGHT (default %(default)s)")
    parser.add_argument("--photos", type=int, default=6,
                        help="photos per row at each of --sizes (default 6)")
    parser.add_argument("--counts", default="4,8,16,32",
                        help="photos per row for the rows of --count-size, comma-separated "
                             "(default %(default)s; empty for none)")
    parser.add_argument("--count-size", default="2000x1500",
                        help="photo size of the rows of --counts and of the ring (default "
                             "%(default)s)")
    parser.add_argument("--ring", type=int, default=18,
                        help="photos of a full circle at --count-size, 12 to 32 (default "
                             "%(default)s; 0 for none)")
    parser.add_argument("--rows", default="5x810x1080",
                        help="further rendered rows, comma-separated COUNTxWIDTHxHEIGHT "
                             "(default %(default)s: small portrait photos; empty for none)")
    parser.add_argument("--real-photos", default=os.path.join(os.path.dirname(ROOT), "shared",
                                                              "photos"),
                        help="folder of the real photographs' rows (default %(default)s); "
                             "rows missing there are left out")
    parser.add_argument("--no-real-rows", action="store_true",
                        help="leave the real photographs' rows out")
    parser.add_argument("--no-opencv", action="store_true",
                        help="leave OpenCV out: only qlstitch and the floor")
    parser.add_argument("--opencv-runs", type=int, default=None,
                        help="runs of OpenCV per case, fewer than --repeats to save time "
                             "(default: as many as --repeats)")
    parser.add_argument("--repeats", type=int, default=3, help="runs of each tool per size")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="the build tree holding Panoquilt/bin (default build/)")
    parser.add_argument("--work", default=None,
                        help="folder for photos and panoramas (default BUILD/bench)")
    parser.add_argument("--qlstitch-args", default="",
                        help="extra qlstitch options, e.g. '--preview-size 800'")
    options = parser.parse_args()
    options.sizes = [parse_size(s) for s in options.sizes.split(",") if s]
    options.counts = [int(c) for c in options.counts.split(",") if c]
    options.rows = [(int(r.split("x", 1)[0]),) + parse_size(r.split("x", 1)[1])
                    for r in options.rows.split(",") if r]
    options.count_size = parse_size(options.count_size)
    if options.ring and not 12 <= options.ring <= 32:
        parser.error("--ring takes 12 to 32 photos, or 0")
    options.work = options.work or os.path.join(options.build, "bench")
    return options


class Run:
    def __init__(self, seconds, peak_kb, status, stdout, stderr, cpu=0.0):
        self.seconds = seconds
        self.cpu = cpu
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
            seconds, peak_kb, status, cpu = f.read().split()
        os.unlink(report)
    except (OSError, ValueError):
        return Run(0, 0, child.returncode, child.stdout, child.stderr)
    return Run(float(seconds), int(peak_kb), int(status), child.stdout, child.stderr,
               float(cpu))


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


def make_photos(options, count, width, height, ring=False):
    kind = "ring" if ring else "photos"
    folder = os.path.join(options.work, f"{kind}-{width}x{height}-{count}")
    photos = [os.path.join(folder, f"pan-{i + 1:02d}.jpg") for i in range(count)]
    if not all(os.path.exists(p) for p in photos):
        generator = os.path.join(options.build, "bench", "bin", "qlbenchphotos")
        print(f"rendering {count} photos of {width}x{height} ...", flush=True)
        subprocess.run([generator, folder, str(width), str(height), str(count)] +
                       (["ring"] if ring else []), check=True)
    return photos


def fail(tool, run):
    sys.exit(f"stitch_bench: {tool} failed (status {run.status}): {run.stderr.strip()}")


def bench_case(options, count, width, height, ring=False, real=None):
    """One case: rendered photos, or with `real` a row of REAL_ROWS."""
    extra = []
    if real:
        label, folder, files, extra = real
        photos = [os.path.join(options.real_photos, folder, f) for f in files]
        name = folder
    else:
        photos = make_photos(options, count, width, height, ring)
        name = f"{count}-{width}x{height}" + ("-ring" if ring else "")
    qlstitch = os.path.join(options.build, "Panoquilt", "bin", "qlstitch")
    floor = os.path.join(options.build, "bench", "bin", "qlbenchfloor")
    ql_out = os.path.join(options.work, f"qlstitch-{name}.jpg")
    cv_out = os.path.join(options.work, f"opencv-{name}.jpg")
    floor_out = os.path.join(options.work, f"floor-{name}.jpg")
    compute_out = os.path.join(options.work, f"compute-floor-{name}.jpg")
    ql_command = [qlstitch, "--quiet", "--quality", str(QUALITY), "-o", ql_out]
    if ring:
        ql_command += ["--arrange", "360"]
    ql_command += extra + options.qlstitch_args.split() + photos

    tools = ("ql", "compute", "floor") if options.no_opencv else ("ql", "compute", "floor", "cv")
    runs = {tool: [] for tool in tools}
    native = "?"
    out_size = None
    opencv_runs = options.repeats if options.opencv_runs is None else options.opencv_runs
    for repeat in range(options.repeats):
        # Turn the order each time, so that no tool always meets a warmer cache; the
        # others' output size comes from qlstitch's, so qlstitch goes first once.
        shift = repeat % len(tools)
        order = tools[shift:] + tools[:shift] if out_size else tools
        if repeat >= opencv_runs:
            order = tuple(t for t in order if t != "cv")
        for tool in order:
            if tool == "ql":
                run = run_child(options, ql_command)
                if run.status != 0:
                    fail("qlstitch", run)
                out_size = jpeg_size(ql_out)
            elif tool == "floor":
                run = run_child(options, [floor, floor_out, str(out_size[0]), str(out_size[1]),
                                          str(QUALITY)] + photos)
                if run.status != 0:
                    fail("the floor", run)
            elif tool == "compute":
                run = run_child(options, [floor, "--compute", compute_out, str(out_size[0]),
                                          str(out_size[1]), str(QUALITY)] + photos)
                if run.status != 0:
                    fail("the compute floor", run)
                # Its own time, from the first decode to the closed file.
                run.seconds = float(run.stdout.split()[-1])
            else:
                run = run_child(options, [sys.executable, os.path.join(HERE, "opencv_stitch.py"),
                                          cv_out, str(out_size[0]), str(out_size[1]),
                                          str(QUALITY)] + photos)
                if run.status != 0:
                    # The peer giving up on a case is a figure of the case, not an end
                    # of the benchmark.
                    print(f"  OpenCV failed (status {run.status}): {run.stderr.strip()}",
                          flush=True)
                    native = "failed"
                    continue
                native = run.stdout.strip() or native
            runs[tool].append(run)
        line = ", ".join(f"{label} {runs[t][-1].seconds:.2f} s {runs[t][-1].peak_mb:.0f} MB"
                         for t, label in (("ql", "qlstitch"), ("compute", "compute floor"),
                                          ("floor", "floor"), ("cv", "OpenCV"))
                         if t in order and runs[t])
        size = f"{count} x {width}x{height}" + (" ring" if ring else "") + \
            (f" {real[0]}" if real else "")
        print(f"  {size} run {repeat + 1}: {line}", flush=True)
    megapixels = out_size[0] * out_size[1] / 1e6
    row = {
        "count": count,
        "size": size,
        "output": f"{out_size[0]}x{out_size[1]}",
        "native": native,
        "ql_time": statistics.median(r.seconds for r in runs["ql"]),
        "floor_time": statistics.median(r.seconds for r in runs["floor"]),
        "compute_time": statistics.median(r.seconds for r in runs["compute"]),
        "ql_cpu_per_mp": statistics.median(r.cpu for r in runs["ql"]) * 1000 / megapixels,
        "ql_mem": max(r.peak_mb for r in runs["ql"]),
    }
    if runs.get("cv"):
        row["cv_time"] = statistics.median(r.seconds for r in runs["cv"])
        row["cv_mem"] = max(r.peak_mb for r in runs["cv"])
    return row


def verdict(ratio, target):
    return f"{ratio:.3f} " + ("ok" if ratio <= target else "OVER")


def print_table(rows, counts):
    header = ("photos", "output", "OpenCV own", "qlstitch s", "compute s", "floor s", "OpenCV s",
              "to compute", "to floor", "to OpenCV", "CPU ms/MP", "qlstitch MB", "OpenCV MB",
              "memory ratio")
    lines = []
    for r in rows:
        has_cv = "cv_time" in r
        lines.append((r["size"], r["output"], r["native"], f"{r['ql_time']:.2f}",
                      f"{r['compute_time']:.2f}", f"{r['floor_time']:.2f}",
                      f"{r['cv_time']:.2f}" if has_cv else "-",
                      verdict(r["ql_time"] / r["compute_time"], FLOOR_TARGET),
                      f"{r['ql_time'] / r['floor_time']:.3f}",
                      verdict(r["ql_time"] / r["cv_time"], TIME_TARGET) if has_cv else "-",
                      f"{r['ql_cpu_per_mp']:.0f}", f"{r['ql_mem']:.0f}",
                      f"{r['cv_mem']:.0f}" if has_cv else "-",
                      verdict(r["ql_mem"] / r["cv_mem"], MEMORY_TARGET) if has_cv else "-"))
    widths = [max(len(h), *(len(line[i]) for line in lines)) for i, h in enumerate(header)]
    print()
    print("  ".join(h.ljust(w) for h, w in zip(header, widths)))
    print("  ".join("-" * w for w in widths))
    for line in lines:
        print("  ".join(c.ljust(w) for c, w in zip(line, widths)))
    print(f"\ntime: median of the runs, whole processes but for the compute floor's own time; "
          f"CPU ms/MP: qlstitch's median processor time per output megapixel; memory: largest "
          f"peak resident set of the runs.\n"
          f"Targets: to compute (floor) <= {FLOOR_TARGET}, to OpenCV <= {TIME_TARGET}, "
          f"memory ratio <= {MEMORY_TARGET}.")
    by_count = [r for r in rows if r in counts]
    if len(by_count) >= 2:
        fewest = min(by_count, key=lambda r: r["count"])
        most = max(by_count, key=lambda r: r["count"])
        ratio = most["ql_cpu_per_mp"] / fewest["ql_cpu_per_mp"]
        print(f"CPU per output megapixel at {most['count']} photos against {fewest['count']}: "
              f"{verdict(ratio, LINEAR_TARGET)} (target <= {LINEAR_TARGET})")


def main():
    options = arguments()
    os.makedirs(options.work, exist_ok=True)
    if options.no_opencv:
        print(f"{len(os.sched_getaffinity(0))} cores, {options.repeats} runs per case", flush=True)
    else:
        # Asked of a child: the driver itself needs nothing of OpenCV.
        version = subprocess.run([sys.executable, "-c", "import cv2; print(cv2.__version__)"],
                                 capture_output=True, text=True, check=True).stdout.strip()
        print(f"OpenCV {version}, {len(os.sched_getaffinity(0))} cores, {options.repeats} runs per case",
              flush=True)
    print(f"load average before: {' '.join(f'{v:.2f}' for v in os.getloadavg())}", flush=True)
    rows = [bench_case(options, options.photos, w, h) for w, h in options.sizes]
    width, height = options.count_size
    counts = [bench_case(options, n, width, height) for n in options.counts]
    ring = [bench_case(options, options.ring, width, height, True)] if options.ring else []
    small = [bench_case(options, n, w, h) for n, w, h in options.rows]
    real = []
    if not options.no_real_rows:
        for row in REAL_ROWS:
            paths = [os.path.join(options.real_photos, row[1], f) for f in row[2]]
            if all(os.path.exists(p) for p in paths):
                size = jpeg_size(paths[0])
                real.append(bench_case(options, len(paths), size[0], size[1], real=row))
    print_table(rows + counts + ring + small + real, counts)
    print(f"load average after: {' '.join(f'{v:.2f}' for v in os.getloadavg())}")


if __name__ == "__main__":
    main()

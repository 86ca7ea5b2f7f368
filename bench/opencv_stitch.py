"""The peer side of the benchmark: one full stitch with OpenCV's Stitcher in its
default panorama mode, ending in a saved JPEG of the requested size. Prints the size OpenCV composed
the panorama at, before it is scaled to the requested one.

    opencv_stitch.py OUTPUT WIDTH HEIGHT QUALITY PHOTO...

Runs as a fresh child of the benchmark so that its peak memory is its own.
"""
import sys

import cv2


def main(argv):
    output, width, height, quality = argv[1], int(argv[2]), int(argv[3]), int(argv[4])
    photos = []
    for path in argv[5:]:
        image = cv2.imread(path, cv2.IMREAD_COLOR)
        if image is None:
            print(f"opencv_stitch: cannot read {path}", file=sys.stderr)
            return 3
        photos.append(image)
    stitcher = cv2.Stitcher.create(cv2.Stitcher_PANORAMA)
    status, panorama = stitcher.stitch(photos)
    if status != cv2.Stitcher_OK:
        print(f"opencv_stitch: stitching failed with status {status}", file=sys.stderr)
        return 9
    print(f"{panorama.shape[1]}x{panorama.shape[0]}", flush=True)
    # Both tools save the same number of pixels, so that neither wins on encoding less.
    if panorama.shape[1] != width or panorama.shape[0] != height:
        panorama = cv2.resize(panorama, (width, height), interpolation=cv2.INTER_AREA)
    if not cv2.imwrite(output, panorama, [cv2.IMWRITE_JPEG_QUALITY, quality]):
        print(f"opencv_stitch: cannot write {output}", file=sys.stderr)
        return 10
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

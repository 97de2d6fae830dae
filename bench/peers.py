#!/usr/bin/env python3
"""Runs the benchmark program and the closest peer tools on the same files
and prints ours, the peer's time and the ratio for every operation.

    bench/peers.py [build dir] [operation ...]     (default: build/win64, all)

Peers are pinned to one thread. A peer's operation time is the median of the
whole command minus the median of the same command without the operation
(read and write only). Our times come from the benchmark program, measured
in-process. Ratios below 1 mean we are faster."""
import json, os, shutil, subprocess, sys, tempfile

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build", "win64"))
# Naming operations times only their peers (our side always runs whole).
wanted = set(sys.argv[2:])
data = os.path.join(build, "bench-data")
os.makedirs(data, exist_ok=True)

env = dict(os.environ)
env.update({
    "MAGICK_THREAD_LIMIT": "1", "OMP_NUM_THREADS": "1", "VIPS_CONCURRENCY": "1",
    "WINEPREFIX": os.path.join(build, "bench-wine"), "WINEDEBUG": "-all",
    "WINEDLLOVERRIDES": "winemenubuilder.exe=d;mscoree,mshtml=",
    "HOME": os.path.join(build, "bench-home"),
})
# ImageMagick's default policy caps memory at 256 MiB, which spills a second
# full-size picture to disk and would time the disk instead.
policy = os.path.join(build, "bench-magick")
os.makedirs(policy, exist_ok=True)
with open(os.path.join(policy, "policy.xml"), "w") as f:
    f.write('<policymap><policy domain="resource" name="memory" value="4GiB"/>'
            '<policy domain="resource" name="map" value="4GiB"/>'
            '<policy domain="resource" name="area" value="1GP"/>'
            '<policy domain="resource" name="disk" value="8GiB"/>'
            '<policy domain="resource" name="width" value="64KP"/>'
            '<policy domain="resource" name="height" value="64KP"/></policymap>\n')
env["MAGICK_CONFIGURE_PATH"] = policy
os.makedirs(env["HOME"], exist_ok=True)

wine = "/usr/lib/wine/wine64"
bench = os.path.join(build, "bin", "orvbench.exe")
convert = "/usr/bin/convert"

def sh(cmd):
    subprocess.run(cmd, shell=True, check=True, env=env, cwd=data,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def have(tool):
    return shutil.which(tool) is not None

def median_ms(cmd, runs=5):
    out = os.path.join(tempfile.mkdtemp(), "t.json")
    subprocess.run(["hyperfine", "--style", "none", "--warmup", "1", "--runs", str(runs),
                    "--export-json", out, cmd], check=True, env=env, cwd=data,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        return json.load(f)["results"][0]["median"] * 1000.0

# The thumbnail rows drive a real (hidden) viewer window: Wine's null
# graphics driver gives windows without an X display.
subprocess.run([wine, "reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "null",
                "/f"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

# Inputs: the benchmark program makes the pictures; the peers derive the
# other formats from them, so both sides read the same files.
subprocess.run([wine, bench, "Z:" + data, "--inputs"], check=True, env=env)
sh(f"{convert} photo8.ppm photo8.gif")
sh(f"{convert} photo24.ppm -compress RLE photo24.tga")
sh("ppmtopcx -24bit photo24.ppm > photo24.pcx 2>/dev/null")
sh("pnmtoplainpnm photo24.ppm > photo24.p3.ppm")
sh("ppmtobmp -bpp 24 photo24.ppm > photo24.bmp 2>/dev/null")
if have("vips"):
    sh("vips copy photo24.ppm photo24.v")
    sh("vips copy maze24.ppm maze24.v")
sh("pnmcolormap 16 photo8.ppm > map16.ppm 2>/dev/null")
# The fixed 3-3-2 palette as a 256 x 1 picture, for -map and -remap.
with open(os.path.join(data, "map332.ppm"), "wb") as f:
    f.write(b"P6\n256 1\n255\n" + bytes(v for i in range(256)
                                          for v in ((i % 8) * 32, ((i // 8) % 8) * 32, (i // 64) * 64)))
sh(f"{convert} photo24.ppm photo24.png")
sh("cjpeg -quality 85 photo24.ppm > photo24.jpg")
sh("cjpeg -quality 85 -progressive photo24.ppm > photo24.prog.jpg")
sh("pnmtotiff -truecolor -lzw photo24.ppm > photo24.tif 2>/dev/null")
sh("pnmtotiff -truecolor photo24.ppm > photo24.none.tif 2>/dev/null")

# The thumbnail folders: 200 pictures of mixed formats and sizes (the photo
# sampled to 25 sizes, each in the eight formats), and 2000 small ones (10
# sizes in the eight formats, each file 25 times under other names).
thumb_formats = ["bmp", "gif", "jpg", "ppm", "tif", "tga", "png", "pcx"]
def thumb_folder(name, sizes, copies):
    folder = os.path.join(data, name)
    want = len(sizes) * len(thumb_formats) * copies
    if os.path.isdir(folder) and len(os.listdir(folder)) == want:
        return
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for i, (w, h) in enumerate(sizes):
        base = f"{name}/p{i:02d}"
        sh(f"{convert} photo24.ppm -sample {w}x{h}! {base}.src.ppm")
        for fmt in thumb_formats:
            extra = "-compress RLE " if fmt == "tga" else ""
            sh(f"{convert} {base}.src.ppm {extra}{base}.{fmt}")
        os.remove(os.path.join(data, base + ".src.ppm"))
    for f in sorted(os.listdir(folder)):
        for c in range(1, copies):
            shutil.copy(os.path.join(folder, f), os.path.join(folder, f"c{c:02d}-{f}"))
thumb_folder("thumbs200", [(160 + 40 * i, (160 + 40 * i) * 3 // 4) for i in range(25)], 1)
thumb_folder("thumbs2000", [(48 + 16 * i, (48 + 16 * i) * 3 // 4) for i in range(10)], 25)

# The filter kernels as matrix files for vips (width height scale offset,
# then the rows): Noise, the densest shipped kernel, and the 3x3 box Bluer.
noise = [[-4, 0, -3, 10, 10, 40, 5], [-2, 6, 4, -20, -5, -50, 9], [-4, -8, 2, -10, 1, 58, 7],
         [9, -2, 8, 10, 2, 0, -5], [80, 2, 10, 1, -8, -3, -50], [-90, -8, 8, 45, -34, 2, -5],
         [0, 5, 4, 29, -45, -2, 0]]
bluer = [[1 if 2 <= r <= 4 and 2 <= c <= 4 else 0 for c in range(7)] for r in range(7)]
def write_matrix(name, rows, scale):
    with open(os.path.join(data, name), "w") as f:
        f.write(f"7 7 {scale} 0\n")
        for r in rows:
            f.write(" ".join(str(v) for v in r) + "\n")
def magick_kernel(rows, scale):
    return "7x7:" + ",".join(f"{v / scale:.6g}" for r in rows for v in r)
write_matrix("dense.mat", noise, 8)
write_matrix("sparse.mat", bluer, 9)

ours = {}
golden = os.path.join(top, "bench", "golden.txt")
res = subprocess.run([wine, bench, "Z:" + data, "--golden", "Z:" + golden], env=env,
                     capture_output=True, text=True)
for line in res.stdout.splitlines():
    parts = line.split()
    if parts and parts[0] == "row":
        ours[parts[1]] = (float(parts[2]), float(parts[3]), " ".join(parts[5:]))

# operation: (peer label, command with the operation, command without it)
vips_base = "vips copy photo24.v out.v"
magick_start = f"{convert} -size 1x1 xc:white null:"
peers = {
    "gif-decode": ("gif2rgb", "gif2rgb -1 -o out.rgb photo8.gif", None),
    "tga-rle-decode": [("convert", f"{convert} photo24.tga null:", magick_start),
                       ("tgatoppm", "tgatoppm photo24.tga > /dev/null", None)],
    "tga-rle-encode": [("convert", f"{convert} photo24.ppm -compress RLE out.tga", f"{convert} photo24.ppm null:"),
                       ("ppmtotga -rgb", "ppmtotga -rgb photo24.ppm > out.tga", "pamtopnm photo24.ppm > /dev/null")],
    "pcx-24-decode": ("pcxtoppm", "pcxtoppm photo24.pcx > /dev/null", None),
    "pcx-24-encode": [("convert", f"{convert} photo24.ppm out.pcx", f"{convert} photo24.ppm null:"),
                      ("ppmtopcx -24bit", "ppmtopcx -24bit photo24.ppm > out.pcx", "pamtopnm photo24.ppm > /dev/null")],
    "ppm-p6-decode": [("convert", f"{convert} photo24.ppm null:", magick_start),
                      ("pamtopnm", "pamtopnm photo24.ppm > /dev/null", None)],
    "ppm-p3-decode": [("convert", f"{convert} photo24.p3.ppm null:", magick_start),
                      ("pamtopnm", "pamtopnm photo24.p3.ppm > /dev/null", None)],
    "ppm-p6-encode": ("pamtopnm", "pamtopnm photo24.ppm > out.ppm", None),
    "ppm-p3-encode": ("convert -compress none", f"{convert} photo24.ppm -compress none out.ppm",
                      f"{convert} photo24.ppm null:"),
    "bmp-24-decode": [("convert", f"{convert} photo24.bmp null:", magick_start),
                      ("bmptopnm", "bmptopnm photo24.bmp > /dev/null", None)],
    "bmp-24-encode": ("convert BMP3:", f"{convert} photo24.ppm BMP3:out.bmp", f"{convert} photo24.ppm null:"),
    "expand-8-to-24": ("convert -type truecolor", f"{convert} photo8.gif -type truecolor null:",
                       f"{convert} photo8.gif null:"),
    "gif-encode": ("pamtogif", "pamtogif photo8.ppm > out.gif", "pamtopnm photo8.ppm > out.ppm"),
    "mirror-updown-24": ("vips flip", "vips flip photo24.v out.v vertical", vips_base),
    "mirror-leftright-24": ("vips flip", "vips flip photo24.v out.v horizontal", vips_base),
    "quarter-turn-24": ("convert -rotate 270", f"{convert} photo24.ppm -rotate 270 out.ppm",
                        f"{convert} photo24.ppm out.ppm"),
    "resize-half-24": ("vips resize nearest", "vips resize photo24.v out.v 0.5 --kernel nearest", vips_base),
    "resize-1.5x-24": ("vips resize nearest", "vips resize photo24.v out.v 1.5 --kernel nearest", vips_base),
    "reduce-24-to-8": ("convert +dither -colors 256", f"{convert} photo24.ppm +dither -colors 256 out.ppm",
                       f"{convert} photo24.ppm out.ppm"),
    "remap-24-to-332": [("gm convert +dither -map", "gm convert photo24.ppm +dither -map map332.ppm out.ppm",
                         "gm convert photo24.ppm out.ppm"),
                        ("convert +dither -remap", f"{convert} photo24.ppm +dither -remap map332.ppm out.ppm",
                         f"{convert} photo24.ppm out.ppm")],
    "load-palette-8": ("convert +dither -remap", f"{convert} photo8.ppm +dither -remap map332.ppm out.ppm",
                       f"{convert} photo8.ppm out.ppm"),
    "load-palette-24": ("convert +dither -remap", f"{convert} photo24.ppm +dither -remap map332.ppm out.ppm",
                        f"{convert} photo24.ppm out.ppm"),
    "reduce-8-to-4": ("pnmremap -nofloyd", "pnmremap -nofloyd -mapfile=map16.ppm photo8.ppm > out.ppm",
                      "pamtopnm photo8.ppm > out.ppm"),
    "reduce-8-to-1": ("convert -threshold", f"{convert} photo8.ppm -threshold 50% out.pbm",
                      f"{convert} photo8.ppm null:"),
    # ImageMagick's PNG quality: tens digit the zlib level, units 5 the
    # adaptive filters libpng uses by default.
    "png-decode": [("convert", f"{convert} photo24.png null:", magick_start),
                   ("pngtopnm", "pngtopnm photo24.png > /dev/null", None),
                   ("vips", "vips copy photo24.png out.v", vips_base)],
    "png-encode-best": [("convert -quality 95", f"{convert} photo24.ppm -quality 95 out.png", f"{convert} photo24.ppm null:"),
                        ("pnmtopng -compression 9", "pnmtopng -compression 9 photo24.ppm > out.png", "pamtopnm photo24.ppm > /dev/null")],
    "png-encode-default": [("convert -quality 65", f"{convert} photo24.ppm -quality 65 out.png", f"{convert} photo24.ppm null:"),
                           ("pnmtopng", "pnmtopng photo24.ppm > out.png", "pamtopnm photo24.ppm > /dev/null")],
    "png-encode-fast": [("convert -quality 15", f"{convert} photo24.ppm -quality 15 out.png", f"{convert} photo24.ppm null:"),
                        ("pnmtopng -compression 1", "pnmtopng -compression 1 photo24.ppm > out.png", "pamtopnm photo24.ppm > /dev/null")],
    "jpeg-decode": [("convert", f"{convert} photo24.jpg null:", magick_start),
                    ("djpeg", "djpeg photo24.jpg > /dev/null", None)],
    "jpeg-progressive-decode": [("convert", f"{convert} photo24.prog.jpg null:", magick_start),
                                ("djpeg", "djpeg photo24.prog.jpg > /dev/null", None)],
    "jpeg-encode-q100-smooth1": [("convert -quality 100 4:2:0", f"{convert} photo24.ppm -quality 100 -sampling-factor 2x2 out.jpg", f"{convert} photo24.ppm null:"),
                                 ("cjpeg -quality 100 -smooth 1", "cjpeg -quality 100 -smooth 1 photo24.ppm > out.jpg", None)],
    "jpeg-encode-q85": [("convert -quality 85", f"{convert} photo24.ppm -quality 85 out.jpg", f"{convert} photo24.ppm null:"),
                        ("cjpeg -quality 85", "cjpeg -quality 85 photo24.ppm > out.jpg", None)],
    "tiff-lzw-decode": [("convert", f"{convert} photo24.tif null:", magick_start),
                        ("tifftopnm", "tifftopnm photo24.tif > /dev/null 2>&1", None)],
    "tiff-none-decode": [("convert", f"{convert} photo24.none.tif null:", magick_start),
                         ("tifftopnm", "tifftopnm photo24.none.tif > /dev/null 2>&1", None)],
    "tiff-lzw-encode": [("convert -compress lzw", f"{convert} photo24.ppm -compress lzw out.tif", f"{convert} photo24.ppm null:"),
                        ("pnmtotiff -lzw", "pnmtotiff -truecolor -lzw photo24.ppm > out.tif 2>/dev/null", "pamtopnm photo24.ppm > /dev/null"),
                        # libtiff's own converter with the horizontal predictor, as ours writes colour.
                        ("ppm2tiff -c lzw:2", "ppm2tiff -c lzw:2 photo24.ppm out.tif", "ppm2tiff -c none photo24.ppm out.tif")],
    "conv-dense-1t": [("vips conv integer", "vips conv photo24.v out.v dense.mat --precision integer", vips_base),
                      ("convert -morphology Correlate", f"{convert} photo24.ppm -morphology Correlate '{magick_kernel(noise, 8)}' out.ppm",
                       f"{convert} photo24.ppm out.ppm")],
    "conv-dense-2t": ("vips conv integer (one thread)", "vips conv photo24.v out.v dense.mat --precision integer", vips_base),
    "conv-sparse-1t": [("vips conv integer", "vips conv photo24.v out.v sparse.mat --precision integer", vips_base),
                       ("convert -morphology Correlate", f"{convert} photo24.ppm -morphology Correlate '{magick_kernel(bluer, 9)}' out.ppm",
                        f"{convert} photo24.ppm out.ppm")],
    "negative-24": ("convert -negate", f"{convert} photo24.ppm -negate out.ppm", f"{convert} photo24.ppm out.ppm"),
    "colour-count-24": ("identify -format %k", "identify -format %k photo24.ppm > /dev/null",
                        f"{convert} photo24.ppm null:"),
    "grey-24": ("vips colourspace b-w", "vips colourspace photo24.v out.v b-w", vips_base),
    "adjust-24": ("convert -evaluate add", f"{convert} photo24.ppm -evaluate add 10% out.ppm", f"{convert} photo24.ppm out.ppm"),
    # Flood fill from (1, 1). GraphicsMagick is the peer on the flat region,
    # libvips on the maze (ImageMagick gives up on the maze, so it is not
    # timed there). draw_flood paints its file in place, so each run fills a
    # fresh copy, and the command without the fill is the same in-place draw
    # of one pixel: a copy to a new file reads and writes the whole picture,
    # which draw_flood never does, and would take that from its time.
    "flood-fill-flat": ("gm -draw floodfill",
                        "gm convert flat24.ppm -fill 'rgb(16,32,48)' -draw 'color 1,1 floodfill' out.ppm",
                        "gm convert flat24.ppm out.ppm"),
    "flood-fill-maze": ("vips draw_flood", "cp maze24.v m.v && vips draw_flood m.v '16 32 48' 1 1",
                        "cp maze24.v m.v && vips draw_rect m.v '16 32 48' 0 0 1 1"),
    # GraphicsMagick writes a 100 x 100 sample of every file of a fresh
    # copy of the folder; the copy alone is taken off.
    "thumbs-200-1t": ("gm mogrify -sample 100x100", "rm -rf t200 && cp -r thumbs200 t200 && gm mogrify -sample 100x100 t200/*",
                      "rm -rf t200 && cp -r thumbs200 t200"),
    "thumbs-200-2t": ("gm mogrify -sample 100x100 (one thread)", "rm -rf t200 && cp -r thumbs200 t200 && gm mogrify -sample 100x100 t200/*",
                      "rm -rf t200 && cp -r thumbs200 t200"),
    "thumbs-2000-1t": ("gm mogrify -sample 100x100", "rm -rf t2000 && cp -r thumbs2000 t2000 && gm mogrify -sample 100x100 t2000/*",
                       "rm -rf t2000 && cp -r thumbs2000 t2000"),
    "thumbs-2000-2t": ("gm mogrify -sample 100x100 (one thread)", "rm -rf t2000 && cp -r thumbs2000 t2000 && gm mogrify -sample 100x100 t2000/*",
                       "rm -rf t2000 && cp -r thumbs2000 t2000"),
    "tiff-none-encode": [("convert -compress none", f"{convert} photo24.ppm -compress none out.tif", f"{convert} photo24.ppm null:"),
                         ("pnmtotiff", "pnmtotiff -truecolor photo24.ppm > out.tif 2>/dev/null", "pamtopnm photo24.ppm > /dev/null")],
}

# The PNG files each side wrote: a faster writer must not make larger files.
ours_png = {"png-encode-best": "ours24.best.png", "png-encode-default": "ours24.png",
            "png-encode-fast": "ours24.fast.png"}

def file_size(name):
    path = os.path.join(data, name)
    return os.path.getsize(path) if os.path.exists(path) else None

print(f"{'operation':24} {'ours ms':>9} {'first ms':>9} {'peer ms':>9} {'ratio':>7}  peer")
for name, (median, first, note) in ours.items():
    if wanted and name not in wanted:
        continue
    choices = peers.get(name) or [("", None, None)]
    if isinstance(choices, tuple):
        choices = [choices]
    for label, cmd, base in choices:
        peer_ms = None
        if cmd and have(cmd.split()[0]):
            try:
                peer_ms = median_ms(cmd)
                if base:
                    peer_ms -= median_ms(base)
            except subprocess.CalledProcessError:
                peer_ms = None
        ratio = f"{median / peer_ms:7.2f}" if peer_ms and peer_ms > 0 else "      -"
        peer_txt = f"{peer_ms:9.1f}" if peer_ms is not None else "        -"
        sizes = ""
        if name in ours_png and peer_ms is not None:
            sizes = f" bytes ours {file_size(ours_png[name])} peer {file_size('out.png')}"
        print(f"{name:24} {median:9.1f} {first:9.1f} {peer_txt} {ratio}  {label} {note}{sizes}",
              flush=True)
sys.exit(res.returncode)

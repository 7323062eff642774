#!/bin/sh
# Regenerates the pictures keyloft shows (toolbar and menu icons, window logo,
# toolbar background) in the folder this script lives in.
#
# Debian packages it needs; missing ones are installed with apt-get:
#   python3           Debian's own /usr/bin/python3, runs the part below
#   python3-pil       composes, recolours and writes the PNG and GIF files
#   librsvg2-bin      rsvg-convert, renders the SVG icons and the drawn ones
#   tango-icon-theme  public-domain Tango icons, the source of most pictures
#
# Usage:
#   resources/make-pictures.sh           write all pictures (same bytes every run)
#   resources/make-pictures.sh --table   the same, then print the source/licence
#                                        table kept in README.md
set -eu

PACKAGES="python3 python3-pil librsvg2-bin tango-icon-theme"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done
if [ -n "$missing" ]; then
    echo "make-pictures: installing$missing" >&2
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi

cd "$(dirname "$0")"
exec /usr/bin/python3 - "$@" <<'PYTHON'
import io
import math
import os
import subprocess
import sys

from PIL import Image

TANGO = "/usr/share/icons/Tango"
# GIF has only on/off transparency: half-transparent edge pixels are blended
# against this light window grey, fully clear ones stay transparent.
GIF_MATTE = (239, 239, 239)
GIF_ALPHA_CUT = 100

# ---------------------------------------------------------------- sources ---

used = []  # sources of the picture being made, for the README table


def render_svg(svg, w, h=None):
    """Render SVG text or an SVG file path to an RGBA image of w x h pixels."""
    h = h or w
    args = ["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png"]
    if svg.lstrip().startswith("<"):
        png = subprocess.run(args, input=svg.encode(), capture_output=True, check=True).stdout
    else:
        png = subprocess.run(args + [svg], capture_output=True, check=True).stdout
    im = Image.open(io.BytesIO(png))
    im.load()
    return im.convert("RGBA")


def tango(name, size):
    """A Tango icon, e.g. tango("actions/go-up", 16).

    16 and 24 pixels come from the hand-tuned PNGs of the theme, every other
    size is rendered from its SVG."""
    png = f"{TANGO}/{size}x{size}/{name}.png"
    if os.path.exists(png):
        path = os.path.realpath(png)
        im = Image.open(path)
        im.load()
        im = im.convert("RGBA")
    else:
        path = os.path.realpath(f"{TANGO}/scalable/{name}.svg")
        im = render_svg(path, size)
    note = ("tango", path)
    if note not in used:
        used.append(note)
    return im


def drawn(what):
    note = ("drawn", what)
    if note not in used:
        used.append(note)


# ---------------------------------------------------------- drawn shapes ---

SVG_HEAD = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">'


def padlock_svg(size):
    u = 48.0 / size  # drawing units per output pixel
    return f"""{SVG_HEAD}
<defs>
 <linearGradient id="body" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#fce94f"/><stop offset="1" stop-color="#c4a000"/>
 </linearGradient>
</defs>
<path d="M14.5 24V16a9.5 9.5 0 0 1 19 0V24" fill="none" stroke="#555753" stroke-width="{max(7.0, 2.4 * u)}"/>
<path d="M14.5 24V16a9.5 9.5 0 0 1 19 0V24" fill="none" stroke="#d3d7cf" stroke-width="{max(7.0, 2.4 * u) - 2 * max(1.2, 0.6 * u)}"/>
<rect x="7.5" y="21.5" width="33" height="23" rx="3" fill="url(#body)" stroke="#8f5902" stroke-width="{max(1.2, 1.0 * u)}"/>
<path d="M24 27.5a3.6 3.6 0 0 1 2 6.6V39h-4v-4.9a3.6 3.6 0 0 1 2-6.6z" fill="#2e3436"/>
</svg>"""


def key_shapes():
    """Outline of a key lying flat, bow on the left, bit hanging below."""
    return ('<circle cx="12" cy="24" r="9.5"/>'
            '<path d="M19 20.5H45V34.5H40.5V27.5H38.5V32.5H34V27.5H19Z"/>')


def key_group(size, transform, light, dark, edge):
    """One key: outline drawn as a wide stroke under the fill, so the parts join cleanly."""
    u = 48.0 / size  # drawing units per output pixel
    sw = 2 * max(1.2, 1.0 * u)
    gid = f"k{light[1:]}"
    return f"""
<defs><linearGradient id="{gid}" x1="0" y1="0" x2="1" y2="1">
 <stop offset="0" stop-color="{light}"/><stop offset="1" stop-color="{dark}"/>
</linearGradient></defs>
<g transform="{transform}">
 <g fill="{edge}" stroke="{edge}" stroke-width="{sw}" stroke-linejoin="round">{key_shapes()}</g>
 <g fill="url(#{gid})">{key_shapes()}</g>
 <circle cx="9" cy="24" r="{max(3.2, 1.1 * u)}" fill="#ffffff" stroke="{edge}" stroke-width="{sw / 2}"/>
</g>"""


BRASS = ("#fce94f", "#c4a000", "#8f5902")
STEEL = ("#eeeeec", "#888a85", "#2e3436")


def key_svg(size):
    # bow lower left, tip upper right: leaves the lower right corner for a badge
    return SVG_HEAD + key_group(size, "translate(-2 -3) rotate(-45 24 24)", *BRASS) + "</svg>"


def keys_svg(size):
    # two keys fanned out from the lower left
    return (SVG_HEAD
            + key_group(size, "translate(10 33) rotate(-68) scale(.85) translate(-12 -24)", *STEEL)
            + key_group(size, "translate(12 37) rotate(-28) scale(.85) translate(-12 -24)", *BRASS)
            + "</svg>")


def eraser_svg(size):
    u = 48.0 / size
    sw = max(1.2, 1.0 * u)
    return f"""{SVG_HEAD}
<path d="M5 44.5H43" stroke="#888a85" stroke-width="{sw}" stroke-dasharray="{3 * sw} {2 * sw}"/>
<g transform="rotate(-38 24 24)" stroke-linejoin="round" stroke-width="{sw}">
 <rect x="3.5" y="17.5" width="16" height="15" rx="2" fill="#f69a9a" stroke="#a40000"/>
 <rect x="19.5" y="16.5" width="25" height="17" rx="2" fill="#729fcf" stroke="#204a87"/>
 <path d="M22 19.5H42" stroke="#ffffff" stroke-opacity=".6" stroke-width="{sw}"/>
</g>
</svg>"""


def password_field_svg(size):
    # an edit field showing a hidden password, in the upper part of the icon
    u = 48.0 / size
    sw = max(1.2, 1.0 * u)
    r = max(3.6, 1.4 * u)
    return f"""{SVG_HEAD}
<rect x="1.5" y="4.5" width="45" height="25" rx="3" fill="#ffffff" stroke="#555753" stroke-width="{sw}"/>
<circle cx="11" cy="17" r="{r}" fill="#2e3436"/>
<circle cx="22" cy="17" r="{r}" fill="#2e3436"/>
<circle cx="33" cy="17" r="{r}" fill="#2e3436"/>
</svg>"""


def logo_svg():
    # a steel key ring through a brass padlock's shackle and a steel key's bow;
    # the short ring arcs drawn last are the parts in front of shackle and bow
    return f"""{SVG_HEAD}
<defs>
 <linearGradient id="body" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#fce94f"/><stop offset=".55" stop-color="#edd400"/><stop offset="1" stop-color="#c4a000"/>
 </linearGradient>
 <linearGradient id="steel" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#eeeeec"/><stop offset="1" stop-color="#babdb6"/>
 </linearGradient>
</defs>
<circle cx="19" cy="11" r="8.3" fill="none" stroke="#2e3436" stroke-width="3.8"/>
<circle cx="19" cy="11" r="8.3" fill="none" stroke="#d3d7cf" stroke-width="2"/>
<g transform="translate(27.5 13.5) rotate(58) scale(.66) translate(-12 -24)">
 <g fill="#2e3436" stroke="#2e3436" stroke-width="3.2" stroke-linejoin="round">{key_shapes()}</g>
 <g fill="url(#steel)">{key_shapes()}</g>
 <circle cx="9" cy="24" r="3.6" fill="#2e3436"/>
</g>
<path d="M24.6 17.2a8.3 8.3 0 0 0 2.6 -4.8" fill="none" stroke="#2e3436" stroke-width="3.8"/>
<path d="M24.6 17.2a8.3 8.3 0 0 0 2.6 -4.8" fill="none" stroke="#d3d7cf" stroke-width="2"/>
<path d="M11.5 30V22a6.5 6.5 0 0 1 13 0V30" fill="none" stroke="#2e3436" stroke-width="5"/>
<path d="M11.5 30V22a6.5 6.5 0 0 1 13 0V30" fill="none" stroke="#d3d7cf" stroke-width="2.6"/>
<path d="M14 18.3a8.3 8.3 0 0 0 10 0" fill="none" stroke="#2e3436" stroke-width="3.8"/>
<path d="M14 18.3a8.3 8.3 0 0 0 10 0" fill="none" stroke="#d3d7cf" stroke-width="2"/>
<rect x="3.5" y="27.5" width="29" height="18" rx="3" fill="url(#body)" stroke="#8f5902" stroke-width="1.2"/>
<path d="M5 29.5H31" stroke="#ffffff" stroke-opacity=".6" stroke-width="1"/>
<path d="M18 32a3.1 3.1 0 0 1 1.7 5.7V42h-3.4v-4.3a3.1 3.1 0 0 1 1.7-5.7z" fill="#2e3436"/>
</svg>"""


def info_svg(size):
    # blue disc with a white "i", pixel units
    c = size / 2
    return f"""<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {size} {size}">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
 <stop offset="0" stop-color="#729fcf"/><stop offset="1" stop-color="#3465a4"/>
</linearGradient></defs>
<circle cx="{c}" cy="{c}" r="{c - 0.5}" fill="url(#g)" stroke="#204a87" stroke-width="1"/>
<circle cx="{c}" cy="{size * 0.29}" r="{size * 0.085}" fill="#ffffff"/>
<rect x="{c - size / 16}" y="{size * 0.42}" width="{size / 8}" height="{size * 0.38}" fill="#ffffff"/>
</svg>"""


# badges: small signs laid on the lower right corner of a base icon,
# drawn in pixel units at their own size so the strokes stay sharp

def badge_svg(b, body):
    return f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {b} {b}">{body}</svg>'


def badge_disc(b, fill, edge):
    c = b / 2
    return f'<circle cx="{c}" cy="{c}" r="{c - 0.5}" fill="{fill}" stroke="{edge}" stroke-width="1"/>'


def badge_plus(b):
    c = b / 2
    w = 1 if b < 12 else 3
    a, z = 2 if b < 12 else 3, b - (2 if b < 12 else 3)
    return badge_svg(b, badge_disc(b, "#73d216", "#4e9a06")
                     + f'<rect x="{c - w / 2}" y="{a}" width="{w}" height="{z - a}" fill="#ffffff"/>'
                     + f'<rect x="{a}" y="{c - w / 2}" width="{z - a}" height="{w}" fill="#ffffff"/>')


def badge_cross(b):
    d = 2.2 if b < 12 else 3.8
    c = b / 2
    w = 1.5 if b < 12 else 2.2
    return badge_svg(b, badge_disc(b, "#ef2929", "#a40000")
                     + f'<path d="M{c - d} {c - d}L{c + d} {c + d}M{c + d} {c - d}L{c - d} {c + d}" '
                       f'stroke="#ffffff" stroke-width="{w}"/>')


def badge_pencil(b):
    s = b / 16.0
    return badge_svg(b, f'<g transform="scale({s})" stroke-linejoin="round">'
                     '<path d="M2 14L3 10L12 1L15 4L6 13Z" fill="#fce94f" stroke="#8f5902" stroke-width="1.4"/>'
                     '<path d="M2 14L3 10L6 13Z" fill="#e9b96e" stroke="#8f5902" stroke-width="1"/>'
                     '<path d="M2 14L2.6 11.6L4.4 13.4Z" fill="#2e3436"/>'
                     '<path d="M11 2L14 5" stroke="#ef2929" stroke-width="2"/></g>')


def badge_gear(b):
    c = b / 2
    ro, ri = c - 0.5, c * 0.66
    pts = []
    for i in range(8):
        a = i * math.pi / 4
        for da, r in ((-0.24, ri), (-0.15, ro), (0.15, ro), (0.24, ri)):
            pts.append(f"{c + r * math.cos(a + da):.2f},{c + r * math.sin(a + da):.2f}")
    hole = c * 0.3
    return badge_svg(b, f'<path d="M{" L".join(pts)}Z M{c + hole},{c} a{hole},{hole} 0 1 0 {-2 * hole},0 '
                        f'a{hole},{hole} 0 1 0 {2 * hole},0Z" fill="#babdb6" fill-rule="evenodd" '
                        f'stroke="#2e3436" stroke-width="1" stroke-linejoin="round"/>')


def badge_arrow(b):
    s = b / 16.0
    return badge_svg(b, f'<g transform="scale({s})">'
                     '<path d="M1.5 5.5H8V1.5L15 8L8 14.5V10.5H1.5Z" fill="#73d216" stroke="#4e9a06" '
                     'stroke-width="1.4" stroke-linejoin="round"/></g>')


# ------------------------------------------------------------- composing ---

def blank(size):
    return Image.new("RGBA", (size, size), (0, 0, 0, 0))


def with_badge(base, badge):
    out = base.copy()
    x = out.width - badge.width
    y = out.height - badge.height
    out.alpha_composite(badge, (x, y))
    return out


def badge(kind, b):
    """A badge image. kind: plus, cross, pencil, arrow, or a Tango icon name."""
    if kind in ("plus", "cross", "pencil", "arrow", "gear"):
        drawn(f"{kind} sign")
        return render_svg(globals()[f"badge_{kind}"](b), b)
    return tango(kind, b)


def badge_size(size):
    return 9 if size <= 16 else 13


def tango_with(name, size, kind):
    return with_badge(tango(name, size), badge(kind, badge_size(size)))


def drawn_icon(what, svg_fn, size):
    drawn(what)
    return render_svg(svg_fn(size), size)


def resting(im):
    """The greyed, calm look of an icon that is not hovered or not available."""
    used.append(("greyed", ""))
    out = im.copy()
    px = out.load()
    for y in range(out.height):
        for x in range(out.width):
            r, g, b, a = px[x, y]
            lum = (299 * r + 587 * g + 114 * b) // 1000
            v = 70 + lum * 150 // 255
            px[x, y] = (v, v, v, a)
    return out


def toolbar_background(w=850, h=31):
    drawn("vertical gradient")
    top, bottom = (250, 250, 250), (226, 226, 226)
    im = Image.new("RGB", (w, h))
    for y in range(h):
        t = y / (h - 1)
        row = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        im.paste(row, (0, y, w, y + 1))
    return im


# ---------------------------------------------------------------- saving ---

def save_png(im, path):
    im.save(path, "PNG", optimize=True)


def save_gif(im, path):
    im = im.convert("RGBA")
    matte = Image.new("RGBA", im.size, GIF_MATTE + (255,))
    flat = Image.alpha_composite(matte, im).convert("RGB")
    pal = flat.quantize(colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    palette = pal.getpalette()[: 255 * 3]
    palette += [0, 0, 0] * (255 - len(palette) // 3)
    palette += list(GIF_MATTE)  # index 255: transparent
    pal.putpalette(palette)
    clear = im.getchannel("A").point(lambda a: 255 if a < GIF_ALPHA_CUT else 0)
    pal.paste(255, mask=clear)
    pal.save(path, "GIF", transparency=255, optimize=False)


# --------------------------------------------------------------- pictures ---

T = tango
DOC = "mimetypes/text-x-generic"           # an entry (one account's record)
CABINET = "apps/system-file-manager"       # a group of entries
FLOPPY = "devices/media-floppy"
CLOSE = "actions/process-stop"

PICTURES = [
    # file name, how to make it
    ("about16.png", lambda: drawn_icon("information sign", info_svg, 16)),
    ("DocExport16.png", lambda: tango_with(DOC, 16, "arrow")),
    ("Logo64.png", lambda: drawn_icon("key ring with padlock and key", lambda size: logo_svg(), 64)),
    ("exit16.png", lambda: T("actions/system-log-out", 16)),
    ("web16.png", lambda: T("apps/internet-web-browser", 16)),
    ("searchA16.png", lambda: T("actions/system-search", 16)),
    ("bg_top copy.png", toolbar_background),
    ("urgent_48.png", lambda: T("status/dialog-warning", 48)),
    ("up_16.png", lambda: T("actions/go-up", 16)),
    ("down_16.png", lambda: T("actions/go-down", 16)),
    ("next_16.png", lambda: T("actions/go-next", 16)),
    ("floppy_disk_16.png", lambda: T(FLOPPY, 16)),
    ("accountingCopy_16.png", lambda: T("actions/edit-copy", 16)),
    ("cabinet_delete_16.png", lambda: tango_with(CABINET, 16, "cross")),
    ("cabinet_add_16.png", lambda: tango_with(CABINET, 16, "plus")),
    ("cabinet_edit_16.png", lambda: tango_with(CABINET, 16, "pencil")),
    ("accounting_delete_16.png", lambda: tango_with(DOC, 16, "cross")),
    ("accounting_add_16.png", lambda: tango_with(DOC, 16, "plus")),
    ("accounting_edit_16.png", lambda: tango_with(DOC, 16, "pencil")),
    ("eraser_24.png", lambda: drawn_icon("eraser", eraser_svg, 24)),
    ("password_config_16.png", lambda: with_badge(drawn_icon("password field", password_field_svg, 16),
                                                  badge("gear", 9))),
    ("gear_16.png", lambda: T("emblems/emblem-system", 16)),
    ("padlock_16.png", lambda: drawn_icon("padlock", padlock_svg, 16)),
    ("isp_16.png", lambda: T("places/network-server", 16)),
    ("voip_16.png", lambda: T("mimetypes/text-html", 16)),
    ("downBW_16.png", lambda: resting(T("actions/go-down", 16))),
    ("upBW_16.png", lambda: resting(T("actions/go-up", 16))),
    ("closeBW_16.png", lambda: resting(T(CLOSE, 16))),
    ("nextBW_16.png", lambda: resting(T("actions/go-next", 16))),

    ("cabinet_add_24.gif", lambda: tango_with(CABINET, 24, "plus")),
    ("cabinet_delete_24.gif", lambda: tango_with(CABINET, 24, "cross")),
    ("padlock_24.gif", lambda: drawn_icon("padlock", padlock_svg, 24)),
    ("accounting_add_24.gif", lambda: tango_with(DOC, 24, "plus")),
    ("accounting_delete_24.gif", lambda: tango_with(DOC, 24, "cross")),
    ("copy_24.gif", lambda: T("actions/edit-copy", 24)),
    ("windows_window_24.gif", lambda: T("apps/preferences-system-windows", 24)),
    ("password_zoom_24.gif", lambda: with_badge(drawn_icon("key", key_svg, 24),
                                                badge("actions/system-search", 14))),
    ("password_config_24.gif", lambda: with_badge(drawn_icon("password field", password_field_svg, 24),
                                                  badge("gear", 13))),
    ("floppy_disk_24.gif", lambda: T(FLOPPY, 24)),
    ("close_24.gif", lambda: T(CLOSE, 24)),
    ("voip_24.gif", lambda: T("mimetypes/text-html", 24)),
    ("book_24.gif", lambda: T("mimetypes/x-office-address-book", 24)),
    ("eraser_24.gif", lambda: drawn_icon("eraser", eraser_svg, 24)),
    ("keys_config_24.gif", lambda: with_badge(drawn_icon("two keys", keys_svg, 24),
                                              badge("gear", 13))),
    ("keys_delete_24.gif", lambda: with_badge(drawn_icon("two keys", keys_svg, 24), badge("cross", 13))),
    ("close_16.gif", lambda: T(CLOSE, 16)),
    ("closeBW_16.gif", lambda: resting(T(CLOSE, 16))),
    ("floppy_disk_16.gif", lambda: T(FLOPPY, 16)),
    ("floppy_diskBW_16.gif", lambda: resting(T(FLOPPY, 16))),
    ("next_16.gif", lambda: T("actions/go-next", 16)),
    ("nextBW_16.gif", lambda: resting(T("actions/go-next", 16))),
    ("book_help_16.gif", lambda: with_badge(T("mimetypes/x-office-address-book", 16),
                                            badge("apps/help-browser", 10))),
    ("keys_delete_16.gif", lambda: with_badge(drawn_icon("two keys", keys_svg, 16), badge("cross", 9))),
    ("gear_16.gif", lambda: T("emblems/emblem-system", 16)),
    ("copy_16.gif", lambda: T("actions/edit-copy", 16)),
]


def describe(parts):
    """Source and licence columns of the README table for one picture."""
    tango_files = [f"`{p}`" for k, p in parts if k == "tango"]
    shapes = [w for k, w in parts if k == "drawn"]
    source, licence = [], []
    if tango_files:
        source.append("tango-icon-theme " + " + ".join(tango_files))
        licence.append("Tango: public domain")
    if shapes:
        source.append("drawn by make-pictures (" + ", ".join(shapes) + ")")
        licence.append("keyloft's own drawing")
    text = "; ".join(source)
    if ("greyed", "") in parts:
        text = "greyed by make-pictures from " + text
    return text, "; ".join(licence)


def make_all():
    table = []
    for name, make in PICTURES:
        used.clear()
        im = make()
        if name.endswith(".gif"):
            save_gif(im, name)
        else:
            save_png(im, name)
        table.append((name,) + describe(used))
    return table


def main():
    table = make_all()
    if "--table" in sys.argv[1:]:
        print("| file | source | licence |")
        print("| --- | --- | --- |")
        for name, src, lic in table:
            print(f"| `{name}` | {src} | {lic} |")
    else:
        print(f"make-pictures: wrote {len(table)} pictures in {os.getcwd()}")


main()
PYTHON

#!/usr/bin/python3
"""Draws every bitmap of the editor from code.

    tools/art/make_art.py [--out DIR]        write the pictures (default: resources/images)
    tools/art/make_art.py --check            draw into a temporary folder and compare every
                                             byte with the committed pictures; exit 1 on a difference
    tools/art/make_art.py --sheet FILE.png   one contact sheet of everything, for a reviewer

Debian's python3-cairo draws, python3-fonttools reads the glyph outlines of the
committed typefaces (resources/fonts), which are then filled as cairo paths: no
text goes through fontconfig, so the output does not depend on the fonts that
happen to be installed. The one texture (the brushed metal of the faceplate)
comes from a fixed seed. Same platform, same bytes, run after run; --check is
what the test suite runs.

The panel is 1000 x 630 design pixels and every bitmap is drawn at twice that:
each drawing function below works in design pixels on a context scaled by 2.
One light for everything: it comes from the upper left, so highlights sit up
and left, shadows fall down and right. One palette: black anodised plates and
light painted plates, aluminium knob faces, warm amber for the meter and the
reverb, readout green for the heads and the oversampling display.

The names, pixel sizes and frame counts are what the drawing code of the editor
relies on: change them only together with it. A filmstrip holds its frames top
to bottom; a knob's frame is value x 128, truncated.

What is where
-------------
bg_2.png (2000 x 1260, opaque)
    The whole faceplate behind the controls, in four plates screwed onto a dark
    chassis: the light top bar (logo and name are printed over it in near
    black), the black upper control plate (light labels, orange reverb labels),
    the light middle plate (near-black and brown switch labels) and the black
    bottom plate of the head mixer and the tape controls. It prints what no
    code draws: the group lines and captions, the legends round the mode
    selector (one at each of its click areas, naming the heads of that Mode,
    "+REV" in the reverb's orange where the Mode adds the reverb; the twelfth
    position, straight down, is the "REVERB ONLY" label that code prints), the
    bezel of the oversampling display and the shadows of the meter and the
    heads readout. It never draws a knob or a switch, nor a label of the panel.
main_knob.png (170 x 21930, 129 frames), small_knob_dark.png, small_knob_light.png (94 x 12126, 129 frames)
    A black knurled skirt under a spun-aluminium cap, with a cream pointer on
    the skirt and an engraved line on the cap; the sweep runs from -135 to
    +135 degrees. The reflections of the spun face and the chamfer stay put
    (the light does not turn with the knob); the knurl and the pointer turn.
    Eleven scale marks (longer at both ends and in the middle) in light grey
    for the black plates, or in near black for the small knobs of the light
    plate.
main_knob_shadow.png, small_knob_shadow.png, selector_shadow.png
    A soft shadow of the knob's body, cast down and right; the widget places
    it behind the knob at the same bounds.
selector1.png (236 x 2832, 12 frames)
    The mode selector: a large fluted knob with a pointer bar whose frame i
    points at 210 + 30 i degrees clockwise from straight up, the angles of the
    twelve click areas, with twelve ticks round it at the same angles (orange
    for the Modes with reverb).
meter1.png (320 x 9500, 50 frames)
    A needle meter behind glass in a black bezel, lit from behind in warm
    amber with a red zone, so that the grey copy the editor shows while
    bypassed is plainly different. Frame k puts the needle at k / 49 of the
    scale; the scale reads in dB with +3 at full deflection (frame 49) and the
    peak lamp coming on a little below 0.
led.png (100 x 3000, 30 frames)
    A red jewel lamp in a chrome bezel: frame 0 is dark glass, frame 29 full
    glow with its halo.
tape_switch.png (118 x 128, 3 frames of 42 rows)
    A three-position slide switch, handle left (RT), middle (NEW) and right
    (OLD); the two rows left under the third frame are transparent.
readout.png (416 x 88), readout_small.png (150 x 84)
    Black bezels with recessed dark-green glass windows: three on the heads
    plate, one for each head text, and one on the small plate.
oversample_1.png .. oversample_5.png (158 x 50)
    The oversampling display: "OFF", "2X", "4X", "8X", "16X" in readout green
    on dark glass, with the recess at the right where the square button sits.
Four on/off pairs, each a normal ("off") and a down ("on") picture:
    button_off/on.png     (68 x 66)  the round push buttons (tape touch, drop out)
    oversample_off/on.png (36 x 42)  the square key beside the oversampling display
    switch1_off/on.png    (86 x 46)  the two-position slide switches (reverb decay, type)
    switch2_off/on.png    (116 x 90) the lever switches of the middle plate
    "off" is the handle or lever to the left, or the key released; "on" to the
    right, or pressed. The names follow what each pair is: "button" the push
    buttons, "oversample" the key that belongs to the oversampling display,
    and of the two switches "switch1" the slide switch the panel builds first
    (reverb decay and type) and "switch2" the lever switches after it.
transparent53x22.png (53 x 7920, 360 frames, 1 bit per pixel)
    Nothing at all: every pixel transparent. The head panels use it as an
    invisible drag area.
lock.png, unlock.png (64 x 64)
    A yellow padlock, closed and open, bold enough to read at 13 x 13.
Top-bar icons (<name>_on_2x.png light, <name>_off_2x.png grey):
    prev, next (42 x 24)             triangles up and down
    save, delete, random (62 x 50)   floppy disk, waste bin, die showing five
    notifications, more (40 x 40)    bell, three bars
    bypass (40 x 40)                 power symbol, light grey (on) and dark grey (off)
"""

import argparse
import hashlib
import math
import os
import random
import struct
import sys
import tempfile
import zlib

import logging

import cairo
from fontTools.ttLib import TTFont
from fontTools.pens.basePen import BasePen

# Open Sans's kerning table is longer than its header says; fontTools reads it
# all the same, and says so.
logging.getLogger("fontTools").setLevel(logging.ERROR)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FONT_DIR = os.path.join(ROOT, "resources", "fonts")
IMAGE_DIR = os.path.join(ROOT, "resources", "images")

TAU = 2.0 * math.pi

# ---------------------------------------------------------------------------
# Palette
# ---------------------------------------------------------------------------

def rgb(hex_value, alpha=1.0):
    return ((hex_value >> 16 & 255) / 255.0, (hex_value >> 8 & 255) / 255.0, (hex_value & 255) / 255.0, alpha)

CHASSIS = 0x111213
DARK_PLATE = 0x232527        # black anodised aluminium
LIGHT_PLATE = 0xCBC8BF       # warm light paint of the middle plate
TOP_PLATE = 0xD3D4D2         # brushed aluminium of the top bar
PRINT_LIGHT = 0xACB4B8       # light print on the black plates (the code's light labels use it too)
PRINT_DARK = 0x1A1A1A        # dark print on the light plates
REVERB_ORANGE = 0xF09B1A
READOUT_GREEN = 0xA7D075
GLASS = 0x0B130C
POINTER_CREAM = 0xF2EEDF
LAMP_RED = 0xFF3B24

# Where a light comes from: up and to the left.
LIGHT_ANGLE = math.radians(-135.0)   # direction to the light in screen coordinates (x right, y down)

# ---------------------------------------------------------------------------
# Layout facts the pictures must fit (design pixels)
# ---------------------------------------------------------------------------

PANEL_W, PANEL_H = 1000, 630
SELECTOR_XY = (313, 178)
SELECTOR_SIZE = 118
SELECTOR_CENTRE = (SELECTOR_XY[0] + SELECTOR_SIZE / 2, SELECTOR_XY[1] + SELECTOR_SIZE / 2)
OVERSAMPLING_BOX = (50, 461, 79, 25)
METER_BOX = (105, 123, 160, 95)
PRESET_FRAME = (329, 46, 322, 29)    # the top bar's two framed boxes, drawn by code
RIGHT_FRAME = (862, 46, 92, 29)
READOUT_BOX = (476, 379, 208, 44)
SQUARE_BUTTON_X_IN_BOX = 56          # the square key covers the display from here on

# The plates, top to bottom: the dark ones sit under the light labels, the light
# ones under the near-black labels and the logo.
TOP_BAR = (12, 10, 988, 99)
UPPER_PLATE = (12, 100, 988, 356)
MIDDLE_PLATE = (12, 356, 988, 505)
LOWER_PLATE = (12, 505, 988, 620)

# The mode selector's twelve positions, clockwise from straight up; choice i of
# Mode sits at 210 + 30 i degrees, choice 11 ("Reverb") straight down.
def selector_angle(i):
    return math.radians((210 + 30 * i) % 360)

# Legends round the selector: the heads each position plays, and for the
# positions with reverb the reverb too, in the reverb's orange. Choice 11 has
# no legend here: the panel prints "REVERB ONLY" under the selector.
MODE_LEGENDS = [
    ("H1", False), ("H2", False), ("H3", False), ("H2+H3", False),
    ("H1", True), ("H2", True), ("H3", True), ("H1+H2", True),
    ("H2+H3", True), ("H1+H3", True), ("H1+H2+H3", True),
]

KNOB_SWEEP = math.radians(135.0)

def knob_angle(frame, frames=129):
    """Pointer angle of a knob frame, clockwise from straight up."""
    return -KNOB_SWEEP + 2.0 * KNOB_SWEEP * frame / (frames - 1)

# ---------------------------------------------------------------------------
# Type: glyph outlines from the committed TrueType files
# ---------------------------------------------------------------------------

class _CairoPen(BasePen):
    def __init__(self, glyph_set, ctx, x, y, scale):
        super().__init__(glyph_set)
        self.ctx, self.x, self.y, self.scale = ctx, x, y, scale

    def _pt(self, p):
        return self.x + p[0] * self.scale, self.y - p[1] * self.scale

    def _moveTo(self, p):
        self.ctx.move_to(*self._pt(p))

    def _lineTo(self, p):
        self.ctx.line_to(*self._pt(p))

    def _curveToOne(self, a, b, c):
        self.ctx.curve_to(*self._pt(a), *self._pt(b), *self._pt(c))

    def _closePath(self):
        self.ctx.close_path()


class Face:
    """One TrueType face, drawn as paths. Sizes are em sizes in design pixels."""

    def __init__(self, file_name):
        self.font = TTFont(os.path.join(FONT_DIR, file_name))
        self.upm = self.font["head"].unitsPerEm
        self.cmap = self.font.getBestCmap()
        self.glyphs = self.font.getGlyphSet()
        self.metrics = self.font["hmtx"]
        os2 = self.font["OS/2"]
        if getattr(os2, "sCapHeight", 0):
            self.cap_height = os2.sCapHeight / self.upm
        else:
            self.cap_height = self.font["glyf"][self.cmap[ord("H")]].yMax / self.upm
        self.kerning = {}
        if "kern" in self.font:
            for table in self.font["kern"].kernTables:
                self.kerning.update(table.kernTable)

    def _layout(self, text, size, tracking):
        scale = size / self.upm
        names = [self.cmap[ord(ch)] for ch in text]
        x, placed = 0.0, []
        for i, name in enumerate(names):
            placed.append((name, x))
            x += self.metrics[name][0] * scale + tracking * size
            if i + 1 < len(names):
                x += self.kerning.get((name, names[i + 1]), 0) * scale
        return placed, x - (tracking * size if names else 0.0)

    def width(self, text, size, tracking=0.0):
        return self._layout(text, size, tracking)[1]

    def path(self, ctx, text, x, baseline, size, align="centre", tracking=0.0):
        """Appends the text's outlines to the current path; x is the left edge,
        the centre or the right edge as align says."""
        placed, width = self._layout(text, size, tracking)
        left = {"left": x, "centre": x - width / 2.0, "right": x - width}[align]
        scale = size / self.upm
        for name, offset in placed:
            self.glyphs[name].draw(_CairoPen(self.glyphs, ctx, left + offset, baseline, scale))
        return width

    def centred_caps(self, ctx, text, cx, cy, size, tracking=0.0):
        """Capitals centred on (cx, cy)."""
        return self.path(ctx, text, cx, cy + self.cap_height * size / 2.0, size, "centre", tracking)


_faces = {}

def face(name):
    if name not in _faces:
        _faces[name] = Face({"regular": "OpenSans-Regular.ttf", "bold": "OpenSans-Bold.ttf",
                             "head": "HeadFont.ttf"}[name])
    return _faces[name]

# ---------------------------------------------------------------------------
# Drawing helpers
# ---------------------------------------------------------------------------

def new_surface(width_px, height_px, opaque=False):
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24 if opaque else cairo.FORMAT_ARGB32, width_px, height_px)
    ctx = cairo.Context(surface)
    ctx.scale(2, 2)
    return surface, ctx


def set_colour(ctx, hex_value, alpha=1.0):
    ctx.set_source_rgba(*rgb(hex_value, alpha))


def mix(a, b, t):
    """Blends two 0xRRGGBB colours."""
    out = 0
    for shift in (16, 8, 0):
        ca, cb = a >> shift & 255, b >> shift & 255
        out |= int(round(ca + (cb - ca) * t)) << shift
    return out


def shade(hex_value, amount):
    """Lighter (amount > 0, towards white) or darker (amount < 0, towards black)."""
    return mix(hex_value, 0xFFFFFF, amount) if amount >= 0 else mix(hex_value, 0x000000, -amount)


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, TAU)
    ctx.close_path()


def polar(cx, cy, r, angle):
    """Point at angle (clockwise from straight up) and radius r."""
    return cx + r * math.sin(angle), cy - r * math.cos(angle)


def linear(x0, y0, x1, y1, stops):
    pattern = cairo.LinearGradient(x0, y0, x1, y1)
    for offset, colour, alpha in stops:
        pattern.add_color_stop_rgba(offset, *rgb(colour, alpha))
    return pattern


def radial(cx0, cy0, r0, cx1, cy1, r1, stops):
    pattern = cairo.RadialGradient(cx0, cy0, r0, cx1, cy1, r1)
    for offset, colour, alpha in stops:
        pattern.add_color_stop_rgba(offset, *rgb(colour, alpha))
    return pattern


def lit_gradient(cx, cy, r, lit, unlit):
    """A linear gradient across a round part, bright towards the light."""
    dx, dy = math.cos(LIGHT_ANGLE) * r, math.sin(LIGHT_ANGLE) * r
    return linear(cx + dx, cy + dy, cx - dx, cy - dy, [(0, lit, 1), (1, unlit, 1)])


def soft_shadow(ctx, cx, cy, r, spread, alpha, dx=0.0, dy=0.0):
    """A round shadow: solid to r, fading out over spread, offset by (dx, dy)."""
    total = r + spread
    ctx.set_source(radial(cx + dx, cy + dy, 0, cx + dx, cy + dy, total,
                          [(0, 0, alpha), (r / total, 0, alpha * 0.85),
                           ((r + spread * 0.45) / total, 0, alpha * 0.35), (1, 0, 0)]))
    circle(ctx, cx + dx, cy + dy, total)
    ctx.fill()


def spun_metal(ctx, cx, cy, r, base, amount, centre_lift=0.18, lobes=2, slices=72):
    """A spun-aluminium cap: an angular sheen with bright lobes facing the
    light, fading into a brighter centre as on a shallow dome. One smooth mesh
    of pie slices whose colours blend from edge to edge and from rim to centre,
    so there are no steps for the eye and little for the PNG to store."""

    def colour_at(a):
        sheen = math.cos(lobes * (a - LIGHT_ANGLE))
        light = math.cos(a - LIGHT_ANGLE)
        value = amount * (0.6 * sheen + 0.4 * light) - 0.06
        return rgb(shade(base, max(min(value, 1.0), -1.0)))[:3]

    centre = rgb(shade(base, centre_lift))[:3]
    mesh = cairo.MeshPattern()
    step = TAU / slices
    k = 4.0 / 3.0 * math.tan(step / 4.0)      # cubic handle length of an arc
    for i in range(slices):
        a0, a1 = i * step, (i + 1) * step
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        mesh.begin_patch()
        mesh.move_to(cx, cy)
        mesh.line_to(x0, y0)
        mesh.curve_to(x0 - k * r * math.sin(a0), y0 + k * r * math.cos(a0),
                      x1 + k * r * math.sin(a1), y1 - k * r * math.cos(a1), x1, y1)
        mesh.line_to(cx, cy)
        mesh.set_corner_color_rgb(0, *centre)
        mesh.set_corner_color_rgb(1, *colour_at(a0))
        mesh.set_corner_color_rgb(2, *colour_at(a1))
        mesh.set_corner_color_rgb(3, *centre)
        mesh.end_patch()
    ctx.set_source(mesh)
    circle(ctx, cx, cy, r)
    ctx.fill()


def screw(ctx, cx, cy, r, slot_angle):
    """A countersunk slotted screw in the faceplate."""
    soft_shadow(ctx, cx, cy, r, 1.2, 0.45, 0.5, 0.7)
    ctx.set_source(lit_gradient(cx, cy, r, 0xD8DADB, 0x5A5D60))
    circle(ctx, cx, cy, r)
    ctx.fill()
    ctx.set_source(lit_gradient(cx, cy, r * 0.8, 0x8E9296, 0xC9CCCE))
    circle(ctx, cx, cy, r * 0.78)
    ctx.fill()
    dx, dy = math.cos(slot_angle) * r * 0.78, math.sin(slot_angle) * r * 0.78
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.set_line_width(r * 0.32)
    set_colour(ctx, 0x2A2C2E)
    ctx.move_to(cx - dx, cy - dy)
    ctx.line_to(cx + dx, cy + dy)
    ctx.stroke()
    ctx.set_line_width(r * 0.1)
    set_colour(ctx, 0xE6E8E9, 0.6)
    ctx.move_to(cx - dx + 0.35, cy - dy + 0.45)
    ctx.line_to(cx + dx + 0.35, cy + dy + 0.45)
    ctx.stroke()

# ---------------------------------------------------------------------------
# The background
# ---------------------------------------------------------------------------

def brushed(ctx, x0, y0, x1, y1, base, strength, seed):
    """Horizontal brushing: rows of slightly different brightness, with a few
    long streaks. Whole rows keep the PNG small; the streaks keep it alive."""
    rnd = random.Random(seed)
    set_colour(ctx, base)
    ctx.rectangle(x0, y0, x1 - x0, y1 - y0)
    ctx.fill()
    rows = int(round((y1 - y0) * 2))
    ctx.set_line_width(0.5)
    for row in range(rows):
        y = y0 + (row + 0.5) / 2.0
        v = rnd.gauss(0.0, 1.0) * strength
        set_colour(ctx, 0xFFFFFF if v > 0 else 0x000000, min(abs(v), 1.0))
        ctx.move_to(x0, y)
        ctx.line_to(x1, y)
        ctx.stroke()
    for _ in range(int((y1 - y0) * (x1 - x0) / 900)):
        y = y0 + (rnd.randrange(rows) + 0.5) / 2.0
        length = rnd.uniform(40, 260)
        x = rnd.uniform(x0 - length * 0.5, x1)
        v = rnd.gauss(0.0, 1.0) * strength * 1.6
        set_colour(ctx, 0xFFFFFF if v > 0 else 0x000000, min(abs(v), 1.0))
        ctx.move_to(max(x, x0), y)
        ctx.line_to(min(x + length, x1), y)
        ctx.stroke()


def plate(ctx, box, colour, brushed_strength, seed, light):
    """One plate of the faceplate, brushed, with bevelled edges."""
    x0, y0, x1, y1 = box
    ctx.save()
    rounded_rect(ctx, x0, y0, x1 - x0, y1 - y0, 4)
    ctx.clip()
    brushed(ctx, x0, y0, x1, y1, colour, brushed_strength, seed)
    # a broad sheen from the upper left
    ctx.set_source(linear(x0, y0, x0 + 260, y1 + 200,
                          [(0, 0xFFFFFF, 0.07 if light else 0.035), (1, 0xFFFFFF, 0.0)]))
    ctx.paint()
    ctx.set_source(linear(0, y0, 0, y1, [(0, 0x000000, 0.0), (1, 0x000000, 0.10 if light else 0.18)]))
    ctx.paint()
    ctx.restore()
    # bevel: light along the top and left, shade along the bottom and right
    ctx.set_line_width(1.0)
    set_colour(ctx, 0xFFFFFF, 0.45 if light else 0.14)
    ctx.move_to(x0 + 3, y0 + 0.5)
    ctx.line_to(x1 - 3, y0 + 0.5)
    ctx.stroke()
    set_colour(ctx, 0x000000, 0.45 if light else 0.55)
    ctx.move_to(x0 + 3, y1 - 0.5)
    ctx.line_to(x1 - 3, y1 - 0.5)
    ctx.stroke()


def printed_caption(ctx, text, cx, cy, size, colour, tracking=0.16):
    """A caption printed in bold capitals, centred on (cx, cy)."""
    bold = face("bold")
    set_colour(ctx, colour)
    bold.centred_caps(ctx, text, cx, cy, size, tracking)
    ctx.fill()


def group_frame(ctx, x0, y0, x1, y1, captions=(), dividers=(), colour=PRINT_LIGHT, alpha=0.35, size=8.5):
    """A printed frame line round a group of controls, with dividing lines
    inside it; each caption (centre x, text, colour) sits in a gap of the top line."""
    bold = face("bold")
    gaps = []
    for cx, text, _ in captions:
        half = bold.width(text, size, 0.16) / 2.0 + 6.0
        gaps.append((cx - half, y0 - 6.0, 2.0 * half, 12.0))
    ctx.save()
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.rectangle(0, 0, PANEL_W, PANEL_H)
    for g in gaps:
        ctx.rectangle(*g)
    ctx.clip()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    ctx.set_line_width(1.0)
    set_colour(ctx, colour, alpha)
    rounded_rect(ctx, x0 + 0.5, y0 + 0.5, x1 - x0 - 1.0, y1 - y0 - 1.0, 5.0)
    ctx.stroke()
    for (ax, ay, bx, by) in dividers:
        ctx.move_to(ax + 0.5, ay + 0.5)
        ctx.line_to(bx + 0.5, by + 0.5)
        ctx.stroke()
    ctx.restore()
    for cx, text, text_colour in captions:
        printed_caption(ctx, text, cx, y0 + 0.5, size, text_colour)


def mode_legends(ctx):
    """Legends round the mode selector, one at each click area (the selector's
    own ticks point at them)."""
    cx, cy = SELECTOR_CENTRE
    bold = face("bold")
    size = 8.0
    for i in range(12):
        a = selector_angle(i)
        if i == 11:
            continue
        heads, with_reverb = MODE_LEGENDS[i]
        lx, ly = polar(cx, cy, 66.0, a)
        s, c = math.sin(a), -math.cos(a)
        baseline = ly + bold.cap_height * size / 2.0 + c * 3.0
        parts = [(heads, PRINT_LIGHT)] + ([("+REV", REVERB_ORANGE)] if with_reverb else [])
        total = sum(bold.width(t, size, 0.04) for t, _ in parts)
        if s > 0.3:
            left = lx
        elif s < -0.3:
            left = lx - total
        else:
            left = lx - total / 2.0
        for text, colour in parts:
            set_colour(ctx, colour)
            left += bold.path(ctx, text, left, baseline, size, "left", 0.04) + 0.04 * size
            ctx.fill()


def drop_shadow(ctx, box, radius, depth, alpha):
    """A soft shadow under a part that stands off the plate (the meter, the
    readout): rounded rectangles, each a little larger and fainter."""
    x, y, w, h = box
    steps = 8
    for i in range(steps, 0, -1):
        grow = depth * i / steps
        rounded_rect(ctx, x - grow * 0.5 + depth * 0.35, y - grow * 0.5 + depth * 0.55,
                     w + grow, h + grow, radius + grow * 0.5)
        set_colour(ctx, 0x000000, alpha / steps)
        ctx.fill()


def inset_bevel(ctx, box, radius):
    """The lip of a recess cut into a light plate for a box that code draws:
    shaded along the top, catching the light along the bottom."""
    x, y, w, h = box
    ctx.set_line_width(1.0)
    rounded_rect(ctx, x - 0.5, y - 0.5, w + 1.0, h + 1.0, radius + 0.5)
    ctx.set_source(linear(0, y - 1, 0, y + h + 1, [(0, 0x000000, 0.35), (0.5, 0x000000, 0.12),
                                                  (0.51, 0xFFFFFF, 0.15), (1, 0xFFFFFF, 0.75)]))
    ctx.stroke()


def draw_background(ctx):
    # chassis
    ctx.set_source(linear(0, 0, 0, PANEL_H, [(0, 0x1A1B1C, 1), (1, 0x0C0D0E, 1)]))
    ctx.paint()
    ctx.set_line_width(1.0)
    set_colour(ctx, 0x000000, 0.8)
    rounded_rect(ctx, 10.5, 8.5, PANEL_W - 21, PANEL_H - 17, 6)
    ctx.stroke()

    plate(ctx, TOP_BAR, TOP_PLATE, 0.03, 11, True)
    inset_bevel(ctx, PRESET_FRAME, 3)
    inset_bevel(ctx, RIGHT_FRAME, 3)
    plate(ctx, UPPER_PLATE, DARK_PLATE, 0.035, 12, False)
    plate(ctx, MIDDLE_PLATE, LIGHT_PLATE, 0.012, 13, True)
    plate(ctx, LOWER_PLATE, DARK_PLATE, 0.035, 14, False)

    # screws at the ends of each plate
    rnd = random.Random(21)
    for (x0, y0, x1, y1) in (TOP_BAR, UPPER_PLATE, MIDDLE_PLATE, LOWER_PLATE):
        for x in (x0 + 10, x1 - 10):
            for y in ((y0 + y1) / 2.0,):
                screw(ctx, x, y, 3.6, rnd.uniform(0, math.pi))

    # upper plate: groups and the selector's legends
    group_frame(ctx, 30, 108, 272, 352, [(151, "GAIN", PRINT_LIGHT)])
    # the echo's tone and the reverb above, the tape echo itself below
    group_frame(ctx, 493, 108, 952, 352,
                [(611, "ECHO TONE", PRINT_LIGHT), (842, "REVERB", REVERB_ORANGE)],
                [(493, 239, 951, 239), (729, 108, 729, 239)])
    mode_legends(ctx)
    drop_shadow(ctx, METER_BOX, 5, 5.0, 0.55)
    drop_shadow(ctx, READOUT_BOX, 4, 4.0, 0.45)

    # the oversampling display's bezel
    x, y, w, h = OVERSAMPLING_BOX
    rounded_rect(ctx, x - 2.5, y - 2.5, w + 5, h + 5, 3.5)
    ctx.set_source(linear(0, y - 2.5, 0, y + h + 2.5, [(0, 0x5E5C57, 1), (1, 0xF2F0EA, 1)]))
    ctx.fill()
    rounded_rect(ctx, x - 1, y - 1, w + 2, h + 2, 2.5)
    set_colour(ctx, 0x0A0A0A)
    ctx.fill()


def make_background():
    surface, ctx = new_surface(2000, 1260, opaque=True)
    draw_background(ctx)
    return surface

# ---------------------------------------------------------------------------
# Knobs
# ---------------------------------------------------------------------------

class KnobStyle:
    def __init__(self, size, skirt, face_r, tick_in, tick_out, major_in, major_out, marks, ridges):
        self.size, self.skirt, self.face_r = size, skirt, face_r
        self.tick_in, self.tick_out, self.major_in, self.major_out = tick_in, tick_out, major_in, major_out
        self.marks, self.ridges = marks, ridges


MAIN_KNOB = KnobStyle(85, 28.5, 21.0, 34.0, 38.5, 33.0, 40.5, PRINT_LIGHT, 40)
SMALL_KNOB_LIGHT = KnobStyle(47, 15.2, 11.0, 18.6, 21.4, 18.0, 22.6, PRINT_LIGHT, 24)
SMALL_KNOB_DARK = KnobStyle(47, 15.2, 11.0, 18.6, 21.4, 18.0, 22.6, PRINT_DARK, 24)


def knob_static_under(style):
    """Scale marks and the parts of the knob that do not turn (below the knurl)."""
    s = style.size
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, s * 2, s * 2)
    ctx = cairo.Context(surface)
    ctx.scale(2, 2)
    c = s / 2.0
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(11):
        a = -KNOB_SWEEP + 2 * KNOB_SWEEP * i / 10
        major = i in (0, 5, 10)
        r0, r1 = (style.major_in, style.major_out) if major else (style.tick_in, style.tick_out)
        ctx.set_line_width(1.5 if major else 1.0)
        set_colour(ctx, style.marks, 1.0 if major else 0.85)
        ctx.move_to(*polar(c, c, r0, a))
        ctx.line_to(*polar(c, c, r1, a))
        ctx.stroke()
    # the skirt's body
    ctx.set_source(lit_gradient(c, c, style.skirt, 0x3A3C3F, 0x0B0B0C))
    circle(ctx, c, c, style.skirt)
    ctx.fill()
    return surface


def knob_static_over(style):
    """The spun cap and its chamfer: their reflections stay with the light."""
    s = style.size
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, s * 2, s * 2)
    ctx = cairo.Context(surface)
    ctx.scale(2, 2)
    c = s / 2.0
    f = style.face_r
    # a dark ring where the cap sits in the skirt
    circle(ctx, c, c, f + 1.6)
    set_colour(ctx, 0x050505, 0.9)
    ctx.fill()
    # chamfer
    ctx.set_source(lit_gradient(c, c, f + 1.0, 0xF4F5F6, 0x55585B))
    circle(ctx, c, c, f + 1.0)
    ctx.fill()
    spun_metal(ctx, c, c, f - 0.4, 0xA9ADB1, 0.34)
    return surface


def draw_knob_frame(ctx, style, under, over, angle):
    s = style.size
    c = s / 2.0
    ctx.save()
    ctx.scale(0.5, 0.5)
    ctx.set_source_surface(under, 0, 0)
    ctx.paint()
    ctx.restore()
    # the knurl turns with the knob: each ridge catches the light by its angle
    ridges = style.ridges
    inner = style.face_r + 1.6
    for i in range(ridges):
        a = angle + TAU * i / ridges
        screen = a - math.pi / 2          # clockwise-from-up to screen angle
        facing = math.cos(screen - LIGHT_ANGLE)
        x0, y0 = polar(c, c, inner + 0.4, a)
        x1, y1 = polar(c, c, style.skirt - 0.6, a)
        ctx.set_line_width(0.9 if s > 60 else 0.7)
        set_colour(ctx, 0xFFFFFF, 0.05 + 0.16 * max(facing, 0.0))
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.stroke()
    # rim of the skirt
    ctx.set_line_width(0.8)
    set_colour(ctx, 0x000000, 0.8)
    circle(ctx, c, c, style.skirt - 0.4)
    ctx.stroke()
    # pointer on the skirt, cream
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(2.2 if s > 60 else 1.6)
    set_colour(ctx, POINTER_CREAM)
    ctx.move_to(*polar(c, c, style.face_r + 2.6, angle))
    ctx.line_to(*polar(c, c, style.skirt - 1.4, angle))
    ctx.stroke()
    ctx.save()
    ctx.scale(0.5, 0.5)
    ctx.set_source_surface(over, 0, 0)
    ctx.paint()
    ctx.restore()
    # engraved line on the cap
    ctx.set_line_width(1.6 if s > 60 else 1.1)
    set_colour(ctx, 0x1A1B1C, 0.9)
    ctx.move_to(*polar(c, c, style.face_r * 0.35, angle))
    ctx.line_to(*polar(c, c, style.face_r - 1.2, angle))
    ctx.stroke()
    ctx.set_line_width(0.6 if s > 60 else 0.45)
    set_colour(ctx, 0xFFFFFF, 0.45)
    dx, dy = 0.45, 0.55
    p0 = polar(c, c, style.face_r * 0.35, angle)
    p1 = polar(c, c, style.face_r - 1.2, angle)
    ctx.move_to(p0[0] + dx, p0[1] + dy)
    ctx.line_to(p1[0] + dx, p1[1] + dy)
    ctx.stroke()


def make_knob_strip(style, frames=129):
    s = style.size
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, s * 2, s * 2 * frames)
    under, over = knob_static_under(style), knob_static_over(style)
    for f in range(frames):
        ctx = cairo.Context(surface)
        ctx.scale(2, 2)
        ctx.translate(0, s * f)
        ctx.rectangle(0, 0, s, s)
        ctx.clip()
        draw_knob_frame(ctx, style, under, over, knob_angle(f, frames))
    return surface


def make_shadow(size, body_r, spread, alpha):
    surface, ctx = new_surface(size * 2, size * 2)
    c = size / 2.0
    soft_shadow(ctx, c, c, body_r, spread, alpha, spread * 0.25, spread * 0.4)
    return surface

# ---------------------------------------------------------------------------
# Mode selector
# ---------------------------------------------------------------------------

SELECTOR_BODY = 44.0
SELECTOR_FACE = 33.0


def selector_bar(ctx):
    """The pointer bar's outline, pointing up (towards -y)."""
    front = -SELECTOR_FACE + 2.5
    ctx.new_path()
    ctx.move_to(0, front)
    ctx.curve_to(3.0, front + 2.0, 6.5, -12.0, 6.5, 4.0)
    ctx.arc(0, 4.0, 6.5, 0, math.pi)
    ctx.curve_to(-6.5, -12.0, -3.0, front + 2.0, 0, front)
    ctx.close_path()


def make_selector():
    s = SELECTOR_SIZE
    c = s / 2.0
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, s * 2, s * 2 * 12)
    # what does not turn: ticks, body, chamfer and spun face
    static = cairo.ImageSurface(cairo.FORMAT_ARGB32, s * 2, s * 2)
    ctx = cairo.Context(static)
    ctx.scale(2, 2)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(12):
        a = selector_angle(i)
        ctx.set_line_width(1.6)
        set_colour(ctx, REVERB_ORANGE if i >= 4 else PRINT_LIGHT)
        ctx.move_to(*polar(c, c, 48.5, a))
        ctx.line_to(*polar(c, c, 54.0, a))
        ctx.stroke()
    ctx.set_source(lit_gradient(c, c, SELECTOR_BODY, 0x3C3E41, 0x0A0A0B))
    circle(ctx, c, c, SELECTOR_BODY)
    ctx.fill()
    face_layer = cairo.ImageSurface(cairo.FORMAT_ARGB32, s * 2, s * 2)
    fctx = cairo.Context(face_layer)
    fctx.scale(2, 2)
    circle(fctx, c, c, SELECTOR_FACE + 2.0)
    set_colour(fctx, 0x050505, 0.9)
    fctx.fill()
    fctx.set_source(lit_gradient(c, c, SELECTOR_FACE + 1.2, 0xF4F5F6, 0x505356))
    circle(fctx, c, c, SELECTOR_FACE + 1.2)
    fctx.fill()
    spun_metal(fctx, c, c, SELECTOR_FACE - 0.4, 0xA7ABAF, 0.34)

    for frame in range(12):
        a = selector_angle(frame)
        ctx = cairo.Context(surface)
        ctx.scale(2, 2)
        ctx.translate(0, s * frame)
        ctx.rectangle(0, 0, s, s)
        ctx.clip()
        ctx.save()
        ctx.scale(0.5, 0.5)
        ctx.set_source_surface(static, 0, 0)
        ctx.paint()
        ctx.restore()
        # flutes round the body turn with it
        for i in range(30):
            b = a + TAU * (i + 0.5) / 30
            screen = b - math.pi / 2
            facing = math.cos(screen - LIGHT_ANGLE)
            ctx.set_line_width(2.2)
            set_colour(ctx, 0x000000, 0.45)
            ctx.move_to(*polar(c, c, SELECTOR_FACE + 2.5, b))
            ctx.line_to(*polar(c, c, SELECTOR_BODY - 0.8, b))
            ctx.stroke()
            ctx.set_line_width(0.9)
            set_colour(ctx, 0xFFFFFF, 0.04 + 0.14 * max(facing, 0.0))
            bb = b + 0.045
            ctx.move_to(*polar(c, c, SELECTOR_FACE + 2.5, bb))
            ctx.line_to(*polar(c, c, SELECTOR_BODY - 0.8, bb))
            ctx.stroke()
        ctx.set_line_width(1.0)
        set_colour(ctx, 0x000000, 0.85)
        circle(ctx, c, c, SELECTOR_BODY - 0.5)
        ctx.stroke()
        # the pointer: a cream wedge on the rim
        tip = polar(c, c, SELECTOR_BODY - 0.6, a)
        left = polar(c, c, SELECTOR_FACE + 2.6, a - 0.11)
        right = polar(c, c, SELECTOR_FACE + 2.6, a + 0.11)
        ctx.move_to(*tip)
        ctx.line_to(*left)
        ctx.line_to(*right)
        ctx.close_path()
        set_colour(ctx, POINTER_CREAM)
        ctx.fill()
        ctx.save()
        ctx.scale(0.5, 0.5)
        ctx.set_source_surface(face_layer, 0, 0)
        ctx.paint()
        ctx.restore()
        # a raised pointer bar: tapered to a point at the front, round at the back
        for dx, dy, shadow in ((0.9, 1.4, True), (0.0, 0.0, False)):
            ctx.save()
            ctx.translate(c + dx, c + dy)
            ctx.rotate(a)
            selector_bar(ctx)
            ctx.restore()
            if shadow:
                set_colour(ctx, 0x000000, 0.4)
            else:
                ctx.set_source(lit_gradient(c, c, SELECTOR_FACE, 0x505356, 0x0E0F10))
            ctx.fill()
        ctx.save()
        ctx.translate(c, c)
        ctx.rotate(a)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(2.0)
        set_colour(ctx, POINTER_CREAM)
        ctx.move_to(0, -SELECTOR_FACE + 7.0)
        ctx.line_to(0, -SELECTOR_FACE + 19.0)
        ctx.stroke()
        ctx.restore()
    return surface

# ---------------------------------------------------------------------------
# Meter and lamp
# ---------------------------------------------------------------------------

METER_W, METER_H = 160, 95
METER_PIVOT = (80.0, 126.0)
METER_SWEEP = math.radians(42.0)
METER_MARKS = [(-20, "20"), (-10, "10"), (-7, "7"), (-5, "5"), (-3, "3"), (-1, "1"), (0, "0"), (1, "1"), (2, "2"), (3, "3")]


def meter_position(db):
    """Scale position 0..1 of a level in dB: the needle is linear in amplitude,
    with +3 dB at full deflection."""
    return 10.0 ** ((db - 3.0) / 20.0)


def meter_angle(position):
    return -METER_SWEEP + 2.0 * METER_SWEEP * position


def meter_face():
    """Bezel, backlit face and scale: everything but the needle."""
    surface, ctx = new_surface(METER_W * 2, METER_H * 2)
    w, h = METER_W, METER_H
    # bezel
    rounded_rect(ctx, 0, 0, w, h, 5)
    ctx.set_source(linear(0, 0, 0, h, [(0, 0x3A3C3F, 1), (0.5, 0x1C1D1F, 1), (1, 0x0B0B0C, 1)]))
    ctx.fill()
    rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, 4.5)
    ctx.set_line_width(1.0)
    ctx.set_source(linear(0, 0, 0, h, [(0, 0xFFFFFF, 0.25), (1, 0x000000, 0.6)]))
    ctx.stroke()
    wx, wy, ww, wh = 6.0, 6.0, w - 12.0, h - 12.0
    rounded_rect(ctx, wx - 1, wy - 1, ww + 2, wh + 2, 3.5)
    ctx.set_source(linear(0, wy, 0, wy + wh, [(0, 0x000000, 1), (1, 0x5A5C5F, 1)]))
    ctx.fill()
    ctx.save()
    rounded_rect(ctx, wx, wy, ww, wh, 3)
    ctx.clip()
    # the backlight: warm amber, brightest low down where the lamp sits (a
    # vertical gradient: rows of one colour cost the PNG next to nothing)
    ctx.set_source(linear(0, wy, 0, wy + wh, [(0, 0xE0832A, 1), (0.55, 0xF6C363, 1), (1, 0xFFE9B0, 1)]))
    ctx.paint()
    px, py = METER_PIVOT
    # scale arc and red zone
    r_arc = 88.0
    a0, a1 = meter_angle(meter_position(-20)), meter_angle(1.0)
    a_zero = meter_angle(meter_position(0))
    ctx.set_line_width(1.1)
    set_colour(ctx, 0x1B1308)
    ctx.arc(px, py, r_arc, a0 - math.pi / 2, a_zero - math.pi / 2)
    ctx.stroke()
    ctx.set_line_width(4.0)
    set_colour(ctx, 0xC62C1A)
    ctx.arc(px, py, r_arc + 2.0, a_zero - math.pi / 2, a1 - math.pi / 2)
    ctx.stroke()
    bold = face("bold")
    for db, text in METER_MARKS:
        a = meter_angle(meter_position(db))
        major = db in (-20, -10, -5, -3, 0, 3)
        red = db > 0
        ctx.set_line_width(1.3 if major else 0.9)
        set_colour(ctx, 0xA0150C if red else 0x1B1308)
        ctx.move_to(*polar(px, py, r_arc, a))
        ctx.line_to(*polar(px, py, r_arc + (6.5 if major else 4.5), a))
        ctx.stroke()
        tx, ty = polar(px, py, r_arc + 12.0, a)
        bold.centred_caps(ctx, text if db <= 0 else "+" + text, tx, ty, 7.2)
        ctx.fill()
    # minor ticks between the marks
    for db in (-15, -8, -6, -4, -2, 0.5, 1.5, 2.5):
        a = meter_angle(meter_position(db))
        ctx.set_line_width(0.7)
        set_colour(ctx, 0xA0150C if db > 0 else 0x1B1308, 0.9)
        ctx.move_to(*polar(px, py, r_arc, a))
        ctx.line_to(*polar(px, py, r_arc + 3.0, a))
        ctx.stroke()
    # legend
    set_colour(ctx, 0x1B1308)
    bold.centred_caps(ctx, "dB", w / 2, 62.0, 9.5, 0.05)
    ctx.fill()
    ctx.restore()
    return surface


def meter_glass_and_pivot():
    surface, ctx = new_surface(METER_W * 2, METER_H * 2)
    w, h = METER_W, METER_H
    wx, wy, ww, wh = 6.0, 6.0, w - 12.0, h - 12.0
    ctx.save()
    rounded_rect(ctx, wx, wy, ww, wh, 3)
    ctx.clip()
    # inner shadow under the bezel's top edge, and the glass's sheen
    ctx.set_source(linear(0, wy, 0, wy + 9, [(0, 0x000000, 0.55), (1, 0x000000, 0.0)]))
    ctx.paint()
    ctx.set_source(linear(0, wy, 0, wy + wh, [(0, 0xFFFFFF, 0.0), (0.12, 0xFFFFFF, 0.2), (0.42, 0xFFFFFF, 0.05),
                                             (0.43, 0xFFFFFF, 0.0), (1, 0xFFFFFF, 0.0)]))
    ctx.paint()
    ctx.restore()
    # the needle's pivot cover at the foot of the window
    cx, cy = w / 2.0, wy + wh + 1.0
    ctx.save()
    ctx.rectangle(0, 0, w, wy + wh)
    ctx.clip()
    ctx.set_source(lit_gradient(cx, cy, 15, 0x45474A, 0x0B0B0C))
    circle(ctx, cx, cy, 15.0)
    ctx.fill()
    ctx.set_line_width(0.8)
    set_colour(ctx, 0xFFFFFF, 0.18)
    ctx.arc(cx, cy, 14.6, math.pi, 1.5 * math.pi)
    ctx.stroke()
    ctx.restore()
    return surface


def make_meter(frames=50):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, METER_W * 2, METER_H * 2 * frames)
    face_layer, glass = meter_face(), meter_glass_and_pivot()
    px, py = METER_PIVOT
    for f in range(frames):
        ctx = cairo.Context(surface)
        ctx.scale(2, 2)
        ctx.translate(0, METER_H * f)
        ctx.rectangle(0, 0, METER_W, METER_H)
        ctx.clip()
        ctx.save()
        ctx.scale(0.5, 0.5)
        ctx.set_source_surface(face_layer, 0, 0)
        ctx.paint()
        ctx.restore()
        a = meter_angle(f / (frames - 1.0))
        ctx.save()
        rounded_rect(ctx, 6, 6, METER_W - 12, METER_H - 12, 3)
        ctx.clip()
        tip = polar(px, py, 98.0, a)
        base = polar(px, py, 36.0, a)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(1.3)
        set_colour(ctx, 0x000000, 0.22)
        ctx.move_to(base[0] + 1.6, base[1] + 1.9)
        ctx.line_to(tip[0] + 1.6, tip[1] + 1.9)
        ctx.stroke()
        ctx.set_line_width(1.1)
        set_colour(ctx, 0x141414)
        ctx.move_to(*base)
        ctx.line_to(*tip)
        ctx.stroke()
        ctx.restore()
        ctx.save()
        ctx.scale(0.5, 0.5)
        ctx.set_source_surface(glass, 0, 0)
        ctx.paint()
        ctx.restore()
    return surface


LED_SIZE = 50
LED_CENTRE = (25.0, 22.0)


def make_led(frames=30):
    s = LED_SIZE
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, s * 2, s * 2 * frames)
    cx, cy = LED_CENTRE
    for f in range(frames):
        t = f / (frames - 1.0)
        glow = t ** 1.3
        ctx = cairo.Context(surface)
        ctx.scale(2, 2)
        ctx.translate(0, s * f)
        ctx.rectangle(0, 0, s, s)
        ctx.clip()
        if glow > 0:
            ctx.set_source(radial(cx, cy, 9.0, cx, cy, 24.5,
                                  [(0, LAMP_RED, 0.55 * glow), (0.4, LAMP_RED, 0.22 * glow), (1, LAMP_RED, 0.0)]))
            circle(ctx, cx, cy, 24.5)
            ctx.fill()
        soft_shadow(ctx, cx, cy, 13.5, 2.5, 0.5, 0.8, 1.2)
        # chrome bezel
        ctx.set_source(lit_gradient(cx, cy, 14, 0xF2F3F4, 0x3E4043))
        circle(ctx, cx, cy, 13.5)
        ctx.fill()
        ctx.set_source(lit_gradient(cx, cy, 12, 0x2E3033, 0xD9DBDD))
        circle(ctx, cx, cy, 11.6)
        ctx.fill()
        circle(ctx, cx, cy, 10.4)
        set_colour(ctx, 0x080808)
        ctx.fill()
        # the jewel
        core = mix(0x4A0D08, 0xFFD0B8, glow)
        mid = mix(0x2E0604, LAMP_RED, glow)
        edge = mix(0x170202, 0xB8160A, glow)
        ctx.set_source(radial(cx - 1.5, cy - 1.5, 0.5, cx, cy, 9.8,
                              [(0, core, 1), (0.45, mid, 1), (1, edge, 1)]))
        circle(ctx, cx, cy, 9.8)
        ctx.fill()
        # facets of the jewel
        for i in range(8):
            a = TAU * i / 8 + 0.2
            ctx.move_to(cx, cy)
            ctx.arc(cx, cy, 9.8, a, a + TAU / 16)
            ctx.close_path()
            set_colour(ctx, 0xFFFFFF, 0.035 + 0.03 * (1 - glow))
            ctx.fill()
        # specular highlight
        ctx.set_source(radial(cx - 3.5, cy - 4.0, 0, cx - 3.5, cy - 4.0, 5.0,
                              [(0, 0xFFFFFF, 0.75), (1, 0xFFFFFF, 0.0)]))
        circle(ctx, cx - 3.5, cy - 4.0, 5.0)
        ctx.fill()
    return surface

# ---------------------------------------------------------------------------
# Switches and buttons
# ---------------------------------------------------------------------------

def slide_handle(ctx, cx, cy, w, h):
    """A chrome slide handle with grip ridges, with its shadow."""
    rounded_rect(ctx, cx - w / 2 + 0.8, cy - h / 2 + 1.2, w, h, 2.2)
    set_colour(ctx, 0x000000, 0.45)
    ctx.fill()
    rounded_rect(ctx, cx - w / 2, cy - h / 2, w, h, 2.2)
    ctx.set_source(linear(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2,
                          [(0, 0xF4F5F6, 1), (0.5, 0xA8ACB0, 1), (1, 0x55585C, 1)]))
    ctx.fill()
    rounded_rect(ctx, cx - w / 2 + 0.5, cy - h / 2 + 0.5, w - 1, h - 1, 1.8)
    ctx.set_line_width(0.7)
    set_colour(ctx, 0x000000, 0.45)
    ctx.stroke()
    ctx.set_line_width(0.8)
    for i in range(-2, 3):
        x = cx + i * w / 6.5
        set_colour(ctx, 0x2A2C2E, 0.75)
        ctx.move_to(x, cy - h / 2 + 2.2)
        ctx.line_to(x, cy + h / 2 - 2.2)
        ctx.stroke()
        set_colour(ctx, 0xFFFFFF, 0.55)
        ctx.move_to(x + 0.6, cy - h / 2 + 2.2)
        ctx.line_to(x + 0.6, cy + h / 2 - 2.2)
        ctx.stroke()


def slide_slot(ctx, x, y, w, h):
    rounded_rect(ctx, x - 1.2, y - 1.2, w + 2.4, h + 2.4, h / 2 + 1.2)
    ctx.set_source(linear(0, y - 1.2, 0, y + h + 1.2, [(0, 0x000000, 0.55), (1, 0xFFFFFF, 0.35)]))
    ctx.fill()
    rounded_rect(ctx, x, y, w, h, h / 2)
    ctx.set_source(linear(0, y, 0, y + h, [(0, 0x020202, 1), (1, 0x242527, 1)]))
    ctx.fill()


def make_slide_switch(on):
    surface, ctx = new_surface(86, 46)
    slide_slot(ctx, 2.5, 7.5, 38, 8)
    slide_handle(ctx, 31.5 if on else 11.5, 11.5, 15, 17)
    return surface


def make_tape_switch():
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 118, 128)
    for f, x in enumerate((9.5, 29.5, 49.5)):
        ctx = cairo.Context(surface)
        ctx.scale(2, 2)
        ctx.translate(0, 21 * f)
        ctx.rectangle(0, 0, 59, 21)
        ctx.clip()
        slide_slot(ctx, 2.5, 6.5, 54, 8)
        # position dots on the slot's floor
        for dot in (9.5, 29.5, 49.5):
            circle(ctx, dot, 10.5, 0.9)
            set_colour(ctx, 0x6A6D70)
            ctx.fill()
        slide_handle(ctx, x, 10.5, 14, 17)
    return surface


def make_push_button(pressed):
    surface, ctx = new_surface(68, 66)
    cx, cy = 17.0, 16.5
    soft_shadow(ctx, cx, cy, 15.0, 1.6, 0.5, 0.6, 1.0)
    # chrome bezel ring
    ctx.set_source(lit_gradient(cx, cy, 15.5, 0xF4F5F6, 0x404346))
    circle(ctx, cx, cy, 15.3)
    ctx.fill()
    ctx.set_source(lit_gradient(cx, cy, 13.5, 0x2C2E31, 0xE0E2E4))
    circle(ctx, cx, cy, 13.4)
    ctx.fill()
    circle(ctx, cx, cy, 12.4)
    set_colour(ctx, 0x060606)
    ctx.fill()
    if pressed:
        # a lit ring round the sunken cap
        ctx.set_line_width(1.4)
        set_colour(ctx, REVERB_ORANGE, 0.95)
        circle(ctx, cx, cy, 11.6)
        ctx.stroke()
        ctx.set_source(radial(cx, cy, 10.0, cx, cy, 12.6, [(0, REVERB_ORANGE, 0.0), (0.6, REVERB_ORANGE, 0.5), (1, REVERB_ORANGE, 0.0)]))
        circle(ctx, cx, cy, 12.6)
        ctx.fill()
        ccx, ccy, r = cx + 0.3, cy + 0.6, 10.2
        ctx.set_source(lit_gradient(ccx, ccy, r, 0x2A2C2F, 0x0E0F10))
        circle(ctx, ccx, ccy, r)
        ctx.fill()
        ctx.set_source(radial(ccx - 3, ccy - 3.5, 0, ccx, ccy, r,
                              [(0, 0xFFFFFF, 0.08), (1, 0xFFFFFF, 0.0)]))
        circle(ctx, ccx, ccy, r)
        ctx.fill()
    else:
        ccx, ccy, r = cx, cy, 10.8
        soft_shadow(ctx, ccx, ccy, r, 1.5, 0.6, 0.4, 0.8)
        ctx.set_source(lit_gradient(ccx, ccy, r, 0x505357, 0x0C0C0D))
        circle(ctx, ccx, ccy, r)
        ctx.fill()
        ctx.set_source(lit_gradient(ccx, ccy, r * 0.8, 0x1A1B1D, 0x3A3D40))
        circle(ctx, ccx, ccy, r * 0.8)
        ctx.fill()
        ctx.set_source(radial(ccx - 3.2, ccy - 3.8, 0, ccx - 2, ccy - 2.5, r * 0.9,
                              [(0, 0xFFFFFF, 0.3), (0.5, 0xFFFFFF, 0.06), (1, 0xFFFFFF, 0.0)]))
        circle(ctx, ccx, ccy, r)
        ctx.fill()
    return surface


def make_square_key(pressed):
    surface, ctx = new_surface(36, 42)
    x, y, w, h = 1.5, 1.5, 15.0, 17.5
    rounded_rect(ctx, x - 0.5, y - 0.5, w + 1.0, h + 1.5, 2.5)
    set_colour(ctx, 0x000000, 0.85)
    ctx.fill()
    dy = 0.8 if pressed else 0.0
    rounded_rect(ctx, x + 0.4, y + 0.4 + dy, w - 0.8, h - 0.8 - dy * 0.5, 2.0)
    ctx.set_source(linear(0, y, 0, y + h, [(0, 0xBEBCB6 if pressed else 0xEDEBE5, 1), (1, 0x8A8883 if pressed else 0xA9A7A1, 1)]))
    ctx.fill()
    if not pressed:
        rounded_rect(ctx, x + 0.9, y + 0.9, w - 1.8, h - 3.2, 1.6)
        ctx.set_source(linear(0, y, 0, y + h, [(0, 0xFFFFFF, 0.5), (1, 0xFFFFFF, 0.0)]))
        ctx.fill()
    # a small power mark on the key
    kx, ky = x + w / 2, y + h / 2 + dy * 0.6
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(1.3)
    set_colour(ctx, 0x2C7A1E if pressed else 0x2A2A2A)
    ctx.arc(kx, ky + 0.4, 3.6, math.radians(-50), math.radians(230))
    ctx.stroke()
    ctx.move_to(kx, ky - 4.0)
    ctx.line_to(kx, ky + 0.2)
    ctx.stroke()
    return surface


def make_lever_switch(on):
    surface, ctx = new_surface(116, 90)
    cx, cy = 29.0, 20.5
    # hex nut
    soft_shadow(ctx, cx, cy, 10.0, 2.0, 0.45, 0.8, 1.3)
    ctx.new_path()
    for i in range(6):
        a = TAU * i / 6 + math.pi / 6
        ctx.line_to(cx + 10.5 * math.cos(a), cy + 10.5 * math.sin(a))
    ctx.close_path()
    ctx.set_source(lit_gradient(cx, cy, 10.5, 0xEDEFF0, 0x44474A))
    ctx.fill_preserve()
    ctx.set_line_width(0.6)
    set_colour(ctx, 0x000000, 0.5)
    ctx.stroke()
    # facets of the nut
    for i in range(6):
        a = TAU * i / 6 + math.pi / 6
        b = a + TAU / 6
        mid = (a + b) / 2
        facing = math.cos(mid - LIGHT_ANGLE)
        ctx.move_to(cx + 10.5 * math.cos(a), cy + 10.5 * math.sin(a))
        ctx.line_to(cx + 10.5 * math.cos(b), cy + 10.5 * math.sin(b))
        ctx.line_to(cx + 8.0 * math.cos(b), cy + 8.0 * math.sin(b))
        ctx.line_to(cx + 8.0 * math.cos(a), cy + 8.0 * math.sin(a))
        ctx.close_path()
        set_colour(ctx, 0xFFFFFF if facing > 0 else 0x000000, 0.22 * abs(facing))
        ctx.fill()
    # threaded collar
    ctx.set_source(lit_gradient(cx, cy, 6.5, 0xD9DBDD, 0x3A3C3F))
    circle(ctx, cx, cy, 6.4)
    ctx.fill()
    circle(ctx, cx, cy, 4.2)
    set_colour(ctx, 0x0A0A0A)
    ctx.fill()
    # the bat, leaning towards its label: left off, right on
    angle = math.radians(62.0 if on else -62.0)
    length = 21.5
    tip = polar(cx, cy, length, angle)
    # its shadow on the plate
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(4.6)
    set_colour(ctx, 0x000000, 0.3)
    ctx.move_to(cx + 1.5, cy + 2.5)
    ctx.line_to(tip[0] + 1.8, tip[1] + 3.2)
    ctx.stroke()
    # tapered chrome shaft
    nx, ny = math.cos(angle), math.sin(angle)       # normal to the shaft
    p0 = (cx - nx * 3.0, cy - ny * 3.0)
    p1 = (cx + nx * 3.0, cy + ny * 3.0)
    q0 = (tip[0] - nx * 1.8, tip[1] - ny * 1.8)
    q1 = (tip[0] + nx * 1.8, tip[1] + ny * 1.8)
    ctx.move_to(*p0)
    ctx.line_to(*q0)
    ctx.line_to(*q1)
    ctx.line_to(*p1)
    ctx.close_path()
    ctx.set_source(linear(p0[0], p0[1], p1[0], p1[1],
                          [(0, 0xFDFDFD, 1), (0.35, 0xB9BDC1, 1), (0.7, 0x5B5F63, 1), (1, 0x9FA3A7, 1)]))
    ctx.fill()
    circle(ctx, cx, cy, 2.8)
    ctx.set_source(lit_gradient(cx, cy, 2.8, 0xE8EAEC, 0x55585B))
    ctx.fill()
    # ball tip
    ctx.set_source(radial(tip[0] - 1.3, tip[1] - 1.4, 0.2, tip[0], tip[1], 3.8,
                          [(0, 0xFFFFFF, 1), (0.5, 0xB4B8BC, 1), (1, 0x4A4D51, 1)]))
    circle(ctx, tip[0], tip[1], 3.8)
    ctx.fill()
    return surface

# ---------------------------------------------------------------------------
# Readouts and the oversampling display
# ---------------------------------------------------------------------------

def glass_window(ctx, x, y, w, h, r=2.0):
    rounded_rect(ctx, x - 1, y - 1, w + 2, h + 2, r + 1)
    ctx.set_source(linear(0, y - 1, 0, y + h + 1, [(0, 0x000000, 1), (1, 0x4A4C4F, 1)]))
    ctx.fill()
    rounded_rect(ctx, x, y, w, h, r)
    ctx.set_source(linear(0, y, 0, y + h, [(0, 0x050A06, 1), (1, GLASS, 1)]))
    ctx.fill()
    ctx.save()
    rounded_rect(ctx, x, y, w, h, r)
    ctx.clip()
    ctx.set_source(linear(0, y, 0, y + 4, [(0, 0x000000, 0.6), (1, 0x000000, 0.0)]))
    ctx.paint()
    ctx.set_source(linear(x, y, x + w * 0.5, y + h, [(0, 0xFFFFFF, 0.09), (0.5, 0xFFFFFF, 0.02), (0.51, 0xFFFFFF, 0.0)]))
    ctx.paint()
    ctx.restore()


def bezel(ctx, w, h, r=4.0):
    rounded_rect(ctx, 0, 0, w, h, r)
    ctx.set_source(linear(0, 0, 0, h, [(0, 0x3E4043, 1), (0.5, 0x232426, 1), (1, 0x0E0E0F, 1)]))
    ctx.fill()
    rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, r - 0.5)
    ctx.set_line_width(1.0)
    ctx.set_source(linear(0, 0, 0, h, [(0, 0xFFFFFF, 0.28), (1, 0x000000, 0.7)]))
    ctx.stroke()


def make_readout():
    surface, ctx = new_surface(416, 88)
    bezel(ctx, 208, 44)
    for x in (12, 75, 138):
        glass_window(ctx, x - 1, 11, 60, 24)
    return surface


def make_readout_small():
    surface, ctx = new_surface(150, 84)
    bezel(ctx, 75, 42)
    glass_window(ctx, 7, 7, 61, 28)
    return surface


def make_oversample_item(text):
    surface, ctx = new_surface(158, 50)
    w, h = 79, 25
    split = SQUARE_BUTTON_X_IN_BOX - 1
    glass_window(ctx, 1, 1, split - 2, h - 2, 2.0)
    # the recess the square key sits in
    rounded_rect(ctx, split, 0, w - split, h, 2.0)
    ctx.set_source(linear(0, 0, 0, h, [(0, 0x101112, 1), (1, 0x2A2B2D, 1)]))
    ctx.fill()
    head = face("head")
    size = 12.5
    set_colour(ctx, READOUT_GREEN)
    head.centred_caps(ctx, text, split / 2.0 + 0.5, h / 2.0, size, 0.0)
    ctx.fill()
    return surface

# ---------------------------------------------------------------------------
# Padlocks and top-bar icons
# ---------------------------------------------------------------------------

def make_padlock(closed):
    """Shown at 13 x 13 pixels: a bold shackle and body, nothing finer."""
    surface, ctx = new_surface(64, 64)
    cx = 16.0
    # the shackle: a U of steel, lifted and free on the left when open
    top = 12.5 if closed else 9.5
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.set_line_width(4.0)
    ctx.new_path()
    ctx.move_to(cx - 6.0, 17.0 if closed else 13.0)
    ctx.line_to(cx - 6.0, top)
    ctx.arc(cx, top, 6.0, math.pi, TAU)
    ctx.line_to(cx + 6.0, 17.0)
    ctx.set_source(linear(cx - 8, 0, cx + 8, 0, [(0, 0xEEF0F2, 1), (0.45, 0xA3A8AD, 1), (1, 0x5A5E63, 1)]))
    ctx.stroke()
    # the body
    rounded_rect(ctx, 5.0, 15.5, 22.0, 15.0, 3.0)
    ctx.set_source(linear(0, 15.5, 0, 30.5, [(0, 0xFFE46B, 1), (0.5, 0xF5C21B, 1), (1, 0xB98A07, 1)]))
    ctx.fill()
    rounded_rect(ctx, 5.5, 16.0, 21.0, 14.0, 2.6)
    ctx.set_line_width(1.0)
    set_colour(ctx, 0x6E5204, 0.9)
    ctx.stroke()
    # keyhole
    circle(ctx, cx, 21.5, 2.2)
    set_colour(ctx, 0x3A2B02)
    ctx.fill()
    ctx.move_to(cx - 1.1, 22.0)
    ctx.line_to(cx + 1.1, 22.0)
    ctx.line_to(cx + 1.6, 27.0)
    ctx.line_to(cx - 1.6, 27.0)
    ctx.close_path()
    ctx.fill()
    return surface


ICON_LIGHT = 0xEDEFF0
ICON_GREY = 0x8E9295
POWER_LIGHT = 0xD8DCDF
POWER_DARK = 0x4C4F52


def icon_prev(ctx, w, h):
    ctx.move_to(w / 2, h / 2 - 3.4)
    ctx.line_to(w / 2 + 5.0, h / 2 + 2.6)
    ctx.line_to(w / 2 - 5.0, h / 2 + 2.6)
    ctx.close_path()
    ctx.fill()


def icon_next(ctx, w, h):
    ctx.move_to(w / 2, h / 2 + 3.4)
    ctx.line_to(w / 2 + 5.0, h / 2 - 2.6)
    ctx.line_to(w / 2 - 5.0, h / 2 - 2.6)
    ctx.close_path()
    ctx.fill()


def icon_save(ctx, w, h):
    cx, cy, s = w / 2, h / 2, 14.0
    x, y = cx - s / 2, cy - s / 2
    ctx.new_path()
    ctx.move_to(x + 1.5, y)
    ctx.line_to(x + s - 3.0, y)
    ctx.line_to(x + s, y + 3.0)
    ctx.line_to(x + s, y + s - 1.5)
    ctx.arc(x + s - 1.5, y + s - 1.5, 1.5, 0, math.pi / 2)
    ctx.line_to(x + 1.5, y + s)
    ctx.arc(x + 1.5, y + s - 1.5, 1.5, math.pi / 2, math.pi)
    ctx.line_to(x, y + 1.5)
    ctx.arc(x + 1.5, y + 1.5, 1.5, math.pi, 1.5 * math.pi)
    ctx.close_path()
    # shutter and label cut out
    ctx.rectangle(x + 3.0, y + 1.6, 7.0, 4.2)
    rounded_rect(ctx, x + 2.6, y + 8.0, s - 5.2, 4.6, 0.8)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.fill()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    ctx.rectangle(x + 7.2, y + 2.2, 1.8, 3.0)
    ctx.fill()


def icon_delete(ctx, w, h):
    cx, cy = w / 2, h / 2
    rounded_rect(ctx, cx - 6.5, cy - 6.8, 13.0, 2.2, 0.6)
    ctx.fill()
    rounded_rect(ctx, cx - 2.2, cy - 8.2, 4.4, 2.0, 0.6)
    ctx.fill()
    ctx.new_path()
    ctx.move_to(cx - 5.4, cy - 3.6)
    ctx.line_to(cx + 5.4, cy - 3.6)
    ctx.line_to(cx + 4.5, cy + 7.6)
    ctx.line_to(cx - 4.5, cy + 7.6)
    ctx.close_path()
    for dx in (-2.6, 0.0, 2.6):
        rounded_rect(ctx, cx + dx - 0.6, cy - 1.8, 1.2, 7.6, 0.6)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.fill()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)


def icon_random(ctx, w, h):
    cx, cy, s = w / 2, h / 2, 15.0
    rounded_rect(ctx, cx - s / 2, cy - s / 2, s, s, 3.2)
    for dx, dy in ((-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)):
        circle(ctx, cx + dx * 3.9, cy + dy * 3.9, 1.45)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.fill()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)


def icon_bell(ctx, w, h):
    cx, cy = w / 2, h / 2
    ctx.new_path()
    ctx.move_to(cx - 6.5, cy + 4.0)
    ctx.curve_to(cx - 4.8, cy + 2.2, cx - 5.2, cy - 0.5, cx - 5.0, cy - 2.0)
    ctx.curve_to(cx - 4.8, cy - 5.6, cx - 2.6, cy - 6.8, cx, cy - 6.8)
    ctx.curve_to(cx + 2.6, cy - 6.8, cx + 4.8, cy - 5.6, cx + 5.0, cy - 2.0)
    ctx.curve_to(cx + 5.2, cy - 0.5, cx + 4.8, cy + 2.2, cx + 6.5, cy + 4.0)
    ctx.close_path()
    ctx.fill()
    circle(ctx, cx, cy - 7.2, 1.2)
    ctx.fill()
    ctx.arc(cx, cy + 5.0, 2.0, 0, math.pi)
    ctx.close_path()
    ctx.fill()


def icon_more(ctx, w, h):
    cx, cy = w / 2, h / 2
    for dy in (-4.5, 0.0, 4.5):
        rounded_rect(ctx, cx - 6.5, cy + dy - 1.1, 13.0, 2.2, 1.1)
        ctx.fill()


def icon_bypass(ctx, w, h):
    cx, cy = w / 2, h / 2 + 0.5
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(2.0)
    ctx.arc(cx, cy, 6.2, math.radians(-55), math.radians(235))
    ctx.stroke()
    ctx.move_to(cx, cy - 8.0)
    ctx.line_to(cx, cy - 1.5)
    ctx.stroke()


# (name, width px, height px, drawing, light colour, grey colour)
ICONS = [
    ("prev", 42, 24, icon_prev, ICON_LIGHT, ICON_GREY),
    ("next", 42, 24, icon_next, ICON_LIGHT, ICON_GREY),
    ("save", 62, 50, icon_save, ICON_LIGHT, ICON_GREY),
    ("delete", 62, 50, icon_delete, ICON_LIGHT, ICON_GREY),
    ("random", 62, 50, icon_random, ICON_LIGHT, ICON_GREY),
    ("notifications", 40, 40, icon_bell, ICON_LIGHT, ICON_GREY),
    ("more", 40, 40, icon_more, ICON_LIGHT, ICON_GREY),
    ("bypass", 40, 40, icon_bypass, POWER_LIGHT, POWER_DARK),
]


def make_icon(draw, w_px, h_px, colour):
    surface, ctx = new_surface(w_px, h_px)
    set_colour(ctx, colour)
    draw(ctx, w_px / 2.0, h_px / 2.0)
    return surface

# ---------------------------------------------------------------------------
# The invisible strip: a 1-bit palette PNG written by hand
# ---------------------------------------------------------------------------

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def transparent_png(width, height):
    header = struct.pack(">IIBBBBB", width, height, 1, 3, 0, 0, 0)   # 1 bit, palette
    row = b"\x00" + b"\x00" * ((width + 7) // 8)
    pixels = zlib.compress(row * height, 9)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"PLTE", b"\x00\x00\x00")
            + png_chunk(b"tRNS", b"\x00") + png_chunk(b"IDAT", pixels) + png_chunk(b"IEND", b""))

# ---------------------------------------------------------------------------
# The whole set
# ---------------------------------------------------------------------------

def pictures():
    """Every picture as (file name, surface or PNG bytes, frame count)."""
    yield "bg_2.png", make_background(), 1
    yield "main_knob.png", make_knob_strip(MAIN_KNOB), 129
    yield "main_knob_shadow.png", make_shadow(85, MAIN_KNOB.skirt, 9.0, 0.6), 1
    yield "small_knob_dark.png", make_knob_strip(SMALL_KNOB_DARK), 129
    yield "small_knob_light.png", make_knob_strip(SMALL_KNOB_LIGHT), 129
    yield "small_knob_shadow.png", make_shadow(47, SMALL_KNOB_DARK.skirt, 5.5, 0.55), 1
    yield "selector1.png", make_selector(), 12
    yield "selector_shadow.png", make_shadow(SELECTOR_SIZE, SELECTOR_BODY, 11.0, 0.6), 1
    yield "meter1.png", make_meter(), 50
    yield "led.png", make_led(), 30
    yield "tape_switch.png", make_tape_switch(), 3
    yield "readout.png", make_readout(), 1
    yield "readout_small.png", make_readout_small(), 1
    for i, text in enumerate(("OFF", "2X", "4X", "8X", "16X")):
        yield "oversample_%d.png" % (i + 1), make_oversample_item(text), 1
    for state in ("off", "on"):
        yield "button_%s.png" % state, make_push_button(state == "on"), 1
        yield "oversample_%s.png" % state, make_square_key(state == "on"), 1
        yield "switch1_%s.png" % state, make_slide_switch(state == "on"), 1
        yield "switch2_%s.png" % state, make_lever_switch(state == "on"), 1
    yield "transparent53x22.png", transparent_png(53, 7920), 360
    yield "lock.png", make_padlock(True), 1
    yield "unlock.png", make_padlock(False), 1
    for name, w, h, draw, light, grey in ICONS:
        yield "%s_on_2x.png" % name, make_icon(draw, w, h, light), 1
        yield "%s_off_2x.png" % name, make_icon(draw, w, h, grey), 1


def write_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    written = []
    for name, picture, _ in pictures():
        path = os.path.join(out_dir, name)
        if isinstance(picture, bytes):
            with open(path, "wb") as f:
                f.write(picture)
        else:
            picture.write_to_png(path)
        written.append(name)
    return written


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def check():
    with tempfile.TemporaryDirectory() as tmp:
        names = write_all(tmp)
        bad = []
        for name in names:
            committed = os.path.join(IMAGE_DIR, name)
            if not os.path.exists(committed):
                bad.append("%s: not committed" % name)
            elif digest(committed) != digest(os.path.join(tmp, name)):
                bad.append("%s: differs from a fresh drawing" % name)
        extra = sorted(set(n for n in os.listdir(IMAGE_DIR) if n.endswith(".png")) - set(names))
        bad += ["%s: committed but no longer drawn" % n for n in extra]
    for line in bad:
        print(line)
    print("%d pictures, %d differ" % (len(names), len(bad)))
    return 1 if bad else 0

# ---------------------------------------------------------------------------
# Contact sheet
# ---------------------------------------------------------------------------

def frame_of(surface, frames, index):
    w, h = surface.get_width(), surface.get_height() // frames
    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(out)
    ctx.set_source_surface(surface, 0, -index * h)
    ctx.paint()
    return out


def as_surface(picture):
    if isinstance(picture, bytes):
        import io
        return cairo.ImageSurface.create_from_png(io.BytesIO(picture))
    return picture


def make_sheet(path):
    tiles = []
    background = None
    for name, picture, frames in pictures():
        surface = as_surface(picture)
        if name == "bg_2.png":
            background = surface
            continue
        if frames > 1 and name != "transparent53x22.png":
            if name == "tape_switch.png":
                picks = [0, 1, 2]
                frames_h = 42
                crops = []
                for i in picks:
                    out = cairo.ImageSurface(cairo.FORMAT_ARGB32, surface.get_width(), frames_h)
                    ctx = cairo.Context(out)
                    ctx.set_source_surface(surface, 0, -i * frames_h)
                    ctx.paint()
                    crops.append(out)
            else:
                picks = [0, frames // 2, frames - 1]
                crops = [frame_of(surface, frames, i) for i in picks]
            for i, crop in zip(picks, crops):
                tiles.append(("%s [%d]" % (name, i), crop))
        elif frames > 1:
            tiles.append((name + " [0]", frame_of(surface, frames, 0)))
        else:
            tiles.append((name, surface))

    margin, label_h = 12, 16
    sheet_w = 1000 + 2 * margin
    # lay the tiles out in rows, each tile on a light and a dark ground side by side
    rows, row, x, row_h = [], [], margin, 0
    for label, surf in tiles:
        tw = max(surf.get_width() * 2 + 6, int(face("regular").width(label, 9) + 4))
        th = surf.get_height() + label_h
        if x + tw > sheet_w - margin and row:
            rows.append((row, row_h))
            row, x, row_h = [], margin, 0
        row.append((label, surf, x, tw))
        x += tw + 10
        row_h = max(row_h, th)
    if row:
        rows.append((row, row_h))
    height = margin + background.get_height() // 2 + margin + sum(h + 10 for _, h in rows) + margin
    sheet = cairo.ImageSurface(cairo.FORMAT_RGB24, sheet_w, height)
    ctx = cairo.Context(sheet)
    set_colour(ctx, 0x808080)
    ctx.paint()
    ctx.save()
    ctx.translate(margin, margin)
    ctx.scale(0.5, 0.5)
    ctx.set_source_surface(background, 0, 0)
    ctx.paint()
    ctx.restore()
    y = margin + background.get_height() // 2 + margin
    regular = face("regular")
    for row, row_h in rows:
        for label, surf, x, tw in row:
            w, h = surf.get_width(), surf.get_height()
            set_colour(ctx, 0xE4E2DC)
            ctx.rectangle(x, y, w, h)
            ctx.fill()
            set_colour(ctx, 0x1E1F21)
            ctx.rectangle(x + w + 6, y, w, h)
            ctx.fill()
            for dx in (0, w + 6):
                ctx.set_source_surface(surf, x + dx, y)
                ctx.paint()
            set_colour(ctx, 0x101010)
            regular.path(ctx, label, x, y + h + 11, 9, "left")
            ctx.fill()
        y += row_h + 10
    sheet.write_to_png(path)


def main():
    parser = argparse.ArgumentParser(description="Draws the editor's bitmaps.")
    parser.add_argument("--out", default=IMAGE_DIR, help="folder to write the pictures to")
    parser.add_argument("--check", action="store_true", help="compare a fresh drawing with the committed pictures")
    parser.add_argument("--sheet", metavar="FILE", help="write a contact sheet instead")
    args = parser.parse_args()
    if args.check:
        return check()
    if args.sheet:
        make_sheet(args.sheet)
        return 0
    names = write_all(args.out)
    print("%d pictures in %s" % (len(names), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Draws the editor's images into resources/img with cairo (Debian: python3-cairo, fonts-open-sans).

Deterministic: the same packages give the same files. Run it after changing the artwork or the layout:

    /usr/bin/python3 tools/artwork/generate-artwork.py [output-folder]

Every image the editor loads is drawn three times from the same drawing code: at its own size, and at two
and three times that size for screens that show the editor scaled ("name@2x.png", "name@3x.png"). The
drawing works in the editor's logical units; only the surface and its transformation change.

The positions below are those of the editor's layout (effect/CindermillEditorLayout.h): every control is
drawn by the editor on top of the background, so the background leaves room for it exactly there.
"""

import math
import os
import random
import sys

import cairo

WIDTH, HEIGHT = 600, 236
FACE = "Open Sans"

# Layout of the controls (left, top, right, bottom), as the editor places them.
KNOBS = [
    ((24, 70, 88, 152), "IN GAIN"),
    ((112, 70, 176, 152), "SATURATION"),
    ((200, 70, 264, 152), "MIX"),
    ((288, 70, 352, 152), "OUT GAIN"),
]
KNOB_IMAGE = 64
TEXT_STRIP = 16
BYPASS = (47, 180, 65, 198)
MODE = (135, 180, 153, 198)
MODE_TEXT = (159, 180, 275, 198)
CHOICES = [((300, 180, 340, 198), "AUTO GAIN"), ((398, 180, 446, 198), "OVERSAMPLING"), ((478, 180, 550, 198), "LATENCY")]
DISPLAY = (372, 66, 584, 160)
INPUT_METER = (380, 70, 402, 156)
CURVE = (410, 72, 546, 154)
OUTPUT_METER = (554, 70, 576, 156)
# The meters' parts (editor/ILevelMeterControl.h): a clip light on top, the bars, the number below.
METER_LIGHT, METER_GAP, METER_NUMBER = 6, 3, 11
METER_FLOOR_DB, METER_CEILING_DB = -48.0, 6.0
LINK = (2, 2, 96, 26)
PRESET_BUTTON = (5, 214, 20, 229)
MESSAGE_LINE = (32, 214, 300, 229)
FOOTER_TOP = 206

# Palette: charcoal panels, warm off-white text, ember accents.
INK = (0.055, 0.058, 0.066)
PANEL_TOP = (0.135, 0.139, 0.153)
PANEL_BOTTOM = (0.086, 0.089, 0.099)
WELL = (0.043, 0.045, 0.051)
EDGE_LIGHT = (1.0, 1.0, 1.0, 0.07)
EDGE_DARK = (0.0, 0.0, 0.0, 0.55)
TEXT = (0.925, 0.898, 0.859)
TEXT_DIM = (0.60, 0.575, 0.545)
EMBER = (1.0, 0.42, 0.12)
EMBER_BRIGHT = (1.0, 0.70, 0.33)
EMBER_DEEP = (0.70, 0.20, 0.05)


def rounded_rect(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def spaced_text_width(ctx, text, spacing):
    width = 0.0
    for i, ch in enumerate(text):
        width += ctx.text_extents(ch).x_advance + (spacing if i < len(text) - 1 else 0.0)
    return width


def draw_spaced(ctx, text, cx, baseline, spacing, colour, align="center"):
    """Draws text with extra letter spacing, centred on cx (or starting at it)."""
    width = spaced_text_width(ctx, text, spacing)
    x = cx - width / 2 if align == "center" else (cx - width if align == "right" else cx)
    ctx.set_source_rgba(*colour) if len(colour) == 4 else ctx.set_source_rgb(*colour)
    for ch in text:
        ctx.move_to(x, baseline)
        ctx.show_text(ch)
        x += ctx.text_extents(ch).x_advance + spacing


def set_font(ctx, size, bold=False):
    ctx.select_font_face(FACE, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_SLIGHT)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(options)


def recess(ctx, x, y, w, h, r, fill=WELL):
    """A well cut into the panel: dark fill, shadow on the top edge, light on the bottom edge."""
    rounded_rect(ctx, x, y, w, h, r)
    ctx.set_source_rgb(*fill)
    ctx.fill()
    rounded_rect(ctx, x + 0.5, y + 0.5, w - 1, h - 1, max(r - 0.5, 0.5))
    gradient = cairo.LinearGradient(0, y, 0, y + h)
    gradient.add_color_stop_rgba(0.0, 0, 0, 0, 0.8)
    gradient.add_color_stop_rgba(0.5, 0, 0, 0, 0.2)
    gradient.add_color_stop_rgba(1.0, 1, 1, 1, 0.09)
    ctx.set_source(gradient)
    ctx.set_line_width(1.0)
    ctx.stroke()


def scaled_surface(width, height, scale):
    """A surface of width x height logical units at the scale, and a context drawing in those units."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width * scale, height * scale)
    ctx = cairo.Context(surface)
    ctx.scale(scale, scale)
    return surface, ctx


def meter_position(db):
    return min(max((db - METER_FLOOR_DB) / (METER_CEILING_DB - METER_FLOOR_DB), 0.0), 1.0)


def meter_tracks(ctx, rect, ticks_left):
    """The unlit parts of a meter: the clip light's lens, the two bar tracks and ticks at whole steps."""
    left, top, right, bottom = rect
    ctx.rectangle(left, top, right - left, METER_LIGHT)
    ctx.set_source_rgb(0.13, 0.06, 0.05)
    ctx.fill()
    bar_top = top + METER_LIGHT + METER_GAP
    bar_bottom = bottom - METER_NUMBER - METER_GAP
    width = right - left
    bar = (width * 3) // 7
    for x in (left, right - bar):
        ctx.rectangle(x, bar_top, bar, bar_bottom - bar_top)
        ctx.set_source_rgb(0.075, 0.078, 0.088)
        ctx.fill()
    # Ticks at 0, -6, -12, -24 and -48 dB on the side facing the curve; 0 dB brighter.
    for db in (0, -6, -12, -24, -48):
        y = round(bar_bottom - meter_position(db) * (bar_bottom - bar_top))
        x = right + 1 if ticks_left else left - 4
        ctx.rectangle(x, y - 0.5, 3, 1)
        ctx.set_source_rgba(*EMBER, 0.8) if db == 0 else ctx.set_source_rgba(*TEXT_DIM, 0.6)
        ctx.fill()


def display(ctx):
    """The display: one dark screen holding the input meter, the transfer curve and the output meter."""
    dl, dt, dr, db = DISPLAY
    recess(ctx, dl, dt, dr - dl, db - dt, 5, fill=INK)
    set_font(ctx, 9, bold=True)
    for rect, label in ((INPUT_METER, "IN"), (CURVE, "TRANSFER"), (OUTPUT_METER, "OUT")):
        draw_spaced(ctx, label, (rect[0] + rect[2]) / 2, dt - 5, 1.6, TEXT)
    meter_tracks(ctx, INPUT_METER, True)
    meter_tracks(ctx, OUTPUT_METER, False)
    cl, ct, cr, cb = CURVE
    ctx.rectangle(cl, ct, cr - cl, cb - ct)
    screen = cairo.LinearGradient(0, ct, 0, cb)
    screen.add_color_stop_rgb(0.0, 0.060, 0.062, 0.070)
    screen.add_color_stop_rgb(1.0, 0.040, 0.042, 0.048)
    ctx.set_source(screen)
    ctx.fill()


def background(path, scale):
    surface, ctx = scaled_surface(WIDTH, HEIGHT, scale)

    # Panel: a vertical charcoal gradient with a faint grain.
    gradient = cairo.LinearGradient(0, 0, 0, HEIGHT)
    gradient.add_color_stop_rgb(0.0, *PANEL_TOP)
    gradient.add_color_stop_rgb(1.0, *PANEL_BOTTOM)
    ctx.set_source(gradient)
    ctx.paint()
    rng = random.Random(20261224)
    for _ in range(2600):
        x, y = rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT)
        light = rng.random() < 0.5
        ctx.set_source_rgba(1, 1, 1, 0.018) if light else ctx.set_source_rgba(0, 0, 0, 0.05)
        ctx.rectangle(int(x), int(y), 1, 1)
        ctx.fill()

    # A warm glow rising from the bottom, as from embers below the panel.
    glow = cairo.RadialGradient(WIDTH / 2, HEIGHT + 60, 10, WIDTH / 2, HEIGHT + 60, 300)
    glow.add_color_stop_rgba(0.0, *EMBER, 0.10)
    glow.add_color_stop_rgba(1.0, *EMBER, 0.0)
    ctx.set_source(glow)
    ctx.paint()

    # Header band with the name and the maker in the link area.
    ctx.rectangle(0, 0, WIDTH, 31)
    ctx.set_source_rgba(0, 0, 0, 0.32)
    ctx.fill()
    header_line = cairo.LinearGradient(0, 0, WIDTH, 0)
    header_line.add_color_stop_rgba(0.0, *EMBER, 0.0)
    header_line.add_color_stop_rgba(0.08, *EMBER, 0.85)
    header_line.add_color_stop_rgba(0.5, *EMBER_DEEP, 0.55)
    header_line.add_color_stop_rgba(1.0, *EMBER_DEEP, 0.0)
    ctx.rectangle(0, 31, WIDTH, 1)
    ctx.set_source(header_line)
    ctx.fill()
    ctx.rectangle(0, 32, WIDTH, 1)
    ctx.set_source_rgba(1, 1, 1, 0.04)
    ctx.fill()

    # Ember mark: a small diamond with a glow, left of the name.
    mark_x, mark_y = LINK[0] + 7, LINK[1] + 10
    halo = cairo.RadialGradient(mark_x, mark_y, 0, mark_x, mark_y, 7)
    halo.add_color_stop_rgba(0.0, *EMBER_BRIGHT, 0.55)
    halo.add_color_stop_rgba(1.0, *EMBER, 0.0)
    ctx.set_source(halo)
    ctx.arc(mark_x, mark_y, 7, 0, 2 * math.pi)
    ctx.fill()
    ctx.move_to(mark_x, mark_y - 4.5)
    ctx.line_to(mark_x + 3.2, mark_y)
    ctx.line_to(mark_x, mark_y + 4.5)
    ctx.line_to(mark_x - 3.2, mark_y)
    ctx.close_path()
    diamond = cairo.LinearGradient(0, mark_y - 4.5, 0, mark_y + 4.5)
    diamond.add_color_stop_rgb(0.0, *EMBER_BRIGHT)
    diamond.add_color_stop_rgb(1.0, *EMBER)
    ctx.set_source(diamond)
    ctx.fill()

    set_font(ctx, 14.5, bold=True)
    ctx.set_source_rgb(*TEXT)
    ctx.move_to(LINK[0] + 14, LINK[1] + 15)
    ctx.show_text("Cindermill")
    set_font(ctx, 6.5, bold=True)
    draw_spaced(ctx, "MARROWLINE", LINK[0] + 15, LINK[1] + 23, 1.35, EMBER, align="left")

    set_font(ctx, 7.5, bold=True)
    draw_spaced(ctx, "TWO-BAND SATURATOR", WIDTH - 12, 19, 1.6, TEXT_DIM, align="right")

    # Knob sections: label above, a soft well under the knob, a recessed strip for the value text.
    for (left, top, right, bottom), label in KNOBS:
        cx = (left + right) / 2
        cy = top + KNOB_IMAGE / 2
        well = cairo.RadialGradient(cx, cy + 2, 18, cx, cy + 2, 34)
        well.add_color_stop_rgba(0.0, 0, 0, 0, 0.55)
        well.add_color_stop_rgba(1.0, 0, 0, 0, 0.0)
        ctx.set_source(well)
        ctx.arc(cx, cy + 2, 34, 0, 2 * math.pi)
        ctx.fill()
        set_font(ctx, 9, bold=True)
        draw_spaced(ctx, label, cx, top - 9, 1.6, TEXT)
        # Ember ticks under the label, pointing at the knob.
        ctx.set_source_rgba(*EMBER, 0.9)
        ctx.rectangle(round(cx) - 6, top - 5, 12, 1)
        ctx.fill()
        recess(ctx, left, bottom - TEXT_STRIP, right - left, TEXT_STRIP, 3)

    # Bypass button and mode switch: labels above, bezels around the 18 x 18 images; the mode's text sits
    # in a well to the right of its switch.
    for (left, top, right, bottom), label in ((BYPASS, "BYPASS"), (MODE, "MODE")):
        cx = (left + right) / 2
        set_font(ctx, 8, bold=True)
        draw_spaced(ctx, label, cx, top - 8, 1.5, TEXT_DIM)
        recess(ctx, left - 3, top - 3, right - left + 6, bottom - top + 6, 4, fill=INK)
    ml, mt, mr, mb = MODE_TEXT
    recess(ctx, ml, mt, mr - ml, mb - mt, 3)

    # The choices: a label above a well for the value's text.
    for (left, top, right, bottom), label in CHOICES:
        set_font(ctx, 8, bold=True)
        draw_spaced(ctx, label, (left + right) / 2, top - 8, 1.5, TEXT_DIM)
        recess(ctx, left, top, right - left, bottom - top, 3)

    display(ctx)

    # Footer band: the preset button's save/load mark and the message line.
    ctx.rectangle(0, FOOTER_TOP, WIDTH, HEIGHT - FOOTER_TOP)
    ctx.set_source_rgba(0, 0, 0, 0.30)
    ctx.fill()
    ctx.rectangle(0, FOOTER_TOP, WIDTH, 1)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.fill()
    ctx.rectangle(0, FOOTER_TOP + 1, WIDTH, 1)
    ctx.set_source_rgba(1, 1, 1, 0.05)
    ctx.fill()

    bl, bt, br, bb = PRESET_BUTTON
    rounded_rect(ctx, bl + 0.5, bt + 0.5, br - bl - 1, bb - bt - 1, 3)
    ctx.set_source_rgb(0.19, 0.195, 0.215)
    ctx.fill_preserve()
    ctx.set_source_rgba(*EMBER, 0.8)
    ctx.set_line_width(1.0)
    ctx.stroke()
    # Two arrows, up (save) and down (load).
    ctx.set_source_rgb(*EMBER_BRIGHT)
    ctx.set_line_width(1.3)
    mx = (bl + br) / 2
    ctx.move_to(mx - 2.5, bt + 4.2)
    ctx.line_to(mx - 2.5, bb - 3.5)
    ctx.stroke()
    ctx.move_to(mx - 4.6, bt + 6.3)
    ctx.line_to(mx - 2.5, bt + 3.8)
    ctx.line_to(mx - 0.4, bt + 6.3)
    ctx.stroke()
    ctx.move_to(mx + 2.5, bt + 3.5)
    ctx.line_to(mx + 2.5, bb - 4.2)
    ctx.stroke()
    ctx.move_to(mx + 0.4, bb - 6.3)
    ctx.line_to(mx + 2.5, bb - 3.8)
    ctx.line_to(mx + 4.6, bb - 6.3)
    ctx.stroke()

    ml, mt, mr, mb = MESSAGE_LINE
    # The text cell starts at the line's top; its capitals sit about a pixel below the middle.
    recess(ctx, ml - 2, mt + 1, mr - ml + 4, mb - mt + 1, 3)

    set_font(ctx, 7.5, bold=True)
    draw_spaced(ctx, "CLICK: SAVE    RIGHT-CLICK: LOAD", WIDTH - 12, MESSAGE_LINE[1] + 11, 1.2, TEXT_DIM,
                align="right")

    surface.write_to_png(path)


def knob_strip(path, scale, frames=101):
    size = KNOB_IMAGE
    surface, ctx = scaled_surface(size, size * frames, scale)
    start = math.radians(135)
    sweep = math.radians(270)
    for frame in range(frames):
        value = frame / (frames - 1)
        ctx.save()
        ctx.translate(0, frame * size)
        cx = cy = size / 2
        # Value arc: a dark track with the ember arc over it up to the value.
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(4.0)
        ctx.set_source_rgba(0, 0, 0, 0.75)
        ctx.arc(cx, cy, 28, start, start + sweep)
        ctx.stroke()
        ctx.set_line_width(2.0)
        ctx.set_source_rgba(1, 1, 1, 0.06)
        ctx.arc(cx, cy, 28, start, start + sweep)
        ctx.stroke()
        if value > 0:
            end = start + sweep * value
            ctx.set_line_width(6.0)
            ctx.set_source_rgba(*EMBER, 0.22)
            ctx.arc(cx, cy, 28, start, end)
            ctx.stroke()
            arc = cairo.LinearGradient(0, size, size, 0)
            arc.add_color_stop_rgb(0.0, *EMBER_DEEP)
            arc.add_color_stop_rgb(0.55, *EMBER)
            arc.add_color_stop_rgb(1.0, *EMBER_BRIGHT)
            ctx.set_line_width(3.0)
            ctx.set_source(arc)
            ctx.arc(cx, cy, 28, start, end)
            ctx.stroke()
        # Shadow under the body.
        shadow = cairo.RadialGradient(cx, cy + 2.5, 17, cx, cy + 2.5, 25)
        shadow.add_color_stop_rgba(0.0, 0, 0, 0, 0.7)
        shadow.add_color_stop_rgba(1.0, 0, 0, 0, 0.0)
        ctx.set_source(shadow)
        ctx.arc(cx, cy + 2.5, 25, 0, 2 * math.pi)
        ctx.fill()
        # Body: a dark machined cap with a bright rim at the top.
        ctx.arc(cx, cy, 21.5, 0, 2 * math.pi)
        body = cairo.LinearGradient(0, cy - 21.5, 0, cy + 21.5)
        body.add_color_stop_rgb(0.0, 0.30, 0.31, 0.34)
        body.add_color_stop_rgb(1.0, 0.10, 0.105, 0.115)
        ctx.set_source(body)
        ctx.fill()
        ctx.arc(cx, cy, 18.0, 0, 2 * math.pi)
        face = cairo.RadialGradient(cx - 5, cy - 7, 1, cx, cy, 19)
        face.add_color_stop_rgb(0.0, 0.235, 0.243, 0.265)
        face.add_color_stop_rgb(1.0, 0.135, 0.14, 0.155)
        ctx.set_source(face)
        ctx.fill()
        ctx.set_line_width(1.0)
        ctx.arc(cx, cy, 21.0, 0, 2 * math.pi)
        rim = cairo.LinearGradient(0, cy - 21, 0, cy + 21)
        rim.add_color_stop_rgba(0.0, 1, 1, 1, 0.28)
        rim.add_color_stop_rgba(0.5, 1, 1, 1, 0.03)
        rim.add_color_stop_rgba(1.0, 0, 0, 0, 0.5)
        ctx.set_source(rim)
        ctx.stroke()
        # Pointer from near the centre to the rim, with a glowing tip.
        angle = start + sweep * value
        dx, dy = math.cos(angle), math.sin(angle)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(4.2)
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.move_to(cx + dx * 6, cy + dy * 6 + 0.8)
        ctx.line_to(cx + dx * 16.5, cy + dy * 16.5 + 0.8)
        ctx.stroke()
        ctx.set_line_width(2.6)
        ctx.set_source_rgb(*TEXT)
        ctx.move_to(cx + dx * 6, cy + dy * 6)
        ctx.line_to(cx + dx * 16.5, cy + dy * 16.5)
        ctx.stroke()
        ctx.set_source_rgb(*EMBER_BRIGHT)
        ctx.arc(cx + dx * 16.5, cy + dy * 16.5, 1.6, 0, 2 * math.pi)
        ctx.fill()
        ctx.restore()
    surface.write_to_png(path)


def button_face(ctx, x, y, size, lit):
    """An 18 x 18 push button; lit shows the ember lamp."""
    rounded_rect(ctx, x + 0.5, y + 0.5, size - 1, size - 1, 3.5)
    body = cairo.LinearGradient(0, y, 0, y + size)
    body.add_color_stop_rgb(0.0, 0.27, 0.28, 0.31)
    body.add_color_stop_rgb(1.0, 0.13, 0.135, 0.15)
    ctx.set_source(body)
    ctx.fill_preserve()
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(0, 0, 0, 0.8)
    ctx.stroke()
    rounded_rect(ctx, x + 1.5, y + 1.5, size - 3, size - 3, 2.5)
    ctx.set_source_rgba(1, 1, 1, 0.10)
    ctx.stroke()


def bypass_button(path, scale):
    size = 18
    surface, ctx = scaled_surface(size, size * 2, scale)
    # Frame 1 is the effect at work (Bypass off): the power lamp is lit; frame 2, bypassed, is dark.
    for frame, lit in enumerate((True, False)):
        y = frame * size
        button_face(ctx, 0, y, size, lit)
        cx, cy = size / 2, y + size / 2
        if lit:
            glow = cairo.RadialGradient(cx, cy, 0, cx, cy, 7.5)
            glow.add_color_stop_rgba(0.0, *EMBER_BRIGHT, 0.9)
            glow.add_color_stop_rgba(1.0, *EMBER, 0.0)
            ctx.set_source(glow)
            ctx.arc(cx, cy, 7.5, 0, 2 * math.pi)
            ctx.fill()
        # A power mark: an open ring with a bar.
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(1.6)
        ctx.set_source_rgb(*(EMBER_BRIGHT if lit else TEXT_DIM))
        ctx.arc(cx, cy + 0.5, 4.2, math.radians(-60), math.radians(240))
        ctx.stroke()
        ctx.move_to(cx, cy - 4.8)
        ctx.line_to(cx, cy - 0.5)
        ctx.stroke()
    surface.write_to_png(path)


def mode_switch(path, scale):
    size = 18
    surface, ctx = scaled_surface(size, size * 4, scale)
    for frame, letter in enumerate("ABCD"):
        y = frame * size
        button_face(ctx, 0, y, size, True)
        rounded_rect(ctx, 3, y + 3, size - 6, size - 6, 2)
        ctx.set_source_rgb(*WELL)
        ctx.fill()
        set_font(ctx, 11, bold=True)
        extents = ctx.text_extents(letter)
        x = (size - extents.width) / 2 - extents.x_bearing
        baseline = y + (size - extents.height) / 2 - extents.y_bearing
        ctx.set_source_rgba(*EMBER, 0.35)
        for ox, oy in ((-0.6, 0), (0.6, 0), (0, -0.6), (0, 0.6)):
            ctx.move_to(x + ox, baseline + oy)
            ctx.show_text(letter)
        ctx.set_source_rgb(*EMBER_BRIGHT)
        ctx.move_to(x, baseline)
        ctx.show_text(letter)
    surface.write_to_png(path)


def spinner_strip(path, frames=75):
    size = 32
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size * frames)
    ctx = cairo.Context(surface)
    for frame in range(frames):
        ctx.save()
        ctx.translate(size / 2, frame * size + size / 2)
        ctx.rotate(2 * math.pi * frame / frames)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        for i in range(12):
            ctx.set_source_rgba(*EMBER, 0.15 + 0.85 * i / 11)
            ctx.set_line_width(2.4)
            a = 2 * math.pi * i / 12
            ctx.move_to(math.cos(a) * 7, math.sin(a) * 7)
            ctx.line_to(math.cos(a) * 12, math.sin(a) * 12)
            ctx.stroke()
        ctx.restore()
    surface.write_to_png(path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "img")
    os.makedirs(out, exist_ok=True)
    for scale, suffix in ((1, ""), (2, "@2x"), (3, "@3x")):
        background(os.path.join(out, f"background{suffix}.png"), scale)
        bypass_button(os.path.join(out, f"button_18_2f{suffix}.png"), scale)
        mode_switch(os.path.join(out, f"AB_18_4f{suffix}.png"), scale)
        knob_strip(os.path.join(out, f"knob_64_101f{suffix}.png"), scale)
    # Never loaded by the editor, so it exists at its own size only.
    spinner_strip(os.path.join(out, "spinner_32_75f.png"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The picture of docs/architecture.md: Cindermill's libraries and which one includes and links which.

Each box is a library; an arrow runs from a library to one it sees (includes and links). Every arrow
points down the page. Edit the tables below when the libraries change, then run

    /usr/bin/python3 tools/plots/draw-architecture.py [--output docs/architecture.png]
"""

import argparse
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.patches import FancyArrowPatch, FancyBboxPatch  # noqa: E402

# name: (centre x, centre y, width, title, detail, colour)
BOXES = {
    "vst3": (2.0, 8.4, 3.4, "vst3/  IEffectVST3", "the VST 3 binding: one object\ntoward the host", "#f2d7b6"),
    "lv2": (6.0, 8.4, 3.4, "lv2/  IEffectLV2", "the LV2 binding: ports, run,\nstate, the UI side", "#f2d7b6"),
    "panel": (10.0, 8.4, 3.4, "effect/  the panel", "BuildCindermillEditor:\nthe effect's editor", "#cfe3c4"),
    "windows": (14.2, 8.4, 3.6, "window layers", "editor/x11 (X11), editor/win\n(Win32), editor/headless", "#d6d0ea"),
    "sdk": (1.0, 5.6, 1.8, "vst3/sdk/", "our VST 3\ndeclarations", "#f2d7b6"),
    "effect": (8.0, 5.6, 3.2, "effect/  Cindermill", "the effect (IEffect),\nbuilt once for every format", "#cfe3c4"),
    "editor": (12.6, 5.6, 3.4, "editor/", "IGraphics, the controls, the\nrules above the window seam", "#d6d0ea"),
    "core": (4.0, 3.2, 3.6, "core/  IEffectBase", "owns the effect, calls the host\nthrough IEffectHost", "#c9dcee"),
    "dsp": (8.0, 3.2, 2.8, "effect/dsp/", "the engine: filters,\ncurves, kernels", "#cfe3c4"),
    "raster": (13.4, 3.2, 2.8, "editor/raster/", "bitmaps, PNG,\ntext (FreeType)", "#d6d0ea"),
    "parameters": (8.0, 0.9, 5.6, "core/  the parameter model", "IParameter, IText, and the editor's face\nof the plug-in: IEditorDelegate, IEditorLink", "#c9dcee"),
}
BOX_HEIGHT = 1.25

# (from, to, curvature): the library on the left sees the one on the right.
ARROWS = [
    ("vst3", "sdk", 0.0),
    ("vst3", "core", 0.0),
    ("vst3", "editor", 0.05),
    ("lv2", "core", 0.0),
    ("lv2", "editor", 0.0),
    ("panel", "effect", 0.0),
    ("panel", "editor", 0.0),
    ("windows", "editor", 0.0),
    ("effect", "core", 0.0),
    ("effect", "dsp", 0.0),
    ("editor", "parameters", 0.0),
    ("editor", "raster", 0.0),
    ("core", "parameters", 0.0),
]


def anchors(source, target):
    """An arrow leaves the bottom of its source and enters the top of its target, each at the side
    facing the other, so that arrows from one box spread out."""
    def along(box, other):
        offset = max(-0.38, min(0.38, (other[0] - box[0]) / 10.0)) * box[2]
        return box[0] + offset
    return ((along(source, target), source[1] - BOX_HEIGHT / 2),
            (along(target, source), target[1] + BOX_HEIGHT / 2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--output", default=os.path.join(here, "..", "..", "docs", "architecture.png"))
    arguments = parser.parse_args()

    fig, ax = plt.subplots(figsize=(12.0, 7.7))
    ax.set_xlim(-0.2, 16.2)
    ax.set_ylim(-0.1, 9.5)
    ax.axis("off")

    for row, (label, y) in enumerate((("bindings, panel,\nwindow layers", 8.4), ("effect, editor", 5.6),
                                      ("core, engine,\nraster kit", 3.2), ("parameter model", 0.9))):
        ax.text(-0.15, y + 0.85, label, fontsize=8, color="#777777", va="bottom", ha="left")

    for name, (x, y, width, title, detail, colour) in BOXES.items():
        ax.add_patch(FancyBboxPatch((x - width / 2, y - BOX_HEIGHT / 2), width, BOX_HEIGHT,
                                    boxstyle="round,pad=0.02,rounding_size=0.12", facecolor=colour,
                                    edgecolor="#444444", linewidth=1.0, zorder=2))
        ax.text(x, y + 0.3, title, ha="center", va="center", fontsize=10.5, fontweight="bold", zorder=3)
        ax.text(x, y - 0.22, detail, ha="center", va="center", fontsize=8.5, zorder=3, linespacing=1.15)

    for source, target, bend in ARROWS:
        a, b = BOXES[source], BOXES[target]
        start, end = anchors(a, b)
        ax.add_patch(FancyArrowPatch(start, end, arrowstyle="-|>", mutation_scale=14, linewidth=1.2,
                                     color="#333333", connectionstyle=f"arc3,rad={bend}", zorder=1))

    ax.text(16.1, -0.05, "an arrow: includes and links.  The modules (Cindermill.vst3, Cindermill.lv2)\n"
            "link a binding, the effect, its panel and one window layer.", fontsize=8,
            color="#555555", ha="right", va="bottom")
    fig.tight_layout()
    fig.savefig(arguments.output, dpi=100)
    print(f"wrote {os.path.normpath(arguments.output)}")


if __name__ == "__main__":
    main()

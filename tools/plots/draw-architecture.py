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
    "vst3": (1.7, 8.4, 3.1, "vst3/  IEffectVST3", "the VST 3 binding: one\nobject toward the host", "#f2d7b6"),
    "lv2": (5.1, 8.4, 3.1, "lv2/  IEffectLV2", "the LV2 plug-in's binding:\nports, run, state", "#f2d7b6"),
    "panel": (8.5, 8.4, 3.1, "effect/  the panel", "BuildCindermillEditor:\nthe effect's editor", "#cfe3c4"),
    "uimodel": (11.9, 8.4, 3.1, "lv2/  ILv2UiModel", "the LV2 UI: the editor\nfed by port events", "#f2d7b6"),
    "windows": (15.3, 8.4, 3.1, "window layers", "editor/x11 (X11), editor/win\n(Win32), editor/headless", "#d6d0ea"),
    "sdk": (0.9, 5.9, 1.8, "vst3/sdk/", "our VST 3\ndeclarations", "#f2d7b6"),
    "effect": (7.5, 5.9, 3.0, "effect/  Cindermill", "the effect (IEffect),\nbuilt once", "#cfe3c4"),
    "editor": (13.0, 5.9, 3.2, "editor/", "IGraphics, the controls, the\nrules above the window seam", "#d6d0ea"),
    "core": (4.0, 3.4, 3.6, "core/  IEffectBase", "owns the effect, calls the host\nthrough IEffectHost", "#c9dcee"),
    "raster": (14.8, 3.4, 2.4, "editor/raster/", "bitmaps, PNG,\ntext (FreeType)", "#d6d0ea"),
    "parameters": (6.0, 0.9, 5.4, "core/  the parameter model", "IParameter, IText, and the editor's\nface: IEditorDelegate, IEditorLink", "#c9dcee"),
    "dsp": (11.0, 0.9, 2.8, "effect/dsp/", "the engine; the one\ncrossfade", "#cfe3c4"),
}
BOX_HEIGHT = 1.25

# (from, to, curvature[, where the arrow enters the target: -0.5 left .. 0.5 right]): the library on the
# left sees the one on the right.
ARROWS = [
    ("vst3", "sdk", 0.0),
    ("vst3", "core", 0.0),
    ("vst3", "editor", 0.0),
    ("lv2", "core", 0.0),
    ("panel", "effect", 0.0),
    ("panel", "editor", 0.0),
    ("uimodel", "editor", 0.0),
    ("uimodel", "parameters", 0.0, 0.22),
    ("windows", "editor", 0.0),
    ("effect", "core", 0.0),
    ("effect", "dsp", 0.0),
    ("editor", "parameters", 0.0),
    ("editor", "raster", 0.0),
    ("core", "parameters", 0.0),
    ("core", "dsp", 0.0),
]


def anchors(source, target, entry=None):
    """An arrow leaves the bottom of its source and enters the top of its target, each at the side
    facing the other, so that arrows from one box spread out."""
    def along(box, other):
        offset = max(-0.38, min(0.38, (other[0] - box[0]) / 10.0)) * box[2]
        return box[0] + offset
    end_x = along(target, source) if entry is None else target[0] + entry * target[2]
    return ((along(source, target), source[1] - BOX_HEIGHT / 2), (end_x, target[1] + BOX_HEIGHT / 2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--output", default=os.path.join(here, "..", "..", "docs", "architecture.png"))
    arguments = parser.parse_args()

    fig, ax = plt.subplots(figsize=(12.8, 7.7))
    ax.set_xlim(-0.2, 17.0)
    ax.set_ylim(-0.1, 9.5)
    ax.axis("off")

    for row, (label, y) in enumerate((("bindings, panel,\nwindow layers", 8.4), ("effect, editor", 5.9),
                                      ("core, raster kit", 3.4), ("parameter model,\nengine", 0.9))):
        ax.text(-0.15, y + 0.85, label, fontsize=8, color="#777777", va="bottom", ha="left")

    for name, (x, y, width, title, detail, colour) in BOXES.items():
        ax.add_patch(FancyBboxPatch((x - width / 2, y - BOX_HEIGHT / 2), width, BOX_HEIGHT,
                                    boxstyle="round,pad=0.02,rounding_size=0.12", facecolor=colour,
                                    edgecolor="#444444", linewidth=1.0, zorder=2))
        ax.text(x, y + 0.3, title, ha="center", va="center", fontsize=10.5, fontweight="bold", zorder=3)
        ax.text(x, y - 0.22, detail, ha="center", va="center", fontsize=8.5, zorder=3, linespacing=1.15)

    for source, target, bend, *entry in ARROWS:
        a, b = BOXES[source], BOXES[target]
        start, end = anchors(a, b, entry[0] if entry else None)
        ax.add_patch(FancyArrowPatch(start, end, arrowstyle="-|>", mutation_scale=14, linewidth=1.2,
                                     color="#333333", connectionstyle=f"arc3,rad={bend}", zorder=1))

    ax.text(16.9, -0.05, "an arrow: includes and links.  The VST 3 module links its binding, the effect, the panel and a window layer;\n"
            "the LV2 plug-in library its binding and the effect; the LV2 UI library the UI model, the panel and a window layer.", fontsize=8,
            color="#555555", ha="right", va="bottom")
    fig.tight_layout()
    fig.savefig(arguments.output, dpi=100)
    print(f"wrote {os.path.normpath(arguments.output)}")


if __name__ == "__main__":
    main()

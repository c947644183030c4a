#!/usr/bin/env bash
# The two libraries of the LV2 bundle carry only their own part: the plug-in library needs no editor (no
# image or font library, no window system, no graphics context), the UI library runs no engine and holds
# no plug-in core (only the parameter model and the editor).
#
# Usage: check-library-parts.sh PLUGIN_LIBRARY UI_LIBRARY
set -euo pipefail

plugin=$1
ui=$2
status=0

needed=$(readelf -d "$plugin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if grep -qiE 'png|freetype|fontconfig|X11|xcb' <<<"$needed"; then
    echo "the plug-in library needs an editor's library:" $needed >&2
    status=1
fi
plugin_symbols=$(nm -C "$plugin")
ui_symbols=$(nm -C "$ui")
if grep -qE 'cindermill::(IGraphics|IControl\b|IControl::|raster::)' <<<"$plugin_symbols"; then
    echo "the plug-in library holds editor code" >&2
    status=1
fi
if grep -qE 'cindermill::(dsp::SaturatorEngine|IEffectBase|IEffectLV2)' <<<"$ui_symbols"; then
    echo "the UI library holds the engine or the plug-in core" >&2
    status=1
fi
if ! grep -qE 'cindermill::ILv2UiModel' <<<"$ui_symbols"; then
    echo "no symbols to check in the UI library (stripped?)" >&2
    status=1
fi
exit $status

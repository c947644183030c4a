#!/usr/bin/env bash
# Records the transcript of a Linux build and of the Windows build (under Wine) of the same sources and
# compares them: the answers must be equal and the audio equal, numbers within TOLERANCE (0: every bit).
#
# Usage: compare-builds.sh LINUX_TOOL LINUX_BUNDLE WINE_RUNNER WINDOWS_TOOL WINDOWS_BUNDLE WORK_FOLDER TOLERANCE
set -euo pipefail

linux_tool=$1
linux_bundle=$2
runner=$3
windows_tool=$4
windows_bundle=$5
work=$6
tolerance=$7

mkdir -p "$work"
rm -f "$work"/linux.* "$work"/windows.*
"$linux_tool" "$linux_bundle" "$work/linux"
bash "$runner" "$windows_tool" "$windows_bundle" "$work/windows"
"$linux_tool" --compare "$work/linux" "$work/windows" --tolerance "$tolerance"

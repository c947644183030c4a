#!/usr/bin/env python3
"""Fails when a Markdown file of the repository names a repository path that does not exist.

What is checked, in every *.md file of the tree (the build folders left out):
  - link and image targets ([text](target), ![alt](target), [name]: target) that are not web
    addresses, resolved from the Markdown file's own folder, and their #anchors against the headings
    of the page they lead to;
  - in code spans and fenced code blocks, every word that is a repository path: one that starts with a
    top-level folder of the repository (core/..., tools/demo.sh), or one with a folder and a source
    file's extension (format/Header.h). Paths of build outputs and install places (build/release/...,
    ~/.vst3, /usr/lib/lv2, $HOME/..., <build>/...) start otherwise and are not repository paths.
Such paths are written from the repository's root. A pattern (tools/*.sh) must match something.

  check-doc-paths.py [ROOT]     (ROOT defaults to the folder two above this script)
"""

import glob
import os
import re
import subprocess
import sys

SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".c", ".cmake", ".sh", ".py", ".md", ".lua", ".ttl", ".txt")
# A word in code is cut at blanks and at the characters that join a path to an option or a quotation.
WORD_SEPARATORS = re.compile(r"[\s=,;()\[\]{}\"'`|<>]+")
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
FENCE = re.compile(r"^\s{0,3}(```+|~~~+)")
HEADING = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")


def top_level_names(root):
    """The tracked top-level entries (so build/, dist/ and other outputs are not among them)."""
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files"], capture_output=True, text=True, check=True)
        names = {line.split("/", 1)[0] for line in listed.stdout.splitlines() if line}
        if names:
            return names
    except (OSError, subprocess.CalledProcessError):
        pass
    ignored = re.compile(r"^(build.*|out|dist|\..*)$")
    return {name for name in os.listdir(root) if not ignored.match(name)}


def markdown_files(root, tops):
    for name in sorted(tops):
        path = os.path.join(root, name)
        if os.path.isfile(path) and name.endswith(".md"):
            yield path
        elif os.path.isdir(path):
            for folder, subfolders, files in os.walk(path):
                subfolders[:] = sorted(d for d in subfolders if not d.startswith("."))
                for file in sorted(files):
                    if file.endswith(".md"):
                        yield os.path.join(folder, file)


def slug(heading):
    """The anchor a Markdown renderer gives a heading: lower case, punctuation dropped, blanks as '-'."""
    text = re.sub(r"`|\*\*|__|\[|\]\([^)]*\)", "", heading).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def split_lines(path):
    """The file's lines as (number, text, inside a fenced block)."""
    fence = None
    with open(path, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            line = line.rstrip("\n")
            match = FENCE.match(line)
            if match and (fence is None or match.group(1)[0] == fence[0] and len(match.group(1)) >= len(fence)):
                fence = match.group(1) if fence is None else None
                continue
            yield number, line, fence is not None


anchor_cache = {}


def anchors(path):
    if path not in anchor_cache:
        found, seen = set(), {}
        for _, line, fenced in split_lines(path):
            match = None if fenced else HEADING.match(line)
            if match:
                base = slug(match.group(2))
                count = seen.get(base, 0)
                seen[base] = count + 1
                found.add(base if count == 0 else f"{base}-{count}")
        anchor_cache[path] = found
    return anchor_cache[path]


def is_repository_path(word, tops):
    if "/" not in word or word.startswith(("/", "~", "$", "%", "-", ".", "http:", "https:")):
        return False
    if word.split("/", 1)[0] in tops:
        return True
    return word.rstrip("/").endswith(SOURCE_EXTENSIONS) and not word.startswith("build")


def exists(root, relative):
    full = os.path.normpath(os.path.join(root, relative))
    if os.path.relpath(full, root).startswith(".."):
        return False
    if any(c in relative for c in "*?"):
        return bool(glob.glob(full))
    return os.path.exists(full)


def check(root):
    root = os.path.abspath(root)
    tops = top_level_names(root)
    problems = []
    for path in markdown_files(root, tops):
        name = os.path.relpath(path, root)
        folder = os.path.dirname(path)
        for number, line, fenced in split_lines(path):
            where = f"{name}:{number}"
            words = []
            if fenced:
                words = WORD_SEPARATORS.split(line)
            else:
                for span in CODE_SPAN.finditer(line):
                    words += WORD_SEPARATORS.split(span.group(2))
                prose = CODE_SPAN.sub("", line)
                targets = [m.group(1) for m in LINK.finditer(prose)]
                reference = REFERENCE.match(prose)
                if reference:
                    targets.append(reference.group(1))
                for target in targets:
                    if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                        continue  # a web or mail address
                    file_part, _, anchor = target.partition("#")
                    linked = os.path.normpath(os.path.join(folder, file_part)) if file_part else path
                    if file_part and not exists(root, os.path.relpath(linked, root)):
                        problems.append(f"{where}: the link to '{target}' leads to no file of the repository")
                    elif anchor and linked.endswith(".md") and anchor not in anchors(linked):
                        problems.append(f"{where}: the link to '{target}' names no heading of that page")
            for word in words:
                word = word.rstrip(".:;!?")
                if word and is_repository_path(word, tops) and not exists(root, word):
                    problems.append(f"{where}: '{word}' is no path of the repository (paths are written from its root)")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} path(s) named in the Markdown files do not exist")
        return 1
    print("every repository path the Markdown files name exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the menu entry from packaging/dollroom.desktop.in, with the program's full path in its
Exec line quoted the way the desktop entry format asks, so a launcher starts it from any prefix
(a space, a ' or a " in it too).

Usage: make_desktop_entry.py IN OUT APP_ID PROGRAM
"""
import re
import sys

# Characters that make an Exec argument need double quotes.
RESERVED = set(' \t\n"\'\\><~|&;$*?#()`')


def exec_argument(arg):
    """ARG as one argument of an Exec line, as the line stands in the file."""
    if any(c in RESERVED for c in arg):
        arg = '"' + re.sub(r'(["`$\\])', r'\\\1', arg) + '"'
    arg = arg.replace('%', '%%')  # a lone % starts a field code
    # The value is a string too, whose own escapes come first when it is read.
    return arg.replace('\\', '\\\\').replace('\n', '\\n').replace('\t', '\\t')


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip().splitlines()[-1])
    source, target, app_id, program = sys.argv[1:]
    with open(source, encoding='utf-8') as f:
        text = f.read()
    text = text.replace('@DOLLROOM_EXEC@', exec_argument(program)).replace('@DOLLROOM_APP_ID@', app_id)
    with open(target, 'w', encoding='utf-8') as f:
        f.write(text)


main()

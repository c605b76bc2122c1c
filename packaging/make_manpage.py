#!/usr/bin/env python3
"""Writes the manual page dollroom(6) from the program's own --help text, gzipped as Debian keeps
manual pages, so the page lists exactly the options the program has. The documents the help names
in the tree (docs/NAME.md) are named where they are installed, share/doc/dollroom/. DATE
(YYYY-MM-DD) is the release's.

Usage: make_manpage.py PROGRAM VERSION DATE OUT.6.gz
"""
import gzip
import re
import subprocess
import sys


def roff(text):
    """Text safe in a roff line: backslashes and hyphens escaped, no leading control character."""
    text = text.replace('\\', '\\e').replace('-', '\\-')
    return '\\&' + text if text[:1] in ('.', "'") else text


DOC = re.compile(r'docs/([\w.-]+\.md)')


def page(help_text, version, date):
    docs = list(dict.fromkeys(DOC.findall(help_text)))
    help_text = DOC.sub(r'\1 in the documentation folder, see FILES', help_text)
    options, exit_status = [], ''
    for line in help_text.splitlines():
        m = re.match(r'^  (-[-\w]+)(?: (\S+))?\s{2,}(.*)$', line)
        if m:
            options.append(list(m.groups()))
        elif line.startswith('    ') and options:  # a description that goes on
            options[-1][2] += ' ' + line.strip()
        elif line.startswith('exit status:'):
            exit_status = line[len('exit status:'):].strip()
    if not options:
        sys.exit('make_manpage.py: no options found in the --help text')
    out = [f'.TH DOLLROOM 6 "{date}" "dollroom {version}" "Games"',
           '.SH NAME', 'dollroom \\- pick a doll and decorate her room',
           '.SH SYNOPSIS', '.B dollroom', '[\\fIoptions\\fR]',
           '.SH DESCRIPTION',
           'A decorating game for young children: pick one of five dolls, then place and drag',
           'furniture, toys, wallpapers and floors in her room, by touch or with the mouse.',
           'Without options it opens a window and plays; the options run it headless from a',
           'script of input and checks, for tests.',
           '.SH OPTIONS']
    for name, value, what in options:
        term = f'\\fB{roff(name)}\\fR' + (f' \\fI{roff(value)}\\fR' if value else '')
        out += ['.TP', term, roff(what)]
    if exit_status:
        out += ['.SH EXIT STATUS', roff(exit_status)]
    out += ['.SH FILES', '.TP', '.I ../share/games/dollroom/',
            "The game's scenes, art and sounds, found from the program's own folder",
            '(for the installed program, /usr/share/games/dollroom/);',
            '\\fB\\-\\-assets\\fR names another.']
    if docs:
        out += ['.TP', '.I ../share/doc/dollroom/',
                roff(f"The game's documents, found the same way: {', '.join(docs)}, besides the "
                     'copyright file and the changelog (for the installed program, '
                     '/usr/share/doc/dollroom/).')]
    return '\n'.join(out) + '\n'


def main():
    if len(sys.argv) != 5 or not re.fullmatch(r'\d{4}-\d\d-\d\d', sys.argv[3]):
        sys.exit(__doc__.strip().splitlines()[-1])
    program, version, date, target = sys.argv[1:]
    help_text = subprocess.run([program, '--help'], check=True, capture_output=True, text=True).stdout
    # mtime 0 and no file name: the same page gives the same bytes on every build.
    with open(target, 'wb') as f:
        with gzip.GzipFile(filename='', mode='wb', fileobj=f, mtime=0, compresslevel=9) as z:
            z.write(page(help_text, version, date).encode())


main()

#!/usr/bin/env python3
"""Writes the package's share/doc/dollroom/ files that are made from the tree:

  copyright     Debian's machine-readable copyright file: the paragraphs of .reuse/dep5 (which
                already is that format) and a License paragraph for each licence they name, with
                its text from LICENSES/ (or a pointer to /usr/share/common-licenses/)
  changelog.gz  CHANGELOG.md in the form of a Debian changelog (an entry per release, a "*" per
                point, signed by the maintainer on the release's date), gzipped without a name
                or time, so every build gives the same bytes

Usage: make_docs.py SOURCE_DIR OUT_DIR "MAINTAINER <ADDRESS>"
"""
import datetime
import gzip
import os
import re
import sys
import textwrap

# Licences every Debian system has in /usr/share/common-licenses/: named there, not copied.
COMMON_LICENSES = {'CC0-1.0'}


def paragraphs(text):
    """The dep5 paragraphs, its comment lines left out (a Debian copyright file keeps none)."""
    lines = [line for line in text.splitlines() if not line.startswith('#')]
    return [p.strip('\n') for p in re.split(r'\n\s*\n', '\n'.join(lines)) if p.strip()]


def licence_paragraph(name, licences_dir):
    if name in COMMON_LICENSES:
        return (f'License: {name}\n On Debian systems, the complete text of this licence is in\n'
                f' /usr/share/common-licenses/{name}.')
    with open(os.path.join(licences_dir, f'{name}.txt'), encoding='utf-8') as f:
        body = f.read().strip('\n').splitlines()
    return f'License: {name}\n' + '\n'.join(' ' + line.rstrip() if line.strip() else ' .'
                                             for line in body)


def copyright_file(source_dir):
    with open(os.path.join(source_dir, '.reuse', 'dep5'), encoding='utf-8') as f:
        paras = paragraphs(f.read())
    names = []
    for para in paras[1:]:
        m = re.search(r'^License: *(\S+) *$', para, re.M)
        if not m:
            sys.exit(f'make_docs.py: a paragraph of .reuse/dep5 has no one-word License field:\n{para}')
        if m.group(1) not in names:
            names.append(m.group(1))
    licences_dir = os.path.join(source_dir, 'LICENSES')
    return '\n\n'.join(paras + [licence_paragraph(n, licences_dir) for n in names]) + '\n'


HEADING = re.compile(r'^## (\S+) \((\d{4})-(\d\d)-(\d\d)\)$')


def debian_changelog(markdown, maintainer):
    """Each "## VERSION (DATE)" section as an entry: its paragraphs and "- " points as "*" points.
    What comes before the first release heading (the file's own title and preface) is left out."""
    entries, points, release = [], [], None

    def close():
        if release:
            version, date = release
            body = '\n'.join(textwrap.fill(' '.join(p), width=78, initial_indent='  * ',
                                            subsequent_indent='    ') for p in points if p)
            signed = date.strftime('%a, %d %b %Y %H:%M:%S +0000')
            entries.append(f'dollroom ({version}) unstable; urgency=medium\n\n{body}\n\n'
                           f' -- {maintainer}  {signed}\n')

    for line in markdown.splitlines():
        m = HEADING.match(line)
        if m:
            close()
            release = (m.group(1), datetime.datetime(*map(int, m.group(2, 3, 4))))
            points = []
        elif line.startswith('#'):
            close()
            release = None
        elif release and line.startswith('- '):
            points.append([line[2:].strip()])
        elif release and line.strip():
            if not points or not points[-1]:
                points.append([])
            points[-1].append(line.strip())
        elif release and points and points[-1]:
            points.append([])  # a blank line ends a paragraph
    close()
    if not entries:
        sys.exit('make_docs.py: CHANGELOG.md has no "## VERSION (YYYY-MM-DD)" heading')
    return '\n'.join(entries)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    source_dir, out_dir, maintainer = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, 'copyright'), 'w', encoding='utf-8') as f:
        f.write(copyright_file(source_dir))
    with open(os.path.join(source_dir, 'CHANGELOG.md'), encoding='utf-8') as f:
        changes = debian_changelog(f.read(), maintainer)
    with open(os.path.join(out_dir, 'changelog.gz'), 'wb') as f:
        with gzip.GzipFile(filename='', mode='wb', fileobj=f, mtime=0, compresslevel=9) as z:
            z.write(changes.encode())


main()

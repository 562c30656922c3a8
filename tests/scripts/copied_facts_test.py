#!/usr/bin/python3
"""The scripts keep no copy of what the C++ programs own: the names of the output folder's
files, a glob over it, the report's rows and its words for no data, the day file's block layout
and the severity rule all come from the day-file reader (--list, the "files" and "report_rows"
of its JSON, --report, --levels). Each file of scripts/ is read as code: its comments and
docstrings may name these facts, its code and strings may not.

    copied_facts_test.py --scripts DIR [unittest arguments]
"""

import argparse
import ast
import io
import os
import re
import sys
import tempfile
import tokenize
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

SCRIPTS = []

# (what, pattern, where it comes from instead), matched against each line's code.
FACTS = [
    ("a day file's or page folder's name", re.compile(
        r"TolmoT|brk1_(?!YYYY)|\.running\.(?:dat|tol)|[\"']\.running[\"']|(?<![A-Za-z])_charts\b"
        r"|_running_charts"),
     "dayfile_reader --list and the \"files\" of a decoded day"),
    ("a day file's suffix", re.compile(r"""["'%*][^"'\s]*\.(?:dat|tol)\b(?![\w.])"""),
     "dayfile_reader --list and the \"files\" of a decoded day"),
    ("a glob over a folder", re.compile(r"\b(?:glob|iglob|fnmatch)\b|\bos\.walk\b"),
     "dayfile_reader --list"),
    ("the report's words for no data", re.compile(r"нет данных"),
     "the reader's report rows (a time of null) and --levels' no_data_text"),
    ("the report's time layout", re.compile(r"%Y\.%m\.%d_|\\d\{2\}\):\(\\d\{2\}\)"),
     "the \"timestamp\" of the reader's report rows"),
    ("the day file's block layout", re.compile(r"""\bstruct\.\w+\(\s*["'][<>=!]"""),
     "the reader's JSON"),
    ("a severity rule", re.compile(r"\bAMBER|>=?\s*80(?:\.0)?\b|\b80(?:\.0)?\s*(?:/\s*100|%)"),
     "the reader's \"level\" of each task and dayfile_reader --levels"),
]


def docstring_lines(source):
    """The line numbers of the docstrings of a Python source."""
    lines = set()
    for node in ast.walk(ast.parse(source)):
        if isinstance(node, (ast.Module, ast.ClassDef, ast.FunctionDef, ast.AsyncFunctionDef)):
            body = node.body
            if body and isinstance(body[0], ast.Expr) and isinstance(body[0].value, ast.Constant) \
                    and isinstance(body[0].value.value, str):
                lines.update(range(body[0].lineno, body[0].end_lineno + 1))
    return lines


def python_code(source):
    """{line number: its code}: each line as it stands, its comment and any docstring blanked."""
    lines = source.splitlines()
    for number in docstring_lines(source):
        lines[number - 1] = ""
    for token in tokenize.generate_tokens(io.StringIO(source).readline):
        if token.type == tokenize.COMMENT:
            row, column = token.start
            lines[row - 1] = lines[row - 1][:column]
    return dict(enumerate(lines, 1))


SHELL_COMMENT = re.compile(r"(?:^|\s)#.*$")


def shell_code(source):
    """{line number: its code}: each line without its comment."""
    return {number: SHELL_COMMENT.sub("", line)
            for number, line in enumerate(source.splitlines(), 1)}


def copied_facts(path):
    """(line number, what, where it comes from) of each fact the file copies."""
    with open(path, encoding="utf-8") as text:
        source = text.read()
    code = python_code(source) if path.endswith(".py") else shell_code(source)
    return [(number, what, owner) for number, line in sorted(code.items())
            for what, pattern, owner in FACTS if pattern.search(line)]


def script_files(folder):
    return sorted(os.path.join(folder, name) for name in os.listdir(folder)
                  if name.endswith((".py", ".sh")))


class CopiedFactsTest(unittest.TestCase):

    def test_no_script_copies_a_fact_of_the_programs(self):
        files = script_files(SCRIPTS[0])
        self.assertIn("dayfile.py", [os.path.basename(path) for path in files])
        for path in files:
            with self.subTest(os.path.basename(path)):
                found = ["line %d: %s (take it from %s)" % fact for fact in copied_facts(path)]
                self.assertEqual([], found)

    def test_each_fact_is_found_in_code_and_passed_by_in_words(self):
        # Each line copies the fact named; the docstring and the comment only speak of it.
        cases = [
            ("a day file's or page folder's name", 'name = "*_%04d_%02d_%02d_TolmoT.dat"'),
            ("a day file's or page folder's name", 'folder = stem + "_running_charts"'),
            ("a day file's or page folder's name", 'folder = stem + "_charts"'),
            ("a day file's suffix", 'report = dat[:-len(".dat")] + ".tol"'),
            ("a glob over a folder", "found = glob.glob(pattern)"),
            ("a glob over a folder", "for folder, _, names in os.walk(out): pass"),
            ("the report's words for no data", 'NO_DATA = "нет данных"'),
            ("the report's time layout", 'when = strptime(text, "%Y.%m.%d_%H:%M:%S")'),
            ("the day file's block layout", 'head = struct.pack("<iiiiI", 1, 2, 3, 4, 5)'),
            ("a severity rule", "AMBER_PERCENT = 80.0"),
            ("a severity rule", "level = 1 if percent >= 80 else 0"),
            ("a severity rule", "line = permitted * 80 / 100"),
        ]
        words = ('"""The day files are "brk1_2012_03_07_TolmoT.dat" and ".tol"; нет данных; a '
                 'warning from 80 %."""\n'
                 "# glob.glob(\"*_TolmoT.dat\"), struct.pack(\"<i\"), percent >= 80\n"
                 'PROGRAM = "day_charts"\n'
                 'value = struct.unpack("3i", data)[0]\n'
                 'columns = 80\n')
        with tempfile.TemporaryDirectory() as folder:
            quiet = os.path.join(folder, "words.py")
            with open(quiet, "w", encoding="utf-8") as text:
                text.write(words)
            self.assertEqual([], copied_facts(quiet))
            for what, line in cases:
                with self.subTest(line):
                    path = os.path.join(folder, "copy.py")
                    with open(path, "w", encoding="utf-8") as text:
                        text.write(words + "def f(stem, dat, pattern, out, text, percent, "
                                   "permitted):\n    " + line + "\n")
                    self.assertIn(what, [found for _, found, _ in copied_facts(path)])
            shell = os.path.join(folder, "copy.sh")
            with open(shell, "w", encoding="utf-8") as text:
                text.write('# for data in "$out"/brk1_*/*_TolmoT.dat\n'
                           'for data in "$out"/brk1_*/*_TolmoT.dat; do\n'
                           '  stem=${data%.dat}\n'
                           "done\n")
            self.assertEqual([(2, "a day file's or page folder's name"),
                              (2, "a day file's suffix"), (3, "a day file's suffix")],
                             [(number, what) for number, what, _ in copied_facts(shell)])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True)
    args, rest = parser.parse_known_args()
    SCRIPTS.append(os.path.abspath(args.scripts))
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

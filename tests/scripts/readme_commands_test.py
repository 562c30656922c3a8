#!/usr/bin/python3
"""The README's commands run as written: every repository script it names is there, and one that
is run (or starts with "#!") is executable, on disk and in git's index (mode 100755, so that a
fresh clone has the bit); every build/bin/NAME it runs is a program the build makes.

    readme_commands_test.py --source DIR [unittest arguments]

The commands are the lines of the indented code blocks and the backticked spans of README.md; a
span of one word is a name, not a command. A word in command position is the first of each
command joined by &&, ||, ;, | or $( ), after any VAR=value. Repository paths start with
scripts/, bench/ or tests/ (after an optional ./); build/bin/NAME and build-fuzz/bin/NAME name
programs, which must be add_executable targets of engine/ or tools/. Commands of the installed
tree (tolmo-..., /usr/..., a program run from PATH) are left to the installed-tree test.
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

SOURCE = None  # the project folder, from the command line

REPOSITORY_FOLDERS = ("scripts/", "bench/", "tests/")
PROGRAM_FOLDERS = ("build/bin/", "build-fuzz/bin/")
INSTALLED = ("tolmo-", "/")  # the installed tree's commands and absolute paths: not checked here
SEPARATORS = re.compile(r"&&|\|\||;|\||\$\(|\)")
ASSIGNMENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*=")


def code_and_prose(text):
    """(code lines, prose paragraphs) of a Markdown text: a line indented by four spaces or more
    after a blank line or another code line is code, a code line ending in a backslash goes on
    in the next; the other lines form paragraphs, split at blank lines."""
    code, paragraphs, paragraph = [], [], []
    in_code = previous_blank = False
    for line in text.splitlines():
        if not line.strip():
            previous_blank = True
            if paragraph:
                paragraphs.append(" ".join(paragraph))
                paragraph = []
            continue
        if line.startswith("    ") and (previous_blank or in_code):
            if code and code[-1].endswith("\\"):
                code[-1] = code[-1][:-1].rstrip() + " " + line.strip()
            else:
                code.append(line.strip())
            in_code = True
        else:
            paragraph.append(line.strip())
            in_code = False
        previous_blank = False
    if paragraph:
        paragraphs.append(" ".join(paragraph))
    return code, paragraphs


def commands_and_names(text):
    """(commands, names): the code lines and the spans of several words or starting with ./ are
    commands; the other spans are names."""
    code, paragraphs = code_and_prose(text)
    commands, names = list(code), []
    for paragraph in paragraphs:
        for span in re.findall(r"`([^`]+)`", paragraph):
            words = span.split()
            if len(words) > 1 or span.startswith("./"):
                commands.append(span)
            elif words:
                names.append(words[0])
    return commands, names


def clean(word):
    """The path in a word: quotes, trailing punctuation, a leading ./ and an option's name
    ("-dict=") taken off."""
    word = word.strip("\"'").rstrip(",.:")
    if word.startswith("-") and "=" in word:
        word = word.split("=", 1)[1]
    return word[2:] if word.startswith("./") else word


def command_words(command):
    """The word in command position of each piece of a command."""
    firsts = []
    for piece in SEPARATORS.split(command):
        words = [w for w in piece.split() if not ASSIGNMENT.match(w)]
        if words:
            firsts.append(clean(words[0]))
    return firsts


def is_repository_path(word):
    return word.startswith(REPOSITORY_FOLDERS)


def program_name(word):
    """NAME for build/bin/NAME or build-fuzz/bin/NAME, else None."""
    for folder in PROGRAM_FOLDERS:
        if word.startswith(folder) and len(word) > len(folder):
            return word[len(folder):]
    return None


class Readme:
    """What README.md runs and names."""

    def __init__(self, text):
        commands, names = commands_and_names(text)
        self.run = [w for c in commands for w in command_words(c)]
        self.skipped = sorted({w for w in self.run if w.startswith(INSTALLED)})
        self.scripts_run = sorted({w for w in self.run if is_repository_path(w)})
        self.programs_run = sorted({program_name(w) for w in self.run if program_name(w)})
        every_word = [clean(w) for c in commands for w in c.split()] + [clean(w) for w in names]
        self.paths_named = sorted({w for w in every_word if is_repository_path(w)})


def program_targets(source):
    """The add_executable targets of engine/ and tools/, a foreach over names expanded."""
    targets = set()
    for folder in ("engine", "tools"):
        pattern = os.path.join(source, folder, "**", "CMakeLists.txt")
        for path in glob.glob(pattern, recursive=True):
            with open(path, encoding="utf-8") as cmake:
                text = cmake.read()
            loops = dict(re.findall(r"foreach\((\w+)\s+([^)]*)\)", text))
            for name in re.findall(r"add_executable\(\s*([^\s)]+)", text):
                variable = re.fullmatch(r"\$\{(\w+)\}", name)
                if variable and variable.group(1) in loops:
                    targets.update(loops[variable.group(1)].split())
                else:
                    targets.add(name)
    return targets


def files_of(source, path):
    """The files a named path stands for: a pattern's matches, or the path itself."""
    if "*" in path:
        return sorted(os.path.relpath(p, source) for p in glob.glob(os.path.join(source, path)))
    return [path]


def starts_with_shebang(path):
    with open(path, "rb") as script:
        return script.read(2) == b"#!"


def index_modes(source, paths):
    """{path: mode} of the paths in git's index; None when the source is no git work tree."""
    inside = subprocess.run(["git", "-C", source, "rev-parse", "--is-inside-work-tree"],
                            capture_output=True, text=True, check=False)
    if inside.returncode != 0 or inside.stdout.strip() != "true":
        return None
    listed = subprocess.run(["git", "-C", source, "ls-files", "-s", "--"] + list(paths),
                            capture_output=True, text=True, check=True)
    modes = {}
    for line in listed.stdout.splitlines():
        fields, path = line.split("\t", 1)
        modes[path] = fields.split()[0]
    return modes


class ReadingTest(unittest.TestCase):
    """The reading of commands, on a small text worked by hand."""

    TEXT = "\n".join([
        "Intro with `scripts/dayfile.py` named and `./scripts/test.sh` run, `bench/a.sh",
        "--days 3` across a line break, and `dayfile_reader --json x` from PATH.",
        "",
        "    ./scripts/run.sh out",
        "    cd build && cpack -G DEB",
        "    build/bin/dayfile_reader --csv -o=tests/x.csv \\",
        "        tests/dayfile/corpus/full_day.dat",
        "    TZ=UTC tolmo-replay a b | /usr/bin/less",
        "  not code: indented by two",
        "",
        "- a list item",
        "    still the list item, not code",
    ])

    def test_commands_names_and_their_first_words(self):
        commands, names = commands_and_names(self.TEXT)
        self.assertEqual([
            "./scripts/run.sh out",
            "cd build && cpack -G DEB",
            "build/bin/dayfile_reader --csv -o=tests/x.csv tests/dayfile/corpus/full_day.dat",
            "TZ=UTC tolmo-replay a b | /usr/bin/less",
            "./scripts/test.sh",
            "bench/a.sh --days 3",
            "dayfile_reader --json x",
        ], commands)
        self.assertEqual(["scripts/dayfile.py"], names)
        readme = Readme(self.TEXT)
        self.assertEqual(["bench/a.sh", "scripts/run.sh", "scripts/test.sh"], readme.scripts_run)
        self.assertEqual(["dayfile_reader"], readme.programs_run)
        self.assertEqual(["/usr/bin/less", "tolmo-replay"], readme.skipped)
        self.assertEqual(["bench/a.sh", "scripts/dayfile.py", "scripts/run.sh", "scripts/test.sh",
                          "tests/dayfile/corpus/full_day.dat", "tests/x.csv"], readme.paths_named)


class ReadmeCommandsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as text:
            cls.readme = Readme(text.read())
        named = [f for p in cls.readme.paths_named for f in files_of(SOURCE, p)]
        cls.scripts = sorted({p for p in named if os.path.isfile(os.path.join(SOURCE, p)) and (
            p in cls.readme.scripts_run or starts_with_shebang(os.path.join(SOURCE, p)))})

    def test_the_readme_is_read(self):
        # The demo, the tests and the page commands are among what the README runs, and the
        # installed tree's commands are left out; an empty reading would prove nothing.
        for script in ("scripts/run.sh", "scripts/test.sh", "scripts/replay.sh",
                       "scripts/day_charts.py", "scripts/fatigue_overview.py",
                       "bench/replay_benchmark.sh"):
            self.assertIn(script, self.readme.scripts_run)
        self.assertIn("dayfile_reader", self.readme.programs_run)
        self.assertIn("tolmo-replay", self.readme.skipped)

    def test_every_named_path_is_there(self):
        missing = [p for p in self.readme.paths_named
                   if not any(os.path.exists(os.path.join(SOURCE, f)) for f in files_of(SOURCE, p))]
        self.assertEqual([], missing, "named in README.md but not in the repository")

    def test_every_script_run_is_an_executable_script_on_disk(self):
        faults = []
        for script in self.readme.scripts_run:
            path = os.path.join(SOURCE, script)
            if not os.path.isfile(path):
                faults.append("%s: no such file" % script)
            elif not starts_with_shebang(path):
                faults.append("%s: does not start with #!" % script)
        for script in self.scripts:
            if not os.access(os.path.join(SOURCE, script), os.X_OK):
                faults.append("%s: not executable on disk" % script)
        self.assertEqual([], faults)

    def test_every_script_is_executable_in_gits_index(self):
        modes = index_modes(SOURCE, self.scripts)
        if modes is None:
            self.skipTest("%s is not a git work tree" % SOURCE)
        faults = ["%s: mode %s in git's index, not 100755" % (s, modes.get(s, "(not there)"))
                  for s in self.scripts if modes.get(s) != "100755"]
        self.assertEqual([], faults)

    def test_every_program_run_is_built(self):
        targets = program_targets(SOURCE)
        self.assertIn("engine", targets)  # the reading of the CMake files found the programs
        missing = [name for name in self.readme.programs_run if name not in targets]
        self.assertEqual([], missing,
                         "run from build/bin/ but no add_executable of engine/ or tools/")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    known, rest = parser.parse_known_args()
    SOURCE = os.path.abspath(known.source)
    unittest.main(argv=[sys.argv[0]] + rest)

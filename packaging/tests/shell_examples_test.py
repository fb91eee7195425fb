"""Every command line that the README and the manual pages show for one of the kit's programs can be
typed into a shell as it stands: a `;` that gives one name to all files (`prog;`) is quoted, or the
shell would end the command there.

    shell_examples_test.py README PAGE... -- PROGRAM...
"""
import re
import shlex
import sys


def readme_code(path):
    """The README's code: the spans in backquotes and the indented blocks, with their line numbers."""
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        if line.startswith("    "):
            yield number, line.strip()
        for span in re.findall(r"`([^`]+)`", line):
            yield number, span


def page_code(path):
    """A page's example lines (between .nf and .fi) and the arguments of its bold lines."""
    example = False
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n").replace("\\-", "-")
        if line.startswith(".nf"):
            example = True
        elif line.startswith(".fi"):
            example = False
        elif example and not line.startswith("."):
            yield number, line
        elif line.startswith((".B ", ".BR ", ".BI ")):
            yield number, line.split(" ", 1)[1].replace('"', "")


def unquoted_semicolon(command):
    """True when the shell would end the command at a `;` written right after a name."""
    command = command.split(" #")[0]
    lexer = shlex.shlex(command, posix=True, punctuation_chars=True)
    try:
        tokens = list(lexer)
    except ValueError:  # an unbalanced quote: no command a user could type as it stands
        return True
    return ";" in tokens and re.search(r"[^\s;'\"];", command) is not None


def main():
    separator = sys.argv.index("--")
    readme, pages, programs = sys.argv[1], sys.argv[2:separator], sys.argv[separator + 1:]
    starts = re.compile(r"(?:^|[\s|(])((?:%s)\s.*)" % "|".join(map(re.escape, programs)))
    sources = [(readme, readme_code(readme))] + [(page, page_code(page)) for page in pages]
    failures, checked = [], 0
    for path, lines in sources:
        for number, text in lines:
            found = starts.search(text)
            if not found:
                continue
            checked += 1
            if unquoted_semicolon(found.group(1)):
                failures.append("%s:%d: %s" % (path, number, found.group(1)))
    for failure in failures:
        print("a ; the shell would take:", failure)
    print("%d passed, %d failed" % (checked - len(failures), len(failures)))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

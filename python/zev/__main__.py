"""The zev command's check, design and profile, through the package:

    python -m zev check PROJECT [--elements CSV]
    python -m zev design PROJECT [--elements CSV] [--json FILE] [--csv FILE]
    python -m zev profile PROJECT [--elements CSV] [--from NAME|ID] [--csv FILE]

check prints the line `zev check` prints; design prints the results table `zev design` prints
(with the check storms' tables) and writes the same --json and --csv files; profile gives the
manholes of the path `zev profile` draws (from NAME|ID, else the longest path, down to the
outfall) with their distances and levels, as CSV. "-" for a file is standard output, and the
table is then left out. The host library does every step, so the output, the messages and the
exit codes are the command's: 0 success; 1 the input cannot be used; 2 the library stopped with
a result code; 3 an output cannot be written; 64 a malformed command line or outputs that cannot
go together.
"""

import argparse
import sys

from . import host as _host
from .errors import LibraryNotFoundError, OutputError, UsageError, ZevError
from .host import Output
from .input_error import InputError, shown
from .network import Network

# The result class of each refusal, which is the exit code.
_EXIT_CODES = ((InputError, _host.INPUT_REFUSED), (ZevError, _host.DESIGN_REFUSED),
               (OutputError, _host.OUTPUT_FAILED), (UsageError, _host.USAGE),
               (LibraryNotFoundError, _host.INPUT_REFUSED))
_STANDARD_OUTPUT = "-"


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        self.exit(_host.USAGE, f"{self.prog}: {message}\n")


def _arguments(argv):
    parser = _Parser(prog="python -m zev", description="Storm sewer network design from a"
                     " project file, through the zev package")
    commands = parser.add_subparsers(dest="command", required=True, parser_class=_Parser)

    def command(name, text):
        sub = commands.add_parser(name, help=text)
        sub.add_argument("project", metavar="PROJECT", help="project file (JSON)")
        sub.add_argument("--elements", metavar="CSV",
                         help="elements from this CSV file instead of the project's")
        return sub

    command("check", "read the project and check its network without designing it")
    design = command("design", "design the network and print the results table, one row per"
                     " sewer")
    design.add_argument("--json", metavar="FILE",
                        help="write every field of every record to this JSON file")
    design.add_argument("--csv", metavar="FILE", help="write the results table to this CSV file")
    profile = command("profile", "design the network and give the hydraulic profile of a path"
                      " down to the outfall")
    profile.add_argument("--from", dest="start", metavar="NAME|ID",
                         help="name or id of the element where the path starts (default: the"
                              " longest path)")
    profile.add_argument("--csv", metavar="FILE", default=_STANDARD_OUTPUT,
                         help="write the profile to this CSV file (default: standard output)")
    return parser.parse_args(argv)


def _outputs(args):
    if args.command == "check":
        return [(Output.CHECK, _STANDARD_OUTPUT)]
    if args.command == "profile":
        return [(Output.PROFILE_CSV, args.csv, "--csv")]
    files = [(Output.JSON, args.json, "--json"), (Output.CSV, args.csv, "--csv")]
    files = [output for output in files if output[1] is not None]
    if all(path != _STANDARD_OUTPUT for _, path, _ in files):
        files.insert(0, (Output.TABLE, _STANDARD_OUTPUT))
    return files


def run(args):
    with Network.from_project(args.project, elements_csv=args.elements) as net:
        net.set_verbose()
        if args.command == "check":
            net.check()
        elif args.command == "profile":
            net.set_profile(args.start)
        net.write(*_outputs(args))


def main(argv=None):
    args = _arguments(argv)
    sys.stdout.flush()
    try:
        run(args)
    except tuple(error for error, _ in _EXIT_CODES) as error:
        code = next(code for kind, code in _EXIT_CODES if isinstance(error, kind))
        print(f"zev: {shown(error) if isinstance(error, LibraryNotFoundError) else error}",
              file=sys.stderr)
        if code == _host.USAGE:
            print("Run with --help for more information.", file=sys.stderr)
        return code
    return 0


if __name__ == "__main__":
    sys.exit(main())

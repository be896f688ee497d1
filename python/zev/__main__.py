"""The zev command's design and profile runs, through the binding:

    python -m zev design PROJECT [--elements CSV] [--json FILE] [--csv FILE]
    python -m zev profile PROJECT [--elements CSV] [--from ID] [--csv FILE]

design prints the results table that `zev design` prints and writes the same --json and --csv
files (the CSV byte for byte); for a project with storms, the check storms' tables follow the
design's and --json holds their records under "checkStorms". profile takes the path `zev profile`
draws (from ID, else the longest path, down to the outfall) and prints its manholes with their
distances and levels, or writes them as CSV. Both call the library through this package. Exit codes as the command's:
0 success; 1 the input cannot be used; 2 the library stopped with a result code; 3 an output
file cannot be written; 64 a malformed command line.
"""

import argparse
import os
import sys

from .errors import LibraryNotFoundError, ZevError
from .input_error import InputError, shown
from . import project as _project
from . import storms as _storms
from .network import Network
from .profile import profile_points, write_profile_csv
from .results_table import print_table

EXIT_INPUT = 1
EXIT_DESIGN = 2
EXIT_OUTPUT = 3
EXIT_USAGE = 64


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        self.exit(EXIT_USAGE, f"{self.prog}: {message}\n")


def _arguments(argv):
    parser = _Parser(prog="python -m zev", description="Storm sewer network design from a"
                     " project file, through the zev library's Python binding")
    commands = parser.add_subparsers(dest="command", required=True, parser_class=_Parser)
    design = commands.add_parser("design", help="design the network and print the results"
                                 " table, one row per sewer")
    design.add_argument("project", metavar="PROJECT", help="project file (JSON)")
    design.add_argument("--elements", metavar="CSV",
                        help="elements from this CSV file instead of the project's")
    design.add_argument("--json", metavar="FILE",
                        help="write every field of every record to this JSON file")
    design.add_argument("--csv", metavar="FILE", help="write the results table to this CSV file")
    profile = commands.add_parser("profile", help="design the network and give the hydraulic"
                                  " profile of a path down to the outfall")
    profile.add_argument("project", metavar="PROJECT", help="project file (JSON)")
    profile.add_argument("--elements", metavar="CSV",
                         help="elements from this CSV file instead of the project's")
    profile.add_argument("--from", dest="start", metavar="NAME|ID",
                         help="name or id of the element where the path starts (default: the"
                              " longest path)")
    profile.add_argument("--csv", metavar="FILE", help="write the profile to this CSV file")
    return parser.parse_args(argv)


def _network(args):
    return Network.from_project(args.project, elements_csv=args.elements)


def _outputs_differ(args):
    named = [os.path.abspath(p) for p in (getattr(args, "json", None), args.csv) if p]
    inputs = [os.path.abspath(p) for p in (args.project, args.elements) if p]
    if len(set(named)) < len(named):
        raise InputError("--json and --csv name the same file; give each its own")
    for output in named:
        if any(os.path.exists(output) and os.path.samefile(output, i) for i in inputs):
            raise InputError(f"{shown(output)} is an input of this run; write to another file")


def design(args):
    _outputs_differ(args)
    with _network(args) as net:
        net.design()
        results = net.results()
        ids = net.ids
        outfall = next(e for e in results if e.parent is None)
        sewers = [(e, e.parent) for e in results if e.parent is not None]
        tags = {i: net.name(i) or str(i) for i in ids}
        system = net.system()
        # Each check storm runs on the network as designed; then the library holds the design.
        checks = net.check_storms() if net.storms else {}
        refused = next((result for result in checks.values() if result.error), None)
        print_table(sys.stdout, net.title, outfall, system, sewers, tags)
        sys.stdout.write(_storms.storms_text(net, checks))
        if refused is not None:
            raise refused.error
        try:
            if args.json and checks:
                _project.write_json(args.json, _storms.results_document(net, checks))
            elif args.json:
                net.write_results(args.json)
            if args.csv:
                net.to_csv(args.csv)
        except OSError as error:
            name = shown(error.filename or args.json or args.csv)
            raise _OutputError(f"{name}: cannot be written ({shown(error.strerror)})") from None


def _element_named(net, text):
    """The id of the element `--from` names: by its name, else by its id; the text as given when
    neither fits, for profile_points to refuse."""
    if text is None:
        return None
    for element_id in net.ids:
        if net.name(element_id) == text:
            return element_id
    try:
        return int(text)
    except ValueError:
        return text


def profile(args):
    _outputs_differ(args)
    with _network(args) as net:
        net.design()
        if len(net) < 2:
            raise InputError("profile: the network has no sewer to draw")
        points = profile_points(net, _element_named(net, args.start))
        if args.csv:
            try:
                _project.replace_file(args.csv, lambda stream: write_profile_csv(stream, points))
            except OSError as error:
                raise _OutputError(f"{shown(args.csv)}: cannot be written"
                                   f" ({shown(error.strerror)})") from None
        else:
            write_profile_csv(sys.stdout, points)


class _OutputError(Exception):
    pass


def main(argv=None):
    args = _arguments(argv)
    try:
        (design if args.command == "design" else profile)(args)
        sys.stdout.flush()
    except InputError as error:
        return _fail(error, EXIT_INPUT)
    except ZevError as error:
        return _fail(error, EXIT_DESIGN)
    except _OutputError as error:
        return _fail(error, EXIT_OUTPUT)
    except LibraryNotFoundError as error:
        return _fail(error, EXIT_INPUT)
    except OSError as error:  # standard output closed, full or gone
        # Nothing more reaches a closed pipe, not even the flush at exit.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return _fail(f"standard output: cannot be written ({shown(error.strerror)})", EXIT_OUTPUT)
    return 0


def _fail(error, code):
    print(f"zev: {shown(error)}", file=sys.stderr)
    return code


if __name__ == "__main__":
    sys.exit(main())

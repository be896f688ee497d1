/*
 * zev_project: the host library of zev, a design project behind a C interface.
 *
 * Where zev.h computes one network from records a host fills in, this library holds every rule of
 * a design project: reading and checking a project file (JSON, with its elements inline or in a
 * CSV file beside it), the storms and the runoff coefficients by soil group, the design with the
 * design storm and each check storm, the stopped element, the design assistant, and every output
 * the zev command writes (results JSON and CSV, the terminal table, profiles, the design report,
 * SWMM and GIS exchange). The zev command, the Python package and the web page are thin faces
 * over these functions; a project one of them accepts, each of them accepts.
 *
 * Units are those of zev.h: inches for conduit sizes and flow depths, feet for lengths and
 * elevations, cfs, ft/s, minutes and in/hr.
 *
 * A session, in the order a host calls it:
 *
 *   ZevProject *p = NULL;
 *   int32_t c = zev_project_open("subdivision.json", NULL, &p);   the file, its CSV beside it
 *   if (c == ZEV_PROJECT_OK) c = zev_project_design(p);          design storm, then check storms
 *   if (c == ZEV_PROJECT_OK) c = zev_project_add_output(p, ZEV_OUTPUT_JSON, "results.json", NULL);
 *   if (c == ZEV_PROJECT_OK) c = zev_project_write(p);           every output, whole or nothing
 *   if (c != ZEV_PROJECT_OK) fprintf(stderr, "zev: %s\n", zev_project_message(p));
 *   zev_project_close(p);
 *
 * Result classes. Every function that can fail returns one of the ZEV_PROJECT_* classes below,
 * the zev command's exit codes; the message of the last refusal on a handle is read with
 * zev_project_message (the command's words, escaped: safe to print on a terminal) and, part by
 * part, with zev_project_message_part and zev_project_message_number.
 *
 * Arguments are checked first: a NULL handle or pointer, an index out of range or an unknown kind
 * is refused with ZEV_PROJECT_USAGE and leaves the handle as it was. No C++ exception crosses this
 * interface; running out of memory is refused with ZEV_PROJECT_INPUT_REFUSED and a message that
 * names the project and the stage.
 *
 * Strings. Text arguments are UTF-8 and NUL-terminated unless a length goes with them. Strings
 * returned are owned by the handle: they stay valid until the next call that changes the handle
 * (open, edit, design, suggest, write, close); copy what must outlive that.
 *
 * Threads. Distinct handles may be used from distinct threads at once. One handle must not be
 * used from two threads at once. libzev holds one network per process: the design runs of all
 * handles take turns on it behind one lock inside this library, so two threads designing at once
 * take about as long as designing one after the other. The formula functions of zev.h need no
 * lock and are not blocked by it.
 */
#ifndef ZEV_PROJECT_H
#define ZEV_PROJECT_H

#include <stddef.h>
#include <stdint.h>

#include "zev.h"

/* Version of the host library and of this interface. */
#define ZEV_PROJECT_VERSION_MAJOR 1
#define ZEV_PROJECT_VERSION_MINOR 0
#define ZEV_PROJECT_VERSION_PATCH 0

/* Export macro: ELF visibility, or dllexport/dllimport on Windows (define
 * ZEV_PROJECT_BUILDING_LIBRARY when building the library). The C calling convention throughout. */
#if defined(_WIN32)
#  if defined(ZEV_PROJECT_BUILDING_LIBRARY)
#    define ZEV_PROJECT_VISIBILITY __declspec(dllexport)
#  else
#    define ZEV_PROJECT_VISIBILITY __declspec(dllimport)
#  endif
#else
#  if defined(__GNUC__)
#    define ZEV_PROJECT_VISIBILITY __attribute__((visibility("default")))
#  else
#    define ZEV_PROJECT_VISIBILITY
#  endif
#endif
#define ZEV_PROJECT_API(type) ZEV_PROJECT_VISIBILITY type

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result classes: the zev command's exit codes ------------------------------------------ */
enum ZevProjectResult {
    /* success (a check: the project can be designed) */
    ZEV_PROJECT_OK = 0,
    /* the project, its element file or a value given cannot be used */
    ZEV_PROJECT_INPUT_REFUSED = 1,
    /* the library stopped with a result code */
    ZEV_PROJECT_DESIGN_REFUSED = 2,
    /* an output cannot be written (nothing is left half-written) */
    ZEV_PROJECT_OUTPUT_FAILED = 3,
    /* a call that cannot be made as given: a NULL argument, an index out of range, an unknown
       kind, outputs that cannot go together (two naming one file, one naming an input) */
    ZEV_PROJECT_USAGE = 64
};

/* A design project, opened from a file or from text and closed by zev_project_close. */
typedef struct ZevProject ZevProject;

/* ---- Opening and closing ------------------------------------------------------------------- */

/* Reads the project file at `path` (JSON) and checks every field and limit of it. Its elements
 * come from its "elements" array or from the CSV file its "elementsCsv" names (relative to the
 * project's folder, inside it), or from `elementsCsv` (a path, or NULL) when that is given, in
 * which case the project must not list elements of its own.
 *
 * *project receives a handle also when the project is refused, so that the message can be read;
 * close it in every case. Only when no handle can be made (out of memory) is *project NULL, with
 * ZEV_PROJECT_INPUT_REFUSED.
 * @return ZEV_PROJECT_OK, ZEV_PROJECT_INPUT_REFUSED or ZEV_PROJECT_USAGE (path or project NULL). */
ZEV_PROJECT_API(int32_t)
zev_project_open(const char *path, const char *elementsCsv, ZevProject **project);

/* As zev_project_open, from `length` bytes of project text in memory, named `name` in messages
 * (such as "upload.json"; NULL: "project"). `elements`, when not NULL, is `elementsLength` bytes
 * of element CSV named `elementsName` in messages (NULL: "elements"): the file the project's
 * "elementsCsv" names, or
 * the elements of a project that lists none. A project that names an "elementsCsv" is refused
 * without it: text in memory has no folder to look in.
 *
 * With `text` NULL: an empty project to build element by element (zev_project_update,
 * zev_project_add_element), its parameter block zero; the rules a project file's element list
 * must meet (at least one element and one outfall) then apply at zev_project_check and design. */
ZEV_PROJECT_API(int32_t)
zev_project_open_text(const char *text, size_t length, const char *name, const char *elements,
                      size_t elementsLength, const char *elementsName, ZevProject **project);

/* Releases the handle and everything it holds; NULL is allowed. */
ZEV_PROJECT_API(void) zev_project_close(ZevProject *project);

/* Warnings and progress on standard error, as the zev command prints them ("zev: warning: ...",
 * the stage of a long design on one line kept up to date): `verbose` nonzero. Off when opened. */
ZEV_PROJECT_API(int32_t) zev_project_set_verbose(ZevProject *project, int32_t verbose);

/* The worker processes a project of several outfalls is designed in: `jobs` >= 1 (1 when
 * opened: one tree after another, in the calling process), 0 for every processor this
 * process may run on. Each tree (and each check storm of it) is designed in a process of its own,
 * as libzev holds one network per process; the records, messages and outputs are the same for
 * every `jobs`. Builds without processes (the WebAssembly build) design in the caller whatever
 * `jobs` says. ZEV_PROJECT_USAGE for a NULL handle or a negative `jobs`.
 *
 *   zev_project_set_jobs(p, 0);     every core
 *   zev_project_write(p);           the trees designed in parallel, merged in project order */
ZEV_PROJECT_API(int32_t) zev_project_set_jobs(ZevProject *project, int32_t jobs);

/* "1.0.0": the version of this library. */
ZEV_PROJECT_API(const char *) zev_project_version(void);

/* ---- Messages ------------------------------------------------------------------------------ */

/* The message of the last refusal on the handle, one line of at most 1,000 bytes, as the zev
 * command prints it after "zev: ", such as
 *   p.json:14:19: element 12 "MH 1-6" (entry 4 of "elements"): "slope" must be a number (got ...)
 * "" after a call that succeeded; "" for a NULL handle. */
ZEV_PROJECT_API(const char *) zev_project_message(const ZevProject *project);

/* The text parts of the last message: "" where the message has no such part. */
enum ZevMessagePart {
    ZEV_MESSAGE_FILE = 1,         /* the file, as messages name it */
    ZEV_MESSAGE_ELEMENT_NAME = 2, /* the engineer's name of the element */
    ZEV_MESSAGE_FIELD = 3,        /* the field or key, such as "slope" */
    ZEV_MESSAGE_CALL = 4          /* a design refusal: the analysis, such as "zev_calcBackwater" */
};
ZEV_PROJECT_API(const char *) zev_project_message_part(const ZevProject *project, int32_t part);

/* The numeric parts of the last message: 0 where it has no such part. */
enum ZevMessageNumber {
    ZEV_MESSAGE_CLASS = 1,       /* the result class of the refusal (0 after a success) */
    ZEV_MESSAGE_LINE = 2,        /* line in the file, from 1 */
    ZEV_MESSAGE_COLUMN = 3,      /* column in bytes, from 1 */
    ZEV_MESSAGE_HAS_ELEMENT = 4, /* 1 when the message names an element */
    ZEV_MESSAGE_ELEMENT_ID = 5,  /* its id */
    ZEV_MESSAGE_CODE = 6         /* a design refusal: libzev's result code */
};
ZEV_PROJECT_API(int32_t) zev_project_message_number(const ZevProject *project, int32_t part);

/* ---- The network and its elements ---------------------------------------------------------- */

/* Checks the network the project describes without designing it: at least one outfall, unique
 * ids, parents that exist, no loop. Designing and writing check it first themselves.
 *
 * A project may hold several outfalls (elements without "parent"), each the end of a tree of its
 * own; an outfall entry may give "tailwaterElev" (ft), its own receiving water, for every storm,
 * else the tree takes the project's (or the storm's). Each tree is designed as its own libzev
 * network, exactly as the tree alone in a project of its own would be, and the records come back
 * in project order; the total excavation is the sum over the trees in the order of their outfalls.
 * A refusal stops only its own tree: the outputs show the trees that passed, and the write then
 * returns ZEV_PROJECT_DESIGN_REFUSED with a message that names the refused trees' outfalls and
 * the first refusal as that tree alone would give it. The assistant takes the trees one by one.
 * @return ZEV_PROJECT_OK or ZEV_PROJECT_INPUT_REFUSED. */
ZEV_PROJECT_API(int32_t) zev_project_check(ZevProject *project);

/* The number of elements, outfall included. */
ZEV_PROJECT_API(int32_t) zev_project_element_count(const ZevProject *project, int32_t *count);

/* The element at `index` (0 .. count - 1, in the order the project lists them): its record with
 * the inputs as given (results zero), and the id of the element it drains to (0: the outfall). */
ZEV_PROJECT_API(int32_t)
zev_project_element(const ZevProject *project, int32_t index, ManholeSewer *inputs,
                    int32_t *parentId);

/* The element at `index` as an entry of the project file's "elements": every input field given,
 * "parent", "name", plan coordinates and soil, in the project file's own keys (JSON text). */
ZEV_PROJECT_API(const char *) zev_project_element_text(const ZevProject *project, int32_t index);

/* The index of the element with `id`; ZEV_PROJECT_INPUT_REFUSED when none has it. */
ZEV_PROJECT_API(int32_t) zev_project_element_index(const ZevProject *project, int32_t id,
                                                   int32_t *index);

/* Adds an element given as an entry of "elements" (`length` bytes of JSON text, read and checked
 * by the very rules of a project file), after the last; *index receives its index. */
ZEV_PROJECT_API(int32_t)
zev_project_add_element(ZevProject *project, const char *entry, size_t length, int32_t *index);

/* Changes the fields the JSON object `fields` names of the element at `index`, by the rules of an
 * entry of "elements" (a key with the value null removes a field given before). */
ZEV_PROJECT_API(int32_t)
zev_project_set_element(ZevProject *project, int32_t index, const char *fields, size_t length);

/* Removes the element at `index`; the elements after it move down by one. */
ZEV_PROJECT_API(int32_t) zev_project_remove_element(ZevProject *project, int32_t index);

/* Changes top-level keys of the project ("title", "system", "storms", "checks", "project",
 * "engineer", "license", "firm", "date", "crs", "revisions"), given as a JSON object, by the rules
 * of a project file; a key in "system" replaces that field alone, "revisions" replaces the list. */
ZEV_PROJECT_API(int32_t) zev_project_update(ZevProject *project, const char *fields, size_t length);

/* The parameter block as the project gives it (the design storm's relation in it). */
ZEV_PROJECT_API(int32_t) zev_project_system(const ZevProject *project, SystemParam *system);

/* The project's storms, the design storm first; 0 for a project without "storms" (its one storm
 * is the parameter block's). */
ZEV_PROJECT_API(int32_t) zev_project_storm_count(const ZevProject *project, int32_t *count);
ZEV_PROJECT_API(const char *) zev_project_storm_name(const ZevProject *project, int32_t storm);
ZEV_PROJECT_API(int32_t) zev_project_storm_return_period(const ZevProject *project, int32_t storm,
                                                         int32_t *years);

/* ---- Design -------------------------------------------------------------------------------- */

/* Designs the network: sized for the design storm, then each check storm run on the network as
 * designed. The records of every storm are kept on the handle until the project changes.
 * @return ZEV_PROJECT_OK; ZEV_PROJECT_INPUT_REFUSED (the project cannot be designed);
 *         ZEV_PROJECT_DESIGN_REFUSED (libzev refused the design storm or a check storm: the
 *         message names the element, the analysis and the code; the records hold what the
 *         analyses reached; a refused design storm runs no check storm, and every check storm
 *         runs whether another was refused or not, as the command's tables show them). */
ZEV_PROJECT_API(int32_t) zev_project_design(ZevProject *project);

/* Storm 0 is the design storm (the project's one storm when it lists none); storm s > 0 is the
 * project's storm s, a check storm. The functions below refuse with ZEV_PROJECT_USAGE a storm
 * that has not been run. */

/* The record of the element at `index` after the storm's run. */
ZEV_PROJECT_API(int32_t) zev_project_result(const ZevProject *project, int32_t storm,
                                            int32_t index, ManholeSewer *record);

/* The parameter block after the storm's run (totalExcavation set). */
ZEV_PROJECT_API(int32_t) zev_project_result_system(const ZevProject *project, int32_t storm,
                                                   SystemParam *system);

/* How the storm's run ended: *code receives libzev's result code (ZEV_OK: every analysis ran
 * through) and *stoppedAt the index of the element the refusing analysis stopped at (-1: none, or
 * not known). */
ZEV_PROJECT_API(int32_t) zev_project_outcome(const ZevProject *project, int32_t storm,
                                             int32_t *code, int32_t *stoppedAt);

/* ---- The design assistant ------------------------------------------------------------------ */

/* Where libzev refuses a sewer of the design storm, finds the smallest change of the kinds a
 * designer makes (a drop at its outlet, a flatter or steeper slope, the next standard size),
 * makes it on a copy of the inputs and goes on until the design completes or no change helps.
 * The handle's own inputs are not changed; the outputs ZEV_OUTPUT_SUGGESTIONS,
 * ZEV_OUTPUT_SUGGESTIONS_JSON and ZEV_OUTPUT_REVISED_PROJECT then hold what it found.
 * @return ZEV_PROJECT_OK (the revised design completes), ZEV_PROJECT_DESIGN_REFUSED (no change
 *         the assistant knows lets it complete) or ZEV_PROJECT_INPUT_REFUSED. */
ZEV_PROJECT_API(int32_t) zev_project_suggest(ZevProject *project);

/* ---- Outputs ------------------------------------------------------------------------------- */

/* What an output holds. */
enum ZevOutputKind {
    ZEV_OUTPUT_CHECK = 1,       /* the line zev check prints: what the project holds */
    ZEV_OUTPUT_TABLE = 2,       /* the results table for a terminal, with the check storms' */
    ZEV_OUTPUT_JSON = 3,        /* every field of every record, by its name in zev.h */
    ZEV_OUTPUT_CSV = 4,         /* the results table with units in the column names */
    ZEV_OUTPUT_PROFILE_SVG = 5, /* the hydraulic profile of a path (zev_project_set_profile) */
    ZEV_OUTPUT_PROFILE_PNG = 6,
    ZEV_OUTPUT_PROFILE_CSV = 7, /* the profile's manholes: distance and levels, as CSV */
    ZEV_OUTPUT_REPORT_HTML = 8, /* the design report, one self-contained HTML file */
    ZEV_OUTPUT_REPORT_PDF = 9,
    ZEV_OUTPUT_SWMM = 10,       /* an EPA SWMM 5 model of the design */
    ZEV_OUTPUT_GPKG = 11,       /* GIS layers: GeoPackage (where built with GDAL) */
    ZEV_OUTPUT_GEOJSON = 12,    /* GIS layers: GeoJSON (where built with GDAL) */
    ZEV_OUTPUT_PROJECT = 13,    /* the project's inputs as a project file, as edited */
    ZEV_OUTPUT_SUGGESTIONS = 14,      /* the assistant's account, as zev design --suggest prints it */
    ZEV_OUTPUT_SUGGESTIONS_JSON = 15, /* each proposal as fields (JSON) */
    ZEV_OUTPUT_REVISED_PROJECT = 16,  /* the project with the assistant's changes (--apply) */
    ZEV_OUTPUT_DXF = 17,     /* the plan and a profile sheet per path, as a CAD drawing (DXF, ft) */
    ZEV_OUTPUT_LANDXML = 18, /* the network as a LandXML 1.2 pipe network (needs plan data) */
    ZEV_OUTPUT_CHECKS_JSON = 21,      /* the design's findings against the project's checks
                                         (JSON: {"checks": [...]}, as in ZEV_OUTPUT_JSON) */
    ZEV_OUTPUT_COST_JSON = 22         /* the cost estimate: quantities, priced by the project's
                                         "costs" where it gives them (JSON: {"cost": {...}}) */
};

/* Asks for an output of the next zev_project_write: to the file `path` ("-": standard output), or
 * with `path` NULL to a buffer the handle keeps (zev_project_output). `option` names it in
 * messages (such as "--json"; NULL: the kind's own name). */
ZEV_PROJECT_API(int32_t)
zev_project_add_output(ZevProject *project, int32_t kind, const char *path, const char *option);

/* The path whose profile the profile outputs draw: from the element `from` names (its name, else
 * its id; NULL: the longest path) down to the outfall; the picture `width` by `height` px (PNG)
 * or pt (SVG), at most 10000, 1600 by 900 when not set or 0. */
ZEV_PROJECT_API(int32_t) zev_project_set_profile(ZevProject *project, const char *from,
                                                 int32_t width, int32_t height);

/* Writes every output asked for since the last write, and forgets the list. First refused, before
 * anything is written: an output that names an input of the project or the file of another
 * output (ZEV_PROJECT_USAGE), then one that cannot be created (ZEV_PROJECT_OUTPUT_FAILED). The
 * project is designed when it has not been. Each file takes its name only when every byte is
 * written; a refused design writes the report and no other file (ZEV_PROJECT_DESIGN_REFUSED);
 * after a refused check storm the table is written and the JSON and CSV are not
 * (ZEV_PROJECT_DESIGN_REFUSED), while a profile leaves that storm's water level out; an
 * assistant's output needs zev_project_suggest first (ZEV_PROJECT_USAGE without it).
 * @return ZEV_PROJECT_OK, or the class of the first refusal. */
ZEV_PROJECT_API(int32_t) zev_project_write(ZevProject *project);

/* The bytes of the output at `index` (in the order asked for) of the last zev_project_write that
 * went to a buffer: *bytes points into the handle, *size bytes long, no NUL added.
 * ZEV_PROJECT_USAGE for an output that went to a file. */
ZEV_PROJECT_API(int32_t) zev_project_output(const ZevProject *project, int32_t index,
                                            const char **bytes, size_t *size);

/* ---- Comparison and import ----------------------------------------------------------------- */

/* Designs `a` and `b` (the same handle for two storms of one project) and writes per sewer, by
 * element id, what differs: size, design flow, HGL, cover and excavation. `stormA`, `stormB`:
 * the storm of each side by name (NULL: its design storm). The text goes to `path` ("-": standard
 * output; NULL: the buffer of a's output 0). Messages go on `a`. */
ZEV_PROJECT_API(int32_t) zev_project_compare(ZevProject *a, const char *stormA, ZevProject *b,
                                             const char *stormB, const char *path);

/* Reads the gravity sewer tree of the EPA SWMM 5 model `modelPath` into a zev project written to
 * `projectPath` ("-": standard output), whole or nothing. *project receives a handle for the
 * message, and on success output 0 of it (zev_project_output) holds the summary zev import
 * prints: what was read, what was left out and why; close it in every case. */
ZEV_PROJECT_API(int32_t) zev_project_import(const char *modelPath, const char *projectPath,
                                            ZevProject **project);

/* ---- Rainfall ------------------------------------------------------------------------------ */

/* Reads the NOAA Atlas 14 point precipitation-frequency estimate `path` (the CSV file the
 * agency's data server writes: depths or intensities, inches or millimetres, partial-duration or
 * annual-maximum series) and makes a storm of each of `returnPeriods` (years separated by
 * commas, "2,10,25,100"; NULL: those four), named "10-year" and so on.
 * `relation`: "table" (NULL) for the seven-point table, interpolated in log(duration) and
 * log(intensity) between the durations Atlas 14 lists, or "formula" for
 * i = idfCoeff1 / (t + idfTimeOffset)^idfExponent (idfCoeff2 = 1) fitted by least squares in
 * log intensity to the durations from 5 to 120 min, or over `fitRange` ("5,120", min; NULL:
 * that range). The storms, as a JSON object {"storms": [...]} that a project file and
 * zev_project_update take as they are, go to `outputPath` ("-": standard output; NULL: output 1
 * of the handle). *project receives a handle for the message, and on success output 0 of it
 * holds what zev storms prints: the file's source, and per storm its table or formula with the
 * largest relative error of the fitted formula; close it in every case.
 * @return ZEV_PROJECT_OK, ZEV_PROJECT_USAGE (a list, range or relation that cannot be read),
 *         ZEV_PROJECT_INPUT_REFUSED (the file, or a return period it does not give) or
 *         ZEV_PROJECT_OUTPUT_FAILED.
 *
 *   ZevProject *h = NULL;
 *   int32_t c = zev_project_storms_from_atlas14("irving-tx-depth-pds.csv", "10,100", "formula",
 *                                               NULL, "storms.json", &h);
 *   if (c != ZEV_PROJECT_OK) fprintf(stderr, "%s\n", zev_project_message(h));
 *   zev_project_close(h); */
ZEV_PROJECT_API(int32_t)
zev_project_storms_from_atlas14(const char *path, const char *returnPeriods, const char *relation,
                                const char *fitRange, const char *outputPath, ZevProject **project);

/* Reads a city's sewers from GIS layers of `dataset` (a GeoPackage, a Shapefile, GeoJSON: what
 * GDAL reads): manholes from the point layer `manholes`, sewers from the line layer `sewers`
 * (NULL or "": the dataset's only layer), and writes every tree they hold, each ending at its own
 * outfall, as one project of several outfalls to `projectPath` (a file), whole or nothing. An
 * element is a manhole with the sewer that leaves it; a manhole no sewer leaves is an outfall,
 * whose tailwater (its entry's "tailwaterElev"; of a single tree, the project's) is set to the
 * lowest invert there (a free outfall) until the engineer gives the receiving water's level.
 *
 * `fieldMap`: `mapCount` strings "FIELD=zevField", the GIS attribute FIELD holding the record's
 * input zevField (groundElev, upInvert, givenRise, manningN, ...), "id" or "name" of a manhole,
 * or "from" and "to" of a sewer (the ids of its end manholes; without them each line's ends are
 * snapped to the nearest manhole within `snapFt`, ft). Attributes named as a record's input
 * are taken unmapped. Elevations and lengths in ft, sizes in inches, as the records hold them;
 * plan coordinates in metres are converted to ft. `verbose` nonzero: progress of a long import
 * on standard error. *project receives a handle for the message, and on success output 0 holds
 * the summary zev import prints; close it in every case. ZEV_PROJECT_INPUT_REFUSED for layers zev
 * cannot take (the message names the layer, the feature and why) and in a build without GDAL.
 *
 *   const char *map[] = {"INV_UP=upInvert", "DIAM=givenRise"};
 *   zev_project_import_layers("city.gpkg", "manholes", "sewers", map, 2, 1.0, 1, "city.json", &p);
 */
ZEV_PROJECT_API(int32_t)
zev_project_import_layers(const char *dataset, const char *manholes, const char *sewers,
                          const char *const *fieldMap, int32_t mapCount, double snapFt,
                          int32_t verbose, const char *projectPath, ZevProject **project);

#ifdef __cplusplus
}
#endif

#endif /* ZEV_PROJECT_H */

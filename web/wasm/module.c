/* The WebAssembly module of the web page and of its Node tests: the exports of libzev and, where
 * the host library is built, of libzevproject, kept by the link's export list (exports.json). The
 * module holds no code of its own. */
#include <zev.h>
#if defined(ZEV_WASM_PROJECT)
#  include <zev_project.h>
#endif

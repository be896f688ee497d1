/* A host that calls zev.dll as a VBA module declares it: the DLL loaded with LoadLibrary, every
 * function resolved by its undecorated name with GetProcAddress and called through a __stdcall
 * pointer with the parameters of bindings/zev.bas, whose four FlowState functions take the
 * result's address as an explicit first argument. It makes the design run of
 * bindings/test/design_run.h, whose output must be the bytes of the Linux build's reference_run. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <inttypes.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zev.h> /* the records; the functions are those declared below */

#include "declared_functions.h"

#define ZEV_DECLARED_POINTER(result, name, params) result(__stdcall *name) params;
static struct {
    ZEV_DECLARED_FUNCTIONS(ZEV_DECLARED_POINTER)
} declared;

static FlowState declaredState;

#define ZEV(name) declared.zev_##name
#define ZEV_STATE(name, ...) (declared.zev_##name(&declaredState, __VA_ARGS__), declaredState)
#include "design_run.h"

/* 0 when every declared function resolves; otherwise 1, naming the first that does not. */
static int resolve(HMODULE dll)
{
    FARPROC address;
#define ZEV_RESOLVE(result, name, params)                    \
    address = GetProcAddress(dll, #name);                    \
    if (address == NULL) {                                   \
        fprintf(stderr, "zev.dll exports no %s\n", #name);   \
        return 1;                                            \
    }                                                        \
    memcpy(&declared.name, &address, sizeof address);
    ZEV_DECLARED_FUNCTIONS(ZEV_RESOLVE)
#undef ZEV_RESOLVE
    return 0;
}

/* VBA keeps the stack aligned on 4 bytes, not on 16 as this compiler's calls do, so a double
 * argument may stand at an address of 4 modulo 8. On 32-bit x86 this host is compiled to take the
 * usual alignment for granted, with no instruction that needs it, and the run is entered with the
 * stack pointer `offset` bytes below the place that alignment gives: run once with 0 and once with
 * 4, every call stands once at 0 and once at 4 modulo 8, and so does every double argument. */
static void __attribute__((noinline)) runAtStackOffset(void (*run)(void), unsigned offset)
{
#if defined(__i386__)
    __asm__ volatile("movl %%esp, %%esi\n\t"
                     "andl $-16, %%esp\n\t"
                     "subl %1, %%esp\n\t"
                     "call *%0\n\t"
                     "movl %%esi, %%esp"
                     :
                     : "r"(run), "r"(offset)
                     : "eax", "ecx", "edx", "esi", "memory", "cc");
#else
    (void)offset;
    run();
#endif
}

/* declare_host [OFFSET]: the run with the stack OFFSET bytes (0 by default) below a 16-byte
 * boundary. */
int main(int argc, char **argv)
{
    const unsigned offset = argc > 1 ? (unsigned)atoi(argv[1]) : 0;
    HMODULE dll = LoadLibraryA("zev.dll");
    if (dll == NULL) {
        fprintf(stderr, "LoadLibrary(\"zev.dll\") failed: error %lu\n", GetLastError());
        return 1;
    }
    if (resolve(dll) != 0)
        return 1;
    /* lines end in "\n" alone, as on Linux */
    _setmode(_fileno(stdout), _O_BINARY);
    runAtStackOffset(designRun, offset);
    fflush(stdout);
    FreeLibrary(dll);
    return 0;
}

/* The design run of design_run.h, in C through include/zev.h and the library it links: the
 * output every other host's run of it must equal byte for byte. */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <zev.h>

#define ZEV(name) zev_##name
#define ZEV_STATE(name, ...) zev_##name(__VA_ARGS__)
#include "design_run.h"

int main(void)
{
    designRun();
    return 0;
}

/* The public header in plain C: its records, layout checks, result codes and macros compile
 * under each C standard a host may use (the build compiles this file as C90, C99 and C11 with
 * -pedantic-errors). */
#include "zev.h"

int zev_header_c_check(void);

int zev_header_c_check(void)
{
    ManholeSewer r;
    enum ZevResultCode code = ZEV_OK;
    r.shape = ZEV_SHAPE_BOX;
    r.rise = ZEV_CIRCLE_DIAMETER(24.0, 30.0);
    r.ZEV_SIZE_SEWERS_REACHED_FIELD = ZEV_PRESENCE_THRESHOLD * ZEV_INCHES_PER_FOOT;
    return (int)code + ZEV_VERSION_MAJOR + ZEV_CALC_BACKWATER_WALK + (r.shape == ZEV_SHAPE_BOX);
}

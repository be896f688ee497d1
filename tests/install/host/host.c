/* A tiny host in plain C: builds a two-element network and reads an excavation result back. */
#include <stdio.h>
#include <string.h>

#include <zev.h>

int main(void)
{
    SystemParam param;
    ManholeSewer outfall, sewer;
    memset(&param, 0, sizeof param);
    memset(&outfall, 0, sizeof outfall);
    memset(&sewer, 0, sizeof sewer);
    param.trenchSideSlope = 1;
    outfall.id = 1;
    outfall.groundElev = 97;
    sewer.id = 2;
    sewer.groundElev = 100;
    /* Set directly because this program never calls the sizing step. */
    sewer.rise = sewer.span = 24;
    sewer.upInvert = 90;
    sewer.length = 200;
    /* Puts the downstream invert at 90 - 200 x 0.01 = 88 ft, 9 ft below the outfall's ground. */
    sewer.slope = 0.01;

    /* Stops at the first nonzero code; the outfall, under parent 0, goes in before the sewer that
       names it as parent 1. */
    if (zev_initialize() != 0 || zev_setSystemParam(&param) != 0 ||
        zev_addManholeSewer(0, &outfall) != 0 || zev_addManholeSewer(1, &sewer) != 0 ||
        zev_calcExcavaton() != 0 || zev_getManholeSewer(2, &sewer) != 0)
        return 1;
    printf("excavation %.1f cu ft\n", sewer.excavationVolume);
    zev_finialize();
    return sewer.excavationVolume > 0 ? 0 : 1;
}

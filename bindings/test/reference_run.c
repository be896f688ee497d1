/* The design run of the Pascal unit's test, in C through include/zev.h: a four-element network
 * through the four analyses, then every formula export once. Both programs print every result
 * as the hexadecimal bytes of its memory, so the comparison is exact and shows any field the
 * Pascal declarations place, size or pass differently. */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <zev.h>

static void printBytes(const char *label, const void *data, size_t size)
{
    const unsigned char *bytes = data;
    size_t i;
    printf("%s ", label);
    for (i = 0; i < size; ++i)
        printf("%02X", bytes[i]);
    printf("\n");
}

static void printReal(const char *label, double value)
{
    printBytes(label, &value, sizeof value);
}

static void printState(const char *label, FlowState state)
{
    printBytes(label, &state, sizeof state);
}

int main(void)
{
    SystemParam p;
    ManholeSewer r;
    int32_t id;

    printf("sizes %u %u %u\n", (unsigned)sizeof(FlowState), (unsigned)sizeof(SystemParam),
           (unsigned)sizeof(ManholeSewer));

    printf("initialize %d\n", (int)zev_initialize());
    memset(&p, 0, sizeof p);
    p.reserved0 = 7;
    p.idfCoeff1 = 120;
    p.idfCoeff2 = 1;
    p.idfTimeOffset = 10;
    p.idfExponent = 0.8;
    p.idfTable[0] = 7.2;
    p.idfTable[6] = 1.9;
    p.urbanCoeffLimit = 0.6;
    p.maxOverlandRural = 300;
    p.maxOverlandUrban = 100;
    p.useRegionalTc = 1;
    p.minPipeSize = 12;
    p.reserved1[1] = -3;
    p.pressureVelocity = 3;
    p.tailwaterElev = 95.5;
    p.minTrenchWidth = 3;
    p.trenchSideSlope = 0.5;
    printf("setSystemParam %d\n", (int)zev_setSystemParam(&p));

    memset(&r, 0, sizeof r);
    r.id = 1;
    r.groundElev = 100;
    printf("add 1 %d\n", (int)zev_addManholeSewer(0, &r));

    memset(&r, 0, sizeof r);
    r.id = 2;
    r.overlandCoeff = 0.5;
    r.overlandLength = 150;
    r.overlandSlope = 0.02;
    r.channelLength = 400;
    r.channelVelocity = 2.5;
    r.caFactor1 = 0.5;
    r.caFactor2 = 2;
    r.groundElev = 104;
    r.length = 300;
    r.slope = 0.005;
    r.invertGiven = 1;
    r.upInvert = 96;
    r.lossCoeff = 0.3;
    r.junctionCoeff = 0.5;
    r.manningN = 0.013;
    printf("add 2 %d\n", (int)zev_addManholeSewer(1, &r));

    r.id = 3;
    r.overlandCoeff = 0.7;
    r.overlandLength = 180;
    r.caFactor1 = 0.8;
    r.caFactor2 = 1.5;
    r.groundElev = 108;
    r.length = 250;
    r.slope = 0.008;
    r.upInvert = 98.5;
    printf("add 3 %d\n", (int)zev_addManholeSewer(2, &r));

    r.id = 4;
    r.overlandCoeff = 0.35;
    r.shape = 1;
    r.givenRise = 24;
    r.givenSpan = 36;
    r.givenLocalFlow = 3;
    r.groundElev = 107;
    r.length = 200;
    r.slope = 0.006;
    r.invertGiven = 0;
    r.upInvert = 100.5;
    printf("add 4 %d\n", (int)zev_addManholeSewer(2, &r));

    printf("calcLocalContrib %d\n", (int)zev_calcLocalContrib());
    printf("sizeSewers %d\n", (int)zev_sizeSewers());
    printf("calcBackwater %d\n", (int)zev_calcBackwater());
    printf("calcExcavaton %d\n", (int)zev_calcExcavaton());
    for (id = 1; id <= 4; ++id) {
        char label[32];
        memset(&r, 0, sizeof r);
        sprintf(label, "element %d %d", (int)id, (int)zev_getManholeSewer(id, &r));
        printBytes(label, &r, sizeof r);
    }
    memset(&p, 0, sizeof p);
    printf("getSystemParam %d\n", (int)zev_getSystemParam(&p));
    printBytes("param", &p, sizeof p);
    printf("finialize %d\n", (int)zev_finialize());

    printReal("flowArea", zev_flowArea(0, 24, 24, 9));
    printReal("wettedPeriteter", zev_wettedPeriteter(1, 24, 36, 9));
    printReal("flowTopWidth", zev_flowTopWidth(0, 30, 30, 20));
    printReal("manningVelocity", zev_manningVelocity(0.013, 0.5, 0.004));
    printReal("frictionSlope", zev_frictionSlope(0.013, 4.2, 0.5));
    printReal("froudeNumber", zev_froudeNumber(12, 1.8, 2.4));
    printReal("manningDiameter", zev_manningDiameter(0, 0.013, 12, 0.004));
    printReal("pressurizedDiameter", zev_pressurizedDiameter(1, 12, 3));
    printState("pressurizedFlow", zev_pressurizedFlow(0, 24, 24, 12));
    printState("manningFullFlow", zev_manningFullFlow(1, 24, 36, 0.013, 12, 0.004));
    printState("normalDepth", zev_normalDepth(0, 24, 24, 0.013, 12, 0.004));
    printState("criticalDepth", zev_criticalDepth(1, 24, 36, 0.013, 12, 0.004));
    printReal("calcIntensity", zev_calcIntensity(120, 17.5, 1, 10, 0.8));
    printReal("calcIntensityTable", zev_calcIntensityTable(25, 7.2, 5.9, 4.4, 3.6, 3.1, 2.5, 1.6));
    printReal("linterp", zev_linterp(5.9, 10, 4.4, 20, 13));
    printReal("runoffCoeff", zev_runoffCoeff("B", 10, 35));
    printReal("runoffCoeffCorr", zev_runoffCoeffCorr("C", 25, 60));
    printReal("calcRationalFlow", zev_calcRationalFlow(0.55, 4.8, 2.6));
    printReal("calcConvCoeff", zev_calcConvCoeff(0.45));
    printReal("calcTp", zev_calcTp(0.45, 8.5));
    printReal("calcTc", zev_calcTc(11.2, 3.4, 5, 18, 1, 1));
    printReal("calcRegionalTc", zev_calcRegionalTc(650));
    printReal("calcMinTc", zev_calcMinTc(0.45, 0.6));
    printReal("flowTravelTime", zev_flowTravelTime(400, 2.5));
    printReal("initialFlowTime", zev_initialFlowTime(0.5, 150, 0.02));
    printReal("calcChannelLen", zev_calcChannelLen(650, 150));
    printReal("calcOverlandLen", zev_calcOverlandLen(450, 300));
    return 0;
}

/* The design run of the Pascal unit's test: a four-element network through the four analyses,
 * then every formula export once. Every result is printed as the hexadecimal bytes of its memory,
 * so that comparing two runs is exact and shows any field a host places, sizes or passes
 * differently. The Pascal unit's test program (pascal_run.pas) makes the same calls in the same
 * order.
 *
 * The includer names the calls: ZEV(name) is the function zev_<name>, and ZEV_STATE(name, ...)
 * the FlowState that zev_<name>(...) gives. It includes <zev.h> and <stdio.h>, <string.h> and
 * <inttypes.h> first. */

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

static void designRun(void)
{
    SystemParam p;
    ManholeSewer r;
    int32_t id;

    printf("sizes %u %u %u\n", (unsigned)sizeof(FlowState), (unsigned)sizeof(SystemParam),
           (unsigned)sizeof(ManholeSewer));

    printf("initialize %d\n", (int)ZEV(initialize)());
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
    printf("setSystemParam %d\n", (int)ZEV(setSystemParam)(&p));

    memset(&r, 0, sizeof r);
    r.id = 1;
    r.groundElev = 100;
    printf("add 1 %d\n", (int)ZEV(addManholeSewer)(0, &r));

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
    printf("add 2 %d\n", (int)ZEV(addManholeSewer)(1, &r));

    r.id = 3;
    r.overlandCoeff = 0.7;
    r.overlandLength = 180;
    r.caFactor1 = 0.8;
    r.caFactor2 = 1.5;
    r.groundElev = 108;
    r.length = 250;
    r.slope = 0.008;
    r.upInvert = 98.5;
    printf("add 3 %d\n", (int)ZEV(addManholeSewer)(2, &r));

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
    printf("add 4 %d\n", (int)ZEV(addManholeSewer)(2, &r));

    printf("calcLocalContrib %d\n", (int)ZEV(calcLocalContrib)());
    printf("sizeSewers %d\n", (int)ZEV(sizeSewers)());
    printf("calcBackwater %d\n", (int)ZEV(calcBackwater)());
    printf("calcExcavaton %d\n", (int)ZEV(calcExcavaton)());
    for (id = 1; id <= 4; ++id) {
        char label[32];
        memset(&r, 0, sizeof r);
        sprintf(label, "element %d %d", (int)id, (int)ZEV(getManholeSewer)(id, &r));
        printBytes(label, &r, sizeof r);
    }
    memset(&p, 0, sizeof p);
    printf("getSystemParam %d\n", (int)ZEV(getSystemParam)(&p));
    printBytes("param", &p, sizeof p);
    printf("finialize %d\n", (int)ZEV(finialize)());

    printReal("flowArea", ZEV(flowArea)(0, 24, 24, 9));
    printReal("wettedPeriteter", ZEV(wettedPeriteter)(1, 24, 36, 9));
    printReal("flowTopWidth", ZEV(flowTopWidth)(0, 30, 30, 20));
    printReal("manningVelocity", ZEV(manningVelocity)(0.013, 0.5, 0.004));
    printReal("frictionSlope", ZEV(frictionSlope)(0.013, 4.2, 0.5));
    printReal("froudeNumber", ZEV(froudeNumber)(12, 1.8, 2.4));
    printReal("manningDiameter", ZEV(manningDiameter)(0, 0.013, 12, 0.004));
    printReal("pressurizedDiameter", ZEV(pressurizedDiameter)(1, 12, 3));
    printState("pressurizedFlow", ZEV_STATE(pressurizedFlow, 0, 24, 24, 12));
    printState("manningFullFlow", ZEV_STATE(manningFullFlow, 1, 24, 36, 0.013, 12, 0.004));
    printState("normalDepth", ZEV_STATE(normalDepth, 0, 24, 24, 0.013, 12, 0.004));
    printState("criticalDepth", ZEV_STATE(criticalDepth, 1, 24, 36, 0.013, 12, 0.004));
    printReal("calcIntensity", ZEV(calcIntensity)(120, 17.5, 1, 10, 0.8));
    printReal("calcIntensityTable",
              ZEV(calcIntensityTable)(25, 7.2, 5.9, 4.4, 3.6, 3.1, 2.5, 1.6));
    printReal("linterp", ZEV(linterp)(5.9, 10, 4.4, 20, 13));
    printReal("runoffCoeff", ZEV(runoffCoeff)("B", 10, 35));
    printReal("runoffCoeffCorr", ZEV(runoffCoeffCorr)("C", 25, 60));
    printReal("calcRationalFlow", ZEV(calcRationalFlow)(0.55, 4.8, 2.6));
    printReal("calcConvCoeff", ZEV(calcConvCoeff)(0.45));
    printReal("calcTp", ZEV(calcTp)(0.45, 8.5));
    printReal("calcTc", ZEV(calcTc)(11.2, 3.4, 5, 18, 1, 1));
    printReal("calcRegionalTc", ZEV(calcRegionalTc)(650));
    printReal("calcMinTc", ZEV(calcMinTc)(0.45, 0.6));
    printReal("flowTravelTime", ZEV(flowTravelTime)(400, 2.5));
    printReal("initialFlowTime", ZEV(initialFlowTime)(0.5, 150, 0.02));
    printReal("calcChannelLen", ZEV(calcChannelLen)(650, 150));
    printReal("calcOverlandLen", ZEV(calcOverlandLen)(450, 300));
}

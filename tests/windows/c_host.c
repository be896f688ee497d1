/* A host in plain C that calls each of the 37 exports once through the import library. The state
 * and network calls must succeed; the formula results are only printed, the test suite checks
 * them. */
#include <stdio.h>
#include <string.h>

#include <zev.h>

static double sumState(FlowState s)
{
    return s.depth + s.velocity + s.area + s.wettedPerimeter + s.froude;
}

int main(void)
{
    SystemParam param;
    ManholeSewer outfall, sewer;
    double formulas = 0;
    int failed = 0;
    memset(&param, 0, sizeof param);
    memset(&outfall, 0, sizeof outfall);
    memset(&sewer, 0, sizeof sewer);
    param.minTrenchWidth = 4;
    param.trenchSideSlope = 1;
    outfall.id = 1;
    outfall.groundElev = 97;
    sewer.id = 2;
    sewer.groundElev = 100;
    sewer.rise = sewer.span = 24;
    sewer.upInvert = 90;
    sewer.length = 200;
    sewer.slope = 0.01;

    failed |= zev_initialize() != 0;
    failed |= zev_setSystemParam(&param) != 0;
    failed |= zev_addManholeSewer(0, &outfall) != 0;
    failed |= zev_addManholeSewer(1, &sewer) != 0;
    /* The first three analyses see incomplete inputs here; only their being callable counts. */
    (void)zev_calcLocalContrib();
    (void)zev_sizeSewers();
    (void)zev_calcBackwater();
    failed |= zev_calcExcavaton() != 0;
    failed |= zev_getManholeSewer(2, &sewer) != 0;
    failed |= zev_getSystemParam(&param) != 0;
    failed |= zev_finialize() != 0;

    formulas += zev_flowArea(0, 24, 24, 12) + zev_wettedPeriteter(0, 24, 24, 12) +
                zev_flowTopWidth(1, 24, 36, 12);
    formulas += zev_manningVelocity(0.013, 0.5, 0.01) + zev_frictionSlope(0.013, 5, 0.5) +
                zev_froudeNumber(10, 2, 3) + zev_manningDiameter(0, 0.013, 10, 0.01) +
                zev_pressurizedDiameter(0, 10, 5);
    formulas += sumState(zev_pressurizedFlow(0, 24, 24, 10)) +
                sumState(zev_manningFullFlow(0, 24, 24, 0.013, 10, 0.01)) +
                sumState(zev_normalDepth(0, 24, 24, 0.013, 10, 0.01)) +
                sumState(zev_criticalDepth(0, 24, 24, 0.013, 10, 0.01));
    formulas += zev_calcIntensity(120, 15, 1, 10, 0.8) +
                zev_calcIntensityTable(15, 7, 6, 5, 4.2, 3.6, 2.8, 1.8) +
                zev_linterp(1, 0, 3, 2, 1);
    formulas += zev_runoffCoeff("B", 10, 40) + zev_runoffCoeffCorr("B", 10, 40);
    formulas += zev_calcRationalFlow(0.5, 4, 2) + zev_calcConvCoeff(0.5) + zev_calcTp(0.5, 10) +
                zev_calcTc(10, 5, 5, 30, 1, 1) + zev_calcRegionalTc(500) + zev_calcMinTc(0.5, 0.6) +
                zev_flowTravelTime(300, 3) + zev_initialFlowTime(0.5, 100, 0.02) +
                zev_calcChannelLen(500, 100) + zev_calcOverlandLen(500, 300);

    printf("excavation %.1f cu ft (total %.1f), formula sum %.6g\n", sewer.excavationVolume,
           param.totalExcavation, formulas);
    return failed || !(sewer.excavationVolume > 0) ? 1 : 0;
}

/*
 * zev: storm sewer network design calculations.
 *
 * The public interface of the zev library: three fixed-layout records and 37 functions with C
 * linkage. Hosts copy the records in and out whole, so every field stands at a fixed byte offset;
 * the offsets are checked below at compile time.
 *
 * Units throughout (US customary):
 *   conduit rise, span, flow depth, wetted perimeter .. inches
 *   flow area ........................................ square inches
 *   lengths, elevations, heads, trench dimensions .... feet
 *   flow ............................................. cubic feet per second (cfs)
 *   velocity ......................................... feet per second
 *   time ............................................. minutes
 *   rainfall intensity ............................... inches per hour
 *
 * Export macro. ZEV_API(type) marks every function. It carries:
 *   - symbol visibility (ELF) or dllexport/dllimport (Windows; define ZEV_BUILDING_LIBRARY when
 *     building the library, ZEV_STATIC when linking it statically);
 *   - the calling convention on Windows: the C convention (__cdecl) by default; a build that
 *     defines ZEV_STDCALL uses __stdcall, the convention 32-bit Windows hosts declare.
 */
#ifndef ZEV_H
#define ZEV_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(ZEV_STDCALL)
#    define ZEV_CALL __stdcall
#  else
#    define ZEV_CALL __cdecl
#  endif
#  if defined(ZEV_STATIC)
#    define ZEV_VISIBILITY
#  elif defined(ZEV_BUILDING_LIBRARY)
#    define ZEV_VISIBILITY __declspec(dllexport)
#  else
#    define ZEV_VISIBILITY __declspec(dllimport)
#  endif
#else
#  define ZEV_CALL
#  if defined(__GNUC__) || defined(__clang__)
#    define ZEV_VISIBILITY __attribute__((visibility("default")))
#  else
#    define ZEV_VISIBILITY
#  endif
#endif

#define ZEV_API(type) ZEV_VISIBILITY type ZEV_CALL

/* The library never lets a C++ exception reach the caller; C++ hosts see that in the type. */
#if defined(__cplusplus)
#  define ZEV_NOEXCEPT noexcept
#else
#  define ZEV_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 4)

/* One flow condition in a conduit. All five fields 0 (the zero state) means "no solution". */
typedef struct FlowState {
    double depth;           /* in; the rise for a full section */
    double velocity;        /* ft/s, mean velocity */
    double area;            /* sq in, flow area */
    double wettedPerimeter; /* in */
    double froude;          /* Froude number; 0 for the full-section states */
} FlowState;

/* System parameters, 188 bytes. The reserved words are carried in and out and never read. */
typedef struct SystemParam {
    int32_t reserved0;         /*   0 */
    int32_t useIdfTable;       /*   4  nonzero: intensities from idfTable; 0: from the formula */
    double idfCoeff1;          /*   8  first factor of the formula's numerator */
    double idfCoeff2;          /*  16  second factor of the formula's numerator */
    double idfTimeOffset;      /*  24  min, added to the duration in the denominator */
    double idfExponent;        /*  32  exponent of the denominator */
    double idfTable[7];        /*  40  in/hr at 5, 10, 20, 30, 40, 60 and 120 min */
    double urbanCoeffLimit;    /*  96  overlandCoeff at or above this is urban */
    double maxOverlandRural;   /* 104  ft, overland length cap of a non-urban element */
    double maxOverlandUrban;   /* 112  ft, overland length cap of an urban element */
    int32_t useRegionalTc;     /* 120  exactly 1: regional Tc cap for urban elements */
    double minPipeSize;        /* 124  in, smallest size sizing may choose */
    int32_t reserved1[2];      /* 132 */
    double pressureVelocity;   /* 140  ft/s, design velocity of a sewer without slope */
    int32_t reserved2[2];      /* 148 */
    double tailwaterElev;      /* 156  ft, water surface at the outfall */
    double minTrenchWidth;     /* 164  ft, smallest trench bottom width */
    double trenchSideSlope;    /* 172  ft/ft, horizontal run per unit height of trench sides */
    double totalExcavation;    /* 180  cu ft, written by zev_calcExcavaton */
} SystemParam;

/* One manhole and the sewer that leaves it downstream, 556 bytes: inputs and results. */
typedef struct ManholeSewer {
    int32_t id;                  /*   0  unique element id */
    double overlandCoeff;        /*   4  runoff coefficient of the overland flow */
    double overlandLength;       /*  12  ft, before the cap */
    double overlandSlope;        /*  20  ft/ft */
    double channelLength;        /*  28  ft, concentrated (gutter or channel) flow */
    double channelVelocity;      /*  36  ft/s */
    double caFactor1;            /*  44  the product caFactor1 * caFactor2 is the */
    double caFactor2;            /*  52    effective runoff area of the local catchment */
    double initialTime;          /*  60  min, out: overland flow time */
    double travelTime;           /*  68  min, out: channel travel time */
    double localTc;              /*  76  min, out */
    double localIntensity;       /*  84  in/hr, out */
    double designTc;             /*  92  min, out */
    double designIntensity;      /* 100  in/hr, out */
    double groundElev;           /* 108  ft, ground at the manhole */
    int32_t shape;               /* 116  1 = box, any other value = circular */
    double givenRise;            /* 120  in, below 1e-8: sizing chooses */
    double givenSpan;            /* 128  in */
    double length;               /* 136  ft, to the parent's manhole */
    double slope;                /* 144  ft/ft */
    int32_t invertGiven;         /* 152  0: upInvert is supplied as the crown */
    double upInvert;             /* 156  ft, in/out */
    double givenLocalFlow;       /* 164  cfs, at least 1e-8: given */
    double givenDesignFlow;      /* 172  cfs, at least 1e-8: given */
    double lossCoeff;            /* 180  manhole loss coefficient K, in/out */
    double junctionCoeff;        /* 188  junction coefficient */
    double manningN;             /* 196  Manning roughness */
    double localFlow;            /* 204  cfs, out */
    double designFlow;           /* 212  cfs, out */
    double calcRise;             /* 220  in, out: size chosen by sizing */
    double calcSpan;             /* 228  in, out */
    double rise;                 /* 236  in, out: size in use */
    double span;                 /* 244  in, out */
    FlowState capacityState;     /* 252  out: Manning full flow */
    FlowState fullState;         /* 292  out: design flow in the full section */
    FlowState normalState;       /* 332  out */
    FlowState criticalState;     /* 372  out */
    double lossHead;             /* 412  ft, out */
    double junctionHead;         /* 420  ft, out */
    double frictionLoss;         /* 428  ft, out: upEgl - downEgl */
    double transitionDistance;   /* 436  ft, out: from the downstream end */
    double downHgl;              /* 444  ft, out */
    double downEgl;              /* 452  ft, out */
    double upHgl;                /* 460  ft, out: water level in this manhole */
    double upEgl;                /* 468  ft, out */
    double downTopWidth;         /* 476  ft, out: trench */
    double downTrenchDepth;      /* 484  ft, out */
    double downCover;            /* 492  ft, out */
    double upTopWidth;           /* 500  ft, out */
    double upTrenchDepth;        /* 508  ft, out */
    double upCover;              /* 516  ft, out */
    double wallThickness;        /* 524  ft, out */
    double beddingDepth;         /* 532  ft, out */
    double trenchBottomWidth;    /* 540  ft, out */
    double excavationVolume;     /* 548  cu ft, out */
} ManholeSewer;

#pragma pack(pop)

/* ---- Compile-time layout checks ------------------------------------------------------------ */
#if defined(__cplusplus)
#  define ZEV_LAYOUT_CHECK(cond, what) static_assert(cond, what)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define ZEV_LAYOUT_CHECK(cond, what) _Static_assert(cond, what)
#else
#  define ZEV_LAYOUT_GLUE2(a, b) a##b
#  define ZEV_LAYOUT_GLUE(a, b) ZEV_LAYOUT_GLUE2(a, b)
#  define ZEV_LAYOUT_CHECK(cond, what) \
     typedef char ZEV_LAYOUT_GLUE(zev_layout_check_, __LINE__)[(cond) ? 1 : -1]
#endif
#define ZEV_AT(record, field, offset) \
    ZEV_LAYOUT_CHECK(offsetof(record, field) == (offset), #record "." #field " at " #offset)

ZEV_LAYOUT_CHECK(sizeof(FlowState) == 40, "FlowState is 40 bytes");
ZEV_AT(FlowState, depth, 0);
ZEV_AT(FlowState, velocity, 8);
ZEV_AT(FlowState, area, 16);
ZEV_AT(FlowState, wettedPerimeter, 24);
ZEV_AT(FlowState, froude, 32);

ZEV_LAYOUT_CHECK(sizeof(SystemParam) == 188, "SystemParam is 188 bytes");
ZEV_AT(SystemParam, reserved0, 0);
ZEV_AT(SystemParam, useIdfTable, 4);
ZEV_AT(SystemParam, idfCoeff1, 8);
ZEV_AT(SystemParam, idfCoeff2, 16);
ZEV_AT(SystemParam, idfTimeOffset, 24);
ZEV_AT(SystemParam, idfExponent, 32);
ZEV_AT(SystemParam, idfTable, 40);
ZEV_AT(SystemParam, urbanCoeffLimit, 96);
ZEV_AT(SystemParam, maxOverlandRural, 104);
ZEV_AT(SystemParam, maxOverlandUrban, 112);
ZEV_AT(SystemParam, useRegionalTc, 120);
ZEV_AT(SystemParam, minPipeSize, 124);
ZEV_AT(SystemParam, reserved1, 132);
ZEV_AT(SystemParam, pressureVelocity, 140);
ZEV_AT(SystemParam, reserved2, 148);
ZEV_AT(SystemParam, tailwaterElev, 156);
ZEV_AT(SystemParam, minTrenchWidth, 164);
ZEV_AT(SystemParam, trenchSideSlope, 172);
ZEV_AT(SystemParam, totalExcavation, 180);

ZEV_LAYOUT_CHECK(sizeof(ManholeSewer) == 556, "ManholeSewer is 556 bytes");
ZEV_AT(ManholeSewer, id, 0);
ZEV_AT(ManholeSewer, overlandCoeff, 4);
ZEV_AT(ManholeSewer, overlandLength, 12);
ZEV_AT(ManholeSewer, overlandSlope, 20);
ZEV_AT(ManholeSewer, channelLength, 28);
ZEV_AT(ManholeSewer, channelVelocity, 36);
ZEV_AT(ManholeSewer, caFactor1, 44);
ZEV_AT(ManholeSewer, caFactor2, 52);
ZEV_AT(ManholeSewer, initialTime, 60);
ZEV_AT(ManholeSewer, travelTime, 68);
ZEV_AT(ManholeSewer, localTc, 76);
ZEV_AT(ManholeSewer, localIntensity, 84);
ZEV_AT(ManholeSewer, designTc, 92);
ZEV_AT(ManholeSewer, designIntensity, 100);
ZEV_AT(ManholeSewer, groundElev, 108);
ZEV_AT(ManholeSewer, shape, 116);
ZEV_AT(ManholeSewer, givenRise, 120);
ZEV_AT(ManholeSewer, givenSpan, 128);
ZEV_AT(ManholeSewer, length, 136);
ZEV_AT(ManholeSewer, slope, 144);
ZEV_AT(ManholeSewer, invertGiven, 152);
ZEV_AT(ManholeSewer, upInvert, 156);
ZEV_AT(ManholeSewer, givenLocalFlow, 164);
ZEV_AT(ManholeSewer, givenDesignFlow, 172);
ZEV_AT(ManholeSewer, lossCoeff, 180);
ZEV_AT(ManholeSewer, junctionCoeff, 188);
ZEV_AT(ManholeSewer, manningN, 196);
ZEV_AT(ManholeSewer, localFlow, 204);
ZEV_AT(ManholeSewer, designFlow, 212);
ZEV_AT(ManholeSewer, calcRise, 220);
ZEV_AT(ManholeSewer, calcSpan, 228);
ZEV_AT(ManholeSewer, rise, 236);
ZEV_AT(ManholeSewer, span, 244);
ZEV_AT(ManholeSewer, capacityState, 252);
ZEV_AT(ManholeSewer, fullState, 292);
ZEV_AT(ManholeSewer, normalState, 332);
ZEV_AT(ManholeSewer, criticalState, 372);
ZEV_AT(ManholeSewer, lossHead, 412);
ZEV_AT(ManholeSewer, junctionHead, 420);
ZEV_AT(ManholeSewer, frictionLoss, 428);
ZEV_AT(ManholeSewer, transitionDistance, 436);
ZEV_AT(ManholeSewer, downHgl, 444);
ZEV_AT(ManholeSewer, downEgl, 452);
ZEV_AT(ManholeSewer, upHgl, 460);
ZEV_AT(ManholeSewer, upEgl, 468);
ZEV_AT(ManholeSewer, downTopWidth, 476);
ZEV_AT(ManholeSewer, downTrenchDepth, 484);
ZEV_AT(ManholeSewer, downCover, 492);
ZEV_AT(ManholeSewer, upTopWidth, 500);
ZEV_AT(ManholeSewer, upTrenchDepth, 508);
ZEV_AT(ManholeSewer, upCover, 516);
ZEV_AT(ManholeSewer, wallThickness, 524);
ZEV_AT(ManholeSewer, beddingDepth, 532);
ZEV_AT(ManholeSewer, trenchBottomWidth, 540);
ZEV_AT(ManholeSewer, excavationVolume, 548);

/* ---- State and parameters --------------------------------------------------------------------
 * Result codes: 0 success; -1 root allocation failed; 1 empty network (analyses, get) or null
 * record (add); 2 first element with a parent id other than 0; 3 duplicate or unknown id;
 * 4 unknown parent; 5 element allocation failed; 1105 local contributions; 2205, 2255, 2305
 * sizing; 3005, 3355, 3455, 3505 backwater. */
ZEV_API(int32_t) zev_initialize(void) ZEV_NOEXCEPT;
ZEV_API(int32_t) zev_finialize(void) ZEV_NOEXCEPT;
ZEV_API(int32_t) zev_setSystemParam(const SystemParam *param) ZEV_NOEXCEPT;
ZEV_API(int32_t) zev_getSystemParam(SystemParam *param) ZEV_NOEXCEPT;

/* ---- Network building ----------------------------------------------------------------------- */
ZEV_API(int32_t) zev_addManholeSewer(int32_t parentId, const ManholeSewer *record) ZEV_NOEXCEPT;
ZEV_API(int32_t) zev_getManholeSewer(int32_t id, ManholeSewer *record) ZEV_NOEXCEPT;

/* ---- Network analyses, in the order a host runs them ---------------------------------------- */
ZEV_API(int32_t) zev_calcLocalContrib(void) ZEV_NOEXCEPT;
ZEV_API(int32_t) zev_sizeSewers(void) ZEV_NOEXCEPT;
ZEV_API(int32_t) zev_calcBackwater(void) ZEV_NOEXCEPT;
ZEV_API(int32_t) zev_calcExcavaton(void) ZEV_NOEXCEPT;

/* ---- Section geometry: shape 1 = box (rise x span), else circle of diameter (rise+span)/2 --- */
ZEV_API(double) zev_flowArea(int32_t shape, double rise, double span, double depth) ZEV_NOEXCEPT;
ZEV_API(double) zev_wettedPeriteter(int32_t shape, double rise, double span, double depth) ZEV_NOEXCEPT;
ZEV_API(double) zev_flowTopWidth(int32_t shape, double rise, double span, double depth) ZEV_NOEXCEPT;

/* ---- Uniform flow and required size --------------------------------------------------------- */
ZEV_API(double) zev_manningVelocity(double manningN, double hydraulicRadius, double slope) ZEV_NOEXCEPT;
ZEV_API(double) zev_frictionSlope(double manningN, double velocity, double hydraulicRadius) ZEV_NOEXCEPT;
ZEV_API(double) zev_froudeNumber(double flow, double topWidth, double area) ZEV_NOEXCEPT;
ZEV_API(double) zev_manningDiameter(int32_t shape, double manningN, double flow, double slope) ZEV_NOEXCEPT;
ZEV_API(double) zev_pressurizedDiameter(int32_t shape, double flow, double velocity) ZEV_NOEXCEPT;

/* ---- Flow states ---------------------------------------------------------------------------- */
ZEV_API(FlowState) zev_pressurizedFlow(int32_t shape, double rise, double span, double flow) ZEV_NOEXCEPT;
ZEV_API(FlowState) zev_manningFullFlow(int32_t shape, double rise, double span, double manningN,
                                       double flow, double slope) ZEV_NOEXCEPT;
ZEV_API(FlowState) zev_normalDepth(int32_t shape, double rise, double span, double manningN,
                                   double flow, double slope) ZEV_NOEXCEPT;
ZEV_API(FlowState) zev_criticalDepth(int32_t shape, double rise, double span, double manningN,
                                     double flow, double slope) ZEV_NOEXCEPT;

/* ---- Rainfall intensity --------------------------------------------------------------------- */
ZEV_API(double) zev_calcIntensity(double c1, double t, double c2, double offset, double exponent) ZEV_NOEXCEPT;
ZEV_API(double) zev_calcIntensityTable(double t, double i5, double i10, double i20, double i30,
                                       double i40, double i60, double i120) ZEV_NOEXCEPT;
ZEV_API(double) zev_linterp(double y1, double x1, double y2, double x2, double x) ZEV_NOEXCEPT;

/* ---- Runoff coefficients -------------------------------------------------------------------- */
ZEV_API(double) zev_runoffCoeff(const char *soilGroup, int32_t returnPeriod,
                                double imperviousPercent) ZEV_NOEXCEPT;
ZEV_API(double) zev_runoffCoeffCorr(const char *soilGroup, int32_t returnPeriod,
                                    double imperviousPercent) ZEV_NOEXCEPT;

/* ---- Times of concentration and small rational-method formulas ------------------------------ */
ZEV_API(double) zev_calcRationalFlow(double c, double i, double a) ZEV_NOEXCEPT;
ZEV_API(double) zev_calcConvCoeff(double x) ZEV_NOEXCEPT;
ZEV_API(double) zev_calcTp(double x, double p) ZEV_NOEXCEPT;
ZEV_API(double) zev_calcTc(double t1, double t2, double minTc, double regionalTc, double a,
                           double b) ZEV_NOEXCEPT;
ZEV_API(double) zev_calcRegionalTc(double length) ZEV_NOEXCEPT;
ZEV_API(double) zev_calcMinTc(double c, double limit) ZEV_NOEXCEPT;
ZEV_API(double) zev_flowTravelTime(double length, double velocity) ZEV_NOEXCEPT;
ZEV_API(double) zev_initialFlowTime(double c, double length, double slope) ZEV_NOEXCEPT;
ZEV_API(double) zev_calcChannelLen(double totalLength, double overlandLength) ZEV_NOEXCEPT;
ZEV_API(double) zev_calcOverlandLen(double length, double maxLength) ZEV_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* ZEV_H */

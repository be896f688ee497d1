/*
 * zev: storm sewer network design calculations.
 *
 * The public interface of the zev library: three fixed-layout records and 37 functions with C
 * linkage. Hosts copy the records in and out whole, so every field stands at a fixed byte offset;
 * the offsets are checked below at compile time (C89 and later, C++).
 *
 * Units throughout (US customary):
 *   conduit rise, span, flow depth, wetted perimeter .. inches
 *   flow area ........................................ square inches
 *   lengths, elevations, heads, trench dimensions .... feet
 *   flow ............................................. cubic feet per second (cfs)
 *   velocity ......................................... feet per second
 *   slope ............................................ ft/ft
 *   time ............................................. minutes
 *   rainfall intensity ............................... inches per hour
 *
 * A design run, in the order the host calls it:
 *
 *   zev_initialize();
 *   zev_setSystemParam(&param);
 *   zev_addManholeSewer(0, &outfall);        the outfall first, with parent id 0
 *   zev_addManholeSewer(outfall.id, &sewer);  then every element after its downstream one
 *   zev_calcLocalContrib();                   each analysis returns ZEV_OK or a result code
 *   zev_sizeSewers();
 *   zev_calcBackwater();
 *   zev_calcExcavaton();
 *   zev_getManholeSewer(sewer.id, &sewer);    the record with every result
 *   zev_getSystemParam(&param);               totalExcavation
 *   zev_finialize();
 *
 * The formula functions (section geometry onwards) use no shared state and may be called from
 * any thread at any time. The state, network and analysis functions share one calculation state
 * per loaded library, without a lock: calls to them must not overlap.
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

/* Version of the library and of this interface (the build takes its version from here). */
#define ZEV_VERSION_MAJOR 1
#define ZEV_VERSION_MINOR 0
#define ZEV_VERSION_PATCH 0

/* Section code of ManholeSewer.shape and of the shape arguments: a box of inside height rise by
 * inside width span. Any other value is a circle whose diameter is the mean of rise and span. */
#define ZEV_SHAPE_BOX 1

/* The diameter (in) of a circular section of the given rise and span (in). */
#define ZEV_CIRCLE_DIAMETER(rise, span) (((rise) + (span)) * 0.5)

/* The durations (min) of SystemParam.idfTable's seven intensities, in order, as an initializer:
 * double minutes[7] = ZEV_IDF_TABLE_MINUTES; */
#define ZEV_IDF_TABLE_MINUTES {5.0, 10.0, 20.0, 30.0, 40.0, 60.0, 120.0}

/* A real below this counts as absent or zero (a given size, flow or coefficient not given); it is
 * also the tolerance of every iterative depth search. */
#define ZEV_PRESENCE_THRESHOLD 1e-8

/* Conduit sizes and depths are in inches, lengths and elevations in feet. */
#define ZEV_INCHES_PER_FOOT 12.0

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

/* ---- Result codes ----------------------------------------------------------------------------
 * The state, network and analysis functions return one of these as an int32_t. The small codes
 * mean different things for different functions (1 is an empty network for an analysis but a
 * null record for zev_addManholeSewer), so a code is read together with the function that
 * returned it; each comment below names those functions and gives the code's meaning. The
 * analysis codes are banded: 1000s local contributions, 2000s sizing, 3000s backwater. */
enum ZevResultCode {
    /* success */
    ZEV_OK = 0,
    /* zev_addManholeSewer: out of memory for the outfall element; the network stays empty */
    ZEV_ROOT_ALLOCATION_FAILED = -1,
    /* zev_getManholeSewer, zev_calcLocalContrib, zev_sizeSewers, zev_calcBackwater,
       zev_calcExcavaton: the network is empty */
    ZEV_EMPTY_NETWORK = 1,
    /* zev_addManholeSewer: the record is a null pointer */
    ZEV_NULL_RECORD = 1,
    /* zev_addManholeSewer: the first element added must be the outfall, with parent id 0 */
    ZEV_ROOT_WITH_PARENT = 2,
    /* zev_addManholeSewer: an element with this id is already in the network */
    ZEV_DUPLICATE_ID = 3,
    /* zev_getManholeSewer: no element has this id */
    ZEV_UNKNOWN_ID = 3,
    /* zev_addManholeSewer: no element in the network has the parent id */
    ZEV_UNKNOWN_PARENT = 4,
    /* zev_addManholeSewer: out of memory for the element */
    ZEV_ELEMENT_ALLOCATION_FAILED = 5,
    /* zev_calcLocalContrib: the given local flow implies a rainfall intensity below 1e-8 in/hr
       over the catchment's runoff area (caFactor1 x caFactor2) */
    ZEV_LOCAL_FLOW_WITHOUT_INTENSITY = 1105,
    /* zev_sizeSewers: the given design flow implies a rainfall intensity below 1e-8 in/hr over
       the runoff area draining to the sewer */
    ZEV_DESIGN_FLOW_WITHOUT_INTENSITY = 2205,
    /* zev_sizeSewers: no sewer size could be computed (a design flow or Manning n below 1e-8,
       or a negative pressure velocity for a sewer without slope, which the size relations
       refuse) */
    ZEV_SIZE_ABSENT = 2255,
    /* zev_sizeSewers: no critical or normal depth was found for the design flow in the size in
       use (the given size, else the computed one) */
    ZEV_OPEN_CHANNEL_DEPTH_ABSENT = 2305,
    /* zev_calcBackwater: the sewer has an open-channel part but its normal-depth Froude number
       is not positive */
    ZEV_OPEN_CHANNEL_WITHOUT_FROUDE = 3005,
    /* zev_calcBackwater: the manhole check failed: at the sewer's outlet the energy grade fell
       below the one arriving from downstream, or the hydraulic grade rose above the energy
       grade */
    ZEV_INCONSISTENT_OUTLET_GRADES = 3355,
    /* zev_calcBackwater: the subcritical profile found no water depth at the sewer's upstream
       end */
    ZEV_SUBCRITICAL_PROFILE_FAILED = 3455,
    /* zev_calcBackwater: a step of the supercritical profile along the sewer found no depth */
    ZEV_SUPERCRITICAL_STEP_FAILED = 3505
};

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
 * The calculation state is one SystemParam block and one network, both empty when the library
 * is loaded. These four cannot fail: each returns ZEV_OK. Pointers are trusted to point at a
 * whole block. */

/** Clears the parameter block to zero and empties the network. */
ZEV_API(int32_t) zev_initialize(void) ZEV_NOEXCEPT;

/** Releases every element of the network and clears the parameter block to zero. */
ZEV_API(int32_t) zev_finialize(void) ZEV_NOEXCEPT;

/**
 * Copies the host's 188-byte block over the library's. May be called at any time; each analysis
 * reads the block when it runs.
 * @param[in] param the system parameters (units beside each SystemParam field).
 */
ZEV_API(int32_t) zev_setSystemParam(const SystemParam *param) ZEV_NOEXCEPT;

/**
 * Copies the library's block to the host; after zev_calcExcavaton its totalExcavation (cu ft)
 * is the network's excavation volume.
 * @param[out] param receives the 188 bytes.
 */
ZEV_API(int32_t) zev_getSystemParam(SystemParam *param) ZEV_NOEXCEPT;

/* ---- Network building ----------------------------------------------------------------------- */

/**
 * Adds an element: a manhole and the sewer leaving it towards its parent, the next manhole
 * downstream. The outfall comes first, with parent id 0 (its own id may be anything); every
 * other element after its parent. Siblings keep the order of addition, which is the order the
 * analyses meet them in. The record's 556 bytes are copied; on any refusal the network is
 * unchanged.
 * @param[in] parentId the id of the downstream element; 0 for the outfall (once the network
 *   holds an element, 0 is an ordinary id).
 * @param[in] record the element's inputs.
 * @return ZEV_OK, ZEV_ROOT_WITH_PARENT, ZEV_NULL_RECORD, ZEV_DUPLICATE_ID, ZEV_UNKNOWN_PARENT,
 *   ZEV_ROOT_ALLOCATION_FAILED or ZEV_ELEMENT_ALLOCATION_FAILED.
 */
ZEV_API(int32_t) zev_addManholeSewer(int32_t parentId, const ManholeSewer *record) ZEV_NOEXCEPT;

/**
 * Copies an element's record, with every result the analyses have written into it, to the host.
 * @param[in] id the element's id.
 * @param[out] record receives the 556 bytes.
 * @return ZEV_OK, ZEV_EMPTY_NETWORK or ZEV_UNKNOWN_ID.
 */
ZEV_API(int32_t) zev_getManholeSewer(int32_t id, ManholeSewer *record) ZEV_NOEXCEPT;

/* ---- Network analyses, in the order a host runs them -----------------------------------------
 * Each analysis walks the tree in one of two orders, processing an element with a step that
 * reads what the earlier analyses left in the records:
 *   parent-first: visit(e) = process e, visit(e's next sibling), visit(e's first child); every
 *     element after its parent, and an element's later siblings with everything upstream of
 *     them before its own upstream elements. For an outfall R with upstream elements A then B
 *     (in the order they were added), C draining into A and D into B, the order is R, A, B, D, C.
 *   upstream-first: the exact reverse, C, D, B, A, R; every element after all those upstream of
 *     it.
 * The first element that fails ends the walk and its code is returned. Elements processed before
 * it keep their new results; elements after it in the walk are not touched.
 *
 * Where a failed walk stopped. Each analysis writes one field of every element it reaches before
 * anything at that element can fail (the REACHED_FIELD below), and no analysis reads that field
 * before the analysis that owns it has written it. A host that puts a value no analysis writes
 * into that field of every record it adds (the NaN of ZEV_UNREACHED_BITS, for instance) finds
 * the element that stopped a walk as the last one, in the walk's order, whose field no longer
 * holds it. */
#define ZEV_WALK_PARENT_FIRST 1
#define ZEV_WALK_UPSTREAM_FIRST 2

#define ZEV_CALC_LOCAL_CONTRIB_WALK ZEV_WALK_PARENT_FIRST
#define ZEV_CALC_LOCAL_CONTRIB_REACHED_FIELD localFlow
#define ZEV_SIZE_SEWERS_WALK ZEV_WALK_UPSTREAM_FIRST
#define ZEV_SIZE_SEWERS_REACHED_FIELD designFlow
#define ZEV_CALC_BACKWATER_WALK ZEV_WALK_PARENT_FIRST
#define ZEV_CALC_BACKWATER_REACHED_FIELD lossHead
#define ZEV_CALC_EXCAVATON_WALK ZEV_WALK_PARENT_FIRST
#define ZEV_CALC_EXCAVATON_REACHED_FIELD excavationVolume

/* A quiet NaN with a payload of zev's own, as the bits of an IEEE double: no calculation of the
 * library produces it (a C99 or C++ host reads it with memcpy into a double). */
#define ZEV_UNREACHED_BITS 0x7FF87A6576000DE5ULL

/**
 * Local contributions (parent-first): every element's local catchment on its own. Writes
 * initialTime, travelTime (min), localTc (min), localIntensity (in/hr) and localFlow (cfs); the
 * outfall gets zeros. With givenLocalFlow of at least 1e-8 cfs it works back from that flow to
 * the intensity and duration, and initialTime and travelTime keep what the record held. Reads
 * urbanCoeffLimit, maxOverlandRural, maxOverlandUrban, useRegionalTc and the intensity formula
 * or table.
 * @return ZEV_OK, ZEV_EMPTY_NETWORK or ZEV_LOCAL_FLOW_WITHOUT_INTENSITY.
 */
ZEV_API(int32_t) zev_calcLocalContrib(void) ZEV_NOEXCEPT;

/**
 * Sizing (upstream-first): routes each element's design flow (designTc min, designIntensity
 * in/hr, designFlow cfs) from its catchment and its upstream sewers, then chooses a standard
 * size (3 in steps below 36 in, 6 in steps from 36 in, at least minPipeSize), settles the size
 * in use (rise, span: the given size when givenRise is at least 1e-8), turns a supplied crown
 * into the invert where invertGiven is 0 (so a second run lowers it again), and fills the four
 * flow states (fullState, capacityState, normalState, criticalState) of the design flow in the
 * size in use. The outfall is routed only. Reads minPipeSize (in) and pressureVelocity (ft/s),
 * the velocity a sewer with a slope of 1e-8 or less is sized for.
 * @return ZEV_OK, ZEV_EMPTY_NETWORK, ZEV_DESIGN_FLOW_WITHOUT_INTENSITY, ZEV_SIZE_ABSENT or
 *   ZEV_OPEN_CHANNEL_DEPTH_ABSENT.
 */
ZEV_API(int32_t) zev_sizeSewers(void) ZEV_NOEXCEPT;

/**
 * Backwater (parent-first): hydraulic and energy grade elevations (ft) at both ends of every
 * sewer, from tailwaterElev at the outfall upstream: manhole and junction losses (lossHead,
 * junctionHead; lossCoeff below 0.05 is raised to 0.05 and written back), the grades at the
 * outlet, the length flowing full from the downstream end (transitionDistance, ft), and an
 * open-channel profile over the rest.
 * @return ZEV_OK, ZEV_EMPTY_NETWORK, ZEV_OPEN_CHANNEL_WITHOUT_FROUDE,
 *   ZEV_INCONSISTENT_OUTLET_GRADES, ZEV_SUBCRITICAL_PROFILE_FAILED or
 *   ZEV_SUPERCRITICAL_STEP_FAILED.
 */
ZEV_API(int32_t) zev_calcBackwater(void) ZEV_NOEXCEPT;

/**
 * Excavation (parent-first): every sewer's trench at both ends (ft) and its volume (cu ft), from
 * rise, span, upInvert, length, slope and the ground at both manholes; minTrenchWidth and
 * trenchSideSlope from the parameters. The outfall's excavationVolume is 0; the network total
 * goes to the block's totalExcavation. Never fails on a network that has elements.
 * @return ZEV_OK or ZEV_EMPTY_NETWORK.
 */
ZEV_API(int32_t) zev_calcExcavaton(void) ZEV_NOEXCEPT;

/* ---- Section geometry: shape 1 = box (rise x span), else circle of diameter (rise+span)/2 ---
 * The water in a section at a depth. rise, span and depth in inches; a depth within 1e-8 of the
 * rise (of the diameter for a circle), or above it, is the full section. */

/** Flow area (sq in) at the depth (in); the full area at or above the top. */
ZEV_API(double) zev_flowArea(int32_t shape, double rise, double span,
                             double depth) ZEV_NOEXCEPT;

/** Wetted perimeter (in) at the depth (in); the full section's includes a box's roof. */
ZEV_API(double) zev_wettedPeriteter(int32_t shape, double rise, double span,
                                    double depth) ZEV_NOEXCEPT;

/** Width of the free surface (in) at the depth (in); 0 above the rise. */
ZEV_API(double) zev_flowTopWidth(int32_t shape, double rise, double span,
                                 double depth) ZEV_NOEXCEPT;

/* ---- Uniform flow and required size ----------------------------------------------------------
 * Each returns 0 where its guards refuse the input, as listed. */

/**
 * Manning velocity (ft/s), (1.49 / n) (R / 12)^(2/3) S^(1/2).
 * @param[in] manningN roughness; below 1e-8 gives 0.
 * @param[in] hydraulicRadius flow area over wetted perimeter (in); negative gives 0.
 * @param[in] slope ft/ft; negative gives 0.
 */
ZEV_API(double) zev_manningVelocity(double manningN, double hydraulicRadius,
                                    double slope) ZEV_NOEXCEPT;

/**
 * Manning friction slope (ft/ft), n^2 V^2 / (2.22 (R / 12)^(4/3)).
 * @param[in] manningN roughness; @param[in] velocity ft/s; @param[in] hydraulicRadius in. Any of
 *   the three below 1e-8 gives 0 (a negative velocity too).
 */
ZEV_API(double) zev_frictionSlope(double manningN, double velocity,
                                  double hydraulicRadius) ZEV_NOEXCEPT;

/**
 * Froude number of a flow in a section: its mean velocity over the celerity of its hydraulic
 * depth.
 * @param[in] flow cfs (its sign does not matter).
 * @param[in] topWidth in; negative gives 0, and 0 gives 0.
 * @param[in] area sq in; below 1.44e-6 sq in (1e-8 sq ft) gives 0.
 */
ZEV_API(double) zev_froudeNumber(double flow, double topWidth, double area) ZEV_NOEXCEPT;

/**
 * Size (in) that Manning's equation requires for a flow at a slope: for a circle the diameter,
 * for a box the side, flowing full. Not rounded to a standard size.
 * @param[in] shape ZEV_SHAPE_BOX or a circle; @param[in] manningN roughness; @param[in] flow cfs;
 *   @param[in] slope ft/ft. Any of the last three below 1e-8 gives 0.
 */
ZEV_API(double) zev_manningDiameter(int32_t shape, double manningN, double flow,
                                    double slope) ZEV_NOEXCEPT;

/**
 * Size (in) whose full section carries a flow at a velocity: a circle's diameter or a square
 * box's side.
 * @param[in] shape ZEV_SHAPE_BOX or a circle; @param[in] flow cfs, below 1e-8 gives 0;
 *   @param[in] velocity ft/s, negative gives 0.
 */
ZEV_API(double) zev_pressurizedDiameter(int32_t shape, double flow, double velocity) ZEV_NOEXCEPT;

/* ---- Flow states -----------------------------------------------------------------------------
 * Each fills a FlowState (depth in, velocity ft/s, area sq in, wetted perimeter in, Froude number)
 * for a section of the given shape, rise and span (in) and a flow (cfs); the zero state when
 * there is no solution. slope in ft/ft. */

/** The flow carried in the full section: depth = rise, velocity = 144 flow / full area,
 *  froude 0. */
ZEV_API(FlowState) zev_pressurizedFlow(int32_t shape, double rise, double span,
                                       double flow) ZEV_NOEXCEPT;

/** The full section at its Manning velocity: the capacity is velocity x area / 144 cfs. flow is
 *  not used; manningN below 1e-8 or a negative slope gives velocity 0. */
ZEV_API(FlowState) zev_manningFullFlow(int32_t shape, double rise, double span, double manningN,
                                       double flow, double slope) ZEV_NOEXCEPT;

/** Uniform-flow depth of the flow: the zero state for a slope below 1e-8, or when the section
 *  carries less than the flow even at its rise. */
ZEV_API(FlowState) zev_normalDepth(int32_t shape, double rise, double span, double manningN,
                                   double flow, double slope) ZEV_NOEXCEPT;

/** Critical depth of the flow (Froude number 1); the full section with froude exactly 1 when the
 *  flow is supercritical up to the rise. manningN is not used; a slope below 1e-8 gives the zero
 *  state. */
ZEV_API(FlowState) zev_criticalDepth(int32_t shape, double rise, double span, double manningN,
                                     double flow, double slope) ZEV_NOEXCEPT;

/* ---- Rainfall intensity --------------------------------------------------------------------- */

/**
 * Intensity (in/hr) of a storm lasting t minutes from the formula c1 c2 / (offset + t)^exponent.
 * No guard: a base of 0 or below gives what the arithmetic gives.
 * @param[in] c1, c2 the two factors of the numerator (SystemParam idfCoeff1, idfCoeff2).
 * @param[in] t duration (min), the second argument.
 * @param[in] offset min, added to t (idfTimeOffset); @param[in] exponent (idfExponent).
 */
ZEV_API(double) zev_calcIntensity(double c1, double t, double c2, double offset,
                                  double exponent) ZEV_NOEXCEPT;

/**
 * Intensity (in/hr) at duration t (min) from a seven-point table, interpolated linearly: 0 for
 * t below 0, the line from (0, 0) to (5, i5) below 5 min, i120 from 120 min on.
 * @param[in] i5 .. i120 intensities (in/hr) at 5, 10, 20, 30, 40, 60 and 120 min.
 */
ZEV_API(double) zev_calcIntensityTable(double t, double i5, double i10, double i20, double i30,
                                       double i40, double i60, double i120) ZEV_NOEXCEPT;

/** Ordinate at x of the straight line through (x1, y1) and (x2, y2); no guard for x1 = x2. */
ZEV_API(double) zev_linterp(double y1, double x1, double y2, double x2, double x) ZEV_NOEXCEPT;

/* ---- Runoff coefficients ---------------------------------------------------------------------
 * By hydrologic soil group and return period. soilGroup is read, not kept: its first character,
 * "A", "B", "C" or "D" (anything else gives 0). returnPeriod in years: 5, 10, 25, 50 or 100.
 * imperviousPercent from 0 to 100 (not range-checked). */

/** Runoff coefficient of an area; group B is the mean of A and C, D equals C, and A is never
 *  below 0. An unlisted return period gives the uncorrected coefficient. */
ZEV_API(double) zev_runoffCoeff(const char *soilGroup, int32_t returnPeriod,
                                double imperviousPercent) ZEV_NOEXCEPT;

/** The return-period correction that zev_runoffCoeff adds; 0 for group B, any other group than
 *  A, C and D, or an unlisted return period. */
ZEV_API(double) zev_runoffCoeffCorr(const char *soilGroup, int32_t returnPeriod,
                                    double imperviousPercent) ZEV_NOEXCEPT;

/* ---- Times of concentration and small rational-method formulas ---------------------------- */

/** Rational flow: the product of the three factors (runoff coefficient, intensity, area), in
 *  any order, with no unit factor. */
ZEV_API(double) zev_calcRationalFlow(double c, double i, double a) ZEV_NOEXCEPT;

/** Conveyance coefficient, piecewise linear in x from 0 to 100: 7 at 5, 15 at 20, 20 from 40;
 *  0 below 0 and from 100 on. */
ZEV_API(double) zev_calcConvCoeff(double x) ZEV_NOEXCEPT;

/** Tp relation 0.39 (i^2 - 0.36 i + 0.07) / (i^2 - 0.49 i + 0.15) (x - 6 i) with i = p / 100, in
 *  the units of x; p a percentage. */
ZEV_API(double) zev_calcTp(double x, double p) ZEV_NOEXCEPT;

/**
 * Time of concentration (min): t1 + t2, capped at regionalTc when b > a, then raised to minTc
 * (so the minimum wins where both apply).
 * @param[in] t1, t2 the two times that add up: the initial (overland) time and the travel time.
 * @param[in] minTc the smallest time allowed; @param[in] regionalTc the cap.
 * @param[in] a, b the cap applies only when b > a, and nothing else is compared: pass a = 0,
 *   b = 1 to cap, a = b to leave the sum uncapped (the network analysis makes its own urban test
 *   instead).
 */
ZEV_API(double) zev_calcTc(double t1, double t2, double minTc, double regionalTc, double a,
                           double b) ZEV_NOEXCEPT;

/** Regional time of concentration (min) of a flow path length (ft): length / 180 + 10. */
ZEV_API(double) zev_calcRegionalTc(double length) ZEV_NOEXCEPT;

/** Minimum time of concentration (min): 5 for an urban area (runoff coefficient c at or above
 *  the urban limit), 10 otherwise. */
ZEV_API(double) zev_calcMinTc(double c, double limit) ZEV_NOEXCEPT;

/** Travel time (min) over a length (ft) at a velocity (ft/s); 0 for a velocity of exactly 0. */
ZEV_API(double) zev_flowTravelTime(double length, double velocity) ZEV_NOEXCEPT;

/** Initial (overland) flow time (min), 0.395 (1.1 - c) length^0.5 / slope^0.33, from the runoff
 *  coefficient c, the overland length (ft) and slope (ft/ft); 0 for a slope of exactly 0. */
ZEV_API(double) zev_initialFlowTime(double c, double length, double slope) ZEV_NOEXCEPT;

/** Channel part (ft) of a flow path: totalLength - overlandLength, or 0 when the overland part
 *  is not shorter. */
ZEV_API(double) zev_calcChannelLen(double totalLength, double overlandLength) ZEV_NOEXCEPT;

/** Overland length (ft) after its cap: maxLength when length exceeds it, else length. */
ZEV_API(double) zev_calcOverlandLen(double length, double maxLength) ZEV_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* ZEV_H */

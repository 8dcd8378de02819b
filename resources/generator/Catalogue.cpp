/*
 * Holds the list of drum sounds to synthesise and the recipes behind them. Each row of catalogue()
 * joins a stem name to a sample rate, a room and a voice function that renders one Take into a
 * Channel. A typical voice turns the take's velocity and small deviations into the fields of a
 * spec, lets a routine such as membrane, snare, plate or sweep render it, and mixes clicks, bells
 * or noise on top. Tuning structs carry what differs between the drums of one family.
 * layerVelocity and resourceName give the strength and the resource name that belong to a layer.
 */
#include "Catalogue.h"

namespace gen
{

namespace
{

//==============================================================================
// Rooms: the acoustic kits were "recorded" in a small dead room, a wooden club room and a
// soft studio; the electronic sounds are dry except for the clap and the stereo set.
constexpr RoomSpec kDryRoom { 0.09, 0.8, 0.32, 5000.0 };
constexpr RoomSpec kClubRoom { 0.15, 1.2, 0.55, 7000.0 };
constexpr RoomSpec kSoftRoom { 0.14, 1.1, 0.6, 6000.0 };
constexpr RoomSpec kNoRoom { 0.0, 1.0, 0.1, 8000.0 };
constexpr RoomSpec kClapRoom { 0.2, 1.0, 0.45, 8000.0 };
constexpr RoomSpec kWideRoom { 0.22, 1.4, 0.8, 9000.0 };

// How alike the two sides of the stereo cymbals and hats are: a pair of overheads above the
// kit, and the drum machine's wide set.
constexpr double kOverheads = 0.6;
// Lower than kOverheads, so the two sides are less alike and the image is wider.
constexpr double kWide = 0.45;

//==============================================================================
// Kicks

struct KickTuning
{
    // Filled by position, and each field is a double, so a reordered or inserted field shifts the
    // numbers in the kick functions below without a compile error. The values are those at
    // velocity 1: the velocity factors in kick() come to exactly 1 there and scale away from it
    // for softer takes.
    double f0, decay, glide, brightness, attackMs, drive, click, clickHz, pulse, resonance;
};

// Sums three layers into one buffer: the struck head, a second head derived from it, and the
// beater's click. Velocity shapes the glide, brightness, attack, drive and click, but neither the
// decay nor the level of the second head, so a soft kick is duller and slower to speak rather than
// shorter.
Channel kick (Take& t, const KickTuning& k)
{
    const auto v = t.velocity;
    MembraneSpec head;
    // Takes differ in beater force (the tension glide), beater spot and a little tuning.
    head.f0 = k.f0 * t.spread (0.012);
    // A harder hit bends the pitch further: the velocity factor is 0.545 at velocity 0.3 and 1 at
    // full velocity, so the dry kick's glide of 0.7 becomes about 0.38 for its softest layer,
    // before the take's own deviation. The glide time goes the other way, from 0.0216 down to
    // 0.016.
    head.glide = k.glide * (0.35 + 0.65 * v) * t.spread (0.35);
    head.glideTau = (0.016 + 0.008 * (1.0 - v)) * t.vary (0.25);
    head.decay = k.decay * t.vary (0.06);
    head.modeDecayExp = 1.3;
    head.strikeRadius = 0.18 * t.vary (0.5);
    head.brightness = k.brightness * (0.4 + 0.6 * v);
    head.numModes = 9;
    head.spread = 0.9;
    head.attackMs = k.attackMs * (1.6 - 0.6 * v);
    head.drive = k.drive * (0.3 + 0.7 * v);
    auto out = membrane (head, t);

    // The resonant front head, slightly detuned, ringing a little longer.
    MembraneSpec front = head;
    // Taken from the head's already varied pitch, not from k.f0, so that the distance between the
    // two heads stays the same from take to take. For the dry kick that is 54 Hz against 55.89 Hz,
    // which beat slowly against each other. Fields not set here, such as the strike radius and the
    // attack, are inherited, so the copy has to come after the head is filled in.
    front.f0 = head.f0 * 1.035;
    front.decay = k.decay * 1.4;
    front.glide *= 0.4;
    front.numModes = 3;
    front.brightness = 0.05;
    front.drive = 0.0;
    front.level = k.resonance * t.vary (0.3);
    mixInto (out, membrane (front, t), 1.0);

    ClickSpec beater;
    // The exponent makes the click fade faster than the velocity: at 0.3 it keeps about 0.19 of
    // its level, not 0.3. Together with the lower click frequency (2304 Hz instead of 3200 Hz for
    // the dry kick) this keeps soft kicks round.
    beater.level = k.click * std::pow (v, 1.4) * t.vary (0.1);
    beater.freq = k.clickHz * (0.6 + 0.4 * v);
    beater.q = 0.9;
    beater.tau = 0.0035;
    beater.pulseLevel = k.pulse * (0.5 + 0.5 * v);
    beater.pulseMs = 2.6 - 1.2 * v;
    addClick (out, beater, t);
    return out;
}

Channel dryKick (Take& t) { return kick (t, { 54.0, 0.09, 0.7, 0.45, 1.0, 1.4, 0.6, 3200.0, 0.7, 0.25 }); }
Channel jazzKick (Take& t) { return kick (t, { 68.0, 0.22, 0.35, 0.55, 0.9, 0.6, 0.45, 2400.0, 0.5, 0.5 }); }
Channel brushKick (Take& t) { return kick (t, { 61.0, 0.16, 0.3, 0.3, 2.2, 0.4, 0.15, 1500.0, 0.6, 0.4 }); }

//==============================================================================
// Toms

struct TomTuning
{
    // Filled by position like KickTuning. The last field chooses between the two ways of striking
    // in tom(), not just a shade of the same one.
    double f0, decay, modeDecayExp, spread, glide;
    bool brush;
};

// A tom is rendered by the snare model with the wires silenced, so a change to snare() reaches the
// toms too. The head's pitch, decay and glide come from the tuning; the strike depends on k.brush.
Channel tom (Take& t, const TomTuning& k)
{
    const auto v = t.velocity;
    SnareSpec s;
    // Takes differ in stick force (the tension glide), strike spot and a little tuning.
    s.head.f0 = k.f0 * t.spread (0.004);
    s.head.glide = k.glide * (0.3 + 0.7 * v) * t.spread (0.3);
    s.head.glideTau = 0.05 * t.vary (0.3);
    s.head.decay = k.decay * t.vary (0.06);
    s.head.modeDecayExp = k.modeDecayExp;
    s.head.strikeRadius = 0.38 * t.vary (0.4);
    s.head.numModes = 12;
    s.head.spread = k.spread;
    s.head.drive = 0.4 * v;
    // Set outright because the model is a snare's: this zero is what removes the wires.
    s.wireLevel = 0.0;
    // A shell resonance under the head.
    s.shellFreq = k.f0 * 2.71;
    s.shellLevel = 0.06 * t.vary (0.4);
    s.shellTau = 0.06;

    // Each branch fills in one kind of contact and leaves the other at the defaults of its spec: a
    // brush gets spray and a slow attack (4.0 - 2.2 * v), a stick gets a click and an attack of at
    // most 0.8. A field added to one branch has no effect on the other kits.
    if (k.brush)
    {
        s.head.brightness = 0.1 + 0.3 * v;
        s.head.attackMs = 4.0 - 2.2 * v;
        s.sprayLevel = 0.2 + 0.3 * v;
        s.sprayMs = 28.0 - 10.0 * v;
    }
    else
    {
        s.head.brightness = 0.22 + 0.5 * v;
        s.head.attackMs = 0.8 - 0.5 * v;
        s.stick.level = (0.06 + 0.3 * std::pow (v, 1.5)) * t.vary (0.1);
        s.stick.freq = 2600.0 + 2800.0 * v;
        s.stick.q = 0.7;
        s.stick.tau = 0.0022;
        s.stick.pulseLevel = 0.25 * v;
        s.stick.pulseMs = 0.8;
    }

    return snare (s, t);
}

Channel dryTomHigh (Take& t) { return tom (t, { 138.0, 0.17, 1.4, 0.85, 0.14, false }); }
Channel dryTomMid (Take& t) { return tom (t, { 104.0, 0.2, 1.4, 0.85, 0.15, false }); }
Channel dryTomLow (Take& t) { return tom (t, { 78.0, 0.24, 1.4, 0.85, 0.16, false }); }
Channel jazzTomHigh (Take& t) { return tom (t, { 186.0, 0.3, 0.9, 0.95, 0.08, false }); }
Channel jazzTomLow (Take& t) { return tom (t, { 128.0, 0.38, 0.9, 0.95, 0.09, false }); }
Channel jazzTomDead (Take& t) { return tom (t, { 96.0, 0.1, 1.6, 0.9, 0.12, false }); }
Channel brushTomHigh (Take& t) { return tom (t, { 166.0, 0.28, 1.1, 0.92, 0.05, true }); }
Channel brushTomMid (Take& t) { return tom (t, { 122.0, 0.34, 1.1, 0.92, 0.06, true }); }
Channel brushTomLow (Take& t) { return tom (t, { 90.0, 0.4, 1.1, 0.92, 0.07, true }); }

//==============================================================================
// Snares

struct SnareTuning
{
    // Filled by position. wires and wireTau are the values at velocity 1; strike is a radius that
    // stickSnare() varies and then limits.
    double f0, decay, modeDecayExp, strike, wires, wireTau, shellHz;
};

// The common starting point of the snares, brushes included. It returns the spec unrendered so
// that a caller can change fields before passing it to snare(). Multiplying a field there keeps
// the take's deviation that is already in it, while assigning one drops it, and the callers below
// use both.
SnareSpec stickSnare (Take& t, const SnareTuning& k)
{
    const auto v = t.velocity;
    SnareSpec s;
    // Takes differ in strike spot, stick force, wire response and stick click.
    s.head.f0 = k.f0 * t.spread (0.008);
    s.head.glide = (0.02 + 0.06 * v) * t.spread (0.4);
    s.head.glideTau = 0.02 * t.vary (0.3);
    s.head.decay = k.decay * t.vary (0.08);
    s.head.modeDecayExp = k.modeDecayExp;
    // The take's deviation can push an edge stroke past the rim: a strike of 0.85 times 1.2 would
    // be 1.02, which the clamp brings back to 0.95. The lower limit keeps a centre stroke from
    // landing exactly in the middle.
    s.head.strikeRadius = std::clamp (k.strike * t.spread (0.4), 0.05, 0.95);
    s.head.brightness = 0.3 + 0.55 * v;
    s.head.numModes = 14;
    s.head.spread = 0.93;
    s.head.attackMs = 0.5 - 0.3 * v;
    s.head.drive = 0.5 * v;
    // The wires: a broad band of noise with its own, longer envelope.
    s.wireLevel = k.wires * (0.6 + 0.4 * v) * t.vary (0.2);
    s.wireTau = k.wireTau * (0.8 + 0.2 * v) * t.vary (0.1);
    // Both ends of the wire band move up with the velocity: 1580 to 9200 Hz at 0.3 and 2000 to
    // 12000 Hz at 1. The band also widens, so loud strokes hiss more brightly.
    s.wireLowHz = 1400.0 + 600.0 * v;
    s.wireHighHz = 8000.0 + 4000.0 * v;
    s.wireBuzz = 0.5;
    s.shellFreq = k.shellHz * t.vary (0.01);
    s.shellLevel = 0.15 * t.vary (0.3);
    s.shellTau = 0.04;
    // Before the deviation this runs from about 0.19 at velocity 0.3 to 0.57 at 1. The constant
    // part keeps the stick audible in the softest layer, and the power lets it stand out late.
    s.stick.level = (0.12 + 0.45 * std::pow (v, 1.5)) * t.vary (0.3);
    s.stick.freq = (3200.0 + 2800.0 * v) * t.vary (0.15);
    s.stick.q = 0.7;
    s.stick.tau = 0.0016;
    s.stick.pulseLevel = 0.3 * v * t.vary (0.3);
    s.stick.pulseMs = 0.6;
    return s;
}

// The wires damp the heads: a snare's head stops within a few tenths of a second.
constexpr SnareTuning kDrySnare { 182.0, 0.062, 1.1, 0.22, 1.3, 0.11, 330.0 };
constexpr SnareTuning kDryEdge { 182.0, 0.068, 0.8, 0.85, 1.2, 0.1, 330.0 };
constexpr SnareTuning kJazzSnare { 226.0, 0.066, 0.9, 0.3, 1.2, 0.13, 410.0 };
constexpr SnareTuning kJazzDead { 205.0, 0.045, 1.2, 0.25, 2.4, 0.07, 390.0 };
constexpr SnareTuning kBrushSnare { 214.0, 0.08, 0.9, 0.45, 0.6, 0.1, 400.0 };

Channel drySnare (Take& t) { return snare (stickSnare (t, kDrySnare), t); }

// Strikes near the rim through the 0.85 in kDryEdge. The brightness replaces the one from
// stickSnare() with a higher curve, 0.95 instead of 0.85 at full velocity, while the stick level
// is scaled and so keeps its deviation.
Channel dryEdge (Take& t)
{
    auto s = stickSnare (t, kDryEdge);
    s.head.brightness = 0.5 + 0.45 * t.velocity;
    s.stick.level *= 0.8;
    return snare (s, t);
}

Channel jazzSnare (Take& t) { return snare (stickSnare (t, kJazzSnare), t); }

// The same drum as jazzSnare, hit on head and rim at once. The fixed strike radius and stick
// frequency discard what stickSnare() varied, so rimshots do not wander in strike spot; the louder
// stick still differs between takes because it is multiplied.
Channel jazzRimshot (Take& t)
{
    const auto v = t.velocity;
    auto s = stickSnare (t, kJazzSnare);
    s.head.strikeRadius = 0.5;
    s.head.brightness = 0.6 + 0.35 * v;
    s.head.level = 1.2;
    s.rimLevel = 0.6 + 1.0 * v;
    s.stick.level *= 1.3;
    s.stick.freq = 2800.0 + 1500.0 * v;
    return snare (s, t);
}

// The short, wire-heavy sound comes mostly from kJazzDead, with twice the wires of kJazzSnare and
// a shorter head decay; only the buzz and the shell's ring are adjusted here.
Channel jazzDeadSnare (Take& t)
{
    auto s = stickSnare (t, kJazzDead);
    s.wireBuzz = 0.85;
    s.shellTau = 0.03;
    return snare (s, t);
}

Channel drySideStick (Take& t) { return sideStick (0.92, 0.1, t); }
Channel jazzCrossStick (Take& t) { return sideStick (1.08, 0.16, t); }

// Turns a stick snare into a brushed one: tuning, wire decay and shell stay as stickSnare() set
// them, while attack, brightness and wires are replaced by softer values. The wires' upper limit
// drops to 8500 Hz at full velocity, still above their lower limit of 2000 Hz. brushTap renders
// the result as it is; brushDig and brushEdge change it further.
SnareSpec brushSnare (Take& t)
{
    const auto v = t.velocity;
    auto s = stickSnare (t, kBrushSnare);
    s.head.brightness = 0.08 + 0.25 * v;
    s.head.attackMs = 3.5 - 2.0 * v;
    s.head.drive = 0.0;
    s.wireLevel = (0.2 + 0.35 * v) * t.vary (0.1);
    s.wireHighHz = 4500.0 + 4000.0 * v;
    s.wireBuzz = 0.6;
    // Puts the whole click back to its default values. It has to follow stickSnare(), which fills
    // the click in; the spray takes over as the sound of contact.
    s.stick = {};
    s.sprayLevel = 0.35 + 0.45 * v;
    s.sprayMs = 30.0 - 12.0 * v;
    return s;
}

Channel brushTap (Take& t) { return snare (brushSnare (t), t); }

// A brush pressed into the head: a fixed slow attack, less spray than the tap, and a drag that
// gets louder and longer with velocity, from 82 ms at 0.3 to 110 ms at 1. The wires are
// multiplied, so they stay in proportion to the tap's.
Channel brushDig (Take& t)
{
    const auto v = t.velocity;
    auto s = brushSnare (t);
    s.head.attackMs = 5.0;
    s.head.brightness = 0.12 + 0.25 * v;
    s.wireLevel *= 1.2;
    s.sprayLevel *= 0.8;
    s.sprayMs = 20.0;
    s.dragLevel = 0.25 + 0.35 * v;
    s.dragMs = 70.0 + 40.0 * v;
    return snare (s, t);
}

// Near the rim the head rings longer: its decay of 0.2 replaces the 0.08 from kBrushSnare. The
// wires are assigned anew and end up weaker than the tap's (0.37 against 0.55 at full velocity),
// so the ring is not covered by them.
Channel brushEdge (Take& t)
{
    const auto v = t.velocity;
    auto s = brushSnare (t);
    s.head.strikeRadius = 0.85;
    s.head.brightness = 0.2 + 0.3 * v;
    s.head.decay = 0.2;
    s.head.modeDecayExp = 0.8;
    s.wireLevel = 0.12 + 0.25 * v;
    s.sprayLevel = 0.4 + 0.4 * v;
    return snare (s, t);
}

//==============================================================================
// Hi-hats

enum class HatKind
{
    closed,
    tight,
    loose,
    half,
    open,
    foot
};

struct HatTuning
{
    // darkness is subtracted from tiltDb, so a larger value means less top.
    double fLow, tiltDb, tauAt1k, darkness;
    bool brush;
};

// One plate model serves the stick, brush and foot sounds of a pair of hats. The order matters:
// first the values common to the pair, then stick or brush, and last the kind, which may overrule
// both. From tight over closed and loose to half, closeTau grows from 0.026 to 0.33, which is how
// far apart the cymbals are.
Channel hat (Take& t, HatKind kind, const HatTuning& k)
{
    const auto v = t.velocity;
    PlateSpec p;
    p.fLow = k.fLow;
    p.fHigh = 17500.0;
    // Soft strokes lose only a little of the top: the cymbals ring at their own modes.
    p.tiltDb = k.tiltDb - k.darkness - 0.9 * (1.0 - v);
    p.tauAt1k = k.tauAt1k;
    p.decayExp = 0.55;
    // The lowest modes of a pair of hats die within about two seconds even when open.
    p.tauMax = kind == HatKind::open || kind == HatKind::half ? 0.42 : 0.75;
    p.partials = 90;
    // Three cases in one expression: 0.12 when open, 0.2 when half open and 0.22 for the other
    // four kinds.
    p.partialShare = kind == HatKind::open ? 0.12 : kind == HatKind::half ? 0.2
                                                                          : 0.22;

    if (k.brush)
    {
        p.attackMs = 2.5;
        p.sprayLevel = 0.25 + 0.3 * v;
        p.sprayMs = 16.0;
    }
    else
    {
        p.tipLevel = (0.25 + 0.5 * v) * t.vary (0.1);
        p.tipHp = 3000.0 + 2500.0 * v;
        p.tipTau = 0.0015;
    }

    // No default case, so a compiler that warns about unhandled enumerators can point here when a
    // kind is added. Half and open set no chick level and keep the one PlateSpec starts with.
    switch (kind)
    {
        case HatKind::closed:
            p.closeTau = 0.05;
            p.chickLevel = 0.35 + 0.25 * v;
            break;
        case HatKind::tight:
            p.closeTau = 0.026;
            p.chickLevel = 0.45 + 0.3 * v;
            break;
        // Loosely touching cymbals rattle: the sizzle is strong for loose and half and weak for
        // open, and its rate falls from 55 to 35 to 20 Hz as they part.
        case HatKind::loose:
            p.closeTau = 0.17;
            p.chickLevel = 0.1;
            p.sizzle = 0.8;
            p.sizzleHz = 55.0;
            break;
        case HatKind::half:
            p.closeTau = 0.33;
            p.sizzle = 1.0;
            p.sizzleHz = 35.0;
            break;
        case HatKind::open:
            p.closeTau = 0.0;
            p.sizzle = 0.15;
            p.sizzleHz = 20.0;
            break;
        case HatKind::foot:
            // Pressed shut by the foot: a short low-mid chick and a puff of air, little ring.
            p.closeTau = 0.02;
            // Undoes what the stick or brush block set above, since nothing strikes the cymbal
            // from outside. Moved ahead of that block, these lines would be overwritten and the
            // pedal would sound like a struck hat.
            p.tipLevel = 0.0;
            p.sprayLevel = 0.0;
            p.attackMs = 1.0;
            p.chickLevel = 1.0 + 0.6 * v;
            p.chickHz = 700.0;
            p.chickTau = 0.009;
            break;
    }

    return plate (p, t);
}

constexpr HatTuning kDryHats { 500.0, 1.0, 0.7, 0.0, false };
constexpr HatTuning kJazzHats { 420.0, 0.5, 0.8, 0.3, false };
constexpr HatTuning kBrushHats { 450.0, 0.5, 0.75, 0.4, true };

Channel dryHatClosed (Take& t) { return hat (t, HatKind::closed, kDryHats); }
Channel dryHatTight (Take& t) { return hat (t, HatKind::tight, kDryHats); }
Channel dryHatLoose (Take& t) { return hat (t, HatKind::loose, kDryHats); }
Channel dryHatHalf (Take& t) { return hat (t, HatKind::half, kDryHats); }
Channel dryHatOpen (Take& t) { return hat (t, HatKind::open, kDryHats); }
Channel dryHatFoot (Take& t) { return hat (t, HatKind::foot, kDryHats); }
Channel jazzHatClosed (Take& t) { return hat (t, HatKind::closed, kJazzHats); }
Channel jazzHatLoose (Take& t) { return hat (t, HatKind::loose, kJazzHats); }
Channel jazzHatHalf (Take& t) { return hat (t, HatKind::half, kJazzHats); }
Channel jazzHatOpen (Take& t) { return hat (t, HatKind::open, kJazzHats); }
Channel jazzHatFoot (Take& t) { return hat (t, HatKind::foot, kJazzHats); }
Channel brushHatClosed (Take& t) { return hat (t, HatKind::closed, kBrushHats); }
Channel brushHatTight (Take& t) { return hat (t, HatKind::tight, kBrushHats); }
Channel brushHatHalf (Take& t) { return hat (t, HatKind::half, kBrushHats); }
Channel brushHatOpen (Take& t) { return hat (t, HatKind::open, kBrushHats); }
Channel brushHatFoot (Take& t) { return hat (t, HatKind::foot, kBrushHats); }

//==============================================================================
// Cymbals

struct CymbalTuning
{
    // Filled by position; brush chooses the kind of contact and also darkens the cymbal a little.
    double fLow, tauAt1k, tauMax, bloomMs, strikeHz;
    bool brush;
};

// Gives the crashes and the splash their spec; the rides fill in their own. Unlike hat() it sets
// no closeTau, because nothing closes a cymbal.
PlateSpec cymbalSpec (Take& t, const CymbalTuning& k)
{
    const auto v = t.velocity;
    PlateSpec p;
    p.fLow = k.fLow;
    p.fHigh = 17000.0;
    // Softer and brushed strokes are darker: a full stick stroke gives -1.0, a brush at velocity
    // 0.3 gives -1.0 - 0.56 - 0.6 = -2.16.
    p.tiltDb = -1.0 - 0.8 * (1.0 - v) - (k.brush ? 0.6 : 0.0);
    p.tauAt1k = k.tauAt1k * (0.85 + 0.15 * v);
    p.decayExp = 0.5;
    p.tauMax = k.tauMax;
    // Soft strokes take longer to open up: the crash's 10 ms become 12.1 ms at velocity 0.3.
    p.bloomMs = k.bloomMs * (1.3 - 0.3 * v);
    p.bloomExp = 1.0;
    p.partials = 140;
    p.partialShare = 0.14;
    p.strikeLevel = (1.4 + 0.8 * v) * t.vary (0.1);
    p.strikeHz = k.strikeHz * t.vary (0.05);
    p.strikeTau = 0.05;

    if (k.brush)
    {
        p.attackMs = 6.0;
        p.sprayLevel = 0.25 + 0.3 * v;
        p.sprayMs = 20.0;
    }
    else
    {
        p.tipLevel = 0.15 + 0.3 * v;
        p.tipHp = 1500.0;
        p.tipTau = 0.004;
    }

    return p;
}

constexpr CymbalTuning kCrash { 250.0, 0.38, 0.62, 10.0, 480.0, false };
constexpr CymbalTuning kBrushCrash { 240.0, 0.36, 0.62, 14.0, 450.0, true };
constexpr CymbalTuning kSplash { 500.0, 0.3, 0.5, 4.0, 800.0, true };

Channel crash (Take& t) { return plate (cymbalSpec (t, kCrash), t); }
Channel brushCrash (Take& t) { return plate (cymbalSpec (t, kBrushCrash), t); }
Channel brushSplash (Take& t) { return plate (cymbalSpec (t, kSplash), t); }

/** A ride: the stick's ping over a quieter wash that goes on for seconds. */
Channel ride (Take& t, bool brush)
{
    const auto v = t.velocity;
    PlateSpec p;
    p.fLow = 300.0;
    p.fHigh = 15000.0;
    p.tiltDb = -1.5 - 0.8 * (1.0 - v);
    p.tauAt1k = 0.55;
    p.decayExp = 0.45;
    p.tauMax = 0.7;
    p.partials = 140;
    p.partialShare = 0.4;
    // The ride has no low strike as the crashes do; its attack comes from the tip or the spray,
    // and from the ping added below.
    p.strikeLevel = 0.0;

    if (brush)
    {
        p.attackMs = 4.0;
        p.sprayLevel = 0.5 + 0.4 * v;
        p.sprayMs = 18.0;
    }
    else
    {
        p.tipLevel = (0.6 + 0.5 * v) * t.vary (0.1);
        p.tipHp = 2200.0 + 1800.0 * v;
        p.tipTau = 0.003;
    }

    auto out = plate (p, t);
    // Turns down the wash alone, so it has to come before the ping is added. Scaled afterwards,
    // the ping would sink with it and the ride would lose its definition.
    scale (out, brush ? 0.15 : 0.22);

    // The ping: the stick's clear tone, gone within half a second.
    BellSpec ping;
    ping.f0 = 462.0;
    // Multiples of f0, so the partials run from 462 Hz to about 4943 Hz. They are not whole-number
    // multiples, which makes the tone metallic. gains goes with this list entry by entry; both
    // have seven values and have to be changed together.
    ping.ratios = { 1.0, 2.33, 3.82, 5.1, 6.93, 8.4, 10.7 };
    ping.gains = { 0.45, 0.4, 0.45, 0.35, 0.28, 0.2, 0.14 };
    ping.tau = 0.14 * t.vary (0.06);
    ping.decayExp = 0.3;
    ping.brightness = 0.55 + 0.4 * v;
    ping.level = brush ? 0.45 : 0.6;
    addBell (out, ping, t);
    return out;
}

Channel stickRide (Take& t) { return ride (t, false); }
Channel brushRide (Take& t) { return ride (t, true); }

// Built like ride(), a scaled-down wash with a tone on top, but the tone starts at 724 Hz and
// carries the sound: its level is 0.8 against the ride's 0.6, and its lowest partial is the
// strongest.
Channel rideBell (Take& t)
{
    const auto v = t.velocity;
    PlateSpec p;
    p.fLow = 400.0;
    p.fHigh = 14000.0;
    p.tiltDb = -1.5 - 0.6 * (1.0 - v);
    p.tauAt1k = 0.55;
    p.decayExp = 0.45;
    p.tauMax = 0.7;
    p.partials = 100;
    p.partialShare = 0.4;
    p.tipLevel = 0.9 + 0.6 * v;
    p.tipHp = 2500.0;
    p.tipTau = 0.003;
    auto out = plate (p, t);
    scale (out, 0.2);

    BellSpec bell;
    bell.f0 = 724.0;
    bell.ratios = { 1.0, 1.52, 2.09, 2.66, 3.24, 4.12, 5.37, 6.6 };
    bell.gains = { 1.0, 0.55, 0.7, 0.45, 0.4, 0.3, 0.2, 0.12 };
    bell.tau = 0.16 * t.vary (0.05);
    bell.decayExp = 0.45;
    bell.brightness = 0.5 + 0.5 * v;
    bell.level = 0.8;
    addBell (out, bell, t);
    return out;
}

//==============================================================================
// Hand percussion

Channel agogo (Take& t, double f0)
{
    const auto v = t.velocity;
    auto out = t.silence();
    BellSpec bell;
    bell.f0 = f0 * t.vary (0.002);
    // Six partials paired with the six gains below. For the high bell at 1046 Hz the top one lies
    // near 4717 Hz, for the low one at 740 Hz near 3337 Hz, so the two bells differ in pitch but
    // not in colour.
    bell.ratios = { 1.0, 1.49, 2.22, 2.76, 3.63, 4.51 };
    bell.gains = { 1.0, 0.45, 0.4, 0.28, 0.2, 0.12 };
    bell.tau = 0.085 * t.vary (0.08);
    bell.decayExp = 0.8;
    bell.brightness = 0.35 + 0.65 * v;
    addBell (out, bell, t);

    // The wooden stick on the bell: a short broad click.
    ClickSpec stick;
    stick.level = (0.35 + 0.45 * v) * t.vary (0.15);
    stick.freq = 3000.0 + 1500.0 * v;
    stick.q = 0.6;
    stick.tau = 0.0012;
    stick.pulseLevel = 0.3 * v;
    stick.pulseMs = 0.7;
    addClick (out, stick, t);
    return out;
}

Channel agogoHigh (Take& t) { return agogo (t, 1046.0); }
Channel agogoLow (Take& t) { return agogo (t, 740.0); }
// Velocity moves the two arguments in opposite directions: 1.12 and 0.55 at velocity 0.3, 1.4 and
// 0.2 at full velocity.
Channel shakerStroke (Take& t) { return shaker (t, 1.0 + 0.4 * t.velocity, 0.2 + 0.5 * (1.0 - t.velocity)); }
Channel tambourineHit (Take& t) { return tambourine (t); }

//==============================================================================
// The electronic kit

SweepSpec kickSweep (double fStart, double fEnd, double sweepTau, double decayTau, double holdSec, double drive)
{
    // Names the fields for callers that pass six bare doubles. The electronic snares and toms use
    // it as well, not only the kicks, so a fixed value added here would change those too. Two
    // values swapped in a call would still compile.
    SweepSpec s;
    s.fStart = fStart;
    s.fEnd = fEnd;
    s.sweepTau = sweepTau;
    s.decayTau = decayTau;
    s.holdSec = holdSec;
    s.drive = drive;
    return s;
}

// A swept tone with a very short click on its front. click sets both the filtered click and its
// pulse, so the two rise and fall together.
Channel electroKick (Take& t, const SweepSpec& body, double click, double clickHz)
{
    auto out = sweep (body, t);
    ClickSpec c;
    c.level = click;
    c.freq = clickHz;
    c.q = 0.7;
    c.tau = 0.0012;
    c.pulseLevel = click;
    c.pulseMs = 0.9;
    addClick (out, c, t);
    return out;
}

Channel trapKick (Take& t) { return electroKick (t, kickSweep (190.0, 50.0, 0.035, 0.22, 0.02, 1.8), 0.2, 4500.0); }
Channel trapKickTight (Take& t) { return electroKick (t, kickSweep (230.0, 58.0, 0.022, 0.13, 0.0, 2.5), 0.28, 5200.0); }
// Both bass kicks settle on 43.65 Hz, so a pattern can swap one for the other without a change of
// pitch. The punchy one starts higher, falls faster and is driven harder.
Channel bass808 (Take& t) { return electroKick (t, kickSweep (110.0, 43.65, 0.03, 0.62, 0.08, 1.2), 0.05, 3000.0); }
Channel bass808Punch (Take& t) { return electroKick (t, kickSweep (240.0, 43.65, 0.018, 0.45, 0.04, 3.0), 0.15, 4000.0); }

struct ElectroSnareTuning
{
    double toneHz, toneDecay, toneLevel, noiseHp, noiseLp, noiseTau, noiseLevel, click;
};

// Two falling tones for the body, filtered noise for the wires and a click for the attack.
// Velocity is not read here, so each tuning gives one strength.
Channel electroSnare (Take& t, const ElectroSnareTuning& k)
{
    auto out = sweep (kickSweep (k.toneHz * 1.35, k.toneHz, 0.01, k.toneDecay, 0.0, 0.8), t);
    // Scales the first tone while it is alone in the buffer; the second gets its level as it is
    // mixed in. For trapSnare these are 0.6 for the tone falling from 263 to 195 Hz and 0.3 for
    // the one falling from 351 to 335 Hz. After the mix, this line would turn the second down
    // twice.
    scale (out, k.toneLevel);
    mixInto (out, sweep (kickSweep (k.toneHz * 1.8, k.toneHz * 1.72, 0.01, k.toneDecay * 0.6, 0.0, 0.0), t),
             k.toneLevel * 0.5);

    NoiseSpec n;
    n.level = k.noiseLevel;
    n.hp = k.noiseHp;
    n.lp = k.noiseLp;
    n.attackMs = 0.3;
    n.tau = k.noiseTau * t.vary (0.05);
    addNoise (out, n, t);

    ClickSpec c;
    c.level = k.click;
    c.freq = 6000.0;
    c.q = 0.7;
    c.tau = 0.001;
    addClick (out, c, t);
    return out;
}

Channel trapSnare (Take& t) { return electroSnare (t, { 195.0, 0.07, 0.6, 1500.0, 11000.0, 0.16, 1.3, 0.2 }); }
Channel trapSnareSoft (Take& t) { return electroSnare (t, { 180.0, 0.1, 0.5, 900.0, 6000.0, 0.2, 0.9, 0.0 }); }
Channel trapSnareTight (Take& t) { return electroSnare (t, { 240.0, 0.05, 0.5, 2000.0, 12000.0, 0.07, 1.2, 0.3 }); }
Channel wideSnare (Take& t) { return electroSnare (t, { 185.0, 0.1, 0.55, 1200.0, 12000.0, 0.17, 1.1, 0.25 }); }
Channel trapClap (Take& t) { return clap (t, 4, 9.5, 0.14, 1150.0); }

/** The cymbal's six squares clip in the mixing stage: intermodulation fills the gaps between
    their lines, as the circuit's does. */
void clip (Channel& x, double drive)
{
    // tanh keeps the result within -1 and 1 however large the drive is. At the cymbal's drive of
    // 12 an input of 0.25 already gives 0.995, so most of the wave is flattened and only small
    // values keep their shape.
    for (auto& v : x)
        v = std::tanh (drive * v);
}

// Closed and open hat are the same circuit with another decay. The squares are filtered in place,
// so the buffer that sixSquares() returns becomes the result.
Channel machineHat (Take& t, double tau)
{
    auto squares = sixSquares (t, 0.002);
    auto band = Biquad::bandPass (t.rate, 10000.0, 0.9);
    // Two filters with the same settings in a row cut the lower lines of the squares more steeply
    // than one would. They need to be separate objects, as each remembers its own past samples.
    auto hp1 = Biquad::highPass (t.rate, 7500.0, 0.707);
    auto hp2 = Biquad::highPass (t.rate, 7500.0, 0.707);
    auto noiseHp = Biquad::highPass (t.rate, 9000.0, 0.707);
    // The factor per sample that brings the envelope down to 1/e after tau seconds: for the closed
    // hat at 44100 Hz, after about 1235 samples. Since it is derived from the rate, the decay
    // lasts the same time at another rate.
    const auto mul = std::exp (-1.0 / (tau * t.rate));
    auto env = 1.0;

    for (auto& x : squares)
    {
        // The envelope is applied after the filters, which go on running on the steady squares,
        // and it is lowered after use, so the first sample has full level. The noise fills in air
        // above 9000 Hz.
        x = env * (3.0 * hp2.process (hp1.process (band.process (x))) + 0.15 * noiseHp.process (t.take.gauss()));
        env *= mul;
    }

    return squares;
}

Channel trapHat (Take& t) { return machineHat (t, 0.028); }
Channel trapOpenHat (Take& t) { return machineHat (t, 0.33); }

// Splits the clipped squares into two bands that fade at their own speed. Clipping comes first so
// that the filters can pick from the extra frequencies it creates; after them it would smear the
// bands together again.
Channel trapCymbal (Take& t)
{
    auto squares = sixSquares (t, 0.002);
    clip (squares, 12.0);
    auto lowBand = Biquad::bandPass (t.rate, 3440.0, 1.5);
    auto highBand = Biquad::bandPass (t.rate, 7100.0, 1.0);
    auto hp = Biquad::highPass (t.rate, 6000.0, 0.707);
    // The high band outlasts the low one: after one second they stand at about 0.20 and 0.08 of
    // their start, so the cymbal thins out into a hiss.
    const auto lowMul = std::exp (-1.0 / (0.4 * t.rate));
    const auto highMul = std::exp (-1.0 / (0.62 * t.rate));
    auto lowEnv = 1.0;
    auto highEnv = 1.0;

    for (auto& x : squares)
    {
        const auto s = x;
        x = 1.2 * lowEnv * lowBand.process (s) + 2.5 * highEnv * hp.process (highBand.process (s));
        lowEnv *= lowMul;
        highEnv *= highMul;
    }

    return squares;
}

Channel trapCowbell (Take& t)
{
    auto out = t.silence();
    BlepSquare a (t.rate, 540.0, 0.0);
    BlepSquare b (t.rate, 800.0, 0.0);
    auto band = Biquad::bandPass (t.rate, 1100.0, 1.1);
    auto upper = Biquad::bandPass (t.rate, 2640.0, 2.0);
    // The two envelopes add up to 1 at the start. The fast one is nearly gone after 50 ms and
    // leaves about 0.3 of the slow one: a hard knock followed by a longer tone. Changing one start
    // value also changes the peak unless the other makes up for it.
    auto fast = 0.6;
    auto slow = 0.4;
    const auto fastMul = std::exp (-1.0 / (0.012 * t.rate));
    const auto slowMul = std::exp (-1.0 / (0.18 * t.rate));

    for (auto& x : out)
    {
        const auto s = a.next() + b.next();
        x = (fast + slow) * (band.process (s) + 0.5 * upper.process (s));
        fast *= fastMul;
        slow *= slowMul;
    }

    return out;
}

// A wooden knock from two short modes, the higher one dying sooner, with a click on top and no
// noise.
Channel trapRim (Take& t)
{
    auto out = t.silence();
    DampedMode low (t.rate, 480.0, 0.009, 1.0, 0.0);
    DampedMode high (t.rate, 1690.0, 0.006, 0.7, 0.0);

    for (auto& x : out)
        x = low.next() + high.next();

    ClickSpec c;
    c.level = 0.3;
    c.freq = 5000.0;
    c.q = 0.7;
    c.tau = 0.0008;
    addClick (out, c, t);
    // Comes last so that modes and click are squeezed together; a click added afterwards would
    // stick out of the knock.
    saturate (out, 1.5);
    return out;
}

// A small pitch drop with a burst of noise for the skin. The noise is the same for both toms and
// is over long before the tone, with a decay of 0.015 against 0.28 or 0.38.
Channel electroTom (Take& t, double fStart, double fEnd, double decay)
{
    auto out = sweep (kickSweep (fStart, fEnd, 0.06, decay, 0.0, 0.6), t);
    NoiseSpec n;
    n.level = 0.25;
    n.hp = 300.0;
    n.lp = 5000.0;
    n.attackMs = 0.2;
    n.tau = 0.015;
    addNoise (out, n, t);
    return out;
}

Channel trapTomHigh (Take& t) { return electroTom (t, 230.0, 190.0, 0.28); }
Channel trapTomLow (Take& t) { return electroTom (t, 140.0, 112.0, 0.38); }

// Nothing but a short burst of noise between 5500 and 16000 Hz, started from silence because there
// is no tone to mix it onto.
Channel maraca (Take& t)
{
    auto out = t.silence();
    NoiseSpec n;
    n.level = 1.0;
    n.hp = 5500.0;
    n.lp = 16000.0;
    n.attackMs = 0.5;
    n.tau = 0.018;
    addNoise (out, n, t);
    return out;
}

//==============================================================================
// The stereo set of the drum machine

Channel wideHat (Take& t, double closeTau)
{
    // Fixed numbers, with neither velocity nor a deviation in them; only closeTau tells the closed
    // hat from the open one. The lowest frequency is far above that of the acoustic hats, 2500
    // against at most 500 Hz, which gives a thin machine sound.
    PlateSpec p;
    p.fLow = 2500.0;
    p.fHigh = 18000.0;
    p.tiltDb = 2.0;
    p.tauAt1k = 1.2;
    p.decayExp = 0.5;
    p.closeTau = closeTau;
    p.partials = 60;
    p.partialShare = 0.1;
    p.tipLevel = 0.3;
    p.tipHp = 6000.0;
    p.tipTau = 0.001;
    return plate (p, t);
}

Channel wideClosedHat (Take& t) { return wideHat (t, 0.035); }
Channel wideOpenHat (Take& t) { return wideHat (t, 0.3); }

// Keeps its own numbers instead of a CymbalTuning, since it does not follow velocity as
// cymbalSpec() does.
Channel wideCrash (Take& t)
{
    PlateSpec p;
    p.fLow = 300.0;
    p.fHigh = 17000.0;
    p.tiltDb = -0.5;
    p.tauAt1k = 0.45;
    p.decayExp = 0.6;
    p.tauMax = 0.65;
    p.bloomMs = 10.0;
    p.partials = 140;
    p.partialShare = 0.14;
    p.strikeLevel = 2.0;
    p.strikeHz = 520.0;
    p.strikeTau = 0.05;
    p.tipLevel = 0.3;
    p.tipHp = 3000.0;
    p.tipTau = 0.003;
    return plate (p, t);
}

} // namespace

//==============================================================================
const std::vector<StemDef>& catalogue()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The second and third values of a row are its velocity layers and round robins:
    // tk_ks with 4 and 3 stands for twelve sounds. The rows with 2 channels end in one more value,
    // how alike their sides are. The electronic rows have one layer and one round robin. Renaming
    // a stem or changing its counts changes the resource names that come out of it.
    static const std::vector<StemDef> stems = {
        // "Dry 70s"
        { "tk_ks", 4, 3, 48000, 1, 1.0, dryKick, kDryRoom, -20.0 },
        { "tk_sc", 4, 3, 48000, 1, 1.0, drySnare, kDryRoom, -20.0 },
        { "tk_se", 4, 3, 48000, 1, 1.0, dryEdge, kDryRoom, -20.5 },
        { "tk_ss", 4, 3, 48000, 1, 0.6, drySideStick, kDryRoom, -25.0 },
        { "tk_th", 4, 3, 48000, 1, 1.4, dryTomHigh, kDryRoom, -20.5 },
        { "tk_tm", 4, 3, 48000, 1, 1.5, dryTomMid, kDryRoom, -20.5 },
        { "tk_tl", 4, 3, 48000, 1, 1.7, dryTomLow, kDryRoom, -20.5 },
        { "tk_hc", 4, 3, 48000, 2, 0.6, dryHatClosed, kDryRoom, -26.0, kOverheads },
        { "tk_ht", 4, 3, 48000, 2, 0.5, dryHatTight, kDryRoom, -27.0, kOverheads },
        { "tk_hl", 4, 3, 48000, 2, 1.4, dryHatLoose, kDryRoom, -25.0, kOverheads },
        { "tk_hh", 4, 3, 48000, 2, 2.2, dryHatHalf, kDryRoom, -24.0, kOverheads },
        { "tk_ho", 4, 3, 48000, 2, 4.0, dryHatOpen, kDryRoom, -23.0, kOverheads },
        { "tk_hf", 3, 3, 48000, 2, 0.6, dryHatFoot, kDryRoom, -28.0, kOverheads },

        // Cymbals shared by "Dry 70s" and "Jazz"
        { "pb_crash", 3, 3, 44100, 2, 4.5, crash, kClubRoom, -21.0, kOverheads },
        { "pb_ride", 3, 3, 44100, 2, 4.6, stickRide, kClubRoom, -23.0, kOverheads },
        { "pb_bell", 3, 3, 44100, 2, 4.6, rideBell, kClubRoom, -21.0, kOverheads },

        // "Jazz"
        { "pb_kick", 4, 3, 44100, 1, 2.0, jazzKick, kClubRoom, -20.0 },
        { "pb_sno", 4, 3, 44100, 1, 1.0, jazzSnare, kClubRoom, -20.0 },
        { "pb_snm", 4, 3, 44100, 1, 0.8, jazzDeadSnare, kClubRoom, -21.0 },
        { "pb_rim", 4, 3, 44100, 1, 1.0, jazzRimshot, kClubRoom, -19.5 },
        { "pb_xst", 4, 3, 44100, 1, 0.6, jazzCrossStick, kClubRoom, -24.0 },
        { "pb_htom", 4, 3, 44100, 1, 2.6, jazzTomHigh, kClubRoom, -20.5 },
        { "pb_ltom", 4, 3, 44100, 1, 3.0, jazzTomLow, kClubRoom, -20.5 },
        { "pb_ltm", 4, 3, 44100, 1, 0.9, jazzTomDead, kClubRoom, -21.0 },
        { "pb_hc", 4, 3, 44100, 2, 0.6, jazzHatClosed, kClubRoom, -26.0, kOverheads },
        { "pb_h34", 4, 3, 44100, 2, 1.5, jazzHatLoose, kClubRoom, -25.0, kOverheads },
        { "pb_hh", 4, 3, 44100, 2, 2.2, jazzHatHalf, kClubRoom, -24.0, kOverheads },
        { "pb_ho", 4, 3, 44100, 2, 4.2, jazzHatOpen, kClubRoom, -23.0, kOverheads },
        { "pb_hp", 3, 3, 44100, 2, 0.5, jazzHatFoot, kClubRoom, -28.0, kOverheads },

        // Hand percussion of the drum machine
        { "pb_shaker", 2, 3, 44100, 1, 0.5, shakerStroke, kClubRoom, -27.0 },
        { "pb_tamb", 1, 3, 44100, 1, 1.0, tambourineHit, kClubRoom, -24.0 },
        { "pb_agogoh", 3, 3, 44100, 1, 0.8, agogoHigh, kClubRoom, -22.0 },
        { "pb_agogol", 2, 3, 44100, 1, 0.8, agogoLow, kClubRoom, -22.0 },

        // "Hard Trap"
        { "ht_kick", 1, 1, 44100, 1, 2.0, trapKick, kNoRoom, -13.0 },
        { "ht_kickt", 1, 1, 44100, 1, 1.2, trapKickTight, kNoRoom, -15.5 },
        { "ht_808", 1, 1, 44100, 1, 5.0, bass808, kNoRoom, -12.5 },
        { "ht_808p", 1, 1, 44100, 1, 4.0, bass808Punch, kNoRoom, -12.5 },
        { "ht_snare", 1, 1, 44100, 1, 1.2, trapSnare, kNoRoom, -16.0 },
        { "ht_snv", 1, 1, 44100, 1, 1.4, trapSnareSoft, kNoRoom, -17.5 },
        { "ht_snt", 1, 1, 44100, 1, 0.6, trapSnareTight, kNoRoom, -20.0 },
        { "ht_clap", 1, 1, 44100, 1, 1.2, trapClap, kClapRoom, -17.0 },
        { "ht_hat", 1, 1, 44100, 1, 0.4, trapHat, kNoRoom, -29.0 },
        { "ht_oh", 1, 1, 44100, 1, 2.6, trapOpenHat, kNoRoom, -20.5 },
        { "ht_cym", 1, 1, 44100, 1, 5.0, trapCymbal, kNoRoom, -21.0 },
        { "ht_cow", 1, 1, 22050, 1, 1.2, trapCowbell, kNoRoom, -27.5 },
        { "ht_rim", 1, 1, 44100, 1, 0.25, trapRim, kNoRoom, -27.0 },
        { "ht_tomh", 1, 1, 44100, 1, 2.0, trapTomHigh, kNoRoom, -14.5 },
        { "ht_toml", 1, 1, 22050, 1, 2.6, trapTomLow, kNoRoom, -15.0 },
        { "ht_mar", 1, 1, 44100, 1, 0.25, maraca, kNoRoom, -26.5 },

        // "Brushes", played softer than the stick kits
        { "sw_kick", 4, 3, 48000, 1, 1.5, brushKick, kSoftRoom, -24.5 },
        { "sw_tap", 4, 3, 48000, 1, 0.9, brushTap, kSoftRoom, -25.5 },
        { "sw_dig", 4, 3, 48000, 1, 1.0, brushDig, kSoftRoom, -25.0 },
        { "sw_edge", 4, 3, 48000, 1, 1.6, brushEdge, kSoftRoom, -26.0 },
        { "sw_swirl", 3, 3, 48000, 1, 1.8, swirl, kSoftRoom, -24.0 },
        { "sw_th", 4, 3, 48000, 1, 2.2, brushTomHigh, kSoftRoom, -24.5 },
        { "sw_tm", 4, 3, 48000, 1, 2.4, brushTomMid, kSoftRoom, -24.5 },
        { "sw_tl", 4, 3, 48000, 1, 2.8, brushTomLow, kSoftRoom, -24.5 },
        { "sw_hc", 4, 3, 48000, 2, 0.6, brushHatClosed, kSoftRoom, -30.0, kOverheads },
        { "sw_ht", 4, 3, 48000, 2, 0.5, brushHatTight, kSoftRoom, -31.0, kOverheads },
        { "sw_hh", 3, 3, 48000, 2, 2.2, brushHatHalf, kSoftRoom, -28.0, kOverheads },
        { "sw_ho", 3, 3, 48000, 2, 4.0, brushHatOpen, kSoftRoom, -27.0, kOverheads },
        { "sw_hf", 3, 3, 48000, 2, 0.5, brushHatFoot, kSoftRoom, -32.0, kOverheads },
        { "sw_crash", 3, 3, 48000, 2, 4.5, brushCrash, kSoftRoom, -26.0, kOverheads },
        { "sw_ride", 3, 3, 48000, 2, 4.5, brushRide, kSoftRoom, -27.0, kOverheads },
        { "sw_splash", 3, 3, 48000, 2, 3.0, brushSplash, kSoftRoom, -26.0, kOverheads },

        // The stereo set of the drum machine
        { "hs_snare", 1, 1, 44100, 2, 1.2, wideSnare, kWideRoom, -16.0, kWide },
        { "hs_hat", 1, 1, 44100, 2, 0.5, wideClosedHat, kWideRoom, -25.0, kWide },
        { "hs_oh", 1, 1, 44100, 2, 2.4, wideOpenHat, kWideRoom, -17.0, kWide },
        { "hs_crash", 1, 1, 44100, 2, 4.5, wideCrash, kWideRoom, -16.0, kWide },
    };

    return stems;
}

// Spreads the layers evenly from 0.3 for the softest to 1 for the loudest, so that even the
// softest layer has some force. With four layers that gives 0.3, 0.533, 0.767 and 1.
double layerVelocity (int layer, int numLayers)
{
    // A single layer is played at full strength; without this the division below would be by zero.
    // Layers count from 1 and are not checked, so a layer of 0 would fall below 0.3.
    if (numLayers <= 1)
        return 1.0;

    return 0.3 + 0.7 * static_cast<double> (layer - 1) / static_cast<double> (numLayers - 1);
}

// Joins the parts without padding: tk_ks, layer 4, round robin 3 gives tk_ks_l4_r3_ogg.
// getNamedResource() compares names byte for byte, so a change to this pattern makes lookups by
// the old names come back empty. stem must not be null.
std::string resourceName (const char* stem, int layer, int roundRobin)
{
    return std::string (stem) + "_l" + std::to_string (layer) + "_r" + std::to_string (roundRobin) + "_ogg";
}

} // namespace gen

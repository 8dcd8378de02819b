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

//==============================================================================
// Kicks

struct KickTuning
{
    double f0, decay, glide, brightness, attackMs, drive, click, clickHz, pulse, resonance;
};

Channel kick (Take& t, const KickTuning& k)
{
    const auto v = t.velocity;
    MembraneSpec head;
    head.f0 = k.f0 * t.vary (0.006);
    head.glide = k.glide * (0.35 + 0.65 * v);
    head.glideTau = 0.016 + 0.008 * (1.0 - v);
    head.decay = k.decay;
    head.modeDecayExp = 1.3;
    head.strikeRadius = 0.18 * t.vary (0.2);
    head.brightness = k.brightness * (0.4 + 0.6 * v);
    head.numModes = 9;
    head.spread = 0.9;
    head.attackMs = k.attackMs * (1.6 - 0.6 * v);
    head.drive = k.drive * (0.3 + 0.7 * v);
    auto out = membrane (head, t);

    // The resonant front head, slightly detuned, ringing a little longer.
    MembraneSpec front = head;
    front.f0 = head.f0 * 1.035;
    front.decay = k.decay * 1.4;
    front.glide *= 0.4;
    front.numModes = 3;
    front.brightness = 0.05;
    front.drive = 0.0;
    front.level = k.resonance;
    mixInto (out, membrane (front, t), 1.0);

    ClickSpec beater;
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
    double f0, decay, modeDecayExp, spread, glide;
    bool brush;
};

Channel tom (Take& t, const TomTuning& k)
{
    const auto v = t.velocity;
    SnareSpec s;
    s.head.f0 = k.f0 * t.vary (0.005);
    s.head.glide = k.glide * (0.3 + 0.7 * v);
    s.head.glideTau = 0.05;
    s.head.decay = k.decay * t.vary (0.04);
    s.head.modeDecayExp = k.modeDecayExp;
    s.head.strikeRadius = 0.38 * t.vary (0.15);
    s.head.numModes = 12;
    s.head.spread = k.spread;
    s.head.drive = 0.4 * v;
    s.wireLevel = 0.0;
    // A shell resonance under the head.
    s.shellFreq = k.f0 * 2.71;
    s.shellLevel = 0.06;
    s.shellTau = 0.06;

    if (k.brush)
    {
        s.head.brightness = 0.1 + 0.3 * v;
        s.head.attackMs = 8.0 - 4.0 * v;
        s.sprayLevel = 0.12 + 0.22 * v;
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
Channel jazzTomHigh (Take& t) { return tom (t, { 186.0, 0.35, 0.9, 0.95, 0.08, false }); }
Channel jazzTomLow (Take& t) { return tom (t, { 128.0, 0.45, 0.9, 0.95, 0.09, false }); }
Channel jazzTomDead (Take& t) { return tom (t, { 96.0, 0.1, 1.6, 0.9, 0.12, false }); }
Channel brushTomHigh (Take& t) { return tom (t, { 166.0, 0.28, 1.1, 0.92, 0.05, true }); }
Channel brushTomMid (Take& t) { return tom (t, { 122.0, 0.34, 1.1, 0.92, 0.06, true }); }
Channel brushTomLow (Take& t) { return tom (t, { 90.0, 0.4, 1.1, 0.92, 0.07, true }); }

//==============================================================================
// Snares

struct SnareTuning
{
    double f0, decay, modeDecayExp, strike, wires, wireTau, shellHz;
};

SnareSpec stickSnare (Take& t, const SnareTuning& k)
{
    const auto v = t.velocity;
    SnareSpec s;
    s.head.f0 = k.f0 * t.vary (0.005);
    s.head.glide = 0.02 + 0.06 * v;
    s.head.glideTau = 0.02;
    s.head.decay = k.decay * t.vary (0.05);
    s.head.modeDecayExp = k.modeDecayExp;
    s.head.strikeRadius = k.strike * t.vary (0.12);
    s.head.brightness = 0.3 + 0.55 * v;
    s.head.numModes = 14;
    s.head.spread = 0.93;
    s.head.attackMs = 0.5 - 0.3 * v;
    s.head.drive = 0.5 * v;
    s.wireLevel = k.wires * (0.35 + 0.65 * v) * t.vary (0.08);
    s.wireTau = k.wireTau * (0.7 + 0.3 * v);
    s.wireLowHz = 1500.0 + 900.0 * v;
    s.wireHighHz = 4500.0 + 6500.0 * v;
    s.wireBuzz = 0.7;
    s.shellFreq = k.shellHz;
    s.shellLevel = 0.2;
    s.shellTau = 0.05;
    s.stick.level = (0.12 + 0.45 * std::pow (v, 1.5)) * t.vary (0.1);
    s.stick.freq = 3200.0 + 2800.0 * v;
    s.stick.q = 0.7;
    s.stick.tau = 0.0016;
    s.stick.pulseLevel = 0.3 * v;
    s.stick.pulseMs = 0.6;
    return s;
}

constexpr SnareTuning kDrySnare { 182.0, 0.1, 1.1, 0.22, 0.75, 0.14, 330.0 };
constexpr SnareTuning kDryEdge { 182.0, 0.16, 0.7, 0.85, 0.55, 0.13, 330.0 };
constexpr SnareTuning kJazzSnare { 226.0, 0.16, 0.85, 0.3, 0.85, 0.18, 410.0 };
constexpr SnareTuning kJazzDead { 205.0, 0.055, 1.2, 0.25, 0.55, 0.08, 390.0 };
constexpr SnareTuning kBrushSnare { 214.0, 0.1, 0.9, 0.45, 0.6, 0.1, 400.0 };

Channel drySnare (Take& t) { return snare (stickSnare (t, kDrySnare), t); }

Channel dryEdge (Take& t)
{
    auto s = stickSnare (t, kDryEdge);
    s.head.brightness = 0.5 + 0.45 * t.velocity;
    s.stick.level *= 0.8;
    return snare (s, t);
}

Channel jazzSnare (Take& t) { return snare (stickSnare (t, kJazzSnare), t); }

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

Channel jazzDeadSnare (Take& t)
{
    auto s = stickSnare (t, kJazzDead);
    s.wireBuzz = 0.85;
    s.shellTau = 0.03;
    return snare (s, t);
}

Channel drySideStick (Take& t) { return sideStick (0.92, 0.1, t); }
Channel jazzCrossStick (Take& t) { return sideStick (1.08, 0.16, t); }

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
    s.stick = {};
    s.sprayLevel = 0.35 + 0.45 * v;
    s.sprayMs = 30.0 - 12.0 * v;
    return s;
}

Channel brushTap (Take& t) { return snare (brushSnare (t), t); }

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
    double fLow, fHigh, tauLow, tauHigh, darkness;
    bool brush;
};

Channel hat (Take& t, HatKind kind, const HatTuning& k)
{
    const auto v = t.velocity;
    MetalSpec m;
    m.partials = 150;
    m.fLow = k.fLow;
    m.fHigh = k.fHigh;
    m.tauLow = k.tauLow;
    m.tauHigh = k.tauHigh;
    m.tilt = 0.55 - k.darkness - 0.9 * (1.0 - v);
    m.noiseHp = 3500.0 + 3000.0 * v;
    m.noiseLp = 9000.0 + 7000.0 * v;
    m.noiseLevel = 0.45 + 0.35 * v;

    if (k.brush)
    {
        m.attackMs = 2.5;
        m.sprayLevel = 0.3 + 0.4 * v;
        m.sprayMs = 16.0;
    }
    else
    {
        m.tipLevel = (0.25 + 0.6 * v) * t.vary (0.1);
        m.tipHp = 2500.0 + 2500.0 * v;
        m.tipTau = 0.0015;
    }

    switch (kind)
    {
        case HatKind::closed:
            m.closeTau = 0.045;
            m.noiseTau = 0.035;
            break;
        case HatKind::tight:
            m.closeTau = 0.022;
            m.noiseTau = 0.018;
            break;
        case HatKind::loose:
            m.closeTau = 0.16;
            m.noiseTau = 0.12;
            m.sizzle = 0.8;
            m.sizzleHz = 55.0;
            break;
        case HatKind::half:
            m.closeTau = 0.32;
            m.noiseTau = 0.25;
            m.sizzle = 1.1;
            m.sizzleHz = 35.0;
            break;
        case HatKind::open:
            m.closeTau = 0.8;
            m.noiseTau = 0.6;
            m.sizzle = 0.15;
            m.sizzleHz = 20.0;
            break;
        case HatKind::foot:
            m.closeTau = 0.018;
            m.noiseTau = 0.012;
            m.partialLevel = 0.5;
            m.tipLevel = 0.0;
            m.sprayLevel = 0.0;
            m.attackMs = 1.0;
            break;
    }

    auto out = metal (m, t);

    if (kind == HatKind::foot)
    {
        // The two cymbals clapping shut: a short low-mid chick and a puff of air.
        NoiseSpec chick;
        chick.level = 0.7 + 0.5 * v;
        chick.hp = 300.0;
        chick.lp = 6000.0;
        chick.bandHz = 950.0;
        chick.bandQ = 1.1;
        chick.attackMs = 0.6;
        chick.tau = 0.009;
        addNoise (out, chick, t);
    }

    return out;
}

constexpr HatTuning kDryHats { 650.0, 15500.0, 1.6, 0.6, 0.1, false };
constexpr HatTuning kJazzHats { 550.0, 14000.0, 1.9, 0.7, 0.3, false };
constexpr HatTuning kBrushHats { 600.0, 14500.0, 1.8, 0.65, 0.25, true };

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
    int partials;
    double fLow, fHigh, tauLow, tauHigh, bloomMs, noiseTau;
    bool brush;
};

MetalSpec cymbalSpec (Take& t, const CymbalTuning& k)
{
    const auto v = t.velocity;
    MetalSpec m;
    m.partials = k.partials;
    m.fLow = k.fLow;
    m.fHigh = k.fHigh;
    m.tauLow = k.tauLow * (0.8 + 0.2 * v);
    m.tauHigh = k.tauHigh * (0.7 + 0.3 * v);
    m.tilt = 0.25 - 0.9 * (1.0 - v) - (k.brush ? 0.35 : 0.0);
    m.bloomMs = k.bloomMs * (0.6 + 0.4 * v);
    m.noiseLevel = 0.35 + 0.45 * v;
    m.noiseHp = 3500.0;
    m.noiseLp = 8000.0 + 8000.0 * v;
    m.noiseTau = k.noiseTau * (0.8 + 0.2 * v);
    m.noiseAttackMs = 6.0;

    if (k.brush)
    {
        m.attackMs = 6.0;
        m.sprayLevel = 0.3 + 0.35 * v;
        m.sprayMs = 20.0;
    }
    else
    {
        // The strike: a short broad burst before the wash.
        m.tipLevel = 0.15 + 0.45 * v;
        m.tipHp = 1500.0;
        m.tipTau = 0.035;
    }

    return m;
}

constexpr CymbalTuning kCrash { 260, 300.0, 14500.0, 1.8, 0.7, 15.0, 1.3, false };
constexpr CymbalTuning kBrushCrash { 240, 280.0, 13500.0, 2.0, 0.8, 30.0, 1.4, true };
constexpr CymbalTuning kSplash { 170, 650.0, 15500.0, 1.0, 0.45, 15.0, 0.6, true };

Channel crash (Take& t) { return metal (cymbalSpec (t, kCrash), t); }
Channel brushCrash (Take& t) { return metal (cymbalSpec (t, kBrushCrash), t); }
Channel brushSplash (Take& t) { return metal (cymbalSpec (t, kSplash), t); }

Channel ride (Take& t, bool brush)
{
    const auto v = t.velocity;
    MetalSpec m;
    m.partials = 200;
    m.fLow = 340.0;
    m.fHigh = 12500.0;
    m.tauLow = 3.6;
    m.tauHigh = 1.2;
    m.tilt = -0.15 - 0.6 * (1.0 - v);
    m.partialLevel = brush ? 0.45 : 0.5;
    m.noiseLevel = 0.12 + 0.1 * v;
    m.noiseHp = 5000.0;
    m.noiseTau = 0.8;

    if (brush)
    {
        m.attackMs = 4.0;
        m.sprayLevel = 0.35 + 0.3 * v;
        m.sprayMs = 18.0;
    }
    else
    {
        m.tipLevel = (0.45 + 0.45 * v) * t.vary (0.1);
        m.tipHp = 2200.0 + 1800.0 * v;
        m.tipTau = 0.0025;
    }

    auto out = metal (m, t);

    // The ping: the stick's clear tone over the wash.
    BellSpec ping;
    ping.f0 = 462.0;
    ping.ratios = { 1.0, 2.33, 3.82, 5.1, 6.93, 8.4 };
    ping.gains = { 0.45, 0.4, 0.45, 0.3, 0.22, 0.15 };
    ping.tau = 1.9;
    ping.decayExp = 0.6;
    ping.brightness = 0.45 + 0.5 * v;
    ping.level = brush ? 0.12 : 0.3;
    addBell (out, ping, t);
    return out;
}

Channel stickRide (Take& t) { return ride (t, false); }
Channel brushRide (Take& t) { return ride (t, true); }

Channel rideBell (Take& t)
{
    const auto v = t.velocity;
    MetalSpec m;
    m.partials = 120;
    m.fLow = 500.0;
    m.fHigh = 12000.0;
    m.tauLow = 2.6;
    m.tauHigh = 0.9;
    m.tilt = -0.3 - 0.6 * (1.0 - v);
    m.partialLevel = 0.3;
    m.noiseLevel = 0.08;
    m.noiseHp = 5000.0;
    m.noiseTau = 0.5;
    m.tipLevel = 0.35 + 0.4 * v;
    m.tipHp = 3000.0;
    m.tipTau = 0.0015;
    auto out = metal (m, t);

    BellSpec bell;
    bell.f0 = 724.0;
    bell.ratios = { 1.0, 1.52, 2.09, 2.66, 3.24, 4.12, 5.37, 6.6 };
    bell.gains = { 1.0, 0.55, 0.7, 0.45, 0.4, 0.3, 0.2, 0.12 };
    bell.tau = 2.2;
    bell.decayExp = 0.75;
    bell.brightness = 0.4 + 0.6 * v;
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
    bell.ratios = { 1.0, 1.49, 2.22, 2.76, 3.63, 4.51 };
    bell.gains = { 1.0, 0.45, 0.4, 0.28, 0.2, 0.12 };
    bell.tau = 0.42;
    bell.decayExp = 1.0;
    bell.brightness = 0.35 + 0.65 * v;
    addBell (out, bell, t);

    ClickSpec stick;
    stick.level = 0.12 + 0.3 * v;
    stick.freq = 4200.0;
    stick.q = 0.8;
    stick.tau = 0.001;
    addClick (out, stick, t);
    return out;
}

Channel agogoHigh (Take& t) { return agogo (t, 1046.0); }
Channel agogoLow (Take& t) { return agogo (t, 740.0); }
Channel shakerStroke (Take& t) { return shaker (t, 1.0 + 0.4 * t.velocity, 0.2 + 0.5 * (1.0 - t.velocity)); }
Channel tambourineHit (Take& t) { return tambourine (t); }

//==============================================================================
// The electronic kit

SweepSpec kickSweep (double fStart, double fEnd, double sweepTau, double decayTau, double holdSec, double drive)
{
    SweepSpec s;
    s.fStart = fStart;
    s.fEnd = fEnd;
    s.sweepTau = sweepTau;
    s.decayTau = decayTau;
    s.holdSec = holdSec;
    s.drive = drive;
    return s;
}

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
Channel bass808 (Take& t) { return electroKick (t, kickSweep (110.0, 43.65, 0.03, 0.9, 0.08, 1.2), 0.05, 3000.0); }
Channel bass808Punch (Take& t) { return electroKick (t, kickSweep (240.0, 43.65, 0.018, 0.55, 0.04, 3.0), 0.15, 4000.0); }

struct ElectroSnareTuning
{
    double toneHz, toneDecay, toneLevel, noiseHp, noiseLp, noiseTau, noiseLevel, click;
};

Channel electroSnare (Take& t, const ElectroSnareTuning& k)
{
    auto out = sweep (kickSweep (k.toneHz * 1.35, k.toneHz, 0.01, k.toneDecay, 0.0, 0.8), t);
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

Channel machineHat (Take& t, double tau)
{
    auto squares = sixSquares (t, 0.002);
    auto band = Biquad::bandPass (t.rate, 10000.0, 0.9);
    auto hp1 = Biquad::highPass (t.rate, 7500.0, 0.707);
    auto hp2 = Biquad::highPass (t.rate, 7500.0, 0.707);
    auto noiseHp = Biquad::highPass (t.rate, 9000.0, 0.707);
    const auto mul = std::exp (-1.0 / (tau * t.rate));
    auto env = 1.0;

    for (auto& x : squares)
    {
        x = env * (3.0 * hp2.process (hp1.process (band.process (x))) + 0.15 * noiseHp.process (t.take.gauss()));
        env *= mul;
    }

    return squares;
}

Channel trapHat (Take& t) { return machineHat (t, 0.028); }
Channel trapOpenHat (Take& t) { return machineHat (t, 0.33); }

Channel trapCymbal (Take& t)
{
    auto squares = sixSquares (t, 0.002);
    auto lowBand = Biquad::bandPass (t.rate, 3440.0, 1.5);
    auto highBand = Biquad::bandPass (t.rate, 7100.0, 1.0);
    auto hp = Biquad::highPass (t.rate, 6000.0, 0.707);
    const auto lowMul = std::exp (-1.0 / (0.5 * t.rate));
    const auto highMul = std::exp (-1.0 / (1.0 * t.rate));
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
    saturate (out, 1.5);
    return out;
}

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

Channel wideHat (Take& t, double closeTau, double noiseTau)
{
    MetalSpec m;
    m.partials = 90;
    m.fLow = 6000.0;
    m.fHigh = 16500.0;
    m.tauLow = 0.6;
    m.tauHigh = 0.35;
    m.closeTau = closeTau;
    m.noiseLevel = 0.6;
    m.noiseHp = 8000.0;
    m.noiseTau = noiseTau;
    m.tipLevel = 0.3;
    m.tipHp = 6000.0;
    m.tipTau = 0.001;
    return metal (m, t);
}

Channel wideClosedHat (Take& t) { return wideHat (t, 0.035, 0.03); }
Channel wideOpenHat (Take& t) { return wideHat (t, 0.0, 0.35); }

Channel wideCrash (Take& t)
{
    MetalSpec m;
    m.partials = 220;
    m.fLow = 400.0;
    m.fHigh = 15000.0;
    m.tauLow = 2.2;
    m.tauHigh = 0.9;
    m.tilt = 0.25;
    m.bloomMs = 15.0;
    m.noiseLevel = 0.5;
    m.noiseHp = 4000.0;
    m.noiseTau = 1.2;
    m.noiseAttackMs = 5.0;
    m.tipLevel = 0.3;
    m.tipHp = 3000.0;
    return metal (m, t);
}

} // namespace

//==============================================================================
const std::vector<StemDef>& catalogue()
{
    static const std::vector<StemDef> stems = {
        // "Dry 70s"
        { "tk_ks", 4, 3, 48000, 1, 0.7, dryKick, kDryRoom, 0.0 },
        { "tk_sc", 4, 3, 48000, 1, 0.7, drySnare, kDryRoom, 0.0 },
        { "tk_se", 4, 3, 48000, 1, 0.7, dryEdge, kDryRoom, -0.5 },
        { "tk_ss", 4, 3, 48000, 1, 0.5, drySideStick, kDryRoom, -3.0 },
        { "tk_th", 4, 3, 48000, 1, 1.0, dryTomHigh, kDryRoom, -1.0 },
        { "tk_tm", 4, 3, 48000, 1, 1.1, dryTomMid, kDryRoom, -1.0 },
        { "tk_tl", 4, 3, 48000, 1, 1.3, dryTomLow, kDryRoom, -1.0 },
        { "tk_hc", 4, 3, 48000, 1, 0.45, dryHatClosed, kDryRoom, -6.0 },
        { "tk_ht", 4, 3, 48000, 1, 0.3, dryHatTight, kDryRoom, -6.0 },
        { "tk_hl", 4, 3, 48000, 1, 0.9, dryHatLoose, kDryRoom, -6.5 },
        { "tk_hh", 4, 3, 48000, 1, 1.4, dryHatHalf, kDryRoom, -7.0 },
        { "tk_ho", 4, 3, 48000, 1, 2.4, dryHatOpen, kDryRoom, -7.5 },
        { "tk_hf", 3, 3, 48000, 1, 0.4, dryHatFoot, kDryRoom, -6.0 },

        // Cymbals shared by "Dry 70s" and "Jazz"
        { "pb_crash", 3, 3, 44100, 1, 4.0, crash, kClubRoom, -9.0 },
        { "pb_ride", 3, 3, 44100, 1, 3.5, stickRide, kClubRoom, -9.0 },
        { "pb_bell", 3, 3, 44100, 1, 3.0, rideBell, kClubRoom, -6.0 },

        // "Jazz"
        { "pb_kick", 4, 3, 44100, 1, 1.0, jazzKick, kClubRoom, 0.0 },
        { "pb_sno", 4, 3, 44100, 1, 0.8, jazzSnare, kClubRoom, 0.0 },
        { "pb_snm", 4, 3, 44100, 1, 0.6, jazzDeadSnare, kClubRoom, -0.5 },
        { "pb_rim", 4, 3, 44100, 1, 0.8, jazzRimshot, kClubRoom, 0.0 },
        { "pb_xst", 4, 3, 44100, 1, 0.5, jazzCrossStick, kClubRoom, -3.0 },
        { "pb_htom", 4, 3, 44100, 1, 1.5, jazzTomHigh, kClubRoom, -1.0 },
        { "pb_ltom", 4, 3, 44100, 1, 1.8, jazzTomLow, kClubRoom, -1.0 },
        { "pb_ltm", 4, 3, 44100, 1, 0.6, jazzTomDead, kClubRoom, -1.0 },
        { "pb_hc", 4, 3, 44100, 1, 0.5, jazzHatClosed, kClubRoom, -6.0 },
        { "pb_h34", 4, 3, 44100, 1, 1.0, jazzHatLoose, kClubRoom, -6.5 },
        { "pb_hh", 4, 3, 44100, 1, 1.5, jazzHatHalf, kClubRoom, -7.0 },
        { "pb_ho", 4, 3, 44100, 1, 2.6, jazzHatOpen, kClubRoom, -7.5 },
        { "pb_hp", 3, 3, 44100, 1, 0.45, jazzHatFoot, kClubRoom, -6.0 },

        // Hand percussion of the drum machine
        { "pb_shaker", 2, 3, 44100, 1, 0.4, shakerStroke, kClubRoom, -8.0 },
        { "pb_tamb", 1, 3, 44100, 1, 0.8, tambourineHit, kClubRoom, -6.0 },
        { "pb_agogoh", 3, 3, 44100, 1, 0.9, agogoHigh, kClubRoom, -5.0 },
        { "pb_agogol", 2, 3, 44100, 1, 0.9, agogoLow, kClubRoom, -5.0 },

        // "Hard Trap"
        { "ht_kick", 1, 1, 44100, 1, 0.7, trapKick, kNoRoom, -1.0 },
        { "ht_kickt", 1, 1, 44100, 1, 0.5, trapKickTight, kNoRoom, 0.0 },
        { "ht_808", 1, 1, 44100, 1, 2.6, bass808, kNoRoom, -3.0 },
        { "ht_808p", 1, 1, 44100, 1, 2.0, bass808Punch, kNoRoom, -3.0 },
        { "ht_snare", 1, 1, 44100, 1, 0.6, trapSnare, kNoRoom, -1.0 },
        { "ht_snv", 1, 1, 44100, 1, 0.7, trapSnareSoft, kNoRoom, -1.5 },
        { "ht_snt", 1, 1, 44100, 1, 0.35, trapSnareTight, kNoRoom, -1.0 },
        { "ht_clap", 1, 1, 44100, 1, 0.7, trapClap, kClapRoom, -2.0 },
        { "ht_hat", 1, 1, 44100, 1, 0.25, trapHat, kNoRoom, -4.0 },
        { "ht_oh", 1, 1, 44100, 1, 1.3, trapOpenHat, kNoRoom, -7.0 },
        { "ht_cym", 1, 1, 44100, 1, 2.8, trapCymbal, kNoRoom, -8.0 },
        { "ht_cow", 1, 1, 22050, 1, 0.6, trapCowbell, kNoRoom, -7.0 },
        { "ht_rim", 1, 1, 44100, 1, 0.25, trapRim, kNoRoom, -4.0 },
        { "ht_tomh", 1, 1, 44100, 1, 0.9, trapTomHigh, kNoRoom, -5.0 },
        { "ht_toml", 1, 1, 22050, 1, 1.1, trapTomLow, kNoRoom, -5.0 },
        { "ht_mar", 1, 1, 44100, 1, 0.18, maraca, kNoRoom, -6.0 },

        // "Brushes"
        { "sw_kick", 4, 3, 48000, 1, 0.8, brushKick, kSoftRoom, 0.0 },
        { "sw_tap", 4, 3, 48000, 1, 0.6, brushTap, kSoftRoom, 0.0 },
        { "sw_dig", 4, 3, 48000, 1, 0.7, brushDig, kSoftRoom, 0.0 },
        { "sw_edge", 4, 3, 48000, 1, 0.7, brushEdge, kSoftRoom, -0.5 },
        { "sw_swirl", 3, 3, 48000, 1, 1.6, swirl, kSoftRoom, 0.0 },
        { "sw_th", 4, 3, 48000, 1, 1.2, brushTomHigh, kSoftRoom, -1.0 },
        { "sw_tm", 4, 3, 48000, 1, 1.4, brushTomMid, kSoftRoom, -1.0 },
        { "sw_tl", 4, 3, 48000, 1, 1.6, brushTomLow, kSoftRoom, -1.0 },
        { "sw_hc", 4, 3, 48000, 1, 0.5, brushHatClosed, kSoftRoom, -6.0 },
        { "sw_ht", 4, 3, 48000, 1, 0.35, brushHatTight, kSoftRoom, -6.0 },
        { "sw_hh", 3, 3, 48000, 1, 1.4, brushHatHalf, kSoftRoom, -7.0 },
        { "sw_ho", 3, 3, 48000, 1, 2.4, brushHatOpen, kSoftRoom, -7.5 },
        { "sw_hf", 3, 3, 48000, 1, 0.45, brushHatFoot, kSoftRoom, -6.0 },
        { "sw_crash", 3, 3, 48000, 1, 4.0, brushCrash, kSoftRoom, -9.0 },
        { "sw_ride", 3, 3, 48000, 1, 3.5, brushRide, kSoftRoom, -9.0 },
        { "sw_splash", 3, 3, 48000, 1, 2.2, brushSplash, kSoftRoom, -7.0 },

        // The stereo set of the drum machine
        { "hs_snare", 1, 1, 44100, 2, 0.9, wideSnare, kWideRoom, -2.0 },
        { "hs_hat", 1, 1, 44100, 2, 0.4, wideClosedHat, kWideRoom, -7.0 },
        { "hs_oh", 1, 1, 44100, 2, 1.3, wideOpenHat, kWideRoom, -8.0 },
        { "hs_crash", 1, 1, 44100, 2, 3.5, wideCrash, kWideRoom, -8.0 },
    };

    return stems;
}

double layerVelocity (int layer, int numLayers)
{
    if (numLayers <= 1)
        return 1.0;

    return 0.3 + 0.7 * static_cast<double> (layer - 1) / static_cast<double> (numLayers - 1);
}

std::string resourceName (const char* stem, int layer, int roundRobin)
{
    return std::string (stem) + "_l" + std::to_string (layer) + "_r" + std::to_string (roundRobin) + "_ogg";
}

} // namespace gen

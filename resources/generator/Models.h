#pragma once

#include "Dsp.h"

#include <array>
#include <vector>

namespace gen
{

using Channel = std::vector<double>;

//==============================================================================
/** What one recording is made of: its rate and length, the stroke strength of its velocity
    layer and two random streams. `identity` is seeded per stem (the drum's own build, such as
    a cymbal's partials or a head's mode tuning); `take` is seeded per file (noise, small
    variations of tuning, decay and stroke between round robins). */
struct Take
{
    double rate = 48000.0;
    int frames = 0;
    double velocity = 1.0;
    Random identity { 1 };
    Random take { 1 };

    int roundRobin = 0; // this take, 0 .. roundRobins - 1
    int roundRobins = 1;

    /** 1 +- amount, different for every take. */
    double vary (double amount) { return 1.0 + amount * take.bipolar(); }

    /** 1 - amount for the first take up to 1 + amount for the last, with a little jitter: what
        must differ between strokes (a stick's spot, a beater's force) differs for sure. */
    double spread (double amount)
    {
        const auto middle = 0.5 * (roundRobins - 1);
        const auto place = roundRobins > 1 ? (roundRobin - middle) / middle : 0.0;
        return 1.0 + amount * (place + 0.25 * take.bipolar());
    }

    Channel silence() const { return Channel (static_cast<std::size_t> (frames), 0.0); }
};

//==============================================================================
/** A struck circular membrane: its modes with a tension glide and damping. */
struct MembraneSpec
{
    double f0 = 100.0;
    double glide = 0.0; // relative pitch rise at the strike
    double glideTau = 0.02; // seconds
    double decay = 0.3; // fundamental decay time constant, seconds
    double modeDecayExp = 1.0; // higher modes decay as decay / ratio^exp
    double strikeRadius = 0.3; // 0 centre .. 1 edge
    double brightness = 0.5; // 0 only the low modes .. 1 flat
    int numModes = 10;
    double spread = 1.0; // scales the mode ratios above the fundamental (air loading < 1)
    double attackMs = 0.5; // contact time of the beater or stick
    double drive = 0.0; // tanh saturation
    double level = 1.0;
};

Channel membrane (const MembraneSpec& spec, Take& t);

/** A short impact: band-passed noise burst plus a smooth contact pulse. */
struct ClickSpec
{
    double level = 0.0;
    double freq = 3000.0;
    double q = 0.8;
    double tau = 0.003;
    double pulseLevel = 0.0;
    double pulseMs = 1.0;
};

void addClick (Channel& out, const ClickSpec& spec, Take& t);

/** A drum head with snare wires under it. */
struct SnareSpec
{
    MembraneSpec head;
    ClickSpec stick;
    double wireLevel = 0.5;
    double wireTau = 0.15;
    double wireLowHz = 1800.0;
    double wireHighHz = 9000.0;
    double wireBuzz = 0.6; // share of the wire noise that follows the head's motion
    double shellFreq = 0.0;
    double shellLevel = 0.0;
    double shellTau = 0.05;
    double rimLevel = 0.0; // rim crack of a rimshot
    double sprayLevel = 0.0; // brush bristles on the head
    double sprayMs = 25.0;
    double dragLevel = 0.0; // brush pressed and dragged
    double dragMs = 80.0;
};

Channel snare (const SnareSpec& spec, Take& t);

/** A stick across the rim with the hand resting on the head. */
Channel sideStick (double pitch, double wires, Take& t);

//==============================================================================
/** A struck plate (hats, cymbals): a dense, noise-like spectrum of filtered noise in third
    octave bands with an even density of modes per Hz over it. Every band decays at its own
    rate (high bands faster), high bands open later than low ones (the bloom), and the strike
    itself can open low. */
struct PlateSpec
{
    double fLow = 300.0;
    double fHigh = 16000.0;
    double tiltDb = 0.0; // band level change per octave, 0 dB at 1 kHz
    double tauAt1k = 1.0; // decay time constant of the 1 kHz band, seconds
    double decayExp = 0.5; // tau ~ (f / 1 kHz)^-decayExp
    double tauMax = 3.0;
    double closeTau = 0.0; // extra damping of every band (closed hats), 0 = none
    double bloomMs = 0.0; // rise time of the 1 kHz band; others by (f / 1 kHz)^bloomExp
    double bloomExp = 1.0;
    int partials = 60; // modes spread evenly in Hz over fLow .. fHigh
    double partialShare = 0.25; // their energy against the noise bands' in the same region
    double attackMs = 0.0; // onset of the whole plate (brush strokes)
    double strikeLevel = 0.0; // the low opening of a strike: a broad band at strikeHz
    double strikeHz = 500.0;
    double strikeTau = 0.04;
    double sizzle = 0.0; // amplitude rattle depth (loose and half-open hats)
    double sizzleHz = 40.0;
    double tipLevel = 0.0; // stick tip transient
    double tipHp = 3000.0;
    double tipTau = 0.002;
    double chickLevel = 0.0; // two hat cymbals clapping shut: a short low-mid burst
    double chickHz = 500.0;
    double chickTau = 0.006;
    double sprayLevel = 0.0; // brush bristles
    double sprayMs = 20.0;
};

Channel plate (const PlateSpec& spec, Take& t);

/** Adds strongly tuned modes (a bell, a ride's ping) with a common decay law. */
struct BellSpec
{
    double f0 = 800.0;
    std::vector<double> ratios;
    std::vector<double> gains;
    double tau = 1.0;
    double decayExp = 0.7; // higher modes decay as tau / ratio^exp
    double brightness = 1.0; // amplitude tilt: gain * ratio^-(1 - brightness) * 2
    double level = 1.0;
};

void addBell (Channel& out, const BellSpec& spec, Take& t);

//==============================================================================
/** Sum of the six classic square oscillators of the analogue drum machine's metal sounds. */
Channel sixSquares (Take& t, double detune);

/** A sine with a falling pitch sweep: electronic kicks, 808 bass, electronic toms. */
struct SweepSpec
{
    double fStart = 200.0;
    double fEnd = 50.0;
    double sweepTau = 0.03;
    double decayTau = 0.3;
    double holdSec = 0.0;
    double drive = 0.0;
    double level = 1.0;
};

Channel sweep (const SweepSpec& spec, Take& t);

/** Filtered noise with an attack and exponential decay. */
struct NoiseSpec
{
    double level = 1.0;
    double hp = 200.0;
    double lp = 12000.0;
    double attackMs = 0.3;
    double tau = 0.1;
    double bandHz = 0.0; // optional band-pass centre
    double bandQ = 1.0;
};

void addNoise (Channel& out, const NoiseSpec& spec, Take& t);

/** Hand-clap: a few short noise bursts and a longer last one. */
Channel clap (Take& t, int bursts, double spacingMs, double tailTau, double bandHz);

/** Brush swirl: band-passed noise that swells and circles. */
Channel swirl (Take& t);

/** Shaker and maraca: bead noise. */
Channel shaker (Take& t, double lengthScale, double darkness);

/** Tambourine: jingles and a little of the head. */
Channel tambourine (Take& t);

//==============================================================================
/** A small room added to a dry signal (a feedback delay network). */
struct RoomSpec
{
    double mix = 0.1;
    double size = 1.0;
    double rt60 = 0.4;
    double dampHz = 6000.0;
};

/** Returns one or two channels: the dry signal plus the room, decorrelated between sides. */
std::vector<Channel> withRoom (const Channel& dry, const RoomSpec& room, int channels, double rate);

void saturate (Channel& x, double drive);
void scale (Channel& x, double gain);
void mixInto (Channel& dest, const Channel& src, double gain);

} // namespace gen

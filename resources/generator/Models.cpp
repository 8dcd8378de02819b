/*
 * Synthesises drum, cymbal and hand percussion strokes as buffers of samples. Most models start
 * from silence of the take's length and add layers to it: decaying sine modes, filtered noise
 * bursts, short clicks and scattered grains. The snare builds on the membrane, and the plate,
 * snare and side stick share the click, noise and bristle helpers, which add to a buffer or return
 * one to be mixed in. Random values come from two sources, t.identity and t.take, which are read
 * in sequence, so adding, removing or moving a draw changes the values that later code receives.
 * withRoom then turns a dry buffer into one or more channels with reverberation.
 */
#include "Models.h"

namespace gen
{

namespace
{

// One row of the mode table below, where membrane takes rows from the top, so the order decides
// which modes a small numModes keeps.
struct MembraneMode
{
    double ratio;
    int circles; // nodal diameters: 0 modes are excited by a centre strike
};

// Ideal membrane mode ratios (Bessel zeros relative to the fundamental).
constexpr MembraneMode kMembraneModes[] = {
    { 1.000, 0 },
    { 1.594, 1 },
    { 2.136, 2 },
    { 2.296, 0 },
    { 2.653, 3 },
    { 2.918, 1 },
    { 3.156, 4 },
    { 3.501, 2 },
    { 3.600, 0 },
    { 3.652, 5 },
    { 4.060, 3 },
    { 4.154, 6 },
    { 4.601, 1 },
    { 4.832, 4 },
};

// Oscillator frequencies in Hz for sixSquares. They are not multiples of one another, so the mix
// has no single clear pitch.
constexpr double kSixSquares[] = { 205.3, 304.4, 369.6, 522.7, 540.0, 800.0 };

// Converts seconds to samples and limits the result to 0 up to t.frames, which lets the loops
// index their buffers without a check. At 48000 Hz, 0.5 s is 24000 frames, but only 12000 in a
// take of that length.
std::size_t frameCount (const Take& t, double seconds)
{
    return static_cast<std::size_t> (std::clamp (seconds * t.rate, 0.0, static_cast<double> (t.frames)));
}

/** Two-pole resonator driven by its input, unity peak-ish gain at resonance. */
struct Resonator
{
    double c1 = 0.0, c2 = 0.0, y1 = 0.0, y2 = 0.0;

    // The pole radius r makes the ringing fall to 1/e after tau seconds. For 5 ms at 48000 Hz, r
    // is exp(-1/240), about 0.996. Both tau and rate must be above zero, or r does not stay below
    // 1.
    Resonator (double rate, double freq, double tau)
    {
        const auto r = std::exp (-1.0 / (tau * rate));
        c1 = 2.0 * r * std::cos (kTwoPi * freq / rate);
        c2 = -r * r;
    }

    double process (double x)
    {
        const auto y = x + c1 * y1 + c2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/** An attack that rises as 1 - e^(-t / attack) times an exponential decay. */
double envelopeAt (double t, double attack, double tau)
{
    // An attack of zero means full level at once and also avoids the division. With an attack of 1
    // ms and a tau of 50 ms, the value at 1 ms is 0.632 * 0.980, about 0.62. tau must be above
    // zero.
    const auto rise = attack > 0.0 ? 1.0 - std::exp (-t / attack) : 1.0;
    return rise * std::exp (-t / tau);
}

/** Brush bristles hitting a surface: many tiny clicks spread over spreadMs, denser early. */
Channel bristles (Take& t, double spreadMs, double level, double hp, double lp)
{
    auto x = t.silence();

    if (level <= 0.0)
        return x;

    // Gives 60 clicks at velocity 0 and 200 at velocity 1.
    const auto count = static_cast<int> (60.0 + 140.0 * t.velocity);
    // spreadMs must be above zero whenever level is, because the fade and the scrape divide by
    // this value.
    const auto spread = spreadMs * 0.001 * t.vary (0.1);

    // The first bristles land together, as the brush meets the surface; the rest follow.
    for (int i = 0; i < 4; ++i)
        x[std::min (x.size() - 1, static_cast<std::size_t> (0.00025 * i * t.rate))] += i % 2 == 0 ? 1.0 : -1.0;

    for (int i = 0; i < count; ++i)
    {
        // The power pulls clicks towards the start: a draw of 0.5 becomes 0.31, so about half of
        // them fall in the first third of the spread.
        const auto when = spread * std::pow (t.take.uniform(), 1.7);
        const auto index = static_cast<std::size_t> (when * t.rate);

        // In a short take the late clicks are dropped rather than piled onto the last sample.
        if (index >= x.size())
            continue;

        // Clicks weaken in a straight line, from full strength at the start to 0.3 at the end of
        // the spread.
        const auto fade = 1.0 - 0.7 * when / spread;
        x[index] += t.take.bipolar() * fade;
    }

    // A soft continuous scrape under the clicks.
    auto hpf1 = Biquad::highPass (t.rate, hp, 0.707);
    auto hpf2 = Biquad::highPass (t.rate, hp, 0.707);
    auto lpf = Biquad::lowPass (t.rate, lp, 0.707);
    // The scrape lasts 60 percent longer than the clicks, and its half sine begins and ends at
    // zero, so it brings no step of its own.
    const auto scrapeEnd = spread * 1.6;

    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const auto time = static_cast<double> (i) / t.rate;
        auto value = x[i];

        if (time < scrapeEnd)
            value += 0.08 * t.take.bipolar() * std::sin (kPi * time / scrapeEnd);

        // Clicks and scrape pass through the same filters, which turns the single-sample impulses
        // into short band-limited ticks. Two high passes in series cut the lows more steeply than
        // one.
        x[i] = level * lpf.process (hpf2.process (hpf1.process (value)));
    }

    return x;
}

} // namespace

//==============================================================================
Channel membrane (const MembraneSpec& s, Take& t)
{
    auto out = t.silence();
    // At least one mode sounds and at most the 14 of the table, whatever the spec asks for.
    const auto numModes = std::min<std::size_t> (static_cast<std::size_t> (std::max (s.numModes, 1)),
                                                 std::size (kMembraneModes));
    // Exponent by which modes weaken as their ratio rises. A mode at ratio 2 is scaled by 0.16 at
    // brightness 0 and by 0.81 at brightness 1.
    const auto tilt = lerp (2.6, 0.3, std::clamp (s.brightness, 0.0, 1.0));

    for (std::size_t k = 0; k < numModes; ++k)
    {
        const auto& mode = kMembraneModes[k];
        // Stretches or squeezes the distance from the fundamental, which itself stays at 1. A
        // spread of 0.5 turns 1.594 into 1.297.
        auto ratio = 1.0 + (mode.ratio - 1.0) * s.spread;

        // The fundamental is left out of the random detuning so that the drum stays tuned to f0.
        if (k > 0)
            ratio *= 1.0 + 0.015 * t.identity.bipolar();

        // Strike position, from near the centre to the edge. Modes without nodal diameters are
        // strongest at the centre and lose up to 45 percent at the edge, the fundamental half of
        // that. The others grow outwards: with one diameter the weight goes from about 0.09 at
        // 0.02 to 0.95 at 1.
        const auto radius = std::clamp (s.strikeRadius, 0.02, 1.0);
        auto weight = mode.circles == 0 ? 1.0 - 0.45 * radius * (k > 0 ? 1.0 : 0.5)
                                        : 0.95 * std::pow (radius, 0.6 * mode.circles);
        weight *= std::pow (ratio, -tilt) * (0.8 + 0.4 * t.take.uniform());

        // With a positive modeDecayExp the higher modes die sooner, and a value of 0 gives them
        // all the same base decay.
        const auto tau = s.decay / std::pow (ratio, s.modeDecayExp) * t.vary (0.04);
        const auto decayMul = std::exp (-1.0 / (tau * t.rate));
        // The lower limit keeps a glideTau of zero from dividing by zero. The glide is then gone
        // within a fraction of a millisecond.
        const auto glideMul = std::exp (-1.0 / (std::max (s.glideTau, 1.0e-4) * t.rate));
        // After 16 time constants a mode has fallen by about 139 dB, so ending its loop there
        // leaves no audible step.
        const auto frames = frameCount (t, tau * 16.0);
        const auto baseIncrement = kTwoPi * s.f0 * ratio / t.rate;
        auto env = weight;
        auto glide = s.glide;
        auto phase = 0.0;

        for (std::size_t i = 0; i < frames; ++i)
        {
            // Adding to the phase lets the pitch move without jumps in the wave. A glide of 0.5
            // starts at one and a half times the mode's frequency and settles on it.
            phase += baseIncrement * (1.0 + glide);
            out[i] += env * std::sin (phase);
            env *= decayMul;
            glide *= glideMul;
        }
    }

    // A raised cosine fades in the summed modes from zero. With no attack frames the loop does not
    // run, so the division by attackFrames is not reached.
    const auto attackFrames = frameCount (t, s.attackMs * 0.001);

    for (std::size_t i = 0; i < attackFrames; ++i)
        out[i] *= 0.5 - 0.5 * std::cos (kPi * static_cast<double> (i) / static_cast<double> (attackFrames));

    // saturate keeps the peak where it was, so drive changes the shape of the wave and level alone
    // scales its height.
    saturate (out, s.drive);
    scale (out, s.level);
    return out;
}

// Adds two independent parts to what is already in out: a decaying noise burst through two band
// passes, and a single half-sine pulse. Each is skipped when its level is zero or less. If the
// burst is used, its tau must be above zero.
void addClick (Channel& out, const ClickSpec& s, Take& t)
{
    if (s.level > 0.0)
    {
        auto band = Biquad::bandPass (t.rate, s.freq, s.q);
        auto band2 = Biquad::bandPass (t.rate, s.freq, s.q);
        const auto frames = frameCount (t, s.tau * 14.0);
        const auto mul = std::exp (-1.0 / (s.tau * t.rate));
        auto env = s.level * 3.0;

        for (std::size_t i = 0; i < frames; ++i)
        {
            out[i] += env * band2.process (band.process (t.take.gauss()));
            env *= mul;
        }
    }

    if (s.pulseLevel > 0.0)
    {
        // One frame would hold only sin(0) and be silent, so at least two are used, giving 0 and
        // then full level. As this can exceed a tiny buffer, the loop also checks out.size().
        const auto frames = std::max<std::size_t> (2, frameCount (t, s.pulseMs * 0.001));

        for (std::size_t i = 0; i < frames && i < out.size(); ++i)
            out[i] += s.pulseLevel * std::sin (kPi * static_cast<double> (i) / static_cast<double> (frames));
    }
}

// Starts from the struck head and lays wires, shell, rim, stick, brush spray and drag over it,
// each under its own level. The head's movement has to be measured before the other layers are
// added.
Channel snare (const SnareSpec& s, Take& t)
{
    auto out = membrane (s.head, t);
    // This is a reference to out, not a copy. The loop that fills follow must therefore finish
    // before the wires are written, or they would drive their own level.
    const auto& head = out;

    // Snare wires: band-passed noise whose level follows the bottom head's motion.
    Channel follow (head.size(), 0.0);
    auto follower = OnePole::withCutoff (t.rate, 260.0);
    // The tiny start value avoids dividing zero by zero when the head is silent.
    auto followPeak = 1.0e-9;

    for (std::size_t i = 0; i < head.size(); ++i)
    {
        follow[i] = follower.lowPass (std::abs (head[i]));
        followPeak = std::max (followPeak, follow[i]);
    }

    if (s.wireLevel > 0.0)
    {
        auto hp1 = Biquad::highPass (t.rate, s.wireLowHz, 0.707);
        auto hp2 = Biquad::highPass (t.rate, s.wireLowHz, 0.707);
        auto lp1 = Biquad::lowPass (t.rate, s.wireHighHz, 0.707);
        auto presence = Biquad::peak (t.rate, 5200.0, 1.0, 3.0);
        const auto tau = s.wireTau * t.vary (0.06);
        const auto frames = frameCount (t, tau * 14.0);

        for (std::size_t i = 0; i < frames; ++i)
        {
            const auto time = static_cast<double> (i) / t.rate;
            // wireBuzz blends from a steady level to one that follows the head. At 0 the factor
            // stays 1, and at 0.5 it is 0.5 + 0.5 * 1.4 = 1.2 at the head's loudest moment.
            const auto rattle = (1.0 - s.wireBuzz) + s.wireBuzz * std::min (1.6, 1.4 * follow[i] / followPeak);
            const auto noise = presence.process (lp1.process (hp2.process (hp1.process (t.take.gauss()))));
            out[i] += s.wireLevel * 0.5 * noise * envelopeAt (time, 0.0012, tau) * rattle;
        }
    }

    if (s.shellLevel > 0.0)
    {
        DampedMode shell (t.rate, s.shellFreq, s.shellTau, s.shellLevel, 0.0);
        const auto frames = frameCount (t, s.shellTau * 14.0);

        for (std::size_t i = 0; i < frames; ++i)
            out[i] += shell.next();
    }

    if (s.rimLevel > 0.0)
    {
        // Rim crack: a few bright metallic modes and a sharp noise crack.
        constexpr double rimModes[] = { 880.0, 1347.0, 1925.0, 2780.0, 3655.0, 5110.0 };

        for (auto f : rimModes)
        {
            // Higher rim modes ring for less time: the decay is about 69 ms at 880 Hz and 22 ms at
            // 5110 Hz. Random start phases keep the modes from lining up the same way in each
            // stroke.
            DampedMode m (t.rate, f * t.vary (0.01), 0.05 * 1000.0 / f + 0.012, s.rimLevel * 0.25,
                          t.take.uniform() * kTwoPi);
            const auto frames = frameCount (t, 0.25);

            for (std::size_t i = 0; i < frames; ++i)
                out[i] += m.next();
        }

        ClickSpec crack;
        crack.level = s.rimLevel * 0.6;
        crack.freq = 2600.0;
        crack.q = 0.6;
        crack.tau = 0.004;
        addClick (out, crack, t);
    }

    addClick (out, s.stick, t);

    if (s.sprayLevel > 0.0)
        mixInto (out, bristles (t, s.sprayMs, s.sprayLevel, 1800.0, 11000.0), 1.0);

    if (s.dragLevel > 0.0)
    {
        auto hp = Biquad::highPass (t.rate, 1400.0, 0.707);
        auto lp = Biquad::lowPass (t.rate, 6500.0, 0.707);
        const auto dragSeconds = s.dragMs * 0.001 * t.vary (0.1);
        // Leaves room for the fall after the drag, which is down to exp(-5), under 1 percent, at
        // 2.5 times its length.
        const auto frames = frameCount (t, dragSeconds * 2.5);

        for (std::size_t i = 0; i < frames; ++i)
        {
            const auto time = static_cast<double> (i) / t.rate;
            // A quarter sine rises to 1 at dragSeconds and the exponential starts there at 1, so
            // the two halves join without a step.
            const auto shape = time < dragSeconds ? std::sin (0.5 * kPi * time / dragSeconds)
                                                  : std::exp (-(time - dragSeconds) / (dragSeconds * 0.3));
            out[i] += s.dragLevel * shape * lp.process (hp.process (t.take.gauss())) * 0.4;
        }
    }

    return out;
}

// Sums wood modes, head and shell modes, a noise crack and wire noise. pitch scales the
// frequencies of the modes but not the noise filters. With wires at 0 the wire noise is left out,
// because addNoise returns at level zero.
Channel sideStick (double pitch, double wires, Take& t)
{
    auto out = t.silence();
    const auto v = t.velocity;

    struct WoodMode
    {
        double freq, tau, gain;
    };

    constexpr WoodMode woodModes[] = { { 415.0, 0.045, 0.9 }, { 790.0, 0.032, 1.0 }, { 1240.0, 0.024, 0.8 }, { 1870.0, 0.018, 0.6 }, { 2610.0, 0.012, 0.45 }, { 3480.0, 0.008, 0.3 }, { 4620.0, 0.005, 0.2 } };

    for (const auto& m : woodModes)
    {
        // Only modes above 1500 Hz depend on velocity here, from 0.6 for the softest stroke to 1.5
        // for the hardest, so hard strokes sound brighter and not just louder.
        const auto upper = m.freq > 1500.0 ? 0.6 + 0.9 * v : 1.0;
        DampedMode mode (t.rate, m.freq * pitch * t.vary (0.008), m.tau * t.vary (0.05), m.gain * upper * t.vary (0.35), 0.0);
        const auto frames = frameCount (t, m.tau * 14.0);

        for (std::size_t i = 0; i < frames; ++i)
            out[i] += mode.next();
    }

    // The head under the hand, the shell and a little of the wires.
    DampedMode body (t.rate, 196.0 * pitch, 0.06, 0.35, 0.0);
    DampedMode shell (t.rate, 342.0 * pitch, 0.04, 0.25, 0.0);

    // Both modes advance once per frame in this one loop, and 0.8 s is more than 13 time constants
    // of the slower one.
    for (std::size_t i = 0; i < frameCount (t, 0.8); ++i)
        out[i] += body.next() + shell.next();

    ClickSpec crack;
    crack.level = 0.4 + 0.5 * v;
    crack.freq = 2500.0 + 1500.0 * v;
    crack.q = 0.7;
    crack.tau = 0.0025;
    addClick (out, crack, t);

    NoiseSpec wire;
    wire.level = wires * (0.3 + 0.7 * v);
    wire.hp = 2200.0;
    wire.lp = 8000.0;
    wire.tau = 0.05;
    wire.attackMs = 1.0;
    addNoise (out, wire, t);
    return out;
}

//==============================================================================
Channel plate (const PlateSpec& s, Take& t)
{
    // Builds the ringing body from noise bands and sine partials, then adds the strike. The attack
    // fade and the sizzle act on what is in the buffer by then, while tip, chick and spray come
    // later and stay untouched by both. Moving a layer across those steps changes its onset.
    auto out = t.silence();
    const auto frames = out.size();
    // The noise is drawn once and filtered by each band, so the bands are slices of the same
    // signal.
    Channel white (frames);

    for (auto& x : white)
        x = t.take.gauss();

    // Decay time at a frequency, which shrinks as f rises if decayExp is positive and is capped at
    // tauMax in the lows. Closing adds its own rate of loss, so the result is shorter than either:
    // 1 s with a closeTau of 0.05 s gives 1 / (1 + 20), about 0.048 s.
    const auto tauAt = [&s] (double f) {
        auto tau = std::min (s.tauMax, s.tauAt1k * std::pow (f / 1000.0, -s.decayExp));

        if (s.closeTau > 0.0)
            tau = 1.0 / (1.0 / tau + 1.0 / s.closeTau);

        return tau;
    };

    // Rise time in seconds, equal to bloomMs at 1 kHz. A positive bloomExp makes the highs swell
    // more slowly than the lows.
    const auto bloomAt = [&s] (double f) { return s.bloomMs * 0.001 * std::pow (f / 1000.0, s.bloomExp); };
    const auto closeVary = t.vary (0.05);

    // Third-octave noise bands, each with its own level, rise and decay.
    const auto numBands = static_cast<int> (std::ceil (3.0 * std::log2 (s.fHigh / s.fLow))) + 1;
    // Kept for the partials further down, which take their level from the band they fall in.
    std::vector<double> bandGains;

    // Centres lie a third of an octave apart from fLow upwards. A range of 250 to 16000 Hz is six
    // octaves, which gives 18 steps and 19 bands.
    for (int b = 0; b < numBands; ++b)
    {
        const auto fc = s.fLow * std::pow (2.0, b / 3.0);
        // tiltDb is the slope per octave around 1 kHz: at -3 dB, a band centred on 4000 Hz gets -6
        // dB. The random factors then make the response uneven.
        const auto gain = dbToGain (s.tiltDb * std::log2 (fc / 1000.0)) * (1.0 + 0.3 * t.identity.bipolar()) * t.vary (0.12);
        bandGains.push_back (gain);
        auto bp1 = Biquad::bandPass (t.rate, fc, 2.9);
        auto bp2 = Biquad::bandPass (t.rate, fc, 2.9);
        const auto tau = tauAt (fc) * closeVary * t.vary (0.05);
        const auto decayMul = std::exp (-1.0 / (tau * t.rate));
        const auto bloom = bloomAt (fc);
        // With no bloom the multiplier is 0, so the band is at full level from its second sample.
        const auto riseMul = bloom > 0.0 ? std::exp (-1.0 / (bloom * t.rate)) : 0.0;
        const auto end = std::min (frames, static_cast<std::size_t> ((tau * 12.0 + bloom * 3.0) * t.rate));
        auto decay = gain * 1.6;
        auto pending = 1.0;

        for (std::size_t i = 0; i < end; ++i)
        {
            out[i] += decay * (1.0 - pending) * bp2.process (bp1.process (white[i]));
            decay *= decayMul;
            // pending is the part of the rise still to come. Setting it to zero once it is tiny
            // stops it from shrinking into denormal numbers, which can be slow to compute.
            pending = pending > 1.0e-9 ? pending * riseMul : 0.0;
        }
    }

    // Modes over the bands, as many per Hz everywhere, at the level of the band they sit in.
    if (s.partials > 0 && s.partialShare > 0.0)
    {
        const auto density = static_cast<double> (s.partials) / (s.fHigh - s.fLow);
        // Noise power per Hz of a band of gain 1 (the cascade passes about 0.4 fc / Q of it).
        const auto noisePerHz = 1.6 * 1.6 / (t.rate * 0.5);

        for (int p = 0; p < s.partials; ++p)
        {
            const auto f = lerp (s.fLow, s.fHigh, t.identity.uniform());
            // Finds the nearest band: a partial one octave above fLow gives 3 * 1 = band 3. The
            // clamp keeps rounding at the top from passing the last entry.
            const auto band = std::clamp (static_cast<int> (std::lround (3.0 * std::log2 (f / s.fLow))), 0, numBands - 1);
            const auto g = bandGains[static_cast<std::size_t> (band)];
            // Each partial stands for the noise power of the stretch of spectrum it represents,
            // and the 2 is there because a sine of amplitude a has power a * a / 2. More partials
            // thus make each one quieter and leave their total about the same.
            const auto amp = std::sqrt (2.0 * s.partialShare * g * g * noisePerHz / density) * (0.4 + 1.2 * t.take.uniform());
            const auto tau = tauAt (f) * closeVary * (0.8 + 0.4 * t.identity.uniform());
            DampedMode mode (t.rate, f, tau, amp, t.take.uniform() * kTwoPi);
            const auto bloom = bloomAt (f);
            const auto riseMul = bloom > 0.0 ? std::exp (-1.0 / (bloom * t.rate)) : 0.0;
            const auto end = std::min (frames, static_cast<std::size_t> ((tau * 11.0 + bloom * 3.0) * t.rate));
            auto pending = 1.0;

            for (std::size_t i = 0; i < end; ++i)
            {
                out[i] += mode.next() * (1.0 - pending);
                pending = pending > 1.0e-9 ? pending * riseMul : 0.0;
            }
        }
    }

    if (s.strikeLevel > 0.0)
    {
        NoiseSpec strike;
        strike.level = s.strikeLevel;
        // The strike's filters move with strikeHz: 2000 Hz gives a high pass at 700 Hz and a low
        // pass at 8000 Hz around the band.
        strike.hp = s.strikeHz * 0.35;
        strike.lp = s.strikeHz * 4.0;
        strike.bandHz = s.strikeHz;
        strike.bandQ = 0.8;
        strike.attackMs = 0.4;
        strike.tau = s.strikeTau * t.vary (0.08);
        addNoise (out, strike, t);
    }

    if (s.attackMs > 0.0)
    {
        const auto attackFrames = frameCount (t, s.attackMs * 0.001);

        for (std::size_t i = 0; i < attackFrames; ++i)
            out[i] *= 0.5 - 0.5 * std::cos (kPi * static_cast<double> (i) / static_cast<double> (attackFrames));
    }

    if (s.sizzle > 0.0)
    {
        // The two loose cymbals rattling against each other.
        auto lp1 = OnePole::withCutoff (t.rate, s.sizzleHz);
        auto lp2 = OnePole::withCutoff (t.rate, s.sizzleHz);
        // Slower wobble means less noise gets through the low passes, so the gain rises as
        // sizzleHz falls and the depth stays about even. At 48000 Hz and a sizzleHz of 100 it is
        // about 8.7.
        const auto norm = std::sqrt (t.rate / (kPi * s.sizzleHz)) * 0.7;

        for (auto& x : out)
        {
            const auto wobble = lp2.lowPass (lp1.lowPass (t.take.gauss())) * norm;
            // Strong downward swings stop at silence. Without the limit the factor could go
            // negative and flip the wave.
            x *= std::max (0.0, 1.0 + s.sizzle * wobble);
        }
    }

    if (s.tipLevel > 0.0)
    {
        NoiseSpec tip;
        tip.level = s.tipLevel;
        tip.hp = s.tipHp;
        tip.lp = 15000.0;
        tip.attackMs = 0.15;
        tip.tau = s.tipTau;
        addNoise (out, tip, t);
    }

    if (s.chickLevel > 0.0)
    {
        NoiseSpec chick;
        chick.level = s.chickLevel;
        chick.hp = s.chickHz * 0.45;
        chick.lp = s.chickHz * 3.0;
        chick.bandHz = s.chickHz;
        chick.bandQ = 1.0;
        chick.attackMs = 0.5;
        chick.tau = s.chickTau * t.vary (0.1);
        addNoise (out, chick, t);
    }

    if (s.sprayLevel > 0.0)
        mixInto (out, bristles (t, s.sprayMs, s.sprayLevel, 2500.0, 13000.0), 1.0);

    return out;
}

// Adds a pair of slightly detuned modes to out for each ratio, so that the bell beats. Ratios must
// be above zero, and a ratio with no matching gain uses 0.3.
void addBell (Channel& out, const BellSpec& s, Take& t)
{
    for (std::size_t k = 0; k < s.ratios.size(); ++k)
    {
        const auto ratio = s.ratios[k] * (k > 0 ? 1.0 + 0.004 * t.identity.bipolar() : 1.0);
        // At brightness 1 the gains are used as given. At 0 they are divided by the square of the
        // ratio, so a partial at ratio 2 keeps a quarter.
        const auto gain = (k < s.gains.size() ? s.gains[k] : 0.3) * s.level
                          * std::pow (ratio, -2.0 * (1.0 - std::clamp (s.brightness, 0.0, 1.0)));
        const auto tau = s.tau / std::pow (ratio, s.decayExp) * t.vary (0.03);
        const auto frames = frameCount (t, tau * 12.0);
        // Puts the second mode 0.15 to 0.45 percent higher, which at 800 Hz beats 1.2 to 3.6 times
        // a second. As that mode also decays faster, the beating fades before the tone does.
        const auto beat = 1.0 + (0.0015 + 0.003 * t.identity.uniform());
        DampedMode a (t.rate, s.f0 * ratio, tau, gain, t.take.uniform() * kTwoPi);
        DampedMode b (t.rate, s.f0 * ratio * beat, tau * 0.8, gain * 0.45, t.take.uniform() * kTwoPi);

        for (std::size_t i = 0; i < frames; ++i)
            out[i] += a.next() + b.next();
    }
}

//==============================================================================
Channel sixSquares (Take& t, double detune)
{
    auto out = t.silence();

    for (auto f : kSixSquares)
    {
        // detune is a fraction, so 0.01 shifts an oscillator by about one percent. The start phase
        // is drawn per oscillator to keep the six edges from coinciding at the first sample.
        BlepSquare osc (t.rate, f * (1.0 + detune * t.identity.bipolar()), t.take.uniform());

        for (auto& x : out)
            x += osc.next() / 6.0;
    }

    return out;
}

// One sine whose pitch falls exponentially from fStart to fEnd while its level is held and then
// decays. sweepTau and decayTau must both be above zero.
Channel sweep (const SweepSpec& s, Take& t)
{
    auto out = t.silence();
    const auto sweepMul = std::exp (-1.0 / (s.sweepTau * t.rate));
    const auto decayMul = std::exp (-1.0 / (s.decayTau * t.rate));
    const auto holdFrames = frameCount (t, s.holdSec);
    const auto attackFrames = std::max<std::size_t> (1, frameCount (t, 0.0004));
    auto sweepEnv = 1.0;
    auto env = 1.0;
    auto phase = 0.0;

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        // From 200 to 50 Hz, one sweepTau after the start gives 50 + 150 * 0.37, about 105 Hz.
        const auto freq = s.fEnd + (s.fStart - s.fEnd) * sweepEnv;
        phase += kTwoPi * freq / t.rate;
        const auto attack = i < attackFrames ? static_cast<double> (i) / static_cast<double> (attackFrames) : 1.0;
        out[i] = std::sin (phase) * env * attack;
        sweepEnv *= sweepMul;

        // The pitch moves from the first sample, but the level waits for the hold to end. A hold
        // as long as the take leaves no decay at all.
        if (i >= holdFrames)
            env *= decayMul;
    }

    saturate (out, s.drive);
    scale (out, s.level);
    return out;
}

// Adds filtered noise under an attack and decay envelope to out, leaving what is there in place. A
// bandHz above zero narrows it with a further band pass, and a level of zero or less draws no
// noise.
void addNoise (Channel& out, const NoiseSpec& s, Take& t)
{
    if (s.level <= 0.0)
        return;

    auto hp1 = Biquad::highPass (t.rate, s.hp, 0.707);
    auto hp2 = Biquad::highPass (t.rate, s.hp, 0.707);
    auto lp = Biquad::lowPass (t.rate, s.lp, 0.707);
    // The filter is built even when bandHz is 0 and it goes unused, so the lower limit keeps its
    // frequency valid.
    auto band = Biquad::bandPass (t.rate, std::max (s.bandHz, 20.0), s.bandQ);
    // The factor 0.005 turns milliseconds into five attack times in seconds, so an attack of 2 ms
    // adds 10 ms to the length.
    const auto frames = frameCount (t, s.tau * 14.0 + s.attackMs * 0.005);
    const auto attack = s.attackMs * 0.001;

    for (std::size_t i = 0; i < frames; ++i)
    {
        const auto time = static_cast<double> (i) / t.rate;
        auto x = lp.process (hp2.process (hp1.process (t.take.gauss())));

        if (s.bandHz > 0.0)
            x = band.process (x) * 1.5;

        out[i] += s.level * 0.5 * x * envelopeAt (time, attack, s.tau);
    }
}

// Lays several noise bursts one after another and filters the sum. The early ones are short and
// vary in level, and the last is at full level and carries the tail. With no bursts the result is
// silent.
Channel clap (Take& t, int bursts, double spacingMs, double tailTau, double bandHz)
{
    auto excitation = t.silence();
    auto start = 0.0;

    for (int b = 0; b < bursts; ++b)
    {
        const auto last = b == bursts - 1;
        const auto tau = last ? tailTau * t.vary (0.08) : 0.0022 * t.vary (0.2);
        const auto gain = last ? 1.0 : 0.75 + 0.25 * t.take.uniform();
        const auto first = static_cast<std::size_t> (start * t.rate);
        // This is an end position in the buffer, not a length. A burst that would start past the
        // end of the take therefore runs no iterations.
        const auto frames = frameCount (t, start + tau * 12.0);

        for (std::size_t i = first; i < frames; ++i)
        {
            const auto time = static_cast<double> (i) / t.rate - start;
            excitation[i] += gain * t.take.gauss() * envelopeAt (time, 0.00015, tau);
        }

        // With a spacing of 10 ms, bursts start near 0, 10 and 20 ms. An early burst runs for
        // about 26 ms, so neighbours overlap.
        start += spacingMs * 0.001 * t.vary (0.2);
    }

    auto band = Biquad::bandPass (t.rate, bandHz * t.vary (0.03), 1.3);
    auto hp = Biquad::highPass (t.rate, 650.0, 0.707);
    auto lp = Biquad::lowPass (t.rate, 9000.0, 0.707);
    auto out = t.silence();

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto x = excitation[i];
        out[i] = 1.6 * band.process (x) + 0.5 * lp.process (hp.process (x));
    }

    return out;
}

// Shapes noise into one brush stroke round the head, with a band pass that moves as the circle
// turns. Velocity makes the stroke peak earlier, circle faster and sound brighter.
Channel swirl (Take& t)
{
    auto out = t.silence();
    const auto v = t.velocity;
    const auto length = 1.3 * t.vary (0.05); // the brush's circle, whatever the file's length
    // Before the random variation the peak comes at about 0.55 s for velocity 0 and 0.42 s for
    // velocity 1.
    const auto peakAt = length * (0.42 - 0.1 * v) * t.vary (0.08);
    const auto circleHz = (1.3 + 0.6 * v) * t.vary (0.1);
    const auto circlePhase = t.take.uniform() * kTwoPi;
    const auto centre = (2300.0 + 1800.0 * v) * t.vary (0.05);
    auto hp = Biquad::highPass (t.rate, 700.0, 0.707);
    auto lp = Biquad::lowPass (t.rate, 5000.0 + 6000.0 * v, 0.707);
    auto band = Biquad::bandPass (t.rate, centre, 0.9);
    auto wires = Biquad::bandPass (t.rate, 4200.0, 1.5);

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto time = static_cast<double> (i) / t.rate;

        // The band pass is retuned only once in 32 samples, which saves most of the cost of
        // working out its coefficients.
        if ((i & 31u) == 0)
        {
            const auto sweepFreq = centre * (1.0 + 0.38 * std::sin (kTwoPi * circleHz * time + circlePhase));
            // A new filter starts with its own state, so the running values are carried over.
            // Losing them would put a click into the noise at each retune.
            const auto state1 = band.z1;
            const auto state2 = band.z2;
            band = Biquad::bandPass (t.rate, sweepFreq, 0.9);
            band.z1 = state1;
            band.z2 = state2;
        }

        // The brush lands, the stroke swells towards its middle, then lifts off the head.
        const auto swell = time < peakAt ? 0.35 * (1.0 - std::exp (-time / 0.012))
                                               + 0.65 * std::pow (std::sin (0.5 * kPi * time / peakAt), 1.5)
                                         : std::exp (-(time - peakAt) / ((length - peakAt) * 0.2));
        // The bristles press harder on one side of each circle.
        const auto pressure = 0.75 + 0.25 * std::sin (kTwoPi * circleHz * time + circlePhase + 1.0);
        // One draw feeds both the brush and the wires, so the two move together.
        const auto noise = t.take.gauss();
        const auto brush = band.process (lp.process (hp.process (noise)));
        out[i] = swell * pressure * (brush + 0.12 * wires.process (noise));
    }

    return out;
}

// Scatters bead impacts along the motion of the hand, then uses them to open and close a stream of
// noise over a quiet bed. lengthScale stretches the motion and adds beads in proportion, and it
// must be above zero. darkness lowers both ends of the noise band.
Channel shaker (Take& t, double lengthScale, double darkness)
{
    auto grains = t.silence();
    const auto v = t.velocity;
    const auto attack = 0.012 * lengthScale * t.vary (0.15);
    const auto tau = 0.035 * lengthScale * (0.7 + 0.5 * v) * t.vary (0.1);
    const auto count = static_cast<int> ((120.0 + 260.0 * v) * lengthScale);
    const auto span = attack + tau * 5.0;

    // Beads hitting the shell: grain times drawn from the motion envelope.
    for (int g = 0; g < count;)
    {
        const auto when = t.take.uniform() * span;
        // Scaled by the envelope near its peak, so values can go slightly above 1. Such times are
        // accepted in any case, and the limit below caps their weight.
        const auto density = envelopeAt (when, attack, tau) / envelopeAt (attack * 1.5, attack, tau);

        // A rejected time does not advance g, so the loop goes on until count beads are accepted.
        // A moment with density 0.3 is kept in about 3 of 10 tries.
        if (t.take.uniform() > density)
            continue;

        const auto index = static_cast<std::size_t> (when * t.rate);

        // A bead past the end of a short take is not written but still counts, which lets the loop
        // finish.
        if (index < grains.size())
            grains[index] += t.take.bipolar() * (0.5 + 0.5 * t.take.uniform()) * std::min (1.0, density);

        ++g;
    }

    auto out = t.silence();
    auto smear = OnePole::withCutoff (t.rate, 1400.0);
    auto hp1 = Biquad::highPass (t.rate, 3200.0 - 1200.0 * darkness, 0.707);
    auto hp2 = Biquad::highPass (t.rate, 3200.0 - 1200.0 * darkness, 0.707);
    auto lp = Biquad::lowPass (t.rate, (13000.0 - 6000.0 * darkness) * (0.75 + 0.25 * v), 0.707);

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto time = static_cast<double> (i) / t.rate;
        const auto bed = 0.35 * envelopeAt (time, attack, tau);
        // The low pass spreads each impact over neighbouring samples to form a short gate for the
        // noise. Impacts have either sign, hence the absolute value.
        const auto grainEnv = std::abs (smear.lowPass (grains[i] * 8.0));
        out[i] = lp.process (hp2.process (hp1.process (t.take.gauss() * (bed + grainEnv))));
    }

    return out;
}

// Scatters collisions over 16 jingles, each with its own buffer and three resonators, then adds a
// high-passed clank and two head modes. The collisions must all be placed before the resonators
// run.
Channel tambourine (Take& t)
{
    auto out = t.silence();
    const auto v = t.velocity;
    constexpr int kJingles = 16;

    // Many short collisions of the jingle pairs: a burst at the hit, then a thinning rattle.
    std::vector<Channel> hits (kJingles, t.silence());
    auto clankHits = t.silence();
    const auto count = 70 + static_cast<int> (60.0 * v);

    for (int c = 0; c < count; ++c)
    {
        // A quarter of the collisions form the burst: at velocity 1 that is 32 of 130, within the
        // first 6 ms.
        const auto early = c < count / 4;
        // The rattle times follow an exponential spread of about 70 ms. The 0.995 keeps the
        // logarithm away from zero, so the latest one falls near 0.37 s.
        const auto when = early ? 0.006 * t.take.uniform() : -0.07 * std::log (1.0 - t.take.uniform() * 0.995);
        const auto index = static_cast<std::size_t> (when * t.rate);

        if (index >= out.size())
            continue;

        const auto strength = (early ? 1.0 : 0.6) * std::exp (-when / 0.15) * (0.3 + 0.7 * t.take.uniform());
        // The remainder keeps the index in range even if the draw came out as exactly 1.
        const auto jingle = static_cast<std::size_t> (t.take.uniform() * kJingles) % kJingles;
        hits[jingle][index] += strength * (t.take.uniform() < 0.5 ? -1.0 : 1.0);
        clankHits[index] += strength * t.take.bipolar();
    }

    // Each jingle rings for a few milliseconds at three inharmonic modes.
    for (std::size_t j = 0; j < kJingles; ++j)
    {
        const auto f = lerpLog (3500.0, 9000.0, t.identity.uniform());
        constexpr double ratios[] = { 1.0, 1.47, 2.13 };
        std::vector<Resonator> modes;
        std::vector<double> gains;

        for (auto ratio : ratios)
        {
            // Keeps the modes below half the sample rate. At 32000 Hz, a jingle at 9000 Hz would
            // put its third mode at 19170 Hz, and it is held at 14400 Hz.
            modes.emplace_back (t.rate, std::min (f * ratio, t.rate * 0.45), 0.004 + 0.008 * t.identity.uniform());
            gains.push_back ((0.4 + 0.6 * t.identity.uniform()) / ratio);
        }

        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const auto x = hits[j][i];
            out[i] += 0.05 * (gains[0] * modes[0].process (x) + gains[1] * modes[1].process (x) + gains[2] * modes[2].process (x));
        }
    }

    // The metal clank of each collision, and the head slapped by the hand.
    auto clank = Biquad::highPass (t.rate, 5000.0, 0.707);
    auto clankTail = Biquad::highPass (t.rate, 5000.0, 0.707);
    DampedMode headLow (t.rate, 262.0 * t.vary (0.01), 0.03, 0.12 * v, 0.0);
    DampedMode headHigh (t.rate, 417.0 * t.vary (0.01), 0.02, 0.08 * v, 0.0);
    const auto headFrames = frameCount (t, 0.5);

    for (std::size_t i = 0; i < out.size(); ++i)
    {
        out[i] += 0.8 * clankTail.process (clank.process (clankHits[i]));

        if (i < headFrames)
            out[i] += headLow.next() + headHigh.next();
    }

    return out;
}

//==============================================================================
std::vector<Channel> withRoom (const Channel& dry, const RoomSpec& room, int channels, double rate)
{
    // A feedback network of eight delay lines with unequal lengths, so their echoes do not fall
    // together. Its output is added on top of the dry signal, and the sign tables give left and
    // right different mixes of the same lines.
    constexpr std::size_t kLines = 8;
    constexpr double delaysMs[kLines] = { 7.13, 9.71, 11.33, 13.93, 16.69, 19.31, 22.87, 26.29 };
    constexpr double leftSigns[kLines] = { 1, -1, 1, 1, -1, 1, -1, -1 };
    constexpr double rightSigns[kLines] = { 1, 1, -1, 1, 1, -1, -1, 1 };

    // Each channel starts as a copy of the dry sound, and there is at least one. Only the first
    // two receive the room, so further channels stay dry.
    std::vector<Channel> out (static_cast<std::size_t> (std::max (1, channels)), dry);

    if (room.mix <= 0.0)
        return out;

    std::array<std::vector<double>, kLines> lines;
    std::array<std::size_t, kLines> positions {};
    std::array<double, kLines> feedback {};
    std::array<OnePole, kLines> damping;

    for (std::size_t l = 0; l < kLines; ++l)
    {
        const auto seconds = delaysMs[l] * 0.001 * room.size;
        lines[l].assign (std::max<std::size_t> (1, static_cast<std::size_t> (seconds * rate)), 0.0);
        // Loss per pass, chosen so that the loop falls by 60 dB in rt60 seconds before damping. A
        // 10 ms line with an rt60 of 0.5 s gets 0.87, and 50 such passes make 60 dB. rt60 must be
        // above zero.
        feedback[l] = std::pow (10.0, -3.0 * seconds / room.rt60);
        damping[l] = OnePole::withCutoff (rate, room.dampHz);
    }

    const auto gain = room.mix / std::sqrt (static_cast<double> (kLines));

    for (std::size_t i = 0; i < dry.size(); ++i)
    {
        std::array<double, kLines> taps {};

        // The outputs of all lines are read before any is written, because the mixing stage needs
        // the whole set.
        for (std::size_t l = 0; l < kLines; ++l)
            taps[l] = damping[l].lowPass (lines[l][positions[l]]);

        // The outputs are summed before the butterfly stages overwrite taps.
        auto wetLeft = 0.0;
        auto wetRight = 0.0;

        for (std::size_t l = 0; l < kLines; ++l)
        {
            wetLeft += taps[l] * leftSigns[l];
            wetRight += taps[l] * rightSigns[l];
        }

        // Hadamard mixing in three butterfly stages.
        for (std::size_t span = 1; span < kLines; span *= 2)
            for (std::size_t a = 0; a < kLines; a += 2 * span)
                for (std::size_t b = a; b < a + span; ++b)
                {
                    const auto x = taps[b];
                    const auto y = taps[b + span];
                    taps[b] = x + y;
                    taps[b + span] = x - y;
                }

        for (std::size_t l = 0; l < kLines; ++l)
        {
            // The three stages raise the energy eightfold, and dividing by the root of 8 undoes
            // that. Only feedback and damping then shrink the loop, and without the division the
            // reverberation could grow.
            lines[l][positions[l]] = dry[i] * 0.5 + feedback[l] * taps[l] / std::sqrt (static_cast<double> (kLines));

            // The slot just read is the one written, so the delay equals the length of the line.
            // The position then wraps round.
            if (++positions[l] >= lines[l].size())
                positions[l] = 0;
        }

        out[0][i] += gain * wetLeft;

        if (out.size() > 1)
            out[1][i] += gain * wetRight;
    }

    return out;
}

// Bends the wave with tanh relative to its own peak and scales it so that the peak keeps its
// height. With drive 2 and a peak of 0.5, a sample of 0.25 rises to about 0.40 while the peak
// stays at 0.5.
void saturate (Channel& x, double drive)
{
    if (drive <= 0.0)
        return;

    // Not quite zero, so a silent buffer stays silent instead of dividing zero by zero.
    auto peak = 1.0e-12;

    for (auto v : x)
        peak = std::max (peak, std::abs (v));

    const auto norm = peak / std::tanh (drive);

    for (auto& v : x)
        v = std::tanh (drive * v / peak) * norm;
}

void scale (Channel& x, double gain)
{
    for (auto& v : x)
        v *= gain;
}

// Stops at the end of the shorter buffer, so dest never grows and a longer src loses its tail.
void mixInto (Channel& dest, const Channel& src, double gain)
{
    for (std::size_t i = 0; i < std::min (dest.size(), src.size()); ++i)
        dest[i] += src[i] * gain;
}

} // namespace gen

/*
 * Carries choices made in the interface into the running engine and writes them to AppSettings.
 * Values are made finite and bounded on the way in, because the engine's atomics and the settings
 * file take whatever they are given. Changes with side effects, such as switching a MIDI device,
 * marking the project dirty or asking for output channels, are first compared with the running
 * state, so applying the same settings twice does not repeat them. The groove start can also give
 * the project its tempo, and therefore shares the tempo setters and the button refresh with the
 * tempo settings.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"

#include <cmath>

namespace
{
constexpr float kMaxNatural = 1.0f;
// Floor for the times handed to the harmonizer itself; the values kept for display and for the
// file may be lower.
constexpr float kMinEnvelopeMs = 1.0f;
constexpr float kMaxClickVolume = 1.0f;
// Zero-based index of a stereo pair: 63 is the last one and needs 2 * 63 + 2 = 128 output
// channels.
constexpr int kMaxClickOutputPair = 63;
constexpr int kGrooveBeatsPerBar = 4;

/** value when it is a finite number, else fallback: nothing that is no number reaches the engine
    or the settings file. */
float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}
} // namespace

//==============================================================================
MainComponent::HarmonizerSettings MainComponent::currentHarmonizerSettings() const
{
    // Attack and release come from the engine's copies of what was entered, not from the bounded
    // times the harmonizer runs with, so a shown value does not change by itself.
    HarmonizerSettings s;
    s.on = engine.isHarmonizerEnabled();
    s.voiceInput = engine.harmonizerInput.load();
    s.midiDevice = engine.getHarmonizerMidiDevice();
    s.level = engine.harmonizerLevel.load();
    s.attackMs = engine.harmonizerAttackMs.load();
    s.releaseMs = engine.harmonizerReleaseMs.load();
    s.natural = engine.harmonizerNatural.load();
    s.reach = engine.harmonizer.maxDistance.load();
    return s;
}

void MainComponent::applyHarmonizerSettings (const HarmonizerSettings& settings)
{
    // Works on a copy in which each float that is not finite is replaced by the engine's present
    // value. This has to come before the limits below: NaN compares false with both bounds, so
    // jlimit would hand it through unchanged.
    auto s = settings;
    s.level = finiteOr (s.level, engine.harmonizerLevel.load());
    s.attackMs = finiteOr (s.attackMs, engine.harmonizerAttackMs.load());
    s.releaseMs = finiteOr (s.releaseMs, engine.harmonizerReleaseMs.load());
    s.natural = finiteOr (s.natural, engine.harmonizerNatural.load());

    engine.harmonizerInput.exchange (s.voiceInput);

    // Setting the device drops the harmonizer's notes, so an unchanged one is left alone.
    if (s.midiDevice != engine.getHarmonizerMidiDevice())
        engine.setHarmonizerMidiDevice (s.midiDevice);

    engine.harmonizerLevel.exchange (juce::jlimit (0.0f, LoopEngine::kMaxHarmonizerLevel, s.level));

    // The popup reads back what was entered; the harmonizer works with the bounded values.
    engine.harmonizerAttackMs.exchange (s.attackMs);
    // An entered attack of 0.2 ms stays 0.2 in harmonizerAttackMs and in the file, while the
    // harmonizer is given 1.0.
    engine.harmonizer.setAttackMs (juce::jmax (kMinEnvelopeMs, s.attackMs));
    engine.harmonizerReleaseMs.exchange (s.releaseMs);
    engine.harmonizer.setReleaseMs (juce::jmax (kMinEnvelopeMs, s.releaseMs));
    engine.harmonizerNatural.exchange (s.natural);
    engine.harmonizer.setNatural (juce::jlimit (0.0f, kMaxNatural, s.natural));
    engine.harmonizer.setMaxDistance (juce::jmax (0, s.reach));

    // Switched only after all parameters are set, so a harmonizer that comes on starts with the
    // new values. The comparison also keeps the log to real changes.
    if (s.on != engine.isHarmonizerEnabled())
    {
        engine.setHarmonizerEnabled (s.on);
        appendLog (s.on ? "Harmonizer on" : "Harmonizer off");
    }

    auto& file = AppSettings::get();
    file.setValue ("harmonizerOn", s.on);
    file.setValue ("harmonizerInput", s.voiceInput);
    file.setValue ("harmonizerMidiDevice", s.midiDevice);
    file.setValue ("harmonizerLevel", (double) s.level);
    file.setValue ("harmonizerAttackMs", (double) s.attackMs);
    file.setValue ("harmonizerReleaseMs", (double) s.releaseMs);
    file.setValue ("harmonizerNatural", (double) s.natural);
    file.setValue ("harmonizerMaxDistance", s.reach);

    // No notification is sent, so showing the state does not trigger the button's own handlers.
    harmonizerButton.setToggleState (s.on, juce::dontSendNotification);
    harmonyKeys.setHarmonizerOn (s.on);
    harmonyKeys.repaint();
}

//==============================================================================
void MainComponent::applyTempoSettings (const TempoSettings& t)
{
    auto& file = AppSettings::get();

    // Recorded loops fix the tempo; a tempo that is no number changes nothing.
    if (! engine.hasRecordedLoops() && std::isfinite (t.bpm))
    {
        // Tempo off is expressed as 0 BPM with 0 beats per bar, whatever numbers the settings
        // still carry.
        const auto bpm = t.tempoOn ? t.bpm : 0.0;
        const auto beatsPerBar = t.tempoOn ? t.beatsPerBar : 0;

        // Either value may differ alone: going from 4 to 3 beats at the same 120 BPM still counts
        // as a change and marks the project dirty.
        if (bpm != engine.tempoBpm.load() || beatsPerBar != engine.getProjectBeatsPerBar())
        {
            engine.setProjectBeatsPerBar (beatsPerBar);
            engine.setTempoBpm (bpm);
            markProjectDirty();
            appendLog (bpm > 0.0 ? "Tempo: " + juce::String (bpm) + " BPM, " + juce::String (beatsPerBar) + " beats/bar"
                                 : juce::String ("Tempo off"));
        }

        // Stored only while the tempo is on, so switching it off after 120 BPM leaves 120 as the
        // last tempo instead of 0.
        if (t.tempoOn)
            file.setValue ("tempoBpmLast", t.bpm);
    }

    // Unlike the tempo, the bar count may change while loops are recorded. Negative counts become
    // 0.
    const auto loopBars = juce::jmax (0, t.loopBars);

    if (loopBars != engine.loopBars.load())
    {
        engine.loopBars.exchange (loopBars);
        markProjectDirty();
    }

    const auto volume = finiteOr (t.clickVolume, engine.clickVolume.load());
    engine.clickEnabled.exchange (t.clickOn);
    engine.clickCountIn.exchange (t.countIn);
    engine.clickVolume.exchange (juce::jlimit (0.0f, kMaxClickVolume, volume));
    file.setValue ("clickEnabled", t.clickOn);
    file.setValue ("clickCountIn", t.countIn);
    file.setValue ("clickVolume", (double) volume);

    // Bounded like the stored pair, so that the channel count asked for cannot overflow.
    const auto pair = juce::jlimit (0, kMaxClickOutputPair, t.clickOutputPair);

    // The channel request is made only for a new pair. It must reach the pair's second channel:
    // pair 0 asks for 2 channels, pair 3 for 8.
    if (pair != engine.clickOutputPair.load())
    {
        engine.clickOutputPair.exchange (pair);
        file.setValue ("clickOutputPair", pair);
        backend.setNumOutputChannels (2 * pair + 2);
    }

    updateTempoButton();
}

//==============================================================================
void MainComponent::startGroove (bramble::GrooveSection section)
{
    auto& groove = engine.grooveMachine;
    const auto styleBpm = GrooveMachine::styleBpm (groove.getStyleIndex());

    // On an empty project without a tempo the style gives the project its tempo.
    if (! (engine.tempoBpm.load() > 0.0) && ! engine.hasRecordedLoops())
    {
        // The beats and tempo set here belong to the project from now on, so it is marked dirty
        // and the tempo is remembered as if the user had entered it.
        engine.setProjectBeatsPerBar (kGrooveBeatsPerBar);
        engine.setTempoBpm (styleBpm);
        AppSettings::get().setValue ("tempoBpmLast", styleBpm);
        markProjectDirty();
        updateTempoButton();
        appendLog ("Tempo: " + juce::String (styleBpm) + " BPM, from the drum machine style");
    }

    // Read after the block above, so a tempo just taken from the style is seen. A project tempo
    // wins over the style: 120 against a style of 90 gives 120. The style's value remains the
    // fallback when recorded loops kept the block from running and the project reports no tempo.
    // ownBpm is set before the start so the groove begins with it.
    const auto projectBpm = engine.getProjectBpm();
    groove.ownBpm.exchange (projectBpm > 0.0 ? projectBpm : styleBpm);
    engine.startGroove (section);
}

void MainComponent::saveGrooveEffects()
{
    // One snapshot supplies all the keys below.
    const auto fx = engine.drumMachineEffects.getSettings();
    auto& file = AppSettings::get();
    file.setValue ("grooveFxDriveOn", fx.driveOn);
    file.setValue ("grooveFxFilterOn", fx.filterOn);
    file.setValue ("grooveFxDelayOn", fx.delayOn);
    file.setValue ("grooveFxReverbOn", fx.reverbOn);
    file.setValue ("grooveFxDrive", (double) fx.drive);
    file.setValue ("grooveFxFilter", (double) fx.filter);
    file.setValue ("grooveFxDelayMix", (double) fx.delayMix);
    file.setValue ("grooveFxDelayFeedback", (double) fx.delayFeedback);
    file.setValue ("grooveFxDelayTime", fx.delayTime);
    file.setValue ("grooveFxReverbMix", (double) fx.reverbMix);
    file.setValue ("grooveFxReverbSize", (double) fx.reverbSize);
}

//==============================================================================
void MainComponent::applyGridSettings()
{
    auto& settings = AppSettings::get();
    settings.setValue ("tracksPerRow", (int) tracksPerRowSlider.getValue());
    settings.setValue ("tracksPerRowCompact", tracksPerRowCompact);
    // The slider is cut to a whole number and held between 230 and 600 pixels, so 700 is stored as
    // 600.
    settings.setValue ("rowHeight", juce::jlimit (230, 600, (int) rowHeightSlider.getValue()));
    appendLog ("Grid: " + juce::String (getTracksPerRow()) + " per row, " + juce::String (getRowHeight()) + " px tall");
    // The new grid is stored first, then the children are laid out again and the component is
    // redrawn.
    resized();
    repaint();
}

/*
 * Opens and manages the app's audio device through a JUCE device manager, starting from saved
 * settings and falling back to the driver's defaults. openAudioDevice picks the driver, loads the
 * set-up, opens the device and then prepares the engine with the rate and size the device really
 * runs at. Later changes copy the manager's current set-up, alter a field and apply it again, so
 * that set-up is the state the methods share. registerCallback and unregisterCallback attach and
 * detach the audio along with the timer that flushes the audio thread's log.
 */
#include "host/StandaloneAudioHost.h"

#include "core/AppSettings.h"
#include "engine/LoopEngine.h"
#include "host/ServerLossGuardedDevice.h"
#include "host/ServerLossGuardedDeviceType.h"
#include "host/UsbDirectAudio.h"

#include <charconv>

namespace
{

//==============================================================================
/** A message-thread timer that runs one function. */
class FunctionTimer : public juce::Timer
{
public:
    // f must hold a function: an empty std::function throws when the timer calls it.
    explicit FunctionTimer (std::function<void()> f) : function (std::move (f)) {}

    void timerCallback() override { function(); }

private:
    std::function<void()> function;
};

// Explicit channels are shown in binary with channel 0 as the rightmost digit: channels 0 and 1
// give "11", channel 2 alone gives "100".
juce::String channelMode (bool useDefault, const juce::BigInteger& channels)
{
    if (useDefault)
        return "default";

    const auto bits = channels.toString (2);
    return bits.isEmpty() ? juce::String ("0") : bits;
}

juce::String callbackLatency (int bufferSize, double rate, int decimals)
{
    // The length of one buffer in time: 512 samples at 48000 Hz give 10.67 ms with two decimals.
    // The test also keeps a zero rate out of the division.
    if (bufferSize > 0 && rate > 0.0)
        return juce::String ((double) bufferSize * 1000.0 / rate, decimals) + " ms";

    return "unknown";
}

} // namespace

//==============================================================================
void StandaloneAudioHost::DeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);

    // A sound server can go away under its device: its driver then closes the device itself.
    for (int i = 0; i < types.size(); ++i)
    {
        // The wrapper goes in at the same index, so the driver order is unchanged and the loop
        // moves on past it rather than wrapping it again.
        if (types[i]->getTypeName() == kServerDriverName)
        {
            // removeAndReturn takes the type out without deleting it; the wrapper then owns it,
            // and the array owns the wrapper.
            std::unique_ptr<juce::AudioIODeviceType> server (types.removeAndReturn (i));
            types.insert (i, new bramble::ServerLossGuardedDeviceType (std::move (server)));
        }
    }

    // A null result adds no driver; otherwise release hands the type over to the array.
    if (auto usb = createUsbDirectAudioDeviceType())
        types.add (usb.release());
}

//==============================================================================
StandaloneAudioHost::StandaloneAudioHost (LoopEngine& engine, LatencyCalibrator& calibratorToUse)
    : loopEngine (engine), calibrator (calibratorToUse)
{
}

StandaloneAudioHost::~StandaloneAudioHost()
{
    // The timer's function captures this, so the timer goes first. The audio callback is then
    // removed while the object is still whole, as the device manager would otherwise go on calling
    // it.
    logFlushTimer.reset();
    deviceManager.removeAudioCallback (this);
    teardownMidiInputs();
}

void StandaloneAudioHost::log (const juce::String& line)
{
    if (onLog != nullptr)
        onLog (line);
}

juce::String StandaloneAudioHost::joinNames (const juce::StringArray& list)
{
    return list.isEmpty() ? juce::String ("(none)") : list.joinIntoString (", ");
}

juce::String StandaloneAudioHost::orNone (const juce::String& text)
{
    return text.isEmpty() ? juce::String ("(none)") : text;
}

juce::String StandaloneAudioHost::formatRate (double rate)
{
    char text[64] {};
    // Gives the shortest text that reads back as the same value, whatever the locale: 44100.0
    // becomes "44100". to_chars writes no terminator, so the length comes from result.ptr.
    const auto result = std::to_chars (text, text + sizeof (text) - 1, rate);
    return juce::String (text, (size_t) (result.ptr - text));
}

//==============================================================================
juce::String StandaloneAudioHost::openAudioDevice (int numInputChannels)
{
    // The driver comes first, because loadPreferredSetup checks the saved device names against the
    // current driver's lists.
    selectPreferredDriver();
    const auto setup = loadPreferredSetup();

    // The null is the saved XML state, which is not used here: the choice travels in setup, and
    // the framework fills a name left empty with the driver's default.
    auto error = deviceManager.initialise (numInputChannels, numOutputChannels, nullptr, true, {}, &setup);

    // Without XML the framework never falls back to the default device by itself.
    if (error.isNotEmpty())
        error = openDriverDefaultsInstead (setup, error);

    if (error.isNotEmpty())
        return error;

    auto* device = deviceManager.getCurrentAudioDevice();

    // Uses what the device reports rather than what was asked for, since the framework may settle
    // on another rate or buffer size. With no device the engine keeps the values it had.
    if (device != nullptr)
        loopEngine.prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples(),
                            device->getActiveOutputChannels().countNumberOfSetBits());

    // Done even without a device, and its error comes before the one for a missing device.
    if (! loopEngine.prepareLoopBuffer (false))
        return kLoopBufferError;

    // The framework reports success when no driver offers a device at all.
    return device != nullptr ? juce::String() : juce::String (kNoAudioDeviceError);
}

juce::String StandaloneAudioHost::openDriverDefaultsInstead (const juce::AudioDeviceManager::AudioDeviceSetup& saved,
                                                             const juce::String& error)
{
    auto* type = deviceManager.getAvailableDeviceTypes().isEmpty() ? nullptr : deviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr)
        return error;

    // A StringArray gives an empty string for an index out of range, so a driver without devices
    // yields an empty default name here.
    const auto defaultOutput = type->getDeviceNames (false)[type->getDefaultDeviceIndex (false)];
    const auto defaultInput = type->getDeviceNames (true)[type->getDefaultDeviceIndex (true)];
    const auto isDefault = [] (const juce::String& name, const juce::String& fallback) {
        return name.isEmpty() || name == fallback;
    };

    // A second try makes sense only if it differs from the first. With output "A" saved, "B" the
    // default and no input saved, the output differs and the defaults are tried; with "B" saved,
    // the first error is returned.
    if (isDefault (saved.outputDeviceName, defaultOutput) && isDefault (saved.inputDeviceName, defaultInput))
        return error;

    // The saved choice stays in the settings for the next start.
    auto defaults = saved;
    defaults.outputDeviceName = defaultOutput;
    defaults.inputDeviceName = defaultInput;

    // Both names are replaced, but the log names one: the output if it was not the default, else
    // the input.
    const bool outputFailed = ! isDefault (saved.outputDeviceName, defaultOutput);
    log ("Audio device " + (outputFailed ? saved.outputDeviceName : saved.inputDeviceName) + " could not be opened (" + error
         + "); using " + (outputFailed ? defaultOutput : defaultInput));

    // The false keeps the manager from taking the fallback as the user's explicit choice.
    return deviceManager.setAudioDeviceSetup (defaults, false);
}

void StandaloneAudioHost::selectPreferredDriver()
{
    const auto saved = AppSettings::get().getValue ("audioDriver");

    if (saved.isEmpty())
        return;

    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != saved)
            continue;

        type->scanForDevices();

        // A driver that is installed but lists no outputs is treated like a missing one: the loop
        // ends, the log says so and the manager keeps its current driver.
        if (! type->getDeviceNames (false).isEmpty())
        {
            log ("Restoring audio driver: " + saved);
            deviceManager.setCurrentAudioDeviceType (saved, true);
            return;
        }

        break;
    }

    log ("Saved audio driver unavailable: " + saved);
}

juce::AudioDeviceManager::AudioDeviceSetup StandaloneAudioHost::loadPreferredSetup()
{
    auto& settings = AppSettings::get();

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = settings.getValue ("outputDevice");
    setup.inputDeviceName = settings.getValue ("inputDevice");
    // A rate or buffer size of 0 leaves the value to the framework, so the saved settings fix the
    // size at most, never the rate.
    setup.sampleRate = 0.0;
    setup.bufferSize = settings.getIntValue ("bufferSize", 0);
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;

    // The current type, else the first one.
    auto* type = deviceManager.getAvailableDeviceTypes().isEmpty() ? nullptr : deviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr)
        return setup;

    type->scanForDevices();

    // A device that is no longer listed would make the opening fail, so its name is cleared and
    // the default takes its place. Input and output are checked apart: an unplugged output leaves
    // the saved input alone.
    if (! type->getDeviceNames (true).contains (setup.inputDeviceName))
        setup.inputDeviceName.clear();

    if (! type->getDeviceNames (false).contains (setup.outputDeviceName))
        setup.outputDeviceName.clear();

    return setup;
}

void StandaloneAudioHost::openDriverDefaultsIfIdle()
{
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return;

    auto* type = deviceManager.getAvailableDeviceTypes().isEmpty() ? nullptr : deviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();

    // A set-up that names a device is a choice already made, even if that device is not open now,
    // so the defaults do not override it.
    if (setup.outputDeviceName.isNotEmpty() || setup.inputDeviceName.isNotEmpty())
        return;

    type->scanForDevices();
    setup.outputDeviceName = type->getDeviceNames (false)[type->getDefaultDeviceIndex (false)];
    setup.inputDeviceName = type->getDeviceNames (true)[type->getDefaultDeviceIndex (true)];
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;

    // Both names are still empty when the driver lists no devices, and then there is nothing to
    // open.
    if (setup.outputDeviceName.isNotEmpty() || setup.inputDeviceName.isNotEmpty())
        deviceManager.setAudioDeviceSetup (setup, true);
}

//==============================================================================
void StandaloneAudioHost::rescanDevices()
{
    log ("Rescanning audio + MIDI devices");
    // Closed before the types are removed below, since the open device belongs to one of them.
    deviceManager.closeAudioDevice();

    // A reference to the manager's own list: it shrinks as the loop removes types and holds the
    // new ones after they are added.
    const auto& types = deviceManager.getAvailableDeviceTypes();

    while (! types.isEmpty())
        deviceManager.removeAudioDeviceType (types.getLast());

    juce::OwnedArray<juce::AudioIODeviceType> fresh;
    deviceManager.createAudioDeviceTypes (fresh);

    // Each type passes to the manager here while fresh still points to it, so fresh must then be
    // cleared without deleting, or the types would be freed twice.
    for (auto* type : fresh)
        deviceManager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (type));

    fresh.clear (false);

    // A type lists its devices only after a scan.
    for (auto* type : types)
        type->scanForDevices();

    setupMidiInputs();
    // Tries the last set-up first. The defaults step after it acts only if no device is open and
    // the set-up names none.
    restartDevice();
    openDriverDefaultsIfIdle();
    logCurrentSetup();
}

void StandaloneAudioHost::logAvailableDeviceTypes()
{
    juce::StringArray names;

    for (auto* type : deviceManager.getAvailableDeviceTypes())
        names.add (type->getTypeName());

    log ("Available audio drivers: " + joinNames (names));

    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        type->scanForDevices();
        log ("Driver " + type->getTypeName() + " outputs: " + joinNames (type->getDeviceNames (false)));
        log ("Driver " + type->getTypeName() + " inputs: " + joinNames (type->getDeviceNames (true)));
    }
}

// Logs the manager's set-up first and the open device after it, as the two can differ; with no
// device open the last line is left out.
void StandaloneAudioHost::logCurrentSetup()
{
    const auto setup = deviceManager.getAudioDeviceSetup();

    log ("Selected audio driver: " + orNone (deviceManager.getCurrentAudioDeviceType()));
    log ("Selected output device: " + orNone (setup.outputDeviceName));
    log ("Selected input device: " + orNone (setup.inputDeviceName));
    log ("Selected sample rate: " + (setup.sampleRate > 0.0 ? formatRate (setup.sampleRate) + " Hz" : juce::String ("default")));
    log ("Selected buffer size: " + (setup.bufferSize >= 1 ? juce::String (setup.bufferSize) + " samples" : juce::String ("default")));
    log ("Selected callback latency: " + callbackLatency (setup.bufferSize, setup.sampleRate, 2));
    log ("Selected channel mode: input " + channelMode (setup.useDefaultInputChannels, setup.inputChannels)
         + ", output " + channelMode (setup.useDefaultOutputChannels, setup.outputChannels));

    if (auto* device = deviceManager.getCurrentAudioDevice())
        log ("Open device: " + device->getName()
             + ", active inputs " + juce::String (device->getActiveInputChannels().countNumberOfSetBits())
             + ", active outputs " + juce::String (device->getActiveOutputChannels().countNumberOfSetBits())
             + ", callback latency " + callbackLatency (device->getCurrentBufferSizeSamples(), device->getCurrentSampleRate(), 2)
             + ", x-runs " + juce::String (deviceManager.getXRunCount()));
}

//==============================================================================
juce::StringArray StandaloneAudioHost::getDriverNames()
{
    juce::StringArray names;

    for (auto* type : deviceManager.getAvailableDeviceTypes())
        names.add (type->getTypeName());

    return names;
}

juce::String StandaloneAudioHost::getCurrentDriverName()
{
    return deviceManager.getCurrentAudioDeviceType();
}

void StandaloneAudioHost::setDriver (const juce::String& name)
{
    // The manager ignores a name that none of its drivers has. If the switch leaves no device open
    // and none named, the next call opens the driver's defaults.
    deviceManager.setCurrentAudioDeviceType (name, true);
    openDriverDefaultsIfIdle();
}

juce::StringArray StandaloneAudioHost::getOutputDeviceNames()
{
    if (deviceManager.getAvailableDeviceTypes().isEmpty())
        return {};

    auto* type = deviceManager.getCurrentDeviceTypeObject();
    // Scanned on every call, so that devices plugged in since the last one are listed.
    type->scanForDevices();
    return type->getDeviceNames (false);
}

juce::StringArray StandaloneAudioHost::getInputDeviceNames()
{
    if (deviceManager.getAvailableDeviceTypes().isEmpty())
        return {};

    auto* type = deviceManager.getCurrentDeviceTypeObject();
    type->scanForDevices();
    return type->getDeviceNames (true);
}

juce::String StandaloneAudioHost::getCurrentOutputDeviceName()
{
    return deviceManager.getAudioDeviceSetup().outputDeviceName;
}

juce::String StandaloneAudioHost::getCurrentInputDeviceName()
{
    return deviceManager.getAudioDeviceSetup().inputDeviceName;
}

juce::String StandaloneAudioHost::setDeviceName (const juce::String& name, bool isInput)
{
    auto setup = deviceManager.getAudioDeviceSetup();
    auto* type = deviceManager.getAvailableDeviceTypes().isEmpty() ? nullptr : deviceManager.getCurrentDeviceTypeObject();

    // Such a driver treats input and output as one device, so both names must change together.
    // Without a driver object the names are set one at a time, as below.
    if (type != nullptr && ! type->hasSeparateInputsAndOutputs())
    {
        setup.inputDeviceName = name;
        setup.outputDeviceName = name;
        setup.useDefaultInputChannels = true;
        setup.useDefaultOutputChannels = true;
    }
    else if (isInput)
    {
        // Back to default channels, because a channel mask chosen for the previous device need not
        // fit the new one. The other direction is left as it was.
        setup.inputDeviceName = name;
        setup.useDefaultInputChannels = true;
    }
    else
    {
        setup.outputDeviceName = name;
        setup.useDefaultOutputChannels = true;
    }

    return deviceManager.setAudioDeviceSetup (setup, true);
}

juce::String StandaloneAudioHost::setOutputDevice (const juce::String& name)
{
    return setDeviceName (name, false);
}

juce::String StandaloneAudioHost::setInputDevice (const juce::String& name)
{
    return setDeviceName (name, true);
}

// Read from the manager's set-up and not from the device, so the value stays when the server is
// lost, while the wrapped device itself would then report 0.
int StandaloneAudioHost::getCurrentBufferSize()
{
    return deviceManager.getAudioDeviceSetup().bufferSize;
}

double StandaloneAudioHost::getCurrentSampleRate()
{
    return deviceManager.getAudioDeviceSetup().sampleRate;
}

juce::String StandaloneAudioHost::setBufferSize (int samples)
{
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.bufferSize = samples;
    return deviceManager.setAudioDeviceSetup (setup, true);
}

juce::String StandaloneAudioHost::getCurrentDeviceName() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getName() : juce::String();
}

juce::StringArray StandaloneAudioHost::getActiveInputChannelNames() const
{
    juce::StringArray result;

    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        const auto names = device->getInputChannelNames();
        const auto active = device->getActiveInputChannels();

        // getHighestBit is -1 when no channel is active, so the loop does not run and the list is
        // empty. A channel without a name is numbered from one: channel 2 becomes "Input 3".
        for (int channel = 0; channel <= active.getHighestBit(); ++channel)
            if (active[channel])
                result.add (names[channel].isNotEmpty() ? names[channel] : "Input " + juce::String (channel + 1));
    }

    return result;
}

int StandaloneAudioHost::getNumDeviceOutputChannels() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    // Counts the channels the device offers, not the active ones.
    return device != nullptr ? device->getOutputChannelNames().size() : 0;
}

void StandaloneAudioHost::setNumOutputChannels (int numChannels)
{
    // At least stereo: 0 or 1 becomes 2. With no device open the number is only stored, for
    // openAudioDevice to ask for later.
    numOutputChannels = std::max (numChannels, 2);

    if (deviceManager.getCurrentAudioDevice() == nullptr)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    juce::BigInteger wanted;
    wanted.setRange (0, numOutputChannels, true);

    // Applying a set-up can reopen the device, so an unchanged mask stops here. For 4 channels the
    // mask is bits 0 to 3.
    if (setup.outputChannels == wanted)
        return;

    // With the default flag left on, the framework would replace the mask by its own.
    setup.useDefaultOutputChannels = false;
    setup.outputChannels = wanted;

    const auto error = deviceManager.setAudioDeviceSetup (setup, true);
    log ("Output channels: " + juce::String (numOutputChannels) + (error.isNotEmpty() ? " failed: " + error : juce::String()));
}

//==============================================================================
void StandaloneAudioHost::registerCallback()
{
    // Made once and kept: unregisterCallback only stops it, and the next registration starts it
    // again.
    if (logFlushTimer == nullptr)
        logFlushTimer = std::make_unique<FunctionTimer> ([this] { flushAudioThreadLog(); });

    logFlushTimer->startTimer (kLogFlushIntervalMs);
    deviceManager.addAudioCallback (this);
}

void StandaloneAudioHost::unregisterCallback()
{
    // The callback goes first, so that the audio thread adds nothing more; the flush at the end
    // then picks up what came in after the timer's last run.
    deviceManager.removeAudioCallback (this);

    if (logFlushTimer != nullptr)
        logFlushTimer->stopTimer();

    flushAudioThreadLog();
}

void StandaloneAudioHost::closeDevice()
{
    deviceManager.closeAudioDevice();
}

bool StandaloneAudioHost::hasLostDevice() const
{
    // The cast gives null both for no device and for a driver that is not wrapped, so neither
    // counts as lost.
    const auto* guarded = dynamic_cast<const bramble::ServerLossGuardedDevice*> (deviceManager.getCurrentAudioDevice());
    return guarded != nullptr && guarded->hasLostServer();
}

bool StandaloneAudioHost::reopenLostDevice()
{
    if (! hasLostDevice())
        return false;

    // Copied before the close, as it is needed to open the new device.
    const auto setup = deviceManager.getAudioDeviceSetup();
    auto* type = deviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr)
        return false;

    // While the server is away the driver lists nothing, and an opening would only fail.
    type->scanForDevices();

    // An empty name means that no device is wanted for that direction, so it counts as present.
    const auto listed = [] (const juce::StringArray& names, const juce::String& name) { return name.isEmpty() || names.contains (name); };

    // Goes on only if every device the set-up names is back. With output "A" and no input, a list
    // holding "A" passes, while one holding only "B" returns false and leaves the lost device in
    // place.
    if (type->getDeviceNames (false).isEmpty() || ! listed (type->getDeviceNames (false), setup.outputDeviceName)
        || ! listed (type->getDeviceNames (true), setup.inputDeviceName))
        return false;

    // The lost device's close does nothing; the set-up it ran with opens the new one.
    deviceManager.closeAudioDevice();
    // While it still holds a device, the manager ignores a set-up equal to its current one, so the
    // close has to come first. The false keeps this from counting as a new user choice.
    const auto error = deviceManager.setAudioDeviceSetup (setup, false);
    auto* device = deviceManager.getCurrentAudioDevice();

    // An opening without an error is not enough: the device must also be running, since the server
    // may go away again in between.
    if (error.isNotEmpty() || device == nullptr || ! device->isPlaying())
    {
        log ("Audio device not reopened yet: " + (error.isNotEmpty() ? error : juce::String ("it does not run")));
        return false;
    }

    log ("Audio device reopened: " + device->getName());
    return true;
}

void StandaloneAudioHost::restartDevice()
{
    // The framework can only restart a device it opened before.
    const auto setup = deviceManager.getAudioDeviceSetup();

    // One name is enough, so a set-up with only an input or only an output restarts too.
    if (setup.outputDeviceName.isNotEmpty() || setup.inputDeviceName.isNotEmpty())
        deviceManager.restartLastAudioDevice();
}

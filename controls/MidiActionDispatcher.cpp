/*
 * Connects incoming MIDI messages and key presses to named actions, and binds them in learn mode.
 * Either input first looks at armedAction: if one is set, the input becomes its trigger and fires
 * nothing; otherwise the matching bindings name the actions whose handlers run. MIDI posts these
 * to the message thread, a key press runs them at once. One lock guards the registry, the MIDI
 * map, the armed id and the callbacks; what is needed from them is copied out before anything is
 * called. A shared flag lets clearRegistrations silence posts still in the queue.
 */
#include "controls/MidiActionDispatcher.h"

#include "core/DevLog.h"

#include <set>

namespace
{

// The values of HandlerSlot::kind, by which runSlot picks the handler. They are unrelated to
// MidiTrigger::kind, where 1 is a controller.
constexpr int kTriggerKind = 0;
constexpr int kContinuousKind = 1;
constexpr int kVelocityTriggerKind = 2;

/** Parses a stored map off the lock; logs what it could not read or had to skip. */
template <typename Mappings>
bool readStoredMappings (juce::PropertiesFile& file, const juce::String& key, Mappings& result)
{
    const auto text = file.getValue (key);

    // A missing key reads as empty text too, so a first start is not logged as an error.
    if (text.isEmpty())
        return false;

    juce::var parsed;

    if (const auto parsing = bramble::ControlsJson::parse (text, parsed); parsing.failed())
    {
        DevLog::write ("Could not read settings value " + key + ": " + parsing.getErrorMessage());
        return false;
    }

    // Problems in the report are logged but do not count as failure: the caller still replaces its
    // map with whatever could be read.
    if (const auto report = result.fromVar (parsed); ! report.isClean())
        DevLog::write ("Settings value " + key + " read with problems: " + report.describe());

    return true;
}

/** What follows the number of a track action ("tap" of "track.12.tap") for a track from 1 to
    maxTrack written without leading zeros; empty for any other id.
*/
juce::String trackActionSuffix (const juce::String& actionId, int maxTrack)
{
    if (! actionId.startsWith ("track."))
        return {};

    // For "track.12.tap" rest is "12.tap", dot is 2 and number is "12", which leaves "tap".
    const auto rest = actionId.substring (6);
    const auto dot = rest.indexOfChar ('.');
    const auto number = rest.substring (0, dot);

    // A missing dot gives -1 and an empty number gives 0, so dot <= 0 rejects both. The length is
    // tested before getIntValue, so a long run of digits cannot overflow into a valid number. With
    // maxTrack 64, "track.64.tap" passes while "track.65.tap", "track.07.tap" and "track.0.tap" do
    // not.
    if (dot <= 0 || dot == rest.length() - 1 || ! number.containsOnly ("0123456789") || number.startsWithChar ('0')
        || number.length() > 3 || number.getIntValue() > maxTrack)
        return {};

    return rest.substring (dot + 1);
}

} // namespace

//==============================================================================
MidiActionDispatcher::MidiActionDispatcher()
    : alive (std::make_shared<bool> (true))
{
}

void MidiActionDispatcher::registerSlot (const juce::String& actionId, HandlerSlot slot)
{
    if (actionId.isEmpty())
        return;

    const juce::ScopedLock sl (lock);
    handlers[actionId] = std::move (slot);
}

void MidiActionDispatcher::registerTrigger (const juce::String& actionId, std::function<void()> handler)
{
    registerSlot (actionId, { kTriggerKind, std::move (handler), {} });
}

void MidiActionDispatcher::registerContinuous (const juce::String& actionId, std::function<void (float)> handler)
{
    registerSlot (actionId, { kContinuousKind, {}, std::move (handler) });
}

void MidiActionDispatcher::registerVelocityTrigger (const juce::String& actionId, std::function<void (float)> handler)
{
    registerSlot (actionId, { kVelocityTriggerKind, {}, std::move (handler) });
}

void MidiActionDispatcher::unregister (const juce::String& actionId)
{
    const juce::ScopedLock sl (lock);
    handlers.erase (actionId);
}

void MidiActionDispatcher::clearRegistrations()
{
    const juce::ScopedLock sl (lock);
    handlers.clear();
    *alive = false;
    // Calls posted earlier share the old flag, which is now false. Later posts need a new one, or
    // handlers registered after this would stay silent as well.
    alive = std::make_shared<bool> (true);
}

juce::StringArray MidiActionDispatcher::getRegisteredActions() const
{
    juce::StringArray ids;
    const juce::ScopedLock sl (lock);

    for (const auto& entry : handlers)
        ids.add (entry.first);

    return ids;
}

int MidiActionDispatcher::countUnknownActions (const juce::StringArray& actionIds) const
{
    std::set<juce::String> registered;
    // The actions seen on any registered track. With "track.1.tap" registered, "track.40.tap"
    // counts as known and "track.65.tap" does not.
    std::set<juce::String> trackSuffixes;

    for (const auto& id : getRegisteredActions())
    {
        registered.insert (id);

        if (const auto suffix = trackActionSuffix (id, kMaxTrackNumber); suffix.isNotEmpty())
            trackSuffixes.insert (suffix);
    }

    int unknown = 0;

    // An id that is no track action has an empty suffix, and the loop above never stores an empty
    // one, so such an id must be registered itself. An id listed twice counts twice.
    for (const auto& id : actionIds)
        if (registered.count (id) == 0 && trackSuffixes.count (trackActionSuffix (id, kMaxTrackNumber)) == 0)
            ++unknown;

    return unknown;
}

//==============================================================================
void MidiActionDispatcher::handleIncomingMidiMessage (const juce::MidiMessage& message, const juce::String& deviceIdentifier, const juce::String& deviceName)
{
    // Only what can bind can match: everything else would take the lock for nothing.
    if (! isBindableMessage (message))
        return;

    // Filled under the lock and used after it, so that no callback or post happens while it is
    // held.
    juce::StringArray matched;
    float value = 1.0f;
    bool learnt = false;
    juce::String boundId;
    MidiTrigger boundTrigger;
    std::function<void (juce::String, MidiTrigger)> bound;
    std::shared_ptr<bool> flag;

    {
        const juce::ScopedLock sl (lock);

        if (armedAction.isNotEmpty())
        {
            learnt = true;
            boundId = armedAction;
            boundTrigger = buildTriggerFromMessage (message, deviceIdentifier, deviceName);
            mappings.set (boundId, boundTrigger);
            // Disarmed in the same hold as the bind, so that one message makes one binding even
            // when several devices send at once. boundId was copied before this because the
            // notification still needs it.
            armedAction.clear();
            bound = onBind;

            // Taken in the same hold as the bind, so that a clearRegistrations after the bind
            // silences its notification too.
            flag = alive;
        }
        else
        {
            matched = mappings.findMatching (message, deviceIdentifier, deviceName);
            value = MidiTrigger::normalisedValue (message);
        }
    }

    if (learnt)
    {
        // The message that made the binding fires nothing.
        if (bound)
            juce::MessageManager::callAsync ([bound = std::move (bound), flag = std::move (flag), boundId, boundTrigger] {
                // Tested when the call runs, not when it is posted: clearRegistrations may have
                // come in between.
                if (*flag)
                    bound (boundId, boundTrigger);
            });

        return;
    }

    // Each id is looked up again under its own short lock; a binding whose action has no handler
    // is dropped there.
    for (const auto& actionId : matched)
        fireOnMessageThread (actionId, value);
}

bool MidiActionDispatcher::handleKeyPress (int keyCode, int modifiers)
{
    if (keyCode == 0)
        return false;

    const KeyTrigger key { keyCode, modifiers };
    juce::String boundId;
    std::function<void (juce::String, KeyTrigger)> keyBound;

    {
        const juce::ScopedLock sl (lock);

        if (armedAction.isNotEmpty())
        {
            // The key map is changed under the lock here, together with armedAction, which a MIDI
            // thread may be testing at the same moment. Whichever input gets the lock first takes
            // the binding.
            keyboardMappings.set (armedAction, key);
            boundId = armedAction;
            armedAction.clear();
            keyBound = onKeyBind;
        }
    }

    // Returning here keeps a newly bound key from firing, even if other actions were already bound
    // to the same key.
    if (boundId.isNotEmpty())
    {
        if (keyBound)
            keyBound (boundId, key);

        return true;
    }

    // The ids are collected before any handler runs, so a handler that changes the key map does
    // not disturb the loop.
    const auto matched = keyboardMappings.findMatching (keyCode, modifiers);

    for (const auto& actionId : matched)
        fireActionNow (actionId, 1.0f);

    // A bound key counts as handled even when none of its actions has a handler at the moment.
    return ! matched.isEmpty();
}

void MidiActionDispatcher::fireOnMessageThread (const juce::String& actionId, float value)
{
    HandlerSlot slot;
    std::function<void (juce::String const&)> fired;
    std::shared_ptr<bool> flag;

    {
        const juce::ScopedLock sl (lock);
        const auto it = handlers.find (actionId);

        if (it == handlers.end())
            return;

        // Copied, so the call runs the handler registered now: unregistering or replacing it later
        // does not stop this post, only clearRegistrations does.
        slot = it->second;
        fired = onActionFired;
        flag = alive;
    }

    juce::MessageManager::callAsync ([slot = std::move (slot), fired = std::move (fired), flag = std::move (flag), actionId, value] {
        if (*flag)
            runSlot (slot, fired, actionId, value);
    });
}

void MidiActionDispatcher::fireActionNow (const juce::String& actionId, float value)
{
    HandlerSlot slot;
    std::function<void (juce::String const&)> fired;

    {
        const juce::ScopedLock sl (lock);
        const auto it = handlers.find (actionId);

        if (it == handlers.end())
            return;

        // The copy keeps the function alive while it runs, even if the handler unregisters or
        // replaces its own action. No flag is needed because nothing is queued.
        slot = it->second;
        fired = onActionFired;
    }

    runSlot (slot, fired, actionId, value);
}

// Calls the handler that fits the kind, then reports the action. Value is ignored for plain
// triggers; continuous and velocity triggers both receive it. An empty handler is skipped, but
// fired is still called.
void MidiActionDispatcher::runSlot (const HandlerSlot& slot, const std::function<void (juce::String const&)>& fired, const juce::String& actionId, float value)
{
    if (slot.kind == kTriggerKind)
    {
        if (slot.triggerHandler)
            slot.triggerHandler();
    }
    else if (slot.kind == kContinuousKind || slot.kind == kVelocityTriggerKind)
    {
        if (slot.valueHandler)
            slot.valueHandler (value);
    }

    if (fired)
        fired (actionId);
}

//==============================================================================
void MidiActionDispatcher::armLearn (const juce::String& actionId)
{
    const juce::ScopedLock sl (lock);
    // Arming replaces an action that was already waiting, so at most one is armed.
    armedAction = actionId;
}

juce::String MidiActionDispatcher::getArmedLearnAction() const
{
    const juce::ScopedLock sl (lock);
    return armedAction;
}

bool MidiActionDispatcher::isBindableMessage (const juce::MidiMessage& message) const
{
    // The false leaves out note-ons with velocity 0, which MIDI treats as note-offs. Otherwise
    // releasing a pad could bind or fire it a second time.
    return message.isNoteOn (false) || message.isController();
}

MidiTrigger MidiActionDispatcher::buildTriggerFromMessage (const juce::MidiMessage& message, const juce::String& deviceIdentifier, const juce::String& deviceName) const
{
    MidiTrigger trigger;
    trigger.device = deviceIdentifier;
    trigger.deviceName = deviceName;
    trigger.channel = message.getChannel();

    // Relies on isBindableMessage having passed: whatever is not a controller is read as a note.
    // Note 36 on channel 10 gives kind 0, dataByte 36 and channel 10.
    if (message.isController())
    {
        trigger.kind = 1;
        trigger.dataByte = message.getControllerNumber();
    }
    else
    {
        trigger.kind = 0;
        trigger.dataByte = message.getNoteNumber();
    }

    return trigger;
}

//==============================================================================
void MidiActionDispatcher::setOnBind (std::function<void (juce::String, MidiTrigger)> callback)
{
    // The setters lock because a MIDI thread copies onBind and onActionFired while handling a
    // message.
    const juce::ScopedLock sl (lock);
    onBind = std::move (callback);
}

void MidiActionDispatcher::setOnKeyBind (std::function<void (juce::String, KeyTrigger)> callback)
{
    const juce::ScopedLock sl (lock);
    onKeyBind = std::move (callback);
}

void MidiActionDispatcher::setOnActionFired (std::function<void (juce::String const&)> callback)
{
    const juce::ScopedLock sl (lock);
    onActionFired = std::move (callback);
}

//==============================================================================
MidiMappings MidiActionDispatcher::getMappingsSnapshot() const
{
    const juce::ScopedLock sl (lock);
    return mappings;
}

int MidiActionDispatcher::getMappingCount() const
{
    const juce::ScopedLock sl (lock);
    return mappings.getCount();
}

void MidiActionDispatcher::clearMapping (const juce::String& actionId)
{
    const juce::ScopedLock sl (lock);
    mappings.clear (actionId);
}

void MidiActionDispatcher::clearAllMappings()
{
    const juce::ScopedLock sl (lock);
    mappings.clearAll();
}

bramble::ControlsJson::ReadReport MidiActionDispatcher::setMappingsFromVar (const juce::var& value)
{
    // Built off the lock; only the swap is guarded, and the old map is freed after it.
    MidiMappings replacement;
    const auto report = replacement.fromVar (value);

    {
        const juce::ScopedLock sl (lock);
        std::swap (mappings, replacement);
    }

    return report;
}

//==============================================================================
void MidiActionDispatcher::persistTo (juce::PropertiesFile& file, const juce::String& key) const
{
    const auto json = getMappingsSnapshot().toJson();
    // An unchanged text does not mark the file as changed, so saving the same bindings again
    // causes no write of its own.
    file.setValue (key, json);
    file.saveIfNeeded();
}

void MidiActionDispatcher::restoreFrom (juce::PropertiesFile& file, const juce::String& key)
{
    MidiMappings restored;

    if (! readStoredMappings (file, key, restored))
        return;

    const juce::ScopedLock sl (lock);
    // After the swap restored holds the old map. It is declared before sl, so it is destroyed
    // after the lock is released and a MIDI thread does not wait for that.
    std::swap (mappings, restored);
}

void MidiActionDispatcher::persistKeyboardTo (juce::PropertiesFile& file, const juce::String& key) const
{
    KeyboardMappings snapshot;

    {
        const juce::ScopedLock sl (lock);
        // Only the copy needs the lock; building the JSON and writing the file come after it.
        snapshot = keyboardMappings;
    }

    file.setValue (key, snapshot.toJson());
    file.saveIfNeeded();
}

void MidiActionDispatcher::restoreKeyboardFrom (juce::PropertiesFile& file, const juce::String& key)
{
    KeyboardMappings restored;

    if (! readStoredMappings (file, key, restored))
        return;

    const juce::ScopedLock sl (lock);
    std::swap (keyboardMappings, restored);
}

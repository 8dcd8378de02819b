#include "app/MainComponent.h"

#include "core/DevLog.h"
#include "projects/EngineSession.h"

//==============================================================================
bramble::ProjectPersistence::ProjectSnapshot MainComponent::createProjectSnapshot()
{
    // The engine-level fields first, then every track that holds a loop with its audio.
    const auto tempo = engine.tempoBpm.load();
    const auto bars = engine.loopBars.load();
    const auto style = GrooveMachine::styleId (engine.grooveMachine.getStyleIndex());
    const auto rhythmOn = engine.grooveMachine.isActive() || engine.grooveStartPending.load();

    auto snapshot = bramble::EngineSession::capture (engine);
    snapshot.tempoBpm = tempo;
    snapshot.loopBars = bars;
    snapshot.rhythmStyle = style;
    snapshot.rhythmOn = rhythmOn;

    for (auto& track : snapshot.tracks)
        track.inputSourceName = sourceName (track.inputSource);

    return snapshot;
}

void MainComponent::loadProjectFromFile (const juce::File&, bool)
{
    DevLog::write ("loadProjectFromFile: not built yet");
}

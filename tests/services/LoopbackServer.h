#pragma once

#include "tests/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace bramble::test
{

//==============================================================================
/** Runs loopback_server.py for one test: answers per path as configure() says and records each
    request. Stops with the object, or by itself after timeoutSeconds.
*/
class LoopbackServer
{
public:
    explicit LoopbackServer (const juce::StringArray& tlsFiles = {}, int timeoutSeconds = 60)
    {
        folder.createDirectory();
        configure ({});

        juce::StringArray command { "/usr/bin/python3", getScript().getFullPathName(),
                                    "--config", configFile().getFullPathName(),
                                    "--log", logFile().getFullPathName(),
                                    "--port-file", portFile().getFullPathName(),
                                    "--timeout", juce::String (timeoutSeconds) };

        if (tlsFiles.size() == 2)
            command.addArray ({ "--cert", tlsFiles[0], "--key", tlsFiles[1] });

        if (process.start (command, 0))
            waitUntil ([this] { return portFile().loadFileAsString().getIntValue() > 0; });

        port = portFile().loadFileAsString().getIntValue();
    }

    ~LoopbackServer()
    {
        process.kill();
        folder.deleteRecursively();
    }

    bool isRunning() const { return port > 0; }

    juce::String getAddress (const juce::String& scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + juce::String (port);
    }

    /** Per path: an object with status, body, bodyBytes, delay, rate, hang, location. */
    void configure (const juce::var& answers)
    {
        configFile().replaceWithText (juce::JSON::toString (answers.isObject() ? answers : juce::var (new juce::DynamicObject())));
    }

    void answer (const juce::String& path, const juce::var& settings)
    {
        auto current = juce::JSON::parse (configFile());

        if (auto* object = current.getDynamicObject())
            object->setProperty (path, settings);

        configure (current);
    }

    /** The requests so far, oldest first: method, path, headers ([name, value] pairs), body and
        json (the body as Python's json read it, or null).
    */
    juce::Array<juce::var> requests() const
    {
        juce::Array<juce::var> result;
        juce::StringArray lines;
        lines.addLines (logFile().loadFileAsString());

        for (const auto& line : lines)
            if (line.isNotEmpty())
                result.add (juce::JSON::parse (line));

        return result;
    }

    /** How often a header occurs in a recorded request, ignoring case in its name. */
    static int countHeader (const juce::var& request, const juce::String& name, const juce::String& value = {})
    {
        int n = 0;

        if (const auto* headers = request["headers"].getArray())
            for (const auto& header : *headers)
                if (header[0].toString().equalsIgnoreCase (name) && (value.isEmpty() || header[1].toString() == value))
                    ++n;

        return n;
    }

    /** Beside this header. The compiler may see its path relative to the build folder, which
        holds the folder of the test and benchmark programs.
    */
    static juce::File getScript()
    {
        const auto buildFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
        return buildFolder.getChildFile (__FILE__).getSiblingFile ("loopback_server.py");
    }

private:
    juce::File configFile() const { return folder.getChildFile ("config.json"); }
    juce::File logFile() const { return folder.getChildFile ("requests.jsonl"); }
    juce::File portFile() const { return folder.getChildFile ("port"); }

    juce::File folder { juce::File::createTempFile ("loopback") };
    juce::ChildProcess process;
    int port = 0;
};

/** Runs the message loop until predicate holds or timeoutMs (stretched by the tests' time scale)
    passes; returns its last answer.
*/
inline bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) scaledMs (timeoutMs);

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

inline juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();

    for (const auto& [name, value] : members)
        o->setProperty (name, value);

    return juce::var (o);
}

} // namespace bramble::test

#include "services/WebService.h"

#include "core/DevLog.h"

#include <gtest/gtest.h>

namespace
{

TEST (WebService, OnlyALoopbackHttpAddressOverridesTheDefault)
{
    const juce::String fallback (bramble::WebService::kDefaultBaseAddress);
    // The .invalid ending is reserved and never resolves, so the default cannot reach a real host.
    EXPECT_TRUE (fallback.startsWith ("https://") && fallback.endsWith (".invalid"));

    struct Case
    {
        const char* value;
        const char* expected;
    };

    // The port cases mark the edges: 65535 is accepted, while 65536, 0 and a missing number are
    // not. A leading blank is not trimmed but refused.
    const Case cases[] = {
        { "", bramble::WebService::kDefaultBaseAddress },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080" },
        { "http://127.0.0.1:65535", "http://127.0.0.1:65535" },
        { "http://127.0.0.1:65536", bramble::WebService::kDefaultBaseAddress },
        { "http://127.0.0.1:0", bramble::WebService::kDefaultBaseAddress },
        { "http://127.0.0.1:", bramble::WebService::kDefaultBaseAddress },
        { "http://127.0.0.1:80/x", bramble::WebService::kDefaultBaseAddress },
        { "http://127.0.0.1:80@evil.invalid", bramble::WebService::kDefaultBaseAddress },
        { "https://127.0.0.1:8080", bramble::WebService::kDefaultBaseAddress },
        { "http://localhost:8080", bramble::WebService::kDefaultBaseAddress },
        { "http://example.invalid", bramble::WebService::kDefaultBaseAddress },
        { " http://127.0.0.1:8080", bramble::WebService::kDefaultBaseAddress },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bramble::WebService::resolveBaseAddress (c.value), juce::String (c.expected)) << c.value;

    EXPECT_TRUE (DevLog::snapshot().contains (juce::String ("ignored ") + bramble::WebService::kAddressVariable));
}

} // namespace

#pragma once

namespace bramble
{
//==============================================================================
/**
    What an edit in a popup changes of a record that may also change elsewhere while the popup
    is open: the fields named in which after differs from before are taken into live, and every
    other field keeps live's value. Any thread.
*/
template <typename Record, typename... Fields>
Record applyPopupEdit (const Record& before, const Record& after, Record live, Fields... fields)
{
    const auto take = [&] (auto field) {
        if (! (after.*field == before.*field))
            live.*field = after.*field;
    };

    (take (fields), ...);
    return live;
}
} // namespace bramble

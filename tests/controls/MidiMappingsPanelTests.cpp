/*
 * Drives MidiMappingsPanel against a real MidiActionDispatcher that holds three MIDI and three key
 * bindings at the start of each test. The panel shows one row for each registered action and polls
 * for changes, so after a learn the tests run the message loop until the row has changed, while
 * clearing and importing are checked at once. Export and import go through temporary files, and an
 * import either succeeds, possibly leaving out values beyond their range, or is refused with a
 * reason and changes nothing. Some cases use POSIX devices, a named pipe and a file size limit.
 */
#include "controls/ControlsFile.h"
#include "controls/MidiMappingsPanel.h"
#include "tests/ui/Snapshot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

bool pumpUntil (const std::function<bool()>& predicate)
{
    return bramble::test::pumpMessagesUntil (predicate, 5000);
}

// triggerClick only posts the click, so the handler is wrapped with a flag and the message loop
// runs until the flag is set. The button must already have a handler, because calling an empty
// std::function throws.
void click (juce::Button& button)
{
    bool clicked = false;
    const auto previous = button.onClick;
    button.onClick = [&] {
        clicked = true;
        previous();
    };

    button.triggerClick();
    pumpUntil ([&] { return clicked; });
}

// The pointers belong to the panel and go stale when it rebuilds its rows, so a row has to be
// looked up again after a step that may rebuild them. A child of an unexpected type shows up as a
// null pointer.
struct RowView
{
    juce::Label* name = nullptr;
    juce::Label* binding = nullptr;
    juce::TextButton* bind = nullptr;
    juce::TextButton* clear = nullptr;
};

juce::Component* rowsHolderOf (juce::Component& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return viewport->getViewedComponent();

    return nullptr;
}

/** The rows as the panel shows them: four children each, name, binding, bind and clear. */
std::vector<RowView> rowsOf (juce::Component& panel)
{
    std::vector<RowView> rows;
    auto* holder = rowsHolderOf (panel);

    // Rows are told apart only by position: children 0 to 3 are the first row, 4 to 7 the second.
    // An incomplete group at the end is left out, and a missing holder gives no rows.
    for (int i = 0; holder != nullptr && i + 3 < holder->getNumChildComponents(); i += 4)
        rows.push_back ({ dynamic_cast<juce::Label*> (holder->getChildComponent (i)),
                          dynamic_cast<juce::Label*> (holder->getChildComponent (i + 1)),
                          dynamic_cast<juce::TextButton*> (holder->getChildComponent (i + 2)),
                          dynamic_cast<juce::TextButton*> (holder->getChildComponent (i + 3)) });

    return rows;
}

RowView rowFor (juce::Component& panel, const juce::String& actionId)
{
    for (const auto& row : rowsOf (panel))
        if (row.name != nullptr && row.name->getText() == actionId)
            return row;

    ADD_FAILURE() << "no row for " << actionId;
    return {};
}

juce::TextButton* bottomButton (juce::Component& panel, const juce::String& text)
{
    for (auto* child : panel.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

MidiTrigger pads (int note)
{
    return { "id-1", "Pads", 1, 0, note };
}

//==============================================================================
struct PanelTest : ::testing::Test
{
    MidiActionDispatcher dispatcher;
    juce::StringArray fired;
    // Counts the panel's reports of a change, not the bindings changed: one import of several
    // bindings adds one.
    int changes = 0;

    void SetUp() override
    {
        // The ids are registered out of order, so the row order cannot come from the order of
        // registration.
        for (const auto* id : { "track.1.tap", "pad.2.hit", "pad.10.hit", "global.stopAll", "global.playAll", "drum.fill" })
            dispatcher.registerTrigger (id, [this, id] { fired.add (id); });

        auto midi = dispatcher.getMappingsSnapshot();
        midi.set ("global.playAll", pads (60));
        midi.set ("drum.fill", { {}, {}, 0, 1, 7 });
        // No handler is registered for this id, so it gets no row, yet it counts and is exported
        // like the others.
        midi.set ("track.9.tap", pads (61));
        dispatcher.setMappingsFromVar (midi.toVar());

        dispatcher.keyboardMappings.set ("global.playAll", { 32, 0 });
        // Key code 0 matches no key: the row reads "(unbound)", although the entry still counts in
        // the map.
        dispatcher.keyboardMappings.set ("global.stopAll", { 0, 0 });
        dispatcher.keyboardMappings.set ("pad.2.hit", { 'K', 2 });
    }

    void TearDown() override
    {
        dispatcher.clearRegistrations();
    }

    std::unique_ptr<MidiMappingsPanel> makePanel()
    {
        auto panel = std::make_unique<MidiMappingsPanel> (dispatcher);
        panel->onChanged = [this] { ++changes; };
        return panel;
    }

    // Gives both maps as one string, so a single comparison shows a change in any binding, also in
    // one without a row.
    juce::String state() const
    {
        return dispatcher.getMappingsSnapshot().toJson() + " " + dispatcher.keyboardMappings.toJson();
    }
};

TEST_F (PanelTest, RowsFollowTheDispatcherOrderWithTheirBindings)
{
    auto panel = makePanel();
    const auto rows = rowsOf (*panel);

    // Sorted as text, pad.10.hit comes before pad.2.hit. A row with both bindings names the key
    // first.
    const std::pair<const char*, const char*> expected[] = {
        { "drum.fill", "MIDI CC 7 ch any (any device)" },
        { "global.playAll", "Key spacebar   MIDI Note 60 ch 1 (Pads)" },
        { "global.stopAll", "(unbound)" },
        { "pad.10.hit", "(unbound)" },
        { "pad.2.hit", "Key ctrl + K" },
        { "track.1.tap", "(unbound)" },
    };

    ASSERT_EQ (rows.size(), std::size (expected));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].name->getText(), expected[i].first);
        EXPECT_EQ (rows[i].binding->getText(), expected[i].second);
        EXPECT_EQ (rows[i].bind->getButtonText(), "Bind...");
        EXPECT_EQ (rows[i].clear->getButtonText(), "Clear");
    }

    EXPECT_EQ (panel->getWidth(), 560);
    EXPECT_EQ (panel->getHeight(), 420);
    // Six rows at 36 pixels each give the height, and 528 is the panel's 560 less 32. Within a row
    // the name ends at 152 and the binding at 342; then come a gap of 8, the bind button of 100, a
    // gap of 6 and the clear button, which ends at 528.
    EXPECT_EQ (rowsHolderOf (*panel)->getBounds(), juce::Rectangle<int> (0, 0, 528, 6 * 36));
    EXPECT_EQ (rows[1].name->getBounds(), juce::Rectangle<int> (0, 36, 152, 32));
    EXPECT_EQ (rows[1].binding->getBounds(), juce::Rectangle<int> (152, 36, 190, 32));
    EXPECT_EQ (rows[1].bind->getBounds(), juce::Rectangle<int> (350, 36, 100, 32));
    EXPECT_EQ (rows[1].clear->getBounds(), juce::Rectangle<int> (456, 36, 72, 32));

    struct Layout
    {
        int width;
        int exportX, exportWidth, importX, importWidth, clearAllX, clearAllWidth, closeX;
    };

    // The buttons are laid out from the right, with a margin of 16 and gaps of 8. At width 200
    // Close takes 88 to 184, Clear All gets what is left between 16 and 80, which is 64, and the
    // other two shrink to width 0.
    const Layout layouts[] = {
        { 560, 136, 96, 240, 96, 344, 96, 448 },
        { 200, 16, 0, 16, 0, 16, 64, 88 },
    };

    for (const auto& l : layouts)
    {
        panel->setSize (l.width, 420);
        EXPECT_EQ (bottomButton (*panel, "Export...")->getBounds(), juce::Rectangle<int> (l.exportX, 364, l.exportWidth, 40)) << l.width;
        EXPECT_EQ (bottomButton (*panel, "Import...")->getBounds(), juce::Rectangle<int> (l.importX, 364, l.importWidth, 40)) << l.width;
        EXPECT_EQ (bottomButton (*panel, "Clear All")->getBounds(), juce::Rectangle<int> (l.clearAllX, 364, l.clearAllWidth, 40)) << l.width;
        EXPECT_EQ (bottomButton (*panel, "Close")->getBounds(), juce::Rectangle<int> (l.closeX, 364, 96, 40)) << l.width;
    }

    dispatcher.clearRegistrations();
    panel->refreshRows();
    EXPECT_TRUE (rowsOf (*panel).empty());
    EXPECT_EQ (rowsHolderOf (*panel)->getHeight(), 1);
}

TEST_F (PanelTest, LearnThroughTheKeyHandler)
{
    auto panel = makePanel();
    // With nothing armed the panel leaves the key alone and returns false, which lets JUCE offer
    // it to others.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 'k')));

    // The first poll rebuilds the rows once, as bindings exist, without reporting a change.
    click (*rowFor (*panel, "global.stopAll").bind);
    EXPECT_EQ (dispatcher.getArmedLearnAction(), "global.stopAll");
    ASSERT_TRUE (pumpUntil ([&] { return rowFor (*panel, "global.stopAll").bind->getButtonText() == "Listening..."; }));
    EXPECT_EQ (changes, 0);

    // Ctrl + K already belongs to pad.2.hit. While learning, the key is bound and not played, so
    // fired stays empty.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 'k')));
    ASSERT_NE (dispatcher.keyboardMappings.find ("global.stopAll"), nullptr);
    EXPECT_EQ (*dispatcher.keyboardMappings.find ("global.stopAll"), (KeyTrigger { 'K', 2 }));
    EXPECT_TRUE (fired.isEmpty());

    // It replaced the code-0 binding: the counts stay, so the poll reports no change.
    ASSERT_TRUE (pumpUntil ([&] { return rowFor (*panel, "global.stopAll").binding->getText() == "Key ctrl + K"; }));
    EXPECT_EQ (rowFor (*panel, "global.stopAll").bind->getButtonText(), "Bind...");
    EXPECT_EQ (changes, 0);

    // A learn that adds a binding is reported once.
    click (*rowFor (*panel, "track.1.tap").bind);
    ASSERT_TRUE (pumpUntil ([&] { return rowFor (*panel, "track.1.tap").bind->getButtonText() == "Listening..."; }));
    // Escape does not cancel the learn; it is bound like any other key.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (pumpUntil ([&] { return changes == 1; }));
    EXPECT_EQ (dispatcher.keyboardMappings.find ("track.1.tap")->keyCode, juce::KeyPress::escapeKey);

    // Clicking "Listening..." again disarms without binding.
    const auto before = state();
    click (*rowFor (*panel, "pad.10.hit").bind);
    ASSERT_TRUE (pumpUntil ([&] { return rowFor (*panel, "pad.10.hit").bind->getButtonText() == "Listening..."; }));
    click (*rowFor (*panel, "pad.10.hit").bind);
    EXPECT_TRUE (dispatcher.getArmedLearnAction().isEmpty());
    ASSERT_TRUE (pumpUntil ([&] { return rowFor (*panel, "pad.10.hit").bind->getButtonText() == "Bind..."; }));
    EXPECT_EQ (state(), before);
    EXPECT_EQ (changes, 1);

    // Closing the window disarms whatever is armed.
    dispatcher.armLearn ("drum.fill");
    // The learn was armed at the dispatcher, not through a row, so the panel must disarm on
    // destruction whatever the id.
    panel.reset();
    EXPECT_TRUE (dispatcher.getArmedLearnAction().isEmpty());
}

TEST_F (PanelTest, ClearClearAllAndClose)
{
    auto panel = makePanel();
    int closes = 0;
    panel->onClose = [&] { ++closes; };

    // Clear removes both the key and the MIDI binding of its own action and leaves the others,
    // here drum.fill.
    click (*rowFor (*panel, "global.playAll").clear);
    EXPECT_EQ (rowFor (*panel, "global.playAll").binding->getText(), "(unbound)");
    EXPECT_EQ (dispatcher.getMappingsSnapshot().find ("global.playAll"), nullptr);
    EXPECT_EQ (dispatcher.keyboardMappings.find ("global.playAll"), nullptr);
    EXPECT_NE (dispatcher.getMappingsSnapshot().find ("drum.fill"), nullptr);
    EXPECT_EQ (changes, 1);

    panel->clearAllBindings();
    // The count covers track.9.tap too, so clearing all reaches bindings that have no row.
    EXPECT_EQ (dispatcher.getMappingCount(), 0);
    EXPECT_EQ (dispatcher.keyboardMappings.getCount(), 0);
    EXPECT_EQ (changes, 2);

    for (const auto& row : rowsOf (*panel))
        EXPECT_EQ (row.binding->getText(), "(unbound)");

    click (*bottomButton (*panel, "Close"));
    EXPECT_EQ (closes, 1);
}

TEST_F (PanelTest, ExportThenImportGivesTheSameBindings)
{
    auto panel = makePanel();
    const juce::TemporaryFile temp (".json");
    // The file starts out longer than the export, so an export that wrote over it in place without
    // cutting it off would leave a tail of x.
    ASSERT_TRUE (temp.getFile().replaceWithText (juce::String::repeatedString ("x", 5000)));

    const auto exported = state();
    ASSERT_TRUE (panel->exportToFile (temp.getFile()).wasOk());

    const auto text = temp.getFile().loadFileAsString();
    EXPECT_EQ (text, bramble::ControlsFile::toJson (dispatcher.getMappingsSnapshot(), dispatcher.keyboardMappings)) << "no tail of the old content";
    EXPECT_TRUE (text.startsWith ("{\"midi\": {\"drum.fill\""));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // Loading as a string drops a byte order mark, so only the file size can show that none was
    // written.
    EXPECT_EQ (temp.getFile().getSize(), (juce::int64) text.getNumBytesAsUTF8());

    panel->clearAllBindings();
    changes = 0;
    ASSERT_TRUE (panel->importFromFile (temp.getFile()).wasOk());
    EXPECT_EQ (state(), exported);
    EXPECT_NE (dispatcher.getMappingsSnapshot().find ("track.9.tap"), nullptr) << "bindings without a row travel too";
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (rowFor (*panel, "drum.fill").binding->getText(), "MIDI CC 7 ch any (any device)");

    const auto midiOnly = R"({"global.stopAll": {"device": "", "channel": 2, "kind": "note", "dataByte": 50}})";
    const auto keysOnly = R"({"global.stopAll": {"keyCode": 83, "modifiers": 1}})";
    const auto keysBefore = dispatcher.keyboardMappings.toJson();

    // A file with only one of the two members empties the other map, whereas a bare MIDI map,
    // which has neither member, leaves the keys alone. Each case holds the file and both maps
    // expected after it.
    const std::tuple<const char*, juce::String, juce::String, juce::String> cases[] = {
        { "only midi", juce::String ("{\"midi\": ") + midiOnly + "}", midiOnly, "{}" },
        { "only keyboard", juce::String ("{\"keyboard\": ") + keysOnly + "}", "{}", keysOnly },
        { "a bare MIDI map keeps the keys", midiOnly, midiOnly, keysBefore },
    };

    for (const auto& [what, file, midiAfter, keysAfter] : cases)
    {
        // The full export goes in first, so every case starts with both maps filled and a map that
        // should be emptied cannot be empty already.
        ASSERT_TRUE (temp.getFile().replaceWithText (text));
        ASSERT_TRUE (panel->importFromFile (temp.getFile()).wasOk());
        ASSERT_TRUE (temp.getFile().replaceWithText (file));
        ASSERT_TRUE (panel->importFromFile (temp.getFile()).wasOk()) << what;

        // Parsing and printing the expected text gives it the spacing of toJson, so only the
        // content is compared.
        EXPECT_EQ (dispatcher.getMappingsSnapshot().toJson(), juce::JSON::toString (juce::JSON::parse (midiAfter), true)) << what;
        EXPECT_EQ (dispatcher.keyboardMappings.toJson(), juce::JSON::toString (juce::JSON::parse (keysAfter), true)) << what;
    }
}

TEST_F (PanelTest, BadImportsChangeNothingAndSayWhy)
{
    auto panel = makePanel();
    const auto before = state();
    const juce::TemporaryFile temp (".json");

    const auto valid = bramble::ControlsFile::toJson (dispatcher.getMappingsSnapshot(), dispatcher.keyboardMappings);
    // Apart from its size this file is valid, because trailing spaces are allowed, so only the
    // limit on the size can refuse it.
    const auto oversized = valid + juce::String::repeatedString (" ", (int) bramble::ControlsFile::kMaxFileBytes);
    const auto deep = "{\"midi\": " + juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000) + "}";
    // For 32 levels this writes 29 arrays within one another below the three objects, and for 33
    // it writes 30, one more than the reader takes.
    const auto nestedControls = [] (int levels) {
        // The object, "midi" and the binding are three levels; the rest is an unknown member.
        return R"({"midi": {"drum.fill": {"dataByte": 7, "x": )" + juce::String::repeatedString ("[", levels - 3)
               + juce::String::repeatedString ("]", levels - 3) + "}}}";
    };

    struct Case
    {
        const char* what;
        juce::String text;
        const char* reason;
    };

    // Counts run over both members: 5, "x" and the empty array make three bindings that are not
    // objects. drum.fill is valid in that file and must still not be taken. The kind must be in
    // lower case, so "CC" and the key code true give two bindings of the wrong type.
    const Case cases[] = {
        { "broken JSON", R"({"midi": {"drum.fill": {"kind": "cc")", "not valid JSON" },
        { "top-level array", R"([{"midi": {}}])", "does not hold a JSON object" },
        { "top-level number", "42", "not valid JSON" },
        { "empty file", "", "empty" },
        { "over 1 MiB", oversized, "larger than 1 MiB" },
        { "nesting too deep", deep, "nested deeper than 32 levels" },
        { "members that are not objects", R"({"midi": {"pad.1.hit": 5, "pad.2.hit": "x", "drum.fill": {"dataByte": 7}}, "keyboard": {"global.playAll": []}})", "3 bindings are not objects." },
        { "a bare map with a member that is not an object", R"({"drum.fill": {"dataByte": 7}, "pad.1.hit": true})", "1 binding is not an object." },
        { "more digits than the parser can hold", R"({"midi": {"drum.fill": {"channel": 1234567890123456789012}}})", "more than 18 digits" },
        { "midi is not an object", R"({"midi": [], "keyboard": {}})", "\"midi\" is not an object." },
        { "keyboard is not an object", R"({"keyboard": 3})", "\"keyboard\" is not an object." },
        { "an unrelated object", R"({"name": "My project", "version": 2, "tracks": {"count": 4}})", "neither \"midi\" nor \"keyboard\"" },
        { "an empty object", "{}", "neither \"midi\" nor \"keyboard\"" },
        { "text after the object", valid + " junk", "text follows the end of the value" },
        { "two objects", valid + valid, "text follows the end of the value" },
        { "an exponent that overflows the parser", R"({"midi": {"drum.fill": {"channel": 1e2147483648}}})", "exponent has more than 4 digits" },
        { "a minus before a letter", R"({"midi": {"drum.fill": {"channel": -x999999999999999999}}})", "a digit is missing" },
        { "a string for a number", R"({"midi": {"drum.fill": {"channel": "abc", "dataByte": 7}}})", "1 binding has a value of the wrong type." },
        { "null for a number", R"({"midi": {"drum.fill": {"dataByte": null}}})", "1 binding has a value of the wrong type." },
        { "an unknown kind", R"({"midi": {"drum.fill": {"kind": "CC", "dataByte": 7}}, "keyboard": {"pad.1.hit": {"keyCode": true}}})", "2 bindings have values of the wrong type." },
        { "nested 33 levels", nestedControls (33), "nested deeper than 32 levels" },
    };

    for (const auto& c : cases)
    {
        // The null line ending keeps JUCE from converting line breaks, so the file holds exactly
        // the text of the case.
        ASSERT_TRUE (temp.getFile().replaceWithText (c.text, false, false, nullptr));
        const auto result = panel->importFromFile (temp.getFile());

        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Could not read " + temp.getFile().getFileName() + "\n")) << c.what << ": " << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << c.what << ": " << result.getErrorMessage();
        EXPECT_EQ (state(), before) << c.what;
    }

    // Reading /dev/zero never comes to an end, so it has to be refused by its type and not by what
    // it holds.
    const std::pair<juce::File, const char*> files[] = {
        { temp.getFile().getParentDirectory(), "It is a folder." },
        { temp.getFile().getSiblingFile ("no-such-controls.json"), "cannot be opened" },
        { juce::File ("/dev/zero"), "It is not a regular file." },
    };

    for (const auto& [file, reason] : files)
    {
        const auto result = panel->importFromFile (file);
        EXPECT_TRUE (result.getErrorMessage().contains (reason)) << file.getFullPathName() << ": " << result.getErrorMessage();
    }

    EXPECT_EQ (state(), before);
    EXPECT_EQ (changes, 0);

    // Exactly the deepest nesting the reader takes is read.
    ASSERT_TRUE (temp.getFile().replaceWithText (nestedControls (32)));
    const auto deepest = panel->importFromFile (temp.getFile());
    EXPECT_TRUE (deepest.wasOk()) << deepest.getErrorMessage();
}

TEST_F (PanelTest, BindingsToActionsThatDoNotExistAreRefusedWithTheirCount)
{
    auto panel = makePanel();
    const auto before = state();
    const juce::TemporaryFile temp (".json");

    juce::StringArray unknown;

    // Only tracks 1 to 64 are accepted, so of 9,000 bindings 9000 - 64 = 8936 are refused,
    // although just track.1.tap has a handler here.
    for (int i = 1; i <= 9000; ++i)
        unknown.add ("\"track." + juce::String (i) + ".tap\": {\"dataByte\": 7}");

    const auto named = [] (int length) {
        return R"({"midi": {"drum.fill": {"deviceName": ")" + juce::String::repeatedString ("n", length) + R"(", "dataByte": 7}}})";
    };

    struct Case
    {
        const char* what;
        juce::String text;
        const char* reason; // empty: imported
    };

    // The two cases that import come last: before is taken once and changes is not reset, so a
    // refused case after them would fail its checks.
    const Case cases[] = {
        { "9,000 track bindings, all but 64 beyond the last track", "{\"midi\": {" + unknown.joinIntoString (",") + "}}",
          "8936 bindings name actions that do not exist." },
        { "a key for an action nobody registers", R"({"midi": {"drum.fill": {"dataByte": 7}}, "keyboard": {"global.nothing": {"keyCode": 65}}})",
          "1 binding names an action that does not exist." },
        { "track 65", R"({"midi": {"track.65.tap": {"dataByte": 7}}})", "1 binding names an action that does not exist." },
        { "a track number with a leading zero", R"({"midi": {"track.09.tap": {"dataByte": 7}}})", "1 binding names an action that does not exist." },
        { "an action no track has", R"({"midi": {"track.2.explode": {"dataByte": 7}}})", "1 binding names an action that does not exist." },
        { "a device name longer than any device's", named (257), "1 binding names a device in more than 256 characters." },
        { "tracks that come and go, up to the last one", R"({"midi": {"track.64.tap": {"dataByte": 7}, "track.2.tap": {"dataByte": 8}}})", "" },
        { "a device name of 256 characters", named (256), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (temp.getFile().replaceWithText (c.text));
        const auto result = panel->importFromFile (temp.getFile());

        if (*c.reason == 0)
        {
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_NE (state(), before);
            continue;
        }

        EXPECT_EQ (result.getErrorMessage(), "Could not read " + temp.getFile().getFileName() + "\n" + c.reason);
        EXPECT_EQ (state(), before);
        EXPECT_EQ (changes, 0);
    }
}

TEST_F (PanelTest, ANamedPipeIsRefusedAtOnce)
{
    auto panel = makePanel();
    const auto before = state();
    const juce::TemporaryFile temp (".json");
    const auto fifo = temp.getFile();
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // A writer that would hand a reader blocked in open a valid file. The reader may also
    // close before the writer writes.
    std::signal (SIGPIPE, SIG_IGN);
    // Opening a pipe for writing blocks until someone opens it for reading, so the writer runs on
    // its own thread. Its write may fail when the reader has gone, which is why SIGPIPE is ignored
    // and the result unused.
    std::thread writer ([&] {
        const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY);
        const auto valid = bramble::ControlsFile::toJson ({}, {});
        [[maybe_unused]] const auto written = ::write (fd, valid.toRawUTF8(), valid.getNumBytesAsUTF8());
        ::close (fd);
    });

    // An import that read the pipe to its end could be given valid JSON by the writer and succeed,
    // so the message checked below must come from the kind of file.
    const auto result = panel->importFromFile (fifo);

    // Release the writer, which waits for a reader.
    const int reader = ::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    // The reader stays open until the writer has ended. Closing it first could leave the writer
    // waiting in open for good, and the join with it.
    writer.join();
    ::close (reader);

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "Could not read " + fifo.getFileName() + "\nIt is not a regular file.");
    EXPECT_EQ (state(), before);
    EXPECT_EQ (changes, 0);
}

// A value out of range costs only its own binding: the import still succeeds, reports the number
// left out through leftOut, and takes the rest. This differs from a value of the wrong type, which
// refuses the whole file.
TEST_F (PanelTest, ValuesOutOfRangeAreLeftOutAndTheOtherBindingsTaken)
{
    auto panel = makePanel();
    const juce::TemporaryFile temp (".json");

    struct Case
    {
        const char* what;
        const char* midi; // the members of "drum.fill"
        const char* key; // the members of "pad.2.hit"
        bool midiTaken, keyTaken;
    };

    // Channels run from 0 to 16, data bytes from 0 to 127 and modifiers from 0 to 7. Key code
    // 536870911 is taken and 536870912 is not; of the negative codes here the media key passes,
    // while -1 and -2 do not. 1e400 is beyond what a double holds and is left out too.
    const Case cases[] = {
        { "the edges of every range", R"("channel": 16, "dataByte": 127)", R"("keyCode": 1114111, "modifiers": 7)", true, true },
        { "any channel, the lowest byte", R"("channel": 0, "dataByte": 0)", R"("keyCode": 0, "modifiers": 0)", true, true },
        { "a special key", R"("dataByte": 5)", R"("keyCode": 268435568)", true, true },
        { "the last key symbol", R"("dataByte": 5)", R"("keyCode": 536870911)", true, true },
        { "a media key", R"("dataByte": 5)", R"("keyCode": -1114368, "modifiers": 1)", true, true },
        { "channel 99999 and key code -1", R"("channel": 99999, "dataByte": 7)", R"("keyCode": -1)", false, false },
        { "channel 17 and every modifier bit", R"("channel": 17)", R"("keyCode": 65, "modifiers": 2147483647)", false, false },
        { "channel -1 and modifier 8", R"("channel": -1)", R"("keyCode": 65, "modifiers": 8)", false, false },
        { "data byte 4096 and a key past the last key symbol", R"("dataByte": 4096)", R"("keyCode": 536870912)", false, false },
        { "data byte 128 and a negative key", R"("dataByte": 128)", R"("keyCode": -2)", false, false },
        { "data byte -1", R"("dataByte": -1)", R"("keyCode": 32)", false, true },
        { "numbers no int holds", R"("channel": 1e300, "dataByte": -1e300)", R"("keyCode": 99999999999)", false, false },
        { "a number not finite", R"("channel": 1e400)", R"("keyCode": 32)", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // global.playAll and global.stopAll are in range in every case, which shows that a
        // neighbour left out does not take them with it.
        const auto text = juce::String (R"({"midi": {"drum.fill": {)") + c.midi + R"(}, "global.playAll": {"dataByte": 9}}, "keyboard": {"pad.2.hit": {)" + c.key
                          + R"(}, "global.stopAll": {"keyCode": 83, "modifiers": 1}}})";
        ASSERT_TRUE (temp.getFile().replaceWithText (text, false, false, nullptr));

        juce::String leftOut;
        const auto result = panel->importFromFile (temp.getFile(), &leftOut);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        // SetUp bound both ids, so a new value that is left out must also remove the old binding
        // instead of keeping it.
        EXPECT_EQ (dispatcher.getMappingsSnapshot().find ("drum.fill") != nullptr, c.midiTaken);
        EXPECT_EQ (dispatcher.keyboardMappings.find ("pad.2.hit") != nullptr, c.keyTaken);
        ASSERT_NE (dispatcher.getMappingsSnapshot().find ("global.playAll"), nullptr);
        EXPECT_EQ (dispatcher.getMappingsSnapshot().find ("global.playAll")->dataByte, 9);
        EXPECT_EQ (dispatcher.keyboardMappings.find ("global.stopAll")->keyCode, 83);

        const auto skipped = (c.midiTaken ? 0 : 1) + (c.keyTaken ? 0 : 1);

        if (skipped == 0)
            EXPECT_EQ (leftOut, "");
        else
            EXPECT_TRUE (leftOut.contains (skipped == 1 ? "1 binding has a value outside its range and was left out."
                                                        : "2 bindings have values outside their ranges and were left out."))
                << leftOut;
    }
}

// A binding without members is not an error, but it binds nothing. drum.fill was bound by SetUp,
// so its entry has to go, while global.playAll beside it is taken.
TEST_F (PanelTest, AnEmptyObjectBindsNothing)
{
    auto panel = makePanel();
    const juce::TemporaryFile temp (".json");
    ASSERT_TRUE (temp.getFile().replaceWithText (R"({"midi": {"drum.fill": {}, "global.playAll": {"dataByte": 9}}, "keyboard": {"pad.1.hit": {}}})"));

    const auto result = panel->importFromFile (temp.getFile());
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (dispatcher.getMappingsSnapshot().find ("drum.fill"), nullptr);
    EXPECT_NE (dispatcher.getMappingsSnapshot().find ("global.playAll"), nullptr);
    EXPECT_EQ (dispatcher.keyboardMappings.find ("pad.1.hit"), nullptr);
}

TEST_F (PanelTest, ExportFailuresAreReported)
{
    auto panel = makePanel();
    const juce::TemporaryFile temp (".json");

    // The targets are a folder, a path whose folder does not exist, and /dev/full, a Linux device
    // where writes fail for lack of space.
    for (const auto& file : { temp.getFile().getParentDirectory(),
                              temp.getFile().getSiblingFile ("missing-folder").getChildFile ("controls.json"),
                              juce::File ("/dev/full") })
    {
        const auto result = panel->exportToFile (file);
        EXPECT_TRUE (result.failed()) << file.getFullPathName();
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Could not write " + file.getFileName())) << result.getErrorMessage();
    }

    // A disk that fills up: nothing fits, or only the first bytes do. The old file stays whole
    // and no temporary file is left beside it.
    const auto previous = juce::String::repeatedString ("previous ", 100);
    ASSERT_TRUE (temp.getFile().replaceWithText (previous));

    for (const rlim_t limit : { rlim_t (0), rlim_t (8) })
    {
        // This runs in a child process started by EXPECT_EXIT, since the lowered limit, the
        // ignored signal and the exit must not touch the other tests.
        const auto run = [&] {
            // By default going past the limit kills the process with SIGXFSZ; with the signal
            // ignored the write fails with an error, as it does on a full disk.
            std::signal (SIGXFSZ, SIG_IGN);
            const rlimit size { limit, limit };
            setrlimit (RLIMIT_FSIZE, &size);
            const auto result = panel->exportToFile (temp.getFile());
            const bool whole = temp.getFile().loadFileAsString() == previous;
            const bool alone = temp.getFile().getParentDirectory().findChildFiles (juce::File::findFiles, true, "*" + temp.getFile().getFileNameWithoutExtension() + "_temp*").isEmpty();
            // The child hands its verdict back through its exit code, so the four conditions are
            // folded into it: 0 when all hold, 1 otherwise.
            std::exit (result.failed() && result.getErrorMessage().startsWith ("Could not write ") && whole && alone ? 0 : 1);
        };

        EXPECT_EXIT (run(), ::testing::ExitedWithCode (0), "") << "limit " << limit;
    }
}

} // namespace

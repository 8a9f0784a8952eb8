/*
 * Tests the self-check, which runs each example circuit file, an editing scenario and a
 * narrow-window scenario, writes one log line per run to selfcheck.log and has pictures written
 * through a ScreenshotWriter. The fixture creates a temporary folder with an examples subfolder,
 * tests write circuit files into it, and the whole tree is removed when the fixture is destroyed.
 * RecordingWriter takes the place of the real writer: it keeps the file names it was asked to
 * write, in call order, and reports the success chosen by the test.
 */
#include "app/self_check/self_check.h"

#include "app/app_fixture.h"
#include "app/window.h"
#include "render/recording_gfx.h"
#include "support/run_cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <fstream>

namespace kestrovale {
namespace {

namespace fs = std::filesystem;

// Keeps only the file name of each path, so expectations do not depend on the temporary folder.
class RecordingWriter : public ScreenshotWriter {
public:
    std::vector<std::string> written;
    // Returned by every write; set to false, each picture fails and so does the run it belongs to.
    bool succeed = true;

    bool writeWindow(App&, const std::string& path) override { return record(path); }
    bool writeCatalogue(const std::string& path) override { return record(path); }

private:
    bool record(const std::string& path) {
        written.push_back(fs::path(path).filename().string());
        return succeed;
    }
};

class SelfCheck : public test::AppTest {
protected:
    // The process id in the name keeps test processes running at once from sharing or deleting
    // each other's folders.
    fs::path root = fs::temp_directory_path() / ("kestrovale-selfcheck-" + std::to_string(::getpid()));
    fs::path examples = root / "examples";
    fs::path out = root / "out";
    RecordingWriter writer;

    SelfCheck() { fs::create_directories(examples); }
    ~SelfCheck() override { fs::remove_all(root); }

    // Binary mode keeps the "\n" line endings of the circuit texts as written.
    void example(const std::string& name, const std::string& text) {
        std::ofstream(examples / name, std::ios::binary) << text;
    }
    // Splits the log with getline, so a final newline adds no empty last line.
    std::vector<std::string> logLines() const {
        std::istringstream in(test::readFile(out / "selfcheck.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

constexpr const char* rcCircuit = "Kestrovale 1\n$ dt 1e-4\n$ tdiv 1e-3\n"
                                  "V 0 4 0 0 0 0 1 \"U1\" v=5\n"
                                  "R 0 0 4 0 0 0 2 \"R1\" r=1000\n"
                                  "C 4 0 4 4 0 0 3 \"C1\" c=1e-6 pol=0\n"
                                  "W 4 4 0 4 0 0 4 \"\"\n"
                                  "GND 0 4 0 5 0 0 5 \"\"\n";

// Two different ideal sources in parallel: the first step fails.
constexpr const char* conflictingSources = "Kestrovale 1\n"
                                           "V 0 4 0 0 0 0 1 \"U1\" v=5\n"
                                           "V 0 4 0 0 0 0 2 \"U2\" v=3\n"
                                           "GND 0 4 0 5 0 0 3 \"\"\n";

// 10 ms of waveform is shorter than half a second, so the run stops at 0.01 s; at a step of 1e-4 s
// that is 0.01 / 1e-4 = 100 steps.
TEST_F(SelfCheck, RunsForTheShorterOfHalfASecondAndTheWaveformTime) {
    example("rc.kesv", rcCircuit);
    const ExampleRun run = runExample(app, (examples / "rc.kesv").string());
    EXPECT_TRUE(run.error.empty()) << run.error;
    // 1 ms per division: a 10 ms waveform at 0.1 ms per step.
    EXPECT_NEAR(run.simulatedTime, 0.01, 1e-9);
    EXPECT_EQ(run.steps, 100);
    EXPECT_EQ(selfCheckLogLine(run), "rc: 100 steps, t = 10 ms, ok, 0 non-converged steps");
}

// notes.txt is not an example file and gets no log line. The five lines are three examples, the
// editing scenario and a summary, where a_rc and the editing run pass while the conflicting and
// the unreadable files fail.
TEST_F(SelfCheck, LogsEveryExampleAndFailsOnAnyError) {
    example("a_rc.kesv", rcCircuit);
    example("b_conflict.kesv", conflictingSources);
    example("c_garbage.kesv", "no circuit here");
    example("notes.txt", "not an example");
    EXPECT_FALSE(runSelfCheck(app, out.string(), examples.string(), writer));
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("a_rc: 100 steps", 0), 0u) << lines[0];
    // The conflicting circuit is read but its first step fails, so it logs 0 steps and lacks ",
    // ok,".
    EXPECT_EQ(lines[1].rfind("b_conflict: 0 steps, t = 0 s, ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].find(", ok,"), std::string::npos);
    EXPECT_EQ(lines[2].rfind("c_garbage: 0 steps", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("editing: ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "2 passed, 2 failed");
    // The failed run is photographed with its error; the unreadable one cannot be.
    EXPECT_EQ(writer.written, (std::vector<std::string>{"a_rc.png", "b_conflict.png", "editing.png",
                                                        "window.png", "catalogue.png"}));
}

// With one good example the two passes are that example and the editing scenario.
TEST_F(SelfCheck, PassesWhenEveryExampleRunsAndEveryPictureIsWritten) {
    example("rc.kesv", rcCircuit);
    EXPECT_TRUE(runSelfCheck(app, out.string(), examples.string(), writer));
    EXPECT_EQ(logLines().back(), "2 passed, 0 failed");
    // The circuit is empty afterwards because the last picture is taken of the empty window.
    EXPECT_TRUE(app.sim.circuit.elements.empty()); // the empty window is the last picture
    writer.succeed = false;
    // When the writer fails, both runs count as failed even though they simulated correctly.
    EXPECT_FALSE(runSelfCheck(app, out.string(), examples.string(), writer));
    EXPECT_EQ(logLines().back(), "0 passed, 2 failed");
}

TEST_F(SelfCheck, TheEditingScenarioBuildsALitLedCircuitByGestures) {
    const EditingRun run = runEditingScenario(app);
    EXPECT_TRUE(run.error.empty()) << run.error;
    // 9 V less the LED's forward voltage across 1 kΩ.
    EXPECT_GT(run.ledCurrent, 6.5e-3);
    EXPECT_LT(run.ledCurrent, 7.5e-3);
    EXPECT_EQ(editingLogLine(run).rfind(
                  "editing: U1 R1 D1, 1 ground and 4 wires built by gestures; the LED carries 7", 0),
              0u)
        << editingLogLine(run);
    // The scenario leaves the simulation running.
    EXPECT_TRUE(app.simRunning);
}

// The RLC example in the smallest window: every toolbar button, a pane for volts and one for
// amps, two pictures, and the window's own size afterwards.
TEST_F(SelfCheck, TheNarrowWindowShowsEveryButtonAndAPanePerUnit) {
    // Filled by the picture callback, once per picture, with its name and the client width at that
    // moment.
    std::vector<std::string> pictures;
    std::vector<float> widths;
    const InstrumentsRun run = runNarrowWindowScenario(
        app, std::string(KESTROVALE_EXAMPLES) + "/" + narrowWindowExample, [&](const std::string& name) {
            // Painting into a RecordingGfx makes the toolbar lay itself out as it would for a real
            // picture.
            RecordingGfx gfx; // lays the toolbar out as a picture would
            paintWindow(app, gfx);
            pictures.push_back(name);
            widths.push_back(app.clientWidth);
            return true;
        });
    EXPECT_TRUE(run.error.empty()) << run.error;
    EXPECT_EQ(pictures, (std::vector<std::string>{"narrow", "narrow-waveforms"}));
    // Both pictures are taken at the narrow 1000 px width; afterwards the width is back at 1440
    // and the status bar's right edge follows it, so the window was laid out again.
    EXPECT_EQ(widths, (std::vector<float>{1000, 1000}));
    EXPECT_EQ(narrowWindowLogLine(run),
              "narrow window: every toolbar button shown; waveforms in 2 panes (V, A); ok");
    EXPECT_EQ(app.clientWidth, 1440);
    EXPECT_EQ(app.areas.status.right, 1440);
}

// A regular file named "file" makes root/file/out impossible to create, so the self-check stops
// before any picture, and the single platform error names the folder and the system's reason.
TEST_F(SelfCheck, AFolderThatCannotBeWrittenIsNamedWithTheReason) {
    example("rc.kesv", rcCircuit);
    std::ofstream(root / "file") << "a file, not a folder";
    const std::string folder = (root / "file" / "out").string();
    EXPECT_FALSE(runSelfCheck(app, folder, examples.string(), writer));
    ASSERT_EQ(platform.errors.size(), 1u);
    EXPECT_EQ(platform.errors[0],
              "The self-check cannot write into its folder. " + folder + ": Not a directory");
    EXPECT_TRUE(writer.written.empty());
}

} // namespace
} // namespace kestrovale

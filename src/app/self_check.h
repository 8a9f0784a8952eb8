#pragma once
// The self-check mode: every example circuit is loaded, simulated and photographed, the empty
// window and the catalogue too, and a log says which examples ran without an error.

#include <string>

namespace kestrovale {

struct App;

// Where the pictures go; the backend paints them offscreen.
class ScreenshotWriter {
public:
    virtual ~ScreenshotWriter() = default;
    // The whole window as it would show the App now.
    virtual bool writeWindow(App& app, const std::string& pngPath) = 0;
    virtual bool writeCatalogue(const std::string& pngPath) = 0;
};

struct ExampleRun {
    std::string name; // file name without the extension
    bool loaded = false;
    long steps = 0;
    double simulatedTime = 0;
    std::string error; // empty when the example ran
    int nonConvergedSteps = 0;
};

// 0.5 s of simulated time, or the circuit's waveform time when that is shorter.
double selfCheckDuration(const App& app);

// Loads the file and simulates it frame by frame as the running window would, without pauses.
ExampleRun runExample(App& app, const std::string& path);

// "name: 1234 steps, t = 500 ms, ok, 0 non-converged steps"
std::string selfCheckLogLine(const ExampleRun& run);

// Runs every .kesv file of `examplesFolder` in name order and writes the pictures and
// selfcheck.log into `outputFolder`. True when every example ran without an error.
bool runSelfCheck(App& app, const std::string& outputFolder, const std::string& examplesFolder,
                  ScreenshotWriter& writer);

} // namespace kestrovale

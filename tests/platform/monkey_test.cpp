// The window played with by a monkey: random clicks, drags, wheel turns and keys from the
// program's key set, with its frames and paints in between, over the examples. Nothing may
// crash, trip a sanitizer or hang; a watchdog ends the run with its seed and last event when an
// event and what follows it (frames, a paint) take longer than a minute.
//
// Every run takes a new seed and prints it; KESTROVALE_MONKEY_SEED repeats the events of a run,
// KESTROVALE_MONKEY_SECONDS sets how long it plays (by default a minute in the sanitizer build,
// less in a release build).

#include "app/app_state.h"
#include "app/files/open_document.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_platform.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWheelEvent>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kestrovale {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One event and all it sets off must end within this time, even sanitized.
constexpr auto stallLimit = std::chrono::seconds(60);
// The circuit starts over from an example beyond this size, so that the run stays brisk.
constexpr std::size_t largestCircuit = 1500;

double secondsFromEnvironment(const char* name, double fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atof(value) : fallback;
}

unsigned seedOfThisRun() {
    if (const char* value = std::getenv("KESTROVALE_MONKEY_SEED"); value && *value)
        return unsigned(std::strtoul(value, nullptr, 10));
    return std::random_device{}();
}

// Watches that events keep being done; a stalled one ends the process with what it was.
class Watchdog {
  public:
    explicit Watchdog(unsigned seed) : seed(seed), thread([this] { watch(); }) {}
    ~Watchdog() {
        finished = true;
        thread.join();
    }
    void starting(long long index, std::string what) {
        std::lock_guard lock(mutex);
        event = "event " + std::to_string(index) + ": " + std::move(what);
        since = Clock::now();
    }

  private:
    unsigned seed;
    std::atomic<bool> finished = false;
    std::mutex mutex;
    std::string event = "starting";
    Clock::time_point since = Clock::now();
    std::thread thread;

    void watch() {
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::lock_guard lock(mutex);
            if (Clock::now() - since < stallLimit) continue;
            std::fprintf(stderr, "Monkey seed %u: %s has not ended within %lld s\n", seed, event.c_str(),
                         static_cast<long long>(stallLimit.count()));
            std::fflush(stderr);
            std::abort();
        }
    }
};

// The keys the program answers, as the keyboard sends them.
constexpr std::array programKeys = {
    Qt::Key_Escape,    Qt::Key_Space,  Qt::Key_F1,    Qt::Key_F5,    Qt::Key_Home, Qt::Key_Delete,
    Qt::Key_Backspace, Qt::Key_Left,   Qt::Key_Up,    Qt::Key_Right, Qt::Key_Down, Qt::Key_Plus,
    Qt::Key_Minus,     Qt::Key_Period, Qt::Key_Comma, Qt::Key_A,     Qt::Key_C,    Qt::Key_D,
    Qt::Key_E,         Qt::Key_F,      Qt::Key_G,     Qt::Key_N,     Qt::Key_O,    Qt::Key_R,
    Qt::Key_S,         Qt::Key_T,      Qt::Key_V,     Qt::Key_W,     Qt::Key_X,    Qt::Key_Y,
    Qt::Key_Z,         Qt::Key_B,      Qt::Key_Q};

// What another program may leave on the clipboard.
constexpr std::array foreignClipboard = {"I think we should meet in the lab on Monday at ten.",
                                         "V pondelok o desiatej sa stretneme v laboratóriu, dobre?",
                                         "Kestrovale 1\nR 2147483640 0 2147483647 0 0 0 1 \"R1\" r=1000\nW "
                                         "-2147483648 5 2147483647 5 0 0 2 \"\"\n",
                                         "Kestrovale 1\nC 0 0 4 0 0 0 1 \"C1\\n.control\" c=1e-6\n"};

class Monkey {
  public:
    Monkey(unsigned seed, MainWindow& window, App& app) : random(seed), window(window), app(app) {}

    void loadAnExample() {
        std::vector<fs::path> examples;
        for (const auto& entry : fs::directory_iterator(KESTROVALE_EXAMPLES))
            if (entry.path().extension() == ".kesv") examples.push_back(entry.path());
        std::ranges::sort(examples);
        const fs::path& chosen = examples[random() % examples.size()];
        // Without a path, so that Save asks for a name, which no one gives.
        loadDocumentText(app, test::readFile(chosen), "");
        last = "loaded " + chosen.filename().string();
    }

    // One event; a description of it for the watchdog and for a failure.
    std::string next() {
        const int kind = int(random() % 100);
        if (app.sim.circuit.elements.size() > largestCircuit || kind == 0) {
            loadAnExample();
            return last;
        }
        if (kind < 25) return click();
        if (kind < 45) return drag(Qt::LeftButton);
        if (kind < 50) return drag(random() % 2 ? Qt::RightButton : Qt::MiddleButton);
        if (kind < 62) return wheel();
        if (kind < 92) return key();
        if (kind < 96) return hover();
        if (kind < 98) return resize();
        return foreignText();
    }

  private:
    std::mt19937 random;
    MainWindow& window;
    App& app;
    std::string last;

    QPointF anywhere() {
        // A little beyond the window too: Qt delivers such points to a window holding the mouse.
        return {double(int(random() % unsigned(window.width() + 40)) - 20),
                double(int(random() % unsigned(window.height() + 40)) - 20)};
    }
    Qt::KeyboardModifiers modifiers() {
        Qt::KeyboardModifiers held;
        if (random() % 3 == 0) held |= Qt::ControlModifier;
        if (random() % 5 == 0) held |= Qt::ShiftModifier;
        return held;
    }
    void send(QEvent& event) { QApplication::sendEvent(&window, &event); }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys = {}) {
        QMouseEvent event(type, at, window.mapToGlobal(at), button, held, keys);
        send(event);
    }

    std::string click() {
        const QPointF at = anywhere();
        const Qt::KeyboardModifiers keys = modifiers();
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, keys);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, keys);
        const bool twice = random() % 6 == 0;
        if (twice) {
            mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, keys);
            mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, keys);
        }
        return (twice ? "double click at " : "click at ") + std::to_string(at.x()) + ", " +
               std::to_string(at.y());
    }

    std::string drag(Qt::MouseButton button) {
        QPointF at = anywhere();
        const QPointF from = at;
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, at, button, button, modifiers());
        const int steps = 1 + int(random() % 6);
        for (int i = 0; i < steps; ++i) {
            at += QPointF(double(int(random() % 241) - 120), double(int(random() % 241) - 120));
            mouse(QEvent::MouseMove, at, Qt::NoButton, button);
            QApplication::processEvents();
        }
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
        return "drag with button " + std::to_string(int(button)) + " from " + std::to_string(from.x()) +
               ", " + std::to_string(from.y()) + " to " + std::to_string(at.x()) + ", " +
               std::to_string(at.y());
    }

    std::string wheel() {
        const QPointF at = anywhere();
        const Qt::KeyboardModifiers keys = random() % 2 ? Qt::ControlModifier : Qt::NoModifier;
        const int notches = 1 + int(random() % (random() % 4 == 0 ? 400 : 8));
        const int delta = random() % 2 ? 120 : -120;
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        for (int n = 0; n < notches; ++n) {
            QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, keys,
                              Qt::NoScrollPhase, false);
            send(event);
            if (n % 16 == 15) QApplication::processEvents(); // frames and paints in between
        }
        return std::to_string(notches) + " wheel notches " + (delta > 0 ? "up" : "down") +
               (keys ? " with Ctrl" : "") + " at " + std::to_string(at.x()) + ", " + std::to_string(at.y());
    }

    std::string key() {
        const Qt::Key code = programKeys[random() % programKeys.size()];
        const Qt::KeyboardModifiers keys = modifiers();
        QKeyEvent press(QEvent::KeyPress, code, keys);
        send(press);
        QKeyEvent release(QEvent::KeyRelease, code, keys);
        send(release);
        return "key " + QKeySequence(int(code) | int(keys)).toString().toStdString();
    }

    std::string hover() {
        const QPointF at = anywhere();
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        return "hover at " + std::to_string(at.x()) + ", " + std::to_string(at.y());
    }

    std::string resize() {
        const QSize size(1000 + int(random() % 441), 640 + int(random() % 261));
        window.resize(size);
        return "resize to " + std::to_string(size.width()) + " × " + std::to_string(size.height());
    }

    std::string foreignText() {
        const char* text = foreignClipboard[random() % foreignClipboard.size()];
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
        return "text from another program on the clipboard";
    }
};

TEST(Monkey, PlaysWithTheWindowWithoutACrashOrAHang) {
    const unsigned seed = seedOfThisRun();
    const double seconds = secondsFromEnvironment("KESTROVALE_MONKEY_SECONDS", KESTROVALE_MONKEY_SECONDS);
    std::cout << "Monkey seed " << seed << ": KESTROVALE_MONKEY_SEED=" << seed << " repeats this run"
              << std::endl;

    App app;
    QtPlatform platform([] {});
    platform.headless = true; // no boxes, menus or dialogs wait for an answer
    app.platform = &platform;
    MainWindow window(app);
    platform.dialogParent = &window;
    window.placeOnScreen();
    window.show();
    Monkey monkey(seed, window, app);
    monkey.loadAnExample();

    Watchdog watchdog(seed);
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    long long events = 0;
    std::string last;
    while (Clock::now() < end) {
        watchdog.starting(events, "choosing");
        last = monkey.next();
        watchdog.starting(events, last + " and what followed");
        QApplication::processEvents();
        if (events % 20 == 0) window.repaint();
        ++events;
    }
    std::cout << "Monkey seed " << seed << ": " << events << " events in " << seconds << " s, the last "
              << last << std::endl;
    EXPECT_GT(events, 0);
}

} // namespace
} // namespace kestrovale

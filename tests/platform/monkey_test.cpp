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
#include <functional>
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

// Draws each event whole, says what it is, then does it: a hang is reported with the event that
// caused it.
class Monkey {
  public:
    using Announce = std::function<void(const std::string&)>;

    Monkey(unsigned seed, MainWindow& window, App& app, Announce announce)
        : random(seed), window(window), app(app), announce(std::move(announce)) {}

    void loadAnExample() {
        std::vector<fs::path> examples;
        for (const auto& entry : fs::directory_iterator(KESTROVALE_EXAMPLES))
            if (entry.path().extension() == ".kesv") examples.push_back(entry.path());
        std::ranges::sort(examples);
        const fs::path& chosen = examples[random() % examples.size()];
        announce("loading " + chosen.filename().string());
        // Without a path, so that Save asks for a name, which no one gives.
        loadDocumentText(app, test::readFile(chosen), "");
    }

    void next() {
        const int kind = int(random() % 100);
        if (app.sim.circuit.elements.size() > largestCircuit || kind == 0)
            loadAnExample();
        else if (kind < 25)
            click();
        else if (kind < 45)
            drag(Qt::LeftButton);
        else if (kind < 50)
            drag(random() % 2 ? Qt::RightButton : Qt::MiddleButton);
        else if (kind < 62)
            wheel();
        else if (kind < 92)
            key();
        else if (kind < 96)
            hover();
        else if (kind < 98)
            resize();
        else
            foreignText();
    }

  private:
    std::mt19937 random;
    MainWindow& window;
    App& app;
    Announce announce;

    QPointF anywhere() {
        // A little beyond the window too: Qt delivers such points to a window holding the mouse.
        return {double(int(random() % unsigned(window.width() + 40)) - 20),
                double(int(random() % unsigned(window.height() + 40)) - 20)};
    }
    static std::string point(QPointF p) {
        return std::to_string(int(p.x())) + ", " + std::to_string(int(p.y()));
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

    void click() {
        const QPointF at = anywhere();
        const Qt::KeyboardModifiers keys = modifiers();
        const bool twice = random() % 6 == 0;
        announce((twice ? "double click at " : "click at ") + point(at));
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, keys);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, keys);
        if (!twice) return;
        mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, keys);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, keys);
    }

    void drag(Qt::MouseButton button) {
        std::vector<QPointF> path{anywhere()};
        for (int steps = 1 + int(random() % 6); steps > 0; --steps)
            path.push_back(path.back() +
                           QPointF(double(int(random() % 241) - 120), double(int(random() % 241) - 120)));
        const Qt::KeyboardModifiers keys = modifiers();
        announce("drag with button " + std::to_string(int(button)) + " from " + point(path.front()) + " to " +
                 point(path.back()));
        mouse(QEvent::MouseMove, path.front(), Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, path.front(), button, button, keys);
        for (std::size_t i = 1; i < path.size(); ++i) {
            mouse(QEvent::MouseMove, path[i], Qt::NoButton, button);
            QApplication::processEvents();
        }
        mouse(QEvent::MouseButtonRelease, path.back(), button, Qt::NoButton);
    }

    void wheel() {
        const QPointF at = anywhere();
        const Qt::KeyboardModifiers keys = random() % 2 ? Qt::ControlModifier : Qt::NoModifier;
        // Now and then a long spin, far past where anything changes on screen.
        const int notches = 1 + int(random() % (random() % 3 == 0 ? 600 : 8));
        const int delta = random() % 2 ? 120 : -120;
        announce(std::to_string(notches) + " wheel notches " + (delta > 0 ? "up" : "down") +
                 (keys ? " with Ctrl" : "") + " at " + point(at));
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        for (int n = 0; n < notches; ++n) {
            QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, keys,
                              Qt::NoScrollPhase, false);
            send(event);
            if (n % 16 == 15) QApplication::processEvents(); // frames and paints in between
        }
    }

    void key() {
        const Qt::Key code = programKeys[random() % programKeys.size()];
        const Qt::KeyboardModifiers keys = modifiers();
        announce("key " + QKeySequence(int(code) | int(keys)).toString().toStdString());
        QKeyEvent press(QEvent::KeyPress, code, keys);
        send(press);
        QKeyEvent release(QEvent::KeyRelease, code, keys);
        send(release);
    }

    void hover() {
        const QPointF at = anywhere();
        announce("hover at " + point(at));
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    }

    void resize() {
        const QSize size(1000 + int(random() % 441), 640 + int(random() % 261));
        announce("resize to " + std::to_string(size.width()) + " × " + std::to_string(size.height()));
        window.resize(size);
    }

    void foreignText() {
        const char* text = foreignClipboard[random() % foreignClipboard.size()];
        announce("text from another program on the clipboard");
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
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
    Watchdog watchdog(seed);
    long long events = 0;
    std::string last;
    Monkey monkey(seed, window, app, [&](const std::string& what) {
        last = what;
        watchdog.starting(events, what);
    });
    monkey.loadAnExample();

    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        monkey.next();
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

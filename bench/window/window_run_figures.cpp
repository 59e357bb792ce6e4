// window_run_figures [--prefectures N] [--pause-ms N]: the window's figures for a run over the
// first N prefectures with every category (default 6: 1,122 spots on the simulated site, no pause)
// on Qt's offscreen platform, against kestrova-demo-site (started from the build folder as a
// process of its own, so that its memory is not counted): the window process's resident memory, and
// how late a 10 ms timer on the UI thread ever fired while the run went on (the longest the UI
// thread was kept from its events).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "site/item_lists.h"
#include "ui/check_list.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/path_qstring.h"
#include "ui/run_controller.h"

namespace {

using namespace kestrova;

// Answers the window's dialogs as a user who saves to `output` and declines to open the file.
class ScriptedDialogs : public Dialogs {
  public:
    explicit ScriptedDialogs(QString output) : output_(std::move(output)) {}
    MessageAnswer ShowMessage(const QString&, const QString&, MessageStyle style) override {
        ++messages;
        return style == MessageStyle::Information ? MessageAnswer::Ok : MessageAnswer::No;
    }
    std::optional<SaveDialogAnswer> AskSaveFileName(const SaveDialogSettings& settings,
                                                    const QString&) override {
        return SaveDialogAnswer{output_, settings.chosenFilter};
    }
    void OpenDocument(const QString&, QObject*, std::function<void()>) override {}
    MessageAnswer ShowErrorWithAction(const QString&, const QString&) override {
        ++messages;
        return MessageAnswer::Ok;
    }
    std::optional<SiteDialogValues> AskSiteSettings(const SiteDialogValues&,
                                                    const SiteDialogSettings&) override {
        return std::nullopt;
    }

    int messages = 0;

  private:
    QString output_;
};

long StatusKib(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    }
    return 0;
}

// A loopback port nothing listens on right now (the kernel's pick for port 0).
quint16 FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

// kestrova-demo-site from the build folder on a free loopback port, for the object's lifetime.
class DemoSite {
  public:
    explicit DemoSite(const QString& program) {
        port_ = FreePort();
        process_.start(program, {QStringLiteral("--port"), QString::number(port_)});
        started_ = process_.waitForReadyRead(10'000);
    }
    ~DemoSite() {
        process_.terminate();
        process_.waitForFinished(5'000);
    }
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    bool Started() const { return started_; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    QProcess process_;
    quint16 port_ = 0;
    bool started_ = false;
};

int RowsIn(const QString& csv) {
    QFile file(csv);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return static_cast<int>(file.readAll().count("\r\n")) - 1;
}

int ArgumentOr(int argc, char** argv, std::string_view name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name)
            return std::atoi(argv[i + 1]);
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No session bus: the user's dock is left alone.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    QApplication app(argc, argv);
    const int prefectureCount = ArgumentOr(argc, argv, "--prefectures", 6);
    const int pauseMs = ArgumentOr(argc, argv, "--pause-ms", 0);

    const QTemporaryDir folder;
    const std::filesystem::path programFolder = PathFromQString(folder.path());
    const DemoSite site(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/../../testsite/kestrova-demo-site"));
    if (!site.Started()) {
        std::fputs("window_run_figures: kestrova-demo-site did not start\n", stderr);
        return 1;
    }
    RunRequest engine;
    engine.siteHost = site.Host();
    engine.spotPause = std::chrono::milliseconds(pauseMs);
    ScriptedDialogs dialogs(folder.filePath(QStringLiteral("out.csv")));
    MainWindow window(ResolveSettings(programFolder, engine.siteHost), engine, dialogs);
    window.show();
    QCoreApplication::processEvents();

    auto* prefectures = window.findChild<CheckList*>(QStringLiteral("prefectureList"));
    auto* categories = window.findChild<CheckList*>(QStringLiteral("categoryList"));
    auto* controller = window.findChild<RunController*>(QStringLiteral("runController"));
    auto* start = window.findChild<QPushButton*>(QStringLiteral("startButton"));
    for (int row = 0; row < prefectures->count(); ++row)
        prefectures->SetChecked(row, row < prefectureCount);
    for (int row = 0; row < categories->count(); ++row)
        categories->SetChecked(row, true);
    QObject::connect(controller, &RunController::finished, &app, &QApplication::quit,
                     Qt::QueuedConnection);

    // The UI thread's pulse: a 10 ms timer whose lateness shows how long events waited.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 worstLateMs = 0;
    long peakRssKib = 0;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worstLateMs = std::max(worstLateMs, now - lastTick - 10);
        lastTick = now;
        peakRssKib = std::max(peakRssKib, StatusKib("VmRSS:"));
    });

    const long rssBeforeKib = StatusKib("VmRSS:");
    QTimer::singleShot(0, [&] {
        start->click();
        clock.start();
        pulse.start(10);
    });
    app.exec();
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;

    const int rows = RowsIn(folder.filePath(QStringLiteral("out.csv")));
    std::printf(
        "window run: %d rows written (%d prefectures x 9 categories), %d ms pause, "
        "%.1f s, %d dialogs answered\n",
        rows, prefectureCount, pauseMs, seconds, dialogs.messages);
    std::printf(
        "  resident memory: %.1f MiB before the run, peak %.1f MiB during it "
        "(VmHWM %.1f MiB)\n",
        rssBeforeKib / 1024.0, peakRssKib / 1024.0, StatusKib("VmHWM:") / 1024.0);
    std::printf("  UI thread: a 10 ms timer fired at most %lld ms late\n",
                static_cast<long long>(worstLateMs));
    return rows > 0 ? 0 : 1;
}

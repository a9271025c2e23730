// SPDX-License-Identifier: MIT
// zelo-camsim: a camera head that lives on a pseudo-terminal, for trying
// the controller without hardware.

#include "headcontroller.h"
#include "headlessprinter.h"
#include "headview.h"
#include "ptylink.h"
#include "signalwatcher.h"

#include "portdirectory.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QScreen>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

using namespace zelo::camsim;

namespace {

// Whether the arguments ask for no window. Decided before any application
// object exists, so that --headless and --help need no display.
bool wantsNoWindow(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--headless" || argument == "-headless" || argument == "--help" ||
            argument == "-h" || argument == "-?" || argument == "--help-all")
            return true;
    }
    return false;
}

// Whether a window could be shown at all; Qt would abort without one.
bool hasDisplay(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "-platform")
            return true;
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Takes --geometry and its value out of the arguments before the application
// sees them: Qt on X11 would otherwise take it as its own -geometry and apply
// it to the window only as it is shown, after the layout has fixed the least
// width of the arrangement for the window's first size.
std::optional<QString> takeGeometry(int &argc, char **argv)
{
    std::optional<QString> geometry;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if ((argument == "--geometry" || argument == "-geometry") && i + 1 < argc) {
            geometry = QString::fromLocal8Bit(argv[++i]);
        } else if (argument.startsWith("--geometry=") || argument.startsWith("-geometry=")) {
            geometry = QString::fromLocal8Bit(argument.mid(argument.indexOf('=') + 1));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argv[kept] = nullptr;
    argc = kept;
    return geometry;
}

void complain(const QString &text)
{
    std::fprintf(stderr, "zelo-camsim: %s\n", qPrintable(text));
}

// A whole number within [lowest, highest] from option `name`, or nothing.
std::optional<int> numberOption(const QCommandLineParser &parser, const QString &name, int lowest,
                                int highest)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok, 0);
    if (!ok || value < lowest || value > highest) {
        complain(QStringLiteral("--%1 wants a number from %2 to %3, not \"%4\"")
                     .arg(name)
                     .arg(lowest)
                     .arg(highest)
                     .arg(parser.value(name)));
        return std::nullopt;
    }
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<QString> geometry = takeGeometry(argc, argv);
    const bool headless = wantsNoWindow(argc, argv);
    if (!headless && !hasDisplay(argc, argv)) {
        complain(QStringLiteral("no display to show the window on; set DISPLAY or start with "
                                "--headless (see --help)"));
        return 1;
    }
    std::unique_ptr<QCoreApplication> app;
    if (headless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else {
        // Scaled as ZELO's window is: whole device pixels up to 150 %, the
        // fonts grown by the screen's density, so that the two stand side by
        // side as scripts/beside-zelo works them out.
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
        app = std::make_unique<QApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("zelo-camsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A virtual pan-tilt-zoom camera head on a pseudo-terminal. It links the "
                       "terminal as COM<N> in %1, answers seven-byte command frames and shows "
                       "what it does, in a window or as JSON lines.")
            .arg(PtyLink::portDirectory()));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Appear as COM <N> (1 to 255, default 1)."),
                      QStringLiteral("N"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("address"),
                      QStringLiteral("Answer to head address <A> (0 to 255, default 1)."),
                      QStringLiteral("A"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("geometry"),
                      QStringLiteral("The window's size and place on the screen, as WxH+X+Y "
                                     "(or WxH, or +X+Y), for example beside ZELO's window, "
                                     "which opens centred."),
                      QStringLiteral("WxH+X+Y")});
    parser.addOption({QStringLiteral("headless"),
                      QStringLiteral("No window: print one JSON line per frame on standard "
                                     "output.")});
    parser.process(*app);
    if (!parser.positionalArguments().isEmpty()) {
        complain(QStringLiteral("unexpected argument \"%1\"; see --help")
                     .arg(parser.positionalArguments().constFirst()));
        return 2;
    }
    const auto port = numberOption(parser, QStringLiteral("port"), zelo::kLowestPortNumber,
                                   zelo::kHighestPortNumber);
    const auto address = numberOption(parser, QStringLiteral("address"), 0, 255);
    if (!port || !address)
        return 2;

    PtyLink link;
    QString error;
    if (!link.open(*port, &error)) {
        complain(error);
        return 1;
    }

    HeadController controller{std::uint8_t(*address)};
    controller.setResponder([&link](const QByteArray &bytes) { return link.write(bytes); });
    QObject::connect(&link, &PtyLink::received, &controller, &HeadController::receive);

    SignalWatcher watcher({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&watcher, &SignalWatcher::caught, app.get(), &QCoreApplication::quit);

    std::unique_ptr<HeadlessPrinter> printer;
    std::unique_ptr<HeadView> view;
    if (headless) {
        printer = std::make_unique<HeadlessPrinter>(controller);
        QObject::connect(&controller, &HeadController::frameHandled, printer.get(),
                         &HeadlessPrinter::printFrame);
        QObject::connect(&link, &PtyLink::peerChanged, printer.get(), &HeadlessPrinter::printPeer);
        printer->printReady(*port, link.devicePath(), link.linkPath());
    } else {
        view = std::make_unique<HeadView>(controller, link, *port);
        if (geometry) {
            static const QRegularExpression form(
                QStringLiteral("^(?:(\\d+)x(\\d+))?(?:([+-]\\d+)([+-]\\d+))?$"));
            const QString &text = *geometry;
            const QRegularExpressionMatch parts = form.match(text);
            if (text.isEmpty() || !parts.hasMatch()) {
                complain(
                    QStringLiteral("--geometry wants WxH+X+Y in pixels, not \"%1\"").arg(text));
                return 2;
            }
            // The screen's pixels, as X11's geometries count them.
            const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
            const auto logical = [ratio](const QString &pixels) {
                return qRound(pixels.toInt() / ratio);
            };
            if (parts.hasCaptured(1))
                view->resize(logical(parts.captured(1)), logical(parts.captured(2)));
            if (parts.hasCaptured(3))
                view->move(logical(parts.captured(3)), logical(parts.captured(4)));
        }
        view->show();
        std::printf("zelo-camsim: %s is %s (link %s), head address %d\n",
                    qPrintable(zelo::portName(*port)), qPrintable(link.devicePath()),
                    qPrintable(link.linkPath()), *address);
        std::fflush(stdout);
    }

    // Leaving main() unwinds the faces, then the head, then the link, which
    // removes COM<N> on the way out, after a signal too.
    return app->exec();
}

// ambrel-studio [--plugins DIR] [--shots DIR] [FILE.svg]: the desktop front end.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <cstdio>

#include "apps/studio/main_window.h"
#include "apps/studio/shots.h"
#include "host/core/large_pages.h"
#include "host/loader/plugin_folder.h"

// Sets up the platform, parses the options, then either writes screenshots and quits or shows the
// window and runs the event loop. The exit status is 1 when a screenshot run fails, else what the
// event loop returns.
int main(int argc, char** argv) {
    amb::host::keepLargeBuffersMapped();
    // Pictures need no screen: --shots runs on the offscreen platform.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--shots" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plug-in during this construction, so QT_QPA_PLATFORM has to be set by
    // now, before the parser can run.
    QApplication app(argc, argv);
    QApplication::setApplicationName("Ambrel Studio");
    QApplication::setOrganizationName("Ambrel");
    QApplication::setWindowIcon(QIcon::fromTheme("ambrel-studio"));
    QCommandLineParser parser;
    parser.setApplicationDescription("Ambrel Studio: the nine Ambrel Pack 2 filters on SVG drawings");
    parser.addHelpOption();
    QCommandLineOption plugins("plugins", "Plug-in folder (default: AMBREL_PLUGIN_PATH, else next to the program).", "DIR");
    QCommandLineOption shots("shots", "Write PNG screenshots of the window and every dialog to DIR, then quit.", "DIR");
    parser.addOption(plugins);
    parser.addOption(shots);
    parser.addPositionalArgument("file", "An SVG file to open.", "[FILE.svg]");
    // Ends the process itself on --help or an unknown option, so no window is built then.
    parser.process(app);

    amb::studio::MainWindow window(amb::host::pluginFolder(parser.value(plugins).toStdString()));
    const QStringList files = parser.positionalArguments();
    // Only the first file is opened. A failed open ends a screenshot run, while an interactive
    // start goes on without the file.
    if (!files.isEmpty() && !window.open(files.first()) && parser.isSet(shots)) return 1;
    if (parser.isSet(shots)) {
        int n = amb::studio::writeShots(window, parser.value(shots));
        std::printf("%d screenshots written to %s\n", n, qPrintable(parser.value(shots)));
        // Zero screenshots count as failure.
        return n > 0 ? 0 : 1;
    }
    window.show();
    return app.exec();
}

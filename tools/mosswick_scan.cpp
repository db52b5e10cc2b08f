#include "scan_cli.h"

#include <QCoreApplication>

#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // A reader that stops early (`| head -1`) must not kill the run before it
    // writes its -o file: a write to the closed pipe fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto errColumns = [] {
        winsize size{};
        return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? int(size.ws_col) : 0;
    };
    return mosswick::cli::run(app.arguments().mid(1), {out, err, ::isatty(STDERR_FILENO) == 1, errColumns});
}

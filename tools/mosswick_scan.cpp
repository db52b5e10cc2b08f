#include "scan_cli.h"

#include <QCoreApplication>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return mosswick::cli::run(app.arguments().mid(1), {out, err, ::isatty(STDERR_FILENO) == 1});
}

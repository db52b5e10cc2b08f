/*
 * Holds the text of `serve --help` as one raw string literal, printed as it stands with nothing
 * substituted. Several values in it are also set in code and must change together: --count's
 * default of 5, --every's bounds of 10s to 24h, and the exit statuses, which serveCommand returns
 * through kExitClean, kExitNothingClean, kExitUsage and kExitNotWritten.
 */
#include "serve_help.h"

namespace mosswick::cli {

// Returns the same text on every call. The Options list names the flags readServeSettings accepts,
// including those it adds from the history, sweep and tunnel rules, so an option added there needs
// a line here.
QString serveHelp()
{
    // The raw string keeps the column alignment and the quotes around "home #1" and "watch" as
    // written. Each line break inside it becomes a line of the help, and the closing parenthesis
    // comes after the last newline, so the text ends with a newline.
    return QStringLiteral(R"(Usage: mosswick-scan serve TEXT [RANGE...] [options]
       mosswick-scan serve --config FILE

Keeps --count clean addresses for each server of TEXT and hands them to your
phone's client (v2rayNG, Hiddify, NekoBox, Streisand, Shadowrocket) as a
subscription over HTTP. It starts from the addresses the history knows as
good, re-checked with the full three-probe test, and scans RANGE (or the
ranges of the server's recent scans) when fewer pass. Every period it tests
the served addresses again: one that fails is replaced at once; a working one
only by an address faster by at least a quarter and 20 ms, so the client does
not flap. When nothing passes, the last good addresses stay served. Each
period is recorded in the history as a run of its own ("watch"), kept apart
from scans.

Served, for the secret TOKEN (kept in ~/.config/Mosswick/serve-token):
  /TOKEN/sub             the links as a base64 subscription: add this URL to
                         the client as a subscription
  /TOKEN/links           the same links as plain text, one a line
  /TOKEN/v2ray.json      a v2ray client configuration for the best address
                         (socks on 127.0.0.1:10808, http on 127.0.0.1:10809)
The links are named after your link and their place ("home #1"), so a client's
list keeps its entries; responses say Profile-Update-Interval (hours).

Options:
  --count N              clean addresses to keep per server (default 5)
  --every PERIOD         re-check period: 15m (default), 90s, 1h; at least 10s
  --listen HOST:PORT     where to listen (default 127.0.0.1:17517). To reach
                         it from a phone, 0.0.0.0:17517: plain HTTP, so anyone
                         on that network who can watch it reads your links and
                         UUID; use it only on a network you trust
  --show-url             print the subscription URL even when stdout is not a
                         terminal (on a terminal it is printed with a QR code)
  --qr FILE              write the URL's QR code to FILE (PNG)
  --once                 one refresh: print the links and exit (for cron);
                         with --show-url the URL first, nothing listens
  --config FILE          servers and options from FILE (readable by you only):
                         vless:// lines are the servers, "--name value" lines
                         options, other lines ranges, "#" starts a comment
  --new-token            replace the token: every URL given out stops working
  --through-tunnel       re-check even while the ranges' route leaves through a
                         VPN or other tunnel (otherwise each period checks the
                         route and, through a tunnel, keeps serving the last
                         known good without re-checking)
  --ca, --workers, --from, --connects, --connect-timeout, --no-history,
  --last-scans, --keep-days, --keep-scans: as for "scan"
  -h, --help             this help

The URL is printed only to a terminal or with --show-url: run as a service,
the token stays out of the journal. SIGINT or SIGTERM ends it within a second.

Exit status: 0 when --once printed a link, 1 when --once found none, 2 for bad
usage (or a port that cannot be listened on), 3 when --qr FILE could not be
written, 130/143 when stopped by SIGINT/SIGTERM.
)");
}

} // namespace mosswick::cli

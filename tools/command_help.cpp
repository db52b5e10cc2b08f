/*
 * Holds the fixed usage texts of the command-line tool and picks one by command name. commandHelp
 * maps each command to its text, hands "serve" to serveHelp and falls back to usage() for any
 * other name. versionText builds the version line at compile time, and usageError prints a message
 * with a pointer to the right help and returns the usage status. The texts only describe
 * behaviour: nothing here checks them against the options, defaults or limits the commands
 * enforce, so a change to an option needs its lines here edited by hand.
 */
#include "command_help.h"
#include "serve_help.h"

#include "exit_codes.h"

namespace mosswick::cli {

namespace {

// Each help is a raw string literal, so quotes and backslashes print as written and every line
// break is part of the text. The one sequence it may not hold is a closing parenthesis followed by
// a double quote, which would end the literal early. Each text ends with a newline. The parse text
// keeps the candidate count on stderr, so stdout carries only the JSON lines.
const char *const kParseHelp = R"(Usage: mosswick-scan parse TEXT

Prints every valid vless:// link of TEXT as one JSON object per line (uuid,
port, domain, path, security, type, name); the candidate count goes to stderr.
TEXT is the pasted link text; "-" reads it from standard input.
Exit status: 0 when at least one link is valid, 2 otherwise.
)";

// Tells the user that each IP takes the place of the server's address in the first valid link,
// printed once per IP, and that anything but four plain decimal octets is a usage error.
const char *const kLinkHelp = R"(Usage: mosswick-scan link TEXT IP...

Prints the first valid link of TEXT once per IP, with the IP in place of the
server's address. Each IP must be four plain decimal octets (a.b.c.d).
Exit status: 0, or 2 for a bad IP or a TEXT without a valid link.
)";

// The range (1ms to 600s) and default (5s) printed for --connect-timeout are plain text and must
// be edited along with the bounds the probe command applies. The text also promises delayMs next
// to delay_ms for this release.
const char *const kProbeHelp = R"(Usage: mosswick-scan probe TEXT IP... [options]

Tests each IP through the real tunnel of the first valid link of TEXT: three
probes in a row (TCP, TLS, WebSocket upgrade, a VLESS request for a 204 page).
Prints "IP ok DELAYms" or "IP fail" per address, in the order given.

Options:
  --ca FILE              add PEM root certificates to the system's roots
  --json                 one JSON object per address: ip, ok, delay_ms, reason
                         (why it failed, or null), detail (when known); also
                         delayMs, the old name of delay_ms, for this release
  -v, --verbose          say why each failed address failed
  --connect-timeout DURATION
                         give up a TCP connect after DURATION (default 5s;
                         such as 2s, 1.5s or 800ms, a bare number is
                         milliseconds; from 1ms to 600s)
  -h, --help             this help

Exit status: 0 when an address is clean, 1 when none is, 2 for bad usage,
130/143 when stopped by SIGINT/SIGTERM.
)";

const char *const kScanHelp = R"(Usage: mosswick-scan scan TEXT TARGET... [options]

Tests every address of the targets through the real tunnel of the first valid
link of TEXT and prints the clean ones, fastest first. An address is clean when
one test, three probes in a row, gets the 204 answer back through the tunnel
each time; its delay is their mean.

Targets (each address is tested once, in the order named):
  a.b.c  or  a.b.c.      the /24 subnet: a.b.c.1 to a.b.c.254
  a.b.c.d                one address
  a.b.c.0/N              a block from /16 to /24, scanned one /24 at a time
  --from FILE            targets from FILE, one a line; "#" starts a comment;
                         "-" reads standard input
                         At most 16,646,144 addresses together (what a /8
                         holds); a file may hold at most 16 MiB.

Output:
  (default)              "IP DELAYms" per clean address on stdout
  --json                 one JSON object per line: ip, delay_ms (with
                         --rounds also tests, passed, loss, jitter_ms)
  --links                ready-made vless:// links, named after the link's
                         name, the rank and the delay
  -o, --output FILE      also write the results to FILE: every address within
                         the limits below, whatever --top says. FILE is
                         replaced whole or not at all: when it cannot be
                         written (a full disk), the earlier FILE is kept
  --format csv|json|text format of FILE (default: from its extension, else
                         text); CSV columns: ip, port (with --ports), delay_ms,
                         tests, passed, loss (percent of tests failed),
                         jitter_ms
  --top N                print only the N fastest addresses (the file keeps all)
  --max-delay MS         keep addresses of at most MS milliseconds
  --min-delay MS         keep addresses of at least MS milliseconds
  --max-loss PERCENT     keep addresses that failed at most PERCENT of their
                         tests (needs --rounds)
  --rounds N             test the clean addresses N more times (eight at a
                         time) and rank them by median delay; adds jitter
                         (mean change between tests) and loss
  -q, --quiet            no progress and no summary on stderr
  JSON keys are snake_case on stdout and in files. For this release the old
  names (delayMs, jitterMs, probes, received) are written too.

History (kept as "mosswick-scan history --help" says):
  --no-history           do not record this scan
  --from-history         add the server's known-good addresses (clean in one
                         of its last scans) to the targets
  --last-scans K         the scans that count for --from-history (default 3)
  --keep-days N          drop recorded scans older than N days (default 90)
  --keep-scans N         keep at most N runs of each kind (scans, re-checks,
                         discoveries) per server (default 500)

Speed (a download through your own tunnel, after the delays):
  --speed N              download from the N best addresses, one after
                         another; the speed (MB/s, millions of bytes a second)
                         joins every output, and the links' names
  --speed-bytes N        bytes to ask for (default 10000000)
  --speed-time S         stop each download after S seconds (default 10) and
                         report the speed so far, marked as cut
  --speed-url URL        http:// or https:// URL to download (one redirect
                         to the same host is followed); {bytes} in it becomes
                         --speed-bytes (default
                         https://speed.cloudflare.com/__down?bytes={bytes})
  --min-speed MB/S       keep addresses whose download reached MB/S
  --sort delay|speed|stability
                         rank by delay (default), by download speed, or by
                         loss, then jitter, then delay (needs --rounds)
  JSON lines, CSV and JSON files gain mb_per_s, speed_bytes, speed_seconds,
  speed_cut and speed_failure (JSON also speed_detail).

Tuning:
  --ca FILE              add PEM root certificates to the system's roots
  --ports LIST           probe each address on each port of LIST
                         (443,2053,2083,2087,2096,8443; default: the link's
                         port); a row, link and history entry per clean
                         port, and --rounds and --speed test each such row
                         on its own port
  --workers N            addresses in test at once (default 12, at most 64).
                         Every probe is timed on one thread: more workers than
                         the machine keeps up with read as longer delays (a
                         note says so when N is above six per core)
  --connects N           connects in flight at once while sweeping (default
                         512, at most 4096; 0: no sweep, every address gets
                         the full test). Before the test, every address of a
                         list longer than --workers gets a bare TCP connect,
                         closed at once and never timed; only those that
                         accept are tested, with connections of their own.
                         An address that never answers is then known in
                         --connect-timeout, not one worker's wait each: a
                         dropped /24 takes about 2 s.
  --connect-timeout DURATION
                         give up a connect of the sweep after DURATION
                         (default 2s, one SYN retransmission), such as 2s,
                         1.5s or 800ms; a bare number is milliseconds; from
                         1ms to 600s. Given, it also limits each test's own
                         connect (default 5s).
  --through-tunnel       scan even when the addresses' route leaves through a
                         tunnel such as a VPN (tun, tap, wg, ppp); refused
                         otherwise, since the delays would be the tunnel's
  -h, --help             this help

An address the sweep gets no answer from counts as "no answer to the TCP
connect", one that refuses as "refused"; progress counts both as they are
decided.

Progress goes to stderr: a line redrawn in place on a terminal (cut to its
width), a line every 10 % otherwise. Ctrl+C or SIGTERM stops the scan and
prints what was found. When nothing is clean, the failures are counted by kind
with what to check. The -o file is written before the results are printed, so
a reader that stops early (| head) loses nothing of it.

Exit status: 0 when a clean address is printed, 1 when none, 2 for bad usage,
3 when the -o file could not be written (the results are printed all the
same), 130/143 when stopped by SIGINT/SIGTERM (results so far are printed).
)";

// The discover example in usage() follows from this text: a /15 holds 2^(24−15) = 512 /24s, each
// sampled --per-24 times (default 2) before the best --top-24 are scanned whole. Blocks here may
// run from /8 to /24, wider than scan's /16 to /24.
const char *const kDiscoverHelp = R"(Usage: mosswick-scan discover TEXT BLOCK... [options]

Finds the clean /24s of large blocks without testing every address, through
the real tunnel of the first valid link of TEXT. Stage 1 tests a few random
hosts of every /24 (three probes each; a refusal or a TLS failure ends a test
at its first probe), visiting the /24s in a shuffled order so that no range
gets probes close together; a /24 whose samples only time out gets no more.
Stage 2 scans the best /24s whole (those with clean samples, fastest median
first), .1 to .254 each. Use it when your CDN serves from blocks of /20 and
larger and you do not know which /24s work from your network.

Blocks:
  a.b.c.0/N              a block from /8 to /24 (no host bits set)
  a.b.c                  one /24
  --from FILE            blocks from FILE, one a line; "#" starts a comment

Sampling and scanning:
  --per-24 K             hosts tested in every /24 (default 2, at most 254)
  --top-24 M             /24s scanned whole (default 5; 0: sampling only)
  --rate N               at most N probes a second, for a thin link (default:
                         no limit)
  --workers N            tests at once (default 12, at most 64)
  --connects N           connects in flight while sweeping each stage's list
                         before its tests (default 512, at most 4096; 0: no
                         sweep), as for scan; --rate holds for them too
  --connect-timeout DURATION
                         give up a connect of the sweep after DURATION
                         (default 2s; such as 1.5s or 800ms, a bare number is
                         milliseconds); given, it also limits each test's own
                         connect (default 5s)
  --ports LIST           test every sample and every address of the best
                         /24s on each port of LIST (as for scan; default:
                         the link's port); an address keeps a row per port
                         it was clean on
  --ca FILE              add PEM root certificates to the system's roots
  --through-tunnel       run even when the route leaves through a tunnel such
                         as a VPN, as for scan

Output: the clean addresses, fastest first (the whole scans' finds and the
clean samples of /24s not scanned whole), as "IP DELAYms" lines on stdout;
the clean /24s (clean samples, their median delay, what the whole scan found)
on stderr.
  --json                 JSON lines instead: one per clean /24 (subnet,
                         samples, clean_samples, median_ms, scanned,
                         scanned_clean), then one per address, as for scan
  --links                ready-made vless:// links, named after the link's
                         name, the rank and the delay
  -o, --output FILE      also write the addresses to FILE
  --format csv|json|text format of FILE, as for scan
  -q, --quiet            no progress and no summary on stderr
  -h, --help             this help

History: every address tested is recorded as one scan (the later test of an
address tested twice counts), so "mosswick-scan recheck" covers what was found.
  --no-history           do not record this run
  --keep-days N          drop recorded scans older than N days (default 90)
  --keep-scans N         keep at most N runs of each kind (scans, re-checks,
                         discoveries) per server (default 500)

Progress goes to stderr, a line per stage. Ctrl+C or SIGTERM stops the run
and prints (and records) what was found so far. The -o file is written before
the results are printed.

Exit status: 0 when a clean address is printed, 1 when none, 2 for bad usage
(a block larger than /8 or with host bits set), 3 when the -o file could not
be written (as for scan), 130/143 when stopped by SIGINT/SIGTERM.
)";

// Speed is in millions of bytes a second, timed from the body's first byte: the default 10,000,000
// bytes arriving over 2 s after that byte read as 5 MB/s. This command's --sort offers delay and
// speed only; scan's also offers stability.
const char *const kSpeedHelp = R"(Usage: mosswick-scan speed TEXT IP... [options]

Downloads through the real tunnel of the first valid link of TEXT from each IP,
one after another: TCP, TLS, WebSocket upgrade, then a VLESS request to the
download host for the body. Prints "IP SPEED MB/s" (millions of bytes a
second, timed from the body's first byte) per address, in the order given; a
download stopped by its time limit reports the speed so far, marked as cut; a
body that ends short counts as failed.

Options:
  --speed-bytes N        bytes to ask for (default 10000000)
  --speed-time S         stop each download after S seconds (default 10)
  --speed-url URL        http:// or https:// URL to download (one redirect
                         to the same host is followed); {bytes} in it becomes
                         --speed-bytes (default
                         https://speed.cloudflare.com/__down?bytes={bytes})
  --min-speed MB/S       exit 1 unless a download reaches MB/S
  --sort delay|speed     "speed": fastest first (default: the order given)
  --json                 one JSON object per address: ip, ok, mb_per_s,
                         bytes, seconds, first_byte_ms, cut, short, reason
                         (why it failed, or null), detail (when known)
  --ca FILE              add PEM root certificates to the system's roots
  --connect-timeout DURATION
                         give up a TCP connect after DURATION (default 5s;
                         such as 2s or 800ms, a bare number is milliseconds)
  -q, --quiet            no progress on stderr
  -h, --help             this help

Exit status: 0 when a download worked (and reached --min-speed), 1 when none
did, 2 for bad usage, 130/143 when stopped by SIGINT/SIGTERM.
)";

// Lists only --last-scans and -h, and describes every other option by pointing the user at scan's
// help.
const char *const kRecheckHelp = R"(Usage: mosswick-scan recheck TEXT [options]

Tests again, in one pass, the addresses of the link's server that were clean
in one of its last scans (see --last-scans), prints the clean ones fastest
first and records the pass in the history, as "scan" does. It takes the
options of "scan" except the targets; run "mosswick-scan scan --help".

  --last-scans K         the scans whose clean addresses are re-tested
                         (default 3)
  -h, --help             this help

Exit status: 0 when a clean address is printed, 1 when none (or the history
knows none yet), 2 for bad usage, 3 when the -o file could not be written,
130/143 when stopped by SIGINT/SIGTERM.
)";

// Describes where the history file lives and what it keeps. The --json keys listed here are
// camelCase (delayMs, jitterMs, firstClean), while scan's text promises snake_case, so each text
// must follow its own command's output.
const char *const kHistoryHelp = R"(Usage: mosswick-scan history TEXT [options]

Lists the addresses the scan history has seen clean for the server of the
first valid link of TEXT (its domain, path, port and UUID), best first:
stable ones (clean in each of their last tests), then by median delay over
their recent clean tests. Nothing is probed. An address tested on the network
the machine is on now counts only those tests and comes first; one tested
only on other networks is listed last, marked "on another network".

Every scan and recheck is recorded unless given --no-history: each address's
outcome, the time and the targets. The file is history.sqlite in
~/.local/share/Mosswick (the window's too), or $MOSSWICK_HISTORY. It keeps a
keyed digest of the UUID, never the UUID itself, and of the network each run
was measured on (default route, gateway, Wi-Fi name), never those themselves.

Options:
  --since WHEN           only tests since WHEN: 7d, 12h, 30m ago, or a date
                         (2026-12-01) or ISO date and time
  --top N                keep the N best addresses
  --stable-after K       stable means clean in each of the last K tests (3)
  --json                 one JSON object per line: ip, delayMs (median),
                         probes, received, loss, jitterMs, stable,
                         firstClean, lastClean, otherNetwork
  --links                ready-made vless:// links, as "scan --links"
  -o, --output FILE      also write the list to FILE (csv, json or text, as
                         "scan -o"; probes and received count the tests)
  --format csv|json|text format of FILE (default: from its extension)
  -q, --quiet            no summary on stderr
  -h, --help             this help

Exit status: 0 when an address is listed, 1 when the history knows none,
2 for bad usage or a history that cannot be read, 3 when the -o file could not
be written (the list is printed all the same; an earlier file is kept).
)";

} // namespace

// The general help, returned by commandHelp for any name it does not know.
QString usage()
{
    // Built from adjacent ordinary literals, so here, unlike the raw texts, quotes and backslashes
    // need escapes. The doubled backslash in the grep pattern prints as one, and each escaped
    // quote around $LINK prints the quotes the shell needs.
    return QStringLiteral(
        "Usage: mosswick-scan COMMAND ...\n"
        "\n"
        "Finds clean CDN edge addresses for your own VLESS server (VLESS over\n"
        "WebSocket over TLS behind a CDN) from a terminal.\n"
        "\n"
        "Commands:\n"
        "  parse TEXT                 print the valid vless:// links of TEXT as JSON\n"
        "  link TEXT IP...            print the first link of TEXT rewritten to each IP\n"
        "  probe TEXT IP...           test addresses through the real tunnel\n"
        "  scan TEXT TARGET...        test subnets, blocks or addresses; print the clean\n"
        "                             ones ranked by delay (or as links, CSV, JSON)\n"
        "  speed TEXT IP...           measure downloads through the real tunnel\n"
        "  discover TEXT BLOCK...     sample every /24 of large blocks, then scan the\n"
        "                             best /24s whole\n"
        "  recheck TEXT               test again the server's known-good addresses\n"
        "  history TEXT               list the best addresses found for the server\n"
        "  serve TEXT [RANGE...]      keep clean addresses and serve them to phones\n"
        "                             as a subscription\n"
        "\n"
        "TEXT is the pasted link text; \"-\" reads it from standard input.\n"
        "Options take \"--name value\" or \"--name=value\".\n"
        "Run \"mosswick-scan COMMAND --help\" for a command's options.\n"
        "  -h, --help     this help\n"
        "  --version      the program's version\n"
        "\n"
        "Examples:\n"
        "  The addresses are documentation examples: use the ranges your CDN serves\n"
        "  your domain from. LINK stands for your vless:// link.\n"
        "\n"
        "  mosswick-scan scan \"$LINK\" 203.0.113\n"
        "      test 203.0.113.1 to .254, print the clean ones fastest first\n"
        "  mosswick-scan scan \"$LINK\" 192.0.2 198.51.100 --links --top 5 -q\n"
        "      two /24s; five ready-made links, no progress\n"
        "  mosswick-scan scan \"$LINK\" --from ranges.txt --rounds 3 --max-loss 0 -o clean.csv\n"
        "      targets from a file; re-test the clean ones three times, keep those\n"
        "      that never failed, write them all to clean.csv\n"
        "  dig +short A cdn.example.com | grep -v '\\.$' | mosswick-scan scan \"$LINK\" --from -\n"
        "      the addresses a name resolves to (not its CNAMEs), from standard input\n"
        "  mosswick-scan discover \"$LINK\" 198.18.0.0/15 --top-24 3\n"
        "      two random hosts of each of its 512 /24s, then the best three /24s whole\n"
        "  mosswick-scan probe \"$LINK\" 203.0.113.17 --verbose\n"
        "      one address, and why it failed if it did\n"
        "  wl-paste | mosswick-scan parse -\n"
        "      the links of copied text as JSON\n");
}

// The comparisons are exact and case-sensitive. "Scan", an empty name and any unknown word all get
// the general usage rather than an error, so a caller that must reject an unknown command has to
// do so before asking for help.
QString commandHelp(const QString &command)
{
    if (command == u"parse")
        return QString::fromUtf8(kParseHelp);
    if (command == u"link")
        return QString::fromUtf8(kLinkHelp);
    if (command == u"probe")
        return QString::fromUtf8(kProbeHelp);
    if (command == u"scan")
        return QString::fromUtf8(kScanHelp);
    if (command == u"discover")
        return QString::fromUtf8(kDiscoverHelp);
    if (command == u"speed")
        return QString::fromUtf8(kSpeedHelp);
    if (command == u"recheck")
        return QString::fromUtf8(kRecheckHelp);
    if (command == u"history")
        return QString::fromUtf8(kHistoryHelp);
    // The serve text is built by serveHelp instead of a constant here.
    if (command == u"serve")
        return serveHelp();
    return usage();
}

QString versionText()
{
    // MOSSWICK_VERSION is joined by literal concatenation, so it must expand to a string literal
    // when this file is compiled. The line ends with a newline, like the help texts.
    return QStringLiteral("mosswick-scan " MOSSWICK_VERSION "\n");
}

// Writes only to the err stream of the Streams passed by value: the message, then a hint naming
// the command's own help when a command is given, else the general one.
int usageError(Streams io, const QString &message, const QString &command)
{
    // The newline is added here, so callers pass messages such as parseOptions' errors without
    // one.
    io.err << message << "\n";
    io.err << (command.isEmpty() ? QStringLiteral("Run \"mosswick-scan --help\" for usage.\n")
                                 : "Run \"mosswick-scan " + command + " --help\" for usage.\n");
    // Returning the status lets a caller write return usageError(...) to report and exit in one
    // step.
    return kExitUsage;
}

} // namespace mosswick::cli

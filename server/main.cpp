// folvane-server: the demo book server. Makes its books from the fortunes-zh texts,
// keeps its readers under --data, and serves the book server's calls on 127.0.0.1 until
// it gets SIGINT or SIGTERM.
#include "core/QMConfig.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"
#include "server/DemoLibrary.h"
#include "server/DemoServer.h"
#include "server/TokenForm.h"

#include <charconv>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Printed to stdout for --help, and after the error text on stderr for a bad argument. The token
// forms it lists must agree with the names tokenFormNamed accepts.
constexpr const char* kUsage =
    "usage: folvane-server --port N --data DIR [--port-file FILE] [--token-form FORM] [--rotate-tokens]\n"
    "                      [--rotate-token-form FORM]\n"
    "                     [--large-ids] [--widest-numbers] [--clock-file FILE] [--zone-hours N]\n"
    "  --port N           port on 127.0.0.1 (0 picks a free one)\n"
    "  --data DIR         folder for the server's own state\n"
    "  --port-file FILE   write the port listened on to FILE once listening\n"
    "  --token-form FORM  the login tokens' form: hex (the default), short, digits, dotted, base64, long, uuid\n"
    "  --rotate-tokens    hand out a new login token with every profile answer, the old one retired\n"
    "  --rotate-token-form FORM\n"
    "                     the same, each new token of FORM (another form than the logins' own)\n"
    "  --large-ids        hand out every id past 2^62 (19 digits), as a server with 64-bit ids does\n"
    "  --widest-numbers   answer every reader's balance and tickets and every book's recommendation and\n"
    "                     monthly ticket totals as 9223372036854775807 (2^63-1), the widest count\n"
    "  --clock-file FILE  keep the time a scripted app writes to FILE (folvane --clock-file), run on\n"
    "                     by the real time since; the system clock while FILE holds none\n"
    "  --zone-hours N     write the times the server lists N hours east of UTC (-12 to 14), its own\n"
    "                     time of day with no zone named; 0 by default\n"
    "The pass phrase comes from FOLVANE_PASS_PHRASE, else folvane.conf in DIR, else the built-in one.\n";

// The defaults of port and data stand for "not given" and are refused once all arguments are read;
// every other default is a usable setting.
struct Arguments {
    int port = -1;
    std::string data;
    std::string portFile;
    server::TokenForm tokenForm = server::TokenForm::Hex;
    bool rotateTokens = false;
    // Stays empty unless --rotate-token-form is given. The parser leaves rotateTokens alone in
    // that case; main passes the form on by a separate call.
    std::optional<server::TokenForm> rotationForm;
    bool largeIds = false;
    bool widestNumbers = false;
    std::string clockFile;
    int zoneHours = 0;
};

// Hands the status back so that main can print and leave in one statement. The parser ignores the
// result and returns nothing instead, which main turns into exit status 2.
int fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "folvane-server: %s\n", message.c_str());
    return status;
}

// Takes digits alone, so a sign or a space is refused. The limit of five characters keeps the sum
// at 99999 or less, well within an int, before the range is tested: "65535" passes, "65536" does
// not, and "00080" is 80.
std::optional<int> parsePort(std::string_view text)
{
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 65535) return std::nullopt;
    return value;
}

// Nothing (after printing why) when the arguments are not usable.
std::optional<Arguments> parseArguments(int argc, char** argv)
{
    Arguments arguments;
    // Starts at 1 because argv[0] is the program's name. Options without a value are handled first
    // and continue; one placed below the value check would take the next argument as its own.
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--help" || name == "-h") {
            std::fputs(kUsage, stdout);
            // Leaves at the point where the option stands: arguments after it are not read, but a
            // bad one before it has already ended the parse.
            std::exit(0);
        }
        if (name == "--rotate-tokens") {
            arguments.rotateTokens = true;
            continue;
        }
        if (name == "--large-ids") {
            arguments.largeIds = true;
            continue;
        }
        if (name == "--widest-numbers") {
            arguments.widestNumbers = true;
            continue;
        }
        // Must come before the read below, which steps i to the next argument.
        if (i + 1 >= argc) {
            fail("option " + std::string(name) + " needs a value\n" + kUsage, 2);
            return std::nullopt;
        }
        // Moves i past the value, so the loop goes on with the next option. The value is taken
        // whatever it looks like: "--data --large-ids" names a folder "--large-ids". An option
        // given twice keeps its last value.
        const std::string_view value = argv[++i];
        if (name == "--port") {
            const auto port = parsePort(value);
            if (!port) {
                fail("--port must be a number from 0 to 65535\n" + std::string(kUsage), 2);
                return std::nullopt;
            }
            arguments.port = *port;
        } else if (name == "--data") {
            arguments.data = value;
        } else if (name == "--port-file") {
            arguments.portFile = value;
        } else if (name == "--clock-file") {
            arguments.clockFile = value;
        } else if (name == "--zone-hours") {
            long long hours = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), hours);
            // from_chars stops at the first character it cannot use, so the end must be compared
            // too: "8h" reads as 8 but is refused. It takes a leading minus but no plus, so "-12"
            // passes and "+8" does not. A number too large for long long comes back as an error.
            if (value.empty() || error != std::errc() || end != value.data() + value.size() || hours < -12 ||
                hours > 14) {
                fail("--zone-hours must be a whole number of hours from -12 to 14\n" + std::string(kUsage), 2);
                return std::nullopt;
            }
            arguments.zoneHours = static_cast<int>(hours);
        } else if (name == "--token-form" || name == "--rotate-token-form") {
            const auto form = server::tokenFormNamed(value);
            if (!form) {
                fail(std::string(name) + " must be hex, short, digits, dotted, base64, long or uuid\n" + kUsage, 2);
                return std::nullopt;
            }
            // Both options share the lookup and its error text; only the field that takes the form
            // differs.
            if (name == "--token-form")
                arguments.tokenForm = *form;
            else
                arguments.rotationForm = *form;
        } else {
            fail("unknown option " + std::string(name) + "\n" + kUsage, 2);
            return std::nullopt;
        }
    }
    // Tests for a negative port, not for zero, because 0 is a valid request for a free port.
    if (arguments.port < 0 || arguments.data.empty()) {
        fail(std::string("--port and --data are required\n") + kUsage, 2);
        return std::nullopt;
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    const auto arguments = parseArguments(argc, argv);
    // Status 2 marks a bad command line; failures further down return 1.
    if (!arguments) return 2;

    // The server reads the settings the app reads, with its own folder as the data root;
    // what its writes killed in an earlier run left there goes first.
    ns::Sandbox::openDataRoot(arguments->data);
    if (auto loaded = QMConfig::load(); !loaded) return fail(loaded.message);

    // Shared by the opening steps below. Each failure returns at once, so the text printed belongs
    // to the step that failed.
    std::string error;
    // The books' dates move with the clock.
    server::DemoLibrary::Options libraryOptions;
    libraryOptions.lastUptime = server::DemoLibrary::lastUptimeBefore(static_cast<int64_t>(ns::now()));
    auto library = server::DemoLibrary::fromFortuneDirectory(server::DemoLibrary::kFortuneDirectory, error,
                                                             libraryOptions);
    if (!library) return fail(error);
    auto readers = server::ReaderStore::open(arguments->data, error);
    if (!readers) return fail(error);
    // The store is set up while main still holds it: `readers` is moved into the server below and
    // must not be used after that.
    readers->setTokenForm(arguments->tokenForm);
    readers->setRotatesTokens(arguments->rotateTokens);
    if (arguments->rotationForm) readers->setRotationForm(*arguments->rotationForm);

    // Block the stop signals before any thread starts, so every thread inherits the mask
    // and only sigwait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Counted now because the next statement moves the library away, while the line printed at the
    // end still needs the number.
    const size_t bookCount = library->books().size();
    // Takes over the library, as a shared constant object, and the reader store. Without
    // --clock-file it is given a null clock.
    server::DemoServer demo(std::make_shared<const server::DemoLibrary>(std::move(*library)), std::move(readers),
                            kAESPassPhrase(),
                            arguments->clockFile.empty() ? nullptr
                                                         : server::DemoService::clockFromFile(arguments->clockFile));
    // These settings are applied before start, so they hold from the first call served.
    demo.setLargeIds(arguments->largeIds);
    demo.service().setWidestNumbers(arguments->widestNumbers);
    server::DemoLibrary::setZoneHours(arguments->zoneHours);
    if (!demo.start(arguments->port, error)) return fail(error);
    // Written only after start, because with --port 0 the number is not known earlier. The atomic
    // write means that a script polling for the file finds the whole number or no new file, never
    // half a line.
    if (!arguments->portFile.empty()
        && !ns::writeFileAtomically(arguments->portFile, std::to_string(demo.port()) + "\n",
                                    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
                                        | std::filesystem::perms::group_read | std::filesystem::perms::others_read))
        return fail("cannot write the port file " + arguments->portFile);

    std::printf("folvane-server listening on %s:%d with %zu books\n", server::DemoServer::kHost, demo.port(), bookCount);
    // Output to a pipe or file is held in a buffer, and the next step blocks: without the flush a
    // script waiting for this line would not see it until the server stops.
    std::fflush(stdout);

    int signal = 0;
    // Sleeps until one of the two blocked signals is pending and takes it off the queue, so the
    // process is not killed and goes on to an orderly stop with status 0.
    sigwait(&stopSignals, &signal);
    demo.stop();
    return 0;
}

#include "bench/RealWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace realwindow {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void pause(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Starts `arguments` with `environment` added, its output into `out` and `errors`
// (/dev/null when empty) and `keepOpen` left open in it; its process id, or -1.
pid_t startProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                   const std::string& out, const std::string& errors, int keepOpen = -1)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Ends with the program driving it, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (const auto& [name, value] : environment) {
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
    }
    const auto redirect = [](const std::string& path, int fd) {
        const int file = ::open(path.empty() ? "/dev/null" : path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file >= 0) dup2(file, fd), ::close(file);
    };
    redirect(out, STDOUT_FILENO);
    redirect(errors, STDERR_FILENO);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepOpen) ::close(fd);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

bool running(pid_t pid)
{
    return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
}

// Asks `pid` to end (SIGTERM), and kills it when it has not within a few seconds.
void end(pid_t& pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const auto start = Clock::now();
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (secondsSince(start) > 10) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        pause(0.01);
    }
    pid = -1;
}

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The top-level window called `name` once it is shown, or 0.
Window shownWindow(Display* display, const char* name)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            XWindowAttributes attributes{};
            if (std::strcmp(title, name) == 0 && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(title);
        }
    }
    if (children) XFree(children);
    return found;
}

} // namespace

struct Session::State {
    fs::path root;
    pid_t xvfb = -1, server = -1, app = -1;
    Display* display = nullptr;
    Window window = 0;
    // Spare keys bound to the code points missing from the keymap.
    std::map<char32_t, KeyCode> bound;

    ~State()
    {
        end(app);
        end(server);
        if (display) XCloseDisplay(display);
        end(xvfb);
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
};

Session::Session(std::unique_ptr<State> state) : m_state(std::move(state)) {}
Session::~Session() = default;

std::unique_ptr<Session> Session::start(const Programs& programs, const std::string& device, std::string& error)
{
    auto state = std::make_unique<State>();
    char pattern[] = "/tmp/folvane-real-window-XXXXXX";
    if (!mkdtemp(pattern)) return error = "no temporary folder", nullptr;
    state->root = pattern;
    fs::create_directories(state->root / "probe");
    fs::create_directories(state->root / "server");

    // The display: Xvfb picks a free number and writes it to the pipe.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return error = "no pipe", nullptr;
    state->xvfb = startProcess({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1600x1200x24",
                                "-nolisten", "tcp", "-noreset"},
                               {}, "", (state->root / "xvfb.log").string(), pipeFds[1]);
    ::close(pipeFds[1]);
    std::string number;
    pollfd wait{pipeFds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 30000) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeFds[0]);
    if (number.empty()) return error = "Xvfb did not start: " + readWhole(state->root / "xvfb.log"), nullptr;
    const std::string name = ":" + number;
    // A window gone between two requests (the app makes its window anew once) is no
    // failure of the session.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    state->display = XOpenDisplay(name.c_str());
    if (!state->display) return error = "could not open the display " + name, nullptr;
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(state->display, &event, &errorBase, &major, &minor))
        return error = "the display has no XTest", nullptr;

    // The demo server on a fresh folder.
    const fs::path portFile = state->root / "port";
    state->server = startProcess({programs.server, "--port", "0", "--data", (state->root / "server").string(),
                                  "--port-file", portFile.string()},
                                 {}, "", (state->root / "server.log").string());
    const auto serverStart = Clock::now();
    while (readWhole(portFile).empty()) {
        if (!running(state->server) || secondsSince(serverStart) > 60) return error = "the demo server did not start", nullptr;
        pause(0.02);
    }
    std::string port = readWhole(portFile);
    while (!port.empty() && (port.back() == '\n' || port.back() == ' ')) port.pop_back();
    const std::string url = "http://127.0.0.1:" + port;

    // The app in a window on the display.
    state->app = startProcess({programs.app, "--data", (state->root / "app").string(), "--server", url, "--device",
                               device, "--network", "wifi"},
                              {{"DISPLAY", name},
                               {"WAYLAND_DISPLAY", ""},
                               {"SDL_VIDEODRIVER", ""},
                               {"FOLVANE_WINDOW_PROBE", (state->root / "probe").string()}},
                              (state->root / "app.out").string(), (state->root / "app.err").string());
    const auto appStart = Clock::now();
    while (!(state->window = shownWindow(state->display, "folvane"))) {
        if (!running(state->app) || secondsSince(appStart) > 120)
            return error = "the app showed no window: " + readWhole(state->root / "app.err"), nullptr;
        pause(0.02);
    }
    // No window manager: the keyboard's focus is given to the window, as a click would.
    XSetInputFocus(state->display, state->window, RevertToParent, CurrentTime);
    XSync(state->display, False);
    std::unique_ptr<Session> session(new Session(std::move(state)));
    if (!session->ask("find-name none"))
        return error = "the app's window answers nothing: " + session->appErrors(), nullptr;
    return session;
}

std::string Session::appErrors() const
{
    return readWhole(m_state->root / "app.err");
}

std::optional<std::string> Session::ask(const std::string& question, double seconds)
{
    const fs::path folder = m_state->root / "probe";
    {
        std::ofstream(folder / "ask.tmp", std::ios::binary | std::ios::trunc) << question << '\n';
    }
    std::error_code ignored;
    fs::rename(folder / "ask.tmp", folder / "ask", ignored);
    const auto start = Clock::now();
    while (!fs::exists(folder / "answer", ignored)) {
        if (!running(m_state->app) || secondsSince(start) > seconds) {
            fs::remove(folder / "ask", ignored);
            return std::nullopt;
        }
        pause(0.002);
    }
    std::string answer = readWhole(folder / "answer");
    fs::remove(folder / "answer", ignored);
    return answer;
}

std::optional<Rect> Session::findStill(const std::string& question, double seconds)
{
    const auto start = Clock::now();
    std::string last;
    while (secondsSince(start) < seconds) {
        const auto answer = ask(question, seconds);
        if (!answer) return std::nullopt;
        if (*answer != "none" && *answer == last) {
            double x = 0, y = 0, width = 0, height = 0, windowWidth = 0, windowHeight = 0;
            std::istringstream(*answer) >> x >> y >> width >> height >> windowWidth >> windowHeight;
            XWindowAttributes attributes{};
            if (windowWidth <= 0 || !XGetWindowAttributes(m_state->display, m_state->window, &attributes))
                return std::nullopt;
            const double scale = attributes.width / windowWidth;
            return Rect{static_cast<int>(x * scale), static_cast<int>(y * scale), static_cast<int>(width * scale),
                        static_cast<int>(height * scale)};
        }
        last = *answer;
        pause(0.15);
    }
    return std::nullopt;
}

std::optional<Rect> Session::find(const std::string& text, double seconds)
{
    return findStill("find " + text, seconds);
}

std::optional<Rect> Session::findName(const std::string& name, double seconds)
{
    return findStill("find-name " + name, seconds);
}

Rect Session::phonePoint(double x, double y) const
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_state->display, m_state->window, &attributes);
    return {static_cast<int>(x / 375 * attributes.width), static_cast<int>(y / 667 * attributes.height), 1, 1};
}

namespace {

// Moves the pointer to a point of `window`.
void moveTo(Display* display, Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
}

} // namespace

void Session::tap(const Rect& rect)
{
    Display* display = m_state->display;
    moveTo(display, m_state->window, rect.x + rect.width / 2, rect.y + rect.height / 2);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void Session::swipeLeft()
{
    Display* display = m_state->display;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, m_state->window, &attributes);
    const int y = attributes.height / 2;
    const int from = attributes.width * 4 / 5, to = attributes.width / 5;
    constexpr int kSteps = 12;
    moveTo(display, m_state->window, from, y);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    for (int step = 1; step <= kSteps; ++step) {
        pause(0.015); // a finger's pace: the page follows a moving finger
        moveTo(display, m_state->window, from + (to - from) * step / kSteps, y);
        XSync(display, False);
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

bool Session::type(const std::vector<char32_t>& codePoints)
{
    Display* display = m_state->display;
    // A key for each code point: the keymap's, or a spare one bound to it.
    std::map<char32_t, KeyCode> keys;
    int low = 0, high = 0;
    XDisplayKeycodes(display, &low, &high);
    for (char32_t c : codePoints) {
        if (keys.count(c)) continue;
        const KeySym sym = c < 0x100 ? static_cast<KeySym>(c) : static_cast<KeySym>(0x01000000 | c);
        KeyCode code = XKeysymToKeycode(display, sym);
        if (!code) {
            if (auto it = m_state->bound.find(c); it != m_state->bound.end()) {
                code = it->second;
            } else {
                int perKey = 0;
                KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perKey);
                for (int k = high; k >= low && !code; --k) {
                    bool spare = true;
                    for (int i = 0; i < perKey; ++i) spare = spare && map[(k - low) * perKey + i] == NoSymbol;
                    bool taken = false;
                    for (const auto& entry : m_state->bound) taken = taken || entry.second == k;
                    if (spare && !taken) code = static_cast<KeyCode>(k);
                }
                XFree(map);
                if (!code) return false;
                KeySym both[2] = {sym, sym};
                XChangeKeyboardMapping(display, code, 2, both, 1);
                XSync(display, False);
                m_state->bound[c] = code;
            }
        }
        keys[c] = code;
    }
    std::size_t sent = 0;
    for (char32_t c : codePoints) {
        XTestFakeKeyEvent(display, keys[c], True, CurrentTime);
        XTestFakeKeyEvent(display, keys[c], False, CurrentTime);
        if (++sent % 1024 == 0) XFlush(display);
    }
    XSync(display, False);
    return running(m_state->app);
}

std::vector<std::uint32_t> Session::pixels(const Rect& rect)
{
    std::vector<std::uint32_t> out;
    if (rect.width <= 0 || rect.height <= 0) return out;
    XImage* image =
        XGetImage(m_state->display, m_state->window, rect.x, rect.y, static_cast<unsigned>(rect.width),
                  static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    if (!image) return out;
    out.reserve(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return out;
}

std::optional<double> Session::msUntilChanged(const Rect& rect, const std::vector<std::uint32_t>& before,
                                              double seconds)
{
    const auto start = Clock::now();
    while (secondsSince(start) < seconds) {
        if (pixels(rect) != before) return secondsSince(start) * 1000;
        if (!running(m_state->app)) return std::nullopt;
        pause(0.005);
    }
    return std::nullopt;
}

namespace {

std::string utf8(const std::vector<char32_t>& codePoints)
{
    std::string out;
    for (char32_t c : codePoints) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The shelf tab, from wherever a fresh app starts (the guide pages, the gender choice):
// its search button, or nothing.
std::optional<Rect> shelfSearchButton(Session& session, std::string& error)
{
    if (auto search = session.findName("search", 3)) return search;
    for (int swipes = 0; swipes < 6 && !session.find("男生", 1.5); ++swipes) session.swipeLeft();
    const auto gender = session.find("男生", 10);
    if (!gender) return error = "the guide pages led to no gender choice", std::nullopt;
    session.tap(*gender);
    auto search = session.findName("search", 60);
    if (!search) error = "the shelf tab showed no search button";
    return search;
}

// Types `keys` into the box with the focus, taps `target` right after the last and
// reads the box; `target` asked with `question` is gone once the tap is answered.
Flood floodThenTap(Session& session, const std::vector<char32_t>& keys, const Rect& target, const std::string& question)
{
    Flood flood;
    const auto start = Clock::now();
    if (!session.type(keys)) return flood.error = "the app ended while typing: " + session.appErrors(), flood;
    flood.keys = keys.size();
    flood.sendingMs = secondsSince(start) * 1000;
    // The control as it shows with text in the box (a field's clear button comes with
    // the first key), just before the tap.
    const auto before = session.pixels(target);
    session.tap(target);
    if (auto answered = session.msUntilChanged(target, before, 600)) flood.tapAnsweredMs = *answered;
    else flood.error = "the tap was not answered";
    // The change may be the start of an animation that takes the control away.
    const auto answered = Clock::now();
    while (flood.error.empty() && session.ask(question, 600) != "none") {
        if (secondsSince(answered) > 10) flood.error = "the window changed under the tap, but what was tapped stayed";
        pause(0.05);
    }
    const auto box = session.ask("text", 600);
    if (!box) {
        if (flood.error.empty()) flood.error = "the app told nothing of the box";
        return flood;
    }
    flood.boxBytes = box->size();
    flood.boxHoldsTyped = *box == utf8(keys);
    if (!flood.boxHoldsTyped && flood.error.empty()) flood.error = "the box does not hold what was typed";
    return flood;
}

} // namespace

Flood floodSearch(Session& session, std::size_t letters)
{
    Flood flood;
    const auto search = shelfSearchButton(session, flood.error);
    if (!search) return flood;
    session.tap(*search);
    const auto cancel = session.find("取消", 30);
    if (!cancel) return flood.error = "the search overlay showed no 取消", flood;
    std::vector<char32_t> keys;
    keys.reserve(letters);
    for (std::size_t i = 0; i < letters; ++i) keys.push_back(U'a' + static_cast<char32_t>(i % 26));
    return floodThenTap(session, keys, *cancel, "find 取消");
}

Flood floodComposer(Session& session, std::size_t accents)
{
    Flood flood;
    if (!shelfSearchButton(session, flood.error)) return flood;
    const auto book = session.find("唐诗三百首", 30);
    if (!book) return flood.error = "the shelf showed no 唐诗三百首", flood;
    session.tap(*book);
    if (const auto guide = session.findName("Guide_Read", 10)) session.tap(*guide);
    const auto barrage = session.find("开启弹幕", 30);
    if (!barrage) return flood.error = "the reader showed no 开启弹幕", flood;
    session.tap(*barrage);
    const auto marker = session.findName("paragraph-1", 30);
    if (!marker) return flood.error = "the page showed no paragraph marker", flood;
    session.tap(*marker);
    const auto post = session.findName("postbar-comment", 30);
    if (!post) return flood.error = "the paragraph's comments showed no post bar", flood;
    session.tap(*post);
    if (!session.find("写吐槽", 30)) return flood.error = "the composer (写吐槽) did not open", flood;
    const auto cancel = session.findName("general_cancel", 30);
    if (!cancel) return flood.error = "the composer showed no ✕", flood;
    std::vector<char32_t> keys{U'a'};
    keys.resize(accents + 1, U'\u0301');
    return floodThenTap(session, keys, *cancel, "find-name general_cancel");
}

} // namespace realwindow

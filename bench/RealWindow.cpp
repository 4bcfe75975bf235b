#include "bench/RealWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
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

// The display's clipboard held as another program holds it: a window of its own on a
// connection of its own owns the CLIPBOARD selection and answers each request for it
// (its targets, or the text as UTF-8) from a thread of its own, so that the app's read
// is answered while the session waits on the app. Every Xlib call on the connection is
// made under `lock`.
class ClipboardOwner {
public:
    explicit ClipboardOwner(const std::string& displayName)
    {
        m_display = XOpenDisplay(displayName.c_str());
        if (!m_display) return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        // UTF-8 only: the text is not to be narrowed to Latin-1 (STRING) for an old reader.
        m_textTypes = {m_utf8, XInternAtom(m_display, "text/plain;charset=utf-8", False)};
        XSync(m_display, False);
        m_thread = std::thread([this] { serve(); });
    }
    ~ClipboardOwner()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_display) XCloseDisplay(m_display);
    }
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // Holds `text` and owns the selection; false when the display gave it to no one.
    bool hold(const std::string& text)
    {
        if (!m_display) return false;
        std::lock_guard<std::mutex> locked(m_lock);
        m_text = text;
        XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
        XSync(m_display, False);
        return XGetSelectionOwner(m_display, m_clipboard) == m_window;
    }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd ready{ConnectionNumber(m_display), POLLIN, 0};
            poll(&ready, 1, 20);
            std::lock_guard<std::mutex> locked(m_lock);
            while (XPending(m_display)) {
                XEvent event{};
                XNextEvent(m_display, &event);
                if (event.type == SelectionRequest) answer(event.xselectionrequest);
            }
        }
    }

    void answer(const XSelectionRequestEvent& request)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // An old client names no property: the target is the property then.
        const Atom property = request.property == None ? request.target : request.property;
        reply.xselection.property = None;
        if (request.selection == m_clipboard && request.target == m_targets) {
            std::vector<Atom> offered = {m_targets};
            offered.insert(offered.end(), m_textTypes.begin(), m_textTypes.end());
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
            reply.xselection.property = property;
        } else if (request.selection == m_clipboard &&
                   std::find(m_textTypes.begin(), m_textTypes.end(), request.target) != m_textTypes.end()) {
            XChangeProperty(m_display, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(m_text.data()), static_cast<int>(m_text.size()));
            reply.xselection.property = property;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XFlush(m_display);
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    Atom m_clipboard = 0, m_targets = 0, m_utf8 = 0;
    std::vector<Atom> m_textTypes;
    std::string m_text;
    std::mutex m_lock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

struct Session::State {
    fs::path root;
    pid_t xvfb = -1, server = -1, app = -1;
    Display* display = nullptr;
    Window window = 0;
    // Spare keys bound to the code points missing from the keymap.
    std::map<char32_t, KeyCode> bound;
    // What the last find that found nothing saw (for a failure's message).
    std::string missed;
    std::string displayName;
    std::unique_ptr<ClipboardOwner> clipboard;
    // Another program's window, over the whole display while shown (cover).
    Window cover = 0;

    ~State()
    {
        clipboard.reset();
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

std::unique_ptr<Session> Session::start(const Programs& programs, const std::string& device, std::string& error,
                                        const std::string& road)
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
    state->displayName = name;
    // A window gone between two requests (the app makes its window anew once) is no
    // failure of the session.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    state->display = XOpenDisplay(name.c_str());
    if (!state->display) return error = "could not open the display " + name, nullptr;
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(state->display, &event, &errorBase, &major, &minor))
        return error = "the display has no XTest", nullptr;

    // The demo server on a fresh folder, on the app's clock: the road's waits move it.
    const fs::path portFile = state->root / "port";
    const fs::path clockFile = state->root / "clock";
    std::vector<std::string> serverCommand = {programs.server, "--port", "0", "--data", (state->root / "server").string(),
                                              "--port-file", portFile.string(), "--clock-file", clockFile.string()};
    serverCommand.insert(serverCommand.end(), programs.serverOptions.begin(), programs.serverOptions.end());
    state->server = startProcess(serverCommand, {}, "", (state->root / "server.log").string());
    const auto serverStart = Clock::now();
    while (readWhole(portFile).empty()) {
        if (!running(state->server) || secondsSince(serverStart) > 60) return error = "the demo server did not start", nullptr;
        pause(0.02);
    }
    std::string port = readWhole(portFile);
    while (!port.empty() && (port.back() == '\n' || port.back() == ' ')) port.pop_back();
    const std::string url = "http://127.0.0.1:" + port;

    // The app in a window on the display, after the road when there is one.
    std::string roadFile;
    if (!road.empty()) {
        roadFile = (state->root / "road.script").string();
        std::ofstream(roadFile, std::ios::binary | std::ios::trunc) << road;
    }
    state->app = startProcess({programs.app, "--data", (state->root / "app").string(), "--server", url, "--device",
                               device, "--network", "wifi", "--clock-file", clockFile.string()},
                              {{"DISPLAY", name},
                               {"WAYLAND_DISPLAY", ""},
                               {"SDL_VIDEODRIVER", ""},
                               {"FOLVANE_WINDOW_PROBE", (state->root / "probe").string()},
                               {"FOLVANE_WINDOW_PROBE_ROAD", roadFile}},
                              (state->root / "app.out").string(), (state->root / "app.err").string());
    const auto appStart = Clock::now();
    while (!(state->window = shownWindow(state->display, "folvane"))) {
        if (!running(state->app) || secondsSince(appStart) > 300)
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

std::optional<double> Session::appCpuSeconds() const
{
    // /proc/PID/stat: the 14th and 15th fields (user and system time, in clock ticks),
    // counted after the command's closing parenthesis (the command may hold spaces).
    const std::string stat = readWhole("/proc/" + std::to_string(m_state->app) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) user = std::stoull(field);
        if (index == 15) {
            system = std::stoull(field);
            return double(user + system) / double(sysconf(_SC_CLK_TCK));
        }
    }
    return std::nullopt;
}

std::string Session::missed() const
{
    return m_state->missed;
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

std::optional<std::string> Session::askUntil(const std::string& question, const std::string& expected,
                                             double seconds)
{
    const auto start = Clock::now();
    std::optional<std::string> answer;
    // Each answer comes at a turn of the app's own, so asking again waits for the next.
    do {
        answer = ask(question, seconds);
    } while (answer && *answer != expected && secondsSince(start) < seconds);
    return answer;
}

std::optional<Rect> Session::findStill(const std::string& question, double seconds)
{
    const auto start = Clock::now();
    std::string last;
    int answers = 0;
    const auto missed = [&](const std::string& why) {
        // What shows instead ("find X" asked as "seen X", "find-name X" as "seen-name X").
        const auto seen = ask("seen" + question.substr(std::string("find").size()), 10);
        m_state->missed = "\"" + question + "\" " + why + " (" + std::to_string(answers) + " answers in " +
                          std::to_string(secondsSince(start)) + " s, the last \"" + last.substr(0, 200) + "\"); seen: " +
                          seen.value_or("no answer");
        return std::nullopt;
    };
    while (secondsSince(start) < seconds) {
        const auto answer = ask(question, seconds);
        if (!answer) return missed("got no answer");
        ++answers;
        if (*answer != "none" && *answer == last) {
            double x = 0, y = 0, width = 0, height = 0, windowWidth = 0, windowHeight = 0;
            std::istringstream(*answer) >> x >> y >> width >> height >> windowWidth >> windowHeight;
            XWindowAttributes attributes{};
            if (windowWidth <= 0) return missed("got an answer that is no place");
            if (!XGetWindowAttributes(m_state->display, m_state->window, &attributes)) {
                // SDL maps a first window and, making the renderer, may replace it: the
                // session may have met the first one, gone now. The app's window is the
                // one it shows now, and the keyboard's focus goes there.
                const Window shown = shownWindow(m_state->display, "folvane");
                if (!shown || !XGetWindowAttributes(m_state->display, shown, &attributes))
                    return missed("found no window to scale it to");
                m_state->window = shown;
                XSetInputFocus(m_state->display, shown, RevertToParent, CurrentTime);
                XSync(m_state->display, False);
            }
            const double scale = attributes.width / windowWidth;
            return Rect{static_cast<int>(x * scale), static_cast<int>(y * scale), static_cast<int>(width * scale),
                        static_cast<int>(height * scale)};
        }
        last = *answer;
        pause(0.15);
    }
    return missed("found nothing still");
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

Rect Session::windowRect() const
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_state->display, m_state->window, &attributes);
    return {0, 0, attributes.width, attributes.height};
}

bool Session::resize(int width, int height, double seconds)
{
    XResizeWindow(m_state->display, m_state->window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(m_state->display, False);
    const auto start = Clock::now();
    while (secondsSince(start) < seconds) {
        const Rect now = windowRect();
        if (now.width == width && now.height == height) return true;
        pause(0.02);
    }
    return false;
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
        // A key whose plain press gives another symbol (a capital needs Shift) will not do.
        if (code) {
            int perKey = 0;
            KeySym* map = XGetKeyboardMapping(display, code, 1, &perKey);
            if (!map || perKey < 1 || map[0] != sym) code = 0;
            if (map) XFree(map);
        }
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

void Session::cover(bool covered)
{
    Display* display = m_state->display;
    if (!m_state->cover) {
        const int screen = DefaultScreen(display);
        m_state->cover = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, DisplayWidth(display, screen),
                                             DisplayHeight(display, screen), 0, 0, WhitePixel(display, screen));
    }
    if (covered)
        XMapRaised(display, m_state->cover);
    else
        XUnmapWindow(display, m_state->cover);
    XSync(display, False);
}

std::optional<int> Session::closeWindow(double seconds)
{
    Display* display = m_state->display;
    // The window shown now: SDL may have made it anew since the session met it.
    if (const Window shown = shownWindow(display, "folvane")) m_state->window = shown;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_state->window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, m_state->window, False, NoEventMask, &event);
    XSync(display, False);
    const auto start = Clock::now();
    int status = 0;
    while (secondsSince(start) < seconds) {
        const pid_t ended = waitpid(m_state->app, &status, WNOHANG);
        if (ended == m_state->app) {
            m_state->app = -1;
            return status;
        }
        if (ended < 0) return std::nullopt;
        pause(0.02);
    }
    return std::nullopt;
}

void Session::pressReturn() { pressKey("Return"); }

bool Session::paste(const std::string& text)
{
    if (!m_state->clipboard) m_state->clipboard = std::make_unique<ClipboardOwner>(m_state->displayName);
    if (!m_state->clipboard->hold(text)) return false;
    Display* display = m_state->display;
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L), v = XKeysymToKeycode(display, XK_v);
    if (!control || !v) return false;
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, v, True, CurrentTime);
    XTestFakeKeyEvent(display, v, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XSync(display, False);
    return running(m_state->app);
}

bool Session::pressKey(const std::string& name)
{
    Display* display = m_state->display;
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (!code) return false;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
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
    const std::size_t width = static_cast<std::size_t>(rect.width);
    out.resize(width * static_cast<std::size_t>(rect.height));
    // A picture of 32-bit pixels in this machine's byte order (what a true-colour display
    // gives) is read a row at a time, the bits above its depth cleared as XGetPixel clears
    // them: a pixel at a time, the polls of a wait took most of the test's own time.
    const bool hostOrder = (std::endian::native == std::endian::little) == (image->byte_order == LSBFirst);
    if (image->bits_per_pixel == 32 && hostOrder && image->depth > 0) {
        const std::uint32_t mask = image->depth >= 32 ? 0xFFFFFFFFu : (1u << image->depth) - 1;
        for (int y = 0; y < rect.height; ++y) {
            std::uint32_t* row = out.data() + static_cast<std::size_t>(y) * width;
            std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line, width * 4);
            for (std::size_t x = 0; x < width; ++x) row[x] &= mask;
        }
    } else {
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x)
                out[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return out;
}

std::optional<double> Session::msUntilChanged(const Rect& rect, const std::vector<std::uint32_t>& before,
                                              double seconds)
{
    // Each look is followed by a pause at least as long as the look took: the wait takes
    // at most about half a core, with the display server's share, however slow a look is
    // (a whole window through the display in a sanitizer build took 10 to 20 ms, and the
    // real window's tests spent about a third of their processor time looking).
    const auto start = Clock::now();
    while (secondsSince(start) < seconds) {
        const auto look = Clock::now();
        if (pixels(rect) != before) return secondsSince(start) * 1000;
        if (!running(m_state->app)) return std::nullopt;
        pause(std::max(0.005, secondsSince(look)));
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
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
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

std::vector<char32_t> codePointsOf(const std::string& text)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

namespace {

// One step of the tour's script.
struct TourStep {
    int line = 0;
    std::string device; // empty: every device
    std::string command, argument, text;
};

std::vector<TourStep> tourSteps(const std::string& tour, std::vector<std::string>& lines)
{
    std::vector<TourStep> steps;
    std::istringstream in(tour);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
        std::string text = line;
        const auto trim = [](std::string& t) {
            t.erase(0, t.find_first_not_of(" \t\r"));
            t.erase(t.find_last_not_of(" \t\r") + 1);
        };
        trim(text);
        if (text.empty() || text[0] == '#') continue;
        TourStep step;
        step.line = static_cast<int>(lines.size());
        for (const char* device : {"phone:", "tablet:"}) {
            if (text.rfind(device, 0) == 0) {
                step.device = std::string(device, std::strlen(device) - 1);
                text = text.substr(std::strlen(device));
                trim(text);
            }
        }
        step.text = text;
        const auto space = text.find(' ');
        step.command = text.substr(0, space);
        step.argument = space == std::string::npos ? std::string() : text.substr(space + 1);
        steps.push_back(step);
    }
    return steps;
}

bool isTap(const TourStep& step)
{
    return step.command == "tap" || step.command == "tap-name" || step.command == "tap-at";
}

// Steps that look and wait but act on nothing.
bool onlyLooks(const TourStep& step)
{
    return step.command == "wait" || step.command == "expect" || step.command == "expect-not" ||
           step.command == "shot";
}

} // namespace

std::vector<TourBox> tourBoxes(const std::string& tour, const std::string& device)
{
    std::vector<std::string> lines;
    const auto all = tourSteps(tour, lines);
    std::vector<TourStep> steps;
    for (const auto& step : all)
        if (step.device.empty() || step.device == device) steps.push_back(step);
    std::vector<TourBox> boxes;
    std::vector<std::string> focuses;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].command != "type") continue;
        std::string focus;
        for (std::size_t j = i; j-- > 0 && focus.empty();)
            if (isTap(steps[j])) focus = steps[j].text;
        if (focus.empty() || std::find(focuses.begin(), focuses.end(), focus) != focuses.end()) continue;
        focuses.push_back(focus);
        TourBox box;
        box.device = device;
        box.line = steps[i].line;
        box.focus = focus;
        box.typed = steps[i].argument;
        // The act: the first tap (or Return) after the typing that is not followed by more
        // typing, which would make it a tap into the next box of the form.
        for (std::size_t j = i + 1; j < steps.size() && box.act.empty(); ++j) {
            if (!isTap(steps[j]) && steps[j].command != "return") continue;
            std::size_t next = j + 1;
            while (next < steps.size() && onlyLooks(steps[next])) ++next;
            if (next == steps.size() || steps[next].command != "type") box.act = steps[j].text;
        }
        // The road: the lines before the typing, its shots left out (they cost the walk
        // time and show nothing the flood needs).
        for (int n = 0; n + 1 < box.line; ++n) {
            std::string line = lines[static_cast<std::size_t>(n)];
            const auto shot = line.find("shot ");
            if (shot != std::string::npos && line.find_first_not_of(" \t") == shot) line = "#";
            box.road += line + "\n";
        }
        boxes.push_back(std::move(box));
    }
    return boxes;
}

namespace {

// The act's target on the window: the step's own, or, where what the flood typed left it
// away (a suggestion the tour's word brings), the screen's way out.
std::optional<Rect> actTarget(Session& session, std::string& act, std::string& missed)
{
    const auto space = act.find(' ');
    const std::string command = act.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : act.substr(space + 1);
    std::optional<Rect> target;
    if (command == "tap") target = session.find(argument, 20);
    if (command == "tap-name") target = session.findName(argument, 20);
    if (command == "tap-at") {
        double x = 0, y = 0;
        std::istringstream(argument) >> x >> y;
        const Rect point = session.phonePoint(x, y);
        target = Rect{point.x - 12, point.y - 12, 24, 24};
    }
    if (target) return target;
    missed = session.missed();
    for (const auto& [way, name] : {std::pair{"tap 取消", false}, {"tap-name back", true}, {"tap-name general_cancel", true}}) {
        const std::string what = std::string(way).substr(std::string(way).find(' ') + 1);
        if ((target = name ? session.findName(what, 2) : session.find(what, 2))) {
            act = way;
            return target;
        }
    }
    return std::nullopt;
}

} // namespace

Flood floodTourBox(const Programs& programs, const TourBox& box, std::size_t keys)
{
    Flood flood;
    flood.act = box.act;
    std::string error;
    auto session = Session::start(programs, box.device, error, box.road);
    if (!session) return flood.error = error, flood;
    if (session->ask("box") != "yes") return flood.error = "the road put the focus in no box: " + session->appErrors(), flood;
    // What the road left in the box comes before the keys (the tour's second try in a
    // form), unless the first key replaced it (a prompt kept as the box's text).
    const auto leftInBox = session->ask("text");
    if (!leftInBox) return flood.error = "the app told nothing of the box", flood;
    const auto cycle = codePointsOf(box.typed);
    if (cycle.empty()) return flood.error = "the tour types nothing there", flood;
    std::vector<char32_t> typed;
    typed.reserve(keys);
    for (std::size_t i = 0; i < keys; ++i) typed.push_back(cycle[i % cycle.size()]);
    const auto start = Clock::now();
    if (!session->type(typed)) return flood.error = "the app ended while typing: " + session->appErrors(), flood;
    flood.keys = typed.size();
    const auto sent = Clock::now();
    flood.sendingMs = std::chrono::duration<double, std::milli>(sent - start).count();

    // The box has taken the keys once it holds them all, or once it has stood still a while.
    const std::string keysTyped = utf8(typed);
    const std::string afterLeft = *leftInBox + keysTyped;
    const auto holdsAll = [&](const std::string& text) { return text == afterLeft || text == keysTyped; };
    std::string held = *leftInBox;
    auto changed = sent;
    for (;;) {
        const auto answer = session->ask("text", 600);
        if (!answer) return flood.error = "the app told nothing of the box: " + session->appErrors(), flood;
        if (*answer != held) held = *answer, changed = Clock::now();
        if (holdsAll(held) || secondsSince(changed) > 3) break;
        pause(0.01);
    }
    flood.handledMs = std::chrono::duration<double, std::milli>(changed - sent).count();
    flood.boxBytes = held.size();
    flood.boxHoldsTyped = holdsAll(held);
    const auto startOf = [&held](const std::string& whole) { return whole.compare(0, held.size(), held) == 0; };
    if (!flood.boxHoldsTyped && !held.empty() && (startOf(afterLeft) || startOf(keysTyped))) {
        // A start of what was typed: the box's own limit when it refuses one key more, keys
        // lost when it takes it.
        const auto kept = codePointsOf(held).size(), before = startOf(afterLeft) ? codePointsOf(*leftInBox).size() : 0;
        session->type({cycle[(kept > before ? kept - before : 0) % cycle.size()]});
        const auto more = Clock::now();
        std::optional<std::string> answer;
        while ((answer = session->ask("text", 600)) == held && secondsSince(more) < 2) pause(0.02);
        if (answer == held) flood.limit = kept, flood.boxHoldsTyped = true;
    }
    if (!flood.boxHoldsTyped) flood.error = "the box does not hold what was typed";

    const bool byReturn = flood.act == "return";
    std::string missed;
    const auto target = byReturn ? std::nullopt : actTarget(*session, flood.act, missed);
    if (!target && !byReturn) {
        const Rect window = session->windowRect();
        flood.shot = session->pixels(window), flood.shotWidth = window.width, flood.shotHeight = window.height;
        // Whether the box was still taking keys when it was judged to have taken them.
        const auto now = session->ask("text", 10);
        if (flood.error.empty())
            flood.error = "no control to act with after the keys (" + box.act + "): " + missed + "; the box held " +
                          std::to_string(held.size()) + " bytes " + std::to_string(flood.handledMs) +
                          " ms after the last key" + (flood.limit ? " (its limit)" : "") + ", and now " +
                          (now ? std::to_string(now->size()) : std::string("(no answer)")) + "; " +
                          session->appErrors();
        return flood;
    }
    // The whole window is watched (the act may answer anywhere: a toast, a button's
    // count-down, the next screen), but for what changes on its own meanwhile (a
    // count-down already running, a caret): the box around what changed over a second
    // and more before the tap.
    const Rect window = session->windowRect();
    const auto before = session->pixels(window);
    int left = window.width, top = window.height, right = -1, bottom = -1;
    for (int look = 0; look < 12; ++look) {
        pause(0.1);
        const auto now = session->pixels(window);
        for (std::size_t i = 0; i < now.size() && i < before.size(); ++i) {
            if (now[i] == before[i]) continue;
            const int x = static_cast<int>(i % static_cast<std::size_t>(window.width));
            const int y = static_cast<int>(i / static_cast<std::size_t>(window.width));
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    const auto outsideLive = [&](const std::vector<std::uint32_t>& pixels) {
        std::vector<std::uint32_t> kept = pixels;
        for (int y = std::max(0, top - 4); right >= 0 && y <= std::min(window.height - 1, bottom + 4); ++y)
            for (int x = std::max(0, left - 4); x <= std::min(window.width - 1, right + 4); ++x)
                kept[static_cast<std::size_t>(y) * static_cast<std::size_t>(window.width) + static_cast<std::size_t>(x)] = 0;
        return kept;
    };
    const auto still = outsideLive(session->pixels(window));
    if (byReturn) session->pressReturn();
    else session->tap(*target);
    const auto tapped = Clock::now();
    while (flood.tapAnsweredMs < 0 && secondsSince(tapped) < 60) {
        if (outsideLive(session->pixels(window)) != still) flood.tapAnsweredMs = secondsSince(tapped) * 1000;
        else pause(0.005);
    }
    if (flood.tapAnsweredMs < 0 && flood.error.empty()) flood.error = "the act (" + flood.act + ") was not answered";
    return flood;
}

} // namespace realwindow

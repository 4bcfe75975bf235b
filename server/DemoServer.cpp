#include "server/DemoServer.h"

#include "server/BookPictures.h"

#include "core/QMCipher.h"
#include "server/AnswerJitter.h"
#include "server/HttpDate.h"
#include "server/DemoRoutes.h"
#include "server/LargeIds.h"
#include "server/RequestForm.h"
#include "server/ThreadsOnDemand.h"

#include <httplib.h>

#include <chrono>

namespace server {

DemoServer::DemoServer(std::shared_ptr<const DemoLibrary> library, std::unique_ptr<ReaderStore> readers,
                       std::string passPhrase)
    : DemoServer(std::move(library), std::move(readers), std::move(passPhrase), nullptr)
{
}

DemoServer::DemoServer(std::shared_ptr<const DemoLibrary> library, std::unique_ptr<ReaderStore> readers,
                       std::string passPhrase, DemoService::Clock clock)
    : http_(std::make_unique<httplib::Server>())
    , service_(clock ? DemoService(std::move(library), std::move(readers), std::move(clock))
                     : DemoService(std::move(library), std::move(readers)))
    , passPhrase_(std::move(passPhrase))
{
    service_.setPassPhrase(passPhrase_);
    http_->set_payload_max_length(kMaxBodyBytes);
    // httplib's default also sets SO_REUSEPORT, which lets a second server take a port
    // already in use and share its requests; a busy port must fail instead.
    http_->set_socket_options([](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // An idle kept-alive connection holds up stop() until it times out.
    http_->set_keep_alive_timeout(1);
    http_->new_task_queue = [] { return new ThreadsOnDemand; };
    // Every answer, the protocol's and the plain pages' alike, waits out the tests' jitter
    // (none unless asked) on its own request thread; a stop ends the wait.
    http_->set_post_routing_handler([this](const httplib::Request&, httplib::Response&) {
        const auto jitter = answerJitter();
        if (jitter.count() == 0) return;
        std::unique_lock lock(jitterMutex_);
        jitterEnds_.wait_for(lock, jitter, [this] { return stopping_; });
    });
    // The books' pictures (covers and carousel banners), drawn on first request.
    http_->Get(R"(/picture/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        if (auto picture = BookPictures::pngForPath(service_.library(), request.path))
            response.set_content(std::move(*picture), "image/png");
        else if (auto icon = categoryIconPNG(request.path))
            response.set_content(std::move(*icon), "image/png");
        else
            response.status = 404;
    });
    http_->Get(std::string(kWeChatTokenPath), [](const httplib::Request& request, httplib::Response& response) {
        std::map<std::string, std::string> query;
        for (const auto& [name, value] : request.params) query[name] = value;
        response.set_content(weChatTokenAnswer(query), "application/json");
    });
    http_->Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader) {
        const RequestForm form = RequestForm::read(request, reader);
        std::string_view path = request.path;
        if (path.starts_with('/')) path.remove_prefix(1);
        // The hook sees the fields as the app sent them.
        DemoService::Fields served = form.fields;
        if (largeIds_) LargeIds::lower(served);
        Envelope envelope;
        try {
            envelope = service_.handle(path, served, form.files);
        } catch (const std::exception&) {
            envelope = Envelope::failure(kCodeServerError, "服务器繁忙，请稍后再试");
        }
        if (largeIds_) LargeIds::raise(envelope.data);
        if (answerHook_) answerHook_(path, form.fields, envelope);
        // The server's time, as a sound HTTP server stamps every answer.
        response.set_header("Date", httpDate(service_.now() + dateAhead_));
        response.set_content(QMEncipherText(envelope.text(), passPhrase_), kContentType);
    });
    // Plain pages (help texts) and the pictures and web pages the answers link to are
    // fetched with GET and sent as they are.
    http_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        std::string_view path = request.path;
        if (path.starts_with("/demo/")) {
            path.remove_prefix(1);
            if (auto resource = recommendResource(path))
                response.set_content(resource->body, resource->contentType);
            else
                response.status = 404;
            return;
        }
        // A reader's uploaded avatar.
        if (auto avatar = avatarJPEG(service_, request.path)) {
            response.set_content(std::move(*avatar), "image/jpeg");
            return;
        }
        // A chapter's plain text, at the address its chapter items give as "txt_url".
        if (auto text = service_.chapterText(request.path)) {
            response.set_content(std::move(*text), "text/plain; charset=utf-8");
            return;
        }
        const auto page = service_.page(request.path);
        if (!page) {
            response.status = 404;
            response.set_content("not found", "text/plain; charset=utf-8");
            return;
        }
        response.set_content(page->body, page->contentType);
    });
}

DemoServer::~DemoServer()
{
    stop();
}

bool DemoServer::start(int port, std::string& error)
{
    if (started_) {
        error = "DemoServer: already started";
        return false;
    }
    if (port < 0 || port > 65535) {
        error = "DemoServer: no such port " + std::to_string(port);
        return false;
    }
    const int bound = port == 0 ? http_->bind_to_any_port(kHost) : (http_->bind_to_port(kHost, port) ? port : -1);
    if (bound <= 0) {
        error = "DemoServer: cannot listen on " + std::string(kHost) + ":" + std::to_string(port)
                + " (is the port in use?)";
        return false;
    }
    started_ = true;
    port_ = bound;
    service_.setBaseURL(baseURL());
    thread_ = std::thread([this] {
        http_->listen_after_bind();
        listenEnded_ = true;
    });
    // stop() before the accept loop runs would be lost, so wait until it does. The
    // socket already listens, so no connection is refused meanwhile.
    while (!http_->is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!http_->is_running()) {
        thread_.join();
        error = "DemoServer: the server stopped at once";
        return false;
    }
    return true;
}

std::string DemoServer::baseURL() const
{
    return "http://" + std::string(kHost) + ":" + std::to_string(port_);
}

void DemoServer::stop()
{
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(jitterMutex_);
        stopping_ = true;
    }
    jitterEnds_.notify_all();
    http_->stop();
    thread_.join();
}

} // namespace server

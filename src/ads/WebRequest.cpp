// WebRequest: the awaitable HTTP GET of the cross-promotion sequences.
#include "ads/WebRequest.h"

using namespace kx;

std::shared_ptr<WebRequest> WebRequest::GetText(const std::string& url) {
    auto op = std::make_shared<WebRequest>();
    op->url = url;
    // The request keeps itself alive until its completion, even when the awaiting sequence ends.
    HttpClient::Instance().Get(url, [op](HttpResult r) {
        op->result = std::move(r);
        op->progress = 1;
        op->isDone = true;
    });
    return op;
}

std::shared_ptr<WebRequest> WebRequest::GetPicture(const std::string& url) {
    auto op = std::make_shared<WebRequest>();
    op->url = url;
    HttpClient::Instance().GetImage(
        url,
        [op](HttpResult r, Picture p) {
            op->result = std::move(r);
            op->picture = std::move(p);
            op->progress = 1;
            op->isDone = true;
        },
        kMaxPictureSide);
    return op;
}

std::shared_ptr<Texture> WebRequest::texture() const {
    if (!usable() || !picture.valid()) return nullptr;
    auto t = std::make_shared<Texture>();
    t->name = url;  // a downloaded texture is named after where it came from
    t->width = picture.width;
    t->height = picture.height;
    t->rgba = picture.rgba;
    t->revision = 1;
    return t;
}


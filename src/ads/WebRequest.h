// WebRequest: one HTTP GET that a timed sequence can await (co_await kx::wait_for(request)).
// The HTTP client fills it on the main thread when the transfer has finished.
#pragma once
#include <memory>
#include <string>

#include "platform/net/Http.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Coroutine.h"

class WebRequest : public kx::AsyncOperation {
public:
    // A GET whose body is the result.
    static std::shared_ptr<WebRequest> GetText(const std::string& url);
    // A GET whose body is also decoded as a picture (PNG or JPEG), scaled down to fit within
    // kMaxPictureSide: a promotion panel is 270 x 160 on the reference canvas, 405 x 240 on a
    // 1080-line phone screen, so this keeps every pixel the panel can show and no more.
    static constexpr int kMaxPictureSide = 512;
    static std::shared_ptr<WebRequest> GetPicture(const std::string& url);

    std::string url;
    kx::HttpResult result;
    kx::Picture picture;  // invalid unless a picture request got a decodable body

    // Finished without a network-level error; the HTTP status is not examined.
    bool usable() const { return isDone && !result.isNetworkError; }
    // The decoded picture as a texture, or null when there is none.
    std::shared_ptr<kx::Texture> texture() const;
};

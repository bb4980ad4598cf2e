// cpManager: downloads the cross-promotion pictures, links and backend status texts once per run.
#include "ads/cpManager.h"

#include <charconv>
#include <cmath>

#include "ads/WebRequest.h"
#include "platform/core/Log.h"
#include "platform/system/System.h"

using namespace kx;

kx::Ref<cpManager> cpManager::instance;

void cpManager::Awake() {
    // Creation comes before any first frame of the scene, so panels beside it find the singleton.
    if (!instance)
        instance = this;
    else
        SceneObject::Destroy(gameObject());  // the first manager of the run stays
    SceneObject::DontDestroyOnLoad(gameObject());
}

void cpManager::Start() {
    StartCoroutine(GetTexture());
    StartCoroutine(GetText());
    if (isAdBackendCall) {
        StartCoroutine(checkAdsStatus());
        StartCoroutine(checkBannerAds());
        if (auto v = ParseNumber(Application::version())) versionID = *v;
    }
}

Co cpManager::GetTexture() {
    // By index, re-checked after each wait: the list belongs to the scene data, not to us.
    for (size_t i = 0; i < _links.size(); ++i) {
        auto request = WebRequest::GetPicture(_links[i].ImageUrl);
        co_await wait_for(request);
        if (i >= _links.size()) break;
        if (auto tex = request->texture()) _links[i].CpTexture = std::move(tex);
    }
}

Co cpManager::GetText() {
    for (size_t i = 0; i < _links.size(); ++i) {
        auto request = WebRequest::GetText(_links[i].TextUrl);
        co_await wait_for(request);
        if (i >= _links.size()) break;
        if (!request->usable()) continue;
        Log::line(request->result.body);
        _links[i].Link = request->result.body;  // unchanged: an error page's body counts too
    }
}

Co cpManager::checkAdsStatus() {
    auto request = WebRequest::GetText(AdsStatusLink);
    co_await wait_for(request);
    // Recorded whether or not the request failed (a failure leaves an empty body).
    Log::line(request->result.body);
    getAdsStatus = request->result.body;
    if (auto v = ParseNumber(getAdsStatus)) AdsVersionID = *v;
}

Co cpManager::checkBannerAds() {
    auto request = WebRequest::GetText(bannerAdLink);
    co_await wait_for(request);
    Log::line(request->result.body);
    getBannerStatus = request->result.body;
}

std::optional<float> cpManager::ParseNumber(const std::string& text) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    size_t b = 0, e = text.size();
    while (b < e && isSpace(text[b])) ++b;
    while (e > b && isSpace(text[e - 1])) --e;
    if (b < e && text[b] == '+') ++b;  // from_chars takes a minus sign but not a plus
    if (b == e) return std::nullopt;
    float v = 0;
    auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, v, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + e || !std::isfinite(v)) return std::nullopt;
    return v;
}

void cpManager::Reflect(TypeBuilder<cpManager>& t) {
    t.field("_links", &cpManager::_links)
        .field("isAdBackendCall", &cpManager::isAdBackendCall)
        .field("AdsStatusLink", &cpManager::AdsStatusLink)
        .field("getAdsStatus", &cpManager::getAdsStatus)
        .field("bannerAdLink", &cpManager::bannerAdLink)
        .field("getBannerStatus", &cpManager::getBannerStatus)
        .field("AdsVersionID", &cpManager::AdsVersionID)
        .field("versionID", &cpManager::versionID)
        .staticField("instance", &cpManager::instance);
}
KX_REGISTER(cpManager, kx::Behaviour)

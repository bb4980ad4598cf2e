// cpManager: the cross-promotion entries of the run. On its first frame it downloads every entry's
// picture and link (one request at a time per kind) and, when configured, two ads-backend status
// texts. Panels (LoadCp) read the entries by index.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"

// One promoted app.
struct Links {
    std::string TextUrl;                     // its response body is the link
    std::string ImageUrl;                    // the picture
    std::optional<std::string> Link;         // what a click opens; absent differs from empty
    std::shared_ptr<kx::Texture> CpTexture;  // the decoded picture, once fetched

    static auto Fields() {
        return kx::fields(kx::field("TextUrl", &Links::TextUrl), kx::field("ImageUrl", &Links::ImageUrl),
                          kx::field("Link", &Links::Link), kx::field("CpTexture", &Links::CpTexture));
    }
};

class cpManager : public kx::Behaviour {
public:
    static kx::Ref<cpManager> instance;
    std::vector<Links> _links;
    bool isAdBackendCall = false;
    std::string AdsStatusLink;
    std::string getAdsStatus;
    std::string bannerAdLink;
    std::string getBannerStatus;
    float AdsVersionID = 0;
    float versionID = 0;

    void Awake() override;
    void Start() override;

    kx::Co GetTexture();
    kx::Co GetText();
    kx::Co checkAdsStatus();
    kx::Co checkBannerAds();

    // A decimal number as the status texts and version strings carry it ("2", "1.5", " 3.25\n");
    // nothing when the text is not one.
    static std::optional<float> ParseNumber(const std::string& text);

    static void Reflect(kx::TypeBuilder<cpManager>& t);
};

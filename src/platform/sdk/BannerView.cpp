// The first network's banner view: a handle on its shared state in the simulator.
#include "platform/sdk/BannerView.h"

#include <stdexcept>

#include "platform/sdk/Ads1Ad.h"

namespace kx {

// Forwards banner calls to Ads1 along with the shared ad state, which the constructor registers
// and the destructor releases. The public events are references into that state, so use them only
// while this object, which holds a pointer to it, is alive.
BannerView::BannerView(const std::string& adUnitId, AdSize size, AdPosition position, const std::string& slot)
    : ad_([&] {
          // Checked before the ad is created, so a bad slot throws with nothing registered.
          if (slot != "banner1" && slot != "banner2" && slot != "bigbanner")
              throw std::invalid_argument("BannerView: unknown slot \"" + slot + "\"");
          return std::make_shared<Ads1Ad>(Ads1Ad::Kind::Banner, slot, adUnitId, size, position);
      }()),
      OnAdLoaded(ad_->OnAdLoaded),
      OnAdFailedToLoad(ad_->OnAdFailedToLoad) {
    Ads1::Register(ad_);
}

BannerView::~BannerView() { Ads1::Release(ad_); }

void BannerView::LoadAd(const AdRequest&) { Ads1::Load(ad_); }
void BannerView::Show() { Ads1::Show(ad_); }
void BannerView::Hide() { Ads1::Hide(ad_); }
void BannerView::Destroy() { Ads1::Destroy(ad_); }
bool BannerView::IsLoaded() const { return Ads1::IsLoaded(ad_); }
bool BannerView::IsVisible() const { return Ads1::IsVisible(ad_); }
const std::string& BannerView::slot() const { return ad_->slot; }
const std::string& BannerView::adUnitId() const { return ad_->adUnitId; }

}  // namespace kx
